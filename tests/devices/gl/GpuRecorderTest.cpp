// The recorder of GPU calls: its trace of the test frame is the golden one, it keeps the
// pixels of its textures, its fences complete when the test says, and it refuses what the
// real device refuses.
#include "devices/gl/null/GpuRecorder.h"

#include "devices/gl/TestFrame.h"
#include "devices/gl/TestFrame3D.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace gpu_test;

// The trace is compared as one string, so a call that is added, dropped, reordered or given other
// arguments fails the test. The texture count of 0 afterwards shows that the test frame releases
// every texture it creates.
TEST(GpuRecorder, TraceOfTheTestFrameIsTheGoldenOne)
{
    Plat_CGpuRecorder oRecorder(s_iFrameSide, s_iFrameSide);
    fnDrawTestFrame(oRecorder);
    // The environment of the run must supply the source directory. The check comes before the path
    // is built because making a std::string from a null pointer is undefined.
    const char* szSource = std::getenv("VZV_SOURCE_DIR");
    ASSERT_NE(szSource, nullptr);
    // Binary mode keeps the bytes as stored, with no translation of line ends, since the
    // comparison is exact.
    std::ifstream oGolden(std::string(szSource) + "/tests/devices/gl/TestFrame.trace", std::ios::binary);
    ASSERT_TRUE(oGolden.is_open());
    std::stringstream oExpected;
    oExpected << oGolden.rdbuf();
    EXPECT_EQ(oRecorder.m_fn_szGetTraceText(), oExpected.str());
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
    // The texture is bound before its release so that the release has a binding to drop:
    // afterwards the handle yields no pixels and the bound texture reads as 0.
    oRecorder.m_fn_vSetTexture(hTexture);
    oRecorder.m_fn_vReleaseTexture(hTexture);
    EXPECT_EQ(oRecorder.m_fn_puiGetTexturePixels(hTexture), nullptr);
    EXPECT_EQ(oRecorder.m_fn_hGetBoundTexture(), 0u);

    // The top row cleared in one colour, the bottom row in another.
    oRecorder.m_fn_vSetViewport(0, 0, 4, 1);
    // A clear covers the current viewport and no more. If it ignored the viewport, the second
    // clear would overwrite the first colour and both rows would read back alike.
    oRecorder.m_fn_vClear(true, 0xFF0000FF, false, 1.0f);
    oRecorder.m_fn_vSetViewport(0, 1, 4, 1);
    oRecorder.m_fn_vClear(true, 0xFFFF0000, false, 1.0f);
    std::vector<std::uint32_t> auiFrame(8);
    ASSERT_TRUE(oRecorder.m_fn_bReadBack(auiFrame.data()));
    // The frame is 4 wide and 2 high, and rows come back bottom first: entries 0 to 3 are the row
    // at y = 1, entries 4 to 7 the row at y = 0. Viewport y counts down from the top, the opposite
    // way to the read-back.
    EXPECT_EQ(auiFrame[0], 0xFFFF0000u);
    EXPECT_EQ(auiFrame[7], 0xFF0000FFu);
}

// Completing a fence also completes those issued before it, as a GPU works through its commands in
// order. With three pending, completing the second leaves one.
TEST(GpuRecorder, FencesCompleteInOrderWhenTheTestSays)
{
    Plat_CGpuRecorder oRecorder(8, 8);
    const Plat_HGpuFence hFirst = oRecorder.m_fn_hIssueFence();
    const Plat_HGpuFence hSecond = oRecorder.m_fn_hIssueFence();
    const Plat_HGpuFence hThird = oRecorder.m_fn_hIssueFence();
    EXPECT_EQ(oRecorder.m_fn_iGetNumPendingFences(), 3);
    EXPECT_FALSE(oRecorder.m_fn_bIsFenceDone(hFirst));
    oRecorder.m_fn_vCompleteFence(hSecond);
    EXPECT_TRUE(oRecorder.m_fn_bIsFenceDone(hFirst));
    EXPECT_TRUE(oRecorder.m_fn_bIsFenceDone(hSecond));
    EXPECT_FALSE(oRecorder.m_fn_bIsFenceDone(hThird));
    EXPECT_EQ(oRecorder.m_fn_iGetNumPendingFences(), 1);
    // A released fence counts as done and leaves the pending count, so code still polling its
    // handle does not wait for ever.
    oRecorder.m_fn_vReleaseFence(hThird);
    EXPECT_TRUE(oRecorder.m_fn_bIsFenceDone(hThird));
    EXPECT_EQ(oRecorder.m_fn_iGetNumPendingFences(), 0);
}

TEST(GpuRecorder, RefusesTexturesAndDrawsTheRealDeviceRefuses)
{
    LogCapture oLog;
    // The third argument is the largest texture side accepted, here 256, so a refusal can be
    // provoked with a small number.
    Plat_CGpuRecorder oRecorder(8, 8, 256);
    const std::uint32_t uiPixel = 0;
    struct SCase
    {
        int m_iWidth;
        int m_iHeight;
        const std::uint32_t* m_puiPixels;
    };
    // One side over the limit, a zero side, a negative side, and no pixels. The pointer covers a
    // single texel, so a refusal has to come before any pixels are copied: 257x1 would read past
    // it.
    const SCase aoCases[] = {{257, 1, &uiPixel}, {1, 0, &uiPixel}, {-4, 4, &uiPixel}, {4, 4, nullptr}};
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(oRecorder.m_fn_hCreateTexture(roCase.m_iWidth, roCase.m_iHeight, roCase.m_puiPixels), 0u)
            << roCase.m_iWidth << "x" << roCase.m_iHeight;
    EXPECT_TRUE(oLog.m_fn_bContains("texture of 257x1 refused (sides from 1 to 256)")) << oLog.m_fn_strText();
    // Nothing was created in this recorder, so 99 names no texture.
    EXPECT_FALSE(oRecorder.m_fn_bReplaceTexture(99, 1, 1, &uiPixel));

    const std::array<Plat_SGpuVertex, 4> aoSquare = fnSquare(0, 0, 4, 0xFFFFFFFF);
    const std::uint16_t auwIndices[6] = {0, 1, 2, 2, 1, 3};
    // Two triangles from index 0 use all six indices, and the last of them is 3, out of range when
    // only vertices 0 to 2 are given. The next two draws fail for a negative start and for null
    // vertices.
    EXPECT_FALSE(oRecorder.m_fn_bDrawTriangles(aoSquare.data(), 3, auwIndices, 0, 2));
    EXPECT_FALSE(oRecorder.m_fn_bDrawTriangles(aoSquare.data(), 4, auwIndices, -1, 1));
    EXPECT_FALSE(oRecorder.m_fn_bDrawTriangles(nullptr, 4, auwIndices, 0, 1));
    // The start is counted in indices, not triangles: from 3, one triangle reads 2, 1, 3, all
    // below the 4 vertices. It is the one draw counted, as refused draws stay out of the
    // statistics.
    EXPECT_TRUE(oRecorder.m_fn_bDrawTriangles(aoSquare.data(), 4, auwIndices, 3, 1));
    EXPECT_EQ(oRecorder.m_fn_oGetStatistics().m_uiDrawsAsked, 1u);
}

TEST(GpuRecorder, TraceOfTheThreeDimensionalFrameIsTheGoldenOne)
{
    Plat_CGpuRecorder oRecorder(s_iFrameSide, s_iFrameSide);
    LogCapture oLog;
    const S3DFrame oFrame = fnDraw3DFrame(oRecorder);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
    const char* szSource = std::getenv("VZV_SOURCE_DIR");
    ASSERT_NE(szSource, nullptr);
    std::ifstream oGolden(std::string(szSource) + "/tests/devices/gl/TestFrame3D.trace", std::ios::binary);
    ASSERT_TRUE(oGolden.is_open());
    std::stringstream oExpected;
    oExpected << oGolden.rdbuf();
    EXPECT_EQ(oRecorder.m_fn_szGetTraceText(), oExpected.str());
    // What the frame made for itself is gone; what it leaves to read is there.
    EXPECT_EQ(oRecorder.m_fn_iGetNumBuffers(), 0);
    // The seven textures left belong to the caller through the returned frame, and stay alive
    // until fnRelease3DFrame is called on the same recorder.
    EXPECT_EQ(oRecorder.m_fn_iGetNumTextures(), 7);
    fnRelease3DFrame(oRecorder, oFrame);
    EXPECT_EQ(oRecorder.m_fn_iGetNumTextures(), 0);
}

TEST(GpuRecorder, KeepsLevelsBuffersAndUniformsAsWritten)
{
    Plat_CGpuRecorder oRecorder(8, 8);
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_eType = Plat_EGpuTextureType::Cube;
    oDesc.m_eFormat = Plat_EGpuFormat::RGB8;
    oDesc.m_iWidth = oDesc.m_iHeight = 2;
    oDesc.m_iLevels = 2;
    const Plat_HGpuTexture hCube = oRecorder.m_fn_hCreateTextureOf(oDesc);
    const std::uint8_t aui8Level[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // A level's size must match its dimensions: at 3 bytes a texel, level 0 of 2x2 takes 12 bytes
    // and level 1 of 1x1 takes 3. The second argument picks the cube face.
    ASSERT_TRUE(oRecorder.m_fn_bUploadTextureLevel(hCube, 5, 0, aui8Level, 12));
    ASSERT_TRUE(oRecorder.m_fn_bUploadTextureLevel(hCube, 5, 1, aui8Level, 3));
    ASSERT_NE(oRecorder.m_fn_pvecGetTextureLevel(hCube, 5, 0), nullptr);
    EXPECT_EQ(*oRecorder.m_fn_pvecGetTextureLevel(hCube, 5, 0), std::vector<std::uint8_t>(aui8Level, aui8Level + 12));
    EXPECT_EQ(oRecorder.m_fn_pvecGetTextureLevel(hCube, 4, 0), nullptr); // never uploaded
    std::uint32_t auiTexels[4] = {};
    ASSERT_TRUE(oRecorder.m_fn_bReadTexture(hCube, 5, 0, auiTexels));
    // Reading back widens RGB8 to 32 bits with the first byte lowest and alpha filled with 0xFF,
    // so bytes 1, 2, 3 become 0xFF030201.
    EXPECT_EQ(auiTexels[0], 0xFF030201u);
    EXPECT_EQ(auiTexels[3], 0xFF0C0B0Au);

    // A dynamic buffer written in parts and discarded.
    const Plat_HGpuBuffer hBuffer = oRecorder.m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Dynamic, 6, aui8Level);
    // Offset 4, size 2: bytes 11 and 12 replace the last two, and without a discard the first four
    // keep their values.
    ASSERT_TRUE(oRecorder.m_fn_bUpdateBuffer(hBuffer, 4, 2, aui8Level + 10, false));
    EXPECT_EQ(*oRecorder.m_fn_pvecGetBuffer(hBuffer), (std::vector<std::uint8_t>{1, 2, 3, 4, 11, 12}));
    // With a discard the old contents are lost, and the recorder shows that as zeros around the
    // one byte written at offset 1. Callers must not count on earlier data after a discard.
    ASSERT_TRUE(oRecorder.m_fn_bUpdateBuffer(hBuffer, 1, 1, aui8Level, true));
    EXPECT_EQ(*oRecorder.m_fn_pvecGetBuffer(hBuffer), (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0}));

    const Plat_HGpuProgram hProgram = oRecorder.m_fn_hCreateProgram("", "");
    const float afLights[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The count is in Vec4 elements, so 2 stores eight floats.
    ASSERT_TRUE(oRecorder.m_fn_bSetUniform(hProgram, "g_amLight", Plat_EGpuUniform::Vec4, afLights, 2));
    EXPECT_EQ(oRecorder.m_fn_afGetUniform(hProgram, "g_amLight"), std::vector<float>(afLights, afLights + 8));
}

TEST(GpuRecorder, WithoutItsTraceKeepsItsResourcesAndWritesNoLine)
{
    // A whole program run on the recorder keeps no trace: it would grow with every frame.
    Plat_CGpuRecorder oRecorder(s_iFrameSide, s_iFrameSide);
    oRecorder.m_fn_vSetTracing(false);
    fnDrawTestFrame(oRecorder);
    const Plat_HGpuProgram hProgram = oRecorder.m_fn_hCreateProgram("", "");
    const float afColour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_TRUE(oRecorder.m_fn_bSetUniform(hProgram, "g_vColour", Plat_EGpuUniform::Vec4, afColour, 1));
    EXPECT_EQ(oRecorder.m_fn_afGetUniform(hProgram, "g_vColour"), std::vector<float>(afColour, afColour + 4));
    EXPECT_TRUE(oRecorder.m_fn_raszGetTrace().empty());

    // Tracing resumes from here and earlier calls are not added afterwards, so the one uniform set
    // below gives exactly one line.
    oRecorder.m_fn_vSetTracing(true);
    ASSERT_TRUE(oRecorder.m_fn_bSetUniform(hProgram, "g_vColour", Plat_EGpuUniform::Vec4, afColour, 1));
    EXPECT_EQ(oRecorder.m_fn_raszGetTrace().size(), 1u);
}

TEST(GpuRecorder, RefusesWhatTheRealDeviceRefuses)
{
    LogCapture oLog;
    Plat_CGpuRecorder oRecorder(8, 8, 64);
    struct SDescCase
    {
        Plat_EGpuTextureType m_eType;
        int m_iWidth, m_iHeight, m_iLevels;
    };
    // In turn: a side over the limit of 64, a zero side, too many levels (8x8 halves through 4, 2
    // and 1, which is 4 levels, not 5), and a cube whose faces are not square.
    for (const SDescCase& roCase : {SDescCase{Plat_EGpuTextureType::Flat, 65, 1, 1}, SDescCase{Plat_EGpuTextureType::Flat, 0, 4, 1},
                                    SDescCase{Plat_EGpuTextureType::Flat, 8, 8, 5}, SDescCase{Plat_EGpuTextureType::Cube, 8, 4, 1}})
    {
        Plat_SGpuTextureDesc oDesc;
        oDesc.m_eType = roCase.m_eType;
        oDesc.m_iWidth = roCase.m_iWidth;
        oDesc.m_iHeight = roCase.m_iHeight;
        oDesc.m_iLevels = roCase.m_iLevels;
        EXPECT_EQ(oRecorder.m_fn_hCreateTextureOf(oDesc), 0u) << roCase.m_iWidth << "x" << roCase.m_iHeight;
    }
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_eFormat = Plat_EGpuFormat::DXT5;
    oDesc.m_iWidth = oDesc.m_iHeight = 8;
    oDesc.m_iLevels = 4;
    const Plat_HGpuTexture hTexture = oRecorder.m_fn_hCreateTextureOf(oDesc);
    const std::vector<std::uint8_t> vecBlocks(64, 0);
    // DXT5 stores each 4x4 block in 16 bytes, so 8x8 is four blocks, 64 bytes. Level 1 is 4x4, a
    // single block, which is why 64 bytes are refused there; level 4 is past the last of the four
    // levels.
    EXPECT_TRUE(oRecorder.m_fn_bUploadTextureLevel(hTexture, 0, 0, vecBlocks.data(), 64));
    EXPECT_TRUE(oRecorder.m_fn_bUploadTextureLevel(hTexture, 0, 3, vecBlocks.data(), 16)); // 1 x 1 is one block
    EXPECT_FALSE(oRecorder.m_fn_bUploadTextureLevel(hTexture, 0, 1, vecBlocks.data(), 64));
    EXPECT_FALSE(oRecorder.m_fn_bUploadTextureLevel(hTexture, 0, 4, vecBlocks.data(), 16));
    EXPECT_FALSE(oRecorder.m_fn_bUploadTextureLevel(hTexture, 0, 0, nullptr, 64));
    // A block-compressed texture cannot be rendered into, so no target is made from it.
    EXPECT_EQ(oRecorder.m_fn_hCreateTarget(hTexture, 0), 0u);
    EXPECT_EQ(oRecorder.m_fn_hCreateBuffer(Plat_EGpuBufferKind::Index, Plat_EGpuUsage::Static, 0, nullptr), 0u);

    // Draws: a strip of any count, lines in pairs, a layout whose element leaves its stride.
    const Plat_HGpuBuffer hVertices = oRecorder.m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Static, 48, nullptr);
    const Plat_HGpuProgram hProgram = oRecorder.m_fn_hCreateProgram("", "");
    Plat_SGpuDraw oDraw;
    oDraw.m_hProgram = hProgram;
    oDraw.m_hVertices = hVertices;
    oDraw.m_oLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3);
    oDraw.m_ePrimitive = Plat_EGpuPrimitive::TriangleStrip;
    oDraw.m_iCount = 4;
    EXPECT_TRUE(oRecorder.m_fn_bDraw(oDraw));
    oDraw.m_iCount = 5;
    EXPECT_FALSE(oRecorder.m_fn_bDraw(oDraw));
    oDraw.m_ePrimitive = Plat_EGpuPrimitive::LineList;
    oDraw.m_iCount = 3;
    EXPECT_FALSE(oRecorder.m_fn_bDraw(oDraw));
    // Two vertices make one valid line, which leaves the layout as the only reason for refusal: 12
    // bytes from offset 4 end at 16, past the stride of 12.
    oDraw.m_iCount = 2;
    oDraw.m_oLayout.m_aoElements[0].m_uiOffset = 4;
    EXPECT_FALSE(oRecorder.m_fn_bDraw(oDraw));
    // The offset is put back so that the next refusal comes from the index buffer alone.
    oDraw.m_oLayout.m_aoElements[0].m_uiOffset = 0;
    oDraw.m_hIndices = hVertices; // a vertex buffer given as indices
    EXPECT_FALSE(oRecorder.m_fn_bDraw(oDraw));
    EXPECT_TRUE(oLog.m_fn_bContains("a vertex layout whose elements leave its stride")) << oLog.m_fn_strText();
    oRecorder.m_fn_vPopDebugGroup();
    EXPECT_TRUE(oLog.m_fn_bContains("a debug group ended that was not begun")) << oLog.m_fn_strText();
}

TEST(GpuRecorder, HeldFramesAreCountedWhileTheOwnerShowsNone)
{
    Plat_CGpuRecorder oRecorder(64, 64);
    // Not held: nothing to say.
    EXPECT_EQ(oRecorder.m_fn_oReleaseFrames().m_iHeldFrames, 0);
    oRecorder.m_fn_vHoldFrames(0.05);
    oRecorder.m_fn_vSwap();
    // The owner shows nothing for 0.6 s. A longest gap below 0.5 is possible only if the recorder
    // counted frames of its own in between.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    oRecorder.m_fn_vSwap();
    const Plat_SGpuHeldFrames oHeld = oRecorder.m_fn_oReleaseFrames();
    EXPECT_EQ(oHeld.m_iOwnerFrames, 2);
    EXPECT_GE(oHeld.m_iHeldFrames, 2);
    EXPECT_LT(oHeld.m_fLongestGap, 0.5);
    EXPECT_GE(oHeld.m_fSeconds, 0.6);
    // Nothing of the held frames goes into the trace.
    int iSwaps = 0;
    for (const std::string& rstrLine : oRecorder.m_fn_raszGetTrace())
        iSwaps += rstrLine == "swap" ? 1 : 0;
    // Two lines match the owner's two swaps; held frames appear in the returned counts alone, so a
    // trace does not depend on timing.
    EXPECT_EQ(iSwaps, 2);
}
