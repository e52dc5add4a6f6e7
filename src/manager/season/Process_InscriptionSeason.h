// GM2_CGameProcess_InscriptionSeason ("Season Inscription"): enters the teams in the season's
// races.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_InscriptionSeason : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_InscriptionSeason();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
