// The rules that recompute every rider's state (a key of STA_cyclist_state in the rider's
// row) from whether he rides a race, his injury and his training camp. A retired rider's state
// never changes.
#pragma once

class DBS_CDatabaseData;

enum GM2_ECyclistState
{
    GM2_eCyclistState_Racing = 1,
    GM2_eCyclistState_Injured = 2, // hurt so that he may not race
    GM2_eCyclistState_Fit = 3,
    GM2_eCyclistState_Ill = 4,     // hurt, but he may race
    GM2_eCyclistState_Retired = 5,
    GM2_eCyclistState_InCamp = 7,
};

// The simple rule: racing when the rider rides a race, else fit.
void GM2_fnUpdateCyclistStates(DBS_CDatabaseData* _poDatabase);
// The rule of the games that keep injuries: an injured rider is kept from racing or not by
// his injury, a rider in a training camp is in camp, the others racing or fit. A rider
// without injury gets _iCarerWithoutInjury as his carer.
void GM2_fnUpdateCyclistStatesWithInjuries(DBS_CDatabaseData* _poDatabase, int _iCarerWithoutInjury);
