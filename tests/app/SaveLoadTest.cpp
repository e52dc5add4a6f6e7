// Saved games loaded and written in the whole program, on the null devices: the headless
// career's save loaded at the start ("-loadsave") goes on from its own day; the saves that are
// no sound game are refused on the loading screen with a dialog naming them, the menus kept; a
// game saved in the game is indexed, asks before replacing, keeps the old file when the folder
// takes nothing, and is loaded again at the next start, by name or as the newest.
#include "CareerSave.h"
#include "HarnessDisplays.h"
#include "database/DatabaseData.h"
#include "database/Table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

constexpr int g_iStateLeaving = 2;
constexpr int g_iStateTitle = 4;
constexpr int g_iStateMainMenu = 6;
constexpr int g_iStateLoadGame = 9;
constexpr int g_iStateRacePreparation = 28;
constexpr int g_iStateCalendar = 29;
constexpr int g_iSecondsPerDay = 86400;
constexpr int g_iModeCareer = 1;

AppTestkit_SHarnessSetup fnSaveSetup(const char* _szRun)
{
    AppTestkit_SHarnessSetup oSetup;
    oSetup.m_strInstallFolder = VZV_GAME_DIR;
    oSetup.m_strScriptsFolder = VZV_SCRIPTS_DIR;
    oSetup.m_strRunFolder = _szRun;
    oSetup.m_astrArguments = {"-noassert", "-english"};
    return oSetup;
}

// What the career's save holds: its date and current stage.
struct SSavedGame
{
    int m_iDate = 0;
    int m_iStage = 0;
};

SSavedGame fnReadSave(const std::string& _strFile)
{
    DBS_CDatabaseData oDatabase(nullptr);
    SSavedGame oGame;
    if (!oDatabase.Load(_strFile.c_str()))
        return oGame;
    oGame.m_iDate = oDatabase.GetIntData("GAM_config.gene_i_current_date", EROW_Index, 0);
    oGame.m_iStage = oDatabase.GetIntData("GAM_config.fkIDstage", EROW_Index, 0);
    return oGame;
}

AppTestkit_CProgramHarness::FCheck fnInGame()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iState = _roRun.m_fn_iGetState();
        return iState == g_iStateCalendar || iState == g_iStateRacePreparation ? "" : "the state is " + std::to_string(iState);
    };
}

// The refusal's dialog is open over the loading screen and names the save.
AppTestkit_CProgramHarness::FCheck fnRefused(const std::string& _strName)
{
    return [_strName](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iGetState() != g_iStateLoadGame)
            return "the state is " + std::to_string(_roRun.m_fn_iGetState());
        const std::string strTitle = _roRun.m_fn_strControlText("saves.refused.title");
        return strTitle.find(_strName) != std::string::npos ? "" : "the refusal is titled \"" + strTitle + "\"";
    };
}

std::string fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// The row of a save in the index of the run's local database (-1: none).
int fnIndexRow(const AppTestkit_CProgramHarness& _roRun, const std::string& _strName)
{
    for (int iRow = 0; iRow < _roRun.m_fn_iLocalRows("GAT_games"); ++iRow)
        if (_roRun.m_fn_strLocalText("GAT_games.gene_sz_name", iRow) == _strName)
            return iRow;
    return -1;
}

// Opens the save dialog from the game's screen and types a name.
// The save dialog's field holds that name.
AppTestkit_CProgramHarness::FCheck fnOffersName(const std::string& _strName)
{
    return [_strName](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strShown = _roRun.m_fn_strControlText("save.name");
        return strShown == _strName ? "" : "the save dialog offers \"" + strShown + "\", not \"" + _strName + "\"";
    };
}

void fnAskToSave(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, const std::string& _strName)
{
    _roRun.m_fn_vClick(_strStep + "-open", "hub.save");
    _roRun.m_fn_vWaitForControl(_strStep + "-asked", "save.name");
    _roRun.m_fn_vClick(_strStep + "-field", "save.name");
    _roRun.m_fn_vType(_strStep + "-name", _strName);
    _roRun.m_fn_vClick(_strStep + "-save", "save.ok");
}

// While it lives, the run's saves' folder takes no new file: read-only, and (since the tests may
// run as root, whom no permission stops) no file may grow past a few bytes.
class CFolderTakingNothing
{
public:
    void m_fn_vStart(const std::string& _strFolder)
    {
        m_strFolder = _strFolder;
        fs::permissions(m_strFolder, fs::perms::owner_read | fs::perms::owner_exec);
        getrlimit(RLIMIT_FSIZE, &m_oLimit);
        rlimit oSmall = m_oLimit;
        oSmall.rlim_cur = 4096;
        m_pfnXfsz = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &oSmall);
        m_bOn = true;
    }
    void m_fn_vStop()
    {
        if (!m_bOn)
            return;
        setrlimit(RLIMIT_FSIZE, &m_oLimit);
        std::signal(SIGXFSZ, m_pfnXfsz);
        fs::permissions(m_strFolder, fs::perms::owner_all);
        m_bOn = false;
    }
    ~CFolderTakingNothing() { m_fn_vStop(); }

private:
    std::string m_strFolder;
    rlimit m_oLimit{};
    void (*m_pfnXfsz)(int) = SIG_DFL;
    bool m_bOn = false;
};

} // namespace

TEST(SaveLoad, TheHeadlessCareersSaveGoesOnFromItsOwnDay)
{
    const SSavedGame oSaved = fnReadSave(g_szCareerSave);
    ASSERT_GT(oSaved.m_iDate, 0) << g_szCareerSave;

    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnSaveSetup("career");
    fnStartOnCareerSave(oSetup);
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitForState("loading-screen", g_iStateLoadGame);
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 300);
    oRun.m_fn_vCheck("as-saved", [&oSaved](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iMode = _roRun.m_fn_iCallScript("UiTest_GameMode");
        const int iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
        const int iStage = _roRun.m_fn_iCallScript("UiTest_GameStage");
        if (iMode != g_iModeCareer || iDate != oSaved.m_iDate || iStage != oSaved.m_iStage)
            return "mode " + std::to_string(iMode) + ", date " + std::to_string(iDate) + ", stage " + std::to_string(iStage) +
                   " against the save's date " + std::to_string(oSaved.m_iDate) + ", stage " + std::to_string(oSaved.m_iStage);
        return "";
    });
    oRun.m_fn_vDo("three-days", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_vCallScriptInts("UiTest_DayTurn", {3}); });
    oRun.m_fn_vCheck("days-turned", [&oSaved](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
        // A stage day holds the date until its stage is raced.
        return iDate > oSaved.m_iDate && iDate <= oSaved.m_iDate + 3 * g_iSecondsPerDay
                   ? ""
                   : "the date is " + std::to_string(iDate) + " after the save's " + std::to_string(oSaved.m_iDate);
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_NE(strLog.find("[menus] save loaded: career7"), std::string::npos) << strLog;
}

// Saves the index knows nothing of (copied into the folder, or left by an index that was lost)
// are listed with what their files say: the career's row names the player's team and keeps its
// mode and date; a file that is no game stays nameless.
TEST(SaveLoad, ASaveFoundInTheFolderIsListedWithItsOwnTeam)
{
    DBS_CDatabaseData oSave(nullptr);
    ASSERT_TRUE(oSave.Load(g_szCareerSave));
    const int iTeam = oSave.GetIntData("GAM_user.fkIDteam", EROW_Index, 0);
    const std::string strTeam = oSave.GetStringData("DYN_team.gene_sz_name", EROW_Key, iTeam);
    ASSERT_FALSE(strTeam.empty()) << "the career's team " << iTeam;
    const int iDate = oSave.GetIntData("GAM_config.gene_i_current_date", EROW_Index, 0);
    fs::create_directories("files");
    std::ofstream("files/a-damaged.cdb", std::ios::binary) << "not a database at all";
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnSaveSetup("found");
    const std::string strSaves = "UserHome/MyDoc/Database/Solo/";
    oSetup.m_aoInstallFiles = {{"files/a-damaged.cdb", strSaves + "a-damaged.cdb"}, {g_szCareerSave, strSaves + "b-career.cdb"}};
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vKey("title-key", 0x0D);
    oRun.m_fn_vWaitForState("main-menu", g_iStateMainMenu);
    oRun.m_fn_vClick("load-game", "main.load_game");
    oRun.m_fn_vWaitForScreen("load-screen", "load_game");
    oRun.m_fn_vCheck("rows-read", [&](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iCareer = fnIndexRow(_roRun, "b-career");
        const int iDamaged = fnIndexRow(_roRun, "a-damaged");
        if (iCareer < 0 || iDamaged < 0)
            return "the index lists " + std::to_string(_roRun.m_fn_iLocalRows("GAT_games")) + " saves";
        std::string strWrong;
        const std::string strShown = _roRun.m_fn_strControlText("load.table.r" + std::to_string(iCareer) + ".c1");
        if (strShown != strTeam)
            strWrong += "the career's row shows the team \"" + strShown + "\", not \"" + strTeam + "\"; ";
        if (_roRun.m_fn_iLocalInt("GAT_games.fkIDgamemode", iCareer) != g_iModeCareer ||
            _roRun.m_fn_iLocalInt("GAT_games.gene_i_game_date", iCareer) != iDate)
            strWrong += "the career's row keeps mode " + std::to_string(_roRun.m_fn_iLocalInt("GAT_games.fkIDgamemode", iCareer)) +
                        " and date " + std::to_string(_roRun.m_fn_iLocalInt("GAT_games.gene_i_game_date", iCareer)) + "; ";
        const std::string strDamaged = _roRun.m_fn_strControlText("load.table.r" + std::to_string(iDamaged) + ".c1");
        if (!strDamaged.empty())
            strWrong += "the damaged file's row names the team \"" + strDamaged + "\"";
        return strWrong;
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

TEST(SaveLoad, SavesThatAreNoSoundGameAreRefusedTheMenusKept)
{
    // In the folder's order: a file of junk, a database that holds no game, the career.
    fs::create_directories("files");
    std::ofstream("files/a-damaged.cdb", std::ios::binary) << "not a database at all";
    fs::copy_file(std::string(VZV_GAME_DIR) + "/UserHome/AppData/Local.cdb", "files/b-foreign.cdb",
                  fs::copy_options::overwrite_existing);
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnSaveSetup("refusals");
    const std::string strSaves = "UserHome/MyDoc/Database/Solo/";
    oSetup.m_aoInstallFiles = {{"files/a-damaged.cdb", strSaves + "a-damaged.cdb"},
                               {"files/b-foreign.cdb", strSaves + "b-foreign.cdb"}};
    fnStartOnCareerSave(oSetup, "c-career");
    // The save asked at the start is the damaged one.
    oSetup.m_astrArguments.back() = "a-damaged";
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitForControl("damaged-refused", "saves.refused.ok", true, 300);
    oRun.m_fn_vCheck("damaged-named", fnRefused("a-damaged"));
    oRun.m_fn_vClick("damaged-closed", "saves.refused.ok");
    oRun.m_fn_vWaitForControl("dialog-gone", "saves.refused.ok", false);
    oRun.m_fn_vClick("choose-foreign", "load.table.r1.c0");
    oRun.m_fn_vClick("load-foreign", "load.ok");
    oRun.m_fn_vWaitForControl("foreign-refused", "saves.refused.ok", true, 300);
    oRun.m_fn_vCheck("foreign-named", fnRefused("b-foreign"));
    oRun.m_fn_vKey("foreign-closed", 0x0D);
    oRun.m_fn_vWaitForControl("dialog-gone-again", "saves.refused.ok", false);
    oRun.m_fn_vClick("choose-career", "load.table.r2.c0");
    oRun.m_fn_vClick("load-career", "load.ok");
    oRun.m_fn_vWaitForState("in-game", g_iStateCalendar, 300);
    oRun.m_fn_vCheck("career-loaded", fnInGame());
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// Copies of the career that a damaged or edited file could leave: a game on no riders, on no
// stages, or on a date past the calendar's end. Each is refused as the damaged file is, and the
// career itself still loads after them.
TEST(SaveLoad, SavesWithoutRidersStagesOrAPossibleDateAreRefused)
{
    const struct
    {
        const char* m_szName; // in the folder's order, before the career
        const char* m_szEmptyTable;
        int m_iDate; // 0: the career's own
    } aoCases[] = {
        {"a-no-riders", "DYN_cyclist", 0},
        {"b-no-stages", "STA_stage", 0},
        {"c-date-end", nullptr, 2147483647},
    };
    fs::create_directories("files");
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnSaveSetup("impossible");
    for (const auto& roCase : aoCases)
    {
        DBS_CDatabaseData oDatabase(nullptr);
        ASSERT_TRUE(oDatabase.Load(g_szCareerSave));
        if (roCase.m_szEmptyTable != nullptr)
        {
            ASSERT_NE(oDatabase.FindTable(roCase.m_szEmptyTable), nullptr) << roCase.m_szEmptyTable;
            oDatabase.FindTable(roCase.m_szEmptyTable)->DeleteAllRows();
        }
        if (roCase.m_iDate != 0)
            oDatabase.SetIntData("GAM_config.gene_i_current_date", EROW_Index, 0, roCase.m_iDate);
        const std::string strFile = std::string("files/") + roCase.m_szName + ".cdb";
        ASSERT_TRUE(oDatabase.Save(strFile.c_str(), true)) << strFile;
        oSetup.m_aoInstallFiles.emplace_back(strFile, std::string("UserHome/MyDoc/Database/Solo/") + roCase.m_szName + ".cdb");
    }
    fnStartOnCareerSave(oSetup, "d-career");
    oSetup.m_astrArguments.back() = aoCases[0].m_szName;
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    for (std::size_t i = 0; i < std::size(aoCases); ++i)
    {
        const std::string strName = aoCases[i].m_szName;
        // The first is asked at the start, the others chosen on the loading screen.
        if (i > 0)
        {
            oRun.m_fn_vClick("choose-" + strName, "load.table.r" + std::to_string(i) + ".c0");
            oRun.m_fn_vClick("load-" + strName, "load.ok");
        }
        oRun.m_fn_vWaitForControl(strName + "-refused", "saves.refused.ok", true, 300);
        oRun.m_fn_vCheck(strName + "-named", fnRefused(strName));
        oRun.m_fn_vClick(strName + "-closed", "saves.refused.ok");
        oRun.m_fn_vWaitForControl(strName + "-dialog-gone", "saves.refused.ok", false);
    }
    oRun.m_fn_vClick("choose-career", "load.table.r" + std::to_string(std::size(aoCases)) + ".c0");
    oRun.m_fn_vClick("load-career", "load.ok");
    oRun.m_fn_vWaitForState("in-game", g_iStateCalendar, 300);
    oRun.m_fn_vCheck("career-loaded", fnInGame());
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

TEST(SaveLoad, ALadderSeasonsSaveAndANameThatLeavesTheFolderAreRefused)
{
    for (const char* szArgument : {"-laddersaison", "-loadsave"})
    {
        SCOPED_TRACE(szArgument);
        NullHarnessDisplay oDisplay;
        AppTestkit_SHarnessSetup oSetup = fnSaveSetup(szArgument + 1);
        fnStartOnCareerSave(oSetup);
        // The ladder season names the career's save; the plain load names a path out of the
        // saves' folder to that same file.
        const std::string strName = std::string(szArgument) == "-laddersaison" ? "career7" : "../Solo/career7";
        oSetup.m_astrArguments.resize(oSetup.m_astrArguments.size() - 2);
        oSetup.m_astrArguments.insert(oSetup.m_astrArguments.end(), {szArgument, strName});
        AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
        oRun.m_fn_vWaitForControl("refused", "saves.refused.ok", true, 300);
        oRun.m_fn_vCheck("named", fnRefused(strName));
        oRun.m_fn_iRun();
        EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
        EXPECT_EQ(oRun.m_fn_strGetRunLog().find("[menus] loading the save"), std::string::npos);
    }
}

TEST(SaveLoad, AGameSavedInTheGameIsIndexedReplacedOnAskingKeptOnFailureAndLoadedAgain)
{
    const std::string strSaves = "UserHome/MyDoc/Database/Solo/";
    SSavedGame oAtSave;
    std::string strKept;
    {
        NullHarnessDisplay oDisplay;
        AppTestkit_SHarnessSetup oSetup = fnSaveSetup("saving");
        fnStartOnCareerSave(oSetup);
        AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
        const std::string strFolder = (fs::current_path() / "saving" / strSaves).string();
        oRun.m_fn_vWaitForState("in-game", g_iStateCalendar, 300);
        // A day on (the next one is a stage day, which holds the date until its stage is raced).
        oRun.m_fn_vDo("a-day-on", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_vCallScriptInts("UiTest_DayTurn", {1}); });
        // The dialog of a game loaded offers the name it was loaded under.
        oRun.m_fn_vClick("offer-open", "hub.save");
        oRun.m_fn_vWaitForControl("offer-asked", "save.name");
        oRun.m_fn_vCheck("offers-the-loaded-name", fnOffersName("career7"));
        oRun.m_fn_vClick("offer-cancel", "save.cancel");
        oRun.m_fn_vWaitForControl("offer-closed", "save.name", false);
        // A name that leaves the folder is refused in the dialog, which stays.
        fnAskToSave(oRun, "bad-name", "../S1");
        oRun.m_fn_vWaitFrames("bad-name-taken", 2);
        oRun.m_fn_vCheck("bad-name-refused", [&strFolder](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (_roRun.m_fn_poFindControl("save.name") == nullptr)
                return "the dialog closed";
            if (_roRun.m_fn_strControlText("save.text").find("cannot be used") == std::string::npos)
                return "the dialog says \"" + _roRun.m_fn_strControlText("save.text") + "\"";
            return fs::exists(strFolder + "../S1.cdb") ? "a file was written out of the folder" : "";
        });
        oRun.m_fn_vClick("bad-name-cancel", "save.cancel");
        oRun.m_fn_vWaitForControl("bad-name-closed", "save.name", false);
        // A new name: the file and its row, with the game's mode, date and the time of the save.
        fnAskToSave(oRun, "s1", "S1");
        oRun.m_fn_vWaitForControl("s1-closed", "save.name", false);
        oRun.m_fn_vCheck("s1-written", [&strFolder, &oAtSave](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (!fs::is_regular_file(strFolder + "S1.cdb"))
                return "no file S1.cdb";
            const int iRow = fnIndexRow(_roRun, "S1");
            if (iRow < 0)
                return "no row S1 in the index";
            oAtSave.m_iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
            oAtSave.m_iStage = _roRun.m_fn_iCallScript("UiTest_GameStage");
            if (_roRun.m_fn_strLocalText("GAT_games.gene_sz_file", iRow) != "S1.cdb" ||
                _roRun.m_fn_iLocalInt("GAT_games.fkIDgamemode", iRow) != g_iModeCareer ||
                _roRun.m_fn_iLocalInt("GAT_games.gene_i_game_date", iRow) != oAtSave.m_iDate ||
                _roRun.m_fn_iLocalInt("GAT_games.gene_i_saved", iRow) <= 0)
                return "the row holds file " + _roRun.m_fn_strLocalText("GAT_games.gene_sz_file", iRow) + ", mode " +
                       std::to_string(_roRun.m_fn_iLocalInt("GAT_games.fkIDgamemode", iRow)) + ", date " +
                       std::to_string(_roRun.m_fn_iLocalInt("GAT_games.gene_i_game_date", iRow));
            return "";
        });
        // The same name again asks; refused, then agreed to.
        fnAskToSave(oRun, "again", "S1");
        oRun.m_fn_vWaitForControl("again-asks", "save.replace.ok");
        oRun.m_fn_vClick("again-keep", "save.replace.cancel");
        oRun.m_fn_vWaitForControl("again-back-to-name", "save.replace.ok", false);
        oRun.m_fn_vClick("again-save", "save.ok");
        oRun.m_fn_vWaitForControl("again-asks-again", "save.replace.ok");
        oRun.m_fn_vClick("again-replace", "save.replace.ok");
        oRun.m_fn_vWaitForControl("again-closed", "save.name", false);
        oRun.m_fn_vCheck("one-row", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            int iRows = 0;
            for (int iRow = 0; iRow < _roRun.m_fn_iLocalRows("GAT_games"); ++iRow)
                iRows += _roRun.m_fn_strLocalText("GAT_games.gene_sz_name", iRow) == "S1" ? 1 : 0;
            return iRows == 1 ? "" : std::to_string(iRows) + " rows named S1";
        });
        // Into a folder that takes nothing: the old file stays, and the player is told.
        CFolderTakingNothing oFull;
        oRun.m_fn_vDo("folder-full", [&](AppTestkit_CProgramHarness&) {
            strKept = fnReadFile(strFolder + "S1.cdb");
            oFull.m_fn_vStart(strFolder);
        });
        fnAskToSave(oRun, "full", "S1");
        oRun.m_fn_vWaitForControl("full-asks", "save.replace.ok");
        oRun.m_fn_vClick("full-replace", "save.replace.ok");
        oRun.m_fn_vWaitForControl("full-failed", "saves.failed.ok");
        oRun.m_fn_vDo("folder-free", [&](AppTestkit_CProgramHarness&) { oFull.m_fn_vStop(); });
        oRun.m_fn_vCheck("old-file-kept", [&](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (_roRun.m_fn_strControlText("saves.failed.title").find("S1") == std::string::npos)
                return "the failure is titled \"" + _roRun.m_fn_strControlText("saves.failed.title") + "\"";
            return fnReadFile(strFolder + "S1.cdb") == strKept ? "" : "the old save changed";
        });
        oRun.m_fn_vClick("failure-seen", "saves.failed.ok");
        // A day on, "Save and quit" saves S2, then leaves.
        oRun.m_fn_vDo("a-day", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_vCallScriptInts("UiTest_DayTurn", {1}); });
        oRun.m_fn_vClick("quit", "hub.quit");
        oRun.m_fn_vWaitForControl("quit-asked", "quit.save");
        oRun.m_fn_vClick("save-and-quit", "quit.save");
        oRun.m_fn_vWaitForControl("save-asked", "save.name");
        // The name last given is offered; typed over, it gives way to the new one.
        oRun.m_fn_vCheck("offers-the-last-name", fnOffersName("S1"));
        oRun.m_fn_vClick("s2-field", "save.name");
        oRun.m_fn_vType("s2-name", "S2");
        oRun.m_fn_vClick("s2-save", "save.ok");
        oRun.m_fn_iRun();
        EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
        EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
        EXPECT_TRUE(fs::is_regular_file("saving/" + strSaves + "S2.cdb"));
    }
    ASSERT_GT(oAtSave.m_iDate, 0);

    // The next start loads S1 by name, as saved, and its days turn on; back at the main menu,
    // "Continue" loads the newest save, S2, a day further.
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnSaveSetup("again");
    AppTestkit_fnStartOnSave(oSetup, "saving/" + strSaves + "S1.cdb", "S1");
    oSetup.m_aoInstallFiles.emplace_back("saving/" + strSaves + "S2.cdb", strSaves + "S2.cdb");
    oSetup.m_aoInstallFiles.emplace_back("saving/UserHome/AppData/Local.cdb", "UserHome/AppData/Local.cdb");
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitForState("s1-loaded", g_iStateCalendar, 300);
    oRun.m_fn_vCheck("s1-as-saved", [&oAtSave](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
        const int iStage = _roRun.m_fn_iCallScript("UiTest_GameStage");
        return iDate == oAtSave.m_iDate && iStage == oAtSave.m_iStage
                   ? ""
                   : "date " + std::to_string(iDate) + ", stage " + std::to_string(iStage) + " against " +
                         std::to_string(oAtSave.m_iDate) + ", " + std::to_string(oAtSave.m_iStage);
    });
    oRun.m_fn_vDo("s1-day", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_vCallScriptInts("UiTest_DayTurn", {1}); });
    oRun.m_fn_vCheck("s1-days-turn", [&oAtSave](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
        return iDate > oAtSave.m_iDate ? "" : "the date stays " + std::to_string(iDate);
    });
    // Back to the main menu as a player leaves a game: the game's section, "Leave the game", yes.
    oRun.m_fn_vClick("game-section", "section6");
    oRun.m_fn_vClick("leave-entry", "section.item2");
    oRun.m_fn_vClick("to-main-menu", "section.item2.dialog.ok");
    oRun.m_fn_vWaitForState("main-menu", 6);
    oRun.m_fn_vClick("continue", "main.continue");
    oRun.m_fn_vWaitForState("loading-screen", g_iStateLoadGame);
    // A day on, the player's team may race: the game goes on from the calendar or the race's
    // preparation.
    oRun.m_fn_vWaitForControl("newest-loaded", "loading.bar", false, 300);
    oRun.m_fn_vWaitFrames("newest-shown", 3);
    oRun.m_fn_vCheck("newest-in-game", fnInGame());
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_NE(strLog.find("[menus] save loaded: S1"), std::string::npos);
    EXPECT_NE(strLog.find("[menus] save loaded: S2"), std::string::npos) << strLog;
}
