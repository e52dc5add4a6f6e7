// Held frames, for work of the owner's thread that cannot stop for a frame (a stage's build):
// while they are held, a thread of the GPU device's own shows a frame whenever the owner has
// shown none for a period of the machine's clock. Devices that can hold frames offer this
// interface beside the GPU device's.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// What the window showed while frames were held: the frames its owner showed, those the
// device's thread showed, the longest time from one frame shown to the next (the hold's start
// and end count as frames shown) and the hold's seconds.
struct Plat_SGpuHeldFrames
{
    int m_iOwnerFrames = 0;
    int m_iHeldFrames = 0;
    double m_fLongestGap = 0.0;
    double m_fSeconds = 0.0;
};

class Plat_IGpuHeldFrames
{
public:
    virtual ~Plat_IGpuHeldFrames() = default;
    // Starts holding: the device's thread shows a frame whenever the owner has shown none for
    // _fPeriod seconds (the real device: the last frame the owner showed, a marker moving along
    // its foot). The owner's calls go on as before. Nothing when frames are held already.
    virtual void m_fn_vHoldFrames(double _fPeriod) = 0;
    // Ends the hold (the device's thread gone) and says what the window showed during it
    // (nothing when frames were not held).
    virtual Plat_SGpuHeldFrames m_fn_oReleaseFrames() = 0;
};

// The clock of held frames, common to the devices: a thread that asks for a held frame
// whenever none was shown for the period, and the tally of the frames shown. The show answers
// false when it could not show one now (the owner is inside a frame of its own); it is asked
// again on the next tick.
class Plat_CGpuFrameKeeper
{
public:
    using tdfnShow = std::function<bool()>;
    Plat_CGpuFrameKeeper() = default;
    ~Plat_CGpuFrameKeeper();
    Plat_CGpuFrameKeeper(const Plat_CGpuFrameKeeper&) = delete;
    Plat_CGpuFrameKeeper& operator=(const Plat_CGpuFrameKeeper&) = delete;
    // Starts the thread (a keeper already running is stopped first); _fnThreadEnd (may be
    // empty) runs on the thread as it ends (what the device's libraries keep for each thread).
    void m_fn_vStart(double _fPeriod, tdfnShow _fnShow, std::function<void()> _fnThreadEnd = {});
    // Stops the thread and answers the tally (none when it was not running).
    Plat_SGpuHeldFrames m_fn_oStop();
    bool m_fn_bIsRunning() const { return m_oThread.joinable(); }
    // A frame shown now: by the owner, or by the keeper's show.
    void m_fn_vNoteShown(bool _bHeld);

private:
    void m_fn_vRun();
    std::thread m_oThread;
    std::mutex m_oMutex;
    std::condition_variable m_oWake;
    bool m_bStop = false;
    double m_fPeriod = 0.25;
    tdfnShow m_fnShow;
    std::function<void()> m_fnThreadEnd;
    double m_fStart = 0.0;
    double m_fLastShown = 0.0;
    Plat_SGpuHeldFrames m_oTally;
};
