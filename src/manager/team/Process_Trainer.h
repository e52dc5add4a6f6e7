// GM2_CGameProcess_Trainer ("Trainer"): the trainers.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_Trainer : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Trainer();

    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
