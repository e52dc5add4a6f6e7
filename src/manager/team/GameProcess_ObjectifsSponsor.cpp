// The "ObjectifsSponsor" process: the player's objective list at the start, the daily wear of
// the sponsor's confidence, wildcards and the objectives a finished race leaves failed.
#include "manager/team/GameProcess_ObjectifsSponsor.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/timer/SystemTime.h"
#include "core/tools/MathTool.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/team/SponsorObjectives.h"
#include "manager/team/TeamManagerRows.h"

#include <algorithm>
#include <vector>

namespace {

using namespace GM2_SponsorObjectives;

// Keeps the player's sponsor objectives and the sponsor's confidence moving through a season. The
// init handler installs a list, then resets the confidence, the points history and the points
// scale; the day handler takes confidence away, and the wildcard handler gives some back. The end
// of a race closes the objectives of that race which are still open. The handlers keep no state in
// the object: they meet only through the database rows, which the points awards process also reads
// and writes, so each one fetches the database afresh and leaves quietly when the objective tables
// are absent.
constexpr float g_fStartConfidence = 70.0f;
// The scale at the start of a game, from the best team of the first division down.
constexpr float g_fStartTopScale = 70.0f;
// The confidence wears down every day of these months.
constexpr int g_iFirstWearMonth = 2;
constexpr int g_iLastWearMonth = 9;
// Without any gain, a confidence of 70 lasts 87 days (70 - 87 * 0.8 = 0.4) and is at zero on the
// 88th.
constexpr float g_fDailyWear = 0.8f;

// A wildcard's worth: the range for the team's last rank, from 0 to 30th.
struct SWildcardRange
{
    // Points when the team's last rank is 0.
    int m_iLow;
    // Points when the team's last rank is 30, the weak end of the scale.
    int m_iHigh;
};
// The two objective ranges apply when the list holds a wildcard objective for the race, the other
// two when it does not. A team ranked 30th thus gets 30 points for a big race among its
// objectives, but 10 for the same race outside them.
constexpr SWildcardRange g_oObjectiveBigRace = {15, 30};
constexpr SWildcardRange g_oObjectiveRace = {10, 20};
constexpr SWildcardRange g_oBigRace = {5, 10};
constexpr SWildcardRange g_oRace = {2, 5};
constexpr int g_iWorstCountedRank = 30;

// Decides only which pair of ranges a wildcard uses; a class other than 20 or 21 gets the smaller
// worths.
bool fnIsBigRaceClass(int _iClass)
{
    return _iClass == 20 || _iClass == 21;
}

// The news of a fulfilled wildcard objective.
constexpr int g_iWildcardText = 875;

// Zero and negative ids are refused before the table is consulted, so an empty foreign key never
// passes for a row.
bool fnIsKey(DBS_CDatabaseData* _poDatabase, int _iKeyColumn, int _iKey)
{
    return _iKey > 0 && DBS_CAccessor(_poDatabase, _iKeyColumn).IsKey(_iKey);
}

} // namespace

// Each slot is bound to its method before it is connected. The refresh slot reuses m_fn_vOnInit,
// so a change of team runs exactly the same reset as a new game.
GM2_CGameProcess_ObjectifsSponsor::GM2_CGameProcess_ObjectifsSponsor()
{
    m_fn_vSetName("ObjectifsSponsor");
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    // The player's move to another team sets his new team's objectives up again.
    m_oRefreshSlot.m_fn_vBind(this, &GM2_CGameProcess_ObjectifsSponsor::m_fn_vOnInit);
    Reg_fnConnect(RefreshSponsorObjectives(), &m_oRefreshSlot);
    m_oWildcardSlot.m_fn_vBind(this, &GM2_CGameProcess_ObjectifsSponsor::m_fn_vAddSponsorPointsForWildcard);
    Reg_fnConnect(AddSponsorPointsForWildcard(), &m_oWildcardSlot);
}

// Replaces everything at once: the list, the confidence, the history and the scale. As it also
// runs on a change of team, whatever was gained or worn away with the former team is lost here.
void GM2_CGameProcess_ObjectifsSponsor::m_fn_vOnInit()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasObjectiveTables(poDatabase) || !poDatabase->IsValidId(STA_objectif_sponsor_info_fkIDteam))
        return;
    const int iTeam = GM2_TeamManager::fnGetPlayerTeam(poDatabase);
    if (!fnIsKey(poDatabase, DYN_team_IDteam, iTeam))
    {
        Log_fnWriteLine("[ObjectifsSponsor] the player has no team: no objectives to set");
        return;
    }
    DBS_CAccessor oListTeam(poDatabase, STA_objectif_sponsor_info_fkIDteam);
    // The fallback below takes row 0, so an empty table has to be ruled out first.
    if (!VZ_CHECK(oListTeam.GetNumRows() > 0, "no sponsor objective list at all: the objectives stay as they are"))
        return;
    int iListRow = oListTeam.iFind(EROW_Index, iTeam, 0);
    if (iListRow < 0)
    {
        // The literal is cut after some \xe9 because a hex escape swallows every hex digit that
        // follows: joined to the next "e" or "f" it would become one different, too large escape.
        VZ_REPORT("0", "Aucune liste d'objectif n'a \xe9t\xe9 trouv\xe9" "e => liste par d\xe9" "faut assign\xe9" "e");
        iListRow = 0;
    }
    const std::vector<int> aiObjectives = fnReadList(poDatabase, STA_objectif_sponsor_info_gene_li_objectives, iListRow);
    fnInstallObjectives(poDatabase, aiObjectives);

    fnTrace("Init pour %s", DBS_CAccessor(poDatabase, DYN_team_gene_sz_name).szGet(EROW_Key, iTeam));
    fnTrace("=============================");
    fnTrace("%d objectifs :", static_cast<int>(aiObjectives.size()));
    for (int iObjective : aiObjectives)
        fnTrace(" - %d", iObjective);

    fnSetConfidence(poDatabase, g_fStartConfidence);
    fnClearHistory(poDatabase);
    // The scale comes from last season's division and rank, which do not move with this season's
    // results. It later divides the points of every award, so a larger scale means slower gains.
    fnSetPointsScale(poDatabase,
                     fnPointsScale(DBS_CAccessor(poDatabase, DYN_team_gene_i_division_previous).iGet(EROW_Key, iTeam),
                                   DBS_CAccessor(poDatabase, DYN_team_rank_i_UCI_previous).iGet(EROW_Key, iTeam),
                                   g_fStartTopScale));
}

void GM2_CGameProcess_ObjectifsSponsor::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasObjectiveTables(poDatabase))
        return;
    const int iMonth = _roNewDate.m_fn_iGetMonth();
    if (iMonth < g_iFirstWearMonth || iMonth > g_iLastWearMonth)
        return;
    // Stops at zero, so a long spell without results builds up no debt that later gains would have
    // to repay first.
    fnSetConfidence(poDatabase, std::max(0.0f, fnGetConfidence(poDatabase) - g_fDailyWear));
}

// Acts once per race, at its last stage. Awards that should fulfil an objective have to be handled
// before this: once a row is marked failed, a winning award finds it no longer open and brings
// neither the fourfold coefficient nor the news.
void GM2_CGameProcess_ObjectifsSponsor::m_fn_vOnEndStage(int _iStage)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasObjectiveTables(poDatabase))
        return;
    if (!VZ_CHECK(fnIsKey(poDatabase, STA_stage_ID, _iStage),
                  Basic_fnFormat("end of unknown stage %d: no objective fails", _iStage)))
        return;
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    // A stage that is not the race's last one leaves the objectives open, since the race can still
    // fulfil them.
    if (!fnIsKey(poDatabase, STA_race_IDrace, iRace) ||
        DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) != _iStage)
        return;
    DBS_CAccessor oObjective(poDatabase, DYN_sponsor_objective_fkIDobjectif_sponsor);
    DBS_CAccessor oState(poDatabase, DYN_sponsor_objective_gene_i_state);
    DBS_CAccessor oObjectiveRace(poDatabase, STA_objectif_sponsor_fkIDrace);
    const int iNumRows = oObjective.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        const int iObjective = oObjective.iGet(EROW_Index, i);
        // Rows already achieved keep their state. The key test comes before the race is read, so a
        // row whose objective is unknown is passed over.
        if (oState.iGet(EROW_Index, i) != g_iStateOpen || !oObjectiveRace.IsKey(iObjective) ||
            oObjectiveRace.iGet(EROW_Key, iObjective) != iRace)
            continue;
        oState.iSet(EROW_Index, i, g_iStateFailed);
        fnTrace("Detection d'un objectif rat\xe9 : id=%d", iObjective);
    }
}

// Works in two steps: look for a wildcard objective of this race in the installed list, then turn
// the team's last rank into points within the range that this search selects.
void GM2_CGameProcess_ObjectifsSponsor::m_fn_vAddSponsorPointsForWildcard(int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasObjectiveTables(poDatabase))
        return;
    const int iTeam = GM2_TeamManager::fnGetPlayerTeam(poDatabase);
    if (!VZ_CHECK(fnIsKey(poDatabase, STA_race_IDrace, _iRace), Basic_fnFormat("wildcard for unknown race %d", _iRace)) ||
        !VZ_CHECK(fnIsKey(poDatabase, DYN_team_IDteam, iTeam), "a wildcard for a player without a team"))
        return;

    DBS_CAccessor oObjective(poDatabase, DYN_sponsor_objective_fkIDobjectif_sponsor);
    DBS_CAccessor oType(poDatabase, STA_objectif_sponsor_gene_i_kind);
    DBS_CAccessor oObjectiveRace(poDatabase, STA_objectif_sponsor_fkIDrace);
    // Stays at -1 when no row matches; the loop also uses it to stop at the first match.
    int iFound = -1;
    const int iNumRows = oObjective.GetNumRows();
    for (int i = 0; i < iNumRows && iFound < 0; ++i)
    {
        const int iObjective = oObjective.iGet(EROW_Index, i);
        if (oType.IsKey(iObjective) && oObjectiveRace.iGet(EROW_Key, iObjective) == _iRace &&
            oType.iGet(EROW_Key, iObjective) == g_iTypeWildcard)
            iFound = i;
    }

    const int iLastRank = DBS_CAccessor(poDatabase, DYN_team_rank_i_UCI_previous).iGet(EROW_Key, iTeam);
    const bool bBigRace = fnIsBigRaceClass(DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace));
    SWildcardRange oRange = bBigRace ? g_oBigRace : g_oRace;
    if (iFound >= 0)
    {
        // Marking the row achieved also keeps the end of the race from failing it.
        DBS_CAccessor(poDatabase, DYN_sponsor_objective_gene_i_state).iSet(EROW_Index, iFound, g_iStateAchieved);
        RegFire2(SetNewsRace(), fnCreateObjectiveNews(g_iWildcardText), _iRace);
        oRange = bBigRace ? g_oObjectiveBigRace : g_oObjectiveRace;
    }
    // The worse the team's last season, the more a wildcard is worth.
    const float fPoints = Math_fnInterpolateIntInt(Math_fnGetRatioInt(iLastRank, 0, g_iWorstCountedRank), oRange.m_iLow,
                                                   oRange.m_iHigh);
    fnTrace("POINT SPONSOR POUR OBTENTION D'UNE WILDCARD : %f", static_cast<double>(fPoints));
    fnSetConfidence(poDatabase, fnGetConfidence(poDatabase) + fPoints);
}
