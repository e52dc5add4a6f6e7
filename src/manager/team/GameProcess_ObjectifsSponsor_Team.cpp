// The nameless sponsor process: the level proposed at the inter-season and the installation
// of the next season's objective list.
#include "manager/team/GameProcess_ObjectifsSponsor_Team.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/team/SponsorObjectives.h"
#include "manager/team/TeamManagerRows.h"

namespace {

using namespace GM2_SponsorObjectives;

// The levels by rank: the first step whose last rank the rank does not pass.
struct SLevelStep
{
    // Inclusive: the rank equal to it still belongs to the step.
    int m_iLastRank;
    int m_iLevel;
};
// Both tables must stay in rising order of rank, as the search takes the first step that fits.
// Rank 12 passes 5 and 10, fits 15 and gives level 3.
const SLevelStep g_aoFirstDivisionLevels[] = {{5, 1}, {10, 2}, {15, 3}, {18, 4}, {20, 5}};
// Leaves the last step of the second division open, so no realistic rank there is without a level.
constexpr int g_iAnyRank = 1 << 30;
// The scale overlaps the first division's: the two best teams here share level 4 with the first
// division's 16th to 18th.
const SLevelStep g_aoSecondDivisionLevels[] = {{2, 4}, {5, 5}, {10, 6}, {20, 7}, {g_iAnyRank, 8}};

// The table size is deduced from the array, so steps can be added without touching the search.
template <std::size_t N>
int fnLevel(const SLevelStep (&_raoSteps)[N], int _iRank)
{
    for (const SLevelStep& roStep : _raoSteps)
        if (_iRank <= roStep.m_iLastRank)
            return roStep.m_iLevel;
    // Reached when the rank lies beyond the last step, such as a 21st place in the first division.
    // Zero is no level and means unknown to the callers.
    return 0;
}

// The objective level proposed for a value v of the level scale (below 1 counts as 1).
int fnObjectiveLevel(int _iValue)
{
    // The scale is folded into two blocks of four: 1 to 4 and 5 to 8 both give 1 to 4. The ends
    // are covered as well, since a correction by one can produce 0, which gives 1, or 9, which
    // gives 4.
    if (_iValue <= 1 || _iValue == 5)
        return 1;
    if (_iValue == 2 || _iValue == 6)
        return 2;
    if (_iValue == 3 || _iValue == 7)
        return 3;
    return 4;
}

// The scale of a new list's first division, from its best team down.
constexpr float g_fNewListTopScale = 80.0f;
// Lower than the confidence a new game starts with, and the scale above is higher than the
// starting one: 100 plain points are worth 100 / 80 = 1.25 to the top team instead of about 1.43.
constexpr float g_fNewListConfidence = 67.0f;
constexpr int g_iUnknownLevelProposal = 3;

// The player's news of the proposed level.
constexpr int g_iLevelText = 930;
constexpr int g_iLevelObject = 931;
constexpr int g_iLevelLast = 18;

} // namespace

// The inter-season handler answers the turn of the game, the other slot a global signal that
// carries the four choices.
GM2_CGameProcess_ObjectifsSponsor_Team::GM2_CGameProcess_ObjectifsSponsor_Team()
{
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
    m_oSetNewSponsorObjectivesSlot.m_fn_vBind(this, &GM2_CGameProcess_ObjectifsSponsor_Team::m_fn_vSetNewSponsorObjectives);
    Reg_fnConnect(SetNewSponsorObjectives(), &m_oSetNewSponsorObjectivesSlot);
}

// A division other than the first two leaves the level at 0, just like a rank past the table. Both
// cases are reported, yet 0 is still returned and callers have to cope with it.
int GM2_CGameProcess_ObjectifsSponsor_Team::m_fn_iGetTeamLevel(int _iDivision, int _iRank)
{
    int iLevel = 0;
    if (_iDivision == GM2_TeamManager::g_iFirstDivision)
        iLevel = fnLevel(g_aoFirstDivisionLevels, _iRank);
    else if (_iDivision == GM2_TeamManager::g_iSecondDivision)
        iLevel = fnLevel(g_aoSecondDivisionLevels, _iRank);
    // The text is split after \xe9 so that the following "e" is not read as part of the hex
    // escape.
    if (iLevel == 0)
        VZ_REPORT("0", "Objectif Sponsor: On ne devrait pas se retrouver l\xe0 ! peut etre un probleme au niveau des "
                       "division/rang l'ann\xe9" "e derniere");
    return iLevel;
}

int GM2_CGameProcess_ObjectifsSponsor_Team::s_fn_iGetProposedLevel(int _iInitialLevel, int _iCurrentLevel)
{
    // Has to come before the comparisons: an unknown 0 would otherwise pass for a level better
    // than 1.
    if (_iInitialLevel == 0 || _iCurrentLevel == 0)
        return g_iUnknownLevelProposal;
    // The level of the season that ends, one better for a team that climbed and one worse for
    // a team that fell.
    int iValue = _iCurrentLevel;
    // Levels count downwards, so a smaller current level means a climb. From 3 to 2 the value is 1
    // and level 1 is proposed; from 2 to 3 it is 4 and level 4 is proposed.
    if (_iInitialLevel > _iCurrentLevel)
        iValue = _iCurrentLevel - 1;
    else if (_iInitialLevel < _iCurrentLevel)
        iValue = _iCurrentLevel + 1;
    return fnObjectiveLevel(iValue);
}

// Compares the season before with the one that ends, each turned into a level from its own
// division and rank, and stores the proposal in the player's manager row before the news is sent.
void GM2_CGameProcess_ObjectifsSponsor_Team::m_fn_vOnInterSeason()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasObjectiveTables(poDatabase))
        return;
    const int iTeam = GM2_TeamManager::fnGetPlayerTeam(poDatabase);
    if (!DBS_CAccessor(poDatabase, DYN_team_IDteam).IsKey(iTeam))
    {
        Log_fnWriteLine("[ObjectifsSponsor] the player has no team: no objective level to propose");
        return;
    }
    auto fnGet = [poDatabase, iTeam](int _iColumn) { return DBS_CAccessor(poDatabase, _iColumn).iGet(EROW_Key, iTeam); };
    const int iDivisionLastYear = fnGet(DYN_team_gene_i_division_previous);
    const int iRankLastYear = fnGet(DYN_team_rank_i_UCI_previous);
    const int iDivision = fnGet(DYN_team_fkIDdivision);
    const int iRank = fnGet(DYN_team_rank_i_UCI);
    const int iInitialLevel = m_fn_iGetTeamLevel(iDivisionLastYear, iRankLastYear);
    const int iCurrentLevel = m_fn_iGetTeamLevel(iDivision, iRank);
    Log_fnWriteLine("SPONSOR_TEAM");
    Log_fnWriteLine("   iDivisionLastYear = %d", iDivisionLastYear);
    Log_fnWriteLine("   iRankLastYear     = %d", iRankLastYear);
    Log_fnWriteLine("   => iInitialLevel = %d", iInitialLevel);
    Log_fnWriteLine("   iDivision = %d", iDivision);
    Log_fnWriteLine("   iRank     = %d", iRank);
    Log_fnWriteLine("   => iCurrentLevel = %d", iCurrentLevel);

    DBS_CAccessor(poDatabase, DYN_manager_gene_i_proposed_objective_level)
        .iSet(EROW_Index, GM2_TeamManager::g_iPlayerRow, s_fn_iGetProposedLevel(iInitialLevel, iCurrentLevel));
    const int iNews = GM2_TeamManager::fnCreateNews(g_iLevelText, g_iLevelObject, g_iLevelLast);
    // The news has to exist first, because its id is what ties the player's team to it as sender.
    RegFire3(SetNewsSender(), iNews, GM2_TeamManager::g_iSenderTeam, iTeam);
}

// The parameter numbers do not follow the column names: _iCriterion3 is compared with criterion_1,
// _iCriterion2 with criterion_2 and _iCriterion5 with criterion_3.
void GM2_CGameProcess_ObjectifsSponsor_Team::m_fn_vSetNewSponsorObjectives(int _iCriterion3, int _iCriterion2,
                                                                          int _iCriterion5, int _iValue4)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasObjectiveTables(poDatabase) || !poDatabase->IsValidId(STA_objectif_sponsor_info_futur_gene_li_accepted_values))
        return;
    DBS_CAccessor oKey(poDatabase, STA_objectif_sponsor_info_futur_IDobjectif_sponsor_info_futur);
    DBS_CAccessor oCriterion3(poDatabase, STA_objectif_sponsor_info_futur_gene_i_criterion_1);
    DBS_CAccessor oCriterion2(poDatabase, STA_objectif_sponsor_info_futur_gene_i_criterion_2);
    DBS_CAccessor oCriterion5(poDatabase, STA_objectif_sponsor_info_futur_gene_i_criterion_3);
    DBS_CAccessor oAccepted(poDatabase, STA_objectif_sponsor_info_futur_gene_li_accepted_values);
    int iFoundIndex = -1;
    const int iNumRows = oKey.GetNumRows();
    // The three criteria must be equal, while the fourth value only has to occur in the row's
    // list. When several rows fit, the lowest row index wins.
    for (int i = 0; i < iNumRows && iFoundIndex == -1; ++i)
        if (oCriterion3.iGet(EROW_Index, i) == _iCriterion3 && oCriterion2.iGet(EROW_Index, i) == _iCriterion2 &&
            oCriterion5.iGet(EROW_Index, i) == _iCriterion5 && oAccepted.FindInList(EROW_Index, i, _iValue4) >= 0)
            iFoundIndex = i;
    // Leaves before the first write, so without a match the old objectives, confidence, history
    // and scale all stay together.
    if (!VZ_CHECK(iFoundIndex != -1, "Aucune nouvelle liste d'objectif correspondant aux crit\xe8res n'a \xe9t\xe9 trouv\xe9" "e !"))
        return;
    Log_fnWriteLine("SPONSOR_TEAM - LISTE_D'OBJECTIFS");
    Log_fnWriteLine("   IDobjectif_sponsor_info_futur = %d", oKey.iGet(EROW_Index, iFoundIndex));

    // From here on the season's sponsor data is replaced as a whole, in the same steps as at the
    // start of a game but with this process's own confidence and top scale.
    fnInstallObjectives(poDatabase, fnReadList(poDatabase, STA_objectif_sponsor_info_futur_gene_li_objectives, iFoundIndex));
    fnSetConfidence(poDatabase, g_fNewListConfidence);
    fnClearHistory(poDatabase);
    // The list is weighed by the season before, as the levels were.
    const int iTeam = GM2_TeamManager::fnGetPlayerTeam(poDatabase);
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    // A player without a valid team gets division 0 and rank 0, so the team columns are never read
    // with a missing key.
    const int iDivision = oTeamKey.IsKey(iTeam) ? DBS_CAccessor(poDatabase, DYN_team_gene_i_division_previous).iGet(EROW_Key, iTeam) : 0;
    const int iRank = oTeamKey.IsKey(iTeam) ? DBS_CAccessor(poDatabase, DYN_team_rank_i_UCI_previous).iGet(EROW_Key, iTeam) : 0;
    fnSetPointsScale(poDatabase, fnPointsScale(iDivision, iRank, g_fNewListTopScale));
}
