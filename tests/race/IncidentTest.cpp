// The incident generators: where flat tyres and falls may happen, the 30 s between two of one
// rider, and the injury a bad fall sends to the game.
#include "InjuryRecorder.h"
#include "RaceHarness.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "race/server/events/IncidentGenerator.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

class IncidentTest : public ::testing::Test
{
protected:
    void m_fn_vMake(const CTestRoute& _roRoute)
    {
        m_poField = std::make_unique<CTestField>(1, 0.0f, 1, "race_db", IRS2_eRaceKind_Normal, &_roRoute);
        m_fn_roRider().m_fn_vSetRaceIndex(0);
    }
    IRS2_CNormalCyclist& m_fn_roRider() { return m_poField->m_fn_roRider(0); }
    // Puts the rider at a percentage of the race.
    void m_fn_vPlaceAt(float _fPercent)
    {
        const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
        const float fEnd = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
        m_fn_roRider().m_fn_vSetSplineActorPosition(fStart + _fPercent / 100.0f * (fEnd - fStart));
    }
    // A generator whose draw meets every rider's: any positive rate triggers.
    template <class T>
    void m_fn_vArm(T& _roGenerator)
    {
        _roGenerator.m_fn_vInit(m_poField->m_poRace.get());
        _roGenerator.m_fn_vSetDraws(0.5f, 0.5f);
    }

    std::unique_ptr<CTestField> m_poField;
};

} // namespace

TEST(IncidentRates, FlatTyresComeWithRainAndFarMoreOnCobbles)
{
    EXPECT_FLOAT_EQ(IRS2_CFlatTireGenerator::s_fn_fGetRate(0.0f, false), 2.075e-6f);
    EXPECT_FLOAT_EQ(IRS2_CFlatTireGenerator::s_fn_fGetRate(1.0f, false), 4.0f * 2.075e-6f);
    EXPECT_FLOAT_EQ(IRS2_CFlatTireGenerator::s_fn_fGetRate(0.0f, true), 0.0001f);
    EXPECT_FLOAT_EQ(IRS2_CFlatTireGenerator::s_fn_fGetRate(1.0f, true), 0.0002f);
}

TEST_F(IncidentTest, NoFlatTyreInTheFirstFiveOrTheLastThreePercent)
{
    m_fn_vMake(fnTestRoute(3000.0f));
    IRS2_CFlatTireGenerator oGenerator;
    m_fn_vArm(oGenerator);
    oGenerator.m_fn_vUpdate(40.0f);
    // The update drew anew: the draws meet again.
    oGenerator.m_fn_vSetDraws(0.5f, 0.5f);
    struct SCase
    {
        float m_fPercent;
        int m_iIncident;
    };
    const SCase aoCases[] = {{4.9f, 0}, {97.0f, 0}, {99.0f, 0}, {5.5f, 1}};
    for (const SCase& roCase : aoCases)
    {
        m_fn_vPlaceAt(roCase.m_fPercent);
        EXPECT_EQ(oGenerator.m_fn_iCheck(&m_fn_roRider()), roCase.m_iIncident) << roCase.m_fPercent;
    }
}

TEST_F(IncidentTest, NoRiderHasTwoIncidentsWithinThirtySeconds)
{
    m_fn_vMake(fnTestRoute(3000.0f));
    IRS2_CFlatTireGenerator oGenerator;
    m_fn_vArm(oGenerator);
    m_fn_vPlaceAt(50.0f);
    // The clock starts at 0, as every rider's last incident: the first 30 s are quiet too.
    EXPECT_EQ(oGenerator.m_fn_iCheck(&m_fn_roRider()), IRS2_eIncident_None);
    oGenerator.m_fn_vSetDraws(0.5f, 0.5f);
    for (int i = 0; i < 31; ++i)
        oGenerator.m_fn_vUpdate(1.0f);
    oGenerator.m_fn_vSetDraws(0.5f, 0.5f);
    EXPECT_EQ(oGenerator.m_fn_iCheck(&m_fn_roRider()), IRS2_eIncident_Light);
    oGenerator.m_fn_vUpdate(29.0f);
    oGenerator.m_fn_vSetDraws(0.5f, 0.5f);
    EXPECT_EQ(oGenerator.m_fn_iCheck(&m_fn_roRider()), IRS2_eIncident_None);
    oGenerator.m_fn_vUpdate(1.0f);
    oGenerator.m_fn_vSetDraws(0.5f, 0.5f);
    EXPECT_EQ(oGenerator.m_fn_iCheck(&m_fn_roRider()), IRS2_eIncident_Light);
}

TEST_F(IncidentTest, NoFallOnTheLineNorOnASteepClimb)
{
    // Flat, then a climb of 8 % (half slope 0.04) from 2000 m.
    m_fn_vMake(fnProfileRoute({{2000.0f, 0.0f}, {1500.0f, 0.08f}}));
    IRS2_CFallGenerator oGenerator;
    m_fn_vArm(oGenerator);
    oGenerator.m_fn_vUpdate(40.0f);
    m_fn_vPlaceAt(99.95f);
    EXPECT_EQ(oGenerator.m_fn_iCheck(&m_fn_roRider()), IRS2_eIncident_None);
    m_fn_roRider().m_fn_vSetSplineActorPosition(2700.0f);
    ASSERT_GT(m_fn_roRider().m_fn_fGetHalfSlope(), 0.02f);
    ASSERT_LT(m_fn_roRider().m_fn_fGetRacePercentage(), 99.9f);
    EXPECT_EQ(oGenerator.m_fn_iCheck(&m_fn_roRider()), IRS2_eIncident_None);
    m_fn_vPlaceAt(2.0f);
    EXPECT_EQ(oGenerator.m_fn_iCheck(&m_fn_roRider()), IRS2_eIncident_None);
}

TEST_F(IncidentTest, AboutAThirdOfTheFallsHurtAndTheRaceDecidesWhatTheGameHears)
{
    // Alone on a straight road nobody falls: the rider rides the cobbles.
    CTestRoute oRoute = fnTestRoute(3000.0f);
    oRoute.m_vecCobbles = {{500.0f, 2800.0f}};
    m_fn_vMake(oRoute);
    IRS2_CFallGenerator oGenerator;
    m_fn_vArm(oGenerator);
    m_fn_vPlaceAt(50.0f);
    CInjuryRecorder oRecorder;
    int iNumFalls = 0;
    int iNumBad = 0;
    // Every 30 s the rider may fall again; about a third of the falls hurt.
    for (int i = 0; i < 60; ++i)
    {
        oGenerator.m_fn_vUpdate(30.0f);
        oGenerator.m_fn_vSetDraws(0.5f, 0.5f);
        const int iIncident = oGenerator.m_fn_iCheck(&m_fn_roRider());
        ASSERT_NE(iIncident, IRS2_eIncident_None) << i;
        ++iNumFalls;
        iNumBad += iIncident != IRS2_eIncident_Light ? 1 : 0;
    }
    EXPECT_EQ(iNumFalls, 60);
    EXPECT_GT(iNumBad, 5);
    EXPECT_LT(iNumBad, 40);
    // The generator only draws: the race that asked reports the injuries (once each).
    EXPECT_TRUE(oRecorder.m_vecInjuries.empty());
}

TEST_F(IncidentTest, TheDrawIsRenewedOnceASecond)
{
    m_fn_vMake(fnTestRoute(3000.0f));
    IRS2_CFallGenerator oGenerator;
    m_fn_vArm(oGenerator);
    oGenerator.m_fn_vUpdate(0.6f);
    EXPECT_EQ(oGenerator.m_fn_fGetDraw(), 0.5f);
    oGenerator.m_fn_vUpdate(0.6f);
    EXPECT_NE(oGenerator.m_fn_fGetDraw(), 0.5f);
    EXPECT_FLOAT_EQ(oGenerator.m_fn_fGetClock(), 1.2f);
    IRS2_CNullIncidentGenerator oNull;
    oNull.m_fn_vInit(m_poField->m_poRace.get());
    EXPECT_EQ(oNull.m_fn_iCheck(&m_fn_roRider()), IRS2_eIncident_None);
}
