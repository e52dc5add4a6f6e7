// The race participations: the team-race rows, found by race then team, with their invitation
// states and rosters.
#include "manager/base/GameManager_Abstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/Roster.h"

namespace {

// Rows are ordered and found by race x 1000 + team, so team keys stay below this.
constexpr int g_iTeamKeyLimit = 1000;

} // namespace

int GM2_CGameManager_Abstract::m_fn_iFindTeamRaceRow(int _iTeam, int _iRace)
{
    if (_iTeam < 0 || _iTeam >= g_iTeamKeyLimit)
        return -1;
    DBS_CAccessor& roTeams = m_aoTeamRaceAccessor[0];
    DBS_CAccessor& roRaces = m_aoTeamRaceAccessor[1];
    // Rows added or removed drop the sort: the rows must be in order of race, then team.
    if (!roTeams.IsSorted() || !roRaces.IsSorted())
        m_fn_vRefreshRaceParticipations();
    const long long llTarget = static_cast<long long>(_iRace) * g_iTeamKeyLimit + _iTeam;
    int iLow = 0;
    int iHigh = roRaces.GetNumRows();
    while (iLow < iHigh)
    {
        const int iMid = iLow + (iHigh - iLow) / 2;
        const long long llValue = static_cast<long long>(roRaces.iGet(EROW_SortedIndex, iMid)) * g_iTeamKeyLimit +
                                  roTeams.iGet(EROW_SortedIndex, iMid);
        if (llValue == llTarget)
            return roRaces.GetRow(iMid, EROW_SortedIndex, EROW_Key);
        if (llValue < llTarget)
            iLow = iMid + 1;
        else
            iHigh = iMid;
    }
    return -1;
}

GM2_CRoster GM2_CGameManager_Abstract::m_fn_oGetRoster(int _iRace, int _iTeam)
{
    return m_fn_oGetRosterRow(m_fn_iFindTeamRaceRow(_iTeam, _iRace));
}

GM2_CRoster GM2_CGameManager_Abstract::m_fn_oGetRosterRow(int _iRow)
{
    GM2_CRoster oRoster;
    if (_iRow <= 0)
        return oRoster;
    DBS_CAccessor oList(m_poDatabase, DYN_team_race_gene_li_roster);
    const int iSize = oList.GetListSize(EROW_Key, _iRow);
    // A stored list longer than a roster keeps its first riders; the roster reports the rest.
    for (int i = 0; i < iSize; ++i)
        oRoster.m_fn_vAddCyclist(oList.iListGet(EROW_Key, _iRow, i));
    return oRoster;
}

void GM2_CGameManager_Abstract::m_fn_vSetRoster(int _iRace, int _iTeam, const GM2_CRoster& _roRoster)
{
    const int iRow = m_fn_iFindTeamRaceRow(_iTeam, _iRace);
    if (iRow < 1)
        return;
    const int iMinCyclists = DBS_CAccessor(m_poDatabase, STA_race_gene_i_riders_min).iGet(EROW_Key, _iRace);
    VZ_WARNING(iMinCyclists <= _roRoster.m_fn_iGetNumCyclists(), "not enough cyclists in roster...");
    m_fn_vWriteRosterRow(iRow, _roRoster);
}

void GM2_CGameManager_Abstract::m_fn_vWriteRosterRow(int _iRow, const GM2_CRoster& _roRoster)
{
    if (_iRow < 1)
        return;
    DBS_CAccessor oList(m_poDatabase, DYN_team_race_gene_li_roster);
    oList.SetListSize(EROW_Key, _iRow, _roRoster.m_fn_iGetNumCyclists());
    for (int i = 0; i < _roRoster.m_fn_iGetNumCyclists(); ++i)
        oList.iListSet(EROW_Key, _iRow, i, _roRoster.m_aiCyclists[i]);
}

int GM2_CGameManager_Abstract::m_fn_iGetInvitationState(int _iTeam, int _iRace)
{
    const int iRow = m_fn_iFindTeamRaceRow(_iTeam, _iRace);
    if (iRow < 0)
        return -1;
    return DBS_CAccessor(m_poDatabase, DYN_team_race_fkIDinvitation_state).iGet(EROW_Key, iRow);
}

void GM2_CGameManager_Abstract::m_fn_vSetInvitationState(int _iTeam, int _iRace, int _iState)
{
    // A team key past the limit would be taken for another race's team: refuse the pair.
    if (!VZ_CHECK(_iTeam >= 0 && _iTeam < g_iTeamKeyLimit,
                  Basic_fnFormat("team %d cannot take part in race %d: team keys stay below %d", _iTeam, _iRace,
                                 g_iTeamKeyLimit)))
        return;
    m_fn_vRefreshRaceParticipations();
    int iRow = m_fn_iFindTeamRaceRow(_iTeam, _iRace);
    if (iRow == -1)
    {
        DBS_CAccessor oTeams(m_poDatabase, DYN_team_race_fkIDteam);
        iRow = oTeams.AddRow(EROW_Key, 0);
        oTeams.iSet(EROW_Key, iRow, _iTeam);
        DBS_CAccessor(m_poDatabase, DYN_team_race_fkIDrace).iSet(EROW_Key, iRow, _iRace);
        m_fn_vRefreshRaceParticipations();
    }
    DBS_CAccessor(m_poDatabase, DYN_team_race_fkIDinvitation_state).iSet(EROW_Key, iRow, _iState);
}
