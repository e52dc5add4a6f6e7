// A career started and played to its first stage day by a script, through the game library's
// natives, in the program run as a player runs it on the build's installation: the day it
// stops on and the stage of that day are those the headless career reaches on the same seed.
// The game database is opened before the career's manager is made: the manager reads the game
// it is made over (its mode, its calendar) as it is built, so made over the empty database it
// would never reach a stage.
#include "../game/GameInstallation.h"
#include "game/HeadlessGame.h"
#include "core/basic/Format.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int g_iSeed = 7;
// More days than any calendar waits for its first stage.
constexpr int g_iMostDaysToAStage = 400;

// The script: the game database opened, the career's manager made, the start date, the first
// and last stages, the game's start, then a day at a time until a stage day; it prints the day
// and the stage, and ends the program.
std::string fnScript(int _iStartDate)
{
    return Basic_fnFormat(R"(
extern func i32x Join_Constructor(i32x database, szx description);
extern func i32x Join_GetIntFromIndex(i32x join, i32x row);
extern func i32x Join_SetIntFromIndex(i32x join, i32x row, i32x value);
extern func szx fn_szRessourceManager_GetDatabasePath(szx fileName);
extern func i32x GameManager_InitDB(szx file);
extern func i32x GameManager_CreateMenuServer(szx name, i32x mode, i32x a, i32x b, i32x c);
extern func void GameManager_SetStartingDate(i32x date);
extern func void GameManager_UpdateFirstAndLastStage();
extern func void GameManager_Init();
extern func i32x IsStageDay();
extern func void DayTurn(i32x days);
extern func i32x GetCurrentStageID();
extern func void GameManager_ForceExit();
extern func szx itoa(i32x value);
extern func szx strcat(szx a, szx b);
var i32x gServer;
export func void CreateLocalDatabaseJoins(i32x local, i32x server, i32x client, i32x english) { gServer = server; }
export func void DestroyLocalDatabaseJoins() {}
export func void DI5Destructor() {}
export func void DI5Constructor(i32x network, i32x host, i32x port, szx joinAddress, szx login, i32x maxPlayers)
{
    var i32x days;
    GameManager_InitDB(fn_szRessourceManager_GetDatabasePath("OfficialRelease.cdb"));
    Join_SetIntFromIndex(Join_Constructor(gServer, "GAM_config.gene_i_game_mode"), 0, 1);
    GameManager_CreateMenuServer("", 1, 0, 0, 0);
    GameManager_SetStartingDate(%d);
    GameManager_UpdateFirstAndLastStage();
    GameManager_Init();
    days = 0;
    while ((IsStageDay() == 0) && (days < %d))
    {
        DayTurn(1);
        days = days + 1;
    }
    FOO strcat("first stage day ", itoa(Join_GetIntFromIndex(Join_Constructor(gServer, "GAM_config.gene_i_current_date"), 0)));
    FOO strcat("first stage ", itoa(GetCurrentStageID()));
    GameManager_ForceExit();
}
)",
                          _iStartDate, g_iMostDaysToAStage);
}

} // namespace

TEST(ScriptGameTest, AScriptedCareerReachesTheHeadlessCareersFirstStageDay)
{
    // The headless career on the same world and seed: its start date and first stage day.
    int iStartDate = 0;
    int iStageDate = 0;
    int iStage = 0;
    {
        SGameInstallation oInstallation(VZV_GAME_DIR, "headless", g_iSeed);
        ASSERT_TRUE(oInstallation.m_fn_bIsLoaded());
        Session_CHeadlessGame oGame(Session_eGame_Career, &oInstallation.m_fn_roGetDatabase());
        ASSERT_TRUE(oGame.m_fn_bStart());
        GM2_CGameManager_Abstract& roManager = *oGame.m_fn_poGetManager();
        SystemTime oStart;
        oStart.m_fn_vSetTimeUTC(roManager.m_fn_iGetCurrentDate());
        oStart.m_fn_vAddDays(1 - oStart.m_fn_iGetYDayReajuste());
        iStartDate = oStart.m_fn_iGetTime();
        for (int i = 0; i < g_iMostDaysToAStage && !roManager.m_fn_bIsStageDay(); ++i)
            roManager.m_fn_vDayTurn();
        ASSERT_TRUE(roManager.m_fn_bIsStageDay());
        iStageDate = roManager.m_fn_iGetCurrentDate();
        iStage = roManager.m_fn_iGetCurrentStageID();
    }

    fs::create_directories("scripted");
    std::ofstream("scripted/tq.cnd") << fnScript(iStartDate);
    const SCommandRun oRun = fnRunCommand("XDG_DATA_HOME='" + (fs::current_path() / "xdg").string() + "' VZV_INSTALL_DIR='" VZV_GAME_DIR
                                          "' VZV_SCRIPTS_DIR='" + (fs::current_path() / "scripted").string() +
                                          "' timeout 600 '" VZV_PROGRAM "' -headless -noassert -seed " + std::to_string(g_iSeed));
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("first stage day " + std::to_string(iStageDate)), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("first stage " + std::to_string(iStage)), std::string::npos) << oRun.m_strOutput;
}
