// The race game: its processes, their schedule and the choice of the race.
#include "manager/modes/GameManager_Race.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/modes/ProcessHooks.h"
#include "manager/modes/GameProcess_SimulatorEngine.h"
#include "manager/results/evolution/GameProcess_ComputeRecup.h"
#include "manager/results/evolution/GameProcess_FormeRaceSeason.h"
#include "manager/results/evolution/GameProcess_InitMoral.h"
#include "manager/results/evolution/GameProcess_Injuries.h"
#include "manager/results/evolution/GameProcess_RandomWeather.h"
#include "manager/results/evolution/GameProcess_RiderType.h"
#include "manager/results/evolution/GameProcess_SeasonQuality.h"
#include "manager/results/results/GameProcess_UpdateCyclistRace.h"
#include "manager/season/GameProcess_FindLeaderTypes.h"
#include "manager/season/GameProcess_GiveDossard.h"
#include "manager/season/GameProcess_PrepareTeamsForStage.h"
#include "manager/season/GameProcess_RosterRace.h"
#include "manager/team/GameProcess_EquipmentSelection.h"
#include "manager/team/GameProcess_Finance.h"
#include "manager/team/GameProcess_TeamManager.h"
#include "manager/transfer/GameProcess_Transfer_IA.h"

namespace {

// Sets up a game around a single race and waits for the player to choose it. The constructor makes
// the processes, ties the turns to their handlers through g_aoSchedule and leaves no stage flagged
// playable. The answer comes in through the SelectRace signal to m_fn_vSelectRace, which flags the
// race's stages, refreshes the first and last stage, sets the start date and only then
// initialises. The playable flags are the state both sides share: the selection writes them and
// m_fn_bIsStagePlayable reads them. The schedule refers to processes and handlers by text, so a
// renamed process or handler needs its entries changed too.
constexpr int g_iMaxTeamsInRace = 20;

// The processes, in the order they are made.
const GM2_tdfnNewProcess g_apfnProcesses[] = {
    &GM2_fnNewProcess<GM2_CGameProcess_RandomWeather>,
    &GM2_fnNewProcess<GM2_CGameProcess_RosterRace>,
    &GM2_fnNewProcess<GM2_CGameProcess_FindLeaderTypes>,
    &GM2_fnNewProcess<GM2_CGameProcess_ComputeRecup>,
    &GM2_fnNewProcess<GM2_CGameProcess_FormeRaceSeason>,
    &GM2_fnNewProcess<GM2_CGameProcess_PrepareTeamsForStage>,
    &GM2_fnNewProcess<GM2_CGameProcess_UpdateCyclistRace>,
    &GM2_fnNewProcess<GM2_CGameProcess_EquipmentSelection>,
    &GM2_fnNewProcess<GM2_CGameProcess_TeamManager>,
    &GM2_fnNewProcess<GM2_CGameProcess_Injuries>,
    &GM2_fnNewProcess<GM2_CGameProcess_GiveDossard>,
    &GM2_fnNewProcess<GM2_CGameProcess_SimulatorEngine>,
    &GM2_fnNewProcess<GM2_CGameProcess_RiderType>,
    &GM2_fnNewProcess<GM2_CGameProcess_InitMoral>,
    &GM2_fnNewProcess<GM2_CGameProcess_Finance>,
    &GM2_fnNewProcess<GM2_CGameProcess_SeasonQuality>,
    &GM2_fnNewProcess<GM2_CGameProcess_Transfer_IA>,
};
// The order they are listed in: "Give Dossards" first.
const int g_aiAppendOrder[] = {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16};

// The schedule: each turn runs its handlers in this order. Of the seasonal turns only the
// inter-season runs anything.
const GM2_SScheduleEntry g_aoSchedule[] = {
    {GM2_eTurn_Init, "Init Moral", "m_fn_vOnInit"},
    {GM2_eTurn_Init, "Find Leader Types", "m_fn_vOnInitOrInitBeforeTeamSelected"},
    {GM2_eTurn_Init, "Forme Race-Season", "m_fn_vOnInitOrInterSeason"},
    {GM2_eTurn_Init, "Rider Type", "m_fn_vOnInitOrInterSeason"},
    {GM2_eTurn_Init, "Finance", "m_fn_vOnInit"},
    {GM2_eTurn_Init, "Season Quality", "m_fn_vOnInit"},
    {GM2_eTurn_Init, "Transfer_IA", "m_fn_vOnInit"},

    {GM2_eTurn_InterSeason, "Forme Race-Season", "m_fn_vOnInitOrInterSeason"},

    {GM2_eTurn_PrepareRace, "Race Roster", "m_fn_vOnPrepareRace"},
    {GM2_eTurn_PrepareRace, "Update Cyclist Race", "m_fn_vOnPrepareRace"},
    {GM2_eTurn_PrepareRace, "Simulator Engine", "m_fn_vOnPrepareRace"},

    {GM2_eTurn_PrepareStage, "Random Weather", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Prepare Teams For Stage", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Update Cyclist Race", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Simulator Engine", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Select Equipment", "m_fn_vOnPrepareStage"},

    {GM2_eTurn_PreStage, "Update Cyclist Race", "m_fn_vOnPreStage"},
    {GM2_eTurn_PreStage, "Classification", "m_fn_vOnPreStage"},

    {GM2_eTurn_PreRace, "Update Cyclist Race", "m_fn_vOnPreRace"},
    {GM2_eTurn_PreRace, "Classification", "m_fn_vOnPreRace"},
    {GM2_eTurn_PreRace, "Give Dossards", "m_fn_vOnPreRace"},

    {GM2_eTurn_EndStageResults, "Classification", "m_fn_vOnEndStageResults"},

    {GM2_eTurn_EndStage, "Compute Recuperation", "m_fn_vOnEndStage"},
    {GM2_eTurn_EndStage, "Simulator Engine", "m_fn_vOnEndStage"},
    {GM2_eTurn_EndStage, "Prepare Teams For Stage", "m_fn_vOnEndStage"},

    {GM2_eTurn_DayTurn, "Update Cyclist Race", "m_fn_vOnDayTurn"},
};

} // namespace

GM2_CGameManager_Race::GM2_CGameManager_Race(DBS_CDatabaseData* _poDatabase)
    : GM2_CGameManager_Abstract(_poDatabase, GM2_fnGetProcessHooks())
{
    m_bFollowStageDates = 1;
    // The second array holds indexes into the first: its leading 10 picks
    // GM2_CGameProcess_GiveDossard, the eleventh process made. Inserting or removing a process
    // shifts these indexes, so both arrays must change together and each index from 0 to 16 must
    // appear once.
    m_fn_vCreateProcesses(g_apfnProcesses, g_aiAppendOrder);
    // Flags left in the database by an earlier game would otherwise make stages playable before a
    // race is chosen.
    m_fn_vClearPlayableFlags();
    m_oSelectRaceSlot.m_fn_vBind(this, &GM2_CGameManager_Race::m_fn_vSelectRace);
    // The slot is bound to this object before it is connected, so a SelectRace answer finds its
    // handler ready.
    Reg_fnConnect(SelectRace(), &m_oSelectRaceSlot);
    m_fn_vConnectSchedule(g_aoSchedule, false);
}

// The race number is ignored, so an unknown race gets the same limit as a known one.
int GM2_CGameManager_Race::m_fn_iGetMaxTeamsInRace(int)
{
    return g_iMaxTeamsInRace;
}

int GM2_CGameManager_Race::m_fn_bIsStagePlayable(int _iStage)
{
    return m_fn_bGetPlayableFlag(_iStage);
}

// Works in a fixed order: check, flags, first and last stage, start date, initialisation. Each
// step relies on the ones before it.
void GM2_CGameManager_Race::m_fn_vSelectRace(int _iRace)
{
    DBS_CAccessor oFirstStage(m_poDatabase, STA_race_fkIDfirst_stage);
    // The check comes before the first write, so a refused race leaves the flags and date as they
    // were. Zero and negative numbers are turned down before the key lookup.
    if (!VZ_CHECK(_iRace > 0 && oFirstStage.IsKey(_iRace), Basic_fnFormat("SelectRace: unknown race %d", _iRace)))
        return;
    // Clearing first keeps the stages of a previously selected race from staying playable beside
    // the new ones.
    m_fn_vClearPlayableFlags();
    DBS_CAccessor oStageRace(&m_oStageSubset, STA_stage_fkIDrace);
    DBS_CAccessor oPlayable(&m_oStageSubset, STA_stage_gene_i_playable);
    // Both accessors read the same stage subset, so index i is the same stage in each. If the
    // subset's rows belong to races 7, 7 and 9, selecting race 7 flags rows 0 and 1 and leaves row
    // 2 cleared.
    const int iNumStages = oStageRace.GetNumRows();
    for (int i = 0; i < iNumStages; ++i)
        if (oStageRace.iGet(EROW_Index, i) == _iRace)
            oPlayable.iSet(EROW_Index, i, 1);
    // Must follow the loop, since the first and last stage depend on which stages are now flagged.
    m_fn_vUpdateFirstAndLastStage();
    m_fn_vSelectStartDateOfStage(oFirstStage.iGet(EROW_Key, _iRace));
    Log_fnPrintf("[game manager] init\n");
    // Comes last because the handlers of the initialisation turn need the chosen stages and the
    // start date in place.
    m_fn_vInit();
    Log_fnPrintf("[game manager] selecting race %i done.\n", _iRace);
}
