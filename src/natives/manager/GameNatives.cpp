// The game library's natives over the databases, the game manager, the game's states and the
// calendar.
#include "natives/manager/GameNatives.h"

#include "natives/manager/GameInterface.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/DatabaseData.h"
#include "database/Manager.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ManagerSignals.h"

#include <array>

bool g_bInProgressLoop = false;

namespace GameManager_Natives {

namespace {

// The game modes a manager can be made for: career, race, classic, season, single stage and
// classic kind.
constexpr int g_iFirstGameMode = 1;
constexpr int g_iLastGameMode = 6;

// Deletes a database of the manager and forgets it.
void fnDeleteDatabase(DBS_CManager* _poManager, DBS_CDatabaseData* _poDatabase)
{
    if (_poManager == nullptr || _poDatabase == nullptr)
        return;
    const int iIndex = _poManager->GetDatabaseIndex(_poDatabase);
    if (iIndex > 0)
        _poManager->DeleteDatabase(iIndex);
}

// The game database opened for a game: created, or emptied when it exists, then loaded from
// the file (none for a network game, whose database comes from the host). The menus' copy is
// emptied when it exists; otherwise it is created and the scripts build their joins over the
// three databases.
void fnOpenGameDatabase(GameManager_IGame& _roGame, const char* _szLogLine, const char* _szFile)
{
    Log_fnText(_szLogLine);
    DBS_CManager* poManager = _roGame.m_fn_poGetDatabaseManager();
    if (!VZ_CHECK(poManager != nullptr, "no database manager: the game database cannot be opened"))
        return;
    DBS_CDatabaseData* poServer = _roGame.m_fn_poGetServerDatabase();
    int iServer = -1;
    if (poServer != nullptr)
    {
        poServer->Clear();
        iServer = poManager->GetDatabaseIndex(poServer);
    }
    else
    {
        iServer = poManager->CreateDatabase("DATABASE_SERVER");
        poServer = poManager->GetDatabaseData(iServer);
        _roGame.m_fn_vSetServerDatabase(poServer);
    }
    if (_szFile != nullptr && poServer != nullptr && !poServer->Load(_szFile))
        VZ_REPORT("poServerDB->Load(file)", Basic_fnFormat("the game database %s could not be loaded", _szFile));

    DBS_CDatabaseData* poClient = _roGame.m_fn_poGetClientDatabase();
    if (poClient != nullptr)
    {
        Log_fnText("s_poClientDB Clear");
        poClient->Clear();
        return;
    }
    Log_fnText("CreateLocalDatabaseJoins");
    const int iClient = poManager->CreateDatabase("DATABASE_CLIENT");
    _roGame.m_fn_vSetClientDatabase(poManager->GetDatabaseData(iClient));
    DBS_CDatabaseData* poLocal = _roGame.m_fn_poGetLocalDatabase();
    const int iLocal = poLocal != nullptr ? poManager->GetDatabaseIndex(poLocal) : -1;
    const std::array<Net_CArgument, 4> aoArguments = {Net_fnInt(iLocal), Net_fnInt(iServer), Net_fnInt(iClient), Net_fnInt(0)};
    _roGame.m_fn_vCallScript("CreateLocalDatabaseJoins", aoArguments);
}

} // namespace

GM2_CGameManager_Abstract* fnManager(void* _pContext, const char* _szNative)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return nullptr;
    GM2_CGameManager_Abstract* poManager = poGame->m_fn_poGetGameManager();
    if (poManager == nullptr)
        VZ_REPORT("poGame->m_poGameManager!=NULL", Basic_fnFormat("%s: no game manager (no game is under way), nothing done", _szNative));
    return poManager;
}

// "GameManager_DoAction" (action): the game moves by the action; its answer is not returned.
VM_NATIVE(fnDoAction)
{
    const int iAction = oArgs.m_fn_iGetInt(0);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    poGame->m_fn_iDoAction(iAction);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_GetMachineState" () -> the game's state.
VM_NATIVE(fnGetMachineState)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    _poResult->Set_i32Value(poGame->m_fn_iGetState());
    return true;
}

// "GameManager_ResetDatabaseServer" (): the game database is destroyed.
VM_NATIVE(fnResetDatabaseServer)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    DBS_CDatabaseData* poServer = poGame->m_fn_poGetServerDatabase();
    poGame->m_fn_vSetServerDatabase(nullptr);
    fnDeleteDatabase(poGame->m_fn_poGetDatabaseManager(), poServer);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_CreateDatabaseServer" () -> the index of a new game database; 0, reported, while
// one exists.
VM_NATIVE(fnCreateDatabaseServer)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    DBS_CManager* poManager = poGame->m_fn_poGetDatabaseManager();
    if (poGame->m_fn_poGetServerDatabase() != nullptr || poManager == nullptr)
    {
        VZ_REPORT("poGame->s_poServerDB==NULL", "Trying to create a new Server DB while the current one is still valid...");
        _poResult->Set_i32Value(0);
        return false;
    }
    const int iServer = poManager->CreateDatabase("DATABASE_SERVER");
    poGame->m_fn_vSetServerDatabase(poManager->GetDatabaseData(iServer));
    _poResult->Set_i32Value(iServer);
    return true;
}

// "GameManager_ForceDebugTxTPrint" (database): every table of the database as a text file.
VM_NATIVE(fnForceDebugTxTPrint)
{
    const int iDatabase = oArgs.m_fn_iGetInt(0);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    // An index the manager does not hold is reported by it and writes nothing.
    if (DBS_CManager* poManager = poGame->m_fn_poGetDatabaseManager())
        if (DBS_CDatabase* poDatabase = poManager->GetDatabase(iDatabase))
            poDatabase->DebugTXTPrint("", "\t", 1024, true, false);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_CreateMenuServer" (text, mode, int, int, int): the game manager of the mode in
// place of the current one. Only the mode is used.
VM_NATIVE(fnCreateMenuServer)
{
    oArgs.m_fn_oGetText(0);
    const int iMode = oArgs.m_fn_iGetInt(1);
    oArgs.m_fn_iGetInt(2);
    oArgs.m_fn_iGetInt(3);
    oArgs.m_fn_iGetInt(4);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    _poResult->Set_i32Value(0);
    // A mode no manager is made for leaves the current game as it is.
    if (!VZ_CHECK(iMode >= g_iFirstGameMode && iMode <= g_iLastGameMode,
                  Basic_fnFormat("GameManager_CreateMenuServer: unknown game mode %d, the game manager is kept", iMode)))
        return false;
    poGame->m_fn_vSetGameManager(nullptr);
    poGame->m_fn_vSetGameManager(poGame->m_fn_poNewGameManager(iMode));
    return true;
}

// "GameManager_DestroyMenuServer" (): the game manager, the game database and the menus' copy
// of it are deleted.
VM_NATIVE(fnDestroyMenuServer)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    DBS_CManager* poManager = poGame->m_fn_poGetDatabaseManager();
    poGame->m_fn_vSetGameManager(nullptr);
    DBS_CDatabaseData* poServer = poGame->m_fn_poGetServerDatabase();
    poGame->m_fn_vSetServerDatabase(nullptr);
    fnDeleteDatabase(poManager, poServer);
    RegFire1(fn_poEvent_SetDatabase(), static_cast<DBS_CDatabaseData*>(nullptr));
    DBS_CDatabaseData* poClient = poGame->m_fn_poGetClientDatabase();
    poGame->m_fn_vSetClientDatabase(nullptr);
    fnDeleteDatabase(poManager, poClient);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_InitDB" (file): the game database loaded from the file.
VM_NATIVE(fnInitDB)
{
    const std::string strFile = oArgs.m_fn_strGetText(0);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    fnOpenGameDatabase(*poGame, "GameManager_InitDB", strFile.c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_InitDB_Multi" (): the game database of a network game, empty until the host
// sends it.
VM_NATIVE(fnInitDBMulti)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    fnOpenGameDatabase(*poGame, "GameManager_InitDB_Multi", nullptr);
    _poResult->Set_i32Value(0);
    return true;
}

// "GameManager_DebugCareer" (day, month, year): the career played without menus.
VM_NATIVE(fnDebugCareer)
{
    const int iDay = oArgs.m_fn_iGetInt(0);
    const int iMonth = oArgs.m_fn_iGetInt(1);
    const int iYear = oArgs.m_fn_iGetInt(2);
    if (GameManager_IGame* poGame = fnGame(_pContext))
        poGame->m_fn_vDebugCareer(iDay, iMonth, iYear);
    return true;
}

// "ProgressLoop" (): one step of the time manager, the network queue left alone.
VM_NATIVE(fnProgressLoop)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    // A script the step runs may call it again: only the outer call clears the flag.
    const bool bOuter = !g_bInProgressLoop;
    g_bInProgressLoop = true;
    poGame->m_fn_vRunTimeStep();
    if (bOuter)
        g_bInProgressLoop = false;
    return true;
}

// "Vab5_UpdateDatabaseClient" (database): the menus' copy becomes the data database of that
// index; a negative index changes nothing, nor does one the manager reports as no data
// database.
VM_NATIVE(fnUpdateDatabaseClient)
{
    const int iDatabase = oArgs.m_fn_iGetInt(0);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr || iDatabase < 0)
        return false;
    DBS_CManager* poManager = poGame->m_fn_poGetDatabaseManager();
    DBS_CDatabaseData* poClient = poManager != nullptr ? poManager->GetDatabaseData(iDatabase) : nullptr;
    if (poClient == nullptr)
        return false;
    poGame->m_fn_vSetClientDatabase(poClient);
    return true;
}

// "IsStageDay" () -> whether a stage is raced today.
VM_NATIVE(fnIsStageDay)
{
    GM2_CGameManager_Abstract* poManager = fnManager(_pContext, "IsStageDay");
    if (poManager == nullptr)
        return false;
    if (poManager->m_fn_bGetLock())
        VZ_REPORT("!poGame->m_poGameManager->m_fn_bGetLock()", "gamemanager is doing a dayturn...");
    _poResult->Set_i32Value(poManager->m_fn_bIsStageDay());
    return true;
}

// "PrepareStage" (): the day's stage prepared.
VM_NATIVE(fnPrepareStage)
{
    if (GM2_CGameManager_Abstract* poManager = fnManager(_pContext, "PrepareStage"))
        poManager->m_fn_vPrepareStage();
    return true;
}

// "DayTurn" (int): the calendar moves to the next day. The argument is read and not used. The
// day's processes tell their progress (the training's, rider by rider), which opens the loading
// screen once the game has a loading mode (from the first race watched in 3D on): the day
// turned, its progress ends, and the screen with it.
VM_NATIVE(fnDayTurn)
{
    oArgs.m_fn_iGetInt(0);
    if (GM2_CGameManager_Abstract* poManager = fnManager(_pContext, "DayTurn"))
    {
        poManager->m_fn_vDayTurn();
        RegFire0(EndProgressSignal());
    }
    return true;
}

// "GameManager_Init" (): the game's start.
VM_NATIVE(fnInit)
{
    if (GM2_CGameManager_Abstract* poManager = fnManager(_pContext, "GameManager_Init"))
        poManager->m_fn_vInit();
    return true;
}

// "GameManager_SetStartingDate" (date in seconds): the game starts on that day.
VM_NATIVE(fnSetStartingDate)
{
    const int iDate = oArgs.m_fn_iGetInt(0);
    GM2_CGameManager_Abstract* poManager = fnManager(_pContext, "GameManager_SetStartingDate");
    if (poManager == nullptr)
        return false;
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(iDate);
    poManager->m_fn_vSelectStartDate(oDate.m_fn_iGetMDay(), oDate.m_fn_iGetMonth(), oDate.m_fn_iGetYear());
    return true;
}

// "GameManager_UpdateFirstAndLastStage" (): the game's first and last stages worked out.
VM_NATIVE(fnUpdateFirstAndLastStage)
{
    if (GM2_CGameManager_Abstract* poManager = fnManager(_pContext, "GameManager_UpdateFirstAndLastStage"))
        poManager->m_fn_vUpdateFirstAndLastStage();
    return true;
}

// "GameManager_SelectRace" (race) and "GameManager_SelectStage" (stage): the game plays that
// race, or that single stage.
VM_NATIVE(fnSelectRace)
{
    RegFire1(SelectRace(), oArgs.m_fn_iGetInt(0));
    return true;
}

VM_NATIVE(fnSelectStage)
{
    RegFire1(SelectStage(), oArgs.m_fn_iGetInt(0));
    return true;
}

// "GameManager_InviteTeams" (kind, count): teams invited to the selected race.
VM_NATIVE(fnInviteTeams)
{
    const int iKind = oArgs.m_fn_iGetInt(0);
    const int iCount = oArgs.m_fn_iGetInt(1);
    if (GM2_CGameManager_Abstract* poManager = fnManager(_pContext, "GameManager_InviteTeams"))
        poManager->m_fn_vInviteTeams(iKind, iCount);
    return true;
}

// "GameManager_ForceExit" (): the main loop ends.
VM_NATIVE(fnForceExit)
{
    if (GameManager_IGame* poGame = fnGame(_pContext))
        poGame->m_fn_vRequestExit();
    return true;
}

// "IsLadder" () -> whether the game is a ladder game.
VM_NATIVE(fnIsLadder)
{
    _poResult->Set_i32Value(RegFire0(IsLadderSignal()));
    return true;
}

// "GetGameServerState" () -> 1 while a race server runs.
VM_NATIVE(fnGetGameServerState)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    _poResult->Set_i32Value(poGame->m_fn_bHasRaceServer() ? 1 : 0);
    return true;
}

// "GetCurrentRaceID" () and "GetCurrentStageID" (): the race and stage of the game's day.
VM_NATIVE(fnGetCurrentRaceID)
{
    _poResult->Set_i32Value(RegFire0(fn_poEvent_GetCurrentRaceID()));
    return true;
}

VM_NATIVE(fnGetCurrentStageID)
{
    _poResult->Set_i32Value(RegFire0(fn_poEvent_GetCurrentStageID()));
    return true;
}

} // namespace GameManager_Natives
