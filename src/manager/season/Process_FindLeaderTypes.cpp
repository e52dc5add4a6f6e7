// The stand-in of the "Find Leader Types" process: handlers that log their start and end.
#include "manager/season/Process_FindLeaderTypes.h"

GM2_CGameProcess_FindLeaderTypes::GM2_CGameProcess_FindLeaderTypes()
{
    m_fn_vSetName("Find Leader Types");
    GM2_BIND_HANDLER(m_oInitOrInitBeforeTeamSelectedSlot, m_fn_vOnInitOrInitBeforeTeamSelected);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

void GM2_CGameProcess_FindLeaderTypes::m_fn_vOnInitOrInitBeforeTeamSelected()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FindLeaderTypes::m_fn_vOnInterSeason()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FindLeaderTypes::m_fn_vAssignLeaderTypes()
{
    m_fn_vLogStartAndEnd();
}
