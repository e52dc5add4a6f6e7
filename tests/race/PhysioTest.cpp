// The riders' physiology: the reserves of a road-race rider and how efforts pay into them, the
// hunger floor, eating, exhaustion, the heart rate and the collapse gauge, the sprint reserve,
// the value and state kinds, the time-trial kinds and the debug log.
#include "RaceHarness.h"

#include "core/basic/Options.h"
#include "race/common/AITypes.h"
#include "race/server/cyclist/CyclistNormalPhysio.h"
#include "race/server/cyclist/CyclistTimeTrialPhysio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A road-race rider of resistance 60 and sprint 70, fresh.
class NormalPhysioTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture for each test, so reserves, gauge and heart rate start from
    // this call and nothing carries over. Tests that run several cases in a loop must call
    // m_fn_vInit again themselves.
    void SetUp() override { m_oPhysio.m_fn_vInit(50.0f, 60.0f, 70.0f, 50.0f, 70.0f, 1.0f); }

    // One tick with every factor at 1 and no sprint unless asked.
    void m_fn_vTick(float _fEffort, float _fSprintFactor = 0.0f, int _iAction = eAI_Action_FollowCyclist)
    {
        // The 0 after the action says the rider is not a player's; tests that need a player's
        // rider call m_fn_vUpdate directly with 1. HARNESS_STEP is 0.02 s, so 50 ticks make a
        // second, and the 0.08 and 0.12 in the expected values are 4 and 6 times that step.
        m_oPhysio.m_fn_vUpdate(_fEffort, HARNESS_STEP, _iAction, 0, eSensationType_Normal, 1.0f, _fSprintFactor, 1.0f, 1.0f, 100.0f);
    }

    CyclistNormalPhysio m_oPhysio;
};

} // namespace

TEST_F(NormalPhysioTest, InitSetsTheReservesFromTheCharacteristics)
{
    // The maxima and thresholds checked here are the base of the hand-worked numbers in the tests
    // below, so a change to the formulas of m_fn_vInit shifts most of them.
    EXPECT_EQ(m_oPhysio.m_fn_fGetBlueMaximum(), 6900.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetPeakMaximum(), 6500.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetGreenMaximum(), 500000.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetBlue(), 6900.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetPeak(), 6500.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetGreen(), 500000.0f);
    // Kind 3 is the heart rate, which starts at its lower bound of 110.
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(3), 110.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetSprintReserve(), 150.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetSprintPercent(), 100.0f);
    // Kind 0 is the greatest effort the rider can give: 200 when fresh, 100 once the peak reserve
    // is gone, 50 once green is empty.
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(0), 200.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(1), 50.0f);
    // Blue pays for the part of an effort above this 80 and recovers below it; peak does the same
    // around 100.
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(2), 80.0f);
    // The supply count is read through the integer getter. A fresh rider carries 4, which the
    // eating and food tests rely on.
    EXPECT_EQ(m_oPhysio.m_fn_iGetValue(8), 4);
}

TEST_F(NormalPhysioTest, ASprintIsPaidByThePeakReserveFirst)
{
    m_fn_vTick(150.0f, 1.0f);
    // Peak pays 50 x 6 x 4 dt; 100 is passed on; blue (pass-through 0) still pays for 100.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetPeak(), 6500.0f - 24.0f, 1e-3f);
    // Blue sees only the 100 that peak passes on: 100 - 80 = 20 points at 0.12 each give 2.4.
    // Without the sprint factor it would see the full 150.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetBlue(), 6900.0f - 2.4f, 1e-3f);
    EXPECT_NEAR(m_oPhysio.m_fn_fGetGreen(), 500000.0f - 60.0f, 1e-2f);
}

TEST_F(NormalPhysioTest, WithoutSprintFactorThePeakReserveSinksAndBlueTakesItAll)
{
    m_fn_vTick(150.0f, 0.0f);
    // With a sprint factor of 0 peak loses a flat 0.6 for the tick instead of 24, and blue pays
    // for the whole effort above its threshold: 150 - 80 = 70 points at 0.12 each, 8.4 in all.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetPeak(), 6500.0f - 0.6f, 1e-3f);
    EXPECT_NEAR(m_oPhysio.m_fn_fGetBlue(), 6900.0f - 0.12f * 70.0f, 1e-3f);
    // It may sink below 0: the rider can then give no more than 100.
    m_oPhysio.m_fn_vSetReserves(500000.0f, 6900.0f, 0.3f);
    m_fn_vTick(150.0f, 0.0f);
    // 0.3 less the flat 0.6 gives -0.3. The reserve is not clamped at 0, so code reading it must
    // cope with a negative value.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetPeak(), -0.3f, 1e-5f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(0), 100.0f);
}

TEST_F(NormalPhysioTest, AnEasyEffortRecoversEverythingButGreen)
{
    m_oPhysio.m_fn_vSetReserves(500000.0f, 3000.0f, 3000.0f);
    m_fn_vTick(40.0f);
    // Recovery grows with the distance below the threshold: an effort of 40 is 60 under peak's 100
    // and 40 under blue's 80, which gives 0.72 and 0.64 for this tick.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetPeak(), 3000.0f + 0.08f * 0.15f * 60.0f, 1e-3f);
    EXPECT_NEAR(m_oPhysio.m_fn_fGetBlue(), 3000.0f + 0.08f * 0.2f * 40.0f, 1e-3f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetGreen(), 500000.0f);
    // Green never recovers: a rider below it keeps what he had.
    m_oPhysio.m_fn_vSetReserves(499000.0f, 3000.0f, 3000.0f);
    m_fn_vTick(40.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetGreen(), 499000.0f);
}

TEST_F(NormalPhysioTest, AnEmptyTankMakesEveryEffortCostAsOneOfAHundred)
{
    m_oPhysio.m_fn_vSetReserves(0.0f, 6900.0f, 6500.0f);
    m_fn_vTick(40.0f);
    // The effort given is 40, yet blue pays 0.12 x (100 - 80) = 2.4, the price of an effort of
    // 100. With green left the same effort would have let blue recover.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetBlue(), 6900.0f - 2.4f, 1e-3f);
    // Green stays at exactly 0 here, as the tick takes nothing more from an empty tank.
    EXPECT_EQ(m_oPhysio.m_fn_fGetGreen(), 0.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(0), 50.0f);
    EXPECT_TRUE(m_oPhysio.m_fn_bGetState(0)); // must eat
}

TEST_F(NormalPhysioTest, EatingFillsGreenAndSpillsALittleIntoBlue)
{
    struct SCase
    {
        // How far green lies below its maximum when the rider starts to eat. One supply is worth
        // 500000, so whatever the deficit does not absorb spills over.
        float m_fDeficit;
        float m_fBlue;
        float m_fBlueAfter;
    };
    // 400000 spilled give 8000 but blue stops at its maximum; 1000 spilled give 20.
    for (const SCase& roCase : {SCase{100000.0f, 0.0f, 6900.0f}, SCase{499000.0f, 1000.0f, 1020.0f}})
    {
        // The first case leaves blue full and a supply gone, so each case begins again from a
        // fresh rider.
        m_oPhysio.m_fn_vInit(50.0f, 60.0f, 70.0f, 50.0f, 70.0f, 1.0f);
        m_oPhysio.m_fn_vSetNumSupplies(4);
        m_oPhysio.m_fn_vSetReserves(500000.0f - roCase.m_fDeficit, roCase.m_fBlue, 6500.0f);
        // Asking for state 2 is not a plain query: when it answers true the rider starts eating
        // and a supply is used up. That is why the count falls from 4 to 3 below and why a second
        // call answers false.
        ASSERT_TRUE(m_oPhysio.m_fn_bGetState(2));
        EXPECT_FALSE(m_oPhysio.m_fn_bGetState(2)); // already eating
        EXPECT_TRUE(m_oPhysio.m_fn_bGetState(5));
        EXPECT_EQ(m_oPhysio.m_fn_iGetValue(8), 3);
        // 14 s in which only eating moves the reserves.
        for (int i = 0; i < 700; ++i)
            m_oPhysio.m_fn_vUpdate(0.0f, HARNESS_STEP, eAI_Action_FollowCyclist, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f);
        // State 5 tells that eating is under way; the 14 s are long enough for it to end, so the
        // reserves below are final.
        EXPECT_FALSE(m_oPhysio.m_fn_bGetState(5));
        EXPECT_EQ(m_oPhysio.m_fn_fGetGreen(), 500000.0f);
        // The spill is paid at 0.3 / 15 = 0.02 per unit. A deficit of 499000 leaves 1000 over, so
        // blue goes from 1000 to 1020; a deficit of 100000 leaves 400000, worth 8000, which is cut
        // to 6900.
        EXPECT_NEAR(m_oPhysio.m_fn_fGetBlue(), roCase.m_fBlueAfter, 0.05f) << roCase.m_fDeficit;
    }
    // Nothing to eat left.
    m_oPhysio.m_fn_vSetEnergy(0.0f, ePhysioEnergy_Supplies);
    EXPECT_FALSE(m_oPhysio.m_fn_bGetState(2));
}

TEST_F(NormalPhysioTest, FoodUsedCountsTheSuppliesOfTheStageAndOfAFullBudget)
{
    // m_fn_vSetNumSupplies fixes what the stage began with, while setting the energy changes only
    // what is left. The order leaves 1 of 2 supplies, so one counts as eaten.
    m_oPhysio.m_fn_vSetNumSupplies(2);
    m_oPhysio.m_fn_vSetEnergy(1.0f, ePhysioEnergy_Supplies);
    // The stage began with a tank and two supplies, 1500000, and 1000000 is left: 500000 / 1500000
    // is 33.3 %.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetValue(5), 33.333332f, 1e-4f);
    // The same 500000 is measured here against a tank and four supplies: 500000 / 2500000 is 20 %.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetValue(6), 20.0f, 1e-4f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(9), 1000000.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(10), 1500000.0f);
    // One more supply with a deficit of 100000 would spill 400000 x 0.3 / 15 into blue.
    m_oPhysio.m_fn_vSetReserves(400000.0f, 1000.0f, 6500.0f);
    // Kind 4 foretells blue in percent after one more supply. It is not capped: 9000 of 6900 reads
    // as about 130 %.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetValue(4), (1000.0f + 8000.0f) * 100.0f / 6900.0f, 1e-3f);
    m_oPhysio.m_fn_vSetReserves(-1.0f, 1000.0f, 6500.0f);
    // With green below 0 the forecast is a plain 0, whatever blue holds.
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(4), 0.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(7), 0.4f);
    // The float getter answers 0 for kind 8 although one supply is left; the count must be asked
    // of m_fn_iGetValue.
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(8), 0.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetValue(11), 0.0f);
}

// The kept tiredness is a stored copy of a derived value, so each path that changes green or the
// supplies has to refresh it. A new setter that forgets to do so would leave a stale number; add
// its call to this test.
TEST_F(NormalPhysioTest, TheKeptTirednessIsTheFoodGoneAfterEveryChangeOfTheFood)
{
    // Value kind 5 as worked out now, against the tiredness kept for the speed range: equal bit
    // for bit after each way the food changes.
    auto fnExpectKept = [this](const char* _szAfter) {
        // The reference is worked out anew on each call. A NaN never equals itself, so that case
        // needs its own branch: EXPECT_EQ would fail even when both sides are NaN.
        const float fNow = m_oPhysio.m_fn_fGetValue(5);
        if (std::isnan(fNow))
            EXPECT_TRUE(std::isnan(m_oPhysio.m_fn_fGetTiredness())) << _szAfter;
        else
            EXPECT_EQ(m_oPhysio.m_fn_fGetTiredness(), fNow) << _szAfter;
    };
    fnExpectKept("init");
    // This rider never sees m_fn_vInit, so the constructor alone must leave the kept value in step
    // with the worked-out one.
    CyclistNormalPhysio oFresh;
    EXPECT_EQ(oFresh.m_fn_fGetTiredness(), oFresh.m_fn_fGetValue(5)) << "construction";
    m_oPhysio.m_fn_vSetNumSupplies(3);
    fnExpectKept("supplies at the start");
    // With 3 supplies the stage began with 2000000; a tank of 120000 is 380000 short, so the food
    // gone becomes 19 %. The low tank also leaves green room to rise while the rider eats.
    m_oPhysio.m_fn_vSetReserves(120000.0f, 1000.0f, 6500.0f);
    fnExpectKept("reserves set");
    // Effort drains green tick by tick; eating refills it while the eating time runs down.
    m_fn_vTick(120.0f);
    fnExpectKept("a hard tick");
    ASSERT_TRUE(m_oPhysio.m_fn_bGetState(2));
    fnExpectKept("eating starts");
    // Each tick here both spends and refills green, so the kept value has to follow the net
    // change.
    for (int i = 0; i < 10; ++i)
        m_fn_vTick(60.0f);
    fnExpectKept("eating");
    m_oPhysio.m_fn_vSetEnergy(40.0f, ePhysioEnergy_Green);
    fnExpectKept("green set");
    m_oPhysio.m_fn_vSetEnergy(1.0f, ePhysioEnergy_Supplies);
    fnExpectKept("supplies set");
    m_oPhysio.m_fn_vInit(50.0f, 60.0f, 70.0f, 50.0f, 70.0f, 1.0f);
    fnExpectKept("init again");
    // A green that is not a number gives a tiredness that is not one, each time it is read.
    m_oPhysio.m_fn_vSetEnergy(NAN, ePhysioEnergy_Green);
    fnExpectKept("green not a number");
    m_oPhysio.m_fn_vSetEnergy(50.0f, ePhysioEnergy_Green);
    fnExpectKept("green again");
    // A stage with a negative count of supplies: the food of the whole race is below 0, a bad
    // bound reported at each reading, as before.
    m_oPhysio.m_fn_vSetNumSupplies(-3);
    // The collector is created after the supplies are set, just before the two readings. With -3
    // supplies the stage food is 500000 x (1 - 3) = -1000000, the bad bound.
    CRaceReports oReports;
    m_oPhysio.m_fn_fGetTiredness();
    m_oPhysio.m_fn_fGetTiredness();
    // Two readings must give two reports: a bad result may not be kept silently after the first
    // one.
    EXPECT_EQ(oReports.m_fn_uiCount("Bad parameters."), 2u);
}

TEST(TimeTrialPhysio, TheTirednessIsAskedOfTheKind)
{
    CyclistTimeTrialPhysio oPhysio;
    oPhysio.m_fn_vInit(50.0f, 60.0f, 70.0f, 50.0f, 70.0f, 1.0f);
    oPhysio.m_fn_vUpdate(150.0f, HARNESS_STEP, eAI_Action_TimeTrial, 0, eSensationType_Normal, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    // Guards the comparison below, which two zeros would also satisfy: the effort has to have cost
    // something first.
    EXPECT_GT(oPhysio.m_fn_fGetValue(5), 0.0f);
    EXPECT_EQ(oPhysio.m_fn_fGetTiredness(), oPhysio.m_fn_fGetValue(5));
}

TEST_F(NormalPhysioTest, ExhaustionFlagsHaveHysteresis)
{
    // This is 0.4 % of blue, under the 0.5 % limit, and the little that one tick at rest gives
    // back does not lift it over. State 3 is true while blue is usable and false when it is
    // exhausted.
    m_oPhysio.m_fn_vSetReserves(500000.0f, 0.004f * 6900.0f, 6500.0f);
    m_fn_vTick(0.0f);
    EXPECT_FALSE(m_oPhysio.m_fn_bGetState(3));
    m_oPhysio.m_fn_vSetEnergy(3.0f, ePhysioEnergy_Blue);
    m_fn_vTick(0.0f);
    EXPECT_FALSE(m_oPhysio.m_fn_bGetState(3)); // between 0.5 and 4 % it stays
    m_oPhysio.m_fn_vSetEnergy(5.0f, ePhysioEnergy_Blue);
    m_fn_vTick(0.0f);
    // Once exhausted, blue must climb past 4 % before the flag returns. The gap keeps a rider near
    // the limit from flipping between the two states tick by tick.
    EXPECT_TRUE(m_oPhysio.m_fn_bGetState(3));
    EXPECT_TRUE(m_oPhysio.m_fn_bGetState(4));
}

TEST_F(NormalPhysioTest, TheHeartRateFollowsTheEffortBetweenItsBounds)
{
    // It climbs fast (its averages take a rise twice) and falls slowly (a fall 0.4 times).
    for (int i = 0; i < 1500; ++i)
        m_fn_vTick(135.0f);
    // 1500 ticks are 30 s: enough to climb from 110 to nearly 200, while the same time at rest
    // still leaves the rate above 125.
    EXPECT_GT(m_oPhysio.m_fn_fGetValue(3), 199.0f);
    for (int i = 0; i < 1500; ++i)
        m_fn_vTick(0.0f);
    EXPECT_GT(m_oPhysio.m_fn_fGetValue(3), 125.0f);
    for (int i = 0; i < 20000; ++i)
        m_fn_vTick(135.0f);
    // 400 s let the averages settle. An effort of 135 stops at the upper bound of 200.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetValue(3), 200.0f, 0.01f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetHeartRateValue(0), 200.0f);
    for (int i = 0; i < 20000; ++i)
        m_fn_vTick(-20.0f); // counts as 0
    EXPECT_NEAR(m_oPhysio.m_fn_fGetValue(3), 110.0f, 0.01f);
    // The rate nears 110 from above; this catches a fall that overshoots the bound by less than
    // the tolerance of the line before.
    EXPECT_GE(m_oPhysio.m_fn_fGetValue(3), 110.0f);
}

TEST_F(NormalPhysioTest, AHeartRateOf165LeavesTheGaugeAlone)
{
    // Setting the rate first matters: climbing there from 110 would let the gauge fall on the way.
    m_oPhysio.m_fn_vSetHeartRate(165.0f);
    m_oPhysio.m_fn_vSetCollapseGauge(40.0f, 25.0f);
    // 82.5 holds the heart rate at 165.
    for (int i = 0; i < 100; ++i)
        m_fn_vTick(82.5f);
    EXPECT_NEAR(m_oPhysio.m_fn_fGetValue(3), 165.0f, 0.01f);
    // Compared exactly, since inside the band the gauge must neither rise nor fall by even a
    // rounding error.
    EXPECT_EQ(m_oPhysio.m_fn_fGetCollapseGauge(), 40.0f);
}

TEST_F(NormalPhysioTest, TheGaugeRisesAboveAndFallsBelowItsBand)
{
    m_oPhysio.m_fn_vSetCollapseGauge(40.0f, 25.0f);
    m_oPhysio.m_fn_vSetReserves(500000.0f, 6900.0f, 6500.0f);
    m_oPhysio.m_fn_vSetHeartRate(190.0f);
    m_oPhysio.m_fn_vSetEnergy(1.0f, ePhysioEnergy_Supplies); // three eaten: rise factor 1.15
    m_fn_vTick(150.0f);
    // Kept as the yardstick for the free effort. Reserves, rate and gauge are then set back, so
    // the two ticks differ in who rides and how, not in where they start.
    const float fRisen = m_oPhysio.m_fn_fGetCollapseGauge();
    EXPECT_GT(fRisen, 40.0f);
    // A player's free effort fills it 2.5 times as fast.
    m_oPhysio.m_fn_vSetCollapseGauge(40.0f, 25.0f);
    m_oPhysio.m_fn_vSetReserves(500000.0f, 6900.0f, 6500.0f);
    m_oPhysio.m_fn_vSetHeartRate(190.0f);
    m_oPhysio.m_fn_vUpdate(150.0f, HARNESS_STEP, eAI_Action_FreeEffort, 1, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    EXPECT_NEAR(m_oPhysio.m_fn_fGetCollapseGauge() - 40.0f, 2.5f * (fRisen - 40.0f), 1e-4f);
    // Resting lets it fall, never below its floor.
    m_oPhysio.m_fn_vSetCollapseGauge(30.0f, 25.0f);
    m_oPhysio.m_fn_vSetHeartRate(110.0f);
    for (int i = 0; i < 5000; ++i)
        m_fn_vTick(0.0f);
    // 100 s of rest are far more than the 5 points down to the floor need, and the clamp makes the
    // result exact.
    EXPECT_EQ(m_oPhysio.m_fn_fGetCollapseGauge(), 25.0f);
}

TEST_F(NormalPhysioTest, OverAHundredTheRiderCollapsesFor25Seconds)
{
    // The gauge starts a hair under 100 so that a single tick at the highest heart rate, with no
    // supplies left, carries it over.
    m_oPhysio.m_fn_vSetCollapseGauge(99.99f, 75.0f);
    m_oPhysio.m_fn_vSetHeartRate(200.0f);
    m_oPhysio.m_fn_vSetEnergy(0.0f, ePhysioEnergy_Supplies);
    m_fn_vTick(200.0f);
    // The overshoot is cut to exactly 100 and the floor is raised with it, so the gauge cannot
    // drop during the collapse.
    EXPECT_EQ(m_oPhysio.m_fn_fGetCollapseGauge(), 100.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetGaugeFloor(), 100.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetCollapseTime(), 25.0f);
    // The gauge stands still while the collapse lasts; at its end gauge and floor are 50.
    int iTicks = 0;
    // The limit of 2000 ends the loop if the collapse time should ever stop running down.
    while (m_oPhysio.m_fn_fGetCollapseTime() > 0.0f && iTicks < 2000)
    {
        EXPECT_EQ(m_oPhysio.m_fn_fGetCollapseGauge(), 100.0f);
        m_fn_vTick(200.0f);
        ++iTicks;
    }
    // 25 s at 0.02 s a tick are 1250 ticks; one tick of play allows for the rounding of the
    // repeated subtraction.
    EXPECT_NEAR(iTicks, 1250, 1);
    EXPECT_EQ(m_oPhysio.m_fn_fGetCollapseGauge(), 50.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetGaugeFloor(), 50.0f);
}

TEST_F(NormalPhysioTest, TheSprintReserveFallsOnlyNearTheFinishAndStopsAtZero)
{
    for (int i = 0; i < 1000; ++i)
        m_fn_vTick(150.0f, 1.0f, eAI_Action_Sprint);
    // 20 s of sprinting through m_fn_vUpdate leave this reserve untouched: it is drained by
    // m_fn_vUpdateSprintReserve alone, which the caller has to call separately.
    EXPECT_EQ(m_oPhysio.m_fn_fGetSprintReserve(), 150.0f);
    struct SCase
    {
        int m_iAction;
        int m_bNear;
        float m_fWind;
        // Points lost in one second at a last argument of 80, where the full rate applies.
        float m_fRate;
    };
    // Being near lowers a follower's rate, from 5 to 2 or from 10 to 5. For a sprint or an attack
    // the wind decides: at -20 they cost 22 and 12, at 5 only 18 and 10.
    const SCase aoCases[] = {
        {eAI_Action_FollowPilote, 1, 0.0f, 2.0f},    {eAI_Action_FollowPilote, 0, 0.0f, 5.0f},
        {eAI_Action_SprintAndFollow, 1, 0.0f, 5.0f}, {eAI_Action_SprintAndFollow, 0, 0.0f, 10.0f},
        {eAI_Action_Sprint, 0, 5.0f, 18.0f},         {eAI_Action_Sprint, 0, -20.0f, 22.0f},
        {eAI_Action_Attack, 0, 5.0f, 10.0f},         {eAI_Action_Attack, 0, -20.0f, 12.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        // The three calls below add up, so each case needs a full reserve. For a sprint at wind 5
        // it goes 150, 132, 123 and stays at 123.
        m_oPhysio.m_fn_vInit(50.0f, 60.0f, 70.0f, 50.0f, 70.0f, 1.0f);
        m_oPhysio.m_fn_vUpdateSprintReserve(roCase.m_iAction, roCase.m_bNear, roCase.m_fWind, 1.0f, 80.0f);
        EXPECT_NEAR(m_oPhysio.m_fn_fGetSprintReserve(), 150.0f - roCase.m_fRate, 1e-4f) << roCase.m_iAction;
        // Half way between 50 and 80, half the rate; below 50 nothing.
        m_oPhysio.m_fn_vUpdateSprintReserve(roCase.m_iAction, roCase.m_bNear, roCase.m_fWind, 1.0f, 65.0f);
        EXPECT_NEAR(m_oPhysio.m_fn_fGetSprintReserve(), 150.0f - 1.5f * roCase.m_fRate, 1e-4f);
        m_oPhysio.m_fn_vUpdateSprintReserve(roCase.m_iAction, roCase.m_bNear, roCase.m_fWind, 1.0f, 50.0f);
        EXPECT_NEAR(m_oPhysio.m_fn_fGetSprintReserve(), 150.0f - 1.5f * roCase.m_fRate, 1e-4f);
    }
    // The last case left 132; 100 s of sprinting cost far more, so the reserve must stop at 0
    // instead of going negative.
    m_oPhysio.m_fn_vUpdateSprintReserve(eAI_Action_Sprint, 0, -50.0f, 100.0f, 200.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetSprintReserve(), 0.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetSprintPercent(), 0.0f);
}

TEST_F(NormalPhysioTest, OnFireTheRiderRecoversThriceAndSpendsAThird)
{
    m_oPhysio.m_fn_vSetReserves(500000.0f, 3000.0f, 6500.0f);
    m_oPhysio.m_fn_vUpdate(100.0f, HARNESS_STEP, eAI_Action_Attack, 0, eSensationType_OnFire, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    // An attack would cost blue 0.12 x 20 = 2.4; on fire a third of that, 0.8, is taken.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetBlue(), 3000.0f - 0.08f * 1.5f * 0.33333334f * 20.0f, 1e-3f);
    m_oPhysio.m_fn_vUpdate(40.0f, HARNESS_STEP, eAI_Action_Attack, 0, eSensationType_OnFire, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    // Continues from the tick before: 3000 - 0.8, then a recovery at 0.6 instead of the usual 0.2,
    // 0.08 x 0.6 x 40 = 1.92, which makes 3001.12.
    EXPECT_NEAR(m_oPhysio.m_fn_fGetBlue(), 3000.0f - 0.08f * 0.5f * 20.0f + 0.08f * 0.6f * 40.0f, 1e-3f);
}

TEST_F(NormalPhysioTest, EnergiesAreSetInPercentWithoutClamping)
{
    m_oPhysio.m_fn_vSetEnergy(50.0f, ePhysioEnergy_Green);
    m_oPhysio.m_fn_vSetEnergy(150.0f, ePhysioEnergy_Blue);
    m_oPhysio.m_fn_vSetEnergy(2.9f, ePhysioEnergy_Supplies);
    EXPECT_EQ(m_oPhysio.m_fn_fGetGreen(), 250000.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetBlue(), 6900.0f * 1.5f);
    // Supplies are a whole count, not a percentage, and the fraction is cut off: 2.9 becomes 2.
    EXPECT_EQ(m_oPhysio.m_fn_fGetEnergy(ePhysioEnergy_Supplies), 2.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetEnergy(ePhysioEnergy_Green), 50.0f);
    CRaceReports oReports;
    // The store holds 150 %, but reading it back is capped at 100, so a set and a get do not
    // always match.
    EXPECT_EQ(m_oPhysio.m_fn_fGetEnergy(ePhysioEnergy_Blue), 100.0f);
    EXPECT_EQ(m_oPhysio.m_fn_fGetEnergy(3), 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("Uncoded case"), 1u);
    // A count no int holds stays within range.
    m_oPhysio.m_fn_vSetEnergy(1.0e20f, ePhysioEnergy_Supplies);
    // Converting a float beyond the range of int is undefined in C++, so the count has to be
    // limited before the conversion; it ends at the largest int.
    EXPECT_EQ(m_oPhysio.m_fn_iGetValue(8), 2147483647);
}

TEST(TimeTrialPhysio, OneReserveAndAHeartRate)
{
    CyclistTimeTrialPhysio oPhysio;
    oPhysio.m_fn_vInit(50.0f, 60.0f, 70.0f, 50.0f, 70.0f, 1.0f);
    EXPECT_EQ(oPhysio.m_fn_fGetGreenMaximum(), 530.0f);
    // The largest float stands for no limit on the effort: this kind does not hold the rider back
    // as the road-race kind does.
    EXPECT_EQ(oPhysio.m_fn_fGetValue(0), 3.4028235e38f);
    EXPECT_EQ(oPhysio.m_fn_fGetValue(3), 110.0f);
    EXPECT_EQ(oPhysio.m_fn_iGetValue(8), 0);
    EXPECT_TRUE(oPhysio.m_fn_bGetState(3));
    EXPECT_TRUE(oPhysio.m_fn_bGetState(4));
    // There are no supplies in a time trial, so a request to eat is refused.
    EXPECT_FALSE(oPhysio.m_fn_bGetState(2));
    // Above 100, five points of effort per point.
    oPhysio.m_fn_vUpdate(110.0f, 1.0f, eAI_Action_TimeTrial, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    // The effort of 110 counts as 100 + 5 x 10 = 150, which is 80 above the threshold of 70, and
    // green loses 4 x 0.006 x 80 = 1.92.
    EXPECT_NEAR(oPhysio.m_fn_fGetGreen(), 530.0f - 4.0f * 0.006f * (150.0f - 70.0f), 1e-3f);
    EXPECT_NEAR(oPhysio.m_fn_fGetValue(3), (110.0f + 185.0f + 7.5f) / 2.0f, 1e-3f);
    EXPECT_NEAR(oPhysio.m_fn_fGetValue(5), 100.0f - oPhysio.m_fn_fGetGreenEnergyPercent(), 1e-5f);
    // Food used maps 90..100 onto the end-of-race range.
    oPhysio.m_fn_vSetEnergy(5.0f, ePhysioEnergy_Green);
    // 5 % of green left means 95 % used, half way from 90 to 100; 87.5 is likewise half way from
    // 75 to 100.
    EXPECT_NEAR(oPhysio.m_fn_fGetValue(6), 87.5f, 1e-3f);
    oPhysio.m_fn_vSetEnergy(0.0f, ePhysioEnergy_Blue); // ignored
    EXPECT_EQ(oPhysio.m_fn_fGetBlueEnergyPercent(), 0.0f);
    EXPECT_EQ(oPhysio.m_fn_fGetCollapseGauge(), 0.0f);
    oPhysio.m_fn_vSetEnergy(0.0f, ePhysioEnergy_Green);
    // Here the flag follows the reserve at once, with no update in between.
    EXPECT_FALSE(oPhysio.m_fn_bGetState(4));
}

TEST(TeamTimeTrialPhysio, TwoReservesAndTheirExhaustion)
{
    CyclistTeamTimeTrialPhysio oPhysio;
    oPhysio.m_fn_vInit(40.0f, 60.0f, 70.0f, 50.0f, 70.0f, 1.0f);
    EXPECT_EQ(oPhysio.m_fn_fGetGreenMaximum(), 2100.0f);
    EXPECT_EQ(oPhysio.m_fn_fGetBlueMaximum(), 6000.0f);
    EXPECT_EQ(oPhysio.m_fn_fGetBlueThreshold(), 65.0f);
    EXPECT_EQ(oPhysio.m_fn_fGetValue(0), 3.4028235e38f);
    EXPECT_EQ(oPhysio.m_fn_fGetValue(1), 0.0f);
    EXPECT_EQ(oPhysio.m_fn_fGetValue(7), 1.0f);
    // Blue pays above 65 and passes the rest on to green, which pays above 0.
    oPhysio.m_fn_vUpdate(100.0f, 0.5f, eAI_Action_TimeTrial, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    // The step of 0.5 s gives the factor 4 x 0.5 = 2. Blue pays for 100 - 65 = 35 points, 70 in
    // all, and green for the remaining 65.
    EXPECT_NEAR(oPhysio.m_fn_fGetBlue(), 6000.0f - 2.0f * 35.0f, 1e-3f);
    EXPECT_NEAR(oPhysio.m_fn_fGetGreen(), 2100.0f - 2.0f * 0.02f * 65.0f, 1e-3f);
    // The mean of the old rate of 110 and a target of 110 + 90 x 100 / 150 = 170, which is 140.
    EXPECT_NEAR(oPhysio.m_fn_fGetValue(3), 0.5f * 110.0f + 0.5f * (110.0f + 90.0f * 100.0f / 150.0f), 1e-3f);
    // Blue exhausted: nothing more above the threshold, green pays five times for a player.
    oPhysio.m_fn_vSetEnergy(0.0f, ePhysioEnergy_Blue);
    // This first update only brings the exhaustion to light; green is read after it, so that the
    // difference below holds the cost of one fully exhausted update.
    oPhysio.m_fn_vUpdate(100.0f, 0.5f, eAI_Action_TimeTrial, 1, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    EXPECT_FALSE(oPhysio.m_fn_bGetState(3));
    EXPECT_EQ(oPhysio.m_fn_fGetValue(0), 0.0f);
    const float fGreen = oPhysio.m_fn_fGetGreen();
    oPhysio.m_fn_vUpdate(100.0f, 0.5f, eAI_Action_TimeTrial, 1, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    // With blue out, green bears the whole 100 instead of 65, at 0.1 instead of 0.02: 20 points in
    // half a second.
    EXPECT_NEAR(fGreen - oPhysio.m_fn_fGetGreen(), 2.0f * 0.1f * 100.0f, 1e-3f);
    oPhysio.m_fn_vSetEnergy(0.0f, ePhysioEnergy_Green);
    oPhysio.m_fn_vUpdate(0.0f, 0.02f, eAI_Action_TimeTrial, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    // Kind 7 drops from 1 to 0.2 once green is empty as well.
    EXPECT_EQ(oPhysio.m_fn_fGetValue(7), 0.2f);
    EXPECT_EQ(oPhysio.m_fn_fGetValue(5), 100.0f);
    EXPECT_EQ(oPhysio.m_fn_fGetValue(6), 100.0f);
}

TEST(PhysioLog, LinesAreWrittenOnlyWithTheDebugOption)
{
    // The option is shared by the whole program, so its value is kept and put back below for the
    // tests that follow.
    const int iDebug = Basic_fnGetOption(Basic_eOption_Debug);
    {
        Basic_fnSetOption(Basic_eOption_Debug, 0);
        CyclistNormalPhysio oPhysio;
        oPhysio.m_fn_vInit(50.0f, 60.0f, 70.0f, 50.0f, 70.0f, 1.0f);
        // The second argument is the time between two lines in seconds; the 4 s run here would
        // give several lines if the option were ignored.
        oPhysio.m_fn_vOpenLog("quiet.txt", 1.0f);
        for (int i = 0; i < 200; ++i)
            oPhysio.m_fn_vUpdate(50.0f, HARNESS_STEP, 0, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    }
    EXPECT_FALSE(std::filesystem::exists("quiet.txt"));
    {
        Basic_fnSetOption(Basic_eOption_Debug, 1);
        CyclistNormalPhysio oPhysio;
        oPhysio.m_fn_vInit(50.0f, 60.0f, 70.0f, 50.0f, 70.0f, 1.0f);
        oPhysio.m_fn_vOpenLog("rider.txt", 1.0f);
        for (int i = 0; i < 500; ++i) // 10 s
            oPhysio.m_fn_vUpdate(50.0f, HARNESS_STEP, 0, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
        CyclistTimeTrialPhysio oTimeTrial;
        oTimeTrial.m_fn_vOpenLog("timetrial.txt", 1.0f);
        oTimeTrial.m_fn_vUpdate(50.0f, 5.0f, 0, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    }
    Basic_fnSetOption(Basic_eOption_Debug, iDebug);
    // Opened only after the block above has ended and its riders are destroyed, so no log is still
    // being written while it is read.
    std::ifstream oFile("rider.txt");
    std::string strLine;
    int iLines = 0;
    while (std::getline(oFile, strLine))
    {
        ++iLines;
        // An effort of 50 takes nothing from the values shown, so each line must be the same.
        EXPECT_EQ(strLine, "100.000000\t100.000000\t0.000000");
    }
    // 10 s at one line a second; whether the last line still falls inside the run depends on the
    // rounding of the summed steps. The lower bound also fails an empty file, which the loop alone
    // would let pass.
    EXPECT_GE(iLines, 9);
    EXPECT_LE(iLines, 10);
    // The time-trial kind writes no file even with the option on and an update five times as long
    // as the interval.
    EXPECT_FALSE(std::filesystem::exists("timetrial.txt"));
}
