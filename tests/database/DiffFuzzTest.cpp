// Mutated difference files: each one is applied, or refused whole with a report and the
// database left exactly as it was; none breaks the database it is applied to.
#include "SyncTestSupport.h"
#include "support/FileMutator.h"
#include "support/LogCapture.h"

#include "core/basic/Log.h"
#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string_view>

namespace {

// Words a damaged or hostile file holds: framing tags, sizes and keys at their limits.
const std::uint32_t g_auiWords[] = {0,          1,          2,          0xFFFFFFFF, 0x7FFFFFFF,
                                               0x80000000, 0x01000001, 0xAAAAAAAA, 0xCCCCCCCC, 0xDDDDDDDD,
                                               0xEEEEEEEE, 34,         16};

void fnFuzz(bool _bCompressed, int _iNumFiles, unsigned _uiSeed)
{
    DBS_CDatabaseData oBase(nullptr);
    fnBuildDatabase(
        oBase, {fnAllTypesTable("DYN_all", 2),
                {"STA_small",
                 1,
                 {{"IDsmall", EDATATYPE_Int}, {"gene_sz_name", EDATATYPE_String}, {"gene_b_on", EDATATYPE_Bool}}}});
    DBS_CTableData* poAll = oBase.GetTableData(0);
    DBS_CTableData* poSmall = oBase.GetTableData(1);
    for (int i = 0; i < 9; ++i)
        fnFillAllTypesRow(*poAll, poAll->AddRow(EROW_Index), i);
    for (int i = 0; i < 4; ++i)
        poSmall->GetColumn(1)->szSet(poSmall->AddRow(EROW_Index), "name");
    const std::string strBase = fnDescribe(oBase);

    // Every kind of change: values of every type, deleted, added and recreated rows.
    DBS_CDatabaseData oChanged(nullptr);
    oChanged.CopyFrom(&oBase);
    oChanged.BeginDelta();
    poAll = oChanged.GetTableData(0);
    poSmall = oChanged.GetTableData(1);
    for (int iKey : {1, 4, 7})
        fnFillAllTypesRow(*poAll, poAll->GetIndexFromKey(iKey), iKey * 5);
    poAll->DeleteRow(3, EROW_Key);
    poAll->DeleteRow(8, EROW_Key);
    poAll->GetColumn(1)->iSet(poAll->AddRow(EROW_Index, 8), 64);
    fnFillAllTypesRow(*poAll, poAll->AddRow(EROW_Index, 12), 3);
    poSmall->DeleteRow(2, EROW_Key);
    poSmall->GetColumn(2)->iSet(0, 1);
    const std::vector<std::uint8_t> oOriginal = fnSaveDiff(oChanged, 1, _bCompressed);

    LogCapture oLog;
    CReportCounter oCounter;
    Log_fnSetHook(&oCounter);
    std::mt19937 oRandom(_uiSeed);
    int iNumRefused = 0;
    int iNumApplied = 0;
    for (int i = 0; i < _iNumFiles; ++i)
    {
        const std::vector<std::uint8_t> oBytes = fnMutateFile(oOriginal, oRandom, g_auiWords);
        DBS_CDatabaseData oTarget(nullptr);
        oTarget.CopyFrom(&oBase);
        oCounter.m_iReports = 0;
        if (fnApplyDiff(oTarget, oBytes))
        {
            ++iNumApplied;
            ASSERT_TRUE(fnKeysAreConsistent(oTarget)) << "file " << i;
            // What was applied reads and writes back.
            fnDescribe(oTarget);
            if (i % 16 == 0)
            {
                EXPECT_TRUE(oTarget.Save("Again.cdb", false)) << "file " << i;
            }
        }
        else
        {
            ++iNumRefused;
            ASSERT_EQ(fnDescribe(oTarget), strBase) << "file " << i;
            EXPECT_GT(oCounter.m_iReports, 0) << "file " << i;
        }
    }
    Log_fnSetHook(nullptr);
    // The mutations must reach the reader's checks; plain ones must also get past them (a
    // compressed stream almost never survives a mutation).
    EXPECT_GT(iNumRefused, _iNumFiles / 4);
    if (!_bCompressed)
    {
        EXPECT_GT(iNumApplied, _iNumFiles / 20);
    }
}

TEST(DiffFuzz, MutatedPlainDifferencesApplyOrAreRefusedWhole) { fnFuzz(false, 15000, 21u); }

TEST(DiffFuzz, MutatedCompressedDifferencesApplyOrAreRefusedWhole) { fnFuzz(true, 300, 22u); }

} // namespace
