// GM2_CGameProcess_NewsRaceResults ("News Race Results"): the news of the race results.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_NewsRaceResults : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_NewsRaceResults();

    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);

private:
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
};
