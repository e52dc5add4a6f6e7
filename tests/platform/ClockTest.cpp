// The clocks: the seconds of the game clock count from the same start as the millisecond tick
// and never go back.
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, SecondsAgreeWithTheMillisecondTickAndNeverGoBack)
{
    double dLast = Plat_fnGetSeconds();
    for (int i = 0; i < 1000; ++i)
    {
        const double dBefore = Plat_fnGetSeconds();
        const std::uint32_t uiMs = Plat_fnGetTimeMs();
        const double dAfter = Plat_fnGetSeconds();
        EXPECT_GE(dBefore, dLast);
        // The tick truncates to whole milliseconds between the two readings.
        EXPECT_LE(static_cast<double>(uiMs), dAfter * 1000.0);
        EXPECT_GE(static_cast<double>(uiMs) + 1.0, dBefore * 1000.0);
        dLast = dAfter;
    }
}
