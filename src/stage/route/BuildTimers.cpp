/*
 * Measures how long bracketed stretches of the build take, with nested starts and stops counted so
 * that the outermost pair does the timing. One tick field serves twice: it holds the start time
 * while the count is above 0 and the elapsed time afterwards. The timers are plain shared globals
 * without a lock.
 */
#include "stage/route/BuildTimers.h"

#include "core/basic/Assert.h"

#include <array>
#include <chrono>

namespace {

struct STimer
{
    int m_iCount = 0;
    std::int64_t m_llTicks = 0;
};

std::array<STimer, StageBuilder_iNumTimers> g_aoTimers;

std::int64_t fnNow() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// Calls the action on the timer of the index, or on all three for index 3.
template <class F>
void fnForTimers(int _iIndex, F&& _rfnAction)
{
    // Tested before the range check, which would refuse 3.
    if (_iIndex == StageBuilder_iAllTimers)
    {
        for (STimer& roTimer : g_aoTimers)
            _rfnAction(roTimer);
        return;
    }
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < StageBuilder_iNumTimers, "bad timer index"))
        return;
    _rfnAction(g_aoTimers[static_cast<std::size_t>(_iIndex)]);
}

} // namespace

void StageBuilder_StartTimer(int _iIndex)
{
    // A later outermost start overwrites the last elapsed value, so times do not add up.
    fnForTimers(_iIndex, [](STimer& _roTimer) {
        if (_roTimer.m_iCount++ == 0)
            _roTimer.m_llTicks = fnNow();
    });
}

void StageBuilder_StopTimer(int _iIndex)
{
    fnForTimers(_iIndex, [](STimer& _roTimer) {
        // A stop without a matching start is ignored, which keeps the count from going negative.
        if (_roTimer.m_iCount > 0 && --_roTimer.m_iCount == 0)
            _roTimer.m_llTicks = fnNow() - _roTimer.m_llTicks;
    });
}

void StageBuilder_ResetTimer(int _iIndex)
{
    fnForTimers(_iIndex, [](STimer& _roTimer) { _roTimer = STimer(); });
}

int StageBuilder_GetTimerCount(int _iIndex)
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < StageBuilder_iNumTimers, "bad timer index"))
        return 0;
    return g_aoTimers[static_cast<std::size_t>(_iIndex)].m_iCount;
}

std::int64_t StageBuilder_GetTimerTicks(int _iIndex)
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < StageBuilder_iNumTimers, "bad timer index"))
        return 0;
    return g_aoTimers[static_cast<std::size_t>(_iIndex)].m_llTicks;
}
