// The stand-in of the "Compute Recuperation" process: handlers that log their start and end.
#include "manager/results/Process_ComputeRecup.h"

GM2_CGameProcess_ComputeRecup::GM2_CGameProcess_ComputeRecup()
{
    m_fn_vSetName("Compute Recuperation");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
}

void GM2_CGameProcess_ComputeRecup::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ComputeRecup::m_fn_vOnEndStage(int)
{
    m_fn_vLogStartAndEnd();
}
