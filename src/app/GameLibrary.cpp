// The game library's natives.
#include "app/GameLibrary.h"

#include "app/ResourceManager.h"
#include "core/value/NetArgument.h"
#include "script/vm/Parser.h"

namespace {

// "GameManager_ForceExit" (): the main loop ends.
bool fnForceExit(void* _pContext, VM_CMemory*, unsigned, Net_CArgument*, Net_CArgument*)
{
    // The context is the library pointer given at linking in the constructor; the cast holds only
    // while both sides use that same type.
    static_cast<GameManager_Library*>(_pContext)->m_fn_vRequestExit();
    return true;
}

// "fn_szRessourceManager_GetDatabasePath" (file name) -> the full path of that database file.
bool fnGetDatabasePath(void*, VM_CMemory*, unsigned _uiNumParams, Net_CArgument* _doParams, Net_CArgument* _poResult)
{
    RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    // The count is tested before the first parameter is read. With no argument or no resource
    // manager the script gets an empty string and the native reports failure.
    if (_uiNumParams < 1 || poResources == nullptr)
    {
        _poResult->Set_szValue("");
        return false;
    }
    _poResult->Set_szValue(poResources->m_fn_strGetDatabasePath(_doParams[0].Get_szValue()).c_str());
    return true;
}

} // namespace

GameManager_Library::GameManager_Library(VM_CParser* _poParser)
{
    // The parser is handed this object's address, so the library must stay in place while scripts
    // can still call it.
    _poParser->LinkExternalFunction(this, "GameManager_ForceExit", fnForceExit);
    _poParser->LinkExternalFunction(this, "fn_szRessourceManager_GetDatabasePath", fnGetDatabasePath);
}
