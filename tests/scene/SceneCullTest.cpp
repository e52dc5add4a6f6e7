// Culling: application-culled subtrees, culling planes, level of detail, billboards and the
// order of blended and opaque geometry.
#include "SceneFixtures.h"
#include "scene/AlphaAccumulator.h"
#include "scene/AlphaProperty.h"
#include "scene/BillboardNode.h"
#include "scene/LODNode.h"
#include "scene/Node.h"
#include "scene/StencilProperty.h"
#include "scene/ZBufferProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// Builds small scenes in front of a camera, runs a culler or an alpha accumulator over them and
// compares the visible list with the expected one. This helper searches that list by address, for
// tests where only presence matters; others compare the whole list, order included. A scene must
// be updated before it is processed, since culling works on world positions and bounds, and the
// tests that sort by properties also call UpdateProperties first. An accumulator has its final
// order only after Finish. The global level of detail is shared by all LOD nodes, so the test that
// changes it must put it back.
bool SceneCull_fnContains(const Scene_CCuller& _roCuller, const Scene_CObject* _poObject)
{
    const std::vector<Scene_CGeometry*>& rvecVisible = _roCuller.GetVisible();
    return std::find(rvecVisible.begin(), rvecVisible.end(), _poObject) != rvecVisible.end();
}
} // namespace

TEST(SceneCull, AppCulledSubtreesAndFarSpheresAreSkipped)
{
    Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CTriShape* poNear = SceneTest_fnMakeQuad(10.0f);
    spRoot->AttachChild(poNear);
    Scene_CNode* poHidden = new Scene_CNode();
    Scene_CTriShape* poHiddenShape = SceneTest_fnMakeQuad(20.0f);
    poHidden->AttachChild(poHiddenShape);
    // The flag is set on the node, not on the shape, so the shape can only be missing because the
    // whole subtree is skipped. At 20 units straight ahead it would otherwise be in view.
    poHidden->SetAppCulled(true);
    spRoot->AttachChild(poHidden);
    // A sphere (the quad's, radius 0.707) whose nearest point is just beyond the far plane.
    Scene_CTriShape* poBeyond = SceneTest_fnMakeQuad(5000.0f + 0.75f);
    // The sphere starts at 5000.75 - 0.707 = 5000.04, so no part of it reaches back to the far
    // plane at 5000.
    spRoot->AttachChild(poBeyond);
    Scene_CTriShape* poBehind = SceneTest_fnMakeQuad(-10.0f);
    spRoot->AttachChild(poBehind);
    spRoot->Update(0.0f);

    Scene_CCuller oCuller(*spCamera);
    oCuller.Process(*spRoot);
    EXPECT_TRUE(SceneCull_fnContains(oCuller, poNear));
    EXPECT_FALSE(SceneCull_fnContains(oCuller, poHiddenShape));
    EXPECT_FALSE(SceneCull_fnContains(oCuller, poBeyond));
    EXPECT_FALSE(SceneCull_fnContains(oCuller, poBehind));

    // Switching off this plane must bring back the far quad and nothing else: the quad behind the
    // camera and the hidden subtree are rejected for other reasons.
    spCamera->SetPlaneActive(Scene_CCamera::eFarPlane, false);
    Scene_CCuller oWithoutFar(*spCamera);
    oWithoutFar.Process(*spRoot);
    EXPECT_TRUE(SceneCull_fnContains(oWithoutFar, poBeyond));
    EXPECT_FALSE(SceneCull_fnContains(oWithoutFar, poBehind));
    EXPECT_FALSE(SceneCull_fnContains(oWithoutFar, poHiddenShape));
}

TEST(SceneCull, SidePlanesCutWhatIsOutOfView)
{
    struct SCase
    {
        Scene_CPoint3 oAt;
        bool bVisible;
    };
    // Frustum half-width 0.5 and half-height 0.375 at distance 1, along +x from the origin.
    const SCase aoCases[] = {
        {{100.0f, 0.0f, 0.0f}, true},    {{100.0f, 50.0f, 0.0f}, true},  {{100.0f, 52.0f, 0.0f}, false},
        {{100.0f, -52.0f, 0.0f}, false}, {{100.0f, 0.0f, 37.5f}, true},  {{100.0f, 0.0f, 39.0f}, false},
        {{100.0f, 0.0f, -39.0f}, false}, {{0.2f, 0.0f, 0.0f}, false},
    };
    Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    // At distance 100 the view reaches 50 to each side and 37.5 up and down. The points at 50 and
    // 37.5 have their centres right on a plane and still count as visible. Those at 52 and 39 are
    // about 1.8 and 1.4 outside, far more than the radius of 0.1. The last sphere ends at 0.3,
    // which is still in front of the near plane.
    for (const SCase& roCase : aoCases)
    {
        Scene_TPointer<Scene_CGeometry> spPoint = new Scene_CGeometry(1);
        // The bound is set by hand, so the result depends on this sphere alone and not on any
        // vertices.
        spPoint->SetFixedBound(Scene_CBound({0.0f, 0.0f, 0.0f}, 0.1f));
        spPoint->SetTranslate(roCase.oAt);
        spPoint->Update(0.0f);
        Scene_CCuller oCuller(*spCamera);
        oCuller.Process(*spPoint);
        EXPECT_EQ(!oCuller.GetVisible().empty(), roCase.bVisible) << roCase.oAt.x << " " << roCase.oAt.y << " " << roCase.oAt.z;
    }
}

TEST(SceneCull, LevelOfDetailByDistanceOrGlobally)
{
    constexpr float R = 1000.0f;
    Scene_TPointer<Scene_CLODNode> spLOD = new Scene_CLODNode();
    Scene_CTriShape* poFine = SceneTest_fnMakeQuad(0.0f);
    Scene_CTriShape* poCoarse = SceneTest_fnMakeQuad(0.0f);
    spLOD->AttachChild(poFine);
    spLOD->AttachChild(poCoarse);
    // The ranges meet at 3000, so the fine shape is drawn at 2999 and the coarse one at 3001. The
    // second range ends at 5000, so 5001 falls in neither and nothing is drawn.
    spLOD->SetRange(0, 0.0f, R + 2000.0f);
    spLOD->SetRange(1, R + 2000.0f, R + 4000.0f);
    spLOD->Update(0.0f);
    struct SCase
    {
        float fDistance;
        // -1 chooses by distance. Any other value here overrides the ranges: 0 draws the fine
        // shape even at 4000, where distance would pick the coarse one. An index past the last
        // child is cut down to it, so 5 draws child 1.
        int iGlobal;
        const Scene_CObject* poDrawn;
    };
    const SCase aoCases[] = {
        {R + 1999.0f, -1, poFine}, {R + 2001.0f, -1, poCoarse}, {R + 4001.0f, -1, nullptr},
        {R + 3000.0f, 0, poFine},  {10.0f, 1, poCoarse},        {10.0f, 5, poCoarse},
    };
    for (const SCase& roCase : aoCases)
    {
        Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({-roCase.fDistance, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        Scene_CLODNode::s_fn_vSetGlobalLOD(roCase.iGlobal);
        Scene_CCuller oCuller(*spCamera);
        oCuller.Process(*spLOD);
        // Comparing whole lists also proves that the other level was not drawn along with the
        // expected one.
        const std::vector<Scene_CGeometry*> vecExpected =
            roCase.poDrawn != nullptr ? std::vector<Scene_CGeometry*>{const_cast<Scene_CObject*>(roCase.poDrawn)->AsGeometry()}
                                      : std::vector<Scene_CGeometry*>{};
        EXPECT_EQ(oCuller.GetVisible(), vecExpected) << roCase.fDistance << " " << roCase.iGlobal;
    }
    // The setting is static and outlives this test. Left at 5, it would make later LOD nodes
    // ignore their ranges.
    Scene_CLODNode::s_fn_vSetGlobalLOD(-1);
    EXPECT_EQ(Scene_CLODNode::s_fn_iGetGlobalLOD(), -1);
}

TEST(SceneCull, BillboardFacesTheCamera)
{
    Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, -10.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Scene_TPointer<Scene_CBillboardNode> spBoard = new Scene_CBillboardNode();
    Scene_CTriShape* poShape = SceneTest_fnMakeQuad(0.0f);
    poShape->SetTranslate({1.0f, 0.0f, 0.0f});
    spBoard->AttachChild(poShape);
    spBoard->Update(0.0f);
    for (const Scene_CBillboardNode::EMode eMode : {Scene_CBillboardNode::eAlwaysFaceCamera, Scene_CBillboardNode::eRotateAboutUp})
    {
        spBoard->SetMode(eMode);
        Scene_CCuller oCuller(*spCamera);
        // Processing turns the board itself, so no Update is needed between here and the checks.
        // The child sits at (1, 0, 0) on the board, and with that axis turned towards the camera
        // at -y it ends up at (0, -1, 0). The camera is level with the board, so turning about the
        // up axis alone is enough and both modes agree.
        oCuller.Process(*spBoard);
        // The board's first axis points at the camera, and its children follow.
        EXPECT_NEAR(spBoard->GetWorldRotate().GetColumn(0).y, -1.0f, 1e-5f) << eMode;
        EXPECT_NEAR(poShape->GetWorldTranslate().y, -1.0f, 1e-5f) << eMode;
        EXPECT_EQ(oCuller.GetVisible().size(), 1u);
    }
}

TEST(SceneCull, BlendedGeometryComesAfterTheOpaqueFarToNear)
{
    Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poBlend = new Scene_CAlphaProperty();
    poBlend->m_bBlending = true;
    auto* poUnsorted = new Scene_CAlphaProperty();
    poUnsorted->m_bBlending = true;
    // Blended geometry with this flag is left out of the far-to-near sort and stays among the
    // opaque pieces, in scene order.
    poUnsorted->m_bNoSorter = true;
    Scene_CTriShape* poNearGlass = SceneTest_fnMakeQuad(10.0f);
    poNearGlass->AttachProperty(poBlend);
    Scene_CTriShape* poOpaque = SceneTest_fnMakeQuad(50.0f);
    Scene_CTriShape* poFarGlass = SceneTest_fnMakeQuad(40.0f);
    poFarGlass->AttachProperty(poBlend);
    Scene_CTriShape* poKeptInOrder = SceneTest_fnMakeQuad(30.0f);
    poKeptInOrder->AttachProperty(poUnsorted);
    for (Scene_CObject* poObject : {static_cast<Scene_CObject*>(poNearGlass), static_cast<Scene_CObject*>(poOpaque),
                                    static_cast<Scene_CObject*>(poFarGlass), static_cast<Scene_CObject*>(poKeptInOrder)})
        spRoot->AttachChild(poObject);
    spRoot->Update(0.0f);
    spRoot->UpdateProperties();
    Scene_CAlphaAccumulator oAccumulator(*spCamera);
    oAccumulator.Process(*spRoot);
    oAccumulator.Finish();
    // The opaque quad and the unsorted one keep their scene order and come first. The two sorted
    // ones follow by falling distance, 40 before 10, although the nearer was attached first.
    const std::vector<Scene_CGeometry*> vecExpected = {poOpaque, poKeptInOrder, poFarGlass, poNearGlass};
    EXPECT_EQ(oAccumulator.GetVisible(), vecExpected);
}

TEST(SceneCull, OpaqueGeometryThatWritesDepthIsDrawnNearToFarBetweenThePiecesWhoseOrderCounts)
{
    Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poNoDepthTest = new Scene_CZBufferProperty();
    poNoDepthTest->m_bTest = false;
    auto* poNoDepthWrite = new Scene_CZBufferProperty();
    poNoDepthWrite->m_bWrite = false;
    auto* poGreater = new Scene_CZBufferProperty();
    poGreater->m_eFunction = Scene_CAlphaProperty::eGreater;
    auto* poLess = new Scene_CZBufferProperty();
    poLess->m_eFunction = Scene_CAlphaProperty::eLess;
    auto* poStencil = new Scene_CStencilProperty();
    poStencil->m_bEnabled = true;
    auto* poAlphaTest = new Scene_CAlphaProperty();
    poAlphaTest->m_bTesting = true;
    auto* poUnsorted = new Scene_CAlphaProperty();
    poUnsorted->m_bBlending = true;
    poUnsorted->m_bNoSorter = true;
    auto* poBlend = new Scene_CAlphaProperty();
    poBlend->m_bBlending = true;
    // In the order of the scene: the distance along the view and the property that decides.
    struct SPiece
    {
        // Names must be unique, because the map below is keyed by them: a second piece with the
        // same name would replace the first, which would then be missing from the resulting list.
        const char* m_szName;
        float m_fX;
        Scene_CProperty* m_poProperty;
    };
    const SPiece aoPieces[] = {
        {"sky, no depth test", 100.0f, poNoDepthTest},
        {"far", 60.0f, nullptr},
        {"alpha-tested", 40.0f, poAlphaTest},
        {"near, depth less", 20.0f, poLess},
        {"decal, no depth write", 10.0f, poNoDepthWrite},
        {"b", 80.0f, nullptr},
        {"a", 30.0f, nullptr},
        {"stencilled", 15.0f, poStencil},
        {"c", 70.0f, nullptr},
        {"depth greater", 5.0f, poGreater},
        {"blended, kept in order", 45.0f, poUnsorted},
        {"e", 90.0f, nullptr},
        {"glass", 35.0f, poBlend},
        {"f", 50.0f, nullptr},
    };
    std::map<std::string, Scene_CGeometry*> mapByName;
    for (const SPiece& roPiece : aoPieces)
    {
        Scene_CTriShape* poShape = SceneTest_fnMakeQuad(roPiece.m_fX);
        // A null property leaves the shape with default state, which counts as opaque geometry
        // that may be sorted.
        if (roPiece.m_poProperty != nullptr)
            poShape->AttachProperty(roPiece.m_poProperty);
        spRoot->AttachChild(poShape);
        mapByName[roPiece.m_szName] = poShape;
    }
    spRoot->Update(0.0f);
    spRoot->UpdateProperties();
    // Each call gathers the same scene with a new accumulator, so the two orders differ only
    // through the argument to Finish.
    const auto fnOrder = [&](bool _bNearToFar) {
        Scene_CAlphaAccumulator oAccumulator(*spCamera);
        oAccumulator.Process(*spRoot);
        oAccumulator.Finish(_bNearToFar);
        std::vector<std::string> vecNames;
        for (const Scene_CGeometry* poGeometry : oAccumulator.GetVisible())
            for (const auto& [strName, poShape] : mapByName)
                if (poShape == poGeometry)
                    vecNames.push_back(strName);
        return vecNames;
    };
    // Pieces whose order counts stay where they are and split the rest into runs, and each run is
    // sorted by itself. The first run goes from 60, 40, 20 to 20, 40, 60, and the second from 80,
    // 30 to 30, 80. Alpha testing and the less function do not split a run. The glass does not
    // either, since it moves to the end, so e at 90 and f at 50 form one run and swap.
    const std::vector<std::string> vecNearToFar = {"sky, no depth test", "near, depth less", "alpha-tested", "far",
                                                   "decal, no depth write", "a", "b", "stencilled", "c", "depth greater",
                                                   "blended, kept in order", "f", "e", "glass"};
    EXPECT_EQ(fnOrder(true), vecNearToFar);
    // Without the near-to-far sort the opaque pieces keep their scene order, but the glass still
    // moves to the end because blending needs it there.
    const std::vector<std::string> vecAsFound = {"sky, no depth test", "far", "alpha-tested", "near, depth less",
                                                 "decal, no depth write", "b", "a", "stencilled", "c", "depth greater",
                                                 "blended, kept in order", "e", "f", "glass"};
    EXPECT_EQ(fnOrder(false), vecAsFound);
}

TEST(SceneCull, NearToFarGoesByTheFarSideSoThatALargePieceReachingBehindComesAfterTheSmallOnes)
{
    Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    // The ground: its centre nearer than the riders on it, its far side far behind them.
    Scene_CTriShape* poGround = SceneTest_fnMakeQuad(0.5f);
    // The quad's 0.5 is in its vertices, so the scale multiplies it too: the centre moves to 0.5 *
    // 40 = 20 and the radius grows to 0.707 * 40 = 28.3.
    poGround->SetScale(40.0f);
    Scene_CTriShape* poFarRider = SceneTest_fnMakeQuad(35.0f);
    Scene_CTriShape* poNearRider = SceneTest_fnMakeQuad(25.0f);
    for (Scene_CTriShape* poShape : {poGround, poFarRider, poNearRider})
        spRoot->AttachChild(poShape);
    spRoot->Update(0.0f);
    spRoot->UpdateProperties();
    // The expected order rests on this size. With its centre at 20, a radius above 20 puts the
    // ground's far side past 40, beyond the far rider's at 35.7.
    ASSERT_GT(poGround->GetWorldBound().GetRadius(), 20.0f);
    const auto fnOrder = [&](bool _bByFarSide) {
        Scene_CAlphaAccumulator oAccumulator(*spCamera);
        oAccumulator.Process(*spRoot);
        oAccumulator.Finish(true, _bByFarSide);
        return oAccumulator.GetVisible();
    };
    // The far sides are at 25.7, 35.7 and 48.3, so the ground comes last.
    EXPECT_EQ(fnOrder(true), (std::vector<Scene_CGeometry*>{poNearRider, poFarRider, poGround}));
    // By centre the distances are 20, 25 and 35, so the ground comes first.
    EXPECT_EQ(fnOrder(false), (std::vector<Scene_CGeometry*>{poGround, poNearRider, poFarRider}));
}
