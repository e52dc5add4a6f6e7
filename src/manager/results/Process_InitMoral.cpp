// The stand-in of the "Init Moral" process: handlers that log their start and end.
#include "manager/results/Process_InitMoral.h"

GM2_CGameProcess_InitMoral::GM2_CGameProcess_InitMoral()
{
    m_fn_vSetName("Init Moral");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_InitMoral::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
