// What the roster processes share: the roster gameplay log, written only in debug mode (the
// "-debug" command-line option), the names its lines show, and the storing of a final roster.
#pragma once

#include "rules/Roster.h"

#include <vector>

// Whether gameplay logging is on.
bool GM2_fnIsRosterLogOn();
// Appends a line to ".\GamePlay\Log\Roster.log" when gameplay logging is on.
void GM2_fnRosterLog(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));
// The same, whose arguments (names read from the database) are evaluated only when the log is
// on.
#define GM2_ROSTER_LOG(...)                                                                                    \
    do                                                                                                         \
    {                                                                                                          \
        if (GM2_fnIsRosterLogOn())                                                                             \
            GM2_fnRosterLog(__VA_ARGS__);                                                                      \
    } while (0)

// The names of log lines: a rider's, a team's and a race's.
const char* GM2_fnCyclistName(int _iCyclist);
const char* GM2_fnTeamName(int _iTeam);
const char* GM2_fnRaceName(int _iRace);

// Stores the team's final roster for the race; a team left without riders gets invitation
// state 6.
void GM2_fnStoreFinalRoster(int _iRace, int _iTeam, const GM2_CRoster& _roRoster);

// The teams riding the race (their invitation state lets them race), in table order.
std::vector<int> GM2_fnGetRaceTeams(int _iRace);
