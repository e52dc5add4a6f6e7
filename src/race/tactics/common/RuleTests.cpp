// The tests many rules share (see RuleTests.h).
#include "race/tactics/common/RuleTests.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "rules/checkpoints/SprintList.h"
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

#include <algorithm>

namespace {

// Gap of the main group behind the head beyond which a breakaway counts as established (s).
constexpr float RULES_ESTABLISHED_ESCAPE_GAP = 7.0f;
// Seconds of gap counted as one unit by the time ratio.
constexpr float RULES_TIME_RATIO_GAP_UNIT = 6.0f;
// Collapse gauge above which a rider no longer attacks.
constexpr float RULES_ATTACK_COLLAPSE_LIMIT = 65.0f;
// The race share in which a rider does not attack while a teammate of another strategic group
// pulls the relay of his group.
constexpr float RULES_RELAY_CHECK_LOW_PERCENT = 30.0f;
constexpr float RULES_RELAY_CHECK_HIGH_PERCENT = 90.0f;
// How near the summit a mountain-prize hunter of a stage race attacks anyway (m).
constexpr float RULES_CLIMBER_SUMMIT_DISTANCE = 400.0f;
// Attackers a group other than the main one tolerates before nobody counters.
constexpr int RULES_MAX_COUNTERED_ATTACKERS = 20;
// Attackers ahead a counter-attack looks at.
constexpr int RULES_MAX_COUNTER_CANDIDATES = 10;
// The leader types a rider's mask can hold in either race.
constexpr int RULES_NUM_LEADER_TYPES = 18;
// A train-return lock counts in steps of this many seconds.
constexpr float RULES_LOCK_STEP_SECONDS = 5.0f;

// A simulation-only race makes this true for everyone, whatever controller a rider holds. A rider
// without a race is judged by his controllers alone.
bool fnIsRunByComputer(IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractRace* poRace = _poCyclist->m_fn_poGetRace();
    return (poRace && poRace->m_fn_iIsSimulationOnly()) || _poCyclist->m_fn_roGetOrderControllers().m_fn_bIsComputerControlled();
}

// Null when the rider is null or has no race, so callers test the result before walking the field.
IRS2_CAbstractCyclistManager* fnGetManager(const IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractRace* poRace = _poCyclist ? _poCyclist->m_fn_poGetRace() : nullptr;
    return poRace ? poRace->m_fn_poGetCyclistManager() : nullptr;
}

// Whether a teammate of another strategic group of the rider's team, riding in his road group,
// is pulling its relay (relaying and not just following the line).
bool fnTeammatePullsRelay(IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    if (!poTeam)
        return false;
    // This may be null for a rider outside any strategic group; the skip below then matches
    // nothing, and every group of the team is examined.
    const IRS2_CStrategicGroup* poOwn = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    auto fnPulls = [](const IRS2_CAbstractCyclist* _poRider) {
        return _poRider && _poRider->m_fn_eGetRole() == eAI_Role_RelayRelayer && _poRider->m_fn_eGetAction() != eAI_Action_RelayFollow;
    };
    for (int g = 0; g < poTeam->m_fn_iGetNumStrategicGroups(); ++g)
    {
        const IRS2_CStrategicGroup* poGroup = poTeam->m_fn_poGetStrategicGroup(g);
        if (!poGroup || poGroup == poOwn)
            continue;
        IRS2_CAbstractCyclist* poLeader = poGroup->m_fn_poGetLeaderCyclist();
        // The leader's road group stands for his whole strategic group: when he is absent or rides
        // elsewhere, his teammates are not looked at, and when he rides here, their own road group
        // is not asked for.
        if (!poLeader || poLeader->m_fn_poGetGroup() != _poGroup)
            continue;
        if (fnPulls(poLeader))
            return true;
        for (int i = 0; i < poGroup->m_fn_iGetNumTeammates(); ++i)
        {
            const IRS2_SStrategicGroupMember* poMember = poGroup->m_fn_poGetTeammate(i);
            if (poMember && fnPulls(poMember->m_poCyclist))
                return true;
        }
    }
    return false;
}

// The lowest leader type a mask holds, -1 for none.
int fnLowestLeaderType(int _iMask)
{
    // Scanning from bit 0 up makes the lowest type win: a mask of 12 holds types 2 and 3 and gives
    // 2. Bits from 18 up are ignored.
    for (int t = 0; t < RULES_NUM_LEADER_TYPES; ++t)
        if (_iMask & (1 << t))
            return t;
    return -1;
}

} // namespace

// Walks the sorted field over the half-open range [_iFirstPlace, _iEndPlace) and keeps the riders
// that pass the action, team and control masks. _piCount works both ways: the caller sets it to
// the capacity of _ppoCyclists and gets back the number written. _poReference supplies both the
// field and the team to compare with; without a race behind it the count comes back as 0.
void IRS2_fnSelectAttackersAhead(int _iFirstPlace, int _iEndPlace, IRS2_tdActionMask _uActionMask, int _iTeamMask,
                                 int _iControlMask, IRS2_CAbstractCyclist* _poReference,
                                 IRS2_CAbstractCyclist** _ppoCyclists, int* _piCount)
{
    // The capacity has to be read before the next line clears the count, since both share the same
    // variable.
    const int iCapacity = *_piCount;
    *_piCount = 0;
    IRS2_CAbstractCyclistManager* poManager = fnGetManager(_poReference);
    if (!poManager)
        return;
    const int iEnd = std::min(_iEndPlace, poManager->m_fn_iGetNumCyclists());
    // Places outside the field are trimmed at both ends. A full array ends the scan, so the lowest
    // places in the range are the ones kept.
    for (int i = std::max(_iFirstPlace, 0); i < iEnd && *_piCount < iCapacity; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = poManager->m_fn_poGetSortedCyclist(i);
        if (!poCyclist)
            continue;
        const int eAction = poCyclist->m_fn_eGetAction();
        // The mask has 64 bits. Testing the range first keeps an unset or larger action from
        // producing an invalid shift.
        if (eAction < 0 || eAction >= 64 || !(_uActionMask & IRS2_fnActionBit(eAction)))
            continue;
        // The result is a bit number: other teams test bit 0 of the team mask, the reference's own
        // team bit 1. The control mask below works alike, with bit 0 for player-run riders and bit
        // 1 for computer-run ones.
        const int iSameTeam = poCyclist->m_fn_poGetTeam() == _poReference->m_fn_poGetTeam() ? 1 : 0;
        if (!(_iTeamMask & (1 << iSameTeam)))
            continue;
        const int iComputer = fnIsRunByComputer(poCyclist) ? 1 : 0;
        if (!(_iControlMask & (1 << iComputer)))
            continue;
        _ppoCyclists[(*_piCount)++] = poCyclist;
    }
}

// Holds only for a rider of the leading road group (index 0) when that group is placed ahead of
// the main one. The gap is then read from the rider heading the main group, and exactly 7 s is not
// yet enough.
bool IRS2_fnIsEscapeEstablished(IRS2_CAbstractCyclist* _poCyclist, IRS2_CNormalStrategy*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CAbstractCyclistManager* poManager = fnGetManager(_poCyclist);
    if (!poGroup || !poManager || poGroup->m_iIndex != 0 || poGroup->m_iPlaceToPeloton <= 0)
        return false;
    for (int g = 0; g < poManager->m_fn_iGetNumGroups(); ++g)
    {
        const IRS2_CPeloton* poPeloton = poManager->m_fn_poGetGroup(g);
        // Place 0 marks the main group. The first such group with a head settles the answer; if
        // none has one, the escape does not count as established.
        if (poPeloton && poPeloton->m_iPlaceToPeloton == 0 && poPeloton->m_fn_poGetHead())
            return poPeloton->m_fn_poGetHead()->m_fn_fGetTimeGapToHead() > RULES_ESTABLISHED_ESCAPE_GAP;
    }
    return false;
}

// Kilometres left for the reference divided by the gap to him in units of 6 s. With 12 km left and
// 60 s lost, that is 12 / 10 = 1.2. A low value means a large gap for the road left, and the sign
// turns negative when the rider is ahead of the reference in time. Neither rider may be null.
float IRS2_fnGetTimeRatio(IRS2_CAbstractCyclist* _poCyclist, IRS2_CAbstractCyclist* _poReference)
{
    const float fRemainingKm = (IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - _poReference->m_fn_fGetSplinePosition()) / 1000.0f;
    const float fGapUnits = (_poCyclist->m_fn_fGetTimeGapToHead() - _poReference->m_fn_fGetTimeGapToHead()) / RULES_TIME_RATIO_GAP_UNIT;
    // Plain IEEE division (the build never traps on it): no gap gives +infinity while road is
    // left, so every "ratio above" test holds; no gap at the finish gives NaN, which no
    // comparison holds.
    return fRemainingKm / fGapUnits;
}

int IRS2_fnGetAllowedAttacks(float _fRacePercentage, float _fAttackFactor)
{
    // The allowance starts at A, holds until 20% of the race, then moves linearly to 4 at 60% and
    // stays there. With a factor of 0.5, A is 5.5: 5 attackers early on, 4.75 cut to 4 at 40%, and
    // 4 from 60%. With a factor of 0 it climbs from 1 instead.
    const float A = 1.0f + 9.0f * _fAttackFactor;
    const float t = std::clamp((_fRacePercentage - 20.0f) / 40.0f, 0.0f, 1.0f);
    return static_cast<int>(A + t * (4.0f - A));
}

// A chain of refusals: the first failed test returns eAI_Tactic_NotInitialized, and only a rider
// who passes them all is marked. The outputs are reset before any test, so they read 1.0 and null
// on every path; a plain attack has no target. _bMark false asks the question without touching the
// group.
int IRS2_fnRuleTryAttack(float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CAbstractCyclist* _poCyclist,
                         IRS2_CNormalStrategy* _poStrategy, float _fLowPercentage, float _fHighPercentage,
                         int _iSensationMask, float _fLowHalfSlope, float _fHighHalfSlope, bool _bMark)
{
    *_pfEffortFactor = 1.0f;
    *_ppoTarget = nullptr;
    IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup)
        return eAI_Tactic_NotInitialized;
    const float p = _poCyclist->m_fn_fGetRacePercentage();
    if (p < _fLowPercentage || p > _fHighPercentage || !_poCyclist->m_fn_bHasEnergyToAttack())
        return eAI_Tactic_NotInitialized;
    const float fHalfSlope = _poCyclist->m_fn_fGetHalfSlope();
    // The sensation the rider feels, not the one the client is shown: the client never sees a
    // computer-run rider on fire, yet that is when he attacks.
    const int eSensation = _poCyclist->m_fn_iGetShownSensation();
    // The upper limit of 30 keeps the shift clear of the sign bit of a 32-bit int. Both slope
    // bounds are inclusive.
    if (fHalfSlope < _fLowHalfSlope || fHalfSlope > _fHighHalfSlope || eSensation < 0 || eSensation > 30
        || !(_iSensationMask & (1 << eSensation)))
        return eAI_Tactic_NotInitialized;
    AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
    if (!poPhysio || poPhysio->m_fn_fGetCollapseGauge() > RULES_ATTACK_COLLAPSE_LIMIT)
        return eAI_Tactic_NotInitialized;
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    const int iTeam = poTeam ? poTeam->m_fn_iGetTeamIndex() : -1;
    // One attacker of his own team in the road group is enough to hold him back. A rider without a
    // team, or with an index beyond the array, skips this test.
    if (iTeam >= 0 && iTeam < IRS2_CPeloton::s_iMaxTeams && poGroup->m_aiTeamAttackers[iTeam] > 0)
        return eAI_Tactic_NotInitialized;
    // Refusal starts when the attackers exceed the allowance: with 4 allowed, 4 already out still
    // let him go, 5 do not.
    if (IRS2_fnGetAllowedAttacks(p, _poStrategy->m_fn_fGetAttackFactor()) < poGroup->m_iNumAttackers)
        return eAI_Tactic_NotInitialized;

    const IRS2_CSprint* poNext = _poCyclist->m_fn_poGetNextCheckpoint();
    if (poNext && p > RULES_RELAY_CHECK_LOW_PERCENT && p < RULES_RELAY_CHECK_HIGH_PERCENT)
    {
        // A stage race's mountain-prize hunter goes for the summit whoever pulls.
        const bool bClimberAtSummit = _poStrategy->m_fn_roGetRace().m_fn_iGetRaceRuleType() == eAIRuleType_Race_Tour
                                      && (_poCyclist->m_fn_iGetLeaderTypeMask() & (1 << eRaceLeaderType_CAMG))
                                      && poNext->m_fn_bIsMountain()
                                      && _poCyclist->m_fn_fGetDistanceToNextCheckpoint() < RULES_CLIMBER_SUMMIT_DISTANCE;
        // The summit exception is tested first, so the walk through the team's strategic groups is
        // skipped for such a climber.
        if (!bClimberAtSummit && fnTeammatePullsRelay(_poCyclist, poGroup))
            return eAI_Tactic_NotInitialized;
    }

    // A rider already attacking is not marked a second time, but the answer is still an attack.
    if (_bMark && !_poCyclist->m_fn_bIsAttacking())
        poGroup->m_fn_vMarkAttacker(_poCyclist);
    return eAI_Tactic_Attack;
}

// Requires everything a plain attack requires, then a rival attacking ahead in the same road group
// whose leader type the masks accept and who is within _fRange metres. Only then are the target
// and the mark set; any refusal leaves the target null and the group unchanged.
int IRS2_fnRuleTryCounterAttack(float* _pfEffortFactor, IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                IRS2_CAbstractCyclist** _ppoTarget, float _fLowPercentage, float _fHighPercentage,
                                int _iSensationMask, float _fLowHalfSlope, float _fHighHalfSlope, int _iPlayerMask,
                                int _iComputerMask, float _fRange, bool _bMark)
{
    *_pfEffortFactor = 1.0f;
    *_ppoTarget = nullptr;
    IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || poGroup->m_fn_iGetNumCyclists() == 0)
        return eAI_Tactic_NotInitialized;
    if (poGroup->m_iPlaceToPeloton == 0)
    {
        if (IRS2_fnGetAllowedAttacks(_poCyclist->m_fn_fGetRacePercentage(), _poStrategy->m_fn_fGetAttackFactor()) < poGroup->m_iNumAttackers)
            return eAI_Tactic_NotInitialized;
    }
    else if (poGroup->m_iNumAttackers > RULES_MAX_COUNTERED_ATTACKERS)
        return eAI_Tactic_NotInitialized;
    // Asked with _bMark false because the tests below can still refuse; marking here would leave
    // the rider marked without a counter-attack.
    if (IRS2_fnRuleTryAttack(_pfEffortFactor, _ppoTarget, _poCyclist, _poStrategy, _fLowPercentage, _fHighPercentage,
                             _iSensationMask, _fLowHalfSlope, _fHighHalfSlope, false)
        != eAI_Tactic_Attack)
        return eAI_Tactic_NotInitialized;

    IRS2_CAbstractCyclist* apoAttackers[RULES_MAX_COUNTER_CANDIDATES];
    int iNumAttackers = RULES_MAX_COUNTER_CANDIDATES;
    // The range runs from the group's first place up to, but not including, the rider's own, so
    // neither he nor anyone behind him can be picked.
    IRS2_fnSelectAttackersAhead(poGroup->m_fn_iGetFirstPosition(), _poCyclist->m_fn_iGetPlace(),
                                IRS2_fnActionBit(eAI_Action_Attack) | IRS2_fnActionBit(eAI_Action_AttackCounter),
                                IRS2_SELECT_OTHER_TEAMS, IRS2_SELECT_ANY, _poCyclist, apoAttackers, &iNumAttackers);
    IRS2_CAbstractCyclist* poReference = nullptr;
    for (int i = 0; i < iNumAttackers && !poReference; ++i)
    {
        const int iMask = fnIsRunByComputer(apoAttackers[i]) ? _iComputerMask : _iPlayerMask;
        // Only the lowest type counts: an attacker holding types 2 and 5 is judged as 2, and a
        // mask with just bit 5 passes him over. One with no type never becomes the reference.
        const int t = fnLowestLeaderType(apoAttackers[i]->m_fn_iGetLeaderTypeMask());
        if (t >= 0 && (iMask & (1 << t)))
            poReference = apoAttackers[i];
    }
    // Past this point the list holds at least one attacker, which makes the index iNumAttackers -
    // 1 below valid. That last entry may be a different rider from the reference.
    if (!poReference)
        return eAI_Tactic_NotInitialized;
    const float fAhead = poReference->m_fn_fGetSplinePosition() - _poCyclist->m_fn_fGetSplinePosition();
    if (!(fAhead > 0.0f && fAhead < _fRange))
        return eAI_Tactic_NotInitialized;

    *_ppoTarget = apoAttackers[iNumAttackers - 1];
    if (_bMark && !_poCyclist->m_fn_bIsAttacking())
        poGroup->m_fn_vMarkAttacker(_poCyclist);
    return eAI_Tactic_AttackCounter;
}

int IRS2_fnRuleTrainReturn(IRS2_CAbstractCyclist** _ppoTarget, int _iZoneMask, IRS2_CNormalStrategy* _poStrategy,
                           IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, float _fLockSeconds,
                           float _fNearDistance, float _fFarDistance, float _fGapScaleNear, float _fGapScaleFar,
                           float _fLowGapFactor, float _fHighGapFactor, float _fLowValue, float _fHighValue)
{
    *_pfEffortFactor = 1.0f;
    *_ppoTarget = nullptr;
    IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CAbstractCyclistManager* poManager = fnGetManager(_poCyclist);
    if (!poGroup || !poGroup->m_fn_poGetHead() || !poManager || poGroup->m_iIndex == 0)
        return eAI_Tactic_NotInitialized;
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();

    IRS2_SStrategicGroupMember& roMember = _poCyclist->m_fn_roGetStrategicGroupMember();
    // This happens before the refusal further down, so the strategic group can be activated even
    // when no train return follows. The cast drops the remainder: 12 s gives 2 steps.
    if (!roMember.m_iValue && roMember.m_poGroup)
        roMember.m_poGroup->m_fn_vActivate(static_cast<int>(_fLockSeconds / RULES_LOCK_STEP_SECONDS), 0);

    const SplineInfo* poZones = roRace.m_fn_poGetZoneTable();
    const float fPosition = _poCyclist->m_fn_fGetSplinePosition();
    const float fLast = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    // Subtracting what remains beyond the finish leaves the zone length between the rider and the
    // line: 30000 m remaining here less 2000 m past the finish is 28000 m. Without a zone table
    // the length is 0.
    auto fnZoneLength = [&](int _iMask) {
        return poZones ? poZones->m_fn_fGetRemainingZoneLength(fPosition, _iMask) - poZones->m_fn_fGetRemainingZoneLength(fLast, _iMask)
                       : 0.0f;
    };
    const float D = fnZoneLength(_iZoneMask);
    // The gap is that of the group's head, not of the rider himself, so everyone in the road group
    // works from the same G.
    const float G = poGroup->m_fn_poGetHead()->m_fn_fGetTimeGapToHead();

    if (D > _fFarDistance)
    {
        IRS2_CAbstractCyclist* poFirst = poManager->m_fn_poGetSortedCyclist(0);
        // Far out, the chase starts only when the gap is large for the road left: with the first
        // rider 20 km from the end, 60 s gives 2.0 and waits, 150 s gives 0.8 and goes. Within
        // _fFarDistance this is not asked.
        if (poFirst && IRS2_fnGetTimeRatio(_poCyclist, poFirst) > 0.9f)
            return eAI_Tactic_NotInitialized;
        roRace.m_fn_vSetProperty(ePropertyType_StartTrainReturn, D);
    }

    // In the mountains the climbs left weigh double; with no zone left there is nothing to
    // weigh (the ratio would be 0/0 and poison the effort).
    float K = 1.0f;
    // With 10000 m of the zone left, 3000 m of it climbing, K is (10000 + 6000) / 10000 = 1.6.
    if ((_iZoneMask & ZONE_MASK_CLIMB) && roRace.m_fn_iGetStageRuleType() == eAIRuleType_Stage_Mountain && D > 0.0f)
        K = (D + 2.0f * fnZoneLength(ZONE_MASK_CLIMB)) / D;
    // Two nested blends: D between the near and far distances chooses the gap scale I, then G
    // between the two scaled gap bounds chooses the effort. With I = 2 and gap factors of 30 and
    // 60, the bounds are 60 s and 120 s. K stretches only the far end of the scale.
    const float I = Math_fnInterpolate(Math_fnGetRatio(D, _fNearDistance, _fFarDistance), _fGapScaleNear, K * _fGapScaleFar);
    *_pfEffortFactor = Math_fnInterpolate(Math_fnGetRatio(G, I * _fLowGapFactor, I * _fHighGapFactor), _fLowValue, _fHighValue);
    return eAI_Tactic_TrainReturn;
}
