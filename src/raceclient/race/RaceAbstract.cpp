// The client race object as a whole: its construction in the game's order, its destruction in
// the reverse of what it holds, its modes and its key table.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/common/CameraInfosPacket.h"
#include "race/common/CyclistInfosPacket.h"
#include "race/common/PositionPacket.h"
#include "race/common/SplineInfo.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/riders/WorldTextureComposer.h"
#include "raceclient/sound/Sound.h"
#include "raceclient/sound/SoundScene.h"
#include "scene/Point3.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by the mode's value, so the names have to stay in the order of the enumeration. A mode
// added without a name here would leave a null entry for the log.
const char* const g_aszModeNames[InRaceClient_eMode_Count] = {"InRaceClient_eMode_Waiting", "InRaceClient_eMode_Running",
                                                              "InRaceClient_eMode_Stopped", "InRaceClient_eMode_Podium"};

constexpr int STAGE_TYPE_ROAD = 1;
constexpr int STAGE_TYPE_TIME_TRIAL = 2;
constexpr int STAGE_TYPE_TEAM_TIME_TRIAL = 3;
constexpr int RELIEF_FLAT = 1;
constexpr int RELIEF_MOUNTAIN = 4;
constexpr int GAME_MODE_TUTORIAL = 6;
const char* const SECOND_TUTORIAL_MISSION = "Mission_2";

// A value of a row given by its key; 0 for a missing database, table or key.
int fnGetByKey(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey)
{
    if (!IRC2_fnHasColumn(_poDatabase, _iColumn))
        return 0;
    DBS_CAccessor* poAccessor = _poDatabase->Join(_iColumn);
    // Unlike IRC2_fnGetIntByKey, a key that no row holds is not reported here; it quietly gives 0.
    return poAccessor && poAccessor->IsKey(_iKey) ? poAccessor->iGet(EROW_Key, _iKey) : 0;
}

// A value of the first row of a table; 0 when there is no such table or row.
int fnGetFirstRow(DBS_CDatabaseData* _poDatabase, int _iColumn)
{
    if (!IRC2_fnHasColumn(_poDatabase, _iColumn))
        return 0;
    DBS_CAccessor* poAccessor = _poDatabase->Join(_iColumn);
    return poAccessor && poAccessor->GetNumRows() > 0 ? poAccessor->iGet(EROW_Index, 0) : 0;
}

} // namespace

// The steps depend on each other: riders come before whatever picks or counts them, the world
// before the cameras and packets, and the signals are connected only once all of these exist.
IRC2_CRace_Abstract::IRC2_CRace_Abstract(const IRC2_SRaceArguments& _roArguments)
    : ActorClient(_roArguments.m_poNetManager, _roArguments.m_usServerPort, _roArguments.m_usClientPort),
      m_poTextureComposer(_roArguments.m_poTextureComposer),
      m_poStage(_roArguments.m_poStage),
      m_poSpline(_roArguments.m_poSpline),
      m_oMemoryBlock(MEM_eBlockMode_WithFree, s_iMemoryBlockSize, "InRace Client Block"),
      m_poLocalServer(_roArguments.m_poLocalServer),
      m_poGameWorld(_roArguments.m_poGameWorld),
      m_iStageType(_roArguments.m_iStageType),
      m_iStageID(_roArguments.m_iStageID),
      m_oWorld(_roArguments.m_iStageID, _roArguments.m_iStageType)
{
    // The slots only learn their methods here. Nothing calls them until m_fn_vConnectSlots, so no
    // frame or key arrives in a half-built race.
    m_oFrameSlot.m_fn_vSetDelegate(this, &IRC2_CRace_Abstract::m_fn_iOnFrame);
    m_oFixedStepSlot.m_fn_vSetDelegate(this, &IRC2_CRace_Abstract::m_fn_iOnFixedStep);
    m_oKeySlot.m_fn_vSetDelegate(this, &IRC2_CRace_Abstract::m_fn_iOnKeyDown);
    m_oPictureSlot.m_fn_vSetDelegate(this, &IRC2_CRace_Abstract::m_fn_iOnCameraShotRequest);
    m_oStatisticsSlot.m_fn_vSetDelegate(this, &IRC2_CRace_Abstract::m_fn_iOnDebugText);
    m_oWorld.m_fn_vSetGameWorld(m_poGameWorld);

    Log_fnPrintf("[client] creating inrace client...\n");
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetClientDatabase());

    // The zone table is built from the spline, so without one the check fails and the table stays
    // empty.
    if (VZ_CHECK(m_poSpline != nullptr, "the race client needs the race spline"))
        m_poZoneTable = std::make_unique<SplineInfo>(*m_poSpline);
    m_poSoundDevice = _roArguments.m_poSoundDevice;

    m_fn_vSetMode(InRaceClient_eMode_Stopped);
    m_fn_vComputeTerrainKind(poDatabase);
    m_fn_vInitSprints(poDatabase);
    m_fn_vInitJerseyHolders(poDatabase);
    m_fn_vComputeFirstStage(poDatabase);

    // A composer passed in wins. One of the race's own is made only when none was given and the
    // arguments ask for it; m_poWorldComposer owns it and the plain pointer just refers to it.
    // This comes before the riders are prepared.
    if (m_poTextureComposer == nullptr && _roArguments.m_bComposeTextures)
    {
        m_poWorldComposer = std::make_unique<IRC2_CWorldTextureComposer>(m_oWorld);
        m_poTextureComposer = m_poWorldComposer.get();
    }
    Log_fnPrintf("[client] cyclists init...\n");
    m_fn_vInitPreRaceData(poDatabase);
    Log_fnPrintf("[client] cyclists init ok!\n");
    m_fn_vInitWheels(poDatabase);
    // Picks from the riders in m_apoCyclists, so they have to be made first.
    m_fn_vInitRidersOfInterest(poDatabase);

    Log_fnPrintf("[client] init anim manager...\n");
    // The flag is true for each stage type other than the road stage, so for both kinds of time
    // trial.
    m_oWorld.m_fn_roGetAnimationManager().m_fn_vInit(m_iStageType != STAGE_TYPE_ROAD);
    Log_fnPrintf("[client] init anim manager ok!\n");
    m_fn_vBuildWorld(poDatabase);

    m_fn_vInitCameras();
    // The first rider is followed at the start, or nobody in an empty race. The update with time 0
    // then sets the cameras before the first frame.
    m_oCameraManager.m_fn_vSetFollowedCyclist(m_apoCyclists.empty() ? nullptr : m_apoCyclists.front().get());
    m_oCameraManager.m_fn_vUpdate(0.0f, m_poStage);
    if (m_poGameWorld)
    {
        // Without riders or a spline the host gets this point as it was constructed.
        Scene_CPoint3 oPosition;
        if (!m_apoCyclists.empty())
            m_fn_vGetWorldPosition(*m_apoCyclists.front(), &oPosition);
        m_poGameWorld->m_fn_vSetRiderPosition(oPosition);
        m_poGameWorld->m_fn_vSetCameraManager(&m_oCameraManager);
    }

    // The packets are sized by the numbers of riders and vehicles, so both have to be settled by
    // now; they must also exist before they can be registered.
    m_fn_vCreatePackets();
    m_fn_vRegisterPacketObjects(m_poLocalServer);
    Log_fnPrintf("[client] packets created!\n");

    m_fn_vConnectSlots();
    Log_fnPrintf("[client] inrace client created!\n");

    RegFire0(EndProgressSignal());
    if (Scene_CNode* poWorldRoot = m_oWorld.m_fn_spGetWorldRootNode())
        poWorldRoot->SetAppCulled(false);
    // From here the rest of the program finds this race through the context; the destructor takes
    // the entry back.
    IRC2_fnGetClientContext().m_poCurrent = this;

    // Both flags go back to 0 in all rows for the new race. Each column is checked by itself, so a
    // database with only one of them still has that one cleared.
    for (const int iColumn : {GAM_config_gene_i_start_picture_saved, GAM_config_gene_i_arrival_picture_saved})
        if (IRC2_fnHasColumn(poDatabase, iColumn))
            poDatabase->Join(iColumn)->iSetAllRows(0);

    // The room is reserved at once, so adding records does not move the list until
    // s_iReplayCapacity is passed.
    m_vecReplayRecords.reserve(s_iReplayCapacity);
    m_bReplay = 0;
    if (fnGetFirstRow(poDatabase, GAM_config_gene_i_replay) != 0)
        m_fn_vInitReplay(poDatabase, _roArguments.m_strReplayFolder);
    m_fn_vFillObservationTable();
    if (m_poSoundDevice)
    {
        // The sound object works on the scene by reference, so the scene is made first. Without a
        // sound device neither is made.
        m_poSoundScene = IRC2_fnMakeRaceSoundScene(*this, m_poStage, m_poSpline);
        m_poSound = std::make_unique<IRC2_CSound>(*m_poSoundScene, m_poSoundDevice);
    }
    m_fn_vHidePodium();
}

IRC2_CRace_Abstract::~IRC2_CRace_Abstract()
{
    // The podium is hidden and released first, while the world and the host it belongs to are
    // still in place.
    m_fn_vHidePodium();
    m_fn_vReleasePodium();
    IRC2_SClientContext& roContext = IRC2_fnGetClientContext();
    // Only this race's own entry is cleared; if another race has registered itself since, its
    // pointer stays.
    if (roContext.m_poCurrent == this)
        roContext.m_poCurrent = nullptr;
    RegFire0(ClearDebugObjects());
    if (m_poGameWorld)
    {
        m_poGameWorld->m_fn_vSetRiderPosition(Scene_CPoint3());
        // The host was given a pointer to a member of this object, which would dangle once the
        // race is gone.
        m_poGameWorld->m_fn_vSetCameraManager(nullptr);
    }
    // Takes the race world out of the scene tree above it, which outlives the race. A root that
    // was not hung under a parent needs nothing.
    if (Scene_CNode* poWorldRoot = m_oWorld.m_fn_spGetWorldRootNode(); poWorldRoot && poWorldRoot->GetParent())
        poWorldRoot->GetParent()->DetachChild(poWorldRoot);
    // The server has to forget this client before the parts it could reach are taken down.
    if (m_poLocalServer)
        m_poLocalServer->m_fn_vSetLocalClient(nullptr);
    m_poLocalServer = nullptr;
    // The sound refers to the sound scene, so it goes explicitly before the scene does.
    m_poSound.reset();
    // The number of records is read from the list, so this has to come before the list is cleared.
    m_poReplayBuffer->m_fn_vRemoveRecords(static_cast<std::uint32_t>(m_vecReplayRecords.size()));
    m_vecReplayRecords.clear();
    // The packets were built on m_oMemoryBlock, so they are destroyed here while the block still
    // exists.
    for (std::unique_ptr<NetActor>& rspPacket : m_aspPackets)
        rspPacket.reset();
    m_poZoneTable.reset();
    // The slots call methods of this object, so each connection made in m_fn_vConnectSlots needs
    // its counterpart here. A slot added there has to be added here too.
    Reg_fnDisconnect(fn_poEvent_ShowRaceMessage(), &m_oPictureSlot);
    Reg_fnDisconnect(GFOnKeyUp(), &m_oKeySlot);
    Reg_fnDisconnect(GFOnFixedStep2(), &m_oFixedStepSlot);
    Reg_fnDisconnect(GFOnFrame(), &m_oFrameSlot);
    Reg_fnDisconnect(GFOnStatsText(), &m_oStatisticsSlot);
}

// --- Modes and signals ------------------------------------------------------------------------------

const char* IRC2_CRace_Abstract::s_fn_szGetModeName(int _eMode)
{
    // Any value outside the enumeration gives "?", so the log can print a mode without checking
    // it.
    return _eMode >= 0 && _eMode < InRaceClient_eMode_Count ? g_aszModeNames[_eMode] : "?";
}

void IRC2_CRace_Abstract::m_fn_vSetMode(InRaceClient_eMode _eMode)
{
    // Setting the current mode again does nothing, so the log shows real changes only.
    if (_eMode == m_eMode)
        return;
    Log_fnPrintf("[client] switching mode from %s to %s\n", s_fn_szGetModeName(m_eMode), s_fn_szGetModeName(_eMode));
    m_eMode = _eMode;
}

// Connected to the key-up signal, so despite its name it acts when a key is released, and holding
// a key down does not repeat the action.
int IRC2_CRace_Abstract::m_fn_iOnKeyDown(unsigned _uKey)
{
    switch (_uKey)
    {
    case s_uKeyTab:
        m_oWorld.m_bNamesHidden = !m_oWorld.m_bNamesHidden;
        break;
    case s_uKeyF5:
        m_oCameraManager.m_fn_vResetRaceCamera();
        break;
    case s_uKeyF6:
        m_oCameraManager.m_fn_iNextRaceCameraPreset();
        break;
    case s_uKeyF7:
        m_oCameraManager.m_fn_vSetFreeLookCamera();
        break;
    case s_uKeyF8:
        m_oCameraManager.m_fn_vSetMode(IRC2_CCameraManager::s_iModeFrozen);
        break;
    case s_uKeyF9:
        // With the vehicles hidden the key does nothing, as there is no motorbike to ride with on
        // screen.
        if (!m_oWorld.m_fn_bAreVehiclesHidden())
            m_oCameraManager.m_fn_vSetMotoCamera(m_oCameraManager.m_fn_iGetNextMotorbike());
        break;
    case s_uKeyF10:
        m_oCameraManager.m_fn_iNextFixedCamera(-1);
        break;
    case s_uKeyMarkers:
        m_oWorld.m_bMarkersHidden = !m_oWorld.m_bMarkersHidden;
        break;
    default:
        break;
    }
    return 0;
}

int IRC2_CRace_Abstract::m_fn_iOnFixedStep(float)
{
    return 0;
}

int IRC2_CRace_Abstract::m_fn_iOnCameraShotRequest(float _fAlong, float _fAcross, float _fUp, const char* _szFile)
{
    // The request is only noted here and no picture is taken in the handler. A second request
    // before the first is served overwrites its offsets and file.
    m_bPictureRequested = 1;
    m_afPictureOffsets[0] = _fAlong;
    m_afPictureOffsets[1] = _fAcross;
    m_afPictureOffsets[2] = _fUp;
    // The text is copied, so the sender's buffer may go away after the call; null becomes an empty
    // name.
    m_strPictureFile = _szFile ? _szFile : "";
    return 0;
}

int IRC2_CRace_Abstract::m_fn_iOnDebugText(int, const char* _szText)
{
    m_strStatisticsText = _szText ? _szText : "";
    return 0;
}

IRC2_CCyclist* IRC2_CRace_Abstract::m_fn_poGetCyclist(int _iIndex) const
{
    // An index out of range gives null instead of reading past the list, so callers have to test
    // the result. The race keeps ownership of the rider.
    return _iIndex >= 0 && _iIndex < m_fn_iGetNumCyclists() ? m_apoCyclists[static_cast<std::size_t>(_iIndex)].get() : nullptr;
}

// --- Construction steps -----------------------------------------------------------------------------

void IRC2_CRace_Abstract::m_fn_vComputeTerrainKind(DBS_CDatabaseData* _poDatabase)
{
    // A missing stage row gives 0, which is neither flat nor mountain and so ends as hilly below.
    const int iRelief = fnGetByKey(_poDatabase, STA_stage_fkIDrelief, m_iStageID);
    // Pavement is decided first and knows only flat and hilly. Without pavement, relief 1 gives
    // flat, 4 gives mountain and any other value hilly.
    if (m_poStage && m_poStage->fnHasPavement())
    {
        m_iTerrainKind = iRelief == RELIEF_FLAT ? IRC2_eTerrainKind_FlatPaved : IRC2_eTerrainKind_HillyPaved;
        // A paved mountain stage is shown as a hilly paved one.
        VZ_ASSERT(iRelief != RELIEF_MOUNTAIN, "iReliefType!=STA_relief_MOUNTAIN");
        return;
    }
    m_iTerrainKind = iRelief == RELIEF_FLAT       ? IRC2_eTerrainKind_Flat
                     : iRelief == RELIEF_MOUNTAIN ? IRC2_eTerrainKind_Mountain
                                                  : IRC2_eTerrainKind_Hilly;
}

void IRC2_CRace_Abstract::m_fn_vComputeFirstStage(DBS_CDatabaseData* _poDatabase)
{
    const int iRace = fnGetByKey(_poDatabase, STA_stage_fkIDrace, m_iStageID);
    // Goes from the stage to its race and back to the race's first stage. The database is tested
    // as well because without one the lookup gives 0, which would match a stage numbered 0.
    m_bFirstStage = _poDatabase && fnGetByKey(_poDatabase, STA_race_fkIDfirst_stage, iRace) == m_iStageID ? 1 : 0;
}

void IRC2_CRace_Abstract::m_fn_vInitRidersOfInterest(DBS_CDatabaseData* _poDatabase)
{
    m_apoRidersOfInterest.clear();
    if (!_poDatabase)
        return;
    std::vector<int> vecIDs;
    // The favourites are read as consecutive columns counted from the first, so their ids in the
    // schema have to stay adjacent. A 0 means the place is empty.
    for (int c = 0; c < s_iNumRidersOfInterest; ++c)
        if (const int iID = fnGetFirstRow(_poDatabase, DYN_stage_favorite_fkIDcyclist_favorite_1 + c); iID != 0)
            vecIDs.push_back(iID);
    // Walking the riders and not the ids keeps the order of m_apoCyclists, lists a rider once even
    // if two columns name him, and drops favourites who are not in this race.
    for (const std::unique_ptr<IRC2_CCyclist>& rpoCyclist : m_apoCyclists)
        if (std::find(vecIDs.begin(), vecIDs.end(), rpoCyclist->m_fn_iGetID()) != vecIDs.end())
            m_apoRidersOfInterest.push_back(rpoCyclist.get());
}

int IRC2_CRace_Abstract::s_fn_iGetInfosVariant(int _iStageType)
{
    // Only types 2 and 3 have a variant of their own; any other value, known or not, falls back to
    // 1, the normal race.
    return _iStageType == STAGE_TYPE_TIME_TRIAL || _iStageType == STAGE_TYPE_TEAM_TIME_TRIAL ? _iStageType : 1;
}

void IRC2_CRace_Abstract::m_fn_vCreatePackets()
{
    const int iNumCyclists = m_fn_iGetNumCyclists();
    const int iNumVehicles = m_oWorld.m_fn_iGetNumVehicles();
    Mem_CBlock* poBlock = &m_oMemoryBlock;
    switch (s_fn_iGetInfosVariant(m_iStageType))
    {
    case STAGE_TYPE_TIME_TRIAL:
        m_aspPackets[eRacePacketID_CyclistInfos] = std::make_unique<CyclistInfosPacketTimeTrial>(poBlock, iNumCyclists, NETACTOR_MAX_OBJECTS);
        break;
    case STAGE_TYPE_TEAM_TIME_TRIAL:
        m_aspPackets[eRacePacketID_CyclistInfos] =
            std::make_unique<CyclistInfosPacketTeamTimeTrial>(poBlock, iNumCyclists, NETACTOR_MAX_OBJECTS);
        break;
    default:
        m_aspPackets[eRacePacketID_CyclistInfos] = std::make_unique<CyclistInfosPacketNormalRace>(poBlock, iNumCyclists, NETACTOR_MAX_OBJECTS);
        break;
    }
    m_aspPackets[eRacePacketID_Position] =
        std::make_unique<PositionPacket>(poBlock, eRacePacketID_Position, iNumCyclists, NETACTOR_MAX_OBJECTS);
    // The race passes itself as the weather source, so this packet serves the weather along with
    // the vehicles' positions; it is sized by vehicles, not riders.
    m_aspPackets[eRacePacketID_PositionAndWeather] = std::make_unique<PositionAndWeatherPacket>(
        poBlock, eRacePacketID_PositionAndWeather, iNumVehicles, NETACTOR_MAX_OBJECTS, static_cast<InRacePacket_CWeatherSource*>(this));
    m_aspPackets[eRacePacketID_CameraInfos] = std::make_unique<CameraInfosPacket>(poBlock, iNumVehicles, NETACTOR_MAX_OBJECTS);
}

void IRC2_CRace_Abstract::m_fn_vConnectSlots()
{
    // Each slot connected here is disconnected in the destructor; the two lists have to stay in
    // step.
    Reg_fnConnect(GFOnFrame(), &m_oFrameSlot);
    Reg_fnConnect(GFOnFixedStep2(), &m_oFixedStepSlot);
    Reg_fnConnect(GFOnKeyUp(), &m_oKeySlot);
    Reg_fnConnect(fn_poEvent_ShowRaceMessage(), &m_oPictureSlot);
    Reg_fnConnect(GFOnStatsText(), &m_oStatisticsSlot);
}

void IRC2_CRace_Abstract::m_fn_vFillObservationTable()
{
    // The table lies in the program-wide context, so it stays filled after this race is gone.
    float* afTable = IRC2_fnGetClientContext().m_afObservationTable;
    // 30, then each level the previous plus a step of 30 that grows by 15.
    float fLevel = 30.0f;
    float fStep = 30.0f;
    afTable[0] = fLevel;
    // Stops one short of the end, since the last entry is set apart. The levels come out as 30,
    // 60, 105, 165 and 240, followed by 10.
    for (int i = 1; i < IRC2_SClientContext::s_iNumObservationValues - 1; ++i)
    {
        fLevel += fStep;
        fStep += 15.0f;
        afTable[i] = fLevel;
    }
    afTable[IRC2_SClientContext::s_iNumObservationValues - 1] = 10.0f;
}

bool IRC2_CRace_Abstract::s_fn_bIsSecondTutorialMission()
{
    // The game mode comes from the client database, but the slot's name further down comes from
    // the local one.
    if (fnGetFirstRow(RegFire0(fn_poEvent_GetClientDatabase()), GAM_config_gene_i_game_mode) != GAME_MODE_TUTORIAL)
        return false;
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    // The current settings give the key of the slot in use, which then serves to look up its name.
    // An unknown key leaves the name null and the answer false.
    const int iEntry = fnGetFirstRow(poLocal, GAM_current_settings_fkIDslot);
    if (!IRC2_fnHasColumn(poLocal, GAM_slot_gene_sz_name))
        return false;
    DBS_CAccessor* poName = poLocal->Join(GAM_slot_gene_sz_name);
    const char* szName = poName->IsKey(iEntry) ? poName->szGet(EROW_Key, iEntry) : nullptr;
    return szName && std::strcmp(szName, SECOND_TUTORIAL_MISSION) == 0;
}

void IRC2_CRace_Abstract::m_fn_vGetWorldPosition(const IRC2_CSplineActor& _roActor, Scene_CPoint3* _poPosition) const
{
    // Without a spline the caller's point is left as it was, so it should hold a usable value
    // beforehand.
    if (!m_poSpline)
        return;
    Scene_CPoint3 oRight;
    Scene_CPoint3 oLeft;
    m_poSpline->fnGetBorders(_roActor.m_fn_fGetDisplayedPosition(), &oRight, &oLeft, true);
    // The line runs from 0 at the left border to 1 at the right: on a road 8 wide, 0.25 lies 2
    // from the left.
    const float fLine = _roActor.m_fn_fGetDisplayedLine();
    *_poPosition = oLeft + (oRight - oLeft) * fLine;
}
