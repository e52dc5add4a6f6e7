// The stand-in of the "Young Riders" process: handlers that log their start and end.
#include "manager/results/Process_YoungRiders.h"

GM2_CGameProcess_YoungRiders::GM2_CGameProcess_YoungRiders()
{
    m_fn_vSetName("Young Riders");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
}

void GM2_CGameProcess_YoungRiders::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_YoungRiders::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
