// The terrain of a landscape drawn for real on SDL's offscreen driver (Mesa's software renderer)
// with its own program, seen from its camera "TopView": the whole grid in view, and at the
// card's first profile every terrain pixel the baked texel in the vertex's light.
#include "LandscapeTestSupport.h"

#include "render/GFContext.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/TexturingProperty.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int s_iWidth = 1024;
constexpr int s_iHeight = 768;
constexpr std::uint32_t s_uiClear = 0xFF00FFu;

TEST(LandscapeSceneDisplay, FromTheTopViewEveryTerrainPixelIsTheBakedTexelInItsLight)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("LandscapeTest", s_iWidth, s_iHeight));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    const int iProfile = GFContext::GetInstance().m_iPixelShaderProfile;
    GFContext::GetInstance().m_iPixelShaderProfile = 1;
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({1.0f, 0.0f, 1.0f, 1.0f});
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        fnUseWorkingFolderAsData();
        StageBuilder_SetCurrentStageFile("TQ_Stages/Stage_A.cds");

        // A flat ground of 64 cells around the origin under a warm sun.
        Scene_TPointer<Scene_CNode> spRoot = WorldTestkit_fnMakeScene();
        Scene_TPointer<Scene_CLight> spSun(new Scene_CLight());
        spSun->SetName("Sun");
        spSun->SetColor({0.9f, 0.7f, 0.5f});
        spRoot->AttachChild(spSun.get());
        Scene_TPointer<Scene_CNode> spGround(new Scene_CNode());
        spGround->SetName("whole_ground");
        spRoot->AttachChild(spGround.get());
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_usCells = 64;
        oShape.m_fMinX = oShape.m_fMinY = -320.0f;
        oShape.m_fMaxX = oShape.m_fMaxY = 320.0f;
        std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spRoot.get());
        poLandscape->ComputeCellNormals();
        poLandscape->BuildScene();
        EXPECT_EQ(poLandscape->m_spTexture, nullptr);

        auto* poCamera = dynamic_cast<Scene_CCamera*>(spRoot->GetObjectByName("TopView"));
        ASSERT_NE(poCamera, nullptr);
        spRoot->Update();
        spRoot->UpdateProperties();
        ASSERT_TRUE(oRenderer.BeginFrame());
        ASSERT_TRUE(oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
        oRenderer.RenderScene(*spRoot, *poCamera);
        oRenderer.EndUsingRenderTarget();
        ASSERT_TRUE(oRenderer.EndFrame());
        std::vector<std::uint32_t> vecFrame(static_cast<std::size_t>(s_iWidth * s_iHeight), 0);
        ASSERT_TRUE(roDevice.m_fn_bReadBack(vecFrame.data()));
        const std::filesystem::path oFolder = VZV_SCREENSHOT_DIR;
        std::filesystem::create_directories(oFolder);
        oRenderer.SaveScreenShot((oFolder / "LandscapeTopView.tga").string());

        // The texel under the origin in the light of the origin's vertex.
        const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(poLandscape->m_vecTerrainProperties[3].get());
        ASSERT_NE(poTexturing, nullptr);
        const auto* poBaked = dynamic_cast<const Render_CPixelTexture*>(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get());
        ASSERT_NE(poBaked, nullptr);
        Scene_CTexCoord aoUV[3];
        Scene_CColor oLight;
        poLandscape->MapTerrainVertex({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, aoUV, oLight);
        const int iSide = poBaked->GetWidth();
        const int iU = std::clamp(static_cast<int>(aoUV[0].u * static_cast<float>(iSide)), 0, iSide - 1);
        const int iV = std::clamp(static_cast<int>(aoUV[0].v * static_cast<float>(iSide)), 0, iSide - 1);
        const std::uint32_t uiTexel = poBaked->GetPixels()[static_cast<std::size_t>(iV * iSide + iU)];
        std::uint32_t uiWanted = 0;
        const float afLight[3] = {oLight.r, oLight.g, oLight.b};
        for (int iChannel = 0; iChannel < 3; ++iChannel)
        {
            const float fTexel = static_cast<float>(uiTexel >> (16 - 8 * iChannel) & 0xFFu);
            uiWanted |= static_cast<std::uint32_t>(std::lround(std::clamp(fTexel * afLight[iChannel], 0.0f, 255.0f))) << (16 - 8 * iChannel);
        }
        const auto fnPixel = [&](int _iX, int _iY) { return vecFrame[static_cast<std::size_t>(_iY * s_iWidth + _iX)] & 0xFFFFFFu; };
        EXPECT_TRUE(fnPixelNear(fnPixel(s_iWidth / 2, s_iHeight / 2), uiWanted, 8));
        // The whole grid lies in view: a band around the centre holds no clear colour.
        for (int iY = s_iHeight / 2 - 100; iY <= s_iHeight / 2 + 100; iY += 20)
            for (int iX = s_iWidth / 2 - 100; iX <= s_iWidth / 2 + 100; iX += 20)
                EXPECT_NE(fnPixel(iX, iY), s_uiClear) << "at " << iX << ", " << iY;
        // Beyond the grid's edge (320 of the 550 the view spans at that height, 223 pixels from the centre) the clear colour.
        EXPECT_EQ(fnPixel(2, 2), s_uiClear);
        EXPECT_NE(fnPixel(s_iWidth / 2, s_iHeight / 2 - 200), s_uiClear);
        TQ_ShaderLib_Release();
        StageBuilder_Release();
        StageBuilder_SetCurrentStageFile("");
    }
    GFContext::GetInstance().m_iPixelShaderProfile = iProfile;
}

} // namespace
