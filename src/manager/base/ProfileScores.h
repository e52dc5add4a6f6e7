// The profile scores of a rider: weighted sums of his criterion scores (a characteristic
// scaled by his form) that the rosters and the inscriptions hand to the cyclist ranking as
// ranking criteria. Each is f(cyclist, criterion); the criterion must be 0.
#pragma once

float GM2_fnGetFlatScore(int _iCyclist, int _iCriterion);
// The hill score of the rosters, and the one of the inscriptions, which weighs endurance more.
float GM2_fnGetHillScore(int _iCyclist, int _iCriterion);
float GM2_fnGetHillScoreInscription(int _iCyclist, int _iCriterion);
float GM2_fnGetMountainScore(int _iCyclist, int _iCriterion);
float GM2_fnGetTimeTrialScore(int _iCyclist, int _iCriterion);
