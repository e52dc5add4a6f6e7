// GM2_CGameProcess_RosterRace ("Race Roster"): chooses each team's riders for the race of a
// race game, on the day the race is prepared: the riders who plan the race, leaders drawn by
// their type's chance and the best-scored helpers, or the riders of a custom start list when
// the menus asked for one (UseFileToCreateRaceRoster).
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameProcess.h"

class GM2_CSortedList;

class GM2_CGameProcess_RosterRace : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RosterRace();

    void m_fn_vOnPrepareRace(int _iRace, int _iStage);
    // Non-zero: the next rosters come from the race's start list in the import folder.
    void m_fn_vUseFileToCreateRaceRoster(int _iFlag) { m_bUseFile = _iFlag; }
    // Scores a helper into the list: his total characteristic, a bonus at home and a draw.
    void m_fn_vScoreHelper(GM2_CSortedList& _roList, int _iCyclist, int _iRace, int _iTeamCountry);

    int m_bUseFile = 0;

private:
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
    GM2_CHandlerSlot<int(int)> m_oUseFileSlot;
};
