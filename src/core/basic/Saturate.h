// Times, distances, places and dates are kept in 32-bit fields, as the files keep them; the
// arithmetic that can pass 32 bits runs in 64 and comes back here, to the nearest end of the
// range rather than wrapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

constexpr std::int32_t Basic_fnSaturate32(std::int64_t _i64Value)
{
    if (_i64Value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (_i64Value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(_i64Value);
}

constexpr std::int32_t Basic_fnSaturatedAdd(std::int32_t _iA, std::int32_t _iB)
{
    return Basic_fnSaturate32(static_cast<std::int64_t>(_iA) + _iB);
}

constexpr std::int32_t Basic_fnSaturatedSub(std::int32_t _iA, std::int32_t _iB)
{
    return Basic_fnSaturate32(static_cast<std::int64_t>(_iA) - _iB);
}

// A real number truncated to 32 bits: beyond the range, the nearest end; not a number, 0.
inline std::int32_t Basic_fnSaturateToInt32(double _dValue)
{
    if (std::isnan(_dValue))
        return 0;
    if (_dValue >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (_dValue <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(_dValue);
}

// Whether a value read from a file or a database is a number within [_dMin, _dMax].
inline bool Basic_fnIsFiniteIn(double _dValue, double _dMin, double _dMax)
{
    return std::isfinite(_dValue) && _dValue >= _dMin && _dValue <= _dMax;
}
