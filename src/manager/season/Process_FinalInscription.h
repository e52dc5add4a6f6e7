// GM2_CGameProcess_FinalInscription ("Final Inscription"): settles the teams of a race before it
// starts.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_FinalInscription : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_FinalInscription();

    void m_fn_vOnPrepareRace(int _iRace, int _iStage);

private:
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
};
