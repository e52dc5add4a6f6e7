// The riders' forces and motion: the motion step's acceleration, speed limit, cornering and
// road widening, the ideal-line and echelon pulls, the Roll force's cache and its follow
// loops, and a rider riding a whole flat course to the arrival.
#include "RaceHarness.h"

#include "rules/checkpoints/SprintList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A rider whose forces are set by the test and who counts his Roll computations.
class CCountingCyclist : public IRS2_CNormalCyclist
{
public:
    // Counts the Roll requests and then hands on to the normal rider, so his forces stay the real
    // ones while the count shows how often the cache had to be filled.
    void m_fn_vComputeForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt) override
    {
        if (_iKind == eForceType_Roll)
            ++m_iNumRollCalls;
        IRS2_CNormalCyclist::m_fn_vComputeForce(_iKind, _pfLong, _pfLat, _fDt);
    }
    // Nothing sets this back to zero. The direct calls of m_fn_vComputeRollForce do not raise it:
    // the loop test below makes two of them on rider 0 and still expects a total of 1.
    int m_iNumRollCalls = 0;
};

// Puts an actor on a line (a rider's own line setter belongs to the client).
void fnPlaceOnLine(IRS2_CSplineActor& _roActor, float _fLine)
{
    // The type of the parameter picks the setter: through the actor base the name means the one
    // that moves the rider. The line is a fraction of the road's width, with 0.5 in the middle.
    _roActor.m_fn_vSetLine(_fLine);
}

// Riders 0 and 1 in one group whose relay line ends at rider 0, taking his turn; rider 1
// follows.
IRS2_CPeloton& fnGroupWithRelayLine(CTestField& _roField)
{
    IRS2_CPeloton& roGroup = _roField.m_oManager.m_fn_roAddGroup({0, 1}, 0);
    _roField.m_fn_roRider(0).m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, 50.0f, IRS2_CYCLIST_FOREVER, 1.0f);
    // m_fn_bSetRole just files a request; the role changes in the update, so without this line
    // rider 0 would not yet be relaying.
    _roField.m_fn_roRider(0).m_fn_vUpdateRole(HARNESS_STEP);
    // The line end is set by hand, because no group update runs here. The ideal-line pull depends
    // on it and falls to zero when it is null.
    roGroup.m_poLineEnd = &_roField.m_fn_roRider(0);
    _roField.m_fn_roRider(1).m_fn_vSetAction(eAI_Action_FollowCyclist, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    return roGroup;
}

} // namespace

TEST(CyclistMotion, CorneringLosesOnlyInSharpBendsAtSpeed)
{
    struct SCase
    {
        float m_fCornering;
        float m_fSpeed;
        float m_fProgress;
    };
    const SCase aoCases[] = {
        {0.3f, 15.0f, 15.0f},  {0.1f, 25.0f, 25.0f},  {2.5f, 6.9444447f, 6.9444447f}, {2.5f, 5.0f, 5.0f},
        {2.5f, 11.1111f, 7.3611f}, {1.4f, 11.1111f, 6.9444447f + 4.1666553f * (1.0f - 0.45f)},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(IRS2_fnGetCorneringSpeed(roCase.m_fCornering, roCase.m_fSpeed), roCase.m_fProgress, 1e-4f)
            << roCase.m_fCornering << " " << roCase.m_fSpeed;
}

TEST(CyclistMotion, AWideningRoadKeepsTheDistanceToItsCentre)
{
    // A quarter of 6 m is 1.5 m from the centre; on 8 m that is 1.5 / 8 = 0.1875, so the line
    // becomes 0.5 + 0.1875 = 0.6875.
    EXPECT_EQ(IRS2_fnGetLineOnWiderRoad(0.75f, 6.0f, 8.0f), 0.6875f);
    EXPECT_EQ(IRS2_fnGetLineOnWiderRoad(0.75f, 8.0f, 6.0f), 0.75f); // a narrowing keeps the line
    EXPECT_EQ(IRS2_fnGetLineOnWiderRoad(0.5f, 4.0f, 8.0f), 0.5f);
}

TEST(CyclistMotion, AForceAcceleratesByHalfItsValueUpToThirtyMetresASecond)
{
    CTestField oField(1);
    IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(0);
    roRider.m_fn_vSetSplineActorPosition(500.0f);
    fnPlaceOnLine(roRider, 0.5f);
    // The forces of a rider standing still on the flat, with a push of 10.
    roRider.m_fn_vSetWishPower(0.0f);
    roRider.m_fn_vUpdateForces(HARNESS_STEP);
    const float fRoll = roRider.m_fn_fGetForceX();
    // A wish power of 0 stands for the bottom of the speed range, not for standing still, so a
    // rider at rest is still pushed forwards.
    EXPECT_GT(fRoll, 0.0f);
    // Ride the motion step with a fixed force of 10.
    class CPushedCyclist : public IRS2_CNormalCyclist
    {
    public:
        // Replaces the overload that gives the motion step its total force, so that neither power,
        // wind nor neighbours enter the numbers checked below.
        void m_fn_vComputeForce(float* _pfLong, float* _pfLat, float) override
        {
            *_pfLong = m_fForce;
            *_pfLat = 0.0f;
        }
        float m_fForce = 10.0f;
    };
    CPushedCyclist oPushed;
    // The rider keeps a plain pointer to the field's race. He is declared after the field and so
    // is destroyed before it.
    oPushed.m_fn_vAttach(oField.m_poRace.get(), nullptr);
    oPushed.m_fn_vSetSplineActorPosition(500.0f);
    fnPlaceOnLine(oPushed, 0.5f);
    // One step of 0.1 s with a force of 10: the acceleration is 10 / 2 = 5, the speed 5 * 0.1 =
    // 0.5, and the position 500 + 0.5 * 0.1 = 500.05. The position therefore uses the speed
    // already raised in this step.
    IRS2_CSplineActor::m_fn_vMove(&oPushed, 0.1f);
    EXPECT_EQ(oPushed.m_fn_fGetSplineActorAcceleration(), 5.0f);
    EXPECT_FLOAT_EQ(oPushed.m_fn_fGetSplineActorSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(oPushed.m_fn_fGetSplineActorPosition(), 500.05f);
    oPushed.m_fForce = 1000.0f;
    // An acceleration of 500 would add 50 m/s in a single step, so the speed sits on the limit of
    // 30 from the first one. Twenty steps cover about 60 units and stay well inside the course.
    for (int i = 0; i < 20; ++i)
        IRS2_CSplineActor::m_fn_vMove(&oPushed, 0.1f);
    EXPECT_EQ(oPushed.m_fn_fGetSplineActorSpeed(), 30.0f);
    oPushed.m_fForce = -1000.0f;
    IRS2_CSplineActor::m_fn_vMove(&oPushed, 0.1f);
    // Braking by 500 for 0.1 s would take 30 m/s down to -20; the step stops at 0 instead of
    // rolling the rider backwards.
    EXPECT_EQ(oPushed.m_fn_fGetSplineActorSpeed(), 0.0f);
}

TEST(CyclistForces, TheIdealLinePullFadesOutBeforeTheFinish)
{
    CTestField oField(2);
    IRS2_CPeloton& roGroup = fnGroupWithRelayLine(oField);
    IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(1); // Traj 0.5
    fnPlaceOnLine(roRider, 0.2f);
    const float fEnd = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    struct SCase
    {
        float m_fBeforeFinish;
        float m_fPull;
    };
    // The road's centre is the ideal line where the stage gives none.
    const SCase aoCases[] = {{1000.0f, 0.3f * 1.5f * 0.5f}, {500.0f, 0.3f * 1.5f * 0.5f}, {300.0f, 0.3f * 0.5f * 1.5f * 0.5f},
                             {100.0f, 0.0f}, {50.0f, 0.0f}};
    for (const SCase& roCase : aoCases)
    {
        roRider.m_fn_vSetSplineActorPosition(fEnd - roCase.m_fBeforeFinish);
        // Both outputs start away from zero, so the zeros expected below must have been written by
        // the call.
        float fLong = 1.0f;
        float fLat = 1.0f;
        roRider.m_fn_vComputeForce(eForceType_TrajIdeale, &fLong, &fLat, HARNESS_STEP);
        EXPECT_NEAR(fLat, roCase.m_fPull, 1e-5f) << roCase.m_fBeforeFinish;
        EXPECT_EQ(fLong, 0.0f);
    }
    // Without a relay line there is no pull.
    roGroup.m_poLineEnd = nullptr;
    // Back to a place where the pull was 0.225 a moment ago, so that the missing relay line is
    // what makes it zero.
    roRider.m_fn_vSetSplineActorPosition(fEnd - 1000.0f);
    float fLong = 0.0f;
    float fLat = 1.0f;
    roRider.m_fn_vComputeForce(eForceType_TrajIdeale, &fLong, &fLat, HARNESS_STEP);
    EXPECT_EQ(fLat, 0.0f);
}

TEST(CyclistForces, AnEchelonPullsOnlyAboveHalfIntensity)
{
    CTestField oField(2);
    IRS2_CPeloton& roGroup = fnGroupWithRelayLine(oField);
    IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(1); // Bord 1
    roRider.m_fn_vSetSplineActorPosition(1000.0f);
    fnPlaceOnLine(roRider, 0.5f);
    // 0.5 itself belongs to the quiet side: the intensity must exceed it before the group pulls.
    for (const float fIntensity : {0.0f, 0.3f, 0.5f})
    {
        roGroup.m_fEchelonIntensity = fIntensity;
        float fLong = 0.0f;
        float fLat = 1.0f;
        roRider.m_fn_vComputeForce(eForceType_Bordure, &fLong, &fLat, HARNESS_STEP);
        EXPECT_EQ(fLat, 0.0f) << fIntensity;
    }
    roGroup.m_fEchelonIntensity = 0.9f;
    float fLong = 0.0f;
    float fLat = 0.0f;
    roRider.m_fn_vComputeForce(eForceType_Bordure, &fLong, &fLat, HARNESS_STEP);
    // The sign is dropped because the test does not care which edge is chosen; from the middle
    // both are 0.5 away, and a Bord of 1 takes the whole distance.
    EXPECT_EQ(std::fabs(fLat), 0.5f); // full intensity: towards one edge from the middle
}

TEST(CyclistForces, ARiderTargetingHimselfRidesFreeAndALoopOfFollowersAnswersOncePerRider)
{
    // An empty field lends its race and course. The riders are made by hand because they must be
    // of the counting class, and being declared later they go before the race they point to.
    CTestField oField(0);
    std::unique_ptr<CCountingCyclist> apoRiders[3];
    for (int i = 0; i < 3; ++i)
    {
        apoRiders[i] = std::make_unique<CCountingCyclist>();
        // Reset comes before attach, since a reset drops the physio link.
        apoRiders[i]->m_fn_vReset();
        apoRiders[i]->m_fn_vAttach(oField.m_poRace.get(), nullptr);
        apoRiders[i]->m_fn_vSetSplineActorPosition(1000.0f + 2.0f * static_cast<float>(i));
        fnPlaceOnLine(*apoRiders[i], 0.5f);
        apoRiders[i]->m_fn_vSetCurrentCapacity(100.0f);
        apoRiders[i]->m_fn_vSetAction(eAI_Action_FollowCyclist, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    }
    CCountingCyclist& roFirst = *apoRiders[0];
    const float fFree = roFirst.m_fn_fGetSpeedForPowerHere(60.0f);
    // A rider who is his own target would wait for his own answer. He must instead get the speed
    // that his power of 60 gives on this spot, and no sideways force.
    roFirst.m_fn_vSetFollowWish(60.0f, &roFirst, 2.0f, 0.0f);
    float afForce[4] = {};
    roFirst.m_fn_vComputeRollForce(&afForce[0], &afForce[1], &afForce[2], &afForce[3], HARNESS_STEP, 0);
    EXPECT_EQ(afForce[0], fFree);
    EXPECT_EQ(afForce[1], 0.0f);
    // Cached for the tick.
    roFirst.m_fn_vSetWishPower(10.0f);
    // The wish has dropped to 10, which would give a lower speed if it were worked out again. The
    // unchanged answer shows that the cached one is used.
    roFirst.m_fn_vComputeRollForce(&afForce[0], &afForce[1], &afForce[2], &afForce[3], HARNESS_STEP, 0);
    EXPECT_EQ(afForce[0], fFree);

    // 0 follows 1, 1 follows 2, 2 follows 0.
    for (int i = 0; i < 3; ++i)
    {
        // Rider 0 still holds the answer of the self-target case; left in place, it would cut the
        // loop before it starts.
        apoRiders[i]->m_fn_vClearRollCache();
        apoRiders[i]->m_fn_vSetFollowWish(60.0f, apoRiders[(i + 1) % 3].get(), 2.0f, 0.0f);
    }
    // A follower needs the Roll force of the rider he follows, so the first update runs round the
    // loop through the others. Later updates must find those results in the cache, which keeps the
    // count at 1 for each rider.
    for (int i = 0; i < 3; ++i)
        apoRiders[i]->m_fn_vUpdateForces(HARNESS_STEP);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(apoRiders[i]->m_iNumRollCalls, 1) << i;
        // The lock that breaks the loop must be released again on all three riders.
        EXPECT_EQ(apoRiders[i]->m_fn_iGetLockWish(), 0) << i;
        EXPECT_TRUE(std::isfinite(apoRiders[i]->m_fn_fGetForceX())) << i;
        EXPECT_TRUE(std::isfinite(apoRiders[i]->m_fn_fGetCurrentPower())) << i;
    }
}

TEST(CyclistForces, ARiderAtFullPowerRidesAFlatCourseToTheArrival)
{
    CRaceReports oReports;
    CTestField oField(1, 2000.0f);
    CTestRace& roRace = *oField.m_poRace;
    const float fEnd = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    roRace.m_fn_vSetCheckpoints({{fEnd, 20}});
    IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(0);
    roRider.m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition());
    fnPlaceOnLine(roRider, 0.5f);
    roRider.m_fn_vSetNextCheckpoint(0);
    roRider.m_fn_vSetAction(eAI_Action_FreeEffort, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    // The environment is worked out once, at the start, which is enough on a course that is flat
    // throughout.
    roRider.m_fn_vUpdateEnvironment(roRider.m_fn_fGetSplineActorPosition());
    roRider.m_fn_vSetWishPower(100.0f);
    roRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    int iSteps = 0;
    // Crossing the arrival moves the next checkpoint from 0 to 1 and ends the ride. The step limit
    // keeps a rider who gets stuck from hanging the test; at 0.02 s a step it allows 400 s.
    while (roRider.m_fn_iGetNextCheckpoint() < 1 && iSteps < 20000)
    {
        fnRunFixedSteps(1, HARNESS_STEP);
        // The Roll force is kept until it is cleared. Without this the rider would ride on the
        // force of his first step, so clearing must precede the forces, and the forces the move.
        roRider.m_fn_vClearRollCache();
        roRider.m_fn_vUpdateForces(HARNESS_STEP);
        IRS2_CSplineActor::m_fn_vMove(&roRider, HARNESS_STEP);
        ++iSteps;
        // ASSERT ends the test at the first step that goes wrong, before a NaN spreads to the
        // values that follow.
        ASSERT_TRUE(std::isfinite(roRider.m_fn_fGetSplineActorPosition()));
        ASSERT_TRUE(std::isfinite(roRider.m_fn_fGetSplineActorSpeed()));
        ASSERT_TRUE(std::isfinite(roRider.m_fn_fGetForceX()));
        ASSERT_TRUE(std::isfinite(roRider.m_fn_fGetCurrentPower()));
        ASSERT_TRUE(std::isfinite(roRider.m_fn_fGetSplineActorLine()));
    }
    const IRS2_CSprint* poArrival = roRace.m_fn_roGetSprintList().m_fn_poGetSprint(0);
    ASSERT_EQ(poArrival->m_fn_iGetNumCyclistRecorded(), 1);
    EXPECT_EQ(poArrival->m_fn_iGetCyclistID(0), 100);
    EXPECT_GT(poArrival->m_fn_iGetTime(0), 0);
    EXPECT_NEAR(roRider.m_fn_fGetCurrentPower(), 100.0f, 1.0f);
    EXPECT_GT(roRider.m_fn_fGetSplineActorSpeed(), 8.0f);
    EXPECT_LE(roRider.m_fn_fGetSplineActorSpeed(), 30.0f);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}

TEST(CyclistMotion, SprintersNearAHillFinishKeepApart)
{
    CTestField oField(2);
    oField.m_poRace->m_fn_vSetCheckpoints({{1990.0f, 20}}); // a flat stage's arrival: zone 300
    IRS2_CNormalCyclist& roBehind = oField.m_fn_roRider(0);
    IRS2_CNormalCyclist& roAhead = oField.m_fn_roRider(1);
    for (IRS2_CNormalCyclist* poRider : {&roBehind, &roAhead})
    {
        poRider->m_fn_vSetNextCheckpoint(0);
        poRider->m_fn_roGetCharacs().m_fSprint = 80.0f;
        fnPlaceOnLine(*poRider, 0.5f);
    }
    struct SCase
    {
        float m_fGap;
        float m_fLineAhead;
        float m_fPosition;
        float m_fLine;
    };
    // Right behind: back to 1.9; slightly aside and far enough: back to 1.9 and aside; close and
    // aside: a metre apart across the road (8 m wide).
    const SCase aoCases[] = {
        {1.0f, 0.5f, 1799.1f, 0.5f},
        {1.5f, 0.5f + 0.5f / 8.0f, 1799.6f, 0.5f + 0.5f * (1.0f - 1.9f / 1.5f) / 8.0f},
        {0.5f, 0.5f + 0.5f / 8.0f, 1800.0f - 0.5f, 0.5f + (0.5f - 1.0f) / 8.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        roBehind.m_fn_vSetSplineActorPosition(1800.0f);
        fnPlaceOnLine(roBehind, 0.5f);
        roAhead.m_fn_vSetSplineActorPosition(1800.0f + roCase.m_fGap);
        fnPlaceOnLine(roAhead, roCase.m_fLineAhead);
        // The neighbour list outlives a move, so it is emptied before the rider ahead is offered
        // for the new case.
        roBehind.m_fn_vClearNeighbours();
        roBehind.m_fn_vOfferNeighbour(&roAhead);
        IRS2_CSplineActor::m_fn_vMove(&roBehind, HARNESS_STEP);
        EXPECT_NEAR(roBehind.m_fn_fGetSplineActorPosition(), roCase.m_fPosition, 1e-3f) << roCase.m_fGap;
        EXPECT_NEAR(roBehind.m_fn_fGetSplineActorLine(), roCase.m_fLine, 1e-4f) << roCase.m_fGap;
    }
    // Far from the finish nobody is moved.
    roBehind.m_fn_vSetSplineActorPosition(1000.0f);
    // The same gap of 1 as in the first case, but 990 before the arrival and so outside its zone
    // of 300. The exact position also shows that a standing rider does not drift in one step.
    roAhead.m_fn_vSetSplineActorPosition(1001.0f);
    fnPlaceOnLine(roAhead, 0.5f);
    roBehind.m_fn_vClearNeighbours();
    roBehind.m_fn_vOfferNeighbour(&roAhead);
    IRS2_CSplineActor::m_fn_vMove(&roBehind, HARNESS_STEP);
    EXPECT_EQ(roBehind.m_fn_fGetSplineActorPosition(), 1000.0f);
}
