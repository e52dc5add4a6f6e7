// The season game: its processes and their schedule.
#include "manager/modes/GameManager_Season.h"

#include "core/basic/Assert.h"
#include "manager/base/CyclistStates.h"
#include "manager/modes/ProcessHooks.h"
#include "manager/modes/GameProcess_SimulatorEngine.h"
#include "manager/results/evolution/GameProcess_ComputeRecup.h"
#include "manager/results/evolution/GameProcess_FormeRaceSeason.h"
#include "manager/results/evolution/GameProcess_InitMoral.h"
#include "manager/results/evolution/GameProcess_Injuries.h"
#include "manager/results/evolution/GameProcess_RandomWeather.h"
#include "manager/results/evolution/GameProcess_RiderType.h"
#include "manager/results/evolution/GameProcess_SeasonQuality.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "manager/results/results/GameProcess_RacePalmares.h"
#include "manager/results/results/GameProcess_UpdateCyclistRace.h"
#include "manager/season/GameProcess_FindLeaderTypes.h"
#include "manager/season/GameProcess_GiveDossard.h"
#include "manager/season/GameProcess_PrepareTeamsForStage.h"
#include "manager/season/GameProcess_ProgramLeader.h"
#include "manager/season/GameProcess_RosterSeason.h"
#include "manager/team/GameProcess_EquipmentSelection.h"
#include "manager/team/GameProcess_Finance.h"
#include "manager/team/GameProcess_TeamManager.h"
#include "manager/transfer/GameProcess_Transfer_IA.h"

namespace {

// Wires a game in which the whole season runs from the schedule, with no choice of race or stage
// to wait for. The constructor makes the processes, connects them to the turns and then links the
// palmares process directly to the classification, outside the schedule. Programs and rosters are
// built at initialisation and revisited on the month and year turns, while the day turn heals
// riders and updates their race, program and form. The order of entries within a turn is part of
// the behaviour, because later handlers work on what earlier ones left in the database.
constexpr int g_iMaxTeamsInRace = 20;

// The processes, in the order they are made and listed.
const GM2_tdfnNewProcess g_apfnProcesses[] = {
    &GM2_fnNewProcess<GM2_CGameProcess_GiveDossard>,
    &GM2_fnNewProcess<GM2_CGameProcess_RandomWeather>,
    &GM2_fnNewProcess<GM2_CGameProcess_RosterSeason>,
    &GM2_fnNewProcess<GM2_CGameProcess_FormeRaceSeason>,
    &GM2_fnNewProcess<GM2_CGameProcess_FindLeaderTypes>,
    &GM2_fnNewProcess<GM2_CGameProcess_RiderType>,
    &GM2_fnNewProcess<GM2_CGameProcess_ComputeRecup>,
    &GM2_fnNewProcess<GM2_CGameProcess_Injuries>,
    &GM2_fnNewProcess<GM2_CGameProcess_PrepareTeamsForStage>,
    &GM2_fnNewProcess<GM2_CGameProcess_UpdateCyclistRace>,
    &GM2_fnNewProcess<GM2_CGameProcess_EquipmentSelection>,
    &GM2_fnNewProcess<GM2_CGameProcess_ProgramLeader>,
    &GM2_fnNewProcess<GM2_CGameProcess_TeamManager>,
    &GM2_fnNewProcess<GM2_CGameProcess_InitMoral>,
    &GM2_fnNewProcess<GM2_CGameProcess_SimulatorEngine>,
    &GM2_fnNewProcess<GM2_CGameProcess_Finance>,
    &GM2_fnNewProcess<GM2_CGameProcess_SeasonQuality>,
    &GM2_fnNewProcess<GM2_CGameProcess_Transfer_IA>,
    &GM2_fnNewProcess<GM2_CGameProcess_RacePalmares>,
};

// The schedule: each turn runs its handlers in this order. The week turn, the inter-season,
// the end of season and the work before the team is chosen run nothing.
const GM2_SScheduleEntry g_aoSchedule[] = {
    {GM2_eTurn_Init, "Init Moral", "m_fn_vOnInit"},
    {GM2_eTurn_Init, "Forme Race-Season", "m_fn_vOnInit"},
    {GM2_eTurn_Init, "Find Leader Types", "m_fn_vOnInitOrInitBeforeTeamSelected"},
    {GM2_eTurn_Init, "Rider Type", "m_fn_vOnInitOrInterSeason"},
    {GM2_eTurn_Init, "Program Leader", "m_fn_vMakeProgramsAtDate"},
    {GM2_eTurn_Init, "Season Roster", "m_fn_vOnInit"},
    {GM2_eTurn_Init, "Finance", "m_fn_vOnInit"},
    {GM2_eTurn_Init, "Season Quality", "m_fn_vOnInit"},
    {GM2_eTurn_Init, "Transfer_IA", "m_fn_vOnInit"},

    {GM2_eTurn_PrepareRace, "Season Roster", "m_fn_vOnPrepareRace"},
    {GM2_eTurn_PrepareRace, "Update Cyclist Race", "m_fn_vOnPrepareRace"},
    {GM2_eTurn_PrepareRace, "Simulator Engine", "m_fn_vOnPrepareRace"},

    {GM2_eTurn_PrepareStage, "Random Weather", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Prepare Teams For Stage", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Update Cyclist Race", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Simulator Engine", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Select Equipment", "m_fn_vOnPrepareStage"},

    {GM2_eTurn_PreStage, "Update Cyclist Race", "m_fn_vOnPreStage"},
    {GM2_eTurn_PreStage, "Classification", "m_fn_vOnPreStage"},

    // The classification first here, unlike the other modes.
    {GM2_eTurn_PreRace, "Classification", "m_fn_vOnPreRace"},
    {GM2_eTurn_PreRace, "Update Cyclist Race", "m_fn_vOnPreRace"},
    {GM2_eTurn_PreRace, "Give Dossards", "m_fn_vOnPreRace"},

    {GM2_eTurn_EndStageResults, "Classification", "m_fn_vOnEndStageResults"},

    {GM2_eTurn_EndStage, "Simulator Engine", "m_fn_vOnEndStage"},
    {GM2_eTurn_EndStage, "Forme Race-Season", "m_fn_vOnEndStage"},
    {GM2_eTurn_EndStage, "Compute Recuperation", "m_fn_vOnEndStage"},
    {GM2_eTurn_EndStage, "Prepare Teams For Stage", "m_fn_vOnEndStage"},

    // Riders are hurt here only in races (no training): they heal by the day, as in a career.
    {GM2_eTurn_DayTurn, "Injuries", "m_fn_vOnDayTurnHealing"},
    {GM2_eTurn_DayTurn, "Update Cyclist Race", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Program Leader", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Forme Race-Season", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Simulator Engine", "m_fn_vOnDayTurn"},

    {GM2_eTurn_MonthTurn, "Program Leader", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "Season Roster", "m_fn_vOnMonthTurnOrYearTurn"},

    {GM2_eTurn_YearTurn, "Program Leader", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Season Roster", "m_fn_vOnMonthTurnOrYearTurn"},
    {GM2_eTurn_YearTurn, "Forme Race-Season", "m_fn_vOnYearTurn"},
};

} // namespace

// The steps depend on each other: processes must exist before the schedule can name them and
// before m_fn_poGetProcess can look them up for the palmares link.
GM2_CGameManager_Season::GM2_CGameManager_Season(DBS_CDatabaseData* _poDatabase)
    : GM2_CGameManager_Abstract(_poDatabase, GM2_fnGetProcessHooks())
{
    // Makes the calendar jump from stage to stage instead of stopping on each day.
    m_bFollowStageDates = 1;
    // The empty second argument gives no separate listing order, so a process can be added to
    // g_apfnProcesses without renumbering anything, unlike in the race game.
    m_fn_vCreateProcesses(g_apfnProcesses, {});
    // Nothing in this class sets a flag afterwards, and m_fn_bIsStagePlayable is not overridden,
    // so the base rule decides which stages are played.
    m_fn_vClearPlayableFlags();
    // Wherever programs and rosters share a turn (initialisation, month and year), "Program
    // Leader" stands before "Season Roster", so the roster handlers find the programs already
    // made. Keep that order when adding entries.
    m_fn_vConnectSchedule(g_aoSchedule, false);
    // The rolls of honour are written from the final standings the classification announces,
    // as in a career.
    auto* poRacePalmares = dynamic_cast<GM2_CGameProcess_RacePalmares*>(m_fn_poGetProcess("Race Palmares"));
    // "Classification" is not made by g_apfnProcesses, although the schedule names it as well, so
    // this lookup relies on the process having been supplied by the base class. The cast gives
    // null both for an absent process and for one of another type.
    auto* poClassification = dynamic_cast<GM2_CGameProcess_Classification*>(m_fn_poGetProcess("Classification"));
    // Both pointers are tested before either is used. On failure the problem is reported and
    // construction goes on, but no roll of honour is then written from the final standings.
    if (VZ_CHECK(poRacePalmares != nullptr && poClassification != nullptr, "season without its palmares or classification process"))
        poRacePalmares->m_fn_vListenTo(*poClassification);
}

// Replaces the base rule with the shared function that also takes injuries into account. This goes
// with the "Injuries" entry of the day turn: healing changes the injuries, and this update carries
// them into the riders' states.
void GM2_CGameManager_Season::m_fn_vUpdateCyclistStates()
{
    GM2_fnUpdateCyclistStatesWithInjuries(m_poDatabase, 0);
}

// One limit serves the whole season: the argument is unnamed because neither the race nor its
// class changes the answer.
int GM2_CGameManager_Season::m_fn_iGetMaxTeamsInRace(int)
{
    return g_iMaxTeamsInRace;
}
