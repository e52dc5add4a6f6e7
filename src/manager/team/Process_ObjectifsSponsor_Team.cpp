// The stand-in of the nameless process of the sponsor objectives: a handler that logs its
// start and end.
#include "manager/team/Process_ObjectifsSponsor_Team.h"

GM2_CGameProcess_ObjectifsSponsor_Team::GM2_CGameProcess_ObjectifsSponsor_Team()
{
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

void GM2_CGameProcess_ObjectifsSponsor_Team::m_fn_vOnInterSeason()
{
    m_fn_vLogStartAndEnd();
}
