// The game object without a game: the state machine over the shipped state and action names,
// the progress messages and race events the scripts and the GUI get, the window's input and its
// close, the frame's drawing order, the main loop and its end.
#include "app/GameGui.h"
#include "app/GameVazuvav.h"
#include "core/basic/Assert.h"
#include "core/file/File.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/value/NetMessage.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "framework/GFDictionary.h"
#include "framework/TimeManager.h"
#include "signals/FrameworkSignals.h"
#include "framework/sound/SoundMultiApi.h"
#include "gamedata/Schema.h"
#include "gui/device/GameDevice.h"
#include "gui/draw/Command.h"
#include "gui/menu/MenuEngine.h"
#include "picture/TgaPicture.h"
#include "devices/gl/null/GpuRecorder.h"
#include "devices/video/Windows.h"
#include "devices/video/null/NullVideoDevice.h"
#include "race/server/events/RaceEvent.h"
#include "script/compiler/ScriptHarness.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "DatabaseText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The script functions the game calls, each leaving its trace: leave, enter and do-action as
// 100, 200 and 300 plus their number, three digits each, in the order of the calls.
const char* const g_szScript = R"(
var i32x trace = 0;
var i32x raceStops = 0;
var i32x event2[12];
var i32x event2Calls = 0;
export func i32x GameManager_FireStateLeave(i32x s) { trace = trace * 1000 + 100 + s; return 0; }
export func i32x GameManager_FireStateEnter(i32x s) { trace = trace * 1000 + 200 + s; return 0; }
export func i32x GameManager_FireDoAction(i32x a) { trace = trace * 1000 + 300 + a; return 0; }
export func i32x NotifyRaceStop() { raceStops = raceStops + 1; return 0; }
export func i32x SendEvent2(i32x a0, i32x a1, i32x a2, i32x a3, i32x a4, i32x a5, i32x a6, i32x a7, i32x a8, i32x a9,
                            i32x a10, i32x a11)
{
    event2[0] = a0; event2[1] = a1; event2[2] = a2; event2[3] = a3; event2[4] = a4; event2[5] = a5;
    event2[6] = a6; event2[7] = a7; event2[8] = a8; event2[9] = a9; event2[10] = a10; event2[11] = a11;
    event2Calls = event2Calls + 1;
    return 0;
}
// The window's close: the first asks the player (1), any later one is a close over the question (0).
var i32x closes = 0;
export func i32x NotifyWindowClose()
{
    closes = closes + 1;
    if (closes == 1)
        return 1;
    return 0;
}
export func i32x getCloses() { return closes; }
export func i32x takeTrace() { var i32x t; t = trace; trace = 0; return t; }
export func i32x getRaceStops() { return raceStops; }
export func i32x getEvent2(i32x i) { return event2[i]; }
export func i32x getEvent2Calls() { return event2Calls; }
)";

// The messages the game hands the GUI, and what a frame asks of it.
class CGuiRecorder : public App_IGameGui, public MultiAPI_CCallback
{
public:
    explicit CGuiRecorder(std::vector<std::string>* _paszTrace = nullptr) : m_paszTrace(_paszTrace)
    {
        m_oRecord.m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(this), nullptr);
    }
    void m_fn_vUpdate() override { m_fn_vTrace("GUI update"); }
    MultiAPI_CCommand* m_fn_poGetDisplayRecord() override { return &m_oRecord; }
    int m_fn_iOnWindowMessage(Plat_HWindow, unsigned _uiMessage, Plat_WParam, Plat_LParam) override
    {
        m_auiMessages.push_back(_uiMessage);
        return m_iAnswer;
    }
    int m_fn_iSendExternMessage(Net_CMessage* _poMessage) override
    {
        SMessage oMessage;
        oMessage.m_strName = _poMessage->m_fn_poGetArg(0)->Get_szValue();
        if (_poMessage->m_fn_uiGetArgCount() == 5)
        {
            oMessage.m_strText = _poMessage->m_fn_poGetArg(1)->Get_szValue();
            oMessage.m_fValue = _poMessage->m_fn_poGetArg(2)->Get_f32Value();
        }
        oMessage.m_iArgs = _poMessage->m_fn_uiGetArgCount();
        m_aoMessages.push_back(oMessage);
        return 0;
    }
    void m_fn_vCallback() override { m_fn_vTrace("GUI record"); }
    void m_fn_vFollowScreenSize(int _iWidth, int _iHeight) override
    {
        m_fn_vTrace(("GUI frame " + std::to_string(_iWidth) + "x" + std::to_string(_iHeight)).c_str());
    }

    struct SMessage
    {
        std::string m_strName;
        std::string m_strText;
        float m_fValue = 0.0f;
        int m_iArgs = 0;
    };
    std::vector<SMessage> m_aoMessages;
    std::vector<unsigned> m_auiMessages;
    int m_iAnswer = 0;

private:
    void m_fn_vTrace(const char* _szStep)
    {
        if (m_paszTrace != nullptr)
            m_paszTrace->push_back(_szStep);
    }
    std::vector<std::string>* m_paszTrace;
    MultiAPI_CCommand m_oRecord;
};

class GameVazuvavTest : public ::testing::Test
{
protected:
    GameVazuvavTest() : m_oFolder("game-object")
    {
        // The local database's names, as the content ships them, and a one-row game table.
        const fs::path oContent = fs::path(VZV_CONTENT_DIR);
        const fs::path oTables = m_oFolder.m_fn_oGetPath() / "local";
        fs::create_directories(oTables);
        for (const char* szTable : {"SYS_game_state.txt", "SYS_game_action.txt", "GAM_config.txt"})
            fs::copy_file(oContent / szTable, oTables / szTable);
        std::ofstream(oTables / "_database.txt") << "71\tGAM_config\n218\tSYS_game_action\n219\tSYS_game_state\n";
        std::string strError;
        EXPECT_TRUE(Vzdb_fnReadFolder(oTables.string(), m_oLocal, &strError)) << strError;
        EXPECT_TRUE(Vzdb_fnReadFolder(oTables.string(), m_oServer, &strError)) << strError;
        EXPECT_EQ(m_oScripts.m_fn_eCompile(g_szScript), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
        Game_Vazuvav::s_fn_vResetProgressThreshold();
        // The reports go to the log, where the tests read them.
        Basic_fnSetAssertMode(Assert_eMode_Log);
    }

    Game_Vazuvav::SServices m_fn_oServices()
    {
        Game_Vazuvav::SServices oServices;
        oServices.m_poParser = &m_oScripts.m_fn_roParser();
        oServices.m_poLocalDatabase = &m_oLocal;
        oServices.m_poServerDatabase = &m_oServer;
        oServices.m_poGui = &m_oGui;
        return oServices;
    }

    int m_fn_iTakeTrace() { return m_oScripts.m_fn_iCall("takeTrace"); }

    ScratchFolder m_oFolder;
    DBS_CDatabaseData m_oLocal{nullptr};
    DBS_CDatabaseData m_oServer{nullptr};
    ScriptHarness m_oScripts;
    CGuiRecorder m_oGui;
    LogCapture m_oLog;
};

// The game database the state goes into, as the manager answers it.
class CGameDatabase
{
public:
    explicit CGameDatabase(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CGameDatabase::m_fn_poGet);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oSlot);
    }
    DBS_CDatabaseData* m_poDatabase;

private:
    DBS_CDatabaseData* m_fn_poGet() { return m_poDatabase; }
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

} // namespace

TEST_F(GameVazuvavTest, TheStateTableHoldsItsNinetySevenCellsAndNeverLeadsToStateThree)
{
    Game_Vazuvav oGame(m_fn_oServices());
    int iCells = 0;
    for (int iState = 0; iState < Game_Vazuvav::s_iNumStates; ++iState)
        for (int iAction = 0; iAction < Game_Vazuvav::s_iNumActions; ++iAction)
        {
            const int iNew = oGame.m_fn_iGetTransition(iState, iAction);
            // Actions 2, 7 and 19 lead to 2, 6 and 26 from everywhere.
            if (iAction == 2 || iAction == 7 || iAction == 19)
                EXPECT_EQ(iNew, iAction == 2 ? 2 : iAction == 7 ? 6 : 26) << iState << " " << iAction;
            else if (iNew != Game_Vazuvav::s_iNoTransition)
                ++iCells;
        }
    EXPECT_EQ(iCells, 97);
    // The race watched in 3D is left for the quick simulation of its stage; the debug race is not.
    EXPECT_EQ(oGame.m_fn_iGetTransition(25, 26), 27);
    EXPECT_EQ(oGame.m_fn_iGetTransition(26, 26), Game_Vazuvav::s_iNoTransition);
    EXPECT_EQ(oGame.m_fn_iGetState(), 1);
    // Every state and action is named but the zeros, which no key of the database can name and
    // no transition uses; the one name the program fixes is action 26's.
    EXPECT_EQ(oGame.m_fn_strGetStateName(0), "");
    EXPECT_EQ(oGame.m_fn_strGetActionName(0), "");
    for (int iState = 1; iState < Game_Vazuvav::s_iNumStates; ++iState)
        EXPECT_EQ(oGame.m_fn_strGetStateName(iState).rfind("SYS_game_state_", 0), 0u) << iState;
    for (int iAction = 1; iAction < Game_Vazuvav::s_iNumActions; ++iAction)
        EXPECT_EQ(oGame.m_fn_strGetActionName(iAction).rfind("SYS_game_action_", 0), 0u) << iAction;
    EXPECT_EQ(oGame.m_fn_strGetActionName(26), "SYS_game_action_SimulatingRace");
}

TEST_F(GameVazuvavTest, AnActionLeavesAndEntersOnlyOnARealChangeAndWritesTheStateForTheClients)
{
    CGameDatabase oDatabase(&m_oServer);
    Game_Vazuvav oGame(m_fn_oServices());

    // State 1, action 4: no transition, nothing logged, no script called.
    oGame.m_fn_iDoAction(4);
    EXPECT_EQ(oGame.m_fn_iGetState(), 1);
    EXPECT_EQ(m_fn_iTakeTrace(), 0);
    EXPECT_FALSE(m_oLog.m_fn_bContains("switching"));

    // Action 1: leave 1, enter 4, do-action 1, the line naming both states and the action.
    oGame.m_fn_iDoAction(1);
    EXPECT_EQ(oGame.m_fn_iGetState(), 4);
    EXPECT_EQ(m_fn_iTakeTrace(), 101204301);
    EXPECT_TRUE(m_oLog.m_fn_bContains(
        "[game] switching from state SYS_game_state_Start to state SYS_game_state_Title with action SYS_game_action_Start"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("[game] state transition ok"));
    EXPECT_EQ(DBS_CAccessor(&m_oServer, GAM_config_gene_i_state).iGet(EROW_Index, 0), 4);

    // State 6, action 14: the same state, so the do-action call only; the state is written.
    oGame.m_fn_iDoAction(14);
    EXPECT_EQ(oGame.m_fn_iGetState(), 6);
    m_fn_iTakeTrace();
    DBS_CAccessor(&m_oServer, GAM_config_gene_i_state).iSet(EROW_Index, 0, 0);
    oGame.m_fn_iDoAction(14);
    EXPECT_EQ(m_fn_iTakeTrace(), 314);
    EXPECT_EQ(DBS_CAccessor(&m_oServer, GAM_config_gene_i_state).iGet(EROW_Index, 0), 6);
    // The database is shared with no peer: the state is not sent, and nothing is reported.
    EXPECT_FALSE(m_oLog.m_fn_bContains("can not send synchronization"));
}

TEST_F(GameVazuvavTest, LeavingReleasesTheDatabasesOnceAndBadActionsAreReportedAndIgnored)
{
    DBS_CDatabaseData oClient(nullptr);
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    oServices.m_poClientDatabase = &oClient;
    Game_Vazuvav oGame(oServices);
    std::string strError;
    ASSERT_TRUE(Vzdb_fnReadFolder((m_oFolder.m_fn_oGetPath() / "local").string(), oClient, &strError)) << strError;

    for (int iAction : {-1, 43, 1000})
    {
        oGame.m_fn_iDoAction(iAction);
        EXPECT_TRUE(m_oLog.m_fn_bContains("no game action " + std::to_string(iAction) + ": it is ignored")) << iAction;
    }
    EXPECT_EQ(oGame.m_fn_iGetState(), 1);

    oGame.m_fn_iDoAction(2);
    EXPECT_EQ(oGame.m_fn_iGetState(), 2);
    EXPECT_EQ(oGame.m_fn_poGetServerDatabase(), nullptr);
    EXPECT_EQ(oGame.m_fn_poGetClientDatabase(), nullptr);
    EXPECT_EQ(m_oServer.GetNumTables(), 0);
    EXPECT_EQ(oClient.GetNumTables(), 0);

    // From state 2 the same action is a step in place: databases set again stay as they are.
    ASSERT_TRUE(Vzdb_fnReadFolder((m_oFolder.m_fn_oGetPath() / "local").string(), m_oServer, &strError)) << strError;
    oGame.m_fn_vSetServerDatabase(&m_oServer);
    m_fn_iTakeTrace();
    oGame.m_fn_iDoAction(2);
    EXPECT_EQ(m_fn_iTakeTrace(), 302);
    EXPECT_EQ(oGame.m_fn_poGetServerDatabase(), &m_oServer);
    EXPECT_GT(m_oServer.GetNumTables(), 0);
}

TEST_F(GameVazuvavTest, NamesMissingFromTheLocalDatabaseLogEmpty)
{
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    DBS_CDatabaseData oEmpty(nullptr);
    oServices.m_poLocalDatabase = &oEmpty;
    Game_Vazuvav oGame(oServices);
    oGame.m_fn_iDoAction(1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("[game] switching from state  to state  with action "));
    EXPECT_EQ(oGame.m_fn_iGetState(), 4);
}

TEST_F(GameVazuvavTest, ProgressGoesToTheGuiAtMostOncePerEightThousandths)
{
    Game_Vazuvav oGame(m_fn_oServices());
    oGame.m_fn_vSetLoadingMode(1);
    for (int iStep = 1; iStep <= 20; ++iStep)
        RegFire5(UpdateProgress(), iStep, 1001, 0.0f, 1.0f, "loading");
    ASSERT_EQ(m_oGui.m_aoMessages.size(), 3u);
    const float afExpected[] = {0.00101f, 0.00909f, 0.01717f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_oGui.m_aoMessages[i].m_strName, "LoadProgress");
        EXPECT_EQ(m_oGui.m_aoMessages[i].m_strText, "loading");
        EXPECT_NEAR(m_oGui.m_aoMessages[i].m_fValue, afExpected[i], 1e-6f);
        EXPECT_EQ(m_oGui.m_aoMessages[i].m_iArgs, 5);
    }
    EXPECT_NEAR(Game_Vazuvav::s_fn_fGetProgressThreshold(), 0.024f, 1e-6f);

    // Done, then a new phase from 0: it is sent again, named for the stage in mode 2.
    oGame.m_fn_vLoadProgress(1000, 1001, 0.0f, 1.0f, "done");
    oGame.m_fn_vSetLoadingMode(2);
    oGame.m_fn_vLoadProgress(0, 1001, 0.0f, 1.0f, "again");
    ASSERT_EQ(m_oGui.m_aoMessages.size(), 5u);
    EXPECT_EQ(m_oGui.m_aoMessages[4].m_strName, "LoadStageProgress");
    EXPECT_NEAR(m_oGui.m_aoMessages[4].m_fValue, 0.0f, 1e-6f);

    // Mode 0 sends nothing but moves the threshold.
    oGame.m_fn_vSetLoadingMode(0);
    oGame.m_fn_vLoadProgress(500, 1001, 0.0f, 1.0f, "quiet");
    RegFire0(EndProgressSignal());
    EXPECT_EQ(m_oGui.m_aoMessages.size(), 5u);
    EXPECT_NEAR(Game_Vazuvav::s_fn_fGetProgressThreshold(), 0.504f, 1e-5f);
    oGame.m_fn_vSetLoadingMode(1);
    RegFire0(EndProgressSignal());
    ASSERT_EQ(m_oGui.m_aoMessages.size(), 6u);
    EXPECT_EQ(m_oGui.m_aoMessages[5].m_strName, "EndProgress");
    EXPECT_EQ(m_oGui.m_aoMessages[5].m_iArgs, 1);
}

TEST_F(GameVazuvavTest, AnEventRecordOfTooManyRidersIsCutAfterItsReport)
{
    Game_Vazuvav oGame(m_fn_oServices());
    IRS2_CEventStackEntry oRecord;
    oRecord.m_iType = 16;
    oRecord.m_iOccurrences = 3;
    oRecord.m_iNumArguments = 4;
    for (int i = 0; i < 4; ++i)
        oRecord.m_aiArguments[i] = 70 + i;
    oRecord.m_iNumCyclistIDs = 6;
    for (int i = 0; i < 6; ++i)
        oRecord.m_aiCyclistIDs[i] = 1 + i;
    RegFire1(SendEvent2Signal(), &oRecord);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Il y a trop de cyclistes ajout"));
    EXPECT_EQ(oRecord.m_aiArguments[4], 5);
    ASSERT_EQ(m_oScripts.m_fn_iCall("getEvent2Calls"), 1);
    const std::vector<int> aiExpected = {3, 16, 70, 71, 72, 73, 5, 1, 2, 3, 4, 5};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m_oScripts.m_fn_iCall("getEvent2", {Net_fnInt(i)}), aiExpected[i]) << i;

    // A record whose used count lies outside its list is sent as it is, after a report; the
    // client-only form, which the scripts lack, is reported and the game goes on.
    IRS2_CEventStackEntry oBad;
    oBad.m_iNumArguments = 12;
    RegFire1(SendEvent2ClientOnlySignal(), &oBad);
    EXPECT_TRUE(m_oLog.m_fn_bContains("an event record with 12 output entries used"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("the scripts have no function SendEvent2ClientOnly"));
    // Each missing function is reported once, however many events call it.
    RegFire5(SendEventSignal(), 1, 2, 3, 4, "missing");
    RegFire5(SendEventSignal(), 1, 2, 3, 4, "missing");
    EXPECT_EQ(m_oLog.m_fn_uiCount("the scripts have no function SendEvent:"), 1u);
    EXPECT_EQ(oGame.m_fn_iGetState(), 1);
}

TEST_F(GameVazuvavTest, WithTheDebugRaceTheClientDatabaseIsLeftToTheManagerAndTheExitEndsTheGetter)
{
    DBS_CDatabaseData oClient(nullptr);
    {
        Game_Vazuvav::SServices oServices = m_fn_oServices();
        oServices.m_poClientDatabase = &oClient;
        Game_Vazuvav oGame(oServices);
        EXPECT_EQ(RegFire0(fn_poEvent_GetClientDatabase()), &oClient);
        EXPECT_EQ(RegFire0(GetLocalDatabase()), &m_oLocal);
    }
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    oServices.m_poClientDatabase = &oClient;
    oServices.m_bLaunchDebugRace = true;
    Game_Vazuvav oGame(oServices);
    EXPECT_EQ(RegFire0(fn_poEvent_GetClientDatabase()), nullptr);
    EXPECT_EQ(Game_Vazuvav::m_fn_poGetSingleton(), &oGame);
    EXPECT_FLOAT_EQ(GFTimeManager::GetDefaultStep(), 0.1f);
    oGame.m_fn_vRequestExit();
    EXPECT_EQ(Game_Vazuvav::m_fn_poGetSingleton(), nullptr);
    EXPECT_EQ(Game_Vazuvav::m_fn_poGetInstance(), &oGame);
}

// ---- The window -----------------------------------------------------------------------------

namespace {

// A draw path and a sound device that note the frame's steps beside the GUI's.
class CTracedGpu : public Plat_CGpuRecorder
{
public:
    explicit CTracedGpu(std::vector<std::string>* _paszTrace) : Plat_CGpuRecorder(320, 240), m_paszTrace(_paszTrace) {}
    void m_fn_vSetViewport(int _iX, int _iY, int _iWidth, int _iHeight) override
    {
        m_paszTrace->push_back("2D begin");
        Plat_CGpuRecorder::m_fn_vSetViewport(_iX, _iY, _iWidth, _iHeight);
    }
    void m_fn_vClear(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth) override
    {
        if (_bDepth && !_bColor)
            m_paszTrace->push_back("2D end");
        Plat_CGpuRecorder::m_fn_vClear(_bColor, _uiColor, _bDepth, _fDepth);
    }

private:
    std::vector<std::string>* m_paszTrace;
};

class CTracedSound : public Sound_Multi_API
{
public:
    explicit CTracedSound(std::vector<std::string>* _paszTrace) : Sound_Multi_API(nullptr), m_paszTrace(_paszTrace) {}
    void Update(float) override { m_paszTrace->push_back("sound update"); }

private:
    std::vector<std::string>* m_paszTrace;
};

class CMenuList : public MultiAPI_CCallback
{
public:
    explicit CMenuList(std::vector<std::string>* _paszTrace) : m_paszTrace(_paszTrace) {}
    void m_fn_vCallback() override { m_paszTrace->push_back("menu list"); }

private:
    std::vector<std::string>* m_paszTrace;
};

// A game's GUI, draw path, menus and sound, each noting its frame steps in one trace.
struct STracedServices
{
    explicit STracedServices(const Game_Vazuvav::SServices& _roServices)
        : m_oGui(&m_aszTrace), m_oGpu(&m_aszTrace), m_oMenuList(&m_aszTrace), m_oSound(&m_aszTrace), m_oServices(_roServices)
    {
        m_oDevice.m_fn_vSetRenderer(&m_oGpu);
        m_oMenus.m_fn_poGetHeaderList()[0].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(&m_oMenuList),
                                                     nullptr);
        m_oServices.m_poGui = &m_oGui;
        m_oServices.m_poDrawDevice = &m_oDevice;
        m_oServices.m_poMenuEngine = &m_oMenus;
        m_oServices.m_poSound = &m_oSound;
    }
    STracedServices(const STracedServices&) = delete;
    STracedServices& operator=(const STracedServices&) = delete;

    std::vector<std::string> m_aszTrace;
    CGuiRecorder m_oGui;
    CTracedGpu m_oGpu;
    Gui_CGameDevice m_oDevice;
    Menu_CEngine m_oMenus;
    CMenuList m_oMenuList;
    CTracedSound m_oSound;
    Game_Vazuvav::SServices m_oServices;
};

// The game's idle passes, counted; at the third the game is asked to end.
class CIdleCounter
{
public:
    explicit CIdleCounter(Game_Vazuvav& _roGame) : m_roGame(_roGame)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CIdleCounter::m_fn_iOnIdle);
        Reg_fnConnect(GFOnIdle(), &m_oSlot);
    }
    int m_iPasses = 0;

private:
    int m_fn_iOnIdle()
    {
        if (++m_iPasses == 3)
            m_roGame.m_fn_vRequestExit();
        return 0;
    }
    Game_Vazuvav& m_roGame;
    Reg_CSlot<int()> m_oSlot;
};

} // namespace

TEST_F(GameVazuvavTest, AFrameUpdatesTheGuiDrawsTheMenusThenTheGuiAndStepsTheSound)
{
    STracedServices oTraced(m_fn_oServices());
    std::vector<std::string>& aszTrace = oTraced.m_aszTrace;
    Game_Vazuvav oGame(oTraced.m_oServices);
    oGame.m_fn_vOnFrame();
    EXPECT_EQ(aszTrace, (std::vector<std::string>{"GUI update", "2D begin", "menu list", "GUI record", "2D end", "sound update"}));
}

TEST_F(GameVazuvavTest, TheClocksFrameDrawsWhatTheRacePosedInThatFrameThoughTheGameConnectedFirst)
{
    STracedServices oTraced(m_fn_oServices());
    std::vector<std::string>& aszTrace = oTraced.m_aszTrace;
    Plat_CNullVideoDevice oVideo;
    Game_Vazuvav oGame(oTraced.m_oServices);
    ASSERT_TRUE(oGame.m_fn_bOpenWindow("Vazuvav", 320, 240, false));
    // A race made after the window opened poses its riders on the frame's first phase, and a
    // camera follows them on the second.
    struct SRace
    {
        int OnPose(float)
        {
            m_paszTrace->push_back("race pose");
            return 0;
        }
        int OnCameras(float)
        {
            m_paszTrace->push_back("race cameras");
            return 0;
        }
        std::vector<std::string>* m_paszTrace;
    } oRace{&aszTrace};
    Reg_CSlot<int(float)> oPoseSlot;
    Reg_CSlot<int(float)> oCamerasSlot;
    oPoseSlot.m_fn_vSetDelegate(&oRace, &SRace::OnPose);
    oCamerasSlot.m_fn_vSetDelegate(&oRace, &SRace::OnCameras);
    Reg_fnConnect(GFOnFrame(), &oPoseSlot);
    Reg_fnConnect(GFOnFrame2(), &oCamerasSlot);
    GFTimeManager::FirePhases(0.02f, false);
    EXPECT_EQ(aszTrace, (std::vector<std::string>{"race pose", "race cameras", "GUI update", "2D begin", "menu list", "GUI record",
                                                  "2D end", "sound update"}));
}

TEST_F(GameVazuvavTest, TheWindowsMessagesGoThroughTheGuiAndTheLoopEndsOnTheExit)
{
    Plat_CNullVideoDevice oVideo;
    Game_Vazuvav oGame(m_fn_oServices());
    ASSERT_TRUE(oGame.m_fn_bOpenWindow("Vazuvav", 320, 240, false));
    Plat_HWindow hRender = oGame.m_fn_roGetWindow().GetRenderHWnd();

    // Every message reaches the GUI; the set-cursor message is the game's, the others the GUI's.
    m_oGui.m_iAnswer = 7;
    EXPECT_EQ(oGame.m_fn_vOnInputMessage(hRender, Plat_eWM_SetCursor, 0, 0), 1);
    EXPECT_EQ(oGame.m_fn_vOnInputMessage(hRender, Plat_eWM_MouseMove, 0, 0), 7);
    EXPECT_TRUE(oGame.m_fn_bIsCameraBound());

    // The debug key switches the debug mode: the camera is no longer bound by the input.
    Plat_fnPostInputMessage(oGame.m_fn_roGetWindow().GetHWnd(), Plat_eWM_KeyUp, 0x7A, 0);
    CIdleCounter oIdle(oGame);
    oGame.m_fn_iRunMainLoop();
    EXPECT_TRUE(GFTimeManager::IsDebugMode());
    EXPECT_FALSE(oGame.m_fn_bIsCameraBound());
    GFTimeManager::SetDebugMode(0);
    EXPECT_GE(oIdle.m_iPasses, 3);
    EXPECT_FALSE(m_oGui.m_auiMessages.empty());
    EXPECT_EQ(Game_Vazuvav::m_fn_poGetSingleton(), nullptr);
    Plat_SMessage oMessage;
    while (Plat_fnPeekMessage(&oMessage))
    {
    }
    Plat_fnUnregisterWindowClass(GFWindow::GetClassName());
}

// The desktop's closes, given at chosen idle passes of the loop: two in one pass, one more later,
// and one after the program was asked to end; past a cap the game is asked to end.
class CCloser
{
public:
    CCloser(Game_Vazuvav& _roGame, std::vector<int> _aiCloseAt) : m_roGame(_roGame), m_aiCloseAt(std::move(_aiCloseAt))
    {
        m_oSlot.m_fn_vSetDelegate(this, &CCloser::m_fn_iOnIdle);
        Reg_fnConnect(GFOnIdle(), &m_oSlot);
    }
    int m_iPasses = 0;
    int m_iPassAtExit = 0;

private:
    int m_fn_iOnIdle()
    {
        ++m_iPasses;
        for (int iAt : m_aiCloseAt)
            if (iAt == m_iPasses)
                Plat_fnPostInputMessage(m_roGame.m_fn_roGetWindow().GetHWnd(), Plat_eWM_Close, 0, 0);
        if (g_bExitRequested && m_iPassAtExit == 0)
        {
            m_iPassAtExit = m_iPasses;
            Plat_fnPostInputMessage(m_roGame.m_fn_roGetWindow().GetHWnd(), Plat_eWM_Close, 0, 0);
        }
        if (m_iPasses == 1000)
            m_roGame.m_fn_vRequestExit();
        return 0;
    }
    Game_Vazuvav& m_roGame;
    std::vector<int> m_aiCloseAt;
    Reg_CSlot<int()> m_oSlot;
};

TEST_F(GameVazuvavTest, AWindowCloseAsksTheScriptsAndOneOverTheQuestionEndsTheLoopWithTheWindowKept)
{
    Plat_CNullVideoDevice oVideo;
    {
        Game_Vazuvav oGame(m_fn_oServices());
        ASSERT_TRUE(oGame.m_fn_bOpenWindow("Vazuvav", 320, 240, false));
        const Plat_HWindow hMain = oGame.m_fn_roGetWindow().GetHWnd();
        CCloser oCloser(oGame, {2, 2, 10});
        oGame.m_fn_iRunMainLoop();
        // The two closes of one pass were answered once (the scripts asked the player), the later
        // one over the question ended the loop a pass after its answer; the close given once the
        // end was under way asked nothing.
        EXPECT_EQ(m_oScripts.m_fn_iCall("getCloses"), 2);
        EXPECT_TRUE(oGame.m_fn_bWasClosedByWindow());
        EXPECT_EQ(oCloser.m_iPassAtExit, 12);
        // No close reached the GUI, nor the default way that destroys the window: it stays for
        // the renderer until the game object goes.
        for (unsigned uiMessage : m_oGui.m_auiMessages)
            EXPECT_NE(uiMessage, unsigned(Plat_eWM_Close));
        EXPECT_TRUE(Plat_fnIsWindow(hMain));
        EXPECT_EQ(oVideo.m_fn_iGetNumOpenWindows(), 1);
    }
    EXPECT_EQ(oVideo.m_fn_iGetNumOpenWindows(), 0);
    Plat_SMessage oMessage;
    while (Plat_fnPeekMessage(&oMessage))
    {
    }
    Plat_fnUnregisterWindowClass(GFWindow::GetClassName());
}

// Without the scripts' function, a close ends the program (after one more frame).
TEST_F(GameVazuvavTest, AWindowCloseTheScriptsCannotAnswerEndsTheLoop)
{
    Plat_CNullVideoDevice oVideo;
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    ScriptHarness oOtherScripts;
    ASSERT_EQ(oOtherScripts.m_fn_eCompile("export func i32x nothing() { return 0; }"), VM_eCompile_Ok);
    oServices.m_poParser = &oOtherScripts.m_fn_roParser();
    Game_Vazuvav oGame(oServices);
    ASSERT_TRUE(oGame.m_fn_bOpenWindow("Vazuvav", 320, 240, false));
    CCloser oCloser(oGame, {3});
    oGame.m_fn_iRunMainLoop();
    EXPECT_TRUE(oGame.m_fn_bWasClosedByWindow());
    EXPECT_EQ(oCloser.m_iPassAtExit, 5);
    Plat_SMessage oMessage;
    while (Plat_fnPeekMessage(&oMessage))
    {
    }
    Plat_fnUnregisterWindowClass(GFWindow::GetClassName());
}

TEST_F(GameVazuvavTest, WithoutAGameObjectTheWindowsMessagesTakeTheDefaultWay)
{
    // No game object: the GUI hears nothing and the message gets the default answer.
    EXPECT_EQ(App_CGameWindow::s_fn_lWindowProc(nullptr, Plat_eWM_MouseMove, 0, 0), 0);
    EXPECT_TRUE(m_oGui.m_auiMessages.empty());
}

TEST_F(GameVazuvavTest, TheCursorImageBecomesThePointerAndABadOneLeavesThePrevious)
{
    Plat_CNullVideoDevice oVideo;
    Gui_CGameDevice oDevice;
    Game_Vazuvav::SServices oServices = m_fn_oServices();
    oServices.m_poDrawDevice = &oDevice;
    Game_Vazuvav oGame(oServices);
    ASSERT_TRUE(oGame.m_fn_bOpenWindow("Vazuvav", 320, 240, false));
    std::vector<std::uint32_t> auiPixels(16 * 8, 0xFF00FF00u);
    const std::string strImage = (m_oFolder.m_fn_oGetPath() / "cursor.tga").string();
    Pic_CTGA oTga;
    ASSERT_EQ(oTga.m_fn_eSave(strImage.c_str(), C_File_eLocation_PLAIN, auiPixels.data(), 16, 8, Pic_eSaveFormat_32), Pic_eResult_OK);

    RegFire1(GFSetCursorTexture(), strImage.c_str());
    EXPECT_EQ(oGame.m_fn_strGetCursorImage(), strImage);
    Plat_HCursor hCursor = Plat_fnGetCursor();
    ASSERT_NE(hCursor, nullptr);
    EXPECT_EQ(oDevice.m_fn_iGetNumTextures(), 0);

    oGame.m_fn_vSetCursorImage((m_oFolder.m_fn_strGetPath() + "/missing.tga").c_str());
    EXPECT_TRUE(m_oLog.m_fn_bContains("gives no pointer: the previous one stays"));
    EXPECT_EQ(Plat_fnGetCursor(), hCursor);
    // Another pointer took the window's: moving the mouse and the set-cursor message give the
    // game's back.
    Plat_fnSetCursor(Plat_fnGetArrowCursor());
    RegFire2(GFOnMouseMove(), 10.0f, 20.0f);
    EXPECT_EQ(Plat_fnGetCursor(), hCursor);
    Plat_fnSetCursor(Plat_fnGetArrowCursor());
    RegFire1(GFOnSetCursor(), 1);
    EXPECT_EQ(Plat_fnGetCursor(), hCursor);
    // The same image again is the same pointer, read once.
    std::filesystem::remove(strImage);
    RegFire1(GFSetCursorTexture(), strImage.c_str());
    EXPECT_EQ(Plat_fnGetCursor(), hCursor);
    Plat_fnDestroyWindow(oGame.m_fn_roGetWindow().GetHWnd());
    Plat_SMessage oMessage;
    while (Plat_fnPeekMessage(&oMessage))
    {
    }
    Plat_fnUnregisterWindowClass(GFWindow::GetClassName());
}

TEST_F(GameVazuvavTest, TheGameAnswersTheObjectQueriesWhileItExists)
{
    const std::string strFont = "Data/Sans16.NFF";
    std::filesystem::create_directories("Data");
    std::ofstream(strFont) << "not a font";
    GFFontDescription oFont;
    oFont.m_strFaceName = "Sans";
    oFont.m_iHeight = 16;
    GFObjectRef spObject;
    {
        Game_Vazuvav oGame(m_fn_oServices());
        // The font query reaches the game's font dictionary, which reads "Data/Sans16.NFF".
        EXPECT_EQ(RegFire2(GFGetObject3(), &spObject, &oFont), 0);
        EXPECT_TRUE(m_oLog.m_fn_bContains("impossible de charger cet objet Data/Sans16.NFF"));
        EXPECT_EQ(RegFire2(GFGetObject(), &spObject, "missing.nif"), 0);
        EXPECT_TRUE(m_oLog.m_fn_bContains("impossible de charger cet objet missing.nif"));
    }
    // Gone with the game: no one answers.
    LogCapture oAfter("after-game");
    EXPECT_EQ(RegFire2(GFGetObject(), &spObject, "missing.nif"), 0);
    EXPECT_FALSE(oAfter.m_fn_bContains("impossible de charger"));
}
