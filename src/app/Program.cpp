// The program's entry: the command line, the one-shot tools, then the game with its window or
// headless, and the summary of what the run did.
#include "app/Program.h"

#include "app/CommandLine.h"
#include "app/CoreRuntime.h"
#include "app/PlayerNotice.h"
#include "app/preprocess/DatabaseBuilder.h"
#include "app/preprocess/PreProcess.h"
#include "core/basic/Assert.h"
#include "core/basic/Options.h"
#include "core/basic/Log.h"
#include "core/file/File.h"
#include "core/file/InstallationFiles.h"
#include "platform/CodePage.h"
#include "services/FileVersion.h"
#include "services/ResourceManager.h"
#include "services/TutorialUpdate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The run log's lines the summary tells of: the lines the scripts print for the player ("FOO"
// statements), which without a window are shown on the terminal too, and the reports, counted
// by their text.
class SRunLogReader : public Log_CHook
{
public:
    void m_fn_vFilter(std::string_view _oText) override
    {
        m_fn_vReadScriptLine(_oText);
        m_fn_vReadReport(_oText);
    }
    bool m_fn_bConsumed() const override { return false; }

    std::vector<std::string> m_astrLines;
    std::map<std::string, int> m_mapiReports;

private:
    static std::string_view fnWithoutLineEnd(std::string_view _oLine)
    {
        while (!_oLine.empty() && (_oLine.back() == '\n' || _oLine.back() == '\r'))
            _oLine.remove_suffix(1);
        return _oLine;
    }

    void m_fn_vReadScriptLine(std::string_view _oText)
    {
        static constexpr std::string_view s_oMark = "Sortie: ";
        const std::size_t uiMark = _oText.find(s_oMark);
        if (uiMark != std::string_view::npos)
            m_astrLines.emplace_back(fnWithoutLineEnd(_oText.substr(uiMark + s_oMark.size())));
    }

    // "ASSERT ! <text> (<condition>)": the text counts, its numbers (keys, dates) read as
    // "#", so that one rule's reports about many rows count together.
    void m_fn_vReadReport(std::string_view _oText)
    {
        static constexpr std::string_view s_oMark = "ASSERT ! ";
        const std::size_t uiMark = _oText.find(s_oMark);
        if (uiMark == std::string_view::npos)
            return;
        std::string_view oReport = fnWithoutLineEnd(_oText.substr(uiMark + s_oMark.size()));
        const std::size_t uiCondition = oReport.rfind(" (");
        if (uiCondition != std::string_view::npos)
            oReport = oReport.substr(0, uiCondition);
        std::string strText;
        for (char c : oReport)
        {
            const bool bDigit = c >= '0' && c <= '9';
            if (!bDigit)
                strText += c;
            else if (strText.empty() || strText.back() != '#')
                strText += '#';
        }
        ++m_mapiReports[strText];
    }
};

// How many report texts the summary lists; the others are counted together.
constexpr std::size_t g_uiMaxReportTexts = 20;

// A folder as the program keeps it: absolute (the program then works in its installation
// folder), ending with '/'.
std::string fnFolderPath(std::string strFolder)
{
    std::error_code oError;
    const std::filesystem::path oAbsolute = std::filesystem::absolute(strFolder, oError);
    if (!oError)
        strFolder = oAbsolute.lexically_normal().string();
    if (!strFolder.empty() && strFolder.back() != '/')
        strFolder += '/';
    return strFolder;
}

// Where the local database came from, and what became of a file that was refused.
std::string fnLocalDatabaseLine(const App_SRunReport& _roReport)
{
    const std::string strKept =
        _roReport.m_strDamagedCopy.empty() ? "" : " (the damaged file is kept as " + _roReport.m_strDamagedCopy + ")";
    switch (_roReport.m_eLocalDatabase)
    {
    case App_eLocalDatabase_Profile: return "local database loaded";
    case App_eLocalDatabase_Backup: return "local database damaged: its backup was loaded" + strKept;
    case App_eLocalDatabase_Shipped: return "local database missing or damaged: the shipped copy was loaded" + strKept;
    case App_eLocalDatabase_None: break;
    }
    return "local database missing or damaged: none loaded, nothing saved over it" + strKept;
}

const char* fnGameName(Session_EGame _eGame)
{
    return _eGame == Session_eGame_Career ? "career" : _eGame == Session_eGame_Race ? "race game" : "season";
}

std::string fnName(const Session_SStanding& _roStanding)
{
    return _roStanding.m_iKey != 0 ? Plat_fnCp1252ToUtf8(_roStanding.m_strName) : std::string("nobody");
}

// A sum of money in millions, "4.7 M".
std::string fnMillions(float _fAmount)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%.1f M", static_cast<double>(_fAmount) / 1.0e6);
    return szText;
}

// A race whose general classification holds nobody: every rider left it, or none started.
bool fnHasNoClassifiedRider(const Session_SRaceOutcome& _roRace)
{
    return _roRace.m_oLeader.m_iKey == 0;
}

// A game whose races all ended with nobody classified did not play what it was asked to.
bool fnEveryRaceUnclassified(const Session_SGameSummary& _roGame)
{
    return !_roGame.m_aoRaces.empty() && std::all_of(_roGame.m_aoRaces.begin(), _roGame.m_aoRaces.end(), fnHasNoClassifiedRider);
}

// Each race's winner and leader as it ended (a stage race's stage winners in order), then the
// stage races' classifications and the UCI ranking as the game left them.
void fnPrintStandings(const Session_SGameSummary& _roGame)
{
    for (const Session_SRaceOutcome& roRace : _roGame.m_aoRaces)
    {
        const std::string strRace = Plat_fnCp1252ToUtf8(roRace.m_strName);
        if (fnHasNoClassifiedRider(roRace))
        {
            std::printf("  race       %d %s: ended with no classified rider\n", roRace.m_iYear, strRace.c_str());
            continue;
        }
        if (roRace.m_iStages <= 1)
        {
            std::printf("  race       %d %s: won by %s in %s\n", roRace.m_iYear, strRace.c_str(), fnName(roRace.m_oLeader).c_str(),
                        Session_fnFormatStandingTime(roRace.m_oLeader.m_iValue).c_str());
            continue;
        }
        std::string strStages;
        for (std::size_t i = 0; i < roRace.m_aoStageWinners.size(); ++i)
            strStages += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " " + fnName(roRace.m_aoStageWinners[i]);
        std::printf("  race       %d %s: led by %s in %s; stages %s\n", roRace.m_iYear, strRace.c_str(),
                    fnName(roRace.m_oLeader).c_str(), Session_fnFormatStandingTime(roRace.m_oLeader.m_iValue).c_str(),
                    strStages.c_str());
    }
    for (const Session_SRaceOutcome& roRace : _roGame.m_aoRaces)
        if (roRace.m_iStages > 1 && !fnHasNoClassifiedRider(roRace))
            std::printf("  standings  %s: general %s %s, points %s %d, mountain %s %d\n", Plat_fnCp1252ToUtf8(roRace.m_strName).c_str(),
                        fnName(roRace.m_oLeader).c_str(), Session_fnFormatStandingTime(roRace.m_oLeader.m_iValue).c_str(),
                        fnName(roRace.m_oPoints).c_str(), roRace.m_oPoints.m_iValue, fnName(roRace.m_oMountain).c_str(),
                        roRace.m_oMountain.m_iValue);
    for (std::size_t i = 0; i < _roGame.m_aoUciRiders.size(); ++i)
        std::printf("  %-10s %2zu. %s %d\n", i == 0 ? "UCI riders" : "", i + 1, fnName(_roGame.m_aoUciRiders[i]).c_str(),
                    _roGame.m_aoUciRiders[i].m_iValue);
    for (std::size_t i = 0; i < _roGame.m_aoUciTeams.size(); ++i)
        std::printf("  %-10s %2zu. %s %d\n", i == 0 ? "UCI teams" : "", i + 1, fnName(_roGame.m_aoUciTeams[i]).c_str(),
                    _roGame.m_aoUciTeams[i].m_iValue);
}

// A career's player and each of its years: the world's riders, the teams' budgets, the
// season's grades, and the player's team.
void fnPrintCareer(const Session_SGameSummary& _roGame)
{
    if (_roGame.m_iPlayerTeam == 0)
        return;
    std::printf("  player     %s (team %d), played as one who only goes on: the rules' rosters, no news answered\n",
                Plat_fnCp1252ToUtf8(_roGame.m_strPlayerTeam).c_str(), _roGame.m_iPlayerTeam);
    for (const Session_SCareerYear& roYear : _roGame.m_aoYears)
    {
        std::printf("  year %d  riders %d in teams, %d without team, %d young; %d retired, %d arrived, %d left the world\n",
                    roYear.m_iYear, roYear.m_iInTeams, roYear.m_iTeamless, roYear.m_iYoung, roYear.m_iRetirements,
                    roYear.m_iArrivals, roYear.m_iDepartures);
        std::printf("             budgets %s to %s (median %s), %d teams changed division; grades", fnMillions(roYear.m_fBudgetMin).c_str(),
                    fnMillions(roYear.m_fBudgetMax).c_str(), fnMillions(roYear.m_fBudgetMedian).c_str(), roYear.m_iDivisionMoves);
        for (int iGrade = 1; iGrade <= 5; ++iGrade)
            std::printf(" %d: %d", iGrade, roYear.m_aiGrades[iGrade]);
        std::printf("\n");
        std::printf("             %s: %d riders (%d in, %d out, never fewer than %d), budget %s, %d wins, UCI rank %d of division %d\n",
                    Plat_fnCp1252ToUtf8(_roGame.m_strPlayerTeam).c_str(), roYear.m_iPlayerRiders, roYear.m_iPlayerIn,
                    roYear.m_iPlayerOut, roYear.m_iPlayerFewestRiders, fnMillions(roYear.m_fPlayerBudget).c_str(),
                    roYear.m_iPlayerWins, roYear.m_iPlayerUciRank, roYear.m_iPlayerDivision);
    }
}

void fnPrintReports(const std::map<std::string, int>& _roReports, const char* _szWhose);

// What the headless game did, and the reports of the run, the most frequent first.
void fnPrintGameSummary(const App_SCommandLine& _roLine, const App_SRunReport& _roReport,
                        const std::map<std::string, int>& _roReports)
{
    const Session_SGameSummary& roGame = _roReport.m_oGame;
    const char* szEnd = !roGame.m_bFinished ? "stopped on a fault" : roGame.m_bDayLimit ? "played for the days asked" : "played to its end";
    std::printf("  game       %s %s: %d days\n", fnGameName(_roLine.m_eGame), szEnd, roGame.m_iDays);
    if (!roGame.m_strFault.empty())
        std::printf("  fault      %s\n", roGame.m_strFault.c_str());
    std::printf("  calendar   %d stages, %d races\n", roGame.m_iStages, roGame.m_iRaces);
    if (roGame.m_bLive && roGame.m_iLiveUnaccounted == 0)
        std::printf("  racing     live: %d stages by the race server and the tactics, %d starters, every one accounted for\n",
                    roGame.m_iLiveStages, roGame.m_iLiveStarters);
    else if (roGame.m_bLive)
        std::printf("  racing     live: %d stages by the race server and the tactics, %d starters, %d not accounted for\n",
                    roGame.m_iLiveStages, roGame.m_iLiveStarters, roGame.m_iLiveUnaccounted);
    else
        std::printf("  racing     quick simulation\n");
    std::printf("  teams      %d invitations, %d rosters\n", roGame.m_iInvitations, roGame.m_iRosters);
    std::printf("  riders     %d signings, %d retirements\n", roGame.m_iSignings, roGame.m_iRetirements);
    if (!_roLine.m_strOutDatabase.empty())
        std::printf("  out        %s%s\n", _roLine.m_strOutDatabase.c_str(), _roReport.m_bOutSaved ? "" : ": not saved");
    if (_roLine.m_bExportResults && roGame.m_iExportFailures == 0)
        std::printf("  export     %d races' results\n", roGame.m_iExports);
    else if (_roLine.m_bExportResults)
        std::printf("  export     %d races' results written, %d not (the run log says why)\n", roGame.m_iExports,
                    roGame.m_iExportFailures);
    fnPrintStandings(roGame);
    fnPrintCareer(roGame);

    fnPrintReports(_roReports, "the rules' checks");
}

// The run's reports, the most frequent first.
void fnPrintReports(const std::map<std::string, int>& _roReports, const char* _szWhose)
{
    std::vector<std::pair<std::string, int>> aoReports(_roReports.begin(), _roReports.end());
    std::stable_sort(aoReports.begin(), aoReports.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.second > _roB.second; });
    int iTotal = 0;
    for (const auto& roReport : aoReports)
        iTotal += roReport.second;
    std::printf("  reports    %d of %s, in %zu texts (the run log has each)\n", iTotal, _szWhose, aoReports.size());
    for (std::size_t i = 0; i < aoReports.size() && i < g_uiMaxReportTexts; ++i)
        std::printf("  %8d x %s\n", aoReports[i].second, Plat_fnCp1252ToUtf8(aoReports[i].first).c_str());
    if (aoReports.size() > g_uiMaxReportTexts)
        std::printf("  %8s   and %zu other texts\n", "", aoReports.size() - g_uiMaxReportTexts);
}

// A problem found before the run has its profile and log: the terminal, and for a start with a
// window a box on the display opened for it.
void fnTellWithoutInstallation(const App_SCommandLine& _roLine, App_IProgramDevices& _roDevices, const std::string& _strProduct,
                               const std::string& _strText)
{
    const bool bDisplay = App_CCoreRuntime::s_fn_bHasWindow(_roLine);
    if (bDisplay)
        _roDevices.m_fn_vOpenDisplay();
    App_fnTellPlayer(_strProduct, _strText, bDisplay);
    if (bDisplay)
        _roDevices.m_fn_vCloseDisplay();
}

// "-cleanprofile" and "-createprofile": the profile of the product, never the local one.
void fnRunProfileTools(const App_SCommandLine& _roLine, const App_SInstall& _roInstall)
{
    if (_roLine.m_bCleanProfile)
    {
        RessourceManager::m_fn_vCreate(_roInstall.m_strProductName, false, _roInstall.m_strInstallFolder);
        RessourceManager::m_fn_poGetSingleton()->m_fn_vCleanProfile();
        RessourceManager::m_fn_vDestroy();
        std::printf("%s: the profile was deleted\n", _roInstall.m_strProductName.c_str());
    }
    if (_roLine.m_bCreateProfile)
    {
        RessourceManager::m_fn_vCreate(_roInstall.m_strProductName, false, _roInstall.m_strInstallFolder);
        RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
        poResources->m_fn_vCreateFolders();
        poResources->m_fn_vCopyDefaultFiles();
        std::printf("%s: the profile was made in %s\n", _roInstall.m_strProductName.c_str(),
                    poResources->m_fn_strGetAppDataFolder().c_str());
        RessourceManager::m_fn_vDestroy();
    }
}

// The database pre-process in the installation folder: its steps' times, what it wrote, and
// the checks its data met.
int fnRunPreProcess(const App_SCommandLine& _roLine, const App_SInstall& _roInstall)
{
    // Its reports go to the log and never stop the run.
    Basic_fnSetAssertMode(_roLine.m_iAssertMode == Assert_eMode_Off ? Assert_eMode_Log : _roLine.m_iAssertMode);
    Basic_fnSetWarningMode(Assert_eMode_Off);
    Basic_fnSetOption(Basic_eOption_Console, _roLine.m_bConsole ? 1 : 0);
    SRunLogReader oRunLog;
    Log_fnSetHook(&oRunLog);
    Prep_SPreProcessRun oRun;
    oRun.m_bSeed = _roLine.m_bSeed;
    oRun.m_uiSeed = _roLine.m_uiSeed;
    Prep_SPreProcessReport oReport;
    const int iExitCode = Prep_fnRunPreProcess(oRun, &oReport);
    Log_fnSetHook(nullptr);

    std::printf("%s %s, database pre-process in %s\n", _roInstall.m_strProductName.c_str(), _roInstall.m_strVersion.c_str(),
                _roInstall.m_strInstallFolder.c_str());
    if (!oReport.m_strProblem.empty())
    {
        std::fprintf(stderr, "%s: %s\n", _roInstall.m_strProductName.c_str(), oReport.m_strProblem.c_str());
        std::printf("  pre-process %s\n", oReport.m_strProblem.c_str());
    }
    else
    {
        std::uint32_t uiStepsMs = 0;
        for (std::uint32_t uiMs : oReport.m_auiStepMs)
            uiStepsMs += uiMs;
        std::printf("  steps      %d in %.1f s, exports in %.1f s\n", DatabaseBuilder::s_iNumSteps, uiStepsMs / 1000.0,
                    oReport.m_uiExportMs / 1000.0);
        std::printf("  local      %s, %s%s\n", DatabaseBuilder::s_szLocalDatabase, DatabaseBuilder::s_szOriginalLocalDatabase,
                    oReport.m_bLocalSaved ? "" : ": not saved");
        std::printf("  official   %s%s\n", DatabaseBuilder::s_szOfficialDatabase, oReport.m_bOfficialSaved ? "" : ": not saved");
        fnPrintReports(oRunLog.m_mapiReports, "the data's checks");
    }
    if (_roLine.m_bSeed)
        std::printf("  seed       %u\n", static_cast<unsigned>(_roLine.m_uiSeed));
    std::printf("  run log    %s\n", oReport.m_strLogFile.c_str());
    return iExitCode;
}

} // namespace

bool App_fnHoldsInstallation(const std::string& _strFolder)
{
    if (_strFolder.empty())
        return false;
    std::error_code oError;
    return std::filesystem::is_regular_file(std::filesystem::path(_strFolder) / "Database" / "OfficialRelease.cdb", oError);
}

App_SFoundInstall App_fnFindInstallation(const App_SInstallPlaces& _roPlaces)
{
    if (App_fnHoldsInstallation(_roPlaces.m_strStartFolder))
        return {fnFolderPath(_roPlaces.m_strStartFolder), "the folder the program was started in"};
    if (App_fnHoldsInstallation(_roPlaces.m_strExecutableFolder))
        return {fnFolderPath(_roPlaces.m_strExecutableFolder), "the folder of the program"};
    if (!_roPlaces.m_strVariable.empty())
        return {fnFolderPath(_roPlaces.m_strVariable), "named by VZV_INSTALL_DIR"};
    if (!_roPlaces.m_strBuiltIn.empty())
        return {fnFolderPath(_roPlaces.m_strBuiltIn), "the run folder the program was built with"};
    return {};
}

std::string App_fnFindScripts(const std::string& _strInstallFolder, const std::string& _strVariable,
                              const std::string& _strBuiltIn)
{
    if (!_strVariable.empty())
        return fnFolderPath(_strVariable);
    std::error_code oError;
    const std::filesystem::path oCarried = std::filesystem::path(_strInstallFolder) / "Scripts";
    if (!_strInstallFolder.empty() && std::filesystem::is_regular_file(oCarried / "tq.cnd", oError))
        return fnFolderPath(oCarried.string());
    return fnFolderPath(_strBuiltIn);
}

int App_fnRunProgram(const std::vector<std::string>& _astrArguments, const App_SProgramSetup& _roSetup,
                     App_IProgramDevices& _roDevices)
{
    App_SCommandLine oCommandLine = App_fnParseCommandLine(_astrArguments);
    App_fnApplySeedVariable(oCommandLine, std::getenv("VZV_SEED"));
    App_fnApplyPortVariables(oCommandLine, std::getenv("VZV_GAME_PORT"), std::getenv("VZV_RACE_PORT"));
    if (oCommandLine.m_bHelp)
    {
        std::printf("Vazuvav %s: plays a season headless with -season, a career year with -career, one race with\n"
                    "-racegame <race key>; without a game option the game starts with its window and menus\n"
                    "(-headless: its scripts without a window).\n%s",
                    _roSetup.m_strVersion.c_str(), App_fnGetCommandLineHelp().c_str());
        return 0;
    }
    // The game skips what it does not know, a mistyped option too: the player is told.
    if (!oCommandLine.m_astrUnknown.empty())
    {
        std::string strUnknown;
        for (const std::string& rstrArgument : oCommandLine.m_astrUnknown)
            strUnknown += " '" + rstrArgument + "'";
        std::fprintf(stderr, "Vazuvav: skipped, as no option of the program:%s (-help lists them)\n", strUnknown.c_str());
    }
    for (const std::string& rstrWarning : oCommandLine.m_astrWarnings)
        std::fprintf(stderr, "Vazuvav: %s\n", rstrWarning.c_str());
    if (!oCommandLine.m_astrErrors.empty())
    {
        for (const std::string& rstrError : oCommandLine.m_astrErrors)
            std::fprintf(stderr, "Vazuvav: %s\n", rstrError.c_str());
        std::fprintf(stderr, "Vazuvav: nothing was run\n");
        return 2;
    }
    // The file is named from where the program was started, not from its working folder.
    if (!oCommandLine.m_strOutDatabase.empty())
    {
        std::error_code oOutError;
        const std::filesystem::path oOut = std::filesystem::absolute(oCommandLine.m_strOutDatabase, oOutError);
        if (!oOutError)
            oCommandLine.m_strOutDatabase = oOut.lexically_normal().string();
    }

    App_SInstall oInstall;
    oInstall.m_strProductName = CFileVersion::GetProductName();
    oInstall.m_strVersion = _roSetup.m_strVersion;
    if (!_roSetup.m_strInstallFolder.empty())
    {
        oInstall.m_strInstallFolder = fnFolderPath(_roSetup.m_strInstallFolder);
        oInstall.m_strInstallHow = "given";
    }
    else
    {
        const App_SFoundInstall oFound = App_fnFindInstallation(_roSetup.m_oInstallPlaces);
        oInstall.m_strInstallFolder = oFound.m_strFolder;
        oInstall.m_strInstallHow = oFound.m_strHow;
    }
    const std::string strScripts = !_roSetup.m_strScriptsFolder.empty()
                                       ? fnFolderPath(_roSetup.m_strScriptsFolder)
                                       : App_fnFindScripts(oInstall.m_strInstallFolder, _roSetup.m_strScriptsVariable,
                                                           _roSetup.m_strBuiltInScriptsFolder);
    oInstall.m_astrIncludeDirectories = {strScripts, strScripts + "Database/"};
    oInstall.m_strProjectFile = "tq.cnd";

    // The data paths of the game ("TQ_Stages/...", "Classifications/...", "Database/...") are
    // relative to the installation folder: it is the program's working and root folder. Run
    // from anywhere else, they would read and write another folder's files.
    std::error_code oError;
    if (oInstall.m_strInstallFolder.empty() || !std::filesystem::is_directory(oInstall.m_strInstallFolder, oError))
    {
        fnTellWithoutInstallation(oCommandLine, _roDevices, oInstall.m_strProductName,
                                  "the installation folder " + oInstall.m_strInstallFolder + " cannot be found: nothing was run");
        return 1;
    }
    File_fnSetRootDir(oInstall.m_strInstallFolder.c_str());
    // The one-shot tools, in this order; the profile's go on into the game unless "-exit" is given.
    if (oCommandLine.m_bCleanProfile || oCommandLine.m_bCreateProfile)
        fnRunProfileTools(oCommandLine, oInstall);
    if (oCommandLine.m_bTutorialUpdate)
    {
        fn_vTutorialUpdateFromLastYear();
        std::printf("%s: the tutorial missions took last year's start situations (Tutorial/)\n", oInstall.m_strProductName.c_str());
    }
    if (oCommandLine.m_bPreProcess)
        return fnRunPreProcess(oCommandLine, oInstall);
    if (oCommandLine.m_bExit || oCommandLine.m_bTutorialUpdate)
        return 0;

    SRunLogReader oRunLog;
    Log_fnSetHook(&oRunLog);
    // A game runs for minutes without a word: the player is told what runs, and when he will hear of it.
    if (oCommandLine.m_eGame != Session_eGame_None)
    {
        std::fprintf(stderr, "Vazuvav: playing a %s headless; its summary comes at its end (-console shows the run log as it goes)\n",
                     fnGameName(oCommandLine.m_eGame));
        std::fflush(stderr);
    }
    // A run with a window opens the display; one that cannot is told, never run without it.
    const bool bDisplay = App_CCoreRuntime::s_fn_bHasWindow(oCommandLine);
    if (bDisplay)
        _roDevices.m_fn_vOpenDisplay();
    int iExitCode = 0;
    App_SRunReport oReport;
    {
        // Every window goes before the display does.
        App_CCoreRuntime oRuntime(oCommandLine, oInstall);
        if (bDisplay)
            oRuntime.m_fn_vSetRendererServices(_roDevices.m_fn_oGetRendererServices());
        oRuntime.m_fn_vSetObserver([&_roDevices](const App_SProgramParts* _poParts) { _roDevices.m_fn_vObserve(_poParts); });
        iExitCode = oRuntime.m_fn_iRun();
        oReport = oRuntime.m_fn_roGetReport();
    }
    if (bDisplay)
        _roDevices.m_fn_vCloseDisplay();
    Log_fnSetHook(nullptr);

    // A start asked for a window says so, whether its window opened or not.
    std::printf("%s %s, %s\n", oInstall.m_strProductName.c_str(), oInstall.m_strVersion.c_str(),
                !bDisplay ? "headless" : oReport.m_bWindow ? "with its window" : "with its window, which did not open");
    // The start's problems were told to the player as they came (the terminal, the log, a box).
    if (!oReport.m_strStartProblem.empty())
        std::printf("  start      %s: the game was shut down\n", oReport.m_strStartProblem.c_str());
    if (!oReport.m_strProfileProblem.empty())
    {
        // Nothing ran and nothing was written.
        std::printf("  profile    %s: nothing was run\n", oReport.m_strProfileProblem.c_str());
        return iExitCode;
    }
    if (oReport.m_bScriptsReady && oReport.m_bScriptsFromMemory)
        std::printf("  scripts    compiled, but %s could not be written: the program runs from memory\n",
                    oReport.m_strCompiledFile.c_str());
    else
        std::printf("  scripts    %s\n", oReport.m_bScriptsReady ? oReport.m_strCompiledFile.c_str() : "none: nothing to run");
    if (oReport.m_bScriptsReady)
    {
        std::printf("  database   %s\n", fnLocalDatabaseLine(oReport).c_str());
        if (oCommandLine.m_eGame == Session_eGame_None)
            std::printf("  main loop  %d frames, %s\n", oReport.m_iFrames,
                        oReport.m_bClosedByWindow  ? "ended by the window's close"
                        : oReport.m_bQuitByScript ? "ended by the scripts"
                                                  : "ended with nothing left to run");
        else if (!oReport.m_strGameProblem.empty())
        {
            std::fprintf(stderr, "%s: %s\n", oInstall.m_strProductName.c_str(), oReport.m_strGameProblem.c_str());
            std::printf("  game       %s\n", oReport.m_strGameProblem.c_str());
        }
        else
        {
            fnPrintGameSummary(oCommandLine, oReport, oRunLog.m_mapiReports);
            if (!oReport.m_oGame.m_strFault.empty())
                std::fprintf(stderr, "%s: the %s stopped before its end: %s\n", oInstall.m_strProductName.c_str(),
                             fnGameName(oCommandLine.m_eGame), oReport.m_oGame.m_strFault.c_str());
            if (oReport.m_oGame.m_iStagesWithoutFinisher > 0)
            {
                std::printf("  errors     %d stages ended with no finisher\n", oReport.m_oGame.m_iStagesWithoutFinisher);
                std::fprintf(stderr, "%s: %d stages of the game ended with no finisher\n", oInstall.m_strProductName.c_str(),
                             oReport.m_oGame.m_iStagesWithoutFinisher);
                if (iExitCode == 0)
                    iExitCode = 1;
            }
            if (fnEveryRaceUnclassified(oReport.m_oGame))
            {
                std::fprintf(stderr, "%s: every race of the game ended with no classified rider\n",
                             oInstall.m_strProductName.c_str());
                if (iExitCode == 0)
                    iExitCode = 1;
            }
        }
        if (oReport.m_iAbandonedScriptCalls > 0)
            std::printf("  errors     %d script calls abandoned on a fault\n", oReport.m_iAbandonedScriptCalls);
        if (oReport.m_iFailedSaves > 0)
            std::printf("  errors     %d database saves failed: the files on disk are unchanged\n", oReport.m_iFailedSaves);
        // The installation's own files that did not load: what needed them came from a
        // fallback, and the run is not the one that was asked for.
        for (const File_SUnloadedFile& roFile : File_fnGetUnloadedInstallationFiles())
        {
            const std::string strPath = Plat_fnCp1252ToUtf8(roFile.m_strPath);
            std::fprintf(stderr, "%s: the installation's %s %s did not load: what needed it came from a fallback\n",
                         oInstall.m_strProductName.c_str(), roFile.m_strKind.c_str(), strPath.c_str());
            const std::string strTimes = roFile.m_iTimes > 1 ? " (" + std::to_string(roFile.m_iTimes) + " times)" : "";
            std::printf("  fallback   %s %s did not load%s: what needed it came from a fallback\n", roFile.m_strKind.c_str(),
                        strPath.c_str(), strTimes.c_str());
            if (iExitCode == 0)
                iExitCode = 1;
        }
        for (const std::string& rstrLine : oRunLog.m_astrLines)
            std::printf("  | %s\n", Plat_fnCp1252ToUtf8(rstrLine).c_str());
    }
    if (oCommandLine.m_bSeed)
        std::printf("  seed       %u\n", static_cast<unsigned>(oCommandLine.m_uiSeed));
    std::printf("  run log    %s\n", oReport.m_strLogFile.c_str());
    return iExitCode;
}
