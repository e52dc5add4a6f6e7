// GM2_CGameProcess_ClassifPalmares ("Classif Palmares"): the season's classifications in the
// palmares.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ClassifPalmares : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ClassifPalmares();

    void m_fn_vOnEndOfSeason();

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oEndOfSeasonSlot;
};
