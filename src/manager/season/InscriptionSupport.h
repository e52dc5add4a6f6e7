// What the season inscription's rules share about the team-race rows of one race: which
// states ride, the rows of a race with their teams and states, and the reads of a race's
// class that stay silent for a race without class.
#pragma once

#include "database/Accessor.h"
#include "gamedata/Schema.h"

#include <cstdint>
#include <vector>

// One team-race row of a race, in table order.
struct GM2_SRaceEntry
{
    int m_iTeam;
    int m_iState;
    bool m_bRiding;
};

// Whether teams in that invitation state ride: the state's own flag; false for a state the
// table does not hold.
bool GM2_fnIsRidingState(DBS_CDatabase* _poDatabase, int _iState);
// The team-race rows of the race, in table order.
std::vector<GM2_SRaceEntry> GM2_fnGetRaceEntries(DBS_CDatabase* _poDatabase, int _iRace);
// How many teams ride the race.
int GM2_fnCountRidingTeams(DBS_CDatabase* _poDatabase, int _iRace);
// The race's UCI class; 0 for a race the game does not have.
int GM2_fnGetRaceClass(DBS_CDatabase* _poDatabase, int _iRace);
// A column of the race's UCI class; 0 for a race without a class the game has.
int GM2_fnGetRaceClassValue(DBS_CDatabase* _poDatabase, int _iRace, int _iClassColumn);
// Whether the state belongs to the mask (bit s for state s); no state outside 0..31 does.
bool GM2_fnIsStateInMask(int _iState, std::uint32_t _uiMask);

// Calls the function with the row index (in DYN_cyclist) of every rider of the team, in table
// order.
template <typename TFunction>
void GM2_fnForEachTeamRider(DBS_CDatabase* _poDatabase, int _iTeam, TFunction _fnVisit)
{
    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    const int iNumCyclists = oTeam.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam)
            _fnVisit(i);
}
