// The stage race's rules of intermediate sprints and finishes: who contests a sprint's bonuses,
// who leads a sprinter out and whose wheel a sprinter takes. A rider who sprints for the bonuses
// of an intermediate sprint remembers the group he sprints from (memory lock of type 1), so that
// he does not ride away from it afterwards.
#include "race/tactics/stagerace/TourRules.h"

#include "core/tools/MathTool.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/Team.h"
#include "race/tactics/common/CommonRuleTerms.h"
#include "race/tactics/common/CommonRules.h"
#include "race/tactics/strategy/NormalStrategy.h"
#include "race/tactics/stagerace/TourRuleTerms.h"

#include <algorithm>

using namespace IRS2_CommonRuleTerms;
using namespace IRS2_TourRuleTerms;

namespace {

// How far back in his group a lead-out man still leads out, and still counts as in place.
constexpr int TOUR_PILOTE_MAX_PLACE = 15;
constexpr int TOUR_PILOTE_WELL_PLACED = 12;
// A sprinter with nobody to follow moves up from a place below this one, else goes.
constexpr float TOUR_NO_WHEEL_EFFORT = 1.39f;
constexpr int TOUR_NO_WHEEL_FRONT_PLACES = 3;
// How far (s) behind the last paid place a rider still sprints for it, and still leads one out.
constexpr float TOUR_SPRINT_BONUS_LIMIT = 3.0f;
constexpr float TOUR_LEAD_OUT_BONUS_LIMIT = 5.0f;
// The lead-out man moves up from this far before an intermediate sprint, and leads it out from
// this far.
constexpr float TOUR_PREPARE_DISTANCE = 700.0f;
constexpr float TOUR_LEAD_OUT_DISTANCE = 400.0f;
// Below this size any group is worth leading out.
constexpr int TOUR_LEAD_OUT_SMALL_GROUP = 51;
// The flat stage's sprint teams ride hard from this far from the finish, then freely.
constexpr float TOUR_FINISH_HARDEN_DISTANCE = 3500.0f;
constexpr float TOUR_FINISH_FREE_DISTANCE = 500.0f;
constexpr float TOUR_FINISH_EFFORT = 1.1f;

// The rider's next checkpoint when it is an intermediate sprint: neither the arrival nor a
// mountain checkpoint.
const IRS2_CSprint* fnNextIntermediateSprint(const IRS2_CAbstractCyclist* _poCyclist)
{
    if (_poCyclist->m_fn_bIsNextCheckpointArrival())
        return nullptr;
    const IRS2_CSprint* poNext = _poCyclist->m_fn_poGetNextCheckpoint();
    return poNext && !poNext->m_fn_bIsMountain() ? poNext : nullptr;
}

// Whether the rider should contest his next checkpoint, an intermediate one.
bool fnContestsIntermediate(IRS2_CAbstractCyclist* _poCyclist)
{
    return !_poCyclist->m_fn_bIsNextCheckpointArrival() && _poCyclist->m_fn_bShouldContestNextCheckpoint(_poCyclist->m_fn_poGetRace());
}

// The last rider ahead of the rider in his sprint search window holding a leader type (of his
// own team only when asked), and separately the last such rider nobody follows yet.
void fnSearchWindow(IRS2_CAbstractCyclist* _poCyclist, int _eRaceLeaderType, bool _bTeammates, IRS2_CAbstractCyclist** _ppoLast,
                    IRS2_CAbstractCyclist** _ppoLastFree)
{
    *_ppoLast = nullptr;
    if (_ppoLastFree)
        *_ppoLastFree = nullptr;
    IRS2_CAbstractRace* poRace = _poCyclist->m_fn_poGetRace();
    IRS2_CAbstractCyclistManager* poManager = poRace ? poRace->m_fn_poGetCyclistManager() : nullptr;
    int iFirst = 0;
    int iEnd = 0;
    if (!poManager || !IRS2_fnGetSprintSearchWindow(_poCyclist, &iFirst, &iEnd))
        return;
    for (int i = std::max(iFirst, 0); i < std::min(iEnd, poManager->m_fn_iGetNumCyclists()); ++i)
    {
        IRS2_CAbstractCyclist* poRider = poManager->m_fn_poGetSortedCyclist(i);
        if (!poRider || poRider == _poCyclist || !(poRider->m_fn_iGetLeaderTypeMask() & (1 << _eRaceLeaderType)) ||
            (_bTeammates && poRider->m_fn_poGetTeam() != _poCyclist->m_fn_poGetTeam()))
            continue;
        *_ppoLast = poRider;
        if (_ppoLastFree && !poRider->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter))
            *_ppoLastFree = poRider;
    }
}

// The follow-pilote core: near the sprint, the rider's pilote when he is a teammate still up,
// else the last lead-out man (ETPI) of the team ahead of him in the window, if he is not too
// far back in his group. Heading for an intermediate sprint the rider remembers his group.
// Only the target is written.
int fnFollowPiloteCore(IRS2_CAbstractCyclist* _poCyclist, IRS2_CAbstractCyclist** _ppoTarget)
{
    if (!_poCyclist->m_fn_bIsNearFinishSprint())
        return RULES_DECLINE;
    IRS2_CAbstractCyclist* poPilote = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    if (!poPilote || poPilote == _poCyclist || poPilote->m_fn_poGetTeam() != _poCyclist->m_fn_poGetTeam() ||
        IRS2_fnIsPiloteDown(poPilote))
        fnSearchWindow(_poCyclist, eRaceLeaderType_ETPI, true, &poPilote, nullptr);
    if (!poPilote || poPilote->m_fn_iGetPlaceInGroup() > TOUR_PILOTE_MAX_PLACE)
        return RULES_DECLINE;
    if (!_poCyclist->m_fn_bIsNextCheckpointArrival())
        fnTakeMemoryLock(_poCyclist, eMemoryGroupType_1);
    *_ppoTarget = poPilote;
    return eAI_Tactic_FollowPilote;
}

} // namespace

int IRS2_fnRuleTourSprintIntermediaire(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                       IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!fnNextIntermediateSprint(_poCyclist) || !fnContestsIntermediate(_poCyclist) || !_poCyclist->m_fn_bIsNearNextCheckpoint1() ||
        !poGroup || poGroup->m_fn_iGetNumCyclists() <= 1 || !fnCanReachBonusPlace(_poCyclist, TOUR_KIND_SPRINT_BONUS, TOUR_SPRINT_BONUS_LIMIT))
        return RULES_DECLINE;
    fnTakeMemoryLock(_poCyclist, eMemoryGroupType_1);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Sprint);
}

int IRS2_fnRuleTourPrepareSprintIntermediaire(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                              IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!fnContestsIntermediate(_poCyclist) || !fnNextIntermediateSprint(_poCyclist) ||
        _poCyclist->m_fn_fGetDistanceToNextCheckpoint() > TOUR_PREPARE_DISTANCE)
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
}

int IRS2_fnRuleTourFollowPiloteForSprintBonif(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                              IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!fnContestsIntermediate(_poCyclist))
        return RULES_DECLINE;
    const int eTactic = fnFollowPiloteCore(_poCyclist, _ppoTarget);
    if (eTactic != RULES_DECLINE)
        *_pfEffortFactor = 1.0f;
    return eTactic;
}

int IRS2_fnRuleTourFollowPiloteForLastSprint(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!_poCyclist->m_fn_bIsNextCheckpointArrival())
        return RULES_DECLINE;
    const int eTactic = fnFollowPiloteCore(_poCyclist, _ppoTarget);
    if (eTactic != RULES_DECLINE)
        *_pfEffortFactor = fnNormalPowerEffort(_poCyclist);
    return eTactic;
}

int IRS2_fnRuleTourFollowPilote(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float*, IRS2_CAbstractCyclist** _ppoTarget,
                                IRS2_CRuleExplanation*)
{
    // The lead-out man's own follow keeps the effort the rules tried before it left.
    return fnFollowPiloteCore(_poCyclist, _ppoTarget);
}

int IRS2_fnRuleFollowSprinterOfType(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                    IRS2_CAbstractCyclist** _ppoTarget, int _eRaceLeaderType)
{
    if (!_poCyclist->m_fn_bIsNearFinishSprint())
        return RULES_DECLINE;
    IRS2_CAbstractCyclist* poTarget = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    const bool bPiloteInPlace = poTarget && poTarget != _poCyclist && !IRS2_fnIsPiloteDown(poTarget) &&
                                (poTarget->m_fn_poGetCyclistProperty(ePropertyType_Pilote) ||
                                 poTarget->m_fn_iGetPlaceInGroup() <= TOUR_PILOTE_WELL_PLACED);
    if (!bPiloteInPlace)
    {
        IRS2_CAbstractCyclist* poLastFree = nullptr;
        fnSearchWindow(_poCyclist, _eRaceLeaderType, false, &poTarget, &poLastFree);
        if (poLastFree)
            poTarget = poLastFree;
    }
    if (!poTarget)
        return fnDecide(_pfEffortFactor, _ppoTarget, TOUR_NO_WHEEL_EFFORT, nullptr,
                        _poCyclist->m_fn_iGetPlaceInGroup() < TOUR_NO_WHEEL_FRONT_PLACES ? eAI_Tactic_AttackPosition : eAI_Tactic_Escape);
    if (!_poCyclist->m_fn_bIsNextCheckpointArrival())
        fnTakeMemoryLock(_poCyclist, eMemoryGroupType_1);
    *_ppoTarget = poTarget;
    return eAI_Tactic_FollowSprinter;
}

int IRS2_fnRuleTourFollowSprinterForSprintBonif(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                                float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!fnContestsIntermediate(_poCyclist))
        return RULES_DECLINE;
    float fEffort = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    const int eTactic = IRS2_fnRuleFollowSprinterOfType(_poStrategy, _poCyclist, &fEffort, &poTarget, eRaceLeaderType_CAPT);
    return eTactic == RULES_DECLINE ? RULES_DECLINE : fnDecide(_pfEffortFactor, _ppoTarget, fEffort, poTarget, eTactic);
}

int IRS2_fnRuleTourFollowSprinterForLastSprint(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                               float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!_poCyclist->m_fn_bIsNextCheckpointArrival())
        return RULES_DECLINE;
    // A sprinter's wheel, else an outsider sprinter's; failing both the points man's search
    // answers, whatever it found. Each search starts from the rider's normal power.
    float fEffort = 0.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    int eTactic = RULES_DECLINE;
    for (const int eType : {eRaceLeaderType_SDEO, eRaceLeaderType_ETSP, eRaceLeaderType_CAPT})
    {
        fEffort = fnNormalPowerEffort(_poCyclist);
        poTarget = nullptr;
        eTactic = IRS2_fnRuleFollowSprinterOfType(_poStrategy, _poCyclist, &fEffort, &poTarget, eType);
        if (eTactic == eAI_Tactic_FollowSprinter)
            break;
    }
    return eTactic == RULES_DECLINE ? RULES_DECLINE : fnDecide(_pfEffortFactor, _ppoTarget, fEffort, poTarget, eTactic);
}

int IRS2_fnRuleTourLeadSprinter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!_poCyclist->m_fn_bIsNearFinishSprint())
        return RULES_DECLINE;
    // Up to the front first; the lead-out itself starts closer to the line.
    if (_poCyclist->m_fn_bIsFlatFinishNext() || !_poCyclist->m_fn_bIsNearNextCheckpoint(3.0f))
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
    const bool bIntermediate = !_poCyclist->m_fn_bIsNextCheckpointArrival();
    if (bIntermediate &&
        (!fnNextIntermediateSprint(_poCyclist) || !fnCanReachBonusPlace(_poCyclist, TOUR_KIND_SPRINT_BONUS, TOUR_LEAD_OUT_BONUS_LIMIT)))
        return RULES_DECLINE;
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    const bool bSprintTeam =
        poTeam && (poTeam->m_fn_iGetLeaderTypeMask() & _poStrategy->m_fn_roGetRace().m_fn_iGetProperty(ePropertyType_SprintersBitField));
    if (!bSprintTeam && !(poGroup && poGroup->m_fn_iGetNumCyclists() < TOUR_LEAD_OUT_SMALL_GROUP))
        return RULES_DECLINE;
    const float fEffort = 0.9f + 0.15f * Math_fnGetRatio(_poCyclist->m_fn_fGetGapToGroupHead(), 0.0f, 10.0f);
    if (bIntermediate)
        fnTakeMemoryLock(_poCyclist, eMemoryGroupType_1);
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, nullptr, eAI_Tactic_Pilote);
}

int IRS2_fnRuleTourPrepareSprintPilote(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                       IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!fnNextIntermediateSprint(_poCyclist))
        return RULES_DECLINE;
    const float d = _poCyclist->m_fn_fGetDistanceToNextCheckpoint();
    if (d > TOUR_PREPARE_DISTANCE)
        return RULES_DECLINE;
    if (d > TOUR_LEAD_OUT_DISTANCE)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
    if (!fnCanReachBonusPlace(_poCyclist, TOUR_KIND_SPRINT_BONUS, TOUR_LEAD_OUT_BONUS_LIMIT))
        return RULES_DECLINE;
    fnTakeMemoryLock(_poCyclist, eMemoryGroupType_1);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Pilote);
}

int IRS2_fnRuleTourPrepareSprintFinish(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                       IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const float fRemaining = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - _poCyclist->m_fn_fGetSplinePosition();
    if (fRemaining > TOUR_FINISH_HARDEN_DISTANCE)
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, TOUR_FINISH_EFFORT, nullptr,
                    fRemaining > TOUR_FINISH_FREE_DISTANCE ? eAI_Tactic_Harden : eAI_Tactic_FreeEffort);
}

int IRS2_fnRuleTourFollowPiloteWhenEscaped(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                           IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return IRS2_fnFollowPiloteWhenEscaped(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, eRaceLeaderType_ETPI);
}
