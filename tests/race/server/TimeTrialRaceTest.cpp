// The individual time trial on a profiles world of 5 teams of 8 riders: the start order on the
// first and on a later stage, the start intervals, the lanes of riders who come close, the
// pacing left to the players, the countdown, and a whole race run headless to Stopped; built
// simulation-only it resolves its stage at once; its packets show a client every rider and
// vehicle; a tour's contenders ride it with a form of the day, and on its final decisive
// time trial those close to the lead race for it.
#include "LocalRaceClient.h"
#include "RaceHarness.h"

#include "core/basic/Options.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "race/quicksim/QuickSimulation.h"
#include "race/server/kinds/DecisiveStages.h"
#include "race/server/kinds/QuickSimulator.h"
#include "race/server/events/RaceEvent.h"
#include "race/server/kinds/TimeTrialRace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr int NUM_TEAMS = 5;
constexpr int RIDERS_PER_TEAM = 8;
constexpr int NUM_RIDERS = NUM_TEAMS * RIDERS_PER_TEAM;
constexpr int FIRST_STAGE = 1;
constexpr int SECOND_STAGE = 2;

// The time trial with its start order open to a test.
class CTestTimeTrialRace : public IRS2_CTimeTrialRace
{
public:
    using IRS2_CTimeTrialRace::IRS2_CTimeTrialRace;
    using IRS2_CTimeTrialRace::m_fn_vComputeStartOrder;
};

// The events the race hands to the game, as (type, cyclist id).
class CEventRecorder
{
public:
    CEventRecorder()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CEventRecorder::m_fn_iRecord);
        Reg_fnConnect(SendEventSignal(), &m_oSlot);
    }
    int m_fn_iCount(int _iType) const
    {
        int n = 0;
        for (const auto& [iType, iID] : m_vecEvents)
            n += iType == _iType ? 1 : 0;
        return n;
    }
    std::vector<std::pair<int, int>> m_vecEvents;

private:
    int m_fn_iRecord(int _iType, int _iID, int, int, const char*)
    {
        m_vecEvents.emplace_back(_iType, _iID);
        return 0;
    }
    Reg_CSlot<int(int, int, int, int, const char*)> m_oSlot;
};

class TimeTrialRaceTest : public ::testing::Test
{
protected:
    TimeTrialRaceTest() : m_oGame(RACE_TT_WORLD) {}
    ~TimeTrialRaceTest() override { Basic_fnSetOption(Basic_eOption_Debug, 0); }

    CTestTimeTrialRace& m_fn_roMake(float _fLength = 1200.0f, int _iStageID = FIRST_STAGE)
    {
        m_poRace.reset();
        m_oCourse = fnBuildCourse(fnTestRoute(_fLength));
        m_poRace = std::make_unique<CTestTimeTrialRace>(fnRaceArguments(_iStageID, m_oCourse));
        return *m_poRace;
    }
    IRS2_CTimeTrialCyclistManager& m_fn_roManager() { return m_poRace->m_fn_roGetTimeTrialCyclistManager(); }
    IRS2_CAbstractCyclist* m_fn_poStarter(int _iPlace) { return m_fn_roManager().m_fn_poGetCyclist(m_poRace->m_fn_iGetStarter(_iPlace)); }
    // Starts the race and runs frames until a mode is reached (at most a number of frames).
    bool m_fn_bRunUntil(InRaceServer_C_eRunningMode _eMode, int _iMaxFrames, float _fDt)
    {
        if (m_poRace->m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Waiting)
            m_poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        for (int i = 0; i < _iMaxFrames && m_poRace->m_fn_eGetRunningMode() != _eMode; ++i)
        {
            m_poRace->m_fn_vOnFrame(_fDt);
            if (m_poRace->m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped)
                m_fMaxProgress = std::max(m_fMaxProgress, m_poRace->m_fn_fGetRaceProgress());
        }
        return m_poRace->m_fn_eGetRunningMode() == _eMode;
    }
    DBS_CDatabaseData& m_fn_roDatabase() { return m_oGame.m_fn_roGetDatabase(); }

    CFixtureGame m_oGame;
    GM2_CGameManager_Common m_oCommon;
    CTestCourse m_oCourse;
    std::unique_ptr<CTestTimeTrialRace> m_poRace;
    float m_fMaxProgress = 0.0f;
};

} // namespace

TEST_F(TimeTrialRaceTest, TheStartIntervalFollowsTheCourseLength)
{
    struct SCase
    {
        float m_fLength;
        bool m_bDebug;
        float m_fInterval;
    };
    const SCase aoCases[] = {{2000.0f, false, 8.0f}, {2000.5f, false, 12.0f}, {500.0f, false, 8.0f},
                             {2000.0f, true, 3.0f},  {9000.0f, true, 3.0f}};
    for (const SCase& roCase : aoCases)
        EXPECT_FLOAT_EQ(IRS2_CTimeTrialRace::s_fn_fGetStartInterval(roCase.m_fLength, roCase.m_bDebug), roCase.m_fInterval)
            << roCase.m_fLength << " " << roCase.m_bDebug;
}

TEST_F(TimeTrialRaceTest, OnTheFirstStageTheTeamsStartWaveByWave)
{
    CRaceReports oReports;
    CTestTimeTrialRace& roRace = m_fn_roMake();
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] time trial server created!\n"));
    EXPECT_EQ(roRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Waiting);
    ASSERT_EQ(m_fn_roManager().m_fn_iGetNumCyclists(), NUM_RIDERS);
    ASSERT_EQ(roRace.m_fn_iGetNumStarters(), NUM_RIDERS);
    IRS2_CTeamManager& roTeams = roRace.m_fn_roGetTeamManagerObject();
    ASSERT_EQ(roTeams.m_fn_iGetNumValidTeam(), NUM_TEAMS);
    for (int k = 0; k < NUM_RIDERS; ++k)
    {
        const IRS2_CTeam* poTeam = roTeams.m_fn_poGetValidTeam(k % NUM_TEAMS);
        // Each team's last rider goes in the first wave, its first rider in the last.
        EXPECT_EQ(m_fn_poStarter(k), poTeam->m_fn_poGetMember(RIDERS_PER_TEAM - 1 - k / NUM_TEAMS)) << k;
        EXPECT_EQ(m_fn_poStarter(k)->m_fn_eGetRequestedRole(), k == 0 ? eAI_Role_WaitingForStartRace : eAI_Role_RaceNotStarted)
            << k;
    }
    EXPECT_EQ(oReports.m_fn_uiCount("Error in computation of starting cyclists."), 0u);
}

TEST_F(TimeTrialRaceTest, OnALaterStageTheLeaderStartsLast)
{
    CTestTimeTrialRace& roRace = m_fn_roMake(1200.0f, SECOND_STAGE);
    const IRS2_CClassificationTable& roTable = roRace.m_fn_roGetClassificationTable();
    const int n = roTable.m_fn_iGetNumEntries(IRS2_eClassificationKind_Time);
    ASSERT_GE(n, NUM_RIDERS);
    ASSERT_EQ(roRace.m_fn_iGetNumStarters(), NUM_RIDERS);
    for (int k = 0; k < NUM_RIDERS; ++k)
        EXPECT_EQ(m_fn_poStarter(k)->m_fn_iGetID(), roTable.m_fn_iGetCyclistID(IRS2_eClassificationKind_Time, n - 1 - k)) << k;
    EXPECT_EQ(m_fn_poStarter(NUM_RIDERS - 1)->m_fn_iGetID(), roTable.m_fn_iGetCyclistID(IRS2_eClassificationKind_Time, 0));
}

TEST_F(TimeTrialRaceTest, ATourCountsTheFirstTenOfItsClassificationAsContendersWithAFormOfTheDay)
{
    // The first stage has no ranked classification yet: nobody rides with a form of the day.
    // On the second the first ten, and they alone, ride with one of at most 4 points either
    // way, on the time-trial value as on the climbs.
    for (const int iStage : {FIRST_STAGE, SECOND_STAGE})
    {
        SCOPED_TRACE(iStage);
        if (iStage == SECOND_STAGE)
        {
            // The game ranks the classification's rows (the world's rows hold times only): by time.
            DBS_CDatabaseData& roDatabase = m_fn_roDatabase();
            DBS_CAccessor oKind(&roDatabase, DYN_classification_race_vab5_fkIDclassification);
            DBS_CAccessor oValue(&roDatabase, DYN_classification_race_vab5_gene_i_value);
            std::vector<std::pair<int, int>> aoTimes; // time, row
            for (int r = 0; r < oKind.GetNumRows(); ++r)
                if (oKind.iGet(EROW_Index, r) == IRS2_eClassificationKind_Time)
                    aoTimes.emplace_back(oValue.iGet(EROW_Index, r), r);
            std::stable_sort(aoTimes.begin(), aoTimes.end(), [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; });
            for (std::size_t i = 0; i < aoTimes.size(); ++i)
                DBS_CAccessor(&roDatabase, DYN_classification_race_vab5_gene_i_rank).iSet(EROW_Index, aoTimes[i].second, static_cast<int>(i) + 1);
        }
        CTestTimeTrialRace& roRace = m_fn_roMake(1200.0f, iStage);
        ASSERT_EQ(roRace.m_fn_iGetRaceRuleType(), eAIRuleType_Race_Tour);
        int iWithForm = 0;
        for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
        {
            IRS2_CAbstractCyclist* poRider = m_fn_roManager().m_fn_poGetManagedCyclist(i);
            const int iRank = poRider->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_iRank;
            const float fForm = poRider->m_fn_fGetFormOfTheDay();
            EXPECT_LE(std::fabs(fForm), 4.0f) << poRider->m_fn_iGetID();
            if (iStage == FIRST_STAGE || iRank < 1 || iRank > 10)
            {
                EXPECT_EQ(fForm, 0.0f) << poRider->m_fn_iGetID() << " ranked " << iRank;
            }
            iWithForm += fForm != 0.0f ? 1 : 0;
        }
        EXPECT_EQ(iWithForm > 0, iStage == SECOND_STAGE) << iWithForm << " riders with a form of the day";
    }
}

TEST_F(TimeTrialRaceTest, OnAFinalDecisiveStageTheContendersCloseToTheLeadRaceForIt)
{
    // The tour's flat time trial (stage 4) has no decisive stage after it. The first three of
    // the classification stand within two minutes of each other, the fourth 150 s down, the
    // others further: the best time-triallist of the three on the day keeps his form, the two
    // others crack by 2 to 6 points of their time-trial value; nobody else cracks.
    constexpr int FINAL_TIME_TRIAL = 4;
    DBS_CDatabaseData& roDatabase = m_fn_roDatabase();
    ASSERT_TRUE(IRS2_fnIsFinalDecisiveStage(&roDatabase, FINAL_TIME_TRIAL));
    DBS_CAccessor oKind(&roDatabase, DYN_classification_race_vab5_fkIDclassification);
    DBS_CAccessor oValue(&roDatabase, DYN_classification_race_vab5_gene_i_value);
    DBS_CAccessor oRank(&roDatabase, DYN_classification_race_vab5_gene_i_rank);
    static const int s_aiBehindMs[] = {0, 30000, 90000, 150000};
    int iRank = 0;
    for (int r = 0; r < oKind.GetNumRows(); ++r)
        if (oKind.iGet(EROW_Index, r) == IRS2_eClassificationKind_Time)
        {
            oRank.iSet(EROW_Index, r, ++iRank);
            oValue.iSet(EROW_Index, r, 36000000 + (iRank <= 4 ? s_aiBehindMs[iRank - 1] : 600000 + iRank * 1000));
        }
    ASSERT_GE(iRank, 10);
    m_fn_roMake(1200.0f, FINAL_TIME_TRIAL);
    std::vector<IRS2_CAbstractCyclist*> vecClose;
    for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poRider = m_fn_roManager().m_fn_poGetManagedCyclist(i);
        const int iRiderRank = poRider->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_iRank;
        if (iRiderRank >= 1 && iRiderRank <= 3)
            vecClose.push_back(poRider);
        else
            EXPECT_EQ(poRider->m_fn_fGetCrack(), 0.0f) << poRider->m_fn_iGetID() << " ranked " << iRiderRank;
    }
    ASSERT_EQ(vecClose.size(), 3u);
    int iUncracked = 0;
    for (IRS2_CAbstractCyclist* poRider : vecClose)
    {
        const float fCrack = poRider->m_fn_fGetCrack();
        if (fCrack != 0.0f)
        {
            EXPECT_GE(fCrack, 2.0f) << poRider->m_fn_iGetID();
            EXPECT_LE(fCrack, 6.0f) << poRider->m_fn_iGetID();
            continue;
        }
        ++iUncracked;
        // (A crack is clamped at 0: an emptied value says nothing of what it was.)
        for (IRS2_CAbstractCyclist* poOther : vecClose)
        {
            if (poOther->m_fn_roGetCharacs().m_fTimeTrial > 0.0f)
            {
                EXPECT_GE(poRider->m_fn_roGetCharacs().m_fTimeTrial, poOther->m_fn_roGetCharacs().m_fTimeTrial + poOther->m_fn_fGetCrack())
                    << poRider->m_fn_iGetID() << " over " << poOther->m_fn_iGetID();
            }
        }
    }
    EXPECT_EQ(iUncracked, 1);
}

TEST_F(TimeTrialRaceTest, TheClassificationOrderTakesOnlyThisRacesRidersOnce)
{
    CTestTimeTrialRace& roRace = m_fn_roMake(1200.0f, SECOND_STAGE);
    IRS2_CClassificationTable& roTable = roRace.m_fn_roGetClassificationTable();
    std::vector<int> vecIDs;
    for (int k = 0; k < NUM_RIDERS; ++k)
        vecIDs.push_back(roTable.m_fn_iGetCyclistID(IRS2_eClassificationKind_Time, k));
    // The leader and a rider unknown to the race, a rider listed twice, and the last rider
    // missing: he starts first, the others in reverse order, each once.
    roTable.m_fn_vClear();
    roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Time, vecIDs[0], 0.0f);
    roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Time, 999999, 1.0f);
    for (int k = 1; k < NUM_RIDERS - 1; ++k)
        roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Time, vecIDs[k], 2.0f + k);
    roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Time, vecIDs[5], 100.0f);
    roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Time, vecIDs[5], 101.0f);
    roRace.m_fn_vComputeStartOrder();
    ASSERT_EQ(roRace.m_fn_iGetNumStarters(), NUM_RIDERS);
    std::vector<int> vecOrder;
    for (int k = 0; k < NUM_RIDERS; ++k)
        vecOrder.push_back(m_fn_poStarter(k)->m_fn_iGetID());
    EXPECT_EQ(vecOrder.front(), vecIDs[NUM_RIDERS - 1]);
    EXPECT_EQ(vecOrder.back(), vecIDs[0]);
    EXPECT_EQ(std::set<int>(vecOrder.begin(), vecOrder.end()).size(), static_cast<std::size_t>(NUM_RIDERS));
    // Rider 5 counts at his last (worst) place, i.e. early in the start list.
    EXPECT_EQ(vecOrder[1], vecIDs[5]);
}

TEST_F(TimeTrialRaceTest, RidersWhoComeCloseShareTheRoadInLanes)
{
    m_fn_roMake();
    struct SCase
    {
        std::vector<float> m_vecPositions; // per group, of race indexes 0, 1, 2...
        std::vector<std::pair<float, float>> m_vecLanes;
    };
    const SCase aoCases[] = {
        {{100.0f, 115.0f}, {{0.5f, 1.0f}, {0.0f, 0.5f}}},
        {{115.0f, 100.0f}, {{0.5f, 1.0f}, {0.0f, 0.5f}}},
        {{100.0f, 125.0f}, {{0.0f, 1.0f}, {0.0f, 1.0f}}},
        {{100.0f, 110.0f, 119.0f}, {{2.0f / 3.0f, 1.0f}, {1.0f / 3.0f, 2.0f / 3.0f}, {0.0f, 1.0f / 3.0f}}},
    };
    for (const SCase& roCase : aoCases)
    {
        const int n = static_cast<int>(roCase.m_vecPositions.size());
        std::vector<std::unique_ptr<IRS2_CPeloton>> vecGroups;
        std::vector<IRS2_CPeloton*> vecPointers;
        std::vector<int> vecKeys;
        for (int g = 0; g < n; ++g)
        {
            IRS2_CAbstractCyclist* poRider = m_fn_roManager().m_fn_poGetCyclist(g);
            poRider->m_fn_vSetSplineActorPosition(roCase.m_vecPositions[g]);
            vecGroups.push_back(std::make_unique<IRS2_CPeloton>());
            vecGroups.back()->m_fn_vAddCyclist(poRider);
            vecPointers.push_back(vecGroups.back().get());
            vecKeys.push_back(poRider->m_fn_iGetRaceIndex());
        }
        IRS2_fnAssignLanes(vecPointers.data(), vecKeys.data(), n);
        for (int g = 0; g < n; ++g)
        {
            EXPECT_FLOAT_EQ(vecPointers[g]->m_fLaneLow, roCase.m_vecLanes[g].first) << g << " of " << n;
            EXPECT_FLOAT_EQ(vecPointers[g]->m_fLaneHigh, roCase.m_vecLanes[g].second) << g << " of " << n;
        }
    }
}

TEST_F(TimeTrialRaceTest, APlayersRiderKeepsHisEffortAndTheCountdownSoundsOncePerStarter)
{
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    CEventRecorder oEvents;
    m_fn_roMake();
    IRS2_CAbstractCyclist* poPlayer = m_fn_poStarter(0);
    IRS2_CAbstractCyclist* poComputer = m_fn_poStarter(1);
    // Button 0, order 0: the player takes the rider.
    poPlayer->m_fn_roGetOrderControllers().m_fn_vOnOrder(0, 0, 0, 0.0f);
    ASSERT_TRUE(poPlayer->m_fn_bIsControllable());
    // 15 s before the first start, then one every 3 s in debug mode; 1.5 s after the fifth
    // start the sixth rider's countdown has crossed 2 s.
    m_poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    while (m_poRace->m_fn_iGetNextStarter() < 5)
        m_poRace->m_fn_vOnFrame(0.1f);
    for (int i = 0; i < 15; ++i)
        m_poRace->m_fn_vOnFrame(0.1f);
    EXPECT_EQ(m_poRace->m_fn_iGetNextStarter(), 5);
    EXPECT_EQ(oEvents.m_fn_iCount(IRS2_eEventType_TimeTrialCyclist), 5);
    EXPECT_EQ(oEvents.m_fn_iCount(IRS2_eEventType_TimeTrialRace), 5 + 1);
    EXPECT_EQ(poPlayer->m_fn_eGetRole(), eAI_Role_TimeTrial);
    EXPECT_FLOAT_EQ(poPlayer->m_fn_fGetEffortPower(), 50.0f);
    EXPECT_EQ(poComputer->m_fn_eGetRole(), eAI_Role_TimeTrial);
    // The pacing power of the last tick, a little behind the rider's progress since.
    EXPECT_NEAR(poComputer->m_fn_fGetEffortPower(), IRS2_fnGetPacingPower(poComputer), 0.1f);
    EXPECT_NE(poComputer->m_fn_fGetEffortPower(), 50.0f);
    // The starters' events come in start order.
    std::vector<int> vecStarters;
    for (const auto& [iType, iID] : oEvents.m_vecEvents)
        if (iType == IRS2_eEventType_TimeTrialCyclist)
            vecStarters.push_back(iID);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(vecStarters[k], m_fn_poStarter(k)->m_fn_iGetID()) << k;
}

TEST_F(TimeTrialRaceTest, ARiderFresherThanHisProgressPushesOnWithoutAReport)
{
    CRaceReports oReports;
    m_fn_roMake(1200.0f);
    m_poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    while (m_poRace->m_fn_iGetNextStarter() < 1)
        m_poRace->m_fn_vOnFrame(0.1f);
    IRS2_CAbstractCyclist* poRider = m_fn_poStarter(0);
    ASSERT_FALSE(poRider->m_fn_bIsControllable());
    // Fresh at four fifths of the course: well ahead of his schedule.
    poRider->m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition() +
                                          0.8f * IRS2_CTimeTrialRace::s_fn_fGetCourseLength());
    m_poRace->m_fn_vOnFrame(0.1f);
    EXPECT_GT(poRider->m_fn_fGetEffortPower(), IRS2_CAbstractCyclist_MAX_POWER);
    EXPECT_LE(poRider->m_fn_fGetEffortPower(), IRS2_PACING_MAX_POWER);
    EXPECT_EQ(oReports.m_fn_uiCount("power de merde"), 0u);
}

TEST_F(TimeTrialRaceTest, AWholeTimeTrialRunsHeadlessToStopped)
{
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    CRaceReports oReports;
    m_fn_roMake(1200.0f);
    const float fCourse = IRS2_CTimeTrialRace::s_fn_fGetCourseLength();
    ASSERT_GT(fCourse, 0.0f);
    ASSERT_TRUE(m_fn_bRunUntil(InRaceServer_C_eRunningMode_Stopped, 20000, 0.1f));
    // The last rider left 15 + 39 x 3 s after the start and rode the course.
    EXPECT_GT(m_poRace->m_fn_fGetRaceClock(), 15.0f + 39.0f * 3.0f + fCourse / 30.0f);
    EXPECT_LT(m_fMaxProgress, 100.0f);
    EXPECT_FLOAT_EQ(m_poRace->m_fn_fGetRaceProgress(), 100.0f);
    // Every starter was recorded at the arrival and has his crossing row.
    const IRS2_CSprintList& roSprints = m_poRace->m_fn_roGetSprintList();
    const IRS2_CSprint* poArrival = roSprints.m_fn_poGetSprint(m_poRace->m_fn_iGetNumCheckpoints() - 1);
    ASSERT_NE(poArrival, nullptr);
    EXPECT_EQ(poArrival->m_fn_iGetNumCyclistRecorded(), NUM_RIDERS);
    DBS_CAccessor* poRows = m_fn_roDatabase().Join(DYN_itt_checkpoint_fkIDcyclist);
    std::map<int, int> mapRows;
    for (int i = 0; i < poRows->GetNumRows(); ++i)
        ++mapRows[poRows->iGet(EROW_Index, i)];
    for (int i = 0; i < NUM_RIDERS; ++i)
        EXPECT_GE(mapRows[m_fn_roManager().m_fn_poGetCyclist(i)->m_fn_iGetID()], 1) << i;
    EXPECT_EQ(oReports.m_fn_uiCount("power de merde"), 0u);
    EXPECT_EQ(oReports.m_fn_uiCount("uncoded"), 0u);
}

TEST_F(TimeTrialRaceTest, BuiltSimulationOnlyItResolvesItsStageAndStartsStopped)
{
    CRaceReports oReports;
    IRS2_fnRegisterQuickSimulation();
    m_oCourse = fnBuildCourse(fnTestRoute(1200.0f));
    IRS2_SRaceArguments oArguments = fnRaceArguments(FIRST_STAGE, m_oCourse);
    oArguments.m_iSimulationOnly = 1;
    m_poRace = std::make_unique<CTestTimeTrialRace>(oArguments);
    IRS2_fnSetQuickSimulator(nullptr);
    EXPECT_EQ(m_poRace->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] starting quick simulation...\n"));
    EXPECT_FALSE(oReports.m_fn_bLogged("time trial server created"));
    const IRS2_CSprint* poArrival = m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(m_poRace->m_fn_iGetNumCheckpoints() - 1);
    ASSERT_NE(poArrival, nullptr);
    EXPECT_EQ(poArrival->m_fn_iGetNumCyclistRecorded(), NUM_RIDERS);
}

TEST_F(TimeTrialRaceTest, ItsPacketsShowTheClientEveryRiderAndVehicle)
{
    m_fn_roMake();
    fnExpectTheClientSeesTheRace<CyclistInfosPacketTimeTrial>(*m_poRace);
}
