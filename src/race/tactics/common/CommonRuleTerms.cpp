// The terms the rules share (see CommonRuleTerms.h), and the sprint terms of the follow rules
// declared in CommonRules.h: the search window, the best sprinters of a group and a pilote
// who is down.
#include "race/tactics/common/CommonRuleTerms.h"

#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "race/tactics/common/CommonRules.h"
#include "race/tactics/strategy/NormalStrategy.h"
#include "race/tactics/common/RuleTests.h"

#include <algorithm>

namespace {

// The stage's time-gap value below which the gaps of the finish are small.
constexpr float RULES_SMALL_TIME_GAP = 11.0f;
// The search window reaches this many places ahead near the line, and this many more from
// this distance on (m).
constexpr int RULES_WINDOW_NEAR = 20;
constexpr int RULES_WINDOW_FAR = 40;
constexpr float RULES_WINDOW_DISTANCE = 600.0f;
// The best sprinters of a group: its first 12 by their sprint, then one more for every 4
// riders beyond 12, never more than 25.
constexpr int RULES_BEST_SPRINTERS = 12;
constexpr int RULES_RIDERS_PER_EXTRA_SPRINTER = 4;
constexpr int RULES_MAX_BEST_SPRINTERS = 25;

} // namespace

namespace IRS2_CommonRuleTerms {

int fnDecide(float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, float _fEffort, IRS2_CAbstractCyclist* _poTarget,
             int _eTactic)
{
    *_pfEffortFactor = _fEffort;
    *_ppoTarget = _poTarget;
    return _eTactic;
}

float fnEnergy(const IRS2_CAbstractCyclist* _poCyclist)
{
    const AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
    return poPhysio ? poPhysio->m_fn_fGetBlueEnergyPercent() : 0.0f;
}

float fnCollapseGauge(const IRS2_CAbstractCyclist* _poCyclist)
{
    const AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
    return poPhysio ? poPhysio->m_fn_fGetCollapseGauge() : 0.0f;
}

float fnSlope(const IRS2_CAbstractCyclist* _poCyclist)
{
    return IRS2_CSplineActor::s_poSpline ? _poCyclist->m_fn_fGetHalfSlope() : 0.0f;
}

bool fnIsOfCategory(IRS2_CAbstractRace& _roRace, const IRS2_CAbstractCyclist* _poCyclist, ePropertyType _eCategory)
{
    return _poCyclist && (_poCyclist->m_fn_iGetLeaderTypeMask() & _roRace.m_fn_iGetProperty(_eCategory)) != 0;
}

void fnMarkAttacker(IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (poGroup && !_poCyclist->m_fn_bIsAttacking())
        poGroup->m_fn_vMarkAttacker(_poCyclist);
}

bool fnHasSmallTimeGap(const IRS2_CAbstractRace& _roRace)
{
    return _roRace.m_fn_fGetStageTimeGap() < RULES_SMALL_TIME_GAP;
}

int fnCounterMarkedLeader(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                          IRS2_CAbstractCyclist** _ppoTarget)
{
    const int eTactic = IRS2_fnRuleTryCounterAttack(_pfEffortFactor, _poStrategy, _poCyclist, _ppoTarget, 70.0f, 100.0f,
                                                    RULES_SENSATIONS_NOT_COLLAPSED, -RULES_ANY_SLOPE, RULES_ANY_SLOPE,
                                                    RULES_ANY_LEADER_TYPE, RULES_ANY_LEADER_TYPE, RULES_COUNTER_RANGE, false);
    if (eTactic != eAI_Tactic_AttackCounter || !fnIsOfCategory(_poStrategy->m_fn_roGetRace(), *_ppoTarget, ePropertyType_LeadersBitField))
        return RULES_DECLINE;
    _poCyclist->m_fn_vSetRelayVerdict(true);
    fnMarkAttacker(_poCyclist);
    return eAI_Tactic_AttackCounter;
}

} // namespace IRS2_CommonRuleTerms

bool IRS2_fnGetSprintSearchWindow(const IRS2_CAbstractCyclist* _poCyclist, int* _piFirstPlace, int* _piEndPlace)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || !poGroup->m_fn_poGetHead())
        return false;
    const float fRemaining = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - _poCyclist->m_fn_fGetSplinePosition();
    const float fFar = std::clamp((fRemaining - RULES_WINDOW_DISTANCE) / RULES_WINDOW_DISTANCE, 0.0f, 1.0f);
    const int w = static_cast<int>(static_cast<float>(RULES_WINDOW_NEAR) + static_cast<float>(RULES_WINDOW_FAR) * fFar);
    *_piFirstPlace = poGroup->m_fn_iGetFirstPosition();
    *_piEndPlace = std::min(*_piFirstPlace + w, _poCyclist->m_fn_iGetPlace());
    return true;
}

IRS2_CAbstractCyclist* IRS2_fnGetBestSprintersReference(const IRS2_CPeloton* _poGroup)
{
    const int n = _poGroup->m_fn_iGetNumCyclists();
    // Integer division truncates: groups of up to 12 keep every rider.
    const int k = std::min({n, (n - RULES_BEST_SPRINTERS) / RULES_RIDERS_PER_EXTRA_SPRINTER + RULES_BEST_SPRINTERS, RULES_MAX_BEST_SPRINTERS});
    return k >= 1 ? _poGroup->m_fn_poGetSprintOrder(k - 1) : nullptr;
}

bool IRS2_fnIsAmongBestSprinters(const IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    const IRS2_CAbstractCyclist* poReference = IRS2_fnGetBestSprintersReference(_poGroup);
    return poReference && !(poReference->m_fn_roGetCharacs().m_fSprint > _poCyclist->m_fn_roGetCharacs().m_fSprint);
}

bool IRS2_fnIsPiloteDown(const IRS2_CAbstractCyclist* _poPilote)
{
    switch (_poPilote->m_fn_eGetAction())
    {
    case eAI_Action_FlatTire:
    case eAI_Action_FallRGood:
    case eAI_Action_FallRBad:
    case eAI_Action_FallLGood:
    case eAI_Action_FallLBad:
        return true;
    default:
        return false;
    }
}
