// The game object on the installation's world: the natives' game database and game manager,
// the end of the main loop, and the debug career, played a day at a time until Z and Control
// are down, saving the game database every day.
#include "../game/GameInstallation.h"
#include "app/GameVazuvav.h"
#include "app/GameWorld.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "signals/FrameworkSignals.h"
#include "game/StageRace.h"
#include "game/StageRunner.h"
#include "gui/device/GameDevice.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "natives/manager/GameLibrary.h"
#include "platform/FileSystem.h"
#include "devices/gl/null/GpuRecorder.h"
#include "devices/video/null/NullVideoDevice.h"
#include "raceclient/race/RaceAbstract.h"
#include "race/server/kinds/AbstractRace.h"
#include "render/RenderingProcess.h"
#include "rules/ManagerSignals.h"
#include "script/compiler/ScriptHarness.h"
#include "services/ResourceManager.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "stage/StageSprint.h"
#include "support/LogCapture.h"
#include "world/landscape/Landscape.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/BuiltStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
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

    // A game object for a race: the menus' copy of the game database is the game database
    // itself, and the scripts given (none: no scripts) are told of the race's events.
    Game_Vazuvav::SServices m_fn_oRaceServices(ScriptHarness* _poScripts = nullptr)
    {
        Game_Vazuvav::SServices oServices = m_fn_oServices();
        oServices.m_poClientDatabase = oServices.m_poServerDatabase;
        if (_poScripts != nullptr)
            oServices.m_poParser = &_poScripts->m_fn_roParser();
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
    Session_CStageRunner oStages;
    for (int i = 0; i < 10 && poManager->m_fn_bIsStageDay(); ++i)
    {
        oStages.m_fn_vOpenStage(*poManager);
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

// Leaving a career, and quitting the game, release the game's databases: its manager, which
// never goes without a database, is not handed none and keeps the emptied one.
TEST_F(GameObjectTest, ReleasingTheDatabasesHandsTheManagerNoNullDatabase)
{
    for (const int iAction : {2, 7})
    {
        SCOPED_TRACE(iAction);
        SGameInstallation oInstallation(VZV_GAME_DIR, "world", 7);
        Game_Vazuvav::SServices oServices;
        oServices.m_poServerDatabase = &oInstallation.m_fn_roGetDatabase();
        Game_Vazuvav oGame(oServices);
        fnStartCareer(oGame);
        GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetGameManager();
        ASSERT_NE(poManager, nullptr);
        LogCapture oLog;
        oGame.m_fn_iDoAction(iAction);
        EXPECT_EQ(oGame.m_fn_poGetServerDatabase(), nullptr);
        EXPECT_EQ(poManager->m_fn_poGetDatabase(), &oInstallation.m_fn_roGetDatabase());
        EXPECT_FALSE(oLog.m_fn_bContains("SetDatabase: null database refused")) << oLog.m_fn_strText();
    }
}

namespace {

// The scripts' side of a race's end: the calls to "NotifyRaceStop", counted.
const char* const g_szRaceStopScript = R"(
var i32x stops = 0;
export func i32x NotifyRaceStop() { stops = stops + 1; return 0; }
export func i32x getStops() { return stops; }
)";

// The ranks of the stage's time classification (kind 1, state 1), rider by rider.
std::map<int, int> fnStageRanks(DBS_CDatabaseData& _roDatabase, int _iStage)
{
    DBS_CAccessor oStage(&_roDatabase, DYN_classification_stage_vab5_fkIDstage);
    std::map<int, int> mapiRanks;
    for (int i = 0; i < oStage.GetNumRows(); ++i)
        if (oStage.iGet(EROW_Index, i) == _iStage &&
            DBS_CAccessor(&_roDatabase, DYN_classification_stage_vab5_fkIDclassification).iGet(EROW_Index, i) == 1 &&
            DBS_CAccessor(&_roDatabase, DYN_classification_stage_vab5_fkIDclassification_state).iGet(EROW_Index, i) == 1)
            mapiRanks[DBS_CAccessor(&_roDatabase, DYN_classification_stage_vab5_fkIDcyclist).iGet(EROW_Index, i)] =
                DBS_CAccessor(&_roDatabase, DYN_classification_stage_vab5_gene_i_rank).iGet(EROW_Index, i);
    return mapiRanks;
}

} // namespace

// A career's stage day simulated by its action from the calendar, then the same for a stage of
// no race kind, which ends without results.
TEST_F(GameObjectTest, TheSimulatedRaceRanksEveryStarterAndEndsTheStageOnce)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    LogCapture oLog;
    ScriptHarness oScripts;
    ASSERT_EQ(oScripts.m_fn_eCompile(g_szRaceStopScript), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    oServices.m_poParser = &oScripts.m_fn_roParser();
    Game_Vazuvav oGame(oServices);
    fnStartCareer(oGame);
    GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetGameManager();
    for (int i = 0; i < 400 && !poManager->m_fn_bIsStageDay(); ++i)
        poManager->m_fn_vDayTurn();
    ASSERT_TRUE(poManager->m_fn_bIsStageDay());
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();

    // State 1 to the calendar (29), then the simulation (27).
    const int iStage = poManager->m_fn_iGetCurrentStageID();
    const int iKind = DBS_CAccessor(&roDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, iStage);
    ASSERT_TRUE(iKind >= 1 && iKind <= 3) << iKind;
    oGame.m_fn_iDoAction(30);
    oGame.m_fn_iDoAction(26);
    EXPECT_EQ(oGame.m_fn_iGetState(), 27);
    EXPECT_EQ(oLog.m_fn_uiCount("case SYS_game_action_SimulatingRace InRaceServerEnded"), 1u);
    EXPECT_EQ(oScripts.m_fn_iCall("getStops"), 1);
    EXPECT_FALSE(oGame.m_fn_bHasRaceServer());
    EXPECT_NE(poManager->m_fn_iGetCurrentStageID(), iStage);
    if (iKind != 3)
    {
        const std::map<int, int> mapiRanks = fnStageRanks(roDatabase, iStage);
        ASSERT_FALSE(mapiRanks.empty());
        std::set<int> setiRanks;
        for (const auto& roRank : mapiRanks)
            setiRanks.insert(roRank.second);
        EXPECT_EQ(setiRanks.size(), mapiRanks.size());
        EXPECT_EQ(*setiRanks.begin(), 1);
        EXPECT_EQ(*setiRanks.rbegin(), static_cast<int>(mapiRanks.size()));
    }

    // The next stage day, its stage of an unknown kind: no race, no results, the end all the same.
    for (int i = 0; i < 400 && !poManager->m_fn_bIsStageDay(); ++i)
        poManager->m_fn_vDayTurn();
    ASSERT_TRUE(poManager->m_fn_bIsStageDay());
    const int iOddStage = poManager->m_fn_iGetCurrentStageID();
    DBS_CAccessor(&roDatabase, STA_stage_fkIDstage_type).iSet(EROW_Key, iOddStage, 7);
    oGame.m_fn_iDoAction(32);
    oGame.m_fn_iDoAction(26);
    EXPECT_EQ(oScripts.m_fn_iCall("getStops"), 2);
    // No one is classified: whoever the stage's rows hold is out of its classification.
    for (const auto& roRank : fnStageRanks(roDatabase, iOddStage))
        EXPECT_EQ(roRank.second, GM2_CLASSIF_RANK_OUT) << roRank.first;
    EXPECT_NE(poManager->m_fn_iGetCurrentStageID(), iOddStage);
    EXPECT_TRUE(oLog.m_fn_bContains("m_poInRaceServer!=NULL"));
}

TEST_F(GameObjectTest, EnteringATeamChoiceRunsTheManagersWorkBeforeIt)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    // From the title (4) and the new game (11): each mode's team choice (13 a career's, 16 a
    // season's, 20 a race game's) runs it once as it is entered; the states around them do not.
    struct SWalk
    {
        std::vector<int> m_aiActions;
        int m_iState;
        std::size_t m_uiRuns;
    };
    const SWalk aoWalks[] = {
        {{1, 37, 9}, 13, 1},            // career
        {{1, 37, 9, 17, 14}, 21, 1},    // career, its team choice left for 12, then the desk
        {{1, 37, 10, 14}, 16, 1},       // season: its races (15), then its team
        {{1, 37, 11, 14}, 20, 1},       // race game: its race (19), then its team
        {{1, 37, 11, 14, 18, 16}, 20, 2}, // race game: the desk, and back to its team
    };
    for (const SWalk& roWalk : aoWalks)
    {
        Game_Vazuvav oGame(m_fn_oServices());
        fnStartCareer(oGame);
        LogCapture oLog;
        for (int iAction : roWalk.m_aiActions)
            oGame.m_fn_iDoAction(iAction);
        EXPECT_EQ(oGame.m_fn_iGetState(), roWalk.m_iState);
        EXPECT_EQ(oLog.m_fn_uiCount("start init before team selected..."), roWalk.m_uiRuns) << "ending in " << roWalk.m_iState;
    }
}

namespace {

constexpr int g_iRoadRace = 1;

// The race run on the framework's fixed step until it stops; false when it has not stopped
// after the frames a day of racing takes.
bool fnRunToStop(Game_Vazuvav& _roGame)
{
    for (int i = 0; i < 24 * 36000 && _roGame.m_fn_poGetInRaceServer() != nullptr &&
                    _roGame.m_fn_poGetInRaceServer()->m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped;
         ++i)
        RegFire1(GFOnFixedStep2(), Game_Vazuvav::s_fDefaultStep);
    return _roGame.m_fn_poGetInRaceServer() != nullptr &&
           _roGame.m_fn_poGetInRaceServer()->m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Stopped;
}

} // namespace

// The career's calendar turned to its first road stage (the stage days before it resolved), in
// the state the race is prepared in; the stage's key.
int fnToFirstRoadStage(Game_Vazuvav& _roGame, DBS_CDatabaseData& _roDatabase)
{
    GM2_CGameManager_Abstract* poManager = _roGame.m_fn_poGetGameManager();
    for (int i = 0; i < 400; ++i)
    {
        if (poManager->m_fn_bIsStageDay() &&
            DBS_CAccessor(&_roDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, poManager->m_fn_iGetCurrentStageID()) == g_iRoadRace)
            break;
        poManager->m_fn_vDayTurn();
    }
    const int iStage = poManager->m_fn_iGetCurrentStageID();
    if (!poManager->m_fn_bIsStageDay() || DBS_CAccessor(&_roDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, iStage) != g_iRoadRace)
        return 0;
    _roGame.m_fn_iDoAction(30);
    _roGame.m_fn_iDoAction(28);
    return iStage;
}

// Where the game keeps the replay database: the profile's replay folder, or "Replay/".
std::string fnReplayDatabase()
{
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    return (poResources != nullptr ? poResources->m_fn_strGetFolderPath(6) : std::string("Replay/")) + "Temp.cdb";
}

// A career's road stage shown in 3D, without devices: the stage built, the race made with the
// player's settings, its client started; the race runs to its stop, the loop ends it once with
// its results, the scripts are told once, and the client's stop lets the stage and its path go.
TEST_F(GameObjectTest, ARoadStageShownIn3DRunsToItsStopAndEndsTheStageOnce)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    LogCapture oLog;
    ScriptHarness oScripts;
    ASSERT_EQ(oScripts.m_fn_eCompile(g_szRaceStopScript), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
    Game_Vazuvav::SServices oServices = m_fn_oRaceServices(&oScripts);
    oServices.m_bMiniRace = true;
    // The race the scripts' race natives act on.
    std::vector<IRS2_CAbstractRace*> apoScriptRaces;
    oServices.m_fnSetScriptRace = [&apoScriptRaces](IRS2_CAbstractRace* _poRace) { apoScriptRaces.push_back(_poRace); };
    Game_Vazuvav oGame(oServices);
    fnStartCareer(oGame);
    GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetGameManager();
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    fs::remove(fnReplayDatabase());
    const int iStage = fnToFirstRoadStage(oGame, roDatabase);
    ASSERT_NE(iStage, 0);

    oGame.m_fn_iDoAction(25);
    EXPECT_EQ(oGame.m_fn_iGetState(), 25);
    ASSERT_NE(oGame.m_fn_poGetInRaceServer(), nullptr);
    ASSERT_NE(oGame.m_fn_poGetRaceSpline(), nullptr);
    EXPECT_EQ(oGame.m_fn_poGetInRaceServer()->m_fn_iGetStageID(), iStage);
    EXPECT_EQ(apoScriptRaces, std::vector<IRS2_CAbstractRace*>{oGame.m_fn_poGetInRaceServer()});
    // The mini race keeps the last stretch before the finish.
    const std::vector<float>& vecSprints = oGame.m_fn_poGetRaceSpline()->fnGetSprintDistances();
    EXPECT_NEAR(vecSprints.back() - vecSprints.front(), RACESPLINE_MINI_RACE_LENGTH, 1.0f);
    // The game database before the race, kept for the replay, with the starters' pre-race
    // indexes the race gave them: a replay's client builds its riders from them.
    ASSERT_TRUE(fs::exists(fnReplayDatabase()));
    {
        DBS_CDatabaseData oSaved(nullptr);
        ASSERT_TRUE(oSaved.Load(fnReplayDatabase().c_str()));
        DBS_CAccessor oIndex(&oSaved, DYN_cyclist_prerace_i_cyclist);
        std::set<int> setiIndexes;
        for (int i = 0, n = oIndex.GetNumRows(); i < n; ++i)
            if (const int iIndex = oIndex.iGet(EROW_Index, i); iIndex >= 0)
                setiIndexes.insert(iIndex);
        ASSERT_FALSE(setiIndexes.empty()) << "the replay database holds no starter";
        EXPECT_EQ(*setiIndexes.begin(), 0);
        EXPECT_EQ(*setiIndexes.rbegin(), static_cast<int>(setiIndexes.size()) - 1);
    }
    // Building the stage again finds it built.
    CRaceSpline* poSpline = oGame.m_fn_poGetRaceSpline();
    oGame.m_fn_vBuildStage(&roDatabase);
    EXPECT_EQ(oGame.m_fn_poGetRaceSpline(), poSpline);

    oGame.m_fn_vStartClient(nullptr);
    ASSERT_NE(oGame.m_fn_poGetInRaceClient(), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("[game] \tclient is running now"));
    EXPECT_EQ(oGame.m_fn_poGetInRaceServer()->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Running);
    // A second start finds the client running: reported, the old one replaced by a new one.
    oGame.m_fn_vStartClient(nullptr);
    EXPECT_EQ(oLog.m_fn_uiCount("inrace client already running"), 1u);
    ASSERT_NE(oGame.m_fn_poGetInRaceClient(), nullptr);

    ASSERT_TRUE(fnRunToStop(oGame));
    EXPECT_EQ(oScripts.m_fn_iCall("getStops"), 0);
    oGame.m_fn_iLoopTimer();
    oGame.m_fn_iLoopTimer();
    EXPECT_EQ(oLog.m_fn_uiCount("m_fn_vLoopTimer InRaceServerEnded"), 1u);
    EXPECT_EQ(oScripts.m_fn_iCall("getStops"), 1);
    EXPECT_FALSE(oGame.m_fn_bHasRaceServer());
    ASSERT_EQ(apoScriptRaces.size(), 2u);
    EXPECT_EQ(apoScriptRaces.back(), nullptr);
    EXPECT_NE(poManager->m_fn_iGetCurrentStageID(), iStage);
    // The client still shows the stage until the scripts stop it.
    EXPECT_NE(oGame.m_fn_poGetRaceSpline(), nullptr);
    oGame.m_fn_vStopClient();
    EXPECT_EQ(oGame.m_fn_poGetInRaceClient(), nullptr);
    EXPECT_EQ(oGame.m_fn_poGetRaceSpline(), nullptr);
    oGame.m_fn_vStopClient();
    EXPECT_TRUE(oLog.m_fn_bContains("inrace client not running"));

    const std::map<int, int> mapiRanks = fnStageRanks(roDatabase, iStage);
    ASSERT_FALSE(mapiRanks.empty());
    std::set<int> setiRanks;
    for (const auto& roRank : mapiRanks)
        setiRanks.insert(roRank.second);
    EXPECT_EQ(setiRanks.size(), mapiRanks.size());
    EXPECT_EQ(*setiRanks.begin(), 1);
    EXPECT_EQ(*setiRanks.rbegin(), static_cast<int>(mapiRanks.size()));
}

// Stages the race cannot be made for, by their file or their kind: each is reported and ends
// at once without results, the scripts told as for any race's end.
TEST_F(GameObjectTest, AStageThatCannotBeRacedEndsWithoutResultsAndTheScriptsAreTold)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    LogCapture oLog;
    ScriptHarness oScripts;
    ASSERT_EQ(oScripts.m_fn_eCompile(g_szRaceStopScript), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
    Game_Vazuvav::SServices oServices = m_fn_oRaceServices(&oScripts);
    oServices.m_bNoReplay = true;
    Game_Vazuvav oGame(oServices);
    fnStartCareer(oGame);
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    const struct
    {
        const char* m_szCase;
        const char* m_szFile; // null: the stage's own
        int m_iKind;
        const char* m_szReport;
    } aoCases[] = {
        {"a stage file that does not load", "nowhere.xml", g_iRoadRace, "gives no stage to race on"},
        {"a stage file outside the stage folder", "../Database/OfficialRelease.cdb", g_iRoadRace, "lies outside the stage folder"},
        {"a race kind the game does not know", nullptr, 7, "is of no race kind (7)"},
    };
    int iStops = 0;
    for (const auto& roCase : aoCases)
    {
        const int iStage = fnToFirstRoadStage(oGame, roDatabase);
        ASSERT_NE(iStage, 0) << roCase.m_szCase;
        if (roCase.m_szFile != nullptr)
            DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szSet(EROW_Key, iStage, roCase.m_szFile);
        DBS_CAccessor(&roDatabase, STA_stage_fkIDstage_type).iSet(EROW_Key, iStage, roCase.m_iKind);
        oGame.m_fn_iDoAction(25);
        EXPECT_FALSE(oGame.m_fn_bHasRaceServer()) << roCase.m_szCase;
        EXPECT_EQ(oGame.m_fn_poGetRaceSpline(), nullptr) << roCase.m_szCase;
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_szCase;
        EXPECT_EQ(oScripts.m_fn_iCall("getStops"), ++iStops) << roCase.m_szCase;
        for (const auto& roRank : fnStageRanks(roDatabase, iStage))
            EXPECT_EQ(roRank.second, GM2_CLASSIF_RANK_OUT) << roCase.m_szCase << ": rider " << roRank.first;
        EXPECT_NE(oGame.m_fn_poGetGameManager()->m_fn_iGetCurrentStageID(), iStage) << roCase.m_szCase;
        // Back to the calendar for the next case.
        oGame.m_fn_iDoAction(27);
    }
}

// A ladder game whose game table asks for it races with settings 42 and 19 off and 20 on, on
// the stage's ladder file; "-noreplay" keeps no replay database.
TEST_F(GameObjectTest, ALadderRaceTakesTheLadderFileAndTheGamesSettings)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    Game_Vazuvav::SServices oServices = m_fn_oRaceServices();
    oServices.m_bLadder = true;
    oServices.m_bNoReplay = true;
    Game_Vazuvav oGame(oServices);
    fnStartCareer(oGame);
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    fs::remove(fnReplayDatabase());
    const int iStage = fnToFirstRoadStage(oGame, roDatabase);
    ASSERT_NE(iStage, 0);
    // The ladder's file is the stage's; its plain file would race nothing.
    const std::string strFile = DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szGet(EROW_Key, iStage);
    DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml_ladder).szSet(EROW_Key, iStage, strFile.c_str());
    DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szSet(EROW_Key, iStage, "nowhere.xml");
    DBS_CAccessor(&roDatabase, GAM_config_gene_i_setting).iSet(EROW_Index, 0, 1);
    oGame.m_fn_iDoAction(25);
    IRS2_CAbstractRace* poRace = oGame.m_fn_poGetInRaceServer();
    ASSERT_NE(poRace, nullptr);
    EXPECT_EQ(poRace->m_fn_iGetPerCyclistSetup(), 0);
    EXPECT_EQ(poRace->m_fn_iGetOptionFlag(), 0);
    EXPECT_EQ(poRace->m_fn_iGetRuleOption(), 1);
    // Without a speed table the race runs at the normal speed.
    EXPECT_FLOAT_EQ(poRace->m_fn_fGetOptionFloat(), 1.0f);
    EXPECT_FALSE(fs::exists(fnReplayDatabase()));
}

// "-launchdebugrace" on a season's stage file: the official database loaded again, a classic
// race's stage day reached, and the server and the client started on the debug stage, their
// steps logged in order; the debug race's path is its own and goes with the game.
TEST_F(GameObjectTest, TheDebugRaceStartsItsServerAndClientOnTheDebugStage)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    // The season stage file: the first stage's of the database that names one.
    std::string strFile;
    DBS_CAccessor oFiles(&roDatabase, STA_stage_gene_sz_stage_xml);
    for (int i = 0; i < oFiles.GetNumRows() && strFile.empty(); ++i)
        if (const char* szFile = oFiles.szGet(EROW_Index, i); szFile != nullptr && szFile[0] != '\0')
            strFile = szFile;
    ASSERT_FALSE(strFile.empty());
    if (RessourceManager::m_fn_poGetSingleton() == nullptr)
    {
        fs::create_directories("Database");
        roDatabase.Save("Database/OfficialRelease.cdb", true);
    }
    LogCapture oLog;
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    oServices.m_bLaunchDebugRace = true;
    oServices.m_bMiniRace = true;
    oServices.m_strDebugRaceStage = "./TQ_Stages/" + strFile;
    {
        Game_Vazuvav oGame(oServices);
        oGame.m_fn_iDoAction(19);
        EXPECT_EQ(oGame.m_fn_iGetState(), 26);
        ASSERT_NE(oGame.m_fn_poGetInRaceServer(), nullptr);
        EXPECT_NE(oGame.m_fn_poGetInRaceClient(), nullptr);
        // The path is the debug race's own, not the built stage's.
        EXPECT_EQ(oGame.m_fn_poGetRaceSpline(), nullptr);
        EXPECT_EQ(oGame.m_fn_poGetInRaceServer()->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Running);
        // A second action 19 is a same-state step: no second debug race.
        oGame.m_fn_iDoAction(19);
        EXPECT_EQ(oLog.m_fn_uiCount("[game] running server..."), 1u);
    }
    const char* const aszSteps[] = {"[game] fill race bonus...", "[game] fill race bonus done.", "[game] running server...",
                                    "[game] running server done.", "[game] running client...", "[game] running client done."};
    const std::string strLog = oLog.m_fn_strText();
    std::size_t uiAt = 0;
    for (const char* szStep : aszSteps)
    {
        const std::size_t uiFound = strLog.find(szStep, uiAt);
        ASSERT_NE(uiFound, std::string::npos) << szStep;
        uiAt = uiFound + 1;
    }
}

// "-launchdebugrace" without a stage file: the debug race rides the file of the stage it races,
// over the whole of its length.
TEST_F(GameObjectTest, TheDebugRaceWithoutAFileRidesItsStageOverItsWholeLength)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    if (RessourceManager::m_fn_poGetSingleton() == nullptr)
    {
        fs::create_directories("Database");
        roDatabase.Save("Database/OfficialRelease.cdb", true);
    }
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    oServices.m_bLaunchDebugRace = true;
    oServices.m_strDebugRaceStage.clear();
    Game_Vazuvav oGame(oServices);
    oGame.m_fn_iDoAction(19);
    ASSERT_NE(oGame.m_fn_poGetInRaceClient(), nullptr);
    const CRaceSpline* poSpline = oGame.m_fn_poGetInRaceClient()->m_fn_poGetSpline();
    ASSERT_NE(poSpline, nullptr);
    ASSERT_NE(oGame.m_fn_poGetGameManager(), nullptr);
    const int iStage = oGame.m_fn_poGetGameManager()->m_fn_iGetCurrentStageID();
    // The path's units are ten metres.
    const float fStageUnits = 100.0f * DBS_CAccessor(oServices.m_poServerDatabase, STA_stage_gene_f_length).fGet(EROW_Key, iStage);
    ASSERT_GT(fStageUnits, 2000.0f) << "stage " << iStage;
    EXPECT_NEAR(poSpline->fnGetLength(), fStageUnits, 0.05f * fStageUnits) << "stage " << iStage;
}

// The race speed option keys the speed table of the local database: its row's factor is the
// race's time factor, and a key the table lacks races at 1.0.
TEST_F(GameObjectTest, TheRaceSpeedOptionGivesTheTimeFactorAndAKeyTheTableLacksGivesOne)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    DBS_CDatabaseData& roLocal = m_oInstallation.m_fn_roGetLocalDatabase();
    ASSERT_NE(roLocal.GetTable(STA_range), nullptr);
    // A speed of its own in the table, whatever the shipped table holds.
    constexpr int iKey = 7;
    constexpr float fFactor = 2.5f;
    DBS_CAccessor oKey(&roLocal, STA_range_IDrange);
    if (!oKey.IsKey(iKey))
        oKey.AddRow(EROW_Index, iKey);
    DBS_CAccessor(&roLocal, STA_range_gene_f_time_factor).fSet(EROW_Key, iKey, fFactor);
    int iMaxKey = 0;
    for (int i = 0; i < oKey.GetNumRows(); ++i)
        iMaxKey = std::max(iMaxKey, oKey.iGet(EROW_Index, i));
    Game_Vazuvav::SServices oServices = m_fn_oRaceServices();
    oServices.m_poLocalDatabase = &roLocal;
    oServices.m_bNoReplay = true;
    Game_Vazuvav oGame(oServices);
    fnStartCareer(oGame);
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    const struct
    {
        int m_iKey;
        float m_fFactor;
    } aoCases[] = {{iKey, fFactor}, {iMaxKey + 1000, 1.0f}};
    for (const auto& roCase : aoCases)
    {
        ASSERT_NE(fnToFirstRoadStage(oGame, roDatabase), 0);
        DBS_CAccessor(&roLocal, GAM_option_gene_f_value).fSet(EROW_Key, 17, static_cast<float>(roCase.m_iKey));
        oGame.m_fn_iDoAction(25);
        ASSERT_NE(oGame.m_fn_poGetInRaceServer(), nullptr) << roCase.m_iKey;
        EXPECT_FLOAT_EQ(oGame.m_fn_poGetInRaceServer()->m_fn_fGetOptionFloat(), roCase.m_fFactor) << roCase.m_iKey;
        // The race called off: the stage ends and the calendar comes back.
        oGame.m_fn_poGetInRaceServer()->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
        oGame.m_fn_iLoopTimer();
        EXPECT_FALSE(oGame.m_fn_bHasRaceServer());
        oGame.m_fn_iDoAction(27);
    }
}

// Two stage days in a row, of two races, the first simulated and the second watched in 3D: the
// watched race pays its checkpoints by its own race's rules, loaded as its day opened, not by
// those the day before left loaded.
TEST_F(GameObjectTest, AWatchedRaceIsMadeWithTheRulesOfItsOwnStageDay)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    Game_Vazuvav::SServices oServices = m_fn_oRaceServices();
    oServices.m_bNoReplay = true;
    Game_Vazuvav oGame(oServices);
    fnStartCareer(oGame);
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    DBS_CAccessor oRaceOf(&roDatabase, STA_stage_fkIDrace);

    // The first day: a road stage simulated, its race's rules loaded.
    const int iFirstStage = fnToFirstRoadStage(oGame, roDatabase);
    ASSERT_NE(iFirstStage, 0);
    const int iFirstRace = oRaceOf.iGet(EROW_Key, iFirstStage);
    oGame.m_fn_iDoAction(26);
    oGame.m_fn_iDoAction(27);
    // The next road stage of another race (those of the first race simulated on the way).
    int iStage = 0;
    for (int i = 0; i < 60 && iStage == 0; ++i)
    {
        const int iNext = fnToFirstRoadStage(oGame, roDatabase);
        ASSERT_NE(iNext, 0);
        if (oRaceOf.iGet(EROW_Key, iNext) != iFirstRace)
            iStage = iNext;
        else
        {
            oGame.m_fn_iDoAction(26);
            oGame.m_fn_iDoAction(27);
        }
    }
    ASSERT_NE(iStage, 0) << "no road stage of a second race";
    // That race's rules, its own: every checkpoint pays these bonus seconds, which no shipped
    // rules file pays.
    {
        // The installation copy is the working folder.
        std::ofstream oRules("Classifications/watched_day.xml");
        ASSERT_TRUE(oRules.is_open());
        oRules << "<classifications>\n";
        for (const char* szType : {"mountain_hc", "mountain_1", "mountain_2", "mountain_3", "mountain_4", "sprint_bonif",
                                   "timetrial_split", "finish_classic", "finish_flat", "finish_hill", "finish_mountainstage",
                                   "finish_mountain_hc", "finish_mountain_1", "finish_mountain_2", "finish_mountain_3",
                                   "finish_race", "finish_itt", "finish_ttt", "finish_itt_mountain"})
            oRules << "<sprint_type type=\"" << szType
                   << "\"><sprint_bonus source_in=\"SPRINT\" type_in=\"TIME\" source_out=\"RACE\" type_out=\"TIME\">"
                      "<b bonus=\"-17\"/><b bonus=\"-11\"/><b bonus=\"-3\"/></sprint_bonus></sprint_type>\n";
        oRules << "</classifications>\n";
    }
    DBS_CAccessor(&roDatabase, STA_race_gene_sz_sprint_bonus_file).szSet(EROW_Key, oRaceOf.iGet(EROW_Key, iStage), "watched_day.xml");

    oGame.m_fn_iDoAction(25);
    ASSERT_EQ(oGame.m_fn_iGetState(), 25);
    IRS2_CAbstractRace* poRace = oGame.m_fn_poGetInRaceServer();
    ASSERT_NE(poRace, nullptr);
    ASSERT_EQ(poRace->m_fn_iGetStageID(), iStage);
    const IRS2_CSprintList& roSprints = poRace->m_fn_roGetSprintList();
    ASSERT_GT(roSprints.m_fn_iGetNumSprints(), 0);
    for (int i = 0; i < roSprints.m_fn_iGetNumSprints(); ++i)
    {
        const IRS2_CSprint* poSprint = roSprints.m_fn_poGetSprint(i);
        ASSERT_NE(poSprint, nullptr) << "checkpoint " << i;
        EXPECT_EQ(poSprint->m_fn_iGetNumBonusValues(IRS2_eClassificationKind_Time), 3) << "checkpoint " << i;
        EXPECT_FLOAT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Time, 0), -17.0f) << "checkpoint " << i;
        EXPECT_FLOAT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Time, 1), -11.0f) << "checkpoint " << i;
        EXPECT_FLOAT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Time, 2), -3.0f) << "checkpoint " << i;
    }
    // The end of the stage pays by the same rules (kept in milliseconds).
    const int iArrival = roSprints.m_fn_poGetSprint(roSprints.m_fn_iGetNumSprints() - 1)->m_fn_iGetSprintType();
    const std::vector<GM2_SSprintBonus>& vecRules = oGame.m_fn_roGetSprintBonus().m_fn_roGetRules(iArrival);
    ASSERT_EQ(vecRules.size(), 1u);
    EXPECT_EQ(vecRules.front().m_vBonus, (std::vector<std::int32_t>{-17000, -11000, -3000}));
}

namespace {

// The names of a node's children, in order.
std::vector<std::string> fnChildNames(Scene_CNode& _roNode)
{
    std::vector<std::string> vecNames;
    for (int i = 0; i < _roNode.GetChildCount(); ++i)
        if (Scene_CObject* poChild = _roNode.GetAt(i))
            vecNames.push_back(poChild->GetName());
    return vecNames;
}

// The child of that name; null without one.
Scene_CNode* fnChildNamed(Scene_CNode& _roNode, const std::string& _strName)
{
    for (int i = 0; i < _roNode.GetChildCount(); ++i)
        if (Scene_CObject* poChild = _roNode.GetAt(i); poChild != nullptr && poChild->GetName() == _strName)
            return poChild->AsNode();
    return nullptr;
}

// Whether the object lies below the node (or is it).
bool fnIsBelow(Scene_CObject* _poObject, Scene_CNode* _poNode)
{
    bool bFound = false;
    StageScene_fnWalk(_poNode, [&bFound, _poObject](Scene_CObject* _poVisited) {
        bFound = bFound || _poVisited == _poObject;
        return !bFound;
    });
    return bFound;
}

// A game object with its window and a recording renderer on the null devices, over the
// installation's world, the stage builder reading the profile's options.
class GameObjectWorldTest : public GameObjectTest
{
protected:
    GameObjectWorldTest()
    {
        m_fn_vSetForestLevel(1);
        m_strGraphicConfig = (fs::current_path() / "world-race-graphics.xml").string();
        std::ofstream(m_strGraphicConfig)
            << "<config><context fullscreen=\"0\" width=\"640\" height=\"480\" bitdepth=\"32\" multisamples=\"0\"/>"
               "<shadermodel vsprofile=\"vs_2_0\" psprofile=\"ps_2_0\"/></config>";
    }
    ~GameObjectWorldTest() override
    {
        Session_fnReleaseStageFile();
        StageBuilder_SetOptionsFile(std::string());
    }

    // Every part of the scene, a thin crowd, and the forests of that level (3: the live trees
    // near the road, the fields' crops and the grass).
    static void m_fn_vSetForestLevel(int _iForests)
    {
        const std::string strOptions = (fs::current_path() / "world-stage-builder.xml").string();
        std::ofstream(strOptions) << "<StageBuilder><generate landscape=\"1\" border=\"1\" city=\"1\" sky=\"1\" forests=\""
                                  << _iForests << "\" isolated=\"1\" audience=\"1\" clouds=\"0\"/></StageBuilder>";
        StageBuilder_SetOptionsFile(strOptions);
    }

    // The game object's window and renderer; false when either is refused.
    bool m_fn_bOpenWorld(Game_Vazuvav& _roGame)
    {
        Game_Vazuvav::SRendererServices oRenderer;
        oRenderer.m_strGraphicConfigFile = m_strGraphicConfig;
        oRenderer.m_strOptionsFile = (fs::current_path() / "world-race-options.xml").string();
        oRenderer.m_fnCreateRenderer = [](const Game_Vazuvav::SRendererRequest& _roRequest) -> std::unique_ptr<Plat_CGpuDevice> {
            return std::make_unique<Plat_CGpuRecorder>(_roRequest.m_oSettings.m_iWidth, _roRequest.m_oSettings.m_iHeight);
        };
        _roGame.m_fn_vSetRendererServices(oRenderer);
        return _roGame.m_fn_bOpenWindow("race", 640, 480, false) && _roGame.m_fn_bCheckGpuAndCreateRenderer() &&
               _roGame.m_fn_poGetWorldRoot() != nullptr;
    }

    // A game with its world open, no replay kept, on the career's first road stage day, the
    // stage's key in *_piStage; null when the installation did not load, the world is refused or
    // the career reaches no road stage.
    std::unique_ptr<Game_Vazuvav> m_fn_poWorldGameOnFirstRoadStage(int* _piStage)
    {
        *_piStage = 0;
        if (!m_oInstallation.m_fn_bIsLoaded())
            return nullptr;
        Game_Vazuvav::SServices oServices = m_fn_oRaceServices();
        oServices.m_bNoReplay = true;
        oServices.m_poDrawDevice = &m_oDevice;
        auto poGame = std::make_unique<Game_Vazuvav>(oServices);
        if (!m_fn_bOpenWorld(*poGame))
            return nullptr;
        fnStartCareer(*poGame);
        *_piStage = fnToFirstRoadStage(*poGame, m_oInstallation.m_fn_roGetDatabase());
        return *_piStage != 0 ? std::move(poGame) : nullptr;
    }

    // The file of a tutorial's stage (taken before the career changes the stages), with the
    // marks its missions place riders at, built into the world as the career's first road
    // stage: its scene's route is the one the stage gives built without its scene, on which
    // the missions were placed, as long and through the same places at every rider's mark.
    void m_fn_vRaceTutorialStage(int _iStage, const std::vector<int>& _aiMissions)
    {
        ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
        DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
        const std::string strFile = DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szGet(EROW_Key, _iStage);
        const std::string strCase = "stage " + std::to_string(_iStage);
        ASSERT_FALSE(strFile.empty()) << strCase;
        std::vector<float> vecMarks;
        for (int iMission : _aiMissions)
        {
            std::ifstream oMission("./Tutorial/Mission_" + std::to_string(iMission) + ".xml");
            const std::string strText((std::istreambuf_iterator<char>(oMission)), std::istreambuf_iterator<char>());
            for (std::size_t uiAt = strText.find("Position=\""); uiAt != std::string::npos; uiAt = strText.find("Position=\"", uiAt + 1))
                vecMarks.push_back(std::stof(strText.substr(uiAt + 10)));
        }
        ASSERT_FALSE(vecMarks.empty()) << strCase;

        // The route the missions were placed on.
        CStageData* poBare = Session_fnPrepareRaceStage("./TQ_Stages/" + strFile, std::string());
        ASSERT_NE(poBare, nullptr) << strCase;
        std::vector<Scene_CPoint3> vecBareMarks;
        float fBareLength = 0.0f;
        {
            const CRaceSpline oBare(*poBare, false, RACESPLINE_MINI_RACE_LENGTH);
            ASSERT_TRUE(oBare.fnIsValid()) << strCase;
            fBareLength = oBare.fnGetLength();
            for (float fMark : vecMarks)
            {
                Scene_CPoint3 oRight;
                Scene_CPoint3 oLeft;
                oBare.fnGetBorders(fMark, &oRight, &oLeft, false);
                vecBareMarks.push_back(oRight);
            }
        }
        Session_fnReleaseStageFile();

        LogCapture oLog;
        int iStage = 0;
        const std::unique_ptr<Game_Vazuvav> poGame = m_fn_poWorldGameOnFirstRoadStage(&iStage);
        ASSERT_NE(poGame, nullptr) << strCase;
        Game_Vazuvav& oGame = *poGame;
        DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szSet(EROW_Key, iStage, strFile.c_str());

        oGame.m_fn_vBuildStage(&roDatabase);
        EXPECT_EQ(oLog.m_fn_uiCount("gives no route to race on"), 0u) << strCase;
        CStageData* poStage = StageBuilder_GetStageData(nullptr);
        ASSERT_NE(poStage, nullptr) << strCase;
        EXPECT_TRUE(poStage->fnIsSceneBuilt()) << strCase;
        EXPECT_NE(fnChildNamed(*oGame.m_fn_poGetWorldRoot(), "stage"), nullptr) << strCase;
        const CRaceSpline* poSpline = oGame.m_fn_poGetRaceSpline();
        ASSERT_NE(poSpline, nullptr) << strCase;
        ASSERT_TRUE(poSpline->fnIsValid()) << strCase;
        EXPECT_NEAR(poSpline->fnGetLength(), fBareLength, 1.0f) << strCase;
        for (std::size_t i = 0; i < vecMarks.size(); ++i)
        {
            EXPECT_LT(vecMarks[i], poSpline->fnGetLength()) << strCase << ": a rider's mark beyond the finish";
            Scene_CPoint3 oRight;
            Scene_CPoint3 oLeft;
            poSpline->fnGetBorders(vecMarks[i], &oRight, &oLeft, false);
            EXPECT_NEAR(oRight.x, vecBareMarks[i].x, 1.0f) << strCase << " at " << vecMarks[i] << " m";
            EXPECT_NEAR(oRight.y, vecBareMarks[i].y, 1.0f) << strCase << " at " << vecMarks[i] << " m";
        }
    }

    std::string m_strGraphicConfig;
    Plat_CNullVideoDevice m_oVideo;
    Gui_CGameDevice m_oDevice;
};

} // namespace

// A road stage shown in 3D with a world: the stage's whole scene is built once under the
// world's root (its sky, its roads and their villages, its landscape with its grass), the grass's
// wind handed to the drawing; the race runs on it, and the client's stop lets the scene, the
// stage and the wind go.
TEST_F(GameObjectWorldTest, ARoadStageIsBuiltUnderTheWorldsRootOnceAndTheClientsStopLetsItGo)
{
    ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded());
    LogCapture oLog;
    ScriptHarness oScripts;
    ASSERT_EQ(oScripts.m_fn_eCompile(g_szRaceStopScript), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
    Game_Vazuvav::SServices oServices = m_fn_oRaceServices(&oScripts);
    oServices.m_bMiniRace = true;
    oServices.m_bNoReplay = true;
    oServices.m_poDrawDevice = &m_oDevice;
    Game_Vazuvav oGame(oServices);
    m_fn_vSetForestLevel(3);
    ASSERT_TRUE(m_fn_bOpenWorld(oGame));
    Scene_CNode* poRoot = oGame.m_fn_poGetWorldRoot();
    EXPECT_EQ(poRoot->GetChildCount(), 0);
    fnStartCareer(oGame);
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    const int iStage = fnToFirstRoadStage(oGame, roDatabase);
    ASSERT_NE(iStage, 0);
    // A season stage whose roads give the route its profile asks for.
    DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szSet(EROW_Key, iStage, "ladder_top_race133_stage_4.xml");

    oGame.m_fn_iDoAction(25);
    ASSERT_NE(oGame.m_fn_poGetInRaceServer(), nullptr);
    ASSERT_NE(oGame.m_fn_poGetRaceSpline(), nullptr);
    CStageData* poStage = StageBuilder_GetStageData(nullptr);
    ASSERT_NE(poStage, nullptr);
    EXPECT_TRUE(poStage->fnIsSceneBuilt());
    EXPECT_FALSE(poRoot->GetAppCulled());
    EXPECT_EQ(oLog.m_fn_uiCount("gives no route to race on"), 0u) << oLog.m_fn_strText();
    const std::vector<std::string> vecNames = fnChildNames(*poRoot);
    EXPECT_NE(std::find(vecNames.begin(), vecNames.end(), "sky"), vecNames.end());
    Scene_CNode* poStageNode = fnChildNamed(*poRoot, "stage");
    ASSERT_NE(poStageNode, nullptr);
    int iGeometries = 0;
    StageScene_fnWalk(poStageNode, [&iGeometries](Scene_CObject* _poObject) {
        iGeometries += _poObject->AsNode() == nullptr ? 1 : 0;
        return true;
    });
    EXPECT_GT(iGeometries, 100);
    // The race rides the route the scene's roads gave.
    EXPECT_GE(poStage->fnGetSpline().size(), 4u);
    // The landscape grew grass under the trees beside the road and in the fields; the wind is
    // the first controller of its grass, the one the shadowed drawing updates.
    ASSERT_NE(oGame.m_fn_poGetBuiltStage(), nullptr);
    const CLandscape* poLandscape = oGame.m_fn_poGetBuiltStage()->m_spLandscape.get();
    ASSERT_NE(poLandscape, nullptr);
    EXPECT_EQ(poLandscape->fnGetStage(), poStage);
    ASSERT_TRUE(poLandscape->m_pSpeedGrassNode);
    EXPECT_NE(poLandscape->GetGrassScene(), nullptr);
    EXPECT_NE(poLandscape->m_poFieldGrass, nullptr);
    Scene_CTimeController* poWind = oGame.m_fn_poGetGrassController();
    ASSERT_NE(poWind, nullptr);
    EXPECT_EQ(GFRenderingProcess::GetWindController(), poWind);
    EXPECT_TRUE(fnIsBelow(poWind->GetTarget(), poLandscape->m_pSpeedGrassNode.get()));
    EXPECT_TRUE(fnIsBelow(poLandscape->m_pSpeedGrassNode.get(), poStageNode));

    // Building again finds the stage built: the same path and the same scene.
    CRaceSpline* poSpline = oGame.m_fn_poGetRaceSpline();
    oGame.m_fn_vBuildStage(&roDatabase);
    EXPECT_EQ(oGame.m_fn_poGetRaceSpline(), poSpline);
    EXPECT_EQ(fnChildNames(*poRoot), vecNames);
    EXPECT_EQ(fnChildNamed(*poRoot, "stage"), poStageNode);

    oGame.m_fn_vStartClient(nullptr);
    ASSERT_NE(oGame.m_fn_poGetInRaceClient(), nullptr);
    // The spectators are the world's, made for this stage, and the race's while it runs.
    const Scene_TPointer<RoadBorderAudienceControler> spAudience = oGame.m_fn_poGetWorld()->m_fn_poGetAudience();
    ASSERT_NE(spAudience, nullptr);
    EXPECT_EQ(spAudience->GetStageData(), poStage);
    EXPECT_FALSE(spAudience->GetActors().empty());
    EXPECT_EQ(oGame.m_fn_poGetInRaceClient()->m_fn_poGetAudience(), spAudience.get());
    ASSERT_TRUE(fnRunToStop(oGame));
    oGame.m_fn_iLoopTimer();
    EXPECT_EQ(oScripts.m_fn_iCall("getStops"), 1);
    // The client still shows the stage until it stops.
    EXPECT_GT(poRoot->GetChildCount(), 0);
    EXPECT_EQ(GFRenderingProcess::GetWindController(), poWind);
    EXPECT_EQ(oGame.m_fn_poGetWorld()->m_fn_poGetAudience(), spAudience.get());
    oGame.m_fn_vStopClient();
    EXPECT_EQ(poRoot->GetChildCount(), 0);
    // The spectators go with the scene: nothing holds them but this test, and they read no
    // stage, the stage gone too.
    EXPECT_EQ(oGame.m_fn_poGetWorld()->m_fn_poGetAudience(), nullptr);
    EXPECT_EQ(spAudience->GetRefCount(), 1u);
    EXPECT_EQ(spAudience->GetStageData(), nullptr);
    EXPECT_EQ(oGame.m_fn_poGetGrassController(), nullptr);
    EXPECT_EQ(GFRenderingProcess::GetWindController(), nullptr);
    EXPECT_EQ(oGame.m_fn_poGetRaceSpline(), nullptr);
    const std::map<int, int> mapiRanks = fnStageRanks(roDatabase, iStage);
    EXPECT_FALSE(mapiRanks.empty());
}

// The career's first road stage, a season stage between two towns with an intermediate sprint:
// its scene's route keeps the sprint, so the race runs in the stage's scene, with no report.
TEST_F(GameObjectWorldTest, TheCareersFirstRoadStageIsRacedInItsSceneWithItsSprintOnTheRoute)
{
    LogCapture oLog;
    int iStage = 0;
    const std::unique_ptr<Game_Vazuvav> poGame = m_fn_poWorldGameOnFirstRoadStage(&iStage);
    ASSERT_NE(poGame, nullptr);
    Game_Vazuvav& oGame = *poGame;
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    const std::string strFile = DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szGet(EROW_Key, iStage);
    ASSERT_EQ(strFile, "top_race294_stage_1.xml");

    oGame.m_fn_iDoAction(25);
    EXPECT_EQ(oLog.m_fn_uiCount("gives no route to race on"), 0u) << oLog.m_fn_strText();
    ASSERT_NE(oGame.m_fn_poGetInRaceServer(), nullptr);
    ASSERT_NE(oGame.m_fn_poGetRaceSpline(), nullptr);
    EXPECT_TRUE(oGame.m_fn_poGetRaceSpline()->fnIsValid());
    EXPECT_GT(oGame.m_fn_poGetWorldRoot()->GetChildCount(), 0);
    ASSERT_NE(StageBuilder_GetStageData(nullptr), nullptr);
    for (const Scene_TPointer<CStageSprint>& rspSprint : StageBuilder_GetStageData(nullptr)->fnGetSprints())
        EXPECT_GE(rspSprint->fnGetSplineDistance(), 0.0f);
}

// The tutorial's races are raced in their stage's scene, while the missions place their riders
// by metres on the route the stage gives built without it: built into the world, their stages
// give the same route. The missions' stages, as the tutorial's table lists them: the mountain
// stage of missions 1, 2, 4 and 5, the flat one of mission 3.
TEST_F(GameObjectWorldTest, TheTutorialsMountainStageGivesInItsSceneTheRouteItsMissionsPlaceTheirRidersOn)
{
    m_fn_vRaceTutorialStage(604, {1, 2, 4, 5});
}

TEST_F(GameObjectWorldTest, TheTutorialsFlatStageGivesInItsSceneTheRouteItsMissionPlacesItsRidersOn)
{
    m_fn_vRaceTutorialStage(605, {3});
}

// A stage file whose sprints do not all stand on the route its roads give: the route its scene
// gives loses a sprint, which is reported once; the scene leaves the world, with its grass's
// wind, and the stage is prepared again without a scene: its roads give no route either
// (reported once more), and the race runs on the path along its waypoints, every sprint on it,
// in the plain landscape laid along that path (its sky, ground and road), which the game tells
// the race screen of until the scene goes.
TEST_F(GameObjectWorldTest, AStageWhoseSceneGivesNoRouteIsReportedOnceAndRacedAlongTheRouteWithoutItsScene)
{
    LogCapture oLog;
    int iStage = 0;
    const std::unique_ptr<Game_Vazuvav> poGame = m_fn_poWorldGameOnFirstRoadStage(&iStage);
    ASSERT_NE(poGame, nullptr);
    Game_Vazuvav& oGame = *poGame;
    DBS_CDatabaseData& roDatabase = m_oInstallation.m_fn_roGetDatabase();
    fs::copy_file(fs::path(VZV_STAGE_FIXTURES_DIR) / "Douai_Roubaix.xml", "./TQ_Stages/Douai_Roubaix.xml");
    DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szSet(EROW_Key, iStage, "Douai_Roubaix.xml");

    oGame.m_fn_vBuildStage(&roDatabase);
    EXPECT_EQ(oLog.m_fn_uiCount("the scene of the stage file './TQ_Stages/Douai_Roubaix.xml' gives no route to race on"), 1u);
    EXPECT_EQ(oLog.m_fn_uiCount("the roads of the stage file './TQ_Stages/Douai_Roubaix.xml' give no route to race on"), 1u);
    // The plain landscape reports nothing of its own (the file names a podium that does not
    // exist: that is reported, as the scene's build reports it).
    const std::string strLog = oLog.m_fn_strText();
    const std::size_t uiPlain = strLog.find("building the plain landscape..");
    ASSERT_NE(uiPlain, std::string::npos);
    const std::string strPlain = strLog.substr(uiPlain, strLog.find("building the plain landscape ok") - uiPlain);
    EXPECT_EQ(fnCountOccurrences(strPlain, "ASSERT ! "), fnCountOccurrences(strPlain, "Podium_Commun_Big.nif")) << strPlain;
    Scene_CNode* poRoot = oGame.m_fn_poGetWorldRoot();
    const std::vector<std::string> vecNames = fnChildNames(*poRoot);
    EXPECT_NE(std::find(vecNames.begin(), vecNames.end(), "sky"), vecNames.end());
    Scene_CNode* poStageNode = fnChildNamed(*poRoot, "stage");
    ASSERT_NE(poStageNode, nullptr);
    EXPECT_NE(poStageNode->GetObjectByName("whole_ground"), nullptr);
    EXPECT_NE(poStageNode->GetObjectByName("plain_road"), nullptr);
    EXPECT_TRUE(oGame.m_fn_bIsPlainScene());
    EXPECT_EQ(oGame.m_fn_poGetGrassController(), nullptr);
    EXPECT_EQ(GFRenderingProcess::GetWindController(), nullptr);
    CStageData* poStage = StageBuilder_GetStageData(nullptr);
    ASSERT_NE(poStage, nullptr);
    EXPECT_GE(poStage->fnGetSpline().size(), 4u);
    for (const Scene_TPointer<CStageSprint>& rspSprint : poStage->fnGetSprints())
        EXPECT_GE(rspSprint->fnGetSplineDistance(), 0.0f);
    ASSERT_NE(oGame.m_fn_poGetRaceSpline(), nullptr);
    EXPECT_TRUE(oGame.m_fn_poGetRaceSpline()->fnIsValid());
}
