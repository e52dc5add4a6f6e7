// GM2_CGameProcess_ComputeRecup ("Compute Recuperation"): the riders' recovery.
// After every stage and every day, the efforts of the last stages and the form give each
// rider a recuperation state (1 to 7); the last effort then moves into the previous one and
// the accumulated effort.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ComputeRecup : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ComputeRecup();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnEndStage(int _iStage);

    // The recuperation state id (1 to 7) of a rider by his recuperation score, form, stage
    // number within the race (-1 without a stage), last, previous and accumulated efforts. The
    // efforts make a sum cut by fixed thresholds into an index, which the form then shifts.
    // The whole computation, for every rider; both handlers run it.
    void m_fn_vComputeRecup();
    static int m_fn_iRecupState(float _fScore, float _fForm, int _iStageNumber, float _fLastEffort,
                                float _fPreviousEffort, float _fAccumulatedEffort);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oEndStageSlot;
};
