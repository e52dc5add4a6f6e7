// The rule tables of a one-day race and the rules only one-day races use: the Marlou's escape
// rules, the sprinters' lead-out rules, the leaders' chase and pressure rules and the control of
// the race, plus the one-day test of whether a breakaway rider refuses to relay. The attacks and
// counter-attacks of the tables are in ClassicAttackRules.h. Each rule follows the rule
// contract (IRS2_tdfnRule).
#pragma once

#include "race/tactics/common/RulesContainer.h"

// Fills the eleven one-day containers (indexed by eLeaderType): the common rules in every one,
// the Marlou's rules in his, and the rules of a relief (eAIRuleType_Stage_*) in the leaders',
// sprinters' and punchers'. With multi-player control the rules that would let a computer team
// race against the players on its own are left out and the computer teams share the control.
void IRS2_fnFillClassicRules(IRS2_CRulesContainer (&_aoContainers)[eLeaderType_Number], int _eStageRuleType,
                             bool _bMultiPlayerControl);

// Whether a rider of a breakaway refuses to relay in a one-day race: always from a group behind
// the main group; otherwise when the rule on teammates up the road has him protect or sit on
// rather than counter.
bool IRS2_fnRefusesRelayClassic(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist);

// "Continue Attack", rule A: an attacker who still has the legs carries on, or counters the
// attacker nearest ahead of him.
int IRS2_fnRuleContinueAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Continue Attack", rule B: the same whatever his collapse gauge, until his breakaway is
// established.
int IRS2_fnRuleContinueAttackUntilEstablished(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                              IRS2_CRuleExplanation*);
// "Escape", rule A (the Marlou's): a breakaway rider rides it out, easing early on while his
// group leads.
int IRS2_fnRuleMarlouEscape(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Escape" / "Escape At Max", rule B: the same, easing less.
int IRS2_fnRuleEscape(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Escape" / "Escape At Max", rule C: a breakaway rider rides it out flat out.
int IRS2_fnRuleEscapeAtMax(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Despaired Attack": late in the race a small leading group about to be caught tries an attack.
int IRS2_fnRuleDespairedAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Don't Run For Humans Leaders At Race Start": early on, a breakaway holding a player's marked
// leader is not worked for.
int IRS2_fnRuleDontRunForHumanLeadersAtStart(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                             IRS2_CRuleExplanation*);
// "Attack Position" early in the race and "GoToAttackPosition" late in it: the rider rides up
// to the front of his group.
int IRS2_fnRuleAttackPosition(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
int IRS2_fnRuleGoToAttackPosition(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Nothing": the last word of a container, the rider rides easy.
int IRS2_fnRuleNothing(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Counter Human With Marlou": a player's attack is answered by a teammate sent after it; the
// rider himself does not decide (always declines).
int IRS2_fnRuleCounterHumanWithMarlou(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Demenage Tout": in the finale the team rides everybody off its wheel.
int IRS2_fnRuleDemenageTout(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Human Pressure", rule A: a dangerous leader up the road, or a player's leader attacking in
// the group, makes the team ride hard.
int IRS2_fnRuleHumanPressure(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Human Pressure", rule B: the same in the middle of a cobbled race, with the team's group locked.
int IRS2_fnRuleHumanPressureOnCobbles(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                      IRS2_CRuleExplanation*);
// "Don't Let Go Big Group": early on, a team whose group is not leading does not let a large
// group go up the road.
int IRS2_fnRuleDontLetGoBigGroup(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Harden": one of the group's best leaders hardens the pace in the finale.
int IRS2_fnRuleHarden(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Train Return", rules S (a flat race's sprinter), L (a flat race's puncher) and H (the leader
// of a hilly, mountain or cobbled race): the team brings the breakaway back, harder the better
// the riders up the road and the bigger the group.
int IRS2_fnRuleTrainReturnSprinter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
int IRS2_fnRuleTrainReturnPuncher(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
int IRS2_fnRuleTrainReturnLeader(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Follow Pilote": near the finish sprint a sprinter follows his lead-out man.
int IRS2_fnRuleFollowPilote(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Follow Sprinter": a sprinter without a lead-out man takes the wheel of a better sprinter.
int IRS2_fnRuleFollowSprinter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Stop Sprinting": the lead-out man stops in the last 100 m.
int IRS2_fnRuleStopSprinting(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Lead Sprinter": the lead-out man moves up, then launches his sprinter.
int IRS2_fnRuleLeadSprinter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Control" of a flat race's sprinter (by his Sprinter rank) and of the other reliefs' leader
// (by his Leader rank): the control rule with a tolerance of one rank.
int IRS2_fnRuleControlBySprinterRank(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
int IRS2_fnRuleControlByLeaderRank(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
