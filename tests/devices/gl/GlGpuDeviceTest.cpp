// The GPU device drawing for real on SDL's offscreen driver (Mesa's software renderer): the
// test frame's pixels, gathering of draws, culling, depth, viewport, fences and what it
// refuses. Each test keeps its frame as a picture in the build folder.
#include "devices/gl/real/GlGpuDevice.h"

#include "core/basic/Format.h"
#include "devices/gl/real/GlProgram.h"
#include "support/GlTestWindow.h"
#include "support/LogCapture.h"
#include "devices/gl/TestFrame.h"
#include "devices/gl/TestFrame3D.h"
#include "picture/DxtCodec.h"

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

using namespace gpu_test;

namespace {

// Writes a frame read back (bottom row first, as the picture file keeps its rows) as an
// uncompressed 32-bit TGA picture.
void fnKeepScreenshot(const std::vector<std::uint32_t>& _rauiFrame, int _iWidth, int _iHeight)
{
    const std::filesystem::path oFolder = VZV_SCREENSHOT_DIR;
    std::filesystem::create_directories(oFolder);
    const ::testing::TestInfo* poTest = ::testing::UnitTest::GetInstance()->current_test_info();
    std::ofstream oFile(oFolder / (std::string(poTest->test_suite_name()) + "." + poTest->name() + ".tga"),
                        std::ios::binary);
    const unsigned char aucHeader[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         static_cast<unsigned char>(_iWidth & 0xFF),
                                         static_cast<unsigned char>(_iWidth >> 8),
                                         static_cast<unsigned char>(_iHeight & 0xFF),
                                         static_cast<unsigned char>(_iHeight >> 8), 32, 8};
    oFile.write(reinterpret_cast<const char*>(aucHeader), sizeof(aucHeader));
    for (std::uint32_t uiPixel : _rauiFrame)
    {
        const char acPixel[4] = {static_cast<char>(uiPixel & 0xFF), static_cast<char>((uiPixel >> 8) & 0xFF),
                                 static_cast<char>((uiPixel >> 16) & 0xFF), static_cast<char>(uiPixel >> 24)};
        oFile.write(acPixel, 4);
    }
}

class GlGpuDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("GlTest", s_iFrameSide, s_iFrameSide));
        m_poDevice = &m_oWindow.m_fn_roGetDevice();
        ASSERT_EQ(m_poDevice->m_fn_iGetWidth(), s_iFrameSide);
        ASSERT_EQ(m_poDevice->m_fn_iGetHeight(), s_iFrameSide);
    }

    std::vector<std::uint32_t> m_fn_auiReadBack()
    {
        std::vector<std::uint32_t> auiFrame(static_cast<std::size_t>(s_iFrameSide * s_iFrameSide), 0xDEADBEEF);
        EXPECT_TRUE(m_poDevice->m_fn_bReadBack(auiFrame.data()));
        fnKeepScreenshot(auiFrame, s_iFrameSide, s_iFrameSide);
        return auiFrame;
    }

    // Starts a frame cleared black with the state the tests build on.
    void m_fn_vBlackFrame()
    {
        m_poDevice->m_fn_vClear(true, 0xFF000000, true, 1.0f);
        m_poDevice->m_fn_vSetBlend(Plat_EGpuBlend::Opaque);
        m_poDevice->m_fn_vSetTexture(0);
        m_poDevice->m_fn_vSetStage(Plat_EGpuStageOp::SelectDiffuse, Plat_EGpuStageOp::SelectDiffuse);
    }

    GlTestWindow m_oWindow;
    Plat_CGlGpuDevice* m_poDevice = nullptr;
};

// The colour channels of a pixel, each within one step of what is expected.
::testing::AssertionResult fnNear(std::uint32_t _uiPixel, int _iRed, int _iGreen, int _iBlue)
{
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
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 23, 23), 255, 0, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 23, 8), 255, 0, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 7, 8), 0, 0, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 8, 7), 0, 0, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 24, 24), 0, 0, 0));
    // 0x800000FF over white.
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, s_iBlendX + 4, s_iBlendY + 4), 127, 127, 255));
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
    std::fill(auiPicture.begin() + 8 * 16, auiPicture.end(), 0xFFC0B0A0);
    const Plat_HGpuTexture hPicture = m_poDevice->m_fn_hCreateTexture(16, 16, auiPicture.data());
    ASSERT_NE(hPicture, 0u);
    m_fn_vBlackFrame();
    m_poDevice->m_fn_vSetTexture(hPicture);
    m_poDevice->m_fn_vSetStage(Plat_EGpuStageOp::SelectTexture, Plat_EGpuStageOp::SelectTexture);
    fnDrawSquare(*m_poDevice, 0, 0, 16, 0xFFFFFFFF);
    std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
    EXPECT_EQ(fnPixel(auiFrame, 5, 2), 0xFF102030u);
    EXPECT_EQ(fnPixel(auiFrame, 5, 13), 0xFFC0B0A0u);

    // Replaced under its handle: the next draw shows the new pixels, the earlier one the old.
    const std::vector<std::uint32_t> auiBlue = fnPicture(4, 0xFF0000FF);
    ASSERT_TRUE(m_poDevice->m_fn_bReplaceTexture(hPicture, 4, 4, auiBlue.data()));
    fnDrawSquare(*m_poDevice, 32, 0, 16, 0xFFFFFFFF);
    auiFrame = m_fn_auiReadBack();
    EXPECT_EQ(fnPixel(auiFrame, 5, 2), 0xFF102030u);
    EXPECT_EQ(fnPixel(auiFrame, 40, 8), 0xFF0000FFu);
    m_poDevice->m_fn_vReleaseTexture(hPicture);
}

TEST_F(GlGpuDeviceTest, DrawsWithTheSameStateAreIssuedAsOne)
{
    m_fn_vBlackFrame();
    const Plat_SGpuStatistics oBefore = m_poDevice->m_fn_oGetStatistics();
    for (int i = 0; i < 6; ++i)
        fnDrawSquare(*m_poDevice, i * 8, 0, 8, 0xFF00FF00);
    m_poDevice->m_fn_vSetBlend(Plat_EGpuBlend::Opaque); // unchanged: still one batch
    fnDrawSquare(*m_poDevice, 48, 0, 8, 0xFF00FF00);
    m_poDevice->m_fn_vSetBlend(Plat_EGpuBlend::Add);
    fnDrawSquare(*m_poDevice, 0, 8, 8, 0xFF0000FF);
    const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
    const Plat_SGpuStatistics oAfter = m_poDevice->m_fn_oGetStatistics();
    EXPECT_EQ(oAfter.m_uiDrawsAsked - oBefore.m_uiDrawsAsked, 8u);
    EXPECT_EQ(oAfter.m_uiDrawsIssued - oBefore.m_uiDrawsIssued, 2u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fnPixel(auiFrame, i * 8 + 4, 4), 0xFF00FF00u) << "square " << i;
    EXPECT_EQ(fnPixel(auiFrame, 4, 12), 0xFF0000FFu);
}

TEST_F(GlGpuDeviceTest, AFrameBeyondSixteenBitIndicesAndTheStreamStorageDrawsWhole)
{
    // 4,096 one-pixel quads a pass, five passes: 81,920 vertices (over 16-bit indices) and 2.3 MB
    // of vertices (over the stream's first storage), all with the same state.
    std::vector<Plat_SGpuVertex> aoVertices;
    for (int iPass = 0; iPass < 5; ++iPass)
        for (int iY = 0; iY < s_iFrameSide; ++iY)
            for (int iX = 0; iX < s_iFrameSide; ++iX)
            {
                const std::uint32_t uiColor = 0xFF000000u | static_cast<std::uint32_t>((iPass * 40 + iX) << 8 | iY);
                const std::array<Plat_SGpuVertex, 4> aoSquare = fnSquare(iX, iY, 1, uiColor);
                aoVertices.insert(aoVertices.end(), aoSquare.begin(), aoSquare.end());
            }
    for (int iFrame = 0; iFrame < 2; ++iFrame)
    {
        m_fn_vBlackFrame();
        const Plat_SGpuStatistics oBefore = m_poDevice->m_fn_oGetStatistics();
        for (std::size_t uiQuad = 0; uiQuad < aoVertices.size() / 4; ++uiQuad)
            ASSERT_TRUE(m_poDevice->m_fn_bDrawTriangles(&aoVertices[uiQuad * 4], 4, s_auwSquare.data(), 0, 2));
        const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
        EXPECT_EQ(m_poDevice->m_fn_oGetStatistics().m_uiDrawsIssued - oBefore.m_uiDrawsIssued, 2u);
        // The last pass shows everywhere.
        for (const auto& [iX, iY] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}, std::pair{17, 40}})
            EXPECT_EQ(fnPixel(auiFrame, iX, iY), 0xFF000000u | static_cast<std::uint32_t>((160 + iX) << 8 | iY))
                << "frame " << iFrame << " pixel " << iX << ", " << iY;
        m_poDevice->m_fn_vSwap();
    }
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
    m_poDevice->m_fn_vClear(true, 0xFFC86432, false, 1.0f);
    m_poDevice->m_fn_vSetTexture(0);
    m_poDevice->m_fn_vSetStage(Plat_EGpuStageOp::SelectDiffuse, Plat_EGpuStageOp::SelectDiffuse);
    int iX = 0;
    for (const SCase& roCase : aoCases)
    {
        m_poDevice->m_fn_vSetBlend(roCase.m_eBlend);
        fnDrawSquare(*m_poDevice, iX, 0, 8, roCase.m_uiColor);
        iX += 8;
    }
    const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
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
        m_fn_vBlackFrame();
        m_poDevice->m_fn_vSetCull(roCase.m_eCull);
        fnDrawSquare(*m_poDevice, 0, 0, 8, 0xFFFFFFFF);
        const std::array<Plat_SGpuVertex, 4> aoSquare = fnSquare(16, 0, 8, 0xFFFFFFFF);
        m_poDevice->m_fn_bDrawTriangles(aoSquare.data(), 4, auwCounter, 0, 2);
        const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
        EXPECT_EQ(fnPixel(auiFrame, 4, 4) == 0xFFFFFFFF, roCase.m_bClockwiseShown) << static_cast<int>(roCase.m_eCull);
        EXPECT_EQ(fnPixel(auiFrame, 20, 4) == 0xFFFFFFFF, roCase.m_bCounterShown) << static_cast<int>(roCase.m_eCull);
    }
}

TEST_F(GlGpuDeviceTest, DepthComparesWithWhatWasWritten)
{
    struct SCase
    {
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
        fnDrawSquare(*m_poDevice, 0, 0, 48, 0xFF000080, 0.5f);
        m_poDevice->m_fn_vSetDepth(true, false, roCase.m_eCompare);
        fnDrawSquare(*m_poDevice, 0, 0, 8, 0xFFFFFFFF, 0.3f);
        fnDrawSquare(*m_poDevice, 16, 0, 8, 0xFFFFFFFF, 0.5f);
        fnDrawSquare(*m_poDevice, 32, 0, 8, 0xFFFFFFFF, 0.7f);
        const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
        const unsigned uiCompare = static_cast<unsigned>(roCase.m_eCompare);
        EXPECT_EQ(fnPixel(auiFrame, 4, 4) == 0xFFFFFFFF, roCase.m_bNearerShown) << uiCompare;
        EXPECT_EQ(fnPixel(auiFrame, 20, 4) == 0xFFFFFFFF, roCase.m_bEqualShown) << uiCompare;
        EXPECT_EQ(fnPixel(auiFrame, 36, 4) == 0xFFFFFFFF, roCase.m_bFartherShown) << uiCompare;
        m_poDevice->m_fn_vSetDepth(false, false, Plat_EGpuCompare::LessEqual);
    }
}

TEST_F(GlGpuDeviceTest, TheDepthDrawnReadsBackAtItsPixelFromTheTopLeft)
{
    m_fn_vBlackFrame();
    m_poDevice->m_fn_vSetDepth(false, true, Plat_EGpuCompare::Less);
    // A square 16 pixels wide along the top of the frame at depth 0.5.
    fnDrawSquare(*m_poDevice, 8, 0, 16, 0xFF000080, 0.5f);
    m_poDevice->m_fn_vSetDepth(false, false, Plat_EGpuCompare::LessEqual);
    struct SCase
    {
        int m_iX;
        int m_iY;
        bool m_bRead;
        float m_fDepth;
    };
    const SCase aoCases[] = {{10, 2, true, 0.5f},  {23, 15, true, 0.5f}, {10, 40, true, 1.0f}, {30, 2, true, 1.0f},
                             {-1, 2, false, 0.0f}, {10, -1, false, 0.0f}, {s_iFrameSide, 2, false, 0.0f}, {10, s_iFrameSide, false, 0.0f}};
    for (const SCase& roCase : aoCases)
    {
        float fDepth = -1.0f;
        EXPECT_EQ(m_poDevice->m_fn_bReadDepth(roCase.m_iX, roCase.m_iY, &fDepth), roCase.m_bRead) << roCase.m_iX << "," << roCase.m_iY;
        if (roCase.m_bRead)
        {
            EXPECT_NEAR(fDepth, roCase.m_fDepth, 1e-4f) << roCase.m_iX << "," << roCase.m_iY;
        }
    }
    // Read together, in one wait for the drawing, the same pixels give the same answers.
    constexpr int iCount = static_cast<int>(std::size(aoCases));
    int aiX[iCount];
    int aiY[iCount];
    float afDepths[iCount];
    bool abRead[iCount];
    for (int i = 0; i < iCount; ++i)
    {
        aiX[i] = aoCases[i].m_iX;
        aiY[i] = aoCases[i].m_iY;
        afDepths[i] = -1.0f;
    }
    m_poDevice->m_fn_vReadDepths(iCount, aiX, aiY, afDepths, abRead);
    for (int i = 0; i < iCount; ++i)
    {
        EXPECT_EQ(abRead[i], aoCases[i].m_bRead) << aiX[i] << "," << aiY[i];
        if (aoCases[i].m_bRead)
        {
            EXPECT_NEAR(afDepths[i], aoCases[i].m_fDepth, 1e-4f) << aiX[i] << "," << aiY[i];
        }
    }
    // Reading the depth leaves the frame's colours as they were.
    EXPECT_EQ(fnPixel(m_fn_auiReadBack(), 10, 2), 0xFF000080u);
}

TEST_F(GlGpuDeviceTest, TheViewportBoundsDrawingAndClearingNotTheVertices)
{
    m_fn_vBlackFrame();
    m_poDevice->m_fn_vSetViewport(16, 8, 32, 16);
    m_poDevice->m_fn_vClear(true, 0xFF0000FF, false, 1.0f);
    fnDrawSquare(*m_poDevice, 0, 0, 64, 0xFFFFFFFF);
    const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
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
    m_poDevice->m_fn_vSwap();
    const Plat_HGpuFence hSecond = m_poDevice->m_fn_hIssueFence();
    ASSERT_NE(hFirst, 0u);
    ASSERT_NE(hSecond, 0u);
    ASSERT_NE(hFirst, hSecond);
    const auto oGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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
    LogCapture oLog;
    // A texture above the maximum size (its pixels are never read).
    const int iMax = m_poDevice->m_fn_iGetMaxTextureSize();
    ASSERT_GE(iMax, 1024);
    const std::uint32_t uiPixel = 0;
    EXPECT_EQ(m_poDevice->m_fn_hCreateTexture(iMax + 1, 1, &uiPixel), 0u);
    EXPECT_TRUE(oLog.m_fn_bContains(Basic_fnFormat("texture of %dx1 refused", iMax + 1))) << oLog.m_fn_strText();
    // An index past the vertices: nothing drawn.
    m_fn_vBlackFrame();
    const std::array<Plat_SGpuVertex, 4> aoSquare = fnSquare(0, 0, 8, 0xFFFFFFFF);
    const std::uint16_t auwBad[6] = {0, 1, 2, 2, 1, 4};
    EXPECT_FALSE(m_poDevice->m_fn_bDrawTriangles(aoSquare.data(), 4, auwBad, 0, 2));
    EXPECT_TRUE(oLog.m_fn_bContains("index 4 (at 5) beyond the 4 vertices")) << oLog.m_fn_strText();
    EXPECT_EQ(fnPixel(m_fn_auiReadBack(), 2, 2), 0xFF000000u);
    // A shader the driver refuses: its log is in the report.
    EXPECT_EQ(Plat_fnGlBuildProgram("#version 330 core\nvoid main() { undeclared = 1.0; }\n",
                                    "#version 330 core\nvoid main() {}\n"),
              0u);
    EXPECT_TRUE(oLog.m_fn_bContains("the driver refused the vertex shader")) << oLog.m_fn_strText();
    EXPECT_TRUE(oLog.m_fn_bContains("undeclared")) << oLog.m_fn_strText();
}

namespace {

// A texture read back, rows from the top.
std::vector<std::uint32_t> fnReadTexture(Plat_CGpuDevice& _roDevice, Plat_HGpuTexture _hTexture, int _iSide, int _iFace = 0)
{
    std::vector<std::uint32_t> auiTexels(static_cast<std::size_t>(_iSide * _iSide), 0xDEADBEEF);
    EXPECT_TRUE(_roDevice.m_fn_bReadTexture(_hTexture, _iFace, 0, auiTexels.data()));
    fnKeepScreenshot(auiTexels, _iSide, _iSide);
    return auiTexels;
}

std::uint32_t fnTexel(const std::vector<std::uint32_t>& _rauiTexels, int _iX, int _iY, int _iSide = s_iTargetSide)
{
    return _rauiTexels[static_cast<std::size_t>(_iY * _iSide + _iX)];
}

} // namespace

TEST_F(GlGpuDeviceTest, TheThreeDimensionalFrameLeavesEachCheckInItsTarget)
{
    LogCapture oLog;
    const S3DFrame oFrame = fnDraw3DFrame(*m_poDevice);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();

    // The texel under the triangle, black around it.
    std::vector<std::uint32_t> auiTexels = fnReadTexture(*m_poDevice, oFrame.m_hTextured, s_iTargetSide);
    EXPECT_EQ(fnTexel(auiTexels, 32, 32), s_uiTexel);
    EXPECT_EQ(fnTexel(auiTexels, 2, 2), 0xFF000000u);
    // The triangle points up: its apex row (near the top) is narrow, its base row wide.
    EXPECT_EQ(fnTexel(auiTexels, 20, 45), s_uiTexel);
    EXPECT_EQ(fnTexel(auiTexels, 20, 20), 0xFF000000u);

    // Nearer green over red on the left, farther blue kept out, equal yellow where red was.
    auiTexels = fnReadTexture(*m_poDevice, oFrame.m_hOverlap, s_iTargetSide);
    EXPECT_EQ(fnTexel(auiTexels, 4, 32), 0xFF00FF00u);
    EXPECT_EQ(fnTexel(auiTexels, 40, 32), 0xFF00FF00u);
    EXPECT_EQ(fnTexel(auiTexels, 60, 32), 0xFFFFFF00u);

    // Depth without colour keeps the white quad out of the left half.
    auiTexels = fnReadTexture(*m_poDevice, oFrame.m_hMasked, s_iTargetSide);
    EXPECT_EQ(fnTexel(auiTexels, 10, 32), 0xFF000000u);
    EXPECT_EQ(fnTexel(auiTexels, 50, 32), 0xFFFFFFFFu);

    // The comparison: 0 where 0.5 was drawn, 1 where the clear left 1.
    auiTexels = fnReadTexture(*m_poDevice, oFrame.m_hCompared, s_iTargetSide);
    EXPECT_EQ(fnTexel(auiTexels, 10, 32), 0xFF000000u);
    EXPECT_EQ(fnTexel(auiTexels, 50, 32), 0xFFFFFFFFu);

    auiTexels = fnReadTexture(*m_poDevice, oFrame.m_hCube, s_iTargetSide);
    EXPECT_EQ(fnTexel(auiTexels, 32, 32), s_auiCubeFaces[0]);

    // (1, 1, 1, 3) reached the shader: white, alpha 3 / 3.
    auiTexels = fnReadTexture(*m_poDevice, oFrame.m_hShadowData, s_iTargetSide);
    EXPECT_EQ(fnTexel(auiTexels, 32, 32), 0xFFFFFFFFu);

    // The frame's red left half, halved.
    auiTexels = fnReadTexture(*m_poDevice, oFrame.m_hBlit, s_iBlitSide);
    for (int iY : {0, 15, 31})
    {
        EXPECT_EQ(fnTexel(auiTexels, 0, iY, s_iBlitSide), 0xFFFF0000u);
        EXPECT_EQ(fnTexel(auiTexels, 15, iY, s_iBlitSide), 0xFFFF0000u);
        EXPECT_EQ(fnTexel(auiTexels, 16, iY, s_iBlitSide), 0xFF0000FFu);
        EXPECT_EQ(fnTexel(auiTexels, 31, iY, s_iBlitSide), 0xFF0000FFu);
    }
    fnRelease3DFrame(*m_poDevice, oFrame);
}

TEST_F(GlGpuDeviceTest, CompressedBlocksReadBackAsOurDecoderMakesThemKeptInBlocksOrDecoded)
{
    // A DXT1 block of each form, a DXT3 and a DXT5 block. Cards may round the thirds of the
    // four-colour form their own way: its block uses the third that lies toward its first
    // colour, from channels whose thirds are whole, as the alphas' sevenths are.
    std::uint8_t aui8Four[8] = {0x83, 0x19, 0x00, 0x00}; // (24, 48, 24) and black
    std::uint32_t uiIndices = 0;
    for (int i = 0; i < 16; ++i)
        uiIndices |= static_cast<std::uint32_t>((i * 7 + i / 4) % 3) << (2 * i);
    for (int i = 0; i < 4; ++i)
        aui8Four[4 + i] = static_cast<std::uint8_t>(uiIndices >> (8 * i));
    // Red alone, so that channels read in the wrong order show.
    std::uint8_t aui8Red[8] = {0x00, 0x18, 0x00, 0x00}; // (24, 0, 0) and black
    std::copy(aui8Four + 4, aui8Four + 8, aui8Red + 4);
    const std::uint8_t aui8Three[8] = {0x00, 0x00, 0x83, 0x19, 0x27, 0x72, 0x8D, 0xD8}; // swapped: half, transparent
    std::uint8_t aui8Dxt5[16] = {70, 0, 0x88, 0x46, 0x1A, 0xFA, 0xC6, 0x05};
    std::copy(aui8Four, aui8Four + 8, aui8Dxt5 + 8);
    std::uint8_t aui8Dxt3[16] = {0x0F, 0xF0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    std::copy(aui8Four, aui8Four + 8, aui8Dxt3 + 8);
    struct SCase
    {
        Plat_EGpuFormat m_eFormat;
        Pic_EDxt m_eDxt;
        const std::uint8_t* m_pui8Block;
    };
    // Kept in their blocks or decoded at the upload (a driver that rasterises on the processor
    // decodes a block for every texel it filters), each level of the mipmap chain reads back the
    // same: the smaller levels take the top left of their block.
    const bool bDecodedBefore = m_poDevice->m_fn_bDecodesCompressed();
    for (const bool bDecoded : {false, true})
        for (const SCase& roCase : {SCase{Plat_EGpuFormat::DXT1, Pic_EDxt::DXT1, aui8Four}, SCase{Plat_EGpuFormat::DXT1, Pic_EDxt::DXT1, aui8Red},
                                    SCase{Plat_EGpuFormat::DXT1, Pic_EDxt::DXT1, aui8Three}, SCase{Plat_EGpuFormat::DXT3, Pic_EDxt::DXT3, aui8Dxt3}, SCase{Plat_EGpuFormat::DXT5, Pic_EDxt::DXT5, aui8Dxt5}})
        {
            m_poDevice->m_fn_vSetDecodeCompressed(bDecoded);
            Plat_SGpuTextureDesc oDesc;
            oDesc.m_eFormat = roCase.m_eFormat;
            oDesc.m_iWidth = oDesc.m_iHeight = 4;
            oDesc.m_iLevels = 3;
            const Plat_HGpuTexture hTexture = m_poDevice->m_fn_hCreateTextureOf(oDesc);
            ASSERT_NE(hTexture, 0u);
            EXPECT_EQ(m_poDevice->m_fn_oGetTextureDesc(hTexture).m_eFormat, roCase.m_eFormat);
            std::array<std::uint32_t, 16> auiBlock{};
            Pic_fnDecodeDxtBlock(roCase.m_eDxt, roCase.m_pui8Block, auiBlock.data());
            for (int iLevel = 0; iLevel < 3; ++iLevel)
            {
                const int iSide = 4 >> iLevel;
                const std::size_t uiBytes = Plat_fnGpuLevelSize(roCase.m_eFormat, iSide, iSide);
                ASSERT_TRUE(m_poDevice->m_fn_bUploadTextureLevel(hTexture, 0, iLevel, roCase.m_pui8Block, uiBytes));
            }
            for (int iLevel = 0; iLevel < 3; ++iLevel)
            {
                const int iSide = 4 >> iLevel;
                std::vector<std::uint32_t> vecExpected;
                for (int iY = 0; iY < iSide; ++iY)
                    for (int iX = 0; iX < iSide; ++iX)
                        vecExpected.push_back(auiBlock[static_cast<std::size_t>(iY * 4 + iX)]);
                std::vector<std::uint32_t> vecRead(vecExpected.size());
                ASSERT_TRUE(m_poDevice->m_fn_bReadTexture(hTexture, 0, iLevel, vecRead.data()));
                EXPECT_EQ(vecRead, vecExpected) << "format " << static_cast<int>(roCase.m_eFormat) << ", level " << iLevel
                                                << (bDecoded ? ", decoded" : ", in blocks");
            }
            m_poDevice->m_fn_vReleaseTexture(hTexture);
        }
    m_poDevice->m_fn_vSetDecodeCompressed(bDecodedBefore);
}

TEST_F(GlGpuDeviceTest, TheTwoPathsDrawInOneFrame)
{
    // A 2D square after 3D draws and a 3D clear after 2D ones: each path finds its own state.
    const S3DFrame oFrame = fnDraw3DFrame(*m_poDevice);
    m_poDevice->m_fn_vSetViewport(0, 0, s_iFrameSide, s_iFrameSide);
    m_poDevice->m_fn_vSetDepth(false, false, Plat_EGpuCompare::LessEqual);
    m_poDevice->m_fn_vSetCull(Plat_EGpuCull::None);
    m_poDevice->m_fn_vSetBlend(Plat_EGpuBlend::Opaque);
    m_poDevice->m_fn_vSetTexture(0);
    m_poDevice->m_fn_vSetStage(Plat_EGpuStageOp::SelectDiffuse, Plat_EGpuStageOp::SelectDiffuse);
    fnDrawSquare(*m_poDevice, 40, 40, 8, 0xFF00FF00);
    const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 44, 44), 0, 255, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 4, 44), 255, 0, 0));  // the 3D frame's red left half
    EXPECT_TRUE(fnNear(fnPixel(auiFrame, 60, 10), 0, 0, 255)); // and its blue right half
    fnRelease3DFrame(*m_poDevice, oFrame);
}

TEST_F(GlGpuDeviceTest, BadThreeDimensionalInputIsRefusedWithAReport)
{
    LogCapture oLog;
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_iWidth = 8;
    oDesc.m_iHeight = 4;
    oDesc.m_iLevels = 5;
    EXPECT_EQ(m_poDevice->m_fn_hCreateTextureOf(oDesc), 0u);
    oDesc.m_iLevels = 4;
    const Plat_HGpuTexture hTexture = m_poDevice->m_fn_hCreateTextureOf(oDesc);
    ASSERT_NE(hTexture, 0u);
    const std::vector<std::uint8_t> vecBytes(8 * 4 * 4, 0);
    EXPECT_FALSE(m_poDevice->m_fn_bUploadTextureLevel(hTexture, 0, 1, vecBytes.data(), vecBytes.size()));
    EXPECT_FALSE(m_poDevice->m_fn_bUploadTextureLevel(hTexture, 1, 0, vecBytes.data(), vecBytes.size()));
    EXPECT_TRUE(m_poDevice->m_fn_bUploadTextureLevel(hTexture, 0, 0, vecBytes.data(), vecBytes.size()));

    // An index beyond the vertices, a range beyond the buffer, an update beyond it.
    const float afVertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t auwIndices[3] = {0, 1, 3};
    const Plat_HGpuBuffer hVertices = m_poDevice->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Static, sizeof(afVertices), afVertices);
    const Plat_HGpuBuffer hIndices = m_poDevice->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Index, Plat_EGpuUsage::Static, sizeof(auwIndices), auwIndices);
    const Plat_HGpuProgram hProgram = m_poDevice->m_fn_hCreateProgram(s_szVertex3D, s_szFlat);
    ASSERT_NE(hProgram, 0u);
    Plat_SGpuDraw oDraw;
    oDraw.m_hProgram = hProgram;
    oDraw.m_hVertices = hVertices;
    oDraw.m_hIndices = hIndices;
    oDraw.m_oLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3);
    oDraw.m_iCount = 3;
    EXPECT_FALSE(m_poDevice->m_fn_bDraw(oDraw));
    EXPECT_TRUE(oLog.m_fn_bContains("index 3 (at 2) beyond the 3 vertices")) << oLog.m_fn_strText();
    oDraw.m_hIndices = 0;
    oDraw.m_iFirst = 1;
    EXPECT_FALSE(m_poDevice->m_fn_bDraw(oDraw));
    oDraw.m_iFirst = 0;
    EXPECT_TRUE(m_poDevice->m_fn_bDraw(oDraw));
    oDraw.m_hProgram = 999;
    EXPECT_FALSE(m_poDevice->m_fn_bDraw(oDraw));
    EXPECT_FALSE(m_poDevice->m_fn_bUpdateBuffer(hVertices, 32, 8, afVertices, false));
    // A target of a compressed texture, a blit into a depth texture.
    oDesc.m_eFormat = Plat_EGpuFormat::DXT1;
    oDesc.m_iLevels = 1;
    const Plat_HGpuTexture hCompressed = m_poDevice->m_fn_hCreateTextureOf(oDesc);
    EXPECT_EQ(m_poDevice->m_fn_hCreateTarget(hCompressed, 0), 0u);
    EXPECT_FALSE(m_poDevice->m_fn_bBlit(0, hCompressed, Plat_EGpuFilter::Point));

    // A call the GL itself refuses is reported where it is made.
    EXPECT_FALSE(oLog.m_fn_bContains("GPU : the GL refused a call")) << oLog.m_fn_strText();
    glEnable(0x1234);
    EXPECT_TRUE(oLog.m_fn_bContains("GPU : the GL refused a call")) << oLog.m_fn_strText();
    m_poDevice->m_fn_vReleaseProgram(hProgram);
    m_poDevice->m_fn_vReleaseBuffer(hIndices);
    m_poDevice->m_fn_vReleaseBuffer(hVertices);
    m_poDevice->m_fn_vReleaseTexture(hCompressed);
    m_poDevice->m_fn_vReleaseTexture(hTexture);
}

TEST_F(GlGpuDeviceTest, EachDrawCountsWhatItChangesOfTheOneBefore)
{
    const float afVertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const Plat_HGpuBuffer hFirst = m_poDevice->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Static, sizeof(afVertices), afVertices);
    const Plat_HGpuBuffer hSecond = m_poDevice->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Static, sizeof(afVertices), afVertices);
    const Plat_HGpuProgram hFlat = m_poDevice->m_fn_hCreateProgram(s_szVertex3D, s_szFlat);
    const Plat_HGpuProgram hTextured = m_poDevice->m_fn_hCreateProgram(s_szVertex3D, s_szTextured);
    const std::uint32_t uiTexel = s_uiTexel;
    const Plat_HGpuTexture hTexture = m_poDevice->m_fn_hCreateTexture(1, 1, &uiTexel);
    ASSERT_NE(hFlat, 0u);
    ASSERT_NE(hTextured, 0u);
    Plat_SGpuDraw oDraw;
    oDraw.m_hProgram = hFlat;
    oDraw.m_hVertices = hFirst;
    oDraw.m_oLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3);
    oDraw.m_iCount = 3;
    m_poDevice->m_fn_vSetRenderState(Plat_SGpuRenderState());
    m_poDevice->m_fn_vSetTextureUnit(0, 0, Plat_SGpuSampler());
    ASSERT_TRUE(m_poDevice->m_fn_bDraw(oDraw)); // whatever the draws before it left

    struct SCase
    {
        const char* m_szWhat;
        std::function<void()> m_fnChange;
        std::uint64_t m_uiChanges;
    };
    const SCase aoCases[] = {
        {"the same draw again", [] {}, 0},
        {"another vertex buffer", [&] { oDraw.m_hVertices = hSecond; }, 1},
        {"another program", [&] { oDraw.m_hProgram = hTextured; }, 1},
        {"a texture on unit 0", [&] { m_poDevice->m_fn_vSetTextureUnit(0, hTexture, Plat_SGpuSampler()); }, 1},
        {"blending and the buffer back", [&] {
             Plat_SGpuRenderState oState;
             oState.m_bBlend = true;
             m_poDevice->m_fn_vSetRenderState(oState);
             oDraw.m_hVertices = hFirst;
         }, 2},
        {"the same blending set again", [&] {
             Plat_SGpuRenderState oState;
             oState.m_bBlend = true;
             m_poDevice->m_fn_vSetRenderState(oState);
         }, 0},
        {"an empty draw", [&] { oDraw.m_iCount = 0; }, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        roCase.m_fnChange();
        const std::uint64_t uiBefore = m_poDevice->m_fn_oGetStatistics().m_uiStateChanges;
        EXPECT_TRUE(m_poDevice->m_fn_bDraw(oDraw)) << roCase.m_szWhat;
        EXPECT_EQ(m_poDevice->m_fn_oGetStatistics().m_uiStateChanges - uiBefore, roCase.m_uiChanges) << roCase.m_szWhat;
    }
    m_poDevice->m_fn_vSetTextureUnit(0, 0, Plat_SGpuSampler());
    m_poDevice->m_fn_vSetRenderState(Plat_SGpuRenderState());
    m_poDevice->m_fn_vReleaseTexture(hTexture);
    m_poDevice->m_fn_vReleaseProgram(hTextured);
    m_poDevice->m_fn_vReleaseProgram(hFlat);
    m_poDevice->m_fn_vReleaseBuffer(hSecond);
    m_poDevice->m_fn_vReleaseBuffer(hFirst);
}

TEST_F(GlGpuDeviceTest, TwoSidedStencilTellsTheWindingsApartInATargetAndInTheFrame)
{
    const Plat_SGpuLimits oLimits = m_poDevice->m_fn_oGetLimits();
    EXPECT_TRUE(oLimits.m_bCompressedS3TC);
    EXPECT_TRUE(oLimits.m_bNonPowerOfTwo);
    EXPECT_GE(oLimits.m_iMaxTargets, 1);
    EXPECT_EQ(oLimits.m_iMaxTextureSize, m_poDevice->m_fn_iGetMaxTextureSize());

    // The left triangle wound clockwise on screen, the right one counter-clockwise, then the
    // whole target as two clockwise triangles; positions only, drawn without indices.
    const float afVertices[] = {-1, 1, 0.5f, 0, 1, 0.5f, -1, -1, 0.5f, // left, clockwise
                                0,  1, 0.5f, 0, -1, 0.5f, 1, 1, 0.5f,  // right, counter-clockwise
                                -1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, -1, -1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f};
    const Plat_HGpuBuffer hVertices =
        m_poDevice->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Static, sizeof(afVertices), afVertices);
    const Plat_HGpuProgram hProgram = m_poDevice->m_fn_hCreateProgram(s_szVertex3D, s_szFlat);
    const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m_poDevice->m_fn_bSetUniform(hProgram, "uWorld", Plat_EGpuUniform::Mat4, afIdentity);
    fnSetColor(*m_poDevice, hProgram, 0xFFFFFFFF);
    Plat_SGpuDraw oDraw;
    oDraw.m_hProgram = hProgram;
    oDraw.m_hVertices = hVertices;
    oDraw.m_oLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3);
    oDraw.m_iCount = 6;

    Plat_SGpuTextureDesc oDesc;
    oDesc.m_iWidth = oDesc.m_iHeight = s_iTargetSide;
    const Plat_HGpuTexture hColor = m_poDevice->m_fn_hCreateTextureOf(oDesc);
    oDesc.m_eFormat = Plat_EGpuFormat::Depth24Stencil8;
    const Plat_HGpuTexture hDepth = m_poDevice->m_fn_hCreateTextureOf(oDesc);
    const Plat_HGpuTarget hTarget = m_poDevice->m_fn_hCreateTarget(hColor, hDepth);
    ASSERT_NE(hTarget, 0u);
    for (Plat_HGpuTarget hInto : {hTarget, Plat_HGpuTarget{0}})
    {
        m_poDevice->m_fn_vSetTarget(hInto);
        m_poDevice->m_fn_vClearTarget(true, 0xFF000000, true, 1.0f, true, 0);
        // Front faces write 1, back faces 2, neither colour.
        Plat_SGpuRenderState oState;
        oState.m_eCull = Plat_EGpuCull::None;
        oState.m_bDepthTest = oState.m_bDepthWrite = false;
        oState.m_bStencil = true;
        oState.m_uiColorMask = 0;
        oState.m_oStencilFront.m_ePass = Plat_EGpuStencilOp::Replace;
        oState.m_oStencilBack.m_ePass = Plat_EGpuStencilOp::IncrementClamp;
        oState.m_oStencilBack.m_eCompare = Plat_EGpuCompare::Always;
        oState.m_uiStencilRef = 1;
        m_poDevice->m_fn_vSetRenderState(oState);
        oDraw.m_iFirst = 0;
        EXPECT_TRUE(m_poDevice->m_fn_bDraw(oDraw));
        m_poDevice->m_fn_bDraw(oDraw); // the back face increments twice: 2
        // White where the stencil holds 1: the left triangle only.
        oState.m_uiColorMask = PLAT_GPU_WRITE_ALL;
        oState.m_oStencilFront = Plat_SGpuStencilFace{Plat_EGpuCompare::Equal, Plat_EGpuStencilOp::Keep, Plat_EGpuStencilOp::Keep,
                                                      Plat_EGpuStencilOp::Keep};
        oState.m_oStencilBack = oState.m_oStencilFront;
        m_poDevice->m_fn_vSetRenderState(oState);
        oDraw.m_iFirst = 6;
        EXPECT_TRUE(m_poDevice->m_fn_bDraw(oDraw));
    }
    // In the target, rows from the top.
    const std::vector<std::uint32_t> auiTexels = fnReadTexture(*m_poDevice, hColor, s_iTargetSide);
    EXPECT_EQ(fnTexel(auiTexels, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(fnTexel(auiTexels, 60, 4), 0xFF000000u);
    EXPECT_EQ(fnTexel(auiTexels, 40, 10), 0xFF000000u);
    // In the frame, read back from the bottom.
    const std::vector<std::uint32_t> auiFrame = m_fn_auiReadBack();
    EXPECT_EQ(fnPixel(auiFrame, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(fnPixel(auiFrame, 60, 4), 0xFF000000u);
    EXPECT_EQ(fnPixel(auiFrame, 40, 10), 0xFF000000u);

    m_poDevice->m_fn_vSetTarget(0);
    m_poDevice->m_fn_vReleaseTarget(hTarget);
    m_poDevice->m_fn_vReleaseTexture(hColor);
    m_poDevice->m_fn_vReleaseTexture(hDepth);
    m_poDevice->m_fn_vReleaseProgram(hProgram);
    m_poDevice->m_fn_vReleaseBuffer(hVertices);
}

TEST_F(GlGpuDeviceTest, AUniformGivenAgainKeepsItsValueAndEachProgramItsOwn)
{
    // The whole frame as two triangles (positions only); two programs of the same sources, so
    // that their locations are numbered alike. Each step gives the programs' colours, draws with
    // one of them and reads the middle pixel: a value given again must stay, a value given back
    // after another must be drawn, and one program's value never stands for the other's.
    const float afVertices[] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, -1, -1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f};
    const Plat_HGpuBuffer hVertices =
        m_poDevice->m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Static, sizeof(afVertices), afVertices);
    const Plat_HGpuProgram ahPrograms[2] = {m_poDevice->m_fn_hCreateProgram(s_szVertex3D, s_szFlat),
                                            m_poDevice->m_fn_hCreateProgram(s_szVertex3D, s_szFlat)};
    const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (Plat_HGpuProgram hProgram : ahPrograms)
        m_poDevice->m_fn_bSetUniform(hProgram, "uWorld", Plat_EGpuUniform::Mat4, afIdentity);
    Plat_SGpuDraw oDraw;
    oDraw.m_hVertices = hVertices;
    oDraw.m_oLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3);
    oDraw.m_iCount = 6;
    Plat_SGpuRenderState oState;
    oState.m_eCull = Plat_EGpuCull::None;
    oState.m_bDepthTest = oState.m_bDepthWrite = false;
    struct SStep
    {
        std::uint32_t m_uiFirst;
        std::uint32_t m_uiSecond;
        int m_iDrawnWith;
        std::uint32_t m_uiWanted;
    };
    const SStep aoSteps[] = {
        {0xFFFF0000, 0xFF00FF00, 0, 0xFFFF0000}, // red and green
        {0xFFFF0000, 0xFF00FF00, 1, 0xFF00FF00}, // the same again: the second keeps its green
        {0xFF0000FF, 0xFF00FF00, 0, 0xFF0000FF}, // the first blue
        {0xFFFF0000, 0xFF00FF00, 0, 0xFFFF0000}, // back to red after blue
        {0xFFFF0000, 0xFFFF0000, 1, 0xFFFF0000}, // the second given the first's red
        {0xFFFF0000, 0xFF00FF00, 1, 0xFF00FF00}, // and its green back
    };
    for (const SStep& roStep : aoSteps)
    {
        fnSetColor(*m_poDevice, ahPrograms[0], roStep.m_uiFirst);
        fnSetColor(*m_poDevice, ahPrograms[1], roStep.m_uiSecond);
        m_poDevice->m_fn_vSetTarget(0);
        m_poDevice->m_fn_vClearTarget(true, 0xFF000000, true, 1.0f, true, 0);
        m_poDevice->m_fn_vSetRenderState(oState);
        oDraw.m_hProgram = ahPrograms[roStep.m_iDrawnWith];
        EXPECT_TRUE(m_poDevice->m_fn_bDraw(oDraw));
        EXPECT_EQ(fnPixel(m_fn_auiReadBack(), 32, 8), roStep.m_uiWanted)
            << std::hex << roStep.m_uiFirst << " " << roStep.m_uiSecond << " drawn with " << roStep.m_iDrawnWith;
    }
    for (Plat_HGpuProgram hProgram : ahPrograms)
        m_poDevice->m_fn_vReleaseProgram(hProgram);
    m_poDevice->m_fn_vReleaseBuffer(hVertices);
}

TEST_F(GlGpuDeviceTest, HeldFramesShowTheOwnersLastFrameWithAMovingMarkerAndLeaveTheOwnersStateAlone)
{
    // The owner's frame: top half red, bottom half blue. Drawn once before frames are held, as
    // the menus draw before a build (a software rasteriser compiles its ways of drawing once).
    const auto fnOwnerFrame = [this] {
        m_fn_vBlackFrame();
        const int iHalf = s_iFrameSide / 2;
        for (int x = 0; x < s_iFrameSide; x += iHalf)
        {
            EXPECT_TRUE(fnDrawSquare(*m_poDevice, x, 0, iHalf, 0xFFFF0000));
            EXPECT_TRUE(fnDrawSquare(*m_poDevice, x, iHalf, iHalf, 0xFF0000FF));
        }
    };
    fnOwnerFrame();
    m_poDevice->m_fn_vSwap();

    // Held: the owner shows its frame, then is busy for 1.5 s without a call to the device.
    m_poDevice->m_fn_vHoldFrames(0.05);
    fnOwnerFrame();
    m_poDevice->m_fn_vSwap();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The offscreen surface keeps what was shown last: the keeper's frame, taken over by the
    // owner's read.
    const std::vector<std::uint32_t> auiHeld = m_fn_auiReadBack();
    EXPECT_TRUE(fnNear(fnPixel(auiHeld, 16, 16), 255, 0, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiHeld, 16, 40), 0, 0, 255));
    // The marker along the foot, in that frame or in one held a little later (it enters from
    // the left edge once a turn).
    const auto fnMarked = [](const std::vector<std::uint32_t>& _rauiFrame) {
        int iMarked = 0;
        for (int x = 0; x < s_iFrameSide; ++x)
            iMarked += ((fnPixel(_rauiFrame, x, s_iFrameSide - 5) >> 16) & 0xFF) > 150 ? 1 : 0;
        return iMarked;
    };
    int iMarked = fnMarked(auiHeld);
    if (iMarked == 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        iMarked = fnMarked(m_fn_auiReadBack());
    }
    EXPECT_GT(iMarked, 0) << "no marker along the foot of the held frames";

    // The owner draws on with the state it set: plain colour, untextured, opaque.
    m_fn_vBlackFrame();
    ASSERT_TRUE(fnDrawSquare(*m_poDevice, 8, 8, 8, 0xFF00FF00));
    const std::vector<std::uint32_t> auiOwner = m_fn_auiReadBack();
    EXPECT_TRUE(fnNear(fnPixel(auiOwner, 10, 10), 0, 255, 0));
    EXPECT_TRUE(fnNear(fnPixel(auiOwner, 40, 40), 0, 0, 0));
    m_poDevice->m_fn_vSwap();

    const Plat_SGpuHeldFrames oHeld = m_poDevice->m_fn_oReleaseFrames();
    EXPECT_EQ(oHeld.m_iOwnerFrames, 2);
    EXPECT_GE(oHeld.m_iHeldFrames, 2);
    // Frames kept coming while the owner was busy.
    EXPECT_LT(oHeld.m_fLongestGap, 1.2);
    EXPECT_GE(oHeld.m_fSeconds, 1.5);
    // Released: the device draws on its owner's thread alone, and a second release says nothing.
    EXPECT_EQ(m_poDevice->m_fn_oReleaseFrames().m_iHeldFrames, 0);
    fnDrawTestFrame(*m_poDevice);
    EXPECT_TRUE(fnNear(fnPixel(m_fn_auiReadBack(), 8, 8), 255, 0, 0));
}
