// GM2_CGameProcess_SimulatorEngine ("Simulator Engine"): keeps the race status table, from
// which a race (in 3D or quick) reads each rider's status and orders, in step with the
// calendar. A race's preparation makes the places of every team that rides it and has their
// default statuses and orders written; a stage's preparation redoes them for the teams that
// lost a rider; the race's last stage marks its rows, and the next day turn deletes them.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_SimulatorEngine : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_SimulatorEngine();

    // Each team with a rider entered in the race (in a career game only the human players'
    // teams) gets the race's number of places per team. A race that has rows already is left
    // alone, with a report.
    void m_fn_vOnPrepareRace(int _iRace, int _iStage);
    // The teams of which a placed rider has left the race get their places redone with the
    // riders they have left.
    void m_fn_vOnPrepareStage(int _iStage);
    // After the race's last stage its rows are marked as over.
    void m_fn_vOnEndStage(int _iStage);
    // The rows of the races that are over go.
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);

private:
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oEndStageSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
};
