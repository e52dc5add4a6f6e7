// The game section's pages inside a game on the real devices: the options page, the save page
// and its dialog, and the main menu's loading screen drawn; the team's equipment, the calendar's
// invitations and the options' tabs seen whole at both screen sizes the game offers first; each
// step's frame kept under the build's artefacts; every page of the section bar, the dialogs its
// entries open and the options' tabs with each text held to its box, names for codes, no page
// unwritten or alike another, no name left out of a sentence, at the three screen sizes; a
// window resized under a page, a table and a dialog redraws them in place for its new frame.
#include "GamePagesWalk.h"
#include "PagesFitWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

namespace {

// The rows of a control's box that its text lights: how tall its letters are drawn (the rows
// holding a pixel that differs from the box's most frequent colour); -1 without the control.
int fnLitRows(AppTestkit_CProgramHarness& _roRun, const std::string& _strControl)
{
    AppTestkit_SFrameRect oBox;
    if (!_roRun.m_fn_bControlRect(_strControl, &oBox) || oBox.m_iWidth <= 0 || oBox.m_iHeight <= 0)
        return -1;
    const std::vector<std::uint32_t> auiPixels = _roRun.m_fn_auiGetRegion(oBox);
    std::map<std::uint32_t, int> oCounts;
    for (std::uint32_t uiPixel : auiPixels)
        ++oCounts[uiPixel & 0xFFFFFFu];
    const std::uint32_t uiBack =
        std::max_element(oCounts.begin(), oCounts.end(), [](const auto& _roA, const auto& _roB) { return _roA.second < _roB.second; })->first;
    int iRows = 0;
    for (int y = 0; y < oBox.m_iHeight; ++y)
        for (int x = 0; x < oBox.m_iWidth; ++x)
        {
            const std::uint32_t uiPixel = auiPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(oBox.m_iWidth) + static_cast<std::size_t>(x)];
            int iFar = 0;
            for (int iShift : {0, 8, 16})
                iFar = std::max(iFar, std::abs(static_cast<int>((uiPixel >> iShift) & 0xFFu) - static_cast<int>((uiBack >> iShift) & 0xFFu)));
            if (iFar > 24)
            {
                ++iRows;
                break;
            }
        }
    return iRows;
}

// The roster's first row shown, from its scroll bar ("roster.table:<rows>:<shown>:<first>;"),
// -1 without it.
int fnRosterTop(AppTestkit_CProgramHarness& _roRun)
{
    const std::string strBars = _roRun.m_fn_strCallScript("UiTest_ScrollBars");
    const std::size_t uiAt = strBars.find("roster.table:");
    if (uiAt == std::string::npos)
        return -1;
    const std::size_t uiEnd = strBars.find(';', uiAt);
    const std::string strBar = strBars.substr(uiAt, uiEnd == std::string::npos ? std::string::npos : uiEnd - uiAt);
    return std::atoi(strBar.substr(strBar.rfind(':') + 1).c_str());
}

// The controls whose drawing does not depend on the rows scrolled: the team's name and the
// roster's first headers.
const char* const g_aszRosterFixed[] = {"roster.team", "roster.division", "roster.table.h0", "roster.table.h1", "roster.table.h2",
                                        "roster.table.h3"};

// Each of those controls' rectangle and pixels, in order ("" when one is missing).
std::string fnRosterPicture(AppTestkit_CProgramHarness& _roRun, std::vector<AppTestkit_SFrameRect>* _paoRects,
                            std::vector<std::vector<std::uint32_t>>* _paauiPixels)
{
    _paoRects->clear();
    _paauiPixels->clear();
    for (const char* szControl : g_aszRosterFixed)
    {
        AppTestkit_SFrameRect oRect;
        if (!_roRun.m_fn_bControlRect(szControl, &oRect) || oRect.m_iWidth <= 0 || oRect.m_iHeight <= 0)
            return std::string("no control ") + szControl;
        _paoRects->push_back(oRect);
        _paauiPixels->push_back(_roRun.m_fn_auiGetRegion(oRect));
    }
    return "";
}

// The page walk's check of the texts of the screen shown now.
AppTestkit_CProgramHarness::FCheck fnResizedFits()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string { return fnFitProblems(_roRun); };
}

} // namespace

// The window resized by the player while a page of the hub, a table scrolled down and a dialog
// with a name half typed are shown: none of them is built again (what the player did stays),
// yet each is laid out on the new frame and draws its texts in the fonts chosen for it (as the
// same page built afresh on that frame draws them), each text whole in its box or cut with its
// ellipsis as the page walk demands, at the smaller frame and back at the first one.
TEST(GamePagesDisplay, AWindowResizedUnderAPageATableAndADialogRedrawsThemInTheFontsOfTheNewFrame)
{
    const std::string strRun = "pages-resized";
    AppTestkit_SHarnessSetup oSetup = fnPagesSetup(strRun.c_str());
    oSetup.m_aoInstallFiles.emplace_back(fnFitOptions(strRun, 1024, 768), "UserHome/AppData/Config/Options.xml");  // intended literal: the first window
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);

    // Team > Riders, the roster scrolled down by the wheel.
    oRun.m_fn_vClick("team-section", "section0");
    oRun.m_fn_vClick("riders-page", "section.item0");
    oRun.m_fn_vWaitForControl("riders-shown", "roster.table");
    oRun.m_fn_vWheel("roster-scrolled", "roster.table", -3);
    oRun.m_fn_vWaitFrames("roster-scrolled-drawn", 3);
    struct SSeen
    {
        std::string m_strTopRider;
        int m_iTitleRows = 0;
    };
    auto poSeen = std::make_shared<SSeen>();
    oRun.m_fn_vCheck("first-frame-fits", fnResizedFits());
    oRun.m_fn_vCheck("first-frame-read", [poSeen](AppTestkit_CProgramHarness& _roRun) -> std::string {
        poSeen->m_strTopRider = _roRun.m_fn_strControlText("roster.table.r0.c0");
        poSeen->m_iTitleRows = fnLitRows(_roRun, "roster.team");
        if (_roRun.m_fn_strControlText("roster.table.r0.c0") == "" || poSeen->m_iTitleRows <= 0)
            return "the roster shows no first row or no team name";
        return "";
    });
    oRun.m_fn_vCheck("roster-scrolled-down", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnRosterTop(_roRun) > 0 ? "" : "the roster's bar reads \"" + _roRun.m_fn_strCallScript("UiTest_ScrollBars") + "\"";
    });

    // Smaller: the page stays as it was (same rows, still scrolled), its texts fit, and its
    // letters are drawn smaller.
    fnAddWindowResize(oRun, "smaller", 800, 600);  // intended literal: the least window of the options
    oRun.m_fn_vCheck("smaller-fits", fnResizedFits());
    oRun.m_fn_vCheck("smaller-same-rows", [poSeen](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strTop = _roRun.m_fn_strControlText("roster.table.r0.c0");
        if (fnRosterTop(_roRun) <= 0)
            return "the roster is no longer scrolled down";
        return strTop == poSeen->m_strTopRider ? "" : "the roster's first row shows \"" + strTop + "\", not \"" + poSeen->m_strTopRider + "\"";
    });
    oRun.m_fn_vCheck("smaller-letters", [poSeen](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRows = fnLitRows(_roRun, "roster.team");
        return iRows > 0 && iRows < poSeen->m_iTitleRows
                   ? ""
                   : "the team's name is " + std::to_string(iRows) + " pixels tall, " + std::to_string(poSeen->m_iTitleRows) + " at the first frame";
    });
    for (const char* szControl : {"roster.table", "roster.team", "roster.table.h0"})
        oRun.m_fn_vCheck(std::string("smaller-drawn-") + szControl, fnPageDrawn(szControl));
    // The page kept is drawn as the page built afresh on this frame is: the same letters, not
    // the first frame's letters scaled down.
    struct SPicture
    {
        std::vector<AppTestkit_SFrameRect> m_aoRects;
        std::vector<std::vector<std::uint32_t>> m_aauiPixels;
    };
    auto poKept = std::make_shared<SPicture>();
    oRun.m_fn_vCheck("smaller-kept-read", [poKept](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnRosterPicture(_roRun, &poKept->m_aoRects, &poKept->m_aauiPixels);
    });
    oRun.m_fn_vClick("staff-page", "section.item1");
    oRun.m_fn_vClick("riders-page-again", "section.item0");
    oRun.m_fn_vWaitForControl("riders-shown-again", "roster.table");
    oRun.m_fn_vWaitFrames("riders-drawn-again", 3);
    oRun.m_fn_vCheck("smaller-as-built", [poKept](AppTestkit_CProgramHarness& _roRun) -> std::string {
        SPicture oBuilt;
        const std::string strMissing = fnRosterPicture(_roRun, &oBuilt.m_aoRects, &oBuilt.m_aauiPixels);
        if (!strMissing.empty())
            return strMissing;
        std::string strDifferent;
        for (std::size_t i = 0; i < oBuilt.m_aoRects.size(); ++i)
        {
            const AppTestkit_SFrameRect& roKept = poKept->m_aoRects[i];
            const AppTestkit_SFrameRect& roBuilt = oBuilt.m_aoRects[i];
            if (std::abs(roKept.m_iX - roBuilt.m_iX) > 1 || std::abs(roKept.m_iY - roBuilt.m_iY) > 1 ||
                roKept.m_iWidth != roBuilt.m_iWidth || roKept.m_iHeight != roBuilt.m_iHeight)
            {
                strDifferent += std::string(" ") + g_aszRosterFixed[i] + " lies elsewhere;";
                continue;
            }
            std::size_t uiOff = 0;
            const std::vector<std::uint32_t>& rauiKept = poKept->m_aauiPixels[i];
            const std::vector<std::uint32_t>& rauiBuilt = oBuilt.m_aauiPixels[i];
            for (std::size_t k = 0; k < rauiKept.size() && k < rauiBuilt.size(); ++k)
            {
                int iFar = 0;
                for (int iShift : {0, 8, 16})
                    iFar = std::max(iFar, std::abs(static_cast<int>((rauiKept[k] >> iShift) & 0xFFu) - static_cast<int>((rauiBuilt[k] >> iShift) & 0xFFu)));
                uiOff += iFar > 40 ? 1u : 0u;
            }
            if (uiOff * 50 > rauiKept.size())
                strDifferent += std::string(" ") + g_aszRosterFixed[i] + " differs in " + std::to_string(uiOff) + " of " +
                                std::to_string(rauiKept.size()) + " pixels;";
        }
        return strDifferent.empty() ? "" : "the page kept through the resize is not drawn as the page built for the frame:" + strDifferent;
    });

    // A dialog opened on the smaller frame, a name typed in it, then the window back to its first
    // size: the dialog, the name and the page under it are kept and fit the larger frame.
    oRun.m_fn_vClick("game-section", g_szGameSection);
    oRun.m_fn_vClick("save-page", g_szSavePage);
    oRun.m_fn_vWaitForControl("save-page-shown", "gamesave.table");
    oRun.m_fn_vClick("save", "gamesave.save");
    oRun.m_fn_vWaitForControl("save-asked", "save.name");
    oRun.m_fn_vClick("save-field", "save.name");
    oRun.m_fn_vType("save-name", "Resized");
    oRun.m_fn_vCheck("dialog-fits", fnResizedFits());
    fnAddWindowResize(oRun, "larger", 1024, 768);  // intended literal: the first window
    oRun.m_fn_vCheck("larger-fits", fnResizedFits());
    oRun.m_fn_vCheck("larger-name-kept", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strName = _roRun.m_fn_strControlText("save.name");
        return strName == "Resized" ? "" : "the name reads \"" + strName + "\"";
    });
    for (const char* szControl : {"save.name", "save.ok", "gamesave.table"})
        oRun.m_fn_vCheck(std::string("larger-drawn-") + szControl, fnPageDrawn(szControl));
    oRun.m_fn_vClick("save-ok", "save.ok");
    oRun.m_fn_vWaitForControl("saved", "save.name", false);
    oRun.m_fn_vCheck("saved-page-fits", fnResizedFits());
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    // The fonts were chosen for the start's frame and again for each new size.
    const std::string strLog = oRun.m_fn_strGetRunLog();
    std::size_t uiChoices = 0;
    for (std::size_t uiAt = strLog.find("[menus] fonts "); uiAt != std::string::npos; uiAt = strLog.find("[menus] fonts ", uiAt + 1))
        ++uiChoices;
    EXPECT_EQ(uiChoices, 3u);
}
