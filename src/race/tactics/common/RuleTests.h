// The tests many rules share: may a rider attack now, may he counter an attack ahead of him,
// should his team bring the breakaway back, is an escape established, how fast is a gap
// closing, and how many attacks a group may still launch. Each test follows the rule contract
// (effort-factor and target slots, eAI_Tactic_NotInitialized to decline); the thresholds are
// the calling rules'.
#pragma once

#include <cstdint>

class IRS2_CAbstractCyclist;
class IRS2_CNormalStrategy;

// A set of eAI_Action values, bit a for action a.
using IRS2_tdActionMask = std::uint64_t;
constexpr IRS2_tdActionMask IRS2_fnActionBit(int _eAction) { return IRS2_tdActionMask{1} << _eAction; }

// Selectors of IRS2_fnSelectAttackersAhead: bit 1 picks the reference rider's teammates, bit 0
// the others; bit 1 picks computer-run riders, bit 0 the player's.
constexpr int IRS2_SELECT_OTHER_TEAMS = 1;
constexpr int IRS2_SELECT_SAME_TEAM = 2;
constexpr int IRS2_SELECT_PLAYER = 1;
constexpr int IRS2_SELECT_COMPUTER = 2;
constexpr int IRS2_SELECT_ANY = 3;

// Collects, in race order from the first place (included) to the end place (excluded), up to
// *_piCount riders whose action is in the action mask and whose team and control selectors
// are in the masks; *_piCount becomes the number collected. A first place at or beyond the end
// collects nothing.
void IRS2_fnSelectAttackersAhead(int _iFirstPlace, int _iEndPlace, IRS2_tdActionMask _uActionMask, int _iTeamMask,
                                 int _iControlMask, IRS2_CAbstractCyclist* _poReference,
                                 IRS2_CAbstractCyclist** _ppoCyclists, int* _piCount);

// True when the rider's group leads the race ahead of the main group and the main group's
// first rider is more than 7 s behind the head.
bool IRS2_fnIsEscapeEstablished(IRS2_CAbstractCyclist* _poCyclist, IRS2_CNormalStrategy* _poStrategy);

// The reference's remaining kilometres over the rider's gap behind the reference in units of
// 6 s: small when the gap is large for the road left.
float IRS2_fnGetTimeRatio(IRS2_CAbstractCyclist* _poCyclist, IRS2_CAbstractCyclist* _poReference);

// How many attacks a group may have under way at a race percentage, for the race's attack
// factor (0..1): from 1 + 9 x factor up to 20 %, moving to 4 at 60 % and after.
int IRS2_fnGetAllowedAttacks(float _fRacePercentage, float _fAttackFactor);

// The attack test: inside the percentage and half-slope windows, with a sensation of the mask,
// energy to attack, no near collapse, no teammate attacking in his group, his group within the
// attack budget, and no teammate of another strategic group pulling the relay in his group;
// then, with the mark, he is counted as attacking. eAI_Tactic_Attack or declines.
int IRS2_fnRuleTryAttack(float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CAbstractCyclist* _poCyclist,
                         IRS2_CNormalStrategy* _poStrategy, float _fLowPercentage, float _fHighPercentage,
                         int _iSensationMask, float _fLowHalfSlope, float _fHighHalfSlope, bool _bMark);

// The counter-attack test: the attack test, then an attacker of another team ahead in his
// group whose first leader type is in the mask of his control kind, strictly ahead and nearer
// than the range. The target is the attacker nearest ahead. eAI_Tactic_AttackCounter or declines.
int IRS2_fnRuleTryCounterAttack(float* _pfEffortFactor, IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                IRS2_CAbstractCyclist** _ppoTarget, float _fLowPercentage, float _fHighPercentage,
                                int _iSensationMask, float _fLowHalfSlope, float _fHighHalfSlope, int _iPlayerMask,
                                int _iComputerMask, float _fRange, bool _bMark);

// The train-return test for a rider behind the head of the race: locks his strategic group,
// and sets the chase's effort from his group's gap, scaled by the zones of the mask left to
// ride. eAI_Tactic_TrainReturn, or declines for the head group or a gap already closing fast
// enough far from the finish.
int IRS2_fnRuleTrainReturn(IRS2_CAbstractCyclist** _ppoTarget, int _iZoneMask, IRS2_CNormalStrategy* _poStrategy,
                           IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, float _fLockSeconds,
                           float _fNearDistance, float _fFarDistance, float _fGapScaleNear, float _fGapScaleFar,
                           float _fLowGapFactor, float _fHighGapFactor, float _fLowValue, float _fHighValue);
