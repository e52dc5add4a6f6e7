/*
 * Checks dates held as 32-bit counts of seconds: ISO weeks, sums that carry over, day differences,
 * time zones and the ends of the range. Most tests build a date from year, month and day at noon,
 * change it, and read the calendar fields back. Out-of-range years are expected to be logged and
 * brought within bounds. One test changes the time zone of the whole process and has to remove
 * that setting before it ends.
 */
#include "core/timer/SystemTime.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// The made time already lies at noon, so only the difference from 12 is added. Hour 0 becomes -12
// hours, which is midnight of the same day.
SystemTime fnAt(int _iYear, int _iMonth, int _iDay, int _iHour = 12)
{
    SystemTime oTime;
    oTime.m_fn_vSetTime(SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay));
    oTime.m_fn_vAddHours(_iHour - 12);
    return oTime;
}

} // namespace

TEST(SystemTime, IsoWeeks)
{
    struct SCase { int m_iYear, m_iMonth, m_iDay, m_iWeek; };
    // Dates around New Year, where the week can belong to the neighbouring year: 1 January 2010 is
    // a Friday in week 53 of 2009, and 31 December 2018 is a Monday in week 1 of 2019.
    const SCase aoCases[] = {
        {2010, 1, 1, 53}, {2010, 1, 4, 1}, {2018, 12, 31, 1}, {2015, 12, 31, 53},
        {2009, 12, 31, 53}, {2008, 12, 29, 1}, {2005, 1, 2, 53}, {2021, 1, 3, 53}, {2020, 12, 31, 53},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(fnAt(roCase.m_iYear, roCase.m_iMonth, roCase.m_iDay).m_fn_iGetWeek(), roCase.m_iWeek)
            << roCase.m_iYear << "-" << roCase.m_iMonth << "-" << roCase.m_iDay;
}

TEST(SystemTime, WeeksAgreeWithTheCLibraryOnEveryDay)
{
    // The last day ends up in late 2037, so the seconds still fit into 32 bits.
    for (std::int64_t i64Day = 0; i64Day < 24800; ++i64Day)
    {
        SystemTime oTime;
        oTime.m_fn_vSetTimeUTC(static_cast<std::int32_t>(i64Day * 86400 + 43200));
        const std::time_t iTime = static_cast<std::time_t>(i64Day * 86400 + 43200);
        std::tm oBroken{};
        gmtime_r(&iTime, &oBroken);
        char szWeek[8];
        std::strftime(szWeek, sizeof szWeek, "%V", &oBroken);
        // An assertion that stops at the first difference, as one error could otherwise repeat for
        // thousands of days.
        ASSERT_EQ(oTime.m_fn_iGetWeek(), std::atoi(szWeek)) << "day " << i64Day;
    }
}

TEST(SystemTime, MakeTimeAndArithmeticCarryOverflow)
{
    // February 2007 has 28 days, so day 30 carries over to 2 March.
    const SystemTime oMade = fnAt(2007, 2, 30);
    EXPECT_EQ(oMade.m_fn_iGetMonth(), 3);
    EXPECT_EQ(oMade.m_fn_iGetMDay(), 2);
    EXPECT_EQ(oMade.m_fn_iGetHour(), 12);

    struct SCase { int m_iYear; int m_iMonths; int m_iMonth; int m_iDay; };
    // Each starts at 31 January. One month on is 31 February, which becomes 3 March in 2007 and 2
    // March in the leap year 2008. Two months back is 31 November, which becomes 1 December.
    const SCase aoCases[] = {{2007, 1, 3, 3}, {2008, 1, 3, 2}, {2007, -2, 12, 1}, {2007, 12, 1, 31}};
    for (const SCase& roCase : aoCases)
    {
        SystemTime oTime = fnAt(roCase.m_iYear, 1, 31);
        oTime.m_fn_vAddMonths(roCase.m_iMonths);
        EXPECT_EQ(oTime.m_fn_iGetMonth(), roCase.m_iMonth) << roCase.m_iYear << " " << roCase.m_iMonths;
        EXPECT_EQ(oTime.m_fn_iGetMDay(), roCase.m_iDay) << roCase.m_iYear << " " << roCase.m_iMonths;
    }

    SystemTime oTime = fnAt(2008, 2, 29);
    // 29 February 2009 does not exist and carries to 1 March. A day back is then 28 February, day
    // 31 + 28 = 59 counted from 1.
    oTime.m_fn_vAddYears(1);
    EXPECT_EQ(oTime.m_fn_iGetMonth(), 3);
    EXPECT_EQ(oTime.m_fn_iGetMDay(), 1);
    oTime.m_fn_vAddDays(-1);
    EXPECT_EQ(oTime.m_fn_iGetMDay(), 28);
    EXPECT_EQ(oTime.m_fn_iGetYDayReajuste(), 59);
}

TEST(SystemTime, DiffDaysTruncatesAndIsSymmetric)
{
    const SystemTime oA = fnAt(2010, 3, 1, 0);
    // 36 hours apart, or 1.5 days: the fraction is cut off and the sign is dropped.
    const SystemTime oB = fnAt(2010, 3, 2, 12);
    EXPECT_EQ(oA.m_fn_iGetDiffDays(oB), 1);
    EXPECT_EQ(oB.m_fn_iGetDiffDays(oA), 1);
    // Noon to noon across the spring clock change is one whole day: game days are 86400 s.
    EXPECT_EQ(fnAt(2010, 3, 28).m_fn_iGetDiffDays(fnAt(2010, 3, 27)), 1);
}

TEST(SystemTime, WeekdaysAndDaysOfYear)
{
    const SystemTime oSunday = fnAt(2010, 1, 3);
    EXPECT_EQ(oSunday.m_fn_iGetWDay(), 0);
    // Sunday is 0 in the plain count and 7 in the adjusted one, which makes Monday the first day.
    EXPECT_EQ(oSunday.m_fn_iGetWDayReajuste(), 7);
    const SystemTime oMonday = fnAt(2010, 1, 4);
    EXPECT_EQ(oMonday.m_fn_iGetWDayReajuste(), 1);
    EXPECT_EQ(oMonday.m_fn_iGetYDay(), 3);
    EXPECT_EQ(oMonday.m_fn_iGetYDayReajuste(), 4);
    EXPECT_EQ(oMonday.m_fn_iGetYear(), 2010);
}

TEST(SystemTime, TheMachineTimeZoneChangesNothing)
{
    const char* aszZones[] = {"UTC", "America/New_York", "Europe/Paris", "Asia/Tokyo"};
    // Zero stands for "not set yet", which no date in 2010 can produce.
    std::int32_t iFirst = 0;
    for (const char* szZone : aszZones)
    {
        setenv("TZ", szZone, 1);
        // Makes the C library take up the changed TZ variable.
        tzset();
        SystemTime oTime = fnAt(2010, 3, 27);
        // Noon on 27 to noon on 28 March crosses the clock change in Paris. Local time rules would
        // shift the hour there.
        oTime.m_fn_vAddDays(1);
        if (iFirst == 0)
            iFirst = oTime.m_fn_iGetTime();
        EXPECT_EQ(oTime.m_fn_iGetTime(), iFirst) << szZone;
        EXPECT_EQ(oTime.m_fn_iGetHour(), 12) << szZone;
        EXPECT_EQ(oTime.m_fn_iGetWeek(), 12) << szZone;
    }
    unsetenv("TZ");
    tzset();
}

TEST(SystemTime, DatesAreThirtyTwoBitsLikeTheFiles)
{
    SystemTime oTime;
    oTime.m_fn_vSetTimeUTC(-86400);
    EXPECT_EQ(oTime.m_fn_iGetYear(), 1969);
    oTime.m_fn_vSetTimeUTC(0x7FFFFFFF);
    EXPECT_EQ(oTime.m_fn_iGetYear(), 2038);
    EXPECT_EQ(oTime.m_fn_iGetMonth(), 1);
}

// A year, month or day count from damaged data never wraps a date: the year is reported and
// brought within the 32-bit dates, and the sums stop at the ends of the range.
TEST(SystemTime, HostileYearsAndCountsAreBoundedNotWrapped)
{
    LogCapture oLog;
    const struct
    {
        int m_iYear, m_iMonth, m_iDay;
        // 0 means that the year is not checked. Those rows only have to get through without a
        // failure.
        int m_iExpectedYear;
    } aoCases[] = {
        {std::numeric_limits<int>::min(), 1, 1, SystemTime::s_iFirstYear},
        {std::numeric_limits<int>::max(), 1, 1, SystemTime::s_iLastYear},
        {-5, 6, 1, SystemTime::s_iFirstYear},
        {2007, std::numeric_limits<int>::min(), 1, 0},
        {2007, 1, std::numeric_limits<int>::max(), 0},
    };
    for (const auto& roCase : aoCases)
    {
        SystemTime oTime;
        oTime.m_fn_vSetTime(SystemTime::s_fn_iMakeTime(roCase.m_iYear, roCase.m_iMonth, roCase.m_iDay));
        if (roCase.m_iExpectedYear != 0)
        {
            EXPECT_EQ(oTime.m_fn_iGetYear(), roCase.m_iExpectedYear) << roCase.m_iYear;
        }
    }
    // Three rows have a year out of range. The two rows for 2007 are not reported, however extreme
    // their month or day.
    EXPECT_EQ(oLog.m_fn_uiCount("is not a game year (1902 to 2037)"), 3u);

    SystemTime oTime = fnAt(2007, 6, 1);
    oTime.m_fn_vAddDays(std::numeric_limits<int>::max());
    oTime.m_fn_vAddYears(std::numeric_limits<int>::max());
    // Beyond the 32-bit dates the date is kept at their end.
    SystemTime oLate = fnAt(2007, 6, 1);
    // The year 2107 is past the last 32-bit date, so the result stops at the largest value instead
    // of wrapping to a negative one.
    oLate.m_fn_vAddYears(100);
    EXPECT_EQ(oLate.m_fn_iGetTime(), std::numeric_limits<std::int32_t>::max());
}
