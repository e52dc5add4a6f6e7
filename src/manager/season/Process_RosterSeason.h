// GM2_CGameProcess_RosterSeason ("Season Roster"): chooses each team's riders for the races of a
// season.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_RosterSeason : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RosterSeason();

    void m_fn_vOnInit();
    void m_fn_vOnMonthTurnOrYearTurn(const SystemTime& _roNewDate);
    void m_fn_vOnPrepareRace(int _iRace, int _iStage);

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnOrYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
};
