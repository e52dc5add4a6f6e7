// The stand-in of the "Simulator Engine" process: handlers that log their start and end.
#include "manager/modes/Process_SimulatorEngine.h"

// Names the process and ties four handlers to their slots: race preparation, stage preparation,
// stage end and day turn. The handlers leave their arguments unnamed and keep no state between
// calls, so here no status row is made, marked or deleted.
GM2_CGameProcess_SimulatorEngine::GM2_CGameProcess_SimulatorEngine()
{
    m_fn_vSetName("Simulator Engine");
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
}

void GM2_CGameProcess_SimulatorEngine::m_fn_vOnPrepareRace(int, int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_SimulatorEngine::m_fn_vOnPrepareStage(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_SimulatorEngine::m_fn_vOnEndStage(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_SimulatorEngine::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
