// Mutated database files: every one loads or is refused with a report, and a refused one
// leaves the database it was read into as it was.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string_view>

namespace {

// Counts the assertion reports and keeps them out of the log file.
class CReportCounter : public Log_CHook
{
public:
    void m_fn_vFilter(std::string_view _oText) override
    {
        if (_oText.find("ASSERT !") != std::string_view::npos)
            ++m_iReports;
    }
    bool m_fn_bConsumed() const override { return true; }
    int m_iReports = 0;
};

std::vector<std::uint8_t> fnMutate(const std::vector<std::uint8_t>& _oBytes, std::mt19937& _roRandom)
{
    static const std::uint32_t s_auiWords[] = {0, 1, 2, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFF, 0x01000000, 0xAAAAAAAA, 0xCCCCCCCC, 0xDDDDDDDD};
    std::vector<std::uint8_t> oBytes = _oBytes;
    auto fnPick = [&](std::size_t _uiEnd) { return std::uniform_int_distribution<std::size_t>(0, _uiEnd - 1)(_roRandom); };
    const int iNumMutations = 1 + static_cast<int>(fnPick(3));
    for (int m = 0; m < iNumMutations && oBytes.size() > 8; ++m)
    {
        const std::size_t uiAt = fnPick(oBytes.size());
        switch (fnPick(6))
        {
        case 0: oBytes[uiAt] ^= static_cast<std::uint8_t>(1u << fnPick(8)); break;
        case 1: oBytes[uiAt] = static_cast<std::uint8_t>(fnPick(256)); break;
        case 2:
        {
            const std::size_t uiWord = (uiAt & ~std::size_t{3}) + 4 <= oBytes.size() ? uiAt & ~std::size_t{3} : 0;
            Plat_fnWriteU32(&oBytes[uiWord], s_auiWords[fnPick(std::size(s_auiWords))]);
            break;
        }
        case 3: oBytes.resize(uiAt); break;
        case 4: oBytes.erase(oBytes.begin() + uiAt, oBytes.begin() + std::min(oBytes.size(), uiAt + 1 + fnPick(16))); break;
        default:
        {
            const std::vector<std::uint8_t> oSlice(oBytes.begin() + uiAt, oBytes.begin() + std::min(oBytes.size(), uiAt + 1 + fnPick(32)));
            oBytes.insert(oBytes.begin() + fnPick(oBytes.size()), oSlice.begin(), oSlice.end());
            break;
        }
        }
    }
    return oBytes;
}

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
        const std::vector<std::uint8_t> oBytes = fnMutate(oOriginal, oRandom);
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
