// The mountain classification's rules of a stage race (the CAMG container): the climbers who go
// for a summit's points, carry their attack over it or counter a rival for them, and the
// baroudeurs far down the general classification who go for the jersey from the start (see
// TourAttackRules.h).
#include "race/tactics/stagerace/TourAttackRules.h"

#include "rules/checkpoints/SprintList.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "race/tactics/common/CommonRuleTerms.h"
#include "race/tactics/strategy/NormalStrategy.h"
#include "race/tactics/common/RuleTests.h"
#include "race/tactics/stagerace/TourAttackTerms.h"

#include <algorithm>

using namespace IRS2_TourAttackTerms;
using IRS2_CommonRuleTerms::fnCollapseGauge;
using IRS2_CommonRuleTerms::fnDecide;
using IRS2_CommonRuleTerms::fnMarkAttacker;
using IRS2_CommonRuleTerms::fnSlope;
using IRS2_CommonRuleTerms::RULES_ANY_SLOPE;
using IRS2_CommonRuleTerms::RULES_DECLINE;
using IRS2_CommonRuleTerms::RULES_SENSATIONS_NOT_COLLAPSED;

namespace {

constexpr int TOUR_SENSATIONS_ON_FIRE = 2;
// The attackers ahead in his group a climber looks at.
constexpr int TOUR_MAX_ATTACKERS_AHEAD = 10;
// A summit this near is one to go for or to carry an attack over (m).
constexpr float TOUR_SUMMIT_NEAR = 200.0f;
// A rival for a summit's points must be able to end at least this many points ahead.
constexpr float TOUR_RIVAL_POINTS_MARGIN = 10.0f;
// A baroudeur this far behind the best leader's time is let go for the jersey (s).
constexpr float TOUR_BAROUDEUR_GAP = 240.0f;

IRS2_tdActionMask fnAttackingActions()
{
    return IRS2_fnActionBit(eAI_Action_Attack) | IRS2_fnActionBit(eAI_Action_AttackCounter);
}

// The next checkpoint when it is a summit at most a distance ahead, else none.
const IRS2_CSprint* fnSummitAhead(const IRS2_CAbstractCyclist* _poCyclist, float _fMaxDistance)
{
    const IRS2_CSprint* poNext = _poCyclist->m_fn_poGetNextCheckpoint();
    if (!poNext || !poNext->m_fn_bIsMountain() || _poCyclist->m_fn_fGetDistanceToNextCheckpoint() > _fMaxDistance)
        return nullptr;
    return poNext;
}

// A rider's mountain points once he takes his next summit first: that summit's points and his own.
float fnPointsOverNextSummit(IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_CSprint* poNext = _poCyclist->m_fn_poGetNextCheckpoint();
    const float fSummit = poNext ? poNext->m_fn_fGetClassificationValue(IRS2_eClassificationKind_Mountain) : 0.0f;
    return fSummit + fnMountainPoints(_poCyclist);
}

// The summits of the stage, and the points of first place over those still ahead of the rider.
int fnNumSummits(const IRS2_CAbstractRace& _roRace)
{
    const IRS2_CSprintList& roList = _roRace.m_fn_roGetSprintList();
    int n = 0;
    for (int i = 0; i < roList.m_fn_iGetNumSprints(); ++i)
        n += roList.m_fn_poGetSprint(i)->m_fn_bIsMountain() ? 1 : 0;
    return n;
}

float fnSummitPointsAhead(const IRS2_CAbstractRace& _roRace, const IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_CSprintList& roList = _roRace.m_fn_roGetSprintList();
    float fPoints = 0.0f;
    for (int i = std::max(_poCyclist->m_fn_iGetNextCheckpoint(), 0); i < roList.m_fn_iGetNumSprints(); ++i)
    {
        const IRS2_CSprint* poSprint = roList.m_fn_poGetSprint(i);
        if (poSprint->m_fn_bIsMountain())
            fPoints += poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Mountain, 0);
    }
    return fPoints;
}

// A baroudeur's two tests for the jersey: far enough down the general classification to be let
// go, and the jersey's points still within reach over the stage's summits to come.
bool fnBaroudeurMayHuntJersey(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    if (fnGeneralTime(_poCyclist) <= roRace.m_fn_fGetProperty(ePropertyType_BestLeaderTime) + TOUR_BAROUDEUR_GAP)
        return false;
    const float fJersey = roRace.m_fn_roGetClassificationTable().m_fn_fGetValue(IRS2_eClassificationKind_Mountain, 0);
    return fJersey <= fnMountainPoints(_poCyclist) + fnSummitPointsAhead(roRace, _poCyclist);
}

} // namespace

int IRS2_fnRuleTourContinueAttackForMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || !_poCyclist->m_fn_bHasEnergyToAttack() || !_poCyclist->m_fn_bIsAttacking() ||
        fnCollapseGauge(_poCyclist) > 80.0f || fnSlope(_poCyclist) < -0.02f || !fnSummitAhead(_poCyclist, TOUR_SUMMIT_NEAR))
        return RULES_DECLINE;
    IRS2_CAbstractCyclist* apoAttackers[TOUR_MAX_ATTACKERS_AHEAD];
    int n = TOUR_MAX_ATTACKERS_AHEAD;
    IRS2_fnSelectAttackersAhead(poGroup->m_fn_iGetFirstPosition(), _poCyclist->m_fn_iGetPlace(), fnAttackingActions(), IRS2_SELECT_ANY,
                                IRS2_SELECT_ANY, _poCyclist, apoAttackers, &n);
    if (n >= 1 && n <= 9)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, apoAttackers[n - 1], eAI_Tactic_AttackCounter);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Attack);
}

int IRS2_fnRuleTourCounterAttackForMountain(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    float fEffort = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    if (IRS2_fnRuleTryAttack(&fEffort, &poTarget, _poCyclist, _poStrategy, 0.0f, 100.0f, RULES_SENSATIONS_NOT_COLLAPSED, -0.01f,
                             RULES_ANY_SLOPE, false) != eAI_Tactic_Attack ||
        !fnSummitAhead(_poCyclist, TOUR_SUMMIT_NEAR))
        return RULES_DECLINE;
    // An attacker of another team ahead in the group who would end the summit ahead of him on
    // points, by a margin.
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CAbstractCyclist* apoAttackers[TOUR_MAX_ATTACKERS_AHEAD];
    int n = TOUR_MAX_ATTACKERS_AHEAD;
    IRS2_fnSelectAttackersAhead(poGroup->m_fn_iGetFirstPosition(), _poCyclist->m_fn_iGetPlace(), fnAttackingActions(),
                                IRS2_SELECT_OTHER_TEAMS, IRS2_SELECT_ANY, _poCyclist, apoAttackers, &n);
    const float fOwn = fnPointsOverNextSummit(_poCyclist);
    bool bRival = false;
    for (int i = 0; i < n && !bRival; ++i)
        bRival = fnPointsOverNextSummit(apoAttackers[i]) + TOUR_RIVAL_POINTS_MARGIN > fOwn;
    if (!bRival)
        return RULES_DECLINE;
    fnTakeMemoryLock(_poCyclist, eMemoryGroupType_0);
    fnMarkAttacker(_poCyclist);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, apoAttackers[n - 1], eAI_Tactic_AttackCounter);
}

int IRS2_fnRuleTourAttackForMountain(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                     IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CSprint* poSummit = fnSummitAhead(_poCyclist, 600.0f);
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poSummit || !poGroup || poGroup->m_fn_iGetNumCyclists() <= 1)
        return RULES_DECLINE;
    const float a = _poCyclist->m_fn_fGetDistanceToNextCheckpoint();
    const bool bAheadOfPeloton = poGroup->m_iPlaceToPeloton > 0;
    // A breakaway goes for the points only at the summit itself.
    if (bAheadOfPeloton && a > 100.0f)
        return RULES_DECLINE;
    // In the main field, before the last stage, the strong climbers keep their legs for the
    // general classification on the flatter stages.
    const IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    if (!fnIsLastStage(roRace) && !bAheadOfPeloton)
    {
        const float fMountain = _poCyclist->m_fn_roGetCharacs().m_fMountain;
        const int eRelief = roRace.m_fn_iGetStageRuleType();
        if ((eRelief == eAIRuleType_Stage_Flat && fMountain > 75.0f) ||
            ((eRelief == eAIRuleType_Stage_Hill || eRelief == eAIRuleType_Stage_Cobble_Hill) && fMountain > 78.0f))
            return RULES_DECLINE;
    }
    if (a > 200.0f)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
    if (!fnCanReachBonusPlace(_poCyclist, IRS2_eClassificationKind_Mountain, TOUR_BONUS_PLACE_GAP))
        return RULES_DECLINE;
    float fEffort = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    if (IRS2_fnRuleTryAttack(&fEffort, &poTarget, _poCyclist, _poStrategy, 0.0f, 100.0f, RULES_SENSATIONS_NOT_COLLAPSED, -0.01f,
                             RULES_ANY_SLOPE, true) != eAI_Tactic_Attack)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_FreeEffort);
    fnTakeMemoryLock(_poCyclist, eMemoryGroupType_0);
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, poTarget, eAI_Tactic_Attack);
}

int IRS2_fnRuleTourBaroudeurAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || _poCyclist->m_fn_iGetShownSensation() != eSensationType_OnFire ||
        fnTeamHoldsType(_poCyclist, fnTypeBit(eRaceLeaderType_LTEM)) || poGroup->m_iNumAttackers > 2 ||
        _poCyclist->m_fn_fGetGapToGroupHead() > 24.0f || !fnBaroudeurMayHuntJersey(_poStrategy, _poCyclist))
        return RULES_DECLINE;
    // Only a stage of many summits is worth it: five on the hills, three in the mountains.
    const IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const int eRelief = roRace.m_fn_iGetStageRuleType();
    const int iMinSummits = eRelief == eAIRuleType_Stage_Hill ? 5 : eRelief == eAIRuleType_Stage_Mountain ? 3 : 0;
    if (iMinSummits == 0 || fnNumSummits(roRace) < iMinSummits)
        return RULES_DECLINE;
    float fEffort = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    if (IRS2_fnRuleTryAttack(&fEffort, &poTarget, _poCyclist, _poStrategy, 0.0f, 30.0f, TOUR_SENSATIONS_ON_FIRE, 0.05f, RULES_ANY_SLOPE,
                             true) != eAI_Tactic_Attack)
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, poTarget, eAI_Tactic_Attack);
}

int IRS2_fnRuleTourBaroudeurAttackPosition(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                           IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!fnBaroudeurMayHuntJersey(_poStrategy, _poCyclist) || _poCyclist->m_fn_fGetRacePercentage() > 30.0f)
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
}
