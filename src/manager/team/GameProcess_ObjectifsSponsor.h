// GM2_CGameProcess_ObjectifsSponsor ("ObjectifsSponsor"), career only: the player's sponsor
// objectives through the season. At the start of a game (and when the player changes team,
// RefreshSponsorObjectives) it installs the team's list and the first confidence and points
// scale; every day from February to September the confidence wears down; a wildcard for a race
// (AddSponsorPointsForWildcard) raises it and may fulfil the race's wildcard objective; the end
// of a race fails the race's objectives still open. The points awards are scored by
// GM2_CGameProcess_ObjectifsSponsorResults.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ObjectifsSponsor : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ObjectifsSponsor();

    void m_fn_vOnEndStage(int _iStage);
    void m_fn_vOnInit();
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vAddSponsorPointsForWildcard(int _iRace);

private:
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oEndStageSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<int()> m_oRefreshSlot;
    GM2_CHandlerSlot<int(int)> m_oWildcardSlot;
};
