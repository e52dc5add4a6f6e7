// The breakaways' relay sharing of the road race and the "raton" test it feeds: who relays at
// the front of a small group ahead of the main group, who sits on, and when sitting on makes a
// rider a raton.
#include "RaceHarness.h"

#include "manager/base/GameManager_Common.h"
#include "race/server/kinds/NormalRace.h"
#include "race/server/field/Strategy.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Tactics whose collaboration rule refuses for the riders of a set of ids.
std::set<int> g_setRefusing;

class CRefusingStrategy : public IRS2_CStrategy
{
public:
    void m_fn_vDecideTeam(IRS2_CTeam&, float) override {}
    void m_fn_vUpdateTactics(IRS2_CTeam&, float) override {}
    void m_fn_vApplyTeamEfforts(IRS2_CTeam&, float) override {}
    bool m_fn_bRefusesRelay(IRS2_CAbstractCyclist& _roCyclist) override { return g_setRefusing.count(_roCyclist.m_fn_iGetID()) > 0; }
};

std::unique_ptr<IRS2_CStrategy> fnNewRefusingStrategy(IRS2_CAbstractRace&)
{
    return std::make_unique<CRefusingStrategy>();
}

class EscapeRelaysTest : public ::testing::Test
{
protected:
    EscapeRelaysTest() : m_oGame(RACE_FIELD_DB)
    {
        IRS2_fnSetStrategyFactory(&fnNewRefusingStrategy);
        m_oCourse = fnBuildCourse(fnTestRoute(3000.0f));
        m_poRace = std::make_unique<IRS2_CNormalRace>(fnRaceArguments(1, m_oCourse));
    }
    ~EscapeRelaysTest() override
    {
        m_poRace.reset();
        IRS2_fnSetStrategyFactory(nullptr);
        g_setRefusing.clear();
    }
    IRS2_CNormalCyclistManager& m_fn_roManager() { return m_poRace->m_fn_roGetNormalCyclistManager(); }
    IRS2_CAbstractCyclist& m_fn_roRider(int _iIndex) { return *m_fn_roManager().m_fn_poGetManagedCyclist(_iIndex); }
    // The first riders ride ahead 1 m apart, the others 1 m apart 500 m behind; the groups form.
    void m_fn_vBreakAway(int _iNumAhead)
    {
        for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(i < _iNumAhead ? 2000.0f - i : 1500.0f - i * 1.0f);
        m_fn_roManager().m_fn_vSort(eSortCriterium_Position, 0);
        m_fn_roManager().m_fn_iFormGroups(0.0f);
    }
    void m_fn_vRide(int _iIndex, int _eAction)
    {
        m_fn_roRider(_iIndex).m_fn_vSetAction(_eAction, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f);
    }

    CFixtureGame m_oGame;
    GM2_CGameManager_Common m_oCommon;
    CTestCourse m_oCourse;
    std::unique_ptr<IRS2_CNormalRace> m_poRace;
};

} // namespace

TEST(RatonTest, SittingOnMoreThanFortySecondsWithTooFewRelaysMakesARaton)
{
    struct SCase
    {
        float m_fEscapeTime;
        float m_fRelayTime;
        bool m_bRaton;
    };
    const SCase aoCases[] = {
        {40.0f, 0.0f, false},    // not more than 40 s in company yet
        {41.0f, 20.0f, true},    // relayed less than half of it
        {41.0f, 20.5f, false},   // exactly half
        {150.0f, 75.0f, false},  // half, and 75 s short: not yet 100
        {250.0f, 140.0f, true},  // more than half, but 110 s short
        {250.0f, 150.0f, false}, // 100 s short exactly
    };
    for (const SCase& roCase : aoCases)
    {
        IRS2_CNormalCyclist oRider;
        oRider.m_fn_vAddEscapeTime(roCase.m_fEscapeTime);
        oRider.m_fn_vAddEscapeRelayTime(roCase.m_fRelayTime);
        EXPECT_EQ(oRider.m_fn_bIsRaton(), roCase.m_bRaton) << roCase.m_fEscapeTime << " " << roCase.m_fRelayTime;
    }
    IRS2_CNormalCyclist oRider;
    oRider.m_fn_vAddEscapeTime(100.0f);
    oRider.m_fn_vReset();
    EXPECT_FALSE(oRider.m_fn_bIsRaton());
    EXPECT_EQ(oRider.m_fn_fGetEscapeTime(), 0.0f);
}

TEST_F(EscapeRelaysTest, RelayersCountTheirTimeAtTheFrontAndPassengersShareTheTimeSittingOn)
{
    m_fn_vBreakAway(4);
    IRS2_CPeloton* poBreak = m_fn_roManager().m_fn_poGetGroup(0);
    ASSERT_EQ(poBreak->m_fn_iGetNumCyclists(), 4);
    ASSERT_EQ(poBreak->m_iPlaceToPeloton, 1);
    poBreak->m_fn_vSetMaxRelayer(12);
    // Rider 0 relays, 1 and 2 refuse and sit on, 3 refuses but attacks.
    m_fn_vRide(0, eAI_Action_RelayTake);
    m_fn_vRide(1, eAI_Action_FollowCyclist);
    m_fn_vRide(2, eAI_Action_RelayFollow);
    m_fn_vRide(3, eAI_Action_Attack);
    for (int i = 1; i <= 3; ++i)
        g_setRefusing.insert(m_fn_roRider(i).m_fn_iGetID());
    // A refusing rider of the main group counts for nothing.
    g_setRefusing.insert(m_fn_roRider(10).m_fn_iGetID());

    m_poRace->m_fn_vShareRelays(3.0f);
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetEscapeRelayTime(), 3.0f);
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetEscapeTime(), 0.0f);
    // Three passengers share the tick; the attacker is one of them but does not sit on.
    EXPECT_FLOAT_EQ(m_fn_roRider(1).m_fn_fGetEscapeTime(), 1.0f);
    EXPECT_FLOAT_EQ(m_fn_roRider(2).m_fn_fGetEscapeTime(), 1.0f);
    EXPECT_FLOAT_EQ(m_fn_roRider(3).m_fn_fGetEscapeTime(), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_roRider(10).m_fn_fGetEscapeTime(), 0.0f);

    // Sitting on for long enough makes a raton.
    for (int i = 0; i < 40; ++i)
        m_poRace->m_fn_vShareRelays(3.0f);
    EXPECT_TRUE(m_fn_roRider(1).m_fn_bIsRaton());
    EXPECT_FALSE(m_fn_roRider(0).m_fn_bIsRaton());
}

TEST_F(EscapeRelaysTest, OnlySmallBreakawaysThatAllMayRelayShareTheirRelays)
{
    struct SCase
    {
        int m_iNumAhead;
        int m_iMaxRelayers;
        bool m_bShared;
    };
    const SCase aoCases[] = {
        {1, 12, false},  // a lone rider shares with nobody
        {2, 2, true},
        {3, 2, false},   // more riders than may relay
        {12, 12, true},
        {13, 12, false}, // too big a group
    };
    for (const SCase& roCase : aoCases)
    {
        m_fn_vBreakAway(roCase.m_iNumAhead);
        m_fn_roManager().m_fn_poGetGroup(0)->m_fn_vSetMaxRelayer(roCase.m_iMaxRelayers);
        const float fBefore = m_fn_roRider(0).m_fn_fGetEscapeRelayTime();
        m_fn_vRide(0, eAI_Action_RelayTake);
        m_poRace->m_fn_vShareRelays(1.0f);
        EXPECT_EQ(m_fn_roRider(0).m_fn_fGetEscapeRelayTime() - fBefore, roCase.m_bShared ? 1.0f : 0.0f) << roCase.m_iNumAhead;
    }
}
