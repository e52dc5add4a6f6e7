// Line and segment intersection in the plane, in single precision.
#include "core/tools/Segment2D.h"

#include <algorithm>

namespace {

// Squared quantities at or below this count as zero.
constexpr float g_fEpsilon = 0.0001f;

} // namespace

// Solves P + s.D1 = Q + t.D2 with 2D cross products. With P (0,0), D1 (4,0), Q (2,-1) and D2
// (0,2), fCross is -8 and both s and t come out as 0.5, the point (2,0). The parameters s and t
// are left untouched unless the lines cross.
bool Math_fnSegmentIntersect2D(const Math_CPoint2D& _roP, const Math_CPoint2D& _roD1, const Math_CPoint2D& _roQ,
                               const Math_CPoint2D& _roD2, Math_CPoint2D& _roDelta, float& _rfSquaredLength,
                               int& _riKind, float& _rfS, float& _rfT)
{
    _roDelta = _roQ - _roP;
    _rfSquaredLength = _roD1.m_fn_fDot(_roD1);
    const float fCross = _roD2.x * _roD1.y - _roD1.x * _roD2.y;
    // Squaring drops the sign: a cross product within about 0.01 of zero counts as parallel, which
    // also keeps the divisions below away from zero.
    if (fCross * fCross > g_fEpsilon)
    {
        _riKind = Math_eIntersect_Crossing;
        _rfS = (_roD2.x * _roDelta.y - _roDelta.x * _roD2.y) / fCross;
        _rfT = (_roD1.x * _roDelta.y - _roDelta.x * _roD1.y) / fCross;
        return true;
    }
    // Zero when Q lies on the first line, which separates collinear lines from merely parallel
    // ones.
    const float fOffLine = _roDelta.y * _roD1.x - _roDelta.x * _roD1.y;
    if (fOffLine * fOffLine > g_fEpsilon)
    {
        _riKind = Math_eIntersect_Parallel;
        return false;
    }
    _riKind = Math_eIntersect_Collinear;
    return true;
}

int Math_fnSegmentsIntersect(const Math_CPoint2D& _roP1, const Math_CPoint2D& _roP2, const Math_CPoint2D& _roQ1,
                             const Math_CPoint2D& _roQ2, Math_CPoint2D* _poFirst, Math_CPoint2D* _poSecond)
{
    const Math_CPoint2D oD1 = _roP2 - _roP1;
    const Math_CPoint2D oD2 = _roQ2 - _roQ1;
    Math_CPoint2D oDelta;
    float fLength2 = 0.0f;
    int iKind = Math_eIntersect_Parallel;
    float fS = 0.0f;
    float fT = 0.0f;
    Math_fnSegmentIntersect2D(_roP1, oD1, _roQ1, oD2, oDelta, fLength2, iKind, fS, fT);

    int iResult = 0;
    switch (iKind)
    {
    case Math_eIntersect_Crossing:
        // The limits are inclusive, so segments that only touch at an end still meet.
        if (fS < 0.0f || fS > 1.0f || fT < 0.0f || fT > 1.0f)
            return 0;
        iResult = 1;
        break;
    case Math_eIntersect_Collinear:
    {
        // The second segment projected on the first, in units of |D1|^2.
        const float fG = oD1.m_fn_fDot(oD2);
        const float fM = oDelta.m_fn_fDot(oD1);
        // When the segments run in opposite directions, Q2 projects lower than Q1 and the ends
        // swap. For 0..4 against 6..2 on the x axis, fG is -16 and fM 24, so the range is 8..24 of
        // 16 and the overlap runs from 2 to 4.
        const float fLow = fG > 0.0f ? fM : fM + fG;
        const float fHigh = fG > 0.0f ? fM + fG : fM;
        if (fHigh < 0.0f || fLow > fLength2)
            return 0;
        // Also taken when the first segment has zero length, so its squared length is never
        // divided by.
        if (fHigh == 0.0f)
        {
            iResult = 1;
            fS = 0.0f;
        }
        else if (fLow < fLength2)
        {
            iResult = 2;
            fS = std::max(fLow, 0.0f) / fLength2;
            // Here fT is a position along the first segment, whereas for crossing lines it belongs
            // to the second.
            fT = std::min(fHigh, fLength2) / fLength2;
        }
        else
        {
            // Only fLow equal to fLength2 is left: the overlap begins exactly at P2.
            iResult = 1;
            fS = 1.0f;
        }
        break;
    }
    default:
        return 0;
    }
    if (_poFirst)
        *_poFirst = _roP1 + oD1 * fS;
    if (iResult == 2 && _poSecond)
        *_poSecond = _roP1 + oD1 * fT;
    return iResult;
}
