// The clock of held frames.
#include "devices/gl/HeldFrames.h"

#include <algorithm>
#include <chrono>

namespace {

// Steady time never steps back when the system clock is set, so differences between two readings
// are never negative.
double fnKeeperSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

Plat_CGpuFrameKeeper::~Plat_CGpuFrameKeeper()
{
    // Destroying a std::thread that is still joinable terminates the program.
    m_fn_oStop();
}

void Plat_CGpuFrameKeeper::m_fn_vStart(double _fPeriod, tdfnShow _fnShow, std::function<void()> _fnThreadEnd)
{
    // Assigning to a joinable std::thread would terminate the program too, so the old one is
    // joined first.
    m_fn_oStop();
    const double fNow = fnKeeperSeconds();
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_bStop = false;
        // The floor keeps the tick in m_fn_vRun above zero: a period of 0 becomes 0.01 s, a tick
        // of 2.5 ms, instead of a busy loop.
        m_fPeriod = std::max(_fPeriod, 0.01);
        m_fnShow = std::move(_fnShow);
        m_fnThreadEnd = std::move(_fnThreadEnd);
        m_fStart = fNow;
        m_fLastShown = fNow;
        m_oTally = Plat_SGpuHeldFrames();
    }
    m_oThread = std::thread(&Plat_CGpuFrameKeeper::m_fn_vRun, this);
}

Plat_SGpuHeldFrames Plat_CGpuFrameKeeper::m_fn_oStop()
{
    if (!m_oThread.joinable())
        return {};
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_bStop = true;
    }
    m_oWake.notify_all();
    // Joined with the mutex released, since the thread needs it to return from its wait and to
    // note a frame.
    m_oThread.join();
    const double fNow = fnKeeperSeconds();
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_oTally.m_fLongestGap = std::max(m_oTally.m_fLongestGap, fNow - m_fLastShown);
    m_oTally.m_fSeconds = fNow - m_fStart;
    m_fnShow = nullptr;
    m_fnThreadEnd = nullptr;
    return m_oTally;
}

void Plat_CGpuFrameKeeper::m_fn_vNoteShown(bool _bHeld)
{
    const double fNow = fnKeeperSeconds();
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_oTally.m_fLongestGap = std::max(m_oTally.m_fLongestGap, fNow - m_fLastShown);
    m_fLastShown = fNow;
    ++(_bHeld ? m_oTally.m_iHeldFrames : m_oTally.m_iOwnerFrames);
}

void Plat_CGpuFrameKeeper::m_fn_vRun()
{
    // The clock ticks several times a period, so that a frame is due at most a tick late.
    std::unique_lock<std::mutex> oLock(m_oMutex);
    // A period of 0.25 s gives the capped tick of 0.02 s, one of 0.04 s gives 0.01 s.
    const auto oTick = std::chrono::duration<double>(std::min(m_fPeriod / 4.0, 0.02));
    while (!m_bStop)
    {
        m_oWake.wait_for(oLock, oTick);
        if (m_bStop)
            break;
        if (fnKeeperSeconds() - m_fLastShown < m_fPeriod)
            continue;
        // The show runs unlocked: the owner notes its own frames meanwhile.
        oLock.unlock();
        const bool bShown = m_fnShow && m_fnShow();
        // m_fn_vNoteShown locks the mutex itself, so it must come before the relock.
        if (bShown)
            m_fn_vNoteShown(true);
        oLock.lock();
    }
    // The mutex is held here, so the callback must not call m_fn_vNoteShown.
    if (m_fnThreadEnd)
        m_fnThreadEnd();
}
