// The stand-in of the "Classic Roster" process: handlers that log their start and end.
#include "manager/season/Process_RosterClassic.h"

GM2_CGameProcess_RosterClassic::GM2_CGameProcess_RosterClassic()
{
    m_fn_vSetName("Classic Roster");
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
}

void GM2_CGameProcess_RosterClassic::m_fn_vOnPrepareRace(int, int)
{
    m_fn_vLogStartAndEnd();
}
