// One-day attack rules (see ClassicAttackRules.h). Not written yet: every rule declines.
#include "race/tactics/ClassicAttackRules.h"

#include "race/server/Cyclist.h"

// Supplies a family of tactic rules as free functions with one common signature: strategy, rider,
// effort factor, target rider and explanation go in as pointers, and a tactic number comes back.
// Every rule answers eAI_Tactic_NotInitialized, the value that stands for no tactic chosen. The
// functions share no state and do not call one another, so they can be asked in any order.
int IRS2_fnRuleMarlouAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // The tactic travels as a plain int, so a caller compares it with the eAI_Tactic values.
    return eAI_Tactic_NotInitialized;
}

// The parameters carry no names because the body uses none of them; this also avoids warnings
// about unused parameters. A body that needs one has to name it here first.
int IRS2_fnRuleMarlouCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleFlatPuncherAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // The effort factor and the target rider keep whatever the caller had put in them, so they
    // mean nothing as a result of this call.
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleFlatPuncherCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleFlatPuncherOutsiderAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

// No argument is dereferenced, so the answer is the same for every rider and strategy, and even
// for null pointers.
int IRS2_fnRuleFlatPuncherOutsiderCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleDemenageurAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleDemenageurCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

// The call changes no rider and draws no random number, so asking it once or many times leaves the
// race as it was.
int IRS2_fnRuleHillSeLaDonneAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleHillAttackAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleHillElectronAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

// Parameter types and return type must stay the same as in the neighbouring rules: a pointer to a
// function only accepts an exact match, and in C++ a changed parameter list defines a separate
// overload instead of the declared function.
int IRS2_fnRuleLeaderCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleElectronCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleLeaderOutsiderCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleMountainSeLaDonneAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // The explanation object is not filled in either, so its contents are still those from before
    // the call.
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleMountainAttackAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleMountainElectronAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleCobbleAttackAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

// The name takes no part in the outcome: neither the road surface nor the rider's place is looked
// at.
int IRS2_fnRuleCobbleElectronAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleCobbleOutsiderAttackAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleCobbleCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleMetsLeFeuHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    // The constant does not depend on the race clock or the distance covered, so the answer is the
    // same from start to finish.
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleMetsLeFeuMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleAttackAtTheEndToCatchUpLeader(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTeammatesAttackOnClimbs(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

int IRS2_fnRuleTeammatesBlowUpTheRace(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}

// External linkage lets other translation units take this function's address; making it static or
// moving it into an unnamed namespace would break that.
int IRS2_fnRuleEcremageSurLesPaves(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    return eAI_Tactic_NotInitialized;
}
