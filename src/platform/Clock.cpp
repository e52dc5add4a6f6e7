// Monotonic clocks over std::chrono::steady_clock.
#include "platform/Clock.h"

#include <chrono>

std::uint32_t Plat_fnGetTimeMs()
{
    const auto oNow = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(oNow).count());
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
