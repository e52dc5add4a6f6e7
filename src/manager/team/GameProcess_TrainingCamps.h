// GM2_CGameProcess_TrainingCamps ("Training Camps"): runs the camps that the scripts create.
// On a camp's first day its fit riders go into camp and train at a percentage set by their
// training form; every later day each rider gets the effect of the camp's kind (moral, or a
// pre-season programme); the day after its end the camp closes, the percentages come back and
// characteristic camps leave a bonus that is taken back when it expires.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_TrainingCamps : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_TrainingCamps();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);

    // The daily effect of a camp on one of its riders, or, when closing, its lasting effect.
    void m_fn_vApplyCampDay(int _iDate, int _iCamp, int _iCyclist, int _iNews, bool _bClosing);
    // One day of a pre-season programme: training form, load, and the rider's evaluation.
    void m_fn_vRunPreSeasonProgramme(int _iCamp, int _iCyclist, int _iNews);
    // The bonus a characteristic camp of that length gives a characteristic of that value:
    // never negative, never above 100 - value.
    static float m_fn_fGetCampBonus(float _fValue, int _iLength);
    // Records a rider's bonuses (time trial, mountain, hill, cobble) until the expiry date.
    void m_fn_vAddCampBonus(int _iCyclist, int _iExpiry, const float (&_afBonus)[4]);
    // Takes a bonus row's amounts back from its rider.
    void m_fn_vRemoveCampBonus(int _iBonus);

private:
    void m_fn_vStartCamp(int _iCamp, int _iTeam, int _iKind);

    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
};
