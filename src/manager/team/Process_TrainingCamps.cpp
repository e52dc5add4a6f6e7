// The stand-in of the "Training Camps" process: handlers that log their start and end.
#include "manager/team/Process_TrainingCamps.h"

GM2_CGameProcess_TrainingCamps::GM2_CGameProcess_TrainingCamps()
{
    m_fn_vSetName("Training Camps");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
}

void GM2_CGameProcess_TrainingCamps::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
