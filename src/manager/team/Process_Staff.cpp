// The stand-in of the "Staff" process: handlers that log their start and end.
#include "manager/team/Process_Staff.h"

// The constructor names the process and binds one handler each to the day, week, month and init
// slots. Each handler leaves its date unread and passes straight to the inherited logging call, so
// this code keeps no staff state between turns.
GM2_CGameProcess_Staff::GM2_CGameProcess_Staff()
{
    m_fn_vSetName("Staff");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_Staff::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Staff::m_fn_vOnWeekTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Staff::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Staff::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
