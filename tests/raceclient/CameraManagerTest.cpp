// The race cameras on their own over test routes: the presets, the roadside cameras and their
// order, the wheel and the mouse, the start shot, the camera near cobbles, the finish telephoto,
// the sight test over a hill, the motorbike cameras and the free camera.
#include "RaceHarness.h"

#include "core/signal/Event.h"
#include "core/tools/Random.h"
#include "raceclient/cameras/CameraManager.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/Group.h"
#include "raceclient/riders/Peloton.h"
#include "raceclient/riders/Team.h"
#include "raceclient/world/World.h"
#include "scene/Node.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

// The steepest pitch the tests expect, and the yaw of a camera straight along +y from its look-at
// point. Seven decimals are enough because EXPECT_FLOAT_EQ accepts a few units in the last place.
constexpr float HALF_PI = 1.5707963f;

// A test first calls m_fn_roMake, then m_fn_vPlaceRiders, because the groups are formed on the
// course's spline. It then drives the manager with mode calls, fired signals and m_fn_vUpdate,
// whose argument is the frame's time in seconds. Displayed values are written straight to the
// riders, so no race runs behind them.
class CameraManagerTest : public ::testing::Test
{
protected:
    CameraManagerTest()
    {
        // The context is reached through a global function and outlives a test, so it is reset
        // before use as well as after.
        IRC2_fnGetClientContext().m_fn_vReset();
        m_oKeySlot.m_fn_vSetDelegate(this, &CameraManagerTest::m_fn_iIsKeyDown);
        // From here the key queries fired through GFIsKeyDown are answered by m_fn_iIsKeyDown out
        // of m_setKeysDown, so a test presses keys by assigning that set.
        Reg_fnConnect(GFIsKeyDown(), &m_oKeySlot);
    }
    ~CameraManagerTest() override
    {
        // The slot is a member and its delegate points at this object, so it is taken off the
        // global signal before either is destroyed. The destructor body runs ahead of the members'
        // own destruction, so the context is also reset while the course it was pointed at still
        // exists.
        Reg_fnDisconnect(GFIsKeyDown(), &m_oKeySlot);
        IRC2_fnGetClientContext().m_fn_vReset();
    }

    // The manager over a route, with its roadside cameras at the sprints and camera points.
    IRC2_CCameraManager& m_fn_roMake(const CTestRoute& _roRoute, const std::vector<float>& _vecSprints = {},
                                     const std::vector<float>& _vecCameraPoints = {})
    {
        // A second call in the same test replaces the course first. The earlier manager is
        // destroyed only once its successor has been built, and any reference returned by the
        // earlier call is dead from then on.
        m_oCourse = fnBuildCourse(_roRoute);
        IRC2_fnGetClientContext().m_poCurrentRaceSpline = m_oCourse.m_poSpline.get();
        m_poCamera = std::make_unique<IRC2_CCameraManager>();
        // The manager gets raw pointers to the fixture's spline and peloton. The third source is
        // the world with the vehicles, null here; the motorbike test sets the sources again with a
        // real one.
        m_poCamera->m_fn_vSetSources(m_oCourse.m_poSpline.get(), &m_oPeloton, nullptr);
        m_poCamera->m_fn_vInit(nullptr, nullptr, _vecSprints, _vecCameraPoints);
        return *m_poCamera;
    }
    // Riders at these displayed positions, formed into groups; the camera follows the first.
    void m_fn_vPlaceRiders(const std::vector<float>& _vecPositions)
    {
        for (float fPosition : _vecPositions)
        {
            // Indexes go on from the riders already there, so a second call adds riders and does
            // not move the first ones. For {300, 299} on an empty peloton the indexes are 0 and 1
            // and the numbers 1000 and 1001.
            const int iIndex = m_oPeloton.m_fn_iGetNumCyclists();
            m_oPeloton.m_fn_roGetCyclists().push_back(std::make_unique<IRC2_CCyclist>(false, 1000 + iIndex, iIndex, 5000.0f));
            IRC2_CCyclist* poCyclist = m_oPeloton.m_fn_poGetCyclist(iIndex);
            poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, fPosition);
            poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Line, 0.5f);
        }
        m_oPeloton.m_fn_vOrderByPosition();
        m_oPeloton.m_fn_vFormGroups(m_oCourse.m_poSpline.get(), m_apoTeams);
        // The tests list their positions from front to back, as in 500, 499, 498, so cyclist 0 is
        // also the head of the race. Without a manager the riders are still placed and grouped,
        // and nobody is followed.
        if (m_poCamera)
            m_poCamera->m_fn_vSetFollowedCyclist(m_oPeloton.m_fn_poGetCyclist(0));
    }
    int m_fn_iIsKeyDown(int _iKey) { return m_setKeysDown.count(_iKey) ? 1 : 0; }

    CTestCourse m_oCourse;
    IRC2_CPeloton m_oPeloton;
    std::vector<std::unique_ptr<IRC2_CTeam>> m_apoTeams;
    // Declared after the course and the peloton so that it is destroyed before them, since it was
    // handed raw pointers to both.
    std::unique_ptr<IRC2_CCameraManager> m_poCamera;
    std::set<int> m_setKeysDown;
    Reg_CSlot<int(int)> m_oKeySlot;
};

TEST_F(CameraManagerTest, PresetsCycleFromTheRaceCameraAndTheSavedViewComesBack)
{
    IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f));
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeStartShot);
    // The arguments are distance, pitch and yaw. The distance of 8 and the pitch of 0.3 are what
    // must come back at the end, after the presets have shown other values.
    roCamera.m_fn_vSetView(8.0f, 0.3f, 1.0f);
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeRace);
    m_fn_vPlaceRiders({500.0f});
    roCamera.m_fn_vUpdate(0.1f);
    struct SCase
    {
        int m_iPreset;
        float m_fDistance, m_fPitch, m_fYaw;
    };
    // The first call out of the race mode gives preset 0, not 1, and the fifth row repeats the
    // first to show that preset 3 wraps round to 0.
    const SCase aoCases[] = {{0, 4.0f, 0.0f, 17.5f}, {1, 25.0f, 1.02f, 7.85f}, {2, 19.0f, 0.22f, 11.25f},
                             {3, 2.0f, 0.2f, 14.13f}, {0, 4.0f, 0.0f, 17.5f}};
    for (const SCase& roCase : aoCases)
    {
        EXPECT_EQ(roCamera.m_fn_iNextRaceCameraPreset(), roCase.m_iPreset);
        roCamera.m_fn_vUpdate(0.1f);
        EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModePreset);
        EXPECT_FLOAT_EQ(roCamera.m_fn_fGetDistance(), roCase.m_fDistance) << roCase.m_iPreset;
        EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), roCase.m_fPitch) << roCase.m_iPreset;
        EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), roCase.m_fYaw) << roCase.m_iPreset;
    }
    // The presets never touch the player's own view, which F5 brings back.
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetSavedDistance(), 8.0f);
    roCamera.m_fn_vResetRaceCamera();
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRace);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetDistance(), 8.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.3f);
}

TEST_F(CameraManagerTest, RoadsideCamerasMergeSprintsAndCameraPointsAndF10WalksThem)
{
    // A sprint at the camera point's place comes after the camera point's camera.
    IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f), {900.0f, 2000.0f}, {900.0f});
    const std::vector<IRC2_SRoadsideCamera>& roCameras = roCamera.m_fn_roGetRoadsideCameras();
    // The expected order is by position: 870, 900, 2000. The camera point at 900 has its camera 30
    // earlier, at 870, with kind 1, while a sprint's camera has kind 0 and the sprint's own
    // distance.
    ASSERT_EQ(roCameras.size(), 3u);
    EXPECT_EQ(roCameras[0].m_iKind, 1);
    EXPECT_FLOAT_EQ(roCameras[0].m_fPosition, 870.0f);
    EXPECT_EQ(roCameras[1].m_iKind, 0);
    EXPECT_FLOAT_EQ(roCameras[1].m_fPosition, 900.0f);
    EXPECT_FLOAT_EQ(roCameras[2].m_fPosition, 2000.0f);

    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeRace);
    // The argument -1 asks for the next camera. Coming from another mode the call answers with the
    // number of cameras, 3, and shows camera 0, so this result must not be read as an index.
    EXPECT_EQ(roCamera.m_fn_iNextFixedCamera(-1), 3);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRoadside);
    EXPECT_EQ(roCamera.m_fn_iGetRoadsideCamera(), 0);
    // Once in the roadside mode the same call moves on by one and answers with the new index,
    // going from 2 back to 0.
    for (int iExpected : {1, 2, 0})
    {
        EXPECT_EQ(roCamera.m_fn_iNextFixedCamera(-1), iExpected);
        EXPECT_EQ(roCamera.m_fn_iGetRoadsideCamera(), iExpected);
    }
    // A chosen camera: the count is the answer, an index past them changes nothing.
    EXPECT_EQ(roCamera.m_fn_iNextFixedCamera(2), 3);
    EXPECT_EQ(roCamera.m_fn_iGetRoadsideCamera(), 2);
    EXPECT_EQ(roCamera.m_fn_iNextFixedCamera(7), 3);
    EXPECT_EQ(roCamera.m_fn_iGetRoadsideCamera(), 2);

    // The roadside camera stands beside the road ahead of its place and looks back at it.
    roCamera.m_fn_vUpdate(0.1f);
    const IRC2_SRoadsideCamera& roLast = roCameras[2];
    EXPECT_GT(roLast.m_oPosition.z, roCamera.m_fn_roGetLookAt().z);
    Scene_CPoint3 oRoad;
    // The second argument runs across the road from 0 at one edge to 1 at the other, so 0.5 is the
    // middle. The camera for the sprint at 2000 therefore aims at the middle of the road there.
    ASSERT_TRUE(roCamera.m_fn_bGetRoadPoint(2000.0f, 0.5f, oRoad));
    EXPECT_NEAR(roCamera.m_fn_roGetLookAt().x, oRoad.x, 1e-2f);
    EXPECT_EQ(roCamera.m_fn_roGetPosition(), roLast.m_oPosition);
}

TEST_F(CameraManagerTest, WithoutSprintOrCameraPointThereIsNoRoadsideCamera)
{
    CTestRoute oRoute = fnTestRoute(3000.0f);
    // The sprint list of the route is emptied too, besides the two empty lists handed to the
    // manager, so no source of roadside cameras is left.
    oRoute.m_vecSprints.clear();
    IRC2_CCameraManager& roCamera = m_fn_roMake(oRoute);
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModePreset);
    // With an empty list both forms of the call, next and chosen, answer 0 and leave the preset
    // mode as it was.
    EXPECT_EQ(roCamera.m_fn_iNextFixedCamera(-1), 0);
    EXPECT_EQ(roCamera.m_fn_iNextFixedCamera(0), 0);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModePreset);
    // The mode can still be forced while the list is empty. Nothing is checked after the update:
    // the frame only has to run without indexing into the list.
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeRoadside);
    roCamera.m_fn_vUpdate(0.1f);
}

TEST_F(CameraManagerTest, TheWheelZoomsTheLookAroundAndBringsTheRaceCameraCloserOnlyWithAlt)
{
    IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f));
    m_fn_vPlaceRiders({800.0f});
    roCamera.m_fn_vSetFreeLookCamera();
    // No key is down yet, so this turn of the wheel must change nothing. The same turn with Alt
    // below gives a factor of 1.05.
    RegFire1(GFOnMouseWheel(), 120.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetZoom(), 1.0f);
    m_setKeysDown = {IRC2_CCameraManager::s_iKeyAlt};
    RegFire1(GFOnMouseWheel(), 120.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetZoom(), 1.05f);
    // Zooming divides the frustum's half sizes, 0.5 by 0.375, by the factor: at 1.05 they become
    // about 0.476 by 0.357. Both shrink alike, so the picture keeps its shape.
    EXPECT_FLOAT_EQ(roCamera.m_fn_roGetFrustum().m_fRight, 0.5f / 1.05f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_roGetFrustum().m_fTop, 0.375f / 1.05f);
    // The look-around keeps its zoom from frame to frame.
    roCamera.m_fn_vUpdate(0.1f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetZoom(), 1.05f);
    // The zoom is held between 1 and 30. The 200 large steps run into the upper end, and a single
    // huge step back stops at 1 instead of passing through it.
    for (int i = 0; i < 200; ++i)
        roCamera.m_fn_vZoom(1200.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetZoom(), 30.0f);
    roCamera.m_fn_vZoom(-100000.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetZoom(), 1.0f);

    // In the race mode the same wheel step works on the distance, from 10 to 9.5, and the zoom
    // stays at 1. The view is set explicitly so that these figures do not depend on the
    // look-around before.
    roCamera.m_fn_vSetView(10.0f, 0.2f, 0.0f);
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeRace);
    RegFire1(GFOnMouseWheel(), 120.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetDistance(), 9.5f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetZoom(), 1.0f);

    // The mouse turns the camera while Alt and the left button are down; the pitch stays in
    // 0 to pi/2.
    RegFire2(GFOnMouseDelta(), 10.0f, 10.0f);
    // Only Alt is down here, left over from the wheel checks, so the mouse must not turn the
    // camera yet.
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), 0.0f);
    m_setKeysDown = {IRC2_CCameraManager::s_iKeyAlt, IRC2_CCameraManager::s_iKeyLeftButton};
    RegFire2(GFOnMouseDelta(), 10.0f, 10.0f);
    // One unit of the mouse is 0.01 radians: 10 across takes the yaw from 0 to -0.1 and 10 down
    // takes the pitch from 0.2 to 0.3. The change applies when the signal fires, without an
    // update. The steps of 1000 would add or take 10 radians, so they show both ends of the pitch
    // range.
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), -0.1f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.3f);
    RegFire2(GFOnMouseDelta(), 0.0f, 1000.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), HALF_PI);
    RegFire2(GFOnMouseDelta(), 0.0f, -1000.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.0f);
}

// The view's shape changes (a wide window, the first one, a square one): the cameras hold the
// 4:3 view their shots are composed on and widen it on the longer side, a zoom drawn keeping its
// factor, the frame after as the frame before; an aspect of nothing is refused.
TEST_F(CameraManagerTest, AViewOfAnotherShapeHoldsTheShotsViewAndKeepsTheZoom)
{
    IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f));
    m_fn_vPlaceRiders({800.0f});
    roCamera.m_fn_vSetFreeLookCamera();
    m_setKeysDown = {IRC2_CCameraManager::s_iKeyAlt};
    RegFire1(GFOnMouseWheel(), 120.0f);
    ASSERT_FLOAT_EQ(roCamera.m_fn_fGetZoom(), 1.05f);
    struct SCase
    {
        float m_fAspect;
        float m_fHalfWidth;
        float m_fHalfHeight;
    };
    // The composed view is 0.5 by 0.375 in half sizes. At 16:9 the height stays and the width
    // becomes 0.375 * 16 / 9 = 0.667; at 1:1 the width stays and the height grows to 0.5. Going
    // from wide to 4:3 must give the first figures again, so the sizes are not built up from the
    // previous shape.
    const SCase aoCases[] = {{16.0f / 9.0f, 2.0f / 3.0f, 0.375f}, {4.0f / 3.0f, 0.5f, 0.375f}, {1.0f, 0.5f, 0.5f}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_fAspect);
        roCamera.m_fn_vSetViewAspect(roCase.m_fAspect);
        const Scene_CFrustum& roBase = roCamera.m_fn_roGetBaseFrustum();
        EXPECT_FLOAT_EQ(roBase.m_fRight, roCase.m_fHalfWidth);
        EXPECT_FLOAT_EQ(roBase.m_fLeft, -roCase.m_fHalfWidth);
        EXPECT_FLOAT_EQ(roBase.m_fTop, roCase.m_fHalfHeight);
        EXPECT_FLOAT_EQ(roBase.m_fBottom, -roCase.m_fHalfHeight);
        // The drawn frustum is the base one divided by the zoom set before the loop, so a new
        // shape must not put the factor back to 1.
        EXPECT_FLOAT_EQ(roCamera.m_fn_roGetFrustum().m_fRight, roCase.m_fHalfWidth / 1.05f);
        EXPECT_FLOAT_EQ(roCamera.m_fn_roGetFrustum().m_fTop, roCase.m_fHalfHeight / 1.05f);
        roCamera.m_fn_vUpdate(0.1f);
        EXPECT_FLOAT_EQ(roCamera.m_fn_roGetFrustum().m_fTop, roCase.m_fHalfHeight / 1.05f);
    }
    // The refusals are measured against the square view left by the last case, which is why both
    // half sizes must still be 0.5.
    for (const float fNone : {0.0f, -1.0f, std::numeric_limits<float>::infinity()})
    {
        roCamera.m_fn_vSetViewAspect(fNone);
        EXPECT_FLOAT_EQ(roCamera.m_fn_roGetBaseFrustum().m_fTop, 0.5f);
        EXPECT_FLOAT_EQ(roCamera.m_fn_roGetBaseFrustum().m_fRight, 0.5f);
    }
}

TEST_F(CameraManagerTest, TheStartShotEndsAfterTwentySecondsOrWhenTheFollowedRiderMoves)
{
    IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f));
    m_fn_vPlaceRiders({300.0f, 299.0f});
    // 199 frames of 0.1 s make 19.9 s, just inside the shot. The frame of 0.2 s further down takes
    // it to 20.1 s, far enough past the limit that rounding in the sum does not matter.
    for (int i = 0; i < 199; ++i)
        roCamera.m_fn_vUpdate(0.1f);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeStartShot);
    // It comes down from 40 m towards 15 m, looking at the head of the race.
    EXPECT_LT(roCamera.m_fn_fGetDistance(), 16.0f);
    Scene_CPoint3 oHead;
    roCamera.m_fn_bGetRoadPoint(300.0f, 0.5f, oHead);
    EXPECT_NEAR(roCamera.m_fn_roGetLookAt().x, oHead.x, 1e-2f);
    EXPECT_NEAR((roCamera.m_fn_roGetPosition() - roCamera.m_fn_roGetLookAt()).Length(), roCamera.m_fn_fGetDistance(), 1.5f);
    roCamera.m_fn_vUpdate(0.2f);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRace);

    // Setting the mode again does not restart its clock, which already stands at 20.1 s, so even a
    // frame of no length ends the shot.
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeStartShot);
    roCamera.m_fn_vUpdate(0.0f);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRace) << "the mode time runs on";
    // The second half needs a manager whose clock starts at zero. The old one is destroyed first,
    // before m_fn_roMake replaces the spline it points to.
    m_poCamera.reset();
    IRC2_CCameraManager& roSecond = m_fn_roMake(fnTestRoute(3000.0f));
    // The two riders are still in the peloton, so only the followed one is set; placing them again
    // would add two more.
    roSecond.m_fn_vSetFollowedCyclist(m_oPeloton.m_fn_poGetCyclist(0));
    roSecond.m_fn_vUpdate(0.1f);
    EXPECT_EQ(roSecond.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeStartShot);
    // The position stays at 300 and only the displayed speed changes, which is enough to end the
    // shot after 0.2 s.
    m_oPeloton.m_fn_poGetCyclist(0)->m_fn_vSetDisplayed(eSplineActorValue_Speed, 0.5f);
    roSecond.m_fn_vUpdate(0.1f);
    EXPECT_EQ(roSecond.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRace);
}

TEST_F(CameraManagerTest, TheRaceCameraFollowsTheRiderAndComesDownNearCobbles)
{
    CTestRoute oRoute = fnTestRoute(3000.0f);
    oRoute.m_vecCobbles = {{1000.0f, 1200.0f}};
    IRC2_CCameraManager& roCamera = m_fn_roMake(oRoute);
    m_fn_vPlaceRiders({500.0f});
    const CStageData* poStage = m_oCourse.m_spStage.get();
    ASSERT_EQ(poStage->fnGetDistanceToPavement(1100.0f), 0.0f);
    struct SCase
    {
        float m_fPosition;
        float m_fMaxDistance;
        float m_fMaxPitch;
    };
    // Free of cobbles by 70 m the camera keeps its 25 m and its pitch; by 10 m or on them it
    // stays within 3.5 m and a pitch of 0.2.
    const float fStart = poStage->fnGetPavementSections3D().front().first;
    // Between 70 and 10 before the cobbles the limits are blended. At 40 the share is (40 - 10) /
    // (70 - 10) = 0.5, which gives a distance of 3.5 + 0.5 * 21.5 = 14.25. The pitch limit is
    // three quarters of the way from 0.2 to pi/2, about 1.228, so the 1.3 asked for is cut
    // slightly as well.
    const SCase aoCases[] = {{fStart - 200.0f, 25.0f, 1.3f}, {fStart - 10.0f, 3.5f, 0.2f}, {fStart + 5.0f, 3.5f, 0.2f},
                             {fStart - 40.0f, 3.5f + 0.5f * 21.5f, 0.2f + 0.75f * (HALF_PI - 0.2f)}};
    for (const SCase& roCase : aoCases)
    {
        // The view is asked for afresh in each case, so the closer view forced by one case cannot
        // be taken for the result of the next.
        roCamera.m_fn_vSetView(25.0f, 1.3f, 0.5f);
        roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeRace);
        m_oPeloton.m_fn_poGetCyclist(0)->m_fn_vSetDisplayed(eSplineActorValue_Position, roCase.m_fPosition);
        roCamera.m_fn_vUpdate(0.1f, poStage);
        EXPECT_NEAR(roCamera.m_fn_fGetDistance(), roCase.m_fMaxDistance, 1e-3f) << roCase.m_fPosition;
        EXPECT_NEAR(roCamera.m_fn_fGetPitch(), roCase.m_fMaxPitch, 1e-3f) << roCase.m_fPosition;
        EXPECT_EQ(roCamera.m_fn_bPlacedByMode(), 0);
        // The camera stands at its distance from the point 1 m over the rider's road point.
        Scene_CPoint3 oRider;
        roCamera.m_fn_bGetRoadPoint(roCase.m_fPosition, 0.5f, oRider);
        EXPECT_NEAR(roCamera.m_fn_roGetLookAt().z, oRider.z + 1.0f, 1e-3f);
        const float fDistance = roCamera.m_fn_fGetDistance();
        // The distance is the horizontal reach whatever the pitch, and the height added is
        // distance * sin(pitch), so the straight line to the camera is longer than the distance.
        // For 3.5 at a pitch of 0.2 it is 3.5 * sqrt(1 + 0.0395), about 3.57.
        const float fExpected = fDistance * std::sqrt(1.0f + std::pow(std::sin(roCamera.m_fn_fGetPitch()), 2.0f));
        EXPECT_NEAR((roCamera.m_fn_roGetPosition() - roCamera.m_fn_roGetLookAt()).Length(), fExpected, 1e-2f);
    }
    // Any distance is limited to 2 m at least; the saved view follows mode 0.
    roCamera.m_fn_vSetView(0.0f, 0.0f, 0.0f);
    roCamera.m_fn_vUpdate(0.1f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetDistance(), 2.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetSavedDistance(), 2.0f);
}

// The finish cameras stand by the finish line, wherever the road goes on past it: on a road that
// ends at the line and on one that runs 500 on.
class CameraManagerFinishTest : public CameraManagerTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(CameraManagerFinishTest, TheFinishTelephotoZoomsOnTheHeadAsHeNearsTheLine)
{
    CTestRoute oRoute = fnTestRoute(3000.0f);
    // The last sprint is the finish, so moving it back by the parameter leaves that much road
    // beyond the line.
    oRoute.m_vecSprints.back().m_fDistance = 3000.0f - GetParam();
    IRC2_CCameraManager& roCamera = m_fn_roMake(oRoute);
    // The finish line: the last of the race's distances, on the road.
    const float L = std::min(m_oCourse.m_poSpline->fnGetSprintDistances().back(), m_oCourse.m_poSpline->fnGetLength());
    ASSERT_NEAR(L, 3000.0f - GetParam(), 5.0f);
    // On a straight flat road the camera beyond the line sees 299 back.
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetFinishVisibleFrom(), L - 299.0f);
    // It stands 20 past the line (the road goes on straight past its end), 4 m up, on the side
    // an even L + 20 chooses.
    Scene_CPoint3 oLine;
    // The side depends on the whole part of L + 20, so it is worked out from the real L. An L of
    // 2500.0 gives 2520, even, and 0.2; an L of 2499.9 gives 2519, odd, and 0.8.
    roCamera.m_fn_bGetRoadPoint(L, static_cast<int>(L + 20.0f) % 2 == 0 ? 0.2f : 0.8f, oLine);
    // The point is taken at the line and shifted 20 along x, the direction of this straight road.
    // Asking for the road at L + 20 would not do when the parameter is 0, because the road ends at
    // L.
    const Scene_CPoint3 oExpected = oLine + Scene_CPoint3(20.0f, 0.0f, 4.0f);
    EXPECT_NEAR((roCamera.m_fn_roGetFinishCameraPosition() - oExpected).Length(), 0.0f, 0.05f);
    m_fn_vPlaceRiders({L - 400.0f});
    roCamera.m_fn_vSetFinishCamera();
    struct SCase
    {
        float m_fBeforeLine;
        float m_fZoom;
    };
    // From 200 out the zoom is full at 50, then it falls with the power 1.5 of the remaining
    // share. At 100 that share is 0.5, so the zoom is 1.5 + 48.5 * 0.354, about 18.6, and at the
    // line it is 1.5.
    const SCase aoCases[] = {{400.0f, 50.0f}, {200.0f, 50.0f}, {100.0f, 1.5f + 48.5f * std::pow(0.5f, 1.5f)}, {0.0f, 1.5f}};
    for (const SCase& roCase : aoCases)
    {
        m_oPeloton.m_fn_poGetCyclist(0)->m_fn_vSetDisplayed(eSplineActorValue_Position, L - roCase.m_fBeforeLine);
        roCamera.m_fn_vUpdate(0.1f);
        EXPECT_NEAR(roCamera.m_fn_fGetZoom(), roCase.m_fZoom, 1e-3f) << roCase.m_fBeforeLine;
        EXPECT_FLOAT_EQ(roCamera.m_fn_roGetFrustum().m_fLeft, -0.5f / roCamera.m_fn_fGetZoom());
        EXPECT_EQ(roCamera.m_fn_roGetPosition(), roCamera.m_fn_roGetFinishCameraPosition());
    }
    // Another mode brings the base frustum back; the view across the finish looks at the line.
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeAcrossFinish);
    roCamera.m_fn_vUpdate(0.1f);
    EXPECT_TRUE(roCamera.m_fn_bIsBaseFrustum());
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetZoom(), 1.0f);
    Scene_CPoint3 oMiddle;
    roCamera.m_fn_bGetRoadPoint(L, 0.5f, oMiddle);
    // Only the place along the road is compared, because this view aims at an edge of the road and
    // not at its middle.
    EXPECT_NEAR(roCamera.m_fn_roGetLookAt().x, oMiddle.x, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(RoadPastTheLine, CameraManagerFinishTest, ::testing::Values(0.0f, 500.0f));

TEST_F(CameraManagerTest, AHillBetweenTheCandidateAndTheRoadBlocksTheSight)
{
    // Flat, then a sharp crest, then flat.
    CTestRoute oRoute = fnProfileRoute({{500.0f, 0.0f}, {10.0f, 0.5f}, {10.0f, -0.5f}, {500.0f, 0.0f}});
    IRC2_CCameraManager& roCamera = m_fn_roMake(oRoute);
    Scene_CPoint3 oBefore;
    Scene_CPoint3 oAfter;
    Scene_CPoint3 oCrest;
    roCamera.m_fn_bGetRoadPoint(495.0f, 0.5f, oBefore);
    roCamera.m_fn_bGetRoadPoint(510.0f, 0.5f, oCrest);
    roCamera.m_fn_bGetRoadPoint(525.0f, 0.2f, oAfter);
    ASSERT_GT(oCrest.z, oBefore.z + 5.0f) << "the route has its crest";
    const Scene_CPoint3 oTarget(oBefore.x, oBefore.y, oBefore.z + 1.0f);
    // The candidate stands 4 over its own road point and at least 3 over the target, which is
    // itself 1 over the road. The line of sight thus stays at about 1 to 4 over the flat, below a
    // crest of more than 5, and is cut.
    const Scene_CPoint3 oCandidate(oAfter.x, oAfter.y, std::max(oAfter.z + 4.0f, oTarget.z + 3.0f));
    EXPECT_TRUE(roCamera.m_fn_bIsSightBlocked(oCandidate, oTarget, 495.0f, 525.0f));
    // On the flat before the crest the same reach is clear.
    Scene_CPoint3 oFlat;
    roCamera.m_fn_bGetRoadPoint(485.0f, 0.2f, oFlat);
    Scene_CPoint3 oFlatTarget;
    roCamera.m_fn_bGetRoadPoint(460.0f, 0.5f, oFlatTarget);
    oFlatTarget.z += 1.0f;
    EXPECT_FALSE(roCamera.m_fn_bIsSightBlocked(Scene_CPoint3(oFlat.x, oFlat.y, oFlat.z + 4.0f), oFlatTarget, 460.0f, 485.0f));
    // A point off the road's cross-sections sees nothing.
    EXPECT_TRUE(roCamera.m_fn_bIsSightBlocked(Scene_CPoint3(oFlat.x, oFlat.y + 500.0f, oFlat.z + 4.0f), oFlatTarget, 460.0f, 485.0f));
    // The roadside camera before the crest stays short of it.
    const Scene_CPoint3 oRoadside = roCamera.m_fn_oComputeRoadsideCamera(495.0f);
    Scene_CPoint3 oFar;
    // 495 + 29 = 524 is already behind the crest at 510. The check asks that the camera be more
    // than 1 short of that point along x, not on which side of the crest it stands.
    roCamera.m_fn_bGetRoadPoint(495.0f + 29.0f, 0.5f, oFar);
    EXPECT_LT(oRoadside.x, oFar.x - 1.0f);
    EXPECT_GE(oRoadside.z, oTarget.z + 3.0f);
}

TEST_F(CameraManagerTest, TheMotorbikeCameraDrawsItsZoomAndRefusesAMotorbikePastTheList)
{
    // Collects the reports raised during the test, so it has to exist before the call with number
    // 3 whose message is counted below.
    CRaceReports oReports;
    IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f));
    std::set<float> setZooms;
    // The zoom is drawn at random for each call. If the three values are equally likely, the
    // chance that 40 draws leave one out is about 3 * (2/3)^40, under one in a million.
    for (int i = 0; i < 40; ++i)
    {
        roCamera.m_fn_vSetMotoCamera(i % 3);
        EXPECT_EQ(roCamera.m_fn_iGetMotorbike(), i % 3);
        setZooms.insert(roCamera.m_fn_fGetZoom());
        EXPECT_FLOAT_EQ(roCamera.m_fn_roGetFrustum().m_fRight, 0.5f / roCamera.m_fn_fGetZoom());
    }
    EXPECT_EQ(setZooms, (std::set<float>{1.0f, 3.0f, 5.0f}));
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeMotorbike);
    // Indexes 0 to 2 are valid. Number 3 falls back to motorbike 0 and raises one report, whose
    // text is matched as single-byte characters, with E9 for the accented e.
    roCamera.m_fn_vSetMotoCamera(3);
    EXPECT_EQ(roCamera.m_fn_iGetMotorbike(), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("Num\xe9ro de moto trop \xe9lev\xe9"), 1u);
    roCamera.m_fn_vSetMotoCamera(-4);
    EXPECT_EQ(roCamera.m_fn_iGetMotorbike(), 0);
    // Motorbike 0 was already chosen, so this shows only that 2 is not taken when the second
    // argument is true.
    roCamera.m_fn_vSetMotoCamera(2, true);
    EXPECT_EQ(roCamera.m_fn_iGetMotorbike(), 0);
    // Without vehicles the camera is left where it is.
    const Scene_CPoint3 oBefore = roCamera.m_fn_roGetPosition();
    roCamera.m_fn_vUpdate(0.1f);
    EXPECT_EQ(roCamera.m_fn_roGetPosition(), oBefore);
    // No riders are placed in this test. The first call answers 0 and leaves the motorbike mode
    // for the race mode; repeated from there, the call answers -5.
    EXPECT_EQ(roCamera.m_fn_iSetGroupCamera(), 0);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRace);
    EXPECT_EQ(roCamera.m_fn_iSetGroupCamera(), -5);
}

TEST_F(CameraManagerTest, TheMotorbikeCameraRidesWithItsGroupAndShakesOnlyOnCobbles)
{
    CTestRoute oRoute = fnTestRoute(3000.0f);
    oRoute.m_vecCobbles = {{1000.0f, 1400.0f}};
    m_fn_roMake(oRoute);
    IRC2_CWorld oWorld(7, 1);
    // The sources are set again because m_fn_roMake gives no world, and the motorbike mode reads
    // its vehicles from one.
    m_poCamera->m_fn_vSetSources(m_oCourse.m_poSpline.get(), &m_oPeloton, &oWorld);
    IRC2_CCameraManager& roCamera = *m_poCamera;
    const float fCobbles = m_oCourse.m_spStage->fnGetPavementSections3D().front().first;
    // A breakaway of two 100 ahead of the peloton.
    m_fn_vPlaceRiders({fCobbles + 150.0f, fCobbles + 149.0f, fCobbles + 50.0f, fCobbles + 49.0f, fCobbles + 48.0f});
    ASSERT_EQ(m_oPeloton.m_fn_iGetNumGroups(), 2);
    m_oPeloton.m_fn_poGetGroup(0)->m_fn_vSetRelativePosition(1);
    struct SCase
    {
        int m_iMotorbike;
        float m_fVehicle;
        float m_fTarget;
        bool m_bShakes;
    };
    // Motorbike 0 looks at the head of the breakaway, at +150, and motorbikes 1 and 2 at the head
    // of the peloton, at +50. The riders are on the cobbles in all three cases, so it is the
    // motorbike's own place, 100 before them or 45 into them, that decides the shaking.
    const SCase aoCases[] = {{0, fCobbles - 100.0f, fCobbles + 150.0f, false}, {1, fCobbles - 100.0f, fCobbles + 50.0f, false},
                             {2, fCobbles + 45.0f, fCobbles + 50.0f, true}};
    for (const SCase& roCase : aoCases)
    {
        IRC2_CVehicle& roVehicle = oWorld.m_fn_roGetVehicle(roCase.m_iMotorbike);
        roVehicle.m_fn_vSetDisplayed(eSplineActorValue_Position, roCase.m_fVehicle);
        roVehicle.m_fn_vSetDisplayed(eSplineActorValue_Line, 0.2f);
        roVehicle.m_fn_vSetDisplayed(eSplineActorValue_Speed, 15.0f);
        roCamera.m_fn_vSetMotoCamera(roCase.m_iMotorbike);
        const float fZoom = roCamera.m_fn_fGetZoom();
        // Five draws of the generator on cobbles, none elsewhere.
        Basic_fnSRand(11);
        roCamera.m_fn_vUpdate(0.1f);
        const int iAfter = Basic_fnRand();
        Basic_fnSRand(11);
        for (int i = 0; i < (roCase.m_bShakes ? 5 : 0); ++i)
            Basic_fnRand();
        EXPECT_EQ(iAfter, Basic_fnRand()) << roCase.m_iMotorbike;
        EXPECT_EQ(roCamera.m_fn_fGetZoom(), fZoom) << "the drawn zoom holds";
        Scene_CPoint3 oTarget;
        roCamera.m_fn_bGetRoadPoint(roCase.m_fTarget, 0.5f, oTarget);
        EXPECT_NEAR(roCamera.m_fn_roGetLookAt().x, oTarget.x, 0.5f) << roCase.m_iMotorbike;
        EXPECT_NEAR(roCamera.m_fn_roGetLookAt().z, oTarget.z + 1.5f, 0.5f) << roCase.m_iMotorbike;
        // The camera rides at most 1.2 m from the motorbike towards its target, 1.5 m up.
        Scene_CPoint3 oBike;
        roCamera.m_fn_bGetRoadPoint(roCase.m_fVehicle + 0.3f, 0.2f, oBike);
        // 1.2 along and 1.5 up are at right angles, so the camera is about 1.92 from the
        // motorbike's road point.
        EXPECT_NEAR((roCamera.m_fn_roGetPosition() - oBike).Length(), std::sqrt(1.2f * 1.2f + 1.5f * 1.5f), 0.3f)
            << roCase.m_iMotorbike;
    }
}

// A ground quad named "whole_ground" at a height, under a root.
Scene_TPointer<Scene_CNode> fnGroundAt(float _fHeight)
{
    Scene_TPointer<Scene_CTriShapeData> spData(new Scene_CTriShapeData());
    const Scene_CColor oColour;
    spData->SetVertices({{-5000, -5000, _fHeight}, {5000, -5000, _fHeight}, {-5000, 5000, _fHeight}, {5000, 5000, _fHeight}}, {},
                        {oColour, oColour, oColour, oColour});
    // The two triangles share the edge between corners 1 and 2 and are both wound
    // counter-clockwise seen from above, so the whole quad faces up.
    spData->SetTriangles({{0, 1, 2}, {2, 1, 3}});
    Scene_TPointer<Scene_CNode> spGround(new Scene_CNode());
    spGround->SetName("whole_ground");
    spGround->AttachChild(new Scene_CTriShape(spData.get()));
    Scene_TPointer<Scene_CNode> spRoot(new Scene_CNode());
    spRoot->AttachChild(spGround.get());
    spRoot->Update();
    return spRoot;
}

TEST_F(CameraManagerTest, TheLookAroundRisesOverTheGroundItPicksAndLooksAtTheRider)
{
    struct SCase
    {
        float m_fGround; // over the road
        bool m_bAnswersGround;
        float m_fRise;
    };
    // Ground 10 m over the road lifts the camera by 10; none found, or found 200 m or more up, none.
    const SCase aoCases[] = {{10.0f, true, 10.0f}, {-5.0f, true, 0.0f}, {250.0f, true, 0.0f}, {10.0f, false, 0.0f}};
    for (const SCase& roCase : aoCases)
    {
        IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f));
        Scene_TPointer<Scene_CNode> spRoot = roCase.m_bAnswersGround ? fnGroundAt(roCase.m_fGround) : new Scene_CNode;
        // A second initialisation hands over the scene root, since m_fn_roMake passes none. In the
        // last case that root is an empty node, so there is no ground to pick.
        roCamera.m_fn_vInit(nullptr, spRoot.get(), {}, {});
        // The peloton lasts through the loop while the manager is new in every case, so the rider
        // is placed once but must be set as followed each time.
        if (m_oPeloton.m_fn_iGetNumCyclists() == 0)
            m_fn_vPlaceRiders({1200.0f});
        roCamera.m_fn_vSetFollowedCyclist(m_oPeloton.m_fn_poGetCyclist(0));
        roCamera.m_fn_vSetFreeLookCamera();
        roCamera.m_fn_vUpdate(0.1f);
        roCamera.m_fn_vUpdate(0.1f);
        Scene_CPoint3 oRider;
        roCamera.m_fn_bGetRoadPoint(1200.0f, 0.5f, oRider);
        EXPECT_NEAR(roCamera.m_fn_roGetLookAt().z, oRider.z + 1.0f, 1e-3f);
        // The camera stands 30 over the road point plus the rise, so 40 in the first case and 30
        // in the others.
        EXPECT_NEAR(roCamera.m_fn_roGetPosition().z, oRider.z + 30.0f + roCase.m_fRise, 1e-2f) << roCase.m_fGround;
        // On this straight road the camera stands 20 along and 10 across from the stretch's mean.
        EXPECT_NEAR(roCamera.m_fn_roGetPosition().y, oRider.y + 10.0f, 1e-2f);
    }
}

TEST_F(CameraManagerTest, TheViewsAcrossTheRoadStandJustOffOneEdgeLookingAtTheOther)
{
    IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f));
    m_fn_vPlaceRiders({800.0f});
    const float L = m_oCourse.m_poSpline->fnGetLength();
    // The first view is tied to the end of the road, L, and the second to the followed rider, who
    // was placed at 800.
    for (const auto& [iMode, fTarget] : {std::pair{IRC2_CCameraManager::s_iModeAcrossFinish, L},
                                         std::pair{IRC2_CCameraManager::s_iModeAcrossRider, 800.0f}})
    {
        roCamera.m_fn_vSetMode(iMode);
        roCamera.m_fn_vUpdate(0.1f);
        Scene_CPoint3 A;
        Scene_CPoint3 B;
        roCamera.m_fn_bGetRoadPoint(fTarget, 0.0f, A);
        roCamera.m_fn_bGetRoadPoint(fTarget, 1.0f, B);
        EXPECT_NEAR((roCamera.m_fn_roGetLookAt() - (B + Scene_CPoint3(0.0f, 0.0f, 1.0f))).Length(), 0.0f, 1e-3f) << iMode;
        // The distance to the look-at point is the width of the road plus 1.1, so a road 8 wide
        // would give 9.1.
        EXPECT_NEAR((roCamera.m_fn_roGetPosition() - roCamera.m_fn_roGetLookAt()).Length(), (A - B).Length() + 1.1f, 1e-3f) << iMode;
    }
}

TEST_F(CameraManagerTest, TheFreeCameraOrbitsTheLookAtPointItWasGiven)
{
    IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f));
    // The look-at point comes first, then the camera. The offset is (0, 10, 5): the distance is
    // the horizontal 10 alone, the yaw is pi/2 because the camera lies along +y, and the pitch is
    // asin(5 / 10), since the height is distance * sin(pitch).
    roCamera.m_fn_vSetFreeCamera(Scene_CPoint3(10.0f, 20.0f, 0.0f), Scene_CPoint3(10.0f, 30.0f, 5.0f));
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeFree);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetDistance(), 10.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), HALF_PI);
    EXPECT_NEAR(roCamera.m_fn_fGetPitch(), std::asin(0.5f), 1e-5f);
    roCamera.m_fn_vUpdate(0.1f);
    EXPECT_EQ(roCamera.m_fn_bPlacedByMode(), 1);
    EXPECT_NEAR(roCamera.m_fn_roGetPosition().y, 30.0f, 1e-4f);
    EXPECT_NEAR(roCamera.m_fn_roGetPosition().z, 5.0f, 1e-4f);
    // Straight above: no angle.
    roCamera.m_fn_vSetFreeCamera(Scene_CPoint3(0.0f, 0.0f, 0.0f), Scene_CPoint3(0.0f, 0.0f, 7.0f));
    // The horizontal distance is 0 here, so neither the ratio of height to distance nor a
    // direction exists, and both angles must be exactly 0.
    EXPECT_EQ(roCamera.m_fn_fGetPitch(), 0.0f);
    EXPECT_EQ(roCamera.m_fn_fGetYaw(), 0.0f);
    // Both calls add to the current angles and act without an update. The pitch would become 5 and
    // stops at pi/2, while the yaw goes from 0 to 0.25.
    roCamera.m_fn_vRoll(5.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), HALF_PI);
    roCamera.m_fn_vTurn(0.25f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), 0.25f);
}

TEST_F(CameraManagerTest, TheFollowedRiderMovesAlongTheRoadOrder)
{
    IRC2_CCameraManager& roCamera = m_fn_roMake(fnTestRoute(3000.0f));
    m_fn_vPlaceRiders({500.0f, 499.0f, 498.0f});
    IRC2_CCyclist* poHead = m_oPeloton.m_fn_poGetFirstCyclist();
    ASSERT_NE(poHead, nullptr);
    roCamera.m_fn_vSetFollowedCyclist(poHead);
    // The head has nobody in front, so the call keeps him and does not wrap round to the last
    // rider.
    roCamera.m_fn_vFollowPreviousCyclist();
    EXPECT_EQ(roCamera.m_fn_poGetFollowedCyclist(), poHead);
    roCamera.m_fn_vFollowNextCyclist();
    roCamera.m_fn_vFollowNextCyclist();
    EXPECT_EQ(roCamera.m_fn_poGetFollowedCyclist(), m_oPeloton.m_fn_poGetCyclist(2));
    // The tail is handled the same way: with rider 2 followed, another step back changes nothing.
    roCamera.m_fn_vFollowNextCyclist();
    EXPECT_EQ(roCamera.m_fn_poGetFollowedCyclist(), m_oPeloton.m_fn_poGetCyclist(2));
    roCamera.m_fn_vFollowPreviousCyclist();
    EXPECT_EQ(roCamera.m_fn_poGetFollowedCyclist(), m_oPeloton.m_fn_poGetCyclist(1));
    // The first rider ahead of the team (these riders have none).
    roCamera.m_fn_vFollowNextCyclistInTeam(nullptr);
    EXPECT_EQ(roCamera.m_fn_poGetFollowedCyclist(), poHead);
    IRC2_CTeam oTeam(1);
    // No rider belongs to this team, so the followed rider must stay the one he was.
    roCamera.m_fn_vFollowNextCyclistInTeam(&oTeam);
    EXPECT_EQ(roCamera.m_fn_poGetFollowedCyclist(), poHead);
}

} // namespace
