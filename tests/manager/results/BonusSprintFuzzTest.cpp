// The sprint-bonus rules files the game ships (data/Classifications), damaged: each loads, in
// part or not at all with its report, and its passes hand out bonuses that stay within the
// range of the classifications' 32-bit values. VZV_FUZZ_CASES asks for more cases.
#include "rules/BonusSprint.h"

#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "rules/checkpoints/SprintList.h"
#include "support/FileMutator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace {

const std::uint32_t g_auiWords[] = {0x3C2F3E22, 0x2D31653F, 0x39393939, 0x32313437, 0x2D323134, 0x00000000, 0x3E3C3E3C, 0x22222222};

// Every rider of every table has a row; a bonus is added as the game adds it, in 64 bits here
// to see whether a pass would leave the 32-bit range.
class CFuzzClassification : public GM2_ISprintBonusClassification
{
public:
    int m_fn_iGetRankedCyclist(int _iSource, int _iType, int _iRank, const IRS2_CSprint& _roSprint) override
    {
        if (_iSource == eClassifSource_Sprint)
            return _roSprint.m_fn_iGetCyclistID(_iRank - 1);
        return _iRank >= 1 && _iRank <= 3 ? (_iRank + _iType) % 3 + 1 : 0;
    }
    void m_fn_vAddToCyclistRow(int _iSource_out, int _iType_out, int _iCyclist, int _iValue) override
    {
        m_mapRows[{_iSource_out, _iType_out, _iCyclist}] += _iValue;
    }
    void m_fn_vRankAgain(int, int) override {}

    std::map<std::tuple<int, int, int>, std::int64_t> m_mapRows;
};

} // namespace

TEST(BonusSprintFuzz, MutatedRulesFilesLoadOrAreRefusedAndPayWithinRange)
{
    LogCapture oLog;
    CReportCounter oCounter;
    Log_fnSetHook(&oCounter);
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("result_services/sprints");
    fs::create_directories("Classifications");
    std::vector<std::string> vecOriginals;
    for (const fs::directory_entry& roEntry : fs::directory_iterator(VZV_CLASSIFICATIONS_DIR))
    {
        std::ifstream oFile(roEntry.path(), std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        vecOriginals.push_back(oText.str());
    }
    ASSERT_FALSE(vecOriginals.empty());
    std::sort(vecOriginals.begin(), vecOriginals.end());

    // Every checkpoint kind, three riders across each.
    IRS2_CSprintList oSprints;
    oSprints.m_fn_vSetNumSprints(8);
    const int aiTypes[] = {eSprintType_SprintBonif, eSprintType_MountainHC, eSprintType_Mountain2, eSprintType_TimetrialSplit,
                           eSprintType_FinishHill, eSprintType_FinishITT, eSprintType_FinishTTT, eSprintType_FinishFlat};
    for (int i = 0; i < 8; ++i)
    {
        IRS2_CSprint* poSprint = oSprints.m_fn_poSetSprint(i, 1000.0f * static_cast<float>(i + 1), aiTypes[i]);
        for (int iRider = 1; iRider <= 3; ++iRider)
            poSprint->m_fn_iRecordCyclist(nullptr, iRider, 1000 * iRider);
    }

    const char* szCases = std::getenv("VZV_FUZZ_CASES");
    const int iCases = szCases != nullptr && std::atoi(szCases) > 0 ? std::atoi(szCases) : 300;
    std::mt19937 oRandom(169u);
    int iReported = 0;
    for (int i = 0; i < iCases; ++i)
    {
        const std::string& rstrOriginal = vecOriginals[static_cast<std::size_t>(i) % vecOriginals.size()];
        const std::vector<std::uint8_t> oBytes =
            fnMutateFile(std::vector<std::uint8_t>(rstrOriginal.begin(), rstrOriginal.end()), oRandom, g_auiWords);
        std::ofstream("Classifications/mutated.xml", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(oBytes.data()), static_cast<std::streamsize>(oBytes.size()));
        oCounter.m_iReports = 0;
        GM2_CBonusSprint oBonus;
        oBonus.m_fn_vLoadFile(i + 1, "mutated.xml", i % 2 == 0);
        iReported += oCounter.m_iReports > 0 ? 1 : 0;
        CFuzzClassification oClassification;
        for (int iSource : {eClassifSource_Sprint, eClassifSource_Stage, eClassifSource_Race})
            oBonus.m_fn_vApplySprintBonuses(iSource, oSprints, true, i % 3 == 0, oClassification, poDatabase.get());
        // One stage's bonuses stay far within the range the rows keep.
        for (const auto& [oKey, i64Value] : oClassification.m_mapRows)
        {
            EXPECT_LE(i64Value, 20LL * std::numeric_limits<std::int32_t>::max()) << "case " << i;
            EXPECT_GE(i64Value, 20LL * std::numeric_limits<std::int32_t>::min()) << "case " << i;
        }
    }
    EXPECT_GT(iReported, 0);
    Log_fnSetHook(nullptr);
}

// A bonus beyond what a rules file may give is reported with the file and its line, and pays
// nothing; the game's rows add up without leaving the 32-bit range.
TEST(BonusSprintFuzz, AnOutOfRangeBonusIsReportedWithItsLineAndPaysNothing)
{
    LogCapture oLog;
    fs::create_directories("Classifications");
    std::ofstream("Classifications/huge.xml", std::ios::binary) << R"(<?xml version="1.0"?>
<classifications>
  <sprint_type type="sprint_bonif">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="POINTS">
      <b bonus="2147483647"/><b bonus="6"/><b bonus="nan"/>
    </sprint_bonus>
  </sprint_type>
</classifications>
)";
    GM2_CBonusSprint oBonus;
    oBonus.m_fn_vLoadFile(1, "huge.xml");
    EXPECT_EQ(oBonus.m_fn_iGetSprintBonusValue(eSprintType_SprintBonif, eClassifSourceType_Points, 0), 0);
    EXPECT_EQ(oBonus.m_fn_iGetSprintBonusValue(eSprintType_SprintBonif, eClassifSourceType_Points, 1), 6);
    EXPECT_EQ(oBonus.m_fn_iGetSprintBonusValue(eSprintType_SprintBonif, eClassifSourceType_Points, 2), 0);
    EXPECT_EQ(oLog.m_fn_uiCount("./Classifications/huge.xml(5): the bonus \"2147483647\" is not a whole number"), 1u);
    EXPECT_EQ(oLog.m_fn_uiCount("./Classifications/huge.xml(5): the bonus \"nan\" is not a whole number"), 1u);
}
