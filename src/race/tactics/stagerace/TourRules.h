// The rule tables of a stage race and the stage race's own rules of sprints and bonuses and of
// the protection of the general classification. The attacks of the stage-race types and the
// stage race's relay refusal are in TourAttackRules.h. Each rule follows the rule contract
// (IRS2_tdfnRule).
#pragma once

#include "race/tactics/common/RulesContainer.h"

// Where the day's stage lies in its race, as the table builder reads it.
struct IRS2_STourStage
{
    // A general time classification exists before this stage (false on the first stage).
    bool m_bHasAlreadyTimeClass;
    // The day's stage is the last of the tour.
    bool m_bLastStage;
};

// Fills the eighteen stage-race containers (indexed by eRaceLeaderType): the common rules, with
// the stage race's variants, in every one; the control and the chases of the classification's
// leaders by the stage's place in the race; the types' own rules; then the rules of the relief
// (eAIRuleType_Stage_*). With multi-player control the rules that would let a computer team race
// the players on its own are left out. A last stage without a general classification is
// reported ("Fin de tour et pas de classement général") and filled anyway.
void IRS2_fnFillTourRules(IRS2_CRulesContainer (&_aoContainers)[eRaceLeaderType_Number], int _eStageRuleType,
                          bool _bMultiPlayerControl, const IRS2_STourStage& _roStage);

// --- Sprints and bonuses -----------------------------------------------------------------------

// The follower search of the bonus-sprint rules near the finish sprint: the rider's pilote when
// he is still in place, else the last rider ahead in the search window holding a leader type
// (one nobody follows yet first); heading for an intermediate sprint he remembers the group he
// sprints from. With nobody to follow he moves up (effort 1.39), or goes from far back.
// eAI_Tactic_FollowSprinter, AttackPosition or Escape; declines away from the finish sprint.
int IRS2_fnRuleFollowSprinterOfType(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                    IRS2_CAbstractCyclist** _ppoTarget, int _eRaceLeaderType);

// "Sprint Intermediaire": a rider who should contest an intermediate sprint and can still reach
// its bonuses sprints for it.
int IRS2_fnRuleTourSprintIntermediaire(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Prepare Sprint Intermediaire" (CAPT): the points jersey's man moves up in the last 700 before it.
int IRS2_fnRuleTourPrepareSprintIntermediaire(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                              IRS2_CRuleExplanation*);
// "Follow Pilote for Sprint bonif" (CAPT), "Follow Pilote for Last sprint" (SDEO, ETSP) and
// "Follow Pilote" (ETPI): near the sprint a rider follows his team's lead-out man.
int IRS2_fnRuleTourFollowPiloteForSprintBonif(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                              IRS2_CRuleExplanation*);
int IRS2_fnRuleTourFollowPiloteForLastSprint(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                             IRS2_CRuleExplanation*);
int IRS2_fnRuleTourFollowPilote(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Follow Sprinter for Sprint bonif" (CAPT): the wheel of another points man at an intermediate
// sprint. "Follow Sprinter for Last sprint" (SDEO, ETSP): the wheel of a sprinter, else of an
// outsider sprinter, else of a points man at the finish.
int IRS2_fnRuleTourFollowSprinterForSprintBonif(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                                IRS2_CRuleExplanation*);
int IRS2_fnRuleTourFollowSprinterForLastSprint(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                               IRS2_CRuleExplanation*);
// "Lead Sprinter" (ETPI): the lead-out man moves up, then leads his sprinters out at the finish
// or at an intermediate sprint whose bonuses they can still reach.
int IRS2_fnRuleTourLeadSprinter(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Prepare Sprint", rule P (ETPI): the lead-out man moves up before an intermediate sprint, then
// leads it out. Rule F (a flat stage's sprinters): the team rides hard into the finale, then
// every sprinter rides his own effort.
int IRS2_fnRuleTourPrepareSprintPilote(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
int IRS2_fnRuleTourPrepareSprintFinish(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Follow Pilote When Escaped" of a stage race: the common rule with ETPI as the lead-out man.
int IRS2_fnRuleTourFollowPiloteWhenEscaped(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                           IRS2_CRuleExplanation*);

// --- Protection of the general classification ---------------------------------------------------

// "Mark Rivals" (the contenders of a hilly or mountain stage): a rider of the first ten of the
// general classification marks the rivals of other teams ahead of him in it or at most 5 min
// behind. A rival's attack in his group he follows (eAI_Tactic_AttackCounter, the rival as
// target) while he has the legs to attack; from half the stage on, a rival up the road, or one
// who has just gone, makes his team ride and him ride his normal power to the line
// (eAI_Tactic_Harden); the race leader 3 min or more clear of the second rides with his rivals
// (eAI_Tactic_ProtectCyclist). Declines otherwise.
int IRS2_fnRuleTourMarkRivals(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);

// The general-classification chase: how far the rider's group would leave him behind the best
// placed rival up the road, measured against what is acceptable this far from the finish; a
// deficit above it, with road left to come back on, makes the team chase, harder the larger it
// is (its group locked for 10 steps). eAI_Tactic_TrainReturn or declines.
int IRS2_fnRuleTourChase(IRS2_CAbstractCyclist* _poCyclist, IRS2_CNormalStrategy* _poStrategy, float* _pfEffortFactor);

// "Control", rule T (LTEM): the race leader's team controls. Rule F (LDEO, first stage): the
// favourite's team controls, a little easier.
int IRS2_fnRuleTourControlLeaderTeam(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
int IRS2_fnRuleTourControlFirstStage(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Trapped Team Control" of a stage race: the common rule, except that the favourite's team
// leaves the control to a team holding both the favourite and the race leader.
int IRS2_fnRuleTourTrappedTeamControl(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "Don't Let Go Leader Teammate": a top-10 rider chases a player's race-leading team up the road.
int IRS2_fnRuleTourDontLetGoLeaderTeammate(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                           IRS2_CRuleExplanation*);
// "Train Return" of a stage race: the chase, a little easier outside the race leader's team.
int IRS2_fnRuleTourTrainReturn(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*);
// "End Tour Train Return": on the last stage the first five chase, unless their place is safe
// from the rider ahead.
int IRS2_fnRuleTourEndTourTrainReturn(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                      IRS2_CRuleExplanation*);
// "Stage Victory Train Return": a team that wants the stage brings the breakaway back, letting
// it less time when a marked leader rides in it; a stage whose train return was given up still
// sees it far from the finish while the breakaway's lead is small for the road left.
int IRS2_fnRuleTourStageVictoryTrainReturn(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                           IRS2_CRuleExplanation*);
// "Dont Run After A Good Teammate!" of a stage race: a rider whose teammate up the road holds a
// leader type does not chase him unless the rider is a leader himself and better placed; he
// counters a leader's attack (refusing the relays), rides along alone or protects. Otherwise he
// accepts the relays.
int IRS2_fnRuleTourDontRunAfterAGoodTeammate(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                             IRS2_CRuleExplanation*);
// "Don't let leader come back" of a stage race: from half the stage on, a team with its echelon
// zones and enough riders in a large group keeps the other teams' echelon leaders behind.
int IRS2_fnRuleTourDontLetLeaderComeBack(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                                         IRS2_CRuleExplanation*);
