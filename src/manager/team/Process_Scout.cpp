// The stand-in of the "Scout" process: handlers that log their start and end.
#include "manager/team/Process_Scout.h"

GM2_CGameProcess_Scout::GM2_CGameProcess_Scout()
{
    m_fn_vSetName("Scout");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
}

void GM2_CGameProcess_Scout::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
