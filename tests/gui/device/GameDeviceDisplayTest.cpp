// The game's draw device drawing for real on SDL's offscreen driver: a picture loaded from a
// TGA file, drawn 1:1 as two quads through a command list, and the screenshot the list ends
// with. The frame is kept as a picture in the build folder.
#include "gui/device/GameDevice.h"

#include "gui/device/DisplayWindow.h"
#include "picture/PictureTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr int FRAME_WIDTH = 32;
constexpr int FRAME_HEIGHT = 16;
constexpr int PICTURE_SIDE = 16;

} // namespace

TEST(GameDeviceDisplayTest, AMaterialAndTwoQuadsDrawThePictureAndTheScreenshotKeepsIt)
{
    LogCapture oLog;
    DisplayWindow oWindow("GuiDeviceTest", FRAME_WIDTH, FRAME_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);
    ASSERT_EQ(poGpu->m_fn_iGetWidth(), FRAME_WIDTH);

    // An opaque picture of distinct pixels, bottom row first as the file keeps them.
    std::vector<std::uint32_t> vecPicture(PICTURE_SIDE * PICTURE_SIDE);
    for (int i = 0; i < PICTURE_SIDE * PICTURE_SIDE; ++i)
        vecPicture[static_cast<std::size_t>(i)] =
            0xFF000000u | (static_cast<std::uint32_t>(i % 16) * 16u << 16) | (static_cast<std::uint32_t>(i / 16) * 16u << 8) | 0x40u;
    fnWritePicFile("menu.tga", fnTga32(PICTURE_SIDE, PICTURE_SIDE, vecPicture));

    {
        Gui_CGameDevice oDevice;
        oDevice.m_fn_vSetRenderer(poGpu);
        const char* apszNames[1] = {"menu.tga"};
        MultiAPI_CTexture oTexture;
        oTexture.m_iNumFiles = 1;
        oTexture.m_ppszFileNames = apszNames;
        oDevice.m_fn_iCommand(MultiAPI_ECommand_LoadTexture, &oTexture, nullptr);
        ASSERT_EQ(oTexture.m_iWidth, PICTURE_SIDE);

        MultiAPI_CMaterial oMaterial;
        oMaterial.m_iBlend = MultiAPI_EBlend_Alpha;
        oMaterial.m_iCull = MultiAPI_ECull_None;
        oMaterial.m_aoStages[0].m_piTextureHandle = &oTexture.m_iDeviceHandle;
        // Two quads side by side, each the picture texel for pixel.
        TextureQuads oQuads(oDevice, PICTURE_SIDE, PICTURE_SIDE, 2);

        MultiAPI_CCommand aoChain[3];
        aoChain[0].m_fn_vSet(MultiAPI_ECommand_SetMaterial, &oMaterial, &aoChain[1]);
        aoChain[1].m_fn_vSet(MultiAPI_ECommand_DrawPrimitiveList, &oQuads.m_oList, &aoChain[2]);
        aoChain[2].m_fn_vSet(MultiAPI_ECommand_SaveScreen, nullptr, nullptr);
        poGpu->m_fn_vClear(true, 0xFF000000, true, 1.0f);
        oDevice.m_fn_vBegin2D();
        oDevice.m_fn_vExecute(aoChain);
        oDevice.m_fn_vEnd2D();
        oDevice.m_fn_vSetRenderer(nullptr);
    }

    std::vector<std::uint32_t> vecFrame(FRAME_WIDTH * FRAME_HEIGHT, 0xDEADBEEF);
    ASSERT_TRUE(poGpu->m_fn_bReadBack(vecFrame.data()));
    // Both quads show the picture, rows bottom first in both.
    int iWrong = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x)
            if (!fnNearColor(vecFrame[static_cast<std::size_t>(y * FRAME_WIDTH + x)],
                        vecPicture[static_cast<std::size_t>(y * PICTURE_SIDE + x % PICTURE_SIDE)]))
                ++iWrong;
    EXPECT_EQ(iWrong, 0);

    // "test.tga" holds the read-back the list ended with.
    const TPicBytes vecFile = fnReadPicFile("test.tga");
    ASSERT_EQ(vecFile.size(), 18u + static_cast<std::size_t>(FRAME_WIDTH * FRAME_HEIGHT * 4));
    int iDiffering = 0;
    for (std::size_t i = 0; i < vecFrame.size(); ++i)
        iDiffering += Plat_fnReadU32(&vecFile[18 + 4 * i]) != vecFrame[i] ? 1 : 0;
    EXPECT_EQ(iDiffering, 0);
    EXPECT_FALSE(oLog.m_fn_bContains("not found"));

    // The frame is kept beside the build's other screenshots.
    fnKeepScreenshot(VZV_SCREENSHOT_DIR, "GameDeviceDisplayTest.tga");
}
