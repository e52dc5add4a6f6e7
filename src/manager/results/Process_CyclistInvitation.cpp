// The stand-in of the "CyclistInvitation" process: handlers that log their start and end.
#include "manager/results/Process_CyclistInvitation.h"

GM2_CGameProcess_CyclistInvitation::GM2_CGameProcess_CyclistInvitation()
{
    m_fn_vSetName("CyclistInvitation");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
}

void GM2_CGameProcess_CyclistInvitation::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_CyclistInvitation::m_fn_vOnEndStageResults(int, const IRS2_CSprintList*, int,
                                                                 const GM2_CBonusSprint*)
{
    m_fn_vLogStartAndEnd();
}
