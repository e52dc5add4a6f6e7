// The race and classic rosters: the selection of each team, the custom start list and the
// completion.
#include "manager/season/RaceRosterRules.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"
#include "manager/base/SortedList.h"
#include "manager/base/StartListFile.h"
#include "manager/season/RosterSupport.h"

#include <algorithm>
#include <set>

namespace {

constexpr int g_iCandidateListSize = 200;
// The leader types that are drawn by their chance, and those that fill the remaining places.
constexpr int g_iFirstDrawnLeaderType = 14;
// Both bounds are inclusive. A type in neither group, such as 24 or 30, is neither drawn nor
// scored, so unless the rules score everyone such a rider enters only through his planned
// participation.
constexpr int g_iLastDrawnLeaderType = 23;
constexpr int g_aiFillingTypes[] = {25, 26, 33};

bool fnIsFillingType(int _iTypeLeader)
{
    return std::find(std::begin(g_aiFillingTypes), std::end(g_aiFillingTypes), _iTypeLeader) != std::end(g_aiFillingTypes);
}

// Reports the team and rider ids of the start list that the game does not have: they are
// skipped.
void fnReportUnknownIds(const TiXmlElement& _roRoot)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oTeams(poDatabase, DYN_team_IDteam);
    for (TiXmlElement oTeam = _roRoot.FirstChildElement(); oTeam; oTeam = oTeam.NextSiblingElement())
    {
        const int iTeam = GM2_fnGetStartListId(oTeam);
        VZ_CHECK(oTeams.IsKey(iTeam), Basic_fnFormat("start list: team %d is not in the game, its riders are skipped", iTeam));
    }
}

} // namespace

// Places the value linearly between the bounds and clamps it: with bounds 50 and 80, a value of 65
// gives 0.5, 40 gives 0 and 90 gives 1. The bounds must differ, since their distance is the
// divisor.
float GM2_fnRosterRatio(float _fValue, float _fLow, float _fHigh)
{
    return std::clamp((_fValue - _fLow) / (_fHigh - _fLow), 0.0f, 1.0f);
}

// Works in two passes over the race's teams: those found in the start list take their riders from
// it, the others are chosen by the rules from planned riders, drawn leaders and scored candidates.
// The rules may select by another race (m_iSelectionRace), but every roster is stored under
// _iRace.
void GM2_fnMakeRaceRosters(int _iRace, bool _bUseFile, const GM2_SRaceRosterRules& _roRules)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr && DBS_CAccessor(poDatabase, STA_race_IDrace).IsKey(_iRace),
                  Basic_fnFormat("no race %d to make the rosters of", _iRace)))
        return;
    const std::vector<int> aiTeams = GM2_fnGetRaceTeams(_iRace);
    const int iNumCyclists =
        std::min(DBS_CAccessor(poDatabase, STA_race_gene_i_riders_per_team).iGet(EROW_Key, _iRace), DEF_ROSTER_MAX_CYCLIST);

    TiXmlDocument oDocument;
    TiXmlElement oRoot;
    // The root is set only when a file was loaded. Without it, the test in the first pass sends
    // every team to the selection by rules.
    if (_bUseFile)
    {
        bool bExists = false;
        if (GM2_fnLoadStartListFile(poDatabase, _iRace, GM2_START_LIST_IMPORT_FOLDER, oDocument, &bExists))
        {
            oRoot = oDocument.RootElement();
            fnReportUnknownIds(oRoot);
        }
    }

    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oTypeLeader(poDatabase, DYN_cyclist_fkIDtype_leader);
    DBS_CAccessor oTeamCountry(poDatabase, DYN_team_fkIDcountry);
    // The listed teams first: a rider a list takes from another team must be gone from that
    // team before its roster is chosen, or he would ride for both.
    std::vector<int> aiOtherTeams;
    // Shared by all the teams of this call, so that a rider named under two teams stays with the
    // one handled first, in the order of aiTeams.
    std::set<int> siListed;
    for (int iTeam : aiTeams)
        if (!oRoot || !GM2_fnUseCustomStartList(oRoot, _iRace, iTeam, siListed))
            aiOtherTeams.push_back(iTeam);
    for (int iTeam : aiOtherTeams)
    {
        GM2_CRoster oRoster;
        GM2_CSortedList oList(g_iCandidateListSize, 1);
        const int iTeamCountry = oTeamCountry.iGet(EROW_Key, iTeam);
        const int iNumRows = oTeam.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
        {
            if (oTeam.iGet(EROW_Index, i) != iTeam)
                continue;
            const int iCyclist = oTeam.GetRow(i, EROW_Index, EROW_Key);
            // With score only, plans and leader types are ignored: the roster stays empty here and
            // is filled wholly from the scored list.
            if (_roRules.m_bScoreOnly)
            {
                _roRules.m_fnScore(oList, iCyclist, iTeamCountry);
                continue;
            }
            // The plan comes before the draw, which leaves a rider already in the roster alone.
            // One pass therefore adds at most one rider, and the overflow test below relies on
            // that.
            GM2_fnAddPlannedCyclist(oRoster, iCyclist, _roRules.m_iSelectionRace);
            const int iType = oTypeLeader.iGet(EROW_Index, i);
            if (iType >= g_iFirstDrawnLeaderType && iType <= g_iLastDrawnLeaderType)
                GM2_fnDrawLeader(oRoster, iCyclist, iType, _roRules.m_iSelectionRace);
            else if (fnIsFillingType(iType))
                _roRules.m_fnScore(oList, iCyclist, iTeamCountry);
            // Only the rider just handled can have pushed the count over the limit, so removing
            // him restores it. With 8 places, a ninth planned or drawn rider is dropped, which
            // means the row order of the riders decides who stays.
            if (oRoster.m_fn_iGetNumCyclists() > iNumCyclists)
            {
                oRoster.m_fn_vRemoveCyclist(iCyclist);
                VZ_REPORT("falsex", Basic_fnFormat("Le roster de l'\xe9quipe %s est submerg\xe9 d'inscription de leaders. "
                                                   "Certains n'y participeront pas.",
                                                   GM2_fnTeamName(iTeam)));
            }
        }
        GM2_fnCompleteRoster(oRoster, oList, iNumCyclists);
        GM2_fnStoreFinalRoster(_iRace, iTeam, oRoster);
    }
    // Teams taken from a list are stored without completion and may be short, so the race's
    // minimum is lowered to 1.
    if (_bUseFile)
        DBS_CAccessor(poDatabase, STA_race_gene_i_riders_min).iSet(EROW_Key, _iRace, 1);
}

// Returns true once the team's element is found, even if it names no usable rider: an empty roster
// is then stored and the caller does not select for that team. False leaves the team untouched for
// the rules.
bool GM2_fnUseCustomStartList(const TiXmlElement& _roRoot, int _iRace, int _iTeam, std::set<int>& _rsiListed)
{
    if (!VZ_CHECK(static_cast<bool>(_roRoot), "Element XML NULL"))
        return false;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    for (TiXmlElement oTeam = _roRoot.FirstChildElement(); oTeam; oTeam = oTeam.NextSiblingElement())
    {
        if (GM2_fnGetStartListId(oTeam) != _iTeam)
            continue;
        DBS_CAccessor oCyclistTeam(poDatabase, DYN_cyclist_fkIDteam);
        const int iNumRows = oCyclistTeam.GetNumRows();
        // Empties the team before the list is read, so that it ends with just the listed riders.
        // Done after the loop below, this would release those riders too.
        for (int i = 0; i < iNumRows; ++i)
            if (oCyclistTeam.iGet(EROW_Index, i) == _iTeam)
                oCyclistTeam.iSet(EROW_Index, i, DYN_team_YOUNG_FREE_RIDERS);
        GM2_CRoster oRoster;
        for (TiXmlElement oRider = oTeam.FirstChildElement(); oRider; oRider = oRider.NextSiblingElement())
        {
            const int iCyclist = GM2_fnGetStartListId(oRider);
            if (iCyclist == 0)
                continue;
            // A rider the game does not have would join the team as an empty row.
            if (!VZ_CHECK(oCyclistTeam.IsKey(iCyclist),
                          Basic_fnFormat("start list: rider %d of team %d is not in the game, skipped", iCyclist, _iTeam)))
                continue;
            // A rider listed twice rides where he was listed first.
            if (!VZ_CHECK(_rsiListed.insert(iCyclist).second,
                          Basic_fnFormat("start list: rider %d is listed twice, skipped for team %d", iCyclist, _iTeam)))
                continue;
            oRoster.m_fn_vAddCyclist(iCyclist);
            oCyclistTeam.iSet(EROW_Key, iCyclist, _iTeam);
        }
        GM2_fnStoreFinalRoster(_iRace, _iTeam, oRoster);
        return true;
    }
    return false;
}

// Looks up the rider's row in the planned participations; no row above 0 means he has no plan.
// FindInList gives a position, so 0 is already a match.
void GM2_fnAddPlannedCyclist(GM2_CRoster& _roRoster, int _iCyclist, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oCyclist(poDatabase, STA_planned_participation_fkIDcyclist);
    const int iRow = oCyclist.iFind(EROW_Key, _iCyclist, 0);
    if (iRow > 0 && DBS_CAccessor(poDatabase, STA_planned_participation_gene_li_races).FindInList(EROW_Key, iRow, _iRace) >= 0)
        _roRoster.m_fn_vAddCyclist(_iCyclist);
}

void GM2_fnDrawLeader(GM2_CRoster& _roRoster, int _iCyclist, int _iTypeLeader, int _iRace)
{
    if (_roRoster.m_fn_bIsCyclistInRoster(_iCyclist))
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oType(poDatabase, STA_leader_participation_fkIDtype_leader);
    DBS_CAccessor oRace(poDatabase, STA_leader_participation_fkIDrace);
    DBS_CAccessor oPercentage(poDatabase, STA_leader_participation_gene_i_percentage);
    const int iNumRows = oType.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        if (oType.iGet(EROW_Index, i) != _iTypeLeader || oRace.iGet(EROW_Index, i) != _iRace)
            continue;
        // Each row for this type and race gets its own draw, and the first success ends the
        // search. A percentage of 100 always succeeds; a type without a row for the race never
        // enters.
        if (fn_poGetRandom()->m_fn_iGetIntRange(0, 100) <= oPercentage.iGet(EROW_Index, i))
        {
            _roRoster.m_fn_vAddCyclist(_iCyclist);
            return;
        }
    }
}

// Fills the free places from the scored list: with 8 places and 5 riders in the roster it takes 3,
// or 2 with a report if the list holds only 2. A full roster is left as it is.
void GM2_fnCompleteRoster(GM2_CRoster& _roRoster, const GM2_CSortedList& _roList, int _iNumCyclists)
{
    int iNumToTake = _iNumCyclists - _roRoster.m_fn_iGetNumCyclists();
    if (iNumToTake <= 0)
        return;
    if (_roList.m_fn_iGetNum() < iNumToTake)
    {
        VZ_REPORT("falsex", "Pas assez de personne pour compl\xe9ter l'\xe9quipe dans le roster !");
        iNumToTake = _roList.m_fn_iGetNum();
    }
    // A planned rider is scored as well: he is passed over, and the next one takes the place.
    int iTaken = 0;
    // Reads from the end of the list, so the preferred candidates must stand last. Passing over a
    // rider moves the index but not iTaken; if too many are passed over, the list runs out and the
    // roster stays short.
    for (int i = _roList.m_fn_iGetNum() - 1; i >= 0 && iTaken < iNumToTake; --i)
    {
        const int iCyclist = _roList.m_fn_iGetID(i);
        if (_roRoster.m_fn_bIsCyclistInRoster(iCyclist))
        {
            VZ_REPORT("!_oRoster.m_fn_bIsCyclistInRoster(iIdCyclist)", "Le cycliste est d\xe9j\xe0 inscrit dans le roster !");
            continue;
        }
        _roRoster.m_fn_vAddCyclist(iCyclist);
        ++iTaken;
    }
}
