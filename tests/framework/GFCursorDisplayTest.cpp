// The drawn pointer on a real renderer (SDL's offscreen driver): placed by the framework's
// cursor at truncated positions, its image's top-left pixel lands on the position. The frame is
// kept as a picture in the build folder.
#include "framework/GFCursor.h"

#include "render/Renderer.h"

#include "framework/CursorImage.h"
#include "support/GlTestWindow.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Side of the square window in pixels, also given to the cursor as its screen size and used to
// index the frame read back.
constexpr int s_iCursorSide = 32;

} // namespace

TEST(GFCursorDisplay, ASoftwareCursorAtTenPointNineMinusHalfDrawsItsCornerAtTenZero)
{
    LogCapture oLog;
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("CursorTest", s_iCursorSide, s_iCursorSide));
    // Built on the window's device, so the window has to be open first.
    auto poRenderer = std::make_unique<Render_CRenderer>(oWindow.m_fn_roGetDevice());
    // Black, so that a pixel the cursor does not cover reads as 0 once its alpha is masked off.
    poRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(fnWriteCursorImage("mouse.tga"));
    GFSoftwareCursor oCursor;
    // With the hot spot at 0, 0 the image's top-left pixel falls on the position itself.
    ASSERT_EQ(oCursor.Create(poRenderer.get(), "mouse.tga", s_iCursorSide, s_iCursorSide, 0, 0), 1);
    oCursor.SetPosition(10.9f, -0.5f);
    ASSERT_TRUE(poRenderer->BeginFrame());
    // The cursor is drawn between this call and EndUsingRenderTarget; the frame is read back only
    // after EndFrame.
    ASSERT_TRUE(poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
    oCursor.Draw();
    poRenderer->EndUsingRenderTarget();
    ASSERT_TRUE(poRenderer->EndFrame());
    std::vector<std::uint32_t> vecFrame(static_cast<std::size_t>(s_iCursorSide * s_iCursorSide), 0);
    ASSERT_TRUE(oWindow.m_fn_roGetDevice().m_fn_bReadBack(vecFrame.data()));
    const std::filesystem::path oFolder = VZV_SCREENSHOT_DIR;
    std::filesystem::create_directories(oFolder);
    poRenderer->SaveScreenShot((oFolder / "SoftwareCursor.tga").string());
    auto fnPixel = [&](int _iX, int _iY) {
        // The rows read back run from the bottom up, so y is flipped: pixel (10, 0) is at 31 * 32
        // + 10 = 1002. The mask drops alpha, leaving 0xFF0000 for the red corner.
        return vecFrame[static_cast<std::size_t>((s_iCursorSide - 1 - _iY) * s_iCursorSide + _iX)] & 0xFFFFFFu;
    };
    EXPECT_EQ(fnPixel(10, 0), s_uiCursorCorner & 0xFFFFFFu);
    EXPECT_EQ(fnPixel(11, 0), s_uiCursorRest & 0xFFFFFFu);
    EXPECT_EQ(fnPixel(10, 1), s_uiCursorRest & 0xFFFFFFu);
    EXPECT_EQ(fnPixel(13, 3), s_uiCursorRest & 0xFFFFFFu);
    // The 4 x 4 image covers x 10 to 13 and y 0 to 3; these three pixels lie just outside its
    // left, right and bottom edges.
    EXPECT_EQ(fnPixel(9, 0), 0u);
    EXPECT_EQ(fnPixel(14, 0), 0u);
    EXPECT_EQ(fnPixel(10, 4), 0u);

    // Hidden, it draws nothing.
    oCursor.GetCursor()->Show(false);
    ASSERT_TRUE(poRenderer->BeginFrame());
    ASSERT_TRUE(poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
    oCursor.Draw();
    poRenderer->EndUsingRenderTarget();
    ASSERT_TRUE(poRenderer->EndFrame());
    // Overwrites the same buffer, which fnPixel captured by reference, so the check below sees the
    // second frame.
    ASSERT_TRUE(oWindow.m_fn_roGetDevice().m_fn_bReadBack(vecFrame.data()));
    EXPECT_EQ(fnPixel(10, 0), 0u);
    poRenderer.reset();
}
