// Monotonic clocks over std::chrono::steady_clock.
#include "platform/Clock.h"

#include <chrono>

namespace {

std::chrono::steady_clock::duration fnElapsed()
{
    static const auto s_oStart = std::chrono::steady_clock::now();
    return std::chrono::steady_clock::now() - s_oStart;
}

} // namespace

std::uint32_t Plat_fnGetTimeMs()
{
    // Counted from the process start, so the 32-bit count wraps only after 49 days of play.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(fnElapsed()).count());
}

double Plat_fnGetSeconds()
{
    return std::chrono::duration<double>(fnElapsed()).count();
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
