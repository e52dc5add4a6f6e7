// The common services of teams, ranks and dates: the ranks of teams, riders and countries by
// a score column, human and national teams, a team's manager, the team history, dates and
// the sprint types.
#include "manager/base/GameManager_Common.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/Query.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <string>

namespace {

// The two professional divisions, ranked each on its own.
constexpr int g_aiDivisions[] = {10, 11};
// Teams in this state are ranked.
constexpr int g_iActiveTeamState = 1;
// Riders in this state (retired) are never ranked.
constexpr int g_iRetiredCyclistState = 5;
// The season ends on 14 October.
constexpr int g_iSeasonEndMonth = 10;
constexpr int g_iSeasonEndDay = 14;
// The sprint type of a name no row holds.
constexpr int g_iUnknownSprintType = 8;

// A condition on the rows a rank takes: an integer through a join, equal or different.
struct SRankFilter
{
    const char* m_szJoin;
    ECONDITIONTYPE m_eType;
    int m_iValue;
};

// Writes ranks 1, 2, ... into the rank column of the rows of the table that pass every filter,
// by descending score; rows of equal scores keep their table order. Column names come from the
// callers and are joined to the table name here, whatever their length.
void fnComputeRanks(int _iTable, const char* _szTable, const char* _szScore, const char* _szRank,
                    std::initializer_list<SRankFilter> _aoFilters)
{
    if (!VZ_CHECK(_szScore != nullptr && _szRank != nullptr, "ranks without score or rank column"))
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, Basic_fnFormat("no game database to rank %s", _szTable)))
        return;
    DBS_CDatabaseSubset oSubset(poDatabase, _iTable);
    DBS_CQuery oQuery(&oSubset);
    oQuery.SelectTable(_szTable);
    for (const SRankFilter& roFilter : _aoFilters)
        oQuery.Add_iCondition(roFilter.m_szJoin, roFilter.m_eType, roFilter.m_iValue);
    oQuery.Execute();

    const std::string strTable = _szTable;
    DBS_CAccessor oScore(&oSubset, (strTable + "." + _szScore).c_str());
    DBS_CAccessor oRank(&oSubset, (strTable + "." + _szRank).c_str());
    oScore.Sort(-1);
    const int iNumRows = oScore.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        oRank.iSet(EROW_SortedIndex, i, i + 1);
}

} // namespace

// ---- Ranks --------------------------------------------------------------------------------

int GM2_CGameManager_Common::m_fn_iComputeTeamRanksByDivision(const char* _szScore, const char* _szRank)
{
    for (int iDivision : g_aiDivisions)
        fnComputeRanks(DYN_team, "DYN_team", _szScore, _szRank,
                       {{"DYN_team.fkIDteam_state", ECONDITIONTYPE_Equal, g_iActiveTeamState},
                        {"DYN_team.fkIDdivision", ECONDITIONTYPE_Equal, iDivision}});
    return 0;
}

int GM2_CGameManager_Common::m_fn_iComputeTeamRanks(const char* _szScore, const char* _szRank)
{
    fnComputeRanks(DYN_team, "DYN_team", _szScore, _szRank, {{"DYN_team.fkIDteam_state", ECONDITIONTYPE_Equal, g_iActiveTeamState}});
    return 0;
}

int GM2_CGameManager_Common::m_fn_iComputeCyclistRanksByDivision(const char* _szScore, const char* _szRank)
{
    for (int iDivision : g_aiDivisions)
        fnComputeRanks(DYN_cyclist, "DYN_cyclist", _szScore, _szRank,
                       {{"DYN_cyclist.fkIDteam.DYN_team.fkIDdivision", ECONDITIONTYPE_Equal, iDivision},
                        {"DYN_cyclist.fkIDcyclist_state", ECONDITIONTYPE_Different, g_iRetiredCyclistState}});
    return 0;
}

int GM2_CGameManager_Common::m_fn_iComputeCyclistRanks(const char* _szScore, const char* _szRank)
{
    fnComputeRanks(DYN_cyclist, "DYN_cyclist", _szScore, _szRank,
                   {{"DYN_cyclist.fkIDcyclist_state", ECONDITIONTYPE_Different, g_iRetiredCyclistState}});
    return 0;
}

int GM2_CGameManager_Common::m_fn_iComputeCountryRanks(const char* _szScore, const char* _szRank)
{
    fnComputeRanks(STA_country, "STA_country", _szScore, _szRank, {});
    return 0;
}

// ---- Teams --------------------------------------------------------------------------------

int GM2_CGameManager_Common::m_fn_bIsHumanTeam(int _iTeam)
{
    return DBS_CAccessor(GM2_fnGetDatabase(), DYN_team_fkIDuser).iGet(EROW_Key, _iTeam) != 0 ? 1 : 0;
}

int GM2_CGameManager_Common::m_fn_bIsHumanCyclist(int _iCyclist)
{
    const int iTeam = DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
    return RegFire1(fn_poEvent_IsHumanTeam(), iTeam);
}

int GM2_CGameManager_Common::m_fn_iIsNationalTeam(int _iTeam)
{
    return DBS_CAccessor(GM2_fnGetDatabase(), DYN_team_gene_b_national).iGet(EROW_Key, _iTeam);
}

int GM2_CGameManager_Common::m_fn_iGetTeamManagerContract(int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to find a team's manager"))
        return 0;
    DBS_CDatabaseSubset oSubset(poDatabase, DYN_manager);
    DBS_CQuery oQuery(&oSubset);
    oQuery.SelectTable("DYN_manager");
    oQuery.SelectWhereIntEqual("DYN_manager.fkIDxchange_manager.DYN_contract_manager.fkIDteam", _iTeam);
    oQuery.Execute();
    DBS_CAccessor oJoin(&oSubset, DYN_manager_fkIDxchange_manager);
    VZ_ASSERT(oJoin.GetNumRows() == 1, Basic_fnFormat("Invalid number of manager for team ID %d (found %d manager(s))",
                                                      _iTeam, oJoin.GetNumRows()));
    return oJoin.GetNumRows() > 0 ? oJoin.iGet(EROW_Index, 0) : 0;
}

int GM2_CGameManager_Common::m_fn_iAddCyclistTeamHistory(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iTeam = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
    DBS_CAccessor oHistory(poDatabase, DYN_team_history);
    const int iRow = oHistory.AddRow(EROW_Index, 0);
    if (iRow < 0)
        return 0;
    DBS_CAccessor(poDatabase, DYN_team_history_fkIDcyclist).iSet(EROW_Index, iRow, _iCyclist);
    DBS_CAccessor(poDatabase, DYN_team_history_fkIDteam).iSet(EROW_Index, iRow, iTeam);
    DBS_CAccessor(poDatabase, DYN_team_history_gene_i_year).iSet(EROW_Index, iRow, RegFire0(fn_poEvent_GetCurrentYear()));
    return 0;
}

// ---- Dates --------------------------------------------------------------------------------

int GM2_CGameManager_Common::m_fn_iMakeDate(int _iDay, int _iMonth, int _iYear)
{
    return SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay);
}

int GM2_CGameManager_Common::m_fn_iGetDateThisYear(int _iDay, int _iMonth)
{
    return m_fn_iMakeDate(_iDay, _iMonth, RegFire0(fn_poEvent_GetCurrentYear()));
}

int GM2_CGameManager_Common::m_fn_bIsAfterSeasonEnd(int _iDate)
{
    SystemTime oDate;
    oDate.m_fn_vSetTime(_iDate);
    const int iMonth = oDate.m_fn_iGetMonth();
    return iMonth > g_iSeasonEndMonth || (iMonth == g_iSeasonEndMonth && oDate.m_fn_iGetMDay() > g_iSeasonEndDay) ? 1 : 0;
}

// ---- Sprint types -------------------------------------------------------------------------

int GM2_CGameManager_Common::m_fn_iGetSprintTypeByName(const char* _szName)
{
    const char* szName = _szName != nullptr ? _szName : "";
    DBS_CAccessor oName(GM2_fnGetDatabase(), STA_type_sprint_vab5_gene_sz_name);
    const int iKey = oName.szFind(EROW_Key, szName, 0);
    if (iKey > 0)
        return iKey;
    VZ_ASSERT(false, Basic_fnFormat("sprint %s not found", szName));
    return g_iUnknownSprintType;
}
