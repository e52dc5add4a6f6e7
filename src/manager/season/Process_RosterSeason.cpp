// The stand-in of the "Season Roster" process: handlers that log their start and end.
#include "manager/season/Process_RosterSeason.h"

GM2_CGameProcess_RosterSeason::GM2_CGameProcess_RosterSeason()
{
    m_fn_vSetName("Season Roster");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oMonthTurnOrYearTurnSlot, m_fn_vOnMonthTurnOrYearTurn);
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
}

void GM2_CGameProcess_RosterSeason::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_RosterSeason::m_fn_vOnMonthTurnOrYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_RosterSeason::m_fn_vOnPrepareRace(int, int)
{
    m_fn_vLogStartAndEnd();
}
