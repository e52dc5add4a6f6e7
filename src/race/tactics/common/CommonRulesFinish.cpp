// The common rules of the finish and of the breakaways: when to launch the sprint, when to
// follow the pilote, when to carry an attack on to the line or counter one, who controls the
// race when several players race, and how a breakaway deals with its ratons.
#include "race/tactics/common/CommonRules.h"
#include "race/tactics/common/CommonRuleTerms.h"

#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "race/common/SplineInfo.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/OrderController.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/StrategicGroup.h"
#include "race/server/field/Team.h"
#include "race/tactics/strategy/NormalStrategy.h"
#include "race/tactics/common/RuleTests.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

using namespace IRS2_CommonRuleTerms;

namespace {

// The launch of the last sprint carries this factor. A rider who sprints because his pilote is
// lost gets 1.0 from the sprint-and-follow rule instead.
constexpr float RULES_SPRINT_EFFORT = 1.1f;
constexpr float RULES_MYTHO_CONTROL_EFFORT = 0.89f;
// Both the size of the callers' arrays and the capacity handed to the selection, so the two stay
// equal through this constant. The callers follow an attacker for counts of 1 to 9; a full list of
// 10 is handled like an empty one.
constexpr int RULES_MAX_ATTACKERS_AHEAD = 10;
// The collapse gauge above which an attacker stops, and the descent that ends an attack.
constexpr float RULES_CONTINUE_COLLAPSE_LIMIT = 80.0f;
constexpr float RULES_CONTINUE_MIN_SLOPE = -0.02f;
// Duration in seconds handed to fnOwnLock when a raton is warned.
constexpr float RULES_WARN_RATON_LOCK = 6.0f;
constexpr float RULES_FREE_EFFORT_DISTANCE = 300.0f;
// A one-day rider without a leader type holds this bit alone.
constexpr int RULES_NO_LEADER_MASK = 1 << 10;

// The value comes from the race's own generator, which is shared, so adding, dropping or
// reordering a call changes the later draws of the race. Callers reduce it with a modulo: % 30
// leaves 0 to 29.
int fnRandomInteger(IRS2_CAbstractCyclist* _poCyclist)
{
    return IRS2_fnGetRaceRandom(_poCyclist->m_fn_poGetRace()).m_fn_iGetIntRange(0, 32767);
}

// In a simulation-only race each rider counts as run by the computer, whatever his order
// controllers say. Without a race the order controllers alone decide.
bool fnIsRunByComputer(IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractRace* poRace = _poCyclist->m_fn_poGetRace();
    return (poRace && poRace->m_fn_iIsSimulationOnly()) || _poCyclist->m_fn_roGetOrderControllers().m_fn_bIsComputerControlled();
}

// The attackers of any team and control between the head of the rider's group and the rider,
// nearest last.
int fnAttackersAhead(IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup, IRS2_CAbstractCyclist** _ppoAttackers)
{
    // Goes in as the capacity of the array and comes back as the number of attackers found.
    int n = RULES_MAX_ATTACKERS_AHEAD;
    // Plain attacks and counter-attacks both count. The search runs from the first position of the
    // group to the rider's own place in the race, so the caller can take entry n - 1 as the
    // attacker closest to him.
    IRS2_fnSelectAttackersAhead(_poGroup->m_fn_iGetFirstPosition(), _poCyclist->m_fn_iGetPlace(),
                                IRS2_fnActionBit(eAI_Action_Attack) | IRS2_fnActionBit(eAI_Action_AttackCounter), IRS2_SELECT_ANY,
                                IRS2_SELECT_ANY, _poCyclist, _ppoAttackers, &n);
    return n;
}

// The rider's decision locks on a tactic for a while unless it is locked already.
void fnOwnLock(IRS2_CAbstractCyclist* _poCyclist, int _eTactic, float _fSeconds)
{
    // A running lock keeps its tactic and its time, so calling this again while locked neither
    // extends nor replaces it. The callers still return their own tactic afterwards.
    if (_poCyclist->m_fn_iGetDecisionLocked())
        return;
    _poCyclist->m_fn_vSetDecisionLocked(1);
    _poCyclist->m_fn_vSetDecisionLockTime(_fSeconds);
    _poCyclist->m_fn_vSetTactic(_eTactic);
}

// A breakaway ahead of the main group in which every rider may relay.
bool fnIsSmallBreakaway(const IRS2_CPeloton* _poGroup)
{
    // The null test comes first, so a rule that passes this check may use the group without
    // testing it again. The place is 0 for the main group, positive ahead of it and negative
    // behind it.
    return _poGroup && _poGroup->m_iPlaceToPeloton > 0 && _poGroup->m_fn_iGetNumCyclists() <= _poGroup->m_fn_GetMaxRelayer();
}

// The late-sprinter test of the breakaways' last attacks: a rider who out-sprints the group's
// late sprinters attacks only when he is a baroudeur. False without a sprint order.
bool fnPassesLateSprinterTest(const IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    const int n = _poGroup->m_fn_iGetNumCyclists();
    // The root is cut to an integer: 9 riders give 9 - 3 = 6, and 30 riders give 30 - 5 = 25.
    const int iIndex = n - static_cast<int>(std::sqrt(static_cast<float>(n)));
    // The sprint order has a fixed number of entries, so an index outside it fails the test rather
    // than reading past the table.
    if (iIndex < 0 || iIndex >= IRS2_CPeloton::s_iMaxCyclists)
        return false;
    const IRS2_CAbstractCyclist* poReference = _poGroup->m_fn_poGetSprintOrder(iIndex);
    if (!poReference)
        return false;
    const IRS2_SCyclistCharacs& roOwn = _poCyclist->m_fn_roGetCharacs();
    // A rider exactly as fast as the reference still passes; a faster one needs at least 80 as a
    // baroudeur.
    return roOwn.m_fSprint <= poReference->m_fn_roGetCharacs().m_fSprint || roOwn.m_fBaroudeur >= 80.0f;
}

// The breakaway's last attacks come from a leading group of a few riders, from its last rider
// once the finish sprint is near, and not from a rider who out-sprints its late sprinters
// unless he is a baroudeur.
bool fnMayAttackLate(const IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup, int _iMinSize, float _fMinEnergy)
{
    // Index 0 is the group at the head of the race. The 90 percent gate matches the 90 to 100
    // window that both callers hand to their attempt, so change them together.
    if (!_poGroup || _poGroup->m_iIndex != 0 || _poCyclist->m_fn_fGetRacePercentage() < 90.0f)
        return false;
    const int n = _poGroup->m_fn_iGetNumCyclists();
    // The lower limit is the caller's: 2 riders for a counter-attack, 3 for an attack. It also
    // keeps the size above zero for the division in fnChasersCloseIn.
    if (n < _iMinSize || n > 30)
        return false;
    if (_poCyclist->m_fn_bIsNearFinishSprint() && _poGroup->m_fn_poGetLast() != _poCyclist)
        return false;
    return fnPassesLateSprinterTest(_poCyclist, _poGroup) && fnEnergy(_poCyclist) >= _fMinEnergy;
}

// Whether the groups behind the leading one close in too fast for an attack to hold: the more
// riders a chasing group has against the breakaway's, the lower the time ratio it may reach.
bool fnChasersCloseIn(IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    IRS2_CAbstractRace* poRace = _poCyclist->m_fn_poGetRace();
    IRS2_CAbstractCyclistManager* poManager = poRace ? poRace->m_fn_poGetCyclistManager() : nullptr;
    if (!poManager || poManager->m_fn_iGetNumGroups() <= 1)
        return false;
    // Indexed by how many times the chasing group outnumbers the breakaway, in whole numbers.
    // Against 5 riders, a group of 4 gives 0 and the limit 10.0, a group of 12 gives 2 and 1.35,
    // and a group of 80 gives 16, capped to 3, and 0.9.
    static constexpr float s_afMaxRatio[] = {10.0f, 1.8f, 1.35f, 0.9f};
    // The rider's own group is index 0 here, since fnMayAttackLate has checked it, so the chasers
    // start at 1. When the leading group is itself the main group, its place is 0 and the loop
    // does not run. The second bound keeps g a valid group index.
    const int iLast = std::min(_poGroup->m_iPlaceToPeloton, poManager->m_fn_iGetNumGroups() - 1);
    for (int g = 1; g <= iLast; ++g)
    {
        const IRS2_CPeloton* poChase = poManager->m_fn_poGetGroup(g);
        IRS2_CAbstractCyclist* poFirst = poChase ? poChase->m_fn_poGetHead() : nullptr;
        if (!poFirst)
            continue;
        const int m = std::min(poChase->m_fn_iGetNumCyclists() / _poGroup->m_fn_iGetNumCyclists(), 3);
        // One group over its limit is enough, so the search stops there. A ratio equal to the
        // limit still lets the attack go.
        if (IRS2_fnGetTimeRatio(poFirst, _poCyclist) > s_afMaxRatio[m])
            return true;
    }
    return false;
}

} // namespace

// Shares its gate with the attack rule below but is easier to pass: 2 riders and an energy of 30
// are enough here, against 3 and 35 there. What remains, such as the slope and the attacker to
// counter, is left to the shared attempt.
int IRS2_fnRuleCounterAttackAtTheEndWhenEscaped(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                                float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!fnMayAttackLate(_poCyclist, _poCyclist->m_fn_poGetGroup(), 2, 30.0f))
        return RULES_DECLINE;
    // The last argument is true here. The rules that pass false call fnMarkAttacker themselves
    // once they accept the result.
    return IRS2_fnRuleTryCounterAttack(_pfEffortFactor, _poStrategy, _poCyclist, _ppoTarget, 90.0f, 100.0f,
                                       RULES_SENSATIONS_NOT_COLLAPSED, -0.01f, RULES_ANY_SLOPE, RULES_ANY_LEADER_TYPE,
                                       RULES_ANY_LEADER_TYPE, RULES_COUNTER_RANGE, true);
}

// The tests run in order: state of the group and rider, climb ahead, chasers behind, and last the
// shared attempt. The attempt receives the output pointers, so it comes after the reasons to
// decline.
int IRS2_fnRuleAttackAtTheEndWhenEscaped(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                         IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!fnMayAttackLate(_poCyclist, poGroup, 3, 35.0f))
        return RULES_DECLINE;
    // No attack into the foot of a climb.
    if (const SplineInfo* poZones = _poStrategy->m_fn_roGetRace().m_fn_poGetZoneTable())
    {
        const float fPosition = _poCyclist->m_fn_fGetSplinePosition();
        // Without a spline the end is the rider's own position. The stretch ahead is then empty,
        // the climb length comes out as 0 and the climb test lets him through.
        const float fEnd = IRS2_CSplineActor::s_poSpline ? IRS2_CSplineActor::s_poSpline->fnGetLength() : fPosition;
        const float fAhead = std::min(fPosition + 1000.0f, fEnd);
        // The remaining climb here minus the remaining climb up to 1000 m further is the climb
        // inside that stretch. With 1400 m left here and 900 m left there, 500 m of climbing lie
        // just ahead.
        const float fClimb = poZones->m_fn_fGetRemainingZoneLength(fPosition, ZONE_MASK_CLIMB) -
                             poZones->m_fn_fGetRemainingZoneLength(fAhead, ZONE_MASK_CLIMB);
        eZoneType eHere = eZoneType_Flat;
        float fToEnd = 0.0f;
        poZones->m_fn_vGetZoneAt(fPosition, &eHere, &fToEnd);
        // A rider already on a climb may attack however much of it is left, and up to 300 m of
        // climbing ahead is accepted from any zone.
        if (fClimb > 300.0f && eHere != eZoneType_Climb)
            return RULES_DECLINE;
    }
    if (fnChasersCloseIn(_poCyclist, poGroup))
        return RULES_DECLINE;
    return IRS2_fnRuleTryAttack(_pfEffortFactor, _ppoTarget, _poCyclist, _poStrategy, 90.0f, 100.0f, RULES_SENSATIONS_NOT_COLLAPSED,
                                -0.01f, RULES_ANY_SLOPE, true);
}

// Works out a launch distance e, lets the rider's role decide whether that distance, a fixed one
// or no distance holds him back, then drops riders placed too far back. The launch is redrawn on
// each call, so e can differ from one call to the next.
int IRS2_fnRuleLastSprint(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                          IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || !_poCyclist->m_fn_bIsNearNextCheckpoint1() || !_poCyclist->m_fn_bIsNextCheckpointArrival() ||
        poGroup->m_fn_iGetNumCyclists() <= 1)
        return RULES_DECLINE;
    const float D = _poCyclist->m_fn_fGetDistanceToNextCheckpoint();
    const IRS2_SCyclistCharacs& roCharacs = _poCyclist->m_fn_roGetCharacs();
    // The launch distance: the faster starter goes from farther out.
    float e = static_cast<float>(fnRandomInteger(_poCyclist) % 30) + 10.0f * (roCharacs.m_fSprint - roCharacs.m_fAcceleration) + 100.0f;
    // A rider below 75 in sprint starts 50 earlier. With sprint and acceleration both 70 he gets
    // 150 to 179.
    if (roCharacs.m_fSprint < 75.0f)
        e += 50.0f;
    // The limits apply before the boxed-in bonus below, so that bonus can still take e beyond 250.
    e = std::clamp(e, 70.0f, 250.0f);
    const int eRole = _poCyclist->m_fn_eGetRole();
    IRS2_CAbstractCyclist* poPilote = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    if (eRole == eAI_Role_SprintAndFollow && poPilote)
    {
        // Boxed in behind a better sprinter, a rider faster than his pilote goes earlier.
        float g = 0.0f;
        // Walks the group's order up to the rider himself and stops at the first better sprinter
        // found, who need not be the one closest to him. If there is none, g stays 0 and no bonus
        // is given.
        for (int i = 0; i < poGroup->m_fn_iGetNumCyclists(); ++i)
        {
            const IRS2_CAbstractCyclist* poAhead = poGroup->m_fn_poGetCyclist(i);
            if (poAhead == _poCyclist)
                break;
            if (poAhead->m_fn_roGetCharacs().m_fSprint > roCharacs.m_fSprint)
            {
                g = poAhead->m_fn_fGetSplinePosition() - _poCyclist->m_fn_fGetSplinePosition();
                break;
            }
        }
        // The group's order and the positions on the road are separate values, so a gap that is
        // zero or negative gives no bonus.
        if (g > 0.0f)
        {
            const float fPiloteTop = poPilote->m_fn_fGetSpeedForPowerHere(IRS2_CAbstractCyclist_MAX_POWER);
            // Both speeds are taken at the same maximum power, so q above 1 means the rider is
            // faster than his pilote at that power. A pilote speed of zero would divide by zero
            // and counts as equal speed.
            const float q = fPiloteTop != 0.0f ? _poCyclist->m_fn_fGetSpeedForPowerHere(IRS2_CAbstractCyclist_MAX_POWER) / fPiloteTop : 1.0f;
            // The two ratios are multiplied, so one of them near zero is enough to remove the
            // bonus, whatever the other says.
            e += 50.0f * Math_fnGetRatio(q, 0.97f, 1.07f) * Math_fnGetRatio(g, 1.0f, 10.0f);
        }
    }
    // Stays true for a rider who passes through all the branches below without an assignment,
    // which is how an early sprint gets opened.
    bool bGo = true;
    if (eRole == eAI_Role_Sprinter)
        bGo = true;
    else if (eRole == eAI_Role_FollowPilote || eRole == eAI_Role_SprintAndFollow)
        bGo = D <= e;
    else if (poGroup->m_iNumSprinters > 0)
        bGo = true;
    else if (fnRandomInteger(_poCyclist) % 60 > 1 || _poCyclist->m_fn_iGetPlaceInGroup() > 30)
        bGo = D <= 250.0f;
    if (!bGo)
        return RULES_DECLINE;
    // Too far back for the sprint to make sense this close to the line.
    const int iPlace = _poCyclist->m_fn_iGetPlace();
    // This is the place in the race, not in the group. At 180 from the line a rider in place 65 is
    // refused by the second test while place 55 passes. From 300 outwards the place does not
    // matter.
    if ((D < 300.0f && iPlace > 80) || (D < 200.0f && iPlace > 60) || (D < 100.0f && iPlace > 40) || (D < 50.0f && iPlace > 20))
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, RULES_SPRINT_EFFORT, nullptr, eAI_Tactic_Sprint);
}

// Uses the same opening gate as the last sprint. The rider either stays on his pilote's wheel or,
// once the pilote is of no use, sprints for himself if he already held this role.
int IRS2_fnRuleSprintAndFollow(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                               IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || !_poCyclist->m_fn_bIsNearNextCheckpoint1() || !_poCyclist->m_fn_bIsNextCheckpointArrival() ||
        poGroup->m_fn_iGetNumCyclists() <= 1)
        return RULES_DECLINE;
    IRS2_CAbstractCyclist* poPilote = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    // The pilote is lost when there is none, when nobody in the group sprints, or when a
    // controllable pilote is in neither sprint role. The role of a pilote who is not controllable
    // is not looked at.
    const bool bPiloteLost = !poPilote || poGroup->m_iNumSprinters <= 0 ||
                             (poPilote->m_fn_bIsControllable() && poPilote->m_fn_eGetRole() != eAI_Role_SprintAndFollow &&
                              poPilote->m_fn_eGetRole() != eAI_Role_Sprinter);
    // A rider already in this role has begun his sprint and goes on alone; one who has not yet
    // joined is left to the other rules.
    if (bPiloteLost)
        return _poCyclist->m_fn_eGetRole() == eAI_Role_SprintAndFollow
                   ? fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Sprint)
                   : RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, poPilote, eAI_Tactic_SprintAndFollow);
}

// Keeps an attack alive but never starts one: the rider must already be attacking. The gates cover
// the race percentage, energy, collapse gauge and slope, then an attacker ahead turns the attack
// into a counter-attack on him.
int IRS2_fnRuleContinueAttackAtTheEnd(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                      IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (_poCyclist->m_fn_iGetProperty(ePropertyType_RatonCounterAttack) == 1)
        return RULES_DECLINE;
    const int eRelief = _poStrategy->m_fn_roGetRace().m_fn_iGetStageRuleType();
    if ((eRelief == eAIRuleType_Stage_Flat || eRelief == eAIRuleType_Stage_Cobble_Flat) &&
        _poCyclist->m_fn_iGetMemoryGroupStateID(eMemoryGroupType_0) >= 0)
        return RULES_DECLINE;
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || _poCyclist->m_fn_fGetRacePercentage() < 80.0f || !_poCyclist->m_fn_bHasEnergyToAttack() ||
        !_poCyclist->m_fn_bIsAttacking())
        return RULES_DECLINE;
    // The collapse gauge must stay at or below 80 and the slope at or above -0.02: a descent of 1
    // percent lets the attack go on, one of 3 percent ends it.
    if (fnCollapseGauge(_poCyclist) > RULES_CONTINUE_COLLAPSE_LIMIT || fnSlope(_poCyclist) < RULES_CONTINUE_MIN_SLOPE)
        return RULES_DECLINE;
    // The array is not initialised, so its entries may be read only below the returned count.
    IRS2_CAbstractCyclist* apoAttackers[RULES_MAX_ATTACKERS_AHEAD];
    const int n = fnAttackersAhead(_poCyclist, poGroup, apoAttackers);
    // Entry n - 1 is the closest attacker ahead, the one the rider can hope to reach first. With 0
    // or 10 found he just keeps attacking without a target.
    if (n >= 1 && n <= 9)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, apoAttackers[n - 1], eAI_Tactic_AttackCounter);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Attack);
}

// Each rider works out the choice for himself, without shared state. Riders of one group compare
// the same teams against the same group index, so they arrive at the same team and the others
// decline.
int IRS2_fnRuleNoMultiAIMythoControl(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                     IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const IRS2_CTeamManager* poTeams = roRace.m_fn_poGetTeamManager();
    if (!roRace.m_fn_iGetMultiPlayerControlMode() || !poGroup || !poTeams)
        return RULES_DECLINE;
    // The computer team with the fewest riders up the road controls.
    const IRS2_CTeam* poChosen = nullptr;
    int iFewest = 0;
    for (int t = 0; t < poTeams->m_fn_iGetNumValidTeam(); ++t)
    {
        const IRS2_CTeam* poTeam = poTeams->m_fn_poGetValidTeam(t);
        // The first member stands for his whole team when it comes to who runs it; a team without
        // members is skipped.
        IRS2_CAbstractCyclist* poFirst = poTeam && poTeam->m_fn_iGetNumCyclists() > 0 ? poTeam->m_fn_poGetMember(0) : nullptr;
        if (!poFirst || !fnIsRunByComputer(poFirst))
            continue;
        // In a one-day race a team whose combined mask is exactly the no-leader bit has nobody to
        // ride for and is left out. One more bit in the mask keeps it in.
        if (roRace.m_fn_iGetRaceRuleType() == eAIRuleType_Race_Classic && poTeam->m_fn_iGetLeaderTypeMask() == RULES_NO_LEADER_MASK)
            continue;
        int iAhead = 0;
        for (int i = 0; i < poTeam->m_fn_iGetNumCyclists(); ++i)
        {
            const IRS2_CAbstractCyclist* poRider = poTeam->m_fn_poGetMember(i);
            const IRS2_CPeloton* poRiderGroup = poRider ? poRider->m_fn_poGetGroup() : nullptr;
            // A lower index is further up the road. The count is relative to the group of the
            // rider being decided, not to the main group.
            if (poRiderGroup && poRiderGroup->m_iIndex < poGroup->m_iIndex)
                ++iAhead;
        }
        // A team with nobody ahead would control already: nobody else has to.
        if (iAhead == 0)
            return RULES_DECLINE;
        // The comparison is strict, so on a tie the team met first keeps the job: counts of 2, 1
        // and 1 choose the second team.
        if (!poChosen || iAhead < iFewest)
        {
            poChosen = poTeam;
            iFewest = iAhead;
        }
    }
    if (!poChosen || poChosen != _poCyclist->m_fn_poGetTeam())
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, RULES_MYTHO_CONTROL_EFFORT, nullptr, eAI_Tactic_Control);
}

// Carries on the split started by IRS2_fnRuleBordure, which stores in the team property the road
// position up to which it lasts. Started at 20000 with a draw of 0.4, that is 20000 + 400 + 500 =
// 20900, and teammates short of that point keep hardening, at 1.05 instead of 1.1.
int IRS2_fnRuleBordureGoesOn(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    if (!poTeam || poTeam->m_fn_fGetProperty(ePropertyType_BorduringTeam) < _poCyclist->m_fn_fGetSplinePosition())
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.05f, nullptr, eAI_Tactic_Harden);
}

// Looser than the late counter-attack above: it opens at 80 percent, asks for an energy of 20 and
// does not require the leading group. In return it accepts a controllable attacker as the target
// and nobody else.
int IRS2_fnRuleCounterAttackHumanWhenEscaped(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                             float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || _poCyclist->m_fn_fGetRacePercentage() < 80.0f)
        return RULES_DECLINE;
    const int n = poGroup->m_fn_iGetNumCyclists();
    if (n < 2 || n > 30 || !fnPassesLateSprinterTest(_poCyclist, poGroup) || fnEnergy(_poCyclist) < 20.0f)
        return RULES_DECLINE;
    const int eTactic = IRS2_fnRuleTryCounterAttack(_pfEffortFactor, _poStrategy, _poCyclist, _ppoTarget, 80.0f, 100.0f,
                                                    RULES_SENSATIONS_NOT_COLLAPSED, -0.05f, RULES_ANY_SLOPE, RULES_ANY_LEADER_TYPE,
                                                    RULES_ANY_LEADER_TYPE, RULES_COUNTER_RANGE, false);
    // The target is known only after the attempt has run, so its rider is tested here. A decline
    // at this point can leave the effort factor and target already written; the returned tactic is
    // what counts.
    if (eTactic != eAI_Tactic_AttackCounter || !*_ppoTarget || !(*_ppoTarget)->m_fn_bIsControllable())
        return RULES_DECLINE;
    // Marked only now, since the attempt was made with its last argument false and could still
    // have been turned down.
    fnMarkAttacker(_poCyclist);
    return eAI_Tactic_AttackCounter;
}

// The small-breakaway counterpart of the rule that continues an attack at the end, with no race
// percentage required. It differs when no attacker is picked ahead: a rider with an energy below
// 10 turns to a counter-attacking raton instead of pushing on.
int IRS2_fnRuleContinueAttackNoRaton(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                     IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!fnIsSmallBreakaway(poGroup) || !_poCyclist->m_fn_bHasEnergyToAttack() || !_poCyclist->m_fn_bIsAttacking() ||
        fnCollapseGauge(_poCyclist) > RULES_CONTINUE_COLLAPSE_LIMIT || fnSlope(_poCyclist) < RULES_CONTINUE_MIN_SLOPE)
        return RULES_DECLINE;
    IRS2_CAbstractCyclist* apoAttackers[RULES_MAX_ATTACKERS_AHEAD];
    const int n = fnAttackersAhead(_poCyclist, poGroup, apoAttackers);
    if (n >= 1 && n <= 9)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, apoAttackers[n - 1], eAI_Tactic_AttackCounter);
    // A raton counter-attacking a tired rider is warned instead of followed.
    IRS2_CAbstractCyclist* c = poGroup->m_apoFirstByRole[eAI_Role_AttackCounter];
    if (!c || !c->m_fn_bIsRaton() || fnEnergy(_poCyclist) >= 10.0f)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Attack);
    // The first counter-attacker of the group may be the rider himself, and he cannot warn
    // himself.
    if (c == _poCyclist)
        return RULES_DECLINE;
    // The lock holds the warning for 6 seconds. If another lock is already running it stays as it
    // is, and the warning is returned all the same.
    fnOwnLock(_poCyclist, eAI_Tactic_WarnRaton, RULES_WARN_RATON_LOCK);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, c, eAI_Tactic_WarnRaton);
}

// Looks through a small breakaway for a rival who has sat in without doing his share of the
// relays, and warns the first one found in the group's order. Ratons do not warn others, and the
// rule stops after 95 percent of the race.
int IRS2_fnRuleWarnRaton(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                         IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (_poCyclist->m_fn_fGetRacePercentage() > 95.0f || !fnIsSmallBreakaway(poGroup) ||
        _poCyclist->m_fn_iGetProperty(ePropertyType_RatonCounterAttack) != 0 || _poCyclist->m_fn_bIsRaton())
        return RULES_DECLINE;
    // The warning needs exactly one rider in the relaying role, or a rider who is himself dropping
    // back from his relay.
    if (poGroup->m_aiRoleCounts[eAI_Role_RelayRelayer] != 1 && _poCyclist->m_fn_eGetAction() != eAI_Action_RelayDescend)
        return RULES_DECLINE;
    for (int i = 0; i < poGroup->m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* s = poGroup->m_fn_poGetCyclist(i);
        const int eRole = s->m_fn_eGetRole();
        // Teammates are spared, and so are riders in other roles than these three passive ones.
        if (s->m_fn_poGetTeam() == _poCyclist->m_fn_poGetTeam() ||
            (eRole != eAI_Role_AttackPosition && eRole != eAI_Role_Follower && eRole != eAI_Role_ProtectCyclist))
            continue;
        // The relay time must reach 60 percent of the escape time: after 100 in the escape, 50 of
        // relaying draws a warning and 65 does not. Below 20 the share is not judged, as it would
        // rest on too short a time.
        if (s->m_fn_fGetEscapeTime() >= 20.0f && s->m_fn_iGetProperty(ePropertyType_RatonCounterAttack) == 0 &&
            s->m_fn_fGetEscapeRelayTime() < 0.6f * s->m_fn_fGetEscapeTime())
        {
            fnOwnLock(_poCyclist, eAI_Tactic_WarnRaton, RULES_WARN_RATON_LOCK);
            return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, s, eAI_Tactic_WarnRaton);
        }
    }
    return RULES_DECLINE;
}

// The counterpart of the small-gap test in IRS2_fnRuleFollowSprinterWhenEscaped, which declines in
// this same case: small gaps and a stage that is not flat. Here each rider makes his own effort
// over the last 300.
int IRS2_fnRuleFreeEffort(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                          IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    if (roRace.m_fn_iGetStageRuleType() == eAIRuleType_Stage_Flat || !fnHasSmallTimeGap(roRace) ||
        IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - _poCyclist->m_fn_fGetSplinePosition() > RULES_FREE_EFFORT_DISTANCE)
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_FreeEffort);
}

namespace {

// A relayer who is only following in the line does not count as pulling. Null gives false, so
// leaders and members can be passed without a check.
bool fnIsPullingRelay(const IRS2_CAbstractCyclist* _poCyclist)
{
    return _poCyclist && _poCyclist->m_fn_eGetRole() == eAI_Role_RelayRelayer && _poCyclist->m_fn_eGetAction() != eAI_Action_RelayFollow;
}

} // namespace

// Sets the pace of a group dropped behind the main group on a mountain stage. The slope gives a
// range of efforts, and the other groups behind the main group, weighted by size and closeness,
// choose the point inside that range.
int IRS2_fnRuleGrupetto(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                        IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CAbstractCyclistManager* poManager = roRace.m_fn_poGetCyclistManager();
    // A negative place means behind the main group. The head of the group must be 104th or worse,
    // at least 40 percent of the race must be done, and riders of the leaders category never
    // settle in here.
    if (roRace.m_fn_iGetStageRuleType() != eAIRuleType_Stage_Mountain || !poGroup || !poManager || poGroup->m_iPlaceToPeloton >= 0 ||
        !poGroup->m_fn_poGetHead() || poGroup->m_fn_poGetHead()->m_fn_iGetPlace() < 104 || _poCyclist->m_fn_fGetRacePercentage() < 40.0f ||
        fnIsOfCategory(roRace, _poCyclist, ePropertyType_LeadersBitField))
        return RULES_DECLINE;
    const float u = Math_fnGetRatio(fnSlope(_poCyclist), 0.0f, 0.05f);
    // With u at 0 the range is 0.9 to 1.2; with u at 1 it is 0.1 to 1.1. A climb thus opens the
    // range mostly downwards, leaving far more room to wait.
    const float fLow = 0.9f - 0.8f * u;
    const float fHigh = 1.2f - 0.1f * u;
    // The grupetti near behind pull the rider back to them, those near ahead push him on.
    int iPeloton = -1;
    // If no group has place 0, the index stays -1, the next loop does not run and W stays 0, which
    // gives the middle of the range.
    for (int g = 0; g < poManager->m_fn_iGetNumGroups() && iPeloton < 0; ++g)
        if (poManager->m_fn_poGetGroup(g)->m_iPlaceToPeloton == 0)
            iPeloton = g;
    float W = 0.0f;
    for (int g = iPeloton + 1; iPeloton >= 0 && g < poManager->m_fn_iGetNumGroups(); ++g)
    {
        const IRS2_CPeloton* poOther = poManager->m_fn_poGetGroup(g);
        if (poOther == poGroup || !poOther->m_fn_poGetHead())
            continue;
        // The gap is measured between the facing ends of the two groups: own head to the other's
        // last rider when the other is ahead, own last rider to the other's head when it is
        // behind. The first normally comes out positive and the second negative.
        const float fDelta = poOther->m_iIndex < poGroup->m_iIndex
                                 ? poGroup->m_fn_poGetHead()->m_fn_fGetTimeGapToHead() - poOther->m_fn_poGetLast()->m_fn_fGetTimeGapToHead()
                                 : poGroup->m_fn_poGetLast()->m_fn_fGetTimeGapToHead() - poOther->m_fn_poGetHead()->m_fn_fGetTimeGapToHead();
        // The pull falls with the square of the gap, and a group behind weighs ten times one
        // ahead. With 20 grupetto riders at a gap of 10, a group ahead adds 20 / 100 = 0.2 while
        // one behind takes away 2. A zero gap is skipped because it would divide by zero.
        if (fDelta != 0.0f)
            W += static_cast<float>(poOther->m_iNumGrupetto) * (fDelta > 0.0f ? 1.0f : -10.0f) / (fDelta * fDelta);
    }
    // W from -1 to 1 is spread over the range and anything beyond is cut. With the range 0.9 to
    // 1.2, W = 0.2 gives 0.9 + 0.3 * 0.6 = 1.08, and W = -2 gives 0.9.
    const float fEffort = fLow + (fHigh - fLow) * std::clamp((W + 1.0f) / 2.0f, 0.0f, 1.0f);
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, nullptr, eAI_Tactic_Grupetto);
}

// Makes the group work when the others' mask holds a leader type that the rider's own team does
// not match. It is switched off in the multiplayer control mode and for riders who are attacking
// or sprinting.
int IRS2_fnRuleCatchUpLeader(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (roRace.m_fn_iGetMultiPlayerControlMode() || !poGroup || _poCyclist->m_fn_bIsAttacking() || _poCyclist->m_fn_bIsSprinting())
        return RULES_DECLINE;
    IRS2_SSituation& roSituation = _poStrategy->m_fn_roGetSituation();
    const int t = roSituation.m_fn_iGetTeamIndex(_poCyclist->m_fn_poGetTeam());
    // The index reads the per-team masks below, so a negative one has to stop here.
    if (t < 0)
        return RULES_DECLINE;
    const int iLeaders = roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField);
    const int iDangerous = roRace.m_fn_iGetProperty(ePropertyType_DangerousLeadersBitField);
    if (!(roSituation.m_aiOtherMask[t] & iLeaders))
        return RULES_DECLINE;
    // A leader type in the team's own mask makes the chase unnecessary, unless the others' mask
    // holds a dangerous one: then the team chases all the same.
    if (!(roSituation.m_aiOtherMask[t] & iDangerous) && (roSituation.m_aiOwnMask[t] & iLeaders))
        return RULES_DECLINE;
    const int iMask = _poCyclist->m_fn_iGetLeaderTypeMask();
    // Full effort goes to a rider of a dangerous leader type, or to one of a plain leader type
    // when his group holds no dangerous type. The rest harden at 0.9.
    const bool bFull = (iMask & iDangerous) || (!(poGroup->m_iGroupMask & iDangerous) && (iMask & iLeaders));
    IRS2_CStrategicGroup* poStrategic = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    // This changes shared state of the team, so it stands after the last decline. A locked
    // strategic group is left alone.
    if (poStrategic && !poStrategic->m_fn_bIsLocked())
        poStrategic->m_fn_vActivate(4, 0);
    return fnDecide(_pfEffortFactor, _ppoTarget, bFull ? 1.0f : 0.9f, nullptr, eAI_Tactic_Harden);
}

// Searches the team's other strategic groups for a teammate pulling between this breakaway and the
// main group. If one is found the rider stops helping, after first getting the chance to counter a
// marked leader.
int IRS2_fnRuleShouldntRunInEscape(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    if (!poGroup || !poTeam || poGroup->m_iPlaceToPeloton <= 0 || poGroup->m_fn_iGetNumCyclists() <= 1)
        return RULES_DECLINE;
    // A teammate pulls a chase behind: the rider does not help the breakaway.
    const IRS2_CStrategicGroup* poOwn = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    bool bChasing = false;
    for (int g = 0; g < poTeam->m_fn_iGetNumStrategicGroups() && !bChasing; ++g)
    {
        const IRS2_CStrategicGroup* poStrategic = poTeam->m_fn_poGetStrategicGroup(g);
        IRS2_CAbstractCyclist* poLeader = poStrategic ? poStrategic->m_fn_poGetLeaderCyclist() : nullptr;
        const IRS2_CPeloton* poLeaderGroup = poLeader ? poLeader->m_fn_poGetGroup() : nullptr;
        // What remains after this test is led by a rider in a group further back than this one but
        // not behind the main group. The rider's own strategic group is left out, so his own
        // companions do not count as chasers.
        if (poStrategic == poOwn || !poLeaderGroup || poLeaderGroup->m_iPlaceToPeloton < 0 || poLeaderGroup->m_iIndex <= poGroup->m_iIndex)
            continue;
        for (int i = 0; i < poStrategic->m_fn_iGetNumTeammates() && !bChasing; ++i)
        {
            const IRS2_SStrategicGroupMember* poMember = poStrategic->m_fn_poGetTeammate(i);
            bChasing = poMember && fnIsPullingRelay(poMember->m_poCyclist);
        }
        // The leader is tested apart from the teammates, and one rider pulling in any of these
        // groups is enough.
        bChasing = bChasing || fnIsPullingRelay(poLeader);
    }
    if (!bChasing)
    {
        // With nobody chasing, the relay verdict is reset before the rule declines.
        _poCyclist->m_fn_vSetRelayVerdict(false);
        return RULES_DECLINE;
    }
    if (fnCounterMarkedLeader(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget) == eAI_Tactic_AttackCounter)
        return eAI_Tactic_AttackCounter;
    // He rides on at the pace of the group's raton.
    float fEffort = 1.0f;
    for (int i = 0; i < poGroup->m_fn_iGetNumCyclists(); ++i)
        if (poGroup->m_fn_poGetCyclist(i)->m_fn_bIsRaton())
        {
            // The action value is a percentage: a raton riding at 85 gives a factor of 0.85. The
            // first raton in the group's order counts, and without one the factor stays 1.0.
            fEffort = poGroup->m_fn_poGetCyclist(i)->m_fn_fGetActionValue() / 100.0f;
            break;
        }
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, nullptr, eAI_Tactic_AttackPositionAlone);
}

// Takes the rival ratons of a small breakaway one at a time. For each, the rider first tries to
// counter, then to attack, and otherwise sits on him if he is placed well enough; a raton not
// worth it hands over to the next.
int IRS2_fnRuleDontCooperateWithRatons(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                       IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!fnIsSmallBreakaway(poGroup))
        return RULES_DECLINE;
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const AbstractCyclistPhysio* poOwnBody = _poCyclist->m_fn_poGetPhysio();
    for (int i = 0; i < poGroup->m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* r = poGroup->m_fn_poGetCyclist(i);
        if (r->m_fn_poGetTeam() == _poCyclist->m_fn_poGetTeam() || !r->m_fn_bIsRaton())
            continue;
        // Get rid of the raton: counter his attack, or attack while nobody else does.
        int eTactic = IRS2_fnRuleTryCounterAttack(_pfEffortFactor, _poStrategy, _poCyclist, _ppoTarget, 0.0f, 100.0f,
                                                  RULES_SENSATIONS_NOT_COLLAPSED, -RULES_ANY_SLOPE, RULES_ANY_SLOPE,
                                                  RULES_ANY_LEADER_TYPE, RULES_ANY_LEADER_TYPE, RULES_COUNTER_RANGE, false);
        // The counter is kept only with an energy above 35 and a target who is himself a raton,
        // though not necessarily the one of this turn of the loop.
        bool bGo = eTactic == eAI_Tactic_AttackCounter && fnEnergy(_poCyclist) > 35.0f && *_ppoTarget && (*_ppoTarget)->m_fn_bIsRaton();
        // A rider who is a raton himself may counter but does not start an attack of his own here.
        if (!bGo && !_poCyclist->m_fn_bIsRaton())
        {
            eTactic = IRS2_fnRuleTryAttack(_pfEffortFactor, _ppoTarget, _poCyclist, _poStrategy, 0.0f, 100.0f,
                                           RULES_SENSATIONS_NOT_COLLAPSED, -0.01f, RULES_ANY_SLOPE, false);
            // An attack asks for more energy than a counter, above 40 against 35, and for a group
            // in which nobody attacks yet.
            bGo = eTactic == eAI_Tactic_Attack && fnEnergy(_poCyclist) > 40.0f && poGroup->m_iNumAttackers == 0;
        }
        if (bGo)
        {
            // Both attempts above ran with their last argument false, so the attacker is marked
            // here once one of them is accepted.
            fnMarkAttacker(_poCyclist);
            return eTactic;
        }
        // Placed after the attempts: in the last 5 percent the rider may still attack or counter,
        // but he no longer sits on a raton.
        if (_poCyclist->m_fn_fGetRacePercentage() > 95.0f)
            return RULES_DECLINE;
        // A rider much fresher than the raton does not need to sit on him.
        const AbstractCyclistPhysio* poRatonBody = r->m_fn_poGetPhysio();
        // The margin is a fifth of the rider's own second value. If that is 100, he needs more
        // than 20 over the raton: 75 against 50 passes the raton over, 65 against 50 does not.
        if (poOwnBody && poRatonBody && poOwnBody->m_fn_fGetValue(9) > poRatonBody->m_fn_fGetValue(9) + 0.2f * poOwnBody->m_fn_fGetValue(10))
            continue;
        // Only a raton better placed than the rider is worth drafting.
        bool bBetterPlaced = false;
        if (roRace.m_fn_iGetRaceRuleType() == eAIRuleType_Race_Tour)
        {
            const IRS2_SClassificationValues* poRaton = r->m_fn_roGetClassification().m_fn_pfGet(1);
            const IRS2_SClassificationValues* poOwn = _poCyclist->m_fn_roGetClassification().m_fn_pfGet(1);
            // In a tour the lower value is the better one and a tie counts as better placed. If
            // either entry is absent the raton is not drafted.
            bBetterPlaced = poRaton && poOwn && !(poRaton->m_fValue > poOwn->m_fValue);
        }
        else
        {
            const float c = static_cast<float>(_poCyclist->m_fn_iGetRatingRank(eRatingType_Leader));
            // Outside a tour the leader rank decides, with some slack: a rider ranked 10 accepts a
            // raton up to rank 25, one ranked 40 up to rank 60. The fixed 15 applies up to rank 30
            // and the factor 1.5 beyond it.
            bBetterPlaced = !(static_cast<float>(r->m_fn_iGetRatingRank(eRatingType_Leader)) > std::max(1.5f * c, c + 15.0f));
        }
        if (!bBetterPlaced)
            continue;
        float fEffort = r->m_fn_fGetActionValue() / 100.0f;
        // A raton placed behind the rider cannot be drafted yet, so the rider eases off to let him
        // come past: an action value of 90 gives 0.72 instead of 0.9.
        if (r->m_fn_iGetPlace() > _poCyclist->m_fn_iGetPlace())
            fEffort *= 0.8f;
        return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, r, eAI_Tactic_DraftRaton);
    }
    return RULES_DECLINE;
}
