// The riders a stage race wears out: in its second half, before each road stage, every rider
// still in it may give up, with the probability the stage's incident formulas give his
// recovery state. The simulated stages test their riders this way themselves; a stage raced
// live asks here before its riders line up, so that both lose their riders alike.
#pragma once

#include <vector>

class CRandom;
class DBS_CDatabaseData;

// The draws of a stage's give-ups: for each rider (by his chance, in the order of the chances)
// the value his chance must exceed for him to give up. Every value is uniform in [0, 1], so
// each rider gives up with his own chance; but the values come from one draw for the field:
// the riders are taken in a random order and each one's value is the distance from the running
// sum of the chances before him, offset by the draw, to the next whole number. So the stage
// loses as many riders as the chances add up to, that sum rounded down or up, and a long race
// its share of worn-out riders rather than as many as independent coin flips happen to give.
// A chance of 0 or below takes no room and gives up never.
std::vector<float> IRS2_fnDrawGiveUps(const std::vector<float>& _vecChances, CRandom& _roRandom);

// Tests the riders of the race of the road stage _iStage still in it, in the order of their
// keys, and withdraws those who give up (the game hears it through WithdrawCyclist). Nothing
// in a one-day race, in the first half of a stage race, or for a time trial. The number of
// riders withdrawn; 0, reported, when the formulas cannot be read.
int IRS2_fnWithdrawWornOutRiders(DBS_CDatabaseData* _poDatabase, int _iStage);
