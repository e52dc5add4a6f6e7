// The month planning of the season roster: at each month and year turn, and when a game
// starts, every team's rosters of the races of the month, most important race first: the
// programme leaders, then the free riders of the best roster score.
#include "manager/season/GameProcess_RosterSeason.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/season/ProgramLeaderTypes.h"
#include "manager/season/RosterSupport.h"

#include <algorithm>
#include <limits>

namespace {

// Picks the month's team-race rows, groups them by team and turns each group into rosters. Scoring
// gives each row a priority or g_fNotPlanned, which as the lowest float sorts last and ends the
// free-rider pass. The passes over a team share one list of busy periods, so what is recorded
// first limits what follows: races already begun, riders already entered for races to come,
// leaders, then free riders. Rosters are read and written by row key through signals, and the
// free-rider pass reads back what the leader pass wrote.
constexpr float g_fNotPlanned = std::numeric_limits<float>::lowest();
// The score of a rider the planning cannot take.
constexpr float g_fNoScore = -1.0f;

// A player's sponsor objective: the grand tours first, then by the objective's kind.
constexpr int g_aiGrandTours[] = {25, 135, 18};
struct SObjectivePriority
{
    int m_iKind;
    float m_fPriority;
};
const SObjectivePriority g_aoObjectivePriorities[] = {{11, 0.8f}, {12, 0.7f}, {13, 0.6f}};
constexpr float g_fGrandTourPriority = 1.0f;
constexpr float g_fOtherObjectivePriority = 0.9f;
// Lies below the lowest objective priority, 0.6, and above the 0.0 of a plain race, so home races
// are planned between the two.
constexpr float g_fHomeRacePriority = 0.5f;

// Tests the race before the kind, so race 25 gives 1.0 whatever its objective. For a race outside
// that list, kind 12 gives 0.7 and a kind without a table row, such as 5, gives 0.9.
float fnObjectivePriority(int _iRace, int _iKind)
{
    if (std::find(std::begin(g_aiGrandTours), std::end(g_aiGrandTours), _iRace) != std::end(g_aiGrandTours))
        return g_fGrandTourPriority;
    for (const SObjectivePriority& roObjective : g_aoObjectivePriorities)
        if (roObjective.m_iKind == _iKind)
            return roObjective.m_fPriority;
    return g_fOtherObjectivePriority;
}

int fnFirstDate(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    return DBS_CAccessor(_poDatabase, STA_race_fkIDfirst_stage, STA_stage_gene_i_computed_date).iGet(EROW_Key, _iRace);
}

// Together with fnFirstDate this bounds the period, both end days included, for which a race makes
// its riders busy.
int fnLastDate(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    return DBS_CAccessor(_poDatabase, STA_race_fkIDlast_stage, STA_stage_gene_i_computed_date).iGet(EROW_Key, _iRace);
}

struct SScoredCyclist
{
    int m_iCyclist;
    float m_fScore;
};

} // namespace

void GM2_CGameProcess_RosterSeason::m_fn_vOnMonthTurnOrYearTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    m_fn_vPlanMonth(_roNewDate);
    m_fn_vLogEnd();
}

// Collects the row indices of the month, sorts them by team and hands over each team's riding rows
// in one call. A team is planned in one go because its races compete for the same riders.
void GM2_CGameProcess_RosterSeason::m_fn_vPlanMonth(const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to plan the rosters in"))
        return;
    GM2_ROSTER_LOG(" ---- Roster Month Turn ----");
    const int iMonth = _roDate.m_fn_iGetMonth();
    const int iTime = _roDate.m_fn_iGetTime();

    // The participations in the races of this month and in those of last month not over yet;
    // on 1 January there is no month 0, so only January's races.
    DBS_CAccessor oTeam(poDatabase, DYN_team_race_fkIDteam);
    DBS_CAccessor oRace(poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oLastDate(poDatabase, DYN_team_race_fkIDrace, STA_race_fkIDlast_stage, STA_stage_gene_i_computed_date);
    DBS_CAccessor oFirstMonth(poDatabase, DYN_team_race_fkIDrace, STA_race_fkIDfirst_stage, STA_stage_gene_i_month);
    DBS_CAccessor oDoRace(poDatabase, DYN_team_race_fkIDinvitation_state, STA_invitation_state_gene_b_dorace);
    std::vector<int> aiIndices;
    const int iNumRows = oTeam.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        const int iFirstMonth = oFirstMonth.iGet(EROW_Index, i);
        // A planning in March keeps a race begun in February while its last day is not before the
        // planning date, since its riders are still busy. The same date test drops a March race
        // that is already over when a game starts late in the month.
        if (oLastDate.iGet(EROW_Index, i) >= iTime && (iFirstMonth == iMonth - 1 || iFirstMonth == iMonth))
            aiIndices.push_back(i);
    }
    // A change of team is found by comparing neighbours, so a team's rows must be adjacent. The
    // stable sort also leaves them in table order, which later decides between races of equal
    // priority.
    std::stable_sort(aiIndices.begin(), aiIndices.end(),
                     [&oTeam](int _iA, int _iB) { return oTeam.iGet(EROW_Index, _iA) < oTeam.iGet(EROW_Index, _iB); });

    std::vector<int> aiRows;
    int iCurrentTeam = 0;
    auto fnPlanTeam = [&]() {
        if (iCurrentTeam == 0)
            return;
        Log_fnWriteLine("Roster au month turn pour %s", GM2_fnTeamName(iCurrentTeam));
        GM2_ROSTER_LOG("Roster pour %s", GM2_fnTeamName(iCurrentTeam));
        m_fn_vComputeTeamSeasonRosters(_roDate, iCurrentTeam, aiRows);
        // The same vector serves the next team, so rows left in it would be planned again there.
        aiRows.clear();
    };
    for (int i : aiIndices)
    {
        const int iTeam = oTeam.iGet(EROW_Index, i);
        if (!VZ_CHECK(iTeam != 0 && oRace.iGet(EROW_Index, i) != 0, "ID nul dans DYN_team_race"))
            continue;
        if (iTeam != iCurrentTeam)
        {
            fnPlanTeam();
            iCurrentTeam = iTeam;
        }
        // The change of team above also happens for rows that do not ride, so a team with only
        // such rows is planned with an empty list. What is stored is the row's key, not its index,
        // because the later steps read by key.
        if (oDoRace.iGet(EROW_Index, i) != 0)
            aiRows.push_back(oTeam.GetRow(i, EROW_Index, EROW_Key));
    }
    fnPlanTeam();
}

// Expects each priority at 0.0 on entry. A race ends with g_fNotPlanned, with an objective or home
// priority, or still at 0.0, which is planned after the others but not left out.
void GM2_CGameProcess_RosterSeason::m_fn_vScoreTeamRaces(int _iTeam, std::vector<GM2_SRacePriority>& _raoRaces,
                                                        const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRowRace(poDatabase, DYN_team_race_fkIDrace);
    if (DBS_CAccessor(poDatabase, STA_objectif_sponsor_info_fkIDteam).iFind(EROW_Key, _iTeam, 0) < 0)
    {
        VZ_REPORT("iObjectifInfoId != -1",
                  Basic_fnFormat("Pas de liste d'objectifs trouv\xe9s pour l'\xe9quipe %s", GM2_fnTeamName(_iTeam)));
        // Without an objective list the team is left out of the free-rider pass only; its
        // programme leaders are still entered.
        for (GM2_SRacePriority& roRace : _raoRaces)
            roRace.m_fPriority = g_fNotPlanned;
        return;
    }
    // Races begun before the date are marked first, so that neither an objective nor the home
    // country can bring them back into the planning.
    for (GM2_SRacePriority& roRace : _raoRaces)
        if (fnFirstDate(poDatabase, oRowRace.iGet(EROW_Key, roRace.m_iRow)) < _roDate.m_fn_iGetTime())
            roRace.m_fPriority = g_fNotPlanned;

    if (RegFire1(fn_poEvent_IsHumanTeam(), _iTeam) != 0)
    {
        DBS_CAccessor oObjectiveRace(poDatabase, DYN_sponsor_objective_fkIDobjectif_sponsor, STA_objectif_sponsor_fkIDrace);
        DBS_CAccessor oObjectiveKind(poDatabase, DYN_sponsor_objective_fkIDobjectif_sponsor,
                                     STA_objectif_sponsor_gene_i_kind);
        const int iNumObjectives = oObjectiveRace.GetNumRows();
        for (int i = 0; i < iNumObjectives; ++i)
        {
            const int iRace = oObjectiveRace.iGet(EROW_Index, i);
            for (GM2_SRacePriority& roRace : _raoRaces)
                if (roRace.m_fPriority != g_fNotPlanned && oRowRace.iGet(EROW_Key, roRace.m_iRow) == iRace)
                {
                    // Two objectives on one race do not add up, the later row replaces the earlier
                    // priority: kind 11 and then kind 13 leave 0.6, unless the race is a grand
                    // tour.
                    roRace.m_fPriority = fnObjectivePriority(iRace, oObjectiveKind.iGet(EROW_Index, i));
                    break;
                }
        }
    }

    const int iCountry = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry).iGet(EROW_Key, _iTeam);
    const int iSecondCountry = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry_second).iGet(EROW_Key, _iTeam);
    DBS_CAccessor oClassFlag(poDatabase, DYN_team_race_fkIDrace, STA_race_fkIDnewUCI_class, STA_UCI_class_gene_i_pro_tour);
    DBS_CAccessor oRaceCountry(poDatabase, DYN_team_race_fkIDrace, STA_race_fkIDcountry);
    for (GM2_SRacePriority& roRace : _raoRaces)
    {
        // The exact comparison holds because priorities are assigned constants, never calculated.
        // It passes over begun races and objective races, so an objective race stays planned even
        // if its class flag is 0.
        if (roRace.m_fPriority != 0.0f)
            continue;
        if (oClassFlag.iGet(EROW_Key, roRace.m_iRow) == 0)
            roRace.m_fPriority = g_fNotPlanned;
        else
        {
            const int iRaceCountry = oRaceCountry.iGet(EROW_Key, roRace.m_iRow);
            if (iRaceCountry == iCountry || iRaceCountry == iSecondCountry)
                roRace.m_fPriority = g_fHomeRacePriority;
        }
    }
}

bool GM2_CGameProcess_RosterSeason::m_fn_bIsCyclistAvailable(int _iCyclist, int _iStart, int _iEnd,
                                                            const std::vector<GM2_CAvailability>& _raoList)
{
    for (const GM2_CAvailability& roEntry : _raoList)
    {
        if (roEntry.m_iCyclist != _iCyclist)
            continue;
        // Both end days count as busy. Against a period of days 10 to 14, a race from 14 to 16
        // clashes, since 14 <= 14 and 10 <= 16; one from 15 to 16 does not, since 15 > 14.
        for (std::size_t i = 0; i < roEntry.m_aiStarts.size(); ++i)
            if (_iStart <= roEntry.m_aiEnds[i] && roEntry.m_aiStarts[i] <= _iEnd)
                return false;
        return true;
    }
    VZ_REPORT("falsex", "RosterSeason m_fn_bIsCyclistAvailable : cycliste non trouv\xe9 dans les inscriptions...");
    // A rider without an entry counts as busy, so nobody is picked whose periods are not being
    // tracked.
    return false;
}

void GM2_CGameProcess_RosterSeason::m_fn_vAddBusyPeriod(int _iCyclist, int _iStart, int _iEnd,
                                                       std::vector<GM2_CAvailability>& _raoList)
{
    for (GM2_CAvailability& roEntry : _raoList)
        if (roEntry.m_iCyclist == _iCyclist)
        {
            // The two vectors run in parallel: the availability test pairs start i with end i, so
            // both must grow together.
            roEntry.m_aiStarts.push_back(_iStart);
            roEntry.m_aiEnds.push_back(_iEnd);
            return;
        }
    VZ_REPORT("falsex", "RosterSeason m_fn_bIsCyclistAvailable : cycliste non trouv\xe9 dans les inscriptions...");
}

// Scans the whole programme table for riders whose current team is this one. Each pair holds the
// rider first and the race second, as m_fn_vAddProgramLeaders reads them.
std::vector<std::pair<int, int>> GM2_CGameProcess_RosterSeason::m_fn_aoGetTeamLeaderPrograms(int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    std::vector<std::pair<int, int>> aoPrograms;
    // A game without programmes (a database that lacks the table) enters no leader.
    if (!poDatabase->IsValidId(DYN_leader_program_fkIDrace))
        return aoPrograms;
    DBS_CAccessor oCyclist(poDatabase, DYN_leader_program_fkIDcyclist);
    DBS_CAccessor oTeam(poDatabase, DYN_leader_program_fkIDcyclist, DYN_cyclist_fkIDteam);
    DBS_CAccessor oRace(poDatabase, DYN_leader_program_fkIDrace);
    const int iNumRows = oCyclist.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam)
            aoPrograms.emplace_back(oCyclist.iGet(EROW_Index, i), oRace.iGet(EROW_Index, i));
    return aoPrograms;
}

void GM2_CGameProcess_RosterSeason::m_fn_vAddProgramLeaders(const std::vector<std::pair<int, int>>& _raoPrograms,
                                                           int _iRace, GM2_CRoster& _roRoster, int _iNumCyclists,
                                                           const std::vector<GM2_CAvailability>& _raoAvailability)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oTotal(poDatabase, DYN_cyclist_gene_f_total_carac);
    const int iFirst = fnFirstDate(poDatabase, _iRace);
    const int iLast = fnLastDate(poDatabase, _iRace);
    std::vector<SScoredCyclist> aoLeaders;
    for (const auto& roProgram : _raoPrograms)
    {
        // The planning runs at the year turn and at the month turn of January: a leader entered
        // by the first run keeps his one place.
        if (roProgram.second != _iRace || _roRoster.m_fn_bIsCyclistInRoster(roProgram.first))
            continue;
        if (!m_fn_bIsCyclistAvailable(roProgram.first, iFirst, iLast, _raoAvailability))
        {
            GM2_ROSTER_LOG("     X %s non disponible", GM2_fnCyclistName(roProgram.first));
            continue;
        }
        aoLeaders.push_back({roProgram.first, oTotal.fGet(EROW_Key, roProgram.first)});
    }
    std::stable_sort(aoLeaders.begin(), aoLeaders.end(),
                     [](const SScoredCyclist& _roA, const SScoredCyclist& _roB) { return _roA.m_fScore > _roB.m_fScore; });
    // Riders already entered use up places: with 8 riders per team, 6 entered and 3 leaders,
    // min(3, 2) lets in the best 2. An overfull roster gives a negative number, and the loop adds
    // nobody.
    const int iNum = std::min(static_cast<int>(aoLeaders.size()), _iNumCyclists - _roRoster.m_fn_iGetNumCyclists());
    for (int i = 0; i < iNum; ++i)
        _roRoster.m_fn_vAddCyclist(aoLeaders[i].m_iCyclist);
}

// The order of the passes matters: each one records its riders in aoAvailability before the next
// one tests it. In another order a rider could get two races on the same day, or a free rider
// could take a leader's place.
void GM2_CGameProcess_RosterSeason::m_fn_vComputeTeamSeasonRosters(const SystemTime& _roDate, int _iTeam,
                                                                  const std::vector<int>& _aiRows)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iTime = _roDate.m_fn_iGetTime();
    DBS_CAccessor oCyclistTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oTypeLeader(poDatabase, DYN_cyclist_fkIDtype_leader);
    DBS_CAccessor oRowRace(poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oRidersPerTeam(poDatabase, STA_race_gene_i_riders_per_team);

    std::vector<int> aiCyclists;
    const int iNumCyclistRows = oCyclistTeam.GetNumRows();
    for (int i = 0; i < iNumCyclistRows; ++i)
        if (oCyclistTeam.iGet(EROW_Index, i) == _iTeam)
            aiCyclists.push_back(oCyclistTeam.GetRow(i, EROW_Index, EROW_Key));

    std::vector<GM2_SRacePriority> aoRaces;
    // The scoring relies on this 0.0, which marks a race that has no priority yet.
    for (int iRow : _aiRows)
        aoRaces.push_back({iRow, 0.0f});
    m_fn_vScoreTeamRaces(_iTeam, aoRaces, _roDate);
    // Races of equal priority keep the order of their rows.
    std::stable_sort(aoRaces.begin(), aoRaces.end(), [](const GM2_SRacePriority& _roA, const GM2_SRacePriority& _roB) {
        return _roA.m_fPriority > _roB.m_fPriority;
    });
    for (std::size_t i = 0; i < aoRaces.size(); ++i)
    {
        const char* szRace = GM2_fnIsRosterLogOn() ? GM2_fnRaceName(oRowRace.iGet(EROW_Key, aoRaces[i].m_iRow)) : "";
        if (aoRaces[i].m_fPriority == g_fNotPlanned)
            GM2_ROSTER_LOG(" %d (----) %s", static_cast<int>(i), szRace);
        else
            GM2_ROSTER_LOG(" %d (%.3f) %s", static_cast<int>(i), static_cast<double>(aoRaces[i].m_fPriority), szRace);
    }

    // Each rider of the team needs an entry from the start, because the helpers only look entries
    // up and do not create them.
    std::vector<GM2_CAvailability> aoAvailability(aiCyclists.size());
    for (std::size_t i = 0; i < aiCyclists.size(); ++i)
        aoAvailability[i].m_iCyclist = aiCyclists[i];
    GM2_ROSTER_LOG(" nombre de cyclistes dans l'\xe9quipe : %d", static_cast<int>(aiCyclists.size()));

    auto fnAddRace = [&](const GM2_CRoster& _roRoster, int _iRace) {
        const int iFirst = fnFirstDate(poDatabase, _iRace);
        const int iLast = fnLastDate(poDatabase, _iRace);
        for (int i = 0; i < _roRoster.m_fn_iGetNumCyclists(); ++i)
        {
            GM2_ROSTER_LOG("      .%s", GM2_fnCyclistName(_roRoster.m_aiCyclists[i]));
            m_fn_vAddBusyPeriod(_roRoster.m_aiCyclists[i], iFirst, iLast, aoAvailability);
        }
    };

    // The races already begun only make their riders busy.
    GM2_ROSTER_LOG(" >> allready started races");
    for (const GM2_SRacePriority& roRace : aoRaces)
    {
        const int iRace = oRowRace.iGet(EROW_Key, roRace.m_iRow);
        if (fnFirstDate(poDatabase, iRace) >= iTime)
            continue;
        GM2_ROSTER_LOG("    - %s", GM2_fnRaceName(iRace));
        fnAddRace(RegFire1(GetRosterRow(), roRace.m_iRow), iRace);
    }

    GM2_ROSTER_LOG(" >> add leader program inscriptions");
    // The riders already planned for the races to come are busy before any leader is entered:
    // a programme may name two races that meet, and a leader rides only one of them.
    for (const GM2_SRacePriority& roRace : aoRaces)
    {
        const int iRace = oRowRace.iGet(EROW_Key, roRace.m_iRow);
        if (fnFirstDate(poDatabase, iRace) >= iTime)
            fnAddRace(RegFire1(GetRosterRow(), roRace.m_iRow), iRace);
    }
    const std::vector<std::pair<int, int>> aoPrograms = m_fn_aoGetTeamLeaderPrograms(_iTeam);
    // Only the date is tested, not the priority, so leaders also enter races that are at
    // g_fNotPlanned for their class or for a missing objective list. Going through the races by
    // priority gives a leader with two clashing races to the more important one.
    for (const GM2_SRacePriority& roRace : aoRaces)
    {
        const int iRace = oRowRace.iGet(EROW_Key, roRace.m_iRow);
        if (fnFirstDate(poDatabase, iRace) < iTime)
            continue;
        GM2_ROSTER_LOG("    - %s", GM2_fnRaceName(iRace));
        const GM2_CRoster oPlanned = RegFire1(GetRosterRow(), roRace.m_iRow);
        GM2_CRoster oRoster = oPlanned;
        m_fn_vAddProgramLeaders(aoPrograms, iRace, oRoster, oRidersPerTeam.iGet(EROW_Key, iRace), aoAvailability);
        RegFire2(WriteRosterRow(), roRace.m_iRow, oRoster);
        // Only the new riders get a period here; the others received theirs in the loop before.
        for (int i = 0; i < oRoster.m_fn_iGetNumCyclists(); ++i)
            if (!oPlanned.m_fn_bIsCyclistInRoster(oRoster.m_aiCyclists[i]))
            {
                GM2_ROSTER_LOG("      .%s", GM2_fnCyclistName(oRoster.m_aiCyclists[i]));
                m_fn_vAddBusyPeriod(oRoster.m_aiCyclists[i], fnFirstDate(poDatabase, iRace),
                                    fnLastDate(poDatabase, iRace), aoAvailability);
            }
    }

    GM2_ROSTER_LOG(" >> calcul des scores pour chaque course");
    std::vector<SScoredCyclist> aoScores(aiCyclists.size());
    for (const GM2_SRacePriority& roRace : aoRaces)
    {
        // The races are sorted by falling priority, so after the first negative one the rest are
        // g_fNotPlanned too. A priority of 0.0 goes on.
        if (roRace.m_fPriority < 0.0f)
            break;
        const int iRace = oRowRace.iGet(EROW_Key, roRace.m_iRow);
        const int iFirst = fnFirstDate(poDatabase, iRace);
        const int iLast = fnLastDate(poDatabase, iRace);
        GM2_ROSTER_LOG("    - %s", GM2_fnRaceName(iRace));
        GM2_CRoster oRoster = RegFire1(GetRosterRow(), roRace.m_iRow);
        for (std::size_t i = 0; i < aiCyclists.size(); ++i)
        {
            const int iCyclist = aiCyclists[i];
            aoScores[i] = {iCyclist, g_fNoScore};
            // A rider who follows a programme is not used to fill a roster, even when he is free;
            // his score stays at g_fNoScore.
            if (oRoster.m_fn_bIsCyclistInRoster(iCyclist) || GM2_fnFollowsProgram(oTypeLeader.iGet(EROW_Key, iCyclist)))
                continue;
            // Availability is tested first because the roster score includes a random draw, which
            // an unavailable rider then does not use up.
            if (m_fn_bIsCyclistAvailable(iCyclist, iFirst, iLast, aoAvailability))
                aoScores[i].m_fScore = m_fn_fGetRosterScore(iCyclist, iRace);
            else
                GM2_ROSTER_LOG("     X %s non disponible", GM2_fnCyclistName(iCyclist));
        }
        // Riders of equal score keep the team's order.
        std::stable_sort(aoScores.begin(), aoScores.end(),
                         [](const SScoredCyclist& _roA, const SScoredCyclist& _roB) { return _roA.m_fScore > _roB.m_fScore; });
        // With 8 riders per team, a cap no lower than that, 3 riders entered and a team of 4,
        // min(8 - 3, 4) gives 4, which keeps the index inside aoScores.
        const int iPlaces = std::min(std::min(oRidersPerTeam.iGet(EROW_Key, iRace), DEF_ROSTER_MAX_CYCLIST) -
                                         oRoster.m_fn_iGetNumCyclists(),
                                     static_cast<int>(aoScores.size()));
        for (int i = 0; i < iPlaces; ++i)
        {
            // The mark is copied, never calculated, so an exact comparison finds it. It ends the
            // filling, and the roster is still written below, short of riders.
            if (aoScores[i].m_fScore == g_fNoScore)
            {
                VZ_REPORT("falsex", Basic_fnFormat("Pas assez de monde chez %s pour completer le roster de la course %s",
                                                   GM2_fnTeamName(_iTeam), GM2_fnRaceName(iRace)));
                break;
            }
            GM2_ROSTER_LOG("     . %s (%.2f)", GM2_fnCyclistName(aoScores[i].m_iCyclist),
                           static_cast<double>(aoScores[i].m_fScore));
            oRoster.m_fn_vAddCyclist(aoScores[i].m_iCyclist);
            // From here on the rider is closed to less important races that overlap this one.
            m_fn_vAddBusyPeriod(aoScores[i].m_iCyclist, iFirst, iLast, aoAvailability);
        }
        RegFire2(WriteRosterRow(), roRace.m_iRow, oRoster);
    }
}
