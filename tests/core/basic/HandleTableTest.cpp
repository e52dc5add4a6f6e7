// The handle table: handles that find their object while it lives, and nothing (with a report
// that says why) once it is gone, for a table of another kind, or for numbers never issued.
#include "core/basic/HandleTable.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

// Counts its destructions, so that a test sees who owns it.
struct SObject
{
    explicit SObject(int _iValue, int* _piDestroyed = nullptr) : m_iValue(_iValue), m_piDestroyed(_piDestroyed) {}
    ~SObject()
    {
        if (m_piDestroyed != nullptr)
            ++*m_piDestroyed;
    }
    int m_iValue;
    int* m_piDestroyed;
};

using OwningTable = Basic_CHandleTable<SObject>;

} // namespace

TEST(HandleTableTest, AHandleFindsItsObjectUntilItIsRemoved)
{
    LogCapture oLog;
    int iDestroyed = 0;
    OwningTable oTable(Basic_eHandleKind_ScriptFile, "object");
    const std::int32_t iFirst = oTable.m_fn_iAdd(std::make_unique<SObject>(1, &iDestroyed));
    const std::int32_t iSecond = oTable.m_fn_iAdd(std::make_unique<SObject>(2, &iDestroyed));
    EXPECT_GT(iFirst, 0);
    EXPECT_GT(iSecond, 0);
    EXPECT_NE(iFirst, iSecond);
    EXPECT_EQ(oTable.m_fn_iGetCount(), 2);
    ASSERT_NE(oTable.m_fn_poGet(iFirst), nullptr);
    EXPECT_EQ(oTable.m_fn_poGet(iFirst)->m_iValue, 1);
    EXPECT_EQ(oTable.m_fn_poFind(iSecond)->m_iValue, 2);

    // Removing hands the object over: it lives until the caller lets it go.
    std::unique_ptr<SObject> poTaken = oTable.m_fn_oRemove(iFirst);
    ASSERT_NE(poTaken, nullptr);
    EXPECT_EQ(poTaken->m_iValue, 1);
    EXPECT_EQ(iDestroyed, 0);
    poTaken.reset();
    EXPECT_EQ(iDestroyed, 1);
    EXPECT_EQ(oTable.m_fn_iGetCount(), 1);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
}

TEST(HandleTableTest, AHandleThatNamesNothingIsReportedWithItsCauseAndRefused)
{
    OwningTable oTable(Basic_eHandleKind_FileBuffer, "buffer");
    OwningTable oOther(Basic_eHandleKind_FileListing, "listing");
    const std::int32_t iStale = oTable.m_fn_iAdd(std::make_unique<SObject>(1));
    oTable.m_fn_oRemove(iStale);
    const std::int32_t iLive = oTable.m_fn_iAdd(std::make_unique<SObject>(2));
    const std::int32_t iForeign = oOther.m_fn_iAdd(std::make_unique<SObject>(3));

    struct SCase
    {
        const char* m_szName;
        std::int32_t m_iHandle;
        const char* m_szCause;
    };
    const SCase aoCases[] = {
        {"none", 0, "none"},
        {"negative", -5, "not a handle"},
        {"stale", iStale, "its object is gone"},
        {"of another table", iForeign, "a handle of another kind"},
        {"a small integer", 1, "not a handle"},
        {"a slot never used", iLive + 7, "never issued"},
    };
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        EXPECT_EQ(oTable.m_fn_poFind(roCase.m_iHandle), nullptr) << roCase.m_szName;
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << roCase.m_szName << ": a probe is quiet";
        EXPECT_EQ(oTable.m_fn_poGet(roCase.m_iHandle), nullptr) << roCase.m_szName;
        EXPECT_EQ(oTable.m_fn_oRemove(roCase.m_iHandle), nullptr) << roCase.m_szName;
        EXPECT_EQ(oLog.m_fn_uiCount(Basic_fnFormat("bad buffer handle %d: %s", roCase.m_iHandle, roCase.m_szCause)), 2u)
            << roCase.m_szName;
    }
    // Refusing a handle changes nothing for the live ones.
    EXPECT_EQ(oTable.m_fn_iGetCount(), 1);
    EXPECT_EQ(oTable.m_fn_poFind(iLive)->m_iValue, 2);
    EXPECT_EQ(oOther.m_fn_poFind(iForeign)->m_iValue, 3);
}

TEST(HandleTableTest, AReusedSlotNeverAnswersToItsOldHandles)
{
    OwningTable oTable(Basic_eHandleKind_NativeMemory, "area");
    std::set<std::int32_t> aiIssued;
    std::vector<std::int32_t> aiOld;
    for (int i = 0; i < 4; ++i)
        aiOld.push_back(oTable.m_fn_iAdd(std::make_unique<SObject>(i)));
    aiIssued.insert(aiOld.begin(), aiOld.end());

    // Many rounds of freeing and taking the same slots: every handle is new, and every handle
    // of an earlier round stays refused.
    for (int iRound = 0; iRound < 100; ++iRound)
    {
        for (std::int32_t iHandle : aiOld)
            ASSERT_NE(oTable.m_fn_oRemove(iHandle), nullptr);
        std::vector<std::int32_t> aiNew;
        for (int i = 0; i < 4; ++i)
            aiNew.push_back(oTable.m_fn_iAdd(std::make_unique<SObject>(iRound * 4 + i)));
        for (std::int32_t iHandle : aiNew)
            EXPECT_TRUE(aiIssued.insert(iHandle).second) << "handle " << iHandle << " issued twice";
        for (std::int32_t iHandle : aiOld)
            EXPECT_EQ(oTable.m_fn_poFind(iHandle), nullptr);
        aiOld = aiNew;
    }
    EXPECT_EQ(oTable.m_fn_iGetCount(), 4);
}

TEST(HandleTableTest, AFullTableRefusesTheNextObjectUntilASlotIsFreed)
{
    LogCapture oLog;
    int iValue = 0;
    // A table that does not own its objects, as self-registering objects use it.
    Basic_CHandleTable<int, int*> oTable(Basic_eHandleKind_MessageTarget, "target");
    std::int32_t iLast = 0;
    for (int i = 0; i < 0xFFFF; ++i)
        iLast = oTable.m_fn_iAdd(&iValue);
    EXPECT_GT(iLast, 0);
    EXPECT_EQ(oTable.m_fn_iGetCount(), 0xFFFF);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));

    EXPECT_EQ(oTable.m_fn_iAdd(&iValue), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("too many target objects"));
    EXPECT_EQ(oTable.m_fn_oRemove(iLast), &iValue);
    const std::int32_t iAgain = oTable.m_fn_iAdd(&iValue);
    EXPECT_GT(iAgain, 0);
    EXPECT_NE(iAgain, iLast);
    EXPECT_EQ(oTable.m_fn_poGet(iAgain), &iValue);
}

TEST(HandleTableTest, ANullObjectGetsNoHandle)
{
    LogCapture oLog;
    OwningTable oTable(Basic_eHandleKind_NetMessage, "message");
    EXPECT_EQ(oTable.m_fn_iAdd(nullptr), 0);
    EXPECT_EQ(oTable.m_fn_iGetCount(), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("null message given a handle"));
}
