// The headless race harness.
#include "RaceHarness.h"

#include "DatabaseText.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "race/common/FixedStepSignal.h"
#include "race/server/SoundEvents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

// Loads a fixture folder into a database of its own, then answers the global requests for the
// database and the game mode. It must stand before a race or rider is built that asks for either.
CFixtureGame::CFixtureGame(const std::string& _strFolder) : m_oDatabase(nullptr)
{
    std::string strError;
    // A failed read marks the test as failed but does not stop it, so later errors may merely
    // follow from this one.
    EXPECT_TRUE(Vzdb_fnReadFolder(std::string(RACE_FIXTURES_DIR) + "/" + _strFolder, m_oDatabase, &strError)) << strError;
    m_oDatabaseSlot.m_fn_vSetDelegate(this, &CFixtureGame::m_fn_poAnswerDatabase);
    Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabaseSlot);
    m_oGameModeSlot.m_fn_vSetDelegate(this, &CFixtureGame::m_fn_iAnswerGameMode);
    Reg_fnConnect(fn_poEvent_GetGameMode(), &m_oGameModeSlot);
}

CTestRoute fnTestRoute(float _fLength, float _fGradient)
{
    CTestRoute oRoute;
    oRoute.m_fLength = _fLength;
    // A gradient of zero leaves the slope list empty; another value makes one slope over the whole
    // length.
    if (_fGradient != 0.0f)
        oRoute.m_vecSlopes = {{_fLength, _fGradient}};
    oRoute.m_vecSprints = {{"finish_flatstage", "", _fLength}};
    return oRoute;
}

// The length is the sum of the slopes, so the finish lies at the end of the last one: slopes of
// 1000 and 500 put it at 1500.
CTestRoute fnProfileRoute(const std::vector<CTestRouteSlope>& _vecSlopes)
{
    float fLength = 0.0f;
    for (const CTestRouteSlope& roSlope : _vecSlopes)
        fLength += roSlope.m_fLength;
    CTestRoute oRoute = fnTestRoute(fLength);
    oRoute.m_vecSlopes = _vecSlopes;
    return oRoute;
}

CTestCourse fnBuildCourse(const CTestRoute& _roRoute)
{
    CTestCourse oCourse;
    oCourse.m_spStage = StageTestkit_fnBuildStage(_roRoute);
    // The spline is made from the stage, so the stage comes first, and the course keeps both.
    oCourse.m_poSpline = std::make_unique<CRaceSpline>(*oCourse.m_spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    return oCourse;
}

namespace {

IRS2_SRaceParts fnParts(IRS2_CAbstractCyclistManager* _poManager, int _iRaceKind)
{
    IRS2_SRaceParts oParts;
    oParts.m_iRaceKind = _iRaceKind;
    oParts.m_poCyclistManager = _poManager;
    return oParts;
}

} // namespace

// The race kind and the rider manager go to the base class as parts. Packets are optional, so a
// test that does not look at network writes can leave them out.
CTestRace::CTestRace(const IRS2_SRaceArguments& _roArguments, bool _bWithPackets, IRS2_CAbstractCyclistManager* _poManager,
                     int _iRaceKind)
    : IRS2_CAbstractRace(_roArguments, fnParts(_poManager, _iRaceKind))
{
    // As the normal race does at the end of its construction.
    m_iOptionFlag = _roArguments.m_iOptionFlag;
    if (_bWithPackets)
    {
        auto fnMake = [this](int _iPacketID) {
            auto spPacket = IRS2_fnNewInBlock<CTestPacket>(m_fn_roGetMemoryBlock(), &m_fn_roGetMemoryBlock(), _iPacketID, &m_vecWrites);
            // The plain pointer is noted before ownership moves on, so tests can still reach the
            // packet by its id. All four packets log into the same m_vecWrites.
            m_apoPackets[_iPacketID] = spPacket.get();
            return IRS2_TBlockPointer<NetActor>(std::move(spPacket));
        };
        auto spCyclistInfos = fnMake(HARNESS_PACKET_CYCLIST_INFOS);
        auto spPosition = fnMake(HARNESS_PACKET_POSITION);
        auto spPositionAndWeather = fnMake(HARNESS_PACKET_POSITION_AND_WEATHER);
        auto spCamera = fnMake(HARNESS_PACKET_CAMERA);
        m_fn_vSetPackets(std::move(spCyclistInfos), std::move(spPosition), std::move(spPositionAndWeather), std::move(spCamera));
    }
    // The zone table is built only when a spline is set, so a race can also be made without one.
    if (IRS2_CSplineActor::s_poSpline)
        m_fn_vBuildZoneTable();
}

void CTestRace::m_fn_vUpdate(float _fDt)
{
    // The step is noted before the running mode is checked, so m_vecUpdates also shows steps that
    // came while the race stood still.
    m_vecUpdates.push_back(_fDt);
    if (m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Running)
        return;
    m_fRaceClock += _fDt;
    m_fn_poGetWind()->m_fn_vUpdate(_fDt);
    m_fn_poGetRain()->m_fn_vUpdate(_fDt);
    m_fn_poGetSnow()->m_fn_vUpdate(_fDt);
    // Cleared before the draft factors are updated, so that they do not rest on relative positions
    // kept from the step before.
    m_fn_poGetActorTable()->m_fn_vClearRelativePositionCache();
    IRS2_CSplineActor::s_fn_vUpdateAllDraftFactors(_fDt);
}

void CTestRace::m_fn_vSetCheckpoints(const std::vector<std::pair<float, int>>& _vecCheckpoints)
{
    IRS2_CSprintList& roList = m_fn_roGetSprintList();
    const int iNumCheckpoints = static_cast<int>(_vecCheckpoints.size());
    roList.m_fn_vSetNumSprints(iNumCheckpoints);
    for (int i = 0; i < iNumCheckpoints; ++i)
    {
        IRS2_CSprint* poSprint = roList.m_fn_poSetSprint(i, _vecCheckpoints[i].first, _vecCheckpoints[i].second);
        // Only the last pair gets true as the first argument: with three checkpoints, that is i =
        // 2. The finish therefore has to be given last.
        poSprint->m_fn_vSetSprintZoneLengthForTimeGap(i + 1 == iNumCheckpoints, m_iStageRuleType, m_fn_fGetStageTimeGap());
        poSprint->m_fn_vResetBonusValues();
    }
    // The total is computed after the loop, once every checkpoint has its place and its bonus
    // values.
    roList.m_fn_vComputeTotalMountainPoints();
}

void CTestRace::m_fn_vAddSoundEvents()
{
    m_fn_vSetSoundEvents(IRS2_fnNewInBlock<IRS2_CSoundEvents>(m_fn_roGetMemoryBlock()));
}

// Rider and physio share an index, and ids run from 100 upwards. Numbering starts again on each
// call, so one call per manager keeps the ids unique.
void CTestCyclistManager::m_fn_vPopulate(IRS2_CAbstractRace* _poRace, int _iNumCyclists)
{
    for (int i = 0; i < _iNumCyclists; ++i)
    {
        m_vecCyclists.push_back(std::make_unique<IRS2_CNormalCyclist>());
        m_vecPhysios.push_back(std::make_unique<CyclistNormalPhysio>());
        IRS2_CNormalCyclist& roRider = *m_vecCyclists.back();
        // The reset comes first so that it cannot undo the id and the race set below.
        roRider.m_fn_vReset();
        roRider.m_fn_roGetIdentity().m_iID = 100 + i; // the fixture database holds no riders
        roRider.m_fn_vAttach(_poRace, m_vecPhysios.back().get());
        // Every rider gets the same values, so a difference between two riders comes from what the
        // test did to them.
        m_vecPhysios.back()->m_fn_vInit(60.0f, 60.0f, 70.0f, 60.0f, 70.0f, 1.0f);
    }
}

IRS2_CAbstractCyclist* CTestCyclistManager::m_fn_poGetCyclist(int _iIndex)
{
    // A negative index or one past the end gives null.
    return _iIndex >= 0 && _iIndex < m_fn_iGetNumCyclists() ? m_vecCyclists[static_cast<std::size_t>(_iIndex)].get() : nullptr;
}

AbstractCyclistPhysio* CTestCyclistManager::m_fn_poGetPhysio(int _iIndex)
{
    return _iIndex >= 0 && _iIndex < m_fn_iGetNumCyclists() ? m_vecPhysios[static_cast<std::size_t>(_iIndex)].get() : nullptr;
}

IRS2_CPeloton& CTestCyclistManager::m_fn_roAddGroup(const std::vector<int>& _vecRiders, int _iGroupDistance)
{
    // Groups are held by pointer, so a reference returned earlier stays valid when more groups are
    // added.
    m_vecGroups.push_back(std::make_unique<IRS2_CPeloton>());
    IRS2_CPeloton& roGroup = *m_vecGroups.back();
    for (const int i : _vecRiders)
        roGroup.m_fn_vAddCyclist(&m_fn_roRider(i));
    // A second pass, so the group already holds all its riders when the first of them is told
    // about it.
    for (const int i : _vecRiders)
        m_fn_roRider(i).m_fn_vSetGroup(&roGroup, _iGroupDistance, 0);
    return roGroup;
}

// A route that is passed in wins over the length. The game is set up before the race, and the
// riders come last because they are attached to the race.
CTestField::CTestField(int _iNumCyclists, float _fLength, int _iStageID, const std::string& _strFolder, int _iRaceKind,
                       const CTestRoute* _poRoute)
    : m_oGame(_strFolder), m_oCourse(fnBuildCourse(_poRoute ? *_poRoute : fnTestRoute(_fLength)))
{
    m_poRace = std::make_unique<CTestRace>(fnRaceArguments(_iStageID, m_oCourse.m_poSpline.get()), true, &m_oManager, _iRaceKind);
    m_oManager.m_fn_vPopulate(m_poRace.get(), _iNumCyclists);
}

// Sounds are kept from construction on; those sent earlier are not seen.
CSoundRecorder::CSoundRecorder()
{
    m_oSlot.m_fn_vSetDelegate(this, &CSoundRecorder::m_fn_iRecord);
    Reg_fnConnect(SendSoundEventSignal(), &m_oSlot);
}

void fnConnectClients(IRS2_CAbstractRace& _roRace, int _iNumClients)
{
    // There are four names, so _iNumClients may be at most 4.
    static const char* const s_aszLogins[] = {"anna", "bruno", "carla", "dario"};
    for (int i = 0; i < _iNumClients; ++i)
    {
        const std::string strLogin = s_aszLogins[i];
        // Each client is told apart by its port, and its first message is the login with the
        // closing zero: "anna" goes out as 5 bytes.
        _roRace.m_fn_iOnReceive("127.0.0.1", 45000 + i, reinterpret_cast<const std::uint8_t*>(strLogin.c_str()),
                                static_cast<int>(strLogin.size() + 1));
    }
    EXPECT_EQ(_roRace.m_fn_iGetNumClients(), _iNumClients);
}

// Only the spline and the stage are filled in; a test changes other fields before it builds the
// race. The spline stays the caller's.
IRS2_SRaceArguments fnRaceArguments(int _iStageID, CRaceSpline* _poSpline)
{
    IRS2_SRaceArguments oArguments;
    oArguments.m_poSpline = _poSpline;
    oArguments.m_iStageID = _iStageID;
    return oArguments;
}

// Fires the global step signal directly, so time moves only by the steps asked for: 50 of 0.1 make
// 5 seconds.
void fnRunFixedSteps(int _iNumSteps, float _fDt)
{
    for (int i = 0; i < _iNumSteps; ++i)
        RegFire1(GFOnFixedStep2(), _fDt);
}

int fnCountOpenSockets()
{
    int iCount = 0;
    // Linux lists a process's open descriptors in this folder as links, and a socket's link begins
    // with "socket:".
    for (const auto& roEntry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code oError;
        // The error code form does not throw, so a descriptor that closes during the listing is
        // merely left out.
        const std::filesystem::path oTarget = std::filesystem::read_symlink(roEntry.path(), oError);
        if (!oError && oTarget.string().rfind("socket:", 0) == 0)
            ++iCount;
    }
    return iCount;
}
