// The weather drawn for real on SDL's offscreen driver through the program's shader library: the
// game's "good" sky seen from 2 m above the ground, and the rain of "bad" weather streaking the
// grey sky. The frames are kept as pictures in the build folder.
#include "SceneryTestSupport.h"

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/StageData.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/RainController.h"
#include "world/scenery/ShaderLib.h"
#include "world/scenery/StageDataSky.h"

#include <gtest/gtest.h>

namespace {

constexpr int s_iWeatherSide = 128;

// The zenith colours of the game's skies (data/scenery/weather/weathers.weather).
constexpr std::uint32_t s_uiGoodZenith = 0x4a7cc8;

class WeatherDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("WeatherTest", s_iWeatherSide, s_iWeatherSide));
        m_poRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 1);
        ASSERT_TRUE(m_oStage.fnGetLightSet().ReadXml());
        m_spRoot->AttachChild(m_spSkyNode.get());
        m_oBuilt.m_spSkyNode = m_spSkyNode;
        // A wide grey ground under the camera, lit by nothing but its own colour.
        m_spRoot->AttachChild(
            fnEmissiveQuad("ground", {{{-3000, -3000, 0}, {3000, -3000, 0}, {-3000, 3000, 0}, {3000, 3000, 0}}}, {0.3f, 0.3f, 0.3f, 1}).get());

        // 2 m above the ground, looking level along y.
        Scene_CFrustum oFrustum;
        oFrustum.m_fNear = 0.5f;
        oFrustum.m_fFar = 5000.0f;
        m_spCamera->SetViewFrustum(oFrustum);
        m_spCamera->SetTranslate({0.0f, 0.0f, 2.0f});
        m_spCamera->Update();
        m_spCamera->LookAtWorldPoint({0.0f, 100.0f, 2.0f}, {0.0f, 0.0f, 1.0f});
    }
    void TearDown() override
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 0);
        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    void m_fn_vUseWeather(const char* _szWeather)
    {
        m_oStage.fnSetWeather(_szWeather);
        m_oStage.fnSelectLightPreset();
        World_fnLoadSky(m_oStage, m_oBuilt, m_spRoot.get(), m_spCamera.get());
        m_spRoot->Update(0.0f);
        m_spRoot->UpdateProperties();
    }
    std::vector<std::uint32_t> m_fn_vecDraw(const char* _szShot)
    {
        return fnDrawSceneFrame(*m_poRenderer, m_oWindow.m_fn_roGetDevice(), *m_spRoot, *m_spCamera, s_iWeatherSide, VZV_SCREENSHOT_DIR,
                                _szShot);
    }
    // The pixel at a column and a row counted from the top (the frame is read bottom row first).
    static std::uint32_t s_fn_uiAt(const std::vector<std::uint32_t>& _rvecFrame, int _iX, int _iY)
    {
        return _rvecFrame[static_cast<std::size_t>((s_iWeatherSide - 1 - _iY) * s_iWeatherSide + _iX)] & 0xFFFFFFu;
    }

    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    SceneryReports m_oReports;
    CStageData m_oStage;
    World_SBuiltStage m_oBuilt;
    Scene_TPointer<Scene_CNode> m_spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CNode> m_spSkyNode = new Scene_CNode();
    Scene_TPointer<Scene_CCamera> m_spCamera = new Scene_CCamera();
};

TEST_F(WeatherDisplay, TheGoodSkyFillsTheTopRowsAboveTheGround)
{
    m_fn_vUseWeather("good");
    const std::vector<std::uint32_t> vecFrame = m_fn_vecDraw("GoodSky.tga");
    for (int iY : {0, 2, 6})
        for (int iX : {0, s_iWeatherSide / 3, s_iWeatherSide - 1})
            EXPECT_TRUE(fnPixelNear(s_fn_uiAt(vecFrame, iX, iY), s_uiGoodZenith, 6)) << iX << ", " << iY << ": " << std::hex
                                                                                        << s_fn_uiAt(vecFrame, iX, iY);
    // The ground below the horizon.
    EXPECT_TRUE(fnPixelNear(s_fn_uiAt(vecFrame, s_iWeatherSide / 2, s_iWeatherSide - 2), 0x4d4d4d, 6)) << std::hex << s_fn_uiAt(vecFrame, s_iWeatherSide / 2, s_iWeatherSide - 2);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
}

TEST_F(WeatherDisplay, RainStreaksAreLighterThanTheSkyBehindThem)
{
    m_fn_vUseWeather("bad");
    const std::vector<std::uint32_t> vecDry = m_fn_vecDraw("BadSky.tga");

    Scene_TPointer<RainController> spRain = new RainController();
    spRain->SetCamera(m_spCamera.get());
    spRain->SetRainParameters(0.02f, 15.0f, 1.0f, 1.0f);
    m_spRoot->AttachChild(spRain->GetGeometry());
    m_spRoot->Update(0.5f);
    m_spRoot->UpdateProperties();
    const std::vector<std::uint32_t> vecWet = m_fn_vecDraw("BadSkyRain.tga");

    int iChanged = 0;
    for (std::size_t i = 0; i < vecDry.size(); ++i)
    {
        const std::uint32_t uiDry = vecDry[i] & 0xFFFFFFu;
        const std::uint32_t uiWet = vecWet[i] & 0xFFFFFFu;
        if (fnPixelNear(uiDry, uiWet, 2))
            continue;
        ++iChanged;
        for (int iShift : {0, 8, 16})
            EXPECT_GE((uiWet >> iShift) & 0xFFu, (uiDry >> iShift) & 0xFFu) << "pixel " << i;
    }
    EXPECT_GT(iChanged, 20);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
    m_spRoot->DetachChild(spRain->GetGeometry());
    spRain->Release();
}

} // namespace
