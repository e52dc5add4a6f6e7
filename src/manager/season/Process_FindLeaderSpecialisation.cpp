// The stand-in of the "Find Leader Specialisation" process: handlers that log their start and end.
#include "manager/season/Process_FindLeaderSpecialisation.h"

GM2_CGameProcess_FindLeaderSpecialisation::GM2_CGameProcess_FindLeaderSpecialisation()
{
    m_fn_vSetName("Find Leader Specialisation");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

void GM2_CGameProcess_FindLeaderSpecialisation::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FindLeaderSpecialisation::m_fn_vOnInterSeason()
{
    m_fn_vLogStartAndEnd();
}
