// The game library's custom-tour natives: the tour the menus edit in the local database, its
// file in the custom-tour folder, and every tour file made into races of the local database and
// copied into the game database.
#include "natives/manager/GameNatives.h"

#include "natives/manager/CustomTour.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/DatabaseData.h"
#include "services/ResourceManager.h"

namespace {

// The custom-tour folder; "" without a resource manager.
std::string fnTourFolder()
{
    constexpr int iCustomTourFolder = 15;
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    return poResources != nullptr ? poResources->m_fn_strGetFolderPath(iCustomTourFolder) : std::string();
}

} // namespace

namespace GameManager_Natives {

// "GameManager_InitCustomTour" (): the default tour in the local database.
VM_NATIVE(fnInitCustomTour)
{
    GameManager_CustomTour::fnInitTour(RegFire0(GetLocalDatabase()));
    return true;
}

// "GameManager_SaveCustomRace" () -> 1 when the tour of the local database is saved in its file.
VM_NATIVE(fnSaveCustomRace)
{
    _poResult->Set_i32Value(GameManager_CustomTour::fnSaveTour(RegFire0(GetLocalDatabase()), fnTourFolder()) ? 1 : 0);
    return true;
}

// "GameManager_LoadCustomRace" (file name) -> 1 when that tour file is read into the local
// database.
VM_NATIVE(fnLoadCustomRace)
{
    const std::string strName = oArgs.m_fn_strGetText(0);
    _poResult->Set_i32Value(GameManager_CustomTour::fnLoadTour(RegFire0(GetLocalDatabase()), fnTourFolder(), strName) ? 1 : 0);
    return true;
}

// "GameManager_LoadAllCustomTourXMLInLocalDB" () -> 1 when every tour file is a race of the local
// database; after a failure none is.
VM_NATIVE(fnLoadAllCustomTourXMLInLocalDB)
{
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    GameManager_CustomTour::fnRemoveTours(poLocal);
    const bool bLoaded = GameManager_CustomTour::fnLoadAllTours(poLocal, fnTourFolder());
    if (!bLoaded)
        GameManager_CustomTour::fnRemoveTours(poLocal);
    _poResult->Set_i32Value(bLoaded ? 1 : 0);
    return true;
}

// "GameManager_LoadAllCustomTourXMLInServerDB" () -> 1 when the local database's custom races
// are copied into the game database; 0 when there was none or no game database.
VM_NATIVE(fnLoadAllCustomTourXMLInServerDB)
{
    const bool bCopied = GameManager_CustomTour::fnCopyTours(RegFire0(GetLocalDatabase()), RegFire0(fn_poEvent_GetDatabase()));
    _poResult->Set_i32Value(bCopied ? 1 : 0);
    return true;
}

} // namespace GameManager_Natives
