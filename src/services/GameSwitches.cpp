// The switches the game's rules read, kept for the whole run.
#include "services/GameSwitches.h"

namespace {

App_SGameSwitches g_oSwitches;

} // namespace

const App_SGameSwitches& App_fnGetGameSwitches()
{
    return g_oSwitches;
}

void App_fnSetGameSwitches(const App_SGameSwitches& _roSwitches)
{
    g_oSwitches = _roSwitches;
}
