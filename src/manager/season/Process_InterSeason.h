// GM2_CGameProcess_InterSeason ("Inter Season"): the work between two seasons.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_InterSeason : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_InterSeason();

    void m_fn_vOnInterSeason();

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
};
