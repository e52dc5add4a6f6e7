// The program's headless game as a player runs it: started as a process on the installation
// of the build, with a profile of its own in the test's scratch folder.
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class GameProgramTest : public ::testing::Test
{
protected:
    // Runs the program on a fresh profile under ./xdg, after the shell assignments of _strBefore.
    static SCommandRun fnRun(const std::string& _strArguments, const std::string& _strInstall = VZV_GAME_DIR,
                             const std::string& _strBefore = "")
    {
        fs::remove_all("xdg");
        return fnRunCommand(_strBefore + " XDG_DATA_HOME='" + (fs::current_path() / "xdg").string() + "' VZV_INSTALL_DIR='" +
                            _strInstall + "' VZV_SCRIPTS_DIR='" VZV_SCRIPTS_DIR "' timeout 600 '" VZV_PROGRAM "' " +
                            _strArguments);
    }

    static std::string fnRead(const std::string& _strPath)
    {
        std::ifstream oFile(_strPath, std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        return oText.str();
    }

    // What a seeded season of a few days leaves: its summary and its database.
    static std::pair<std::string, std::string> fnSeason(const std::string& _strSeed, const std::string& _strBefore = "")
    {
        fs::remove("out.cdb");
        const SCommandRun oRun = fnRun("-season -days 12 -seed " + _strSeed + " -out out.cdb", VZV_GAME_DIR, _strBefore);
        EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
        return {oRun.m_strOutput, fnRead("out.cdb")};
    }

    // The summary's standings: from its first race to the reports.
    static std::string fnStandings(const std::string& _strSummary)
    {
        const std::size_t uiStart = _strSummary.find("  race       ");
        const std::size_t uiEnd = _strSummary.find("  reports    ");
        if (uiStart == std::string::npos || uiEnd == std::string::npos || uiEnd < uiStart)
            return "";
        return _strSummary.substr(uiStart, uiEnd - uiStart);
    }

    // A copy of the installation the test may change: its folder.
    static std::string fnOwnInstallation()
    {
        fs::remove_all("install");
        fs::copy(VZV_GAME_DIR, "install", fs::copy_options::recursive);
        return (fs::current_path() / "install").string();
    }
};

} // namespace

TEST_F(GameProgramTest, OneSeedPlaysOneSeasonWhateverTheTimeZone)
{
    const auto [strSummary, strDatabase] = fnSeason("7");
    ASSERT_FALSE(strDatabase.empty());
    EXPECT_NE(strSummary.find("  game       season played for the days asked: "), std::string::npos) << strSummary;
    EXPECT_NE(strSummary.find("  calendar   "), std::string::npos);
    EXPECT_NE(strSummary.find("  seed       7"), std::string::npos);
    // Its races' winners and the UCI ranking, which the seed repeats and another seed changes.
    EXPECT_NE(strSummary.find("  race       "), std::string::npos) << strSummary;
    EXPECT_NE(strSummary.find("  UCI riders  1. "), std::string::npos) << strSummary;

    const auto [strAgain, strAgainDatabase] = fnSeason("7");
    EXPECT_EQ(strAgain, strSummary);
    EXPECT_TRUE(strAgainDatabase == strDatabase);
    const auto [strNewYork, strNewYorkDatabase] = fnSeason("7", "TZ=America/New_York");
    EXPECT_EQ(strNewYork, strSummary);
    EXPECT_TRUE(strNewYorkDatabase == strDatabase);

    const auto [strOther, strOtherDatabase] = fnSeason("8");
    EXPECT_FALSE(strOtherDatabase == strDatabase);
    EXPECT_NE(fnStandings(strOther), fnStandings(strSummary));
}

// A career's summary names the player's team, played as one who only goes on, and sums up the
// year played: the world's riders, the budgets and grades, the player's team.
TEST_F(GameProgramTest, ACareersSummaryNamesThePlayersTeamAndSumsUpItsYear)
{
    const SCommandRun oRun = fnRun("-career -years 2 -days 10 -seed 3");
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  game       career played for the days asked: 10 days"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  player     "), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("played as one who only goes on"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  year 2007  riders "), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find(" in teams, "), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("             budgets "), std::string::npos) << oRun.m_strOutput;
    EXPECT_EQ(oRun.m_strOutput.find("  year 2008"), std::string::npos) << oRun.m_strOutput;
    // The reports come apart from the game's lines.
    EXPECT_NE(oRun.m_strOutput.find("  reports    "), std::string::npos) << oRun.m_strOutput;

    const SCommandRun oBad = fnRun("-career -years 0");
    EXPECT_EQ(oBad.m_iExitCode, 2) << oBad.m_strOutput;
}

TEST_F(GameProgramTest, ARaceGamePlaysItsRaceAloneAndPrintsItsStandings)
{
    // Race 100 of the calendar: a stage race of three stages.
    const SCommandRun oRun = fnRun("-racegame 100 -seed 7");
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    // What runs is said before the silent minutes, the summary after them.
    const std::size_t uiStarted = oRun.m_strOutput.find("Vazuvav: playing a race game headless; its summary comes at its end");
    EXPECT_LT(uiStarted, oRun.m_strOutput.find("  game       race game played to its end: ")) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  game       race game played to its end: "), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  calendar   3 stages, 1 races\n"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  race       "), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  standings  "), std::string::npos) << oRun.m_strOutput;
    EXPECT_EQ(oRun.m_strOutput.find("won by nobody"), std::string::npos) << oRun.m_strOutput;

    // A key no race holds, and a race that national teams ride, play nothing.
    for (const char* szRace : {"99999", "175"})
    {
        const SCommandRun oBad = fnRun(std::string("-racegame ") + szRace);
        EXPECT_EQ(oBad.m_iExitCode, 1) << szRace << "\n" << oBad.m_strOutput;
        EXPECT_NE(oBad.m_strOutput.find("no race game was played on "), std::string::npos) << szRace << "\n" << oBad.m_strOutput;
        EXPECT_EQ(oBad.m_strOutput.find("  calendar   "), std::string::npos) << szRace;
    }
}

TEST_F(GameProgramTest, ARaceGameRacedLiveAccountsForEveryStarterAndRepeatsWithItsSeed)
{
    // Race 100's three stages raced by the race server and the tactics, through the same end
    // of stage as the quick simulation's.
    const SCommandRun oRun = fnRun("-racegame 100 -live -seed 3");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  game       race game played to its end: "), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  calendar   3 stages, 1 races\n"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  racing     live: 3 stages by the race server and the tactics, "), std::string::npos)
        << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find(" starters, every one accounted for\n"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  standings  "), std::string::npos) << oRun.m_strOutput;
    EXPECT_EQ(oRun.m_strOutput.find("won by nobody"), std::string::npos) << oRun.m_strOutput;
    // Each stage rode the route its file's roads give, through its towns' maps: none fell back
    // to the line of its waypoints, and the roads built without a report.
    for (const char* szReport : {"give no route to race on", "problem with road length", "negative scale", "null vector",
                                 "altitude not found", "spring bug"})
        EXPECT_EQ(oRun.m_strOutput.find(szReport), std::string::npos) << szReport << "\n" << oRun.m_strOutput;

    const SCommandRun oAgain = fnRun("-racegame 100 -live -seed 3");
    ASSERT_EQ(oAgain.m_iExitCode, 0) << oAgain.m_strOutput;
    EXPECT_FALSE(fnStandings(oRun.m_strOutput).empty());
    EXPECT_EQ(fnStandings(oAgain.m_strOutput), fnStandings(oRun.m_strOutput));

    // Without -live the quick simulation races, and says so.
    const SCommandRun oQuick = fnRun("-racegame 100 -seed 3");
    EXPECT_NE(oQuick.m_strOutput.find("  racing     quick simulation\n"), std::string::npos) << oQuick.m_strOutput;
}

TEST_F(GameProgramTest, ALineThatCannotBeRunEndsWithAMessageAndNothingRun)
{
    for (const char* szArguments : {"-season -career", "-career -seed", "-season -seed soon", "-career -days", "-season -days ten",
                                    "-racegame", "-racegame tour", "-racegame 25 -season", "-season -live", "-live"})
    {
        const SCommandRun oRun = fnRun(szArguments);
        EXPECT_NE(oRun.m_iExitCode, 0) << szArguments;
        EXPECT_NE(oRun.m_strOutput.find("Vazuvav: nothing was run"), std::string::npos) << szArguments << "\n" << oRun.m_strOutput;
        EXPECT_FALSE(fs::exists("xdg/Vazuvav")) << szArguments;
    }
}

TEST_F(GameProgramTest, HelpListsTheOptionsAndAnArgumentThatIsNoOptionIsNamed)
{
    for (const char* szHelp : {"-help", "--help", "-season -help"})
    {
        const SCommandRun oRun = fnRun(szHelp);
        EXPECT_EQ(oRun.m_iExitCode, 0) << szHelp << "\n" << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find("  -racegame <race key>"), std::string::npos) << szHelp << "\n" << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find("  -seed <n>"), std::string::npos) << szHelp << "\n" << oRun.m_strOutput;
        EXPECT_FALSE(fs::exists("xdg/Vazuvav")) << szHelp;
    }
    // A mistyped option is skipped, as the game's command line wants, and named.
    const SCommandRun oRun = fnRun("-sead 7 -season -career");
    EXPECT_NE(oRun.m_strOutput.find("Vazuvav: skipped, as no option of the program: '-sead' '7' (-help lists them)"),
              std::string::npos)
        << oRun.m_strOutput;
}

TEST_F(GameProgramTest, AMissingOrDamagedWorldDatabaseIsToldAndNoGameIsPlayed)
{
    const std::string strInstall = fnOwnInstallation();
    const std::string strWorld = strInstall + "/Database/OfficialRelease.cdb";
    for (const char* szDamage : {"missing", "damaged"})
    {
        fs::remove(strWorld);
        if (std::string(szDamage) == "damaged")
            std::ofstream(strWorld, std::ios::binary) << "not a database";
        const SCommandRun oRun = fnRun("-career -days 3", strInstall);
        EXPECT_EQ(oRun.m_iExitCode, 1) << szDamage << "\n" << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find("is missing or damaged: no game was played"), std::string::npos)
            << szDamage << "\n" << oRun.m_strOutput;
    }
}

TEST_F(GameProgramTest, OutReplacesOnlyARegularFileAndNeverAFileOfTheProfile)
{
    fs::remove_all("out");
    fs::create_directories("out");
    const std::string strFifo = (fs::current_path() / "out/pipe").string();
    ASSERT_EQ(system(("mkfifo '" + strFifo + "'").c_str()), 0);
    fs::create_symlink("/dev/null", "out/device");
    const std::string strProfile = (fs::current_path() / "xdg/Vazuvav/").string();
    // Links from outside to the copy the player's database was made from, and to a file not made yet.
    fs::create_symlink(strProfile + "OriginalLocal.cdb", "out/original-link.cdb");
    fs::create_symlink(strProfile + "Cache/later.cdb", "out/dangling-link.cdb");
    const std::string astrOuts[] = {
        strFifo,
        (fs::current_path() / "out/device").string(),
        strProfile + "Local.cdb",
        // The next start would take it for the shipped database and reset the player's game.
        strProfile + "OriginalLocal.cdb",
        // The compiled scripts, a configuration file, a file not there yet, the player's saves.
        strProfile + "ORV.cxe",
        strProfile + "Config/Options.xml",
        strProfile + "Cache/new.cdb",
        strProfile + "Documents/Database/Solo/career.cdb",
        (fs::current_path() / "out/original-link.cdb").string(),
        (fs::current_path() / "out/dangling-link.cdb").string(),
    };
    const std::string strShipped = fnRead(std::string(VZV_GAME_DIR) + "/UserHome/AppData/Local.cdb");
    for (const std::string& rstrOut : astrOuts)
    {
        const SCommandRun oRun = fnRun("-season -days 1 -out '" + rstrOut + "'");
        EXPECT_EQ(oRun.m_iExitCode, 1) << rstrOut << "\n" << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find("nothing was run"), std::string::npos) << rstrOut << "\n" << oRun.m_strOutput;
        // The profile each run made holds the shipped database and its copy, untouched.
        EXPECT_EQ(fnRead(strProfile + "Local.cdb"), strShipped) << rstrOut;
        EXPECT_EQ(fnRead(strProfile + "OriginalLocal.cdb"), strShipped) << rstrOut;
        EXPECT_FALSE(fs::exists(strProfile + "Cache/new.cdb")) << rstrOut;
        EXPECT_FALSE(fs::exists(strProfile + "Cache/later.cdb")) << rstrOut;
    }
    EXPECT_TRUE(fs::is_fifo(strFifo));
    EXPECT_TRUE(fs::is_symlink("out/device"));
}

// The first start copies the shipped database into the profile: on a disk too small for it
// (a file system of 64 KiB of the test's own), the player is told that the disk is full and
// where, and nothing runs.
TEST_F(GameProgramTest, AFullDiskAtTheFirstCopyIsNamedAsSuch)
{
    fs::remove_all("xdg");
    fs::create_directories("xdg");
    if (fnRunCommand("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs xdg'").m_iExitCode != 0)
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    const std::string strProfile = (fs::current_path() / "xdg").string();
    const SCommandRun oRun = fnRunCommand("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs \"$0\" && exec \"$@\"' '" +
                                          strProfile + "' env XDG_DATA_HOME='" + strProfile + "' VZV_INSTALL_DIR='" VZV_GAME_DIR
                                          "' VZV_SCRIPTS_DIR='" VZV_SCRIPTS_DIR "' timeout 600 '" VZV_PROGRAM "' -season -days 1");
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("the disk holding " + strProfile + "/Vazuvav/OriginalLocal.cdb is full (ENOSPC)"),
              std::string::npos)
        << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("nothing was run"), std::string::npos) << oRun.m_strOutput;
}

TEST_F(GameProgramTest, ARaceGameOnLocalDataWritesNothingOutsideItsProfile)
{
    // With -localdata the profile is the installation's UserHome: the race's logs go there,
    // and the rest of the installation stays as it was shipped.
    const std::string strInstall = fnOwnInstallation();
    const auto fnOutsideTheProfile = [&] {
        std::map<std::string, fs::file_time_type> oFiles;
        for (const fs::directory_entry& roEntry : fs::recursive_directory_iterator(strInstall))
        {
            const std::string strRelative = fs::relative(roEntry.path(), strInstall).generic_string();
            if (strRelative.rfind("UserHome", 0) != 0 && roEntry.is_regular_file())
                oFiles[strRelative] = roEntry.last_write_time();
        }
        return oFiles;
    };
    const auto oBefore = fnOutsideTheProfile();
    const SCommandRun oRun = fnRun("-racegame 25 -seed 5 -localdata", strInstall);
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    const auto oAfter = fnOutsideTheProfile();
    for (const auto& [rstrFile, oTime] : oAfter)
        EXPECT_TRUE(oBefore.count(rstrFile) == 1 && oBefore.at(rstrFile) == oTime) << rstrFile << " was written";
    EXPECT_EQ(oAfter.size(), oBefore.size());
}

// The installation's own files are not optional: a race's rules, a stage's description or a
// formula library that does not load is named, and the run ends in an error rather than
// passing another game for the one asked.
TEST_F(GameProgramTest, AnInstallationFileThatDoesNotLoadIsNamedAndTheRunFails)
{
    struct SCase
    {
        const char* m_szFile; // below the installation
        bool m_bCut;          // cut in half, or removed
        const char* m_szLine; // the summary's line
    };
    const SCase aoCases[] = {
        {"Classifications/stagerace.xml", false, "  fallback   race rules ./Classifications/stagerace.xml did not load"},
        {"TQ_Stages/top_race100_stage_2.xml", false, "  fallback   stage description ./TQ_Stages/top_race100_stage_2.xml did not load"},
        {"GamePlay/Simu/Flat_Main.xml", true, "  fallback   simulation formulas GamePlay\\Simu\\Flat_Main.xml did not load"},
    };
    for (const SCase& roCase : aoCases)
    {
        const std::string strInstall = fnOwnInstallation();
        const std::string strFile = strInstall + "/" + roCase.m_szFile;
        ASSERT_TRUE(fs::exists(strFile)) << strFile;
        const std::string strWhole = fnRead(strFile);
        fs::remove(strFile);
        if (roCase.m_bCut)
            std::ofstream(strFile, std::ios::binary) << strWhole.substr(0, strWhole.size() / 2);
        const SCommandRun oRun = fnRun("-racegame 100 -seed 7", strInstall);
        EXPECT_EQ(oRun.m_iExitCode, 1) << roCase.m_szFile << "\n" << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find(roCase.m_szLine), std::string::npos) << roCase.m_szFile << "\n" << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find("Vazuvav: the installation's "), std::string::npos) << roCase.m_szFile;
    }
}

// "-export" counts the files it wrote: one it could not write is named in the run log with the
// system's reason, and the run ends in an error.
TEST_F(GameProgramTest, AnExportThatCannotBeWrittenIsNamedAndNotCounted)
{
    const SCommandRun oRun = fnRun("-racegame 100 -seed 7 -export");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  export     1 races' results\n"), std::string::npos) << oRun.m_strOutput;

    // The race's file taken by a folder, the folder of the counted copies by a file. The file is
    // named after the race and its stages' towns, as the first run wrote it.
    const std::string strExport = "xdg/Vazuvav/Documents/Export/";
    std::string strName;
    for (const fs::directory_entry& roEntry : fs::directory_iterator(strExport))
        if (roEntry.is_regular_file() && roEntry.path().extension() == ".xls")
            strName = roEntry.path().stem().string();
    ASSERT_EQ(strName.rfind("Boucles de la Vienne _ ", 0), 0u) << strName;
    const SCommandRun oBlocked =
        fnRun("-racegame 100 -seed 7 -export", VZV_GAME_DIR,
              "mkdir -p '" + strExport + strName + ".xls' && : > '" + strExport + "Exported results' &&");
    EXPECT_EQ(oBlocked.m_iExitCode, 1) << oBlocked.m_strOutput;
    EXPECT_NE(oBlocked.m_strOutput.find("  export     0 races' results written, 1 not (the run log says why)\n"), std::string::npos)
        << oBlocked.m_strOutput;
    const std::string strLog = fnRead("xdg/Vazuvav/Vazuvav.log");
    EXPECT_NE(strLog.find("results export "), std::string::npos) << strLog.substr(0, 2000);
    EXPECT_NE(strLog.find("Exported results/" + strName + " (1).xls could not be created: ENOTDIR: Not a directory"), std::string::npos);
}

// Scripts that compiled but whose compiled file cannot be written run from memory, and the
// summary says so rather than "nothing to run".
TEST_F(GameProgramTest, ScriptsThatCannotBeWrittenRunFromMemory)
{
    const SCommandRun oRun = fnRun("-racegame 100 -seed 7", VZV_GAME_DIR, "mkdir -p xdg/Vazuvav/ORV.cxe &&");
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("ORV.cxe could not be written: the program runs from memory\n"), std::string::npos)
        << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  game       race game played to its end: "), std::string::npos) << oRun.m_strOutput;
    EXPECT_TRUE(fs::is_directory("xdg/Vazuvav/ORV.cxe"));
}
