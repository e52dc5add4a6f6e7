// The one-day race's attacks, counter-attacks and late-race rules of the leaders on hilly,
// mountain and cobbled races. Each follows the rule contract (IRS2_tdfnRule).
#pragma once

#include "race/tactics/common/RulesContainer.h"

class IRS2_CPeloton;

// Sends a teammate on the attack whatever he was doing: he attacks for 5 s, counts once more as
// his group's attacker, locks on the attack for a minute and rides as a Marlou from then on.
void IRS2_fnLaunchTeammateAttack(IRS2_CAbstractCyclist* _poTeammate);

// The riders of the rider's team, in his road group under the lead of another of its strategic
// groups, who are pulling the relay there (relaying, not just following the line).
int IRS2_fnCountWorkingTeammates(IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup);
// Whether the group rides no faster than an easy pace of the rider's own range here: at most
// 70 % of the way from his speed at power 0 to his speed at power 100.
bool IRS2_fnGroupRidesEasy(const IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup);

// The limits of a leader's attack on the last climb ("Attack At The End" of the mountains, whose
// one-day limits are 72/80 %, 1000, 400 and few attacks). Past 85 % of a short race (93 % of a
// longer one) the climb limits are waived.
struct IRS2_SLastClimbAttack
{
    float m_fFromShort;     // the race percentage the attack opens at on a short race
    float m_fFromLong;      // and on a longer one
    float m_fMaxClimbLeft;  // the climbing left to the finish at most (m)
    float m_fMinClimbAhead; // of which the next 500 hold at least (m)
    bool m_bFewAttacks;     // only while the group launched at most 2 attacks
};
int IRS2_fnRuleAttackOnTheLastClimb(const IRS2_SLastClimbAttack& _roLimits, IRS2_CNormalStrategy* _poStrategy,
                                    IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget);

// The limits of a leader's attack on the last climb to bridge to a leader up the road ("Attack
// At The End To CatchUp Leader", whose one-day limits are 60/70 %, 300, 250 and the marked
// leaders alone).
struct IRS2_SCatchUpLeaderAttack
{
    float m_fFromShort;         // the race percentage the attack opens at on a short race
    float m_fFromLong;          // and on a longer one
    float m_fStretch;           // the stretch ahead whose climbing counts (m)
    float m_fMinClimbInStretch; // the climbing it holds at least (m)
    int m_iLeaderTypes;         // besides the marked leaders, the leader types a group ahead is sought for
};
int IRS2_fnRuleAttackToCatchUpLeader(const IRS2_SCatchUpLeaderAttack& _roLimits, IRS2_CNormalStrategy* _poStrategy,
                                     IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget);

// A Marlou's "Attack" early in the race, on fire, when the group rides easy.
int IRS2_fnRuleMarlouAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A Marlou's "Counter Attack" early in the race.
int IRS2_fnRuleMarlouCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A puncher's late "Attack" on a flat race.
int IRS2_fnRuleFlatPuncherAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A puncher's late "Counter Attack" on a flat race.
int IRS2_fnRuleFlatPuncherCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// An outsider puncher's "Attack" on a flat race.
int IRS2_fnRuleFlatPuncherOutsiderAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// An outsider puncher's "Counter Attack" on a flat race.
int IRS2_fnRuleFlatPuncherOutsiderCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A déménageur's mid-race "Attack" on a flat race.
int IRS2_fnRuleDemenageurAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A déménageur's mid-race "Counter Attack" on a flat race.
int IRS2_fnRuleDemenageurCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A leader's "Se La Donne At The End" on a hilly race.
int IRS2_fnRuleHillSeLaDonneAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A leader's "Attack At The End" on a hilly race.
int IRS2_fnRuleHillAttackAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A free electron's "Attack" on a hilly race.
int IRS2_fnRuleHillElectronAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A leader's late "Counter Attack" on a hilly or mountain race.
int IRS2_fnRuleLeaderCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A free electron's "Counter Attack" on a hilly, mountain or cobbled race.
int IRS2_fnRuleElectronCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// An outsider leader's "Counter Attack" of a marked leader on a hilly or mountain race.
int IRS2_fnRuleLeaderOutsiderCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A leader's "Se La Donne At The End" on a climb of a mountain race.
int IRS2_fnRuleMountainSeLaDonneAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A leader's "Attack At The End" on the last climb of a mountain race.
int IRS2_fnRuleMountainAttackAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A climbing free electron's "Attack" on a mountain race.
int IRS2_fnRuleMountainElectronAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A leader's "Attack At The End" on a cobbled section.
int IRS2_fnRuleCobbleAttackAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A cobble-riding free electron's "Attack".
int IRS2_fnRuleCobbleElectronAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// An outsider leader's "Attack At The End" on a cobbled section.
int IRS2_fnRuleCobbleOutsiderAttackAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// A leader's "Counter Attack" on a cobbled section.
int IRS2_fnRuleCobbleCounter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Mets Le Feu" on a hilly race: a leader sends his teammates to set the race alight.
int IRS2_fnRuleMetsLeFeuHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Mets Le Feu" on a mountain race, only on a climb.
int IRS2_fnRuleMetsLeFeuMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack At The End To CatchUp Leader": a leader attacks on the last climb to bridge to a marked leader up the road.
int IRS2_fnRuleAttackAtTheEndToCatchUpLeader(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "(Rule For Teammates)": a leader launches his climbing teammates on a steep climb. Always declines.
int IRS2_fnRuleTeammatesAttackOnClimbs(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "(Rule For Teammates)": mid-race, the leader of the leading group, in a team without a plain leader,
// launches every teammate with the legs for it on a rise. Always declines.
int IRS2_fnRuleTeammatesBlowUpTheRace(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Ecremage sur les paves": a leader hardens the pace on a cobbled section mid-race.
int IRS2_fnRuleEcremageSurLesPaves(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
