// The switches the game's rules read, kept for the whole run.
#include "services/GameSwitches.h"

namespace {

Svc_SGameSwitches g_oSwitches;

} // namespace

const Svc_SGameSwitches& Svc_fnGetGameSwitches()
{
    return g_oSwitches;
}

void Svc_fnSetGameSwitches(const Svc_SGameSwitches& _roSwitches)
{
    g_oSwitches = _roSwitches;
}
