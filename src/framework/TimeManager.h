// GFTimeManager: the game clock. It answers the main loop's idle signal: each pass measures
// the real time since the last one, turns it into a frame time (scaled, halved while the space
// bar is held, smoothed, clamped), runs as many fixed steps of the default step as the
// accumulated time allows and fires one set of frame signals. Everything that moves hangs on
// those signals (GFOnFixedStep2 drives the race; the frame signals the game, the menus and the
// overlays). It also keeps frame statistics for the status bar and keeps the processor at most
// one frame ahead of the graphics card, with fences issued on the GPU device after each frame.
//
// The application constructs it first, so that its answer to GFOnIdle is the first one.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/Mutex.h"
#include "core/signal/Slot.h"
#include "devices/gl/GpuDevice.h"

// Where the game clock reads the time and waits: the platform's clock and a real sleep unless
// a test installs its own.
class GFClock
{
public:
    virtual ~GFClock() = default;
    // Seconds since some fixed start.
    virtual double Now() = 0;
    virtual void SleepMs(unsigned _uiMilliseconds) = 0;
};

// The phases of one frame, in the order Update runs them; each is one signal (the debug mode
// swaps the first three for their debug twins). Whatever order the handlers connected in, a
// frame is posed before it is drawn and drawn before it is shown.
enum GFFramePhase
{
    GFFramePhase_Pose = 0,    // GFOnFrame: the race client poses riders and vehicles; per-frame scene work
    GFFramePhase_Cameras,     // GFOnFrame2: the cameras follow what was posed
    GFFramePhase_Draw,        // GFOnFrameDraw: the world's draw
    GFFramePhase_Menus,       // GFOnFrameMenus: the menus over the world
    GFFramePhase_Overlay,     // GFOnFrame3: the cursor and the debug text over everything
    GFFramePhase_Present,     // GFOnFramePresent: the swap
    GFFramePhase_Count
};

class GFTimeManager
{
public:
    // The phase's name ("pose", "cameras", "draw", "menus", "overlay", "present").
    static const char* GetPhaseName(GFFramePhase _ePhase);
    // The signal of a phase, in the normal or the debug mode.
    static Reg_CEvent<int(float)>* GetPhaseSignal(GFFramePhase _ePhase, bool _bDebug);
    // Fires every phase of a frame in order with the frame time.
    static void FirePhases(float _fFrameTime, bool _bDebug);

    static constexpr int s_iNumQueries = 4;

    // Connects, in this order: GFOnIdle, GFOnKeyUp, GFOnActivateApp, EndGame, GFResetTimer.
    GFTimeManager();
    // Releases the fences, then disconnects.
    virtual ~GFTimeManager();
    GFTimeManager(const GFTimeManager&) = delete;
    GFTimeManager& operator=(const GFTimeManager&) = delete;

    // One idle pass: steps, then frame signals; answers the end flag (1 once EndGame fired).
    int Update();
    // A forced single step without the clock (the game does not call it); answers the end flag.
    int RunStep();
    // Asks RunStep to run a step of the game.
    void RequestSingleStep() { m_iSingleStepRequest = 1; }

    // Store the flag and fire GFOnPause (GFOnDebugMode) when it changes; an equal value does
    // nothing.
    static void SetPause(int _iPause);
    static void SetDebugMode(int _iDebugMode);
    static bool IsPaused() { return s_iPause != 0; }
    static bool IsDebugMode() { return s_iDebugMode != 0; }
    // Follows the application's active state; disabling releases the fences.
    void SetLimiterEnabled(int _iEnabled);
    static bool IsLimiterEnabled() { return s_iLimiterEnabled != 0; }
    // 1 while Update fires the frame signals.
    static int IsInFrame() { return s_iInFrame; }

    // The step length in seconds (0.02 until the application sets its own).
    // A step that is not positive is refused with a report.
    static void SetDefaultStep(float _fStep);
    static float GetDefaultStep() { return s_fDefaultStep; }
    void SetSpeedFactor(float _fSpeed) { m_fSpeedFactor = _fSpeed; }
    float GetSpeedFactor() const { return m_fSpeedFactor; }

    // Advance a rotating table and fire its next entry with the value.
    static void CallSpread8(float _fValue);
    static void CallSpread32(float _fValue);

    // The frame lock, held while the frame signals, the limiter, GFOnFrameEnd and the fence
    // issue run: for code that must not run while a frame is signalled. Recursive.
    static void LockFrame() { s_oFrameLock.m_fn_vEnter(); }
    static void UnlockFrame() { s_oFrameLock.m_fn_vLeave(); }

    // The GPU device the limiter issues its fences on (null: none, the limiter never waits),
    // and the clock (null: the platform's). The caller keeps them alive while installed.
    static void SetGpuDevice(Plat_CGpuDevice* _poDevice);
    static void SetClock(GFClock* _poClock);

    // The statistics as last sent, and the smoothed frame time.
    float GetMinMsPerFrame() const { return m_fMinMsPerFrame; }
    float GetMaxMsPerFrame() const { return m_fMaxMsPerFrame; }
    float GetSmoothedFrameTime() const { return m_fSmoothedFrameTime; }
    float GetStepAccumulator() const { return m_fStepAccumulator; }
    static int GetLastPendingFrames() { return s_iLastPending; }
    static int GetPeakPendingFrames() { return s_iPeakPending; }

private:
    // The step signals of one step (6.2 of the update's order): GFOnPausedStep alone while
    // paused, else the three fixed steps and the two rotating tables.
    void FireStep();
    // Sends the flags text ("D" debug mode, "P" paused, "- T x <speed>:") as status part 0.
    void UpdateStatusText();
    // Waits while more than one frame is queued on the card; true when it did not wait.
    bool LimitFrameOverhead();
    int CountPendingQueries();
    void IssueQuery();
    void ReleaseCompletedQueries();
    void ReleaseAllQueries();
    // Forgets the fences of a device that is no longer the one installed.
    void ForgetQueriesOfOtherDevice();

    int OnIdle() { return Update(); }
    int OnEndGame();
    int OnResetTimer();
    int OnKeyUp(unsigned) { return 0; }
    int OnActivateApp(int _iActive);

    static float s_fDefaultStep;
    static int s_iLimiterEnabled;
    static int s_iInFrame;
    static int s_iPause;
    static int s_iDebugMode;
    static CMutex s_oFrameLock;
    static int s_iLastPending;
    static int s_iPeakPending;

    Plat_HGpuFence m_ahQueries[s_iNumQueries] = {0, 0, 0, 0}; // fences, 0 when free
    Plat_CGpuDevice* m_poQueryDevice = nullptr;              // the device they were issued on
    Reg_CSlot<int()> m_oIdleSlot;
    Reg_CSlot<int()> m_oEndGameSlot;
    Reg_CSlot<int()> m_oResetTimerSlot;
    Reg_CSlot<int(unsigned)> m_oKeyUpSlot;
    Reg_CSlot<int(int)> m_oActivateAppSlot;
    int m_iEnd = 0;
    float m_fMinMsPerFrame;
    float m_fMaxMsPerFrame = 0.0f;
    float m_fStepAccumulator = 0.0f;
    float m_fFrameTime = 0.0f;
    // Seconds of the platform's clock; 0 means no previous frame. A double, unlike the other
    // times: a float of hours of uptime no longer tells frames apart.
    double m_dLastTime = 0.0;
    float m_fSmoothedFrameTime = 0.0f;
    float m_fSmoothing = 0.0625f;
    float m_fSpeedFactor = 1.0f;
    int m_iSingleStepRequest = 0;
    int m_iStatsInterval = 10;
    int m_iStepCounter = 0;
    int m_iMaxQueuedFrames = 1;
    int m_iLimiterWait = 1;
};
