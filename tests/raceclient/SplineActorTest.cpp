// The smoothing of a displayed rider or vehicle towards what the race server sent, and the
// wheels turned by the displayed speed.
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A rider given a received place and speed, read from a packet of race time _fTime.
void fnReceive(IRC2_CSplineActor& _roActor, float _fTime, float _fPosition, float _fSpeed, float _fTimeFactor = 1.0f)
{
    _roActor.m_fn_vSetSplinePosition(_fPosition);
    _roActor.m_fn_vSetSplineSpeed(_fSpeed);
    _roActor.m_fn_vTakePacket(_fTime, _fTimeFactor);
}

IRC2_SSmoothingStep fnStep(float _fDt, float _fClock, float _fLength = 1000.0f)
{
    IRC2_SSmoothingStep oStep;
    oStep.m_fDt = _fDt;
    oStep.m_fClock = _fClock;
    oStep.m_fSplineLength = _fLength;
    return oStep;
}

// Where the server has a rider at race time t: speeding up and slowing down by turns.
float fnServerPosition(double _dTime)
{
    return static_cast<float>(11.0 * _dTime + 90.0 * (1.0 - std::cos(_dTime / 30.0)));
}

float fnServerSpeed(double _dTime)
{
    return static_cast<float>(11.0 + 3.0 * std::sin(_dTime / 30.0));
}

// The places shown every two seconds of race time when the frames last _fFrame race
// seconds and the packets, sent every _fSend, are read on the first frame whose clock passes
// their time (several in one frame when the frames are longer than the sends).
std::vector<float> fnShownEveryTwoSeconds(float _fFrame, float _fSend, float _fTimeFactor, float _fSeconds)
{
    IRC2_CCyclist oActor(1, 0);
    fnReceive(oActor, 0.0f, fnServerPosition(0.0), fnServerSpeed(0.0), _fTimeFactor);
    oActor.m_fn_vSnapToReceived();
    std::vector<float> afShown;
    int iPacket = 1;
    const int iNumFrames = static_cast<int>(std::lround(_fSeconds / _fFrame));
    for (int f = 1; f <= iNumFrames; ++f)
    {
        const double dClock = static_cast<double>(f) * static_cast<double>(_fFrame);
        for (; static_cast<double>(iPacket) * static_cast<double>(_fSend) <= dClock + 1e-6; ++iPacket)
        {
            const double dSent = static_cast<double>(iPacket) * static_cast<double>(_fSend);
            fnReceive(oActor, static_cast<float>(dSent), fnServerPosition(dSent), fnServerSpeed(dSent), _fTimeFactor);
        }
        oActor.m_fn_vSmooth(fnStep(_fFrame, static_cast<float>(dClock), 100000.0f));
        if (std::fabs(dClock - 2.0 * std::round(dClock / 2.0)) < 1e-4)
            afShown.push_back(oActor.m_fn_fGetDisplayedPosition());
    }
    return afShown;
}

} // namespace

TEST(ClientSplineActorTest, TheDisplayedPlaceFollowsTheLastPacketFromItsRaceTime)
{
    struct SCase
    {
        const char* m_szName;
        float m_fDt, m_fClock, m_fLength;
        float m_fExpectedPosition, m_fExpectedSpeed;
    };
    // One packet of race time 5: 100 m, 10 m/s; displayed before at 90 m and 3 m/s.
    const SCase aoCases[] = {
        {"at the packet's time", 0.1f, 5.0f, 1000.0f, 100.0f, 10.0f},
        {"half a second on", 0.1f, 5.5f, 1000.0f, 105.0f, 10.0f},
        {"the same at any frame length", 2.0f, 5.5f, 1000.0f, 105.0f, 10.0f},
        {"a clock standing still shows what was shown", 0.0f, 7.0f, 1000.0f, 90.0f, 3.0f},
        {"beyond the spline's end", 0.1f, 7.0f, 105.0f, 105.0f, 10.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        IRC2_CCyclist oActor(1, 0);
        fnReceive(oActor, 5.0f, 100.0f, 10.0f);
        oActor.m_fn_vSetDisplayed(eSplineActorValue_Position, 90.0f);
        oActor.m_fn_vSetDisplayed(eSplineActorValue_Speed, 3.0f);
        oActor.m_fn_vSmooth(fnStep(roCase.m_fDt, roCase.m_fClock, roCase.m_fLength));
        EXPECT_NEAR(oActor.m_fn_fGetDisplayedPosition(), roCase.m_fExpectedPosition, 1e-4f) << roCase.m_szName;
        EXPECT_NEAR(oActor.m_fn_fGetDisplayedSpeed(), roCase.m_fExpectedSpeed, 1e-5f) << roCase.m_szName;
    }

    // Received speeds beyond what a rider rides are shown clamped; a place before the road's
    // start is shown at its start.
    IRC2_CCyclist oFast(1, 0);
    fnReceive(oFast, 0.0f, 10.0f, 40.0f);
    oFast.m_fn_vSmooth(fnStep(0.1f, 0.1f));
    EXPECT_FLOAT_EQ(oFast.m_fn_fGetDisplayedSpeed(), IRC2_CSplineActor::s_fMaxSpeed);
    EXPECT_NEAR(oFast.m_fn_fGetDisplayedPosition(), 14.0f, 1e-4f);
    IRC2_CCyclist oBack(1, 0);
    fnReceive(oBack, 0.0f, 1.0f, -5.0f);
    oBack.m_fn_vSmooth(fnStep(0.1f, 1.0f));
    EXPECT_FLOAT_EQ(oBack.m_fn_fGetDisplayedSpeed(), IRC2_CSplineActor::s_fMinSpeed);
    EXPECT_FLOAT_EQ(oBack.m_fn_fGetDisplayedPosition(), 0.0f);
}

TEST(ClientSplineActorTest, ANewPacketsGapFadesFromWhereTheRiderWasShown)
{
    // The first packet says 100 m at 10 m/s at 0 s, so 120 m at 2 s; the next one says 119 m
    // at 11 m/s at 2 s: the rider is still shown at 120 m then, and the 1 m gap fades with the
    // time constant of half a second times the time factor (2).
    IRC2_CCyclist oActor(1, 0);
    fnReceive(oActor, 0.0f, 100.0f, 10.0f, 2.0f);
    fnReceive(oActor, 2.0f, 119.0f, 11.0f, 2.0f);
    const float fFade = 2.0f * IRC2_CSplineActor::s_fFadeSeconds;
    for (const float fSince : {0.0f, 0.5f, 1.0f, 3.0f})
    {
        oActor.m_fn_vSmooth(fnStep(0.1f, 2.0f + fSince));
        const float fWeight = std::exp(-fSince / fFade);
        EXPECT_NEAR(oActor.m_fn_fGetDisplayedPosition(), 119.0f + 11.0f * fSince + fWeight, 1e-4f) << fSince;
        EXPECT_NEAR(oActor.m_fn_fGetDisplayedSpeed(), 11.0f - fWeight / fFade, 1e-4f) << fSince;
    }

    // A gap of 10 s jumps to the received course at once.
    IRC2_CCyclist oLate(1, 0);
    fnReceive(oLate, 0.0f, 100.0f, 10.0f);
    fnReceive(oLate, 2.0f, 110.0f, 10.0f);
    oLate.m_fn_vSmooth(fnStep(10.0f, 2.5f));
    EXPECT_NEAR(oLate.m_fn_fGetDisplayedPosition(), 115.0f, 1e-4f);

    // A packet older than the course (a replay sought backwards) and a snap leave no gap.
    IRC2_CCyclist oSought(1, 0);
    fnReceive(oSought, 50.0f, 600.0f, 12.0f);
    fnReceive(oSought, 10.0f, 110.0f, 11.0f);
    oSought.m_fn_vSmooth(fnStep(0.1f, 11.0f));
    EXPECT_NEAR(oSought.m_fn_fGetDisplayedPosition(), 121.0f, 1e-4f);
    IRC2_CCyclist oSnapped(1, 0);
    fnReceive(oSnapped, 0.0f, 100.0f, 10.0f);
    fnReceive(oSnapped, 2.0f, 110.0f, 10.0f);
    IRC2_SSmoothingStep oSnap = fnStep(0.1f, 2.0f);
    oSnap.m_bSnap = true;
    oSnapped.m_fn_vSmooth(oSnap);
    EXPECT_FLOAT_EQ(oSnapped.m_fn_fGetDisplayedPosition(), 110.0f);
    oSnapped.m_fn_vSmooth(fnStep(0.1f, 3.0f));
    EXPECT_NEAR(oSnapped.m_fn_fGetDisplayedPosition(), 120.0f, 1e-4f);
}

TEST(ClientSplineActorTest, ThePlaceShownAtARaceTimeIsTheSameAtAnyFrameLengthOrSpeed)
{
    // A race watched at speed 10 (frames of a race second, packets every two) and its replay
    // played at speed 4 and at other frame rates: every two seconds the rider stands at the
    // same place, close to where the server has him.
    const float fSend = 2.0f;
    const float fTimeFactor = 10.0f;
    const float fSeconds = 600.0f;
    const std::vector<float> afLive = fnShownEveryTwoSeconds(1.0f, fSend, fTimeFactor, fSeconds);
    ASSERT_EQ(afLive.size(), 300u);
    for (std::size_t s = 0; s < afLive.size(); ++s)
        ASSERT_NEAR(afLive[s], fnServerPosition(2.0 * static_cast<double>(s + 1)), 1.0f) << 2 * (s + 1) << " s";
    for (const float fFrame : {0.4f, 0.25f, 0.0625f, 2.0f})
    {
        const std::vector<float> afReplay = fnShownEveryTwoSeconds(fFrame, fSend, fTimeFactor, fSeconds);
        ASSERT_EQ(afReplay.size(), afLive.size()) << fFrame;
        for (std::size_t s = 0; s < afLive.size(); ++s)
            ASSERT_NEAR(afReplay[s], afLive[s], 0.01f) << "frames of " << fFrame << " s, at " << 2 * (s + 1) << " s";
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
        oActor.m_fn_vTakePacket(0.0f, 1.0f);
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
        oActor.m_fn_vTakePacket(0.0f, 1.0f);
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
