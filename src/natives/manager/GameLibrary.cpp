// The game library: its table, in the order the scripts are linked with.
#include "natives/manager/GameLibrary.h"

#include "natives/manager/GameNatives.h"

#include <iterator>

namespace {

using namespace GameManager_Natives;

// Ties the names the scripts call to C++ functions and gives those functions a way back to the
// game object. The constructor hands this table to the parser with the library's own address as
// context; a native gets that address back as its context and fnGame turns it into the game
// pointer. Each row's number matches the arguments its native reads:
// "GameManager_CreateMenuServer" has 5 and fnCreateMenuServer reads indices 0 to 4. A changed
// argument list therefore needs its row changed too. The library must stay alive, at the same
// address, as long as scripts can call its natives.
constexpr VM_SNative g_aoNatives[] = {
    {"fn_szRessourceManager_GetDatabasePath", fnGetDatabasePath, 1},
    {"fn_szRessourceManager_GetFolderPath", fnGetFolderPath, 1},
    {"GameManager_DoAction", fnDoAction, 1},
    {"GameManager_GetMachineState", fnGetMachineState, 0},
    {"GameManager_ResetDatabaseServer", fnResetDatabaseServer, 0},
    {"GameManager_CreateDatabaseServer", fnCreateDatabaseServer, 0},
    {"GameManager_ForceDebugTxTPrint", fnForceDebugTxTPrint, 1},
    {"GameManager_LOGALLNiObjectNET", fnDoNothing, 0},
    {"GameManager_MakeOfferYoungSponsor", fnMakeOfferYoungSponsor, 3},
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
    {"GameManager_IsCyclistHaveAlreadyConcludedNegociation", fnIsCyclistHaveAlreadyConcludedNegociation, 1},
    {"GameManager_Init", fnInit, 0},
    {"GameManager_SetStartingDate", fnSetStartingDate, 1},
    {"GameManager_UpdateFirstAndLastStage", fnUpdateFirstAndLastStage, 0},
    {"GameManager_SelectRace", fnSelectRace, 1},
    {"GameManager_SelectStage", fnSelectStage, 1},
    {"GameManager_InviteTeams", fnInviteTeams, 2},
    {"GameManager_CheckXmlCustomStartList", fnCheckXmlCustomStartList, 1},
    {"GameManager_LoadXmlCustomStartList", fnLoadXmlCustomStartList, 1},
    {"GameManager_UseFileToCreateRaceRoster", fnUseFileToCreateRaceRoster, 1},
    {"GameManager_UseFileToCreateClassicRoster", fnUseFileToCreateClassicRoster, 1},
    {"GameManager_GetJournalTitleFormated", fnGetJournalTitleFormated, 0},
    {"GameManager_GetCyclistSalaireFromBMSC", fnGetCyclistSalaireFromBMSC, 2},
    {"GameManager_ChangeInvitationState", fnChangeInvitationState, 3},
    {"GameManager_IsValidSprintClassif", fnIsValidSprintClassif, 3},
    {"GameManager_GetSprintBonusValue", fnGetSprintBonusValue, 4},
    {"GameManager_GetNumSprints", fnGetNumSprints, 1},
    {"GameManager_GetSprintType", fnGetSprintType, 2},
    {"GameManager_GetSprintName", fnGetSprintName, 2},
    {"GameManager_GetSprintPos", fnGetSprintPos, 2},
    {"GameManager_GetProfileLengthWithMonument", fnGetProfileLengthWithMonument, 1},
    {"GameManager_GetNumProfileCameras", fnGetNumProfileCameras, 1},
    {"GameManager_GetProfileCameraPos", fnGetProfileCameraPos, 2},
    {"GameManager_GetScoutAreaLength", fnGetScoutAreaLength, 1},
    {"GameManager_SendScoutToTeam", fnSendScoutToTeam, 2},
    {"GameManager_SendScoutToArea", fnSendScoutToArea, 2},
    {"GameManager_SendScoutToCyclist", fnSendScoutToCyclist, 3},
    {"GameManager_AskingForSecondarySponsor", fnAskingForSecondarySponsor, 2},
    {"GameManager_SignASponsorWithTeam", fnSignASponsorWithTeam, 4},
    {"GameManager_ExportLastResults", fnExportLastResults, 1},
    {"GameManager_ForceExit", fnForceExit, 0},
    {"GetGameVersion", fnGetGameVersion, 0},
    {"IsLadder", fnIsLadder, 0},
    {"GetGameServerState", fnGetGameServerState, 0},
    {"GetCurrentRaceID", fnGetCurrentRaceID, 0},
    {"GetCurrentStageID", fnGetCurrentStageID, 0},
    {"GameManager_GetTransportCharges", fnGetTransportCharges, 2},
    {"GameManager_SetFavorisForStage", fnSetFavorisForStage, 1},
    {"GameManager_SelectLadderTeams", fnSelectLadderTeams, 0},
    {"GameManager_MakeLadderDB", fnMakeLadderDB, 0},
    {"GameManager_CheckMD5Ladder", fnCheckMD5Ladder, 1},
    {"GameManager_GetNumTrainingPointsForLevels", fnGetNumTrainingPointsForLevels, 2},
    {"GameManager_SendStartGameToGameCenter", fnSendStartGameToGameCenter, 0},
    {"GameManager_InitCustomTour", fnInitCustomTour, 0},
    {"GameManager_LoadCustomRace", fnLoadCustomRace, 1},
    {"GameManager_SaveCustomRace", fnSaveCustomRace, 0},
    {"GameManager_LoadAllCustomTourXMLInLocalDB", fnLoadAllCustomTourXMLInLocalDB, 0},
    {"GameManager_LoadAllCustomTourXMLInServerDB", fnLoadAllCustomTourXMLInServerDB, 0},
    {"GameManager_SetTrainerAndExercise", fnSetTrainerAndExercise, 3},
    {"GameManager_TalkToMediaValidate", fnTalkToMediaValidate, 4},
    {"GameManager_MediaFireCyclistInvitation", fnMediaFireCyclistInvitation, 2},
    {"GameManager_ValidateInvitationNegociation", fnValidateInvitationNegociation, 2},
    {"GameManager_GetInvitationCounterProposal", fnGetInvitationCounterProposal, 1},
    {"GameManager_ParticipationLeaderTestRace", fnParticipationLeaderTestRace, 2},
    {"GameManager_SetPlayerNewTeam", fnSetPlayerNewTeam, 2},
    {"GameManager_AllowNeverStop", fnAllowNeverStop, 0},
    {"GameManager_ObjectifSponsor_SetNewObjectifs", fnObjectifSponsorSetNewObjectifs, 4},
    {"GameManager_Transfer_DebugString", fnTransferDebugString, 3},
    {"GameManager_GetCyclistContractWishes", fnGetCyclistContractWishes, 3},
    {"GameManager_CyclistAskForContract_Refuse", fnCyclistAskForContractRefuse, 1},
    {"GameManager_CyclistAskForContract_NoNewContract", fnCyclistAskForContractNoNewContract, 1},
    {"GameManager_Transfer_PlayerOfferSolved", fnTransferPlayerOfferSolved, 2},
    {"GameManager_Transfer_FireCyclist", fnTransferFireCyclist, 2},
    {"GameManager_GetRiderTypeScore", fnGetRiderTypeScore, 2},
    {"GameManager_CreateTrainingInjury", fnCreateTrainingInjury, 1},
    {"GameManager_JournalGetRaceID", fnJournalGetRaceID, 2},
    {"GameManager_ProfileStart", fnDoNothing, 0},
    {"GameManager_ProfileStop", fnDoNothing, 0},
};

// Adding or dropping a row stops the build until the number here is changed too, so the table
// cannot grow or shrink unnoticed. Only the size is checked: two swapped rows or a wrong argument
// count still compile. The 99 rows name 97 different functions, because three of them share
// fnDoNothing, which keeps those names callable.
static_assert(std::size(g_aoNatives) == 99, "the game library registers 99 natives");

} // namespace

// Defined here because it needs the full library class, while the natives' header only declares
// the game interface; the sources holding the natives can thus do without the library's header.
// The result is null until m_fn_vSetGame has been called with a game, so callers test it first:
// fnGetMachineState returns false, fnForceExit skips its request, and fnManager passes the null
// on.
GameManager_IGame* GameManager_Natives::fnGame(void* _pContext)
{
    // A cast from void* checks nothing at run time. It holds because the constructor passes its
    // own this, already a GameManager_Library pointer, as the context; linking this table with a
    // context of another type would make the read of the game pointer undefined.
    return static_cast<GameManager_Library*>(_pContext)->m_fn_poGetGame();
}

// The game pointer is still null when this runs. Natives ask for it through fnGame at each call
// instead of receiving it at linking, so a game set later, or replaced, takes effect without
// linking again.
GameManager_Library::GameManager_Library(VM_CParser* _poParser)
{
    // Without a parser the object still holds the game pointer, but no script can reach its
    // natives through it. Passing this from inside the constructor works because the one member
    // has its null initial value before the body starts.
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, g_aoNatives);
}

// Static, so the table can be read without building a library or having a parser.
std::span<const VM_SNative> GameManager_Library::s_fn_aoGetNatives()
{
    // The array converts to a span over its 99 rows without copying them. The table has static
    // storage, so the view stays valid after the call and does not depend on a library object.
    return g_aoNatives;
}
