// The program's command line: the options of the network game, the headless game, debugging,
// script compilation, profiles, saves and the one-shot tools, read in one left-to-right pass.
// Options are matched exactly and case-sensitively; an unknown argument is skipped (and kept,
// so that the program can name it); an option with a value takes the next argument when there
// is one. "-help" and "--help" ask for the list of options.
#pragma once

#include "services/GameSwitches.h"

#include "game/HeadlessGame.h"

#include <cstdint>
#include <string>
#include <vector>

struct IRC2_SClientContext;

// The network game's port (the host listens on it, a player connects to it) and the race
// server's datagram port, unless the line or the variables give others.
constexpr int App_iDefaultGamePort = 3032;
constexpr int App_iDefaultRacePort = 3033;
// The ports a setting may name: below 1024 only the system's services bind, and the port above
// the one named is the connecting end's own (a player's connection binds the one above the
// game port, a race client listens on the one above the race port).
constexpr int App_iLowestPort = 1024;
constexpr int App_iHighestPort = 65534;

struct App_SCommandLine
{
    // Network game.
    bool m_bNetworkGame = false;
    bool m_bHost = true;
    std::string m_strJoinAddress = "127.0.0.1";
    std::string m_strLogin; // the machine's host name unless "-login" gives one
    int m_iMaxPlayers = 20;
    bool m_bLadder = false;
    // "-port <n>" or the variable VZV_GAME_PORT: the game's port; "-raceport <n>" or VZV_RACE_PORT:
    // the race server's. The option wins over the variable. A value that is no port from
    // App_iLowestPort to App_iHighestPort is refused (among m_astrWarnings) and the port stays.
    int m_iGamePort = App_iDefaultGamePort;
    int m_iRacePort = App_iDefaultRacePort;
    bool m_bGamePortGiven = false;
    bool m_bRacePortGiven = false;

    // The headless game: "-season", "-career" or "-racegame <race key>" (one race alone, a
    // stage race as a rule) plays one on the world database in place of the script start,
    // "-days <n>" stops it that many days after its start, "-years <n>" plays a career of n
    // years, "-out <file>" saves the game database it leaves, "-export" writes each race's
    // results spreadsheet into the profile's export folder after the race's last stage.
    // "-live" races a race game's stages live, by the race server and the computer teams'
    // tactics, in place of the quick simulation. "-passive" leaves a career player's transfers
    // undone, as a player who only goes on through the menus leaves them (without it, the
    // market's rules make them as a computer team's).
    Session_EGame m_eGame = Session_eGame_None;
    int m_iRaceGame = 0; // the race of "-racegame": a key of the race table
    int m_iDays = -1; // -1: until the game's own end
    int m_iYears = 1; // a career's years; the other games have one season
    std::string m_strOutDatabase;
    bool m_bExportResults = false;
    bool m_bLive = false;
    bool m_bPassivePlayer = false;

    // Saves.
    std::string m_strLadderSaveName; // "-gamename", "-laddersaison": the later wins
    bool m_bLadderSeason = false;
    std::string m_strSaveToLoad;
    bool m_bLoadSave = false;

    // Debugging and the core options.
    // "-seed <n>", or the variable VZV_SEED: the seed of every generator the run makes, so that
    // a run can be repeated. Without one they are seeded from the clock.
    bool m_bSeed = false;
    std::uint32_t m_uiSeed = 0;
    bool m_bConsole = false;
    bool m_bDebug = false;
    int m_iAssertMode = 0; // 1 with "-noassert", 2 with "-assert"
    bool m_bLaunchDebugRace = false;
    // Empty: the debug race rides its stage's own file.
    std::string m_strDebugRaceStage;
    std::string m_strDebugRaceScriptArgument;

    // Script compilation.
    bool m_bForceCompile = false;
    bool m_bCompileAndExit = false;
    bool m_bOptimizeCompile = false;
    bool m_bDebugCompile = false;

    // Profiles and one-shot tools.
    bool m_bLocalData = false;
    bool m_bCleanProfile = false;
    bool m_bCreateProfile = false;
    bool m_bExit = false;
    bool m_bPreProcess = false;
    bool m_bTutorialUpdate = false;

    // Switches read elsewhere in the game.
    bool m_bMute = false;
    bool m_bEnglish = false;
    bool m_bUseXml = false;
    bool m_bUseNvPerf = false;
    bool m_bReloadRace = false;
    bool m_bAllowNeverStop = false;
    bool m_bWeeklySave = false;
    bool m_bSharedTeamTexture = true;
    bool m_bTestJersey = false;
    bool m_bMiniRace = false;
    bool m_bMiniLadder = false;
    bool m_bNoJournal = false;
    bool m_bNoReplay = false;
    bool m_bScenarioEditor = false;
    bool m_bDisplayDebugPanels = false;

    // "-headless": the scripts run without a window, sound or menus (the headless games of
    // "-season", "-career" and "-racegame" always do).
    bool m_bHeadless = false;

    // "-help" or "--help": the program prints the options and runs nothing.
    bool m_bHelp = false;
    // The arguments that matched no option (nor an option's value), skipped, in their order.
    std::vector<std::string> m_astrUnknown;

    // The arguments as given, joined by blanks (for the log's banner).
    std::string m_strRaw;
    // What makes the line unusable (two games asked, a value that is no number or no key): the program
    // says so and runs nothing.
    std::vector<std::string> m_astrErrors;
    // What was refused while the run goes on without it (a port out of range): the program says
    // so on the error stream and in the run log.
    std::vector<std::string> m_astrWarnings;
};

// Reads the arguments (without the program name). Option values longer than the original's
// buffers are cut to them: join address 31 characters, login 127, save names 1023.
App_SCommandLine App_fnParseCommandLine(const std::vector<std::string>& _astrArguments);

// The options, one line each with its value and what it does: the answer to "-help".
std::string App_fnGetCommandLineHelp();

// Takes the seed from the variable VZV_SEED (_szValue, null when it is not set) unless the
// command line gave one: the option wins. A seed is a whole number from 0 to 4294967295;
// any other value is reported and ignored.
void App_fnApplySeedVariable(App_SCommandLine& _roLine, const char* _szValue);

// Takes the game's port from VZV_GAME_PORT (_szGamePort) and the race server's from VZV_RACE_PORT
// (_szRacePort), null when not set, unless the command line gave them: the option wins. A value
// that is no port in range is refused among the line's warnings.
void App_fnApplyPortVariables(App_SCommandLine& _roLine, const char* _szGamePort, const char* _szRacePort);

// The switches of the line that the game's rules read.
Svc_SGameSwitches App_fnGetGameSwitchesOf(const App_SCommandLine& _roLine);
// The race client's switches ("-noreplay", "-scenarioeditor", "-testmaillot") into its context.
void App_fnSetClientSwitches(const App_SCommandLine& _roLine, IRC2_SClientContext& _roContext);
