// GM2_CGameProcess_RosterRace ("Race Roster"): chooses each team's riders for the race of a race
// game.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_RosterRace : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RosterRace();

    void m_fn_vOnPrepareRace(int _iRace, int _iStage);

private:
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
};
