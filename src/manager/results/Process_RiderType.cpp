// The stand-in of the "Rider Type" process: handlers that log their start and end.
#include "manager/results/Process_RiderType.h"

GM2_CGameProcess_RiderType::GM2_CGameProcess_RiderType()
{
    m_fn_vSetName("Rider Type");
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInitOrInterSeasonSlot, m_fn_vOnInitOrInterSeason);
}

void GM2_CGameProcess_RiderType::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_RiderType::m_fn_vOnInitOrInterSeason()
{
    m_fn_vLogStartAndEnd();
}
