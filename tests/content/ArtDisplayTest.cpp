// The skin's normal button drawn for real on SDL's offscreen driver, one texel a pixel on a
// 1024 x 768 screen: it reads back as its source picture laid over the black clear colour. The
// frame is kept as a picture in the build folder.
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuMaterialKit.h"
#include "gui/menu/MenuSprite2D.h"
#include "picture/TgaPicture.h"

#include "gui/device/DisplayWindow.h"
#include "gui/menu/MenuTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int SKIN_FRAME_WIDTH = 1024;
constexpr int SKIN_FRAME_HEIGHT = 768;
constexpr int BUTTON_WIDTH = 128;
constexpr int BUTTON_HEIGHT = 32;
constexpr int BUTTON_AT_X = 200;
constexpr int BUTTON_AT_Y = 300;

// A straight-alpha pixel laid over black.
std::uint32_t fnOverBlack(std::uint32_t _uiPixel)
{
    const std::uint32_t uiAlpha = _uiPixel >> 24;
    std::uint32_t uiResult = 0xFF000000u;
    for (int iShift = 0; iShift < 24; iShift += 8)
        uiResult |= ((((_uiPixel >> iShift) & 0xFF) * uiAlpha + 127) / 255) << iShift;
    return uiResult;
}

} // namespace

TEST(ArtDisplay, TheNormalButtonDrawnOneToOneReadsBackAsItsPicture)
{
    LogCapture oLog;
    const std::string strKit = std::string(VZV_GAME_DIR) + "/TQ_Gui/skin.msh";
    // The picture as the kit's folder holds it, bottom row first.
    std::vector<std::uint32_t> vecButton(BUTTON_WIDTH * BUTTON_HEIGHT);
    Pic_CTGA oReader;
    ASSERT_EQ(oReader.m_fn_eLoad((std::string(VZV_GAME_DIR) + "/TQ_Gui/skin/button_normal.tga").c_str(), 0, vecButton.data(),
                                 BUTTON_WIDTH, BUTTON_HEIGHT, 0, 0, nullptr, nullptr, nullptr),
              Pic_eResult_OK);

    DisplayWindow oWindow("ArtDisplayTest", SKIN_FRAME_WIDTH, SKIN_FRAME_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);
    std::vector<std::uint32_t> vecFrame(SKIN_FRAME_WIDTH * SKIN_FRAME_HEIGHT, 0xDEADBEEF);
    {
        Gui_CGameDevice oDevice;
        oDevice.m_fn_vSetRenderer(poGpu);
        Menu_CEngine oEngine;
        Menu_CViewport oViewport;
        oViewport.m_iWidth = SKIN_FRAME_WIDTH;
        oViewport.m_iHeight = SKIN_FRAME_HEIGHT;
        oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
        Menu_CKit* poKit = oEngine.m_fn_poLoadMaterialKit(strKit.c_str(), DLC_Tex_Load_InTexture, 0);
        ASSERT_NE(poKit, nullptr);
        poKit->m_fn_vAcquireTextures();
        Menu_CSpriteMap* poButton = poKit->m_fn_poFindSpriteMap("button_normal");
        ASSERT_NE(poButton, nullptr);

        FakeContainer oContainer;
        oContainer.m_fX = static_cast<float>(BUTTON_AT_X);
        oContainer.m_fY = static_cast<float>(BUTTON_AT_Y);
        oContainer.m_fWidth = static_cast<float>(BUTTON_WIDTH);
        oContainer.m_fHeight = static_cast<float>(BUTTON_HEIGHT);
        auto* poSprite = static_cast<Menu_CSprite2D*>(oEngine.m_fn_poNewSprite2D());
        ASSERT_NE(poSprite, nullptr);
        poSprite->m_fn_vSetContainer(&oContainer);
        poSprite->m_fn_vSetMap(poButton);
        poSprite->m_fn_vSetArea(0);

        poGpu->m_fn_vClear(true, 0xFF000000, true, 1.0f);
        oDevice.m_fn_vBegin2D();
        oDevice.m_fn_vExecute(oEngine.m_fn_poGetHeaderList());
        oDevice.m_fn_vExecute(poSprite->m_fn_poGetDrawChain());
        oDevice.m_fn_vEnd2D();
        ASSERT_TRUE(poGpu->m_fn_bReadBack(vecFrame.data()));

        oEngine.m_fn_vReleaseSprite(poSprite);
        poKit->m_fn_vReleaseTextures();
        oEngine.m_fn_vDeleteKit(poKit);
        oDevice.m_fn_vSetRenderer(nullptr);
    }

    // Both are bottom row first.
    int iWrong = 0;
    for (int y = 0; y < BUTTON_HEIGHT; ++y)
        for (int x = 0; x < BUTTON_WIDTH; ++x)
        {
            const std::uint32_t uiWanted = fnOverBlack(vecButton[static_cast<std::size_t>((BUTTON_HEIGHT - 1 - y) * BUTTON_WIDTH + x)]);
            const std::uint32_t uiRead =
                vecFrame[static_cast<std::size_t>((SKIN_FRAME_HEIGHT - 1 - (BUTTON_AT_Y + y)) * SKIN_FRAME_WIDTH + BUTTON_AT_X + x)];
            iWrong += fnNearColor(uiRead, uiWanted) ? 0 : 1;
        }
    EXPECT_EQ(iWrong, 0);
    EXPECT_FALSE(oLog.m_fn_bContains("not found"));

    const std::filesystem::path oKept = std::filesystem::path(VZV_SCREENSHOT_DIR) / "ArtDisplayTest.tga";
    std::filesystem::create_directories(oKept.parent_path());
    Pic_CTGA oWriter;
    oWriter.m_fn_eSave(oKept.string().c_str(), 0, vecFrame.data(), SKIN_FRAME_WIDTH, SKIN_FRAME_HEIGHT, Pic_eSaveFormat_32);
}
