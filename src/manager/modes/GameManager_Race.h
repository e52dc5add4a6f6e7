// GM2_CGameManager_Race: a game of one stage race, chosen by the player (SelectRace): only
// that race's stages are playable, and the calendar jumps from stage to stage.
#pragma once

#include "manager/base/GameManager_Abstract.h"

class GM2_CGameManager_Race : public GM2_CGameManager_Abstract
{
public:
    explicit GM2_CGameManager_Race(DBS_CDatabaseData* _poDatabase);

    int m_fn_iGetMaxTeamsInRace(int _iRace) override;
    // The stage's playable flag.
    int m_fn_bIsStagePlayable(int _iStage) override;

    // The answer of SelectRace: makes the race's stages the playable ones, rebuilds the
    // calendar, starts on the race's first day and initialises the game. An unknown race is
    // reported and changes nothing.
    void m_fn_vSelectRace(int _iRace);

private:
    GM2_CHandlerSlot<int(int)> m_oSelectRaceSlot;
};
