// Mutated database files: every one loads or is refused with a report, and a refused one
// leaves the database it was read into as it was.
#include "DatabaseTestSupport.h"
#include "support/FileMutator.h"
#include "support/LogCapture.h"

#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string_view>

namespace {

// Words a damaged or hostile file holds: framing tags, sizes and keys at their limits.
const std::uint32_t g_auiWords[] = {0, 1, 2, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFF, 0x01000000, 0xAAAAAAAA, 0xCCCCCCCC, 0xDDDDDDDD};

void fnFuzz(bool _bCompressed, int _iNumFiles, unsigned _uiSeed)
{
    DBS_CDatabaseData oSource(nullptr);
    fnBuildDatabase(oSource, {fnAllTypesTable("DYN_all", 2), {"STA_small", 1, {{"IDsmall", EDATATYPE_Int}, {"gene_sz_name", EDATATYPE_String}, {"gene_b_on", EDATATYPE_Bool}}}});
    for (int i = 0; i < 9; ++i)
        fnFillAllTypesRow(*oSource.GetTableData(0), oSource.GetTableData(0)->AddRow(EROW_Index), i);
    for (int i = 0; i < 3; ++i)
        oSource.GetTableData(1)->GetColumn(1)->szSet(oSource.GetTableData(1)->AddRow(EROW_Index), "name");
    ASSERT_TRUE(oSource.Save("Source.cdb", _bCompressed));
    const std::vector<std::uint8_t> oOriginal = fnReadFileBytes("Source.cdb");

    DBS_CDatabaseData oLoaded(nullptr);
    ASSERT_TRUE(oLoaded.LoadFromMemory(oOriginal.data(), static_cast<unsigned int>(oOriginal.size())));
    const std::string strLoaded = fnDescribe(oLoaded);

    LogCapture oLog;
    CReportCounter oCounter;
    Log_fnSetHook(&oCounter);
    std::mt19937 oRandom(_uiSeed);
    int iNumRefused = 0;
    for (int i = 0; i < _iNumFiles; ++i)
    {
        const std::vector<std::uint8_t> oBytes = fnMutateFile(oOriginal, oRandom, g_auiWords);
        const unsigned int uiSize = static_cast<unsigned int>(oBytes.size());

        oCounter.m_iReports = 0;
        DBS_CDatabaseData oFresh(nullptr);
        if (oFresh.LoadFromMemory(oBytes.data(), uiSize))
        {
            // Whatever loaded reads and writes back without fault.
            fnDescribe(oFresh);
            if (i % 8 == 0)
                oFresh.Save("Again.cdb", false);
        }
        else
        {
            ++iNumRefused;
            EXPECT_EQ(oFresh.GetNumTables(), 0) << "file " << i;
            EXPECT_GT(oCounter.m_iReports, 0) << "file " << i;
        }

        // Reloading in place: a refused file changes nothing; an accepted one is undone.
        if (!oLoaded.LoadFromMemory(oBytes.data(), uiSize))
        {
            ASSERT_EQ(fnDescribe(oLoaded), strLoaded) << "file " << i;
        }
        else if (fnDescribe(oLoaded) != strLoaded)
        {
            ASSERT_TRUE(oLoaded.LoadFromMemory(oOriginal.data(), static_cast<unsigned int>(oOriginal.size())));
        }
    }
    Log_fnSetHook(nullptr);
    // The mutations must reach the reader's checks, not only the framing.
    EXPECT_GT(iNumRefused, _iNumFiles / 4);
}

TEST(DatabaseFuzz, MutatedPlainFilesLoadOrAreRefused) { fnFuzz(false, 20000, 11u); }

TEST(DatabaseFuzz, MutatedCompressedFilesLoadOrAreRefused) { fnFuzz(true, 300, 12u); }

} // namespace
