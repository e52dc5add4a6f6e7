// A rider's power and speed: the speed range and the two conversions, the cap of a power
// derived from a speed, the power of an effort and of the order slider, the capacity, the
// environment values, the cost factors, the time trialists' pacing, and the effort percentages.
#include "RaceHarness.h"

#include "race/server/cyclist/AbstractCyclistPhysio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// One road-race rider on a course of a gradient, with full capacity and no wind.
class CyclistPowerTest : public ::testing::Test
{
protected:
    void m_fn_vMakeField(float _fGradient = 0.0f, float _fLength = 2000.0f)
    {
        const CTestRoute oRoute = fnTestRoute(_fLength, _fGradient);
        // One race at a time: the old one leaves the race spline as it goes.
        m_poField.reset();
        m_poField = std::make_unique<CTestField>(1, _fLength, 2, "race_db", IRS2_eRaceKind_Normal, &oRoute);
        m_fn_roRider().m_fn_vSetSplineActorPosition(1000.0f);
        m_fn_roRider().m_fn_vSetCurrentCapacity(100.0f);
    }
    IRS2_CNormalCyclist& m_fn_roRider() { return m_poField->m_fn_roRider(0); }
    CyclistNormalPhysio& m_fn_roPhysio() { return m_poField->m_fn_roPhysio(0); }

    std::unique_ptr<CTestField> m_poField;
};

} // namespace

TEST_F(CyclistPowerTest, PowerRunsTheSpeedRangeAndStopsAtMinusFive)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    float fMin = 0.0f;
    float fMax = 0.0f;
    roRider.m_fn_vGetSpeedRange(&fMin, &fMax, 0.0f, 100.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(fMin, 8.888889f);
    EXPECT_EQ(fMax, 17.222223f);
    EXPECT_EQ(roRider.m_fn_fGetSpeedForPower(0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0), fMin);
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetSpeedForPower(100.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0), fMax);
    EXPECT_EQ(roRider.m_fn_fGetSpeedForPower(-300.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0), -5.0f);
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetSpeedForPower(-150.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0), (fMin - 5.0f) / 2.0f);
    // And back.
    for (const float fPower : {-300.0f, -100.0f, 0.0f, 40.0f, 100.0f, 150.0f})
    {
        float fSpeed = roRider.m_fn_fGetSpeedForPower(fPower, 0.0f, 100.0f, 0.0f, 0.0f, 0);
        EXPECT_NEAR(roRider.m_fn_fGetPowerForSpeed(&fSpeed, fMin, fMax, 0), fPower, 1e-3f) << fPower;
    }
    // Cobbles slow the flat range to 0.8.
    roRider.m_fn_vGetSpeedRange(&fMin, &fMax, 0.0f, 100.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(fMin, 7.1111116f);
    EXPECT_EQ(fMax, 13.777779f);
}

TEST_F(CyclistPowerTest, TheSpeedRangeAskedAgainIsTheOneOfTheBodyAndTheStageAsTheyAreNow)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    auto fnTop = [&] {
        float fMin = 0.0f;
        float fMax = 0.0f;
        roRider.m_fn_vGetSpeedRange(&fMin, &fMax, 0.0f, 100.0f, 0.0f, 0.0f, 0);
        return fMax;
    };
    // The same question right after another one: worked out afresh.
    auto fnAfterAnotherPlace = [&] {
        float fMin = 0.0f;
        float fMax = 0.0f;
        roRider.m_fn_vGetSpeedRange(&fMin, &fMax, 0.03f, 80.0f, 5.0f, 0.5f, 1);
        return fnTop();
    };
    roRider.m_fn_vSetStageRelief(2);
    const float fFresh = fnTop();
    EXPECT_EQ(fFresh, 17.222223f);
    // Half the green reserve eaten: the tired rider reaches less of the range at once.
    m_fn_roPhysio().m_fn_vSetEnergy(50.0f, ePhysioEnergy_Green);
    const float fTired = fnTop();
    EXPECT_LT(fTired, fFresh);
    EXPECT_EQ(fTired, fnAfterAnotherPlace());
    // On a flat stage tiredness costs more.
    roRider.m_fn_vSetStageRelief(1);
    const float fFlatStage = fnTop();
    EXPECT_LT(fFlatStage, fTired);
    EXPECT_EQ(fFlatStage, fnAfterAnotherPlace());
    // Eating it back gives the whole range again.
    m_fn_roPhysio().m_fn_vSetEnergy(100.0f, ePhysioEnergy_Green);
    EXPECT_EQ(fnTop(), fFresh);
}

TEST_F(CyclistPowerTest, ATenPercentClimbRidesSevenAndAHalfToNineteenKilometresAnHourTimesTheWind)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    struct SCase
    {
        float m_fWindAction;
        float m_fExposure;
        float m_fFactor;
    };
    const SCase aoCases[] = {{0.0f, 0.0f, 1.0f}, {-20.0f, 1.0f, 0.6f}, {20.0f, 1.0f, 1.1f}, {20.0f, 0.5f, 1.05f}};
    for (const SCase& roCase : aoCases)
    {
        float fMin = 0.0f;
        float fMax = 0.0f;
        roRider.m_fn_vGetSpeedRange(&fMin, &fMax, 0.1f, 100.0f, roCase.m_fWindAction, roCase.m_fExposure, 0);
        EXPECT_FLOAT_EQ(fMin, 2.0833335f * roCase.m_fFactor) << roCase.m_fWindAction;
        EXPECT_FLOAT_EQ(fMax, 5.277778f * roCase.m_fFactor) << roCase.m_fWindAction;
    }
    // A weaker rider reaches less of the range: capacity 30 keeps 15 % of it.
    float fMin = 0.0f;
    float fMax = 0.0f;
    roRider.m_fn_vGetSpeedRange(&fMin, &fMax, 0.0f, 30.0f, 0.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ(fMax, 8.888889f + 0.15f * (17.222223f - 8.888889f));
}

TEST_F(CyclistPowerTest, APowerDerivedFromASpeedStopsAtOneHundredAndSixty)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    float fSpeed = 29.0f;
    EXPECT_EQ(roRider.m_fn_fGetPowerForSpeedHere(&fSpeed, 1), 160.0f);
    EXPECT_FLOAT_EQ(fSpeed, roRider.m_fn_fGetSpeedForPowerHere(160.0f));
    fSpeed = 29.0f;
    EXPECT_GT(roRider.m_fn_fGetPowerForSpeedHere(&fSpeed, 0), 160.0f);
    EXPECT_EQ(fSpeed, 29.0f);
}

TEST_F(CyclistPowerTest, AnEffortAboveTheMaximumIsCappedAndTheEmptyBlueReserveTakesATenth)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    EXPECT_EQ(roRider.m_fn_fGetPowerForEffort(120.0f), 100.0f);
    EXPECT_EQ(roRider.m_fn_fGetPowerForEffort(70.0f), 70.0f);
    // A sprint takes the sprint reserve: 145 with the full 150.
    roRider.m_fn_vSetAction(eAI_Action_Sprint, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f);
    EXPECT_EQ(roRider.m_fn_fGetPowerForEffort(50.0f), 145.0f);
    roRider.m_fn_vSetAction(eAI_Action_FreeEffort, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f);
    m_fn_roPhysio().m_fn_vSetEnergy(0.0f, ePhysioEnergy_Blue);
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetPowerForEffort(120.0f), 90.0f);
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetPowerForEffort(95.0f), 90.0f);
    EXPECT_EQ(roRider.m_fn_fGetPowerForEffort(50.0f), 50.0f);
}

TEST_F(CyclistPowerTest, AnAttackFarFromTheFinishRidesTheAttackPowerOfThePlace)
{
    m_fn_vMakeField(0.05f);
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    roRider.m_fn_vUpdateEnvironment(1000.0f);
    EXPECT_NEAR(roRider.m_fn_fGetAttackPower(), 127.5f, 0.05f); // halfway up to 135 at 10 %
    roRider.m_fn_vSetAction(eAI_Action_Attack, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f);
    EXPECT_EQ(roRider.m_fn_fGetPowerForEffort(0.0f), roRider.m_fn_fGetAttackPower());
}

TEST_F(CyclistPowerTest, TheSliderRunsFromStoppingThroughTheReferencePowersToTheMaximum)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    const float r1 = m_fn_roPhysio().m_fn_fGetValue(1);
    const float r2 = m_fn_roPhysio().m_fn_fGetValue(2);
    ASSERT_LT(r1, r2);
    EXPECT_EQ(roRider.m_fn_fGetPowerForSlider(0.0f), -300.0f);
    EXPECT_EQ(roRider.m_fn_fGetPowerForSlider(30.0f), 0.0f);
    EXPECT_EQ(roRider.m_fn_fGetPowerForSlider(50.0f), r1);
    EXPECT_EQ(roRider.m_fn_fGetPowerForSlider(70.0f), r2);
    EXPECT_EQ(roRider.m_fn_fGetPowerForSlider(100.0f), 100.0f);
}

TEST_F(CyclistPowerTest, TheEnvironmentFollowsTheGradient)
{
    struct SCase
    {
        float m_fGradient;
        float m_fAero;
        float m_fWindExposure;
        float m_fAttack;
    };
    const SCase aoCases[] = {
        {0.0f, 0.5f, 0.6f, 120.0f},
        {0.05f, 0.2f, 0.4f, 127.5f},
        {0.1f, 0.05f, 0.2f, 135.0f},
        {-0.1f, 0.95f, 1.0f, 114.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        m_fn_vMakeField(roCase.m_fGradient);
        IRS2_CNormalCyclist& roRider = m_fn_roRider();
        roRider.m_fn_vUpdateEnvironment(1000.0f);
        // The synthetic road's gradient is within a few thousandths of its nominal value.
        EXPECT_NEAR(roRider.m_fn_fGetAeroExposure(), roCase.m_fAero, 2e-3f) << roCase.m_fGradient;
        EXPECT_NEAR(roRider.m_fn_fGetWindExposure(), roCase.m_fWindExposure, 2e-3f) << roCase.m_fGradient;
        EXPECT_NEAR(roRider.m_fn_fGetAttackPower(), roCase.m_fAttack, 0.05f) << roCase.m_fGradient;
        EXPECT_TRUE(std::isfinite(roRider.m_fn_fGetCurrentCapacity()));
    }
}

TEST_F(CyclistPowerTest, CapacityFollowsTheTerrainAndTheLongRace)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    IRS2_SCyclistCharacs& roCarac = roRider.m_fn_roGetCharacs();
    roCarac.m_fPlain = 85.0f;
    roCarac.m_fMountain = 95.0f;
    roCarac.m_fEndurance = 50.0f;
    EXPECT_EQ(roRider.m_fn_fGetCapacity(1000.0f), 87.0f); // the flat value at plain 85
    roCarac.m_fPlain = 50.0f;
    EXPECT_EQ(roRider.m_fn_fGetCapacity(1000.0f), 75.0f);
}

TEST_F(CyclistPowerTest, TheLongRaceWearsDownThoseWithoutEndurance)
{
    // A flat road of 300 km: the flat value 87 (plain 85) times the long-race factor.
    m_fn_vMakeField(0.0f, 30000.0f);
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    IRS2_SCyclistCharacs& roCarac = roRider.m_fn_roGetCharacs();
    roCarac.m_fPlain = 85.0f;
    const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    struct SCase
    {
        float m_fEndurance;
        float m_fKm;
        float m_fFactor;
    };
    // Endurance 50 loses 5 % a step of 25 km beyond 150 km; each step spares endurance 60, 70,
    // 80 and 90 in turn, and half of the step between.
    const SCase aoCases[] = {
        {50.0f, 150.0f, 1.0f}, {50.0f, 175.0f, 0.95f}, {50.0f, 200.0f, 0.9f},   {50.0f, 225.0f, 0.85f},
        {50.0f, 250.0f, 0.8f}, {90.0f, 250.0f, 1.0f},  {70.0f, 200.0f, 1.0f},   {70.0f, 250.0f, 0.9f},
        {80.0f, 225.0f, 1.0f}, {65.0f, 225.0f, 0.925f}, {50.0f, 187.5f, 0.925f},
    };
    for (const SCase& roCase : aoCases)
    {
        roCarac.m_fEndurance = roCase.m_fEndurance;
        EXPECT_NEAR(roRider.m_fn_fGetCapacity(fStart + roCase.m_fKm * 100.0f), 87.0f * roCase.m_fFactor, 1e-3f)
            << "endurance " << roCase.m_fEndurance << " at " << roCase.m_fKm << " km";
    }
}

TEST_F(CyclistPowerTest, NoExposureGivesNoDraftingGain)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    roRider.m_fn_vSetAeroExposure(0.0f);
    roRider.m_fn_vUpdateCostFactor(0.02f);
    EXPECT_EQ(roRider.m_fn_fGetCostFactorOf(ePowerCoeffType_Wind), 1.0f);
    // Exposed without shelter, the wind costs more: h at half exposure, the full cost at 1.
    roRider.m_fn_vSetAeroExposure(0.5f);
    roRider.m_fn_vUpdateCostFactor(0.02f);
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetCostFactorOf(ePowerCoeffType_Wind), (1.15f + 2.0f) / 3.0f);
    roRider.m_fn_vSetAeroExposure(1.0f);
    roRider.m_fn_vUpdateCostFactor(0.02f);
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetCostFactorOf(ePowerCoeffType_Wind), 1.15f);
    EXPECT_EQ(roRider.m_fn_fGetCostFactorOf(ePowerCoeffType_Slope), 1.0f);
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetCostFactor(), 1.15f);
}

TEST_F(CyclistPowerTest, ATimeTrialistPacesByTheRaceDoneAgainstHisFatigue)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    // Fresh at the start: c = 1, I = 0.5, full power.
    roRider.m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition());
    EXPECT_EQ(IRS2_fnGetPacingPower(&roRider), 100.0f);
    // Fresh near the end: c < 1, I above 0.51, 110.
    roRider.m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetEndOfRacePosition());
    EXPECT_EQ(IRS2_fnGetPacingPower(&roRider), 110.0f);
}

TEST(PacingPowerTest, OnlyWhatThePacingCannotGiveIsUnsound)
{
    const struct
    {
        float m_fPower;
        bool m_bSound;
    } aoCases[] = {
        {0.0f, true},     {100.0f, true},  {105.0f, true}, {IRS2_PACING_MAX_POWER, true},
        {-0.01f, false},  {110.01f, false}, {IRS2_CAbstractCyclist_STOP_POWER, false},
        {std::numeric_limits<float>::quiet_NaN(), false}, {std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& roCase : aoCases)
        EXPECT_EQ(IRS2_fnIsPacingPower(roCase.m_fPower), roCase.m_bSound) << roCase.m_fPower;
}

// --- Effort percentages ----------------------------------------------------------------------------

TEST_F(CyclistPowerTest, ACostFactorBelowOneCountsAsOne)
{
    m_fn_vMakeField();
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    const float fBlue = m_fn_roPhysio().m_fn_fGetValue(2);
    roRider.m_fn_vSetCostFactor(0.5f);
    const float fHalf = fn_fGetNormalPowerPercent(&roRider, 0.5f);
    roRider.m_fn_vSetCostFactor(1.0f);
    EXPECT_EQ(fHalf, fn_fGetNormalPowerPercent(&roRider, 0.5f));
    EXPECT_FLOAT_EQ(fHalf, std::min(0.9f * fBlue * 0.5f, 100.0f));
    roRider.m_fn_vSetCostFactor(2.0f);
    EXPECT_FLOAT_EQ(fn_fGetNormalPowerPercent(&roRider, 0.5f), std::min(0.9f * fBlue / 2.0f * 0.5f, 100.0f));
    EXPECT_EQ(fn_fGetNormalPowerPercent(&roRider, 100.0f), 100.0f);
    EXPECT_EQ(fn_fClampPercent(nullptr, 0.4f), 40.0f);
    EXPECT_EQ(fn_fClampPercent(nullptr, 2.0f), 100.0f);
    // Alone in his group the rider is both extremes of its capacity: 0.8 of the normal power.
    roRider.m_fn_vSetCostFactor(1.0f);
    EXPECT_FLOAT_EQ(fn_fGetWeatherAdjustedPower(&roRider, 0.5f), fn_fGetNormalPowerPercent(&roRider, 1.0f) * 0.5f * 0.8f);
}

TEST_F(CyclistPowerTest, TheClimbEffortIsFullOnADescentAndForAFreshRider)
{
    m_fn_vMakeField(0.05f);
    IRS2_CNormalCyclist& roRider = m_fn_roRider();
    EXPECT_EQ(roRider.m_fn_fGetClimbEffort(), 1.0f); // gauge 0
    m_fn_roPhysio().m_fn_vSetCollapseGauge(100.0f, 0.0f);
    roRider.m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition() + 10.0f);
    EXPECT_EQ(roRider.m_fn_fGetClimbEffort(), 0.7f); // early in the race with the gauge full

    m_fn_vMakeField(-0.05f);
    m_fn_roPhysio().m_fn_vSetCollapseGauge(100.0f, 0.0f);
    m_fn_roRider().m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition() + 10.0f);
    EXPECT_EQ(m_fn_roRider().m_fn_fGetClimbEffort(), 1.0f);
}

TEST_F(CyclistPowerTest, ATimeTrialistGainsLessAndLessAboveHalfPower)
{
    m_fn_vMakeField();
    class CTimeTrialist : public IRS2_CAbstractCyclist
    {
    public:
        CTimeTrialist() : IRS2_CAbstractCyclist(1) {}
    };
    CTimeTrialist oRider;
    float fMin = 0.0f;
    float fMax = 0.0f;
    oRider.m_fn_vGetSpeedRange(&fMin, &fMax, 0.0f, 90.0f, 0.0f, 0.0f, 0);
    // Half effort on the flat rides at 40 km/h, full effort of the best at 62.
    EXPECT_EQ(fMin, 11.111112f);
    EXPECT_FLOAT_EQ(fMax, 17.222223f);
    EXPECT_EQ(oRider.m_fn_fGetSpeedForPower(30.0f, 0.0f, 90.0f, 0.0f, 0.0f, 0), fMin);
    EXPECT_EQ(oRider.m_fn_fGetSpeedForPower(-100.0f, 0.0f, 90.0f, 0.0f, 0.0f, 0), -5.0f);
    EXPECT_FLOAT_EQ(oRider.m_fn_fGetSpeedForPower(100.0f, 0.0f, 90.0f, 0.0f, 0.0f, 0), fMax);
    EXPECT_FLOAT_EQ(oRider.m_fn_fGetSpeedForPower(75.0f, 0.0f, 90.0f, 0.0f, 0.0f, 0),
                    fMin + std::log2(1.5f) * (fMax - fMin));
    // Back from a speed: 50 at the bottom of the range, 100 at its top, and below the range a
    // steady rise from -300 at -5 m/s to 0.
    float fSpeed = fMin;
    EXPECT_EQ(oRider.m_fn_fGetPowerForSpeed(&fSpeed, fMin, fMax, 0), 50.0f);
    fSpeed = fMax;
    EXPECT_FLOAT_EQ(oRider.m_fn_fGetPowerForSpeed(&fSpeed, fMin, fMax, 0), 100.0f);
    fSpeed = -5.0f;
    EXPECT_EQ(oRider.m_fn_fGetPowerForSpeed(&fSpeed, fMin, fMax, 0), -300.0f);
    float fPrevious = -300.0f;
    for (float v = -4.0f; v < fMin; v += 1.0f)
    {
        fSpeed = v;
        const float fPower = oRider.m_fn_fGetPowerForSpeed(&fSpeed, fMin, fMax, 0);
        EXPECT_GT(fPower, fPrevious) << v;
        EXPECT_LE(fPower, 0.0f) << v;
        fPrevious = fPower;
    }
    // The time trialist rides his efforts as they are.
    EXPECT_EQ(oRider.m_fn_fGetPowerForEffort(120.0f), 120.0f);
}

// The wind moves a bunch rider's range by a quarter of it per 20 m/s at full exposure, and in
// calm air he keeps 0.85 of it; a time-triallist feels three tenths of both (0.973 of his range
// on a calm flat road, 0.88 to 1.03 in a full headwind or tailwind of 20 m/s).
TEST_F(CyclistPowerTest, ATimeTrialistFeelsThreeTenthsOfTheAirABunchRiderFeels)
{
    m_fn_vMakeField();
    class CRider : public IRS2_CAbstractCyclist
    {
    public:
        explicit CRider(int _iKind) : IRS2_CAbstractCyclist(_iKind) {}
    };
    struct SCase
    {
        int m_iKind;
        float m_fWind;
        float m_fExposure;
        float m_fFactor;
    };
    const SCase aoCases[] = {
        {0, 0.0f, 1.0f, 0.85f}, {0, 0.0f, 0.6f, 0.91f}, {0, -20.0f, 1.0f, 0.6f}, {0, 20.0f, 1.0f, 1.1f},
        {1, 0.0f, 1.0f, 0.955f}, {1, 0.0f, 0.6f, 0.973f}, {1, -20.0f, 1.0f, 0.88f}, {1, 20.0f, 1.0f, 1.03f},
        {1, -8.0f, 0.6f, 0.955f}, {1, 8.0f, 0.6f, 0.991f}, {0, 5.0f, 0.0f, 1.0f},  {1, 5.0f, 0.0f, 1.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        CRider oRider(roCase.m_iKind);
        float fCalmMin = 0.0f;
        float fCalmMax = 0.0f;
        oRider.m_fn_vGetSpeedRange(&fCalmMin, &fCalmMax, 0.0f, 90.0f, 0.0f, 0.0f, 0);
        float fMin = 0.0f;
        float fMax = 0.0f;
        oRider.m_fn_vGetSpeedRange(&fMin, &fMax, 0.0f, 90.0f, roCase.m_fWind, roCase.m_fExposure, 0);
        EXPECT_NEAR(fMin / fCalmMin, roCase.m_fFactor, 1e-5f) << roCase.m_iKind << " " << roCase.m_fWind << " " << roCase.m_fExposure;
        EXPECT_NEAR(fMax / fCalmMax, roCase.m_fFactor, 1e-5f) << roCase.m_iKind << " " << roCase.m_fWind << " " << roCase.m_fExposure;
    }
}
