// The "Test And Debug" process: three handlers that do nothing.
#include "manager/base/GameProcess_TestAndDebug.h"

// Gives the process the name the career schedule looks it up by and binds its three handlers to
// their slots, so a rule put in a body runs on that turn.
GM2_CGameProcess_TestAndDebug::GM2_CGameProcess_TestAndDebug()
{
    m_fn_vSetName("Test And Debug");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_TestAndDebug::m_fn_vOnDayTurn(const SystemTime&) {}

void GM2_CGameProcess_TestAndDebug::m_fn_vOnMonthTurn(const SystemTime&) {}

void GM2_CGameProcess_TestAndDebug::m_fn_vOnInit() {}
