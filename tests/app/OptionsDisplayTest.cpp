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
