// Column storage: every type's cells, conversions, pools, comparison and notification.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Exercises the cells of one table that has a column of every type, writing through a DBS_CColumn
// and reading back, often as another type or from a neighbouring row. A cell exists only once its
// row has been added, so nearly every test adds rows first. Texts and lists of a column share one
// pool, which is why growing one row is followed by checks on the others. Refused writes leave the
// old value in place and show up in a LogCapture.
class ColumnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnBuildDatabase(m_oDatabase, {fnAllTypesTable()});
        m_poTable = m_oDatabase.GetTableData(0);
    }
    // The result of the lookup is dereferenced without a check, so the name must be a column of
    // the all-types table.
    DBS_CColumn& m_fn_roColumn(const char* _szName) { return *m_poTable->GetColumnByName(_szName); }

    DBS_CDatabaseData m_oDatabase{nullptr};
    // Points into m_oDatabase, which holds the table; SetUp fills it anew for each test.
    DBS_CTableData* m_poTable = nullptr;
};

TEST_F(ColumnTest, NewRowReadsEmptyInEveryTypeEvenBesideFilledRows)
{
    m_poTable->AddRow(EROW_Index);
    // Row 0 holds values in every column before the second row is added, so a cell that took over
    // a neighbour's contents would show.
    fnFillAllTypesRow(*m_poTable, 0, 7);
    const int iRow = m_poTable->AddRow(EROW_Index);
    // Starts at 1 because column 0 holds the row's key, which is not empty in a new row.
    for (int c = 1; c < m_poTable->GetNumColumns(); ++c)
    {
        const DBS_CColumn& roColumn = *m_poTable->GetColumn(c);
        SCOPED_TRACE(roColumn.GetName());
        switch (roColumn.GetDataType())
        {
        case EDATATYPE_String: EXPECT_STREQ(roColumn.szGet(iRow), ""); break;
        case EDATATYPE_ListFloat:
        case EDATATYPE_ListInt: EXPECT_EQ(roColumn.GetListSize(iRow), 0); break;
        default:
            EXPECT_EQ(roColumn.iGet(iRow), 0);
            EXPECT_EQ(roColumn.fGet(iRow), 0.0f);
            break;
        }
    }
}

TEST_F(ColumnTest, BooleansArePackedEightRowsToAByte)
{
    for (int i = 0; i < 9; ++i)
        m_poTable->AddRow(EROW_Index);
    DBS_CColumn& roFlags = m_fn_roColumn("gene_b_flag");
    roFlags.iSet(0, 1);
    roFlags.iSet(8, 1);
    // Nine rows need two bytes. Row 8 is the lowest bit of the second byte, so both bytes read 1.
    EXPECT_EQ(roFlags.GetRawSize(), 2);
    const auto* pBits = static_cast<const std::uint8_t*>(roFlags.GetRawData());
    EXPECT_EQ(pBits[0], 0x01);
    EXPECT_EQ(pBits[1], 0x01);
    EXPECT_EQ(roFlags.iGet(8), 1);
    EXPECT_EQ(roFlags.iGet(7), 0);
}

struct SIntCase
{
    const char* m_szColumn;
    int m_iWritten;
    int m_iRead;
};

TEST_F(ColumnTest, NarrowIntegersKeepTheirLowBitsSigned)
{
    // Eight bits keep 300 - 256 = 44 and turn 128 into -128; sixteen bits keep 70000 - 65536 =
    // 4464 and turn 32768 into -32768.
    const SIntCase aoCases[] = {
        {"gene_i_small", 300, 44},       {"gene_i_small", -1, -1},         {"gene_i_small", 127, 127},
        {"gene_i_small", 128, -128},     {"gene_i_medium", 70000, 4464},   {"gene_i_medium", -32768, -32768},
        {"gene_i_medium", 32768, -32768}, {"gene_i_int", -2147483647, -2147483647},
    };
    const int iRow = m_poTable->AddRow(EROW_Index);
    for (const SIntCase& roCase : aoCases)
    {
        SCOPED_TRACE(std::string(roCase.m_szColumn) + " " + std::to_string(roCase.m_iWritten));
        m_fn_roColumn(roCase.m_szColumn).iSet(iRow, roCase.m_iWritten);
        EXPECT_EQ(m_fn_roColumn(roCase.m_szColumn).iGet(iRow), roCase.m_iRead);
    }
}

TEST_F(ColumnTest, FloatKindsConvertTowardZeroAndDoublesKeepTheirPrecision)
{
    const int iRow = m_poTable->AddRow(EROW_Index);
    DBS_CColumn& roFloat = m_fn_roColumn("gene_f_float");
    DBS_CColumn& roDouble = m_fn_roColumn("gene_f_double");
    roFloat.fSet(iRow, -2.7f);
    // Truncation, not rounding down, which would give -3.
    EXPECT_EQ(roFloat.iGet(iRow), -2);
    roFloat.fSet(iRow, 2.7f);
    EXPECT_EQ(roFloat.iGet(iRow), 2);
    roDouble.fSet(iRow, 2.5f);
    EXPECT_EQ(roDouble.fGet(iRow), 2.5f);
    // 0.1 has no exact float, so a value that passed through a float on the way would come back
    // different.
    roDouble.dSet(iRow, 0.1);
    EXPECT_EQ(roDouble.dGet(iRow), 0.1);
    // Out of the integer range and NaN read as the lowest integer, as the x86 conversion.
    roFloat.fSet(iRow, 1e20f);
    EXPECT_EQ(roFloat.iGet(iRow), INT32_MIN);
    roFloat.fSet(iRow, std::nanf(""));
    EXPECT_EQ(roFloat.iGet(iRow), INT32_MIN);
}

TEST_F(ColumnTest, IntegerKindsReadAsFloats)
{
    const int iRow = m_poTable->AddRow(EROW_Index);
    m_fn_roColumn("gene_i_small").iSet(iRow, -5);
    m_fn_roColumn("gene_b_flag").iSet(iRow, 1);
    EXPECT_EQ(m_fn_roColumn("gene_i_small").fGet(iRow), -5.0f);
    EXPECT_EQ(m_fn_roColumn("gene_b_flag").fGet(iRow), 1.0f);
}

TEST_F(ColumnTest, AGrowingTextMovesToThePoolEndAndItsCapacityNeverShrinks)
{
    for (int i = 0; i < 3; ++i)
        m_poTable->AddRow(EROW_Index);
    DBS_CColumn& roText = m_fn_roColumn("gene_sz_text");
    roText.szSet(0, "abc");
    roText.szSet(1, "neighbour");
    roText.szSet(2, "last");
    const int iUsed = roText.GetVariableUsed();
    LogCapture oLog;
    // The size of a text counts its terminator: "abc" takes 4.
    ASSERT_EQ(roText.GetListSize(0), 4);

    roText.szSet(0, "0123456789");
    // Ten characters and the terminator take 11 new places at the end. The 4 old ones are not
    // given back, so the used size grows by the full 11.
    EXPECT_EQ(roText.GetVariableUsed(), iUsed + 11);
    EXPECT_EQ(roText.GetListSize(0), 11);
    EXPECT_STREQ(roText.szGet(0), "0123456789");
    EXPECT_STREQ(roText.szGet(1), "neighbour");
    EXPECT_STREQ(roText.szGet(2), "last");

    roText.szSet(0, "xy");
    // "xy" needs 3 places but the row keeps its 11, so a later text of up to ten characters fits
    // without moving.
    EXPECT_EQ(roText.GetListSize(0), 11);
    EXPECT_EQ(roText.GetVariableUsed(), iUsed + 11);
    EXPECT_STREQ(roText.szGet(0), "xy");
}

TEST_F(ColumnTest, ATextCopiedFromItsOwnPoolSurvivesThePoolMoving)
{
    m_poTable->AddRow(EROW_Index);
    m_poTable->AddRow(EROW_Index);
    DBS_CColumn& roText = m_fn_roColumn("gene_sz_text");
    const std::string strLong(300, 'x');
    roText.szSet(0, strLong.c_str());
    // Row 1 grows past the pool's capacity while its source lies in that pool.
    roText.szSet(1, roText.szGet(0));
    // The whole text is compared, so a copy cut short or read from the old place after the move
    // would fail.
    EXPECT_EQ(std::string(roText.szGet(1)), strLong);
    EXPECT_EQ(std::string(roText.szGet(0)), strLong);
}

TEST_F(ColumnTest, ListsKeepTheirFirstElementsWhenResized)
{
    const int iRow = m_poTable->AddRow(EROW_Index);
    m_poTable->AddRow(EROW_Index);
    DBS_CColumn& roList = m_fn_roColumn("gene_li_ints");
    roList.SetListSize(iRow, 3);
    for (int i = 0; i < 3; ++i)
        roList.iListSet(iRow, i, 10 + i);
    // Gives the next row a run of its own behind this one, so growing to five elements cannot
    // simply extend in place.
    roList.SetListSize(iRow + 1, 2);
    roList.SetListSize(iRow, 5);
    ASSERT_EQ(roList.GetListSize(iRow), 5);
    EXPECT_EQ(roList.iListGet(iRow, 0), 10);
    EXPECT_EQ(roList.iListGet(iRow, 2), 12);
    // Elements gained by growing start at 0.
    EXPECT_EQ(roList.iListGet(iRow, 4), 0);
    roList.SetListSize(iRow, 1);
    // Unlike a text, a list reports its new, smaller size after shrinking.
    ASSERT_EQ(roList.GetListSize(iRow), 1);
    EXPECT_EQ(roList.iListGet(iRow, 0), 10);
}

TEST_F(ColumnTest, ListElementsOutsideTheRunAreReportedAndNeverTouched)
{
    m_poTable->AddRow(EROW_Index);
    m_poTable->AddRow(EROW_Index);
    DBS_CColumn& roList = m_fn_roColumn("gene_lf_floats");
    roList.SetListSize(0, 2);
    roList.SetListSize(1, 2);
    roList.fListSet(1, 0, 9.0f);
    LogCapture oLog;
    // With two elements, index 2 is one past the end. An unchecked write there could land on the
    // first element of row 1, which the 9.0 guards.
    roList.fListSet(0, 2, 5.0f);
    roList.fListSet(0, -1, 5.0f);
    EXPECT_EQ(roList.fListGet(0, 2), 0.0f);
    EXPECT_EQ(roList.fListGet(1, 0), 9.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("List index=2"));
}

TEST_F(ColumnTest, WritesOfTheWrongKindAreReportedAndChangeNothing)
{
    const int iRow = m_poTable->AddRow(EROW_Index);
    m_fn_roColumn("gene_i_int").iSet(iRow, 12);
    LogCapture oLog;
    // Reads convert between kinds but this write does not: the cell keeps 12 and does not become
    // 3.
    m_fn_roColumn("gene_i_int").fSet(iRow, 3.5f);
    m_fn_roColumn("gene_i_int").szSet(iRow, "text");
    m_fn_roColumn("gene_sz_text").iSet(iRow, 4);
    EXPECT_EQ(m_fn_roColumn("gene_i_int").iGet(iRow), 12);
    EXPECT_STREQ(m_fn_roColumn("gene_sz_text").szGet(iRow), "");
    EXPECT_STREQ(m_fn_roColumn("gene_i_int").szGet(iRow), "");
    EXPECT_TRUE(oLog.m_fn_bContains("wrong data type"));
}

TEST_F(ColumnTest, AColumnWithoutRowsReadsEmptyAndIgnoresWrites)
{
    DBS_CColumn& roText = m_fn_roColumn("gene_sz_text");
    LogCapture oLog;
    // With no rows even row 0 is out of bounds, so the write is dropped and reported.
    roText.szSet(0, "nothing");
    m_fn_roColumn("gene_li_ints").SetListSize(0, 3);
    EXPECT_STREQ(roText.szGet(0), "");
    EXPECT_EQ(m_fn_roColumn("gene_li_ints").GetListSize(0), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("OUT OF ARRAY BOUND"));
}

struct SCompareCase
{
    const char* m_szColumn;
    bool m_bText;
};

TEST_F(ColumnTest, RowsCompareBySignedValueAndTextsByUnsignedBytes)
{
    for (int i = 0; i < 3; ++i)
        m_poTable->AddRow(EROW_Index);
    // By byte value "A" is 65, "B" 66 and "a" 97, so the texts ascend from row 0 to row 2 just as
    // the numbers -1, 0 and 1 do. An alphabetical order would put "a" first.
    const char* aszTexts[] = {"Ab", "B", "a"};
    const SCompareCase aoCases[] = {{"gene_i_small", false}, {"gene_i_medium", false}, {"gene_i_int", false},
                                    {"gene_f_float", false}, {"gene_f_double", false}, {"gene_sz_text", true}};
    for (const SCompareCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szColumn);
        DBS_CColumn& roColumn = m_fn_roColumn(roCase.m_szColumn);
        for (int i = 0; i < 3; ++i)
        {
            if (roCase.m_bText)
                roColumn.szSet(i, aszTexts[i]);
            else if (DBS_DataType::IsFloat(roColumn.GetDataType()))
                roColumn.fSet(i, static_cast<float>(i - 1));
            else
                roColumn.iSet(i, i - 1);
        }
        EXPECT_EQ(roColumn.CompareRows(0, 1), -1);
        EXPECT_EQ(roColumn.CompareRows(1, 2), -1);
        EXPECT_EQ(roColumn.CompareRows(2, 0), 1);
        EXPECT_EQ(roColumn.CompareRows(1, 1), 0);
    }
    // The byte 0xE9 is 233 and must sort after "a" at 97; taken as a signed char it would be -23
    // and sort before it.
    m_fn_roColumn("gene_sz_text").szSet(0, "\xe9");
    EXPECT_EQ(m_fn_roColumn("gene_sz_text").CompareRows(0, 2), 1);
}

TEST_F(ColumnTest, CopyingACellConvertsByTheDestinationType)
{
    const int iRow = m_poTable->AddRow(EROW_Index);
    // One third needs the full double, so a copy that went through a float would fail the exact
    // comparison below.
    m_fn_roColumn("gene_f_double").dSet(iRow, 1.0 / 3.0);
    m_fn_roColumn("gene_f_float").fSet(iRow, -7.9f);
    m_fn_roColumn("gene_li_ints").SetListSize(iRow, 2);
    m_fn_roColumn("gene_li_ints").iListSet(iRow, 1, 42);
    const int iCopy = m_poTable->AddRow(EROW_Index);
    auto fnCopy = [&](const char* _szTo, const char* _szFrom) {
        // The cell names the source column and row, while the column it is called on decides the
        // type that is stored.
        m_fn_roColumn(_szTo).SetFromCell(iCopy, DBS_CCell(&m_fn_roColumn(_szFrom), iRow));
    };
    fnCopy("gene_f_double", "gene_f_double");
    fnCopy("gene_i_int", "gene_f_float");
    // The destination takes over the list's size and converts its elements one by one, so the
    // integer 42 arrives as 42.0.
    fnCopy("gene_lf_floats", "gene_li_ints");
    EXPECT_EQ(m_fn_roColumn("gene_f_double").dGet(iCopy), 1.0 / 3.0);
    EXPECT_EQ(m_fn_roColumn("gene_i_int").iGet(iCopy), -7);
    ASSERT_EQ(m_fn_roColumn("gene_lf_floats").GetListSize(iCopy), 2);
    EXPECT_EQ(m_fn_roColumn("gene_lf_floats").fListGet(iCopy, 1), 42.0f);
}

TEST_F(ColumnTest, AnOverlongOrMissingNameLeavesTheNameUnchanged)
{
    DBS_CColumn& roColumn = m_fn_roColumn("gene_i_int");
    LogCapture oLog;
    // A name over the length limit is refused whole, not shortened, so the check below still finds
    // the old one.
    roColumn.SetName(std::string(5000, 'n').c_str());
    roColumn.SetName(nullptr);
    EXPECT_STREQ(roColumn.GetName(), "gene_i_int");
    EXPECT_TRUE(oLog.m_fn_bContains("null column name"));
}

TEST_F(ColumnTest, RetypingIsReportedAndDropsTheCells)
{
    m_poTable->AddRow(EROW_Index);
    DBS_CColumn& roColumn = m_fn_roColumn("gene_b_flag");
    roColumn.iSet(0, 1);
    LogCapture oLog;
    roColumn.SetDataType(EDATATYPE_Double);
    EXPECT_TRUE(oLog.m_fn_bContains("Can not change type of column"));
    // The row survives with one double of 8 bytes. The flag set before is not converted, so the
    // cell reads 0 and not 1.
    EXPECT_EQ(roColumn.GetRawSize(), 8);
    EXPECT_EQ(roColumn.dGet(0), 0.0);
}

} // namespace
