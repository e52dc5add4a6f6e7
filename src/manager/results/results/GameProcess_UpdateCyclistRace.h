// GM2_CGameProcess_UpdateCyclistRace ("Update Cyclist Race"): which race each rider rides. It
// registers the riders of every accepted roster when a race starts, takes out before each
// later stage the riders who have withdrawn (withdrawing first those who fell ill, were hurt
// or can no longer race), and frees the riders of races whose last stage is past.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_UpdateCyclistRace : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_UpdateCyclistRace();

    // Frees the riders of races whose last stage is before the new date.
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    // Registers the race's riders (the stage plays no part).
    void m_fn_vOnPrepareRace(int _iRace, int _iStage);
    // Before a stage other than the first: takes out the riders who cannot go on; those who
    // had not withdrawn yet are withdrawn from the race (WithdrawCyclist, with this stage).
    void m_fn_vOnPrepareStage(int _iStage);
    // On a race's first stage, registers the race's riders.
    void m_fn_vOnPreStage(int _iStage);
    void m_fn_vOnPreRace(int _iRace);

    // Every rosterable rider of the accepted rosters of the race, not registered elsewhere,
    // rides it; nobody else does.
    void m_fn_vRegister(int _iRace);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPreStageSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPreRaceSlot;
};
