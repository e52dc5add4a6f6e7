// GM2_CGameProcess_NewsRaceResults ("News Race Results"): in a career, a news of the first places
// of the races the player's team does not ride (and, for a second-division team, of every stage
// of the races whose class asks for it).
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_NewsRaceResults : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_NewsRaceResults();

    // After a classified stage: the news of its places and its race's, when it is reported.
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);

private:
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
};
