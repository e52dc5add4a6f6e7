// The teams the transfer rules plan for and the team columns they share: which teams a step
// handles (computer-run, neither national nor a pseudo team), the three orientation leaders a
// team keeps for next season.
#pragma once

#include "gamedata/Schema.h"
#include "manager/transfer/AffiliationStatus.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferRows.h"

// The DYN_team columns of the leaders of the primary, secondary and tertiary orientations.
constexpr int g_aiTeamLeaderColumns[GM2_NUM_ORIENTATIONS] = {
    DYN_team_fkIDcyclist_leader_1, DYN_team_fkIDcyclist_leader_2, DYN_team_fkIDcyclist_leader_3};

// A team the market plans for: computer-run, neither national nor one of the pseudo teams.
inline bool GM2_fnIsPlanningTeam(int _iTeam)
{
    return _iTeam != DYN_team_LOOSER_TEAM && _iTeam != DYN_team_YOUNG_FREE_RIDERS && !GM2_fnTransferIsHumanTeam(_iTeam) &&
           GM2_fnTransferGetInt(DYN_team_gene_b_national, _iTeam) == 0;
}

// Writes a rider into the team's leader column of an orientation; the not-affiliated block has
// no leader column, and an index outside the plan is reported: neither writes anything.
inline void GM2_fnSetTeamLeader(int _iTeam, int _iAffiliationIndex, int _iCyclist)
{
    const int iIndex = GM2_fnCheckAffiliationIndex(_iAffiliationIndex);
    if (iIndex < GM2_NUM_ORIENTATIONS)
        GM2_fnTransferSetInt(g_aiTeamLeaderColumns[iIndex], _iTeam, _iCyclist);
}

