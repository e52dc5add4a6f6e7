// The stand-in of the "Select Equipment" process: handlers that log their start and end.
#include "manager/team/Process_EquipmentSelection.h"

GM2_CGameProcess_EquipmentSelection::GM2_CGameProcess_EquipmentSelection()
{
    m_fn_vSetName("Select Equipment");
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
}

void GM2_CGameProcess_EquipmentSelection::m_fn_vOnPrepareStage(int)
{
    m_fn_vLogStartAndEnd();
}
