// Calendar dates in UTC.
#include "core/timer/SystemTime.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Saturate.h"

#include <algorithm>

#include <cstdlib>

namespace {

// Holds a date both as a 64-bit count of seconds and as broken-down UTC fields, and keeps the two
// in step. The setters go from seconds to fields through fnBreakDown. The add methods and
// s_fn_iMakeTime go the other way: they change a field, then m_fn_vNormalise rebuilds the rest.
std::tm fnBreakDown(std::int64_t _i64Time)
{
    const std::time_t iTime = static_cast<std::time_t>(_i64Time);
    std::tm oTime{};
    gmtime_r(&iTime, &oTime);
    return oTime;
}

bool fnIsLeapYear(int _iYear)
{
    return (_iYear % 4 == 0 && _iYear % 100 != 0) || _iYear % 400 == 0;
}

} // namespace

void SystemTime::m_fn_vSetToNowUTC()
{
    m_i64Time = static_cast<std::int64_t>(std::time(nullptr));
    m_oTime = fnBreakDown(m_i64Time);
}

void SystemTime::m_fn_vSetToNow()
{
    m_fn_vSetToNowUTC();
}

void SystemTime::m_fn_vSetTimeUTC(std::int32_t _iSeconds)
{
    m_i64Time = _iSeconds;
    m_oTime = fnBreakDown(m_i64Time);
}

void SystemTime::m_fn_vSetTime(std::int32_t _iSeconds)
{
    m_fn_vSetTimeUTC(_iSeconds);
}

int SystemTime::m_fn_iGetDiffDays(const SystemTime& _roOther) const
{
    // Widened before subtracting, since two 32-bit dates can lie further apart than an int can
    // hold. A gap of 86399 seconds counts as 0 days, 172799 as 1.
    const std::int64_t i64Diff = static_cast<std::int64_t>(m_fn_iGetTime()) - _roOther.m_fn_iGetTime();
    return static_cast<int>(std::llabs(i64Diff) / 86400);
}

void SystemTime::m_fn_vNormalise()
{
    // timegm also rewrites m_oTime with every field in range, weekday and day of the year
    // included, which m_fn_iGetWeek depends on.
    const std::time_t iResult = timegm(&m_oTime);
    VZ_ASSERT(iResult != static_cast<std::time_t>(-1), "Timer: mktime failed....");
    m_i64Time = static_cast<std::int64_t>(iResult);
}

void SystemTime::m_fn_vAddDays(int _iCount)
{
    // Saturated because a plain int sum could overflow before timegm gets to carry it.
    m_oTime.tm_mday = Basic_fnSaturatedAdd(m_oTime.tm_mday, _iCount);
    m_fn_vNormalise();
}

void SystemTime::m_fn_vAddMonths(int _iCount)
{
    m_oTime.tm_mon = Basic_fnSaturatedAdd(m_oTime.tm_mon, _iCount);
    m_fn_vNormalise();
}

void SystemTime::m_fn_vAddYears(int _iCount)
{
    m_oTime.tm_year = Basic_fnSaturatedAdd(m_oTime.tm_year, _iCount);
    m_fn_vNormalise();
}

void SystemTime::m_fn_vAddHours(int _iCount)
{
    m_oTime.tm_hour = Basic_fnSaturatedAdd(m_oTime.tm_hour, _iCount);
    m_fn_vNormalise();
}

int SystemTime::m_fn_iGetWeek() const
{
    // The week of a date is the week of its Thursday, numbered in the Thursday's year.
    const int iMondayBased = (m_oTime.tm_wday + 6) % 7;
    const int iThursday = m_oTime.tm_yday - iMondayBased + 3;
    const int iYear = m_fn_iGetYear();
    // Friday 1 January 2021 has its Thursday at day -1; with the 366 days of 2020 that is day 365,
    // hence week 53.
    if (iThursday < 0)
    {
        const int iPreviousYearDays = fnIsLeapYear(iYear - 1) ? 366 : 365;
        return (iThursday + iPreviousYearDays) / 7 + 1;
    }
    const int iYearDays = fnIsLeapYear(iYear) ? 366 : 365;
    // Tuesday 31 December 2024 is day 365 and its Thursday day 367, past the 366 days of that
    // year, hence week 1.
    if (iThursday >= iYearDays)
        return 1;
    return iThursday / 7 + 1;
}

std::int32_t SystemTime::s_fn_iMakeTime(int _iYear, int _iMonth, int _iDay)
{
    // A date kept in 32 bits lies between 1902 and 2037: a year beyond is reported and brought
    // to the nearest.
    if (!VZ_CHECK(_iYear >= s_iFirstYear && _iYear <= s_iLastYear,
                  Basic_fnFormat("the year %d is not a game year (%d to %d)", _iYear, s_iFirstYear, s_iLastYear)))
        _iYear = std::clamp(_iYear, s_iFirstYear, s_iLastYear);
    SystemTime oTime;
    oTime.m_oTime.tm_year = _iYear - 1900;
    // Only the year is clamped. Month 13 of 2037 still carries into January 2038, and
    // m_fn_iGetTime saturates a result beyond 32 bits.
    oTime.m_oTime.tm_mon = Basic_fnSaturatedSub(_iMonth, 1);
    oTime.m_oTime.tm_mday = _iDay;
    oTime.m_oTime.tm_hour = 12;
    oTime.m_oTime.tm_isdst = -1;
    oTime.m_fn_vNormalise();
    return oTime.m_fn_iGetTime();
}
