// The game library's natives.
#include "natives/game/GameLibrary.h"

#include "services/ResourceManager.h"
#include "core/value/NetArgument.h"

namespace {

// "GameManager_ForceExit" (): the main loop ends.
VM_NATIVE(fnForceExit)
{
    static_cast<GameManager_Library*>(_pContext)->m_fn_vRequestExit();
    return true;
}

// "fn_szRessourceManager_GetDatabasePath" (file name) -> the full path of that database file;
// "" without a name or a resource manager.
VM_NATIVE(fnGetDatabasePath)
{
    Net_CArgument* poName = oArgs.m_fn_poGet(0);
    RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    if (poName == nullptr || poResources == nullptr)
    {
        _poResult->Set_szValue("");
        return false;
    }
    _poResult->Set_szValue(poResources->m_fn_strGetDatabasePath(poName->Get_szValue()).c_str());
    return true;
}

// ---- The table, in registration order ------------------------------------------------------

constexpr VM_SNative g_aoNatives[] = {
    {"GameManager_ForceExit", fnForceExit, 0},
    {"fn_szRessourceManager_GetDatabasePath", fnGetDatabasePath, 1},
};

} // namespace

GameManager_Library::GameManager_Library(VM_CParser* _poParser)
{
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, g_aoNatives);
}

std::span<const VM_SNative> GameManager_Library::s_fn_aoGetNatives()
{
    return g_aoNatives;
}
