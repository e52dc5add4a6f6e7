// The stand-in of the "Transfer_IA" process: handlers that log their start and end.
#include "manager/transfer/Process_Transfer_IA.h"

// Each turn signal has its own slot and its own handler, so a handler left out of this list would
// never be reached through its slot.
GM2_CGameProcess_Transfer_IA::GM2_CGameProcess_Transfer_IA()
{
    m_fn_vSetName("Transfer_IA");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

// The date stays unnamed because the body does not read it; the year and month handlers do the
// same.
void GM2_CGameProcess_Transfer_IA::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Transfer_IA::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Transfer_IA::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Transfer_IA::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Transfer_IA::m_fn_vOnInterSeason()
{
    m_fn_vLogStartAndEnd();
}
