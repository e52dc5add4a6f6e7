// The race view's spectators: what a widing and a running spectator decide from what they see of
// the race (a fast race, groups too big or attacking, the seven-second run, a spectator coming on
// screen), who a runner may follow and on which line, the photographers' flashes, and nothing
// done while no race is shown.
#include "core/basic/Assert.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/Group.h"
#include "raceclient/world/AudienceAI.h"
#include "support/LogCapture.h"
#include "world/roadside/Actor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks when roadside spectators step out, run, flash or stay still, mostly by filling a view
// struct by hand and comparing the decision returned for it, with no race or scene needed.
// fnWiding and fnRunning give views whose defaults let the spectator act, and a test then changes
// the few fields it is about, so another decision can be put down to them. The last two tests
// build real actors and behaviours instead, first to ask whom a runner may follow, then to tick
// them with no current race. The client context is shared state, so the fixture resets it around
// each test.
constexpr int s_iSpot = AudienceAIWiding::eSpot;
constexpr int s_iEdge = AudienceAIWiding::eRoadEdge;
constexpr int s_iWalking = AudienceAIWiding::eWalking;
constexpr int s_iAtSpot = AI_SCommand::eAtSpot;
constexpr int s_iToRoad = AI_SCommand::eToRoad;

// A group approaching a widing spectator that saw it last frame, at a gap, nothing in the way.
IRC2_SWidingView fnWiding(float _fGap, int _iState = s_iSpot, int _iKind = s_iAtSpot, float _fTimeInState = 5.0f)
{
    // Fields not set here, such as m_bFastRace, m_bBlocked and m_bRoomAhead, keep the struct's own
    // defaults. Rows such as "the group 100 away" rely on those defaults leaving the way open.
    IRC2_SWidingView oView;
    oView.m_bTickedLastFrame = true;
    oView.m_bApproaching = true;
    oView.m_fGap = _fGap;
    // The arguments 10 and 20 must stay the same as those behind fApproach in the step-forward
    // test, which places a group just 0.1 inside this distance.
    oView.m_fApproachDistance = IRC2_fn_fApproachDistance(10.0f, 20);
    oView.m_iState = _iState;
    oView.m_iKind = _iKind;
    // Five seconds is long enough in a state for a new move. The same view at the spot with 0.5
    // seconds is expected to give no move at all.
    oView.m_fTimeInState = _fTimeInState;
    return oView;
}

// A group passing a running spectator that saw it last frame, a start allowed.
IRC2_SRunningView fnRunning(int _iState = AudienceAIRunning::eStanding, int _iKind = s_iAtSpot, float _fTimeInState = 5.0f)
{
    IRC2_SRunningView oView;
    oView.m_bTickedLastFrame = true;
    oView.m_bPassing = true;
    // Both permissions are given, and m_bAheadClear keeps its default, so the plain view yields
    // IRC2_eRunning_Start. A test that expects a refusal has to clear one of them itself.
    oView.m_bStartAllowed = true;
    oView.m_bCanFollow = true;
    oView.m_iState = _iState;
    oView.m_iKind = _iKind;
    oView.m_fTimeInState = _fTimeInState;
    return oView;
}

class AudienceAITest : public ::testing::Test
{
protected:
    AudienceAITest()
    {
        // Resetting before the test as well as after it keeps a current race left by other tests
        // from being read by the behaviours made here.
        IRC2_fnGetClientContext().m_fn_vReset();
        Basic_fnSetAssertMode(Assert_eMode_Log);
    }
    ~AudienceAITest() override { IRC2_fnGetClientContext().m_fn_vReset(); }
};

} // namespace

TEST_F(AudienceAITest, AFastRaceSendsEveryoneBackAndStartsNoRunner)
{
    // Widing spectators: back at the spot at once from any other state, whatever the group does.
    for (int iState : {s_iSpot, s_iEdge, s_iWalking})
        for (bool bTicked : {true, false})
        {
            // With a gap of 100 and nothing in the way the group would call the spectator to the
            // road edge, so it is the fast race alone that sends it back.
            IRC2_SWidingView oView = fnWiding(100.0f, iState, s_iToRoad);
            oView.m_bFastRace = true;
            oView.m_bTickedLastFrame = bTicked;
            // A spectator already at its spot needs no order. From the edge or in mid-walk it is
            // shown there directly, with no walk back, even if it was seen last frame.
            EXPECT_EQ(IRC2_fn_eDecideWiding(oView), iState == s_iSpot ? IRC2_eWiding_Nothing : IRC2_eWiding_ShowAtSpot) << iState;
        }
    // Running spectators never start, seen last frame or not.
    for (int iState : {AudienceAIRunning::eStanding, AudienceAIRunning::eRunning})
        for (bool bTicked : {true, false})
        {
            IRC2_SRunningView oView = fnRunning(iState, s_iToRoad);
            oView.m_bFastRace = true;
            oView.m_bTickedLastFrame = bTicked;
            const IRC2_ERunningDecision eDecision = IRC2_fn_eDecideRunning(oView);
            // The start is allowed in this view, so a standing spectator stays put only because of
            // the fast race. One caught running is placed at its spot instead of getting
            // IRC2_eRunning_Stop.
            EXPECT_EQ(eDecision, iState == AudienceAIRunning::eStanding ? IRC2_eRunning_Nothing : IRC2_eRunning_ShowAtSpot);
        }
    // At twice real time they still react.
    EXPECT_EQ(IRC2_fn_eDecideRunning(fnRunning()), IRC2_eRunning_Start);
}

TEST_F(AudienceAITest, BigOrAttackingGroupsNeverGetARunner)
{
    // One row of the start rule: the arguments of IRC2_fn_bRunnerMayStart and its expected answer.
    // Each refused row breaks a single condition, so a failing row names the condition at fault.
    // The limits are inclusive: 16 riders and a gap of 0.5 pass, 17 riders or a gap of 0.6 do not.
    struct SCase
    {
        const char* m_szName;
        bool m_bRoom;
        int m_iRiders;
        bool m_bAttacker;
        float m_fGap;
        bool m_bCrowded;
        bool m_bAllowed;
    };
    const SCase aoCases[] = {
        {"a small calm group at hand", true, 5, false, 0.2f, false, true},
        {"sixteen riders", true, 16, false, 0.5f, false, true},
        {"seventeen riders", true, 17, false, 0.2f, false, false},
        {"the peloton", true, 120, false, 0.2f, false, false},
        {"an attacker in a small group", true, 3, true, 0.2f, false, false},
        {"an attacker alone", true, 1, true, 0.0f, false, false},
        {"the leader still too far", true, 5, false, 0.6f, false, false},
        {"another runner close by", true, 5, false, 0.2f, true, false},
        {"a rider just ahead", false, 5, false, 0.2f, false, false},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        const bool bAllowed = IRC2_fn_bRunnerMayStart(roCase.m_bRoom, roCase.m_iRiders, roCase.m_bAttacker, roCase.m_fGap, roCase.m_bCrowded);
        EXPECT_EQ(bAllowed, roCase.m_bAllowed);
        // Seen last frame or coming on screen, a refused start never makes it run.
        for (bool bTicked : {true, false})
        {
            IRC2_SRunningView oView = fnRunning();
            oView.m_bTickedLastFrame = bTicked;
            // The answer of the start rule is fed into the decision, so the two functions are
            // checked together as well as apart.
            oView.m_bStartAllowed = bAllowed;
            const IRC2_ERunningDecision eDecision = IRC2_fn_eDecideRunning(oView);
            // Running can begin in two ways: IRC2_eRunning_Start for a spectator already on
            // screen, IRC2_eRunning_ShowRunning for one coming on screen. Testing for only one of
            // them would miss half of the loop.
            const bool bRuns = eDecision == IRC2_eRunning_Start || eDecision == IRC2_eRunning_ShowRunning;
            EXPECT_EQ(bRuns, roCase.m_bAllowed);
        }
    }
}

TEST_F(AudienceAITest, ARunnerStopsAfterSevenSecondsOrWhenHisRiderCannotBeFollowed)
{
    const int iRunning = AudienceAIRunning::eRunning;
    // The limit is inclusive: at 6.9 seconds the run goes on, at 7.0 it ends. The rider can still
    // be followed in both views, so only the time differs.
    EXPECT_EQ(IRC2_fn_eDecideRunning(fnRunning(iRunning, s_iToRoad, 6.9f)), IRC2_eRunning_Nothing);
    EXPECT_EQ(IRC2_fn_eDecideRunning(fnRunning(iRunning, s_iToRoad, 7.0f)), IRC2_eRunning_Stop) << "the rider still slow and in reach";
    // Two seconds is well inside the seven, so the stop can only come from the rider that can no
    // longer be followed. The view with no passing group below uses the same time for the same
    // reason.
    IRC2_SRunningView oLost = fnRunning(iRunning, s_iToRoad, 2.0f);
    oLost.m_bCanFollow = false;
    EXPECT_EQ(IRC2_fn_eDecideRunning(oLost), IRC2_eRunning_Stop);
    // Once walking back it does not start again before a second at the roadside.
    EXPECT_EQ(IRC2_fn_eDecideRunning(fnRunning(AudienceAIRunning::eStanding, s_iAtSpot, 0.5f)), IRC2_eRunning_Nothing);
    // The group gone: it walks back.
    IRC2_SRunningView oGone = fnRunning(iRunning, s_iToRoad, 2.0f);
    oGone.m_bPassing = false;
    EXPECT_EQ(IRC2_fn_eDecideRunning(oGone), IRC2_eRunning_Stop);
    // A rider less than 2 beyond the spectator ahead of the leader keeps it at the roadside.
    IRC2_SRunningView oAhead = fnRunning();
    oAhead.m_bAheadClear = false;
    EXPECT_EQ(IRC2_fn_eDecideRunning(oAhead), IRC2_eRunning_Nothing);
}

TEST_F(AudienceAITest, AWidingSpectatorComingOnScreenIsShownWhereTheGroupWantsIt)
{
    struct SCase
    {
        const char* m_szName;
        float m_fGap;
        bool m_bBlocked;
        bool m_bRoom;
        IRC2_EWidingDecision m_eDecision;
    };
    const SCase aoCases[] = {
        {"the group 100 away", 100.0f, false, true, IRC2_eWiding_ShowAtRoad},
        {"the group 3 away", 3.0f, false, true, IRC2_eWiding_ShowAtSpot},
        {"the group beyond 200", 250.0f, false, true, IRC2_eWiding_ShowAtSpot},
        {"a runner close by", 100.0f, true, false, IRC2_eWiding_ShowAtSpot},
        {"a rider ahead", 100.0f, false, false, IRC2_eWiding_ShowAtSpot},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        IRC2_SWidingView oView = fnWiding(roCase.m_fGap);
        // Not ticked last frame means coming on screen, which turns the answer into a Show
        // decision. The same gap of 100 gives IRC2_eWiding_WalkToRoad when the spectator was seen
        // last frame.
        oView.m_bTickedLastFrame = false;
        oView.m_bBlocked = roCase.m_bBlocked;
        oView.m_bRoomAhead = roCase.m_bRoom;
        EXPECT_EQ(IRC2_fn_eDecideWiding(oView), roCase.m_eDecision);
    }
    // 3 lies below every approach distance.
    EXPECT_GT(IRC2_fn_fApproachDistance(0.0f, 1), 3.0f);
    IRC2_SWidingView oNoGroup = fnWiding(0.0f);
    oNoGroup.m_bTickedLastFrame = false;
    // With no group approaching, the gap of 0 has no say. A spectator coming on screen is then
    // shown at its spot, where one seen last frame gets IRC2_eWiding_StayAtSpot.
    oNoGroup.m_bApproaching = false;
    EXPECT_EQ(IRC2_fn_eDecideWiding(oNoGroup), IRC2_eWiding_ShowAtSpot);
}

TEST_F(AudienceAITest, AWidingSpectatorStepsForwardAndBackAsTheGroupComes)
{
    struct SCase
    {
        const char* m_szName;
        IRC2_SWidingView m_oView;
        IRC2_EWidingDecision m_eDecision;
    };
    IRC2_SWidingView oBlocked = fnWiding(100.0f);
    oBlocked.m_bBlocked = true;
    IRC2_SWidingView oNoGroupOut = fnWiding(0.0f, s_iEdge, s_iToRoad);
    oNoGroupOut.m_bApproaching = false;
    IRC2_SWidingView oNoGroupIn = fnWiding(0.0f);
    oNoGroupIn.m_bApproaching = false;
    // Worked out with the arguments fnWiding uses, so that fApproach - 0.1 falls just inside the
    // view's own approach distance.
    const float fApproach = IRC2_fn_fApproachDistance(10.0f, 20);
    // The state matters as much as the gap. Just inside the approach distance a spectator at the
    // edge walks back while one at its spot does nothing, and one in mid-walk is left to finish
    // even with the group 2 away. At a gap of 20 the one at the edge stays out.
    const SCase aoCases[] = {
        {"the group 100 away", fnWiding(100.0f), IRC2_eWiding_WalkToRoad},
        {"just at its spot", fnWiding(100.0f, s_iSpot, s_iAtSpot, 0.5f), IRC2_eWiding_Nothing},
        {"already at the edge", fnWiding(100.0f, s_iEdge, s_iToRoad), IRC2_eWiding_Nothing},
        {"walking", fnWiding(2.0f, s_iWalking, s_iToRoad), IRC2_eWiding_Nothing},
        {"the group near", fnWiding(fApproach - 0.1f, s_iEdge, s_iToRoad), IRC2_eWiding_WalkBack},
        {"the group near, at its spot", fnWiding(fApproach - 0.1f), IRC2_eWiding_Nothing},
        {"between the approach and 25", fnWiding(20.0f, s_iEdge, s_iToRoad), IRC2_eWiding_Nothing},
        {"a runner close by", oBlocked, IRC2_eWiding_Nothing},
        {"no group, at the edge", oNoGroupOut, IRC2_eWiding_WalkBackNoGroup},
        {"no group, at the spot", oNoGroupIn, IRC2_eWiding_StayAtSpot},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(IRC2_fn_eDecideWiding(roCase.m_oView), roCase.m_eDecision) << roCase.m_szName;

    // The approach distance and the walking-back speed follow the leader's speed.
    EXPECT_FLOAT_EQ(IRC2_fn_fApproachDistance(3.0f, 29), 3.5f);
    EXPECT_FLOAT_EQ(IRC2_fn_fApproachDistance(6.5f, 10), 6.25f);
    EXPECT_FLOAT_EQ(IRC2_fn_fApproachDistance(15.0f, 10), 9.0f);
    EXPECT_FLOAT_EQ(IRC2_fn_fApproachDistance(15.0f, 30), 14.4f);
    // Here too the middle value is the mean of the outer ones: 2.2 lies halfway between 1.4 and 3.
    EXPECT_FLOAT_EQ(IRC2_fn_fWalkBackSpeed(2.0f), 1.4f);
    EXPECT_FLOAT_EQ(IRC2_fn_fWalkBackSpeed(11.0f), 2.2f);
    EXPECT_FLOAT_EQ(IRC2_fn_fWalkBackSpeed(30.0f), 3.0f);
}

TEST_F(AudienceAITest, PhotographersFlashAtACameraTheyFaceAndShareEmittersByTwelve)
{
    // Behaviours made one after the other get ids one apart.
    std::vector<std::unique_ptr<AudienceAIWait>> vecAIs;
    // Thirteen behaviours are the fewest that hold a pair twelve ids apart. Making another
    // behaviour inside this loop would break the spacing that the next check relies on.
    for (int i = 0; i < 13; ++i)
        vecAIs.push_back(std::make_unique<AudienceAIWait>(nullptr));
    EXPECT_EQ(vecAIs[12]->GetID() - vecAIs[0]->GetID(), 12);
    EXPECT_EQ(IRC2_fn_iFlashEmitter(vecAIs[0]->GetID()), IRC2_fn_iFlashEmitter(vecAIs[12]->GetID()));
    // Eleven apart must still differ, which rules out a shorter cycle of eleven emitters.
    EXPECT_NE(IRC2_fn_iFlashEmitter(vecAIs[0]->GetID()), IRC2_fn_iFlashEmitter(vecAIs[11]->GetID()));
    for (const auto& rpoAI : vecAIs)
    {
        EXPECT_GE(IRC2_fn_iFlashEmitter(rpoAI->GetID()), 0);
        EXPECT_LT(IRC2_fn_iFlashEmitter(rpoAI->GetID()), 12);
    }

    // Facing +x.
    const Scene_CMatrix3 oFacing({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const Scene_CPoint3 oAt(10.0f, 10.0f, 0.0f);
    // Straight ahead the angle cannot refuse, so this pair tests the distance alone: 39.9 is in
    // reach and 40.1 is not.
    EXPECT_TRUE(IRC2_fn_bFacesCamera(oFacing, oAt, oAt + Scene_CPoint3(39.9f, 0.0f, 0.0f)));
    EXPECT_FALSE(IRC2_fn_bFacesCamera(oFacing, oAt, oAt + Scene_CPoint3(40.1f, 0.0f, 0.0f))) << "beyond 40";
    // The cosine is 10 / sqrt(100 + 121) = 0.67 here and 10 / sqrt(100 + 156.25) = 0.62 in the
    // next check. Both cameras are about 15 or 16 away, well within 40, so only the angle
    // separates them.
    EXPECT_TRUE(IRC2_fn_bFacesCamera(oFacing, oAt, oAt + Scene_CPoint3(10.0f, 11.0f, 0.0f))) << "cos 0.67";
    EXPECT_FALSE(IRC2_fn_bFacesCamera(oFacing, oAt, oAt + Scene_CPoint3(10.0f, 12.5f, 0.0f))) << "cos 0.62";
    EXPECT_FALSE(IRC2_fn_bFacesCamera(oFacing, oAt, oAt + Scene_CPoint3(-10.0f, 0.0f, 0.0f))) << "behind it";
}

TEST_F(AudienceAITest, WhoARunnerFollowsAndOnWhichLine)
{
    LogCapture oLog; // the actors have no animations here
    AudienceActor oRight(nullptr, AudienceActor_eRunning, 1, 0);
    AudienceActor oLeft(nullptr, AudienceActor_eRunning, 0, 0);
    // The plain pointer is kept to question the behaviour after SetAI. The test does not delete
    // it, and uses it only while its actor is alive.
    auto* poRight = new IRC2_CAudienceAIRunning(&oRight, nullptr);
    oRight.SetAI(poRight);
    auto* poLeft = new IRC2_CAudienceAIRunning(&oLeft, nullptr);
    oLeft.SetAI(poLeft);

    IRC2_CCyclist oLeader(1, 0);
    IRC2_CCyclist oSecond(2, 1);
    IRC2_CGroup oGroup(0);
    // The order of adding counts: the first rider added is the one the cases treat as the leader.
    oGroup.m_fn_vAddCyclist(&oLeader);
    oGroup.m_fn_vAddCyclist(&oSecond);
    struct SCase
    {
        const char* m_szName;
        IRC2_CCyclist* m_poCyclist;
        float m_fLine;
        float m_fSpeed;
        bool m_bRight;
        bool m_bLeft;
    };
    // The line runs from 0 at the left to 1 at the right. The right-hand runner refuses a leader
    // at 0.7 and accepts 0.69, and the left-hand one refuses 0.3. A speed of 8.333 m/s, about 30
    // km/h, is too fast for both, and the second rider is refused with the very values the leader
    // passes with.
    const SCase aoCases[] = {
        {"the leader mid-road, slow", &oLeader, 0.5f, 6.0f, true, true},
        {"near the right border", &oLeader, 0.7f, 6.0f, false, true},
        {"just inside", &oLeader, 0.69f, 6.0f, true, true},
        {"near the left border", &oLeader, 0.3f, 6.0f, true, false},
        {"too fast", &oLeader, 0.5f, 8.333f, false, false},
        {"not the leader", &oSecond, 0.5f, 6.0f, false, false},
        {"nobody", nullptr, 0.5f, 6.0f, false, false},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        if (roCase.m_poCyclist != nullptr)
        {
            // The riders are shared between rows, so line and speed are both written each time.
            // Otherwise a row would be judged on what the row before it left.
            roCase.m_poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Line, roCase.m_fLine);
            roCase.m_poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Speed, roCase.m_fSpeed);
        }
        EXPECT_EQ(poRight->m_fn_bCanFollow(roCase.m_poCyclist), roCase.m_bRight);
        EXPECT_EQ(poLeft->m_fn_bCanFollow(roCase.m_poCyclist), roCase.m_bLeft);
    }
    // Without a race there is nobody to follow: the line is the side's own.
    EXPECT_EQ(poRight->m_fn_poGetFollowedCyclist(), nullptr);
    // The two sides differ only in sign.
    EXPECT_FLOAT_EQ(poRight->m_fn_fGetLineTarget(), 0.17f);
    EXPECT_FLOAT_EQ(poLeft->m_fn_fGetLineTarget(), -0.17f);
}

TEST_F(AudienceAITest, NothingIsDoneWhileNoRaceIsShown)
{
    LogCapture oLog;
    AudienceActor oWidingActor(nullptr, AudienceActor_eWiding, 1, 0);
    AudienceActor oRunningActor(nullptr, AudienceActor_eRunning, 1, 0);
    auto* poWiding = new IRC2_CAudienceAIWiding(&oWidingActor, nullptr);
    oWidingActor.SetAI(poWiding);
    auto* poRunning = new IRC2_CAudienceAIRunning(&oRunningActor, nullptr);
    oRunningActor.SetAI(poRunning);
    // A value planted by hand, so that a tick that rewrote the runner's line would show up in the
    // check at the end.
    poRunning->m_fn_roPlace().m_fLine = 0.4f;
    ASSERT_EQ(IRC2_fnGetClientContext().m_poCurrent, nullptr);
    // Read before the ticks, so the comparison holds wherever the actor's constructor put it.
    const Scene_CPoint3 oWidingAt = oWidingActor.GetTranslate();
    // Thirty ticks 0.1 apart cover three seconds, so a move that waits for a second in the same
    // state would have had time to begin.
    for (int i = 1; i <= 30; ++i)
    {
        poWiding->Update(0.1f * static_cast<float>(i));
        poRunning->Update(0.1f * static_cast<float>(i));
    }
    EXPECT_EQ(poWiding->m_fn_iGetState(), s_iSpot);
    EXPECT_EQ(poWiding->GetCommand(0)->m_iKind, s_iAtSpot);
    EXPECT_EQ(poWiding->GetCommand(0)->m_iTeleport, 0);
    EXPECT_EQ(oWidingActor.GetTranslate(), oWidingAt);
    EXPECT_EQ(poRunning->m_fn_iGetState(), AudienceAIRunning::eStanding);
    EXPECT_EQ(poRunning->GetCommand(0)->m_iKind, s_iAtSpot);
    EXPECT_FLOAT_EQ(poRunning->m_fn_roPlace().m_fLine, 0.4f);
    EXPECT_EQ(oRunningActor.GetTranslate(), Scene_CPoint3());
}
