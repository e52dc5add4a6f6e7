// Chunk files byte for byte, their reading pattern, the zlib wrapper and its sizes, and
// the replacement of files on disk.
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include "core/memory/MemBlock.h"
#include "platform/Endian.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<BYTE>;

// Writes the words through Plat_fnWriteU32, so the expected bytes have the byte order of the file
// and not that of the host: 28 becomes 1C 00 00 00.
TBytes fnWords(std::initializer_list<DWORD> _auiWords)
{
    TBytes vecBytes;
    for (const DWORD uiWord : _auiWords)
    {
        BYTE acWord[4];
        Plat_fnWriteU32(acWord, uiWord);
        vecBytes.insert(vecBytes.end(), acWord, acWord + 4);
    }
    return vecBytes;
}

// Sets the parts end to end with nothing between them. Padding and the zero after a text must
// therefore be given as parts of their own.
TBytes fnJoin(std::initializer_list<TBytes> _avecParts)
{
    TBytes vecBytes;
    for (const TBytes& vecPart : _avecParts)
        vecBytes.insert(vecBytes.end(), vecPart.begin(), vecPart.end());
    return vecBytes;
}

// A file that cannot be opened gives an empty vector and no exception, so a comparison with
// expected bytes fails in the ordinary way.
TBytes fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed before the
// function returns and the file can be opened again at once.
void fnWriteFile(const std::string& _strPath, const TBytes& _vecBytes)
{
    std::ofstream(_strPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(_vecBytes.data()), static_cast<std::streamsize>(_vecBytes.size()));
}

// Sorted, because a directory iterator gives its entries in no fixed order and the tests compare
// whole lists. Subfolders are listed too, and a folder that is not there throws.
std::vector<std::string> fnFolderNames(const std::string& _strFolder)
{
    std::vector<std::string> vecNames;
    for (const fs::directory_entry& roEntry : fs::directory_iterator(_strFolder))
        vecNames.push_back(roEntry.path().filename().string());
    std::sort(vecNames.begin(), vecNames.end());
    return vecNames;
}

// The empty chunk of the given id without description.
TBytes fnEmptyChunk(DWORD _uiId) { return fnWords({Chk_Begin, 28, _uiId, 0, 0, Chk_Separator, Chk_End}); }

// Fixture with a builder of in-memory files, a sample tree with the reader that describes it, and
// a check of the compressed form. Tests use relative paths, and several expect "." to hold just
// their own files, so a test needs an empty working directory to itself.
class ChunkTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Both folders are static settings that outlive the test. Without this, the folder that
        // one test sets to "nowhere/" would stay in force for the tests run after it in the same
        // process.
        Chk_CSave::s_fn_vSetTempDirectory("");
        Chk_CLoad::s_fn_vSetTempDirectory("");
    }

    // The bytes of an in-memory file built by _fnBuild.
    TBytes m_fn_vecSave(const std::function<void(Chk_CSave&)>& _fnBuild, bool _bCompress = false)
    {
        Chk_CSave oSave(&m_oBlock);
        // The third argument keeps the file in memory. Without it m_fn_pGetMemory reports that the
        // file should be in memory, as the misuse test shows.
        EXPECT_EQ(oSave.vOpenFile("memory.chk", _bCompress, true), C_File_eError_OK);
        _fnBuild(oSave);
        // Comes before the pointer and the size are taken, so that both describe the finished
        // bytes. It is called for plain files too, and their bytes stay plain.
        oSave.m_fn_vCompress();
        const BYTE* pcData = static_cast<const BYTE*>(oSave.m_fn_pGetMemory());
        // Copied while the file is still open, so the result does not depend on the saver, which
        // is closed below and gone on return.
        TBytes vecBytes(pcData, pcData + oSave.m_fn_iGetSize());
        EXPECT_EQ(oSave.vCloseFile(), C_File_eError_OK);
        return vecBytes;
    }

    // A root chunk 100 holding: chunk 1 "first" with an int, an array of two chunks 2 with one
    // int each, and a chunk 99 that readers do not know.
    static void s_fn_vBuildSample(Chk_CSave& _roSave)
    {
        _roSave.vOpenChunk(100, "root");
        _roSave.vOpenChunk(1, "first");
        const int iValue = 42;
        _roSave.vWrite(&iValue, 4);
        _roSave.vCloseChunk(1);
        // This chunk has no description, so its header takes 24 bytes where those with one take 28
        // and the padded text.
        _roSave.vOpenChunk(3);
        // The count is written before the elements and the reader loops by it, so it must match
        // the number of chunks that the loop below writes.
        _roSave.vOpenArray(2);
        for (int i = 0; i < 2; ++i)
        {
            _roSave.vOpenChunk(2);
            _roSave.vWrite(&i, 4);
            _roSave.vCloseChunk(2);
        }
        _roSave.vCloseArray();
        _roSave.vCloseChunk(3);
        _roSave.vOpenChunk(99, "unknown");
        // Seven bytes leave the chunk one short of a whole word. The reader must therefore pass
        // over a padding byte as well as the data when it skips this chunk.
        _roSave.vWrite("skipped", 7);
        _roSave.vCloseChunk(99);
        _roSave.vCloseChunk(100);
    }

    // Reads the sample the way readers do and tells what it found.
    static std::string s_fn_strReadSample(Chk_CLoad& _roLoad)
    {
        // Everything found goes into one line of text, so a single comparison with s_szSampleRead
        // covers ids, descriptions, values, order and the error count.
        std::ostringstream oFound;
        _roLoad.vOpenChunk(100);
        oFound << _roLoad.szGetCurrentChunkDesc() << ":";
        // The error count is part of the condition so that a damaged file ends the loop: a failed
        // open drops the open chunks, and going on would read from nowhere.
        while (!_roLoad.m_fn_bIsEnd() && _roLoad.miErrorCount == 0)
        {
            // Id 0 opens whichever chunk comes next; its real id is then asked for. Asking for a
            // fixed id here would report a mismatch for the others.
            _roLoad.vOpenChunk(0);
            const unsigned int uiId = _roLoad.uiGetCurrentChunkID();
            oFound << " " << uiId;
            if (uiId == 1)
            {
                int iValue = 0;
                _roLoad.vRead(&iValue, 4);
                oFound << "(" << _roLoad.szGetCurrentChunkDesc() << "=" << iValue << ")";
            }
            else if (uiId == 3)
            {
                unsigned int uiCount = 0;
                _roLoad.vOpenArray(&uiCount);
                oFound << "[";
                for (unsigned int i = 0; i < uiCount && _roLoad.miErrorCount == 0; ++i)
                {
                    _roLoad.vOpenChunk(2);
                    // Starts at -1, which the sample does not contain, so an element that was not
                    // read shows up in the text instead of passing for the 0 of the first one.
                    int iValue = -1;
                    _roLoad.vRead(&iValue, 4);
                    oFound << iValue;
                    _roLoad.vCloseChunk(2);
                }
                oFound << "]";
                _roLoad.vCloseArray();
            }
            // Closes whatever was opened, read or not. For id 99 nothing was read, and this call
            // alone takes the reader past its content.
            _roLoad.vCloseChunk(0);
        }
        _roLoad.vCloseChunk(100);
        oFound << " errors " << _roLoad.miErrorCount;
        return oFound.str();
    }

    // The array values 0 and 1 stand side by side as [01], and 99 shows its id alone because its
    // content is not read.
    static constexpr const char* s_szSampleRead = "root: 1(first=42) 3[01] 99 errors 0";

    // A compressed file's header announces the plain size and the stream's, and zlib inflates
    // its stream, checksum included, into exactly the plain file.
    static void s_fn_vExpectWrapped(const TBytes& _vecCompressed, const TBytes& _vecPlain)
    {
        // Guards the reads of the three header words below. As an ASSERT in a helper, it leaves
        // this function only; the calling test goes on.
        ASSERT_GT(_vecCompressed.size(), 12u);
        EXPECT_EQ(Plat_fnReadU32(_vecCompressed.data()), 0xFFFFFFFFu);
        EXPECT_EQ(Plat_fnReadU32(_vecCompressed.data() + 4), _vecPlain.size());
        EXPECT_EQ(Plat_fnReadU32(_vecCompressed.data() + 8), _vecCompressed.size() - 12);
        // The 16 spare bytes let a stream that gives slightly more than the plain file inflate, so
        // that the comparison shows the difference. The announced size was already checked above.
        TBytes vecInflated(_vecPlain.size() + 16);
        uLongf uiInflated = static_cast<uLongf>(vecInflated.size());
        // uiInflated goes in as the room available and comes back as the bytes produced. Z_OK
        // means that zlib reached the end of the stream and found its checksum right.
        ASSERT_EQ(uncompress(vecInflated.data(), &uiInflated, _vecCompressed.data() + 12,
                             static_cast<uLong>(_vecCompressed.size() - 12)),
                  Z_OK);
        // Cut to what was really produced, so that the comparison covers the length as well as the
        // content.
        vecInflated.resize(uiInflated);
        EXPECT_TRUE(vecInflated == _vecPlain);
    }

    // Shared by the savers and loaders of one test. The test framework makes a new fixture for
    // each test, so no block is carried from one to the next.
    Mem_CBlock m_oBlock{MEM_eBlockMode_NoBlock, 0, "Chunk test block"};
};

} // namespace

TEST_F(ChunkTest, EmptyChunkWithoutDescriptionIs28Bytes)
{
    const TBytes vecBytes = m_fn_vecSave([](Chk_CSave& _roSave) {
        _roSave.vOpenChunk(5);
        _roSave.vCloseChunk(5);
    });
    // Written as single bytes and not with fnWords, which pins the tag values and the byte order
    // themselves. Seven words make the 28 bytes: begin, size 0x1C, id 5, two zero words, separator
    // and end.
    const TBytes vecExpected = {0xAA, 0xAA, 0xAA, 0xAA, 0x1C, 0, 0,    0,    5,    0,    0,    0,    0,    0,
                                0,    0,    0,    0,    0,    0, 0xBB, 0xBB, 0xBB, 0xBB, 0xCC, 0xCC, 0xCC, 0xCC};
    EXPECT_EQ(vecBytes, vecExpected);
}

TEST_F(ChunkTest, DescriptionIsStoredWithItsZeroAndPaddedToAWord)
{
    struct SCase
    {
        const char* m_szDescription;
        TBytes m_vecTextAndPadding;
    };
    // The text column is what must stand in the file between the length word and the separator.
    // "abcd" fills a word by itself, so its terminating zero needs a second word and three bytes
    // of padding follow.
    const SCase aoCases[] = {
        {"abc", {'a', 'b', 'c', 0}},
        {"", {0, 0, 0, 0}},
        {"abcd", {'a', 'b', 'c', 'd', 0, 0, 0, 0}},
    };
    for (const SCase& roCase : aoCases)
    {
        const TBytes vecBytes = m_fn_vecSave([&](Chk_CSave& _roSave) {
            _roSave.vOpenChunk(7, roCase.m_szDescription);
            // Closed without an id, so the innermost open chunk is closed and no id is compared.
            _roSave.vCloseChunk();
        });
        // The stored length counts the text and its zero but not the padding: 5 for "abcd",
        // although 8 bytes follow.
        const DWORD uiLength = static_cast<DWORD>(std::strlen(roCase.m_szDescription) + 1);
        // Six words stand before the text, and the separator and the end tag after it. For "abcd"
        // that is 24 + 8 + 8 = 40.
        const DWORD uiSize = 24 + static_cast<DWORD>(roCase.m_vecTextAndPadding.size()) + 8;
        const TBytes vecExpected = fnJoin({fnWords({Chk_Begin, uiSize, 7, 0, 1, uiLength}), roCase.m_vecTextAndPadding,
                                           fnWords({Chk_Separator, Chk_End})});
        EXPECT_EQ(vecBytes, vecExpected) << '"' << roCase.m_szDescription << '"';
    }
}

TEST_F(ChunkTest, ChunkAfterOddBytesPadsFromItsOwnStart)
{
    // The child's 28 bytes are whole words counted from its own start, so it gets no padding
    // although it begins at 27. The parent has 24 + 3 + 28 = 55 bytes and gets one zero before its
    // end tag, which makes 60.
    const TBytes vecBytes = m_fn_vecSave([](Chk_CSave& _roSave) {
        _roSave.vOpenChunk(1);
        _roSave.vWrite("xyz", 3);
        _roSave.vOpenChunk(9);
        _roSave.vCloseChunk(9);
        _roSave.vCloseChunk(1);
    });
    // Header 24, 3 bytes, the child 28 (at offset 27), 1 byte to a word, the end 4.
    const TBytes vecExpected = fnJoin(
        {fnWords({Chk_Begin, 60, 1, 0, 0, Chk_Separator}), {'x', 'y', 'z'}, fnEmptyChunk(9), {0}, fnWords({Chk_End})});
    EXPECT_EQ(vecBytes, vecExpected);

    Chk_CLoad oLoad(&m_oBlock);
    // With a buffer given, the name is only a label: no file called "odd" exists on disk.
    ASSERT_EQ(oLoad.vOpenFile("odd", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())),
              C_File_eError_OK);
    oLoad.vOpenChunk(1);
    char acRaw[3];
    oLoad.vRead(acRaw, 3);
    EXPECT_FALSE(oLoad.m_fn_bIsEnd());
    oLoad.vOpenChunk(9);
    EXPECT_EQ(oLoad.uiGetCurrentChunkID(), 9u);
    // The end is judged within the innermost open chunk. Chunk 9 is empty, so its end is reached
    // at once although its parent goes on.
    EXPECT_TRUE(oLoad.m_fn_bIsEnd());
    oLoad.vCloseChunk(9);
    // One padding byte still lies before the parent's end tag. It must not count as content, or a
    // reader looping on m_fn_bIsEnd would try to open a chunk there.
    EXPECT_TRUE(oLoad.m_fn_bIsEnd());
    oLoad.vCloseChunk(1);
    EXPECT_TRUE(oLoad.m_fn_bIsEnd());
    EXPECT_EQ(oLoad.miErrorCount, 0);
    oLoad.vCloseFile();
}

TEST_F(ChunkTest, ParentSizeCountsHeaderDataChildrenArraysAndPadding)
{
    const TBytes vecBytes = m_fn_vecSave(s_fn_vBuildSample);
    // A header with a description is 28 bytes and the text padded to a word.
    const DWORD uiRootHeader = 28 + 8;                       // "root", L 5
    const DWORD uiFirst = 28 + 8 + 4 + 4;                    // "first", L 6, and an int
    const DWORD uiArray = 24 + 8 + 2 * (24 + 4 + 4) + 4 + 4; // tags, count, two chunks
    const DWORD uiUnknown = 28 + 8 + 8 + 4;                  // "unknown", L 8, 7 bytes
    // 36 + 44 + 104 + 48 + 4 = 236. The last 4 are the root's own end tag; its content already
    // ends on a word, so no padding is added.
    const DWORD uiRoot = uiRootHeader + uiFirst + uiArray + uiUnknown + 4;
    ASSERT_EQ(vecBytes.size(), uiRoot);
    // The size is the second word of a chunk, hence the + 4 here and below. The chunks stand
    // without gaps, so the sizes before one add up to its offset: 36 for "first", 80 for the
    // array.
    EXPECT_EQ(Plat_fnReadU32(vecBytes.data() + 4), uiRoot);
    EXPECT_EQ(Plat_fnReadU32(vecBytes.data() + uiRootHeader + 4), uiFirst);
    EXPECT_EQ(Plat_fnReadU32(vecBytes.data() + uiRootHeader + uiFirst + 4), uiArray);
    // The array chunk has no description, so its content starts 24 bytes in, with the array tag
    // followed by the count.
    EXPECT_EQ(Plat_fnReadU32(vecBytes.data() + uiRootHeader + uiFirst + 24), Chk_Array_Begin);
    EXPECT_EQ(Plat_fnReadU32(vecBytes.data() + uiRootHeader + uiFirst + 28), 2u);
}

TEST_F(ChunkTest, ReaderWalksTheTreeAndSkipsWhatItDoesNotKnow)
{
    // The same reading code must give the same text for both forms; the loader recognises a
    // compressed file by itself, as nothing in the open call tells it.
    for (const bool bCompress : {false, true})
    {
        const TBytes vecBytes = m_fn_vecSave(s_fn_vBuildSample, bCompress);
        Chk_CLoad oLoad(&m_oBlock);
        ASSERT_EQ(oLoad.vOpenFile("sample", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())),
                  C_File_eError_OK);
        EXPECT_EQ(s_fn_strReadSample(oLoad), s_szSampleRead) << bCompress;
        // After the root is closed the reader stands at the end of the file, so no bytes are left
        // over behind the tree.
        EXPECT_TRUE(oLoad.m_fn_bIsEnd());
        oLoad.vCloseFile();
    }
}

TEST_F(ChunkTest, ClosingAHalfReadChunkLandsAfterItsEnd)
{
    const TBytes vecBytes = m_fn_vecSave([](Chk_CSave& _roSave) {
        _roSave.vOpenChunk(1);
        _roSave.vOpenChunk(2);
        _roSave.vWrite("0123456789", 10);
        _roSave.vCloseChunk(2);
        _roSave.vOpenChunk(3);
        _roSave.vWrite("NEXT", 4);
        _roSave.vCloseChunk(3);
        _roSave.vCloseChunk(1);
    });
    // Chunk 2 is left unread, left in the middle of a word, and read to its last byte with two
    // bytes of padding still ahead. Each time closing must go by the chunk's size and not by the
    // place where reading stopped.
    for (const unsigned int uiRead : {0u, 3u, 10u})
    {
        Chk_CLoad oLoad(&m_oBlock);
        ASSERT_EQ(oLoad.vOpenFile("half", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())),
                  C_File_eError_OK);
        oLoad.vOpenChunk(1);
        oLoad.vOpenChunk(2);
        char acData[10];
        oLoad.vRead(acData, uiRead);
        oLoad.vCloseChunk(2);
        oLoad.vOpenChunk(0);
        EXPECT_EQ(oLoad.uiGetCurrentChunkID(), 3u);
        // One byte more than is read, all zero, so that the four characters are a terminated
        // string for the comparison.
        char acNext[5] = {};
        oLoad.vRead(acNext, 4);
        EXPECT_STREQ(acNext, "NEXT");
        oLoad.vCloseChunk(3);
        oLoad.vCloseChunk(1);
        EXPECT_EQ(oLoad.miErrorCount, 0) << uiRead;
        oLoad.vCloseFile();
    }
}

TEST_F(ChunkTest, OpeningAnotherIdOpensTheChunkFoundAndReports)
{
    LogCapture oLog;
    const TBytes vecBytes = fnEmptyChunk(7);
    Chk_CLoad oLoad(&m_oBlock);
    ASSERT_EQ(oLoad.vOpenFile("seven", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())),
              C_File_eError_OK);
    // A different id is reported in the log but is not an error of the file: the chunk found is
    // open and usable, and miErrorCount stays 0. Callers that need a certain id must look at
    // uiGetCurrentChunkID.
    oLoad.vOpenChunk(5);
    EXPECT_EQ(oLoad.uiGetCurrentChunkID(), 7u);
    EXPECT_EQ(oLoad.fGetCurrentChunkVersion(), 0.0f);
    // A chunk saved without a description gives a null pointer and not an empty string, so callers
    // must check before using it as text.
    EXPECT_EQ(oLoad.szGetCurrentChunkDesc(), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("Could not open file chunk 5, found 7"));
    // Closed with 0, because the chunk that is open has id 7 and not the 5 that was asked for.
    oLoad.vCloseChunk(0);
    EXPECT_EQ(oLoad.miErrorCount, 0);
    oLoad.vCloseFile();
}

TEST_F(ChunkTest, CompressedFileWrapsThePlainFileInOneZlibStream)
{
    s_fn_vExpectWrapped(m_fn_vecSave(s_fn_vBuildSample, true), m_fn_vecSave(s_fn_vBuildSample));
}

TEST_F(ChunkTest, ACompressedFileIsMadeAndReadInMemoryWithOnlyItsOwnTemporaryFile)
{
    // The folder of temporary files is not even there: compressing and inflating need none.
    LogCapture oLog;
    // A step that still wrote a temporary file there would fail or create the folder, and the
    // checks at the end would show it.
    Chk_CSave::s_fn_vSetTempDirectory("nowhere/");
    Chk_CLoad::s_fn_vSetTempDirectory("nowhere/");
    fs::create_directories("out");
    const std::string strPid = std::to_string(getpid());

    Chk_CSave oSave(&m_oBlock);
    ASSERT_EQ(oSave.vOpenFile("out/disk.chk", true), C_File_eError_OK);
    s_fn_vBuildSample(oSave);
    // Only the file that will replace the destination, named after this process.
    std::vector<std::string> vecNames = fnFolderNames("out");
    // Stops the test if the folder is not as expected, since the next line reads the first name.
    ASSERT_EQ(vecNames.size(), 1u);
    // rfind with position 0 asks whether the name starts with this prefix. What follows the
    // process id is left open.
    EXPECT_EQ(vecNames[0].rfind("disk.chk." + strPid + ".", 0), 0u) << vecNames[0];
    EXPECT_EQ(oSave.vCloseFile(), C_File_eError_OK);
    // Closing has put the temporary file in the place of the destination, so one name remains and
    // it is the final one.
    EXPECT_EQ(fnFolderNames("out"), std::vector<std::string>{"disk.chk"});
    EXPECT_EQ(Plat_fnReadU32(fnReadFile("out/disk.chk").data()), Chk_Compressed);

    Chk_CLoad oLoad(&m_oBlock);
    ASSERT_EQ(oLoad.vOpenFile("out/disk.chk"), C_File_eError_OK);
    // Checked while the file is open for reading, when a temporary file made for inflating would
    // still be there.
    EXPECT_EQ(fnFolderNames("out"), std::vector<std::string>{"disk.chk"});
    EXPECT_EQ(s_fn_strReadSample(oLoad), s_szSampleRead);
    oLoad.vCloseFile();
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
}

TEST_F(ChunkTest, FilesOfPlainZlibLoadAndSavedFilesInflateWithPlainZlib)
{
    // A compressed file as the earlier writer made it: zlib's own deflate at its default level.
    const TBytes vecPlain = m_fn_vecSave(s_fn_vBuildSample);
    // compressBound gives the most that compress2 can need for this input. compress2 then changes
    // uiSize to the real length, which is used both to cut the buffer and as the third header
    // word.
    uLongf uiSize = compressBound(static_cast<uLong>(vecPlain.size()));
    TBytes vecStream(uiSize);
    ASSERT_EQ(compress2(vecStream.data(), &uiSize, vecPlain.data(), static_cast<uLong>(vecPlain.size()), Z_DEFAULT_COMPRESSION), Z_OK);
    vecStream.resize(uiSize);
    fnWriteFile("zlib.chk", fnJoin({fnWords({Chk_Compressed, static_cast<DWORD>(vecPlain.size()), static_cast<DWORD>(uiSize)}), vecStream}));
    Chk_CLoad oLoad(&m_oBlock);
    ASSERT_EQ(oLoad.vOpenFile("zlib.chk"), C_File_eError_OK);
    EXPECT_EQ(s_fn_strReadSample(oLoad), s_szSampleRead);
    oLoad.vCloseFile();

    // And the other way, on a file large enough for several deflate blocks: what the writer
    // compresses, zlib inflates.
    const auto fnBuildLarge = [](Chk_CSave& _roSave) {
        _roSave.vOpenChunk(7);
        for (unsigned int i = 0; i < 200000; ++i)
        {
            // The product wraps at 32 bits and the shift keeps its upper 12, so the values lie
            // between 0 and 4095; i = 1 gives 2531. They vary but compress, as the upper 20 bits
            // of each word are zero.
            const unsigned int uiValue = (i * 2654435761u) >> 20;
            _roSave.vWrite(&uiValue, 4);
        }
        _roSave.vCloseChunk(7);
    };
    const TBytes vecLarge = m_fn_vecSave(fnBuildLarge);
    const TBytes vecCompressed = m_fn_vecSave(fnBuildLarge, true);
    // Exactly the plain size, without room to spare: a longer stream makes uncompress fail, and a
    // shorter one leaves zeros where the plain file ends with its end tag.
    TBytes vecInflated(vecLarge.size());
    uLongf uiInflated = static_cast<uLongf>(vecInflated.size());
    ASSERT_EQ(uncompress(vecInflated.data(), &uiInflated, vecCompressed.data() + 12, static_cast<uLong>(vecCompressed.size() - 12)), Z_OK);
    EXPECT_TRUE(vecInflated == vecLarge);
}

TEST_F(ChunkTest, AFileOfManySegmentsIsOneZlibStreamOfThePlainBytes)
{
    // Compressed files are deflated in segments of a megabyte, each while the next is written;
    // a segment that holds the size word of a chunk still open waits for it.
    constexpr unsigned int uiSegment = 1024 * 1024;
    // In each run of 251 bytes, 200 repeat a short pattern and 51 are random, so the data
    // compresses well but not to almost nothing. The seed is fixed because each case is built
    // three times and must give the same bytes.
    const auto fnPattern = [](unsigned int _uiSize, unsigned int _uiSeed) {
        TBytes vecBytes(_uiSize);
        std::mt19937 oRandom(_uiSeed);
        for (unsigned int i = 0; i < _uiSize; ++i)
            vecBytes[i] = static_cast<BYTE>(i % 251 < 200 ? i % 7 : oRandom());
        return vecBytes;
    };
    // The builder is run for the plain file, for the compressed one in memory and for the one on
    // disk, so it must write the same thing at each call.
    struct SCase
    {
        const char* m_szWhat;
        std::function<void(Chk_CSave&)> m_fnBuild;
    };
    const SCase aoCases[] = {
        {"chunks open across segments, a size word astride two, small and large writes",
         [&](Chk_CSave& _roSave) {
             _roSave.vOpenChunk(1);
             // The next chunk starts 6 bytes before the second segment's end: its size word lies
             // in two segments, which its own header completes; both wait until the chunk is
             // closed, megabytes later.
             const TBytes vecLead = fnPattern(2 * uiSegment - 6 - 24, 1);
             _roSave.vWrite(vecLead.data(), static_cast<unsigned>(vecLead.size()));
             // After the header of 24 bytes and the lead, 6 bytes of the second segment are left.
             // The begin tag takes 4 of them, so the size word has two bytes there and two in the
             // third segment.
             _roSave.vOpenChunk(2, "astride");
             const TBytes vecPiece = fnPattern(1000, 2);
             // The pieces are 1000, 999 and 998 bytes long in turn, so the writes do not fall into
             // step with the segments. Together they are 2997000 bytes, nearly three segments.
             for (int i = 0; i < 3000; ++i)
                 _roSave.vWrite(vecPiece.data(), static_cast<unsigned>(vecPiece.size() - i % 3));
             _roSave.vCloseChunk(2);
             _roSave.vOpenArray(40);
             for (int i = 0; i < 40; ++i)
             {
                 _roSave.vOpenChunk(3);
                 // The elements grow from 100000 to 259783 bytes, about 7 million in all, so
                 // segment ends fall at different places within them.
                 const TBytes vecData = fnPattern(100000 + 4097 * static_cast<unsigned>(i), 3 + static_cast<unsigned>(i));
                 _roSave.vWrite(vecData.data(), static_cast<unsigned>(vecData.size()));
                 _roSave.vCloseChunk(3);
             }
             _roSave.vCloseArray();
             // Only now is the size of chunk 1 known, although its size word lies in the first
             // segment. That segment has had to wait for the whole file.
             _roSave.vCloseChunk(1);
         }},
        {"a file that ends on a segment's end",
         [&](Chk_CSave& _roSave) {
             _roSave.vOpenChunk(4);
             // Header 24, the data and the end tag 4 make exactly two segments. The data is a
             // whole number of words, so no padding moves the end.
             const TBytes vecData = fnPattern(2 * uiSegment - 28, 9);
             _roSave.vWrite(vecData.data(), static_cast<unsigned>(vecData.size()));
             _roSave.vCloseChunk(4);
         }},
        {"one large write over several segments",
         [&](Chk_CSave& _roSave) {
             _roSave.vOpenChunk(5, "large");
             // The data alone spans more than five segments in one call. Its length leaves a
             // remainder of 1 when divided by 4, so three bytes of padding follow.
             const TBytes vecData = fnPattern(5 * uiSegment + 12345, 10);
             _roSave.vWrite(vecData.data(), static_cast<unsigned>(vecData.size()));
             _roSave.vCloseChunk(5);
         }},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // A new capture for each case, so that the search for "ASSERT" below concerns this case
        // only.
        LogCapture oLog;
        const TBytes vecPlain = m_fn_vecSave(roCase.m_fnBuild);
        const TBytes vecCompressed = m_fn_vecSave(roCase.m_fnBuild, true);
        s_fn_vExpectWrapped(vecCompressed, vecPlain);
        // About a fifth of the pattern is random and the rest repeats, so a working compressor
        // gets well below half. Data merely stored in the stream would pass the inflating check
        // but not this one.
        EXPECT_LT(vecCompressed.size(), vecPlain.size() / 2);

        // A disk file holds the same bytes, and the reader walks it.
        Chk_CSave oSave(&m_oBlock);
        ASSERT_EQ(oSave.vOpenFile("segments.chk", true), C_File_eError_OK);
        roCase.m_fnBuild(oSave);
        ASSERT_EQ(oSave.vCloseFile(), C_File_eError_OK);
        // Compression must not depend on where the file goes or on how the work on the segments
        // happens to be timed: the disk file equals the one made in memory byte for byte.
        EXPECT_TRUE(fnReadFile("segments.chk") == vecCompressed);
        Chk_CLoad oLoad(&m_oBlock);
        ASSERT_EQ(oLoad.vOpenFile("segments.chk"), C_File_eError_OK);
        // Opens the root and closes it unread, which passes over megabytes by its size and must
        // land exactly on the end of the file.
        oLoad.vOpenChunk(0);
        oLoad.vCloseChunk(0);
        EXPECT_TRUE(oLoad.m_fn_bIsEnd());
        EXPECT_EQ(oLoad.miErrorCount, 0);
        oLoad.vCloseFile();
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
    }
}

TEST_F(ChunkTest, AnnouncedSizesAStreamCannotHoldAreRefusedBeforeAnyInflating)
{
    LogCapture oLog;
    const TBytes vecCompressed = m_fn_vecSave(s_fn_vBuildSample, true);
    struct SCase
    {
        const char* m_szWhat;
        DWORD m_uiAnnounced;
        const char* m_szReport;
    };
    // The real plain size is 236 bytes. 0x40000000 would be a gigabyte out of a stream of a few
    // hundred bytes at most. A size of 8 is possible for such a stream, so that case has a report
    // of its own.
    const SCase aoCases[] = {
        // Far more than any deflate stream of this size could give.
        {"a size no stream of this length holds", 0x40000000u, "bytes announced for a stream of"},
        {"a size beyond what the file layer counts", 0xFFFFFFF0u, "bytes announced for a stream of"},
        {"a smaller size than the stream gives", 8u, "more data than announced"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        TBytes vecBytes = vecCompressed;
        // Overwrites the second header word, the announced plain size. The stream itself stays
        // intact, so the announcement alone must cause the refusal.
        Plat_fnWriteU32(vecBytes.data() + 4, roCase.m_uiAnnounced);
        Chk_CLoad oLoad(&m_oBlock);
        EXPECT_EQ(oLoad.vOpenFile("sized", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())), C_File_eError_OPEN);
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport));
        // After a refused open the loader counts as being at its end, so a reading loop on
        // m_fn_bIsEnd does not start. No file is open, hence no vCloseFile.
        EXPECT_TRUE(oLoad.m_fn_bIsEnd());
    }
}

TEST_F(ChunkTest, CompressedEmptyFileHasNoChunk)
{
    // The builder writes nothing, but the header and a stream of zero plain bytes are still made,
    // and such a file opens without an error.
    const TBytes vecBytes = m_fn_vecSave([](Chk_CSave&) {}, true);
    EXPECT_EQ(Plat_fnReadU32(vecBytes.data() + 4), 0u);
    Chk_CLoad oLoad(&m_oBlock);
    ASSERT_EQ(oLoad.vOpenFile("empty", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())),
              C_File_eError_OK);
    EXPECT_TRUE(oLoad.m_fn_bIsEnd());
    // Opening a chunk at the end of the data counts an error. Readers are expected to ask
    // m_fn_bIsEnd first.
    oLoad.vOpenChunk(0);
    EXPECT_EQ(oLoad.miErrorCount, 1);
    oLoad.vCloseFile();
}

TEST_F(ChunkTest, BytesThatAreNoChunkCountOneErrorAndOpenNothing)
{
    LogCapture oLog;
    // An empty chunk that is right in every word but the first, so only the begin tag can be what
    // is refused.
    const TBytes vecBytes = fnWords({0x12345678, 28, 1, 0, 0, Chk_Separator, Chk_End});
    Chk_CLoad oLoad(&m_oBlock);
    // Opening succeeds, because the content is judged when a chunk is opened and not when the file
    // is.
    ASSERT_EQ(oLoad.vOpenFile("junk", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())),
              C_File_eError_OK);
    // Bytes that do not start with a begin tag count as the end, so a reader's loop stops here
    // without an error. Only the explicit open below counts one.
    EXPECT_TRUE(oLoad.m_fn_bIsEnd());
    oLoad.vOpenChunk(0);
    EXPECT_EQ(oLoad.miErrorCount, 1);
    EXPECT_EQ(oLoad.szGetCurrentChunkDesc(), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("No Chunk opened in Chk_CLoad::szGetCurrentChunkDesc"));
    oLoad.vCloseFile();
}

TEST_F(ChunkTest, FailedOpenAbandonsEveryOpenChunk)
{
    // A root whose only content is a word that is no chunk.
    const TBytes vecBytes = fnJoin({fnWords({Chk_Begin, 32, 1, 0, 0, Chk_Separator, 0x01020304, Chk_End})});
    Chk_CLoad oLoad(&m_oBlock);
    ASSERT_EQ(oLoad.vOpenFile("junk", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())),
              C_File_eError_OK);
    oLoad.vOpenChunk(1);
    oLoad.vOpenChunk(0);
    EXPECT_EQ(oLoad.miErrorCount, 1);
    // An id of 0 means that no chunk is open. The failed open of the child has dropped chunk 1
    // too, so the reader must not close it afterwards.
    EXPECT_EQ(oLoad.uiGetCurrentChunkID(), 0u);
    oLoad.vCloseFile();
}

TEST_F(ChunkTest, ImpossibleSizesAreRefusedBeforeUse)
{
    struct SCase
    {
        const char* m_szName;
        TBytes m_vecBytes;
    };
    // The size 8 is less than the 28 bytes of the smallest chunk. The length 0xFFFFFFF0 would wrap
    // in 32 bits: plus 24 it gives 8, which looks harmless. In the last case the child starts at
    // 24 and claims 32 bytes, so it would reach 56 and swallow the parent's end tag, which starts
    // at 52.
    const SCase aoCases[] = {
        {"size beyond the data", fnWords({Chk_Begin, 1000, 1, 0, 0, Chk_Separator, Chk_End})},
        {"size below a header", fnWords({Chk_Begin, 8, 1, 0, 0, Chk_Separator, Chk_End})},
        {"size not a word", fnWords({Chk_Begin, 27, 1, 0, 0, Chk_Separator, Chk_End})},
        {"description beyond the chunk", fnWords({Chk_Begin, 36, 1, 0, 1, 0xFFFFFFF0u, 0, Chk_Separator, Chk_End})},
        {"child beyond its parent",
         fnJoin({fnWords({Chk_Begin, 56, 1, 0, 0, Chk_Separator}),
                 fnWords({Chk_Begin, 32, 2, 0, 0, Chk_Separator, Chk_End}), fnWords({Chk_End})})},
    };
    for (const SCase& roCase : aoCases)
    {
        Chk_CLoad oLoad(&m_oBlock);
        ASSERT_EQ(
            oLoad.vOpenFile("bad", nullptr, roCase.m_vecBytes.data(), static_cast<unsigned>(roCase.m_vecBytes.size())),
            C_File_eError_OK);
        oLoad.vOpenChunk(0);
        // In the last case the parent is sound and opens without an error, so the bad child needs
        // a second open. In the others the first open has already failed, and another would count
        // a second error.
        if (oLoad.miErrorCount == 0)
            oLoad.vOpenChunk(0);
        EXPECT_EQ(oLoad.miErrorCount, 1) << roCase.m_szName;
        EXPECT_EQ(oLoad.uiGetCurrentChunkID(), 0u) << roCase.m_szName;
        oLoad.vCloseFile();
    }
}

TEST_F(ChunkTest, ReadingBeyondTheChunkStopsAtItsEndAndCounts)
{
    const TBytes vecBytes = m_fn_vecSave([](Chk_CSave& _roSave) {
        _roSave.vOpenChunk(1);
        _roSave.vWrite("abcd", 4);
        _roSave.vCloseChunk(1);
    });
    Chk_CLoad oLoad(&m_oBlock);
    ASSERT_EQ(oLoad.vOpenFile("short", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())),
              C_File_eError_OK);
    oLoad.vOpenChunk(1);
    char acData[8];
    // Filled with a mark, so that the comparison shows which bytes vRead left alone.
    std::memset(acData, '#', sizeof(acData));
    oLoad.vRead(acData, 8);
    // The four bytes of content arrive and the rest of the buffer is untouched. The end tag that
    // follows in the file must not be handed out as data.
    EXPECT_EQ(std::string(acData, 8), "abcd####");
    EXPECT_EQ(oLoad.miErrorCount, 1);
    oLoad.vCloseChunk(1);
    oLoad.vCloseFile();
}

TEST_F(ChunkTest, WrongFramingWordsAreCounted)
{
    struct SCase
    {
        const char* m_szName;
        TBytes m_vecBytes;
        std::function<void(Chk_CLoad&)> m_fnRead;
    };
    // Each case has one wrong word and correct sizes, so exactly one error is due. The first two
    // need no reading step, as opening and closing the chunk already meet the separator and the
    // end tag.
    const SCase aoCases[] = {
        {"separator", fnWords({Chk_Begin, 28, 1, 0, 0, 0x0BADF00D, Chk_End}), [](Chk_CLoad&) {}},
        {"end tag", fnWords({Chk_Begin, 28, 1, 0, 0, Chk_Separator, 0x0BADF00D}), [](Chk_CLoad&) {}},
        {"array begin", fnWords({Chk_Begin, 40, 1, 0, 0, Chk_Separator, 0x0BADF00D, 2, Chk_Array_End, Chk_End}),
         [](Chk_CLoad& _roLoad) {
             // Preset to 5 so that the 0 must come from vOpenArray. The file says 2, but a count
             // behind a wrong tag must not reach the caller, who would loop by it.
             unsigned int uiCount = 5;
             _roLoad.vOpenArray(&uiCount);
             EXPECT_EQ(uiCount, 0u);
         }},
        {"array end", fnWords({Chk_Begin, 40, 1, 0, 0, Chk_Separator, Chk_Array_Begin, 0, 0x0BADF00D, Chk_End}),
         [](Chk_CLoad& _roLoad) {
             unsigned int uiCount = 5;
             // The array is empty, so vCloseArray comes at once and meets the wrong word where the
             // end of the array should be.
             _roLoad.vOpenArray(&uiCount);
             _roLoad.vCloseArray();
         }},
    };
    for (const SCase& roCase : aoCases)
    {
        Chk_CLoad oLoad(&m_oBlock);
        ASSERT_EQ(
            oLoad.vOpenFile("bad", nullptr, roCase.m_vecBytes.data(), static_cast<unsigned>(roCase.m_vecBytes.size())),
            C_File_eError_OK);
        oLoad.vOpenChunk(1);
        roCase.m_fnRead(oLoad);
        oLoad.vCloseChunk(1);
        EXPECT_EQ(oLoad.miErrorCount, 1) << roCase.m_szName;
        oLoad.vCloseFile();
    }
}

TEST_F(ChunkTest, ReaderNeverChangesTheCallersBuffer)
{
    for (const bool bCompress : {false, true})
    {
        const TBytes vecBytes = m_fn_vecSave(s_fn_vBuildSample, bCompress);
        // Compared after the file is closed, so the copy also shows changes made while closing.
        // The compressed form matters as well, since there the loader works on the buffer while
        // inflating.
        const TBytes vecCopy = vecBytes;
        Chk_CLoad oLoad(&m_oBlock);
        ASSERT_EQ(oLoad.vOpenFile("sample", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size())),
                  C_File_eError_OK);
        s_fn_strReadSample(oLoad);
        oLoad.vCloseFile();
        EXPECT_EQ(vecBytes, vecCopy);
    }
}

TEST_F(ChunkTest, SavingReplacesTheFileOnlyOnceItIsWhole)
{
    fnWriteFile("db.chk", {'o', 'l', 'd'});
    Chk_CSave oSave(&m_oBlock);
    ASSERT_EQ(oSave.vOpenFile("db.chk"), C_File_eError_OK);
    s_fn_vBuildSample(oSave);
    // Everything has been written but the file is not closed: the old content must still be there
    // for anyone who reads it now.
    EXPECT_EQ(fnReadFile("db.chk"), (TBytes{'o', 'l', 'd'}));
    EXPECT_EQ(oSave.vCloseFile(), C_File_eError_OK);
    EXPECT_EQ(fnReadFile("db.chk"), m_fn_vecSave(s_fn_vBuildSample));
    // No LogCapture exists yet, so the saved file is the only name; later the captured log is
    // listed too.
    EXPECT_EQ(fnFolderNames("."), std::vector<std::string>{"db.chk"});

    // A chunk left open makes an incomplete file: the one on disk stays.
    LogCapture oLog;
    // The same saver is used again after a successful close, so this also shows that closing
    // leaves nothing of the first file behind.
    ASSERT_EQ(oSave.vOpenFile("db.chk"), C_File_eError_OK);
    oSave.vOpenChunk(1);
    EXPECT_NE(oSave.vCloseFile(), C_File_eError_OK);
    EXPECT_TRUE(oLog.m_fn_bContains("Chunk not closed in Chk_CSave::vCloseFile"));
    // The failed save leaves the result of the first one, and the list below shows that its
    // temporary file is gone as well.
    EXPECT_EQ(fnReadFile("db.chk"), m_fn_vecSave(s_fn_vBuildSample));
    EXPECT_EQ(fnFolderNames("."), (std::vector<std::string>{"CapturedLog.log", "db.chk"}));
}

TEST_F(ChunkTest, ALargePlainFileOnDiskHasTheBytesOfTheSameFileMadeInMemory)
{
    // Megabytes in small writes and in one large one, in chunks whose sizes are patched long
    // after their start went to the disk.
    const auto fnBuild = [](Chk_CSave& _roSave) {
        // The write lengths run from 4096 down to 4093, and the large block has three odd bytes,
        // so the writes do not fit any round buffer size. The three chunks 2 hold 1637800 bytes
        // each.
        const TBytes vecPiece(4096, 0x5A);
        const TBytes vecLarge(3 * 1024 * 1024 + 3, 0xA5);
        _roSave.vOpenChunk(1, "root");
        for (int c = 0; c < 3; ++c)
        {
            _roSave.vOpenChunk(2);
            for (int i = 0; i < 400; ++i)
                _roSave.vWrite(vecPiece.data(), static_cast<unsigned>(vecPiece.size() - i % 4));
            _roSave.vCloseChunk(2);
        }
        _roSave.vOpenChunk(3);
        _roSave.vWrite(vecLarge.data(), static_cast<unsigned>(vecLarge.size()));
        _roSave.vCloseChunk(3);
        _roSave.vCloseChunk(1);
    };
    Chk_CSave oSave(&m_oBlock);
    ASSERT_EQ(oSave.vOpenFile("large.chk"), C_File_eError_OK);
    fnBuild(oSave);
    ASSERT_EQ(oSave.vCloseFile(), C_File_eError_OK);
    // The file made in memory serves as the reference: a size word patched at the wrong place on
    // disk would show up as a difference.
    EXPECT_TRUE(fnReadFile("large.chk") == m_fn_vecSave(fnBuild));
}

TEST_F(ChunkTest, ASaveThatTheDiskCannotHoldLeavesTheOldFileAndNoTemporaryFile)
{
    fnWriteFile("full.chk", {'o', 'l', 'd'});
    // A child whose files may not grow beyond 4 KiB stands for a disk that fills up.
    const pid_t iChild = fork();
    ASSERT_GE(iChild, 0);
    if (iChild == 0)
    {
        // By default this signal kills a process that writes beyond its limit. Ignored, it lets
        // the write fail with an error, which is what a full disk does.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit oLimit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &oLimit);
        for (const bool bCompress : {false, true})
        {
            Chk_CSave oSave(nullptr);
            if (oSave.vOpenFile("full.chk", bCompress) != C_File_eError_OK)
                _exit(2);
            oSave.vOpenChunk(1);
            // Noise, which no compression makes smaller than the limit.
            std::mt19937 oRandom(7);
            // 64 KiB is sixteen times the limit, so the plain and the compressed save must both
            // fail.
            TBytes vecNoise(64 * 1024);
            for (BYTE& rucByte : vecNoise)
                rucByte = static_cast<BYTE>(oRandom());
            oSave.vWrite(vecNoise.data(), static_cast<unsigned>(vecNoise.size()));
            oSave.vCloseChunk(1);
            // The failure may show up as late as closing, so this result decides: a save reported
            // as good would be one whose data is not on the disk.
            if (oSave.vCloseFile() == C_File_eError_OK)
                _exit(3);
        }
        _exit(0);
    }
    int iStatus = 0;
    ASSERT_EQ(waitpid(iChild, &iStatus, 0), iChild);
    // Tells a child that ended by itself from one killed by a signal, whose exit status would mean
    // nothing.
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "2: not opened, 3: reported as saved";
    EXPECT_EQ(fnReadFile("full.chk"), (TBytes{'o', 'l', 'd'}));
    // The child has left with _exit, so no destructor cleaned up after it: the failed vCloseFile
    // must itself have removed the temporary file.
    EXPECT_EQ(fnFolderNames("."), std::vector<std::string>{"full.chk"});
}

TEST_F(ChunkTest, APathThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    LogCapture oLog;
    fs::create_directories("folder.chk");
    // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
    // here, so a loader that opened it plainly would hang the test.
    ASSERT_EQ(mkfifo("pipe.chk", 0600), 0);
    for (const char* szPath : {"folder.chk", "pipe.chk"})
    {
        Chk_CLoad oLoad(&m_oBlock);
        EXPECT_EQ(oLoad.vOpenFile(szPath), C_File_eError_OPEN) << szPath;
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("Cannot open ") + szPath + ": not a regular file")) << szPath;
    }
}

TEST_F(ChunkTest, TopLevelChunksFollowEachOther)
{
    const TBytes vecBytes = m_fn_vecSave([](Chk_CSave& _roSave) {
        _roSave.vOpenChunk(1);
        _roSave.vCloseChunk(1);
        _roSave.vOpenChunk(2);
        _roSave.vCloseChunk(2);
    });
    // A file needs no common root. The two chunks stand directly after each other, 56 bytes in
    // all.
    EXPECT_EQ(vecBytes, fnJoin({fnEmptyChunk(1), fnEmptyChunk(2)}));
}

TEST_F(ChunkTest, FailedOpensLeaveTheObjectsReusable)
{
    LogCapture oLog;
    Chk_CSave oSave(&m_oBlock);
    // The folder does not exist and the saver does not create it, so the open fails.
    EXPECT_EQ(oSave.vOpenFile("missing/folder.chk"), C_File_eError_OPEN);
    // A failed open leaves no file open, so closing is itself reported as misuse and does not
    // return OK.
    EXPECT_NE(oSave.vCloseFile(), C_File_eError_OK);
    EXPECT_TRUE(oLog.m_fn_bContains("No file to close in Chk_CSave::vCloseFile"));
    EXPECT_EQ(oSave.vOpenFile("reused.chk"), C_File_eError_OK);
    s_fn_vBuildSample(oSave);
    EXPECT_EQ(oSave.vCloseFile(), C_File_eError_OK);

    Chk_CLoad oLoad(&m_oBlock);
    // The same loader is used for the next open without a close between them, since a failed open
    // leaves nothing to close.
    EXPECT_EQ(oLoad.vOpenFile("missing.chk"), C_File_eError_OPEN);
    EXPECT_EQ(oLoad.vOpenFile("reused.chk"), C_File_eError_OK);
    EXPECT_EQ(s_fn_strReadSample(oLoad), s_szSampleRead);
    oLoad.vCloseFile();
}

TEST_F(ChunkTest, MisuseIsReported)
{
    struct SCase
    {
        const char* m_szMessage;
        std::function<void(Chk_CSave&, Chk_CLoad&)> m_fnMisuse;
    };
    // Each entry pairs a piece of the expected report with the calls that cause it. The calls must
    // return normally, as the loop goes on to look at the log.
    const SCase aoCases[] = {
        {"No filename in Chk_CSave::vOpenFile", [](Chk_CSave& _roSave, Chk_CLoad&) { _roSave.vOpenFile(nullptr); }},
        {"No file open in Chk_CSave::vOpenChunk", [](Chk_CSave& _roSave, Chk_CLoad&) { _roSave.vOpenChunk(1); }},
        {"No Chunk in Chk_CSave::vWrite", [](Chk_CSave& _roSave, Chk_CLoad&) { _roSave.vWrite("x", 1); }},
        {"No Chunk to close in Chk_CSave::vOpenArray", [](Chk_CSave& _roSave, Chk_CLoad&) { _roSave.vOpenArray(1); }},
        {"No file to close in Chk_CSave::vCloseFile", [](Chk_CSave& _roSave, Chk_CLoad&) { _roSave.vCloseFile(); }},
        {"file memory.chk should be in memory",
         [](Chk_CSave& _roSave, Chk_CLoad&) {
             // Opened as a disk file, for which asking for the memory is the misuse. It is closed
             // afterwards so that the saver is not destroyed with a file open.
             _roSave.vOpenFile("memory.chk");
             _roSave.m_fn_pGetMemory();
             _roSave.vCloseFile();
         }},
        {"incoherent open 3/close 4 chunk",
         [](Chk_CSave& _roSave, Chk_CLoad&) {
             _roSave.vOpenFile("m", false, true);
             _roSave.vOpenChunk(3);
             _roSave.vCloseChunk(4);
             _roSave.vCloseFile();
         }},
        {"No filename in Chk_CLoad::vOpenFile", [](Chk_CSave&, Chk_CLoad& _roLoad) { _roLoad.vOpenFile(nullptr); }},
        {"No file open in Chk_CLoad::vOpenChunk", [](Chk_CSave&, Chk_CLoad& _roLoad) { _roLoad.vOpenChunk(0); }},
        {"No Chunk in Chk_CLoad::vRead",
         [](Chk_CSave&, Chk_CLoad& _roLoad) {
             char c;
             _roLoad.vRead(&c, 1);
         }},
        {"No Chunk opened in Chk_CLoad::uiGetCurrentChunkID",
         [](Chk_CSave&, Chk_CLoad& _roLoad) { _roLoad.uiGetCurrentChunkID(); }},
        {"No file to close in Chk_CLoad::vCloseFile", [](Chk_CSave&, Chk_CLoad& _roLoad) { _roLoad.vCloseFile(); }},
    };
    for (const SCase& roCase : aoCases)
    {
        // New for each case, so a message from an earlier case cannot satisfy this one. Declared
        // before the two objects, it also outlives their destructors.
        LogCapture oLog;
        Chk_CSave oSave(&m_oBlock);
        Chk_CLoad oLoad(&m_oBlock);
        roCase.m_fnMisuse(oSave, oLoad);
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szMessage)) << roCase.m_szMessage;
    }
}

TEST_F(ChunkTest, ObjectsLeftOpenAreReportedAndReleased)
{
    LogCapture oLog;
    {
        // The inner scope ends the saver's life while the log is still captured, so the report of
        // its destructor can be checked.
        Chk_CSave oSave(&m_oBlock);
        oSave.vOpenFile("left.chk", true);
        oSave.vOpenChunk(1);
    }
    EXPECT_TRUE(oLog.m_fn_bContains("File not closed in ~Chk_CSave"));
    // A saver destroyed with its file open must not finish the save: the destination does not
    // appear, and the list at the end shows that no temporary file stays either.
    EXPECT_FALSE(fs::exists("left.chk"));
    // Declared outside the scope of the loader, so the bytes are still there while its destructor
    // runs.
    const TBytes vecBytes = fnEmptyChunk(1);
    {
        Chk_CLoad oLoad(&m_oBlock);
        oLoad.vOpenFile("left", nullptr, vecBytes.data(), static_cast<unsigned>(vecBytes.size()));
        oLoad.vOpenChunk(1);
    }
    EXPECT_TRUE(oLog.m_fn_bContains("File left not closed in ~Chk_CLoad"));
    EXPECT_EQ(fnFolderNames("."), std::vector<std::string>{"CapturedLog.log"});
}
