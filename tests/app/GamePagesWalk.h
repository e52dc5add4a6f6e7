// The game section's pages inside a game, the steps the program tests play on the real devices
// and on the null ones, from the career save: the options page and its display, sound and game
// tabs, a volume heard as its slider moves, restored by Cancel and by another page taking its
// place; the save page, the game saved from it and another save loaded in its place; then the
// game left for the main menu's loading screen.
#pragma once

#include "CareerSave.h"
#include "HarnessDisplays.h"
#include "PageChecks.h"
#include "SaveSteps.h"
#include "TextContrast.h"
#include "database/DatabaseData.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int g_iPagesStateLoadGame = 9;
constexpr int g_iPagesStateCalendar = 29;
constexpr int g_iPagesOptionMusic = 24;
// The game section among a career's sections, and its entries.
const char* const g_szGameSection = "section6";
const char* const g_szSavePage = "section.item0";
const char* const g_szOptionsPage = "section.item1";
const char* const g_szLeaveEntry = "section.item2";

AppTestkit_SHarnessSetup fnPagesSetup(const char* _szRun)
{
    AppTestkit_SHarnessSetup oSetup;
    oSetup.m_strInstallFolder = VZV_GAME_DIR;
    oSetup.m_strScriptsFolder = VZV_SCRIPTS_DIR;
    oSetup.m_strRunFolder = _szRun;
    oSetup.m_strArtefactsFolder = std::string(VZV_ARTEFACTS_DIR) + "/" + _szRun;
    oSetup.m_astrArguments = {"-noassert", "-english"};
    fnStartOnCareerSave(oSetup);
    return oSetup;
}

float fnPagesMusic(const AppTestkit_CProgramHarness& _roRun)
{
    DBS_CDatabaseData* poLocal = _roRun.m_fn_roGetParts().m_poLocalDatabase;
    return poLocal != nullptr ? poLocal->GetFloatData("GAM_option.gene_f_value", EROW_Key, g_iPagesOptionMusic) : -1.0f;
}

// A control is drawn: its rectangle lights pixels on the real devices, it exists on the null ones.
AppTestkit_CProgramHarness::FCheck fnPageDrawn(const std::string& _strControl)
{
    return [_strControl](AppTestkit_CProgramHarness& _roRun) -> std::string {
        AppTestkit_SFrameRect oRect;
        if (!_roRun.m_fn_bControlRect(_strControl, &oRect))
            return "no control \"" + _strControl + "\"";
        if (!_roRun.m_fn_bIsReal())
            return "";
        const int iLit = _roRun.m_fn_iLitPixels(oRect);
        return iLit >= 10 ? "" : "\"" + _strControl + "\" lights " + std::to_string(iLit) + " pixels";
    };
}

AppTestkit_CProgramHarness::FCheck fnMusicOption(const float* _pfExpected)
{
    return [_pfExpected](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const float fMusic = fnPagesMusic(_roRun);
        return std::fabs(fMusic - *_pfExpected) < 0.01f ? "" : "option 24 is " + std::to_string(fMusic);
    };
}

AppTestkit_CProgramHarness::FCheck fnSaveRows(int _iRows)
{
    return [_iRows](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRows = _roRun.m_fn_iCallScript("UiTest_TableRows", {"gamesave.table"});
        return iRows == _iRows ? "" : "the save page lists " + std::to_string(iRows) + " saves";
    };
}

// The options page's three tabs, each shown in turn with its controls drawn and whole: the
// display's, the sound's and the game's.
void fnAddOptionsTabs(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep)
{
    const struct
    {
        const char* m_szTab;
        std::vector<const char*> m_aszControls;
    } aoTabs[] = {
        {"options.tabs.t0", {"options.mode", "options.full_screen", "options.shadows", "options.glow"}},
        {"options.tabs.t1", {"options.fx", "options.music", "options.commentary"}},
        {"options.tabs.t2", {"options.language", "options.speed", "options.forests", "options.city"}},
    };
    for (const auto& roTab : aoTabs)
    {
        const std::string strStep = _strStep + "-" + roTab.m_szTab;
        _roRun.m_fn_vClick(strStep, roTab.m_szTab);
        _roRun.m_fn_vWaitFrames(strStep + "-frames", 2);
        for (const char* szControl : roTab.m_aszControls)
            _roRun.m_fn_vCheck(strStep + "-drawn-" + szControl, fnPageDrawn(szControl));
        _roRun.m_fn_vCheck(strStep + "-whole", fnNoneCut("options."));
    }
    for (const char* szControl : {"options.ok", "options.cancel"})
        _roRun.m_fn_vCheck(_strStep + "-drawn-" + szControl, fnPageDrawn(szControl));
}

// What the walk keeps between its steps: the music option before any change.
struct SGamePages
{
    float m_fMusic = -1.0f;
    float m_fThirty = 30.0f;
};

void fnAddGamePagesWalk(AppTestkit_CProgramHarness& _roRun, SGamePages* _poState)
{
    _roRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
    _roRun.m_fn_vDo("music-before", [_poState](AppTestkit_CProgramHarness& _roHarness) { _poState->m_fMusic = fnPagesMusic(_roHarness); });

    // The options page: a volume heard as it moves, Cancel restores it and closes the page.
    _roRun.m_fn_vClick("game-section", g_szGameSection);
    _roRun.m_fn_vClick("options-page", g_szOptionsPage);
    _roRun.m_fn_vWaitForControl("options-shown", "options.music");
    fnAddOptionsTabs(_roRun, "options");
    _roRun.m_fn_vDo("music-at-30", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("UiTest_SetSlider", {"options.music", "30"}); });
    _roRun.m_fn_vWaitFrames("music-heard", 2);
    _roRun.m_fn_vCheck("music-set", fnMusicOption(&_poState->m_fThirty));
    _roRun.m_fn_vClick("cancel", "options.cancel");
    _roRun.m_fn_vWaitForControl("options-closed", "options.music", false);
    _roRun.m_fn_vCheck("cancel-restores", fnMusicOption(&_poState->m_fMusic));
    _roRun.m_fn_vCheck("still-in-game", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_iGetState() == g_iPagesStateCalendar ? "" : "the state is " + std::to_string(_roHarness.m_fn_iGetState());
    });

    // Changed again, then left for the save page without OK: restored as by Cancel.
    _roRun.m_fn_vClick("game-section-again", g_szGameSection);
    _roRun.m_fn_vClick("options-page-again", g_szOptionsPage);
    _roRun.m_fn_vWaitForControl("options-shown-again", "options.music");
    _roRun.m_fn_vDo("music-at-30-again", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("UiTest_SetSlider", {"options.music", "30"}); });
    _roRun.m_fn_vWaitFrames("music-heard-again", 2);
    _roRun.m_fn_vClick("save-page", g_szSavePage);
    _roRun.m_fn_vWaitForControl("save-page-shown", "gamesave.table");
    _roRun.m_fn_vWaitFrames("page-left", 2);
    _roRun.m_fn_vCheck("leaving-restores", fnMusicOption(&_poState->m_fMusic));

    // The save page lists the career's save; the game saved from it as "D1" is listed next time.
    _roRun.m_fn_vCheck("save-page-rows", fnSaveRows(1));
    for (const char* szControl : {"gamesave.table", "gamesave.save", "gamesave.load"})
        _roRun.m_fn_vCheck(std::string("drawn-") + szControl, fnPageDrawn(szControl));
    fnAddSaveAs(_roRun, "D1", fnPageDrawn("save.ok"));
    _roRun.m_fn_vClick("save-page-again", g_szSavePage);
    _roRun.m_fn_vWaitForControl("save-page-again-shown", "gamesave.table");
    _roRun.m_fn_vCheck("save-page-two-rows", fnSaveRows(2));

    // The career's save, chosen, is loaded in place of the game.
    _roRun.m_fn_vDo("choose-career", [](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("UiTest_ChooseSave", {"career7"});
    });
    _roRun.m_fn_vClick("load", "gamesave.load");
    _roRun.m_fn_vWaitForState("loaded", g_iPagesStateCalendar, 300);
    _roRun.m_fn_vWaitForControl("hub-again", g_szGameSection);

    // Out of the game, the main menu's loading screen lists both saves.
    _roRun.m_fn_vClick("game-section-to-leave", g_szGameSection);
    _roRun.m_fn_vClick("leave-entry", g_szLeaveEntry);
    _roRun.m_fn_vClick("to-main-menu", std::string(g_szLeaveEntry) + ".dialog.ok");
    _roRun.m_fn_vWaitForScreen("main-menu", "main_menu");
    _roRun.m_fn_vClick("load-game", "main.load_game");
    _roRun.m_fn_vWaitForState("loading-screen", g_iPagesStateLoadGame);
    _roRun.m_fn_vWaitForScreen("loading-screen-shown", "load_game");
    for (const char* szControl : {"load.table", "load.ok", "load.back"})
        _roRun.m_fn_vCheck(std::string("drawn-") + szControl, fnPageDrawn(szControl));
    _roRun.m_fn_vCheck("loading-screen-rows", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRows = _roHarness.m_fn_iCallScript("UiTest_TableRows", {"load.table"});
        return iRows == 2 ? "" : "the loading screen lists " + std::to_string(iRows) + " saves";
    });
    // The selected row (the first) and the one below it read on their rows' pictures.
    _roRun.m_fn_vCheck("loading-screen-selected-row-reads", fnTextStandsOut("load.table.r0.c0", g_dSmallTextContrast));
    _roRun.m_fn_vCheck("loading-screen-other-row-reads", fnTextStandsOut("load.table.r1.c0", g_dSmallTextContrast));
}

} // namespace
