// The road race's decision step for a team's group leaders, and the team's default effort.
#include "TacticsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test fills rule containers, gives the leader a type mask and runs one or more decision
// steps. The outcome is then read from the leader, the strategic group and the list of rule calls.
// A container only takes part when its type's bit is in the leader's mask.
class DecideTeamTest : public ::testing::Test
{
protected:
    // Rider 0 leads strategic group 0, rider 1 is his teammate.
    void SetUp() override
    {
        // SetUp puts only riders 0 and 1 into the group, which leaves riders 2 and 3 free to serve
        // as decision targets from outside it.
        m_poGroup = m_oField.m_oTeam.m_fn_poGetStrategicGroup(0);
        m_poGroup->m_fn_vSetLeader(&m_fn_roLeader().m_fn_roGetStrategicGroupMember());
        m_poGroup->m_fn_vAddTeammate(&m_oField.m_fn_roRider(1).m_fn_roGetStrategicGroupMember());
    }
    IRS2_CNormalCyclist& m_fn_roLeader() { return m_oField.m_fn_roRider(0); }
    // The elapsed time matters only to tests that hold a lock, since it is what the lock is
    // counted down by. The others take the half-second default.
    void m_fn_vDecide(float _fElapsed = 0.5f) { m_oField.m_poStrategy->m_fn_vDecideTeam(m_oField.m_oTeam, _fElapsed); }
    IRS2_CRulesContainer& m_fn_roClassic(int _eType) { return m_oField.m_poStrategy->m_fn_roGetClassicRules(_eType); }

    CTacticsField m_oField{4};
    IRS2_CStrategicGroup* m_poGroup = nullptr;
};

} // namespace

TEST_F(DecideTeamTest, AMaskOfMoreThanFiveTypesUsesItsFiveLowest)
{
    // Every rule here declines, so no decision ends the search early and the call list shows each
    // container that was consulted. The equal priorities leave the order to the type alone.
    m_fn_roClassic(0).m_fn_vAddRule(fnDecline<0>, 1.0f, "0");
    m_fn_roClassic(1).m_fn_vAddRule(fnDecline<1>, 1.0f, "1");
    m_fn_roClassic(3).m_fn_vAddRule(fnDecline<3>, 1.0f, "3");
    m_fn_roClassic(4).m_fn_vAddRule(fnDecline<4>, 1.0f, "4");
    m_fn_roClassic(6).m_fn_vAddRule(fnDecline<6>, 1.0f, "6");
    m_fn_roClassic(9).m_fn_vAddRule(fnDecline<9>, 1.0f, "9");
    // Bits 0, 1, 3, 4, 6 and 9 are set, which makes six types for a limit of five. Counting from
    // the lowest bit drops type 9, although it would have come first in the order of calls.
    m_fn_roLeader().m_fn_vSetLeaderTypeMask(0b1001011011);
    m_fn_vDecide();
    // The higher type goes first on equal priorities; type 9, the sixth, is left out.
    EXPECT_EQ(g_vecRuleCalls, (std::vector<int>{6, 4, 3, 1, 0}));
}

TEST_F(DecideTeamTest, AnEmptyMaskFollowsWithEffortOneAndNoTarget)
{
    m_fn_roLeader().m_fn_vSetLeaderTypeMask(0);
    // The old target and the effort of 1.3 are planted so that the step has something to
    // overwrite. Without them the checks for no target and effort 1 could pass on untouched
    // values.
    m_fn_roLeader().m_fn_vSetDecisionTarget(&m_oField.m_fn_roRider(2));
    m_fn_roLeader().m_fn_vSetTacticEffortFactor(1.3f);
    m_fn_vDecide();
    EXPECT_EQ(m_fn_roLeader().m_fn_eGetTactic(), eAI_Tactic_Follow);
    EXPECT_EQ(m_fn_roLeader().m_fn_fGetTacticEffortFactor(), 1.0f);
    EXPECT_EQ(m_fn_roLeader().m_fn_poGetDecisionTarget(), nullptr);
    EXPECT_EQ(m_poGroup->m_fn_eGetTactic(), eAI_Tactic_Follow);
    EXPECT_EQ(m_poGroup->m_fn_fGetEffortFactor(), 1.0f);
    // The group is locked for one five-second step, and its members know it.
    EXPECT_TRUE(m_poGroup->m_fn_bIsLocked());
    EXPECT_EQ(m_poGroup->m_fn_iGetLockTime(), 1);
    EXPECT_EQ(m_oField.m_fn_roRider(1).m_fn_roGetStrategicGroupMember().m_iValue, 1);
}

TEST_F(DecideTeamTest, TheDecisionGoesToTheLeaderAndItsGroup)
{
    // The target has to be set before the step runs, because the test rule hands it out when it is
    // called.
    g_poRuleTarget = &m_oField.m_fn_roRider(3);
    m_fn_roClassic(eLeaderType_Sprinter).m_fn_vAddRule(fnTestRule<20, eAI_Tactic_Sprint>, 1.0f, "sprint");
    m_fn_roLeader().m_fn_vSetLeaderTypeMask(1 << eLeaderType_Sprinter);
    m_fn_vDecide();
    EXPECT_EQ(m_fn_roLeader().m_fn_eGetTactic(), eAI_Tactic_Sprint);
    EXPECT_EQ(m_fn_roLeader().m_fn_fGetSprintTimer(), 5.0f);
    // Nothing in this test sets 1.2, so the factor can only come from the rule's answer. The group
    // must end up with the same tactic and factor as its leader.
    EXPECT_FLOAT_EQ(m_fn_roLeader().m_fn_fGetTacticEffortFactor(), 1.2f);
    EXPECT_EQ(m_fn_roLeader().m_fn_poGetDecisionTarget(), &m_oField.m_fn_roRider(3));
    EXPECT_EQ(m_poGroup->m_fn_eGetTactic(), eAI_Tactic_Sprint);
    EXPECT_FLOAT_EQ(m_poGroup->m_fn_fGetEffortFactor(), 1.2f);
}

TEST_F(DecideTeamTest, ALockedLeaderKeepsTacticAndTargetButNotItsEffort)
{
    // This rule would choose Control if it were asked, so an empty call list proves that the lock
    // keeps the rules from running.
    m_fn_roClassic(0).m_fn_vAddRule(fnTestRule<40, eAI_Tactic_Control>, 1.0f, "control");
    m_fn_roLeader().m_fn_vSetLeaderTypeMask(1);
    // The order sets the Attack tactic and locks it for 3 seconds.
    m_fn_roLeader().m_fn_vSetDebugOrder(1, eAI_Tactic_Attack, 3.0f);
    m_fn_roLeader().m_fn_vSetDecisionTarget(&m_oField.m_fn_roRider(2));
    m_fn_roLeader().m_fn_vSetTacticEffortFactor(1.3f);
    // The group's factor is raised as well as the leader's, so the test sees both return to 1.
    m_poGroup->m_fn_vSetEffortFactor(1.3f);
    // Two of the three seconds pass in this step, which leaves 3 - 2 = 1.
    m_fn_vDecide(2.0f);
    EXPECT_TRUE(g_vecRuleCalls.empty());
    EXPECT_EQ(m_fn_roLeader().m_fn_eGetTactic(), eAI_Tactic_Attack);
    EXPECT_EQ(m_fn_roLeader().m_fn_poGetDecisionTarget(), &m_oField.m_fn_roRider(2));
    EXPECT_EQ(m_fn_roLeader().m_fn_fGetTacticEffortFactor(), 1.0f);
    EXPECT_EQ(m_poGroup->m_fn_fGetEffortFactor(), 1.0f);
    EXPECT_EQ(m_poGroup->m_fn_eGetTactic(), eAI_Tactic_Attack);
    // 1 s of lock is left; the next step counts it out and the one after decides anew.
    EXPECT_EQ(m_fn_roLeader().m_fn_iGetDecisionLocked(), 1);
    // The lock falls to 0 here, yet the rules still stay silent: a step that begins locked does
    // not decide, even when it uses up the lock.
    m_fn_vDecide(1.0f);
    EXPECT_EQ(m_fn_roLeader().m_fn_iGetDecisionLocked(), 0);
    EXPECT_TRUE(g_vecRuleCalls.empty());
    m_fn_vDecide(1.0f);
    EXPECT_EQ(g_vecRuleCalls, (std::vector<int>{40}));
    EXPECT_EQ(m_fn_roLeader().m_fn_eGetTactic(), eAI_Tactic_Control);
}

TEST_F(DecideTeamTest, ThePlayersLeaderIsLeftToHisOrders)
{
    // The rule and the mask are complete, so the player's control is the only thing that keeps the
    // leader from a decision. His tactic therefore stays at its uninitialized value.
    m_fn_roClassic(0).m_fn_vAddRule(fnTestRule<40, eAI_Tactic_Control>, 1.0f, "control");
    m_fn_roLeader().m_fn_vSetLeaderTypeMask(1);
    m_oField.m_fn_vGiveToPlayer(0);
    m_fn_vDecide();
    EXPECT_TRUE(g_vecRuleCalls.empty());
    EXPECT_EQ(m_fn_roLeader().m_fn_eGetTactic(), eAI_Tactic_NotInitialized);
}

// This is a plain test because the fixture builds its field without race arguments, and the
// simulation flag has to be in them when the field is created.
TEST(DecideTeam, ASimulatedRaceDecidesForThePlayersRidersToo)
{
    IRS2_SRaceArguments oArguments;
    oArguments.m_iStageID = 1;
    oArguments.m_iSimulationOnly = 1;
    CTacticsField oField(2, &oArguments);
    // The leader is put in group 4 instead of group 0, so the step must also reach groups beyond
    // the first.
    oField.m_oTeam.m_fn_poGetStrategicGroup(4)->m_fn_vSetLeader(&oField.m_fn_roRider(1).m_fn_roGetStrategicGroupMember());
    oField.m_fn_vGiveToPlayer(1);
    oField.m_fn_roRider(1).m_fn_vSetLeaderTypeMask(1);
    oField.m_poStrategy->m_fn_roGetClassicRules(0).m_fn_vAddRule(fnTestRule<40, eAI_Tactic_Control>, 1.0f, "control");
    oField.m_poStrategy->m_fn_vDecideTeam(oField.m_oTeam, 0.5f);
    EXPECT_EQ(oField.m_fn_roRider(1).m_fn_eGetTactic(), eAI_Tactic_Control);
}

TEST_F(DecideTeamTest, AStageRaceUsesItsOwnContainers)
{
    m_oField.m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
    m_oField.m_poStrategy->m_fn_roGetTourRules(eRaceLeaderType_AEQU).m_fn_vAddRule(fnTestRule<16, eAI_Tactic_Escape>, 1.0f, "e");
    // The classic rule is a decoy. Bit 0 is also in the mask below, so 40 would show up in the
    // call list if a stage race read the classic containers.
    m_fn_roClassic(0).m_fn_vAddRule(fnTestRule<40, eAI_Tactic_Control>, 1.0f, "control");
    m_fn_roLeader().m_fn_vSetLeaderTypeMask(1 | (1 << eRaceLeaderType_AEQU));
    m_fn_vDecide();
    EXPECT_EQ(g_vecRuleCalls, (std::vector<int>{16}));
    EXPECT_EQ(m_fn_roLeader().m_fn_eGetTactic(), eAI_Tactic_Escape);

    CRaceReports oReports;
    m_oField.m_poRace->m_fn_vSetRaceRuleType(2);
    // Clearing the lock lets the next step decide at once; otherwise the Escape tactic could
    // simply be held over from the first decision. With an unknown race type the leader falls back
    // to Follow.
    m_fn_roLeader().m_fn_vSetDecisionLocked(0);
    m_fn_vDecide();
    EXPECT_EQ(oReports.m_fn_uiCount("Unknown Race Type"), 2u);
    EXPECT_EQ(m_fn_roLeader().m_fn_eGetTactic(), eAI_Tactic_Follow);
}

TEST_F(DecideTeamTest, ARuleTargetingItsOwnRiderIsReported)
{
    // The rule will name the leader himself as the target. The test checks only that this is
    // reported once, not which target is kept.
    g_poRuleTarget = &m_fn_roLeader();
    m_fn_roClassic(0).m_fn_vAddRule(fnTestRule<6, eAI_Tactic_Attack>, 1.0f, "attack");
    m_fn_roLeader().m_fn_vSetLeaderTypeMask(1);
    CRaceReports oReports;
    m_fn_vDecide();
    EXPECT_EQ(oReports.m_fn_uiCount("target error"), 1u);
}

// --- Team efforts ----------------------------------------------------------------------------

TEST(ApplyTeamEfforts, RidersWithoutARoleOrStillInactiveFollow)
{
    // The roles of all four riders are cleared first, so that only riders 0 and 1, who are given
    // one below, count as having a role in this update.
    CTacticsField oField(4);
    for (int i = 0; i < 4; ++i)
        oField.m_fn_roRider(i).m_fn_vClearRoleSet();
    // 0: a role this update, inaction over: left alone. 1: a role, still inactive. 2: no role.
    // 3: no role, inaction never set.
    oField.m_fn_roRider(0).m_fn_vSetProperty(ePropertyType_InactionTime, 1.0f);
    // His inaction of 1 second is shorter than the 2-second step, so the role stands. The property
    // stays at 1, because a rider who is left alone is not counted down.
    oField.m_fn_roRider(0).m_fn_bSetRole(eAI_Role_Attacker, nullptr, 90.0f, 10.0f, 1.0f);
    oField.m_fn_roRider(1).m_fn_vSetProperty(ePropertyType_InactionTime, 8.0f);
    oField.m_fn_roRider(1).m_fn_bSetRole(eAI_Role_Attacker, nullptr, 90.0f, 10.0f, 1.0f);
    oField.m_fn_roRider(2).m_fn_vSetProperty(ePropertyType_InactionTime, -4.0f);
    // Weather that costs rider 2 twice the effort halves what he rides at.
    oField.m_fn_roRider(2).m_fn_vSetCostFactor(2.0f);
    // A cost factor of 1 makes rider 3 the baseline against which rider 2's doubled cost shows.
    oField.m_fn_roRider(3).m_fn_vSetCostFactor(1.0f);
    CRaceReports oReports;
    oField.m_poStrategy->m_fn_vApplyTeamEfforts(oField.m_oTeam, 2.0f);
    EXPECT_EQ(oField.m_fn_roRider(0).m_fn_eGetRequestedRole(), eAI_Role_Attacker);
    EXPECT_EQ(oField.m_fn_roRider(0).m_fn_fGetProperty(ePropertyType_InactionTime), 1.0f);
    // Each value is the starting inaction less the 2-second step: 8 - 2 = 6, -4 - 2 = -6, and 0 -
    // 2 = -2 for rider 3, whose unset property counts as 0. Entry 0 is a filler, since the loop
    // starts at rider 1.
    const float afRemaining[] = {0.0f, 6.0f, -6.0f, -2.0f};
    for (int i = 1; i < 4; ++i)
    {
        IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(i);
        EXPECT_EQ(roRider.m_fn_eGetRequestedRole(), eAI_Role_Follower) << i;
        EXPECT_EQ(roRider.m_fn_poGetRoleTarget(), nullptr) << i;
        EXPECT_EQ(roRider.m_fn_fGetEffortDuration(), IRS2_CYCLIST_FOREVER) << i;
        EXPECT_GT(roRider.m_fn_fGetEffortPower(), 0.0f) << i;
        EXPECT_LE(roRider.m_fn_fGetEffortPower(), 100.0f) << i;
        EXPECT_EQ(roRider.m_fn_fGetProperty(ePropertyType_InactionTime), afRemaining[i]) << i;
    }
    // 0.6 of the normal power (0.9 of the blue threshold over the cost factor), and 0.8 of that
    // for a rider alone in his group, at the bottom of its capacities.
    for (int i : {2, 3})
    {
        // For a threshold of 200, rider 3 gets 200 * 0.9 * 0.6 * 0.8 = 86.4 and rider 2 gets half
        // of that, 43.2. At 300, rider 3 would reach 129.6 and be capped at 100.
        const float fCost = i == 2 ? 2.0f : 1.0f;
        const float fNormal = 0.9f * oField.m_fn_roPhysio(i).m_fn_fGetValue(2) / fCost;
        EXPECT_FLOAT_EQ(oField.m_fn_roRider(i).m_fn_fGetEffortPower(), std::min(fNormal * 0.6f * 0.8f, 100.0f)) << i;
    }
    // The one warning belongs to rider 3, the only rider whose inaction time was never set before
    // the step.
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("value was not initialized"), 1u);
}
