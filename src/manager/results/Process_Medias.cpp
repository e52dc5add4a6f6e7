// The stand-in of the "Medias" process: handlers that log their start and end.
#include "manager/results/Process_Medias.h"

// Names the process and binds handlers for the day turn, the year turn, the stage results and the
// start. The sprint list and bonus sprint pointers are never dereferenced, so a null in either has
// no effect on the results handler.
GM2_CGameProcess_Medias::GM2_CGameProcess_Medias()
{
    m_fn_vSetName("Medias");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_Medias::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Medias::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Medias::m_fn_vOnEndStageResults(int, const IRS2_CSprintList*, int, const GM2_CBonusSprint*)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Medias::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
