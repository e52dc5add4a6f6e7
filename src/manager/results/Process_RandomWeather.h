// GM2_CGameProcess_RandomWeather ("Random Weather"): the weather of each stage.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_RandomWeather : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RandomWeather();

    void m_fn_vOnPrepareStage(int _iStage);

private:
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot;
};
