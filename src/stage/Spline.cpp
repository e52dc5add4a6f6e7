// The cubic B-spline of the stage builders: evaluation, derivatives, adaptive arc length and the
// search of a point by its share of the length.
#include "stage/Spline.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Tolerance of the adaptive arc length and longest chord taken as it stands.
constexpr float g_fArcTolerance = 0.01f;
// An S-shaped arc can have its middle point on the chord itself, where the tolerance alone would
// accept it as straight; this limit forces such long arcs to be split.
constexpr float g_fLongestChord = 20.0f;
// Halvings of one arc at most: enough for segments of a million units, and a bound on the work
// for coordinates no stage holds (huge or not finite).
constexpr int g_iMaxArcDepth = 16;
// Probes of the false-position refinement at most (it converges in a handful).
constexpr int g_iMaxRefinements = 64;

} // namespace

TQ_Spline::TQ_Spline(std::int16_t _iDegree, float _fParameter, const std::vector<Scene_CPoint3>& _vecPoints)
    : m_iDegree(_iDegree), m_fParameter(_fParameter), m_fLastFraction(-FLT_MAX)
{
    std::vector<Scene_CPoint3> vecPoints = _vecPoints;
    if (!VZ_CHECK(!_vecPoints.empty(), "spline without point"))
        vecPoints.emplace_back();
    // The control points are offsets from this origin. Whoever returns an absolute point must add
    // it back; derivatives need not, since it cancels out in differences.
    m_oOrigin = vecPoints.front();
    // Each end point three times in a row, so that the curve starts and ends on it.
    m_vecControlPoints.reserve(vecPoints.size() + 4);
    m_vecControlPoints.insert(m_vecControlPoints.end(), 2, Scene_CPoint3());
    for (const Scene_CPoint3& roPoint : vecPoints)
        m_vecControlPoints.push_back(roPoint - m_oOrigin);
    m_vecControlPoints.insert(m_vecControlPoints.end(), 2, vecPoints.back() - m_oOrigin);
    // Each segment takes four consecutive control points, so n points give n + 4 controls and n +
    // 1 segments: 3 points make 7 controls, and the last segment, 3, uses controls 3 to 6. There
    // are at least 2 segments, so the first and the last are never the same.
    m_uiNumSegments = vecPoints.size() + 1;
    m_fNumSegments = static_cast<float>(m_uiNumSegments);
}

void TQ_Spline::m_fn_vCheckParameter(float _t, bool _bWithValue) const
{
    VZ_ASSERT(_t>=0.0f, _bWithValue ? Basic_fnFormat("out of spline %f", _t) : "out of spline");
    VZ_ASSERT(_t<=1.0f, _bWithValue ? Basic_fnFormat("out of spline %f", _t) : "out of spline");
}

// The end of the curve belongs to the last segment: with 4 segments, u = 4 gives segment 3 and s =
// 1, which keeps i + 3 within the control points. Below 0 or past the end s leaves [0, 1], so the
// end segment's polynomial is extrapolated.
void TQ_Spline::m_fn_vLocate(float _u, std::size_t& _ruiSegment, float& _rs) const
{
    const float fFloor = std::floor(_u);
    const std::size_t uiLast = m_uiNumSegments - 1;
    // The test is negated because converting a NaN to an integer is undefined.
    if (!(fFloor > 0.0f)) // NaN falls here too
        _ruiSegment = 0;
    else if (fFloor >= static_cast<float>(uiLast))
        _ruiSegment = uiLast;
    else
        _ruiSegment = static_cast<std::size_t>(fFloor);
    _rs = _u - static_cast<float>(_ruiSegment);
}

Scene_CPoint3 TQ_Spline::GetPointAtParam(float _u) const
{
    ++m_uiNumEvaluations;
    std::size_t i = 0;
    float s = 0.0f;
    m_fn_vLocate(_u, i, s);
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float t = 1.0f - s;
    // The four weights sum to 1. At s = 0 they are 1/6, 2/3, 1/6 and 0, so the curve reaches a
    // control exactly where three in a row coincide, as at both ends, and otherwise passes near
    // it.
    const float fB0 = t * t * t / 6.0f;
    const float fB1 = s3 / 2.0f - s2 + 2.0f / 3.0f;
    const float fB2 = -s3 / 2.0f + s2 / 2.0f + s / 2.0f + 1.0f / 6.0f;
    const float fB3 = s3 / 6.0f;
    return m_fn_roControl(i) * fB0 + m_fn_roControl(i + 1) * fB1 + m_fn_roControl(i + 2) * fB2 +
           m_fn_roControl(i + 3) * fB3;
}

Scene_CPoint3 TQ_Spline::GetPoint(float _t) const
{
    m_fn_vCheckParameter(_t, true);
    return GetPointAtParam(_t * m_fNumSegments) + m_oOrigin;
}

Scene_CPoint3 TQ_Spline::GetDerivative(float _t) const
{
    m_fn_vCheckParameter(_t, false);
    std::size_t i = 0;
    float s = 0.0f;
    m_fn_vLocate(_t * m_fNumSegments, i, s);
    const std::size_t uiLast = m_vecControlPoints.size() - 1;
    // At t = 0 the weights are -1/2, 0, 1/2 and 0 on three equal controls, so the true derivative
    // vanishes. The chord gives callers a usable direction instead.
    if (i == 0)
    {
        // Controls 0 to 2 are the tripled first point, so 3 is the first index that can differ.
        for (std::size_t k = 3; k <= uiLast; ++k)
        {
            const Scene_CPoint3 oChord = m_fn_roControl(k) - m_fn_roControl(0);
            if (oChord.SqrLength() > 1.0f)
                return oChord;
        }
        // With no control more than 1 unit away the whole chord is answered, which is zero when
        // the two ends coincide.
        return m_fn_roControl(uiLast) - m_fn_roControl(0);
    }
    if (i == m_uiNumSegments - 1)
    {
        // The same walk backwards from the end: with 7 controls, k = 3 compares control 6 with
        // control 3, the last input point before the tripled end.
        for (std::size_t k = 3; k <= uiLast; ++k)
        {
            const Scene_CPoint3 oChord = m_fn_roControl(uiLast) - m_fn_roControl(uiLast - k);
            if (oChord.SqrLength() > 1.0f)
                return oChord;
        }
        return m_fn_roControl(uiLast) - m_fn_roControl(0);
    }
    const float s2 = s * s;
    const float t = 1.0f - s;
    // These weights sum to 0 and are the derivatives of those in GetPointAtParam. They are per
    // unit of u; a rate per unit of t would be larger by the number of segments.
    const float fB0 = -t * t / 2.0f;
    const float fB1 = 3.0f * s2 / 2.0f - 2.0f * s;
    const float fB2 = -3.0f * s2 / 2.0f + s + 0.5f;
    const float fB3 = s2 / 2.0f;
    return m_fn_roControl(i) * fB0 + m_fn_roControl(i + 1) * fB1 + m_fn_roControl(i + 2) * fB2 +
           m_fn_roControl(i + 3) * fB3;
}

Scene_CPoint3 TQ_Spline::GetSecondDerivative(float _t) const
{
    m_fn_vCheckParameter(_t, false);
    std::size_t i = 0;
    float s = 0.0f;
    m_fn_vLocate(_t * m_fNumSegments, i, s);
    // The weights are linear in s and sum to 0; at s = 0 they give the second difference P0 - 2 P1
    // + P2. The end segments need no special case here.
    return m_fn_roControl(i) * (1.0f - s) + m_fn_roControl(i + 1) * (3.0f * s - 2.0f) +
           m_fn_roControl(i + 2) * (1.0f - 3.0f * s) + m_fn_roControl(i + 3) * s;
}

Scene_CPoint3 TQ_Spline::GetTangent(float _t) const
{
    Scene_CPoint3 kResult = GetDerivative(_t);
    VZ_ASSERT(kResult.Length()>0.0f, "null vector");
    kResult.Unitize();
    return kResult;
}

float TQ_Spline::GetCurvature(float _t) const
{
    const Scene_CPoint3 oFirst = GetDerivative(_t);
    const Scene_CPoint3 oSecond = GetSecondDerivative(_t);
    const float fSqrSpeed = oFirst.SqrLength();
    // A derivative shorter than 0.1 counts as no curvature, which keeps the division below away
    // from zero.
    if (fSqrSpeed < 0.01f)
        return 0.0f;
    const Scene_CPoint3 oCross = oFirst.Cross(oSecond);
    // The squared length to the power 1.5 is the length cubed. With derivatives (2, 0, 0) and (0,
    // 0.4, 0) the cross product is 0.8 long, and 0.8 / 8 = 0.1, a radius of 10.
    const float fCurvature = oCross.Length() / std::pow(fSqrSpeed, 1.5f);
    return oCross.z < 0.0f ? -fCurvature : fCurvature;
}

float TQ_Spline::ComputeArcLength(float _u0, const Scene_CPoint3& _roPoint0, float _u1,
                                  const Scene_CPoint3& _roPoint1, float _fChord) const
{
    return m_fn_fArcLength(_u0, _roPoint0, _u1, _roPoint1, _fChord, 0);
}

// Compares the chord with the two chords through the middle parameter and halves the arc until
// they agree. A straight arc of chord 40 is split once for its length, then each half of 20 is
// accepted, giving 40. The points passed in must be those at _u0 and _u1, as they are not
// evaluated again.
float TQ_Spline::m_fn_fArcLength(float _u0, const Scene_CPoint3& _roPoint0, float _u1,
                                 const Scene_CPoint3& _roPoint1, float _fChord, int _iDepth) const
{
    const float fChord = _fChord != 0.0f ? _fChord : (_roPoint0 - _roPoint1).Length();
    // A NaN chord fails every comparison, so without the finite test it would be split down to the
    // full depth.
    if (fChord < g_fArcTolerance || !std::isfinite(fChord))
        return fChord;
    const float fMiddle = (_u0 + _u1) / 2.0f;
    const Scene_CPoint3 oMiddle = GetPointAtParam(fMiddle);
    const float a = (_roPoint0 - oMiddle).Length();
    const float b = (_roPoint1 - oMiddle).Length();
    if ((std::fabs(fChord - (a + b)) <= g_fArcTolerance && fChord <= g_fLongestChord) || _iDepth >= g_iMaxArcDepth)
        return a + b;
    // The second half first, as the builders always measured it.
    const float fSecond = m_fn_fArcLength(fMiddle, oMiddle, _u1, _roPoint1, b, _iDepth + 1);
    return fSecond + m_fn_fArcLength(_u0, _roPoint0, fMiddle, oMiddle, a, _iDepth + 1);
}

float TQ_Spline::GetLength(float _t0, float _t1) const
{
    const bool bWhole = _t0 == 0.0f && _t1 == 1.0f;
    // Zero means not measured yet, so a curve of zero length is measured again on each call.
    if (bWhole && m_fTotalLength != 0.0f)
        return m_fTotalLength;
    const float u0 = _t0 * m_fNumSegments;
    const float u1 = _t1 * m_fNumSegments;
    const float fLength = ComputeArcLength(u0, GetPointAtParam(u0), u1, GetPointAtParam(u1), 0.0f);
    if (bWhole)
        m_fTotalLength = fLength;
    return fLength;
}

// Entry i holds the length from the start to u = i, so the table has one entry more than there are
// segments and its last one is the total.
void TQ_Spline::ComputeLengthTable() const
{
    m_vecLengthTable.clear();
    m_vecLengthTable.reserve(m_uiNumSegments + 1);
    m_vecLengthTable.push_back({0.0f, GetPointAtParam(0.0f)});
    for (std::size_t i = 1; i <= m_uiNumSegments; ++i)
    {
        const SLengthEntry& roPrevious = m_vecLengthTable.back();
        const float u = static_cast<float>(i);
        const Scene_CPoint3 oPoint = GetPointAtParam(u);
        const float fArc = ComputeArcLength(u - 1.0f, roPrevious.m_oPoint, u, oPoint, 0.0f);
        m_vecLengthTable.push_back({roPrevious.m_fLength + fArc, oPoint});
    }
}

float TQ_Spline::FindPointAtLength(float _fFraction, Scene_CPoint3& _roPoint) const
{
    // NaN is caught here as well and answers the start, whose offset is zero.
    if (!(_fFraction > 0.0f))
    {
        _roPoint = m_fn_roControl(0);
        return 0.0f;
    }
    const float fFraction = std::min(_fFraction, 1.0f);
    if (m_uiNumSegments == 0)
        return 0.0f;
    if (m_vecLengthTable.empty())
        ComputeLengthTable();
    const float fTotal = m_vecLengthTable.back().m_fLength;
    // Without any length every fraction names the same place, the start.
    if (fTotal == 0.0f)
    {
        _roPoint = m_vecLengthTable.front().m_oPoint;
        return 0.0f;
    }
    const float fTarget = fFraction * fTotal;

    // Halving steps towards the segment g with length(g - 1) < target <= length(g).
    const std::size_t uiLast = m_uiNumSegments;
    // With 8 segments of length 10 and a target of 68, g goes from 4 to 6 to 7 and stops, as 60 <
    // 68 <= 70. The step never falls below 1, so the search can still walk on one segment at a
    // time.
    std::size_t g = m_uiNumSegments / 2;
    std::size_t uiStep = g;
    for (std::size_t uiProbe = 0; uiProbe <= 2 * m_uiNumSegments; ++uiProbe)
    {
        uiStep = std::max<std::size_t>(uiStep / 2, 1);
        if (fTarget > m_vecLengthTable[g].m_fLength && g < uiLast)
            g = std::min(g + uiStep, uiLast);
        else if (fTarget <= m_vecLengthTable[g - 1].m_fLength && g > 1)
            g = g > uiStep + 1 ? g - uiStep : 1;
        else
            break;
    }

    // False position between the two ends of the segment.
    float fLowU = static_cast<float>(g - 1);
    float fLowLength = m_vecLengthTable[g - 1].m_fLength;
    Scene_CPoint3 oLowPoint = m_vecLengthTable[g - 1].m_oPoint;
    float fHighU = static_cast<float>(g);
    float fHighLength = m_vecLengthTable[g].m_fLength;
    Scene_CPoint3 oHighPoint = m_vecLengthTable[g].m_oPoint;
    float u = fHighU;
    Scene_CPoint3 oPoint = oHighPoint;
    // The two ends keep the target between their lengths. A stretch without length would divide by
    // zero, so it is skipped and its high end is the answer.
    for (int iProbe = 0; iProbe < g_iMaxRefinements && fHighLength > fLowLength; ++iProbe)
    {
        // In the example above, u = 6 + 8 * 1 / 10 = 6.8.
        u = fLowU + (fTarget - fLowLength) * (fHighU - fLowU) / (fHighLength - fLowLength);
        oPoint = GetPointAtParam(u);
        // Measures from the end nearer in u, to keep the arc short: 6.8 is 0.2 from 7 and 0.8 from
        // 6, so the arc up to 7 is taken off 70.
        const float fLength = u - fLowU > fHighU - u
                                  ? fHighLength - ComputeArcLength(u, oPoint, fHighU, oHighPoint, 0.0f)
                                  : fLowLength + ComputeArcLength(fLowU, oLowPoint, u, oPoint, 0.0f);
        const float fDiff = fTarget - fLength;
        if (fDiff < -g_fArcTolerance)
        {
            // A probe that lands on the end already held cannot narrow the range, and later probes
            // would only repeat it.
            if (u == fHighU && fLength == fHighLength && oPoint == oHighPoint)
                break;
            fHighU = u;
            fHighLength = fLength;
            oHighPoint = oPoint;
        }
        else if (fDiff > g_fArcTolerance)
        {
            if (u == fLowU && fLength == fLowLength && oPoint == oLowPoint)
                break;
            fLowU = u;
            fLowLength = fLength;
            oLowPoint = oPoint;
        }
        else
        {
            break;
        }
    }
    _roPoint = oPoint;
    return u / m_fNumSegments;
}

float TQ_Spline::GetPointAtLength(float _fFraction, Scene_CPoint3& _roPoint) const
{
    // The last fraction starts at -FLT_MAX, so an ordinary first query misses the cache. Just one
    // answer is kept, with its point already absolute.
    if (_fFraction == m_fLastFraction)
    {
        _roPoint = m_oLastPoint;
        return m_fLastParameter;
    }
    Scene_CPoint3 oPoint;
    const float fParameter = FindPointAtLength(_fFraction, oPoint);
    _roPoint = oPoint + m_oOrigin;
    m_fLastFraction = _fFraction;
    m_oLastPoint = _roPoint;
    m_fLastParameter = fParameter;
    return fParameter;
}

void TQ_Spline::SampleByLength(float _fFrom, float _fTo, int _iNumPoints, std::vector<float>& _rvecParameters) const
{
    VZ_ASSERT(_iNumPoints >= 2, "spline must have more than 2 control points");
    if (_iNumPoints <= 0)
        return;
    Scene_CPoint3 oPoint;
    // One point would make fLast 0 and the division below 0 / 0, hence its own case.
    if (_iNumPoints == 1)
    {
        _rvecParameters.push_back(GetPointAtLength(_fFrom, oPoint));
        return;
    }
    _rvecParameters.reserve(_rvecParameters.size() + static_cast<std::size_t>(_iNumPoints));
    const float fLast = static_cast<float>(_iNumPoints - 1);
    for (int i = 0; i < _iNumPoints; ++i)
    {
        const float u = static_cast<float>(i) / fLast;
        // Blending the two ends makes the first and last fractions exactly _fFrom and _fTo. Five
        // points from 0 to 1 ask for 0, 0.25, 0.5, 0.75 and 1; with _fFrom above _fTo the
        // parameters run backwards.
        _rvecParameters.push_back(GetPointAtLength((1.0f - u) * _fFrom + u * _fTo, oPoint));
    }
}
