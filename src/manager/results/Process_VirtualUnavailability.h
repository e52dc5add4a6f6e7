// GM2_CGameProcess_VirtualUnavailability ("Virtual Unavailability"): the days riders of
// computer-run teams cannot race.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_VirtualUnavailability : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_VirtualUnavailability();

    void m_fn_vOnInit();
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
};
