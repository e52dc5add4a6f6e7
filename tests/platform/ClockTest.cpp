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

// A source put in place answers both clocks, until the machine's is given back.
TEST(Clock, ASourcePutInPlaceAnswersBothClocksUntilGivenBack)
{
    double dSeconds = 12.3456;
    Plat_fnSetSecondsSource([](void* _poSeconds) { return *static_cast<double*>(_poSeconds); }, &dSeconds);
    EXPECT_EQ(Plat_fnGetSeconds(), 12.3456);
    EXPECT_EQ(Plat_fnGetTimeMs(), 12345u);
    dSeconds = 20.0;
    EXPECT_EQ(Plat_fnGetSeconds(), 20.0);
    EXPECT_EQ(Plat_fnGetTimeMs(), 20000u);
    // A day and more: the machine's clock, counted from this program's start, is far behind.
    dSeconds = 100000.0;
    Plat_fnSetSecondsSource(nullptr, nullptr);
    EXPECT_LT(Plat_fnGetSeconds(), dSeconds);
    EXPECT_LT(Plat_fnGetTimeMs(), 100000000u);
}
