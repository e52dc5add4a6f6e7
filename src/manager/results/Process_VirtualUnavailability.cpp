// The stand-in of the "Virtual Unavailability" process: handlers that log their start and end.
#include "manager/results/Process_VirtualUnavailability.h"

// Names the process and binds handlers for the start, the stage results and the year turn. None of
// them touches its arguments or any member, so no days of absence are set or cleared, and the
// handlers may run in any order.
GM2_CGameProcess_VirtualUnavailability::GM2_CGameProcess_VirtualUnavailability()
{
    m_fn_vSetName("Virtual Unavailability");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
}

void GM2_CGameProcess_VirtualUnavailability::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_VirtualUnavailability::m_fn_vOnEndStageResults(int, const IRS2_CSprintList*, int,
                                                                     const GM2_CBonusSprint*)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_VirtualUnavailability::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
