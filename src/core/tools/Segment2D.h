// Intersection of 2D lines and segments.
#pragma once

struct Math_CPoint2D
{
    float x = 0.0f;
    float y = 0.0f;

    Math_CPoint2D operator+(const Math_CPoint2D& _roOther) const { return {x + _roOther.x, y + _roOther.y}; }
    Math_CPoint2D operator-(const Math_CPoint2D& _roOther) const { return {x - _roOther.x, y - _roOther.y}; }
    Math_CPoint2D operator*(float _fScale) const { return {x * _fScale, y * _fScale}; }
    float m_fn_fDot(const Math_CPoint2D& _roOther) const { return x * _roOther.x + y * _roOther.y; }
    bool operator==(const Math_CPoint2D&) const = default;
};

enum Math_EIntersect
{
    Math_eIntersect_Parallel = 0,
    Math_eIntersect_Crossing = 1,
    Math_eIntersect_Collinear = 2,
};

// The lines P + s.D1 and Q + t.D2. Always gives delta = Q - P and the squared length of D1;
// crossing lines also give s and t. True when the lines cross or are collinear.
bool Math_fnSegmentIntersect2D(const Math_CPoint2D& _roP, const Math_CPoint2D& _roD1, const Math_CPoint2D& _roQ,
                               const Math_CPoint2D& _roD2, Math_CPoint2D& _roDelta, float& _rfSquaredLength,
                               int& _riKind, float& _rfS, float& _rfT);

// The common points of the segments P1P2 and Q1Q2: 0 (none), 1 (one point, in *_poFirst) or
// 2 (the ends of their overlap when collinear, in *_poFirst and *_poSecond). Points are
// written only where given.
int Math_fnSegmentsIntersect(const Math_CPoint2D& _roP1, const Math_CPoint2D& _roP2, const Math_CPoint2D& _roQ1,
                             const Math_CPoint2D& _roQ2, Math_CPoint2D* _poFirst, Math_CPoint2D* _poSecond);
