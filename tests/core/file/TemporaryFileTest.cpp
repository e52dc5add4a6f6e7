// Temporary files beside the files they replace: their names, copies through them, and the
// removal of those that processes killed while writing left behind.
#include "core/file/TemporaryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string fnRead(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
}

std::vector<std::string> fnNames(const std::string& _strFolder)
{
    std::vector<std::string> astrNames;
    for (const fs::directory_entry& roEntry : fs::directory_iterator(_strFolder))
        astrNames.push_back(roEntry.path().filename().string());
    std::sort(astrNames.begin(), astrNames.end());
    return astrNames;
}

// The id of a process that has ended.
pid_t fnGoneProcess()
{
    const pid_t iChild = fork();
    if (iChild == 0)
        _exit(0);
    waitpid(iChild, nullptr, 0);
    return iChild;
}

} // namespace

TEST(TemporaryFile, NamesCarryTheProcessAndACount)
{
    const std::string strPid = std::to_string(getpid());
    const std::string strFirst = File_fnTemporaryPath("dir/Local.cdb");
    const std::string strSecond = File_fnTemporaryPath("dir/Local.cdb");
    EXPECT_EQ(strFirst.rfind("dir/Local.cdb." + strPid + ".", 0), 0u) << strFirst;
    EXPECT_EQ(strFirst.substr(strFirst.size() - 4), ".tmp");
    EXPECT_NE(strFirst, strSecond);
}

TEST(TemporaryFile, ACopyReplacesTheDestinationWholeOrNotAtAll)
{
    std::ofstream("source") << "new content";
    std::ofstream("destination") << "old";
    std::string strError;
    ASSERT_TRUE(File_fnCopyReplacing("source", "destination", &strError)) << strError;
    EXPECT_EQ(fnRead("destination"), "new content");

    // A source that is no regular file is refused before anything is opened.
    fs::create_directories("folder");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    for (const char* szSource : {"folder", "pipe", "missing"})
    {
        EXPECT_FALSE(File_fnCopyReplacing(szSource, "destination", &strError)) << szSource;
        EXPECT_NE(strError.find("not a regular file"), std::string::npos) << strError;
    }
    // A destination that cannot be written stays away, and so does the temporary file.
    EXPECT_FALSE(File_fnCopyReplacing("source", "no/such/folder/destination", &strError));
    EXPECT_EQ(fnRead("destination"), "new content");
    EXPECT_EQ(fnNames("."), (std::vector<std::string>{"destination", "folder", "pipe", "source"}));
}

TEST(TemporaryFile, OnlyTheTemporaryFilesOfEndedProcessesAreRemoved)
{
    const std::string strGone = std::to_string(fnGoneProcess());
    const std::string strLive = std::to_string(getppid());
    const std::string strMine = std::to_string(getpid());
    fs::create_directories("profile/below");
    const std::vector<std::string> astrStale = {
        "Local.cdb." + strGone + ".1.tmp", "ORV.cxe." + strGone + ".12.tmp", "compress_" + strGone + "_3.tmp",
        "decompress_" + strGone + "_4.tmp",
    };
    const std::vector<std::string> astrKept = {
        "Local.cdb." + strLive + ".1.tmp",  // its process still runs
        "Local.cdb." + strMine + ".2.tmp",  // this process's own
        "Local.cdb",                        // no temporary file at all
        "Local.cdb.x." + strGone + ".tmp",  // not the pattern: the count is no number
        "notes." + strGone + ".tmp",        // one number only
        "compress_" + strGone + ".tmp",     // the older pattern needs both numbers
    };
    for (const std::string& rstrName : astrStale)
        std::ofstream("profile/" + rstrName) << "x";
    for (const std::string& rstrName : astrKept)
        std::ofstream("profile/" + rstrName) << "x";
    std::ofstream("profile/below/Save.cdb." + strGone + ".1.tmp") << "x";

    EXPECT_EQ(File_fnRemoveStaleTemporaryFiles("profile"), static_cast<int>(astrStale.size()));
    std::vector<std::string> astrExpected = astrKept;
    astrExpected.push_back("below");
    std::sort(astrExpected.begin(), astrExpected.end());
    EXPECT_EQ(fnNames("profile"), astrExpected);
    // Only the folder given: the one below is another folder's business.
    EXPECT_EQ(fnNames("profile/below").size(), 1u);
    EXPECT_EQ(File_fnRemoveStaleTemporaryFiles("no/such/folder"), 0);
}
