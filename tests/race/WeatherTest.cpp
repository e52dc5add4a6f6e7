// Wind, rain and snow: the speed classes and their chances, the direction of a stage's wind
// angle, whether it rains or snows, the easing towards the target and the 240 s period.
#include "RaceHarness.h"

#include "core/tools/Random.h"
#include "race/server/vehicles/Weather.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// At 10000 draws the standard deviation of a measured percentage is at most 0.5 points, so the
// tolerance of 1.5 used below is at least three deviations wide.
constexpr int NUM_DRAWS = 10000;

// Stands in for the race: it hands out fixed stage weather and a clock that moves only when a test
// writes m_fClock. The weather objects are given its address, so each test declares it before them
// and it outlives them.
class CWeatherStage : public IRS2_CWeatherHost
{
public:
    CWeatherStage(float _fStrength, float _fAngle, int _iType) { m_oStage = {_fStrength, _fAngle, _iType}; }
    float m_fn_fGetRaceClock() const override { return m_fClock; }
    IRS2_SStageWeather m_fn_oGetStageWeather() const override { return m_oStage; }

    IRS2_SStageWeather m_oStage;
    float m_fClock = 0.0f;
};

class WeatherTest : public ::testing::Test
{
protected:
    // Reseeding before each test keeps its draws the same whichever tests ran earlier.
    void SetUp() override { fn_poGetRandom()->m_fn_vSetSeed(20240613); }
};

// The angle of a direction in degrees, 0..360.
float fnDegrees(const InRacePacket_SVector3& _roDirection)
{
    const float fDegrees = std::atan2(_roDirection.y, _roDirection.x) * 180.0f / 3.1415927f;
    // atan2 answers in -180..180, so the negative half is shifted: -90 becomes 270.
    return fDegrees < 0.0f ? fDegrees + 360.0f : fDegrees;
}

float fnAngleBetween(float _fA, float _fB)
{
    const float fDifference = std::fabs(_fA - _fB);
    // Takes the short way round the circle: 359.9 and 10 differ by 349.9, which gives 10.1.
    return std::min(fDifference, 360.0f - fDifference);
}

} // namespace

TEST_F(WeatherTest, TheWindStrengthChoosesTheSpeedClass)
{
    struct SCase
    {
        float m_fStrength;
        float m_fMin;
        float m_fMax;
    };
    for (const SCase& roCase : {SCase{0.0f, 0.0f, 3.0f}, SCase{100.0f, 12.0f, 20.0f}})
    {
        CWeatherStage oStage(roCase.m_fStrength, 90.0f, 1);
        // A wind draws its speed when it is built, so each pass needs a new one.
        for (int i = 0; i < 1000; ++i)
        {
            const IRS2_CWind oWind(&oStage);
            ASSERT_GE(oWind.m_fn_fGetSpeed(), roCase.m_fMin) << roCase.m_fStrength;
            ASSERT_LE(oWind.m_fn_fGetSpeed(), roCase.m_fMax) << roCase.m_fStrength;
            // A new wind starts at its target, with nothing left to ease.
            ASSERT_EQ(oWind.m_fn_fGetSpeed(), oWind.m_fn_fGetDesiredSpeed());
        }
    }
}

TEST_F(WeatherTest, AtHalfStrengthTheFourClassesComeAtTheirChances)
{
    CWeatherStage oStage(50.0f, 90.0f, 1);
    int aiCount[4] = {};
    for (int i = 0; i < NUM_DRAWS; ++i)
    {
        const IRS2_CWind oWind(&oStage);
        const float fMin = oWind.m_fn_fGetMinSpeed();
        // The class is recognised by its lower bound, fastest first, in the order of adExpected.
        // These whole numbers are exact in a float, so == is enough; any other bound counts as the
        // last class.
        ++aiCount[fMin == 12.0f ? 0 : fMin == 8.0f ? 1 : fMin == 2.0f ? 2 : 3];
    }
    const double adExpected[4] = {15.0, 35.0, 35.0, 15.0};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(aiCount[c] * 100.0 / NUM_DRAWS, adExpected[c], 1.5) << "class " << c;
}

TEST_F(WeatherTest, AnAngleOutsideTheCircleGivesARandomDirection)
{
    for (const float fAngle : {360.0f, -1.0f})
    {
        // The generator is set to the same seed again before the hand-made draws, so both sides
        // consume the same sequence.
        fn_poGetRandom()->m_fn_vSetSeed(77);
        const InRacePacket_SVector3 oDirection = IRS2_CWind::s_fn_oDrawDirection(fAngle);
        // The same draws, made by hand: two numbers 0..99 around 50.
        fn_poGetRandom()->m_fn_vSetSeed(77);
        // The remainder is cast to int before the subtraction because an unsigned one would wrap
        // below zero. The result lies in -49..50, and x must be drawn before y.
        const float fX = static_cast<float>(50 - static_cast<int>(fn_poGetRandom()->m_fn_uiNext() % 100u));
        const float fY = static_cast<float>(50 - static_cast<int>(fn_poGetRandom()->m_fn_uiNext() % 100u));
        const float fLength = std::sqrt(fX * fX + fY * fY);
        EXPECT_FLOAT_EQ(oDirection.x, fX / fLength) << fAngle;
        EXPECT_FLOAT_EQ(oDirection.y, fY / fLength) << fAngle;
        EXPECT_EQ(oDirection.z, 0.0f);
    }
}

TEST_F(WeatherTest, AnAngleGivesADirectionWithinThirtyDegreesOfIt)
{
    // 359.9 and 0 lie on either side of the seam, where a perturbed direction can cross from 360
    // to 0.
    for (const float fAngle : {359.9f, 0.0f, 44.0f, 90.0f, 170.0f, 250.0f, 300.0f})
    {
        float fWidest = 0.0f;
        for (int i = 0; i < 500; ++i)
        {
            const InRacePacket_SVector3 oDirection = IRS2_CWind::s_fn_oDrawDirection(fAngle);
            ASSERT_NEAR(std::sqrt(oDirection.x * oDirection.x + oDirection.y * oDirection.y), 1.0f, 1e-5f);
            const float fOff = fnAngleBetween(fnDegrees(oDirection), fAngle);
            // The extra 0.001 absorbs the rounding of the conversion back to degrees.
            ASSERT_LE(fOff, 30.001f) << fAngle;
            fWidest = std::max(fWidest, fOff);
        }
        EXPECT_GT(fWidest, 5.0f) << fAngle; // perturbed, not fixed
    }
}

TEST_F(WeatherTest, RainAndSnowFallByTheWeatherType)
{
    struct SCase
    {
        int m_iType;
        double m_dRainPercent; // races with rain
        double m_dSnowPercent;
    };
    for (const SCase& roCase : {SCase{1, 0.0, 0.0}, SCase{2, 0.0, 0.0}, SCase{3, 70.0, 0.0}, SCase{4, 100.0, 0.0},
                                SCase{5, 0.0, 100.0}})
    {
        CWeatherStage oStage(0.0f, 0.0f, roCase.m_iType);
        int iRain = 0;
        int iSnow = 0;
        for (int i = 0; i < NUM_DRAWS; ++i)
        {
            const IRS2_CRain oRain(&oStage);
            const IRS2_CSnow oSnow(&oStage);
            // The comparison adds 1 for a race with rain and 0 for a dry one.
            iRain += oRain.m_fn_fGetValue() > 0.0f;
            iSnow += oSnow.m_fn_fGetValue() > 0.0f;
            // The starting value is the middle of the drawn range, so a range of 0.2 to 0.6 would
            // start at 0.4.
            ASSERT_EQ(oRain.m_fn_fGetValue(), (oRain.m_fn_fGetMin() + oRain.m_fn_fGetMax()) / 2.0f);
            ASSERT_LE(oRain.m_fn_fGetMax(), 1.0f);
        }
        EXPECT_NEAR(iRain * 100.0 / NUM_DRAWS, roCase.m_dRainPercent, 1.5) << roCase.m_iType;
        EXPECT_NEAR(iSnow * 100.0 / NUM_DRAWS, roCase.m_dSnowPercent, 1.5) << roCase.m_iType;
    }
}

TEST_F(WeatherTest, AnUnknownWeatherTypeIsReportedAndDry)
{
    // The collector has to exist before the rain and snow are built, since they report while being
    // constructed.
    CRaceReports oReports;
    CWeatherStage oStage(0.0f, 0.0f, 9);
    const IRS2_CRain oRain(&oStage);
    const IRS2_CSnow oSnow(&oStage);
    EXPECT_EQ(oReports.m_fn_uiCount("Unknown weather."), 2u);
    EXPECT_EQ(oRain.m_fn_fGetValue(), 0.0f);
    EXPECT_EQ(oSnow.m_fn_fGetValue(), 0.0f);
}

TEST_F(WeatherTest, AValueClosesFivePercentOfItsGapPerSecond)
{
    CWeatherStage oStage(50.0f, 90.0f, 4);
    IRS2_CWind oWind(&oStage);
    IRS2_CRain oRain(&oStage);
    // Exactly 240 s after creation no new target is drawn yet; just past it one is.
    oStage.m_fClock = 240.0f;
    // A step of 0 s runs the period check without moving the value towards its target.
    oWind.m_fn_vUpdate(0.0f);
    oRain.m_fn_vUpdate(0.0f);
    EXPECT_EQ(oWind.m_fn_fGetLastChangeTime(), 0.0f);
    EXPECT_EQ(oRain.m_fn_fGetLastChangeTime(), 0.0f);
    // Draw targets until both differ from the current values.
    for (int i = 1; oWind.m_fn_fGetDesiredSpeed() == oWind.m_fn_fGetSpeed() || oRain.m_fn_fGetTarget() == oRain.m_fn_fGetValue(); ++i)
    {
        // A draw may repeat the current value, so several can be needed; the limit ends the loop
        // if the targets never change.
        ASSERT_LT(i, 100);
        // Each pass moves the clock on by 241 s, more than the period, so each one draws again:
        // 481.01, then 722.01.
        oStage.m_fClock = 240.01f + 241.0f * static_cast<float>(i);
        oWind.m_fn_vUpdate(0.0f);
        oRain.m_fn_vUpdate(0.0f);
        ASSERT_EQ(oWind.m_fn_fGetLastChangeTime(), oStage.m_fClock);
    }
    // The gaps are signed, so the check below holds whether the value has to rise or fall.
    const float fWindGap = oWind.m_fn_fGetDesiredSpeed() - oWind.m_fn_fGetSpeed();
    const float fRainGap = oRain.m_fn_fGetTarget() - oRain.m_fn_fGetValue();
    // The clock stays put, so no new target is drawn and only the easing acts: a gap of 4 would
    // shrink to 3.8.
    oWind.m_fn_vUpdate(1.0f);
    oRain.m_fn_vUpdate(1.0f);
    EXPECT_NEAR(oWind.m_fn_fGetDesiredSpeed() - oWind.m_fn_fGetSpeed(), 0.95f * fWindGap, 1e-5f);
    EXPECT_NEAR(oRain.m_fn_fGetTarget() - oRain.m_fn_fGetValue(), 0.95f * fRainGap, 1e-6f);
    EXPECT_GE(oWind.m_fn_fGetDesiredSpeed(), oWind.m_fn_fGetMinSpeed());
    EXPECT_LE(oWind.m_fn_fGetDesiredSpeed(), oWind.m_fn_fGetMaxSpeed());
}

TEST_F(WeatherTest, WeatherWithoutARaceIsReported)
{
    CRaceReports oReports;
    const IRS2_CWind oWind(nullptr);
    const IRS2_CRain oRain(nullptr);
    const IRS2_CSnow oSnow(nullptr);
    // Wind, rain and snow share this one message, hence three reports for three objects.
    EXPECT_EQ(oReports.m_fn_uiCount("Bad parameter in wind creation."), 3u);
    EXPECT_EQ(oWind.m_fn_fGetSpeed(), 0.0f);
    EXPECT_EQ(oRain.m_fn_fGetValue(), 0.0f);
}
