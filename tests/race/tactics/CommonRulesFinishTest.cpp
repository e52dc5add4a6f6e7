// The common rules of the finish and of the breakaways.
#include "TacticsTestSupport.h"

#include "race/server/field/StrategicGroup.h"
#include "race/tactics/common/CommonRules.h"

#include <gtest/gtest.h>

namespace {

// Riders 20 m apart from 1850 m on a 2000 m course whose arrival lies at 1900 m (zone 300);
// riders 0 to 3 ride for the other team.
class CommonRulesFinishTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oField.m_oTeam.m_fn_vSetTeamIndex(0);
        m_oOther.m_fn_vSetTeamIndex(1);
        m_oField.m_poRace->m_fn_vSetCheckpoints({{1900.0f, 20}});
        for (int i = 0; i < s_iNumRiders; ++i)
        {
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(1850.0f - 20.0f * static_cast<float>(i));
            m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
        }
        for (int i = 0; i < 4; ++i)
            m_fn_roRider(i).m_fn_vSetTeam(&m_oOther);
        m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
        m_oField.m_poStrategy->m_fn_vSetAttackFactor(1.0f);
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oField.m_fn_roRider(_iIndex); }
    IRS2_CPeloton& m_fn_roGroup(const std::vector<int>& _vecRiders, int _iPlaceToPeloton, int _iIndex)
    {
        return m_oField.m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton, _iIndex);
    }
    void m_fn_vGiveRole(int _iIndex, int _eRole, IRS2_CAbstractCyclist* _poTarget = nullptr)
    {
        m_fn_roRider(_iIndex).m_fn_bSetRole(_eRole, _poTarget, 50.0f, 10.0f, 1.0f);
        m_fn_roRider(_iIndex).m_fn_vUpdateRole(100.0f);
        ASSERT_EQ(m_fn_roRider(_iIndex).m_fn_eGetRole(), _eRole);
    }
    void m_fn_vRide(int _iIndex, int _eAction)
    {
        m_fn_roRider(_iIndex).m_fn_vSetAction(_eAction, nullptr, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f);
    }
    int m_fn_iRun(IRS2_tdfnRule _fnRule, int _iIndex)
    {
        m_fEffort = 0.0f;
        m_poTarget = &m_fn_roRider(s_iNumRiders - 1);
        return _fnRule(m_oField.m_poStrategy.get(), &m_fn_roRider(_iIndex), &m_fEffort, &m_poTarget, nullptr);
    }

    static constexpr int s_iNumRiders = 8;
    CRaceReports m_oReports;
    CTacticsField m_oField{s_iNumRiders};
    IRS2_CTeam m_oOther;
    float m_fEffort = 0.0f;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
};

TEST_F(CommonRulesFinishTest, LastSprintNeverFiresFromBeyondTwentiethPlaceInTheLastFiftyMetres)
{
    m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7}, 0, 0);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    roRider.m_fn_vSetSplineActorPosition(1860.0f); // 40 m to go
    for (const int eRole : {eAI_Role_Sprinter, eAI_Role_FollowPilote, eAI_Role_Follower})
    {
        m_fn_vGiveRole(0, eRole);
        roRider.m_fn_vSetPlace(21);
        EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleLastSprint, 0), eAI_Tactic_NotInitialized) << eRole;
        roRider.m_fn_vSetPlace(20);
        EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleLastSprint, 0), eAI_Tactic_Sprint) << eRole;
        EXPECT_FLOAT_EQ(m_fEffort, 1.1f);
        EXPECT_EQ(m_poTarget, nullptr);
    }
    // Farther out, a rider following his pilote waits for his launch distance (250 at most).
    m_fn_vGiveRole(0, eAI_Role_FollowPilote);
    roRider.m_fn_vSetSplineActorPosition(1600.0f);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleLastSprint, 0), eAI_Tactic_NotInitialized);
    // Out of the arrival's zone nobody sprints.
    m_fn_vGiveRole(0, eAI_Role_Sprinter);
    roRider.m_fn_vSetSplineActorPosition(1500.0f);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleLastSprint, 0), eAI_Tactic_NotInitialized);
}

TEST_F(CommonRulesFinishTest, SprintAndFollowSprintsAloneOnceThePiloteIsGone)
{
    IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7}, 0, 0);
    m_fn_vGiveRole(5, eAI_Role_SprintAndFollow);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleSprintAndFollow, 5), eAI_Tactic_Sprint);
    EXPECT_EQ(m_poTarget, nullptr);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleSprintAndFollow, 6), eAI_Tactic_NotInitialized) << "no pilote and no sprinter's role";

    // With a pilote sprinting in his group he follows him.
    m_fn_roRider(5).m_fn_vSetProperty(ePropertyType_Pilote, &m_fn_roRider(4));
    roGroup.m_iNumSprinters = 1;
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleSprintAndFollow, 5), eAI_Tactic_SprintAndFollow);
    EXPECT_EQ(m_poTarget, &m_fn_roRider(4));
    // Nobody sprints in the group: the pilote is of no use.
    roGroup.m_iNumSprinters = 0;
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleSprintAndFollow, 5), eAI_Tactic_Sprint);
}

TEST_F(CommonRulesFinishTest, ContinueAttackNoRatonCountersAheadAndWarnsARatonButNeverHimself)
{
    IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 3}, 1, 0);
    m_fn_roGroup({4, 5, 6, 7}, 0, 1);
    roGroup.m_fn_vSetMaxRelayer(12);
    m_fn_vRide(3, eAI_Action_Attack);
    // Nobody attacks ahead of the first rider: he goes on attacking.
    m_fn_vRide(0, eAI_Action_Attack);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleContinueAttackNoRaton, 0), eAI_Tactic_Attack);
    // Rider 3 counters the attacker nearest ahead of him.
    m_fn_vRide(2, eAI_Action_AttackCounter);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleContinueAttackNoRaton, 3), eAI_Tactic_AttackCounter);
    EXPECT_EQ(m_poTarget, &m_fn_roRider(2));

    // A raton counter-attacks the tired front rider: he is warned, the raton himself is not.
    m_fn_vRide(2, eAI_Action_FollowCyclist);
    m_fn_vRide(3, eAI_Action_FollowCyclist);
    m_fn_roRider(1).m_fn_vAddEscapeTime(100.0f);
    roGroup.m_apoFirstByRole[eAI_Role_AttackCounter] = &m_fn_roRider(1);
    // 5 % of a blue reserve of 6900: enough to attack on, too little to ignore the raton.
    m_oField.m_fn_roPhysio(0).m_fn_vSetReserves(0.0f, 345.0f, 1.0f);
    ASSERT_TRUE(m_fn_roRider(0).m_fn_bHasEnergyToAttack());
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleContinueAttackNoRaton, 0), eAI_Tactic_WarnRaton);
    EXPECT_EQ(m_poTarget, &m_fn_roRider(1));
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetTactic(), eAI_Tactic_WarnRaton);
    // The counter-attacking raton is the rider himself: he warns nobody.
    roGroup.m_apoFirstByRole[eAI_Role_AttackCounter] = &m_fn_roRider(0);
    m_fn_roRider(0).m_fn_vAddEscapeTime(100.0f);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleContinueAttackNoRaton, 0), eAI_Tactic_NotInitialized);

    // Not in a small breakaway: the rule stays out of it.
    roGroup.m_fn_vSetMaxRelayer(3);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleContinueAttackNoRaton, 3), eAI_Tactic_NotInitialized);
}

TEST_F(CommonRulesFinishTest, AGroupOfThirtyOneNeverCountersAPlayersAttack)
{
    // The player's rider 2 attacks 5 m ahead of rider 5; the group is padded with rider 7.
    m_oField.m_fn_vGiveToPlayer(2);
    m_fn_vRide(2, eAI_Action_Attack);
    m_fn_roRider(5).m_fn_vSetSplineActorPosition(1805.0f);
    m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
    for (const int iSize : {30, 31})
    {
        IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 5, 3, 4, 6, 7}, 1, 0);
        while (roGroup.m_fn_iGetNumCyclists() < iSize)
            roGroup.m_fn_vAddCyclist(&m_fn_roRider(7));
        roGroup.m_fn_vBuildSprintOrder();
        const int eExpected = iSize == 30 ? eAI_Tactic_AttackCounter : eAI_Tactic_NotInitialized;
        EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleCounterAttackHumanWhenEscaped, 5), eExpected) << iSize;
        if (iSize == 30)
        {
            EXPECT_EQ(m_poTarget, &m_fn_roRider(2));
            EXPECT_TRUE(m_fn_roRider(5).m_fn_bIsAttacking());
        }
    }
}

TEST_F(CommonRulesFinishTest, WarnRatonPointsAtAnotherTeamsPassengerWhoRelayedTooLittle)
{
    IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 3, 4, 5}, 1, 0);
    m_fn_roGroup({6, 7}, 0, 1);
    roGroup.m_fn_vSetMaxRelayer(12);
    for (int i = 0; i < 8; ++i)
        m_fn_roRider(i).m_fn_vSetSplineActorPosition(1000.0f - 10.0f * static_cast<float>(i));
    roGroup.m_aiRoleCounts[eAI_Role_RelayRelayer] = 1;
    m_fn_vGiveRole(2, eAI_Role_Follower);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleWarnRaton, 4), eAI_Tactic_NotInitialized) << "nobody sat on long enough";
    m_fn_roRider(2).m_fn_vAddEscapeTime(30.0f);
    m_fn_roRider(2).m_fn_vAddEscapeRelayTime(10.0f);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleWarnRaton, 4), eAI_Tactic_WarnRaton);
    EXPECT_EQ(m_poTarget, &m_fn_roRider(2));
    EXPECT_EQ(m_fn_roRider(4).m_fn_iGetDecisionLocked(), 1);
    EXPECT_FLOAT_EQ(m_fn_roRider(4).m_fn_fGetDecisionLockTime(), 6.0f);
    // A teammate is not warned, nor one warned already.
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleWarnRaton, 1), eAI_Tactic_NotInitialized);
    m_fn_roRider(2).m_fn_vSetProperty(ePropertyType_RatonCounterAttack, 1);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleWarnRaton, 5), eAI_Tactic_NotInitialized);
}

TEST_F(CommonRulesFinishTest, ContinueAttackAtTheEndCarriesAnAttackOnUnlessWarned)
{
    m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7}, 0, 0);
    m_fn_vRide(4, eAI_Action_Attack);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleContinueAttackAtTheEnd, 5), eAI_Tactic_NotInitialized) << "not attacking";
    m_fn_vRide(5, eAI_Action_Attack);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleContinueAttackAtTheEnd, 5), eAI_Tactic_AttackCounter);
    EXPECT_EQ(m_poTarget, &m_fn_roRider(4));
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleContinueAttackAtTheEnd, 4), eAI_Tactic_Attack);
    m_fn_roRider(4).m_fn_vSetProperty(ePropertyType_RatonCounterAttack, 1);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleContinueAttackAtTheEnd, 4), eAI_Tactic_NotInitialized);
}

TEST_F(CommonRulesFinishTest, AttackAtTheEndComesFromTheLastRiderOfASmallLeadingGroup)
{
    for (int i = 0; i < 4; ++i)
        m_fn_roRider(i).m_fn_vSetSplineActorPosition(1880.0f - 5.0f * static_cast<float>(i));
    m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
    IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 3}, 1, 0);
    roGroup.m_fn_vBuildSprintOrder();
    ASSERT_GE(m_fn_roRider(3).m_fn_fGetRacePercentage(), 90.0f);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleAttackAtTheEndWhenEscaped, 3), eAI_Tactic_Attack);
    EXPECT_TRUE(m_fn_roRider(3).m_fn_bIsAttacking()) << "the attack is marked";
    // In a fresh group a rider of another team attacks 10 m ahead of rider 3: he counters.
    m_fn_roRider(3).m_fn_vSetAttackTimer(0.0f);
    m_fn_vRide(3, eAI_Action_FollowCyclist);
    m_fn_roRider(1).m_fn_vSetTeam(&m_oField.m_oTeam);
    m_fn_vRide(1, eAI_Action_Attack);
    m_fn_roGroup({0, 1, 2, 3}, 1, 0).m_fn_vBuildSprintOrder();
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleCounterAttackAtTheEndWhenEscaped, 3), eAI_Tactic_AttackCounter);
    EXPECT_EQ(m_poTarget, &m_fn_roRider(1));
    // Two riders are too few to attack from, and the sprint order must exist.
    IRS2_CPeloton& roPair = m_fn_roGroup({2, 3}, 1, 0);
    m_fn_roRider(3).m_fn_vSetAttackTimer(0.0f);
    roPair.m_fn_vBuildSprintOrder();
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleAttackAtTheEndWhenEscaped, 3), eAI_Tactic_NotInitialized);
}

TEST_F(CommonRulesFinishTest, ABreakawayRiderWhoseTeammatesChaseBehindRefusesTheRelays)
{
    m_fn_roGroup({0, 4}, 1, 0);
    m_fn_roGroup({5, 6, 7}, 0, 1);
    IRS2_CStrategicGroup* poOwn = m_oField.m_oTeam.m_fn_poGetStrategicGroup(0);
    poOwn->m_fn_vSetLeader(&m_fn_roRider(4).m_fn_roGetStrategicGroupMember());
    IRS2_CStrategicGroup* poChase = m_oField.m_oTeam.m_fn_poGetStrategicGroup(1);
    poChase->m_fn_vSetLeader(&m_fn_roRider(5).m_fn_roGetStrategicGroupMember());
    poChase->m_fn_vAddTeammate(&m_fn_roRider(6).m_fn_roGetStrategicGroupMember());
    // Nobody of his team pulls behind: he shares the relays.
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleShouldntRunInEscape, 4), eAI_Tactic_NotInitialized);
    EXPECT_TRUE(m_fn_roRider(4).m_fn_bHasRelayVerdict());
    EXPECT_FALSE(m_fn_roRider(4).m_fn_bRefusesToRelay());
    // Rider 6 pulls the chase of the main group: rider 4 rides along without relaying.
    m_fn_vGiveRole(6, eAI_Role_RelayRelayer);
    m_fn_vRide(6, eAI_Action_RelayTake);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleShouldntRunInEscape, 4), eAI_Tactic_AttackPositionAlone);
    EXPECT_FLOAT_EQ(m_fEffort, 1.0f);
    // Following the line is no chase.
    m_fn_vRide(6, eAI_Action_RelayFollow);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleShouldntRunInEscape, 4), eAI_Tactic_NotInitialized);
}

TEST_F(CommonRulesFinishTest, BordureGoesOnUpToTheTeamsMark)
{
    m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7}, 0, 0);
    m_oField.m_oTeam.m_fn_vSetProperty(ePropertyType_BorduringTeam, 1800.0f);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleBordureGoesOn, 5), eAI_Tactic_Harden); // at 1750
    EXPECT_FLOAT_EQ(m_fEffort, 1.05f);
    m_fn_roRider(5).m_fn_vSetSplineActorPosition(1801.0f);
    EXPECT_EQ(m_fn_iRun(&IRS2_fnRuleBordureGoesOn, 5), eAI_Tactic_NotInitialized);
}

} // namespace

namespace {

// Nine riders in three teams (rider i rides for team i % 3), with several players sharing the
// control of the race: riders 0, 1 and 4 ride in the leading group, the others behind.
class MythoControlTest : public ::testing::Test
{
protected:
    MythoControlTest() : m_oCourse(fnBuildCourse(fnTestRoute(2000.0f)))
    {
        m_poRace = std::make_unique<CTacticsRace>(fnRaceArguments(1, m_oCourse.m_poSpline.get()), &m_oManager, &m_oTeams);
        m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Classic);
        m_poRace->m_fn_vSetMultiPlayerControlMode(1);
        m_oManager.m_fn_vPopulate(m_poRace.get(), 9);
        for (int i = 0; i < 9; ++i)
        {
            IRS2_CTeam* poTeam = m_oTeams.m_fn_poGetTeam(i % 3);
            poTeam->m_fn_vAddCyclist(&m_oManager.m_fn_roRider(i));
            m_oManager.m_fn_roRider(i).m_fn_vSetTeam(poTeam);
        }
        m_oTeams.m_fn_vBuildValidTeams();
        m_poStrategy = std::make_unique<IRS2_CNormalStrategy>(*m_poRace);
    }
    void m_fn_vGroups(const std::vector<int>& _vecAhead, const std::vector<int>& _vecBehind)
    {
        m_oManager.m_fn_roAddGroup(_vecAhead, 1).m_iIndex = 0;
        IRS2_CPeloton& roBehind = m_oManager.m_fn_roAddGroup(_vecBehind, 0);
        roBehind.m_iIndex = 1;
    }
    int m_fn_iRun(int _iIndex)
    {
        return IRS2_fnRuleNoMultiAIMythoControl(m_poStrategy.get(), &m_oManager.m_fn_roRider(_iIndex), &m_fEffort, &m_poTarget, nullptr);
    }

    CRaceReports m_oReports;
    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    CTestCyclistManager m_oManager;
    IRS2_CTeamManager m_oTeams;
    std::unique_ptr<CTacticsRace> m_poRace;
    std::unique_ptr<IRS2_CNormalStrategy> m_poStrategy;
    float m_fEffort = 0.0f;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
};

} // namespace

TEST_F(MythoControlTest, NobodyControlsWhileATeamHasNobodyAheadThenTheTeamWithFewestAheadDoes)
{
    // Team 2 has nobody up the road: nobody has to control.
    m_fn_vGroups({0, 1, 4}, {2, 3, 5, 6, 7, 8});
    for (const int i : {3, 5, 7, 8})
        EXPECT_EQ(m_fn_iRun(i), eAI_Tactic_NotInitialized) << i;

    // Rider 2 joins the leaders: teams 0 and 2 have one rider ahead, team 0 comes first.
    m_fn_vGroups({0, 1, 2, 4}, {3, 5, 6, 7, 8});
    EXPECT_EQ(m_fn_iRun(3), eAI_Tactic_Control);
    EXPECT_FLOAT_EQ(m_fEffort, 0.89f);
    EXPECT_EQ(m_fn_iRun(5), eAI_Tactic_NotInitialized);
    EXPECT_EQ(m_fn_iRun(7), eAI_Tactic_NotInitialized);

    // With one player the rule stays out of it.
    m_poRace->m_fn_vSetMultiPlayerControlMode(0);
    EXPECT_EQ(m_fn_iRun(3), eAI_Tactic_NotInitialized);
}
