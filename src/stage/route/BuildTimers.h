// The stage builder's three profiling timers on the steady clock, each a nesting count and a
// start or elapsed tick value: timer 0 brackets the spline work of a section, 1 the cloning and 2
// the placing of town blocs. Nothing in the build reads their values; index 3 means all three.
// Main thread only, like the stage build.
#pragma once

#include <cstdint>

constexpr int StageBuilder_iNumTimers = 3;
constexpr int StageBuilder_iAllTimers = 3;

// Starts the timer when its count goes from 0 to 1.
void StageBuilder_StartTimer(int _iIndex);
// Keeps the elapsed ticks when its count returns to 0.
void StageBuilder_StopTimer(int _iIndex);
// Clears the count and the ticks.
void StageBuilder_ResetTimer(int _iIndex);
// The nesting count and the ticks of one timer (for tests).
int StageBuilder_GetTimerCount(int _iIndex);
std::int64_t StageBuilder_GetTimerTicks(int _iIndex);

// Starts a timer for the life of the scope.
class StageBuilder_ScopedTimer
{
public:
    explicit StageBuilder_ScopedTimer(int _iIndex) : m_iIndex(_iIndex) { StageBuilder_StartTimer(m_iIndex); }
    ~StageBuilder_ScopedTimer() { StageBuilder_StopTimer(m_iIndex); }
    StageBuilder_ScopedTimer(const StageBuilder_ScopedTimer&) = delete;
    StageBuilder_ScopedTimer& operator=(const StageBuilder_ScopedTimer&) = delete;

private:
    int m_iIndex;
};
