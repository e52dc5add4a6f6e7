// The game clock.
#include "framework/TimeManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "framework/ProgressReporter.h"
#include "platform/Clock.h"
#include "signals/FrameworkSignals.h"
#include "signals/SpreadSlots.h"

#include <cfloat>
#include <chrono>
#include <string>
#include <thread>

namespace {

// The space bar: held, the game runs at half speed.
constexpr int s_iSlowMotionKey = 32;
// A frame longer than this (a breakpoint, a load) counts as one default step.
constexpr float s_fLongestFrame = 0.1f;
constexpr unsigned s_uiLimiterSleepMs = 10;
// The limiter gives up waiting on a card that has not completed a frame in this many sleeps
// (one second) and forgets its fences, rather than freeze the program.
constexpr int s_iLimiterMaxSleeps = 100;

class CPlatformClock : public GFClock
{
public:
    double Now() override { return Plat_fnGetSeconds(); }
    void SleepMs(unsigned _uiMilliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(_uiMilliseconds));
    }
};

CPlatformClock g_oPlatformClock;
GFClock* g_poClock = &g_oPlatformClock;
Plat_CGpuDevice* g_poGpuDevice = nullptr;

} // namespace

float GFTimeManager::s_fDefaultStep = 0.02f;
int GFTimeManager::s_iLimiterEnabled = 1;
int GFTimeManager::s_iInFrame = 1;
int GFTimeManager::s_iPause = 0;
int GFTimeManager::s_iDebugMode = 0;
CMutex GFTimeManager::s_oFrameLock;
int GFTimeManager::s_iLastPending = 0;
int GFTimeManager::s_iPeakPending = 0;

GFTimeManager::GFTimeManager() : m_fMinMsPerFrame(FLT_MAX)
{
    m_oIdleSlot.m_fn_vSetDelegate(this, &GFTimeManager::OnIdle);
    m_oEndGameSlot.m_fn_vSetDelegate(this, &GFTimeManager::OnEndGame);
    m_oResetTimerSlot.m_fn_vSetDelegate(this, &GFTimeManager::OnResetTimer);
    m_oKeyUpSlot.m_fn_vSetDelegate(this, &GFTimeManager::OnKeyUp);
    m_oActivateAppSlot.m_fn_vSetDelegate(this, &GFTimeManager::OnActivateApp);
    Reg_fnConnect(GFOnIdle(), &m_oIdleSlot);
    Reg_fnConnect(GFOnKeyUp(), &m_oKeyUpSlot);
    Reg_fnConnect(GFOnActivateApp(), &m_oActivateAppSlot);
    Reg_fnConnect(EndGame(), &m_oEndGameSlot);
    Reg_fnConnect(GFResetTimer(), &m_oResetTimerSlot);
}

GFTimeManager::~GFTimeManager()
{
    ReleaseAllQueries();
    Reg_fnDisconnect(GFOnIdle(), &m_oIdleSlot);
    Reg_fnDisconnect(GFOnKeyUp(), &m_oKeyUpSlot);
    Reg_fnDisconnect(GFOnActivateApp(), &m_oActivateAppSlot);
    Reg_fnDisconnect(EndGame(), &m_oEndGameSlot);
    Reg_fnDisconnect(GFResetTimer(), &m_oResetTimerSlot);
}

void GFTimeManager::SetDefaultStep(float _fStep)
{
    // A step of 0 would never leave the step loop.
    if (VZ_CHECK(_fStep > 0.0f, Basic_fnFormat("TimeManager : step of %g s refused", static_cast<double>(_fStep))))
        s_fDefaultStep = _fStep;
}

void GFTimeManager::SetGpuDevice(Plat_CGpuDevice* _poDevice)
{
    g_poGpuDevice = _poDevice;
}

void GFTimeManager::SetClock(GFClock* _poClock)
{
    g_poClock = _poClock != nullptr ? _poClock : &g_oPlatformClock;
}

// The order of a pass (the frame loop of the game):
//  1. The frame time: the real time since the last pass, times the speed factor, halved while
//     the space bar is held, then smoothed; the first pass (and the first after GFResetTimer)
//     and any frame longer than 0.1 s count as one default step and reset the smoothed time.
//  2. The steps: as many default steps as the accumulated time holds, each firing the step
//     signals (GFOnPausedStep alone while paused); every 10th step sends the statistics. The
//     remainder stays in the accumulator.
//  3. The frame, under the frame lock: its phases in order with the smoothed time (FirePhases:
//     pose, cameras, draw, menus, overlay, present), the limiter's wait, GFOnFrameEnd and a new
//     fence.
//  4. Completed fences are released; the answer is the end flag.
int GFTimeManager::Update()
{
    const double dNow = g_poClock->Now();
    if (m_dLastTime == 0.0)
    {
        m_fFrameTime = s_fDefaultStep;
        m_fSmoothedFrameTime = s_fDefaultStep;
    }
    else
    {
        m_fFrameTime = static_cast<float>(dNow - m_dLastTime) * m_fSpeedFactor;
        if (RegFire1(GFIsKeyDown(), s_iSlowMotionKey) != 0)
            m_fFrameTime *= 0.5f;
        m_fSmoothedFrameTime += (m_fFrameTime - m_fSmoothedFrameTime) * m_fSmoothing;
    }
    if (m_fFrameTime > s_fLongestFrame)
    {
        m_fFrameTime = s_fDefaultStep;
        m_fSmoothedFrameTime = s_fDefaultStep;
    }
    m_dLastTime = dNow;

    float fAccumulator = m_fStepAccumulator + m_fFrameTime;
    while (s_fDefaultStep <= fAccumulator)
    {
        if (++m_iStepCounter == m_iStatsInterval)
        {
            RegFire0(GFOnStatsTick());
            const float fMs = 1.0f / (m_fSpeedFactor / m_fSmoothedFrameTime) * 1000.0f;
            if (m_fMinMsPerFrame > fMs)
                m_fMinMsPerFrame = fMs;
            if (m_fMaxMsPerFrame < fMs)
                m_fMaxMsPerFrame = fMs;
            RegFire2(GFSetStatusText(), 1,
                     Basic_fnFormat("mSPF:%.0f Max:%.0f Min:%.0f", static_cast<double>(fMs),
                                    static_cast<double>(m_fMaxMsPerFrame), static_cast<double>(m_fMinMsPerFrame)));
            UpdateStatusText();
            m_iStepCounter = 0;
        }
        FireStep();
        fAccumulator -= s_fDefaultStep;
    }
    m_fStepAccumulator = fAccumulator;

    s_iInFrame = 1;
    {
        CMutexLock oFrameLock(&s_oFrameLock);
        FirePhases(m_fSmoothedFrameTime, s_iDebugMode != 0);
        LimitFrameOverhead();
        RegFire0(GFOnFrameEnd());
        if (s_iLimiterEnabled != 0)
            IssueQuery();
    }
    if (s_iLimiterEnabled != 0)
        ReleaseCompletedQueries();
    s_iInFrame = 0;
    return m_iEnd;
}

const char* GFTimeManager::GetPhaseName(GFFramePhase _ePhase)
{
    static const char* const s_aszNames[GFFramePhase_Count] = {"pose", "cameras", "draw", "menus", "overlay", "present"};
    return _ePhase >= 0 && _ePhase < GFFramePhase_Count ? s_aszNames[_ePhase] : "";
}

Reg_CEvent<int(float)>* GFTimeManager::GetPhaseSignal(GFFramePhase _ePhase, bool _bDebug)
{
    switch (_ePhase)
    {
    case GFFramePhase_Pose:
        return _bDebug ? GFOnDebugFrame() : GFOnFrame();
    case GFFramePhase_Cameras:
        return _bDebug ? GFOnDebugFrame2() : GFOnFrame2();
    case GFFramePhase_Draw:
        return GFOnFrameDraw();
    case GFFramePhase_Menus:
        return GFOnFrameMenus();
    case GFFramePhase_Overlay:
        return _bDebug ? GFOnDebugFrame3() : GFOnFrame3();
    case GFFramePhase_Present:
    default:
        return GFOnFramePresent();
    }
}

void GFTimeManager::FirePhases(float _fFrameTime, bool _bDebug)
{
    for (int i = 0; i < GFFramePhase_Count; ++i)
        RegFire1(GetPhaseSignal(static_cast<GFFramePhase>(i), _bDebug), _fFrameTime);
}

void GFTimeManager::FireStep()
{
    const float fStep = s_fDefaultStep;
    if (s_iPause != 0)
    {
        RegFire1(GFOnPausedStep(), fStep);
        return;
    }
    RegFire1(GFOnFixedStep(), fStep);
    RegFire1(GFOnFixedStep2(), fStep);
    RegFire1(GFOnFixedStep3(), fStep);
    CallSpread8(fStep * 8.0f);
    CallSpread32(fStep * 32.0f);
}

int GFTimeManager::RunStep()
{
    m_dLastTime = 0.0;
    m_iStepCounter = 0;
    float fValue = 0.0f;
    if (m_iSingleStepRequest != 0)
    {
        fValue = m_fSpeedFactor * s_fDefaultStep;
        RegFire0(GFOnStatsTick());
        UpdateStatusText();
        FireStep();
        if (GFProgressReporter* poReporter = GF_fnGetProgressReporter())
            poReporter->Tick();
        m_iSingleStepRequest = 0;
    }
    const bool bDebug = s_iDebugMode != 0;
    for (int i = 0; i < GFFramePhase_Count; ++i)
    {
        const GFFramePhase ePhase = static_cast<GFFramePhase>(i);
        // The cameras follow only while the limiter is on.
        if (ePhase != GFFramePhase_Cameras || s_iLimiterEnabled != 0)
            RegFire1(GetPhaseSignal(ePhase, bDebug), fValue);
    }
    RegFire0(GFOnFrameEnd());
    return m_iEnd;
}

void GFTimeManager::SetPause(int _iPause)
{
    if (_iPause == s_iPause)
        return;
    s_iPause = _iPause;
    RegFire1(GFOnPause(), _iPause);
}

void GFTimeManager::SetDebugMode(int _iDebugMode)
{
    if (_iDebugMode == s_iDebugMode)
        return;
    s_iDebugMode = _iDebugMode;
    RegFire1(GFOnDebugMode(), _iDebugMode);
}

void GFTimeManager::SetLimiterEnabled(int _iEnabled)
{
    s_iLimiterEnabled = _iEnabled;
    if (_iEnabled == 0)
        ReleaseAllQueries();
}

void GFTimeManager::CallSpread8(float _fValue)
{
    GFSpread8Slots()->m_fn_vCall(_fValue);
}

void GFTimeManager::CallSpread32(float _fValue)
{
    GFSpread32Slots()->m_fn_vCall(_fValue);
}

void GFTimeManager::UpdateStatusText()
{
    std::string strFlags;
    if (s_iDebugMode != 0)
        strFlags += "D";
    if (s_iPause != 0)
        strFlags += "P";
    if (m_fSpeedFactor != 1.0f)
        strFlags += Basic_fnFormat("- T x %f:", static_cast<double>(m_fSpeedFactor));
    RegFire2(GFSetStatusText(), 0, strFlags.c_str());
}

bool GFTimeManager::LimitFrameOverhead()
{
    if (s_iLimiterEnabled == 0)
        return true;
    const int iPending = CountPendingQueries();
    if (iPending != s_iLastPending)
    {
        s_iLastPending = iPending;
        if (s_iPeakPending < iPending)
            s_iPeakPending = iPending;
        RegFire2(GFSetStatusText(), 4, Basic_fnFormat("FrameOverhead :%i/%i", iPending, s_iPeakPending));
        RegFire2(GFOnStatsText(), 4, Basic_fnFormat("FrameOverhead :%i/%i", s_iLastPending, s_iPeakPending));
    }
    if (m_iLimiterWait == 0)
        return true;
    int iSleeps = 0;
    while (CountPendingQueries() > m_iMaxQueuedFrames)
    {
        if (!VZ_CHECK(iSleeps < s_iLimiterMaxSleeps,
                      "TimeManager : the graphics card completed no frame in a second; its fences are forgotten"))
        {
            ReleaseAllQueries();
            break;
        }
        g_poClock->SleepMs(s_uiLimiterSleepMs);
        ++iSleeps;
    }
    return iSleeps == 0;
}

void GFTimeManager::ForgetQueriesOfOtherDevice()
{
    if (m_poQueryDevice == g_poGpuDevice)
        return;
    // The fences of a device that is gone cannot be asked about any more.
    for (Plat_HGpuFence& rhQuery : m_ahQueries)
        rhQuery = 0;
    m_poQueryDevice = g_poGpuDevice;
}

int GFTimeManager::CountPendingQueries()
{
    ForgetQueriesOfOtherDevice();
    int iPending = 0;
    for (Plat_HGpuFence hQuery : m_ahQueries)
        if (hQuery != 0 && !m_poQueryDevice->m_fn_bIsFenceDone(hQuery))
            ++iPending;
    return iPending;
}

void GFTimeManager::IssueQuery()
{
    ForgetQueriesOfOtherDevice();
    if (m_poQueryDevice == nullptr)
        return;
    for (Plat_HGpuFence& rhQuery : m_ahQueries)
        if (rhQuery == 0)
        {
            rhQuery = m_poQueryDevice->m_fn_hIssueFence();
            return;
        }
}

void GFTimeManager::ReleaseCompletedQueries()
{
    ForgetQueriesOfOtherDevice();
    for (Plat_HGpuFence& rhQuery : m_ahQueries)
        if (rhQuery != 0 && m_poQueryDevice->m_fn_bIsFenceDone(rhQuery))
        {
            m_poQueryDevice->m_fn_vReleaseFence(rhQuery);
            rhQuery = 0;
        }
}

void GFTimeManager::ReleaseAllQueries()
{
    ForgetQueriesOfOtherDevice();
    for (Plat_HGpuFence& rhQuery : m_ahQueries)
        if (rhQuery != 0)
        {
            m_poQueryDevice->m_fn_vReleaseFence(rhQuery);
            rhQuery = 0;
        }
}

int GFTimeManager::OnEndGame()
{
    m_iEnd = 1;
    return 0;
}

int GFTimeManager::OnResetTimer()
{
    m_dLastTime = 0.0;
    return 0;
}

int GFTimeManager::OnActivateApp(int _iActive)
{
    SetLimiterEnabled(_iActive);
    return 0;
}
