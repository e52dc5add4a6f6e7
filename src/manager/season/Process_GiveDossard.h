// GM2_CGameProcess_GiveDossard ("Give Dossards"): gives the riders of a race their numbers.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_GiveDossard : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_GiveDossard();

    void m_fn_vOnPreRace(int _iRace);

private:
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPreRaceSlot;
};
