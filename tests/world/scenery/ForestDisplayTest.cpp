// The forest drawn for real on SDL's offscreen driver: a group of 800 billboard beeches on the
// right of the view and the 40 nearest of 50 live beeches on the left, seen from the ground.
// Tree pixels stand on both sides and nowhere between them or above the cards; the nearest live tree
// is drawn as its model, the farthest as its cards. A row of trees along a strip, seen across,
// shows separate trees with the sky between their crowns; a card seen close shows the tree's side
// view, its trunk at its foot. The frames are kept in the build folder.
#include "SceneryTestSupport.h"

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/ForestDesc.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ForestController.h"
#include "world/scenery/ShaderLib.h"
#include "world/treekit/TreeKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int s_iForestSide = 128;

// A camera at a place looking at a point, z up, its frustum a right angle wide at 1 from the eye.
Scene_TPointer<Scene_CCamera> fnForestCamera(const Scene_CPoint3& _roEye, const Scene_CPoint3& _roAt)
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fLeft = -0.5f;
    oFrustum.m_fRight = 0.5f;
    oFrustum.m_fTop = 0.5f;
    oFrustum.m_fBottom = -0.5f;
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = 2000.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate(_roEye);
    spCamera->Update();
    spCamera->LookAtWorldPoint(_roAt, {0.0f, 0.0f, 1.0f});
    spCamera->Update();
    return spCamera;
}

// The game's beech kit loaded by a forest under its "Forests" node (2: live trees on).
void fnLoadBeeches(ForestController& _roForest, Scene_CNode& _roForests)
{
    TreeKit_CTree::ResetShared();
    ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    ForestDesc oDesc;
    ASSERT_TRUE(oDesc.LoadXmlText(R"(<ForestDesc><Trees><Tree Name="Beech" Radius="5" Shadow="6" Seed1="1" Seed2="2"/></Trees>
        <Kits><Kit Name="Beeches"><KitClimat AltitudeMax="2000"><Tree Name="Beech"/></KitClimat></Kit></Kits></ForestDesc>)"));
    _roForest.SetTarget(&_roForests);
    Scene_CLight oSun;
    _roForest.SetLighting(oSun);
    ASSERT_NE(_roForest.LoadRessources(oDesc, "Beeches", {}), nullptr);
}

TEST(ForestDisplay, CardGroupsAndTheNearestLiveTreesStandWhereTheyArePlaced)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("ForestTest", s_iForestSide, s_iForestSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 2);
        Scene_TPointer<Scene_CNode> spForests = new Scene_CNode();
        ForestController oForest;
        fnLoadBeeches(oForest, *spForests);
        if (HasFatalFailure())
            return;

        // Looking along +y from 2 m up: the cards on the right (x = 0.3 y), the live trees on
        // the left (x = -0.4 y).
        std::vector<Scene_CPoint3> vecCards;
        for (int i = 0; i < 800; ++i)
        {
            const float fY = 150.0f + static_cast<float>(i % 200) * 1.0f;
            vecCards.push_back({0.3f * fY + static_cast<float>(i / 200) * 4.0f, fY, 0.0f});
        }
        oForest.CreateTreeGroup(vecCards, 0);
        std::vector<Scene_CPoint3> vecLive;
        for (int i = 0; i < 50; ++i)
        {
            const float fY = 30.0f + static_cast<float>(i) * 6.0f;
            vecLive.push_back({-0.4f * fY, fY, 0.0f});
        }
        oForest.CreateLiveGroup(vecLive, 0);
        oForest.Finalize();

        Scene_TPointer<Scene_CCamera> spCamera = fnForestCamera({0.0f, 0.0f, 2.0f}, {0.0f, 100.0f, 2.0f});
        oForest.SetCamera(spCamera.get());
        spForests->Update();
        oForest.Update(1.0f, spForests.get());
        ASSERT_EQ(oForest.GetDisplayNode()->GetChildCount(), 40);
        spForests->Update();
        spForests->UpdateProperties();

        // The nearest shown tree at model detail, the farthest as its cards.
        const ForestTreeModel& roModel = *oForest.GetModels()[0];
        ASSERT_EQ(roModel.m_uiUsed, 40u);
        EXPECT_FLOAT_EQ(roModel.m_vecWrappers[0]->GetKit()->GetLodLevel(), 1.0f);
        EXPECT_FALSE(roModel.m_vecWrappers[0]->GetBranchGeometries()[0]->GetAppCulled());
        EXPECT_FLOAT_EQ(roModel.m_vecWrappers[39]->GetKit()->GetLodLevel(), 0.0f);
        EXPECT_FALSE(roModel.m_vecWrappers[39]->GetBillboardNode()->GetAppCulled());

        const std::vector<std::uint32_t> vecPixels =
            fnDrawSceneFrame(oRenderer, roDevice, *spForests, *spCamera, s_iForestSide, VZV_SCREENSHOT_DIR, "Forest.tga");

        // Covered pixels: the left and right thirds, the middle columns, and the top rows right of
        // the live trees (the nearest ones rise above the frame).
        int aiCovered[3] = {0, 0, 0};
        int iHigh = 0;
        for (int iY = 0; iY < s_iForestSide; ++iY)
            for (int iX = 0; iX < s_iForestSide; ++iX)
                if ((vecPixels[static_cast<std::size_t>(iY * s_iForestSide + iX)] & 0xFFFFFFu) != 0)
                {
                    if (iX < s_iForestSide / 3)
                        ++aiCovered[0];
                    else if (iX >= 58 && iX < 70)
                        ++aiCovered[1];
                    else if (iX >= 2 * s_iForestSide / 3)
                        ++aiCovered[2];
                    iHigh += iY >= s_iForestSide - 8 && iX >= s_iForestSide / 3 ? 1 : 0;
                }
        EXPECT_GT(aiCovered[0], 50) << "live trees on the left";
        EXPECT_GT(aiCovered[2], 50) << "cards on the right";
        EXPECT_EQ(aiCovered[1], 0) << "nothing straight ahead";
        EXPECT_EQ(iHigh, 0) << "nothing above the cards";
        TQ_ShaderLib_Release();
        TreeKit_CTree::ResetShared();
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
    }
}

// Beeches against the sky: a window, its renderer and the game's beech kit loaded by a forest.
class ForestSkyDisplay : public ::testing::Test
{
protected:
    static constexpr int s_iSide = 256;
    static constexpr std::uint32_t s_uiSky = 0x4073cc;

    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("ForestSkyTest", s_iSide, s_iSide));
        m_poRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_poRenderer->SetBackgroundColor(fnColourOfRgb(s_uiSky));
        fnLoadBeeches(*m_poForest, *m_spForests);
    }
    void TearDown() override
    {
        TQ_ShaderLib_Release();
        TreeKit_CTree::ResetShared();
    }

    // The forest drawn through the camera, kept as _szShot; the pixels, bottom row first.
    std::vector<std::uint32_t> m_fn_vecDraw(const Scene_CCamera& _roCamera, const char* _szShot)
    {
        m_spForests->Update();
        m_spForests->UpdateProperties();
        return fnDrawSceneFrame(*m_poRenderer, m_oWindow.m_fn_roGetDevice(), *m_spForests, _roCamera, s_iSide, VZV_SCREENSHOT_DIR, _szShot);
    }
    static bool s_fn_bIsSky(const std::vector<std::uint32_t>& _rvecPixels, int _iX, int _iY)
    {
        return fnPixelNear(_rvecPixels[static_cast<std::size_t>(_iY * s_iSide + _iX)], s_uiSky, 8);
    }

    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    Scene_TPointer<Scene_CNode> m_spForests = new Scene_CNode();
    std::unique_ptr<ForestController> m_poForest = std::make_unique<ForestController>();
};

TEST_F(ForestSkyDisplay, AStripIsARowOfTreesWithTheSkyBetweenTheirCrowns)
{
    ForestController& oForest = *m_poForest;
    // Eight trees along 48 m across the view, 60 m ahead; a second strip further away
    // behind it on the left, of one tree and a half.
    oForest.CreateTreeStrips({{{-24.0f, 60.0f, 0.0f}, {24.0f, 60.0f, 0.0f}, 8.0f}, {{-40.0f, 90.0f, 0.0f}, {-31.0f, 90.0f, 0.0f}, 1.5f}}, 0);
    oForest.Finalize();
    ASSERT_NE(oForest.GetStripsNode()->GetParent(), nullptr);

    // The strip's top: the highest corner of its shapes.
    float fTop = 0.0f;
    m_spForests->Walk([&fTop](Scene_CObject& _roObject) {
        if (auto* poShape = dynamic_cast<Scene_CTriShape*>(&_roObject); poShape != nullptr && poShape->GetName() == "Tree Strips")
            for (const Scene_CPoint3& roCorner : poShape->GetModelData()->m_vecPositions)
                fTop = std::max(fTop, roCorner.z);
        return true;
    });
    ASSERT_GT(fTop, 5.0f);

    // Level with the middle of the strip: its whole height is in the frame, the ground under
    // it is not drawn, the sky is everywhere the trees are not.
    const float fEye = 0.5f * fTop;
    Scene_TPointer<Scene_CCamera> spCamera = fnForestCamera({0.0f, 0.0f, fEye}, {0.0f, 60.0f, fEye});
    const std::vector<std::uint32_t> vecPixels = m_fn_vecDraw(*spCamera, "ForestStrip.tga");

    // Screen columns and rows of the near strip (rows counted from the bottom).
    const auto fnColumn = [](float _fX) { return static_cast<int>((0.5f + _fX / 60.0f) * s_iSide); };
    const auto fnRow = [fEye](float _fZ) { return static_cast<int>((0.5f + (_fZ - fEye) / 60.0f) * s_iSide); };
    const auto fnIsSky = [&vecPixels](int _iX, int _iY) { return s_fn_bIsSky(vecPixels, _iX, _iY); };
    const int iLeft = fnColumn(-24.0f) + 1;
    const int iRight = fnColumn(24.0f) - 1;
    int iTree = 0;
    int iSkyInside = 0;
    for (int iY = fnRow(0.0f) + 1; iY < fnRow(fTop) - 1; ++iY)
        for (int iX = iLeft; iX <= iRight; ++iX)
            (fnIsSky(iX, iY) ? iSkyInside : iTree)++;
    const int iInside = iTree + iSkyInside;
    EXPECT_GT(iTree, iInside / 4) << "the trees cover much of the strip";
    EXPECT_GT(iSkyInside, iInside / 8) << "the strip is no wall: the sky shows between its trees";
    // Two thirds up, a row crosses the crowns one after the other: tree and sky alternate.
    const int iCrowns = fnRow(0.66f * fTop);
    int iTrees = 0;
    for (int iX = iLeft; iX <= iRight; ++iX)
        iTrees += !fnIsSky(iX, iCrowns) && fnIsSky(iX - 1, iCrowns) ? 1 : 0;
    EXPECT_GE(iTrees, 6) << "one crown after another";
    EXPECT_LE(iTrees, 10) << "eight trees, each one of the picture's side views";
    // Nothing above the strip's top, and the sky beside it.
    for (int iX = 0; iX < s_iSide; ++iX)
        EXPECT_TRUE(fnIsSky(iX, std::min(s_iSide - 1, fnRow(fTop) + 2))) << iX;
    EXPECT_TRUE(fnIsSky(iRight + 8, fnRow(0.5f * fTop)));
}

// A card group of one beech seen close: the card shows the tree's side view, its crown over a
// bark-coloured trunk at its foot, not pieces of the leaf pictures.
TEST_F(ForestSkyDisplay, ACardShowsTheTreesSideViewWithItsTrunk)
{
    ForestController& oForest = *m_poForest;
    oForest.CreateTreeGroup({{0.0f, 40.0f, 0.0f}}, 0);
    oForest.Finalize();
    const Scene_CBound& roBound = oForest.GetTreeGroups().at(0)->GetBound();
    Scene_TPointer<Scene_CCamera> spCamera = fnForestCamera({0.0f, 0.0f, roBound.GetCenter().z}, roBound.GetCenter());
    const std::vector<std::uint32_t> vecPixels = m_fn_vecDraw(*spCamera, "ForestCard.tga");
    // Rows from the bottom: the lowest row the tree covers, and its colours there.
    int iFoot = -1;
    for (int iY = 0; iY < s_iSide && iFoot < 0; ++iY)
        for (int iX = 0; iX < s_iSide; ++iX)
            if (!s_fn_bIsSky(vecPixels, iX, iY))
            {
                iFoot = iY;
                break;
            }
    ASSERT_GE(iFoot, 0) << "the card is drawn";
    int iBark = 0;
    int iCovered = 0;
    for (int iY = iFoot; iY < iFoot + 4; ++iY)
        for (int iX = 0; iX < s_iSide; ++iX)
        {
            const std::uint32_t uiPixel = vecPixels[static_cast<std::size_t>(iY * s_iSide + iX)];
            if (s_fn_bIsSky(vecPixels, iX, iY))
                continue;
            ++iCovered;
            const int iRed = static_cast<int>((uiPixel >> 16) & 0xFFu);
            const int iGreen = static_cast<int>((uiPixel >> 8) & 0xFFu);
            // Bark is grey-brown: its red close to its green; leaves are much greener.
            iBark += iRed * 10 >= iGreen * 8 ? 1 : 0;
        }
    EXPECT_GT(iBark, iCovered / 2) << "a trunk at the foot of the tree";
    EXPECT_LT(iCovered, 4 * s_iSide / 8) << "a trunk, narrow";
}

} // namespace
