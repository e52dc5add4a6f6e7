// Start-up, frame loop and shutdown of the core services, the script machine and the
// databases, in the game's order: the start-up is one list of modules, the shutdown that list
// backwards.
#include "app/CoreRuntime.h"

#include "app/GameGui.h"
#include "app/GameVazuvav.h"
#include "natives/manager/GameLibrary.h"
#include "services/GameServices.h"
#include "services/ResourceManager.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/memory/MemBlock.h"
#include "core/memory/MemManager.h"
#include "natives/core/NetLibrary.h"
#include "natives/core/TimerLibrary.h"
#include "core/net/NetManager.h"
#include "core/tools/Random.h"
#include "core/value/NetArgument.h"
#include "database/DatabaseData.h"
#include "database/Manager.h"
#include "natives/database/ScriptLibrary.h"
#include "gui/WindowManager.h"
#include "natives/gui/MenuVMLib.h"
#include "natives/gui/ShellLibrary.h"
#include "natives/gui/VMManager.h"
#include "gui/Shell.h"
#include "platform/FileSystem.h"
#include "natives/race/ClientLibrary.h"
#include "natives/race/RaceLibrary.h"
#include "natives/sound/SoundLibrary.h"
#include "framework/sound/SoundMultiApi.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/lib/StandardLibrary.h"
#include "script/lib/Stdio.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <algorithm>
#include <functional>

namespace {

// The game's network port, handed to the scripts.
constexpr int g_iGamePort = 3032;
// The script machine's sizes: code bytes, heap slots, stack slots.
constexpr std::uint32_t g_uiCodeSize = 0x140000;
constexpr std::uint32_t g_uiHeapSize = 0x4000;
constexpr std::uint32_t g_uiStackSize = 4096;
constexpr int g_iNumScriptTimers = 8;
// The variables and markups the menu texts may name.
constexpr int g_iNumShellVariables = 300;
constexpr int g_iStdioBlockSize = 2 * 1024 * 1024;
// How long a frame waits for socket events when nothing else is due, in milliseconds.
constexpr int g_iFrameWaitMs = 2;

// The script functions that native code calls by name: the optimise mode keeps them alive.
const std::vector<std::string> g_astrExportNames = {
    "SendSoundEvent", "SendEvent", "SendEvent2", "NotifyRaceStop", "GameManager_FireStateLeave",
    "GameManager_FireStateEnter", "GameManager_FireDoAction", "CreateLocalDatabaseJoins", "DI5Constructor",
    "SetGameSaveToLoad", "DI5Destructor", "DestroyLocalDatabaseJoins",
};

// A start step that never stops the run.
std::function<bool()> fnAlways(std::function<void()> _fnStep)
{
    return [_fnStep] {
        _fnStep();
        return true;
    };
}

} // namespace

App_CCoreRuntime::App_CCoreRuntime(const App_SCommandLine& _roCommandLine, const App_SInstall& _roInstall)
    : m_oCommandLine(_roCommandLine), m_oInstall(_roInstall),
      // The services in the game's start-up order; the shutdown runs the list backwards.
      m_oModules({
          // The memory manager: the named blocks of every later module register with it.
          {fnAlways([this] { Mem_fnGetManager().m_fn_vInit(m_oInstall.m_strProductName.c_str()); }), nullptr, nullptr},
          // The profile's folders, which hold the log: destroyed only once the log has ended.
          {[this] {
               RessourceManager::m_fn_vCreate(m_oInstall.m_strProductName, m_oCommandLine.m_bLocalData,
                                              m_oInstall.m_strInstallFolder);
               RessourceManager::m_fn_poGetSingleton()->m_fn_vInit();
               m_oReport.m_strProfileProblem = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetProblem();
               if (m_oReport.m_strProfileProblem.empty())
                   return true;
               m_iExitCode = 1;
               return false;
           },
           nullptr, [] { RessourceManager::m_fn_vDestroy(); }},
          // The run's seed, or the clock, for every generator the run makes.
          {fnAlways([this] {
               if (m_oCommandLine.m_bSeed)
                   CRandom_fnSetRunSeed(m_oCommandLine.m_uiSeed);
               Basic_fnSRand(CRandom_fnGetClockSeed());
           }),
           nullptr, [] { CRandom_fnClearRunSeed(); }},
          {fnAlways([this] { m_fn_vStartLog(); }), nullptr,
           [] {
               if (!Log_fnIsStarted())
                   return;
               Log_fnFlush();
               Log_fnEnd();
           }},
          // Nothing to start: placed here so that, while the log still runs, it checks that every
          // module below closed the named blocks it opened.
          {nullptr, nullptr, [] { Mem_fnGetManager().m_fn_vCheckAtExit(); }},
          // The script machine and the standard natives.
          {[this] { return m_fn_bStartScripts(); },
           [this] { m_poStandardLibrary = std::make_unique<VM_CStandardLibrary>(m_poParser.get()); },
           [this] {
               m_poStandardLibrary.reset();
               m_poParser.reset();
           }},
          // The network and database managers and their natives.
          {fnAlways([this] { m_fn_vStartDatabases(); }),
           [this] {
               m_poNetLibrary = std::make_unique<Net_CLibrary>(m_poParser.get(), m_poNetManager.get());
               m_poDatabaseLibrary = std::make_unique<DBS_ScriptLibrary>(m_poParser.get(), m_poDatabaseManager.get());
           },
           [this] {
               m_poDatabaseLibrary.reset();
               m_poNetLibrary.reset();
               m_poGameServices.reset();
               m_poDatabaseManager.reset();
               m_poNetManager.reset();
           }},
          // The file natives and the block their buffers come from.
          {nullptr,
           [this] {
               m_poStdioBlock = std::make_unique<Mem_CBlock>(MEM_eBlockMode_WithFree, g_iStdioBlockSize, "StdioLib block");
               m_poStdio = std::make_unique<VM_CStdio>(m_poParser.get(), m_poStdioBlock.get());
           },
           [this] {
               m_poStdio.reset();
               m_poStdioBlock.reset();
           }},
          {nullptr,
           [this] {
               m_poTimerLibrary = std::make_unique<Timer_CLibrary>(g_iNumScriptTimers);
               Timer_CLibrary::m_fn_vRegisterNatives(m_poParser.get(), m_poTimerLibrary.get());
           },
           [this] { m_poTimerLibrary.reset(); }},
          // The GUI's window manager (no window yet) and its script library over its pools.
          {nullptr,
           [this] {
               m_poGuiManager = std::make_unique<Gui_CWindowManager>(0);
               m_poGameGui = std::make_unique<App_CWindowManagerGui>(*m_poGuiManager);
               m_poGui = std::make_unique<Gui_CVMManager>(m_poParser.get(), m_poGuiManager.get());
           },
           // The manager first: its components' Destroy handlers still run on the interfaces
           // the library keeps.
           [this] {
               m_poGameGui.reset();
               m_poGuiManager.reset();
               m_poGui.reset();
           }},
          // The menu scripts' library, which works once it is given a menu engine, and the
          // shell that builds their texts.
          {nullptr,
           [this] {
               m_poMenuLibrary = std::make_unique<Menu_CVMLib>();
               m_poMenuLibrary->m_fn_vRegister(m_poParser.get());
               m_poShell = std::make_unique<Gui_CShell>(g_iNumShellVariables);
               Gui_fnRegisterShell(m_poParser.get(), m_poShell.get());
           },
           [this] {
               m_poShell.reset();
               m_poMenuLibrary.reset();
           }},
          {nullptr, [this] { m_poGameLibrary = std::make_unique<GameManager_Library>(m_poParser.get()); },
           [this] { m_poGameLibrary.reset(); }},
          // The race client's natives, then the race server's: they act on no race until one is
          // set.
          {nullptr, [this] { m_poClientLibrary = std::make_unique<InRaceClient_Library>(m_poParser.get()); },
           [this] { m_poClientLibrary.reset(); }},
          {nullptr, [this] { m_poRaceLibrary = std::make_unique<IRS2_Library>(m_poParser.get()); },
           [this] { m_poRaceLibrary.reset(); }},
          // The sound device: without a window there is no sound output, so the silent device,
          // whose natives answer neutrally.
          {fnAlways([this] {
               Log_fnWriteLine("Create fake sound device");
               m_poSound = std::make_unique<Sound_Multi_API>(nullptr);
           }),
           [this] { Sound_fnRegisterScriptFunctions(m_poParser.get(), m_poSound.get()); },
           [this] { m_poSound.reset(); }},
          // The game object, over the databases, once every library is registered: the game
          // library gets it before any script runs.
          {nullptr, [this] { m_fn_vCreateGame(); },
           [this] {
               if (m_poGameLibrary != nullptr)
                   m_poGameLibrary->m_fn_vSetGame(nullptr);
               Game_Vazuvav::m_fn_vShutdown(m_poGame);
           }},
      })
{
}

App_CCoreRuntime::~App_CCoreRuntime()
{
    // The game managers go before the services they answer through and the databases they hold.
    m_poHeadlessGame.reset();
    m_oModules.m_fn_vStop();
}

int App_CCoreRuntime::m_fn_iRun()
{
    const bool bGame = m_oCommandLine.m_eGame != App_eGame_None;
    // A game run goes on after a report and keeps every report in the log, as "-noassert".
    Basic_fnSetAssertMode(bGame && m_oCommandLine.m_iAssertMode == Assert_eMode_Off ? Assert_eMode_Log
                                                                                     : m_oCommandLine.m_iAssertMode);
    Basic_fnSetWarningMode(Assert_eMode_Off);
    Basic_fnSetOption(Basic_eOption_Console, m_oCommandLine.m_bConsole ? 1 : 0);
    Basic_fnSetOption(Basic_eOption_Debug, m_oCommandLine.m_bDebug ? 1 : 0);
    App_fnSetGameSwitches(App_fnGetGameSwitchesOf(m_oCommandLine));

    if (!m_oModules.m_fn_bStart())
        return m_iExitCode;
    m_fn_vLinkNatives();
    m_fn_vStartGame();
    m_fn_vRunFrames();
    m_fn_vEndGame();

    m_oReport.m_iAbandonedScriptCalls = m_poParser->GetMemory()->GetNumAbandonedCalls();
    m_oReport.m_iFailedSaves = m_poDatabaseLibrary->m_fn_iGetNumFailedSaves();
    // The player's progress lost its way (the database fell back to the shipped copy, or a save
    // wrote nothing) or a script failed: the run ends in an error.
    const bool bLocalDatabaseKept = m_oReport.m_eLocalDatabase == App_eLocalDatabase_Profile ||
                                    m_oReport.m_eLocalDatabase == App_eLocalDatabase_Backup;
    if (!bLocalDatabaseKept || m_oReport.m_iFailedSaves > 0 || m_oReport.m_iAbandonedScriptCalls > 0)
        return 1;
    // A game ends by playing to its end (and saving what "-out" asks), the scripts' tour by
    // the scripts' quitting.
    if (bGame)
        return m_oReport.m_strGameProblem.empty() && m_oReport.m_oGame.m_bFinished &&
                       (m_oCommandLine.m_strOutDatabase.empty() || m_oReport.m_bOutSaved)
                   ? 0
                   : 1;
    return m_oReport.m_bQuitByScript ? 0 : 1;
}

void App_CCoreRuntime::m_fn_vStartLog()
{
    const std::string strAppData = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetAppDataFolder();
    Log_fnStart(strAppData + m_oInstall.m_strProductName, Log_eMode_OpenPerWrite, 128);
    Basic_fnSetTraceMask(0xFFFFFFFFu);
    m_oReport.m_strLogFile = Log_fnGetFileName();

    const std::string strStars(77, '*');
    Log_fnText(strStars);
    Log_fnText("GAME VERSION   = " + m_oInstall.m_strVersion);
    Log_fnText("PRODUCT NAME   = " + m_oInstall.m_strProductName);
    Log_fnText(std::string("BUILD DATE     = ") + __DATE__);
    Log_fnText("COMMAND LINE   = " + m_oCommandLine.m_strRaw);
    Log_fnText(strStars);
    for (const std::string& rstrNote : RessourceManager::m_fn_poGetSingleton()->m_fn_roGetNotes())
        Log_fnText("Profile: " + rstrNote);
}

bool App_CCoreRuntime::m_fn_bStartScripts()
{
    Log_fnIndent("Scripts");
    VM_CScriptCompiler::s_fn_vInstall();
    m_poParser = std::make_unique<VM_CParser>();
    const std::string strCompiledFile = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetAppDataFolder() +
                                        (m_oCommandLine.m_bDebugCompile ? "ORVDebug.cxe" : "ORV.cxe");
    const int iInit = m_poParser->Init(
        m_oInstall.m_astrIncludeDirectories, m_oInstall.m_strProjectFile.c_str(), strCompiledFile.c_str(),
        g_uiCodeSize, g_uiHeapSize, g_uiStackSize, m_oCommandLine.m_bForceCompile ? 1 : 0,
        m_oCommandLine.m_bDebugCompile ? 1 : 0, 0, m_oCommandLine.m_bOptimizeCompile ? 0 : 1,
        m_oCommandLine.m_bOptimizeCompile ? 1 : 0, m_oCommandLine.m_bOptimizeCompile ? &g_astrExportNames : nullptr);
    m_oReport.m_strCompiledFile = m_poParser->GetCompiledFile();
    Log_fnUndent("Scripts ok");

    if (m_oCommandLine.m_bCompileAndExit)
    {
        m_iExitCode = iInit == 1 ? 0 : 1;
        return false;
    }
    // Without a window nothing could ever call a script of an empty program: say so and end.
    const VM_CInterface* poExports = m_poParser->GetMemory()->GetExportInterface();
    if (iInit != 1 || poExports == nullptr || poExports->GetNumMessages() == 0)
    {
        Log_fnText("No script program to run: the scripts neither compiled nor loaded.");
        m_iExitCode = 1;
        return false;
    }
    m_oReport.m_bScriptsReady = true;
    if (!m_oCommandLine.m_strDebugRaceScriptArgument.empty())
        m_fn_vCall("fnLaunchDebugRace_Init", {Net_fnText(m_oCommandLine.m_strDebugRaceScriptArgument)});
    return true;
}

void App_CCoreRuntime::m_fn_vStartDatabases()
{
    Log_fnIndent("Databases");
    m_poNetManager = std::make_unique<Net_CManager>();
    m_poNetManager->m_fn_vSetReceiveFolder(
        (RessourceManager::m_fn_poGetSingleton()->m_fn_strGetDocumentsFolder() + "Database/Downloaded/").c_str());
    m_poDatabaseManager = std::make_unique<DBS_CManager>(m_poNetManager.get());
    m_iLocalDatabase = m_poDatabaseManager->CreateDatabase("DATABASE_LOCAL");
    m_iServerDatabase = m_poDatabaseManager->CreateDatabase("DATABASE_SERVER");
    m_iClientDatabase = m_poDatabaseManager->CreateDatabase("DATABASE_CLIENT");
    m_poGameServices = std::make_unique<App_CGameServices>();
    m_poGameServices->m_fn_vSetDatabases(m_poDatabaseManager->GetDatabaseData(m_iServerDatabase),
                                         m_poDatabaseManager->GetDatabaseData(m_iLocalDatabase),
                                         m_poDatabaseManager->GetDatabaseData(m_iClientDatabase));
    m_fn_vLoadLocalDatabase();
    Log_fnUndent("Databases ok");
}

void App_CCoreRuntime::m_fn_vLoadLocalDatabase()
{
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    DBS_CDatabaseData* poLocal = m_poDatabaseManager->GetDatabaseData(m_iLocalDatabase);
    m_oReport.m_strLocalDatabase = poResources->m_fn_strGetDatabasePath("local.cdb");
    const char* szLocal = m_oReport.m_strLocalDatabase.c_str();
    const bool bLoaded = poLocal->Load(szLocal);
    // The player's file was there and refused: a copy is kept before anything saves over it.
    const std::vector<std::string> astrRefused = poLocal->GetRefusedFiles();
    const bool bRefused = std::find(astrRefused.begin(), astrRefused.end(), m_oReport.m_strLocalDatabase) != astrRefused.end();
    if (bRefused && poResources->m_fn_bKeepDamagedFile(m_oReport.m_strLocalDatabase))
        m_oReport.m_strDamagedCopy = Plat_fnResolvePath(m_oReport.m_strLocalDatabase) + ".damaged";
    if (bLoaded)
    {
        m_oReport.m_eLocalDatabase = bRefused ? App_eLocalDatabase_Backup : App_eLocalDatabase_Profile;
        if (bRefused)
            Log_fnText(std::string("The local database ") + szLocal + " was refused: its backup was loaded.");
        return;
    }
    // The shipped copy: the profile's pristine one, then the installation's.
    for (const std::string& rstrShipped : {poResources->m_fn_strGetAppDataFolder() + "OriginalLocal.cdb",
                                           poResources->m_fn_strGetShippedLocalDatabase()})
    {
        if (!poLocal->Load(rstrShipped.c_str()))
            continue;
        m_oReport.m_eLocalDatabase = App_eLocalDatabase_Shipped;
        Log_fnText(std::string("The local database ") + szLocal + " could not be loaded: the shipped copy " + rstrShipped +
                   " was loaded in its place.");
        return;
    }
    Log_fnText(std::string("The local database ") + szLocal + " could not be loaded, nor a shipped copy: it stays empty "
               "and is not saved over the file.");
}

void App_CCoreRuntime::m_fn_vLinkNatives()
{
    Log_fnIndent("Script libraries");
    m_oModules.m_fn_vLinkNatives();
    m_poParser->CheckExternalFunctionsLinked();
    // The fixed-index query slots the scripts use.
    m_poDatabaseManager->AllocObsoleteQueries(32);
    Log_fnUndent("Script libraries ok");
}

void App_CCoreRuntime::m_fn_vStartGame()
{
    m_fn_vCall("CreateLocalDatabaseJoins", {Net_fnInt(m_iLocalDatabase), Net_fnInt(m_iServerDatabase), Net_fnInt(m_iClientDatabase),
                                            Net_fnInt(m_oCommandLine.m_bEnglish ? 1 : 0)});
    if (m_oCommandLine.m_eGame != App_eGame_None)
    {
        m_fn_bStartHeadlessGame();
        return;
    }
    m_fn_vCall("DI5Constructor",
               {Net_fnInt(m_oCommandLine.m_bNetworkGame ? 1 : 0), Net_fnInt(m_oCommandLine.m_bHost ? 1 : 0), Net_fnInt(g_iGamePort),
                Net_fnText(m_oCommandLine.m_strJoinAddress), Net_fnText(m_oCommandLine.m_strLogin),
                Net_fnInt(m_oCommandLine.m_iMaxPlayers)});
    if (m_oCommandLine.m_bLadderSeason)
        m_fn_vCall("SetGameSaveToLoad", {Net_fnText(m_oCommandLine.m_strLadderSaveName), Net_fnInt(1)});
    else if (m_oCommandLine.m_bLoadSave)
        m_fn_vCall("SetGameSaveToLoad", {Net_fnText(m_oCommandLine.m_strSaveToLoad), Net_fnInt(0)});
}

bool App_CCoreRuntime::m_fn_bStartHeadlessGame()
{
    Log_fnIndent("Headless game");
    const std::string strWorld = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetDatabasePath("OfficialRelease.cdb");
    DBS_CDatabaseData* poServer = m_poDatabaseManager->GetDatabaseData(m_iServerDatabase);
    if (!poServer->Load(strWorld.c_str()))
    {
        m_oReport.m_strGameProblem = "the game database " + strWorld + " is missing or damaged: no game was played";
        Log_fnUndent("Headless game not started");
        return false;
    }
    // The host of a game without clients: its changes are recorded and sent to nobody, and no
    // client database answers.
    poServer->BeginSynchronize();
    m_poGameServices->m_fn_vSetDatabases(poServer, m_poDatabaseManager->GetDatabaseData(m_iLocalDatabase), nullptr);
    // A race game's key is checked on the loaded world: the player is told what is wrong with it.
    const int iRace = m_oCommandLine.m_iRaceGame;
    const std::string strRaceProblem = m_oCommandLine.m_eGame == App_eGame_Race ? App_fnGetRaceGameProblem(poServer, iRace) : "";
    if (!strRaceProblem.empty())
    {
        m_oReport.m_strGameProblem = "no race game was played on " + strWorld + ": " + strRaceProblem;
        Log_fnUndent("Headless game not started");
        return false;
    }
    m_poHeadlessGame = std::make_unique<App_CHeadlessGame>(m_oCommandLine.m_eGame, poServer, m_oCommandLine.m_iDays, iRace);
    m_poHeadlessGame->m_fn_vSetExportResults(m_oCommandLine.m_bExportResults);
    m_poHeadlessGame->m_fn_vSetLiveRaces(m_oCommandLine.m_bLive);
    m_poHeadlessGame->m_fn_vSetYears(m_oCommandLine.m_iYears);
    if (!m_poHeadlessGame->m_fn_bStart())
    {
        m_oReport.m_strGameProblem = "no game could start on " + strWorld + " (the run log says why)";
        Log_fnUndent("Headless game not started");
        return false;
    }
    Log_fnUndent("Headless game started");
    return true;
}

void App_CCoreRuntime::m_fn_vCreateGame()
{
    Game_Vazuvav::SServices oServices;
    oServices.m_poDatabaseManager = m_poDatabaseManager.get();
    oServices.m_poGameServices = m_poGameServices.get();
    oServices.m_poParser = m_poParser.get();
    oServices.m_poNetManager = m_poNetManager.get();
    oServices.m_poTimerLibrary = m_poTimerLibrary.get();
    oServices.m_poSound = m_poSound.get();
    oServices.m_poGui = m_poGameGui.get();
    oServices.m_poLocalDatabase = m_poDatabaseManager->GetDatabaseData(m_iLocalDatabase);
    oServices.m_poServerDatabase = m_poDatabaseManager->GetDatabaseData(m_iServerDatabase);
    oServices.m_poClientDatabase = m_poDatabaseManager->GetDatabaseData(m_iClientDatabase);
    oServices.m_fnTimeStep = [this] { m_fn_vRunFrame(0); };
    oServices.m_bAllowNeverStop = m_oCommandLine.m_bAllowNeverStop;
    oServices.m_bLadder = m_oCommandLine.m_bLadder;
    oServices.m_bLaunchDebugRace = m_oCommandLine.m_bLaunchDebugRace;
    m_poGame = std::make_unique<Game_Vazuvav>(oServices);
    m_poGameLibrary->m_fn_vSetGame(m_poGame.get());
}

void App_CCoreRuntime::m_fn_vRunFrame(int _iWaitMs)
{
    // A frame that a script of this frame runs ("ProgressLoop") leaves the timers to the outer
    // one, whose update is under way.
    const bool bOuter = !m_bInFrame;
    m_bInFrame = true;
    m_poNetManager->m_fn_vPumpSocketEvents(_iWaitMs);
    if (!g_bInProgressLoop)
        m_poNetManager->m_fn_vFlush();
    if (bOuter)
    {
        m_poTimerLibrary->m_fn_vUpdate();
        m_bInFrame = false;
    }
}

void App_CCoreRuntime::m_fn_vRunFrames()
{
    Log_fnText("Main loop");
    // The headless game plays one step a frame until it is over; the frames do not wait then.
    const bool bGame = m_poHeadlessGame != nullptr;
    while (!g_bExitRequested)
    {
        if (bGame)
        {
            if (!m_poHeadlessGame->m_fn_bStep())
                break;
            m_fn_vRunFrame(0);
            ++m_oReport.m_iFrames;
            continue;
        }
        // Events come only from sockets and timers here: with neither, nothing would ever run.
        if (m_poTimerLibrary->m_fn_iGetNumRunningTimers() == 0 && m_poNetManager->m_fn_iGetNumObjects() == 0)
        {
            Log_fnText("Main loop: no timer and no connection left, nothing more can happen.");
            break;
        }
        m_fn_vRunFrame(g_iFrameWaitMs);
        ++m_oReport.m_iFrames;
    }
    m_oReport.m_bQuitByScript = g_bExitRequested;
    Log_fnText(Basic_fnFormat("Main loop ended after %d frames", m_oReport.m_iFrames));
}

void App_CCoreRuntime::m_fn_vEndGame()
{
    if (m_oCommandLine.m_eGame == App_eGame_None)
    {
        m_fn_vCall("DI5Destructor", {});
        m_fn_vCall("DestroyLocalDatabaseJoins", {});
        return;
    }
    if (m_poHeadlessGame != nullptr)
    {
        m_oReport.m_oGame = m_poHeadlessGame->m_fn_roGetSummary();
        m_fn_vSaveOutDatabase();
    }
    m_fn_vCall("DestroyLocalDatabaseJoins", {});
    m_poHeadlessGame.reset();
}

void App_CCoreRuntime::m_fn_vSaveOutDatabase()
{
    const std::string& rstrOut = m_oCommandLine.m_strOutDatabase;
    if (rstrOut.empty())
        return;
    m_oReport.m_bOutSaved = m_poDatabaseManager->GetDatabaseData(m_iServerDatabase)->Save(rstrOut.c_str(), true);
    VZ_CHECK(m_oReport.m_bOutSaved, ("the game database could not be saved to " + rstrOut).c_str());
}

void App_CCoreRuntime::m_fn_vCall(const char* _szName, const std::vector<Net_CArgument>& _aoArguments)
{
    Net_CArgument oResult;
    m_poParser->CallFunction(_szName, static_cast<std::uint32_t>(_aoArguments.size()), _aoArguments.data(), &oResult);
}
