// The headless race harness.
#include "RaceHarness.h"

#include "DatabaseText.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "race/common/FixedStepSignal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

CFixtureGame::CFixtureGame(const std::string& _strFolder) : m_oDatabase(nullptr)
{
    std::string strError;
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
    if (_fGradient != 0.0f)
        oRoute.m_vecSlopes = {{_fLength, _fGradient}};
    oRoute.m_vecSprints = {{"finish_flatstage", "", _fLength}};
    return oRoute;
}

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
    oCourse.m_poSpline = std::make_unique<CRaceSpline>(*oCourse.m_spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    return oCourse;
}

CTestRace::CTestRace(const IRS2_SRaceArguments& _roArguments, bool _bWithPackets)
    : IRS2_CAbstractRace(_roArguments, IRS2_SRaceParts{})
{
    if (_bWithPackets)
    {
        auto fnMake = [this](int _iPacketID) {
            auto spPacket = IRS2_fnNewInBlock<CTestPacket>(m_fn_roGetMemoryBlock(), _iPacketID, &m_vecWrites);
            m_apoPackets[_iPacketID] = spPacket.get();
            return IRS2_TBlockPointer<NetActor>(std::move(spPacket));
        };
        auto spCyclistInfos = fnMake(HARNESS_PACKET_CYCLIST_INFOS);
        auto spPosition = fnMake(HARNESS_PACKET_POSITION);
        auto spPositionAndWeather = fnMake(HARNESS_PACKET_POSITION_AND_WEATHER);
        auto spCamera = fnMake(HARNESS_PACKET_CAMERA);
        m_fn_vSetPackets(std::move(spCyclistInfos), std::move(spPosition), std::move(spPositionAndWeather), std::move(spCamera));
    }
    if (IRS2_CSplineActor::s_poSpline)
        m_fn_vBuildZoneTable();
}

void CTestRace::m_fn_vUpdate(float _fDt)
{
    m_vecUpdates.push_back(_fDt);
    if (m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Running)
        return;
    m_fRaceClock += _fDt;
    m_fn_poGetWind()->m_fn_vUpdate(_fDt);
    m_fn_poGetRain()->m_fn_vUpdate(_fDt);
    m_fn_poGetSnow()->m_fn_vUpdate(_fDt);
    m_fn_poGetActorTable()->m_fn_vClearRelativePositionCache();
    IRS2_CSplineActor::s_fn_vUpdateAllDraftFactors(_fDt);
}

IRS2_SRaceArguments fnRaceArguments(int _iStageID, CRaceSpline* _poSpline)
{
    IRS2_SRaceArguments oArguments;
    oArguments.m_poSpline = _poSpline;
    oArguments.m_iStageID = _iStageID;
    return oArguments;
}

void fnRunFixedSteps(int _iNumSteps, float _fDt)
{
    for (int i = 0; i < _iNumSteps; ++i)
        RegFire1(GFOnFixedStep2(), _fDt);
}

int fnCountOpenSockets()
{
    int iCount = 0;
    for (const auto& roEntry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code oError;
        const std::filesystem::path oTarget = std::filesystem::read_symlink(roEntry.path(), oError);
        if (!oError && oTarget.string().rfind("socket:", 0) == 0)
            ++iCount;
    }
    return iCount;
}
