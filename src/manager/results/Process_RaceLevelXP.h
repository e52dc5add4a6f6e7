// GM2_CGameProcess_RaceLevelXP ("Race Level XP"): the riders' race experience.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_RaceLevelXP : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RaceLevelXP();

    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);

private:
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
};
