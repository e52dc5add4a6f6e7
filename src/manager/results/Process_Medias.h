// GM2_CGameProcess_Medias ("Medias"): the media's reactions.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_Medias : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Medias();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);
    void m_fn_vOnInit();

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
