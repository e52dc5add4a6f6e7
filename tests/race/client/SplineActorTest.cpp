// The smoothing of a displayed rider or vehicle towards what the race server sent, and the
// wheels turned by the displayed speed.
#include "race/client/ClientContext.h"
#include "race/client/Cyclist.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

struct SSmoothingCase
{
    const char* m_szName;
    float m_fDt, m_fTimeFactor, m_fRaceTime, m_fPacketTime, m_fLength;
    float m_fReceivedPosition, m_fReceivedSpeed, m_fPosition, m_fSpeed;
    float m_fExpectedPosition, m_fExpectedSpeed;
};

} // namespace

TEST(ClientSplineActorTest, TheDisplayedPlaceFollowsTheReceivedOne)
{
    const SSmoothingCase aoCases[] = {
        // With k = 0 the new speed is what is wanted: (101 - 99) x 0.9 / 0.1 + 0.1 x 10.
        {"no time factor", 0.1f, 0.0f, 5.0f, 4.9f, 1000.0f, 100.0f, 10.0f, 99.0f, 9.0f, 100.9f, 19.0f},
        // k = 1 aims 2 s ahead and keeps 5 / 5.1 of the own speed.
        {"time factor 1", 0.1f, 1.0f, 5.0f, 5.0f, 1000.0f, 100.0f, 10.0f, 100.0f, 10.0f, 100.98235f, 9.8235294f},
        {"no frame time", 0.0f, 1.0f, 5.0f, 4.0f, 1000.0f, 100.0f, 10.0f, 90.0f, 3.0f, 90.0f, 3.0f},
        {"a gap of 10 s jumps", 10.0f, 1.0f, 7.0f, 5.0f, 1000.0f, 100.0f, 10.0f, 50.0f, 0.0f, 120.0f, 10.0f},
        // The position moves by the wanted speed; the speed kept is clamped afterwards.
        {"speed above 100 km/h", 0.1f, 0.0f, 5.0f, 5.0f, 1000.0f, 200.0f, 10.0f, 100.0f, 10.0f, 190.1f, 27.777779f},
        {"speed below -10 km/h", 0.1f, 0.0f, 5.0f, 5.0f, 1000.0f, 50.0f, 0.0f, 100.0f, 0.0f, 55.0f, -2.777778f},
        {"beyond the spline's end", 10.0f, 1.0f, 7.0f, 5.0f, 105.0f, 100.0f, 10.0f, 50.0f, 0.0f, 105.0f, 10.0f},
        {"before its start", 10.0f, 1.0f, 7.0f, 5.0f, 1000.0f, 1.0f, -2.0f, 50.0f, 0.0f, 0.0f, -2.0f},
    };
    for (const SSmoothingCase& roCase : aoCases)
    {
        IRC2_CCyclist oActor(1, 0);
        oActor.m_fn_vSetSplinePosition(roCase.m_fReceivedPosition);
        oActor.m_fn_vSetSplineSpeed(roCase.m_fReceivedSpeed);
        oActor.m_fn_vSetDisplayed(eSplineActorValue_Position, roCase.m_fPosition);
        oActor.m_fn_vSetDisplayed(eSplineActorValue_Speed, roCase.m_fSpeed);
        IRC2_SSmoothingStep oStep;
        oStep.m_fDt = roCase.m_fDt;
        oStep.m_fTimeFactor = roCase.m_fTimeFactor;
        oStep.m_fRaceTime = roCase.m_fRaceTime;
        oStep.m_fPacketTime = roCase.m_fPacketTime;
        oStep.m_fSplineLength = roCase.m_fLength;
        oActor.m_fn_vSmooth(oStep);
        EXPECT_NEAR(oActor.m_fn_fGetDisplayedPosition(), roCase.m_fExpectedPosition, 1e-4f) << roCase.m_szName;
        EXPECT_NEAR(oActor.m_fn_fGetDisplayedSpeed(), roCase.m_fExpectedSpeed, 1e-5f) << roCase.m_szName;
    }
}

TEST(ClientSplineActorTest, TheLineEasesTowardsTheReceivedLineAndASnapTakesEverything)
{
    struct SLineCase
    {
        float m_fDt, m_fReceived, m_fDisplayed, m_fExpected;
    };
    // (received x dt + displayed x 0.9) / (dt + 0.9)
    const SLineCase aoCases[] = {{0.1f, 0.8f, 0.2f, 0.26f}, {0.9f, 1.0f, 0.0f, 0.5f}, {0.0f, 0.8f, 0.3f, 0.3f}};
    for (const SLineCase& roCase : aoCases)
    {
        IRC2_CCyclist oActor(1, 0);
        oActor.m_fn_vSetLine(roCase.m_fReceived);
        oActor.m_fn_vSetDisplayed(eSplineActorValue_Line, roCase.m_fDisplayed);
        IRC2_SSmoothingStep oStep;
        oStep.m_fDt = roCase.m_fDt;
        oStep.m_fSplineLength = 1000.0f;
        oActor.m_fn_vSmooth(oStep);
        EXPECT_NEAR(oActor.m_fn_fGetDisplayedLine(), roCase.m_fExpected, 1e-6f) << roCase.m_fDt;
    }

    IRC2_CCyclist oActor(1, 0);
    oActor.m_fn_vSetSplinePosition(300.0f);
    oActor.m_fn_vSetSplineSpeed(12.0f);
    oActor.m_fn_vSetAcceleration(0.5f);
    oActor.m_fn_vSetLine(0.75f);
    IRC2_SSmoothingStep oStep;
    oStep.m_fDt = 0.1f;
    oStep.m_fSplineLength = 1000.0f;
    oStep.m_bSnap = true;
    oActor.m_fn_vSmooth(oStep);
    for (int v = 0; v < eSplineActorValue_Count; ++v)
        EXPECT_EQ(oActor.m_fn_fGetDisplayed(v), oActor.m_fn_fGetReceived(v)) << v;
}

TEST(ClientSplineActorTest, TheLineTrailsASteadySwerveByNineTenthsOfASecondAtAnyFrameRate)
{
    // The line eases in without looking ahead: a rider who keeps drifting across the road at r
    // a second is shown 0.9 s x r behind him, however fast the frames come.
    const float fRate = 0.05f;
    for (const float fDt : {1.0f / 30.0f, 1.0f / 60.0f, 0.1f})
    {
        IRC2_CCyclist oActor(1, 0);
        oActor.m_fn_vSetLine(0.1f);
        oActor.m_fn_vSetDisplayed(eSplineActorValue_Line, 0.1f);
        IRC2_SSmoothingStep oStep;
        oStep.m_fDt = fDt;
        oStep.m_fSplineLength = 1000.0f;
        const int iNumFrames = static_cast<int>(10.0f / fDt);
        for (int f = 0; f < iNumFrames; ++f)
        {
            oActor.m_fn_vSetLine(0.1f + fRate * fDt * static_cast<float>(f + 1));
            oActor.m_fn_vSmooth(oStep);
        }
        EXPECT_NEAR(oActor.m_fn_fGetReceived(eSplineActorValue_Line) - oActor.m_fn_fGetDisplayedLine(), 0.9f * fRate, 1e-4f) << fDt;
    }
}

TEST(ClientSplineActorTest, ANewActorLowersTheSnapFlag)
{
    IRC2_fnGetClientContext().m_bSnap = 1;
    IRC2_CCyclist oActor(1, 0);
    EXPECT_EQ(IRC2_fnGetClientContext().m_bSnap, 0);
}

TEST(ClientSplineActorTest, TheWheelsTurnBackwardsByTheDisplayedSpeedWithinOneTurn)
{
    IRC2_CCyclist oCyclist(1, 0);
    oCyclist.m_fn_vSetDisplayed(eSplineActorValue_Speed, 10.0f);
    oCyclist.m_fn_vTurnWheels(1.0f);
    // 10 m over a 2.11 m wheel: 4.74 turns back, of which the part below one turn stays.
    EXPECT_NEAR(oCyclist.m_fn_fGetWheelAngle(), -4.6453882f, 1e-4f);
    oCyclist.m_fn_vSetDisplayed(eSplineActorValue_Speed, -2.0f);
    for (int i = 0; i < 100; ++i)
    {
        oCyclist.m_fn_vTurnWheels(0.5f);
        EXPECT_GT(oCyclist.m_fn_fGetWheelAngle(), -2.0f * std::numbers::pi_v<float>);
        EXPECT_LT(oCyclist.m_fn_fGetWheelAngle(), 2.0f * std::numbers::pi_v<float>);
    }
}
