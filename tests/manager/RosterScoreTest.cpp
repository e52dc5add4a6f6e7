// The roster score of the season roster and the race-load levels on the participation
// fixture: race 1 (country 1, tour type 1: roster characteristic 3) and riders whose
// characteristics are all 60; rider 1 (country 1) rides for team 1 (country 1), rider 3
// (country 2) for team 2 (country 1), rider 4 (country 1) for team 3 (country 2).
#include "ManagerTestSupport.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/season/GameProcess_RosterSeason.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RosterScoreTest : public ::testing::Test
{
protected:
    void TearDown() override { CRandom_fnClearRunSeed(); }
    void m_fn_vSet(int _iColumn, int _iKey, float _fValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }
    void m_fn_vSetInt(int _iColumn, int _iKey, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("participation");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameProcess_RosterSeason m_oRoster;
};

} // namespace

TEST_F(RosterScoreTest, AtHomeARiderCountsTenInAForeignTeamAndFourInHisOwnCountrys)
{
    EXPECT_EQ(m_oRoster.m_fn_iGetCountryBonus(4, 1), 10);
    EXPECT_EQ(m_oRoster.m_fn_iGetCountryBonus(1, 1), 4);
    EXPECT_EQ(m_oRoster.m_fn_iGetCountryBonus(3, 1), 0);
}

TEST_F(RosterScoreTest, TheCharacteristicPartFollowsTheRacesRosterCharacteristic)
{
    m_fn_vSet(DYN_cyclist_charac_f_plain, 1, 80.0f);
    m_fn_vSet(DYN_cyclist_charac_f_sprint, 1, 40.0f);
    m_fn_vSet(DYN_cyclist_charac_f_hill, 1, 70.0f);
    m_fn_vSet(DYN_cyclist_charac_f_cobble, 1, 65.0f);
    m_fn_vSet(DYN_cyclist_gene_f_total_carac, 1, 310.0f);
    const struct
    {
        int m_iTypeTour;
        float m_fScore;
    } aoCases[] = {
        {2, 70.0f}, // (3 plain + sprint) / 4
        {3, 62.0f}, // total / 5
        {1, 65.0f}, // (hill + mountain) / 2
        {4, 70.0f}, // (2 cobble + plain) / 3
        {5, 0.0f},  // no roster characteristic known
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetInt(STA_race_fkIDtype_tour, 1, roCase.m_iTypeTour);
        EXPECT_FLOAT_EQ(m_oRoster.m_fn_fGetCaracScore(1, 1), roCase.m_fScore) << roCase.m_iTypeTour;
    }
}

TEST_F(RosterScoreTest, TheRiderTypePartIsDrawnInTheRangeOfItsTypeAndCharacteristic)
{
    const struct
    {
        int m_iRiderType, m_iTypeTour;
        float m_fLow, m_fHigh;
    } aoCases[] = {
        {1, 2, -10.0f, 0.0f}, {6, 4, -15.0f, 0.0f}, {3, 1, -10.0f, 10.0f}, {7, 3, -10.0f, 5.0f},
        // Unknown type and characteristic fall back on type 1 and characteristic 1.
        {9, 5, -10.0f, 0.0f},
    };
    CRandom_fnSetRunSeed(106);
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetInt(DYN_cyclist_fkIDtype_cyclist, 1, roCase.m_iRiderType);
        m_fn_vSetInt(STA_race_fkIDtype_tour, 1, roCase.m_iTypeTour);
        float fLow = 100.0f, fHigh = -100.0f;
        for (int i = 0; i < 200; ++i)
        {
            const float fBonus = m_oRoster.m_fn_fGetRiderTypeBonus(1, 1);
            fLow = std::min(fLow, fBonus);
            fHigh = std::max(fHigh, fBonus);
        }
        EXPECT_GE(fLow, roCase.m_fLow) << roCase.m_iRiderType;
        EXPECT_LE(fHigh, roCase.m_fHigh) << roCase.m_iRiderType;
        // The draws spread over the range.
        EXPECT_LT(fLow, roCase.m_fLow + 2.0f) << roCase.m_iRiderType;
        EXPECT_GT(fHigh, roCase.m_fHigh - 2.0f) << roCase.m_iRiderType;
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("Type rider pas pris en compte"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("STA_roster_carac pas pris en compte"));
}

TEST_F(RosterScoreTest, TheFormScalesTheSumFromSevenTenthsToOne)
{
    // Rider 1 at home (4), characteristic part 60, race-load level 2 (3).
    m_fn_vSetInt(DYN_cyclist_gene_i_race_load_level, 1, 2);
    auto fnScore = [this](float _fForm) {
        m_fn_vSet(DYN_cyclist_fitness_f_forme, 1, _fForm);
        CRandom_fnSetRunSeed(7);
        return m_oRoster.m_fn_fGetRosterScore(1, 1);
    };
    const float fFull = fnScore(100.0f);
    CRandom_fnSetRunSeed(7);
    EXPECT_FLOAT_EQ(fFull, 67.0f + m_oRoster.m_fn_fGetRiderTypeBonus(1, 1));
    EXPECT_FLOAT_EQ(fnScore(0.0f), 0.7f * fFull);
    EXPECT_FLOAT_EQ(fnScore(50.0f), 0.85f * fFull);
    EXPECT_FLOAT_EQ(fnScore(130.0f), fFull);
    EXPECT_FALSE(m_oLog.m_fn_bContains("trop"));

    // A score far too high is reported, and kept.
    m_fn_vSet(DYN_cyclist_charac_f_hill, 1, 400.0f);
    EXPECT_GT(fnScore(100.0f), 150.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("pour son inscription au roster"));
}

// The least used riders of a team gain the most, the most used lose the most; a level outside 1
// to 7 counts for nothing.
TEST_F(RosterScoreTest, TheRaceLoadPartFollowsTheLevel)
{
    const std::pair<int, float> aoCases[] = {{0, 0.0f},  {1, 6.0f},  {2, 3.0f},   {3, 1.5f}, {4, 0.0f},
                                             {5, -3.0f}, {6, -6.0f}, {7, -12.0f}, {8, 0.0f}, {-1, 0.0f}};
    for (const auto& [iLevel, fBonus] : aoCases)
    {
        m_fn_vSetInt(DYN_cyclist_gene_i_race_load_level, 1, iLevel);
        EXPECT_EQ(m_oRoster.m_fn_fGetRaceLoadBonus(1, 1), fBonus) << iLevel;
    }
}

TEST_F(RosterScoreTest, RaceLoadLevelsWeighEachRidersDaysAgainstHisTeamsAverage)
{
    const struct
    {
        int m_iDays1, m_iDays2; // team 1's riders 1 and 2
        int m_iLevel1, m_iLevel2;
    } aoCases[] = {
        {0, 0, 6, 6},   // average 0: nobody is below 0
        {5, 5, 4, 4},   // everyone at the average
        {12, 12, 4, 4},
        {1, 7, 3, 5},   // average 4
        {0, 20, 1, 7},  // average 10
        {0, 40, 1, 7},  // average 20
        {3, 10, 3, 5},  // average 6: 3 < 0.65 x 6; 10 < 1.7 x 6
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetInt(DYN_cyclist_gene_i_race_days, 1, roCase.m_iDays1);
        m_fn_vSetInt(DYN_cyclist_gene_i_race_days, 2, roCase.m_iDays2);
        m_oRoster.m_fn_vUpdateRaceLoadLevels(1);
        EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_i_race_load_level).iGet(EROW_Key, 1), roCase.m_iLevel1)
            << roCase.m_iDays1 << ", " << roCase.m_iDays2;
        EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_i_race_load_level).iGet(EROW_Key, 2), roCase.m_iLevel2)
            << roCase.m_iDays1 << ", " << roCase.m_iDays2;
    }
    // A team without riders changes nothing.
    m_oRoster.m_fn_vUpdateRaceLoadLevels(7);
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_i_race_load_level).iGet(EROW_Key, 3), 4);
}
