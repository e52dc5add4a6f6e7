// The stand-in of the "Random Init" process: handlers that log their start and end.
#include "manager/results/Process_CyclistRandomInit.h"

GM2_CGameProcess_CyclistRandomInit::GM2_CGameProcess_CyclistRandomInit()
{
    m_fn_vSetName("Random Init");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_CyclistRandomInit::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
