// Script timers, their "Timer" events, and the timer and date natives under several time zones.
#include "core/value/ReceiverDirectory.h"
#include "natives/core/TimerLibrary.h"
#include "core/value/MessageReceiver.h"
#include "script/lib/NativeCall.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A component that records the "Timer" events it receives, and may act on them.
class RecordingComponent : public Net_CMessageReceiver
{
public:
    // The count excludes the name: argument 0 is "Timer", argument 1 the timer's number, and the
    // count is 1.
    void m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues) override
    {
        EXPECT_EQ(_iNumValues, 1);
        EXPECT_STREQ(_poMessage->m_fn_poGetArg(0)->Get_szValue(), "Timer");
        // Recorded before the handler runs, so events a handler causes in turn would come after
        // this one in the list.
        m_aiTimers.push_back(_poMessage->m_fn_poGetArg(1)->Get_i32Value());
        if (m_pfnOnEvent)
            m_pfnOnEvent(m_aiTimers.back());
    }

    std::vector<int> m_aiTimers;
    std::function<void(int)> m_pfnOnEvent;
};

// Long enough for the millisecond clock to move.
void fnLetTimePass()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

// A period that never ends during a test.
constexpr float g_fNever = 1.0e9f;

// The GUI's directory of components, here numbered 1 to 4 and named by dynamic values.
class ComponentDirectory : public Net_CReceiverDirectory
{
public:
    Net_CMessageReceiver* m_fn_poGetReceiver(const Net_CArgument& _roValue) override
    {
        const std::int32_t iNumber = _roValue.m_i32Value;
        // Only a dynamic value within 1 to 4 is used as an index: 2 gives slot 1, while a plain
        // integer 2 or a dynamic 5 gives null. A slot never filled is null too.
        return (_roValue.GetType() == dynamict && iNumber >= 1 && iNumber <= 4) ? m_apoComponents[iNumber - 1] : nullptr;
    }
    // Left empty because the tests build their values with fnComponentValue.
    void m_fn_vSetReceiverValue(Net_CMessageReceiver*, Net_CArgument*) override {}

    RecordingComponent* m_apoComponents[4] = {};
};

// Builds the value a script would hold for a component: the type is made dynamic first, and the
// number is then written over the null.
Net_CArgument fnComponentValue(std::int32_t _iNumber)
{
    Net_CArgument oValue;
    oValue.m_fn_vSetDynamic(nullptr);
    oValue.m_i32Value = _iNumber;
    return oValue;
}

} // namespace

TEST(TimerLibrary, TheNinthTimerOfEightSlotsIsRefused)
{
    RecordingComponent oComponent;
    Timer_CLibrary oLibrary(8);
    // Numbers start at 1 and follow the order of creation while no slot has been given back.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(oLibrary.m_fn_iCreateTimer(g_fNever, &oComponent, 1), i);
    LogCapture oLog;
    EXPECT_EQ(oLibrary.m_fn_iCreateTimer(g_fNever, &oComponent, 1), -1);
    EXPECT_TRUE(oLog.m_fn_bContains("no more timer left"));

    // A destroyed timer gives its number back at the next update, the lowest free first.
    oLibrary.m_fn_vDestroyTimer(3);
    // Destroying only marks the timer. It still counts and keeps its number until the update, so
    // the count goes from 8 to 7 one line later.
    EXPECT_EQ(oLibrary.m_fn_iGetNumRunningTimers(), 8);
    oLibrary.m_fn_vUpdate();
    EXPECT_EQ(oLibrary.m_fn_iGetNumRunningTimers(), 7);
    EXPECT_EQ(oLibrary.m_fn_iCreateTimer(g_fNever, &oComponent, 1), 3);
    EXPECT_TRUE(oComponent.m_aiTimers.empty());
}

TEST(TimerLibrary, BadTimerNumbersAreReportedAndChangeNothing)
{
    RecordingComponent oComponent;
    Timer_CLibrary oLibrary(2);
    oLibrary.m_fn_iCreateTimer(g_fNever, &oComponent, 1);
    // With two slots and only timer 1 created, each number breaks one check: 0 is below the range,
    // 3 is past it since 3-1 is not below 2, and 2 is in range but its slot is empty.
    const std::pair<int, const char*> aoCases[] = {
        {0, "iTimerIndex>0"},
        {3, "iTimerIndex-1<m_iNumTimers"},
        {2, "m_dpoTimers[iTimerIndex-1]!=NULL"},
    };
    for (const auto& [iNumber, szCondition] : aoCases)
    {
        // A fresh capture for each case, so a message from an earlier number cannot satisfy this
        // one.
        LogCapture oLog;
        oLibrary.m_fn_vDestroyTimer(iNumber);
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("wrong timer index (") + szCondition + ")")) << iNumber;
    }
    oLibrary.m_fn_vUpdate();
    EXPECT_EQ(oLibrary.m_fn_iGetNumRunningTimers(), 1);
}

TEST(TimerLibrary, ANonRepeatingTimerFiresOnceWithItsNumber)
{
    RecordingComponent oComponent;
    Timer_CLibrary oLibrary(8);
    // This timer takes number 1 and never ends, so the event expected below must carry the number
    // 2 of the timer that really fired.
    oLibrary.m_fn_iCreateTimer(g_fNever, &oComponent, 0);
    EXPECT_EQ(oLibrary.m_fn_iCreateTimer(0.0f, &oComponent, 0), 2);
    for (int i = 0; i < 3; ++i)
    {
        fnLetTimePass();
        oLibrary.m_fn_vUpdate();
    }
    // Three updates give a single event, and the fired timer leaves without being destroyed by
    // hand.
    EXPECT_EQ(oComponent.m_aiTimers, std::vector<int>{2});
    EXPECT_EQ(oLibrary.m_fn_iGetNumRunningTimers(), 1);
}

TEST(TimerLibrary, ARepeatingTimerFiresUntilDestroyed)
{
    RecordingComponent oComponent;
    Timer_CLibrary oLibrary(8);
    const int iTimer = oLibrary.m_fn_iCreateTimer(0.0f, &oComponent, 1);
    for (int i = 0; i < 3; ++i)
    {
        fnLetTimePass();
        oLibrary.m_fn_vUpdate();
    }
    // Each update fires a due timer once, so three updates give three events.
    EXPECT_EQ(oComponent.m_aiTimers, (std::vector<int>{iTimer, iTimer, iTimer}));
    oLibrary.m_fn_vDestroyTimer(iTimer);
    fnLetTimePass();
    oLibrary.m_fn_vUpdate();
    // The fourth update frees the timer without a last event.
    EXPECT_EQ(oComponent.m_aiTimers.size(), 3u);
    EXPECT_EQ(oLibrary.m_fn_iGetNumRunningTimers(), 0);
}

TEST(TimerLibrary, ATimerWithoutComponentEndsWithoutFiring)
{
    Timer_CLibrary oLibrary(8);
    LogCapture oLog;
    // The missing component is reported, yet the timer is still created and given number 1. It
    // ends at the first update, although it was asked to repeat.
    EXPECT_EQ(oLibrary.m_fn_iCreateTimer(0.0f, nullptr, 1), 1);
    EXPECT_TRUE(oLog.m_fn_bContains("Timer : bad component parameters"));
    fnLetTimePass();
    oLibrary.m_fn_vUpdate();
    EXPECT_EQ(oLibrary.m_fn_iGetNumRunningTimers(), 0);
    oLibrary.m_fn_vSendMessage(nullptr, 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Timer : Can't send message to null component !"));
}

TEST(TimerLibrary, HandlersMayCreateAndDestroyTimersWhileTheyFire)
{
    RecordingComponent oComponent;
    // Two slots leave room for the timer the handler creates, even while the one it destroys still
    // holds its number.
    Timer_CLibrary oLibrary(2);
    oComponent.m_pfnOnEvent = [&](int _iTimer) {
        // The loop is pumped from a handler: the nested poll does nothing.
        oLibrary.m_fn_vUpdate();
        oLibrary.m_fn_vDestroyTimer(_iTimer);
        oLibrary.m_fn_iCreateTimer(g_fNever, &oComponent, 0);
    };
    oLibrary.m_fn_iCreateTimer(0.0f, &oComponent, 1);
    fnLetTimePass();
    oLibrary.m_fn_vUpdate();
    // One event only: had the nested update fired the timer again, the handler would have called
    // itself without end.
    EXPECT_EQ(oComponent.m_aiTimers, std::vector<int>{1});
    oLibrary.m_fn_vUpdate();
    // What remains is the timer created by the handler, which does not end during the test.
    EXPECT_EQ(oLibrary.m_fn_iGetNumRunningTimers(), 1);
    EXPECT_EQ(oComponent.m_aiTimers.size(), 1u);
}

TEST(TimerLibrary, ScriptTimersPostToTheComponentTheirValueNames)
{
    RecordingComponent oComponent;
    ComponentDirectory oDirectory;
    // Index 1 is the component that scripts call number 2.
    oDirectory.m_apoComponents[1] = &oComponent;
    Timer_CLibrary oLibrary(8);
    NativeCaller oCall(Timer_CLibrary::s_fn_aoGetNatives(), &oLibrary);
    {
        // Without a directory a script names no component.
        LogCapture oLog;
        // The timer ends in the update below, which frees number 1 for the next creation.
        EXPECT_EQ(oCall.m_fn_iCall("CreateTimer2", {Net_fnFloat(0.0f), fnComponentValue(2), Net_fnInt(1)}), 1);
        EXPECT_TRUE(oLog.m_fn_bContains("Timer : bad component parameters"));
        oLibrary.m_fn_vUpdate();
    }
    oLibrary.m_fn_vSetReceiverDirectory(&oDirectory);
    EXPECT_EQ(oCall.m_fn_iCall("CreateTimer2", {Net_fnFloat(0.0f), fnComponentValue(2), Net_fnInt(1)}), 1);
    {
        LogCapture oLog;
        // The component number is right but its type is a plain integer. This is reported, and the
        // timer still takes number 2.
        EXPECT_EQ(oCall.m_fn_iCall("CreateTimer2", {Net_fnFloat(0.0f), Net_fnInt(2), Net_fnInt(0)}), 2);
        EXPECT_TRUE(oLog.m_fn_bContains("not a dynamic value"));
    }
    EXPECT_EQ(oCall.m_fn_iCall("CreateTimer2", {Net_fnFloat(0.0f), fnComponentValue(2), Net_fnInt(0)}), 3);
    fnLetTimePass();
    oLibrary.m_fn_vUpdate();
    // Timer 2 named no component and posted nothing, so its number is absent between 1 and 3.
    EXPECT_EQ(oComponent.m_aiTimers, (std::vector<int>{1, 3}));

    // Once its component is gone the timer ends quietly.
    oDirectory.m_apoComponents[1] = nullptr;
    fnLetTimePass();
    oLibrary.m_fn_vUpdate();
    EXPECT_EQ(oComponent.m_aiTimers.size(), 2u);
    // Timer 2 had no component, timer 3 was not repeating, and timer 1 ended when its component
    // could no longer be found.
    EXPECT_EQ(oLibrary.m_fn_iGetNumRunningTimers(), 0);

    EXPECT_EQ(oCall.m_fn_iCall("DestroyTimer", {Net_fnInt(1)}), 0);
}

namespace {

// Runs the test body under each time zone, restoring the machine's afterwards.
class TimeZones : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        const char* szOld = std::getenv("TZ");
        // Remembered apart from the text because an unset TZ and an empty one mean different
        // things to the C library.
        m_bHadZone = szOld != nullptr;
        // Copied into a string, since the pointer from getenv may not survive the setenv below.
        m_strOldZone = m_bHadZone ? szOld : "";
        setenv("TZ", GetParam(), 1);
        // Makes the C library read TZ again, so that the conversions in the test use the new zone.
        tzset();
    }
    void TearDown() override
    {
        if (m_bHadZone)
            setenv("TZ", m_strOldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Goes through the native, so the dates used by these tests rest on MakeTime and stand for
    // noon in the current zone.
    std::int32_t m_fn_iMakeTime(int _iYear, int _iMonth, int _iDay)
    {
        return m_oCall.m_fn_iCall("MakeTime", {Net_fnInt(_iYear), Net_fnInt(_iMonth), Net_fnInt(_iDay)});
    }
    std::int32_t m_fn_iField(const char* _szNative, std::int32_t _iTime) { return m_oCall.m_fn_iCall(_szNative, {Net_fnInt(_iTime)}); }

    // Declared before m_oCall, which is built with its address.
    Timer_CLibrary m_oLibrary{8};
    NativeCaller m_oCall{Timer_CLibrary::s_fn_aoGetNatives(), &m_oLibrary};
    bool m_bHadZone = false;
    std::string m_strOldZone;
};

} // namespace

TEST_P(TimeZones, WeeksFollowTheIsoRule)
{
    struct SCase
    {
        int m_iYear, m_iMonth, m_iDay, m_iWeek;
    };
    // An ISO week belongs to the year that holds its Thursday. Monday 29 December 2008 is thus in
    // week 1, as its Thursday is 1 January 2009, and Sunday 2 January 2005 closes week 53 of 2004.
    const SCase aoCases[] = {
        {2010, 1, 1, 53},   // a Friday: week 53 of 2009
        {2010, 1, 4, 1},    // the first Monday
        {2018, 12, 31, 1},  // a Monday: week 1 of 2019
        {2015, 12, 31, 53}, // a Thursday
        {2008, 12, 29, 1},
        {2005, 1, 2, 53},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(m_fn_iField("GetWeekFromTime", m_fn_iMakeTime(roCase.m_iYear, roCase.m_iMonth, roCase.m_iDay)), roCase.m_iWeek)
            << roCase.m_iYear << "-" << roCase.m_iMonth << "-" << roCase.m_iDay;
}

TEST_P(TimeZones, MakeTimeCarriesDaysAndGivesNoon)
{
    // February 2007 has 28 days, so day 30 runs over by two and becomes 2 March.
    const std::int32_t iTime = m_fn_iMakeTime(2007, 2, 30);
    EXPECT_EQ(m_fn_iField("GetYearFromTime", iTime), 2007);
    EXPECT_EQ(m_fn_iField("GetMonthFromTime", iTime), 3);
    EXPECT_EQ(m_fn_iField("GetMDayFromTime", iTime), 2);
    EXPECT_EQ(m_fn_iField("GetHourFromTime", iTime), 12);
    EXPECT_EQ(m_fn_iField("GetMinFromTime", iTime), 0);
    EXPECT_EQ(m_fn_iField("GetSecFromTime", iTime), 0);
    // This native counts the days of the year from 0: 31 in January, 28 in February and one in
    // March make 60. The "Reajuste" one counts from 1 and gives 61.
    EXPECT_EQ(m_fn_iField("GetYDayFromTime", iTime), 60);
    EXPECT_EQ(m_fn_iField("GetYDayReajusteFromTime", iTime), 61);
    // The "local" natives give the same values as the others.
    const std::pair<const char*, const char*> aoSame[] = {
        {"GetLocalYearFromTime", "GetYearFromTime"}, {"GetLocalMonthFromTime", "GetMonthFromTime"},
        {"GetLocalMDayFromTime", "GetMDayFromTime"}, {"GetLocalHourFromTime", "GetHourFromTime"},
        {"GetLocalMinFromTime", "GetMinFromTime"},
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, which moves the time to 13:02:05 so that
    // the minutes compared are not just 0.
    for (const auto& [szLocal, szPlain] : aoSame)
        EXPECT_EQ(m_fn_iField(szLocal, iTime + 3725), m_fn_iField(szPlain, iTime + 3725)) << szLocal;
}

TEST_P(TimeZones, AdditionsCarryOverflowingFields)
{
    struct SCase
    {
        const char* m_szNative;
        int m_iYear, m_iMonth, m_iDay, m_iCount;
        int m_iExpectedYear, m_iExpectedMonth, m_iExpectedDay, m_iExpectedHour;
    };
    // The field is added first and the date put right afterwards. 31 January plus a month is 31
    // February, which becomes 3 March in 2007 and 2 March in the leap year 2008; 29 February 2008
    // plus a year becomes 1 March 2009.
    const SCase aoCases[] = {
        {"AddMonths", 2007, 1, 31, 1, 2007, 3, 3, 12},
        {"AddMonths", 2008, 1, 31, 1, 2008, 3, 2, 12},
        {"AddDays", 2007, 12, 31, 1, 2008, 1, 1, 12},
        {"AddDays", 2007, 3, 1, -1, 2007, 2, 28, 12},
        {"AddYears", 2008, 2, 29, 1, 2009, 3, 1, 12},
        {"AddHours", 2007, 3, 25, 12, 2007, 3, 26, 0}, // across the spring change: still 12 hours
    };
    for (const SCase& roCase : aoCases)
    {
        const std::int32_t iTime = m_oCall.m_fn_iCall(
            roCase.m_szNative, {Net_fnInt(m_fn_iMakeTime(roCase.m_iYear, roCase.m_iMonth, roCase.m_iDay)), Net_fnInt(roCase.m_iCount)});
        EXPECT_EQ(m_fn_iField("GetYearFromTime", iTime), roCase.m_iExpectedYear) << roCase.m_szNative;
        EXPECT_EQ(m_fn_iField("GetMonthFromTime", iTime), roCase.m_iExpectedMonth) << roCase.m_szNative;
        EXPECT_EQ(m_fn_iField("GetMDayFromTime", iTime), roCase.m_iExpectedDay) << roCase.m_szNative;
        // The day and month cases must keep the noon they started from, whatever the zone.
        EXPECT_EQ(m_fn_iField("GetHourFromTime", iTime), roCase.m_iExpectedHour) << roCase.m_szNative;
    }
}

TEST_P(TimeZones, DayDifferencesAreSymmetricAndTruncated)
{
    // Europe/Paris moved its clocks forward on 25 March 2007, so noon on the 24th to noon on the
    // 25th lasts 23 hours there. Dividing those seconds by 86400 would give 0 instead of the 1
    // expected below.
    const std::int32_t iNoon = m_fn_iMakeTime(2007, 3, 24);
    // 36 hours are a day and a half, so the expected 1 shows that the half is dropped. Swapping
    // the two times must not change the sign.
    const std::int32_t iLater = iNoon + 36 * 3600;
    EXPECT_EQ(m_oCall.m_fn_iCall("GetDiffDays", {Net_fnInt(iNoon), Net_fnInt(iLater)}), 1);
    EXPECT_EQ(m_oCall.m_fn_iCall("GetDiffDays", {Net_fnInt(iLater), Net_fnInt(iNoon)}), 1);
    // Noon to noon across the spring change of the time zones is still a whole day.
    EXPECT_EQ(m_oCall.m_fn_iCall("GetDiffDays", {Net_fnInt(iNoon), Net_fnInt(m_fn_iMakeTime(2007, 3, 25))}), 1);
    // Sunday is 0 for the plain native and 7 for the "Reajuste" one, whose week starts with Monday
    // as 1.
    EXPECT_EQ(m_fn_iField("GetWDayFromTime", m_fn_iMakeTime(2010, 1, 3)), 0);
    EXPECT_EQ(m_fn_iField("GetWDayReajusteFromTime", m_fn_iMakeTime(2010, 1, 3)), 7); // a Sunday
    EXPECT_EQ(m_fn_iField("GetWDayReajusteFromTime", m_fn_iMakeTime(2010, 1, 4)), 1); // a Monday
}

INSTANTIATE_TEST_SUITE_P(TimerLibrary, TimeZones, ::testing::Values("UTC", "America/New_York", "Europe/Paris"),
                         [](const ::testing::TestParamInfo<const char*>& _roInfo) {
                             // GoogleTest does not accept a slash in a parameter name, so
                             // "America/New_York" becomes "America_New_York".
                             std::string strName = _roInfo.param;
                             for (char& c : strName)
                                 if (c == '/')
                                     c = '_';
                             return strName;
                         });

TEST(TimerLibrary, ClocksAndTheCurrentTime)
{
    Timer_CLibrary oLibrary(8);
    NativeCaller oCall(Timer_CLibrary::s_fn_aoGetNatives(), &oLibrary);
    // Both read the clock between the two readings around them (a second either way for the
    // rounding), however long a busy machine keeps the test from running between the calls.
    const std::int32_t iBefore = static_cast<std::int32_t>(std::time(nullptr));
    const std::int32_t iLocal = oCall.m_fn_iCall("GetLocalTime");
    const std::int32_t iSystem = oCall.m_fn_iCall("GetSystemTime");
    const std::int32_t iAfter = static_cast<std::int32_t>(std::time(nullptr));
    for (const std::int32_t iRead : {iLocal, iSystem})
    {
        EXPECT_GE(iRead, iBefore - 1);
        EXPECT_LE(iRead, iAfter + 1);
    }
    // The two natives are compared with each other, so they must count in the same unit from the
    // same start.
    const float fFirst = oCall.m_fn_fCall("TimeGetTimeInS");
    fnLetTimePass();
    EXPECT_GT(oCall.m_fn_fCall("GetPerformanceTimer"), fFirst);
}
