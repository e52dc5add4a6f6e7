// IRC2_CRace_Abstract: the root of the race view. The game creates one when a race is shown
// and deletes it when the race screen closes; it owns the riders, the race world with its
// vehicles, the four in-race packets through which the race state arrives (from a race server
// of the same process through the local link, or over UDP), the cameras, and the clocks of
// everything shown. Global signals drive it: the frame signal runs the whole client step, the
// key-release signal switches cameras and display flags.
//
// Its methods live in RaceAbstract.cpp (construction, destruction, modes and keys),
// RaceAbstractPackets.cpp (registration, reception, weather, local link) and
// RaceAbstractUpdate.cpp (the frame update).
#pragma once

#include "core/memory/MemBlock.h"
#include "core/signal/Slot.h"
#include "race/common/ActorClient.h"
#include "race/common/InRacePacket.h"
#include "race/common/NetActor.h"
#include "raceclient/cameras/CameraManager.h"
#include "raceclient/cameras/Podium.h"
#include "raceclient/race/Sprint.h"
#include "raceclient/replay/BestMoments.h"
#include "raceclient/replay/Observation.h"
#include "raceclient/replay/Replay.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/CyclistRace.h"
#include "raceclient/riders/Peloton.h"
#include "raceclient/riders/Team.h"
#include "raceclient/riders/TextureComposer.h"
#include "raceclient/world/World.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

class CRaceSpline;
class Chk_CSave;
class CStageData;
class DBS_CDatabaseData;
class IRC2_CGameWorld;
class RoadBorderAudienceControler;
class IRC2_CSound;
class IRC2_CSoundScene;
class IRC2_CTextureComposer;
class Scene_CCamera;
class Scene_CNode;
class Scene_CPoint3;
class SplineInfo;
class Sound_Multi_API;

enum InRaceClient_eMode
{
    InRaceClient_eMode_Waiting = 0,
    InRaceClient_eMode_Running = 1,
    InRaceClient_eMode_Stopped = 2,
    InRaceClient_eMode_Podium = 3,
    InRaceClient_eMode_Count = 4,
};

// The stage's kind of terrain, as the sprints read it.
enum IRC2_eTerrainKind
{
    IRC2_eTerrainKind_Flat = 0,
    IRC2_eTerrainKind_Hilly = 1,
    IRC2_eTerrainKind_Mountain = 2,
    IRC2_eTerrainKind_FlatPaved = 3,
    IRC2_eTerrainKind_HillyPaved = 4,
};

// What the game's client start hands the client race object.
struct IRC2_SRaceArguments
{
    IRC2_CGameWorld* m_poGameWorld = nullptr;
    CStageData* m_poStage = nullptr;
    // The race spline; the client writes the head's passage times into its row 0.
    CRaceSpline* m_poSpline = nullptr;
    int m_iStageID = 0;
    // 2 individual time trial, 3 team time trial, other values a road stage.
    int m_iStageType = 1;
    Net_CManager* m_poNetManager = nullptr;
    // The race server of the same process; null for a remote race.
    InRacePacket_CLocalServer* m_poLocalServer = nullptr;
    // Given by the program with the others; the construction does not read them.
    std::string m_strCommentaryFolder = "sound/commentaries/fra";
    float m_fFactor1 = 1.0f;
    float m_fFactor2 = 1.0f;
    int m_iUnused = 0;
    Sound_Multi_API* m_poSoundDevice = nullptr;
    // The rider-texture composition of the race world; null: riders keep no texture, unless
    // the flag below asks the race world's own.
    IRC2_CTextureComposer* m_poTextureComposer = nullptr;
    // Without a composition given, the riders' textures are composed by the client's race world.
    bool m_bComposeTextures = false;
    // The race server's port and this client's (0: any free port).
    std::uint16_t m_usServerPort = ActorBase::s_usDefaultServerPort;
    std::uint16_t m_usClientPort = ActorBase::s_usDefaultClientPort;
    // The game's replay folder (ending with '/'): a replay client loads its file from there.
    std::string m_strReplayFolder;
};

// The replay file of the current save slot in a folder ("<folder><slot name>.bin"); empty when
// the slot's name is no plain file name.
std::string IRC2_fnGetReplayFile(DBS_CDatabaseData* _poLocal, const std::string& _strFolder);

// A sprint point as the riders' sprint answers read it: its spline position and the distance
// before it within which a rider may sprint.
struct IRC2_SSprintPoint
{
    float m_fPosition = 0.0f;
    float m_fRange = 0.0f;
};

class IRC2_CRace_Abstract : public ActorClient,
                            public IRC2_CCyclistRace,
                            public InRacePacket_CWeatherSource,
                            public InRacePacket_CLocalLink,
                            public InRacePacket_CListener
{
public:
    static constexpr int s_iNumPackets = eRacePacketID_Count;
    static constexpr int s_iAllPacketsMask = (1 << s_iNumPackets) - 1;
    static constexpr int s_iMaxSprints = 16;
    static constexpr int s_iNumJerseys = 6;
    static constexpr int s_iNumRidersOfInterest = 15;
    static constexpr int s_iReplayCapacity = 32000; // intended literal: records, not a column
    static constexpr int s_iMemoryBlockSize = 0x100000;
    // The keys of the key table (virtual-key codes).
    static constexpr unsigned s_uKeyTab = 9;
    static constexpr unsigned s_uKeyF5 = 116;
    static constexpr unsigned s_uKeyF6 = 117;
    static constexpr unsigned s_uKeyF7 = 118;
    static constexpr unsigned s_uKeyF8 = 119;
    static constexpr unsigned s_uKeyF9 = 120;
    static constexpr unsigned s_uKeyF10 = 121;
    static constexpr unsigned s_uKeyMarkers = 222;
    // The marker groups' bits.
    static constexpr int s_iMarkerFollowed = 1;
    static constexpr int s_iMarkerUserTeam = 2;
    static constexpr int s_iMarkerSelected = 4;
    // The tutorial's marker: the second mission's attacker carries it alone.
    static constexpr int s_iMarkerTutorial = 8;
    static constexpr int s_iTutorialAttackerID = 1455;

    explicit IRC2_CRace_Abstract(const IRC2_SRaceArguments& _roArguments);
    ~IRC2_CRace_Abstract() override;
    IRC2_CRace_Abstract(const IRC2_CRace_Abstract&) = delete;
    IRC2_CRace_Abstract& operator=(const IRC2_CRace_Abstract&) = delete;

    // --- Modes and signals (RaceAbstract.cpp) ---
    void m_fn_vSetMode(InRaceClient_eMode _eMode);
    InRaceClient_eMode m_fn_eGetMode() const { return m_eMode; }
    static const char* s_fn_szGetModeName(int _eMode);
    int m_fn_iOnKeyDown(unsigned _uKey);
    int m_fn_iOnFixedStep(float _fStep);
    int m_fn_iOnCameraShotRequest(float _fAlong, float _fAcross, float _fUp, const char* _szFile);
    int m_fn_iOnDebugText(int _iPart, const char* _szText);

    // --- The frame (RaceAbstractUpdate.cpp) ---
    // Slot of the frame signal: the followed rider, a pending picture, then the main update.
    int m_fn_iOnFrame(float _fDt);
    // The main update: a null camera manager stands for the race's own (its followed rider
    // replacing the argument); the full flag decides the marker masks only.
    void m_fn_vUpdate(float _fDt, IRC2_CCameraManager* _poCamera, IRC2_CCyclist* _poFollowed, bool _bFull);

    // --- Cameras, selection and journal pictures (RaceAbstractCameras.cpp) ---
    // A pending journal picture: the picture camera near the head of the race, the scene placed
    // for it, the game's save, the answer into the game database.
    void m_fn_vServeCameraShotRequest();
    // The selection as bits of the riders' places in the user team (0 to 8).
    int m_fn_iGetSelectionBitField() const;
    void m_fn_vSetSelectionBitField(int _iBits);
    // Selects the user team's riders drawn inside a window rectangle (pixels) of the main view.
    void m_fn_vSelectCyclistsInWindow(int _iLeft, int _iTop, int _iRight, int _iBottom);
    // The rider under a window point of the main view (-1 for none), kept as the highlighted one.
    int m_fn_iHighlightCyclist(int _iX, int _iY);
    int m_fn_iGetHighlightedCyclist() const { return m_iHighlighted; }
    // The rider under a window point; with make-active, he becomes the followed rider and, of
    // the user team, the only one selected.
    int m_fn_iPickCyclist(int _iX, int _iY, bool _bMakeActive);
    // The camera natives: the turns wait while the podium is shown; the followed rider by
    // pre-race index, the first rider ahead of a team (by pre-race index), and his index and
    // group number (-1 for none).
    void m_fn_vCameraRoll(float _fAngle);
    void m_fn_vCameraTurn(float _fAngle);
    void m_fn_vSetActiveCyclistExtern(int _iIndex);
    void m_fn_vGoToNextCyclistInTeam(int _iTeam);
    int m_fn_iGetActiveCyclistIndex() const;
    int m_fn_iGetActiveGroupIndex() const;

    // --- Packets (RaceAbstractPackets.cpp) ---
    // Registers the riders and vehicles with the packets and hands a local server the link.
    void m_fn_vRegisterPacketObjects(InRacePacket_CLocalServer* _poLocalServer);
    // The handshake with the race server (at once with a local one).
    void m_fn_vStartHandshake(const char* _szAddress, const char* _szPass);
    bool m_fn_bIsConnected() const { return !m_fn_bIsHandshaking() && ActorClient::m_fn_bIsConnected(); }
    // A packet of the network: the packet of its index reads it (index 3 reads nothing on this
    // path); then m_fn_iOnPacketRead.
    int m_fn_iOnActorPacket(int _iPacketIndex, const std::uint8_t* _pucBytes, int _iLength);
    // What the client keeps of a packet just read: the received mask.
    int m_fn_iOnPacketRead(int _iPacketIndex);
    // ActorClient.
    void m_fn_vOnPacketReceived(int _iPacketID, const std::uint8_t* _pucBytes, int _iLength) override;
    // InRacePacket_CListener.
    void m_fn_vOnPacketRead(int _iPacketID) override { m_fn_iOnPacketRead(_iPacketID); }
    // InRacePacket_CLocalLink.
    void m_fn_vDetachServer() override { m_poLocalServer = nullptr; }
    NetActor* m_fn_poGetCyclistInfosPacket() override { return m_aspPackets[eRacePacketID_CyclistInfos].get(); }
    NetActor* m_fn_poGetPositionPacket() override { return m_aspPackets[eRacePacketID_Position].get(); }
    NetActor* m_fn_poGetPositionAndWeatherPacket() override { return m_aspPackets[eRacePacketID_PositionAndWeather].get(); }
    NetActor* m_fn_poGetCameraInfosPacket() override { return m_aspPackets[eRacePacketID_CameraInfos].get(); }
    // InRacePacket_CWeatherSource: rain is weather value 1, snow weather value 2.
    float m_fn_fGetRain() const override { return m_fWeatherValue1; }
    float m_fn_fGetSnow() const override { return m_fWeatherValue2; }
    void m_fn_vGetWind(InRacePacket_SVector3& _roWind) const override { _roWind = m_oWind; }
    void m_fn_vSetRain(float _fRain) override { m_fWeatherValue1 = _fRain; }
    void m_fn_vSetSnow(float _fSnow) override { m_fWeatherValue2 = _fSnow; }
    void m_fn_vSetWind(const InRacePacket_SVector3& _roWind) override { m_oWind = _roWind; }

    // --- What the natives and the other parts read ---
    int m_fn_iGetNumCyclists() const { return static_cast<int>(m_apoCyclists.size()); }
    IRC2_CCyclist* m_fn_poGetCyclist(int _iIndex) const;
    IRC2_CWorld& m_fn_roGetWorld() { return m_oWorld; }
    IRC2_CCameraManager& m_fn_roGetCameraManager() { return m_oCameraManager; }
    InRacePacket_CLocalServer* m_fn_poGetLocalServer() const { return m_poLocalServer; }
    int m_fn_iGetReceivedMask() const { return m_iReceivedMask; }
    int m_fn_bAllPacketsReceived() const { return m_bAllPacketsReceived; }
    float m_fn_fGetPacketTime(int _iIndex) const { return m_afPacketTime[_iIndex]; }
    float m_fn_fGetRaceTime() const { return m_fRaceTime; }
    float m_fn_fGetTimeFactor() const { return m_fTimeFactor; }
    float m_fn_fGetDisplayClock() const { return m_fDisplayClock; }
    // The display clock of the frame before.
    float m_fn_fGetPreviousDisplayClock() const { return m_fPreviousDisplayClock; }
    // The race's start (in a time trial, the first rider's), learnt from the cyclist-infos
    // packets once one shows a rider off: between the last packet in which every rider still
    // waited for his start and that one, by how far the riders off have ridden; a view that never
    // saw the riders wait takes the race's creation (0).
    bool m_fn_bIsRaceStartKnown() const { return m_bRaceStartKnown != 0; }
    float m_fn_fGetRaceStart() const { return m_fRaceStart; }
    // The race time the view shows since the race's start: 0 until the riders set off.
    float m_fn_fGetTimeSinceStart() const;
    // That time in tenths of a second (the native that names it milliseconds).
    int m_fn_iGetDisplayTenths() const { return static_cast<int>(m_fn_fGetTimeSinceStart() * 10.0f); }
    int m_fn_iGetStageType() const { return m_iStageType; }
    int m_fn_iGetStageID() const { return m_iStageID; }
    int m_fn_iGetTerrainKind() const { return m_iTerrainKind; }
    int m_fn_bIsFirstStage() const { return m_bFirstStage; }
    int m_fn_bAreNamesHidden() const { return m_oWorld.m_bNamesHidden; }
    int m_fn_bAreMarkersHidden() const { return m_oWorld.m_bMarkersHidden; }
    const std::vector<IRC2_CCyclist*>& m_fn_roGetRidersOfInterest() const { return m_apoRidersOfInterest; }
    const std::string& m_fn_roGetStatisticsText() const { return m_strStatisticsText; }
    const std::vector<std::unique_ptr<IRC2_SReplayRecord>>& m_fn_roGetReplayRecords() const { return m_vecReplayRecords; }
    std::set<IRC2_CCyclist*>& m_fn_roGetSelection() { return m_setSelection; }
    void m_fn_vSetUserTeamCyclists(std::vector<IRC2_CCyclist*> _apoCyclists) { m_apoUserTeam = std::move(_apoCyclists); }
    int m_fn_bIsReplay() const { return m_bReplay; }
    // The replay seek: after the next position packet every rider and vehicle is placed exactly.
    void m_fn_vRequestSnapAfterSeek() { m_bSnapAfterSeek = 1; }
    CStageData* m_fn_poGetStage() const { return m_poStage; }
    // The wind's speed on the ground: the length of its horizontal components.
    float m_fn_fGetWindSpeed() const;
    // The name of the first place of the stage whose span holds the spline position; "" when
    // none does.
    std::string m_fn_strGetPlaceName(float _fPosition) const;

    // --- Selection, picking and the active rider (RaceAbstractSelection.cpp) ---
    // The scripts' virtual screen the selection's window coordinates are given on.
    static constexpr int s_iScreenWidth = 1024;
    static constexpr int s_iScreenHeight = 768;
    // The active rider is the one the cameras follow; null when none.
    IRC2_CCyclist* m_fn_poGetActiveCyclist() const { return m_oCameraManager.m_fn_poGetFollowedCyclist(); }
    void m_fn_vSetActiveCyclist(IRC2_CCyclist* _poCyclist) { m_oCameraManager.m_fn_vSetFollowedCyclist(_poCyclist); }
    // The player's team (none: the selection natives change nothing); its riders get the
    // markers of the player's team.
    IRC2_CTeam* m_fn_poGetUserTeam() const { return m_poUserTeam; }
    void m_fn_vSetUserTeam(IRC2_CTeam* _poTeam);
    // The view's size in pixels the selection's and the pick's window points are given in: the
    // window's, or the scripts' virtual screen without a window.
    static void s_fn_vGetViewSize(int& _riWidth, int& _riHeight);

    // --- The spectators (RaceAbstractAudience.cpp) ---
    // The spectators of the stage built under the world's root (null: none, or no world).
    RoadBorderAudienceControler* m_fn_poGetAudience() const;
    // Gives the stage audience's widing and running spectators their race-aware behaviours,
    // placed along the race; with any of them the vehicles are hidden.
    void m_fn_vCreateAudience();

    // --- The podium (RaceAbstractPodium.cpp) ---
    // Shows the stage's podium with the camera before it (nothing without a podium).
    void m_fn_vShowPodium();
    void m_fn_vHidePodium();
    int m_fn_bIsPodiumShown() const { return m_bPodiumShown; }
    // The next rider or team honoured: kind 1 time, 2 mountain, 3 points, 4 young riders, 5 team
    // (the key is a team's), any other a podium without a jersey (the key is a rider's). The
    // camera moves to the podium's next camera point.
    void m_fn_vPodiumSetCyclist(int _iKey, int _iKind);
    // Dresses the podium's rider model in a rider's shirt, with the jersey of the kind.
    void m_fn_vSetPodiumTexts(IRC2_CCyclist& _roCyclist, int _iKind);
    const IRC2_SPodium& m_fn_roGetPodium() const { return m_oPodium; }

    // --- Race sound (the race's own; none without a sound device) ---
    IRC2_CSound* m_fn_poGetSound() const { return m_poSound.get(); }
    const SplineInfo* m_fn_poGetZoneTable() const { return m_poZoneTable.get(); }
    // A rider's or vehicle's place in the world (the point of its line between the borders).
    void m_fn_vGetActorWorldPosition(const IRC2_CSplineActor& _roActor, Scene_CPoint3* _poPosition) const
    {
        m_fn_vGetWorldPosition(_roActor, _poPosition);
    }
    // --- Replays (RaceAbstractReplay.cpp) ---
    // Writes the replay to a compressed chunk file (nothing with "-noreplay").
    void m_fn_vSaveReplayData(const char* _szFile);
    void m_fn_vWriteReplay(Chk_CSave& _roSave);
    // Loads a replay file into the object's own buffer and records; false, reported, when the
    // file cannot be read whole (nothing is then changed).
    bool m_fn_bLoadReplay(const char* _szFile);
    // Enters replay mode: full, the whole recorded race; else the race so far.
    void m_fn_vShowReplay(int _bFull);
    void m_fn_vHideReplay();
    void m_fn_vSetReplayPercentage(float _fPercent);
    float m_fn_fGetReplayPercentage() const;
    void m_fn_vIncReplayTime(float _fSeconds);
    void m_fn_vSetReplaySpeed(float _fSpeed) { m_fReplaySpeed = _fSpeed; }
    float m_fn_fGetReplaySpeed() const { return m_fReplaySpeed; }
    float m_fn_fGetReplayLength() const { return m_fReplayLength; }
    int m_fn_iGetReplayCursor() const { return m_iReplayCursor; }
    // Whether the recorded race is a mini race: the race path's switch, or a loaded file's.
    bool m_fn_bIsMiniRaceReplay() const;
    const IRC2_CReplayBuffer* m_fn_poGetReplayBuffer() const { return m_poReplayBuffer; }
    // The packet just read, recorded into the replay (live, time scale not 0, replays allowed).
    void m_fn_vRecordPacket(int _iPacketIndex);

    // --- Best moments (RaceAbstractBestMoments.cpp) ---
    // Notes the frame's moments worth showing (live road stages only).
    void m_fn_vDetectBestMoments();
    // Starts the show; 1 for a stage that is no road stage (the replay runs freely instead).
    int m_fn_bShowBestMoments();
    void m_fn_vBestMomentsSkip();
    int m_fn_bBestMomentsSkipWanted() const { return m_bBestMomentsSkipWanted; }
    int m_fn_bBestMomentsEnded() const { return !m_bBestMomentsActive; }
    int m_fn_iGetBestMomentIndex() const { return m_iBestMomentIndex; }
    IRC2_CBestMomentsList& m_fn_roGetBestMoments() { return m_oBestMoments; }
    // The stage's time-gap value is below 11: the finish moments are shorter.
    bool m_fn_bIsShortStage() const;
    // The cyclist-infos packet's variant for a stage type.
    static int s_fn_iGetInfosVariant(int _iStageType);

    IRC2_CObservationManager* m_fn_poGetObservationManager() { return &m_oObservations; }
    bool m_fn_bKeepsObservations() const override { return true; }
    int m_fn_bStartObservation(IRC2_CCyclist* _poTarget, IRC2_CCyclist* _poObserver) override
    {
        return m_oObservations.m_fn_bStart(_poTarget, _poObserver);
    }
    void m_fn_vEndObservation(IRC2_CCyclist* _poTarget, IRC2_CCyclist* _poObserver) override
    {
        m_oObservations.m_fn_vEnd(_poTarget, _poObserver);
    }

    // --- Riders, teams, groups and jerseys (RaceAbstractPreRace.cpp, RaceAbstractJerseyHolders.cpp) ---
    IRC2_CPeloton& m_fn_roGetPeloton() { return m_oPeloton; }
    const CRaceSpline* m_fn_poGetSpline() const override { return m_poSpline; }
    int m_fn_iGetNumTeams() const { return static_cast<int>(m_apoTeams.size()); }
    // The team of a pre-race index; none outside the teams.
    IRC2_CTeam* m_fn_poGetTeam(int _iIndex) const;
    // The team of a database key; none when no team of the race has it.
    IRC2_CTeam* m_fn_poFindTeam(int _iTeamID) const;
    // Appends a team (the next pre-race index).
    IRC2_CTeam* m_fn_poAddTeam(int _iTeamID);
    // Makes a rider and appends him to the peloton; none beyond the riders the race can hold.
    IRC2_CCyclist* m_fn_poCreateCyclist(bool _bTimeTrial, int _iID, int _iPreRaceIndex, float _fFinishPosition);
    // The holder (rider key, 0 = none) of a jersey kind 1..6; 0 for another kind.
    int m_fn_iGetJerseyHolder(int _iJerseyKind) const;
    void m_fn_vSetJerseyHolder(int _iJerseyKind, int _iCyclistID);
    bool m_fn_bIsHeadOfRace(const IRC2_CCyclist* _poCyclist) override;
    // Orders the riders on the road and forms the groups.
    void m_fn_vFormGroups();
    // The spline position of the stage's last sprint point (the finish).
    float m_fn_fGetFinishPosition() const;
    // The sprint points the riders' sprint answers read.
    int m_fn_iGetNumSprints() const override { return m_oSprints.m_fn_iGetNumSprints(); }
    float m_fn_fGetSprintPosition(int _iIndex) const override;
    float m_fn_fGetSprintRange(int _iIndex) const override;
    // Replaces the points' positions and ranges (their results are kept).
    void m_fn_vSetSprintPoints(const std::vector<IRC2_SSprintPoint>& _roPoints);
    IRC2_CSprintList& m_fn_roGetSprints() { return m_oSprints; }
    // The table from the stage's sprint points (run by the construction; public for the tests).
    void m_fn_vInitSprints(DBS_CDatabaseData* _poDatabase);
    // The frame's order of the riders on the road, the head's passage, the riders' next sprint
    // points and the groups.
    void m_fn_vUpdateSprints();
    // The pre-race build and the jersey holders, run by the construction (public for the tests).
    void m_fn_vInitPreRaceData(DBS_CDatabaseData* _poDatabase);
    void m_fn_vInitJerseyHolders(DBS_CDatabaseData* _poDatabase);
    // The most riders a race holds (the server, the packets and the sprint results hold 200).
    static constexpr int s_iMaxCyclists = 200;
    // The shirt variant (0..3) of a stage temperature (degrees) and a draw in [0, 1].
    static int s_fn_iGetShirtVariant(int _iTemperature, float _fDraw);

private:
    // --- Construction steps ---
    // Destruction: the podium's models leave the stage's podium and are released.
    void m_fn_vReleasePodium();
    // The frame's podium step: the rider and the hostesses animated at the display clock (the
    // second hostess half a second on), then the game's root and the race camera.
    void m_fn_vUpdatePodium();
    void m_fn_vComputeTerrainKind(DBS_CDatabaseData* _poDatabase);
    void m_fn_vComputeFirstStage(DBS_CDatabaseData* _poDatabase);
    void m_fn_vInitRidersOfInterest(DBS_CDatabaseData* _poDatabase);
    void m_fn_vCreatePackets();
    void m_fn_vConnectSlots();
    void m_fn_vFillObservationTable();
    // --- Frame steps ---
    void m_fn_vSetMarkerMasks(IRC2_CCyclist* _poFollowed);
    // Whether the game plays the tutorial's second mission (the game mode of the client
    // database, the current entry of the local one).
    static bool s_fn_bIsSecondTutorialMission();
    // Every rider's timers, wheels and place, and the vehicles' places, for this frame.
    void m_fn_vSmoothActors(float _fDt);
    void m_fn_vUpdateCyclists(float _fDt, const Scene_CCamera* _poCamera, float _fCameraDistance);
    void m_fn_vUpdateVehicles(float _fDt);
    // --- The riders and the world in the frame (RaceAbstractDisplay.cpp) ---
    // What the scene build reads of the race and its stage.
    IRC2_SWorldBuild m_fn_oWorldBuild(DBS_CDatabaseData* _poDatabase) const;
    // Construction: the world's scene, a model node per rider, the world under the game's root.
    void m_fn_vBuildWorld(DBS_CDatabaseData* _poDatabase);
    // The riders' wheels: each rider's front and rear wheel keys from his team's equipment
    // (time-trial wheels on a time-trial stage, unless it is in the mountains), and one wheel
    // buffer per key for the wheels using it (RaceAbstractWheels.cpp).
    void m_fn_vInitWheels(DBS_CDatabaseData* _poDatabase);
    // The rider's model from the world, in his slot, textured with his shirt.
    Scene_CNode* m_fn_poGetRiderModel(IRC2_CCyclist& _roCyclist);
    // A rider's lean, shake and place on the road, his model when the camera sees him, and his
    // markers above it.
    void m_fn_vDisplayCyclist(IRC2_CCyclist& _roCyclist, float _fDt, const Scene_CCamera* _poCamera, float _fCameraDistance);
    void m_fn_vPlaceMarkers(const IRC2_CCyclist& _roCyclist, float _fCameraDistance);
    void m_fn_vHideMarkers();
    // His animation chosen and advanced, his model given his place.
    void m_fn_vPoseCyclist(IRC2_CCyclist& _roCyclist, float _fDt);
    // His two wheels in the frame shown added to the batched wheel buffers of his wheel keys:
    // none for the farthest riders (crowd class 2) or while the wheels' root is hidden.
    void m_fn_vAddCyclistWheels(const IRC2_CCyclist& _roCyclist, const IRC2_CAnimationManager::SFrame* _poFrame);
    // The world's roots, rain and windsock brought to the frame's clock.
    void m_fn_vUpdateWorldScene();
    void m_fn_vUpdateDisplayFlags(const IRC2_CCameraManager& _roCamera);
    void m_fn_vUpdateObservationCooldowns(float _fDt);
    // Main update step 23: the show's progress, or the detection while live.
    void m_fn_vUpdateBestMoments();
    void m_fn_vPlayBestMoment(const IRC2_SBestMoment& _roMoment);
    // The stage's winner in the time classification, as a rider of the race (reported when none).
    IRC2_CCyclist* m_fn_poFindStageWinner();
    // Playback: the records the display clock passed are read, in order.
    void m_fn_vPlayReplay();
    // Construction: a replay client loads the scenario's replay file.
    void m_fn_vInitReplay(DBS_CDatabaseData* _poDatabase, const std::string& _strFolder);
    IRC2_SSmoothingStep m_fn_oSmoothingStep(float _fDt) const;
    // A cyclist-infos packet of race time _fTime just read: until the start is known, whether
    // every rider still waits for his start.
    void m_fn_vLearnRaceStart(float _fTime);
    // A replay loaded from its file: its first cyclist-infos records read until the start shows.
    void m_fn_vLearnReplayStart();
    // A rider's place in the world: the point of his line between the borders.
    void m_fn_vGetWorldPosition(const IRC2_CSplineActor& _roActor, Scene_CPoint3* _poPosition) const;

    // The peloton owns the riders, in pre-race order (index = pre-race index).
    IRC2_CPeloton m_oPeloton;
    std::vector<std::unique_ptr<IRC2_CCyclist>>& m_apoCyclists = m_oPeloton.m_fn_roGetCyclists();
    std::vector<std::unique_ptr<IRC2_CTeam>> m_apoTeams;
    IRC2_CSprintList m_oSprints;
    IRC2_CObservationManager m_oObservations;
    IRC2_CTextureComposer* m_poTextureComposer;
    CStageData* m_poStage;
    CRaceSpline* m_poSpline;
    int m_iReceivedMask = 0;
    int m_bAllPacketsReceived = 0;
    std::unique_ptr<NetActor> m_aspPackets[s_iNumPackets];
    float m_afPacketTime[s_iNumPackets] = {};
    float m_fRaceTime = 0.0f;
    float m_fTimeFactor = 0.0f;
    InRacePacket_SVector3 m_oWind;
    float m_fWeatherValue1 = 0.0f;
    float m_fWeatherValue2 = 0.0f;
    std::vector<IRC2_CCyclist*> m_apoRidersOfInterest;
    std::string m_strStatisticsText;
    IRC2_CCameraManager m_oCameraManager;
    // The camera manager's sources and initialisation.
    void m_fn_vInitCameras();
    int m_iHighlighted = -1;
    int m_bPictureRequested = 0;
    float m_afPictureOffsets[3] = {};
    std::string m_strPictureFile;
    InRaceClient_eMode m_eMode = InRaceClient_eMode_Waiting;
    Mem_CBlock m_oMemoryBlock;
    std::unique_ptr<SplineInfo> m_poZoneTable;
    InRacePacket_CLocalServer* m_poLocalServer;
    IRC2_CGameWorld* m_poGameWorld;
    Sound_Multi_API* m_poSoundDevice = nullptr;
    int m_iStageType;
    int m_iStageID;
    int m_bFirstStage = 1;
    int m_iTerrainKind = IRC2_eTerrainKind_Flat;
    float m_fDisplayClock = 0.0f;
    float m_fPreviousDisplayClock = 0.0f;
    // The race's start as the cyclist-infos packets tell it (m_fn_vLearnRaceStart).
    int m_bRaceStartKnown = 0;
    float m_fRaceStart = 0.0f;
    int m_bSawRidersWait = 0;
    float m_fLastWaitingTime = 0.0f;
    std::vector<float> m_vecWaitingPlaces;
    int m_aiJerseyHolders[s_iNumJerseys] = {};
    int m_bReplay = 0;
    float m_fReplaySpeed = 1.0f;
    int m_bSeekPending = 0;
    int m_bSnapAfterSeek = 0;
    int m_bPodiumShown = 0;
    IRC2_SPodium m_oPodium;
    IRC2_CTeam* m_poUserTeam = nullptr;
    std::vector<IRC2_CCyclist*> m_apoUserTeam;
    std::set<IRC2_CCyclist*> m_setSelection;
    int m_bFirstFrame = 0;
    // Stage weather: 1 and 2 dry, 3 and 4 rain.
    int m_iWeather = 0;
    // The frame's used instances of each marker group.
    std::array<int, IRC2_CWorld::eMarker_Count> m_aiUsedMarkers{};
    // The riders' shake on the cobbles, the same from race to race.
    std::minstd_rand m_oShakeRandom;
    IRC2_CWorld m_oWorld;
    // The race world's own composition, when the client was asked for it.
    std::unique_ptr<IRC2_CTextureComposer> m_poWorldComposer;
    Reg_CSlot<int(float)> m_oFrameSlot;
    Reg_CSlot<int(float)> m_oFixedStepSlot;
    Reg_CSlot<int(unsigned)> m_oKeySlot;
    Reg_CSlot<int(float, float, float, const char*)> m_oPictureSlot;
    Reg_CSlot<int(int, const char*)> m_oStatisticsSlot;
    std::vector<std::unique_ptr<IRC2_SReplayRecord>> m_vecReplayRecords;
    // The shared buffer while live; a loaded replay's own.
    IRC2_CReplayBuffer* m_poReplayBuffer = &IRC2_CReplayBuffer::s_fn_roGetShared();
    std::unique_ptr<IRC2_CReplayBuffer> m_spOwnReplayBuffer;
    // The mini race mark of a loaded replay file.
    bool m_bLoadedMiniRace = false;
    float m_fReplayLength = 0.0f;
    float m_fSavedRaceTime = 0.0f;
    int m_iReplayCursor = 0;
    IRC2_CBestMomentsList m_oBestMoments;
    int m_bBestMomentsActive = 0;
    int m_iBestMomentIndex = 0;
    int m_bBestMomentsSkipWanted = 0;
    float m_fStageTimeGap = 0.0f;
    // Last, so that the sound goes first.
    std::unique_ptr<IRC2_CSoundScene> m_poSoundScene;
    std::unique_ptr<IRC2_CSound> m_poSound;
};
