// The game library: its table, in the order the scripts are linked with.
#include "natives/manager/GameLibrary.h"

#include "natives/manager/GameNatives.h"

#include <iterator>

namespace {

using namespace GameManager_Natives;

// A row whose work is still to come: it reports and answers the empty value of its result.
#define VZV_PENDING_ROW(name, params, result)                                                       \
    {                                                                                               \
        name,                                                                                       \
            [](void*, VM_CMemory*, const VM_CNativeArgs&, Net_CArgument* _poResult) {              \
                return fnWritePending(name, result, _poResult);                                     \
            },                                                                                      \
            params                                                                                  \
    }

constexpr VM_SNative g_aoNatives[] = {
    {"fn_szRessourceManager_GetDatabasePath", fnGetDatabasePath, 1},
    {"fn_szRessourceManager_GetFolderPath", fnGetFolderPath, 1},
    {"GameManager_DoAction", fnDoAction, 1},
    {"GameManager_GetMachineState", fnGetMachineState, 0},
    {"GameManager_ResetDatabaseServer", fnResetDatabaseServer, 0},
    {"GameManager_CreateDatabaseServer", fnCreateDatabaseServer, 0},
    {"GameManager_ForceDebugTxTPrint", fnForceDebugTxTPrint, 1},
    {"GameManager_LOGALLNiObjectNET", fnDoNothing, 0},
    VZV_PENDING_ROW("GameManager_MakeOfferYoungSponsor", 3, ePending_Int),
    {"GameManager_SetCursor", fnSetCursor, 1},
    {"GameManager_CanDisplayJournal", fnCanDisplayJournal, 0},
    {"GameManager_CreateMenuServer", fnCreateMenuServer, 5},
    {"GameManager_DestroyMenuServer", fnDestroyMenuServer, 0},
    {"GameManager_InitDB", fnInitDB, 1},
    {"GameManager_InitDB_Multi", fnInitDBMulti, 0},
    {"GameManager_DebugCareer", fnDebugCareer, 3},
    {"Options_PushOptions", fnPushOptions, 0},
    {"Options_PopOptions", fnPopOptions, 0},
    {"Options_SyncOptionsFromDB", fnSyncOptionsFromDB, 0},
    {"Options_ChooseOptions", fnChooseOptions, 0},
    {"Vab5_BuildProfileTexture", fnBuildProfileTexture, 2},
    {"Vab6_BuildProfileTextureFromSpline", fnBuildProfileTextureFromSpline, 1},
    {"Vab5_TakeScreenShot", fnTakeScreenShot, 0},
    {"Vab5_PlayVideo", fnPlayVideo, 1},
    {"Vab5_HasVideoEnded", fnHasVideoEnded, 0},
    {"Vab5_StopVideo", fnStopVideo, 0},
    {"ProgressLoop", fnProgressLoop, 0},
    {"Vab5_UpdateDatabaseClient", fnUpdateDatabaseClient, 1},
    {"IsStageDay", fnIsStageDay, 0},
    {"PrepareStage", fnPrepareStage, 0},
    {"DayTurn", fnDayTurn, 1},
    VZV_PENDING_ROW("GameManager_IsCyclistHaveAlreadyConcludedNegociation", 1, ePending_Int),
    {"GameManager_Init", fnInit, 0},
    {"GameManager_SetStartingDate", fnSetStartingDate, 1},
    {"GameManager_UpdateFirstAndLastStage", fnUpdateFirstAndLastStage, 0},
    {"GameManager_SelectRace", fnSelectRace, 1},
    {"GameManager_SelectStage", fnSelectStage, 1},
    {"GameManager_InviteTeams", fnInviteTeams, 2},
    VZV_PENDING_ROW("GameManager_CheckXmlCustomStartList", 1, ePending_Int),
    VZV_PENDING_ROW("GameManager_LoadXmlCustomStartList", 1, ePending_None),
    VZV_PENDING_ROW("GameManager_UseFileToCreateRaceRoster", 1, ePending_None),
    VZV_PENDING_ROW("GameManager_UseFileToCreateClassicRoster", 1, ePending_None),
    VZV_PENDING_ROW("GameManager_GetJournalTitleFormated", 0, ePending_Int),
    VZV_PENDING_ROW("GameManager_GetCyclistSalaireFromBMSC", 2, ePending_Float),
    VZV_PENDING_ROW("GameManager_ChangeInvitationState", 3, ePending_None),
    VZV_PENDING_ROW("GameManager_IsValidSprintClassif", 3, ePending_Int),
    VZV_PENDING_ROW("GameManager_GetSprintBonusValue", 4, ePending_Int),
    VZV_PENDING_ROW("GameManager_GetNumSprints", 1, ePending_Int),
    VZV_PENDING_ROW("GameManager_GetSprintType", 2, ePending_Int),
    VZV_PENDING_ROW("GameManager_GetSprintName", 2, ePending_Text),
    VZV_PENDING_ROW("GameManager_GetSprintPos", 2, ePending_Float),
    VZV_PENDING_ROW("GameManager_GetProfileLengthWithMonument", 1, ePending_Float),
    VZV_PENDING_ROW("GameManager_GetNumProfileCameras", 1, ePending_Int),
    VZV_PENDING_ROW("GameManager_GetProfileCameraPos", 2, ePending_Float),
    VZV_PENDING_ROW("GameManager_GetScoutAreaLength", 1, ePending_Int),
    VZV_PENDING_ROW("GameManager_SendScoutToTeam", 2, ePending_Int),
    VZV_PENDING_ROW("GameManager_SendScoutToArea", 2, ePending_Int),
    VZV_PENDING_ROW("GameManager_SendScoutToCyclist", 3, ePending_Int),
    VZV_PENDING_ROW("GameManager_AskingForSecondarySponsor", 2, ePending_Int),
    VZV_PENDING_ROW("GameManager_SignASponsorWithTeam", 4, ePending_Int),
    VZV_PENDING_ROW("GameManager_ExportLastResults", 1, ePending_Int),
    {"GameManager_ForceExit", fnForceExit, 0},
    {"GetGameVersion", fnGetGameVersion, 0},
    {"IsLadder", fnIsLadder, 0},
    {"GetGameServerState", fnGetGameServerState, 0},
    {"GetCurrentRaceID", fnGetCurrentRaceID, 0},
    {"GetCurrentStageID", fnGetCurrentStageID, 0},
    VZV_PENDING_ROW("GameManager_GetTransportCharges", 2, ePending_Int),
    VZV_PENDING_ROW("GameManager_SetFavorisForStage", 1, ePending_Int),
    VZV_PENDING_ROW("GameManager_SelectLadderTeams", 0, ePending_Int),
    VZV_PENDING_ROW("GameManager_MakeLadderDB", 0, ePending_Int),
    VZV_PENDING_ROW("GameManager_CheckMD5Ladder", 1, ePending_Int),
    VZV_PENDING_ROW("GameManager_GetNumTrainingPointsForLevels", 2, ePending_Float),
    {"GameManager_SendStartGameToGameCenter", fnSendStartGameToGameCenter, 0},
    VZV_PENDING_ROW("GameManager_InitCustomTour", 0, ePending_None),
    VZV_PENDING_ROW("GameManager_LoadCustomRace", 1, ePending_Int),
    VZV_PENDING_ROW("GameManager_SaveCustomRace", 0, ePending_Int),
    VZV_PENDING_ROW("GameManager_LoadAllCustomTourXMLInLocalDB", 0, ePending_Int),
    VZV_PENDING_ROW("GameManager_LoadAllCustomTourXMLInServerDB", 0, ePending_Int),
    VZV_PENDING_ROW("GameManager_SetTrainerAndExercise", 3, ePending_None),
    VZV_PENDING_ROW("GameManager_TalkToMediaValidate", 4, ePending_Int),
    VZV_PENDING_ROW("GameManager_MediaFireCyclistInvitation", 2, ePending_None),
    VZV_PENDING_ROW("GameManager_ValidateInvitationNegociation", 2, ePending_Int),
    VZV_PENDING_ROW("GameManager_GetInvitationCounterProposal", 1, ePending_Float),
    VZV_PENDING_ROW("GameManager_ParticipationLeaderTestRace", 2, ePending_Int),
    VZV_PENDING_ROW("GameManager_SetPlayerNewTeam", 2, ePending_None),
    {"GameManager_AllowNeverStop", fnAllowNeverStop, 0},
    VZV_PENDING_ROW("GameManager_ObjectifSponsor_SetNewObjectifs", 4, ePending_None),
    VZV_PENDING_ROW("GameManager_Transfer_DebugString", 3, ePending_Text),
    VZV_PENDING_ROW("GameManager_GetCyclistContractWishes", 3, ePending_None),
    VZV_PENDING_ROW("GameManager_CyclistAskForContract_Refuse", 1, ePending_Int),
    VZV_PENDING_ROW("GameManager_CyclistAskForContract_NoNewContract", 1, ePending_Int),
    VZV_PENDING_ROW("GameManager_Transfer_PlayerOfferSolved", 2, ePending_None),
    VZV_PENDING_ROW("GameManager_Transfer_FireCyclist", 2, ePending_None),
    VZV_PENDING_ROW("GameManager_GetRiderTypeScore", 2, ePending_Float),
    VZV_PENDING_ROW("GameManager_CreateTrainingInjury", 1, ePending_None),
    VZV_PENDING_ROW("GameManager_JournalGetRaceID", 2, ePending_Int),
    {"GameManager_ProfileStart", fnDoNothing, 0},
    {"GameManager_ProfileStop", fnDoNothing, 0},
};

#undef VZV_PENDING_ROW

static_assert(std::size(g_aoNatives) == 99, "the game library registers 99 natives");

} // namespace

GameManager_IGame* GameManager_Natives::fnGame(void* _pContext)
{
    return static_cast<GameManager_Library*>(_pContext)->m_fn_poGetGame();
}

GameManager_Library::GameManager_Library(VM_CParser* _poParser)
{
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, g_aoNatives);
}

std::span<const VM_SNative> GameManager_Library::s_fn_aoGetNatives()
{
    return g_aoNatives;
}
