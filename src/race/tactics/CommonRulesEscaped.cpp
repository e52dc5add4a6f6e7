// Common rules of breakaways and crosswinds (see CommonRules.h). Not written yet: every rule declines.
#include "race/tactics/CommonRules.h"

#include "race/server/Cyclist.h"

// Supplies five more rules with the signature of the common rules, each answering
// eAI_Tactic_NotInitialized without reading its arguments or keeping any state.
int IRS2_fnRuleFollowPiloteWhenEscaped(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleFollowSprinterWhenEscaped(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

// The two output pointers are left untouched, so only the returned number carries an answer.
int IRS2_fnRuleDontRunAfterAGoodTeammate(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleBordure(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

// Nothing here is remembered between calls, so an earlier answer has no influence on a later one.
int IRS2_fnRuleDontLetLeaderComeBack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}
