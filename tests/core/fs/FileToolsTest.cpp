// File and folder operations: results, the log line of a failure, and what stays untouched.
#include "core/fs/FileTools.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Counts the marker that a failed operation leaves in the log. The tests use it to tell a plain
// false result from one that was also reported.
int fnCountErrors(const LogCapture& _roLog)
{
    const std::string strText = _roLog.m_fn_strText();
    int iCount = 0;
    for (std::size_t uiPos = strText.find("boost error:"); uiPos != std::string::npos;
         uiPos = strText.find("boost error:", uiPos + 1))
        ++iCount;
    return iCount;
}

void fnWrite(const std::string& _strPath, const std::string& _strText)
{
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next call looks at the file. Binary mode keeps the size equal to the text's
    // length.
    std::ofstream(_strPath, std::ios::binary) << _strText;
}

// A file that cannot be opened reads as "", just like an empty one, so the callers compare with
// texts that are not empty.
std::string fnRead(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

} // namespace

TEST(FileTools, ExistenceAndKind)
{
    fs::create_directories("Folder");
    fnWrite("Folder/File.txt", "abc");
    LogCapture oLog;
    EXPECT_TRUE(FS_CFileTools::m_fn_bExists(FS_CPath("Folder/File.txt")));
    EXPECT_TRUE(FS_CFileTools::m_fn_bExists(FS_CPath("folder\\FILE.txt"))); // without regard to case
    EXPECT_FALSE(FS_CFileTools::m_fn_bExists(FS_CPath("Folder/missing")));
    // A path that goes on below a regular file, like the empty path after it, is simply absent.
    // Neither may log an error, which the zero count below checks.
    EXPECT_FALSE(FS_CFileTools::m_fn_bExists(FS_CPath("Folder/File.txt/below")));
    EXPECT_FALSE(FS_CFileTools::m_fn_bExists(FS_CPath()));
    EXPECT_TRUE(FS_CFileTools::m_fn_bIsDirectory(FS_CPath("Folder")));
    EXPECT_TRUE(FS_CFileTools::m_fn_bIsFile(FS_CPath("Folder/File.txt")));
    EXPECT_FALSE(FS_CFileTools::m_fn_bIsSymbolicLink(FS_CPath("Folder/File.txt")));
    EXPECT_EQ(fnCountErrors(oLog), 0);

    // A missing path counts as a file, after one line.
    EXPECT_TRUE(FS_CFileTools::m_fn_bIsFile(FS_CPath("Folder/missing")));
    EXPECT_EQ(fnCountErrors(oLog), 1);
}

TEST(FileTools, SizesTimesAndEmptiness)
{
    fs::create_directories("Empty");
    fnWrite("three.bin", "abc");
    fnWrite("none.bin", "");
    LogCapture oLog;
    EXPECT_EQ(FS_CFileTools::m_fn_iGetFileSize(FS_CPath("three.bin")), 3);
    EXPECT_TRUE(FS_CFileTools::m_fn_bIsEmpty(FS_CPath("none.bin")));
    EXPECT_TRUE(FS_CFileTools::m_fn_bIsEmpty(FS_CPath("Empty")));
    EXPECT_FALSE(FS_CFileTools::m_fn_bIsEmpty(FS_CPath("three.bin")));
    // The time set lies well in the past, so reading it back cannot succeed by chance with the
    // time at which the file was written.
    FS_CFileTools::m_fn_vSetLastWriteTime(FS_CPath("three.bin"), 1000000000);
    EXPECT_EQ(FS_CFileTools::m_fn_iGetLastWriteTime(FS_CPath("three.bin")), 1000000000);
    EXPECT_EQ(fnCountErrors(oLog), 0);

    // A folder has no file size: the answer is 0 plus a log line. A caller who sees 0 cannot tell
    // an empty file from a folder or a missing path.
    EXPECT_EQ(FS_CFileTools::m_fn_iGetFileSize(FS_CPath("Empty")), 0);
    EXPECT_EQ(FS_CFileTools::m_fn_iGetFileSize(FS_CPath("missing")), 0);
    EXPECT_EQ(FS_CFileTools::m_fn_iGetLastWriteTime(FS_CPath("missing")), 0);
    // False does not promise content, since a missing path gives it too.
    EXPECT_FALSE(FS_CFileTools::m_fn_bIsEmpty(FS_CPath("missing")));
    EXPECT_FALSE(FS_CFileTools::m_fn_bEquivalent(FS_CPath("missing"), FS_CPath("other")));
    // One line for each of the five calls above; comparing two missing paths logs once, not twice.
    EXPECT_EQ(fnCountErrors(oLog), 5);
    // The path grammar drops a leading "./", so both arguments hold the same text by the time they
    // are compared.
    EXPECT_TRUE(FS_CFileTools::m_fn_bEquivalent(FS_CPath("three.bin"), FS_CPath("./three.bin")));
}

TEST(FileTools, NamesOfTheLeaf)
{
    struct SCase
    {
        const char* m_szPath;
        const char* m_szExtension;
        const char* m_szBaseName;
        const char* m_szChanged;
    };
    // The extension starts at the last dot and includes it, so "archive.tar.gz" splits into
    // "archive.tar" and ".gz", and a change replaces only ".gz". Without an extension the new one
    // is appended. None of these files is created, so the results come from the text alone.
    const SCase aoCases[] = {
        {"dir/file.txt", ".txt", "file", "dir/file.cdb"},
        {"dir/archive.tar.gz", ".gz", "archive.tar", "dir/archive.tar.cdb"},
        {"dir/noext", "", "noext", "dir/noext.cdb"},
        {"file.txt", ".txt", "file", "file.cdb"},
    };
    for (const SCase& roCase : aoCases)
    {
        const FS_CPath oPath(roCase.m_szPath);
        EXPECT_EQ(FS_CFileTools::m_fn_strGetExtension(oPath), roCase.m_szExtension);
        EXPECT_EQ(FS_CFileTools::m_fn_strGetBaseName(oPath), roCase.m_szBaseName);
        EXPECT_EQ(FS_CFileTools::m_fn_oChangeExtension(oPath, ".cdb").m_fn_strGetString(), roCase.m_szChanged);
    }
}

TEST(FileTools, CreatingFolders)
{
    LogCapture oLog;
    // The result says whether this call made the folder, not whether the folder is there. The
    // first call expects true, so the working folder must not hold "one" beforehand.
    EXPECT_TRUE(FS_CFileTools::m_fn_bCreateDirectory(FS_CPath("one")));
    EXPECT_FALSE(FS_CFileTools::m_fn_bCreateDirectory(FS_CPath("one"))); // exists: no error
    EXPECT_TRUE(FS_CFileTools::m_fn_bCreateDirectories(FS_CPath("a/b/c")));
    EXPECT_TRUE(fs::is_directory("a/b/c"));
    EXPECT_FALSE(FS_CFileTools::m_fn_bCreateDirectories(FS_CPath("a/b/c")));
    EXPECT_FALSE(FS_CFileTools::m_fn_bCreateDirectories(FS_CPath()));
    EXPECT_EQ(fnCountErrors(oLog), 0);

    fnWrite("file", "x");
    // A regular file in the way is an error for both functions, unlike a folder that already
    // exists, which gives a quiet false.
    EXPECT_FALSE(FS_CFileTools::m_fn_bCreateDirectory(FS_CPath("file")));
    EXPECT_FALSE(FS_CFileTools::m_fn_bCreateDirectories(FS_CPath("file")));
    // The single form makes only the last level and needs its parent to exist;
    // m_fn_bCreateDirectories made all of "a/b/c" above.
    EXPECT_FALSE(FS_CFileTools::m_fn_bCreateDirectory(FS_CPath("missing/child")));
    EXPECT_EQ(fnCountErrors(oLog), 3);
    EXPECT_TRUE(oLog.m_fn_bContains("path exists and is not a directory"));
}

TEST(FileTools, RemovingRenamingAndCopying)
{
    fs::create_directories("tree/sub");
    fnWrite("tree/a", "a");
    fnWrite("tree/sub/b", "b");
    fnWrite("source", "new");
    fnWrite("target", "old");
    LogCapture oLog;

    // Removing what is not there counts as nothing removed, without an error line.
    EXPECT_EQ(FS_CFileTools::m_fn_iRemoveAll(FS_CPath("missing")), 0);
    EXPECT_FALSE(FS_CFileTools::m_fn_bRemove(FS_CPath("missing")));
    EXPECT_EQ(fnCountErrors(oLog), 0);
    EXPECT_FALSE(FS_CFileTools::m_fn_bRemove(FS_CPath("tree"))); // not empty
    EXPECT_EQ(fnCountErrors(oLog), 1);
    // The count takes in folders as well as files, the top one included: tree, tree/a, tree/sub
    // and tree/sub/b make 4.
    EXPECT_EQ(FS_CFileTools::m_fn_iRemoveAll(FS_CPath("tree")), 4);
    EXPECT_FALSE(fs::exists("tree"));

    // Copying onto an existing file fails when asked to, and leaves both files as they were.
    EXPECT_FALSE(FS_CFileTools::m_fn_bCopyFile(FS_CPath("source"), FS_CPath("target"), true));
    EXPECT_EQ(fnRead("target"), "old");
    EXPECT_EQ(fnRead("source"), "new");
    // With false as the last argument the existing destination is overwritten.
    EXPECT_TRUE(FS_CFileTools::m_fn_bCopyFile(FS_CPath("source"), FS_CPath("target"), false));
    EXPECT_EQ(fnRead("target"), "new");
    // True only guards an existing destination, so a copy to a new name still succeeds.
    EXPECT_TRUE(FS_CFileTools::m_fn_bCopyFile(FS_CPath("source"), FS_CPath("fresh"), true));
    EXPECT_FALSE(FS_CFileTools::m_fn_bCopyFile(FS_CPath("missing"), FS_CPath("other"), false));

    // Renaming never replaces.
    fnWrite("target", "old");
    // POSIX rename() replaces an existing file without a word, so the refusal has to come from the
    // function itself. Without it the old content of the target would be lost.
    EXPECT_FALSE(FS_CFileTools::m_fn_bRename(FS_CPath("source"), FS_CPath("target")));
    EXPECT_EQ(fnRead("target"), "old");
    EXPECT_TRUE(FS_CFileTools::m_fn_bRename(FS_CPath("source"), FS_CPath("moved")));
    EXPECT_EQ(fnRead("moved"), "new");
    EXPECT_FALSE(fs::exists("source"));
    EXPECT_TRUE(FS_CFileTools::m_fn_bRemove(FS_CPath("moved")));
    // More calls returned false in this test than lines were logged, so a false result alone does
    // not imply an error line.
    EXPECT_EQ(fnCountErrors(oLog), 2);
}

TEST(FileTools, CopyingAFileOntoItselfKeepsIt)
{
    LogCapture oLog;
    fnWrite("Local.cdb", "data");
    // The second spelling reaches the same file through the case-insensitive lookup.
    for (const char* szDestination : {"Local.cdb", "./Local.cdb", "LOCAL.CDB"})
    {
        // The last argument allows overwriting, so only the check for the same file can refuse.
        // Without it, opening the destination for writing would empty the source before it was
        // read.
        EXPECT_FALSE(FS_CFileTools::m_fn_bCopyFile(FS_CPath("Local.cdb"), FS_CPath(szDestination), false))
            << szDestination;
        EXPECT_EQ(fnRead("Local.cdb"), "data") << szDestination;
    }
    EXPECT_EQ(fnCountErrors(oLog), 3);
}

TEST(FileTools, CurrentAndCompletedPaths)
{
    const FS_CPath oCurrent = FS_CFileTools::m_fn_oGetCurrentPath();
    EXPECT_EQ(oCurrent.m_fn_strGetString(), fs::current_path().generic_string());
    // The initial path depends on where the program was started, so the test asks only that there
    // is one.
    EXPECT_FALSE(FS_CFileTools::m_fn_oGetInitialPath().m_fn_bIsEmpty());
    EXPECT_EQ(FS_CFileTools::m_fn_oSystemComplete(FS_CPath("x/y")).m_fn_strGetString(),
              oCurrent.m_fn_strGetString() + "/x/y");
    EXPECT_EQ(FS_CFileTools::m_fn_oComplete(FS_CPath("x"), FS_CPath("/base")).m_fn_strGetString(), "/base/x");
    // A path that starts at the root keeps its own root and ignores the base, although it names no
    // drive.
    EXPECT_EQ(FS_CFileTools::m_fn_oComplete(FS_CPath("/abs"), FS_CPath("/base")).m_fn_strGetString(), "/abs");
}
