// The order controllers: the set's selection, how long orders stand, the target and capability
// checks, giving up, following a pilote, the salute, the time-trial controllers and bad orders.
#include "TacticsTestSupport.h"

#include "race/tactics/common/CyclistInterfaces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One tick in seconds; 10 s of orders are 500 updates.
constexpr float DT = 0.02f;

class OrdersTest : public ::testing::Test
{
protected:
    // Riders 0..2 ride in one group, 1 ahead of 0 and 2 behind; rider 3 rides in a group
    // ahead. Rider 0 is the player's; the arrival lies at 1900.
    void SetUp() override
    {
        // The gaps matter to the target checks: from rider 0 at 100, rider 1 is 10 ahead and rider
        // 2 is 10 behind, while rider 3 at 300 is ahead but in another group.
        const float afPositions[] = {100.0f, 110.0f, 90.0f, 300.0f};
        for (int i = 0; i < 4; ++i)
            m_oField.m_fn_roRider(i).m_fn_vSetSplineActorPosition(afPositions[i]);
        m_oField.m_oManager.m_fn_roAddGroup({3}, 1);
        m_oField.m_oManager.m_fn_roAddGroup({1, 0, 2}, 0);
        m_oField.m_poRace->m_fn_vSetCheckpoints({{1900.0f, 20}}); // a flat finish, zone 300
        for (int i = 0; i < 4; ++i)
            m_oField.m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
        m_oField.m_fn_vGiveToPlayer(0);
    }
    IRS2_CNormalCyclist& m_fn_roRider() { return m_oField.m_fn_roRider(0); }
    IRS2_CCyclistInterfaceSet& m_fn_roSet()
    {
        // A cast to a reference throws std::bad_cast on a wrong type instead of giving null, so a
        // rider with other controllers fails the test at once.
        return dynamic_cast<IRS2_CCyclistInterfaceSet&>(m_fn_roRider().m_fn_roGetOrderControllers());
    }
    IRS2_CIndividualOrderInterface& m_fn_roOrders() { return m_fn_roSet().m_fn_roGetIndividualOrder(); }
    void m_fn_vOrder(int _eOrder, int _iTarget = 0, float _fValue = 0.0f)
    {
        // Orders enter through the set, as a player's would, and the set hands them to its active
        // controller. The target is a rider's index; orders that need none leave it at 0.
        m_fn_roSet().m_fn_vOnOrder(IRS_eIndividualOrder, _eOrder, _iTarget, _fValue);
    }
    // Runs the controllers for a time, in steps.
    void m_fn_vRun(float _fTime)
    {
        // Adding 0.5 rounds to the nearest step: 29.9 / 0.02 may come out just under 1495 and
        // would otherwise lose a step. Timers still gather float error, so the tests stop 0.1 s
        // short of a limit and then pass it by 0.1 s. Only the controllers are updated, not the
        // rider's role, which is why most tests read the requested role.
        for (int i = 0; i < static_cast<int>(_fTime / DT + 0.5f); ++i)
            m_fn_roSet().m_fn_vUpdate(&m_fn_roRider(), DT);
    }

    CTacticsField m_oField{4};
};

} // namespace

TEST(OrderSelection, ButtonZeroSelectsTheControllerByRaceKind)
{
    // The fixture is not used because it gives rider 0 to the player; here the set must still be
    // in its first state, under the computer.
    CTacticsField oField(1);
    auto& roSet = dynamic_cast<IRS2_CCyclistInterfaceSet&>(oField.m_fn_roRider(0).m_fn_roGetOrderControllers());
    EXPECT_EQ(roSet.m_fn_poGetActive(), &roSet.m_fn_roGetComputer());
    EXPECT_TRUE(roSet.m_fn_bIsComputerControlled());
    struct SCase
    {
        int m_iOrder;
        int m_iTarget;
        IRS2_CCyclistInterface* m_poExpected;
    };
    // With button 0, order 0 hands the rider to a player's controller and the target names the
    // race kind: 2 and 3 have controllers of their own, while 1 and the unlisted 7 both get the
    // individual orders. Order 1 gives him back to the computer. That case stands last because the
    // check after the bad order expects the computer to be active still.
    const SCase aoCases[] = {{0, 2, &roSet.m_fn_roGetTimeTrial()},  {0, 3, &roSet.m_fn_roGetTeamTimeTrial()},
                             {0, 1, &roSet.m_fn_roGetIndividualOrder()}, {0, 7, &roSet.m_fn_roGetIndividualOrder()},
                             {1, 0, &roSet.m_fn_roGetComputer()}};
    for (const SCase& roCase : aoCases)
    {
        roSet.m_fn_vOnOrder(0, roCase.m_iOrder, roCase.m_iTarget, 0.0f);
        EXPECT_EQ(roSet.m_fn_poGetActive(), roCase.m_poExpected) << roCase.m_iOrder << " " << roCase.m_iTarget;
    }
    CRaceReports oReports;
    // Order 5 is no known selection: it is reported and the active controller stays.
    roSet.m_fn_vOnOrder(0, 5, 0, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("uncoded case!!"), 1u);
    EXPECT_EQ(roSet.m_fn_poGetActive(), &roSet.m_fn_roGetComputer());
    // The rider is attached to all four.
    EXPECT_FALSE(oField.m_fn_roRider(0).m_fn_bIsControllable());
    // Whether the rider can be controlled follows the active controller: not while the computer
    // has him, but again as soon as a player's controller is selected.
    roSet.m_fn_vOnOrder(0, 0, 1, 0.0f);
    EXPECT_TRUE(oField.m_fn_roRider(0).m_fn_bIsControllable());
}

TEST_F(OrdersTest, AnAttackLastsFortySecondsAndASecondOneChangesNothing)
{
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeRelay);
    m_fn_vOrder(IRS_eIndivOrderTypeAttack);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeAttack);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetPreviousOrder(), IRS_eIndivOrderTypeRelay);
    EXPECT_EQ(m_fn_roOrders().m_fn_fGetOrderTimer(), 40.0f);
    m_fn_vRun(10.0f);
    // Given with 30 s left, the second attack neither sets the timer back to 40 nor stores Attack
    // as the previous order. If it did the latter, the rider would fall back from one attack into
    // another instead of into Relay.
    m_fn_vOrder(IRS_eIndivOrderTypeAttack);
    EXPECT_NEAR(m_fn_roOrders().m_fn_fGetOrderTimer(), 30.0f, 0.01f);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetPreviousOrder(), IRS_eIndivOrderTypeRelay);
    // 10 + 29.9 s leaves 0.1 s of the 40, so the attack still stands; the next 0.2 s pass the end.
    m_fn_vRun(29.9f);
    EXPECT_EQ(m_fn_roSet().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeAttack);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_Attacker);
    m_fn_vRun(0.2f);
    EXPECT_EQ(m_fn_roSet().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeRelay);
    // Falling back uses up the stored order: Relay becomes current and the previous one is empty.
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetPreviousOrder(), IRS_eIndivOrderTypeNotInitialized);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_RelayRelayer);
    EXPECT_EQ(m_fn_roRider().m_fn_fGetEffortDuration(), 10.0f);
}

TEST_F(OrdersTest, DuringASupplyOnlyEffortAndAggressivenessPass)
{
    // The order takes a supply as soon as it is given, before any update: 3 are set and 2 are
    // left.
    m_oField.m_fn_roPhysio(0).m_fn_vSetEnergy(3.0f, ePhysioEnergy_Supplies);
    m_fn_vOrder(IRS_eIndivOrderTypeSupply);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeSupply);
    EXPECT_EQ(m_fn_roOrders().m_fn_fGetOrderTimer(), 8.0f);
    EXPECT_EQ(m_oField.m_fn_roPhysio(0).m_fn_iGetValue(8), 2);
    // These three are dropped, not queued: once the supply is over, the rider is back in Relay.
    for (const int eOrder : {IRS_eIndivOrderTypeAttack, IRS_eIndivOrderTypeFreeEffort, IRS_eIndivOrderTypeInfiniteRelay})
    {
        m_fn_vOrder(eOrder);
        EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeSupply) << eOrder;
    }
    m_fn_vOrder(IRS_eIndivOrderTypeEffort, 0, 30.0f);
    // Aggressiveness is kept as a whole number and cut, not rounded: 4.7 gives 4.
    m_fn_vOrder(IRS_eIndivOrderTypeAggressiveness, 0, 4.7f);
    EXPECT_EQ(m_fn_roOrders().m_fn_fGetEffortLevel(), 30.0f);
    EXPECT_EQ(m_fn_roRider().m_fn_iGetAggressiveness(), 4);
    // While it eats the rider rides the previous order.
    m_fn_vRun(1.0f);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_RelayRelayer);
    // 1.0 + 7.1 s is just past the 8 s a supply lasts, so the order from before it returns.
    m_fn_vRun(7.1f);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeRelay);
    // With no supply left the order is refused.
    m_oField.m_fn_roPhysio(0).m_fn_vSetEnergy(0.0f, ePhysioEnergy_Supplies);
    m_fn_vRun(13.0f);
    m_fn_vOrder(IRS_eIndivOrderTypeSupply);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeRelay);
}

TEST_F(OrdersTest, ACounterAttackNeedsARiderAheadInTheGroup)
{
    struct SCase
    {
        int m_iTarget;
        bool m_bAccepted;
    };
    // Behind, in another group, the rider himself, then ahead in the group.
    for (const SCase& roCase : {SCase{2, false}, SCase{3, false}, SCase{0, false}, SCase{1, true}})
    {
        m_fn_vOrder(IRS_eIndivOrderTypeAttackCounter, roCase.m_iTarget);
        EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder() == IRS_eIndivOrderTypeAttackCounter, roCase.m_bAccepted)
            << roCase.m_iTarget;
        EXPECT_EQ(m_fn_roOrders().m_fn_poGetTargetCyclist(), roCase.m_bAccepted ? &m_oField.m_fn_roRider(1) : nullptr);
    }
    // The order only stores its target; the role and its target reach the rider at the next
    // update.
    m_fn_vRun(DT);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_AttackCounter);
    EXPECT_EQ(m_fn_roRider().m_fn_poGetRoleTarget(), &m_oField.m_fn_roRider(1));
}

TEST_F(OrdersTest, ARiderAtAnEffortBelowTwoGivesUpInFreeEffort)
{
    m_fn_vOrder(IRS_eIndivOrderTypeFreeEffort);
    // Effort is a setting beside the order, so FreeEffort stays the current order while the level
    // drops to 1.
    m_fn_vOrder(IRS_eIndivOrderTypeEffort, 0, 1.0f);
    // The first countdown is 15 s: at 14.9 s the rider still rides his free effort, at 15.1 s he
    // has given up and his power is 0.
    m_fn_vRun(14.9f);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_FreeEffort);
    m_fn_vRun(0.2f);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_WFB);
    EXPECT_EQ(m_fn_roRider().m_fn_fGetEffortPower(), 0.0f);

    // Once he picks up again, the next time takes 10 s.
    m_fn_vOrder(IRS_eIndivOrderTypeEffort, 0, 50.0f);
    // One update is needed for the controller to see the new level; it brings the role back and
    // sets the countdown to 10 s. Lowering the effort before that update would hide the recovery.
    m_fn_vRun(DT);
    EXPECT_EQ(m_fn_roOrders().m_fn_fGetWithdrawalCountdown(), 10.0f);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_FreeEffort);
    m_fn_vOrder(IRS_eIndivOrderTypeEffort, 0, 1.5f);
    // The same check against the shorter countdown: he still rides at 9.9 s and gives up at 10.1
    // s. The level of 1.5 shows that he need not be at 1 for it.
    m_fn_vRun(9.9f);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_FreeEffort);
    m_fn_vRun(0.2f);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_WFB);
}

TEST_F(OrdersTest, FollowingASprintingPiloteBecomesSprintAndFollow)
{
    // Within four sprint zones of the line.
    for (int i = 0; i < 3; ++i)
        m_oField.m_fn_roRider(i).m_fn_vSetSplineActorPosition(m_oField.m_fn_roRider(i).m_fn_fGetSplinePosition() + 1000.0f);
    IRS2_CNormalCyclist& roPilote = m_oField.m_fn_roRider(1);
    m_fn_vOrder(IRS_eIndivOrderTypeFollowPilote, 1);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeFollowPilote);
    // The links are made by the order itself, before any update, and on both riders: the follower
    // names his pilote twice, as the actual and the wanted one, and the pilote names his follower.
    EXPECT_EQ(m_fn_roRider().m_fn_poGetCyclistProperty(ePropertyType_Pilote), &roPilote);
    EXPECT_EQ(m_fn_roRider().m_fn_poGetCyclistProperty(ePropertyType_WantedPilote), &roPilote);
    EXPECT_EQ(roPilote.m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter), &m_fn_roRider());
    m_fn_vRun(DT);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_FollowPilote);
    EXPECT_EQ(m_fn_roRider().m_fn_poGetRoleTarget(), &roPilote);

    // The pilote's role has to be current, not just requested, before the controllers run. The
    // rider's next update then finds him sprinting and changes the order without a new one from
    // the player.
    roPilote.m_fn_bSetRole(eAI_Role_Sprinter, nullptr, 100.0f, IRS2_CYCLIST_FOREVER, 1.0f);
    roPilote.m_fn_vUpdateRole(DT);
    m_fn_vRun(DT);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeSprintAndFollow);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_SprintAndFollow);
    EXPECT_EQ(m_fn_roRider().m_fn_poGetRoleTarget(), &roPilote);

    // An attack takes the rider out of the train.
    m_fn_vOrder(IRS_eIndivOrderTypeAttack);
    // All three links must go together; one left on either side would keep a rider tied to a train
    // that no longer exists.
    EXPECT_EQ(m_fn_roRider().m_fn_poGetCyclistProperty(ePropertyType_Pilote), nullptr);
    EXPECT_EQ(m_fn_roRider().m_fn_poGetCyclistProperty(ePropertyType_WantedPilote), nullptr);
    EXPECT_EQ(roPilote.m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter), nullptr);
}

TEST_F(OrdersTest, ARaiseArmsOrderIsTakenOnlyCloseToTheLineAtTheHead)
{
    // The rider leads the race in the head group.
    m_oField.m_oManager.m_fn_roAddGroup({0}, 2);
    // Group 0 held rider 3, the head of the race. It is emptied and given rider 0, whose own group
    // pointer and place are then set by hand, since the group's list and the rider's fields are
    // written separately here.
    m_oField.m_oManager.m_fn_poGetGroup(0)->m_fn_vClear();
    m_oField.m_oManager.m_fn_poGetGroup(0)->m_fn_vAddCyclist(&m_fn_roRider());
    m_fn_roRider().m_fn_vSetGroup(m_oField.m_oManager.m_fn_poGetGroup(0), 2, 0);
    m_fn_roRider().m_fn_vSetPlace(0);
    // 1840 is 60 from the line at 1900 and too early, though the rider is first in the head group.
    // At 1860 he is 40 from it and the same order is taken, so the limit lies between the two.
    m_fn_roRider().m_fn_vSetSplineActorPosition(1840.0f);
    m_fn_vOrder(IRS_eIndivOrderTypeRaiseArms3);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeRelay);
    EXPECT_EQ(m_fn_roRider().m_fn_iGetSaluting(), 0);

    m_fn_roRider().m_fn_vSetSplineActorPosition(1860.0f);
    m_fn_vOrder(IRS_eIndivOrderTypeRaiseArms3);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeRaiseArms3);
    EXPECT_EQ(m_fn_roRider().m_fn_iGetSaluting(), 1);
    EXPECT_EQ(m_fn_roRider().m_fn_iGetNetAction(), eNetAction_OrderRaiseArms3);
    // The salute ends the rider's orders; he rides on as before.
    m_fn_vRun(5.0f);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeRaiseArms3);
    m_fn_vOrder(IRS_eIndivOrderTypeAttack);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeRaiseArms3);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRequestedRole(), eAI_Role_RelayRelayer);
}

TEST_F(OrdersTest, APlayersAttackChangesTheRoleWithinTheTick)
{
    // He starts as a Follower so that the change to Attacker can be seen in the current role, not
    // only in the requested one.
    m_fn_roRider().m_fn_bSetRole(eAI_Role_Follower, nullptr, 50.0f, IRS2_CYCLIST_FOREVER, 1.0f);
    m_fn_roRider().m_fn_vUpdateRole(DT);
    // The selection is a bit mask of the team's riders, so 1 means rider 0. The calls then follow
    // the order within a tick: order, controllers, role. Updating the role before the controllers
    // would leave him a Follower until the next tick.
    IRS2_fnGiveIndividualOrder(&m_oField.m_oTeam, 1, IRS_eIndividualOrder, IRS_eIndivOrderTypeAttack, 0, 0.0f);
    m_fn_roRider().m_fn_roGetOrderControllers().m_fn_vUpdate(&m_fn_roRider(), DT);
    m_fn_roRider().m_fn_vUpdateRole(DT);
    EXPECT_EQ(m_fn_roRider().m_fn_eGetRole(), eAI_Role_Attacker);
    EXPECT_EQ(m_fn_roRider().m_fn_iGetNetAction(), eNetAction_OrderAttack);
}

TEST_F(OrdersTest, BadOrdersAreReportedAndChangeNothing)
{
    CRaceReports oReports;
    // One value below the range, the first one past its end and one far outside: each must be
    // reported once, so that a bad order never serves as an index unnoticed.
    for (const int eOrder : {-1, static_cast<int>(IRS_eIndivOrderTypeNumber), 1000})
        m_fn_vOrder(eOrder);
    EXPECT_EQ(oReports.m_fn_uiCount("fucked order"), 3u);
    // Targets outside the race.
    for (const int iTarget : {-1, 4, 200})
    {
        m_fn_vOrder(IRS_eIndivOrderTypeAttackCounter, iTarget);
        EXPECT_EQ(oReports.m_fn_uiCount("order target " + std::to_string(iTarget) + " is no rider of the race"), 1u);
    }
    // Button 2 draws a report, and the Attack it carries is the current order afterwards. The
    // selections below are checked against that Attack: a FreeEffort that got through would
    // replace it.
    m_fn_roSet().m_fn_vOnOrder(2, IRS_eIndivOrderTypeAttack, 0, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("not a valid order"), 1u);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeAttack);
    // A selection naming riders the team does not have.
    IRS2_fnGiveIndividualOrder(&m_oField.m_oTeam, 0x30, IRS_eIndividualOrder, IRS_eIndivOrderTypeFreeEffort, 0, 0.0f);
    // Bit 31 is the sign bit, so the selection arrives as a negative int; the report must still
    // show it as 0x80000000.
    IRS2_fnGiveIndividualOrder(&m_oField.m_oTeam, static_cast<int>(0x80000000u), IRS_eIndividualOrder,
                               IRS_eIndivOrderTypeFreeEffort, 0, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("the order's selection 0x30 names no rider of the team at 0x30"), 1u);
    EXPECT_EQ(oReports.m_fn_uiCount("the order's selection 0x80000000 names no rider of the team at 0x80000000"), 1u);
    EXPECT_EQ(m_fn_roOrders().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeAttack);
    // Nobody selected: nothing to say.
    const std::size_t uiReports = oReports.m_fn_uiCountAll();
    IRS2_fnGiveIndividualOrder(&m_oField.m_oTeam, 0, IRS_eIndividualOrder, IRS_eIndivOrderTypeFreeEffort, 0, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), uiReports);
}

TEST(TimeTrialOrders, EffortOrTheAutomaticPace)
{
    CTacticsField oField(1);
    IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(0);
    auto& roSet = dynamic_cast<IRS2_CCyclistInterfaceSet&>(roRider.m_fn_roGetOrderControllers());
    roSet.m_fn_vOnOrder(0, 0, IRS2_eRaceKind_TimeTrial, 0.0f);
    IRS2_CTimeTrialInterface& roTimeTrial = roSet.m_fn_roGetTimeTrial();
    EXPECT_EQ(roTimeTrial.m_fn_bIsAutomatic(), 1);
    // Nothing before the start.
    roSet.m_fn_vUpdate(&roRider, DT);
    EXPECT_EQ(roRider.m_fn_eGetRequestedRole(), eAI_Role_WaitingForStartRace);
    roRider.m_fn_bSetRole(eAI_Role_Follower, nullptr, 50.0f, IRS2_CYCLIST_FOREVER, 1.0f);
    roRider.m_fn_vUpdateRole(DT);
    // Moving the effort slider switches the automatic pace off; RegimeAuto switches it on again.
    roSet.m_fn_vOnOrder(IRS_eIndividualOrder, IRS_eIndivOrderTypeEffort, 0, 80.0f);
    EXPECT_EQ(roTimeTrial.m_fn_bIsAutomatic(), 0);
    roSet.m_fn_vUpdate(&roRider, DT);
    EXPECT_EQ(roRider.m_fn_eGetRequestedRole(), eAI_Role_TimeTrial);
    // The slider reaches the rider through his own slider-to-power curve.
    EXPECT_EQ(roRider.m_fn_fGetEffortPower(), roRider.m_fn_fGetPowerForSlider(80.0f));
    roSet.m_fn_vOnOrder(IRS_eIndividualOrder, IRS_eIndivOrderTypeRegimeAuto, 0, 0.0f);
    EXPECT_EQ(roTimeTrial.m_fn_bIsAutomatic(), 1);
    // The automatic pace: full power for a fresh rider at the start, less for one who has
    // eaten more than the race done allows.
    roRider.m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition());
    roSet.m_fn_vUpdate(&roRider, DT);
    EXPECT_EQ(roRider.m_fn_eGetRequestedRole(), eAI_Role_TimeTrial);
    EXPECT_EQ(roRider.m_fn_fGetEffortPower(), 100.0f);
    oField.m_fn_roPhysio(0).m_fn_vSetReserves(0.0f, 1.0f, 1.0f);
    roSet.m_fn_vUpdate(&roRider, DT);
    EXPECT_LT(roRider.m_fn_fGetEffortPower(), 100.0f);
    EXPECT_EQ(roRider.m_fn_fGetEffortPower(), IRS2_fnGetPacingPower(&roRider));
    CRaceReports oReports;
    // Individual orders this controller does not know are reported by name.
    roSet.m_fn_vOnOrder(IRS_eIndividualOrder, IRS_eIndivOrderTypeAttack, 0, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("order IRS_eIndivOrderTypeAttack not implemented in this mode"), 1u);
}

TEST(TeamTimeTrialOrders, RelaysAndTheirDuration)
{
    CTacticsField oField(1);
    IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(0);
    auto& roSet = dynamic_cast<IRS2_CCyclistInterfaceSet&>(roRider.m_fn_roGetOrderControllers());
    roSet.m_fn_vOnOrder(0, 0, IRS2_eRaceKind_TeamTimeTrial, 0.0f);
    // A relay order acts on the rider at once, without an update, whereas duration and effort are
    // kept by the controller until the update further down.
    roSet.m_fn_vOnOrder(IRS_eIndividualOrder, IRS_eIndivOrderTypeTakeRelay, 0, 0.0f);
    EXPECT_EQ(roRider.m_fn_iGetProperty(ePropertyType_TeamTTRelayer), 1);
    roSet.m_fn_vOnOrder(IRS_eIndividualOrder, IRS_eIndivOrderTypeLeaveRelay, 1, 0.0f);
    EXPECT_EQ(roRider.m_fn_eGetAction(), eAI_Action_RelayAscend);
    roSet.m_fn_vOnOrder(IRS_eIndividualOrder, IRS_eIndivOrderTypeRelayDuration, 0, 25.0f);
    roSet.m_fn_vOnOrder(IRS_eIndividualOrder, IRS_eIndivOrderTypeEffort, 0, 75.0f);
    // As in the time trial, the rider must be past waiting for the start before an update can
    // request his role.
    roRider.m_fn_bSetRole(eAI_Role_Follower, nullptr, 50.0f, IRS2_CYCLIST_FOREVER, 1.0f);
    roRider.m_fn_vUpdateRole(DT);
    roSet.m_fn_vUpdate(&roRider, DT);
    EXPECT_EQ(roRider.m_fn_eGetRequestedRole(), eAI_Role_TeamTimeTrial);
    // The effort reaches the rider as it was ordered, 75 for 75, and the relay duration of 25
    // becomes the duration of that effort.
    EXPECT_EQ(roRider.m_fn_fGetEffortPower(), 75.0f);
    EXPECT_EQ(roRider.m_fn_fGetEffortDuration(), 25.0f);
    EXPECT_EQ(roRider.m_fn_iGetProperty(ePropertyType_TeamTTRelayer), 1);
    CRaceReports oReports;
    roSet.m_fn_vOnOrder(IRS_eIndividualOrder, IRS_eIndivOrderTypeSprint, 0, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("order IRS_eIndivOrderTypeSprint not implemented in this mode"), 1u);
    // Targets 0 and 1 were accepted above; 7 is reported and the relayer property stays as it was.
    roSet.m_fn_vOnOrder(IRS_eIndividualOrder, IRS_eIndivOrderTypeTakeRelay, 7, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("relay order with target 7"), 1u);
    EXPECT_EQ(roRider.m_fn_iGetProperty(ePropertyType_TeamTTRelayer), 1);
}
