// GM2_CGameProcess_ObjectifsSponsor ("ObjectifsSponsor"): the sponsors' objectives.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ObjectifsSponsor : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ObjectifsSponsor();

    void m_fn_vOnEndStage(int _iStage);
    void m_fn_vOnInit();
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);

private:
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oEndStageSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
};
