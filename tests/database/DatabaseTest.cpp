// Databases: tables by name, position and constant, cells through text paths, copies.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Exercises the in-memory database on two small linked tables, where a rider's foreign key names a
// team, and reaches the same cells by position, by packed constant and by text path. SetUp
// rebuilds both tables before each fixture test, so a test may write or clear freely. Rows are
// addressed by zero-based index or by key; keys are handed out from 1, so key 2 is index 1. Where
// a report is checked, a LogCapture is created ahead of the failing calls. The last test needs no
// fixture and covers the array and string helpers.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ids 12 and 55 differ from positions 0 and 1, so code that confuses the two fails.
        fnBuildDatabase(m_oDatabase, {{"DYN_cyclist", 12, {{"IDcyclist", EDATATYPE_Int}, {"fkIDteam", EDATATYPE_Int}, {"gene_sz_name", EDATATYPE_String}, {"gene_lf_marks", EDATATYPE_ListFloat}}},
                                      {"DYN_team", 55, {{"IDteam", EDATATYPE_Int}, {"gene_sz_name", EDATATYPE_String}, {"gene_b_pro", EDATATYPE_Bool}, {"gene_i_money", EDATATYPE_Int}}}});
        m_oDatabase.SetName("DATABASE_TEST");
        DBS_CTableData* poTeams = m_oDatabase.GetTableData(1);
        for (int i = 0; i < 3; ++i)
            poTeams->AddRow(EROW_Index);
        // Index 2 is the team with key 3, the one the rider below refers to.
        poTeams->GetColumn(1)->szSet(2, "Vazu");
        poTeams->GetColumn(2)->iSet(2, 1);
        DBS_CTableData* poRiders = m_oDatabase.GetTableData(0);
        for (int i = 0; i < 2; ++i)
            poRiders->AddRow(EROW_Index);
        // A foreign key holds a key, not an index: rider key 2 names team key 3. Rider key 1 keeps
        // 0, no team.
        poRiders->GetColumn(1)->iSet(1, 3);
        poRiders->GetColumn(2)->szSet(1, "Rider");
    }

    DBS_CDatabaseData m_oDatabase{nullptr};
};

TEST_F(DatabaseTest, TablesAreFoundByConstantNameAndPosition)
{
    // A constant is table id * 256 + column id. The lookup depends on the table part: 55 * 256 +
    // 255 = 14335 gives table 55 at position 1.
    EXPECT_EQ(m_oDatabase.GetTable(55 * 256 + 255), m_oDatabase.GetTableData(1));
    EXPECT_EQ(m_oDatabase.GetTable(12 * 256 + 3), m_oDatabase.GetTableData(0));
    EXPECT_EQ(m_oDatabase.FindTable("DYN_team"), m_oDatabase.GetTableData(1));
    EXPECT_EQ(m_oDatabase.GetTableIndex("DYN_cyclist"), 0);
    // DYN_team has column ids 0 to 3, so 3 is the last valid one.
    EXPECT_TRUE(m_oDatabase.IsValidId(55 * 256 + 3));
    EXPECT_FALSE(m_oDatabase.IsValidId(55 * 256 + 4));

    LogCapture oLog;
    // 200 is below 256, so its table part is 0, which no table has. The next three try an id above
    // the largest (55), an unused id within range, and a negative one.
    EXPECT_EQ(m_oDatabase.GetTable(200), nullptr);
    EXPECT_EQ(m_oDatabase.GetTable(56 * 256), nullptr);
    EXPECT_EQ(m_oDatabase.GetTable(30 * 256), nullptr);
    EXPECT_EQ(m_oDatabase.GetTable(-256), nullptr);
    EXPECT_EQ(m_oDatabase.FindTable("DYN_missing"), nullptr);
    EXPECT_EQ(m_oDatabase.GetTableIndex("DYN_missing"), -1);
    EXPECT_EQ(m_oDatabase.GetTableByIndex(2), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("Table not found\t: DYN_missing"));
    EXPECT_TRUE(oLog.m_fn_bContains("Wrong table id\t: 2"));
}

TEST_F(DatabaseTest, PathsFollowForeignKeysFromTableToTable)
{
    EXPECT_EQ(m_oDatabase.GetIntData("DYN_cyclist.fkIDteam", EROW_Key, 2), 3);
    EXPECT_STREQ(m_oDatabase.GetStringData("DYN_cyclist.fkIDteam.DYN_team.gene_sz_name", EROW_Key, 2), "Vazu");
    // Index 1 is the same rider as key 2 above.
    EXPECT_EQ(m_oDatabase.GetIntData("DYN_cyclist.fkIDteam.DYN_team.gene_b_pro", EROW_Index, 1), 1);
    m_oDatabase.SetIntData("DYN_cyclist.fkIDteam.DYN_team.gene_i_money", EROW_Key, 2, 1500);
    EXPECT_EQ(m_oDatabase.GetTableData(1)->GetColumn(3)->iGet(2), 1500);
    // The list is sized first so that element 1 exists when it is written.
    m_oDatabase.SetListSize("DYN_cyclist.gene_lf_marks", EROW_Key, 1, 2);
    m_oDatabase.SetListFloatData("DYN_cyclist.gene_lf_marks", EROW_Key, 1, 1, 2.5f);
    EXPECT_EQ(m_oDatabase.GetListSizeData("DYN_cyclist.gene_lf_marks", EROW_Index, 0), 2);
    EXPECT_EQ(m_oDatabase.GetListFloatData("DYN_cyclist.gene_lf_marks", EROW_Index, 0, 1), 2.5f);
}

TEST_F(DatabaseTest, APathThatReachesNoCellReadsEmptyAndWritesNothing)
{
    LogCapture oLog;
    EXPECT_EQ(m_oDatabase.GetIntData("DYN_cyclist.fkIDteam", EROW_Key, 0), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("row 0 type 1 in column DYN_cyclist.fkIDteam does not exist"));
    // Rider 1 has no team: the chain stops at key 0.
    m_oDatabase.SetIntData("DYN_cyclist.fkIDteam.DYN_team.gene_i_money", EROW_Key, 1, 9);
    // A missing or misspelt column never falls back to another column.
    m_oDatabase.SetIntData("DYN_team", EROW_Index, 0, 9);
    m_oDatabase.SetIntData("DYN_team.gene_i_monney", EROW_Index, 0, 9);
    m_oDatabase.SetIntData("DYN_nothing.gene_i_money", EROW_Index, 0, 9);
    // A path without a usable column must not land in column 0, which would overwrite a key; keys
    // still 1, 2, 3 and money still 0 prove it.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_oDatabase.GetTableData(1)->GetKeyFromIndex(i), i + 1);
        EXPECT_EQ(m_oDatabase.GetTableData(1)->GetColumn(3)->iGet(i), 0);
    }
    EXPECT_TRUE(oLog.m_fn_bContains("incorrect access DYN_team"));
}

TEST_F(DatabaseTest, ACopyHasTheSameTablesIdsAndValues)
{
    fnFillAllTypesRow(*m_oDatabase.GetTableData(0), 0, 1);
    DBS_CDatabaseData oAllTypes(nullptr);
    fnBuildDatabase(oAllTypes, {fnAllTypesTable("DYN_all", 3)});
    for (int i = 0; i < 6; ++i)
        fnFillAllTypesRow(*oAllTypes.GetTableData(0), oAllTypes.GetTableData(0)->AddRow(EROW_Index), i);
    // Key 2 is index 1. The row is marked here and still present when the copy is made.
    oAllTypes.GetTableData(0)->DeleteRow(2, EROW_Key);

    DBS_CDatabaseData oCopy(nullptr, &oAllTypes);
    // The marked row is not copied.
    oAllTypes.DeleteNow();
    // Pictures can match only after the source has dropped its marked row too.
    EXPECT_EQ(fnDescribe(oCopy), fnDescribe(oAllTypes));
    EXPECT_EQ(oCopy.GetTable(3 * 256), oCopy.GetTableData(0));
    EXPECT_EQ(oCopy.GetTableData(0)->GetNumRows(), 5);
    // The key freed by the deletion is free in the copy as well, so the next row takes 2, not 7.
    EXPECT_EQ(oCopy.GetTableData(0)->AddRow(EROW_Key), 2);
}

TEST_F(DatabaseTest, CopyingIntoADatabaseWithTablesIsRefused)
{
    DBS_CDatabaseData oOther(nullptr);
    fnBuildDatabase(oOther, {{"DYN_x", 1, {{"IDx", EDATATYPE_Int}}}});
    const std::string strBefore = fnDescribe(m_oDatabase);
    LogCapture oLog;
    m_oDatabase.CopyFrom(&oOther);
    EXPECT_EQ(fnDescribe(m_oDatabase), strBefore);
    EXPECT_TRUE(oLog.m_fn_bContains("Database should be cleared"));
}

TEST_F(DatabaseTest, AClearedDatabaseNamesNoTable)
{
    m_oDatabase.Clear();
    EXPECT_EQ(m_oDatabase.GetNumTables(), 0);
    EXPECT_EQ(m_oDatabase.GetTable(55 * 256), nullptr);
    DBS_CDatabaseData oOther(nullptr);
    fnBuildDatabase(oOther, {{"DYN_x", 1, {{"IDx", EDATATYPE_Int}}}});
    // The same call that is refused on a filled database works once it is cleared.
    m_oDatabase.CopyFrom(&oOther);
    EXPECT_EQ(m_oDatabase.GetTable(256), m_oDatabase.GetTableData(0));
}

TEST(DatabaseGrowth, ArraysDoubleFromThirtyTwoAndStringsRoundToSevenModuloEight)
{
    int iCount = 0;
    int* piArray = DBS_CDatabase::GrowArray<int>(nullptr, &iCount);
    EXPECT_EQ(iCount, 32);
    // The last old slot is filled to show that growth keeps contents; slot 63 then shows the new
    // half is zeroed.
    piArray[31] = 4;
    piArray = DBS_CDatabase::GrowArray(piArray, &iCount);
    EXPECT_EQ(iCount, 64);
    EXPECT_EQ(piArray[31], 4);
    EXPECT_EQ(piArray[63], 0);
    DBS_CDatabase::FreeArray(piArray);

    char* szText = DBS_CDatabase::CopyString(nullptr, "abcdef");
    // "abcdef" took 7 bytes: a shorter text fits without reallocation.
    char* szSame = DBS_CDatabase::ReallocString(szText, "xyz");
    // Compares the addresses, not the texts.
    EXPECT_EQ(szSame, szText);
    // This text needs 26 bytes, so the block may move; szSame must not be used afterwards.
    szText = DBS_CDatabase::CopyString(szSame, "a text of more than eight");
    EXPECT_STREQ(szText, "a text of more than eight");
    EXPECT_EQ(DBS_CDatabase::ReallocString(szText, nullptr), szText);
    DBS_CDatabase::FreeArray(szText);
}

} // namespace
