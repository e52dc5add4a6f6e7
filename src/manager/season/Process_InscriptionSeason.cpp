// The stand-in of the "Season Inscription" process: handlers that log their start and end.
#include "manager/season/Process_InscriptionSeason.h"

GM2_CGameProcess_InscriptionSeason::GM2_CGameProcess_InscriptionSeason()
{
    m_fn_vSetName("Season Inscription");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_InscriptionSeason::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_InscriptionSeason::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_InscriptionSeason::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
