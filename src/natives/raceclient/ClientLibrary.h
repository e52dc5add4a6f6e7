// InRaceClient_Library: the natives through which the in-race screens read and steer the 3D
// race client: its riders, teams and groups, the selection and the active rider, observations,
// picture-in-picture views, sprints, the race's geometry, replays, best moments, the podium,
// cameras, sounds and the advertising surfaces, and the debug console.
//
// Each native reaches the race client through the game object of the library; without the game
// object or outside a race it does nothing and writes no result, except the few that need no
// client (the client's switches, the viewports, the frame rate, the simulation orders, the
// console, the level map and the advertising surfaces). Rider, team, group and sprint indices
// outside the client's lists answer the row's empty value: never a read past a list.
#pragma once

#include "script/lib/NativeSupport.h"

#include <span>

class GameManager_IGame;
class VM_CParser;

class InRaceClient_Library
{
public:
    // Links the natives with the library as their context (none without a parser). The game
    // object comes later, as soon as it exists.
    explicit InRaceClient_Library(VM_CParser* _poParser);

    void m_fn_vSetGame(GameManager_IGame* _poGame) { m_poGame = _poGame; }
    GameManager_IGame* m_fn_poGetGame() const { return m_poGame; }

    // Every native in registration order.
    static std::span<const VM_SNative> s_fn_aoGetNatives();

private:
    GameManager_IGame* m_poGame = nullptr;
};
