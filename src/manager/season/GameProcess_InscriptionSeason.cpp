// The "Season Inscription" process: its handlers and the calendar of inscription steps, the
// automatic invitations, the players' requests, the closed team lists and the news.
#include "manager/season/GameProcess_InscriptionSeason.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/season/InscriptionSupport.h"

#include <algorithm>
#include <utility>

namespace {

// Moves teams through the invitation states of each race as the season advances, reading and
// setting those states through signals. The start of a game, the year turn and an outside signal
// run the full pass: preselected human teams, pro-tour invitations, then the steps of the current
// date. A day turn runs the dated steps alone. These refresh the team ranks first, because the
// answers to requests read them, then answer the waiting requests and compare the date with the
// calendar of each kind of race. Races with a closed list are marked done once inscribed, which
// keeps later days from handling them again.
constexpr char g_szProgress[] = "Season Inscription";

constexpr int g_iFirstDivision = 10;
constexpr int g_iSecondDivision = 11;
constexpr int g_iActiveTeam = 1;

// Invitation types of a UCI class.
constexpr int g_iClosedList = 3;
// The invitation type is read from the race's class, not from the race: type 4 sends it through
// the three dated wildcard steps, type 3 through the closed list.
constexpr int g_iWildcards = 4;

// The days before a wildcard race's first stage on which its steps run.
constexpr int g_iOpeningDays = 35;
constexpr int g_iProposalDays = 28;
constexpr int g_iFinalChoiceDays = 14;
// A closed race takes its list once its first stage is this close.
constexpr int g_iClosedListDays = 30;
// Dates are held in seconds, so the closed-list window needs this to step back one day.
constexpr int g_iSecondsPerDay = 86400;

// A news listing teams names at most this many.
constexpr int g_iMaxListedTeams = 64;
// Sender type 4: a race.
constexpr int g_iSenderRace = 4;
constexpr int g_iNewsType = 1;

// The opening's news to the human teams that may ask for a wildcard.
constexpr int g_iOpeningText = 2;
constexpr int g_iOpeningObject = 11;
constexpr int g_iOpeningFlag = 11;

// A full race gives the place of one of its weakest riding computer teams, drawn among this
// many, to an eligible request.
constexpr int g_iWeakestTeams = 5;

// The grand tours and the dates of their steps.
struct SGrandTourStep
{
    int m_iDay;
    int m_iMonth;
};
// A race key with the dates of its three steps. The dates have no year, so the same steps come
// round each season.
struct SGrandTour
{
    int m_iRace;
    SGrandTourStep m_oOpening;
    SGrandTourStep m_oProposals;
    SGrandTourStep m_oFinalChoice;
};
// Each date is written day first, then month: race 135 opens on 1/3, gets its proposals on 8/3 and
// its final choice on 31/3.
constexpr SGrandTour g_aoGrandTours[] = {
    {135, {1, 3}, {8, 3}, {31, 3}},
    {25, {1, 5}, {9, 5}, {24, 5}},
    {18, {1, 7}, {8, 7}, {18, 7}},
};

bool fnIsOn(const SystemTime& _roDate, const SGrandTourStep& _roStep)
{
    return _roDate.m_fn_iGetMDay() == _roStep.m_iDay && _roDate.m_fn_iGetMonth() == _roStep.m_iMonth;
}

// The date that many days after the given one, in seconds.
int fnDaysAfter(const SystemTime& _roDate, int _iDays)
{
    // Works on a copy, so the caller's date stays as it was.
    SystemTime oDate = _roDate;
    oDate.m_fn_vAddDays(_iDays);
    return oDate.m_fn_iGetTime();
}

// Follows the race's link to its first stage and reads that stage's date. It takes the row index
// in the race table, not the race key, so callers must pass the index of the loop they run over
// that table.
int fnGetFirstStageDate(DBS_CDatabase* _poDatabase, int _iRaceIndex)
{
    return DBS_CAccessor(_poDatabase, STA_race_fkIDfirst_stage, STA_stage_gene_i_computed_date).iGet(EROW_Index, _iRaceIndex);
}

// The request chance of a second-division team: a base by the teams riding and a bonus by
// its rank in the division, in the columns of classes 25, 28, 26 and 29.
constexpr int g_aiRequestClasses[] = {25, 28, 26, 29};
// The tables below are read by the position of the class in g_aiRequestClasses, so all of them
// must keep the same column order and length.
constexpr int g_aiBaseExactlyFull[] = {10, 20, 30, 50};       // exactly 20 riding
constexpr int g_aiBaseNearlyFull[] = {40, 50, 75, 80};        // 16 to 19, or more than 20
constexpr int g_aiBaseRoom[] = {60, 75, 90, 95};              // 15 or fewer
constexpr int g_aiBonusTop3[] = {60, 75, 90, 100};            // rank below 4
constexpr int g_aiBonusTop6[] = {40, 50, 75, 80};             // 4 to 6
constexpr int g_aiBonusTop10[] = {20, 30, 40, 50};            // 7 to 10

} // namespace

GM2_CGameProcess_InscriptionSeason::GM2_CGameProcess_InscriptionSeason()
{
    m_fn_vSetName("Season Inscription");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    // The outside signal runs the same full pass as the start of a game, on a slot of its own that
    // has to be bound before it is connected.
    m_oRunSeasonInscriptionSlot.m_fn_vBind(this, &GM2_CGameProcess_InscriptionSeason::m_fn_vOnInit);
    Reg_fnConnect(RunSeasonInscription(), &m_oRunSeasonInscriptionSlot);
}

// ---- Handlers -------------------------------------------------------------------------------

void GM2_CGameProcess_InscriptionSeason::m_fn_vOnInit()
{
    // The steps of today's date are run here too, so a season that begins on the date of a step
    // does not miss it.
    m_fn_vLogStart();
    m_fn_vOfferPreselectedHumanTeams();
    m_fn_vInviteProTourTeams();
    SystemTime oToday;
    oToday.m_fn_vSetTimeUTC(RegFire0(fn_poEvent_GetCurrentDate()));
    m_fn_vRunDaySteps(oToday);
    m_fn_vLogEnd();
}

// The date passed in is not used: the full pass asks the game for the current date itself, and
// also writes the log's start and end.
void GM2_CGameProcess_InscriptionSeason::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vOnInit();
}

// The pro-tour invitations are not repeated here; they are given only by the full pass.
void GM2_CGameProcess_InscriptionSeason::m_fn_vOnDayTurn(const SystemTime& _roDate)
{
    m_fn_vLogStart();
    m_fn_vRunDaySteps(_roDate);
    m_fn_vLogEnd();
}

// The order matters: the ranks come first because the request chances depend on them, and the
// requests are answered before the calendar steps, which then start from the answered states.
void GM2_CGameProcess_InscriptionSeason::m_fn_vRunDaySteps(const SystemTime& _roDate)
{
    // Every rule below reads the ranks of today's scores.
    RegFire2(fn_poEvent_ComputeTeamRanksByDivision(), "score_i_UCI", "rank_i_UCI");
    RegFire2(fn_poEvent_ComputeTeamRanks(), "score_i_UCI", "local_temp_sort");
    m_oProcessedDate = _roDate;
    m_fn_vOfferPreselectedHumanTeams();
    m_fn_vAnswerRaceRequests();
    m_fn_vGrandTourInscriptions(_roDate);
    m_fn_vWildcardRaceInscriptions(_roDate);
    m_fn_vWorldChampionshipInscriptions(_roDate);
    m_fn_vClosedRaceInscriptions(_roDate);
}

// ---- Automatic invitations --------------------------------------------------------------------

void GM2_CGameProcess_InscriptionSeason::m_fn_vOfferPreselectedHumanTeams()
{
    // Looks through the team list of each race whose inscriptions are not done and offers the race
    // to the human teams found there.
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    DBS_CAccessor oDone(poDatabase, STA_race_gene_b_inscriptionsdone);
    DBS_CAccessor oList(poDatabase, STA_race_gene_li_teams);
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    const int iNumRaces = oDone.GetNumRows();
    for (int i = 0; i < iNumRaces; ++i)
    {
        if (oDone.iGet(EROW_Index, i) != 0)
            continue;
        const int iRace = oDone.GetRow(i, EROW_Index, EROW_Key);
        const int iSize = oList.GetListSize(EROW_Index, i);
        for (int j = 0; j < iSize; ++j)
        {
            // A key that is no team is reported when the list is inscribed; here it is passed.
            const int iTeam = oList.iListGet(EROW_Index, i, j);
            // A negative state stands for a team that has none for this race yet. Any state of 0
            // or more is kept, so running this every day does not undo an answer already given.
            if (oTeamKey.IsKey(iTeam) && fn_bIsHumanTeam(iTeam) && RegFire2(GetInvitationState(), iTeam, iRace) < 0)
                RegFire3(SetInvitationState(), iTeam, iRace, GM2_eInvitation_PreselectedHuman);
        }
    }
}

// Gathers the active first-division teams once, then invites all of them to each race whose class
// has a non-zero pro-tour value. Unlike the preselection, it does not look at the state a team
// already has.
void GM2_CGameProcess_InscriptionSeason::m_fn_vInviteProTourTeams()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to invite the pro-tour teams in"))
        return;
    std::vector<int> aiTeams;
    DBS_CAccessor oDivision(poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oTeamState(poDatabase, DYN_team_fkIDteam_state);
    const int iNumTeams = oDivision.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
        if (oDivision.iGet(EROW_Index, i) == g_iFirstDivision && oTeamState.iGet(EROW_Index, i) == g_iActiveTeam)
            aiTeams.push_back(oDivision.GetRow(i, EROW_Index, EROW_Key));

    DBS_CAccessor oRaceKey(poDatabase, STA_race_IDrace);
    const int iNumRaces = oRaceKey.GetNumRows();
    for (int i = 0; i < iNumRaces; ++i)
    {
        // Reported before the class is tested, so races that are passed over also move the
        // progress on.
        RegFire5(UpdateProgress(), i, iNumRaces, 0.0f, 1.0f, g_szProgress);
        const int iRace = oRaceKey.GetRow(i, EROW_Index, EROW_Key);
        if (GM2_fnGetRaceClassValue(poDatabase, iRace, STA_UCI_class_gene_i_pro_tour) == 0)
            continue;
        for (int iTeam : aiTeams)
            RegFire3(SetInvitationState(), iTeam, iRace, GM2_eInvitation_ProTour);
    }
    // Done once, after all the states are set, and not for each race.
    GM2_fnSynchronize(poDatabase);
}

// ---- Requests ---------------------------------------------------------------------------------

int GM2_CGameProcess_InscriptionSeason::s_fn_iGetRequestChance(int _iClass, int _iRiding, int _iRank)
{
    // Finds the column of the class, then adds a base for how full the race is and a bonus for the
    // rank. Class 25 with 20 teams riding and rank 8 gives 10 + 20 = 30; class 28 with 17 riding
    // and rank 12 gives 50 + 0 = 50.
    const int* piColumn = std::find(std::begin(g_aiRequestClasses), std::end(g_aiRequestClasses), _iClass);
    // A class outside the table has no chance to give: such a request is refused.
    if (piColumn == std::end(g_aiRequestClasses))
        return 0;
    const auto uiColumn = static_cast<std::size_t>(piColumn - std::begin(g_aiRequestClasses));
    int iBase = g_aiBaseRoom[uiColumn];
    // Exactly 20 must be tested before 16 or more, which would otherwise take it; counts above 20
    // do fall into that second case.
    if (_iRiding == 20)
        iBase = g_aiBaseExactlyFull[uiColumn];
    else if (_iRiding >= 16)
        iBase = g_aiBaseNearlyFull[uiColumn];
    int iBonus = 0;
    if (_iRank < 4)
        iBonus = g_aiBonusTop3[uiColumn];
    else if (_iRank <= 6)
        iBonus = g_aiBonusTop6[uiColumn];
    else if (_iRank <= 10)
        iBonus = g_aiBonusTop10[uiColumn];
    // The sum is not capped: class 29 with 17 riding and rank 2 gives 80 + 100 = 180, which beats
    // any draw up to 100.
    return iBase + iBonus;
}

void GM2_CGameProcess_InscriptionSeason::m_fn_vAnswerRaceRequests()
{
    // Goes through the team-race rows for those in the request state and answers them one at a
    // time in row order.
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    // The answers change the states: the requests are taken first.
    std::vector<std::pair<int, int>> aoRequests;
    DBS_CAccessor oTeam(poDatabase, DYN_team_race_fkIDteam);
    DBS_CAccessor oRace(poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oState(poDatabase, DYN_team_race_fkIDinvitation_state);
    const int iNumRows = oState.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oState.iGet(EROW_Index, i) == GM2_eInvitation_Request)
            aoRequests.emplace_back(oTeam.iGet(EROW_Index, i), oRace.iGet(EROW_Index, i));
    // The ranks are computed here as well, so the answers do not depend on the caller having done
    // it.
    RegFire2(fn_poEvent_ComputeTeamRanksByDivision(), "score_i_UCI", "rank_i_UCI");
    for (const auto& [iTeam, iRace] : aoRequests)
        m_fn_vAnswerRaceRequest(iTeam, iRace);
}

// Settles one request in two stages: first whether the team is eligible, then whether there is a
// place. An eligible team facing a full race takes the place of a weak computer team, so the
// number of riding teams does not grow.
void GM2_CGameProcess_InscriptionSeason::m_fn_vAnswerRaceRequest(int _iTeam, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    DBS_CAccessor oTeamCountry(poDatabase, DYN_team_fkIDcountry);
    DBS_CAccessor oRaceCountry(poDatabase, STA_race_fkIDcountry);
    if (!VZ_CHECK(oTeamCountry.IsKey(_iTeam) && oRaceCountry.IsKey(_iRace),
                  Basic_fnFormat("request of team %d for race %d: no such team or race", _iTeam, _iRace)))
        return;
    const int iDivision = DBS_CAccessor(poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, _iTeam);
    const int iRank = DBS_CAccessor(poDatabase, DYN_team_rank_i_UCI).iGet(EROW_Key, _iTeam);
    const int iMax = RegFire1(GetMaxTeamsInRace(), _iRace);
    // Within the second division this comes down to being on the race's own team list, which makes
    // the team eligible without a draw.
    const bool bGuaranteed = iDivision == g_iFirstDivision ||
                             DBS_CAccessor(poDatabase, STA_race_gene_li_teams).FindInList(EROW_Key, _iRace, _iTeam) >= 0;
    // Counted anew for each request, so changes made by earlier answers are taken into account.
    const int iRiding = GM2_fnCountRidingTeams(poDatabase, _iRace);

    // A first-division team is eligible at once. A second-division team needs a place on the list,
    // the country of the race or a lucky draw. Teams of other divisions stay ineligible, even when
    // the race lists them.
    bool bEligible = iDivision == g_iFirstDivision;
    if (iDivision == g_iSecondDivision)
    {
        bEligible = bGuaranteed ||
                    oTeamCountry.iGet(EROW_Key, _iTeam) == oRaceCountry.iGet(EROW_Key, _iRace);
        if (!bEligible)
        {
            const int iChance = s_fn_iGetRequestChance(GM2_fnGetRaceClass(poDatabase, _iRace), iRiding, iRank);
            // The comparison is strict: a chance of 30 wins against draws of 0 to 29, and a chance
            // of 0 can never win. The draw is made only for teams that did not qualify otherwise.
            bEligible = iChance > fn_poGetRandom()->m_fn_iGetIntRange(0, 100);
        }
    }

    // An ineligible team is refused here whether or not the race is full, so only an eligible team
    // facing a race at its exact maximum goes on.
    if (iRiding != iMax || !bEligible)
    {
        RegFire3(SetInvitationState(), _iTeam, _iRace, bEligible ? GM2_eInvitation_Invited : GM2_eInvitation_Refused);
        return;
    }

    // The race is full: the request takes the place of one of its weakest computer teams.
    std::vector<std::pair<int, int>> aoComputerTeams; // (UCI score, team)
    // Candidates to leave are riding teams without a user, other than the asking team. The key is
    // checked before the user column is read, since an entry may name a team that has no row.
    DBS_CAccessor oUser(poDatabase, DYN_team_fkIDuser_duplicate);
    DBS_CAccessor oScore(poDatabase, DYN_team_score_i_UCI);
    for (const GM2_SRaceEntry& roEntry : GM2_fnGetRaceEntries(poDatabase, _iRace))
        if (roEntry.m_bRiding && roEntry.m_iTeam != _iTeam && oUser.IsKey(roEntry.m_iTeam) &&
            oUser.iGet(EROW_Key, roEntry.m_iTeam) == 0)
            aoComputerTeams.emplace_back(oScore.iGet(EROW_Key, roEntry.m_iTeam), roEntry.m_iTeam);
    // Lowest score first, so the weakest teams are at the front for the draw; equal scores keep
    // the order of the entries.
    std::stable_sort(aoComputerTeams.begin(), aoComputerTeams.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; });
    // With 12 computer teams the draw is among the 5 weakest, with 3 among those 3. The check
    // below also keeps the modulo from dividing by zero.
    const int iCount = std::min(static_cast<int>(aoComputerTeams.size()), g_iWeakestTeams);
    // Only the players' teams ride: no place can be given up, and the race stays at its maximum.
    if (!VZ_CHECK(iCount > 0, Basic_fnFormat("race %d is full of players' teams: the request of team %d is refused",
                                             _iRace, _iTeam)))
    {
        RegFire3(SetInvitationState(), _iTeam, _iRace, GM2_eInvitation_Refused);
        return;
    }
    const int iLeaving = aoComputerTeams[static_cast<std::size_t>(Basic_fnRand() % iCount)].second;
    // The place is given up before it is filled, so the race does not go over its maximum between
    // the two calls.
    RegFire3(SetInvitationState(), iLeaving, _iRace, GM2_eInvitation_Refused);
    RegFire3(SetInvitationState(), _iTeam, _iRace, GM2_eInvitation_Invited);
}

// ---- The calendar -----------------------------------------------------------------------------

void GM2_CGameProcess_InscriptionSeason::m_fn_vGrandTourInscriptions(const SystemTime& _roDate)
{
    DBS_CAccessor oRaceKey(GM2_fnGetDatabase(), STA_race_IDrace);
    for (const SGrandTour& roTour : g_aoGrandTours)
    {
        // The dates are compared first, so on most days no race key is looked up.
        const bool bOpening = fnIsOn(_roDate, roTour.m_oOpening);
        const bool bProposals = fnIsOn(_roDate, roTour.m_oProposals);
        const bool bFinalChoice = fnIsOn(_roDate, roTour.m_oFinalChoice);
        if (!bOpening && !bProposals && !bFinalChoice)
            continue;
        // A game without the race (a database of other races) has nothing to open or choose:
        // no row is made for it.
        if (!oRaceKey.IsKey(roTour.m_iRace))
            continue;
        if (bOpening)
            m_fn_vOpenInscriptions(roTour.m_iRace);
        if (bProposals)
            m_fn_vProposeWildcards(roTour.m_iRace);
        // The scoring method is handed over as a member pointer: grand tours and other wildcard
        // races share the closing step but rank the candidates by different scores.
        if (bFinalChoice)
            m_fn_vCloseInscriptions(roTour.m_iRace, &GM2_CGameProcess_InscriptionSeason::m_fn_iGetGrandTourWildcardScore);
    }
}

void GM2_CGameProcess_InscriptionSeason::m_fn_vWildcardRaceInscriptions(const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    // The date is kept beside the key so that the races can be handled from the earliest first
    // stage to the latest.
    std::vector<std::pair<int, int>> aoRaces; // (first-stage date, race)
    DBS_CAccessor oRaceKey(poDatabase, STA_race_IDrace);
    const int iNumRaces = oRaceKey.GetNumRows();
    for (int i = 0; i < iNumRaces; ++i)
    {
        const int iRace = oRaceKey.GetRow(i, EROW_Index, EROW_Key);
        if (GM2_fnGetRaceClassValue(poDatabase, iRace, STA_UCI_class_fkIDtype_invitation) == g_iWildcards)
            aoRaces.emplace_back(fnGetFirstStageDate(poDatabase, i), iRace);
    }
    std::stable_sort(aoRaces.begin(), aoRaces.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; });
    // The steps count back from the first stage. A race starting on 29 June opens on 25 May, gets
    // its proposals on 1 June and its final choice on 15 June.
    const int iOpening = fnDaysAfter(_roDate, g_iOpeningDays);
    const int iProposals = fnDaysAfter(_roDate, g_iProposalDays);
    const int iFinalChoice = fnDaysAfter(_roDate, g_iFinalChoiceDays);
    for (const auto& [iDate, iRace] : aoRaces)
    {
        // Dates must be equal to the second, so the processed date needs the same time of day as
        // the stage dates. A step runs only when its own day is processed; it is not caught up
        // later.
        if (iDate == iOpening)
            m_fn_vOpenInscriptions(iRace);
        if (iDate == iProposals)
            m_fn_vProposeWildcards(iRace);
        if (iDate == iFinalChoice)
            m_fn_vCloseInscriptions(iRace, &GM2_CGameProcess_InscriptionSeason::m_fn_iGetWildcardScore);
    }
}

void GM2_CGameProcess_InscriptionSeason::m_fn_vClosedRaceInscriptions(const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    // Both ends of the window are excluded. A first stage exactly 30 days ahead waits for the next
    // day's run, and one exactly a day old is left out, while one on the processed date itself is
    // still taken.
    const int iFrom = _roDate.m_fn_iGetTime() - g_iSecondsPerDay;
    const int iTo = fnDaysAfter(_roDate, g_iClosedListDays);
    // The races are gathered first because inscribing them writes the same done column that this
    // loop reads.
    std::vector<int> aiRaces;
    DBS_CAccessor oDone(poDatabase, STA_race_gene_b_inscriptionsdone);
    const int iNumRaces = oDone.GetNumRows();
    for (int i = 0; i < iNumRaces; ++i)
    {
        const int iRace = oDone.GetRow(i, EROW_Index, EROW_Key);
        const int iDate = fnGetFirstStageDate(poDatabase, i);
        if (oDone.iGet(EROW_Index, i) == 0 && iDate > iFrom && iDate < iTo &&
            GM2_fnGetRaceClassValue(poDatabase, iRace, STA_UCI_class_fkIDtype_invitation) == g_iClosedList)
            aiRaces.push_back(iRace);
    }
    for (int iRace : aiRaces)
        m_fn_vInscribeListedTeams(iRace);
}

// Gives the final states of a race with a closed list: every user team is first marked as left
// out, then each listed team is invited.
void GM2_CGameProcess_InscriptionSeason::m_fn_vInscribeListedTeams(int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // An empty mask keeps no state, so all user teams except national ones are reset. This must
    // come before the invitations, or listed user teams would lose theirs.
    m_fn_vSetUserTeamsState(_iRace, GM2_eInvitation_LeftOutOfClosedList, 0);
    DBS_CAccessor oList(poDatabase, STA_race_gene_li_teams);
    const int iListSize = oList.GetListSize(EROW_Key, _iRace);
    // The assertion expects at least 8 listed teams.
    VZ_ASSERT(iListSize > 7, Basic_fnFormat("not enough teams in race!!! (race %d lists %d)", _iRace, iListSize));
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    for (int i = 0; i < iListSize; ++i)
    {
        const int iTeam = oList.iListGet(EROW_Key, _iRace, i);
        // A listed key without a team row is reported and passed over, and the other teams are
        // still invited.
        if (VZ_CHECK(oTeamKey.IsKey(iTeam), Basic_fnFormat("race %d lists team %d, which the game does not have", _iRace, iTeam)))
            RegFire3(SetInvitationState(), iTeam, _iRace, GM2_eInvitation_Invited);
    }
    // Set last. From then on the race is skipped both here and by the daily offer to preselected
    // human teams.
    DBS_CAccessor(poDatabase, STA_race_gene_b_inscriptionsdone).iSet(EROW_Key, _iRace, 1);
}

// Lets the user teams ask for a wildcard and tells the human teams so. Teams already invited as
// pro-tour teams keep that state and get no news, as they have nothing to ask for.
void GM2_CGameProcess_InscriptionSeason::m_fn_vOpenInscriptions(int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    m_fn_vSetUserTeamsState(_iRace, GM2_eInvitation_MayAskWildcard, GM2_fnStateMask(GM2_eInvitation_ProTour));
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    const int iNumTeams = oTeamKey.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oTeamKey.GetRow(i, EROW_Index, EROW_Key);
        if (fn_bIsHumanTeam(iTeam) && RegFire2(GetInvitationState(), iTeam, _iRace) != GM2_eInvitation_ProTour)
            m_fn_vSendTeamNews(_iRace, iTeam, g_iOpeningText, g_iOpeningObject, g_iOpeningFlag);
    }
    GM2_fnSynchronize(poDatabase);
}

// Gives the state to every club team that has a user, except those whose present state is in the
// keep mask. National teams are never touched.
void GM2_CGameProcess_InscriptionSeason::m_fn_vSetUserTeamsState(int _iRace, int _iState, std::uint32_t _uiKeepMask)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oUser(poDatabase, DYN_team_fkIDuser_duplicate);
    DBS_CAccessor oNational(poDatabase, DYN_team_gene_b_national);
    const int iNumTeams = oUser.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        if (oUser.iGet(EROW_Index, i) == 0 || oNational.iGet(EROW_Index, i) != 0)
            continue;
        const int iTeam = oUser.GetRow(i, EROW_Index, EROW_Key);
        const int iState = RegFire2(GetInvitationState(), iTeam, _iRace);
        // States below 1 are replaced whatever the mask says, and the order of the tests keeps a
        // negative state out of the mask test. With the pro-tour mask, a request or a refusal is
        // replaced too.
        if (iState < 1 || !GM2_fnIsStateInMask(iState, _uiKeepMask))
            RegFire3(SetInvitationState(), iTeam, _iRace, _iState);
    }
}

// ---- News -------------------------------------------------------------------------------------

bool GM2_CGameProcess_InscriptionSeason::fn_bIsHumanTeam(int _iTeam)
{
    // A key without a team row gives false, so callers may ask about any key.
    DBS_CAccessor oHuman(GM2_fnGetDatabase(), DYN_team_fkIDuser);
    return oHuman.IsKey(_iTeam) && oHuman.iGet(EROW_Key, _iTeam) != 0;
}

void GM2_CGameProcess_InscriptionSeason::m_fn_vSendTeamNews(int _iRace, int _iTeam, int _iText, int _iObject, int _iFlag)
{
    VZ_ASSERT(fn_bIsHumanTeam(_iTeam), Basic_fnFormat("sending news to CPU team! (team %d)", _iTeam));
    // The news has to be created first: the calls below attach the team, the race and the sender
    // to the number it returns.
    const int iNews = RegFire4(CreateNews(), g_iNewsType, _iText, _iObject, _iFlag);
    RegFire2(SetNewsTeam(), iNews, _iTeam);
    RegFire2(SetNewsRace(), iNews, _iRace);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, _iTeam);
    RegFire3(SetNewsSender(), iNews, g_iSenderRace, _iRace);
}

// Collects the teams of a race whose state is in the mask and publishes them as a single news
// item, with the race as its sender.
void GM2_CGameProcess_InscriptionSeason::m_fn_vPublishTeamList(int _iRace, std::uint32_t _uiStateMask, int _iText,
                                                               int _iObject)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const std::vector<GM2_SRaceEntry> aoEntries = GM2_fnGetRaceEntries(poDatabase, _iRace);
    std::vector<int> aiTeams;
    // State by state, each in row order.
    for (int iState = 0; iState < 32; ++iState)
    {
        if (!GM2_fnIsStateInMask(iState, _uiStateMask))
            continue;
        // Teams beyond the limit are dropped without a report; since the lower states are
        // collected first, the highest ones lose out.
        for (const GM2_SRaceEntry& roEntry : aoEntries)
            if (roEntry.m_iState == iState && static_cast<int>(aiTeams.size()) < g_iMaxListedTeams)
                aiTeams.push_back(roEntry.m_iTeam);
    }
    // A list of no team is no news: its sentence would name nobody.
    if (aiTeams.empty())
        return;
    const int iNews = RegFire4(CreateNews(), g_iNewsType, _iText, _iObject, 1);
    // The pointer leads into a local vector that is gone when this method returns, so the count
    // must go with it and the list must be read during the call.
    RegFire3(SetNewsIntList(), iNews, aiTeams.data(), static_cast<int>(aiTeams.size()));
    RegFire2(SetNewsRace(), iNews, _iRace);
    RegFire3(SetNewsSender(), iNews, g_iSenderRace, _iRace);
}
