// GM2_CGameProcess_FindLeaderTypes ("Find Leader Types"): finds the type of each team leader.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_FindLeaderTypes : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_FindLeaderTypes();

    void m_fn_vOnInitOrInitBeforeTeamSelected();
    void m_fn_vOnInterSeason();
    // Not a handler: gives every team leader his type; the calendar rebuild of a season game runs it too.
    void m_fn_vAssignLeaderTypes();

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitOrInitBeforeTeamSelectedSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
};
