// GM2_CGameProcess_CyclistInvitation ("CyclistInvitation"): the riders invited to the player's
// team.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_CyclistInvitation : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_CyclistInvitation();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
};
