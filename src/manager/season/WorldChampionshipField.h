// The field of a world championship. Every nation is invited with its selection, but the race
// starts at most 25 teams and 200 riders: on the eve of the race, once the national teams'
// rosters are final, the nations the race can take keep riding and the others are refused
// with an empty roster, so that none of their riders is registered in a race he cannot start.
#pragma once

#include <vector>

// The most teams and riders a race starts with (the race's team table and its riders).
constexpr int GM2_RACE_MAX_TEAMS = 25;
constexpr int GM2_RACE_MAX_CYCLISTS = 200;

// Fits the riding teams of the world championship _iRace into _iMaxTeams teams and
// _iMaxCyclists riders. The teams are taken in this order: a team a human player runs, then
// by the tier of its country (1, 2, 3, then any other), then by the UCI scores of its roster's
// riders summed (highest first), then by key; each one rides when there is still room for it
// and its whole roster, so a smaller team further down may take the room a larger one left.
// The teams left out get invitation state 4 (refused) and an empty roster; the race's one
// warning names how many. Answers the teams left out, in that order.
std::vector<int> GM2_fnFitChampionshipField(int _iRace, int _iMaxTeams = GM2_RACE_MAX_TEAMS,
                                            int _iMaxCyclists = GM2_RACE_MAX_CYCLISTS);
