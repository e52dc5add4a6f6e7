// The stand-in of the "Sponsor" process: handlers that log their start and end.
#include "manager/team/Process_Sponsor.h"

GM2_CGameProcess_Sponsor::GM2_CGameProcess_Sponsor()
{
    m_fn_vSetName("Sponsor");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
}

void GM2_CGameProcess_Sponsor::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Sponsor::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Sponsor::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
