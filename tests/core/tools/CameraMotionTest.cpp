/*
 * Checks a free-look camera and an orbiting one. The free-look camera keeps angles, position and
 * speed as plain fields, and a rebuild turns them into a matrix and its inverse, so the tests
 * rebuild after setting fields and before looking at the matrices. The orbiting one works out an
 * eye position around a target and applies its pitch to matrices passed in.
 */
#include "core/tools/CameraMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float g_fPi = std::numbers::pi_v<float>;

void fnExpectSamePoint(const Basic_CVector& _roActual, const Basic_CVector& _roExpected)
{
    EXPECT_NEAR(_roActual.x, _roExpected.x, 1e-5f);
    EXPECT_NEAR(_roActual.y, _roExpected.y, 1e-5f);
    EXPECT_NEAR(_roActual.z, _roExpected.z, 1e-5f);
}

} // namespace

TEST(CameraMotionTest, SmallTurnsAreIgnoredAndAnglesWrap)
{
    C3DCameraMotion oCamera;
    // Turns this small are dropped in both directions, so the angle must stay exactly 0.
    oCamera.m_fn_vTurnYaw(0.004f);
    EXPECT_EQ(oCamera.m_fYaw, 0.0f);
    oCamera.m_fn_vTurnYaw(-0.004f);
    EXPECT_EQ(oCamera.m_fYaw, 0.0f);
    oCamera.m_fYaw = 3.1f;
    oCamera.m_fn_vTurnYaw(0.1f);
    // 3.1 + 0.1 = 3.2 passes pi, so a full turn is taken off, leaving about -3.083. The pitch
    // below wraps the same way at the other end.
    EXPECT_FLOAT_EQ(oCamera.m_fYaw, 3.2f - 2 * g_fPi);
    oCamera.m_fPitch = -3.1f;
    oCamera.m_fn_vTurnPitch(-0.1f);
    EXPECT_FLOAT_EQ(oCamera.m_fPitch, 2 * g_fPi - 3.2f);
    oCamera.m_fn_vResetPitch();
    EXPECT_EQ(oCamera.m_fPitch, 0.0f);
}

TEST(CameraMotionTest, SpeedNeverFallsBelowATenth)
{
    C3DCameraMotion oCamera;
    oCamera.m_fSpeed = 1.0f;
    oCamera.m_fn_vChangeSpeed(0.5f);
    EXPECT_EQ(oCamera.m_fSpeed, 1.5f);
    // 1.5 - 5 would be -3.5; the speed stops at 0.1, so it never becomes zero or negative.
    oCamera.m_fn_vChangeSpeed(-5.0f);
    EXPECT_EQ(oCamera.m_fSpeed, 0.1f);
}

TEST(CameraMotionTest, RebuildOrientsByYawAndPitchAndKeepsTheInverse)
{
    C3DCameraMotion oCamera;
    oCamera.m_oPosition = {1.0f, 2.0f, 3.0f};
    oCamera.m_fYaw = g_fPi / 2;
    oCamera.m_fn_vRebuild();
    // A quarter yaw turns the forward axis (row 2) from +z to +x.
    fnExpectSamePoint(oCamera.m_oMatrix.m_fn_oGetRow(2), {1.0f, 0.0f, 0.0f});
    fnExpectSamePoint(oCamera.m_oMatrix.m_fn_oGetRow(3), {1.0f, 2.0f, 3.0f});
    const Basic_CVector oOrigin;
    Basic_CVector oBack;
    // The inverse has to take the camera's own position to the origin.
    oBack.m_fn_vMultiplyVertex(&oCamera.m_oInverse, &oCamera.m_oPosition);
    fnExpectSamePoint(oBack, oOrigin);

    oCamera.m_fYaw = 0.0f;
    oCamera.m_fPitch = g_fPi / 2;
    oCamera.m_fn_vRebuild();
    // A positive quarter pitch tips the forward axis from +z to -y.
    fnExpectSamePoint(oCamera.m_oMatrix.m_fn_oGetRow(2), {0.0f, -1.0f, 0.0f});
}

TEST(CameraMotionTest, MovesFollowTheAxesAndGiveTheVelocity)
{
    C3DCameraMotion oCamera;
    oCamera.m_fYaw = g_fPi / 2;
    oCamera.m_fn_vRebuild();
    // The move follows the camera's forward axis, which is +x after the quarter yaw, and not the
    // world's z.
    oCamera.m_fn_vMoveZ(2.0f);
    fnExpectSamePoint(oCamera.m_oPosition, {2.0f, 0.0f, 0.0f});
    // 2 units in 0.5 seconds give 4 per second. The previous position then catches up, ready for
    // the next frame.
    oCamera.m_fn_vUpdateVelocity(0.5f);
    fnExpectSamePoint(oCamera.m_oVelocity, {4.0f, 0.0f, 0.0f});
    EXPECT_EQ(oCamera.m_oPreviousPosition, oCamera.m_oPosition);

    oCamera.m_fn_vMove(0.0f, 1.0f, 0.0f);
    // With a time step this short, 1 / 0.001 would give 1000; the velocity is set to zero instead.
    oCamera.m_fn_vUpdateVelocity(0.001f);
    EXPECT_EQ(oCamera.m_oVelocity, Basic_CVector());
}

TEST(CameraMotionTest, OrbitPlacesTheEyeAroundTheTarget)
{
    C3DCameraOrbit oOrbit;
    oOrbit.m_fDistance = 10.0f;
    oOrbit.m_fHeight = 2.0f;
    const Basic_CVector oTarget(1.0f, 0.0f, 1.0f);
    const Basic_CVector oUp(0.0f, 1.0f, 0.0f);
    // A new direction is negated and flattened: looking along -z puts the eye on +z.
    const Basic_CVector oLook(0.0f, -0.5f, -1.0f);
    // The look direction becomes (0,0,1). Ten units along it from the target, then two along the
    // up vector, give (1,2,11).
    fnExpectSamePoint(oOrbit.m_fn_oOrbitEye(0.0f, &oLook, oTarget, oUp), {1.0f, 2.0f, 11.0f});
    // A quarter turn takes the eye the way the free-look yaw turns its forward axis.
    fnExpectSamePoint(oOrbit.m_fn_oOrbitEye(g_fPi / 2, nullptr, oTarget, oUp), {11.0f, 2.0f, 1.0f});
    EXPECT_FLOAT_EQ(oOrbit.m_fOrbitYaw, g_fPi / 2);
}

TEST(CameraMotionTest, OrbitPitchTurnsTheCameraAboutItsOwnXAxis)
{
    C3DCameraOrbit oOrbit;
    oOrbit.m_fOrbitPitch = g_fPi / 2;
    Basic_CMatrix oCameraToWorld;
    oCameraToWorld.m_fn_vSetRow(3, {5.0f, 6.0f, 7.0f});
    Basic_CMatrix oWorldToCamera;
    oOrbit.m_fn_vApplyPitch(&oCameraToWorld, &oWorldToCamera);
    fnExpectSamePoint(oCameraToWorld.m_fn_oGetRow(2), {0.0f, -1.0f, 0.0f});
    // The pitch turns the camera in place, so its position row must not move.
    fnExpectSamePoint(oCameraToWorld.m_fn_oGetRow(3), {5.0f, 6.0f, 7.0f});
    Basic_CVector oBack;
    const Basic_CVector oEye(5.0f, 6.0f, 7.0f);
    oBack.m_fn_vMultiplyVertex(&oWorldToCamera, &oEye);
    fnExpectSamePoint(oBack, {});
}
