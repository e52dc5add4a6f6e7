/*
 * Writes formatted lines to the race's log file while the debug option is on, and turns seconds
 * into short time texts for such lines.
 */
#include "race/quicksim/SimulationLog.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The longest race time a log line shows, in hours.
constexpr int SIMRACE_MAX_HOURS = 999;

} // namespace

bool IRS2_CSimulationLog::m_fn_bIsLogOn() const
{
    // Only the low byte counts: an option value of 0x100 leaves the log off.
    return (Basic_fnGetOption(Basic_eOption_Debug) & 0xff) != 0;
}

void IRS2_CSimulationLog::m_fn_vLog(const char* _szFile, int _iLine, const char* _szFormat, ...)
{
    if (!m_fn_bIsLogOn())
        return;
    // Longer texts are cut to 1023 characters, still terminated.
    char szText[1024];
    va_list oArguments;
    va_start(oArguments, _szFormat);
    std::vsnprintf(szText, sizeof(szText), _szFormat, oArguments);
    va_end(oArguments);
    const char* szBase = std::strrchr(_szFile, '/');
    Log_fnPrintfToFile(m_strLogName, "%s(%d) : %s", szBase != nullptr ? szBase + 1 : _szFile, _iLine, szText);
}

const char* fn_szFormatSimulationTime(float _fSeconds)
{
    const float fInHour = std::fmod(_fSeconds, 3600.0f);
    // Rounding can reach 60, which must carry upwards: 3599.6 gives 60 seconds, so 0 and a minute
    // more, then 60 minutes, so 0 and an hour more, shown as 1h00'00''.
    int iSeconds = static_cast<int>(std::fmod(fInHour, 60.0f) + 0.5f);
    int iCarry = 0;
    if (iSeconds == 60)
        iSeconds = 0, iCarry = 1;
    int iMinutes = static_cast<int>(fInHour / 60.0f) + iCarry;
    iCarry = 0;
    if (iMinutes == 60)
        iMinutes = 0, iCarry = 1;
    const int iHours = std::min(static_cast<int>(_fSeconds / 3600.0f) + iCarry, SIMRACE_MAX_HOURS);
    if (iHours >= 1)
        return Basic_fnFormat("%ih%02i'%02i''", iHours, iMinutes, iSeconds);
    if (iMinutes >= 1)
        return Basic_fnFormat("%i'%02i''", iMinutes, iSeconds);
    return Basic_fnFormat("%i''", iSeconds);
}
