/*
 * Drives one Timer through real start, stop, read and reset calls, and checks through the captured
 * log that calls out of order are reported.
 */
#include "core/timer/Timer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Timer, AddsTheTimeBetweenStartsAndStops)
{
    Timer oTimer;
    EXPECT_EQ(oTimer.m_fn_fGetElapsedMs(), 0.0f);
    oTimer.m_fn_vStart();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    oTimer.m_fn_vStop();
    const float fFirst = oTimer.m_fn_fGetElapsedMs();
    // The bound sits 5 ms under the 20 ms sleep, which leaves room for a coarse clock.
    EXPECT_GE(fFirst, 15.0f);
    oTimer.m_fn_vStart();
    oTimer.m_fn_vStop();
    EXPECT_GE(oTimer.m_fn_fGetElapsedMs(), fFirst);
    oTimer.m_fn_vReset();
    EXPECT_EQ(oTimer.m_fn_fGetElapsedMs(), 0.0f);
}

TEST(Timer, MisuseIsReportedAndCountsNothing)
{
    LogCapture oLog;
    Timer oTimer;
    oTimer.m_fn_vStop();
    EXPECT_TRUE(oLog.m_fn_bContains("A timer must be started before being stopped."));
    EXPECT_EQ(oTimer.m_fn_fGetElapsedMs(), 0.0f);
    oTimer.m_fn_vStart();
    // The value read is ignored; the timer is still running, so the start that follows is misuse
    // too.
    oTimer.m_fn_fGetElapsedMs();
    EXPECT_TRUE(oLog.m_fn_bContains("A timer must be stopped before being read."));
    oTimer.m_fn_vStart();
    EXPECT_TRUE(oLog.m_fn_bContains("A timer must be stopped before being started."));
}
