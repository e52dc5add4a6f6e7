// The stand-in of the "Inter Season" process: handlers that log their start and end.
#include "manager/season/Process_InterSeason.h"

GM2_CGameProcess_InterSeason::GM2_CGameProcess_InterSeason()
{
    m_fn_vSetName("Inter Season");
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

void GM2_CGameProcess_InterSeason::m_fn_vOnInterSeason()
{
    m_fn_vLogStartAndEnd();
}
