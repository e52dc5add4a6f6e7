// The scene graph: children and parents, world placements, extra data and lit nodes.
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Checks ownership, placement and lookup in the scene graph on small hand-built scenes, with no
// state shared between tests. Objects go into nodes as raw pointers, and the parent's counted
// reference is what keeps them alive. World values are read after Update has run from the root
// down through the children. Extra data is found by name, and lights list the nodes they affect.
TEST(Scene, ChildrenHaveOneParentAndStayWhileHeld)
{
    Scene_TPointer<Scene_CNode> spFirst = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spSecond = new Scene_CNode();
    Scene_CObject* poChild = new Scene_CObject();
    poChild->SetName("child");
    spFirst->AttachChild(poChild);
    EXPECT_EQ(poChild->GetParent(), spFirst.get());
    EXPECT_EQ(poChild->GetRefCount(), 1u);
    // Moving to another parent leaves the first.
    spSecond->AttachChild(poChild);
    EXPECT_EQ(spFirst->GetChildCount(), 0);
    EXPECT_EQ(spSecond->GetChildByName("child"), poChild);
    EXPECT_EQ(poChild->GetRefCount(), 1u);
    // An index past the last child gives null, so callers can probe without checking the count
    // first.
    EXPECT_EQ(spSecond->GetAt(1), nullptr);
    EXPECT_FALSE(spFirst->DetachChild(poChild));
    // This reference must be taken before the detach. The parent holds the only other one, so
    // without it the count would reach zero and the checks on poChild below would read a freed
    // object.
    const Scene_TPointer<Scene_CObject> spHeld = poChild;
    EXPECT_TRUE(spSecond->DetachChild(poChild));
    EXPECT_EQ(poChild->GetParent(), nullptr);
    EXPECT_EQ(spHeld->GetRefCount(), 1u);
}

TEST(Scene, UpdateTurnsLocalPlacementsIntoWorldOnes)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetTranslate({10.0f, 0.0f, 0.0f});
    spRoot->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(std::numbers::pi_v<float> / 2.0f));
    Scene_CNode* poChild = new Scene_CNode();
    poChild->SetTranslate({1.0f, 0.0f, 0.0f});
    spRoot->AttachChild(poChild);
    Scene_CObject* poLeaf = new Scene_CObject();
    poLeaf->SetTranslate({0.0f, 2.0f, 3.0f});
    poChild->AttachChild(poLeaf);
    spRoot->Update(4.5f);
    // The leaf's (0, 2, 3) plus the child's (1, 0, 0) gives (1, 2, 3). The root's quarter turn
    // about z makes that (-2, 1, 3), and its translation of 10 along x gives (8, 1, 3).
    const Scene_CPoint3 oLeaf = poLeaf->GetWorldTranslate();
    EXPECT_NEAR(oLeaf.x, 8.0f, 1e-5f);
    EXPECT_NEAR(oLeaf.y, 1.0f, 1e-5f);
    EXPECT_NEAR(oLeaf.z, 3.0f, 1e-5f);
    EXPECT_EQ(poLeaf->GetNumUpdates(), 1);
    EXPECT_EQ(poLeaf->GetLastUpdateTime(), 4.5f);
}

TEST(Scene, RotationsAboutAnAxisFollowTheRightHand)
{
    const Scene_CMatrix3 oAboutX = Scene_CMatrix3::s_fn_oRotation(std::numbers::pi_v<float> / 2.0f, {1.0f, 0.0f, 0.0f});
    const Scene_CPoint3 oY = oAboutX * Scene_CPoint3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(oY.z, 1.0f, 1e-6f);
    EXPECT_NEAR(oY.y, 0.0f, 1e-6f);
    const Scene_CMatrix3 oAboutZ = Scene_CMatrix3::s_fn_oRotation(0.7f, {0.0f, 0.0f, 1.0f});
    const Scene_CMatrix3 oZ = Scene_CMatrix3::s_fn_oRotationZ(0.7f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(oAboutZ.m[i][j], oZ.m[i][j], 1e-6f);
    Scene_CPoint3 oZero;
    // A zero vector has no direction: the length 0 comes back and the vector stays zero. A
    // division by that length would leave NaN, which fails the comparison below.
    EXPECT_EQ(oZero.Unitize(), 0.0f);
    EXPECT_EQ(oZero, Scene_CPoint3());
}

TEST(Scene, ExtraDataIsFoundAndRemovedByName)
{
    Scene_TPointer<Scene_CObject> spObject = new Scene_CObject();
    spObject->AddExtraData(new Scene_CStringExtraData("instance", "spectator"));
    spObject->AddExtraData(new Scene_CExtraData("NiOptimizeKeep"));
    ASSERT_NE(spObject->GetStringExtraData("instance"), nullptr);
    EXPECT_EQ(*spObject->GetStringExtraData("instance"), "spectator");
    // The name exists but belongs to plain extra data, so the string lookup gives null while
    // GetExtraData still finds it.
    EXPECT_EQ(spObject->GetStringExtraData("NiOptimizeKeep"), nullptr);
    EXPECT_NE(spObject->GetExtraData("NiOptimizeKeep"), nullptr);
    EXPECT_TRUE(spObject->RemoveExtraData("NiOptimizeKeep"));
    EXPECT_FALSE(spObject->RemoveExtraData("NiOptimizeKeep"));
    EXPECT_EQ(spObject->GetExtraDataSize(), 1);
}

TEST(Scene, LightsKeepTheNodesTheyLightOnce)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CLight> spLight = new Scene_CLight();
    EXPECT_TRUE(spLight->AttachAffectedNode(spRoot.get()));
    EXPECT_FALSE(spLight->AttachAffectedNode(spRoot.get()));
    EXPECT_EQ(spLight->GetAffectedNodes().size(), 1u);
    // The count is still 1 after attaching, so being in a light's list does not keep a node alive.
    EXPECT_EQ(spRoot->GetRefCount(), 1u);
    EXPECT_TRUE(spLight->DetachAffectedNode(spRoot.get()));
    EXPECT_FALSE(spLight->DetachAffectedNode(spRoot.get()));
    EXPECT_EQ(spLight->AsLight(), spLight.get());
    EXPECT_EQ(spRoot->AsLight(), nullptr);
}
