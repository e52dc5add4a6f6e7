// GM2_CGameProcess_VirtualUnavailability ("Virtual Unavailability", career only): after the
// last stage of a race, until which day of the year its riders count as unavailable (the
// current day plus the race's length, at most 8 days); cleared at the start and every year.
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
