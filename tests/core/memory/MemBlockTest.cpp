// Named memory blocks in their three modes, the program-wide mode and the memory manager.
#include "core/memory/MemBlock.h"
#include "core/memory/MemManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Returns the bytes of the file unchanged: binary mode rules out newline translation, which would
// upset the exact comparisons of the log files. A file that cannot be opened gives an empty string
// instead of an error, so a log that was not written shows up as a failed comparison.
std::string fnReadFile(const std::string& _strName)
{
    std::ifstream oFile(_strName, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// The sizes of the free ranges in free-list order.
std::vector<int> fnFreeSizes(const Mem_CBlock& _roBlock)
{
    // Stays empty when no free range is left, as after an allocation that takes the whole area.
    // The whole vector is compared in the tests, so they fix the position of a range in the list
    // as well as its size.
    std::vector<int> oSizes;
    for (Mem_CHeader* poHeader = _roBlock.m_fn_poGetFirstFreeHeader(); poHeader; poHeader = poHeader->m_fn_poGetNext())
        oSizes.push_back(poHeader->m_fn_iGetSize());
    return oSizes;
}

// Blocks opened with the program-wide mode that lets them run their own allocator.
class MemBlockTest : public ::testing::Test
{
protected:
    // Program-wide NoBlock turns a WithFree request into NoBlock, so this mode has to be in force
    // before a test body constructs its blocks.
    void SetUp() override { Mem_fnSetProgramBlockMode(MEM_eBlockMode_WithFree); }
    // Goes back to the mode that the first MemBlockNoBlock test asserts at its start, so the order
    // in which the tests run does not matter. The blocks belong to the test bodies and are gone by
    // this time.
    void TearDown() override { Mem_fnSetProgramBlockMode(MEM_eBlockMode_NoBlock); }

    // Counts reports by their marker text in the captured log. The count runs over the whole test,
    // so a check either expects zero or compares with a value taken earlier.
    int m_fn_iReports() const { return static_cast<int>(m_oLog.m_fn_uiCount("ASSERT !")); }

    // The area is still tiled by linked headers and no guard was touched, without a report.
    void m_fn_vExpectSound(Mem_CBlock& _roBlock)
    {
        // Several tests provoke reports on purpose before they come here, so the check is on the
        // difference and not on the total. The contiguity walk gives its verdict through the log,
        // which is why the count is taken before it.
        const int iBefore = m_fn_iReports();
        _roBlock.m_fn_vCheckContiguity();
        EXPECT_FALSE(_roBlock.m_fn_bHasMemoryBeenOverwritten());
        EXPECT_EQ(m_fn_iReports(), iBefore) << m_oLog.m_fn_strText();
    }

    // As a fixture member it exists before SetUp and until after TearDown, so the whole life of a
    // block falls inside the capture.
    LogCapture m_oLog;
};

// The first header is paid for in g_iBlockSize, so a fresh block offers exactly g_iUsable bytes as
// one range. Each further range costs a header out of these 4096 bytes, and the size calculations
// below count headers on that basis.
constexpr int g_iUsable = 4096;
constexpr int g_iBlockSize = MEM_HEADER_SIZE + g_iUsable;

} // namespace

TEST(MemBlockNoBlock, ProgramWideNoBlockServesFromTheHeapAndRegistersNothing)
{
    // Stops the test at once if another mode is in force, since the expectations below hold for
    // program-wide NoBlock only.
    ASSERT_EQ(Mem_fnGetProgramBlockMode(), MEM_eBlockMode_NoBlock);
    Mem_CBlock oParser(MEM_eBlockMode_WithFree, 128 * 1024 * 1024, "Parser");
    EXPECT_EQ(oParser.m_fn_eGetBlockMode(), MEM_eBlockMode_NoBlock);
    EXPECT_EQ(oParser.m_fn_poGetFirstFreeHeader(), nullptr);
    EXPECT_FALSE(Mem_fnGetManager().m_fn_bIsRegistered(&oParser));

    // Plain heap memory: the sanitizer sees a heap block of exactly the size asked for, and
    // the leak check at exit would fail the test if the free did not reach the heap.
    char* szText = static_cast<char*>(oParser.m_fn_pAlloc(100));
    ASSERT_NE(szText, nullptr);
    std::memset(szText, 'a', 100);
    // Growing from 100 to 200 bytes has to carry the old contents over; index 99 is the last byte
    // that was written.
    szText = static_cast<char*>(oParser.m_fn_pRealloc(szText, 200));
    ASSERT_NE(szText, nullptr);
    EXPECT_EQ(szText[99], 'a');
    oParser.m_fn_vFree(szText);
    EXPECT_FALSE(oParser.m_fn_bHasMemoryBeenOverwritten());
}

// In C, realloc with size zero may free the memory and return null, leaving the caller unsure who
// owns what. Here a non-null address has to come back, and it is the one that must be freed.
TEST(MemBlockNoBlock, ReallocToZeroKeepsAnAllocation)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 4096, "Zero");
    void* p_vData = oBlock.m_fn_pAlloc(16);
    void* p_vSmaller = oBlock.m_fn_pRealloc(p_vData, 0);
    ASSERT_NE(p_vSmaller, nullptr);
    oBlock.m_fn_vFree(p_vSmaller);
}

// This mode hands out memory by moving a position forward. It keeps its mode although the
// program-wide mode is NoBlock, unlike a WithFree block, and it is not registered with the
// manager.
TEST(MemBlockWithoutFree, HandsOutConsecutiveRangesUntilTheEndEvenWithProgramWideNoBlock)
{
    LogCapture oLog;
    Mem_CBlock oBlock(MEM_eBlockMode_WithoutFree, 1000, "Bump");
    EXPECT_EQ(oBlock.m_fn_eGetBlockMode(), MEM_eBlockMode_WithoutFree);
    EXPECT_FALSE(Mem_fnGetManager().m_fn_bIsRegistered(&oBlock));

    std::uint8_t* p_ui8First = static_cast<std::uint8_t*>(oBlock.m_fn_pAlloc(200));
    ASSERT_NE(p_ui8First, nullptr);
    // Calls 2 to 4 land at offsets 200, 400 and 600, with nothing between the ranges, so 800 of
    // the 1000 bytes are in use afterwards.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(oBlock.m_fn_pAlloc(200), p_ui8First + 200 * i);
    // 800 + 200 would reach the end of the area.
    EXPECT_EQ(oBlock.m_fn_pAlloc(200), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("Cannot allocate more"));
    // The refused request left the position where it was, so this one starts at 800. It ends at
    // 992, short of 1000; a range has to end before the end of the area, not on it.
    EXPECT_EQ(oBlock.m_fn_pAlloc(192), p_ui8First + 800);

    // Ranges are never given back one by one, and cannot grow.
    oBlock.m_fn_vFree(p_ui8First);
    // Null comes with a report here, and the old range stays where it is, since this mode has no
    // way to give it back or extend it.
    EXPECT_EQ(oBlock.m_fn_pRealloc(p_ui8First, 300), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("No realloc with blocks without free."));
}

TEST(MemBlockWithoutFree, OddSizesKeepTheNextRangeAligned)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithoutFree, 1000, "Bump");
    // 13 bytes are rounded up to 16 before the position moves on, which is why the second range
    // starts at offset 16 and is fit for a double.
    std::uint8_t* p_ui8First = static_cast<std::uint8_t*>(oBlock.m_fn_pAlloc(13));
    std::uint8_t* p_ui8Second = static_cast<std::uint8_t*>(oBlock.m_fn_pAlloc(8));
    EXPECT_EQ(p_ui8Second, p_ui8First + 16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p_ui8Second) % alignof(double), 0u);
}

TEST_F(MemBlockTest, WithFreeBlockRegistersAndOffersItsWholeAreaAsOneFreeRange)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Whole");
    EXPECT_EQ(oBlock.m_fn_eGetBlockMode(), MEM_eBlockMode_WithFree);
    EXPECT_TRUE(Mem_fnGetManager().m_fn_bIsRegistered(&oBlock));
    // A single range of 4096 bytes shows that the header in front of it is not counted in its
    // size.
    EXPECT_EQ(fnFreeSizes(oBlock), std::vector<int>{g_iUsable});
    m_fn_vExpectSound(oBlock);
}

// Freeing has to merge a range with the free neighbour before it, behind it, on both sides or on
// neither, depending on the order. Six orders with two remainders make twelve fresh blocks, and
// each must end as one range of the full size with no header left in between.
TEST_F(MemBlockTest, EveryOrderOfFreeingThreeContiguousAllocationsLeavesOneFreeRange)
{
    // next_permutation reaches all six orders only from a sorted start; it returns false when it
    // wraps round to this one, which ends the loop.
    std::array<int, 3> aiOrder = {0, 1, 2};
    do
    {
        SCOPED_TRACE(::testing::Message() << aiOrder[0] << aiOrder[1] << aiOrder[2]);
        // The third allocation ends the area, and with a remainder behind it.
        for (int iRest : {0, 1024})
        {
            Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Order");
            // Three allocations need three headers, but the first lies outside g_iUsable, so two
            // are subtracted. The division and multiplication by MEM_GRANULE round down to a size
            // that the block does not have to round up, so three of them fit.
            const int iSize = (g_iUsable - iRest - 2 * MEM_HEADER_SIZE) / 3 / MEM_GRANULE * MEM_GRANULE;
            void* ap_vData[3];
            for (void*& rp_vData : ap_vData)
                rp_vData = oBlock.m_fn_pAlloc(iSize);
            for (int iIndex : aiOrder)
                oBlock.m_fn_vFree(ap_vData[iIndex]);
            EXPECT_EQ(fnFreeSizes(oBlock), std::vector<int>{g_iUsable});
            EXPECT_EQ(oBlock.m_fn_poGetFirstAllocatedHeader(), nullptr);
            m_fn_vExpectSound(oBlock);
        }
    } while (std::next_permutation(aiOrder.begin(), aiOrder.end()));
    EXPECT_EQ(m_fn_iReports(), 0);
}

// The list order is not the address order, so a merge has to take neighbours out of whatever place
// they hold in the list. Freeing the middle range last makes it join both sides at once.
TEST_F(MemBlockTest, FreeNeighboursMergeWhereverTheyStandInTheFreeList)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Merge");
    void* p_vPrev = oBlock.m_fn_pAlloc(64);
    void* p_vMiddle = oBlock.m_fn_pAlloc(64);
    void* p_vNext = oBlock.m_fn_pAlloc(64);
    // The two walls stay allocated around p_vApart, so it can merge neither with the range before
    // it nor with the remainder behind, and it stays in the list as a separate entry of 64.
    void* p_vWall1 = oBlock.m_fn_pAlloc(64);
    void* p_vApart = oBlock.m_fn_pAlloc(64);
    void* p_vWall2 = oBlock.m_fn_pAlloc(64);
    // The range apart comes between the two neighbours in the free list.
    for (void* p_vData : {p_vPrev, p_vApart, p_vNext, p_vMiddle})
        oBlock.m_fn_vFree(p_vData);
    // The headers of the middle and next ranges become usable space when the three are joined; the
    // header of the first one stays and describes the result.
    const int iMerged = 3 * 64 + 2 * MEM_HEADER_SIZE;
    // Six allocations use up six times 64 bytes and a header. The header of the remainder itself
    // is not subtracted, because the first header of the block was not part of g_iUsable.
    const int iRemainder = g_iUsable - 6 * (64 + MEM_HEADER_SIZE);
    // The merged range comes before the range apart although its last part was freed after it: it
    // stands in the place of p_vPrev, which was freed first.
    EXPECT_EQ(fnFreeSizes(oBlock), (std::vector<int>{iRemainder, iMerged, 64}));
    // An exact fit, so best fit prefers it to the larger remainder, and the address is the data of
    // the first of the three ranges.
    EXPECT_EQ(oBlock.m_fn_pAlloc(iMerged), p_vPrev);
    m_fn_vExpectSound(oBlock);
    // p_vPrev now covers the middle and next ranges as well, so those two pointers must not be
    // freed again.
    for (void* p_vData : {p_vPrev, p_vWall1, p_vWall2})
        oBlock.m_fn_vFree(p_vData);
    EXPECT_EQ(fnFreeSizes(oBlock), std::vector<int>{g_iUsable});
}

// A remainder is worth splitting off only if it exceeds a header. The decision follows the size
// asked for, before rounding, as the first two cases show.
TEST_F(MemBlockTest, ARestOfAHeaderGoesWithTheRangeAndOneByteMoreIsSplit)
{
    struct SCase
    {
        int m_iRest;          // usable size minus the request
        int m_iAllocatedSize; // what the allocation holds
        // Expected free list after the allocation; empty where the allocation took the whole area.
        std::vector<int> m_oFreeSizes;
    };
    // With a header of 320 bytes, asking for 3776 leaves exactly 320, so the allocation gets all
    // 4096. Asking for 3775 leaves 321 and is split: the request rounds up to 3776, the new header
    // takes the other 320, and a free range of size 0 stays in the list. One granule more leaves a
    // free range of that granule.
    const SCase aoCases[] = {
        {MEM_HEADER_SIZE, g_iUsable, {}},
        {MEM_HEADER_SIZE + 1, g_iUsable - MEM_HEADER_SIZE, {0}},
        {MEM_HEADER_SIZE + MEM_GRANULE, g_iUsable - MEM_HEADER_SIZE - MEM_GRANULE, {MEM_GRANULE}},
        {0, g_iUsable, {}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iRest);
        Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Split");
        void* p_vData = oBlock.m_fn_pAlloc(g_iUsable - roCase.m_iRest);
        ASSERT_NE(p_vData, nullptr);
        EXPECT_EQ(oBlock.m_fn_poGetFirstAllocatedHeader()->m_fn_iGetSize(), roCase.m_iAllocatedSize);
        EXPECT_EQ(fnFreeSizes(oBlock), roCase.m_oFreeSizes);
        m_fn_vExpectSound(oBlock);
        // Even a free range of size 0 has to be merged back, or its header would be missing from
        // the full size.
        oBlock.m_fn_vFree(p_vData);
        EXPECT_EQ(fnFreeSizes(oBlock), std::vector<int>{g_iUsable});
    }
}

// Three free ranges can serve the requests: 400, 104 and the remainder at the end. The first fit
// in the list or in address order would give another address than the one expected.
TEST_F(MemBlockTest, TheSmallestFittingRangeIsChosen)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "BestFit");
    void* p_vLarge = oBlock.m_fn_pAlloc(400);
    // The two kept allocations stand behind the freed ranges, so neither of those can merge with
    // the other or with the remainder.
    void* p_vKeep1 = oBlock.m_fn_pAlloc(64);
    void* p_vSmall = oBlock.m_fn_pAlloc(104);
    void* p_vKeep2 = oBlock.m_fn_pAlloc(64);
    oBlock.m_fn_vFree(p_vLarge);
    oBlock.m_fn_vFree(p_vSmall);
    // 96 fits in 104, 400 and the remainder, and 104 is the closest. The 8 bytes left over are too
    // few for a header, so they go with the allocation; then 300 has just 400 and the remainder to
    // choose from.
    EXPECT_EQ(oBlock.m_fn_pAlloc(96), p_vSmall);
    EXPECT_EQ(oBlock.m_fn_pAlloc(300), p_vLarge);
    m_fn_vExpectSound(oBlock);
    for (void* p_vData : {p_vLarge, p_vKeep1, p_vSmall, p_vKeep2})
        oBlock.m_fn_vFree(p_vData);
}

TEST_F(MemBlockTest, DataIsAlignedWhateverTheSizesAskedFor)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Aligned");
    std::vector<void*> oData;
    // Odd sizes would push the next header, and the data behind it, off alignment if they were not
    // rounded up. Size 0 goes through the same path, and its result is freed like the others.
    for (int iSize : {1, 3, 7, 13, 0, 29})
        oData.push_back(oBlock.m_fn_pAlloc(iSize));
    for (void* p_vData : oData)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p_vData) % alignof(double), 0u);
    m_fn_vExpectSound(oBlock);
    for (void* p_vData : oData)
        oBlock.m_fn_vFree(p_vData);
}

// The freed range is the first in the area and its neighbour is still allocated, so it does not
// merge and keeps its own header. That lets the second call recognise it as already free.
TEST_F(MemBlockTest, FreeingTwiceIsReportedAndChangesNothing)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Twice");
    void* p_vFirst = oBlock.m_fn_pAlloc(64);
    void* p_vSecond = oBlock.m_fn_pAlloc(64);
    oBlock.m_fn_vFree(p_vFirst);
    const std::vector<int> oFreeBefore = fnFreeSizes(oBlock);
    oBlock.m_fn_vFree(p_vFirst);
    EXPECT_TRUE(m_oLog.m_fn_bContains("You are trying to free this address twice."));
    // An unchanged list shows that the range was not linked in a second time, which would give the
    // same memory to two callers.
    EXPECT_EQ(fnFreeSizes(oBlock), oFreeBefore);
    EXPECT_EQ(oBlock.m_fn_iGetNumAllocations(), 1);
    m_fn_vExpectSound(oBlock);
    oBlock.m_fn_vFree(p_vSecond);
}

// An address has to be matched to a live allocation before its header is used. Both blocks must
// keep their single allocation through all the attempts.
TEST_F(MemBlockTest, AddressesTheBlockDoesNotOwnAreReportedAndChangeNothing)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Owner");
    Mem_CBlock oOther(MEM_eBlockMode_WithFree, g_iBlockSize, "Other");
    std::uint8_t* p_ui8Data = static_cast<std::uint8_t*>(oBlock.m_fn_pAlloc(64));
    void* p_vForeign = oOther.m_fn_pAlloc(64);
    void* p_vHeap = std::malloc(64);
    // A plain heap address and one from another block lie outside the area. The other three lie
    // inside it: an aligned and an unaligned address within the data, and the header itself. A
    // range check alone would let them through.
    void* const ap_vBad[] = {p_vHeap, p_vForeign, p_ui8Data + 8, p_ui8Data + 3, p_ui8Data - MEM_HEADER_SIZE};
    for (void* p_vBad : ap_vBad)
    {
        // The entries share one text, so finding it in the log would prove nothing after the
        // first. Comparing counts shows that each free adds exactly one report.
        const int iBefore = static_cast<int>(m_oLog.m_fn_uiCount("Memory Error: Cannot free : unknown address."));
        oBlock.m_fn_vFree(p_vBad);
        EXPECT_EQ(static_cast<int>(m_oLog.m_fn_uiCount("Memory Error: Cannot free : unknown address.")), iBefore + 1);
        EXPECT_EQ(oBlock.m_fn_pRealloc(p_vBad, 1000), nullptr);
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory Error: Cannot realloc : unknown address."));
    EXPECT_EQ(oBlock.m_fn_iGetNumAllocations(), 1);
    EXPECT_EQ(oOther.m_fn_iGetNumAllocations(), 1);
    m_fn_vExpectSound(oBlock);
    // Each address goes back to its true owner, which still works because the refused calls
    // changed nothing.
    std::free(p_vHeap);
    oOther.m_fn_vFree(p_vForeign);
    oBlock.m_fn_vFree(p_ui8Data);
}

TEST_F(MemBlockTest, ReallocKeepsTheAddressWhenSmallerAndTheDataWhenLarger)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Realloc");
    char* szData = static_cast<char*>(oBlock.m_fn_pAlloc(256));
    // Occupies the space right behind szData, so the growth to 1000 bytes cannot happen in place
    // and the data has to move.
    void* p_vWall = oBlock.m_fn_pAlloc(64);
    std::memset(szData, 'x', 256);
    // A smaller size leaves the range where it is, and it can return to its first 256 bytes
    // without moving or losing contents.
    EXPECT_EQ(oBlock.m_fn_pRealloc(szData, 100), szData);
    EXPECT_EQ(oBlock.m_fn_pRealloc(szData, 256), szData);

    char* szLarger = static_cast<char*>(oBlock.m_fn_pRealloc(szData, 1000));
    ASSERT_NE(szLarger, nullptr);
    // Only the 256 bytes of the old range are copied; the rest of the new one is not checked. The
    // count of 2 below shows that the old range was released after the copy.
    EXPECT_EQ(std::count(szLarger, szLarger + 256, 'x'), 256);
    EXPECT_EQ(oBlock.m_fn_iGetNumAllocations(), 2);
    m_fn_vExpectSound(oBlock);
    oBlock.m_fn_vFree(szLarger);
    oBlock.m_fn_vFree(p_vWall);
    EXPECT_EQ(m_fn_iReports(), 0);
}

TEST_F(MemBlockTest, AReallocThatCannotBeServedLeavesTheDataInPlace)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Full");
    char* szData = static_cast<char*>(oBlock.m_fn_pAlloc(1024));
    void* p_vWall = oBlock.m_fn_pAlloc(64);
    std::memset(szData, 'y', 1024);
    // 4096 bytes are more than any free range holds while two allocations live. As with the C
    // function, null means that the old address is still valid and still has to be freed by the
    // caller.
    EXPECT_EQ(oBlock.m_fn_pRealloc(szData, g_iUsable), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Cannot allocate: Memory block is full."));
    EXPECT_EQ(std::count(szData, szData + 1024, 'y'), 1024);
    EXPECT_EQ(oBlock.m_fn_iGetNumAllocations(), 2);
    m_fn_vExpectSound(oBlock);
    oBlock.m_fn_vFree(szData);
    oBlock.m_fn_vFree(p_vWall);
}

TEST_F(MemBlockTest, AFullBlockIsReportedAndGivesNothing)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Small");
    // One byte more than the single free range holds, so this is refused although nothing is
    // allocated yet. The report differs from the one below, where no free range is left at all.
    EXPECT_EQ(oBlock.m_fn_pAlloc(g_iUsable + 1), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory error: Block Small.Cannot allocate: Memory block is full."));
    void* p_vAll = oBlock.m_fn_pAlloc(g_iUsable);
    ASSERT_NE(p_vAll, nullptr);
    // The previous allocation took the area exactly and emptied the free list. Even a request for
    // no bytes needs a range of its own, so it is refused too.
    EXPECT_EQ(oBlock.m_fn_pAlloc(0), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory error: The block Small is full."));
    oBlock.m_fn_vFree(p_vAll);
}

// Guards are compared when the check is called, not when the write happens. The report appears in
// the log and as the return value, once per check.
TEST_F(MemBlockTest, AnOverwrittenGuardIsFound)
{
    struct SCase
    {
        const char* m_szName;
        // -1 hits the end of the header in front of the data. 64 is the first byte behind the
        // data, where the header of the second allocation begins, since 64 needs no rounding.
        int m_iOffset; // from the data of the first allocation
    };
    const SCase aoCases[] = {
        {"byte before the data", -1},
        {"byte after the data of a range followed by another", 64},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Guards");
        std::uint8_t* p_ui8First = static_cast<std::uint8_t*>(oBlock.m_fn_pAlloc(64));
        void* p_vSecond = oBlock.m_fn_pAlloc(64);
        EXPECT_FALSE(oBlock.m_fn_bHasMemoryBeenOverwritten());

        std::uint8_t& rui8Target = p_ui8First[roCase.m_iOffset];
        const std::uint8_t ui8Saved = rui8Target;
        // Flipping all bits changes the byte whatever it held, so the test need not know the guard
        // value.
        rui8Target ^= 0xFF;
        const int iBefore = static_cast<int>(m_oLog.m_fn_uiCount("A memory block has been overwritten."));
        EXPECT_TRUE(oBlock.m_fn_bHasMemoryBeenOverwritten());
        EXPECT_EQ(static_cast<int>(m_oLog.m_fn_uiCount("A memory block has been overwritten.")), iBefore + 1);
        // The guard has to be whole again before the frees, which work with the headers on both
        // sides of the data.
        rui8Target = ui8Saved;

        oBlock.m_fn_vFree(p_ui8First);
        oBlock.m_fn_vFree(p_vSecond);
    }
}

// The manager checks the blocks registered with it, so the test does not have to ask this block
// itself. A sound block must stay silent, and a damaged one is reported by name.
TEST_F(MemBlockTest, TheManagerFindsOverwrittenBlocks)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Checked");
    std::uint8_t* p_ui8Data = static_cast<std::uint8_t*>(oBlock.m_fn_pAlloc(64));
    Mem_fnGetManager().m_fn_vCheckAllBlocks();
    EXPECT_EQ(m_fn_iReports(), 0);
    p_ui8Data[-2] ^= 0xFF;
    Mem_fnGetManager().m_fn_vCheckAllBlocks();
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory error: block Checked has been overwritten."));
    // A second XOR with the same value puts the byte back, so the free below finds an intact
    // guard.
    p_ui8Data[-2] ^= 0xFF;
    oBlock.m_fn_vFree(p_ui8Data);
}

// The destructor reports what is still allocated, so the inner scope has to close before the log
// is read.
TEST_F(MemBlockTest, ReleasingABlockReportsEachForgottenFree)
{
    {
        Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Leaky");
        oBlock.m_fn_pAlloc(16);
        // The file and line apply to the next allocation only. That gives one report with a
        // location, its line padded to four digits, and two that name the block, for the sizes 16
        // and 48.
        Mem_fnSetAllocFileName(77, "src/script/Parser.cpp");
        oBlock.m_fn_pAlloc(32);
        oBlock.m_fn_pAlloc(48);
    }
    const std::string strText = m_oLog.m_fn_strText();
    EXPECT_EQ(fnCountOccurrences(strText, "**** You forgot a free in block Leaky ****\n"), 2u);
    EXPECT_NE(strText.find("src/script/Parser.cpp(0077):  **** You forgot a free ****\n"), std::string::npos)
        << strText;
}

TEST_F(MemBlockTest, TheExitCheckReportsABlockNeverClosed)
{
    // Made on the heap so that it is still registered during the first exit check. Deleting it
    // takes it off the list, and the second check then adds no report.
    auto* poBlock = new Mem_CBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Forgotten");
    Mem_fnGetManager().m_fn_vCheckAtExit();
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory error: You forgot to delete a memory block"));
    delete poBlock;
    const int iBefore = m_fn_iReports();
    Mem_fnGetManager().m_fn_vCheckAtExit();
    EXPECT_EQ(m_fn_iReports(), iBefore);
}

TEST_F(MemBlockTest, BlocksRegisterOnlyWithAnInitialisedManagerAndOnlyOnce)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Once");
    // The constructor has already registered the block, so this is a duplicate and has to be
    // refused with a report.
    Mem_fnGetManager().m_fn_vRegister(&oBlock);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory error: Block Once already added to list."));

    // This manager has had no init call. It refuses the block, which is why the unregister further
    // down finds nothing to remove.
    Mem_CManager oManager;
    oManager.m_fn_vRegister(&oBlock);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MemoryManager must be initialized first."));
    EXPECT_FALSE(oManager.m_fn_bIsRegistered(&oBlock));
    oManager.m_fn_vUnregister(&oBlock);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory error: Block Once not found in list."));
}

TEST_F(MemBlockTest, TheSummaryAndTheBlockReportsGoToTheMemLogFolder)
{
    // The name given here becomes part of both file names, after the underscore for the summary
    // and before the block name for the block report.
    Mem_fnGetManager().m_fn_vInit("Vazuvav");
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 8 * 1024, "Parser");
    void* p_vFirst = oBlock.m_fn_pAlloc(2048);
    void* p_vSecond = oBlock.m_fn_pAlloc(1000);
    // This one call writes the summary and the report of the block. The summary expected below has
    // a single block line, so no other registered block may be alive at this point.
    Mem_fnGetManager().m_fn_vWriteSummary();

    // Free: 8192 less the two allocations with their headers (the free range's own header counts).
    EXPECT_EQ(fnReadFile("MemLog/Vazuvav_Parser.log"), ";Memory used in bytes\n3048\n"
                                                      ";Number of allocations\n2\n"
                                                      ";Size of the block in bytes\n8192\n"
                                                      ";Memory free in bytes\n4504\n");
    // Sizes in this file are cut down to whole units of 1024: 3048 bytes are 2.97 and appear as 2.
    // In the block report, 8192 - 4504 - 3048 leaves 640, so each of the two headers takes 320
    // bytes.
    EXPECT_EQ(fnReadFile("MemLog/MemorySumUp_Vazuvav.log"), "Block\t\t\t Size Ko\t\tAllocated Ko\t\t Nb malloc\n"
                                                           "Parser\t\t\t8\t\t2\t\t2\n"
                                                           "Total Allocated Ko:2\t\t Total nb malloc:2\n");
    oBlock.m_fn_vFree(p_vFirst);
    oBlock.m_fn_vFree(p_vSecond);
}

// Without an area of its own the block has nothing to measure or to walk, so both calls answer
// with a report.
TEST_F(MemBlockTest, ANoBlockBlockHasNoReport)
{
    Mem_CBlock oBlock(MEM_eBlockMode_NoBlock, 4096, "Heap");
    Mem_fnGetManager().m_fn_vWriteBlockReport(&oBlock);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Cannot save memory log file for a block that uses MEM_eBlockMode_NoBlock."));
    oBlock.m_fn_bHasMemoryBeenOverwritten();
    EXPECT_TRUE(m_oLog.m_fn_bContains("Cannot test if memory has been overwritten on this block:Heap."));
}

// The program-wide mode is WithFree here and the block itself asks for NoBlock. Its allocations
// come from the heap with a marker in front of the data, which is checked when they are freed.
TEST_F(MemBlockTest, ANoBlockBlockMarksItsHeapAllocations)
{
    Mem_CBlock oBlock(MEM_eBlockMode_NoBlock, 4096, "Marked");
    EXPECT_FALSE(Mem_fnGetManager().m_fn_bIsRegistered(&oBlock));
    char* szData = static_cast<char*>(oBlock.m_fn_pAlloc(32));
    ASSERT_NE(szData, nullptr);
    std::memset(szData, 'm', 32);
    szData = static_cast<char*>(oBlock.m_fn_pRealloc(szData, 4000));
    ASSERT_NE(szData, nullptr);
    EXPECT_EQ(std::count(szData, szData + 32, 'm'), 32);

    // A damaged marker is reported and the allocation is kept rather than freed blindly.
    szData[-1] ^= 0x55;
    oBlock.m_fn_vFree(szData);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory has been overwritten."));
    // The refused free left the allocation alive, so restoring the marker makes the second free
    // valid and not a double one.
    szData[-1] ^= 0x55;
    oBlock.m_fn_vFree(szData);

    // Aligned data is reported (alignment is no longer offered) but still served aligned.
    void* p_vAligned = oBlock.m_fn_pAllocAligned(64, 256);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory Error: MemAlign is no longer available."));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p_vAligned) % 256, 0u);
    // Null here means refused, not moved: p_vAligned stays valid and is freed below.
    EXPECT_EQ(oBlock.m_fn_pRealloc(p_vAligned, 128), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("For now realloc do not work on aligned data"));
    oBlock.m_fn_vFree(p_vAligned);
}

// The constructor cannot return an error, so a block with bad parameters falls back to the heap
// and its users still get memory.
TEST_F(MemBlockTest, BadBlockParametersAreReportedAndTheBlockServesFromTheHeap)
{
    struct SCase
    {
        int m_iSize;
        const char* m_szName;
        const char* m_szReport;
    };
    // Has to outlive aoCases, which stores just the pointer to its characters.
    const std::string strLongName(300, 'n');
    // A size of 100 gets the same report as 0, because it is smaller than the 320 bytes of one
    // header and leaves nothing to hand out.
    const SCase aoCases[] = {
        {0, "Empty", "Memory Error: Trying to allocate a block with a null size."},
        {100, "Tiny", "Memory Error: Trying to allocate a block with a null size."},
        {4096, nullptr, "Memory Error: Trying to allocate a block with a null name."},
        {4096, strLongName.c_str(), "Memory Error: Memory block name is too long."},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szReport);
        // The first two cases expect the same text, so the count must be seen to grow for each
        // block.
        const int iBefore = static_cast<int>(m_oLog.m_fn_uiCount(roCase.m_szReport));
        Mem_CBlock oBlock(MEM_eBlockMode_WithFree, roCase.m_iSize, roCase.m_szName);
        EXPECT_GT(static_cast<int>(m_oLog.m_fn_uiCount(roCase.m_szReport)), iBefore);
        void* p_vData = oBlock.m_fn_pAlloc(64);
        ASSERT_NE(p_vData, nullptr);
        std::memset(p_vData, 0, 64);
        oBlock.m_fn_vFree(p_vData);
    }
}

TEST_F(MemBlockTest, AllocationRequestsOutsideTheRulesAreReported)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Rules");
    EXPECT_EQ(oBlock.m_fn_pAlloc(-5), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory Error: Trying to allocate in a block with a negative size."));
    void* p_vData = oBlock.m_fn_pAllocAligned(16, 8192);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory Error: Trying to align a block on more than 4096 bytes."));
    oBlock.m_fn_vFree(p_vData);

    char* szZeroed = static_cast<char*>(oBlock.m_fn_pAllocZeroed(40));
    EXPECT_EQ(std::count(szZeroed, szZeroed + 40, 0), 40);
    oBlock.m_fn_vFree(szZeroed);
    // Calls the allocation function directly, without a new-expression, so no constructor runs on
    // the null result.
    EXPECT_EQ(operator new(16, static_cast<Mem_CBlock*>(nullptr)), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Memory error:Bad parameter."));
    m_fn_vExpectSound(oBlock);
}

TEST_F(MemBlockTest, ObjectsAreMadeAndDestroyedInABlock)
{
    // Counts living objects through a pointer to a counter outside, which can still be read when
    // the object is gone.
    struct SCounter
    {
        explicit SCounter(int* _piLive) : m_piLive(_piLive) { ++*m_piLive; }
        ~SCounter() { --*m_piLive; }
        int* m_piLive;
        double m_dValue = 1.5;
    };
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, g_iBlockSize, "Objects");
    int iLive = 0;
    // Placement new with a block address takes the memory from that block. The object has to be
    // ended with Mem_fnDelete and the same block, which runs the destructor and then returns the
    // memory; a plain delete would go to the heap.
    SCounter* poCounter = new (&oBlock) SCounter(&iLive);
    EXPECT_EQ(iLive, 1);
    EXPECT_EQ(oBlock.m_fn_iGetNumAllocations(), 1);
    Mem_fnDelete(poCounter, &oBlock);
    EXPECT_EQ(iLive, 0);
    EXPECT_EQ(oBlock.m_fn_iGetNumAllocations(), 0);
}
