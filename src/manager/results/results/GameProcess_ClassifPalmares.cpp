// The "Classif Palmares" process: the places of a classified stage and race in DYN_palmares,
// the win counters of riders, teams, countries and the player's manager, the champions' titles,
// and the season's rankings recorded at its end.
#include "manager/results/results/GameProcess_ClassifPalmares.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/results/results/ClassificationRows.h"
#include "manager/results/results/NationalChampionships.h"
#include "manager/results/results/UCIPoints.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Turns finished classifications into palmares rows and win counts. An update signal carries a
// stage and its race: stage places are recorded first, and race places, titles and the team
// classification follow only when that stage is the race's last. The end-of-season handler then
// ranks riders, teams and countries from their scores and from the season counters the updates
// raised, and clears counters once they are recorded. Both paths write through the same row
// function, with 0 in the references a row does not use.
constexpr int s_iKindTime = 1;
constexpr int s_iKindMountain = 2;
constexpr int s_iKindPoints = 3;
constexpr int s_iKindYoung = 4;
constexpr int s_iKindTeam = 5;
constexpr int s_iStageTypeTeamTimeTrial = 3;
constexpr int s_iStagePlaces = 10;
constexpr int s_iRacePlaces = 25;
constexpr int s_iStateRetired = 5;
constexpr int s_iActiveTeamState = 1;
// Riders of these teams get no season ranking rows, and the teams themselves are left out of the
// team rankings.
constexpr int s_aiPseudoTeams[] = {DYN_team_LOOSER_TEAM, DYN_team_YOUNG_FREE_RIDERS};
// The divisions the country rows of the UCI ranking name.
constexpr int s_iFirstDivision = 10;
constexpr int s_iSecondDivision = 11;

// The manager's win counters at which the next win earns a bonus point.
constexpr int s_aiWinMilestones[] = {10, 25, 50, 75, 100, 150};

// The manager's bonus points for a race win, by race, under the class's flag.
struct SRaceBonus
{
    int m_iBonus;
    std::vector<int> m_aiRaces;
};
// A race should stand in one list only, since the lookup stops at the first list that holds it.
const SRaceBonus s_aoRaceBonuses[] = {
    {2, {4, 5, 11, 12, 19, 74, 77, 87, 91, 93, 133, 139, 168, 172, 359}},
    {1, {13, 15, 26, 28, 49, 53, 92, 173}},
    {3, {18, 135}},
    {5, {25}},
};

// Searches the lists in turn: race 25 gives 5, race 18 gives 3, and a race in none of them gives
// 0, which adds nothing to the manager's points.
int fnRaceWinBonus(int _iRace)
{
    for (const SRaceBonus& roBonus : s_aoRaceBonuses)
        if (std::find(roBonus.m_aiRaces.begin(), roBonus.m_aiRaces.end(), _iRace) != roBonus.m_aiRaces.end())
            return roBonus.m_iBonus;
    return 0;
}

// The titles, by the UCI class of the race won.
struct SChampionTitle
{
    int m_iClass;
    int m_iTitleColumn;
    // Both national classes share one such column, and both world classes share another, while
    // each class has a title column of its own.
    int m_iHeldColumn;
    bool m_bCompatriotsOnly;
};
constexpr SChampionTitle s_aoTitles[] = {
    {14, DYN_cyclist_gene_i_national_champion, DYN_cyclist_gene_i_was_national_champion, true},
    {15, DYN_cyclist_gene_i_national_champion_15, DYN_cyclist_gene_i_was_national_champion, true},
    {STA_UCI_class_WorldChampionship, DYN_cyclist_gene_i_world_champion, DYN_cyclist_gene_i_was_world_champion, false},
    {STA_UCI_class_WorldChampionshipITT, DYN_cyclist_gene_i_world_champion_tt, DYN_cyclist_gene_i_was_world_champion,
     false},
};

bool fnIsHumanTeam(int _iTeam)
{
    return RegFire1(fn_poEvent_IsHumanTeam(), _iTeam) != 0;
}

// The first row holding the rank, when one does.
std::optional<GM2_SClassificationRow> fnFindRank(const std::vector<GM2_SClassificationRow>& _aoRows, int _iRank)
{
    // The rows arrive sorted by rank with ties in table order, so among equal ranks the earliest
    // table row is the one found.
    const auto itRow = std::find_if(_aoRows.begin(), _aoRows.end(),
                                    [_iRank](const GM2_SClassificationRow& _roRow) { return _roRow.m_iRank == _iRank; });
    if (itRow == _aoRows.end())
        return std::nullopt;
    // The row is returned by copy, which lets callers search a temporary vector and keep the
    // result after it is gone.
    return *itRow;
}

// The wins and places a classified stage or race counts.
class CWinCounters
{
public:
    explicit CWinCounters(DBS_CDatabase* _poDatabase) : m_poDatabase(_poDatabase) {}

    // A win of the rider (both his counters) and of his team; the country counts stage wins.
    void m_fn_vCountRiderWin(int _iCyclist, int _iTeam, bool _bCountry)
    {
        // The lifetime and the season counter move together; only the season one is cleared when
        // the season ends.
        DBS_CAccessor(m_poDatabase, DYN_cyclist_gene_i_wins).iAdd(EROW_Key, _iCyclist, 1);
        DBS_CAccessor(m_poDatabase, DYN_cyclist_gene_i_wins_season).iAdd(EROW_Key, _iCyclist, 1);
        m_fn_vCountTeamWin(_iTeam);
        if (_bCountry)
        {
            // The win goes to the rider's own country, not to that of his team.
            const int iCountry = DBS_CAccessor(m_poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist);
            DBS_CAccessor(m_poDatabase, STA_country_gene_i_stage_wins).iAdd(EROW_Key, iCountry, 1);
        }
    }
    void m_fn_vCountTeamWin(int _iTeam)
    {
        DBS_CAccessor(m_poDatabase, DYN_team_gene_i_wins).iAdd(EROW_Key, _iTeam, 1);
        DBS_CAccessor(m_poDatabase, DYN_team_gene_i_wins_season).iAdd(EROW_Key, _iTeam, 1);
    }

    // A win of the player's manager; with the milestone rule, a win that finds his counter at a
    // milestone earns him a bonus point.
    void m_fn_vCountManagerWin(bool _bMilestone)
    {
        const int iContract = m_fn_iManagerContract();
        // Without a manager row or a contract the win is dropped here, before the milestone test,
        // so it earns no bonus point either.
        if (iContract <= 0)
            return;
        DBS_CAccessor oWins(m_poDatabase, DYN_contract_manager_gene_i_first_places);
        const int iWins = oWins.iGet(EROW_Key, iContract);
        // The test uses the count from before this win: a counter at 10 earns the point and moves
        // to 11, while the win that takes it from 9 to 10 earns nothing. Raising the counter first
        // would shift every milestone by one win.
        if (_bMilestone && std::find(std::begin(s_aiWinMilestones), std::end(s_aiWinMilestones), iWins) !=
                               std::end(s_aiWinMilestones))
            m_fn_vAddManagerBonus(1);
        oWins.iSet(EROW_Key, iContract, iWins + 1);
    }
    // A second (2) or third (3) place of the player's manager.
    void m_fn_vCountManagerPlace(int _iRank)
    {
        const int iContract = m_fn_iManagerContract();
        if (iContract <= 0)
            return;
        // Any rank other than 2 lands in the third places, so callers must pass only 2 or 3; they
        // do, as rank 1 takes the win branch and the rest are cut off at 3.
        const int iColumn = _iRank == 2 ? DYN_contract_manager_gene_i_second_places
                                        : DYN_contract_manager_gene_i_third_places;
        DBS_CAccessor(m_poDatabase, iColumn).iAdd(EROW_Key, iContract, 1);
    }
    void m_fn_vAddManagerBonus(int _iPoints)
    {
        // The points go to the first manager row itself, whereas wins and places are kept on the
        // contract row it refers to.
        DBS_CAccessor oBonus(m_poDatabase, DYN_manager_gene_i_level);
        if (oBonus.GetNumRows() > 0)
            oBonus.iAdd(EROW_Index, 0, _iPoints);
    }

private:
    // The player's manager is the first row of DYN_manager; 0 when the game has none.
    int m_fn_iManagerContract()
    {
        // The value is a key into the contract table, which is why the counters above address
        // their rows by it.
        DBS_CAccessor oContract(m_poDatabase, DYN_manager_fkIDxchange_manager);
        return oContract.GetNumRows() > 0 ? oContract.iGet(EROW_Index, 0) : 0;
    }

    // Not owned: the counters must not outlive the database they were given.
    DBS_CDatabase* m_poDatabase;
};

// Keys of the table's rows in storage order, in a stable descending order of a count, with the
// count of each.
std::vector<std::pair<int, int>> fnSortByCount(DBS_CDatabase* _poDatabase, int _iCountColumn,
                                               const std::vector<int>& _aiKeys)
{
    // The counts are copied next to their keys, so callers can reset the column while walking the
    // result.
    DBS_CAccessor oCount(_poDatabase, _iCountColumn);
    std::vector<std::pair<int, int>> aoCounts;
    for (int iKey : _aiKeys)
        aoCounts.emplace_back(iKey, oCount.iGet(EROW_Key, iKey));
    // Equal counts keep the order of the keys passed in: keys 7, 8, 9 with counts 3, 5, 3 come out
    // as 8, 7, 9.
    std::stable_sort(aoCounts.begin(), aoCounts.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.second > _roB.second; });
    return aoCounts;
}

// Rows are visited by position only here; the keys collected let the later loops address each row
// by key.
std::vector<int> fnAllKeys(DBS_CDatabase* _poDatabase, int _iKeyColumn)
{
    DBS_CAccessor oKey(_poDatabase, _iKeyColumn);
    std::vector<int> aiKeys;
    const int iNumRows = oKey.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
        aiKeys.push_back(oKey.iGet(EROW_Index, iRow));
    return aiKeys;
}

bool fnIsPseudoTeam(int _iTeam)
{
    return std::find(std::begin(s_aiPseudoTeams), std::end(s_aiPseudoTeams), _iTeam) != std::end(s_aiPseudoTeams);
}

} // namespace

void GM2_fnAddPalmaresRow(DBS_CDatabase* _poDatabase, const GM2_SPalmaresRow& _roRow)
{
    const int iKey = DBS_CAccessor(_poDatabase, DYN_palmares).AddRow(EROW_Key, 0);
    // Only a positive key names a new row. On failure nothing is written and the caller is not
    // told, so its counters still move.
    if (!VZ_CHECK(iKey > 0, "no row added to the palmares"))
        return;
    // All ten columns are set on every row, so a reference that does not apply is stored as an
    // explicit 0.
    const std::pair<int, int> aoValues[] = {
        {DYN_palmares_fkIDcyclist, _roRow.m_iCyclist},   {DYN_palmares_fkIDteam, _roRow.m_iTeam},
        {DYN_palmares_fkIDcountry, _roRow.m_iCountry},   {DYN_palmares_fkIDrace, _roRow.m_iRace},
        {DYN_palmares_fkIDstage, _roRow.m_iStage},       {DYN_palmares_fkIDclassification, _roRow.m_iKind},
        {DYN_palmares_gene_i_division, _roRow.m_iDivision}, {DYN_palmares_gene_i_year, _roRow.m_iYear},
        {DYN_palmares_gene_i_rank, _roRow.m_iRank},      {DYN_palmares_gene_i_value, _roRow.m_iValue},
    };
    for (const auto& [iColumn, iValue] : aoValues)
        DBS_CAccessor(_poDatabase, iColumn).iSet(EROW_Key, iKey, iValue);
}

GM2_CGameProcess_ClassifPalmares::GM2_CGameProcess_ClassifPalmares()
{
    m_fn_vSetName("Classif Palmares");
    // The slot is bound before it is connected, so no signal can reach it without a target.
    m_oUpdatePalmaresSlot.m_fn_vBind(this, &GM2_CGameProcess_ClassifPalmares::m_fn_vUpdatePalmares);
    Reg_fnConnect(UpdatePalmares(), &m_oUpdatePalmaresSlot);
    GM2_BIND_HANDLER(m_oEndOfSeasonSlot, m_fn_vOnEndOfSeason);
}

// Works in two parts decided by the race's first and last stage. With stages 40 to 44, stage 42
// records stage places only and stage 44 records both stage and race; a race whose first and last
// stage are the same records only the race part. Each call adds new rows and raises the counters
// again, so it must run once per classified stage.
void GM2_CGameProcess_ClassifPalmares::m_fn_vUpdatePalmares(int _iStage, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to record the palmares in"))
        return;
    const int iYear = RegFire0(fn_poEvent_GetCurrentYear());
    // This looks at the stage being recorded, but matters only when that stage closes the race,
    // since the stage places above the race part ignore it.
    const bool bTeamTimeTrial =
        DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage) == s_iStageTypeTeamTimeTrial;
    const int iFirstStage = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, _iRace);
    const int iLastStage = DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, _iRace);
    // Rider rows carry 0 as their team, so the team is taken from the rider's current record.
    DBS_CAccessor oTeamOf(poDatabase, DYN_cyclist_fkIDteam);
    CWinCounters oWins(poDatabase);

    // A one-day race has no stage places of its own: its race places say it all.
    if (iFirstStage != iLastStage)
    {
        const std::vector<GM2_SClassificationRow> aoRows =
            GM2_fnSelectClassificationRows(poDatabase, true, _iStage, s_iKindTime);
        // Places are looked up by rank and the loop ends at the first rank nobody holds, so six
        // riders ranked 1 to 6 give six rows.
        for (int iRank = 1; iRank <= s_iStagePlaces; ++iRank)
        {
            const std::optional<GM2_SClassificationRow> oRow = fnFindRank(aoRows, iRank);
            if (!oRow)
                break;
            const int iTeam = oTeamOf.iGet(EROW_Key, oRow->m_iCyclist);
            // A stage row leaves the race at 0 and a race row leaves the stage at 0, which is how
            // the two can be told apart.
            GM2_fnAddPalmaresRow(poDatabase, {oRow->m_iCyclist, iTeam, 0, 0, _iStage, s_iKindTime, 0, iYear, iRank,
                                              oRow->m_iValue});
            const bool bHuman = fnIsHumanTeam(iTeam);
            if (iRank == 1)
            {
                if (bHuman)
                    oWins.m_fn_vCountManagerWin(true);
                oWins.m_fn_vCountRiderWin(oRow->m_iCyclist, iTeam, true);
            }
            else if (bHuman && iRank <= 3)
                oWins.m_fn_vCountManagerPlace(iRank);
        }
    }
    // Race places are recorded once, with the last stage. A one-day race always passes, its only
    // stage being the last.
    if (_iStage != iLastStage)
        return;

    const std::vector<GM2_SClassificationRow> aoTime =
        GM2_fnSelectClassificationRows(poDatabase, false, _iRace, s_iKindTime);
    // A team time trial to end the race leaves only the team classification to record.
    if (!bTeamTimeTrial)
    {
        const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace);
        // The accessor takes a race key but reads the flag from the class row the race refers to.
        const bool bBonusClass =
            DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class, STA_UCI_class_gene_i_pro_tour).iGet(EROW_Key, _iRace) !=
            0;
        for (int iRank = 1; iRank <= s_iRacePlaces; ++iRank)
        {
            const std::optional<GM2_SClassificationRow> oRow = fnFindRank(aoTime, iRank);
            if (!oRow)
                break;
            const int iTeam = oTeamOf.iGet(EROW_Key, oRow->m_iCyclist);
            GM2_fnAddPalmaresRow(poDatabase, {oRow->m_iCyclist, iTeam, 0, _iRace, 0, s_iKindTime, 0, iYear, iRank,
                                              oRow->m_iValue});
            const bool bHuman = fnIsHumanTeam(iTeam);
            if (iRank == 1)
            {
                // Only the winner of the time classification can take a title, and the class
                // decides whether there is one to take.
                m_fn_vSetChampionTitle(oRow->m_iCyclist, iClass);
                if (bHuman)
                {
                    // The counter moves on every win; the bonus and the milestone only count
                    // in the classes that carry them.
                    if (bBonusClass)
                    {
                        // The race bonus and the milestone point add up: winning race 25 with the
                        // counter at 50 gives 5 + 1 = 6 points and leaves the counter at 51.
                        oWins.m_fn_vAddManagerBonus(fnRaceWinBonus(_iRace));
                        oWins.m_fn_vCountManagerWin(true);
                    }
                    else
                        oWins.m_fn_vCountManagerWin(false);
                }
                // The country is not counted here, so a one-day race win, which has no stage part,
                // leaves the country's counter unchanged.
                oWins.m_fn_vCountRiderWin(oRow->m_iCyclist, iTeam, false);
            }
            else if (bHuman && iRank <= 3)
                oWins.m_fn_vCountManagerPlace(iRank);
        }
        // These classifications record their leader only and touch no win counter.
        for (int iKind : {s_iKindPoints, s_iKindMountain, s_iKindYoung})
        {
            const std::optional<GM2_SClassificationRow> oRow =
                fnFindRank(GM2_fnSelectClassificationRows(poDatabase, false, _iRace, iKind), 1);
            // A classification without a first place, such as an empty one, simply leaves no row.
            if (oRow)
                GM2_fnAddPalmaresRow(poDatabase, {oRow->m_iCyclist, oTeamOf.iGet(EROW_Key, oRow->m_iCyclist), 0,
                                                  _iRace, 0, iKind, 0, iYear, 1, oRow->m_iValue});
        }
    }
    // The winner is read from the team field of the row, which is filled for this kind alone.
    const std::optional<GM2_SClassificationRow> oTeamRow =
        fnFindRank(GM2_fnSelectClassificationRows(poDatabase, false, _iRace, s_iKindTeam), 1);
    if (!oTeamRow)
        return;
    GM2_fnAddPalmaresRow(poDatabase, {0, oTeamRow->m_iTeam, 0, _iRace, 0, s_iKindTeam, 0, iYear, 1, oTeamRow->m_iValue});
    // After a closing team time trial the rider loop was skipped, so the manager's win is counted
    // here, without a milestone. In other races that loop has already handled his win, and
    // counting again would double it.
    if (bTeamTimeTrial && fnIsHumanTeam(oTeamRow->m_iTeam))
        oWins.m_fn_vCountManagerWin(false);
    // This comes on top of rider wins: a team that takes the last stage, the race and the team
    // classification gains three wins in one call.
    oWins.m_fn_vCountTeamWin(oTeamRow->m_iTeam);
}

void GM2_CGameProcess_ClassifPalmares::m_fn_vSetChampionTitle(int _iCyclist, int _iUCIClass)
{
    // A class that is not in the table matches nothing, so most race wins pass through without a
    // title.
    for (const SChampionTitle& roTitle : s_aoTitles)
        if (roTitle.m_iClass == _iUCIClass)
            GM2_fnGiveChampionTitle(GM2_fnGetDatabase(), _iCyclist, roTitle.m_iTitleColumn, roTitle.m_iHeldColumn,
                                    roTitle.m_bCompatriotsOnly);
}

// Closes the season in a fixed order: the rank services run before scores and ranks are read, and
// each season counter is recorded before it is reset. Reversing either step would record stale
// ranks or zero wins.
void GM2_CGameProcess_ClassifPalmares::m_fn_vOnEndOfSeason()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to close the season's palmares in"))
        return;
    const int iYear = RegFire0(fn_poEvent_GetCurrentYear());

    DBS_CAccessor oTeamOf(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    // The full list is kept beside the filtered one because season wins are recorded for every
    // rider, while score rankings use only the filtered riders.
    const std::vector<int> aiAllCyclists = fnAllKeys(poDatabase, DYN_cyclist_IDcyclist);
    std::vector<int> aiCyclists;
    for (int iCyclist : aiAllCyclists)
        if (!fnIsPseudoTeam(oTeamOf.iGet(EROW_Key, iCyclist)) && oState.iGet(EROW_Key, iCyclist) != s_iStateRetired)
            aiCyclists.push_back(iCyclist);
    DBS_CAccessor oNational(poDatabase, DYN_team_gene_b_national);
    DBS_CAccessor oTeamState(poDatabase, DYN_team_fkIDteam_state);
    std::vector<int> aiTeams;
    // A team is ranked only if it passes all three tests: not a pseudo team, not flagged as
    // national, and in the active state.
    for (int iTeam : fnAllKeys(poDatabase, DYN_team_IDteam))
        if (!fnIsPseudoTeam(iTeam) && oNational.iGet(EROW_Key, iTeam) != 1 &&
            oTeamState.iGet(EROW_Key, iTeam) == s_iActiveTeamState)
            aiTeams.push_back(iTeam);

    // Has to precede the loops below, so that whatever the services change in the score and rank
    // columns is what gets recorded.
    GM2_fnFireUCIRankServices();

    // The riders' rankings; scores below one point leave no trace.
    DBS_CAccessor oUCI(poDatabase, DYN_cyclist_score_f_UCI);
    DBS_CAccessor oUCIRank(poDatabase, DYN_cyclist_rank_i_UCI);
    DBS_CAccessor oSuperPrestige(poDatabase, DYN_cyclist_score_f_superprestige);
    DBS_CAccessor oSuperPrestigeRank(poDatabase, DYN_cyclist_rank_i_superprestige);
    // Keyed by rider, this follows his team reference and reads that team's division.
    DBS_CAccessor oDivisionOf(poDatabase, DYN_cyclist_fkIDteam, DYN_team_fkIDdivision);
    for (int iCyclist : aiCyclists)
    {
        const int iTeam = oTeamOf.iGet(EROW_Key, iCyclist);
        // The cast drops the fraction: 12.7 is stored as 12, and 0.9 becomes 0 and writes no row.
        if (const int iScore = static_cast<int>(oUCI.fGet(EROW_Key, iCyclist)); iScore != 0)
            GM2_fnAddPalmaresRow(poDatabase, {iCyclist, iTeam, 0, 0, 0, GM2_ePalmares_UCIRanking,
                                              oDivisionOf.iGet(EROW_Key, iCyclist), iYear,
                                              oUCIRank.iGet(EROW_Key, iCyclist), iScore});
        if (const int iScore = static_cast<int>(oSuperPrestige.fGet(EROW_Key, iCyclist)); iScore != 0)
            GM2_fnAddPalmaresRow(poDatabase, {iCyclist, iTeam, 0, 0, 0, GM2_ePalmares_SuperPrestigeRanking, 0, iYear,
                                              oSuperPrestigeRank.iGet(EROW_Key, iCyclist), iScore});
    }
    // Every rider's season wins, the retired and the teamless too.
    int iPosition = 0;
    // Positions are consecutive even for ties: wins of 5, 3 and 3 get positions 1, 2 and 3, with
    // table order deciding between the equal ones.
    for (const auto& [iCyclist, iWins] : fnSortByCount(poDatabase, DYN_cyclist_gene_i_wins_season, aiAllCyclists))
    {
        ++iPosition;
        if (iWins >= 1)
            GM2_fnAddPalmaresRow(poDatabase, {iCyclist, oTeamOf.iGet(EROW_Key, iCyclist), 0, 0, 0,
                                              GM2_ePalmares_SeasonWins, 0, iYear, iPosition, iWins});
    }
    // Safe for the ranking only after the loop, when every count has been written to the palmares.
    DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_wins_season).iSetAllRows(0);

    DBS_CAccessor oTeamUCI(poDatabase, DYN_team_score_i_UCI);
    DBS_CAccessor oTeamUCIRank(poDatabase, DYN_team_rank_i_UCI);
    DBS_CAccessor oTeamSuperPrestige(poDatabase, DYN_team_score_i_superprestige);
    DBS_CAccessor oTeamSuperPrestigeRank(poDatabase, DYN_team_rank_i_superprestige);
    DBS_CAccessor oDivision(poDatabase, DYN_team_fkIDdivision);
    for (int iTeam : aiTeams)
    {
        // Team scores are whole numbers, so the zero test needs no cast as it does for riders.
        if (const int iScore = oTeamUCI.iGet(EROW_Key, iTeam); iScore != 0)
            GM2_fnAddPalmaresRow(poDatabase, {0, iTeam, 0, 0, 0, GM2_ePalmares_UCIRanking,
                                              oDivision.iGet(EROW_Key, iTeam), iYear,
                                              oTeamUCIRank.iGet(EROW_Key, iTeam), iScore});
        if (const int iScore = oTeamSuperPrestige.iGet(EROW_Key, iTeam); iScore != 0)
            GM2_fnAddPalmaresRow(poDatabase, {0, iTeam, 0, 0, 0, GM2_ePalmares_SuperPrestigeRanking, 0, iYear,
                                              oTeamSuperPrestigeRank.iGet(EROW_Key, iTeam), iScore});
    }
    DBS_CAccessor oTeamWins(poDatabase, DYN_team_gene_i_wins_season);
    // Numbering restarts, as teams are ranked apart from the riders.
    iPosition = 0;
    for (const auto& [iTeam, iWins] : fnSortByCount(poDatabase, DYN_team_gene_i_wins_season, aiTeams))
    {
        ++iPosition;
        if (iWins >= 1)
            GM2_fnAddPalmaresRow(poDatabase, {0, iTeam, 0, 0, 0, GM2_ePalmares_SeasonWins, 0, iYear, iPosition, iWins});
        // Clearing inside the loop does not disturb the order, because the loop walks copied
        // counts.
        oTeamWins.iSet(EROW_Key, iTeam, 0);
    }

    // The countries: the UCI ranking of each division's riders, the super-prestige ranking.
    struct SCountryRanking
    {
        int m_iKind;
        int m_iDivision;
        int m_iScoreColumn;
        int m_iRankColumn;
    };
    // The first two rankings share a kind, so the division is what separates their rows; the last
    // one has no division and stores 0.
    const SCountryRanking aoCountryRankings[] = {
        {GM2_ePalmares_UCIRanking, s_iFirstDivision, STA_country_score_f_UCI, STA_country_rank_i_UCI},
        {GM2_ePalmares_UCIRanking, s_iSecondDivision, STA_country_score_f_UCI_CT, STA_country_rank_i_UCI_CT},
        {GM2_ePalmares_SuperPrestigeRanking, 0, STA_country_score_f_superprestige, STA_country_rank_i_superprestige},
    };
    const std::vector<int> aiCountries = fnAllKeys(poDatabase, STA_country_IDcountry);
    for (int iCountry : aiCountries)
        for (const SCountryRanking& roRanking : aoCountryRankings)
        {
            // Score and rank columns both come from the ranking entry, so another country ranking
            // needs only a new line in the table above.
            const float fScore = DBS_CAccessor(poDatabase, roRanking.m_iScoreColumn).fGet(EROW_Key, iCountry);
            if (fScore != 0.0f)
                GM2_fnAddPalmaresRow(poDatabase, {0, 0, iCountry, 0, 0, roRanking.m_iKind, roRanking.m_iDivision, iYear,
                                                  DBS_CAccessor(poDatabase, roRanking.m_iRankColumn).iGet(EROW_Key, iCountry),
                                                  static_cast<int>(fScore)});
        }
    iPosition = 0;
    // These counts come from stage wins alone, raised through the winner's country during the
    // season.
    for (const auto& [iCountry, iWins] : fnSortByCount(poDatabase, STA_country_gene_i_stage_wins, aiCountries))
    {
        ++iPosition;
        if (iWins >= 1)
            GM2_fnAddPalmaresRow(poDatabase, {0, 0, iCountry, 0, 0, GM2_ePalmares_SeasonWins, 0, iYear, iPosition, iWins});
    }
    // Cleared for every country once the rows are written, so the next season starts from zero.
    DBS_CAccessor(poDatabase, STA_country_gene_i_stage_wins).iSetAllRows(0);
}
