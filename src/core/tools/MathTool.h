// Scalar tools: ratios, interpolations, clamps and snapping to a step. Each checks its
// preconditions through the assertion report and then computes its result anyway, in
// single precision at every step.
#pragma once

// Where a value lies between two bounds, clamped to [0, 1]; a minimum above the maximum is
// reported. A value at or below the minimum gives 0 and one at or above the maximum 1, so
// equal bounds never divide by zero.
float Math_fnGetRatio(float _fValue, float _fmin, float _fmax);
float Math_fnGetRatioInt(int _iValue, int _imin, int _imax);
float Math_fnGetRatioFloatInt(float _fValue, int _imin, int _imax);
float Math_fnGetRatioB(int _iValue, float _fmin, float _fmax);
float Math_fnGetRatioC(int _iValue, int _imin, float _fmax);

// from + t * (to - from); a t outside [0, 1] is reported and still used.
float Math_fnInterpolate(float _fBetween, float _fFrom, float _fTo);
float Math_fnInterpolateInt(float _fBetween, float _fFrom, int _iTo);
float Math_fnInterpolateIntInt(float _fBetween, int _iFrom, int _iTo);
float Math_fnInterpolateB(float _fBetween, int _iFrom, float _fTo);

// Clamps in place; a minimum above the maximum is reported.
void Math_fnClamp(float& _rfValue, float _fMin, float _fMax);
void Math_fnClampInt(int& _riValue, int _iMin, int _iMax);

// Rounds down to a multiple of the step. A step that is not positive is reported and leaves
// the value as it is.
void Math_fnRoundTo(float& _rfValue, float _fRoundValue);

// asin with its argument brought into [-1, 1].
float Math_fnASin(float _fValue);
