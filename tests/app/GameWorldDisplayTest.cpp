// The game world on SDL's offscreen driver: a screenshot holds the frame as the card reads it
// back, and a stage's profile drawn into a menu texture shows on screen as the texture holds it.
#include "app/GameWorld.h"

#include "core/file/File.h"
#include "gui/device/DisplayWindow.h"
#include "gui/device/GameDevice.h"
#include "picture/BmpPicture.h"
#include "stage/StageData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Draws the device's texture 1:1 at the frame's top left with the opaque blend.
void fnShowTexture(Gui_CGameDevice& _roDevice, MultiAPI_CTexture& _roTexture, int _iWidth, int _iHeight)
{
    // The material, quad and chain are linked by pointers to these locals and to the caller's
    // handle, so all of them must stay alive until the execute call returns.
    MultiAPI_CMaterial oMaterial;
    oMaterial.m_iBlend = MultiAPI_EBlend_Opaque;
    oMaterial.m_iCull = MultiAPI_ECull_None;
    oMaterial.m_aoStages[0].m_piTextureHandle = &_roTexture.m_iDeviceHandle;
    TextureQuads oQuad(_roDevice, _iWidth, _iHeight, 1);
    // The first command sets the material and links to the second, which draws the quad with it;
    // the null link ends the chain.
    MultiAPI_CCommand aoChain[2];
    aoChain[0].m_fn_vSet(MultiAPI_ECommand_SetMaterial, &oMaterial, &aoChain[1]);
    aoChain[1].m_fn_vSet(MultiAPI_ECommand_DrawPrimitiveList, &oQuad.m_oList, nullptr);
    _roDevice.m_fn_vBegin2D();
    _roDevice.m_fn_vExecute(aoChain);
    _roDevice.m_fn_vEnd2D();
}

} // namespace

// Draws a known picture, takes a screenshot through the world, then loads the written file and
// compares it with a direct read-back of the same frame.
TEST(GameWorldDisplayTest, AScreenshotHoldsTheFrameTheCardReadsBack)
{
    constexpr int iWidth = 64;
    constexpr int iHeight = 32;
    LogCapture oLog;
    DisplayWindow oWindow("WorldScreenshotTest", iWidth, iHeight);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);
    // A frame of distinct pixels: a picture of them shown over a clear colour.
    std::vector<std::uint32_t> vecPicture(32 * 16);
    // Red grows by 8 a column and green by 16 a row, so the highest values, 248 and 240, still fit
    // a byte and no two pixels match. Index 33 is column 1, row 1: 0xFF081030.
    for (std::size_t i = 0; i < vecPicture.size(); ++i)
        vecPicture[i] = 0xFF000000u | static_cast<std::uint32_t>((i % 32) * 8u << 16) | static_cast<std::uint32_t>((i / 32) * 16u << 8) | 0x30u;
    Gui_CGameDevice oDevice;
    oDevice.m_fn_vSetRenderer(poGpu);
    MultiAPI_CTexture oTexture;
    oTexture.m_iDeviceHandle = oDevice.m_fn_iCreateTexture(32, 16, GUI_PIXEL_A8R8G8B8, vecPicture.data());
    poGpu->m_fn_vClear(true, 0xFF204060u, true, 1.0f);
    fnShowTexture(oDevice, oTexture, 32, 16);

    // The counter is static and outlives each world, so numbers used by earlier tests would
    // otherwise carry over.
    GameWorld::s_fn_vResetScreenshotCounter();
    GameWorld oWorld;
    ASSERT_TRUE(oWorld.m_fn_bCreateScene(poGpu));
    std::filesystem::create_directories("shots");
    // Numbers 1 to 3 are taken by these files, so the screenshot must land on 4.
    for (const char* szName : {"shots/ORV0001.bmp", "shots/ORV0002.bmp", "shots/ORV0003.bmp"})
        std::ofstream(szName) << "x";
    oWorld.m_fn_vSetScreenshotFolder("shots/");
    // Taking a screenshot does nothing unless one was requested first.
    oWorld.m_fn_vRequestScreenshot();
    oWorld.m_fn_vTakeScreenshot();
    ASSERT_TRUE(std::filesystem::exists("shots/ORV0004.bmp"));

    // Nothing is drawn between the screenshot and this read-back, so both describe the same frame.
    std::vector<std::uint32_t> vecFrame(iWidth * iHeight);
    ASSERT_TRUE(poGpu->m_fn_bReadBack(vecFrame.data()));
    Pic_CBMP oReader;
    std::vector<std::uint32_t> vecSaved(iWidth * iHeight);
    Pic_CLoadOptions oLoad;
    ASSERT_EQ(oReader.m_fn_eLoad("shots/ORV0004.bmp", C_File_eLocation_PLAIN, vecSaved.data(), iWidth, iHeight, 0, 0, &oLoad, nullptr,
                                 nullptr),
              Pic_eResult_OK);
    ASSERT_EQ(oLoad.m_uiWidth, static_cast<std::uint32_t>(iWidth));
    // Both buffers are compared index by index without a flip, so the loaded picture must have the
    // read-back's row order. The mask drops alpha, and a failure prints the pixel index.
    for (std::size_t i = 0; i < vecFrame.size(); ++i)
        ASSERT_EQ(vecSaved[i] & 0xFFFFFFu, vecFrame[i] & 0xFFFFFFu) << i;
    oDevice.m_fn_vSetRenderer(nullptr);
    // Keeps a copy for viewing; overwriting lets a repeated run succeed where the file already
    // exists.
    std::filesystem::create_directories(VZV_SCREENSHOT_DIR);
    std::filesystem::copy_file("shots/ORV0004.bmp", std::string(VZV_SCREENSHOT_DIR) + "/world-screenshot.bmp",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST(GameWorldDisplayTest, AStageProfileDrawnIntoAMenuTextureShowsAsTheTextureHoldsIt)
{
    constexpr int iWidth = 256;
    constexpr int iHeight = 64;
    LogCapture oLog;
    DisplayWindow oWindow("WorldProfileTest", iWidth, iHeight);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);
    Gui_CGameDevice oDevice;
    oDevice.m_fn_vSetRenderer(poGpu);
    // A uniform grey start makes the later inequality prove that the profile was really drawn.
    std::vector<std::uint32_t> vecBlank(iWidth * iHeight, 0xFF808080u);
    MultiAPI_CTexture oTexture;
    oTexture.m_iDeviceHandle = oDevice.m_fn_iCreateTexture(iWidth, iHeight, GUI_PIXEL_A8R8G8B8, vecBlank.data());
    GameWorld oWorld;
    ASSERT_TRUE(oWorld.m_fn_bCreateScene(poGpu));
    const std::string strStage = std::string(VZV_STAGE_FIXTURES_DIR) + "/Grenoble_AlpeDHuez.xml";
    oWorld.m_fn_iDrawStageProfile(&oDevice, strStage.c_str(), oTexture.m_iDeviceHandle);
    const Gui_SDeviceTexture& roTexture = *oDevice.m_fn_poGetTexture(oTexture.m_iDeviceHandle);
    ASSERT_NE(roTexture.m_vecPixels, vecBlank);

    poGpu->m_fn_vClear(true, 0xFF000000u, true, 1.0f);
    fnShowTexture(oDevice, oTexture, iWidth, iHeight);
    std::vector<std::uint32_t> vecFrame(iWidth * iHeight);
    ASSERT_TRUE(poGpu->m_fn_bReadBack(vecFrame.data()));
    // The read-back is bottom row first, the texture top row first; the texture's alpha is not
    // the frame's.
    int iDifferent = 0;
    // Texture row 0 is compared with frame row 63, which starts at index 63 * 256 = 16128.
    // Mismatches are counted, so a bad frame gives one failure instead of thousands.
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x)
            if (!fnNearColor(vecFrame[static_cast<std::size_t>((iHeight - 1 - y) * iWidth + x)] & 0xFFFFFFu,
                             roTexture.m_vecPixels[static_cast<std::size_t>(y * iWidth + x)] & 0xFFFFFFu))
                ++iDifferent;
    EXPECT_EQ(iDifferent, 0);
    oDevice.m_fn_vSetRenderer(nullptr);
    // The stage data loaded for the profile is held outside this test's objects, so it is released
    // explicitly.
    StageBuilder_ReleaseStageData();
}
