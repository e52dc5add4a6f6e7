// The moral at the start of a game, the riders' weekly moral history with its weighted mean,
// and the future codes drawn from it and from the offers, on the riders of a fixture.
#include "manager/results/evolution/GameProcess_CyclistFuture.h"
#include "manager/results/evolution/GameProcess_InitMoral.h"

#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <set>

namespace {

// The game database, the moral levels of the common services and a career, for one test.
struct SMoralWorld
{
    // Members are built in this order and destroyed in reverse, so the database exists before its
    // answer refers to it and outlives the answer and the process. Keep the order when adding a
    // member.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("evolution_game/game");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameManager_Common m_oCommon;
    CGameModeAnswer m_oMode{GM2_eGameMode_Career};
    GM2_CGameProcess_CyclistFuture m_oFuture;

    DBS_CDatabaseData* m_fn_poDb() const { return m_poDatabase.get(); }
    int m_fn_iCode(int _iCyclist) const
    {
        return DBS_CAccessor(m_fn_poDb(), DYN_cyclist_gene_i_future_state).iGet(EROW_Key, _iCyclist);
    }
    void m_fn_vSetMoral(int _iCyclist, float _fMoral) const
    {
        DBS_CAccessor(m_fn_poDb(), DYN_cyclist_gene_f_moral).fSet(EROW_Key, _iCyclist, _fMoral);
    }
    std::vector<float> m_fn_afHistory(int _iCyclist) const
    {
        DBS_CAccessor oHistory(m_fn_poDb(), DYN_cyclist_gene_lf_moral_history);
        std::vector<float> afHistory;
        for (int i = 0; i < oHistory.GetListSize(EROW_Key, _iCyclist); ++i)
            afHistory.push_back(oHistory.fListGet(EROW_Key, _iCyclist, i));
        return afHistory;
    }
    void m_fn_vSetHistory(int _iCyclist, const std::vector<float>& _afHistory) const
    {
        // The list is resized before it is filled. An empty vector leaves a list of size 0, which
        // is how a test makes a rider without a history.
        DBS_CAccessor oHistory(m_fn_poDb(), DYN_cyclist_gene_lf_moral_history);
        oHistory.SetListSize(EROW_Key, _iCyclist, static_cast<int>(_afHistory.size()));
        for (std::size_t i = 0; i < _afHistory.size(); ++i)
            oHistory.fListSet(EROW_Key, _iCyclist, static_cast<int>(i), _afHistory[i]);
    }
};

// Empty here means full length with no moral in any week, which is not the same as a list of size
// 0.
const std::vector<float> g_afEmpty(GM2_NUM_MORAL_WEEKS, GM2_NO_MORAL);

// Runs of weeks of one moral, one after the other.
std::vector<float> fnSteps(std::initializer_list<std::pair<int, float>> _aoRuns)
{
    // Two runs such as 14 weeks at 0 and 14 at 100 give 28 values in that order. A count must not
    // be negative, since the cast below would turn it into a huge size.
    std::vector<float> afWeeks;
    for (const auto& [iCount, fMoral] : _aoRuns)
        afWeeks.insert(afWeeks.end(), static_cast<std::size_t>(iCount), fMoral);
    return afWeeks;
}

} // namespace

// The set keeps the distinct morals sorted, so its first and last are the lowest and the highest.
// More than 5 different values show that a career draws rider by rider and not once for all, while
// a set of one value shows that the other modes give exactly 80 to everyone.
TEST(InitMoral, ACareerDrawsTheMoralBetween70And80TheOtherGamesStartAt80)
{
    for (const int iMode : {GM2_eGameMode_Career, GM2_eGameMode_Season, GM2_eGameMode_Race, GM2_eGameMode_Classic})
    {
        SCOPED_TRACE(iMode);
        std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution_game/game");
        CDatabaseAnswer oDatabase(poDatabase);
        CGameModeAnswer oMode(iMode);
        GM2_CGameProcess_InitMoral oProcess;
        oProcess.m_fn_vOnInit();
        DBS_CAccessor oMoral(poDatabase.get(), DYN_cyclist_gene_f_moral);
        std::set<float> oMorals;
        for (int i = 0; i < oMoral.GetNumRows(); ++i)
            oMorals.insert(oMoral.fGet(EROW_Index, i));
        if (iMode == GM2_eGameMode_Career)
        {
            EXPECT_GE(*oMorals.begin(), 70.0f);
            EXPECT_LE(*oMorals.rbegin(), 80.0f);
            EXPECT_GT(oMorals.size(), 5u);
        }
        else
            EXPECT_EQ(oMorals, std::set<float>{80.0f});
    }
}

// The weeks are walked back from the given one: the first 14 weigh 3, the next 14 weigh 2 and the
// last 24 weigh 1, so a full year weighs 42 + 28 + 24 = 94. The level of the mean gives the trend:
// 0 at level 4, 1 at level 3, 2 at level 2. The walk ends at the first week without a moral, so 70
// followed by an empty week is a mean of 70, however low the rest.
TEST(CyclistFuture, TheMeanWeighsRecentWeeksMoreAndWrapsToTheYearsEnd)
{
    SMoralWorld oWorld;
    const struct
    {
        const char* m_szCase;
        int m_iWeek;
        // The moral of the weeks walked back from the week, then of all the others.
        std::vector<float> m_afBack;
        float m_fRest;
        int m_iTrend;
    } aCases[] = {
        {"this week only, fine", 10, {61.0f}, GM2_NO_MORAL, 0},
        {"this week only, level 3", 10, {44.0f}, GM2_NO_MORAL, 1},
        {"this week only, level 2", 10, {29.0f}, GM2_NO_MORAL, 2},
        {"an empty week stops the walk", 10, {70.0f, GM2_NO_MORAL}, 0.0f, 0},
        // 14 weeks at 100 then 38 at 0: 4200 / 94 = 44.7 (level 3); unweighted it would be 26.9.
        {"recent weeks weigh three", 5, std::vector<float>(14, 100.0f), 0.0f, 1},
        // 28 weeks at 0 then 24 at 100: 2400 / 94 = 25.5 (level 2); were the old half to weigh
        // two, 4800 / 118 = 40.7 (level 3).
        {"the old half weighs one", 5, std::vector<float>(28, 0.0f), 100.0f, 2},
        // 14 weeks at 0, 14 at 100, the rest at 0: 2800 / 94 = 29.8 (level 2); were the second
        // quarter to weigh three, 4200 / 108 = 38.9 (level 3).
        {"the second quarter weighs two", 30, fnSteps({{14, 0.0f}, {14, 100.0f}}), 0.0f, 2},
    };
    for (const auto& roCase : aCases)
    {
        std::vector<float> afHistory(GM2_NUM_MORAL_WEEKS, roCase.m_fRest);
        const std::vector<float>& afBack = roCase.m_afBack;
        // In week 5, i = 6 gives (5 - 6 + 52) % 52 = 51, the last week of the list. Without the
        // added 52 the remainder would be negative and the cast would make it a huge index.
        for (std::size_t i = 0; i < afBack.size(); ++i)
            afHistory[static_cast<std::size_t>((roCase.m_iWeek - static_cast<int>(i) + GM2_NUM_MORAL_WEEKS) %
                                               GM2_NUM_MORAL_WEEKS)] = afBack[i];
        oWorld.m_fn_vSetHistory(1, afHistory);
        EXPECT_EQ(oWorld.m_oFuture.m_fn_iMoralTrend(1, roCase.m_iWeek), roCase.m_iTrend) << roCase.m_szCase;
    }

    // 52 weeks at 50: mean 50, level 4, trend 0, and a rider of a team content.
    oWorld.m_fn_vSetHistory(1, std::vector<float>(GM2_NUM_MORAL_WEEKS, 50.0f));
    EXPECT_EQ(RegFire1(GetMoralLevel(), 50.0f), 4);
    EXPECT_EQ(oWorld.m_oFuture.m_fn_iMoralTrend(1, 30), 0);
    oWorld.m_oFuture.m_fn_vUpdateFuture(1, 30);
    EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Content);
}

// With no moral in the week asked for there is nothing to average: the trend falls back to 0, the
// value of a good moral, and the log tells that no mean was computed.
TEST(CyclistFuture, AnEmptyHistoryIsReportedAndCountsAsFine)
{
    SMoralWorld oWorld;
    LogCapture oLog;
    oWorld.m_fn_vSetHistory(1, g_afEmpty);
    EXPECT_EQ(oWorld.m_oFuture.m_fn_iMoralTrend(1, 3), 0);
    // The literal is split after the escape because a hex escape takes in every hex digit that
    // follows, and the next letter, e, is one.
    EXPECT_TRUE(oLog.m_fn_bContains("La moyenne de moral n'a pas \xe9t\xe9 calcul\xe9" "e !"));
    // Week 52 is one past the last index, 51, and gives 0 as well.
    EXPECT_EQ(oWorld.m_oFuture.m_fn_iMoralTrend(1, 52), 0);
}

// Offers and flags choose the family of codes, and the moral picks within it. Rider 1 without an
// offer has three steps: 50 content, 35 doubtful, 20 unhappy. The staying and leaving families
// have two, and level 3 is already unhappy there: 44 gives LeavingUnhappy to rider 7. Riders 2 and
// 8 have no team, so their moral does not matter.
TEST(CyclistFuture, TheCodeFollowsTheOffersTheFlagsAndTheMoral)
{
    const struct
    {
        int m_iCyclist;
        float m_fMoral;
        int m_iCode;
    } aCases[] = {
        {1, 50.0f, GM2_eFuture_Content},   {1, 35.0f, GM2_eFuture_Doubtful},
        {1, 20.0f, GM2_eFuture_Unhappy},   {2, 10.0f, GM2_eFuture_NoTeam},
        {2, 90.0f, GM2_eFuture_NoTeam},    {8, 10.0f, GM2_eFuture_NoTeam},
        {3, 50.0f, GM2_eFuture_Staying},   {3, 40.0f, GM2_eFuture_StayingUnhappy},
        {4, 50.0f, GM2_eFuture_Leaving},   {4, 10.0f, GM2_eFuture_LeavingUnhappy},
        {5, 80.0f, GM2_eFuture_Staying},   {5, 5.0f, GM2_eFuture_StayingUnhappy},
        {6, 50.0f, GM2_eFuture_Retiring},  {7, 50.0f, GM2_eFuture_Leaving},
        {7, 44.0f, GM2_eFuture_LeavingUnhappy},
    };
    for (const auto& roCase : aCases)
    {
        // A new world for each case, because an unhappy code stays with a rider from one week turn
        // to the next.
        SMoralWorld oWorld;
        // Init leaves the history empty, so the week turn stores the moral as its single value and
        // the mean is exactly that moral.
        oWorld.m_oFuture.m_fn_vOnInit();
        oWorld.m_fn_vSetMoral(roCase.m_iCyclist, roCase.m_fMoral);
        oWorld.m_oFuture.m_fn_vOnWeekTurn(fnDateUTC(2007, 3, 1));
        EXPECT_EQ(oWorld.m_fn_iCode(roCase.m_iCyclist), roCase.m_iCode)
            << roCase.m_iCyclist << " " << roCase.m_fMoral;
    }
}

// The code already stored is an input of the next one. Rider 6's retiring flag is cleared before
// the loop, so his stored code alone can keep him Retiring. Rider 1 has 95 in weeks 1 to 51 after
// the loop and is still Unhappy; the offer then makes him Leaving and not LeavingUnhappy, because
// his mean is high by then.
TEST(CyclistFuture, AnUnhappyRiderStaysSoAndARetiringOneForGood)
{
    SMoralWorld oWorld;
    oWorld.m_oFuture.m_fn_vOnInit();
    oWorld.m_fn_vSetMoral(1, 20.0f);
    oWorld.m_fn_vSetMoral(6, 20.0f);
    oWorld.m_oFuture.m_fn_vOnWeekTurn(fnDateUTC(2007, 3, 1));
    ASSERT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Unhappy);
    ASSERT_EQ(oWorld.m_fn_iCode(6), GM2_eFuture_Retiring);

    // A year of high moral changes neither, until an offer comes for the unhappy one.
    DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_gene_i_retiring).iSet(EROW_Key, 6, 0);
    oWorld.m_fn_vSetMoral(1, 95.0f);
    oWorld.m_fn_vSetMoral(6, 95.0f);
    // Pass iWeek falls on day 7 * iWeek counted from 0, hence in week iWeek. Stopping at 51 keeps
    // clear of week 52, where a week turn does nothing.
    for (int iWeek = 1; iWeek < GM2_NUM_MORAL_WEEKS; ++iWeek)
    {
        SystemTime oDate;
        oDate.m_fn_vSetTimeUTC(fnDateUTC(2007, 1, 1).m_fn_iGetTime() + iWeek * 7 * 24 * 60 * 60);
        oWorld.m_oFuture.m_fn_vOnWeekTurn(oDate);
    }
    EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Unhappy);
    EXPECT_EQ(oWorld.m_fn_iCode(6), GM2_eFuture_Retiring);
    DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_fkIDnext_year).iSet(EROW_Key, 1, 2);
    oWorld.m_oFuture.m_fn_vOnWeekTurn(fnDateUTC(2007, 6, 1));
    EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Leaving);
}

// The week is the day of the year, counted from 0, divided by 7: day 121 gives 17 and day 363
// gives 51. Days 364 and 365 give 52, which has no entry in a list of 52 weeks.
TEST(CyclistFuture, TheWeekTurnStoresTheMoralInItsWeekButNotOnTheYearsLastDays)
{
    SMoralWorld oWorld;
    oWorld.m_oFuture.m_fn_vOnInit();
    oWorld.m_fn_vSetMoral(1, 64.5f);
    // 2 May 2007 is day 121: week 17.
    oWorld.m_oFuture.m_fn_vOnWeekTurn(fnDateUTC(2007, 5, 2));
    std::vector<float> afExpected = g_afEmpty;
    afExpected[17] = 64.5f;
    EXPECT_EQ(oWorld.m_fn_afHistory(1), afExpected);
    EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Content);

    // 31 December of 2007 and 30 December of the leap year 2008 both fall in week 52.
    oWorld.m_fn_vSetMoral(1, 10.0f);
    // The moral is 10 by now, yet history and code keep their values, so in week 52 the hook skips
    // both the store and the update.
    for (const SystemTime& roDate : {fnDateUTC(2007, 12, 31), fnDateUTC(2008, 12, 30), fnDateUTC(2008, 12, 31)})
    {
        oWorld.m_oFuture.m_fn_vOnWeekTurn(roDate);
        EXPECT_EQ(oWorld.m_fn_afHistory(1), afExpected);
        EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Content);
    }
    // The day before is week 51.
    oWorld.m_oFuture.m_fn_vOnWeekTurn(fnDateUTC(2007, 12, 30));
    EXPECT_EQ(oWorld.m_fn_afHistory(1)[51], 10.0f);
}

// Two values are not a usable history: the list becomes 52 empty weeks, and then the rider's moral
// of 50 goes into week 2, as 15 January is day 14. The old values are dropped, not kept in weeks 0
// and 1.
TEST(CyclistFuture, TheWeekTurnRestartsAMissingHistoryWithAReport)
{
    SMoralWorld oWorld;
    LogCapture oLog;
    oWorld.m_fn_vSetHistory(1, {50.0f, 50.0f});
    oWorld.m_oFuture.m_fn_vOnWeekTurn(fnDateUTC(2007, 1, 15));
    EXPECT_TRUE(oLog.m_fn_bContains("WeekTurn appel\xe9 alors que la liste des valeurs du moral n'existe pas"));
    std::vector<float> afExpected = g_afEmpty;
    afExpected[2] = 50.0f;
    EXPECT_EQ(oWorld.m_fn_afHistory(1), afExpected);
}

// No init hook is called, so the signals have to be connected once the process is built. The steps
// share one world and mostly rider 1; each sets the history or the code it depends on before it
// fires.
TEST(CyclistFuture, TheSignalsStartClearAndUpdateTheHistory)
{
    SMoralWorld oWorld;
    // A young rider of the pool and a rider of a team get an empty history.
    for (const int iCyclist : {9, 1})
    {
        oWorld.m_fn_vSetHistory(iCyclist, {});
        RegFire1(InitMoralHistory(), iCyclist);
        EXPECT_EQ(oWorld.m_fn_afHistory(iCyclist), g_afEmpty);
    }
    EXPECT_EQ(oWorld.m_fn_iCode(9), GM2_eFuture_NoTeam);
    EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Staying);

    // A change of team clears the history; the code is that of the new team.
    oWorld.m_fn_vSetHistory(1, std::vector<float>(GM2_NUM_MORAL_WEEKS, 30.0f));
    RegFire2(SetMoralHistoryValue(), 1, DYN_team_LOOSER_TEAM);
    EXPECT_EQ(oWorld.m_fn_afHistory(1), g_afEmpty);
    EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_NoTeam);
    {
        LogCapture oLog;
        oWorld.m_fn_vSetHistory(1, {30.0f});
        // A list of the wrong length is reported but still replaced, and the code follows the team
        // passed with the signal.
        RegFire2(SetMoralHistoryValue(), 1, 5);
        EXPECT_TRUE(oLog.m_fn_bContains("La liste de sauvegarde des valeurs du moral est diff\xe9rent de 52 !"));
        EXPECT_EQ(oWorld.m_fn_afHistory(1), g_afEmpty);
        EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Staying);
    }

    // The weekly store updates the future from the week of the current date, writing no moral.
    std::vector<float> afLow = g_afEmpty;
    afLow[20] = 20.0f;
    oWorld.m_fn_vSetHistory(1, afLow);
    DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_gene_i_future_state).iSet(EROW_Key, 1, GM2_eFuture_Content);
    {
        // Day 364 is week 52, so the code stays. The braces end this answer before the next one
        // for the same signal is made.
        CIntAnswer oDay(fn_poEvent_GetCurrentDayOfYear(), 364);
        RegFire1(StoreWeeklyMoral(), 1);
        EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Content);
    }
    // Day 143 is in week 20, the one week with a moral in afLow. Its 20 alone makes the mean, and
    // the rider's own moral is not written over it.
    CIntAnswer oDay(fn_poEvent_GetCurrentDayOfYear(), 20 * 7 + 3);
    RegFire1(StoreWeeklyMoral(), 1);
    EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Unhappy);
    EXPECT_EQ(oWorld.m_fn_afHistory(1), afLow);

    // A history a change of team has just cleared takes the week's moral: the mean is the
    // rider's moral of today, read without a report.
    LogCapture oLog;
    // The day still answers week 20 and the rider's moral is set to 20 below, so the filled
    // history has to equal afLow again.
    oWorld.m_fn_vSetHistory(1, g_afEmpty);
    DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_gene_f_moral).fSet(EROW_Key, 1, 20.0f);
    DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_gene_i_future_state).iSet(EROW_Key, 1, GM2_eFuture_Content);
    RegFire1(StoreWeeklyMoral(), 1);
    EXPECT_FALSE(oLog.m_fn_bContains("La moyenne de moral"));
    EXPECT_EQ(oWorld.m_fn_afHistory(1), afLow);
    EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Unhappy);
}

// The codes and lists are forced first so that the year turn's work shows. Rider 2 goes from
// Content back to NoTeam, while rider 1 keeps Unhappy. Rider 3's list of two becomes 52 empty
// weeks; rider 4's has the full length and keeps its 70.
TEST(CyclistFuture, TheYearTurnPutsThePoolsAsideAndRepairsHistories)
{
    SMoralWorld oWorld;
    oWorld.m_oFuture.m_fn_vOnInit();
    DBS_CAccessor oFuture(oWorld.m_fn_poDb(), DYN_cyclist_gene_i_future_state);
    oFuture.iSet(EROW_Key, 2, GM2_eFuture_Content);
    oFuture.iSet(EROW_Key, 1, GM2_eFuture_Unhappy);
    oWorld.m_fn_vSetHistory(3, {1.0f, 2.0f});
    std::vector<float> afKept = g_afEmpty;
    afKept[4] = 70.0f;
    oWorld.m_fn_vSetHistory(4, afKept);
    oWorld.m_oFuture.m_fn_vOnYearTurn(fnDateUTC(2008, 1, 1));
    EXPECT_EQ(oWorld.m_fn_iCode(2), GM2_eFuture_NoTeam);
    EXPECT_EQ(oWorld.m_fn_iCode(1), GM2_eFuture_Unhappy);
    EXPECT_EQ(oWorld.m_fn_afHistory(3), g_afEmpty);
    EXPECT_EQ(oWorld.m_fn_afHistory(4), afKept);
}
