// Monotonic clocks over std::chrono::steady_clock.
#include "platform/Clock.h"

#include <chrono>

namespace {

// Two clocks, in milliseconds and seconds, measure from one shared start unless an installed
// source replaces them both. The performance counter reads the steady clock directly, so an
// installed source never affects it.
std::chrono::steady_clock::duration fnElapsed()
{
    static const auto s_oStart = std::chrono::steady_clock::now();
    return std::chrono::steady_clock::now() - s_oStart;
}

double (*g_pfnSecondsSource)(void*) = nullptr;
void* g_poSecondsContext = nullptr;

} // namespace

// The source's milliseconds pass through 64 bits because converting a double beyond the 32-bit
// range directly is undefined. The second cast then wraps: 4294968 s is 4294968000 ms and returns
// 704.
std::uint32_t Plat_fnGetTimeMs()
{
    // Counted from the process start, so the 32-bit count wraps only after 49 days of play.
    if (g_pfnSecondsSource != nullptr)
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(g_pfnSecondsSource(g_poSecondsContext) * 1000.0));
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(fnElapsed()).count());
}

double Plat_fnGetSeconds()
{
    if (g_pfnSecondsSource != nullptr)
        return g_pfnSecondsSource(g_poSecondsContext);
    return std::chrono::duration<double>(fnElapsed()).count();
}

void Plat_fnSetSecondsSource(double (*_pfnSeconds)(void*), void* _poContext)
{
    g_pfnSecondsSource = _pfnSeconds;
    // Removing the source also drops its context, so no stale pointer is kept.
    g_poSecondsContext = _pfnSeconds != nullptr ? _poContext : nullptr;
}

std::int64_t Plat_fnGetPerformanceCounter()
{
    const auto oNow = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(oNow).count();
}

std::int64_t Plat_fnGetPerformanceFrequency()
{
    return 1000000000;
}
