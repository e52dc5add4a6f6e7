// The stand-in of the "Race Roster" process: handlers that log their start and end.
#include "manager/season/Process_RosterRace.h"

GM2_CGameProcess_RosterRace::GM2_CGameProcess_RosterRace()
{
    m_fn_vSetName("Race Roster");
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
}

void GM2_CGameProcess_RosterRace::m_fn_vOnPrepareRace(int, int)
{
    m_fn_vLogStartAndEnd();
}
