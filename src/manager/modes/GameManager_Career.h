// GM2_CGameManager_Career: a game of many seasons. Every stage of the calendar counts, the
// player advances the days himself, injuries count in the riders' states, and a developer's
// switches file may disable processes and restrict the game to chosen races.
#pragma once

#include "manager/base/GameManager_Abstract.h"

#include <vector>

class GM2_CGameManager_Career : public GM2_CGameManager_Abstract
{
public:
    explicit GM2_CGameManager_Career(DBS_CDatabaseData* _poDatabase);

    void m_fn_vUpdateCyclistStates() override;
    // 20 for the race that never takes more, 22 for the races whose class carries the season
    // flag, else 20. An unknown race is reported and gets 20.
    int m_fn_iGetMaxTeamsInRace(int _iRace) override;
    // With chosen races, only their stages; otherwise the base rule.
    int m_fn_bIsStagePlayable(int _iStage) override;

    // Reads the developer's switches, then connects the schedule again: the handlers marked
    // always whatever their process's enabled flag, the others only for enabled processes.
    void m_fn_vConnectProcesses();
    // The developer's switches file, "./UserHome/Debug/Processes.xml", read in local-data mode
    // only: it disables processes, switches news creation off and chooses the races of the
    // game. The chosen races are emptied first, whatever the file holds.
    void m_fn_vReadDebugProcesses();

    const std::vector<int>& m_fn_roGetSelectedRaces() const { return m_vec_iSelectedRace; }

private:
    std::vector<int> m_vec_iSelectedRace;
};
