// The stand-in of the "ObjectifsSponsor" process: handlers that log their start and end.
#include "manager/team/Process_ObjectifsSponsor.h"

GM2_CGameProcess_ObjectifsSponsor::GM2_CGameProcess_ObjectifsSponsor()
{
    m_fn_vSetName("ObjectifsSponsor");
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
}

void GM2_CGameProcess_ObjectifsSponsor::m_fn_vOnEndStage(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ObjectifsSponsor::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ObjectifsSponsor::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
