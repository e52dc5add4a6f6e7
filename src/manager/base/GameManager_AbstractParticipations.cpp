// The race participations: the team-race rows, found by race then team, with their invitation
// states and rosters; the automatic selection of a race's teams, the clearing of every
// participation, the custom start lists read from the player's exports and the national teams.
#include "manager/base/GameManager_Abstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"
#include "manager/base/CyclistStates.h"
#include "rules/ManagerSignals.h"
#include "manager/base/NationalTeams.h"
#include "rules/Roster.h"
#include "rules/ServiceSupport.h"
#include "manager/base/StartListFile.h"

#include <string>

namespace {

// Rows are ordered and found by race x 1000 + team, so team keys stay below this.
constexpr int g_iTeamKeyLimit = 1000;

// The state the automatic selection gives the teams it invites.
constexpr int g_iInvitedState = 3;
// The divisions the selection empties before it invites, the national teams aside.
constexpr int g_aiClearedDivisions[] = {5, 7, 8, 10, 11};

// The answers of the start-list check: ids of the game's texts, which the menus show.
enum EStartListCode
{
    eStartList_Missing = 0,
    eStartList_Valid = 5253,
    eStartList_NotXml = 5254,
    eStartList_NullId = 5255,
    eStartList_UnknownTeam = 5256,
    eStartList_UnknownRider = 5257,
};
// Divisions outside the table, 0 included, are left alone, so a team emptied once is not touched
// by a second pass.
bool fnIsDivisionCleared(int _iDivision)
{
    for (int iDivision : g_aiClearedDivisions)
        if (iDivision == _iDivision)
            return true;
    return false;
}

// The pseudo teams of riders without a team are never invited.
bool fnIsPseudoTeam(int _iTeam)
{
    return _iTeam == DYN_team_LOOSER_TEAM || _iTeam == DYN_team_YOUNG_FREE_RIDERS;
}

// The signal answers with an int; the comparison brings it to a plain bool, which
// m_fn_vSetInvitationState needs to compare it with its own flag for the race.
bool fnIsNationalTeam(int _iTeam)
{
    return RegFire1(fn_poEvent_IsNationalTeam(), _iTeam) != 0;
}

} // namespace

// Returns the key of the pair's row, or -1 when the team has none in that race. It is a binary
// search, so it rests on both accessors being sorted together. Callers pass the result to EROW_Key
// accesses and must test it first.
int GM2_CGameManager_Abstract::m_fn_iFindTeamRaceRow(int _iTeam, int _iRace)
{
    // Beyond the limit two pairs would share one value: race 12 with team 1000 gives 13000, the
    // same as race 13 with team 0.
    if (_iTeam < 0 || _iTeam >= g_iTeamKeyLimit)
        return -1;
    DBS_CAccessor& roTeams = m_aoTeamRaceAccessor[0];
    DBS_CAccessor& roRaces = m_aoTeamRaceAccessor[1];
    // Rows added or removed drop the sort: the rows must be in order of race, then team.
    if (!roTeams.IsSorted() || !roRaces.IsSorted())
        m_fn_vRefreshRaceParticipations();
    // Race 12 and team 34 give 12034. The product is made in 64 bits, because a large race key
    // times 1000 would overflow an int.
    const long long llTarget = static_cast<long long>(_iRace) * g_iTeamKeyLimit + _iTeam;
    int iLow = 0;
    int iHigh = roRaces.GetNumRows();
    // The row sought, if present, lies in [iLow, iHigh). iHigh is one past the end, so it becomes
    // iMid and not iMid - 1; an empty table skips the loop and falls through to -1.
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

// A pair without a row gives -1, which m_fn_oGetRosterRow turns into an empty roster. The caller
// therefore can't tell a team that isn't listed from one that has no riders yet.
GM2_CRoster GM2_CGameManager_Abstract::m_fn_oGetRoster(int _iRace, int _iTeam)
{
    return m_fn_oGetRosterRow(m_fn_iFindTeamRaceRow(_iTeam, _iRace));
}

// Takes a row key, not an index; 0 and below mean no row and give an empty roster.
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

// Does nothing when the team has no row in the race: the row is created by
// m_fn_vSetInvitationState, which must come first. A roster under the race's minimum is only
// warned about and is still written.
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
    // The size is set before the entries so that each index written exists, and so that a shorter
    // roster leaves no old rider at the end: going from 8 riders to 7 drops the eighth entry.
    oList.SetListSize(EROW_Key, _iRow, _roRoster.m_fn_iGetNumCyclists());
    for (int i = 0; i < _roRoster.m_fn_iGetNumCyclists(); ++i)
        oList.iListSet(EROW_Key, _iRow, i, _roRoster.m_aiCyclists[i]);
}

// -1 means that the team has no row for the race, which differs from a row whose stored state is
// 0. The selection's final draw accepts both.
int GM2_CGameManager_Abstract::m_fn_iGetInvitationState(int _iTeam, int _iRace)
{
    const int iRow = m_fn_iFindTeamRaceRow(_iTeam, _iRace);
    if (iRow < 0)
        return -1;
    return DBS_CAccessor(m_poDatabase, DYN_team_race_fkIDinvitation_state).iGet(EROW_Key, iRow);
}

// Creates the team's row in the race if there is none, then stores the state. An existing row
// keeps its roster, since only the state column is written.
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
        // Both columns are filled before the refresh because they are the ones the rows are
        // ordered by; refreshed earlier, the new row would be placed under the wrong pair. iRow is
        // a key, so it still names the row after the sort.
        DBS_CAccessor oTeams(m_poDatabase, DYN_team_race_fkIDteam);
        iRow = oTeams.AddRow(EROW_Key, 0);
        oTeams.iSet(EROW_Key, iRow, _iTeam);
        DBS_CAccessor(m_poDatabase, DYN_team_race_fkIDrace).iSet(EROW_Key, iRow, _iRace);
        m_fn_vRefreshRaceParticipations();
    }
    // Only the two world championship classes count as national races; the team's own flag is
    // expected to match.
    const int iClass = DBS_CAccessor(m_poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace);
    const bool bNationalRace = iClass == STA_UCI_class_WorldChampionship || iClass == STA_UCI_class_WorldChampionshipITT;
    VZ_ASSERT(fnIsNationalTeam(_iTeam) == bNationalRace, "warning team and race must be both national or NOT!!");
    DBS_CAccessor(m_poDatabase, DYN_team_race_fkIDinvitation_state).iSet(EROW_Key, iRow, _iState);
}

// Type 1 invites from the race's list and type 2 by priority; any other type goes straight to the
// draw. With a division of 1 or more, the invited teams are also moved into it, after the cleared
// divisions have been emptied.
void GM2_CGameManager_Abstract::m_fn_vSelectTeamsForRace(int _iRace, int _iType, int _iDivision)
{
    // Outside a season game a selection starts the participations again.
    if (s_fn_iGetGameMode() != GM2_eGameMode_Season)
        m_fn_vClearRaceParticipations();

    DBS_CAccessor oDivision(m_poDatabase, DYN_team_fkIDdivision);
    const int iNumTeams = oDivision.GetNumRows();
    if (_iDivision >= 1)
        for (int i = 0; i < iNumTeams; ++i)
        {
            const int iTeam = oDivision.GetRow(i, EROW_Index, EROW_Key);
            if (!fnIsNationalTeam(iTeam) && fnIsDivisionCleared(oDivision.iGet(EROW_Index, i)))
                oDivision.iSet(EROW_Index, i, 0);
        }

    // One count runs through all the passes, so the draw fills only what is left: with a maximum
    // of 20 and 18 teams from the list, it adds 2.
    const int iMax = RegFire1(GetMaxTeamsInRace(), _iRace);
    int iInvited = 0;
    auto fnInvite = [&](int _iTeam) {
        ++iInvited;
        RegFire3(SetInvitationState(), _iTeam, _iRace, g_iInvitedState);
        if (_iDivision >= 1)
            oDivision.iSet(EROW_Key, _iTeam, _iDivision);
    };

    if (_iType == 1)
    {
        // The race's own list, as it comes.
        DBS_CAccessor oList(m_poDatabase, STA_race_gene_li_teams);
        const int iSize = oList.GetListSize(EROW_Key, _iRace);
        for (int i = 0; i < iSize && iInvited < iMax; ++i)
            fnInvite(oList.iListGet(EROW_Key, _iRace, i));
    }
    else if (_iType == 2)
    {
        DBS_CAccessor oPriority(m_poDatabase, DYN_team_gene_i_selection_priority);
        // Highest priority first, so that the maximum cuts off the lowest ones. A priority of 0
        // keeps a team out of this pass, though the draw may still pick it.
        oPriority.Sort(-1);
        for (int i = 0; i < iNumTeams && iInvited < iMax; ++i)
        {
            const int iTeam = oPriority.GetRow(i, EROW_SortedIndex, EROW_Key);
            if (!fnIsPseudoTeam(iTeam) && oPriority.iGet(EROW_SortedIndex, i) != 0 && !fnIsNationalTeam(iTeam))
                fnInvite(iTeam);
        }
    }

    // Every type ends with a draw among the teams not yet listed for the race.
    DBS_CAccessor oTeams(m_poDatabase, DYN_team_IDteam);
    oTeams.Sort(DBS_CTable::SORT_RANDOM);
    for (int i = 0; i < iNumTeams && iInvited < iMax; ++i)
    {
        const int iTeam = oTeams.GetRow(i, EROW_SortedIndex, EROW_Key);
        // Teams invited by the passes above now hold state 3 and are passed over, so none is
        // counted twice. No row (-1) and state 0 both leave a team open to the draw.
        if (!fnIsPseudoTeam(iTeam) && !fnIsNationalTeam(iTeam) && RegFire2(GetInvitationState(), iTeam, _iRace) <= 0)
            fnInvite(iTeam);
    }
    GM2_fnSynchronize(m_poDatabase);
}

// Empties the participations of every race, not of one, together with the leader programs, and
// marks all races as not yet inscribed.
void GM2_CGameManager_Abstract::m_fn_vClearRaceParticipations()
{
    DBS_CAccessor(m_poDatabase, STA_race_gene_b_inscriptionsdone).iSetAllRows(0);
    for (int iTable : {DYN_team_race, DYN_leader_program})
    {
        DBS_CTable* poTable = m_poDatabase->GetTable(iTable);
        if (poTable == nullptr)
            continue;
        const int iNumRows = poTable->GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
            poTable->DeleteRow(i, EROW_Index);
    }
    // The deletions are carried out before the refresh, so that the order the row search relies on
    // is rebuilt without the deleted rows.
    m_poDatabase->DeleteNow();
    m_fn_vRefreshRaceParticipations();
    GM2_fnSynchronize(m_poDatabase);
}

// Returns the first problem met in file order, or eStartList_Valid, and changes nothing in the
// database. A file that is there but can't be loaded is told apart from an absent one through
// bExists.
int GM2_CGameManager_Abstract::m_fn_iCheckXmlCustomStartList(int _iRace)
{
    TiXmlDocument oDocument;
    bool bExists = false;
    if (!GM2_fnLoadStartListFile(m_poDatabase, _iRace, GM2_START_LIST_EXPORT_FOLDER, oDocument, &bExists))
        return bExists ? eStartList_NotXml : eStartList_Missing;
    DBS_CAccessor oTeams(m_poDatabase, DYN_team_IDteam);
    DBS_CAccessor oCyclists(m_poDatabase, DYN_cyclist_IDcyclist);
    for (TiXmlElement oTeam = oDocument.RootElement().FirstChildElement(); oTeam; oTeam = oTeam.NextSiblingElement())
    {
        const int iTeam = GM2_fnGetStartListId(oTeam);
        // Tested before the key lookup, so that a null id gets its own message and not the one for
        // an unknown team.
        if (iTeam == 0)
            return eStartList_NullId;
        if (!oTeams.IsKey(iTeam))
            return eStartList_UnknownTeam;
        for (TiXmlElement oRider = oTeam.FirstChildElement(); oRider; oRider = oRider.NextSiblingElement())
        {
            const int iCyclist = GM2_fnGetStartListId(oRider);
            if (iCyclist == 0)
                return eStartList_NullId;
            if (!oCyclists.IsKey(iCyclist))
                return eStartList_UnknownRider;
        }
    }
    return eStartList_Valid;
}

// Replaces the race's team list with the file's teams, in file order; type 1 of
// m_fn_vSelectTeamsForRace then invites from it. The riders in the file are not read here. Without
// a loadable file the old list stays.
void GM2_CGameManager_Abstract::m_fn_vLoadXmlCustomStartList(int _iRace)
{
    TiXmlDocument oDocument;
    bool bExists = false;
    if (!GM2_fnLoadStartListFile(m_poDatabase, _iRace, GM2_START_LIST_EXPORT_FOLDER, oDocument, &bExists))
        return;
    DBS_CAccessor oList(m_poDatabase, STA_race_gene_li_teams);
    if (!VZ_CHECK(oList.IsKey(_iRace), Basic_fnFormat("start list of unknown race %d", _iRace)))
        return;
    int iNumTeams = 0;
    for (TiXmlElement oTeam = oDocument.RootElement().FirstChildElement(); oTeam; oTeam = oTeam.NextSiblingElement())
        ++iNumTeams;
    // Sized for all the file's teams first, then cut to those written. With five teams of which
    // the third is unknown, the size goes to 5, two are stored, and the last call brings it to 2.
    oList.SetListSize(EROW_Key, _iRace, iNumTeams);

    DBS_CAccessor oTeams(m_poDatabase, DYN_team_IDteam);
    int iWritten = 0;
    for (TiXmlElement oTeam = oDocument.RootElement().FirstChildElement(); oTeam; oTeam = oTeam.NextSiblingElement())
    {
        const int iTeam = GM2_fnGetStartListId(oTeam);
        if (!oTeams.IsKey(iTeam))
        {
            if (iTeam == 0)
                VZ_REPORT("iTeamId != 0",
                          "Mauvais Id de team... Il faut utiliser CheckXmlCustomStartList avant de charger la liste");
            // Reading ends at the first unknown team, so the teams after it are not taken either.
            break;
        }
        oList.iListSet(EROW_Key, _iRace, iWritten++, iTeam);
    }
    // The entries past an unknown team would read as team 0, which the selection would invite.
    oList.SetListSize(EROW_Key, _iRace, iWritten);
}

void GM2_CGameManager_Abstract::m_fn_vBuildNationalTeams()
{
    GM2_fnBuildNationalTeams(m_poDatabase);
}

// Gives each rider who isn't retired the national team of his country. Retired riders, and those
// whose country has no national team, keep the value they had. If two national teams share a
// country, the later one in the table wins.
void GM2_fnBuildNationalTeams(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oNational(_poDatabase, DYN_team_gene_b_national);
    DBS_CAccessor oTeamCountry(_poDatabase, DYN_team_fkIDcountry);
    DBS_CAccessor oCountry(_poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oNationalTeam(_poDatabase, DYN_cyclist_fkIDnationalteam);
    const int iNumTeams = oNational.GetNumRows();
    const int iNumCyclists = oCountry.GetNumRows();
    for (int iTeamIndex = 0; iTeamIndex < iNumTeams; ++iTeamIndex)
    {
        if (oNational.iGet(EROW_Index, iTeamIndex) == 0)
            continue;
        const int iTeam = oNational.GetRow(iTeamIndex, EROW_Index, EROW_Key);
        const int iCountry = oTeamCountry.iGet(EROW_Index, iTeamIndex);
        for (int i = 0; i < iNumCyclists; ++i)
            if (oCountry.iGet(EROW_Index, i) == iCountry && oState.iGet(EROW_Index, i) != GM2_eCyclistState_Retired)
                oNationalTeam.iSet(EROW_Index, i, iTeam);
    }
    GM2_fnSynchronize(_poDatabase);
}
