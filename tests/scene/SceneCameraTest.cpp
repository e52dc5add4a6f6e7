// Cameras: orientation, screen projection, rays and the world-to-camera matrix.
#include "SceneFixtures.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

// Aims cameras at known points and compares their axes, screen points, rays and matrix with values
// worked out by hand. Screen coordinates run from 0 to 1 with y growing upward, while window
// pixels count down from the top, so going from one to the other flips y. Calls that have no
// answer, such as projecting a point behind the camera, say so by returning false. A camera under
// a parent needs the scene updated both before it is aimed and before its world direction is read.
TEST(SceneCamera, LooksAtItsTargetAndProjectsIt)
{
    Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, -10.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    const Scene_CPoint3 oDirection = spCamera->GetWorldDirection();
    EXPECT_NEAR(oDirection.x, 0.0f, 1e-5f);
    EXPECT_NEAR(oDirection.y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(oDirection.z, -0.70710678f, 1e-5f);
    EXPECT_NEAR(spCamera->GetWorldRightVector().x, 1.0f, 1e-5f);
    EXPECT_GT(spCamera->GetWorldUpVector().z, 0.0f);

    float fX = -1.0f;
    float fY = -1.0f;
    ASSERT_TRUE(spCamera->WorldPtToScreenPt({0.0f, 0.0f, 0.0f}, fX, fY));
    EXPECT_NEAR(fX, 0.5f, 1e-5f);
    EXPECT_NEAR(fY, 0.5f, 1e-5f);
    // A point to the right and above the target lands right of and above the centre.
    ASSERT_TRUE(spCamera->WorldPtToScreenPt({1.0f, 0.0f, 1.0f}, fX, fY));
    EXPECT_GT(fX, 0.5f);
    EXPECT_GT(fY, 0.5f);
    // This point is on the line of sight extended backwards, 14.14 units behind the camera, so it
    // has no projection.
    EXPECT_FALSE(spCamera->WorldPtToScreenPt({0.0f, -20.0f, 20.0f}, fX, fY));

    // The world-to-camera matrix puts the target on the depth axis at its distance.
    float afMatrix[4][4];
    spCamera->GetWorldToCameraMatrix(afMatrix);
    // The fourth column is where the matrix sends the world origin, here the target. Its distance
    // is sqrt(10 * 10 + 10 * 10) = 14.142136, and row 2 holds the depth.
    const float afTarget[3] = {afMatrix[0][3], afMatrix[1][3], afMatrix[2][3]};
    EXPECT_NEAR(afTarget[0], 0.0f, 1e-4f);
    EXPECT_NEAR(afTarget[1], 0.0f, 1e-4f);
    EXPECT_NEAR(afTarget[2], 14.142136f, 1e-4f);
    // Looking at its own position changes nothing.
    EXPECT_FALSE(spCamera->LookAtWorldPoint({0.0f, -10.0f, 10.0f}, {0.0f, 0.0f, 1.0f}));
}

TEST(SceneCamera, ViewportPlacesTheScreenPoint)
{
    Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    // The order is left, right, top, bottom, so the target lands at x = (0.5 + 1) / 2 = 0.75 and y
    // = (0.5 + 0) / 2 = 0.25.
    spCamera->SetViewPort({0.5f, 1.0f, 0.5f, 0.0f});
    float fX = 0.0f;
    float fY = 0.0f;
    ASSERT_TRUE(spCamera->WorldPtToScreenPt({10.0f, 0.0f, 0.0f}, fX, fY));
    EXPECT_NEAR(fX, 0.75f, 1e-5f);
    EXPECT_NEAR(fY, 0.25f, 1e-5f);
    // The ray through that window point (top-down pixels) is the camera's direction.
    Scene_CPoint3 oOrigin;
    Scene_CPoint3 oDirection;
    // 600 / 800 gives x = 0.75, and y from the bottom is 1 - 600 / 800 = 0.25.
    ASSERT_TRUE(spCamera->WindowPointToRay(600, 600, 800, 800, oOrigin, oDirection));
    EXPECT_NEAR(oDirection.x, 1.0f, 1e-5f);
    EXPECT_FALSE(spCamera->WindowPointToRay(0, 0, 0, 600, oOrigin, oDirection));
}

TEST(SceneCamera, WindowCentreRayIsTheDirectionForBothProjections)
{
    for (const bool bOrtho : {false, true})
    {
        Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, -10.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
        Scene_CFrustum oFrustum = spCamera->GetViewFrustum();
        oFrustum.m_bOrtho = bOrtho;
        spCamera->SetViewFrustum(oFrustum);
        Scene_CPoint3 oOrigin;
        Scene_CPoint3 oDirection;
        ASSERT_TRUE(spCamera->WindowPointToRay(400, 300, 800, 600, oOrigin, oDirection));
        EXPECT_NEAR((oDirection - spCamera->GetWorldDirection()).Length(), 0.0f, 1e-5f) << bOrtho;
        EXPECT_NEAR((oOrigin - spCamera->GetWorldTranslate()).Length(), 0.0f, 1e-5f) << bOrtho;
        // The top-left pixel's ray leans left and up.
        ASSERT_TRUE(spCamera->WindowPointToRay(0, 0, 800, 600, oOrigin, oDirection));
        // The sum shows a lean in either part: a perspective ray has it in its direction, an
        // orthographic one in its origin.
        const Scene_CPoint3 oOffset = oOrigin + oDirection - spCamera->GetWorldTranslate();
        EXPECT_LT(oOffset.Dot(spCamera->GetWorldRightVector()), 0.0f) << bOrtho;
        EXPECT_GT(oOffset.Dot(spCamera->GetWorldUpVector()), 0.0f) << bOrtho;
    }
}

TEST(SceneCamera, LooksAtUnderATurnedParent)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(1.0f));
    spRoot->SetTranslate({5.0f, 5.0f, 0.0f});
    Scene_CCamera* poCamera = new Scene_CCamera();
    spRoot->AttachChild(poCamera);
    spRoot->Update(0.0f);
    ASSERT_TRUE(poCamera->LookAtWorldPoint({5.0f, 15.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
    spRoot->Update(0.0f);
    EXPECT_NEAR(poCamera->GetWorldDirection().y, 1.0f, 1e-5f);
}
