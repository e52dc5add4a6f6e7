// The game manager: the factory, the game's initialisation, the mode rules (rider states,
// teams in a race, playable stages), the start date, the calendar rebuild, the race and stage
// selections, and databases that do not hold what the manager reads.
#include "ManagerTestSupport.h"

#include "services/GameSwitches.h"
#include "core/timer/SystemTime.h"
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/modes/GameManagerFactory.h"
#include "manager/modes/GameManager_Career.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "manager/modes/GameManager_Classic.h"
#include "manager/modes/GameManager_Race.h"
#include "manager/modes/GameManager_Season.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds each manager through the factory over the "game" fixture, then checks three kinds of
// result: the columns it writes in the database, its answers to direct calls and fired signals,
// and the processes and reports a recorder catches. Every test starts from a freshly loaded
// database, since building a manager already writes to it. The manager gets the database as a raw
// pointer, so the database must outlive it; the member order ensures this, because members are
// destroyed in reverse. Recorders made after the manager see only what the call under test does.
class GameManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_poDatabase = fnLoadFixture("game"); }

    template <typename TManager>
    TManager* m_fn_poNew(int _iMode)
    {
        // The right side runs first, so an earlier manager still lives while the new one is built
        // and goes only at the assignment. Tests that must not have two at once reset m_poManager
        // beforehand.
        m_poManager = GM2_fnNewGameManager(_iMode, m_poDatabase.get());
        // Null when the mode built another class. The fixture keeps ownership; the returned
        // pointer dies with the next m_fn_poNew or reset.
        return dynamic_cast<TManager*>(m_poManager.get());
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    // The manager's services fire GetDatabase.
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
};

} // namespace

TEST_F(GameManagerTest, TheFixtureHoldsColumnsOfTheSchema)
{
    std::vector<std::string> astrProblems;
    EXPECT_TRUE(GD_Registry::CheckDatabase(*m_poDatabase, GD_eCheck_Subset, &astrProblems));
    // One failure per problem, so a single run names every column that does not fit.
    for (const std::string& strProblem : astrProblems)
        ADD_FAILURE() << strProblem;
}

TEST_F(GameManagerTest, TheFactoryBuildsTheManagerOfEachModeAndNoneForOthers)
{
    struct SCase
    {
        int m_iMode;
        const char* m_szClass; // null: no manager
    };
    // Modes 3, 5 and 6 share the classic class. 0, 7 and -1 lie just outside the range or below
    // it.
    const SCase aoCases[] = {
        {1, "career"}, {2, "race"}, {3, "classic"}, {4, "season"}, {5, "classic"}, {6, "classic"},
        {0, nullptr},  {7, nullptr}, {-1, nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iMode);
        // New in each round, so the count of reports below belongs to one mode.
        CProcessRecorder oRecorder;
        m_poManager = GM2_fnNewGameManager(roCase.m_iMode, m_poDatabase.get());
        GM2_CGameManager_Abstract* poManager = m_poManager.get();
        // An empty name matches none of the four classes, so for an unknown mode all four casts
        // must give null.
        const std::string strClass = roCase.m_szClass != nullptr ? roCase.m_szClass : "";
        EXPECT_EQ(dynamic_cast<GM2_CGameManager_Career*>(poManager) != nullptr, strClass == "career");
        EXPECT_EQ(dynamic_cast<GM2_CGameManager_Race*>(poManager) != nullptr, strClass == "race");
        EXPECT_EQ(dynamic_cast<GM2_CGameManager_Classic*>(poManager) != nullptr, strClass == "classic");
        EXPECT_EQ(dynamic_cast<GM2_CGameManager_Season*>(poManager) != nullptr, strClass == "season");
        // An unknown mode is reported.
        EXPECT_EQ(oRecorder.m_astrReports.size(), roCase.m_szClass != nullptr ? 0u : 1u);
        m_poManager.reset();
    }
    // A known mode gives no manager either when there is no database.
    EXPECT_EQ(GM2_fnNewGameManager(GM2_eGameMode_Career, nullptr), nullptr);
}

TEST_F(GameManagerTest, InitCarriesLastSeasonsRankIntoThisSeasonsDivision)
{
    struct SCase
    {
        int m_iTeam;
        int m_iPreviousDivision;
        int m_iPreviousRank;
    };
    // Teams by division and last rank: 11/2, 10/19, 10/18, 11/3, 11/1, 10/25.
    const SCase aoExpected[] = {{1, 10, 20}, {2, 11, 1}, {3, 10, 18}, {4, 11, 3}, {5, 10, 19}, {6, 11, 7}};
    CProcessRecorder oRecorder;
    m_fn_poNew<GM2_CGameManager_Race>(GM2_eGameMode_Race)->m_fn_vInit();
    // The first two of division 11 move up behind rank 18 of division 10 (rank + 18: 1 gives 19, 2
    // gives 20). Division 10 from rank 19 moves down (rank - 18: 19 gives 1, 25 gives 7). Teams 3
    // and 4 hold the ranks next to the limits, 18 and 3, and keep their division and rank.
    for (const SCase& roCase : aoExpected)
    {
        EXPECT_EQ(fnGet(*m_poDatabase, DYN_team_gene_i_division_previous, roCase.m_iTeam), roCase.m_iPreviousDivision)
            << roCase.m_iTeam;
        EXPECT_EQ(fnGet(*m_poDatabase, DYN_team_rank_i_UCI_previous, roCase.m_iTeam), roCase.m_iPreviousRank)
            << roCase.m_iTeam;
    }
    // Only the first process is fixed here; what Init starts after it is left open.
    EXPECT_EQ(oRecorder.m_fn_astrTake().front(), "Init Moral");
    EXPECT_TRUE(m_oLog.m_fn_bContains("start init..."));
    EXPECT_TRUE(m_oLog.m_fn_bContains("init ok!"));
}

TEST_F(GameManagerTest, TheManagerWritesEveryRidersTotalCharacteristicWhenBuilt)
{
    // Rider k's nine characteristics that count run from 59 + k to 67 + k: the five best sum
    // to 325 + 5 k.
    m_fn_poNew<GM2_CGameManager_Career>(GM2_eGameMode_Career);
    // Nothing but the construction has run yet. Rider 1, for example, has 64 to 68 as his five
    // best, which makes 330.
    for (int iCyclist = 1; iCyclist <= 8; ++iCyclist)
        EXPECT_FLOAT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, iCyclist),
                        325.0f + 5.0f * static_cast<float>(iCyclist))
            << iCyclist;
    // Again once a characteristic changed.
    DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_charac_f_plain).fSet(EROW_Key, 1, 99.0f);
    m_poManager->m_fn_vUpdateCyclistsTotalCarac();
    // The 99 pushes 64 out of rider 1's five best, so his total goes from 330 to 365.
    EXPECT_FLOAT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, 1), 99.0f + 68 + 67 + 66 + 65);
}

TEST_F(GameManagerTest, ACareersRollsOfHonourAndPerformanceEvaluationHearTheClassifiedEntries)
{
    auto* poCareer = m_fn_poNew<GM2_CGameManager_Career>(GM2_eGameMode_Career);
    // The process is looked up by its display name, and the cast gives access to the signals it
    // owns.
    auto* poClassification = dynamic_cast<GM2_CGameProcess_Classification*>(poCareer->m_fn_poGetProcess("Classification"));
    // An assertion that stops the test, because the pointer is used right below.
    ASSERT_NE(poClassification, nullptr);
    // Counting the peers checks the connections made while the career is built, without playing a
    // stage.
    EXPECT_EQ(poClassification->m_oClassificationEntry.m_fn_iGetNumPeers(), 2);
    // The performance evaluation predicts the stage before its entries come.
    EXPECT_EQ(poClassification->m_oStageClassified.m_fn_iGetNumPeers(), 1);
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT !"), 0u);
}

TEST_F(GameManagerTest, TheManagerAnswersTheRaceDayConditionsOfItsCommonServices)
{
    m_fn_poNew<GM2_CGameManager_Career>(GM2_eGameMode_Career);
    // The signals are fired rather than a method called: this also shows that building the manager
    // is enough to connect its common services.
    EXPECT_FLOAT_EQ(RegFire2(fn_poEvent_GetEffectiveCarac(), 90.0f, 116.0f), 100.0f);
    EXPECT_FLOAT_EQ(RegFire2(fn_poEvent_GetCaracWithMoral(), 80.0f, 95.0f), 80.0f);
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT !"), 0u);
}

TEST_F(GameManagerTest, InitBeforeTeamSelectedRunsItsTurnThenAsksTheTeamManager)
{
    // Stands in for the team manager at the other end of the signal and counts how often it is
    // asked.
    struct STeamManager
    {
        int m_fn_iAnswer() { return ++m_iCalls; }
        int m_iCalls = 0;
        Reg_CSlot<int()> m_oSlot;
    } oTeamManager;
    oTeamManager.m_oSlot.m_fn_vSetDelegate(&oTeamManager, &STeamManager::m_fn_iAnswer);
    Reg_fnConnect(InitTeamBeforeTeamSelected(), &oTeamManager.m_oSlot);
    CProcessRecorder oRecorder;
    m_fn_poNew<GM2_CGameManager_Career>(GM2_eGameMode_Career)->m_fn_vInitBeforeTeamSelected();
    // The whole list is compared, so any further process started by this call fails the test.
    EXPECT_EQ(oRecorder.m_fn_astrTake(), std::vector<std::string>{"Find Leader Types"});
    EXPECT_EQ(oTeamManager.m_iCalls, 1);
}

TEST_F(GameManagerTest, EachModeHasItsRuleOfTeamsInARace)
{
    struct SCase
    {
        int m_iMode;
        int m_iRace;
        int m_iMaxTeams;
    };
    // Races 1 and 84 have a class with the season flag, race 2 one without.
    const SCase aoCases[] = {
        {GM2_eGameMode_Season, 1, 20}, {GM2_eGameMode_Race, 1, 20},   {GM2_eGameMode_Classic, 1, 20},
        {GM2_eGameMode_Career, 1, 22}, {GM2_eGameMode_Career, 84, 20}, {GM2_eGameMode_Career, 2, 20},
    };
    // The limit is 20 except in a career, where a race of a flagged class takes 22. Race 84 keeps
    // 20 in a career although its class has the flag, so the flag alone does not decide.
    for (const SCase& roCase : aoCases)
    {
        m_poManager = GM2_fnNewGameManager(roCase.m_iMode, m_poDatabase.get());
        EXPECT_EQ(m_poManager->m_fn_iGetMaxTeamsInRace(roCase.m_iRace), roCase.m_iMaxTeams)
            << "mode " << roCase.m_iMode << ", race " << roCase.m_iRace;
        // Destroyed here so that the next mode's manager is not built beside this one.
        m_poManager.reset();
    }
}

TEST_F(GameManagerTest, EachModeHasItsRuleOfPlayableStages)
{
    // Stage 11 belongs to a race of the flagged class, 31 to one of the other class.
    {
        auto* poSeason = m_fn_poNew<GM2_CGameManager_Season>(GM2_eGameMode_Season);
        // The base rule depends on the mode of the game, which this object answers for as long as
        // the block lasts. The block ends it before the career's own answer is made.
        const CGameModeAnswer oMode(GM2_eGameMode_Season);
        EXPECT_EQ(poSeason->m_fn_bIsStagePlayable(11), 1);
        EXPECT_EQ(poSeason->m_fn_bIsStagePlayable(31), 0);
    }
    {
        // The same base rule in another mode: every stage.
        auto* poCareer = m_fn_poNew<GM2_CGameManager_Career>(GM2_eGameMode_Career);
        const CGameModeAnswer oMode(GM2_eGameMode_Career);
        EXPECT_EQ(poCareer->m_fn_bIsStagePlayable(31), 1);
    }
    // Race and classic games read the stage's flag, which their constructors clear.
    auto* poRace = m_fn_poNew<GM2_CGameManager_Race>(GM2_eGameMode_Race);
    EXPECT_EQ(poRace->m_fn_bIsStagePlayable(11), 0);
    // The flag is written straight into the table and the next call sees it: the manager keeps no
    // copy from its construction.
    DBS_CAccessor(m_poDatabase.get(), STA_stage_gene_i_playable).iSet(EROW_Key, 11, 1);
    EXPECT_EQ(poRace->m_fn_bIsStagePlayable(11), 1);
}

TEST_F(GameManagerTest, RiderStatesFollowTheRuleOfTheMode)
{
    struct SCase
    {
        int m_iMode;
        int m_aiState[8];  // of riders 1 to 8
        // A season sets the carer to 0 for riders 1, 2 and 7, who are neither retired nor injured,
        // and a career sets 2117 for the same three. The others stay at 55, as all eight do in a
        // race game.
        int m_aiCarer[8];
    };
    // Riders: 1 free, 2 racing, 3 retired and racing, 4 injured out of racing, 5 injured but
    // able and free, 6 the same racing, 7 in a camp, 8 with an injury row that is gone.
    const SCase aoCases[] = {
        {GM2_eGameMode_Race, {3, 1, 5, 1, 3, 1, 3, 3}, {55, 55, 55, 55, 55, 55, 55, 55}},
        {GM2_eGameMode_Season, {3, 1, 5, 2, 4, 1, 7, 2}, {0, 0, 55, 55, 55, 55, 0, 55}},
        {GM2_eGameMode_Career, {3, 1, 5, 2, 4, 1, 7, 2}, {2117, 2117, 55, 55, 55, 55, 2117, 55}},
    };
    // Retirement goes before racing (rider 3 gets 5, not 1), and so does an injury that keeps a
    // rider out (rider 4 gets 2). An injured rider who is able and races counts as racing (rider 6
    // gets 1). A race game looks at neither injuries nor camps, so there riders 5, 7 and 8 are
    // simply free (3) and rider 4 races (1).
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iMode);
        // Loaded again for each mode, because the update writes the states and carers into the
        // riders' table and the next mode must not start from them.
        m_poDatabase = fnLoadFixture("game");
        m_poManager = GM2_fnNewGameManager(roCase.m_iMode, m_poDatabase.get());
        // Made after the manager, so only reports of the state update are counted.
        CProcessRecorder oRecorder;
        m_poManager->m_fn_vUpdateCyclistStates();
        for (int iCyclist = 1; iCyclist <= 8; ++iCyclist)
        {
            EXPECT_EQ(fnGet(*m_poDatabase, DYN_cyclist_fkIDcyclist_state, iCyclist), roCase.m_aiState[iCyclist - 1])
                << "cyclist " << iCyclist;
            EXPECT_EQ(fnGet(*m_poDatabase, DYN_cyclist_fkIDstaff_carer, iCyclist), roCase.m_aiCarer[iCyclist - 1])
                << "cyclist " << iCyclist;
        }
        // Only the games that read injuries see the damaged one.
        EXPECT_EQ(oRecorder.m_astrReports.size(), roCase.m_iMode == GM2_eGameMode_Race ? 0u : 1u);
        // The manager must go before the next round replaces the database it points to.
        m_poManager.reset();
    }
}

TEST_F(GameManagerTest, TheStartDateTakesTheStoredStageOrTheFirstPlayableStageFromThatDate)
{
    // The calendar in date order: 31, 32, 11, 12, 13, 21, 41.
    struct SCase
    {
        const char* m_szWhat;
        int m_iStoredStage;
        int m_iDay;
        int m_iMonth;
        int m_iPosition;
        int m_iWrittenStage;
        std::size_t m_uiReports;
    };
    // Positions count from 0 in the date order above. From 5 March the first stage is 11 at
    // position 2; on 11 March stage 12 of that same day still counts. Stored stage 12 wins over
    // the earlier 11. An unknown stored stage is reported and the search by date is used instead,
    // while a date past the last stage is reported and goes back to position 0, stage 31.
    const SCase aoCases[] = {
        {"no stored stage", 0, 5, 3, 2, 11, 0},
        {"a stage day itself", 0, 11, 3, 3, 12, 0},
        {"the stored stage", 12, 5, 3, 3, 12, 0},
        {"a stored stage the calendar lacks", 99, 5, 3, 2, 11, 1},
        {"a date after the last stage", 0, 2, 6, 0, 31, 1},
    };
    auto* poCareer = m_fn_poNew<GM2_CGameManager_Career>(GM2_eGameMode_Career);
    const CGameModeAnswer oMode(GM2_eGameMode_Career);
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // Needed in every round: the call reads the stored stage and then writes its own choice
        // into the same column.
        fnSetGame(*m_poDatabase, GAM_config_fkIDstage, roCase.m_iStoredStage);
        CProcessRecorder oRecorder;
        poCareer->m_fn_vSelectStartDate(roCase.m_iDay, roCase.m_iMonth, 2007);
        EXPECT_EQ(poCareer->m_fn_iGetNextStageSortedIndex(), roCase.m_iPosition);
        EXPECT_EQ(poCareer->m_fn_iGetCurrentStageID(), roCase.m_iWrittenStage);
        EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_fkIDstage), roCase.m_iWrittenStage);
        // The game starts on the day asked for, not on the day of the chosen stage. The manager's
        // date and the stored one must agree.
        const int iNoon = SystemTime::s_fn_iMakeTime(2007, roCase.m_iMonth, roCase.m_iDay);
        EXPECT_EQ(poCareer->m_fn_roGetCurrentDate().m_fn_iGetTime(), iNoon);
        EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_gene_i_current_date), iNoon);
        // A game without peers does not try to send its changes: nothing else is reported.
        EXPECT_EQ(oRecorder.m_astrReports.size(), roCase.m_uiReports);
    }
}

TEST_F(GameManagerTest, ACareerCountsEveryStageOfTheCalendar)
{
    auto* poCareer = m_fn_poNew<GM2_CGameManager_Career>(GM2_eGameMode_Career);
    const CGameModeAnswer oMode(GM2_eGameMode_Career);
    CProcessRecorder oRecorder;
    poCareer->m_fn_vUpdateFirstAndLastStage();

    struct SRace
    {
        int m_iRace, m_iFirst, m_iLast, m_iCount;
    };
    // Each race's first and last stage follow the date order, and a race of one stage has the same
    // stage as both (41 for race 3, 21 for race 84).
    for (const SRace& roRace : {SRace{1, 11, 13, 3}, SRace{2, 31, 32, 2}, SRace{3, 41, 41, 1}, SRace{84, 21, 21, 1}})
    {
        EXPECT_EQ(fnGet(*m_poDatabase, STA_race_fkIDfirst_stage, roRace.m_iRace), roRace.m_iFirst) << roRace.m_iRace;
        EXPECT_EQ(fnGet(*m_poDatabase, STA_race_fkIDlast_stage, roRace.m_iRace), roRace.m_iLast) << roRace.m_iRace;
        EXPECT_EQ(fnGet(*m_poDatabase, STA_race_gene_i_num_stages, roRace.m_iRace), roRace.m_iCount) << roRace.m_iRace;
    }
    // Numbers start again at 1 in each race. Only the first element spells std::pair, which fixes
    // the type of the list for the others.
    for (const auto& [iStage, iNumber] : {std::pair{11, 1}, {12, 2}, {13, 3}, {31, 1}, {32, 2}, {41, 1}})
        EXPECT_EQ(fnGet(*m_poDatabase, STA_stage_gene_i_stage_number, iStage), iNumber) << iStage;
    // The first stage in date order starts the game, on its day: a career walks there from
    // 1 January day by day, each of the 31 days turned with its rules (the season's
    // inscriptions run once a day).
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_fkIDstage), 31);
    EXPECT_EQ(poCareer->m_fn_iGetCurrentStageID(), 31);
    EXPECT_EQ(poCareer->m_fn_roGetCurrentDate().m_fn_iGetTime(), SystemTime::s_fn_iMakeTime(2007, 2, 1));
    const std::vector<std::string> astrStarted = oRecorder.m_fn_astrTake();
    EXPECT_EQ(std::count(astrStarted.begin(), astrStarted.end(), "Season Inscription"), 31);
}

TEST_F(GameManagerTest, ASeasonCountsTheStagesOfFlaggedRacesAndPreparesTheirProgrammes)
{
    auto* poSeason = m_fn_poNew<GM2_CGameManager_Season>(GM2_eGameMode_Season);
    const CGameModeAnswer oMode(GM2_eGameMode_Season);
    // Made after the manager, so the list compared at the end holds only what the rebuild starts.
    // That comparison is exact: a process added, left out or moved fails it.
    CProcessRecorder oRecorder;
    poSeason->m_fn_vUpdateFirstAndLastStage();

    EXPECT_EQ(fnGet(*m_poDatabase, STA_race_gene_i_num_stages, 1), 3);
    // A race outside the season keeps its row but has no stages: count 0, first stage 0, and -1 as
    // the number of its stages.
    EXPECT_EQ(fnGet(*m_poDatabase, STA_race_gene_i_num_stages, 2), 0);
    EXPECT_EQ(fnGet(*m_poDatabase, STA_race_fkIDfirst_stage, 2), 0);
    EXPECT_EQ(fnGet(*m_poDatabase, STA_stage_gene_i_stage_number, 31), -1);
    for (const auto& [iStage, iPlayable] : {std::pair{31, 0}, {32, 0}, {11, 1}, {13, 1}, {21, 1}, {41, 1}})
        EXPECT_EQ(fnGet(*m_poDatabase, STA_stage_gene_i_playable, iStage), iPlayable) << iStage;
    EXPECT_EQ(fnGame(*m_poDatabase, GAM_config_fkIDstage), 11);
    // The position counts the whole calendar, unplayable stages included: 31 and 32 take 0 and 1,
    // so stage 11 is at 2.
    EXPECT_EQ(poSeason->m_fn_iGetNextStageSortedIndex(), 2);
    // The leaders' types, then their programmes, once the teams are chosen; then the first
    // stage, which opens its race, is prepared.
    EXPECT_EQ(oRecorder.m_fn_astrTake(),
              (std::vector<std::string>{"Find Leader Types", "Program Leader", "Season Roster", "Update Cyclist Race",
                                        "Simulator Engine", "Random Weather", "Prepare Teams For Stage",
                                        "Update Cyclist Race", "Simulator Engine", "Select Equipment"}));
}

TEST_F(GameManagerTest, ARaceGamePlaysTheStagesOfTheRaceItSelects)
{
    auto* poRace = m_fn_poNew<GM2_CGameManager_Race>(GM2_eGameMode_Race);
    CProcessRecorder oRecorder;
    // The selection comes through the signal the manager connected when it was built; the test
    // never calls the manager for it.
    RegFire1(SelectRace(), 1);

    for (const auto& [iStage, iPlayable] : {std::pair{11, 1}, {12, 1}, {13, 1}, {21, 0}, {31, 0}, {41, 0}})
        EXPECT_EQ(fnGet(*m_poDatabase, STA_stage_gene_i_playable, iStage), iPlayable) << iStage;
    EXPECT_EQ(fnGet(*m_poDatabase, STA_race_gene_i_num_stages, 1), 3);
    EXPECT_EQ(poRace->m_fn_iGetCurrentStageID(), 11);
    EXPECT_EQ(poRace->m_fn_roGetCurrentDate().m_fn_iGetTime(), SystemTime::s_fn_iMakeTime(2007, 3, 10));
    // The race's first stage is prepared, then the game is initialised.
    EXPECT_EQ(fnGet(*m_poDatabase, DYN_team_gene_i_division_previous, 1), 10);
    const std::vector<std::string> astrStarted = oRecorder.m_fn_astrTake();
    // Stops the test on a short list, since front() on an empty vector is undefined.
    ASSERT_GE(astrStarted.size(), 2u);
    EXPECT_EQ(astrStarted.front(), "Race Roster");
    EXPECT_NE(std::find(astrStarted.begin(), astrStarted.end(), "Init Moral"), astrStarted.end());
    EXPECT_TRUE(m_oLog.m_fn_bContains("[game manager] selecting race 1 done.\n"));
}

TEST_F(GameManagerTest, AClassicGamePlaysTheStageItSelects)
{
    auto* poClassic = m_fn_poNew<GM2_CGameManager_Classic>(GM2_eGameMode_Classic);
    // A classic game is one stage: 12 becomes playable, while 11 of the same race stays closed.
    RegFire1(SelectStage(), 12);
    EXPECT_EQ(fnGet(*m_poDatabase, STA_stage_gene_i_playable, 12), 1);
    EXPECT_EQ(fnGet(*m_poDatabase, STA_stage_gene_i_playable, 11), 0);
    EXPECT_EQ(poClassic->m_fn_iGetCurrentStageID(), 12);
    // Not its race's first stage: the next preparation runs the race's steps too.
    EXPECT_EQ(poClassic->m_fn_bIsPrepareRaceForced(), 1);

    // A race's first stage, in a new game.
    m_poManager.reset();
    m_poDatabase = fnLoadFixture("game");
    poClassic = m_fn_poNew<GM2_CGameManager_Classic>(GM2_eGameMode_Classic);
    // A classic game answers a race selection by taking the race's first stage, 21 for race 84.
    // That is why the log line below speaks of a stage and not of a race.
    RegFire1(SelectRace(), 84);
    EXPECT_EQ(poClassic->m_fn_iGetCurrentStageID(), 21);
    EXPECT_EQ(fnGet(*m_poDatabase, STA_stage_gene_i_playable, 12), 0);
    EXPECT_EQ(poClassic->m_fn_bIsPrepareRaceForced(), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("[game manager] selecting stage 21 done.\n"));
}

TEST_F(GameManagerTest, UnknownRacesAndStagesAreReportedAndChangeNothing)
{
    auto* poClassic = m_fn_poNew<GM2_CGameManager_Classic>(GM2_eGameMode_Classic);
    // A valid choice comes first, so that the bad requests have something they could spoil. The
    // recorder starts after it and counts only theirs.
    RegFire1(SelectStage(), 12);
    CProcessRecorder oRecorder;
    RegFire1(SelectStage(), 77);
    RegFire1(SelectRace(), 0);
    RegFire1(SelectRace(), -5);
    EXPECT_EQ(oRecorder.m_astrReports.size(), 3u);
    EXPECT_EQ(poClassic->m_fn_iGetCurrentStageID(), 12);
    EXPECT_EQ(fnGet(*m_poDatabase, STA_stage_gene_i_playable, 12), 1);
    // Frees the classic manager, so that it no longer hears the SelectRace fired for the race game
    // below.
    m_poManager.reset();

    auto* poCareer = m_fn_poNew<GM2_CGameManager_Career>(GM2_eGameMode_Career);
    // An unknown race gets the ordinary limit of 20, not the 22 of a flagged class.
    EXPECT_EQ(poCareer->m_fn_iGetMaxTeamsInRace(77), 20);
    auto* poRace = m_fn_poNew<GM2_CGameManager_Race>(GM2_eGameMode_Race);
    RegFire1(SelectRace(), 77);
    EXPECT_EQ(poRace->m_fn_bIsStagePlayable(77), 0);
    // The recorder is still the one from above: its 3 reports and 3 more for the number 77, asked
    // as a race limit, as a selection and as a stage.
    EXPECT_EQ(oRecorder.m_astrReports.size(), 6u);
}

TEST_F(GameManagerTest, ADatabaseWithoutTheGamesTablesGivesAManagerThatReports)
{
    for (const int iMode : {1, 2, 3, 4})
    {
        SCOPED_TRACE(iMode);
        DBS_CDatabaseData oEmpty(nullptr);
        CProcessRecorder oRecorder;
        // Held in a local declared after oEmpty, so it is destroyed before the database it points
        // to. The fixture's member would outlive oEmpty.
        auto poManager = GM2_fnNewGameManager(iMode, &oEmpty);
        ASSERT_NE(poManager, nullptr);
        // These three calls must come through without the tables they read; each mode has to leave
        // the current stage at 0 and report at least once.
        poManager->m_fn_vInit();
        poManager->m_fn_vSelectStartDate(1, 3, 2007);
        poManager->m_fn_vUpdateFirstAndLastStage();
        EXPECT_EQ(poManager->m_fn_iGetCurrentStageID(), 0);
        EXPECT_FALSE(oRecorder.m_astrReports.empty());
    }
}

TEST_F(GameManagerTest, AStartYearTheCalendarCannotHoldIsReported)
{
    // Written before the manager is built, because the start year is read during construction; the
    // test calls nothing else that could report it.
    fnSetGame(*m_poDatabase, GAM_config_gene_i_year, 0);
    CProcessRecorder oRecorder;
    auto* poCareer = m_fn_poNew<GM2_CGameManager_Career>(GM2_eGameMode_Career);
    EXPECT_EQ(poCareer->m_fn_roGetCurrentDate().m_fn_iGetTime(), 0);
    // Stops the test when nothing was reported, so that front() below has an element.
    ASSERT_FALSE(oRecorder.m_astrReports.empty());
    EXPECT_NE(oRecorder.m_astrReports.front().find("start year 0 outside the calendar"), std::string::npos);
}

TEST_F(GameManagerTest, WithTheDebugRaceSwitchTheManagerAnswersTheClientDatabase)
{
    Svc_SGameSwitches oSwitches;
    // Set before the manager is built, which is when it connects its answers.
    oSwitches.m_bLaunchDebugRace = true;
    Svc_fnSetGameSwitches(oSwitches);
    m_fn_poNew<GM2_CGameManager_Race>(GM2_eGameMode_Race);
    EXPECT_EQ(RegFire0(fn_poEvent_GetClientDatabase()), m_poDatabase.get());
    // The switches outlive the test, so the defaults are put back for the tests after it. A failed
    // EXPECT above does not end the test, so this line is still reached.
    Svc_fnSetGameSwitches(Svc_SGameSwitches{});
    m_poManager.reset();
    // With the manager gone nobody answers, and the signal gives null.
    EXPECT_EQ(RegFire0(fn_poEvent_GetClientDatabase()), nullptr);
}
