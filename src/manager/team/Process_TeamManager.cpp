// The stand-in of the "Team Manager" process: handlers that log their start and end.
#include "manager/team/Process_TeamManager.h"

// The constructor names the process and binds seven handlers, from the day turn up to the year
// turn, plus inter-season, init and pre-race. They share no state and do not call one another;
// each one goes straight to the inherited logging call.
GM2_CGameProcess_TeamManager::GM2_CGameProcess_TeamManager()
{
    m_fn_vSetName("Team Manager");
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oPreRaceSlot, m_fn_vOnPreRace);
}

void GM2_CGameProcess_TeamManager::m_fn_vOnWeekTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_TeamManager::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_TeamManager::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_TeamManager::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_TeamManager::m_fn_vOnInterSeason()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_TeamManager::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

// The int argument is left unnamed because the body does not use it, but the parameter has to stay
// for the handler to match its slot.
void GM2_CGameProcess_TeamManager::m_fn_vOnPreRace(int)
{
    m_fn_vLogStartAndEnd();
}
