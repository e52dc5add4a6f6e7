// The "Simulator Engine" process: the race status rows of the races being ridden, made when a
// race is prepared, redone when a team loses a rider, and removed the day after the race ends.
#include "manager/modes/GameProcess_SimulatorEngine.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ServiceSupport.h"
#include "race/quicksim/SimulationStatus.h"

#include <set>
#include <vector>

namespace {

// The riders of the team entered in the race, in table order.
std::vector<int> fnGetTeamRiders(DBS_CDatabaseData* _poDatabase, int _iRace, int _iTeam)
{
    // Both columns belong to the rider table, so one index reads the race and the team of the same
    // rider.
    DBS_CAccessor oRace(_poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    std::vector<int> aiRiders;
    const int iNumRows = oRace.GetNumRows();
    // Scans the whole table and turns each matching index into the rider's key, since callers need
    // keys that stay meaningful outside this loop. A team with nobody in the race gives an empty
    // list.
    for (int i = 0; i < iNumRows; ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace && oTeam.iGet(EROW_Index, i) == _iTeam)
            aiRiders.push_back(oRace.GetRow(i, EROW_Index, EROW_Key));
    return aiRiders;
}

} // namespace

// The name and the handler names are what the game managers' schedules use to reach this process.
// Changing "Simulator Engine" here without changing their entries would cut it off from its turns.
GM2_CGameProcess_SimulatorEngine::GM2_CGameProcess_SimulatorEngine()
{
    m_fn_vSetName("Simulator Engine");
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
}

// Creates one status row per team and place, then lets SimulationDefaultStatusAndOrders set up
// each team with its riders. Only the race matters; the second argument is unused.
void GM2_CGameProcess_SimulatorEngine::m_fn_vOnPrepareRace(int _iRace, int)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to prepare the race status in"))
        return;
    const bool bCareer = RegFire0(fn_poEvent_GetGameMode()) == GM2_eGameMode_Career;

    DBS_CAccessor oStatusRace(poDatabase, DYN_race_status_fkIDrace);
    // A negative result means the race has no status row yet. Going on with rows present would
    // double the places: a team with 8 would end up with 16.
    const int iFound = oStatusRace.iFind(EROW_Index, _iRace, 0);
    if (iFound >= 0)
    {
        // The race is prepared once, on its first stage: its places stand already.
        VZ_REPORT("iFound <= 0", "Dis donc, on passerait pas 3 fois par PrepareRace par hasard ???");
        m_fn_vLogEnd();
        return;
    }

    // The teams in ascending order, each once.
    std::set<int> oTeams;
    // Teams are gathered from the riders entered, so a team without a rider in the race gets no
    // places. Riders of teams 5, 3 and 5 give the set 3, 5.
    DBS_CAccessor oRace(poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    const int iNumCyclists = oRace.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        if (oRace.iGet(EROW_Index, i) != _iRace)
            continue;
        const int iTeam = oTeam.iGet(EROW_Index, i);
        // In a career only teams run by a human get status rows; in the other modes every team
        // entered does. The mode is tested first, so the signal is fired only in a career.
        if (!bCareer || RegFire1(fn_poEvent_IsHumanTeam(), iTeam) != 0)
            oTeams.insert(iTeam);
    }

    const int iPlaces = DBS_CAccessor(poDatabase, STA_race_gene_i_riders_per_team).iGet(EROW_Key, _iRace);
    DBS_CTable* poOrders = poDatabase->GetTable(STA_simulate_order);
    // Without an order table the count is 0 and each place gets an empty order list.
    const int iNumOrders = poOrders != nullptr ? poOrders->GetNumRows() : 0;
    DBS_CAccessor oKey(poDatabase, DYN_race_status_ID);
    DBS_CAccessor oOver(poDatabase, DYN_race_status_gene_i_race_over);
    DBS_CAccessor oOrders(poDatabase, DYN_race_status_gene_li_orders);
    DBS_CAccessor oStatusTeam(poDatabase, DYN_race_status_fkIDteam);
    for (int iTeam : oTeams)
    {
        // Rows are made for places, not for riders: 3 teams with 8 places give 24 rows, even if a
        // team entered only 7 riders.
        for (int iPlace = 0; iPlace < iPlaces; ++iPlace)
        {
            const int iRow = oKey.AddRow(EROW_Key, 0);
            oStatusRace.iSet(EROW_Key, iRow, _iRace);
            oOver.iSet(EROW_Key, iRow, 0);
            oOrders.SetListSize(EROW_Key, iRow, iNumOrders);
            oStatusTeam.iSet(EROW_Key, iRow, iTeam);
        }
        // Called once the team's rows exist, because it works on the places just added.
        SimulationDefaultStatusAndOrders(_iRace, iTeam, fnGetTeamRiders(poDatabase, _iRace, iTeam), poDatabase);
    }
    GM2_fnSynchronize(poDatabase);
    m_fn_vLogEnd();
}

// Redoes only the teams that lost a rider, so the others keep their status and orders. No
// human-team test is needed here: the teams come from rows that m_fn_vOnPrepareRace already
// filtered.
void GM2_CGameProcess_SimulatorEngine::m_fn_vOnPrepareStage(int _iStage)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to prepare the stage's race status in"))
        return;
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);

    DBS_CAccessor oStatusRace(poDatabase, DYN_race_status_fkIDrace);
    DBS_CAccessor oStatusCyclist(poDatabase, DYN_race_status_fkIDcyclist);
    DBS_CAccessor oCyclistRace(poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oCyclistTeam(poDatabase, DYN_cyclist_fkIDteam);
    const int iNumRows = oStatusRace.GetNumRows();
    // The teams of the riders who have left the race since their places were given.
    std::set<int> oTeams;
    for (int i = 0; i < iNumRows; ++i)
    {
        const int iCyclist = oStatusCyclist.iGet(EROW_Index, i);
        // A rider key of 0 marks a place without a rider and is skipped before it can be used for
        // a lookup. A rider who still holds a place but whose own race is 0 has left.
        if (oStatusRace.iGet(EROW_Index, i) == iRace && iCyclist != 0 && oCyclistRace.iGet(EROW_Key, iCyclist) == 0)
            oTeams.insert(oCyclistTeam.iGet(EROW_Key, iCyclist));
    }
    // Runs after the scan is complete, so redoing one team cannot disturb the search for the
    // others. If riders 11, 12 and 13 hold places and 12 has left, the team is redone with 11 and
    // 13.
    for (int iTeam : oTeams)
    {
        std::vector<int> aiRiders;
        for (int i = 0; i < iNumRows; ++i)
        {
            const int iCyclist = oStatusCyclist.iGet(EROW_Index, i);
            if (oStatusRace.iGet(EROW_Index, i) == iRace && iCyclist != 0 &&
                oCyclistTeam.iGet(EROW_Key, iCyclist) == iTeam && oCyclistRace.iGet(EROW_Key, iCyclist) == iRace)
                aiRiders.push_back(iCyclist);
        }
        SimulationDefaultStatusAndOrders(iRace, iTeam, aiRiders, poDatabase);
    }
    m_fn_vLogEnd();
}

// Only marks the rows; they stay readable for the rest of the turn and are deleted by
// m_fn_vOnDayTurn.
void GM2_CGameProcess_SimulatorEngine::m_fn_vOnEndStage(int _iStage)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to end the race status in"))
        return;
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    // After any stage but the race's last, the rows must survive for the next one.
    if (DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) == _iStage)
    {
        DBS_CAccessor oStatusRace(poDatabase, DYN_race_status_fkIDrace);
        DBS_CAccessor oOver(poDatabase, DYN_race_status_gene_i_race_over);
        const int iNumRows = oStatusRace.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
            if (oStatusRace.iGet(EROW_Index, i) == iRace)
                oOver.iSet(EROW_Index, i, 1);
    }
    m_fn_vLogEnd();
}

// Removes the rows of every finished race, whichever it was; rows still at 0 belong to races under
// way and stay. The date is not used.
void GM2_CGameProcess_SimulatorEngine::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to clear the race status in"))
        return;
    DBS_CAccessor oOver(poDatabase, DYN_race_status_gene_i_race_over);
    const int iNumRows = oOver.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oOver.iGet(EROW_Index, i) == 1)
            oOver.DeleteRow(i, EROW_Index);
    // The loop walks indexes against a row count read beforehand, so the removal is completed
    // here, after it. Closing the gaps during the loop would shift the rows and make it skip some.
    oOver.DeleteNow();
    m_fn_vLogEnd();
}
