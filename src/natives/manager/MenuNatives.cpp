// The game library's natives that serve the menus: paths, version, options, screenshots,
// stage profiles, journal, cursor, launcher, videos and the debug tools.
#include "natives/manager/GameNatives.h"

#include "natives/manager/GameInterface.h"
#include "natives/manager/GameLibrary.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "services/FileVersion.h"
#include "services/ResourceManager.h"

#include <algorithm>
#include <cstring>

namespace {

// The journal shows once the world has saved both of its pictures.
constexpr int g_iJournalPictures = 2;

} // namespace

const char* GameManager_fnCopyVersion(std::string_view _oVersion, char (&_acBuffer)[g_uiGameVersionBufferSize])
{
    VZ_ASSERT(_oVersion.size() < g_uiGameVersionBufferSize, "version name too long");
    const std::size_t uiLength = std::min(_oVersion.size(), g_uiGameVersionBufferSize - 1);
    std::memcpy(_acBuffer, _oVersion.data(), uiLength);
    _acBuffer[uiLength] = '\0';
    return _acBuffer;
}

namespace GameManager_Natives {

// "fn_szRessourceManager_GetDatabasePath" (file name) -> the full path of that database file;
// "" without a resource manager.
VM_NATIVE(fnGetDatabasePath)
{
    const std::string strName = oArgs.m_fn_strGetText(0);
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    _poResult->Set_szValue(poResources != nullptr ? poResources->m_fn_strGetDatabasePath(strName).c_str() : "");
    return true;
}

// "fn_szRessourceManager_GetFolderPath" (kind) -> the user folder of that kind; "" for a kind
// there is none of.
VM_NATIVE(fnGetFolderPath)
{
    const int iKind = oArgs.m_fn_iGetInt(0);
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    _poResult->Set_szValue(poResources != nullptr ? poResources->m_fn_strGetFolderPath(iKind).c_str() : "");
    return true;
}

// "GameManager_LOGALLNiObjectNET", "GameManager_ProfileStart", "GameManager_ProfileStop" ():
// debug tools of another engine, which do nothing here.
VM_NATIVE(fnDoNothing)
{
    return true;
}

// "GameManager_SetCursor" (image): the mouse cursor shows that image.
VM_NATIVE(fnSetCursor)
{
    const std::string strImage = oArgs.m_fn_strGetText(0);
    if (GameManager_IGame* poGame = fnGame(_pContext))
        poGame->m_fn_vSetCursorImage(strImage.c_str());
    return true;
}

// "GameManager_CanDisplayJournal" () -> 1 once the journal's pictures are saved.
VM_NATIVE(fnCanDisplayJournal)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    _poResult->Set_i32Value(poGame->m_fn_iGetNumJournalPictures() == g_iJournalPictures ? 1 : 0);
    return true;
}

// "Options_PushOptions" and "Options_PopOptions" (): the option values saved, and restored.
VM_NATIVE(fnPushOptions)
{
    RegFire0(PushOptions());
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnPopOptions)
{
    RegFire0(PopOptions());
    _poResult->Set_i32Value(0);
    return true;
}

// "Options_SyncOptionsFromDB" (): the options worked out from the database, then mirrored into
// the configuration files.
VM_NATIVE(fnSyncOptionsFromDB)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    poGame->m_fn_vReadGraphicConfig(false);
    _poResult->Set_i32Value(0);
    return true;
}

// "Options_ChooseOptions" (): the options worked out from the database and the hardware.
VM_NATIVE(fnChooseOptions)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    poGame->m_fn_vAutodetectOptions(false);
    _poResult->Set_i32Value(0);
    return true;
}

namespace {

// The device texture behind the picture argument of a profile native: the scripts pass the
// handle of the sprite map that shows it. -1, reported, for a handle that names no loaded map.
int fnProfileTexture(GameManager_IGame& _roGame, int _iMapHandle, const char* _szNative)
{
    const int iTexture = _roGame.m_fn_iGetMenuMapTexture(_iMapHandle);
    VZ_CHECK(iTexture >= 0, Basic_fnFormat("%s : the handle %d names no menu picture to draw into", _szNative, _iMapHandle));
    return iTexture;
}

} // namespace

// "Vab5_BuildProfileTexture" (stage file, picture): the stage's height profile drawn into the
// texture of the menu picture (a sprite map's handle). A file name that would leave the game's
// folders is refused, reported, and draws nothing.
VM_NATIVE(fnBuildProfileTexture)
{
    const std::string strStageFile = oArgs.m_fn_strGetText(0);
    const int iMapHandle = oArgs.m_fn_iGetInt(1);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    _poResult->Set_i32Value(0);
    if (!VZ_CHECK(fnIsSafeStageFileName(strStageFile),
                  Basic_fnFormat("Vab5_BuildProfileTexture : the stage file \"%s\" is not read", strStageFile.c_str())))
        return true;
    const int iTexture = fnProfileTexture(*poGame, iMapHandle, "Vab5_BuildProfileTexture");
    if (iTexture >= 0)
        poGame->m_fn_iDrawStageProfile(strStageFile.c_str(), iTexture);
    return true;
}

// "Vab6_BuildProfileTextureFromSpline" (picture): the race's own profile drawn into the texture
// of the menu picture (a sprite map's handle).
VM_NATIVE(fnBuildProfileTextureFromSpline)
{
    const int iMapHandle = oArgs.m_fn_iGetInt(0);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    _poResult->Set_i32Value(0);
    const int iTexture = fnProfileTexture(*poGame, iMapHandle, "Vab6_BuildProfileTextureFromSpline");
    if (iTexture >= 0)
        poGame->m_fn_vDrawRaceProfile(iTexture);
    return true;
}

// "Vab5_TakeScreenShot" (): a screenshot at the world's next render.
VM_NATIVE(fnTakeScreenShot)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    poGame->m_fn_vRequestScreenshot();
    _poResult->Set_i32Value(0);
    return true;
}

// "Vab5_PlayVideo" (file), "Vab5_HasVideoEnded" (), "Vab5_StopVideo" (): the game plays no
// video, so every video has ended.
VM_NATIVE(fnPlayVideo)
{
    oArgs.m_fn_oGetText(0);
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnHasVideoEnded)
{
    _poResult->Set_i32Value(1);
    return true;
}

VM_NATIVE(fnStopVideo)
{
    _poResult->Set_i32Value(0);
    return true;
}

// "GetGameVersion" () -> the program's file version, at most 31 characters.
VM_NATIVE(fnGetGameVersion)
{
    static char s_acVersion[g_uiGameVersionBufferSize];
    _poResult->Set_szValue(GameManager_fnCopyVersion(CFileVersion::GetFileVersion(), s_acVersion));
    return true;
}

// "GameManager_SendStartGameToGameCenter" (): the launcher learns that a game starts.
VM_NATIVE(fnSendStartGameToGameCenter)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    poGame->m_fn_vSendStartGameToGameCenter();
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_AllowNeverStop" () -> 1 when the command line lets a game never stop.
VM_NATIVE(fnAllowNeverStop)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    _poResult->Set_i32Value(poGame->m_fn_bAllowNeverStop() ? 1 : 0);
    return true;
}

} // namespace GameManager_Natives
