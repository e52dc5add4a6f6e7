// A flat stage with a straight road, lit and fogged by the game's "good" and "fog" presets
// without dome-light support, drawn for real on SDL's offscreen driver (Mesa's software
// renderer) from 200 above the road: under "fog" the ground far off takes the fog's colour and
// the ground near by does not; the road's vertex colours are baked and it stays lit. The frames
// are kept as pictures in the build folder.
#include "RoadsTestSupport.h"

#include "render/GFContext.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"
#include "support/GlTestWindow.h"
#include "support/LogCapture.h"
#include "support/SceneFrame.h"
#include "world/roads/StageLighting.h"
#include "world/scenery/BuiltStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int s_iLitSide = 256;
constexpr float s_fLitFar = 1000.0f;
// The road's authored vertex colour: asphalt.
constexpr Scene_CColor s_oLitAsphalt{0.29f, 0.29f, 0.31f, 1.0f};
const Scene_CPoint3 s_oLitEye(0.0f, -100.0f, 200.0f);

struct SLitFrame
{
    std::vector<std::uint32_t> m_vecPixels;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    std::vector<Scene_CColor> m_vecRoadColors;
    std::array<float, 3> m_afFog{};

    // The pixel under a world point (bottom row first) as red, green, blue.
    std::array<int, 3> fnPixel(const Scene_CPoint3& _roPoint) const
    {
        float fX = 0.0f, fY = 0.0f;
        EXPECT_TRUE(m_spCamera->WorldPtToScreenPt(_roPoint, fX, fY));
        const int iX = std::clamp(static_cast<int>(fX * s_iLitSide), 0, s_iLitSide - 1);
        const int iY = std::clamp(static_cast<int>(fY * s_iLitSide), 0, s_iLitSide - 1);
        const std::uint32_t uiPixel = m_vecPixels[static_cast<std::size_t>(iY * s_iLitSide + iX)];
        return {static_cast<int>(uiPixel >> 16 & 0xFFu), static_cast<int>(uiPixel >> 8 & 0xFFu), static_cast<int>(uiPixel & 0xFFu)};
    }
    // The largest channel difference between the pixel and the fog's colour.
    int fnFromFog(const Scene_CPoint3& _roPoint) const
    {
        const std::array<int, 3> aiPixel = fnPixel(_roPoint);
        int iLargest = 0;
        for (int i = 0; i < 3; ++i)
            iLargest = std::max(iLargest, std::abs(aiPixel[static_cast<std::size_t>(i)] - static_cast<int>(std::lround(m_afFog[static_cast<std::size_t>(i)] * 255.0f))));
        return iLargest;
    }
};

// The stage under the weather's preset: a green ground 4000 across and a grey road 9 wide
// along y, in the road network's "road" part, lit, prelit and fogged as the stage build does.
SLitFrame fnDrawLitStage(const std::string& _strWeather)
{
    SLitFrame oFrame;
    GlTestWindow oWindow;
    EXPECT_TRUE(oWindow.m_fn_oOpen("StageLightingTest", s_iLitSide, s_iLitSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    Render_CRenderer oRenderer(roDevice);
    oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});

    CStageData oStage;
    World_SBuiltStage oBuilt;
    oStage.fnSetWeather(_strWeather);
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->AttachChild(fnPlate("ground", -2000.0f, 2000.0f, -200.0f, 3000.0f, 64, {0.35f, 0.55f, 0.25f, 1.0f}, -0.05f));
    Scene_TPointer<Scene_CNode> spRoad = oStage.fnGetRoadNetwork()->GetScenePart(0, true);
    Scene_CTriShape* poRoad = fnPlate("road_shape", -4.5f, 4.5f, -200.0f, 3000.0f, 64, s_oLitAsphalt);
    spRoad->AttachChild(poRoad);
    spRoot->AttachChild(spRoad.get());

    StageLighting_fnLightScene(oStage, oBuilt, spRoot.get());
    StageLighting_fnPrelightAndFog(oStage, spRoot.get());
    EXPECT_NE(oStage.fnGetLightPreset(), nullptr) << _strWeather;
    if (oStage.fnGetLightPreset() != nullptr)
        for (int i = 0; i < 3; ++i)
            oFrame.m_afFog[static_cast<std::size_t>(i)] = oStage.fnGetLightPreset()->m_afFogColor[i];
    oFrame.m_vecRoadColors = static_cast<Scene_CTriShapeData*>(poRoad->GetModelData())->m_vecColors;
    spRoot->Update();
    spRoot->UpdateProperties();
    spRoot->UpdateEffects();

    oFrame.m_spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fLeft = oFrustum.m_fBottom = -0.5f;
    oFrustum.m_fRight = oFrustum.m_fTop = 0.5f;
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = s_fLitFar;
    oFrame.m_spCamera->SetViewFrustum(oFrustum);
    oFrame.m_spCamera->SetTranslate(s_oLitEye);
    oFrame.m_spCamera->Update();
    oFrame.m_spCamera->LookAtWorldPoint({0.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    oFrame.m_vecPixels = fnDrawSceneFrame(oRenderer, roDevice, *spRoot, *oFrame.m_spCamera, s_iLitSide, VZV_SCREENSHOT_DIR,
                                          "StageLighting_" + _strWeather + ".tga");
    return oFrame;
}

// A point on the ground at that range from the eye, straight ahead, beside the road.
Scene_CPoint3 fnGroundAtRange(float _fRange)
{
    const float fAlong = std::sqrt(_fRange * _fRange - s_oLitEye.z * s_oLitEye.z);
    return {40.0f, s_oLitEye.y + fAlong, 0.0f};
}

class StageLightingDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        m_bSupport = GFContext::GetInstance().m_bDomeLightSupport;
        GFContext::GetInstance().m_bDomeLightSupport = false;
    }
    void TearDown() override { GFContext::GetInstance().m_bDomeLightSupport = m_bSupport; }
    bool m_bSupport = false;
};

} // namespace

TEST_F(StageLightingDisplay, UnderTheFogPresetTheFarGroundTakesTheFogsColourAndTheNearGroundDoesNot)
{
    LogCapture oLog;
    const SLitFrame oFog = fnDrawLitStage("fog");
    EXPECT_LE(oFog.fnFromFog(fnGroundAtRange(980.0f)), 8);
    EXPECT_LE(oFog.fnFromFog(fnGroundAtRange(990.0f)), 8);
    EXPECT_GT(oFog.fnFromFog(fnGroundAtRange(260.0f)), 8);
    EXPECT_GT(oFog.fnFromFog(fnGroundAtRange(320.0f)), 8);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u);
}

TEST_F(StageLightingDisplay, WithoutDomeLightsTheRoadIsBakedAndStillLit)
{
    for (const char* szWeather : {"good", "fog"})
    {
        SCOPED_TRACE(szWeather);
        const SLitFrame oFrame = fnDrawLitStage(szWeather);
        ASSERT_FALSE(oFrame.m_vecRoadColors.empty());
        // Baked: brighter than the asphalt they were, not all white.
        bool bAllWhite = true;
        for (const Scene_CColor& roColor : oFrame.m_vecRoadColors)
        {
            bAllWhite = bAllWhite && roColor.r >= 1.0f && roColor.g >= 1.0f && roColor.b >= 1.0f;
            EXPECT_GT(roColor.r, s_oLitAsphalt.r);
        }
        EXPECT_FALSE(bAllWhite);
        // The road a little ahead, out of the fog's reach: lit, neither black nor white.
        const std::array<int, 3> aiRoad = oFrame.fnPixel({0.0f, 100.0f, 0.0f});
        const int iSum = aiRoad[0] + aiRoad[1] + aiRoad[2];
        EXPECT_GT(iSum, 60) << aiRoad[0] << " " << aiRoad[1] << " " << aiRoad[2];
        EXPECT_LT(iSum, 3 * 250);
    }
}
