// Saved games loaded in the whole program, on the null devices: the headless career's save
// loaded at the start ("-loadsave") goes on from its own day, and the saves that are no sound
// game are refused on the loading screen with a dialog naming them, the menus kept.
#include "CareerSave.h"
#include "HarnessDisplays.h"
#include "database/DatabaseData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int g_iStateLoadGame = 9;
constexpr int g_iStateRacePreparation = 28;
constexpr int g_iStateCalendar = 29;
constexpr int g_iSecondsPerDay = 86400;
constexpr int g_iModeCareer = 1;

App_SHarnessSetup fnSaveSetup(const char* _szRun)
{
    App_SHarnessSetup oSetup;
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

App_CProgramHarness::FCheck fnInGame()
{
    return [](App_CProgramHarness& _roRun) -> std::string {
        const int iState = _roRun.m_fn_iGetState();
        return iState == g_iStateCalendar || iState == g_iStateRacePreparation ? "" : "the state is " + std::to_string(iState);
    };
}

// The refusal's dialog is open over the loading screen and names the save.
App_CProgramHarness::FCheck fnRefused(const std::string& _strName)
{
    return [_strName](App_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iGetState() != g_iStateLoadGame)
            return "the state is " + std::to_string(_roRun.m_fn_iGetState());
        const std::string strTitle = _roRun.m_fn_strControlText("saves.refused.title");
        return strTitle.find(_strName) != std::string::npos ? "" : "the refusal is titled \"" + strTitle + "\"";
    };
}

} // namespace

TEST(SaveLoad, TheHeadlessCareersSaveGoesOnFromItsOwnDay)
{
    const SSavedGame oSaved = fnReadSave(g_szCareerSave);
    ASSERT_GT(oSaved.m_iDate, 0) << g_szCareerSave;

    NullHarnessDisplay oDisplay;
    App_SHarnessSetup oSetup = fnSaveSetup("career");
    fnStartOnCareerSave(oSetup);
    App_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitForState("loading-screen", g_iStateLoadGame);
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 300);
    oRun.m_fn_vCheck("as-saved", [&oSaved](App_CProgramHarness& _roRun) -> std::string {
        const int iMode = _roRun.m_fn_iCallScript("UiTest_GameMode");
        const int iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
        const int iStage = _roRun.m_fn_iCallScript("UiTest_GameStage");
        if (iMode != g_iModeCareer || iDate != oSaved.m_iDate || iStage != oSaved.m_iStage)
            return "mode " + std::to_string(iMode) + ", date " + std::to_string(iDate) + ", stage " + std::to_string(iStage) +
                   " against the save's date " + std::to_string(oSaved.m_iDate) + ", stage " + std::to_string(oSaved.m_iStage);
        return "";
    });
    oRun.m_fn_vDo("three-days", [](App_CProgramHarness& _roRun) { _roRun.m_fn_vCallScriptInts("UiTest_DayTurn", {3}); });
    oRun.m_fn_vCheck("days-turned", [&oSaved](App_CProgramHarness& _roRun) -> std::string {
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

TEST(SaveLoad, SavesThatAreNoSoundGameAreRefusedTheMenusKept)
{
    // In the folder's order: a file of junk, a database that holds no game, the career.
    fs::create_directories("files");
    std::ofstream("files/a-damaged.cdb", std::ios::binary) << "not a database at all";
    fs::copy_file(std::string(VZV_GAME_DIR) + "/UserHome/AppData/Local.cdb", "files/b-foreign.cdb",
                  fs::copy_options::overwrite_existing);
    NullHarnessDisplay oDisplay;
    App_SHarnessSetup oSetup = fnSaveSetup("refusals");
    const std::string strSaves = "UserHome/MyDoc/Database/Solo/";
    oSetup.m_aoInstallFiles = {{"files/a-damaged.cdb", strSaves + "a-damaged.cdb"},
                               {"files/b-foreign.cdb", strSaves + "b-foreign.cdb"}};
    fnStartOnCareerSave(oSetup, "c-career");
    // The save asked at the start is the damaged one.
    oSetup.m_astrArguments.back() = "a-damaged";
    App_CProgramHarness oRun(oSetup, oDisplay);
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

TEST(SaveLoad, ALadderSeasonsSaveAndANameThatLeavesTheFolderAreRefused)
{
    for (const char* szArgument : {"-laddersaison", "-loadsave"})
    {
        SCOPED_TRACE(szArgument);
        NullHarnessDisplay oDisplay;
        App_SHarnessSetup oSetup = fnSaveSetup(szArgument + 1);
        fnStartOnCareerSave(oSetup);
        // The ladder season names the career's save; the plain load names a path out of the
        // saves' folder to that same file.
        const std::string strName = std::string(szArgument) == "-laddersaison" ? "career7" : "../Solo/career7";
        oSetup.m_astrArguments.resize(oSetup.m_astrArguments.size() - 2);
        oSetup.m_astrArguments.insert(oSetup.m_astrArguments.end(), {szArgument, strName});
        App_CProgramHarness oRun(oSetup, oDisplay);
        oRun.m_fn_vWaitForControl("refused", "saves.refused.ok", true, 300);
        oRun.m_fn_vCheck("named", fnRefused(strName));
        oRun.m_fn_iRun();
        EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
        EXPECT_EQ(oRun.m_fn_strGetRunLog().find("[menus] loading the save"), std::string::npos);
    }
}
