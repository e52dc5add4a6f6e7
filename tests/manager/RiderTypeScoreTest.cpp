// The rider-type scores over the authored rider-type table, and the leader profile scores
// read through the characteristic service.
#include "ManagerTestSupport.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/RiderTypeScore.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A rider's characteristic column and the starting range of each rider type that it has.
struct SRange
{
    GM2_ECarac m_eCarac;
    // Both columns belong to the rider-type table and are read in the row of the type, whose key
    // is its index + 1.
    int m_iMinColumn;
    int m_iMaxColumn;
};

const SRange g_aoRanges[] = {
    {eCarac_Plain, STA_type_cyclist_gene_f_plain_min, STA_type_cyclist_gene_f_plain_max},
    {eCarac_Mountain, STA_type_cyclist_gene_f_mountain_min, STA_type_cyclist_gene_f_mountain_max},
    {eCarac_Hill, STA_type_cyclist_gene_f_hill_min, STA_type_cyclist_gene_f_hill_max},
    {eCarac_TimeTrial, STA_type_cyclist_gene_f_timetrial_min, STA_type_cyclist_gene_f_timetrial_max},
    {eCarac_Endurance, STA_type_cyclist_gene_f_endurance_min, STA_type_cyclist_gene_f_endurance_max},
    {eCarac_Resistance, STA_type_cyclist_gene_f_resistance_min, STA_type_cyclist_gene_f_resistance_max},
    {eCarac_Recuperation, STA_type_cyclist_gene_f_recuperation_min, STA_type_cyclist_gene_f_recuperation_max},
    {eCarac_Cobble, STA_type_cyclist_gene_f_cobble_min, STA_type_cyclist_gene_f_cobble_max},
    {eCarac_Baroudeur, STA_type_cyclist_gene_f_baroudeur_min, STA_type_cyclist_gene_f_baroudeur_max},
    {eCarac_Sprint, STA_type_cyclist_gene_f_sprint_min, STA_type_cyclist_gene_f_sprint_max},
};

// The authored rider-type table beside one rider per type (key type + 1) and a rider 8, all
// characteristics 0; the riders are filled in by the tests.
std::unique_ptr<DBS_CDatabaseData> fnLoadRiderTypes()
{
    // Without the variable, the authored table is looked for under the current directory.
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    const std::filesystem::path oContent = std::filesystem::path(szRoot != nullptr ? szRoot : ".") / "data/db/content";
    const std::filesystem::path oFolder = std::filesystem::current_path() / "ridertypes";
    std::filesystem::create_directories(oFolder);
    // The folder may remain from an earlier run, and copying onto an existing file would otherwise
    // throw.
    std::filesystem::copy_file(oContent / "STA_type_cyclist.txt", oFolder / "STA_type_cyclist.txt",
                               std::filesystem::copy_options::overwrite_existing);
    // Names the two tables of the folder, one per line, each with its number.
    std::ofstream(oFolder / "_database.txt") << "210\tSTA_type_cyclist\n12\tDYN_cyclist\n";
    std::ofstream oRiders(oFolder / "DYN_cyclist.txt");
    // The first line gives each column's number and type, the second its name in the same order.
    // Each row below must match: a key, then ten values.
    oRiders << "0:int\t61:float\t65:float\t73:float\t77:float\t81:float\t89:float\t93:float\t97:float\t101:float\t"
               "105:float\n_IDcyclist\t_charac_f_plain\t_charac_f_mountain\t_charac_f_cobble\t_charac_f_timetrial\t"
               "_charac_f_sprint\t_charac_f_endurance\t_charac_f_resistance\t_charac_f_recuperation\t"
               "_charac_f_hill\t_charac_f_baroudeur\n";
    for (int iKey = 1; iKey <= GM2_NUM_RIDER_TYPES + 1; ++iKey)
        oRiders << iKey << "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n";
    // Closing writes out what is still buffered; the folder is read just below and could otherwise
    // lack the last riders.
    oRiders.close();
    auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    std::string strError;
    // The ASSERT macros return without a value and cannot be used in a function that returns the
    // database, so a failed read is reported with EXPECT.
    EXPECT_TRUE(Vzdb_fnReadFolder(oFolder.string(), *poDatabase, &strError)) << strError;
    return poDatabase;
}

class RiderTypeScoreTest : public ::testing::Test
{
protected:
    void m_fn_vSetCarac(int _iCyclist, GM2_ECarac _eCarac, float _fValue)
    {
        DBS_CAccessor(m_poDatabase.get(), GM2_fnGetCaracColumn(_eCarac)).fSet(EROW_Key, _iCyclist, _fValue);
    }
    float m_fn_fGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iKey); }

    LogCapture m_oLog;
    // Members are built in the order of their declaration: the database must come before the
    // answer that hands it out, and both before the manager part.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadRiderTypes();
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameManager_Common m_oCommon;
};

} // namespace

// With all characteristics at 0, a score other than 0 would reveal a constant term in a formula.
TEST_F(RiderTypeScoreTest, ARiderWithoutCharacteristicsScoresZeroEverywhere)
{
    for (int iType = 0; iType < GM2_NUM_RIDER_TYPES; ++iType)
        EXPECT_FLOAT_EQ(GM2_fnGetRiderTypeScoreLocked(8, iType), 0.0f) << iType;
    for (int iCriterion = 0; iCriterion < 5; ++iCriterion)
        EXPECT_FLOAT_EQ(GM2_fnGetLeaderProfileScore(8, iCriterion), 0.0f) << iCriterion;
    EXPECT_FLOAT_EQ(GM2_fnGetLowerDivisionSprintScore(8, 0), 0.0f);
    EXPECT_FLOAT_EQ(GM2_fnGetTeamLeaderScore(8, 0), 0.0f);
}

TEST_F(RiderTypeScoreTest, AWeightOfOneOnTheFirstColumnAloneScoresTheSprint)
{
    // Type 0 reads the row of key 1.
    for (int iColumn = STA_type_cyclist_gene_f_weight_sprint; iColumn <= STA_type_cyclist_gene_f_weight_baroudeur; ++iColumn)
        DBS_CAccessor(m_poDatabase.get(), iColumn).fSet(EROW_Key, 1, 0.0f);
    // The loop above relies on the weight columns being consecutive, with sprint first and
    // baroudeur last. With this one weight back at 1, the score is 1 x 73 + 0 x 40 = 73, so the
    // mountain value must not show.
    DBS_CAccessor(m_poDatabase.get(), STA_type_cyclist_gene_f_weight_sprint).fSet(EROW_Key, 1, 1.0f);
    m_fn_vSetCarac(8, eCarac_Sprint, 73.0f);
    m_fn_vSetCarac(8, eCarac_Mountain, 40.0f);
    EXPECT_FLOAT_EQ(GM2_fnGetRiderTypeScoreLocked(8, 0), 73.0f);
}

TEST_F(RiderTypeScoreTest, EachTypesMidRangeRiderScoresHighestForHisOwnType)
{
    // Each rider gets the middle of his type's ranges: 60 to 70 would give 65. All riders are
    // filled in before the comparisons start, since each type is measured against the riders of
    // the others.
    for (int iType = 0; iType < GM2_NUM_RIDER_TYPES; ++iType)
        for (const SRange& roRange : g_aoRanges)
            m_fn_vSetCarac(iType + 1, roRange.m_eCarac,
                           (m_fn_fGet(roRange.m_iMinColumn, iType + 1) + m_fn_fGet(roRange.m_iMaxColumn, iType + 1)) / 2.0f);
    for (int iType = 0; iType < GM2_NUM_RIDER_TYPES; ++iType)
    {
        // The formula stays that of one type while the riders change: the rider made for the type
        // must beat the others at it. The test does not compare one rider's scores across types.
        const float fOwn = GM2_fnGetRiderTypeScoreLocked(iType + 1, iType);
        for (int iOther = 0; iOther < GM2_NUM_RIDER_TYPES; ++iOther)
        {
            if (iOther == iType)
                continue;
            // Strictly greater: two types whose riders tie would fail.
            EXPECT_GT(fOwn, GM2_fnGetRiderTypeScoreLocked(iOther + 1, iType))
                << "type " << iType << " against the rider of type " << iOther;
        }
    }
}

TEST_F(RiderTypeScoreTest, LeaderProfilesWeighTheirCharacteristicsAndOutOfRangeCriteriaScoreZero)
{
    m_fn_vSetCarac(8, eCarac_Mountain, 80.0f);
    m_fn_vSetCarac(8, eCarac_Recuperation, 60.0f);
    m_fn_vSetCarac(8, eCarac_Sprint, 50.0f);
    // Gives 44 + 15 = 59. The sprint of 50 is set too, and must not count for this criterion.
    EXPECT_FLOAT_EQ(GM2_fnGetLeaderProfileScore(8, 0), 0.55f * 80.0f + 0.25f * 60.0f);
    // Gives 35 + 6 = 41, this time without the mountain value.
    EXPECT_FLOAT_EQ(GM2_fnGetLeaderProfileScore(8, 4), 0.7f * 50.0f + 0.1f * 60.0f);
    // The sprint weight is the same as above but recuperation does not count, which leaves 35.
    EXPECT_FLOAT_EQ(GM2_fnGetLowerDivisionSprintScore(8, 0), 0.7f * 50.0f);
    // Criteria run from 0 to 4, so 5 is the first one outside. The two scores below already stop
    // after criterion 0. Rider 8 has values, so these zeros come from the criterion.
    EXPECT_FLOAT_EQ(GM2_fnGetLeaderProfileScore(8, 5), 0.0f);
    EXPECT_FLOAT_EQ(GM2_fnGetLowerDivisionSprintScore(8, 1), 0.0f);
    EXPECT_FLOAT_EQ(GM2_fnGetTeamLeaderScore(8, 1), 0.0f);
    // Strong on cobbles and plain, weak in the mountains: the team-leader score goes below 0.
    m_fn_vSetCarac(7, eCarac_Cobble, 80.0f);
    // His other characteristics are still 0, so a result below 0 means that cobble or plain counts
    // against a team leader.
    m_fn_vSetCarac(7, eCarac_Plain, 80.0f);
    EXPECT_LT(GM2_fnGetTeamLeaderScore(7, 0), 0.0f);
}
