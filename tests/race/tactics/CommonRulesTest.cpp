// The rules common to every container and the helpers they share.
#include "TacticsTestSupport.h"

#include "race/server/field/StrategicGroup.h"
#include "race/tactics/common/CommonRules.h"

#include <gtest/gtest.h>

namespace {

// Six riders of one team; rider 0 leads strategic group 0 with riders 1 and 2. Groups are
// formed by each test: index 0 at the head of the race.
class CommonRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oField.m_oTeam.m_fn_vSetTeamIndex(0);
        m_poStrategic = m_oField.m_oTeam.m_fn_poGetStrategicGroup(0);
        m_poStrategic->m_fn_vSetLeader(&m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
        m_poStrategic->m_fn_vAddTeammate(&m_fn_roRider(1).m_fn_roGetStrategicGroupMember());
        m_poStrategic->m_fn_vAddTeammate(&m_fn_roRider(2).m_fn_roGetStrategicGroupMember());
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oField.m_fn_roRider(_iIndex); }
    // The place is counted from the peloton: 1 rides ahead of it, 0 is the peloton itself and -1
    // rides behind it. The tests add the front group first and number the groups 0, 1 from there,
    // so place and index must agree on the order of the race.
    IRS2_CPeloton& m_fn_roGroup(const std::vector<int>& _vecRiders, int _iPlaceToPeloton, int _iIndex)
    {
        return m_oField.m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton, _iIndex);
    }
    // A role takes two steps: m_fn_bSetRole asks for it and m_fn_vUpdateRole makes it current. The
    // assertion checks the outcome because the first call's result is dropped; when it fails, it
    // leaves only this helper, and the test goes on.
    void m_fn_vGiveRole(int _iIndex, int _eRole)
    {
        m_fn_roRider(_iIndex).m_fn_bSetRole(_eRole, nullptr, 50.0f, 10.0f, 1.0f);
        m_fn_roRider(_iIndex).m_fn_vUpdateRole(100.0f);
        ASSERT_EQ(m_fn_roRider(_iIndex).m_fn_eGetRole(), _eRole);
    }
    // Effort and target are fixture members the rule writes through pointers, so they carry over
    // from one run to the next. Check them right after the run they belong to.
    int m_fn_iRun(IRS2_tdfnRule _fnRule, int _iIndex = 0)
    {
        return _fnRule(m_oField.m_poStrategy.get(), &m_fn_roRider(_iIndex), &m_fEffort, &m_poTarget, nullptr);
    }

    // Members are built in this order and destroyed in reverse, so the reports exist for the
    // field's whole life. m_poTarget must stay below m_oField because its initializer asks the
    // field for rider 5.
    CRaceReports m_oReports;
    CTacticsField m_oField{6};
    IRS2_CStrategicGroup* m_poStrategic = nullptr;
    float m_fEffort = 0.0f;
    // Starts as a real rider, so that finding nullptr after a run proves the rule cleared it.
    IRS2_CAbstractCyclist* m_poTarget = &m_oField.m_fn_roRider(5);
};

TEST_F(CommonRulesTest, NeedTeammateHelpAnswersHarmlessIncidentsAndDeclinesBadFalls)
{
    // All six ride together, so nobody is ahead and only the leader's own role can bring about a
    // call for help.
    m_fn_roGroup({0, 1, 2, 3, 4, 5}, 0, 0);
    // The bad fall comes first because the flat tire locks the strategic group, after which its
    // unlocked state could no longer be checked.
    m_fn_vGiveRole(0, eAI_Role_FallRBad);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleNeedTeammateHelp), eAI_Tactic_NotInitialized);
    EXPECT_FALSE(m_poStrategic->m_fn_bIsLocked());

    m_fn_vGiveRole(0, eAI_Role_FlatTire);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleNeedTeammateHelp), eAI_Tactic_LeaderNeedHelp);
    EXPECT_EQ(m_poStrategic->m_fn_iGetLockTime(), 12);
    EXPECT_EQ(m_fEffort, 1.0f);
    EXPECT_EQ(m_poTarget, nullptr);
}

TEST_F(CommonRulesTest, NeedTeammateHelpCallsBackTeammatesWhoRodeAhead)
{
    // Rider 0 has no incident here; the call for help comes from rider 1 of his strategic group
    // riding ahead. The lock is 6, against 12 for the flat tire.
    m_fn_roGroup({1, 3}, 1, 0);
    m_fn_roGroup({0, 2, 4, 5}, 0, 1);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleNeedTeammateHelp), eAI_Tactic_LeaderNeedHelp);
    EXPECT_EQ(m_poStrategic->m_fn_iGetLockTime(), 6);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleNeedTeammateHelp, 1), eAI_Tactic_NotInitialized) << "nobody of his group is ahead of rider 1";
}

TEST_F(CommonRulesTest, CatchUpPelotonChasesFromBehindUnlessAttacking)
{
    m_fn_roGroup({3, 4}, 0, 0);
    m_fn_roGroup({0, 1, 2, 5}, -1, 1);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleCatchUpPeloton), eAI_Tactic_Harden);
    EXPECT_EQ(m_poStrategic->m_fn_iGetLockTime(), 4);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleCatchUpPeloton, 3), eAI_Tactic_NotInitialized) << "the peloton itself";
    // Rider 5 rides in the same group behind the peloton as rider 0, who was just told to harden,
    // but a running attack timer makes the rule decline.
    m_fn_roRider(5).m_fn_vSetAttackTimer(1.0f);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleCatchUpPeloton, 5), eAI_Tactic_NotInitialized);
}

TEST_F(CommonRulesTest, TrappedTeamControlsOnlyWithNobodyAheadAndFewRelayers)
{
    IRS2_CPeloton& roHead = m_fn_roGroup({3}, 1, 0);
    IRS2_CPeloton& roPeloton = m_fn_roGroup({0, 1, 2, 4, 5}, 0, 1);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleTrappedTeamControl), eAI_Tactic_NotInitialized) << "rider 3 is ahead";
    // Both sides of the membership are changed by hand: the rider is pointed at the peloton, then
    // the head group is emptied. With nobody left ahead, the call that declined before now answers
    // Control.
    m_fn_roRider(3).m_fn_vSetGroup(&roPeloton, 0, 0);
    roHead.m_fn_vClear();
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleTrappedTeamControl), eAI_Tactic_Control);
    EXPECT_FLOAT_EQ(m_fEffort, 0.89f);
    // The count is written directly, without giving the role to riders. Six relayers stop a team
    // that is not yet controlling; once rider 0's tactic is Control, the same six let it go on,
    // and 31 stop it too.
    roPeloton.m_aiRoleCounts[eAI_Role_RelayRelayer] = 6;
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleTrappedTeamControl), eAI_Tactic_NotInitialized);
    m_fn_roRider(0).m_fn_vSetTactic(eAI_Tactic_Control);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleTrappedTeamControl), eAI_Tactic_Control) << "a controlling team goes on";
    roPeloton.m_aiRoleCounts[eAI_Role_RelayRelayer] = 31;
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleTrappedTeamControl), eAI_Tactic_NotInitialized);
}

TEST_F(CommonRulesTest, TheControlRuleScalesItsEffortByTheRankGap)
{
    IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 3, 4, 5}, 0, 0);
    // The group's best rank is 4, so own ranks 4, 5 and 6 give gaps of 0, 1 and 2: effort 1.0,
    // effort 0.9, and no tactic.
    roGroup.m_aiBestRanks[eRatingType_Leader] = 4;
    struct SCase
    {
        int m_iOwnRank;
        int m_eTactic;
        float m_fEffort;
    };
    for (const SCase& c : {SCase{4, eAI_Tactic_Control, 1.0f}, SCase{5, eAI_Tactic_Control, 0.9f}, SCase{6, eAI_Tactic_NotInitialized, 0.0f}})
    {
        m_fn_roRider(0).m_fn_vSetRatingRank(eRatingType_Leader, c.m_iOwnRank);
        // Without this reset the 0.9 of the second case could still stand when the third declines,
        // and its expected 0.0 would fail.
        m_fEffort = 0.0f;
        EXPECT_EQ(IRS2_fnRuleControl(&m_fn_roRider(0), eRatingType_Leader, &m_fEffort, &m_poTarget, 1, 0.9f, 1.0f), c.m_eTactic) << c.m_iOwnRank;
        EXPECT_FLOAT_EQ(m_fEffort, c.m_fEffort) << c.m_iOwnRank;
    }
    EXPECT_EQ(m_poStrategic->m_fn_iGetLockTime(), 6);
}

TEST_F(CommonRulesTest, AMarkedLeaderIsEarlyBeforeSixtyPercent)
{
    // Race and riders both hold bit masks of leader types. Rider 0's bit is in the race's field,
    // rider 1's is not, so rider 1 is no marked leader. Rider 0 is then tried at both ends of the
    // race.
    m_oField.m_poRace->m_fn_vSetProperty(ePropertyType_LeadersBitField, 1 << eLeaderType_Leader);
    m_fn_roRider(0).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
    m_fn_roRider(1).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Sprinter);
    IRS2_CNormalStrategy* poStrategy = m_oField.m_poStrategy.get();
    m_fn_roRider(0).m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition());
    EXPECT_TRUE(IRS2_fnIsMarkedLeaderEarly(poStrategy, &m_fn_roRider(0)));
    EXPECT_FALSE(IRS2_fnIsMarkedLeaderEarly(poStrategy, &m_fn_roRider(1)));
    m_fn_roRider(0).m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetEndOfRacePosition());
    EXPECT_FALSE(IRS2_fnIsMarkedLeaderEarly(poStrategy, &m_fn_roRider(0)));
}

TEST(CommonRulesTable, TheRulesStandByPriorityWithTheirNames)
{
    // The comparison is strict, so two rules of equal priority fail as well: a new rule needs a
    // priority of its own and its place in descending order.
    for (int i = 1; i < IRS2_g_iNumCommonRules; ++i)
        EXPECT_GT(IRS2_g_aoCommonRules[i - 1].m_fPriority, IRS2_g_aoCommonRules[i].m_fPriority);
    EXPECT_STREQ(IRS2_g_aoCommonRules[IRS2_g_iNumCommonRules - 1].m_szName, "Protect Leader");
}

} // namespace
