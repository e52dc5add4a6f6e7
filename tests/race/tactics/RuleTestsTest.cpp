// The tests the rules share: the attack budget, the search for attackers ahead, the attack,
// counter-attack and train-return tests, the escape and time-ratio tests.
#include "TacticsTestSupport.h"

#include "race/common/SplineInfo.h"
#include "race/server/field/StrategicGroup.h"
#include "race/tactics/common/RuleTests.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AllowedAttacksTest, TheBudgetMovesFromTheFactorsOpeningToFourAfterSixtyPercent)
{
    struct SCase
    {
        float m_fPercent;
        float m_fFactor;
        int m_iBudget;
    };
    // The opening budget is 1 + 9 * factor and holds up to 20 percent; from there it moves in a
    // straight line to 4 at 60 percent. At 40 percent, factor 1 gives (10 + 4) / 2 = 7, and factor
    // 0 gives (1 + 4) / 2 = 2.5, truncated to 2. A low factor therefore makes the budget grow
    // during the race.
    const SCase aoCases[] = {
        {0.0f, 1.0f, 10}, {20.0f, 1.0f, 10}, {40.0f, 1.0f, 7}, {60.0f, 1.0f, 4}, {95.0f, 1.0f, 4},
        {0.0f, 0.0f, 1},  {20.0f, 0.0f, 1},  {40.0f, 0.0f, 2}, {60.0f, 0.0f, 4}, {100.0f, 0.0f, 4},
        {20.0f, 0.5f, 5}, // 5.5 truncated
    };
    for (const SCase& c : aoCases)
        EXPECT_EQ(IRS2_fnGetAllowedAttacks(c.m_fPercent, c.m_fFactor), c.m_iBudget) << c.m_fPercent << " " << c.m_fFactor;
}

// Six riders 20 m apart from 600 m on, rider 0 ahead; riders 0..2 ride for the other team.
// Every window of the tests is wide open unless a case narrows it.
class RuleTestsTest : public ::testing::Test
{
protected:
    // The riders end up at 600, 580, 560, 540, 520 and 500. The sort has to follow the placing,
    // because the search for attackers works on race places and not on positions.
    void SetUp() override
    {
        m_oField.m_oTeam.m_fn_vSetTeamIndex(0);
        m_oOther.m_fn_vSetTeamIndex(1);
        for (int i = 0; i < s_iNumRiders; ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(600.0f - 20.0f * static_cast<float>(i));
        for (int i = 0; i < 3; ++i)
            m_fn_roRider(i).m_fn_vSetTeam(&m_oOther);
        m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
        // With factor 1 the budget is never below 4, so it refuses nothing here until a test
        // lowers the factor.
        m_oField.m_poStrategy->m_fn_vSetAttackFactor(1.0f);
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oField.m_fn_roRider(_iIndex); }
    // Only the action itself matters to the searches, so the target is left null and the values at
    // zero.
    void m_fn_vAttack(int _iIndex) { m_fn_roRider(_iIndex).m_fn_vSetAction(eAI_Action_Attack, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); }
    IRS2_CPeloton& m_fn_roGroup(const std::vector<int>& _vecRiders, int _iPlaceToPeloton, int _iIndex)
    {
        return m_oField.m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton, _iIndex);
    }
    int m_fn_iTryAttack(int _iIndex, bool _bMark)
    {
        // The percentage window spans far more than the whole race and the mask admits sensations
        // 0 to 7. The -1 is a lower bound that also lets everything pass; raising it to 0.01 is
        // enough for a refusal at the start.
        return IRS2_fnRuleTryAttack(&m_fEffort, &m_poTarget, &m_fn_roRider(_iIndex), m_oField.m_poStrategy.get(), -1000.0f,
                                    1000.0f, 0xff, -1.0f, 1.0f, _bMark);
    }
    int m_fn_iTryCounter(int _iIndex, int _iComputerMask, float _fRange)
    {
        // The computer mask holds the leader types that make an attacker a valid reference, and
        // the range is the greatest distance to him.
        return IRS2_fnRuleTryCounterAttack(&m_fEffort, m_oField.m_poStrategy.get(), &m_fn_roRider(_iIndex), &m_poTarget, -1000.0f,
                                           1000.0f, 0xff, -1.0f, 1.0f, 0, _iComputerMask, _fRange, true);
    }
    int m_fn_iTrainReturn(int _iIndex)
    {
        // The 30 is the lock in seconds, and 0.7 and 1.3 are the low and high effort factors.
        return IRS2_fnRuleTrainReturn(&m_poTarget, ZONE_MASK_FLAT | ZONE_MASK_CLIMB, m_oField.m_poStrategy.get(), &m_fn_roRider(_iIndex),
                                      &m_fEffort, 30.0f, 1000.0f, 50000.0f, 1.0f, 2.0f, 10.0f, 60.0f, 0.7f, 1.3f);
    }

    static constexpr int s_iNumRiders = 6;
    // Declared before the field, the reports are built first and destroyed last, so they outlive
    // everything the field does.
    CRaceReports m_oReports;
    CTacticsField m_oField{s_iNumRiders};
    IRS2_CTeam m_oOther;
    float m_fEffort = 0.0f;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
};

TEST_F(RuleTestsTest, TheSelectionKeepsRaceOrderWithinItsPlacesMasksAndCapacity)
{
    // Riders 1 and 5 do not attack, so the search must pass over rider 1 even when his place lies
    // in the range.
    for (const int i : {0, 2, 3, 4})
        m_fn_vAttack(i);
    // All cases share these four slots without clearing them, so only the first iCount entries are
    // meaningful after a call. No case may ask for a capacity above 4.
    IRS2_CAbstractCyclist* apoFound[4] = {};
    const IRS2_tdActionMask uAttack = IRS2_fnActionBit(eAI_Action_Attack);
    struct SCase
    {
        int m_iFirst, m_iEnd, m_iTeamMask, m_iControlMask, m_iCapacity;
        std::vector<int> m_vecExpected;
    };
    // Teams are judged from rider 5, so 3 and 4 are his own and 0 and 2 are opponents. The end
    // place is exclusive: 1 to 4 finds 2 and 3 but not 4. An empty or reversed range finds nobody,
    // and a capacity of 2 keeps the two who are furthest ahead.
    const SCase aoCases[] = {
        {0, 6, IRS2_SELECT_OTHER_TEAMS | IRS2_SELECT_SAME_TEAM, IRS2_SELECT_ANY, 4, {0, 2, 3, 4}},
        {0, 6, IRS2_SELECT_OTHER_TEAMS, IRS2_SELECT_ANY, 4, {0, 2}},
        {0, 6, IRS2_SELECT_SAME_TEAM, IRS2_SELECT_ANY, 4, {3, 4}},
        {0, 6, IRS2_SELECT_OTHER_TEAMS | IRS2_SELECT_SAME_TEAM, IRS2_SELECT_PLAYER, 4, {}},
        {1, 4, IRS2_SELECT_OTHER_TEAMS | IRS2_SELECT_SAME_TEAM, IRS2_SELECT_COMPUTER, 4, {2, 3}},
        {0, 6, IRS2_SELECT_OTHER_TEAMS | IRS2_SELECT_SAME_TEAM, IRS2_SELECT_ANY, 2, {0, 2}},
        {4, 4, IRS2_SELECT_OTHER_TEAMS | IRS2_SELECT_SAME_TEAM, IRS2_SELECT_ANY, 4, {}},
        {5, 2, IRS2_SELECT_OTHER_TEAMS | IRS2_SELECT_SAME_TEAM, IRS2_SELECT_ANY, 4, {}},
    };
    for (const SCase& c : aoCases)
    {
        // The count goes in as the capacity of the array and comes back as the number of riders
        // found, so it must be set again for each case.
        int iCount = c.m_iCapacity;
        IRS2_fnSelectAttackersAhead(c.m_iFirst, c.m_iEnd, uAttack, c.m_iTeamMask, c.m_iControlMask, &m_fn_roRider(5), apoFound, &iCount);
        // The field's rider IDs start at 100, and taking that off gives back the index used in the
        // expected lists.
        std::vector<int> vecFound;
        for (int i = 0; i < iCount; ++i)
            vecFound.push_back(apoFound[i]->m_fn_iGetID() - 100);
        EXPECT_EQ(vecFound, c.m_vecExpected) << c.m_iFirst << ".." << c.m_iEnd << " team " << c.m_iTeamMask << " control " << c.m_iControlMask;
    }
}

TEST_F(RuleTestsTest, ASecondAttackOfOneTeamInAGroupIsRefusedOnceTheFirstIsMarked)
{
    IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 3, 4, 5}, 0, 0);
    EXPECT_EQ(m_fn_iTryAttack(3, false), eAI_Tactic_Attack);
    EXPECT_EQ(m_fn_iTryAttack(4, false), eAI_Tactic_Attack) << "an unmarked attack leaves the team free";
    // Marking is what records the attack with the group and uses up the team's turn. The count of
    // 1 below shows that the two unmarked attacks left no trace.
    EXPECT_EQ(m_fn_iTryAttack(3, true), eAI_Tactic_Attack);
    EXPECT_EQ(m_fEffort, 1.0f);
    EXPECT_EQ(m_poTarget, nullptr);
    EXPECT_EQ(roGroup.m_iNumAttackers, 1);
    EXPECT_EQ(m_fn_roRider(3).m_fn_fGetAttackTimer(), 5.0f);
    // Rider 4 is refused because rider 3, of the same team, is already marked. The budget is not
    // the cause, as one attack is well below it.
    EXPECT_EQ(m_fn_iTryAttack(4, true), eAI_Tactic_NotInitialized);
    EXPECT_EQ(m_fn_iTryAttack(0, true), eAI_Tactic_Attack) << "the other team may still attack";
    EXPECT_EQ(roGroup.m_iNumAttackers, 2);
}

TEST_F(RuleTestsTest, TheAttackTestKeepsToItsWindowsAndTheGroupsBudget)
{
    IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 3, 4, 5}, 0, 0);
    const float p = m_fn_roRider(3).m_fn_fGetRacePercentage();
    IRS2_CNormalStrategy* poStrategy = m_oField.m_poStrategy.get();
    IRS2_CAbstractCyclist* poRider = &m_fn_roRider(3);
    // The three refusals each narrow one condition and leave the rest open. Here the window opens
    // one percentage point after the rider's present place in the race.
    EXPECT_EQ(IRS2_fnRuleTryAttack(&m_fEffort, &m_poTarget, poRider, poStrategy, p + 1.0f, 1000.0f, 0xff, -1.0f, 1.0f, false),
              eAI_Tactic_NotInitialized);
    EXPECT_EQ(IRS2_fnRuleTryAttack(&m_fEffort, &m_poTarget, poRider, poStrategy, -1000.0f, 1000.0f, 0xff, 0.01f, 1.0f, false),
              eAI_Tactic_NotInitialized);
    // The inverted mask admits every sensation except the one the rider has now.
    EXPECT_EQ(IRS2_fnRuleTryAttack(&m_fEffort, &m_poTarget, poRider, poStrategy, -1000.0f, 1000.0f,
                                   ~(1 << m_fn_roRider(3).m_fn_iGetSensation()), -1.0f, 1.0f, false),
              eAI_Tactic_NotInitialized);
    // Attacks of other teams beyond the budget (factor 0: one attack early in the race).
    m_oField.m_poStrategy->m_fn_vSetAttackFactor(0.0f);
    // The attackers marked here ride for the other team, so the rule of one attack per team cannot
    // cause the refusal. Rider 3 is turned down only when the count exceeds the budget: 1 against
    // 1 passes, 2 against 1 does not.
    roGroup.m_fn_vMarkAttacker(&m_fn_roRider(0));
    EXPECT_EQ(m_fn_iTryAttack(3, false), eAI_Tactic_Attack) << "one attack under way is within a budget of one";
    roGroup.m_fn_vMarkAttacker(&m_fn_roRider(1));
    EXPECT_EQ(m_fn_iTryAttack(3, false), eAI_Tactic_NotInitialized);
}

TEST_F(RuleTestsTest, ACounterNeedsAMatchingReferenceStrictlyAheadWithinRangeAndTargetsTheNearestAttacker)
{
    // Rider 0 (farther) holds the mask's leader type, rider 1 (nearer) does not.
    m_fn_roRider(0).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
    // Giving the nearer attacker a different type separates the two roles: rider 0 must serve as
    // the reference, while rider 1 becomes the target.
    m_fn_roRider(1).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Sprinter);
    m_fn_vAttack(0);
    m_fn_vAttack(1);
    m_fn_roGroup({0, 1, 2, 3, 4, 5}, 0, 0);
    const int iMask = 1 << eLeaderType_Leader;
    // Rider 4 is 80 m behind rider 0 and 60 m behind rider 1.
    EXPECT_EQ(m_fn_iTryCounter(4, iMask, 70.0f), eAI_Tactic_NotInitialized) << "the range is measured to the matching attacker";
    // An empty mask matches no leader type, so even a range that covers both attackers does not
    // help.
    EXPECT_EQ(m_fn_iTryCounter(4, 0, 200.0f), eAI_Tactic_NotInitialized) << "no attacker matches";
    // The reference is 600 - 520 = 80 m ahead, just inside 80.5. The target is nevertheless rider
    // 1 at 60 m, since the mask decides whether to counter and not whom to follow.
    EXPECT_EQ(m_fn_iTryCounter(4, iMask, 80.5f), eAI_Tactic_AttackCounter);
    EXPECT_EQ(m_poTarget, &m_fn_roRider(1));
    EXPECT_EQ(m_fEffort, 1.0f);
    EXPECT_TRUE(m_fn_roRider(4).m_fn_bIsAttacking());
}

TEST_F(RuleTestsTest, ACounterReferenceLevelWithTheRiderIsRefused)
{
    m_fn_roRider(0).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
    m_fn_vAttack(0);
    m_fn_roGroup({0, 1, 2, 3, 4, 5}, 0, 0);
    // Still ahead in the race order, but level on the road.
    m_fn_roRider(0).m_fn_vSetSplineActorPosition(m_fn_roRider(3).m_fn_fGetSplinePosition());
    // The field is not sorted again after the move, so rider 0 keeps his place ahead while both
    // ride at 540. A distance of 0 is refused however large the range is.
    EXPECT_EQ(m_fn_iTryCounter(3, 1 << eLeaderType_Leader, 500.0f), eAI_Tactic_NotInitialized);
    // Half a metre is enough to count as ahead, which shows that the limit is strict and has no
    // margin.
    m_fn_roRider(0).m_fn_vSetSplineActorPosition(m_fn_roRider(3).m_fn_fGetSplinePosition() + 0.5f);
    EXPECT_EQ(m_fn_iTryCounter(3, 1 << eLeaderType_Leader, 500.0f), eAI_Tactic_AttackCounter);
    EXPECT_EQ(m_poTarget, &m_fn_roRider(0));
}

TEST_F(RuleTestsTest, ATrainReturnAskedByTheHeadGroupDeclinesAndLocksNothing)
{
    // Rider 4's strategic group gives the first call a led group behind the head group, so the
    // refusal does not come from a lack of leaders in the field.
    IRS2_CStrategicGroup* poGroup = m_oField.m_oTeam.m_fn_poGetStrategicGroup(0);
    poGroup->m_fn_vSetLeader(&m_fn_roRider(4).m_fn_roGetStrategicGroupMember());
    m_fn_roGroup({0, 1}, 1, 0);
    m_fn_roGroup({2, 3, 4, 5}, 0, 1);
    EXPECT_EQ(m_fn_iTrainReturn(0), eAI_Tactic_NotInitialized);

    // Now the only strategic group with a leader is that of the asking rider, in the head group.
    // This is the group that would be locked by mistake, so its lock is checked as well as the
    // answer.
    poGroup->m_fn_vClear();
    IRS2_CStrategicGroup* poHeadGroup = m_oOther.m_fn_poGetStrategicGroup(0);
    poHeadGroup->m_fn_vSetLeader(&m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
    EXPECT_EQ(m_fn_iTrainReturn(0), eAI_Tactic_NotInitialized);
    EXPECT_FALSE(poHeadGroup->m_fn_bIsLocked());
    EXPECT_EQ(m_poTarget, nullptr);

    // The same request from the group behind is accepted, which shows that the earlier refusals
    // came from the rider's place at the head and not from the arguments.
    poGroup->m_fn_vSetLeader(&m_fn_roRider(4).m_fn_roGetStrategicGroupMember());
    EXPECT_EQ(m_fn_iTrainReturn(4), eAI_Tactic_TrainReturn);
    EXPECT_TRUE(poGroup->m_fn_bIsLocked());
    EXPECT_EQ(poGroup->m_fn_iGetLockTime(), 6) << "30 s in 5-second steps";
    // Near the finish with no gap yet: the low value.
    EXPECT_FLOAT_EQ(m_fEffort, 0.7f);
}

TEST_F(RuleTestsTest, AnEscapeIsEstablishedOnlyAtTheHeadAheadOfThePeloton)
{
    m_fn_roGroup({0, 1}, 1, 0);
    m_fn_roGroup({2, 3, 4, 5}, 0, 1);
    // No time has passed: the peloton is not 7 s behind.
    EXPECT_FALSE(IRS2_fnIsEscapeEstablished(&m_fn_roRider(0), m_oField.m_poStrategy.get()));
    // Rider 3 is in the main group himself, so he has no peloton behind him to be ahead of.
    EXPECT_FALSE(IRS2_fnIsEscapeEstablished(&m_fn_roRider(3), m_oField.m_poStrategy.get()));
}

TEST_F(RuleTestsTest, NoGapGivesAnInfiniteTimeRatioWhileRoadIsLeft)
{
    // The clock has not moved, so the time gap between the two riders is zero and dividing by it
    // gives infinity.
    const float fRatio = IRS2_fnGetTimeRatio(&m_fn_roRider(3), &m_fn_roRider(0));
    EXPECT_TRUE(std::isinf(fRatio));
    // The infinity test accepts both signs, so this comparison is what proves the ratio is
    // positive.
    EXPECT_GT(fRatio, 0.9f);
}

} // namespace
