// The road race: construction, the running modes, the racing tick, the time limits, the rear
// of the race, the finish camera and the clock that slows down near the finish.
#include "race/server/kinds/NormalRace.h"

#include "services/ResourceManager.h"
#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "services/GameSwitches.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/cyclist/CyclistNormalPhysio.h"
#include "race/server/field/Peloton.h"
#include "race/server/events/SoundEvents.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int GAME_MODE_TUTORIAL = 6;
// The start picture the race client shows, and where it is drawn on the screen.
constexpr const char* NORMAL_RACE_START_PICTURE = "startscreenshot2.tga";
constexpr int FOLDER_KIND_TEMP = 13;
// The rear vehicles start this far along and move at most this fast.
constexpr float TAIL_START_POSITION = 10.0f;
constexpr float TAIL_MAX_SPEED = 16.666668f;
constexpr float TAIL_BEHIND_LAST = 250.0f;
constexpr float TAIL_AHEAD_OF_WAITING = 50.0f;
// Group commentary: a group this big behind the main one, at most once in this time.
constexpr int COMMENTARY_GROUP_SIZE = 10;
constexpr float COMMENTARY_PERIOD = 180.0f;
// The slow motion of the finish.
constexpr float SLOW_MOTION_DISTANCE = 300.0f;
constexpr int SLOW_MOTION_TENTH_RIDER = 9;
// The finish camera looks at a head this close to the line.
constexpr float FINISH_CAMERA_DISTANCE = 50.0f;

float fnRatio(float _fValue, float _fMin, float _fMax)
{
    return Math_fnGetRatio(_fValue, _fMin, _fMax);
}

} // namespace

IRS2_SRaceParts IRS2_CNormalRace::s_fn_oParts(IRS2_CNormalRace* _poRace)
{
    IRS2_SRaceParts oParts;
    oParts.m_iRaceKind = IRS2_eRaceKind_Normal;
    oParts.m_poCyclistManager = &_poRace->m_oCyclistManager;
    oParts.m_poTeamManager = &_poRace->m_oTeamManager;
    oParts.m_poMotorbikeManager = &_poRace->m_oBikeManager;
    oParts.m_poCarManager = &_poRace->m_oCarManager;
    return oParts;
}

IRS2_CNormalRace::IRS2_CNormalRace(const IRS2_SRaceArguments& _roArguments)
    : IRS2_CAbstractRace(_roArguments, s_fn_oParts(this)),
      m_oCyclistManager(this),
      m_oBikeManager(this, &m_oCyclistManager),
      m_oCarManager(this, &m_oCyclistManager),
      m_oVehiculeRandom(m_fn_poGetRandom()->m_fn_iGetSeed())
{
    m_oBikeManager.m_fn_vSetPlacementRandom(&m_oVehiculeRandom);
    m_oCarManager.m_fn_vSetPlacementRandom(&m_oVehiculeRandom);
    // In a classic every leader type has a finder entry of its own.
    if (m_fn_iGetRaceRuleType() == eAIRuleType_Race_Classic)
        for (int i = 0; i < s_iNumLeaderTypes; ++i)
            m_aiLeaderFinderCount[i] = 5;

    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    int iNumSupplies = poDatabase ? poDatabase->Join(STA_stage_gene_i_ravitos)->iGet(EROW_Key, m_fn_iGetStageID()) : 0;
    if (!VZ_CHECK(iNumSupplies >= 0, "bad number of ravitos"))
        iNumSupplies = 0;
    for (int i = 0; i < IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS; ++i)
        m_oCyclistManager.m_fn_poGetNormalPhysio(i)->m_fn_vSetNumSupplies(iNumSupplies);

    Log_fnPrintf("[server] init cyclists...\n");
    m_fn_vInitCyclistsAndTeams();
    Log_fnPrintf("[server] init cyclists done.\n");
    m_iRememberedTailPlace = m_oCyclistManager.m_fn_iGetNumCyclists() - 1;

    if (m_fn_iIsSimulationOnly())
    {
        m_fn_vWriteCharacteristicsLog();
        m_fn_vResolveWithoutView();
        return;
    }

    Log_fnPrintf("[server] init packets...\n");
    m_fn_vBuildPackets();
    Log_fnPrintf("[server] init packets done.\n");

    m_iTickCount = 0;
    m_fFivePeriodCounter = 0.0f;
    if (IRS2_CSplineActorTable* poTable = m_fn_poGetActorTable())
        poTable->m_fn_vClearRelativePositionCache();

    Log_fnPrintf("[server] init sound events...\n");
    m_fn_vSetSoundEvents(IRS2_fnNewInBlock<IRS2_CSoundEvents>(m_fn_roGetMemoryBlock(), this, &m_oCyclistManager));
    Log_fnPrintf("[server] init sound events done.\n");

    m_fn_vBuildZoneTable();
    Log_fnPrintf("[server] init spline infos done.\n");

    Log_fnPrintf("[server] init strategies...\n");
    Log_fnPrintf("[server] \t* leader finder infos\n");
    Log_fnPrintf("[server] \t* compute strategies (stages)\n");
    m_poStrategy = IRS2_fnNewStrategy(*this);
    if (m_poStrategy)
        m_poStrategy->m_fn_vSetUp();
    Log_fnPrintf("[server] \t* compute strategies (races)\n");
    if (m_poStrategy)
        m_poStrategy->m_fn_vSetUpStageRace();
    Log_fnPrintf("[server] init strategies done.\n");

    if (m_fn_iGetRaceRuleType() == eAIRuleType_Race_Tour && m_fn_iGetPerCyclistSetup() == 0)
        for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
            m_oCyclistManager.m_fn_poGetManagedCyclist(i)->m_fn_vApplyDayFeelings();
    if (m_fn_iGetGameMode() != GAME_MODE_TUTORIAL)
        m_fn_vDrawContendersForm();

    Log_fnPrintf("[server] init positions...\n");
    if (IRS2_CSplineActor::s_poSpline)
        m_oCyclistManager.m_fn_vPlaceOnStartGrid(*IRS2_CSplineActor::s_poSpline);
    // The teams' rosters in the order of the grid.
    m_oTeamManager.m_fn_vAssignCyclists(&m_oCyclistManager);
    m_oBikeManager.m_fn_vInit();
    m_oCarManager.m_fn_vInit();
    Log_fnPrintf("[server] init positions done.\n");

    m_oFallGenerator.m_fn_vInit(this);
    m_oFlatTireGenerator.m_fn_vInit(this);
    m_iOptionFlag = _roArguments.m_iOptionFlag;

    if (m_fn_iGetGameMode() == GAME_MODE_TUTORIAL)
    {
        Log_fnPrintf("[server] init tutorial mission...\n");
        m_fn_vStartTutorialMission(m_fn_strGetTutorialMissionName().c_str());
        Log_fnPrintf("[server] init tutorial mission done.\n");
    }
    else
        m_fn_vInitWeatherPreferences();

    // The race still waits: this frame only arms the start countdown and ages the events.
    m_fn_vOnFrame(1.0f);
    Log_fnPrintf("[server] server created!\n");
}

IRS2_CNormalRace::~IRS2_CNormalRace()
{
    Log_fnPrintf("[server] destroy server!\n");
    m_oTeamManager.m_fn_vClear();
    m_oCyclistManager.m_fn_vInit();
    Log_fnPrintf("\tok!\n");
    m_poStrategy.reset();
}

int IRS2_CNormalRace::m_fn_iGetGameMode() const
{
    return RegFire0(fn_poEvent_GetGameMode());
}

std::string IRS2_CNormalRace::m_fn_strGetTutorialMissionName() const
{
    // The local database's current slot names the mission.
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    if (!VZ_CHECK(poLocal && poLocal->GetTable(GAM_current_settings) && poLocal->GetTable(GAM_slot),
                  "no local database with the current tutorial mission"))
        return std::string();
    DBS_CAccessor* poCurrent = poLocal->Join(GAM_current_settings_fkIDslot);
    if (!VZ_CHECK(poCurrent->GetNumRows() > 0, "no current tutorial mission"))
        return std::string();
    const int iSlot = poCurrent->iGet(EROW_Index, 0);
    DBS_CAccessor* poName = poLocal->Join(GAM_slot_gene_sz_name);
    const char* szName = poName->IsKey(iSlot) ? poName->szGet(EROW_Key, iSlot) : nullptr;
    return szName ? szName : "";
}

// --- Update ----------------------------------------------------------------------------------------

// The race frame: how a road race moves on by one frame, and what each step may read.
//
// A frame comes from the framework's fixed step (m_fn_iOnFixedStep) or from a headless driver
// that calls m_fn_vOnFrame itself (the session's live race, the tests). m_fn_vOnFrame updates
// the race by the frame's time times the speed factor, then sends the packets and ages the
// event stack by the frame's own time, then flushes the events.
//
//   1. The race clock moves by the frame's time scaled by the time scale (the clock slows down
//      near the finish); the random draw is renewed every 50 to 100 seconds of race.
//   2. The running mode decides: Waiting holds the start countdown; Stopping counts down, then
//      the race is Stopped, ended (the standings and checkpoints it leaves) and the riders'
//      recuperation written; Stopped does nothing. Running goes on.
//   3. During the start countdown the riders wait on the line; when it ends the start message
//      is fired (ShowRaceMessage).
//   4. The racing tick, in this order, each step reading what the steps before it left:
//      a. the relative positions forgotten, the riders sorted by position: every later step
//         reads this order;
//      b. the time limits (once the first rider is home), the head's passage recorded;
//      c. the road groups formed from that order; falls and flat tyres drawn;
//      d. the neighbour pass (who rides beside, behind and ahead of whom), the commentary of
//         the groups and the sound events;
//      e. the draft factors from the neighbours, the tail of the race;
//      f. the team clocks and the team work (relays, the leaders' helpers), which read groups
//         and neighbours;
//      g. the riders' update: each one's orders (the tactics' order controllers and the road
//         race's strategy act here), forces and motion, reading all of the above;
//      h. the end detected (every rider home or out: Stopping), the camera, the checkpoints
//         updated (the crossings of this frame recorded), the weather, the tutorial mission.
//
// The tactics plug in through the factories they register (IRS2_fnRegisterTactics); without
// them races get no strategy and riders the plain controllers.
void IRS2_CNormalRace::m_fn_vUpdate(float _fDt)
{
    if (_fDt == 0.0f)
        return;
    const float fScaledDt = _fDt * m_fn_fGetTimeScale();
    if (m_fDrawCountdown < 0.0f)
    {
        CRandomUnique* poRandom = m_fn_poGetRandom();
        m_fDrawCountdown = poRandom->m_fn_fGetFloatRange(50.0f, 100.0f);
        m_fRandomDraw = poRandom->m_fn_fGetFloatRange(0.0f, 1.0f);
    }
    m_fDrawCountdown -= fScaledDt;
    m_fRaceClock += fScaledDt;

    switch (m_fn_eGetRunningMode())
    {
    case InRaceServer_C_eRunningMode_Stopping:
        if (m_fStoppingCountdown > 0.0f)
            m_fStoppingCountdown -= fScaledDt;
        else
        {
            m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
            m_fn_vRaceEnd();
            m_fn_vWriteRecuperation(true);
        }
        return;
    case InRaceServer_C_eRunningMode_Waiting:
        m_fStartCountdown = m_fn_iGetGameMode() == GAME_MODE_TUTORIAL ? s_fTutorialStartCountdown : s_fStartCountdown;
        return;
    case InRaceServer_C_eRunningMode_Stopped:
        return;
    default:
        break;
    }

    if (m_fStartCountdown > 0.0f)
    {
        for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
            poCyclist->m_fn_vSetStartTime(m_fRaceClock);
            poCyclist->m_fn_vSetProperty(ePropertyType_InactionTime, m_fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 30.0f));
        }
        m_fStartCountdown -= fScaledDt;
        m_fTailPosition = TAIL_START_POSITION;
        if (m_fStartCountdown <= 0.0f)
        {
            const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
            const std::string strPath =
                (poResources ? poResources->m_fn_strGetFolderPath(FOLDER_KIND_TEMP) : std::string("Temp/")) + NORMAL_RACE_START_PICTURE;
            RegFire4(fn_poEvent_ShowRaceMessage(), 10.0f, 0.0f, 5.0f, strPath.c_str());
        }
        return;
    }
    m_fn_vRacingTick(_fDt, fScaledDt);
}

void IRS2_CNormalRace::m_fn_vRacingTick(float _fDt, float _fScaledDt)
{
    m_fn_poGetActorTable()->m_fn_vClearRelativePositionCache();
    m_oCyclistManager.m_fn_vSort(eSortCriterium_Position, 0);
    m_fn_vUpdateTimeLimits(_fScaledDt);
    m_fn_vRecordHeadPassage();
    m_oCyclistManager.m_fn_iFormGroups(_fScaledDt);
    m_oFallGenerator.m_fn_vUpdate(_fScaledDt);
    m_oFlatTireGenerator.m_fn_vUpdate(_fScaledDt);
    m_fn_vNeighbourPass();
    m_fn_vGroupCommentary();
    if (IRS2_CSoundEvents* poSounds = m_fn_poGetSoundEvents())
        poSounds->m_fn_vUpdate(_fDt);
    IRS2_CSplineActor::s_fn_vUpdateAllDraftFactors(_fScaledDt);
    m_fn_vUpdateTail(_fScaledDt);
    for (auto& rafClocks : m_aafTeamClock)
        for (float& rfClock : rafClocks)
            rfClock += _fScaledDt;
    m_fn_vTeamWork(_fScaledDt);
    m_oCyclistManager.m_fn_vUpdate(_fScaledDt);
    m_oBikeManager.m_fn_vUpdate(_fScaledDt);
    m_oCarManager.m_fn_vUpdate(_fScaledDt);
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        const IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        const int iIndex = poCyclist->m_fn_iGetRaceIndex();
        if (iIndex >= 0 && iIndex < IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS)
            m_aiLastGroupDistance[iIndex] = poCyclist->m_fn_iGetGroupDistance();
    }
    m_fn_vDetectEnd();
    m_fn_vCameraShotExchange();
    m_fn_roGetSprintList().m_fn_vUpdate();
    m_fn_vUpdateFinishCamera();
    ++m_iTickCount;
    m_fn_poGetWind()->m_fn_vUpdate(_fScaledDt);
    m_fn_poGetRain()->m_fn_vUpdate(_fScaledDt);
    m_fn_poGetSnow()->m_fn_vUpdate(_fScaledDt);
    m_fn_vUpdateTutorialMission(_fDt);
}

// --- Time limits -----------------------------------------------------------------------------------

void IRS2_CNormalRace::m_fn_vUpdateTimeLimits(float _fScaledDt)
{
    const int iNumCheckpoints = m_fn_iGetNumCheckpoints();
    const IRS2_CSprint* poArrival = iNumCheckpoints > 0 ? m_fn_roGetSprintList().m_fn_poGetSprint(iNumCheckpoints - 1) : nullptr;
    if (!poArrival || poArrival->m_fn_iGetNumCyclistRecorded() < 1)
        return;
    if (m_iLimitsComputed)
    {
        m_fWideTimeLimit -= 10.0f * _fScaledDt;
        return;
    }
    m_fn_vComputeTimeLimits(poArrival->m_fn_iGetTime(0));
}

void IRS2_CNormalRace::m_fn_vComputeTimeLimits(int _iWinnerTime)
{
    if (!VZ_CHECK(_iWinnerTime > 0, "RaceNormal: bad racelength, no timedelays computed"))
        return;
    m_iLimitsComputed = 1;
    const float h = static_cast<float>(_iWinnerTime) / 3600000.0f;
    const float L = (m_fn_fGetEndOfRace() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition()) / 0.1f / 1000.0f;
    const float v = L / h;
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    const int iRelief = poDatabase ? poDatabase->Join(STA_stage_fkIDrelief)->iGet(EROW_Key, m_fn_iGetStageID()) : 0;
    struct SBounds
    {
        int m_iRelief;
        float m_fLowSpeed, m_fHighSpeed, m_fLowPercent, m_fHighPercent;
    };
    static const SBounds s_aoBounds[] = {{1, 34.0f, 48.0f, 5.0f, 13.0f}, {2, 31.0f, 42.0f, 8.0f, 20.0f}, {4, 26.0f, 38.0f, 9.0f, 22.0f}};
    float p = 0.0f;
    for (const SBounds& roBounds : s_aoBounds)
        if (roBounds.m_iRelief == iRelief)
            p = Math_fnInterpolate(fnRatio(v, roBounds.m_fLowSpeed, roBounds.m_fHighSpeed), roBounds.m_fLowPercent, roBounds.m_fHighPercent);
    auto fnLimit = [&](float _fExtra) { return (p + _fExtra) * 0.01f * h * 3600.0f; };
    if (m_fn_iGetRaceRuleType() == eAIRuleType_Race_Classic)
        m_fWideTimeLimit = fnLimit(0.0f);
    else
    {
        m_fEliminationTimeLimit = fnLimit(0.0f);
        m_fWideTimeLimit = fnLimit(8.0f);
    }
}

float IRS2_CNormalRace::m_fn_fGetEndOfRace() const
{
    return IRS2_CSplineActor::s_poSpline ? IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() : 0.0f;
}

// --- Per tick ---------------------------------------------------------------------------------------

void IRS2_CNormalRace::m_fn_vRecordHeadPassage()
{
    CRaceSpline* poSpline = IRS2_CSplineActor::s_poSpline;
    IRS2_CAbstractCyclist* poHead = m_oCyclistManager.m_fn_iGetNumCyclists() > 0 ? m_oCyclistManager.m_fn_poGetSortedCyclist(0) : nullptr;
    if (!poSpline || !poHead)
        return;
    // Only forward: the row is a line from the last filled place to the head.
    const float fPosition = poHead->m_fn_fGetSplinePosition();
    if (!(fPosition > m_fLastPassagePosition) || fPosition < 0.0f || !(fPosition < poSpline->fnGetLength()))
        return;
    poSpline->fnFillRowLinear(1, fPosition, m_fRaceClock);
    m_fLastPassagePosition = fPosition;
}

void IRS2_CNormalRace::m_fn_vNeighbourPass()
{
    m_oCyclistManager.m_fn_vFindNeighboursInGroups(&m_fn_roGetLeftEdge(), &m_fn_roGetRightEdge());
}

void IRS2_CNormalRace::m_fn_vGroupCommentary()
{
    const int iNumGroups = m_oCyclistManager.m_fn_iGetNumGroups();
    if (iNumGroups <= 0)
        return;
    const int iMain = std::clamp(m_oCyclistManager.m_fn_poGetGroup(0)->m_iPlaceToPeloton, 0, iNumGroups - 1);
    IRS2_CPeloton* poMain = m_oCyclistManager.m_fn_poGetGroup(iMain);
    const IRS2_CAbstractCyclist* poLast = poMain->m_fn_poGetLast();
    if (!poLast)
        return;
    const int g = poLast->m_fn_iGetPlace();
    if (g == m_iRememberedTailPlace)
        return;
    IRS2_CPeloton* poNext = iMain + 1 < iNumGroups ? m_oCyclistManager.m_fn_poGetGroup(iMain + 1) : nullptr;
    const bool bQuiet = m_fRaceClock - m_fLastGroupCommentaryTime < COMMENTARY_PERIOD;
    bool bFound = false;
    if (poNext && poNext->m_iNumLeaders > 0 && poNext->m_fn_iGetNumCyclists() >= COMMENTARY_GROUP_SIZE)
        for (int i = 0; i < poNext->m_fn_iGetNumCyclists(); ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = poNext->m_fn_poGetCyclist(i);
            const int iIndex = poCyclist->m_fn_iGetRaceIndex();
            if (!poCyclist->m_fn_bHasProperty10Flag() || iIndex < 0 || iIndex >= IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS ||
                m_aiLastGroupDistance[iIndex] < 0)
                continue;
            bFound = true;
            if (poNext->m_fn_iGetNumCyclists() > COMMENTARY_GROUP_SIZE &&
                m_fRaceClock - m_fLastGroupCommentaryTime >= COMMENTARY_PERIOD)
            {
                m_fn_vSendSoundEvent(60, 0, poCyclist->m_fn_iGetID());
                m_fLastGroupCommentaryTime = m_fRaceClock;
            }
        }
    if (!bFound && poNext && poNext->m_fn_iGetNumCyclists() >= COMMENTARY_GROUP_SIZE && !bQuiet)
    {
        m_fn_vSendSoundEvent(iMain < iNumGroups - 1 ? 59 : 58, 0, 0);
        m_fLastGroupCommentaryTime = m_fRaceClock;
    }
    m_iRememberedTailPlace = g;
}

void IRS2_CNormalRace::m_fn_vUpdateTail(float _fScaledDt)
{
    for (int i = m_oCyclistManager.m_fn_iGetNumCyclists() - 1; i >= 0; --i)
    {
        const IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetSortedCyclist(i);
        const int eRole = poCyclist->m_fn_eGetRole();
        if (eRole == eAI_Role_TBB)
            continue;
        const bool bWaiting = eRole == eAI_Role_WFB || eRole == eAI_Role_FRWFB || eRole == eAI_Role_FLWFB;
        m_fTailTarget = poCyclist->m_fn_fGetSplinePosition() + (bWaiting ? TAIL_AHEAD_OF_WAITING : -TAIL_BEHIND_LAST);
        break;
    }
    const float fSpeed = std::clamp(_fScaledDt > 0.0f ? (m_fTailTarget - m_fTailPosition) / _fScaledDt : 0.0f, 0.0f, TAIL_MAX_SPEED);
    m_fTailPosition += fSpeed * _fScaledDt;
}

void IRS2_CNormalRace::m_fn_vDetectEnd()
{
    if (m_oCyclistManager.m_fn_iGetNumActiveCyclists() > 0)
        return;
    m_fStoppingCountdown = s_fStoppingCountdown;
    m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopping);
    const float fFinish = m_fn_fGetEndOfRace();
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        poCyclist->m_fn_bSetRoleWithSlider(poCyclist->m_fn_fGetSplinePosition() > fFinish ? eAI_Role_EndOfRace : eAI_Role_TBB, nullptr,
                                          0.0f, s_fNoLimit, 1.0f);
    }
}

void IRS2_CNormalRace::m_fn_vCameraShotExchange()
{
    // The game keeps its own start-picture result in the column: the race writes only the
    // shot it has to report, once.
    if (m_iCameraShotWritten || Svc_fnGetGameSwitches().m_bNoJournal)
        return;
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (!poDatabase || poDatabase->Join(GAM_config_gene_i_start_picture_saved)->GetNumRows() <= 0)
        return;
    if (poDatabase->Join(GAM_config_gene_i_start_picture_saved)->iGet(EROW_Index, 0) != 0 ||
        poDatabase->Join(GAM_config_gene_i_setting)->iGet(EROW_Index, 0) != 1)
        return;
    poDatabase->Join(GAM_config_gene_i_start_picture_saved)->iSet(EROW_Index, 0, RegFire1(QueryRaceView(), 0));
    m_iCameraShotWritten = 1;
}

void IRS2_CNormalRace::m_fn_vUpdateFinishCamera()
{
    const int n = m_oCyclistManager.m_fn_iGetNumCyclists();
    if (n <= 0 || !IRS2_CSplineActor::s_poSpline)
        return;
    IRS2_CAbstractCyclist* poHead = m_oCyclistManager.m_fn_poGetSortedCyclist(0);
    if (poHead->m_fn_roGetOrderControllers().m_fn_bIsComputerControlled() || m_fn_iIsSimulationOnly())
    {
        const float fFinish = m_fn_fGetEndOfRace();
        const float e = fFinish - poHead->m_fn_fGetSplinePosition();
        if (n > 1 && e > 0.0f && e < FINISH_CAMERA_DISTANCE && !m_apoFinishCameraTarget[0])
        {
            const float fSecond = fFinish - m_oCyclistManager.m_fn_poGetSortedCyclist(1)->m_fn_fGetSplinePosition();
            if (fSecond / Math_fnInterpolate(fnRatio(e, 0.0f, FINISH_CAMERA_DISTANCE), 1.0f, 2.0f) > e)
                m_apoFinishCameraTarget[0] = poHead;
        }
    }
    const int iNumCheckpoints = m_fn_iGetNumCheckpoints();
    const IRS2_CSprint* poArrival = iNumCheckpoints > 0 ? m_fn_roGetSprintList().m_fn_poGetSprint(iNumCheckpoints - 1) : nullptr;
    if (!m_apoFinishCameraTarget[0] && poArrival && poArrival->m_fn_iGetNumCyclistRecorded() > 0)
        m_apoFinishCameraTarget[0] = poArrival->m_fn_poGetCyclist(0);
}

// --- Progress and time scale -----------------------------------------------------------------------

float IRS2_CNormalRace::m_fn_fGetRaceProgress()
{
    if (m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Stopped)
        return 100.0f;
    if (m_oCyclistManager.m_fn_iGetNumActiveCyclists() == 0 && m_iTickCount > 0)
        return 99.0f;
    const int n = m_oCyclistManager.m_fn_iGetNumCyclists();
    if (n <= 0 || !IRS2_CSplineActor::s_poSpline)
        return 0.0f;
    const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    const float fFinish = m_fn_fGetEndOfRace();
    const float fPosition = m_oCyclistManager.m_fn_poGetSortedCyclist(n - 1)->m_fn_fGetSplinePosition();
    float fPercent = 0.0f;
    if (fPosition >= fFinish)
        fPercent = 100.0f;
    else if (fPosition > fStart && fFinish > fStart)
        fPercent = (fPosition - fStart) * 100.0f / (fFinish - fStart);
    return std::clamp(0.99f * fPercent, 0.0f, 99.0f);
}

float IRS2_CNormalRace::m_fn_fGetTimeScale()
{
    if (m_fn_iIsSimulationOnly() || m_fn_fGetStageTimeGap() < 11.0f || !IRS2_CSplineActor::s_poSpline ||
        m_oCyclistManager.m_fn_iGetNumCyclists() <= 0)
        return 1.0f;
    const float fFinish = m_fn_fGetEndOfRace();
    if (m_iSlowMotionArmed)
    {
        const float e = fFinish - m_oCyclistManager.m_fn_poGetSortedCyclist(0)->m_fn_fGetSplinePosition();
        float fTarget = 0.5f;
        if (e > -0.1f && e < 15.0f)
            fTarget = 0.05f;
        else if (e < -1.0f)
            fTarget = 1.0f;
        return m_fn_fSmoothTimeScale(fTarget);
    }
    for (int t = 0; t < m_oTeamManager.m_fn_iGetNumValidTeam(); ++t)
    {
        IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(t);
        IRS2_CAbstractCyclist* poFirst = poTeam ? poTeam->m_fn_poGetCyclist(0) : nullptr;
        if (!poFirst || !poFirst->m_fn_bIsControllable())
            continue;
        for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = poTeam->m_fn_poGetCyclist(i);
            if (!poCyclist)
                return 1.0f;
            const IRS2_CPeloton* poGroup = poCyclist->m_fn_poGetGroup();
            if (!poGroup || poGroup->m_fn_iGetNumCyclists() < 2)
                continue;
            const float e = fFinish - poCyclist->m_fn_fGetSplinePosition();
            const int iTenth = std::min(SLOW_MOTION_TENTH_RIDER, m_oCyclistManager.m_fn_iGetNumCyclists() - 1);
            if (e < SLOW_MOTION_DISTANCE && e > -1.0f &&
                !(m_oCyclistManager.m_fn_poGetSortedCyclist(iTenth)->m_fn_fGetSplinePosition() > fFinish))
            {
                m_iSlowMotionArmed = 1;
                return m_fn_fSmoothTimeScale(0.5f);
            }
            return 1.0f;
        }
    }
    return 1.0f;
}
