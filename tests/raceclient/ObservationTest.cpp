// Observations of a rival: the level reached by staying close, its decay in another group, the
// hand-over to a second observer, the event of a new level and the blocked orders.
#include "ClientRaceFixture.h"

#include "race/common/RaceEventRecord.h"
#include "raceclient/replay/Observation.h"

#include <vector>

namespace {

class ObservationTest : public ClientRaceTest
{
protected:
    ObservationTest()
    {
        m_oEventSlot.m_fn_vSetDelegate(this, &ObservationTest::m_fn_iOnEvent);
        Reg_fnConnect(SendEvent2ClientOnlySignal(), &m_oEventSlot);
        m_fn_roMakeServer();
        IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
        // An observer and two riders of other teams, all in one bunch.
        m_poObserver = roClient.m_fn_poGetCyclist(0);
        for (int i = 1; i < roClient.m_fn_iGetNumCyclists() && (!m_poTarget || !m_poSecond); ++i)
        {
            IRC2_CCyclist* poCyclist = roClient.m_fn_poGetCyclist(i);
            if (poCyclist->m_fn_poGetTeam() == m_poObserver->m_fn_poGetTeam())
                continue;
            if (!m_poTarget)
                m_poTarget = poCyclist;
            else if (poCyclist->m_fn_poGetTeam() != m_poTarget->m_fn_poGetTeam())
                m_poSecond = poCyclist;
        }
        for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
            m_fn_vPlace(roClient.m_fn_poGetCyclist(i), 500.0f);
        roClient.m_fn_vUpdateSprints();
    }
    ~ObservationTest() override { Reg_fnDisconnect(SendEvent2ClientOnlySignal(), &m_oEventSlot); }

    static void m_fn_vPlace(IRC2_CCyclist* _poCyclist, float _fPosition)
    {
        _poCyclist->m_fn_vSetSplinePosition(_fPosition);
        _poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, _fPosition);
    }
    IRC2_CObservationManager& m_fn_roManager() { return *m_poClient->m_fn_poGetObservationManager(); }
    // Runs the observations for a time in steps of 0.5 s.
    void m_fn_vRun(float _fSeconds)
    {
        for (float f = 0.0f; f < _fSeconds; f += 0.5f)
            m_fn_roManager().m_fn_vUpdate(0.5f);
    }
    int m_fn_iOnEvent(IRS2_CEventStackEntry* _poEvent)
    {
        m_vecEvents.push_back(*_poEvent);
        return 0;
    }

    IRC2_CCyclist* m_poObserver = nullptr;
    IRC2_CCyclist* m_poTarget = nullptr;
    IRC2_CCyclist* m_poSecond = nullptr;
    std::vector<IRS2_CEventStackEntry> m_vecEvents;
    Reg_CSlot<int(IRS2_CEventStackEntry*)> m_oEventSlot;
};

} // namespace

TEST_F(ObservationTest, ThirtySecondsCloseReachLevelOneWithTheEvent)
{
    ASSERT_NE(m_poSecond, nullptr);
    m_fn_vPlace(m_poTarget, 509.0f);
    ASSERT_EQ(m_poObserver->m_fn_bObserveCyclist(m_poTarget), 1);
    EXPECT_EQ(m_poObserver->m_fn_poGetObservedCyclist(), m_poTarget);
    IRC2_CObservation* poObservation = m_fn_roManager().m_fn_poFindObservation(m_poTarget);
    ASSERT_NE(poObservation, nullptr);
    m_fn_vRun(30.0f);
    EXPECT_EQ(poObservation->m_fn_iGetLevel(), 0);
    EXPECT_NEAR(poObservation->m_fn_fGetProgressPercent(), 100.0f, 0.01f);
    EXPECT_TRUE(m_vecEvents.empty());
    m_fn_vRun(0.5f);
    EXPECT_EQ(poObservation->m_fn_iGetLevel(), 1);
    EXPECT_EQ(poObservation->m_fn_fGetElapsed(), 0.0f);
    ASSERT_EQ(m_vecEvents.size(), 1u);
    const IRS2_CEventStackEntry& roEvent = m_vecEvents[0];
    EXPECT_EQ(roEvent.m_iType, 22);
    EXPECT_EQ(roEvent.m_iNumArguments, 5);
    EXPECT_EQ(roEvent.m_aiArguments[1], m_poObserver->m_fn_iGetID());
    EXPECT_EQ(roEvent.m_aiArguments[2], m_poTarget->m_fn_iGetID());
    EXPECT_EQ(roEvent.m_aiArguments[4], 1);
    // Levels 3 and 4 never uncover the sensation; the top level uncovers every kind.
    EXPECT_EQ(IRC2_CObservation::s_fn_fGetDiscoveryChance(4, IRC2_eObservationInfo_Sensation), 0.0f);
    m_fn_vRun(60.5f + 105.5f + 165.5f + 240.5f);
    EXPECT_EQ(poObservation->m_fn_iGetLevel(), 5);
    EXPECT_EQ(poObservation->m_fn_iGetDiscoveredMask(), 0xF);
    EXPECT_EQ(m_vecEvents.size(), 5u);
    // At the top level the elapsed time restarts every 10 s, with no further event.
    m_fn_vRun(10.5f);
    EXPECT_EQ(m_vecEvents.size(), 5u);
}

TEST_F(ObservationTest, FarOrInAnotherGroupTheProgressHoldsOrDecays)
{
    m_fn_vPlace(m_poTarget, 505.0f);
    ASSERT_EQ(m_poObserver->m_fn_bObserveCyclist(m_poTarget), 1);
    IRC2_CObservation* poObservation = m_fn_roManager().m_fn_poFindObservation(m_poTarget);
    m_fn_vRun(20.0f);
    EXPECT_FLOAT_EQ(poObservation->m_fn_fGetElapsed(), 20.0f);
    // Ten metres or more apart in one group: nothing changes.
    m_fn_vPlace(m_poTarget, 510.0f);
    m_poClient->m_fn_vUpdateSprints();
    ASSERT_EQ(m_poTarget->m_fn_poGetGroup(), m_poObserver->m_fn_poGetGroup());
    m_fn_vRun(5.0f);
    EXPECT_FLOAT_EQ(poObservation->m_fn_fGetElapsed(), 20.0f);
    // Another group: the progress decays, to 0 at the least.
    m_fn_vPlace(m_poTarget, 900.0f);
    m_poClient->m_fn_vUpdateSprints();
    ASSERT_NE(m_poTarget->m_fn_poGetGroup(), m_poObserver->m_fn_poGetGroup());
    m_fn_vRun(5.0f);
    EXPECT_FLOAT_EQ(poObservation->m_fn_fGetElapsed(), 15.0f);
    m_fn_vRun(30.0f);
    EXPECT_EQ(poObservation->m_fn_fGetElapsed(), 0.0f);
}

TEST_F(ObservationTest, ASecondObserverLowersTheLevelAndStoppingKeepsOrdersBlocked)
{
    CRaceReports oReports;
    m_fn_vPlace(m_poTarget, 505.0f);
    ASSERT_EQ(m_poObserver->m_fn_bObserveCyclist(m_poTarget), 1);
    IRC2_CObservation* poObservation = m_fn_roManager().m_fn_poFindObservation(m_poTarget);
    m_fn_vRun(30.5f + 60.5f + 10.0f);
    ASSERT_EQ(poObservation->m_fn_iGetLevel(), 2);
    ASSERT_GT(poObservation->m_fn_fGetElapsed(), 0.0f);

    ASSERT_EQ(m_poSecond->m_fn_bObserveCyclist(m_poTarget), 1);
    EXPECT_EQ(poObservation->m_fn_iGetLevel(), 1);
    EXPECT_EQ(poObservation->m_fn_fGetElapsed(), 0.0f);
    EXPECT_FALSE(poObservation->m_fn_bIsDiscovered(IRC2_eObservationInfo_Sensation));
    EXPECT_EQ(poObservation->m_fn_poGetCurrentObserver(), m_poSecond);
    EXPECT_EQ(m_poObserver->m_fn_poGetObservedCyclist(), nullptr);

    // The first observer's stop no longer concerns this observation.
    m_fn_roManager().m_fn_vEnd(m_poTarget, m_poObserver);
    EXPECT_EQ(oReports.m_fn_uiCount("IRC2_CObservationManager error: Several Observers on the same target"), 1u);
    EXPECT_TRUE(poObservation->m_fn_bIsActive());

    m_poSecond->m_fn_vStopObserve();
    EXPECT_FALSE(poObservation->m_fn_bIsActive());
    EXPECT_EQ(m_poSecond->m_fn_poGetObservedCyclist(), nullptr);
    EXPECT_EQ(m_poSecond->m_fn_fGetObservationCooldown(), IRC2_CObservationManager::s_fCooldown);
    // An inactive observation loses its progress.
    m_fn_vRun(1.0f);
    EXPECT_EQ(poObservation->m_fn_fGetElapsed(), 0.0f);
}

TEST_F(ObservationTest, OrdersStayBlockedFiveSecondsOfRaceAfterStopping)
{
    m_fn_vStartServer();
    ASSERT_EQ(m_poObserver->m_fn_bObserveCyclist(m_poTarget), 1);
    m_poObserver->m_fn_vStopObserve();
    // The race's frames lower the cooldown by the race time they show (from the race time the
    // server's packets bring).
    float fShown = 0.0f;
    auto fnRunUntil = [&](float _fShown) {
        while (fShown < _fShown)
        {
            m_poServer->m_fn_vOnFrame(HARNESS_GAME_STEP);
            const float fBefore = m_poClient->m_fn_fGetRaceTime();
            m_poClient->m_fn_iOnFrame(HARNESS_GAME_STEP);
            fShown += m_poClient->m_fn_fGetRaceTime() - fBefore;
        }
    };
    fnRunUntil(4.8f);
    EXPECT_NEAR(m_poObserver->m_fn_fGetObservationCooldown(), 5.0f - fShown, 1e-3f);
    EXPECT_GT(m_poObserver->m_fn_fGetObservationCooldown(), 0.0f);
    fnRunUntil(5.2f);
    EXPECT_LE(m_poObserver->m_fn_fGetObservationCooldown(), 0.0f);
}
