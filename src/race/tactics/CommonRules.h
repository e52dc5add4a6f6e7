// Rules every rule container holds in both kinds of race, and the small helpers rules share:
// the early-leader test and the control rule. Each rule follows the rule contract
// (IRS2_tdfnRule) and is registered under the name of its entry in IRS2_g_aoCommonRules.
#pragma once

#include "race/tactics/RulesContainer.h"

// One common rule as the tables register it.
struct IRS2_SCommonRule
{
    IRS2_tdfnRule m_fnRule;
    float m_fPriority;
    const char* m_szName;
};

// The common rules built so far, by priority, highest first.
extern const IRS2_SCommonRule IRS2_g_aoCommonRules[];
extern const int IRS2_g_iNumCommonRules;

// True for a marked leader before 60 % of the race, except a stage race's mountain-prize
// hunter (who is never an early leader).
bool IRS2_fnIsMarkedLeaderEarly(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist);

// The control rule: a rider whose rank of a rating kind is within the tolerance of the best of
// his group takes the control of it, harder the nearer he is to the best (effort from the low
// to the high value), and locks his strategic group for 6 steps. eAI_Tactic_Control or declines.
int IRS2_fnRuleControl(IRS2_CAbstractCyclist* _poCyclist, int _eRatingType, float* _pfEffortFactor,
                       IRS2_CAbstractCyclist** _ppoTarget, int _iTolerance, float _fLowEffort, float _fHighEffort);

// "Need Teammate Help": a leader who punctured or fell without harm, or whose teammates rode on
// ahead, calls his strategic group back.
int IRS2_fnRuleNeedTeammateHelp(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "CatchUp Peloton": a group behind the peloton chases it, unless the rider attacks or sprints.
int IRS2_fnRuleCatchUpPeloton(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Trapped Team Control": a team with nobody further up the road controls its group, unless the
// group already has many relayers.
int IRS2_fnRuleTrappedTeamControl(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Protect Leader": the last resort, the team protects its leader.
int IRS2_fnRuleProtectLeader(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
