#include "app/CommandLine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_FALSE(oLine.m_strLogin.empty()); // the machine's host name
    EXPECT_EQ(oLine.m_iMaxPlayers, 20);
    EXPECT_TRUE(oLine.m_bSharedTeamTexture);
}

TEST(CommandLine, NetworkOptions)
{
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
    EXPECT_EQ(oLine.m_strJoinAddress.size(), 31u);
    EXPECT_EQ(oLine.m_strLogin.size(), 127u);
}

TEST(CommandLine, TooFewPlayersIsReportedAndKept)
{
    LogCapture oLog;
    const App_SCommandLine oLine = fnParse({"-max_players", "1"});
    EXPECT_EQ(oLine.m_iMaxPlayers, 1);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! iNumMaxPlayer Must be >= 2 (iNumMaxPlayer >= 2)"));
}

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

TEST(CommandLine, OptionalAndGreedyValues)
{
    App_SCommandLine oLine = fnParse({"-displaydebugpanels", "off"});
    EXPECT_FALSE(oLine.m_bDisplayDebugPanels);
    oLine = fnParse({"-displaydebugpanels", "-mute"});
    EXPECT_TRUE(oLine.m_bDisplayDebugPanels);
    EXPECT_TRUE(oLine.m_bMute);

    oLine = fnParse({"-launchdebugrace"});
    EXPECT_TRUE(oLine.m_bLaunchDebugRace);
    EXPECT_EQ(oLine.m_strDebugRaceStage, "tq_stages/top_roubaix.xml");
    // The next argument is always taken, even an option, which then has no effect.
    oLine = fnParse({"-launchdebugrace", "-mute"});
    EXPECT_EQ(oLine.m_strDebugRaceStage, "tq_stages/-mute");
    EXPECT_FALSE(oLine.m_bMute);
}

TEST(CommandLine, SavesAndUnknownOptions)
{
    App_SCommandLine oLine = fnParse({"-gamename", "A", "-laddersaison", "B"});
    EXPECT_TRUE(oLine.m_bLadderSeason);
    EXPECT_EQ(oLine.m_strLadderSaveName, "B");
    oLine = fnParse({"-laddersaison", "B", "-gamename", "A"});
    EXPECT_EQ(oLine.m_strLadderSaveName, "A");

    oLine = fnParse({"-MUTE", "-Debug", "stray", "-console"});
    EXPECT_FALSE(oLine.m_bMute);
    EXPECT_FALSE(oLine.m_bDebug);
    EXPECT_TRUE(oLine.m_bConsole);
    EXPECT_EQ(oLine.m_strRaw, "-MUTE -Debug stray -console");
}
