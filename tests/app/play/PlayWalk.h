// A player's game in two lives of the program, the steps the play tests run on the real devices
// and on the null ones. The first life begins a career through the menus (the manager's name,
// a team invited to the season's first race), offers a free sprinter his wishes, plans three
// riders' training, plays thirty days with "Continue" and "Next race" (each race of the team
// prepared with the rules' roster and simulated, its results read), confirms the signing when
// its news comes, saves the game and quits. The second life loads that save from the main menu,
// finds the game as it was left and plays two days more. Every step is a click, a key or typed
// text; the game's database is read beside the menus to know what they should show.
#pragma once

#include "../HubWalk.h"
#include "../SaveSteps.h"

#include "app/GameVazuvav.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int g_iPlayDays = 30;
constexpr int g_iPlayLoadGame = 9;
constexpr int g_iPlayCareerTeam = 13;
constexpr int g_iPlayDesk = 21;
// The loading of a game opens the game database and its manager: more frames than a screen.
constexpr int g_iPlayLoadingFrames = 900;
constexpr int g_iPlayTrainedRiders = 3;
constexpr int g_iPlayRounds = 70;
// The rows a list is scrolled by at most to find a row.
constexpr int g_iPlayListScrolls = 60;
constexpr int g_iPlaySprinterItem = 4;
constexpr int g_iPlayFreeRidersItem = 1;
// The results' rows checked against the classification.
constexpr int g_iPlayResultRows = 5;
constexpr const char* g_szPlaySave = "Career1";
// The sections of a career's hub and their entries.
constexpr const char* g_szPlayTeamSection = "section0";
constexpr const char* g_szPlayTransferSection = "section2";
constexpr const char* g_szPlayGameSection = "section6";
constexpr const char* g_szPlayTrainingEntry = "section.item2";
constexpr const char* g_szPlayMarketEntry = "section.item0";
constexpr const char* g_szPlayNegotiationsEntry = "section.item1";
constexpr const char* g_szPlayQuitEntry = "section.item3";

// The play test's own queries, beside the season's.
inline std::string fnPlayScripts(const std::filesystem::path& _oFolder)
{
    namespace fs = std::filesystem;
    fs::remove_all(_oFolder);
    const std::string strScripts = fnWriteSeasonScripts(_oFolder);
    fs::copy_file(VZV_PLAY_TEST_SCRIPT, _oFolder / "play_test.cn");
    std::ofstream(_oFolder / "tq.cnd", std::ios::app) << "include \"play_test.cn\"\n";
    return strScripts;
}

// A life of the program on the play's run folder (kept between the lives), its frames under
// the artefacts' "play/<life>".
inline AppTestkit_SHarnessSetup fnPlaySetup(const std::filesystem::path& _oScratch, const std::string& _strRunFolder, const char* _szLife)
{
    AppTestkit_SHarnessSetup oSetup;
    oSetup.m_strInstallFolder = VZV_GAME_DIR;
    oSetup.m_strScriptsFolder = fnPlayScripts(_oScratch / "scripts");
    oSetup.m_strRunFolder = _strRunFolder;
    oSetup.m_strArtefactsFolder = std::string(VZV_ARTEFACTS_DIR) + "/play/" + _szLife;
    oSetup.m_uiSeed = 11;
    oSetup.m_astrArguments = {"-noassert", "-english"};
    oSetup.m_iMaxFrames = 20000;
    return oSetup;
}

// The run folder both lives share: made again by the first, left for the second.
inline std::string fnPlayRunFolder(const char* _szTwin)
{
    const char* szTemporary = std::getenv("TMPDIR");
    const std::string strBase = szTemporary != nullptr && *szTemporary != '\0' ? szTemporary : "/tmp";
    return strBase + "/" + VZV_PLAY_RUN_NAME + "-" + _szTwin;
}

inline int fnPlayInt(AppTestkit_CProgramHarness& _roRun, const char* _szFunction, const std::vector<std::string>& _astrArguments = {})
{
    return _roRun.m_fn_iCallScript(_szFunction, _astrArguments);
}

inline int fnPlayCell(AppTestkit_CProgramHarness& _roRun, const std::string& _strPath, int _iKey)
{
    return fnPlayInt(_roRun, "PlayTest_Int", {_strPath, std::to_string(_iKey)});
}

inline int fnPlayFloat100(AppTestkit_CProgramHarness& _roRun, const std::string& _strPath, int _iKey)
{
    return fnPlayInt(_roRun, "PlayTest_Float100", {_strPath, std::to_string(_iKey)});
}

inline int fnPlayCount(const std::string& _strText, const std::string& _strWhat)
{
    int iCount = 0;
    for (std::size_t uiAt = _strText.find(_strWhat); uiAt != std::string::npos; uiAt = _strText.find(_strWhat, uiAt + 1))
        ++iCount;
    return iCount;
}

// A training plan as chosen on the page.
struct SPlayTraining
{
    int m_iRider = 0;
    int m_iTrainer = 0;
    int m_iExercise = 0;
    int m_iPercentage = 0;
};

// What the first life learns as it goes, and the second one checks.
struct SPlayCareer
{
    int m_iTeam = 0;
    int m_iRider = 0;
    int m_iOffer = 0;
    bool m_bConfirmed = false;
    int m_iConfirmStep = 0;
    std::vector<SPlayTraining> m_aoTraining;
    int m_iDate = 0;
    int m_iRacesSimulated = 0;
    int m_iSavedDate = 0;
    int m_iSavedStage = 0;
    // The presses of the days, each after its day and state, for a failure to name.
    std::string m_strPresses;
    std::vector<std::string> m_astrProblems;
    // Each team's UCI points as the points tables give them: those it held when the career
    // began, and every classified stage's since (the stages counted).
    std::map<int, int> m_mapTeamPoints;
    std::set<int> m_setScoredStages;
};

// The race whose riders of one team finish together and share one entry of the points lists.
constexpr int g_iPlayTeamTimeTrialRace = 84;
constexpr int g_iPlayFirstDivision = 10;
constexpr int g_iPlayTeamScorers = 3;

inline DBS_CDatabaseData* fnPlayDatabase(AppTestkit_CProgramHarness& _roRun)
{
    Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
    return poGame != nullptr ? poGame->m_fn_poGetServerDatabase() : nullptr;
}

// The UCI points the points table of the race's class gives each team for a classified stage:
// each bonus row of the class (a row of the final classification at the race's last stage only)
// walks its ranks; a rider counts for his team at his first award of the row, of either kind,
// and the team takes the UCI points of its first three scorers of the row. A class with the
// pro-tour flag pays UCI points to riders of first-division teams only, one without to the
// others. In the team time trial the riders of a team share one entry, divided by the riders
// per team, and the walk ends at the first rank no row holds.
inline std::map<int, int> fnPlayStagePoints(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    std::map<int, int> mapPoints;
    const int iRace = DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    const int iClass = DBS_CAccessor(_poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, iRace);
    const bool bFlag = DBS_CAccessor(_poDatabase, STA_UCI_class_gene_i_pro_tour).iGet(EROW_Key, iClass) != 0;
    const bool bLastStage = DBS_CAccessor(_poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) == _iStage;
    const bool bTeamTrial = iRace == g_iPlayTeamTimeTrialRace;
    const int iDivisor = bTeamTrial ? std::max(1, DBS_CAccessor(_poDatabase, STA_race_gene_i_riders_per_team).iGet(EROW_Key, iRace)) : 1;
    DBS_CAccessor oBonusClass(_poDatabase, STA_UCI_bonus_fkIDUCI_class);
    DBS_CAccessor oSource(_poDatabase, STA_UCI_bonus_gene_i_source);
    DBS_CAccessor oKind(_poDatabase, STA_UCI_bonus_gene_i_classification);
    DBS_CAccessor oUCI(_poDatabase, STA_UCI_bonus_gene_li_points_UCI);
    DBS_CAccessor oSuperPrestige(_poDatabase, STA_UCI_bonus_gene_li_points_superprestige);
    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oDivision(_poDatabase, DYN_team_fkIDdivision);
    for (int iBonus = 0; iBonus < oBonusClass.GetNumRows(); ++iBonus)
    {
        const int iSource = oSource.iGet(EROW_Index, iBonus);
        if (oBonusClass.iGet(EROW_Index, iBonus) != iClass || iSource < 2 || iSource > 4 || (iSource == 4 && !bLastStage))
            continue;
        const bool bStageRows = iSource == 2;
        const int iOwner = bStageRows ? _iStage : iRace;
        const int iKind = oKind.iGet(EROW_Index, iBonus);
        // The rider of each rank of the classification (the first row of a rank).
        std::map<int, int> mapRiderAt;
        DBS_CAccessor oOwner(_poDatabase, bStageRows ? DYN_classification_stage_vab5_fkIDstage : DYN_classification_race_vab5_fkIDrace);
        DBS_CAccessor oRowKind(_poDatabase,
                               bStageRows ? DYN_classification_stage_vab5_fkIDclassification : DYN_classification_race_vab5_fkIDclassification);
        DBS_CAccessor oRank(_poDatabase, bStageRows ? DYN_classification_stage_vab5_gene_i_rank : DYN_classification_race_vab5_gene_i_rank);
        DBS_CAccessor oRider(_poDatabase, bStageRows ? DYN_classification_stage_vab5_fkIDcyclist : DYN_classification_race_vab5_fkIDcyclist);
        for (int iRow = 0; iRow < oOwner.GetNumRows(); ++iRow)
            if (oOwner.iGet(EROW_Index, iRow) == iOwner && oRowKind.iGet(EROW_Index, iRow) == iKind)
                mapRiderAt.try_emplace(oRank.iGet(EROW_Index, iRow), oRider.iGet(EROW_Index, iRow));
        std::vector<int> aiUCI;
        for (int i = 0; i < oUCI.GetListSize(EROW_Index, iBonus); ++i)
            aiUCI.push_back(oUCI.iListGet(EROW_Index, iBonus, i));
        const std::size_t uiPrestige = static_cast<std::size_t>(oSuperPrestige.GetListSize(EROW_Index, iBonus));
        const std::size_t uiEntries = std::max(aiUCI.size(), uiPrestige);
        std::map<int, int> mapScorers;
        auto fnAward = [&](std::size_t _uiEntry, int _iRider) {
            const int iTeam = oTeam.iGet(EROW_Key, _iRider);
            const bool bFirstDivision = oDivision.iGet(EROW_Key, iTeam) == g_iPlayFirstDivision;
            const bool bPrestige = _uiEntry < uiPrestige;
            if (bPrestige)
                ++mapScorers[iTeam];
            if (_uiEntry >= aiUCI.size() || bFirstDivision != bFlag)
                return;
            if (!bPrestige)
                ++mapScorers[iTeam];
            if (mapScorers[iTeam] <= g_iPlayTeamScorers)
                mapPoints[iTeam] += aiUCI[_uiEntry] / iDivisor;
        };
        auto fnRiderAt = [&](int _iRank) {
            const auto it = mapRiderAt.find(_iRank);
            return it != mapRiderAt.end() ? it->second : 0;
        };
        if (!bTeamTrial)
        {
            for (std::size_t uiEntry = 0; uiEntry < uiEntries; ++uiEntry)
                if (const int iRider = fnRiderAt(static_cast<int>(uiEntry) + 1); iRider > 0)
                    fnAward(uiEntry, iRider);
            continue;
        }
        std::size_t uiEntry = 0;
        int iPreviousTeam = -1;
        for (int iRank = 1; fnRiderAt(iRank) > 0; ++iRank)
        {
            const int iTeam = oTeam.iGet(EROW_Key, fnRiderAt(iRank));
            if (iPreviousTeam >= 0 && iTeam != iPreviousTeam)
                ++uiEntry;
            if (uiEntry >= uiEntries)
                break;
            iPreviousTeam = iTeam;
            fnAward(uiEntry, fnRiderAt(iRank));
        }
    }
    return mapPoints;
}

// The UCI points each team holds now.
inline std::map<int, int> fnPlayTeamPoints(DBS_CDatabaseData* _poDatabase)
{
    std::map<int, int> mapPoints;
    DBS_CAccessor oKey(_poDatabase, DYN_team_IDteam);
    DBS_CAccessor oPoints(_poDatabase, DYN_team_score_i_UCI);
    for (int i = 0; i < oKey.GetNumRows(); ++i)
        mapPoints[oKey.iGet(EROW_Index, i)] = oPoints.iGet(EROW_Index, i);
    return mapPoints;
}

// From now on, every stage classified adds what the points tables give each team to the
// points the teams hold now: a stage resolved leaves its frame in the simulated race's state,
// its classification written and the game naming it the stage raced. A team's points that
// move otherwise, or by other than the tables give, are a problem of the days, named with the
// stage.
inline void fnAddPlayWatchPoints(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer)
{
    _roRun.m_fn_vDo("watch-the-points", [_poCareer](AppTestkit_CProgramHarness& _roHarness) {
        DBS_CDatabaseData* poDatabase = fnPlayDatabase(_roHarness);
        if (poDatabase == nullptr)
            return;
        _poCareer->m_mapTeamPoints = fnPlayTeamPoints(poDatabase);
        auto pmapLast = std::make_shared<std::map<int, int>>(_poCareer->m_mapTeamPoints);
        _roHarness.m_fn_vSetFrameWatcher([_poCareer, pmapLast](AppTestkit_CProgramHarness& _roWatched) {
            DBS_CDatabaseData* poWatched = fnPlayDatabase(_roWatched);
            if (poWatched == nullptr)
                return;
            std::map<int, int> mapGiven;
            std::string strWhen = "state " + std::to_string(_roWatched.m_fn_iGetState()) + ", no stage classified";
            if (_roWatched.m_fn_iGetState() == g_iStateSimulatedRace)
            {
                // The stage just classified (the calendar has moved on to the next).
                const int iStage = DBS_CAccessor(poWatched, GAM_config_gene_i_stage_raced).iGet(EROW_Index, 0);
                if (iStage > 0 && _poCareer->m_setScoredStages.insert(iStage).second)
                {
                    mapGiven = fnPlayStagePoints(poWatched, iStage);
                    strWhen = "stage " + std::to_string(iStage);
                }
            }
            const std::map<int, int> mapNow = fnPlayTeamPoints(poWatched);
            for (const auto& [iTeam, iPoints] : mapNow)
            {
                const auto itLast = pmapLast->find(iTeam);
                const int iGained = iPoints - (itLast != pmapLast->end() ? itLast->second : 0);
                const auto itGiven = mapGiven.find(iTeam);
                const int iGiven = itGiven != mapGiven.end() ? itGiven->second : 0;
                _poCareer->m_mapTeamPoints[iTeam] += iGiven;
                if (iGained != iGiven)
                    _poCareer->m_astrProblems.push_back(strWhen + ": team " + std::to_string(iTeam) + " gained " + std::to_string(iGained) +
                                                        " UCI points, the points tables give " + std::to_string(iGiven));
            }
            *pmapLast = mapNow;
        });
    });
}

// Every team holds the UCI points the tables gave it: "" when each does.
inline std::string fnPlayTeamPointsAsTheRules(AppTestkit_CProgramHarness& _roRun, const SPlayCareer& _roCareer)
{
    DBS_CDatabaseData* poDatabase = fnPlayDatabase(_roRun);
    if (poDatabase == nullptr)
        return "no game";
    if (_roCareer.m_setScoredStages.empty())
        return "no stage was seen classified";
    DBS_CAccessor oKey(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oPoints(poDatabase, DYN_team_score_i_UCI);
    for (int i = 0; i < oKey.GetNumRows(); ++i)
    {
        const int iTeam = oKey.iGet(EROW_Index, i);
        const auto it = _roCareer.m_mapTeamPoints.find(iTeam);
        const int iWanted = it != _roCareer.m_mapTeamPoints.end() ? it->second : 0;
        if (oPoints.iGet(EROW_Index, i) != iWanted)
            return "team " + std::to_string(iTeam) + " holds " + std::to_string(oPoints.iGet(EROW_Index, i)) +
                   " UCI points; the points tables gave it " + std::to_string(iWanted) + " over " +
                   std::to_string(_roCareer.m_setScoredStages.size()) + " stages";
    }
    return "";
}

inline AppTestkit_CProgramHarness::FCheck fnPlayScreen(const std::string& _strScreen, int _iState)
{
    return [_strScreen, _iState](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iGetState() != _iState)
            return "the state is " + std::to_string(_roRun.m_fn_iGetState()) + ", not " + std::to_string(_iState);
        const std::string strScreen = _roRun.m_fn_strCurrentScreen();
        return strScreen == _strScreen ? "" : "the screen is \"" + strScreen + "\", not \"" + _strScreen + "\"";
    };
}

// The title, a key, the main menu.
inline void fnAddPlayMainMenu(AppTestkit_CProgramHarness& _roRun)
{
    _roRun.m_fn_vWaitForState("title", g_iStateTitle, 600);
    _roRun.m_fn_vKey("title-key", g_iKeyReturn);
    _roRun.m_fn_vWaitForScreen("main-menu", "main_menu");
}

// A row of a list whose first column's text a function accepts: "<list>.r<n>.c0" of the rows
// shown, "" when none is.
inline std::string fnPlayRowWhere(AppTestkit_CProgramHarness& _roRun, const std::string& _strList, int _iRows,
                                  const std::function<bool(const std::string&, int)>& _fnAccept)
{
    for (int i = 0; i < _iRows; ++i)
    {
        const std::string strCell = _strList + ".r" + std::to_string(i) + ".c0";
        if (_roRun.m_fn_poFindControl(strCell) == nullptr)
            break;
        const std::string strText = _roRun.m_fn_strControlText(strCell);
        if (!strText.empty() && _fnAccept(strText, i))
            return strCell;
    }
    return "";
}

// From the main menu to a career's team choice: new game, career, the manager "Tester".
inline void fnAddPlayToTeamChoice(AppTestkit_CProgramHarness& _roRun)
{
    _roRun.m_fn_vClick("new-game", "main.new_game");
    _roRun.m_fn_vWaitForScreen("mode-choice", "mode_choice");
    _roRun.m_fn_vClick("career", "mode.1");
    _roRun.m_fn_vWaitForScreen("new-game-screen", "new_game");
    _roRun.m_fn_vClick("name-field", "newgame.name");
    _roRun.m_fn_vType("name", "Tester");
    _roRun.m_fn_vClick("next", "newgame.next");
    _roRun.m_fn_vWaitForState("team-choice", g_iPlayCareerTeam, g_iPlayLoadingFrames);
    _roRun.m_fn_vWaitForScreen("team-choice-screen", "team_choice");
}

// New game, career, the manager "Tester", a team invited to the first race, the desk, Start.
inline void fnAddPlayNewCareer(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer)
{
    fnAddPlayToTeamChoice(_roRun);
    _roRun.m_fn_vClickOn("invited-team", [_poCareer](AppTestkit_CProgramHarness& _roHarness) {
        return fnPlayRowWhere(_roHarness, "team.list", 24, [&](const std::string& _strName, int) {
            _poCareer->m_iTeam = fnPlayInt(_roHarness, "PlayTest_InvitedTeamNamed", {_strName});
            return _poCareer->m_iTeam > 0;
        });
    });
    _roRun.m_fn_vCheck("team-found", [_poCareer](AppTestkit_CProgramHarness&) -> std::string {
        return _poCareer->m_iTeam > 0 ? "" : "no team of the list shown is invited to the season's first race";
    });
    _roRun.m_fn_vWaitFrames("team-shown", 1);
    _roRun.m_fn_vClick("choose", "team.choose");
    _roRun.m_fn_vWaitForState("desk", g_iPlayDesk);
    _roRun.m_fn_vWaitForScreen("desk-screen", "desk");
    _roRun.m_fn_vCheck("team-given", [_poCareer](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iTeam = _poCareer->m_iTeam;
        if (fnPlayInt(_roHarness, "PlayTest_User", {"fkIDteam"}) != iTeam)
            return "the user's team is " + std::to_string(fnPlayInt(_roHarness, "PlayTest_User", {"fkIDteam"})) + ", not " + std::to_string(iTeam);
        const int iUser = fnPlayInt(_roHarness, "PlayTest_User", {"ID"});
        if (fnPlayCell(_roHarness, "DYN_team.fkIDuser", iTeam) != iUser ||
            fnPlayCell(_roHarness, "DYN_team.fkIDuser_duplicate", iTeam) != iUser)
            return "team " + std::to_string(iTeam) + " does not name the user " + std::to_string(iUser);
        // The player's manager signs with the team he chose; its former manager takes his old one.
        if (fnPlayInt(_roHarness, "PlayTest_ManagerTeam") != iTeam)
            return "the player's manager is under contract with team " + std::to_string(fnPlayInt(_roHarness, "PlayTest_ManagerTeam")) +
                   ", not " + std::to_string(iTeam);
        if (fnPlayInt(_roHarness, "PlayTest_ManagersOf", {std::to_string(iTeam)}) != 1)
            return "team " + std::to_string(iTeam) + " has " + std::to_string(fnPlayInt(_roHarness, "PlayTest_ManagersOf", {std::to_string(iTeam)})) +
                   " managers under contract";
        const std::string strLog = _roHarness.m_fn_strGetRunLog();
        const std::string strLine = "start init before team selected";
        const std::size_t uiFirst = strLog.find(strLine);
        if (uiFirst == std::string::npos)
            return "the log does not say \"" + strLine + "...\"";
        return strLog.find(strLine, uiFirst + 1) == std::string::npos ? "" : "the log says \"" + strLine + "...\" twice";
    });
    _roRun.m_fn_vClick("start", "desk.start");
    _roRun.m_fn_vWaitForState("started", g_iStateCalendar, g_iPlayLoadingFrames);
    _roRun.m_fn_vWaitForScreen("hub", "hub");
    fnAddPlayWatchPoints(_roRun, _poCareer);
    _roRun.m_fn_vCheck("rides-the-first-race", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strRace = std::to_string(fnPlayInt(_roHarness, "PlayTest_FirstRace"));
        const int iState = fnPlayInt(_roHarness, "UiTest_InvitationState", {strRace});
        return iState > 0 ? "" : "the team has no invitation state for race " + strRace;
    });
}

// The market: free sprinters, one nobody has offered for and whose wishes the team can pay,
// offered his wishes.
inline void fnAddPlayOffer(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer)
{
    _roRun.m_fn_vClick("transfers", g_szPlayTransferSection);
    _roRun.m_fn_vWaitForControl("transfer-entries", g_szPlayMarketEntry);
    _roRun.m_fn_vClick("market", g_szPlayMarketEntry);
    _roRun.m_fn_vWaitForControl("market-page", "market.table");
    _roRun.m_fn_vClick("type-list", "market.type");
    _roRun.m_fn_vClick("sprinters", "market.type.i" + std::to_string(g_iPlaySprinterItem));
    _roRun.m_fn_vClick("contract-list", "market.contract");
    _roRun.m_fn_vClick("free-riders", "market.contract.i" + std::to_string(g_iPlayFreeRidersItem));
    _roRun.m_fn_vClick("search", "market.search");
    _roRun.m_fn_vWaitForControl("searched", "market.table");
    _roRun.m_fn_vClickOn("sprinter", [_poCareer](AppTestkit_CProgramHarness& _roHarness) {
        return fnPlayRowWhere(_roHarness, "market.table", 12, [&](const std::string&, int _iRow) {
            const std::string strRider = std::to_string(fnPlayInt(_roHarness, "PlayTest_MarketRider", {std::to_string(_iRow)}));
            if (fnPlayInt(_roHarness, "PlayTest_Offerable", {strRider}) == 0 ||
                fnPlayCell(_roHarness, "DYN_cyclist.fkIDtype_cyclist", std::stoi(strRider)) != g_iPlaySprinterItem)
                return false;
            _poCareer->m_iRider = std::stoi(strRider);
            return true;
        });
    });
    _roRun.m_fn_vCheck("sprinter-found", [_poCareer](AppTestkit_CProgramHarness&) -> std::string {
        return _poCareer->m_iRider > 0 ? "" : "no free sprinter shown is free of offers and within the team's means";
    });
    _roRun.m_fn_vClick("make-offer", "market.offer");
    _roRun.m_fn_vWaitForControl("offer-form", "offer.send");
    _roRun.m_fn_vClick("send-offer", "offer.send");
    _roRun.m_fn_vWaitForControl("offer-sent", "market.table");
    _roRun.m_fn_vCheck("offer-rows", [_poCareer](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strRider = std::to_string(_poCareer->m_iRider);
        _poCareer->m_iOffer = fnPlayInt(_roHarness, "PlayTest_OfferFor", {strRider});
        if (_poCareer->m_iOffer <= 0)
            return "no offer of the team for rider " + strRider + " in tables 62 and 63";
        const int iSalary = fnPlayFloat100(_roHarness, "DYN_transfer_team_to_cyclist.finan_f_salary", _poCareer->m_iOffer) / 100;
        const int iWish = fnPlayInt(_roHarness, "PlayTest_WishedSalary", {strRider});
        if (std::abs(iSalary - iWish) > 1)
            return "the offer's salary is " + std::to_string(iSalary) + ", his wish " + std::to_string(iWish);
        const int iLength = fnPlayCell(_roHarness, "DYN_transfer_team_to_cyclist.gene_i_length", _poCareer->m_iOffer);
        const int iWished = fnPlayInt(_roHarness, "PlayTest_WishedLength", {strRider});
        return iLength == iWished ? "" : "the offer's length is " + std::to_string(iLength) + ", his wish " + std::to_string(iWished);
    });
}

// The training page: three riders each given a trainer, an exercise and a percentage by hand.
inline void fnAddPlayTraining(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer)
{
    _roRun.m_fn_vClick("team", g_szPlayTeamSection);
    _roRun.m_fn_vWaitForControl("team-entries", g_szPlayTrainingEntry);
    _roRun.m_fn_vClick("training", g_szPlayTrainingEntry);
    _roRun.m_fn_vWaitForControl("training-page", "training.table");
    for (int i = 0; i < g_iPlayTrainedRiders; ++i)
    {
        const std::string strRider = "rider-" + std::to_string(i);
        const std::string strRow = "training.table.r" + std::to_string(i) + ".c0";
        _roRun.m_fn_vClick(strRider, strRow);
        _roRun.m_fn_vClick(strRider + "-edit", "training.edit");
        _roRun.m_fn_vWaitForControl(strRider + "-editor", "training.apply");
        _roRun.m_fn_vClickOn(strRider + "-trainer", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            if (_roHarness.m_fn_poFindControl("training.trainer.0") == nullptr)
                return "";
            return fnPlayInt(_roHarness, "PlayTest_Usable", {"training.trainer.0"}) != 0 ? "training.trainer.0" : "";
        });
        _roRun.m_fn_vClick(strRider + "-exercises", "training.exercise");
        _roRun.m_fn_vClick(strRider + "-exercise", "training.exercise.i" + std::to_string(i + 1));
        _roRun.m_fn_vClick(strRider + "-percentage", "training.percentage");
        _roRun.m_fn_vClickOn(strRider + "-by-hand", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            return fnPlayInt(_roHarness, "PlayTest_Checked", {"training.automatic"}) != 0 ? "training.automatic" : "";
        });
        _roRun.m_fn_vDo(strRider + "-chosen", [_poCareer](AppTestkit_CProgramHarness& _roHarness) {
            _poCareer->m_aoTraining.push_back({fnPlayInt(_roHarness, "PlayTest_TrainingRider"), fnPlayInt(_roHarness, "PlayTest_TrainingTrainer"),
                                               fnPlayInt(_roHarness, "PlayTest_TrainingExercise"),
                                               fnPlayInt(_roHarness, "PlayTest_TrainingPercentage")});
        });
        _roRun.m_fn_vClick(strRider + "-apply", "training.apply");
        _roRun.m_fn_vWaitForControl(strRider + "-applied", "training.table");
    }
    _roRun.m_fn_vCheck("training-plans", [_poCareer](AppTestkit_CProgramHarness&) -> std::string {
        std::set<int> aiRiders;
        for (const SPlayTraining& roPlan : _poCareer->m_aoTraining)
            aiRiders.insert(roPlan.m_iRider);
        if (aiRiders.size() != static_cast<std::size_t>(g_iPlayTrainedRiders))
            return "the plans name " + std::to_string(aiRiders.size()) + " riders";
        return "";
    });
    _roRun.m_fn_vClick("training-home", "section.home");
    _roRun.m_fn_vWaitForControl("hub-again", "hub.continue");
}

// The three riders' plans as the game holds them.
inline AppTestkit_CProgramHarness::FCheck fnPlayTrainingKept(const SPlayCareer* _poCareer)
{
    return [_poCareer](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (const SPlayTraining& roPlan : _poCareer->m_aoTraining)
        {
            const std::string strRider = "rider " + std::to_string(roPlan.m_iRider) + ": ";
            if (fnPlayCell(_roHarness, "DYN_cyclist.fitness_b_forme_training_manual", roPlan.m_iRider) != 1)
                return strRider + "his training is not by hand";
            if (fnPlayCell(_roHarness, "DYN_cyclist.fkIDstaff_trainer", roPlan.m_iRider) != roPlan.m_iTrainer)
                return strRider + "trainer " + std::to_string(fnPlayCell(_roHarness, "DYN_cyclist.fkIDstaff_trainer", roPlan.m_iRider)) +
                       ", chosen " + std::to_string(roPlan.m_iTrainer);
            if (fnPlayCell(_roHarness, "DYN_cyclist.fkIDtraining_exercise", roPlan.m_iRider) != roPlan.m_iExercise)
                return strRider + "exercise " + std::to_string(fnPlayCell(_roHarness, "DYN_cyclist.fkIDtraining_exercise", roPlan.m_iRider)) +
                       ", chosen " + std::to_string(roPlan.m_iExercise);
            const int iPercentage = fnPlayFloat100(_roHarness, "DYN_cyclist.fitness_f_training_percentage", roPlan.m_iRider);
            if (std::abs(iPercentage - roPlan.m_iPercentage) > 1)
                return strRider + "percentage " + std::to_string(iPercentage) + "/100, chosen " + std::to_string(roPlan.m_iPercentage);
        }
        return "";
    };
}

// Whether the screen has come to rest after a click of the days: the calendar with "Next race"
// stopped, the race's preparation or its results.
inline AppTestkit_CProgramHarness::FCheck fnPlayAtRest()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iState = _roRun.m_fn_iGetState();
        const std::string strScreen = _roRun.m_fn_strCurrentScreen();
        if (iState == g_iStateCalendar && strScreen == "hub" && fnPlayInt(_roRun, "UiTest_HubRunning") == 0)
            return "";
        if ((iState == g_iStateRacePreparation && strScreen == "race_prep") || (iState == g_iStateResults && strScreen == "results"))
            return "";
        return "still moving: state " + std::to_string(iState) + " on \"" + strScreen + "\"";
    };
}

// The control a player presses next to play the days up to a date: on the calendar "Next race"
// when the team's next race comes before that date, else "Continue"; "Simulate" on the race's
// preparation (the rules' roster, its riders' status rows checked); "Continue" on the results
// (their first rows checked against the classification); and, once the signing's news has
// come, the negotiations' confirmation. "" when the days are played.
inline std::string fnPlayNextPress(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer, const int* _piUntil, bool _bContinueOnly)
{
    const int iState = _roRun.m_fn_iGetState();
    if (iState == g_iStateRacePreparation)
    {
        const int iRoster = fnPlayInt(_roRun, "UiTest_RosterSize");
        if (iRoster <= 0)
            _poCareer->m_astrProblems.push_back("a race prepared without a roster");
        for (int i = 0; i < iRoster; ++i)
        {
            const std::string strRider = std::to_string(fnPlayInt(_roRun, "UiTest_PrepRosterRider", {std::to_string(i)}));
            if (fnPlayInt(_roRun, "UiTest_StatusRows", {strRider}) != 1)
                _poCareer->m_astrProblems.push_back("starter " + strRider + " has no status row of his own");
        }
        ++_poCareer->m_iRacesSimulated;
        return "prep.simulate";
    }
    if (iState == g_iStateResults)
    {
        for (int i = 0; i < g_iPlayResultRows; ++i)
        {
            const std::string strWanted = _roRun.m_fn_strCallScript("UiTest_StageRider", {std::to_string(i + 1)});
            const std::string strShown = _roRun.m_fn_strControlText("results.r" + std::to_string(i) + ".rider");
            if (strShown != strWanted || strWanted.empty())
                _poCareer->m_astrProblems.push_back("the results' rank " + std::to_string(i + 1) + " shows \"" + strShown + "\" for \"" +
                                                    strWanted + "\"");
        }
        // The headline names the stage's first, whatever the day's story.
        const std::string strFirst = _roRun.m_fn_strCallScript("UiTest_StageRider", {"1"});
        const std::string strHeadline = _roRun.m_fn_strControlText("results.headline");
        if (strHeadline.empty() || strHeadline.front() == ' ' || strFirst.empty() || strHeadline.find(strFirst) == std::string::npos)
            _poCareer->m_astrProblems.push_back("the headline \"" + strHeadline + "\" does not name the stage's first, \"" + strFirst + "\"");
        return "results.continue";
    }
    if (iState != g_iStateCalendar)
        return "";
    // Back from the results, the team's next race is one still to ride.
    if (_poCareer->m_strPresses.ends_with(":results.continue") && _roRun.m_fn_strControlText("hub.next.days") == "0")
        _poCareer->m_astrProblems.push_back("the hub gives the race just ridden, \"" + _roRun.m_fn_strControlText("hub.next.race") +
                                            "\", as the team's next");
    // The signing confirmed on the negotiations' page: its section, its entry, the button.
    if (!_poCareer->m_bConfirmed && _poCareer->m_iOffer > 0 &&
        (_poCareer->m_iConfirmStep > 0 || fnPlayInt(_roRun, "PlayTest_SigningNews", {std::to_string(_poCareer->m_iOffer)}) > 0))
    {
        static const char* const s_aszSteps[] = {g_szPlayTransferSection, g_szPlayNegotiationsEntry, "nego.confirm.0", "section.home"};
        const char* szControl = s_aszSteps[_poCareer->m_iConfirmStep];
        if (_poCareer->m_iConfirmStep == 2 && _roRun.m_fn_poFindControl(szControl) == nullptr)
            szControl = s_aszSteps[++_poCareer->m_iConfirmStep];
        if (++_poCareer->m_iConfirmStep == 4)
            _poCareer->m_bConfirmed = true;
        return szControl;
    }
    const int iDate = fnPlayInt(_roRun, "UiTest_GameDate");
    if (iDate >= *_piUntil)
        return "";
    // "Next race" stops before a news that waits for an answer and says so: the player leaves
    // it for later and goes on a day.
    if (_roRun.m_fn_poFindControl("hub.waiting.later") != nullptr)
        return "hub.waiting.later";
    if (fnPlayInt(_roRun, "UiTest_TeamRacesToday") != 0)
        return "hub.continue";
    if (fnPlayInt(_roRun, "UiTest_NewsWaiting") != 0)
        return "hub.continue";
    const std::string strDays = _roRun.m_fn_strControlText("hub.next.days");
    const int iDays = !strDays.empty() && strDays.find_first_not_of("0123456789") == std::string::npos ? std::stoi(strDays) : 0;
    return !_bContinueOnly && iDays > 0 && iDate + iDays * g_iSecondsPerDay <= *_piUntil ? "hub.next_race" : "hub.continue";
}

// Plays the days from today up to a number of days on.
inline void fnAddPlayDays(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer, int _iDays, int _iRounds, int* _piUntil,
                          bool _bContinueOnly = false)
{
    _roRun.m_fn_vDo("days-from", [_poCareer, _iDays, _piUntil](AppTestkit_CProgramHarness& _roHarness) {
        _poCareer->m_iDate = fnPlayInt(_roHarness, "UiTest_GameDate");
        *_piUntil = _poCareer->m_iDate + _iDays * g_iSecondsPerDay;
    });
    for (int i = 0; i < _iRounds; ++i)
    {
        const std::string strRound = "day-press-" + std::to_string(i);
        _roRun.m_fn_vClickOn(strRound, [_poCareer, _piUntil, _bContinueOnly](AppTestkit_CProgramHarness& _roHarness) {
            const std::string strPress = fnPlayNextPress(_roHarness, _poCareer, _piUntil, _bContinueOnly);
            _poCareer->m_strPresses += " " + std::to_string((fnPlayInt(_roHarness, "UiTest_GameDate") - _poCareer->m_iDate) / g_iSecondsPerDay) +
                                       ":" + std::to_string(_roHarness.m_fn_iGetState()) + ":" + strPress;
            return strPress;
        }, fnPlayAtRest(), 1500);
    }
    _roRun.m_fn_vCheck("days-played", [_poCareer, _piUntil](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (!_poCareer->m_astrProblems.empty())
            return _poCareer->m_astrProblems.front();
        if (_poCareer->m_iRacesSimulated == 0 && *_piUntil - _poCareer->m_iDate >= g_iPlayDays * g_iSecondsPerDay)
            return "the team raced no stage in the days";
        const int iDate = fnPlayInt(_roHarness, "UiTest_GameDate");
        if (iDate != *_piUntil)
            return "the date is " + std::to_string((iDate - _poCareer->m_iDate) / g_iSecondsPerDay) + " days on, not " +
                   std::to_string((*_piUntil - _poCareer->m_iDate) / g_iSecondsPerDay) + "; the presses:" + _poCareer->m_strPresses;
        const std::string strFrom = std::to_string(_poCareer->m_iDate);
        const std::string strTo = std::to_string(*_piUntil);
        // A stage resolved ends once: the log says so for each, and for no other. Days are played
        // from a morning to a morning: the stages of the first and the last day that come before
        // the team's own race in the calendar may have been resolved on the way to it, in this
        // life or the one before.
        const int iWholeDays = fnPlayInt(_roHarness, "PlayTest_StagesIn",
                                         {std::to_string(_poCareer->m_iDate + g_iSecondsPerDay), strTo});
        const int iWithEnds =
            fnPlayInt(_roHarness, "PlayTest_StagesIn", {strFrom, std::to_string(*_piUntil + g_iSecondsPerDay)});
        const int iEnded = fnPlayCount(_roHarness.m_fn_strGetRunLog(), "end stage ok!");
        if (iEnded < iWholeDays || iEnded > iWithEnds)
            return std::to_string(iEnded) + " stages ended in days that hold " + std::to_string(iWholeDays) + " (" +
                   std::to_string(iWithEnds) + " with the first and the last)";
        return fnPlayScreen("hub", g_iStateCalendar)(_roHarness);
    });
}

// The signed rider: a contract with the team and his next season's record naming it, or, in
// January, he rides for it at once.
inline AppTestkit_CProgramHarness::FCheck fnPlaySigned(const SPlayCareer* _poCareer)
{
    return [_poCareer](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strRider = std::to_string(_poCareer->m_iRider);
        const std::string strTeam = std::to_string(_poCareer->m_iTeam);
        if (fnPlayCell(_roHarness, "DYN_cyclist.fkIDteam", _poCareer->m_iRider) == _poCareer->m_iTeam)
            return "";
        if (fnPlayInt(_roHarness, "PlayTest_Contract", {strRider, strTeam}) <= 0)
            return "rider " + strRider + " has no contract with team " + strTeam;
        return fnPlayInt(_roHarness, "PlayTest_NextSeasonTeam", {strRider}) == _poCareer->m_iTeam ? ""
                                                                                             : "his next season's record names another team";
    };
}

// A date as the pages write it ("dd/mm/yyyy") as a number that sorts as the days (0: none).
inline int fnPlayDay(const std::string& _strDate)
{
    int iDay = 0, iMonth = 0, iYear = 0;
    char cEnd = 0;
    if (std::sscanf(_strDate.c_str(), "%d/%d/%d%c", &iDay, &iMonth, &iYear, &cEnd) != 3)
        return 0;
    return iYear * 10000 + iMonth * 100 + iDay;
}

inline bool fnPlayIsNumber(const std::string& _strText)
{
    return !_strText.empty() && _strText.find_first_not_of("0123456789") == std::string::npos;
}

// Opens a page of the hub's section bar as a player does: the section, then its entry.
inline void fnAddPlayOpenPage(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, const char* _szSection, const char* _szEntry,
                              const char* _szControl)
{
    _roRun.m_fn_vClick(_strStep + "-section", _szSection);
    _roRun.m_fn_vWaitForControl(_strStep + "-entries", _szEntry);
    _roRun.m_fn_vClick(_strStep, _szEntry);
    _roRun.m_fn_vWaitForControl(_strStep + "-shown", _szControl);
}

// The rows "stand.r<n>" of a standings page as ranked rows: ranks 1, 2, 3... and points shown,
// highest first; the check of each row's name and points. "" when they are so.
inline std::string fnPlayRankedRows(AppTestkit_CProgramHarness& _roRun, const std::string& _strPage,
                                    const std::function<std::string(const std::string&, int)>& _fnRow)
{
    int iRows = 0;
    int iPrevious = 0;
    for (int i = 0; _roRun.m_fn_poFindControl("stand.r" + std::to_string(i) + ".a") != nullptr; ++i)
    {
        const std::string strCells = "stand.r" + std::to_string(i);
        const std::string strRank = _roRun.m_fn_strControlText(strCells + ".a");
        if (strRank.empty())
            break;
        const std::string strPoints = _roRun.m_fn_strControlText(strCells + ".d");
        const std::string strRow = _strPage + " row " + std::to_string(i) + " (\"" + strRank + "\", \"" + _roRun.m_fn_strControlText(strCells + ".b") +
                                   "\", \"" + strPoints + "\"): ";
        if (strRank != std::to_string(i + 1))
            return strRow + "the ranks do not follow one another";
        if (!fnPlayIsNumber(strPoints))
            return strRow + "no points shown";
        const int iPoints = std::stoi(strPoints);
        if (i > 0 && iPoints > iPrevious)
            return strRow + "more points than the row above";
        iPrevious = iPoints;
        const std::string strProblem = _fnRow(_roRun.m_fn_strControlText(strCells + ".b"), iPoints);
        if (!strProblem.empty())
            return strRow + strProblem;
        ++iRows;
    }
    return iRows > 0 ? "" : _strPage + " shows no row";
}

// After the days, the pages a player reads show what the game's data hold: the manager's
// contract with his team; the riders' and the teams' rankings ranked with their points, a team's
// points those its riders scored for it; the inbox's news in date order, none yet to come, no
// value missing from a sentence; the roster's statuses and forms.
inline void fnAddPlayPagesShowTheData(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer)
{
    fnAddPlayOpenPage(_roRun, "manager-page", "section3", "section.item3", "manager.contract");
    _roRun.m_fn_vCheck("manager-contract", [_poCareer](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strTeam = _roHarness.m_fn_strCallScript("PlayTest_TeamName", {std::to_string(_poCareer->m_iTeam)});
        const std::string strShown = _roHarness.m_fn_strControlText("manager.contract");
        if (fnPlayInt(_roHarness, "PlayTest_ManagerTeam") != _poCareer->m_iTeam)
            return "the manager's contract is with team " + std::to_string(fnPlayInt(_roHarness, "PlayTest_ManagerTeam")) +
                   ", the player's is " + std::to_string(_poCareer->m_iTeam);
        return !strTeam.empty() && strShown.rfind(strTeam + ",", 0) == 0 ? ""
                                                                          : "the contract reads \"" + strShown + "\", the team is " + strTeam;
    });
    fnAddPlayOpenPage(_roRun, "standings-page", "section4", "section.item0", "stand.r0.a");
    _roRun.m_fn_vCheck("standings-ranked", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnPlayRankedRows(_roHarness, "the riders' standings", [](const std::string&, int) { return std::string(); });
    });
    fnAddPlayOpenPage(_roRun, "races-page", "section4", "section.item1", "stand.r0.a");
    _roRun.m_fn_vCheck("races-ended", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iToday = fnPlayInt(_roHarness, "UiTest_GameDate");
        for (int i = 0; _roHarness.m_fn_poFindControl("stand.r" + std::to_string(i) + ".b") != nullptr; ++i)
        {
            const std::string strRace = _roHarness.m_fn_strControlText("stand.r" + std::to_string(i) + ".b");
            if (strRace.empty())
                break;
            // A race still being raced (its last day today or to come) reads "In progress" where
            // an ended one names its winner.
            const int iEnd = fnPlayInt(_roHarness, "PlayTest_RaceEnd", {strRace});
            const bool bRunning = _roHarness.m_fn_strControlText("stand.r" + std::to_string(i) + ".c") == "In progress";
            if (iEnd <= 0 || (bRunning ? iEnd < iToday : iEnd > iToday))
                return "the race results list " + strRace + ", which ends " + std::to_string((iEnd - iToday) / g_iSecondsPerDay) +
                       " days on, " + (bRunning ? "as in progress" : "with a winner");
        }
        return "";
    });
    fnAddPlayOpenPage(_roRun, "ranking-page", "section4", "section.item3", "stand.r0.a");
    _roRun.m_fn_vCheck("ranking-points", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        int iScored = 0;
        const std::string strProblem =
            fnPlayRankedRows(_roHarness, "the world ranking", [&](const std::string& _strName, int _iPoints) -> std::string {
                const int iTeam = fnPlayInt(_roHarness, "PlayTest_TeamNamed", {_strName});
                if (iTeam <= 0)
                    return "no team of that name";
                if (fnPlayCell(_roHarness, "DYN_team.score_i_UCI", iTeam) != _iPoints)
                    return "the team holds " + std::to_string(fnPlayCell(_roHarness, "DYN_team.score_i_UCI", iTeam)) + " points";
                iScored += _iPoints > 0 ? 1 : 0;
                return "";
            });
        if (!strProblem.empty())
            return strProblem;
        return iScored > 0 ? "" : "no team has a point after weeks of races";
    });
    _roRun.m_fn_vCheck("team-points-as-the-rules", [_poCareer](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnPlayTeamPointsAsTheRules(_roHarness, *_poCareer);
    });
    fnAddPlayOpenPage(_roRun, "inbox-page", "section5", "section.item0", "news.r0.date");
    _roRun.m_fn_vCheck("inbox-news", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iToday = fnPlayDay(_roHarness.m_fn_strCallScript("PlayTest_DateText", {std::to_string(fnPlayInt(_roHarness, "UiTest_GameDate"))}));
        int iPrevious = 0;
        int iRows = 0;
        for (int i = 0; _roHarness.m_fn_poFindControl("news.r" + std::to_string(i) + ".date") != nullptr; ++i)
        {
            const std::string strDate = _roHarness.m_fn_strControlText("news.r" + std::to_string(i) + ".date");
            const std::string strText = _roHarness.m_fn_strControlText("news.r" + std::to_string(i) + ".text");
            if (strDate.empty())
                break;
            const std::string strRow = "news " + std::to_string(i) + " (" + strDate + " \"" + strText + "\"): ";
            const int iDay = fnPlayDay(strDate);
            if (iDay == 0 || iDay > iToday)
                return strRow + "not a day up to today";
            if (i > 0 && iDay > iPrevious)
                return strRow + "newer than the news above";
            iPrevious = iDay;
            for (const char* szGap : {" ,", "  ", "()", "[", " .", "of ,"})
                if (strText.find(szGap) != std::string::npos)
                    return strRow + "a value is missing from the sentence";
            if (strText.empty() || strText.front() == ' ')
                return strRow + "a value is missing from the sentence";
            ++iRows;
        }
        return iRows > 0 ? "" : "the inbox shows no news";
    });
    fnAddPlayOpenPage(_roRun, "roster-page", g_szPlayTeamSection, "section.item0", "roster.table");
    _roRun.m_fn_vCheck("roster-values", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRows = fnPlayInt(_roHarness, "PlayTest_RosterRows");
        int iShown = 0;
        for (int i = 0; i < iRows; ++i)
        {
            const std::string strCells = "roster.table.r" + std::to_string(i);
            if (_roHarness.m_fn_poFindControl(strCells + ".c4") == nullptr)
                break;
            const std::string strRider = std::to_string(fnPlayInt(_roHarness, "PlayTest_RosterRider", {std::to_string(i)}));
            const std::string strStatus = _roHarness.m_fn_strCallScript("PlayTest_StatusName", {strRider});
            const std::string strForm = std::to_string(fnPlayInt(_roHarness, "PlayTest_Form", {strRider}));
            if (_roHarness.m_fn_strControlText(strCells + ".c4") != strStatus || _roHarness.m_fn_strControlText(strCells + ".c6") != strForm)
                return "rider " + strRider + " shows \"" + _roHarness.m_fn_strControlText(strCells + ".c4") + "\", form \"" +
                       _roHarness.m_fn_strControlText(strCells + ".c6") + "\"; the game holds \"" + strStatus + "\", form " + strForm;
            ++iShown;
        }
        return iShown > 0 ? "" : "the roster shows no rider";
    });
    _roRun.m_fn_vClick("pages-home", "section.home");
    _roRun.m_fn_vWaitForControl("pages-hub", "hub.continue");
}

// The game section's save page: the game saved as "Career1".
inline void fnAddPlaySave(AppTestkit_CProgramHarness& _roRun, const std::string& _strName)
{
    fnAddOpenSavePage(_roRun);
    fnAddSaveAs(_roRun, _strName);
    _roRun.m_fn_vCheck("save-listed", [_strName](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (int i = 0; i < _roHarness.m_fn_iLocalRows("GAT_games"); ++i)
            if (_roHarness.m_fn_strLocalText("GAT_games.gene_sz_name", i) == _strName)
                return "";
        return "no GAT_games row names the save";
    });
}

// Quits from the game section, the question agreed to.
inline void fnAddPlayQuit(AppTestkit_CProgramHarness& _roRun)
{
    _roRun.m_fn_vClick("game-section-to-quit", g_szPlayGameSection);
    _roRun.m_fn_vWaitForControl("quit-entry-shown", g_szPlayQuitEntry);
    _roRun.m_fn_vClick("quit", g_szPlayQuitEntry);
    _roRun.m_fn_vWaitForControl("quit-asked", "quit.ok");
    _roRun.m_fn_vClick("quit-ok", "quit.ok");
}

// The first life, from the title to the quit.
[[maybe_unused]] void fnAddPlayCareer(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer, int* _piUntil)
{
    fnAddPlayMainMenu(_roRun);
    fnAddPlayNewCareer(_roRun, _poCareer);
    fnAddPlayOffer(_roRun, _poCareer);
    _roRun.m_fn_vClick("market-home", "section.home");
    _roRun.m_fn_vWaitForControl("hub-after-offer", "hub.continue");
    fnAddPlayTraining(_roRun, _poCareer);
    _roRun.m_fn_vCheck("training-kept", fnPlayTrainingKept(_poCareer));
    fnAddPlayDays(_roRun, _poCareer, g_iPlayDays, g_iPlayRounds, _piUntil);
    _roRun.m_fn_vCheck("signed", [_poCareer](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _poCareer->m_bConfirmed ? fnPlaySigned(_poCareer)(_roHarness) : "the signing's news did not come in the days played";
    });
    _roRun.m_fn_vCheck("training-kept-after-the-days", fnPlayTrainingKept(_poCareer));
    fnAddPlayPagesShowTheData(_roRun, _poCareer);
    _roRun.m_fn_vDo("before-save", [_poCareer](AppTestkit_CProgramHarness& _roHarness) {
        _poCareer->m_iSavedDate = fnPlayInt(_roHarness, "UiTest_GameDate");
        _poCareer->m_iSavedStage = fnPlayInt(_roHarness, "UiTest_GameStage");
    });
    fnAddPlaySave(_roRun, g_szPlaySave);
    fnAddPlayQuit(_roRun);
}

// What the first life leaves for the second: the team, the rider, the plans and the date.
inline void fnPlayWriteCareer(const std::string& _strFile, const SPlayCareer& _roCareer)
{
    std::ofstream oFile(_strFile);
    oFile << _roCareer.m_iTeam << ' ' << _roCareer.m_iRider << ' ' << _roCareer.m_iSavedDate << ' ' << _roCareer.m_iSavedStage << ' '
          << _roCareer.m_aoTraining.size();
    for (const SPlayTraining& roPlan : _roCareer.m_aoTraining)
        oFile << ' ' << roPlan.m_iRider << ' ' << roPlan.m_iTrainer << ' ' << roPlan.m_iExercise << ' ' << roPlan.m_iPercentage;
    oFile << '\n';
}

inline bool fnPlayReadCareer(const std::string& _strFile, SPlayCareer* _poCareer, int* _piDate, int* _piStage)
{
    std::ifstream oFile(_strFile);
    std::size_t uiPlans = 0;
    if (!(oFile >> _poCareer->m_iTeam >> _poCareer->m_iRider >> *_piDate >> *_piStage >> uiPlans) || uiPlans > 16)
        return false;
    _poCareer->m_aoTraining.resize(uiPlans);
    for (SPlayTraining& roPlan : _poCareer->m_aoTraining)
        if (!(oFile >> roPlan.m_iRider >> roPlan.m_iTrainer >> roPlan.m_iExercise >> roPlan.m_iPercentage))
            return false;
    return true;
}

// The second life: the main menu's loading screen, the save chosen in its list, the game as it
// was left, two days more, the quit.
[[maybe_unused]] void fnAddPlayResume(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer, const int* _piDate, const int* _piStage,
                                      int* _piUntil)
{
    fnAddPlayMainMenu(_roRun);
    _roRun.m_fn_vClick("load-game", "main.load_game");
    _roRun.m_fn_vWaitForState("loading-screen", g_iPlayLoadGame);
    _roRun.m_fn_vWaitForScreen("loading-screen-shown", "load_game");
    _roRun.m_fn_vClickOn("the-save", [](AppTestkit_CProgramHarness& _roHarness) {
        return fnPlayRowWhere(_roHarness, "load.table", 16, [](const std::string& _strName, int) { return _strName == g_szPlaySave; });
    });
    _roRun.m_fn_vClick("load", "load.ok");
    // The hub as it was left; a game saved on a day its team races comes back to that race's
    // preparation.
    _roRun.m_fn_vWaitUntil("loaded", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const bool bRacesToday = fnPlayInt(_roHarness, "UiTest_TeamRacesToday") != 0;
        const std::string strWhere = bRacesToday ? fnPlayScreen("race_prep", g_iStateRacePreparation)(_roHarness)
                                                 : fnPlayScreen("hub", g_iStateCalendar)(_roHarness);
        return strWhere.empty() ? "" : strWhere + (bRacesToday ? " (the team races today)" : "");
    }, g_iPlayLoadingFrames);
    _roRun.m_fn_vCheck("as-saved", [_poCareer, _piDate, _piStage](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (fnPlayInt(_roHarness, "UiTest_GameDate") != *_piDate)
            return "the date is not the saved one";
        if (fnPlayInt(_roHarness, "UiTest_GameStage") != *_piStage)
            return "the current stage is " + std::to_string(fnPlayInt(_roHarness, "UiTest_GameStage")) + ", saved " + std::to_string(*_piStage);
        if (fnPlayInt(_roHarness, "PlayTest_User", {"fkIDteam"}) != _poCareer->m_iTeam)
            return "the team is " + std::to_string(fnPlayInt(_roHarness, "PlayTest_User", {"fkIDteam"})) + ", saved " + std::to_string(_poCareer->m_iTeam);
        const std::string strSigned = fnPlaySigned(_poCareer)(_roHarness);
        return strSigned.empty() ? fnPlayTrainingKept(_poCareer)(_roHarness) : strSigned;
    });
    fnAddPlayDays(_roRun, _poCareer, 2, 12, _piUntil, true);
    fnAddPlayQuit(_roRun);
}

// ---- The passive player ----------------------------------------------------------------------

// A career begun through the menus with a team named so, found in the team list (scrolled to
// it), then only played on: "Continue", and on the team's race days the rules' roster simulated
// and the results left, for a number of days; saved under a name, then quit.
[[maybe_unused]] void fnAddPlayPassive(AppTestkit_CProgramHarness& _roRun, const std::string& _strTeam, const std::string& _strSave,
                                       int _iDays, SPlayCareer* _poCareer, int* _piUntil)
{
    fnAddPlayMainMenu(_roRun);
    fnAddPlayToTeamChoice(_roRun);
    auto fnTeamRow = [_strTeam](AppTestkit_CProgramHarness& _roHarness) {
        return fnPlayRowWhere(_roHarness, "team.list", 24, [&](const std::string& _strName, int) { return _strName == _strTeam; });
    };
    // The list scrolled down a row at a time until the team is shown.
    for (int i = 0; i < g_iPlayListScrolls; ++i)
        _roRun.m_fn_vClickOn("scroll-" + std::to_string(i), [fnTeamRow](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            return fnTeamRow(_roHarness).empty() ? "team.list.down" : "";
        });
    _roRun.m_fn_vClickOn("the-team", fnTeamRow);
    _roRun.m_fn_vCheck("team-shown", [fnTeamRow](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnTeamRow(_roHarness).empty() ? "the team is not in the list" : "";
    });
    _roRun.m_fn_vWaitFrames("team-picked", 1);
    _roRun.m_fn_vClick("choose", "team.choose");
    _roRun.m_fn_vWaitForState("desk", g_iPlayDesk);
    _roRun.m_fn_vClick("start", "desk.start");
    _roRun.m_fn_vWaitForState("started", g_iStateCalendar, g_iPlayLoadingFrames);
    _roRun.m_fn_vWaitForScreen("hub", "hub");
    fnAddPlayDays(_roRun, _poCareer, _iDays, g_iPlayRounds, _piUntil, true);
    fnAddPlaySave(_roRun, _strSave);
    fnAddPlayQuit(_roRun);
}

// ---- The two lives ---------------------------------------------------------------------------

// The save's place in the profile: the saves' folder of the documents.
constexpr const char* g_szPlaySaveFile = "UserHome/MyDoc/Database/Solo/Career1.cdb";
// What the first life leaves for the second, beside the installation.
constexpr const char* g_szPlayCareerFile = "play-career.txt";

// The files of the profile a write left behind.
inline std::vector<std::string> fnPlayTemporaryFiles(const std::filesystem::path& _oProfile)
{
    namespace fs = std::filesystem;
    std::vector<std::string> astrFiles;
    std::error_code oError;
    for (const fs::directory_entry& roEntry : fs::recursive_directory_iterator(_oProfile, oError))
    {
        const std::string strName = roEntry.path().filename().string();
        if (strName.ends_with(".tmp") || strName.ends_with("~"))
            astrFiles.push_back(roEntry.path().string());
    }
    return astrFiles;
}

// The program's end as a player's: status 0, every step passed, the log closed.
inline void fnPlayExpectCleanEnd(const AppTestkit_CProgramHarness& _roRun, int _iStatus, const std::string& _strLife)
{
    // The run's log is kept beside the life's frames.
    const std::filesystem::path oArtefacts = std::filesystem::path(VZV_ARTEFACTS_DIR) / "play" / _strLife;
    std::error_code oError;
    std::filesystem::create_directories(oArtefacts, oError);
    std::ofstream(oArtefacts / "run.log") << _roRun.m_fn_strGetRunLog();
    EXPECT_TRUE(_roRun.m_fn_rastrGetFailures().empty()) << _roRun.m_fn_strGetFailures() << "\nframes in "
                                                        << VZV_ARTEFACTS_DIR << "/play, the log:\n" << _roRun.m_fn_strGetRunLog();
    EXPECT_EQ(_iStatus, 0);
    const std::string strLog = _roRun.m_fn_strGetRunLog();
    EXPECT_NE(strLog.find("log ends"), std::string::npos) << "the log is not closed";
    const std::vector<std::string> astrLeft = fnPlayTemporaryFiles(std::filesystem::path(_roRun.m_fn_strGetInstallFolder()) / "UserHome");
    EXPECT_TRUE(astrLeft.empty()) << astrLeft.front();
}

// The first life on a fresh run folder: the career played, saved and quit; the save reads
// back whole.
inline void fnPlayCareerLife(AppTestkit_IHarnessDisplay& _roDisplay, const char* _szTwin)
{
    namespace fs = std::filesystem;
    ScratchFolder oScratch("play-career");
    const std::string strRunFolder = fnPlayRunFolder(_szTwin);
    fs::remove_all(strRunFolder);
    const std::string strLife = std::string("career-") + _szTwin;
    AppTestkit_CProgramHarness oRun(fnPlaySetup(oScratch.m_fn_oGetPath(), strRunFolder, strLife.c_str()), _roDisplay);
    SPlayCareer oCareer;
    int iUntil = 0;
    fnAddPlayCareer(oRun, &oCareer, &iUntil);

    const int iStatus = oRun.m_fn_iRun();
    fnPlayExpectCleanEnd(oRun, iStatus, strLife);
    const fs::path oSave = fs::path(strRunFolder) / g_szPlaySaveFile;
    ASSERT_TRUE(fs::exists(oSave)) << oSave;
    const fs::path oDump = oScratch.m_fn_oGetPath() / "dump";
    const fs::path oReport = oScratch.m_fn_oGetPath() / "dump-report.txt";
    const std::string strCommand = std::string("\"") + VZDB_PATH + "\" dump \"" + oSave.string() + "\" \"" + oDump.string() + "\" 2>\"" +
                                   oReport.string() + "\" >&2";
    EXPECT_EQ(std::system(strCommand.c_str()), 0);
    std::error_code oError;
    EXPECT_EQ(fs::file_size(oReport, oError), 0u) << "the save's dump reports";
    fnPlayWriteCareer((fs::path(strRunFolder) / g_szPlayCareerFile).string(), oCareer);
}

// The second life on the first one's run folder: the save loaded through the menus, two days
// more.
inline void fnPlayResumeLife(AppTestkit_IHarnessDisplay& _roDisplay, const char* _szTwin)
{
    namespace fs = std::filesystem;
    ScratchFolder oScratch("play-resume");
    const std::string strRunFolder = fnPlayRunFolder(_szTwin);
    SPlayCareer oCareer;
    int iDate = 0;
    int iStage = 0;
    ASSERT_TRUE(fnPlayReadCareer((fs::path(strRunFolder) / g_szPlayCareerFile).string(), &oCareer, &iDate, &iStage))
        << "the first life left no career in " << strRunFolder;
    const std::string strLife = std::string("resume-") + _szTwin;
    AppTestkit_CProgramHarness oRun(fnPlaySetup(oScratch.m_fn_oGetPath(), strRunFolder, strLife.c_str()), _roDisplay);
    int iUntil = 0;
    fnAddPlayResume(oRun, &oCareer, &iDate, &iStage, &iUntil);

    const int iStatus = oRun.m_fn_iRun();
    fnPlayExpectCleanEnd(oRun, iStatus, strLife);
}

// A table of a database's dump: its rows of cells, the column names' row first.
inline std::vector<std::vector<std::string>> fnPlayReadTable(const std::filesystem::path& _oFile)
{
    std::vector<std::vector<std::string>> aastrRows;
    std::ifstream oFile(_oFile);
    std::string strLine;
    std::getline(oFile, strLine);
    while (std::getline(oFile, strLine))
    {
        std::vector<std::string> astrCells;
        std::stringstream oLine(strLine);
        for (std::string strCell; std::getline(oLine, strCell, '\t');)
            astrCells.push_back(strCell);
        aastrRows.push_back(astrCells);
    }
    return aastrRows;
}

inline int fnPlayColumn(const std::vector<std::vector<std::string>>& _raastrTable, const std::string& _strName)
{
    if (_raastrTable.empty())
        return -1;
    const std::vector<std::string>& rastrNames = _raastrTable.front();
    for (std::size_t i = 0; i < rastrNames.size(); ++i)
        if (rastrNames[i] == "_" + _strName)
            return static_cast<int>(i);
    return -1;
}

// The cells where two dumps differ, but for those of the columns left out ("TABLE.column"): at
// most a few of them named, and how many in all.
inline std::string fnPlayDumpDifferences(const std::filesystem::path& _oExpected, const std::filesystem::path& _oFound,
                                         const std::set<std::string>& _astrLeftOut)
{
    namespace fs = std::filesystem;
    std::set<std::string> astrTables;
    for (const fs::path& roFolder : {_oExpected, _oFound})
        for (const fs::directory_entry& roEntry : fs::directory_iterator(roFolder))
            astrTables.insert(roEntry.path().filename().string());
    std::string strNamed;
    int iNamed = 0;
    int iDifferences = 0;
    auto fnNote = [&](const std::string& _strWhat) {
        ++iDifferences;
        if (iNamed++ < 12)
            strNamed += "\n  " + _strWhat;
    };
    for (const std::string& rstrFile : astrTables)
    {
        const std::string strTable = fs::path(rstrFile).stem().string();
        if (!fs::exists(_oExpected / rstrFile) || !fs::exists(_oFound / rstrFile))
        {
            fnNote(strTable + " is in one dump only");
            continue;
        }
        const auto aastrExpected = fnPlayReadTable(_oExpected / rstrFile);
        const auto aastrFound = fnPlayReadTable(_oFound / rstrFile);
        if (aastrExpected.size() != aastrFound.size())
            fnNote(strTable + ": " + std::to_string(aastrExpected.size() - 1) + " rows, the menus' game " +
                   std::to_string(aastrFound.size() - 1));
        const std::size_t uiRows = std::min(aastrExpected.size(), aastrFound.size());
        for (std::size_t uiRow = 1; uiRow < uiRows; ++uiRow)
        {
            const std::vector<std::string>& rastrExpected = aastrExpected[uiRow];
            const std::vector<std::string>& rastrFound = aastrFound[uiRow];
            for (std::size_t uiColumn = 0; uiColumn < std::max(rastrExpected.size(), rastrFound.size()); ++uiColumn)
            {
                const std::string strExpected = uiColumn < rastrExpected.size() ? rastrExpected[uiColumn] : "";
                const std::string strFound = uiColumn < rastrFound.size() ? rastrFound[uiColumn] : "";
                const std::string strColumn = uiColumn < aastrExpected[0].size() ? aastrExpected[0][uiColumn].substr(1) : "?";
                if (strExpected != strFound && _astrLeftOut.count(strTable + "." + strColumn) == 0)
                    fnNote(strTable + " row " + std::to_string(uiRow) + " " + strColumn + ": \"" + strExpected + "\", the menus' game \"" +
                           strFound + "\"");
            }
        }
    }
    return iDifferences == 0 ? "" : std::to_string(iDifferences) + " differences:" + strNamed;
}

// The passive player beside the headless career of the same days and seed: the career the
// program plays by itself, then the same through the menus with the team it gives its player;
// their databases are the same but for the game table's state and the manager's name.
inline void fnPlayPassiveLife(AppTestkit_IHarnessDisplay& _roDisplay, const char* _szTwin)
{
    namespace fs = std::filesystem;
    ScratchFolder oScratch("play-passive");
    const fs::path oFolder = oScratch.m_fn_oGetPath();
    // Fewer days to find the first one on which the two games part.
    const char* szDays = std::getenv("VZV_PLAY_PASSIVE_DAYS");
    const int iDays = szDays != nullptr && std::atoi(szDays) > 0 ? std::atoi(szDays) : g_iPlayDays;
    const std::string strHeadless = "XDG_DATA_HOME=\"" + (oFolder / "xdg").string() + "\" VZV_INSTALL_DIR=\"" VZV_GAME_DIR
                                    "\" VZV_SCRIPTS_DIR=\"" VZV_SCRIPTS_DIR "\" \"" VZV_PROGRAM "\" -noassert -career -days " +
                                    std::to_string(iDays) + " -passive -seed 11 -out \"" + (oFolder / "headless.cdb").string() + "\" >\"" +
                                    (oFolder / "headless.txt").string() + "\" 2>&1";
    ASSERT_EQ(std::system(strHeadless.c_str()), 0) << strHeadless;
    const std::string strDump = std::string("\"") + VZDB_PATH + "\" dump ";
    ASSERT_EQ(std::system((strDump + "\"" + (oFolder / "headless.cdb").string() + "\" \"" + (oFolder / "headless").string() + "\" >/dev/null").c_str()), 0);
    // The headless player's team, by its name in the team list.
    const auto aastrUsers = fnPlayReadTable(oFolder / "headless/GAM_user.txt");
    const auto aastrTeams = fnPlayReadTable(oFolder / "headless/DYN_team.txt");
    ASSERT_GE(aastrUsers.size(), 2u);
    const std::string strTeam = aastrUsers[1].at(static_cast<std::size_t>(fnPlayColumn(aastrUsers, "fkIDteam")));
    std::string strTeamName;
    for (std::size_t i = 1; i < aastrTeams.size(); ++i)
        if (aastrTeams[i].at(static_cast<std::size_t>(fnPlayColumn(aastrTeams, "IDteam"))) == strTeam)
            strTeamName = aastrTeams[i].at(static_cast<std::size_t>(fnPlayColumn(aastrTeams, "gene_sz_name")));
    ASSERT_FALSE(strTeamName.empty()) << "the headless player's team " << strTeam;

    const std::string strLife = std::string("passive-") + _szTwin;
    AppTestkit_CProgramHarness oRun(fnPlaySetup(oFolder, (oFolder / "run").string(), strLife.c_str()), _roDisplay);
    SPlayCareer oCareer;
    int iUntil = 0;
    fnAddPlayPassive(oRun, strTeamName, "Passive", iDays, &oCareer, &iUntil);
    const int iStatus = oRun.m_fn_iRun();
    fnPlayExpectCleanEnd(oRun, iStatus, strLife);
    const fs::path oSave = oFolder / "run/UserHome/MyDoc/Database/Solo/Passive.cdb";
    ASSERT_EQ(std::system((strDump + "\"" + oSave.string() + "\" \"" + (oFolder / "menus").string() + "\" >/dev/null").c_str()), 0);
    EXPECT_EQ(fnPlayDumpDifferences(oFolder / "headless", oFolder / "menus", {"GAM_config.gene_i_state", "GAM_user.game_sz_login"}), "");
}

// ---- What stops a player -----------------------------------------------------------------------

// The second life on a run folder whose save is damaged: the program refuses it with its own
// report, the wait for the game ends at its frame cap and names its step, and the program
// still ends.
inline void fnPlayDamagedSaveLife(AppTestkit_IHarnessDisplay& _roDisplay)
{
    namespace fs = std::filesystem;
    ScratchFolder oScratch("play-damaged");
    const fs::path oDamaged = oScratch.m_fn_oGetPath() / "Career1.cdb";
    std::ofstream(oDamaged, std::ios::binary) << std::string(4096, '\x5a');
    AppTestkit_SHarnessSetup oSetup = fnPlaySetup(oScratch.m_fn_oGetPath(), (oScratch.m_fn_oGetPath() / "run").string(), "damaged");
    oSetup.m_aoInstallFiles.push_back({oDamaged.string(), g_szPlaySaveFile});
    AppTestkit_CProgramHarness oRun(oSetup, _roDisplay);
    SPlayCareer oCareer;
    int iDate = 0;
    int iStage = 0;
    int iUntil = 0;
    fnAddPlayResume(oRun, &oCareer, &iDate, &iStage, &iUntil);

    oRun.m_fn_iRun();
    const std::string strFailures = oRun.m_fn_strGetFailures();
    EXPECT_NE(strFailures.find("-loaded: the state is " + std::to_string(g_iPlayLoadGame) + ", not "), std::string::npos)
        << strFailures;
    EXPECT_NE(oRun.m_fn_strGetRunLog().find("[menus] save refused: Career1"), std::string::npos) << oRun.m_fn_strGetRunLog();
    EXPECT_LT(oRun.m_fn_iGetFrames(), g_iPlayLoadingFrames * 2);
}

// A window that cannot be made: the program reports it and ends with a status not 0, no step
// run.
inline void fnPlayNoWindowLife(AppTestkit_IHarnessDisplay& _roDisplay)
{
    ScratchFolder oScratch("play-no-window");
    AppTestkit_CProgramHarness oRun(fnPlaySetup(oScratch.m_fn_oGetPath(), (oScratch.m_fn_oGetPath() / "run").string(), "no-window"), _roDisplay);
    fnAddPlayMainMenu(oRun);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_NE(iStatus, 0);
    EXPECT_NE(oRun.m_fn_strGetFailures().find("01-title: not reached"), std::string::npos) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(oRun.m_fn_iGetFrames(), 0);
}

} // namespace
