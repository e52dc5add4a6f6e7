// The recorder of GPU calls: its trace of the test frame is the golden one, it keeps the
// pixels of its textures, its fences complete when the test says, and it refuses what the
// real device refuses.
#include "platform/gl/null/GpuRecorder.h"

#include "platform/gl/TestFrame.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace gpu_test;

TEST(GpuRecorder, TraceOfTheTestFrameIsTheGoldenOne)
{
    Plat_CGpuRecorder oRecorder(s_iFrameSide, s_iFrameSide);
    fnDrawTestFrame(oRecorder);
    // The variable must name the root of the source tree. The check stops the test before a null
    // pointer reaches std::string, where it would be undefined behaviour.
    const char* szSource = std::getenv("VZV_SOURCE_DIR");
    ASSERT_NE(szSource, nullptr);
    // Binary mode keeps the line ends as they are stored, so the traces are compared byte for
    // byte.
    std::ifstream oGolden(std::string(szSource) + "/tests/platform/gl/TestFrame.trace", std::ios::binary);
    ASSERT_TRUE(oGolden.is_open());
    std::stringstream oExpected;
    oExpected << oGolden.rdbuf();
    EXPECT_EQ(oRecorder.m_fn_szGetTraceText(), oExpected.str());
    // The frame must release every texture it creates, or the count stays above zero.
    EXPECT_EQ(oRecorder.m_fn_iGetNumTextures(), 0);
}

TEST(GpuRecorder, KeepsTexturePixelsAndReadsBackItsClearsBottomRowFirst)
{
    Plat_CGpuRecorder oRecorder(4, 2);
    const std::uint32_t auiPixels[6] = {1, 2, 3, 4, 5, 6};
    const Plat_HGpuTexture hTexture = oRecorder.m_fn_hCreateTexture(3, 2, auiPixels);
    int iWidth = 0, iHeight = 0;
    const std::uint32_t* puiKept = oRecorder.m_fn_puiGetTexturePixels(hTexture, &iWidth, &iHeight);
    ASSERT_NE(puiKept, nullptr);
    EXPECT_EQ(iWidth, 3);
    EXPECT_EQ(iHeight, 2);
    EXPECT_EQ(std::vector<std::uint32_t>(puiKept, puiKept + 6), std::vector<std::uint32_t>(auiPixels, auiPixels + 6));
    oRecorder.m_fn_vSetTexture(hTexture);
    oRecorder.m_fn_vReleaseTexture(hTexture);
    // Releasing a texture that is still bound also unbinds it: its pixels are gone and the bound
    // handle falls back to 0.
    EXPECT_EQ(oRecorder.m_fn_puiGetTexturePixels(hTexture), nullptr);
    EXPECT_EQ(oRecorder.m_fn_hGetBoundTexture(), 0u);

    // The top row cleared in one colour, the bottom row in another.
    oRecorder.m_fn_vSetViewport(0, 0, 4, 1);
    // A clear touches only the viewport's rows; otherwise the second clear would overwrite the
    // first.
    oRecorder.m_fn_vClear(true, 0xFF0000FF, false, 1.0f);
    oRecorder.m_fn_vSetViewport(0, 1, 4, 1);
    oRecorder.m_fn_vClear(true, 0xFFFF0000, false, 1.0f);
    std::vector<std::uint32_t> auiFrame(8);
    // Row y = 1 comes back first, in elements 0 to 3, and row y = 0 follows in elements 4 to 7.
    ASSERT_TRUE(oRecorder.m_fn_bReadBack(auiFrame.data()));
    EXPECT_EQ(auiFrame[0], 0xFFFF0000u);
    EXPECT_EQ(auiFrame[7], 0xFF0000FFu);
}

TEST(GpuRecorder, FencesCompleteInOrderWhenTheTestSays)
{
    Plat_CGpuRecorder oRecorder(8, 8);
    const Plat_HGpuFence hFirst = oRecorder.m_fn_hIssueFence();
    const Plat_HGpuFence hSecond = oRecorder.m_fn_hIssueFence();
    const Plat_HGpuFence hThird = oRecorder.m_fn_hIssueFence();
    EXPECT_EQ(oRecorder.m_fn_iGetNumPendingFences(), 3);
    EXPECT_FALSE(oRecorder.m_fn_bIsFenceDone(hFirst));
    // Completing a fence also completes those issued before it, so the pending count drops from 3
    // to 1.
    oRecorder.m_fn_vCompleteFence(hSecond);
    EXPECT_TRUE(oRecorder.m_fn_bIsFenceDone(hFirst));
    EXPECT_TRUE(oRecorder.m_fn_bIsFenceDone(hSecond));
    EXPECT_FALSE(oRecorder.m_fn_bIsFenceDone(hThird));
    EXPECT_EQ(oRecorder.m_fn_iGetNumPendingFences(), 1);
    // A released fence reads as done and is no longer pending, although it was never completed.
    oRecorder.m_fn_vReleaseFence(hThird);
    EXPECT_TRUE(oRecorder.m_fn_bIsFenceDone(hThird));
    EXPECT_EQ(oRecorder.m_fn_iGetNumPendingFences(), 0);
}

TEST(GpuRecorder, RefusesTexturesAndDrawsTheRealDeviceRefuses)
{
    LogCapture oLog;
    Plat_CGpuRecorder oRecorder(8, 8, 256);
    const std::uint32_t uiPixel = 0;
    struct SCase
    {
        int m_iWidth;
        int m_iHeight;
        const std::uint32_t* m_puiPixels;
    };
    // One past the limit of 256, a zero side, a negative side, and a valid size without pixels. A
    // single pixel is enough behind the pointer because the size must be refused before any pixel
    // is read.
    const SCase aoCases[] = {{257, 1, &uiPixel}, {1, 0, &uiPixel}, {-4, 4, &uiPixel}, {4, 4, nullptr}};
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(oRecorder.m_fn_hCreateTexture(roCase.m_iWidth, roCase.m_iHeight, roCase.m_puiPixels), 0u)
            << roCase.m_iWidth << "x" << roCase.m_iHeight;
    EXPECT_TRUE(oLog.m_fn_bContains("texture of 257x1 refused (sides from 1 to 256)")) << oLog.m_fn_strText();
    EXPECT_FALSE(oRecorder.m_fn_bReplaceTexture(99, 1, 1, &uiPixel));

    const std::array<Plat_SGpuVertex, 4> aoSquare = fnSquare(0, 0, 4, 0xFFFFFFFF);
    const std::uint16_t auwIndices[6] = {0, 1, 2, 2, 1, 3};
    // The second triangle uses index 3, which is out of range when only three vertices are given.
    EXPECT_FALSE(oRecorder.m_fn_bDrawTriangles(aoSquare.data(), 3, auwIndices, 0, 2));
    EXPECT_FALSE(oRecorder.m_fn_bDrawTriangles(aoSquare.data(), 4, auwIndices, -1, 1));
    EXPECT_FALSE(oRecorder.m_fn_bDrawTriangles(nullptr, 4, auwIndices, 0, 1));
    // Starting at index 3, the one triangle is 2, 1, 3, all within the four vertices.
    EXPECT_TRUE(oRecorder.m_fn_bDrawTriangles(aoSquare.data(), 4, auwIndices, 3, 1));
    // The three refused draws are not counted.
    EXPECT_EQ(oRecorder.m_fn_oGetStatistics().m_uiDrawsAsked, 1u);
}
