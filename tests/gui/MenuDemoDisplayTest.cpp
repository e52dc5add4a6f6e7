// The demo menu project drawn for real on SDL's offscreen driver by the menu runner and clicked
// as a player clicks: the grey button and the caption at the start, nothing changed by a click
// beside the button, and after a click on it a green button and a caption that reads as "Done"
// drawn by the menu engine alone. The frames are kept as pictures in the build folder.
#include "gui/WindowManager.h"
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuSprite2D.h"

#include "MenuDemoSupport.h"
#include "gui/device/DisplayWindow.h"
#include "gui/menu/MenuTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The caption's text box of a frame, bottom row first as read back.
std::vector<std::uint32_t> fnCaptionBox(const Gui_CMenuRunner& _roRunner)
{
    std::vector<std::uint32_t> auiBox;
    for (int y = 0; y < MENU_DEMO_CAPTION_HEIGHT; ++y)
        for (int x = 0; x < MENU_DEMO_CAPTION_WIDTH; ++x)
            auiBox.push_back(_roRunner.m_fn_uiGetPixel(MENU_DEMO_CAPTION_X + x, MENU_DEMO_CAPTION_Y + y));
    return auiBox;
}

int fnLitPixels(const std::vector<std::uint32_t>& _rauiBox)
{
    int iLit = 0;
    for (std::uint32_t uiPixel : _rauiBox)
        iLit += (uiPixel & 0xFFFFFFu) != 0 ? 1 : 0;
    return iLit;
}

// "Done" in the caption's font and place, drawn by the engine and the device alone (no script,
// no GUI) on the runner's frame, then read back the same way.
std::vector<std::uint32_t> fnReferenceCaption(Gui_CMenuRunner& _roRunner, Plat_CGpuDevice* _poGpu)
{
    Menu_CEngine& roEngine = _roRunner.m_fn_roGetEngine();
    Gui_CGameDevice& roDevice = _roRunner.m_fn_roGetDevice();
    Menu_CKit* poKit = roEngine.m_fn_poLoadFontKit("fonts", DLC_Tex_Load_InTexture, 1);
    EXPECT_NE(poKit, nullptr);
    if (poKit == nullptr)
        return {};
    FakeContainer oBox;
    oBox.m_fX = static_cast<float>(MENU_DEMO_CAPTION_X);
    oBox.m_fY = static_cast<float>(MENU_DEMO_CAPTION_Y);
    oBox.m_fWidth = static_cast<float>(MENU_DEMO_CAPTION_WIDTH);
    oBox.m_fHeight = static_cast<float>(MENU_DEMO_CAPTION_HEIGHT);
    auto* poText = static_cast<Menu_CSprite2D*>(roEngine.m_fn_poNewSprite2D());
    poText->m_fn_vSetContainer(&oBox);
    poText->m_fn_vSetMap(poKit->m_fn_poFindSpriteMap(MENU_DEMO_FONT));
    poText->m_fn_vSetText("Done");

    std::vector<std::uint32_t> auiFrame(static_cast<std::size_t>(MENU_DEMO_WIDTH * MENU_DEMO_HEIGHT));
    _poGpu->m_fn_vClear(true, 0xFF000000u, true, 1.0f);
    roDevice.m_fn_vBegin2D();
    roDevice.m_fn_vExecute(roEngine.m_fn_poGetHeaderList());
    roDevice.m_fn_vExecute(poText->m_fn_poGetDrawChain());
    roDevice.m_fn_vEnd2D();
    EXPECT_TRUE(_poGpu->m_fn_bReadBack(auiFrame.data()));
    roEngine.m_fn_vReleaseSprite(poText);
    roEngine.m_fn_vDeleteKit(poKit);

    std::vector<std::uint32_t> auiBox;
    for (int y = 0; y < MENU_DEMO_CAPTION_HEIGHT; ++y)
        for (int x = 0; x < MENU_DEMO_CAPTION_WIDTH; ++x)
            auiBox.push_back(auiFrame[static_cast<std::size_t>((MENU_DEMO_HEIGHT - 1 - (MENU_DEMO_CAPTION_Y + y)) * MENU_DEMO_WIDTH +
                                                               MENU_DEMO_CAPTION_X + x)]);
    return auiBox;
}

} // namespace

TEST(MenuDemoDisplayTest, AClickOnTheButtonTurnsItGreenAndTheCaptionToDone)
{
    LogCapture oLog;
    ASSERT_TRUE(fnPrepareMenuDemoFolder());
    DisplayWindow oWindow("MenuDemoDisplayTest", MENU_DEMO_WIDTH, MENU_DEMO_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);
    const std::string strKept = std::string(VZV_SCREENSHOT_DIR) + "/";
    {
        Gui_CMenuRunner oRunner(oWindow.m_fn_hGetWindow(), poGpu);
        ASSERT_TRUE(oRunner.m_fn_bStart(fnMenuDemoProject())) << oRunner.m_fn_strGetProblem();

        oRunner.m_fn_vRunFrame(true);
        ASSERT_TRUE(oRunner.m_fn_bHasPicture());
        oRunner.m_fn_bSaveScreenshot(strKept + "MenuDemo-start.tga");
        EXPECT_TRUE(fnPixelNear(oRunner.m_fn_uiGetPixel(MENU_DEMO_BUTTON_X, MENU_DEMO_BUTTON_Y), 192, 192, 192));
        const std::vector<std::uint32_t> auiPress = fnCaptionBox(oRunner);
        EXPECT_GT(fnLitPixels(auiPress), 50) << "the caption shows its text";
        const std::vector<std::uint32_t> auiStart = oRunner.m_fn_rauiGetPicture();

        // Beside the button: no component answers, nothing changes.
        oRunner.m_fn_vClick(MENU_DEMO_BESIDE_X, MENU_DEMO_BESIDE_Y);
        oRunner.m_fn_vRunFrame(true);
        EXPECT_TRUE(oRunner.m_fn_rauiGetPicture() == auiStart) << "a click beside the button changed the frame";

        oRunner.m_fn_vMoveMouse(MENU_DEMO_BUTTON_X, MENU_DEMO_BUTTON_Y);
        oRunner.m_fn_vPress();
        oRunner.m_fn_vRelease();
        oRunner.m_fn_vRunFrame(true);
        oRunner.m_fn_bSaveScreenshot(strKept + "MenuDemo-clicked.tga");
        EXPECT_TRUE(fnPixelNear(oRunner.m_fn_uiGetPixel(MENU_DEMO_BUTTON_X, MENU_DEMO_BUTTON_Y), 0, 160, 0));
        const std::vector<std::uint32_t> auiDone = fnCaptionBox(oRunner);
        EXPECT_NE(auiDone, auiPress);
        const std::vector<std::uint32_t> auiReference = fnReferenceCaption(oRunner, poGpu);
        EXPECT_GT(fnLitPixels(auiReference), 50);
        EXPECT_TRUE(auiDone == auiReference) << "the caption does not read as the engine draws \"Done\"";
    }
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
}
