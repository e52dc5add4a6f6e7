/*
 * Tests a set of ids kept as bits in 32-bit words, and arrays whose reads accept any index. The
 * set separates asking for a free id from taking it, and grows when an id lies beyond its words.
 * The arrays answer a bad index either with zero or with the nearest element.
 */
#include "core/tools/IndexSet.h"
#include "core/tools/SafeArray.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Any non-null block: the set keeps it and never allocates from it.
Mem_CBlock* const g_poIndexBlock = reinterpret_cast<Mem_CBlock*>(0x1000);

// Takes every free id the set hands out until it hands out _iCount of them.
void fnTakeIds(Basic_CIndexSet& _roSet, int _iCount)
{
    // Asking alone reserves nothing, so each id has to be taken before the next request, or the
    // same one would come back.
    for (int i = 0; i < _iCount; ++i)
        _roSet.m_fn_vTakeIndex(_roSet.m_fn_iGetFreeIndex());
}

} // namespace

TEST(IndexSetTest, HandsOutTheLowestFreeIdAndGrowsByAWord)
{
    Basic_CIndexSet oSet(g_poIndexBlock, 10);
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 1);
    // The set was made for 10 ids, but its one word has room for 32, so no growth is needed yet.
    fnTakeIds(oSet, 32);
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 1);
    EXPECT_EQ(oSet.m_fn_iGetFreeIndex(), 32);
    // The request itself added the second word, before id 32 was taken.
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 2);
    // Asking again without taking gives the same id.
    EXPECT_EQ(oSet.m_fn_iGetFreeIndex(), 32);

    // A gap below is reused before any higher id.
    oSet.m_fn_vReleaseIndex(5);
    EXPECT_EQ(oSet.m_fn_iGetFreeIndex(), 5);
    oSet.m_fn_vTakeIndex(5);
    EXPECT_EQ(oSet.m_fn_iGetFreeIndex(), 32);
}

TEST(IndexSetTest, ASetFor64IdsHasThreeWords)
{
    Basic_CIndexSet oSet(g_poIndexBlock, 64);
    // The word count is ids / 32 + 1, so 64 gives 3 and not 2, and there is room for 96 ids.
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 3);
    fnTakeIds(oSet, 96);
    EXPECT_TRUE(oSet.m_fn_bIsTaken(95));
    EXPECT_EQ(oSet.m_fn_iGetFreeIndex(), 96);
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 4);
}

TEST(IndexSetTest, MarkingBeyondTheWordsGrowsFirst)
{
    Basic_CIndexSet oSet(g_poIndexBlock, 10);
    // Releasing an id beyond the words grows the set as taking one would: 100 / 32 + 1 = 4 words.
    // The added words must start free.
    oSet.m_fn_vReleaseIndex(100);
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 4);
    EXPECT_EQ(oSet.m_fn_iGetIdCount(), 100);
    for (int i = 0; i < 128; ++i)
        EXPECT_FALSE(oSet.m_fn_bIsTaken(i)) << i;

    // The last bit of the fourth word, so no more growth.
    oSet.m_fn_vTakeIndex(127);
    EXPECT_TRUE(oSet.m_fn_bIsTaken(127));
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 4);
}

TEST(IndexSetTest, GrowingToAnIdThatFitsKeepsTheCount)
{
    Basic_CIndexSet oSet(g_poIndexBlock, 64);
    // 70 is above the count of 64 but fits in the three words, so nothing changes. 200 doesn't fit
    // and raises the count, with 200 / 32 + 1 = 7 words.
    oSet.m_fn_vGrow(70);
    EXPECT_EQ(oSet.m_fn_iGetIdCount(), 64);
    oSet.m_fn_vGrow(3);
    EXPECT_EQ(oSet.m_fn_iGetIdCount(), 64);
    oSet.m_fn_vGrow(200);
    EXPECT_EQ(oSet.m_fn_iGetIdCount(), 200);
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 7);
}

TEST(IndexSetTest, BadArgumentsAreReportedAndHarmless)
{
    LogCapture oLog;
    // Both bad arguments are reported, yet the set ends up usable with one word.
    Basic_CIndexSet oSet(nullptr, -5);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameters (_poMemblock)"));
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameters (_iNumIndex>0)"));
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 1);
    EXPECT_EQ(oSet.m_fn_iGetFreeIndex(), 0);

    // A negative id would otherwise ask for words up to 2^32 ids.
    oSet.m_fn_vTakeIndex(-1);
    EXPECT_EQ(oSet.m_fn_iGetNumWords(), 1);
    EXPECT_TRUE(oLog.m_fn_bContains("Bad index for the index set"));
}

TEST(SafeArrayTest, SafeReadsGiveZeroOutsideTheArray)
{
    CArray<> oEmpty;
    EXPECT_EQ(oEmpty.m_fn_iGetSafe(0), 0);
    EXPECT_EQ(oEmpty.m_fn_iGetSafeUnsigned(0), 0);

    int aiObjects[3] = {};
    CArray<int*> oArray;
    for (int& riObject : aiObjects)
        oArray.m_fn_vAdd(&riObject);
    EXPECT_EQ(oArray.m_fn_iGetSize(), 3);
    EXPECT_EQ(oArray.m_fn_iGetSafe(2), &aiObjects[2]);
    EXPECT_EQ(oArray.m_fn_iGetSafe(0), &aiObjects[0]);
    EXPECT_EQ(oArray.m_fn_iGetSafe(-1), nullptr);
    EXPECT_EQ(oArray.m_fn_iGetSafe(3), nullptr);
    EXPECT_EQ(oArray.m_fn_iGetSafeUnsigned(3), nullptr);
    // This is -1 seen as unsigned, so one upper bound check covers negative indexes too.
    EXPECT_EQ(oArray.m_fn_iGetSafeUnsigned(0xFFFFFFFFu), nullptr);
}

TEST(SafeArrayTest, ClampedReadsStayAtTheEnds)
{
    CIntTable<> oTable;
    oTable.m_fn_vSetCount(5);
    for (int i = 0; i < 5; ++i)
        oTable[i] = 10 * (i + 1);
    struct SCase
    {
        int m_iIndex;
        std::intptr_t m_iExpected;
    };
    // The table holds 10 to 50. Indexes below 0 give the first value and those above 4 the last.
    for (const SCase& roCase : {SCase{-3, 10}, SCase{0, 10}, SCase{2, 30}, SCase{4, 50}, SCase{9, 50}})
        EXPECT_EQ(oTable.m_fn_iGetClamped(roCase.m_iIndex), roCase.m_iExpected) << roCase.m_iIndex;
}

TEST(SafeArrayTest, AnEmptyTableIsReported)
{
    LogCapture oLog;
    CIntTable<> oTable;
    // With no elements the last index is -1, below the first, so there is nothing to clamp to: the
    // range is reported and 0 returned.
    EXPECT_EQ(oTable.m_fn_iGetClamped(0), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameter. (_iMin<=_iMax)"));
    oTable.m_fn_vSetCount(200);
    // The count stops at 127, even when more is asked for.
    EXPECT_EQ(oTable.m_fn_iGetCount(), 127);
}
