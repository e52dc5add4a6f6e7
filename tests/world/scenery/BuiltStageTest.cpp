// What the view keeps of a built stage: its animated nodes, collected from a subtree and moved on
// together.
#include "scene/Geometry.h"
#include "scene/Node.h"
#include "scene/TimeController.h"
#include "world/scenery/BuiltStage.h"

#include <gtest/gtest.h>

#include <vector>

// Builds a root holding a flag node with a controller, a child inside the flag with its own
// controller, and two bare geometries, then collects and updates. The list stops at the flag:
// updating the flag already reaches its child, so listing both would move the child twice.
// Collected nodes are borrowed, so the root must stay alive while the list is used.
TEST(BuiltStage, AnimatedNodesAreCollectedWithoutTheirChildrenNotHeldAndUpdatedTogether)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CNode* poFlag = new Scene_CNode();
    Scene_TPointer<Scene_CTimeController> spWave = new Scene_CTimeController();
    poFlag->AddController(spWave.get());
    Scene_CObject* poInside = new Scene_CObject();
    Scene_TPointer<Scene_CTimeController> spInner = new Scene_CTimeController();
    poInside->AddController(spInner.get());
    poFlag->AttachChild(poInside);
    spRoot->AttachChild(poFlag);
    Scene_CGeometry* poSmoke = new Scene_CGeometry(64, true);
    spRoot->AttachChild(poSmoke);
    spRoot->AttachChild(new Scene_CGeometry(300));

    World_SBuiltStage oBuilt;
    // Read after the flag is attached, so the parent's reference is already counted and a rise
    // could come only from the collecting.
    const unsigned int uiFlagReferences = poFlag->GetRefCount();
    oBuilt.fnCollectAnimatedNodes(spRoot.get());
    EXPECT_EQ(oBuilt.m_vecAnimatedNodes, (std::vector<Scene_CObject*>{poFlag, poSmoke}));
    EXPECT_EQ(poFlag->GetRefCount(), uiFlagReferences);
    oBuilt.fnUpdateAnimatedNodes(2.5f);
    EXPECT_EQ(spWave->GetNumUpdates(), 1);
    EXPECT_EQ(spWave->GetLastTime(), 2.5f);
    // The flag's update moves what it holds, once.
    EXPECT_EQ(spInner->GetNumUpdates(), 1);
    EXPECT_EQ(poSmoke->GetLastUpdateTime(), 2.5f);
}
