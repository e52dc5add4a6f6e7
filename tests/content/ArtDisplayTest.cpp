// The skin's normal button in a container of the screen, drawn for real on SDL's offscreen
// driver by the menu runner, one texel a pixel on a 1024 x 768 screen: it reads back as its
// source picture laid over the black clear colour. The frame is kept as a picture in the build
// folder.
#include "gui/Container.h"
#include "gui/Object.h"
#include "gui/WindowManager.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuMaterialKit.h"
#include "gui/menu/MenuSprite2D.h"
#include "picture/TgaPicture.h"

#include "gui/FakeInterface.h"
#include "gui/device/DisplayWindow.h"
#include "natives/gui/testkit/MenuRunner.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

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
    // The interface outlives the runner: the manager's last Destroy goes to it.
    FakeInterface oInterface("skin", nullptr);
    std::vector<std::uint32_t> vecFrame;
    {
        Gui_CMenuRunner oRunner(oWindow.m_fn_hGetWindow(), poGpu);
        oRunner.m_fn_vStartWithoutScripts();
        Menu_CEngine& oEngine = oRunner.m_fn_roGetEngine();
        Gui_CWindowManager& oManager = oRunner.m_fn_roGetWindowManager();
        Menu_CKit* poKit = oEngine.m_fn_poLoadMaterialKit(strKit.c_str(), DLC_Tex_Load_InTexture, 0);
        ASSERT_NE(poKit, nullptr);
        poKit->m_fn_vAcquireTextures();
        Menu_CSpriteMap* poButton = poKit->m_fn_poFindSpriteMap("button_normal");
        ASSERT_NE(poButton, nullptr);

        // The button in a container of the screen's root.
        Gui_CObject* poRoot = oManager.m_fn_poNewObject(&oInterface);
        poRoot->m_fn_vSetWidth(static_cast<float>(SKIN_FRAME_WIDTH));
        poRoot->m_fn_vSetHeight(static_cast<float>(SKIN_FRAME_HEIGHT));
        oManager.m_fn_vSetObject(poRoot);
        Gui_CContainer* poContainer = oManager.m_fn_poNewContainer(&oInterface);
        poContainer->m_fn_vSetRelativePosition(static_cast<float>(BUTTON_AT_X), static_cast<float>(BUTTON_AT_Y));
        poContainer->m_fn_vSetWidth(static_cast<float>(BUTTON_WIDTH));
        poContainer->m_fn_vSetHeight(static_cast<float>(BUTTON_HEIGHT));
        auto* poSprite = static_cast<Menu_CSprite2D*>(oEngine.m_fn_poNewSprite2D());
        ASSERT_NE(poSprite, nullptr);
        poSprite->m_fn_vSetMap(poButton);
        poSprite->m_fn_vSetArea(0);
        poContainer->m_fn_vAttachSprite(poSprite);
        poRoot->m_fn_iMountComponent(poContainer);

        oRunner.m_fn_vRunFrame(true);
        ASSERT_TRUE(oRunner.m_fn_bHasPicture());
        vecFrame = oRunner.m_fn_rauiGetPicture();
        oRunner.m_fn_bSaveScreenshot(std::string(VZV_SCREENSHOT_DIR) + "/ArtDisplayTest.tga");

        // The sprite goes back to the engine before its kit.
        poContainer->m_fn_vAttachSprite(nullptr);
        poKit->m_fn_vReleaseTextures();
        oEngine.m_fn_vDeleteKit(poKit);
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
}
