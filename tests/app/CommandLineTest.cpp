/*
 * Pins down how a list of program arguments becomes an App_SCommandLine and what is made of that
 * line afterwards. A test parses its list through fnParse; the seed and port tests then apply the
 * environment's values, which count only where no good option was given, and other tests turn the
 * line into switches for the game rules and the race client. Refused input shows in the log, in
 * m_astrWarnings when the run goes on, or in m_astrErrors when the line cannot be run. The
 * variables are passed as plain strings, so the process environment is left alone.
 */
#include "app/CommandLine.h"
#include "raceclient/race/ClientContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

namespace {

// Lets a test write its arguments as a braced list, which begins with the first option and has no
// program name in front.
App_SCommandLine fnParse(std::vector<std::string> _astrArguments)
{
    return App_fnParseCommandLine(_astrArguments);
}

} // namespace

TEST(CommandLine, AnEmptyLineIsALocalGameForTwentyPlayers)
{
    const App_SCommandLine oLine = fnParse({});
    EXPECT_FALSE(oLine.m_bNetworkGame);
    EXPECT_TRUE(oLine.m_bHost);
    EXPECT_EQ(oLine.m_strJoinAddress, "127.0.0.1");
    char szHost[128] = {};
    // One byte is held back and the array starts zeroed, so the name is terminated even if
    // gethostname cuts it. The login defaults to this name, so the expected value has to be asked
    // from the machine.
    gethostname(szHost, sizeof szHost - 1);
    EXPECT_EQ(oLine.m_strLogin, szHost);
    EXPECT_FALSE(oLine.m_bHeadless);
    EXPECT_EQ(oLine.m_iMaxPlayers, 20);
    EXPECT_TRUE(oLine.m_bSharedTeamTexture);
}

TEST(CommandLine, NetworkOptions)
{
    // -join does two things: it makes the game a network game and takes away the host role that an
    // empty line has.
    App_SCommandLine oLine = fnParse({"-join", "10.0.0.7", "-login", "Eddy", "-max_players", "8"});
    EXPECT_TRUE(oLine.m_bNetworkGame);
    EXPECT_FALSE(oLine.m_bHost);
    EXPECT_EQ(oLine.m_strJoinAddress, "10.0.0.7");
    EXPECT_EQ(oLine.m_strLogin, "Eddy");
    EXPECT_EQ(oLine.m_iMaxPlayers, 8);

    // "-join" clears the host flag whatever the order.
    oLine = fnParse({"-host", "-join", "a"});
    EXPECT_TRUE(oLine.m_bNetworkGame);
    EXPECT_FALSE(oLine.m_bHost);

    // Values longer than the original's buffers are cut to them.
    oLine = fnParse({"-join", std::string(40, '1'), "-login", std::string(200, 'x')});
    // 31 and 127 characters are what buffers of 32 and 128 bytes hold beside the terminating zero,
    // so both values lose their tails.
    EXPECT_EQ(oLine.m_strJoinAddress.size(), 31u);
    EXPECT_EQ(oLine.m_strLogin.size(), 127u);
}

TEST(CommandLine, TooFewPlayersIsReportedAndKept)
{
    LogCapture oLog;
    const App_SCommandLine oLine = fnParse({"-max_players", "1"});
    // The limit is only reported and the 1 stays in the line, so code that needs two players
    // cannot rely on the parser for it.
    EXPECT_EQ(oLine.m_iMaxPlayers, 1);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! iNumMaxPlayer Must be >= 2 (iNumMaxPlayer >= 2)"));
}

// -disablecompile takes back a -forcecompile given before it but leaves -optimizecompile standing.
// -forcecompileandexit sets two flags, the forced compile and the exit.
TEST(CommandLine, CompileOptions)
{
    App_SCommandLine oLine = fnParse({"-forcecompile", "-disablecompile"});
    EXPECT_FALSE(oLine.m_bForceCompile);

    oLine = fnParse({"-optimizecompile", "-disablecompile"});
    EXPECT_FALSE(oLine.m_bForceCompile);
    EXPECT_TRUE(oLine.m_bOptimizeCompile);

    oLine = fnParse({"-forcecompileandexit", "-debugcompile"});
    EXPECT_TRUE(oLine.m_bForceCompile);
    EXPECT_TRUE(oLine.m_bCompileAndExit);
    EXPECT_TRUE(oLine.m_bDebugCompile);
}

// Shows two ways of taking a value: -displaydebugpanels takes a following "off" but leaves "-mute"
// to act as an option, while -launchdebugrace takes whatever follows.
TEST(CommandLine, OptionalAndGreedyValues)
{
    App_SCommandLine oLine = fnParse({"-displaydebugpanels", "off"});
    EXPECT_FALSE(oLine.m_bDisplayDebugPanels);
    oLine = fnParse({"-displaydebugpanels", "-mute"});
    EXPECT_TRUE(oLine.m_bDisplayDebugPanels);
    EXPECT_TRUE(oLine.m_bMute);

    oLine = fnParse({"-launchdebugrace"});
    EXPECT_TRUE(oLine.m_bLaunchDebugRace);
    // With nothing after the option the stage stays empty, without the "tq_stages/" that is put
    // before a given name.
    EXPECT_EQ(oLine.m_strDebugRaceStage, "");
    // The next argument is always taken, even an option, which then has no effect.
    oLine = fnParse({"-launchdebugrace", "-mute"});
    EXPECT_EQ(oLine.m_strDebugRaceStage, "tq_stages/-mute");
    EXPECT_FALSE(oLine.m_bMute);
}

TEST(CommandLine, SavesAndUnknownOptions)
{
    // Both options write the same save name, so the later one decides: "B" here, and "A" when the
    // order is turned round.
    App_SCommandLine oLine = fnParse({"-gamename", "A", "-laddersaison", "B"});
    EXPECT_TRUE(oLine.m_bLadderSeason);
    EXPECT_EQ(oLine.m_strLadderSaveName, "B");
    oLine = fnParse({"-laddersaison", "B", "-gamename", "A"});
    EXPECT_EQ(oLine.m_strLadderSaveName, "A");

    // Options are matched with their case, so -LADDER does not set the -ladder flag.
    oLine = fnParse({"-LADDER", "-headless"});
    EXPECT_FALSE(oLine.m_bLadder);
    EXPECT_TRUE(oLine.m_bHeadless);
    oLine = fnParse({"-MUTE", "-Debug", "stray", "-console"});
    EXPECT_FALSE(oLine.m_bMute);
    EXPECT_FALSE(oLine.m_bDebug);
    EXPECT_TRUE(oLine.m_bConsole);
    EXPECT_EQ(oLine.m_strRaw, "-MUTE -Debug stray -console");
    // What is skipped is kept in its order, for the program to name; an option's value is not.
    EXPECT_EQ(oLine.m_astrUnknown, (std::vector<std::string>{"-MUTE", "-Debug", "stray"}));
    // An unknown option takes no value, so the 7 behind it is listed as unknown as well. The
    // second "-sead" is the value of -login and so is missing from the list.
    oLine = fnParse({"-sead", "7", "-login", "-sead"});
    EXPECT_FALSE(oLine.m_bSeed);
    EXPECT_EQ(oLine.m_astrUnknown, (std::vector<std::string>{"-sead", "7"}));
    EXPECT_EQ(oLine.m_strLogin, "-sead");
}

TEST(CommandLine, HelpListsEveryOptionWithItsValue)
{
    EXPECT_FALSE(fnParse({}).m_bHelp);
    for (const char* szHelp : {"-help", "--help"})
    {
        const App_SCommandLine oLine = fnParse({"-season", szHelp});
        EXPECT_TRUE(oLine.m_bHelp) << szHelp;
        EXPECT_TRUE(oLine.m_astrUnknown.empty()) << szHelp;
    }
    // Each line names an option the pass knows, then its value where it takes one.
    const std::string strHelp = App_fnGetCommandLineHelp();
    std::istringstream oLines(strHelp);
    std::string strLine;
    int iOptions = 0;
    while (std::getline(oLines, strLine))
    {
        if (strLine.rfind("  -", 0) != 0)
            continue;
        // Cuts out the name between the indent and the next blank. In "  -seed <n>" that blank is
        // at 7, so 7 - 2 = 5 characters from 2 give "-seed". If the line ends with the name, find
        // gives npos and substr runs to the end.
        const std::string strName = strLine.substr(2, strLine.find(' ', 2) - 2);
        // Only m_astrUnknown is looked at, because an option that needs a value may report an
        // error when it stands alone.
        EXPECT_TRUE(fnParse({strName}).m_astrUnknown.empty()) << strLine;
        ++iOptions;
    }
    // Guards the loop: if the layout of the help changed, no line might match and the checks above
    // would pass without having run.
    EXPECT_GT(iOptions, 40);
    for (const char* szUsage : {"-seed <n>", "-racegame <race key>", "-days <n>", "-out <file>", "-join <address>", "-port <n>", "-raceport <n>",
                                "-displaydebugpanels [on|off]", "-season ", "-career "})
        EXPECT_NE(strHelp.find(std::string("  ") + szUsage), std::string::npos) << szUsage << "\n" << strHelp;
}

// Covers the precedence: the last -seed wins, a good option beats the variable, and the variable
// fills in when the option is absent or refused.
TEST(CommandLine, TheSeedComesFromTheOptionOrElseTheVariable)
{
    struct SCase
    {
        std::vector<std::string> m_astrArguments;
        const char* m_szVariable; // VZV_SEED, null when unset
        bool m_bSeed;
        // Stays 0 when there is no seed, so m_bSeed is what tells "-seed 0" from no seed at all.
        std::uint32_t m_uiSeed;
        const char* m_szReport; // null when nothing is reported
    };
    // 4294967295 is the largest unsigned 32-bit value; one more is refused, where a plain
    // conversion would wrap to 0. An empty variable counts as unset and is not reported, while an
    // empty option is.
    const SCase aoCases[] = {
        {{}, nullptr, false, 0, nullptr},
        {{"-seed", "42"}, nullptr, true, 42, nullptr},
        {{"-seed", "0"}, nullptr, true, 0, nullptr},
        {{"-seed", "4294967295"}, nullptr, true, 4294967295u, nullptr},
        {{}, "17", true, 17, nullptr},
        {{}, "", false, 0, nullptr},
        {{"-seed", "42"}, "17", true, 42, nullptr},
        {{"-seed", "1", "-seed", "2"}, nullptr, true, 2, nullptr},
        {{"-seed", "4294967296"}, nullptr, false, 0, "-seed '4294967296' is not a seed"},
        {{"-seed", "-1"}, nullptr, false, 0, "-seed '-1' is not a seed"},
        {{"-seed", "12abc"}, nullptr, false, 0, "-seed '12abc' is not a seed"},
        {{"-seed", " 12"}, nullptr, false, 0, "-seed ' 12' is not a seed"},
        {{"-seed"}, nullptr, false, 0, "-seed '' is not a seed"},
        {{}, "soon", false, 0, "VZV_SEED 'soon' is not a seed"},
        // A bad option leaves the variable to seed the run.
        {{"-seed", "x"}, "17", true, 17, "-seed 'x' is not a seed"},
    };
    int iCase = 0;
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(testing::PrintToString(roCase.m_astrArguments) + " VZV_SEED=" +
                     (roCase.m_szVariable ? roCase.m_szVariable : "(unset)"));
        // A log of its own per case: a report is never taken for another case's.
        LogCapture oLog("Seed" + std::to_string(++iCase));
        App_SCommandLine oLine = fnParse(roCase.m_astrArguments);
        App_fnApplySeedVariable(oLine, roCase.m_szVariable);
        EXPECT_EQ(oLine.m_bSeed, roCase.m_bSeed);
        EXPECT_EQ(oLine.m_uiSeed, roCase.m_uiSeed);
        // The table holds only the start of the message, so the log is searched for it. A case
        // without a report must leave no ASSERT in the log at all.
        if (roCase.m_szReport != nullptr)
            EXPECT_TRUE(oLog.m_fn_bContains(std::string("ASSERT ! ") + roCase.m_szReport)) << oLog.m_fn_strText();
        else
            EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
    }
}

// The two ports are settled separately: -port 4100 beside the variables 20000 and 20002 gives 4100
// and 20002, so an option for one port leaves the other's variable in force.
TEST(CommandLine, ThePortsComeFromTheOptionsOrElseTheVariablesAndABadOneKeepsThePort)
{
    struct SCase
    {
        std::vector<std::string> m_astrArguments;
        const char* m_szGameVariable; // VZV_GAME_PORT, null when unset
        const char* m_szRaceVariable; // VZV_RACE_PORT, null when unset
        int m_iGamePort;
        int m_iRacePort;
        const char* m_szReport; // null when nothing is reported
    };
    // The accepted range is tried at both ends, 1024 and 65534, and one step outside, where 1023
    // and 65535 are refused. Without a good value the ports are 3032 and 3033.
    const SCase aoCases[] = {
        {{}, nullptr, nullptr, 3032, 3033, nullptr},
        {{"-port", "4100", "-raceport", "4102"}, nullptr, nullptr, 4100, 4102, nullptr},
        {{"-port", "1024", "-raceport", "65534"}, nullptr, nullptr, 1024, 65534, nullptr},
        {{}, "20000", "20002", 20000, 20002, nullptr},
        {{}, "", "", 3032, 3033, nullptr},
        {{"-port", "4100"}, "20000", "20002", 4100, 20002, nullptr},
        {{"-raceport", "4102"}, "20000", "20002", 20000, 4102, nullptr},
        {{"-port", "4100", "-port", "4200"}, nullptr, nullptr, 4200, 3033, nullptr},
        {{"-port", "65535"}, nullptr, nullptr, 3032, 3033,
         "-port '65535' is not a port (a whole number from 1024 to 65534): the game port stays 3032"},
        {{"-port", "1023"}, nullptr, nullptr, 3032, 3033, "-port '1023' is not a port"},
        {{"-port", "0"}, nullptr, nullptr, 3032, 3033, "-port '0' is not a port"},
        {{"-port", "-3032"}, nullptr, nullptr, 3032, 3033, "-port '-3032' is not a port"},
        {{"-port", "4100x"}, nullptr, nullptr, 3032, 3033, "-port '4100x' is not a port"},
        {{"-port", "99999999999"}, nullptr, nullptr, 3032, 3033, "-port '99999999999' is not a port"},
        {{"-port"}, nullptr, nullptr, 3032, 3033, "-port '' is not a port"},
        {{"-raceport", "70000"}, nullptr, nullptr, 3032, 3033,
         "-raceport '70000' is not a port (a whole number from 1024 to 65534): the race port stays 3033"},
        {{}, "lan", nullptr, 3032, 3033, "VZV_GAME_PORT 'lan' is not a port"},
        {{}, nullptr, " 4102", 3032, 3033, "VZV_RACE_PORT ' 4102' is not a port"},
        // A good port stays when a later value is refused; a refused option leaves the variable.
        {{"-port", "4100", "-port", "http"}, nullptr, nullptr, 4100, 3033, "-port 'http' is not a port"},
        {{"-port", "x"}, "20000", nullptr, 20000, 3033, "-port 'x' is not a port"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(testing::PrintToString(roCase.m_astrArguments) + " VZV_GAME_PORT=" +
                     (roCase.m_szGameVariable ? roCase.m_szGameVariable : "(unset)") + " VZV_RACE_PORT=" +
                     (roCase.m_szRaceVariable ? roCase.m_szRaceVariable : "(unset)"));
        App_SCommandLine oLine = fnParse(roCase.m_astrArguments);
        App_fnApplyPortVariables(oLine, roCase.m_szGameVariable, roCase.m_szRaceVariable);
        EXPECT_EQ(oLine.m_iGamePort, roCase.m_iGamePort);
        EXPECT_EQ(oLine.m_iRacePort, roCase.m_iRacePort);
        // The run goes on with the port it kept, and says what it refused.
        EXPECT_TRUE(oLine.m_astrErrors.empty());
        // The race port must also reach the switches made from the line, whether it came from an
        // option, a variable or the default.
        EXPECT_EQ(App_fnGetGameSwitchesOf(oLine).m_iRacePort, roCase.m_iRacePort);
        if (roCase.m_szReport != nullptr)
        {
            // ASSERT_EQ leaves the test if the count is wrong, so the next line never indexes an
            // empty list. That line's rfind from position 0 matches only at the start, which lets
            // the table give a message in part.
            ASSERT_EQ(oLine.m_astrWarnings.size(), 1u);
            EXPECT_EQ(oLine.m_astrWarnings[0].rfind(roCase.m_szReport, 0), 0u) << oLine.m_astrWarnings[0];
        }
        else
            EXPECT_TRUE(oLine.m_astrWarnings.empty()) << oLine.m_astrWarnings[0];
    }
}

TEST(CommandLine, TheSwitchesTheRulesReadComeFromTheLine)
{
    Svc_SGameSwitches oSwitches = App_fnGetGameSwitchesOf(fnParse({}));
    EXPECT_FALSE(oSwitches.m_bWeeklySave || oSwitches.m_bLaunchDebugRace || oSwitches.m_bLadder || oSwitches.m_bMiniLadder);
    // -launchdebugrace stands last because it takes the next argument as its stage; put before
    // -ladder it would swallow that option.
    oSwitches = App_fnGetGameSwitchesOf(fnParse({"-weeklysave", "-ladder", "-miniladder", "-launchdebugrace"}));
    EXPECT_TRUE(oSwitches.m_bWeeklySave);
    EXPECT_TRUE(oSwitches.m_bLaunchDebugRace);
    EXPECT_TRUE(oSwitches.m_bLadder);
    EXPECT_TRUE(oSwitches.m_bMiniLadder);
}

TEST(CommandLine, TheRaceClientsSwitchesComeFromTheLine)
{
    IRC2_SClientContext oContext;
    App_fnSetClientSwitches(fnParse({"-noreplay", "-testmaillot"}), oContext);
    EXPECT_EQ(oContext.m_bNoReplay, 1);
    EXPECT_EQ(oContext.m_bTestJersey, 1);
    EXPECT_EQ(oContext.m_bScenarioEditor, 0);
    // The same context is used again, so this call must also switch off what the first one
    // switched on.
    App_fnSetClientSwitches(fnParse({"-scenarioeditor"}), oContext);
    EXPECT_EQ(oContext.m_bNoReplay, 0);
    EXPECT_EQ(oContext.m_bTestJersey, 0);
    EXPECT_EQ(oContext.m_bScenarioEditor, 1);
}

TEST(CommandLine, ProfileAndToolOptions)
{
    App_SCommandLine oLine = fnParse({"-preprocess", "-localdata"});
    EXPECT_TRUE(oLine.m_bPreProcess);
    EXPECT_TRUE(oLine.m_bLocalData);
    EXPECT_FALSE(oLine.m_bCleanProfile);
    EXPECT_FALSE(oLine.m_bCreateProfile);
    oLine = fnParse({"-PreProcess", "-localData"});
    EXPECT_FALSE(oLine.m_bPreProcess);
    EXPECT_FALSE(oLine.m_bLocalData);
    EXPECT_FALSE(fnParse({}).m_bPreProcess);
}

TEST(CommandLine, TheHeadlessGameItsDaysAndItsOutFile)
{
    App_SCommandLine oLine = fnParse({"-career", "-days", "40", "-out", "year.cdb", "-export"});
    EXPECT_EQ(oLine.m_eGame, Session_eGame_Career);
    EXPECT_EQ(oLine.m_iDays, 40);
    // Years fall back to 1 when they are not given, but days to -1, which keeps a missing -days
    // apart from 0, a number the option accepts.
    EXPECT_EQ(oLine.m_iYears, 1);
    EXPECT_EQ(oLine.m_strOutDatabase, "year.cdb");
    EXPECT_TRUE(oLine.m_bExportResults);
    EXPECT_TRUE(oLine.m_astrErrors.empty());

    EXPECT_EQ(fnParse({"-career", "-years", "5"}).m_iYears, 5);

    // The same game asked for twice is no conflict; two different ones are an error.
    oLine = fnParse({"-season", "-season"});
    EXPECT_EQ(oLine.m_eGame, Session_eGame_Season);
    EXPECT_EQ(oLine.m_iDays, -1);
    EXPECT_FALSE(oLine.m_bExportResults);
    EXPECT_TRUE(oLine.m_astrErrors.empty());
    EXPECT_EQ(fnParse({}).m_eGame, Session_eGame_None);
}

TEST(CommandLine, ARaceGameTakesTheKeyOfItsRace)
{
    const struct
    {
        std::vector<std::string> m_astrArguments;
        int m_iRace;
    } aoCases[] = {
        {{"-racegame", "25"}, 25},
        {{"-racegame", "1", "-days", "3"}, 1},
        {{"-racegame", "2147483647"}, 2147483647},
        // The later key wins, as the later value of any option.
        {{"-racegame", "18", "-racegame", "25"}, 25},
    };
    for (const auto& roCase : aoCases)
    {
        const App_SCommandLine oLine = fnParse(roCase.m_astrArguments);
        EXPECT_EQ(oLine.m_eGame, Session_eGame_Race) << roCase.m_iRace;
        EXPECT_EQ(oLine.m_iRaceGame, roCase.m_iRace);
        EXPECT_TRUE(oLine.m_astrErrors.empty()) << roCase.m_iRace;
        EXPECT_FALSE(oLine.m_bLive) << "the quick simulation races unless -live is given";
    }
    // 0 can stand for no race game because the smallest key accepted is 1.
    EXPECT_EQ(fnParse({"-season"}).m_iRaceGame, 0);
    // "-live" races the race game's stages live, wherever it stands on the line.
    for (const std::vector<std::string>& rastrLine : {std::vector<std::string>{"-racegame", "100", "-live"},
                                                      std::vector<std::string>{"-live", "-racegame", "100"}})
    {
        // Both orders must give the same result, so -live has to be judged against the whole line
        // and not against what came before it.
        const App_SCommandLine oLine = fnParse(rastrLine);
        EXPECT_TRUE(oLine.m_bLive);
        EXPECT_EQ(oLine.m_iRaceGame, 100);
        EXPECT_TRUE(oLine.m_astrErrors.empty());
    }
}

// Each line here must give exactly one error, whose whole text is compared. The message quotes the
// value as given, so a missing one shows as ''. The -3 behind -days is taken as its value and
// refused, not read as an option.
TEST(CommandLine, ALineThatCannotBeRunSaysWhy)
{
    // The key 4294967321 is 2^32 + 25: cut to 32 bits it would pass for race 25, so it has to be
    // refused for its size.
    const struct
    {
        std::vector<std::string> m_astrArguments;
        const char* m_szError;
    } aoCases[] = {
        {{"-season", "-career"}, "-season and -career both ask for a game: give one of them"},
        {{"-career", "-season"}, "-season and -career both ask for a game: give one of them"},
        {{"-season", "-days"}, "-days '' is not a number of days (a whole number from 0)"},
        {{"-season", "-days", "ten"}, "-days 'ten' is not a number of days (a whole number from 0)"},
        {{"-season", "-days", "-3"}, "-days '-3' is not a number of days (a whole number from 0)"},
        {{"-season", "-days", "4x"}, "-days '4x' is not a number of days (a whole number from 0)"},
        {{"-career", "-years"}, "-years '' is not a number of years (a whole number from 1)"},
        {{"-career", "-years", "0"}, "-years '0' is not a number of years (a whole number from 1)"},
        {{"-career", "-years", "five"}, "-years 'five' is not a number of years (a whole number from 1)"},
        {{"-season", "-seed"}, "-seed '' is not a seed (a whole number from 0 to 4294967295)"},
        {{"-season", "-seed", "x"}, "-seed 'x' is not a seed (a whole number from 0 to 4294967295)"},
        {{"-season", "-out"}, "-out names no file"},
        {{"-season", "-out", ""}, "-out names no file"},
        {{"-season", "-racegame", "25"}, "-season and -racegame both ask for a game: give one of them"},
        {{"-racegame", "25", "-career"}, "-career and -racegame both ask for a game: give one of them"},
        {{"-racegame"}, "-racegame '' is not a race key (a whole number from 1)"},
        {{"-racegame", "0"}, "-racegame '0' is not a race key (a whole number from 1)"},
        {{"-racegame", "-25"}, "-racegame '-25' is not a race key (a whole number from 1)"},
        {{"-racegame", "+25"}, "-racegame '+25' is not a race key (a whole number from 1)"},
        {{"-racegame", " 25"}, "-racegame ' 25' is not a race key (a whole number from 1)"},
        {{"-racegame", "25x"}, "-racegame '25x' is not a race key (a whole number from 1)"},
        {{"-racegame", "tour"}, "-racegame 'tour' is not a race key (a whole number from 1)"},
        {{"-racegame", "4294967321"}, "-racegame '4294967321' is not a race key (a whole number from 1)"},
        {{"-season", "-live"}, "-live races the stages of a race game: give it with -racegame <race key>"},
        {{"-live"}, "-live races the stages of a race game: give it with -racegame <race key>"},
    };
    for (const auto& roCase : aoCases)
    {
        LogCapture oLog;
        const App_SCommandLine oLine = fnParse(roCase.m_astrArguments);
        ASSERT_EQ(oLine.m_astrErrors.size(), 1u) << roCase.m_szError;
        EXPECT_EQ(oLine.m_astrErrors[0], roCase.m_szError);
    }
    // The variable is only ignored: it may be left over in the environment.
    App_SCommandLine oLine = fnParse({"-season"});
    LogCapture oLog;
    // The same kind of bad seed given with -seed is an error in the table above; from the variable
    // it leaves the line fit to run, without a seed.
    App_fnApplySeedVariable(oLine, "soon");
    EXPECT_TRUE(oLine.m_astrErrors.empty());
    EXPECT_FALSE(oLine.m_bSeed);
}
