// GM2_CGameProcess_FormeRaceSeason ("Forme Race-Season"): the riders' form in the games without
// a training plan.
// A single race or a classic starts every rider at 89.9; a season starts (and every year
// restarts) at 75 with a season reserve of 50, which every stage wears by its race's class.
// A stage takes form off by its effort; every day gives some back, faster at low form and
// slower once the reserve runs low.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_FormeRaceSeason : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_FormeRaceSeason();

    void m_fn_vOnInitOrInterSeason();
    void m_fn_vOnInit();
    void m_fn_vOnEndStage(int _iStage);
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitOrInterSeasonSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oEndStageSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
};

// The form after a stage of the given effort: a loss of 2.2 to 4.2 as the effort goes from 20
// to 100; a rider of no effort keeps his form.
float GM2_fnFormAfterStage(float _fForm, float _fEffort);
// The form after the given days of rest: up to 1 point a day at low form, 0.3 at form 100,
// and a fifth of that when the season reserve is used up (full from a reserve of 40).
float GM2_fnFormAfterDays(float _fForm, float _fReserve, int _iDays);
