// GM2_CGameManager_Season: a game of one season. The calendar jumps from stage to stage, only
// the races whose class carries the season flag are played, and injuries count in the riders'
// states.
#pragma once

#include "manager/base/GameManager_Abstract.h"

class GM2_CGameManager_Season : public GM2_CGameManager_Abstract
{
public:
    explicit GM2_CGameManager_Season(DBS_CDatabaseData* _poDatabase);

    void m_fn_vUpdateCyclistStates() override;
    int m_fn_iGetMaxTeamsInRace(int _iRace) override;
};
