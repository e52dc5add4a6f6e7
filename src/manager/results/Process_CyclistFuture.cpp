// The stand-in of the "Cyclist Future" process: handlers that log their start and end.
#include "manager/results/Process_CyclistFuture.h"

GM2_CGameProcess_CyclistFuture::GM2_CGameProcess_CyclistFuture()
{
    m_fn_vSetName("Cyclist Future");
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_CyclistFuture::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_CyclistFuture::m_fn_vOnWeekTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_CyclistFuture::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
