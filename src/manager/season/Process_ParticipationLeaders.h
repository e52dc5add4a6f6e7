// GM2_CGameProcess_ParticipationLeaders ("Participation Leaders"): keeps which races each leader
// rides.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ParticipationLeaders : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ParticipationLeaders();

    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);
    void m_fn_vOnInitOrInterSeason();

private:
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitOrInterSeasonSlot;
};
