// The game clock on a fake clock: steps from frame times (60 frames a second, long frames, slow
// motion), pause and debug mode, the statistics and flags texts, the limiter over the
// recorder's fences, the end flag, the timer reset and the forced single step.
#include "framework/TimeManager.h"

#include "devices/gl/null/GpuRecorder.h"
#include "framework/ProgressReporter.h"
#include "signals/FrameworkSignals.h"
#include "signals/SpreadSlots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class CFakeClock : public GFClock
{
public:
    double Now() override { return m_dNow; }
    void SleepMs(unsigned _uiMilliseconds) override
    {
        m_auiSleeps.push_back(_uiMilliseconds);
        m_dNow += _uiMilliseconds / 1000.0;
        if (m_fnOnSleep)
            m_fnOnSleep();
    }
    double m_dNow = 1000.0;
    std::vector<unsigned> m_auiSleeps;
    std::function<void()> m_fnOnSleep;
};

// Writes each firing of a signal into a log: its name and its arguments.
template <typename... TArgs>
class CListener
{
public:
    CListener(Reg_CEvent<int(TArgs...)>* _poSignal, std::string _strName, std::vector<std::string>* _pastrLog)
        : m_strName(std::move(_strName)), m_pastrLog(_pastrLog)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CListener::On);
        if (_poSignal != nullptr)
            Reg_fnConnect(_poSignal, &m_oSlot);
    }
    // For the rotating tables, which connect entries themselves.
    Reg_CSlot<int(TArgs...)>* m_fn_poSlot() { return &m_oSlot; }
    int On(TArgs... _args)
    {
        std::ostringstream oLine;
        oLine << m_strName;
        ((oLine << ' ' << _args), ...);
        m_pastrLog->push_back(oLine.str());
        return 0;
    }

private:
    std::string m_strName;
    std::vector<std::string>* m_pastrLog;
    Reg_CSlot<int(TArgs...)> m_oSlot;
};

// Answers GFIsKeyDown: the space bar held or not.
class CSpaceBar
{
public:
    CSpaceBar()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CSpaceBar::IsKeyDown);
        Reg_fnConnect(GFIsKeyDown(), &m_oSlot);
    }
    int IsKeyDown(int _iKey) { return _iKey == 32 && m_bHeld ? 1 : 0; }
    bool m_bHeld = false;

private:
    Reg_CSlot<int(int)> m_oSlot;
};

class CCountingReporter : public GFProgressReporter
{
public:
    void Tick() override { ++m_iTicks; }
    int m_iTicks = 0;
};

class TimeManagerTest : public ::testing::Test
{
protected:
    TimeManagerTest()
    {
        GFTimeManager::SetClock(&m_oClock);
        GFTimeManager::SetDefaultStep(0.02f);
        GFTimeManager::SetPause(0);
        GFTimeManager::SetDebugMode(0);
        GFTimeManager::SetGpuDevice(nullptr);
        m_poManager = std::make_unique<GFTimeManager>();
        m_poManager->SetLimiterEnabled(1);
    }
    ~TimeManagerTest() override
    {
        m_poManager.reset();
        GFTimeManager::SetClock(nullptr);
        GFTimeManager::SetGpuDevice(nullptr);
        GFTimeManager::SetPause(0);
        GFTimeManager::SetDebugMode(0);
    }

    // One idle pass _dSeconds after the last.
    int m_fn_iFrame(double _dSeconds)
    {
        m_oClock.m_dNow += _dSeconds;
        return m_poManager->Update();
    }
    long m_fn_lCount(const std::string& _strPrefix) const
    {
        return std::count_if(m_astrLog.begin(), m_astrLog.end(),
                             [&](const std::string& _rstrLine) { return _rstrLine.rfind(_strPrefix, 0) == 0; });
    }

    CFakeClock m_oClock;
    // The fences' device for the limiter's tests (installed by them), outliving the manager.
    Plat_CGpuRecorder m_oGpu{16, 16};
    std::vector<std::string> m_astrLog;
    std::unique_ptr<GFTimeManager> m_poManager;
};

} // namespace

TEST_F(TimeManagerTest, SixtyFramesASecondRunFiftyStepsAndCarryTheRemainder)
{
    CListener<float> oStep(GFOnFixedStep(), "step", &m_astrLog);
    m_fn_iFrame(0.0); // the first pass has no previous time: one default step
    EXPECT_EQ(m_fn_lCount("step"), 1);
    m_astrLog.clear();
    for (int i = 0; i < 60; ++i)
    {
        m_fn_iFrame(1.0 / 60.0);
        EXPECT_GE(m_poManager->GetStepAccumulator(), 0.0f);
        EXPECT_LT(m_poManager->GetStepAccumulator(), 0.02f);
    }
    EXPECT_NEAR(static_cast<double>(m_fn_lCount("step")), 50.0, 1.0);
    // Frames alternate between none and one step; no frame runs two.
    EXPECT_NEAR(m_poManager->GetSmoothedFrameTime(), 1.0f / 60.0f, 0.001f);
}

TEST_F(TimeManagerTest, LongFrameRunsOneDefaultStepAndResetsTheSmoothedTime)
{
    CListener<float> oStep(GFOnFixedStep(), "step", &m_astrLog);
    m_fn_iFrame(0.0);
    for (int i = 0; i < 30; ++i)
        m_fn_iFrame(0.05);
    ASSERT_GT(m_poManager->GetSmoothedFrameTime(), 0.04f);
    m_astrLog.clear();
    const float fAccumulator = m_poManager->GetStepAccumulator();
    m_fn_iFrame(0.5);
    EXPECT_EQ(m_fn_lCount("step"), 1);
    EXPECT_EQ(m_poManager->GetSmoothedFrameTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_poManager->GetStepAccumulator(), fAccumulator);
}

TEST_F(TimeManagerTest, SpaceBarHalvesTheFrameBeforeSmoothingAndBeforeTheLongFrameTest)
{
    CSpaceBar oSpace;
    CListener<float> oStep(GFOnFixedStep(), "step", &m_astrLog);
    m_fn_iFrame(0.0);
    m_astrLog.clear();
    oSpace.m_bHeld = true;
    // 0.15 s halved is 0.075 s: below 0.1 s, so not replaced; three steps, 0.015 s left over.
    m_fn_iFrame(0.15);
    EXPECT_EQ(m_fn_lCount("step"), 3);
    EXPECT_NEAR(m_poManager->GetSmoothedFrameTime(), 0.02f + (0.075f - 0.02f) * 0.0625f, 1e-6f);
    EXPECT_NEAR(m_poManager->GetStepAccumulator(), 0.015f, 1e-5f);
    // Released, the same frame is too long: one default step.
    oSpace.m_bHeld = false;
    m_astrLog.clear();
    m_fn_iFrame(0.15);
    EXPECT_EQ(m_fn_lCount("step"), 1);
    EXPECT_EQ(m_poManager->GetSmoothedFrameTime(), 0.02f);
}

TEST_F(TimeManagerTest, StepAndFrameSignalsFollowPauseAndDebugMode)
{
    CListener<float> aoListeners[] = {
        {GFOnFixedStep(), "step", &m_astrLog},        {GFOnFixedStep2(), "step2", &m_astrLog},
        {GFOnFixedStep3(), "step3", &m_astrLog},      {GFOnPausedStep(), "paused", &m_astrLog},
        {GFOnFrame(), "frame", &m_astrLog},           {GFOnFrame2(), "frame2", &m_astrLog},
        {GFOnFrame3(), "frame3", &m_astrLog},         {GFOnDebugFrame(), "debug", &m_astrLog},
        {GFOnDebugFrame2(), "debug2", &m_astrLog},    {GFOnDebugFrame3(), "debug3", &m_astrLog},
    };
    CListener<> oFrameEnd(GFOnFrameEnd(), "end", &m_astrLog);
    CListener<int> oPause(GFOnPause(), "pause", &m_astrLog);
    CListener<int> oDebug(GFOnDebugMode(), "debug-mode", &m_astrLog);
    CListener<float> oSpread8(nullptr, "spread8", &m_astrLog);
    CListener<float> oSpread32(nullptr, "spread32", &m_astrLog);
    GFSpread8Slots()->m_fn_vConnect((GFSpread8Slots()->m_fn_uiGetIndex() + 1) % 8, oSpread8.m_fn_poSlot());
    GFSpread32Slots()->m_fn_vConnect((GFSpread32Slots()->m_fn_uiGetIndex() + 1) % 32, oSpread32.m_fn_poSlot());
    m_fn_iFrame(0.0);
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"step 0.02", "step2 0.02", "step3 0.02", "spread8 0.16",
                                                   "spread32 0.64", "frame 0.02", "frame2 0.02", "frame3 0.02", "end"}));

    // Debug mode: the debug frame signals instead, the steps unchanged.
    m_astrLog.clear();
    GFTimeManager::SetDebugMode(1);
    m_fn_iFrame(0.02);
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"debug-mode 1", "step 0.02", "step2 0.02", "step3 0.02",
                                                   "debug 0.02", "debug2 0.02", "debug3 0.02", "end"}));
    GFTimeManager::SetDebugMode(0);

    // Paused: only the paused step, the rotating tables stay, the frame signals still fire.
    const unsigned uiSpread8 = GFSpread8Slots()->m_fn_uiGetIndex();
    const unsigned uiSpread32 = GFSpread32Slots()->m_fn_uiGetIndex();
    m_astrLog.clear();
    GFTimeManager::SetPause(1);
    m_fn_iFrame(0.04);
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"pause 1", "paused 0.02", "paused 0.02", "frame 0.02125",
                                                   "frame2 0.02125", "frame3 0.02125", "end"}));
    EXPECT_EQ(GFSpread8Slots()->m_fn_uiGetIndex(), uiSpread8);
    EXPECT_EQ(GFSpread32Slots()->m_fn_uiGetIndex(), uiSpread32);

    // The same values again fire nothing.
    m_astrLog.clear();
    GFTimeManager::SetPause(1);
    GFTimeManager::SetDebugMode(0);
    EXPECT_TRUE(m_astrLog.empty());
    GFTimeManager::SetPause(0);
    m_fn_iFrame(0.02);
    EXPECT_EQ(GFSpread8Slots()->m_fn_uiGetIndex(), (uiSpread8 + 1) % 8);
    EXPECT_EQ(GFSpread32Slots()->m_fn_uiGetIndex(), (uiSpread32 + 1) % 32);
}

TEST_F(TimeManagerTest, AFrameRunsItsPhasesInTheirOrderWhateverOrderTheyWereConnectedIn)
{
    // Connected from the last phase to the first, as a game that opens its window before a
    // race is made connects its drawing before the race's pose.
    std::vector<std::unique_ptr<CListener<float>>> apoListeners;
    for (const bool bDebug : {false, true})
        for (int i = GFFramePhase_Count - 1; i >= 0; --i)
        {
            const GFFramePhase ePhase = static_cast<GFFramePhase>(i);
            if (bDebug && GFTimeManager::GetPhaseSignal(ePhase, true) == GFTimeManager::GetPhaseSignal(ePhase, false))
                continue;
            apoListeners.push_back(std::make_unique<CListener<float>>(GFTimeManager::GetPhaseSignal(ePhase, bDebug),
                                                                      std::string(bDebug ? "debug " : "") + GFTimeManager::GetPhaseName(ePhase),
                                                                      &m_astrLog));
        }
    CListener<float> oStep(GFOnFixedStep2(), "step", &m_astrLog);
    CListener<> oFrameEnd(GFOnFrameEnd(), "end", &m_astrLog);
    m_fn_iFrame(0.0);
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"step 0.02", "pose 0.02", "cameras 0.02", "draw 0.02", "menus 0.02",
                                                   "overlay 0.02", "present 0.02", "end"}));
    // In debug mode the debug twins take the pose, the cameras and the overlay; the drawing and
    // the swap are the same.
    GFTimeManager::SetDebugMode(1);
    m_astrLog.clear();
    m_fn_iFrame(0.02);
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"step 0.02", "debug pose 0.02", "debug cameras 0.02", "draw 0.02", "menus 0.02",
                                                   "debug overlay 0.02", "present 0.02", "end"}));
    GFTimeManager::SetDebugMode(0);
}

TEST_F(TimeManagerTest, StatisticsEveryTenthStepAndTheFlagsText)
{
    CListener<int, const char*> oStatus(GFSetStatusText(), "status", &m_astrLog);
    CListener<> oTick(GFOnStatsTick(), "tick", &m_astrLog);
    EXPECT_EQ(m_poManager->GetMinMsPerFrame(), FLT_MAX);
    EXPECT_EQ(m_poManager->GetMaxMsPerFrame(), 0.0f);
    m_fn_iFrame(0.0);
    for (int i = 0; i < 8; ++i)
        m_fn_iFrame(0.02);
    EXPECT_TRUE(m_astrLog.empty()); // nine steps
    m_fn_iFrame(0.02);
    // The tenth step: the smoothed 20 ms, the flags text empty but sent.
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"tick", "status 1 mSPF:20 Max:20 Min:20", "status 0 "}));

    // Slower frames raise the maximum; speed 2 and the flags show.
    m_astrLog.clear();
    for (int i = 0; i < 40; ++i)
        m_fn_iFrame(0.04);
    EXPECT_GT(m_poManager->GetMaxMsPerFrame(), 30.0f);
    EXPECT_EQ(m_poManager->GetMinMsPerFrame(), 20.0f);
    m_astrLog.clear();
    GFTimeManager::SetPause(1);
    GFTimeManager::SetDebugMode(1);
    m_poManager->SetSpeedFactor(2.0f);
    while (m_astrLog.empty())
        m_fn_iFrame(0.01);
    ASSERT_EQ(m_astrLog.size(), 3u);
    EXPECT_EQ(m_astrLog[2], "status 0 DP- T x 2.000000:");
}

TEST_F(TimeManagerTest, LimiterSleepsInTenMillisecondStepsWhileTwoFramesAreQueued)
{
    Plat_CGpuRecorder& oGpu = m_oGpu;
    GFTimeManager::SetGpuDevice(&oGpu);
    CListener<int, const char*> oStatus(GFSetStatusText(), "status", &m_astrLog);
    CListener<int, const char*> oStats(GFOnStatsText(), "stats", &m_astrLog);
    m_fn_iFrame(0.0); // issues fence 1
    m_fn_iFrame(0.02); // one pending: no wait; issues fence 2
    EXPECT_EQ(oGpu.m_fn_iGetNumPendingFences(), 2);
    EXPECT_TRUE(m_oClock.m_auiSleeps.empty());
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"status 4 FrameOverhead :1/1", "stats 4 FrameOverhead :1/1"}));

    // Two pending: it sleeps until the card completes the first, after the third sleep.
    m_astrLog.clear();
    m_oClock.m_fnOnSleep = [&] {
        if (m_oClock.m_auiSleeps.size() == 3)
            oGpu.m_fn_vCompleteFence(1);
    };
    m_fn_iFrame(0.02);
    EXPECT_EQ(m_oClock.m_auiSleeps, (std::vector<unsigned>{10, 10, 10}));
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"status 4 FrameOverhead :2/2", "stats 4 FrameOverhead :2/2"}));
    // The completed fence was released, a new one issued: two pending again.
    EXPECT_EQ(oGpu.m_fn_iGetNumPendingFences(), 2);
    EXPECT_EQ(GFTimeManager::GetPeakPendingFrames(), 2);

    // The application deactivated: the limiter releases its fences and no longer waits.
    RegFire1(GFOnActivateApp(), 0);
    EXPECT_FALSE(GFTimeManager::IsLimiterEnabled());
    EXPECT_EQ(oGpu.m_fn_iGetNumPendingFences(), 0);
    m_oClock.m_auiSleeps.clear();
    m_fn_iFrame(0.02);
    m_fn_iFrame(0.02);
    EXPECT_TRUE(m_oClock.m_auiSleeps.empty());
    EXPECT_EQ(oGpu.m_fn_iGetNumPendingFences(), 0);
    RegFire1(GFOnActivateApp(), 1);
    EXPECT_TRUE(GFTimeManager::IsLimiterEnabled());
}

TEST_F(TimeManagerTest, LimiterForgetsTheFencesOfACardThatNeverCompletes)
{
    Plat_CGpuRecorder& oGpu = m_oGpu;
    GFTimeManager::SetGpuDevice(&oGpu);
    for (int i = 0; i < 3; ++i)
        m_fn_iFrame(0.02);
    EXPECT_EQ(m_oClock.m_auiSleeps.size(), 100u);
    EXPECT_EQ(oGpu.m_fn_iGetNumPendingFences(), 1); // the others released, this frame's issued
}

TEST_F(TimeManagerTest, EndGameEndsEveryUpdateAndResetTimerRestartsFromTheDefaultStep)
{
    CListener<float> oStep(GFOnFixedStep(), "step", &m_astrLog);
    EXPECT_EQ(RegFire0(GFOnIdle()), 0);
    EXPECT_EQ(m_fn_iFrame(0.02), 0);
    m_fn_iFrame(0.05);
    ASSERT_NE(m_poManager->GetSmoothedFrameTime(), 0.02f);

    // After a reset the next pass takes the default step whatever the time since.
    RegFire0(GFResetTimer());
    m_astrLog.clear();
    m_fn_iFrame(0.08);
    EXPECT_EQ(m_poManager->GetSmoothedFrameTime(), 0.02f);
    EXPECT_EQ(m_fn_lCount("step"), 1);

    RegFire0(EndGame());
    EXPECT_EQ(m_fn_iFrame(0.02), 1);
    EXPECT_EQ(m_fn_iFrame(0.02), 1);
    EXPECT_EQ(RegFire0(GFOnIdle()), 1);
}

TEST_F(TimeManagerTest, ForcedSingleStepRunsOneStepAndTicksTheProgressReporter)
{
    CCountingReporter oReporter;
    GF_fnSetProgressReporter(&oReporter);
    CListener<float> aoListeners[] = {
        {GFOnFixedStep(), "step", &m_astrLog}, {GFOnFrame(), "frame", &m_astrLog},
        {GFOnFrame2(), "frame2", &m_astrLog},  {GFOnFrame3(), "frame3", &m_astrLog},
    };
    CListener<> oTick(GFOnStatsTick(), "tick", &m_astrLog);
    m_poManager->SetSpeedFactor(0.5f);
    // Without a request: the frame signals only, with 0.
    m_poManager->RunStep();
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"frame 0", "frame2 0", "frame3 0"}));
    EXPECT_EQ(oReporter.m_iTicks, 0);

    m_astrLog.clear();
    m_poManager->RequestSingleStep();
    EXPECT_EQ(m_poManager->RunStep(), 0);
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"tick", "step 0.02", "frame 0.01", "frame2 0.01", "frame3 0.01"}));
    EXPECT_EQ(oReporter.m_iTicks, 1);

    // With the limiter off the second frame signal is left out.
    m_astrLog.clear();
    m_poManager->SetLimiterEnabled(0);
    m_poManager->RunStep();
    EXPECT_EQ(m_astrLog, (std::vector<std::string>{"frame 0", "frame3 0"}));
    GF_fnSetProgressReporter(nullptr);
}

TEST_F(TimeManagerTest, FrameLockIsHeldWhileTheFrameSignalsFire)
{
    struct SFrameWatcher
    {
        int OnFrame(float)
        {
            m_iInFrame = GFTimeManager::IsInFrame();
            // The lock is recursive: the frame's own handlers may take it again.
            GFTimeManager::LockFrame();
            GFTimeManager::UnlockFrame();
            return 0;
        }
        int m_iInFrame = -1;
    } oWatcher;
    Reg_CSlot<int(float)> oSlot;
    oSlot.m_fn_vSetDelegate(&oWatcher, &SFrameWatcher::OnFrame);
    Reg_fnConnect(GFOnFrame(), &oSlot);
    m_fn_iFrame(0.02);
    EXPECT_EQ(oWatcher.m_iInFrame, 1);
    EXPECT_EQ(GFTimeManager::IsInFrame(), 0);
}
