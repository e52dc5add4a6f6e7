// GM2_CGameProcess_Classification ("Classification"): the stage and race classifications.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_Classification : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Classification();

    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);
    void m_fn_vOnPreStage(int _iStage);
    void m_fn_vOnPreRace(int _iRace);
    void m_fn_vOnWeekTurn(const SystemTime& _roNewDate);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);

private:
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPreStageSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPreRaceSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oWeekTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
};
