// GM2_CGameProcess_RiderType ("Rider Type"): the type of each rider.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_RiderType : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RiderType();

    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInitOrInterSeason();

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitOrInterSeasonSlot;
};
