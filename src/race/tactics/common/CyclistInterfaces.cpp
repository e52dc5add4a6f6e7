// The order controllers: what each accepts, how an order lasts, and the role it gives.
#include "race/tactics/common/CyclistInterfaces.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "race/common/AITypes.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "stage/RaceSpline.h"

namespace {

// The order value itself is the index here, so the entries must stand in the sequence of the enum.
// The array takes its size from IRS_eIndivOrderTypeNumber: one name too few compiles and leaves a
// null pointer at the end, which IRS2_fnGetOrderName would hand to its caller.
const char* const g_aszOrderNames[IRS_eIndivOrderTypeNumber] = {
    "IRS_eIndivOrderTypeAttack",          "IRS_eIndivOrderTypeAttackCounter",   "IRS_eIndivOrderTypeSprint",
    "IRS_eIndivOrderTypeSprintAndFollow", "IRS_eIndivOrderTypeRelay",           "IRS_eIndivOrderTypeInfiniteRelay",
    "IRS_eIndivOrderTypeSupply",          "IRS_eIndivOrderTypeEffort",          "IRS_eIndivOrderTypeAttackPosition",
    "IRS_eIndivOrderTypeFreeEffort",      "IRS_eIndivOrderTypeRegimeAuto",      "IRS_eIndivOrderTypeCantFollow",
    "IRS_eIndivOrderTypeTakeRelay",       "IRS_eIndivOrderTypeLeaveRelay",      "IRS_eIndivOrderTypeRelayDuration",
    "IRS_eIndivOrderTypeRelayType",       "IRS_eIndivOrderTypeRelaySpeed",      "IRS_eIndivOrderTypeFollowPilote",
    "IRS_eIndivOrderTypeProtectCyclist",  "IRS_eIndivOrderTypeAggressiveness",  "IRS_eIndivOrderTypeRaiseArms1",
    "IRS_eIndivOrderTypeRaiseArms2",      "IRS_eIndivOrderTypeRaiseArms3",      "IRS_eIndivOrderTypeRaiseArms4",
    "IRS_eIndivOrderTypeRaiseArms5",      "IRS_eIndivOrderTypeRaiseArms6",      "IRS_eIndivOrderTypeRaiseArms7",
    "IRS_eIndivOrderTypeNotInitialized",
};

// How long an order stands before the previous one returns, in seconds.
constexpr float ORDER_ATTACK_TIME = 40.0f;
constexpr float ORDER_SUPPLY_TIME = 8.0f;
// For an order that is not timed, this second gives nothing back: when it is over the timer stops
// and the order stands. Its use is in m_fn_vSetCurrentOrder, where an order replaced within its
// first second is not remembered as the previous one.
constexpr float ORDER_DEFAULT_TIME = 1.0f;
// A rider who gives up: how long at an effort below the threshold in free effort, the first
// time and afterwards.
constexpr float ORDER_GIVE_UP_EFFORT = 2.0f;
// The countdown starts again from this value on each update where the rider is not in free effort
// below the threshold.
constexpr float ORDER_GIVE_UP_TIME = 10.0f;
// A fixed relay's duration.
constexpr float ORDER_RELAY_TIME = 10.0f;
// A salute: the line less than this ahead, among the first places of the race.
constexpr float ORDER_SALUTE_DISTANCE = 50.0f;
// Places count from 0, so 3 admits the places 0, 1 and 2.
constexpr int ORDER_SALUTE_PLACES = 3;

// Called at the head of the order handlers, so that an out-of-range value such as -1 is reported
// and dropped before it can change any state.
bool fnIsValidOrder(int _eOrder)
{
    if (_eOrder >= 0 && _eOrder < IRS_eIndivOrderTypeNumber)
        return true;
    VZ_REPORT("0<=_iButtonState && _iButtonState<IRS_eIndivOrderTypeNumber", Basic_fnFormat("fucked order (%d)", _eOrder));
    return false;
}

// Takes the rider out of the train it follows: its pilote no longer has it behind.
void fnLeaveFollowChain(IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractCyclist* poPilote = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    // The link is cleared only while it still names this rider; if another rider has since come in
    // behind the pilote, his link must stay. The rider's own Pilote property is left for the
    // caller to reset or replace.
    if (poPilote && poPilote->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter) == _poCyclist)
        poPilote->m_fn_vSetProperty(ePropertyType_FollowingSprinter, static_cast<IRS2_CAbstractCyclist*>(nullptr));
}

// The orders that last a given time and then give the previous order back.
bool fnIsTimedOrder(int _eOrder)
{
    return _eOrder == IRS_eIndivOrderTypeAttack || _eOrder == IRS_eIndivOrderTypeAttackCounter ||
           _eOrder == IRS_eIndivOrderTypeSupply;
}

// Orders that need no target of their own and leave m_poTarget as it is. Supply must be among
// them: a rider who eats while protecting goes on with the protector's role, and m_fn_vGiveRole
// takes that role's target from m_poTarget.
bool fnKeepsTarget(int _eOrder)
{
    return _eOrder == IRS_eIndivOrderTypeSupply || _eOrder == IRS_eIndivOrderTypeEffort ||
           _eOrder == IRS_eIndivOrderTypeCantFollow || _eOrder == IRS_eIndivOrderTypeAggressiveness;
}

void fnReportNotInThisMode(int _eOrder)
{
    VZ_REPORT("falsex", Basic_fnFormat("order %s not implemented in this mode", IRS2_fnGetOrderName(_eOrder)));
}

// Both trial controllers stop before giving a role while this holds, otherwise their update would
// overwrite the waiting role.
bool fnIsWaitingForStart(const IRS2_CAbstractCyclist* _poCyclist)
{
    const int eRole = _poCyclist->m_fn_eGetRole();
    return eRole == eAI_Role_RaceNotStarted || eRole == eAI_Role_WaitingForStartRace;
}

} // namespace

// Takes any value: one outside the table gives "?", so the result can go straight into a message.
const char* IRS2_fnGetOrderName(int _eOrder)
{
    return (_eOrder >= 0 && _eOrder < IRS_eIndivOrderTypeNumber) ? g_aszOrderNames[_eOrder] : "?";
}

// Relies on the seven salutes being consecutive in the enum; an order inserted between them would
// count as a salute too.
bool IRS2_fnIsRaiseArmsOrder(int _eOrder)
{
    return _eOrder >= IRS_eIndivOrderTypeRaiseArms1 && _eOrder <= IRS_eIndivOrderTypeRaiseArms7;
}

// --- Road race -----------------------------------------------------------------------------------

IRS2_CAbstractCyclist* IRS2_CIndividualOrderInterface::m_fn_poFindTarget(int _iTarget) const
{
    IRS2_CAbstractRace* poRace = m_poCyclist->m_fn_poGetRace();
    IRS2_CAbstractCyclistManager* poManager = poRace ? poRace->m_fn_poGetCyclistManager() : nullptr;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    // The target comes as an index into the manager's riders, from 0 to the count less one. Any
    // other index, or a rider without race or manager, ends in a reported null, and the caller
    // then drops the order.
    if (poManager && _iTarget >= 0 && _iTarget < poManager->m_fn_iGetNumCyclists())
        poTarget = poManager->m_fn_poGetCyclist(_iTarget);
    VZ_CHECK(poTarget != nullptr, Basic_fnFormat("order target %d is no rider of the race", _iTarget));
    return poTarget;
}

// The group is tested for null first, because two riders without a group would otherwise compare
// as being in the same one. Level riders do not count as ahead.
bool IRS2_CIndividualOrderInterface::m_fn_bIsAheadInGroup(const IRS2_CAbstractCyclist* _poTarget) const
{
    return _poTarget && _poTarget != m_poCyclist && m_poCyclist->m_fn_poGetGroup() &&
           _poTarget->m_fn_poGetGroup() == m_poCyclist->m_fn_poGetGroup() &&
           _poTarget->m_fn_fGetSplinePosition() > m_poCyclist->m_fn_fGetSplinePosition();
}

// Applies the rules between rider and target that hold at the moment of the order. The target must
// not be null: the protection case reads it without a test.
bool IRS2_CIndividualOrderInterface::m_fn_bCheckTarget(int _eOrder, IRS2_CAbstractCyclist* _poTarget) const
{
    switch (_eOrder)
    {
    case IRS_eIndivOrderTypeAttackCounter:
    case IRS_eIndivOrderTypeFollowPilote:
        return m_fn_bIsAheadInGroup(_poTarget);
    // Besides sharing group and team, the two must not form a chain of protectors: a rider who has
    // a protector himself is refused, and so is a target who is busy protecting someone.
    case IRS_eIndivOrderTypeProtectCyclist:
        return _poTarget != m_poCyclist && m_poCyclist->m_fn_poGetGroup() &&
               _poTarget->m_fn_poGetGroup() == m_poCyclist->m_fn_poGetGroup() && m_poCyclist->m_fn_poGetTeam() &&
               _poTarget->m_fn_poGetTeam() == m_poCyclist->m_fn_poGetTeam() && m_poCyclist->m_fn_iGetProtectorCount() <= 0 &&
               _poTarget->m_fn_eGetAction() != eAI_Action_ProtectCyclist;
    default:
        return true;
    }
}

// The same test accepts the follow order and later ends it in m_fn_vCheckCurrentOrder, so a change
// of these limits moves both moments together.
bool IRS2_CIndividualOrderInterface::m_fn_bIsNearForFollowing() const
{
    return m_poCyclist->m_fn_bIsNearNextCheckpoint(m_poCyclist->m_fn_bIsFlatFinishNext() ? 2.0f : 4.0f);
}

// Not a pure question: for a supply order the call can use up a supply. Ask it once per order, and
// not merely to find out whether the order would be possible.
bool IRS2_CIndividualOrderInterface::m_fn_bIsCapable(int _eOrder) const
{
    switch (_eOrder)
    {
    case IRS_eIndivOrderTypeAttack:
    case IRS_eIndivOrderTypeAttackCounter:
        return m_poCyclist->m_fn_bHasEnergyToAttack();
    case IRS_eIndivOrderTypeSprint:
        return m_poCyclist->m_fn_bIsNearNextCheckpoint1();
    case IRS_eIndivOrderTypeFollowPilote:
        return m_fn_bIsNearForFollowing();
    case IRS_eIndivOrderTypeSupply:
        // Asking the body to eat takes one supply when it can.
        return m_poCyclist->m_fn_poGetPhysio() && m_poCyclist->m_fn_poGetPhysio()->m_fn_bGetState(2);
    default:
        return true;
    }
}

bool IRS2_CIndividualOrderInterface::m_fn_bMaySalute() const
{
    IRS2_CAbstractRace* poRace = m_poCyclist->m_fn_poGetRace();
    IRS2_CAbstractCyclistManager* poManager = poRace ? poRace->m_fn_poGetCyclistManager() : nullptr;
    if (!poManager)
        return false;
    const int iNext = m_poCyclist->m_fn_iGetNextCheckpoint();
    if (iNext < 0 || iNext >= poRace->m_fn_iGetNumCheckpoints())
        return false;
    const float fToLine = poRace->m_fn_fGetCheckpointPosition(iNext) - m_poCyclist->m_fn_fGetSplinePosition();
    // Written as a negated range so that a distance that is not a number is refused as well. With
    // the line at 1000, a rider at 960 has 40 to go and may salute; at 950 the distance is exactly
    // 50 and he may not, nor at 1001, where it is negative.
    if (!(fToLine >= 0.0f && fToLine < ORDER_SALUTE_DISTANCE))
        return false;
    // Group 0 is taken as the head of the race, so a well-placed rider who has dropped out of it
    // cannot salute.
    IRS2_CPeloton* poHeadGroup = poManager->m_fn_iGetNumGroups() > 0 ? poManager->m_fn_poGetGroup(0) : nullptr;
    if (!poHeadGroup || m_poCyclist->m_fn_poGetGroup() != poHeadGroup)
        return false;
    if (m_poCyclist->m_fn_iGetPlace() >= ORDER_SALUTE_PLACES)
        return false;
    // The leader needs no further test; the check below concerns the places 1 and 2 only.
    if (m_poCyclist->m_fn_iGetPlace() == 0)
        return true;
    const IRS2_CAbstractCyclist* poFirst = poHeadGroup->m_fn_poGetHead();
    // The followers may salute only until the head of the group has gone beyond the end of the
    // road. That end is the spline's length when a spline is loaded, and the fixed end of race
    // position otherwise.
    const float fEndOfSpline = IRS2_CSplineActor::s_poSpline ? IRS2_CSplineActor::s_poSpline->fnGetLength()
                                                             : IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    return poFirst && !(poFirst->m_fn_fGetSplinePosition() > fEndOfSpline);
}

// WantedPilote is the rider asked for, Pilote the one the rider is really behind, and the two may
// differ. Repeating the order for the same wanted rider while a pilote is set leaves the train
// untouched.
void IRS2_CIndividualOrderInterface::m_fn_vFollowPilote(IRS2_CAbstractCyclist* _poTarget)
{
    IRS2_CAbstractCyclist* poPilote = m_poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    if (_poTarget != m_poCyclist->m_fn_poGetCyclistProperty(ePropertyType_WantedPilote) || !poPilote)
    {
        // The old pilote must be released before the new train is joined, or he would go on naming
        // this rider as the one behind him.
        if (poPilote)
            fnLeaveFollowChain(m_poCyclist);
        m_poCyclist->m_fn_vSetProperty(ePropertyType_WantedPilote, _poTarget);
        m_poCyclist->m_fn_vJoinSprintTrain(_poTarget, 0);
    }
    // Read again because joining the train may have changed it. The target becomes this pilote,
    // not the rider asked for. If it is null, the next m_fn_vCheckCurrentOrder ends the follow
    // order.
    poPilote = m_poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    if (!poPilote)
        VZ_REPORT("m_poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote)!=NULL", "Property not initialized!");
    m_poTarget = poPilote;
}

// Runs last in m_fn_vOnOrder, with the order just taken. The orders listed first can go along with
// following a pilote and leave the train alone; the others take the rider out of it.
void IRS2_CIndividualOrderInterface::m_fn_vLeaveWantedPilote(int _eOrder)
{
    switch (_eOrder)
    {
    case IRS_eIndivOrderTypeSprintAndFollow:
    case IRS_eIndivOrderTypeSupply:
    case IRS_eIndivOrderTypeEffort:
    case IRS_eIndivOrderTypeCantFollow:
    case IRS_eIndivOrderTypeFollowPilote:
    case IRS_eIndivOrderTypeAggressiveness:
        return;
    default:
        break;
    }
    if (!m_poCyclist->m_fn_poGetCyclistProperty(ePropertyType_WantedPilote))
        return;
    // This must come before the properties are cleared, since it finds the pilote through the
    // Pilote property.
    fnLeaveFollowChain(m_poCyclist);
    m_poCyclist->m_fn_vSetProperty(ePropertyType_WantedPilote, static_cast<IRS2_CAbstractCyclist*>(nullptr));
    m_poCyclist->m_fn_vSetProperty(ePropertyType_Pilote, static_cast<IRS2_CAbstractCyclist*>(nullptr));
    // A rider who starts his own sprint keeps the sprinter behind him, who can then sprint in his
    // wheel.
    if (_eOrder == IRS_eIndivOrderTypeSprint)
        return;
    // The sprinter who followed this rider goes on behind the rider he wants.
    IRS2_CAbstractCyclist* poSprinter = m_poCyclist->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter);
    if (!poSprinter)
        return;
    IRS2_CAbstractCyclist* poWanted = poSprinter->m_fn_poGetCyclistProperty(ePropertyType_WantedPilote);
    // The sprinter rejoins only if the rider he wants is still ahead of him; otherwise his links
    // stay as they are.
    if (poWanted && poWanted->m_fn_fGetSplinePosition() > poSprinter->m_fn_fGetSplinePosition())
        poSprinter->m_fn_vJoinSprintTrain(poWanted, 0);
}

// Works in a fixed sequence: find and check the target, ask the capability, and only then write
// the target, the current order and the train. Each early return therefore leaves the current
// order standing.
void IRS2_CIndividualOrderInterface::m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue)
{
    VZ_ASSERT(_iButton == IRS_eIndividualOrder, "not a valid order");
    if (!m_poCyclist || !fnIsValidOrder(_iOrder))
        return;

    const bool bNeedsTarget = _iOrder == IRS_eIndivOrderTypeAttackCounter || _iOrder == IRS_eIndivOrderTypeFollowPilote ||
                              _iOrder == IRS_eIndivOrderTypeProtectCyclist;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    if (bNeedsTarget)
    {
        // A target outside the race changes nothing.
        poTarget = m_fn_poFindTarget(_iTarget);
        if (!poTarget)
            return;
        if (!m_fn_bCheckTarget(_iOrder, poTarget))
        {
            // Unlike an index outside the race, a real rider who fails the rules also clears the
            // stored target.
            m_poTarget = nullptr;
            return;
        }
    }
    else if (!fnKeepsTarget(_iOrder))
        m_poTarget = nullptr;

    // The capabilities are asked before any follow chain is touched, so that a refused order
    // leaves the trains as they were.
    if (!m_fn_bIsCapable(_iOrder))
        return;

    if (_iOrder == IRS_eIndivOrderTypeFollowPilote)
        m_fn_vFollowPilote(poTarget);
    else if (_iOrder == IRS_eIndivOrderTypeProtectCyclist)
    {
        m_poCyclist->m_fn_vSetProperty(ePropertyType_ProtectedCyclist, poTarget);
        m_poTarget = poTarget;
    }
    else if (_iOrder == IRS_eIndivOrderTypeAttackCounter)
        m_poTarget = poTarget;

    if (IRS2_fnIsRaiseArmsOrder(_iOrder))
    {
        // A refused salute returns here, before the current order or the train is touched.
        if (!m_fn_bMaySalute())
            return;
        if (!m_poCyclist->m_fn_iGetSaluting())
            m_poCyclist->m_fn_vSetSaluting(1);
    }

    // Effort and aggressiveness are settings and not orders to carry out: they store a value and
    // leave the current order and its timer alone. The aggressiveness loses its fraction, so 2.9
    // becomes 2.
    if (_iOrder == IRS_eIndivOrderTypeEffort)
        m_fEffortLevel = _fValue;
    else if (_iOrder == IRS_eIndivOrderTypeAggressiveness)
        m_poCyclist->m_fn_vSetAggressiveness(static_cast<int>(_fValue));
    else
    {
        m_fn_vSetCurrentOrder(_iOrder);
        // Stores the place held at the moment of the order; it does not follow later changes of
        // place.
        if (_iOrder == IRS_eIndivOrderTypeAttackPosition)
            m_poCyclist->m_fn_vSetProperty(ePropertyType_GroupPercentageLock, static_cast<float>(m_poCyclist->m_fn_iGetPlace()));
    }
    m_fn_vLeaveWantedPilote(_iOrder);
}

// Some orders are ignored here. Repeating the current one does not restart its timer, so a second
// attack order does not extend the 40 seconds. A supply runs to its end undisturbed, and a salute
// is final.
void IRS2_CIndividualOrderInterface::m_fn_vSetCurrentOrder(int _eOrder)
{
    if (_eOrder == m_eCurrentOrder || _eOrder == IRS_eIndivOrderTypeEffort || _eOrder == IRS_eIndivOrderTypeAggressiveness ||
        m_eCurrentOrder == IRS_eIndivOrderTypeSupply || IRS2_fnIsRaiseArmsOrder(m_eCurrentOrder))
        return;
    // An order still on its timer, or one that follows a pilote, is undone first so that it never
    // becomes the previous order. Example: a relay stands, then an attack, then ten seconds later
    // a supply. The attack is undone, the relay is stored as previous, and after the 8 seconds of
    // supply the relay returns, not the attack.
    if (m_bTimerRunning || m_eCurrentOrder == IRS_eIndivOrderTypeFollowPilote ||
        m_eCurrentOrder == IRS_eIndivOrderTypeSprintAndFollow)
        m_fn_vTimeOut();
    m_ePreviousOrder = m_eCurrentOrder;
    m_eCurrentOrder = _eOrder;
    // A salute ends the rider's orders for the race: it never times out.
    if (IRS2_fnIsRaiseArmsOrder(_eOrder))
        return;
    if (_eOrder == IRS_eIndivOrderTypeAttack || _eOrder == IRS_eIndivOrderTypeAttackCounter)
        m_fOrderTimer = ORDER_ATTACK_TIME;
    else if (_eOrder == IRS_eIndivOrderTypeSupply)
        m_fOrderTimer = ORDER_SUPPLY_TIME;
    else
        m_fOrderTimer = ORDER_DEFAULT_TIME;
    m_bTimerRunning = 1;
}

// There is only one step of memory: the previous order comes back and its slot is emptied. A
// second time-out with no new order in between leaves NotInitialized, for which m_fn_vGiveRole
// gives no role.
void IRS2_CIndividualOrderInterface::m_fn_vTimeOut()
{
    m_eCurrentOrder = m_ePreviousOrder;
    m_ePreviousOrder = IRS_eIndivOrderTypeNotInitialized;
    m_bTimerRunning = 0;
    m_fOrderTimer = 0.0f;
    // A timed order must not come back this way, because the timer has just been stopped and
    // nothing would end it by time.
    if (fnIsTimedOrder(m_eCurrentOrder) || IRS2_fnIsRaiseArmsOrder(m_eCurrentOrder))
        VZ_REPORT("m_eCurrentOrder!=IRS_eIndivOrderTypeAttack && m_eCurrentOrder!=IRS_eIndivOrderTypeAttackCounter && "
                  "m_eCurrentOrder!=IRS_eIndivOrderTypeSupply && "
                  "s_aeIndividualOrderTypeRaiseArms.find(m_eCurrentOrder)==s_aeIndividualOrderTypeRaiseArms.end()",
                  "time out order!");
}

// Ends an order early when its condition no longer holds, whatever its timer says. Runs before
// m_fn_vGiveRole, so the role given in the same update already belongs to the order that came
// back.
void IRS2_CIndividualOrderInterface::m_fn_vCheckCurrentOrder()
{
    switch (m_eCurrentOrder)
    {
    case IRS_eIndivOrderTypeAttack:
    case IRS_eIndivOrderTypeAttackCounter:
        if (!m_poCyclist->m_fn_bHasEnergyToAttack())
            m_fn_vTimeOut();
        break;
    case IRS_eIndivOrderTypeSprint:
    case IRS_eIndivOrderTypeSprintAndFollow:
        if (!m_poCyclist->m_fn_bIsNearNextCheckpoint1())
            m_fn_vTimeOut();
        break;
    case IRS_eIndivOrderTypeFollowPilote: {
        IRS2_CAbstractCyclist* poPilote = m_poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
        if (!m_fn_bIsNearForFollowing() || !poPilote)
            m_fn_vTimeOut();
        else
            m_poTarget = poPilote;
        break;
    }
    case IRS_eIndivOrderTypeProtectCyclist: {
        // Read from the role and not from m_poTarget. It can be null on the first update after the
        // order, because this check runs before the role is given; the order then simply stands.
        const IRS2_CAbstractCyclist* poProtected = m_poCyclist->m_fn_poGetRoleTarget();
        if (!poProtected)
            break;
        // Protection ends as soon as the protected rider attacks, sprints or follows a pilote, or
        // when the two are no longer in the same group.
        const int eAction = poProtected->m_fn_eGetAction();
        if (eAction == eAI_Action_FollowPilote || eAction == eAI_Action_SprintAndFollow || eAction == eAI_Action_Attack ||
            eAction == eAI_Action_AttackCounter || eAction == eAI_Action_Sprint ||
            poProtected->m_fn_poGetGroup() != m_poCyclist->m_fn_poGetGroup())
            m_fn_vTimeOut();
        break;
    }
    default:
        break;
    }
}

void IRS2_CIndividualOrderInterface::m_fn_vGiveRole()
{
    // Eating and saluting are no ways of riding, so the rider keeps the role of the order they
    // interrupted.
    int eOrder = m_eCurrentOrder;
    if (eOrder == IRS_eIndivOrderTypeSupply || IRS2_fnIsRaiseArmsOrder(eOrder))
        eOrder = m_ePreviousOrder;
    IRS2_CAbstractCyclist* poPilote = m_poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    int eRole = -1;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    float fDuration = IRS2_CYCLIST_FOREVER;
    switch (eOrder)
    {
    case IRS_eIndivOrderTypeAttack:
        eRole = eAI_Role_Attacker;
        break;
    case IRS_eIndivOrderTypeAttackCounter:
        eRole = eAI_Role_AttackCounter;
        poTarget = m_poTarget;
        break;
    case IRS_eIndivOrderTypeSprint:
        eRole = eAI_Role_Sprinter;
        break;
    case IRS_eIndivOrderTypeSprintAndFollow:
        if (!m_poTarget)
            VZ_REPORT("m_fn_poGetTargetCyclist()!=NULL", "target sucks!");
        // With the target or the pilote gone there is no wheel to follow, and the rider sprints
        // for himself.
        if (m_poTarget && poPilote)
        {
            eRole = eAI_Role_SprintAndFollow;
            poTarget = poPilote;
        }
        else
            eRole = eAI_Role_Sprinter;
        break;
    // Differs from the infinite relay only in the duration handed over with the role.
    case IRS_eIndivOrderTypeRelay:
        eRole = eAI_Role_RelayRelayer;
        fDuration = ORDER_RELAY_TIME;
        break;
    case IRS_eIndivOrderTypeInfiniteRelay:
        eRole = eAI_Role_RelayRelayer;
        break;
    case IRS_eIndivOrderTypeAttackPosition:
        eRole = eAI_Role_Follower;
        break;
    case IRS_eIndivOrderTypeFreeEffort:
        eRole = eAI_Role_FreeEffort;
        break;
    case IRS_eIndivOrderTypeFollowPilote:
        if (!m_poTarget)
        {
            VZ_REPORT("m_fn_poGetTargetCyclist()!=NULL", "target sucks!");
            eRole = eAI_Role_AttackPosition;
        }
        else if (!poPilote)
            eRole = eAI_Role_AttackPosition;
        else if (poPilote->m_fn_eGetRole() != eAI_Role_SprintAndFollow && poPilote->m_fn_eGetRole() != eAI_Role_Sprinter)
        {
            eRole = eAI_Role_FollowPilote;
            poTarget = poPilote;
        }
        else
        {
            // The pilote sprints: the rider sprints in his wheel.
            m_eCurrentOrder = IRS_eIndivOrderTypeSprintAndFollow;
            eRole = eAI_Role_SprintAndFollow;
            poTarget = poPilote;
        }
        break;
    case IRS_eIndivOrderTypeProtectCyclist:
        eRole = eAI_Role_ProtectCyclist;
        poTarget = m_poTarget;
        break;
    // Orders without a role of their own, NotInitialized among them, leave the rider's present
    // role as it is.
    default:
        return;
    }
    m_poCyclist->m_fn_bSetRoleWithSlider(eRole, poTarget, m_fEffortLevel, fDuration, 1.0f);
}

// The sequence matters: the timer first, then the order's conditions, then giving up, and last the
// role of whatever order is left. A null rider means that the one already set is kept.
void IRS2_CIndividualOrderInterface::m_fn_vUpdate(IRS2_CAbstractCyclist* _poCyclist, float _fDt)
{
    if (_poCyclist)
        m_poCyclist = _poCyclist;
    if (!m_poCyclist)
        return;
    if (m_bTimerRunning)
    {
        m_fOrderTimer -= _fDt;
        if (m_fOrderTimer < 0.0f)
        {
            m_fOrderTimer = 0.0f;
            // An attack or a supply lasts its time and gives the previous order back; any other
            // order stands once its second is over, until the next order replaces it.
            if (fnIsTimedOrder(m_eCurrentOrder))
                m_fn_vTimeOut();
            else
                m_bTimerRunning = 0;
        }
    }
    m_fn_vCheckCurrentOrder();

    // The time must pass without a break: one update at an effort of 2 or more, or under another
    // order, sets it back to ten seconds. Once below zero it stays there while the rider goes on
    // like this, so the role is set on each update; raising the effort brings him back to
    // m_fn_vGiveRole.
    if (m_fEffortLevel < ORDER_GIVE_UP_EFFORT && m_eCurrentOrder == IRS_eIndivOrderTypeFreeEffort)
        m_fWithdrawalCountdown -= _fDt;
    else
        m_fWithdrawalCountdown = ORDER_GIVE_UP_TIME;
    if (m_fWithdrawalCountdown < 0.0f)
    {
        // The rider gives up: he waits for the broom wagon.
        m_poCyclist->m_fn_bSetRole(eAI_Role_WFB, nullptr, 0.0f, IRS2_CYCLIST_FOREVER, 1.0f);
        return;
    }
    m_fn_vGiveRole();
}

// --- Time trial --------------------------------------------------------------------------------

void IRS2_CTimeTrialInterface::m_fn_vOnOrder(int _iButton, int _iOrder, int, float _fValue)
{
    VZ_ASSERT(_iButton == IRS_eIndividualOrder, "not a valid order");
    if (!fnIsValidOrder(_iOrder))
        return;
    // The last of the two orders wins: choosing an effort switches the automatic regime off, and
    // the automatic regime leaves the stored effort level unused but unchanged.
    if (_iOrder == IRS_eIndivOrderTypeEffort)
    {
        m_fEffortLevel = _fValue;
        m_bAutomatic = 0;
    }
    else if (_iOrder == IRS_eIndivOrderTypeRegimeAuto)
        m_bAutomatic = 1;
    else
        fnReportNotInThisMode(_iOrder);
}

// No timer runs in this mode, so the elapsed time is not used; the power is worked out afresh on
// each update.
void IRS2_CTimeTrialInterface::m_fn_vUpdate(IRS2_CAbstractCyclist* _poCyclist, float)
{
    if (_poCyclist)
        m_poCyclist = _poCyclist;
    if (!m_poCyclist || fnIsWaitingForStart(m_poCyclist))
        return;
    // The automatic regime rides the power model's pace for the race done and the fatigue
    // gathered; otherwise the effort level is a slider on the rider's own power curve.
    const float fPower = m_bAutomatic ? IRS2_fnGetPacingPower(m_poCyclist) : m_poCyclist->m_fn_fGetPowerForSlider(m_fEffortLevel);
    VZ_ASSERT(IRS2_fnIsPacingPower(fPower), "power de merde");
    m_poCyclist->m_fn_bSetRole(eAI_Role_TimeTrial, nullptr, fPower, IRS2_CYCLIST_FOREVER, 1.0f);
}

// --- Team time trial -----------------------------------------------------------------------------

void IRS2_CTeamTimeTrialInterface::m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue)
{
    VZ_ASSERT(_iButton == IRS_eIndividualOrder, "not a valid order");
    if (!fnIsValidOrder(_iOrder))
        return;
    switch (_iOrder)
    {
    case IRS_eIndivOrderTypeEffort:
        m_fEffortLevel = _fValue;
        break;
    case IRS_eIndivOrderTypeTakeRelay:
        // The target says 0: take relays, 1: stop; anything else would store a meaningless flag.
        if (m_poCyclist && VZ_CHECK(_iTarget == 0 || _iTarget == 1, Basic_fnFormat("relay order with target %d", _iTarget)))
            m_poCyclist->m_fn_vSetProperty(ePropertyType_TeamTTRelayer, 1 - _iTarget);
        break;
    case IRS_eIndivOrderTypeLeaveRelay:
        if (m_poCyclist)
            m_poCyclist->m_fn_vSetAction(_iTarget == 0 ? eAI_Action_RelayDescend : eAI_Action_RelayAscend, nullptr, 0.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, IRS2_CYCLIST_FOREVER, 0.0f);
        break;
    case IRS_eIndivOrderTypeRelayDuration:
        // Only stored here; the next m_fn_vUpdate hands it over as the duration of the role.
        m_fRelayDuration = _fValue;
        break;
    default:
        fnReportNotInThisMode(_iOrder);
        break;
    }
}

void IRS2_CTeamTimeTrialInterface::m_fn_vUpdate(IRS2_CAbstractCyclist* _poCyclist, float)
{
    if (_poCyclist)
        m_poCyclist = _poCyclist;
    if (!m_poCyclist)
        return;
    // A rider without green energy left stops taking relays.
    AbstractCyclistPhysio* poPhysio = m_poCyclist->m_fn_poGetPhysio();
    // Done before the start test, so the flag is cleared even while the rider waits. It also
    // overrides a take relay order: without the energy, the flag set by that order lasts only
    // until the next update.
    if (poPhysio && !poPhysio->m_fn_bGetState(4))
        m_poCyclist->m_fn_vSetProperty(ePropertyType_TeamTTRelayer, 0);
    if (fnIsWaitingForStart(m_poCyclist))
        return;
    m_poCyclist->m_fn_bSetRole(eAI_Role_TeamTimeTrial, nullptr, m_fEffortLevel, m_fRelayDuration, 1.0f);
}

// --- The set -------------------------------------------------------------------------------------

void IRS2_CCyclistInterfaceSet::m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue)
{
    // Button 0 speaks to the set itself and chooses the active controller; any other button goes
    // on to that controller.
    if (_iButton != 0)
    {
        m_poActive->m_fn_vOnOrder(_iButton, _iOrder, _iTarget, _fValue);
        return;
    }
    // Order 0 picks the controller by the race kind given as target, with the road race one for
    // any kind that is not a trial. Order 1 picks the computer's controller, and any other order
    // is reported and keeps the present choice.
    if (_iOrder == 0)
    {
        if (_iTarget == IRS2_eRaceKind_TimeTrial)
            m_poActive = &m_oTimeTrial;
        else if (_iTarget == IRS2_eRaceKind_TeamTimeTrial)
            m_poActive = &m_oTeamTimeTrial;
        else
            m_poActive = &m_oIndividualOrder;
    }
    else if (_iOrder == 1)
        m_poActive = &m_oComputer;
    else
        VZ_REPORT("falsex", "uncoded case!!");
}

// Each controller receives the rider, not just the active one, so that a later switch finds him
// already set.
void IRS2_CCyclistInterfaceSet::m_fn_vSetCyclist(IRS2_CAbstractCyclist* _poCyclist)
{
    m_oIndividualOrder.m_fn_vSetCyclist(_poCyclist);
    m_oTimeTrial.m_fn_vSetCyclist(_poCyclist);
    m_oTeamTimeTrial.m_fn_vSetCyclist(_poCyclist);
    m_oComputer.m_fn_vSetCyclist(_poCyclist);
}
