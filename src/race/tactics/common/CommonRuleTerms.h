// What the files of the common rules share beyond the rule contract: the answer a rule gives,
// the rider's energy, collapse gauge and the slope under him, the race-wide leader categories,
// the attack mark, the small time gaps of a stage, and the counter on a marked leader after
// which a breakaway rider refuses the relays. Only the rules' own files include it.
#pragma once

#include "race/common/AITypes.h"
#include "race/server/field/PropertyManager.h"

class IRS2_CAbstractCyclist;
class IRS2_CAbstractRace;
class IRS2_CNormalStrategy;

namespace IRS2_CommonRuleTerms {

constexpr int RULES_DECLINE = eAI_Tactic_NotInitialized;
// Sensations 0 (normal) and 1 (on fire).
constexpr int RULES_SENSATIONS_NOT_COLLAPSED = 3;
// Every leader type of either race.
constexpr int RULES_ANY_LEADER_TYPE = (1 << 18) - 1;
// A half-slope bound that lets every slope through.
constexpr float RULES_ANY_SLOPE = 3.4028235e38f;
// How far ahead (m) an attacker may be for a rider to counter him.
constexpr float RULES_COUNTER_RANGE = 12.8f;

// Writes the effort factor and the target of an answer and returns its tactic.
int fnDecide(float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, float _fEffort, IRS2_CAbstractCyclist* _poTarget,
             int _eTactic);
// The blue energy percentage and the collapse gauge of the rider's body (0 without one).
float fnEnergy(const IRS2_CAbstractCyclist* _poCyclist);
float fnCollapseGauge(const IRS2_CAbstractCyclist* _poCyclist);
// Half the gradient under the rider; 0 without a race spline.
float fnSlope(const IRS2_CAbstractCyclist* _poCyclist);
// Whether a rider's leader types meet a race-wide category of them (a bit-field property);
// false for no rider.
bool fnIsOfCategory(IRS2_CAbstractRace& _roRace, const IRS2_CAbstractCyclist* _poCyclist, ePropertyType _eCategory);
// Counts the rider as attacking in his group unless he already attacks.
void fnMarkAttacker(IRS2_CAbstractCyclist* _poCyclist);
// Whether the stage's time-gap value is small: the finish gaps are then too small for
// breakaways to ride for themselves.
bool fnHasSmallTimeGap(const IRS2_CAbstractRace& _roRace);
// A counter-attack on a marked leader ahead in the last 30 %: the rider refuses the relays,
// is counted as attacking and answers eAI_Tactic_AttackCounter; otherwise declines and leaves
// the verdict alone.
int fnCounterMarkedLeader(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                          IRS2_CAbstractCyclist** _ppoTarget);

} // namespace IRS2_CommonRuleTerms
