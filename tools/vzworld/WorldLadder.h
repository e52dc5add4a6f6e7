// The ladder season's riders: every rider of a ladder team gets a ladder rider (his
// characteristics for a ranked season, table STA_ladder_cyclist) and that team as his ladder
// team. A ladder game gives each ladder rider these characteristics and his ladder team; a team
// of too few ladder riders stays out of it.
#pragma once

#include <vector>

class DBS_CDatabaseData;

// Writes the ladder riders of the teams' riders (DYN_cyclist's ladder team and ladder rider, one
// STA_ladder_cyclist row each, keys from 1 in the riders' order). A ladder rider keeps his
// rider's profile with his team's means moved to the means of all ladder teams, so that the
// ladder's teams start even; values are whole numbers between 20 and 85. Riders of other teams
// keep no ladder rider.
void Vzw_fnWriteLadderRiders(DBS_CDatabaseData& _roDatabase, const std::vector<int>& _aiLadderTeams);
