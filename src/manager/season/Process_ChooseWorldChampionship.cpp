// The stand-in of the "Choose WorldChampionship" process: handlers that log their start and end.
#include "manager/season/Process_ChooseWorldChampionship.h"

GM2_CGameProcess_ChooseWorldChampionship::GM2_CGameProcess_ChooseWorldChampionship()
{
    m_fn_vSetName("Choose WorldChampionship");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ChooseWorldChampionship::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
