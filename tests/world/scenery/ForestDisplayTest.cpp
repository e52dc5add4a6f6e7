// The forest drawn for real on SDL's offscreen driver: a group of 800 billboard beeches on the
// right of the view and the 40 nearest of 50 live beeches on the left, seen from the ground.
// Tree pixels stand on both sides and nowhere between them or above the cards; the nearest live tree
// is drawn as its model, the farthest as its cards. The frame is kept in the build folder.
#include "SceneryTestSupport.h"

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/ForestDesc.h"
#include "support/GlTestWindow.h"
#include "support/SceneFrame.h"
#include "world/scenery/ForestController.h"
#include "world/scenery/ShaderLib.h"
#include "world/treekit/TreeKit.h"

#include <gtest/gtest.h>

namespace {

constexpr int s_iForestSide = 128;

TEST(ForestDisplay, CardGroupsAndTheNearestLiveTreesStandWhereTheyArePlaced)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("ForestTest", s_iForestSide, s_iForestSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        TreeKit_CTree::ResetShared();
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 2);
        ForestDesc oDesc;
        ASSERT_TRUE(oDesc.LoadXmlText(R"(<ForestDesc><Trees><Tree Name="Beech" Radius="5" Shadow="6" Seed1="1" Seed2="2"/></Trees>
            <Kits><Kit Name="Beeches"><KitClimat AltitudeMax="2000"><Tree Name="Beech"/></KitClimat></Kit></Kits></ForestDesc>)"));

        Scene_TPointer<Scene_CNode> spForests = new Scene_CNode();
        ForestController oForest;
        oForest.SetTarget(spForests.get());
        Scene_CLight oSun;
        oForest.SetLighting(oSun);
        ASSERT_NE(oForest.LoadRessources(oDesc, "Beeches", {}), nullptr);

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

        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fLeft = -0.5f;
        oFrustum.m_fRight = 0.5f;
        oFrustum.m_fTop = 0.5f;
        oFrustum.m_fBottom = -0.5f;
        oFrustum.m_fNear = 1.0f;
        oFrustum.m_fFar = 2000.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({0.0f, 0.0f, 2.0f});
        spCamera->Update();
        spCamera->LookAtWorldPoint({0.0f, 100.0f, 2.0f}, {0.0f, 0.0f, 1.0f});
        spCamera->Update();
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

} // namespace
