// The game object on the installation's world: the natives' game database and game manager,
// the end of the main loop, and the debug career, played a day at a time until Z and Control
// are down, saving the game database every day.
#include "../game/GameInstallation.h"
#include "app/GameVazuvav.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "framework/signals/FrameworkSignals.h"
#include "game/StageRunner.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "natives/manager/GameLibrary.h"
#include "platform/FileSystem.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int g_iKeyZ = 90;
constexpr int g_iKeyControl = 17;
constexpr int g_iCareerMode = 1;

// The keys held down, as the window answers them.
class CKeyboard
{
public:
    CKeyboard()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CKeyboard::m_fn_iIsKeyDown);
        Reg_fnConnect(GFIsKeyDown(), &m_oSlot);
    }

    std::set<int> m_setiDown;

private:
    int m_fn_iIsKeyDown(int _iKey) { return m_setiDown.count(_iKey) != 0 ? 1 : 0; }
    Reg_CSlot<int(int)> m_oSlot;
};

// Asks the game library whether today is a stage day while the rules update the riders' states,
// which they do in every day turn.
class CDayTurnQuestion
{
public:
    explicit CDayTurnQuestion(GameManager_Library& _roLibrary) : m_roLibrary(_roLibrary)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CDayTurnQuestion::m_fn_iAsk);
        Reg_fnConnect(UpdateCyclistStates(), &m_oSlot);
    }

    std::vector<Net_CArgument> m_aoAnswers;

private:
    int m_fn_iAsk()
    {
        Net_CArgument oResult;
        VM_fnCallNative(*VM_fnFindNative(GameManager_Library::s_fn_aoGetNatives(), "IsStageDay"), &m_roLibrary, nullptr, 0, nullptr,
                        &oResult);
        m_aoAnswers.push_back(oResult);
        return 0;
    }
    GameManager_Library& m_roLibrary;
    Reg_CSlot<int()> m_oSlot;
};

class GameObjectTest : public ::testing::Test
{
protected:
    GameObjectTest() : m_oInstallation(VZV_GAME_DIR, "world", 7) {}

    // A game object over the installation's world; the signals stay the installation's.
    Game_Vazuvav::SServices m_fn_oServices()
    {
        Game_Vazuvav::SServices oServices;
        oServices.m_poServerDatabase = &m_oInstallation.m_fn_roGetDatabase();
        return oServices;
    }

    // A career's manager at its start, as the headless career makes it.
    static void fnStartCareer(Game_Vazuvav& _roGame)
    {
        DBS_CDatabaseData* poDatabase = _roGame.m_fn_poGetServerDatabase();
        DBS_CAccessor(poDatabase, GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, g_iCareerMode);
        _roGame.m_fn_vSetGameManager(_roGame.m_fn_poNewGameManager(g_iCareerMode));
        GM2_CGameManager_Abstract* poManager = _roGame.m_fn_poGetGameManager();
        ASSERT_NE(poManager, nullptr);
        const int iYear = DBS_CAccessor(poDatabase, GAM_config_gene_i_year).iGet(EROW_Index, 0);
        poManager->m_fn_vSelectStartDate(1, 1, iYear);
        poManager->m_fn_vInitBeforeTeamSelected();
        poManager->m_fn_vInit();
        poManager->m_fn_vUpdateFirstAndLastStage();
    }

    SGameInstallation m_oInstallation;
};

} // namespace

TEST_F(GameObjectTest, TheDebugCareerSavesEveryDayUntilZAndControlAreDown)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    CKeyboard oKeyboard;
    int iPumps = 0;
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    // The fourth time the window's messages are handled, the player holds Z and Control down;
    // until then, each turn's save is checked.
    std::set<int> setiSavedDates;
    oServices.m_fnPumpEvents = [&] {
        ++iPumps;
        if (fs::exists(Plat_fnResolvePath("database/solo/debug/debug_career.cdb")))
        {
            DBS_CDatabaseData oSaved(nullptr);
            EXPECT_TRUE(oSaved.Load(Plat_fnResolvePath("database/solo/debug/debug_career.cdb").c_str()));
            setiSavedDates.insert(DBS_CAccessor(&oSaved, GAM_config_gene_i_current_date).iGet(EROW_Index, 0));
        }
        if (iPumps == 4)
            oKeyboard.m_setiDown = {g_iKeyZ, g_iKeyControl};
    };
    Game_Vazuvav oGame(oServices);
    fnStartCareer(oGame);
    GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetGameManager();
    const int iStart = poManager->m_fn_iGetCurrentDate();

    GameManager_Library oLibrary(nullptr);
    oLibrary.m_fn_vSetGame(&oGame);
    const VM_SNative* poNative = VM_fnFindNative(GameManager_Library::s_fn_aoGetNatives(), "GameManager_DebugCareer");
    Net_CArgument aoArgs[3] = {Net_fnInt(1), Net_fnInt(1), Net_fnInt(2008)};
    Net_CArgument oResult;
    VM_fnCallNative(*poNative, &oLibrary, nullptr, 3, aoArgs, &oResult);

    EXPECT_EQ(iPumps, 4);
    EXPECT_EQ(oResult.GetType(), eNoType);
    // Three turns, each saved before it ran: three days, or fewer when a stage day held the date.
    EXPECT_GT(poManager->m_fn_iGetCurrentDate(), iStart);
    EXPECT_GE(setiSavedDates.size(), 2u);
    EXPECT_EQ(setiSavedDates.count(iStart), 1u);
}

TEST_F(GameObjectTest, TheDebugCareerDoesNotStartWithoutAWindowToStopIt)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    LogCapture oLog;
    Game_Vazuvav oGame(m_fn_oServices());
    fnStartCareer(oGame);
    const int iStart = oGame.m_fn_poGetGameManager()->m_fn_iGetCurrentDate();
    oGame.m_fn_vDebugCareer(1, 1, 2008);
    EXPECT_EQ(oGame.m_fn_poGetGameManager()->m_fn_iGetCurrentDate(), iStart);
    EXPECT_FALSE(fs::exists(Plat_fnResolvePath("database/solo/debug/debug_career.cdb")));
    EXPECT_TRUE(oLog.m_fn_bContains("the debug career needs a window"));
}

TEST_F(GameObjectTest, AskingForAStageDayDuringADayTurnIsReportedAndAnswered)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    LogCapture oLog;
    Game_Vazuvav oGame(m_fn_oServices());
    fnStartCareer(oGame);
    GameManager_Library oLibrary(nullptr);
    oLibrary.m_fn_vSetGame(&oGame);
    GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetGameManager();
    // The day's stages raced first: a stage day holds the date.
    App_CStageRunner oStages;
    for (int i = 0; i < 10 && poManager->m_fn_bIsStageDay(); ++i)
    {
        poManager->m_fn_vPreStage();
        oStages.m_fn_vRunStage(*poManager);
    }
    ASSERT_FALSE(poManager->m_fn_bIsStageDay());
    CDayTurnQuestion oQuestion(oLibrary);
    poManager->m_fn_vDayTurn();
    ASSERT_FALSE(oQuestion.m_aoAnswers.empty());
    for (const Net_CArgument& roAnswer : oQuestion.m_aoAnswers)
        EXPECT_EQ(roAnswer.GetType(), i32t);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! gamemanager is doing a dayturn..."), oQuestion.m_aoAnswers.size());
}

TEST_F(GameObjectTest, EndingTheMainLoopLeavesNoGameObject)
{
    Game_Vazuvav oGame(m_fn_oServices());
    EXPECT_EQ(Game_Vazuvav::m_fn_poGetSingleton(), &oGame);
    GameManager_Library oLibrary(nullptr);
    oLibrary.m_fn_vSetGame(&oGame);
    Net_CArgument oResult;
    VM_fnCallNative(*VM_fnFindNative(GameManager_Library::s_fn_aoGetNatives(), "GameManager_ForceExit"), &oLibrary, nullptr, 0,
                    nullptr, &oResult);
    EXPECT_TRUE(g_bExitRequested);
    EXPECT_EQ(Game_Vazuvav::m_fn_poGetSingleton(), nullptr);
}
