// What the race client's natives share: the game and the race client of the library, the
// riders, teams and groups by the indices the scripts pass (none outside the lists), the
// client database's reads, and the structure members a native writes into.
#pragma once

#include "script/lib/NativeSupport.h"

#include <cstdint>

class DBS_CDatabaseData;
class GameManager_IGame;
class IRC2_CCyclist;
class IRC2_CGroup;
class IRC2_CRace_Abstract;
class IRC2_CTeam;

namespace InRaceClient_Natives {

// The game object of the library; null before it exists.
GameManager_IGame* fnGame(void* _pContext);
// The race client of the game; null without the game or outside a race.
IRC2_CRace_Abstract* fnClient(void* _pContext);
// The client's rider of a pre-race index, team of an in-race index, group of an index (the
// peloton makes the missing empty groups up to it); null outside the lists.
IRC2_CCyclist* fnCyclist(IRC2_CRace_Abstract& _roClient, int _iIndex);
IRC2_CTeam* fnTeam(IRC2_CRace_Abstract& _roClient, int _iIndex);
IRC2_CGroup* fnGroup(IRC2_CRace_Abstract& _roClient, int _iIndex);
// The client database (the game's answer to the client-database signal); null outside a game.
DBS_CDatabaseData* fnClientDatabase();
// A rider's pre-race index as the client database holds it by his key; -1 for no rider.
int fnPreRaceIndex(const IRC2_CCyclist* _poCyclist);
// The members of a structure argument, at least _uiCount of them; null, reported, when the
// argument is no structure or holds fewer.
Net_CArgument* fnMembers(VM_CMemory* _poMemory, const VM_CNativeArgs& _roArgs, unsigned _uiIndex, std::uint32_t _uiCount,
                         const char* _szNative);

// Percentage done and altitude (metres) at a distance on the race spline of the client.
float fnPercentageDone(const IRC2_CRace_Abstract& _roClient, float _fDistance);
float fnAltitude(const IRC2_CRace_Abstract& _roClient, float _fDistance);
// The action table of the race screens: an action code 0..19 to the code the scripts show;
// -1 outside.
int fnMapAction(int _iActionCode);

} // namespace InRaceClient_Natives

// Inside a native: the race client of the library, or a return that writes no result.
#define IRC_CLIENT_OR_RETURN(var)                                                                                      \
    IRC2_CRace_Abstract* var = fnClient(_pContext);                                                                    \
    if (var == nullptr)                                                                                                \
        return true

// A native that needs only the client (poClient) and runs one statement on it.
#define IRC_CLIENT_NATIVE(name, statement)                                                                             \
    VM_NATIVE(name)                                                                                                    \
    {                                                                                                                  \
        IRC_CLIENT_OR_RETURN(poClient);                                                                                \
        statement;                                                                                                     \
        return true;                                                                                                   \
    }

// The natives of each part of the library, in the files that hold them.
#define IRC_NATIVES_CLIENT(X)                                                                                          \
    X(fnHighlightCyclist) X(fnPickAndSetActiveCyclist) X(fnPickCyclist) X(fnSelectCyclistInWindow)                     \
    X(fnGetSelectionBitField) X(fnSetSelectionBitField) X(fnIsClientRunning) X(fnIsPlainScene) X(fnRunInRaceClient)  \
    X(fnStopInRaceClient) X(fnGetActiveCyclistAIState) X(fnIsAIDebug) X(fnIsScenarioEditor) X(fnGoToNextCyclist)        \
    X(fnGoToPreviousCyclist) X(fnGoToNextCyclistInTeam) X(fnGoToPreviousCyclistInTeam) X(fnSetUserTeam)                \
    X(fnGetNbCyclists) X(fnGetActiveCyclistIndex) X(fnSetActiveCyclistExtern) X(fnGetCyclistIDFromIndex)               \
    X(fnGetTeamNumCyclists) X(fnGetTeamIdFromIndex) X(fnGetCyclistIndexFromTeamAndIndexInTeam)                         \
    X(fnGetCyclistTeamIndexFromIndex) X(fnGetCyclistIndexInTeam) X(fnGetInTeamSortedCyclistIndexInTeam)                \
    X(fnGetCyclistTimeClassificationRank) X(fnGetCyclistTimeClassificationValue) X(fnGetTeamNumSortedCyclists)         \
    X(fnGetNearestCyclistFlagFromSelectedCyclistAndTarget) X(fnStopObserve)                                            \
    X(fnResetObservationPreventedActionCooldown) X(fnGetObservationsInfos) X(fnGetObservationTarget)                   \
    X(fnGetObservationPreventsAction) X(fnIsObservationTargetWithinObservationDistance) X(fnGetMaxObservationLevel)    \
    X(fnGetPhysioFoodGreenEnergy) X(fnGetPhysioEatDuration) X(fnGetDayFeelingsInfos)                                   \
    X(fnGetCyclistIndexFromTeamAndFlag) X(fnSetViewPort) X(fnGetCyclistPosXInViewport) X(fnGetCyclistPosYInViewport)   \
    X(fnGetCyclistDistanceToCamera) X(fnGetCyclistZBufferInViewport) X(fnIsCyclistInViewport)                         \
    X(fnGetCyclistFirstName) X(fnGetCyclistName) X(fnGetCyclistTeamName) X(fnGetCyclistTeamNameAbbreviation)           \
    X(fnGetCyclistFlatCarac) X(fnGetCyclistMountainCarac) X(fnGetCyclistDescentCarac) X(fnGetCyclistSprintCarac)       \
    X(fnGetCyclistEnduranceCarac) X(fnGetCyclistRecoveryCarac) X(fnGetCyclistRecupCarac)                               \
    X(fnGetCyclistBaroudeurCarac) X(fnGetCyclistAccelerationCarac) X(fnGetDisplayNames) X(fnGetCyclistCanSprint)       \
    X(fnGetCyclistCanFollowSprinter) X(fnGetCyclistCanAttack) X(fnGetCyclistElapsedTime) X(fnGetCyclistHRValue)        \
    X(fnGetCyclistNumSupplies) X(fnGetCyclistHandicap) X(fnGetCyclistEnergy) X(fnGetCyclistBoost)                      \
    X(fnGetCyclistDefaillance) X(fnGetCyclistSprint) X(fnGetCyclistSpeedValue) X(fnIsCyclistLeavingRelay)              \
    X(fnIsCyclistTakingRelay) X(fnIsCyclistRunning) X(fnGetCyclistAction) X(fnIsAttackingCyclist)                      \
    X(fnGetCyclistSensation) X(fnStartHandshake) X(fnReloadRace) X(fnGetFPS) X(fnGetAIActionType) X(fnObserveCyclist)  \
    X(fnInitSimulationStatusAndOrders) X(fnGetDebugDisplay) X(fnDoNothing)

#define IRC_NATIVES_RACE(X)                                                                                            \
    X(fnShowPodium) X(fnPodiumSetCyclist) X(fnShowBestMoments) X(fnBestMomentsEnded) X(fnBestMomentsSkip)             \
    X(fnBestMomentsSkipWanted) X(fnShowReplay) X(fnHideReplay) X(fnSetReplayPercentage) X(fnGetReplayPercentage)       \
    X(fnIncReplayTime) X(fnSaveCamera) X(fnGetMSSpeed) X(fnSetReplaySpeed) X(fnGetNbGroups) X(fnGetGroupName)          \
    X(fnGetGroupNameFromCyclistIndex) X(fnGetGroupFromCyclistIndex) X(fnGetFirstCyclistPreRaceIndexFromGroup)          \
    X(fnGetActiveGroupIndex) X(fnGetGroupTimeAdvance) X(fnGetGroupTimeTotalDelay) X(fnGetNbCyclistsInGroup)            \
    X(fnGetGroupSplinePercentageDone) X(fnGetNbImportantCyclistsInGroup) X(fnGetImportantCyclistNameInGroup)           \
    X(fnGetCyclistNameInGroup) X(fnGetCyclistPreRaceIndexInGroup) X(fnGetImportantCyclistPreRaceIndexInGroup)          \
    X(fnGetFinalSprintTargetPos) X(fnGetNbSprints) X(fnGetSprintPosition) X(fnGetSprintDistance)                       \
    X(fnSetSprintClassification) X(fnSetSprintClassificationForTTT) X(fnGetCyclistFromSprintRank)                     \
    X(fnGetCyclistTimeFromSprintRank) X(fnGetStartOfRace) X(fnGetEndOfRace) X(fnGetEndOfSpline) X(fnGetWindSpeed)      \
    X(fnGetAltitudeFromGroup) X(fnGetMaxAltitude) X(fnGetMadeUneven) X(fnGetActiveCyclistSplineAngle)                  \
    X(fnGetCyclistSplineAngle) X(fnGetCyclistSplinePosition) X(fnGetPlaceName) X(fnGetNumPlaces) X(fnGetPlaceInfo)     \
    X(fnPlaySoundEvent) X(fnPlayTTStartBip) X(fnUpdateEffectVolume) X(fnRadLoadTexture) X(fnRadTrackCell)             \
    X(fnRadGetNumCells) X(fnRadGetCellInfo) X(fnRadGotoCell) X(fnRadHide) X(fnRadShow) X(fnCameraZoom)                \
    X(fnCameraRoll) X(fnCameraTurn) X(fnSetFixedRaceCamera) X(fnSetRaceCamera) X(fnSetGroupCamera)                     \
    X(fnSetFixedFinishCamera) X(fnReplaySaveData) X(fnNoReplay) X(fnSetScenarioEditorTeleport) X(fnTeleport)          \
    X(fnGetInRaceTimeInMs)

#define IRC_NATIVES_CONSOLE(X) X(fnLoadLevel0) X(fnConsoleCommand)

#define IRC_DECLARE_NATIVE(name) VM_NATIVE(name);
namespace InRaceClient_Natives {
IRC_NATIVES_CLIENT(IRC_DECLARE_NATIVE)
IRC_NATIVES_RACE(IRC_DECLARE_NATIVE)
IRC_NATIVES_CONSOLE(IRC_DECLARE_NATIVE)
} // namespace InRaceClient_Natives
#undef IRC_DECLARE_NATIVE
