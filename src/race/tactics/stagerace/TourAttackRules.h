// The stage race's attacks: the mountain classification's rules, the attacks and counter-attacks
// of the outsiders and free electrons, the leaders' late rules on hilly and mountain stages, the
// two rules that keep a sprint's or a summit's riders from riding away afterwards, and the stage
// race's test of whether a rider refuses to relay. Each rule follows the rule contract
// (IRS2_tdfnRule).
#pragma once

#include "race/tactics/common/RulesContainer.h"

// Whether a rider refuses to relay in a stage race: when his team is outnumbered in the group,
// when a rival of the general classification rides with him, or when a leading team's rider has
// not yet done his share up the road.
bool IRS2_fnRefusesRelayTour(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist);

// "No escape after Sprint Intermediaire": a rider who took a bonus sprint does not ride away in the group the sprint left (memory lock of type 1).
int IRS2_fnRuleTourNoEscapeAfterSprint(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "No Escaped after moutain classif": the same after a mountain checkpoint (memory lock of type 0).
int IRS2_fnRuleTourNoEscapeAfterMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Continue Attack For Mountain Classif": an attacker carries on to the summit just ahead.
int IRS2_fnRuleTourContinueAttackForMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Counter Attack For Mountain Classif": a climber counters an attacker who would beat him on points.
int IRS2_fnRuleTourCounterAttackForMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack For Mountain Classif": a climber attacks for the summit's points.
int IRS2_fnRuleTourAttackForMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Escape (baroudeur, mountain classification)": a baroudeur rides his breakaway out unless he refuses to relay.
int IRS2_fnRuleTourBaroudeurEscape(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack Baroudeur for MoutainClassif": a baroudeur far down the general classification goes for the mountain jersey.
int IRS2_fnRuleTourBaroudeurAttack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack Position Alone Baroudeur for MoutainClassif": and moves up for it early in the stage.
int IRS2_fnRuleTourBaroudeurAttackPosition(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Escape Dont Run For Leaders, variant B": escape rule B, unless the rider refuses to relay.
int IRS2_fnRuleTourEscapeDontRunForLeadersB(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Escape Dont Run For Leaders, variant C": escape rule C, unless the rider refuses to relay.
int IRS2_fnRuleTourEscapeDontRunForLeadersC(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Counter Attack (AMAR, rule T1)": an outsider's early counter-attack.
int IRS2_fnRuleTourCounterAttackT1(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack (AMAR, rule T1)": an outsider's early attack.
int IRS2_fnRuleTourAttackT1(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Counter Attack (AELI, rule T2)": a free electron's mid-stage counter-attack.
int IRS2_fnRuleTourCounterAttackT2(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack (AELI, rule T2)": a free electron's mid-stage attack.
int IRS2_fnRuleTourAttackT2(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack Position (AELI, rule T)": a free electron moves up in mid-stage.
int IRS2_fnRuleTourAttackPositionT(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Counter Attack At Th End (Flat)": a leader's late counter on a flat stage.
int IRS2_fnRuleTourCounterAttackAtTheEndFlat(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Counter Attack At The End (Hill)": a leader's late counter on a hilly stage.
int IRS2_fnRuleTourCounterAttackAtTheEndHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Counter Attack At The End (Mountain)": a leader's late counter on a mountain stage.
int IRS2_fnRuleTourCounterAttackAtTheEndMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Se La Donne At The End (Hill)": a leader's all-out attack at the end of a hilly stage.
int IRS2_fnRuleTourSeLaDonneAtTheEndHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Se La Donne At The End (Mountain)": the same on a mountain stage.
int IRS2_fnRuleTourSeLaDonneAtTheEndMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack At The End (Hill)": a leader's attack on the last climb of a hilly stage.
int IRS2_fnRuleTourAttackAtTheEndHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack At The End (Mountain)": the same on a mountain stage.
int IRS2_fnRuleTourAttackAtTheEndMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack At The End To Catchup Leader (Hill)": a leader attacks to catch the race leader up the road.
int IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Attack At The End To Catchup Leader (Mountain)": the same on a mountain stage.
int IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Harden At The End": a leader hardens the pace in the finale.
int IRS2_fnRuleTourHardenAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
