// The game's spectators drawn for real on SDL's offscreen driver: a straight road seen from above
// its middle with spectators on both sides, the mirrored side among them. Both roadsides are
// covered, nothing stands on the road, and the crowd moves between two frames half a second
// apart. The frames are kept in the build folder.
#include "CrowdFixture.h"

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "support/GlTestWindow.h"
#include "support/SceneFrame.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/RoadBorderAudience.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

namespace {

constexpr int s_iSide = 128;

TEST(AudienceDisplay, BakedSpectatorsStandOnBothRoadsidesAndMove)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("AudienceTest", s_iSide, s_iSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 5);
        AudienceContext_fnReset();

        // A road along +x, its borders at y = +-4; calm spots (static spectators) at y = +-6.
        CStageData oStage;
        oStage.fnSetWeather("good");
        oStage.fnSetCircuit(true);
        fnCrowdStraightPath(oStage, 60);
        auto oSets = std::make_unique<AudienceAnim>(&oStage);
        ASSERT_FALSE(oSets->GetList(0).empty());
        auto* poData = new RoadBorderAudienceData();
        for (int i = 0; i < 40; ++i)
            for (float fY : {6.0f, -6.0f})
                poData->GetRecords().push_back(
                    AudienceRecord::Make({4.0f + 1.5f * static_cast<float>(i), fY, 0.0f}, Scene_CMatrix3(), 0, fY > 0.0f ? 1 : 2, false, true, 1.0f));

        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        Scene_TPointer<RoadBorderAudienceControler> spControler = new RoadBorderAudienceControler();
        auto* poTarget = new Scene_CNode();
        poTarget->SetName("AudienceControlerNode");
        spRoot->AttachChild(poTarget);
        poTarget->AddController(spControler.get());
        spControler->SetAudienceData(poData, oSets.get(), &oStage);

        // From above the road's middle, looking along it and a little down.
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fLeft = -0.5f;
        oFrustum.m_fRight = 0.5f;
        oFrustum.m_fTop = 0.5f;
        oFrustum.m_fBottom = -0.5f;
        oFrustum.m_fNear = 0.5f;
        oFrustum.m_fFar = 500.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({-2.0f, 0.0f, 2.5f});
        spCamera->Update();
        spCamera->LookAtWorldPoint({20.0f, 0.0f, 0.8f}, {0.0f, 0.0f, 1.0f});
        spCamera->Update();
        spControler->SetCamera(spCamera.get());

        std::vector<std::uint32_t> avecFrames[2];
        for (int iFrame = 0; iFrame < 2; ++iFrame)
        {
            spRoot->Update(1.0f + 0.5f * static_cast<float>(iFrame));
            spRoot->UpdateProperties();
            ASSERT_GT(poTarget->GetChildCount(), 20);
            avecFrames[iFrame] = fnDrawSceneFrame(oRenderer, roDevice, *spRoot, *spCamera, s_iSide, VZV_SCREENSHOT_DIR,
                                                  "Audience" + std::to_string(iFrame) + ".tga");
        }

        // Spectators on the left and on the right (the mirrored side), none in the middle.
        int aiCovered[3] = {0, 0, 0};
        for (int iY = 0; iY < s_iSide; ++iY)
            for (int iX = 0; iX < s_iSide; ++iX)
                if ((avecFrames[0][static_cast<std::size_t>(iY * s_iSide + iX)] & 0xFFFFFFu) != 0)
                    ++aiCovered[iX < s_iSide / 3 ? 0 : iX < 2 * s_iSide / 3 ? 1 : 2];
        EXPECT_GT(aiCovered[0], 100) << "left roadside";
        EXPECT_GT(aiCovered[2], 100) << "right roadside";
        int iMiddle = 0;
        for (int iY = 0; iY < s_iSide; ++iY)
            for (int iX = 60; iX < 68; ++iX)
                iMiddle += (avecFrames[0][static_cast<std::size_t>(iY * s_iSide + iX)] & 0xFFFFFFu) != 0 ? 1 : 0;
        EXPECT_EQ(iMiddle, 0) << "nobody on the road";
        EXPECT_NE(avecFrames[0], avecFrames[1]) << "the crowd moves";

        spControler = nullptr;
        spRoot = nullptr;
        oSets.reset();
        AudienceContext_fnReset();
        TQ_ShaderLib_Release();
    }
}

} // namespace
