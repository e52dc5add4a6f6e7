// Picking geometry with a ray.
#include "scene/Pick.h"

#include "scene/Node.h"
#include "scene/Geometry.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

bool Scene_fnLineCrossesTriangle(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection, const Scene_CPoint3& _roA,
                                 const Scene_CPoint3& _roB, const Scene_CPoint3& _roC, float* _pfAlong)
{
    // By barycentric coordinates (Moller and Trumbore).
    const Scene_CPoint3 oEdge1 = _roB - _roA;
    const Scene_CPoint3 oEdge2 = _roC - _roA;
    const Scene_CPoint3 oP = _roDirection.Cross(oEdge2);
    const float fDeterminant = oEdge1.Dot(oP);
    if (std::fabs(fDeterminant) < 1e-12f)
        return false;
    const float fInverse = 1.0f / fDeterminant;
    const Scene_CPoint3 oT = _roOrigin - _roA;
    const float fU = oT.Dot(oP) * fInverse;
    if (fU < 0.0f || fU > 1.0f)
        return false;
    const Scene_CPoint3 oQ = oT.Cross(oEdge1);
    const float fV = _roDirection.Dot(oQ) * fInverse;
    if (fV < 0.0f || fU + fV > 1.0f)
        return false;
    *_pfAlong = oEdge2.Dot(oQ) * fInverse;
    return true;
}

bool Scene_fnSegmentCrossesTriangle(const Scene_CPoint3& _roP, const Scene_CPoint3& _roQ, const Scene_CPoint3& _roA,
                                    const Scene_CPoint3& _roB, const Scene_CPoint3& _roC)
{
    float fAlong = 0.0f;
    return Scene_fnLineCrossesTriangle(_roP, _roQ - _roP, _roA, _roB, _roC, &fAlong) && fAlong > 0.001f && fAlong < 0.999f;
}

bool Scene_fnVisitGeometry(Scene_CObject& _roObject, const std::function<bool(Scene_CObject&)>& _fnEnter,
                           const std::function<bool(Scene_CGeometry&)>& _fnGeometry)
{
    if (!_fnEnter(_roObject))
        return true;
    if (Scene_CGeometry* poGeometry = _roObject.AsGeometry())
        return _fnGeometry(*poGeometry);
    if (Scene_CNode* poNode = _roObject.AsNode())
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            if (Scene_CObject* poChild = poNode->GetAt(i))
                if (!Scene_fnVisitGeometry(*poChild, _fnEnter, _fnGeometry))
                    return false;
    return true;
}

void Scene_fnForEachWorldTriangle(const Scene_CGeometry& _roGeometry,
                                  const std::function<void(const Scene_CPoint3&, const Scene_CPoint3&, const Scene_CPoint3&)>& _fnTriangle)
{
    const Scene_CGeometryData* poData = _roGeometry.GetModelData();
    if (poData == nullptr)
        return;
    const Scene_CTransform& roWorld = _roGeometry.GetWorldTransform();
    const std::size_t uiVertices = poData->m_vecPositions.size();
    std::array<std::uint16_t, 3> aTriangle;
    for (int t = 0; t < poData->GetDrawnTriangleCount(); ++t)
    {
        if (!poData->GetDrawnTriangle(t, aTriangle) || std::max({aTriangle[0], aTriangle[1], aTriangle[2]}) >= uiVertices)
            continue;
        _fnTriangle(roWorld * poData->m_vecPositions[aTriangle[0]], roWorld * poData->m_vecPositions[aTriangle[1]],
                    roWorld * poData->m_vecPositions[aTriangle[2]]);
    }
}

bool Scene_CPick::PickObjects(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    m_vecResults.clear();
    if (m_spTarget)
        Scene_fnVisitGeometry(
            *m_spTarget,
            [&](Scene_CObject& _roObject) {
                return !(m_bObserveAppCull && _roObject.GetAppCulled()) && fnRayMeetsBound(_roObject.GetWorldBound(), _roOrigin, _roDirection);
            },
            [&](Scene_CGeometry& _roGeometry) {
                m_fn_vPickGeometry(_roGeometry, _roOrigin, _roDirection);
                // A find-first pick stops at its first hit.
                return m_eMode != eFindFirst || m_vecResults.empty();
            });
    if (m_eMode == eFindAllSorted)
        std::stable_sort(m_vecResults.begin(), m_vecResults.end(),
                         [](const Scene_CPickRecord& _roA, const Scene_CPickRecord& _roB) { return _roA.m_fDistance < _roB.m_fDistance; });
    return !m_vecResults.empty();
}

void Scene_CPick::m_fn_vPickGeometry(Scene_CGeometry& _roGeometry, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    bool bHit = false;
    Scene_CPickRecord oBest;
    Scene_fnForEachWorldTriangle(_roGeometry, [&](const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CPoint3& _roC) {
        Scene_CPoint3 oNormal = (_roB - _roA).Cross(_roC - _roA);
        const bool bFront = oNormal.Dot(_roDirection) < 0.0f;
        if (m_bFrontOnly && !bFront)
            return;
        float fDistance = 0.0f;
        if (!Scene_fnLineCrossesTriangle(_roOrigin, _roDirection, _roA, _roB, _roC, &fDistance))
            return;
        if (fDistance < 0.0f || (bHit && fDistance >= oBest.m_fDistance))
            return;
        oNormal.Unitize();
        oBest = {&_roGeometry, fDistance, _roOrigin + _roDirection * fDistance, bFront ? oNormal : -oNormal};
        bHit = true;
    });
    if (bHit)
        m_vecResults.push_back(oBest);
}
