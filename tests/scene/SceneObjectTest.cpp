// Scene objects: placements with scale, bounds, kinds, names, walks, child slots and extra data.
#include "SceneFixtures.h"
#include "scene/LODNode.h"
#include "scene/Node.h"
#include "scene/TextureEffect.h"

#include <gtest/gtest.h>

#include <numbers>

// Builds small trees by hand, updates or edits them, and checks what the scene objects then
// report. Nodes are held by a smart pointer at the root, while children are kept as raw pointers
// that stay usable as long as a tree or smart pointer holds them. World placements, bounds and
// controller times are read after an update, since setters change local values and the update
// carries them through the tree. Child slots, names, kinds and extra data answer at once. The
// later tests cover links that have to be undone or re-aimed when an object is cloned, detached or
// destroyed.
TEST(SceneObject, ScaledTurnedParentPlacesChildAndBoundsIt)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetTranslate({10.0f, 0.0f, 0.0f});
    // A quarter turn about z takes the child's +x offset to +y. With the scale of 2, its (1, 0, 0)
    // becomes (0, 2, 0), and the root's translation makes that (10, 2, 0), the values expected
    // below.
    spRoot->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(std::numbers::pi_v<float> / 2.0f));
    spRoot->SetScale(2.0f);
    Scene_CTriShape* poChild = SceneTest_fnMakeQuad(0.0f);
    poChild->SetTranslate({1.0f, 0.0f, 0.0f});
    spRoot->AttachChild(poChild);
    Scene_CObject* poFar = new Scene_CObject();
    poFar->SetTranslate({0.0f, 0.0f, 30.0f});
    spRoot->AttachChild(poFar);
    spRoot->Update(0.0f);
    EXPECT_NEAR(poChild->GetWorldTranslate().x, 10.0f, 1e-5f);
    EXPECT_NEAR(poChild->GetWorldTranslate().y, 2.0f, 1e-5f);
    EXPECT_NEAR(poChild->GetWorldTranslate().z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(poChild->GetWorldScale(), 2.0f);
    // The quad's radius (half its diagonal) doubles with the scale.
    EXPECT_NEAR(poChild->GetWorldBound().GetRadius(), std::numbers::sqrt2_v<float>, 1e-5f);
    for (const Scene_CObject* poObject : {static_cast<Scene_CObject*>(poChild), poFar})
    {
        const Scene_CBound& roInner = poObject->GetWorldBound();
        // A sphere lies inside another when the distance between the centres plus the inner radius
        // does not exceed the outer radius. The tolerance takes up float rounding.
        const float fReach = (roInner.GetCenter() - spRoot->GetWorldBound().GetCenter()).Length() + roInner.GetRadius();
        EXPECT_LE(fReach, spRoot->GetWorldBound().GetRadius() + 1e-4f);
    }
    // Moving one child and updating it alone widens the parent's bound too.
    poFar->SetTranslate({0.0f, 0.0f, 300.0f});
    // Only the child is updated, so the new extent has to travel up to the root. The offset of 300
    // is scaled to 600 in the world while the quad stays at z = 0, so a sphere around both needs a
    // radius of at least about 300.
    poFar->Update(0.0f);
    EXPECT_GE(spRoot->GetWorldBound().GetRadius(), 299.0f);
    // A fixed bound replaces the computed one.
    spRoot->SetFixedBound(Scene_CBound({0.0f, 0.0f, 0.0f}, 1.0f));
    // The fixed bound is given in the node's own space and goes through its world transform on
    // update: radius 1 times scale 2 gives 2, although the far child lies well outside it.
    spRoot->Update(0.0f);
    EXPECT_FLOAT_EQ(spRoot->GetWorldBound().GetRadius(), 2.0f);
}

TEST(SceneObject, KindsAnswerForTheirAncestorsAndByName)
{
    // Held as the base type, so the answers below must come from the object's own kind and not
    // from the pointer's type.
    Scene_TPointer<Scene_CObject> spLOD = new Scene_CLODNode();
    EXPECT_TRUE(spLOD->IsKindOf(Scene_CNode::s_oKind));
    EXPECT_TRUE(spLOD->IsKindOf(Scene_CObject::s_oKind));
    EXPECT_FALSE(spLOD->IsExactKind(Scene_CNode::s_oKind));
    EXPECT_FALSE(spLOD->IsKindOf(Scene_CGeometry::s_oKind));
    EXPECT_NE(Scene_fn_poDynamicCast<Scene_CNode>(spLOD.get()), nullptr);
    EXPECT_EQ(Scene_fn_poDynamicCast<Scene_CTriShape>(spLOD.get()), nullptr);
    EXPECT_EQ(Scene_CKind::s_fn_poFind("LODNode"), &Scene_CLODNode::s_oKind);
    // A kind another subsystem declares is found by its name and derives from its parent.
    static const Scene_CKind s_oPond("CPond", &Scene_CNode::s_oKind);
    // The lookup returns the address of the declared kind itself. That is why it has static
    // storage: the address stays valid for lookups made after this test ends.
    EXPECT_EQ(Scene_CKind::s_fn_poFind("CPond"), &s_oPond);
    EXPECT_TRUE(s_oPond.IsKindOf(Scene_CObject::s_oKind));
    EXPECT_EQ(Scene_CKind::s_fn_poFind("NoSuchKind"), nullptr);
}

// Two objects share the name "twin" at different depths, so the result shows the search order: a
// child's whole subtree is searched before the next sibling. The starting object counts as well,
// as the search for "root" shows.
TEST(SceneObject, NamesAreFoundInPreOrderAndWalksStop)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("root");
    Scene_CNode* poA = new Scene_CNode();
    poA->SetName("a");
    Scene_CObject* poDeep = new Scene_CObject();
    poDeep->SetName("twin");
    poA->AttachChild(poDeep);
    spRoot->AttachChild(poA);
    Scene_CObject* poShallow = new Scene_CObject();
    poShallow->SetName("twin");
    spRoot->AttachChild(poShallow);
    // Pre-order: the twin under "a" comes before the root's own child.
    EXPECT_EQ(spRoot->GetObjectByName("twin"), poDeep);
    EXPECT_EQ(spRoot->GetObjectByName("root"), spRoot.get());
    EXPECT_EQ(spRoot->GetObjectByName("none"), nullptr);

    std::vector<std::string> vecVisited;
    const bool bWhole = spRoot->Walk([&](Scene_CObject& _roObject) {
        vecVisited.push_back(_roObject.GetName());
        // Returning false ends the whole walk, not just the current branch: after the first "twin"
        // the root's second child is never visited, and Walk itself returns false.
        return _roObject.GetName() != "twin";
    });
    EXPECT_FALSE(bWhole);
    EXPECT_EQ(vecVisited, (std::vector<std::string>{"root", "a", "twin"}));
}

TEST(SceneObject, ChildSlotsMayBeEmpty)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CObject* poThird = new Scene_CObject();
    // Setting a slot past the end grows the list: index 2 on an empty node gives three slots, with
    // 0 and 1 empty. The return value is the slot's former child, here null.
    EXPECT_EQ(spRoot->SetAt(2, poThird), nullptr);
    EXPECT_EQ(spRoot->GetChildCount(), 3);
    EXPECT_EQ(spRoot->GetAt(0), nullptr);
    EXPECT_EQ(poThird->GetParent(), spRoot.get());
    // Attaching fills the first empty slot.
    Scene_CObject* poFirst = new Scene_CObject();
    spRoot->AttachChild(poFirst);
    EXPECT_EQ(spRoot->GetAt(0), poFirst);
    // The returned pointer is kept because the node gives up its hold on the child here. Without
    // it, poThird could be destroyed before the checks below read it.
    const Scene_TPointer<Scene_CObject> spOld = spRoot->DetachChildAt(2);
    EXPECT_EQ(spOld.get(), poThird);
    EXPECT_EQ(poThird->GetParent(), nullptr);
    EXPECT_EQ(spRoot->GetAt(2), nullptr);
    // Updating and walking pass over the empty slots.
    spRoot->Update(0.0f);
    int iVisited = 0;
    // The counter is raised before the comparison, so the result is true each time and the walk
    // runs to its end. It counts the root and poFirst, which makes 2.
    spRoot->Walk([&](Scene_CObject&) { return ++iVisited > 0; });
    EXPECT_EQ(iVisited, 2);
    // An index outside the list, past the end or negative, gives null and does not grow the list
    // or fail.
    EXPECT_EQ(spRoot->DetachChildAt(7), nullptr);
    EXPECT_EQ(spRoot->SetAt(-1, nullptr), nullptr);
}

TEST(SceneObject, ChildAttachedAgainToItsOwnNodeKeepsEverySibling)
{
    // Slots: a, b, empty, c. Attaching a again takes its slot out first (b, empty, c): it fills
    // the empty slot without putting c out.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CObject* apoChildren[3];
    for (int i = 0; i < 3; ++i)
    {
        apoChildren[i] = new Scene_CObject();
        apoChildren[i]->SetName(std::string(1, static_cast<char>('a' + i)));
    }
    spRoot->SetAt(0, apoChildren[0]);
    spRoot->SetAt(1, apoChildren[1]);
    spRoot->SetAt(3, apoChildren[2]);
    // The order inside the attach matters. Were the empty slot looked up first, it would be index
    // 2; taking a out then shifts the list to b, empty, c, and index 2 would be c's slot, so c
    // would be overwritten.
    spRoot->AttachChild(apoChildren[0]);
    // Fatal on failure, because the next checks dereference the three slots.
    ASSERT_EQ(spRoot->GetChildCount(), 3);
    EXPECT_EQ(spRoot->GetAt(0)->GetName(), "b");
    EXPECT_EQ(spRoot->GetAt(1)->GetName(), "a");
    EXPECT_EQ(spRoot->GetAt(2)->GetName(), "c");
    // Being in a slot is not enough: c must also still name the root as its parent.
    EXPECT_EQ(apoChildren[2]->GetParent(), spRoot.get());
}

// Lookups by name return the base type, so each check casts to the value kind that was stored. The
// string lookup also checks the kind: "count" exists but holds an integer, so it gives null. Five
// entries take the indices 0 to 4, which makes 5 the first index past the end.
TEST(SceneObject, ExtraDataOfEveryValueKind)
{
    Scene_TPointer<Scene_CObject> spObject = new Scene_CObject();
    spObject->AddExtraData(new Scene_CIntegerExtraData("count", 7));
    spObject->AddExtraData(new Scene_CFloatExtraData("weight", 0.25f));
    spObject->AddExtraData(new Scene_CFloatsExtraData("curve", {1.0f, 2.0f}));
    spObject->AddExtraData(new Scene_CStringExtraData("instance", "spectator"));
    spObject->AddExtraData(new Scene_CExtraData("NiOptimizeKeep"));
    EXPECT_EQ(dynamic_cast<Scene_CIntegerExtraData*>(spObject->GetExtraData("count"))->GetValue(), 7);
    EXPECT_FLOAT_EQ(dynamic_cast<Scene_CFloatExtraData*>(spObject->GetExtraData("weight"))->GetValue(), 0.25f);
    EXPECT_EQ(dynamic_cast<Scene_CFloatsExtraData*>(spObject->GetExtraData("curve"))->GetValue().size(), 2u);
    EXPECT_EQ(*spObject->GetStringExtraData("instance"), "spectator");
    EXPECT_EQ(spObject->GetStringExtraData("count"), nullptr);
    EXPECT_NE(spObject->GetExtraData("NiOptimizeKeep"), nullptr);
    EXPECT_EQ(spObject->GetExtraDataAt(5), nullptr);
}

namespace
{
// A minimal controller for the tests. It accepts geometry as a target and refuses nodes and null,
// and it clones itself by copy construction, so a clone begins with the original's values until it
// is aimed at its new target.
class SceneObjectCountingController : public Scene_CTimeController
{
public:
    Scene_CTimeController* CreateClone() const override { return new SceneObjectCountingController(*this); }
    void OnPreDisplay() override { ++m_iPreDisplays; }
    bool TargetIsRequiredType(const Scene_CObject* _poTarget) const override
    {
        return _poTarget != nullptr && _poTarget->IsKindOf(Scene_CGeometry::s_oKind);
    }
    int m_iPreDisplays = 0;
};
} // namespace

TEST(SceneObject, ControllersAreAimedAtTheirTargetAndClonedWithIt)
{
    Scene_TPointer<Scene_CTriShape> spShape = SceneTest_fnMakeQuad(5.0f);
    auto* poController = new SceneObjectCountingController();
    spShape->AddController(poController);
    EXPECT_EQ(poController->GetTarget(), spShape.get());
    EXPECT_TRUE(poController->TargetIsRequiredType(spShape.get()));
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    EXPECT_FALSE(poController->TargetIsRequiredType(spNode.get()));
    // One update of the shape runs its controller once and hands it the scene time.
    spShape->Update(3.0f);
    EXPECT_EQ(poController->GetNumUpdates(), 1);
    EXPECT_FLOAT_EQ(poController->GetLastTime(), 3.0f);
    const Scene_TPointer<Scene_CObject> spClone = spShape->Clone();
    ASSERT_EQ(spClone->GetControllers().size(), 1u);
    EXPECT_NE(spClone->GetControllers()[0].get(), poController);
    // The copied controller must point at the cloned shape. If it kept the original's target,
    // updating the clone would drive the original.
    EXPECT_EQ(spClone->GetControllers()[0]->GetTarget(), spClone.get());
    // A selective update skips a subtree whose flag is off.
    spNode->AttachChild(spShape.get());
    spShape->SetSelectiveUpdate(false);
    spNode->UpdateSelected(4.0f);
    EXPECT_EQ(poController->GetNumUpdates(), 1);
    spShape->SetSelectiveUpdate(true);
    // The same time is passed again on purpose: the skipped pass did not reach the controller, so
    // this one must raise the count from 1 to 2.
    spNode->UpdateSelected(4.0f);
    EXPECT_EQ(poController->GetNumUpdates(), 2);
}

TEST(SceneObject, EffectsReachTheGeometryBelowTheirNodes)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CNode* poLit = new Scene_CNode();
    spRoot->AttachChild(poLit);
    Scene_CTriShape* poInside = SceneTest_fnMakeQuad(0.0f);
    poLit->AttachChild(poInside);
    Scene_CTriShape* poOutside = SceneTest_fnMakeQuad(0.0f);
    spRoot->AttachChild(poOutside);
    Scene_TPointer<Scene_CLight> spSun = new Scene_CLight(Scene_CLight::eDirectional);
    Scene_TPointer<Scene_CTextureEffect> spSky = new Scene_CTextureEffect();
    spSun->AttachAffectedNode(spRoot.get());
    spSky->AttachAffectedNode(poLit);
    // Attaching to the same node twice is refused and leaves a single entry in the node's list.
    EXPECT_FALSE(spSky->AttachAffectedNode(poLit));
    EXPECT_EQ(poLit->GetEffects(), std::vector<Scene_CDynamicEffect*>{spSky.get()});

    // The order is part of the result: effects of the nearest node come first, then those of the
    // nodes above it.
    const std::vector<Scene_CDynamicEffect*> vecBoth = {spSky.get(), spSun.get()};
    EXPECT_EQ(Scene_CNode::s_fn_vecGetEffectsReaching(*poInside), vecBoth);
    EXPECT_EQ(Scene_CNode::s_fn_vecGetEffectsReaching(*poOutside), std::vector<Scene_CDynamicEffect*>{spSun.get()});
    // The sun is attached to the root itself, yet the answer is empty, because effects are
    // gathered for geometry and the root is a plain node.
    EXPECT_TRUE(Scene_CNode::s_fn_vecGetEffectsReaching(*spRoot).empty());

    // A node that goes takes itself out of its effects, and an effect out of its nodes.
    spRoot->DetachChild(poLit);
    EXPECT_TRUE(spSky->GetAffectedNodes().empty());
    // Drops the last reference to the light. Nodes list their effects as plain pointers, so the
    // light has to leave the root's list as it is destroyed, or the root would keep a dangling
    // pointer.
    spSun = nullptr;
    EXPECT_TRUE(spRoot->GetEffects().empty());
    EXPECT_TRUE(Scene_CNode::s_fn_vecGetEffectsReaching(*poOutside).empty());
}
