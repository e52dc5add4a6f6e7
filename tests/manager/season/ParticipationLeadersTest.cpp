// The leaders' participations: the wishes drawn for the player's absolute leaders with their
// news, the test the menus ask, the moral an ignored wish costs, and a change of team.
#include "../ManagerTestSupport.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_CommonNews.h"
#include "rules/ManagerSignals.h"
#include "manager/season/GameProcess_ParticipationLeaders.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Races of the fixture: May (stage races 135 and 91, one-day 19, world championships 300 and
// 301) and July (stage race 25, one-day 26); their first stages.
constexpr int g_iMayStageRace = 135;
// These ids have to agree with the rows of the leaders/wishes fixture. Race 135 needs two stages
// here, because an ignored wish is charged after the first stage and not again after the second.
constexpr int g_iMayStageRaceFirst = 1351;
constexpr int g_iMayStageRaceSecond = 1352;
constexpr int g_iMayOtherStageRace = 91;
constexpr int g_iMayOneDay = 19;
constexpr int g_iMayOneDayStage = 191;
// The world championships stand outside the wishes: the menus' test answers 0 for them and riding
// them costs no moral.
constexpr int g_iWorlds = 300;
constexpr int g_iWorldsStage = 3001;
constexpr int g_iWorldsTimeTrial = 301;
constexpr int g_iJulyStageRace = 25;
constexpr int g_iJulyStageRaceFirst = 251;
constexpr int g_iJulyOneDay = 26;

// The leader the moral cases weigh: the player's type-15 absolute leader, moral 50.
constexpr int g_iLeader = 1;

class ParticipationLeadersTest : public ::testing::Test
{
protected:
    // The wishes are drawn at random, so a fixed seed makes each run draw the same ones; TearDown
    // clears it so that later tests do not inherit it.
    void SetUp() override { CRandom_fnSetRunSeed(111); }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    // Adds one more row at each call and answers its key, so two calls for the same month give a
    // rider two wishes. The race list is filled with 0 up to the four arguments the process takes;
    // a list longer than four would be cut.
    int m_fn_iWish(int _iCyclist, int _iMonth, int _iOperator, std::vector<int> _aiRaces = {})
    {
        _aiRaces.resize(4, 0);
        const int iRow = m_oProcess.m_fn_iAddParticipation(_iCyclist, _iMonth);
        m_oProcess.m_fn_vSetParticipation(iRow, _iOperator, _aiRaces[0], _aiRaces[1], _aiRaces[2], _aiRaces[3]);
        return iRow;
    }
    // Asks through the signal, as the menus do. The answers seen in these tests are 1 for a wish,
    // -1 for a refusal and 0 when no row decides.
    int m_fn_iTest(int _iCyclist, int _iRace) { return RegFire2(ParticipationLeaderTestRace(), _iCyclist, _iRace); }
    float m_fn_fMoral(int _iCyclist) { return DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_f_moral).fGet(EROW_Key, _iCyclist); }
    void m_fn_vSet(int _iColumn, int _iCyclist, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iCyclist, _iValue);
    }
    // The cyclists that have wish rows.
    std::set<int> m_fn_oWishers()
    {
        DBS_CAccessor oCyclist(m_poDatabase.get(), DYN_participation_leaders_fkIDcyclist);
        std::set<int> oWishers;
        // A leader has one row for each wish, so the set reduces them to one entry for each rider.
        for (int i = 0; i < oCyclist.GetNumRows(); ++i)
            oWishers.insert(oCyclist.iGet(EROW_Index, i));
        return oWishers;
    }
    int m_fn_iNumWishes() { return DBS_CAccessor(m_poDatabase.get(), DYN_participation_leaders_fkIDcyclist).GetNumRows(); }
    // The tests vary just the stage; the results are passed as null with a count of 0.
    void m_fn_vEndStage(int _iStage) { m_oProcess.m_fn_vOnEndStageResults(_iStage, nullptr, 0, nullptr); }

    // Members are built in this order and destroyed in the reverse one. The capture comes first so
    // that it also sees the fixture being loaded, and the process comes last so that the database
    // outlives it.
    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("leaders/wishes");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    // A constant answer for the current date keeps the tests independent of the day they run.
    CIntAnswer m_oToday{fn_poEvent_GetCurrentDate(), 1172750400};
    GM2_CGameManager_CommonNews m_oNews;
    GM2_CGameProcess_ParticipationLeaders m_oProcess;
};

} // namespace

// The rows of a rider's month are read in order and the first one that says something about the
// race gives the answer. A row that does not concern the race passes the question on to the next.
TEST_F(ParticipationLeadersTest, TheTestFollowsTheFirstDecidingRow)
{
    // Operator 2 is a month of rest: it names no race and refuses the month's races, apart from
    // the world championships.
    m_fn_iWish(g_iLeader, 5, 2);
    EXPECT_EQ(m_fn_iTest(g_iLeader, g_iMayStageRace), -1);
    EXPECT_EQ(m_fn_iTest(g_iLeader, g_iMayOneDay), -1);
    // The world championships lie outside the wishes, even in a month of rest.
    EXPECT_EQ(m_fn_iTest(g_iLeader, g_iWorlds), 0);
    EXPECT_EQ(m_fn_iTest(g_iLeader, g_iWorldsTimeTrial), 0);
    // The rest is in May, so a July race finds no row.
    EXPECT_EQ(m_fn_iTest(g_iLeader, g_iJulyStageRace), 0);

    // July: a wish among others, then a refusal.
    m_fn_iWish(g_iLeader, 7, 4, {g_iJulyOneDay});
    // Race 26 stands in both rows on purpose. The wish comes first and answers 1; race 25 is not
    // in that row, so the refusal is reached and answers -1.
    m_fn_iWish(g_iLeader, 7, 5, {g_iJulyStageRace, g_iJulyOneDay});
    EXPECT_EQ(m_fn_iTest(g_iLeader, g_iJulyOneDay), 1);
    EXPECT_EQ(m_fn_iTest(g_iLeader, g_iJulyStageRace), -1);

    // Exactly these races: both answer 1, another race of the month no wish.
    m_fn_iWish(5, 5, 3, {g_iMayStageRace, g_iMayOtherStageRace});
    EXPECT_EQ(m_fn_iTest(5, g_iMayStageRace), 1);
    EXPECT_EQ(m_fn_iTest(5, g_iMayOtherStageRace), 1);
    // The test does not refuse an unlisted race of the month, although riding one does cost moral,
    // as the cases of the next test show.
    EXPECT_EQ(m_fn_iTest(5, g_iMayOneDay), 0);
    // A leader without rows has no wish.
    EXPECT_EQ(m_fn_iTest(6, g_iMayStageRace), 0);
    // A failed assertion is written to the log instead of stopping the test, so its absence has to
    // be checked.
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

// Each case gives the leader one May wish, puts him in a race or in none, ends a stage and
// compares his moral with 50 less the expected loss.
TEST_F(ParticipationLeadersTest, AnIgnoredWishCostsMoralAfterTheFirstStage)
{
    struct SCase
    {
        const char* m_szName;
        int m_iOperator;
        std::vector<int> m_aiRaces;
        // The race the leader is entered in when the stage ends, 0 for none.
        int m_iRiding;
        int m_iStage;
        // The moral taken away, as a positive number.
        float m_fLoss;
    };
    // Stage races cost more than one-day races throughout. Missing a race costs 30 or 20 under
    // operator 3 and 20 or 10 under operator 4; riding a refused race costs 20 or 10; riding
    // during a rest, or outside an exact list, costs 10 or 5. Operator 4 allows other races, so
    // riding another one costs nothing.
    const SCase aoCases[] = {
        {"rest, rides a stage race", 2, {}, g_iMayStageRace, g_iMayStageRaceFirst, 10.0f},
        {"rest, rides a one-day race", 2, {}, g_iMayOneDay, g_iMayOneDayStage, 5.0f},
        {"rest, rides nothing", 2, {}, 0, g_iMayStageRaceFirst, 0.0f},
        {"rest, the second stage", 2, {}, g_iMayStageRace, g_iMayStageRaceSecond, 0.0f},
        {"rest, the world championship", 2, {}, g_iWorlds, g_iWorldsStage, 0.0f},
        {"rest in May, a July race", 2, {}, g_iJulyStageRace, g_iJulyStageRaceFirst, 0.0f},
        {"exactly, misses his stage race", 3, {g_iMayStageRace, g_iMayOtherStageRace}, 0, g_iMayStageRaceFirst, 30.0f},
        {"exactly, misses his one-day race", 3, {g_iMayOneDay, g_iMayOtherStageRace}, 0, g_iMayOneDayStage, 20.0f},
        {"exactly, rides another one-day race", 3, {g_iMayStageRace, g_iMayOtherStageRace}, g_iMayOneDay, g_iMayOneDayStage, 5.0f},
        {"exactly, rides another stage race", 3, {g_iMayOneDay}, g_iMayStageRace, g_iMayStageRaceFirst, 10.0f},
        {"exactly, rides his race", 3, {g_iMayStageRace}, g_iMayStageRace, g_iMayStageRaceFirst, 0.0f},
        {"among others, misses a stage race", 4, {g_iMayStageRace}, 0, g_iMayStageRaceFirst, 20.0f},
        {"among others, misses a one-day race", 4, {g_iMayOneDay}, 0, g_iMayOneDayStage, 10.0f},
        {"among others, rides another", 4, {g_iMayStageRace}, g_iMayOneDay, g_iMayOneDayStage, 0.0f},
        {"refused, rides the stage race", 5, {g_iMayStageRace}, g_iMayStageRace, g_iMayStageRaceFirst, 20.0f},
        {"refused, rides the one-day race", 5, {g_iMayOneDay}, g_iMayOneDay, g_iMayOneDayStage, 10.0f},
        {"refused, stays away", 5, {g_iMayStageRace}, 0, g_iMayStageRaceFirst, 0.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        // The cases share one database. Without this reset the rows of earlier cases would be
        // charged again and the losses would add up: the second case would start from 40 instead
        // of 50.
        DBS_CAccessor(m_poDatabase.get(), DYN_participation_leaders_fkIDcyclist).DeleteAllRows();
        DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_f_moral).fSet(EROW_Key, g_iLeader, 50.0f);
        m_fn_iWish(g_iLeader, 5, roCase.m_iOperator, roCase.m_aiRaces);
        m_fn_vSet(DYN_cyclist_fkIDrace, g_iLeader, roCase.m_iRiding);
        m_fn_vEndStage(roCase.m_iStage);
        EXPECT_FLOAT_EQ(m_fn_fMoral(g_iLeader), 50.0f - roCase.m_fLoss) << roCase.m_szName;
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

// One stage end is applied to four riders who each ignore a wish, so the floor at zero, the two
// spared states and the adding up of rows are checked side by side.
TEST_F(ParticipationLeadersTest, MoralStopsAtZeroAndSpareTheInjuredAndTheIll)
{
    for (const int iCyclist : {g_iLeader, 4, 5})
    {
        m_fn_iWish(iCyclist, 5, 2);
        m_fn_vSet(DYN_cyclist_fkIDrace, iCyclist, g_iMayStageRace);
    }
    // Riding a stage race during a rest costs 10, so 3 would fall to -7 without the floor.
    DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_f_moral).fSet(EROW_Key, g_iLeader, 3.0f);
    // States 2 and 4 are the two that spare a rider; both riders below keep their 50.
    m_fn_vSet(DYN_cyclist_fkIDcyclist_state, 4, 2);
    m_fn_vSet(DYN_cyclist_fkIDcyclist_state, 5, 4);
    // Two rows of the month cost twice.
    m_fn_iWish(6, 5, 2);
    // The rest costs 10 and the refusal 20, so rider 6 goes from 50 to 20. He belongs to the other
    // team, which shows that the charge is not limited to the player's riders.
    m_fn_iWish(6, 5, 5, {g_iMayStageRace});
    m_fn_vSet(DYN_cyclist_fkIDrace, 6, g_iMayStageRace);

    m_fn_vEndStage(g_iMayStageRaceFirst);
    EXPECT_FLOAT_EQ(m_fn_fMoral(g_iLeader), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fMoral(4), 50.0f);
    EXPECT_FLOAT_EQ(m_fn_fMoral(5), 50.0f);
    EXPECT_FLOAT_EQ(m_fn_fMoral(6), 20.0f);
}

TEST_F(ParticipationLeadersTest, TheStartDrawsThePlayersAbsoluteLeadersWithOneNewsEach)
{
    // A row left from before the start; if the start merely added rows, rider 5 would show up
    // among the wishers.
    m_fn_iWish(5, 3, 2); // replaced, though of another team
    m_oProcess.m_fn_vOnInitOrInterSeason();
    // The type-15 and type-22 absolute leaders; not the type-25 one (no table), the leader who
    // is not absolute, nor the other team's.
    EXPECT_EQ(m_fn_oWishers(), (std::set<int>{1, 2}));

    // This column holds the leader a news item is about, so its rows name riders 1 and 2 in that
    // order.
    DBS_CAccessor oNewsCyclist(m_poDatabase.get(), DYN_news_gene_i_field_10);
    ASSERT_EQ(oNewsCyclist.GetNumRows(), 2);
    for (int i = 0; i < 2; ++i)
    {
        // The loop goes by row index, while the other columns are read by key, so the index is
        // turned into the key of the same news item.
        const int iNews = oNewsCyclist.GetRow(i, EROW_Index, EROW_Key);
        EXPECT_EQ(oNewsCyclist.iGet(EROW_Index, i), i + 1);
        EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_news_gene_i_type).iGet(EROW_Key, iNews), 5);
        EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_news_gene_i_formated_text).iGet(EROW_Key, iNews), 870);
        EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_news_gene_i_formated_object).iGet(EROW_Key, iNews), 871);
        EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_news_fkIDteam).iGet(EROW_Key, iNews), 1);
    }
    // The cobble leader of country 20 always asks for race 294 in January.
    DBS_CAccessor oCyclist(m_poDatabase.get(), DYN_participation_leaders_fkIDcyclist);
    // The accessors each read one column of the same table, so one index means the same wish in
    // all of them.
    DBS_CAccessor oMonth(m_poDatabase.get(), DYN_participation_leaders_gene_i_month);
    DBS_CAccessor oOperator(m_poDatabase.get(), DYN_participation_leaders_gene_i_operator);
    DBS_CAccessor oRaces(m_poDatabase.get(), DYN_participation_leaders_gene_li_races);
    // Without this flag a missing January row would pass unnoticed, because the checks inside the
    // loop would simply not run.
    bool bFound = false;
    for (int i = 0; i < oCyclist.GetNumRows(); ++i)
        if (oCyclist.iGet(EROW_Index, i) == 2 && oMonth.iGet(EROW_Index, i) == 1)
        {
            bFound = true;
            EXPECT_EQ(oOperator.iGet(EROW_Index, i), 3);
            // The list must hold race 294 alone, without zeros filling it up.
            EXPECT_EQ(oRaces.GetListSize(EROW_Index, i), 1);
            EXPECT_EQ(oRaces.iListGet(EROW_Index, i, 0), 294);
        }
    EXPECT_TRUE(bFound);
    // May for the type-15 leader: exactly race 135.
    EXPECT_EQ(m_fn_iTest(g_iLeader, g_iMayStageRace), 1);
}

// Contrasts the two signals: the refresh throws the old rows away and draws for the new team,
// while the update adds rows for one leader and leaves the others in place.
TEST_F(ParticipationLeadersTest, ChangingTeamReplacesEveryRow)
{
    m_oProcess.m_fn_vOnInitOrInterSeason();
    EXPECT_EQ(m_fn_oWishers(), (std::set<int>{1, 2}));
    // The new team is stored before the signal is fired, because the refresh takes the leaders of
    // the user's current team.
    DBS_CAccessor(m_poDatabase.get(), GAM_user_fkIDteam).iSet(EROW_Index, 0, 2);
    RegFire0(RefreshLeaderParticipations());
    EXPECT_EQ(m_fn_oWishers(), (std::set<int>{5, 6}));

    // One leader's wishes on top of his rows.
    const int iRows = m_fn_iNumWishes();
    // Rider 6 already has rows from the refresh, so a greater count means that they were added to
    // and not replaced.
    RegFire1(UpdateLeaderParticipation(), 6);
    EXPECT_GT(m_fn_iNumWishes(), iRows);
}

// Wrong operators, races, riders and stages are logged and the process carries on. Each step uses
// a number of its own, so a message can be traced to the call that caused it.
TEST_F(ParticipationLeadersTest, BadInputIsReported)
{
    LogCapture oLog;
    const int iRow = m_oProcess.m_fn_iAddParticipation(g_iLeader, 5);
    // Both the operator and the race are reported, and the row is written all the same: the
    // operator read back below is 6.
    m_oProcess.m_fn_vSetParticipation(iRow, 6, 12345, 0, 0, 0);
    EXPECT_TRUE(oLog.m_fn_bContains("wrong operator 6"));
    EXPECT_TRUE(oLog.m_fn_bContains("race 12345"));
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_participation_leaders_gene_i_operator).iGet(EROW_Key, iRow), 6);

    // An unknown race answers 0, the same as having no wish.
    EXPECT_EQ(m_fn_iTest(g_iLeader, 54321), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("race 54321"));
    // A wish of a cyclist the game does not have is passed over.
    m_fn_iWish(777, 5, 2);
    // Rider 777 has a wish row but no cyclist row, so the stage end has to report him and go on.
    m_fn_vEndStage(g_iMayStageRaceFirst);
    EXPECT_TRUE(oLog.m_fn_bContains("cyclist 777"));
    m_fn_vEndStage(99999);
    EXPECT_TRUE(oLog.m_fn_bContains("stage 99999"));
}
