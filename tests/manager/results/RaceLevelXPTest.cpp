// Race-level experience: the stage's experience by race level, level-ups and the growth of the
// characteristics, the rare boosted level-up and its news, the young riders' manager experience.
#include "manager/results/evolution/GameProcess_RaceLevelXP.h"

#include "CareerResultsSupport.h"
#include "core/tools/Random.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The fixture's stages: of a one-day race of level 1, of a stage race of level 3, of a
// one-day race of level 0.
constexpr int g_iStageOneDayLevel1 = 101;
constexpr int g_iStageRaceLevel3 = 201;
constexpr int g_iStageOneDayLevel0 = 301;
// Every potential level draws 12 points a stage in the fixture.
constexpr float g_fDraw = 12.0f;

// The nine characteristics a level-up raises, and three it leaves.
constexpr int g_aiLevelledColumns[] = {
    DYN_cyclist_charac_f_plain,     DYN_cyclist_charac_f_mountain,   DYN_cyclist_charac_f_hill,
    DYN_cyclist_charac_f_timetrial, DYN_cyclist_charac_f_endurance,  DYN_cyclist_charac_f_resistance,
    DYN_cyclist_charac_f_recuperation, DYN_cyclist_charac_f_cobble, DYN_cyclist_charac_f_sprint,
};
constexpr int g_aiOtherColumns[] = {DYN_cyclist_charac_f_downhilling, DYN_cyclist_charac_f_acceleration,
                                    DYN_cyclist_charac_f_baroudeur};

// Records the manager experience fired for young riders: rider, new level, boosted.
class CYoungXPRecorder
{
public:
    CYoungXPRecorder()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CYoungXPRecorder::m_fn_iRecord);
        Reg_fnConnect(AddManagerXPForYoungCyclist(), &m_oSlot);
    }
    int m_fn_iRecord(int _iCyclist, int _iLevel, int _bBoosted)
    {
        m_aaiCalls.push_back({_iCyclist, _iLevel, _bBoosted});
        return 0;
    }
    std::vector<std::vector<int>> m_aaiCalls;

private:
    Reg_CSlot<int(int, int, int)> m_oSlot;
};

class RaceLevelXPTest : public ::testing::Test
{
protected:
    void SetUp() override { CRandom_fnSetRunSeed(59); }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    // The rider in the stage's race, at that level and experience.
    void m_fn_vPutInRace(int _iCyclist, int _iStage, int _iLevel, float _fExperience)
    {
        m_oWorld.m_fn_vSet(DYN_cyclist_fkIDrace, _iCyclist, m_oWorld.m_fn_iGet(STA_stage_fkIDrace, _iStage));
        m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_race_level, _iCyclist, _iLevel);
        m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_race_level_experience, _iCyclist, _fExperience);
    }
    void m_fn_vRunStage(int _iStage) { m_oProcess.m_fn_vOnEndStageResults(_iStage, nullptr, 0, nullptr); }
    int m_fn_iLevel(int _iCyclist) const { return m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_race_level, _iCyclist); }
    float m_fn_fExperience(int _iCyclist) const
    {
        return m_oWorld.m_fn_fGet(DYN_cyclist_gene_f_race_level_experience, _iCyclist);
    }
    void m_fn_vSetCaracs(int _iCyclist, float _fValue)
    {
        for (int iColumn : g_aiLevelledColumns)
            m_oWorld.m_fn_vSetFloat(iColumn, _iCyclist, _fValue);
    }

    SCareerWorld m_oWorld;
    CYoungXPRecorder m_oYoungXP;
    GM2_CGameProcess_RaceLevelXP m_oProcess;
};

} // namespace

TEST(RaceLevelXPRules, AStageTeachesByTheRaceLevelAgainstTheRidersLevel)
{
    struct SCase
    {
        int m_iCyclistLevel;
        int m_iRaceLevel;
        int m_bOneDay;
        float m_fExpected;
    };
    const SCase aoCases[] = {
        {1, 0, 0, 0.0f},               // below his level: nothing
        {1, 0, 1, 0.0f},               //
        {1, 1, 0, g_fDraw},            // his level: the draw
        {1, 1, 1, 3.0f * g_fDraw},     // a one-day race of his level: three times
        {1, 3, 0, g_fDraw / 6.0f},     // two levels above: a sixth
        {0, 4, 1, 3.0f * g_fDraw / 12.0f},
        {4, 4, 0, g_fDraw},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(::testing::Message() << roCase.m_iCyclistLevel << " in " << roCase.m_iRaceLevel);
        EXPECT_FLOAT_EQ(GM2_fnScaleStageXP(g_fDraw, roCase.m_iCyclistLevel, roCase.m_iRaceLevel, roCase.m_bOneDay),
                        roCase.m_fExpected);
    }
}

TEST(RaceLevelXPRules, GrowthFollowsTheNewLevelAndTheCoefficient)
{
    struct SCase
    {
        int m_iNewLevel;
        int m_iCoefficient;
        float m_fValue;
        float m_fLowest; // draw 0
        float m_fHighest; // draw 1
    };
    const SCase aoCases[] = {
        {1, 1, 50.0f, 0.0f, 0.0f},                                // 0 to 1: nothing
        {2, 1, 50.0f, 0.048f * 30.0f, 0.125f * 30.0f},            // u = 4 x 0.012, t = 5 x 0.025
        {3, 5, 50.0f, 0.0f, 0.025f * 35.0f},                      // a = 0
        {3, 2, 60.0f, 0.036f * 25.0f + 0.75f, 0.1f * 25.0f + 0.75f},
        {4, 3, 45.0f, 0.04f * 40.0f + 0.3f, 0.09f * 40.0f + 0.3f},
        {5, 1, 50.0f, 0.15f * 34.0f + 0.5f, 0.25f * 34.0f + 0.5f},
        {5, 2, 84.0f, 0.25f, 0.25f},                              // only the bonus lifts it
        {5, 4, 84.0f, 0.0f, 0.0f},
        {5, 6, 50.0f, -0.012f * 34.0f, 0.0f},                     // a bad coefficient: u, t, no bonus
        {6, 1, 50.0f, 0.0f, 0.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(::testing::Message() << "level " << roCase.m_iNewLevel << ", coefficient " << roCase.m_iCoefficient);
        EXPECT_NEAR(GM2_fnLevelUpGain(roCase.m_iNewLevel, roCase.m_iCoefficient, roCase.m_fValue, 0.0f), roCase.m_fLowest, 1e-4);
        EXPECT_NEAR(GM2_fnLevelUpGain(roCase.m_iNewLevel, roCase.m_iCoefficient, roCase.m_fValue, 1.0f), roCase.m_fHighest, 1e-4);
    }
}

TEST(RaceLevelXPRules, OnlyPotentialsFromFiveMayBoostMoreLikelyAtHigherLevels)
{
    EXPECT_FLOAT_EQ(GM2_fnLevelUpBoostChance(8, 5), 0.4f);
    EXPECT_FLOAT_EQ(GM2_fnLevelUpBoostChance(7, 3), 0.1f);
    EXPECT_FLOAT_EQ(GM2_fnLevelUpBoostChance(6, 2), 0.02f);
    EXPECT_FLOAT_EQ(GM2_fnLevelUpBoostChance(5, 4), 0.03f);
    EXPECT_FLOAT_EQ(GM2_fnLevelUpBoostChance(8, 1), 0.0f);
    EXPECT_FLOAT_EQ(GM2_fnLevelUpBoostChance(4, 5), 0.0f);
}

TEST_F(RaceLevelXPTest, RidersOfTheRaceEarnByTheRaceLevelWithdrawnAndOtherRidersNothing)
{
    m_fn_vPutInRace(1, g_iStageRaceLevel3, 1, 10.0f);
    m_fn_vPutInRace(2, g_iStageRaceLevel3, 3, 10.0f);
    m_fn_vPutInRace(3, g_iStageRaceLevel3, 4, 10.0f);
    m_fn_vPutInRace(4, g_iStageRaceLevel3, 1, 10.0f);
    m_oWorld.m_fn_vSet(DYN_cyclist_race_b_withdrawal, 4, 1);
    m_fn_vPutInRace(5, g_iStageOneDayLevel1, 1, 10.0f);
    m_fn_vPutInRace(6, g_iStageOneDayLevel0, 1, 10.0f);
    m_fn_vRunStage(g_iStageRaceLevel3);
    m_fn_vRunStage(g_iStageOneDayLevel1);
    m_fn_vRunStage(g_iStageOneDayLevel0);
    EXPECT_FLOAT_EQ(m_fn_fExperience(1), 10.0f + g_fDraw / 6.0f);
    EXPECT_FLOAT_EQ(m_fn_fExperience(2), 10.0f + g_fDraw);
    EXPECT_FLOAT_EQ(m_fn_fExperience(3), 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fExperience(4), 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fExperience(5), 10.0f + 3.0f * g_fDraw);
    EXPECT_FLOAT_EQ(m_fn_fExperience(6), 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fExperience(7), 0.0f);
    EXPECT_TRUE(m_oWorld.m_fn_astrTakeReports().empty());
}

TEST_F(RaceLevelXPTest, ALevelUpLosesTheSurplusAndFromZeroChangesNoCharacteristic)
{
    m_fn_vPutInRace(1, g_iStageOneDayLevel1, 0, 90.0f); // 90 + 3 x 12 / 3
    m_fn_vRunStage(g_iStageOneDayLevel1);
    EXPECT_EQ(m_fn_iLevel(1), 1);
    EXPECT_FLOAT_EQ(m_fn_fExperience(1), 0.0f);
    for (int iColumn : g_aiLevelledColumns)
        EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(iColumn, 1), 50.0f);
    // Aged 24: his manager gains experience, without boost (potential 3).
    EXPECT_EQ(m_oYoungXP.m_aaiCalls, (std::vector<std::vector<int>>{{1, 1, 0}}));
}

TEST_F(RaceLevelXPTest, ALevelUpRaisesTheNineCharacteristicsByTheRiderType)
{
    m_fn_vPutInRace(1, g_iStageRaceLevel3, 2, 97.0f); // type 1: coefficients 1; 97 + 12 / 3
    m_fn_vPutInRace(2, g_iStageRaceLevel3, 2, 97.0f);
    m_oWorld.m_fn_vSet(DYN_cyclist_fkIDtype_cyclist, 2, 3); // coefficients 5
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_age, 2, 26);
    m_fn_vRunStage(g_iStageRaceLevel3);
    for (int iCyclist : {1, 2})
        EXPECT_EQ(m_fn_iLevel(iCyclist), 3);
    for (int iColumn : g_aiLevelledColumns)
    {
        // N = 3: R(u, t) x (85 - 50) + a x 0.25.
        EXPECT_GE(m_oWorld.m_fn_fGet(iColumn, 1), 50.0f + 0.048f * 35.0f + 1.0f - 1e-4f);
        EXPECT_LE(m_oWorld.m_fn_fGet(iColumn, 1), 50.0f + 0.125f * 35.0f + 1.0f + 1e-4f);
        EXPECT_LE(m_oWorld.m_fn_fGet(iColumn, 2), 50.0f + 0.025f * 35.0f + 1e-4f);
    }
    for (int iColumn : g_aiOtherColumns)
        EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(iColumn, 1), 50.0f);
    // Only the rider under 26 brings his manager experience.
    EXPECT_EQ(m_oYoungXP.m_aaiCalls, (std::vector<std::vector<int>>{{1, 3, 0}}));
}

TEST_F(RaceLevelXPTest, ALevelFourRiderGrowsOnceAtFiveKeepsHisLevelAndEarnsNothingMore)
{
    m_fn_vPutInRace(1, g_iStageRaceLevel3, 4, 99.0f);
    m_oWorld.m_fn_vSet(STA_UCI_class_gene_i_race_level, 3, 4); // the race at his level
    // Potential 8 (far from his 285), without boost.
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_potential, 1, 8);
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_boosted_level_up, 1, 1);
    m_oWorld.m_fn_vSetFloat(DYN_cyclist_charac_f_plain, 1, 84.9f);
    m_fn_vRunStage(g_iStageRaceLevel3);
    EXPECT_EQ(m_fn_iLevel(1), 4);
    EXPECT_FLOAT_EQ(m_fn_fExperience(1), 99.0f + g_fDraw);
    // Coefficient 1 at N = 5: the bonus of 0.5 lifts 84.9 past 85, which caps it; the others
    // grow by 0.15 to 0.25 of (84 - 50), plus 0.5.
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(DYN_cyclist_charac_f_plain, 1), 85.0f);
    for (int iColumn : g_aiLevelledColumns)
    {
        if (iColumn == DYN_cyclist_charac_f_plain)
            continue;
        EXPECT_GE(m_oWorld.m_fn_fGet(iColumn, 1), 50.0f + 0.15f * 34.0f + 0.5f - 1e-4f);
        EXPECT_LE(m_oWorld.m_fn_fGet(iColumn, 1), 50.0f + 0.25f * 34.0f + 0.5f + 1e-4f);
    }
    m_fn_vSetCaracs(1, 50.0f);
    m_fn_vRunStage(g_iStageRaceLevel3);
    EXPECT_FLOAT_EQ(m_fn_fExperience(1), 99.0f + g_fDraw);
    for (int iColumn : g_aiLevelledColumns)
        EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(iColumn, 1), 50.0f);
}

TEST_F(RaceLevelXPTest, ARiderAtHisPotentialKeepsHisCharacteristicsAndIsReportedOnce)
{
    m_fn_vPutInRace(1, g_iStageRaceLevel3, 2, 97.0f);
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_potential, 1, 1); // a cap of 305 below his 350
    m_fn_vSetCaracs(1, 70.0f);
    m_fn_vRunStage(g_iStageRaceLevel3);
    EXPECT_EQ(m_fn_iLevel(1), 3);
    for (int iColumn : g_aiLevelledColumns)
        EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(iColumn, 1), 70.0f);
    // One note for the level-up, not one for each characteristic it would have raised.
    const std::vector<std::string> astrReports = m_oWorld.m_fn_astrTakeReports();
    EXPECT_EQ(std::count_if(astrReports.begin(), astrReports.end(),
                            [](const std::string& _roReport) {
                                return _roReport.find("Note: potentiel maximal atteint par R.Rider1") != std::string::npos;
                            }),
              1);
    // His next level-up, a season later, is not noted again.
    m_fn_vPutInRace(1, g_iStageRaceLevel3, 3, 97.0f);
    m_fn_vRunStage(g_iStageRaceLevel3);
    EXPECT_EQ(m_fn_iLevel(1), 4);
    EXPECT_FALSE(m_oWorld.m_fn_bReported("potentiel maximal"));
}

TEST_F(RaceLevelXPTest, AnUnexpectedCoefficientIsReportedAndUsed)
{
    m_fn_vPutInRace(1, g_iStageRaceLevel3, 1, 99.0f);
    m_oWorld.m_fn_vSet(DYN_cyclist_fkIDtype_cyclist, 1, 4); // coefficients 0
    m_fn_vRunStage(g_iStageRaceLevel3);
    EXPECT_EQ(m_fn_iLevel(1), 2);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("Coefficient de level up non compris entre 1 et 5"));
}

TEST_F(RaceLevelXPTest, TheBoostComesOnlyToHighPotentialsOnceInACareer)
{
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_potential, 1, 8);
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_potential, 2, 4);
    int iBoosts = 0;
    for (int i = 0; i < 200; ++i)
    {
        const float fBoost = m_oProcess.m_fn_fGetLevelUpBoost(1, 5);
        EXPECT_TRUE(fBoost == 1.0f || (fBoost >= 1.25f && fBoost <= 1.75f)) << fBoost;
        iBoosts += fBoost != 1.0f ? 1 : 0;
        EXPECT_EQ(m_oProcess.m_fn_fGetLevelUpBoost(2, 5), 1.0f);
    }
    // About 40 % of the draws.
    EXPECT_GT(iBoosts, 50);
    EXPECT_LT(iBoosts, 110);
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_boosted_level_up, 1, 1);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(m_oProcess.m_fn_fGetLevelUpBoost(1, 5), 1.0f);
}

TEST_F(RaceLevelXPTest, ABoostedLevelUpIsMarkedAndAnnounced)
{
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_potential, 1, 8);
    m_oWorld.m_fn_vSet(STA_UCI_class_gene_i_race_level, 3, 4);
    // Level-ups from 3 to 4 until one is boosted (30 % each): the draws are the seed's.
    int iTries = 0;
    while (m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_boosted_level_up, 1) == 0 && iTries < 50)
    {
        ++iTries;
        m_fn_vSetCaracs(1, 50.0f);
        m_fn_vPutInRace(1, g_iStageRaceLevel3, 3, 97.0f);
        m_fn_vRunStage(g_iStageRaceLevel3);
    }
    ASSERT_EQ(m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_boosted_level_up, 1), 1);
    EXPECT_EQ(m_oWorld.m_fn_aoNews(), (std::vector<SCareerNews>{{6, 886, 887, 1}}));
    EXPECT_EQ(m_oYoungXP.m_aaiCalls.back(), (std::vector<int>{1, 4, 1}));
    EXPECT_EQ(m_oYoungXP.m_aaiCalls.size(), static_cast<std::size_t>(iTries));
}
