// Ratios, interpolations, clamps and rounding to a step.
#include "core/tools/MathTool.h"

#include "core/basic/Assert.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Integer differences are taken wide so that extreme bounds cannot overflow; for every
// difference an int can hold the float result is the same.
float fnDifference(int _iTo, int _iFrom)
{
    return static_cast<float>(static_cast<std::int64_t>(_iTo) - _iFrom);
}

void fnCheckBetween(float _fBetween, const char* _szCondition)
{
    // Written as a negation so that NaN is reported too. Nothing is clamped: the callers go on and
    // extrapolate beyond their end points.
    if (!(_fBetween >= 0.0f && _fBetween <= 1.0f))
        VZ_REPORT(_szCondition, "Bad parameter.");
}

constexpr const char* g_szBetweenCast = "(f32x)_fBetween >= 0.0f && (f32x)_fBetween <= 1.0f";

} // namespace

void Math_fnReportBadBounds(const char* _szCondition, const char* _szMessage)
{
    VZ_REPORT(_szCondition, _szMessage);
}

float Math_fnGetRatioInt(int _iValue, int _imin, int _imax)
{
    // Only a report; the tests below still run, so with bounds 10 and 0 the value 5 gives 0.
    if (!(_imin <= _imax))
        VZ_REPORT("_fmin<=_fmax", "Bad parameters.");
    // Testing the lower bound first makes equal bounds give 0 at the bound itself, and together
    // the two tests keep a zero difference out of the division.
    if (_iValue <= _imin)
        return 0.0f;
    if (_iValue >= _imax)
        return 1.0f;
    // 15 between 10 and 20 gives 5 / 10 = 0.5.
    return fnDifference(_iValue, _imin) / fnDifference(_imax, _imin);
}

float Math_fnGetRatioFloatInt(float _fValue, int _imin, int _imax)
{
    if (!(_imin <= _imax))
        VZ_REPORT("_fmin<=_fmax", "Bad parameters.");
    if (_fValue <= static_cast<float>(_imin))
        return 0.0f;
    if (_fValue >= static_cast<float>(_imax))
        return 1.0f;
    // A NaN value fails both comparisons above and comes out as NaN.
    return (_fValue - static_cast<float>(_imin)) / fnDifference(_imax, _imin);
}

float Math_fnGetRatioB(int _iValue, float _fmin, float _fmax)
{
    if (!(_fmin <= _fmax))
        VZ_REPORT("_fmin<=_fmax", "Bad parameters.");
    const float fValue = static_cast<float>(_iValue);
    if (fValue <= _fmin)
        return 0.0f;
    if (fValue >= _fmax)
        return 1.0f;
    return (fValue - _fmin) / (_fmax - _fmin);
}

float Math_fnGetRatioC(int _iValue, int _imin, float _fmax)
{
    const float fmin = static_cast<float>(_imin);
    if (!(fmin <= _fmax))
        VZ_REPORT("_fmin<=_fmax", "Bad parameters.");
    // The lower bound is compared as integers, hence exactly, while the upper one needs the value
    // as a float. If both bounds are equal as floats, one of the two tests returns before the
    // division.
    if (_iValue <= _imin)
        return 0.0f;
    if (static_cast<float>(_iValue) >= _fmax)
        return 1.0f;
    return fnDifference(_iValue, _imin) / (_fmax - fmin);
}

float Math_fnInterpolateInt(float _fBetween, float _fFrom, int _iTo)
{
    fnCheckBetween(_fBetween, g_szBetweenCast);
    return _fFrom + _fBetween * (static_cast<float>(_iTo) - _fFrom);
}

float Math_fnInterpolateIntInt(float _fBetween, int _iFrom, int _iTo)
{
    fnCheckBetween(_fBetween, g_szBetweenCast);
    // A quarter of the way from 10 to 20 gives 10 + 0.25 x 10 = 12.5.
    return static_cast<float>(_iFrom) + _fBetween * fnDifference(_iTo, _iFrom);
}

float Math_fnInterpolateB(float _fBetween, int _iFrom, float _fTo)
{
    fnCheckBetween(_fBetween, g_szBetweenCast);
    const float fFrom = static_cast<float>(_iFrom);
    return fFrom + _fBetween * (_fTo - fFrom);
}

void Math_fnRoundTo(float& _rfValue, float _fRoundValue)
{
    // A zero step would turn the value into NaN, a negative one round it up.
    if (!VZ_CHECK(_fRoundValue>0.0f, "Bad parameter."))
        return;
    // The floor goes toward negative infinity, not toward zero: with a step of 0.5, 7.3 becomes
    // 7.0 and -7.3 becomes -7.5.
    _rfValue = _fRoundValue * std::floor(_rfValue / _fRoundValue);
}

float Math_fnASin(float _fValue)
{
    constexpr float fHalfPi = std::numbers::pi_v<float> / 2.0f;
    // The arcsine is defined only on [-1, 1]. Rounding can push a computed sine slightly past 1,
    // which would give NaN, so such values get the end angle instead; a NaN argument still passes
    // through to the library call.
    if (_fValue >= 1.0f)
        return fHalfPi;
    if (_fValue <= -1.0f)
        return -fHalfPi;
    return std::asin(_fValue);
}
