// The walks from the main menu through a new game to its start, the program tests play on the
// real devices and on the null ones: the mode, the manager's name (names a file cannot take
// refused), the loading of the game, a season's races, a race game's race or a tour of the
// player's own, the team, the desk and the start. The game database is read beside the menus to
// know what they should show.
#pragma once

#include "MenuWalk.h"

#include "app/GameVazuvav.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "services/ResourceManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int g_iKeyBack = 0x08;
constexpr int g_iStateModeChoice = 8;
constexpr int g_iStateNewGame = 11;
constexpr int g_iStateCareerTeam = 13;
constexpr int g_iStateSeasonRaces = 15;
constexpr int g_iStateSeasonTeam = 16;
constexpr int g_iStateRaceChoice = 19;
constexpr int g_iStateRaceTeam = 20;
constexpr int g_iStateDesk = 21;
constexpr int g_iStateRaceDay = 28;
constexpr int g_iStateCalendar = 29;
constexpr int g_iCustomTourFolder = 15;
// The loading of a game opens the game database and its manager: more frames than a screen.
constexpr int g_iLoadingFrames = 600;

// The game database the program runs on (null before a game is made).
DBS_CDatabaseData* fnGameDatabase(AppTestkit_CProgramHarness& _roRun)
{
    Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
    return poGame != nullptr ? poGame->m_fn_poGetServerDatabase() : nullptr;
}

int fnGameInt(AppTestkit_CProgramHarness& _roRun, int _iColumn, int _iRow)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    return poDatabase != nullptr ? DBS_CAccessor(poDatabase, _iColumn).iGet(EROW_Index, _iRow) : 0;
}

// The teams a player may run: active, neither a pool of riders nor a national team.
std::vector<int> fnPlayableTeams(AppTestkit_CProgramHarness& _roRun)
{
    std::vector<int> aiTeams;
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return aiTeams;
    DBS_CAccessor oKey(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oState(poDatabase, DYN_team_fkIDteam_state);
    DBS_CAccessor oNational(poDatabase, DYN_team_gene_b_national);
    for (int i = 0; i < oKey.GetNumRows(); ++i)
    {
        const int iTeam = oKey.iGet(EROW_Index, i);
        if (oState.iGet(EROW_Index, i) == 1 && oNational.iGet(EROW_Index, i) == 0 && iTeam != DYN_team_LOOSER_TEAM &&
            iTeam != DYN_team_YOUNG_FREE_RIDERS)
            aiTeams.push_back(iTeam);
    }
    return aiTeams;
}

int fnTeamRiders(AppTestkit_CProgramHarness& _roRun, int _iTeam)
{
    DBS_CAccessor oTeam(fnGameDatabase(_roRun), DYN_cyclist_fkIDteam);
    int iRiders = 0;
    for (int i = 0; i < oTeam.GetNumRows(); ++i)
        iRiders += oTeam.iGet(EROW_Index, i) == _iTeam ? 1 : 0;
    return iRiders;
}

// The race of the game's stage (0 before one is chosen).
int fnGameRace(AppTestkit_CProgramHarness& _roRun)
{
    const int iStage = fnGameInt(_roRun, GAM_config_fkIDstage, 0);
    return iStage > 0 ? DBS_CAccessor(fnGameDatabase(_roRun), STA_stage_fkIDrace).iGet(EROW_Key, iStage) : 0;
}

// Whether the team rides the race: an invitation it rides on names it.
bool fnRidesRace(AppTestkit_CProgramHarness& _roRun, int _iTeam, int _iRace)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return false;
    DBS_CAccessor oTeam(poDatabase, DYN_team_race_fkIDteam);
    DBS_CAccessor oRace(poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oState(poDatabase, DYN_team_race_fkIDinvitation_state);
    DBS_CAccessor oRides(poDatabase, STA_invitation_state_gene_b_dorace);
    for (int i = 0; i < oTeam.GetNumRows(); ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam && oRace.iGet(EROW_Index, i) == _iRace)
            return oRides.iGet(EROW_Key, oState.iGet(EROW_Index, i)) != 0;
    return false;
}

AppTestkit_CProgramHarness::FCheck fnStateIs(int _iState)
{
    return [_iState](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iGetState() == _iState ? "" : "the state is " + std::to_string(_roRun.m_fn_iGetState());
    };
}

AppTestkit_CProgramHarness::FCheck fnTableRows(const std::string& _strTable, std::function<int(AppTestkit_CProgramHarness&)> _fnExpected)
{
    return [_strTable, _fnExpected](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRows = _roRun.m_fn_iCallScript("UiTest_TableRows", {_strTable});
        const int iExpected = _fnExpected(_roRun);
        return iRows == iExpected ? "" : "\"" + _strTable + "\" shows " + std::to_string(iRows) + " rows, not " + std::to_string(iExpected);
    };
}

// What a walk learns on the way: the team chosen, the frames drawn under the loading screen,
// the date the calendar's first screen shows.
struct SNewGame
{
    int m_iTeam = 0;
    int m_iLoadingFrames = 0;
    int m_iFirstHubDate = 0;
};

// Counts the frames drawn with the loading screen up.
void fnWatchLoading(AppTestkit_CProgramHarness& _roRun, SNewGame* _poGame)
{
    _roRun.m_fn_vSetFrameWatcher([_poGame](AppTestkit_CProgramHarness& _roHarness) {
        if (_roHarness.m_fn_poFindControl("loading.bar") != nullptr)
            ++_poGame->m_iLoadingFrames;
    });
}

// From the title to the new game of a mode, the manager named "Test".
void fnAddNewGame(AppTestkit_CProgramHarness& _roRun, const std::string& _strMode, bool _bBadNames = false)
{
    _roRun.m_fn_vWaitForState("title", g_iStateTitle);
    _roRun.m_fn_vKey("title-key", g_iKeyReturn);
    _roRun.m_fn_vWaitForScreen("main-menu", "main_menu");
    _roRun.m_fn_vClick("new-game", "main.new_game");
    _roRun.m_fn_vWaitForScreen("mode-choice", "mode_choice");
    _roRun.m_fn_vCheck("mode-choice-fits", fnNoOverflow());
    _roRun.m_fn_vClick("mode", "mode." + _strMode);
    _roRun.m_fn_vWaitForScreen("new-game-screen", "new_game");
    _roRun.m_fn_vCheck("new-game-fits", fnNoOverflow());
    _roRun.m_fn_vClick("name-field", "newgame.name");
    if (_bBadNames)
    {
        // A name no file may take is refused with its reason, the screen kept.
        for (const std::string& strName : {std::string("a/b"), std::string(".."), std::string("x:y"), std::string("a\\b"),
                                           std::string("<?>"), std::string("")})
        {
            const std::string strStep = "bad-name[" + strName + "]";
            _roRun.m_fn_vType(strStep, strName);
            _roRun.m_fn_vClick(strStep + "-next", "newgame.next");
            _roRun.m_fn_vWaitForControl(strStep + "-refused", "newgame.refused.ok");
            _roRun.m_fn_vCheck(strStep + "-kept", fnStateIs(g_iStateNewGame));
            _roRun.m_fn_vClick(strStep + "-ok", "newgame.refused.ok");
            _roRun.m_fn_vWaitForControl(strStep + "-closed", "newgame.refused.ok", false);
            _roRun.m_fn_vClick(strStep + "-field", "newgame.name");
            for (std::size_t i = 0; i < strName.size(); ++i)
                _roRun.m_fn_vKey(strStep + "-erase", g_iKeyBack);
        }
    }
    _roRun.m_fn_vType("name", "Test");
    _roRun.m_fn_vClick("next", "newgame.next");
}

// The pixels of a rectangle (from the window's top) of a frame kept earlier (read back from its
// bottom row up) that stand out from the rectangle's commonest colour.
int fnLitInFrame(const std::vector<std::uint32_t>& _rauiFrame, int _iWidth, const AppTestkit_SFrameRect& _roRect)
{
    std::vector<std::uint32_t> auiRegion;
    const int iHeight = _iWidth > 0 ? static_cast<int>(_rauiFrame.size()) / _iWidth : 0;
    for (int iY = std::max(0, _roRect.m_iY); iY < std::min(iHeight, _roRect.m_iY + _roRect.m_iHeight); ++iY)
        for (int iX = std::max(0, _roRect.m_iX); iX < std::min(_iWidth, _roRect.m_iX + _roRect.m_iWidth); ++iX)
            auiRegion.push_back(_rauiFrame[static_cast<std::size_t>(iHeight - 1 - iY) * static_cast<std::size_t>(_iWidth) + static_cast<std::size_t>(iX)] &
                                0xFFFFFFu);
    std::map<std::uint32_t, int> mapiColours;
    for (std::uint32_t uiPixel : auiRegion)
        ++mapiColours[uiPixel];
    if (mapiColours.empty())
        return 0;
    const std::uint32_t uiCommonest =
        std::max_element(mapiColours.begin(), mapiColours.end(), [](const auto& _roA, const auto& _roB) { return _roA.second < _roB.second; })->first;
    int iLit = 0;
    for (std::uint32_t uiPixel : auiRegion)
        for (int iShift : {0, 8, 16})
            if (std::abs(static_cast<int>((uiPixel >> iShift) & 0xFFu) - static_cast<int>((uiCommonest >> iShift) & 0xFFu)) > 24)
            {
                ++iLit;
                break;
            }
    return iLit;
}

// A top bar shows the game table's date (its day is kept in *_piDate when asked).
AppTestkit_CProgramHarness::FCheck fnShowsGameDate(const std::string& _strControl, int* _piDate = nullptr)
{
    return [_strControl, _piDate](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::time_t iDate = fnGameInt(_roHarness, GAM_config_gene_i_current_date, 0);
        if (_piDate != nullptr)
            *_piDate = static_cast<int>(iDate);
        std::tm oDay{};
        gmtime_r(&iDate, &oDay);
        char szDate[48];
        std::snprintf(szDate, sizeof(szDate), "%02d/%02d/%04d", oDay.tm_mday, oDay.tm_mon + 1, oDay.tm_year + 1900);
        const std::string strShown = _roHarness.m_fn_strControlText(_strControl);
        return strShown == szDate ? "" : "\"" + _strControl + "\" shows the date " + strShown + " on the game's " + szDate;
    };
}

// The team choice: the list holds the teams a player may run; the last of them (in a race game,
// the last that rides its race), clicked, shows its jersey and its riders; chosen, the game's
// user runs it. In a race game, the list marks the teams its race invited; a team it did not
// invite is said not to ride it and is refused when chosen.
void fnAddTeamChoice(AppTestkit_CProgramHarness& _roRun, int _iState, SNewGame* _poGame)
{
    _roRun.m_fn_vWaitForState("team-choice", _iState, g_iLoadingFrames);
    _roRun.m_fn_vWaitForScreen("team-choice-screen", "team_choice");
    _roRun.m_fn_vCheck("team-rows", fnTableRows("team.list", [](AppTestkit_CProgramHarness& _roHarness) {
        return static_cast<int>(fnPlayableTeams(_roHarness).size());
    }));
    // Before a team is picked the panel shows none of a team's details: no flag where the
    // team's flag comes once it is picked.
    auto pauiBeforeThePick = std::make_shared<std::vector<std::uint32_t>>();
    _roRun.m_fn_vDo("frame-before-the-pick", [pauiBeforeThePick](AppTestkit_CProgramHarness& _roHarness) {
        *pauiBeforeThePick = _roHarness.m_fn_rauiGetFrame();
    });
    if (_iState == g_iStateRaceTeam)
    {
        _roRun.m_fn_vCheck("race-invites", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            const int iRace = fnGameRace(_roHarness);
            int iRiding = 0;
            for (const int iTeam : fnPlayableTeams(_roHarness))
                iRiding += fnRidesRace(_roHarness, iTeam, iRace) ? 1 : 0;
            return iRiding > 0 ? "" : "race " + std::to_string(iRace) + " invited no team a player may run";
        });
        // The list marks the teams the race invited, and only those.
        _roRun.m_fn_vCheck("race-invites-marked", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            const int iRace = fnGameRace(_roHarness);
            int iRiding = 0;
            for (const int iTeam : fnPlayableTeams(_roHarness))
                iRiding += fnRidesRace(_roHarness, iTeam, iRace) ? 1 : 0;
            const int iMarked = _roHarness.m_fn_iCallScript("UiTest_TeamsMarkedInvited");
            return iMarked == iRiding ? "" : std::to_string(iMarked) + " teams marked invited, " + std::to_string(iRiding) + " ride the race";
        });
        // A team the race did not invite, when there is one: said, then refused.
        auto piOutsider = std::make_shared<int>(0);
        _roRun.m_fn_vDo("outsider-pick", [piOutsider](AppTestkit_CProgramHarness& _roHarness) {
            const int iRace = fnGameRace(_roHarness);
            for (const int iTeam : fnPlayableTeams(_roHarness))
                if (!fnRidesRace(_roHarness, iTeam, iRace))
                    *piOutsider = iTeam;
            if (*piOutsider != 0)
                _roHarness.m_fn_iCallScript("UiTest_ChooseTeam", {std::to_string(*piOutsider)});
        });
        _roRun.m_fn_vWaitFrames("outsider-shown", 1);
        _roRun.m_fn_vCheck("outsider-said", [piOutsider](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            const bool bSaid = !_roHarness.m_fn_strControlText("team.rides").empty();
            return bSaid == (*piOutsider != 0) ? "" : "team " + std::to_string(*piOutsider) + (bSaid ? " is" : " is not") + " said not to ride";
        });
        _roRun.m_fn_vClickOn(
            "outsider-choose", [piOutsider](AppTestkit_CProgramHarness&) { return *piOutsider != 0 ? std::string("team.choose") : std::string(); },
            [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
                if (_roHarness.m_fn_iGetState() != g_iStateRaceTeam)
                    return "the team choice was left";
                return _roHarness.m_fn_poFindControl("team.refused.ok") != nullptr ? "" : "the team was not refused";
            });
        _roRun.m_fn_vClickOn("outsider-ok", [piOutsider](AppTestkit_CProgramHarness&) {
            return *piOutsider != 0 ? std::string("team.refused.ok") : std::string();
        });
        _roRun.m_fn_vWaitForControl("outsider-closed", "team.refused.ok", false);
    }
    _roRun.m_fn_vDo("team-pick", [_poGame, _iState](AppTestkit_CProgramHarness& _roHarness) {
        std::vector<int> aiTeams = fnPlayableTeams(_roHarness);
        if (_iState == g_iStateRaceTeam)
        {
            const int iRace = fnGameRace(_roHarness);
            std::erase_if(aiTeams, [&](int _iTeam) { return !fnRidesRace(_roHarness, _iTeam, iRace); });
        }
        _poGame->m_iTeam = aiTeams.empty() ? 0 : aiTeams.back();
        _roHarness.m_fn_iCallScript("UiTest_ChooseTeam", {std::to_string(_poGame->m_iTeam)});
    });
    _roRun.m_fn_vCheck("team-rides", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strSaid = _roHarness.m_fn_strControlText("team.rides");
        return strSaid.empty() ? "" : "the team chosen is said not to ride: \"" + strSaid + "\"";
    });
    _roRun.m_fn_vWaitFrames("team-shown", 1);
    _roRun.m_fn_vCheck("team-riders", fnTableRows("team.riders", [_poGame](AppTestkit_CProgramHarness& _roHarness) {
        return fnTeamRiders(_roHarness, _poGame->m_iTeam);
    }));
    _roRun.m_fn_vCheck("team-name-lit", fnHoldsText("team.name"));
    _roRun.m_fn_vCheck("flag-once-picked", [pauiBeforeThePick](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        AppTestkit_SFrameRect oFlag;
        if (!_roHarness.m_fn_bControlRect("team.flag", &oFlag))
            return "no flag";
        if (!_roHarness.m_fn_bIsReal())
            return "";
        if (_roHarness.m_fn_iLitPixels(oFlag) < 20)
            return "the team's flag is not drawn";
        const int iBefore = fnLitInFrame(*pauiBeforeThePick, _roHarness.m_fn_iGetWidth(), oFlag);
        return iBefore < 5 ? "" : "a flag showed before any team was picked (" + std::to_string(iBefore) + " pixels)";
    });
    _roRun.m_fn_vCheck("team-jersey", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iHeights = _roHarness.m_fn_iCallScript("UiTest_CanvasHeights", {"team.jersey"});
        return iHeights > 0 ? fnHoldsText("team.jersey")(_roHarness) : "no jersey shown";
    });
    _roRun.m_fn_vCheck("team-choice-fits", fnNoOverflow());
    _roRun.m_fn_vClick("choose", "team.choose");
    _roRun.m_fn_vWaitForState("desk", g_iStateDesk);
    _roRun.m_fn_vWaitForScreen("desk-screen", "desk");
    _roRun.m_fn_vCheck("desk-fits", fnNoOverflow());
    _roRun.m_fn_vCheck("team-given", [_poGame](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        DBS_CDatabaseData* poDatabase = fnGameDatabase(_roHarness);
        const int iTeam = _poGame->m_iTeam;
        const int iUser = fnGameInt(_roHarness, GAM_user_ID, 0);
        if (fnGameInt(_roHarness, GAM_user_fkIDteam, 0) != iTeam)
            return "the user's team is " + std::to_string(fnGameInt(_roHarness, GAM_user_fkIDteam, 0)) + ", not " + std::to_string(iTeam);
        if (DBS_CAccessor(poDatabase, DYN_team_fkIDuser).iGet(EROW_Key, iTeam) != iUser ||
            DBS_CAccessor(poDatabase, DYN_team_fkIDuser_duplicate).iGet(EROW_Key, iTeam) != iUser)
            return "team " + std::to_string(iTeam) + " does not name the user " + std::to_string(iUser);
        return "";
    });
    _roRun.m_fn_vCheck("desk-team-lit", fnHoldsText("desk.team"));
    _roRun.m_fn_vCheck("desk-date", fnShowsGameDate("desk.top.date"));
}

// Starts the game from the desk: the state it reaches and the game's mode.
void fnAddStart(AppTestkit_CProgramHarness& _roRun, int _iState, int _iMode)
{
    _roRun.m_fn_vClick("start", "desk.start");
    _roRun.m_fn_vWaitForState("started", _iState, g_iLoadingFrames);
    _roRun.m_fn_vCheck("mode", [_iMode](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iMode = fnGameInt(_roHarness, GAM_config_gene_i_game_mode, 0);
        return iMode == _iMode ? "" : "the game's mode is " + std::to_string(iMode);
    });
}

// A race game up to its race choice.
[[maybe_unused]] void fnAddRaceChoice(AppTestkit_CProgramHarness& _roRun)
{
    fnAddNewGame(_roRun, "2");
    _roRun.m_fn_vWaitForState("race-choice", g_iStateRaceChoice, g_iLoadingFrames);
    _roRun.m_fn_vWaitForScreen("race-choice-screen", "race_choice");
}

// A canvas shows a height profile: its columns reach more than one height in its texture and, on
// the real devices, its place on the frame is not of one colour. The frame's region is kept
// into *_pauiRegion when asked.
AppTestkit_CProgramHarness::FCheck fnShowsProfile(const std::string& _strCanvas, std::vector<std::uint32_t>* _pauiRegion = nullptr)
{
    return [_strCanvas, _pauiRegion](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iHeights = _roRun.m_fn_iCallScript("UiTest_CanvasHeights", {_strCanvas});
        if (iHeights < 2)
            return "\"" + _strCanvas + "\" reaches " + std::to_string(iHeights) + " heights";
        AppTestkit_SFrameRect oRect;
        if (!_roRun.m_fn_bControlRect(_strCanvas, &oRect))
            return "no control \"" + _strCanvas + "\"";
        if (!_roRun.m_fn_bIsReal())
            return "";
        const std::vector<std::uint32_t> auiRegion = _roRun.m_fn_auiGetRegion(oRect);
        std::vector<std::uint32_t> auiColours(auiRegion);
        std::sort(auiColours.begin(), auiColours.end());
        const auto iColours = std::unique(auiColours.begin(), auiColours.end()) - auiColours.begin();
        if (_pauiRegion != nullptr)
            *_pauiRegion = auiRegion;
        return iColours >= 8 ? "" : "\"" + _strCanvas + "\" shows " + std::to_string(iColours) + " colours";
    };
}

// Race 100 chosen, each of its three stages clicked shows its profile; on the real devices
// each stage's picture differs from the one before.
[[maybe_unused]] void fnAddRaceProfiles(AppTestkit_CProgramHarness& _roRun, std::vector<std::vector<std::uint32_t>>* _paauiRegions)
{
    _roRun.m_fn_vDo("race-100", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("UiTest_ChooseRace", {"100"}); });
    _roRun.m_fn_vCheck("race-100-stages", fnTableRows("race.stages", [](AppTestkit_CProgramHarness&) { return 3; }));
    _paauiRegions->resize(3);
    for (int iPosition = 0; iPosition < 3; ++iPosition)
    {
        const std::string strStep = "stage-" + std::to_string(iPosition + 1);
        _roRun.m_fn_vDo(strStep, [iPosition](AppTestkit_CProgramHarness& _roHarness) {
            _roHarness.m_fn_iCallScript("UiTest_ChooseStage", {std::to_string(iPosition)});
        });
        _roRun.m_fn_vWaitFrames(strStep + "-drawn", 1);
        _roRun.m_fn_vCheck(strStep + "-profile", fnShowsProfile("race.stages.profile", &(*_paauiRegions)[static_cast<std::size_t>(iPosition)]));
    }
}

// The race the team rides next: of the races an invitation it rides on names, the one whose
// stage comes first from today on (0 for none).
int fnNextRiddenRace(AppTestkit_CProgramHarness& _roRun, int _iTeam)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    const int iToday = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
    DBS_CAccessor oStageDate(poDatabase, STA_stage_gene_i_computed_date);
    DBS_CAccessor oStageRace(poDatabase, STA_stage_fkIDrace);
    int iNextDate = 0;
    int iNextRace = 0;
    for (int i = 0; i < oStageDate.GetNumRows(); ++i)
    {
        const int iDate = oStageDate.iGet(EROW_Index, i);
        const int iRace = oStageRace.iGet(EROW_Index, i);
        // The day's noon against the stage's day: a stage of today is ahead.
        if (iDate + 43200 >= iToday && (iNextRace == 0 || iDate < iNextDate) && fnRidesRace(_roRun, _iTeam, iRace))
        {
            iNextDate = iDate;
            iNextRace = iRace;
        }
    }
    return iNextRace;
}

// The calendar's first screen shows the game its start made: the date of the game table, the
// race the team was entered in by the season's inscriptions, the form the riders start with.
void fnAddFirstHub(AppTestkit_CProgramHarness& _roRun, SNewGame* _poGame)
{
    _roRun.m_fn_vWaitForScreen("first-hub", "hub");
    _roRun.m_fn_vCheck("first-hub-date", fnShowsGameDate("hub.bar.date", &_poGame->m_iFirstHubDate));
    _roRun.m_fn_vCheck("first-hub-next-race", [_poGame](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRace = fnNextRiddenRace(_roHarness, _poGame->m_iTeam);
        if (iRace == 0)
            return "team " + std::to_string(_poGame->m_iTeam) + " was entered in no race by the career's start";
        const std::string strRace = DBS_CAccessor(fnGameDatabase(_roHarness), STA_race_gene_sz_name).szGet(EROW_Key, iRace);
        const std::string strShown = _roHarness.m_fn_strControlText("hub.next.race");
        return strShown == strRace ? "" : "the hub reads \"" + strShown + "\" for the team's next race, " + strRace;
    });
    _roRun.m_fn_vCheck("first-hub-form", [_poGame](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        DBS_CDatabaseData* poDatabase = fnGameDatabase(_roHarness);
        DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
        DBS_CAccessor oForm(poDatabase, DYN_cyclist_fitness_f_forme);
        double dSum = 0.0;
        int iRiders = 0;
        for (int i = 0; i < oTeam.GetNumRows(); ++i)
            if (oTeam.iGet(EROW_Index, i) == _poGame->m_iTeam)
            {
                const float fForm = oForm.fGet(EROW_Index, i);
                if (fForm < 20.0f || fForm > 100.0f)
                    return "a rider starts the career with the form " + std::to_string(fForm);
                dSum += fForm;
                ++iRiders;
            }
        char szMean[16];
        std::snprintf(szMean, sizeof(szMean), "%.1f", iRiders > 0 ? dSum / iRiders : 0.0);
        const std::string strShown = _roHarness.m_fn_strControlText("hub.team.form");
        return strShown == szMean ? "" : "the hub shows the form " + strShown + " for the riders' " + szMean;
    });
}

// The day turns the run log holds.
[[maybe_unused]] int fnDayTurnsLogged(const std::string& _strLog)
{
    int iTurns = 0;
    for (std::size_t uiAt = _strLog.find("start day turn..."); uiAt != std::string::npos; uiAt = _strLog.find("start day turn...", uiAt + 1))
        ++iTurns;
    return iTurns;
}

// The days a career turns at its calendar's start, watched at each report of a day turn: the
// frames shown meanwhile, with the loading screen's step and, on the real devices, its bar's
// fill in each. The first report waits long enough for a frame to be due, and so does the first
// report after that frame, so that two frames fall on different days whatever the machine.
class CCalendarStartWatch
{
public:
    explicit CCalendarStartWatch(AppTestkit_CProgramHarness& _roRun) : m_roRun(_roRun)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CCalendarStartWatch::m_fn_iUpdate);
        Reg_fnConnect(UpdateProgress(), &m_oSlot);
    }
    ~CCalendarStartWatch() { Reg_fnDisconnect(UpdateProgress(), &m_oSlot); }
    CCalendarStartWatch(const CCalendarStartWatch&) = delete;
    CCalendarStartWatch& operator=(const CCalendarStartWatch&) = delete;

    // "" when the loading screen was shown, its step kept and its bar moving, while the days
    // turned; else what was seen.
    std::string m_fn_strCheck() const
    {
        if (m_iReports == 0)
            return "no day was turned at the calendar's start";
        std::string strSeen = std::to_string(m_astrSteps.size()) + " frames shown while the days turned (" + std::to_string(m_iReports) +
                              " reports); steps:";
        for (const std::string& rstrStep : m_astrSteps)
            strSeen += " \"" + rstrStep + "\"";
        strSeen += "; fills:";
        for (int iFill : m_aiFills)
            strSeen += " " + std::to_string(iFill);
        if (m_astrSteps.size() < 2)
            return strSeen;
        for (const std::string& rstrStep : m_astrSteps)
            if (rstrStep.empty() || rstrStep != m_astrSteps.front())
                return "the loading screen's step is missing or changes: " + strSeen;
        if (!m_aiFills.empty())
        {
            for (std::size_t i = 1; i < m_aiFills.size(); ++i)
                if (m_aiFills[i] < m_aiFills[i - 1])
                    return "the loading bar went back: " + strSeen;
            if (m_aiFills.back() <= m_aiFills.front() || m_aiFills.front() < 0)
                return "the loading bar did not move: " + strSeen;
        }
        return "";
    }

private:
    int m_fn_iUpdate(int, int, float, float, const char*)
    {
        Game_Vazuvav* poGame = m_roRun.m_fn_roGetParts().m_poGame;
        if (poGame == nullptr)
            return 0;
        ++m_iReports;
        const int iFrames = poGame->m_fn_iGetFramesPresented();
        const bool bNewFrame = m_iLast >= 0 && iFrames > m_iLast;
        if (bNewFrame)
            m_fn_vReadFrame();
        const bool bWait = m_iLast < 0 || (bNewFrame && m_astrSteps.size() == 1);
        m_iLast = iFrames;
        if (bWait)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 0;
    }

    // The frame last shown: the loading screen's step, and the columns of its bar that differ
    // from the track's colour at its right end (-1 without a bar).
    void m_fn_vReadFrame()
    {
        m_astrSteps.push_back(m_roRun.m_fn_poFindControl("loading.bar") != nullptr ? m_roRun.m_fn_strControlText("loading.text") : "");
        AppTestkit_SFrameRect oBar;
        if (!m_roRun.m_fn_bIsReal())
            return;
        if (!m_roRun.m_fn_bControlRect("loading.bar", &oBar))
        {
            m_aiFills.push_back(-1);
            return;
        }
        const int iY = oBar.m_iY + oBar.m_iHeight / 2;
        const std::uint32_t uiTrack = m_roRun.m_fn_uiGetPixel(oBar.m_iX + oBar.m_iWidth - 6, iY);
        int iFill = 0;
        for (int iX = oBar.m_iX + 4; iX < oBar.m_iX + oBar.m_iWidth - 6; ++iX)
        {
            const std::uint32_t uiPixel = m_roRun.m_fn_uiGetPixel(iX, iY);
            int iDifference = 0;
            for (int iShift : {0, 8, 16})
                iDifference = std::max(iDifference, std::abs(static_cast<int>((uiPixel >> iShift) & 0xFFu) -
                                                             static_cast<int>((uiTrack >> iShift) & 0xFFu)));
            iFill += iDifference > 24 ? 1 : 0;
        }
        m_aiFills.push_back(iFill);
    }

    AppTestkit_CProgramHarness& m_roRun;
    int m_iLast = -1;
    int m_iReports = 0;
    std::vector<std::string> m_astrSteps;
    std::vector<int> m_aiFills;
    Reg_CSlot<int(int, int, float, float, const char*)> m_oSlot;
};

// A career: the mode, the manager's name (bad ones first when asked), the loading, the team,
// the desk and its team's roster, the calendar and its first screen.
[[maybe_unused]] void fnAddCareerWalk(AppTestkit_CProgramHarness& _roRun, SNewGame* _poGame, bool _bBadNames)
{
    fnWatchLoading(_roRun, _poGame);
    fnAddNewGame(_roRun, "1", _bBadNames);
    fnAddTeamChoice(_roRun, g_iStateCareerTeam, _poGame);
    // The desk's Team section: its first page is the chosen team's roster.
    _roRun.m_fn_vClick("desk-team-section", "section0");
    _roRun.m_fn_vWaitForControl("desk-team-entries", "section.item0");
    _roRun.m_fn_vClick("desk-riders", "section.item0");
    _roRun.m_fn_vWaitForControl("desk-roster", "roster.table");
    _roRun.m_fn_vCheck("desk-roster-rows", fnTableRows("roster.table", [_poGame](AppTestkit_CProgramHarness& _roHarness) {
        return fnTeamRiders(_roHarness, _poGame->m_iTeam);
    }));
    _roRun.m_fn_vCheck("desk-roster-fits", fnNoOverflow());
    // The riders the player looks at before the start have the form a season starts with.
    _roRun.m_fn_vCheck("desk-roster-form", [_poGame](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        DBS_CDatabaseData* poDatabase = fnGameDatabase(_roHarness);
        DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
        DBS_CAccessor oForm(poDatabase, DYN_cyclist_fitness_f_forme);
        for (int i = 0; i < oTeam.GetNumRows(); ++i)
            if (oTeam.iGet(EROW_Index, i) == _poGame->m_iTeam && (oForm.fGet(EROW_Index, i) < 20.0f || oForm.fGet(EROW_Index, i) > 50.0f))
                return "a rider of the new career has the form " + std::to_string(oForm.fGet(EROW_Index, i));
        return "";
    });
    _roRun.m_fn_vClick("desk-home", "section.home");
    _roRun.m_fn_vWaitForControl("desk-again", "desk.team");
    // The days turned from 1 January to the first stage show the loading screen over the desk,
    // its bar moving; the first hub shows uncovered.
    auto ppoStartWatch = std::make_shared<std::unique_ptr<CCalendarStartWatch>>();
    _roRun.m_fn_vDo("watch-the-start", [ppoStartWatch](AppTestkit_CProgramHarness& _roHarness) {
        *ppoStartWatch = std::make_unique<CCalendarStartWatch>(_roHarness);
    });
    fnAddStart(_roRun, g_iStateCalendar, 1);
    _roRun.m_fn_vCheck("start-under-the-loading-screen", [ppoStartWatch](AppTestkit_CProgramHarness&) -> std::string {
        const std::string strProblem = *ppoStartWatch != nullptr ? (*ppoStartWatch)->m_fn_strCheck() : "the start was not watched";
        ppoStartWatch->reset();
        return strProblem;
    });
    fnAddFirstHub(_roRun, _poGame);
    _roRun.m_fn_vCheck("first-hub-uncovered", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_poFindControl("loading.bar") == nullptr ? "" : "the loading screen stays over the first hub";
    });
}

} // namespace
