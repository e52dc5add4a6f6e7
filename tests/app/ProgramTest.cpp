// The program as a player runs it: started as a process on the sample data, with a profile
// of its own in the test's scratch folder.
#include "database/Column.h"
#include "database/DatabaseData.h"
#include "database/Row.h"
#include "database/TableData.h"
#include "support/CommandRun.h"
#include "support/LogCapture.h"
#include "RecordingProject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Starts the built program through a shell command and judges it from outside: by its exit code,
// its printed output and the log and databases it leaves in the profile. The data folder is xdg
// under the current directory, both for the command and for the helper that names profile files,
// so a test must not change directory. Runs within one test share that profile, which is how
// second starts, damaged files and leftovers are set up. A run of the sample scripts adds 120 to
// the first team's score, so the saved score shows which database a run began from. The tests
// count on an empty current directory at their start.
class ProgramTest : public ::testing::Test
{
protected:
    // Runs the program with the profile under ./xdg, the given script folder and installation,
    // after the shell commands of _strBefore (limits for the program).
    SCommandRun m_fn_oRun(const std::string& _strArguments = "", const std::string& _strScripts = VZV_SCRIPTS_DIR,
                          const std::string& _strInstall = VZV_GAME_DIR, const std::string& _strBefore = "")
    {
        // _strBefore goes in front with nothing between but a space, so its commands must end with
        // their own semicolon. The paths stand in single quotes and may hold spaces, while
        // _strArguments is left bare for the shell to split into words. A program that hangs is
        // ended by timeout after 300 seconds, which gives a failing exit code instead of a test
        // that never returns.
        const std::string strCommand = _strBefore + " XDG_DATA_HOME='" + (fs::current_path() / "xdg").string() +
                                       "' VZV_INSTALL_DIR='" + _strInstall + "' VZV_SCRIPTS_DIR='" + _strScripts +
                                       "' timeout 300 '" VZV_PROGRAM "' -headless " + _strArguments;
        return fnRunCommand(strCommand);
    }

    // An empty name gives the profile folder itself with a slash at its end, which some tests use
    // to list the folder or to check that it is gone.
    static std::string fnProfile(const std::string& _strFile) { return (fs::current_path() / "xdg/Vazuvav" / _strFile).string(); }

    // Bytes come back unchanged because the file is opened as binary. A file that is missing gives
    // an empty string and no error, so two missing files compare equal: a test that compares two
    // reads needs to know that one of them held something.
    static std::string fnRead(const std::string& _strPath)
    {
        std::ifstream oFile(_strPath, std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        return oText.str();
    }

    // The first team's score in a local database (the profile's by default), or -1 when it
    // does not load.
    static int fnSavedScore(const std::string& _strFile = fnProfile("Local.cdb"))
    {
        DBS_CDatabaseData oDatabase(nullptr);
        // The test loads the file afresh from disk, so a score proves what was saved and not what
        // the program held in memory. The -1 keeps a file that does not load apart from the scores
        // expected here, which are 120 or more.
        if (!oDatabase.Load(_strFile.c_str()))
            return -1;
        return oDatabase.GetIntData("DYN_team.score_i_UCI", EROW_Key, 1);
    }

    // A copy of the installation of the tests' own, which a test may change: its folder.
    static std::string fnOwnInstallation()
    {
        // The copy goes to a fixed folder name and without permission to overwrite, so a second
        // call in the same test would throw on the first file that exists.
        fs::copy(VZV_GAME_DIR, "install", fs::copy_options::recursive);
        return (fs::current_path() / "install").string();
    }

    // Every file below a folder with its bytes, to tell that nothing was written there.
    static std::map<std::string, std::string> fnFolderContent(const std::string& _strFolder)
    {
        // The map is ordered by path, so two snapshots compare with ==. Folders get an entry too,
        // which makes a new empty folder show up as a difference. Times and permissions are not
        // part of the snapshot.
        std::map<std::string, std::string> oFiles;
        for (const fs::directory_entry& roEntry : fs::recursive_directory_iterator(_strFolder))
            oFiles[roEntry.path().string()] = roEntry.is_regular_file() ? fnRead(roEntry.path().string()) : "(folder)";
        return oFiles;
    }

    // The id of a process that has ended.
    static pid_t fnGoneProcess()
    {
        // The child leaves through _exit, which skips the exit handlers and the output buffers it
        // inherited from the test; with exit, text still buffered here could be printed twice.
        const pid_t iChild = fork();
        if (iChild == 0)
            _exit(0);
        // Waiting for the child is what frees its id. Without it the ended child would stay as a
        // zombie, and a check whether that process exists would still find it.
        waitpid(iChild, nullptr, 0);
        return iChild;
    }
};

} // namespace

TEST_F(ProgramTest, APlayOfTheSampleDataEndsCleanlyAndSavesTheLocalDatabase)
{
    const SCommandRun oRun = m_fn_oRun("-noassert");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("| 9 riders in 3 teams"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("| client got: hello back from the server"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("ended by the scripts"), std::string::npos);
    // Since the score is read from the saved file, 120 shows both that the scripts played and that
    // the save reached the disk.
    EXPECT_EQ(fnSavedScore(), 120);

    const std::string strLog = fnRead(fnProfile("Vazuvav.log"));
    std::size_t uiPosition = 0;
    // The services start and end in the game's order.
    for (const char* szStep : {"log begins", "GAME VERSION", "+- Scripts ok", "+- Databases ok", "+- Script libraries ok",
                               "Game start ok", "timer 1 fired", "Main loop ended", "game ends", "log ends"})
    {
        // Each search begins where the step before was found, so the steps must appear in the
        // listed order, although other lines may stand between them. A step that is present but
        // too early is reported as missing.
        const std::size_t uiFound = strLog.find(szStep, uiPosition);
        ASSERT_NE(uiFound, std::string::npos) << szStep << "\n" << strLog;
        uiPosition = uiFound;
    }
    // Nothing went wrong: no report at all, and so none of a native the program links that the
    // scripts do not declare ("function %s not found"), nor of one they declare that nothing
    // links ("function not linked").
    std::istringstream oLines(strLog);
    // Going line by line makes a failure print just the offending line and not the whole log.
    for (std::string strLine; std::getline(oLines, strLine);)
        EXPECT_EQ(strLine.find("ASSERT !"), std::string::npos) << strLine;
    EXPECT_EQ(strLog.find("not linked"), std::string::npos) << strLog;
}

TEST_F(ProgramTest, TheSecondRunLoadsTheCompiledScriptsAndTheSavedDatabase)
{
    ASSERT_EQ(m_fn_oRun().m_iExitCode, 0);
    // The time of the compiled file stands for the act of compiling: if the second run leaves it
    // unchanged, the file was loaded and not written again.
    const auto oCompiled = fs::last_write_time(fnProfile("ORV.cxe"));
    const SCommandRun oRun = m_fn_oRun();
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_EQ(fs::last_write_time(fnProfile("ORV.cxe")), oCompiled);
    // 240 is 120 from the first run and 120 from the second. A second run that began from the
    // shipped database would leave 120 again.
    EXPECT_EQ(fnSavedScore(), 240);
}

TEST_F(ProgramTest, ScriptsOtherThanTheCompiledOnesAreCompiledAgain)
{
    // The profile's compiled program came from the sample scripts: started on a copy of them
    // (another folder), then on an edited copy, the program compiles each time; unchanged, it
    // loads what it compiled.
    ASSERT_EQ(m_fn_oRun().m_iExitCode, 0);
    // The copy has the same text as the sample scripts, so the first recompilation expected below
    // can come only from the different folder.
    fs::copy(VZV_SCRIPTS_DIR, "scripts", fs::copy_options::recursive);
    const std::string strScripts = (fs::current_path() / "scripts").string();
    const auto fnCompiledAt = [] { return fs::last_write_time(fnProfile("ORV.cxe")); };
    auto oCompiled = fnCompiledAt();
    // The time is moved back an hour so that a new compilation cannot end up with the same time by
    // being quick: a file stamped 12:00 becomes 11:00, and one written now differs clearly. It is
    // read back on the next line because the file system may round what was set.
    std::filesystem::last_write_time(fnProfile("ORV.cxe"), oCompiled - std::chrono::hours(1));
    oCompiled = fnCompiledAt();

    ASSERT_EQ(m_fn_oRun("", strScripts).m_iExitCode, 0);
    EXPECT_NE(fnCompiledAt(), oCompiled) << "another folder";
    EXPECT_NE(fnRead(fnProfile("Vazuvav.log")).find("not made from these sources"), std::string::npos);
    oCompiled = fnCompiledAt();
    ASSERT_EQ(m_fn_oRun("", strScripts).m_iExitCode, 0);
    EXPECT_EQ(fnCompiledAt(), oCompiled) << "the same sources";

    // The run below still has to end with 0, so the added text must be something that compiles. At
    // this point oCompiled holds the time of the copy's first compilation, which the unchanged run
    // in between left as it was.
    std::ofstream("scripts/tq.cnd", std::ios::app) << "\n// edited\n";
    ASSERT_EQ(m_fn_oRun("", strScripts).m_iExitCode, 0);
    EXPECT_NE(fnCompiledAt(), oCompiled) << "an edited source";
}

TEST_F(ProgramTest, WithNeitherScriptsNorACompiledFileThereIsNothingToRun)
{
    // This is the first run on the profile, so there is no ORV.cxe from an earlier one that could
    // stand in for the absent sources. A run before it would change what is tested.
    const SCommandRun oRun = m_fn_oRun("", (fs::current_path() / "no-scripts").string());
    EXPECT_EQ(oRun.m_iExitCode, 1);
    EXPECT_NE(oRun.m_strOutput.find("none: nothing to run"), std::string::npos) << oRun.m_strOutput;
}

TEST_F(ProgramTest, ADamagedLocalDatabaseFallsBackToItsBackup)
{
    ASSERT_EQ(m_fn_oRun().m_iExitCode, 0);
    // The test makes the backup itself, from the database with 120 points, before it damages the
    // original.
    fs::copy_file(fnProfile("Local.cdb"), fnProfile("Local.cdb~"));
    std::ofstream(fnProfile("Local.cdb"), std::ios::binary | std::ios::trunc) << "not a database";

    const SCommandRun oRun = m_fn_oRun();
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("local database damaged: its backup was loaded"), std::string::npos) << oRun.m_strOutput;
    // 120 from the backup and 120 from this run. Falling back to the shipped copy would have given
    // 120, so the score tells the two ways of recovery apart. The exit code stays 0 when a backup
    // was found, unlike in the tests where none is there.
    EXPECT_EQ(fnSavedScore(), 240);
    EXPECT_EQ(fnRead(fnProfile("Local.cdb.damaged")), "not a database");
}

TEST_F(ProgramTest, ALocalDatabaseOneByteShortKeepsItsRowsAndIsNeverSavedOverByLess)
{
    // An installation of its own is needed because the last stage deletes the shipped database
    // from it.
    const std::string strInstall = fnOwnInstallation();
    ASSERT_EQ(m_fn_oRun("", VZV_SCRIPTS_DIR, strInstall).m_iExitCode, 0);
    ASSERT_EQ(m_fn_oRun("", VZV_SCRIPTS_DIR, strInstall).m_iExitCode, 0);
    ASSERT_EQ(fnSavedScore(), 240);
    const std::string strWhole = fnRead(fnProfile("Local.cdb"));
    // Two runs come first so that the whole file holds 240 points, a score that neither the
    // shipped copy nor a single run would give. Cutting one byte leaves a file that is nearly
    // complete, a harder case than one filled with other text.
    const std::string strShort = strWhole.substr(0, strWhole.size() - 1);
    const auto fnCutTheFile = [&] { std::ofstream(fnProfile("Local.cdb"), std::ios::binary | std::ios::trunc) << strShort; };

    // With a backup: its rows come back, and the damaged file is kept.
    std::ofstream(fnProfile("Local.cdb~"), std::ios::binary) << strWhole;
    // The file is cut anew before each of the three stages, because a run that recovers saves a
    // whole database in its place.
    fnCutTheFile();
    SCommandRun oRun = m_fn_oRun("", VZV_SCRIPTS_DIR, strInstall);
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    // 240 from the backup and 120 from this run.
    EXPECT_EQ(fnSavedScore(), 360);
    EXPECT_EQ(fnRead(fnProfile("Local.cdb.damaged")), strShort);

    // Without one: the shipped copy is played, said, and the damaged file kept.
    fs::remove(fnProfile("Local.cdb~"));
    fnCutTheFile();
    oRun = m_fn_oRun("", VZV_SCRIPTS_DIR, strInstall);
    // Playing on with the shipped copy loses the player's progress, so the run reports an error
    // although it played to its end and saved.
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("local database missing or damaged: the shipped copy was loaded (the damaged file is kept as " +
                                    fnProfile("Local.cdb.damaged") + ")"),
              std::string::npos)
        << oRun.m_strOutput;
    // The count starts over: the shipped copy and one run give 120, where the backup in the stage
    // before led to 360.
    EXPECT_EQ(fnSavedScore(), 120);
    EXPECT_EQ(fnRead(fnProfile("Local.cdb.damaged")), strShort);
    EXPECT_NE(fnRead(fnProfile("Vazuvav.log")).find("the shipped copy " + fnProfile("OriginalLocal.cdb")), std::string::npos);

    // Without any copy that loads: nothing is saved over the damaged file.
    fnCutTheFile();
    // Both shipped copies have to go, the one kept in the profile and the one in the installation.
    // The backup was already removed for the stage before.
    fs::remove(fnProfile("OriginalLocal.cdb"));
    fs::remove(strInstall + "/UserHome/AppData/Local.cdb");
    oRun = m_fn_oRun("", VZV_SCRIPTS_DIR, strInstall);
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("none loaded, nothing saved over it"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("local database NOT saved"), std::string::npos) << oRun.m_strOutput;
    // The comparison stands inside EXPECT_TRUE so that a failure does not print the bytes of two
    // databases.
    EXPECT_TRUE(fnRead(fnProfile("Local.cdb")) == strShort);
}

TEST_F(ProgramTest, ADamagedLocalDatabaseWithoutBackupIsSaidAndEndsInAnError)
{
    ASSERT_EQ(m_fn_oRun().m_iExitCode, 0);
    // No Local.cdb~ is put in place here. That is the one difference from the test with a backup,
    // and it turns the expected exit code from 0 to 1.
    std::ofstream(fnProfile("Local.cdb"), std::ios::binary | std::ios::trunc) << "not a database";

    const SCommandRun oRun = m_fn_oRun();
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("local database missing or damaged"), std::string::npos) << oRun.m_strOutput;
}

TEST_F(ProgramTest, AFullDiskLoadsTheDatabaseAndLeavesItAsItWasWhenTheSaveFails)
{
    ASSERT_EQ(m_fn_oRun().m_iExitCode, 0);
    // A local database of some hundred kilobytes once compressed: teams of noise beside the
    // game's.
    DBS_CDatabaseData oDatabase(nullptr);
    // The database grown here is the one the first run saved, so its first team already has 120
    // points. The run under the limit therefore reports 240 below, even though that result never
    // reaches the disk.
    ASSERT_TRUE(oDatabase.Load(fnProfile("Local.cdb").c_str()));
    DBS_CTableData* poTeams = static_cast<DBS_CTableData*>(oDatabase.FindTable("DYN_team"));
    ASSERT_NE(poTeams, nullptr);
    const int iText = poTeams->GetColumnIndex("gene_sz_name");
    ASSERT_GE(iText, 0);
    // A fixed seed gives the same letters in every run of the test, so the size of the compressed
    // file does not vary by chance.
    std::mt19937 oRandom(3);
    for (int i = 0; i < 8000; ++i)
    {
        // Random letters compress poorly, which is the point. 8000 rows of 100 letters are 800000
        // letters, and one of 26 equally likely letters carries about 4.7 bits, so some 470 kB
        // remain even after good compression. Repeated text would shrink below the limit and the
        // save would succeed.
        std::string strNoise(100, ' ');
        for (char& c : strNoise)
            c = static_cast<char>('a' + oRandom() % 26);
        poTeams->GetColumn(iText)->szSet(poTeams->AddRow(EROW_Index), strNoise.c_str(), true);
    }
    ASSERT_TRUE(oDatabase.Save(fnProfile("Local.cdb").c_str(), true));
    const std::string strBefore = fnRead(fnProfile("Local.cdb"));
    // The file must be larger than the limit under either block size: 200 blocks of 1024 bytes are
    // 204800 bytes, and 200 of 512 are 102400. If this check fails, the run below would no longer
    // meet a full disk.
    ASSERT_GT(strBefore.size(), 250000u);

    // No file of the program may grow beyond 100 to 200 kB (512 or 1024-byte blocks,
    // whichever the shell counts): a disk that is full.
    const SCommandRun oRun = m_fn_oRun("", VZV_SCRIPTS_DIR, VZV_GAME_DIR, "ulimit -f 200; trap '' XFSZ;");
    // The program inherits both the limit and the ignored signal from the shell. Without the trap,
    // the first write past the limit would kill it with SIGXFSZ; with it, the write fails with an
    // error the program can handle, as on a real full disk.
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("local database loaded"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("240 points: local database NOT saved"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("1 database saves failed"), std::string::npos) << oRun.m_strOutput;
    // The player's file must be the old one byte for byte, and the loop after this checks that the
    // failed save left no temporary file beside it.
    EXPECT_TRUE(fnRead(fnProfile("Local.cdb")) == strBefore);
    for (const fs::directory_entry& roEntry : fs::directory_iterator(fnProfile("")))
        EXPECT_NE(roEntry.path().extension(), ".tmp") << roEntry.path();
}

TEST_F(ProgramTest, ReinstallingTheSameShippedDatabaseKeepsThePlayersGame)
{
    const std::string strInstall = fnOwnInstallation();
    const std::string strShipped = strInstall + "/UserHome/AppData/Local.cdb";
    ASSERT_EQ(m_fn_oRun("", VZV_SCRIPTS_DIR, strInstall).m_iExitCode, 0);
    ASSERT_EQ(fnSavedScore(), 120);

    // The same bytes copied again, with a newer time.
    const std::string strBytes = fnRead(strShipped);
    fs::remove(strShipped);
    std::ofstream(strShipped, std::ios::binary) << strBytes;
    // The time is set a day after that of the profile's OriginalLocal.cdb. A program that went by
    // the time alone would take the file for a new database and replace the player's game; the 240
    // points below show that the content decides.
    fs::last_write_time(strShipped, fs::last_write_time(fnProfile("OriginalLocal.cdb")) + std::chrono::hours(24));
    ASSERT_EQ(m_fn_oRun("", VZV_SCRIPTS_DIR, strInstall).m_iExitCode, 0);
    EXPECT_EQ(fnSavedScore(), 240);

    // A shipped database of other content replaces the player's, which is kept beside.
    {
        DBS_CDatabaseData oPatch(nullptr);
        ASSERT_TRUE(oPatch.Load(strShipped.c_str()));
        oPatch.SetIntData("DYN_team.score_i_UCI", EROW_Key, 1, 1000);
        ASSERT_TRUE(oPatch.Save(strShipped.c_str(), true));
    }
    ASSERT_EQ(m_fn_oRun("", VZV_SCRIPTS_DIR, strInstall).m_iExitCode, 0);
    // 1000 from the patched shipped database and 120 from this run. The player's 240 points are
    // not added in; they must be found in Local.cdb.old.
    EXPECT_EQ(fnSavedScore(), 1120);
    EXPECT_EQ(fnSavedScore(fnProfile("Local.cdb.old")), 240);
}

TEST_F(ProgramTest, TheNextStartRemovesWhatKilledSavesLeftAndNothingElse)
{
    ASSERT_EQ(m_fn_oRun().m_iExitCode, 0);
    // The temporary names carry the id of the process that wrote them. One id belongs to a process
    // that has ended, the other to this test, which stays alive while the program runs, so the two
    // kinds of file differ in just what the cleanup has to look at.
    const std::string strGone = std::to_string(fnGoneProcess());
    const std::string strLive = std::to_string(getpid());
    // The names cover several forms and places: beside the database, beside the compiled scripts,
    // with the id after an underscore, and deep in the documents folder. That folder must exist
    // from the first run, since opening a file makes no folders. The log check below counts these
    // four, so a name added here changes its number.
    const std::vector<std::string> astrStale = {
        "Local.cdb." + strGone + ".1.tmp", "ORV.cxe." + strGone + ".2.tmp", "compress_" + strGone + "_3.tmp",
        "Documents/Database/Solo/season.cdb." + strGone + ".4.tmp",
    };
    const std::string strLiveFile = "Local.cdb." + strLive + ".5.tmp";
    for (const std::string& rstrName : astrStale)
        std::ofstream(fnProfile(rstrName)) << "half a save";
    std::ofstream(fnProfile(strLiveFile)) << "a save going on";

    const SCommandRun oRun = m_fn_oRun();
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    for (const std::string& rstrName : astrStale)
        EXPECT_FALSE(fs::exists(fnProfile(rstrName))) << rstrName;
    EXPECT_TRUE(fs::exists(fnProfile(strLiveFile)));
    EXPECT_NE(fnRead(fnProfile("Vazuvav.log")).find("removed 4 temporary files"), std::string::npos);
}

TEST_F(ProgramTest, ASecondProgramOnTheProfileSaysItIsInUseAndChangesNothing)
{
    ASSERT_EQ(m_fn_oRun().m_iExitCode, 0);
    const std::string strBefore = fnRead(fnProfile("Local.cdb"));
    // This test holds the profile as a running program would.
    const int iLock = open(fnProfile("Vazuvav.lock").c_str(), O_RDWR);
    ASSERT_GE(iLock, 0);
    // LOCK_NB makes the test fail at once if something still holds the lock, where a plain request
    // would wait. The lock file is opened without O_CREAT, so it has to be there from the first
    // run.
    ASSERT_EQ(flock(iLock, LOCK_EX | LOCK_NB), 0);
    const SCommandRun oRun = m_fn_oRun();
    // Closing the descriptor gives up the lock, which the last run of this test needs in order to
    // start. It is done before the checks so that the profile is free whatever they find.
    close(iLock);
    EXPECT_NE(oRun.m_iExitCode, 0);
    EXPECT_NE(oRun.m_strOutput.find("is in use by another program"), std::string::npos) << oRun.m_strOutput;
    EXPECT_TRUE(fnRead(fnProfile("Local.cdb")) == strBefore);
    EXPECT_EQ(m_fn_oRun().m_iExitCode, 0);
}

TEST_F(ProgramTest, PipesInPlaceOfTheProfilesFilesAreSkippedNotWaitedOn)
{
    ASSERT_EQ(m_fn_oRun().m_iExitCode, 0);
    for (const char* szFile : {"Local.cdb", "ORV.cxe"})
    {
        fs::remove(fnProfile(szFile));
        // Opening a pipe for reading normally blocks until somebody opens it for writing, and
        // nobody does here. A program that did so would hang until timeout ends it, and the exit
        // code expected below would not come.
        ASSERT_EQ(mkfifo(fnProfile(szFile).c_str(), 0600), 0);
    }
    const SCommandRun oRun = m_fn_oRun("-noassert");
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("the shipped copy was loaded"), std::string::npos) << oRun.m_strOutput;
    // Both were written again as files.
    EXPECT_TRUE(fs::is_regular_file(fnProfile("ORV.cxe")));
    // 120 means that the shipped copy was played once and saved. This read also depends on the
    // pipe having been replaced by a file.
    EXPECT_EQ(fnSavedScore(), 120);
    EXPECT_NE(fnRead(fnProfile("Vazuvav.log")).find("not a regular file"), std::string::npos);
}

TEST_F(ProgramTest, WithoutAProfileNothingRunsAndTheInstallationIsNotWritten)
{
    const std::string strInstall = fnOwnInstallation();
    const std::map<std::string, std::string> oBefore = fnFolderContent(strInstall);
    // The data folder is a file: no profile can be made under it.
    std::ofstream("xdg") << "not a folder";
    // A regular file where the data folder should be stops the making of folders under it even for
    // root, whom missing write permission would not stop.
    const SCommandRun oRun = m_fn_oRun("", VZV_SCRIPTS_DIR, strInstall);
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("cannot be made: nothing was run"), std::string::npos) << oRun.m_strOutput;
    EXPECT_TRUE(fnFolderContent(strInstall) == oBefore);
}

TEST_F(ProgramTest, WithoutItsInstallationFolderNothingRunsAndNothingIsWritten)
{
    const SCommandRun oRun = m_fn_oRun("", VZV_SCRIPTS_DIR, (fs::current_path() / "no-installation").string());
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("no-installation/ cannot be found: nothing was run"), std::string::npos) << oRun.m_strOutput;
    // The current directory has to be still empty, so not even the xdg folder may have been made.
    // For the same reason this test must create no file or folder of its own.
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(ProgramTest, AScriptFaultIsCountedAndEndsInAnError)
{
    fs::create_directories("faulty/Database");
    // The function calls itself without an end, so the call from DI5Constructor can finish only by
    // being given up. The program has to outlive that, count it in its summary and end with 1.
    std::ofstream("faulty/tq.cnd") << "func i32x deeper(i32x n) { return deeper(n + 1); }\n"
                                      "export func void DI5Constructor(i32x a, i32x b, i32x c, szx d, szx e, i32x f)\n"
                                      "{ deeper(0); }\n";
    const SCommandRun oRun = m_fn_oRun("", (fs::current_path() / "faulty").string());
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("script calls abandoned"), std::string::npos) << oRun.m_strOutput;
}

TEST_F(ProgramTest, SourcesWithAnErrorAreSaidAndNothingRuns)
{
    fs::create_directories("broken");
    std::ofstream("broken/tq.cnd") << "export func void DI5Constructor( {\n";
    const SCommandRun oRun = m_fn_oRun("-noassert", (fs::current_path() / "broken").string());
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("nothing to run"), std::string::npos) << oRun.m_strOutput;
    // The terminal says "nothing to run" for absent scripts as well; the error line in the log is
    // what shows that these were read and refused.
    EXPECT_NE(fnRead(fnProfile("Vazuvav.log")).find("error ["), std::string::npos);
}

TEST_F(ProgramTest, RunsWithOneSeedLeaveByteIdenticalDatabases)
{
    // A script project that writes a random order of the riders into the teams' scores.
    fs::create_directories("seeded/Database");
    // CreateLocalDatabaseJoins runs before DI5Constructor and keeps the database in gLocal for it.
    // The ids of the first three riders in the random order become the scores of teams 1 to 3, so
    // a different order gives different bytes in the file. The script saves over the profile's
    // Local.cdb and then asks for the end itself.
    std::ofstream("seeded/tq.cnd")
        << "extern func i32x Join_Constructor(i32x database, szx description);\n"
           "extern func i32x Join_Sort(i32x join, i32x order);\n"
           "extern func i32x Join_GetIntFromSortedIndex(i32x join, i32x row);\n"
           "extern func i32x Join_SetIntFromKey(i32x join, i32x key, i32x value);\n"
           "extern func i32x Database_Save(i32x database, szx fileName, i32x compress);\n"
           "extern func szx fn_szRessourceManager_GetDatabasePath(szx fileName);\n"
           "extern func void GameManager_ForceExit();\n"
           "var i32x gLocal;\n"
           "export func void CreateLocalDatabaseJoins(i32x local, i32x server, i32x client, i32x english)\n"
           "{ gLocal = local; }\n"
           "export func void DI5Constructor(i32x a, i32x b, i32x c, szx d, szx e, i32x f)\n"
           "{\n"
           "    var i32x riders;\n"
           "    var i32x scores;\n"
           "    riders = Join_Constructor(gLocal, \"DYN_cyclist.IDcyclist\");\n"
           "    scores = Join_Constructor(gLocal, \"DYN_team.score_i_UCI\");\n"
           "    Join_Sort(riders, 42);\n"
           "    Join_SetIntFromKey(scores, 1, Join_GetIntFromSortedIndex(riders, 0));\n"
           "    Join_SetIntFromKey(scores, 2, Join_GetIntFromSortedIndex(riders, 1));\n"
           "    Join_SetIntFromKey(scores, 3, Join_GetIntFromSortedIndex(riders, 2));\n"
           "    Database_Save(gLocal, fn_szRessourceManager_GetDatabasePath(\"Local.cdb\"), 1);\n"
           "    GameManager_ForceExit();\n"
           "}\n";
    // One run on a fresh profile, which says it ran with _szSeed: the local database it leaves.
    const auto fnDatabaseOfARun = [this](const char* _szArguments, const char* _szVariable, const char* _szSeed) {
        // The variable is set in the test's own environment, which the program inherits. With a
        // null it is removed, so that a VZV_SEED set outside the tests cannot take part.
        if (_szVariable != nullptr)
            setenv("VZV_SEED", _szVariable, 1);
        else
            unsetenv("VZV_SEED");
        // Without a fresh profile a run would start from the database the run before had saved,
        // and equal files would prove nothing about the seed.
        fs::remove_all("xdg");
        const SCommandRun oRun = m_fn_oRun(_szArguments, (fs::current_path() / "seeded").string());
        // The checks in this lambda are EXPECT and not ASSERT, because ASSERT leaves with an empty
        // return, which does not compile in a function that returns a string.
        EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find(std::string("  seed       ") + _szSeed + "\n"), std::string::npos) << oRun.m_strOutput;
        unsetenv("VZV_SEED");
        return fnRead(fnProfile("Local.cdb"));
    };

    const std::string strSeven = fnDatabaseOfARun("-seed 7", nullptr, "7");
    // A database that was never written reads as an empty string, and the comparisons below would
    // then hold between two absent files.
    ASSERT_FALSE(strSeven.empty());
    EXPECT_TRUE(fnDatabaseOfARun("-seed 7", nullptr, "7") == strSeven);
    // Here the seed comes from the variable alone; the line after sets the option to 7 and the
    // variable to 12 at once.
    EXPECT_TRUE(fnDatabaseOfARun("", "7", "7") == strSeven);
    EXPECT_TRUE(fnDatabaseOfARun("-seed 7", "12", "7") == strSeven) << "the option wins";
    // The seed decides the order written.
    EXPECT_TRUE(fnDatabaseOfARun("-seed 12", nullptr, "12") != strSeven);
}

TEST_F(ProgramTest, NetworkObjectsTheScriptsLeaveOpenAreReleasedAtTheEnd)
{
    // Servers, connections, datagram objects and a message, none destroyed by the scripts.
    fs::create_directories("open");
    // Port 0 lets the system choose a free port, which the script then asks for with
    // NetServer_GetPort to connect its client, so the TCP part does not collide with other
    // programs. The timer leaves the main loop 100 ms for the connections before it ends the run.
    // DI5Destructor deletes just the component, so the network objects are left to the program.
    std::ofstream("open/tq.cnd") << R"(
class Gui_Component;
class Net_Client;
class Net_Server;
class Net_Message;
extern func Gui_Component NewObject(Interface events);
extern func Gui_Component DeleteComponent(Gui_Component component);
extern func i32x CreateTimer2(f32x periodMs, Gui_Component component, i32x repeat);
extern func Net_Server LocalServer_Create(i32x port, Gui_Component component);
extern func Net_Client LocalClient_Create(i32x port, Gui_Component component);
extern func Net_Server NetServer_Create(i32x port, Gui_Component component);
extern func i32x NetServer_GetPort(Net_Server server);
extern func Net_Client NetClient_Create(szx address, i32x port, Gui_Component component);
extern func Net_Server NetUDPServer_Constructor(i32x port, Gui_Component component);
extern func i32x NetUDPClient_Constructor(szx address, i32x port);
extern func Net_Message Message_Constructor();
extern func void GameManager_ForceExit();
var Gui_Component gEvents;
message Timer(i32x timer);
func void OnTimer(i32x timer) { GameManager_ForceExit(); }
interface Events { OnTimer Timer; }
export func void CreateLocalDatabaseJoins(i32x local, i32x server, i32x client, i32x english) {}
export func void DestroyLocalDatabaseJoins() {}
export func void DI5Constructor(i32x network, i32x host, i32x port, szx joinAddress, szx login, i32x maxPlayers)
{
    gEvents = NewObject(Events);
    LocalServer_Create(3032, gEvents);
    LocalClient_Create(3032, gEvents);
    var Net_Server server;
    server = NetServer_Create(0, gEvents);
    NetClient_Create("127.0.0.1", NetServer_GetPort(server), gEvents);
    NetUDPServer_Constructor(0, gEvents);
    NetUDPClient_Constructor("127.0.0.1", 9);
    Message_Constructor();
    CreateTimer2(100.0, gEvents, 0);
}
export func void DI5Destructor() { DeleteComponent(gEvents); }
)";
    const SCommandRun oRun = m_fn_oRun("-noassert", (fs::current_path() / "open").string());
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    // This finds something only when the program was built with LeakSanitizer; in other builds the
    // counts of statistics below carry the test.
    EXPECT_EQ(oRun.m_strOutput.find("LeakSanitizer"), std::string::npos) << oRun.m_strOutput;
    // Each was destroyed, which its statistics in the run log tell: the two ends of the local
    // connection, the TCP client and the server's end of it, and the datagram server.
    const std::string strLog = fnRead(fnProfile("Vazuvav.log"));
    // Two ends of the local connection, one TCP client and one server end make 4. The last of
    // these exists only once the server has accepted the connection, so the script's timer must
    // leave time for that.
    EXPECT_EQ(fnCountOccurrences(strLog, "Client stats:"), 4u) << strLog;
    EXPECT_EQ(fnCountOccurrences(strLog, "UDPServer stats:"), 1u) << strLog;
}

namespace {

// The lines the recording project printed, in order, without the summary's "  | ".
std::vector<std::string> fnRecordedLines(const std::string& _strOutput)
{
    std::vector<std::string> astrLines;
    std::istringstream oLines(_strOutput);
    // rfind with position 0 matches at the start of the line alone, and the four characters of the
    // prefix are then cut: "  | enter 4" becomes "enter 4". Other lines of the output are passed
    // over.
    for (std::string strLine; std::getline(oLines, strLine);)
        if (strLine.rfind("  | ", 0) == 0)
            astrLines.push_back(strLine.substr(4));
    return astrLines;
}

std::string fnHostName()
{
    // The buffer is filled with zeros and its last byte is withheld from gethostname, so even a
    // name that is cut short ends in a zero. If the call fails the result is an empty string.
    char szName[128] = {};
    gethostname(szName, sizeof szName - 1);
    return szName;
}

} // namespace

TEST_F(ProgramTest, TheScriptsGetTheirStartDataTheFirstActionThenTheEndInOrder)
{
    fnWriteRecordingProject("recording", VZV_SCRIPTS_DIR "/natives.cn");
    const std::string strScripts = (fs::current_path() / "recording").string();
    // The scripts' start data: network game, host, the game's port, join address, login, players.
    const auto fnStart = [](const char* _szPort) {
        return std::string("DI5Constructor 0 1 ") + _szPort + " 127.0.0.1 " + fnHostName() + " 20";
    };
    const std::string strStart = fnStart("3032");
    struct SCase
    {
        const char* m_szLine;
        std::vector<std::string> m_astrExpected;
        const char* m_szPortVariable = nullptr; // VZV_GAME_PORT, null when unset
    };
    // Each case lists just the lines between the common beginning and end, which the loop adds.
    // With both -laddersaison B and -loadsave C, B is loaded with a 1 and C is not used; -loadsave
    // alone gives a 0. The joining case must stay last, because the log checks after the loop read
    // the log of the last run and expect its command line.
    const SCase aoCases[] = {
        {"", {strStart, "leave 1", "enter 4", "action 1"}},
        {"-laddersaison B -loadsave C", {strStart, "SetGameSaveToLoad B 1", "leave 1", "enter 4", "action 1"}},
        {"-loadsave C", {strStart, "SetGameSaveToLoad C 0", "leave 1", "enter 4", "action 1"}},
        // The game's port from the variable, the option before it; one out of range is refused
        // and the game goes on with its own.
        {"", {fnStart("4200"), "leave 1", "enter 4", "action 1"}, "4200"},
        {"-port 4100", {fnStart("4100"), "leave 1", "enter 4", "action 1"}, "4200"},
        {"-port 70000", {strStart, "leave 1", "enter 4", "action 1"}},
        // A joining network game: no launcher's link and no first action; its scripts lead.
        {"-host -join X -login me", {"DI5Constructor 1 0 3032 X me 20"}},
    };
    for (const SCase& roCase : aoCases)
    {
        // Each case starts on a new profile, so neither a saved database nor a log from the case
        // before can reach its checks.
        fs::remove_all("xdg");
        if (roCase.m_szPortVariable != nullptr)
            setenv("VZV_GAME_PORT", roCase.m_szPortVariable, 1);
        else
            unsetenv("VZV_GAME_PORT");
        const SCommandRun oRun = m_fn_oRun(roCase.m_szLine, strScripts);
        unsetenv("VZV_GAME_PORT");
        // The refused port is recognised by the text of the arguments, so a change of 70000 in the
        // table must be made here too. The refusal has to be said both on the terminal and in the
        // log, while the run still ends with 0.
        if (std::string(roCase.m_szLine).find("70000") != std::string::npos)
        {
            const std::string strSaid = "-port '70000' is not a port (a whole number from 1024 to 65534): the game port stays 3032";
            EXPECT_NE(oRun.m_strOutput.find("Vazuvav: " + strSaid), std::string::npos) << oRun.m_strOutput;
            EXPECT_NE(fnRead(fnProfile("Vazuvav.log")).find("Command line: " + strSaid), std::string::npos)
                << fnRead(fnProfile("Vazuvav.log"));
        }
        EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
        // The whole list is compared, so an extra or repeated call fails as well as a missing one.
        // For the first case it has eight lines: the joins made, the constructor, leave 1, enter
        // 4, action 1, the timer and the two destructors.
        std::vector<std::string> astrExpected = {"CreateLocalDatabaseJoins 1 2 3 0"};
        astrExpected.insert(astrExpected.end(), roCase.m_astrExpected.begin(), roCase.m_astrExpected.end());
        for (const char* szEnd : {"timer: quit", "DI5Destructor", "DestroyLocalDatabaseJoins"})
            astrExpected.push_back(szEnd);
        EXPECT_EQ(fnRecordedLines(oRun.m_strOutput), astrExpected) << roCase.m_szLine << "\n" << oRun.m_strOutput;
    }

    // The log's banner, then the shutdown in its order, the log closed last.
    const std::string strLog = fnRead(fnProfile("Vazuvav.log"));
    const std::string strStars(77, '*');
    const std::size_t uiBanner = strLog.find(strStars);
    ASSERT_NE(uiBanner, std::string::npos) << strLog;
    std::istringstream oBanner(strLog.substr(uiBanner));
    std::vector<std::string> astrBanner;
    // The size is tested before the next line is read, so the loop stops at eight lines: a row of
    // stars, six lines of data and the closing row. A log that ends early gives fewer, and the
    // ASSERT stops the test before the indexes are used.
    for (std::string strLine; astrBanner.size() < 8 && std::getline(oBanner, strLine);)
        astrBanner.push_back(strLine);
    ASSERT_EQ(astrBanner.size(), 8u);
    EXPECT_NE(astrBanner[1].find("GAME VERSION   = "), std::string::npos);
    EXPECT_NE(astrBanner[2].find("PRODUCT NAME   = Vazuvav"), std::string::npos);
    EXPECT_NE(astrBanner[3].find("BUILD DATE     = "), std::string::npos);
    // -headless is put in by m_fn_oRun; what follows it is the last case of the table above.
    EXPECT_NE(astrBanner[4].find("COMMAND LINE   = -headless -host -join X -login me"), std::string::npos) << astrBanner[4];
    // The installation and the scripts the run took, and how the installation was found.
    EXPECT_NE(astrBanner[5].find("INSTALLATION   = "), std::string::npos) << astrBanner[5];
    EXPECT_NE(astrBanner[5].find("(named by VZV_INSTALL_DIR)"), std::string::npos) << astrBanner[5];
    EXPECT_NE(astrBanner[6].find("SCRIPTS        = "), std::string::npos) << astrBanner[6];
    EXPECT_NE(astrBanner[7].find(strStars), std::string::npos);
    std::size_t uiPosition = 0;
    for (const char* szStep : {"Main loop ended", "DI5Destructor", "DestroyLocalDatabaseJoins", "log ends"})
    {
        uiPosition = strLog.find(szStep, uiPosition);
        ASSERT_NE(uiPosition, std::string::npos) << szStep << "\n" << strLog;
    }
}

TEST_F(ProgramTest, TheOneShotToolsRunInTheirOrderAndTheTutorialUpdateAlwaysExits)
{
    const std::string strInstall = fnOwnInstallation();
    fs::create_directories("install/Tutorial");
    std::ofstream("install/Tutorial/Mission_1.xml") << "<T><ScenarioInfos><Cyclist Position=\"1\"/></ScenarioInfos></T>";
    std::ofstream("install/Tutorial/Mission_1_lastyear.xml") << "<T><ScenarioInfos><Cyclist Position=\"9.5\"/></ScenarioInfos></T>";

    // The profile made, then the update; nothing else runs (no log).
    SCommandRun oRun = m_fn_oRun("-createprofile -tutorialupdatefromlastyear", VZV_SCRIPTS_DIR, strInstall);
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_TRUE(fs::is_directory(fnProfile("Documents/Database/Solo/OfficialRelease")));
    EXPECT_TRUE(fs::exists(fnProfile("Local.cdb")));
    // The absent log is the sign that the game itself did not start. No -exit was given, so it is
    // the tutorial update that ended the run, whereas the cleaning below is given -exit.
    EXPECT_FALSE(fs::exists(fnProfile("Vazuvav.log")));
    // The position was 1 in this file and 9.5 in last year's, so finding 9.5 here shows that the
    // value was carried over.
    EXPECT_NE(fnRead("install/Tutorial/Mission_1.xml").find("Position=\"9.5\""), std::string::npos);

    oRun = m_fn_oRun("-cleanprofile -exit", VZV_SCRIPTS_DIR, strInstall);
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_FALSE(fs::exists(fnProfile("")));
}

TEST_F(ProgramTest, WithoutADisplayTheStartStopsBeforeTheScriptsAndShutsDownInOrder)
{
    // The command below is written out because m_fn_oRun passes -headless, and this test needs the
    // program to try for a window.
    fnWriteRecordingProject("recording", VZV_SCRIPTS_DIR "/natives.cn");
    // A display driver that does not exist: the window cannot open.
    const SCommandRun oRun = fnRunCommand("SDL_VIDEODRIVER=none-such XDG_DATA_HOME='" + (fs::current_path() / "xdg").string() +
                                          "' VZV_INSTALL_DIR='" VZV_GAME_DIR "' VZV_SCRIPTS_DIR='" +
                                          (fs::current_path() / "recording").string() + "' timeout 300 '" VZV_PROGRAM "'");
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("the display gives no window"), std::string::npos) << oRun.m_strOutput;
    // The recording scripts print a line for the calls they receive, so an empty list shows that
    // none of those calls was made, although the log has the script libraries loaded before the
    // window failed.
    EXPECT_TRUE(fnRecordedLines(oRun.m_strOutput).empty()) << oRun.m_strOutput;
    const std::string strLog = fnRead(fnProfile("Vazuvav.log"));
    std::size_t uiPosition = 0;
    for (const char* szStep : {"Script libraries ok", "Window not open", "log ends"})
    {
        uiPosition = strLog.find(szStep, uiPosition);
        ASSERT_NE(uiPosition, std::string::npos) << szStep << "\n" << strLog;
    }
}
