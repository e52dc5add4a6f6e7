// GM2_CGameProcess_SimulatorEngine ("Simulator Engine"): the races' status rows for the quick
// simulation.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_SimulatorEngine : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_SimulatorEngine();

    void m_fn_vOnPrepareRace(int _iRace, int _iStage);
    void m_fn_vOnPrepareStage(int _iStage);
    void m_fn_vOnEndStage(int _iStage);
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);

private:
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oEndStageSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
};
