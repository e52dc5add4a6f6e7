// The rows of the game library whose work is still to come: the custom tours. Each answers the
// empty value of its result, so that the menus that call them go on.
#include "natives/manager/GameNatives.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

namespace GameManager_Natives {

bool fnWritePending(const char* _szNative, EPendingResult _eResult, Net_CArgument* _poResult)
{
    VZ_REPORT("false", Basic_fnFormat("%s: not available in this version, nothing done", _szNative));
    switch (_eResult)
    {
    case ePending_Int: _poResult->Set_i32Value(0); break;
    case ePending_Float: _poResult->Set_f32Value(0.0f); break;
    case ePending_Text: _poResult->Set_szValue(""); break;
    case ePending_None: break;
    }
    return false;
}

} // namespace GameManager_Natives
