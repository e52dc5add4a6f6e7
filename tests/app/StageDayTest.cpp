// The day of a stage is one for the game in its window and the game without one: a career's
// first stage day simulated by the game object's action and resolved by the headless game's
// stage runner, or watched by the game object and raced live by the stage runner, each on its
// own copy of the installation with the same seed, leaves the same game database.
#include "../game/GameInstallation.h"
#include "app/GameVazuvav.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "game/StageRunner.h"
#include "gamedata/Schema.h"
#include "race/server/kinds/AbstractRace.h"
#include "signals/FrameworkSignals.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/modes/GameManagerFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int g_iCareerMode = 1;
constexpr int g_iSeed = 7;
constexpr int g_iMaxDays = 400;

// A career's manager on the game database, started as the headless career starts it and turned
// to its first stage day.
void fnStartCareer(GM2_CGameManager_Abstract& _roManager, DBS_CDatabaseData& _roDatabase)
{
    const int iYear = DBS_CAccessor(&_roDatabase, GAM_config_gene_i_year).iGet(EROW_Index, 0);
    _roManager.m_fn_vSelectStartDate(1, 1, iYear);
    _roManager.m_fn_vInitBeforeTeamSelected();
    _roManager.m_fn_vInit();
    _roManager.m_fn_vUpdateFirstAndLastStage();
    for (int i = 0; i < g_iMaxDays && !_roManager.m_fn_bIsStageDay(); ++i)
        _roManager.m_fn_vDayTurn();
}

std::string fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

using FKeep = std::function<void(GM2_CGameManager_Abstract&)>;

// What a way of playing the stage day did to the game: the stage it raced, the one the calendar
// went on to, and the game database after it, saved.
struct SPlayed
{
    int m_iStage = 0;
    int m_iNextStage = 0;
    std::string m_strDatabase;
};

// A career's first stage day played on a copy of the installation: the career's manager started
// and turned to the stage day as the headless career does it, then handed to _fnPlayDay, which
// plays the day and has what it left kept (the stage the calendar went on to, the game database
// saved in the scratch folder) before it lets the game go.
template <typename TPlayDay>
SPlayed fnPlay(const std::string& _strCopy, TPlayDay&& _fnPlayDay)
{
    SGameInstallation oInstallation(VZV_GAME_DIR, _strCopy, g_iSeed);
    SPlayed oPlayed;
    if (!oInstallation.m_fn_bIsLoaded())
        return oPlayed;
    DBS_CDatabaseData& roDatabase = oInstallation.m_fn_roGetDatabase();
    DBS_CAccessor(&roDatabase, GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, g_iCareerMode);
    std::unique_ptr<GM2_CGameManager_Abstract> poManager = GM2_fnNewGameManager(g_iCareerMode, &roDatabase);
    fnStartCareer(*poManager, roDatabase);
    oPlayed.m_iStage = poManager->m_fn_bIsStageDay() ? poManager->m_fn_iGetCurrentStageID() : 0;
    const std::string strSaved = (std::filesystem::current_path() / (_strCopy + ".cdb")).string();
    const FKeep fnKeep = [&](GM2_CGameManager_Abstract& _roManager) {
        oPlayed.m_iNextStage = _roManager.m_fn_iGetCurrentStageID();
        EXPECT_TRUE(roDatabase.Save(strSaved.c_str(), false));
        oPlayed.m_strDatabase = fnReadFile(strSaved);
    };
    _fnPlayDay(std::move(poManager), roDatabase, oInstallation.m_fn_roGetLocalDatabase(), fnKeep);
    return oPlayed;
}

} // namespace

TEST(StageDayTest, TheGameObjectAndTheHeadlessGamePlayAStageDayToTheSameDatabase)
{
    // The window's game, given the manager: from the calendar, the simulation's action (26).
    const SPlayed oWindow = fnPlay("stage-day-window", [](std::unique_ptr<GM2_CGameManager_Abstract> _poManager,
                                                          DBS_CDatabaseData& _roDatabase, DBS_CDatabaseData&,
                                                          const FKeep& _fnKeep) {
        Game_Vazuvav::SServices oServices;
        oServices.m_poServerDatabase = &_roDatabase;
        Game_Vazuvav oGame(oServices);
        oGame.m_fn_vSetGameManager(std::move(_poManager));
        oGame.m_fn_iDoAction(30);
        oGame.m_fn_iDoAction(26);
        EXPECT_EQ(oGame.m_fn_iGetState(), 27);
        _fnKeep(*oGame.m_fn_poGetGameManager());
    });

    // The headless game's stage runner; the state the game object's machine writes into the game
    // table for its clients is written as it writes it.
    const SPlayed oHeadless = fnPlay("stage-day-headless", [](std::unique_ptr<GM2_CGameManager_Abstract> _poManager,
                                                              DBS_CDatabaseData& _roDatabase, DBS_CDatabaseData&,
                                                          const FKeep& _fnKeep) {
        Session_CStageRunner oRunner;
        oRunner.m_fn_vOpenStage(*_poManager);
        oRunner.m_fn_vRunStage(*_poManager);
        DBS_CAccessor(&_roDatabase, GAM_config_gene_i_state).iSet(EROW_Index, 0, 27);
        _fnKeep(*_poManager);
    });

    ASSERT_NE(oWindow.m_iStage, 0) << "no stage day in the career's first year";
    EXPECT_EQ(oHeadless.m_iStage, oWindow.m_iStage);
    // The stage ended both ways: the calendar moved on to the next one.
    EXPECT_NE(oWindow.m_iNextStage, oWindow.m_iStage);
    EXPECT_EQ(oHeadless.m_iNextStage, oWindow.m_iNextStage);
    ASSERT_FALSE(oWindow.m_strDatabase.empty());
    EXPECT_TRUE(oHeadless.m_strDatabase == oWindow.m_strDatabase) << "the two stage days left different game databases";
}

TEST(StageDayTest, TheWatchedRaceAndTheHeadlessLiveRaceOfAStageDayLeaveTheSameDatabase)
{
    // The window's game: from the calendar to the race's preparation, the race watched (25) with
    // the player's settings as the headless game races (the rules' option on, the others off,
    // the normal speed), run on the game's fixed step to its stop and ended by the main loop.
    const SPlayed oWindow = fnPlay("watched-day-window", [](std::unique_ptr<GM2_CGameManager_Abstract> _poManager,
                                                            DBS_CDatabaseData& _roDatabase, DBS_CDatabaseData& _roLocal,
                                                            const FKeep& _fnKeep) {
        // The speed key 0 is no row of the speed table: the race runs at the normal speed.
        const struct
        {
            int m_iOption;
            float m_fValue;
        } aoOptions[] = {{17, 0.0f}, {18, 0.0f}, {19, 0.0f}, {20, 1.0f}, {42, 0.0f}};
        for (const auto& roOption : aoOptions)
            DBS_CAccessor(&_roLocal, GAM_option_gene_f_value).fSet(EROW_Key, roOption.m_iOption, roOption.m_fValue);
        Game_Vazuvav::SServices oServices;
        oServices.m_poServerDatabase = &_roDatabase;
        oServices.m_poClientDatabase = &_roDatabase;
        oServices.m_poLocalDatabase = &_roLocal;
        oServices.m_bNoReplay = true;
        Game_Vazuvav oGame(oServices);
        oGame.m_fn_vSetGameManager(std::move(_poManager));
        oGame.m_fn_iDoAction(30);
        oGame.m_fn_iDoAction(28);
        oGame.m_fn_iDoAction(25);
        ASSERT_EQ(oGame.m_fn_iGetState(), 25);
        ASSERT_NE(oGame.m_fn_poGetInRaceServer(), nullptr);
        // Set running as the race client's start sets it (the scripts start the client).
        oGame.m_fn_poGetInRaceServer()->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        for (int i = 0; i < 24 * 36000 && oGame.m_fn_poGetInRaceServer()->m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped;
             ++i)
            RegFire1(GFOnFixedStep2(), Game_Vazuvav::s_fDefaultStep);
        oGame.m_fn_iLoopTimer();
        oGame.m_fn_iLoopTimer();
        EXPECT_FALSE(oGame.m_fn_bHasRaceServer()) << "the race has not stopped";
        _fnKeep(*oGame.m_fn_poGetGameManager());
    });

    // The headless game's stage runner, racing live; the state the game object's machine wrote
    // into the game table is written as it wrote it.
    const SPlayed oHeadless = fnPlay("watched-day-headless", [](std::unique_ptr<GM2_CGameManager_Abstract> _poManager,
                                                                DBS_CDatabaseData& _roDatabase, DBS_CDatabaseData&,
                                                                const FKeep& _fnKeep) {
        Session_CStageRunner oRunner;
        oRunner.m_fn_vSetLive(true);
        oRunner.m_fn_vOpenStage(*_poManager);
        oRunner.m_fn_vRunStage(*_poManager);
        EXPECT_EQ(oRunner.m_fn_iGetLiveStages(), 1);
        DBS_CAccessor(&_roDatabase, GAM_config_gene_i_state).iSet(EROW_Index, 0, 25);
        _fnKeep(*_poManager);
    });

    ASSERT_NE(oWindow.m_iStage, 0) << "no stage day in the career's first year";
    EXPECT_EQ(oHeadless.m_iStage, oWindow.m_iStage);
    EXPECT_NE(oWindow.m_iNextStage, oWindow.m_iStage);
    EXPECT_EQ(oHeadless.m_iNextStage, oWindow.m_iNextStage);
    ASSERT_FALSE(oWindow.m_strDatabase.empty());
    EXPECT_TRUE(oHeadless.m_strDatabase == oWindow.m_strDatabase) << "the two stage days left different game databases";
}
