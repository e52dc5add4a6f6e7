// GM2_CGameProcess_SeasonQuality ("Season Quality"): the grade 1 to 5 of each rider's season
// against his talent, 3 when he did as expected.
// At the inter-season the rider's UCI rank in his division is set against his rank by
// potential in it; the year change moves the grade to the last-season column and starts the
// new season at 3.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_SeasonQuality : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_SeasonQuality();

    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();
    void m_fn_vOnInterSeason();

    // The grade of a season from the UCI rank and the rank by potential (-1: not ranked).
    static int m_fn_iQuality(int _iUCIRank, int _iPotentialRank);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
};
