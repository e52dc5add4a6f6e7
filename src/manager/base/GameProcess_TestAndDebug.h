// GM2_CGameProcess_TestAndDebug ("Test And Debug"): a place in the classic and career
// schedules where a developer hangs a rule to try it. Its handlers do nothing.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_TestAndDebug : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_TestAndDebug();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
