// Game_Vazuvav: the running game. It holds the game clock and the main window, the game's state
// machine, the mode's game manager and the race while one runs; it answers the global signals
// of the game (databases, progress, race events, the ladder flag, the launcher) so that the rest
// of the program reaches it without holding it, and does the per-frame work no other object
// owns: the GUI's update, the 2D pass of the menus and the GUI, the sound device's step.
//
// The natives reach it through GameManager_IGame. A race is resolved by the quick simulation;
// the 3D race, its world and its client join as they are built, and until then the actions that
// need them report so and change nothing else.
#pragma once

#include "app/GameStateTable.h"
#include "app/GameWindow.h"
#include "framework/TimeManager.h"
#include "natives/manager/GameInterface.h"
#include "devices/gl/DisplayProbe.h"
#include "devices/gl/HeldFrames.h"
#include "game/StageDay.h"
#include "scene/TimeController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

class Svc_CGameServices;
class GFContext;
class Render_CRenderer;
class StageRenderHooks;
class GameWorld;
class Plat_CGpuDevice;
class Plat_CSoundOutput;
class Session_CStageRunner;
class CRaceSpline;
class CStageData;
class App_IGameGui;
class Gui_CGameDevice;
class IRC2_CRace_Abstract;
class IRS2_CAbstractRace;
class IRS2_CEventStackEntry;
class Menu_CEngine;
class Net_CManager;
class Net_CMessage;
class Sound_Multi_API;
class Timer_CLibrary;
class VabGameCenter;
class VM_CParser;
class GFDictionaries;
class GFHardwareCursor;

// Set by the request to end the main loop: from then on the program gives no game object.
extern bool g_bExitRequested;
// Set while a stage is being built.
extern bool g_bBuildingStage;
// "-usexml": the option pass keeps the options as read, without adapting them to the machine.
extern bool g_bUseXml;

// What the option pass knows of the machine.
struct App_SMachineFigures
{
    unsigned m_uiProcessorMHz = 0;
    unsigned m_uiNumProcessors = 1;
    unsigned m_uiMemoryMB = 0;
    // The processor reports "AuthenticAMD".
    bool m_bAMDProcessor = false;
    // The video memory as m_fn_uGetVideoMemoryMB answers it.
    unsigned m_uiVideoMemoryMB = 0;
    // The drawing context the driver gives, major * 10 + minor (33 for OpenGL 3.3); 0 when it
    // gives none of 3.3 or later, or when no display answered.
    int m_iGlVersion = 0;
    // The part of the desktop a window may use, in pixels; 0 when unknown (no display).
    int m_iDesktopWidth = 0;
    int m_iDesktopHeight = 0;
};

// The video memory taken when the driver tells none: an OpenGL 3.3 adapter has at least this.
constexpr unsigned g_uiDefaultVideoMemoryMB = 512;
// The video memory a renderer that draws on the processor counts as (App_fnIsSoftwareRenderer).
constexpr unsigned g_uiSoftwareVideoMemoryMB = 128;
// Whether the driver's name for its renderer says it draws on the processor.
bool App_fnIsSoftwareRenderer(const std::string& _strRenderer);

// The window sizes the options offer, in their order.
struct App_SScreenSize
{
    int m_iWidth;
    int m_iHeight;
};
extern const App_SScreenSize g_aoScreenSizes[14];
// The room a window's frame takes on a desktop beside the game's own pixels: borders at its
// sides, the title bar and borders over and under it (the common desktops' frames are 24 to 40
// pixels high).
constexpr int g_iWindowFrameWidth = 16; // intended literal: pixels
constexpr int g_iWindowFrameHeight = 48; // intended literal: pixels
// The smallest window that shows the menus (laid out on a 1024 x 768 design screen) at nearly
// their size.
constexpr int g_iPlayableWindowWidth = 1024; // intended literal: pixels
constexpr int g_iPlayableWindowHeight = 720; // intended literal: pixels
// The window a first start takes on a desktop of that usable size (without its panels): the
// largest size the options offer of at least g_iPlayableWindow... that fits with its frame,
// of the desktop's shape where one does; on a desktop too small for that, the largest size
// that fits the desktop itself, of its shape where one does; 800 x 600 when none fits.
App_SScreenSize App_fnChooseWindowSize(int _iDesktopWidth, int _iDesktopHeight);

// Video memory in bytes as the detection counts it, in MB: raised to a multiple of 64 MB above
// 64 MB, of 32 MB above 16 MB, of 8 MB below; none is 0.
unsigned App_fnRoundVideoMemoryMB(std::uint64_t _uiBytes);

class Game_Vazuvav final : public GameManager_IGame
{
public:
    // The state table's size, from the game's state table (app/GameStateTable.h).
    static constexpr int s_iNumStates = App_g_iNumGameStates;
    static constexpr int s_iNumActions = App_g_iNumGameActions;
    // The cell of the state table that leads nowhere: the action is ignored.
    static constexpr int s_iNoTransition = App_eGameState_Unreachable;
    // The state a game starts in.
    static constexpr int s_iInitialState = App_eGameState_Start;
    // The state of the race watched in 3D.
    static constexpr int s_iRace3DState = App_eGameState_Race3D;
    // The least window the player may resize to: the least the options take.
    static constexpr int s_iLeastWindowWidth = 640;
    static constexpr int s_iLeastWindowHeight = 480;
    // The states the player chooses his team in: a career's, a network game's lobby, a season's
    // and a race game's.
    static constexpr int s_aiTeamChoiceStates[] = {App_eGameState_CareerSetup, App_eGameState_SeasonSetup,
                                                   App_eGameState_RaceGameSetup, App_eGameState_GameLoaded};
    // The step of the game clock once the game exists (seconds).
    static constexpr float s_fDefaultStep = 0.1f;
    // A game-centre link is refreshed this often (seconds).
    static constexpr float s_fGameCenterRefresh = 30.0f;
    // A frame lasts at least this long when the display does not pace the loop (seconds).
    static constexpr double s_dFramePeriod = 1.0 / 60.0;

    // What the program lends the game object; it owns none of it.
    struct SServices
    {
        DBS_CManager* m_poDatabaseManager = nullptr;
        // Answers the database signals the game object does not (the game database).
        Svc_CGameServices* m_poGameServices = nullptr;
        VM_CParser* m_poParser = nullptr;
        Net_CManager* m_poNetManager = nullptr;
        Timer_CLibrary* m_poTimerLibrary = nullptr;
        DBS_CDatabaseData* m_poLocalDatabase = nullptr;
        DBS_CDatabaseData* m_poServerDatabase = nullptr;
        DBS_CDatabaseData* m_poClientDatabase = nullptr;
        // The drawing of a frame: the GUI, the menu engine and the draw device (none: that
        // part of the frame is skipped), and the sound device the frame steps.
        App_IGameGui* m_poGui = nullptr;
        Menu_CEngine* m_poMenuEngine = nullptr;
        Gui_CGameDevice* m_poDrawDevice = nullptr;
        Sound_Multi_API* m_poSound = nullptr;
        // Whether showing a frame waits for the display (a swap interval); when not, the main
        // loop waits for the next 1/60 s itself.
        bool m_bPacedByDisplay = true;
        // One frame of the main loop's time step while the game runs no loop of its own
        // (headless); none: a step does nothing.
        std::function<void()> m_fnTimeStep;
        // The window's waiting messages handled, while the game runs no loop of its own.
        std::function<void()> m_fnPumpEvents;
        // Gives the scripts' race natives the race they act on (null: none runs); none: the
        // scripts reach no race.
        std::function<void(IRS2_CAbstractRace*)> m_fnSetScriptRace;
        // "-allowneverstop", "-ladder", "-launchdebugrace".
        bool m_bAllowNeverStop = false;
        bool m_bLadder = false;
        bool m_bLaunchDebugRace = false;
        // "-minirace": races run the last stretch of their stage only; "-noreplay": no replay
        // database is kept before a race.
        bool m_bMiniRace = false;
        bool m_bNoReplay = false;
        // The stage file of the debug race (empty: the file of the stage it races).
        std::string m_strDebugRaceStage;
        // The folder the replay database goes to (empty: the profile's replay folder, or
        // "Replay/" without a profile).
        std::string m_strReplayFolder;
        // "-reloadrace": the scripts may reload the race.
        bool m_bReloadRace = false;
    };

    explicit Game_Vazuvav(const SServices& _roServices);
    ~Game_Vazuvav() override;
    Game_Vazuvav(const Game_Vazuvav&) = delete;
    Game_Vazuvav& operator=(const Game_Vazuvav&) = delete;

    // The game object, or null when there is none or the main loop was asked to end.
    static Game_Vazuvav* m_fn_poGetSingleton();
    // The game's part of the program's end: the stage file let go, the pointer's image
    // released, then the game object deleted. Answers 1.
    static int m_fn_vShutdown(std::unique_ptr<Game_Vazuvav>& _rpoGame);
    // The game object even while it is asked to end (the window procedure's view), or null.
    static Game_Vazuvav* m_fn_poGetInstance();
    // Whether the game object is being destroyed: the window's messages bypass it then.
    bool m_fn_bIsDestroying() const { return m_bDestroying != 0; }

    // ---- The window and the main loop ---------------------------------------------------------
    App_CGameWindow& m_fn_roGetWindow() { return m_oWindow; }
    GFTimeManager& m_fn_roGetTimeManager() { return m_oTimeManager; }
    // Registers the window class and opens the window of that size and title; false, reported,
    // when the display gives none.
    // _uiNumStatusParts: a status bar of that many panes under the window's client area (none: 0).
    bool m_fn_bOpenWindow(const char* _szTitle, unsigned _uiWidth, unsigned _uiHeight, bool _bFullscreen,
                          unsigned _uiNumStatusParts = 0);
    // The main loop until the window closes; its exit value.
    int m_fn_iRunMainLoop();
    // The window's close (its close button, the desktop's request to end the program), from the
    // window procedure; it never closes the window itself, which goes with the game object,
    // after the renderer drawing on it. The close is answered at the loop's next pass, after a
    // frame: the scripts ask the player first ("NotifyWindowClose": the quit question, the
    // race's abandon question in a race); a close they ask nothing for (their question was open
    // already, or they have none) ends the program once one more frame has run what the player
    // asked before it (a save). A close while the program ends changes nothing.
    void m_fn_vOnWindowClose();
    // Whether a close of the window ended the program (rather than the scripts).
    bool m_fn_bWasClosedByWindow() const { return m_bClosedByWindow; }
    // The frames the window has shown since the game began.
    int m_fn_iGetFramesPresented() const { return m_iFramesPresented; }

    // The frame: the GUI's update, the 2D pass (menus, then GUI) and the sound device's step.
    // The game clock runs its three parts in the frame's draw, menus and present phases, after
    // the race's pose and the cameras; this runs them one after the other.
    void m_fn_vOnFrame();
    // A frame of the loading screen while the stage builds: the menus drawn as they stand, shown.
    void m_fn_vDrawLoadingFrame();
    // The draw phase: the GUI's update, the clear and the world through its main camera.
    void m_fn_vDrawWorld();
    // The menus phase: the 2D pass, the menus then the GUI.
    void m_fn_vDrawMenus();
    // The present phase: a screenshot asked for, the sound device's step and the swap.
    void m_fn_vPresent();
    // The seconds the last frame's GUI update took: the scripts' handlers of the frame run in it.
    double m_fn_dGetGuiUpdateSeconds() const { return m_dGuiUpdateSeconds; }
    // The frame time given to the race's view each frame.
    void m_fn_vUpdate(float _fDt);
    // The loop's idle handler: yields (or waits for the next frame when the display does not
    // pace the loop), steps the script timers and ends a stopped race. Answers 0.
    int m_fn_iLoopTimer();
    // Every fixed step of the game clock: the launcher's refresh, the network queue, a
    // requested recompilation and the scripts' debug race.
    int m_fn_iOnFixedStep(float _fStep);
    // The window procedure's hook: the camera's slot bound again (outside debug mode), then the
    // GUI; 1 for the set-cursor message, else the GUI's answer. A close goes to
    // m_fn_vOnWindowClose instead of the GUI.
    Plat_LResult m_fn_vOnInputMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam);
    // The camera's controller, bound to the framework's second frame signal while the game is
    // not in debug mode.
    bool m_fn_bIsCameraBound() const;
    // The image of the pointer as last set.
    const std::string& m_fn_strGetCursorImage() const { return m_szCursorImage; }

    // ---- Progress and race events -------------------------------------------------------------
    void m_fn_vSetLoadingMode(int _iMode) { m_iLoadingMode = _iMode; }
    int m_fn_iGetLoadingMode() const { return m_iLoadingMode; }
    // Step _iStep of _iCount from _fFrom to _fTo: a message to the GUI at most every 0.008.
    void m_fn_vLoadProgress(int _iStep, int _iCount, float _fFrom, float _fTo, const char* _szText);
    void m_fn_vEndProgress();
    // The threshold the next progress message must pass (shared by every progress report).
    static float s_fn_fGetProgressThreshold();
    static void s_fn_vResetProgressThreshold();
    void m_fn_vSendEvent(int _iA, int _iB, int _iC, int _iD, const char* _szText);
    void m_fn_vSendSoundEvent(int _iSound, int _iValue);
    void m_fn_vSendEvent2(IRS2_CEventStackEntry* _poRecord, bool _bClientOnly);

    // ---- The state machine --------------------------------------------------------------------
    void m_fn_vInitStateTable();
    int m_fn_iGetTransition(int _iState, int _iAction) const;
    void m_fn_vFireStateLeave(int _iState);
    void m_fn_vFireStateEnter(int _iState);
    // The names of the local database's state and action tables; "" when missing.
    std::string m_fn_strGetStateName(int _iState);
    std::string m_fn_strGetActionName(int _iAction);

    // ---- The race -----------------------------------------------------------------------------
    IRS2_CAbstractRace* m_fn_poGetInRaceServer() { return m_poInRaceServer.get(); }
    IRC2_CRace_Abstract* m_fn_poGetInRaceClient() { return m_poInRaceClient.get(); }
    // The race path of the stage built (null while none is).
    CRaceSpline* m_fn_poGetRaceSpline() { return m_poRaceSpline.get(); }
    // Builds the stage of the game's race into the world (its whole scene under the world's
    // root; without a world only the route its roads give), its weather and advertising set,
    // and lays the race path on it; nothing when a race path exists already. A stage that
    // gives no path is reported and leaves none.
    void m_fn_vBuildStage(DBS_CDatabaseData* _poDatabase);
    // The seconds the last stage build took.
    double m_fn_dGetStageBuildSeconds() const { return m_dStageBuildSeconds; }
    // What the window showed during the last stage build: the loading frames the build drew
    // and those the GPU device held while the build could not stop (none without a window).
    const Plat_SGpuHeldFrames& m_fn_roGetStageBuildFrames() const { return m_oStageBuildFrames; }
    // The period after which the GPU device shows the loading frame again while a build shows
    // none.
    static constexpr double s_dHeldFramePeriod = 0.2;
    // The wind of the built stage's grass, handed to the drawing (null without grass).
    Scene_CTimeController* m_fn_poGetGrassController() const { return m_spGrassController.get(); }
    // Shows the race: the stage built, the race client made on it (on the client database
    // without one given) and the race set running.
    void m_fn_vStartClient(DBS_CDatabaseData* _poDatabase);
    // The race client and the built stage let go (the race path too when no race runs on it).
    void m_fn_vStopClient() override;
    // Ends the race on the game's side: the stage day closed, its results to the manager when
    // the race stopped (_bWithResults), the race deleted, "NotifyRaceStop" to the scripts
    // (_bNotifyScripts). Called when the race stops, when none could be made and when the
    // game leaves it.
    void m_fn_vInRaceServerEnded(bool _bNotifyScripts, bool _bWithResults);
    // Empties the game database (its users told) and the menus' copy.
    void m_fn_vReleaseServerDatabases();
    // Replaces the manager by a new one of the mode; only the mode is used.
    void m_fn_vCreateGameManager(int _iMode);
    int m_fn_iGetGameStageID();
    int m_fn_iGetGameRaceID();
    bool m_fn_bIsLadder() const { return m_bLadder != 0; }

    // Whether a screenshot waits for the world's next render.
    bool m_fn_bIsScreenshotRequested() const { return m_bScreenshotRequested; }

    // GameManager_IGame.
    DBS_CManager* m_fn_poGetDatabaseManager() override { return m_oServices.m_poDatabaseManager; }
    DBS_CDatabaseData* m_fn_poGetServerDatabase() override { return m_oServices.m_poServerDatabase; }
    void m_fn_vSetServerDatabase(DBS_CDatabaseData* _poDatabase) override;
    DBS_CDatabaseData* m_fn_poGetClientDatabase() override { return m_oServices.m_poClientDatabase; }
    void m_fn_vSetClientDatabase(DBS_CDatabaseData* _poDatabase) override;
    DBS_CDatabaseData* m_fn_poGetLocalDatabase() override { return m_oServices.m_poLocalDatabase; }
    GM2_CGameManager_Abstract* m_fn_poGetGameManager() override { return m_poGameManager.get(); }
    std::unique_ptr<GM2_CGameManager_Abstract> m_fn_poNewGameManager(int _iMode) override;
    void m_fn_vSetGameManager(std::unique_ptr<GM2_CGameManager_Abstract> _poManager) override;
    int m_fn_iGetState() override { return m_iState; }
    int m_fn_iDoAction(int _iAction) override;
    bool m_fn_bHasRaceServer() override { return m_poInRaceServer != nullptr; }
    // The sprint-bonus rules of the race last loaded.
    GM2_CBonusSprint& m_fn_roGetSprintBonus() override { return m_oStageDay.m_fn_roGetSprintBonus(); }
    // Whether the stage file's scrambled digest is the expected text, all 32 bytes of it; a file
    // that cannot be opened fails.
    bool m_fn_bCheckLadderMd5(const char* _szStageFile, const char* _szDigest) override;
    // The digest text scrambled by the stage checksums' key into _szOut (33 bytes: 32 and a zero).
    static void fn_vGetModifiedChecksum(const char* _szDigest, char* _szOut);
    void m_fn_vRequestExit() override;
    void m_fn_vRunTimeStep() override;
    void m_fn_vCallScript(const char* _szName, std::span<const Net_CArgument> _aoArguments) override;
    void m_fn_vSetCursorImage(const char* _szImage) override;
    void m_fn_vAutodetectOptions(bool _bReadXml) override;
    void m_fn_vReadGraphicConfig(bool _bReadXml) override;
    bool m_fn_bAllowNeverStop() override { return m_oServices.m_bAllowNeverStop; }
    void m_fn_vRequestScreenshot() override { m_bScreenshotRequested = true; }
    int m_fn_iDrawStageProfile(const char* _szStageFile, int _iTexture) override;
    void m_fn_vDrawRaceProfile(int _iTexture) override;
    int m_fn_iGetMenuMapTexture(int _iMapHandle) override;
    // The journal pictures the world saved since the count was last reset.
    int m_fn_iGetNumJournalPictures() override;
    void m_fn_vSendStartGameToGameCenter() override;
    void m_fn_vDebugCareer(int _iDay, int _iMonth, int _iYear) override;
    bool m_fn_bIsBuildingStage() override { return g_bBuildingStage; }
    bool m_fn_bIsPlainScene() override { return m_bPlainScene; }
    bool m_fn_bReloadRace() override { return m_oServices.m_bReloadRace; }
    // What the race screens' natives reach of the race shown and of the 3D world.
    IRC2_CRace_Abstract* m_fn_poGetRaceClient() override { return m_poInRaceClient.get(); }
    void m_fn_vStartClient() override { m_fn_vStartClient(nullptr); }
    bool m_fn_bHasGameWorld() override;
    float m_fn_fGetFramesPerSecond() override;
    Scene_CNode* m_fn_poGetWorldRoot() override;
    World_SBuiltStage* m_fn_poGetBuiltStage() override;
    void m_fn_vLoadMenuMapTexture(int _iMapHandle, const char* _szFile) override;
    // The console's switches: shadows on and off, the graphic configuration read again as at
    // start-up, the rendering context's post-process switch. The shader library has nothing to
    // flush: its programs are made once from the shaders' sources.
    void m_fn_vToggleShadows() override;
    void m_fn_vReloadGraphicConfigFile() override { m_fn_vReadGraphicConfig(true); }
    void m_fn_vTogglePostProcess() override;

    // ---- The launcher's link (a network game hosted here) ---------------------------------------
    // The link, owned by the game object from then on (null: none).
    void m_fn_vSetGameCenterLink(std::unique_ptr<VabGameCenter> _poLink);
    VabGameCenter* m_fn_poGetGameCenterLink() const { return m_poGameCenterLink.get(); }
    // The fixed step's part: the launcher is refreshed every s_fGameCenterRefresh seconds.
    void m_fn_vStepGameCenterLink(float _fStep);

    // ---- The options (GameVazuvavOptions.cpp) -------------------------------------------------------
    // The option's current value, or its default while the current value is below 0.
    float m_fn_fGetOption(int _iId);
    // Every option's value and text saved, and restored.
    void m_fn_vPushOptions();
    void m_fn_vPopOptions();
    // The language file, "StageBuilder.xml" and "Options.xml" into the options table.
    void m_fn_vReadOptions();
    // The options table into "Options.xml".
    void m_fn_vWriteOptions();
    // The largest video memory of the display adapters, in MB, rounded up as the detection
    // expects; 0 when the machine does not say.
    unsigned m_fn_uGetVideoMemoryMB();
    // The machine the option pass adapts to: the platform's report, or the figures given here
    // (none: the platform's again).
    App_SMachineFigures m_fn_oGetMachineFigures();
    // What the display and its driver say of themselves, asked once of the renderer services.
    const Plat_SDisplayProbe& m_fn_roProbeDisplay();
    // Each option read from the files brought within what it may hold (the window within the
    // desktop), reported once; true when one was changed.
    bool m_fn_bBoundOptions();
    // The levels brought within what a card of that much video memory draws; the changes made,
    // named for the log ("" when none).
    std::string m_fn_strLimitToVideoMemory(unsigned _uiVram);
    void m_fn_vSetMachineFigures(const App_SMachineFigures* _poFigures);

    // ---- The renderer, the sound device and the 3D world (GameVazuvavRenderer.cpp) -------------------
    // What the renderer is asked for: the window, its size and flags, the graphic settings.
    struct SRendererRequest
    {
        Plat_HWindow m_hWindow = nullptr;
        unsigned m_uiFlags = 0; // 36 full screen, 32 in a window
        // From the graphic configuration: the adapter, the frame's bits (16 or 32) and, in full
        // screen only, the multisample count.
        struct SSettings
        {
            int m_iAdapter = 0;
            bool m_bFullscreen = false;
            int m_iWidth = 640;
            int m_iHeight = 480;
            int m_iBitDepth = 32;
            int m_iMultisamples = 0;
        } m_oSettings;
    };
    // What the program hands the renderer's start: how the renderer and the sound output of the
    // system are made (the executable links the real ones), and how the process ends at once.
    struct SRendererServices
    {
        // The renderer on the window; null when the card or its driver refuses.
        std::function<std::unique_ptr<Plat_CGpuDevice>(const SRendererRequest&)> m_fnCreateRenderer;
        // The system's sound output; null when there is none.
        std::function<std::unique_ptr<Plat_CSoundOutput>()> m_fnCreateSoundOutput;
        // Ends the process with the status, nothing shut down (none: std::_Exit).
        std::function<void(int)> m_fnExit;
        // What the display and its driver say of themselves before the window is made (none:
        // nothing is known, as without a display).
        std::function<Plat_SDisplayProbe()> m_fnProbeDisplay;
        // The graphic configuration and options files (empty: the profile's "Config/" ones).
        std::string m_strGraphicConfigFile;
        std::string m_strOptionsFile;
    };
    void m_fn_vSetRendererServices(SRendererServices _oServices);
    // The sound device on the window's behalf (the silent one when muted or when the system's
    // cannot start), then its natives registered; false when one existed already.
    bool m_fn_bInitSound(Plat_HWindow _hWindow, bool _bMute);
    // The 3D side: the renderer from the graphic configuration (the process ends with -1 when
    // none can be made, autodetection asked for the next start), the cursor, the world, the
    // draw device's renderer and the display tables. False when the world cannot be made.
    bool m_fn_bCheckGpuAndCreateRenderer();
    // The local database's adapters, their 32-bit modes of the sizes the options offer, and
    // their multisampling levels, emptied and filled again.
    void m_fn_vFillDisplayTables();
    // "autodetect" set to 1 in the options file, written through a temporary file.
    void m_fn_vSetAutodetectOnNextStart();
    void m_fn_vStartStageBuilderResources();
    // The debug overlay (GFDebug) made after the renderer, and let go before it.
    void m_fn_vCreateDebugOverlay(int _iFlags);
    void m_fn_vReleaseDebugOverlay();
    Sound_Multi_API* m_fn_poGetSoundDevice() { return m_poSoundDevice.get(); }
    Plat_CGpuDevice* m_fn_poGetRenderer() { return m_poRenderer.get(); }
    // The scene renderer made on the renderer's device (null before it).
    Render_CRenderer* m_fn_poGetSceneRenderer() { return m_poSceneRenderer.get(); }
    // The graphic configuration read again from "GraphicConfig.xml" into the program's context,
    // which the game keeps until it goes.
    const GFContext& m_fn_roReadGraphicContext();
    GameWorld* m_fn_poGetWorld() { return m_poWorld.get(); }
    // The multisample count the renderer was made with (the antialiasing option's value).
    int m_fn_iGetRendererSamples() const { return m_iRendererSamples; }

private:
    int m_fn_iOnActivateApp(int) { return 0; }
    // The world, the sound device and the renderer let go, the draw device and the frame first.
    void m_fn_vReleaseRenderer();
    std::string m_fn_strGetConfigFile(const std::string& _strGiven, const char* _szName) const;

    SRendererServices m_oRendererServices;
    std::unique_ptr<GFContext> m_poGraphicContext;
    std::unique_ptr<Plat_CGpuDevice> m_poRenderer;
    std::unique_ptr<Render_CRenderer> m_poSceneRenderer;
    std::unique_ptr<StageRenderHooks> m_poStageHooks;
    std::unique_ptr<Sound_Multi_API> m_poSoundDevice;
    std::unique_ptr<GameWorld> m_poWorld;
    int m_iRendererSamples = 0;

private:
    // The options' three answers connected, and their work.
    void m_fn_vConnectOptionSlots();
    float m_fn_fOnGetOption(int _iId) { return m_fn_fGetOption(_iId); }
    int m_fn_iOnPushOptions();
    int m_fn_iOnPopOptions();
    // Sets an option's current value (an id without a row changes nothing, reported).
    void m_fn_vSetOption(int _iId, float _fValue);
    // The language of option 27 from a name in "Options.xml" (null: none given).
    void m_fn_vChooseLanguage(const char* _szName);
    // The graphic options mirrored into "GraphicConfig.xml" and "StageBuilder.xml".
    void m_fn_vMirrorGraphicConfig();
    // The sound device's volumes from the options.
    void m_fn_vApplyVolumes();
    bool m_fn_bHasRenderer() const;

    // The database signals the program's services answer get the game object's databases.
    void m_fn_vPublishDatabases();
    void m_fn_vConnectSlots();
    // The native work of an action that changed the state.
    void m_fn_vDoActionWork(int _iAction, int _iLeftState, DBS_CDatabaseData* _poDatabase);
    // The calendar's start: its first day, the game initialised, its first and last stages (a
    // career turning the days up to its first), under the loading screen.
    void m_fn_vStartCalendar(DBS_CDatabaseData* _poDatabase);
    // Actions 7 and 42: a running race stopped without results, then the databases released.
    void m_fn_vStopGame();
    // Action 26: the current stage resolved without the 3D view. From the race watched in 3D
    // (the player left it) the race under way stops without results and its stage, opened when
    // the race started, is resolved from its start.
    void m_fn_vSimulateRace(DBS_CDatabaseData* _poDatabase, bool _bRaceLeft = false);
    // Action 39: the game's stage raced with the default settings; the scripts start its
    // client. The race runs on the game clock's fixed step until it stops.
    void m_fn_vStartRaceWithDefaults(DBS_CDatabaseData* _poDatabase);
    // Action 25: the game's stage raced with the player's race settings, the game database kept
    // for the replay first.
    void m_fn_vStartRace3D(DBS_CDatabaseData* _poDatabase);
    // Action 19: the debug race on the debug stage file, its server and client started at once.
    void m_fn_vLaunchDebugRace();
    // The race object of the stage made on the stage built, with those settings; a race left
    // over is stopped first, without results. Without a stage to race on or a race of the
    // stage's kind, the stage ends at once without results (the scripts told).
    struct SRaceRequest;
    void m_fn_vCreateRace(DBS_CDatabaseData* _poDatabase, int _iStage, const SRaceRequest& _roRequest);
    // A race left over stopped and let go without results (reported).
    void m_fn_vDropLeftoverRace();
    // The race client on the stage and race path given; one left over is let go first.
    void m_fn_vCreateClient(CStageData* _poStage, CRaceSpline* _poSpline, int _iStage, int _iStageType);
    // The stage's whole scene built under the world's root from the stage file, given the
    // weather's name, its grass's wind kept for the drawing; a scene whose route cannot be
    // raced on is reported, let go, and the stage raced as a game without a window races it.
    // Null, reported, when the file gives no stage.
    CStageData* m_fn_poBuildStageScene(const std::string& _strPath, const std::string& _strWeather);
    // Everything under the world's root let go (the stage's advertising surfaces, when one is
    // given, taken back first), and the grass's wind with it.
    void m_fn_vClearWorldRoot(CStageData* _poStage);
    // The built stage let go: its scene, then the stage file.
    void m_fn_vReleaseBuiltStage();
    // The world's root hidden (or shown again) while the scene below it changes; nothing
    // without a world.
    void m_fn_vHideWorldRoot(bool _bHidden);
    // The folder the replay database goes to, ending with '/'.
    std::string m_fn_strGetReplayFolder() const;
    // The race object let go: the scripts told first, then the race, its path when no race
    // needs it any more, the stage file and the tactics of a raced stage.
    void m_fn_vDeleteRace();
    // Runs an exported script function with integer arguments.
    void m_fn_vCallScriptInts(const char* _szName, std::initializer_list<int> _aiValues);
    // Runs an exported script function without arguments; false when the scripts have none of
    // that name, else its integer answer in *_piAnswer.
    bool m_fn_bCallScriptForInt(const char* _szName, int* _piAnswer);
    // The window's close waiting since the last pass, answered (m_fn_vOnWindowClose).
    void m_fn_vAnswerWindowClose();
    // The frame the renderer draws follows the window the player resized or maximised: the menus'
    // viewport and the GUI's layout take its size, and a window's size is kept in the options
    // for the next start.
    void m_fn_vFollowWindowSize();
    void m_fn_vKeepWindowSize(int _iWidth, int _iHeight);
    // The GUI message of a named event with its arguments.
    void m_fn_vSendGuiMessage(Net_CMessage& _roMessage);

    // Slot handlers.
    int m_fn_iOnSetLoadingMode(int _iMode);
    int m_fn_iOnUpdateProgress(int _iStep, int _iCount, float _fFrom, float _fTo, const char* _szText);
    int m_fn_iOnEndProgress();
    DBS_CDatabaseData* m_fn_poOnGetClientDatabase() { return m_oServices.m_poClientDatabase; }
    DBS_CDatabaseData* m_fn_poOnGetLocalDatabase() { return m_oServices.m_poLocalDatabase; }
    int m_fn_iOnSendEvent(int _iA, int _iB, int _iC, int _iD, const char* _szText);
    int m_fn_iOnSendEvent2(IRS2_CEventStackEntry* _poRecord);
    int m_fn_iOnSendEvent2ClientOnly(IRS2_CEventStackEntry* _poRecord);
    int m_fn_iOnSendSoundEvent(int _iSound, int _iValue);
    int m_fn_iOnIsLadder() { return m_bLadder; }
    int m_fn_iOnNotifyGameCenter();
    int m_fn_iOnGetGameRaceID() { return m_fn_iGetGameRaceID(); }
    int m_fn_iOnGetGameStageID() { return m_fn_iGetGameStageID(); }
    VabGameCenter* m_fn_poOnGetGameCenterLink() { return m_poGameCenterLink.get(); }
    int m_fn_iOnFrame(float _fDt);
    int m_fn_iOnMenusFrame(float);
    int m_fn_iOnPresentFrame(float);
    int m_fn_iOnKeyUp(unsigned _uiKey);
    int m_fn_iOnCameraFrame(float) { return 0; }
    // The cursor: the colour image shown over the render window.
    int m_fn_iOnSetCursor(int _iShow);
    int m_fn_iOnMouseMove(float _fX, float _fY);
    int m_fn_iOnSetCursorTexture(const char* _szImage);
    int m_fn_iOnDrawCursor(float _fDt);
    void m_fn_vReleaseCursor();

    // The clock first: its idle handler runs before the game's.
    GFTimeManager m_oTimeManager;
    App_CGameWindow m_oWindow;
    int m_bDestroying = 0;
    // The 19 answers, in connection order (the options' three are connected by the options).
    Reg_CSlot<int(int)> m_oSetLoadingModeSlot;
    Reg_CSlot<int(int, int, float, float, const char*)> m_oUpdateProgressSlot;
    Reg_CSlot<int()> m_oEndProgressSlot;
    Reg_CSlot<int()> m_oIdleSlot;
    Reg_CSlot<DBS_CDatabaseData*()> m_oGetClientDatabaseSlot;
    Reg_CSlot<DBS_CDatabaseData*()> m_oGetLocalDatabaseSlot;
    Reg_CSlot<int(int, int, int, int, const char*)> m_oSendEventSlot;
    Reg_CSlot<int(IRS2_CEventStackEntry*)> m_oSendEvent2Slot;
    Reg_CSlot<int(IRS2_CEventStackEntry*)> m_oSendEvent2ClientOnlySlot;
    Reg_CSlot<int(int, int)> m_oSendSoundEventSlot;
    Reg_CSlot<int()> m_oIsLadderSlot;
    Reg_CSlot<int()> m_oNotifyGameCenterSlot;
    Reg_CSlot<int(int)> m_oActivateAppSlot;
    Reg_CSlot<float(int)> m_oGetOptionSlot;
    Reg_CSlot<int()> m_oPushOptionsSlot;
    Reg_CSlot<int()> m_oPopOptionsSlot;
    Reg_CSlot<int()> m_oGetGameRaceIDSlot;
    Reg_CSlot<int()> m_oGetGameStageIDSlot;
    Reg_CSlot<VabGameCenter*()> m_oGetGameCenterLinkSlot;
    int m_iLoadingMode = 0;
    std::int32_t m_aiStateTable[s_iNumStates][s_iNumActions] = {};
    int m_iState = s_iInitialState;
    std::string m_szCursorImage;
    std::unique_ptr<VabGameCenter> m_poGameCenterLink;
    // The day of the stage raced: its race's rules, its pre-stage and its end.
    Session_CStageDay m_oStageDay;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poGameManager;
    std::unique_ptr<IRS2_CAbstractRace> m_poInRaceServer;
    // The view of the race, made by the scripts once the race exists (or by the debug race).
    std::unique_ptr<IRC2_CRace_Abstract> m_poInRaceClient;
    // The path a raced stage runs on (none for a resolved one); it outlives the race object.
    std::unique_ptr<CRaceSpline> m_poRaceSpline;
    // The debug race's own race path, kept until the next stage build or the game's end.
    std::unique_ptr<CRaceSpline> m_poDebugRaceSpline;
    // The wind of the built stage's grass, which the shadowed drawing updates (null without).
    Scene_TPointer<Scene_CTimeController> m_spGrassController;
    // The stage shown is raced in the plain landscape: its own scene gave no route to race on.
    bool m_bPlainScene = false;
    // The race object runs the tactics, registered for it.
    bool m_bTacticsRegistered = false;
    // The frame's draw, menus and present phases.
    Reg_CSlot<int(float)> m_oFrameSlot;
    Reg_CSlot<int(float)> m_oMenusSlot;
    Reg_CSlot<int(float)> m_oPresentSlot;
    Reg_CSlot<int(float)> m_oFixedStepSlot;
    int m_bLadder = 0;

    SServices m_oServices;
    // The camera controller's slot; the 3D world's controller answers it once it exists.
    Reg_CSlot<int(float)> m_oCameraSlot;
    Reg_CSlot<int(unsigned)> m_oKeyUpSlot;
    Reg_CSlot<int(int)> m_oSetCursorSlot;
    Reg_CSlot<int(float, float)> m_oMouseMoveSlot;
    Reg_CSlot<int(const char*)> m_oSetCursorTextureSlot;
    Reg_CSlot<int(float)> m_oDrawCursorSlot;
    // The pointer: the window's own, made from the cursor image (the system draws and moves it).
    std::unique_ptr<GFHardwareCursor> m_poCursor;
    // The object dictionaries on the framework's object queries, while the game exists.
    std::unique_ptr<GFDictionaries> m_poDictionaries;
    bool m_bWindowOpen = false;
    double m_dLastLoopPass = 0.0;
    // A close of the window waiting for the loop's next pass; a close that ends the program
    // once the next frame has run; the program ended by a close.
    bool m_bClosePending = false;
    bool m_bEndAfterFrame = false;
    bool m_bClosedByWindow = false;
    int m_iFramesPresented = 0;
    double m_dLastFrame = 0.0;
    double m_dGuiUpdateSeconds = 0.0;
    double m_dStageBuildSeconds = 0.0;
    Plat_SGpuHeldFrames m_oStageBuildFrames;
    // The script functions found missing, reported once each.
    std::set<std::string> m_setstrMissingScripts;
    // The stages the debug career races.
    std::unique_ptr<Session_CStageRunner> m_poStageRunner;
    bool m_bScreenshotRequested = false;
    int m_iNumJournalPictures = 0;
    // The machine figures given in place of the platform's report.
    bool m_bMachineFiguresGiven = false;
    App_SMachineFigures m_oMachineFigures;
    // The video memory the options were chosen for ("videomemory" of the options file): the
    // limits of a smaller card apply once, the player's own levels are kept on the same card.
    // 0: unknown, as in a file written before it was kept.
    unsigned m_uiOptionsVideoMemoryMB = 0;
    // The display's answer, asked once.
    bool m_bDisplayProbed = false;
    Plat_SDisplayProbe m_oDisplayProbe;
};
