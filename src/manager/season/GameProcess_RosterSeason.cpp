// The "Season Roster" process: its handlers and the race-day rosters (the completion of the
// planned rosters, the world championships and the races of the race country's riders).
#include "manager/season/GameProcess_RosterSeason.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/Query.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/base/ProfileScores.h"
#include "rules/ServiceSupport.h"
#include "manager/base/SortedList.h"
#include "manager/results/results/CyclistRanks.h"
#include "manager/season/ProgramLeaderTypes.h"
#include "manager/season/RosterSupport.h"
#include "manager/season/WorldChampionshipField.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

// The classes whose rosters are made of the riders of the race's country.
constexpr int g_iNationalRoadClass = 14;
constexpr int g_iNationalTimeTrialClass = 15;
constexpr int g_iNationalRankBound = 2000;
constexpr int g_iRankedListSize = 200;

// A world-championship national team's riders, by its country's category 1 to 4.
const int g_aiRoadQuota[] = {9, 7, 5, 3};
const int g_aiTimeTrialQuota[] = {4, 3, 2, 1};

// The profile that ranks the riders of a national race, by class and the first stage's relief
// (1 flat, 2 hilly, 4 mountain); a relief without profile leaves every roster empty.
struct SNationalProfile
{
    int m_iClass;
    int m_iRelief;
    GM2_CCyclistRanks::TCriterion m_pfnScore;
};
// The lookup in m_fn_vMakeNationalRosters goes through the whole table without stopping, so a pair
// of class and relief must appear only once; with two rows the later one would win. A class 15
// race on mountain relief is ranked by the mountain score, while flat and hilly share the
// time-trial score.
const SNationalProfile g_aoNationalProfiles[] = {
    {g_iNationalRoadClass, 1, &GM2_fnGetFlatScore},
    {g_iNationalRoadClass, 2, &GM2_fnGetHillScore},
    {g_iNationalRoadClass, 4, &GM2_fnGetMountainScore},
    {g_iNationalTimeTrialClass, 1, &GM2_fnGetTimeTrialScore},
    {g_iNationalTimeTrialClass, 2, &GM2_fnGetTimeTrialScore},
    {g_iNationalTimeTrialClass, 4, &GM2_fnGetMountainScore},
};

// Sorts a rider behind those with a real score. It has to be lowest(), since min() of a float is
// the smallest positive value and would rank above a negative score.
constexpr float g_fLowestScore = std::numeric_limits<float>::lowest();

// The accessor goes from the rider's row to his state and reads the flag there, so the answer
// follows the state he has at the time of the call.
bool fnCanRace(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    return DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDcyclist_state, STA_cyclist_state_gene_b_canrace)
               .iGet(EROW_Key, _iCyclist) != 0;
}

// Only asserts that the invitation state is above 0. It returns nothing, so the fill methods that
// call it have no branch of their own for a team that does not take part.
void fnCheckParticipation(int _iTeam, int _iRace)
{
    VZ_ASSERT(RegFire2(GetInvitationState(), _iTeam, _iRace) > 0, "roster pour une \xe9quipe qui ne participe pas");
}

// The race's first and last stage dates.
void fnGetRaceDates(DBS_CDatabaseData* _poDatabase, int _iRace, int* _piFirst, int* _piLast)
{
    *_piFirst = DBS_CAccessor(_poDatabase, STA_race_fkIDfirst_stage, STA_stage_gene_i_computed_date).iGet(EROW_Key, _iRace);
    *_piLast = DBS_CAccessor(_poDatabase, STA_race_fkIDlast_stage, STA_stage_gene_i_computed_date).iGet(EROW_Key, _iRace);
}

// Pairs a rider with his score, so that the race-day sort does not compute the score again at each
// comparison.
struct SCandidate
{
    int m_iCyclist;
    float m_fScore;
};

} // namespace

GM2_CGameProcess_RosterSeason::GM2_CGameProcess_RosterSeason()
{
    m_fn_vSetName("Season Roster");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oRosterRequestSlot, m_fn_vOnRosterRequest);
    GM2_BIND_HANDLER(m_oMonthTurnOrYearTurnSlot, m_fn_vOnMonthTurnOrYearTurn);
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
}

// The grand-tour rosters are stored before the month is planned. The current date is converted to
// a SystemTime because the planning takes its month from one.
void GM2_CGameProcess_RosterSeason::m_fn_vOnInit()
{
    m_fn_vLogStart();
    m_fn_vFillGrandTourRosters();
    SystemTime oDate;
    oDate.m_fn_vSetTime(RegFire0(fn_poEvent_GetCurrentDate()));
    m_fn_vPlanMonth(oDate);
    m_fn_vLogEnd();
}

// A repeated run does not start from nothing: the grand-tour fill reads the stored rosters back
// and draws only for the places still free in them.
void GM2_CGameProcess_RosterSeason::m_fn_vOnRosterRequest(int)
{
    m_fn_vOnInit();
}

// The class of the race picks one of three ways to make the rosters: the quota of a world
// championship, the country ranking of classes 14 and 15, or the completion of the planned roster.
// In all three the result goes through GM2_fnStoreFinalRoster, once per team.
void GM2_CGameProcess_RosterSeason::m_fn_vOnPrepareRace(int _iRace, int)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // An unknown race stops here, before its class and teams are read. The log is closed on this
    // path too, so that start and end stay paired.
    if (!VZ_CHECK(poDatabase != nullptr && DBS_CAccessor(poDatabase, STA_race_IDrace).IsKey(_iRace),
                  Basic_fnFormat("no race %d to make the rosters of", _iRace)))
    {
        m_fn_vLogEnd();
        return;
    }
    const std::vector<int> aiTeams = GM2_fnGetRaceTeams(_iRace);
    const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace);
    if (iClass == STA_UCI_class_WorldChampionship || iClass == STA_UCI_class_WorldChampionshipITT)
    {
        for (int iTeam : aiTeams)
        {
            // Starts empty, because the fill method asserts an empty roster and fetches the
            // planned one itself.
            GM2_CRoster oRoster;
            m_fn_vFillWorldChampionshipRoster(oRoster, iTeam, _iRace);
            GM2_fnStoreFinalRoster(_iRace, iTeam, oRoster);
        }
        // Every nation was invited: those the race cannot start are left out before any
        // rider is registered.
        GM2_fnFitChampionshipField(_iRace);
    }
    else if (iClass == g_iNationalRoadClass || iClass == g_iNationalTimeTrialClass)
        m_fn_vMakeNationalRosters(_iRace, aiTeams);
    else
    {
        for (int iTeam : aiTeams)
        {
            // Here the planned roster is the starting point, changed in place by the completion.
            // When the completion returns early, what is stored is the plan without the riders who
            // cannot race.
            GM2_CRoster oRoster = RegFire2(GetRoster(), _iRace, iTeam);
            m_fn_vCompletePreRaceRoster(oRoster, iTeam, _iRace);
            GM2_fnStoreFinalRoster(_iRace, iTeam, oRoster);
        }
    }
    m_fn_vLogEnd();
}

// The quota depends on the category of the team's country and on the class of the race. Zero is
// the answer for a class that is not a world championship, which is also reported, and for a
// category outside 1 to 4; the roster then stays empty.
int GM2_CGameProcess_RosterSeason::m_fn_iGetWorldChampionshipQuota(int _iTeam, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iCategory = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry, STA_country_gene_i_tier).iGet(EROW_Key, _iTeam);
    const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace);
    const int* aiQuota = nullptr;
    if (iClass == STA_UCI_class_WorldChampionship)
        aiQuota = g_aiRoadQuota;
    else if (iClass == STA_UCI_class_WorldChampionshipITT)
        aiQuota = g_aiTimeTrialQuota;
    else
    {
        VZ_REPORT("falsex", "not a valid UCI class for a world championship");
        return 0;
    }
    // Categories count from 1 and the tables from 0: category 2 reads entry 1, which gives 7
    // riders in the road race and 3 in the time trial.
    return iCategory >= 1 && iCategory <= 4 ? aiQuota[iCategory - 1] : 0;
}

// Copies riders from the stored plan in its order until the quota is reached, so the order of the
// plan decides who is left out. The test is the rosterable flag of the rider's state, not the
// can-race flag used for the other races.
void GM2_CGameProcess_RosterSeason::m_fn_vFillWorldChampionshipRoster(GM2_CRoster& _roRoster, int _iTeam, int _iRace)
{
    VZ_ASSERT(_roRoster.m_fn_iGetNumCyclists() == 0, "roster has already cyclists!!!");
    fnCheckParticipation(_iTeam, _iRace);
    const int iQuota = m_fn_iGetWorldChampionshipQuota(_iTeam, _iRace);
    const GM2_CRoster oPlanned = RegFire2(GetRoster(), _iRace, _iTeam);
    DBS_CAccessor oRosterable(GM2_fnGetDatabase(), DYN_cyclist_fkIDcyclist_state, STA_cyclist_state_gene_b_rosterable);
    // With a quota of 5 and eight planned riders of whom the second is not rosterable, the first,
    // third, fourth, fifth and sixth enter. Nobody is looked for outside the plan, so the roster
    // may end below the quota.
    for (int i = 0; i < oPlanned.m_fn_iGetNumCyclists() && _roRoster.m_fn_iGetNumCyclists() < iQuota; ++i)
        if (oRosterable.iGet(EROW_Key, oPlanned.m_aiCyclists[i]) != 0)
            _roRoster.m_fn_vAddCyclist(oPlanned.m_aiCyclists[i]);
}

// The riders of the race's country are ranked once for the whole race, then the ranking is split
// by team. The planned rosters are not read.
void GM2_CGameProcess_RosterSeason::m_fn_vMakeNationalRosters(int _iRace, const std::vector<int>& _aiTeams)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace);
    const int iRelief = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage, STA_stage_fkIDrelief).iGet(EROW_Key, _iRace);
    GM2_CCyclistRanks::TCriterion pfnScore = nullptr;
    for (const SNationalProfile& roProfile : g_aoNationalProfiles)
        if (roProfile.m_iClass == iClass && roProfile.m_iRelief == iRelief)
            pfnScore = roProfile.m_pfnScore;

    // Stays empty when no profile was found. The team loop below still runs and stores an empty
    // roster for each team.
    GM2_CCyclistRanks oRanks;
    if (pfnScore != nullptr)
    {
        // The query fills a subset of the rider table, so the ranking sees only riders of the
        // race's country whose state lets them race.
        DBS_CDatabaseSubset oCandidates(poDatabase, DYN_cyclist);
        DBS_CQuery oQuery(&oCandidates);
        oQuery.SelectTable("DYN_cyclist");
        oQuery.SelectWhereIntEqual("DYN_cyclist.fkIDcountry",
                                   DBS_CAccessor(poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, _iRace));
        oQuery.SelectWhereIntDifferent("DYN_cyclist.fkIDcyclist_state.STA_cyclist_state.gene_b_canrace", 0);
        oQuery.Execute();
        DBS_CAccessor oRiders(&oCandidates, DYN_cyclist_IDcyclist);
        oRanks.m_fn_vCompute(oRiders, pfnScore, g_iNationalRankBound, 1);
    }

    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oRiding(poDatabase, DYN_cyclist_fkIDrace);
    for (int iTeam : _aiTeams)
    {
        // A new list for each team, keyed by the rank in the country ranking. The fill method then
        // takes riders from index 0 on.
        GM2_CSortedList oRanked(g_iRankedListSize, 1);
        for (int i = 0; i < oRanks.m_fn_iGetNumCyclists(); ++i)
        {
            const int iCyclist = oRanks.m_fn_iGetCyclist(i);
            // A rider still riding another race (a stage race over the championship's day)
            // stays in it.
            const int iRiding = oRiding.iGet(EROW_Key, iCyclist);
            // Zero means the rider is in no race at the moment; the race's own id is accepted as
            // well, so a rider already attached to this race is not turned away from it.
            if (oTeam.iGet(EROW_Key, iCyclist) == iTeam && (iRiding == 0 || iRiding == _iRace))
                oRanked.m_fn_vInsert(iCyclist, static_cast<float>(oRanks.m_fn_iGetRank(i, 0)));
        }
        GM2_CRoster oRoster;
        m_fn_vFillNationalChampionshipRoster(oRoster, iTeam, _iRace, oRanked);
        GM2_fnStoreFinalRoster(_iRace, iTeam, oRoster);
    }
}

void GM2_CGameProcess_RosterSeason::m_fn_vFillNationalChampionshipRoster(GM2_CRoster& _roRoster, int _iTeam, int _iRace,
                                                                         const GM2_CSortedList& _roRanked)
{
    VZ_ASSERT(_roRoster.m_fn_iGetNumCyclists() == 0, "roster has already cyclists!!!");
    fnCheckParticipation(_iTeam, _iRace);
    // The smaller of the two bounds: a team with four ranked riders enters four, and a longer list
    // is cut at the roster's capacity.
    const int iNum = std::min(DEF_ROSTER_MAX_CYCLIST, _roRanked.m_fn_iGetNum());
    for (int i = 0; i < iNum; ++i)
        _roRoster.m_fn_vAddCyclist(_roRanked.m_fn_iGetID(i));
}

// Works on the caller's roster in place: removes the riders who cannot race, finds who is busy on
// the same dates, then scores the remaining riders and adds the best until the target is met. A
// computer team never gets a busy rider added; a human team gets one only after the free ones have
// run out.
void GM2_CGameProcess_RosterSeason::m_fn_vCompletePreRaceRoster(GM2_CRoster& _roRoster, int _iTeam, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    fnCheckParticipation(_iTeam, _iRace);
    const bool bHuman = RegFire1(fn_poEvent_IsHumanTeam(), _iTeam) != 0;
    GM2_ROSTER_LOG("\xa4\xa4\xa4\xa4 ROSTER PRERACE pour %s [%s]", GM2_fnTeamName(_iTeam), GM2_fnRaceName(_iRace));
    for (int i = 0; i < _roRoster.m_fn_iGetNumCyclists(); ++i)
        GM2_ROSTER_LOG("  - %s", GM2_fnCyclistName(_roRoster.m_aiCyclists[i]));

    // The loop walks a copy, since removing from the roster being walked would disturb its indices
    // and count.
    const GM2_CRoster oPlanned = _roRoster;
    for (int i = 0; i < oPlanned.m_fn_iGetNumCyclists(); ++i)
        if (!fnCanRace(poDatabase, oPlanned.m_aiCyclists[i]))
        {
            _roRoster.m_fn_vRemoveCyclist(oPlanned.m_aiCyclists[i]);
            GM2_ROSTER_LOG("  ! %s ne peut pas courir ", GM2_fnCyclistName(oPlanned.m_aiCyclists[i]));
        }

    int iTarget = std::min(DBS_CAccessor(poDatabase, STA_race_gene_i_riders_per_team).iGet(EROW_Key, _iRace),
                           DEF_ROSTER_MAX_CYCLIST);
    GM2_ROSTER_LOG("  => il manque : %d cyclistes", iTarget - _roRoster.m_fn_iGetNumCyclists());
    // A roster that already meets the target is left as it is, without scoring; one above the
    // target is not cut down.
    if (_roRoster.m_fn_iGetNumCyclists() >= iTarget)
        return;

    // The riders the team has planned for a race that overlaps this one, this one included.
    int iFirst = 0, iLast = 0;
    fnGetRaceDates(poDatabase, _iRace, &iFirst, &iLast);
    std::set<int> aiUnavailable;
    {
        DBS_CAccessor oTeam(poDatabase, DYN_team_race_fkIDteam);
        DBS_CAccessor oRace(poDatabase, DYN_team_race_fkIDrace);
        const int iNumRows = oTeam.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
        {
            if (oTeam.iGet(EROW_Index, i) != _iTeam)
                continue;
            const int iOther = oRace.iGet(EROW_Index, i);
            int iOtherFirst = 0, iOtherLast = 0;
            fnGetRaceDates(poDatabase, iOther, &iOtherFirst, &iOtherLast);
            // Both ends count as race days. If this race runs from date 100 to 105, another from
            // 105 to 108 overlaps it, and one from 106 to 108 does not.
            if (iOtherFirst > iLast || iOtherLast < iFirst)
                continue;
            // Read by the key of the participation row. For this race it is still the stored plan,
            // because the completed roster is stored only after this method returns.
            const GM2_CRoster oOther = RegFire1(GetRosterRow(), oTeam.GetRow(i, EROW_Index, EROW_Key));
            for (int j = 0; j < oOther.m_fn_iGetNumCyclists(); ++j)
                if (aiUnavailable.insert(oOther.m_aiCyclists[j]).second)
                    GM2_ROSTER_LOG("  * %s est indisponible a cause de la course %s",
                                    GM2_fnCyclistName(oOther.m_aiCyclists[j]), GM2_fnRaceName(iOther));
        }
    }

    // Has to come before the scoring below, because race load is one of the terms of the roster
    // score.
    m_fn_vUpdateRaceLoadLevels(_iTeam);

    // The team's riders able to race, programme leaders aside; a computer team also spares
    // those who rest after today.
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oTypeLeader(poDatabase, DYN_cyclist_fkIDtype_leader);
    DBS_CAccessor oRestDay(poDatabase, DYN_cyclist_gene_i_rest_day);
    const int iToday = RegFire0(fn_poEvent_GetCurrentDayOfYear());
    // Scans the rider table for the team. Passing true also lets in the riders who follow a
    // programme; the can-race and rest-day tests apply either way. Busy riders are not filtered
    // here but when the scores are given.
    auto fnSelect = [&](bool _bLeaders) {
        std::vector<int> aiCandidates;
        const int iNumRows = oTeam.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
        {
            if (oTeam.iGet(EROW_Index, i) != _iTeam)
                continue;
            const int iCyclist = oTeam.GetRow(i, EROW_Index, EROW_Key);
            if (!fnCanRace(poDatabase, iCyclist) || (!_bLeaders && GM2_fnFollowsProgram(oTypeLeader.iGet(EROW_Index, i))))
                continue;
            // A rest day equal to today does not hold a rider back: on day 120 a value of 121
            // excludes him and 120 does not.
            if (!bHuman && oRestDay.iGet(EROW_Index, i) > iToday)
                continue;
            aiCandidates.push_back(iCyclist);
        }
        return aiCandidates;
    };
    std::vector<int> aiCandidates = fnSelect(false);
    // With a target of 8, three riders kept and four candidates, 8 - 4 - 3 leaves 1, so the team
    // is short. Only a human team takes this path; a computer team keeps its target and its
    // programme leaders stay out.
    if (bHuman && iTarget - static_cast<int>(aiCandidates.size()) - _roRoster.m_fn_iGetNumCyclists() > 0)
    {
        const int iMinimum = DBS_CAccessor(poDatabase, STA_race_gene_i_riders_min).iGet(EROW_Key, _iRace);
        GM2_ROSTER_LOG("  !!! Apr\xe8s query, il n'y aura pas assez de monde pour remplir le roster.");
        GM2_ROSTER_LOG("  ==> Effectif r\xe9" "duit \xe0 %d et Roster \xe9tendu aux leaders", iMinimum);
        // The lower target also applies to the loop at the end: if the roster already holds this
        // minimum, no rider is added.
        iTarget = iMinimum;
        aiCandidates = fnSelect(true);
    }

    std::vector<SCandidate> aoScored;
    for (int iCyclist : aiCandidates)
    {
        if (aiUnavailable.count(iCyclist) == 0)
            aoScored.push_back({iCyclist, m_fn_fGetRosterScore(iCyclist, _iRace)});
        else if (bHuman)
            aoScored.push_back({iCyclist, g_fLowestScore});
    }
    // Descending order puts the busy riders of a human team last. The sort is stable, so riders
    // with equal scores, the busy ones among them, stay in table order.
    std::stable_sort(aoScored.begin(), aoScored.end(),
                     [](const SCandidate& _roA, const SCandidate& _roB) { return _roA.m_fScore > _roB.m_fScore; });
    for (const SCandidate& roCandidate : aoScored)
    {
        // Tested before each addition, so the roster stops exactly at the target. If the
        // candidates run out first, it stays short.
        if (_roRoster.m_fn_iGetNumCyclists() >= iTarget)
            break;
        // A busy rider of a human team may be one of this roster already: never twice.
        if (_roRoster.m_fn_bIsCyclistInRoster(roCandidate.m_iCyclist))
            continue;
        _roRoster.m_fn_vAddCyclist(roCandidate.m_iCyclist);
        GM2_ROSTER_LOG("  - %s  (%f)", GM2_fnCyclistName(roCandidate.m_iCyclist),
                        static_cast<double>(roCandidate.m_fScore));
    }
}
