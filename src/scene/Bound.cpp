// Bounding spheres.
#include "scene/Bound.h"

#include "scene/Transform.h"

#include <algorithm>
#include <cmath>

// Spheres are built from points, joined with one another and carried through placements, so that a
// centre and a radius stand for a whole shape. Joining keeps the larger sphere when it holds the
// other, and otherwise spans their two far ends: radii 1 and 2 with centres 5 apart give radius 4,
// the centre moving 3 towards the other.
void Scene_CBound::Merge(const Scene_CBound& _roOther)
{
    const Scene_CPoint3 oDelta = _roOther.m_oCenter - m_oCenter;
    const float fDistance = oDelta.Length();
    if (fDistance + _roOther.m_fRadius <= m_fRadius)
        return; // the other sphere is inside
    if (fDistance + m_fRadius <= _roOther.m_fRadius)
    {
        *this = _roOther;
        return;
    }
    const float fRadius = (fDistance + m_fRadius + _roOther.m_fRadius) * 0.5f;
    if (fDistance > 0.0f)
        m_oCenter += oDelta * ((fRadius - m_fRadius) / fDistance);
    m_fRadius = fRadius;
}

void Scene_CBound::ComputeFromPoints(const Scene_CPoint3* _poPoints, int _iCount)
{
    if (_poPoints == nullptr || _iCount <= 0)
    {
        *this = Scene_CBound();
        return;
    }
    Scene_CPoint3 oMin = _poPoints[0];
    Scene_CPoint3 oMax = _poPoints[0];
    for (int i = 1; i < _iCount; ++i)
    {
        oMin = {std::min(oMin.x, _poPoints[i].x), std::min(oMin.y, _poPoints[i].y), std::min(oMin.z, _poPoints[i].z)};
        oMax = {std::max(oMax.x, _poPoints[i].x), std::max(oMax.y, _poPoints[i].y), std::max(oMax.z, _poPoints[i].z)};
    }
    m_oCenter = (oMin + oMax) * 0.5f;
    float fSqrRadius = 0.0f;
    // A second pass is needed because the centre is known only once all points are in the box.
    for (int i = 0; i < _iCount; ++i)
        fSqrRadius = std::max(fSqrRadius, (_poPoints[i] - m_oCenter).SqrLength());
    m_fRadius = std::sqrt(fSqrRadius);
}

Scene_CBound Scene_CBound::Transformed(const Scene_CTransform& _roTransform) const
{
    // Scale and longest column multiply: a scale of -2 and a column of length 1.5 turn radius 1
    // into 3, the absolute value keeping a mirrored radius positive.
    float fStretch = 0.0f;
    for (int i = 0; i < 3; ++i)
        fStretch = std::max(fStretch, _roTransform.m_oRotate.GetColumn(i).Length());
    return Scene_CBound(_roTransform * m_oCenter, m_fRadius * std::fabs(_roTransform.m_fScale) * fStretch);
}
