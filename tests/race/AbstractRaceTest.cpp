// The race object on the headless harness: construction from the stage, the frame loop and
// the speed factor, running modes, the throttled packet send and the client of the same
// process, the login check, the weather it exposes, and bad input.
#include "RaceHarness.h"

#include "core/memory/MemBlock.h"
#include "core/net/NetManager.h"
#include "core/tools/Random.h"
#include "race/common/SplineInfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Exercises one race object at a time or a few in a row, mostly on a fixture that seeds the random
// generator, builds a 2000-unit course and hands out races made from stage numbers. A test drives
// its race with fixed steps of 0.02 s; each frame records one update and feeds the send timer, and
// a send tick sets the detail level of the packets and, if somebody listens, writes them. The
// harness race and its packets record those calls, and the tests compare the records with counts
// worked out from the step. A report collector is declared before the race when messages from
// construction matter. The tests outside the fixture build their own game, or none, to reach bad
// input, memory and long runs.
class AbstractRaceTest : public ::testing::Test
{
protected:
    // Runs anew for each test on a fresh fixture, so the random sequence starts from the same
    // point whatever ran before. The seed comes first because both the course and the weather of a
    // race are built after it.
    void SetUp() override
    {
        fn_poGetRandom()->m_fn_vSetSeed(4242);
        m_oCourse = fnBuildCourse(fnTestRoute(2000.0f));
    }

    // Every race made here shares the fixture's course, so a test may build several in turn. The
    // caller owns the race, and as a local of the test body it is destroyed before the fixture's
    // course and game.
    std::unique_ptr<CTestRace> m_fn_poMakeRace(int _iStageID = 1)
    {
        return std::make_unique<CTestRace>(fnRaceArguments(_iStageID, m_oCourse));
    }
    // A race that sends over the network (on a free port) to the given number of clients.
    std::unique_ptr<CTestRace> m_fn_poMakeNetworkRace(int _iNumClients)
    {
        IRS2_SRaceArguments oArguments = fnRaceArguments(1, m_oCourse);
        // The arguments carry a pointer to the fixture's own manager, so a race made here must not
        // outlive the fixture.
        oArguments.m_poNetManager = &m_oNetManager;
        oArguments.m_iPort = 0;
        auto poRace = std::make_unique<CTestRace>(oArguments);
        fnConnectClients(*poRace, _iNumClients);
        return poRace;
    }

    // Declared first so that it is constructed before the other members and destroyed after them.
    // A race built with no such object around reports that there is no game database.
    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    Net_CManager m_oNetManager;
};

// The race client of the same process, with its four packets (some may be missing).
class CTestLocalLink : public InRacePacket_CLocalLink
{
public:
    // With false the camera packet is still built but its getter returns null, which gives a
    // client with three packets out of four.
    explicit CTestLocalLink(bool _bComplete = true)
        : m_oBlock(MEM_eBlockMode_WithFree, 0x10000, "test client block"),
          m_oInfos(&m_oBlock, HARNESS_PACKET_CYCLIST_INFOS, nullptr), m_oPosition(&m_oBlock, HARNESS_PACKET_POSITION, nullptr),
          m_oWeather(&m_oBlock, HARNESS_PACKET_POSITION_AND_WEATHER, nullptr), m_oCamera(&m_oBlock, HARNESS_PACKET_CAMERA, nullptr),
          m_bComplete(_bComplete)
    {
    }
    void m_fn_vDetachServer() override { ++m_iNumDetaches; }
    NetActor* m_fn_poGetCyclistInfosPacket() override { return &m_oInfos; }
    NetActor* m_fn_poGetPositionPacket() override { return &m_oPosition; }
    NetActor* m_fn_poGetPositionAndWeatherPacket() override { return &m_oWeather; }
    NetActor* m_fn_poGetCameraInfosPacket() override { return m_bComplete ? &m_oCamera : nullptr; }

    // Must stay declared before the packets: members are built in declaration order and each
    // packet receives the address of this block. On destruction the packets go first, while the
    // block still exists.
    Mem_CBlock m_oBlock;
    CTestPacket m_oInfos;
    CTestPacket m_oPosition;
    CTestPacket m_oWeather;
    CTestPacket m_oCamera;
    bool m_bComplete;
    int m_iNumDetaches = 0;
};

// Send ticks so far: each sets the level of detail of every packet once.
int fnNumSendTicks(CTestRace& _roRace)
{
    // Counts ticks even when nothing is written, because the level of detail is set with no client
    // too. Counting writes instead would give 0 for a race without listeners.
    return _roRace.m_fn_poGetPacket(HARNESS_PACKET_CAMERA)->m_iNumLODSets;
}

} // namespace

TEST_F(AbstractRaceTest, TheRaceIsBuiltFromItsStage)
{
    struct SCase
    {
        int m_iStageID;
        int m_iRaceID;
        int m_iFirstStage;
    };
    // Stage 1 is its race's first stage, 3 the first by its number, 2 and 4 neither.
    for (const SCase& roCase : {SCase{1, 10, 1}, SCase{2, 10, 0}, SCase{3, 11, 1}, SCase{4, 11, 0}})
    {
        // A new collector for each case, declared ahead of the race, so that it sees the messages
        // of this construction and starts from zero.
        CRaceReports oReports;
        const auto poRace = m_fn_poMakeRace(roCase.m_iStageID);
        EXPECT_EQ(poRace->m_fn_iGetRaceID(), roCase.m_iRaceID) << roCase.m_iStageID;
        EXPECT_EQ(poRace->m_fn_iIsFirstStage(), roCase.m_iFirstStage) << roCase.m_iStageID;
        EXPECT_EQ(poRace->m_fn_iGetStageID(), roCase.m_iStageID);
        EXPECT_EQ(poRace->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Waiting);
        EXPECT_EQ(poRace->m_fn_fGetSpeedFactor(), 1.0f);
        EXPECT_EQ(poRace->m_fn_usGetServerPort(), 3033);
        EXPECT_NE(poRace->m_fn_poGetZoneTable(), nullptr);
        // The spline is published through a static pointer that belongs to no single race.
        // Construction sets it, and the check after the loop shows that it is cleared once the
        // races are gone.
        EXPECT_EQ(IRS2_CSplineActor::s_poSpline, m_oCourse.m_poSpline.get());
        // Reports and log lines are counted apart: the normal start-up line below is logged and
        // yet leaves this count at zero.
        EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u) << roCase.m_iStageID;
        EXPECT_TRUE(oReports.m_fn_bLogged("[server] init spline infos...\n"));
    }
    EXPECT_EQ(IRS2_CSplineActor::s_poSpline, nullptr);
}

TEST_F(AbstractRaceTest, TheRoadEdgesLieJustOutsideTheRoad)
{
    const auto poRace = m_fn_poMakeRace();
    EXPECT_EQ(poRace->m_fn_roGetLeftEdge().m_fn_fGetSplineActorLine(), -0.005f);
    EXPECT_EQ(poRace->m_fn_roGetRightEdge().m_fn_fGetSplineActorLine(), 1.005f);
    EXPECT_TRUE(poRace->m_fn_roGetLeftEdge().m_fn_bIsBorder());
    EXPECT_EQ(poRace->m_fn_poGetActorTable()->m_fn_iGetNumActors(), 2);
    // The current actor table is static state as well, and building a race makes its own table the
    // current one.
    EXPECT_EQ(IRS2_CSplineActorTable::s_fn_poGetCurrent(), poRace->m_fn_poGetActorTable());
}

TEST_F(AbstractRaceTest, TheSpeedFactorScalesTheUpdateOnly)
{
    const auto poRace = m_fn_poMakeRace();
    poRace->m_fn_vSetRaceSpeed(2.37f);
    // The factor is cut down to one decimal, not rounded: 2.37 gives 2.3, where rounding would
    // give 2.4.
    EXPECT_EQ(poRace->m_fn_fGetSpeedFactor(), 2.3f);
    fnRunFixedSteps(3);
    ASSERT_EQ(poRace->m_vecUpdates.size(), 3u);
    ASSERT_EQ(poRace->m_vecSendSteps.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // The update receives the scaled step, 2.3 x 0.02 = 0.046 s, while the send timer receives
        // the plain 0.02 s. A faster race therefore does not send its packets more often.
        EXPECT_EQ(poRace->m_vecUpdates[i], 2.3f * HARNESS_STEP);
        EXPECT_EQ(poRace->m_vecSendSteps[i], HARNESS_STEP);
    }
    struct SCase
    {
        float m_fAsked;
        float m_fKept;
    };
    // 0.55 separates cutting from rounding again, 8 shows that no cap applies up to there, and 0
    // is accepted as a stopped race.
    for (const SCase& roCase : {SCase{1.0f, 1.0f}, SCase{0.55f, 0.5f}, SCase{8.0f, 8.0f}, SCase{0.0f, 0.0f}})
    {
        poRace->m_fn_vSetRaceSpeed(roCase.m_fAsked);
        EXPECT_FLOAT_EQ(poRace->m_fn_fGetSpeedFactor(), roCase.m_fKept) << roCase.m_fAsked;
    }
    CRaceReports oReports;
    // A negative speed is clamped to 0 and reported once, whereas the 0 asked for above is an
    // ordinary value.
    poRace->m_fn_vSetRaceSpeed(-2.0f);
    EXPECT_EQ(poRace->m_fn_fGetSpeedFactor(), 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("race speed"), 1u);
}

TEST_F(AbstractRaceTest, SwitchingTheRunningModeIsLoggedOnlyWhenItChanges)
{
    CRaceReports oReports;
    const auto poRace = m_fn_poMakeRace();
    // A new race is already waiting, so asking for that mode again changes nothing and must not
    // log.
    poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Waiting);
    EXPECT_FALSE(oReports.m_fn_bLogged("server mode switching"));
    poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    EXPECT_TRUE(oReports.m_fn_bLogged(
        "[server] server mode switching from InRaceServer_C_eRunningMode_Waiting to InRaceServer_C_eRunningMode_Running\n"));
    poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    // Still one line after two requests for the running mode: the second one found the mode
    // already set.
    EXPECT_EQ(oReports.m_fn_uiCountLogged("server mode switching"), 1u);
    poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopping);
    poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
    EXPECT_TRUE(oReports.m_fn_bLogged(
        "from InRaceServer_C_eRunningMode_Stopping to InRaceServer_C_eRunningMode_Stopped\n"));
    EXPECT_EQ(poRace->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
}

TEST_F(AbstractRaceTest, PacketsAreSentAtAnIntervalSetByTheClients)
{
    struct SCase
    {
        int m_iNumClients;
        float m_fInterval;
        int m_eLOD;
        // With a step of 0.02 s, an interval of 0.1 needs six frames (0.12), so 99 / 6 gives 16
        // sends. In the same way 0.16 takes nine frames and gives 11, 0.08 takes five and gives
        // 19, and 0.04 takes three and gives 33.
        int m_iSendsIn99Frames; // the accumulator must pass the interval: one frame after reaching it
    };
    // With clients the interval is 0.16 s divided by their number, and the detail level is low.
    // Without any it is a fixed 0.1 s at high detail.
    for (const SCase& roCase : {SCase{0, 0.1f, eRacePacketLOD_High, 16}, SCase{1, 0.16f, eRacePacketLOD_Low, 11},
                                SCase{2, 0.08f, eRacePacketLOD_Low, 19}, SCase{4, 0.04f, eRacePacketLOD_Low, 33}})
    {
        const auto poRace = m_fn_poMakeNetworkRace(roCase.m_iNumClients);
        // The first frame sends nothing.
        fnRunFixedSteps(1);
        EXPECT_EQ(fnNumSendTicks(*poRace), 0) << roCase.m_iNumClients;
        fnRunFixedSteps(1);
        EXPECT_FLOAT_EQ(poRace->m_fn_fGetSendInterval(), roCase.m_fInterval);
        fnRunFixedSteps(98);
        // 100 frames have run by now, but the first does not count towards the timer. The
        // two-client case shows it: 100 / 5 would give 20 sends, 99 / 5 gives the expected 19.
        EXPECT_EQ(fnNumSendTicks(*poRace), roCase.m_iSendsIn99Frames) << roCase.m_iNumClients;
        EXPECT_EQ(poRace->m_fn_poGetPacket(HARNESS_PACKET_POSITION)->m_fn_iGetLOD(), roCase.m_eLOD);
        // Without a client the sender writes nothing; with one it writes every packet of a tick.
        const int iWrites = poRace->m_fn_poGetPacket(HARNESS_PACKET_CYCLIST_INFOS)->m_iNumWrites;
        EXPECT_EQ(iWrites, roCase.m_iNumClients ? fnNumSendTicks(*poRace) : 0);
        // A packet counts once per tick however many clients there are: four clients and 33 ticks
        // give 132, not 528.
        EXPECT_EQ(poRace->m_fn_iGetNumPacketsSent(), 4 * iWrites);
    }
}

TEST_F(AbstractRaceTest, ASendTickWritesTheFourPacketsInOrderWithTheTimeFactors)
{
    const auto poRace = m_fn_poMakeNetworkRace(1);
    poRace->m_fn_vSetRaceSpeed(2.0f);
    poRace->m_fTimeScale = 0.25f;
    poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    // Just enough for one tick with one client: the first frame is not counted, and the nine
    // others add up to 0.18 s, past the interval of 0.16 s.
    fnRunFixedSteps(10);
    // Stops the test here if no tick came, since the next line takes four elements from the start
    // of the vector.
    ASSERT_GE(poRace->m_vecWrites.size(), 4u);
    const std::vector<int> vecTick(poRace->m_vecWrites.begin(), poRace->m_vecWrites.begin() + 4);
    EXPECT_EQ(vecTick, (std::vector<int>{HARNESS_PACKET_CAMERA, HARNESS_PACKET_POSITION, HARNESS_PACKET_CYCLIST_INFOS,
                                         HARNESS_PACKET_POSITION_AND_WEATHER}));
    const NetActor_SHeader& roHeader = poRace->m_fn_poGetPacket(HARNESS_PACKET_POSITION_AND_WEATHER)->m_fn_roGetHeader();
    EXPECT_EQ(roHeader.m_fTimeFactor, 0.5f); // speed factor x time scale
    EXPECT_EQ(roHeader.m_fTimeFactor2, 1.0f);
    // Equal only because the tick falls in the last of the ten frames. Running more frames without
    // another tick would move the clock on and leave the header behind.
    EXPECT_EQ(roHeader.m_fDeltaTimeFromStartRaceInS, poRace->m_fn_fGetClock());
    EXPECT_GT(roHeader.m_fDeltaTimeFromStartRaceInS, 0.0f);
}

TEST_F(AbstractRaceTest, ReplaysAndSimulatedRacesSendNothing)
{
    {
        const auto poRace = m_fn_poMakeNetworkRace(2);
        poRace->m_fn_vSetReplayMode(1);
        EXPECT_EQ(poRace->m_fn_iGetReplayMode(), 1);
        // 50 frames would hold several ticks for two clients, so the zero below comes from the
        // replay mode and not from too short a run. The updates go on as usual.
        fnRunFixedSteps(50);
        EXPECT_EQ(fnNumSendTicks(*poRace), 0);
        EXPECT_EQ(poRace->m_vecUpdates.size(), 50u);
    }
    // A simulated race reads its checkpoints from the stage, with no spline.
    IRS2_SRaceArguments oArguments = fnRaceArguments(1, m_oCourse);
    // The missing spline is accepted without a report only together with the simulation flag set
    // on the next line; without the flag the race reports it.
    oArguments.m_poSpline = nullptr;
    oArguments.m_iSimulationOnly = 1;
    CRaceReports oReports;
    CTestRace oRace(oArguments);
    fnConnectClients(oRace, 2);
    fnRunFixedSteps(50);
    EXPECT_EQ(fnNumSendTicks(oRace), 0);
    EXPECT_EQ(oRace.m_vecUpdates.size(), 50u);
    EXPECT_EQ(oRace.m_fn_poGetZoneTable(), nullptr);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(AbstractRaceTest, TheTimeScaleIsOneAndSmoothsTowardItsTarget)
{
    const auto poRace = m_fn_poMakeRace();
    poRace->m_fTimeScale = 0.25f;
    // The qualified name bypasses virtual dispatch, so this reads the base class's own answer,
    // which stays 1 although the harness race has been given 0.25.
    EXPECT_EQ(poRace->IRS2_CAbstractRace::m_fn_fGetTimeScale(), 1.0f);
    // 0.975 lies one twentieth of the way from 1 to 0.5, so a single call moves only a small part
    // of the distance. The result is kept as the smoothed scale, and the plain time scale does not
    // change.
    EXPECT_FLOAT_EQ(poRace->m_fn_fSmooth(0.5f), 0.975f);
    EXPECT_EQ(poRace->IRS2_CAbstractRace::m_fn_fGetTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(poRace->m_fn_fGetSmoothedTimeScale(), 0.975f);
}

TEST_F(AbstractRaceTest, TheClientOfTheProcessGetsWhatTheServerEncoded)
{
    // Declared outside the inner block so that it outlives the race, which calls back into it when
    // destroyed.
    CTestLocalLink oLink;
    {
        const auto poRace = m_fn_poMakeRace();
        poRace->m_fn_vSetLocalClient(&oLink);
        poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        // One frame that does not count plus six that bring the timer to 0.12 s, past the 0.1 s
        // interval used without network clients. That is exactly one tick.
        fnRunFixedSteps(1 + 6);
        ASSERT_EQ(fnNumSendTicks(*poRace), 1);
        // No network client: the race writes the packets itself, in sending order.
        EXPECT_EQ(poRace->m_vecWrites, (std::vector<int>{HARNESS_PACKET_CAMERA, HARNESS_PACKET_POSITION,
                                                         HARNESS_PACKET_CYCLIST_INFOS, HARNESS_PACKET_POSITION_AND_WEATHER}));
        for (CTestPacket* poClient : {&oLink.m_oInfos, &oLink.m_oPosition, &oLink.m_oWeather, &oLink.m_oCamera})
        {
            // One tick gives one read per packet; the high level of detail is the one of a race
            // with no network client.
            EXPECT_EQ(poClient->m_iNumReads, 1);
            EXPECT_EQ(poClient->m_fn_iGetLOD(), eRacePacketLOD_High);
        }
        // The client's packet is filled from the server's packet of the same kind.
        EXPECT_EQ(oLink.m_oPosition.m_poCopiedFrom, poRace->m_fn_poGetPacket(HARNESS_PACKET_POSITION));
        // The tick fell in the last frame run, so the header still matches the clock.
        EXPECT_EQ(oLink.m_oWeather.m_fn_roGetHeader().m_fDeltaTimeFromStartRaceInS, poRace->m_fn_fGetClock());
        EXPECT_EQ(oLink.m_iNumDetaches, 0);
    }
    // The client forgets a server that goes away.
    EXPECT_EQ(oLink.m_iNumDetaches, 1);

    // One missing packet switches off the whole delivery. The tick is still counted, but the race
    // writes nothing and even the packets that are present are never read.
    CTestLocalLink oPartial(false);
    const auto poRace = m_fn_poMakeRace();
    poRace->m_fn_vSetLocalClient(&oPartial);
    fnRunFixedSteps(1 + 6);
    EXPECT_EQ(fnNumSendTicks(*poRace), 1);
    EXPECT_TRUE(poRace->m_vecWrites.empty());
    EXPECT_EQ(oPartial.m_oPosition.m_iNumReads, 0);
    poRace->m_fn_vSetLocalClient(nullptr);
}

TEST_F(AbstractRaceTest, ALoginIsAUserOfTheGame)
{
    const auto poRace = m_fn_poMakeRace();
    int iClientID = -1;
    EXPECT_TRUE(poRace->m_fn_bAcceptLogin("bruno", 0, "127.0.0.1", 3034, &iClientID));
    EXPECT_EQ(iClientID, 2);
    // Put back to -1 so that the last check can show that a refused login leaves the caller's
    // variable untouched, be the name unknown, empty or null.
    iClientID = -1;
    EXPECT_FALSE(poRace->m_fn_bAcceptClientLogin("nobody", &iClientID));
    EXPECT_FALSE(poRace->m_fn_bAcceptClientLogin("", &iClientID));
    EXPECT_FALSE(poRace->m_fn_bAcceptClientLogin(nullptr, &iClientID));
    EXPECT_EQ(iClientID, -1);
}

TEST_F(AbstractRaceTest, TheWeatherOfTheStageIsTheRacesWeatherSource)
{
    CRaceReports oReports;
    // Stage 3: snow, full wind strength, a random direction.
    const auto poRace = m_fn_poMakeRace(3);
    const IRS2_CWind& roWind = *poRace->m_fn_poGetWind();
    EXPECT_GE(roWind.m_fn_fGetSpeed(), 12.0f);
    InRacePacket_SVector3 oWind;
    poRace->m_fn_vGetWind(oWind);
    // The race hands out the wind as one vector, direction times speed, so clients need no
    // separate speed.
    EXPECT_FLOAT_EQ(oWind.x, roWind.m_fn_roGetDirection().x * roWind.m_fn_fGetSpeed());
    EXPECT_FLOAT_EQ(oWind.y, roWind.m_fn_roGetDirection().y * roWind.m_fn_fGetSpeed());
    EXPECT_EQ(poRace->m_fn_fGetRain(), 0.0f);
    EXPECT_GT(poRace->m_fn_fGetSnow(), 0.0f);
    EXPECT_EQ(poRace->m_fn_fGetSnow(), poRace->m_fn_poGetSnow()->m_fn_fGetValue());
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
    // The setters are the client's.
    poRace->m_fn_vSetRain(1.0f);
    poRace->m_fn_vSetSnow(1.0f);
    poRace->m_fn_vSetWind(oWind);
    EXPECT_EQ(oReports.m_fn_uiCount("you shouldn't be there"), 3u);
    EXPECT_GT(poRace->m_fn_fGetSnow(), 0.0f);
    // Stage 4: rain.
    EXPECT_GT(m_fn_poMakeRace(4)->m_fn_fGetRain(), 0.0f);
}

TEST_F(AbstractRaceTest, TheTutorialMissionIsOnlyThereInTutorialMode)
{
    CRaceReports oReports;
    const auto poRace = m_fn_poMakeRace();
    EXPECT_FALSE(poRace->m_fn_bIsTutorialMode());
    // Asking outside tutorial mode is answered with null and one report, so callers need to check
    // the mode first.
    EXPECT_EQ(poRace->m_fn_poGetTutorialMission(), nullptr);
    EXPECT_EQ(oReports.m_fn_uiCount("you must be in tutorial mode"), 1u);
}

TEST_F(AbstractRaceTest, AFallAskedByTheNativeIsRemembered)
{
    const auto poRace = m_fn_poMakeRace();
    EXPECT_EQ(poRace->m_fn_iGetFallRequested(), 0);
    // A null argument is accepted, and the request is kept as a flag that goes from 0 to 1.
    poRace->m_fn_vRequestFall(nullptr);
    EXPECT_EQ(poRace->m_fn_iGetFallRequested(), 1);
}

TEST_F(AbstractRaceTest, AStageMissingFromTheDatabaseGivesADryRaceOfNoRace)
{
    CRaceReports oReports;
    // The race is still created: the lookup failure is reported once, the race number falls back
    // to 0, and the frames run as usual.
    const auto poRace = m_fn_poMakeRace(99);
    EXPECT_EQ(oReports.m_fn_uiCount("stage 99 is not in the database"), 1u);
    EXPECT_EQ(poRace->m_fn_iGetRaceID(), 0);
    EXPECT_EQ(poRace->m_fn_fGetRain(), 0.0f);
    EXPECT_EQ(poRace->m_fn_fGetSnow(), 0.0f);
    poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    fnRunFixedSteps(100);
    EXPECT_EQ(poRace->m_vecUpdates.size(), 100u);
}

TEST_F(AbstractRaceTest, UnknownWeatherIsReportedAndDry)
{
    CRaceReports oReports;
    const auto poRace = m_fn_poMakeRace(5);
    EXPECT_EQ(oReports.m_fn_uiCount("Unknown weather."), 2u);
    EXPECT_EQ(poRace->m_fn_fGetRain(), 0.0f);
}

// Uses no fixture on purpose, since the fixture would bring a game and its database along.
TEST(AbstractRaceBadInput, WithoutADatabaseTheRaceStillRuns)
{
    CRaceReports oReports;
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(1000.0f));
    CTestRace oRace(fnRaceArguments(1, oCourse));
    // A lower bound, because more than one lookup may miss the database.
    EXPECT_GE(oReports.m_fn_uiCount("no game database"), 1u);
    EXPECT_EQ(oRace.m_fn_iGetRaceID(), 0);
    // The null output pointer is fine here because the login is refused.
    EXPECT_FALSE(oRace.m_fn_bAcceptClientLogin("anna", nullptr));
    oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    fnRunFixedSteps(10);
    EXPECT_EQ(oRace.m_vecUpdates.size(), 10u);
}

TEST(AbstractRaceBadInput, ARaceOnTheRoadWithoutASplineIsOnlySimulated)
{
    CFixtureGame oGame;
    CRaceReports oReports;
    CTestRace oRace(fnRaceArguments(1, nullptr));
    EXPECT_EQ(oReports.m_fn_uiCount("a race that is not simulation-only needs a race spline"), 1u);
    // The race corrects its own mode: the arguments did not ask for simulation only, but without a
    // spline it becomes so and builds no zone table.
    EXPECT_EQ(oRace.m_fn_iIsSimulationOnly(), 1);
    EXPECT_EQ(oRace.m_fn_poGetZoneTable(), nullptr);
    fnConnectClients(oRace, 1);
    oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    // Long enough for two ticks with one client, as 19 counted frames hold two periods of nine, so
    // the zero below is due to the simulated mode.
    fnRunFixedSteps(20);
    EXPECT_EQ(fnNumSendTicks(oRace), 0);
}

TEST(AbstractRaceBadInput, ARaceOnASplineOfNoLengthRuns)
{
    CFixtureGame oGame;
    CRaceReports oReports;
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(0.0f));
    CTestRace oRace(fnRaceArguments(1, oCourse));
    // Stops the test on a null table, which the next line would dereference.
    ASSERT_NE(oRace.m_fn_poGetZoneTable(), nullptr);
    EXPECT_EQ(oRace.m_fn_poGetZoneTable()->m_fn_eGetType(0), eZoneType_Unknown);
    EXPECT_GE(oReports.m_fn_uiCount("pas cool"), 1u);
    oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    fnRunFixedSteps(20);
    EXPECT_EQ(oRace.m_vecUpdates.size(), 20u);
}

TEST(AbstractRaceMemory, TheRaceFitsInItsBlockAndGivesItAllBack)
{
    CFixtureGame oGame;
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(1000.0f));
    CRaceReports oReports;
    const int eProgramMode = Mem_fnGetProgramBlockMode();
    // Set before the race is built, as its memory block takes up the program's mode. The old value
    // is saved first and put back afterwards because the setting is global and other tests share
    // it.
    Mem_fnSetProgramBlockMode(MEM_eBlockMode_WithFree);
    {
        // The inner scope destroys the race, and its block with it, before the log is searched for
        // memory that was not given back.
        CTestRace oRace(fnRaceArguments(2, oCourse));
        EXPECT_EQ(oRace.m_fn_roGetMemoryBlock().m_fn_eGetBlockMode(), MEM_eBlockMode_WithFree);
        EXPECT_GT(oRace.m_fn_roGetMemoryBlock().m_fn_iGetNumAllocations(), 0);
        oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        fnRunFixedSteps(50);
    }
    Mem_fnSetProgramBlockMode(eProgramMode);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
    EXPECT_FALSE(oReports.m_fn_bLogged("You forgot a free"));
}

TEST(AbstractRaceHeadless, ATestRaceRunsTenThousandFramesWithoutASocket)
{
    CFixtureGame oGame;
    const CTestCourse oCourse = fnBuildCourse(fnProfileRoute({{500.0f, 0.0f}, {500.0f, 0.05f}, {1000.0f, 0.0f}}));
    // Taken before the race exists, so a socket opened by its construction would show up as well
    // as one opened later.
    const int iSocketsBefore = fnCountOpenSockets();
    CRaceReports oReports;
    CTestRace oRace(fnRaceArguments(2, oCourse));
    oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    for (int i = 0; i < 100; ++i)
    {
        fnRunFixedSteps(100);
        // Compared every 100 frames rather than once at the end, so a socket opened for a while
        // has a chance of being seen and the failure is placed near its cause.
        ASSERT_EQ(fnCountOpenSockets(), iSocketsBefore);
    }
    EXPECT_EQ(oRace.m_vecUpdates.size(), 10000u);
    // 10000 frames of 0.02 s make 200 s; the tolerance leaves room for the rounding of many small
    // additions.
    EXPECT_NEAR(oRace.m_fn_fGetClock(), 200.0f, 0.01f);
    EXPECT_TRUE(std::isfinite(oRace.m_fn_poGetWind()->m_fn_fGetSpeed()));
    // 9999 counted frames divided by 6 make 1666 full periods, with three frames left over.
    EXPECT_TRUE(std::isfinite(oRace.m_fn_fGetRain()));
    // A send every sixth frame (the accumulator passes 0.1 s), the first frame excepted.
    EXPECT_EQ(fnNumSendTicks(oRace), 1666);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}
