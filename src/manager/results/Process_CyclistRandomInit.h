// GM2_CGameProcess_CyclistRandomInit ("Random Init"): the random start of the riders of a career.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_CyclistRandomInit : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_CyclistRandomInit();

    void m_fn_vOnInit();

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
