// The stand-in of the "JournalCareer" process: handlers that log their start and end.
#include "manager/results/Process_JournalCareer.h"

// Names the process and binds its handlers to career start, the day, week and month turns, and
// race preparation. The handlers are independent of each other: each makes the same logging call
// whatever date or race it is given.
GM2_CGameProcess_JournalCareer::GM2_CGameProcess_JournalCareer()
{
    m_fn_vSetName("JournalCareer");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    // The day, week and month handlers share one signature, so it is the names that pair each slot
    // with its handler.
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
}

void GM2_CGameProcess_JournalCareer::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_JournalCareer::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_JournalCareer::m_fn_vOnWeekTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_JournalCareer::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_JournalCareer::m_fn_vOnPrepareRace(int, int)
{
    m_fn_vLogStartAndEnd();
}
