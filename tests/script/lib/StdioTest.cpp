// The file natives called through their callbacks, on files of the test's scratch folder.
#include "core/file/File.h"
#include "core/memory/MemBlock.h"
#include "script/lib/NativeCall.h"
#include "script/lib/Stdio.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes a file directly, without the natives under test, replacing an earlier one. Binary mode
// keeps line feeds as given on each platform, and the stream closes on return, so the content is
// on disk before a native opens it.
void fnWriteFile(const std::string& _strPath, const std::string& _strContent)
{
    std::filesystem::path oPath(_strPath);
    // An output stream does not create folders, so "list/b.txt" needs its parent first. A bare
    // name such as "a.txt" has none to create.
    if (oPath.has_parent_path())
        std::filesystem::create_directories(oPath.parent_path());
    std::ofstream oFile(_strPath, std::ios::binary);
    oFile << _strContent;
}

// Returns the whole content byte for byte. A missing file also gives an empty text, so tests that
// care whether a file is there ask std::filesystem::exists instead.
std::string fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// Fixture with a library of file natives, the memory block it works on and a caller bound to it.
// Scripts see files, buffers and listings as integer handles, with 0 for none. The tests pass
// those handles back to the natives, and look into the library's own tables when they need the
// object or the number still open.
class StdioTest : public ::testing::Test
{
protected:
    // The scratch folder is the program root for these tests.
    void SetUp() override { File_fnGetRootDir(); }

    // Returns the handle from fopen, or 0 when the file cannot be opened. The location defaults to
    // PLAIN.
    std::int32_t m_fn_iOpen(const std::string& _strName, int _iMode, int _iLocation = C_File_eLocation_PLAIN)
    {
        return m_oCall.m_fn_iCall("fopen", {Net_fnText(_strName), Net_fnInt(_iMode), Net_fnInt(_iLocation)});
    }

    // Creates a buffer of exactly the text's size and fills it directly, bypassing fread. No
    // ending zero is stored, which the test of unterminated texts depends on. The text must not be
    // empty, because CreateFileBuf refuses a size of 0.
    std::int32_t m_fn_iBuffer(const std::string& _strBytes)
    {
        const std::int32_t iBuffer = m_oCall.m_fn_iCall("CreateFileBuf", {Net_fnInt(static_cast<std::int32_t>(_strBytes.size()))});
        VM_CFileBuffer* poBuffer = m_oLibrary.m_fn_roGetBuffers().m_fn_poGet(iBuffer);
        // EXPECT and not ASSERT: the latter returns without a value, which a function with a
        // result does not allow. Hence the separate null test before the copy.
        EXPECT_NE(poBuffer, nullptr);
        if (poBuffer != nullptr)
            std::memcpy(poBuffer->m_fn_pGetData(), _strBytes.data(), _strBytes.size());
        return iBuffer;
    }

    // Must stay ahead of the library, which takes its address; being declared first, it is also
    // destroyed last.
    Mem_CBlock m_oBlock{MEM_eBlockMode_NoBlock, 4096, "StdioLib block"};
    VM_CStdio m_oLibrary{nullptr, &m_oBlock};
    NativeCaller m_oCall{VM_CStdio::s_fn_aoGetNatives(), &m_oLibrary};
};

} // namespace

TEST_F(StdioTest, OpeningAMissingFileGivesNoHandleAndClosingNoneDoesNothing)
{
    // Opened before both calls: a missing file is an ordinary result for scripts, and closing the
    // 0 it gives must stay silent too.
    LogCapture oLog;
    EXPECT_EQ(m_fn_iOpen("missing.txt", C_File_eMode_READ_TEXT), 0);
    EXPECT_EQ(m_oCall.m_fn_iCall("fclose", {Net_fnInt(0)}), 0);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
    // A failed opening must not leave an entry in the table of files.
    EXPECT_EQ(m_oLibrary.m_fn_roGetFiles().m_fn_iGetCount(), 0);
}

TEST_F(StdioTest, WritesAndReadsThroughBuffers)
{
    const std::int32_t iOut = m_fn_iOpen("data.bin", C_File_eMode_WRITE_TRUNC_BINARY);
    // The rest is pointless without a file, so the test stops here.
    ASSERT_NE(iOut, 0);
    const std::int32_t iSource = m_fn_iBuffer("ABCDEFGH");
    // The order is file, buffer, element size, number of elements. The result counts elements, not
    // bytes: 8 bytes as 2 elements of 4 give 2.
    EXPECT_EQ(m_oCall.m_fn_iCall("fwrite", {Net_fnInt(iOut), Net_fnInt(iSource), Net_fnInt(4), Net_fnInt(2)}), 2);
    EXPECT_EQ(m_oCall.m_fn_iCall("fclose", {Net_fnInt(iOut)}), 0);
    EXPECT_EQ(fnReadFile("data.bin"), "ABCDEFGH");

    const std::int32_t iIn = m_fn_iOpen("data.bin", C_File_eMode_READ_BINARY);
    const std::int32_t iTarget = m_oCall.m_fn_iCall("CreateFileBuf", {Net_fnInt(8)});
    // Skips "AB", so the six bytes that follow are read into a buffer of eight. Its last two bytes
    // are still zero and end the text at "CDEFGH".
    EXPECT_EQ(m_oCall.m_fn_iCall("fseek", {Net_fnInt(iIn), Net_fnInt(2), Net_fnInt(0)}), 0);
    EXPECT_EQ(m_oCall.m_fn_iCall("fread", {Net_fnInt(iIn), Net_fnInt(iTarget), Net_fnInt(1), Net_fnInt(6)}), 6);
    EXPECT_EQ(m_oCall.m_fn_strCall("GetStringFromBuf", {Net_fnInt(iTarget)}), "CDEFGH");
    m_oCall.m_fn_iCall("fclose", {Net_fnInt(iIn)});
}

TEST_F(StdioTest, AReadLargerThanTheBufferIsReportedAndStaysInside)
{
    fnWriteFile("twelve.bin", "0123456789AB");
    const std::int32_t iFile = m_fn_iOpen("twelve.bin", C_File_eMode_READ_BINARY);
    // Ten bytes are too few for 3 elements of 4. 10 / 4 leaves room for 2 whole ones, so 8 bytes
    // are read.
    const std::int32_t iBuffer = m_oCall.m_fn_iCall("CreateFileBuf", {Net_fnInt(10)});
    LogCapture oLog;
    // Only the two whole elements that fit are read: AddressSanitizer would catch a third.
    EXPECT_EQ(m_oCall.m_fn_iCall("fread", {Net_fnInt(iFile), Net_fnInt(iBuffer), Net_fnInt(4), Net_fnInt(3)}), 2);
    EXPECT_TRUE(oLog.m_fn_bContains("Stdio error : FILEBUFFER too small."));
    const VM_CFileBuffer* poBuffer = m_oLibrary.m_fn_roGetBuffers().m_fn_poGet(iBuffer);
    ASSERT_NE(poBuffer, nullptr);
    // The length is given on both sides because the last two bytes are zeros, which would
    // otherwise end the texts early. They prove that no part of the third element was stored.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(const_cast<VM_CFileBuffer*>(poBuffer)->m_fn_pGetData()), 10),
              std::string("01234567\0\0", 10));

    const std::int32_t iOut = m_fn_iOpen("out.bin", C_File_eMode_WRITE_TRUNC_BINARY);
    // Writing has the same limit: the native must not take bytes from beyond the buffer, so the
    // file ends up with 8.
    EXPECT_EQ(m_oCall.m_fn_iCall("fwrite", {Net_fnInt(iOut), Net_fnInt(iBuffer), Net_fnInt(4), Net_fnInt(3)}), 2);
    m_oCall.m_fn_iCall("fclose", {Net_fnInt(iOut)});
    EXPECT_EQ(fnReadFile("out.bin").size(), 8u);
    // A negative element size reads nothing and gives 0.
    EXPECT_EQ(m_oCall.m_fn_iCall("fread", {Net_fnInt(iFile), Net_fnInt(iBuffer), Net_fnInt(-4), Net_fnInt(3)}), 0);
    m_oCall.m_fn_iCall("fclose", {Net_fnInt(iFile)});
}

TEST_F(StdioTest, LinesAreWrittenLiterallyAndReadWithoutComments)
{
    const std::int32_t iOut = m_fn_iOpen("lines.txt", C_File_eMode_WRITE_TRUNC_TEXT);
    // The line feeds belong to the texts, as fwriteline adds none. The last text has none, to show
    // that a final line without an end is still read.
    for (const std::string& strText : {std::string("100%%\n"), std::string("// skipped\n"), std::string("; skipped too\n"),
                                       std::string("%s %d %n\n"), std::string(600, 'x')})
        m_oCall.m_fn_iCall("fwriteline", {Net_fnInt(iOut), Net_fnText(strText)});
    m_oCall.m_fn_iCall("fclose", {Net_fnInt(iOut)});
    // Lines that start with // or ; are written like others; it is reading that leaves them out.
    EXPECT_EQ(fnReadFile("lines.txt"), "100%\n// skipped\n; skipped too\n%s %d %n\n" + std::string(600, 'x'));

    const std::int32_t iIn = m_fn_iOpen("lines.txt", C_File_eMode_READ_TEXT);
    EXPECT_EQ(m_oCall.m_fn_strCall("freadline", {Net_fnInt(iIn)}), "100%");
    // The second read passes over both comment lines and returns the next real one. The line feed
    // is not part of the result.
    EXPECT_EQ(m_oCall.m_fn_strCall("freadline", {Net_fnInt(iIn)}), "%s %d %n");
    // A line longer than the original's 256-character buffer comes back whole.
    EXPECT_EQ(m_oCall.m_fn_strCall("freadline", {Net_fnInt(iIn)}), std::string(600, 'x'));
    // At the end of the file the result is an empty text and not an error.
    EXPECT_EQ(m_oCall.m_fn_strCall("freadline", {Net_fnInt(iIn)}), "");
    m_oCall.m_fn_iCall("fclose", {Net_fnInt(iIn)});
}

TEST_F(StdioTest, HandlesThatNameNoLiveObjectAreReported)
{
    fnWriteFile("a.txt", "a");
    const std::int32_t iFile = m_fn_iOpen("a.txt", C_File_eMode_READ_TEXT);
    const std::int32_t iBuffer = m_oCall.m_fn_iCall("CreateFileBuf", {Net_fnInt(4)});
    // Closed before the table is built, so iFile is a stale handle in each row that uses it.
    m_oCall.m_fn_iCall("fclose", {Net_fnInt(iFile)});

    struct SCase
    {
        const char* m_szName;
        std::vector<Net_CArgument> m_aoArgs;
        const char* m_szReport;
    };
    // Handles of one kind are not accepted as another: a live buffer passed as a file is refused
    // just like a number that was never given out.
    const SCase aoCases[] = {
        {"fwriteline", {Net_fnInt(iFile), Net_fnText("x")}, "File not opened."},       // closed
        {"freadline", {Net_fnInt(0x1234567)}, "File not opened."},                     // never issued
        {"fread", {Net_fnInt(iBuffer), Net_fnInt(iBuffer), Net_fnInt(1), Net_fnInt(1)}, "File not opened."}, // a buffer
        {"fclose", {Net_fnInt(iFile)}, "File not opened."},                            // closed twice
        {"fseek", {Net_fnInt(iFile), Net_fnInt(0), Net_fnInt(0)}, "File not opened."},
        {"fread", {Net_fnInt(0), Net_fnInt(iFile), Net_fnInt(1), Net_fnInt(1)}, "Buffer not allocated."},
        {"GetStringFromBuf", {Net_fnInt(iFile)}, "Buffer not allocated."},
        {"FileIterator_GetNumFile", {Net_fnInt(iBuffer)}, "FileIterator not allocated."},
    };
    for (const SCase& roCase : aoCases)
    {
        // Several rows expect the same message, so each needs its own capture.
        LogCapture oLog;
        m_oCall.m_fn_oCallWith(roCase.m_szName, roCase.m_aoArgs);
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_szName;
    }
    // fseek returns 0 on success, so a refused handle has to give -1.
    EXPECT_EQ(m_oCall.m_fn_iCall("fseek", {Net_fnInt(iFile), Net_fnInt(0), Net_fnInt(0)}), -1);
}

TEST_F(StdioTest, BuffersAreCheckedOnCreationAndDeletion)
{
    LogCapture oLog;
    // A size of 0 is reported and gives no handle.
    EXPECT_EQ(m_oCall.m_fn_iCall("CreateFileBuf", {Net_fnInt(0)}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("pMemory->GetParam(0)->Get_i32Value()>0"));
    // Unlike fclose, deleting handle 0 is reported. Its message closes the bracket right after the
    // call, which tells it from the "> 0" message already in this capture.
    EXPECT_EQ(m_oCall.m_fn_iCall("DeleteFileBuf", {Net_fnInt(0)}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("(pMemory->GetParam(0)->Get_i32Value())"));

    // A text without its zero ends with the buffer.
    const std::int32_t iBuffer = m_fn_iBuffer("abcd");
    EXPECT_EQ(m_oCall.m_fn_strCall("GetStringFromBuf", {Net_fnInt(iBuffer)}), "abcd");
    EXPECT_EQ(m_oCall.m_fn_iCall("DeleteFileBuf", {Net_fnInt(iBuffer)}), 0);
    // The entry leaves the table at once, so the same handle gives an empty text and a report
    // below.
    EXPECT_EQ(m_oLibrary.m_fn_roGetBuffers().m_fn_iGetCount(), 0);
    EXPECT_EQ(m_oCall.m_fn_strCall("GetStringFromBuf", {Net_fnInt(iBuffer)}), "");
    EXPECT_TRUE(oLog.m_fn_bContains("Buffer not allocated."));
}

TEST_F(StdioTest, PathsAreFoundWithoutRegardToCase)
{
    // The name on disk mixes cases, and the calls below spell it differently each time, so a plain
    // lookup would fail on a file system that tells cases apart.
    fnWriteFile("Data/Rider.TXT", "12345");
    const std::int32_t iFile = m_fn_iOpen("data/rider.txt", C_File_eMode_READ_TEXT);
    EXPECT_NE(iFile, 0);
    m_oCall.m_fn_iCall("fclose", {Net_fnInt(iFile)});
    // A backslash is accepted as a folder separator as well.
    EXPECT_EQ(m_oCall.m_fn_iCall("fsize", {Net_fnText("DATA\\rider.txt")}), 5);
    // A missing file has size 0, the same as an empty one.
    EXPECT_EQ(m_oCall.m_fn_iCall("fsize", {Net_fnText("nothing.txt")}), 0);
    // The MD5 digest of the five characters "12345", as 32 lower-case hexadecimal digits.
    EXPECT_EQ(m_oCall.m_fn_strCall("fileGetMD5", {Net_fnText("data/RIDER.txt"), Net_fnInt(C_File_eLocation_PLAIN)}),
              "827ccb0eea8a706c4c34a16891f84e7b");
    EXPECT_EQ(m_oCall.m_fn_strCall("fileGetMD5", {Net_fnText("nothing.txt"), Net_fnInt(C_File_eLocation_ROOT)}), "");
}

TEST_F(StdioTest, DeletesRenamesAndCopies)
{
    fnWriteFile("a.txt", "A");
    fnWriteFile("b.txt", "B");
    // The last argument, when 1, forbids replacing an existing target: the copy returns 0 and
    // b.txt keeps its content. With 0 the next copy replaces it and returns 1.
    EXPECT_EQ(m_oCall.m_fn_iCall("fcopy", {Net_fnText("a.txt"), Net_fnText("b.txt"), Net_fnInt(1)}), 0);
    EXPECT_EQ(fnReadFile("b.txt"), "B");
    EXPECT_EQ(m_oCall.m_fn_iCall("fcopy", {Net_fnText("a.txt"), Net_fnText("b.txt"), Net_fnInt(0)}), 1);
    EXPECT_EQ(fnReadFile("b.txt"), "A");

    EXPECT_EQ(m_oCall.m_fn_iCall("frename", {Net_fnText("a.txt"), Net_fnText("c.txt")}), 0);
    EXPECT_FALSE(std::filesystem::exists("a.txt"));
    EXPECT_EQ(fnReadFile("c.txt"), "A");
    // The source is gone by now, yet the result is 0 as it was for the successful rename. The
    // result alone says nothing, so the files are checked.
    EXPECT_EQ(m_oCall.m_fn_iCall("frename", {Net_fnText("a.txt"), Net_fnText("d.txt")}), 0);
    EXPECT_FALSE(std::filesystem::exists("d.txt"));

    // Deletion also ignores case. The second attempt finds no file and gives 0.
    EXPECT_EQ(m_oCall.m_fn_iCall("fdeleteLocal", {Net_fnText("C.TXT")}), 1);
    EXPECT_FALSE(std::filesystem::exists("c.txt"));
    EXPECT_EQ(m_oCall.m_fn_iCall("fdeleteLocal", {Net_fnText("c.txt")}), 0);
    EXPECT_EQ(m_oCall.m_fn_iCall("fdelete", {Net_fnText("b.txt")}), 1);
    EXPECT_FALSE(std::filesystem::exists("b.txt"));

    EXPECT_EQ(m_oCall.m_fn_iCall("mkdir", {Net_fnText("Saves"), Net_fnInt(1)}), 1);
    EXPECT_TRUE(std::filesystem::is_directory("Saves"));
    // The folder exists under another case, so no second one is made.
    EXPECT_EQ(m_oCall.m_fn_iCall("mkdir", {Net_fnText("saves"), Net_fnInt(1)}), 0);
    // A folder is no file to delete.
    EXPECT_EQ(m_oCall.m_fn_iCall("fdeleteLocal", {Net_fnText("Saves")}), 0);
}

TEST_F(StdioTest, ListingsFindFilesByNameAndDigest)
{
    fnWriteFile("list/b.txt", "12345");
    fnWriteFile("list/A.txt", "other");
    // Same content as b.txt but outside the mask, so a search by digest must not count it.
    fnWriteFile("list/c.dat", "12345");
    const std::int32_t iListing = m_oCall.m_fn_iCall("FileIterator_Constructor", {Net_fnText("list/*.txt")});
    EXPECT_EQ(m_oCall.m_fn_iCall("FileIterator_GetNumFile", {Net_fnInt(iListing)}), 2);
    // Names come back in sorted order: b.txt was written first but is second here.
    EXPECT_EQ(m_oCall.m_fn_strCall("FileIterator_GetFile", {Net_fnInt(iListing), Net_fnInt(0)}), "A.txt");
    EXPECT_EQ(m_oCall.m_fn_strCall("FileIterator_GetFile", {Net_fnInt(iListing), Net_fnInt(1)}), "b.txt");
    // The search compares the content's digest and returns the index in the listing: 1 is b.txt.
    EXPECT_EQ(m_oCall.m_fn_iCall("FileIterator_FindFileLocalMode", {Net_fnInt(iListing), Net_fnText("827ccb0eea8a706c4c34a16891f84e7b")}), 1);
    EXPECT_EQ(m_oCall.m_fn_iCall("FileIterator_FindFile", {Net_fnInt(iListing), Net_fnText("827ccb0eea8a706c4c34a16891f84e7b")}), 1);
    // No match gives -1, because 0 is a valid index.
    EXPECT_EQ(m_oCall.m_fn_iCall("FileIterator_FindFile", {Net_fnInt(iListing), Net_fnText("00000000000000000000000000000000")}), -1);
    {
        LogCapture oLog;
        // A digest must have 32 characters. With 31 the native reports it and returns no value,
        // which differs from the -1 of a search without a match.
        EXPECT_EQ(m_oCall.m_fn_oCall("FileIterator_FindFile", {Net_fnInt(iListing), Net_fnText(std::string(31, 'a'))}).GetType(), eNoType);
        EXPECT_TRUE(oLog.m_fn_bContains("not a md5 code :" + std::string(31, 'a')));
    }
    const std::int32_t iFolders = m_oCall.m_fn_iCall("FileIterator_Constructor_Ext", {Net_fnText("*"), Net_fnInt(1)});
    EXPECT_EQ(m_oCall.m_fn_iCall("FileIterator_GetNumFile", {Net_fnInt(iFolders)}), 0); // a mask without folder lists nothing

    EXPECT_EQ(m_oCall.m_fn_oCall("FileIterator_Destructor", {Net_fnInt(iListing)}).GetType(), eNoType);
    // Releasing 0 is accepted, so a script may release a listing it never got.
    m_oCall.m_fn_oCall("FileIterator_Destructor", {Net_fnInt(0)});
    LogCapture oLog;
    // The released listing is no longer found: the count is 0 and the use is reported.
    EXPECT_EQ(m_oCall.m_fn_iCall("FileIterator_GetNumFile", {Net_fnInt(iListing)}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("FileIterator not allocated."));
}

TEST_F(StdioTest, TheLibraryClosesWhatTheScriptsLeftOpen)
{
    // Declared outside the block so that it can be checked after the library is gone.
    std::int32_t iFile = 0;
    {
        // A second library in its own scope: its destructor has to close the file, which also
        // flushes the written text to disk. It shares the fixture's block, which outlives it.
        VM_CStdio oLibrary(nullptr, &m_oBlock);
        NativeCaller oCall(VM_CStdio::s_fn_aoGetNatives(), &oLibrary);
        iFile = oCall.m_fn_iCall("fopen", {Net_fnText("left.txt"), Net_fnInt(C_File_eMode_WRITE_TRUNC_TEXT), Net_fnInt(0)});
        oCall.m_fn_iCall("fwriteline", {Net_fnInt(iFile), Net_fnText("kept")});
    }
    EXPECT_NE(iFile, 0);
    // Read after the scope has ended; before that, the text could still sit in the file's write
    // buffer.
    EXPECT_EQ(fnReadFile("left.txt"), "kept");
}
