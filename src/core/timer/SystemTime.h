// Calendar dates. The game keeps every date as a signed 32-bit count of seconds since
// 1970-01-01 00:00 UTC (a day is 86400 seconds, so game dates end in January 2038) and turns
// it into years, months, days and ISO weeks through this class.
//
// Every date is broken down in UTC, the "local" forms included: a game date is not a moment
// of the player's day, and UTC keeps every day 86400 seconds long whatever the machine's
// time zone, so a season plays the same everywhere.
#pragma once

#include "core/basic/Saturate.h"

#include <cstdint>
#include <ctime>

class SystemTime
{
public:
    // Sets nothing: a date is meaningless until one of the setters runs.
    SystemTime() = default;

    void m_fn_vSetToNowUTC();
    void m_fn_vSetToNow();
    // The date as the files keep it, in 32 bits: beyond the range, its nearest end.
    std::int32_t m_fn_iGetTime() const { return Basic_fnSaturate32(m_i64Time); }
    void m_fn_vSetTimeUTC(std::int32_t _iSeconds);
    void m_fn_vSetTime(std::int32_t _iSeconds);

    int m_fn_iGetWDay() const { return m_oTime.tm_wday; }                      // 0..6, Sunday 0
    int m_fn_iGetWDayReajuste() const { return m_oTime.tm_wday == 0 ? 7 : m_oTime.tm_wday; } // Monday 1 .. Sunday 7
    int m_fn_iGetHour() const { return m_oTime.tm_hour; }
    int m_fn_iGetMin() const { return m_oTime.tm_min; }
    int m_fn_iGetSec() const { return m_oTime.tm_sec; }
    int m_fn_iGetYDay() const { return m_oTime.tm_yday; }                      // 0..365
    int m_fn_iGetYDayReajuste() const { return m_oTime.tm_yday + 1; }          // 1..366
    int m_fn_iGetMDay() const { return m_oTime.tm_mday; }                      // 1..31
    int m_fn_iGetMonth() const { return m_oTime.tm_mon + 1; }                  // 1..12
    int m_fn_iGetYear() const { return m_oTime.tm_year + 1900; }

    // Whole days between the two dates, truncated; symmetric.
    int m_fn_iGetDiffDays(const SystemTime& _roOther) const;

    // Add to one field of the date, then carry the overflow into the others (31 January plus
    // one month is 3 March, or 2 March in a leap year).
    void m_fn_vAddDays(int _iCount);
    void m_fn_vAddMonths(int _iCount);
    void m_fn_vAddYears(int _iCount);
    void m_fn_vAddHours(int _iCount);

    // The ISO 8601 week number, 1..53.
    int m_fn_iGetWeek() const;

    // The date of that day at 12:00 (month 1..12); days past the month's end carry over.
    // A year outside s_iFirstYear..s_iLastYear is reported and brought to the nearest.
    static std::int32_t s_fn_iMakeTime(int _iYear, int _iMonth, int _iDay);
    static constexpr int s_iFirstYear = 1902;
    static constexpr int s_iLastYear = 2037;

private:
    void m_fn_vNormalise();

    std::tm m_oTime{};
    std::int64_t m_i64Time = 0;
};
