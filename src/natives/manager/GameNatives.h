// The natives of the game library, by concern: the table in GameLibrary.cpp lists them in the
// order the scripts are linked with.
#pragma once

#include "script/lib/NativeSupport.h"

class GameManager_IGame;
class GM2_CGameManager_Abstract;

namespace GameManager_Natives {

// The game object of the library a native was linked with; null before it exists.
GameManager_IGame* fnGame(void* _pContext);
// The game manager a native acts on; null, reported under the native's name, outside a game
// (and null without a report before the game object exists).
GM2_CGameManager_Abstract* fnManager(void* _pContext, const char* _szNative);

// ---- The databases, the game manager, the game's states and the calendar (GameNatives.cpp) --
VM_NATIVE(fnDoAction);
VM_NATIVE(fnGetMachineState);
VM_NATIVE(fnResetDatabaseServer);
VM_NATIVE(fnCreateDatabaseServer);
VM_NATIVE(fnForceDebugTxTPrint);
VM_NATIVE(fnCreateMenuServer);
VM_NATIVE(fnDestroyMenuServer);
VM_NATIVE(fnInitDB);
VM_NATIVE(fnInitDBMulti);
VM_NATIVE(fnDebugCareer);
VM_NATIVE(fnProgressLoop);
VM_NATIVE(fnUpdateDatabaseClient);
VM_NATIVE(fnIsStageDay);
VM_NATIVE(fnPrepareStage);
VM_NATIVE(fnDayTurn);
VM_NATIVE(fnInit);
VM_NATIVE(fnSetStartingDate);
VM_NATIVE(fnUpdateFirstAndLastStage);
VM_NATIVE(fnSelectRace);
VM_NATIVE(fnSelectStage);
VM_NATIVE(fnInviteTeams);
VM_NATIVE(fnForceExit);
VM_NATIVE(fnIsLadder);
VM_NATIVE(fnGetGameServerState);
VM_NATIVE(fnGetCurrentRaceID);
VM_NATIVE(fnGetCurrentStageID);

// ---- The menus' services (MenuNatives.cpp) --------------------------------------------------
VM_NATIVE(fnGetDatabasePath);
VM_NATIVE(fnGetFolderPath);
VM_NATIVE(fnDoNothing);
VM_NATIVE(fnSetCursor);
VM_NATIVE(fnCanDisplayJournal);
VM_NATIVE(fnPushOptions);
VM_NATIVE(fnPopOptions);
VM_NATIVE(fnSyncOptionsFromDB);
VM_NATIVE(fnChooseOptions);
VM_NATIVE(fnBuildProfileTexture);
VM_NATIVE(fnBuildProfileTextureFromSpline);
VM_NATIVE(fnTakeScreenShot);
VM_NATIVE(fnPlayVideo);
VM_NATIVE(fnHasVideoEnded);
VM_NATIVE(fnStopVideo);
VM_NATIVE(fnGetGameVersion);
VM_NATIVE(fnSendStartGameToGameCenter);
VM_NATIVE(fnAllowNeverStop);

// ---- Rows whose work is still to come (PendingNatives.cpp) -------------------------------------
enum EPendingResult
{
    ePending_None,
    ePending_Int,
    ePending_Float,
    ePending_Text,
};
// Reports that the native does nothing yet and writes the empty value of its result (none for
// a native without one).
bool fnWritePending(const char* _szNative, EPendingResult _eResult, Net_CArgument* _poResult);

} // namespace GameManager_Natives
