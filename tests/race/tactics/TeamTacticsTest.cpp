// The team tactics: each strategic group's tactic turned into roles for its leader and teammates.
#include "TacticsTestSupport.h"

#include "core/tools/Random.h"

#include <gtest/gtest.h>

namespace {

// Rider 0 leads strategic group 0; the next riders are his teammates.
class TeamTacticsTest : public ::testing::Test
{
protected:
    // Teammates join in index order, and the protector tests depend on that order. The helper does
    // not empty the group first, so each test calls it once. At most nine teammates fit, since the
    // fixture's field is built with ten riders.
    void m_fn_vFormGroup(int _iNumTeammates, int _eTactic, float _fEffortFactor = 1.0f)
    {
        m_poGroup = m_oField.m_oTeam.m_fn_poGetStrategicGroup(0);
        m_poGroup->m_fn_vSetLeader(&m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
        for (int i = 1; i <= _iNumTeammates; ++i)
            m_poGroup->m_fn_vAddTeammate(&m_fn_roRider(i).m_fn_roGetStrategicGroupMember());
        m_poGroup->m_fn_vSetTactic(_eTactic);
        m_poGroup->m_fn_vSetEffortFactor(_fEffortFactor);
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oField.m_fn_roRider(_iIndex); }
    // Runs one tactics update for the whole team. The elapsed time matters to the leader's
    // protector timer: five updates of 3 take it from 20 down to 5.
    void m_fn_vRunTactics(float _fElapsed = 1.0f) { m_oField.m_poStrategy->m_fn_vUpdateTactics(m_oField.m_oTeam, _fElapsed); }
    // The teammates (1..n) asked to protect the leader.
    std::vector<int> m_fn_vecProtectors(int _iNumTeammates)
    {
        // Filled in ascending rider order, so tests can compare it with a plain list. The checks
        // inside the loop are EXPECT rather than ASSERT because a gtest ASSERT cannot be used in a
        // function that returns a value.
        std::vector<int> vecProtectors;
        for (int i = 1; i <= _iNumTeammates; ++i)
            if (m_fn_roRider(i).m_fn_eGetRequestedRole() == eAI_Role_ProtectCyclist)
            {
                EXPECT_EQ(m_fn_roRider(i).m_fn_poGetRoleTarget(), &m_fn_roRider(0));
                EXPECT_EQ(m_fn_roRider(i).m_fn_poGetCyclistProperty(ePropertyType_ProtectedCyclist), &m_fn_roRider(0));
                vecProtectors.push_back(i);
            }
        return vecProtectors;
    }

    // Declared before the field, so it is constructed first and destroyed last, and is there for
    // the field's whole lifetime.
    CRaceReports m_oReports;
    CTacticsField m_oField{10};
    // Borrowed from the field's team and null until m_fn_vFormGroup has run, so a test must form
    // the group before using it.
    IRS2_CStrategicGroup* m_poGroup = nullptr;
};

} // namespace

TEST_F(TeamTacticsTest, AnEscapeeWithoutTeammatesRelaysAtHisClimbingPace)
{
    m_fn_vFormGroup(0, eAI_Tactic_Escape, 0.9f);
    m_fn_vRunTactics();
    IRS2_CNormalCyclist& roLeader = m_fn_roRider(0);
    EXPECT_EQ(roLeader.m_fn_eGetRequestedRole(), eAI_Role_RelayRelayer);
    EXPECT_EQ(roLeader.m_fn_fGetEffortDuration(), 10.0f);
    // The percentage is 100 scaled by the rider's climb effort and by the group's effort factor of
    // 0.9. With a climb effort of 1 it would be 90.
    EXPECT_FLOAT_EQ(roLeader.m_fn_fGetEffortPower(), roLeader.m_fn_fGetPowerForEffort(100.0f * roLeader.m_fn_fGetClimbEffort() * 0.9f));
}

TEST_F(TeamTacticsTest, AnEscapeeWithTeammatesTakesTurnsAtHisNormalPace)
{
    m_fn_vFormGroup(2, eAI_Tactic_Escape);
    m_fn_vRunTactics();
    IRS2_CNormalCyclist& roLeader = m_fn_roRider(0);
    // A leader with teammates relays for 7 instead of the 10 he gets alone, while each teammate
    // below gets 15.
    EXPECT_EQ(roLeader.m_fn_fGetEffortDuration(), 7.0f);
    // The base is now his normal power percentage instead of a flat 100. The group's factor is
    // left at its default of 1, so it does not show in the expected value.
    EXPECT_FLOAT_EQ(roLeader.m_fn_fGetEffortPower(),
                    roLeader.m_fn_fGetPowerForEffort(fn_fGetNormalPowerPercent(&roLeader, 1.0f) * roLeader.m_fn_fGetClimbEffort()));
    for (int i = 1; i <= 2; ++i)
    {
        EXPECT_EQ(m_fn_roRider(i).m_fn_eGetRequestedRole(), eAI_Role_RelayRelayer);
        EXPECT_EQ(m_fn_roRider(i).m_fn_fGetEffortDuration(), 15.0f);
    }
}

TEST_F(TeamTacticsTest, ControlKeepsFewerProtectorsAtAHigherEffort)
{
    // The two efforts lie on either side of the point where the third protector is dropped: two
    // remain at 0.96 and three at 0.9. The protectors are the first teammates added.
    const struct
    {
        float m_fEffort;
        std::vector<int> m_vecProtectors;
    } aoCases[] = {{0.96f, {1, 2}}, {0.9f, {1, 2, 3}}};
    for (const auto& roCase : aoCases)
    {
        // A fresh field for each case, so that roles requested in the previous case cannot leak
        // into this one. The fixture's own field stays unused here.
        CTacticsField oField(10);
        IRS2_CStrategicGroup* poGroup = oField.m_oTeam.m_fn_poGetStrategicGroup(0);
        poGroup->m_fn_vSetLeader(&oField.m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
        for (int i = 1; i <= 9; ++i)
            poGroup->m_fn_vAddTeammate(&oField.m_fn_roRider(i).m_fn_roGetStrategicGroupMember());
        poGroup->m_fn_vSetTactic(eAI_Tactic_Control);
        poGroup->m_fn_vSetEffortFactor(roCase.m_fEffort);
        oField.m_poStrategy->m_fn_vUpdateTactics(oField.m_oTeam, 1.0f);

        std::vector<int> vecProtectors;
        for (int i = 1; i <= 9; ++i)
        {
            // Every teammate must have one of two roles. Whoever does not protect has to relay,
            // and the rider's index is printed if he does neither.
            const int eRole = oField.m_fn_roRider(i).m_fn_eGetRequestedRole();
            if (eRole == eAI_Role_ProtectCyclist)
                vecProtectors.push_back(i);
            else
                EXPECT_EQ(eRole, eAI_Role_RelayRelayer) << i;
        }
        EXPECT_EQ(vecProtectors, roCase.m_vecProtectors) << roCase.m_fEffort;
        // The leader moves up at his own pace, whatever the group's effort.
        EXPECT_EQ(oField.m_fn_roRider(0).m_fn_eGetRequestedRole(), eAI_Role_AttackPosition);
        EXPECT_FLOAT_EQ(oField.m_fn_roRider(0).m_fn_fGetEffortPower(),
                        oField.m_fn_roRider(0).m_fn_fGetPowerForEffort(fn_fGetNormalPowerPercent(&oField.m_fn_roRider(0), 1.0f)));
    }
}

TEST_F(TeamTacticsTest, TwoTeammatesBothProtectTheLeader)
{
    m_fn_vFormGroup(2, eAI_Tactic_ProtectCyclist);
    m_fn_vRunTactics();
    EXPECT_EQ(m_fn_vecProtectors(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetRequestedRole(), eAI_Role_Follower);
    // With only two teammates there is nothing to draw, and the timer stays at 0 instead of being
    // set to 20 as in the five-teammate test.
    EXPECT_EQ(m_fn_roRider(0).m_fn_fGetProtectorTimer(), 0.0f);
}

TEST_F(TeamTacticsTest, FiveTeammatesDrawTwoToFourProtectorsKeptTwentySeconds)
{
    m_fn_vFormGroup(5, eAI_Tactic_ProtectCyclist);
    // Collects the counts drawn over all seeds, so the end of the test can show that 2, 3 and 4
    // each came up.
    std::set<int> setCounts;
    for (int iSeed = 1; iSeed <= 40; ++iSeed)
    {
        // A fixed seed for each round makes the draws repeatable from run to run.
        Basic_fnSRand(static_cast<std::uint32_t>(iSeed));
        // Forces a new draw. The previous round leaves 5 on the timer, which would otherwise keep
        // the old count whatever the new seed gives.
        m_fn_roRider(0).m_fn_vSetProtectorTimer(0.0f);
        m_fn_vRunTactics();
        const int iCount = m_fn_roRider(0).m_fn_iGetNumProtectCyclists();
        // ASSERT stops the test here, because the expected list below is built from this count.
        ASSERT_GE(iCount, 2);
        ASSERT_LE(iCount, 4);
        setCounts.insert(iCount);
        // The last teammates protect; those before them follow.
        std::vector<int> vecExpected;
        // A count of 2 starts at 4 and gives {4, 5}; a count of 4 starts at 2 and gives {2, 3, 4,
        // 5}.
        for (int i = 6 - iCount; i <= 5; ++i)
            vecExpected.push_back(i);
        EXPECT_EQ(m_fn_vecProtectors(5), vecExpected);
        // Even the largest count, 4, starts at rider 2, so rider 1 follows in every round.
        EXPECT_EQ(m_fn_roRider(1).m_fn_eGetRequestedRole(), eAI_Role_Follower);
        // Exactly 20, although the update was given an elapsed time of 1: the update that draws
        // does not also take its own time off the timer.
        EXPECT_EQ(m_fn_roRider(0).m_fn_fGetProtectorTimer(), 20.0f);

        // Within the 20 seconds the count is kept whatever the generator says.
        for (int k = 0; k < 5; ++k)
        {
            // Moves the generator on, so that a wrongly repeated draw would be likely to give
            // another count.
            Basic_fnRand();
            m_fn_vRunTactics(3.0f);
            EXPECT_EQ(m_fn_roRider(0).m_fn_iGetNumProtectCyclists(), iCount);
        }
        // Five updates of 3 use up 15 of the 20. The timer never reaches 0 inside the loop, so no
        // new draw is due.
        EXPECT_FLOAT_EQ(m_fn_roRider(0).m_fn_fGetProtectorTimer(), 5.0f);
    }
    // The bounds checked above would also hold if the same count came up every time; this proves
    // that the whole range is used.
    EXPECT_EQ(setCounts, (std::set<int>{2, 3, 4}));
}

TEST_F(TeamTacticsTest, ALeaderWaitingForHisBikeOnlyCallsForHelp)
{
    for (const int eTactic : {eAI_Tactic_Attack, eAI_Tactic_Follow, eAI_Tactic_Escape})
    {
        CTacticsField oField(3);
        IRS2_CStrategicGroup* poGroup = oField.m_oTeam.m_fn_poGetStrategicGroup(0);
        poGroup->m_fn_vSetLeader(&oField.m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
        poGroup->m_fn_vAddTeammate(&oField.m_fn_roRider(1).m_fn_roGetStrategicGroupMember());
        poGroup->m_fn_vSetTactic(eTactic);
        // The role has to be in place before the update, since it is what makes the update leave
        // the group's tactic aside.
        oField.m_fn_roRider(0).m_fn_bSetRole(eAI_Role_FRWFB, nullptr, 0.0f, 5.0f, 1.0f);
        // Clears what may have been set before, so that a role set of 0 after the update shows
        // that nothing was requested in it.
        oField.m_fn_roRider(1).m_fn_vClearRoleSet();
        oField.m_poStrategy->m_fn_vUpdateTactics(oField.m_oTeam, 1.0f);
        EXPECT_EQ(oField.m_fn_roRider(0).m_fn_eGetRequestedRole(), eAI_Role_FRWFB) << eTactic;
        // Nothing is asked of his teammates either.
        EXPECT_EQ(oField.m_fn_roRider(1).m_fn_iGetRoleSet(), 0) << eTactic;
    }

    // Calling for help, his teammates wait for him: the one far ahead eases off, the one beside
    // him relays at full power.
    m_fn_vFormGroup(2, eAI_Tactic_LeaderNeedHelp);
    // Rider 1 is 40 ahead of the leader and rider 2 only 2 ahead. That gap alone separates the two
    // teammates, who are otherwise set up alike.
    m_fn_roRider(0).m_fn_vSetSplineActorPosition(500.0f);
    m_fn_roRider(1).m_fn_vSetSplineActorPosition(540.0f);
    m_fn_roRider(2).m_fn_vSetSplineActorPosition(502.0f);
    m_fn_roRider(0).m_fn_bSetRole(eAI_Role_FLWFB, nullptr, 0.0f, 5.0f, 1.0f);
    m_fn_vRunTactics();
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetRequestedRole(), eAI_Role_FLWFB);
    EXPECT_EQ(m_fn_roRider(1).m_fn_eGetRequestedRole(), eAI_Role_FreeEffort);
    EXPECT_EQ(m_fn_roRider(1).m_fn_fGetEffortDuration(), 10.0f);
    EXPECT_EQ(m_fn_roRider(2).m_fn_eGetRequestedRole(), eAI_Role_RelayRelayer);
    EXPECT_EQ(m_fn_roRider(2).m_fn_fGetEffortDuration(), 10.0f);
}

TEST_F(TeamTacticsTest, EveryTacticGivesTheLeaderItsRole)
{
    const struct
    {
        int m_eTactic;
        // -1 means that no particular role is expected; the test then checks only that the
        // leader's role set is 1.
        int m_eLeaderRole;
        int m_eTeammateRole;
    } aoCases[] = {
        // The field's only checkpoint is the arrival: the teammates sprint too.
        {eAI_Tactic_Sprint, eAI_Role_Sprinter, eAI_Role_Sprinter},
        {eAI_Tactic_Follow, eAI_Role_Follower, eAI_Role_Follower},
        {eAI_Tactic_Nothing, eAI_Role_Follower, eAI_Role_Follower},
        {eAI_Tactic_Attack, eAI_Role_Attacker, eAI_Role_RelayRelayer},
        {eAI_Tactic_AttackPosition, eAI_Role_AttackPosition, eAI_Role_RelayRelayer},
        {eAI_Tactic_DraftRaton, eAI_Role_DraftRaton, eAI_Role_DraftRaton},
        {eAI_Tactic_FreeEffort, eAI_Role_FreeEffort, eAI_Role_RelayRelayer},
        {eAI_Tactic_Pilote, eAI_Role_Pilote, eAI_Role_RelayRelayer},
        {eAI_Tactic_Grupetto, eAI_Role_RelayRelayer, eAI_Role_RelayRelayer},
        {eAI_Tactic_Harden, -1, eAI_Role_RelayRelayer},
        {eAI_Tactic_TrainReturn, -1, eAI_Role_RelayRelayer},
    };
    for (const auto& roCase : aoCases)
    {
        CTacticsField oField(3);
        // Replaces the field's checkpoints with a single one, the arrival, which the Sprint row
        // relies on for its teammate's role.
        oField.m_poRace->m_fn_vSetCheckpoints({{1900.0f, 20}});
        IRS2_CStrategicGroup* poGroup = oField.m_oTeam.m_fn_poGetStrategicGroup(0);
        poGroup->m_fn_vSetLeader(&oField.m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
        poGroup->m_fn_vAddTeammate(&oField.m_fn_roRider(1).m_fn_roGetStrategicGroupMember());
        poGroup->m_fn_vSetTactic(roCase.m_eTactic);
        // Gives the leader somebody to aim at, for the tactics that need a target. Rider 2 is
        // outside the group, and being a target must not earn him a role.
        oField.m_fn_roRider(0).m_fn_vSetDecisionTarget(&oField.m_fn_roRider(2));
        oField.m_poStrategy->m_fn_vUpdateTactics(oField.m_oTeam, 1.0f);
        if (roCase.m_eLeaderRole >= 0)
            EXPECT_EQ(oField.m_fn_roRider(0).m_fn_eGetRequestedRole(), roCase.m_eLeaderRole) << roCase.m_eTactic;
        else
            EXPECT_EQ(oField.m_fn_roRider(0).m_fn_iGetRoleSet(), 1) << roCase.m_eTactic;
        EXPECT_EQ(oField.m_fn_roRider(1).m_fn_eGetRequestedRole(), roCase.m_eTeammateRole) << roCase.m_eTactic;
        // The riders not in the group are left alone.
        EXPECT_EQ(oField.m_fn_roRider(2).m_fn_iGetRoleSet(), 0) << roCase.m_eTactic;
    }
}

TEST_F(TeamTacticsTest, AMissingTargetOrAnUnknownTacticIsReported)
{
    // No decision target is set for the leader here, which is what triggers the warning. The role
    // is still requested, so a missing target does not cancel the tactic.
    m_fn_vFormGroup(1, eAI_Tactic_AttackCounter);
    m_fn_vRunTactics();
    EXPECT_EQ(m_oReports.m_fn_uiCountWarnings("no target for tactic..."), 1u);
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetRequestedRole(), eAI_Role_AttackCounter);

    // Removes the AttackCounter role left by the first half; otherwise the role set could not show
    // that the unknown tactic requested nothing.
    m_fn_roRider(0).m_fn_vClearRoleSet();
    m_poGroup->m_fn_vSetTactic(eAI_Tactic_NotInitialized);
    m_fn_vRunTactics();
    EXPECT_EQ(m_oReports.m_fn_uiCount("uncoded tactic case"), 1u);
    EXPECT_EQ(m_fn_roRider(0).m_fn_iGetRoleSet(), 0);
}

namespace {

// Three road groups: riders 0 to 2 ahead, 3 and 4 behind them, 5 and 6 last; riders 0, 1 and 4
// ride for another team, the rest for the field's team.
class SituationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 7; ++i)
        {
            // Road order equals creation order in this fixture; the separate Situation test below
            // covers the case where they differ.
            m_oField.m_fn_roRider(i).m_fn_vSetPlace(i);
            // One bit per rider, so a mask in the results tells exactly which riders were folded
            // into it.
            m_oField.m_fn_roRider(i).m_fn_vSetLeaderTypeMask(1 << i);
            // Every rank is distinct within a rating and the lower index has the better one. For
            // rating 1, riders 0, 1 and 2 get 10, 11 and 12.
            for (int r = 0; r < IRS2_CAbstractCyclist::s_iNumRatings; ++r)
                m_oField.m_fn_roRider(i).m_fn_vSetRatingRank(r, 10 * r + i);
        }
        for (const int i : {0, 1, 4})
            m_oField.m_fn_roRider(i).m_fn_vSetTeam(&m_oOther);
        // The second argument falls towards the tail: 2, 1, 0, and -1 for the group added behind
        // the peloton in a later test.
        m_oField.m_oManager.m_fn_roAddGroup({0, 1, 2}, 2);
        m_oField.m_oManager.m_fn_roAddGroup({3, 4}, 1);
        m_oField.m_oManager.m_fn_roAddGroup({5, 6}, 0);
    }
    void m_fn_vRefresh(int _iRider) { m_oField.m_poStrategy->m_fn_vRefreshSituation(&m_oField.m_fn_roRider(_iRider)); }
    IRS2_SSituation& m_fn_roSituation() { return m_oField.m_poStrategy->m_fn_roGetSituation(); }
    // The situation keeps one row per team, so the same riders can be read as own or as other
    // depending on the row.
    int m_fn_iIndex(const IRS2_CTeam* _poTeam) { return m_fn_roSituation().m_fn_iGetTeamIndex(_poTeam); }

    CTacticsField m_oField{7};
    IRS2_CTeam m_oOther;
};

} // namespace

TEST_F(SituationTest, TwoRefreshesForOneGroupCountTheRidersAheadOnce)
{
    m_fn_vRefresh(3);
    // The repeat is the point of the test: if the riders ahead were folded in again, the counts
    // below would double.
    m_fn_vRefresh(3);
    IRS2_SSituation& s = m_fn_roSituation();
    const int t = m_fn_iIndex(&m_oField.m_oTeam);
    const int o = m_fn_iIndex(&m_oOther);
    EXPECT_EQ(s.m_aiRidersAhead[t], 1);
    EXPECT_EQ(s.m_aiRidersAhead[o], 2);
    EXPECT_EQ(s.m_aiOwnMask[t], 1 << 2);
    EXPECT_EQ(s.m_aiOtherMask[t], (1 << 0) | (1 << 1));
    // Rider 2 is the only teammate ahead, with rank 10 * 1 + 2 = 12. Of the others, riders 0 and 1
    // hold 10 and 11, and the lower is kept.
    EXPECT_EQ(s.m_aaiOwnBestRanks[t][1], 12);
    EXPECT_EQ(s.m_aaiOtherBestRanks[t][1], 10);
    EXPECT_EQ(s.m_aaiOtherBestRanks[t][5], IRS2_SSituation::s_iNoRank);
    // The key equals the number of riders ahead from both teams together: 1 + 2 = 3.
    EXPECT_EQ(s.m_aiCacheKey[t], 3);
}

TEST_F(SituationTest, AGroupFurtherBackGoesOnFromTheCacheAndOneAheadStartsAgain)
{
    m_fn_vRefresh(3);
    // Only riders 3 and 4 lie between the two groups. Rider 3 raises the own count from 1 to 2,
    // and rider 4 the other team's from 2 to 3.
    m_fn_vRefresh(5);
    // A reference into the strategy, so the checks after the last refresh read the new state
    // without fetching it again.
    IRS2_SSituation& s = m_fn_roSituation();
    const int t = m_fn_iIndex(&m_oField.m_oTeam);
    EXPECT_EQ(s.m_aiRidersAhead[t], 2);
    EXPECT_EQ(s.m_aiRidersAhead[m_fn_iIndex(&m_oOther)], 3);
    EXPECT_EQ(s.m_aiOwnMask[t], (1 << 2) | (1 << 3));
    EXPECT_EQ(s.m_aiOtherMask[t], (1 << 0) | (1 << 1) | (1 << 4));

    // Back to the group ahead: what was folded from further back is forgotten.
    m_fn_vRefresh(3);
    EXPECT_EQ(s.m_aiOwnMask[t], 1 << 2);
    EXPECT_EQ(s.m_aiOtherMask[t], (1 << 0) | (1 << 1));
    EXPECT_EQ(s.m_aiRidersAhead[t], 1);
}

TEST_F(SituationTest, ALeaderBehindThePelotonOrAtTheHeadSeesNobodyAhead)
{
    m_fn_vRefresh(0);
    IRS2_SSituation& s = m_fn_roSituation();
    const int o = m_fn_iIndex(&m_oOther);
    EXPECT_EQ(s.m_aiRidersAhead[o], 0);
    EXPECT_EQ(s.m_aiOtherMask[o], 0);

    // Six riders are ahead of rider 6 on the road, yet with his group at -1 the key stays 0.
    m_oField.m_oManager.m_fn_roAddGroup({6}, -1);
    m_fn_vRefresh(6);
    EXPECT_EQ(s.m_aiCacheKey[m_fn_iIndex(&m_oField.m_oTeam)], 0);
}

TEST(Situation, RidersAheadAreCountedInRoadOrderNotInTheOrderTheyWereCreated)
{
    // Riders 3 and 4 ride ahead of 0, 1 and 2, then 5 and 6; riders 0, 1 and 4 ride for another
    // team. The field is sorted by road position as the race does every tick.
    CTacticsField oField(7);
    IRS2_CTeam oOther;
    const float afPositions[] = {900.0f, 899.0f, 898.0f, 1000.0f, 999.0f, 800.0f, 799.0f};
    for (int i = 0; i < 7; ++i)
    {
        oField.m_fn_roRider(i).m_fn_vSetSplineActorPosition(afPositions[i]);
        oField.m_fn_roRider(i).m_fn_vSetLeaderTypeMask(1 << i);
    }
    for (const int i : {0, 1, 4})
        oField.m_fn_roRider(i).m_fn_vSetTeam(&oOther);
    // After the sort the road order is 3, 4, 0, 1, 2, 5, 6. Counting the first two riders in
    // creation order instead would find 0 and 1, giving 0 ahead for the field's team and 2 for the
    // other.
    oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
    oField.m_oManager.m_fn_roAddGroup({3, 4}, 2);
    oField.m_oManager.m_fn_roAddGroup({0, 1, 2}, 1);
    oField.m_oManager.m_fn_roAddGroup({5, 6}, 0);

    oField.m_poStrategy->m_fn_vRefreshSituation(&oField.m_fn_roRider(2));
    IRS2_SSituation& s = oField.m_poStrategy->m_fn_roGetSituation();
    const int t = s.m_fn_iGetTeamIndex(&oField.m_oTeam);
    const int o = s.m_fn_iGetTeamIndex(&oOther);
    // Two riders, 3 and 4, are ahead of rider 2's group. One rides for each team, hence the single
    // bit in each mask below.
    EXPECT_EQ(s.m_aiCacheKey[t], 2);
    EXPECT_EQ(s.m_aiRidersAhead[t], 1);
    EXPECT_EQ(s.m_aiRidersAhead[o], 1);
    EXPECT_EQ(s.m_aiOwnMask[t], 1 << 3);
    EXPECT_EQ(s.m_aiOtherMask[t], 1 << 4);
}
