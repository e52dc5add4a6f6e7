// The palmares: the places of a classified stage and race, the win counters of riders, teams,
// countries and the player's manager, the champions' titles, the season's rankings at its end,
// and the rolls of honour of the listed races; on the palmares fixture, with team 1 human.
#include "manager/results/results/GameProcess_ClassifPalmares.h"
#include "manager/results/results/GameProcess_RacePalmares.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "manager/ManagerTestSupport.h"
#include "support/LogCapture.h"

#include <tuple>

namespace {

// The year answered to the processes by default; the tests for later seasons answer g_iYear + 1
// for a while.
constexpr int g_iYear = 2008;
constexpr int g_iHumanTeam = 1;
// Key of the contract row whose podium counters stand for the player's manager.
constexpr int g_iContract = 5;

// A palmares row as the tests compare it: rider, team, country, race, stage, kind, division,
// year, rank, value.
using tdRow = std::tuple<int, int, int, int, int, int, int, int, int, int>;

// Holds a database of its own, which tests fill with classification rows before calling the
// process, then read back as palmares rows and counters. Some tests load the fixture again in
// mid-course to start from clean counters.
class PalmaresTest : public ::testing::Test
{
protected:
    PalmaresTest() : m_poDatabase(fnLoadFixture("result_services/palmares")), m_oDatabaseAnswer(m_poDatabase)
    {
        m_oHumanSlot.m_fn_vSetDelegate(this, &PalmaresTest::m_fn_iIsHumanTeam);
        Reg_fnConnect(fn_poEvent_IsHumanTeam(), &m_oHumanSlot);
    }

    int m_fn_iIsHumanTeam(int _iTeam) { return _iTeam == g_iHumanTeam ? 1 : 0; }

    // The accessor is made anew for each read, so it follows m_poDatabase when a test replaces the
    // database.
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    void m_fn_vSetFloat(int _iColumn, int _iKey, float _fValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }

    // A classification row of a stage (or a race): a team row when the rider is 0.
    void m_fn_vAddRow(bool _bStage, int _iOwner, int _iCyclist, int _iTeam, int _iKind, int _iRank, int _iValue)
    {
        // Starts from the key column, which the loop below steps over with + 1.
        const int iFirst = _bStage ? DYN_classification_stage_vab5_ID : DYN_classification_race_vab5_ID;
        // Setting the low eight bits of the key column's number gives the number to open for
        // adding a row, so no second constant is needed for the table.
        const int iKey = DBS_CAccessor(m_poDatabase.get(), iFirst | 255).AddRow(EROW_Key, 0);
        // The value comes before the rank here, the reverse of the parameters. The order is that
        // of the columns.
        const int aiValues[] = {_iOwner, _iCyclist, _iTeam, _iKind, _iValue, _iRank};
        for (int i = 0; i < 6; ++i)
            m_fn_vSet(iFirst + 1 + i, iKey, aiValues[i]);
    }
    // Riders 1 to 9 ranked in that order in the stage's (race's) time classification, the
    // first _iRanks of them.
    void m_fn_vRankRiders(bool _bStage, int _iOwner, int _iRanks)
    {
        // Rider, rank and value go together: rank 3 is rider 3 with 3000. A palmares row can thus
        // be checked by eye.
        for (int iRank = 1; iRank <= _iRanks; ++iRank)
            m_fn_vAddRow(_bStage, _iOwner, iRank, 0, GM2_eClassif_Time, iRank, 1000 * iRank);
    }

    // Reads the ten columns after the key, row by row in table order. Comparing whole lists
    // therefore also checks the order in which rows were written, while the keys themselves are
    // left out.
    std::vector<tdRow> m_fn_aoPalmares()
    {
        std::vector<tdRow> aoRows;
        DBS_CAccessor oKey(m_poDatabase.get(), DYN_palmares_ID);
        for (int i = 0; i < oKey.GetNumRows(); ++i)
        {
            int aiValues[10];
            for (int c = 0; c < 10; ++c)
                aiValues[c] = DBS_CAccessor(m_poDatabase.get(), DYN_palmares_ID + 1 + c).iGet(EROW_Index, i);
            aoRows.emplace_back(aiValues[0], aiValues[1], aiValues[2], aiValues[3], aiValues[4], aiValues[5],
                                aiValues[6], aiValues[7], aiValues[8], aiValues[9]);
        }
        return aoRows;
    }

    // Declared first, so the capture is already in place while the fixture loads.
    LogCapture m_oLog;
    // Must stay ahead of m_oDatabaseAnswer, which is built from it: members are built in the order
    // of their declaration, not in that of the constructor's list.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    CDatabaseAnswer m_oDatabaseAnswer;
    CIntAnswer m_oYear{fn_poEvent_GetCurrentYear(), g_iYear};
    Reg_CSlot<int(int)> m_oHumanSlot;
    GM2_CGameProcess_ClassifPalmares m_oPalmares;
};

} // namespace

TEST_F(PalmaresTest, AClassifiedStageReachesThePalmaresThroughItsSignal)
{
    m_fn_vRankRiders(true, 11, 1);
    RegFire2(UpdatePalmares(), 11, 1);
    // Rider 1 of team 1, no country, no race, stage 11, kind 1, no division, then the year, rank 1
    // and value 1000. Stage 11 is not the last of race 1, so no race row follows.
    EXPECT_EQ(m_fn_aoPalmares(), (std::vector<tdRow>{{1, 1, 0, 0, 11, 1, 0, g_iYear, 1, 1000}}));
}

TEST_F(PalmaresTest, StagePlacesStopAtTheTenthOrTheFirstMissingRankAndTheWinnerCountsEverywhere)
{
    // Ranks 1 to 3 of stage 11, then rank 5: the walk stops at the missing 4.
    m_fn_vRankRiders(true, 11, 3);
    m_fn_vAddRow(true, 11, 7, 0, GM2_eClassif_Time, 5, 9000);
    // A rider out of the classification has a rank of his own kind; he must not leave a place
    // either.
    m_fn_vAddRow(true, 11, 8, 0, GM2_eClassif_Time, GM2_CLASSIF_RANK_OUT, 0);
    m_oPalmares.m_fn_vUpdatePalmares(11, 1);
    EXPECT_EQ(m_fn_aoPalmares(), (std::vector<tdRow>{{1, 1, 0, 0, 11, 1, 0, g_iYear, 1, 1000},
                                                     {2, 1, 0, 0, 11, 1, 0, g_iYear, 2, 2000},
                                                     {3, 1, 0, 0, 11, 1, 0, g_iYear, 3, 3000}}));
    // Three places were written, but the win counters move for the first alone, once in the total
    // and once for the season.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_wins, 1), 1);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_wins_season, 1), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_wins, 1), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_wins_season, 1), 1);
    EXPECT_EQ(m_fn_iGet(STA_country_gene_i_stage_wins, 37), 1);
    // The human team won, came second and third.
    EXPECT_EQ(m_fn_iGet(DYN_contract_manager_gene_i_first_places, g_iContract), 1);
    // Riders 1 to 3 all ride for team 1, so one stage moves all three podium counters of the
    // manager.
    EXPECT_EQ(m_fn_iGet(DYN_contract_manager_gene_i_second_places, g_iContract), 1);
    EXPECT_EQ(m_fn_iGet(DYN_contract_manager_gene_i_third_places, g_iContract), 1);

    // Twelve ranked riders of another stage: ten places.
    m_poDatabase = fnLoadFixture("result_services/palmares");
    m_fn_vRankRiders(true, 11, 9);
    // Ranks 10 to 12 follow on without a gap, so nothing but the limit of ten places can end the
    // walk here.
    for (int iCyclist : {10, 11, 12})
        m_fn_vAddRow(true, 11, iCyclist, 0, GM2_eClassif_Time, iCyclist, 1000 * iCyclist);
    m_oPalmares.m_fn_vUpdatePalmares(11, 1);
    EXPECT_EQ(m_fn_aoPalmares().size(), 10u);
}

TEST_F(PalmaresTest, AComputerWinCountsForTheRiderTeamAndCountryButNotTheManager)
{
    // Rider 7 belongs to team 2, which is not human, and to country 35.
    m_fn_vAddRow(true, 11, 7, 0, GM2_eClassif_Time, 1, 1000);
    m_fn_vAddRow(true, 11, 1, 0, GM2_eClassif_Time, 2, 1000);
    m_oPalmares.m_fn_vUpdatePalmares(11, 1);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_wins, 7), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_wins_season, 2), 1);
    EXPECT_EQ(m_fn_iGet(STA_country_gene_i_stage_wins, 35), 1);
    EXPECT_EQ(m_fn_iGet(DYN_contract_manager_gene_i_first_places, g_iContract), 0);
    // The manager's counters go by the place of his own rider: no win, but the second place counts
    // although another team won.
    EXPECT_EQ(m_fn_iGet(DYN_contract_manager_gene_i_second_places, g_iContract), 1);
}

TEST_F(PalmaresTest, AOneDayRaceRecordsNoStagePlaceAndItsWinDoesNotCountForTheCountry)
{
    // Both the stage and the race are ranked, so recording the stage by mistake would give six
    // rows in place of three.
    m_fn_vRankRiders(true, 21, 3);
    m_fn_vRankRiders(false, 2, 3);
    m_oPalmares.m_fn_vUpdatePalmares(21, 2);
    for (const tdRow& roRow : m_fn_aoPalmares())
    {
        EXPECT_EQ(std::get<3>(roRow), 2);
        EXPECT_EQ(std::get<4>(roRow), 0);
    }
    EXPECT_EQ(m_fn_aoPalmares().size(), 3u);
    // The stage and the race have the same winner, yet he gets one win, not two.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_wins, 1), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_wins, 1), 1);
    EXPECT_EQ(m_fn_iGet(STA_country_gene_i_stage_wins, 37), 0);
}

TEST_F(PalmaresTest, TheLastStageRecordsTheRacePlacesAndTheWinnersOfEveryClassification)
{
    // Stage 12 ends race 1, so one call has to write the stage places first and then those of the
    // race.
    m_fn_vRankRiders(true, 12, 2);
    m_fn_vRankRiders(false, 1, 2);
    m_fn_vAddRow(false, 1, 9, 0, GM2_eClassif_Points, 1, 120);
    m_fn_vAddRow(false, 1, 8, 0, GM2_eClassif_Mountain, 1, 80);
    m_fn_vAddRow(false, 1, 2, 0, GM2_eClassif_Young, 1, 2000);
    m_fn_vAddRow(false, 1, 0, 2, GM2_eClassif_Team, 1, 9000);
    // A second team is ranked to show that the classifications other than time record their winner
    // alone: 9500 appears in no row below.
    m_fn_vAddRow(false, 1, 0, 1, GM2_eClassif_Team, 2, 9500);
    m_oPalmares.m_fn_vUpdatePalmares(12, 1);
    // The order is fixed: stage places, race places, then the winners of points (kind 3), mountain
    // (2), young (4) and team (5). The rows of the race carry race 1 and stage 0, those of the
    // stage the reverse. The team winner has rider 0.
    EXPECT_EQ(m_fn_aoPalmares(), (std::vector<tdRow>{{1, 1, 0, 0, 12, 1, 0, g_iYear, 1, 1000},
                                                     {2, 1, 0, 0, 12, 1, 0, g_iYear, 2, 2000},
                                                     {1, 1, 0, 1, 0, 1, 0, g_iYear, 1, 1000},
                                                     {2, 1, 0, 1, 0, 1, 0, g_iYear, 2, 2000},
                                                     {9, 2, 0, 1, 0, 3, 0, g_iYear, 1, 120},
                                                     {8, 2, 0, 1, 0, 2, 0, g_iYear, 1, 80},
                                                     {2, 1, 0, 1, 0, 4, 0, g_iYear, 1, 2000},
                                                     {0, 2, 0, 1, 0, 5, 0, g_iYear, 1, 9000}}));
    // The stage win and the race win of rider 1; the team classification of team 2.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_wins, 1), 2);
    // The stage and the race, both won by rider 1. Rider 2's win among the young does not count,
    // or this would be 3.
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_wins, 1), 2);
    // The team classification alone. Riders 9 and 8 also ride for team 2, but their points and
    // mountain wins add nothing.
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_wins, 2), 1);
    // Only the stage win counts for the country; the race win does not.
    EXPECT_EQ(m_fn_iGet(STA_country_gene_i_stage_wins, 37), 1);
    EXPECT_EQ(m_fn_iGet(DYN_contract_manager_gene_i_first_places, g_iContract), 2);
    // Rider 2's second places on the stage and in the race. Team 1's second place among the teams
    // is not added.
    EXPECT_EQ(m_fn_iGet(DYN_contract_manager_gene_i_second_places, g_iContract), 2);
}

TEST_F(PalmaresTest, ARaceEndingWithATeamTimeTrialRecordsOnlyItsTeamWinner)
{
    // The human team wins the stage with the manager's counter at 9, then the race's team
    // classification with it at the milestone 10: no bonus point either time.
    m_fn_vSet(DYN_contract_manager_gene_i_first_places, g_iContract, 9);
    m_fn_vRankRiders(true, 32, 3);
    // Riders and a points winner are ranked for the race as well, so that leaving them out is a
    // choice of the process and not a lack of data.
    m_fn_vRankRiders(false, 3, 3);
    m_fn_vAddRow(false, 3, 0, 1, GM2_eClassif_Team, 1, 9000);
    m_fn_vAddRow(false, 3, 8, 0, GM2_eClassif_Points, 1, 120);
    m_oPalmares.m_fn_vUpdatePalmares(32, 3);
    const std::vector<tdRow> aoRows = m_fn_aoPalmares();
    // The stage places, then the team only.
    ASSERT_EQ(aoRows.size(), 4u);
    // The one row of the race: rider 0, team 1, race 3, kind 5.
    EXPECT_EQ(aoRows.back(), (tdRow{0, 1, 0, 3, 0, 5, 0, g_iYear, 1, 9000}));
    // From 9, one for the stage and one for the race's team classification.
    EXPECT_EQ(m_fn_iGet(DYN_contract_manager_gene_i_first_places, g_iContract), 11);
    EXPECT_EQ(m_fn_iGet(DYN_manager_gene_i_level, 1), 0);
    // The team is credited with the stage and with the team classification, while rider 1, below,
    // gets the stage only: his first place in the race's time ranking is ignored.
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_wins, 1), 2);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_wins, 1), 1);
}

TEST_F(PalmaresTest, TheManagersBonusComesFromMilestonesAndFromRaceWinsUnderTheClassFlag)
{
    // The counter is read before the win: 9 earns nothing, 10 one point. A race win adds the
    // race's points and the milestone under the class flag; without it only the counter moves.
    struct SCase
    {
        const char* m_szWhat;
        int m_iStage;
        int m_iRace;
        int m_iClass;
        int m_iWins;
        int m_iBonus;
    };
    // The bonus is the race's own points plus one for a milestone, here 10, 25 or 50. Race 25 at
    // 10 gives 5 + 1 = 6, race 18 at 9 gives 3 + 0, and race 13 at 11 gives 1 + 0. Race 2 has no
    // points of its own, so at 25 the milestone alone counts. Class 21 lacks the flag: a race win
    // then earns 0 even at 10, but a stage win still gets its milestone point.
    const SCase aoCases[] = {
        {"stage win at 9", 11, 1, 20, 9, 0},
        {"stage win at 10", 11, 1, 20, 10, 1},
        {"stage win at 10, no flag", 11, 1, 21, 10, 1},
        {"race 25 at 10", 250, 25, 20, 10, 5 + 1},
        {"race 18 at 9", 180, 18, 20, 9, 3},
        {"race 4 at 50", 40, 4, 20, 50, 2 + 1},
        {"race 13 at 11", 130, 13, 20, 11, 1},
        {"another race at 25", 21, 2, 20, 25, 1},
        {"race 25 at 10, no flag", 250, 25, 21, 10, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // The fixture is loaded again for each case, so the level starts at 0 and equals the
        // bonus.
        m_poDatabase = fnLoadFixture("result_services/palmares");
        m_fn_vSet(STA_race_fkIDnewUCI_class, roCase.m_iRace, roCase.m_iClass);
        // The counter as the process finds it, before it adds the win under test.
        m_fn_vSet(DYN_contract_manager_gene_i_first_places, g_iContract, roCase.m_iWins);
        // A stage of race 1, or the one-day race itself.
        m_fn_vRankRiders(roCase.m_iRace == 1, roCase.m_iRace == 1 ? roCase.m_iStage : roCase.m_iRace, 1);
        m_oPalmares.m_fn_vUpdatePalmares(roCase.m_iStage, roCase.m_iRace);
        EXPECT_EQ(m_fn_iGet(DYN_manager_gene_i_level, 1), roCase.m_iBonus);
        // The counter moves by one in each case, with or without a bonus.
        EXPECT_EQ(m_fn_iGet(DYN_contract_manager_gene_i_first_places, g_iContract), roCase.m_iWins + 1);
    }
}

TEST_F(PalmaresTest, TitlesLeaveTheirFormerHolders)
{
    // A world road title leaves every rider, a national one only the winner's compatriots who
    // are not retired.
    for (int iCyclist : {1, 7, 11})
    {
        // The three stand for a compatriot of the next winners (1), a rider of another country (7)
        // and a retired one (11). All hold both titles at first.
        m_fn_vSet(DYN_cyclist_gene_i_world_champion, iCyclist, 1);
        m_fn_vSet(DYN_cyclist_gene_i_national_champion, iCyclist, 1);
    }
    m_oPalmares.m_fn_vSetChampionTitle(2, STA_UCI_class_WorldChampionship);
    for (int iCyclist : {1, 7, 11})
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_world_champion, iCyclist), 0) << iCyclist;
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_world_champion, 2), 1);
    // The lasting mark is set together with the title, so it remains once the title has moved on.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_was_world_champion, 2), 1);

    // Class 14 gives the national road title. Rider 1 loses his to rider 3; rider 11 keeps his as
    // a retired man and rider 7 as a foreigner.
    m_oPalmares.m_fn_vSetChampionTitle(3, 14);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_national_champion, 1), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_national_champion, 11), 1);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_national_champion, 7), 1);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_national_champion, 3), 1);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_was_national_champion, 3), 1);

    // Class 15 has a national title column of its own, apart from that of class 14.
    m_oPalmares.m_fn_vSetChampionTitle(4, 15);
    m_oPalmares.m_fn_vSetChampionTitle(5, STA_UCI_class_WorldChampionshipITT);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_national_champion_15, 4), 1);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_world_champion_tt, 5), 1);
    // The two world titles have separate current flags but share this lasting mark, the column
    // checked for rider 2 above.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_was_world_champion, 5), 1);

    // A win in a race of another class gives nothing.
    m_oPalmares.m_fn_vSetChampionTitle(6, 20);
    // All six columns are looked at, so neither a current title nor a lasting mark may slip in.
    for (int iColumn : {DYN_cyclist_gene_i_national_champion, DYN_cyclist_gene_i_national_champion_15,
                        DYN_cyclist_gene_i_world_champion, DYN_cyclist_gene_i_world_champion_tt,
                        DYN_cyclist_gene_i_was_world_champion, DYN_cyclist_gene_i_was_national_champion})
        EXPECT_EQ(m_fn_iGet(iColumn, 6), 0);
}

TEST_F(PalmaresTest, AWorldRoadRaceGivesItsWinnerTheTitle)
{
    // The race's class is what turns an ordinary win into a title, so the one-day race 2 is made a
    // world championship for this test.
    m_fn_vSet(STA_race_fkIDnewUCI_class, 2, STA_UCI_class_WorldChampionship);
    m_fn_vSet(DYN_cyclist_gene_i_world_champion, 7, 1);
    // Only the race is ranked, not stage 21: the title has to come from the race's winner.
    m_fn_vAddRow(false, 2, 3, 0, GM2_eClassif_Time, 1, 1000);
    m_oPalmares.m_fn_vUpdatePalmares(21, 2);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_world_champion, 3), 1);
    // Shows that the whole path, from the end of a race to the titles, also strips the former
    // holder.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_world_champion, 7), 0);
}

TEST_F(PalmaresTest, TheEndOfSeasonRecordsTheRankingsAndStartsTheCountersAfresh)
{
    // Riders: a UCI score of 0.9 leaves no row, 12.7 one of 12; the teamless, the young free
    // and the retired are not ranked but their wins are.
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 1, 12.7f);
    // The recorded rank is copied from this column; it is not worked out from the scores.
    m_fn_vSet(DYN_cyclist_rank_i_UCI, 1, 3);
    // 0.9 becomes 0 once cut to a whole number, and a score of 0 leaves no row.
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 2, 0.9f);
    m_fn_vSetFloat(DYN_cyclist_score_f_superprestige, 7, 40.0f);
    m_fn_vSet(DYN_cyclist_rank_i_superprestige, 7, 1);
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 10, 50.0f);
    m_fn_vSetFloat(DYN_cyclist_score_f_UCI, 11, 50.0f);
    // Riders 4 and 9 are level on 2 wins behind rider 11 with 3, to test both the sorting and the
    // order of equals.
    m_fn_vSet(DYN_cyclist_gene_i_wins_season, 4, 2);
    m_fn_vSet(DYN_cyclist_gene_i_wins_season, 11, 3);
    m_fn_vSet(DYN_cyclist_gene_i_wins_season, 9, 2);
    // Teams: the national and the retired team are not ranked.
    m_fn_vSet(DYN_team_score_i_UCI, 2, 30);
    m_fn_vSet(DYN_team_rank_i_UCI, 2, 4);
    m_fn_vSet(DYN_team_score_i_superprestige, 1, 25);
    m_fn_vSet(DYN_team_rank_i_superprestige, 1, 2);
    // A score that would beat team 2's 30, but of a team that is not ranked: it must not appear.
    m_fn_vSet(DYN_team_score_i_UCI, 3, 99);
    m_fn_vSet(DYN_team_gene_i_wins_season, 2, 1);
    m_fn_vSet(DYN_team_gene_i_wins_season, 1, 4);
    // More wins than any other team, yet this team is not ranked either, so team 1 with 4 comes
    // first.
    m_fn_vSet(DYN_team_gene_i_wins_season, 4, 7);
    // Countries.
    m_fn_vSetFloat(STA_country_score_f_UCI, 37, 60.5f);
    m_fn_vSet(STA_country_rank_i_UCI, 37, 1);
    m_fn_vSetFloat(STA_country_score_f_UCI_CT, 35, 8.0f);
    m_fn_vSet(STA_country_rank_i_UCI_CT, 35, 2);
    m_fn_vSetFloat(STA_country_score_f_superprestige, 12, 3.0f);
    m_fn_vSet(STA_country_rank_i_superprestige, 12, 5);
    // Two countries level on 2 wins, for the same check on ties.
    m_fn_vSet(STA_country_gene_i_stage_wins, 35, 2);
    m_fn_vSet(STA_country_gene_i_stage_wins, 12, 2);

    m_oPalmares.m_fn_vOnEndOfSeason();
    // Riders come first, then teams, then countries. In each group the score rows follow the
    // table's order, which is why team 1's kind 12 precedes team 2's kind 7, and the win rows
    // (kind 10) close it. Score rows take the stored rank; win rows are numbered by position, so
    // the two riders on 2 wins get ranks 2 and 3. Scores are cut to whole numbers: 12.7 gives 12,
    // 60.5 gives 60. For countries, division 10 marks the UCI score and 11 the UCI_CT one.
    EXPECT_EQ(m_fn_aoPalmares(), (std::vector<tdRow>{
                                     {1, 1, 0, 0, 0, 7, 10, g_iYear, 3, 12},
                                     {7, 2, 0, 0, 0, 12, 0, g_iYear, 1, 40},
                                     // Wins: 3, then the two riders on 2 in table order.
                                     {11, 2, 0, 0, 0, 10, 0, g_iYear, 1, 3},
                                     {4, 1, 0, 0, 0, 10, 0, g_iYear, 2, 2},
                                     {9, 2, 0, 0, 0, 10, 0, g_iYear, 3, 2},
                                     {0, 1, 0, 0, 0, 12, 0, g_iYear, 2, 25},
                                     {0, 2, 0, 0, 0, 7, 11, g_iYear, 4, 30},
                                     {0, 1, 0, 0, 0, 10, 0, g_iYear, 1, 4},
                                     {0, 2, 0, 0, 0, 10, 0, g_iYear, 2, 1},
                                     {0, 0, 35, 0, 0, 7, 11, g_iYear, 2, 8},
                                     {0, 0, 37, 0, 0, 7, 10, g_iYear, 1, 60},
                                     {0, 0, 12, 0, 0, 12, 0, g_iYear, 5, 3},
                                     {0, 0, 35, 0, 0, 10, 0, g_iYear, 1, 2},
                                     {0, 0, 12, 0, 0, 10, 0, g_iYear, 2, 2},
                                 }));
    // The season counters are cleared after they are recorded; the other way round would leave no
    // win rows. Rider 11 is cleared too, though he is retired.
    for (int iCyclist : {4, 9, 11})
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_wins_season, iCyclist), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_wins_season, 1), 0);
    // Only the ranked teams start afresh.
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_wins_season, 4), 7);
    EXPECT_EQ(m_fn_iGet(STA_country_gene_i_stage_wins, 35), 0);
}

namespace {

// The rolls of honour, fed classification entries as the Classification process fires them.
class RacePalmaresTest : public PalmaresTest
{
protected:
    // By default an entry that the roll accepts: the final result of a race, rank 1. Tests change
    // one argument to have it refused. The handler is called directly here; the last test goes
    // through the signal.
    void m_fn_vWin(int _iRace, int _iKind, int _iCyclist, int _iSource = GM2_eClassifSource_RaceFinal, int _iRank = 1)
    {
        m_oRacePalmares.m_fn_vOnClassificationEntry(
            GM2_SClassificationEntry{_iRace, 0, _iSource, _iKind, _iCyclist, _iRank, 1000});
    }
    int m_fn_iNumRows() { return DBS_CAccessor(m_poDatabase.get(), DYN_race_palmares_IDrace_palmares).GetNumRows(); }
    // The roll-of-honour row of a rider (his palmares-rider row) and kind in race 1.
    int m_fn_iRow(int _iPalmaresCyclist, int _iKind)
    {
        // The search compares rider and kind but not the race, which is enough because the tests
        // that use it enter wins for race 1 alone. The first match in table order is returned, and
        // 0 when there is none.
        DBS_CAccessor oKey(m_poDatabase.get(), DYN_race_palmares_IDrace_palmares);
        for (int i = 0; i < oKey.GetNumRows(); ++i)
        {
            const int iKey = oKey.iGet(EROW_Index, i);
            if (m_fn_iGet(DYN_race_palmares_fkIDpalmares_cyclist, iKey) == _iPalmaresCyclist &&
                m_fn_iGet(DYN_race_palmares_gene_i_kind, iKey) == _iKind)
                return iKey;
        }
        return 0;
    }
    // The years are kept as a list in one column, read here in stored order, so a comparison also
    // checks that they were added in sequence.
    std::vector<int> m_fn_aiYears(int _iRow)
    {
        DBS_CAccessor oYears(m_poDatabase.get(), DYN_race_palmares_gene_li_years);
        std::vector<int> aiYears;
        for (int i = 0; i < oYears.GetListSize(EROW_Key, _iRow); ++i)
            aiYears.push_back(oYears.iListGet(EROW_Key, _iRow, i));
        return aiYears;
    }
    float m_fn_fStanding(int _iRow)
    {
        return DBS_CAccessor(m_poDatabase.get(), DYN_race_palmares_gene_f_standing).fGet(EROW_Key, _iRow);
    }

    // A career is answered for all these tests; one that needs another mode declares its own
    // answer in an inner scope, and the career is back when that scope ends.
    CGameModeAnswer m_oCareer{1};
    GM2_CGameProcess_RacePalmares m_oRacePalmares;
};

} // namespace

TEST_F(RacePalmaresTest, OnlyTheFinalWinnersOfAListedRaceEnterItsRoll)
{
    struct SCase
    {
        const char* m_szWhat;
        int m_iRace, m_iKind, m_iSource, m_iRank;
    };
    // Each case changes one thing in an entry that would be accepted: the source, the rank, the
    // kind or the race.
    const SCase aoCases[] = {
        {"a race result", 1, GM2_eClassif_Time, GM2_eClassifSource_Race, 1},
        {"a second place", 1, GM2_eClassif_Time, GM2_eClassifSource_RaceFinal, 2},
        {"the young riders", 1, GM2_eClassif_Young, GM2_eClassifSource_RaceFinal, 1},
        {"a race of category 4", 2, GM2_eClassif_Time, GM2_eClassifSource_RaceFinal, 1},
        {"an unlisted race", 9, GM2_eClassif_Time, GM2_eClassifSource_RaceFinal, 1},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        m_fn_vWin(roCase.m_iRace, roCase.m_iKind, 1, roCase.m_iSource, roCase.m_iRank);
        // The table must still be empty after each case, so nothing has to be cleared between
        // them.
        EXPECT_EQ(m_fn_iNumRows(), 0);
    }
    // A race game (mode 2) keeps no roll of honour; a season (mode 4) keeps them as a career.
    {
        CGameModeAnswer oRaceGame(2);
        m_fn_vWin(1, GM2_eClassif_Time, 1);
        EXPECT_EQ(m_fn_iNumRows(), 0);
    }
    {
        CGameModeAnswer oSeason(4);
        m_fn_vWin(1, GM2_eClassif_Time, 1);
        EXPECT_EQ(m_fn_iNumRows(), 1);
    }
    // Race 3 is listed and the mountain classification has a roll too, so a second row appears,
    // back in career mode.
    m_fn_vWin(3, GM2_eClassif_Mountain, 1);
    EXPECT_EQ(m_fn_iNumRows(), 2);
}

TEST_F(RacePalmaresTest, AWinnerIsNamedOnceAndHisYearsAndStandingFollowHisWins)
{
    m_fn_vWin(1, GM2_eClassif_Time, 7);
    // The first win creates the palmares rider, so he is the first row of that table. His key is
    // read from it, since the roll refers to this row and not to the cyclist.
    const int iPalmaresCyclist = DBS_CAccessor(m_poDatabase.get(), DYN_palmares_cyclist_IDpalmares_cyclist).iGet(EROW_Index, 0);
    EXPECT_EQ(m_fn_iGet(DYN_palmares_cyclist_fkIDcyclist, iPalmaresCyclist), 7);
    EXPECT_EQ(m_fn_iGet(DYN_palmares_cyclist_fkIDcountry, iPalmaresCyclist), 35);
    // The palmares rider carries his name in a column of its own, shortened to an initial and the
    // surname.
    EXPECT_STREQ(DBS_CAccessor(m_poDatabase.get(), DYN_palmares_cyclist_gene_sz_name).szGet(EROW_Key, iPalmaresCyclist),
                 "B.Rider7");
    const int iRow = m_fn_iRow(iPalmaresCyclist, GM2_eClassif_Time);
    EXPECT_EQ(m_fn_aiYears(iRow), (std::vector<int>{g_iYear}));
    EXPECT_EQ(m_fn_iGet(DYN_race_palmares_gene_i_wins, iRow), 1);
    // Alone in the roll, he stands first with no half added, as nobody is level with him.
    EXPECT_FLOAT_EQ(m_fn_fStanding(iRow), 1.0f);

    // Twice in one year keeps one year; the next year adds one. His points jersey is a row of
    // its own under the same palmares rider.
    m_fn_vWin(1, GM2_eClassif_Time, 7);
    EXPECT_EQ(m_fn_aiYears(iRow), (std::vector<int>{g_iYear}));
    {
        // Takes the place of the fixture's year within this block, so the two wins below fall in
        // the next season.
        CIntAnswer oNextYear(fn_poEvent_GetCurrentYear(), g_iYear + 1);
        m_fn_vWin(1, GM2_eClassif_Time, 7);
        m_fn_vWin(1, GM2_eClassif_Points, 7);
    }
    EXPECT_EQ(m_fn_aiYears(iRow), (std::vector<int>{g_iYear, g_iYear + 1}));
    // The wins follow the years listed and not the entries: three time entries were made, two of
    // them in the same year, which gives 2.
    EXPECT_EQ(m_fn_iGet(DYN_race_palmares_gene_i_wins, iRow), 2);
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_palmares_cyclist_IDpalmares_cyclist).GetNumRows(), 1);
    // One row for the time classification and one for the points.
    EXPECT_EQ(m_fn_iNumRows(), 2);
}

TEST_F(RacePalmaresTest, RidersLevelOnWinsShareTheirPlacePlusAHalf)
{
    // Rider 7 wins twice, riders 8 and 9 once each: 1, then 2.5 and 2.5.
    m_fn_vWin(1, GM2_eClassif_Time, 8);
    m_fn_vWin(1, GM2_eClassif_Time, 9);
    // The keys 1, 2 and 3 used here are palmares riders in the order of their first win: riders 8,
    // 9 and 7. With two men level on one win, the place is 1 + 0.5.
    EXPECT_FLOAT_EQ(m_fn_fStanding(m_fn_iRow(1, GM2_eClassif_Time)), 1.5f);
    EXPECT_FLOAT_EQ(m_fn_fStanding(m_fn_iRow(2, GM2_eClassif_Time)), 1.5f);
    m_fn_vWin(1, GM2_eClassif_Time, 7);
    {
        // The second win must fall in another year, because two in one year count once and rider 7
        // would stay level with the others.
        CIntAnswer oNextYear(fn_poEvent_GetCurrentYear(), g_iYear + 1);
        m_fn_vWin(1, GM2_eClassif_Time, 7);
    }
    EXPECT_FLOAT_EQ(m_fn_fStanding(m_fn_iRow(3, GM2_eClassif_Time)), 1.0f);
    // Riders 8 and 9 won nothing new, yet their standing moves from 1.5 to 2.5: a win rewrites the
    // standings of the others in the same roll.
    EXPECT_FLOAT_EQ(m_fn_fStanding(m_fn_iRow(1, GM2_eClassif_Time)), 2.5f);
    EXPECT_FLOAT_EQ(m_fn_fStanding(m_fn_iRow(2, GM2_eClassif_Time)), 2.5f);
}

TEST_F(RacePalmaresTest, TwoRowsOfOneRiderAreReportedAndTheFirstIsKept)
{
    m_fn_vWin(1, GM2_eClassif_Time, 7);
    DBS_CAccessor oRow(m_poDatabase.get(), DYN_race_palmares);
    // Builds the duplicate by hand: same race, same palmares rider and same kind as the row made
    // by the win above, but with no year and no win.
    const int iCopy = oRow.AddRow(EROW_Key, 0);
    m_fn_vSet(DYN_race_palmares_fkIDrace, iCopy, 1);
    m_fn_vSet(DYN_race_palmares_fkIDpalmares_cyclist, iCopy, 1);
    m_fn_vSet(DYN_race_palmares_gene_i_kind, iCopy, GM2_eClassif_Time);
    {
        // Another year is needed, since a repeated win in the same one would change neither row
        // and would not show which was used.
        CIntAnswer oNextYear(fn_poEvent_GetCurrentYear(), g_iYear + 1);
        m_fn_vWin(1, GM2_eClassif_Time, 7);
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("2 lignes pour le meme cycliste dans DYN_race_palmares"));
    // m_fn_iRow returns the first match, the row of the original win, and both years are there.
    EXPECT_EQ(m_fn_aiYears(m_fn_iRow(1, GM2_eClassif_Time)), (std::vector<int>{g_iYear, g_iYear + 1}));
    // The copy is left as it was, neither updated nor merged.
    EXPECT_EQ(m_fn_iGet(DYN_race_palmares_gene_i_wins, iCopy), 0);
}

TEST_F(RacePalmaresTest, TheClassificationsEntriesReachTheRoll)
{
    GM2_CGameProcess_Classification oClassification;
    // Connects the roll to this process's entry signal, so the entry fired below arrives without a
    // direct call to the handler.
    m_oRacePalmares.m_fn_vListenTo(oClassification);
    oClassification.m_oClassificationEntry.m_fn_rFire(
        GM2_SClassificationEntry{1, 12, GM2_eClassifSource_RaceFinal, GM2_eClassif_Time, 7, 1, 1000});
    // The entry names stage 12 as well as the race, and a row is still made, so a final result may
    // carry its last stage.
    EXPECT_EQ(m_fn_iNumRows(), 1);
}
