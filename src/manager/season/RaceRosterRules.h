// The rules the "Race Roster" and "Classic Roster" processes share: each participating team's
// roster made of the riders who plan the race, of leaders drawn by their type's chance for the
// race and of the best-scored riders of some leader types for the remaining places, or taken
// from a custom start list in the player's import folder. The two processes differ only in
// the score of the remaining riders (and the classic's ladder games), which they hand in.
#pragma once

#include "rules/Roster.h"

#include <functional>
#include <set>

class GM2_CSortedList;
class TiXmlElement;

// Scores a rider into the list of candidates: (list, cyclist, team country).
using GM2_tdfnRosterScore = std::function<void(GM2_CSortedList&, int, int)>;

// How a process builds the roster of one team.
struct GM2_SRaceRosterRules
{
    // The race whose planned riders and leader chances are read (the race itself, or the Tour
    // for a custom race of the race mode).
    int m_iSelectionRace;
    // Every rider only scored (a ladder classic): no planned rider, no drawn leader.
    bool m_bScoreOnly;
    GM2_tdfnRosterScore m_fnScore;
};

// Builds and stores the roster of every team riding the race; with _bUseFile, the teams of the
// race's start list in the import folder take their riders from it and the race's minimum
// becomes 1.
void GM2_fnMakeRaceRosters(int _iRace, bool _bUseFile, const GM2_SRaceRosterRules& _roRules);

// The team's roster from the start list, when the list names the team: its former riders go
// to the young free riders, the listed ones join it. _rsiListed holds the riders the list
// has given a team already: a rider listed again is skipped.
bool GM2_fnUseCustomStartList(const TiXmlElement& _roRoot, int _iRace, int _iTeam, std::set<int>& _rsiListed);
// Enters the rider when his planned participation names the race.
void GM2_fnAddPlannedCyclist(GM2_CRoster& _roRoster, int _iCyclist, int _iRace);
// Enters the leader by the first chance of his type for the race that the draw meets.
void GM2_fnDrawLeader(GM2_CRoster& _roRoster, int _iCyclist, int _iTypeLeader, int _iRace);
// Fills the free places with the best of the list (ascending: the best last).
void GM2_fnCompleteRoster(GM2_CRoster& _roRoster, const GM2_CSortedList& _roList, int _iNumCyclists);
// (v - lo) / (hi - lo) within [0, 1].
float GM2_fnRosterRatio(float _fValue, float _fLow, float _fHigh);
