// The stand-in of the "Program Leader" process: handlers that log their start and end.
#include "manager/season/Process_ProgramLeader.h"

// Ties four events to four handlers: the day, month and year turns, which pass a date, and the
// making of programmes, which passes none. Each handler only writes its log lines, so running the
// process leaves the leaders' data as it was.
GM2_CGameProcess_ProgramLeader::GM2_CGameProcess_ProgramLeader()
{
    m_fn_vSetName("Program Leader");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oMakeProgramsAtDateSlot, m_fn_vMakeProgramsAtDate);
}

void GM2_CGameProcess_ProgramLeader::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ProgramLeader::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ProgramLeader::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ProgramLeader::m_fn_vMakeProgramsAtDate()
{
    m_fn_vLogStartAndEnd();
}
