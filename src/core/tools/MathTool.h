// Scalar tools: ratios, interpolations, clamps and snapping to a step. Each checks its
// preconditions through the assertion report and then computes its result anyway, in
// single precision at every step.
#pragma once

// Reports a bad bound; out of line, so that the tools below stay small enough to inline into
// the race's force model, which calls them many times a tick.
void Math_fnReportBadBounds(const char* _szCondition, const char* _szMessage);

// Where a value lies between two bounds, clamped to [0, 1]; a minimum above the maximum is
// reported. A value at or below the minimum gives 0 and one at or above the maximum 1, so
// equal bounds never divide by zero.
inline float Math_fnGetRatio(float _fValue, float _fmin, float _fmax)
{
    if (!(_fmin <= _fmax))
        Math_fnReportBadBounds("_fmin<=_fmax", "Bad parameters.");
    if (_fValue <= _fmin)
        return 0.0f;
    if (_fValue >= _fmax)
        return 1.0f;
    return (_fValue - _fmin) / (_fmax - _fmin);
}

float Math_fnGetRatioInt(int _iValue, int _imin, int _imax);
float Math_fnGetRatioFloatInt(float _fValue, int _imin, int _imax);
float Math_fnGetRatioB(int _iValue, float _fmin, float _fmax);
float Math_fnGetRatioC(int _iValue, int _imin, float _fmax);

// from + t * (to - from); a t outside [0, 1] is reported and still used.
inline float Math_fnInterpolate(float _fBetween, float _fFrom, float _fTo)
{
    if (!(_fBetween >= 0.0f && _fBetween <= 1.0f))
        Math_fnReportBadBounds("_fBetween >= 0.0f && _fBetween <= 1.0f", "Bad parameter.");
    return _fFrom + _fBetween * (_fTo - _fFrom);
}

float Math_fnInterpolateInt(float _fBetween, float _fFrom, int _iTo);
float Math_fnInterpolateIntInt(float _fBetween, int _iFrom, int _iTo);
float Math_fnInterpolateB(float _fBetween, int _iFrom, float _fTo);

// Clamps in place; a minimum above the maximum is reported.
inline void Math_fnClamp(float& _rfValue, float _fMin, float _fMax)
{
    if (!(_fMin <= _fMax))
        Math_fnReportBadBounds("_fMin<=_fMax", "Bad parameter.");
    if (_rfValue <= _fMin)
        _rfValue = _fMin;
    else if (_rfValue > _fMax)
        _rfValue = _fMax;
}

inline void Math_fnClampInt(int& _riValue, int _iMin, int _iMax)
{
    if (!(_iMin <= _iMax))
        Math_fnReportBadBounds("_iMin<=_iMax", "Bad parameter.");
    if (_riValue <= _iMin)
        _riValue = _iMin;
    else if (_riValue >= _iMax)
        _riValue = _iMax;
}

// Rounds down to a multiple of the step. A step that is not positive is reported and leaves
// the value as it is.
void Math_fnRoundTo(float& _rfValue, float _fRoundValue);

// asin with its argument brought into [-1, 1].
float Math_fnASin(float _fValue);
