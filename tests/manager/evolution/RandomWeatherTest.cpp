// The weather of a stage: the weather bands, the temperature-class table, the capped
// temperature draw, snow in cold early stages and the offset added after the cap.
#include "manager/results/evolution/GameProcess_RandomWeather.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "support/LogCapture.h"

#include <map>

namespace {

// Large enough that an outcome with a small share, such as snow at about one rain draw in twenty,
// still shows up in the counts.
constexpr int g_iNumDraws = 4000;

// Draws the stage's weather many times and counts each (weather, temperature) written.
struct SStageDraws
{
    // Keyed by the weather read back from the stage. Reading a missing key with [] yields 0 but
    // also inserts it, which changes size().
    std::map<int, int> m_oWeathers;
    std::map<int, int> m_oTemperatures;
    // Holds just the draws that ended as snow, so their temperatures can be checked apart from
    // those of the rain.
    std::map<int, int> m_oSnowTemperatures;
};

// Each draw overwrites the same stage row, so the result is read back and counted before the next
// one; the row is left holding the last draw. The generator is local and seeded by the caller,
// which makes a run repeatable whatever ran before it.
SStageDraws fnDrawMany(DBS_CDatabaseData* _poDatabase, int _iStage, int _iSeed)
{
    CRandom oRandom(_iSeed);
    SStageDraws oDraws;
    for (int i = 0; i < g_iNumDraws; ++i)
    {
        EXPECT_TRUE(GM2_fnDrawStageWeather(_poDatabase, _iStage, oRandom));
        const int iWeather = DBS_CAccessor(_poDatabase, STA_stage_fkIDweather).iGet(EROW_Key, _iStage);
        const int iTemperature = DBS_CAccessor(_poDatabase, STA_stage_gene_i_temperature).iGet(EROW_Key, _iStage);
        ++oDraws.m_oWeathers[iWeather];
        ++oDraws.m_oTemperatures[iTemperature];
        if (iWeather == GM2_eWeather_Snow)
            ++oDraws.m_oSnowTemperatures[iTemperature];
    }
    return oDraws;
}

} // namespace

TEST(RandomWeather, TheWeatherValuePlusNoiseFallsInFourBands)
{
    // Each band includes its lower bound: 24.9 is still 1, while 25.0 is already 2. The outer
    // bands are open, since noise can carry the value below 0 or above 100.
    const std::pair<float, int> aCases[] = {{-30.0f, 1}, {24.9f, 1}, {25.0f, 2}, {49.9f, 2},
                                            {50.0f, 3}, {74.9f, 3}, {75.0f, 4}, {130.0f, 4}};
    for (const auto& [fValue, iWeather] : aCases)
        EXPECT_EQ(GM2_fnGetWeatherOfValue(fValue), iWeather) << fValue;

    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
    SStageDraws oDry = fnDrawMany(poDatabase.get(), 1, 7);
    // The size is checked before any [] lookup, because looking up an absent weather would add an
    // entry.
    EXPECT_EQ(oDry.m_oWeathers.size(), 2u);
    EXPECT_GT(oDry.m_oWeathers[1], 0);
    EXPECT_GT(oDry.m_oWeathers[2], 0);
    SStageDraws oWet = fnDrawMany(poDatabase.get(), 2, 7);
    EXPECT_EQ(oWet.m_oWeathers[1] + oWet.m_oWeathers[2], 0);
    EXPECT_GT(oWet.m_oWeathers[3], 0);
    EXPECT_GT(oWet.m_oWeathers[4], 0);
}

TEST(RandomWeather, TheClassTableWalksThePercentagesOfTheWeatherAndMonth)
{
    // A draw equal to a cumulative bound still belongs to the lower class. For weather 1 in month
    // 7 the bounds are 60 and 90: 60.0 gives class 5, 60.5 gives 6, 90.0 gives 6 and 90.5 gives 7.
    const struct
    {
        int m_iWeather;
        int m_iMonth;
        float m_fDraw;
        int m_iClass;
    } aCases[] = {
        {1, 7, 0.0f, 5},   {1, 7, 60.0f, 5},  {1, 7, 60.5f, 6}, {1, 7, 90.0f, 6}, {1, 7, 90.5f, 7},
        {1, 7, 100.0f, 7}, {4, 1, 40.0f, 1},  {4, 1, 40.5f, 2}, {2, 10, 5.0f, 2}, {2, 10, 99.0f, 3},
        {4, 5, 95.5f, 5},  {3, 4, 100.0f, 3},
    };
    for (const auto& roCase : aCases)
        EXPECT_EQ(GM2_fnGetTemperatureClass(roCase.m_iWeather, roCase.m_iMonth, roCase.m_fDraw), roCase.m_iClass)
            << roCase.m_iWeather << " " << roCase.m_iMonth << " " << roCase.m_fDraw;
}

TEST(RandomWeather, AMonthOrWeatherOutsideTheTableIsReportedAndNothingIsWritten)
{
    LogCapture oLog;
    EXPECT_EQ(GM2_fnGetTemperatureClass(1, 0, 10.0f), 0);
    EXPECT_EQ(GM2_fnGetTemperatureClass(5, 3, 10.0f), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Unknown weather : 5"));

    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
    CRandom oRandom(3);
    EXPECT_FALSE(GM2_fnDrawStageWeather(poDatabase.get(), 5, oRandom));
    EXPECT_FALSE(GM2_fnDrawStageWeather(poDatabase.get(), 99, oRandom));
    EXPECT_TRUE(oLog.m_fn_bContains("No stage for this month : 11"));
    // 7 is outside the 1 to 4 that the bands return, so a weather written by the refused draw
    // would show here.
    EXPECT_EQ(DBS_CAccessor(poDatabase.get(), STA_stage_fkIDweather).iGet(EROW_Key, 5), 7);
    EXPECT_EQ(DBS_CAccessor(poDatabase.get(), STA_stage_gene_i_temperature).iGet(EROW_Key, 5), 9);
}

TEST(RandomWeather, TheCappedDrawGivesTheHighEndElevenTimesInSixteen)
{
    CRandom oRandom(12345);
    constexpr int iNumDraws = 16000;
    std::map<int, int> oCounts;
    for (int i = 0; i < iNumDraws; ++i)
        ++oCounts[GM2_fnDrawClassTemperature(10, 15, oRandom)];
    EXPECT_EQ(oCounts.begin()->first, 10);
    EXPECT_EQ(oCounts.rbegin()->first, 15);
    // Adding an offset of 0 to 15 to 10 and capping at 15 gives this share: offsets 0 to 4 yield
    // 10 to 14, and the other eleven all yield 15. An even draw over the six values would give
    // only 1/6.
    EXPECT_NEAR(static_cast<double>(oCounts[15]) / iNumDraws, 11.0 / 16.0, 0.02);

    // A class wholly below zero draws within its own range.
    for (int i = 0; i < 200; ++i)
    {
        const int iCold = GM2_fnDrawClassTemperature(-10, -2, oRandom);
        EXPECT_TRUE(iCold >= -10 && iCold <= -2) << iCold;
    }
}

TEST(RandomWeather, RainTurnsToSnowOneTimeInTwentyOnlyWhenColdAndEarly)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
    // Month 3, rain: classes 1 and 2, never above 4 degrees.
    SStageDraws oEarly = fnDrawMany(poDatabase.get(), 2, 11);
    // Snow replaces rain, so the two counts together give the rain drawn before the change, which
    // is the base of the one-in-twenty share.
    const int iRainOrSnow = oEarly.m_oWeathers[4] + oEarly.m_oWeathers[5];
    // Stops the test before the division if the sample is too small for the tolerance below.
    ASSERT_GT(iRainOrSnow, 1000);
    EXPECT_NEAR(static_cast<double>(oEarly.m_oWeathers[5]) / iRainOrSnow, 0.05, 0.015);
    EXPECT_LE(oEarly.m_oSnowTemperatures.rbegin()->first, 4);

    // Month 5 is too late, however cold.
    SStageDraws oLate = fnDrawMany(poDatabase.get(), 6, 11);
    EXPECT_EQ(oLate.m_oWeathers[5], 0);
    EXPECT_GT(oLate.m_oWeathers[4], 0);
    // Even the warmest draw is below zero and rain did occur, so the month alone accounts for the
    // missing snow.
    EXPECT_LT(oLate.m_oTemperatures.rbegin()->first, 0);
}

TEST(RandomWeather, TheOffsetComesAfterTheCapAndBeforeTheSnow)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
    // Month 3 with a weather of 3 or 4: classes 1 to 3, so -10 to 4 degrees before the offset.
    SStageDraws oDraws = fnDrawMany(poDatabase.get(), 4, 5);
    EXPECT_GE(oDraws.m_oTemperatures.begin()->first, 90);
    // The highest class value is 4 and the stage adds 100, giving 104. A cap applied after the
    // offset would hold the result at 4.
    EXPECT_EQ(oDraws.m_oTemperatures.rbegin()->first, 104);
    // With the offset added, every temperature is 90 or more, too warm for snow. Deciding on snow
    // before the offset would turn some of the rain.
    EXPECT_EQ(oDraws.m_oWeathers[5], 0);
}

TEST(RandomWeather, PreparingAStageDrawsItsWeatherInTheGameDatabase)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
    // The process is given only a stage key and gets its database through this answerer, which
    // must therefore exist before the call and outlive it.
    CDatabaseAnswer oDatabase(poDatabase);
    GM2_CGameProcess_RandomWeather oProcess;
    oProcess.m_fn_vOnPrepareStage(3);
    const int iWeather = DBS_CAccessor(poDatabase.get(), STA_stage_fkIDweather).iGet(EROW_Key, 3);
    // No seed is set here, so the test accepts either weather of the stage's bands and, below, the
    // whole temperature span of their classes.
    EXPECT_TRUE(iWeather == 1 || iWeather == 2) << iWeather;
    // July: classes 4 to 7 for these weathers.
    const int iTemperature = DBS_CAccessor(poDatabase.get(), STA_stage_gene_i_temperature).iGet(EROW_Key, 3);
    EXPECT_TRUE(iTemperature >= 5 && iTemperature <= 30) << iTemperature;
}
