// The small services of the race view: the visibility test against a camera, a rider's lean and
// roll, his animation clock and the dust condition.
#include "RaceHarness.h"

#include "raceclient/race/ClientContext.h"
#include "raceclient/race/RaceServices.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/world/RoadPlacement.h"
#include "scene/Camera.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Calls the race view's free functions directly, mostly with tables of inputs and expected
// results, and builds small test courses where a road is needed. Lean comes from the spline and
// elapsed time, roll from speed and that lean, and road placement turns the roll into a rotation;
// the bend test runs this whole chain, the others take one link at a time. The client context is
// shared by the process, so the tests that depend on it reset it before they start and again at
// the end.
constexpr float s_fPi = std::numbers::pi_v<float>;

} // namespace

TEST(RaceServices, APointIsVisibleWithinThreeHundredAndTwentyInFrontOfTheCamera)
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 0.5f;
    // The far plane lies well beyond 320, so the point at 320.1 is refused by the distance limit
    // and not by the frustum.
    oFrustum.m_fFar = 1000.0f;
    spCamera->SetViewFrustum(oFrustum);
    ASSERT_TRUE(spCamera->LookAtWorldPoint({10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
    spCamera->Update(0.0f);
    struct SCase
    {
        Scene_CPoint3 m_oPoint;
        bool m_bVisible;
    };
    const SCase aoCases[] = {
        {{320.0f, 0.0f, 0.0f}, true},   {{320.1f, 0.0f, 0.0f}, false}, {{50.0f, 0.0f, 0.0f}, true},
        {{-10.0f, 0.0f, 0.0f}, false},  // behind
        {{50.0f, 26.0f, 0.0f}, true},   // just off the side, the sphere still inside
        {{50.0f, 200.0f, 0.0f}, false}, // far off the side
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(IRC2_fn_bIsVisible(spCamera.get(), roCase.m_oPoint, IRC2_VISIBLE_RADIUS, IRC2_VISIBLE_DISTANCE), roCase.m_bVisible)
            << roCase.m_oPoint.x << " " << roCase.m_oPoint.y;
    EXPECT_FALSE(IRC2_fn_bIsVisible(nullptr, {50.0f, 0.0f, 0.0f}, IRC2_VISIBLE_RADIUS, IRC2_VISIBLE_DISTANCE));
}

TEST(RaceServices, LeanFollowsTheBendsAndRollComesWithSpeed)
{
    // On a straight the lean eases back; no time, no lean.
    const CTestCourse oStraight = fnBuildCourse(fnTestRoute(1000.0f));
    // With a step of 0.2 half of the old lean is left: 0.5 becomes 0.25 here, and 0.3 becomes 0.15
    // below, where a null spline counts as a straight.
    EXPECT_NEAR(IRC2_fn_fUpdateLean(oStraight.m_poSpline.get(), 300.0f, 0.5f, 0.5f, 0.2f), 0.25f, 1e-4f);
    EXPECT_EQ(IRC2_fn_fUpdateLean(oStraight.m_poSpline.get(), 300.0f, 0.5f, 0.5f, 0.0f), 0.0f);
    // In a bend of radius 50, held long enough, the lean is ten times the curvature.
    CTestRoute oRoute = fnTestRoute(1000.0f);
    // The bend of radius 50 covers 100 to 400 along the road, so the sample at 250 is well inside
    // it.
    oRoute.m_vecLegs = {{100.0f, 0.0f, true}, {300.0f, 50.0f, true}};
    const CTestCourse oBend = fnBuildCourse(oRoute);
    // Starting from no lean, a step of 1000 lets the easing settle on its target: 10 x 1/50 = 0.2.
    // The sign is left to the next test.
    const float fLean = IRC2_fn_fUpdateLean(oBend.m_poSpline.get(), 250.0f, 0.5f, 0.0f, 1000.0f);
    EXPECT_NEAR(std::fabs(fLean), 0.2f, 0.03f);
    EXPECT_EQ(IRC2_fn_fUpdateLean(nullptr, 250.0f, 0.5f, 0.3f, 0.2f), 0.15f);

    struct SCase
    {
        float m_fSpeed;
        float m_fLean;
        float m_fRoll;
    };
    // Roll is nil up to speed 8 and full at 15, and grows with lean up to a limit of 0.15 pi. The
    // last case is halfway in both: (11.5 - 8) / 7 = 0.5 and 0.3 / 0.6 = 0.5, giving 0.25 x 0.15
    // pi = 0.0375 pi.
    const SCase aoCases[] = {
        {8.0f, 0.6f, 0.0f},   {5.0f, -0.6f, 0.0f},  {15.0f, 0.6f, 0.15f * s_fPi}, {20.0f, -1.0f, -0.15f * s_fPi},
        {20.0f, 0.0f, 0.0f},  {11.5f, 0.3f, 0.0375f * s_fPi},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(IRC2_fn_fGetRoll(roCase.m_fSpeed, roCase.m_fLean), roCase.m_fRoll, 1e-5f) << roCase.m_fSpeed << " " << roCase.m_fLean;
}

// At speed in a bend a rider leans into it, whichever way it turns: his head over the inside
// of the bend (the side the road turns to), none on the straight before it.
TEST(RaceServices, ARiderAtSpeedLeansIntoABendEitherWay)
{
    for (const bool bLeft : {true, false})
    {
        IRC2_fnGetClientContext().m_fn_vReset();
        CTestRoute oRoute = fnTestRoute(1000.0f);
        oRoute.m_vecLegs = {{100.0f, 0.0f, true}, {300.0f, 50.0f, bLeft}};
        const CTestCourse oCourse = fnBuildCourse(oRoute);
        // Must be set before fnPlace runs, since the placement call is handed no spline of its
        // own.
        IRC2_fnGetClientContext().m_poCurrentRaceSpline = oCourse.m_poSpline.get();
        const auto fnPlace = [](float _fDistance, float _fRoll, Scene_CMatrix3* _poRotation) {
            Scene_CPoint3 oPosition;
            Scene_CMatrix3 oRotation;
            IRC2_fn_vPlaceOnRoad(oPosition, oRotation, _fDistance, 0.5f, 0.0f, _fRoll, nullptr, false);
            if (_poRotation != nullptr)
                *_poRotation = oRotation;
            return oPosition;
        };
        // The heading is the flattened unit step between two unrolled placements one unit apart,
        // so slope does not enter the turn.
        const auto fnHeading = [&](float _fDistance) {
            Scene_CPoint3 oAhead = fnPlace(_fDistance + 1.0f, 0.0f, nullptr) - fnPlace(_fDistance, 0.0f, nullptr);
            oAhead.z = 0.0f;
            return oAhead.UnitVector();
        };
        for (const float fDistance : {50.0f, 250.0f})
        {
            Scene_CMatrix3 oRotation;
            const float fLean = IRC2_fn_fUpdateLean(oCourse.m_poSpline.get(), fDistance, 0.5f, 0.0f, 1000.0f);
            fnPlace(fDistance, IRC2_fn_fGetRoll(20.0f, fLean), &oRotation);
            const Scene_CPoint3 oAhead = fnHeading(fDistance);
            const Scene_CPoint3 oLater = fnHeading(fDistance + 10.0f);
            // Which way the road turns, and the side the head leans to, seen from above.
            const float fTurn = oAhead.x * oLater.y - oAhead.y * oLater.x;
            // The head is a point 1.6 up in the rider's own frame; its dot product with the
            // heading turned a quarter to the left is positive when it hangs to the left.
            const float fHeadToTheLeft = (oRotation * Scene_CPoint3(0.0f, 0.0f, 1.6f)).Dot(Scene_CPoint3(-oAhead.y, oAhead.x, 0.0f));
            const char* szCase = bLeft ? "left bend" : "right bend";
            // Both headings for 50, taken from 50 to 61, end before the bend starts at 100.
            if (fDistance < 100.0f)
            {
                EXPECT_NEAR(fTurn, 0.0f, 1e-3f) << szCase;
                EXPECT_NEAR(fHeadToTheLeft, 0.0f, 1e-3f) << szCase << " on the straight";
                continue;
            }
            // Ten units along a radius of 50 turn the heading by about 0.2 radians, whose sine of
            // about 0.2 clears the bound.
            EXPECT_GT(std::fabs(fTurn), 0.1f) << szCase;
            EXPECT_EQ(fTurn > 0.0f, bLeft) << szCase;
            // Turn and head offset are both positive to the left, so their product is positive
            // only when the rider leans to the inside.
            EXPECT_GT(fHeadToTheLeft * fTurn, 0.0f) << szCase << ": leans out of the bend (head " << fHeadToTheLeft << ")";
            EXPECT_GT(std::fabs(fHeadToTheLeft), 0.1f) << szCase;
        }
    }
    // Each course ends with its pass of the loop, so the context must not go on holding the last
    // spline.
    IRC2_fnGetClientContext().m_fn_vReset();
}

TEST(RaceServices, TheAnimationClockRunsWithTheSpeedUpToAWalk)
{
    IRC2_fnGetClientContext().m_fn_vReset();
    IRC2_CCyclist oCyclist(false, 100, 0, 5000.0f);
    const float fFactor = oCyclist.m_fn_fGetAnimSpeedFactor();
    // At the slow speed the expected share depends on whether the rider's target animation is the
    // looping one, so it is read from him and not assumed.
    const bool bLooping = oCyclist.m_fn_iGetTargetAnimCode() == oCyclist.m_fn_iGetAnimCode(IRC2_eAnimSlot_Loop);
    struct SCase
    {
        float m_fSpeed;
        int m_iAIAction;
        float m_fShare; // of dt x factor
    };
    // At a standstill the clock stops unless the AI action is 10 or 11. At 0.694444 it runs at
    // half rate, or at full rate when looping; at speed 10 the share is still 1, not more.
    const SCase aoCases[] = {
        {0.0f, 0, 0.0f}, {0.0f, 10, 1.0f}, {0.0f, 11, 1.0f}, {0.694444f, 0, bLooping ? 1.0f : 0.5f}, {10.0f, 0, 1.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        // Each case starts again from 1, so the expected time is 1 + share x 0.1 x factor whatever
        // the case before added.
        oCyclist.m_fn_vSetAnimTime(1.0f);
        oCyclist.m_fn_vSetDisplayed(eSplineActorValue_Speed, roCase.m_fSpeed);
        oCyclist.m_fn_vSetAIAction(roCase.m_iAIAction);
        IRC2_fn_vAdvanceAnimationClock(oCyclist, 0.1f);
        EXPECT_NEAR(oCyclist.m_fn_fGetAnimTime(), 1.0f + roCase.m_fShare * 0.1f * fFactor, 1e-5f) << roCase.m_fSpeed << " " << roCase.m_iAIAction;
    }
    IRC2_fnGetClientContext().m_fn_vReset();
}

TEST(RaceServices, RidersRaiseDustOnTheCobblesOfADryStage)
{
    CTestRoute oRoute = fnTestRoute(1000.0f);
    // Built before the cobbles are added to the same route, so the two stages differ in nothing
    // else.
    const CTestCourse oSmooth = fnBuildCourse(oRoute);
    oRoute.m_vecCobbles = {{200.0f, 300.0f}};
    const CTestCourse oCobbled = fnBuildCourse(oRoute);
    for (int iWeather : {1, 2, 3, 4})
    {
        // Weathers 1 and 2 raise dust on the cobbled stage, 3 and 4 do not; without cobbles no
        // weather does.
        EXPECT_EQ(IRC2_fn_bRiderDustApplies(oCobbled.m_spStage.get(), iWeather), iWeather < 3) << iWeather;
        EXPECT_FALSE(IRC2_fn_bRiderDustApplies(oSmooth.m_spStage.get(), iWeather)) << iWeather;
    }
    EXPECT_FALSE(IRC2_fn_bRiderDustApplies(nullptr, 1));
    EXPECT_EQ(IRC2_fn_strGetPlaceName(nullptr, 10.0f), "");
}
