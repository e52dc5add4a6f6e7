// Rules every rule container holds in both kinds of race, and the small helpers rules share:
// the early-leader test and the control rule. Each rule follows the rule contract
// (IRS2_tdfnRule) and is registered under the name of its entry in IRS2_g_aoCommonRules.
#pragma once

#include "race/tactics/common/RulesContainer.h"

class IRS2_CPeloton;

// One common rule as the tables register it.
struct IRS2_SCommonRule
{
    IRS2_tdfnRule m_fnRule;
    float m_fPriority;
    const char* m_szName;
};

// The common rules, by priority, highest first.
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

// The sprint terms of the follow rules. The search window: the race places from the head of
// the rider's group up to 20 places further (60 from 1200 m out), never past the rider himself
// (end excluded); false without a group.
bool IRS2_fnGetSprintSearchWindow(const IRS2_CAbstractCyclist* _poCyclist, int* _piFirstPlace, int* _piEndPlace);
// The last of a group's best sprinters in its sprint order (12, one more per 4 riders beyond,
// at most 25); none while the group has no sprint order.
IRS2_CAbstractCyclist* IRS2_fnGetBestSprintersReference(const IRS2_CPeloton* _poGroup);
// Whether the rider sprints at least as well as the last of his group's best sprinters.
bool IRS2_fnIsAmongBestSprinters(const IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup);
// A pilote who punctured or fell leads nobody out.
bool IRS2_fnIsPiloteDown(const IRS2_CAbstractCyclist* _poPilote);

// "Last Sprint": near the arrival a rider launches his sprint at his distance, unless he rides
// too far back for it.
int IRS2_fnRuleLastSprint(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Sprint and Follow": a sprinter follows his pilote's lead-out; without one he sprints alone.
int IRS2_fnRuleSprintAndFollow(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Continue Attack At The End": an attacker in the last fifth carries on, or counters the
// attacker nearest ahead of him.
int IRS2_fnRuleContinueAttackAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Follow Pilote When Escaped": a good sprinter of a breakaway heading for the line follows
// his team's lead-out man there, and makes his first teammate that lead-out man.
int IRS2_fnRuleFollowPiloteWhenEscaped(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// The rule above for the lead-out men of a leader type (eLeaderType_SprinterPilote in a one-day
// race, eRaceLeaderType_ETPI in a stage race): the one searched for ahead of the rider, and the
// one his first teammate becomes.
int IRS2_fnFollowPiloteWhenEscaped(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, int _ePiloteType);
// "Follow Sprinter When Escaped": a good sprinter of a group at or ahead of the main group
// follows his pilote, or a sprinter as good as the group's best ahead of him; with nobody to
// follow he moves up or goes.
int IRS2_fnRuleFollowSprinterWhenEscaped(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "NoMultiAIMythoControl": when several players race, the computer team with the fewest riders
// up the road controls, once every such team has someone up the road.
int IRS2_fnRuleNoMultiAIMythoControl(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Dont Run After A Good Teammate!": a rider of a chasing group whose teammate up the road is
// about as good as the best there does not chase him: he counters a marked leader's attack
// (refusing the relays), rides along alone or protects. Otherwise he accepts the relays.
int IRS2_fnRuleDontRunAfterAGoodTeammate(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Bordure": in a strong crosswind on a long flat stretch, a team with many riders in the
// group splits the field in one of its echelon zones, and marks how far it means to go on.
int IRS2_fnRuleBordure(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Bordure Goes on": a team that split the field in the crosswind keeps the pace up to where
// it meant to.
int IRS2_fnRuleBordureGoesOn(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Don't let leader come back": a team with its echelon zones keeps the pace up while the
// groups behind hold more than three echelon leaders of other teams and none of its own.
int IRS2_fnRuleDontLetLeaderComeBack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// The walk of the rule above over the groups behind the rider's: more than three echelon leaders
// back there and none of his team's bordure leaders make the team keep the pace up, the less the
// further behind the nearest of them rides. eAI_Tactic_Harden or declines.
int IRS2_fnKeepEchelonLeadersBehind(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                    IRS2_CAbstractCyclist** _ppoTarget);
// "CounterAttack Human When Escaped": late in the race a breakaway rider counters a player's attack.
int IRS2_fnRuleCounterAttackHumanWhenEscaped(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                             IRS2_CRuleExplanation*);
// "CounterAttack At The End When Escaped" and "Attack At The End When Escaped": in the last
// tenth a rider of a small leading group counters an attack ahead of him, or attacks when the
// road ahead does not climb and the chasers are not closing in.
int IRS2_fnRuleCounterAttackAtTheEndWhenEscaped(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                                IRS2_CRuleExplanation*);
int IRS2_fnRuleAttackAtTheEndWhenEscaped(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                         IRS2_CRuleExplanation*);
// "Continue Attack No Raton": an attacker in a small breakaway carries on or counters, and warns
// a raton who counters him when he is out of energy.
int IRS2_fnRuleContinueAttackNoRaton(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Warn Raton": in a small breakaway with one relayer left, a rider warns another team's rider
// who sits on.
int IRS2_fnRuleWarnRaton(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Free Effort": on a stage with small gaps, everybody rides his own effort in the last 300 m.
int IRS2_fnRuleFreeEffort(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Grupetto": on a mountain stage the riders far behind ride together to the finish, keeping
// near the grupetti around them.
int IRS2_fnRuleGrupetto(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "CatchUp Leader": a marked leader of another team up the road is chased, hardest by the
// dangerous leaders, unless the team's own marked leader is ahead and no dangerous one.
int IRS2_fnRuleCatchUpLeader(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Shouldn't Run In Escape": a breakaway rider whose teammates chase behind does not relay; he
// counters a marked leader's attack or rides along alone.
int IRS2_fnRuleShouldntRunInEscape(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Don't cooperate with ratons": a rider of a small breakaway gets rid of another team's raton
// by attacking, or drafts him when the raton is the better placed.
int IRS2_fnRuleDontCooperateWithRatons(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                       IRS2_CRuleExplanation*);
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
