// The riders a stage race wears out: in its second half, before each road stage, every rider
// still in it may give up, with the probability the stage's incident formulas give his
// recovery state. The simulated stages test their riders this way themselves; a stage raced
// live asks here before its riders line up, so that both lose their riders alike.
#pragma once

class DBS_CDatabaseData;

// Tests the riders of the race of the road stage _iStage still in it, in the order of their
// keys, and withdraws those who give up (the game hears it through WithdrawCyclist). Nothing
// in a one-day race, in the first half of a stage race, or for a time trial. The number of
// riders withdrawn; 0, reported, when the formulas cannot be read.
int IRS2_fnWithdrawWornOutRiders(DBS_CDatabaseData* _poDatabase, int _iStage);
