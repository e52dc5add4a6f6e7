// GM2_CGameProcess_RiderType ("Rider Type"): the type of each rider, his rank among the riders
// of that type and his level in it.
// Every rider is scored for the seven rider types and ranked among all riders for each; he
// takes the type where he ranks best (the lower type on a tie), is ranked again among the
// riders of that type only, and the rank gives his level by the type's bounds.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_RiderType : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RiderType();

    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInitOrInterSeason();

    // The level 0 to 6 of a rider of a type 1..7 with his rank in it, from 1; an unknown type
    // is reported and gives 0.
    static int m_fn_iLevel(int _iType, int _iRank);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitOrInterSeasonSlot;
};
