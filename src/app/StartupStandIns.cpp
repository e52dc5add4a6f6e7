// The start of the sound device and the renderer, as they stand until their own work replaces
// them: the program keeps its silent sound device, and no renderer draws the menus.
#include "app/GameVazuvav.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"

bool Game_Vazuvav::m_fn_bInitSound(Plat_HWindow, bool _bMute)
{
    Log_fnText(Basic_fnFormat("[game] sound: the silent device stays (muted asked: %d)", _bMute ? 1 : 0));
    return true;
}

bool Game_Vazuvav::m_fn_bCheckGpuAndCreateRenderer()
{
    Log_fnText("[game] renderer: none yet, the menus run without drawing");
    return true;
}
