// GM2_CGameProcess_YoungRiders ("Young Riders"): the new young riders.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_YoungRiders : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_YoungRiders();

    void m_fn_vOnInit();
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
};
