// GM2_CGameProcess_EquipmentSelection ("Select Equipment"): the teams' choice of equipment for a
// stage.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_EquipmentSelection : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_EquipmentSelection();

    void m_fn_vOnPrepareStage(int _iStage);

private:
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot;
};
