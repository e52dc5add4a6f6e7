// The stand-in of the "Finance" process: handlers that log their start and end.
#include "manager/team/Process_Finance.h"

// The constructor names the process and ties its four handlers to the week, month, inter-season
// and init slots. Whichever slot fires, the handler ignores any date it receives and makes one
// inherited logging call, so no amounts are computed here.
GM2_CGameProcess_Finance::GM2_CGameProcess_Finance()
{
    m_fn_vSetName("Finance");
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_Finance::m_fn_vOnWeekTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Finance::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Finance::m_fn_vOnInterSeason()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Finance::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
