// IRS2_CAbstractRace: the one object that owns a race while it is simulated: its zone table,
// wind, rain and snow, the road's border actors, the events of the frame and the packets that
// replicate the race to the 3D client. The normal race, the time trial and the team time trial
// derive from it and hand it their managers. It advances once per fixed step of the framework
// (GFOnFixedStep2): the race kind's update with the step times the speed factor, then the
// throttled packet send, then the hand-over of the frame's events.
#pragma once

#include "core/memory/MemBlock.h"
#include "core/signal/Slot.h"
#include "core/tools/Random.h"
#include "rules/checkpoints/SprintList.h"
#include "race/common/InRacePacket.h"
#include "race/server/cyclist/ActorServer.h"
#include "race/server/field/PropertyManager.h"
#include "race/server/events/RaceEvent.h"
#include "race/server/kinds/RaceMemory.h"
#include "race/server/cyclist/SplineActor.h"
#include "race/server/vehicles/Weather.h"

#include <memory>

class CRaceSpline;
class CStageData;
class DBS_CAccessor;
class DBS_CDatabaseData;
class GM2_CBonusSprint;
class IRS2_CAbstractCyclist;
class IRS2_CAbstractCyclistManager;
class IRS2_CEventStack;
class IRS2_CSoundEvents;
class IRS2_CStrategy;
class IRS2_CTeam;
class IRS2_CTeamManager;
class IRS2_CTutorialMission;
class IRS2_CAbstractVehiculeManager;
class NetActor;
class Net_CManager;
class SplineInfo;

// Frees a tutorial mission (the race owns its mission without knowing its layout).
void IRS2_fnDeleteTutorialMission(IRS2_CTutorialMission* _poMission);

enum InRaceServer_C_eRunningMode
{
    InRaceServer_C_eRunningMode_Running = 0,
    InRaceServer_C_eRunningMode_Stopping = 1,
    InRaceServer_C_eRunningMode_Stopped = 2,
    InRaceServer_C_eRunningMode_Waiting = 3,
    InRaceServer_C_eRunningMode_Count = 4,
};

// The rule set of a stage by its terrain, and of the race by its length.
enum eAIRuleType
{
    eAIRuleType_Stage_Flat = 0,
    eAIRuleType_Stage_Hill = 1,
    eAIRuleType_Stage_Mountain = 2,
    eAIRuleType_Stage_Cobble_Flat = 3,
    eAIRuleType_Stage_Cobble_Hill = 4,
    eAIRuleType_Race_Classic = 0,
    eAIRuleType_Race_Tour = 1,
};

enum IRS2_ERaceKind
{
    IRS2_eRaceKind_Normal = 1,
    IRS2_eRaceKind_TimeTrial = 2,
    IRS2_eRaceKind_TeamTimeTrial = 3,
};

// What the game passes when it creates a race.
struct IRS2_SRaceArguments
{
    CRaceSpline* m_poSpline = nullptr;       // null only for a race resolved by the quick simulation
    CStageData* m_poStage = nullptr;         // not owned
    GM2_CBonusSprint* m_poSprintBonus = nullptr;
    int m_iStageID = 0;
    Net_CManager* m_poNetManager = nullptr;  // none: the race never opens a socket
    int m_iPort = 3033;
    bool m_bRemoteClients = true;            // clients of other programs may join (a network game)
    int m_iOptionFlag = 0;
    int m_iPerCyclistSetup = 0;              // 0 runs an extra per-cyclist set-up in tour races
    float m_fOptionFloat = 1.0f;
    int m_iResetSpeedOnEvent = 0;            // set: attacks, falls and flat tyres restore speed 1.0
    int m_iRuleOption = 1;
    int m_iSimulationOnly = 0;
};

// What the race kind builds inline and hands to the base (not owned by it).
struct IRS2_SRaceParts
{
    int m_iRaceKind = IRS2_eRaceKind_Normal;
    IRS2_CAbstractCyclistManager* m_poCyclistManager = nullptr;
    IRS2_CTeamManager* m_poTeamManager = nullptr;
    IRS2_CStrategy* m_apoStrategy[2] = {};
    IRS2_CAbstractVehiculeManager* m_poMotorbikeManager = nullptr;
    IRS2_CAbstractVehiculeManager* m_poCarManager = nullptr;
};

class IRS2_CAbstractRace : public IRS2_CPropertyManager,
                           public ActorServer,
                           public InRacePacket_CWeatherSource,
                           public InRacePacket_CLocalServer,
                           public IRS2_CWeatherHost
{
public:
    // Stages of a stage race the strategies look ahead to.
    static constexpr int s_iMaxNextStages = 30;
    // The size of the race's memory block.
    static constexpr int s_iMemoryBlockSize = 0x200000;
    static constexpr float s_fDefaultSendBudget = 10485760.0f;

    virtual ~IRS2_CAbstractRace();
    IRS2_CAbstractRace(const IRS2_CAbstractRace&) = delete;
    IRS2_CAbstractRace& operator=(const IRS2_CAbstractRace&) = delete;

    // Every race kind answers 0.
    virtual int m_fn_iQuery() { return 0; }
    // The kind (0) and database id of the cyclist in a slot of the cyclist manager; id -1
    // (reported) for a slot without a cyclist.
    virtual void m_fn_vGetCyclistIdentity(int _iIndex, int* _piKind, int* _piID);
    // The race's time scale: 1.0 here; the normal race slows down near the finish.
    virtual float m_fn_fGetTimeScale() { return 1.0f; }
    // Throttles and sends the packets for an unscaled frame time.
    virtual void m_fn_vSendPackets(float _fDt);
    // One simulation step of the race kind, by scaled race time.
    virtual void m_fn_vUpdate(float _fDt) = 0;
    // How much of the race is done, 0..100.
    virtual float m_fn_fGetRaceProgress() = 0;

    // The race's checkpoints as its riders ask about them: how many, and of each its position
    // on the race spline and the length of its zone (0 for an index without a record). The
    // last one is the arrival.
    int m_fn_iGetNumCheckpoints() const;
    float m_fn_fGetCheckpointPosition(int _iIndex) const;
    float m_fn_fGetCheckpointZoneLength(int _iIndex) const;
    IRS2_CSprintList& m_fn_roGetSprintList() { return m_oSprintList; }
    const IRS2_CSprintList& m_fn_roGetSprintList() const { return m_oSprintList; }
    // The race's copy of the current classifications (kinds 1, 2, 3 and 5).
    IRS2_CClassificationTable& m_fn_roGetClassificationTable() { return m_oClassificationTable; }
    const IRS2_CClassificationTable& m_fn_roGetClassificationTable() const { return m_oClassificationTable; }
    // Whether the race was created with the per-cyclist set-up switch set.
    int m_fn_iGetPerCyclistSetup() const { return m_iPerCyclistSetup; }
    // A race made without a stage description (a tool's or a test's) reads no rule types from
    // the database: its maker gives them.
    void m_fn_vSetRuleTypes(int _iStageRuleType, int _iRaceRuleType)
    {
        m_iStageRuleType = _iStageRuleType;
        m_iRaceRuleType = _iRaceRuleType;
    }

    // One fixed step of the framework: update, send, events.
    void m_fn_vOnFrame(float _fDt);

    void m_fn_vSetRunningMode(InRaceServer_C_eRunningMode _eMode);
    InRaceServer_C_eRunningMode m_fn_eGetRunningMode() const { return m_eRunningMode; }
    static const char* s_fn_szGetRunningModeName(int _eMode);

    // The race client of the same process registers here (null to leave).
    void m_fn_vSetLocalClient(InRacePacket_CLocalLink* _poLink) override { m_poLocalLink = _poLink; }
    // The tutorial mission; outside tutorial mode a report and null.
    IRS2_CTutorialMission* m_fn_poGetTutorialMission();
    // Whether the race's tutorial mission forbids the computer's riders a tactic; outside a
    // mission nothing is forbidden.
    virtual bool m_fn_bForbidsTactic(int _eTactic);
    // A rider's slot in this race from his database id (the set-up writes it); negative for a
    // rider outside the race.
    int m_fn_iGetCyclistIndexFromId(int _iCyclistID);
    // Writes the riders' places, lines and energies as a scenario "./Tutorial/<name>.xml", over
    // the tutorial folder's template; a name that does not name a file of that folder is
    // refused with a report.
    void m_fn_vSaveScenarioInfos(const char* _szName);

    // The script natives' settings. The speed factor is kept to a multiple of 0.1, rounded down.
    void m_fn_vSetRaceSpeed(float _fSpeed);
    float m_fn_fGetSpeedFactor() const { return m_fSpeedFactor; }
    void m_fn_vSetReplayMode(int _iReplayMode) { m_iReplayMode = _iReplayMode; }
    int m_fn_iGetReplayMode() const { return m_iReplayMode; }
    // A fall the AIFall native asks for.
    void m_fn_vRequestFall(IRS2_CAbstractCyclist* _poCyclist);
    IRS2_CAbstractCyclist* m_fn_poGetFallCyclist() const { return m_poFallCyclist; }
    int m_fn_iGetFallRequested() const { return m_iFallRequested; }

    // Queues an event of a cyclist for the end of the frame; false (warned) when the frame's
    // queue is full. Attacks, falls and flat tyres put the speed factor back to 1.0 when the
    // race was created so.
    bool m_fn_bQueueCyclistEvent(int _iType, IRS2_CAbstractCyclist* _poCyclist, int _iPosition1616, int _iCyclistID,
                                 int _iSubType);
    // Queues a rider's crossing of a checkpoint: its position, the rider's id, the checkpoint's
    // index, the place, the time and the checkpoint's type.
    bool m_fn_bQueueCheckpointEvent(IRS2_CAbstractCyclist* _poCyclist, float _fCheckpointPosition, int _iCyclistID,
                                    int _iCheckpoint, int _iPlace, int _iTime, int _iSprintType);
    // The time trials' events: a rider leaves the start ramp (his distance from the start and
    // his id), the start countdown reaches its last seconds (no rider), a team leaves the start
    // with its first rider (false too for a team without riders).
    bool m_fn_bQueueStartEvent(IRS2_CAbstractCyclist* _poCyclist);
    bool m_fn_bQueueCountdownEvent();
    bool m_fn_bQueueTeamStartEvent(IRS2_CTeam* _poTeam);
    const IRS2_CEvent& m_fn_roGetEvent(int _iIndex) const;
    // Counts a flat tyre of the race.
    void m_fn_vCountFlatTire() { ++m_iNumFlatTires; }
    IRS2_CSoundEvents* m_fn_poGetSoundEvents() const { return m_poSoundEvents.get(); }
    IRS2_CEventStack* m_fn_poGetEventStack() const { return m_poEventStack.get(); }
    // The sound of an attack that the commentary plays when its message is released, -1 for
    // none: only the road race comments attacks, and not once its finale is decided.
    int m_fn_iGetAttackSubType(IRS2_CAbstractCyclist* _poAttacker);
    // A commentary sound with a rider's id; unless forced, none once the head of the race has
    // passed the finish.
    void m_fn_vSendSoundEvent(int _iSound, int _bForce, int _iCyclistID);
    // Whether the first rider of the last position sort has passed the finish.
    bool m_fn_bIsHeadPastFinish() const;

    // The login check of a network client: a login of "GAM_user.game_sz_login" is admitted,
    // its key becoming the client's id.
    bool m_fn_bAcceptClientLogin(const char* _szLogin, int* _piClientID);

    // ActorServer: logins go through the race's check; client notices and the per-frame work
    // do nothing.
    bool m_fn_bAcceptLogin(const char* _szLogin, int _iReserved, const char* _szAddress, int _iPort,
                           int* _piClientID) override;
    void m_fn_vOnClientAccepted(int _iClientID) override;
    void m_fn_vOnClientDeleted(int _iClientID) override;
    void m_fn_vUpdateTimer(float _fElapsed) override;

    // InRacePacket_CWeatherSource: the race's weather; the setters belong to the client.
    float m_fn_fGetRain() const override;
    float m_fn_fGetSnow() const override;
    void m_fn_vGetWind(InRacePacket_SVector3& _roWind) const override;
    void m_fn_vSetRain(float _fRain) override;
    void m_fn_vSetSnow(float _fSnow) override;
    void m_fn_vSetWind(const InRacePacket_SVector3& _roWind) override;

    // IRS2_CWeatherHost.
    float m_fn_fGetRaceClock() const override { return m_fRaceClock; }
    IRS2_SStageWeather m_fn_oGetStageWeather() const override { return m_oStageWeather; }
    CRandom* m_fn_poGetWeatherRandom() const override { return &m_oRandom; }

    int m_fn_iGetStageID() const { return m_iStageID; }
    int m_fn_iGetRaceID() const { return m_iRaceID; }
    int m_fn_iGetRaceKind() const { return m_iRaceKind; }
    int m_fn_iGetStageRuleType() const { return m_iStageRuleType; }
    int m_fn_iGetRaceRuleType() const { return m_iRaceRuleType; }
    int m_fn_iIsSimulationOnly() const { return m_iSimulationOnly; }
    int m_fn_iIsFirstStage() const { return m_iFirstStage; }
    int m_fn_iGetOptionFlag() const { return m_iOptionFlag; }
    float m_fn_fGetOptionFloat() const { return m_fOptionFloat; }
    int m_fn_iGetRuleOption() const { return m_iRuleOption; }
    int m_fn_iGetResetSpeedOnEvent() const { return m_iResetSpeedOnEvent; }
    bool m_fn_bIsTutorialMode() const { return m_bTutorialMode != 0; }
    float m_fn_fGetSendInterval() const { return m_fSendInterval; }
    float m_fn_fGetSmoothedTimeScale() const { return m_fSmoothedTimeScale; }
    int m_fn_iGetNumFlatTires() const { return m_iNumFlatTires; }
    CStageData* m_fn_poGetStage() const { return m_poStage; }
    // The race's own generator, which every draw of the race and of its tactics takes: what the
    // rest of the program draws (the 3D client's frames, the menus) never shifts it, so the same
    // seed and the same orders at the same race times give the same race.
    CRandomUnique* m_fn_poGetRandom() const { return &m_oRandom; }
    SplineInfo* m_fn_poGetZoneTable() const { return m_poZoneTable.get(); }
    IRS2_CWind* m_fn_poGetWind() const { return m_poWind.get(); }
    IRS2_CRain* m_fn_poGetRain() const { return m_poRain.get(); }
    IRS2_CSnow* m_fn_poGetSnow() const { return m_poSnow.get(); }
    IRS2_CSplineActorTable* m_fn_poGetActorTable() const { return m_poActorTable.get(); }
    IRS2_CBorderActor& m_fn_roGetLeftEdge() { return m_oLeftEdge; }
    IRS2_CBorderActor& m_fn_roGetRightEdge() { return m_oRightEdge; }
    Mem_CBlock& m_fn_roGetMemoryBlock() { return m_oMemoryBlock; }
    IRS2_CAbstractCyclistManager* m_fn_poGetCyclistManager() const { return m_poCyclistManager; }
    IRS2_CTeamManager* m_fn_poGetTeamManager() const { return m_poTeamManager; }
    // The race's vehicles: its motorbikes and its cars (null for a kind without them).
    IRS2_CAbstractVehiculeManager* m_fn_poGetMotorbikeManager() const { return m_poMotorbikeManager; }
    IRS2_CAbstractVehiculeManager* m_fn_poGetCarManager() const { return m_poCarManager; }
    int m_fn_iGetNumEvents() const { return m_iNumEvents; }
    // The stage's time-gap value (seconds).
    float m_fn_fGetStageTimeGap() const { return m_fStageTimeGap; }
    // Whether the computer teams share the control of the race between them (several players).
    int m_fn_iGetMultiPlayerControlMode() const { return m_iMultiPlayerControlMode; }
    void m_fn_vSetMultiPlayerControlMode(int _iMode) { m_iMultiPlayerControlMode = _iMode; }

    // The stages of a stage race still to ride, this one first: each one's kind and relief
    // code. The list holds s_iMaxNextStages at most; adding to a full list refuses (false).
    int m_fn_iGetNumNextStages() const { return m_iNumNextStages; }
    int m_fn_iGetNextStageKind(int _iIndex) const { return m_aiNextStageKind[_iIndex]; }
    int m_fn_iGetNextStageRelief(int _iIndex) const { return m_aiNextStageRelief[_iIndex]; }
    void m_fn_vClearNextStages() { m_iNumNextStages = 0; }
    bool m_fn_bAddNextStage(int _iKind, int _iRelief)
    {
        if (m_iNumNextStages < 0 || m_iNumNextStages >= s_iMaxNextStages)
            return false;
        m_aiNextStageKind[m_iNumNextStages] = _iKind;
        m_aiNextStageRelief[m_iNumNextStages] = _iRelief;
        ++m_iNumNextStages;
        return true;
    }
    // The number of stages of the whole race, and whether this stage lies in its last third.
    int m_fn_iGetNumStages() const { return m_iNumStages; }
    void m_fn_vSetNumStages(int _iNumStages) { m_iNumStages = _iNumStages; }
    int m_fn_iGetLateRace() const { return m_iLateRace; }
    void m_fn_vSetLateRace(int _iLateRace) { m_iLateRace = _iLateRace; }

    // The game database, fetched under the database lock (null, reported, when there is none).
    static DBS_CDatabaseData* s_fn_poGetDatabase();

    // --- End of the race --------------------------------------------------------------------
    // Writes each managed rider's food use (body value 6) through an accessor on the rider
    // table's food-use column, by the rider's key.
    static void m_fn_vSetGreenForRecuperation(IRS2_CAbstractRace* _poRace, DBS_CAccessor* _poAccessor);
    // The recuperation write every race kind runs when it stops. With _bBeyondTheField (the
    // road race) each rider's food use counts only beyond the middle of his field's: a day
    // ridden as the bunch rides it is made good overnight, and what a rider spent beyond it
    // (the breakaway, the chase, a day in the wind) wears on through the stages. A time trial,
    // ridden flat out by every rider, counts it whole.
    void m_fn_vWriteRecuperation(bool _bBeyondTheField = false);
    // Writes "./Gameplay/Log/InRaceCharacs.log": each managed rider's form, moral, day feeling
    // and characteristics.
    void m_fn_vWriteCharacteristicsLog();

    // --- Quick simulation (the registered IRS2_CQuickSimulator) -----------------------------
    // Whether the quick simulation covers this race (false, reported, when none is registered).
    bool m_fn_bCanQuickSimulate();
    // Resolves the stage and writes the outcome; true when the stage is resolved (its outcome
    // recorded, or no rider to record).
    bool m_fn_vRunQuickSimulation();
    // Records a rider's finishing time (milliseconds) at the arrival, the last checkpoint:
    // his place there, or -1 when the race has no arrival to record at.
    virtual int m_fn_iRecordArrival(IRS2_CAbstractCyclist* _poCyclist, int _iTime);

protected:
    // Built only by the race kinds.
    IRS2_CAbstractRace(const IRS2_SRaceArguments& _roArguments, const IRS2_SRaceParts& _roParts);

    // A race built simulation-only resolves itself once its cyclists are initialised: the
    // quick simulation when it covers the race, else a case-line simulator, then Stopped.
    void m_fn_vResolveWithoutView();
    // Moves the smoothed time scale 5 % of the way to a target and returns it.
    float m_fn_fSmoothTimeScale(float _fTarget);
    // Builds the zone table of the race spline (the normal race does, once).
    void m_fn_vBuildZoneTable();
    // Fills the field from the game database: the teams and riders of the race that start, each
    // rider's and team's race index written back, the riders' bodies set up, the valid teams
    // listed. The race kinds call it once their managers exist.
    void m_fn_vInitCyclistsAndTeams();
    // A tour's contenders (the general classification's first riders) ride each stage that can
    // decide it with a form of the day (hilly and mountain road stages on the climbs, individual
    // time trials on the whole course), and on its final decisive stages those close to the lead
    // crack but the best of them on the day. Called by the race kinds once their riders are set up.
    void m_fn_vDrawContendersForm();
    // Turns the race into a tutorial mission of a name and loads its scenario.
    void m_fn_vStartTutorialMission(const char* _szMissionName);
    // The mission's step timer, by unscaled frame time; nothing outside a mission.
    void m_fn_vUpdateTutorialMission(float _fDt);
    // Gives the race its commentary and sound triggers (owned from then on).
    void m_fn_vSetSoundEvents(IRS2_TBlockPointer<IRS2_CSoundEvents> _spSoundEvents);
    // Builds the race's four packets, with an entry for each of its cyclists and vehicles (the
    // motorbikes, then the cars), the cyclists' packet of the race's kind, and gives them to
    // the race. The race kinds call it once their managers are filled.
    void m_fn_vBuildPackets();
    // Gives the race its four packets (owned from then on).
    void m_fn_vSetPackets(IRS2_TBlockPointer<NetActor> _spCyclistInfos, IRS2_TBlockPointer<NetActor> _spPosition,
                          IRS2_TBlockPointer<NetActor> _spPositionAndWeather, IRS2_TBlockPointer<NetActor> _spCamera);

    // The rule sets the set-up from the database chooses.
    int m_iStageRuleType = eAIRuleType_Stage_Flat;
    int m_iRaceRuleType = eAIRuleType_Race_Classic;
    // Race state the race kinds advance.
    float m_fRaceClock = 0.0f;
    InRaceServer_C_eRunningMode m_eRunningMode = InRaceServer_C_eRunningMode_Waiting;
    int m_iSlowMotionArmed = 0;
    float m_fRandomDraw = 0.0f;
    float m_fDrawCountdown = 0.0f;
    int m_iNumNextStages = 0;
    int m_aiNextStageKind[s_iMaxNextStages] = {};
    int m_aiNextStageRelief[s_iMaxNextStages] = {};
    int m_iNumStages = 0;
    int m_iMultiPlayerControlMode = 0;
    int m_iLateRace = 0;
    int m_iNumFlatTires = 0;
    // 0 at construction; the normal race stores its argument once it is built.
    int m_iOptionFlag = 0;

private:
    // The frame slot's answer to the fixed-step signal.
    int m_fn_iOnFixedStep(float _fDt);
    // Reads the race id, the first-stage flag and the weather settings of the stage.
    void m_fn_vReadStage();
    // The rule types, checkpoints and classification table the set-up from the database reads.
    void m_fn_vSetUpFromDatabase();
    void m_fn_vReadRuleTypes(DBS_CDatabaseData& _roDatabase);
    // The stage's checkpoints; a stage without any gets an arrival at the end of the road.
    void m_fn_vSetUpCheckpoints();
    // What a checkpoint pays, from the race's sprint-bonus rules of its type.
    void m_fn_vSetCheckpointBonuses(IRS2_CSprint& _roSprint) const;
    void m_fn_vReadClassificationTable(DBS_CDatabaseData& _roDatabase);
    // Hands the frame's events over and empties the queue.
    void m_fn_vFlushEvents();
    // Copies what the server packets encoded into the race client of the same process.
    void m_fn_vFeedLocalClient(int _iNumClients);

    Mem_CBlock m_oMemoryBlock;
    Reg_CSlot<int(float)> m_oFrameSlot;
    int m_iStageID;
    int m_iRaceID = 0;
    // Seeded before anything of the race draws (see CRandom_fnSeedOwn), salted with the stage.
    mutable CRandomUnique m_oRandom;
    IRS2_TBlockPointer<NetActor> m_spCyclistInfosPacket;
    IRS2_TBlockPointer<NetActor> m_spPositionPacket;
    IRS2_TBlockPointer<NetActor> m_spPositionAndWeatherPacket;
    IRS2_TBlockPointer<NetActor> m_spCameraPacket;
    IRS2_TBlockPointer<SplineInfo> m_poZoneTable;
    CStageData* m_poStage;
    GM2_CBonusSprint* m_poSprintBonus;
    float m_fOptionFloat;
    int m_iPerCyclistSetup;
    int m_iResetSpeedOnEvent;
    int m_iRuleOption;
    int m_iFirstStage = 0;
    IRS2_CAbstractCyclistManager* m_poCyclistManager;
    IRS2_CTeamManager* m_poTeamManager;
    IRS2_CStrategy* m_apoStrategy[2];
    IRS2_CAbstractVehiculeManager* m_poMotorbikeManager;
    IRS2_CAbstractVehiculeManager* m_poCarManager;
    IRS2_TBlockPointer<IRS2_CSoundEvents> m_poSoundEvents;
    InRacePacket_CLocalLink* m_poLocalLink = nullptr;
    IRS2_CAbstractCyclist* m_poFallCyclist = nullptr;
    int m_iRaceKind;
    int m_iReplayMode = 0;
    int m_iFallRequested = 0;
    float m_fSpeedFactor = 1.0f;
    float m_fSmoothedTimeScale = 1.0f;
    float m_fSendBudget = s_fDefaultSendBudget;
    // The actors of the race and their relative-position cache; before the road edges, which
    // register with it.
    IRS2_TBlockPointer<IRS2_CSplineActorTable> m_poActorTable;
    IRS2_CBorderActor m_oLeftEdge;
    IRS2_CBorderActor m_oRightEdge;
    float m_fSendInterval = 0.1f;
    float m_fSendAccumulator = 0.0f;
    int m_iSimulationOnly;
    int m_iFirstFrame = 1;
    IRS2_CEvent m_aoEvents[MAX_EVENTS];
    int m_iNumEvents = 0;
    IRS2_TBlockPointer<IRS2_CEventStack> m_poEventStack;
    IRS2_SStageWeather m_oStageWeather;
    float m_fStageTimeGap = 0.0f;
    IRS2_TBlockPointer<IRS2_CWind> m_poWind;
    IRS2_TBlockPointer<IRS2_CRain> m_poRain;
    IRS2_TBlockPointer<IRS2_CSnow> m_poSnow;
    int m_bTutorialMode = 0;
    std::unique_ptr<IRS2_CTutorialMission, void (*)(IRS2_CTutorialMission*)> m_poTutorialMission{nullptr, IRS2_fnDeleteTutorialMission};
    IRS2_CSprintList m_oSprintList;
    IRS2_CClassificationTable m_oClassificationTable;
};

// The generator a draw of the race's pieces takes: the race's own, or the program-wide one for a
// piece used without a race.
inline CRandomUnique& IRS2_fnGetRaceRandom(const IRS2_CAbstractRace* _poRace)
{
    return _poRace ? *_poRace->m_fn_poGetRandom() : *fn_poGetRandom();
}

