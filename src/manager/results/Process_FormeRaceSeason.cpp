// The stand-in of the "Forme Race-Season" process: handlers that log their start and end.
#include "manager/results/Process_FormeRaceSeason.h"

GM2_CGameProcess_FormeRaceSeason::GM2_CGameProcess_FormeRaceSeason()
{
    m_fn_vSetName("Forme Race-Season");
    GM2_BIND_HANDLER(m_oInitOrInterSeasonSlot, m_fn_vOnInitOrInterSeason);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnInitOrInterSeason()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnEndStage(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
