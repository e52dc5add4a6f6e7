// Table data: keys and their reuse, adding rows with new or given keys, two-phase deletion,
// row copies, row designations and the hooks that record changes.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a table keeps its rows, its keys and its records of changes in agreement, using a
// small team table that is built anew for each test. Tests add rows through the fixture's helper
// or write columns directly, then delete, copy, sort or rebuild, and compare the resulting keys,
// row positions and cell values. A row's position and its key are separate: positions shift when
// deleted rows are removed, while the remaining rows keep their keys. Deletion has two phases,
// DeleteRow to mark and DeleteNow to remove, so where a test checks between or after them matters.
class TableDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests address columns by this order: 0 is the key, 1 the name, 2 an integer, 3 a
        // local float and 4 an integer list. Moving a column here changes what their numbers mean.
        fnBuildDatabase(m_oDatabase, {{"DYN_team", 1,
                                       {{"IDteam", EDATATYPE_Int},
                                        {"gene_sz_name", EDATATYPE_String},
                                        {"gene_i_value", EDATATYPE_Int},
                                        {"local_f_cache", EDATATYPE_Float},
                                        {"gene_li_list", EDATATYPE_ListInt}}}});
        m_poTable = m_oDatabase.GetTableData(0);
    }
    int m_fn_iAdd(const char* _szName, int _iKey = 0)
    {
        // Key 0 asks the table to choose a key. The result is a row index, or -1 when the key is
        // refused, and then there is no row to name.
        const int iRow = m_poTable->AddRow(EROW_Index, _iKey);
        if (iRow >= 0)
            m_poTable->GetColumn(1)->szSet(iRow, _szName);
        return iRow;
    }
    // Lists the keys in row order, so comparing the result checks the position of the rows as well
    // as which keys exist.
    std::vector<int> m_fn_oKeys() const
    {
        std::vector<int> oKeys;
        for (int i = 0; i < m_poTable->GetNumRows(); ++i)
            oKeys.push_back(m_poTable->GetKeyFromIndex(i));
        return oKeys;
    }

    DBS_CDatabaseData m_oDatabase{nullptr};
    DBS_CTableData* m_poTable = nullptr;
};

TEST_F(TableDataTest, RowsWithoutKeyTakeTheNextKeys)
{
    for (const char* szName : {"a", "b", "c"})
        m_fn_iAdd(szName);
    EXPECT_EQ(m_fn_oKeys(), (std::vector<int>{1, 2, 3}));
    for (int iKey = 1; iKey <= 3; ++iKey)
        EXPECT_EQ(m_poTable->GetIndexFromKey(iKey), iKey - 1);
    // The designation given to AddRow also decides what it returns: here the new key, 4, where
    // EROW_Index would give the row index, 3.
    EXPECT_EQ(m_poTable->AddRow(EROW_Key), 4);
}

TEST_F(TableDataTest, AFreedKeyIsGivenToTheNextRow)
{
    for (const char* szName : {"a", "b", "c"})
        m_fn_iAdd(szName);
    m_poTable->DeleteRow(2, EROW_Key);
    m_poTable->DeleteNow();
    // Removing key 2 closes the gap, so "c" moves from index 2 to 1 but is still found by key 3.
    // The next row is appended at index 2 and takes the freed key, giving the key order 1, 3, 2.
    EXPECT_EQ(m_poTable->GetIndexFromKey(3), 1);
    EXPECT_STREQ(m_poTable->GetColumn(1)->szGet(1), "c");
    EXPECT_EQ(m_fn_iAdd("d"), 2);
    EXPECT_EQ(m_fn_oKeys(), (std::vector<int>{1, 3, 2}));
}

TEST_F(TableDataTest, DeletingTheLastKeyLowersItToTheNextKeyInUse)
{
    for (const char* szName : {"a", "b", "c", "d"})
        m_fn_iAdd(szName);
    m_poTable->DeleteRow(3, EROW_Key);
    m_poTable->DeleteRow(4, EROW_Key);
    // The last key already drops at marking, before DeleteNow: with 3 and 4 both marked, the
    // highest key in use is 2, and the next row gets 3.
    EXPECT_EQ(m_poTable->GetLastKey(), 2);
    m_poTable->DeleteNow();
    EXPECT_EQ(m_poTable->AddRow(EROW_Key), 3);
}

TEST_F(TableDataTest, AGivenKeyGrowsTheKeyMapAndHolesAreStillFilled)
{
    for (const char* szName : {"a", "b", "c"})
        m_fn_iAdd(szName);
    EXPECT_EQ(m_fn_iAdd("far", 1000), 3);
    EXPECT_EQ(m_poTable->GetLastKey(), 1000);
    EXPECT_EQ(m_poTable->GetIndexFromKey(1000), 3);
    // The new row takes 4, the lowest free key, and not 1001, although the last key is 1000.
    EXPECT_EQ(m_poTable->AddRow(EROW_Key), 4);
}

TEST_F(TableDataTest, KeysOutsideTheTableAreNotKeys)
{
    m_fn_iAdd("a");
    // These are zero, a negative key, the first unused key and one far beyond the single row's
    // key; the lookup must answer false for all of them.
    for (int iKey : {0, -1, 2, 1 << 30})
        EXPECT_FALSE(m_poTable->IsKey(iKey)) << iKey;
    EXPECT_TRUE(m_poTable->IsKey(1));
}

TEST_F(TableDataTest, KeysThatCannotNameANewRowAreRefusedBeforeAnythingChanges)
{
    m_fn_iAdd("a");
    LogCapture oLog;
    // One key is in use, one is negative and one is just above the maximum. The row counts of both
    // the table and a column are checked afterwards, because a refusal must not leave a half-added
    // row.
    for (int iKey : {1, -5, DBS_MAX_KEY + 1})
        EXPECT_EQ(m_fn_iAdd("refused", iKey), -1) << iKey;
    EXPECT_EQ(m_poTable->GetNumRows(), 1);
    EXPECT_EQ(m_poTable->GetColumn(1)->GetNumRows(), 1);
    EXPECT_STREQ(m_poTable->GetColumn(1)->szGet(0), "a");
    EXPECT_TRUE(oLog.m_fn_bContains("key 1 is already used"));
}

TEST_F(TableDataTest, AMarkedRowReadsDeletedUntilDeleteNow)
{
    m_fn_iAdd("a");
    m_fn_iAdd("b");
    m_poTable->GetColumn(2)->iSet(0, 77);
    m_poTable->GetColumn(4)->SetListSize(0, 2);
    m_poTable->GetColumn(4)->iListSet(0, 1, 9);
    m_poTable->DeleteRow(0, EROW_Index);
    // Between the two phases the row still occupies its index and counts in GetNumRows, but its
    // cells read as empty and its key is no longer found. The list keeps its size of 2 while its
    // elements read 0.
    EXPECT_TRUE(m_poTable->IsRowDeleted(0));
    EXPECT_EQ(m_poTable->GetColumn(0)->iGet(0), -1);
    EXPECT_STREQ(m_poTable->GetColumn(1)->szGet(0), "");
    EXPECT_EQ(m_poTable->GetColumn(2)->iGet(0), 0);
    EXPECT_EQ(m_poTable->GetColumn(4)->GetListSize(0), 2);
    EXPECT_EQ(m_poTable->GetColumn(4)->iListGet(0, 1), 0);
    EXPECT_FALSE(m_poTable->IsKey(1));
    EXPECT_EQ(m_poTable->GetNumRows(), 2);

    LogCapture oLog;
    // Marking the same row twice must count it once, otherwise the number of rows to be deleted
    // would no longer match the rows marked.
    m_poTable->DeleteRow(0, EROW_Index);
    EXPECT_EQ(m_poTable->GetNumRowsToBeDeleted(), 1);
    m_poTable->DeleteNow();
    EXPECT_EQ(m_poTable->GetNumRows(), 1);
    EXPECT_STREQ(m_poTable->GetColumn(1)->szGet(0), "b");
}

TEST_F(TableDataTest, DeletingEveryRowEmptiesTheTable)
{
    for (const char* szName : {"a", "b", "c"})
        m_fn_iAdd(szName);
    // Unlike DeleteRow, this needs no DeleteNow afterwards: the rows are gone at once and keys
    // start again from 1.
    m_poTable->DeleteAllRows();
    EXPECT_EQ(m_poTable->GetNumRows(), 0);
    EXPECT_EQ(m_poTable->GetLastKey(), 0);
    EXPECT_EQ(m_poTable->AddRow(EROW_Key), 1);
}

TEST_F(TableDataTest, RowsWithoutAValidKeyAreDroppedWhenTheKeyMapIsBuilt)
{
    // The rows are made without AddRow and their keys written straight into column 0, so invalid
    // keys can get in. BuildKeyMap then has to sort them out.
    m_poTable->SetNumRows(4);
    const int aiKeys[] = {3, 0, -7, 5};
    for (int i = 0; i < 4; ++i)
    {
        m_poTable->GetColumn(0)->iSet(i, aiKeys[i], true);
        m_poTable->GetColumn(2)->iSet(i, i * 10, true);
    }
    LogCapture oLog;
    m_poTable->BuildKeyMap();
    EXPECT_TRUE(oLog.m_fn_bContains("Wrong Primary key in table DYN_team"));
    EXPECT_EQ(m_fn_oKeys(), (std::vector<int>{3, 5}));
    // The row with key 5 was at index 3 with the value 30. It now sits at index 1 with that value,
    // so the whole row moved, not just its key. No row is left waiting for DeleteNow.
    EXPECT_EQ(m_poTable->GetColumn(2)->iGet(1), 30);
    EXPECT_EQ(m_poTable->GetNumRowsToBeDeleted(), 0);
    EXPECT_EQ(m_poTable->AddRow(EROW_Key), 1);
}

TEST_F(TableDataTest, OfTwoRowsWithOneKeyOnlyTheLaterStays)
{
    m_poTable->SetNumRows(3);
    const int aiKeys[] = {2, 1, 2};
    for (int i = 0; i < 3; ++i)
    {
        m_poTable->GetColumn(0)->iSet(i, aiKeys[i], true);
        m_poTable->GetColumn(2)->iSet(i, i * 10, true);
    }
    LogCapture oLog;
    m_poTable->BuildKeyMap();
    EXPECT_TRUE(oLog.m_fn_bContains("Wrong Primary key in table DYN_team"));
    // Rows 0 and 2 both claim key 2. Row 0 is dropped, leaving keys 1 and 2, and key 2 leads to
    // the value 20 written in row 2.
    EXPECT_EQ(m_fn_oKeys(), (std::vector<int>{1, 2}));
    DBS_CCell oCell;
    m_poTable->GetCellFromKey(2, 2, oCell);
    EXPECT_EQ(oCell.iGet(), 20);

    // The freed key goes to one new row only.
    m_poTable->DeleteRow(2, EROW_Key);
    m_poTable->DeleteNow();
    EXPECT_EQ(m_poTable->AddRow(EROW_Key), 2);
    EXPECT_EQ(m_fn_oKeys(), (std::vector<int>{1, 2}));
}

TEST_F(TableDataTest, AMissingKeyReadsTheEmptyValueAndWritesNothing)
{
    m_fn_iAdd("a");
    LogCapture oLog;
    DBS_CCell oCell;
    // The cell is still usable after a failed lookup: it reads as empty and a write to it is
    // discarded, so the existing row keeps "a".
    m_poTable->GetCellFromKey(1, 5, oCell);
    EXPECT_STREQ(oCell.szGet(), "");
    oCell.szSet("lost");
    EXPECT_STREQ(m_poTable->GetColumn(1)->szGet(0), "a");
    EXPECT_TRUE(oLog.m_fn_bContains("key (5) does not exist in table DYN_team"));

    // So does a cell of a row or a column that does not exist.
    for (auto [iColumn, iRow] : {std::pair{2, 1}, std::pair{2, -1}, std::pair{9, 0}})
    {
        m_poTable->GetCell(iColumn, iRow, oCell);
        oCell.iSet(55);
        EXPECT_EQ(oCell.iGet(), 0);
    }
    EXPECT_EQ(m_poTable->GetColumn(2)->iGet(0), 0);
}

TEST_F(TableDataTest, AddAndCopyOverwritesTheRowOfAnExistingKey)
{
    m_fn_iAdd("a");
    m_fn_iAdd("b");
    DBS_CDatabaseData oSource(nullptr);
    fnBuildDatabase(oSource, {{"DYN_other", 1, {{"IDother", EDATATYPE_Int}, {"gene_i_value", EDATATYPE_Float}, {"gene_sz_name", EDATATYPE_String}, {"IDteam", EDATATYPE_Int}}}});
    DBS_CTableData* poSource = oSource.GetTableData(0);
    poSource->AddRow(EROW_Index);
    poSource->GetColumn(1)->fSet(0, 12.9f);
    poSource->GetColumn(2)->szSet(0, "copied");
    poSource->GetColumn(3)->iSet(0, 99);

    // Key 2 exists, so its row at index 1 is overwritten and the row count stays 2. Columns are
    // matched by name, not position, and the float 12.9 becomes 12 in the integer column.
    EXPECT_EQ(m_poTable->AddAndCopy(poSource, 0, 2), 1);
    EXPECT_EQ(m_poTable->GetNumRows(), 2);
    EXPECT_STREQ(m_poTable->GetColumn(1)->szGet(1), "copied");
    EXPECT_EQ(m_poTable->GetColumn(2)->iGet(1), 12);
    // The key column keeps the destination's key, even from a same-named source column.
    EXPECT_EQ(m_poTable->GetKeyFromIndex(1), 2);

    // An unused key appends a row with that key, here 7 at index 2. Key 0 lets the table choose,
    // and it takes 3, the lowest free one, rather than 8.
    EXPECT_EQ(m_poTable->AddAndCopy(poSource, 0, 7), 2);
    EXPECT_EQ(m_poTable->GetKeyFromIndex(2), 7);
    EXPECT_EQ(m_poTable->AddAndCopy(poSource, 0, 0), 3);
    EXPECT_EQ(m_poTable->GetKeyFromIndex(3), 3);
}

TEST_F(TableDataTest, ResetRowEmptiesEveryColumnButTheKey)
{
    m_fn_iAdd("a");
    m_poTable->GetColumn(2)->iSet(0, 5);
    m_poTable->GetColumn(3)->fSet(0, 1.5f);
    m_poTable->ResetRow(1, EROW_Key);
    EXPECT_EQ(m_poTable->GetKeyFromIndex(0), 1);
    EXPECT_STREQ(m_poTable->GetColumn(1)->szGet(0), "");
    EXPECT_EQ(m_poTable->GetColumn(2)->iGet(0), 0);
    EXPECT_EQ(m_poTable->GetColumn(3)->fGet(0), 0.0f);
}

// One conversion: a row number read in the first designation and the number expected in the
// second. A failed conversion gives -1 for an index but 0 for a key.
struct SRowCase
{
    int m_iRow;
    EROW m_eFrom;
    EROW m_eTo;
    int m_iExpected;
};

TEST_F(TableDataTest, RowsConvertBetweenDesignations)
{
    for (const char* szName : {"c", "a", "b"})
        m_fn_iAdd(szName);
    // Deleting key 1 and adding "d" gives that key to the last row, so keys and indexes disagree
    // and a conversion that mixes them up is noticed.
    m_poTable->DeleteRow(1, EROW_Key);
    m_poTable->DeleteNow();
    m_fn_iAdd("d");
    m_poTable->SortByColumn(1, 1);
    // Rows: index 0 key 2 "a", index 1 key 3 "b", index 2 key 1 "d"; sorted a, b, d.
    const SRowCase aoCases[] = {
        {2, EROW_Index, EROW_Key, 1},          {3, EROW_Key, EROW_Index, 1},  {1, EROW_Key, EROW_SortedIndex, 2},
        {0, EROW_SortedIndex, EROW_Key, 2},    {2, EROW_Index, EROW_GlobalIndex, 2},
        {4, EROW_Key, EROW_Index, -1},         {4, EROW_Key, EROW_Key, 0},    {-1, EROW_Index, EROW_SortedIndex, -1},
        {1, EROW_Index, EROW_Sum, 0},
    };
    LogCapture oLog;
    for (const SRowCase& roCase : aoCases)
        EXPECT_EQ(m_poTable->GetRow(roCase.m_iRow, roCase.m_eFrom, roCase.m_eTo), roCase.m_iExpected)
            << roCase.m_iRow << " from " << roCase.m_eFrom << " to " << roCase.m_eTo;
}

TEST_F(TableDataTest, ColumnIdsMapBothWays)
{
    // The two IDs are crossed, column 2 having ID 4 and column 4 having ID 2, so that confusing an
    // index with an ID gives a wrong answer.
    m_poTable->SetColumnId(2, 4);
    m_poTable->SetColumnId(4, 2);
    EXPECT_EQ(m_poTable->GetColumnIndexFromId(4), 2);
    EXPECT_EQ(m_poTable->GetColumnId(4), 2);
    // 7 * 256 + 4 is 1796, whose low byte is 4, and it is accepted as column ID 4.
    EXPECT_TRUE(m_poTable->HasColumnId(7 * 256 + 4));
    EXPECT_FALSE(m_poTable->HasColumnId(9));
    LogCapture oLog;
    EXPECT_EQ(m_poTable->GetColumnIndexFromId(5), -1);
    // With true as the second argument a missing column gives -1 without the message; without it
    // the same lookup logs the name.
    EXPECT_EQ(m_poTable->GetColumnIndex("missing", true), -1);
    EXPECT_FALSE(oLog.m_fn_bContains("column not found"));
    EXPECT_EQ(m_poTable->GetColumnIndex("missing"), -1);
    EXPECT_TRUE(oLog.m_fn_bContains("column not found : missing"));
}

TEST_F(TableDataTest, ChangesAreRecordedPerKeyWhileADeltaIsOpen)
{
    m_fn_iAdd("a");
    m_fn_iAdd("b");
    m_fn_iAdd("c");
    m_oDatabase.BeginDelta();
    // Index 1 selects the changes of the delta, index 0 those of synchronisation.
    DBS_CTableDiff& roDiff = *m_poTable->GetDiff(1);
    m_poTable->GetColumn(2)->iSet(0, 5);
    m_poTable->GetColumn(3)->fSet(1, 5.0f);
    m_poTable->DeleteRow(3, EROW_Key);
    m_poTable->DeleteNow();
    // Key 3 is deleted and then given again, so it is recorded as recreated. It counts as modified
    // together with key 1, which makes 2 modified and 0 deleted. The following row has no given
    // key and becomes 4, the one added.
    m_poTable->AddRow(EROW_Index, 3);
    m_poTable->AddRow(EROW_Index);
    EXPECT_EQ(roDiff.GetKeyStatus(1), DBS_EKeyStatus_MODIFIED);
    // A local column is never recorded.
    EXPECT_EQ(roDiff.GetKeyStatus(2), DBS_EKeyStatus_PRESENT);
    EXPECT_EQ(roDiff.GetKeyStatus(3), DBS_EKeyStatus_RECREATED);
    EXPECT_EQ(roDiff.GetKeyStatus(4), DBS_EKeyStatus_ADDED);
    EXPECT_TRUE(roDiff.IsColumnChanged(2));
    EXPECT_FALSE(roDiff.IsColumnChanged(3));
    EXPECT_EQ(roDiff.GetNumAdded(), 1);
    EXPECT_EQ(roDiff.GetNumModified(), 2);
    EXPECT_EQ(roDiff.GetNumDeleted(), 0);
    EXPECT_TRUE(roDiff.IsRowChanged(m_poTable->GetIndexFromKey(1)));
    EXPECT_FALSE(roDiff.IsRowChanged(m_poTable->GetIndexFromKey(2)));
    EXPECT_TRUE(m_poTable->HasChanges(1));

    // A row added and deleted before the changes are taken leaves nothing.
    m_poTable->DeleteRow(4, EROW_Key);
    m_poTable->DeleteNow();
    // Key 4 was added after the delta began, so deleting it returns it to free instead of
    // recording a deletion.
    EXPECT_EQ(roDiff.GetKeyStatus(4), DBS_EKeyStatus_FREE);
    m_poTable->ResetDiff(1);
    EXPECT_FALSE(m_poTable->HasChanges(1));
    EXPECT_EQ(roDiff.GetKeyStatus(3), DBS_EKeyStatus_PRESENT);
}

TEST_F(TableDataTest, NothingIsRecordedOutsideSynchronisationAndDelta)
{
    m_fn_iAdd("a");
    m_poTable->GetColumn(2)->iSet(0, 5);
    // The key status arrays stay empty until recording starts. BeginSynchronize then opens set 0
    // alone, and the change from 5 to 6 leaves set 1 empty.
    EXPECT_EQ(m_poTable->GetDiff(0)->GetKeyStatusArraySize(), 0);
    EXPECT_EQ(m_poTable->GetDiff(1)->GetKeyStatusArraySize(), 0);
    m_oDatabase.BeginSynchronize();
    m_poTable->GetColumn(2)->iSet(0, 6);
    EXPECT_EQ(m_poTable->GetDiff(0)->GetKeyStatus(1), DBS_EKeyStatus_MODIFIED);
    EXPECT_EQ(m_poTable->GetDiff(1)->GetKeyStatusArraySize(), 0);
}

} // namespace
