// The GPU device drawing for real on SDL's offscreen driver (Mesa's software renderer): the
// test frame's pixels, gathering of draws, culling, depth, viewport, fences and what it
// refuses. Each test keeps its frame as a picture in the build folder.
#include "platform/gl/real/GlGpuDevice.h"

#include "core/basic/Format.h"
#include "platform/gl/real/GlProgram.h"
#include "platform/video/Windows.h"
#include "platform/video/real/SdlVideoDevice.h"
#include "support/LogCapture.h"
#include "platform/gl/TestFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace gpu_test;

namespace {

// The tests need a window only as something to draw into, so every message gets the default
// handling.
Plat_LResult fnGlTestProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// Writes a frame read back (bottom row first, as the picture file keeps its rows) as an
// uncompressed 32-bit TGA picture.
void fnKeepScreenshot(const std::vector<std::uint32_t>& _rauiFrame, int _iWidth, int _iHeight)
{
    const std::filesystem::path oFolder = VZV_SCREENSHOT_DIR;
    std::filesystem::create_directories(oFolder);
    const ::testing::TestInfo* poTest = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name comes from the suite and the test, so a test that reads back several times keeps
    // only its last frame.
    std::ofstream oFile(oFolder / (std::string(poTest->test_suite_name()) + "." + poTest->name() + ".tga"),
                        std::ios::binary);
    // Type 2 is uncompressed true colour, and the last two bytes give 32 bits a pixel with 8 of
    // alpha and the first row at the bottom. Width and height go low byte first: 300 is written as
    // 0x2C, 0x01.
    const unsigned char aucHeader[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         static_cast<unsigned char>(_iWidth & 0xFF),
                                         static_cast<unsigned char>(_iWidth >> 8),
                                         static_cast<unsigned char>(_iHeight & 0xFF),
                                         static_cast<unsigned char>(_iHeight >> 8), 32, 8};
    oFile.write(reinterpret_cast<const char*>(aucHeader), sizeof(aucHeader));
    for (std::uint32_t uiPixel : _rauiFrame)
    {
        // The file wants blue, green, red, alpha, which are the pixel's bytes from the lowest up:
        // 0xFF102030 becomes 30 20 10 FF. Shifting gives that order on any host.
        const char acPixel[4] = {static_cast<char>(uiPixel & 0xFF), static_cast<char>((uiPixel >> 8) & 0xFF),
                                 static_cast<char>((uiPixel >> 16) & 0xFF), static_cast<char>(uiPixel >> 24)};
        oFile.write(acPixel, 4);
    }
}

// Gives each test a video device, a visible window and a GPU device of its own, so no texture or
// drawing state passes from one test to the next.
class GlGpuDeviceTest : public ::testing::Test
{
protected:
    // Each step needs the one before: the class for the window, the window for the device. A
    // failed ASSERT here skips the test's body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_oVideo.m_fn_bIsOpen());
        Plat_fnRegisterWindowClass("GlTest", 0, &fnGlTestProc);
        m_hWindow = Plat_fnCreateWindow("GlTest", "GPU", Plat_eWS_Visible, 0, 0, s_iFrameSide, s_iFrameSide, nullptr);
        ASSERT_NE(m_hWindow, nullptr);
        m_poDevice = Plat_CGlGpuDevice::m_fn_poCreate(m_oVideo.m_fn_poGetNativeWindow(m_hWindow));
        ASSERT_NE(m_poDevice, nullptr);
        // The tests name pixels by fixed positions, so a drawing area of another size would make
        // their checks meaningless.
        ASSERT_EQ(m_poDevice->m_fn_iGetWidth(), s_iFrameSide);
        ASSERT_EQ(m_poDevice->m_fn_iGetHeight(), s_iFrameSide);
    }
    void TearDown() override
    {
        // The device draws into the window and has to go first. After a SetUp that stopped early
        // it may be empty, which reset allows, and the window may be null, which is checked.
        m_poDevice.reset();
        if (m_hWindow != nullptr)
            Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass("GlTest");
    }

    std::vector<std::uint32_t> m_fn_auiReadBack()
    {
        // Filled with a value that no test expects, so pixels the device fails to write are
        // noticed.
        std::vector<std::uint32_t> auiFrame(static_cast<std::size_t>(s_iFrameSide * s_iFrameSide), 0xDEADBEEF);
        EXPECT_TRUE(m_poDevice->m_fn_bReadBack(auiFrame.data()));
        fnKeepScreenshot(auiFrame, s_iFrameSide, s_iFrameSide);
        return auiFrame;
    }

    // Starts a frame cleared black with the state the tests build on.
    void m_fn_vBlackFrame()
    {
        // Culling, depth and viewport are left as they are, so a test that changes them in a loop
        // has to set them again itself.
        m_poDevice->m_fn_vClear(true, 0xFF000000, true, 1.0f);
        m_poDevice->m_fn_vSetBlend(Plat_EGpuBlend::Opaque);
        m_poDevice->m_fn_vSetTexture(0);
        m_poDevice->m_fn_vSetStage(Plat_EGpuStageOp::SelectDiffuse, Plat_EGpuStageOp::SelectDiffuse);
    }

    // Declared first and so destroyed last: the window and the GPU device are gone by then.
    Plat_CSdlVideoDevice m_oVideo;
    Plat_HWindow m_hWindow = nullptr;
    std::unique_ptr<Plat_CGlGpuDevice> m_poDevice;
};

// The colour channels of a pixel, each within one step of what is expected.
::testing::AssertionResult fnNear(std::uint32_t _uiPixel, int _iRed, int _iGreen, int _iBlue)
{
    // Alpha is not compared. The step of tolerance leaves room for the driver's rounding when it
    // blends.
    const int aiGot[3] = {static_cast<int>((_uiPixel >> 16) & 0xFF), static_cast<int>((_uiPixel >> 8) & 0xFF),
                          static_cast<int>(_uiPixel & 0xFF)};
    const int aiWanted[3] = {_iRed, _iGreen, _iBlue};
    for (int i = 0; i < 3; ++i)
        if (std::abs(aiGot[i] - aiWanted[i]) > 1)
            return ::testing::AssertionFailure() << "pixel " << std::hex << _uiPixel << std::dec << " is not (" << _iRed
                                                 << ", " << _iGreen << ", " << _iBlue << ") within 1";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(GlGpuDeviceTest, TestFrameDrawsPicturesTexelForPixelBlendsAndAppliesTheStageOperations)
{
    fnDrawTestFrame(*m_poDevice);
    const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();

    // The red picture covers exactly pixels 8 .. 23.
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 8, 8), 255, 0, 0));
    // The far corners and the pixels just outside catch a picture that is shifted or stretched by
    // a single pixel.
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 23, 23), 255, 0, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 23, 8), 255, 0, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 7, 8), 0, 0, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 8, 7), 0, 0, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 24, 24), 0, 0, 0));
    // 0x800000FF over white.
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, s_iBlendX + 4, s_iBlendY + 4), 127, 127, 255));
    // Alpha 0x80 is 128/255, so white keeps 127/255 of itself: red and green become 127, and blue
    // is 128 + 127 = 255. The last pixel shows that the blending reaches the square's edge.
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, s_iBlendX + s_iBlendSide - 1, s_iBlendY + s_iBlendSide - 1), 127, 127, 255));
    // Stage operations.
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, s_iGreenX + 3, s_iGreenY + 3), 0, 255, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, s_iDiffuseX + 3, s_iDiffuseY + 3), 255, 255, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, s_iDoubleX + 3, s_iDoubleY + 3), 255, 255, 255));
}

TEST_F(GlGpuDeviceTest, PicturesKeepTheirTopRowOnTopAndTheirColoursInPlace)
{
    // Top half 0xFF102030, bottom half 0xFFC0B0A0: v = 0 is the top row, channels stay put.
    std::vector<std::uint32_t> auiPicture(16 * 16, 0xFF102030);
    // Element 8 * 16 = 128 is the first pixel of row 8, where the lower half begins.
    std::fill(auiPicture.begin() + 8 * 16, auiPicture.end(), 0xFFC0B0A0);
    const Plat_HGpuTexture hPicture = m_poDevice->m_fn_hCreateTexture(16, 16, auiPicture.data());
    ASSERT_NE(hPicture, 0u);
    m_fn_vBlackFrame();
    m_poDevice->m_fn_vSetTexture(hPicture);
    // The texture alone decides the colour, so the white of the square's corners has no part in
    // the result.
    m_poDevice->m_fn_vSetStage(Plat_EGpuStageOp::SelectTexture, Plat_EGpuStageOp::SelectTexture);
    fnDrawSquare(*m_poDevice, 0, 0, 16, 0xFFFFFFFF);
    std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
    // Compared exactly, since an opaque picture drawn texel for pixel has nothing to round. A
    // picture upside down would swap this check with the next, and swapped red and blue would give
    // 0xFF302010.
    EXPECT_EQ(fnPixel(auiFrame, 5, 2), 0xFF102030u);
    EXPECT_EQ(fnPixel(auiFrame, 5, 13), 0xFFC0B0A0u);

    // Replaced under its handle: the next draw shows the new pixels, the earlier one the old.
    const std::vector<std::uint32_t> auiBlue = fnPicture(4, 0xFF0000FF);
    // The new picture is 4 by 4 where the old one was 16 by 16, so the handle has to survive a
    // change of size as well.
    ASSERT_TRUE(m_poDevice->m_fn_bReplaceTexture(hPicture, 4, 4, auiBlue.data()));
    // Drawn without setting the texture again: the handle that is already set must lead to the new
    // pixels.
    fnDrawSquare(*m_poDevice, 32, 0, 16, 0xFFFFFFFF);
    auiFrame = m_fn_auiReadBack();
    EXPECT_EQ(fnPixel(auiFrame, 5, 2), 0xFF102030u);
    EXPECT_EQ(fnPixel(auiFrame, 40, 8), 0xFF0000FFu);
    m_poDevice->m_fn_vReleaseTexture(hPicture);
}

TEST_F(GlGpuDeviceTest, DrawsWithTheSameStateAreIssuedAsOne)
{
    m_fn_vBlackFrame();
    // Taken after the frame is cleared, and only differences are compared, so earlier work does
    // not count.
    const Plat_SGpuStatistics oBefore = m_poDevice->m_fn_oGetStatistics();
    for (int i = 0; i < 6; ++i)
        fnDrawSquare(*m_poDevice, i * 8, 0, 8, 0xFF00FF00);
    m_poDevice->m_fn_vSetBlend(Plat_EGpuBlend::Opaque); // unchanged: still one batch
    fnDrawSquare(*m_poDevice, 48, 0, 8, 0xFF00FF00);
    // A real change of state ends the batch, because the squares gathered so far must still be
    // drawn with the old blend.
    m_poDevice->m_fn_vSetBlend(Plat_EGpuBlend::Add);
    fnDrawSquare(*m_poDevice, 0, 8, 8, 0xFF0000FF);
    // Comes before the second reading of the counters: the frame cannot be read until the gathered
    // draws are on it, so both batches have been issued by then.
    const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
    const Plat_SGpuStatistics oAfter = m_poDevice->m_fn_oGetStatistics();
    // Six squares in the loop, one after the unchanged blend and one with Add make 8 asked. The
    // first seven go out together and the last alone, which makes 2 issued.
    EXPECT_EQ(oAfter.m_uiDrawsAsked - oBefore.m_uiDrawsAsked, 8u);
    EXPECT_EQ(oAfter.m_uiDrawsIssued - oBefore.m_uiDrawsIssued, 2u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fnPixel(auiFrame, i * 8 + 4, 4), 0xFF00FF00u) << "square " << i;
    // Add over black leaves the blue as it is.
    EXPECT_EQ(fnPixel(auiFrame, 4, 12), 0xFF0000FFu);
}

TEST_F(GlGpuDeviceTest, BlendModesCombineWithTheFrame)
{
    struct SCase
    {
        Plat_EGpuBlend m_eBlend;
        std::uint32_t m_uiColor;
        int m_aiExpected[3];
    };
    // Over a frame of (200, 100, 50).
    const SCase aoCases[] = {
        {Plat_EGpuBlend::Multiply, 0xFF808080, {100, 50, 25}},
        {Plat_EGpuBlend::Add, 0xFF204060, {232, 164, 146}},
        {Plat_EGpuBlend::Opaque, 0x10204060, {32, 64, 96}},
        {Plat_EGpuBlend::Alpha, 0x00FFFFFF, {200, 100, 50}},
    };
    // 0xC8, 0x64 and 0x32 are the 200, 100 and 50 that the expected values start from.
    m_poDevice->m_fn_vClear(true, 0xFFC86432, false, 1.0f);
    m_poDevice->m_fn_vSetTexture(0);
    m_poDevice->m_fn_vSetStage(Plat_EGpuStageOp::SelectDiffuse, Plat_EGpuStageOp::SelectDiffuse);
    // The squares stand side by side, 8 pixels apart, so each one blends with the cleared frame
    // and not with the square before it.
    int iX = 0;
    for (const SCase& roCase : aoCases)
    {
        m_poDevice->m_fn_vSetBlend(roCase.m_eBlend);
        fnDrawSquare(*m_poDevice, iX, 0, 8, roCase.m_uiColor);
        iX += 8;
    }
    const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
    // The second pass goes over the same positions and looks 4 pixels in, away from the edges.
    iX = 0;
    for (const SCase& roCase : aoCases)
    {
        EXPECT_TRUE(fnNear(fnPixel(auiFrame, iX + 4, 4), roCase.m_aiExpected[0], roCase.m_aiExpected[1],
                           roCase.m_aiExpected[2]))
            << "blend " << static_cast<unsigned>(roCase.m_eBlend);
        iX += 8;
    }
}

TEST_F(GlGpuDeviceTest, CullingDropsTrianglesByTheirWindingOnScreen)
{
    // One square wound clockwise on screen (as the test frame's), one counter-clockwise.
    const std::uint16_t auwCounter[6] = {0, 2, 1, 2, 3, 1};
    struct SCase
    {
        // Names the winding that is dropped, not the one that is kept: Clockwise hides the
        // clockwise square.
        Plat_EGpuCull m_eCull;
        bool m_bClockwiseShown;
        bool m_bCounterShown;
    };
    const SCase aoCases[] = {
        {Plat_EGpuCull::Clockwise, false, true},
        {Plat_EGpuCull::CounterClockwise, true, false},
        {Plat_EGpuCull::None, true, true},
    };
    for (const SCase& roCase : aoCases)
    {
        // Clears away the white squares of the round before, which would otherwise pass for ones
        // drawn now.
        m_fn_vBlackFrame();
        m_poDevice->m_fn_vSetCull(roCase.m_eCull);
        fnDrawSquare(*m_poDevice, 0, 0, 8, 0xFFFFFFFF);
        const std::array<Plat_SGpuVertex, 4> aoSquare = fnSquare(16, 0, 8, 0xFFFFFFFF);
        // The corners are laid out as in the first square; only the order of the indices turns
        // both triangles the other way round.
        m_poDevice->m_fn_bDrawTriangles(aoSquare.data(), 4, auwCounter, 0, 2);
        const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
        // The squares cover columns 0 to 7 and 16 to 23, so columns 4 and 20 lie inside them.
        EXPECT_EQ(fnPixel(auiFrame, 4, 4) == 0xFFFFFFFF, roCase.m_bClockwiseShown) << static_cast<int>(roCase.m_eCull);
        EXPECT_EQ(fnPixel(auiFrame, 20, 4) == 0xFFFFFFFF, roCase.m_bCounterShown) << static_cast<int>(roCase.m_eCull);
    }
}

TEST_F(GlGpuDeviceTest, DepthComparesWithWhatWasWritten)
{
    struct SCase
    {
        // Compares the new depth with the stored one, in that order: Less shows the square at 0.3
        // because 0.3 < 0.5.
        Plat_EGpuCompare m_eCompare;
        bool m_bNearerShown; // a square at depth 0.3 over one written at 0.5
        bool m_bEqualShown;  // at 0.5
        bool m_bFartherShown; // at 0.7
    };
    const SCase aoCases[] = {
        {Plat_EGpuCompare::Less, true, false, false},         {Plat_EGpuCompare::LessEqual, true, true, false},
        {Plat_EGpuCompare::Equal, false, true, false},        {Plat_EGpuCompare::GreaterEqual, false, true, true},
        {Plat_EGpuCompare::Greater, false, false, true},      {Plat_EGpuCompare::Always, true, true, true},
        {Plat_EGpuCompare::Never, false, false, false},
    };
    for (const SCase& roCase : aoCases)
    {
        m_fn_vBlackFrame();
        m_poDevice->m_fn_vSetDepth(false, true, Plat_EGpuCompare::Less); // written, not tested
        // Wide enough to lie under all three squares. With the test off it is drawn whatever depth
        // the round before left behind.
        fnDrawSquare(*m_poDevice, 0, 0, 48, 0xFF000080, 0.5f);
        // Writing is off, so each of the three squares is compared with the 0.5 below it and
        // leaves the stored depth as it was.
        m_poDevice->m_fn_vSetDepth(true, false, roCase.m_eCompare);
        fnDrawSquare(*m_poDevice, 0, 0, 8, 0xFFFFFFFF, 0.3f);
        fnDrawSquare(*m_poDevice, 16, 0, 8, 0xFFFFFFFF, 0.5f);
        fnDrawSquare(*m_poDevice, 32, 0, 8, 0xFFFFFFFF, 0.7f);
        const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
        const unsigned uiCompare = static_cast<unsigned>(roCase.m_eCompare);
        EXPECT_EQ(fnPixel(auiFrame, 4, 4) == 0xFFFFFFFF, roCase.m_bNearerShown) << uiCompare;
        EXPECT_EQ(fnPixel(auiFrame, 20, 4) == 0xFFFFFFFF, roCase.m_bEqualShown) << uiCompare;
        EXPECT_EQ(fnPixel(auiFrame, 36, 4) == 0xFFFFFFFF, roCase.m_bFartherShown) << uiCompare;
        // Turns testing off again, so that the compare of this round, Never among them, cannot
        // hide what is drawn next.
        m_poDevice->m_fn_vSetDepth(false, false, Plat_EGpuCompare::LessEqual);
    }
}

TEST_F(GlGpuDeviceTest, TheViewportBoundsDrawingAndClearingNotTheVertices)
{
    m_fn_vBlackFrame();
    // Covers columns 16 to 47 and rows 8 to 23, counted from the top.
    m_poDevice->m_fn_vSetViewport(16, 8, 32, 16);
    // Blue tells the clear from the drawing: a clear that ignored the viewport would leave blue
    // where black is expected below.
    m_poDevice->m_fn_vClear(true, 0xFF0000FF, false, 1.0f);
    // Reaches past the viewport on every side, so the viewport alone decides where the white ends.
    fnDrawSquare(*m_poDevice, 0, 0, 64, 0xFFFFFFFF);
    const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
    // The first and the last pixel inside are white, and each of the four pixels below lies one
    // step outside a different edge.
    EXPECT_EQ(fnPixel(auiFrame, 16, 8), 0xFFFFFFFFu);
    EXPECT_EQ(fnPixel(auiFrame, 47, 23), 0xFFFFFFFFu);
    EXPECT_EQ(fnPixel(auiFrame, 15, 8), 0xFF000000u);
    EXPECT_EQ(fnPixel(auiFrame, 16, 7), 0xFF000000u);
    EXPECT_EQ(fnPixel(auiFrame, 48, 23), 0xFF000000u);
    EXPECT_EQ(fnPixel(auiFrame, 47, 24), 0xFF000000u);
}

TEST_F(GlGpuDeviceTest, FencesIssuedCompleteWithinTheRun)
{
    m_fn_vBlackFrame();
    fnDrawSquare(*m_poDevice, 0, 0, 64, 0xFF00FF00);
    const Plat_HGpuFence hFirst = m_poDevice->m_fn_hIssueFence();
    // The swap puts the two fences in different frames, and the first must still complete after
    // its frame is gone.
    m_poDevice->m_fn_vSwap();
    const Plat_HGpuFence hSecond = m_poDevice->m_fn_hIssueFence();
    // 0 is the handle of no fence, so a refusal would show here and not as a wait without end.
    ASSERT_NE(hFirst, 0u);
    ASSERT_NE(hSecond, 0u);
    ASSERT_NE(hFirst, hSecond);
    // The loop ends after 30 seconds at the latest, so a fence that never completes fails the test
    // and does not hang the run.
    const auto oGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Asks again every millisecond, since the work may finish at any time after it was issued.
    while (!(m_poDevice->m_fn_bIsFenceDone(hFirst) && m_poDevice->m_fn_bIsFenceDone(hSecond)) &&
           std::chrono::steady_clock::now() < oGiveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(m_poDevice->m_fn_bIsFenceDone(hFirst));
    EXPECT_TRUE(m_poDevice->m_fn_bIsFenceDone(hSecond));
    m_poDevice->m_fn_vReleaseFence(hFirst);
    m_poDevice->m_fn_vReleaseFence(hSecond);
    EXPECT_TRUE(m_poDevice->m_fn_bIsFenceDone(hFirst)); // released: unknown, so done
}

TEST_F(GlGpuDeviceTest, BadInputIsRefusedWithAReport)
{
    // Declared before the first refusal, so that it is in place when the reports are written.
    LogCapture oLog;
    // A texture above the maximum size (its pixels are never read).
    const int iMax = m_poDevice->m_fn_iGetMaxTextureSize();
    // OpenGL 3.3 promises at least 1024, so a smaller answer means the limit was not read
    // properly.
    ASSERT_GE(iMax, 1024);
    // One pixel is enough behind the pointer only because the size is refused first; reading iMax
    // + 1 of them would run past it.
    const std::uint32_t uiPixel = 0;
    EXPECT_EQ(m_poDevice->m_fn_hCreateTexture(iMax + 1, 1, &uiPixel), 0u);
    EXPECT_TRUE(oLog.m_fn_bContains(Basic_fnFormat("texture of %dx1 refused", iMax + 1))) << oLog.m_fn_strText();
    // An index past the vertices: nothing drawn.
    m_fn_vBlackFrame();
    const std::array<Plat_SGpuVertex, 4> aoSquare = fnSquare(0, 0, 8, 0xFFFFFFFF);
    // Four vertices allow the indices 0 to 3. The 4 stands last, in the second triangle, so every
    // index has to be checked before anything is drawn.
    const std::uint16_t auwBad[6] = {0, 1, 2, 2, 1, 4};
    EXPECT_FALSE(m_poDevice->m_fn_bDrawTriangles(aoSquare.data(), 4, auwBad, 0, 2));
    EXPECT_TRUE(oLog.m_fn_bContains("index 4 (at 5) beyond the 4 vertices")) << oLog.m_fn_strText();
    EXPECT_EQ(fnPixel(m_fn_auiReadBack(), 2, 2), 0xFF000000u);
    // A shader the driver refuses: its log is in the report.
    EXPECT_EQ(Plat_fnGlBuildProgram("#version 330 core\nvoid main() { undeclared = 1.0; }\n",
                                    "#version 330 core\nvoid main() {}\n"),
              0u);
    EXPECT_TRUE(oLog.m_fn_bContains("the driver refused the vertex shader")) << oLog.m_fn_strText();
    // The name stands only in the shader's source, so finding it shows that the driver's own words
    // were passed on.
    EXPECT_TRUE(oLog.m_fn_bContains("undeclared")) << oLog.m_fn_strText();
}
