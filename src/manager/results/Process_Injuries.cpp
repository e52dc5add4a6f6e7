// The stand-in of the "Injuries" process: handlers that log their start and end.
#include "manager/results/Process_Injuries.h"

GM2_CGameProcess_Injuries::GM2_CGameProcess_Injuries()
{
    m_fn_vSetName("Injuries");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
}

void GM2_CGameProcess_Injuries::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
