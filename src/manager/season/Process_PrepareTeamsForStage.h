// GM2_CGameProcess_PrepareTeamsForStage ("Prepare Teams For Stage"): prepares the teams and
// their favourites for each stage.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_PrepareTeamsForStage : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_PrepareTeamsForStage();

    void m_fn_vOnPrepareStage(int _iStage);
    void m_fn_vOnEndStage(int _iStage);

private:
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oEndStageSlot;
};
