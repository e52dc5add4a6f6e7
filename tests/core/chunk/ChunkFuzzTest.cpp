// The chunk reader against truncated, mutated and random files: it must end every read (the
// sanitizers watch every byte it touches), and a compressed file that was changed must either
// be refused or read exactly as before.
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include "core/basic/Assert.h"
#include "core/memory/MemBlock.h"
#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <vector>

namespace {

using TBytes = std::vector<BYTE>;

// The sample writer and the walker share these numbers: the walker decides by them whether to
// descend, read a leaf or open an array.
constexpr unsigned int g_uiContainer = 1;
constexpr unsigned int g_uiLeaf = 2;
constexpr unsigned int g_uiArray = 3;
constexpr int g_iLeafSize = 16;

// Silences the report while thousands of bad inputs go through.
class ChunkFuzzTest : public ::testing::Test
{
protected:
    // The mode is global to the process, so the old one is kept in the fixture and put back by
    // TearDown.
    void SetUp() override
    {
        m_iOldMode = Assert_aiMode[Assert_eType_Assert];
        Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Off;
    }
    void TearDown() override { Assert_aiMode[Assert_eType_Assert] = m_iOldMode; }

    // The bytes depend on the seed, so that a leaf read from the wrong place shows: seed 2 gives
    // 62 to 77. Seeds divisible by 3 get a description, so both forms of chunk header occur.
    static void s_fn_vWriteLeaf(Chk_CSave& _roSave, int _iSeed)
    {
        BYTE acData[g_iLeafSize];
        for (int i = 0; i < g_iLeafSize; ++i)
            acData[i] = static_cast<BYTE>(_iSeed * 31 + i);
        _roSave.vOpenChunk(g_uiLeaf, _iSeed % 3 == 0 ? "leaf" : nullptr);
        _roSave.vWrite(acData, g_iLeafSize);
        _roSave.vCloseChunk(g_uiLeaf);
    }

    // Builds a root chunk with four leaves, an array of five and a nested container with three
    // more, so that each branch of the walker is taken.
    TBytes m_fn_vecSample(bool _bCompress)
    {
        Chk_CSave oSave(&m_oBlock);
        oSave.vOpenFile("sample", _bCompress, true);
        oSave.vOpenChunk(100, "root");
        for (int i = 0; i < 4; ++i)
            s_fn_vWriteLeaf(oSave, i);
        oSave.vOpenChunk(g_uiArray);
        oSave.vOpenArray(5);
        for (int i = 0; i < 5; ++i)
            s_fn_vWriteLeaf(oSave, 10 + i);
        oSave.vCloseArray();
        oSave.vCloseChunk(g_uiArray);
        oSave.vOpenChunk(g_uiContainer, "inner");
        oSave.vWrite("odd", 3);
        for (int i = 0; i < 3; ++i)
            s_fn_vWriteLeaf(oSave, 20 + i);
        oSave.vCloseChunk(g_uiContainer);
        oSave.vCloseChunk(100);
        oSave.m_fn_vCompress();
        // The memory is fetched only after m_fn_vCompress, and copied before vCloseFile, so the
        // sample does not depend on the saver.
        const BYTE* pcData = static_cast<const BYTE*>(oSave.m_fn_pGetMemory());
        TBytes vecBytes(pcData, pcData + oSave.m_fn_iGetSize());
        oSave.vCloseFile();
        return vecBytes;
    }

    // Records every id, description and leaf byte found, so that two files can be compared by
    // their text. Damaged input may claim anything, so chunks per level, depth and array elements
    // are all capped, and the error count is looked at after each chunk is opened.
    static void s_fn_vWalkLevel(Chk_CLoad& _roLoad, std::ostringstream& _roFound, int _iDepth)
    {
        for (int iGuard = 0; iGuard < 1000 && !_roLoad.m_fn_bIsEnd() && _roLoad.miErrorCount == 0; ++iGuard)
        {
            // An id of 0 accepts whatever chunk comes next; its real id is asked for afterwards.
            _roLoad.vOpenChunk(0);
            if (_roLoad.miErrorCount != 0)
                return;
            const unsigned int uiId = _roLoad.uiGetCurrentChunkID();
            const char* szDescription = _roLoad.szGetCurrentChunkDesc();
            _roFound << " " << uiId << (szDescription != nullptr ? szDescription : "-");
            if (uiId == g_uiContainer && _iDepth < 8)
                s_fn_vWalkLevel(_roLoad, _roFound, _iDepth + 1);
            else if (uiId == g_uiLeaf)
                s_fn_vReadLeaf(_roLoad, _roFound);
            else if (uiId == g_uiArray)
            {
                unsigned int uiCount = 0;
                _roLoad.vOpenArray(&uiCount);
                // The count comes from the file and may be huge after a change, hence the limit of
                // 64.
                for (unsigned int i = 0; i < uiCount && i < 64 && _roLoad.miErrorCount == 0; ++i)
                {
                    _roLoad.vOpenChunk(g_uiLeaf);
                    if (_roLoad.miErrorCount != 0)
                        return;
                    s_fn_vReadLeaf(_roLoad, _roFound);
                    _roLoad.vCloseChunk(g_uiLeaf);
                }
                _roLoad.vCloseArray();
            }
            _roLoad.vCloseChunk(0);
        }
    }

    static void s_fn_vReadLeaf(Chk_CLoad& _roLoad, std::ostringstream& _roFound)
    {
        // Zeroed first, so that a read that fails still leaves defined bytes to record.
        BYTE acData[g_iLeafSize] = {};
        _roLoad.vRead(acData, g_iLeafSize);
        for (const BYTE c : acData)
            _roFound << static_cast<int>(c) << ",";
    }

    // What a reader finds in the bytes, or "refused" when the file does not open or a framing
    // error is met.
    std::string m_fn_strWalk(const TBytes& _vecBytes)
    {
        // An exact copy on the heap, so that the sanitizer sees a read past its end.
        std::vector<BYTE> vecExact(_vecBytes);
        vecExact.shrink_to_fit();
        Chk_CLoad oLoad(&m_oBlock);
        // An empty vector may return a null pointer, so a length of 0 is passed with the address
        // of an empty text instead.
        if (oLoad.vOpenFile("fuzz", nullptr, vecExact.empty() ? reinterpret_cast<const BYTE*>("") : vecExact.data(),
                            static_cast<unsigned>(vecExact.size())) != C_File_eError_OK)
            return "refused";
        std::ostringstream oFound;
        oLoad.vOpenChunk(0);
        s_fn_vWalkLevel(oLoad, oFound, 0);
        oLoad.vCloseChunk(0);
        // Errors met while closing the root chunk count as well, so this is read after that close.
        const bool bRefused = oLoad.miErrorCount != 0;
        oLoad.vCloseFile();
        return bRefused ? "refused" : oFound.str();
    }

    Mem_CBlock m_oBlock{MEM_eBlockMode_NoBlock, 0, "Chunk fuzz block"};
    int m_iOldMode = 0;
};

} // namespace

TEST_F(ChunkFuzzTest, EveryTruncationIsRefused)
{
    for (const bool bCompress : {false, true})
    {
        const TBytes vecSample = m_fn_vecSample(bCompress);
        // The whole sample must read, or the refusals below would prove nothing.
        ASSERT_NE(m_fn_strWalk(vecSample), "refused");
        for (std::size_t uiLength = 0; uiLength < vecSample.size(); ++uiLength)
        {
            const TBytes vecCut(vecSample.begin(), vecSample.begin() + static_cast<std::ptrdiff_t>(uiLength));
            ASSERT_EQ(m_fn_strWalk(vecCut), "refused") << "compressed " << bCompress << ", " << uiLength << " bytes";
        }
    }
}

TEST_F(ChunkFuzzTest, ChangedCompressedFileIsRefusedOrReadUnchanged)
{
    const TBytes vecSample = m_fn_vecSample(true);
    const std::string strOriginal = m_fn_strWalk(vecSample);
    // A fixed seed repeats the same changes on every run, so a reported round can be reproduced.
    std::mt19937 oRandom(20240611);
    int iRefused = 0;
    for (int iRound = 0; iRound < 400; ++iRound)
    {
        TBytes vecChanged = vecSample;
        const int iChanges = 1 + static_cast<int>(oRandom() % 3);
        // The XOR value runs from 1 to 255 and is never 0, so each step alters its byte. Two steps
        // may hit the same byte and cancel out, which the comparison with the original text allows
        // for.
        for (int i = 0; i < iChanges; ++i)
            vecChanged[oRandom() % vecChanged.size()] ^= static_cast<BYTE>(1 + oRandom() % 255);
        const std::string strFound = m_fn_strWalk(vecChanged);
        if (strFound == "refused")
            ++iRefused;
        else
            ASSERT_EQ(strFound, strOriginal) << "round " << iRound;
    }
    // Only the unused stream-size word can change without notice.
    EXPECT_GT(iRefused, 300);
}

TEST_F(ChunkFuzzTest, ChangedPlainFileIsReadWithinItsBytes)
{
    const TBytes vecSample = m_fn_vecSample(false);
    std::mt19937 oRandom(7);
    for (int iRound = 0; iRound < 400; ++iRound)
    {
        TBytes vecChanged = vecSample;
        const int iChanges = 1 + static_cast<int>(oRandom() % 4);
        for (int i = 0; i < iChanges; ++i)
            vecChanged[oRandom() % vecChanged.size()] = static_cast<BYTE>(oRandom());
        // The result is ignored: a changed leaf byte breaks no framing and simply reads as another
        // value. What counts is that the walk ends and stays inside the copy.
        m_fn_strWalk(vecChanged);
    }
    // Every framing word of the root, changed alone, is noticed.
    for (const std::size_t uiOffset : {std::size_t{0}, std::size_t{4}, vecSample.size() - 4})
    {
        TBytes vecChanged = vecSample;
        vecChanged[uiOffset] ^= 0x40;
        EXPECT_EQ(m_fn_strWalk(vecChanged), "refused") << uiOffset;
    }
}

TEST_F(ChunkFuzzTest, RandomBytesBehindTheCompressionMarkAreRefused)
{
    std::mt19937 oRandom(99);
    for (int iRound = 0; iRound < 200; ++iRound)
    {
        // The length is 14 to 213, so that bytes 12 and 13 exist when the zlib header is written
        // below.
        TBytes vecBytes(14 + oRandom() % 200);
        for (BYTE& c : vecBytes)
            c = static_cast<BYTE>(oRandom());
        // Overwrites the first four random bytes, so that the reader takes the file for a
        // compressed one.
        Plat_fnWriteU32(vecBytes.data(), Chk_Compressed);
        // A valid zlib header now and then, so that inflate goes further than the first bytes.
        if (iRound % 2 == 0)
        {
            vecBytes[12] = 0x78;
            vecBytes[13] = 0x9C;
        }
        EXPECT_EQ(m_fn_strWalk(vecBytes), "refused") << iRound;
    }
}
