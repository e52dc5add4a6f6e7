// Subsets: selecting tables, columns and rows of a source database, the three row numberings,
// joins that see only the selection, and a selection that follows its parent's changes.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include "database/Accessor.h"
#include "database/DatabaseSubset.h"
#include "database/TableSubset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace RiderDb;

// Tests on this fixture start from one team and eight riders, so the literal numbers in them can
// be traced by hand. Row r holds rider "Rider" + r with key r + 1 and potential 10 - r: row 5 is
// Rider5, key 6, potential 5. Changing the count or the order here shifts the keys, row numbers
// and totals the tests expect.
class SubsetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnBuild(m_oDatabase);
        m_iTeam = fnAddTeam(m_oDatabase, "Alpha");
        for (int i = 0; i < 8; ++i)
            fnAddRider(m_oDatabase, ("Rider" + std::to_string(i)).c_str(), m_iTeam, 10 - i);
    }

    // The names come back in the table's own column order, so a comparison checks positions as
    // well as membership.
    std::vector<std::string> m_fn_oColumnNames(DBS_CTable& _roTable)
    {
        std::vector<std::string> oNames;
        for (int c = 0; c < _roTable.GetNumColumns(); ++c)
            oNames.emplace_back(_roTable.GetColumnName(c));
        return oNames;
    }

    // The keys of the selected rows, in local order.
    std::vector<int> m_fn_oSelectedKeys(DBS_CTable& _roTable)
    {
        // Taking the base table type lets the same loop read a subset and the table data of a
        // reloaded database.
        std::vector<int> oKeys;
        for (int r = 0; r < _roTable.GetNumRows(); ++r)
            oKeys.push_back(_roTable.GetKeyFromIndex(r));
        return oKeys;
    }

    // Subsets are locals of the test bodies, so they are destroyed before this member and their
    // source outlives them.
    DBS_CDatabaseData m_oDatabase{nullptr};
    int m_iTeam = 0;
};

// Naming a table in the constructor selects it with all its columns, while rows still have to be
// selected one by one or all together. A table that was not selected is answered with null, even
// though the source has it.
TEST_F(SubsetTest, ASubsetBuiltOnATableHasEveryColumnAndNoRow)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase, CYCLIST);
    ASSERT_EQ(oSubset.GetNumTables(), 1);
    DBS_CTableSubset* poRiders = oSubset.GetTableSubset(0);
    EXPECT_EQ(poRiders->GetNumColumns(), 6);
    EXPECT_EQ(poRiders->GetNumRows(), 0);
    EXPECT_EQ(oSubset.GetType(), EDATABASETYPE_Subset);
    EXPECT_EQ(oSubset.GetNumOriginalTables(), 105);
    EXPECT_EQ(oSubset.GetTable(TEAM), nullptr);
}

// SelectTable returns the table's position in the subset, by name or by constant alike. Selecting
// a table again gives back its first position, so DYN_team stays 0 and the count stays 2.
TEST_F(SubsetTest, ATableIsSelectedOnce)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase);
    EXPECT_EQ(oSubset.SelectTable("DYN_team"), 0);
    EXPECT_EQ(oSubset.SelectTable(CYCLIST), 1);
    EXPECT_EQ(oSubset.SelectTable(TEAM), 0);
    EXPECT_EQ(oSubset.SelectTable("DYN_cyclist"), 1);
    EXPECT_EQ(oSubset.GetNumTables(), 2);
    EXPECT_EQ(oSubset.GetTable(CYCLIST), oSubset.GetTableSubset(1));

    LogCapture oLog;
    EXPECT_EQ(oSubset.SelectTable("DYN_nowhere"), -1);
    EXPECT_TRUE(oLog.m_fn_bContains("Could not find table"));
    // CYCLIST_TEAM names a column, so it is reported instead of being taken for its table.
    oSubset.SelectTable(CYCLIST_TEAM);
    EXPECT_TRUE(oLog.m_fn_bContains("this is not a table const"));
    oSubset.SelectAllRows(STATE);
    EXPECT_TRUE(oLog.m_fn_bContains("table not selected"));
}

// Selecting a table by name starts it with its key column alone, unlike the constructor that takes
// a table constant. Later patterns append what is still missing, in table order, and leave the
// columns already there in place.
TEST_F(SubsetTest, ColumnPatternsSelectEachColumnOnce)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase);
    oSubset.SelectTable("DYN_cyclist");
    DBS_CTableSubset* poRiders = oSubset.GetTableSubset(0);
    EXPECT_EQ(m_fn_oColumnNames(*poRiders), (std::vector<std::string>{"IDcyclist"}));
    poRiders->SelectColumns("gene_*");
    EXPECT_EQ(m_fn_oColumnNames(*poRiders),
              (std::vector<std::string>{"IDcyclist", "gene_sz_lastname", "gene_i_potential", "gene_f_total"}));
    poRiders->SelectColumns("*");
    EXPECT_EQ(m_fn_oColumnNames(*poRiders),
              (std::vector<std::string>{"IDcyclist", "gene_sz_lastname", "gene_i_potential", "gene_f_total", "fkIDteam",
                                        "fkIDcyclist_state"}));
    // A join on the subset finds a column by its id, wherever the subset put it.
    poRiders->SelectAllRows();
    // The team column was appended at local position 4, so a join relying on the position in the
    // source table would read another column.
    EXPECT_EQ(oSubset.Join(CYCLIST_TEAM)->iGet(EROW_Index, 0), m_iTeam);

    LogCapture oLog;
    poRiders->SelectColumns("gene_unknown");
    EXPECT_TRUE(oLog.m_fn_bContains("column gene_unknown not found"));
}

// Selecting rows 5, 2 and 5 again gives two local rows: local 0 is table row 5 with key 6, local 1
// is table row 2 with key 3. The repeated row neither moves nor counts twice.
TEST_F(SubsetTest, RowsAreNumberedInSelectionOrder)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase, CYCLIST);
    DBS_CTableSubset* poRiders = oSubset.GetTableSubset(0);
    poRiders->SelectRow(5);
    poRiders->SelectRow(2);
    poRiders->SelectRow(5);
    ASSERT_EQ(poRiders->GetNumRows(), 2);
    EXPECT_EQ(poRiders->GetKeyFromIndex(0), 6);
    EXPECT_EQ(poRiders->GetKeyFromIndex(1), 3);
    EXPECT_EQ(poRiders->GetIndexFromKey(3), 1);
    EXPECT_EQ(poRiders->GetGlobalIndex(1), 2);
    // The same row in two numberings: table row 2 converts to local row 1.
    EXPECT_EQ(poRiders->GetRow(2, EROW_GlobalIndex, EROW_Index), 1);
    EXPECT_TRUE(poRiders->IsKey(6));
    EXPECT_FALSE(poRiders->IsKey(1));
    EXPECT_STREQ(oSubset.Join(CYCLIST_NAME)->szGet(EROW_Index, 0), "Rider5");

    // A key whose row is not selected is reported, and a join by key still reads its row.
    LogCapture oLog;
    EXPECT_STREQ(oSubset.Join(CYCLIST_NAME)->szGet(EROW_Key, 1), "Rider0");
    EXPECT_TRUE(oLog.m_fn_bContains("key not selected 1 in table DYN_cyclist "));
}

TEST_F(SubsetTest, JoinsOnASubsetWriteOnlyTheSelectedRows)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase, CYCLIST);
    DBS_CTableSubset* poRiders = oSubset.GetTableSubset(0);
    poRiders->SelectRow(1);
    poRiders->SelectRow(6);
    oSubset.Join(CYCLIST_POTENTIAL)->iSetAllRows(-4);
    std::vector<int> oPotentials;
    // Read from the table data, not through the subset, so that the six unselected rows are seen
    // to keep their values.
    for (int r = 0; r < 8; ++r)
        oPotentials.push_back(fnRiders(m_oDatabase)->GetColumn(3)->iGet(r));
    EXPECT_EQ(oPotentials, (std::vector<int>{10, -4, 8, 7, 6, 5, -4, 3}));
    // Two selected rows of -4 make -8; the other potentials stay out of the sum.
    EXPECT_EQ(oSubset.Join(CYCLIST_POTENTIAL)->iGet(EROW_Sum, 0), -8);
}

TEST_F(SubsetTest, ARowAddedToTheTableIsNotSelectedUnlessAddedThroughTheSubset)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase, CYCLIST);
    DBS_CTableSubset* poRiders = oSubset.GetTableSubset(0);
    poRiders->SelectRow(0);
    fnAddRider(m_oDatabase, "Outside", m_iTeam);
    EXPECT_EQ(poRiders->GetNumRows(), 1);
    EXPECT_FALSE(poRiders->IsRowSelected(8));
    // The new rider is table row 8 with key 9, and becomes local row 1 once it is selected.
    poRiders->SelectRow(8);
    EXPECT_EQ(poRiders->GetKeyFromIndex(1), 9);

    // Far more rows than the selection arrays first held.
    for (int i = 0; i < 100; ++i)
        fnAddRider(m_oDatabase, "More", m_iTeam);
    // The table holds 109 rows by now, so the new one gets key 110. Being added through the
    // subset, it is also selected at once, as local row 2.
    const int iLocal = poRiders->AddRow(EROW_Index, 0);
    EXPECT_EQ(iLocal, 2);
    EXPECT_EQ(poRiders->GetNumRows(), 3);
    EXPECT_EQ(poRiders->GetKeyFromIndex(2), 110);
    EXPECT_EQ(fnRiders(m_oDatabase)->GetNumRows(), 110);
}

TEST_F(SubsetTest, ClearEmptiesTheRowsAndKeepsTheColumns)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase);
    oSubset.SelectTable("DYN_cyclist");
    oSubset.SelectTable("DYN_team");
    oSubset.SelectColumn(CYCLIST_TEAM);
    oSubset.SelectAllRows(CYCLIST);
    oSubset.SelectAllRows(TEAM);
    // Clear drops the row selection alone: both tables stay at their positions and the added team
    // column stays selected.
    oSubset.Clear();
    EXPECT_EQ(oSubset.GetTableSubset(0)->GetNumRows(), 0);
    EXPECT_EQ(oSubset.GetTableSubset(1)->GetNumRows(), 0);
    EXPECT_EQ(m_fn_oColumnNames(*oSubset.GetTableSubset(0)), (std::vector<std::string>{"IDcyclist", "fkIDteam"}));
}

TEST_F(SubsetTest, SortingThroughTheSubsetOrdersItsSelectedRows)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase, CYCLIST);
    DBS_CTableSubset* poRiders = oSubset.GetTableSubset(0);
    for (int r : {1, 6, 3})
        poRiders->SelectRow(r);
    // Potentials 9, 4 and 7: ascending, the rider of local index 1 comes first.
    oSubset.Join(CYCLIST_POTENTIAL)->Sort(1);
    // Sorted positions map to local rows 1, 2, 0, for potentials 4, 7, 9. The local numbering
    // itself does not change; the order is a third numbering beside the local and table ones.
    EXPECT_EQ(poRiders->GetIndexFromSorted(0), 1);
    EXPECT_EQ(poRiders->GetIndexFromSorted(2), 0);
    EXPECT_EQ(poRiders->GetSortedFromIndex(2), 1);
    EXPECT_EQ(oSubset.Join(CYCLIST_POTENTIAL)->iGet(EROW_SortedIndex, 1), 7);
    // A row added through the subset goes last.
    const int iLocal = poRiders->AddRow(EROW_Index, 0);
    EXPECT_EQ(poRiders->GetSortedFromIndex(iLocal), 3);
}

// Rows 6, 1 and 4 have keys 7, 2 and 5. Once local row 1 is gone, the rest reads 5, 7 and not 7,
// 5, so local indices kept from before a deletion may point to another row.
TEST_F(SubsetTest, DeletedRowsLeaveTheSelectionWhichIsNumberedAgainInTableOrder)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase, CYCLIST);
    DBS_CTableSubset* poRiders = oSubset.GetTableSubset(0);
    for (int r : {6, 1, 4})
        poRiders->SelectRow(r);
    poRiders->DeleteRow(1, EROW_Index);
    poRiders->DeleteNow();
    EXPECT_EQ(fnRiders(m_oDatabase)->GetNumRows(), 7);
    EXPECT_EQ(m_fn_oSelectedKeys(*poRiders), (std::vector<int>{5, 7}));
    // Deleted in the table data directly: the subset follows too.
    fnRiders(m_oDatabase)->DeleteRow(5, EROW_Key);
    fnRiders(m_oDatabase)->DeleteNow();
    EXPECT_EQ(m_fn_oSelectedKeys(*poRiders), (std::vector<int>{7}));
    // The table's remaining keys are 1, 3, 4, 6, 7, 8, which puts key 7 at row 4.
    EXPECT_EQ(poRiders->GetGlobalIndex(0), 4);
    // Called on the subset, this deletes its one selected row from the table, taking it from 6
    // rows to 5.
    poRiders->DeleteAllRows();
    EXPECT_EQ(poRiders->GetNumRows(), 0);
    EXPECT_EQ(fnRiders(m_oDatabase)->GetNumRows(), 5);
}

TEST_F(SubsetTest, AReloadedTableIsSelectedAgainWhenItWasSelectedWhole)
{
    DBS_CDatabaseSubset oWhole(nullptr, &m_oDatabase, CYCLIST);
    oWhole.GetTableSubset(0)->SelectAllRows();
    DBS_CDatabaseSubset oPart(nullptr, &m_oDatabase, CYCLIST);
    oPart.GetTableSubset(0)->SelectRow(0);
    ASSERT_TRUE(m_oDatabase.Save("Riders.cdb", false));
    fnAddRider(m_oDatabase, "Extra", m_iTeam);
    // A row added directly is not selected by itself, so without this line the subset would no
    // longer hold the whole table when the load comes. The file has eight riders, hence 8 rows
    // afterwards, while the partial selection ends up empty.
    oWhole.GetTableSubset(0)->SelectRow(8);
    ASSERT_TRUE(m_oDatabase.Load("Riders.cdb"));
    EXPECT_EQ(oWhole.GetTableSubset(0)->GetNumRows(), 8);
    EXPECT_EQ(oPart.GetTableSubset(0)->GetNumRows(), 0);
}

TEST_F(SubsetTest, ASubsetSavesItsSelection)
{
    DBS_CDatabaseSubset oSubset(nullptr, &m_oDatabase);
    oSubset.SelectTable("DYN_cyclist");
    DBS_CTableSubset* poRiders = oSubset.GetTableSubset(0);
    poRiders->SelectColumns("gene_sz_lastname");
    poRiders->SelectRow(7);
    poRiders->SelectRow(3);
    ASSERT_TRUE(oSubset.Save("Selection.cdb", false));
    DBS_CDatabaseData oRead(nullptr);
    ASSERT_TRUE(oRead.Load("Selection.cdb"));
    ASSERT_EQ(oRead.GetNumTables(), 1);
    EXPECT_EQ(oRead.GetTableData(0)->GetNumColumns(), 2);
    // The rows are written in selection order and keep their keys: rows 7 and 3 come back as keys
    // 8 and 4.
    EXPECT_EQ(m_fn_oSelectedKeys(*oRead.GetTableData(0)), (std::vector<int>{8, 4}));
    EXPECT_STREQ(oRead.Join(CYCLIST_NAME)->szGet(EROW_Key, 4), "Rider3");
}

// The inner subset takes its row numbers from the outer one, yet a row added through it goes into
// the table data and is selected in the inner subset alone. The outer selection still has 8 rows,
// without keys 9 and 10.
TEST_F(SubsetTest, ASubsetOfASubsetFollowsTheTableData)
{
    DBS_CDatabaseSubset oOuter(nullptr, &m_oDatabase, CYCLIST);
    oOuter.GetTableSubset(0)->SelectAllRows();
    auto poInner = std::make_unique<DBS_CDatabaseSubset>(nullptr, &oOuter, CYCLIST);
    DBS_CTableSubset* poInnerRiders = poInner->GetTableSubset(0);
    poInnerRiders->SelectRow(2);
    EXPECT_EQ(poInnerRiders->GetKeyFromIndex(0), 3);
    fnAddRider(m_oDatabase, "Late", m_iTeam);
    EXPECT_EQ(poInnerRiders->AddRow(EROW_Index, 0), 1);
    EXPECT_EQ(poInnerRiders->GetKeyFromIndex(1), 10);
    EXPECT_EQ(oOuter.GetTableSubset(0)->GetNumRows(), 8);
    // Held by pointer so that it can be destroyed mid-test: the table data must then count the
    // outer subset as its one remaining child.
    poInner.reset();
    EXPECT_EQ(fnRiders(m_oDatabase)->GetNumChildren(), 1);
}

TEST(SubsetLifetime, ASubsetWhoseSourceIsGoneAnswersNothing)
{
    auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    fnBuild(*poDatabase);
    fnAddRider(*poDatabase, "Gone", fnAddTeam(*poDatabase, "Team"));
    DBS_CDatabaseSubset oSubset(nullptr, poDatabase.get(), CYCLIST);
    oSubset.GetTableSubset(0)->SelectAllRows();
    // Detached while the source still exists. From here on, reads give an empty string and
    // selections give -1.
    oSubset.DetachSource();
    poDatabase.reset();
    LogCapture oLog;
    EXPECT_STREQ(oSubset.Join(CYCLIST_NAME)->szGet(EROW_Index, 0), "");
    EXPECT_EQ(oSubset.SelectTable(TEAM), -1);
    EXPECT_TRUE(oLog.m_fn_bContains("no parent table"));
}

} // namespace
