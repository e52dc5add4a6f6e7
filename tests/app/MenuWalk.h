// The walk through the menus the program tests play, on the real devices and on the null ones:
// the title with its version, a key to the main menu, the options and back, the question before
// quitting refused, then agreed to.
#pragma once

#include "HarnessDisplays.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int g_iKeyReturn = 0x0D;
constexpr int g_iStateLeaving = 2;
constexpr int g_iStateTitle = 4;
constexpr int g_iStateMainMenu = 6;
constexpr int g_iStateOptions = 7;
// The main menu's entries, in their order on the screen.
const char* const g_aszMainMenuEntries[] = {"main.new_game", "main.load_game", "main.options", "main.tutorial", "main.credits",
                                             "main.quit"};

AppTestkit_SHarnessSetup fnWalkSetup(const char* _szRun, bool _bEnglish = true)
{
    AppTestkit_SHarnessSetup oSetup;
    oSetup.m_strInstallFolder = VZV_GAME_DIR;
    oSetup.m_strScriptsFolder = VZV_SCRIPTS_DIR;
    oSetup.m_strRunFolder = _szRun;
    oSetup.m_strArtefactsFolder = std::string(VZV_ARTEFACTS_DIR) + "/" + _szRun;
    oSetup.m_astrArguments = {"-noassert"};
    if (_bEnglish)
        oSetup.m_astrArguments.push_back("-english");
    return oSetup;
}

// A control's text is drawn: its rectangle lights pixels (nothing to look at on the null devices).
AppTestkit_CProgramHarness::FCheck fnHoldsText(const std::string& _strControl, int _iMinLit = 20)
{
    return [_strControl, _iMinLit](AppTestkit_CProgramHarness& _roRun) -> std::string {
        AppTestkit_SFrameRect oRect;
        if (!_roRun.m_fn_bControlRect(_strControl, &oRect))
            return "no control \"" + _strControl + "\"";
        if (!_roRun.m_fn_bIsReal())
            return "";
        const int iLit = _roRun.m_fn_iLitPixels(oRect);
        return iLit >= _iMinLit ? "" : "\"" + _strControl + "\" lights " + std::to_string(iLit) + " pixels";
    };
}

// No label of the screen shown is wider than its control.
AppTestkit_CProgramHarness::FCheck fnNoOverflow()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const float fOver = _roRun.m_fn_fCallScript("UiTest_Overflow");
        return fOver <= 0.5f ? "" : "a label of \"" + _roRun.m_fn_strCurrentScreen() + "\" overflows by " + std::to_string(fOver);
    };
}

// What the walk keeps between its steps: the loudest sound of the frames before the first
// click, and of the two after it; the frame under the question before a click on it.
struct SClickSound
{
    int m_iBefore = 0;
    int m_iAfter = 0;
    std::vector<std::uint32_t> m_auiUnder;
};

[[maybe_unused]] void fnAddWalk(AppTestkit_CProgramHarness& _roRun, SClickSound* _poSound)
{
    _roRun.m_fn_vWaitForState("title", g_iStateTitle);
    _roRun.m_fn_vWaitForScreen("title-screen", "title");
    _roRun.m_fn_vCheck("title-version-lit", fnHoldsText("title.version"));
    _roRun.m_fn_vCheck("title-fits", fnNoOverflow());
    _roRun.m_fn_vKey("title-key", g_iKeyReturn);
    _roRun.m_fn_vWaitForState("main-menu", g_iStateMainMenu);
    _roRun.m_fn_vWaitForScreen("main-menu-screen", "main_menu");
    for (const char* szEntry : g_aszMainMenuEntries)
        _roRun.m_fn_vCheck(std::string("entry-") + szEntry, fnHoldsText(szEntry));
    _roRun.m_fn_vCheck("main-menu-fits", fnNoOverflow());
    _roRun.m_fn_vDo("before-click", [_poSound](AppTestkit_CProgramHarness& _roHarness) {
        const std::vector<int>& raiPeaks = _roHarness.m_fn_raiGetSoundPeaks();
        _poSound->m_iBefore = raiPeaks.empty() ? 0 : *std::max_element(raiPeaks.begin(), raiPeaks.end());
    });
    _roRun.m_fn_vClick("options", "main.options");
    _roRun.m_fn_vWaitFrames("click-sounds", 2);

    _roRun.m_fn_vDo("after-click", [_poSound](AppTestkit_CProgramHarness& _roHarness) {
        const std::vector<int>& raiPeaks = _roHarness.m_fn_raiGetSoundPeaks();
        const std::size_t uiFrom = raiPeaks.size() > 2 ? raiPeaks.size() - 2 : 0;
        _poSound->m_iAfter = raiPeaks.empty() ? 0 : *std::max_element(raiPeaks.begin() + static_cast<std::ptrdiff_t>(uiFrom), raiPeaks.end());
    });
    _roRun.m_fn_vWaitForState("options-state", g_iStateOptions);
    _roRun.m_fn_vCheck("options-fits", fnNoOverflow());
    _roRun.m_fn_vClick("back", "options.cancel");
    _roRun.m_fn_vWaitForState("back-to-main-menu", g_iStateMainMenu);
    _roRun.m_fn_vWaitForScreen("main-menu-again", "main_menu");
    _roRun.m_fn_vClick("quit", "main.quit");
    _roRun.m_fn_vWaitForControl("quit-asked", "quit.cancel");
    _roRun.m_fn_vCheck("quit-fits", fnNoOverflow());
    _roRun.m_fn_vCheck("quit-question-lit", fnHoldsText("quit.ok"));
    // Under the question a click changes nothing: not the frame, not the state.
    _roRun.m_fn_vDo("before-click-under", [_poSound](AppTestkit_CProgramHarness& _roHarness) { _poSound->m_auiUnder = _roHarness.m_fn_rauiGetFrame(); });
    _roRun.m_fn_vClick("click-under", "main.options");
    _roRun.m_fn_vWaitFrames("click-under-taken", 2);
    _roRun.m_fn_vCheck("nothing-changed", [_poSound](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_roHarness.m_fn_iGetState() != g_iStateMainMenu || _roHarness.m_fn_poFindControl("quit.cancel") == nullptr)
            return "a click under the question left the main menu or closed the question";
        return _roHarness.m_fn_rauiGetFrame() == _poSound->m_auiUnder ? "" : "a click under the question changed the frame";
    });
    _roRun.m_fn_vClick("cancel", "quit.cancel");
    _roRun.m_fn_vWaitForControl("quit-closed", "quit.cancel", false);
    _roRun.m_fn_vCheck("still-main-menu", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_iGetState() == g_iStateMainMenu ? "" : "the state is " + std::to_string(_roHarness.m_fn_iGetState());
    });
    _roRun.m_fn_vClick("quit-again", "main.quit");
    _roRun.m_fn_vWaitForControl("quit-asked-again", "quit.ok");
    _roRun.m_fn_vClick("ok", "quit.ok");
}

} // namespace
