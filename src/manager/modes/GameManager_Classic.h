// GM2_CGameManager_Classic: a game of one classic race or one single stage, chosen by the
// player (SelectStage, or SelectRace for a race's first stage): only that stage is playable.
#pragma once

#include "manager/base/GameManager_Abstract.h"

class GM2_CGameManager_Classic : public GM2_CGameManager_Abstract
{
public:
    explicit GM2_CGameManager_Classic(DBS_CDatabaseData* _poDatabase);

    int m_fn_iGetMaxTeamsInRace(int _iRace) override;
    // The stage's playable flag.
    int m_fn_bIsStagePlayable(int _iStage) override;

    // The answer of SelectStage: makes the stage the only playable one, starts on its day and
    // initialises the game; a stage that is not its race's first makes the next preparation
    // run the race's steps too. The calendar is not rebuilt. An unknown stage is reported and
    // changes nothing.
    void m_fn_vSelectStage(int _iStage);
    // The answer of SelectRace: the selection of the race's first stage.
    void m_fn_vSelectRace(int _iRace);

private:
    // Declared in this order so that the stage slot is destroyed first.
    GM2_CHandlerSlot<int(int)> m_oSelectRaceSlot;
    GM2_CHandlerSlot<int(int)> m_oSelectStageSlot;
};
