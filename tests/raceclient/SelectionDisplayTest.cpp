// A rider's depth in the drawn view on SDL's offscreen driver (Mesa's software renderer): the
// main render pass draws a road scene with a wall beside the road; the rider in the open answers
// his depth in view, below 1, so the race screen writes his name over him, while the rider the
// wall hides from the camera answers 1 once a frame was drawn, so his name stays off. Taking the
// wall away shows him again at the next frame. The frame is kept as a picture in the build folder.
#include "RaceDisplayBench.h"

#include "raceclient/cameras/Selection.h"
#include "render/DeviceCaps.h"
#include "render/GFContext.h"
#include "render/RenderingProcess.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace selection_display {

constexpr int s_iWidth = 640; // pixels: an intended literal
constexpr int s_iHeight = 360;
constexpr std::uint32_t s_uiGround = 0x1e6620;
constexpr std::uint32_t s_uiWall = 0xc0a080;

TEST(RaceSelectionDisplay, ARiderHiddenBehindAWallAnswersTheFarDepthOnceAFrameIsDrawn)
{
    CRaceDisplayBench oBench;
    ASSERT_TRUE(oBench.m_fn_oOpen("RaceDepthTest", s_iWidth, s_iHeight));
    Plat_CGlGpuDevice& roDevice = oBench.m_fn_roGetDevice();
    {
        Render_CRenderer& oRenderer = oBench.m_fn_roGetRenderer();
        ASSERT_EQ(Render_CRenderer::GetCurrent(), &oRenderer);
        Render_CDeviceCaps::Query(&roDevice);

        // The camera 3 m up looks down the road; one rider 4 m left of its axis, 30 m ahead, in
        // the open, the other 4 m right of it behind a wall 15 m ahead.
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
        Scene_CFrustum oFrustum;
        oFrustum.m_fLeft = -0.5f;
        oFrustum.m_fRight = 0.5f;
        oFrustum.m_fTop = 0.28f;
        oFrustum.m_fBottom = -0.28f;
        oFrustum.m_fNear = 1.0f;
        oFrustum.m_fFar = 3000.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({0.0f, 0.0f, 3.0f});
        spCamera->Update();
        spCamera->LookAtWorldPoint({30.0f, 0.0f, 1.5f}, {0.0f, 0.0f, 1.0f});
        spCamera->Update();
        const Scene_CPoint3 oInTheOpen(30.0f, 4.0f, 1.5f);
        const Scene_CPoint3 oBehindTheWall(30.0f, -4.0f, 1.5f);

        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
        spRoot->AttachChild(fnEmissiveQuad("ground", {{{-500, -500, 0.0f}, {500, -500, 0.0f}, {-500, 500, 0.0f}, {500, 500, 0.0f}}},
                                           fnColourOfRgb(s_uiGround))
                                .get());
        // The wall faces the camera.
        Scene_TPointer<Scene_CNode> spWall =
            fnEmissiveQuad("wall", {{{15.0f, -1.0f, 0.0f}, {15.0f, -8.0f, 0.0f}, {15.0f, -1.0f, 6.0f}, {15.0f, -8.0f, 6.0f}}},
                           fnColourOfRgb(s_uiWall));
        spRoot->AttachChild(spWall.get());
        spRoot->Update();
        spRoot->UpdateProperties();

        GFContext oContext;
        GFRenderingProcess oProcess;
        oProcess.Setup(spRoot.get(), oContext);
        std::vector<std::uint32_t> vecFrame(static_cast<std::size_t>(s_iWidth * s_iHeight), 0);
        const auto fnDraw = [&](const char* _szShot) {
            ASSERT_TRUE(oRenderer.BeginFrame());
            ASSERT_TRUE(oRenderer.BeginUsingDefaultRenderTarget(0));
            oProcess.Render(spCamera.get(), oContext);
            oRenderer.EndUsingRenderTarget();
            ASSERT_TRUE(oRenderer.EndFrame());
            ASSERT_TRUE(roDevice.m_fn_bReadBack(vecFrame.data()));
            std::filesystem::create_directories(VZV_SCREENSHOT_DIR);
            oRenderer.SaveScreenShot((std::filesystem::path(VZV_SCREENSHOT_DIR) / _szShot).string());
        };
        const auto fnPixel = [&](const Scene_CPoint3& _roPoint) {
            float fX = 0.0f;
            float fY = 0.0f;
            EXPECT_TRUE(spCamera->WorldPtToScreenPt(_roPoint, fX, fY));
            return fnFramePixelAt(vecFrame, s_iWidth, s_iHeight, fX, fY);
        };
        const float fOpenDepth = IRC2_fn_fGetDepthInView(oInTheOpen, *spCamera);
        const float fHiddenDepth = IRC2_fn_fGetDepthInView(oBehindTheWall, *spCamera);
        ASSERT_GT(fOpenDepth, 0.9f);
        ASSERT_LT(fOpenDepth, 1.0f);
        ASSERT_NEAR(fHiddenDepth, fOpenDepth, 1e-6f);

        // Before any frame both answer their depth in view.
        EXPECT_EQ(IRC2_fn_fGetShownDepthInView(oInTheOpen, *spCamera, 1u), fOpenDepth);
        EXPECT_EQ(IRC2_fn_fGetShownDepthInView(oBehindTheWall, *spCamera, 2u), fHiddenDepth);
        fnDraw("RiderBehindAWall.tga");
        EXPECT_TRUE(fnPixelNear(fnPixel(oBehindTheWall), s_uiWall, 4)) << std::hex << fnPixel(oBehindTheWall);
        EXPECT_TRUE(fnPixelNear(fnPixel(oInTheOpen), s_uiGround, 4)) << std::hex << fnPixel(oInTheOpen);
        // The race screen's test of a name over a rider: a depth below 1.
        EXPECT_EQ(IRC2_fn_fGetShownDepthInView(oInTheOpen, *spCamera, 1u), fOpenDepth);
        EXPECT_EQ(IRC2_fn_fGetShownDepthInView(oBehindTheWall, *spCamera, 2u), 1.0f);
        // A point asked under a key of its own gets its answer from the next frame only.
        EXPECT_EQ(IRC2_fn_fGetShownDepthInView(oBehindTheWall, *spCamera, 3u), fHiddenDepth);

        // The wall taken away: the next frame shows him.
        spRoot->DetachChild(spWall.get());
        spRoot->Update();
        fnDraw("RiderNoLongerBehindAWall.tga");
        EXPECT_TRUE(fnPixelNear(fnPixel(oBehindTheWall), s_uiGround, 4)) << std::hex << fnPixel(oBehindTheWall);
        EXPECT_EQ(IRC2_fn_fGetShownDepthInView(oBehindTheWall, *spCamera, 2u), fHiddenDepth);
        EXPECT_EQ(IRC2_fn_fGetShownDepthInView(oBehindTheWall, *spCamera, 3u), fHiddenDepth);

        oProcess.Release();
        Render_CDeviceCaps::Reset();
        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}

} // namespace selection_display
