// The key statuses of a table difference: every transition from every status, recorded or
// silent (a change received from a peer), with the counts that decide whether there is
// anything to send, and what a reset after sending leaves.
#include "database/TableDiff.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

// Drives one key of a table difference from a chosen start status through one operation and
// compares the resulting status, the counts and the log with a table of expectations. A start
// entry brings a fresh DBS_CTableDiff to the wanted status, a transition entry names the operation
// and what must follow, and fnStart joins the two by status. Two further tests look at the column
// marks and at what Reset leaves behind. The tests share nothing but constant tables, since each
// builds its own difference.
enum class EOp
{
    Add,
    Delete,
    Modify,
};

// Keys 1, 2, 3 and 5 have rows; key 4 has none.
constexpr std::int32_t g_aiKeyToIndex[] = {0, 1, 2, 3, 0, 4};

// Pairs a status with a key that can be in it. FREE and ADDED use key 4, which has no row in
// g_aiKeyToIndex, while the other statuses need a key that starts with a row and use key 1.
struct SStart
{
    DBS_EKeyStatus m_eStatus;
    int m_iKey;
    // Brings the key to the status through recorded changes.
    std::function<void(DBS_CTableDiff&)> m_fnReach;
};

// One entry for each status that a transition starts from. The first entry also serves as the
// fallback of fnStart, so it has to stay a valid start.
const SStart g_aoStarts[] = {
    {DBS_EKeyStatus_FREE, 4, [](DBS_CTableDiff&) {}},
    {DBS_EKeyStatus_PRESENT, 1, [](DBS_CTableDiff&) {}},
    {DBS_EKeyStatus_ADDED, 4, [](DBS_CTableDiff& _roDiff) { _roDiff.AddKey(4, false); }},
    {DBS_EKeyStatus_DELETED, 1, [](DBS_CTableDiff& _roDiff) { _roDiff.DeleteKey(1, false); }},
    {DBS_EKeyStatus_MODIFIED, 1, [](DBS_CTableDiff& _roDiff) { _roDiff.MarkModified(2, 1, false); }},
    {DBS_EKeyStatus_RECREATED, 1,
     [](DBS_CTableDiff& _roDiff) {
         // The deletion has to come first: adding key 1 while its row is still present is reported
         // and leaves it PRESENT, so RECREATED would not be reached.
         _roDiff.DeleteKey(1, false);
         _roDiff.AddKey(1, false);
     }},
};

struct STransition
{
    DBS_EKeyStatus m_eFrom;
    EOp m_eOp;
    // True for a change received from a peer: it alters the rows without counting as something to
    // send. Adding the free key 4 gives ADDED and a count of 1 when recorded, but PRESENT and no
    // count when silent.
    bool m_bSilent;
    DBS_EKeyStatus m_eTo;
    // The three counts are totals after the operation, not differences. A deleted key that is
    // added again leaves 0 added, 0 deleted and 1 modified: the earlier deletion no longer counts,
    // and a recreated key counts as modified.
    int m_iNumAdded;
    int m_iNumDeleted;
    int m_iNumModified;
    // The report the transition makes, or null.
    const char* m_szReport;
};

constexpr STransition g_aoTransitions[] = {
    {DBS_EKeyStatus_FREE, EOp::Add, false, DBS_EKeyStatus_ADDED, 1, 0, 0, nullptr},
    {DBS_EKeyStatus_FREE, EOp::Add, true, DBS_EKeyStatus_PRESENT, 0, 0, 0, nullptr},
    {DBS_EKeyStatus_DELETED, EOp::Add, false, DBS_EKeyStatus_RECREATED, 0, 0, 1, nullptr},
    {DBS_EKeyStatus_PRESENT, EOp::Add, false, DBS_EKeyStatus_PRESENT, 0, 0, 0, "while adding key 1"},
    {DBS_EKeyStatus_MODIFIED, EOp::Add, true, DBS_EKeyStatus_PRESENT, 0, 0, 0, "db internal error"},

    {DBS_EKeyStatus_PRESENT, EOp::Delete, false, DBS_EKeyStatus_DELETED, 0, 1, 0, nullptr},
    {DBS_EKeyStatus_ADDED, EOp::Delete, false, DBS_EKeyStatus_FREE, 0, 0, 0, nullptr},
    {DBS_EKeyStatus_MODIFIED, EOp::Delete, false, DBS_EKeyStatus_DELETED, 0, 1, 0, nullptr},
    {DBS_EKeyStatus_RECREATED, EOp::Delete, false, DBS_EKeyStatus_DELETED, 0, 1, 0, nullptr},
    {DBS_EKeyStatus_DELETED, EOp::Delete, false, DBS_EKeyStatus_DELETED, 0, 1, 0, nullptr},
    {DBS_EKeyStatus_FREE, EOp::Delete, false, DBS_EKeyStatus_FREE, 0, 0, 0, "while deleting key 4"},
    {DBS_EKeyStatus_PRESENT, EOp::Delete, true, DBS_EKeyStatus_FREE, 0, 0, 0, nullptr},
    {DBS_EKeyStatus_MODIFIED, EOp::Delete, true, DBS_EKeyStatus_FREE, 0, 0, 0, nullptr},
    {DBS_EKeyStatus_RECREATED, EOp::Delete, true, DBS_EKeyStatus_FREE, 0, 0, 0, nullptr},

    {DBS_EKeyStatus_PRESENT, EOp::Modify, false, DBS_EKeyStatus_MODIFIED, 0, 0, 1, nullptr},
    {DBS_EKeyStatus_ADDED, EOp::Modify, false, DBS_EKeyStatus_ADDED, 1, 0, 0, nullptr},
    {DBS_EKeyStatus_MODIFIED, EOp::Modify, false, DBS_EKeyStatus_MODIFIED, 0, 0, 1, nullptr},
    {DBS_EKeyStatus_RECREATED, EOp::Modify, false, DBS_EKeyStatus_RECREATED, 0, 0, 1, nullptr},
    {DBS_EKeyStatus_PRESENT, EOp::Modify, true, DBS_EKeyStatus_PRESENT, 0, 0, 0, nullptr},
    {DBS_EKeyStatus_DELETED, EOp::Modify, false, DBS_EKeyStatus_DELETED, 0, 1, 0, "trying to modify deleted data 1"},
    {DBS_EKeyStatus_FREE, EOp::Modify, false, DBS_EKeyStatus_FREE, 0, 0, 0, "trying to modify null data 4"},
};

// Returns the first entry for a status, or the FREE entry if there is none. A status missing from
// g_aoStarts therefore shows up at the caller's check of the reached status, not here.
const SStart& fnStart(DBS_EKeyStatus _eStatus)
{
    for (const SStart& roStart : g_aoStarts)
        if (roStart.m_eStatus == _eStatus)
            return roStart;
    return g_aoStarts[0];
}

TEST(TableDiffTest, EveryTransitionGivesItsStatusAndCounts)
{
    for (const STransition& roCase : g_aoTransitions)
    {
        const SStart& roStart = fnStart(roCase.m_eFrom);
        DBS_CTableDiff oDiff;
        // The last argument is the highest key, not the number of entries: the map has six
        // entries, for keys 0 to 5. Initialising a new difference for each case keeps the counts
        // of one case out of the next.
        oDiff.Init(g_aiKeyToIndex, 5);
        roStart.m_fnReach(oDiff);
        // Confirms the starting point, as the expectations below mean nothing from another status.
        // A failure here ends the whole test, so the remaining transitions do not run.
        ASSERT_EQ(oDiff.GetKeyStatus(roStart.m_iKey), roCase.m_eFrom);

        // The capture starts after the key has reached its status, so that the reports checked
        // below belong to the operation under test.
        LogCapture oLog;
        switch (roCase.m_eOp)
        {
        case EOp::Add: oDiff.AddKey(roStart.m_iKey, roCase.m_bSilent); break;
        case EOp::Delete: oDiff.DeleteKey(roStart.m_iKey, roCase.m_bSilent); break;
        case EOp::Modify: oDiff.MarkModified(3, roStart.m_iKey, roCase.m_bSilent); break;
        }
        const std::string strCase = "from " + std::to_string(roCase.m_eFrom) + " op " +
                                    std::to_string(static_cast<int>(roCase.m_eOp)) + " silent " +
                                    std::to_string(roCase.m_bSilent);
        EXPECT_EQ(oDiff.GetKeyStatus(roStart.m_iKey), roCase.m_eTo) << strCase;
        EXPECT_EQ(oDiff.GetNumAdded(), roCase.m_iNumAdded) << strCase;
        EXPECT_EQ(oDiff.GetNumDeleted(), roCase.m_iNumDeleted) << strCase;
        EXPECT_EQ(oDiff.GetNumModified(), roCase.m_iNumModified) << strCase;
        // A transition with an expected report must log that text; one without must log no
        // assertion at all, so an unexpected report fails even when status and counts are right.
        if (roCase.m_szReport != nullptr)
            EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << strCase;
        else
            EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << strCase << "\n" << oLog.m_fn_strText();
    }
}

TEST(TableDiffTest, OnlyARecordedChangeMarksItsColumn)
{
    DBS_CTableDiff oDiff;
    oDiff.Init(g_aiKeyToIndex, 5);
    // The silent change comes first, because after a recorded one column 2 would be marked anyway
    // and the check would show nothing.
    oDiff.MarkModified(2, 1, true);
    EXPECT_FALSE(oDiff.IsColumnChanged(2));
    oDiff.MarkModified(2, 1, false);
    oDiff.MarkModified(4, 2, false);
    EXPECT_TRUE(oDiff.IsColumnChanged(2));
    EXPECT_TRUE(oDiff.IsColumnChanged(4));
    EXPECT_FALSE(oDiff.IsColumnChanged(3));
}

TEST(TableDiffTest, AResetAfterSendingKeepsTheRowsAndForgetsTheChanges)
{
    DBS_CTableDiff oDiff;
    oDiff.Init(g_aiKeyToIndex, 5);
    oDiff.AddKey(4, false);
    oDiff.DeleteKey(1, false);
    oDiff.MarkModified(2, 2, false);
    // Key 3 is deleted and added again to become RECREATED, so that the reset meets an added, a
    // deleted, a modified and a recreated key at once.
    oDiff.DeleteKey(3, false);
    oDiff.AddKey(3, false);
    // Key 40 lies far above the highest key given to Init, so the difference has to take in keys
    // it was not set up for.
    oDiff.AddKey(40, false);
    ASSERT_TRUE(oDiff.HasChanges());

    oDiff.Reset();
    EXPECT_FALSE(oDiff.HasChanges());
    EXPECT_FALSE(oDiff.IsColumnChanged(2));
    // Indexed by key. Key 0 never had a row and key 1 lost its row, so both are FREE; the modified
    // key 2, the recreated key 3, the added key 4 and the untouched key 5 are PRESENT.
    const DBS_EKeyStatus aeExpected[] = {DBS_EKeyStatus_FREE,    DBS_EKeyStatus_FREE,    DBS_EKeyStatus_PRESENT,
                                         DBS_EKeyStatus_PRESENT, DBS_EKeyStatus_PRESENT, DBS_EKeyStatus_PRESENT};
    for (int iKey = 0; iKey <= 5; ++iKey)
        EXPECT_EQ(oDiff.GetKeyStatus(iKey), aeExpected[iKey]) << "key " << iKey;
    EXPECT_EQ(oDiff.GetKeyStatus(40), DBS_EKeyStatus_PRESENT);
    // The next round starts from there: the recorded rows can change again.
    oDiff.MarkModified(1, 40, false);
    EXPECT_EQ(oDiff.GetKeyStatus(40), DBS_EKeyStatus_MODIFIED);
}

} // namespace
