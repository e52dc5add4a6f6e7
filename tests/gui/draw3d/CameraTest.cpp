// The look-at camera, its other kinds and the projection that views the world through one: the
// matrices a look-at builds, the projection matrix, the sphere test and the command fragment.
#include "gui/draw3d/Camera.h"

#include "gui/draw/FakeDevice.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Checks the cameras and the projection by setting their fields, running the step that derives
// matrices or angles, and comparing the outcome with values worked out by hand. Position, target
// and up vector show in a camera's matrices only after a look-at, so tests that read those
// matrices call it first. The projection adds focal, aspect and clip distances, and its command
// fragment hands its matrices to a recording device. Rows 0 to 3 of a camera-to-world matrix hold
// right, up, forward and position; the row helper compares three columns of one row and leaves the
// fourth unchecked. Bad input is judged by counting reports in a log capture.
void fn_vExpectRow(const Basic_CMatrix& _roMatrix, int _iRow, float _fX, float _fY, float _fZ)
{
    SCOPED_TRACE(_iRow);
    EXPECT_NEAR(_roMatrix.m[_iRow][0], _fX, 1e-6f);
    EXPECT_NEAR(_roMatrix.m[_iRow][1], _fY, 1e-6f);
    EXPECT_NEAR(_roMatrix.m[_iRow][2], _fZ, 1e-6f);
}

} // namespace

TEST(CameraTest, LookAtBuildsBothMatricesAndUpdateMeasuresTheMove)
{
    Draw3D_CCamera oCamera;
    // The focal is the cotangent of half the field of view; 0.47473 radians is 27.2 degrees, so a
    // new camera sees 54.4 degrees.
    EXPECT_FLOAT_EQ(oCamera.m_fFocale, 1.0f / std::tan(0.4747295677661896f));
    EXPECT_FLOAT_EQ(oCamera.m_fAspect, 1.3f);
    EXPECT_EQ(oCamera.m_oCameraToWorldMatrix, Basic_CMatrix());
    oCamera.m_fn_vLookAt();
    fn_vExpectRow(oCamera.m_oCameraToWorldMatrix, 0, 1.0f, 0.0f, 0.0f);
    fn_vExpectRow(oCamera.m_oCameraToWorldMatrix, 1, 0.0f, 1.0f, 0.0f);
    fn_vExpectRow(oCamera.m_oCameraToWorldMatrix, 2, 0.0f, 0.0f, 1.0f);
    fn_vExpectRow(oCamera.m_oCameraToWorldMatrix, 3, 0.0f, 0.0f, -1.0f);
    // The inverse moves the world the other way: the camera stands at z = -1, so the world origin
    // comes out one unit ahead of it.
    fn_vExpectRow(oCamera.m_oWorldToCameraMatrix, 3, 0.0f, 0.0f, 1.0f);

    // A camera looking along +x from above the origin: right is -z, up stays y.
    oCamera.m_fn_roPosition() = Basic_CVector(0.0f, 5.0f, 0.0f);
    oCamera.m_oTarget = Basic_CVector(3.0f, 5.0f, 0.0f);
    oCamera.m_fn_vLookAt();
    // Right is up cross forward: (0, 1, 0) x (1, 0, 0) = (0, 0, -1). Swapping the operands would
    // mirror the view.
    fn_vExpectRow(oCamera.m_oCameraToWorldMatrix, 0, 0.0f, 0.0f, -1.0f);
    fn_vExpectRow(oCamera.m_oCameraToWorldMatrix, 2, 1.0f, 0.0f, 0.0f);
    Basic_CVector oSeen;
    const Basic_CVector oAhead(7.0f, 5.0f, 0.0f);
    // The point lies (7, 0, 0) from the camera, which is 7 along forward and 0 along right, so it
    // must be seen at x = 0, z = 7.
    oSeen.m_fn_vMultiplyVertex(&oCamera.m_oWorldToCameraMatrix, &oAhead);
    EXPECT_NEAR(oSeen.x, 0.0f, 1e-5f);
    EXPECT_NEAR(oSeen.z, 7.0f, 1e-5f);

    // Velocity: none over a millisecond, the move over the time otherwise.
    oCamera.m_fn_vUpdate(0.02f);
    oCamera.m_fn_roPosition().x += 1.0f;
    // The short step gives no velocity but still has to record the position. Otherwise the next
    // update would measure two units over 0.02 s and give 100 instead of 50.
    oCamera.m_fn_vUpdate(0.001f);
    EXPECT_EQ(oCamera.m_oMotion.m_oVelocity, Basic_CVector());
    oCamera.m_fn_roPosition().x += 1.0f;
    oCamera.m_fn_vUpdate(0.02f);
    EXPECT_NEAR(oCamera.m_oMotion.m_oVelocity.x, 50.0f, 1e-3f);
    EXPECT_EQ(oCamera.m_oMotion.m_oVelocity.y, 0.0f);
    EXPECT_EQ(oCamera.m_oMotion.m_oVelocity.z, 0.0f);
    // The update ends by remembering the current position, the starting point for the next
    // velocity.
    EXPECT_EQ(oCamera.m_oMotion.m_oPreviousPosition, oCamera.m_fn_roPosition());
}

TEST(CameraTest, ImpossibleLookAtsAreReportedAndKeepTheMatrices)
{
    LogCapture oLog;
    struct SCase
    {
        Basic_CVector m_oTarget, m_oLookUp;
        const char* m_szReport;
    };
    // In order: the target equals the default position (0, 0, -1), so there is no direction; the
    // up vector has no length; the up vector is parallel to the view direction (0, 0, 1), so their
    // cross product is null and gives no right axis.
    const SCase aoCases[] = {
        {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, "Cannot look at with a null vector ."},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, "Cannot look up with a null vector ."},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, "Look up and look at vector are colinear ."},
    };
    for (const SCase& roCase : aoCases)
    {
        Draw3D_CCamera oCamera;
        // A good look-at comes first, so the matrix to be kept is a built one and differs from the
        // identity a new camera starts with.
        oCamera.m_fn_vLookAt();
        const Basic_CMatrix oBefore = oCamera.m_oCameraToWorldMatrix;
        oCamera.m_oTarget = roCase.m_oTarget;
        oCamera.m_oGlobalLookUpVector = roCase.m_oLookUp;
        oCamera.m_fn_vLookAt();
        // The log spans the three cases, but their messages differ, so a count of one still
        // belongs to the current case.
        EXPECT_EQ(oLog.m_fn_uiCount(roCase.m_szReport), 1u) << roCase.m_szReport;
        EXPECT_EQ(oCamera.m_oCameraToWorldMatrix, oBefore) << roCase.m_szReport;
    }
}

TEST(CameraTest, CopiesTakeAnotherCamerasPlace)
{
    LogCapture oLog;
    Draw3D_CCamera oFirst;
    oFirst.m_fn_roPosition() = Basic_CVector(1.0f, 2.0f, 3.0f);
    oFirst.m_oTarget = Basic_CVector(1.0f, 2.0f, 10.0f);
    oFirst.m_fFocale = 2.0f;
    oFirst.m_fn_vLookAt();

    Draw3D_CCamera oSecond;
    oSecond.m_fn_vCopyFrom(&oFirst);
    EXPECT_EQ(oSecond.m_fn_roPosition(), Basic_CVector(1.0f, 2.0f, 3.0f));
    // The copy's target is one unit ahead along the view direction, 3 + 1 = 4. The source's own
    // distance of 7 units is not carried over.
    EXPECT_EQ(oSecond.m_oTarget, Basic_CVector(1.0f, 2.0f, 4.0f));
    EXPECT_EQ(oSecond.m_oGlobalLookUpVector, Basic_CVector(0.0f, 1.0f, 0.0f));
    // A look-at depends on the direction to the target and not on the distance, so the nearer
    // target must rebuild exactly the same matrix.
    oSecond.m_fn_vLookAt();
    EXPECT_EQ(oSecond.m_oCameraToWorldMatrix, oFirst.m_oCameraToWorldMatrix);

    // The angle camera takes matrix, focal and aspect; a camera turned by 30 degrees about y
    // has phi -30 degrees (its x axis leans towards +z).
    const float fAngle = std::numbers::pi_v<float> / 6.0f;
    // The view direction is (-0.5, 0, 0.866), which makes the right axis (0.866, 0, 0.5).
    oFirst.m_oTarget = oFirst.m_fn_roPosition() + Basic_CVector(-std::sin(fAngle), 0.0f, std::cos(fAngle));
    // The angle camera reads its angles from the matrix, so the new target has to be turned into
    // one before the copy.
    oFirst.m_fn_vLookAt();
    Draw3D_CAngleCamera oAngles;
    oAngles.m_fn_vCopyFrom(&oFirst);
    EXPECT_EQ(oAngles.m_fFocale, 2.0f);
    EXPECT_NEAR(oAngles.m_fPhi, -fAngle, 1e-5f);
    EXPECT_NEAR(oAngles.m_fTheta, 0.0f, 1e-3f);
    EXPECT_EQ(oAngles.m_fn_roPosition(), Basic_CVector(1.0f, 2.0f, 3.0f));
    // A matrix without angles keeps them.
    oAngles.m_oCameraToWorldMatrix.m[0][0] = 1.5f;
    // An entry of 1.5 is beyond the range of a cosine, so no angle matches it. The failure is
    // reported and the earlier angle stays.
    oAngles.m_fn_vComputeAngles();
    EXPECT_NEAR(oAngles.m_fPhi, -fAngle, 1e-5f);
    EXPECT_TRUE(oLog.m_fn_bContains("Cannot get Phi and Theta from WorldToCameraMatrix."));

    // A missing camera and the camera itself are refused.
    const Basic_CVector oBefore = oSecond.m_fn_roPosition();
    oSecond.m_fn_vCopyFrom(nullptr);
    oSecond.m_fn_vCopyFrom(&oSecond);
    oAngles.m_fn_vCopyFrom(&oAngles);
    EXPECT_EQ(oSecond.m_fn_roPosition(), oBefore);
    // Three refused calls, one report each: a null source and a self-copy for the look-at camera,
    // and a self-copy for the angle camera.
    EXPECT_EQ(oLog.m_fn_uiCount("Invalid parameter"), 3u);
}

TEST(CameraTest, FieldOfViewChangesKeepTheAspectAndTheirBounds)
{
    LogCapture oLog;
    Draw3D_CCamera oCamera;
    oCamera.m_fFocale = 1.0f; // 90 degrees
    // 90 - 30 = 60 degrees, and half of that is 30, so the focal becomes 1 / tan(30 degrees),
    // about 1.732.
    oCamera.m_fn_vChangeFieldOfView(-30.0f, -30.0f);
    EXPECT_NEAR(oCamera.m_fFocale, 1.0f / std::tan(std::numbers::pi_v<float> / 6.0f), 1e-4f);
    // Beyond the bounds the field of view stays.
    oCamera.m_fn_vChangeFieldOfView(150.0f, 150.0f);
    // From 60 degrees the two requests would lead to 210 and to 0. Both are dropped without an
    // assert and the focal does not move.
    oCamera.m_fn_vChangeFieldOfView(-60.0f, -60.0f);
    EXPECT_NEAR(oCamera.m_fFocale, 1.0f / std::tan(std::numbers::pi_v<float> / 6.0f), 1e-4f);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u);
    // Unequal changes for the two directions would alter the aspect ratio, which this call does
    // not allow.
    oCamera.m_fn_vChangeFieldOfView(10.0f, 5.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("Do not change aspect ratio."));
    oCamera.m_fFocale = 0.0f;
    oCamera.m_fn_vChangeFieldOfView(1.0f, 1.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("Error in focale value."));
    // A zero focal corresponds to no usable angle, so it is reported and left as it was.
    EXPECT_EQ(oCamera.m_fFocale, 0.0f);
}

TEST(CameraTest, TheFollowingCameraNarrowsOnAFarGoalAndEasesOntoIt)
{
    Draw3D_CFollowCamera oCamera;
    // Both constants are built from half angles: 25.2 degrees gives a focal of about 2.13 for the
    // wide view, 5 degrees gives about 11.43 for the narrow one.
    const float fNear = 1.0f / std::tan(25.2f * std::numbers::pi_v<float> / 180.0f);
    const float fFar = 1.0f / std::tan(5.0f * std::numbers::pi_v<float> / 180.0f);
    EXPECT_FLOAT_EQ(oCamera.m_fFocale, fNear);
    oCamera.m_oGoal = Basic_CVector(0.0f, 0.0f, 100.0f);
    oCamera.m_fn_vUpdate(0.5f);
    // The time step is the share of the gap covered: after 0.5 s the focal is halfway, at about
    // 6.78.
    EXPECT_FLOAT_EQ(oCamera.m_fFocale, fNear + (fFar - fNear) * 0.5f);
    // 0.9 of the goal's move, then half of what is left.
    EXPECT_FLOAT_EQ(oCamera.m_oTarget.z, 90.0f + 5.0f);
    // The goal is stored after the step, so the next update applies the 0.9 share to the new move
    // alone.
    EXPECT_EQ(oCamera.m_oPreviousGoal, oCamera.m_oGoal);
    fn_vExpectRow(oCamera.m_oCameraToWorldMatrix, 2, 0.0f, 0.0f, 1.0f);
    // A near goal widens again.
    oCamera.m_oGoal = Basic_CVector(0.0f, 0.0f, 10.0f);
    // Easing starts from the focal reached so far, not from either end, so it has to be saved
    // before the update.
    const float fFocal = oCamera.m_fFocale;
    oCamera.m_fn_vUpdate(0.25f);
    EXPECT_FLOAT_EQ(oCamera.m_fFocale, fFocal + (fNear - fFocal) * 0.25f);

    const Draw3D_CExtendedCamera oExtended;
    EXPECT_EQ(oExtended.m_afValues[2], 8.0f);
    EXPECT_EQ(oExtended.m_afValues[3], 2.0f);
    EXPECT_EQ(oExtended.m_afValues[4], 1.0f);
}

TEST(ProjectionTest, MatricesFollowTheFieldOfViewAndClipDistances)
{
    LogCapture oLog;
    Draw3D_CProjection oProjection(90.0f, 1.5f, 1.0f, 11.0f);
    EXPECT_FLOAT_EQ(oProjection.m_fn_fGetFocal(), 1.0f);
    // This reference stays bound to the projection's own matrix, so the checks after later calls
    // read the changed values through it.
    const Basic_CMatrix& roP = *oProjection.m_fn_poGetProjection();
    EXPECT_FLOAT_EQ(roP.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(roP.m[1][1], 1.5f);
    // Depth uses far / (far - near) = 11 / 10 and minus near times that. A point at z = 1 then
    // maps to (1.1 - 1.1) / 1 = 0, and one at z = 11 to (12.1 - 1.1) / 11 = 1.
    EXPECT_FLOAT_EQ(roP.m[2][2], 1.1f);
    EXPECT_FLOAT_EQ(roP.m[3][2], -1.1f);
    // This entry copies z into w, and with m[3][3] at 0 the later divide is by depth alone.
    EXPECT_EQ(roP.m[2][3], 1.0f);
    EXPECT_EQ(roP.m[3][3], 0.0f);
    EXPECT_EQ(roP.m[0][1], 0.0f);
    const Basic_CMatrix& roFlat = oProjection.m_fn_roGetFlatProjection();
    // The flat matrix keeps the x and y scaling but leaves z and w alone, so there is no
    // perspective divide.
    EXPECT_FLOAT_EQ(roFlat.m[1][1], 1.5f);
    EXPECT_EQ(roFlat.m[2][2], 1.0f);
    EXPECT_EQ(roFlat.m[3][3], 1.0f);
    EXPECT_EQ(roFlat.m[3][2], 0.0f);
    // Until a camera is given the view is the identity.
    EXPECT_EQ(oProjection.m_fn_poGetViewPair()->m_oCameraToWorld, Basic_CMatrix());
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u);

    // A camera's focal and aspect; the identity projection.
    Draw3D_CCamera oCamera;
    oCamera.m_fFocale = 2.0f;
    oCamera.m_fAspect = 1.0f;
    oProjection.m_fn_vCopyFocalFrom(&oCamera);
    // The y scale is focal times aspect, 2 * 1, both now taken from the camera.
    EXPECT_FLOAT_EQ(roP.m[1][1], 2.0f);
    oProjection.m_fn_vSetIdentityProjection();
    EXPECT_EQ(roP, Basic_CMatrix());

    // Bad values are reported and give finite matrices.
    Draw3D_CProjection oTiny(0.005f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("Camera field of view is too small."));
    EXPECT_TRUE(std::isfinite(oTiny.m_fn_fGetFocal()));
    // Near and far are both 1, so far / (far - near) has no finite value; the depth scale becomes
    // 0 instead.
    EXPECT_EQ(oTiny.m_fn_poGetProjection()->m[2][2], 0.0f);
    oTiny.m_fn_vSetCameraMan(nullptr);
    oTiny.m_fn_vCopyFocalFrom(nullptr);
    EXPECT_EQ(oLog.m_fn_uiCount("Invalid parameter."), 2u);
}

TEST(ProjectionTest, SpheresOutsideAnyPlaneAreNotVisible)
{
    LogCapture oLog;
    Draw3D_CProjection oProjection(90.0f, 1.0f, 1.0f, 100.0f);
    Draw3D_CCamera oCamera;
    oCamera.m_fn_roPosition() = Basic_CVector(0.0f, 0.0f, 0.0f);
    // With the camera at the origin looking along +z, the centres below are also view coordinates:
    // x right, y up, z depth.
    oCamera.m_oTarget = Basic_CVector(0.0f, 0.0f, 1.0f);
    oCamera.m_fn_vLookAt();
    oProjection.m_fn_vSetCameraMan(&oCamera);

    struct SCase
    {
        Basic_CVector m_oCenter;
        float m_fRadius;
        int m_iVisible;
    };
    // A sphere is hidden once its centre is further outside a plane than its radius. For x = 12, z
    // = 10 the distance to the 45-degree plane is (12 - 10) / 1.414 = 1.41: hidden with radius 1,
    // visible with radius 3. For x = 10.5 it is 0.35, so the sphere still reaches in.
    const SCase aoCases[] = {
        {{0.0f, 0.0f, 10.0f}, 1.0f, 1},    // straight ahead
        {{0.0f, 0.0f, -2.0f}, 1.0f, 0},    // behind
        {{0.0f, 0.0f, 0.5f}, 1.0f, 1},     // across the near plane
        {{0.0f, 0.0f, 102.0f}, 1.0f, 0},   // beyond the far plane
        {{0.0f, 0.0f, 100.5f}, 1.0f, 1},   // across it
        {{12.0f, 0.0f, 10.0f}, 1.0f, 0},   // right of the 45-degree side plane
        {{10.5f, 0.0f, 10.0f}, 1.0f, 1},   // across it
        {{-12.0f, 0.0f, 10.0f}, 1.0f, 0},  // left
        {{0.0f, 12.0f, 10.0f}, 1.0f, 0},   // above
        {{0.0f, -12.0f, 10.0f}, 1.0f, 0},  // below
        {{0.0f, -12.0f, 10.0f}, 3.0f, 1},  // a larger sphere reaches in
    };
    for (const SCase& roCase : aoCases)
    {
        const Draw3D_CSphere oSphere{roCase.m_oCenter, roCase.m_fRadius};
        EXPECT_EQ(oProjection.m_fn_iIsSphereVisible(&oSphere), roCase.m_iVisible)
            << roCase.m_oCenter.x << " " << roCase.m_oCenter.y << " " << roCase.m_oCenter.z;
    }

    const Draw3D_CSphere oAhead{{0.0f, 0.0f, 10.0f}, 1.0f};
    float fSize = 0.0f;
    float fDistance = 0.0f;
    EXPECT_EQ(oProjection.m_fn_iIsSphereVisible(&oAhead, &fSize, &fDistance), 1);
    // The size is radius over distance, 1 / 10, while the distance comes back squared, 10 * 10 =
    // 100.
    EXPECT_FLOAT_EQ(fSize, 0.1f);
    EXPECT_FLOAT_EQ(fDistance, 100.0f);
    // Within a unit of the camera the size is not enlarged.
    const Draw3D_CSphere oClose{{0.0f, 0.0f, 0.5f}, 1.0f};
    EXPECT_EQ(oProjection.m_fn_iIsSphereVisible(&oClose, &fSize), 1);
    // At a distance of 0.5 the plain quotient would be 2; the result stays at the radius.
    EXPECT_FLOAT_EQ(fSize, 1.0f);
    // An object's own culling distance replaces the far plane.
    const float fCulling = 5.0f;
    // The sphere's nearest point is 9 units away, beyond the culling distance of 5, though well
    // inside the far plane at 100. Null is accepted for outputs that are not wanted.
    EXPECT_EQ(oProjection.m_fn_iIsSphereVisible(&oAhead, nullptr, nullptr, &fCulling), 0);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u);

    const float fNegative = -1.0f;
    oProjection.m_fn_iIsSphereVisible(&oAhead, nullptr, nullptr, &fNegative);
    EXPECT_EQ(oProjection.m_fn_iIsSphereVisible(nullptr), 0);
    // One report comes from the negative culling distance and one from the null sphere, which also
    // counts as not visible.
    EXPECT_EQ(oLog.m_fn_uiCount("Bad parameter."), 2u);
}

TEST(ProjectionTest, TheFragmentSetsProjectionAndViewThenDrawsTheScene)
{
    FakeDevice oDevice;
    Draw3D_CProjection oProjection(60.0f, 1.0f, 1.0f, 100.0f);
    oDevice.m_fn_vExecute(oProjection.m_fn_poGetCommands());
    EXPECT_EQ(oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{37, 36}));
    // The commands point at the projection's own matrix and view pair, not at copies, so the
    // projection has to outlive their execution.
    EXPECT_EQ(oDevice.m_vecRuns[0].m_pData, oProjection.m_fn_poGetProjection());
    EXPECT_EQ(oDevice.m_vecRuns[1].m_pData, oProjection.m_fn_poGetViewPair());

    MultiAPI_CCommand aoScene[2];
    // The scene is a chain linked through the last argument, and its final null ends the run. The
    // array must stay alive while the fragment refers to it.
    aoScene[0].m_fn_vSet(MultiAPI_ECommand_SetMaterial, nullptr, &aoScene[1]);
    aoScene[1].m_fn_vSet(MultiAPI_ECommand_DrawPrimitiveList, nullptr, nullptr);
    oProjection.m_fn_vSetSceneList(aoScene);
    // The device adds to its record on each run, so the first two codes are cleared before the
    // second.
    oDevice.m_vecRuns.clear();
    oDevice.m_fn_vExecute(oProjection.m_fn_poGetCommands());
    EXPECT_EQ(oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{37, 36, 66, 85}));
}
