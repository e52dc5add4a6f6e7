// The forest controller over small species files: the options, the models loaded per kit, the
// card groups, the rows of trees along strips, the live trees shown nearest first and a failed
// load.
#include "SceneryTestSupport.h"

#include "scene/Camera.h"
#include "stage/ForestDesc.h"
#include "world/scenery/ForestController.h"
#include "world/treekit/TreeSpeciesText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

// Each test starts from species files written to the data folder, a description whose kits draw on
// them, and an empty "Forests" node. A controller is made under a forests option, loads a kit, and
// then receives cards, strips or live trees by slot number; live trees also need Finalize, a
// camera and Update before any is shown. The option, the builder's camera and the shared tree
// state outlive a controller, so they are put back between tests.
class ForestControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TreeKit_CTree::ResetShared();
        fnUseWorkingFolderAsData();
        // Ghost gets no file although the description names it, so a kit that uses it fails when
        // its turn comes.
        for (const char* szName : {"Oak", "Fir", "Elm"})
            fnWriteDataFile(std::string("Blocs/Trees/") + szName + "/" + szName + ".spt", fnSpeciesText());
        // The order of trees in a kit gives the slot numbers the tests pass later: with one model
        // a species, "Kit" has Oak in slot 0 and Fir in slot 1. Elm has only Seed1, which matters
        // once two models a species are asked for. A failed assertion here keeps the test body
        // from running.
        ASSERT_TRUE(m_oDesc.LoadXmlText(R"(<ForestDesc DefaultKit="Kit"><Trees>
              <Tree Name="Oak" Radius="4" Shadow="5" Seed1="1" Seed2="2"/>
              <Tree Name="Fir" Radius="2" Shadow="3" Seed1="3" Seed2="4"/>
              <Tree Name="Elm" Radius="3" Shadow="4" Seed1="5"/>
              <Tree Name="Ghost" Radius="3" Shadow="4" Seed1="6" Seed2="7"/></Trees>
            <Kits><Kit Name="Kit"><KitClimat><Tree Name="Oak" Proportion="1"/><Tree Name="Fir" Proportion="1"/></KitClimat></Kit>
                  <Kit Name="Three"><KitClimat><Tree Name="Oak" Proportion="1"/><Tree Name="Fir" Proportion="1"/><Tree Name="Elm" Proportion="1"/></KitClimat></Kit>
                  <Kit Name="Haunted"><KitClimat><Tree Name="Oak" Proportion="1"/><Tree Name="Ghost" Proportion="1"/></KitClimat></Kit></Kits>
            </ForestDesc>)"));
        m_spForests->SetName("Forests");
    }
    // Runs after a failed test too, so one test's option or camera cannot leak into the next. The
    // test's own camera pointer is already gone by now, which is why the builder's camera is
    // cleared here.
    void TearDown() override
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
        ForestController_SetBuilderCamera(nullptr);
        TreeKit_CTree::ResetShared();
    }

    // A controller of the forests option, aimed at the "Forests" node.
    std::unique_ptr<ForestController> fnController(int _iOption)
    {
        // The option has to be set before the controller is made: the live tree and seed limits
        // can be read from a controller right after construction. It stays in force until
        // TearDown, also for controllers a test makes by itself.
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, _iOption);
        auto poController = std::make_unique<ForestController>();
        poController->SetTarget(m_spForests.get());
        Scene_CLight oSun;
        oSun.SetColor({0.8f, 0.8f, 0.8f});
        poController->SetLighting(oSun);
        return poController;
    }

    // A camera at (0, 0, 100) looking down, seeing about [-50, 50] on both axes at the ground.
    static Scene_TPointer<Scene_CCamera> fnTopCamera()
    {
        Scene_TPointer<Scene_CCamera> spCamera(new Scene_CCamera());
        Scene_CFrustum oFrustum;
        // The ground lies 100 from the eye, so a far plane at 200 keeps the trees on it in range.
        oFrustum.m_fFar = 200.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({0.0f, 0.0f, 100.0f});
        spCamera->Update();
        // The camera looks straight down, so z cannot serve as the up direction and y is given
        // instead. The place is updated before aiming, because the aim depends on where the camera
        // stands in the world, and the update after it carries the new rotation.
        EXPECT_TRUE(spCamera->LookAtWorldPoint({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
        spCamera->Update();
        return spCamera;
    }

    ForestDesc m_oDesc;
    // Held by the fixture, so the node outlives the controllers that the test bodies aim at it.
    Scene_TPointer<Scene_CNode> m_spForests = new Scene_CNode();
    SceneryReports m_oReports;
};

} // namespace

// Only options 2 and 3 give live trees, 40 and 80, and only 3 asks for two models a species; 4
// gives the same values as 0 and 1.
TEST_F(ForestControllerTest, TheForestsOptionSetsTheLiveTreesAndModelsOfASpecies)
{
    struct SCase
    {
        int m_iOption;
        int m_iMaxLive;
        int m_iSeeds;
    };
    for (const SCase& roCase : {SCase{0, 0, 1}, SCase{1, 0, 1}, SCase{2, 40, 1}, SCase{3, 80, 2}, SCase{4, 0, 1}})
    {
        std::unique_ptr<ForestController> poController = fnController(roCase.m_iOption);
        EXPECT_EQ(poController->GetMaxLiveTrees(), roCase.m_iMaxLive) << roCase.m_iOption;
        EXPECT_EQ(poController->GetNumSeedsByTree(), roCase.m_iSeeds) << roCase.m_iOption;
        EXPECT_STREQ(poController->GetTypeName(), "ForestController");
        EXPECT_FALSE(poController->RegisterStreamables());
    }
    Scene_TPointer<Scene_CCamera> spCamera = fnTopCamera();
    // Set before the next controller is made, since a controller takes the builder's camera at
    // construction and no SetCamera call follows.
    ForestController_SetBuilderCamera(spCamera.get());
    EXPECT_EQ(fnController(2)->GetCamera(), spCamera.get());
}

// The two trees stand well inside the camera's view, so an empty visible list comes from the
// option and not from culling.
TEST_F(ForestControllerTest, WithoutLiveTreesNoInstanceIsMadeAndUpdateDoesNothing)
{
    std::unique_ptr<ForestController> poController = fnController(1);
    ASSERT_NE(poController->LoadRessources(m_oDesc, "Kit", {}), nullptr);
    ASSERT_EQ(poController->GetModels().size(), 2u);
    for (const ForestTreeModel* poModel : poController->GetModels())
    {
        // One wrapper is kept even without live trees: the model's size is read from it, as the
        // strip test does for the height.
        EXPECT_EQ(poModel->m_vecWrappers.size(), 1u);
        EXPECT_TRUE(poModel->m_vecLiveNodes.empty());
    }
    EXPECT_EQ(poController->GetAllTreesNode()->GetChildCount(), 0);
    poController->CreateLiveGroup({{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}}, 0);
    poController->Finalize();
    Scene_TPointer<Scene_CCamera> spCamera = fnTopCamera();
    poController->SetCamera(spCamera.get());
    poController->Update(1.0f, m_spForests.get());
    EXPECT_TRUE(poController->GetVisible().empty());
    EXPECT_EQ(poController->GetDisplayNode()->GetChildCount(), 0);
}

// With two seeds a species, the slots run species by species: Oak 0 and 1, Fir 2 and 3, Elm 4 and
// 5. The set {1, 2} names the kit's trees by position and so leaves Oak out, but its slots still
// exist, so the numbers of the others do not shift.
TEST_F(ForestControllerTest, ModelsAreLoadedPerSpeciesAndSeedAndUnusedSlotsTakeTheFirstModel)
{
    std::unique_ptr<ForestController> poController = fnController(3);
    // An unknown kit gives null and loads nothing, and the same controller can still load a real
    // kit afterwards.
    EXPECT_EQ(poController->LoadRessources(m_oDesc, "Nowhere", {}), nullptr);
    EXPECT_TRUE(poController->GetModels().empty());

    // Elm has a single seed: reported, and its second model takes that seed again.
    ASSERT_EQ(poController->LoadRessources(m_oDesc, "Three", {1, 2}), m_oDesc.GetKit("Three"));
    EXPECT_TRUE(m_oReports.m_fn_bRaised("not enough seeds (Elm)"));
    const std::vector<ForestTreeModel*>& rvecModels = poController->GetModels();
    ASSERT_EQ(rvecModels.size(), 6u);
    EXPECT_EQ(rvecModels[2]->m_strName, "Fir");
    EXPECT_FLOAT_EQ(rvecModels[2]->TreeFootprintSize, 2.0f);
    EXPECT_FLOAT_EQ(rvecModels[2]->TreeShadeSize, 3.0f);
    // Fir has two seeds, 3 and 4, so its slots hold two different models.
    EXPECT_NE(rvecModels[2], rvecModels[3]);
    EXPECT_EQ(rvecModels[4]->m_strName, "Elm");
    EXPECT_EQ(rvecModels[5]->m_strName, "Elm");
    // Oak is outside the used set: both its slots hold the first model loaded.
    EXPECT_EQ(rvecModels[0], rvecModels[2]);
    EXPECT_EQ(rvecModels[1], rvecModels[2]);

    const ForestTreeModel& roFir = *rvecModels[2];
    // One wrapper for each live tree the option allows. The first is the tree itself, the later
    // ones instances.
    ASSERT_EQ(roFir.m_vecWrappers.size(), 80u);
    EXPECT_FALSE(roFir.m_vecWrappers[0]->IsInstance());
    EXPECT_TRUE(roFir.m_vecWrappers[79]->IsInstance());
    ASSERT_EQ(roFir.m_vecLiveNodes.size(), 80u);
    // The literal is split after the degree sign because a hex escape takes every hex digit that
    // follows: "\xb01" would be read as one character too large for a char.
    EXPECT_EQ(roFir.m_vecLiveNodes[0]->GetName(), "Live tree n\xb0" "1");
    EXPECT_EQ(roFir.m_vecLiveNodes[79]->GetName(), "Live tree n\xb0" "80");
    EXPECT_EQ(roFir.m_vecLiveNodes[0]->GetAt(0), roFir.m_vecWrappers[0]->GetBranchNode().get());
    // Four models were really loaded, two Fir and two Elm, at 80 trees each, which makes 320. The
    // Oak slots share a model and add none.
    EXPECT_EQ(poController->GetAllTreesNode()->GetChildCount(), 4 * 80);
    EXPECT_EQ(poController->GetAllTreesNode()->GetParent(), m_spForests.get());
    // The node hangs under the target but is culled, so loading alone puts no tree on screen.
    EXPECT_TRUE(poController->GetAllTreesNode()->GetAppCulled());
    // The controller goes: each model once (the sanitizer sees a second delete).
}

// Oak loads and Ghost does not, so the call returns null while slot 0 stays usable and slot 1 has
// no model. The two trees of slot 1 are nearer than the Oak, so showing must step over them and go
// on to reach it.
TEST_F(ForestControllerTest, AFailedLoadEndsTheLoadingAndKeepsTheModelsBefore)
{
    std::unique_ptr<ForestController> poController = fnController(2);
    EXPECT_EQ(poController->LoadRessources(m_oDesc, "Haunted", {}), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("ST ressource creation failed. (Ghost)"));
    ASSERT_EQ(poController->GetModels().size(), 1u);
    EXPECT_EQ(poController->GetModels()[0]->m_strName, "Oak");

    // Live trees of the slot that never came are seen but never shown.
    poController->CreateLiveGroup({{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}}, 1);
    poController->CreateLiveGroup({{6.0f, 0.0f, 0.0f}}, 0);
    poController->Finalize();
    Scene_TPointer<Scene_CCamera> spCamera = fnTopCamera();
    poController->SetCamera(spCamera.get());
    // The second time is earlier than the first: going back must still leave one shown tree,
    // neither none nor two.
    for (float fTime : {1.0f, 0.0f})
        poController->Update(fTime, m_spForests.get());
    EXPECT_EQ(poController->GetVisible().size(), 3u);
    EXPECT_EQ(poController->GetDisplayNode()->GetChildCount(), 1);
}

TEST_F(ForestControllerTest, TreeGroupsMergeCardsAndRestartTheirDrawsEachGroup)
{
    std::unique_ptr<ForestController> poController = fnController(1);
    ASSERT_NE(poController->LoadRessources(m_oDesc, "Kit", {}), nullptr);
    // An empty list makes no node and no group, so there is never a shape without vertices.
    poController->CreateTreeGroup({}, 0);
    EXPECT_EQ(poController->GetGroupNode()->GetChildCount(), 0);
    EXPECT_TRUE(poController->GetTreeGroups().empty());

    // 4000 trees over 800 x 500 m: more than a group holds, so the quad tree splits them, and
    // wider than a block of ground, so each group is cut into the blocks its trees stand on.
    std::vector<Scene_CPoint3> vecPositions;
    // Rows of 80 trees, 10 m apart: tree 0 stands at (-5, 0) and tree 3999 at (79 * 10 - 5, 49 *
    // 10) = (785, 490). The shift of -5 puts one column west of zero.
    for (int i = 0; i < 4000; ++i)
        vecPositions.push_back({static_cast<float>(i % 80) * 10.0f - 5.0f, static_cast<float>(i / 80) * 10.0f, 0.0f});
    poController->CreateTreeGroup(vecPositions, 0);
    // One call adds one child, however many groups the trees are split into beneath it.
    ASSERT_EQ(poController->GetGroupNode()->GetChildCount(), 1);
    EXPECT_EQ(poController->GetGroupNode()->GetAt(0)->GetName(), "Tree Group");
    EXPECT_EQ(poController->GetGroupNode()->GetParent(), m_spForests.get());
    std::size_t uiTrees = 0;
    std::set<std::pair<int, int>> setBlocks;
    // Rounds down rather than towards zero: a cast alone would put x = -5 in block 0 together with
    // x = 5 and hide a group that straddles the two blocks.
    const auto fnBlock = [](const Scene_CPoint3& _roTree) {
        return std::make_pair(static_cast<int>(std::floor(_roTree.x / ForestTreeGroup::s_fBlockSize)),
                              static_cast<int>(std::floor(_roTree.y / ForestTreeGroup::s_fBlockSize)));
    };
    for (const std::unique_ptr<ForestTreeGroup>& rpoGroup : poController->GetTreeGroups())
    {
        uiTrees += rpoGroup->GetPositions().size();
        const Scene_CTriShape& roShape = *rpoGroup->GetShape();
        EXPECT_EQ(roShape.GetShaderName(), "FixedFunction");
        EXPECT_EQ(roShape.GetVertexCount(), static_cast<int>(4 * rpoGroup->GetPositions().size()));
        EXPECT_GT(rpoGroup->GetBound().GetRadius(), 0.0f);
        // One block a group (the trees west of x = 0 in blocks of their own), its bound no
        // wider than the block and a card.
        ASSERT_FALSE(rpoGroup->GetPositions().empty());
        const std::pair<int, int> pairBlock = fnBlock(rpoGroup->GetPositions().front());
        for (const Scene_CPoint3& roTree : rpoGroup->GetPositions())
            EXPECT_EQ(fnBlock(roTree), pairBlock);
        setBlocks.insert(pairBlock);
        // The half diagonal of a square block is about 0.71 of its side, so 0.75 leaves a little
        // room, and the 20 m are for cards that reach past the trees' places.
        EXPECT_LT(rpoGroup->GetBound().GetRadius(), 0.75f * ForestTreeGroup::s_fBlockSize + 20.0f);
    }
    // The sum over the groups shows that the splitting neither lost a tree nor put one in two
    // groups.
    EXPECT_EQ(uiTrees, 4000u);
    EXPECT_EQ(setBlocks.size(), 5u * 2u) << "x from -5 to 785 in blocks -1 to 3, y to 490 in blocks 0 and 1";

    // Two groups of one size elsewhere: the same cards, moved.
    const std::size_t uiBefore = poController->GetTreeGroups().size();
    poController->CreateTreeGroup({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}}, 0);
    poController->CreateTreeGroup({{500.0f, 0.0f, 0.0f}, {510.0f, 0.0f, 0.0f}}, 0);
    // Each pair of trees stays within one block, so each call adds exactly one group and the two
    // can be found by index from uiBefore.
    ASSERT_EQ(poController->GetTreeGroups().size(), uiBefore + 2);
    const Scene_CGeometryData& roFirst = *poController->GetTreeGroups()[uiBefore]->GetShape()->GetTriData();
    const Scene_CGeometryData& roSecond = *poController->GetTreeGroups()[uiBefore + 1]->GetShape()->GetTriData();
    ASSERT_EQ(roFirst.GetVertexCount(), 8);
    ASSERT_EQ(roSecond.GetVertexCount(), 8);
    for (int k = 0; k < 8; ++k)
    {
        // With the 500 m taken off, equal corners mean equal draws. If the draws ran on from one
        // group to the next, the second pair would differ in shape and not only in place.
        const Scene_CPoint3 oMoved = roSecond.m_vecPositions[static_cast<std::size_t>(k)] - Scene_CPoint3(500.0f, 0.0f, 0.0f);
        const Scene_CPoint3& roOriginal = roFirst.m_vecPositions[static_cast<std::size_t>(k)];
        EXPECT_NEAR(oMoved.x, roOriginal.x, 1e-3f) << k;
        EXPECT_NEAR(oMoved.y, roOriginal.y, 1e-3f) << k;
        EXPECT_NEAR(oMoved.z, roOriginal.z, 1e-3f) << k;
    }
}

namespace {

// The strip shapes under the strips node, in their order.
std::vector<const Scene_CTriShape*> fnStripShapes(Scene_CNode& _roStrips)
{
    // The pointers are borrowed from the strips node and last only as long as it keeps its shapes.
    std::vector<const Scene_CTriShape*> vecShapes;
    _roStrips.Walk([&vecShapes](Scene_CObject& _roObject) {
        if (const auto* poShape = dynamic_cast<const Scene_CTriShape*>(&_roObject))
            vecShapes.push_back(poShape);
        return true;
    });
    return vecShapes;
}

} // namespace

// The strip's third value counts trees, not metres: 3.5 trees over 35 m makes each 10 m wide. The
// part tree takes a card of its own, so there are four cards, 16 vertices and 8 triangles.
TEST_F(ForestControllerTest, AStripIsARowOfTreesEachCutFromOneSideViewOfTheBillboardPicture)
{
    std::unique_ptr<ForestController> poController = fnController(1);
    ASSERT_NE(poController->LoadRessources(m_oDesc, "Kit", {}), nullptr);
    const float fHeight = poController->GetModels()[0]->m_vecWrappers.front()->GetBoundingBoxSize().z;
    ASSERT_GT(fHeight, 0.0f);
    // Three trees and a half along 35 m of x.
    poController->CreateTreeStrips({{{0.0f, 0.0f, 2.0f}, {35.0f, 0.0f, 2.0f}, 3.5f}}, 0);
    EXPECT_EQ(poController->GetStripsNode()->GetParent(), m_spForests.get());
    const std::vector<const Scene_CTriShape*> vecShapes = fnStripShapes(*poController->GetStripsNode());
    ASSERT_EQ(vecShapes.size(), 1u);
    EXPECT_EQ(vecShapes[0]->GetName(), "Tree Strips");
    const Scene_CGeometryData& roData = *vecShapes[0]->GetTriData();
    ASSERT_EQ(roData.GetVertexCount(), 16);
    ASSERT_EQ(vecShapes[0]->GetTriData()->GetTriangleCount(), 8);
    const std::vector<Scene_CTexCoord>& rvecUVs = roData.m_vecUVSets.at(0);
    // Taken from the first tree, whose foot is at z = 2, and then expected of each other tree, so
    // the row has one height. It lies between 0.58 and 0.72 of the model's height.
    const float fLift = roData.m_vecPositions[0].z - 2.0f;
    EXPECT_GE(fLift, 0.58f * fHeight - 1e-3f);
    EXPECT_LE(fLift, 0.72f * fHeight + 1e-3f);
    for (int iTree = 0; iTree < 4; ++iTree)
    {
        const auto b = static_cast<std::size_t>(4 * iTree);
        // Side by side along the strip, 10 m a tree, the last one 5 m: top left, top right,
        // foot right, foot left.
        const float fFrom = 10.0f * static_cast<float>(iTree);
        // Held to the strip's end: tree 3 would run from 30 to 40 but stops at 35.
        const float fTo = std::min(fFrom + 10.0f, 35.0f);
        EXPECT_NEAR(roData.m_vecPositions[b].x, fFrom, 1e-3f) << iTree;
        EXPECT_NEAR(roData.m_vecPositions[b + 1].x, fTo, 1e-3f) << iTree;
        EXPECT_NEAR(roData.m_vecPositions[b + 1].z, 2.0f + fLift, 1e-3f) << iTree;
        EXPECT_NEAR(roData.m_vecPositions[b + 2].z, 2.0f, 1e-3f) << iTree;
        // The tree's picture: one cell of the four side views in the upper half, its top at the
        // top, read left to right along the strip; each tree its own view.
        const float fCell = std::floor(rvecUVs[b].u * 4.0f);
        // The right edge may lie exactly where the next cell begins: 0.25 * 4 is 1, which would
        // count as cell 1. The small step back keeps it in cell 0.
        EXPECT_EQ(std::floor(rvecUVs[b + 1].u * 4.0f - 1e-4f), fCell) << iTree;
        EXPECT_EQ(static_cast<int>(fCell), iTree % 4) << iTree;
        EXPECT_LT(rvecUVs[b].u, rvecUVs[b + 1].u) << iTree;
        // The half tree at the end takes half a cell, 0.125 instead of 0.25, so its picture is cut
        // and not squeezed.
        EXPECT_NEAR(rvecUVs[b + 1].u - rvecUVs[b].u, iTree < 3 ? 0.25f : 0.125f, 0.01f) << iTree;
        EXPECT_NEAR(rvecUVs[b].v, 0.0f, 0.01f) << iTree;
        EXPECT_NEAR(rvecUVs[b + 2].v, 0.5f, 0.01f) << iTree;
        // The foot comes close to the middle of the picture but stays short of it, so the card
        // does not read from the lower half.
        EXPECT_LT(rvecUVs[b + 2].v, 0.5f) << iTree;
    }
}

// A length is rounded up to whole cards, so 0.5 gives one tree unreported. Zero, negative and
// not-a-number lengths also give one tree, but are reported. A huge length is cut to 16384 trees,
// whose 4 * 16384 = 65536 vertices are the most that 16-bit indices can tell apart.
TEST_F(ForestControllerTest, AStripOfABadLengthIsReportedAndHeldToWhatAShapeIndexes)
{
    std::unique_ptr<ForestController> poController = fnController(1);
    ASSERT_NE(poController->LoadRessources(m_oDesc, "Kit", {}), nullptr);
    struct SCase
    {
        float m_fLength;
        int m_iTrees;
        bool m_bReported;
    };
    const SCase aoCases[] = {
        {0.5f, 1, false}, {2.0f, 2, false}, {0.0f, 1, true}, {-3.0f, 1, true}, {std::nanf(""), 1, true}, {1e9f, 16384, true},
    };
    for (const SCase& roCase : aoCases)
    {
        // New for each case, so a report raised for an earlier length cannot count for this one.
        SceneryReports oReports;
        // Declared before the controller and so destroyed after it, which keeps its target alive
        // to the end. The controller is made directly and works under option 1, still set from
        // above.
        Scene_TPointer<Scene_CNode> spForests = new Scene_CNode();
        ForestController oController;
        oController.SetTarget(spForests.get());
        ASSERT_NE(oController.LoadRessources(m_oDesc, "Kit", {}), nullptr);
        oController.CreateTreeStrips({{{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, roCase.m_fLength}}, 0);
        int iVertices = 0;
        for (const Scene_CTriShape* poShape : fnStripShapes(*oController.GetStripsNode()))
            iVertices += poShape->GetVertexCount();
        EXPECT_EQ(iVertices, 4 * roCase.m_iTrees) << roCase.m_fLength;
        EXPECT_EQ(oReports.m_fn_bRaised("Tree strip of"), roCase.m_bReported) << roCase.m_fLength;
    }

    // More trees in one quad-tree leaf than 16-bit indices reach: the leaf's row is cut into
    // several shapes, none indexing past its vertices.
    std::vector<ForestStrip> vecStrips;
    // Each strip stays below the limit of 16384 trees, so none is shortened. Together they need 4
    // * 30000 = 120000 vertices, which cannot fit in one shape.
    for (int i = 0; i < 3; ++i)
        vecStrips.push_back({{0.0f, static_cast<float>(i), 0.0f}, {100.0f, static_cast<float>(i), 0.0f}, 10000.0f});
    poController->CreateTreeStrips(vecStrips, 0);
    const std::vector<const Scene_CTriShape*> vecShapes = fnStripShapes(*poController->GetStripsNode());
    ASSERT_GE(vecShapes.size(), 2u);
    int iVertices = 0;
    for (const Scene_CTriShape* poShape : vecShapes)
    {
        iVertices += poShape->GetVertexCount();
        // 65536 is itself allowed, since the highest index is then 65535, the largest a 16-bit
        // value holds.
        EXPECT_LE(poShape->GetVertexCount(), 65536);
        int iHighest = 0;
        for (const std::array<std::uint16_t, 3>& raTriangle : poShape->GetTriData()->GetTriangles())
            iHighest = std::max({iHighest, static_cast<int>(raTriangle[0]), static_cast<int>(raTriangle[1]), static_cast<int>(raTriangle[2])});
        // Each shape counts its indices from its own first vertex; indices running on from the
        // shape before would end past its vertices.
        EXPECT_LT(iHighest, poShape->GetVertexCount());
    }
    // Cutting the row into shapes must keep all the trees.
    EXPECT_EQ(iVertices, 4 * 30000);
}

// The trees lie 1 to 30.5 m from the point under the camera, each at its own distance, so the
// order has no ties. Every third is a Fir, and the 40 nearest are i = 0 to 39: 14 Firs and 26
// Oaks. Both models must therefore draw on their wrappers within one pass.
TEST_F(ForestControllerTest, TheNearestVisibleLiveTreesAreShownEachModelFromItsFirstWrappers)
{
    std::unique_ptr<ForestController> poController = fnController(2);
    ASSERT_NE(poController->LoadRessources(m_oDesc, "Kit", {}), nullptr);
    // Rings of trees around the point under the camera, alternating the two models, and some out
    // of view.
    std::vector<Scene_CPoint3> vecOaks;
    std::vector<Scene_CPoint3> vecFirs;
    for (int i = 0; i < 60; ++i)
    {
        const float fAngle = static_cast<float>(i) * 0.7f;
        const float fDistance = 1.0f + static_cast<float>(i) * 0.5f;
        (i % 3 == 0 ? vecFirs : vecOaks).push_back({fDistance * std::cos(fAngle), fDistance * std::sin(fAngle), 0.0f});
    }
    // Far outside the 50 m the camera sees to each side, so this tree must not be in the visible
    // list.
    vecOaks.push_back({300.0f, 300.0f, 0.0f});
    poController->CreateLiveGroup(vecOaks, 0);
    poController->CreateLiveGroup(vecFirs, 1);
    // Comes after both live groups are given and before the first Update.
    poController->Finalize();
    EXPECT_EQ(poController->GetDisplayNode()->GetParent(), m_spForests.get());
    EXPECT_EQ(poController->GetLiveQuadTree().GetRoot()->GetSceneNode()->GetName(), "QT Live trees");

    Scene_TPointer<Scene_CCamera> spCamera = fnTopCamera();
    poController->SetCamera(spCamera.get());
    poController->Update(1.0f, m_spForests.get());
    const float fFar = spCamera->GetViewFrustum().m_fFar;
    // Update must leave the caller's camera with the far plane it came with.
    EXPECT_EQ(fFar, 200.0f);

    // 60 seen (not the far one), nearest first; the 40 nearest shown.
    const QuadTree::VisibleList& rvecVisible = poController->GetVisible();
    ASSERT_EQ(rvecVisible.size(), 60u);
    EXPECT_TRUE(std::is_sorted(rvecVisible.begin(), rvecVisible.end(),
                               [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; }));
    Scene_CNode& roDisplay = *poController->GetDisplayNode();
    ASSERT_EQ(roDisplay.GetChildCount(), 40);
    std::array<unsigned, 2> auiShown{};
    // Each entry's second value is an index into the live trees, which leads to the tree's model.
    // The counts are worked out apart from the controller's own and compared with m_uiUsed below.
    for (std::size_t i = 0; i < 40; ++i)
        ++auiShown[static_cast<std::size_t>(poController->GetLiveTrees()[rvecVisible[i].second].m_iModel)];
    for (int m = 0; m < 2; ++m)
    {
        const ForestTreeModel& roModel = *poController->GetModels()[static_cast<std::size_t>(m)];
        EXPECT_EQ(roModel.m_uiUsed, auiShown[static_cast<std::size_t>(m)]) << m;
        // Its first wrappers, in order, each placed at its tree.
        unsigned uiNext = 0;
        for (std::size_t i = 0; i < 40; ++i)
        {
            const ForestLiveTree& roTree = poController->GetLiveTrees()[rvecVisible[i].second];
            if (roTree.m_iModel != m)
                continue;
            // Two orders are checked at once: child i of the display node is the i-th nearest
            // tree, and within a model the wrappers are handed out from 0 without gaps. Skipping
            // trees of the other model leaves uiNext as it is.
            EXPECT_EQ(roDisplay.GetAt(static_cast<int>(i)), roModel.m_vecLiveNodes[uiNext].get()) << m << " " << i;
            const Scene_CPoint3 oAt = roModel.m_vecWrappers[uiNext]->GetBranchNode()->GetTranslate();
            EXPECT_NEAR(oAt.x, roTree.m_oPosition.x, 1e-4f);
            EXPECT_NEAR(oAt.y, roTree.m_oPosition.y, 1e-4f);
            ++uiNext;
        }
    }
    // A further frame shows the same.
    poController->Update(2.0f, m_spForests.get());
    // The shown trees are replaced each frame; adding to those of the frame before would give 80.
    EXPECT_EQ(roDisplay.GetChildCount(), 40);
}
