// The game object: its lifetime and answers, the frame and the loop, progress and race events,
// the window's input and the cursor. The state machine is in GameVazuvavStates.cpp, the race in
// GameVazuvavRace.cpp.
#include "app/GameVazuvav.h"

#include "app/GameGui.h"
#include "app/GameWorld.h"
#include "app/VabGameCenter.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/file/File.h"
#include "core/net/NetManager.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/value/NetMessage.h"
#include "database/DatabaseData.h"
#include "framework/GFCursor.h"
#include "framework/GFDictionaries.h"
#include "signals/FrameworkSignals.h"
#include "game/StageRace.h"
#include "game/StageRunner.h"
#include "gui/device/GameDevice.h"
#include "gui/draw/Records.h"
#include "gui/menu/MenuEngine.h"
#include "framework/sound/SoundMultiApi.h"
#include "manager/base/GameManager_Abstract.h"
#include "natives/core/TimerLibrary.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "devices/gl/GpuDevice.h"
#include "devices/video/Keys.h"
#include "raceclient/race/RaceAbstract.h"
#include "devices/video/Windows.h"
#include "race/server/events/RaceEvent.h"
#include "race/server/kinds/AbstractRace.h"
#include "render/GFContext.h"
#include "render/Renderer.h"
#include "rules/ManagerSignals.h"
#include "stage/RaceSpline.h"
#include "stage/StageServices.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"
#include "services/AppSignals.h"
#include "services/GameServices.h"
#include "services/StageChecksum.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

bool g_bExitRequested = false;
bool g_bBuildingStage = false;

namespace {

Game_Vazuvav* g_poGame = nullptr;

// The progress messages go out at most once per this much progress.
constexpr float g_fProgressGrain = 0.008f;
float g_fProgressThreshold = 0.0f;

// The key that switches the game's debug mode.
constexpr unsigned g_uiDebugKey = Plat_eVK_F1 + 10; // F11

// The keys that end the debug career when both are down: Z and Control.
constexpr int g_iKeyZ = 90;
constexpr int g_iKeyControl = 17;
constexpr const char* g_szDebugCareerFile = "database/solo/debug/debug_career.cdb";

// The pointer's image: at most this many pixels a side, its hot spot at its top left.
constexpr int g_iMaxCursorSize = 256;

} // namespace

// ---- Lifetime -------------------------------------------------------------------------------

Game_Vazuvav::Game_Vazuvav(const SServices& _roServices) : m_oServices(_roServices)
{
    VZ_ASSERT(g_poGame == nullptr, "a second game object");
    g_poGame = this;
    g_bExitRequested = false;
    g_bBuildingStage = false;
    m_bLadder = _roServices.m_bLadder ? 1 : 0;
    m_bDestroying = 0;
    m_fn_vInitStateTable();
    m_iState = s_iInitialState;
    GFTimeManager::SetDefaultStep(s_fDefaultStep);
    // Models, actors and fonts asked for by name are read once while the game exists.
    m_poDictionaries = std::make_unique<GFDictionaries>();
    m_fn_vConnectSlots();
    m_fn_vConnectOptionSlots();
    m_fn_vPublishDatabases();
}

Game_Vazuvav::~Game_Vazuvav()
{
    // What the game owns goes first: the race's view and the race, then the manager, whose
    // processes still reach the databases as they go.
    m_poInRaceClient.reset();
    m_fn_vDeleteRace();
    m_poDebugRaceSpline.reset();
    m_poGameCenterLink.reset();
    m_poGameManager.reset();
    m_fn_vReleaseServerDatabases();
    if (m_oServices.m_poLocalDatabase != nullptr)
    {
        m_oServices.m_poLocalDatabase->Clear();
        m_oServices.m_poLocalDatabase = nullptr;
        m_fn_vPublishDatabases();
    }
    m_bDestroying = 1;
    m_fn_vReleaseCursor();
    m_fn_vReleaseRenderer();
    if (m_bWindowOpen && Plat_fnIsWindow(m_oWindow.GetHWnd()))
        Plat_fnDestroyWindow(m_oWindow.GetHWnd());
    if (g_poGame == this)
        g_poGame = nullptr;
}

Game_Vazuvav* Game_Vazuvav::m_fn_poGetSingleton()
{
    return g_bExitRequested ? nullptr : g_poGame;
}

int Game_Vazuvav::m_fn_vShutdown(std::unique_ptr<Game_Vazuvav>& _rpoGame)
{
    Session_fnReleaseStageFile();
    if (_rpoGame != nullptr)
        _rpoGame->m_fn_vReleaseCursor();
    _rpoGame.reset();
    return 1;
}

Game_Vazuvav* Game_Vazuvav::m_fn_poGetInstance()
{
    return g_poGame;
}

void Game_Vazuvav::m_fn_vConnectSlots()
{
    m_oSetLoadingModeSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnSetLoadingMode);
    m_oUpdateProgressSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnUpdateProgress);
    m_oEndProgressSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnEndProgress);
    m_oIdleSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iLoopTimer);
    m_oGetClientDatabaseSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_poOnGetClientDatabase);
    m_oGetLocalDatabaseSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_poOnGetLocalDatabase);
    m_oSendEventSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnSendEvent);
    m_oSendEvent2Slot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnSendEvent2);
    m_oSendEvent2ClientOnlySlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnSendEvent2ClientOnly);
    m_oSendSoundEventSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnSendSoundEvent);
    m_oIsLadderSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnIsLadder);
    m_oNotifyGameCenterSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnNotifyGameCenter);
    m_oGetGameRaceIDSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnGetGameRaceID);
    m_oGetGameStageIDSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnGetGameStageID);
    m_oGetGameCenterLinkSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_poOnGetGameCenterLink);
    m_oFrameSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnFrame);
    m_oMenusSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnMenusFrame);
    m_oPresentSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnPresentFrame);
    m_oFixedStepSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnFixedStep);
    m_oCameraSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnCameraFrame);
    m_oKeyUpSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnKeyUp);
    m_oSetCursorSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnSetCursor);
    m_oMouseMoveSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnMouseMove);
    m_oSetCursorTextureSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnSetCursorTexture);
    m_oDrawCursorSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnDrawCursor);

    Reg_fnConnect(SetLoadingMode(), &m_oSetLoadingModeSlot);
    Reg_fnConnect(UpdateProgress(), &m_oUpdateProgressSlot);
    Reg_fnConnect(EndProgressSignal(), &m_oEndProgressSlot);
    Reg_fnConnect(GFOnIdle(), &m_oIdleSlot);
    Reg_fnConnect(IsLadderSignal(), &m_oIsLadderSlot);
    Reg_fnConnect(NotifyGameCenter(), &m_oNotifyGameCenterSlot);
    Reg_fnConnect(SendSoundEventSignal(), &m_oSendSoundEventSlot);
    Reg_fnConnect(SendEventSignal(), &m_oSendEventSlot);
    Reg_fnConnect(SendEvent2Signal(), &m_oSendEvent2Slot);
    Reg_fnConnect(SendEvent2ClientOnlySignal(), &m_oSendEvent2ClientOnlySlot);
    Reg_fnConnect(GetGameStageID(), &m_oGetGameStageIDSlot);
    Reg_fnConnect(GetGameRaceID(), &m_oGetGameRaceIDSlot);
    Reg_fnConnect(GetGameCenterLink(), &m_oGetGameCenterLinkSlot);
    // In a debug race the game manager answers the client database.
    if (!m_oServices.m_bLaunchDebugRace)
        Reg_fnConnect(fn_poEvent_GetClientDatabase(), &m_oGetClientDatabaseSlot);
    Reg_fnConnect(GetLocalDatabase(), &m_oGetLocalDatabaseSlot);
}

void Game_Vazuvav::m_fn_vPublishDatabases()
{
    // The services keep answering the game database; the game object answers the others
    // while it exists, and leaves the client database to the debug race's manager.
    if (m_oServices.m_poGameServices != nullptr)
        m_oServices.m_poGameServices->m_fn_vSetDatabases(m_oServices.m_poServerDatabase, m_oServices.m_poLocalDatabase,
                                                         m_oServices.m_bLaunchDebugRace ? nullptr : m_oServices.m_poClientDatabase);
}

void Game_Vazuvav::m_fn_vSetServerDatabase(DBS_CDatabaseData* _poDatabase)
{
    m_oServices.m_poServerDatabase = _poDatabase;
    m_fn_vPublishDatabases();
}

void Game_Vazuvav::m_fn_vSetClientDatabase(DBS_CDatabaseData* _poDatabase)
{
    m_oServices.m_poClientDatabase = _poDatabase;
    m_fn_vPublishDatabases();
}

// ---- The window and the main loop -----------------------------------------------------------

bool Game_Vazuvav::m_fn_bOpenWindow(const char* _szTitle, unsigned _uiWidth, unsigned _uiHeight, bool _bFullscreen,
                                    unsigned _uiNumStatusParts)
{
    if (!VZ_CHECK(!m_bWindowOpen, "the game's window is open already"))
        return true;
    App_CGameWindow::s_fn_bRegisterClass();
    m_oWindow.SetTitle(_szTitle);
    m_oWindow.SetWidth(_uiWidth);
    m_oWindow.SetHeight(_uiHeight);
    m_oWindow.SetClientWidth(_uiWidth);
    m_oWindow.SetClientHeight(_uiHeight);
    m_oWindow.SetFullscreen(_bFullscreen);
    if (m_oWindow.Create(Plat_eSW_Show, _uiNumStatusParts, nullptr) == nullptr)
        return false;
    m_bWindowOpen = true;
    // A window the player may resize and maximise; the screen's frame follows it
    // (m_fn_vFollowWindowSize). A window opened smaller than the least size keeps its own as
    // its least: a least size above it would grow it at once.
    if (!_bFullscreen)
        Plat_fnAllowWindowResize(m_oWindow.GetHWnd(), std::min(s_iLeastWindowWidth, static_cast<int>(_uiWidth)),
                                 std::min(s_iLeastWindowHeight, static_cast<int>(_uiHeight)));
    // What the renderer's start connects: the frame's drawing phases, the fixed step, the debug
    // key and the cursor. The game clock runs them after the race's pose and the cameras.
    Reg_fnConnect(GFOnFrameDraw(), &m_oFrameSlot);
    Reg_fnConnect(GFOnFrameMenus(), &m_oMenusSlot);
    Reg_fnConnect(GFOnFramePresent(), &m_oPresentSlot);
    Reg_fnConnect(GFOnFixedStep2(), &m_oFixedStepSlot);
    Reg_fnConnect(GFOnKeyUp(), &m_oKeyUpSlot);
    Reg_fnConnect(GFOnMouseMove(), &m_oMouseMoveSlot);
    Reg_fnConnect(GFOnSetCursor(), &m_oSetCursorSlot);
    Reg_fnConnect(GFSetCursorTexture(), &m_oSetCursorTextureSlot);
    Reg_fnConnect(GFOnFrame3(), &m_oDrawCursorSlot);
    Log_fnText(Basic_fnFormat("[game] window %ux%u open", _uiWidth, _uiHeight));
    return true;
}

int Game_Vazuvav::m_fn_iRunMainLoop()
{
    if (!VZ_CHECK(m_bWindowOpen, "the main loop needs the game's window"))
        return 0;
    Log_fnText("[game] main loop");
    const int iExit = m_oWindow.Run();
    Log_fnText("[game] main loop ended");
    return iExit;
}

int Game_Vazuvav::m_fn_iOnFrame(float _fDt)
{
    m_fn_vUpdate(_fDt);
    m_fn_vDrawWorld();
    return 0;
}

int Game_Vazuvav::m_fn_iOnMenusFrame(float)
{
    m_fn_vDrawMenus();
    return 0;
}

int Game_Vazuvav::m_fn_iOnPresentFrame(float)
{
    m_fn_vPresent();
    return 0;
}

void Game_Vazuvav::m_fn_vOnFrame()
{
    m_fn_vDrawWorld();
    m_fn_vDrawMenus();
    m_fn_vPresent();
}

void Game_Vazuvav::m_fn_vDrawLoadingFrame()
{
    // The menus as they stand: their scripts' frame (the loop message) waits for the game's own
    // frame, since the action under way is not over; the loading screen's text and bar took their
    // messages when they were sent.
    if (Gui_CGameDevice* poDevice = m_oServices.m_poDrawDevice; poDevice != nullptr && poDevice->m_fn_poGetRenderer() != nullptr)
        poDevice->m_fn_poGetRenderer()->m_fn_vClear(true, 0xFF000000u, true, 1.0f);
    m_fn_vDrawMenus();
    m_fn_vPresent();
}

void Game_Vazuvav::m_fn_vDrawWorld()
{
    App_IGameGui* poGui = m_oServices.m_poGui;
    Gui_CGameDevice* poDevice = m_oServices.m_poDrawDevice;
    if (poGui != nullptr)
    {
        const double dStart = Plat_fnGetSeconds();
        poGui->m_fn_vUpdate();
        m_dGuiUpdateSeconds = Plat_fnGetSeconds() - dStart;
    }
    if (poDevice != nullptr)
    {
        // Each frame starts from black: what the last one left must not show through a screen
        // that does not cover the whole window.
        if (poDevice->m_fn_poGetRenderer() != nullptr)
            poDevice->m_fn_poGetRenderer()->m_fn_vClear(true, 0xFF000000u, true, 1.0f);
        // While a race is shown the world is drawn through its main camera under the menus.
        if (m_poWorld != nullptr && m_poInRaceClient != nullptr)
            m_poWorld->m_fn_vRender(m_poWorld->m_fn_poGetCamera(0));
    }
}

void Game_Vazuvav::m_fn_vDrawMenus()
{
    App_IGameGui* poGui = m_oServices.m_poGui;
    if (Gui_CGameDevice* poDevice = m_oServices.m_poDrawDevice)
    {
        poDevice->m_fn_vBegin2D();
        if (m_oServices.m_poMenuEngine != nullptr)
            poDevice->m_fn_vExecute(m_oServices.m_poMenuEngine->m_fn_poGetHeaderList());
        if (poGui != nullptr && poGui->m_fn_poGetDisplayRecord() != nullptr)
            poDevice->m_fn_vExecute(poGui->m_fn_poGetDisplayRecord());
        poDevice->m_fn_vEnd2D();
    }
}

void Game_Vazuvav::m_fn_vPresent()
{
    ++m_iFramesPresented;
    Gui_CGameDevice* poDevice = m_oServices.m_poDrawDevice;
    // A screenshot asked for holds the frame with its menus.
    if (m_poWorld != nullptr)
    {
        if (m_bScreenshotRequested)
            m_poWorld->m_fn_vRequestScreenshot();
        m_bScreenshotRequested = false;
        m_poWorld->m_fn_vTakeScreenshot();
    }
    // The sound device's step is the time since the last frame (seconds), which its fades
    // advance by.
    const double dNow = Plat_fnGetSeconds();
    const float fSeconds = m_dLastFrame > 0.0 ? static_cast<float>(dNow - m_dLastFrame) : 0.0f;
    m_dLastFrame = dNow;
    if (m_oServices.m_poSound != nullptr)
        m_oServices.m_poSound->Update(fSeconds);
    if (poDevice != nullptr && poDevice->m_fn_poGetRenderer() != nullptr)
        poDevice->m_fn_poGetRenderer()->m_fn_vSwap();
}

void Game_Vazuvav::m_fn_vUpdate(float)
{
    // Nothing of the game object itself moves with the frame time: the race's view takes it in
    // its own frame (RaceAbstractUpdate.cpp), its lens flare included.
}

int Game_Vazuvav::m_fn_iLoopTimer()
{
    // The rest of the time slice goes to the other programs; a display that does not pace the
    // frames leaves the loop to wait for the next one itself, rather than spin.
    if (m_oServices.m_bPacedByDisplay || !m_bWindowOpen)
        std::this_thread::yield();
    else
    {
        const double dNext = m_dLastLoopPass + s_dFramePeriod;
        const double dNow = Plat_fnGetSeconds();
        if (dNow < dNext)
            std::this_thread::sleep_for(std::chrono::duration<double>(dNext - dNow));
        m_dLastLoopPass = std::max(dNext, dNow);
    }
    if (m_oServices.m_poTimerLibrary != nullptr)
        m_oServices.m_poTimerLibrary->m_fn_vUpdate();
    if (m_poInRaceServer != nullptr && m_poInRaceServer->m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Stopped)
    {
        Log_fnText("m_fn_vLoopTimer InRaceServerEnded");
        m_fn_vInRaceServerEnded(true, true);
    }
    m_fn_vFollowWindowSize();
    // Outside the frame and the window's messages: the scripts may be asked about a close.
    m_fn_vAnswerWindowClose();
    return 0;
}

void Game_Vazuvav::m_fn_vFollowWindowSize()
{
    Menu_CEngine* poMenus = m_oServices.m_poMenuEngine;
    Gui_CGameDevice* poDevice = m_oServices.m_poDrawDevice;
    const Plat_CGpuDevice* poRenderer = poDevice != nullptr ? poDevice->m_fn_poGetRenderer() : nullptr;
    if (poMenus == nullptr || !poMenus->m_fn_bIsInitialised() || poRenderer == nullptr)
        return;
    // The frame the last swap found (the window's drawable area).
    const int iWidth = poRenderer->m_fn_iGetWidth();
    const int iHeight = poRenderer->m_fn_iGetHeight();
    if (iWidth == poMenus->m_fn_iGetViewportWidth() && iHeight == poMenus->m_fn_iGetViewportHeight())
        return;
    // A minimised window's frame of a pixel or so keeps the layout of the last real one.
    if (iWidth < s_iLeastWindowWidth / 4 || iHeight < s_iLeastWindowHeight / 4)
        return;
    Log_fnText(Basic_fnFormat("[game] the window's frame is now %dx%d (was %dx%d)", iWidth, iHeight,
                              poMenus->m_fn_iGetViewportWidth(), poMenus->m_fn_iGetViewportHeight()));
    Menu_CViewport oViewport;
    oViewport.x = 0;
    oViewport.y = 0;
    oViewport.m_iWidth = iWidth;
    oViewport.m_iHeight = iHeight;
    // The sprite maps refreshed by the reset keep the factors of the frame before, until their
    // next refresh: a second reset gives them the new frame's.
    for (int i = 0; i < 2; ++i)
        poMenus->m_fn_vResetViewport(&oViewport, poMenus->m_fn_iGetTextureFormatMode(), poMenus->m_fn_bGetMultiStage());
    if (m_oServices.m_poGui != nullptr)
        m_oServices.m_poGui->m_fn_vFollowScreenSize(iWidth, iHeight);
    if (!m_oWindow.IsFullscreen())
        m_fn_vKeepWindowSize(iWidth, iHeight);
    // The scripts choose their fonts for the new frame.
    m_fn_vCallScript("NotifyWindowResized", {});
}

void Game_Vazuvav::m_fn_vOnWindowClose()
{
    if (g_bExitRequested || m_bEndAfterFrame)
    {
        Log_fnText("[game] window closed while the program ends");
        return;
    }
    // The closes of one pass (the desktop may give more than one for one press) get one answer.
    if (m_bClosePending)
        return;
    Log_fnText("[game] window closed");
    m_bClosePending = true;
}

void Game_Vazuvav::m_fn_vAnswerWindowClose()
{
    if (m_bEndAfterFrame)
    {
        m_bEndAfterFrame = false;
        // The frame may have ended the program already (a save the player asked to quit after).
        if (g_bExitRequested)
            return;
        Log_fnText("[game] the window's close ends the program");
        m_bClosedByWindow = true;
        m_fn_vRequestExit();
        return;
    }
    if (!m_bClosePending)
        return;
    m_bClosePending = false;
    if (g_bExitRequested)
        return;
    int iAsked = 0;
    if (m_fn_bCallScriptForInt("NotifyWindowClose", &iAsked) && iAsked != 0)
    {
        Log_fnText("[game] window closed: the player is asked first");
        return;
    }
    // What the player asked before the close (a click the scripts run at the next frame) is
    // done first.
    m_bEndAfterFrame = true;
}

int Game_Vazuvav::m_fn_iOnFixedStep(float _fStep)
{
    m_fn_vStepGameCenterLink(_fStep);
    if (!g_bInProgressLoop && m_oServices.m_poNetManager != nullptr)
        m_oServices.m_poNetManager->m_fn_vFlush();
    if (Basic_fnIsDebug() && m_oServices.m_poParser != nullptr)
        m_oServices.m_poParser->CompileIfRequested();
    m_fn_vCallScript("fnLaunchDebugRace_Loop", {});
    return 0;
}

void Game_Vazuvav::m_fn_vRequestExit()
{
    Log_fnText("[game] exit requested");
    g_bExitRequested = true;
    if (m_bWindowOpen)
        m_oWindow.Close();
}

void Game_Vazuvav::m_fn_vRunTimeStep()
{
    // A loading loop runs one pass of the game clock; without a window, the program's step.
    if (m_bWindowOpen)
        m_oTimeManager.Update();
    else if (m_oServices.m_fnTimeStep)
        m_oServices.m_fnTimeStep();
}

void Game_Vazuvav::m_fn_vCallScript(const char* _szName, std::span<const Net_CArgument> _aoArguments)
{
    if (!VZ_CHECK(m_oServices.m_poParser != nullptr, Basic_fnFormat("no script machine to call %s", _szName)))
        return;
    // A function the scripts do not export is reported once: race events come many a second.
    VM_CMemory* poMemory = m_oServices.m_poParser->GetMemory();
    if (poMemory == nullptr || poMemory->GetExportInterface() == nullptr ||
        poMemory->GetExportInterface()->GetMessage(_szName) == nullptr)
    {
        if (m_setstrMissingScripts.insert(_szName).second)
            VZ_REPORT("poMessage", Basic_fnFormat("the scripts have no function %s: the game goes on without it", _szName));
        return;
    }
    Net_CArgument oResult;
    m_oServices.m_poParser->CallFunction(_szName, static_cast<std::uint32_t>(_aoArguments.size()), _aoArguments.data(), &oResult);
}

bool Game_Vazuvav::m_fn_bCallScriptForInt(const char* _szName, int* _piAnswer)
{
    VM_CParser* poParser = m_oServices.m_poParser;
    VM_CMemory* poMemory = poParser != nullptr ? poParser->GetMemory() : nullptr;
    if (poMemory == nullptr || poMemory->GetExportInterface() == nullptr ||
        poMemory->GetExportInterface()->GetMessage(_szName) == nullptr)
    {
        Log_fnText(Basic_fnFormat("[game] the scripts have no function %s", _szName));
        return false;
    }
    Net_CArgument oResult;
    poParser->CallFunction(_szName, 0, nullptr, &oResult);
    *_piAnswer = oResult.Get_i32Value();
    return true;
}

void Game_Vazuvav::m_fn_vCallScriptInts(const char* _szName, std::initializer_list<int> _aiValues)
{
    std::vector<Net_CArgument> aoArguments;
    for (int iValue : _aiValues)
        aoArguments.push_back(Net_fnInt(iValue));
    m_fn_vCallScript(_szName, aoArguments);
}

// ---- Input and cursor -----------------------------------------------------------------------

Plat_LResult Game_Vazuvav::m_fn_vOnInputMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                                Plat_LParam _lParam)
{
    // Outside debug mode the camera's controller follows the game's frames again (the debug
    // camera takes its place while debugging).
    if (!GFTimeManager::IsDebugMode())
        m_oCameraSlot.m_fn_vRebind(GFOnFrame2(), true);
    if (_uiMessage == Plat_eWM_Close)
    {
        m_fn_vOnWindowClose();
        return 0;
    }
    const int iAnswer =
        m_oServices.m_poGui != nullptr ? m_oServices.m_poGui->m_fn_iOnWindowMessage(_hWindow, _uiMessage, _wParam, _lParam) : 0;
    return _uiMessage == Plat_eWM_SetCursor ? 1 : iAnswer;
}

bool Game_Vazuvav::m_fn_bIsCameraBound() const
{
    return GFOnFrame2()->m_fn_bIsLinkedTo(&m_oCameraSlot);
}

int Game_Vazuvav::m_fn_iOnKeyUp(unsigned _uiKey)
{
    if (_uiKey != g_uiDebugKey)
        return 0;
    const bool bDebug = !GFTimeManager::IsDebugMode();
    GFTimeManager::SetDebugMode(bDebug ? 1 : 0);
    // The debug camera takes the camera's place while debugging.
    if (bDebug)
    {
        m_oCameraSlot.m_fn_vDisconnectAll();
        RegFire1(GFDebugSetCamera(), RegFire0(GFGetCamera()));
    }
    Log_fnText(Basic_fnFormat("[game] debug mode %s", bDebug ? "on" : "off"));
    return 0;
}

void Game_Vazuvav::m_fn_vSetCursorImage(const char* _szImage)
{
    m_szCursorImage = _szImage != nullptr ? _szImage : "";
    if (!m_bWindowOpen || m_oServices.m_poDrawDevice == nullptr)
        return;
    if (m_poCursor == nullptr)
    {
        // The picture comes through the draw device's loader (".dds", then ".tga"), which keeps
        // its pixels; the pointer takes them, and the texture goes again.
        Gui_CGameDevice* poDevice = m_oServices.m_poDrawDevice;
        m_poCursor = std::make_unique<GFHardwareCursor>(
            [poDevice](const std::string& _strImage, int& _riWidth, int& _riHeight, std::vector<std::uint32_t>& _rvecPixels) {
                const char* aszNames[] = {_strImage.c_str()};
                MultiAPI_CTexture oTexture;
                oTexture.m_iNumFiles = 1;
                oTexture.m_ppszFileNames = aszNames;
                poDevice->m_fn_iCommand(MultiAPI_ECommand_LoadTexture, &oTexture, nullptr);
                const std::uint32_t* puiPixels = poDevice->m_fn_puiGetTexturePixels(oTexture.m_iDeviceHandle, &_riWidth, &_riHeight);
                const bool bRead = puiPixels != nullptr && _riWidth > 0 && _riWidth <= g_iMaxCursorSize && _riHeight > 0 &&
                                   _riHeight <= g_iMaxCursorSize;
                if (bRead)
                    _rvecPixels.assign(puiPixels, puiPixels + static_cast<std::size_t>(_riWidth) * static_cast<std::size_t>(_riHeight));
                poDevice->m_fn_iCommand(MultiAPI_ECommand_ReleaseTexture, &oTexture, nullptr);
                return bRead;
            });
    }
    // The window's render size is the screen the pointer moves over; its hot spot is its top left.
    VZ_CHECK(m_poCursor->Create(m_poSceneRenderer.get(), m_szCursorImage.c_str(), static_cast<int>(m_oWindow.GetWidth()),
                                static_cast<int>(m_oWindow.GetHeight()), 0, 0) != 0,
             Basic_fnFormat("the cursor image '%s' gives no pointer: the previous one stays", m_szCursorImage.c_str()));
}

void Game_Vazuvav::m_fn_vReleaseCursor()
{
    // The pointers made go, and the window's pointer with them when it is one.
    m_poCursor.reset();
}

int Game_Vazuvav::m_fn_iOnSetCursor(int)
{
    // The window hides the desktop's pointer over the game; the game's own image is shown.
    if (m_poCursor != nullptr)
        m_poCursor->Show(1);
    return 0;
}

int Game_Vazuvav::m_fn_iOnMouseMove(float _fX, float _fY)
{
    if (m_poCursor == nullptr)
        return 0;
    m_poCursor->SetPosition(_fX, _fY);
    // The platform's pointer follows the mouse itself; the image must stay the game's.
    if (m_poCursor->GetPointer() != nullptr && Plat_fnGetCursor() != m_poCursor->GetPointer())
        Plat_fnSetCursor(m_poCursor->GetPointer());
    return 0;
}

int Game_Vazuvav::m_fn_iOnSetCursorTexture(const char* _szImage)
{
    m_fn_vSetCursorImage(_szImage);
    return 0;
}

int Game_Vazuvav::m_fn_iOnDrawCursor(float)
{
    if (m_poCursor != nullptr)
        m_poCursor->Draw();
    return 0;
}

// ---- Progress and race events ---------------------------------------------------------------

int Game_Vazuvav::m_fn_iOnSetLoadingMode(int _iMode)
{
    m_fn_vSetLoadingMode(_iMode);
    return 0;
}

int Game_Vazuvav::m_fn_iOnUpdateProgress(int _iStep, int _iCount, float _fFrom, float _fTo, const char* _szText)
{
    m_fn_vLoadProgress(_iStep, _iCount, _fFrom, _fTo, _szText);
    return 0;
}

int Game_Vazuvav::m_fn_iOnEndProgress()
{
    m_fn_vEndProgress();
    return 0;
}

float Game_Vazuvav::s_fn_fGetProgressThreshold()
{
    return g_fProgressThreshold;
}

void Game_Vazuvav::s_fn_vResetProgressThreshold()
{
    g_fProgressThreshold = 0.0f;
}

void Game_Vazuvav::m_fn_vLoadProgress(int _iStep, int _iCount, float _fFrom, float _fTo, const char* _szText)
{
    float fRatio = 0.0f;
    if (_iStep <= 0)
        fRatio = 0.0f;
    else if (_iStep >= _iCount - 1)
        fRatio = 1.0f;
    else
        fRatio = static_cast<float>(_iStep) / static_cast<float>(_iCount - 1);
    const float fProgress = _fFrom + fRatio * (_fTo - _fFrom);
    // Progress that went back (a new phase) starts the throttle again.
    if (g_fProgressThreshold - g_fProgressGrain > fProgress)
        g_fProgressThreshold = fProgress - 0.0001f;
    if (fProgress <= g_fProgressThreshold)
        return;
    g_fProgressThreshold = (std::floor(fProgress / g_fProgressGrain) + 1.0f) * g_fProgressGrain;
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString(m_iLoadingMode == 2 ? "LoadStageProgress" : "LoadProgress");
    oMessage.m_fn_vAddString(_szText != nullptr ? _szText : "");
    oMessage.m_fn_vAddFloat(fProgress * 1.01f);
    oMessage.m_fn_vAddInt(-1);
    oMessage.m_fn_vAddInt(-1);
    if (m_iLoadingMode != 0)
        m_fn_vSendGuiMessage(oMessage);
}

void Game_Vazuvav::m_fn_vEndProgress()
{
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("EndProgress");
    if (m_iLoadingMode != 0)
        m_fn_vSendGuiMessage(oMessage);
}

void Game_Vazuvav::m_fn_vSendGuiMessage(Net_CMessage& _roMessage)
{
    if (m_oServices.m_poGui != nullptr)
        m_oServices.m_poGui->m_fn_iSendExternMessage(&_roMessage);
}

int Game_Vazuvav::m_fn_iOnSendEvent(int _iA, int _iB, int _iC, int _iD, const char* _szText)
{
    m_fn_vSendEvent(_iA, _iB, _iC, _iD, _szText);
    return 0;
}

int Game_Vazuvav::m_fn_iOnSendEvent2(IRS2_CEventStackEntry* _poRecord)
{
    m_fn_vSendEvent2(_poRecord, false);
    return 0;
}

int Game_Vazuvav::m_fn_iOnSendEvent2ClientOnly(IRS2_CEventStackEntry* _poRecord)
{
    m_fn_vSendEvent2(_poRecord, true);
    return 0;
}

int Game_Vazuvav::m_fn_iOnSendSoundEvent(int _iSound, int _iValue)
{
    m_fn_vSendSoundEvent(_iSound, _iValue);
    return 0;
}

void Game_Vazuvav::m_fn_vSendEvent(int _iA, int _iB, int _iC, int _iD, const char* _szText)
{
    const Net_CArgument aoArguments[] = {Net_fnInt(-1), Net_fnInt(_iA), Net_fnInt(_iB), Net_fnInt(_iC), Net_fnInt(_iD),
                                         Net_fnText(_szText != nullptr ? _szText : "")};
    m_fn_vCallScript("SendEvent", aoArguments);
}

void Game_Vazuvav::m_fn_vSendSoundEvent(int _iSound, int _iValue)
{
    m_fn_vCallScriptInts("SendSoundEvent", {_iSound, _iValue});
}

// The record's first value is its event type, its second the occurrences; its riders follow
// the output entries already used, after their count.
void Game_Vazuvav::m_fn_vSendEvent2(IRS2_CEventStackEntry* _poRecord, bool _bClientOnly)
{
    if (!VZ_CHECK(_poRecord != nullptr, "no event record to send"))
        return;
    constexpr int iNumOutputs = IRS2_EVENT_MAX_ARGUMENTS;
    IRS2_CEventStackEntry& roRecord = *_poRecord;
    const int iUsed = roRecord.m_iNumArguments;
    // A record whose count of used entries lies outside the list sends its entries unchanged.
    if (VZ_CHECK(iUsed >= 0 && iUsed < iNumOutputs, Basic_fnFormat("an event record with %d output entries used", iUsed)))
    {
        int iCount = std::clamp(roRecord.m_iNumCyclistIDs, 0, IRS2_CEventStackEntry::s_iMaxCyclistIDs);
        if (iUsed + iCount + 1 > iNumOutputs)
        {
            VZ_REPORT("iNumUsed + iNumCyclists + 1 <= 10",
                      "Il y a trop de cyclistes ajout\xe9s \xe0 l'\xe9venement, les derniers ne seront pas pris en compte");
            iCount = iNumOutputs - 1 - iUsed;
        }
        roRecord.m_aiArguments[iUsed] = iCount;
        for (int i = 0; i < iCount && iUsed + 1 + i < iNumOutputs; ++i)
            roRecord.m_aiArguments[iUsed + 1 + i] = roRecord.m_aiCyclistIDs[i];
    }
    std::vector<Net_CArgument> aoArguments{Net_fnInt(roRecord.m_iOccurrences), Net_fnInt(roRecord.m_iType)};
    for (int i = 0; i < iNumOutputs; ++i)
        aoArguments.push_back(Net_fnInt(roRecord.m_aiArguments[i]));
    m_fn_vCallScript(_bClientOnly ? "SendEvent2ClientOnly" : "SendEvent2", aoArguments);
}

// The debug career: the career played day by day from the manager's date, the game database
// saved every day, each stage day's stage raced, until Z and Control are both held down. The
// window's messages are handled at each turn, so the keys can end it; without a window nothing
// could, and it does not start.
void Game_Vazuvav::m_fn_vDebugCareer(int _iDay, int _iMonth, int _iYear)
{
    Log_fnText(Basic_fnFormat("[game] debug career from %02d/%02d/%04d", _iDay, _iMonth, _iYear));
    m_iNumJournalPictures = 0;
    if (m_poWorld != nullptr)
        m_poWorld->m_fn_vResetNumJournalPictures();
    if (m_poGameManager == nullptr)
        return;
    if (!VZ_CHECK(GFIsKeyDown()->m_fn_iGetNumPeers() > 0, "the debug career needs a window to be stopped with Z and Control"))
        return;
    DBS_CDatabaseData* poServer = RegFire0(fn_poEvent_GetDatabase());
    if (!VZ_CHECK(poServer != nullptr, "no game database for the debug career"))
        return;
    Plat_fnCreateFolders(std::filesystem::path(g_szDebugCareerFile).parent_path().string());
    if (m_poStageRunner == nullptr)
        m_poStageRunner = std::make_unique<Session_CStageRunner>();
    for (;;)
    {
        if (m_oServices.m_fnPumpEvents)
            m_oServices.m_fnPumpEvents();
        if (RegFire1(GFIsKeyDown(), g_iKeyZ) != 0 && RegFire1(GFIsKeyDown(), g_iKeyControl) != 0)
            break;
        poServer->Save(g_szDebugCareerFile, true);
        if (!m_poGameManager->m_fn_bIsStageDay())
        {
            m_poGameManager->m_fn_vDayTurn();
            continue;
        }
        m_poStageRunner->m_fn_vOpenStage(*m_poGameManager);
        m_poStageRunner->m_fn_vRunStage(*m_poGameManager);
    }
    Log_fnText("[game] debug career stopped");
}

void Game_Vazuvav::fn_vGetModifiedChecksum(const char* _szDigest, char* _szOut)
{
    // The caller's buffer holds the 32 scrambled bytes and their terminating zero.
    const std::string strScrambled = Svc_fnScrambleStageDigest(_szDigest != nullptr ? _szDigest : "");
    const std::size_t uiSize = std::min(strScrambled.size(), Svc_g_uiStageChecksumSize);
    std::memcpy(_szOut, strScrambled.data(), uiSize);
    _szOut[uiSize] = '\0';
}

bool Game_Vazuvav::m_fn_bCheckLadderMd5(const char* _szStageFile, const char* _szDigest)
{
    if (_szStageFile == nullptr || _szStageFile[0] == '\0')
        return false;
    C_File oFile;
    if (oFile.m_fn_eOpen(_szStageFile, C_File_eMode_READ_BINARY) != C_File_eError_OK)
    {
        Log_fnText(Basic_fnFormat("[game] the ladder check cannot open %s", _szStageFile));
        return false;
    }
    char szMd5[Svc_g_uiStageChecksumSize + 1] = {};
    oFile.m_fn_vGetMD5(szMd5);
    oFile.m_fn_eClose();
    char szCryptedMd5[Svc_g_uiStageChecksumSize + 1] = {};
    fn_vGetModifiedChecksum(szMd5, szCryptedMd5);
    if (std::strlen(szCryptedMd5) != std::strlen(szMd5))
        VZ_REPORT("strlen(szCryptedMd5)==strlen(szMd5)", "crypted md5 problem");
    // All 32 bytes are compared, whatever the stored text's length: a shorter or longer text
    // never matches.
    const char* szExpected = _szDigest != nullptr ? _szDigest : "";
    const std::size_t uiExpected = strnlen(szExpected, Svc_g_uiStageChecksumSize + 1);
    return uiExpected == Svc_g_uiStageChecksumSize
        && std::memcmp(szCryptedMd5, szExpected, Svc_g_uiStageChecksumSize) == 0;
}
