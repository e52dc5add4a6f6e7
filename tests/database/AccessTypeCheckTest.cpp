// The check of typed reads that the game's tests run with (this executable is one of them): an
// integer read of a float column, or a float read of an integer one, is reported unless the
// conversion is marked as intended.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include "database/AccessTypeCheck.h"
#include "database/Accessor.h"

#include <gtest/gtest.h>

namespace {

// Fills a table of every column type with three rows and reads it through DBS_CAccessor while a
// LogCapture gathers the log. Whether a read was reported shows only in that text, so a capture
// has to exist before the reads it judges. A DBS_CIntendedConversion silences the check for its
// scope, while DBS_fnSetAccessTypeCheck switches it off until it is switched on again.
constexpr int TABLE = 1 * 256;
// A column constant is the table's number times 256 plus the column's position, so this one is 257
// and DOUBLE_COLUMN is 263.
constexpr int INT_COLUMN = TABLE + 1;
constexpr int FLOAT_COLUMN = TABLE + 2;
constexpr int BOOL_COLUMN = TABLE + 4;
constexpr int DOUBLE_COLUMN = TABLE + 7;

class AccessTypeCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnBuildDatabase(m_oDatabase, {fnAllTypesTable()});
        DBS_CTableData& roTable = *m_oDatabase.GetTableData(0);
        for (int i = 1; i <= 3; ++i)
            fnFillAllTypesRow(roTable, roTable.AddRow(EROW_Index, i), i);
    }

    DBS_CDatabaseData m_oDatabase{nullptr};
};

TEST_F(AccessTypeCheckTest, AReadOfAnotherKindIsReported)
{
    struct SCase
    {
        const char* m_szWhat;
        int m_iColumn;
        bool m_bFloatRead;
        EROW m_eRowType;
        const char* m_szReport; // null: no report
    };
    const SCase aoCases[] = {
        {"a float read of an int column", INT_COLUMN, true, EROW_Key, "float read of the integer column gene_i_int on join DYN_all.gene_i_int"},
        {"an int read of a float column", FLOAT_COLUMN, false, EROW_Key, "integer read of the float column gene_f_float on join DYN_all.gene_f_float"},
        {"an int read of a double column", DOUBLE_COLUMN, false, EROW_Index, "integer read of the float column gene_f_double"},
        {"a float sum of an int column", INT_COLUMN, true, EROW_Sum, "float read of the integer column gene_i_int"},
        {"an int read of an int column", INT_COLUMN, false, EROW_Key, nullptr},
        {"an int read of a bool column", BOOL_COLUMN, false, EROW_Max, nullptr},
        {"a float read of a double column", DOUBLE_COLUMN, true, EROW_Key, nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // A new capture for every case keeps a report from an earlier one from satisfying the
        // search.
        LogCapture oLog;
        DBS_CAccessor oJoin(&m_oDatabase, roCase.m_iColumn);
        if (roCase.m_bFloatRead)
            oJoin.fGet(roCase.m_eRowType, 2);
        else
            oJoin.iGet(roCase.m_eRowType, 2);
        if (roCase.m_szReport != nullptr)
        {
            EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << oLog.m_fn_strText();
        }
        else
        {
            // Both kinds of report contain these words, so their absence rules out either.
            EXPECT_FALSE(oLog.m_fn_bContains(" read of the ")) << oLog.m_fn_strText();
        }
    }
}

TEST_F(AccessTypeCheckTest, AnIntendedConversionIsNotReportedAndStillConverts)
{
    DBS_CAccessor oJoin(&m_oDatabase, FLOAT_COLUMN);
    LogCapture oLog;
    {
        // The inner block ends the object's life before the second read, which is then reported
        // again.
        DBS_CIntendedConversion oTruncate;
        EXPECT_EQ(oJoin.iGet(EROW_Key, 3), -2); // -2.75 truncated toward zero
    }
    EXPECT_FALSE(oLog.m_fn_bContains(" read of the "));
    oJoin.iGet(EROW_Key, 3);
    EXPECT_TRUE(oLog.m_fn_bContains("integer read of the float column"));
}

TEST_F(AccessTypeCheckTest, OffTheCheckReportsNothing)
{
    DBS_fnSetAccessTypeCheck(false);
    LogCapture oLog;
    EXPECT_FLOAT_EQ(DBS_CAccessor(&m_oDatabase, INT_COLUMN).fGet(EROW_Key, 1), 993.0f);
    // The reads above use EXPECT and not ASSERT, so a failure there still reaches this line and
    // the check does not stay off for later tests.
    DBS_fnSetAccessTypeCheck(true);
    EXPECT_FALSE(oLog.m_fn_bContains(" read of the "));
}

} // namespace
