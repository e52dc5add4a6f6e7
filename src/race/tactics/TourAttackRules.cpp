// Placeholders until the stage race's attacks are written: every rule declines and nobody
// refuses to relay.
#include "race/tactics/TourAttackRules.h"

#include "race/common/AITypes.h"

// Answers for the stage race's attack rules without looking at the race: the relay question gets
// false, and the rules get eAI_Tactic_NotInitialized, the value the common rules name
// RULES_DECLINE. The rule functions share the parameter list of the entries in
// IRS2_g_aoCommonRules, so the same kind of table can hold them. The parameters are unnamed and
// unread, so the result depends on neither strategy nor rider, the calls may come in any order,
// and no state passes from one call to the next.
bool IRS2_fnRefusesRelayTour(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*)
{
    return false;
}

int IRS2_fnRuleTourNoEscapeAfterSprint(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // Declining leaves the effort factor and the target unwritten. A caller that had 0.9 in the
    // effort factor before the call still has 0.9 after it, so both outputs mean something only
    // when another tactic comes back.
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourNoEscapeAfterMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourContinueAttackForMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourCounterAttackForMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // Unlike fnCounterMarkedLeader, this answer comes without a relay verdict or an attack mark,
    // so the rider's group counts the same attackers as before.
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourAttackForMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourBaroudeurEscape(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourBaroudeurAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourBaroudeurAttackPosition(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourEscapeDontRunForLeadersB(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // The B and C forms are separate functions with addresses of their own, so a table can give
    // each its own priority and name although both answer alike.
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourEscapeDontRunForLeadersC(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourCounterAttackT1(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourAttackT1(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourCounterAttackT2(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourAttackT2(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourAttackPositionT(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourCounterAttackAtTheEndFlat(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // The flat, hill and mountain forms read no slope: the answer is the same on any ground and at
    // any distance from the line.
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourCounterAttackAtTheEndHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourCounterAttackAtTheEndMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourSeLaDonneAtTheEndHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourSeLaDonneAtTheEndMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourAttackAtTheEndHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourAttackAtTheEndMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // No leader is looked up here, so the target pointer keeps what the caller put there and must
    // not be taken for a rider to chase.
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTourHardenAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // IRS2_fnRuleCatchUpPeloton locks the strategic group before it answers eAI_Tactic_Harden;
    // this rule does neither, so a group's lock is untouched by asking it.
    return eAI_Tactic_NotInitialized;
}
