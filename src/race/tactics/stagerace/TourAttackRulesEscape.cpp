// The stage race's escapes: the one-day escape rules B and C, given up by a rider who refuses to
// relay, and the baroudeur's escape for the mountain classification (see TourAttackRules.h).
// The one-day rules they run are declared with the one-day tables, which ask the relay refusal
// of TourAttackRules.h: this file stands apart so that the two include each other one way.
#include "race/tactics/stagerace/TourAttackRules.h"

#include "core/tools/MathTool.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "race/tactics/oneday/ClassicRules.h"
#include "race/tactics/oneday/ClassicRulesSupport.h"
#include "race/tactics/common/CommonRuleTerms.h"
#include "race/tactics/strategy/NormalStrategy.h"

using IRS2_CommonRuleTerms::fnDecide;
using IRS2_CommonRuleTerms::fnIsOfCategory;
using IRS2_CommonRuleTerms::RULES_DECLINE;

namespace {

// An escape rule's answer, unless it rides the escape out while the rider refuses to relay: he
// then declines, the slots cleared.
int fnEscapeUnlessRefusing(IRS2_tdfnRule _fnEscape, IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                           float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation* _poExplanation)
{
    const int eTactic = _fnEscape(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, _poExplanation);
    if (eTactic == eAI_Tactic_Escape && IRS2_fnRefusesRelayTour(_poStrategy, _poCyclist))
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, RULES_DECLINE);
    return eTactic;
}

} // namespace

int IRS2_fnRuleTourEscapeDontRunForLeadersB(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation* _poExplanation)
{
    return fnEscapeUnlessRefusing(&IRS2_fnRuleEscape, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, _poExplanation);
}

int IRS2_fnRuleTourEscapeDontRunForLeadersC(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation* _poExplanation)
{
    return fnEscapeUnlessRefusing(&IRS2_fnRuleEscapeAtMax, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, _poExplanation);
}

int IRS2_fnRuleTourBaroudeurEscape(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation* _poExplanation)
{
    float fEffort = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    if (IRS2_fnRuleEscape(_poStrategy, _poCyclist, &fEffort, &poTarget, _poExplanation) != eAI_Tactic_Escape ||
        IRS2_fnRefusesRelayTour(_poStrategy, _poCyclist))
        return RULES_DECLINE;
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (poGroup->m_iIndex != 0 && !classic_rules::fnPlayersUpTheRoad(_poStrategy, poGroup))
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Escape);
    // A leading breakaway saves itself early on, a marked leader more so.
    const bool bMarked = fnIsOfCategory(_poStrategy->m_fn_roGetRace(), _poCyclist, ePropertyType_LeadersBitField);
    const float fLow = bMarked ? 0.75f : 0.8f;
    const float fHigh = bMarked ? 0.9f : 1.0f;
    const float fEffortHere = fLow + (fHigh - fLow) * Math_fnGetRatio(_poCyclist->m_fn_fGetRacePercentage(), 60.0f, 80.0f);
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffortHere, nullptr, eAI_Tactic_Escape);
}

