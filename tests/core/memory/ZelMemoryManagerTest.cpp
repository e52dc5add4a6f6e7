// The allocation tracker, its reporter and its output into the run log.
#include "core/memory/MemoryLogSink.h"
#include "core/memory/MemoryReporter.h"
#include "core/memory/ZelMemoryManager.h"
#include "platform/Debug.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps every line the tracker writes, with the location held for it.
class SCapturingSink : public CMemoryLogSink
{
public:
    // Holds the location for the next line only, since m_fn_vLine clears it. _szFile must not be
    // null, because a std::string is made from it. The line number is not padded: 42 gives "(42)".
    void m_fn_vSetLocation(const char* _szFile, int _iLine) override
    {
        m_strLocation = std::string(_szFile) + "(" + std::to_string(_iLine) + ")";
    }
    void m_fn_vLine(const char* _szText) override
    {
        m_oLines.push_back(m_strLocation.empty() ? _szText : m_strLocation + " " + _szText);
        m_strLocation.clear();
    }

    // rfind with start position 0 can match just the beginning of the line, so this is a prefix
    // test.
    bool m_fn_bHas(const std::string& _strPrefix) const
    {
        for (const std::string& rstrLine : m_oLines)
            if (rstrLine.rfind(_strPrefix, 0) == 0)
                return true;
        return false;
    }
    // For parts that follow a value which changes between runs, such as an id, so that their line
    // cannot be matched from its start.
    bool m_fn_bHasSomewhere(const std::string& _strPart) const
    {
        for (const std::string& rstrLine : m_oLines)
            if (rstrLine.find(_strPart) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> m_oLines;
    std::string m_strLocation;
};

// Stands outside the fixture because the break handler is a lambda without captures and cannot
// reach fixture members. It keeps its value between tests, so SetUp sets it to zero.
int g_iBreaks = 0;

class ZelMemoryManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tracker has to exist before the test allocates through it. The replaced break
        // handler counts and returns, where a real debug break would stop the test run.
        ZelMemoryManager_fnCreate();
        ZelMemoryManager_fnSetLogSink(&m_oSink);
        g_iBreaks = 0;
        m_pfnOldBreak = Plat_fnSetDebugBreakHandler([] { ++g_iBreaks; });
    }
    void TearDown() override
    {
        // Logging and padding are settings that tests change, so they are put back for the next
        // one. The sink is detached after the destroy call, whose output it can still take, and
        // before the fixture that owns it goes away. Two tests destroy the tracker themselves, so
        // the call here may be a second one.
        ZelMemoryManager_fnSetLogAlways(false);
        ZelMemoryManager_fnResetPaddingSize();
        ZelMemoryManager_fnDestroy();
        ZelMemoryManager_fnSetLogSink(nullptr);
        Plat_fnSetDebugBreakHandler(m_pfnOldBreak);
    }

    static void* s_fn_pMalloc(std::size_t _uiSize)
    {
        return ZelMemoryManager_fnAllocate("src/game/Rider.cpp", 42, _uiSize, ZelMemoryManager_eAllocType_Malloc,
                                           nullptr);
    }

    SCapturingSink m_oSink;
    Plat_tdfnDebugBreak m_pfnOldBreak = nullptr;
};

} // namespace

TEST(ZelMemoryManagerText, SizesAreShownInTheLargestUnitTheyExceed)
{
    struct SCase
    {
        std::uint32_t m_uiSize;
        bool m_bPadded;
        const char* m_szText;
    };
    // The limits are exclusive: 1048576 is still shown as 1024.00K, and 1024 still as bytes. The
    // text behind the number has the same width in every case, with spaces after "bytes", and
    // padding sets the number right-aligned in ten characters, so report columns line up.
    const SCase aoCases[] = {
        {1048577, false, "1,048,577 (   1.00M)"},
        {1048576, false, "1,048,576 (1024.00K)"},
        {1025, false, "1,025 (   1.00K)"},
        {1024, false, "1,024 bytes     "},
        {0, false, "0 bytes     "},
        {3 * 1048576, true, " 3,145,728 (   3.00M)"},
        {1024, true, "     1,024 bytes     "},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(ZelMemoryManager_fnMemorySizeText(roCase.m_uiSize, roCase.m_bPadded), roCase.m_szText)
            << roCase.m_uiSize;
}

TEST(ZelMemoryManagerText, CountsAreGroupedByThousands)
{
    struct SCase
    {
        std::uint32_t m_uiValue;
        const char* m_szText;
    };
    // The values stand on both sides of the first comma, and the last is the largest 32-bit
    // number, which needs three.
    const SCase aoCases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"},
        {4294967295u, "4,294,967,295"},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(ZelMemoryManager_fnInsertCommas(roCase.m_uiValue), roCase.m_szText);
}

TEST(ZelMemoryManagerText, SourcesLoseTheirFolders)
{
    // Both kinds of slash end a folder, even mixed in one path. The line number is padded to five
    // digits, and a null file leaves just the number.
    EXPECT_EQ(ZelMemoryManager_fnSourceText("src\\game/Rider.cpp", 42), "Rider.cpp(00042)");
    EXPECT_EQ(ZelMemoryManager_fnSourceText(nullptr, 7), "(00007)");
}

TEST_F(ZelMemoryManagerTest, ADamagedTrailingPadIsFoundAtValidation)
{
    std::uint8_t* p_ui8Data = static_cast<std::uint8_t*>(s_fn_pMalloc(16));
    ASSERT_NE(p_ui8Data, nullptr);
    // Writing all 16 bytes stays within the allocation, so the first validation has to find
    // nothing.
    std::memset(p_ui8Data, 0, 16);
    ZelMemoryManager_fnValidateAllAllocations();
    EXPECT_FALSE(m_oSink.m_fn_bHas("Bounds Violation Detected"));

    // Index 16 is the first byte behind the data and belongs to the trailing pad.
    p_ui8Data[16] = 0;
    ZelMemoryManager_fnValidateAllAllocations();
    EXPECT_TRUE(m_oSink.m_fn_bHas("Bounds Violation Detected: Rider.cpp(00042)"));
    EXPECT_EQ(ZelMemoryManager_fnGetStatistics()->m_uiBoundsViolations, 1u);

    // The padding is checked again when the allocation is given back.
    EXPECT_TRUE(ZelMemoryManager_fnDeallocate(p_ui8Data, ZelMemoryManager_eAllocType_Free));
    // The same damage is counted again: one violation from the validation and one from the
    // deallocation. Validating does not repair the pad.
    EXPECT_EQ(ZelMemoryManager_fnGetStatistics()->m_uiBoundsViolations, 2u);
}

TEST_F(ZelMemoryManagerTest, ADamagedLeadingPadIsFoundToo)
{
    // Has to be set before the allocation it is meant for. A size of 2 still covers the byte five
    // places before the data, so the padding is not counted in single bytes.
    ZelMemoryManager_fnSetPaddingSize(2);
    std::uint8_t* p_ui8Data = static_cast<std::uint8_t*>(s_fn_pMalloc(8));
    p_ui8Data[-5] = 1; // in the padding in front of the data
    ZelMemoryManager_fnValidateAllAllocations();
    EXPECT_EQ(ZelMemoryManager_fnGetStatistics()->m_uiBoundsViolations, 1u);
    ZelMemoryManager_fnDeallocate(p_ui8Data, ZelMemoryManager_eAllocType_Free);
}

TEST_F(ZelMemoryManagerTest, MemoryGivenBackUnwrittenIsReportedWhenLogging)
{
    // Turned on before the allocations, because the line about each of them is written when it is
    // made.
    ZelMemoryManager_fnSetLogAlways(true);
    char* szFull = static_cast<char*>(s_fn_pMalloc(8));
    char* szHalf = static_cast<char*>(s_fn_pMalloc(8));
    EXPECT_TRUE(m_oSink.m_fn_bHas("Memory Allocation        : Rider.cpp(00042)"));
    std::memset(szFull, 1, 8);
    std::memset(szHalf, 1, 4);
    ZelMemoryManager_fnDeallocate(szFull, ZelMemoryManager_eAllocType_Free);
    EXPECT_FALSE(m_oSink.m_fn_bHas("Unused Memory Detected"));
    ZelMemoryManager_fnDeallocate(szHalf, ZelMemoryManager_eAllocType_Free);
    EXPECT_TRUE(m_oSink.m_fn_bHas("Unused Memory Detected   : Rider.cpp(00042)"));
    // 8 bytes of szFull and 4 of szHalf. Half of the second allocation was left as it was handed
    // out, which is why only that one is reported.
    EXPECT_EQ(ZelMemoryManager_fnGetStatistics()->m_uiTotalWrittenBytes, 12u);
}

TEST_F(ZelMemoryManagerTest, AReallocationKeepsTheDataAndFillsTheNewBytes)
{
    char* szData = static_cast<char*>(s_fn_pMalloc(4));
    std::memcpy(szData, "abcd", 4);
    char* szLarger = static_cast<char*>(
        ZelMemoryManager_fnAllocate("Rider.cpp", 50, 64, ZelMemoryManager_eAllocType_Realloc, szData));
    ASSERT_NE(szLarger, nullptr);
    EXPECT_EQ(std::memcmp(szLarger, "abcd", 4), 0);
    // Index 4 is the first byte behind the old data. The cast is needed where char is signed,
    // since 0xDE would otherwise compare as a negative number.
    EXPECT_EQ(static_cast<std::uint8_t>(szLarger[4]), 0xDE); // the fill pattern's first byte
    ZelMemoryManager_fnValidateAllAllocations();
    EXPECT_FALSE(m_oSink.m_fn_bHas("Bounds Violation Detected"));
    // The new allocation replaces the old record instead of adding one, and the byte count is the
    // new 64 rather than 4 + 64.
    EXPECT_EQ(ZelMemoryManager_fnGetStatistics()->m_uiAllocations, 1u);
    EXPECT_EQ(ZelMemoryManager_fnGetStatistics()->m_uiReportedBytes, 64u);
    ZelMemoryManager_fnDeallocate(szLarger, ZelMemoryManager_eAllocType_Free);
    EXPECT_EQ(g_iBreaks, 0);
}

TEST_F(ZelMemoryManagerTest, TrackerErrorsAreReportedAndBreak)
{
    void* p_vObject = ZelMemoryManager_fnAllocate("Rider.cpp", 1, 8, ZelMemoryManager_eAllocType_New, nullptr);
    // Memory from new must not be resized as if it came from malloc. The tracker reports this and
    // breaks once, but still returns an allocation, which has to be released at the end.
    void* p_vResized =
        ZelMemoryManager_fnAllocate("Rider.cpp", 2, 16, ZelMemoryManager_eAllocType_Realloc, p_vObject);
    EXPECT_TRUE(m_oSink.m_fn_bHas("allocation / reallocation mismatch"));
    EXPECT_EQ(g_iBreaks, 1);

    void* p_vUnknownKind = ZelMemoryManager_fnAllocate("Rider.cpp", 3, 8, ZelMemoryManager_eAllocType_Unknown, nullptr);
    EXPECT_TRUE(m_oSink.m_fn_bHas("Allocation made from a source not set up to use memory tracking."));
    EXPECT_EQ(g_iBreaks, 2);

    // Marks this one address, so the third break comes from its deallocation and not from the
    // unknown kind.
    ZelMemoryManager_fnBreakOnDeallocation(p_vUnknownKind);
    ZelMemoryManager_fnDeallocate(p_vUnknownKind, ZelMemoryManager_eAllocType_Free);
    EXPECT_EQ(g_iBreaks, 3);
    ZelMemoryManager_fnDeallocate(p_vResized, ZelMemoryManager_eAllocType_Free);
}

TEST_F(ZelMemoryManagerTest, AnUntrackedAddressIsFreedAndNotClaimed)
{
    void* p_vHeap = std::malloc(32);
    // False says that the tracker had no record of the address. The memory is freed all the same,
    // so the test must not free it again.
    EXPECT_FALSE(ZelMemoryManager_fnDeallocate(p_vHeap, ZelMemoryManager_eAllocType_Free));
}

TEST_F(ZelMemoryManagerTest, TheReportListsTotalsAndEveryLeak)
{
    void* p_vKept = s_fn_pMalloc(2048);
    void* p_vGiven = s_fn_pMalloc(100);
    ZelMemoryManager_fnDeallocate(p_vGiven, ZelMemoryManager_eAllocType_Free);
    // A sink of its own keeps the report apart from the lines that the tracker writes into
    // m_oSink.
    SCapturingSink oReport;
    ZelMemoryManager_fnWriteReport(&oReport);

    EXPECT_TRUE(oReport.m_fn_bHas(" --- Memory report : "));
    EXPECT_TRUE(oReport.m_fn_bHas("Total Number of Dynamic Allocations...........:          2"));
    // 2048 + 100 = 2148, and 2148 / 1024 is 2.10. The total keeps counting the allocation that was
    // given back, while the leak lines further down cover just the 2048 bytes still held.
    EXPECT_TRUE(oReport.m_fn_bHas("Reported Memory usage to the Application......: 2,148 (   2.10K)"));
    EXPECT_TRUE(oReport.m_fn_bHas("Memory Tracking Overhead......................: 64 bytes     "));
    EXPECT_TRUE(oReport.m_fn_bHas("Peak Number of Dynamic Allocations............:          2"));
    // Neither allocation is written to, so all of the memory counts as not used.
    EXPECT_TRUE(oReport.m_fn_bHas("Percentage of Allocated Memory Not Used.......:     100.00 %"));
    EXPECT_TRUE(oReport.m_fn_bHas("Number of Memory Bounds Violations............:          0"));
    EXPECT_TRUE(oReport.m_fn_bHas("Number of Memory Leaks........................:          1"));
    EXPECT_TRUE(oReport.m_fn_bHas("Amount of Memory Un-Allocated.................: 2,048 (   2.00K)"));
    EXPECT_TRUE(oReport.m_fn_bHas("Rider.cpp(42) #0001 id("));
    EXPECT_TRUE(oReport.m_fn_bHasSomewhere(") type( malloc) size(2,048 (   2.00K))"));
    EXPECT_TRUE(oReport.m_fn_bHas(" --- End of memory report --- "));
    ZelMemoryManager_fnDeallocate(p_vKept, ZelMemoryManager_eAllocType_Free);
}

TEST_F(ZelMemoryManagerTest, WithoutStateTheReportWritesNothing)
{
    // Without a tracker there are no figures, so not even the heading may appear.
    ZelMemoryManager_fnDestroy();
    SCapturingSink oReport;
    ZelMemoryManager_fnWriteReport(&oReport);
    EXPECT_TRUE(oReport.m_oLines.empty());
}

TEST_F(ZelMemoryManagerTest, AfterReleaseRequestsGoToTheHeapAndLiveAllocationsAreFreedRight)
{
    char* szLive = static_cast<char*>(s_fn_pMalloc(24));
    // 11 bytes are the ten characters and the terminating zero, which the string comparison at the
    // end relies on.
    std::memcpy(szLive, "still here", 11);
    ZelMemoryManager_fnDestroy();
    EXPECT_EQ(ZelMemoryManager_fnGetStatistics(), nullptr);

    void* p_vLate = s_fn_pMalloc(8);
    EXPECT_TRUE(m_oSink.m_fn_bHas("The Memory Manager has already been released from memory, however an allocation"));
    // p_vLate was served by the plain heap after the release, so it has no record and the call
    // returns false.
    EXPECT_FALSE(ZelMemoryManager_fnDeallocate(p_vLate, ZelMemoryManager_eAllocType_Free));
    EXPECT_TRUE(m_oSink.m_fn_bHas("The Memory Manager has already been released from memory, however a deallocation"));

    // szLive was made while tracking was on and has padding in front, so its address is not the
    // start of a heap block. It must still be recognised after the release. The result is plain
    // heap memory, which is why std::free can take it.
    char* szMoved = static_cast<char*>(
        ZelMemoryManager_fnAllocate("Rider.cpp", 9, 48, ZelMemoryManager_eAllocType_Realloc, szLive));
    ASSERT_NE(szMoved, nullptr);
    EXPECT_STREQ(szMoved, "still here");
    std::free(szMoved);
}

TEST_F(ZelMemoryManagerTest, TheLogSinkWritesHeadingsAndAttributesLinesToTheTracker)
{
    LogCapture oLog;
    CMemoryLogSink oSink;
    // A heading is set between dashes and carries the position of the tracker, as no location was
    // given. The line after it uses the location set just before it, with the path kept whole and
    // the number padded to four digits.
    oSink.m_fn_vHeadingPrintf("Peak %s", "memory usage");
    oSink.m_fn_vSetLocation("src/game/Rider.cpp", 42);
    oSink.m_fn_vLinePrintf("#%04d leak", 1);
    const std::string strText = oLog.m_fn_strText();
    EXPECT_NE(strText.find("ZelMemoryManager.h(0061):   --- Peak memory usage --- \n"), std::string::npos) << strText;
    EXPECT_NE(strText.find("src/game/Rider.cpp(0042):  #0001 leak\n"), std::string::npos) << strText;
}

namespace {

// Kept outside the reporter, so that the counts can be read after it was deleted. It has to
// outlive the reporter, whose destructor writes to it.
struct SReporterEvents
{
    int m_iStarted = 0;
    int m_iStopped = 0;
    int m_iDeleted = 0;
};

class SWatchedReporter : public CMemoryReporter
{
public:
    explicit SWatchedReporter(SReporterEvents* _poEvents) : m_poEvents(_poEvents) {}
    ~SWatchedReporter() override { ++m_poEvents->m_iDeleted; }
    bool m_fn_bStart() override
    {
        ++m_poEvents->m_iStarted;
        return true;
    }
    void m_fn_vStop() override { ++m_poEvents->m_iStopped; }

private:
    SReporterEvents* m_poEvents;
};

} // namespace

TEST(ZelMemoryManagerReporter, InstallingAReporterRetiresThePreviousOne)
{
    SReporterEvents oFirst;
    SReporterEvents oSecond;
    ZelMemoryManager_fnSetReporter(new SWatchedReporter(&oFirst));
    EXPECT_EQ(oFirst.m_iStarted, 1);
    // Null does not remove the current reporter: it stays installed until another takes its place
    // or the release comes.
    ZelMemoryManager_fnSetReporter(nullptr);
    EXPECT_EQ(oFirst.m_iDeleted, 0);

    // The setter owns what it is given. It stops and deletes the old reporter, so the test does
    // not delete either one, and it starts the new one.
    ZelMemoryManager_fnSetReporter(new SWatchedReporter(&oSecond));
    EXPECT_EQ(oFirst.m_iStopped, 1);
    EXPECT_EQ(oFirst.m_iDeleted, 1);
    EXPECT_EQ(oSecond.m_iStarted, 1);
    // SWatchedReporter does not override the name, so this is the default of the base class.
    EXPECT_STREQ(ZelMemoryManager_fnGetReporter()->m_fn_szGetLogFileName(), "data\\memory.log");

    // Deletes the installed reporter and clears the pointer, while oSecond is still alive to count
    // it.
    ZelMemoryManager_fnRelease();
    EXPECT_EQ(oSecond.m_iDeleted, 1);
    EXPECT_EQ(ZelMemoryManager_fnGetReporter(), nullptr);
}
