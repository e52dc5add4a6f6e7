// The stopwatch.
#include "core/timer/Timer.h"

#include "core/basic/Assert.h"
#include "platform/Clock.h"

// Adds up the time between starts and stops, read from the platform's millisecond clock and kept
// in seconds. Each stop adds its span to m_dElapsed, so the total grows over several runs until
// m_fn_vReset.
void Timer_CTimeStamp::m_fn_vSetToNow()
{
    m_dSeconds = Plat_fnGetTimeMs() * 0.001;
}

void Timer::m_fn_vReset()
{
    // Resetting a running stopwatch drops the span in progress.
    m_dElapsed = 0.0;
    m_i32IsRunning = 0;
}

void Timer::m_fn_vStart()
{
    VZ_ASSERT(m_i32IsRunning == 0, "A timer must be stopped before being started.");
    m_oStart.m_fn_vSetToNow();
    m_i32IsRunning = 1;
}

void Timer::m_fn_vStop()
{
    // A stopwatch that never started has nothing to add: its old start would count twice.
    if (!VZ_CHECK(m_i32IsRunning != 0, "A timer must be started before being stopped."))
        return;
    m_oStop.m_fn_vSetToNow();
    m_i32IsRunning = 0;
    m_dElapsed += m_oStop.m_fn_dGet() - m_oStart.m_fn_dGet();
}

float Timer::m_fn_fGetElapsedMs() const
{
    VZ_ASSERT(m_i32IsRunning == 0, "A timer must be stopped before being read.");
    return static_cast<float>(m_dElapsed * 1000.0);
}

float Timer_fnGetTimeInSeconds()
{
    return static_cast<float>(Plat_fnGetTimeMs() * 0.001);
}
