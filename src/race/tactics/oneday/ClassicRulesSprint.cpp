// The one-day rules of a bunch sprint: the sprinter finds his lead-out man or a better
// sprinter's wheel, and the lead-out man moves up, leads his sprinter out and stops at the end.
#include "race/tactics/oneday/ClassicRules.h"

#include "core/tools/MathTool.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/Team.h"
#include "race/tactics/common/RuleTests.h"
#include "race/tactics/oneday/ClassicRulesSupport.h"
#include "race/tactics/strategy/NormalStrategy.h"

using namespace classic_rules;

namespace {

// The widest search window, in race places.
constexpr int WINDOW_MAX_PLACES = 60;
// The place in his group from which a lead-out man is too far back to follow.
constexpr int PILOTE_MAX_PLACE = 15;
constexpr int PILOTE_WELL_PLACED = 12;
// The effort and the places at the front of a sprinter who finds no wheel.
constexpr float NO_WHEEL_EFFORT = 1.39f;
constexpr int NO_WHEEL_FRONT_PLACES = 3;
constexpr float STOP_SPRINTING_DISTANCE = 100.0f;
// Below this size any group is worth leading out.
constexpr int LEAD_OUT_SMALL_GROUP = 51;

// The riders the follow rules look at: from the head of the rider's group to just ahead of
// him, at most 20 places, up to 60 while the finish is still 1200 m away. Returns their number.
int fnSearchWindow(IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup, IRS2_CAbstractCyclist** _ppoRiders)
{
    const int w = static_cast<int>(20.0f + 40.0f * Math_fnGetRatio(fnRemainingDistance(_poCyclist), 600.0f, 1200.0f));
    const int iFirst = _poGroup->m_fn_iGetFirstPosition();
    int n = WINDOW_MAX_PLACES;
    IRS2_fnSelectAttackersAhead(iFirst, std::min(iFirst + w, _poCyclist->m_fn_iGetPlace()), ~IRS2_tdActionMask{0}, IRS2_SELECT_ANY,
                                IRS2_SELECT_ANY, _poCyclist, _ppoRiders, &n);
    return n;
}

// A lead-out man who punctured or fell.
bool fnIsDown(const IRS2_CAbstractCyclist* _poCyclist)
{
    const int eAction = _poCyclist->m_fn_eGetAction();
    return eAction >= eAI_Action_FlatTire && eAction <= eAI_Action_FallLBad;
}

// The sprint is on: the arrival is next and the finish sprint near.
bool fnSprintIsOn(const IRS2_CAbstractCyclist* _poCyclist)
{
    return _poCyclist->m_fn_bIsNextCheckpointArrival() && _poCyclist->m_fn_bIsNearFinishSprint();
}

float fnFullNormalPower(const IRS2_CAbstractCyclist* _poCyclist)
{
    const float fNormalPower = fn_fGetNormalPowerPercent(_poCyclist, 1.0f);
    return fNormalPower > 0.0f ? 100.0f / fNormalPower : 1.0f;
}

} // namespace

int IRS2_fnRuleFollowPilote(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || poGroup->m_fn_iGetNumCyclists() == 0 || !fnSprintIsOn(_poCyclist))
        return DECLINE;
    IRS2_CAbstractCyclist* poPilote = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    if (!poPilote || poPilote == _poCyclist || poPilote->m_fn_poGetTeam() != _poCyclist->m_fn_poGetTeam() || fnIsDown(poPilote))
    {
        // The last lead-out man of his team ahead of him.
        poPilote = nullptr;
        IRS2_CAbstractCyclist* apoWindow[WINDOW_MAX_PLACES];
        const int n = fnSearchWindow(_poCyclist, poGroup, apoWindow);
        for (int i = 0; i < n; ++i)
            if (apoWindow[i]->m_fn_poGetTeam() == _poCyclist->m_fn_poGetTeam() && fnPrimaryLeaderType(apoWindow[i]) == eLeaderType_SprinterPilote)
                poPilote = apoWindow[i];
    }
    if (!poPilote || poPilote->m_fn_iGetPlaceInGroup() > PILOTE_MAX_PLACE)
        return DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, fnFullNormalPower(_poCyclist), poPilote, eAI_Tactic_FollowPilote);
}

int IRS2_fnRuleFollowSprinter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                              IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || poGroup->m_fn_iGetNumCyclists() == 0 || !fnSprintIsOn(_poCyclist))
        return DECLINE;
    // A lead-out man in place leads, and "Follow Pilote" has him followed.
    IRS2_CAbstractCyclist* poPilote = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    if (poPilote && !fnIsDown(poPilote)
        && (poPilote->m_fn_poGetCyclistProperty(ePropertyType_Pilote) || poPilote->m_fn_iGetPlaceInGroup() <= PILOTE_WELL_PLACED))
        return DECLINE;
    // The last sprinter, else the last outsider sprinter, ahead in the window; one nobody
    // follows yet first.
    IRS2_CAbstractCyclist* apoWindow[WINDOW_MAX_PLACES];
    const int n = fnSearchWindow(_poCyclist, poGroup, apoWindow);
    IRS2_CAbstractCyclist* apoSprinter[2] = {};  // [0] followed or not, [1] not followed yet
    IRS2_CAbstractCyclist* apoOutsider[2] = {};
    for (int i = 0; i < n; ++i)
    {
        IRS2_CAbstractCyclist* poRider = apoWindow[i];
        const int t = fnPrimaryLeaderType(poRider);
        IRS2_CAbstractCyclist** ppoSlots = t == eLeaderType_Sprinter ? apoSprinter : t == eLeaderType_SprinterOutsider ? apoOutsider : nullptr;
        if (!ppoSlots)
            continue;
        ppoSlots[0] = poRider;
        if (!poRider->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter))
            ppoSlots[1] = poRider;
    }
    for (IRS2_CAbstractCyclist* poWheel : {apoSprinter[1], apoSprinter[0], apoOutsider[1], apoOutsider[0]})
        if (poWheel)
            return fnDecide(_pfEffortFactor, _ppoTarget, fnFullNormalPower(_poCyclist), poWheel, eAI_Tactic_FollowSprinter);
    return fnDecide(_pfEffortFactor, _ppoTarget, NO_WHEEL_EFFORT, nullptr,
                    _poCyclist->m_fn_iGetPlaceInGroup() < NO_WHEEL_FRONT_PLACES ? eAI_Tactic_AttackPosition : eAI_Tactic_Escape);
}

int IRS2_fnRuleStopSprinting(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!_poCyclist->m_fn_bIsNearNextCheckpoint1() || !_poCyclist->m_fn_bIsNextCheckpointArrival()
        || _poCyclist->m_fn_fGetDistanceToNextCheckpoint() >= STOP_SPRINTING_DISTANCE)
        return DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Nothing);
}

int IRS2_fnRuleLeadSprinter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (!fnSprintIsOn(_poCyclist))
        return DECLINE;
    // Up to the front first; the lead-out itself starts closer to the line.
    if (_poCyclist->m_fn_bIsFlatFinishNext() || !_poCyclist->m_fn_bIsNearNextCheckpoint(3.0f))
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    const bool bSprintTeam =
        poTeam && (poTeam->m_fn_iGetLeaderTypeMask() & _poStrategy->m_fn_roGetRace().m_fn_iGetProperty(ePropertyType_SprintersBitField));
    if (!bSprintTeam && !(poGroup && poGroup->m_fn_iGetNumCyclists() < LEAD_OUT_SMALL_GROUP))
        return DECLINE;
    const float fEffort = 0.9f + 0.15f * Math_fnGetRatio(_poCyclist->m_fn_fGetGapToGroupHead(), 0.0f, 10.0f);
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, nullptr, eAI_Tactic_Pilote);
}
