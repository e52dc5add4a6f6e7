// The race object: construction from the stage, the frame loop, running modes, the throttled
// packet send and what the natives and the network ask of it.
#include "race/server/kinds/AbstractRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Row.h"
#include "gamedata/Schema.h"
#include "race/common/NetActor.h"
#include "race/common/SplineInfo.h"
#include "race/server/events/SoundEvents.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds a race from its stage and drives it from the framework's fixed step. A step runs the race
// kind's update with scaled time, then the packet send, the event stack's tick and the hand-over
// of the events queued meanwhile. The weather, the zone table and the event stack live in the
// race's own memory block, while the cyclist, team and vehicle managers are borrowed from the race
// kind. A race client in the same process is fed from the encoded packets, after the network send.
const char* const g_aszRunningModeNames[InRaceServer_C_eRunningMode_Count] = {
    "InRaceServer_C_eRunningMode_Running",
    "InRaceServer_C_eRunningMode_Stopping",
    "InRaceServer_C_eRunningMode_Stopped",
    "InRaceServer_C_eRunningMode_Waiting",
};

// Lines on which the road-edge actors run, just outside the road.
constexpr float RACE_LEFT_EDGE_LINE = -0.005f;
constexpr float RACE_RIGHT_EDGE_LINE = 1.005f;
// Send interval without any network client, and per client with the default budget.
constexpr float RACE_SEND_INTERVAL_ALONE = 0.1f;
constexpr float RACE_SEND_INTERVAL_PER_CLIENT = 0.16f;
// Bytes one send takes of the budget.
constexpr float RACE_SEND_COST = 10649.6f;

} // namespace

// Members are initialised in their declaration order, not in the order written here: the memory
// block precedes the pointers whose deleters refer to it, and the actor table precedes the road
// edges. The managers in _roParts are only stored, because the race kind builds them inline and
// they may not be constructed yet; do not call them from here.
IRS2_CAbstractRace::IRS2_CAbstractRace(const IRS2_SRaceArguments& _roArguments, const IRS2_SRaceParts& _roParts)
    : ActorServer(_roArguments.m_poNetManager, static_cast<std::uint16_t>(_roArguments.m_iPort), s_usDefaultClientPort,
                  _roArguments.m_bRemoteClients),
      m_oMemoryBlock(MEM_eBlockMode_WithFree, s_iMemoryBlockSize, "In Race Server Block"),
      m_iStageID(_roArguments.m_iStageID),
      m_spCyclistInfosPacket(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock}),
      m_spPositionPacket(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock}),
      m_spPositionAndWeatherPacket(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock}),
      m_spCameraPacket(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock}),
      m_poZoneTable(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock}),
      m_poStage(_roArguments.m_poStage),
      m_poSprintBonus(_roArguments.m_poSprintBonus),
      m_fOptionFloat(_roArguments.m_fOptionFloat),
      m_iPerCyclistSetup(_roArguments.m_iPerCyclistSetup),
      m_iResetSpeedOnEvent(_roArguments.m_iResetSpeedOnEvent),
      m_iRuleOption(_roArguments.m_iRuleOption),
      m_poCyclistManager(_roParts.m_poCyclistManager),
      m_poTeamManager(_roParts.m_poTeamManager),
      m_apoStrategy{_roParts.m_apoStrategy[0], _roParts.m_apoStrategy[1]},
      m_poMotorbikeManager(_roParts.m_poMotorbikeManager),
      m_poCarManager(_roParts.m_poCarManager),
      m_poSoundEvents(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock}),
      m_iRaceKind(_roParts.m_iRaceKind),
      m_poActorTable(IRS2_fnNewInBlock<IRS2_CSplineActorTable>(m_oMemoryBlock)),
      m_oLeftEdge(RACE_LEFT_EDGE_LINE),
      m_oRightEdge(RACE_RIGHT_EDGE_LINE),
      m_iSimulationOnly(_roArguments.m_iSimulationOnly),
      m_poEventStack(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock}),
      m_poWind(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock}),
      m_poRain(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock}),
      m_poSnow(nullptr, IRS2_SBlockDeleter{&m_oMemoryBlock})
{
    CRandom_fnSeedOwn(m_oRandom, static_cast<std::uint32_t>(m_iStageID));
    // Without a spline nothing can ride on the road: such a race can only be resolved by the
    // quick simulation.
    if (!m_iSimulationOnly && !VZ_CHECK(_roArguments.m_poSpline != nullptr,
                                        "a race that is not simulation-only needs a race spline: it is simulated only"))
        m_iSimulationOnly = 1;
    // The spline is a static member of the actor class, so it holds for one race at a time; the
    // destructor clears it.
    IRS2_CSplineActor::s_poSpline = _roArguments.m_poSpline;

    // The stage is read before the weather objects are made, so its wind and weather type are
    // already in m_oStageWeather when they ask their host for them.
    m_fn_vReadStage();
    m_fn_vSetUpFromDatabase();

    m_poWind = IRS2_fnNewInBlock<IRS2_CWind>(m_oMemoryBlock, this);
    m_poRain = IRS2_fnNewInBlock<IRS2_CRain>(m_oMemoryBlock, this);
    m_poSnow = IRS2_fnNewInBlock<IRS2_CSnow>(m_oMemoryBlock, this);
    m_poEventStack = IRS2_fnNewInBlock<IRS2_CEventStack>(m_oMemoryBlock, this);

    // Connected last, so that no fixed step can reach a race whose weather and event stack do not
    // exist yet.
    m_oFrameSlot.m_fn_vSetDelegate(this, &IRS2_CAbstractRace::m_fn_iOnFixedStep);
    Reg_fnConnect(GFOnFixedStep2(), &m_oFrameSlot);
}

IRS2_CAbstractRace::~IRS2_CAbstractRace()
{
    // The local client is detached first, while the packets it was fed from still exist.
    if (m_poLocalLink)
        m_poLocalLink->m_fn_vDetachServer();
    m_poLocalLink = nullptr;
    // These objects were made in the race's memory block, so they are released here while the
    // block and the rest of the race are still whole.
    m_spCyclistInfosPacket.reset();
    m_spPositionPacket.reset();
    m_spPositionAndWeatherPacket.reset();
    m_spCameraPacket.reset();
    m_poZoneTable.reset();
    m_poSoundEvents.reset();
    m_poEventStack.reset();
    m_poWind.reset();
    m_poRain.reset();
    m_poSnow.reset();
    m_oFrameSlot.m_fn_vDisconnectAll();
    if (IRS2_CSplineActor::s_poSpline)
        IRS2_CSplineActor::s_poSpline = nullptr;
    // The road edges, then the actor table and the memory block, go with the members.
}

DBS_CDatabaseData* IRS2_CAbstractRace::s_fn_poGetDatabase()
{
    // The signal is fired under its lock, which is left before the database is used.
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    // A missing database is reported here and null is still returned, so callers only have to test
    // the result and back out.
    VZ_CHECK(poDatabase != nullptr, "no game database");
    return poDatabase;
}

void IRS2_CAbstractRace::m_fn_vReadStage()
{
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (!poDatabase)
        return;
    // On failure the members keep their initial values: race id 0, not a first stage, and the
    // default stage weather.
    if (!VZ_CHECK(poDatabase->Join(STA_stage_fkIDrace)->IsKey(m_iStageID),
                  Basic_fnFormat("stage %d is not in the database: the race has no race id and dry weather", m_iStageID)))
        return;
    m_iRaceID = poDatabase->Join(STA_stage_fkIDrace)->iGet(EROW_Key, m_iStageID);
    // Follows two keys, from the stage to its race and from the race to its first stage.
    const int iFirstStage = poDatabase->Join(STA_stage_fkIDrace, STA_race_fkIDfirst_stage)->iGet(EROW_Key, m_iStageID);
    const int iStageNumber = poDatabase->Join(STA_stage_gene_i_stage_number)->iGet(EROW_Key, m_iStageID);
    // Either sign is enough: a stage that its race names as first, or one numbered 1. Stage 815
    // with number 4, in a race whose first stage is 812, gives 0.
    m_iFirstStage = (iFirstStage == m_iStageID || iStageNumber == 1) ? 1 : 0;
    m_oStageWeather.m_fWindStrength = poDatabase->Join(STA_stage_gene_f_wind_strength)->fGet(EROW_Key, m_iStageID);
    m_oStageWeather.m_fWindAngle = poDatabase->Join(STA_stage_gene_f_dirWind)->fGet(EROW_Key, m_iStageID);
    m_oStageWeather.m_iWeatherType = poDatabase->Join(STA_stage_fkIDweather)->iGet(EROW_Key, m_iStageID);
    m_fStageTimeGap = poDatabase->Join(STA_stage_gene_f_time_gap)->fGet(EROW_Key, m_iStageID);
}

void IRS2_CAbstractRace::m_fn_vBuildZoneTable()
{
    // A simulation-only race may have been created without a spline, and the table is built from a
    // reference to it.
    if (!VZ_CHECK(IRS2_CSplineActor::s_poSpline != nullptr, "no race spline for the zone table"))
        return;
    Log_fnPrintf("[server] init spline infos...\n");
    m_poZoneTable = IRS2_fnNewInBlock<SplineInfo>(m_oMemoryBlock, *IRS2_CSplineActor::s_poSpline);
}

// Ownership of the four packets passes to the race. A null packet is skipped by the network send,
// but a single missing one stops the feed of the local client.
void IRS2_CAbstractRace::m_fn_vSetPackets(IRS2_TBlockPointer<NetActor> _spCyclistInfos, IRS2_TBlockPointer<NetActor> _spPosition,
                                          IRS2_TBlockPointer<NetActor> _spPositionAndWeather, IRS2_TBlockPointer<NetActor> _spCamera)
{
    m_spCyclistInfosPacket = std::move(_spCyclistInfos);
    m_spPositionPacket = std::move(_spPosition);
    m_spPositionAndWeatherPacket = std::move(_spPositionAndWeather);
    m_spCameraPacket = std::move(_spCamera);
}

void IRS2_CAbstractRace::m_fn_vSetSoundEvents(IRS2_TBlockPointer<IRS2_CSoundEvents> _spSoundEvents)
{
    m_poSoundEvents = std::move(_spSoundEvents);
}

int IRS2_CAbstractRace::m_fn_iGetNumCheckpoints() const
{
    // A count stored beyond the records never reaches past them.
    return std::min(m_oSprintList.m_fn_iGetNumSprints(), MAX_SPRINTS);
}

// A missing record also gives 0, which cannot be told from a real position of 0, so callers should
// keep the index below m_fn_iGetNumCheckpoints.
float IRS2_CAbstractRace::m_fn_fGetCheckpointPosition(int _iIndex) const
{
    const IRS2_CSprint* poSprint = m_oSprintList.m_fn_poGetSprint(_iIndex);
    return poSprint ? poSprint->m_fn_fGetPosition() : 0.0f;
}

float IRS2_CAbstractRace::m_fn_fGetCheckpointZoneLength(int _iIndex) const
{
    const IRS2_CSprint* poSprint = m_oSprintList.m_fn_poGetSprint(_iIndex);
    return poSprint ? poSprint->m_fn_fGetSprintZoneLength() : 0.0f;
}

bool IRS2_CAbstractRace::m_fn_bQueueCyclistEvent(int _iType, IRS2_CAbstractCyclist* _poCyclist, int _iPosition1616,
                                                 int _iCyclistID, int _iSubType)
{
    if (!VZ_CHECK(_iType >= 0 && _iType < InRaceServer_eEventNumber, "Bad parameter."))
        return false;
    // A full queue drops the new event and keeps the older ones; the speed factor is then left
    // alone too, even for an attack or a fall.
    if (m_iNumEvents >= MAX_EVENTS)
    {
        VZ_WARNING(m_iNumEvents < MAX_EVENTS, "in race event dropped (too many events)");
        return false;
    }
    IRS2_CEvent& roEvent = m_aoEvents[m_iNumEvents++];
    roEvent.m_iType = static_cast<std::int8_t>(_iType);
    roEvent.m_poCyclist = _poCyclist;
    roEvent.m_aiArguments[0] = _iPosition1616;
    roEvent.m_aiArguments[1] = _iCyclistID;
    // Position and rider id fill the first two arguments; m_fn_bQueueCheckpointEvent raises this
    // count when it adds its own.
    roEvent.m_iNumArguments = 2;
    roEvent.m_iSubType = _iSubType;
    if (m_iResetSpeedOnEvent &&
        (_iType == IRS2_eEventType_Attack || _iType == IRS2_eEventType_Fall || _iType == IRS2_eEventType_FlatTire))
        m_fSpeedFactor = 1.0f;
    return true;
}

bool IRS2_CAbstractRace::m_fn_bQueueCheckpointEvent(IRS2_CAbstractCyclist* _poCyclist, float _fCheckpointPosition,
                                                    int _iCyclistID, int _iCheckpoint, int _iPlace, int _iTime,
                                                    int _iSprintType)
{
    // The event carries the distance from the race start, not from the start of the spline: a
    // checkpoint at 1500.5 with the start at 500 is queued as 1000.5, before the conversion.
    const float fPosition = _fCheckpointPosition - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    if (!m_fn_bQueueCyclistEvent(IRS2_eEventType_Checkpoint, _poCyclist, fn_iMake1616Fromf32(fPosition), _iCyclistID, -1))
        return false;
    // The successful call above has just raised m_iNumEvents, so the last entry is the event to
    // complete. Nothing may be queued between the two steps.
    IRS2_CEvent& roEvent = m_aoEvents[m_iNumEvents - 1];
    roEvent.m_aiArguments[2] = _iCheckpoint;
    roEvent.m_aiArguments[3] = _iPlace;
    roEvent.m_aiArguments[4] = _iTime;
    roEvent.m_aiArguments[5] = _iSprintType;
    roEvent.m_iNumArguments = 6;
    return true;
}

const IRS2_CEvent& IRS2_CAbstractRace::m_fn_roGetEvent(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumEvents, "invalid event index"))
    {
        // Gives a bad index an empty event with static lifetime, so the returned reference stays
        // valid.
        static const IRS2_CEvent s_oNone;
        return s_oNone;
    }
    return m_aoEvents[_iIndex];
}

// Adapts the frame to the slot's int(float) signature.
int IRS2_CAbstractRace::m_fn_iOnFixedStep(float _fDt)
{
    m_fn_vOnFrame(_fDt);
    return 0;
}

void IRS2_CAbstractRace::m_fn_vOnFrame(float _fDt)
{
    // Only the simulation is scaled: a step of 0.02 at speed 2.0 advances the race by 0.04, while
    // the send below still counts 0.02. At speed 0 the update still runs, with a time of 0.
    m_fn_vUpdate(_fDt * m_fSpeedFactor);
    // The packets and the events age by the frame's own time, whatever the speed factor.
    m_fn_vSendPackets(_fDt);
    if (m_poEventStack)
        m_poEventStack->m_fn_vTick(_fDt);
    // Comes after the update so that events queued in this step are handed over in the same step.
    m_fn_vFlushEvents();
    // Cleared at the very end, so the send above is skipped for the whole first frame.
    m_iFirstFrame = 0;
}

void IRS2_CAbstractRace::m_fn_vSendPackets(float _fDt)
{
    if (m_iSimulationOnly || m_iFirstFrame || m_iReplayMode)
        return;
    m_fn_vUpdateTimer(_fDt);
    // With the default budget the cost term is about 0.001 s, so the client term decides: 0.16 s
    // for one client, 0.08 s for two, 0.04 s for four. A smaller budget raises the lower bound on
    // the interval.
    const int iNumClients = m_fn_iGetNumClients();
    if (iNumClients < 1)
        m_fSendInterval = RACE_SEND_INTERVAL_ALONE;
    else
        m_fSendInterval = std::max(RACE_SEND_COST / m_fSendBudget, RACE_SEND_INTERVAL_PER_CLIENT / static_cast<float>(iNumClients));
    m_fSendAccumulator += _fDt;
    if (!(m_fSendAccumulator > m_fSendInterval))
        return;
    // The excess is dropped, not carried over: with steps of 0.04 and an interval of 0.1, the sum
    // passes the limit at 0.12 and the next send again needs three steps.
    m_fSendAccumulator = 0.0f;

    const float fTimeScale = m_fn_fGetTimeScale();
    // The finer level serves a client in the same process; remote clients get the coarser one.
    const int ePacketLOD = iNumClients == 0 ? eRacePacketLOD_High : eRacePacketLOD_Low;
    NetActor* const apoPackets[] = {m_spCameraPacket.get(), m_spPositionPacket.get(), m_spCyclistInfosPacket.get(),
                                    m_spPositionAndWeatherPacket.get()};
    // All packets get their detail level and time factors before the first one is sent, so one
    // send uses the same settings throughout. A speed factor of 2.0 under a time scale of 0.5
    // gives 1.0.
    for (NetActor* poPacket : apoPackets)
        if (poPacket)
        {
            poPacket->m_fn_vSetLOD(ePacketLOD);
            poPacket->m_fn_vSetTimeFactors(m_fSpeedFactor * fTimeScale, 1.0f);
        }
    for (NetActor* poPacket : apoPackets)
        if (poPacket)
            m_fn_vSendPacket(poPacket, m_fRaceClock, poPacket == m_spPositionAndWeatherPacket.get());
    // Must follow the sends: with network clients connected, the local client copies what those
    // sends encoded.
    m_fn_vFeedLocalClient(iNumClients);
}

void IRS2_CAbstractRace::m_fn_vFeedLocalClient(int _iNumClients)
{
    if (!m_poLocalLink)
        return;
    NetActor* const apoServer[] = {m_spCameraPacket.get(), m_spPositionPacket.get(), m_spCyclistInfosPacket.get(),
                                   m_spPositionAndWeatherPacket.get()};
    // Same order as apoServer, because the two arrays are paired by index; index 3 must stay the
    // position-and-weather packet for the time stamp below.
    NetActor* const apoClient[] = {m_poLocalLink->m_fn_poGetCameraInfosPacket(), m_poLocalLink->m_fn_poGetPositionPacket(),
                                   m_poLocalLink->m_fn_poGetCyclistInfosPacket(),
                                   m_poLocalLink->m_fn_poGetPositionAndWeatherPacket()};
    // All or nothing: the local client is never given part of a set of packets.
    for (int i = 0; i < 4; ++i)
        if (!apoServer[i] || !apoClient[i])
            return;
    // Without a network client the send wrote nothing.
    if (_iNumClients == 0)
        for (NetActor* poPacket : apoServer)
        {
            // Nothing goes to the network: the packet is only encoded.
            poPacket->m_fn_vSetNetManager(nullptr);
            poPacket->m_fn_vWrite(m_fRaceClock);
        }
    for (int i = 0; i < 4; ++i)
        apoClient[i]->m_fn_vReceiveInProcess(*apoServer[i]);
    apoClient[3]->m_fn_vSetTimeStamp(m_fRaceClock);
}

const char* IRS2_CAbstractRace::s_fn_szGetRunningModeName(int _eMode)
{
    // Takes a plain int and answers "?" outside the table, so any value can be passed for a log
    // line.
    return (_eMode >= 0 && _eMode < InRaceServer_C_eRunningMode_Count) ? g_aszRunningModeNames[_eMode] : "?";
}

void IRS2_CAbstractRace::m_fn_vSetRunningMode(InRaceServer_C_eRunningMode _eMode)
{
    // Asking for the current mode again is neither logged nor checked.
    if (_eMode == m_eRunningMode)
        return;
    if (!VZ_CHECK(_eMode >= 0 && _eMode < InRaceServer_C_eRunningMode_Count,
                  Basic_fnFormat("running mode %d", static_cast<int>(_eMode))))
        return;
    // Logged before the assignment, while the old mode is still known.
    Log_fnPrintf("[server] server mode switching from %s to %s\n", s_fn_szGetRunningModeName(m_eRunningMode),
                 s_fn_szGetRunningModeName(_eMode));
    m_eRunningMode = _eMode;
}

float IRS2_CAbstractRace::m_fn_fSmoothTimeScale(float _fTarget)
{
    // From 1.0 towards 0.2 the calls give 0.96, then 0.922. The step is per call and not per
    // second, so the speed of the change depends on how often the race kind calls it.
    m_fSmoothedTimeScale = 0.05f * _fTarget + 0.95f * m_fSmoothedTimeScale;
    return m_fSmoothedTimeScale;
}

void IRS2_CAbstractRace::m_fn_vSetRaceSpeed(float _fSpeed)
{
    // Time cannot run backwards: a negative (or not-a-number) factor stops the race instead.
    if (!VZ_CHECK(_fSpeed >= 0.0f, Basic_fnFormat("race speed %f", static_cast<double>(_fSpeed))))
        _fSpeed = 0.0f;
    // 1.27 becomes 1.2, and anything below 0.1 becomes 0, which holds the race still.
    m_fSpeedFactor = std::floor(_fSpeed * 10.0f) / 10.0f;
}

// Only records the request for the two getters to report; a later request replaces the rider of an
// earlier one.
void IRS2_CAbstractRace::m_fn_vRequestFall(IRS2_CAbstractCyclist* _poCyclist)
{
    m_poFallCyclist = _poCyclist;
    m_iFallRequested = 1;
}

bool IRS2_CAbstractRace::m_fn_bAcceptClientLogin(const char* _szLogin, int* _piClientID)
{
    if (!_szLogin)
        return false;
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (!poDatabase)
        return false;
    const int iKey = poDatabase->FindKey("GAM_user.game_sz_login", _szLogin, EROW_Key);
    // Keys of 0 or less count as no match. On any refusal *_piClientID keeps the caller's value.
    if (iKey <= 0)
        return false;
    // The id is optional: a null pointer asks only whether the login is known.
    if (_piClientID)
        *_piClientID = iKey;
    return true;
}

bool IRS2_CAbstractRace::m_fn_bAcceptLogin(const char* _szLogin, int, const char*, int, int* _piClientID)
{
    return m_fn_bAcceptClientLogin(_szLogin, _piClientID);
}

void IRS2_CAbstractRace::m_fn_vOnClientAccepted(int)
{
}

void IRS2_CAbstractRace::m_fn_vOnClientDeleted(int)
{
}

void IRS2_CAbstractRace::m_fn_vUpdateTimer(float)
{
}

float IRS2_CAbstractRace::m_fn_fGetRain() const
{
    // The weather pointers are null until the constructor has made them and again once the
    // destructor has released them; the answer is then 0.
    return m_poRain ? m_poRain->m_fn_fGetValue() : 0.0f;
}

float IRS2_CAbstractRace::m_fn_fGetSnow() const
{
    return m_poSnow ? m_poSnow->m_fn_fGetValue() : 0.0f;
}

void IRS2_CAbstractRace::m_fn_vGetWind(InRacePacket_SVector3& _roWind) const
{
    // Without a wind object the caller's vector is still overwritten, with zeros.
    _roWind = m_poWind ? m_poWind->m_fn_oGetWind() : InRacePacket_SVector3{};
}

// The race's rain comes from its own IRS2_CRain, so this setter of the shared weather interface
// only reports the call and changes nothing. The snow and wind setters below do the same.
void IRS2_CAbstractRace::m_fn_vSetRain(float)
{
    VZ_REPORT("falsex", "you shouldn't be there");
}

void IRS2_CAbstractRace::m_fn_vSetSnow(float)
{
    VZ_REPORT("falsex", "you shouldn't be there");
}

void IRS2_CAbstractRace::m_fn_vSetWind(const InRacePacket_SVector3&)
{
    VZ_REPORT("falsex", "you shouldn't be there");
}
