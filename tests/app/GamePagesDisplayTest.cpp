// The game section's pages inside a game on the real devices: the options page, the save page
// and its dialog, and the main menu's loading screen drawn; the team's equipment, the calendar's
// invitations and the options' tabs seen whole at both screen sizes the game offers first; each
// step's frame kept under the build's artefacts; every page of the section bar, the dialogs its
// entries open and the options' tabs with each text held to its box, names for codes, no page
// unwritten or alike another, no name left out of a sentence, at the three screen sizes.
#include "GamePagesWalk.h"
#include "PagesFitWalk.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(GamePagesDisplay, OptionsAreRestoredUnlessKeptAndTheSavePageSavesAndLoadsInTheGame)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnPagesSetup("game-pages"), oDisplay);
    SGamePages oState;
    fnAddGamePagesWalk(oRun, &oState);
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

TEST(GamePagesDisplay, TheEquipmentTheInvitationsAndTheOptionsTabsAreWholeAtEachScreenSize)
{
    struct SCase
    {
        int m_iWidth;
        int m_iHeight;
    };
    // The menus' fonts keep their size in pixels: 800 x 600 is where a text needs most of its box.
    const SCase aoCases[] = {{800, 600}, {1024, 768}};  // intended literal: screen sizes
    RealHarnessDisplay oDisplay;
    for (const SCase& roCase : aoCases)
    {
        const std::string strRun = "game-pages-" + std::to_string(roCase.m_iWidth);
        SCOPED_TRACE(strRun);
        const std::string strOptions = (std::filesystem::current_path() / (strRun + "-Options.xml")).string();
        std::ofstream(strOptions) << "<Options><param autodetect=\"0\" language=\"English\" fullscreen=\"0\" shadows=\"1\""
                                     " hardwaremouse=\"0\" width=\"" << roCase.m_iWidth << "\" height=\"" << roCase.m_iHeight
                                  << "\" bits=\"32\" antialiasing=\"0\" volmusic=\"60\" volcomment=\"80\" volfx=\"80\""
                                     " vertex_shader=\"2\" pixel_shader=\"2\" database=\"OfficialRelease.cdb\"/></Options>";
        AppTestkit_SHarnessSetup oSetup = fnPagesSetup(strRun.c_str());
        oSetup.m_aoInstallFiles.emplace_back(strOptions, "UserHome/AppData/Config/Options.xml");
        AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
        oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
        oRun.m_fn_vCheck("screen-size", [roCase](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (_roRun.m_fn_iGetWidth() == roCase.m_iWidth && _roRun.m_fn_iGetHeight() == roCase.m_iHeight)
                return "";
            return "the frame is " + std::to_string(_roRun.m_fn_iGetWidth()) + " x " + std::to_string(_roRun.m_fn_iGetHeight());
        });
        // Team > Equipment: the sets' headers, buttons and the chosen set's captions.
        oRun.m_fn_vClick("team-section", "section0");
        oRun.m_fn_vClick("equipment-page", "section.item3");
        oRun.m_fn_vWaitForControl("equipment-shown", "equipment.fit");
        for (const char* szControl : {"equipment.set0", "equipment.s0.i0", "equipment.b0.flat", "equipment.fit"})
            oRun.m_fn_vCheck(std::string("equipment-drawn-") + szControl, fnPageDrawn(szControl));
        for (const char* szPrefix : {"equipment.h", "equipment.set", "equipment.b", "equipment.fit", "equipment.title"})
            oRun.m_fn_vCheck(std::string("equipment-whole-") + szPrefix, fnNoneCut(szPrefix));
        // Calendar > Invitations: the table's headers.
        oRun.m_fn_vClick("calendar-section", "section1");
        oRun.m_fn_vClick("invitations-page", "section.item2");
        oRun.m_fn_vWaitForControl("invitations-shown", "invitations.title");
        oRun.m_fn_vCheck("invitations-drawn", fnPageDrawn("invitations.title"));
        for (const char* szPrefix : {"invitations.title", "invitations.riding", "invitations.table.h"})
            oRun.m_fn_vCheck(std::string("invitations-whole-") + szPrefix, fnNoneCut(szPrefix));
        // Game > Options: each tab.
        oRun.m_fn_vClick("game-section", g_szGameSection);
        oRun.m_fn_vClick("options-page", g_szOptionsPage);
        oRun.m_fn_vWaitForControl("options-shown", "options.tabs");
        fnAddOptionsTabs(oRun, "options");
        oRun.m_fn_vClick("options-cancel", "options.cancel");
        oRun.m_fn_vWaitForControl("options-closed", "options.tabs", false);
        oRun.m_fn_iRun();
        EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    }
}

TEST(GamePagesDisplay, EveryPageTextFitsItsBoxAtEachScreenSize)
{
    struct SCase
    {
        int m_iWidth;
        int m_iHeight;
    };
    // The smallest window the game offers, the menus' design size, a wide one on a machine with
    // a full HD desktop (the options hold the window to the desktop), and 1024 x 720, with the
    // fonts of 1280 x 720 (the height's screen factor is the smaller of both) and less room across.
    const SCase aoCases[] = {{800, 600}, {1024, 768}, {1280, 720}, {1024, 720}};  // intended literal: screen sizes
    for (const SCase& roCase : aoCases)
    {
        RealHarnessDisplay oDisplay(1920, 1080);  // intended literal: a full HD desktop
        const std::string strSize = std::to_string(roCase.m_iWidth) + "x" + std::to_string(roCase.m_iHeight);
        const std::string strRun = "pages-fit-" + strSize;
        SCOPED_TRACE(strRun);
        AppTestkit_SHarnessSetup oSetup = fnPagesSetup(strRun.c_str());
        oSetup.m_aoInstallFiles.emplace_back(fnFitOptions(strRun, roCase.m_iWidth, roCase.m_iHeight),
                                             "UserHome/AppData/Config/Options.xml");
        AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
        SFitWalk oWalk;
        oRun.m_fn_vWaitForState(strSize + "-started", g_iPagesStateCalendar, 300);
        oRun.m_fn_vCheck(strSize + "-screen-size", [roCase](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (_roRun.m_fn_iGetWidth() == roCase.m_iWidth && _roRun.m_fn_iGetHeight() == roCase.m_iHeight)
                return "";
            return "the frame is " + std::to_string(_roRun.m_fn_iGetWidth()) + " x " + std::to_string(_roRun.m_fn_iGetHeight());
        });
        fnAddFitWalk(oRun, strSize, &oWalk);
        oRun.m_fn_iRun();
        // The pages seen and what is wrong on them, kept beside the screenshots.
        {
            std::ofstream oList(oSetup.m_strArtefactsFolder + "/pages.txt");
            for (const std::string& rstrPage : oWalk.m_astrPages)
                oList << rstrPage << "\n";
            oList << "\n" << oWalk.m_strProblems;
            for (const auto& roContent : oWalk.m_aoContents)
                oList << "\n" << roContent.second << ":\n" << roContent.first;
        }
        EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
        // The hub, its seven sections and their entries, and the options' three tabs.
        EXPECT_GE(oWalk.m_astrPages.size(), 30u) << "pages seen: " << oWalk.m_astrPages.size();
        EXPECT_EQ(oWalk.m_strProblems, "");
    }
}
