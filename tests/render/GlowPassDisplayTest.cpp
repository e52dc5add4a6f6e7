// The glow drawn for real on SDL's offscreen driver: a white square on black spreads its light
// around it, less and less with the distance, while without the glow the black stays black.
// Frames are kept as pictures.
#include "render/GlowPass.h"

#include "render/RenderingProcess.h"
#include "render/Renderer.h"

#include "scene/ScreenSpaceCamera.h"
#include "support/GlTestWindow.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int s_iGlowSide = 128;
constexpr int s_iGlowSquare = 8;

class GlowPassDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("GlowTest", s_iGlowSide, s_iGlowSide));
        m_poRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        // A white square in the middle.
        m_spSquare = new Scene_CScreenGeometry();
        Scene_CScreenRect oRect;
        oRect.m_iLeft = oRect.m_iTop = (s_iGlowSide - s_iGlowSquare) / 2;
        oRect.m_iWidth = oRect.m_iHeight = s_iGlowSquare;
        oRect.m_oColor = {1.0f, 1.0f, 1.0f, 1.0f};
        m_spSquare->m_vecRects.push_back(oRect);
        m_spCamera = new Scene_CScreenSpaceCamera();
        m_spCamera->AddScreenGeometry(m_spSquare.get());
    }
    void TearDown() override
    {
        m_poRenderer.reset();
        m_oWindow.m_fn_vClose();
    }
    // The square drawn on black, with the glow or not; the frame read back.
    void m_fn_vDraw(GFWGlowPass* _poGlow, const char* _szName)
    {
        ASSERT_TRUE(m_poRenderer->BeginFrame());
        ASSERT_TRUE(m_poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
        m_poRenderer->RenderScreenSpace(*m_spCamera);
        if (_poGlow != nullptr)
        {
            EXPECT_TRUE(_poGlow->Render());
        }
        m_poRenderer->EndUsingRenderTarget();
        ASSERT_TRUE(m_poRenderer->EndFrame());
        m_vecFrame.assign(static_cast<std::size_t>(s_iGlowSide * s_iGlowSide), 0);
        ASSERT_TRUE(m_oWindow.m_fn_roGetDevice().m_fn_bReadBack(m_vecFrame.data()));
        const std::filesystem::path oFolder = VZV_SCREENSHOT_DIR;
        std::filesystem::create_directories(oFolder);
        m_poRenderer->SaveScreenShot((oFolder / (std::string(_szName) + ".tga")).string());
    }
    // The green channel at a distance to the right of the square's right edge, on its middle row.
    int m_fn_iGreenRightOf(int _iDistance) const
    {
        const int iX = (s_iGlowSide + s_iGlowSquare) / 2 - 1 + _iDistance;
        const int iRow = s_iGlowSide / 2;
        return static_cast<int>((m_vecFrame[static_cast<std::size_t>(iRow * s_iGlowSide + iX)] >> 8) & 0xFFu);
    }

    LogCapture m_oLog;
    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    Scene_TPointer<Scene_CScreenGeometry> m_spSquare;
    Scene_TPointer<Scene_CScreenSpaceCamera> m_spCamera;
    std::vector<std::uint32_t> m_vecFrame;
};

} // namespace

TEST_F(GlowPassDisplayTest, AWhiteSquareSpreadsItsLightAroundItFadingWithTheDistance)
{
    m_fn_vDraw(nullptr, "SquareWithoutGlow");
    EXPECT_EQ(m_fn_iGreenRightOf(0), 255);
    for (const int iDistance : {1, 4, 8, 16, 40})
        EXPECT_EQ(m_fn_iGreenRightOf(iDistance), 0) << "at " << iDistance;
    EXPECT_EQ(m_vecFrame.front() & 0xFFFFFFu, 0u);

    GFRenderingProcess::SetGlareParams(0.5f, 1.0f);
    GFWGlowPass oGlow(m_poRenderer.get());
    ASSERT_TRUE(oGlow.Init(0, 3));
    m_fn_vDraw(&oGlow, "SquareWithGlow");
    EXPECT_EQ(m_fn_iGreenRightOf(0), 255);
    const int iNear = m_fn_iGreenRightOf(2);
    const int iMiddle = m_fn_iGreenRightOf(8);
    const int iFar = m_fn_iGreenRightOf(16);
    EXPECT_GT(iNear, 10);
    EXPECT_GT(iNear, iMiddle);
    EXPECT_GT(iMiddle, iFar);
    EXPECT_GT(iFar, 0);
    // Far from it the black stays black.
    EXPECT_EQ(m_vecFrame.front() & 0xFFFFFFu, 0u);
    // The four-source blur spreads it too.
    GFWGlowPass oOlderGlow(m_poRenderer.get());
    ASSERT_TRUE(oOlderGlow.Init(0, 1));
    m_fn_vDraw(&oOlderGlow, "SquareWithFourSourceGlow");
    EXPECT_GT(m_fn_iGreenRightOf(2), m_fn_iGreenRightOf(10));
    EXPECT_GT(m_fn_iGreenRightOf(6), 0);
}
