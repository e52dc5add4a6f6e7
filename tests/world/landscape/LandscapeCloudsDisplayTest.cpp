// A bank of cloud over a race drawn for real on SDL's offscreen driver through the program's
// shader library: seen from high above, the road under the banks comes out lighter than the
// same road without them. The frames are kept as pictures in the build folder.
#include "LandscapeTestSupport.h"

#include "core/tools/Random.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

namespace {

constexpr int s_iCloudSide = 128;

TEST(LandscapeCloudsDisplay, ABankOfCloudHangsOverTheRoad)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("CloudTest", s_iCloudSide, s_iCloudSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        LandscapeReports oReports;

        // The game's "bad" weather over a straight race of 10 km.
        CStageData oStage;
        ASSERT_TRUE(oStage.fnGetLightSet().ReadXml());
        oStage.fnSetWeather("bad");
        oStage.fnSelectLightPreset();
        std::vector<CSplineSample> vecPath;
        for (int i = 0; i < 1000; ++i)
            vecPath.push_back({{-3.0f, 10.0f * static_cast<float>(i), 0.0f}, {3.0f, 10.0f * static_cast<float>(i), 0.0f}});
        oStage.fnSetSpline(vecPath);

        Scene_TPointer<Scene_CNode> spRoot = WorldTestkit_fnMakeScene();
        // A dark road 300 wide along the race.
        spRoot->AttachChild(fnEmissiveQuad("Road", {{{-150, 0, 0}, {150, 0, 0}, {-150, 10000, 0}, {150, 10000, 0}}}, {0.1f, 0.1f, 0.1f, 1.0f}).get());
        Scene_TPointer<Scene_CNode> spClouds = WorldTestkit_fnMakeScene();
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_fMinX = -5000.0f;
        oShape.m_fMaxX = 5000.0f;
        oShape.m_fMaxY = 10000.0f;
        std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spClouds.get());
        poLandscape->fnSetStage(&oStage);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 2);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 4);
        StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugCloud, 1);
        CRandom_fnSetRunSeed(3);
        poLandscape->BuildClouds();
        CRandom_fnClearRunSeed();
        ASSERT_TRUE(poLandscape->m_spFogNode);

        // From high above the middle of the race, looking down.
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fNear = 10.0f;
        oFrustum.m_fFar = 20000.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({0.0f, 5000.0f, 8000.0f});
        spCamera->Update();
        spCamera->LookAtWorldPoint({0.0f, 5000.0f, 0.0f}, {0.0f, 1.0f, 0.0f});

        const auto fnDraw = [&](const char* _szShot) {
            spRoot->Update(0.0f);
            spRoot->UpdateProperties();
            return fnDrawSceneFrame(oRenderer, roDevice, *spRoot, *spCamera, s_iCloudSide, VZV_SCREENSHOT_DIR, _szShot);
        };
        const std::vector<std::uint32_t> vecClear = fnDraw("RoadWithoutClouds.tga");
        spRoot->AttachChild(poLandscape->m_spFogNode.get());
        const std::vector<std::uint32_t> vecClouded = fnDraw("RoadUnderClouds.tga");

        // Down the road's middle column: never darker, and mostly lighter under the banks.
        int iLighter = 0;
        for (int iY = 8; iY < s_iCloudSide - 8; ++iY)
        {
            const std::size_t uiAt = static_cast<std::size_t>(iY * s_iCloudSide + s_iCloudSide / 2);
            const std::uint32_t uiClear = vecClear[uiAt] & 0xFFFFFFu;
            const std::uint32_t uiClouded = vecClouded[uiAt] & 0xFFFFFFu;
            EXPECT_TRUE(fnPixelNear(uiClear, 0x1a1a1a, 3)) << iY;
            for (int iShift : {0, 8, 16})
                EXPECT_GE((uiClouded >> iShift) & 0xFFu, (uiClear >> iShift) & 0xFFu) << iY;
            if (((uiClouded >> 8) & 0xFFu) >= ((uiClear >> 8) & 0xFFu) + 8)
                ++iLighter;
        }
        EXPECT_GT(iLighter, (s_iCloudSide - 16) / 2);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 0);
        StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugCloud, 0);
        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
}

} // namespace
