// Damaged database files through vzdb's text form: whatever a dump accepts builds back, with
// no report, into a database that loads as the dumped one did.
#include "DatabaseTestSupport.h"
#include "support/FileMutator.h"
#include "support/LogCapture.h"

#include "DatabaseText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

// Words a damaged file holds: framing tags, sizes, types, ids and keys at their limits.
const std::uint32_t g_auiTextWords[] = {0, 1, 2, 7, 8, 9, 10, 11, 254, 255, 256, 666, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000,
                                    0xFFFF, 0x01000000, 0xAAAAAAAA, 0xCCCCCCCC, 0xDDDDDDDD};

} // namespace

TEST(DatabaseTextFuzz, WhatADumpAcceptsBuildsBackAndLoadsTheSame)
{
    DBS_CDatabaseData oSource(nullptr);
    fnBuildDatabase(oSource, {fnAllTypesTable("DYN_all", 2),
                              {"STA_small", 5, {{"IDsmall", EDATATYPE_Int}, {"gene_sz_name", EDATATYPE_String}, {"gene_b_on", EDATATYPE_Bool}}}});
    for (int i = 0; i < 6; ++i)
        fnFillAllTypesRow(*oSource.GetTableData(0), oSource.GetTableData(0)->AddRow(EROW_Index), i + 1);
    for (int i = 0; i < 3; ++i)
        oSource.GetTableData(1)->GetColumn(1)->szSet(oSource.GetTableData(1)->AddRow(EROW_Index), "name\t\\");
    ASSERT_TRUE(oSource.Save("Source.cdb", false));
    const std::vector<std::uint8_t> oOriginal = fnReadFileBytes("Source.cdb");

    LogCapture oLog;
    CReportCounter oCounter;
    Log_fnSetHook(&oCounter);
    std::mt19937 oRandom(21);
    int iNumDumped = 0;
    int iNumRefused = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const std::vector<std::uint8_t> oBytes = fnMutateFile(oOriginal, oRandom, g_auiTextWords);
        DBS_CDatabaseData oRead(nullptr);
        if (!oRead.LoadFromMemory(oBytes.data(), static_cast<unsigned int>(oBytes.size())))
            continue;
        std::filesystem::remove_all("Dump");
        std::string strError;
        if (!Vzdb_fnWriteFolder(oRead, "Dump", &strError, [&] { return oCounter.m_iReports; }))
        {
            ++iNumRefused;
            EXPECT_FALSE(std::filesystem::exists("Dump")) << "file " << i;
            continue;
        }
        ++iNumDumped;
        // As vzdb build: read, write, with no report at all; then loaded as the game does.
        oCounter.m_iReports = 0;
        DBS_CDatabaseData oBuilt(nullptr);
        ASSERT_TRUE(Vzdb_fnReadFolder("Dump", oBuilt, &strError)) << "file " << i << ": " << strError;
        ASSERT_TRUE(oBuilt.Save("Built.cdb", true)) << "file " << i;
        DBS_CDatabaseData oLoaded(nullptr);
        ASSERT_TRUE(oLoaded.Load("Built.cdb")) << "file " << i;
        EXPECT_EQ(oCounter.m_iReports, 0) << "file " << i;
        ASSERT_EQ(fnDescribe(oLoaded), fnDescribe(oRead)) << "file " << i;
    }
    Log_fnSetHook(nullptr);
    // The mutations must reach both answers of the dump.
    EXPECT_GT(iNumDumped, 200);
    EXPECT_GT(iNumRefused, 10);
}
