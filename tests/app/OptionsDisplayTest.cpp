// The options screen's walk on the real devices, its frames kept: the controls are drawn, and
// the same checks as on the null devices hold. The graphic options and the note on them are
// seen whole at both screen sizes the game offers first, in English and in French.
#include "OptionsWalk.h"

#include <gtest/gtest.h>

TEST(OptionsDisplay, ModesVolumesCancelOkAndTheLanguageAsAPlayerSetsThem)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("options-display", false), oDisplay);
    SOptionsWalk oWalk;
    fnAddOptionsWalk(oRun, "options-display", &oWalk);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
}

TEST(OptionsDisplay, TheGraphicOptionsFitAtEachScreenSizeInEachLanguage)
{
    struct SCase
    {
        int m_iWidth;
        int m_iHeight;
        const char* m_szLanguage;
    };
    // The menus' fonts keep their size in pixels: a text takes more of the screen's width at
    // 800 x 600, the smaller screen is the one to see every language at.
    const SCase aoCases[] = {{800, 600, "English"}, {800, 600, "French"}, {1024, 768, "French"}};  // intended literal: screen sizes
    RealHarnessDisplay oDisplay;
    for (const SCase& roCase : aoCases)
    {
        const std::string strRun =
            "options-" + std::to_string(roCase.m_iWidth) + "-" + std::string(roCase.m_szLanguage);
        SCOPED_TRACE(strRun);
        // The player's options at that size, the machine's detection not asked for.
        const std::string strOptions = (std::filesystem::current_path() / (strRun + "-Options.xml")).string();
        std::ofstream(strOptions) << "<Options><param autodetect=\"0\" language=\"" << roCase.m_szLanguage
                                  << "\" fullscreen=\"0\" shadows=\"1\" hardwaremouse=\"0\" width=\"" << roCase.m_iWidth
                                  << "\" height=\"" << roCase.m_iHeight
                                  << "\" bits=\"32\" antialiasing=\"0\" volmusic=\"60\" volcomment=\"80\" volfx=\"80\""
                                     " vertex_shader=\"2\" pixel_shader=\"2\" database=\"OfficialRelease.cdb\"/></Options>";
        AppTestkit_SHarnessSetup oSetup = fnWalkSetup(strRun.c_str(), false);
        oSetup.m_aoInstallFiles.emplace_back(strOptions, "UserHome/AppData/Config/Options.xml");
        AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
        oRun.m_fn_vWaitForState("title", g_iStateTitle);
        oRun.m_fn_vKey("title-key", g_iKeyReturn);
        oRun.m_fn_vWaitForScreen("main-menu", "main_menu");
        oRun.m_fn_vClick("options", "main.options");
        oRun.m_fn_vWaitForScreen("options-screen", "options");
        oRun.m_fn_vCheck("screen-size", [roCase](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (_roRun.m_fn_iGetWidth() == roCase.m_iWidth && _roRun.m_fn_iGetHeight() == roCase.m_iHeight)
                return "";
            return "the frame is " + std::to_string(_roRun.m_fn_iGetWidth()) + " x " + std::to_string(_roRun.m_fn_iGetHeight());
        });
        for (const char* szControl : {"options.shadows", "options.post_processing", "options.glow", "options.next_start"})
            oRun.m_fn_vCheck(std::string("drawn-") + szControl, fnHoldsText(szControl, 10));
        oRun.m_fn_vCheck("fits", fnNoOverflow());
        oRun.m_fn_vCheck("whole", fnNothingCut());
        oRun.m_fn_vCheck("glow-drawn-greyed", fnGlowDrawnGreyed(true));
        oRun.m_fn_vClick("cancel", "options.cancel");
        oRun.m_fn_vWaitForScreen("cancelled", "main_menu");
        oRun.m_fn_iRun();
        EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    }
}

// The window resized as a player drags or maximises it (the desktop's size change, on a new
// profile): the menus are laid out on the new frame whole, take a click where they are drawn
// now, and the size is kept in "Options.xml" for the next start, shown as the options' mode.
TEST(OptionsDisplay, AWindowThePlayerResizesKeepsItsMenusLaidOutAndItsSizeForTheNextStart)
{
    struct SSize
    {
        int m_iWidth;
        int m_iHeight;
    };
    // Smaller, then larger again, neither one of the adapter's modes. (SDL's offscreen driver
    // keeps the surface the window was made with, so the sizes stay within the first one.)
    const SSize aoSizes[] = {{760, 560}, {960, 720}};  // intended literal: window sizes
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("window-resized", false), oDisplay);
    const std::string strOptions =
        (std::filesystem::current_path() / "window-resized" / "UserHome/AppData/Config/Options.xml").string();
    // The first entry's rectangle on the first start's frame, and that frame's size.
    AppTestkit_SFrameRect oFirst;
    SSize oFirstSize{0, 0};
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vKey("title-key", g_iKeyReturn);
    oRun.m_fn_vWaitForScreen("main-menu", "main_menu");
    oRun.m_fn_vCheck("first-frame", [&oFirst, &oFirstSize](AppTestkit_CProgramHarness& _roRun) -> std::string {
        oFirstSize = {_roRun.m_fn_iGetWidth(), _roRun.m_fn_iGetHeight()};
        return _roRun.m_fn_bControlRect("main.new_game", &oFirst) ? "" : "no first entry";
    });
    for (const SSize& roSize : aoSizes)
    {
        const std::string strSize = std::to_string(roSize.m_iWidth) + "x" + std::to_string(roSize.m_iHeight);
        oRun.m_fn_vDo("resize-" + strSize, [roSize](AppTestkit_CProgramHarness&) {
            SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), roSize.m_iWidth, roSize.m_iHeight);
        });
        oRun.m_fn_vWaitUntil("frame-" + strSize, [roSize](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (_roRun.m_fn_iGetWidth() == roSize.m_iWidth && _roRun.m_fn_iGetHeight() == roSize.m_iHeight)
                return "";
            return "the frame is " + std::to_string(_roRun.m_fn_iGetWidth()) + " x " + std::to_string(_roRun.m_fn_iGetHeight());
        }, 30);
        oRun.m_fn_vWaitFrames("drawn-" + strSize, 3);
        // Every entry scaled with the frame from where it was, and drawn there.
        oRun.m_fn_vCheck("laid-out-" + strSize, [roSize, &oFirst, &oFirstSize](AppTestkit_CProgramHarness& _roRun) -> std::string {
            AppTestkit_SFrameRect oNow;
            if (!_roRun.m_fn_bControlRect("main.new_game", &oNow))
                return "no first entry";
            const double dX = double(roSize.m_iWidth) / oFirstSize.m_iWidth;
            const double dY = double(roSize.m_iHeight) / oFirstSize.m_iHeight;
            const auto fnNear = [](int _iValue, double _dWanted) { return std::abs(_iValue - _dWanted) <= 2.0; };
            if (!fnNear(oNow.m_iX, oFirst.m_iX * dX) || !fnNear(oNow.m_iY, oFirst.m_iY * dY) ||
                !fnNear(oNow.m_iWidth, oFirst.m_iWidth * dX) || !fnNear(oNow.m_iHeight, oFirst.m_iHeight * dY))
                return "the first entry lies at " + std::to_string(oNow.m_iX) + "," + std::to_string(oNow.m_iY) + " " +
                       std::to_string(oNow.m_iWidth) + "x" + std::to_string(oNow.m_iHeight);
            return "";
        });
        for (const char* szEntry : g_aszMainMenuEntries)
            oRun.m_fn_vCheck(std::string("entry-") + szEntry + "-" + strSize, fnHoldsText(szEntry));
        oRun.m_fn_vCheck("fits-" + strSize, fnNoOverflow());
        // The background covers the new frame to its far corner: no black band where the old
        // frame ended (each frame starts from black).
        oRun.m_fn_vCheck("covered-" + strSize, [roSize](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const AppTestkit_SFrameRect oCorner{roSize.m_iWidth - 16, roSize.m_iHeight - 16, 16, 16};
            const std::uint32_t uiMean = _roRun.m_fn_uiMeanColour(oCorner);
            const int iBrightest = std::max({int(uiMean >> 16 & 0xFF), int(uiMean >> 8 & 0xFF), int(uiMean & 0xFF)});
            return iBrightest >= 16 ? "" : "the frame's far corner is black";
        });
        oRun.m_fn_vCheck("kept-" + strSize, [roSize, strOptions](AppTestkit_CProgramHarness&) -> std::string {
            const std::string strFile = fnReadText(strOptions);
            const std::string strWanted =
                "width=\"" + std::to_string(roSize.m_iWidth) + "\" height=\"" + std::to_string(roSize.m_iHeight) + "\"";
            return strFile.find(strWanted) != std::string::npos ? "" : "Options.xml holds: " + strFile;
        });
    }
    // A click lands where the entry is drawn now; the options show the window's size as its mode,
    // and leaving them with Cancel keeps it.
    oRun.m_fn_vClick("options", "main.options");
    oRun.m_fn_vWaitForScreen("options-screen", "options");
    oRun.m_fn_vCheck("mode-shown", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strMode = _roRun.m_fn_strControlText("options.mode");
        return strMode.rfind("960 x 720", 0) == 0 ? "" : "the screen mode reads \"" + strMode + "\"";
    });
    oRun.m_fn_vCheck("options-fit", fnNoOverflow());
    oRun.m_fn_vClick("cancel", "options.cancel");
    oRun.m_fn_vWaitForScreen("cancelled", "main_menu");
    oRun.m_fn_vCheck("kept-after-cancel", [strOptions](AppTestkit_CProgramHarness&) -> std::string {
        const std::string strFile = fnReadText(strOptions);
        return strFile.find("width=\"960\" height=\"720\"") != std::string::npos ? "" : "Options.xml holds: " + strFile;
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    // The fonts were chosen at the start and again for each new frame (the main menu built again
    // with them).
    const std::string strLog = oRun.m_fn_strGetRunLog();
    std::size_t uiChoices = 0;
    for (std::size_t uiAt = strLog.find("[menus] fonts "); uiAt != std::string::npos; uiAt = strLog.find("[menus] fonts ", uiAt + 1))
        ++uiChoices;
    EXPECT_EQ(uiChoices, 1 + std::size(aoSizes)) << strLog;
}
