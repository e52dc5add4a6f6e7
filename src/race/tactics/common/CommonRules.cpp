// The rules common to every rule container (see CommonRules.h).
#include "race/tactics/common/CommonRules.h"

#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/StrategicGroup.h"
#include "race/server/field/Team.h"
#include "race/tactics/strategy/NormalStrategy.h"

#include <algorithm>

namespace {

// Before this share of the race a marked leader counts as early.
constexpr float RULES_EARLY_LEADER_PERCENT = 60.0f;
// Lock steps of the strategic group a rule activates.
constexpr int RULES_HELP_AFTER_INCIDENT_STEPS = 12;
// Half the lock given after a puncture or a fall, for a leader whose teammates are merely up the
// road.
constexpr int RULES_HELP_STEPS = 6;
constexpr int RULES_CONTROL_STEPS = 6;
constexpr int RULES_CATCH_UP_STEPS = 4;
// Relayers beyond which a group needs no control of a trapped team, and beyond which a team not
// controlling yet does not start.
constexpr int RULES_TRAPPED_MAX_RELAYERS = 30;
// Together with the limit of 30 this keeps a team from switching in and out of control: with 6 to
// 30 relayers only a rider already on eAI_Tactic_Control goes on, with 5 or fewer any team may
// start, and from 31 on all decline.
constexpr int RULES_TRAPPED_MAX_NEW_RELAYERS = 5;
constexpr float RULES_TRAPPED_EFFORT = 0.89f;
constexpr float RULES_PROTECT_EFFORT = 0.9f;

// Locks the rider's strategic group for a number of steps unless it is locked already.
void fnActivate(IRS2_CAbstractCyclist* _poCyclist, int _iSteps)
{
    // A rider may belong to no strategic group; the rule that called still gives its answer, only
    // nothing is locked.
    IRS2_CStrategicGroup* poGroup = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    // A running lock is left as it is, neither lengthened nor cut: a rule asking for 4 steps
    // cannot replace the 12 given after a fall.
    if (poGroup && !poGroup->m_fn_bIsLocked())
        poGroup->m_fn_vActivate(_iSteps, 0);
}

// The answers built here name no rider to follow, so the target is cleared; otherwise a target
// left in the caller's variable would pass for part of the answer.
int fnDecide(float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, float _fEffort, int _eTactic)
{
    *_pfEffortFactor = _fEffort;
    *_ppoTarget = nullptr;
    return _eTactic;
}

// Whether a rider rides in a road group ranked ahead of another.
bool fnRidesAhead(const IRS2_CAbstractCyclist* _poRider, const IRS2_CPeloton* _poGroup)
{
    // Groups are numbered from the front, so a smaller index is further up the road. The
    // comparison is strict: riders of the same group are not ahead of each other, and neither a
    // null rider nor one without a group counts as ahead.
    const IRS2_CPeloton* poGroup = _poRider ? _poRider->m_fn_poGetGroup() : nullptr;
    return poGroup && poGroup->m_iIndex < _poGroup->m_iIndex;
}

} // namespace

bool IRS2_fnIsMarkedLeaderEarly(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const int iMask = _poCyclist->m_fn_iGetLeaderTypeMask();
    // One bit is enough: a rider with the CAMG type is excluded in a stage race even if his other
    // types are marked. In another kind of race the bit is not tested here.
    if (roRace.m_fn_iGetRaceRuleType() == eAIRuleType_Race_Tour && (iMask & (1 << eRaceLeaderType_CAMG)))
        return false;
    // A single type in common with the race's leader mask suffices. At exactly 60 % the leader is
    // no longer early.
    return (iMask & roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField)) != 0
           && _poCyclist->m_fn_fGetRacePercentage() < RULES_EARLY_LEADER_PERCENT;
}

int IRS2_fnRuleControl(IRS2_CAbstractCyclist* _poCyclist, int _eRatingType, float* _pfEffortFactor,
                       IRS2_CAbstractCyclist** _ppoTarget, int _iTolerance, float _fLowEffort, float _fHighEffort)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    // The rating type indexes the group's array of best ranks, so it is checked before the read.
    if (!poGroup || _eRatingType < 0 || _eRatingType >= IRS2_CPeloton::s_iNumRanks)
        return eAI_Tactic_NotInitialized;
    // Ranks count downwards in quality: the smaller number is the better rider. With a best of 3
    // and a tolerance of 5, rank 8 still controls and rank 9 declines.
    const int iBest = poGroup->m_aiBestRanks[_eRatingType];
    const int iOwn = _poCyclist->m_fn_iGetRatingRank(_eRatingType);
    // In 64 bits: a group without ranks holds the largest integer.
    if (static_cast<long long>(iBest) + _iTolerance < iOwn)
        return eAI_Tactic_NotInitialized;
    // The lock comes after the tolerance test, so a rider who declines leaves his strategic group
    // free.
    fnActivate(_poCyclist, RULES_CONTROL_STEPS);
    // The share of the tolerance used up, 0 for the best rider and 1 at its edge. The clamp covers
    // an own rank better than the stored best, and a tolerance of 0 takes the other branch because
    // it cannot be divided by.
    const float r = _iTolerance > 0 ? std::clamp(static_cast<float>(iOwn - iBest) / static_cast<float>(_iTolerance), 0.0f, 1.0f)
                                    : (iOwn > iBest ? 1.0f : 0.0f);
    // Best 3, own rank 5 and tolerance 8 give r = 0.25; with efforts from 0.6 to 0.8 the answer is
    // 0.6 + 0.2 * 0.75 = 0.75.
    return fnDecide(_pfEffortFactor, _ppoTarget, _fLowEffort + (_fHighEffort - _fLowEffort) * (1.0f - r), eAI_Tactic_Control);
}

int IRS2_fnRuleNeedTeammateHelp(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    // The role is settled before the groups are looked at: a harmless incident calls for help even
    // when no teammate is ahead, and the roles of the second list decline even when some are.
    switch (_poCyclist->m_fn_eGetRole())
    {
    case eAI_Role_FlatTire:
    case eAI_Role_FallRGood:
    case eAI_Role_FallLGood:
    case eAI_Role_FallRGoodUp:
    case eAI_Role_FallLGoodUp:
        fnActivate(_poCyclist, RULES_HELP_AFTER_INCIDENT_STEPS);
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, eAI_Tactic_LeaderNeedHelp);
    case eAI_Role_EndOfRace:
    case eAI_Role_WFB:
    case eAI_Role_TBB:
    case eAI_Role_FRWFB:
    case eAI_Role_FLWFB:
    case eAI_Role_FallRBad:
    case eAI_Role_FallLBad:
        return eAI_Tactic_NotInitialized;
    default:
        break;
    }
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const IRS2_CStrategicGroup* poStrategic = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    // Both groups are needed below: the road group to compare positions with, the strategic one to
    // find the teammates.
    if (!poGroup || !poStrategic)
        return eAI_Tactic_NotInitialized;
    // The strategic group's leader is tested apart from its teammates, and the walk stops at the
    // first one found ahead, since one is enough to call the group back.
    bool bAhead = fnRidesAhead(poStrategic->m_fn_poGetLeaderCyclist(), poGroup);
    for (int i = 0; i < poStrategic->m_fn_iGetNumTeammates() && !bAhead; ++i)
    {
        const IRS2_SStrategicGroupMember* poMember = poStrategic->m_fn_poGetTeammate(i);
        bAhead = poMember && fnRidesAhead(poMember->m_poCyclist, poGroup);
    }
    if (!bAhead)
        return eAI_Tactic_NotInitialized;
    fnActivate(_poCyclist, RULES_HELP_STEPS);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, eAI_Tactic_LeaderNeedHelp);
}

int IRS2_fnRuleCatchUpPeloton(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                              IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (_poCyclist->m_fn_bIsAttacking() || _poCyclist->m_fn_bIsSprinting())
        return eAI_Tactic_NotInitialized;
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    // A negative place means behind the peloton; 0 and above have nothing to catch up.
    if (!poGroup || poGroup->m_iPlaceToPeloton >= 0)
        return eAI_Tactic_NotInitialized;
    fnActivate(_poCyclist, RULES_CATCH_UP_STEPS);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, eAI_Tactic_Harden);
}

int IRS2_fnRuleTrappedTeamControl(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                  IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup)
        return eAI_Tactic_NotInitialized;
    const int iRelayers = poGroup->m_aiRoleCounts[eAI_Role_RelayRelayer];
    if (iRelayers > RULES_TRAPPED_MAX_RELAYERS
        || (iRelayers > RULES_TRAPPED_MAX_NEW_RELAYERS && _poCyclist->m_fn_eGetTactic() != eAI_Tactic_Control))
        return eAI_Tactic_NotInitialized;
    // One teammate in a group further ahead is enough to decline. A rider without a team skips
    // this test and goes on to control.
    if (const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam())
        for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists; ++i)
            if (fnRidesAhead(poTeam->m_fn_poGetCyclist(i), poGroup))
                return eAI_Tactic_NotInitialized;
    // Unlike IRS2_fnRuleControl, this answer has a fixed effort and does not lock the strategic
    // group.
    return fnDecide(_pfEffortFactor, _ppoTarget, RULES_TRAPPED_EFFORT, eAI_Tactic_Control);
}

int IRS2_fnRuleProtectLeader(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget,
                             IRS2_CRuleExplanation*)
{
    // No condition stands before this answer, so the rule never declines. It has to keep the
    // lowest priority: in a first-answer-wins walk, an entry below it would get no turn.
    return fnDecide(_pfEffortFactor, _ppoTarget, RULES_PROTECT_EFFORT, eAI_Tactic_ProtectCyclist);
}

// Nothing here sorts the entries, so a new one must be put where its priority falls to keep the
// order the header promises. Fractions make room between neighbours, as 349.5 does between 360 and
// 349.
const IRS2_SCommonRule IRS2_g_aoCommonRules[] = {
    {&IRS2_fnRuleLastSprint, 1500.0f, "Last Sprint"},
    {&IRS2_fnRuleSprintAndFollow, 1400.0f, "Sprint and Follow"},
    {&IRS2_fnRuleContinueAttackAtTheEnd, 1300.0f, "Continue Attack At The End"},
    {&IRS2_fnRuleFollowPiloteWhenEscaped, 840.0f, "Follow Pilote When Escaped"},
    {&IRS2_fnRuleFollowSprinterWhenEscaped, 830.0f, "Follow Sprinter When Escaped"},
    {&IRS2_fnRuleNeedTeammateHelp, 750.0f, "Need Teammate Help"},
    {&IRS2_fnRuleGrupetto, 725.0f, "Grupetto"},
    {&IRS2_fnRuleCatchUpPeloton, 700.0f, "CatchUp Peloton"},
    {&IRS2_fnRuleNoMultiAIMythoControl, 501.0f, "NoMultiAIMythoControl"},
    {&IRS2_fnRuleDontRunAfterAGoodTeammate, 500.0f, "Dont Run After A Good Teammate!"},
    {&IRS2_fnRuleBordure, 470.0f, "Bordure"},
    {&IRS2_fnRuleBordureGoesOn, 460.0f, "Bordure Goes on"},
    {&IRS2_fnRuleCounterAttackHumanWhenEscaped, 370.0f, "CounterAttack Human When Escaped"},
    {&IRS2_fnRuleCounterAttackAtTheEndWhenEscaped, 365.0f, "CounterAttack At The End When Escaped"},
    {&IRS2_fnRuleAttackAtTheEndWhenEscaped, 360.0f, "Attack At The End When Escaped"},
    {&IRS2_fnRuleCatchUpLeader, 349.5f, "CatchUp Leader"},
    {&IRS2_fnRuleShouldntRunInEscape, 349.0f, "Shouldn't Run In Escape"},
    {&IRS2_fnRuleContinueAttackNoRaton, 347.0f, "Continue Attack No Raton"},
    {&IRS2_fnRuleDontCooperateWithRatons, 346.0f, "Don't cooperate with ratons"},
    {&IRS2_fnRuleWarnRaton, 345.0f, "Warn Raton"},
    {&IRS2_fnRuleFreeEffort, 285.0f, "Free Effort"},
    {&IRS2_fnRuleDontLetLeaderComeBack, 160.0f, "Don't let leader come back"},
    {&IRS2_fnRuleTrappedTeamControl, 42.0f, "Trapped Team Control"},
    {&IRS2_fnRuleProtectLeader, 40.0f, "Protect Leader"},
};
// The header declares the array without a size, so other files cannot work out its length;
// computed here, the count follows the table when entries come or go.
const int IRS2_g_iNumCommonRules = static_cast<int>(sizeof(IRS2_g_aoCommonRules) / sizeof(IRS2_g_aoCommonRules[0]));
