// The network game between two programs on this machine, each in a process of its own with its
// own installation and profile, on the real devices: the host makes a career and opens its
// lobby, the player joins it, both see each other, a team is given to the first who takes it and
// refused to the second, and the host's start brings both to the season on the same day. The
// player's offer reaches the game through the host (one for the host's team is refused), and so
// do his other pages' requests (a rider followed, a member of staff hired; one for the host's team
// refused); both turn five days together, and both copies then hold the same rows. A ladder
// season of two lists only the ladder's teams, refuses to start on a ladder file changed by one
// byte, saves and logs its race day, and resumes from that save. The host watches a race day's
// stage in 3D and the player follows it from his program; the player leaves it, waits for the
// host's race to end, and goes on in the game with its results and the next day; the host saves
// the career. With the race's port held by another program, the race reports it, the host is
// told, and the player waits for its results without following it.
#include "DatabaseText.h"
#include "HarnessDisplays.h"
#include "NewGameWalk.h"
#include "SaveSteps.h"
#include "TeamTestScript.h"

#include "race/common/ActorBase.h"
#include "race/common/InRacePacket.h"
#include "raceclient/race/RaceAbstract.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frames a wait on the other program may take: the host's loading of its game is the longest.
constexpr int g_iPeerFrames = 2400;
constexpr int g_iStateLobby = 14;
constexpr int g_iStateJoined = 18;
constexpr int g_iStatePreparation = 28;
// The days both programs turn together, and the frames the player's date may take to follow
// the host's once both pressed Continue.
constexpr int g_iDaysTogether = 5;
constexpr int g_iFollowFrames = 100;
constexpr int g_iMarketPage = 7;
constexpr int g_iSprinter = 4;

// The game's port the programs run on: this build tree's (VZV_GAME_PORT, which the program
// reads), else the game's own; so that another tree's tests never answer these programs.
std::string fnGamePort()
{
    const char* szPort = std::getenv("VZV_GAME_PORT");
    return szPort != nullptr && *szPort != '\0' ? szPort : "3032";
}

// The run log's line of each try of a player to reach the host of this test.
std::string fnConnectingLine()
{
    return "[network] connecting to 127.0.0.1 port " + fnGamePort() + "\n";
}

AppTestkit_SHarnessSetup fnNetworkSetup(const char* _szRun, std::vector<std::string> _astrArguments)
{
    AppTestkit_SHarnessSetup oSetup = fnWalkSetup(_szRun);
    // The market's test readings beside the game's scripts, a copy for each program.
    oSetup.m_strScriptsFolder = fnScriptsWithTestScripts((std::string(_szRun) + "-scripts").c_str(),
                                                         {VZV_TEAM_TEST_SCRIPT, VZV_MARKET_TEST_SCRIPT});
    for (std::string& strArgument : _astrArguments)
        oSetup.m_astrArguments.push_back(std::move(strArgument));
    oSetup.m_iMaxFrames = 9000;
    oSetup.m_iFramesAfterSteps = 30;
    return oSetup;
}

std::string fnText(AppTestkit_CProgramHarness& _roRun, const std::string& _strControl)
{
    return _roRun.m_fn_strCallScript("UiTest_Text", {_strControl});
}

// The lobby's player lines, joined by "|".
std::string fnPlayerLines(AppTestkit_CProgramHarness& _roRun)
{
    std::string strLines;
    for (int i = 0; i < 4; ++i)
        strLines += fnText(_roRun, "lobby.player." + std::to_string(i)) + "|";
    return strLines;
}

AppTestkit_CProgramHarness::FCheck fnListsPlayers()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLines = fnPlayerLines(_roRun);
        const bool bHost = strLines.find("H (host) - ") != std::string::npos;
        const bool bPlayer = strLines.find("|C - ") != std::string::npos || strLines.rfind("C - ", 0) == 0;
        return bHost && bPlayer ? "" : "the lobby lists \"" + strLines + "\"";
    };
}

AppTestkit_CProgramHarness::FCheck fnOwnerIs(int _iPlace, const std::string& _strLogin)
{
    return [_iPlace, _strLogin](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strOwner = fnText(_roRun, "lobby.owner." + std::to_string(_iPlace));
        return strOwner == _strLogin ? "" : "team " + std::to_string(_iPlace) + " runs for \"" + strOwner + "\"";
    };
}

// What each program saw of the game in the end, to hold the two side by side.
std::string fnSeasonSummary(AppTestkit_CProgramHarness& _roRun)
{
    std::ostringstream oSummary;
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return "no game";
    oSummary << "date " << fnGameInt(_roRun, GAM_config_gene_i_current_date, 0) << "\n";
    DBS_CAccessor oUser(poDatabase, GAM_user_ID);
    for (int i = 0; i < oUser.GetNumRows(); ++i)
        oSummary << "user " << oUser.iGet(EROW_Index, i) << " "
                 << DBS_CAccessor(poDatabase, GAM_user_game_sz_login).szGet(EROW_Index, i) << " active "
                 << fnGameInt(_roRun, GAM_user_game_i_active, i) << " host " << fnGameInt(_roRun, GAM_user_gene_i_host, i)
                 << " team " << fnGameInt(_roRun, GAM_user_fkIDteam, i) << "\n";
    for (int iRow = 0; iRow < 6; ++iRow)
        for (const char* szCell : {".date", ".race", ".stage"})
            oSummary << fnText(_roRun, "hub.cal.r" + std::to_string(iRow) + szCell) << "\t";
    oSummary << "\n";
    return oSummary.str();
}

// The row of a login in the game's users (-1: none).
int fnUserRow(AppTestkit_CProgramHarness& _roRun, const std::string& _strLogin)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return -1;
    DBS_CAccessor oLogin(poDatabase, GAM_user_game_sz_login);
    for (int i = 0; i < oLogin.GetNumRows(); ++i)
        if (_strLogin == oLogin.szGet(EROW_Index, i))
            return i;
    return -1;
}

// The user who runs the team of a login's user (its column 69), against that user's key.
AppTestkit_CProgramHarness::FCheck fnTeamRunBy(const std::string& _strLogin, bool _bByHim)
{
    return [_strLogin, _bByHim](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRow = fnUserRow(_roRun, _strLogin);
        if (iRow < 0)
            return "no user " + _strLogin;
        const int iTeam = fnGameInt(_roRun, GAM_user_fkIDteam, iRow);
        const int iRunner = DBS_CAccessor(fnGameDatabase(_roRun), DYN_team_fkIDuser).iGet(EROW_Key, iTeam);
        const int iWanted = _bByHim ? fnGameInt(_roRun, GAM_user_ID, iRow) : 0;
        return iTeam > 0 && iRunner == iWanted
                   ? ""
                   : "team " + std::to_string(iTeam) + " of " + _strLogin + " is run by user " + std::to_string(iRunner);
    };
}

AppTestkit_CProgramHarness::FCheck fnUserActive(const std::string& _strLogin, int _iActive)
{
    return [_strLogin, _iActive](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRow = fnUserRow(_roRun, _strLogin);
        const int iActive = iRow >= 0 ? fnGameInt(_roRun, GAM_user_game_i_active, iRow) : -1;
        return iActive == _iActive ? "" : _strLogin + " is active " + std::to_string(iActive);
    };
}

// The game's date has moved on by so many days since it was kept.
AppTestkit_CProgramHarness::FCheck fnDaysOn(const int* _piDate, int _iDays)
{
    return [_piDate, _iDays](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
        return iDate == *_piDate + _iDays * 86400 ? "" : "the date is " + std::to_string(iDate) + ", kept " + std::to_string(*_piDate);
    };
}

// A player's change to his roster in a race's preparation: asked once, seen once the host's
// update brought it back.
struct SRosterChange
{
    std::string m_strBefore;
    bool m_bAsked = false;
    bool m_bSeen = false;
};

// In the race's preparation, the player's first row in or out of the roster, and Simulate only
// once his page shows the roster the host made of it.
bool fnRosterChanging(AppTestkit_CProgramHarness& _roRun, SRosterChange* _poChange)
{
    if (_poChange == nullptr || _poChange->m_bSeen || _roRun.m_fn_iGetState() != g_iStatePreparation)
        return false;
    const std::string strCount = fnText(_roRun, "prep.roster.count");
    if (!_poChange->m_bAsked)
    {
        if (strCount.empty())
            return true;
        _poChange->m_strBefore = strCount;
        _poChange->m_bAsked = true;
        _roRun.m_fn_iCallScript("UiTest_PrepPress", {strCount.rfind("0 ", 0) == 0 ? "prep.pool.r0.in" : "prep.roster.r0.out"});
        return true;
    }
    _poChange->m_bSeen = strCount != _poChange->m_strBefore;
    return true;
}

// Continue until the date has moved on by a day: a stage of another race that day is resolved
// first, and Continue is pressed again once the calendar is back; a player's race is prepared
// (his roster changed once) and raced once all are ready. The host presses when it waits for
// nobody; a player every few frames (the host counts him ready once per day).
AppTestkit_CProgramHarness::FCheck fnContinueUntilDayOn(const int* _piDate, bool _bHost, SRosterChange* _poChange = nullptr)
{
    auto piFrames = std::make_shared<int>(0);
    return [_piDate, _bHost, piFrames, _poChange](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strProblem = fnDaysOn(_piDate, 1)(_roRun);
        if (strProblem.empty())
            return "";
        ++*piFrames;
        if (fnRosterChanging(_roRun, _poChange))
            return strProblem;
        const bool bPress = _bHost ? _roRun.m_fn_iCallScript("UiTest_NetHostWaits") == 0 : *piFrames % 20 == 1;
        if (bPress)
            _roRun.m_fn_iCallScript("UiTest_NetContinue");
        return strProblem;
    };
}

void fnKeepDate(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, int* _piDate)
{
    _roRun.m_fn_vDo(_strStep, [_piDate](AppTestkit_CProgramHarness& _roHarness) {
        *_piDate = fnGameInt(_roHarness, GAM_config_gene_i_current_date, 0);
    });
}

// The whole game database as vzdb dumps it, into a folder of the test's.
void fnDump(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, const std::string& _strFolder)
{
    _roRun.m_fn_vCheck(_strStep, [_strFolder](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        DBS_CDatabaseData* poDatabase = fnGameDatabase(_roHarness);
        if (poDatabase == nullptr)
            return "no game";
        std::error_code oError;
        std::filesystem::remove_all(_strFolder, oError);
        std::string strError;
        return Vzdb_fnWriteFolder(*poDatabase, _strFolder, &strError) ? "" : "not dumped: " + strError;
    });
}

// A dumped table's text without its program-local scratch columns (a sort's temporary order,
// which each program computes for its own screens): the game's rows only.
std::string fnGameRows(const std::filesystem::path& _oFile)
{
    std::ifstream oFile(_oFile, std::ios::binary);
    std::vector<std::vector<std::string>> aastrLines;
    for (std::string strLine; std::getline(oFile, strLine);)
    {
        std::vector<std::string> astrFields;
        std::size_t uiStart = 0;
        for (std::size_t uiTab; (uiTab = strLine.find('\t', uiStart)) != std::string::npos; uiStart = uiTab + 1)
            astrFields.push_back(strLine.substr(uiStart, uiTab - uiStart));
        astrFields.push_back(strLine.substr(uiStart));
        aastrLines.push_back(std::move(astrFields));
    }
    std::vector<bool> abLocal;
    if (aastrLines.size() > 1)
        for (const std::string& strName : aastrLines[1])
            abLocal.push_back(strName.find("_local_temp") == 0);
    std::string strRows;
    for (const std::vector<std::string>& astrFields : aastrLines)
    {
        for (std::size_t i = 0; i < astrFields.size(); ++i)
            if (i >= abLocal.size() || !abLocal[i])
                strRows += astrFields[i] + "\t";
        strRows += "\n";
    }
    return strRows;
}

// The files of two dumps whose game rows differ (or that one of them lacks), by name.
std::string fnDumpsDiffer(const std::string& _strFirst, const std::string& _strSecond)
{
    const auto fnRead = fnGameRows;
    std::vector<std::string> astrNames;
    std::error_code oError;
    for (const std::string& strFolder : {_strFirst, _strSecond})
        for (const auto& oEntry : std::filesystem::directory_iterator(strFolder, oError))
            astrNames.push_back(oEntry.path().filename().string());
    if (astrNames.empty())
        return "no dump";
    std::sort(astrNames.begin(), astrNames.end());
    astrNames.erase(std::unique(astrNames.begin(), astrNames.end()), astrNames.end());
    std::string strDiffer;
    for (const std::string& strName : astrNames)
    {
        const std::filesystem::path oFirst = std::filesystem::path(_strFirst) / strName;
        const std::filesystem::path oSecond = std::filesystem::path(_strSecond) / strName;
        if (!std::filesystem::exists(oFirst) || !std::filesystem::exists(oSecond) || fnRead(oFirst) != fnRead(oSecond))
            strDiffer += strName + " ";
    }
    return strDiffer;
}

// The offers (their search lists') of a team to a rider, on a program's copy of the game.
int fnOffers(AppTestkit_CProgramHarness& _roRun, int _iTeam, int _iRider)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return 0;
    DBS_CAccessor oListTeam(poDatabase, DYN_search_list_fkIDteam);
    DBS_CAccessor oOfferList(poDatabase, DYN_transfer_team_to_cyclist_fkIDsearch_list);
    DBS_CAccessor oOfferRider(poDatabase, DYN_transfer_team_to_cyclist_fkIDcyclist);
    int iOffers = 0;
    for (int i = 0; i < oOfferList.GetNumRows(); ++i)
    {
        const int iList = oOfferList.iGet(EROW_Index, i);
        if (oOfferRider.iGet(EROW_Index, i) == _iRider && iList > 0 && oListTeam.iGet(EROW_Key, iList) == _iTeam)
            ++iOffers;
    }
    return iOffers;
}

int fnTeamOf(AppTestkit_CProgramHarness& _roRun, const std::string& _strLogin)
{
    const int iRow = fnUserRow(_roRun, _strLogin);
    return iRow >= 0 ? fnGameInt(_roRun, GAM_user_fkIDteam, iRow) : 0;
}

// What the player and the host agree on through the files they leave each other.
struct SOffer
{
    int m_iRider = 0;
};

// Written whole before it is seen: the other program reads it once it exists.
void fnWriteOffer(const std::string& _strFile, const SOffer& _roOffer)
{
    std::ofstream(_strFile + ".part") << _roOffer.m_iRider;
    std::filesystem::rename(_strFile + ".part", _strFile);
}

SOffer fnReadOffer(const std::string& _strFile)
{
    SOffer oOffer;
    std::ifstream(_strFile) >> oOffer.m_iRider;
    return oOffer;
}

AppTestkit_CProgramHarness::FCheck fnOffered(const SOffer* _poOffer, const std::string& _strLogin, bool _bOffered)
{
    return [_poOffer, _strLogin, _bOffered](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iOffers = fnOffers(_roRun, fnTeamOf(_roRun, _strLogin), _poOffer->m_iRider);
        return (iOffers == 1) == _bOffered ? "" : std::to_string(iOffers) + " offers of " + _strLogin + "'s team";
    };
}

struct SRunResult
{
    std::string m_strFailures;
    std::string m_strSummary;
    int m_iStatus = -1;
};

void fnWriteResult(const std::string& _strFile, const SRunResult& _roResult)
{
    std::ofstream oFile(_strFile);
    oFile << _roResult.m_iStatus << "\n" << _roResult.m_strFailures << "\n--\n" << _roResult.m_strSummary;
}

SRunResult fnReadResult(const std::string& _strFile)
{
    SRunResult oResult;
    std::ifstream oFile(_strFile);
    std::string strLine;
    if (!std::getline(oFile, strLine))
    {
        oResult.m_strFailures = "no result from " + _strFile;
        return oResult;
    }
    oResult.m_iStatus = std::stoi(strLine);
    bool bSummary = false;
    while (std::getline(oFile, strLine))
    {
        if (!bSummary && strLine == "--")
        {
            bSummary = true;
            continue;
        }
        (bSummary ? oResult.m_strSummary : oResult.m_strFailures) += strLine + "\n";
    }
    while (!oResult.m_strFailures.empty() && oResult.m_strFailures.back() == '\n')
        oResult.m_strFailures.pop_back();
    return oResult;
}

// The marks the programs leave for each other (defined with the refusals).
void fnMark(const std::string& _strFile);
AppTestkit_CProgramHarness::FCheck fnMarked(const std::string& _strFile);
std::string fnMarkFile(const char* _szName);

// The host: a career, its lobby, the first team, the start once the player has his own.
SRunResult fnRunHost()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("host", {"-host", "-login", "H"}), oDisplay);
    fnAddNewGame(oRun, "1");
    oRun.m_fn_vWaitForState("lobby", g_iStateLobby, g_iLoadingFrames);
    oRun.m_fn_vWaitForScreen("lobby-screen", "lobby");
    oRun.m_fn_vWaitUntil("player-listed", fnListsPlayers(), g_iPeerFrames);
    oRun.m_fn_vClick("take-first", "lobby.take.0");
    oRun.m_fn_vWaitUntil("first-taken", fnOwnerIs(0, "H"), 30);
    oRun.m_fn_vWaitUntil("second-taken", fnOwnerIs(1, "C"), g_iPeerFrames);
    oRun.m_fn_vCheck("start-lit", fnHoldsText("lobby.start"));
    oRun.m_fn_vClick("start", "lobby.start");
    oRun.m_fn_vWaitForState("desk", g_iStateDesk, 120);
    oRun.m_fn_vClick("desk-start", "desk.start");
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, g_iLoadingFrames);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    // The player's offer is written by the host for his team; the one he asked for the host's
    // team is refused, logged.
    SOffer oOffer;
    const std::string strOffer = fnMarkFile("player-offer");
    oRun.m_fn_vWaitUntil("offer-told", fnMarked(strOffer), g_iPeerFrames);
    oRun.m_fn_vDo("offer-read", [&oOffer, strOffer](AppTestkit_CProgramHarness&) { oOffer = fnReadOffer(strOffer); });
    oRun.m_fn_vCheck("offer-written", fnOffered(&oOffer, "C", true));
    oRun.m_fn_vCheck("other-team-refused", [&oOffer](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strRefusal = "[network] an offer for team " + std::to_string(fnTeamOf(_roRun, "H")) + " refused to C";
        if (_roRun.m_fn_strGetRunLog().find(strRefusal) == std::string::npos)
            return "not logged: " + strRefusal;
        return fnOffered(&oOffer, "H", false)(_roRun);
    });
    // The player's other pages' requests: made for his team, refused for the host's.
    oRun.m_fn_vCheck("other-requests", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        const std::string strRefusal = "[network] a staff change for team " + std::to_string(fnTeamOf(_roRun, "H")) + " refused to C";
        for (const std::string& strLine : {std::string("[network] a rider followed of C"), std::string("[network] a staff change of C"), strRefusal})
            if (strLog.find(strLine) == std::string::npos)
                return "not logged: " + strLine;
        return "";
    });
    // The days turn once both pressed Continue: the host first, and the player's copy follows
    // within a bound of frames.
    int iDate = 0;
    const std::string strContinues = fnMarkFile("host-continues");
    for (int iDay = 0; iDay < g_iDaysTogether; ++iDay)
    {
        const std::string strDay = "day-" + std::to_string(iDay + 1);
        fnKeepDate(oRun, strDay + "-kept", &iDate);
        if (iDay == 0)
        {
            oRun.m_fn_vWaitUntil("host-continues", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
                if (_roRun.m_fn_iCallScript("UiTest_NetHostWaits") != 0)
                    return "";
                _roRun.m_fn_iCallScript("UiTest_NetContinue");
                return "the host does not wait";
            }, 300);
            oRun.m_fn_vDo("mark-continues", [strContinues](AppTestkit_CProgramHarness&) { fnMark(strContinues); });
        }
        oRun.m_fn_vWaitUntil(strDay + "-turned", fnContinueUntilDayOn(&iDate, true), g_iPeerFrames);
    }
    // The player's team rides a stage of those days: its day held both in the race's preparation
    // till both were ready.
    oRun.m_fn_vCheck("held-in-preparation", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        if (strLog.find("[network] a training plan of C") == std::string::npos)
            return "no training plan of the player's";
        if (strLog.find("[network] a roster change of C") == std::string::npos)
            return "no roster change of the player's";
        return strLog.find("[network] every player is ready: the stage is raced") != std::string::npos
                   ? ""
                   : "no stage waited for the players";
    });
    // Each stage of those days was raced once, here.
    oRun.m_fn_vCheck("stages-once", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        const std::string strSimulation = "[server] starting quick simulation";
        std::vector<std::string> astrStages;
        for (std::size_t uiAt = strLog.find(strSimulation); uiAt != std::string::npos; uiAt = strLog.find(strSimulation, uiAt + 1))
        {
            const std::size_t uiLoad = strLog.rfind("loading ./TQ_Stages/", uiAt);
            if (uiLoad == std::string::npos)
                return "a simulation without its stage";
            astrStages.push_back(strLog.substr(uiLoad, strLog.find('\n', uiLoad) - uiLoad));
        }
        std::sort(astrStages.begin(), astrStages.end());
        const auto itTwice = std::adjacent_find(astrStages.begin(), astrStages.end());
        return itTwice == astrStages.end() ? "" : "raced twice: " + *itTwice;
    });
    // Both copies hold the same rows once the player has had the last update.
    oRun.m_fn_vWaitFrames("player-updated", 60);
    fnDump(oRun, "host-dump", fnMarkFile("host-dump"));
    const std::string strDumped = fnMarkFile("host-dumped");
    oRun.m_fn_vDo("mark-dumped", [strDumped](AppTestkit_CProgramHarness&) { fnMark(strDumped); });
    oRun.m_fn_vWaitUntil("player-dumped", fnMarked(fnMarkFile("player-dumped")), g_iPeerFrames);
    SRunResult oResult;
    const std::string strSummarised = fnMarkFile("host-summarised");
    oRun.m_fn_vDo("summary", [&oResult, strSummarised](AppTestkit_CProgramHarness& _roRun) {
        oResult.m_strSummary = fnSeasonSummary(_roRun);
        fnMark(strSummarised);
    });
    // The player quits: his team is the computer's from the next day.
    oRun.m_fn_vWaitUntil("player-left", fnUserActive("C", 0), g_iPeerFrames);
    oRun.m_fn_vCheck("team-kept-today", fnTeamRunBy("C", true));
    fnKeepDate(oRun, "date-kept-alone", &iDate);
    oRun.m_fn_vWaitUntil("day-turned-alone", fnContinueUntilDayOn(&iDate, true), 600);
    oRun.m_fn_vCheck("team-to-computer", fnTeamRunBy("C", false));
    // He comes back: his team is his again.
    oRun.m_fn_vWaitUntil("player-back", fnUserActive("C", 1), g_iPeerFrames);
    oRun.m_fn_vCheck("team-back", fnTeamRunBy("C", true));
    oRun.m_fn_vWaitFrames("player-settles", 120);
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// The player again, later: a known login goes back into the season under way, his team his.
SRunResult fnRunPlayerAgain()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("player-again", {"-join", "127.0.0.1", "-login", "C"}), oDisplay);
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, g_iPeerFrames);
    oRun.m_fn_vCheck("straight-back", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        const bool bDirect = strLog.find("from state SYS_game_state_Start to state SYS_game_state_Calendar with action "
                                         "SYS_game_action_JoinCalendar") != std::string::npos &&
                             strLog.find("[network] back into the season") != std::string::npos;
        return bDirect ? "" : "not straight back to the calendar";
    });
    oRun.m_fn_vWaitUntil("team-his", fnTeamRunBy("C", true), 300);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    // The host's program ends: the player's game ends with it, back to the main menu.
    oRun.m_fn_vWaitForState("host-left", g_iStateMainMenu, g_iPeerFrames);
    oRun.m_fn_vCheck("host-left-said", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strGetRunLog().find("[network] the host has left") != std::string::npos ? "" : "not logged";
    });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// The player: joins, waits for the host's team, asks for it in vain, takes the next one.
SRunResult fnRunPlayer()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("player", {"-join", "127.0.0.1", "-login", "C"}), oDisplay);
    oRun.m_fn_vWaitForScreen("waiting", "net_join");
    oRun.m_fn_vWaitForState("joined", g_iStateJoined, g_iPeerFrames);
    oRun.m_fn_vWaitForScreen("lobby-screen", "lobby");
    oRun.m_fn_vWaitUntil("players-listed", fnListsPlayers(), 120);
    oRun.m_fn_vWaitUntil("first-taken", fnOwnerIs(0, "H"), g_iPeerFrames);
    oRun.m_fn_vClick("ask-first", "lobby.take.0");
    oRun.m_fn_vWaitForControl("refused", "lobby.refused.ok", true, 300);
    oRun.m_fn_vCheck("still-the-hosts", fnOwnerIs(0, "H"));
    oRun.m_fn_vClick("refused-ok", "lobby.refused.ok");
    oRun.m_fn_vWaitForControl("refusal-closed", "lobby.refused.ok", false);
    oRun.m_fn_vClick("take-second", "lobby.take.1");
    // The host may start as soon as it gave the team: the player's copy says it, lobby or not.
    oRun.m_fn_vWaitUntil("second-taken", fnTeamRunBy("C", true), 300);
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, g_iPeerFrames);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    // An offer from the market's form: it goes to the host, and comes back written for his team.
    SOffer oOffer;
    oRun.m_fn_vDo("market", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("TeamTest_ShowInHub", {std::to_string(g_iMarketPage)}); });
    oRun.m_fn_vWaitForControl("market-shown", "market.table");
    oRun.m_fn_vDo("search", [](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_iCallScript("MarketTest_Search", {std::to_string(g_iSprinter), "0", "1"});
    });
    oRun.m_fn_vWaitUntil("rider-found", [&oOffer](AppTestkit_CProgramHarness& _roRun) -> std::string {
        oOffer.m_iRider = _roRun.m_fn_iCallScript("MarketTest_Rider", {"0"});
        return oOffer.m_iRider > 0 ? "" : "the search shows no rider";
    }, 60);
    oRun.m_fn_vDo("offer-open", [&oOffer](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_iCallScript("MarketTest_OpenOffer", {std::to_string(oOffer.m_iRider)});
    });
    oRun.m_fn_vWaitForControl("offer-form", "offer.send");
    oRun.m_fn_vDo("offer-fill", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("MarketTest_OfferFill", {"1000", "1", "8", "0"}); });
    oRun.m_fn_vClick("offer-send", "offer.send");
    oRun.m_fn_vWaitForControl("offer-sent", "market.table");
    oRun.m_fn_vCheck("asked-of-the-host", [&oOffer](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strAsked = "[network] offer to rider " + std::to_string(oOffer.m_iRider) + " asked of the host";
        return _roRun.m_fn_strGetRunLog().find(strAsked) != std::string::npos ? "" : "not logged: " + strAsked;
    });
    oRun.m_fn_vWaitUntil("offer-back", fnOffered(&oOffer, "C", true), 300);
    // The same offer asked for the host's team: refused, said, nothing written.
    oRun.m_fn_vDo("offer-other-team", [&oOffer](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_iCallScript("UiTest_NetOffer", {std::to_string(fnTeamOf(_roRun, "H")), std::to_string(oOffer.m_iRider), "1000", "1"});
    });
    oRun.m_fn_vWaitForControl("other-team-refused", "net.refused.ok", true, 300);
    oRun.m_fn_vClick("refusal-ok", "net.refused.ok");
    oRun.m_fn_vCheck("nothing-for-host", fnOffered(&oOffer, "H", false));
    // A training plan for one of his riders: made by the host, back on his copy.
    auto piTrained = std::make_shared<int>(0);
    oRun.m_fn_vDo("training", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("TeamTest_ShowInHub", {"3"}); });
    oRun.m_fn_vWaitForControl("training-shown", "training.table");
    oRun.m_fn_vDo("training-edit", [piTrained](AppTestkit_CProgramHarness& _roRun) {
        DBS_CAccessor oTeam(fnGameDatabase(_roRun), DYN_cyclist_fkIDteam);
        DBS_CAccessor oKey(fnGameDatabase(_roRun), DYN_cyclist_IDcyclist);
        const int iTeam = fnTeamOf(_roRun, "C");
        for (int i = 0; i < oTeam.GetNumRows() && *piTrained == 0; ++i)
            if (oTeam.iGet(EROW_Index, i) == iTeam)
                *piTrained = oKey.iGet(EROW_Index, i);
        _roRun.m_fn_iCallScript("TeamTest_TrainingEdit", {std::to_string(*piTrained)});
    });
    oRun.m_fn_vWaitForControl("training-editor", "training.apply");
    oRun.m_fn_vDo("training-choose", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("TeamTest_TrainingChoose", {"3", "40", "0"}); });
    oRun.m_fn_vClick("training-apply", "training.apply");
    oRun.m_fn_vWaitUntil("training-back", [piTrained](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iManual = fnCell(_roRun, "DYN_cyclist.fitness_b_forme_training_manual", *piTrained);
        const float fPercentage = fnFloatCell(_roRun, "DYN_cyclist.fitness_f_training_percentage", *piTrained);
        const int iExercise = fnCell(_roRun, "DYN_cyclist.fkIDtraining_exercise", *piTrained);
        return *piTrained > 0 && iManual == 1 && std::fabs(fPercentage - 40.0f) < 0.01f && iExercise == 3
                   ? ""
                   : "rider " + std::to_string(*piTrained) + " trains by hand " + std::to_string(iManual) + " at " +
                         std::to_string(fPercentage) + " %, exercise " + std::to_string(iExercise);
    }, 300);
    oRun.m_fn_vCheck("training-asked", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strGetRunLog().find("[network] training plan of rider ") != std::string::npos ? "" : "not asked of the host";
    });
    // A rider of another team followed and a member of the staff market hired: made by the host
    // for his team, back on his copy. A member hired for the host's team is refused, said, and
    // stays on the market.
    auto paiPicks = std::make_shared<std::array<int, 3>>();
    oRun.m_fn_vDo("requests", [paiPicks](AppTestkit_CProgramHarness& _roRun) {
        DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
        const int iTeam = fnTeamOf(_roRun, "C");
        DBS_CAccessor oRiderTeam(poDatabase, DYN_cyclist_fkIDteam);
        DBS_CAccessor oRider(poDatabase, DYN_cyclist_IDcyclist);
        DBS_CAccessor oFollowed(poDatabase, DYN_cyclist_gene_i_followed);
        for (int i = 0; i < oRider.GetNumRows() && (*paiPicks)[0] == 0; ++i)
            if (oRiderTeam.iGet(EROW_Index, i) != iTeam && oFollowed.iGet(EROW_Index, i) == 0)
                (*paiPicks)[0] = oRider.iGet(EROW_Index, i);
        DBS_CAccessor oStaffTeam(poDatabase, DYN_staff_fkIDteam);
        DBS_CAccessor oStaff(poDatabase, DYN_staff_IDstaff);
        for (int i = 0, iFound = 0; i < oStaff.GetNumRows() && iFound < 2; ++i)
            if (oStaffTeam.iGet(EROW_Index, i) == DYN_team_LOOSER_TEAM)
                (*paiPicks)[1 + iFound++] = oStaff.iGet(EROW_Index, i);
        _roRun.m_fn_iCallScript("UiTest_NetFollow", {std::to_string(iTeam), std::to_string((*paiPicks)[0]), "1"});
        _roRun.m_fn_iCallScript("UiTest_NetStaff", {std::to_string(iTeam), "1", std::to_string((*paiPicks)[1])});
    });
    oRun.m_fn_vWaitUntil("requests-back", [paiPicks](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iFollowed = fnCell(_roRun, "DYN_cyclist.gene_i_followed", (*paiPicks)[0]);
        const int iEmployer = fnCell(_roRun, "DYN_staff.fkIDteam", (*paiPicks)[1]);
        return (*paiPicks)[0] > 0 && (*paiPicks)[1] > 0 && iFollowed == 1 && iEmployer == fnTeamOf(_roRun, "C")
                   ? ""
                   : "rider " + std::to_string((*paiPicks)[0]) + " followed " + std::to_string(iFollowed) + ", member " +
                         std::to_string((*paiPicks)[1]) + " of team " + std::to_string(iEmployer);
    }, 300);
    oRun.m_fn_vDo("staff-other-team", [paiPicks](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_iCallScript("UiTest_NetStaff", {std::to_string(fnTeamOf(_roRun, "H")), "1", std::to_string((*paiPicks)[2])});
    });
    oRun.m_fn_vWaitForControl("staff-refused", "net.refused.ok", true, 300);
    oRun.m_fn_vCheck("refusal-said", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strText = _roRun.m_fn_strControlText("net.refused.text");
        return strText.find("The host refused the request.") != std::string::npos ? "" : "the dialog says \"" + strText + "\"";
    });
    oRun.m_fn_vClick("staff-refusal-ok", "net.refused.ok");
    oRun.m_fn_vCheck("member-still-free", [paiPicks](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iEmployer = fnCell(_roRun, "DYN_staff.fkIDteam", (*paiPicks)[2]);
        return (*paiPicks)[2] > 0 && iEmployer == DYN_team_LOOSER_TEAM ? "" : "member of team " + std::to_string(iEmployer);
    });
    const std::string strOffer = fnMarkFile("player-offer");
    oRun.m_fn_vDo("tell-offer", [&oOffer, strOffer](AppTestkit_CProgramHarness&) { fnWriteOffer(strOffer, oOffer); });
    // Continue: the host turns the day once both pressed, and the player's date follows.
    SRosterChange oRoster;
    int iDate = 0;
    for (int iDay = 0; iDay < g_iDaysTogether; ++iDay)
    {
        const std::string strDay = "day-" + std::to_string(iDay + 1);
        fnKeepDate(oRun, strDay + "-kept", &iDate);
        if (iDay == 0)
        {
            oRun.m_fn_vWaitUntil("host-continues", fnMarked(fnMarkFile("host-continues")), g_iPeerFrames);
            oRun.m_fn_vWaitUntil(strDay + "-turned", fnContinueUntilDayOn(&iDate, false), g_iFollowFrames);
        }
        else
            oRun.m_fn_vWaitUntil(strDay + "-turned", fnContinueUntilDayOn(&iDate, false, &oRoster), g_iPeerFrames);
    }
    oRun.m_fn_vCheck("roster-changed", [&oRoster](AppTestkit_CProgramHarness&) -> std::string {
        return oRoster.m_bSeen ? "" : oRoster.m_bAsked ? "the roster's change never came back" : "no roster to change";
    });
    oRun.m_fn_vCheck("prepared-here", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        return strLog.find("to state SYS_game_state_RacePreparation") != std::string::npos &&
                       strLog.find("[network] continue sent to the host") != std::string::npos
                   ? ""
                   : "never in the race's preparation";
    });
    oRun.m_fn_vCheck("nothing-raced-here", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strGetRunLog().find("[server] starting quick simulation") == std::string::npos ? "" : "a stage was raced here";
    });
    oRun.m_fn_vWaitUntil("host-dumped", fnMarked(fnMarkFile("host-dumped")), g_iPeerFrames);
    oRun.m_fn_vWaitFrames("settled", 60);
    fnDump(oRun, "player-dump", fnMarkFile("player-dump"));
    const std::string strDumped = fnMarkFile("player-dumped");
    oRun.m_fn_vDo("mark-dumped", [strDumped](AppTestkit_CProgramHarness&) { fnMark(strDumped); });
    SRunResult oResult;
    oRun.m_fn_vDo("summary", [&oResult](AppTestkit_CProgramHarness& _roRun) { oResult.m_strSummary = fnSeasonSummary(_roRun); });
    // He stays till the host has read its own side.
    oRun.m_fn_vWaitUntil("host-summarised", fnMarked(fnMarkFile("host-summarised")), g_iPeerFrames);
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// ---- A race the host races and the player leaves ---------------------------------------------------

constexpr int g_iStateRace3D = 25;
constexpr int g_iStateResults = 30;
constexpr int g_iRaceFrames = 6000;

// The finish's screens, each passed by its "next"; at most this many clicks lead to the results.
const char* const g_aszFinishNexts[] = {"race.sprints.next", "race.podium.next", "race.moments.next", "race.replay.next"};
constexpr int g_iMostFinishClicks = 12;
// The name the host saves the career under once the race is over.
const char* const g_szRaceSaveName = "NetRace";

// The "next" of the finish's screen the player sees ("" for none): the screens passed stay
// parked left of the frame.
std::string fnShownFinishNext(AppTestkit_CProgramHarness& _roRun)
{
    if (_roRun.m_fn_iGetState() != g_iStateRace3D)
        return "";
    for (const char* szNext : g_aszFinishNexts)
    {
        AppTestkit_SFrameRect oRect;
        if (_roRun.m_fn_bControlRect(szNext, &oRect) && oRect.m_iX >= 0)
            return szNext;
    }
    return "";
}

// What the finish shows: its screen and the rider the podium honours.
std::string fnFinishScreen(AppTestkit_CProgramHarness& _roRun)
{
    return fnShownFinishNext(_roRun) + " " + _roRun.m_fn_strControlText("race.podium.honoured");
}

// Both programs race a short stage whose scene holds its roads and towns only.
AppTestkit_SHarnessSetup fnRaceNetworkSetup(const char* _szRun, std::vector<std::string> _astrArguments)
{
    _astrArguments.push_back("-minirace");
    AppTestkit_SHarnessSetup oSetup = fnNetworkSetup(_szRun, std::move(_astrArguments));
    const std::string strBuilder = (std::filesystem::current_path() / (std::string(_szRun) + "-StageBuilder.xml")).string();
    std::ofstream(strBuilder) << "<StageBuilder><generate landscape=\"0\" border=\"0\" city=\"1\" sky=\"1\" forests=\"0\" "
                                 "isolated=\"0\" audience=\"0\" clouds=\"0\"/><debug no_optimize=\"1\" weather=\"good\"/>"
                                 "</StageBuilder>";
    oSetup.m_aoInstallFiles.emplace_back(strBuilder, "UserHome/AppData/Config/StageBuilder.xml");
    oSetup.m_iMaxFrames = 30000;
    return oSetup;
}

// The lobby of both: the host takes the first team once the player is listed, the player the
// second; the host starts; both come to the season's calendar.
void fnAddRaceLobbyHost(AppTestkit_CProgramHarness& _roRun)
{
    fnAddNewGame(_roRun, "1");
    _roRun.m_fn_vWaitForState("lobby", g_iStateLobby, g_iLoadingFrames);
    _roRun.m_fn_vWaitUntil("player-listed", fnListsPlayers(), g_iPeerFrames);
    _roRun.m_fn_vClick("take-first", "lobby.take.0");
    _roRun.m_fn_vWaitUntil("second-taken", fnOwnerIs(1, "C"), g_iPeerFrames);
    _roRun.m_fn_vClick("start", "lobby.start");
    _roRun.m_fn_vWaitForState("desk", g_iStateDesk, 120);
    _roRun.m_fn_vClick("desk-start", "desk.start");
    _roRun.m_fn_vWaitForState("calendar", g_iStateCalendar, g_iLoadingFrames);
}

// The host: Continue till a race day holds both in the race's preparation, "Watch" there; the
// stage raced in 3D at speed 10 to its finish, the finish's screens passed, the results; then
// the next day with the player, and the career saved. With the race's port held by another
// program, the race reports it and the host is told that his player cannot follow it.
SRunResult fnRunRaceHost(const char* _szRun, bool _bPortHeld)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnRaceNetworkSetup(_szRun, {"-host", "-login", "H"}), oDisplay);
    fnAddRaceLobbyHost(oRun);
    oRun.m_fn_vWaitUntil("race-day", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iGetState() == g_iStatePreparation && _roRun.m_fn_strCurrentScreen() == "race_prep")
            return "";
        if (_roRun.m_fn_iGetState() == g_iStateCalendar && _roRun.m_fn_iCallScript("UiTest_NetHostWaits") == 0)
            _roRun.m_fn_iCallScript("UiTest_NetContinue");
        return "no race day yet";
    }, 4 * g_iPeerFrames);
    oRun.m_fn_vWaitFrames("preparation-shown", 5);
    oRun.m_fn_vClick("watch", "prep.watch");
    oRun.m_fn_vWaitForState("race", g_iStateRace3D, g_iPeerFrames);
    oRun.m_fn_vWaitForScreen("race-screen", "race", g_iPeerFrames);
    oRun.m_fn_vWaitUntil("racing", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_poFindControl("race.speed.10") != nullptr ? "" : "no race speeds";
    }, g_iPeerFrames);
    // The marks' folder is the test's, not the program's working folder where the steps run.
    const std::string strRacing = fnMarkFile("host-racing");
    auto piStage = std::make_shared<int>(0);
    oRun.m_fn_vDo("mark-racing", [strRacing, piStage](AppTestkit_CProgramHarness& _roRun) {
        *piStage = fnGameInt(_roRun, GAM_config_gene_i_stage_raced, 0);
        fnMark(strRacing);
    });
    if (_bPortHeld)
    {
        oRun.m_fn_vWaitForControl("told-unfollowed", "race.net_closed.text");
        oRun.m_fn_vWaitFrames("told-drawn", 3);
        oRun.m_fn_vCheck("told-text-drawn", fnHoldsText("race.net_closed.text"));
        oRun.m_fn_vCheck("port-reported", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const std::string strLog = _roRun.m_fn_strGetRunLog();
            if (strLog.find("ActorServer : Error when setting port") == std::string::npos)
                return "the race did not report the port it could not take";
            return strLog.find("[network] the players are told the race can be followed: 0") != std::string::npos
                       ? ""
                       : "the players were not told";
        });
    }
    // The player leaves (or is told he cannot follow) before the race goes fast.
    oRun.m_fn_vWaitUntil("player-waits", fnMarked(fnMarkFile("player-waits")), g_iPeerFrames);
    oRun.m_fn_vClick("speed-10", "race.speed.10");
    // The race to its finish: its first screen shown (or the race over).
    oRun.m_fn_vWaitUntil("finished", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iGetState() != g_iStateRace3D || !fnShownFinishNext(_roRun).empty() ? "" : "the race is still on";
    }, 5 * g_iRaceFrames);
    // Its finish's screens, one after another as a player clicks what he sees, up to its results:
    // each click shows another screen (or another rider on the podium) or ends the finish.
    auto poShown = std::make_shared<std::string>();
    for (int i = 0; i < g_iMostFinishClicks; ++i)
        oRun.m_fn_vClickOn("finish-" + std::to_string(i), [poShown](AppTestkit_CProgramHarness& _roRun) -> std::string {
            *poShown = fnFinishScreen(_roRun);
            return fnShownFinishNext(_roRun);
        }, [poShown](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (_roRun.m_fn_iGetState() != g_iStateRace3D)
                return "";
            const std::string strNow = fnFinishScreen(_roRun);
            return strNow != *poShown ? "" : "the click left the finish's screen as it was: " + strNow;
        }, 600);
    oRun.m_fn_vWaitForState("results", g_iStateResults, 600);
    int iDate = 0;
    fnKeepDate(oRun, "date-of-the-race", &iDate);
    oRun.m_fn_vWaitUntil("next-day", fnContinueUntilDayOn(&iDate, true), g_iPeerFrames);
    oRun.m_fn_vWaitUntil("player-done", fnMarked(fnMarkFile("player-next-day")), g_iPeerFrames);
    // The career saved from the hub's save page: its file holds the stage's classification and
    // the day after the race.
    oRun.m_fn_vWaitUntil("hub", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iGetState() == g_iStateCalendar && _roRun.m_fn_poFindControl("section6") != nullptr &&
                       _roRun.m_fn_poFindControl("loading") == nullptr
                   ? ""
                   : "no hub to save from";
    }, g_iPeerFrames);
    fnAddOpenSavePage(oRun);
    fnAddSaveAs(oRun, g_szRaceSaveName);
    oRun.m_fn_vCheck("save-holds-the-race", [piStage](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strFile = _roRun.m_fn_strGetInstallFolder() + "/UserHome/MyDoc/Database/Solo/" + g_szRaceSaveName + ".cdb";
        DBS_CDatabaseData oSaved(nullptr);
        if (!oSaved.Load(strFile.c_str()))
            return "no save " + strFile;
        DBS_CAccessor oDate(&oSaved, GAM_config_gene_i_current_date);
        const int iDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
        if (oDate.GetNumRows() == 0 || oDate.iGet(EROW_Index, 0) != iDate)
            return "the save is not of the day the game is on (" + std::to_string(iDate) + ")";
        DBS_CAccessor oStage(&oSaved, DYN_classification_stage_vab5_fkIDstage);
        for (int i = 0; i < oStage.GetNumRows(); ++i)
            if (*piStage > 0 && oStage.iGet(EROW_Index, i) == *piStage)
                return "";
        return "the save holds no classification of stage " + std::to_string(*piStage);
    });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// The player follows the host's race (a place of it received) and leaves it: asked, agreed,
// and a screen that waits for the host's race.
void fnAddLeaveFollowedRace(AppTestkit_CProgramHarness& _roRun, const std::function<void(AppTestkit_CProgramHarness&)>& _fnKeepBefore)
{
    _roRun.m_fn_vWaitUntil("race-followed", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        IRC2_CRace_Abstract* poClient = _roHarness.m_fn_roGetParts().m_poGame != nullptr ? _roHarness.m_fn_roGetParts().m_poGame->m_fn_poGetInRaceClient()
                                                                                      : nullptr;
        if (poClient == nullptr)
            return "no race client";
        return poClient->m_fn_fGetPacketTime(eRacePacketID_Position) > 0.0f ? "" : "no place of the host's race received";
    }, g_iPeerFrames);
    _roRun.m_fn_vDo("before-leaving", _fnKeepBefore);
    _roRun.m_fn_vClick("leave", "race.abandon");
    _roRun.m_fn_vWaitForControl("question", "race.abandon_question.yes");
    _roRun.m_fn_vCheck("question-says-what-follows", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strQuestion = _roHarness.m_fn_strControlText("race.abandon_question.text");
        const std::string strAgree = _roHarness.m_fn_strControlText("race.abandon_question.yes");
        return strQuestion.find("host") != std::string::npos && strAgree == "Leave the race"
                   ? ""
                   : "the question reads \"" + strQuestion + "\", its answer \"" + strAgree + "\"";
    });
    _roRun.m_fn_vClick("agreed", "race.abandon_question.yes");
    _roRun.m_fn_vWaitForControl("waiting", "race.net_wait.text");
}

// The player: the second team, Continue till the race day, ready in the race's preparation; the
// host's race followed in 3D from his program, then left: asked, agreed, a screen that waits for
// the host's race, which ends in its results here with his game as it was (the date, his team,
// the stage classified); the next day with the host. With the race's port held by another
// program, the host's word says it cannot be followed: the same screen waits, unasked.
SRunResult fnRunRacePlayer(const char* _szRun, bool _bPortHeld)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnRaceNetworkSetup(_szRun, {"-join", "127.0.0.1", "-login", "C"}), oDisplay);
    // The marks' folder is the test's, not the program's working folder where the steps run.
    const std::string strWaits = fnMarkFile("player-waits");
    const std::string strNextDay = fnMarkFile("player-next-day");
    oRun.m_fn_vWaitForState("joined", g_iStateJoined, g_iPeerFrames);
    oRun.m_fn_vWaitUntil("first-taken", fnOwnerIs(0, "H"), g_iPeerFrames);
    oRun.m_fn_vClick("take-second", "lobby.take.1");
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, g_iPeerFrames);
    auto piFrames = std::make_shared<int>(0);
    oRun.m_fn_vWaitUntil("race-day", [piFrames](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iGetState() == g_iStatePreparation && _roRun.m_fn_strCurrentScreen() == "race_prep")
            return "";
        if (_roRun.m_fn_iGetState() == g_iStateCalendar && ++*piFrames % 20 == 1)
            _roRun.m_fn_iCallScript("UiTest_NetContinue");
        return "no race day yet";
    }, 4 * g_iPeerFrames);
    oRun.m_fn_vWaitFrames("preparation-shown", 5);
    oRun.m_fn_vClick("ready", "prep.simulate");
    oRun.m_fn_vWaitForState("race", g_iStateRace3D, 2 * g_iPeerFrames);
    oRun.m_fn_vWaitForScreen("race-screen", "race", g_iPeerFrames);
    oRun.m_fn_vWaitUntil("host-racing", fnMarked(fnMarkFile("host-racing")), g_iPeerFrames);
    struct SBefore
    {
        int m_iDate = 0;
        int m_iStage = 0;
    };
    auto poBefore = std::make_shared<SBefore>();
    const auto fnKeepBefore = [poBefore](AppTestkit_CProgramHarness& _roRun) {
        poBefore->m_iDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
        poBefore->m_iStage = fnGameInt(_roRun, GAM_config_gene_i_stage_raced, 0);
    };
    if (_bPortHeld)
    {
        oRun.m_fn_vDo("before-waiting", fnKeepBefore);
        oRun.m_fn_vWaitForControl("waiting", "race.net_wait.text", true, g_iPeerFrames);
        oRun.m_fn_vCheck("told-why", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const std::string strText = _roRun.m_fn_strControlText("race.net_wait.text");
            return strText.find("cannot be shown here") != std::string::npos ? "" : "the waiting screen says \"" + strText + "\"";
        });
    }
    else
        fnAddLeaveFollowedRace(oRun, fnKeepBefore);
    oRun.m_fn_vCheck("waits-in-the-game", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iGetState() != g_iStateRace3D || _roRun.m_fn_iCallScript("UiTest_RaceNetWaiting") != 1)
            return "the player does not wait for the host's race (state " + std::to_string(_roRun.m_fn_iGetState()) + ")";
        if (_roRun.m_fn_roGetParts().m_poGame->m_fn_poGetInRaceClient() != nullptr)
            return "the race client still runs";
        return _roRun.m_fn_strControlText("race.net_wait.text").find("host") != std::string::npos ? "" : "the waiting screen names no host";
    });
    oRun.m_fn_vWaitFrames("waiting-drawn", 3);
    oRun.m_fn_vCheck("waiting-text-drawn", fnHoldsText("race.net_wait.text"));
    oRun.m_fn_vDo("mark-waits", [strWaits](AppTestkit_CProgramHarness&) { fnMark(strWaits); });
    // Still waiting while the host races its stage to the end; its results once the host has them.
    oRun.m_fn_vWaitForState("results", g_iStateResults, 6 * g_iRaceFrames);
    oRun.m_fn_vWaitForScreen("results-screen", "results", 120);
    oRun.m_fn_vCheck("game-kept", [poBefore](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (fnGameInt(_roRun, GAM_config_gene_i_current_date, 0) != poBefore->m_iDate)
            return "the date moved with the race";
        DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
        DBS_CAccessor oStage(poDatabase, DYN_classification_stage_vab5_fkIDstage);
        int iRows = 0;
        for (int i = 0; i < oStage.GetNumRows(); ++i)
            iRows += oStage.iGet(EROW_Index, i) == poBefore->m_iStage ? 1 : 0;
        if (poBefore->m_iStage <= 0 || iRows == 0)
            return "stage " + std::to_string(poBefore->m_iStage) + " has no classification in the player's game";
        return fnTeamRunBy("C", true)(_roRun);
    });
    oRun.m_fn_vCheck("never-ended", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        if (strLog.find("to state SYS_game_state_RaceLeft") != std::string::npos)
            return "the game was ended with the race";
        return strLog.find("[network] the host's race has ended: its results") != std::string::npos ? "" : "not led to the results by the host";
    });
    int iDate = 0;
    fnKeepDate(oRun, "date-of-the-race", &iDate);
    oRun.m_fn_vWaitUntil("next-day", fnContinueUntilDayOn(&iDate, false), g_iPeerFrames);
    oRun.m_fn_vCheck("team-still-his", fnTeamRunBy("C", true));
    oRun.m_fn_vDo("mark-next-day", [strNextDay](AppTestkit_CProgramHarness&) { fnMark(strNextDay); });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// A datagram socket of this process bound to a port of every address, as another program
// holding it would be; while another program of this machine holds it (a race of another
// game), tried again each second for up to that many seconds; -1 when it cannot be had.
constexpr int g_iPortWaitSeconds = 600;

// The race's port the programs of this test run take: the one the run is given (VZV_RACE_PORT),
// else the game's own.
std::uint16_t fnRacePort()
{
    const char* szPort = std::getenv("VZV_RACE_PORT");
    const int iPort = szPort != nullptr ? std::atoi(szPort) : 0;
    return iPort > 0 && iPort < 65536 ? static_cast<std::uint16_t>(iPort) : ActorBase::s_usDefaultServerPort;
}

int fnHoldUdpPort(std::uint16_t _usPort)
{
    for (int iTry = 0; iTry <= g_iPortWaitSeconds; ++iTry)
    {
        const int iSocket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in oAddress{};
        oAddress.sin_family = AF_INET;
        oAddress.sin_addr.s_addr = htonl(INADDR_ANY);
        oAddress.sin_port = htons(_usPort);
        if (iSocket >= 0 && bind(iSocket, reinterpret_cast<const sockaddr*>(&oAddress), sizeof(oAddress)) == 0)
            return iSocket;
        if (iSocket >= 0)
            close(iSocket);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return -1;
}

// ---- Refusals ----------------------------------------------------------------------------------

bool fnExists(const std::string& _strFile)
{
    return std::filesystem::exists(_strFile);
}

void fnMark(const std::string& _strFile)
{
    std::ofstream(_strFile) << "1";
}

std::size_t fnCount(const std::string& _strText, const std::string& _strPart)
{
    std::size_t uiCount = 0;
    for (std::size_t uiAt = _strText.find(_strPart); uiAt != std::string::npos; uiAt = _strText.find(_strPart, uiAt + 1))
        ++uiCount;
    return uiCount;
}

AppTestkit_CProgramHarness::FCheck fnStatusIs(const std::string& _strText)
{
    return [_strText](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strStatus = fnText(_roRun, "net.status");
        return strStatus == _strText ? "" : "the status says \"" + strStatus + "\"";
    };
}

AppTestkit_CProgramHarness::FCheck fnMarked(const std::string& _strFile)
{
    return [_strFile](AppTestkit_CProgramHarness&) -> std::string { return fnExists(_strFile) ? "" : "no " + _strFile; };
}

// The marks the programs of the refusals leave for each other, in the test's folder (named before
// a run, which works in its own folder).
std::string fnMarkFile(const char* _szName)
{
    return (std::filesystem::current_path() / _szName).string();
}

// A player without host: said, and tried again; then the host comes, and he waits for its game
// till the second player has been refused.
SRunResult fnRunEarlyPlayer()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("early", {"-join", "127.0.0.1", "-login", "C"}), oDisplay);
    oRun.m_fn_vWaitForScreen("waiting", "net_join");
    oRun.m_fn_vWaitUntil("no-host-said", fnStatusIs("No host answers: trying again."), 600);
    oRun.m_fn_vWaitUntil("tried-again", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::size_t uiTries = fnCount(_roRun.m_fn_strGetRunLog(), fnConnectingLine());
        return uiTries >= 2 ? "" : std::to_string(uiTries) + " tries";
    }, 600);
    const std::string strRetried = fnMarkFile("early-retried");
    const std::string strIn = fnMarkFile("early-in");
    oRun.m_fn_vDo("mark-retried", [strRetried](AppTestkit_CProgramHarness&) { fnMark(strRetried); });
    oRun.m_fn_vWaitUntil("host-found", fnStatusIs("Waiting for the host's game..."), g_iPeerFrames);
    oRun.m_fn_vDo("mark-in", [strIn](AppTestkit_CProgramHarness&) { fnMark(strIn); });
    oRun.m_fn_vWaitUntil("second-refused", fnMarked(fnMarkFile("second-done")), g_iPeerFrames);
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// A second player of a login in use: refused, saying why, and he tries no more.
SRunResult fnRunSecondPlayer()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("second", {"-join", "127.0.0.1", "-login", "C"}), oDisplay);
    oRun.m_fn_vWaitUntil("refused", fnStatusIs("Refused by the host: this login is in use."), g_iPeerFrames);
    oRun.m_fn_vWaitFrames("no-more-tries", 240);
    oRun.m_fn_vCheck("tried-once", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::size_t uiTries = fnCount(_roRun.m_fn_strGetRunLog(), fnConnectingLine());
        return uiTries == 1 ? "" : std::to_string(uiTries) + " tries";
    });
    const std::string strDone = fnMarkFile("second-done");
    oRun.m_fn_vDo("mark-done", [strDone](AppTestkit_CProgramHarness&) { fnMark(strDone); });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// The host, on its title: it listens from its start and logs the refusal.
SRunResult fnRunListeningHost()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("listening", {"-host", "-login", "H"}), oDisplay);
    oRun.m_fn_vWaitForState("title", g_iStateTitle, 600);
    oRun.m_fn_vWaitUntil("second-refused", fnMarked(fnMarkFile("second-done")), 2 * g_iPeerFrames);
    oRun.m_fn_vCheck("refusal-logged", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        const bool bLogged = strLog.find("[network] listening on port " + fnGamePort() + "\n") != std::string::npos &&
                             strLog.find("[network] login C accepted") != std::string::npos &&
                             strLog.find("[network] login C refused: Refused by the host: this login is in use.") != std::string::npos;
        return bLogged ? "" : "the port or the refusal is not logged";
    });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// A player of another version: he waits for a host, is made another version meanwhile, and is
// refused by it, saying why.
SRunResult fnRunOtherVersion()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("other-version", {"-join", "127.0.0.1", "-login", "V"}), oDisplay);
    oRun.m_fn_vWaitForScreen("waiting", "net_join");
    oRun.m_fn_vWaitUntil("no-host-said", fnStatusIs("No host answers: trying again."), 600);
    const std::string strReady = fnMarkFile("version-ready");
    oRun.m_fn_vDo("other-version", [strReady](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_iCallScript("UiTest_NetVersion", {"0.0.0.1"});
        fnMark(strReady);
    });
    oRun.m_fn_vWaitUntil("refused", fnStatusIs("Refused by the host: another version of the game."), g_iPeerFrames);
    const std::string strDone = fnMarkFile("version-done");
    oRun.m_fn_vDo("mark-done", [strDone](AppTestkit_CProgramHarness&) { fnMark(strDone); });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// The one player a game of two has room for: admitted, he waits for the host's game till the
// next one has been refused.
SRunResult fnRunRoomyPlayer()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("roomy", {"-join", "127.0.0.1", "-login", "C"}), oDisplay);
    oRun.m_fn_vWaitUntil("admitted", fnStatusIs("Waiting for the host's game..."), g_iPeerFrames);
    const std::string strIn = fnMarkFile("roomy-in");
    oRun.m_fn_vDo("mark-in", [strIn](AppTestkit_CProgramHarness&) { fnMark(strIn); });
    oRun.m_fn_vWaitUntil("full-refused", fnMarked(fnMarkFile("full-done")), g_iPeerFrames);
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// A player too many: refused, the game full.
SRunResult fnRunPlayerTooMany()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("too-many", {"-join", "127.0.0.1", "-login", "D"}), oDisplay);
    oRun.m_fn_vWaitUntil("refused", fnStatusIs("Refused by the host: the game is full."), g_iPeerFrames);
    const std::string strDone = fnMarkFile("full-done");
    oRun.m_fn_vDo("mark-done", [strDone](AppTestkit_CProgramHarness&) { fnMark(strDone); });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// A host with room for one player beside itself, on its title: it logs both refusals.
SRunResult fnRunSmallHost()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnNetworkSetup("small-host", {"-host", "-login", "H", "-max_players", "2"}), oDisplay);
    oRun.m_fn_vWaitForState("title", g_iStateTitle, 600);
    oRun.m_fn_vWaitUntil("full-refused", fnMarked(fnMarkFile("full-done")), 2 * g_iPeerFrames);
    oRun.m_fn_vCheck("refusals-logged", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        for (const char* szLine : {"[network] login V refused: Refused by the host: another version of the game.",
                                   "[network] login C accepted",
                                   "[network] login D refused: Refused by the host: the game is full."})
            if (strLog.find(szLine) == std::string::npos)
                return std::string("not logged: ") + szLine;
        return "";
    });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// ---- The ladder season -------------------------------------------------------------------------

constexpr const char* g_szLadderName = "LadderTest";
constexpr int g_iMinLadderRiders = 15;
// Frames the ladder's programs may take in all: the days up to the first race day included.
constexpr int g_iLadderFrames = 24000;

AppTestkit_SHarnessSetup fnLadderSetup(const char* _szRun, std::vector<std::string> _astrArguments)
{
    AppTestkit_SHarnessSetup oSetup = fnNetworkSetup(_szRun, std::move(_astrArguments));
    oSetup.m_iMaxFrames = g_iLadderFrames;
    return oSetup;
}

// The teams of a ladder game's riders that have enough ladder riders to ride it, in the game's
// order.
std::vector<int> fnLadderTeams(AppTestkit_CProgramHarness& _roRun)
{
    std::vector<int> aiTeams;
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return aiTeams;
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oLadder(poDatabase, DYN_cyclist_fkIDladder_cyclist);
    std::map<int, int> mapRiders;
    for (int i = 0; i < oTeam.GetNumRows(); ++i)
        if (oLadder.iGet(EROW_Index, i) != 0)
            ++mapRiders[oTeam.iGet(EROW_Index, i)];
    for (int iTeam : fnPlayableTeams(_roRun))
        if (mapRiders[iTeam] >= g_iMinLadderRiders)
            aiTeams.push_back(iTeam);
    return aiTeams;
}

std::vector<int> fnLobbyTeams(AppTestkit_CProgramHarness& _roRun)
{
    std::vector<int> aiTeams;
    for (int iPlace = 0;; ++iPlace)
    {
        const int iTeam = _roRun.m_fn_iCallScript("UiTest_LobbyTeam", {std::to_string(iPlace)});
        if (iTeam <= 0)
            return aiTeams;
        aiTeams.push_back(iTeam);
    }
}

// The file of the first ladder stage, in the run's installation.
std::string fnFirstLadderFile(AppTestkit_CProgramHarness& _roRun)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return "";
    DBS_CAccessor oFile(poDatabase, STA_stage_gene_sz_stage_xml_ladder);
    for (int i = 0; i < oFile.GetNumRows(); ++i)
        if (oFile.szGet(EROW_Index, i)[0] != '\0')
            return oFile.szGet(EROW_Index, i);
    return "";
}

// One byte of a file turned into another, or back.
void fnFlipByte(const std::string& _strPath)
{
    std::fstream oFile(_strPath, std::ios::in | std::ios::out | std::ios::binary);
    oFile.seekg(0, std::ios::end);
    const std::streamoff iMiddle = oFile.tellg() / 2;
    oFile.seekg(iMiddle);
    char cByte = 0;
    oFile.get(cByte);
    oFile.seekp(iMiddle);
    oFile.put(static_cast<char>(cByte ^ 0x01));
}

std::string fnSaveFile(AppTestkit_CProgramHarness& _roRun)
{
    return _roRun.m_fn_strGetInstallFolder() + "/UserHome/MyDoc/Database/Solo/" + g_szLadderName + ".cdb";
}

// The ladder's host: its new game, a lobby of the ladder's teams only, a start refused while a
// ladder file differs by one byte and taken once it is back; then the days turn till a race
// day has been saved under the season's name and its ladder log written.
SRunResult fnRunLadderHost()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(
        fnLadderSetup("ladder-host", {"-host", "-login", "H", "-ladder", "-miniladder", "-gamename", g_szLadderName}), oDisplay);
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vKey("title-key", g_iKeyReturn);
    oRun.m_fn_vWaitForScreen("new-game-screen", "new_game");
    oRun.m_fn_vClick("name-field", "newgame.name");
    oRun.m_fn_vType("name", "Ladder");
    oRun.m_fn_vClick("next", "newgame.next");
    oRun.m_fn_vWaitForState("lobby", g_iStateLobby, g_iLoadingFrames);
    oRun.m_fn_vWaitForScreen("lobby-screen", "lobby");
    oRun.m_fn_vCheck("ladder-teams-listed", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::vector<int> aiLobby = fnLobbyTeams(_roRun);
        const std::vector<int> aiLadder = fnLadderTeams(_roRun);
        if (aiLadder.size() < 2 || aiLadder.size() >= fnPlayableTeams(_roRun).size())
            return std::to_string(aiLadder.size()) + " ladder teams of " + std::to_string(fnPlayableTeams(_roRun).size());
        return aiLobby == aiLadder ? "" : "the lobby lists " + std::to_string(aiLobby.size()) + " teams, not the ladder's " +
                                              std::to_string(aiLadder.size());
    });
    oRun.m_fn_vWaitUntil("player-listed", fnListsPlayers(), g_iPeerFrames);
    oRun.m_fn_vClick("take-first", "lobby.take.0");
    oRun.m_fn_vWaitUntil("first-taken", fnOwnerIs(0, "H"), 30);
    oRun.m_fn_vWaitUntil("second-taken", fnOwnerIs(1, "C"), g_iPeerFrames);
    // A ladder file changed by one byte: the start is refused, naming it.
    auto pstrFile = std::make_shared<std::string>();
    oRun.m_fn_vDo("file-changed", [pstrFile](AppTestkit_CProgramHarness& _roRun) {
        *pstrFile = fnFirstLadderFile(_roRun);
        fnFlipByte(_roRun.m_fn_strGetInstallFolder() + "/TQ_Stages/" + *pstrFile);
    });
    oRun.m_fn_vClick("start-refused", "lobby.start");
    oRun.m_fn_vWaitUntil("refusal-names-file", [pstrFile](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strRefusal = fnText(_roRun, "lobby.refusal");
        if (pstrFile->empty())
            return "no ladder file";
        return strRefusal.find(*pstrFile) != std::string::npos && _roRun.m_fn_iGetState() == g_iStateLobby
                   ? ""
                   : "the lobby says \"" + strRefusal + "\" in state " + std::to_string(_roRun.m_fn_iGetState());
    }, 60);
    oRun.m_fn_vDo("file-back", [pstrFile](AppTestkit_CProgramHarness& _roRun) {
        fnFlipByte(_roRun.m_fn_strGetInstallFolder() + "/TQ_Stages/" + *pstrFile);
    });
    oRun.m_fn_vClick("start", "lobby.start");
    oRun.m_fn_vWaitForState("desk", g_iStateDesk, 120);
    oRun.m_fn_vClick("desk-start", "desk.start");
    // The ladder's race is prepared and raced once both are ready: its day is saved and logged.
    auto piDate = std::make_shared<int>(0);
    oRun.m_fn_vWaitUntil("race-day-saved", [piDate](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const bool bSaved = std::filesystem::exists(fnSaveFile(_roRun));
        const bool bLogged = std::filesystem::exists(_roRun.m_fn_strGetInstallFolder() + "/01.ldr");
        if (bSaved && bLogged)
        {
            *piDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
            return "";
        }
        if (_roRun.m_fn_iCallScript("UiTest_NetHostWaits") == 0)
            _roRun.m_fn_iCallScript("UiTest_NetContinue");
        return std::string(bSaved ? "" : "no save ") + (bLogged ? "" : "no ladder log");
    }, g_iLadderFrames - 3000);
    oRun.m_fn_vCheck("saved-in-the-log", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strGetRunLog().find(std::string("[ladder] race day saved as ") + g_szLadderName) != std::string::npos
                   ? ""
                   : "not logged";
    });
    // The season's profile for its resumption, and the date it was saved on.
    const std::string strSaved = fnMarkFile("ladder-saved");
    const std::string strProfile = fnMarkFile("ladder-profile");
    oRun.m_fn_vDo("mark-saved", [piDate, strSaved, strProfile](AppTestkit_CProgramHarness& _roRun) {
        std::error_code oError;
        std::filesystem::remove_all(strProfile, oError);
        std::filesystem::copy(_roRun.m_fn_strGetInstallFolder() + "/UserHome", strProfile,
                              std::filesystem::copy_options::recursive, oError);
        std::ofstream(strSaved + ".part") << *piDate;
        std::filesystem::rename(strSaved + ".part", strSaved);
    });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// The ladder's player: a ladder team of his own, and Continue till the host has its race day.
SRunResult fnRunLadderPlayer()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnLadderSetup("ladder-player", {"-join", "127.0.0.1", "-login", "C", "-ladder", "-miniladder"}),
                             oDisplay);
    oRun.m_fn_vWaitForState("joined", g_iStateJoined, g_iPeerFrames);
    oRun.m_fn_vWaitForScreen("lobby-screen", "lobby");
    oRun.m_fn_vWaitUntil("first-taken", fnOwnerIs(0, "H"), g_iPeerFrames);
    oRun.m_fn_vClick("take-second", "lobby.take.1");
    oRun.m_fn_vWaitUntil("second-his", fnOwnerIs(1, "C"), g_iPeerFrames);
    oRun.m_fn_vCheck("ladder-teams-listed", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnLobbyTeams(_roRun) == fnLadderTeams(_roRun) ? "" : "the lobby lists other teams than the ladder's";
    });
    oRun.m_fn_vWaitForState("preparation", g_iStatePreparation, g_iPeerFrames);
    auto piFrames = std::make_shared<int>(0);
    const std::string strSaved = fnMarkFile("ladder-saved");
    oRun.m_fn_vWaitUntil("host-saved", [piFrames, strSaved](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (fnExists(strSaved))
            return "";
        if (++*piFrames % 20 == 1)
            _roRun.m_fn_iCallScript("UiTest_NetContinue");
        return "the host has not saved";
    }, g_iLadderFrames - 3000);
    oRun.m_fn_vCheck("saved-by-the-host-only", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return std::filesystem::exists(fnSaveFile(_roRun)) ? "a player saved the season" : "";
    });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// The season resumed ("-laddersaison"): its save loaded, on the day it was saved.
SRunResult fnRunLadderResumed()
{
    RealHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnLadderSetup("ladder-resumed", {"-ladder", "-laddersaison", g_szLadderName});
    const std::filesystem::path oProfile = fnMarkFile("ladder-profile");
    std::error_code oError;
    for (const auto& oEntry : std::filesystem::recursive_directory_iterator(oProfile, oError))
        if (oEntry.is_regular_file())
            oSetup.m_aoInstallFiles.emplace_back(oEntry.path().string(),
                                                 "UserHome/" + std::filesystem::relative(oEntry.path(), oProfile).string());
    int iSavedDate = 0;
    std::ifstream(fnMarkFile("ladder-saved")) >> iSavedDate;
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitUntil("resumed", [iSavedDate](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iState = _roRun.m_fn_iGetState();
        if (_roRun.m_fn_strGetRunLog().find("[menus] save loaded: ") == std::string::npos)
            return "no save loaded, state " + std::to_string(iState);
        const int iDate = fnGameInt(_roRun, GAM_config_gene_i_current_date, 0);
        return iDate == iSavedDate ? "" : "the date is " + std::to_string(iDate) + ", saved " + std::to_string(iSavedDate);
    }, g_iLoadingFrames);
    oRun.m_fn_vCheck("loaded-said", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strGetRunLog().find(std::string("[menus] save loaded: ") + g_szLadderName) != std::string::npos
                   ? ""
                   : "not logged";
    });
    SRunResult oResult;
    oResult.m_iStatus = oRun.m_fn_iRun();
    oResult.m_strFailures = oRun.m_fn_strGetFailures();
    return oResult;
}

// Waits (at most two minutes) for a mark, or for the process that should leave it to end.
void fnAwaitMark(const std::string& _strFile)
{
    for (int i = 0; i < 1200 && !fnExists(_strFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// A program run in a process of its own, its result in a file.
struct SChild
{
    pid_t m_iProcess = -1;
    std::string m_strResult;
};

SChild fnStart(const char* _szName, SRunResult (*_fnRun)())
{
    SChild oChild;
    oChild.m_strResult = (std::filesystem::current_path() / (std::string(_szName) + "-result.txt")).string();
    oChild.m_iProcess = fork();
    if (oChild.m_iProcess == 0)
    {
        fnWriteResult(oChild.m_strResult, _fnRun());
        std::_Exit(0);
    }
    return oChild;
}

// The run's result once its process ended; a run is bounded by its own frame cap, and this wait
// (ten minutes, a guard against a program that stopped drawing frames) too.
SRunResult fnFinish(const SChild& _roChild)
{
    if (_roChild.m_iProcess < 0)
        return SRunResult{"no process", "", -1};
    int iWaitStatus = 0;
    bool bEnded = false;
    for (int i = 0; i < 6000 && !bEnded; ++i)
    {
        bEnded = waitpid(_roChild.m_iProcess, &iWaitStatus, WNOHANG) == _roChild.m_iProcess;
        if (!bEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!bEnded)
    {
        kill(_roChild.m_iProcess, SIGKILL);
        waitpid(_roChild.m_iProcess, &iWaitStatus, 0);
        return SRunResult{"did not end", "", -1};
    }
    return fnReadResult(_roChild.m_strResult);
}

// The runs of a race in 3D ended with every step passed. Their exit status is not theirs to
// judge: the test installation lacks some of the race's art (the teams' jersey textures, the
// rider's animated mesh), and a run that fell back on a file's stand-in ends with status 1, as
// the race walks' runs do; a run that did not end at all (-1) fails.
void fnExpectRaceRuns(const SRunResult& _roHost, const SRunResult& _roPlayer)
{
    EXPECT_EQ(_roHost.m_strFailures, "") << "host";
    EXPECT_GE(_roHost.m_iStatus, 0);
    EXPECT_EQ(_roPlayer.m_strFailures, "") << "player";
    EXPECT_GE(_roPlayer.m_iStatus, 0);
}

} // namespace

TEST(NetworkGameDisplay, TwoProgramsShareALobbyTheFirstTakerKeepsATeamAndBothStartTheSeasonTogether)
{
    const SChild oHostRun = fnStart("host", fnRunHost);
    const SRunResult oPlayer = fnFinish(fnStart("player", fnRunPlayer));
    const SRunResult oPlayerAgain = fnFinish(fnStart("player-again", fnRunPlayerAgain));
    const SRunResult oHost = fnFinish(oHostRun);

    EXPECT_EQ(oHost.m_strFailures, "") << "host";
    EXPECT_EQ(oHost.m_iStatus, 0);
    EXPECT_EQ(oPlayer.m_strFailures, "") << "player";
    EXPECT_EQ(oPlayer.m_iStatus, 0);
    EXPECT_EQ(oPlayerAgain.m_strFailures, "") << "player again";
    EXPECT_EQ(oPlayerAgain.m_iStatus, 0);
    // One date, the same calendar and the same users on both sides, and the same rows.
    EXPECT_NE(oHost.m_strSummary.find("date "), std::string::npos) << oHost.m_strSummary;
    EXPECT_EQ(oPlayer.m_strSummary, oHost.m_strSummary);
    EXPECT_EQ(fnDumpsDiffer(fnMarkFile("host-dump"), fnMarkFile("player-dump")), "");
}

TEST(NetworkGameDisplay, NoHostIsSaidAndTriedAgainAndALoginInUseIsRefusedSayingWhy)
{
    const SChild oEarly = fnStart("early", fnRunEarlyPlayer);
    fnAwaitMark(fnMarkFile("early-retried"));
    const SChild oHost = fnStart("listening", fnRunListeningHost);
    fnAwaitMark(fnMarkFile("early-in"));
    const SRunResult oSecond = fnFinish(fnStart("second", fnRunSecondPlayer));
    const SRunResult oEarlyResult = fnFinish(oEarly);
    const SRunResult oHostResult = fnFinish(oHost);
    EXPECT_EQ(oEarlyResult.m_strFailures, "") << "the first player";
    EXPECT_EQ(oSecond.m_strFailures, "") << "the second player";
    EXPECT_EQ(oHostResult.m_strFailures, "") << "the host";
    EXPECT_EQ(oEarlyResult.m_iStatus, 0);
    EXPECT_EQ(oSecond.m_iStatus, 0);
    EXPECT_EQ(oHostResult.m_iStatus, 0);
}

TEST(NetworkGameDisplay, AnotherVersionAndAPlayerTooManyAreRefusedSayingWhy)
{
    const SChild oVersion = fnStart("other-version", fnRunOtherVersion);
    fnAwaitMark(fnMarkFile("version-ready"));
    const SChild oHost = fnStart("small-host", fnRunSmallHost);
    const SRunResult oVersionResult = fnFinish(oVersion);
    const SChild oRoomy = fnStart("roomy", fnRunRoomyPlayer);
    fnAwaitMark(fnMarkFile("roomy-in"));
    const SRunResult oTooMany = fnFinish(fnStart("too-many", fnRunPlayerTooMany));
    const SRunResult oRoomyResult = fnFinish(oRoomy);
    const SRunResult oHostResult = fnFinish(oHost);
    EXPECT_EQ(oVersionResult.m_strFailures, "") << "the player of another version";
    EXPECT_EQ(oTooMany.m_strFailures, "") << "the player too many";
    EXPECT_EQ(oRoomyResult.m_strFailures, "") << "the player admitted";
    EXPECT_EQ(oHostResult.m_strFailures, "") << "the host";
    EXPECT_EQ(oVersionResult.m_iStatus, 0);
    EXPECT_EQ(oTooMany.m_iStatus, 0);
    EXPECT_EQ(oRoomyResult.m_iStatus, 0);
    EXPECT_EQ(oHostResult.m_iStatus, 0);
}

TEST(NetworkGameDisplay, ALadderSeasonOfTwoStartsOnItsOwnFilesSavesItsRaceDayAndResumes)
{
    const SChild oHostRun = fnStart("ladder-host", fnRunLadderHost);
    const SRunResult oPlayer = fnFinish(fnStart("ladder-player", fnRunLadderPlayer));
    const SRunResult oHost = fnFinish(oHostRun);
    EXPECT_EQ(oHost.m_strFailures, "") << "host";
    EXPECT_EQ(oHost.m_iStatus, 0);
    EXPECT_EQ(oPlayer.m_strFailures, "") << "player";
    EXPECT_EQ(oPlayer.m_iStatus, 0);
    ASSERT_TRUE(fnExists(fnMarkFile("ladder-saved")));
    const SRunResult oResumed = fnFinish(fnStart("ladder-resumed", fnRunLadderResumed));
    EXPECT_EQ(oResumed.m_strFailures, "") << "resumed";
    EXPECT_EQ(oResumed.m_iStatus, 0);
}

TEST(NetworkGameDisplay, APlayerWhoLeavesTheRaceTheHostRacesWaitsForItsEndAndGoesOnInTheGame)
{
    // The player follows the host's race on its port: free of any other program of this machine
    // (a race of another game) when the host starts.
    const int iProbe = fnHoldUdpPort(fnRacePort());
    ASSERT_GE(iProbe, 0) << "another program of this machine holds the race's port " << fnRacePort();
    close(iProbe);
    const SChild oHostRun = fnStart("race-host", [] { return fnRunRaceHost("race-host", false); });
    const SRunResult oPlayer = fnFinish(fnStart("race-player", [] { return fnRunRacePlayer("race-player", false); }));
    const SRunResult oHost = fnFinish(oHostRun);
    fnExpectRaceRuns(oHost, oPlayer);
}

// Another program holds the race's port: the host's race says so through the assertion report
// and races on, the host is told his player cannot follow it, the player is told and waits for
// its results without trying; both go on in the game.
TEST(NetworkGameDisplay, ARaceWhosePortIsHeldIsReportedAndItsPlayerWaitsForItsResults)
{
    const int iHolder = fnHoldUdpPort(fnRacePort());
    ASSERT_GE(iHolder, 0) << "another program of this machine holds the race's port " << fnRacePort();
    const SChild oHostRun = fnStart("held-host", [] { return fnRunRaceHost("held-host", true); });
    const SRunResult oPlayer = fnFinish(fnStart("held-player", [] { return fnRunRacePlayer("held-player", true); }));
    const SRunResult oHost = fnFinish(oHostRun);
    close(iHolder);
    fnExpectRaceRuns(oHost, oPlayer);
}
