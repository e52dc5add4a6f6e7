// Tables: the stable sort that refines the previous order, the shuffle, the index maps that
// follow added and deleted rows, the count array and the registry of subsets.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

// Checks how a table keeps its sorted order, counts and registered children in step with its rows.
// The fixture builds a database with one table and keeps a pointer to that table, which the
// database owns. Tests fill rows through m_fn_vAddRows, sort or delete, then read the order back
// as a list of row indices by sorted position. A row can be addressed by index, which shifts when
// earlier rows are deleted, or by key, which stays with the row; mixing the two up is the easiest
// mistake here.
class TableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order of the columns fixes the ids that the tests pass: 1 is a, 2 is b and 3 is f.
        // Inserting a column in front would shift them all.
        fnBuildDatabase(m_oDatabase, {{"DYN_rider", 1, {{"IDrider", EDATATYPE_Int}, {"a", EDATATYPE_Int}, {"b", EDATATYPE_String}, {"f", EDATATYPE_Float}}}});
        m_poTable = m_oDatabase.GetTableData(0);
    }
    // One row per value pair, in order.
    void m_fn_vAddRows(const std::vector<std::pair<int, const char*>>& _oRows)
    {
        for (const auto& [iA, szB] : _oRows)
        {
            // The row is added before its values are set, so whatever the table does on adding
            // cannot depend on them.
            const int iRow = m_poTable->AddRow(EROW_Index);
            m_poTable->GetColumn(1)->iSet(iRow, iA);
            m_poTable->GetColumn(2)->szSet(iRow, szB);
        }
    }
    std::vector<int> m_fn_oSortedOrder() const
    {
        std::vector<int> oOrder;
        for (int s = 0; s < m_poTable->GetNumRows(); ++s)
            oOrder.push_back(m_poTable->GetIndexFromSorted(s));
        return oOrder;
    }

    DBS_CDatabaseData m_oDatabase{nullptr};
    DBS_CTableData* m_poTable = nullptr;
};

TEST_F(TableTest, SortingAnEmptyTableKeepsTheDirection)
{
    m_poTable->SortByColumn(1, -1);
    EXPECT_TRUE(m_poTable->IsSorted());
    EXPECT_EQ(m_poTable->GetSortDirection(), -1);
    EXPECT_TRUE(m_fn_oSortedOrder().empty());
}

// Sorting by b and then by a must leave rows with equal a in the order of b. From {1, 3, 0, 2, 4}
// the sort by b gives {3, 2, 0, 1, 4}, and the sort by a then gives {3, 1, 2, 0, 4}. The
// descending sort swaps the groups but keeps the order inside them, so it is not the ascending
// order reversed.
TEST_F(TableTest, ASortRefinesThePreviousOrder)
{
    m_fn_vAddRows({{2, "y"}, {1, "z"}, {2, "x"}, {1, "x"}, {2, "z"}});
    m_poTable->SortByColumn(1, 1);
    // Equal values keep row order on the first sort.
    EXPECT_EQ(m_fn_oSortedOrder(), (std::vector<int>{1, 3, 0, 2, 4}));
    m_poTable->SortByColumnName("b", 1);
    m_poTable->SortByColumnName("a", 1);
    EXPECT_EQ(m_fn_oSortedOrder(), (std::vector<int>{3, 1, 2, 0, 4}));
    m_poTable->SortByColumnName("a", -1);
    EXPECT_EQ(m_fn_oSortedOrder(), (std::vector<int>{2, 0, 4, 3, 1}));
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(m_poTable->GetSortedFromIndex(m_poTable->GetIndexFromSorted(s)), s);
}

// A NaN compares false with everything, so the comparison is no proper ordering and a careless
// sort could lose or repeat rows. Where the rows end up is left open; what counts is that each
// index from 0 to 39 occurs once.
TEST_F(TableTest, FloatsThatDoNotOrderLeaveAValidPermutation)
{
    for (int i = 0; i < 40; ++i)
    {
        const int iRow = m_poTable->AddRow(EROW_Index);
        // Rows 0, 3, 6 and so on up to 39 get a NaN, which makes 14 of the 40, spread between
        // falling ordinary values.
        m_poTable->GetColumn(3)->fSet(iRow, i % 3 == 0 ? std::nanf("") : static_cast<float>(40 - i));
    }
    m_poTable->SortByColumn(3, 1);
    std::vector<int> oOrder = m_fn_oSortedOrder();
    std::sort(oOrder.begin(), oOrder.end());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(oOrder[i], i);
}

TEST_F(TableTest, TwoShufflesInOneSecondGiveTheSamePermutation)
{
    DBS_CDatabaseData oOther(nullptr);
    fnBuildDatabase(oOther, {{"DYN_rider", 1, {{"IDrider", EDATATYPE_Int}}}});
    for (int i = 0; i < 50; ++i)
    {
        m_poTable->AddRow(EROW_Index);
        oOther.GetTableData(0)->AddRow(EROW_Index);
    }
    // The seed is the time in seconds: retry when the second turned between the shuffles.
    for (int iAttempt = 0; iAttempt < 5; ++iAttempt)
    {
        // Both tables go back to row order before each attempt. A sort starts from the previous
        // order, so after an attempt that straddled two seconds the tables would otherwise shuffle
        // different orders.
        m_poTable->ClearSort();
        oOther.GetTableData(0)->ClearSort();
        const std::time_t iBefore = std::time(nullptr);
        m_poTable->Sort(nullptr, DBS_CTable::SORT_RANDOM);
        oOther.GetTableData(0)->Sort(nullptr, DBS_CTable::SORT_RANDOM);
        // If the second turned, the two seeds may differ, and the attempt says nothing either way.
        if (std::time(nullptr) != iBefore)
            continue;
        std::vector<int> oOtherOrder;
        for (int s = 0; s < 50; ++s)
            oOtherOrder.push_back(oOther.GetTableData(0)->GetIndexFromSorted(s));
        EXPECT_EQ(m_fn_oSortedOrder(), oOtherOrder);
        std::vector<int> oIdentity(50);
        for (int i = 0; i < 50; ++i)
            oIdentity[i] = i;
        // Without this, a shuffle that leaves the rows where they were would pass the comparison
        // above.
        EXPECT_NE(oOtherOrder, oIdentity);
        EXPECT_EQ(m_poTable->GetSortDirection(), DBS_CTable::SORT_RANDOM);
        return;
    }
    FAIL() << "the clock kept turning";
}

// Values 5, 1, 3 sort to {1, 2, 0}. The new row has index 3 and the smallest value, 0, yet takes
// the last position: adding a row extends the order and does not sort again.
TEST_F(TableTest, AnAddedRowGoesLastInTheSortedOrder)
{
    m_fn_vAddRows({{5, ""}, {1, ""}, {3, ""}});
    m_poTable->SortByColumn(1, 1);
    m_fn_vAddRows({{0, ""}});
    EXPECT_EQ(m_fn_oSortedOrder(), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(m_poTable->GetSortedFromIndex(3), 3);
}

TEST_F(TableTest, DeletedRowsLeaveTheSurvivorsInTheirSortedOrder)
{
    m_fn_vAddRows({{3, ""}, {2, ""}, {4, ""}, {1, ""}});
    m_poTable->SortByColumn(1, 1);
    ASSERT_EQ(m_fn_oSortedOrder(), (std::vector<int>{3, 1, 0, 2}));
    m_poTable->DeleteRow(1, EROW_Index);
    m_poTable->DeleteNow();
    // Taking index 1 out of {3, 1, 0, 2} leaves {3, 0, 2}. The rows behind the deleted one move
    // down by one index, so 3 becomes 2 and 2 becomes 1.
    EXPECT_EQ(m_fn_oSortedOrder(), (std::vector<int>{2, 0, 1}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_poTable->GetIndexFromSorted(m_poTable->GetSortedFromIndex(i)), i);
}

// The rows are counted up to 5, 6, 7 and 8. Key 2 is the row at index 1, so its 6 disappears and
// the 7 moves to index 1, while key 4 still finds its 8 although its row is now at index 2.
TEST_F(TableTest, CountsFollowTheirRowsThroughDeletion)
{
    m_fn_vAddRows({{0, ""}, {0, ""}, {0, ""}, {0, ""}});
    m_poTable->InitCount();
    for (int i = 0; i < 4; ++i)
        for (int n = 0; n < 5 + i; ++n)
            m_poTable->IncCount(i, EROW_Index);
    m_poTable->DeleteRow(2, EROW_Key);
    m_poTable->DeleteNow();
    EXPECT_EQ(m_poTable->GetCount(0, EROW_Index), 5);
    EXPECT_EQ(m_poTable->GetCount(1, EROW_Index), 7);
    EXPECT_EQ(m_poTable->GetCount(4, EROW_Key), 8);
    m_fn_vAddRows({{0, ""}});
    // The row added after the deletion must start at zero and not inherit a count left behind at
    // index 3.
    EXPECT_EQ(m_poTable->GetCount(3, EROW_Index), 0);
}

TEST_F(TableTest, CountsOfRowsThatDoNotExistAreReportedAndReadZero)
{
    m_fn_vAddRows({{0, ""}});
    LogCapture oLog;
    EXPECT_EQ(m_poTable->GetCount(0, EROW_Index), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Count array not initialized !"));
    m_poTable->InitCount();
    EXPECT_EQ(m_poTable->GetCount(9, EROW_Key), 0);
    EXPECT_EQ(m_poTable->IncCount(5, EROW_Index), 0);
    // Row 0 exists, but EROW_Sum is no way to address a single row, so the call is refused like
    // one for a missing row.
    EXPECT_EQ(m_poTable->IncCount(0, EROW_Sum), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("wrong row key"));
}

TEST_F(TableTest, SortedPositionsOfAnUnsortedTableAreReported)
{
    m_fn_vAddRows({{0, ""}});
    LogCapture oLog;
    EXPECT_EQ(m_poTable->GetIndexFromSorted(0), -1);
    EXPECT_EQ(m_poTable->GetSortedFromIndex(0), -1);
    EXPECT_TRUE(oLog.m_fn_bContains("table is not sorted"));
    // The table has columns 0 to 3. A sort by an unknown column is reported and must not mark the
    // table as sorted.
    m_poTable->SortByColumn(7, 1);
    EXPECT_FALSE(m_poTable->IsSorted());
    EXPECT_TRUE(oLog.m_fn_bContains("wrong column id 7"));
}

// A table that records what its parent tells it.
class CProbeChild : public DBS_CTableData
{
public:
    CProbeChild() : DBS_CTableData(nullptr) {}
    void OnRowAdded() override { ++m_iRowsAdded; }
    void OnDeleteNow() override { ++m_iDeletions; }
    // Counts a call only when it asks for a new selection, so the test also checks which argument
    // NotifyReload passes on.
    void Resync(bool _bReselect) override { m_iReloads += _bReselect ? 1 : 0; }
    void Detach() override { m_bDetached = true; }
    int m_iRowsAdded = 0;
    int m_iDeletions = 0;
    int m_iReloads = 0;
    bool m_bDetached = false;
};

TEST_F(TableTest, RegisteredSubsetsHearOfEveryChangeOfTheirParent)
{
    // The parent is given the addresses of these elements, so the vector gets its full size here
    // and must not grow later.
    std::vector<CProbeChild> oChildren(17);
    for (CProbeChild& roChild : oChildren)
        m_poTable->AddChild(&roChild);
    m_poTable->RemoveChild(&oChildren[3]);
    CProbeChild oLate;
    m_poTable->AddChild(&oLate);
    // 17 registered, one removed and one added gives 17 again.
    EXPECT_EQ(m_poTable->GetNumChildren(), 17);

    m_fn_vAddRows({{1, ""}, {2, ""}});
    m_poTable->DeleteRow(1, EROW_Key);
    m_poTable->DeleteNow();
    m_poTable->NotifyReload();
    EXPECT_EQ(oChildren[0].m_iRowsAdded, 2);
    EXPECT_EQ(oChildren[16].m_iDeletions, 1);
    EXPECT_EQ(oLate.m_iReloads, 1);
    EXPECT_EQ(oChildren[3].m_iRowsAdded, 0);

    LogCapture oLog;
    m_poTable->RemoveChild(&oChildren[3]);
    EXPECT_TRUE(oLog.m_fn_bContains("could not find child to delete"));

    // The children are locals and the database is a fixture member that outlives them, so it is
    // cleared while they still exist and can be told. The removed child 3 must hear nothing of it.
    m_oDatabase.Clear();
    EXPECT_TRUE(oChildren[0].m_bDetached);
    EXPECT_TRUE(oLate.m_bDetached);
    EXPECT_FALSE(oChildren[3].m_bDetached);
}

} // namespace
