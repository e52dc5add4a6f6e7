// The section's splines: corners relaxed, mitred edges whose outer side keeps the road width
// through the corners, the edges sampled about every 2 units, the profile's control points, and
// the imprint pairs of the road surface.
#include "stage/route/RoadBuilder.h"

#include "core/basic/Assert.h"
#include "stage/route/BuildTimers.h"

#include <algorithm>
#include <cmath>

namespace {

const Scene_CPoint3 s_oUp(0.0f, 0.0f, 1.0f);
// The parameter the splines keep for their callers.
constexpr float s_fSplineParameter = 0.5f;

float fnCrossZ(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB) { return _roA.x * _roB.y - _roA.y * _roB.x; }

Scene_CPoint3 fnUnit(const Scene_CPoint3& _roVector)
{
    Scene_CPoint3 oUnit = _roVector;
    oUnit.Unitize();
    return oUnit;
}

// Where the line through _roP along _roD meets the line through _roQ along _roE (in plan), or
// false when they are nearly parallel.
bool fnCrossLines(const Scene_CPoint3& _roP, const Scene_CPoint3& _roD, const Scene_CPoint3& _roQ,
                  const Scene_CPoint3& _roE, Scene_CPoint3& _roOut)
{
    const float fDenominator = fnCrossZ(_roD, _roE);
    if (std::fabs(fDenominator) <= 0.01f)
        return false;
    const float t = fnCrossZ(_roQ - _roP, _roE) / fDenominator;
    _roOut = _roP + _roD * t;
    return true;
}

// The mitred points of an offset polyline: each inner point where its two segments' lines meet.
std::vector<Scene_CPoint3> fnMitre(const std::vector<Scene_CPoint3>& _vecPoints, const std::vector<Scene_CPoint3>& _vecTangents)
{
    std::vector<Scene_CPoint3> vecMitred(_vecPoints);
    for (std::size_t j = 1; j + 1 < _vecPoints.size(); ++j)
        fnCrossLines(_vecPoints[j - 1], _vecTangents[j - 1], _vecPoints[j], _vecTangents[j], vecMitred[j]);
    return vecMitred;
}

enum ETurn
{
    eTurn_Left = 0,
    eTurn_Right = 1,
    eTurn_End = 2,
};

// A pair across the road at a mitred point: the inner side of the turn stays on its mitred
// point, the outer one stands a road width away along _roAcross (from left to right).
RoadBuilder_tdPair fnPairAt(int _iTurn, const Scene_CPoint3& _roLeft, const Scene_CPoint3& _roRight,
                            const Scene_CPoint3& _roAcross, float _fWidth)
{
    switch (_iTurn)
    {
    case eTurn_Left:
        return {_roLeft, _roLeft + _roAcross * _fWidth};
    case eTurn_Right:
        return {_roRight - _roAcross * _fWidth, _roRight};
    default:
        return {_roLeft, _roRight};
    }
}

// The points _fE from each end of the segment _roFrom to _roTo (both at _roFrom when it has no
// length).
void fnInset(const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roTo, Scene_CPoint3& _roNear, Scene_CPoint3& _roFar)
{
    const float fLength = (_roTo - _roFrom).Length();
    if (fLength <= 0.0f)
    {
        _roNear = _roFar = _roFrom;
        return;
    }
    const float fE = std::min(fLength / 5.0f, 30.0f);
    _roNear = _roFrom + (_roTo - _roFrom) * (fE / fLength);
    _roFar = _roFrom + (_roTo - _roFrom) * ((fLength - fE) / fLength);
}

} // namespace

void RoadBuilder::fnRelaxCorners()
{
    const std::size_t n = m_vecControlPoints.size();
    if (n <= 4)
        return;
    const float fWidth = GetRoadWidth();
    // Read from a copy, so that a moved corner does not bend the next one.
    const std::vector<Scene_CPoint3> p(m_vecControlPoints);
    for (std::size_t i = 2; i + 3 <= n; ++i)
    {
        const Scene_CPoint3 d1 = fnUnit(p[i] - p[i - 1]);
        const Scene_CPoint3 d2 = fnUnit(p[i + 1] - p[i]);
        const float s = -fnCrossZ(d1, d2);
        if (std::fabs(s) < 0.01f)
            return;
        Scene_CPoint3 a = d1.Cross(s_oUp);
        Scene_CPoint3 b = d2.Cross(s_oUp);
        if (s < 0.0f)
        {
            a = -a;
            b = -b;
        }
        Scene_CPoint3 oCorner;
        if (fnCrossLines(p[i - 1] - a * fWidth, d1, p[i + 1] - b * fWidth, d2, oCorner))
        {
            oCorner.z = m_vecControlPoints[i].z;
            m_vecControlPoints[i] = oCorner;
        }
    }
}

bool RoadBuilder::fnBuildEdges(std::vector<Scene_CPoint3>& _rvecLeft, std::vector<Scene_CPoint3>& _rvecCentre,
                               std::vector<Scene_CPoint3>& _rvecRight)
{
    fnRelaxCorners();
    float fProfileLength = 0.0f;
    for (std::size_t i = 1; i < m_vecProfilePoints.size(); ++i)
        fProfileLength += (m_vecProfilePoints[i] - m_vecProfilePoints[i - 1]).Length();

    // Without control points the section runs along x over the profile's length.
    const bool bLaidAlongX = m_vecControlPoints.empty();
    const std::vector<Scene_CPoint3> p =
        bLaidAlongX ? std::vector<Scene_CPoint3>{{0.0f, 0.0f, 0.0f}, {fProfileLength, 0.0f, 0.0f}} : m_vecControlPoints;
    if (!VZ_CHECK(p.size() >= 2, "road must have at least 2 points"))
        return false;
    const float w = GetRoadWidth();
    const std::size_t n = p.size();

    std::vector<Scene_CPoint3> vecTangents(n);
    for (std::size_t j = 0; j + 1 < n; ++j)
    {
        Scene_CPoint3 oTangent = p[j + 1] - p[j];
        VZ_ASSERT(oTangent.Length() > 0.0f, "null vector");
        oTangent.Unitize();
        vecTangents[j] = oTangent;
    }
    vecTangents[n - 1] = vecTangents[n - 2];

    std::vector<Scene_CPoint3> vecLeft(n);
    std::vector<Scene_CPoint3> vecRight(n);
    for (std::size_t j = 0; j < n; ++j)
    {
        // t x Z points to the right of the direction of travel.
        const Scene_CPoint3 oRight = vecTangents[j].Cross(s_oUp) * (w * 0.5f);
        vecLeft[j] = p[j] - oRight;
        vecRight[j] = p[j] + oRight;
    }
    const std::vector<Scene_CPoint3> vecMitredLeft = fnMitre(vecLeft, vecTangents);
    const std::vector<Scene_CPoint3> vecMitredRight = fnMitre(vecRight, vecTangents);

    StageBuilder_ScopedTimer oTimer(0);
    std::vector<Scene_CPoint3> vecCentre(n);
    std::vector<int> vecTurns(n, eTurn_End);
    for (std::size_t j = 0; j < n; ++j)
        vecCentre[j] = (vecMitredLeft[j] + vecMitredRight[j]) * 0.5f;
    for (std::size_t j = 1; j + 1 < n; ++j)
        vecTurns[j] = fnCrossZ(vecCentre[j - 1] - vecCentre[j], vecCentre[j + 1] - vecCentre[j]) < 0.0f ? eTurn_Left : eTurn_Right;

    std::vector<Scene_CPoint3> vecLeftControls;
    std::vector<Scene_CPoint3> vecRightControls;
    RoadBuilder_tdPair oEndCorner;
    for (std::size_t k = 1; k < n; ++k)
    {
        const Scene_CPoint3 g = fnUnit(vecCentre[k] - vecCentre[k - 1]);
        const Scene_CPoint3 oAcross = g.Cross(s_oUp);
        const RoadBuilder_tdPair oStartCorner = fnPairAt(vecTurns[k - 1], vecMitredLeft[k - 1], vecMitredRight[k - 1],
                                                         fnUnit(vecMitredRight[k - 1] - vecMitredLeft[k - 1]), w);
        const RoadBuilder_tdPair oStart = fnPairAt(vecTurns[k - 1], vecMitredLeft[k - 1], vecMitredRight[k - 1], oAcross, w);
        const RoadBuilder_tdPair oEnd = fnPairAt(vecTurns[k], vecMitredLeft[k], vecMitredRight[k], oAcross, w);
        oEndCorner = fnPairAt(vecTurns[k], vecMitredLeft[k], vecMitredRight[k], fnUnit(vecMitredRight[k] - vecMitredLeft[k]), w);

        Scene_CPoint3 A, B, C, D;
        fnInset(oStart.first, oEnd.first, A, C);
        fnInset(oStart.second, oEnd.second, B, D);
        vecLeftControls.insert(vecLeftControls.end(), {oStartCorner.first, A, (A + C) * 0.5f, C});
        vecRightControls.insert(vecRightControls.end(), {oStartCorner.second, B, (B + D) * 0.5f, D});
    }
    vecLeftControls.push_back(oEndCorner.first);
    vecRightControls.push_back(oEndCorner.second);

    const TQ_Spline oLeft(3, s_fSplineParameter, vecLeftControls);
    const TQ_Spline oRight(3, s_fSplineParameter, vecRightControls);
    const std::size_t m = vecLeftControls.size();
    const float fIntervals = static_cast<float>(m - 1);
    for (std::size_t f = 0; f + 1 < m; ++f)
    {
        const float fMean = ((vecLeftControls[f + 1] - vecLeftControls[f]).Length() +
                             (vecRightControls[f + 1] - vecRightControls[f]).Length()) * 0.5f;
        const int iCount = std::max(2, static_cast<int>(fMean * 0.5f));
        for (int k = 0; k < iCount; ++k)
        {
            const float fK = static_cast<float>(k) / static_cast<float>(iCount);
            const float u = (static_cast<float>(f) / fIntervals) * (1.0f - fK) + (static_cast<float>(f + 1) / fIntervals) * fK;
            const Scene_CPoint3 U = oLeft.GetPoint(u);
            const Scene_CPoint3 V = oRight.GetPoint(u);
            // The edge that runs faster is the outer one: it is rebuilt a road width from the inner.
            const float s = oLeft.GetDerivativeLength(u) - oRight.GetDerivativeLength(u);
            if (std::fabs(s) < 0.1f)
            {
                _rvecLeft.push_back(U);
                _rvecRight.push_back(V);
                _rvecCentre.push_back((U + V) * 0.5f);
            }
            else if (s >= 0.1f)
            {
                const Scene_CPoint3 oAcross = oRight.GetTangent(u).Cross(s_oUp);
                _rvecLeft.push_back(V - oAcross * w);
                _rvecRight.push_back(V);
                _rvecCentre.push_back(V - oAcross * (w * 0.5f));
            }
            else
            {
                const Scene_CPoint3 oAcross = oLeft.GetTangent(u).Cross(s_oUp);
                _rvecLeft.push_back(U);
                _rvecRight.push_back(U + oAcross * w);
                _rvecCentre.push_back(U + oAcross * (w * 0.5f));
            }
        }
    }
    const Scene_CPoint3 oLastLeft = oLeft.GetPoint(1.0f);
    const Scene_CPoint3 oLastRight = oRight.GetPoint(1.0f);
    _rvecLeft.push_back(oLastLeft);
    _rvecRight.push_back(oLastRight);
    _rvecCentre.push_back((oLastLeft + oLastRight) * 0.5f);
    return true;
}

bool RoadBuilder::fnBuildProfileControlPoints(std::vector<Scene_CPoint3>& _rvecOut) const
{
    StageBuilder_ScopedTimer oTimer(0);
    for (std::size_t i = 0; i + 1 < m_vecProfilePoints.size(); ++i)
    {
        const Scene_CPoint3& P = m_vecProfilePoints[i];
        const Scene_CPoint3& Q = m_vecProfilePoints[i + 1];
        const float l = (Q - P).Length();
        if (!VZ_CHECK(l > 0.0f, "null length profile"))
            return false;
        const float r = std::min(l / 3.0f, 30.0f);
        _rvecOut.insert(_rvecOut.end(), {P, P + (Q - P) * (r / l), P + (Q - P) * ((l - r) / l)});
    }
    if (!m_vecProfilePoints.empty())
        _rvecOut.push_back(m_vecProfilePoints.back());
    return true;
}

void RoadBuilder::fnBuildSplines()
{
    if (!VZ_CHECK(m_vecProfilePoints.size() >= 2, "road must have at least 2 points"))
        return;
    std::vector<Scene_CPoint3> vecProfile;
    if (!fnBuildProfileControlPoints(vecProfile))
        return;
    std::vector<Scene_CPoint3> vecLeft, vecCentre, vecRight;
    if (!fnBuildEdges(vecLeft, vecCentre, vecRight))
        return;
    m_apSplines[eSpline_Profile] = std::make_shared<TQ_Spline>(3, s_fSplineParameter, vecProfile);
    m_apSplines[eSpline_Centre] = std::make_shared<TQ_Spline>(3, s_fSplineParameter, vecCentre);
    m_apSplines[eSpline_Left] = std::make_shared<TQ_Spline>(3, s_fSplineParameter, vecLeft);
    m_apSplines[eSpline_Right] = std::make_shared<TQ_Spline>(3, s_fSplineParameter, vecRight);
    const TQ_Spline& roCentre = *m_apSplines[eSpline_Centre];
    const TQ_Spline& roProfile = *m_apSplines[eSpline_Profile];
    const TQ_Spline& roLeft = *m_apSplines[eSpline_Left];
    const TQ_Spline& roRight = *m_apSplines[eSpline_Right];
    m_fCentreLength = roCentre.GetLength(0.0f, 1.0f);

    // One pair every 2 units, from the first end to the last: the route counts 2 for each step
    // from one pair to the next, so the steps are the length over 2, rounded, and at least one.
    const int n = std::max(1, static_cast<int>(std::lround(m_fCentreLength * 0.5f))) + 1;
    std::vector<float> vecCentreParameters;
    std::vector<float> vecProfileParameters;
    roCentre.SampleByLength(0.0f, 1.0f, n, vecCentreParameters);
    roProfile.SampleByLength(0.0f, 1.0f, n, vecProfileParameters);

    const float r = GetSurfaceWidth() / GetRoadWidth();
    m_vecImprintPairs.reserve(m_vecImprintPairs.size() + static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
    {
        const Scene_CPoint3 Lp = roLeft.GetPoint(vecCentreParameters[i]);
        const Scene_CPoint3 Rp = roRight.GetPoint(vecCentreParameters[i]);
        const Scene_CPoint3 Mp = (Lp + Rp) * 0.5f;
        Scene_CPoint3 oLeft = Lp * r + Mp * (1.0f - r);
        Scene_CPoint3 oRight = Rp * r + Mp * (1.0f - r);
        oLeft.z = oRight.z = roProfile.GetPoint(vecProfileParameters[i]).z;
        m_vecImprintPairs.emplace_back(oLeft, oRight);
    }
}
