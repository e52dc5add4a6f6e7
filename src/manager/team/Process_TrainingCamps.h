// GM2_CGameProcess_TrainingCamps ("Training Camps"): the training camps.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_TrainingCamps : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_TrainingCamps();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
};
