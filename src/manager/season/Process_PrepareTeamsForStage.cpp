// The stand-in of the "Prepare Teams For Stage" process: handlers that log their start and end.
#include "manager/season/Process_PrepareTeamsForStage.h"

GM2_CGameProcess_PrepareTeamsForStage::GM2_CGameProcess_PrepareTeamsForStage()
{
    m_fn_vSetName("Prepare Teams For Stage");
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
}

void GM2_CGameProcess_PrepareTeamsForStage::m_fn_vOnPrepareStage(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_PrepareTeamsForStage::m_fn_vOnEndStage(int)
{
    m_fn_vLogStartAndEnd();
}
