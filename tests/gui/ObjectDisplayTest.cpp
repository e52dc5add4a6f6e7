// Two overlapping containers of an object, each showing a single material of its own colour,
// drawn for real on SDL's offscreen driver by the menu runner: the one mounted last is on top
// where they overlap, and after the back one goes to the foreground its picture is. Both frames
// are kept as pictures in the build folder.
#include "gui/Container.h"
#include "gui/Object.h"
#include "gui/WindowManager.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuSprite2D.h"

#include "FakeInterface.h"
#include "gui/device/DisplayWindow.h"
#include "natives/gui/testkit/MenuRunner.h"
#include "picture/PictureTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Draws two overlapping squares through the menu runner and compares single pixels before and
// after the lower one is brought to the front. The test builds the scene itself from the runner's
// engine and window manager, without scripts. Each frame's picture is copied out of the runner,
// and the colours are checked once the runner is gone. The same probe points serve both frames, so
// a change at a point can come only from the new order.
constexpr int FRAME_WIDTH = 1024;
constexpr int FRAME_HEIGHT = 768;
constexpr int SIDE = 64;
// The channels are 0xAARRGGBB: red is (224, 32, 32) and blue (32, 64, 224), both opaque, so the
// upper square hides the lower one without blending.
constexpr std::uint32_t RED = 0xFFE02020u;
constexpr std::uint32_t BLUE = 0xFF2040E0u;

} // namespace

TEST(ObjectDisplayTest, TheForegroundContainersPictureIsOnTopWhereTheyOverlap)
{
    LogCapture oLog;
    // Written to the current folder before the runner starts, as the materials are loaded from
    // there by name. Each picture is 64 x 64 pixels of one colour, so any point inside a square
    // will do as a probe.
    fnWritePicFile("red.tga", fnTga32(SIDE, SIDE, std::vector<std::uint32_t>(SIDE * SIDE, RED)));
    fnWritePicFile("blue.tga", fnTga32(SIDE, SIDE, std::vector<std::uint32_t>(SIDE * SIDE, BLUE)));

    DisplayWindow oWindow("ObjectDisplayTest", FRAME_WIDTH, FRAME_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);

    // The interface outlives the runner: the manager's last Destroy goes to it.
    std::vector<std::string> astrJournal;
    FakeInterface oInterface("gui", &astrJournal);
    // Declared outside the runner's block because the probes read the frames after the runner has
    // been destroyed.
    std::vector<std::uint32_t> vecBefore;
    std::vector<std::uint32_t> vecAfter;
    {
        Gui_CMenuRunner oRunner(oWindow.m_fn_hGetWindow(), poGpu);
        oRunner.m_fn_vStartWithoutScripts();
        Menu_CEngine& oEngine = oRunner.m_fn_roGetEngine();
        Gui_CWindowManager& oManager = oRunner.m_fn_roGetWindowManager();
        Menu_CSingleMaterial* poRed = oEngine.m_fn_poCreateSingle("red.tga", SIDE, SIDE, 0.0f, 0.0f, 1.0f, 1.0f, DLC_Tex_Load_InTexture);
        Menu_CSingleMaterial* poBlue = oEngine.m_fn_poCreateSingle("blue.tga", SIDE, SIDE, 0.0f, 0.0f, 1.0f, 1.0f, DLC_Tex_Load_InTexture);
        ASSERT_NE(poRed, nullptr);
        ASSERT_NE(poBlue, nullptr);
        Gui_CObject* poRoot = oManager.m_fn_poNewObject(&oInterface);
        poRoot->m_fn_vSetWidth(static_cast<float>(FRAME_WIDTH));
        poRoot->m_fn_vSetHeight(static_cast<float>(FRAME_HEIGHT));
        oManager.m_fn_vSetObject(poRoot);
        // Red at (100, 100), blue at (132, 132): they overlap on 32 x 32 pixels.
        Gui_CContainer* apoContainers[2] = {};
        Menu_CSingleMaterial* apoSingles[2] = {poRed, poBlue};
        // The mounting order matters: red goes first and blue second, which puts blue on top in
        // the first frame.
        for (int i = 0; i < 2; ++i)
        {
            Gui_CContainer* poContainer = oManager.m_fn_poNewContainer(&oInterface);
            // With a side of 64, red covers 100 to 163 and blue 132 to 195 on both axes; they
            // share 132 to 163.
            poContainer->m_fn_vSetRelativePosition(100.0f + 32.0f * static_cast<float>(i), 100.0f + 32.0f * static_cast<float>(i));
            poContainer->m_fn_vSetWidth(static_cast<float>(SIDE));
            poContainer->m_fn_vSetHeight(static_cast<float>(SIDE));
            // static_cast does no check at run time, so this holds as long as the engine's method
            // really makes a Menu_CSprite2D.
            auto* poSprite = static_cast<Menu_CSprite2D*>(oEngine.m_fn_poNewSprite2D());
            poSprite->m_fn_vSetMap(apoSingles[i]->m_fn_poGetSpriteMap());
            poSprite->m_fn_vSetArea(0);
            poContainer->m_fn_vAttachSprite(poSprite);
            poRoot->m_fn_iMountComponent(poContainer);
            apoContainers[i] = poContainer;
        }

        const std::string strKept = std::string(VZV_SCREENSHOT_DIR) + "/";
        oRunner.m_fn_vRunFrame(true);
        ASSERT_TRUE(oRunner.m_fn_bHasPicture());
        // The assignment copies the pixels, so the second frame cannot overwrite the first one's
        // picture.
        vecBefore = oRunner.m_fn_rauiGetPicture();
        oRunner.m_fn_bSaveScreenshot(strKept + "ObjectDisplayTest-mounted.tga");
        // Takes the container's id, not its index. Entry 0 is red, and neither position nor size
        // changes.
        poRoot->m_fn_vGoToForeground(apoContainers[0]->m_fn_iGetId());
        oRunner.m_fn_vRunFrame(true);
        vecAfter = oRunner.m_fn_rauiGetPicture();
        oRunner.m_fn_bSaveScreenshot(strKept + "ObjectDisplayTest-foreground.tga");
    }

    // The frame's rows run from the bottom up while the probes count y from the top, hence the
    // flip: (110, 110) is read at (767 - 110) * 1024 + 110 = 672878. There is no range check, so x
    // must stay below 1024 and y below 768.
    auto fnAt = [](const std::vector<std::uint32_t>& _rvecFrame, int _iX, int _iY) {
        return _rvecFrame[static_cast<std::size_t>((FRAME_HEIGHT - 1 - _iY) * FRAME_WIDTH + _iX)];
    };
    struct SProbe
    {
        const char* m_szWhere;
        int m_iX;
        int m_iY;
        std::uint32_t m_uiBefore;
        std::uint32_t m_uiAfter;
    };
    // Only points covered by both squares change colour. (133, 133) lies one pixel inside blue's
    // corner at (132, 132) and would show an overlap that starts too late; (300, 300) expects the
    // opaque black background.
    const SProbe aoProbes[] = {
        {"red alone", 110, 110, RED, RED},
        {"blue alone", 185, 185, BLUE, BLUE},
        {"the overlap", 150, 150, BLUE, RED},
        {"the overlap's corner", 133, 133, BLUE, RED},
        {"outside both", 300, 300, 0xFF000000u, 0xFF000000u},
    };
    for (const SProbe& roProbe : aoProbes)
    {
        EXPECT_TRUE(fnNearColor(fnAt(vecBefore, roProbe.m_iX, roProbe.m_iY), roProbe.m_uiBefore))
            << roProbe.m_szWhere << " before: " << std::hex << fnAt(vecBefore, roProbe.m_iX, roProbe.m_iY);
        EXPECT_TRUE(fnNearColor(fnAt(vecAfter, roProbe.m_iX, roProbe.m_iY), roProbe.m_uiAfter))
            << roProbe.m_szWhere << " after: " << std::hex << fnAt(vecAfter, roProbe.m_iX, roProbe.m_iY);
    }
    // Checked after the runner's block, so messages logged while it shuts down count as well.
    EXPECT_FALSE(oLog.m_fn_bContains("not found"));
}
