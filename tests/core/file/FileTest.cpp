// C_File on disk and in memory, its text lines, and the root, current and relative folders.
#include "core/file/File.h"

#include "core/memory/MemBlock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Reads in binary so that line ends are compared as they are stored. A file that can't be opened
// gives an empty string, so a comparison with expected text fails instead of throwing.
std::string fnReadWhole(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// The temporary stream is flushed and closed when the statement ends, so a C_File may open the
// path right afterwards.
void fnWriteWhole(const std::string& _strPath, const std::string& _strText)
{
    std::ofstream(_strPath, std::ios::binary) << _strText;
}

// Counts the reports in all the text captured so far. The number is a running total, so a test
// that checks twice must expect the earlier reports to be included.
int fnCountReports(const LogCapture& _roLog)
{
    const std::string strText = _roLog.m_fn_strText();
    int iCount = 0;
    for (std::size_t uiPos = strText.find("ASSERT !"); uiPos != std::string::npos;
         uiPos = strText.find("ASSERT !", uiPos + 1))
        ++iCount;
    return iCount;
}

// Keeps the root text and the process's folder as they were.
class RootGuard
{
public:
    // Both values are copied at construction, so a test must create the guard before it changes
    // the root or the folder.
    RootGuard() : m_strRoot(File_fnGetRootDirBuffer()), m_oFolder(fs::current_path()) {}
    ~RootGuard()
    {
        // The folder is restored last, so it ends up right even if setting the root moves the
        // process elsewhere.
        File_fnSetRootDir(m_strRoot.c_str());
        fs::current_path(m_oFolder);
    }
    const fs::path& m_fn_oFolder() const { return m_oFolder; }

private:
    std::string m_strRoot;
    fs::path m_oFolder;
};

// The block is declared before the file that points to it. Members are destroyed in reverse order,
// so the file goes first, while its block still exists; swapping the two lines would break that.
class MemoryFileTest : public ::testing::Test
{
protected:
    Mem_CBlock m_oBlock{MEM_eBlockMode_NoBlock, 0, "File test block"};
    C_File m_oFile{&m_oBlock};
};

} // namespace

TEST(File, RootLocationJoinsRootFolderAndName)
{
    RootGuard oGuard;
    struct SCase
    {
        const char* m_szRoot;
        const char* m_szDirectory;
        const char* m_szExpected;
    };
    // A slash is added only where the root or the folder doesn't already end in a separator. A
    // trailing backslash counts as one and is kept, so "data\\" gives "data\\a.txt" without a
    // second separator.
    const SCase aoCases[] = {
        {"C:/game", nullptr, "C:/game/a.txt"},     {"C:/game/", nullptr, "C:/game/a.txt"},
        {"C:/game", "x", "C:/game/a.txt"}, // a one-character folder is ignored
        {"C:/game", "data", "C:/game/data/a.txt"}, {"C:/game", "data\\", "C:/game/data\\a.txt"},
    };
    // Where drive letters mean nothing, "C:" is an ordinary folder name and this tree is created
    // below the current folder.
    fs::create_directories("C:/game/data");
    for (const SCase& roCase : aoCases)
    {
        File_fnSetRootDir(roCase.m_szRoot);
        // On such a system the root is itself a relative path, so each case must start from the
        // original folder, after the root has been set. Otherwise a changed folder would make
        // "C:/game" point somewhere below itself.
        fs::current_path(oGuard.m_fn_oFolder());
        C_File oFile;
        ASSERT_EQ(
            oFile.m_fn_eOpen("a.txt", C_File_eMode_WRITE_TRUNC_BINARY, C_File_eLocation_ROOT, roCase.m_szDirectory),
            C_File_eError_OK)
            << roCase.m_szRoot;
        EXPECT_STREQ(oFile.m_fn_szGetPath(), roCase.m_szExpected);
        oFile.m_fn_iWrite("x", 1, 1);
        oFile.m_fn_eClose();
    }
    EXPECT_EQ(fnReadWhole("C:/game/a.txt"), "x");
    EXPECT_EQ(fnReadWhole("C:/game/data/a.txt"), "x");
}

TEST(File, OpeningChecksTheNameAndTheMode)
{
    LogCapture oLog;
    // A name of exactly FILE_DEF_MAXCHAR_FILE characters is already too long, so this tests the
    // limit itself and not some length well beyond it.
    const std::string strLong(FILE_DEF_MAXCHAR_FILE, 'n');
    C_File oFile;
    EXPECT_EQ(oFile.m_fn_eOpen(nullptr, C_File_eMode_READ_BINARY), C_File_eError_OPEN);
    EXPECT_EQ(oFile.m_fn_eOpen("", C_File_eMode_READ_BINARY), C_File_eError_OPEN);
    EXPECT_EQ(oFile.m_fn_eOpen(strLong.c_str(), C_File_eMode_READ_BINARY), C_File_eError_OPEN);
    EXPECT_EQ(oFile.m_fn_eOpen("f.bin", 7), C_File_eError_OPEN);
    // One report for each of the four refused calls: null name, empty name, long name and unknown
    // mode.
    EXPECT_EQ(fnCountReports(oLog), 4);
    // A missing file is no misuse: the code says it all.
    EXPECT_EQ(oFile.m_fn_eOpen("missing.bin", C_File_eMode_READ_BINARY), C_File_eError_OPEN);
    EXPECT_EQ(fnCountReports(oLog), 4);
    EXPECT_FALSE(oFile.m_fn_bIsOpened());

    ASSERT_EQ(oFile.m_fn_eOpen("f.bin", C_File_eMode_WRITE_TRUNC_BINARY), C_File_eError_OK);
    // Opening a second file on an open object fails and leaves the first one open, with its path
    // unchanged. The close that follows therefore still succeeds for f.bin.
    EXPECT_EQ(oFile.m_fn_eOpen("g.bin", C_File_eMode_WRITE_TRUNC_BINARY), C_File_eError_OPEN);
    EXPECT_STREQ(oFile.m_fn_szGetPath(), "f.bin");
    EXPECT_EQ(oFile.m_fn_eClose(), C_File_eError_OK);
    // The object has nothing left to close, which is an error code and not a silent success.
    EXPECT_EQ(oFile.m_fn_eClose(), C_File_eError_CLOSE);
}

TEST(File, OperationsOnAClosedFileReportAndDoNothing)
{
    LogCapture oLog;
    C_File oFile;
    // Reading a line takes no size argument, so the caller must supply FILE_DEF_LINE_SIZE
    // characters. The text put in here shows later that the buffer has been emptied.
    char acBuffer[FILE_DEF_LINE_SIZE] = "untouched";
    EXPECT_EQ(oFile.m_fn_iRead(acBuffer, 1, 4), 0);
    EXPECT_EQ(oFile.m_fn_iWrite("abc", 1, 3), 0);
    // As with fseek, 0 means success, so a refused seek must give something else.
    EXPECT_NE(oFile.m_fn_iSeek(0, SEEK_SET), 0);
    EXPECT_EQ(oFile.m_fn_iGetSize(), 0);
    EXPECT_EQ(oFile.m_fn_eReadLine(acBuffer), C_File_eError_END_OF_FILE);
    oFile.m_fn_vWriteLine("%d\n", 1);
    oFile.m_fn_vGetMD5(acBuffer);
    EXPECT_STREQ(acBuffer, "");
    // Read, write, seek, size, read line, write line and digest make seven calls with one report
    // each.
    EXPECT_EQ(fnCountReports(oLog), 7);
}

// A write the disk refuses keeps the system's reason, said as the player reads it: a full
// disk as such, in the write or in the close that flushes what the stream held.
TEST(File, AFullDiskIsKeptAndSaidAsSuch)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    LogCapture oLog;
    // The 16 bytes normally wait in the stream's buffer, so the refusal appears only when closing
    // flushes them. The 1 << 20 bytes are too many for that buffer and reach the device during the
    // write.
    for (int iBytes : {16, 1 << 20})
    {
        C_File oFile;
        ASSERT_EQ(oFile.m_fn_eOpen("/dev/full", C_File_eMode_WRITE_TRUNC_BINARY), C_File_eError_OK);
        EXPECT_EQ(oFile.m_fn_iGetErrno(), 0);
        const std::string strData(static_cast<std::size_t>(iBytes), 'x');
        oFile.m_fn_iWrite(strData.data(), 1, iBytes);
        oFile.m_fn_eClose();
        // The reason must outlast the close, because a caller may learn of the failure only then.
        EXPECT_EQ(oFile.m_fn_iGetErrno(), ENOSPC) << iBytes;
    }

    C_File oMissing;
    // Write mode creates a missing file but not the folders above it, so the failed open keeps
    // ENOENT.
    EXPECT_NE(oMissing.m_fn_eOpen("no/such/folder/file.bin", C_File_eMode_WRITE_TRUNC_BINARY), C_File_eError_OK);
    EXPECT_EQ(oMissing.m_fn_iGetErrno(), ENOENT);
}

TEST(File, DiskFileReadsWritesSeeksAndSizes)
{
    C_File oFile;
    ASSERT_EQ(oFile.m_fn_eOpen("data.bin", C_File_eMode_WRITE_TRUNC_BINARY), C_File_eError_OK);
    const unsigned int auiValues[3] = {1, 2, 3};
    EXPECT_EQ(oFile.m_fn_iWrite(auiValues, 4, 3), 3); // elements, not bytes
    // Three elements of 4 bytes make 12; unlike the write above, the size is in bytes.
    EXPECT_EQ(oFile.m_fn_iGetSize(), 12);
    // Sizing leaves a disk file at its start.
    unsigned int uiValue = 0;
    EXPECT_EQ(oFile.m_fn_iRead(&uiValue, 4, 1), 1);
    EXPECT_EQ(uiValue, 1u);
    // A null buffer moves the position on by one element without storing anything, here from byte
    // 4 to byte 8.
    EXPECT_EQ(oFile.m_fn_iRead(nullptr, 4, 1), 1); // skips
    EXPECT_EQ(oFile.m_fn_iGetPosition(), 8);
    // Five elements are asked for but only one is left, and the result counts what was really
    // read.
    EXPECT_EQ(oFile.m_fn_iRead(&uiValue, 4, 5), 1);
    EXPECT_EQ(uiValue, 3u);
    EXPECT_EQ(oFile.m_fn_eClose(), C_File_eError_OK);
}

TEST_F(MemoryFileTest, GrowsByDoublingFrom8192)
{
    ASSERT_EQ(m_oFile.m_fn_eOpen("mem", C_File_eMode_WRITE_TRUNC_BINARY, C_File_eLocation_MEMORY), C_File_eError_OK);
    // Opening reserves nothing; the first write brings the first 8192 bytes.
    EXPECT_EQ(m_oFile.m_fn_iGetCapacity(), 0);
    EXPECT_EQ(m_oFile.m_fn_iWrite("a", 1, 1), 1);
    EXPECT_EQ(m_oFile.m_fn_iGetCapacity(), 8192);
    // 1 + 8191 bytes fill the capacity exactly, which must not make it grow. The single byte after
    // that is the first that doesn't fit and doubles it to 16384.
    const std::string strFill(8191, 'b');
    EXPECT_EQ(m_oFile.m_fn_iWrite(strFill.data(), 1, 8191), 8191);
    EXPECT_EQ(m_oFile.m_fn_iGetCapacity(), 8192);
    EXPECT_EQ(m_oFile.m_fn_iWrite("c", 1, 1), 1);
    EXPECT_EQ(m_oFile.m_fn_iGetCapacity(), 16384);
    EXPECT_EQ(m_oFile.m_fn_iGetSize(), 8193);
    const char* pcData = static_cast<const char*>(m_oFile.m_fn_pGetMemory());
    // The first byte was written before the growth, so finding it here shows that the old data was
    // carried over.
    EXPECT_EQ(pcData[0], 'a');
    EXPECT_EQ(pcData[8192], 'c');
    EXPECT_EQ(m_oFile.m_fn_eClose(), C_File_eError_OK);

    C_File oOther(&m_oBlock);
    oOther.m_fn_eOpen("mem", C_File_eMode_WRITE_TRUNC_BINARY, C_File_eLocation_MEMORY);
    // One byte more than the first capacity, in a single write to an empty file. The capacity goes
    // to 16384 and not to the exact 8193, so doubling also applies to a large first write.
    const std::string strBig(8193, 'x');
    EXPECT_EQ(oOther.m_fn_iWrite(strBig.data(), 1, 8193), 8193);
    EXPECT_EQ(oOther.m_fn_iGetCapacity(), 16384);
    oOther.m_fn_eClose();
}

TEST_F(MemoryFileTest, ReadsAndSeeksStayInsideTheData)
{
    ASSERT_EQ(m_oFile.m_fn_eOpen("mem", C_File_eMode_WRITE_TRUNC_BINARY, C_File_eLocation_MEMORY), C_File_eError_OK);
    m_oFile.m_fn_iWrite("abcdef", 1, 6);
    // Sizing leaves a memory file at its end.
    EXPECT_EQ(m_oFile.m_fn_iGetSize(), 6);
    // Larger than any read below and filled with zeros, so the three bytes read later end in a
    // zero and can be compared as a string.
    char acRead[8] = {};
    // Nothing is left to read because asking for the size has moved the position to the end; a
    // caller must seek back first.
    EXPECT_EQ(m_oFile.m_fn_iRead(acRead, 1, 1), 0);

    struct SSeek
    {
        int m_iOffset;
        int m_iOrigin;
        int m_iPosition;
    };
    // Each seek starts where the one before ended. 2 from the start gives 2, 1 further gives 3,
    // and 1 back from the end of 6 gives 5. Then 100 is held at 6, and 6 - 100 is held at 0. A
    // seek held at a limit still returns 0, so only the position tells that it fell short.
    const SSeek aoSeeks[] = {
        {2, SEEK_SET, 2}, {1, SEEK_CUR, 3}, {-1, SEEK_END, 5}, {100, SEEK_SET, 6}, {-100, SEEK_CUR, 0}};
    for (const SSeek& roSeek : aoSeeks)
    {
        EXPECT_EQ(m_oFile.m_fn_iSeek(roSeek.m_iOffset, roSeek.m_iOrigin), 0);
        EXPECT_EQ(m_oFile.m_fn_iGetPosition(), roSeek.m_iPosition) << roSeek.m_iOffset << "/" << roSeek.m_iOrigin;
    }

    // Reading 4 with 3 left gives 3 bytes, then nothing.
    m_oFile.m_fn_iSeek(3, SEEK_SET);
    EXPECT_EQ(m_oFile.m_fn_iRead(acRead, 1, 4), 3);
    EXPECT_STREQ(acRead, "def");
    EXPECT_EQ(m_oFile.m_fn_iRead(acRead, 1, 4), 0);
    // Memory files count bytes, whatever the element size.
    m_oFile.m_fn_iSeek(0, SEEK_SET);
    // Two elements of 2 bytes return 4 here, where a disk file would return 2. Code that serves
    // both kinds of file can compare results alike only with an element size of 1.
    EXPECT_EQ(m_oFile.m_fn_iRead(acRead, 2, 2), 4);
    // Writing in the middle overwrites and keeps the size.
    m_oFile.m_fn_iSeek(1, SEEK_SET);
    m_oFile.m_fn_iWrite("XY", 1, 2);
    // The length is passed because the data has no terminating zero of its own.
    EXPECT_EQ(std::string(static_cast<const char*>(m_oFile.m_fn_pGetMemory()), 6), "aXYdef");
    m_oFile.m_fn_eClose();
    // Closing gives up the memory, so anything still needed must be copied out before.
    EXPECT_EQ(m_oFile.m_fn_pGetMemory(), nullptr);
}

TEST_F(MemoryFileTest, ReadsACallersBufferWithoutChangingOrFreeingIt)
{
    LogCapture oLog;
    const char acBuffer[] = "caller";
    ASSERT_EQ(m_oFile.m_fn_eOpen("mem", C_File_eMode_READ_BINARY, C_File_eLocation_MEMORY), C_File_eError_OK);
    // Comes after the open and before the first read. The size of 6 leaves out the terminating
    // zero, so only the letters belong to the file.
    m_oFile.m_fn_vSetMemory(acBuffer, 6);
    char acRead[7] = {};
    EXPECT_EQ(m_oFile.m_fn_iRead(acRead, 1, 6), 6);
    EXPECT_STREQ(acRead, "caller");
    m_oFile.m_fn_iSeek(0, SEEK_SET);
    // The position is back at 0, so the two bytes would fit; the write is refused because of how
    // the file was opened and not for lack of room.
    EXPECT_EQ(m_oFile.m_fn_iWrite("XX", 1, 2), 0);
    EXPECT_EQ(fnCountReports(oLog), 1);
    EXPECT_STREQ(acBuffer, "caller");
    EXPECT_EQ(m_oFile.m_fn_eClose(), C_File_eError_OK); // the sanitizer catches a free of the buffer
}

TEST(File, MemoryFileWithoutBlockReportsAndStillWorks)
{
    LogCapture oLog;
    C_File oFile;
    oFile.m_fn_eOpen("mem", C_File_eMode_WRITE_TRUNC_BINARY, C_File_eLocation_MEMORY);
    // The missing block is reported, yet all three bytes are taken, so the return value alone
    // doesn't reveal the misuse.
    EXPECT_EQ(oFile.m_fn_iWrite("abc", 1, 3), 3);
    EXPECT_TRUE(oLog.m_fn_bContains("we need a memory block"));
    oFile.m_fn_eClose();
}

TEST(File, ReadLineStripsLineEndsAndNoCommentSkipsComments)
{
    // Each piece tests one rule: a single slash or a semicolon after a space starts no comment,
    // tabs and a backspace stand before line ends, one line is empty, and the last has no line
    // end.
    fnWriteWhole("lines.txt", "abc\r\n;comment\n//comment\n/x\n ;x\ntab\t\t\n\nback\b\r\nlast");
    struct SReader
    {
        // A pointer to member lets one loop run both readers over the same file.
        C_File_EError (C_File::*m_pfnRead)(char*);
        std::vector<std::string> m_vecLines;
    };
    // The plain reader keeps the tabs after "tab", while the other strips them. Both remove the
    // backspace before the line end, and both return the empty line, so an empty result doesn't
    // mean the end of the file.
    const SReader aoReaders[] = {
        {&C_File::m_fn_eReadLine, {"abc", ";comment", "//comment", "/x", " ;x", "tab\t\t", "", "back", "last"}},
        {&C_File::m_fn_eReadLineNoComment, {"abc", "/x", " ;x", "tab", "", "back", "last"}},
    };
    for (const SReader& roReader : aoReaders)
    {
        C_File oFile;
        ASSERT_EQ(oFile.m_fn_eOpen("lines.txt", C_File_eMode_READ_TEXT), C_File_eError_OK);
        std::vector<std::string> vecLines;
        char acLine[FILE_DEF_LINE_SIZE];
        // The last line must still come back as OK although the file ends right behind it; only
        // the call after it ends the loop.
        while ((oFile.*roReader.m_pfnRead)(acLine) == C_File_eError_OK)
            vecLines.push_back(acLine);
        EXPECT_EQ(vecLines, roReader.m_vecLines);
        oFile.m_fn_eClose();
    }
}

TEST(File, LongLinesComeInPieces)
{
    fnWriteWhole("long.txt", std::string(1500, 'a') + "\n");
    C_File oFile;
    ASSERT_EQ(oFile.m_fn_eOpen("long.txt", C_File_eMode_READ_TEXT), C_File_eError_OK);
    char acLine[FILE_DEF_LINE_SIZE];
    // A piece returns the same code as a whole line, so a caller can't tell from the result that
    // the line goes on.
    ASSERT_EQ(oFile.m_fn_eReadLine(acLine), C_File_eError_OK);
    EXPECT_EQ(std::strlen(acLine), 1023u);
    ASSERT_EQ(oFile.m_fn_eReadLine(acLine), C_File_eError_OK);
    // 1500 - 1023 = 477. The line end belongs to this second piece and is stripped with it, so no
    // empty third line follows.
    EXPECT_EQ(std::strlen(acLine), 477u);
    EXPECT_EQ(oFile.m_fn_eReadLine(acLine), C_File_eError_END_OF_FILE);
    oFile.m_fn_eClose();
}

TEST(File, TextOutputFormatsWithoutAddingLineEnds)
{
    LogCapture oLog;
    C_File oFile;
    ASSERT_EQ(oFile.m_fn_eOpen("out.txt", C_File_eMode_WRITE_TRUNC_TEXT), C_File_eError_OK);
    oFile.m_fn_vWriteLine("%s=%d;", "a", 1);
    oFile.m_fn_vPrintf(0, "%.1f\n", 0.5);
    oFile.m_fn_vWriteString("end");
    oFile.m_fn_eClose();
    // The three calls run on without separators: "a=1;" then "0.5" with the line end from its own
    // format, then "end".
    EXPECT_EQ(fnReadWhole("out.txt"), "a=1;0.5\nend");
    EXPECT_EQ(fnCountReports(oLog), 0);

    // Binary modes are reported and written all the same.
    ASSERT_EQ(oFile.m_fn_eOpen("out.bin", C_File_eMode_WRITE_TRUNC_BINARY), C_File_eError_OK);
    oFile.m_fn_vWriteString("x");
    oFile.m_fn_eClose();
    EXPECT_EQ(fnReadWhole("out.bin"), "x");
    // The text file above added no report, so this one comes from the string written in binary
    // mode.
    EXPECT_EQ(fnCountReports(oLog), 1);
}

TEST(File, DigestIsStandardMd5OfTheRestOfTheFile)
{
    struct SCase
    {
        // A string and not a pointer, since the last case is built at run time.
        std::string m_strData;
        const char* m_szDigest;
    };
    // The lengths are chosen around MD5's blocks of 64 bytes. Up to 26 characters fit in one block
    // with the padding, and 80 need a second. A million bytes are exactly 15625 blocks, so the
    // padding falls into a block of its own.
    const SCase aoCases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const SCase& roCase : aoCases)
    {
        fnWriteWhole("digest.bin", roCase.m_strData);
        C_File oFile;
        ASSERT_EQ(oFile.m_fn_eOpen("digest.bin", C_File_eMode_READ_BINARY), C_File_eError_OK);
        // 32 hexadecimal digits and the terminating zero.
        char szDigest[33];
        oFile.m_fn_vGetMD5(szDigest);
        EXPECT_STREQ(szDigest, roCase.m_szDigest) << roCase.m_strData.size();
        oFile.m_fn_eClose();
    }
    // From the current position on.
    fnWriteWhole("digest.bin", "xabc");
    C_File oFile;
    oFile.m_fn_eOpen("digest.bin", C_File_eMode_READ_BINARY);
    // Skipping the "x" leaves "abc", so the digest must equal the one in the table. To digest a
    // whole file after reading from it, seek to the start first.
    oFile.m_fn_iSeek(1, SEEK_SET);
    char szDigest[33];
    oFile.m_fn_vGetMD5(szDigest);
    EXPECT_STREQ(szDigest, "900150983cd24fb0d6963f7d28e17f72");
    oFile.m_fn_eClose();
}

TEST(File, DeleteAndRenameWorkOnTheClosedFilesPath)
{
    LogCapture oLog;
    C_File oFile;
    ASSERT_EQ(oFile.m_fn_eOpen("a.txt", C_File_eMode_WRITE_TRUNC_TEXT), C_File_eError_OK);
    oFile.m_fn_vWriteString("A");
    // Both calls need a closed file; on an open one each is refused with a report, and a.txt stays
    // as it is.
    EXPECT_FALSE(oFile.m_fn_bDelete());
    EXPECT_FALSE(oFile.m_fn_bRename("b.txt", 1));
    EXPECT_EQ(fnCountReports(oLog), 2);
    oFile.m_fn_eClose();

    // The target exists, since it is the file itself, and overwriting is off. The same path must
    // therefore be recognised before the check for an existing target, or this would fail.
    EXPECT_TRUE(oFile.m_fn_bRename("a.txt", 0)); // its own path: nothing happens
    EXPECT_EQ(fnReadWhole("a.txt"), "A");

    fnWriteWhole("b.txt", "B");
    // With 0 an existing target is left alone and both files keep their contents; with 1, below,
    // it is replaced.
    EXPECT_FALSE(oFile.m_fn_bRename("b.txt", 0));
    EXPECT_EQ(fnReadWhole("b.txt"), "B");
    EXPECT_TRUE(oFile.m_fn_bRename("b.txt", 1));
    EXPECT_EQ(fnReadWhole("b.txt"), "A");
    EXPECT_FALSE(fs::exists("a.txt"));

    // The stored path stays a.txt, which is gone now.
    EXPECT_FALSE(oFile.m_fn_bDelete());
    // Opening and closing gives this second object the path b.txt, which is what its delete then
    // works on.
    C_File oOther;
    oOther.m_fn_eOpen("b.txt", C_File_eMode_READ_BINARY);
    oOther.m_fn_eClose();
    EXPECT_TRUE(oOther.m_fn_bDelete());
    EXPECT_FALSE(fs::exists("b.txt"));
}

TEST(File, DataPathsAreFoundWithoutRegardToCase)
{
    // The folders are created with capitals and opened below in lower case, with backslashes and a
    // file name in another case. On a file system that respects case, each part of the path has to
    // be matched by itself.
    fs::create_directories("Data/Config");
    fnWriteWhole("Data/Config/Options.txt", "x");
    C_File oFile;
    ASSERT_EQ(oFile.m_fn_eOpen("data\\config\\OPTIONS.txt", C_File_eMode_READ_TEXT), C_File_eError_OK);
    char acLine[FILE_DEF_LINE_SIZE];
    EXPECT_EQ(oFile.m_fn_eReadLine(acLine), C_File_eError_OK);
    EXPECT_STREQ(acLine, "x");
    oFile.m_fn_eClose();
}

TEST(File, FoldersChangeAndAreCreatedOneLevelAtATime)
{
    RootGuard oGuard;
    // The root is the current folder, so a path means the same place whether it is taken from the
    // root or from where the process stands.
    File_fnSetRootDir(fs::current_path().c_str());
    EXPECT_EQ(File_fnCreateDir("sub", 0), 0);
    // Here 0 is success and 1 is failure, and a folder that already exists counts as a failure.
    EXPECT_EQ(File_fnCreateDir("sub", 0), 1);
    // The folder "deep" doesn't exist and isn't created on the way, so a caller must create the
    // parents first, as done with "sub" before "sub/inner".
    EXPECT_EQ(File_fnCreateDir("deep/er", 0), 1);
    EXPECT_EQ(File_fnCreateDir("sub/inner", 1), 0);
    EXPECT_TRUE(fs::is_directory("sub/inner"));

    EXPECT_EQ(File_fnChangeDir("sub/inner", 1), 0);
    // The stored text must follow the process's real folder after a change.
    EXPECT_EQ(fs::path(File_fnGetCurrentDirBuffer()), fs::current_path());
    EXPECT_EQ(fs::current_path().filename(), "inner");
    EXPECT_EQ(File_fnChangeDir("missing", 0), 1);
    EXPECT_EQ(File_fnChangeToRoot(), 0);
    EXPECT_EQ(fs::current_path(), fs::path(File_fnGetRootDirBuffer()));
}

TEST(File, RelativePathWalksUpFromTheFolder)
{
    struct SCase
    {
        const char* m_szFile;
        const char* m_szDirectory;
        const char* m_szExpected;
    };
    // Comparison ignores case and the kind of slash, and the folder ends in a slash in each case.
    // In the third, only the game folder is shared, so scripts/sub costs two steps up, and the
    // rest of the file's path keeps its own backslash. In the fourth, the text agrees up to
    // "C:/game", but the shared folder is only "C:/", which gives one step up and then the full
    // name gamex.
    const SCase aoCases[] = {
        {"C:/game/data/x.txt", "C:/Game/scripts/", "../data/x.txt"},
        {"C:/game/a.txt", "C:/game/", "a.txt"},
        {"C:\\game\\data\\x.txt", "c:/GAME/scripts/sub/", "../../data\\x.txt"},
        // A shared beginning that ends inside a name is no shared folder.
        {"C:/gamex/a.txt", "C:/game/", "../gamex/a.txt"},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_STREQ(File_fnRelativePath(roCase.m_szFile, roCase.m_szDirectory), roCase.m_szExpected)
            << roCase.m_szFile;
}
