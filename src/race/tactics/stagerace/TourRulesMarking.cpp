// The race for the lead of a stage race on its hilly and mountain stages: the contenders of the
// general classification mark each other. An attack of a rival in the contender's group is
// followed while his legs allow it; a rival up the road in the second half of the stage makes
// the contender's team ride and the contender ride at his normal power to the line, so that a
// contender who cracks loses what his legs lose on the climbs, not what a slow group would give
// away; and a race leader with a safe lead rides with his rivals instead of attacking them.
#include "race/tactics/stagerace/TourRules.h"

#include "race/server/cyclist/Cyclist.h"
#include "race/server/field/CyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/tactics/common/CommonRuleTerms.h"
#include "race/tactics/common/RuleTests.h"
#include "race/tactics/oneday/ClassicRulesSupport.h"
#include "race/tactics/stagerace/TourRuleTerms.h"
#include "race/tactics/strategy/NormalStrategy.h"

#include <algorithm>

using namespace IRS2_CommonRuleTerms;
using namespace IRS2_TourRuleTerms;

namespace {

// The riders of the general classification up to this rank contend for it and mark each other.
constexpr int TOUR_MARK_RANKS = 10;
// A contender lets a rider go who stands more than this far (s) behind him in the classification.
constexpr float TOUR_MARK_LET_GO = 300.0f;
// From this share of the stage on (%), a rival up the road makes the contender ride after him.
constexpr float TOUR_MARK_CHASE_PERCENT = 50.0f;
// The race leader defends from this lead (s) over the second: he rides with his rivals.
constexpr float TOUR_MARK_SAFE_LEAD = 180.0f;
// The attackers ahead in his group a contender looks at.
constexpr int TOUR_MARK_MAX_ATTACKERS = 10;
constexpr int TOUR_MARK_CHASE_STEPS = 4;
// A rider whose collapse gauge stands above this has no attack left to follow with.
constexpr float TOUR_MARK_COLLAPSE_LIMIT = 65.0f;

// Whether another rider is a rival the contender marks: of another team, a contender himself,
// and ahead of him in the classification or not far behind.
bool fnIsRival(IRS2_CAbstractCyclist* _poCyclist, IRS2_CAbstractCyclist* _poOther)
{
    if (!_poOther || _poOther == _poCyclist || _poOther->m_fn_poGetTeam() == _poCyclist->m_fn_poGetTeam())
        return false;
    const int iRank = fnGeneralRank(_poOther);
    return iRank >= 1 && iRank <= TOUR_MARK_RANKS &&
           fnClassificationTime(_poOther) - fnClassificationTime(_poCyclist) <= TOUR_MARK_LET_GO;
}

// The first rival attacking ahead of the rider in his group, none when none.
IRS2_CAbstractCyclist* fnAttackingRival(IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton& _roGroup)
{
    IRS2_CAbstractCyclist* apoAttackers[TOUR_MARK_MAX_ATTACKERS];
    int n = TOUR_MARK_MAX_ATTACKERS;
    IRS2_fnSelectAttackersAhead(_roGroup.m_fn_iGetFirstPosition(), _poCyclist->m_fn_iGetPlace(),
                                IRS2_fnActionBit(eAI_Action_Attack) | IRS2_fnActionBit(eAI_Action_AttackCounter),
                                IRS2_SELECT_OTHER_TEAMS, IRS2_SELECT_ANY, _poCyclist, apoAttackers, &n);
    for (int i = 0; i < n; ++i)
        if (fnIsRival(_poCyclist, apoAttackers[i]))
            return apoAttackers[i];
    return nullptr;
}

// Whether a rival rides in a group ahead of the rider's.
bool fnRivalUpTheRoad(IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton& _roGroup, IRS2_CAbstractCyclistManager& _roManager)
{
    for (int i = 0, n = std::min(_roGroup.m_fn_iGetFirstPosition(), _roManager.m_fn_iGetNumCyclists()); i < n; ++i)
        if (fnIsRival(_poCyclist, _roManager.m_fn_poGetSortedCyclist(i)))
            return true;
    return false;
}

} // namespace

int IRS2_fnRuleTourMarkRivals(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                              IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CAbstractCyclistManager* poManager = roRace.m_fn_poGetCyclistManager();
    const int iRank = fnGeneralRank(_poCyclist);
    if (!poGroup || !poManager || _poCyclist->m_fn_bIsSprinting() || iRank < 1 || iRank > TOUR_MARK_RANKS)
        return RULES_DECLINE;

    // A rival's attack in his group is followed while he has the legs for it.
    IRS2_CAbstractCyclist* poAttacker = fnAttackingRival(_poCyclist, *poGroup);
    if (poAttacker && _poCyclist->m_fn_bHasEnergyToAttack() && fnCollapseGauge(_poCyclist) <= TOUR_MARK_COLLAPSE_LIMIT)
    {
        fnMarkAttacker(_poCyclist);
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, poAttacker, eAI_Tactic_AttackCounter);
    }

    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    if (fPercent < TOUR_MARK_CHASE_PERCENT)
        return RULES_DECLINE;
    // A rival up the road, or one who has just gone from his group: his team rides, then he
    // rides his normal power to the line.
    if (poAttacker || fnRivalUpTheRoad(_poCyclist, *poGroup, *poManager))
    {
        classic_rules::fnActivate(_poCyclist, TOUR_MARK_CHASE_STEPS);
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Harden);
    }

    // The race leader with a safe lead rides with his rivals and leaves the attacks to them.
    if (iRank == 1)
    {
        const IRS2_CClassificationTable& roTable = roRace.m_fn_roGetClassificationTable();
        const float fLead = roTable.m_fn_fGetValue(IRS2_eClassificationKind_Time, 1) - roTable.m_fn_fGetValue(IRS2_eClassificationKind_Time, 0);
        if (fLead >= TOUR_MARK_SAFE_LEAD)
            return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_ProtectCyclist);
    }
    return RULES_DECLINE;
}
