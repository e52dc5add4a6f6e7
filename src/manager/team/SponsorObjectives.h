// What the sponsor-objective processes share: the tables they need, the player's manager row
// that holds the sponsor's figures, the installation of an objective list, the points scale
// and the gameplay trace.
#pragma once

#include "database/DatabaseData.h"

#include <vector>

namespace GM2_SponsorObjectives {

// The objective types the rules tell apart.
constexpr int g_iTypeWildcard = 10;
// The states of an objective of the player's list.
constexpr int g_iStateOpen = 0;
constexpr int g_iStateAchieved = 1;
constexpr int g_iStateFailed = 2;

// Whether the database holds the objective tables and the sponsor figures: one without them
// (a mode without sponsors, a test calendar) has no objectives to keep, which the run log
// says. The player's manager row must exist too.
bool fnHasObjectiveTables(DBS_CDatabaseData* _poDatabase);

// The figures on the player's manager row (the first one).
float fnGetConfidence(DBS_CDatabaseData* _poDatabase);
void fnSetConfidence(DBS_CDatabaseData* _poDatabase, float _fConfidence);
float fnGetPointsScale(DBS_CDatabaseData* _poDatabase);
void fnSetPointsScale(DBS_CDatabaseData* _poDatabase, float _fScale);

// Replaces the player's objectives with the ids of the list, in its order, every one open.
void fnInstallObjectives(DBS_CDatabaseData* _poDatabase, const std::vector<int>& _raiObjectives);
// The ids of an int-list cell (row by index).
std::vector<int> fnReadList(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iRow);
// Forgets every points award the confidence was fed with.
void fnClearHistory(DBS_CDatabaseData* _poDatabase);

// The points scale of a team by its division and rank: _fFirstDivisionTop for the best team
// of the first division down to 15 for its 20th, 15 down to 1 for the 1st to 30th of any
// other division. The larger the scale, the less a result moves the confidence.
float fnPointsScale(int _iDivision, int _iRank, float _fFirstDivisionTop);

// A news of an objective the game sends the player (the wildcard's or an award's); its key.
int fnCreateObjectiveNews(int _iText);

// A line of the gameplay trace of the objectives, written only under "-debug".
void fnTrace(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));

} // namespace GM2_SponsorObjectives
