// The command-line pass, one table row per option.
#include "app/CommandLine.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "race/common/ActorBase.h"
#include "raceclient/race/ClientContext.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unistd.h>

// The race's own defaults are the same ports.
static_assert(App_iDefaultRacePort == ActorBase::s_usDefaultServerPort);
// A race client listens one port above the server, 3034 by default, so both of the race's
// constants have to move together with App_iDefaultRacePort.
static_assert(App_iDefaultRacePort + 1 == ActorBase::s_usDefaultClientPort);
// App_fnGetGameSwitchesOf overwrites this member with the line's port. The check keeps switches
// built without a command line on the same default.
static_assert(Svc_SGameSwitches{}.m_iRacePort == App_iDefaultRacePort);

namespace {

// How an option treats the argument after it. The parser alone decides this from the table, so the
// apply functions never look at the argument list themselves.
enum EValue
{
    EValue_None,     // a switch
    EValue_Required, // takes the next argument when there is one
    EValue_Optional, // "-displaydebugpanels": takes the next argument only when it is "on" or "off"
};

// _pstrValue is null when the option has no value (none given, or none expected).
using tdfnApply = void (*)(App_SCommandLine& _roLine, const std::string* _pstrValue);

// One row of the option table: the parser uses the name, the value kind and the function, the help
// text uses the name and m_szHelp.
struct SOption
{
    // Compared as a whole with the argument, dashes and case included, so "-Mute" or "-port=4000"
    // match no row.
    const char* m_szName;
    EValue m_eValue;
    // What the option does, for -help: "<value>|what it does" for an option with a value (the
    // last "|" ends the value).
    const char* m_szHelp;
    // A plain function pointer: the lambdas in the table capture nothing and so convert to it.
    // They reach the result through _roLine alone.
    tdfnApply m_pfnApply;
};

// A value no longer than _uiMax comes back unchanged. The limit counts chars and leaves out a
// terminating zero: 31 fits a buffer of 32.
std::string fnCut(const std::string& _strValue, std::size_t _uiMax)
{
    return _strValue.substr(0, _uiMax);
}

// The lenient reader, used by "-max_players": leading blanks are skipped and reading stops at the
// first character that is no digit, so " 12abc" gives 12. The strict options use
// fnReadWholeNumber, fnSetPort or fnSetSeed.
int fnDecimal(const std::string& _strValue)
{
    int iValue = 0;
    const char* pcBegin = _strValue.data();
    // std::from_chars skips no blanks itself, so without this loop " 12" would read as 0.
    while (pcBegin < _strValue.data() + _strValue.size() && (*pcBegin == ' ' || *pcBegin == '\t'))
        ++pcBegin;
    // The result code is not needed: with no digits, or a number too large for an int, from_chars
    // leaves iValue at its 0.
    std::from_chars(pcBegin, _strValue.data() + _strValue.size(), iValue);
    return iValue;
}

// "-seed" and VZV_SEED (_szFrom): the whole value is the number, without sign, blank or unit.
void fnSetSeed(App_SCommandLine& _roLine, const std::string& _strValue, const char* _szFrom)
{
    std::uint32_t uiSeed = 0;
    const char* pcEnd = _strValue.data() + _strValue.size();
    const auto [pcStop, eError] = std::from_chars(_strValue.data(), pcEnd, uiSeed);
    // All three conditions count. "4294967296" fails by its range error, "12x" because reading
    // stops before the end, and "-1" because an unsigned from_chars takes no minus sign.
    const bool bSeed = !_strValue.empty() && eError == std::errc() && pcStop == pcEnd;
    if (!VZ_CHECK(bSeed, Basic_fnFormat("%s '%s' is not a seed (a whole number from 0 to 4294967295): ignored",
                                        _szFrom, _strValue.c_str())))
    {
        // The option asks for a repeatable run, which the clock would not give: the run stops.
        // The variable may be left over in the environment: it is only ignored.
        if (std::string_view(_szFrom) == "-seed")
            _roLine.m_astrErrors.push_back("-seed '" + _strValue + "' is not a seed (a whole number from 0 to 4294967295)");
        // The seed members are left as they were, so a refused value never half-sets them.
        return;
    }
    // The flag is what makes the seed count, since 0 is a valid seed and cannot stand for "none".
    // It also keeps App_fnApplySeedVariable from replacing the option's seed.
    _roLine.m_bSeed = true;
    _roLine.m_uiSeed = uiSeed;
}

// "-port", "-raceport" and their variables (_szFrom): the whole value a port in range, else it is
// refused, said among the line's warnings, and *_piPort stays. True when the value was taken.
bool fnSetPort(App_SCommandLine& _roLine, int* _piPort, const std::string& _strValue, const char* _szFrom, const char* _szWhat)
{
    int iPort = 0;
    const char* pcEnd = _strValue.data() + _strValue.size();
    const auto [pcStop, eError] = std::from_chars(_strValue.data(), pcEnd, iPort);
    // The range is checked after the whole text has been read: "3040" is taken, "3040x" fails on
    // its tail and "80" on the lower limit. The highest port is 65534 because the port above it,
    // 65535, must still exist.
    if (!_strValue.empty() && eError == std::errc() && pcStop == pcEnd && iPort >= App_iLowestPort && iPort <= App_iHighestPort)
    {
        *_piPort = iPort;
        return true;
    }
    // The message is built while *_piPort still holds the port that stays, which may be the
    // default or one set by an earlier option.
    _roLine.m_astrWarnings.push_back(Basic_fnFormat("%s '%s' is not a port (a whole number from %d to %d): the %s stays %d",
                                                    _szFrom, _strValue.c_str(), App_iLowestPort, App_iHighestPort, _szWhat,
                                                    *_piPort));
    return false;
}

// An option's whole value as a whole number of at least _iLeast, without sign, blank or unit.
bool fnReadWholeNumber(const std::string* _pstrValue, int _iLeast, int* _piValue)
{
    // Null means that the option stood last on the line. It is treated like an empty value, and
    // *_piValue is not touched.
    if (_pstrValue == nullptr || _pstrValue->empty())
        return false;
    const char* pcEnd = _pstrValue->data() + _pstrValue->size();
    // The number is written before the lower limit is tested: "0" for "-years" stores 0 and still
    // returns false. Callers therefore read into a local variable and copy it to the line only on
    // success.
    const auto [pcStop, eError] = std::from_chars(_pstrValue->data(), pcEnd, *_piValue);
    return eError == std::errc() && pcStop == pcEnd && *_piValue >= _iLeast;
}

// Lets the error messages quote a missing value as '' without going through a null pointer.
std::string fnValueText(const std::string* _pstrValue)
{
    return _pstrValue != nullptr ? *_pstrValue : std::string();
}

// "-days": a whole number of days.
void fnSetDays(App_SCommandLine& _roLine, const std::string* _pstrValue)
{
    // The limit of 0 keeps the -1 that m_iDays uses for "no limit" from being given on the line.
    int iDays = 0;
    if (!fnReadWholeNumber(_pstrValue, 0, &iDays))
    {
        _roLine.m_astrErrors.push_back("-days '" + fnValueText(_pstrValue) + "' is not a number of days (a whole number from 0)");
        return;
    }
    _roLine.m_iDays = iDays;
}

// "-years": a whole number of career years, from 1.
void fnSetYears(App_SCommandLine& _roLine, const std::string* _pstrValue)
{
    // The lower limit is 1 here, not 0 as for "-days": a career has at least one year.
    int iYears = 0;
    if (!fnReadWholeNumber(_pstrValue, 1, &iYears))
    {
        _roLine.m_astrErrors.push_back("-years '" + fnValueText(_pstrValue) + "' is not a number of years (a whole number from 1)");
        return;
    }
    _roLine.m_iYears = iYears;
}

// The option that asks for each game, by game.
const char* fnGameOption(Session_EGame _eGame)
{
    // Without a default case the compiler can warn when a game is added to the enum and not here.
    // fnSetGame never passes Session_eGame_None, so the empty text does not get into its message.
    switch (_eGame)
    {
    case Session_eGame_Season: return "-season";
    case Session_eGame_Career: return "-career";
    case Session_eGame_Race: return "-racegame";
    case Session_eGame_None: break;
    }
    return "";
}

// "-season", "-career", "-racegame": one game a run.
void fnSetGame(App_SCommandLine& _roLine, Session_EGame _eGame)
{
    // The same game asked twice is no error. The smaller enum value is named first, so the message
    // reads the same whichever option came first on the line.
    if (_roLine.m_eGame != Session_eGame_None && _roLine.m_eGame != _eGame)
        _roLine.m_astrErrors.push_back(Basic_fnFormat("%s and %s both ask for a game: give one of them",
                                                      fnGameOption(std::min(_roLine.m_eGame, _eGame)),
                                                      fnGameOption(std::max(_roLine.m_eGame, _eGame))));
    // The later game is stored even after a conflict. The entry in m_astrErrors is what stops the
    // run, not the value here.
    _roLine.m_eGame = _eGame;
}

// "-racegame": the key of a race, a whole number from 1. Whether the game database holds that
// race is known only once it is loaded.
void fnSetRaceGame(App_SCommandLine& _roLine, const std::string* _pstrValue)
{
    // The game is set before the key is read, so a bad key still counts as a race game. "-live
    // -racegame x" then reports the key and not a missing "-racegame" as well.
    fnSetGame(_roLine, Session_eGame_Race);
    int iRace = 0;
    if (!fnReadWholeNumber(_pstrValue, 1, &iRace))
    {
        _roLine.m_astrErrors.push_back("-racegame '" + fnValueText(_pstrValue) + "' is not a race key (a whole number from 1)");
        return;
    }
    _roLine.m_iRaceGame = iRace;
}

// The table drives both the parser and the help text, which lists the rows in this order, so a new
// option needs one row. Rows are applied in the order of the command line, not of the table: of
// "-noassert -assert" the later one wins and leaves m_iAssertMode at 2.
const SOption g_aoOptions[] = {
    {"-help", EValue_None, "print these options and exit", [](App_SCommandLine& o, const std::string*) { o.m_bHelp = true; }},
    {"--help", EValue_None, "the same", [](App_SCommandLine& o, const std::string*) { o.m_bHelp = true; }},
    {"-preprocess", EValue_None, "run the database pre-process, then exit", [](App_SCommandLine& o, const std::string*) { o.m_bPreProcess = true; }},
    {"-exit", EValue_None, "exit after the profile work", [](App_SCommandLine& o, const std::string*) { o.m_bExit = true; }},
    {"-forcecompile", EValue_None, "compile the scripts even when the compiled file loads", [](App_SCommandLine& o, const std::string*) { o.m_bForceCompile = true; }},
    {"-forcecompileandexit", EValue_None, "compile the scripts, then exit (1 when they do not load)",
     [](App_SCommandLine& o, const std::string*) { o.m_bForceCompile = o.m_bCompileAndExit = true; }},
    {"-optimizecompile", EValue_None, "compile the scripts optimised, with the export list",
     [](App_SCommandLine& o, const std::string*) { o.m_bForceCompile = o.m_bOptimizeCompile = true; }},
    // Their other effects stay: only the forcing goes.
    {"-disablecompile", EValue_None, "undo an earlier -forcecompile (its other effects stay)", [](App_SCommandLine& o, const std::string*) { o.m_bForceCompile = false; }},
    {"-debugcompile", EValue_None, "use the debug compiled file (ORVDebug.cxe)", [](App_SCommandLine& o, const std::string*) { o.m_bDebugCompile = true; }},
    {"-console", EValue_None, "echo the run log to the error stream", [](App_SCommandLine& o, const std::string*) { o.m_bConsole = true; }},
    {"-debug", EValue_None, "debug mode: the gameplay logs and extra checks", [](App_SCommandLine& o, const std::string*) { o.m_bDebug = true; }},
    {"-noassert", EValue_None, "assertions are logged only", [](App_SCommandLine& o, const std::string*) { o.m_iAssertMode = 1; }},
    {"-assert", EValue_None, "assertions are shown", [](App_SCommandLine& o, const std::string*) { o.m_iAssertMode = 2; }},
    {"-localdata", EValue_None, "keep the profile in the run folder's UserHome/", [](App_SCommandLine& o, const std::string*) { o.m_bLocalData = true; }},
    {"-cleanprofile", EValue_None, "delete the profile first", [](App_SCommandLine& o, const std::string*) { o.m_bCleanProfile = true; }},
    {"-createprofile", EValue_None, "create the profile first", [](App_SCommandLine& o, const std::string*) { o.m_bCreateProfile = true; }},
    {"-tutorialupdatefromlastyear", EValue_None, "run the tutorial update, then exit",
     [](App_SCommandLine& o, const std::string*) { o.m_bTutorialUpdate = true; }},
    {"-usenvperf", EValue_None, "accepted; no effect here", [](App_SCommandLine& o, const std::string*) { o.m_bUseNvPerf = true; }},
    {"-usexml", EValue_None, "use the graphic options as read, without detection", [](App_SCommandLine& o, const std::string*) { o.m_bUseXml = true; }},
    {"-host", EValue_None, "host a network game", [](App_SCommandLine& o, const std::string*) { o.m_bNetworkGame = true; }},
    {"-join", EValue_Required, "<address>|join the network game at the address",
     [](App_SCommandLine& o, const std::string* v) {
         // Joining is a network game too, so "-host" is not needed beside it. m_bHost starts as
         // true and this row is the one that clears it; without a value the default join address
         // stays.
         o.m_bNetworkGame = true;
         o.m_bHost = false;
         if (v)
             o.m_strJoinAddress = fnCut(*v, 31);
     }},
    {"-login", EValue_Required, "<name>|the login of a network game (the host name by default)",
     [](App_SCommandLine& o, const std::string* v) {
         // Without a value the host name that the parser stored beforehand stays.
         if (v)
             o.m_strLogin = fnCut(*v, 127);
     }},
    {"-max_players", EValue_Required, "<n>|the players of a network game (20 by default)",
     [](App_SCommandLine& o, const std::string* v) {
         // With no value the default of 20 stays, and the check below is not reached.
         if (!v)
             return;
         // The number is stored before it is checked, and it is not clamped: text without digits
         // gives 0, which the assertion below reports.
         o.m_iMaxPlayers = fnDecimal(*v);
         const int iNumMaxPlayer = o.m_iMaxPlayers;
         VZ_ASSERT(iNumMaxPlayer >= 2, "iNumMaxPlayer Must be >= 2");
     }},
    {"-port", EValue_Required, "<n>|the network game's port (3032 by default; or VZV_GAME_PORT)",
     [](App_SCommandLine& o, const std::string* v) {
         // fnSetPort stands first in the "or" so that it runs even when the flag is already set:
         // "-port 4000 -port 5000" ends with 5000. The old flag is kept for the other case, where
         // a refused second value leaves the accepted 4000 and its flag in place.
         o.m_bGamePortGiven = fnSetPort(o, &o.m_iGamePort, v ? *v : std::string(), "-port", "game port") || o.m_bGamePortGiven;
     }},
    {"-raceport", EValue_Required, "<n>|the race server's port (3033 by default; or VZV_RACE_PORT)",
     [](App_SCommandLine& o, const std::string* v) {
         // Works as "-port" does. The flag means that the option gave a good port, so after a
         // refused value VZV_RACE_PORT may still set it.
         o.m_bRacePortGiven = fnSetPort(o, &o.m_iRacePort, v ? *v : std::string(), "-raceport", "race port") || o.m_bRacePortGiven;
     }},
    {"-seed", EValue_Required, "<n>|seed every generator, to repeat a run (0 to 4294967295; or VZV_SEED)",
     [](App_SCommandLine& o, const std::string* v) { fnSetSeed(o, v ? *v : std::string(), "-seed"); }},
    {"-headless", EValue_None, "run the scripts without a window, sound or menus", [](App_SCommandLine& o, const std::string*) { o.m_bHeadless = true; }},
    {"-season", EValue_None, "play a season headless", [](App_SCommandLine& o, const std::string*) { fnSetGame(o, Session_eGame_Season); }},
    {"-career", EValue_None, "play a career year headless", [](App_SCommandLine& o, const std::string*) { fnSetGame(o, Session_eGame_Career); }},
    {"-racegame", EValue_Required, "<race key>|play one race of the race table headless", [](App_SCommandLine& o, const std::string* v) { fnSetRaceGame(o, v); }},
    {"-days", EValue_Required, "<n>|stop the game that many days after its start", [](App_SCommandLine& o, const std::string* v) { fnSetDays(o, v); }},
    {"-years", EValue_Required, "<n>|play a career of that many years", [](App_SCommandLine& o, const std::string* v) { fnSetYears(o, v); }},
    {"-out", EValue_Required, "<file>|save the game database the game leaves",
     [](App_SCommandLine& o, const std::string* v) {
         // A missing or empty name is an error that stops the run, rather than a game played to
         // its end with nothing saved.
         if (v && !v->empty())
             o.m_strOutDatabase = *v;
         else
             o.m_astrErrors.emplace_back("-out names no file");
     }},
    {"-export", EValue_None, "write each race's results spreadsheet into the profile's Export/", [](App_SCommandLine& o, const std::string*) { o.m_bExportResults = true; }},
    {"-passive", EValue_None, "a career whose player makes no transfer, as one who only goes on through the menus",
     [](App_SCommandLine& o, const std::string*) { o.m_bPassivePlayer = true; }},
    {"-live", EValue_None, "race a race game's stages live (the race server and the teams' tactics)", [](App_SCommandLine& o, const std::string*) { o.m_bLive = true; }},
    {"-ladder", EValue_None, "a ladder game", [](App_SCommandLine& o, const std::string*) { o.m_bLadder = true; }},
    {"-mute", EValue_None, "start with the sound muted", [](App_SCommandLine& o, const std::string*) { o.m_bMute = true; }},
    {"-english", EValue_None, "the English texts", [](App_SCommandLine& o, const std::string*) { o.m_bEnglish = true; }},
    {"-gamename", EValue_Required, "<name>|the save name of a ladder season",
     [](App_SCommandLine& o, const std::string* v) {
         // Stores the name without asking for a load; "-laddersaison" writes the same member and
         // also sets m_bLadderSeason.
         if (v)
             o.m_strLadderSaveName = fnCut(*v, 1023);
     }},
    {"-laddersaison", EValue_Required, "<name>|start by loading the ladder-season save",
     [](App_SCommandLine& o, const std::string* v) {
         // The flag is set even without a value, in which case a name from an earlier "-gamename"
         // is kept.
         o.m_bLadderSeason = true;
         if (v)
             o.m_strLadderSaveName = fnCut(*v, 1023);
     }},
    {"-loadsave", EValue_Required, "<name>|start by loading the save",
     [](App_SCommandLine& o, const std::string* v) {
         // The request and the name are separate members: without a value the load is still asked
         // for and m_strSaveToLoad stays as it was.
         o.m_bLoadSave = true;
         if (v)
             o.m_strSaveToLoad = fnCut(*v, 1023);
     }},
    {"-launchdebugrace", EValue_Required, "[stage file]|start a debug race (on its stage's own file by default)",
     [](App_SCommandLine& o, const std::string* v) {
         // A missing stage file leaves m_strDebugRaceStage empty, which stands for the stage's own
         // file. A given one is taken relative to "tq_stages/".
         o.m_bLaunchDebugRace = true;
         if (v)
             o.m_strDebugRaceStage = "tq_stages/" + *v;
     }},
    {"-launchdebugrace2", EValue_Required, "<name>|the name handed to the debug race's script",
     [](App_SCommandLine& o, const std::string* v) {
         // Sets the script's argument alone; the race itself is started by "-launchdebugrace".
         if (v)
             o.m_strDebugRaceScriptArgument = *v;
     }},
    {"-reloadrace", EValue_None, "the scripts may reload the race", [](App_SCommandLine& o, const std::string*) { o.m_bReloadRace = true; }},
    {"-allowneverstop", EValue_None, "the scripts may let a game never stop", [](App_SCommandLine& o, const std::string*) { o.m_bAllowNeverStop = true; }},
    {"-weeklysave", EValue_None, "save the game database every week", [](App_SCommandLine& o, const std::string*) { o.m_bWeeklySave = true; }},
    {"-onetexturepercyclist", EValue_None, "one jersey texture per rider",
     [](App_SCommandLine& o, const std::string*) { o.m_bSharedTeamTexture = false; }},
    {"-testmaillot", EValue_None, "test jerseys", [](App_SCommandLine& o, const std::string*) { o.m_bTestJersey = true; }},
    {"-minirace", EValue_None, "short races", [](App_SCommandLine& o, const std::string*) { o.m_bMiniRace = true; }},
    {"-miniladder", EValue_None, "write the ladder log with fewer than 4 players", [](App_SCommandLine& o, const std::string*) { o.m_bMiniLadder = true; }},
    {"-nojournal", EValue_None, "no career journal photograph", [](App_SCommandLine& o, const std::string*) { o.m_bNoJournal = true; }},
    {"-noreplay", EValue_None, "no replay", [](App_SCommandLine& o, const std::string*) { o.m_bNoReplay = true; }},
    {"-scenarioeditor", EValue_None, "the scenario editor's behaviour", [](App_SCommandLine& o, const std::string*) { o.m_bScenarioEditor = true; }},
    {"-displaydebugpanels", EValue_Optional, "[on|off]|a status bar of debug panes",
     [](App_SCommandLine& o, const std::string* v) { o.m_bDisplayDebugPanels = !(v && *v == "off"); }},
    {"-windowed", EValue_None, "accepted; no effect", [](App_SCommandLine&, const std::string*) {}},
    {"-flush", EValue_None, "accepted; no effect", [](App_SCommandLine&, const std::string*) {}},
    {"-lisere", EValue_None, "accepted; no effect", [](App_SCommandLine&, const std::string*) {}},
    {"-dossard", EValue_None, "accepted; no effect", [](App_SCommandLine&, const std::string*) {}},
};

// The name of this machine, or an empty string when the system does not give one.
std::string fnHostName()
{
    // The array is zeroed and its last byte is never offered to gethostname, so the text ends with
    // a zero even if a long name was cut without one. The 127 characters left match the limit of
    // "-login".
    char szName[128] = {};
    if (gethostname(szName, sizeof szName - 1) != 0)
        return std::string();
    return szName;
}

} // namespace

// Parsing neither prints nor exits: errors, warnings and unknown arguments are collected in the
// result for the caller to act on. The variables of the environment are not read here but applied
// afterwards by App_fnApplySeedVariable and App_fnApplyPortVariables.
App_SCommandLine App_fnParseCommandLine(const std::vector<std::string>& _astrArguments)
{
    App_SCommandLine oLine;
    // Set before the options are read, so that "-login" can replace it.
    oLine.m_strLogin = fnHostName();
    for (const std::string& rstrArgument : _astrArguments)
    {
        if (!oLine.m_strRaw.empty())
            oLine.m_strRaw += ' ';
        oLine.m_strRaw += rstrArgument;
    }

    // The body moves i on once more when an option takes a value, so that value is not looked up
    // as an option itself.
    for (std::size_t i = 0; i < _astrArguments.size(); ++i)
    {
        const auto itOption = std::find_if(std::begin(g_aoOptions), std::end(g_aoOptions),
                                           [&](const SOption& _roOption) { return _astrArguments[i] == _roOption.m_szName; });
        // This test has to come before itOption is used, since the end of the table is no row.
        if (itOption == std::end(g_aoOptions))
        {
            // Skipped, as the game's command line wants; the program names it.
            oLine.m_astrUnknown.push_back(_astrArguments[i]);
            continue;
        }
        const std::string* pstrValue = nullptr;
        // Guards the reads of the next argument below: for an option at the end of the line, i + 1
        // is past the vector.
        const bool bHasNext = i + 1 < _astrArguments.size();
        // A required value is taken whatever it looks like: "-login -mute" sets the login to
        // "-mute" and does not mute. An optional one is looked at first, so in
        // "-displaydebugpanels -mute" the second argument stays an option of its own.
        if (itOption->m_eValue == EValue_Required && bHasNext)
            pstrValue = &_astrArguments[++i];
        else if (itOption->m_eValue == EValue_Optional && bHasNext &&
                 (_astrArguments[i + 1] == "on" || _astrArguments[i + 1] == "off"))
            pstrValue = &_astrArguments[++i];
        // The pointer refers to an element of _astrArguments, so a row that wants to keep the text
        // has to copy it, as they do by storing strings.
        itOption->m_pfnApply(oLine, pstrValue);
    }
    // Only a race game's stages are raced live: a season or a career would race hundreds.
    if (oLine.m_bLive && oLine.m_eGame != Session_eGame_Race)
        oLine.m_astrErrors.emplace_back("-live races the stages of a race game: give it with -racegame <race key>");
    // The check of "-live" stands after the loop because the options come in any order: "-live
    // -racegame 5" is as good as "-racegame 5 -live".
    return oLine;
}

// Built from the option table at each call, so the list cannot differ from what the parser
// accepts.
std::string App_fnGetCommandLineHelp()
{
    std::string strHelp = "Options (matched exactly, in any order; an argument that is no option is skipped):\n";
    for (const SOption& roOption : g_aoOptions)
    {
        const std::string_view oHelp = roOption.m_szHelp;
        // Searching from the end matters for "[on|off]|a status bar of debug panes": the bar at
        // index 8 splits it, while the first one, at index 3, would cut the value to "[on".
        const std::size_t uiBar = oHelp.rfind('|');
        std::string strUsage = roOption.m_szName;
        if (uiBar != std::string_view::npos)
            strUsage += " " + std::string(oHelp.substr(0, uiBar));
        // Without a bar the whole text is the description, and the usage is the bare name.
        const std::string_view oWhat = uiBar != std::string_view::npos ? oHelp.substr(uiBar + 1) : oHelp;
        // The usage is padded to 30 characters to line up the descriptions; "-port <n>" gets 21
        // blanks. The description is printed by its length because a string_view promises no
        // terminating zero.
        strHelp += Basic_fnFormat("  %-30s %.*s\n", strUsage.c_str(), static_cast<int>(oWhat.size()), oWhat.data());
    }
    return strHelp;
}

// Call it after App_fnParseCommandLine, whose m_bSeed tells whether the option gave a seed. A
// refused "-seed" leaves that flag false, so the variable is still read, but the option's error
// stays on the line.
void App_fnApplySeedVariable(App_SCommandLine& _roLine, const char* _szValue)
{
    // Empty is unset, as for the other variables the program reads.
    if (_szValue == nullptr || *_szValue == '\0' || _roLine.m_bSeed)
        return;
    // The name passed here also decides how a bad value is treated: anything but "-seed" is
    // reported without an entry in m_astrErrors, so the run goes on.
    fnSetSeed(_roLine, _szValue, "VZV_SEED");
}

// Also to be called after the parser, which sets the two "given" flags. The flags are not set
// here: they speak of the options alone.
void App_fnApplyPortVariables(App_SCommandLine& _roLine, const char* _szGamePort, const char* _szRacePort)
{
    // Empty is unset, as for the other variables the program reads.
    if (_szGamePort != nullptr && *_szGamePort != '\0' && !_roLine.m_bGamePortGiven)
        fnSetPort(_roLine, &_roLine.m_iGamePort, _szGamePort, "VZV_GAME_PORT", "game port");
    // Independent of the game port: one may come from its option and the other from its variable.
    if (_szRacePort != nullptr && *_szRacePort != '\0' && !_roLine.m_bRacePortGiven)
        fnSetPort(_roLine, &_roLine.m_iRacePort, _szRacePort, "VZV_RACE_PORT", "race port");
}

void App_fnSetClientSwitches(const App_SCommandLine& _roLine, IRC2_SClientContext& _roContext)
{
    // Each switch is written as 0 as well as 1, so a value left in the context from before does
    // not survive.
    _roContext.m_bNoReplay = _roLine.m_bNoReplay ? 1 : 0;
    _roContext.m_bScenarioEditor = _roLine.m_bScenarioEditor ? 1 : 0;
    _roContext.m_bTestJersey = _roLine.m_bTestJersey ? 1 : 0;
}

Svc_SGameSwitches App_fnGetGameSwitchesOf(const App_SCommandLine& _roLine)
{
    // Starts from the struct's own defaults; a member that is not copied below keeps its default.
    Svc_SGameSwitches oSwitches;
    oSwitches.m_bWeeklySave = _roLine.m_bWeeklySave;
    oSwitches.m_bNoJournal = _roLine.m_bNoJournal;
    oSwitches.m_bLaunchDebugRace = _roLine.m_bLaunchDebugRace;
    oSwitches.m_bLadder = _roLine.m_bLadder;
    oSwitches.m_bMiniLadder = _roLine.m_bMiniLadder;
    // Copies the port as it stands now, so the variables have to be applied to the line before
    // this call for VZV_RACE_PORT to reach the game.
    oSwitches.m_iRacePort = _roLine.m_iRacePort;
    return oSwitches;
}
