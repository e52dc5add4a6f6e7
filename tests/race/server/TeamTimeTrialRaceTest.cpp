// The team time trial on a profiles world of 8 teams of 8 riders: the team start order with
// and without a team classification, the start intervals and the line-up, the team groups and
// their split, the groups' pace and relay riders, and a whole race run headless to Stopped;
// built simulation-only it resolves its stage at once; its packets show a client every rider
// and vehicle.
#include "LocalRaceClient.h"
#include "RaceHarness.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "race/quicksim/QuickSimulation.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/QuickSimulator.h"
#include "race/server/kinds/TeamTimeTrialRace.h"
#include "race/server/kinds/TimeTrialRace.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// These two sizes describe the world the fixture opens. The loops use them as bounds for
// m_fn_poRider, which follows its team pointer without a null check, so they have to change
// together with that world.
constexpr int TTT_NUM_TEAMS = 8;
constexpr int TTT_RIDERS_PER_TEAM = 8;
constexpr int TTT_FIRST_STAGE = 1;

// The using declaration makes the start order computation callable from the tests, so that one
// built race can compute its order again after its classification table has been changed.
class CTestTeamTimeTrialRace : public IRS2_CTeamTimeTrialRace
{
public:
    using IRS2_CTeamTimeTrialRace::IRS2_CTeamTimeTrialRace;
    using IRS2_CTeamTimeTrialRace::m_fn_vComputeStartOrder;
};

class TeamTimeTrialRaceTest : public ::testing::Test
{
protected:
    TeamTimeTrialRaceTest() : m_oGame(RACE_TTT_WORLD) {}

    // The reference returned is good only until the next call, which destroys the race. With
    // _iSimulationOnly set, the stage is already resolved when the constructor returns.
    CTestTeamTimeTrialRace& m_fn_roMake(float _fLength = 1200.0f, int _iSimulationOnly = 0)
    {
        // The old race goes before m_oCourse is replaced, so that no race is alive while the
        // course its arguments were made from changes.
        m_poRace.reset();
        m_oCourse = fnBuildCourse(fnTestRoute(_fLength));
        IRS2_SRaceArguments oArguments = fnRaceArguments(TTT_FIRST_STAGE, m_oCourse);
        oArguments.m_iSimulationOnly = _iSimulationOnly;
        m_poRace = std::make_unique<CTestTeamTimeTrialRace>(oArguments);
        return *m_poRace;
    }
    IRS2_CTeamManager& m_fn_roTeams() { return m_poRace->m_fn_roGetTeamManagerObject(); }
    // _iTeam is an index among the valid teams, the same number the start list holds, and not the
    // team's database key.
    IRS2_CAbstractCyclist* m_fn_poRider(int _iTeam, int _iRider) { return m_fn_roTeams().m_fn_poGetValidTeam(_iTeam)->m_fn_poGetMember(_iRider); }
    // Classification entries and database rows name a team by this key, so an index must be
    // converted here before it is compared with them.
    int m_fn_iTeamKey(int _iTeam) { return m_fn_roTeams().m_fn_poGetValidTeam(_iTeam)->m_fn_iGetRowKey(); }
    std::vector<int> m_fn_vecStartList()
    {
        std::vector<int> vecTeams;
        for (int k = 0; k < m_poRace->m_fn_iGetNumStartingTeams(); ++k)
            vecTeams.push_back(m_poRace->m_fn_iGetStartingTeam(k));
        return vecTeams;
    }
    // Starts the race and runs frames until the given number of teams has left.
    void m_fn_vRunUntilStarted(int _iNumTeams, float _fDt = 0.1f)
    {
        // Frames only move the race on in running mode, and the loop below has no limit on its
        // frames: _iNumTeams must not exceed the number of starting teams.
        m_poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        while (m_poRace->m_fn_iGetNextTeam() < _iNumTeams)
            m_poRace->m_fn_vOnFrame(_fDt);
        // One more frame turns the requested roles into the riders' roles.
        m_poRace->m_fn_vOnFrame(_fDt);
    }

    // Members are destroyed in reverse order: the race goes first, then its course, and the game
    // with its database last. Keep the race declared after what it is built on.
    CFixtureGame m_oGame;
    GM2_CGameManager_Common m_oCommon;
    CTestCourse m_oCourse;
    std::unique_ptr<CTestTeamTimeTrialRace> m_poRace;
};

} // namespace

TEST_F(TeamTimeTrialRaceTest, TheStartIntervalFollowsTheCourseLength)
{
    // The step lies just above 2000: that length itself still gives 10, while 2000.5 gives 15. The
    // lengths 800 and 50000 show the same two values far from the step.
    const std::pair<float, float> aoCases[] = {{2000.0f, 10.0f}, {2000.5f, 15.0f}, {800.0f, 10.0f}, {50000.0f, 15.0f}};
    for (const auto& [fLength, fInterval] : aoCases)
        EXPECT_FLOAT_EQ(IRS2_CTeamTimeTrialRace::s_fn_fGetStartInterval(fLength), fInterval) << fLength;
}

TEST_F(TeamTimeTrialRaceTest, TheTeamsStartInClassificationOrderTheLeaderLast)
{
    // The recorder has to exist before the race is made, because the line checked below is logged
    // during construction.
    CRaceReports oReports;
    CTestTeamTimeTrialRace& roRace = m_fn_roMake();
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] team TT server created!\n"));
    ASSERT_EQ(m_fn_roTeams().m_fn_iGetNumValidTeam(), TTT_NUM_TEAMS);
    IRS2_CClassificationTable& roTable = roRace.m_fn_roGetClassificationTable();

    // Without a team classification: the team order.
    roTable.m_fn_vClear();
    // Each call builds the list anew: the second call below again gives eight teams, not sixteen.
    roRace.m_fn_vComputeStartOrder();
    EXPECT_EQ(m_fn_vecStartList(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // Teams 5, 2 and 6 ranked in that order, an unknown team and team 2 again: the others start
    // after the leader, in team order.
    roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Team, m_fn_iTeamKey(5), 100.0f);
    roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Team, m_fn_iTeamKey(2), 110.0f);
    roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Team, 99999, 115.0f);
    roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Team, m_fn_iTeamKey(6), 120.0f);
    // The expected order is the table read from its end: team 2 by its entry at 130, then team 6;
    // key 99999 matches no team, team 2 at 110 is already placed, and the leader, team 5, closes
    // the ranked ones. A team listed twice thus counts by its lower place.
    roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Team, m_fn_iTeamKey(2), 130.0f);
    roRace.m_fn_vComputeStartOrder();
    EXPECT_EQ(m_fn_vecStartList(), (std::vector<int>{2, 6, 5, 0, 1, 3, 4, 7}));
}

TEST_F(TeamTimeTrialRaceTest, TheTeamsLineUpBehindTheStartUnclamped)
{
    CTestTeamTimeTrialRace& roRace = m_fn_roMake();
    const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    const int iFirst = roRace.m_fn_iGetStartingTeam(0);
    for (int t = 0; t < TTT_NUM_TEAMS; ++t)
        for (int j = 0; j < TTT_RIDERS_PER_TEAM; ++j)
        {
            IRS2_CAbstractCyclist* poRider = m_fn_poRider(t, j);
            // The team index has no part in the place: all eight teams stand on the same spots,
            // rider 0 at 2.5 units behind the start and rider 7 at 2.5 + 17.5 = 20.
            EXPECT_FLOAT_EQ(poRider->m_fn_fGetSplinePosition(), fStart - 2.5f - 2.5f * j) << t << " " << j;
            EXPECT_FLOAT_EQ(poRider->m_fn_fGetLine(), 0.5f);
            EXPECT_EQ(poRider->m_fn_iGetProperty(ePropertyType_TeamTTRelayer), 1);
            // Only the team that leaves first is waiting for its start; the other seven have not
            // been called yet.
            EXPECT_EQ(poRider->m_fn_eGetRequestedRole(), t == iFirst ? eAI_Role_WaitingForStartRace : eAI_Role_RaceNotStarted);
        }
    // The eighth rider lines up 20 units behind: before the spline's first position.
    EXPECT_LT(m_fn_poRider(0, 7)->m_fn_fGetSplinePosition(), fStart - 19.0f);
}

TEST_F(TeamTimeTrialRaceTest, ARiderDroppedMoreThan30UnitsMakesASecondGroup)
{
    CTestTeamTimeTrialRace& roRace = m_fn_roMake();
    // The team must have left first, since riders who have not started are given no group.
    m_fn_vRunUntilStarted(1);
    const int iTeam = roRace.m_fn_iGetStartingTeam(0);
    // Four riders together, the other four 30.5 units behind the fourth.
    for (int j = 0; j < TTT_RIDERS_PER_TEAM; ++j)
    {
        ASSERT_EQ(m_fn_poRider(iTeam, j)->m_fn_eGetRole(), eAI_Role_TeamTimeTrial) << j;
        // The front four ride at 500, 499, 498 and 497, the others from 497 - 30.5 = 466.5 down to
        // 463.5, so the only wide gap is between the fourth and the fifth.
        const float fPosition = j < 4 ? 500.0f - j : 500.0f - 3.0f - 30.5f - (j - 4);
        m_fn_poRider(iTeam, j)->m_fn_vSetSplineActorPosition(fPosition);
    }
    IRS2_CTeamTimeTrialCyclistManager& roManager = roRace.m_fn_roGetTeamTimeTrialCyclistManager();
    // Positions set by hand leave the manager's order stale, so the riders are sorted again before
    // the groups are formed from them.
    roManager.m_fn_vSort(eSortCriterium_Position, 0);
    roManager.m_fn_iFormGroups(0.1f);
    IRS2_CPeloton* poFront = m_fn_poRider(iTeam, 0)->m_fn_poGetGroup();
    IRS2_CPeloton* poBack = m_fn_poRider(iTeam, 4)->m_fn_poGetGroup();
    ASSERT_NE(poFront, nullptr);
    ASSERT_NE(poBack, nullptr);
    EXPECT_NE(poFront, poBack);
    EXPECT_EQ(poFront->m_fn_iGetNumCyclists(), 4);
    EXPECT_EQ(poBack->m_fn_iGetNumCyclists(), 4);
    // 30 units exactly from the teammate ahead keeps the team together.
    for (int j = 4; j < TTT_RIDERS_PER_TEAM; ++j)
        m_fn_poRider(iTeam, j)->m_fn_vSetSplineActorPosition(500.0f - 3.0f - 30.0f * (j - 3));
    // The last four now ride at 467, 437, 407 and 377. The last is 120 units behind the fourth and
    // still in the group, as the limit applies to each gap and not to the group's whole length.
    // The earlier split is also undone: groups are formed afresh from the positions.
    roManager.m_fn_vSort(eSortCriterium_Position, 0);
    roManager.m_fn_iFormGroups(0.1f);
    EXPECT_EQ(m_fn_poRider(iTeam, 0)->m_fn_poGetGroup()->m_fn_iGetNumCyclists(), TTT_RIDERS_PER_TEAM);
    // Riders not started yet have no group.
    EXPECT_EQ(m_fn_poRider(roRace.m_fn_iGetStartingTeam(TTT_NUM_TEAMS - 1), 0)->m_fn_poGetGroup(), nullptr);
}

TEST_F(TeamTimeTrialRaceTest, AGroupRidesAtItsFifthFreshestRidersPace)
{
    CTestTeamTimeTrialRace& roRace = m_fn_roMake();
    m_fn_vRunUntilStarted(1);
    const int iTeam = roRace.m_fn_iGetStartingTeam(0);
    // Green energies 90, 80, ... 20: the fifth-freshest is rider 4.
    for (int j = 0; j < TTT_RIDERS_PER_TEAM; ++j)
        m_fn_poRider(iTeam, j)->m_fn_poGetPhysio()->m_fn_vSetEnergy(90.0f - 10.0f * j, 0);
    // Sizes 8 and 5 have a fifth rider, sizes 4 and 2 do not and get the fixed power of 100. The
    // larger groups come first, so the small ones must overwrite the power the same riders got in
    // the round before.
    for (const int iSize : {TTT_RIDERS_PER_TEAM, 5, 4, 2})
    {
        IRS2_CPeloton oGroup;
        for (int j = 0; j < iSize; ++j)
            oGroup.m_fn_vAddCyclist(m_fn_poRider(iTeam, j));
        IRS2_CTeamTimeTrialRace::s_fn_vPaceGroup(oGroup);
        // Riders join in order of falling energy, so index 4, with energy 50, is the
        // fifth-freshest in both larger groups.
        const float fExpected = iSize > 4 ? IRS2_fnGetPacingPower(m_fn_poRider(iTeam, 4)) : 100.0f;
        for (int j = 0; j < iSize; ++j)
        {
            IRS2_CAbstractCyclist* poRider = m_fn_poRider(iTeam, j);
            EXPECT_FLOAT_EQ(poRider->m_fn_fGetEffortPower(), fExpected) << iSize << " " << j;
            EXPECT_GE(poRider->m_fn_fGetEffortDuration(), 2.0f);
            EXPECT_LE(poRider->m_fn_fGetEffortDuration(), 40.0f);
        }
        // The freshest rider takes the longest turn when the team is unevenly fresh.
        EXPECT_GE(m_fn_poRider(iTeam, 0)->m_fn_fGetEffortDuration(), m_fn_poRider(iTeam, iSize - 1)->m_fn_fGetEffortDuration());
    }
}

TEST_F(TeamTimeTrialRaceTest, ARiderWithoutGreenEnergyStopsRelayingButKeepsThePace)
{
    CTestTeamTimeTrialRace& roRace = m_fn_roMake();
    m_fn_vRunUntilStarted(1);
    const int iTeam = roRace.m_fn_iGetStartingTeam(0);
    IRS2_CAbstractCyclist* poEmpty = m_fn_poRider(iTeam, 3);
    poEmpty->m_fn_poGetPhysio()->m_fn_vSetEnergy(0.0f, 0);
    // The body finds its green energy exhausted at its next update.
    m_poRace->m_fn_vOnFrame(0.1f);
    // Pacing is only tried once the body has switched this state off; setting the energy alone is
    // not enough, hence the frame run just before.
    ASSERT_FALSE(poEmpty->m_fn_poGetPhysio()->m_fn_bGetState(4));
    IRS2_CPeloton oGroup;
    for (int j = 0; j < TTT_RIDERS_PER_TEAM; ++j)
        oGroup.m_fn_vAddCyclist(m_fn_poRider(iTeam, j));
    IRS2_CTeamTimeTrialRace::s_fn_vPaceGroup(oGroup);
    EXPECT_EQ(poEmpty->m_fn_iGetProperty(ePropertyType_TeamTTRelayer), 0);
    EXPECT_EQ(m_fn_poRider(iTeam, 0)->m_fn_iGetProperty(ePropertyType_TeamTTRelayer), 1);
    // Losing the relay property does not lower the effort: the empty rider is given the same power
    // as the freshest one and stays with the group.
    EXPECT_FLOAT_EQ(poEmpty->m_fn_fGetEffortPower(), m_fn_poRider(iTeam, 0)->m_fn_fGetEffortPower());
}

TEST_F(TeamTimeTrialRaceTest, AWholeTeamTimeTrialRunsHeadlessToStopped)
{
    CRaceReports oReports;
    CTestTeamTimeTrialRace& roRace = m_fn_roMake(1200.0f);
    roRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    float fMaxProgress = 0.0f;
    std::set<int> setRelayActions;
    // The bound of 30000 frames, 3000 seconds of race at 0.1 each, turns a race that never stops
    // into a failed assertion instead of an endless loop.
    for (int i = 0; i < 30000 && roRace.m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++i)
    {
        roRace.m_fn_vOnFrame(0.1f);
        // Progress is read only while the race is still going, so the value it has once stopped
        // does not count towards the maximum.
        if (roRace.m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped)
            fMaxProgress = std::max(fMaxProgress, roRace.m_fn_fGetRaceProgress());
        for (int t = 0; t < TTT_NUM_TEAMS; ++t)
            setRelayActions.insert(m_fn_poRider(t, 0)->m_fn_eGetAction());
    }
    ASSERT_EQ(roRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    EXPECT_LT(fMaxProgress, 100.0f);
    // The teams took turns at the front.
    EXPECT_TRUE(setRelayActions.count(eAI_Action_RelayTake));
    // A rider may leave the front by either action, so one of the two is enough.
    EXPECT_TRUE(setRelayActions.count(eAI_Action_RelayExit) || setRelayActions.count(eAI_Action_RelayDescend));
    // The arrival is the last checkpoint, hence the index one below their number.
    const IRS2_CSprint* poArrival = roRace.m_fn_roGetSprintList().m_fn_poGetSprint(roRace.m_fn_iGetNumCheckpoints() - 1);
    ASSERT_NE(poArrival, nullptr);
    EXPECT_EQ(poArrival->m_fn_iGetNumCyclistRecorded(), TTT_NUM_TEAMS * TTT_RIDERS_PER_TEAM);
    // Every team has its crossing row at the arrival.
    DBS_CAccessor* poTeams = m_oGame.m_fn_roGetDatabase().Join(DYN_ttt_checkpoint_fkIDteam);
    // The set folds repeated rows of a team into one key; the loop below asks for at least one row
    // per team.
    std::set<int> setTeams;
    for (int i = 0; i < poTeams->GetNumRows(); ++i)
        setTeams.insert(poTeams->iGet(EROW_Index, i));
    for (int t = 0; t < TTT_NUM_TEAMS; ++t)
        EXPECT_TRUE(setTeams.count(m_fn_iTeamKey(t))) << t;
    EXPECT_EQ(oReports.m_fn_uiCount("uncoded"), 0u);
}

TEST_F(TeamTimeTrialRaceTest, ItsPacketsShowTheClientEveryRiderAndVehicle)
{
    m_fn_roMake();
    // The packet type must be the variant for this kind of race. The helper moves the riders and
    // switches the race to running itself, so the race is handed over just as it was built.
    fnExpectTheClientSeesTheRace<CyclistInfosPacketTeamTimeTrial>(*m_poRace);
}

TEST_F(TeamTimeTrialRaceTest, BuiltSimulationOnlyItResolvesItsStageAndStartsStopped)
{
    CRaceReports oReports;
    // The simulator has to be registered before the race is made, because the constructor itself
    // runs the simulation. It is taken out again right after, so that later tests do not find it
    // set.
    IRS2_fnRegisterQuickSimulation();
    CTestTeamTimeTrialRace& roRace = m_fn_roMake(1200.0f, 1);
    IRS2_fnSetQuickSimulator(nullptr);
    EXPECT_EQ(roRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] starting quick simulation...\n"));
    // The line an ordinary construction logs is absent here.
    EXPECT_FALSE(oReports.m_fn_bLogged("team TT server created"));
    const IRS2_CSprint* poArrival = roRace.m_fn_roGetSprintList().m_fn_poGetSprint(roRace.m_fn_iGetNumCheckpoints() - 1);
    ASSERT_NE(poArrival, nullptr);
    // No frame has been run, yet all 64 riders are recorded at the arrival, as after a ridden
    // race.
    EXPECT_EQ(poArrival->m_fn_iGetNumCyclistRecorded(), TTT_NUM_TEAMS * TTT_RIDERS_PER_TEAM);
}
