// Picking geometry with a ray.
#include "scene/Pick.h"

#include "scene/Node.h"
#include "scene/Geometry.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cmath>

namespace
{
// Whether the ray meets the sphere (ahead of the origin or around it).
bool fnRayMeetsBound(const Scene_CBound& _roBound, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    // The test takes the direction to be of unit length: only then is fAlong the distance to the
    // point of the ray nearest the centre.
    const Scene_CPoint3 oToCenter = _roBound.GetCenter() - _roOrigin;
    const float fAlong = oToCenter.Dot(_roDirection);
    const float fSqrRadius = _roBound.GetRadius() * _roBound.GetRadius();
    // With the centre behind the origin, the ray can meet the sphere only if it starts inside it.
    if (fAlong < 0.0f)
        return oToCenter.SqrLength() <= fSqrRadius;
    // By Pythagoras this is the squared distance from the centre to the line. A centre at (4, 3,
    // 0) seen from the origin along x gives 25 - 16 = 9, so a radius of 3 just touches.
    return oToCenter.SqrLength() - fAlong * fAlong <= fSqrRadius;
}
} // namespace

// Tests the whole line, so the result can be negative for a triangle behind the origin, and
// callers must check its range. It counts in lengths of _roDirection, a true distance only for a
// unit direction. Both faces count, and *_pfAlong is written only when the line crosses.
bool Scene_fnLineCrossesTriangle(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection, const Scene_CPoint3& _roA,
                                 const Scene_CPoint3& _roB, const Scene_CPoint3& _roC, float* _pfAlong)
{
    // By barycentric coordinates (Moller and Trumbore).
    const Scene_CPoint3 oEdge1 = _roB - _roA;
    const Scene_CPoint3 oEdge2 = _roC - _roA;
    const Scene_CPoint3 oP = _roDirection.Cross(oEdge2);
    const float fDeterminant = oEdge1.Dot(oP);
    // A determinant near zero means that the line runs along the triangle's plane or that the
    // triangle has hardly any area; dividing by it would give useless weights.
    if (std::fabs(fDeterminant) < 1e-12f)
        return false;
    const float fInverse = 1.0f / fDeterminant;
    const Scene_CPoint3 oT = _roOrigin - _roA;
    // fU and fV are the weights of B and C, and A has the rest: 0.25 and 0.25 leave 0.5 for A. No
    // weight may be negative; points on an edge count as inside.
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
    // The direction is the whole segment, so 0 is P and 1 is Q. The outer thousandth at each end
    // is left out, so a triangle that an end point rests on does not count: on a length of 100, a
    // crossing 0.05 from P gives 0.0005 and is ignored.
    return Scene_fnLineCrossesTriangle(_roP, _roQ - _roP, _roA, _roB, _roC, &fAlong) && fAlong > 0.001f && fAlong < 0.999f;
}

bool Scene_fnVisitGeometry(Scene_CObject& _roObject, const std::function<bool(Scene_CObject&)>& _fnEnter,
                           const std::function<bool(Scene_CGeometry&)>& _fnGeometry)
{
    // A refused object is skipped with all below it, yet the walk goes on. False is kept for a
    // geometry callback that wants the whole walk to end, and it passes up through every level.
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
    // Corners go out in world space and in the data's drawn order. The down-pick cache numbers its
    // triangles by this order.
    const Scene_CTransform& roWorld = _roGeometry.GetWorldTransform();
    const std::size_t uiVertices = poData->m_vecPositions.size();
    std::array<std::uint16_t, 3> aTriangle;
    for (int t = 0; t < poData->GetDrawnTriangleCount(); ++t)
    {
        // The indices are read only once the triangle has been fetched, and one that points past
        // the positions drops its triangle, so the lookups below stay within the list.
        if (!poData->GetDrawnTriangle(t, aTriangle) || std::max({aTriangle[0], aTriangle[1], aTriangle[2]}) >= uiVertices)
            continue;
        _fnTriangle(roWorld * poData->m_vecPositions[aTriangle[0]], roWorld * poData->m_vecPositions[aTriangle[1]],
                    roWorld * poData->m_vecPositions[aTriangle[2]]);
    }
}

bool Scene_CPick::PickObjects(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    // Results belong to one pick only; without a target the list stays empty and the answer is
    // false.
    m_vecResults.clear();
    if (m_spTarget)
        Scene_fnVisitGeometry(
            *m_spTarget,
            [&](Scene_CObject& _roObject) {
                // A false here prunes the whole branch, so a node's world bound has to enclose
                // those of its children, or hits below it are missed.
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

// Adds at most one record per geometry, that of its nearest hit. The triangles come from the
// cache's column for a ray straight down, or else from all of the geometry, and both ways run the
// same test.
void Scene_CPick::m_fn_vPickGeometry(Scene_CGeometry& _roGeometry, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    bool bHit = false;
    Scene_CPickRecord oBest;
    const auto fnTriangle = [&](const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CPoint3& _roC) {
        Scene_CPoint3 oNormal = (_roB - _roA).Cross(_roC - _roA);
        // The winding decides the face: (0,0,0), (1,0,0), (0,1,0) has its normal along +z, so a
        // ray going down meets its front.
        const bool bFront = oNormal.Dot(_roDirection) < 0.0f;
        if (m_bFrontOnly && !bFront)
            return;
        float fDistance = 0.0f;
        if (!Scene_fnLineCrossesTriangle(_roOrigin, _roDirection, _roA, _roB, _roC, &fDistance))
            return;
        // At equal distance the earlier triangle stays, so the result depends on the order in
        // which triangles come.
        if (fDistance < 0.0f || (bHit && fDistance >= oBest.m_fDistance))
            return;
        oNormal.Unitize();
        // A back face gets its normal turned round, so the recorded normal points against the ray.
        oBest = {&_roGeometry, fDistance, _roOrigin + _roDirection * fDistance, bFront ? oNormal : -oNormal};
        bHit = true;
    };
    // The cache sorts triangles by x and y alone, which helps only a ray along z; the comparison
    // is exact, and a slightly tilted ray takes the full walk.
    if (m_poDownCache != nullptr && _roDirection == Scene_CPoint3(0.0f, 0.0f, -1.0f))
    {
        const std::uint32_t* puiFirst = nullptr;
        std::size_t uiCount = 0;
        const std::vector<Scene_CPoint3>& rvecCorners = m_poDownCache->m_fn_roGetCandidates(_roGeometry, _roOrigin.x, _roOrigin.y, puiFirst, uiCount);
        for (std::size_t i = 0; i < uiCount; ++i)
        {
            // A candidate is a triangle's number, and its three corners stand in a row: number 4
            // begins at corner 12.
            const std::size_t uiCorner = static_cast<std::size_t>(puiFirst[i]) * 3;
            fnTriangle(rvecCorners[uiCorner], rvecCorners[uiCorner + 1], rvecCorners[uiCorner + 2]);
        }
    }
    else
        Scene_fnForEachWorldTriangle(_roGeometry, fnTriangle);
    if (bHit)
        m_vecResults.push_back(oBest);
}

// Hands out a range of triangle numbers inside the entry's own storage, along with its corners;
// both hold only until that entry is built again.
const std::vector<Scene_CPoint3>& Scene_CDownPickCache::m_fn_roGetCandidates(const Scene_CGeometry& _roGeometry, float _fX, float _fY,
                                                                            const std::uint32_t*& _rpuiFirst, std::size_t& _ruiCount)
{
    SEntry& roEntry = m_mapEntries[&_roGeometry];
    const Scene_CGeometryData* poData = _roGeometry.GetModelData();
    // An entry is reused only while the data, its position buffer, both counts and the world
    // placement are those it was built from. The null test stands before the first use of poData.
    if (roEntry.m_poData != poData || poData == nullptr || roEntry.m_poPositions != poData->m_vecPositions.data() ||
        roEntry.m_uiVertices != poData->m_vecPositions.size() || roEntry.m_iTriangles != poData->GetDrawnTriangleCount() ||
        !(roEntry.m_oWorld == _roGeometry.GetWorldTransform()))
        m_fn_vBuild(_roGeometry, roEntry);
    _rpuiFirst = roEntry.m_vecTriangles.data();
    // This is the answer for the early returns: all triangles when no grid could be made,
    // otherwise none.
    _ruiCount = roEntry.m_bWhole ? roEntry.m_vecTriangles.size() : 0;
    if (roEntry.m_bWhole || roEntry.m_iColumnsX == 0)
        return roEntry.m_vecCorners;
    const float fColumnX = (_fX - roEntry.m_fMinX) / roEntry.m_fCell;
    const float fColumnY = (_fY - roEntry.m_fMinY) / roEntry.m_fCell;
    // Outside the grid (or not a number) no triangle is near.
    if (!(fColumnX >= 0.0f && fColumnX < static_cast<float>(roEntry.m_iColumnsX) && fColumnY >= 0.0f &&
          fColumnY < static_cast<float>(roEntry.m_iColumnsY)))
        return roEntry.m_vecCorners;
    // Columns are numbered row by row along x: with 10 columns in x, column 3 of row 2 is number
    // 23.
    const std::size_t uiColumn = static_cast<std::size_t>(static_cast<int>(fColumnY) * roEntry.m_iColumnsX + static_cast<int>(fColumnX));
    _rpuiFirst = roEntry.m_vecTriangles.data() + roEntry.m_vecStarts[uiColumn];
    // The start list has one entry more than there are columns, so the end of the last column can
    // be read as well.
    _ruiCount = roEntry.m_vecStarts[uiColumn + 1] - roEntry.m_vecStarts[uiColumn];
    return roEntry.m_vecCorners;
}

void Scene_CDownPickCache::m_fn_vBuild(const Scene_CGeometry& _roGeometry, SEntry& _roEntry)
{
    // Clearing the entry first drops the old grid, so the early returns below leave no stale
    // candidates.
    _roEntry = SEntry();
    const Scene_CGeometryData* poData = _roGeometry.GetModelData();
    _roEntry.m_poData = poData;
    _roEntry.m_oWorld = _roGeometry.GetWorldTransform();
    if (poData == nullptr)
        return;
    _roEntry.m_poPositions = poData->m_vecPositions.data();
    _roEntry.m_uiVertices = poData->m_vecPositions.size();
    _roEntry.m_iTriangles = poData->GetDrawnTriangleCount();
    // The corners as the walk over every triangle computes them.
    Scene_fnForEachWorldTriangle(_roGeometry, [&_roEntry](const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CPoint3& _roC) {
        _roEntry.m_vecCorners.insert(_roEntry.m_vecCorners.end(), {_roA, _roB, _roC});
    });
    const std::size_t uiTriangles = _roEntry.m_vecCorners.size() / 3;
    if (uiTriangles == 0)
        return;
    // Each triangle goes into every column its box meets, widened well beyond the rounding of
    // the crossing test, so that no triangle the line may cross is left out of its column.
    constexpr float fMargin = 0.25f;
    // The limits begin inside out, so the first finite corner sets all four.
    float fMinX = FLT_MAX;
    float fMinY = FLT_MAX;
    float fMaxX = -FLT_MAX;
    float fMaxY = -FLT_MAX;
    bool bFinite = true;
    for (const Scene_CPoint3& roCorner : _roEntry.m_vecCorners)
    {
        // std::min and std::max as called here pass over a value that is not a number, so the
        // limits alone would not show it. Hence the separate flag.
        bFinite = bFinite && std::isfinite(roCorner.x) && std::isfinite(roCorner.y) && std::isfinite(roCorner.z);
        fMinX = std::min(fMinX, roCorner.x);
        fMinY = std::min(fMinY, roCorner.y);
        fMaxX = std::max(fMaxX, roCorner.x);
        fMaxY = std::max(fMaxY, roCorner.y);
    }
    // Corners that are not numbers or beyond any sensible size: every triangle is a candidate.
    if (!bFinite || !(fMaxX - fMinX < 1e7f && fMaxY - fMinY < 1e7f))
    {
        // Without a grid the list simply names every triangle in order, and the point asked for no
        // longer matters.
        _roEntry.m_bWhole = true;
        _roEntry.m_vecTriangles.resize(uiTriangles);
        for (std::size_t t = 0; t < uiTriangles; ++t)
            _roEntry.m_vecTriangles[t] = static_cast<std::uint32_t>(t);
        return;
    }
    // The grid starts 0.5 outside the outermost corners, while triangles are widened by only 0.25,
    // so the widened boxes stay within it. The width and height below add the same on both sides.
    _roEntry.m_fMinX = fMinX - 2.0f * fMargin;
    _roEntry.m_fMinY = fMinY - 2.0f * fMargin;
    const float fWidth = fMaxX - fMinX + 4.0f * fMargin;
    const float fHeight = fMaxY - fMinY + 4.0f * fMargin;
    // About one column per triangle, at most a million columns.
    const float fColumns = std::clamp(static_cast<float>(uiTriangles), 1.0f, 1e6f);
    // A width of 100 and height of 25 with 100 triangles give the root of 2500 / 100, a cell of 5
    // and 20 by 5 columns. The thousandths keep a long, thin geometry to about 1000 columns along
    // either side.
    _roEntry.m_fCell = std::max({std::sqrt(fWidth * fHeight / fColumns), fWidth / 1000.0f, fHeight / 1000.0f, 0.5f});
    _roEntry.m_iColumnsX = std::max(1, static_cast<int>(std::ceil(fWidth / _roEntry.m_fCell)));
    _roEntry.m_iColumnsY = std::max(1, static_cast<int>(std::ceil(fHeight / _roEntry.m_fCell)));
    const auto fnRange = [&_roEntry](float _fLow, float _fHigh, float _fMin, int _iColumns, int& _riFirst, int& _riLast) {
        // With a low edge at 3, a grid start of -0.5 and a cell of 1, this is 3.25, so column 3.
        // The clamp catches rounding at the grid's rim.
        _riFirst = std::clamp(static_cast<int>(std::floor((_fLow - fMargin - _fMin) / _roEntry.m_fCell)), 0, _iColumns - 1);
        _riLast = std::clamp(static_cast<int>(std::floor((_fHigh + fMargin - _fMin) / _roEntry.m_fCell)), 0, _iColumns - 1);
    };
    const std::size_t uiColumns = static_cast<std::size_t>(_roEntry.m_iColumnsX) * static_cast<std::size_t>(_roEntry.m_iColumnsY);
    _roEntry.m_vecStarts.assign(uiColumns + 1, 0);
    // Two passes: the counts, then the triangles in their order.
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        std::vector<std::uint32_t> vecFill;
        if (iPass == 1)
        {
            // Counts were stored one place up, so summing turns them into starts: counts of 2, 0
            // and 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5, which gives the last column places
            // 2 to 4.
            for (std::size_t c = 0; c < uiColumns; ++c)
                _roEntry.m_vecStarts[c + 1] += _roEntry.m_vecStarts[c];
            _roEntry.m_vecTriangles.resize(_roEntry.m_vecStarts[uiColumns]);
            // A separate write position for each column, since the starts themselves must stay as
            // they are for lookups.
            vecFill.assign(_roEntry.m_vecStarts.begin(), _roEntry.m_vecStarts.end() - 1);
        }
        // Triangles are taken in rising order in both passes, so each column lists them as the
        // full walk meets them and ties in distance fall the same way.
        for (std::size_t t = 0; t < uiTriangles; ++t)
        {
            const Scene_CPoint3* poCorner = &_roEntry.m_vecCorners[t * 3];
            int iX0 = 0;
            int iX1 = 0;
            int iY0 = 0;
            int iY1 = 0;
            fnRange(std::min({poCorner[0].x, poCorner[1].x, poCorner[2].x}), std::max({poCorner[0].x, poCorner[1].x, poCorner[2].x}),
                    _roEntry.m_fMinX, _roEntry.m_iColumnsX, iX0, iX1);
            fnRange(std::min({poCorner[0].y, poCorner[1].y, poCorner[2].y}), std::max({poCorner[0].y, poCorner[1].y, poCorner[2].y}),
                    _roEntry.m_fMinY, _roEntry.m_iColumnsY, iY0, iY1);
            for (int iY = iY0; iY <= iY1; ++iY)
                for (int iX = iX0; iX <= iX1; ++iX)
                {
                    const std::size_t uiColumn = static_cast<std::size_t>(iY * _roEntry.m_iColumnsX + iX);
                    // A triangle is counted once in each column it meets. Both passes must visit
                    // exactly the same columns, or the second would write into a neighbour's
                    // places.
                    if (iPass == 0)
                        ++_roEntry.m_vecStarts[uiColumn + 1];
                    else
                        _roEntry.m_vecTriangles[vecFill[uiColumn]++] = static_cast<std::uint32_t>(t);
                }
        }
    }
}
