// The program's start-up, main loop and shutdown. The start-up brings up, in this order, the
// profile's folders, the build's record, the run log with its banner, the script machine, the
// network and database managers with the local, server and client databases, the draw device,
// the menu engine and the GUI's window manager, and the script libraries (the standard, network,
// database, file and timer natives, then the game's: the game library, the race client's and
// the race server's); then the game object with the option pass, the graphic configuration and
// the main window, the launcher's link of a network host, the sound device and the renderer,
// the menus' viewport; then the scripts' start and the first action of the game. The shutdown
// releases the game object first, then the services it used, the log last.
//
// The program has a window unless the run is headless ("-headless", or a headless game): the
// executable installs the video device (a display that cannot be opened ends the run with its
// reason). The main loop is the window's; it ends when a script asks to quit
// (GameManager_ForceExit) or on a close of the window (Game_Vazuvav::m_fn_vOnWindowClose).
//
// Without a window the frame loop runs headless: each frame pumps the sockets, flushes the
// network manager and steps the script timers. It ends when a script asks to quit, or when
// nothing is left that could ever run a script again (no timer and no network object).
//
// With "-season" or "-career" the scripts' game start gives way to the headless game: the
// server database loads the installation's world ("OfficialRelease.cdb"), and each frame also
// plays one game step, until the game is over; "-out" then saves the game database.
#pragma once

#include "app/CommandLine.h"
#include "app/GameVazuvav.h"
#include "game/HeadlessGame.h"
#include "app/ModuleList.h"
#include "app/ProgramParts.h"
#include "core/signal/Slot.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Svc_CGameServices;
class DBS_CManager;
class DBS_CDatabaseData;
class DBS_ScriptLibrary;
class Gui_CGameDevice;
class Menu_CEngine;
class GameManager_Library;
class Game_Vazuvav;
class InRaceClient_Library;
class IRS2_Library;
class Gui_CVMManager;
class Gui_CShell;
class Menu_CVMLib;
class Gui_CWindowManager;
class App_CWindowManagerGui;
class Mem_CBlock;
class Net_CArgument;
class Net_CLibrary;
class Net_CManager;
class Sound_Multi_API;
class Timer_CLibrary;
class VM_CParser;
class VM_CStandardLibrary;
class VM_CStdio;

// Where the program finds what it ships.
struct App_SInstall
{
    std::string m_strProductName = "Vazuvav";
    std::string m_strVersion;
    // The installation folder, ending with '/': "UserHome/AppData/Local.cdb" and "Database/";
    // and how it was found, for the run log.
    std::string m_strInstallFolder;
    std::string m_strInstallHow;
    // The script project and the folders its includes are searched in.
    std::vector<std::string> m_astrIncludeDirectories;
    std::string m_strProjectFile;
};

// Where the local database of a run came from.
enum App_ELocalDatabase
{
    App_eLocalDatabase_None = 0,     // nothing loaded: the database is empty and never saved over the file
    App_eLocalDatabase_Profile = 1,  // the player's file
    App_eLocalDatabase_Backup = 2,   // the player's file was refused: its "~" backup
    App_eLocalDatabase_Shipped = 3,  // neither: the shipped copy
};

// What a run did, for the program's closing summary.
struct App_SRunReport
{
    // Why the run could not start on the profile (it cannot be made, or another program has
    // it); empty when it could.
    std::string m_strProfileProblem;
    std::string m_strLogFile;
    std::string m_strCompiledFile;
    bool m_bScriptsReady = false;
    bool m_bScriptsFromMemory = false; // compiled, not written: the program runs from memory
    App_ELocalDatabase m_eLocalDatabase = App_eLocalDatabase_None;
    // The local database file, and the copy of it kept when it was refused (empty when none).
    std::string m_strLocalDatabase;
    std::string m_strDamagedCopy;
    int m_iFailedSaves = 0;
    int m_iFrames = 0;
    int m_iAbandonedScriptCalls = 0;
    // The main loop ended on a request to quit: the scripts', or the window's close that the
    // scripts asked nothing for (m_bClosedByWindow).
    bool m_bQuitByScript = false;
    bool m_bClosedByWindow = false;

    // Whether the run had its window, and why the windowed start-up stopped (empty when it did not).
    bool m_bWindow = false;
    std::string m_strStartProblem;

    // The headless game: why it could not be played (empty when it was), what it did, and
    // whether the "-out" database was written.
    std::string m_strGameProblem;
    Session_SGameSummary m_oGame;
    bool m_bOutSaved = false;
};

class App_CCoreRuntime
{
public:
    App_CCoreRuntime(const App_SCommandLine& _roCommandLine, const App_SInstall& _roInstall);
    // How the game object makes the system's renderer and sound output (the program links the
    // real ones); without them a windowed run has neither.
    void m_fn_vSetRendererServices(Game_Vazuvav::SRendererServices _oServices) { m_oRendererServices = std::move(_oServices); }
    // Told of the running program's parts before the main loop, and with null after it.
    void m_fn_vSetObserver(std::function<void(const App_SProgramParts*)> _fnObserver) { m_fnObserver = std::move(_fnObserver); }
    // Whether a run of the line has a window: not "-headless", nor a headless game.
    static bool s_fn_bHasWindow(const App_SCommandLine& _roCommandLine);
    ~App_CCoreRuntime();
    App_CCoreRuntime(const App_CCoreRuntime&) = delete;
    App_CCoreRuntime& operator=(const App_CCoreRuntime&) = delete;

    // The whole run: start-up, script start, frame loop, script end, shutdown. The exit code.
    int m_fn_iRun();
    const App_SRunReport& m_fn_roGetReport() const { return m_oReport; }

private:
    void m_fn_vStartLog();
    // False when the run cannot go on (a failed compile asked to exit, or no script program),
    // with the run's exit code in m_iExitCode.
    bool m_fn_bStartScripts();
    void m_fn_vStartDatabases();
    // The player's local database; when it is refused its backup, then the shipped copy. A
    // refused file is kept as "<file>.damaged".
    void m_fn_vLoadLocalDatabase();
    // The modules' natives, checked against what the script program declares.
    void m_fn_vLinkNatives();
    void m_fn_vStartGame();
    // The world database and the headless game on it; false, with the problem in the report,
    // when either cannot start.
    bool m_fn_bStartHeadlessGame();
    // The game object over the databases, handed to the game library.
    void m_fn_vCreateGame();
    // The option pass, the graphic configuration and the main window; false (the reason in the
    // report) when the display gives no window.
    bool m_fn_bOpenWindow();
    // The sound device, then the renderer; false when the renderer cannot start.
    bool m_fn_bStartDevices();
    // The menus' viewport over the whole frame, the menu engine and the GUI on the window.
    void m_fn_vStartMenus();
    // The game's first action, as the line asks.
    void m_fn_vFirstAction();
    // The window's idle pass: the sockets' events.
    int m_fn_iOnIdle();
    // One frame: the sockets' events (waiting at most _iWaitMs for them), the network queue
    // sent (unless a script's progress loop holds it) and the script timers.
    void m_fn_vRunFrame(int _iWaitMs);
    void m_fn_vRunFrames();
    void m_fn_vEndGame();
    // The game database the headless game leaves, in the "-out" file.
    void m_fn_vSaveOutDatabase();
    // Runs an exported script function with its arguments, ignoring its result.
    void m_fn_vCall(const char* _szName, const std::vector<Net_CArgument>& _aoArguments);

    App_SCommandLine m_oCommandLine;
    App_SInstall m_oInstall;
    App_SRunReport m_oReport;
    int m_iExitCode = 0;
    const bool m_bWindow;

    std::unique_ptr<VM_CParser> m_poParser;
    std::unique_ptr<Net_CManager> m_poNetManager;
    std::unique_ptr<DBS_CManager> m_poDatabaseManager;
    int m_iLocalDatabase = -1;
    int m_iServerDatabase = -1;
    int m_iClientDatabase = -1;
    // The game object's answers to the rules' signals (the databases...), until it exists.
    std::unique_ptr<Svc_CGameServices> m_poGameServices;
    // The window's drawing: the draw device and the menu engine (none without a window).
    std::unique_ptr<Gui_CGameDevice> m_poDrawDevice;
    std::unique_ptr<Menu_CEngine> m_poMenuEngine;
    std::unique_ptr<Mem_CBlock> m_poStdioBlock;
    std::unique_ptr<VM_CStandardLibrary> m_poStandardLibrary;
    std::unique_ptr<Net_CLibrary> m_poNetLibrary;
    std::unique_ptr<DBS_ScriptLibrary> m_poDatabaseLibrary;
    std::unique_ptr<VM_CStdio> m_poStdio;
    std::unique_ptr<Timer_CLibrary> m_poTimerLibrary;
    std::unique_ptr<Gui_CWindowManager> m_poGuiManager;
    // The GUI manager as the game object sees it.
    std::unique_ptr<App_CWindowManagerGui> m_poGameGui;
    std::unique_ptr<Gui_CVMManager> m_poGui;
    std::unique_ptr<Menu_CVMLib> m_poMenuLibrary;
    std::unique_ptr<Gui_CShell> m_poShell;
    std::unique_ptr<GameManager_Library> m_poGameLibrary;
    std::unique_ptr<InRaceClient_Library> m_poClientLibrary;
    std::unique_ptr<IRS2_Library> m_poRaceLibrary;
    // The silent sound device: the program without a window opens no sound output.
    std::unique_ptr<Sound_Multi_API> m_poSound;
    std::unique_ptr<Game_Vazuvav> m_poGame;
    Game_Vazuvav::SRendererServices m_oRendererServices;
    std::function<void(const App_SProgramParts*)> m_fnObserver;
    bool m_bInFrame = false;
    // The installation files noted as unloaded that the player was told of.
    std::size_t m_uiToldFiles = 0;
    Reg_CSlot<int()> m_oIdleSlot;
    std::unique_ptr<Session_CHeadlessGame> m_poHeadlessGame;

    // Declared last: its stops still reach every service above when it goes.
    App_CModuleList m_oModules;
    // The game object and what it starts on the window, stopped before the services above.
    App_CModuleList m_oGameModules;
};
