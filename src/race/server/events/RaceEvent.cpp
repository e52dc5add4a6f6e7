// In-race events: positions in 16.16 fixed point.
#include "race/server/events/RaceEvent.h"

#include "core/basic/Assert.h"

// Truncates toward zero and adds the signed remainder in 65536ths, so -1.5 gives -65536 - 32768 =
// -98304; NaN fails the range check too.
std::int32_t fn_iMake1616Fromf32(float _fValue)
{
    if (!VZ_CHECK(_fValue > -32767.0f && _fValue < 32767.0f, "Bad value for fn_iMake1616Fromf32"))
        return 0;
    const std::int32_t iWhole = static_cast<std::int32_t>(_fValue);
    const float fFraction = _fValue - static_cast<float>(iWhole);
    return iWhole * 65536 + static_cast<std::int32_t>(fFraction * 65536.0f);
}

