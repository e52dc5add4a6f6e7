// The menus walked as a player walks them, in the whole program on the real devices (SDL's
// offscreen driver, the sound output's loopback): the frames checked and kept under the build's
// artefacts.
#include "MenuWalk.h"
#include "TextContrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

TEST(MenuWalkDisplay, TitleMainMenuOptionsAndQuitAsAPlayerWalksThem)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("walk"), oDisplay);
    SClickSound oSound;
    fnAddWalk(oRun, &oSound);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
    // The button's click is heard within two frames.
    EXPECT_GT(oSound.m_iAfter, oSound.m_iBefore + 1000) << "before " << oSound.m_iBefore << ", after " << oSound.m_iAfter;
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_NE(strLog.find("log ends"), std::string::npos) << strLog;
}

namespace {

constexpr int g_iOptionLanguage = 27;
constexpr int g_iLanguageFrench = 22;

// The main menu's entries as drawn: each entry's text and pixels.
struct SEntry
{
    std::string m_strText;
    std::vector<std::uint32_t> m_auiPixels;
};

void fnReadEntries(AppTestkit_CProgramHarness& _roRun, std::vector<SEntry>* _paoEntries)
{
    for (const char* szEntry : g_aszMainMenuEntries)
    {
        AppTestkit_SFrameRect oRect;
        if (_roRun.m_fn_bControlRect(szEntry, &oRect))
            _paoEntries->push_back(SEntry{_roRun.m_fn_strControlText(szEntry), _roRun.m_fn_auiGetRegion(oRect)});
    }
}

} // namespace

TEST(MenuWalkDisplay, InFrenchTheMainMenuEntriesReadOtherwise)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("french", false), oDisplay);
    std::vector<SEntry> aoEnglish;
    std::vector<SEntry> aoFrench;
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vKey("title-key", g_iKeyReturn);
    oRun.m_fn_vWaitForScreen("main-menu", "main_menu");
    oRun.m_fn_vCheck("english-fits", fnNoOverflow());
    oRun.m_fn_vDo("english", [&aoEnglish](AppTestkit_CProgramHarness& _roRun) { fnReadEntries(_roRun, &aoEnglish); });
    oRun.m_fn_vDo("choose-french", [](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_vSetLocalFloat("GAM_option.gene_f_value", g_iOptionLanguage, static_cast<float>(g_iLanguageFrench));
        _roRun.m_fn_vCallScriptInts("UiTest_LanguageChanged", {});
    });
    oRun.m_fn_vWaitForScreen("main-menu-in-french", "main_menu");
    for (const char* szEntry : g_aszMainMenuEntries)
        oRun.m_fn_vCheck(std::string("french-") + szEntry, fnHoldsText(szEntry));
    oRun.m_fn_vCheck("french-fits", fnNoOverflow());
    oRun.m_fn_vDo("french", [&aoFrench](AppTestkit_CProgramHarness& _roRun) { fnReadEntries(_roRun, &aoFrench); });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    ASSERT_EQ(aoEnglish.size(), std::size(g_aszMainMenuEntries));
    ASSERT_EQ(aoFrench.size(), std::size(g_aszMainMenuEntries));
    // An entry whose text changed is drawn otherwise; one whose word is the same in both
    // languages ("Options") is drawn the same, pixel for pixel.
    int iChanged = 0;
    for (std::size_t i = 0; i < aoEnglish.size(); ++i)
    {
        const bool bSameText = aoEnglish[i].m_strText == aoFrench[i].m_strText;
        iChanged += bSameText ? 0 : 1;
        EXPECT_EQ(aoEnglish[i].m_auiPixels == aoFrench[i].m_auiPixels, bSameText)
            << g_aszMainMenuEntries[i] << ": \"" << aoEnglish[i].m_strText << "\" in English, \"" << aoFrench[i].m_strText
            << "\" in French";
    }
    EXPECT_GE(iChanged, 3) << "the main menu's entries are not in French";
}

// On a full HD desktop the first start opens a window wider than the menus' 4:3 frame; the
// title's picture keeps its shape there: its sun, a disc, is as high as it is wide.
TEST(MenuWalkDisplay, OnAWideWindowTheTitlesPictureKeepsItsShape)
{
    RealHarnessDisplay oDisplay(1920, 1080);  // intended literal: a full HD desktop
    AppTestkit_CProgramHarness oRun(fnWalkSetup("wide-title"), oDisplay);
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vWaitForScreen("title-screen", "title");
    oRun.m_fn_vWaitFrames("title-drawn", 2);
    oRun.m_fn_vCheck("sun-round", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iWidth = _roRun.m_fn_iGetWidth();
        const int iHeight = _roRun.m_fn_iGetHeight();
        if (iWidth * 3 <= iHeight * 4)
            return "the window is " + std::to_string(iWidth) + " x " + std::to_string(iHeight) + ", no wider than 4:3";
        // The sun's yellow: much red and green, little blue.
        int iLeft = iWidth;
        int iRight = -1;
        int iTop = iHeight;
        int iBottom = -1;
        for (int y = 0; y < iHeight; ++y)
            for (int x = 0; x < iWidth; ++x)
            {
                const std::uint32_t uiPixel = _roRun.m_fn_uiGetPixel(x, y);
                const int iRed = static_cast<int>((uiPixel >> 16) & 0xFFu);
                const int iGreen = static_cast<int>((uiPixel >> 8) & 0xFFu);
                const int iBlue = static_cast<int>(uiPixel & 0xFFu);
                if (iRed > 200 && iGreen > 150 && iBlue < 90)
                {
                    iLeft = std::min(iLeft, x);
                    iRight = std::max(iRight, x);
                    iTop = std::min(iTop, y);
                    iBottom = std::max(iBottom, y);
                }
            }
        if (iRight < iLeft + 20 || iBottom < iTop + 20)
            return "no sun on the title";
        const double dShape = static_cast<double>(iRight - iLeft + 1) / static_cast<double>(iBottom - iTop + 1);
        return dShape > 0.92 && dShape < 1.08 ? ""
                                              : "the sun is " + std::to_string(iRight - iLeft + 1) + " wide and " +
                                                    std::to_string(iBottom - iTop + 1) + " high";
    });
    oRun.m_fn_vKey("title-key", g_iKeyReturn);
    oRun.m_fn_vWaitForState("main-menu", g_iStateMainMenu);
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

namespace {

constexpr int g_iKeyEscape = 0x1B;
constexpr int g_iCreditsNames = 64;

// A control lies whole in the window.
bool fnWhollyShown(AppTestkit_CProgramHarness& _roRun, const std::string& _strControl)
{
    AppTestkit_SFrameRect oRect;
    return _roRun.m_fn_bControlRect(_strControl, &oRect) && oRect.m_iX >= 0 && oRect.m_iY >= 0 &&
           oRect.m_iX + oRect.m_iWidth <= _roRun.m_fn_iGetWidth() && oRect.m_iY + oRect.m_iHeight <= _roRun.m_fn_iGetHeight();
}

// From a point of an item of the open list, the first pixel away from the item's background in
// a direction: the list's edge, which must stand out from the item as a frame does.
std::string fnFramed(AppTestkit_CProgramHarness& _roRun, int _iX, int _iY, int _iStepX, int _iStepY, std::uint32_t _uiItem,
                     const char* _szSide)
{
    for (int i = 1; i < 16; ++i)
    {
        const std::uint32_t uiPixel = _roRun.m_fn_uiGetPixel(_iX + i * _iStepX, _iY + i * _iStepY) & 0xFFFFFFu;
        if (fnChannelGap(uiPixel, _uiItem) <= 24)
            continue;
        return fnContrast(uiPixel, _uiItem) >= g_dLargeTextContrast
                   ? ""
                   : std::string("the list's ") + _szSide + " edge, " + fnColourText(uiPixel) + " beside its item's " + fnColourText(_uiItem) +
                         ", draws no frame";
    }
    return std::string("no edge at the list's ") + _szSide;
}

} // namespace

// The menus' texts read against what lies behind them, as a player sees them: the credits'
// lines rolling over the title's landscape (its sun included), the tutorial's title over the
// light desk, and the open drop-down list of the options, framed and over the controls below it
// with its items readable.
TEST(MenuWalkDisplay, TheMenusTextsStandOutFromWhatLiesBehindThem)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("legible"), oDisplay);
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vWaitForScreen("title-screen", "title");
    oRun.m_fn_vKey("title-key", g_iKeyReturn);
    oRun.m_fn_vWaitForScreen("main-menu", "main_menu");

    // The credits: their title, then every line in sight as they roll up the screen.
    oRun.m_fn_vClick("credits", "main.credits");
    oRun.m_fn_vWaitForScreen("credits-screen", "credits");
    oRun.m_fn_vWaitUntil("credits-title-up", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnWhollyShown(_roRun, "credits.title") ? "" : "the credits' title never comes in sight";
    }, 1200);
    oRun.m_fn_vCheck("credits-title-reads", fnTextStandsOut("credits.title", g_dLargeTextContrast));
    oRun.m_fn_vCheck("credits-return-reads", fnTextStandsOut("credits.return", g_dSmallTextContrast));
    oRun.m_fn_vWaitUntil("credits-lines-up", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        int iShown = 0;
        for (int i = 0; i < g_iCreditsNames; ++i)
            iShown += fnWhollyShown(_roRun, "credits.name" + std::to_string(i)) ? 1 : 0;
        return iShown >= 3 ? "" : "fewer than three of the credits' lines in sight";
    }, 1200);
    oRun.m_fn_vCheck("credits-lines-read", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        std::string strProblems;
        for (int i = 0; i < g_iCreditsNames; ++i)
        {
            const std::string strLine = "credits.name" + std::to_string(i);
            if (fnWhollyShown(_roRun, strLine) && !_roRun.m_fn_strControlText(strLine).empty())
            {
                const std::string strFault = fnTextStandsOut(strLine, g_dSmallTextContrast)(_roRun);
                strProblems += strFault.empty() ? "" : " " + strFault + ";";
            }
        }
        return strProblems;
    });
    oRun.m_fn_vKey("credits-left", g_iKeyReturn);
    oRun.m_fn_vWaitForScreen("main-menu-after-credits", "main_menu");

    // The tutorial's title over the desk.
    oRun.m_fn_vClick("tutorial", "main.tutorial");
    oRun.m_fn_vWaitForScreen("tutorial-screen", "tutorial");
    oRun.m_fn_vWaitFrames("tutorial-drawn", 2);
    oRun.m_fn_vCheck("tutorial-title-reads", fnTextStandsOut("tutorial.title", g_dLargeTextContrast));
    oRun.m_fn_vClick("tutorial-back", "tutorial.back");
    oRun.m_fn_vWaitForScreen("main-menu-after-tutorial", "main_menu");

    // The options' list of multisampling levels opened over the check boxes below it.
    oRun.m_fn_vClick("options", "main.options");
    oRun.m_fn_vWaitForState("options-state", g_iStateOptions);
    oRun.m_fn_vWaitForControl("multisampling-field", "options.multisampling");
    oRun.m_fn_vClick("multisampling-list-open", "options.multisampling");
    oRun.m_fn_vWaitFrames("multisampling-list-drawn", 2);
    oRun.m_fn_vCheck("multisampling-items-read", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        std::string strProblems;
        int iItems = 0;
        for (int i = 0; _roRun.m_fn_poFindControl("options.multisampling.i" + std::to_string(i)) != nullptr; ++i)
        {
            const std::string strItem = "options.multisampling.i" + std::to_string(i);
            if (!fnWhollyShown(_roRun, strItem))
                return strItem + " lies out of the window";
            const std::string strFault = fnTextStandsOut(strItem, g_dSmallTextContrast)(_roRun);
            strProblems += strFault.empty() ? "" : " " + strFault + ";";
            ++iItems;
        }
        return iItems >= 2 ? strProblems : "the list holds " + std::to_string(iItems) + " items";
    });
    oRun.m_fn_vCheck("multisampling-list-framed", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        AppTestkit_SFrameRect oFirst;
        AppTestkit_SFrameRect oLast;
        int iLast = 0;
        while (_roRun.m_fn_poFindControl("options.multisampling.i" + std::to_string(iLast + 1)) != nullptr)
            ++iLast;
        if (!_roRun.m_fn_bControlRect("options.multisampling.i0", &oFirst) ||
            !_roRun.m_fn_bControlRect("options.multisampling.i" + std::to_string(iLast), &oLast))
            return "no items";
        // The item's background: a pixel of its row left of its text.
        const int iMiddleY = oFirst.m_iY + oFirst.m_iHeight / 2;
        const std::uint32_t uiItem = _roRun.m_fn_uiGetPixel(oFirst.m_iX, oFirst.m_iY + 1) & 0xFFFFFFu;
        std::string strFault = fnFramed(_roRun, oFirst.m_iX, iMiddleY, -1, 0, uiItem, "left");
        if (strFault.empty())
            strFault = fnFramed(_roRun, oFirst.m_iX + oFirst.m_iWidth / 2, oLast.m_iY + oLast.m_iHeight - 1, 0, 1,
                                _roRun.m_fn_uiGetPixel(oLast.m_iX, oLast.m_iY + oLast.m_iHeight - 2) & 0xFFFFFFu, "bottom");
        return strFault;
    });
    oRun.m_fn_vKey("multisampling-list-closed", g_iKeyEscape);
    oRun.m_fn_vWaitFrames("multisampling-list-gone", 2);
    oRun.m_fn_vClick("options-cancel", "options.cancel");
    oRun.m_fn_vWaitForScreen("main-menu-again", "main_menu");
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
