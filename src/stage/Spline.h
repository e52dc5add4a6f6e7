// TQ_Spline: the smooth curve the stage builders lay roads, borders and streets with: a
// uniform cubic B-spline through a list of points whose ends are tripled so that it starts
// and ends on them, evaluated by a parameter t in [0, 1] or by a fraction of its arc length.
// Length queries fill a table and a cache lazily, so a spline is not to be shared between
// threads.
#pragma once

#include "scene/Point3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TQ_Spline
{
public:
    // The curve through _vecPoints (one point at least; an empty list is reported and taken as
    // the origin alone). The degree and the parameter are kept for the callers; nothing here
    // reads them.
    TQ_Spline(std::int16_t _iDegree, float _fParameter, const std::vector<Scene_CPoint3>& _vecPoints);

    // The point at t in [0, 1]; outside, reported and extrapolated from the end segment.
    Scene_CPoint3 GetPoint(float _t) const;
    // The point at the segment parameter u in [0, segments], relative to the first point.
    Scene_CPoint3 GetPointAtParam(float _u) const;
    // The first derivative with respect to u; the end segments answer the chord towards the
    // nearest input point more than 1 unit away instead.
    Scene_CPoint3 GetDerivative(float _t) const;
    Scene_CPoint3 GetSecondDerivative(float _t) const;
    // The derivative made unit length (a zero derivative is reported and stays zero).
    Scene_CPoint3 GetTangent(float _t) const;
    // Signed curvature: negative when the curve turns clockwise seen from above.
    float GetCurvature(float _t) const;

    // Arc length between two segment parameters whose points (relative to the first point)
    // are given; a chord of 0 asks for it to be measured.
    float ComputeArcLength(float _u0, const Scene_CPoint3& _roPoint0, float _u1, const Scene_CPoint3& _roPoint1,
                           float _fChord) const;
    // Arc length between two parameters t; the length over [0, 1] is cached once measured.
    float GetLength(float _t0, float _t1) const;
    // (Re)builds the cumulative length at every segment end.
    void ComputeLengthTable() const;
    // The parameter t at a fraction of the whole arc length and its point relative to the first
    // point.
    float FindPointAtLength(float _fFraction, Scene_CPoint3& _roPoint) const;
    // The same with the absolute point; asking twice for one fraction costs nothing.
    float GetPointAtLength(float _fFraction, Scene_CPoint3& _roPoint) const;
    // Appends _iNumPoints parameters whose points stand evenly spaced in arc length from the
    // fraction _fFrom to _fTo, both ends included. Fewer than 2 points is outside the contract
    // and reported; 1 still appends the parameter of _fFrom, 0 nothing.
    void SampleByLength(float _fFrom, float _fTo, int _iNumPoints, std::vector<float>& _rvecParameters) const;
    // The length of the first derivative at t.
    float GetDerivativeLength(float _t) const { return GetDerivative(_t).Length(); }

    std::int16_t GetDegree() const { return m_iDegree; }
    float GetParameter() const { return m_fParameter; }
    std::size_t GetNumControlPoints() const { return m_vecControlPoints.size(); }
    std::size_t GetNumSegments() const { return m_uiNumSegments; }
    const Scene_CPoint3& GetOrigin() const { return m_oOrigin; }
    // How many points the spline has evaluated so far (for tests and benchmarks).
    std::size_t GetNumEvaluations() const { return m_uiNumEvaluations; }

private:
    struct SLengthEntry
    {
        float m_fLength;
        Scene_CPoint3 m_oPoint; // relative to the first point
    };

    // The segment of parameter u and the position s within it.
    void m_fn_vLocate(float _u, std::size_t& _ruiSegment, float& _rs) const;
    const Scene_CPoint3& m_fn_roControl(std::size_t _uiIndex) const { return m_vecControlPoints[_uiIndex]; }
    float m_fn_fArcLength(float _u0, const Scene_CPoint3& _roPoint0, float _u1, const Scene_CPoint3& _roPoint1,
                          float _fChord, int _iDepth) const;
    void m_fn_vCheckParameter(float _t, bool _bWithValue) const;

    Scene_CPoint3 m_oOrigin;
    std::int16_t m_iDegree;
    std::size_t m_uiNumSegments;
    float m_fNumSegments;
    float m_fParameter;
    std::vector<Scene_CPoint3> m_vecControlPoints;

    // Filled by the const length queries.
    mutable std::vector<SLengthEntry> m_vecLengthTable;
    mutable float m_fTotalLength = 0.0f;
    mutable float m_fLastFraction;
    mutable Scene_CPoint3 m_oLastPoint;
    mutable float m_fLastParameter = 0.0f;
    mutable std::size_t m_uiNumEvaluations = 0;
};
