// Picking geometry with a ray.
#include "scene/Pick.h"

#include "scene/Node.h"
#include "scene/Geometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// Whether the ray meets the sphere (ahead of the origin or around it).
bool fnRayMeetsBound(const Scene_CBound& _roBound, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    const Scene_CPoint3 oToCenter = _roBound.GetCenter() - _roOrigin;
    const float fAlong = oToCenter.Dot(_roDirection);
    const float fSqrRadius = _roBound.GetRadius() * _roBound.GetRadius();
    if (fAlong < 0.0f)
        return oToCenter.SqrLength() <= fSqrRadius;
    return oToCenter.SqrLength() - fAlong * fAlong <= fSqrRadius;
}
} // namespace

bool Scene_CPick::PickObjects(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    m_vecResults.clear();
    if (m_spTarget)
        m_fn_bPick(*m_spTarget, _roOrigin, _roDirection);
    if (m_eMode == eFindAllSorted)
        std::stable_sort(m_vecResults.begin(), m_vecResults.end(),
                         [](const Scene_CPickRecord& _roA, const Scene_CPickRecord& _roB) { return _roA.m_fDistance < _roB.m_fDistance; });
    return !m_vecResults.empty();
}

// False once the first hit is found in find-first mode (the walk stops).
bool Scene_CPick::m_fn_bPick(Scene_CObject& _roObject, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    if (m_bObserveAppCull && _roObject.GetAppCulled())
        return true;
    if (!fnRayMeetsBound(_roObject.GetWorldBound(), _roOrigin, _roDirection))
        return true;
    if (Scene_CGeometry* poGeometry = _roObject.AsGeometry())
        m_fn_vPickGeometry(*poGeometry, _roOrigin, _roDirection);
    else if (Scene_CNode* poNode = _roObject.AsNode())
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            if (Scene_CObject* poChild = poNode->GetAt(i))
                if (!m_fn_bPick(*poChild, _roOrigin, _roDirection))
                    return false;
    return m_eMode != eFindFirst || m_vecResults.empty();
}

void Scene_CPick::m_fn_vPickGeometry(Scene_CGeometry& _roGeometry, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    const Scene_CGeometryData* poData = _roGeometry.GetModelData();
    if (poData == nullptr)
        return;
    const Scene_CTransform& roWorld = _roGeometry.GetWorldTransform();
    bool bHit = false;
    Scene_CPickRecord oBest;
    std::array<std::uint16_t, 3> aTriangle;
    for (int t = 0; t < poData->GetDrawnTriangleCount(); ++t)
    {
        if (!poData->GetDrawnTriangle(t, aTriangle))
            continue;
        const Scene_CPoint3 oA = roWorld * poData->m_vecPositions[aTriangle[0]];
        const Scene_CPoint3 oB = roWorld * poData->m_vecPositions[aTriangle[1]];
        const Scene_CPoint3 oC = roWorld * poData->m_vecPositions[aTriangle[2]];
        // Ray against triangle by barycentric coordinates (Moller and Trumbore).
        const Scene_CPoint3 oEdge1 = oB - oA;
        const Scene_CPoint3 oEdge2 = oC - oA;
        Scene_CPoint3 oNormal = oEdge1.Cross(oEdge2);
        const bool bFront = oNormal.Dot(_roDirection) < 0.0f;
        if (m_bFrontOnly && !bFront)
            continue;
        const Scene_CPoint3 oP = _roDirection.Cross(oEdge2);
        const float fDeterminant = oEdge1.Dot(oP);
        if (std::fabs(fDeterminant) < 1e-12f)
            continue;
        const float fInverse = 1.0f / fDeterminant;
        const Scene_CPoint3 oT = _roOrigin - oA;
        const float fU = oT.Dot(oP) * fInverse;
        if (fU < 0.0f || fU > 1.0f)
            continue;
        const Scene_CPoint3 oQ = oT.Cross(oEdge1);
        const float fV = _roDirection.Dot(oQ) * fInverse;
        if (fV < 0.0f || fU + fV > 1.0f)
            continue;
        const float fDistance = oEdge2.Dot(oQ) * fInverse;
        if (fDistance < 0.0f || (bHit && fDistance >= oBest.m_fDistance))
            continue;
        oNormal.Unitize();
        oBest = {&_roGeometry, fDistance, _roOrigin + _roDirection * fDistance, bFront ? oNormal : -oNormal};
        bHit = true;
    }
    if (bHit)
        m_vecResults.push_back(oBest);
}
