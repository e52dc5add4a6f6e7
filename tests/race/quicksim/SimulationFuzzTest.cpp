// The game's own data files damaged, ridden by the quick simulation on the profiles world
// (tools/vzsimcal): mutated formula libraries (GamePlay/Simu), mutated stage files (TQ_Stages)
// and hostile values in the riders' and stages' rows. Each stage is simulated or refused with
// a report; none reaches undefined behaviour, which the sanitizer build stops at.
//
// A few hundred seeded cases a kind; VZV_FUZZ_CASES asks for more in a longer run.
#include "SimCalibration.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "support/FileMutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Words that damage XML and formulas: markup, quotes, numbers at their limits, operators.
const std::uint32_t g_auiWords[] = {0x3C2F3E22, 0x2D31653F, 0x39393939, 0x4E614E22, 0x31653330, 0x00000000,
                                    0x3E3C3E3C, 0x2F302A28, 0x2D2D2D2D, 0x696E6622};

int fnCases(int _iDefault)
{
    const char* szCases = std::getenv("VZV_FUZZ_CASES");
    const int iCases = szCases != nullptr ? std::atoi(szCases) : 0;
    return iCases > 0 ? iCases : _iDefault;
}

std::string fnRead(const fs::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

void fnWrite(const fs::path& _oPath, const std::vector<std::uint8_t>& _oBytes)
{
    std::ofstream(_oPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(_oBytes.data()),
                                                                      static_cast<std::streamsize>(_oBytes.size()));
}

class SimulationFuzzTest : public ::testing::Test
{
protected:
    // The calibration in a work folder of the test's own; the teams kept few, for speed.
    static constexpr int s_iNumTeams = 4;

    void SetUp() override
    {
        Vzsc_SSettings oSettings;
        oSettings.m_strWorld = SIMPLAUSIBILITY_WORLD;
        oSettings.m_strContent = SIMPLAUSIBILITY_CONTENT;
        oSettings.m_strLibraries = SIMPLAUSIBILITY_LIBRARIES;
        oSettings.m_strStages = SIMPLAUSIBILITY_SEASON;
        oSettings.m_strWork = "work";
        m_poCalibration = std::make_unique<Vzsc_CCalibration>(oSettings);
        ASSERT_TRUE(m_poCalibration->m_fn_bIsReady()) << m_poCalibration->m_fn_strGetError();
    }
    void TearDown() override { m_poCalibration.reset(); }

    // A stage of a relief drawn from the case; a stage that did not run has said why.
    void m_fn_vRide(int _iCase)
    {
        const std::size_t uiReportsBefore = m_poCalibration->m_fn_roGetReports().size();
        const Vzsc_SStage oStage = m_poCalibration->m_fn_oRunStage(_iCase % Vzsc_eRelief_Count, 7000u + static_cast<unsigned>(_iCase),
                                                                    s_iNumTeams);
        if (oStage.m_bSimulated)
        {
            ++m_iSimulated;
            for (const auto& [iCyclist, fTime] : oStage.m_vecFinish)
                EXPECT_FALSE(std::isnan(fTime)) << "case " << _iCase << ", cyclist " << iCyclist;
        }
        else
        {
            ++m_iRefused;
            EXPECT_GT(m_poCalibration->m_fn_roGetReports().size(), uiReportsBefore) << "case " << _iCase;
        }
    }

    std::unique_ptr<Vzsc_CCalibration> m_poCalibration;
    int m_iSimulated = 0;
    int m_iRefused = 0;
};

} // namespace

TEST_F(SimulationFuzzTest, MutatedFormulaLibrariesAreRiddenOrRefused)
{
    // The work folder is the current one: its libraries are read again by every stage.
    std::vector<fs::path> vecLibraries;
    for (const fs::directory_entry& roEntry : fs::directory_iterator("GamePlay/Simu"))
        vecLibraries.push_back(roEntry.path());
    std::sort(vecLibraries.begin(), vecLibraries.end());
    ASSERT_FALSE(vecLibraries.empty());
    std::mt19937 oRandom(166u);
    const int iCases = fnCases(150);
    for (int i = 0; i < iCases; ++i)
    {
        const fs::path& roLibrary = vecLibraries[oRandom() % vecLibraries.size()];
        const std::string strOriginal = fnRead(roLibrary);
        fnWrite(roLibrary, fnMutateFile(std::vector<std::uint8_t>(strOriginal.begin(), strOriginal.end()), oRandom, g_auiWords));
        m_fn_vRide(i);
        std::ofstream(roLibrary, std::ios::binary | std::ios::trunc) << strOriginal;
    }
    EXPECT_GT(m_iSimulated, 0);
}

// Random bounds that are numbers in order but far beyond a stage's gaps: every gap between
// groups drawn at 9,000,000 seconds. The classification keeps a stage's hours (half an hour at
// most between two groups) and the formula is named in a report.
TEST_F(SimulationFuzzTest, GapsDrawnBeyondAnyStageAreHeldWithAReport)
{
    const std::regex oGapFunction(R"re((<function name="(?:TimeDiff\w*InSec\w*|DifferenceWith\w*)">)([\s\S]*?)(</function>))re");
    const std::regex oRandom(R"re(<random min="[^"]*" max="[^"]*"/>)re");
    int iChanged = 0;
    for (const fs::directory_entry& roEntry : fs::directory_iterator("GamePlay/Simu"))
    {
        const std::string strText = fnRead(roEntry.path());
        std::string strChanged;
        auto itEnd = strText.cbegin();
        for (std::sregex_iterator it(strText.begin(), strText.end(), oGapFunction), itStop; it != itStop; ++it)
        {
            strChanged.append(itEnd, (*it)[0].first);
            strChanged += (*it)[1].str() + std::regex_replace((*it)[2].str(), oRandom, R"(<random min="9e6" max="9e6"/>)") +
                          (*it)[3].str();
            itEnd = (*it)[0].second;
            ++iChanged;
        }
        strChanged.append(itEnd, strText.cend());
        std::ofstream(roEntry.path(), std::ios::binary | std::ios::trunc) << strChanged;
    }
    ASSERT_GT(iChanged, 0);
    for (int i = 0; i < Vzsc_eRelief_Count; ++i)
    {
        const std::size_t uiReportsBefore = m_poCalibration->m_fn_roGetReports().size();
        const Vzsc_SStage oStage = m_poCalibration->m_fn_oRunStage(i, 7300u + static_cast<unsigned>(i), s_iNumTeams);
        ASSERT_TRUE(oStage.m_bSimulated) << g_aszCalibrationReliefs[i];
        const auto [itFirst, itLast] = std::minmax_element(oStage.m_vecFinish.begin(), oStage.m_vecFinish.end(),
                                                           [](const auto& _roA, const auto& _roB) { return _roA.second < _roB.second; });
        ASSERT_NE(itFirst, oStage.m_vecFinish.end());
        EXPECT_LT(itLast->second - itFirst->second, 8.0f * 3600.0f) << g_aszCalibrationReliefs[i];
        const std::vector<std::string>& vecReports = m_poCalibration->m_fn_roGetReports();
        EXPECT_TRUE(std::any_of(vecReports.begin() + static_cast<std::ptrdiff_t>(uiReportsBefore), vecReports.end(),
                                [](const std::string& _rstrReport) { return _rstrReport.find("beyond any gap of a stage") != std::string::npos; }))
            << g_aszCalibrationReliefs[i];
    }
}

TEST_F(SimulationFuzzTest, MutatedStageFilesAreRiddenOrRefused)
{
    // Where the simulation reads the season's stage files, each name leads to one file, a
    // damaged copy of one of them that every case writes afresh.
    const fs::path oLink = "TQ_Stages";
    const fs::path oSeason = fs::read_symlink(oLink);
    fs::remove(oLink);
    fs::create_directory(oLink);
    std::vector<fs::path> vecFiles;
    for (const fs::directory_entry& roEntry : fs::directory_iterator(oSeason))
        if (roEntry.is_regular_file() && roEntry.path().extension() == ".xml")
        {
            vecFiles.push_back(roEntry.path());
            fs::create_symlink(fs::absolute("mutated.xml"), oLink / roEntry.path().filename());
        }
    std::sort(vecFiles.begin(), vecFiles.end());
    std::vector<std::string> vecOriginals;
    for (std::size_t f = 0; f < vecFiles.size() && f < 16; ++f)
        vecOriginals.push_back(fnRead(vecFiles[f]));
    ASSERT_FALSE(vecOriginals.empty());
    std::mt19937 oRandom(167u);
    const int iCases = fnCases(150);
    for (int i = 0; i < iCases; ++i)
    {
        const std::string& rstrOriginal = vecOriginals[static_cast<std::size_t>(i) % vecOriginals.size()];
        fnWrite("mutated.xml", fnMutateFile(std::vector<std::uint8_t>(rstrOriginal.begin(), rstrOriginal.end()), oRandom, g_auiWords));
        m_fn_vRide(i);
    }
    EXPECT_GT(m_iSimulated, 0);
}

TEST_F(SimulationFuzzTest, HostileRiderAndStageValuesAreRiddenOrRefused)
{
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    ASSERT_NE(poDatabase, nullptr);
    const float afHostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f, -1.0f, 1000.0f, 1.0e9f};
    const int aiColumns[] = {DYN_cyclist_charac_f_plain,        DYN_cyclist_charac_f_mountain,  DYN_cyclist_charac_f_sprint,
                             DYN_cyclist_charac_f_endurance,    DYN_cyclist_charac_f_resistance, DYN_cyclist_charac_f_recuperation,
                             DYN_cyclist_charac_f_acceleration, DYN_cyclist_charac_f_hill,       DYN_cyclist_charac_f_timetrial,
                             DYN_cyclist_gene_f_moral};
    const int aiStageColumns[] = {STA_stage_gene_f_time_gap};
    std::mt19937 oRandom(168u);
    const int iCases = fnCases(150);
    for (int i = 0; i < iCases; ++i)
    {
        // A few values damaged in the riders' rows and the stages' rows, kept to put back.
        std::vector<std::tuple<int, int, float>> vecKept;
        for (int k = 0; k < 3; ++k)
        {
            const bool bStage = oRandom() % 4 == 0;
            const int iColumn = bStage ? aiStageColumns[oRandom() % std::size(aiStageColumns)] : aiColumns[oRandom() % std::size(aiColumns)];
            DBS_CAccessor oColumn(poDatabase, iColumn);
            const int iNumRows = oColumn.GetNumRows();
            if (iNumRows == 0)
                continue;
            const int iRow = static_cast<int>(oRandom() % static_cast<unsigned>(iNumRows));
            vecKept.emplace_back(iColumn, iRow, oColumn.fGet(EROW_Index, iRow));
            oColumn.fSet(EROW_Index, iRow, afHostile[oRandom() % std::size(afHostile)]);
        }
        m_fn_vRide(i);
        for (auto it = vecKept.rbegin(); it != vecKept.rend(); ++it)
            DBS_CAccessor(poDatabase, std::get<0>(*it)).fSet(EROW_Index, std::get<1>(*it), std::get<2>(*it));
    }
    EXPECT_GT(m_iSimulated, 0);
}

// The world's sources with hostile numbers in the riders' and stages' cells, built by vzdb's
// reader as the calibration reads them: a folder is refused with the file, line and column at
// fault, or its stages are ridden or refused with a report.
TEST(SimulationSourcesFuzz, HostileCellsAreRefusedByVzdbOrRidden)
{
    const char* const aszHostile[] = {"nan", "-nan", "inf", "-inf", "1e39", "-1e39", "3.4e38", "2147483647", "-2147483648",
                                      "2147483648", "-1", "0", "99999999", "1e-45", "0x7fffffff", ""};
    const char* const aszTables[] = {"DYN_cyclist.txt", "STA_stage.txt", "STA_race.txt"};
    const fs::path oWorld = fs::absolute("world");
    fs::copy(SIMPLAUSIBILITY_WORLD, oWorld, fs::copy_options::recursive);
    std::vector<std::string> vecOriginals;
    for (const char* szTable : aszTables)
        vecOriginals.push_back(fnRead(oWorld / szTable));
    std::mt19937 oRandom(170u);
    const int iCases = fnCases(40);
    int iRefused = 0;
    int iRidden = 0;
    for (int i = 0; i < iCases; ++i)
    {
        // A few cells of one table, past its two header lines, changed to hostile numbers.
        const std::size_t uiTable = static_cast<std::size_t>(i) % std::size(aszTables);
        std::vector<std::string> vecLines;
        std::stringstream oLines(vecOriginals[uiTable]);
        for (std::string strLine; std::getline(oLines, strLine);)
            vecLines.push_back(strLine);
        ASSERT_GT(vecLines.size(), 2u);
        for (int k = 0; k < 4; ++k)
        {
            std::string& rstrLine = vecLines[2 + oRandom() % (vecLines.size() - 2)];
            std::vector<std::string> vecCells;
            std::stringstream oCells(rstrLine);
            for (std::string strCell; std::getline(oCells, strCell, '\t');)
                vecCells.push_back(strCell);
            if (vecCells.size() < 2)
                continue;
            vecCells[1 + oRandom() % (vecCells.size() - 1)] = aszHostile[oRandom() % std::size(aszHostile)];
            rstrLine.clear();
            for (std::size_t c = 0; c < vecCells.size(); ++c)
                rstrLine += (c == 0 ? "" : "\t") + vecCells[c];
        }
        std::string strText;
        for (const std::string& rstrLine : vecLines)
            strText += rstrLine + "\n";
        std::ofstream(oWorld / aszTables[uiTable], std::ios::binary | std::ios::trunc) << strText;

        Vzsc_SSettings oSettings;
        oSettings.m_strWorld = oWorld.string();
        oSettings.m_strContent = SIMPLAUSIBILITY_CONTENT;
        oSettings.m_strLibraries = SIMPLAUSIBILITY_LIBRARIES;
        oSettings.m_strStages = SIMPLAUSIBILITY_SEASON;
        oSettings.m_strWork = "work";
        {
            Vzsc_CCalibration oCalibration(oSettings);
            if (!oCalibration.m_fn_bIsReady())
            {
                // "file:line:column: reason"
                ++iRefused;
                EXPECT_NE(oCalibration.m_fn_strGetError().find(aszTables[uiTable]), std::string::npos) << oCalibration.m_fn_strGetError();
            }
            else
            {
                ++iRidden;
                const std::size_t uiReportsBefore = oCalibration.m_fn_roGetReports().size();
                const Vzsc_SStage oStage = oCalibration.m_fn_oRunStage(i % Vzsc_eRelief_Count, 9000u + static_cast<unsigned>(i), 4);
                if (!oStage.m_bSimulated)
                {
                    EXPECT_GT(oCalibration.m_fn_roGetReports().size(), uiReportsBefore) << "case " << i;
                }
            }
        }
        std::ofstream(oWorld / aszTables[uiTable], std::ios::binary | std::ios::trunc) << vecOriginals[uiTable];
        fs::remove_all("work");
    }
    EXPECT_GT(iRefused, 0);
    EXPECT_GT(iRidden, 0);
}
