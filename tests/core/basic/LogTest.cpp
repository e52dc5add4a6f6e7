// The run log. CTest runs every test in a process of its own, so each starts with the log's
// write counter and file index at zero, as a run of the game does.
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the line feeds as they are on disk. A file that cannot be opened reads as
// empty text.
std::string fnReadFile(const std::string& _strName)
{
    std::ifstream oFile(_strName, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

int fnCountLines(const std::string& _strText)
{
    return static_cast<int>(std::count(_strText.begin(), _strText.end(), '\n'));
}

} // namespace

TEST(Log, StartDeletesTheFilesOfEarlierRunsAndWritesTheBanner)
{
    fs::create_directories("old");
    std::ofstream("old/Report.log") << "old";
    for (int i = 1; i <= 128; ++i)
        std::ofstream(Basic_fnFormatStd("old/Report_%03d.log", i)) << "old";

    Log_fnStart("old/Report", Log_eMode_OpenPerWrite, 128);
    Log_fnEnd();

    // The limit of 128 files counts Report.log itself, so the numbered ones run from 001 to 127
    // and Report_128.log lies outside what the start deletes.
    for (int i = 1; i <= 127; ++i)
        EXPECT_FALSE(fs::exists(Basic_fnFormatStd("old/Report_%03d.log", i))) << i;
    EXPECT_TRUE(fs::exists("old/Report_128.log"));
    const std::string strText = fnReadFile("old/Report.log");
    EXPECT_EQ(strText.find("old"), std::string::npos);
    EXPECT_NE(strText.find("log begins - "), std::string::npos);
    EXPECT_NE(strText.find("log ends - "), std::string::npos);
    // The separator at position 0 shows that the old content was replaced and not appended to.
    EXPECT_EQ(strText.find(std::string(159, '_') + "\n\n"), 0u);
}

// The program's texts are Windows-1252; the run log and the side logs are UTF-8, each accent
// converted once.
TEST(Log, FilesHoldTheTextInUtf8)
{
    Log_fnStart("utf8/Report", Log_eMode_OpenPerWrite, 4);
    Log_fnText("personne dans l'\xe9quipe");
    Log_fnEnd();
    const std::string strText = fnReadFile("utf8/Report.log");
    EXPECT_NE(strText.find("personne dans l'\xc3\xa9quipe"), std::string::npos) << strText;
    // C3 83 is what the first byte of an already converted accent turns into when it is converted
    // a second time.
    EXPECT_EQ(strText.find("\xc3\x83"), std::string::npos) << strText;

    Log_fnPrintfToFile("utf8/Side", "%s", "l'\xe9quipe");
    EXPECT_EQ(fnReadFile("utf8/Side.log"), "l'\xc3\xa9quipe\n");
}

TEST(Log, EachFileTakes10001Writes)
{
    Log_fnStart("roll/Report", Log_eMode_OpenPerWrite, 4);
    // The banner made writes 1 to 3; writes 4 to 10001 still go to the first file.
    for (int i = 4; i <= 10001; ++i)
        Log_fnRaw("x\n");
    // The name moves on as soon as write 10001 is done, before anything is written to the new
    // file.
    EXPECT_EQ(Log_fnGetFileName(), "roll/Report_001.log");
    Log_fnRaw("write 10002\n");
    Log_fnFlush();
    const std::string strFirst = fnReadFile("roll/Report.log");
    // The banner's three writes hold 5 line feeds and writes 4 to 10001 hold one each, 10003 in
    // all.
    EXPECT_EQ(fnCountLines(strFirst), 2 + 1 + 2 + 9998); // separators hold two line feeds each
    EXPECT_EQ(fnReadFile("roll/Report_001.log"), "write 10002\n");
    Log_fnEnd();
}

TEST(Log, ANewStartBeginsAtTheFirstFileAgain)
{
    // A run that starts a second log after the first rolled over: the second must not write
    // into a stale file of the first's index, which the start did not delete.
    std::ofstream("again_005.log") << "stale\n";
    Log_fnStart("again", Log_eMode_OpenPerWrite, 4);
    // With the banner's writes on top, five files' worth carries the index to 5, the number of the
    // stale file. A limit of 4 files does not reach that number when the log starts.
    for (unsigned i = 0; i < 5 * LOG_WRITES_PER_FILE; ++i)
        Log_fnRaw("x\n");
    Log_fnEnd();
    Log_fnStart("again", Log_eMode_OpenPerWrite, 4);
    EXPECT_EQ(Log_fnGetFileName(), "again.log");
    Log_fnRaw("second log\n");
    Log_fnFlush();
    const std::string strText = fnReadFile("again.log");
    EXPECT_NE(strText.find("second log"), std::string::npos);
    // The first log's lines are gone from again.log, so the second start emptied it although it
    // belongs to the same run.
    EXPECT_EQ(strText.find("x\n"), std::string::npos);
    Log_fnEnd();
}

TEST(Log, KeepOpenModeStaysOnItsFileUntilClosed)
{
    Log_fnStart("keep/Report", Log_eMode_KeepOpen, 4);
    // One write more than a file takes: the index has moved on, but the open file is kept.
    for (int i = 4; i <= 10002; ++i)
        Log_fnRaw("x\n");
    Log_fnFlush();
    EXPECT_TRUE(fs::exists("keep/Report.log"));
    EXPECT_FALSE(fs::exists("keep/Report_001.log"));
    // Closing is what lets the new index take effect, since the next write has to open a file
    // again.
    Log_fnClose();
    Log_fnRaw("after close\n");
    Log_fnClose();
    EXPECT_EQ(fnReadFile("keep/Report_001.log"), "after close\n");
}

// The location column is 80 characters wide: longer locations lose their beginning, shorter ones
// are padded on the left. In the last part the call must directly follow the line that computes
// iLine, so put nothing between them.
TEST(Log, LocationColumn)
{
    LogCapture oLog;
    const std::string strFile(94, 'f'); // with "(0007):" the location is 101 characters
    Log_fnSetLocation(7, strFile);
    // The hold makes the next text use the location set above instead of the line of its own call.
    // It lasts for one text, so it is repeated below.
    Log_fnHoldLocation();
    Log_fnText("long location");
    // Of the 101 characters the first 21 are cut, which leaves 80.
    const std::string strExpected = (strFile + "(0007):").substr(21) + "  long location\n";
    EXPECT_TRUE(oLog.m_fn_bContains("\n" + strExpected)) << oLog.m_fn_strText();

    Log_fnSetLocation(12, "a.cpp");
    Log_fnHoldLocation();
    Log_fnText("short");
    // "a.cpp(0012):" has 12 characters, so 68 blanks fill the column.
    EXPECT_TRUE(oLog.m_fn_bContains("\n" + std::string(68, ' ') + "a.cpp(0012):  short\n"));

    // A plain call is attributed to its own line.
    const int iLine = __LINE__ + 1;
    Log_fnText("here");
    EXPECT_TRUE(oLog.m_fn_bContains(Basic_fnFormatStd("LogTest.cpp(%04d):  here\n", iLine)));
}

TEST(Log, IndentationShowsBars)
{
    LogCapture oLog;
    Log_fnIndent("outer");
    Log_fnIndent("inner");
    // Each level adds 4.
    EXPECT_EQ(Log_fnGetIndentation(), 8);
    Log_fnText("deep");
    EXPECT_TRUE(oLog.m_fn_bContains(":   |   |  deep\n"));
    Log_fnUndent("inner");
    Log_fnUndent("outer");
    // One undent too many must leave the indentation at 0 and not make it negative.
    Log_fnUndent("too far");
    EXPECT_EQ(Log_fnGetIndentation(), 0);
    EXPECT_TRUE(oLog.m_fn_bContains(":   +- outer\n"));
    // A title is written at the level outside its own block, so "inner" has one bar, while the
    // text "deep" inside both blocks has two.
    EXPECT_TRUE(oLog.m_fn_bContains(":   |   +- inner\n"));
}

TEST(Log, BlockScopeKeepsTheLocation)
{
    LogCapture oLog;
    Log_fnSetLocation(42, "block.cpp");
    {
        // The end line is written when the scope is destroyed, so the inner braces have to close
        // before the checks. It repeats the title and the location of the beginning.
        Log_CBlockScope oBlock;
        oBlock.m_fn_vBegin("load %s", "teams");
    }
    EXPECT_TRUE(oLog.m_fn_bContains("block.cpp(0042):   +- Begin block: load teams\n"));
    EXPECT_TRUE(oLog.m_fn_bContains("block.cpp(0042):   +- End block: load teams\n"));
}

TEST(Log, BlockScopeTakesATitleAsItStands)
{
    LogCapture oLog;
    {
        Log_CBlockScope oBlock;
        // The title holds a "%s" without an argument; treated as a format it would read one that
        // was never passed.
        oBlock.m_fn_vBeginText("stage 100%s done");
    }
    EXPECT_TRUE(oLog.m_fn_bContains("+- Begin block: stage 100%s done\n"));
    EXPECT_TRUE(oLog.m_fn_bContains("+- End block: stage 100%s done\n"));
}

TEST(Log, TheNamedWriteLinesAreAttributedToTheirCaller)
{
    LogCapture oLog;
    // The two calls must stay on the next two lines, because the expected numbers are iLine and
    // iLine + 1. A comment or blank line in between breaks the test.
    const int iLine = __LINE__ + 1;
    Log_fnWriteLine_IFF("%d riders, %.1f km, %.2f h", 12, 180.5f, 4.25f);
    Log_fnWriteLine_SSSSII("%s %s %s %s %d %d", "a", "b", "c", "d", 5, 6);
    EXPECT_TRUE(oLog.m_fn_bContains(Basic_fnFormatStd("LogTest.cpp(%04d):  12 riders, 180.5 km, 4.25 h\n", iLine)));
    EXPECT_TRUE(oLog.m_fn_bContains(Basic_fnFormatStd("LogTest.cpp(%04d):  a b c d 5 6\n", iLine + 1)));
}

TEST(Log, ConsoleEchoShortensLongTexts)
{
    LogCapture oLog;
    Basic_fnSetOption(Basic_eOption_Console, 1);
    const std::string strText = std::string(99, 'a') + "z";
    ::testing::internal::CaptureStderr();
    Log_fnRaw(strText);
    Log_fnRaw("short\n");
    const std::string strEcho = ::testing::internal::GetCapturedStderr();
    Basic_fnSetOption(Basic_eOption_Console, 0);
    // The 100 characters are echoed as the first 77, a tilde and the last one, 79 in all. The
    // short text passes unchanged.
    EXPECT_EQ(strEcho, std::string(77, 'a') + "~z" + "short\n");
    EXPECT_TRUE(oLog.m_fn_bContains(strText)); // the file keeps the whole text
}

TEST(Log, ProgressBar)
{
    LogCapture oLog;
    CLogProgressBar oBar(10, 35);
    // The width is a multiple of ten, so that each tenth of the scale gets the same number of
    // columns: 35 gives 30, and 57 gives 50 below.
    EXPECT_EQ(oBar.m_fn_uiGetWidth(), 30u);
    oBar.m_fn_vUpdate(4);
    // 30 * 4 / 10 = 12 marks.
    EXPECT_EQ(oBar.m_fn_uiGetMarksDrawn(), 12u);
    oBar.m_fn_vUpdate(9);
    // Steps count from 0, so 9 is the last of ten and fills the bar, where the plain proportion
    // would stop at 27.
    EXPECT_EQ(oBar.m_fn_uiGetMarksDrawn(), 30u);
    EXPECT_TRUE(oBar.m_fn_bIsFinished());
    oBar.m_fn_vUpdate(10); // finished: nothing more
    EXPECT_TRUE(oLog.m_fn_bContains("  0 10 20 30 40 50 60 70 80 90 100\n"));
    EXPECT_TRUE(oLog.m_fn_bContains("  |--|--|--|--|--|--|--|--|--|--|\n"));
    EXPECT_TRUE(oLog.m_fn_bContains(":  " + std::string(30, '|') + "\n"));

    CLogProgressBar oWide(4, 57); // width 50: two extra blanks and dashes per tenth
    EXPECT_EQ(oWide.m_fn_uiGetWidth(), 50u);
    EXPECT_TRUE(oLog.m_fn_bContains("  0   10   20"));
}

TEST(Log, HexDump)
{
    LogCapture oLog;
    Log_fnSetLocation(1, "hex.cpp");
    Log_fnHoldLocation();
    // 23 bytes at 20 a line make one full line and one with 3 bytes. The single hold above covers
    // both lines of the dump.
    Log_fnHexDump(std::string("AB\n") + std::string(20, 'z'));
    std::string strFirst = "41 42 0A ";
    std::string strSecond = "7A 7A 7A ";
    for (int i = 0; i < 17; ++i)
    {
        strFirst += "7A ";
        // Places without a byte show as "--" in the hex part and as a dot in the text part, the
        // same dot that stands for the unprintable line feed.
        strSecond += "-- ";
    }
    EXPECT_TRUE(oLog.m_fn_bContains("hex.cpp(0001):  " + strFirst + "AB." + std::string(17, 'z') + "\n"));
    EXPECT_TRUE(oLog.m_fn_bContains("hex.cpp(0001):  " + strSecond + "zzz" + std::string(17, '.') + "\n"));
}

TEST(Log, HookCanConsumeTexts)
{
    struct SHook : Log_CHook
    {
        // The log passes each text here first and then asks m_fn_bConsumed, so the flag must be
        // set anew for every text; otherwise one consumed line would swallow the next.
        void m_fn_vFilter(std::string_view _oText) override { m_bConsume = _oText.find("secret") != std::string_view::npos; }
        bool m_fn_bConsumed() const override { return m_bConsume; }
        bool m_bConsume = false;
    } oHook;
    LogCapture oLog;
    Log_fnSetHook(&oHook);
    Log_fnText("a secret line");
    Log_fnText("a public line");
    // Setting a hook returns the previous one. The hook is a local object, so it has to be removed
    // before the test ends.
    EXPECT_EQ(Log_fnSetHook(nullptr), &oHook);
    EXPECT_FALSE(oLog.m_fn_bContains("secret"));
    EXPECT_TRUE(oLog.m_fn_bContains("a public line"));
}

TEST(Log, WritesOutsideAStartedLogAreDropped)
{
    Log_fnSetBaseName("dropped/Report");
    // A base name alone does not start the log; without Log_fnStart the text creates no file.
    Log_fnText("before start");
    EXPECT_FALSE(fs::exists("dropped/Report.log"));
}

TEST(Log, RawTextIsNotAFormat)
{
    LogCapture oLog;
    // Only the doubled percent sign is reduced to one; "%s" and "%n" are kept as text and never
    // look for arguments.
    Log_fnRawText("100%% sure, %s %n\n");
    EXPECT_TRUE(oLog.m_fn_bContains("100% sure, %s %n\n"));
}

TEST(Log, GameplayLogsShareOneFolderWhateverItsSpelling)
{
    Log_fnPrintfToFile("Gameplay\\Log\\TRANSFERTS", "%d riders", 3);
    Log_fnPrintfToFile(".\\GamePlay\\Log\\TRANSFERTS", "%s", "done");
    // Backslashes, a leading ".\" and the other capitalisation all lead to one file, to which the
    // second call appends. Where file names are case-sensitive, a second folder would otherwise
    // appear.
    EXPECT_EQ(fnReadFile("Gameplay/Log/TRANSFERTS.log"), "3 riders\ndone\n");
    EXPECT_FALSE(fs::exists("GamePlay"));
}

TEST(Log, GameplayLogsGoUnderTheFolderTheProgramGivesThem)
{
    // The program gives the profile's folder: nothing is written into the working folder, which
    // is the installation.
    Log_fnSetGameplayFolder("profile");
    Log_fnPrintfToFile("Gameplay\\Log\\InRaceCharacs", "%s", "stage 1");
    // Only the folder is created here; the caller gets the path and writes the file itself.
    const std::string strSimu = Log_fnPrepareGameplayFile("./GamePlay\\Simu\\Simu_Flat.log");
    Log_fnSetGameplayFolder("");
    EXPECT_EQ(fnReadFile("profile/Gameplay/Log/InRaceCharacs.log"), "stage 1\n");
    // One folder whatever its spelling, as in the installation.
    EXPECT_EQ(strSimu, "profile/Gameplay/Simu/Simu_Flat.log");
    EXPECT_TRUE(fs::is_directory("profile/Gameplay/Simu"));
    EXPECT_FALSE(fs::exists("Gameplay"));
    EXPECT_FALSE(fs::exists("GamePlay"));
}

// A log that the disk no longer takes cannot say so itself: the error stream tells, once, with
// the reason, and again only after a write went through; a gameplay log the same.
TEST(Log, ALogOnAFullDiskIsToldOnceOnTheErrorStream)
{
    SFullDisk oDisk("disk", 64);
    if (!oDisk.m_fn_bReady())
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    Log_fnStart(oDisk.m_fn_strFolder() + "/Run", Log_eMode_OpenPerWrite, 1);
    Log_fnRaw("before\n");
    ASSERT_TRUE(oDisk.m_fn_bFill());
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i)
        Log_fnRaw(std::string(8192, 'x') + "\n");
    // Puts the gameplay log on the same full disk, so that its write fails too.
    Log_fnSetGameplayFolder(oDisk.m_fn_strFolder());
    Log_fnPrintfToFile("Gameplay\\Log\\TRANSFERTS", "%d riders", 3);
    Log_fnSetGameplayFolder("");
    const std::string strTold = ::testing::internal::GetCapturedStderr();
    Log_fnEnd();

    const std::string strRunLog = "the log " + oDisk.m_fn_strFolder() + "/Run.log cannot be written: the disk is full (ENOSPC: ";
    EXPECT_NE(strTold.find(strRunLog), std::string::npos) << strTold;
    // The first and the last occurrence are at the same place, so five failed writes produced one
    // message.
    EXPECT_EQ(strTold.find(strRunLog), strTold.rfind(strRunLog)) << strTold;
    EXPECT_NE(strTold.find("TRANSFERTS.log cannot be written: "), std::string::npos) << strTold;
    // What was written before the disk filled up is still in the file.
    EXPECT_NE(fnReadFile(oDisk.m_fn_strFolder() + "/Run.log").find("before\n"), std::string::npos);
}
