// The rider-type score: how well a rider fits a kind of rider, the weighted sum of his ten
// characteristics with the weights of the type's row of the rider-type table.
#pragma once

class DBS_CDatabase;

// The number of rider types; their rows in the rider-type table have keys 1 to 7.
constexpr int GM2_NUM_RIDER_TYPES = 7;

// The score of a rider (a cyclist key) for a rider type 0..6, read in the given database (the
// game's or a client's copy). A rider or type without row is reported and scores 0.
float GM2_fnGetRiderTypeScore(int _iCyclistID, int _iRiderType, DBS_CDatabase* _poDatabase);
// The score in the game database (fired GetDatabase); what the scripts show.
float GM2_fnGetRiderTypeScoreLocked(int _iCyclistID, int _iRiderType);

// Criterion functions for the cyclist ranking, f(cyclist, criterion), read through the
// characteristic service; a criterion outside a function's range scores 0.
// The five leader profiles, criteria 0..4: climber, puncheur, all-rounder, cobbles, sprinter.
float GM2_fnGetLeaderProfileScore(int _iCyclist, int _iCriterion);
// The sprint of the lower divisions, criterion 0.
float GM2_fnGetLowerDivisionSprintScore(int _iCyclist, int _iCriterion);
// The team leader of a stage race, criterion 0; cobbles and plain count against him.
float GM2_fnGetTeamLeaderScore(int _iCyclist, int _iCriterion);

// The same score under the name the race's rules use.
inline float fn_fGetRiderTypeScore(int _iCyclistID, int _iRiderType, DBS_CDatabase* _poDatabase)
{
    return GM2_fnGetRiderTypeScore(_iCyclistID, _iRiderType, _poDatabase);
}
