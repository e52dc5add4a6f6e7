// The stand-in of the "Choose VariantStage" process: handlers that log their start and end.
#include "manager/season/Process_ChooseSingleStage.h"

GM2_CGameProcess_ChooseSingleStage::GM2_CGameProcess_ChooseSingleStage()
{
    m_fn_vSetName("Choose VariantStage");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_ChooseSingleStage::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ChooseSingleStage::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
