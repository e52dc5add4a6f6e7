// The natives of the game library, by concern: the table in GameLibrary.cpp lists them in the
// order the scripts are linked with.
#pragma once

#include "script/lib/NativeSupport.h"

#include <string>
#include <string_view>

class DBS_CDatabaseData;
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

// ---- The management screens (ManagementNatives.cpp) -----------------------------------------
VM_NATIVE(fnMakeOfferYoungSponsor);
VM_NATIVE(fnIsCyclistHaveAlreadyConcludedNegociation);
VM_NATIVE(fnCheckXmlCustomStartList);
VM_NATIVE(fnLoadXmlCustomStartList);
VM_NATIVE(fnUseFileToCreateRaceRoster);
VM_NATIVE(fnUseFileToCreateClassicRoster);
VM_NATIVE(fnGetJournalTitleFormated);
VM_NATIVE(fnGetCyclistSalaireFromBMSC);
VM_NATIVE(fnChangeInvitationState);
VM_NATIVE(fnGetScoutAreaLength);
VM_NATIVE(fnSendScoutToTeam);
VM_NATIVE(fnSendScoutToArea);
VM_NATIVE(fnSendScoutToCyclist);
VM_NATIVE(fnAskingForSecondarySponsor);
VM_NATIVE(fnSignASponsorWithTeam);
VM_NATIVE(fnExportLastResults);
VM_NATIVE(fnGetTransportCharges);
VM_NATIVE(fnSetFavorisForStage);
VM_NATIVE(fnSelectLadderTeams);
VM_NATIVE(fnMakeLadderDB);
VM_NATIVE(fnCheckMD5Ladder);
VM_NATIVE(fnGetNumTrainingPointsForLevels);
VM_NATIVE(fnSetTrainerAndExercise);
VM_NATIVE(fnTalkToMediaValidate);
VM_NATIVE(fnMediaFireCyclistInvitation);
VM_NATIVE(fnValidateInvitationNegociation);
VM_NATIVE(fnGetInvitationCounterProposal);
VM_NATIVE(fnParticipationLeaderTestRace);
VM_NATIVE(fnSetPlayerNewTeam);
VM_NATIVE(fnObjectifSponsorSetNewObjectifs);
VM_NATIVE(fnTransferDebugString);
VM_NATIVE(fnGetCyclistContractWishes);
VM_NATIVE(fnCyclistAskForContractRefuse);
VM_NATIVE(fnCyclistAskForContractNoNewContract);
VM_NATIVE(fnTransferPlayerOfferSolved);
VM_NATIVE(fnTransferFireCyclist);
VM_NATIVE(fnGetRiderTypeScore);
VM_NATIVE(fnCreateTrainingInjury);
VM_NATIVE(fnJournalGetRaceID);

// ---- The stage queries and the sprint bonuses (StageQueryNatives.cpp) -----------------------
// Whether a stage file name stays below the folder it is read from: not empty, not absolute,
// no drive, no "..".
bool fnIsSafeStageFileName(std::string_view _oName);
// "./TQ_Stages/<name>" of the stage's file name in that column of the stage table; empty when
// the stage has none, or (reported) when the name would leave the stages' folder.
std::string fnGetStageFilePath(DBS_CDatabaseData* _poDatabase, int _iStage, int _iColumn);
VM_NATIVE(fnIsValidSprintClassif);
VM_NATIVE(fnGetSprintBonusValue);
VM_NATIVE(fnGetNumSprints);
VM_NATIVE(fnGetSprintType);
VM_NATIVE(fnGetSprintName);
VM_NATIVE(fnGetSprintPos);
VM_NATIVE(fnGetProfileLengthWithMonument);
VM_NATIVE(fnGetNumProfileCameras);
VM_NATIVE(fnGetProfileCameraPos);

// ---- Custom tours (CustomTourNatives.cpp) ----------------------------------------------------
VM_NATIVE(fnInitCustomTour);
VM_NATIVE(fnSaveCustomRace);
VM_NATIVE(fnLoadCustomRace);
VM_NATIVE(fnLoadAllCustomTourXMLInLocalDB);
VM_NATIVE(fnLoadAllCustomTourXMLInServerDB);

} // namespace GameManager_Natives
