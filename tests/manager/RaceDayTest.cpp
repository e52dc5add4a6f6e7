// The race-day conditions of a rider, on the "common" fixture: his motivation bonus for a
// stage, his day feeling, a characteristic scaled by his rendement and one that a low moral
// may lower.
#include "ManagerTestSupport.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Enough draws that every outcome of a few percent shows up.
constexpr int g_iNumDraws = 600;

class RaceDayTest : public ::testing::Test
{
protected:
    float m_fn_fHomeBonus(int _iCyclist, int _iStage)
    {
        return m_oCommon.m_fn_fGetHomeBonus(m_poDatabase.get(), _iCyclist, _iStage);
    }
    // The smallest and largest day feelings of many draws.
    std::pair<int, int> m_fn_oDayFeelingRange(int _iCyclist, int _iStage)
    {
        int iMin = 100;
        int iMax = -100;
        for (int i = 0; i < g_iNumDraws; ++i)
        {
            const int iFeeling = m_oCommon.m_fn_iGetCyclistDayFeeling(m_poDatabase.get(), _iCyclist, _iStage, 5);
            iMin = std::min(iMin, iFeeling);
            iMax = std::max(iMax, iFeeling);
        }
        return {iMin, iMax};
    }
    std::size_t m_fn_uiReports() const { return m_oLog.m_fn_uiCount("ASSERT !"); }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("common");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameManager_Common m_oCommon;
};

} // namespace

TEST_F(RaceDayTest, TheEffectiveCharacteristicIsScaledByTheRendementUpTo100)
{
    EXPECT_FLOAT_EQ(m_oCommon.m_fn_fGetEffectiveCarac(90.0f, 116.0f), 100.0f);
    EXPECT_FLOAT_EQ(m_oCommon.m_fn_fGetEffectiveCarac(50.0f, 116.0f), 58.0f);
    EXPECT_FLOAT_EQ(m_oCommon.m_fn_fGetEffectiveCarac(80.0f, 60.0f), 48.0f);
    EXPECT_EQ(m_fn_uiReports(), 0u);
    // Out of range: reported, and answered by the same rule.
    EXPECT_FLOAT_EQ(m_oCommon.m_fn_fGetEffectiveCarac(120.0f, 100.0f), 100.0f);
    EXPECT_FLOAT_EQ(m_oCommon.m_fn_fGetEffectiveCarac(50.0f, 50.0f), 25.0f);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bad parameter."), 2u);
    EXPECT_TRUE(m_oLog.m_fn_bContains("_fRendement>=60.0f&&_fRendement<=116.0f"));
}

TEST_F(RaceDayTest, OnlyALowMoralLowersACharacteristic)
{
    std::set<float> oGood;
    bool bUntouched = false;
    bool bLowered = false;
    for (int i = 0; i < g_iNumDraws; ++i)
    {
        oGood.insert(m_oCommon.m_fn_fGetCaracWithMoral(80.0f, 90.0f));
        const float fLow = m_oCommon.m_fn_fGetCaracWithMoral(80.0f, 10.0f);
        if (fLow == 80.0f)
            bUntouched = true;
        else
        {
            bLowered = true;
            EXPECT_GE(fLow, 72.0f);
            EXPECT_LE(fLow, 76.0f);
        }
        const float fFair = m_oCommon.m_fn_fGetCaracWithMoral(80.0f, 50.0f);
        EXPECT_GE(fFair, 0.96f * 80.0f);
        EXPECT_LE(fFair, 80.0f);
    }
    EXPECT_EQ(oGood, std::set<float>{80.0f});
    EXPECT_TRUE(bUntouched);
    EXPECT_TRUE(bLowered);
    EXPECT_EQ(m_fn_uiReports(), 0u);

    EXPECT_LE(m_oCommon.m_fn_fGetCaracWithMoral(80.0f, 120.0f), 80.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("_fMoral>=0.0f&&_fMoral<=100.0f"));
}

TEST_F(RaceDayTest, TheMotivationBonusAddsHomeConditionsFavouritesAndAModestLeader)
{
    const struct
    {
        int m_iCyclist;
        int m_iStage;
        float m_fBonus;
        const char* m_szWhy;
    } aoCases[] = {
        {1, 11, 1.0f, "own country, none of his conditions, first stage"},
        {2, 11, -2.0f, "the stage's temperature is listed twice among his dislikes"},
        {2, 12, -2.0f, "leader of a class-20 race with a total of 375: no leader bonus"},
        {1, 12, 1.0f, "second of the race, not its leader"},
        {8, 12, 1.0f, "a row without value ranked first is not the leader"},
        {4, 21, 4.5f, "home, a liked weather, a favourite race and leader at 350: 1 + 0.5 + 0.5 + 2.5"},
        {6, 21, 1.0f, "his classification row is not the general one"},
    };
    for (const auto& roCase : aoCases)
        EXPECT_FLOAT_EQ(m_fn_fHomeBonus(roCase.m_iCyclist, roCase.m_iStage), roCase.m_fBonus) << roCase.m_szWhy;
    EXPECT_EQ(m_fn_uiReports(), 0u);

    // A leader of 325 or less gets the whole bonus of his race's class.
    DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_gene_f_total_carac).fSet(EROW_Key, 2, 300.0f);
    EXPECT_FLOAT_EQ(m_fn_fHomeBonus(2, 12), 3.0f);
    // Not on the race's first stage.
    EXPECT_FLOAT_EQ(m_fn_fHomeBonus(2, 11), -2.0f);
}

TEST_F(RaceDayTest, ALeaderInARaceOfAnotherClassIsReportedAndGetsNoLeaderBonus)
{
    EXPECT_FLOAT_EQ(m_fn_fHomeBonus(7, 31), 0.0f);
    EXPECT_EQ(m_oLog.m_fn_uiCount("BAD UCI class type"), 1u);
}

TEST_F(RaceDayTest, WithoutDatabaseTheConditionsAreNeutral)
{
    EXPECT_FLOAT_EQ(m_oCommon.m_fn_fGetHomeBonus(nullptr, 4, 21), 0.0f);
    for (int i = 0; i < 50; ++i)
    {
        const int iFeeling = m_oCommon.m_fn_iGetCyclistDayFeeling(nullptr, 1, 11, 5);
        EXPECT_GE(iFeeling, -5);
        EXPECT_LE(iFeeling, 5);
    }
    m_poDatabase.reset();
    EXPECT_GE(m_oCommon.m_fn_iGetCyclistDayFeeling(nullptr, 1, 11, 5), -5);
}

TEST(DayFeeling, TheDrawIsPlacedOnElevenSteps)
{
    const struct
    {
        float m_fDraw;
        int m_iSpread;
        int m_iFeeling;
    } aoCases[] = {{2.0f, 5, -5},  {0.0f, 5, -5}, {3.0f, 5, -4}, {40.9f, 5, -1}, {41.0f, 5, 0}, {60.0f, 5, 1},
                   {97.0f, 5, 4},  {98.0f, 5, 5}, {99.9f, 5, 5}, {100.0f, 5, 5}, {100.0f, 2, 2}, {50.0f, 2, 3}};
    for (const auto& roCase : aoCases)
        EXPECT_EQ(GM2_fnGetDayFeelingOfDraw(roCase.m_fDraw, roCase.m_iSpread), roCase.m_iFeeling)
            << roCase.m_fDraw << " " << roCase.m_iSpread;
}

TEST_F(RaceDayTest, TheRidersPlaceInTheRaceShiftsHisDayFeeling)
{
    // Rider 6 has no place: anything from -5 to 5.
    const auto oFree = m_fn_oDayFeelingRange(6, 11);
    EXPECT_EQ(oFree.first, -5);
    EXPECT_EQ(oFree.second, 5);
    // Rider 1 is second leader: +10 on a flat road stage (no draw below 10), -10 on a
    // mountain one (none above 90).
    EXPECT_GE(m_fn_oDayFeelingRange(1, 11).first, -3);
    EXPECT_LE(m_fn_oDayFeelingRange(1, 12).second, 3);
    // Rider 2 is leader: +5, so no draw below 5.
    EXPECT_GE(m_fn_oDayFeelingRange(2, 11).first, -4);
    for (int iStage : {11, 12, 21, 31})
    {
        const auto oRange = m_fn_oDayFeelingRange(4, iStage);
        EXPECT_GE(oRange.first, -5);
        EXPECT_LE(oRange.second, 5);
    }
    EXPECT_EQ(m_fn_uiReports(), 0u);
}
