// Start-up, frame loop and shutdown of the core services, the script machine and the
// databases, in the game's order: the start-up is one list of modules, the shutdown that list
// backwards.
#include "app/CoreRuntime.h"

#include "app/GameGui.h"
#include "app/GameVazuvav.h"
#include "app/PlayerNotice.h"
#include "render/GFContext.h"
#include "app/VabGameCenter.h"
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "services/BuildInfo.h"
#include "services/FileVersion.h"
#include "stage/StageBuilder.h"
#include "natives/manager/GameLibrary.h"
#include "services/GameServices.h"
#include "services/ResourceManager.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/file/InstallationFiles.h"
#include "core/file/TemporaryFile.h"
#include "core/signal/Event.h"
#include "signals/FrameworkSignals.h"
#include "services/GameSwitches.h"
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
#include "natives/raceclient/ClientLibrary.h"
#include "natives/race/RaceLibrary.h"
#include "raceclient/race/ClientContext.h"
#include "natives/sound/SoundLibrary.h"
#include "framework/sound/SoundMultiApi.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/lib/StandardLibrary.h"
#include "script/lib/Stdio.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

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
    "SendSoundEvent", "SendEvent", "SendEvent2", "SendEvent2ClientOnly", "NotifyRaceStop", "GameManager_FireStateLeave",
    "GameManager_FireStateEnter", "GameManager_FireDoAction", "CreateLocalDatabaseJoins", "DI5Constructor",
    "SetGameSaveToLoad", "DI5Destructor", "DestroyLocalDatabaseJoins", "fnLaunchDebugRace_Init", "fnLaunchDebugRace_Loop",
    "NotifyWindowClose", "NotifyRaceUnfollowed",
};

// The menu engine's sizes: kits, sprites, the texture format mode, the near and far planes and
// the multi-stage flag.
constexpr std::int32_t g_iMenuMaxKits = 128;
constexpr std::int32_t g_iMenuMaxSprites = 0xffff;
constexpr std::int32_t g_iMenuTextureFormatMode = 32;
constexpr float g_fMenuNear = 1.0f;
constexpr float g_fMenuFar = 3000.0f;
// The panes of the status bar "-displaydebugpanels" asks for.
constexpr unsigned g_uiNumDebugPanels = 6;
// The game's first actions: the start of the menus, and the debug race.
constexpr int g_iActionStart = 1;
constexpr int g_iActionDebugRace = 19;

// A start step that never stops the run.
std::function<bool()> fnAlways(std::function<void()> _fnStep)
{
    return [_fnStep] {
        _fnStep();
        return true;
    };
}

// What the compiled program kept in the profile was made from: the project, then each script
// source below the include folders ("*.cn", "*.cnd") with its size and last write, one line
// each, in a stable order. Empty when no source is there (an installation that ships only the
// compiled program): the compiled file is then used as it is.
std::string fnScriptSourcesStamp(const App_SInstall& _roInstall)
{
    std::vector<std::string> astrLines;
    for (const std::string& rstrFolder : _roInstall.m_astrIncludeDirectories)
    {
        std::error_code oError;
        for (auto oIt = std::filesystem::recursive_directory_iterator(rstrFolder, oError);
             !oError && oIt != std::filesystem::recursive_directory_iterator(); oIt.increment(oError))
        {
            const std::string strExtension = oIt->path().extension().string();
            std::error_code oFileError;
            if ((strExtension != ".cn" && strExtension != ".cnd") || !oIt->is_regular_file(oFileError))
                continue;
            const std::uintmax_t uiSize = oIt->file_size(oFileError);
            const auto oWritten = oIt->last_write_time(oFileError);
            if (oFileError)
                continue;
            astrLines.push_back(oIt->path().string() + '\t' + std::to_string(uiSize) + '\t' +
                                std::to_string(oWritten.time_since_epoch().count()));
        }
    }
    if (astrLines.empty())
        return {};
    std::sort(astrLines.begin(), astrLines.end());
    std::string strStamp = "project\t" + _roInstall.m_strProjectFile + '\n';
    for (const std::string& rstrLine : astrLines)
        strStamp += rstrLine + '\n';
    return strStamp;
}

// The stamp kept beside the compiled file; empty when there is none (or something other than a
// file is there).
std::string fnReadStamp(const std::string& _strPath)
{
    std::error_code oError;
    if (!std::filesystem::is_regular_file(_strPath, oError))
        return {};
    std::ifstream oFile(_strPath, std::ios::binary);
    std::ostringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// Writes the stamp through a temporary file, so a run stopped halfway leaves the old one or none.
void fnWriteStamp(const std::string& _strPath, const std::string& _strStamp)
{
    const std::string strTemporary = File_fnTemporaryPath(_strPath);
    {
        std::ofstream oFile(strTemporary, std::ios::binary | std::ios::trunc);
        oFile << _strStamp;
        if (!oFile.flush())
        {
            Log_fnText("The compiled scripts' sources could not be noted in " + _strPath + ": the next start compiles them again.");
            return;
        }
    }
    std::error_code oError;
    std::filesystem::rename(strTemporary, _strPath, oError);
    if (oError)
        std::filesystem::remove(strTemporary, oError);
}

// Whether _oPath lies in _strFolder or below it, both taken with their links followed.
bool fnIsInFolder(const std::filesystem::path& _oPath, const std::string& _strFolder)
{
    std::error_code oError;
    const std::filesystem::path oFolder = std::filesystem::weakly_canonical(_strFolder, oError);
    if (oError || oFolder.empty())
        return false;
    const std::filesystem::path oRelative = _oPath.lexically_relative(oFolder);
    return !oRelative.empty() && *oRelative.begin() != "..";
}

// What "-out" may replace: a regular file, or nothing yet, and never a file of the profile.
// A device or a pipe would be written over; the profile's files (the player's database, the
// copy his was made from, the compiled scripts, his saves) belong to the game, which would
// later take a headless game's database for the player's: refused before the game runs, the
// reason given ("" when the file may be written).
std::string fnCheckOutDatabase(const std::string& _strOut, const RessourceManager& _roResources)
{
    if (_strOut.empty())
        return "";
    std::error_code oError;
    const std::filesystem::file_status oStatus = std::filesystem::status(_strOut, oError);
    if (std::filesystem::exists(oStatus) && !std::filesystem::is_regular_file(oStatus))
        return "-out " + _strOut + " is not a regular file: the game database would not be saved there";
    // A link to nothing would be followed by the save to wherever it points.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(_strOut, oError)) &&
        !std::filesystem::exists(oStatus))
        return "-out " + _strOut + " is a link to no file: the game database would not be saved there";
    // Links followed, so that a link into the profile is refused as the path itself would be.
    const std::filesystem::path oOut = std::filesystem::weakly_canonical(_strOut, oError);
    if (oError)
        return "-out " + _strOut + " cannot be resolved (" + oError.message() + "): the game database would not be saved there";
    const std::string astrFolders[] = {_roResources.m_fn_strGetAppDataFolder(), _roResources.m_fn_strGetDocumentsFolder()};
    for (const std::string& rstrFolder : astrFolders)
        if (fnIsInFolder(oOut, rstrFolder))
            return "-out " + _strOut + " lies in the player's profile " + rstrFolder + ": its files are never written over";
    // Another name of one of the profile's files (a hard link) is the same file.
    if (std::filesystem::exists(oStatus))
        for (const std::string& rstrFolder : astrFolders)
            for (std::filesystem::recursive_directory_iterator itEntry(rstrFolder, oError), itEnd; !oError && itEntry != itEnd;
                 itEntry.increment(oError))
            {
                std::error_code oFileError;
                if (itEntry->is_regular_file(oFileError) && std::filesystem::equivalent(_strOut, itEntry->path(), oFileError))
                    return "-out " + _strOut + " is the player's own file " + itEntry->path().string() +
                           ": it is never written over";
            }
    return "";
}

} // namespace

App_CCoreRuntime::App_CCoreRuntime(const App_SCommandLine& _roCommandLine, const App_SInstall& _roInstall)
    : m_oCommandLine(_roCommandLine), m_oInstall(_roInstall), m_bWindow(s_fn_bHasWindow(_roCommandLine)),
      // The services in the game's start-up order; the shutdown runs the list backwards.
      m_oModules({
          // The memory manager: the named blocks of every later module register with it.
          {fnAlways([this] { Mem_fnGetManager().m_fn_vInit(m_oInstall.m_strProductName.c_str()); }), nullptr, nullptr},
          // The profile's folders, which hold the log: destroyed only once the log has ended.
          {[this] {
               RessourceManager::m_fn_vCreate(m_oInstall.m_strProductName, m_oCommandLine.m_bLocalData,
                                              m_oInstall.m_strInstallFolder);
               RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
               poResources->m_fn_vInit();
               m_oReport.m_strProfileProblem = poResources->m_fn_strGetProblem();
               if (m_oReport.m_strProfileProblem.empty())
                   m_oReport.m_strProfileProblem = fnCheckOutDatabase(m_oCommandLine.m_strOutDatabase, *poResources);
               if (m_oReport.m_strProfileProblem.empty())
               {
                   // The stage builder's options are the profile's.
                   StageBuilder_SetOptionsFile(poResources->m_fn_szGetConfigPath(3));
                   return true;
               }
               m_iExitCode = 1;
               // No log of this run starts: the run log of the program that holds the profile
               // tells of the start it refused.
               if (poResources->m_fn_bIsInUse())
                   Log_fnAppendToFile(poResources->m_fn_strGetAppDataFolder() + m_oInstall.m_strProductName,
                                      Log_fnGetTimeString() + "  Another start of the game on this profile was refused: " +
                                          m_oReport.m_strProfileProblem + "\n");
               App_fnTellPlayer(m_oInstall.m_strProductName, m_oReport.m_strProfileProblem + ": nothing was run", m_bWindow);
               return false;
           },
           nullptr, [] { RessourceManager::m_fn_vDestroy(); }},
          // The build's record, and the run's seed, or the clock, for every generator the run makes.
          {fnAlways([this] {
               CBuildInfo::m_fn_vCreateBuildInfo();
               if (m_oCommandLine.m_bSeed)
                   CRandom_fnSetRunSeed(m_oCommandLine.m_uiSeed);
               Basic_fnSRand(CRandom_fnGetClockSeed());
           }),
           nullptr,
           [] {
               CRandom_fnClearRunSeed();
               CBuildInfo::m_fn_vFreeBuildInfo();
           }},
          {fnAlways([this] { m_fn_vStartLog(); }), nullptr,
           [] {
               if (!Log_fnIsStarted())
                   return;
               Log_fnFlush();
               Log_fnEnd();
               Log_fnSetGameplayFolder("");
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
          // The window's drawing: the draw device and the menu engine (a headless run has none).
          {fnAlways([this] {
               if (!m_bWindow)
                   return;
               m_poDrawDevice = std::make_unique<Gui_CGameDevice>();
               m_poMenuEngine = std::make_unique<Menu_CEngine>();
           }),
           nullptr,
           [this] {
               m_poMenuEngine.reset();
               m_poDrawDevice.reset();
           }},
          // The GUI's window manager (no window yet) and the shell's 300 variables, then the
          // scripts' libraries over them: the shell's, the menus' (which work once they are
          // given the menu engine) and the GUI's.
          {fnAlways([this] {
               m_poGuiManager = std::make_unique<Gui_CWindowManager>(0);
               m_poGameGui = std::make_unique<App_CWindowManagerGui>(*m_poGuiManager);
               m_poShell = std::make_unique<Gui_CShell>(g_iNumShellVariables);
           }),
           [this] {
               Gui_fnRegisterShell(m_poParser.get(), m_poShell.get());
               m_poMenuLibrary = std::make_unique<Menu_CVMLib>();
               m_poMenuLibrary->m_fn_vRegister(m_poParser.get());
               m_poGui = std::make_unique<Gui_CVMManager>(m_poParser.get(), m_poGuiManager.get());
           },
           // The manager first: its components' Destroy handlers still run on the interfaces
           // the libraries keep.
           [this] {
               m_poGameGui.reset();
               m_poGuiManager.reset();
               m_poGui.reset();
               m_poMenuLibrary.reset();
               m_poShell.reset();
           }},
          // The file natives and the block their buffers come from.
          {fnAlways([this] {
               m_poStdioBlock = std::make_unique<Mem_CBlock>(MEM_eBlockMode_WithFree, g_iStdioBlockSize, "StdioLib block");
           }),
           [this] { m_poStdio = std::make_unique<VM_CStdio>(m_poParser.get(), m_poStdioBlock.get()); },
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
          {nullptr, [this] { m_poGameLibrary = std::make_unique<GameManager_Library>(m_poParser.get()); },
           [this] { m_poGameLibrary.reset(); }},
          // The race client's natives, then the race server's: they act on no race until one is
          // set.
          {nullptr, [this] { m_poClientLibrary = std::make_unique<InRaceClient_Library>(m_poParser.get()); },
           [this] { m_poClientLibrary.reset(); }},
          {nullptr, [this] { m_poRaceLibrary = std::make_unique<IRS2_Library>(m_poParser.get()); },
           [this] { m_poRaceLibrary.reset(); }},
          // The silent sound device, whose natives answer neutrally: the game object's sound
          // start takes the window's over from it.
          {fnAlways([this] {
               Log_fnWriteLine("Create fake sound device");
               m_poSound = std::make_unique<Sound_Multi_API>(nullptr);
           }),
           [this] { Sound_fnRegisterScriptFunctions(m_poParser.get(), m_poSound.get()); },
           [this] { m_poSound.reset(); }},
      }),
      // The game object and, with a window, what it starts on it, once every library is
      // registered: the game library gets it before any script runs.
      m_oGameModules({
          {[this] {
               m_fn_vCreateGame();
               return !m_bWindow || m_fn_bOpenWindow();
           },
           nullptr,
           [this] {
               m_oIdleSlot.m_fn_vDisconnectAll();
               if (m_poGameLibrary != nullptr)
                   m_poGameLibrary->m_fn_vSetGame(nullptr);
               if (m_poClientLibrary != nullptr)
                   m_poClientLibrary->m_fn_vSetGame(nullptr);
               Game_Vazuvav::m_fn_vShutdown(m_poGame);
           }},
          // A network game hosted here tells the launcher of it.
          {fnAlways([this] {
               if (m_oCommandLine.m_bNetworkGame && m_oCommandLine.m_bHost)
                   m_poGame->m_fn_vSetGameCenterLink(
                       std::make_unique<VabGameCenter>(m_poGame.get(), App_CGameCenterSocket::s_fn_poCreateDefault()));
           }),
           nullptr, nullptr},
          {[this] { return !m_bWindow || m_fn_bStartDevices(); }, nullptr, nullptr},
          {fnAlways([this] {
               if (m_bWindow)
                   m_fn_vStartMenus();
           }),
           nullptr, nullptr},
      })
{
}

bool App_CCoreRuntime::s_fn_bHasWindow(const App_SCommandLine& _roCommandLine)
{
    return _roCommandLine.m_eGame == Session_eGame_None && !_roCommandLine.m_bHeadless;
}

App_CCoreRuntime::~App_CCoreRuntime()
{
    // The game managers go before the services they answer through and the databases they hold.
    m_poHeadlessGame.reset();
    m_oGameModules.m_fn_vStop();
    m_oModules.m_fn_vStop();
}

int App_CCoreRuntime::m_fn_iRun()
{
    const bool bGame = m_oCommandLine.m_eGame != Session_eGame_None;
    // A game run goes on after a report and keeps every report in the log, as "-noassert".
    Basic_fnSetAssertMode(bGame && m_oCommandLine.m_iAssertMode == Assert_eMode_Off ? Assert_eMode_Log
                                                                                     : m_oCommandLine.m_iAssertMode);
    Basic_fnSetWarningMode(Assert_eMode_Off);
    Basic_fnSetOption(Basic_eOption_Console, m_oCommandLine.m_bConsole ? 1 : 0);
    Basic_fnSetOption(Basic_eOption_Debug, m_oCommandLine.m_bDebug ? 1 : 0);
    Svc_fnSetGameSwitches(App_fnGetGameSwitchesOf(m_oCommandLine));
    App_fnSetClientSwitches(m_oCommandLine, IRC2_fnGetClientContext());

    // The installation's files this run could not load, from its start.
    File_fnForgetUnloadedInstallationFiles();
    if (!m_oModules.m_fn_bStart())
        return m_iExitCode;
    m_fn_vLinkNatives();
    // A window that does not open, or a renderer that does not start, ends the start-up: the
    // shutdown follows.
    if (!m_oGameModules.m_fn_bStart())
        return 1;
    m_fn_vStartGame();
    // What the start-up (the menus' look, the shaders) could not load is told as the window
    // shows the game, the rest when the program ends.
    App_fnTellUnloadedFiles(m_oInstall.m_strProductName, &m_uiToldFiles, m_bWindow);
    if (m_fnObserver)
    {
        App_SProgramParts oParts;
        oParts.m_poParser = m_poParser.get();
        oParts.m_poGame = m_poGame.get();
        oParts.m_poGuiManager = m_poGuiManager.get();
        oParts.m_poGui = m_poGui.get();
        oParts.m_poLocalDatabase = m_poDatabaseManager->GetDatabaseData(m_iLocalDatabase);
        m_fnObserver(&oParts);
    }
    m_fn_vRunFrames();
    App_fnTellUnloadedFiles(m_oInstall.m_strProductName, &m_uiToldFiles, m_bWindow);
    if (m_fnObserver)
        m_fnObserver(nullptr);
    m_fn_vEndGame();

    m_oReport.m_iAbandonedScriptCalls = m_poParser->GetMemory()->GetNumAbandonedCalls();
    m_oReport.m_iFailedSaves = m_poDatabaseLibrary->m_fn_iGetNumFailedSaves();
    // The player's progress lost its way (the database fell back to the shipped copy, or a save
    // wrote nothing) or a script failed: the run ends in an error.
    const bool bLocalDatabaseKept = m_oReport.m_eLocalDatabase == App_eLocalDatabase_Profile ||
                                    m_oReport.m_eLocalDatabase == App_eLocalDatabase_Backup;
    if (!bLocalDatabaseKept || m_oReport.m_iFailedSaves > 0 || m_oReport.m_iAbandonedScriptCalls > 0)
        return 1;
    // A game ends by playing to its end (and saving what "-out" asks, writing each export
    // "-export" asks), the scripts' tour by the scripts' quitting.
    if (bGame)
        return m_oReport.m_strGameProblem.empty() && m_oReport.m_oGame.m_bFinished &&
                       (m_oCommandLine.m_strOutDatabase.empty() || m_oReport.m_bOutSaved) &&
                       m_oReport.m_oGame.m_iExportFailures == 0
                   ? 0
                   : 1;
    return m_oReport.m_bQuitByScript ? 0 : 1;
}

void App_CCoreRuntime::m_fn_vStartLog()
{
    const std::string strAppData = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetAppDataFolder();
    Log_fnStart(strAppData + m_oInstall.m_strProductName, Log_eMode_OpenPerWrite, 128);
    // The race and transfer logs of the rules go beside it, never into the installation.
    Log_fnSetGameplayFolder(strAppData);
    Basic_fnSetTraceMask(0xFFFFFFFFu);
    m_oReport.m_strLogFile = Log_fnGetFileName();

    const std::string strStars(77, '*');
    Log_fnText(strStars);
    Log_fnText("GAME VERSION   = " + CFileVersion::GetFileVersion());
    Log_fnText("PRODUCT NAME   = " + CFileVersion::GetProductName());
    Log_fnText(std::string("BUILD DATE     = ") + __DATE__);
    Log_fnText("COMMAND LINE   = " + m_oCommandLine.m_strRaw);
    Log_fnText("INSTALLATION   = " + m_oInstall.m_strInstallFolder +
               (m_oInstall.m_strInstallHow.empty() ? std::string() : " (" + m_oInstall.m_strInstallHow + ")"));
    Log_fnText("SCRIPTS        = " + (m_oInstall.m_astrIncludeDirectories.empty() ? std::string() : m_oInstall.m_astrIncludeDirectories.front()));
    Log_fnText(strStars);
    for (const std::string& rstrNote : RessourceManager::m_fn_poGetSingleton()->m_fn_roGetNotes())
        Log_fnText("Profile: " + rstrNote);
    for (const std::string& rstrWarning : m_oCommandLine.m_astrWarnings)
        Log_fnText("Command line: " + rstrWarning);
    // A game with a window says nothing more on the terminal until it ends: where to look.
    if (m_bWindow)
    {
        std::fprintf(stderr, "%s: the run log is %s\n", m_oInstall.m_strProductName.c_str(),
                     Plat_fnResolvePath(m_oReport.m_strLogFile).c_str());
        std::fflush(stderr);
    }
}

bool App_CCoreRuntime::m_fn_bStartScripts()
{
    Log_fnIndent("Scripts");
    VM_CScriptCompiler::s_fn_vInstall();
    m_poParser = std::make_unique<VM_CParser>();
    const std::string strCompiledFile = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetAppDataFolder() +
                                        (m_oCommandLine.m_bDebugCompile ? "ORVDebug.cxe" : "ORV.cxe");
    // The profile keeps one compiled program whatever scripts the program is started on: one
    // made from other sources (another folder, a file edited or updated since) is compiled again
    // rather than run stale.
    const std::string strStampFile = strCompiledFile + ".sources";
    const std::string strStamp = fnScriptSourcesStamp(m_oInstall);
    const bool bStale = !strStamp.empty() && fnReadStamp(strStampFile) != strStamp;
    std::error_code oError;
    if (bStale && !m_oCommandLine.m_bForceCompile && std::filesystem::exists(strCompiledFile, oError))
        Log_fnText("The compiled scripts were not made from these sources: they are compiled again.");
    const int iInit = m_poParser->Init(
        m_oInstall.m_astrIncludeDirectories, m_oInstall.m_strProjectFile.c_str(), strCompiledFile.c_str(),
        g_uiCodeSize, g_uiHeapSize, g_uiStackSize, m_oCommandLine.m_bForceCompile || bStale ? 1 : 0,
        m_oCommandLine.m_bDebugCompile ? 1 : 0, 0, m_oCommandLine.m_bOptimizeCompile ? 0 : 1,
        m_oCommandLine.m_bOptimizeCompile ? 1 : 0, m_oCommandLine.m_bOptimizeCompile ? &g_astrExportNames : nullptr);
    m_oReport.m_strCompiledFile = m_poParser->GetCompiledFile();
    // A program that could not be written runs from memory; the file on disk is not the one
    // these sources make, and the stamp must not say it is.
    m_oReport.m_bScriptsFromMemory = m_poParser->IsRunningFromMemory();
    if (m_oReport.m_bScriptsFromMemory)
        Log_fnText("The compiled scripts could not be written to " + m_oReport.m_strCompiledFile + ": they run from memory.");
    if (iInit == 1 && !strStamp.empty() && bStale && !m_oReport.m_bScriptsFromMemory)
        fnWriteStamp(strStampFile, strStamp);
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
    m_poGameServices = std::make_unique<Svc_CGameServices>();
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
    if (m_oCommandLine.m_eGame != Session_eGame_None)
    {
        m_fn_bStartHeadlessGame();
        return;
    }
    m_fn_vCall("DI5Constructor",
               {Net_fnInt(m_oCommandLine.m_bNetworkGame ? 1 : 0), Net_fnInt(m_oCommandLine.m_bHost ? 1 : 0), Net_fnInt(m_oCommandLine.m_iGamePort),
                Net_fnText(m_oCommandLine.m_strJoinAddress), Net_fnText(m_oCommandLine.m_strLogin),
                Net_fnInt(m_oCommandLine.m_iMaxPlayers)});
    m_fn_vFirstAction();
}

void App_CCoreRuntime::m_fn_vFirstAction()
{
    if (m_oCommandLine.m_bLaunchDebugRace)
    {
        m_poGame->m_fn_iDoAction(g_iActionDebugRace);
        return;
    }
    // A ladder season with a name is saved under it after each race day.
    if (m_oCommandLine.m_bLadder && !m_oCommandLine.m_strLadderSaveName.empty())
        m_fn_vCall("SetLadderSaveName", {Net_fnText(m_oCommandLine.m_strLadderSaveName)});
    if (m_oCommandLine.m_bLadderSeason)
        m_fn_vCall("SetGameSaveToLoad", {Net_fnText(m_oCommandLine.m_strLadderSaveName), Net_fnInt(1)});
    else if (m_oCommandLine.m_bLoadSave)
        m_fn_vCall("SetGameSaveToLoad", {Net_fnText(m_oCommandLine.m_strSaveToLoad), Net_fnInt(0)});
    // A network game without a save to load leaves the state machine to its scripts.
    else if (m_oCommandLine.m_bNetworkGame)
        return;
    m_poGame->m_fn_iDoAction(g_iActionStart);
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
    // As in the menus' game, the game database is the client's too: the race reads the player's
    // own choices (his riders' equipment) there, and the empty client database holds none.
    if (m_poGame != nullptr)
        m_poGame->m_fn_vSetClientDatabase(poServer);
    // A race game's key is checked on the loaded world: the player is told what is wrong with it.
    const int iRace = m_oCommandLine.m_iRaceGame;
    const std::string strRaceProblem = m_oCommandLine.m_eGame == Session_eGame_Race ? Session_fnGetRaceGameProblem(poServer, iRace) : "";
    if (!strRaceProblem.empty())
    {
        m_oReport.m_strGameProblem = "no race game was played on " + strWorld + ": " + strRaceProblem;
        Log_fnUndent("Headless game not started");
        return false;
    }
    m_poHeadlessGame = std::make_unique<Session_CHeadlessGame>(m_oCommandLine.m_eGame, poServer, m_oCommandLine.m_iDays, iRace);
    m_poHeadlessGame->m_fn_vSetExportResults(m_oCommandLine.m_bExportResults);
    m_poHeadlessGame->m_fn_vSetLiveRaces(m_oCommandLine.m_bLive);
    m_poHeadlessGame->m_fn_vSetPlayerTransfersByRules(!m_oCommandLine.m_bPassivePlayer);
    m_poHeadlessGame->m_fn_vSetYears(m_oCommandLine.m_iYears);
    if (!m_poHeadlessGame->m_fn_bStart())
    {
        // The reason when the game gives one (a race game's race that cannot start, a calendar
        // without stages); the run log has the others.
        const std::string& rstrFault = m_poHeadlessGame->m_fn_roGetSummary().m_strFault;
        m_oReport.m_strGameProblem =
            rstrFault.empty() ? "no game could start on " + strWorld + " (the run log says why)"
            : m_oCommandLine.m_eGame == Session_eGame_Race ? "no race game was played on " + strWorld + ": " + rstrFault
                                                      : "no game could start on " + strWorld + ": " + rstrFault;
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
    oServices.m_poMenuEngine = m_poMenuEngine.get();
    oServices.m_poDrawDevice = m_poDrawDevice.get();
    oServices.m_poLocalDatabase = m_poDatabaseManager->GetDatabaseData(m_iLocalDatabase);
    oServices.m_poServerDatabase = m_poDatabaseManager->GetDatabaseData(m_iServerDatabase);
    oServices.m_poClientDatabase = m_poDatabaseManager->GetDatabaseData(m_iClientDatabase);
    oServices.m_fnTimeStep = [this] { m_fn_vRunFrame(0); };
    oServices.m_fnSetScriptRace = [this](IRS2_CAbstractRace* _poRace) {
        if (m_poRaceLibrary != nullptr)
            m_poRaceLibrary->m_fn_vSetRace(_poRace);
    };
    oServices.m_bAllowNeverStop = m_oCommandLine.m_bAllowNeverStop;
    oServices.m_bLadder = m_oCommandLine.m_bLadder;
    oServices.m_bLaunchDebugRace = m_oCommandLine.m_bLaunchDebugRace;
    oServices.m_bMiniRace = m_oCommandLine.m_bMiniRace;
    oServices.m_bNoReplay = m_oCommandLine.m_bNoReplay;
    oServices.m_strDebugRaceStage = m_oCommandLine.m_strDebugRaceStage;
    oServices.m_bReloadRace = m_oCommandLine.m_bReloadRace;
    g_bUseXml = m_oCommandLine.m_bUseXml;
    m_poGame = std::make_unique<Game_Vazuvav>(oServices);
    m_poGame->m_fn_vSetRendererServices(m_oRendererServices);
    m_poGameLibrary->m_fn_vSetGame(m_poGame.get());
    m_poClientLibrary->m_fn_vSetGame(m_poGame.get());
}

bool App_CCoreRuntime::m_fn_bOpenWindow()
{
    Log_fnIndent("Window");
    // The option pass reads "Options.xml" and writes the graphic configuration the window is
    // made with.
    m_poGame->m_fn_vReadGraphicConfig(true);
    const GFContext& roContext = m_poGame->m_fn_roReadGraphicContext();
    const unsigned uiPanels = m_oCommandLine.m_bDisplayDebugPanels ? g_uiNumDebugPanels : 0u;
    const bool bOpen = m_poGame->m_fn_bOpenWindow(CFileVersion::GetProductName().c_str(), static_cast<unsigned>(roContext.m_iWidth),
                                                  static_cast<unsigned>(roContext.m_iHeight), roContext.m_bFullscreen, uiPanels);
    if (!bOpen)
    {
        m_oReport.m_strStartProblem = "the display gives no window (-headless runs the scripts without one)";
        App_fnTellPlayer(m_oInstall.m_strProductName, m_oReport.m_strStartProblem + ": the game was shut down", true);
        Log_fnUndent("Window not open");
        return false;
    }
    m_oReport.m_bWindow = true;
    // The window's frames pump the sockets; their queue is sent by the game's fixed step.
    m_oIdleSlot.m_fn_vSetDelegate(this, &App_CCoreRuntime::m_fn_iOnIdle);
    Reg_fnConnect(GFOnIdle(), &m_oIdleSlot);
    Log_fnUndent("Window ok");
    return true;
}

bool App_CCoreRuntime::m_fn_bStartDevices()
{
    App_CGameWindow& roWindow = m_poGame->m_fn_roGetWindow();
    m_poGame->m_fn_bInitSound(roWindow.GetHWnd(), m_oCommandLine.m_bMute);
    const CBuildInfo* poBuild = fn_poGetBuildInfo();
    Log_fnText(Basic_fnFormat("Advertising: no kit in this build (folder %s, flag %d)",
                              RessourceManager::m_fn_poGetSingleton()->m_fn_strGetFolderPath(16).c_str(),
                              poBuild != nullptr && poBuild->m_bAdvertising ? 1 : 0));
    if (m_poGame->m_fn_bCheckGpuAndCreateRenderer())
        return true;
    m_oReport.m_strStartProblem = "the renderer could not start (the run log says why)";
    return false;
}

void App_CCoreRuntime::m_fn_vStartMenus()
{
    App_CGameWindow& roWindow = m_poGame->m_fn_roGetWindow();
    // The frame the renderer draws, or the window's when no renderer draws yet.
    const Plat_CGpuDevice* poGpu = m_poDrawDevice->m_fn_poGetRenderer();
    Menu_CViewport oViewport;
    oViewport.x = 0;
    oViewport.y = 0;
    oViewport.m_iWidth = poGpu != nullptr ? poGpu->m_fn_iGetWidth() : static_cast<int>(roWindow.GetWidth());
    oViewport.m_iHeight = poGpu != nullptr ? poGpu->m_fn_iGetHeight() : static_cast<int>(roWindow.GetHeight());
    m_poMenuEngine->m_fn_vInit(m_poDrawDevice.get(), &oViewport, g_iMenuMaxKits, g_iMenuMaxSprites, g_iMenuTextureFormatMode,
                               g_fMenuNear, g_fMenuFar, 1);
    m_poMenuLibrary->m_fn_vSetEngine(m_poMenuEngine.get());
    m_poGuiManager->m_fn_vInit(m_poMenuEngine.get(), roWindow.GetRenderHWnd());
    Log_fnText(Basic_fnFormat("Menus on a %dx%d frame", oViewport.m_iWidth, oViewport.m_iHeight));
}

int App_CCoreRuntime::m_fn_iOnIdle()
{
    m_poNetManager->m_fn_vPumpSocketEvents(0);
    return 0;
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
    if (m_bWindow)
    {
        // The window's loop, until a script asks to quit or the window closes.
        m_poGame->m_fn_iRunMainLoop();
        m_oReport.m_bQuitByScript = g_bExitRequested;
        m_oReport.m_bClosedByWindow = m_poGame->m_fn_bWasClosedByWindow();
        m_oReport.m_iFrames = m_poGame->m_fn_iGetFramesPresented();
        Log_fnText(Basic_fnFormat("Main loop ended after %d frames", m_oReport.m_iFrames));
        return;
    }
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
    if (m_oCommandLine.m_eGame == Session_eGame_None)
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
