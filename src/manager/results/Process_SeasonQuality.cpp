// The stand-in of the "Season Quality" process: handlers that log their start and end.
#include "manager/results/Process_SeasonQuality.h"

GM2_CGameProcess_SeasonQuality::GM2_CGameProcess_SeasonQuality()
{
    m_fn_vSetName("Season Quality");
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

void GM2_CGameProcess_SeasonQuality::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_SeasonQuality::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_SeasonQuality::m_fn_vOnInterSeason()
{
    m_fn_vLogStartAndEnd();
}
