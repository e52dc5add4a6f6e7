// The rider model merged into one skinned mesh per level: the level sets by race type and rider
// detail, the tree's names and texture coordinates, rigid pieces on their carriers, and the
// merge buffer's limits.
#include "RiderFixture.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/CyclistManager.h"
#include "raceclient/riders/CyclistSkinning.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class CyclistSkinningTest : public ::testing::Test
{
protected:
    CyclistSkinningTest() { IRC2_fnGetClientContext().m_fn_vReset(); }
    // The client context and the distance table outlive a test, so both are put back here. The
    // optimizer fills the distances, and a later test would otherwise inherit them.
    ~CyclistSkinningTest() override
    {
        IRC2_CCyclistManager::m_fn_vSetLodDistances({});
        IRC2_fnGetClientContext().m_fn_vReset();
    }
};

// The distance of a last level, which has no far limit.
constexpr float s_fNone = std::numeric_limits<float>::max();

int fnVertices(Scene_CObject* _poRoot, int _iPiece)
{
    Scene_CObject* poObject = _poRoot->GetObjectByName(IRC2_aszCyclistPieces[_iPiece]);
    // A missing piece gives -1 and not 0, so a sum that contains it comes out one too low and does
    // not pass for a piece without vertices.
    return poObject != nullptr ? poObject->AsGeometry()->GetModelData()->GetVertexCount() : -1;
}

} // namespace

TEST_F(CyclistSkinningTest, TheLevelSetsFollowTheRaceTypeAndTheRiderDetailAndKeepWithinTheLimits)
{
    const Vzrider_SDescription oDescription = fnRiderDescription();
    // The pieces' vertex counts, read once from a prepared copy of the model.
    const Scene_TPointer<Scene_CActorManager> spCounted = Vzrider_fnBuildRider(oDescription);
    // Needed before the lookups: the piece names are paths such as cadre_LOD_1/Editable Poly, and
    // a shape gets its parent's name in front only through this step. The riders in the loop are
    // built anew and left unprepared, because the optimizer has to do the renaming itself and log
    // it.
    IRC2_fn_vPrepareCyclistTree(spCounted->GetModelRoot());
    const auto fnSum = [&spCounted](std::initializer_list<int> _lstPieces) {
        int iSum = 0;
        for (int iPiece : _lstPieces)
            iSum += fnVertices(spCounted->GetModelRoot(), iPiece);
        return iSum;
    };
    struct SCase
    {
        bool m_bTimeTrial;
        int m_iDetail;
        std::vector<int> m_vecVertices;
        std::vector<float> m_vecDistances;
    };
    // Road details 2 and 1 differ in one piece of the finest level, 3 against 4. Detail 0 leaves
    // that level out, so its set starts with the next one and the limit of 20, and a detail of 7
    // is treated like 0. The time trial set has two levels.
    const SCase aoCases[] = {
        {true, 2, {fnSum({3, 11, 15, 0, 1, 2}), fnSum({4, 12, 16, 0})}, {10.0f, s_fNone}},
        {false, 2, {fnSum({3, 8, 13, 0, 1, 2, 17}), fnSum({5, 9, 14, 18}), fnSum({6, 10, 14, 18}), fnSum({7})}, {10.0f, 20.0f, 40.0f, s_fNone}},
        {false, 1, {fnSum({4, 8, 13, 0, 1, 2, 17}), fnSum({5, 9, 14, 18}), fnSum({6, 10, 14, 18}), fnSum({7})}, {10.0f, 20.0f, 40.0f, s_fNone}},
        {false, 0, {fnSum({5, 9, 14, 18}), fnSum({6, 10, 14, 18}), fnSum({7})}, {20.0f, 40.0f, s_fNone}},
        {false, 7, {fnSum({5, 9, 14, 18}), fnSum({6, 10, 14, 18}), fnSum({7})}, {20.0f, 40.0f, s_fNone}},
    };
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog("LevelSets");
        const Scene_TPointer<Scene_CActorManager> spRider = Vzrider_fnBuildRider(oDescription);
        std::vector<Scene_TPointer<Scene_CTriShape>> vecMeshes;
        IRC2_fn_vOptimizeCyclistSkinning(*spRider, vecMeshes, roCase.m_bTimeTrial, roCase.m_iDetail);
        ASSERT_EQ(vecMeshes.size(), roCase.m_vecVertices.size()) << roCase.m_iDetail;
        for (std::size_t i = 0; i < vecMeshes.size(); ++i)
        {
            const Scene_CTriShapeData& roData = *vecMeshes[i]->GetTriData();
            EXPECT_EQ(roData.GetVertexCount(), roCase.m_vecVertices[i]) << roCase.m_iDetail << " level " << i;
            EXPECT_LT(roData.GetVertexCount(), IRC2_CSkinMerge::MAX_VERTICES);
            // Three indices per triangle are compared, so MAX_TRIS bounds the index list and not
            // the number of triangles.
            EXPECT_LT(roData.GetTriangleCount() * 3, IRC2_CSkinMerge::MAX_TRIS);
            const Scene_CSkinInstance* poSkin = vecMeshes[i]->GetSkinInstance();
            ASSERT_NE(poSkin, nullptr);
            EXPECT_TRUE(poSkin->IsValid(roData.GetVertexCount()));
            EXPECT_LE(poSkin->GetSkinData()->GetBoneCount(), IRC2_CSkinMerge::MAX_BONES);
            for (const Scene_CSkinData::SBone& roBone : poSkin->GetSkinData()->GetBones())
                EXPECT_LE(static_cast<int>(roBone.m_vecWeights.size()), IRC2_CSkinMerge::MAX_VERTICES_PER_BONES);
            EXPECT_EQ(static_cast<Scene_CObject*>(vecMeshes[i]->GetParent()), spRider->GetModelRoot());
        }
        // The finest level, pieces and all, stays a low-poly rider.
        EXPECT_LT(vecMeshes[0]->GetModelData()->GetVertexCount(), 1800); // vertices: an intended literal
        // The distances are not returned with the meshes but left in the manager, where entry j is
        // the far limit of mesh j; the two lists must keep the same order.
        for (std::size_t j = 0; j < roCase.m_vecDistances.size(); ++j)
            EXPECT_EQ(IRC2_CCyclistManager::m_fn_fGetLodDistance(static_cast<int>(j)), roCase.m_vecDistances[j]) << roCase.m_iDetail << " " << j;
        EXPECT_TRUE(oLog.m_fn_bContains("\tnode 'Editable Poly' is now 'Pedalier/Editable Poly'\n"));
        EXPECT_TRUE(oLog.m_fn_bContains("cyclist skinning optimized!\n"));
        EXPECT_FALSE(oLog.m_fn_bContains("could not find object"));
    }
    // The finest road level has the crank and both pedals; the coarse set has none.
    EXPECT_GT(fnVertices(spCounted->GetModelRoot(), 0) + fnVertices(spCounted->GetModelRoot(), 1), 0);
}

TEST_F(CyclistSkinningTest, ShapesTakeTheirParentsNameAndTextureCoordinatesWrapIntoTheUnitRange)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
    spRoot->SetName("root");
    Scene_CNode* poHolder = fnNode(spRoot.get(), "Casque_LOD1");
    poHolder->AttachChild(fnShape("Editable Poly", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{-0.25f, 1.0f}, {2.5f, -3.0f}, {0.999f, -1.75f}}));
    IRC2_fn_vPrepareCyclistTree(spRoot.get());
    Scene_CObject* poShape = spRoot->GetObjectByName("Casque_LOD1/Editable Poly");
    ASSERT_NE(poShape, nullptr);
    const std::vector<Scene_CTexCoord>& rvecUVs = poShape->AsGeometry()->GetModelData()->m_vecUVSets[0];
    // Each coordinate becomes x - floor(x): -0.25 gives 0.75, 2.5 gives 0.5 and -1.75 gives 0.25.
    // Whole numbers such as 1.0 and -3.0 give 0, so the upper end of the range is not kept as 1.
    const Scene_CTexCoord aoExpected[] = {{0.75f, 0.0f}, {0.5f, 0.0f}, {0.999f, 0.25f}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(rvecUVs[i].u, aoExpected[i].u) << i;
        EXPECT_FLOAT_EQ(rvecUVs[i].v, aoExpected[i].v) << i;
    }
}

TEST_F(CyclistSkinningTest, APieceOnOneOfTheBodysBonesAddsWeightsToItAndFollowsIt)
{
    const Scene_TPointer<Scene_CActorManager> spActor = fnTwoBoneActor({{0, 1.0f, 0.5f}});
    Scene_CObject* poRoot = spActor->GetModelRoot();
    Scene_CObject* poB1 = poRoot->GetObjectByName("B1");
    Scene_CTriShape* poPiece = fnShape("Editable Poly", {{0.2f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.2f}});
    // The piece's own offset has to reach the merged vertices as well; without one here, a merge
    // that ignored it would still pass.
    poPiece->SetTranslate({0.0f, 0.0f, 0.1f});
    poB1->AsNode()->AttachChild(poPiece);
    poRoot->Update(0.0f);
    Scene_CGeometry* poBody = poRoot->GetObjectByName("cycliste_LOD1")->AsGeometry();

    IRC2_CSkinMerge oMerge;
    ASSERT_TRUE(oMerge.m_fn_bAppendBody(*poBody));
    ASSERT_EQ(oMerge.m_fn_iGetNumBones(), 2);
    ASSERT_TRUE(oMerge.m_fn_bAppendPiece(*poPiece, poB1));
    EXPECT_EQ(oMerge.m_fn_iGetNumBones(), 2);
    // B1 is already a bone of the body, so no bone is added, and its three body weights grow by
    // one for each vertex of the piece: 3 + 3 = 6.
    EXPECT_EQ(oMerge.m_fn_iGetNumWeights(1), 6);
    Scene_TPointer<Scene_CTriShape> spMerged = oMerge.m_fn_poBuild();
    ASSERT_TRUE(spMerged);
    const Scene_CSkinData& roSkin = *spMerged->GetSkinInstance()->GetSkinData();
    // The bone keeps the body's bind transform. It has just this one for all its weights, so the
    // piece's vertices have to be brought into the body's space instead.
    EXPECT_EQ(roSkin.GetBones()[1].m_oSkinToBone.m_oTranslate, Scene_CPoint3(0.0f, 0.0f, -1.0f));

    // Turned with B1, the piece keeps its place on it.
    poB1->SetRotate(Scene_CQuaternion::s_fn_oFromAngleAxis(0.5f * 3.14159265f, {0.0f, 0.0f, 1.0f}).ToRotation());
    poRoot->Update(0.0f, false);
    const Scene_CGeometryData& roData = *spMerged->GetModelData();
    std::vector<Scene_CPoint3> vecOut(static_cast<std::size_t>(roData.GetVertexCount()));
    spMerged->GetSkinInstance()->Deform(roData.m_vecPositions.data(), nullptr, roData.GetVertexCount(), vecOut.data(), nullptr);
    for (int j = 0; j < 3; ++j)
    {
        const Scene_CPoint3 oExpected = poPiece->GetWorldTransform() * poPiece->GetModelData()->m_vecPositions[static_cast<std::size_t>(j)];
        EXPECT_NEAR((vecOut[static_cast<std::size_t>(3 + j)] - oExpected).Length(), 0.0f, 1e-5f) << j;
    }
}

TEST_F(CyclistSkinningTest, APieceThatWouldPassALimitIsLeftOutWithItsReportAndTheRestIsMerged)
{
    LogCapture oLog("Limits");
    const Scene_TPointer<Scene_CActorManager> spActor = fnTwoBoneActor({{0, 1.0f, 0.5f}});
    Scene_CObject* poRoot = spActor->GetModelRoot();
    Scene_CGeometry* poBody = poRoot->GetObjectByName("cycliste_LOD1")->AsGeometry();
    Scene_TPointer<Scene_CNode> spCarrier = new Scene_CNode;
    // The points are all default ones, since only their number matters to the limits.
    const auto fnPiece = [](int _iVertices) {
        return Scene_TPointer<Scene_CTriShape>(fnShape("piece", std::vector<Scene_CPoint3>(static_cast<std::size_t>(_iVertices))));
    };

    IRC2_CSkinMerge oMerge;
    ASSERT_TRUE(oMerge.m_fn_bAppendBody(*poBody));
    // The piece is refused whole: the count stays at the body's 3, and the same carrier can still
    // take smaller pieces afterwards.
    EXPECT_FALSE(oMerge.m_fn_bAppendPiece(*fnPiece(6000), spCarrier.get()));
    EXPECT_TRUE(oLog.m_fn_bContains("out of bound"));
    EXPECT_EQ(oMerge.m_fn_iGetNumVertices(), 3);
    // 3 + 1995 + 3000 make 4998: they fit; 3 more would reach 5001, 1 more makes the last 4999.
    EXPECT_TRUE(oMerge.m_fn_bAppendPiece(*fnPiece(1995), spCarrier.get()));
    EXPECT_TRUE(oMerge.m_fn_bAppendPiece(*fnPiece(3000), poRoot));
    EXPECT_EQ(oMerge.m_fn_iGetNumVertices(), 4998);
    EXPECT_FALSE(oMerge.m_fn_bAppendPiece(*fnPiece(3), spCarrier.get()));
    EXPECT_TRUE(oMerge.m_fn_bAppendPiece(*fnPiece(1), spCarrier.get()));
    EXPECT_EQ(oMerge.m_fn_iGetNumVertices(), 4999);

    // A bone holds at most 3000 weights: the 3001st is reported and dropped.
    EXPECT_EQ(oMerge.m_fn_iGetNumWeights(2), 1996);
    EXPECT_EQ(oMerge.m_fn_iGetNumWeights(3), 3000);
    IRC2_CSkinMerge oFull;
    // Unlike the vertex limit, this one does not refuse the piece: the append still succeeds and
    // just the weight beyond 3000 is lost.
    EXPECT_TRUE(oFull.m_fn_bAppendPiece(*fnPiece(3001), spCarrier.get()));
    EXPECT_EQ(oFull.m_fn_iGetNumWeights(0), 3000);
    EXPECT_TRUE(oLog.m_fn_bContains("too many data for bone"));
    // Fifty bones at most.
    IRC2_CSkinMerge oBones;
    // The vector keeps all 51 nodes alive. A carrier is recognised by its node, so if one were
    // freed and its address used again, the next could pass for a bone already there.
    std::vector<Scene_TPointer<Scene_CNode>> vecCarriers(51);
    for (int i = 0; i < 51; ++i)
    {
        vecCarriers[static_cast<std::size_t>(i)] = new Scene_CNode;
        EXPECT_EQ(oBones.m_fn_bAppendPiece(*fnPiece(3), vecCarriers[static_cast<std::size_t>(i)].get()), i < 50) << i;
    }
    EXPECT_EQ(oBones.m_fn_iGetNumBones(), 50);
    // The refused 51st piece must not disturb the build: the fifty accepted ones still give a skin
    // that is valid for its vertex count.
    Scene_TPointer<Scene_CTriShape> spBuilt = oBones.m_fn_poBuild();
    EXPECT_TRUE(spBuilt->GetSkinInstance()->IsValid(spBuilt->GetModelData()->GetVertexCount()));
}

TEST_F(CyclistSkinningTest, AModelLackingPiecesReportsThemAndMergesTheRest)
{
    LogCapture oLog("MissingPieces");
    const Scene_TPointer<Scene_CActorManager> spActor = fnTwoBoneActor({{0, 1.0f, 0.5f}});
    std::vector<Scene_TPointer<Scene_CTriShape>> vecMeshes;
    IRC2_fn_vOptimizeCyclistSkinning(*spActor, vecMeshes, false, 2);
    EXPECT_TRUE(oLog.m_fn_bContains("could not find object 'cadre_LOD_1/Editable Poly' in cyclist"));
    EXPECT_TRUE(oLog.m_fn_bContains("could not find object 'LODGroup01/cycliste_LOD5' in cyclist"));
    // The finest road level: the body and the crank; the others had nothing.
    ASSERT_EQ(vecMeshes.size(), 1u);
    EXPECT_EQ(vecMeshes[0]->GetModelData()->GetVertexCount(), 6);
}
