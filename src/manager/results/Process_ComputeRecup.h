// GM2_CGameProcess_ComputeRecup ("Compute Recuperation"): the riders' recovery.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ComputeRecup : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ComputeRecup();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnEndStage(int _iStage);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oEndStageSlot;
};
