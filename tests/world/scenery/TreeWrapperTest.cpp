// The tree wrapper and its leaf controller over a small species file: the nodes and levels a load
// builds, what each update shows and writes (and what it never writes), instances, the leaf table
// and bad tree files.
#include "SceneryTestSupport.h"

#include "scene/StencilProperty.h"
#include "world/scenery/ORV_LeafController.h"
#include "world/scenery/TreeWrapper.h"
#include "world/treekit/TreeSpeciesText.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Gives each test a clean kit. The camera and other kit state are static and would otherwise carry
// over from one test to the next, so the shared state is reset both before and after. The reports
// member is built anew with each fixture object and therefore holds the messages of one test.
class TreeWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override { TreeKit_CTree::ResetShared(); }
    void TearDown() override { TreeKit_CTree::ResetShared(); }

    // A master loaded from the species text with those settings.
    static std::unique_ptr<TreeWrapper> fnLoad(const TreeWrapper& _roSettings, const std::map<std::string, std::string>& _rmapValues = {})
    {
        // The stream is a temporary, closed and flushed at the end of this statement, so the text
        // is on disk before LoadTree opens it. Each call overwrites the same file in the working
        // directory.
        std::ofstream("little.spt") << fnSpeciesText(_rmapValues);
        auto poTree = std::make_unique<TreeWrapper>();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // one to return. A failed load therefore still hands back a wrapper, one whose GetKit is
        // null.
        EXPECT_TRUE(poTree->LoadTree("little.spt", _roSettings, Scene_CColor{0.5f, 0.6f, 0.7f, 1.0f}, 5));
        return poTree;
    }

    // Turns the kit's camera, so that the leaf table changes.
    static void fnTurnCamera(TreeWrapper& _roTree, const Basic_CVector& _roLook)
    {
        // The camera is static and holds for every tree, while the leaf table is recomputed per
        // kit. The camera has to be set first, since the call after it works from the new
        // direction.
        TreeKit_CTree::SetCamera(Basic_CVector(), _roLook);
        _roTree.GetKit()->ComputeWindEffects(false, true, false);
    }

    SceneryReports m_oReports;
};

TEST_F(TreeWrapperTest, ALoadBuildsTheNamedNodesShowingLevelZeroAndAFadeAbove250HidesTheCurrentLevel)
{
    // Fronds is 1 here while two frond levels are expected below, so that value is not a count of
    // levels.
    std::unique_ptr<TreeWrapper> poTree = fnLoad(TreeWrapper(), {{"BranchLods", "2"}, {"Fronds", "1"}});
    ASSERT_NE(poTree->GetKit(), nullptr);
    EXPECT_EQ(poTree->GetBranchNode()->GetName(), "BranchNode");
    EXPECT_EQ(poTree->GetLeafNode()->GetName(), "LeafNode");
    EXPECT_EQ(poTree->GetFrondNode()->GetName(), "FrondNode");
    EXPECT_TRUE(poTree->GetBillboardNode()->IsKindOf(Scene_CBillboardNode::s_oKind));
    EXPECT_TRUE(poTree->GetBillboardNode()->GetAppCulled());
    EXPECT_EQ(poTree->GetBillboardNode()->GetChildCount(), 2);
    // The default settings build no horizontal billboard; the instance test switches it on with
    // m_bHorizontalBillboard. The two children counted above are the vertical ones.
    EXPECT_EQ(poTree->GetHorizontalBillboardNode().get(), nullptr);
    // Fronds are drawn from both sides, which the stencil property on the frond node settles for
    // the levels beneath it.
    auto* poStencil = dynamic_cast<Scene_CStencilProperty*>(poTree->GetFrondNode()->GetProperty(Scene_CProperty::eStencil));
    ASSERT_NE(poStencil, nullptr);
    EXPECT_EQ(poStencil->m_eDrawMode, Scene_CStencilProperty::eDrawBoth);

    // Every kind shows its level 0 only.
    struct SKind
    {
        Scene_CNode* m_poNode;
        const char* m_szName;
        int m_iLevels;
    };
    for (const SKind& roKind : {SKind{poTree->GetBranchNode().get(), "BranchStrips", 2}, SKind{poTree->GetFrondNode().get(), "FrondStrips", 2},
                                SKind{poTree->GetLeafNode().get(), "LeafShape", 2}})
    {
        ASSERT_EQ(roKind.m_poNode->GetChildCount(), roKind.m_iLevels) << roKind.m_szName;
        for (int i = 0; i < roKind.m_iLevels; ++i)
        {
            Scene_CObject* poLevel = roKind.m_poNode->GetAt(i);
            EXPECT_EQ(poLevel->GetName(), roKind.m_szName + std::to_string(i));
            // The index decides the culling: level 0 has it off, level 1 has it on.
            EXPECT_EQ(poLevel->GetAppCulled(), i != 0) << poLevel->GetName();
            auto* poAlpha = dynamic_cast<Scene_CAlphaProperty*>(poLevel->GetProperty(Scene_CProperty::eAlpha));
            ASSERT_NE(poAlpha, nullptr);
            EXPECT_FALSE(poAlpha->m_bBlending);
            EXPECT_TRUE(poAlpha->m_bTesting);
            EXPECT_EQ(poAlpha->m_eTest, Scene_CAlphaProperty::eGreater);
            // With the test set to greater, a pixel is drawn when its alpha exceeds the reference.
            // 84 is the value of a level that is not fading; raising it towards 255 thins the
            // picture out until little passes.
            EXPECT_EQ(poAlpha->m_ucReference, 84);
        }
    }
    // Without a renderer no program can be attached: each geometry is reported by name.
    EXPECT_TRUE(m_oReports.m_fn_bRaised("TreeBranch Shader Attachment Failed on BranchStrips0"));
    EXPECT_TRUE(m_oReports.m_fn_bRaised("TreeBranch Shader Attachment Failed on FrondStrips1"));
    EXPECT_EQ(poTree->GetBranchGeometries()[0]->GetShaderName(), "");

    // The coarsest level, fading out: 250 still shows it, 251 hides it.
    TreeKit_CTree& roKit = *poTree->GetKit();
    for (int iFade : {250, 251})
    {
        // Inverts the fade, which climbs from 84 to 255 in 171 steps as the level drops from 0.15
        // to 0. For 250 that is 0.15 * (1 - 166/171), about 0.0044; for 251 it is 0.15 * (1 -
        // 167/171), about 0.0035.
        roKit.SetLodLevel(0.15f * (1.0f - static_cast<float>(iFade - 84) / 171.0f));
        // Checks the inversion before relying on it: a rounding slip of one step would put the
        // case on the wrong side of the 250 limit.
        ASSERT_EQ(roKit.GetBranchFade(), iFade);
        poTree->UpdateBranchLod();
        EXPECT_TRUE(poTree->GetBranchGeometries()[0]->GetAppCulled());
        EXPECT_EQ(poTree->GetBranchGeometries()[1]->GetAppCulled(), iFade > 250) << iFade;
        // The reference follows the fade on both sides of the limit, so it is written even in the
        // pass that hides the level.
        EXPECT_EQ(poTree->GetBranchAlpha(1)->m_ucReference, iFade);
    }
}

TEST_F(TreeWrapperTest, LeavesTheProgramTurnsStayMutableAndUnwrittenWhileProcessorLeavesAreRewritten)
{
    struct SCase
    {
        int m_iWindMode;
        bool m_bShaderLeaves;
        bool m_bRewritten;
    };
    // Mode 2 has the leaves rewritten whatever the flag says, mode 1 with the flag leaves them
    // alone, and in mode 0 the flag decides: set, the data stays as built; clear, the processor
    // writes it.
    const SCase aoCases[] = {{0, true, false}, {1, true, false}, {0, false, true}, {2, true, true}, {2, false, true}};
    for (const SCase& roCase : aoCases)
    {
        TreeKit_CTree::ResetShared();
        TreeWrapper oSettings;
        oSettings.m_iWindMode = roCase.m_iWindMode;
        oSettings.m_bShaderLeaves = roCase.m_bShaderLeaves;
        std::unique_ptr<TreeWrapper> poTree = fnLoad(oSettings);
        const std::string strCase = std::to_string(roCase.m_iWindMode) + (roCase.m_bShaderLeaves ? " shader" : " processor");
        Scene_CTriShapeData& roLeaves = *poTree->GetLeafGeometries()[0]->GetTriData();
        // The consistency tells the renderer how often to expect new data, so it has to agree with
        // whether the updates write the leaves.
        EXPECT_EQ(roLeaves.m_eConsistency, roCase.m_bRewritten ? Scene_CGeometryData::eVolatile : Scene_CGeometryData::eMutable) << strCase;
        // The program's leaves sit at their card's centre; the processor's at its corners.
        EXPECT_EQ(roLeaves.m_vecPositions[0] == roLeaves.m_vecPositions[2], roCase.m_bShaderLeaves) << strCase;

        const std::vector<Scene_CPoint3> vecBefore = roLeaves.m_vecPositions;
        // Clears the marks left by the load, so that what GetChanged reports below comes from this
        // one update.
        roLeaves.ClearRevision();
        fnTurnCamera(*poTree, Basic_CVector(1.0f, 0.0f, 0.0f));
        poTree->UpdateLeafLod();
        // In mode 2 with program leaves the positions are marked as changed but keep their values,
        // as turning the camera does not move a card's centre. That is why this check needs both
        // conditions and the next one just the first.
        EXPECT_EQ(roLeaves.m_vecPositions != vecBefore, roCase.m_bRewritten && !roCase.m_bShaderLeaves) << strCase;
        EXPECT_EQ((roLeaves.GetChanged() & Scene_CGeometryData::ePositions) != 0, roCase.m_bRewritten) << strCase;
        // Mode 1 counts as program leaves by itself; in modes 0 and 2 the flag decides.
        EXPECT_TRUE(poTree->IsLeafShaderOn() == (roCase.m_iWindMode == 1 || roCase.m_bShaderLeaves)) << strCase;

        // With a collector the data is handed over instead of marked.
        roLeaves.ClearRevision();
        // A caller that passes a collector must deal with the collected data itself, since the
        // revision marks stay clear. The expected count is that of the leaf geometries, levels
        // that are not showing included.
        TreeWrapper::ChangedData vecChanged;
        poTree->UpdateLeafLod(&vecChanged);
        EXPECT_EQ(roLeaves.GetChanged(), 0u);
        EXPECT_EQ(vecChanged.size(), roCase.m_bRewritten ? poTree->GetLeafGeometries().size() : 0u) << strCase;
    }
}

TEST_F(TreeWrapperTest, LeafCardsAreTwoTrianglesWithTheirTableIndexAndLevelSizeAndFollowTheirFades)
{
    TreeWrapper oSettings;
    oSettings.m_iWindMode = 1;
    oSettings.m_bShaderLeaves = true;
    std::unique_ptr<TreeWrapper> poTree = fnLoad(oSettings);
    TreeKit_CTree& roKit = *poTree->GetKit();
    for (int iLevel = 0; iLevel < 2; ++iLevel)
    {
        const Scene_CTriShapeData& roData = *poTree->GetLeafGeometries()[static_cast<std::size_t>(iLevel)]->GetTriData();
        const TreeKit_SLeafGeometry oLevel = roKit.GetLeafGeometry(iLevel);
        // Four vertices per card, so card n owns vertices 4n to 4n + 3.
        ASSERT_EQ(roData.GetVertexCount(), static_cast<int>(oLevel.m_poCards->size() * 4));
        ASSERT_EQ(roData.m_vecUVSets.size(), 3u);
        for (std::size_t uiCard = 0; uiCard < oLevel.m_poCards->size(); ++uiCard)
        {
            const TreeKit_SLeafCard& roCard = (*oLevel.m_poCards)[uiCard];
            const std::uint16_t usFirst = static_cast<std::uint16_t>(uiCard * 4);
            // Both triangles share the edge between corners 1 and 3. Card 0 gives 0,1,3 and 3,1,2;
            // card 1 gives 4,5,7 and 7,5,6.
            EXPECT_EQ(roData.GetTriangles()[uiCard * 2], (std::array<std::uint16_t, 3>{usFirst, static_cast<std::uint16_t>(usFirst + 1), static_cast<std::uint16_t>(usFirst + 3)}));
            EXPECT_EQ(roData.GetTriangles()[uiCard * 2 + 1],
                      (std::array<std::uint16_t, 3>{static_cast<std::uint16_t>(usFirst + 3), static_cast<std::uint16_t>(usFirst + 1), static_cast<std::uint16_t>(usFirst + 2)}));
            for (int k = 0; k < 4; ++k)
            {
                const std::size_t uiVertex = uiCard * 4 + static_cast<std::size_t>(k);
                // The table has four entries for each index, one per corner: a card with table
                // index 2 has 8, 9, 10 and 11 on its corners. The program needs this to tell apart
                // corners that share one position.
                EXPECT_EQ(roData.m_vecUVSets[2][uiVertex].u, static_cast<float>(roCard.m_ucTableIndex * 4 + k));
                EXPECT_EQ(roData.m_vecUVSets[2][uiVertex].v, oLevel.m_fSizeAdjustment);
                // The wind index is scaled by four as well but carries no corner number, so the
                // four corners of a card move together.
                EXPECT_EQ(roData.m_vecUVSets[1][uiVertex].u, static_cast<float>(roCard.m_ucWindIndex * 4));
                EXPECT_EQ(roData.m_vecUVSets[1][uiVertex].v, roCard.m_fWindWeight);
            }
        }
    }
    // Half way through the blend of level 0 into level 1 both show, each at its fade.
    roKit.SetLodLevel(1.0f - 0.85f * 0.45f);
    poTree->UpdateLeafLod();
    const TreeKit_SLeafLod oLod = roKit.GetLeafLod();
    ASSERT_EQ(oLod.m_iNumActive, 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(poTree->GetLeafGeometries()[static_cast<std::size_t>(i)]->GetAppCulled());
        EXPECT_EQ(poTree->GetLeafAlpha(i)->m_ucReference, oLod.m_aiFades[static_cast<std::size_t>(i)]);
    }
    // Above the resting reference of 84, which shows that level 0 has really begun to fade rather
    // than merely still being visible.
    EXPECT_GT(poTree->GetLeafAlpha(0)->m_ucReference, 84);
}

TEST_F(TreeWrapperTest, AnInstanceSharesItsMastersDataAndNeverWritesIt)
{
    TreeWrapper oSettings;
    // In mode 2 a master rewrites its leaves on each update, so the instance below is tried under
    // a setting that does call for writing.
    oSettings.m_iWindMode = 2;
    oSettings.m_bHorizontalBillboard = true;
    std::unique_ptr<TreeWrapper> poMaster = fnLoad(oSettings);
    // MakeInstance returns a raw pointer that the caller owns.
    std::unique_ptr<TreeWrapper> poInstance(poMaster->MakeInstance());
    ASSERT_NE(poInstance->GetKit(), nullptr);
    EXPECT_TRUE(poInstance->IsInstance());
    EXPECT_EQ(poInstance->GetBoundingBox(), poMaster->GetBoundingBox());
    ASSERT_EQ(poInstance->GetBranchGeometries().size(), poMaster->GetBranchGeometries().size());
    // The shapes differ while their model data is the same object. Each tree can thus have its own
    // culling and place, but a write through one would show in the other.
    EXPECT_NE(poInstance->GetBranchGeometries()[0].get(), poMaster->GetBranchGeometries()[0].get());
    EXPECT_EQ(poInstance->GetBranchGeometries()[0]->GetModelData(), poMaster->GetBranchGeometries()[0]->GetModelData());
    EXPECT_EQ(poInstance->GetLeafGeometries()[1]->GetModelData(), poMaster->GetLeafGeometries()[1]->GetModelData());
    EXPECT_EQ(poInstance->GetBillboardGeometries()[0]->GetModelData(), poMaster->GetBillboardGeometries()[0]->GetModelData());
    EXPECT_EQ(poInstance->GetHorizontalBillboard()->GetModelData(), poMaster->GetHorizontalBillboard()->GetModelData());

    // The master bends its branches in the wind.
    poMaster->GetKit()->SetWindTime(2.0f);
    poMaster->GetKit()->ComputeWindEffects(true, true, true);
    poMaster->UpdateBranchLod();
    const Scene_CTriStripsData& roShared = *poMaster->GetBranchGeometries()[0]->GetTriStripsData();
    EXPECT_EQ(roShared.m_vecPositions[roShared.m_vecPositions.size() - 1].x, (*poMaster->GetKit()->GetBranchGeometry(0).m_poPositions).back().x);
    // Copies, not references: the shared vectors are compared with them after the instance's
    // updates, and a reference would compare the data with itself.
    const std::vector<Scene_CPoint3> vecBent = roShared.m_vecPositions;
    const std::vector<Scene_CTexCoord> vecBillboardUVs = poMaster->GetBillboardGeometries()[0]->GetModelData()->m_vecUVSets[0];

    // The instance, elsewhere, in another wind and far away: the shared data stays the master's.
    poInstance->SetTransform(Scene_CMatrix3(), {300.0f, 0.0f, 0.0f}, 0.6f);
    poInstance->GetKit()->SetWindTime(7.0f);
    poInstance->GetKit()->ComputeWindEffects(true, true, true);
    TreeKit_CTree::SetCamera(Basic_CVector(0.0f, 0.0f, 0.0f), Basic_CVector(1.0f, 1.0f, 0.0f));
    poInstance->GetKit()->ComputeLodLevel();
    poInstance->UpdateLeafLod();
    poInstance->UpdateBranchLod();
    poInstance->UpdateFrondLod();
    poInstance->UpdateBillboards();
    EXPECT_EQ(roShared.m_vecPositions, vecBent);
    EXPECT_EQ(poMaster->GetBillboardGeometries()[0]->GetModelData()->m_vecUVSets[0], vecBillboardUVs);
    EXPECT_FALSE(poInstance->GetBillboardNode()->GetAppCulled());
    EXPECT_EQ(poInstance->GetBillboardNode()->GetTranslate(), (Scene_CPoint3{300.0f, 0.0f, 0.0f}));
    EXPECT_EQ(poInstance->GetBranchNode()->GetScale(), 0.6f);
    // The middle of the box in x is half the sum of entries 0 and 3, its low and high x. The
    // expected value adds the translation of 300 to it, and the scale of 0.6 does not enter.
    EXPECT_NEAR(poInstance->GetBoundingBoxCenter().x, 300.0f + 0.5f * (poMaster->GetBoundingBox()[0] + poMaster->GetBoundingBox()[3]), 1e-3f);

    // The master, far too, copies its active billboard's view into the shared data.
    poMaster->SetTransform(Scene_CMatrix3(), {300.0f, 0.0f, 0.0f}, 1.0f);
    poMaster->GetKit()->ComputeLodLevel();
    poMaster->UpdateBillboards();
    EXPECT_NEAR(poMaster->GetBillboardGeometries()[0]->GetModelData()->m_vecUVSets[0][0].u, 0.25f, 1e-5f);

    // Releasing the master leaves the instance's shared data alive.
    poMaster.reset();
    // The data is counted by reference, so the instance's geometry keeps it, bent as the master
    // last wrote it.
    EXPECT_EQ(poInstance->GetBranchGeometries()[0]->GetTriStripsData()->m_vecPositions, vecBent);
}

TEST_F(TreeWrapperTest, AnInstanceTheKitRefusesLogsTheKitsErrorAndStaysWithoutKit)
{
    std::unique_ptr<TreeWrapper> poMaster = fnLoad(TreeWrapper());
    // Without branch geometry the kit has nothing to make an instance from, which is a simple way
    // to force the refusal.
    poMaster->GetKit()->DeleteBranchGeometry();
    std::unique_ptr<TreeWrapper> poInstance(poMaster->MakeInstance());
    EXPECT_EQ(poInstance->GetKit(), nullptr);
    EXPECT_TRUE(poInstance->IsInstance());
    // The kit's error is static, so it can still be read although the instance has no kit of its
    // own. The check after it makes sure that the match was not on an empty string.
    EXPECT_TRUE(m_oReports.m_fn_bLogged(TreeKit_CTree::GetCurrentError()));
    EXPECT_FALSE(TreeKit_CTree::GetCurrentError().empty());
    // A wrapper without kit or nodes must take each of these calls, Release included, and do
    // nothing; callers need not ask whether the instance succeeded.
    poInstance->SetTransform(Scene_CMatrix3(), {1.0f, 2.0f, 3.0f}, 1.0f);
    poInstance->UpdateLeafLod();
    poInstance->UpdateBranchLod();
    poInstance->UpdateFrondLod();
    poInstance->UpdateBillboards();
    EXPECT_EQ(poInstance->GetBranchNode().get(), nullptr);
    EXPECT_TRUE(poInstance->GetTextures().m_strBranch.empty());
    poInstance->Release();
}

TEST_F(TreeWrapperTest, EachLeafGeometryHoldsItsOwnLeafTableFilledFromTheKitBeforeDrawing)
{
    TreeWrapper oSettings;
    oSettings.m_bShaderLeaves = true;
    std::unique_ptr<TreeWrapper> poTree = fnLoad(oSettings);
    fnTurnCamera(*poTree, Basic_CVector(0.0f, 1.0f, 0.0f));
    for (const Scene_TPointer<Scene_CTriShape>& rspShape : poTree->GetLeafGeometries())
    {
        ASSERT_EQ(rspShape->GetControllers().size(), 1u);
        auto* poController = dynamic_cast<ORV_LeafController*>(rspShape->GetControllers()[0].get());
        ASSERT_NE(poController, nullptr);
        EXPECT_EQ(poController->GetTree(), poTree.get());
        auto* poTable = dynamic_cast<Scene_CFloatsExtraData*>(rspShape->GetExtraData("u_vLeafTable"));
        ASSERT_NE(poTable, nullptr);
        EXPECT_EQ(poTable, poController->GetLeafTable());
        // The table starts as 128 zeros even though the camera was turned before: it is the
        // controller's OnPreDisplay that copies the kit's values, just ahead of drawing.
        EXPECT_EQ(poTable->GetValue(), std::vector<float>(128, 0.0f));
        poController->OnPreDisplay();
        EXPECT_EQ(poTable->GetValue(), poTree->GetKit()->GetLeafTable());
    }

    // A cloned leaf geometry gets a controller and a table of its own.
    Scene_TPointer<Scene_CObject> spClone = poTree->GetLeafGeometries()[0]->Clone();
    auto* poCloneController = dynamic_cast<ORV_LeafController*>(spClone->GetControllers()[0].get());
    ASSERT_NE(poCloneController, nullptr);
    EXPECT_NE(poCloneController, poTree->GetLeafGeometries()[0]->GetControllers()[0].get());
    auto* poCloneTable = dynamic_cast<Scene_CFloatsExtraData*>(spClone->GetExtraData("u_vLeafTable"));
    ASSERT_NE(poCloneTable, nullptr);
    EXPECT_EQ(poCloneTable, poCloneController->GetLeafTable());
    EXPECT_NE(poCloneTable, poTree->GetLeafGeometries()[0]->GetExtraData("u_vLeafTable"));
    // Exactly one table: the clone's controller must not add a second beside the one cloned with
    // the shape.
    EXPECT_EQ(spClone->GetExtraDataSize(), 1);
    fnTurnCamera(*poTree, Basic_CVector(1.0f, 0.0f, 0.0f));
    // Also proves that cloning left the source's controller aimed at the source. Were it aimed
    // elsewhere, this would be an empty vector and the comparison with the source's 128 floats
    // below would fail.
    const std::vector<float> vecSourceBefore = poTree->GetLeafGeometries()[0]->GetControllers()[0]->GetTarget() == poTree->GetLeafGeometries()[0].get()
                                                   ? dynamic_cast<Scene_CFloatsExtraData*>(poTree->GetLeafGeometries()[0]->GetExtraData("u_vLeafTable"))->GetValue()
                                                   : std::vector<float>();
    poCloneController->OnPreDisplay();
    EXPECT_EQ(poCloneTable->GetValue(), poTree->GetKit()->GetLeafTable());
    // The source still holds the table of the earlier camera direction, as its own controller has
    // not run since the turn.
    EXPECT_EQ(dynamic_cast<Scene_CFloatsExtraData*>(poTree->GetLeafGeometries()[0]->GetExtraData("u_vLeafTable"))->GetValue(), vecSourceBefore);

    // A geometry that already has a table keeps it; a longer kit table is cut at its end.
    Scene_TPointer<Scene_CTriShape> spShape = fnTriangle("Own");
    // Sixteen floats against the kit's longer table: the copy is bounded by the target's length,
    // and the first sixteen values are what arrives.
    Scene_TPointer<Scene_CFloatsExtraData> spOwn = new Scene_CFloatsExtraData("u_vLeafTable", std::vector<float>(16, 1.0f));
    spShape->AddExtraData(spOwn.get());
    spShape->AddController(new ORV_LeafController(poTree.get()));
    EXPECT_EQ(spShape->GetExtraDataSize(), 1);
    static_cast<ORV_LeafController*>(spShape->GetControllers()[0].get())->OnPreDisplay();
    EXPECT_EQ(spOwn->GetValue(), std::vector<float>(poTree->GetKit()->GetLeafTable().begin(), poTree->GetKit()->GetLeafTable().begin() + 16));

    // Only geometry is a target; a node is reported and aimed at all the same.
    ORV_LeafController oController(poTree.get());
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    EXPECT_FALSE(oController.TargetIsRequiredType(spNode.get()));
    EXPECT_TRUE(oController.TargetIsRequiredType(spShape.get()));
    oController.SetTarget(spNode.get());
    EXPECT_TRUE(m_oReports.m_fn_bRaised("ORV_LeafController::SetTarget on NOT Geometry Node !"));
    EXPECT_EQ(oController.GetTarget(), spNode.get());

    // The tree goes first: its leaf geometry may stay drawn, its controllers copy nothing more.
    Scene_TPointer<Scene_CTriShape> spLeaves = poTree->GetLeafGeometries()[0];
    poTree.reset();
    spLeaves->GetControllers()[0]->OnPreDisplay();
    EXPECT_EQ(static_cast<ORV_LeafController*>(spLeaves->GetControllers()[0].get())->GetTree(), nullptr);
}

TEST_F(TreeWrapperTest, ABadTreeFileMakesTheLoadAnswerFalseWithAReport)
{
    struct SCase
    {
        const char* m_szWhat;
        std::string m_strText;
        const char* m_szReport;
    };
    // Each text fails at a different point: the first two do not parse, the next two parse but
    // hold a value out of range, and the last has valid values whose product outgrows 16-bit
    // vertex indices.
    const SCase aoCases[] = {
        {"malformed", "<TreeSpecies Height=", "not XML"},
        {"cut", fnSpeciesText().substr(0, 300), "not XML"},
        {"negative size", fnSpeciesText({{"Height", "-3"}}), "Height out of range"},
        {"no level", fnSpeciesText({{"LeafLods", "0"}}), "Leaves out of range"},
        {"too many vertices", fnSpeciesText({{"Count1", "64"}, {"Count2", "64"}}), "more than 65535"},
    };
    for (const SCase& roCase : aoCases)
    {
        std::ofstream("bad.spt", std::ios::trunc) << roCase.m_strText;
        TreeWrapper oTree;
        EXPECT_FALSE(oTree.LoadTree("bad.spt", TreeWrapper(), Scene_CColor(), 1)) << roCase.m_szWhat;
        // The message starts with the file's name, so that a bad tree can be found among many; the
        // reason follows in the next check.
        EXPECT_TRUE(m_oReports.m_fn_bLogged("ASSERT ! bad.spt: ")) << roCase.m_szWhat;
        EXPECT_TRUE(m_oReports.m_fn_bLogged(roCase.m_szReport)) << roCase.m_szWhat;
        EXPECT_EQ(oTree.GetKit(), nullptr);
        EXPECT_EQ(oTree.GetBranchNode().get(), nullptr);
        // After a failed load there are neither kit nor nodes, and the updates have to cope with
        // that.
        oTree.UpdateBranchLod();
        oTree.UpdateBillboards();
    }
    TreeWrapper oTree;
    EXPECT_FALSE(oTree.LoadTree("nowhere.spt", TreeWrapper(), Scene_CColor(), 1));
    EXPECT_TRUE(m_oReports.m_fn_bRaised("cannot read the tree file nowhere.spt"));
}

TEST_F(TreeWrapperTest, SelfShadowingWithoutShadowCoordinatesStopsTheStripBuildsWithTheirReports)
{
    TreeWrapper oSettings;
    // Self-shadowing needs shadow coordinates on the strips, and the species text supplies none.
    // The branch and frond builds each stop with a message of their own, told apart here by the
    // words after "enabled", while the leaves are still built.
    oSettings.m_bSelfShadow = true;
    std::unique_ptr<TreeWrapper> poTree = fnLoad(oSettings, {{"Fronds", "1"}});
    EXPECT_TRUE(poTree->GetBranchGeometries().empty());
    EXPECT_TRUE(poTree->GetFrondGeometries().empty());
    EXPECT_FALSE(poTree->GetLeafGeometries().empty());
    EXPECT_TRUE(m_oReports.m_fn_bRaised("One or more trees has not been exported correctly.\n\nSelf-shadowing is enabled in this sample"));
    EXPECT_TRUE(m_oReports.m_fn_bRaised("One or more trees has not been exported correctly.\n\nSelf-shadowing is enabled, but"));
    // The kit still has branch levels while the wrapper has no geometry for them, so the update
    // must not index the empty list.
    poTree->UpdateBranchLod();
}

} // namespace
