// GM2_CGameProcess_Trainer ("Trainer"): gives every rider of every team one of his team's
// trainers, at the start of a career and at each year turn, matching the trainers'
// specialities with the riders' types, young riders first.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_Trainer : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Trainer();

    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();

    // Whether a trainer of that speciality (1 to 5) suits the rider: his type, and for
    // speciality 5 a rider in his first two seasons (_bNewPro).
    static bool s_fn_bSpecialityMatches(int _iSpeciality, int _iRiderType, bool _bNewPro);
    // Takes every rider's trainer away, then gives each rider of a club team a trainer of
    // his team.
    void m_fn_vAssignTrainers();

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
