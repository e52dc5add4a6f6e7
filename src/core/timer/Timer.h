// The stopwatch on the system's millisecond clock.
#pragma once

#include <cstdint>

// A moment of the millisecond clock, in seconds.
class Timer_CTimeStamp
{
public:
    void m_fn_vClear() { m_dSeconds = 0.0; }
    void m_fn_vSetToNow();
    double m_fn_dGet() const { return m_dSeconds; }
    void m_fn_vSet(double _dSeconds) { m_dSeconds = _dSeconds; }

private:
    double m_dSeconds = 0.0;
};

class Timer
{
public:
    Timer() = default;

    void m_fn_vReset();
    void m_fn_vStart();
    void m_fn_vStop();
    // The time between starts and stops so far; the stopwatch must be stopped.
    float m_fn_fGetElapsedMs() const;
    bool m_fn_bIsRunning() const { return m_i32IsRunning != 0; }

private:
    double m_dElapsed = 0.0;
    Timer_CTimeStamp m_oStart;
    Timer_CTimeStamp m_oStop;
    std::int32_t m_i32IsRunning = 0;
};

// The millisecond clock in seconds.
float Timer_fnGetTimeInSeconds();
