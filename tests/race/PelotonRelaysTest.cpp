// The relays inside the road groups: how many riders rotate at the front, how long a turn lasts,
// how the rotation hands the front over, where the others queue behind the line's end, and how
// a small breakaway opens its relays to everybody; and the breakaways' relay sharing it feeds
// in a running race.
#include "RaceHarness.h"

#include "manager/base/GameManager_Common.h"
#include "race/server/kinds/NormalRace.h"
#include "race/server/field/Strategy.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace {

// Tactics that decide nothing; their collaboration rule refuses for the riders of a set of ids.
std::set<int> g_setPelotonRefusing;

class CQuietStrategy : public IRS2_CStrategy
{
public:
    void m_fn_vDecideTeam(IRS2_CTeam&, float) override {}
    void m_fn_vUpdateTactics(IRS2_CTeam&, float) override {}
    void m_fn_vApplyTeamEfforts(IRS2_CTeam&, float) override {}
    bool m_fn_bRefusesRelay(IRS2_CAbstractCyclist& _roCyclist) override { return g_setPelotonRefusing.count(_roCyclist.m_fn_iGetID()) > 0; }
};

std::unique_ptr<IRS2_CStrategy> fnNewQuietStrategy(IRS2_CAbstractRace&)
{
    return std::make_unique<CQuietStrategy>();
}

class PelotonRelaysTest : public ::testing::Test
{
protected:
    PelotonRelaysTest() : m_oGame(RACE_FIELD_DB)
    {
        IRS2_fnSetStrategyFactory(&fnNewQuietStrategy);
        m_fn_vBuild(0.0f);
    }
    ~PelotonRelaysTest() override
    {
        m_poRace.reset();
        IRS2_fnSetStrategyFactory(nullptr);
        g_setPelotonRefusing.clear();
    }
    // A race on a straight road of one gradient.
    void m_fn_vBuild(float _fGradient)
    {
        m_poRace.reset();
        m_oCourse = fnBuildCourse(fnTestRoute(3000.0f, _fGradient));
        m_poRace = std::make_unique<IRS2_CNormalRace>(fnRaceArguments(1, m_oCourse));
    }
    IRS2_CNormalCyclistManager& m_fn_roManager() { return m_poRace->m_fn_roGetNormalCyclistManager(); }
    IRS2_CAbstractCyclist& m_fn_roRider(int _iIndex) { return *m_fn_roManager().m_fn_poGetManagedCyclist(_iIndex); }
    // The first riders ride 1 m apart 500 m ahead of the others, also 1 m apart; the groups form.
    void m_fn_vSplit(int _iNumAhead)
    {
        for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(i < _iNumAhead ? 2000.0f - i : 1500.0f - i * 1.0f);
        m_fn_roManager().m_fn_vSort(eSortCriterium_Position, 0);
        m_fn_roManager().m_fn_iFormGroups(0.0f);
    }
    IRS2_CPeloton& m_fn_roGroup(int _iIndex) { return *m_fn_roManager().m_fn_poGetGroup(_iIndex); }
    // Riders given the relay role at a power for a turn duration, at equal capacity.
    void m_fn_vRelay(int _iFirst, int _iEnd, float _fPower, float _fDuration = 10.0f)
    {
        for (int i = _iFirst; i < _iEnd; ++i)
        {
            m_fn_roRider(i).m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, _fPower, _fDuration, 1.0f);
            m_fn_roRider(i).m_fn_vUpdateRole(HARNESS_STEP);
            m_fn_roRider(i).m_fn_vSetCurrentCapacity(80.0f);
        }
        // Groups count roles when they fill.
        m_fn_roManager().m_fn_iFormGroups(0.0f);
    }
    void m_fn_vRide(int _iIndex, int _eAction, float _fValue, IRS2_CAbstractCyclist* _poTarget = nullptr)
    {
        m_fn_roRider(_iIndex).m_fn_vSetAction(_eAction, _poTarget, _fValue, 0.5f, 0.0f, 0.0f, 0.0f, 10.0f, HARNESS_STEP);
    }

    CFixtureGame m_oGame;
    GM2_CGameManager_Common m_oCommon;
    CTestCourse m_oCourse;
    std::unique_ptr<IRS2_CNormalRace> m_poRace;
};

} // namespace

TEST_F(PelotonRelaysTest, TheMostRelayersRotateOnTheFlatAndFewerOnClimbsOrWhenBehindAndTired)
{
    struct SCase
    {
        float m_fGradient;
        int m_iNumAhead;      // riders ahead of the others: 4 a breakaway, 150 leaves a group behind
        int m_iGroup;         // the group looked at
        float m_fHeartRate;   // the mean heart rate of a group behind (0: as it is)
        int m_iMaxRelayers;
    };
    const SCase aoCases[] = {
        {0.0f, 4, 0, 0.0f, 12},     // a breakaway on the flat
        {0.0f, 4, 1, 0.0f, 10},     // the main group on the flat
        {0.06f, 4, 1, 0.0f, 8},     // 10 - trunc(4 x 0.6)
        {0.1f, 4, 0, 0.0f, 8},      // a breakaway on a steep climb: 12 - 4
        {0.052f, 150, 1, 130.0f, 2}, // from 5 %: 12 - 10, never fewer than 2
        {0.038f, 150, 1, 170.0f, 9}, // 12 - trunc(lerp(0.6, 0, 6))
        {0.0f, 150, 1, 130.0f, 12}, // on the flat the group behind keeps them all
    };
    for (const SCase& roCase : aoCases)
    {
        m_fn_vBuild(roCase.m_fGradient);
        m_fn_vSplit(roCase.m_iNumAhead);
        IRS2_CPeloton& roGroup = m_fn_roGroup(roCase.m_iGroup);
        ASSERT_NEAR(roGroup.m_fn_poGetHead()->m_fn_fGetHalfSlope(), roCase.m_fGradient, 1e-3f);
        if (roCase.m_fHeartRate > 0.0f)
        {
            ASSERT_LT(roGroup.m_iPlaceToPeloton, 0);
            roGroup.m_fHeartRateSum = roCase.m_fHeartRate * static_cast<float>(roGroup.m_fn_iGetNumCyclists());
        }
        roGroup.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, HARNESS_STEP);
        EXPECT_EQ(roGroup.m_fn_GetMaxRelayer(), roCase.m_iMaxRelayers) << roCase.m_fGradient << " " << roCase.m_iGroup;
    }
}

TEST_F(PelotonRelaysTest, ALoneStrongRelayerTakesLongTurnsAndThreeShareEvenOnes)
{
    struct SCase
    {
        int m_iNumStrong; // relayers at power 50; the other relayers of the breakaway ride at 0
        float m_fTakeFactor;
    };
    const SCase aoCases[] = {{1, 2.5f}, {2, 1.75f}, {3, 1.0f}, {5, 1.0f}};
    for (const SCase& roCase : aoCases)
    {
        m_fn_vBuild(0.0f);
        m_fn_vSplit(6);
        m_fn_vRelay(0, roCase.m_iNumStrong, 50.0f);
        m_fn_vRelay(roCase.m_iNumStrong, 6, 0.0f);
        IRS2_CPeloton& roGroup = m_fn_roGroup(0);
        roGroup.m_fSlopeSpread = 1.0f;
        roGroup.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, HARNESS_STEP);
        // The front rider takes the relay for his turn scaled by the take factor.
        EXPECT_EQ(m_fn_roRider(0).m_fn_eGetAction(), eAI_Action_RelayTake);
        EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetActionMinDuration(), 10.0f * roCase.m_fTakeFactor) << roCase.m_iNumStrong;
    }
}

TEST_F(PelotonRelaysTest, TheFrontRiderKeepsTheRelayForHisTurnThenPullsOutAndTheNextTakesOver)
{
    m_fn_vSplit(6);
    m_fn_vRelay(0, 4, 50.0f);
    // Two weak riders cannot hold the line and queue behind it.
    m_fn_vRelay(4, 6, 0.0f);
    IRS2_CPeloton& roGroup = m_fn_roGroup(0);
    roGroup.m_fSlopeSpread = 1.0f;
    roGroup.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, HARNESS_STEP);

    // The strong riders climb into one line behind the front rider.
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetAction(), eAI_Action_RelayTake);
    EXPECT_EQ(m_fn_roRider(0).m_fn_poGetActionTarget(), nullptr);
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(m_fn_roRider(i).m_fn_eGetAction(), eAI_Action_RelayAscend) << i;
        EXPECT_EQ(m_fn_roRider(i).m_fn_poGetActionTarget(), &m_fn_roRider(i - 1)) << i;
        EXPECT_FLOAT_EQ(m_fn_roRider(i).m_fn_fGetActionParam(0), 1.6f);
    }
    EXPECT_EQ(roGroup.m_poRelayHead, &m_fn_roRider(0));
    EXPECT_EQ(roGroup.m_poLineEnd, &m_fn_roRider(3));
    // A rider beyond the rotating count follows the line end at the distance of his queue place.
    for (int i = 4; i < 6; ++i)
    {
        IRS2_CAbstractCyclist& roRider = m_fn_roRider(i);
        EXPECT_EQ(roRider.m_fn_eGetAction(), eAI_Action_RelayFollow) << i;
        EXPECT_EQ(roRider.m_fn_poGetActionTarget(), &m_fn_roRider(3));
        EXPECT_FLOAT_EQ(roRider.m_fn_fGetActionParam(0), roGroup.m_fn_fGetLineDistance(&roRider, i - 4));
        EXPECT_FLOAT_EQ(roRider.m_fn_fGetActionParam(3), 0.3f * static_cast<float>(i - 4));
    }

    // The turn runs out: the front rider pulls out and drops back along the line; the next
    // one takes the front.
    roGroup.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, 11.0f);
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetAction(), eAI_Action_RelayTake);
    roGroup.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, HARNESS_STEP);
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetAction(), eAI_Action_RelayExit);
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetActionParam(0), -0.8f);
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetActionMinDuration(), 1.0f);
    EXPECT_EQ(m_fn_roRider(1).m_fn_eGetAction(), eAI_Action_RelayTake);
    EXPECT_EQ(m_fn_roRider(1).m_fn_poGetActionTarget(), nullptr);
    EXPECT_EQ(m_fn_roRider(2).m_fn_poGetActionTarget(), &m_fn_roRider(1));
    EXPECT_EQ(roGroup.m_poRelayHead, &m_fn_roRider(1));

    // Once out of the front, the leaver drops back along the line.
    roGroup.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, 2.0f);
    roGroup.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, HARNESS_STEP);
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetAction(), eAI_Action_RelayDescend);
    EXPECT_NE(m_fn_roRider(0).m_fn_poGetActionTarget(), nullptr);
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetActionParam(0), 4.0f);
}

TEST_F(PelotonRelaysTest, ACollapsedRiderHasNoRelayStrengthAndAFreshOneAtTheFrontTheMost)
{
    m_fn_vSplit(4);
    m_fn_vRelay(0, 4, 50.0f);
    const float fFront = m_fn_roRider(0).m_fn_fGetRelayStrength();
    EXPECT_GT(fFront, m_fn_roRider(3).m_fn_fGetRelayStrength());
    // 24 m behind the head the place term is gone.
    m_fn_roRider(3).m_fn_vSetSplineActorPosition(m_fn_roRider(0).m_fn_fGetSplinePosition() - 24.0f);
    const float fBehind = m_fn_roRider(3).m_fn_fGetRelayStrength();
    m_fn_roRider(3).m_fn_vSetSplineActorPosition(m_fn_roRider(0).m_fn_fGetSplinePosition() - 30.0f);
    EXPECT_FLOAT_EQ(m_fn_roRider(3).m_fn_fGetRelayStrength(), fBehind);
}

TEST_F(PelotonRelaysTest, TheLineDistanceOfAQueuePlaceScalesWithTheRoadAndStretchesInEchelons)
{
    struct SCase
    {
        float m_fWidth;
        int m_iPlace;
        float m_fEchelon;
        float m_fDistance;
    };
    const SCase aoCases[] = {
        {7.0f, 0, 0.0f, 1.12f},          // place 0: 1.12 times the width scaling
        {14.0f, 0, 0.0f, 0.56f},         // a wide road halves it
        {1.0f, 0, 0.0f, 4.48f},          // a narrow one at most quadruples it
        {7.0f, 1, 0.0f, 1.92f},          // the first places a bike and more apart
        {7.0f, -3, 0.0f, 1.12f},         // no place before the first
        {7.0f, 0, 0.9f, 1.12f * 1.1f},   // a full echelon stretches the queue
        {7.0f, 0, 0.5f, 1.12f},          // a faint one does not
    };
    m_fn_vSplit(4);
    IRS2_CPeloton& roGroup = m_fn_roGroup(0);
    IRS2_CAbstractCyclist& roRider = m_fn_roRider(1);
    for (const SCase& roCase : aoCases)
    {
        roRider.m_fn_vSetAverageWidth(roCase.m_fWidth);
        roGroup.m_fEchelonIntensity = roCase.m_fEchelon;
        EXPECT_NEAR(roGroup.m_fn_fGetLineDistance(&roRider, roCase.m_iPlace), roCase.m_fDistance, 1e-5f)
            << roCase.m_fWidth << " " << roCase.m_iPlace << " " << roCase.m_fEchelon;
    }
    // Places past the table's end keep its last distance.
    roGroup.m_fEchelonIntensity = 0.0f;
    EXPECT_FLOAT_EQ(roGroup.m_fn_fGetLineDistance(&roRider, 500), roGroup.m_fn_fGetLineDistance(&roRider, 198));
}

TEST_F(PelotonRelaysTest, ASmallGroupTurnsItsFollowersIntoRelayAttackPositionsKeepingTheirOrders)
{
    m_fn_vSplit(4);
    m_fn_roGroup(0).m_fn_vSetMaxRelayer(4);
    m_fn_roGroup(1).m_fn_vSetMaxRelayer(12);
    m_fn_vRide(0, eAI_Action_FollowCyclist, 60.0f, &m_fn_roRider(1));
    m_fn_vRide(1, eAI_Action_RelayFollow, 61.0f);
    m_fn_vRide(2, eAI_Action_AttackPosition, 62.0f);
    m_fn_vRide(3, eAI_Action_Attack, 63.0f);
    m_fn_vRide(10, eAI_Action_FollowCyclist, 64.0f);
    m_fn_roGroup(0).m_fn_vOpenSmallGroupRelays();
    m_fn_roGroup(1).m_fn_vOpenSmallGroupRelays();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_fn_roRider(i).m_fn_eGetAction(), eAI_Action_RelayAttackPosition) << i;
        EXPECT_FLOAT_EQ(m_fn_roRider(i).m_fn_fGetActionValue(), 60.0f + static_cast<float>(i));
        EXPECT_FLOAT_EQ(m_fn_roRider(i).m_fn_fGetActionParam(0), 0.5f);
    }
    EXPECT_EQ(m_fn_roRider(0).m_fn_poGetActionTarget(), &m_fn_roRider(1));
    EXPECT_EQ(m_fn_roRider(3).m_fn_eGetAction(), eAI_Action_Attack);
    // The main group is larger than its relayers: its followers stay followers.
    EXPECT_EQ(m_fn_roRider(10).m_fn_eGetAction(), eAI_Action_FollowCyclist);
}

TEST_F(PelotonRelaysTest, FollowersQueueBehindTheLineEndAndRideTheirOwnEffortWithoutOne)
{
    m_fn_vSplit(4);
    IRS2_CPeloton& roMain = m_fn_roGroup(1);
    ASSERT_EQ(roMain.m_iPlaceToPeloton, 0);
    // In the main group: the riders at places 4 to 7 relay, one follower rides ahead of them,
    // three behind.
    m_fn_vRelay(5, 9, 50.0f);
    for (int i : {4, 9, 10, 12})
        m_fn_vRide(i, eAI_Action_FollowCyclist, 70.0f);
    roMain.m_fSlopeSpread = 1.0f;
    roMain.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, HARNESS_STEP);
    IRS2_CAbstractCyclist* poLineEnd = &m_fn_roRider(8);
    ASSERT_EQ(roMain.m_poLineEnd, poLineEnd);
    roMain.m_fn_vPlaceActionFollowers(eAI_Action_FollowCyclist, HARNESS_STEP);
    // b = (8 + 4) / 2 = 6: the follower at place 4 waits; the others queue from b.
    EXPECT_FLOAT_EQ(m_fn_roRider(4).m_fn_fGetWishPower(), 0.0f);
    for (int i : {9, 10, 12})
    {
        const IRS2_CAbstractCyclist& roRider = m_fn_roRider(i);
        const int d = roRider.m_fn_iGetPlace() - 6 - 1;
        EXPECT_EQ(roRider.m_fn_poGetWishTarget(), poLineEnd) << i;
        EXPECT_FLOAT_EQ(roRider.m_fn_fGetWishPower(), 70.0f);
        EXPECT_FLOAT_EQ(roRider.m_fn_fGetWishLongOffset(), roMain.m_fn_fGetLineDistance(&roRider, d)) << i;
        EXPECT_FLOAT_EQ(roRider.m_fn_fGetWishLatDeadZone(), 0.3f * static_cast<float>(d));
    }

    // In the breakaway nobody relays: its followers ride their own effort.
    m_fn_vRide(1, eAI_Action_FollowCyclist, 55.0f);
    m_fn_roGroup(0).m_fn_vUpdateRoles(eAI_Role_RelayRelayer, HARNESS_STEP);
    m_fn_roGroup(0).m_fn_vPlaceActionFollowers(eAI_Action_FollowCyclist, HARNESS_STEP);
    EXPECT_EQ(m_fn_roGroup(0).m_poLineEnd, nullptr);
    EXPECT_FLOAT_EQ(m_fn_roRider(1).m_fn_fGetWishPower(), 55.0f);
}

TEST_F(PelotonRelaysTest, AttackPositionsQueueByRatingTheEarlierFirstOnEqualRatings)
{
    // The riders at places 9 to 12 place themselves for attacks behind the line of 5 to 8; their
    // queue rank shows in the dead zone they are given, 0.3 per place from the first.
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        float m_afRatings[4];
        int m_aiRanks[4];
    };
    const SCase aoCases[] = {
        {{0.2f, 0.5f, 0.5f, 0.1f}, {2, 0, 1, 3}},
        {{0.3f, 0.3f, 0.3f, 0.3f}, {0, 1, 2, 3}},
        {{0.1f, 0.2f, 0.3f, 0.4f}, {3, 2, 1, 0}},
        // A rating that is not a number ranks behind nobody, and nobody ranks behind it.
        {{0.2f, 0.5f, fNaN, 0.1f}, {1, 0, 0, 2}},
    };
    for (const SCase& roCase : aoCases)
    {
        m_fn_vBuild(0.0f);
        m_fn_vSplit(4);
        IRS2_CPeloton& roMain = m_fn_roGroup(1);
        m_fn_vRelay(5, 9, 50.0f);
        for (int i = 0; i < 4; ++i)
        {
            m_fn_roRider(9 + i).m_fn_vSetRating(3, roCase.m_afRatings[i]);
            m_fn_vRide(9 + i, eAI_Action_AttackPosition, 62.0f);
        }
        roMain.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, HARNESS_STEP);
        ASSERT_EQ(roMain.m_poLineEnd, &m_fn_roRider(8));
        roMain.m_fn_vPlaceActionFollowers(eAI_Action_AttackPosition, HARNESS_STEP);
        for (int i = 0; i < 4; ++i)
        {
            const IRS2_CAbstractCyclist& roRider = m_fn_roRider(9 + i);
            EXPECT_EQ(roRider.m_fn_poGetWishTarget(), &m_fn_roRider(8)) << i;
            EXPECT_FLOAT_EQ(roRider.m_fn_fGetWishLatDeadZone(), 0.3f * static_cast<float>(roCase.m_aiRanks[i] + 1))
                << roCase.m_afRatings[0] << " " << roCase.m_afRatings[2] << " rider " << i;
        }
    }
}

TEST_F(PelotonRelaysTest, DraftersChainBehindTheFirstRatonWhenNobodyRelays)
{
    m_fn_vSplit(5);
    IRS2_CPeloton& roGroup = m_fn_roGroup(0);
    // Rider 1 sits on in breakaways: a raton.
    m_fn_roRider(1).m_fn_vAddEscapeTime(100.0f);
    ASSERT_TRUE(m_fn_roRider(1).m_fn_bIsRaton());
    for (int i : {0, 2, 3})
        m_fn_vRide(i, eAI_Action_DraftRaton, 80.0f);
    roGroup.m_poLineEnd = nullptr;
    roGroup.m_fn_vPlaceActionFollowers(eAI_Action_DraftRaton, HARNESS_STEP);
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetWishPower(), 0.0f); // ahead of the raton
    EXPECT_EQ(m_fn_roRider(2).m_fn_poGetWishTarget(), &m_fn_roRider(1));
    EXPECT_EQ(m_fn_roRider(3).m_fn_poGetWishTarget(), &m_fn_roRider(2));
    EXPECT_FLOAT_EQ(m_fn_roRider(3).m_fn_fGetWishLongOffset(), 1.6f);

    // An action no follower rides is refused.
    CRaceReports oReports;
    roGroup.m_fn_vPlaceActionFollowers(eAI_Action_Attack, HARNESS_STEP);
    EXPECT_EQ(oReports.m_fn_uiCount("role not managed"), 1u);
}

TEST_F(PelotonRelaysTest, OnePassPlacesEveryActionAsAPassPerActionDoes)
{
    // Behind the line of 5 to 8 the riders 9 to 20 ride followers, attack positions and relay
    // attack positions in turn (the relay attack positions chain, so their order shows); the
    // wishes of every rider must not depend on how the group's riders were gathered.
    struct SWish
    {
        int m_iMode;
        int m_iTarget; // the rider followed, by index (the race is built again between the ways)
        float m_afValues[5];
    };
    static constexpr int s_aeMixed[] = {eAI_Action_FollowCyclist, eAI_Action_AttackPosition, eAI_Action_RelayAttackPosition};
    auto fnPlace = [this](bool _bOnePass) {
        m_fn_vBuild(0.0f);
        m_fn_vSplit(4);
        IRS2_CPeloton& roMain = m_fn_roGroup(1);
        m_fn_vRelay(5, 9, 50.0f);
        for (int i = 9; i <= 20; ++i)
            m_fn_vRide(i, s_aeMixed[i % 3], 40.0f + static_cast<float>(i));
        roMain.m_fn_vUpdateRoles(eAI_Role_RelayRelayer, HARNESS_STEP);
        EXPECT_EQ(roMain.m_poLineEnd, &m_fn_roRider(8));
        if (_bOnePass)
            roMain.m_fn_vPlaceFollowers(HARNESS_STEP);
        else
            for (int eAction : {eAI_Action_DraftRaton, eAI_Action_RelayAttackPosition, eAI_Action_AttackPosition,
                                eAI_Action_FollowCyclist})
                roMain.m_fn_vPlaceActionFollowers(eAction, HARNESS_STEP);
        std::vector<SWish> vecWishes;
        for (int i = 0; i <= 24; ++i)
        {
            const IRS2_CAbstractCyclist& r = m_fn_roRider(i);
            int iTarget = -1;
            for (int k = 0; k < m_fn_roManager().m_fn_iGetNumCyclists(); ++k)
                if (r.m_fn_poGetWishTarget() == &m_fn_roRider(k))
                    iTarget = k;
            vecWishes.push_back({r.m_fn_iGetWishMode(), iTarget,
                                 {r.m_fn_fGetWishPower(), r.m_fn_fGetWishLongOffset(), r.m_fn_fGetWishLatOffset(),
                                  r.m_fn_fGetWishLongDeadZone(), r.m_fn_fGetWishLatDeadZone()}});
        }
        return vecWishes;
    };
    const std::vector<SWish> vecOnePass = fnPlace(true);
    const std::vector<SWish> vecPerAction = fnPlace(false);
    ASSERT_EQ(vecOnePass.size(), vecPerAction.size());
    for (std::size_t i = 0; i < vecOnePass.size(); ++i)
    {
        EXPECT_EQ(vecOnePass[i].m_iMode, vecPerAction[i].m_iMode) << "rider " << i;
        EXPECT_EQ(vecOnePass[i].m_iTarget, vecPerAction[i].m_iTarget) << "rider " << i;
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ(vecOnePass[i].m_afValues[v], vecPerAction[i].m_afValues[v]) << "rider " << i << " value " << v;
    }
}

TEST_F(PelotonRelaysTest, InARunningRaceTheBreakawaysRelayersAndPassengersCountTheirTime)
{
    m_fn_vSplit(4);
    // Three riders of the breakaway relay; the fourth sits on and refuses.
    m_fn_vRelay(0, 3, 50.0f);
    g_setPelotonRefusing.insert(m_fn_roRider(3).m_fn_iGetID());
    m_poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    for (int i = 0; i < 3000; ++i)
        m_poRace->m_fn_vOnFrame(HARNESS_STEP);
    float fRelayTime = 0.0f;
    for (int i = 0; i < 3; ++i)
        fRelayTime += m_fn_roRider(i).m_fn_fGetEscapeRelayTime();
    EXPECT_GT(fRelayTime, 0.0f);
    EXPECT_GT(m_fn_roRider(3).m_fn_fGetEscapeTime(), 0.0f);
    EXPECT_GT(m_fn_roGroup(0).m_fn_GetMaxRelayer(), 0);
}

TEST_F(PelotonRelaysTest, ATeamTimeTrialChainsItsRelayersAndFollowersBehindItsFrontRider)
{
    m_fn_vSplit(4);
    for (int i = 0; i < 4; ++i)
    {
        m_fn_roRider(i).m_fn_bSetRole(eAI_Role_TeamTimeTrial, nullptr, 50.0f, 10.0f, 1.0f);
        m_fn_roRider(i).m_fn_vUpdateRole(HARNESS_STEP);
        m_fn_roRider(i).m_fn_vSetProperty(ePropertyType_TeamTTRelayer, i < 3 ? 1 : 0);
    }
    m_fn_roManager().m_fn_iFormGroups(0.0f);
    IRS2_CPeloton& roGroup = m_fn_roGroup(0);
    ASSERT_EQ(m_fn_roRider(0).m_fn_eGetRole(), eAI_Role_TeamTimeTrial);
    roGroup.m_fn_vUpdateRoles(eAI_Role_TeamTimeTrial, HARNESS_STEP);
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetAction(), eAI_Action_RelayTake);
    EXPECT_EQ(m_fn_roRider(0).m_fn_poGetActionTarget(), nullptr);
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetActionMinDuration(), 10.0f);
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ(m_fn_roRider(i).m_fn_eGetAction(), eAI_Action_RelayAscend) << i;
        EXPECT_EQ(m_fn_roRider(i).m_fn_poGetActionTarget(), &m_fn_roRider(i - 1)) << i;
    }
    // The rider who does not relay closes the chain.
    EXPECT_EQ(m_fn_roRider(3).m_fn_eGetAction(), eAI_Action_RelayFollow);
    EXPECT_EQ(m_fn_roRider(3).m_fn_poGetActionTarget(), &m_fn_roRider(2));
    EXPECT_FLOAT_EQ(m_fn_roRider(3).m_fn_fGetActionParam(0), 1.6f);
    EXPECT_EQ(roGroup.m_poLineEnd, &m_fn_roRider(3));
    EXPECT_EQ(roGroup.m_poRelayHead, &m_fn_roRider(0));

    // Only the two relaying roles rotate.
    CRaceReports oReports;
    roGroup.m_fn_vUpdateRoles(eAI_Role_Follower, HARNESS_STEP);
    EXPECT_EQ(oReports.m_fn_uiCount("role not managed"), 1u);
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetAction(), eAI_Action_RelayTake);

    // The turn runs out: the front rider pulls out, the next relayer takes the front and the
    // chain closes up behind him; the follower stays last.
    roGroup.m_fn_vUpdateRoles(eAI_Role_TeamTimeTrial, 11.0f);
    roGroup.m_fn_vUpdateRoles(eAI_Role_TeamTimeTrial, HARNESS_STEP);
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetAction(), eAI_Action_RelayExit);
    EXPECT_EQ(m_fn_roRider(0).m_fn_poGetActionTarget(), &m_fn_roRider(1));
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetActionParam(0), -0.8f);
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetActionMinDuration(), 1.0f);
    int iSide = 0;
    float fAngle = 0.0f;
    float fWindSpeed = 0.0f;
    m_fn_roRider(0).m_fn_vGetWindAngle(m_fn_roRider(0).m_fn_fGetSplinePosition(), &iSide, &fAngle, &fWindSpeed);
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetActionParam(1), fAngle != 0.0f ? 1.4f : -1.4f);
    EXPECT_EQ(m_fn_roRider(1).m_fn_eGetAction(), eAI_Action_RelayTake);
    EXPECT_EQ(m_fn_roRider(1).m_fn_poGetActionTarget(), nullptr);
    EXPECT_EQ(m_fn_roRider(2).m_fn_eGetAction(), eAI_Action_RelayAscend);
    EXPECT_EQ(m_fn_roRider(2).m_fn_poGetActionTarget(), &m_fn_roRider(1));
    EXPECT_EQ(m_fn_roRider(3).m_fn_eGetAction(), eAI_Action_RelayFollow);
    EXPECT_EQ(m_fn_roRider(3).m_fn_poGetActionTarget(), &m_fn_roRider(2));
    EXPECT_EQ(roGroup.m_poRelayHead, &m_fn_roRider(1));
    EXPECT_EQ(roGroup.m_poLineEnd, &m_fn_roRider(3));

    // Once out, the leaver drops back along the line towards the new front rider.
    roGroup.m_fn_vUpdateRoles(eAI_Role_TeamTimeTrial, 2.0f);
    roGroup.m_fn_vUpdateRoles(eAI_Role_TeamTimeTrial, HARNESS_STEP);
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetAction(), eAI_Action_RelayDescend);
    EXPECT_EQ(m_fn_roRider(0).m_fn_poGetActionTarget(), &m_fn_roRider(1));
    EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetActionParam(0), 4.0f);
}
