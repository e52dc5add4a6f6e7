// What the stage presses into the landscape before it is modelled: the race-path points near each
// vertex with the hedged-field strips along long flat stretches, every 50th race-path point, the
// forest zones, the removed quads under the roads, the built-up cells under the towns, the
// reference point at the finish and the sea sources.
#include "world/landscape/Landscape.h"

#include "core/basic/Assert.h"
#include "core/signal/BuildSlice.h"
#include "scene/Geometry.h"
#include "stage/Constraints.h"
#include "stage/River.h"

#include <algorithm>
#include <cmath>

// Records into the landscape grid what the stage puts on it, before the ground is modelled. Every
// grid writer turns world positions into grid units and then touches a clamped range of vertices
// or walks cell by cell. The vertex info has to exist before the built-up and road passes, which
// otherwise report and return. The built-up marks must come before the race-path points, because
// towns interrupt the field strips chosen there. The remaining methods append to lists of seeds,
// road points and sea sources, or set the one reference point.
void CLandscape::SetSceneNode(Scene_CNode* _poNode)
{
    m_spSceneNode = _poNode;
}

// --- Built-up cells --------------------------------------------------------------------------

namespace {

// A rectangle [p, p + size] per axis against a bound's square [c - R, c + R].
bool fnOverlaps(const Scene_CPoint3& _roCorner, float _fSizeX, float _fSizeY, const Scene_CPoint3& _roCentre, float _fRadius)
{
    // The two intervals are apart only when a gap is left between them, so touching counts as
    // overlap. With a start of 0, a size of 10 and a centre of 14, a radius of 3 separates them
    // (10 < 11) and a radius of 4 does not (10 < 10 fails).
    const auto fnSeparated = [&](float _fP, float _fSize, float _fC) {
        return (_fP >= _fC && _fP > _fC + _fRadius) || (_fP < _fC && _fP + _fSize < _fC - _fRadius);
    };
    return !fnSeparated(_roCorner.x, _fSizeX, _roCentre.x) && !fnSeparated(_roCorner.y, _fSizeY, _roCentre.y);
}

} // namespace

void CLandscape::ComputeCityPositions()
{
    if (!HasVertexInfo())
    {
        VZ_REPORT("0", "ComputeCityPositions :: Appel trop tot");
        return;
    }
    if (m_spSceneNode == nullptr)
        return;
    // Comes before the walk, which reads the world bound of each geometry.
    m_spSceneNode->Update();
    m_fn_vMarkCityCells(*m_spSceneNode);
}

// Recurses through the scene tree and marks the cells under each geometry's bounding square. Marks
// are set and not cleared here, so overlapping buildings and the order of the children make no
// difference.
void CLandscape::m_fn_vMarkCityCells(Scene_CObject& _roObject)
{
    BuildSlice_fnYield();
    if (Scene_CGeometry* poGeometry = _roObject.AsGeometry(); poGeometry != nullptr && poGeometry->GetVertexCount() > 0)
    {
        const Scene_CPoint3& roCentre = poGeometry->GetWorldBound().GetCenter();
        const float fRadius = poGeometry->GetWorldBound().GetRadius();
        // Blocks of 10 by 10 cells are tested first, so a small building costs one test per
        // distant block instead of a hundred.
        for (int iI = 0; iI < m_iNumCellsX; iI += 10)
            for (int iJ = 0; iJ < m_iNumCellsY; iJ += 10)
            {
                if (!fnOverlaps(GetVertexPosition(iI, iJ), 10.0f * m_fCellSizeX, 10.0f * m_fCellSizeY, roCentre, fRadius))
                    continue;
                // The last block may reach past the grid, so the inner loops stop at the grid's
                // own cell count.
                for (int iA = 0; iA < 10 && iI + iA < m_iNumCellsX; ++iA)
                    for (int iB = 0; iB < 10 && iJ + iB < m_iNumCellsY; ++iB)
                    {
                        LandscapeVertexInfo& roInfo = GetVertexInfo(iI + iA, iJ + iB);
                        // A cell that is already marked skips the overlap test.
                        if (roInfo.m_ui8BuiltUp == 0 &&
                            fnOverlaps(GetVertexPosition(iI + iA, iJ + iB), m_fCellSizeX, m_fCellSizeY, roCentre, fRadius))
                            roInfo.m_ui8BuiltUp = 1;
                    }
            }
    }
    if (Scene_CNode* poNode = _roObject.AsNode(); poNode != nullptr)
        for (int iChild = 0; iChild < poNode->GetChildCount(); ++iChild)
            if (Scene_CObject* poChild = poNode->GetAt(iChild); poChild != nullptr)
                m_fn_vMarkCityCells(*poChild);
}

// --- Race-path points ------------------------------------------------------------------------

void CLandscape::StoreMainRoadPoints(const std::vector<CSplineSample>& _rvecSamples)
{
    if (!HasVertexInfo())
    {
        VZ_REPORT("0", "StoreMainRoadPoints :: Appel trop t\xf4t");
        return;
    }
    // Left and right edge points alternate, so every count below is in points: 18 points are 9
    // samples.
    std::vector<Scene_CPoint3> vecPoints;
    vecPoints.reserve(_rvecSamples.size() * 2);
    for (const CSplineSample& roSample : _rvecSamples)
    {
        vecPoints.push_back(roSample.m_oLeft);
        vecPoints.push_back(roSample.m_oRight);
    }
    // The cell diagonal is added to the road reach, and the sum is then turned into cells for each
    // axis. A reach of 30 on a side of 1000 with 100 cells gives 3 cells.
    const float fReach = std::sqrt(m_fCellSizeX * m_fCellSizeX + m_fCellSizeY * m_fCellSizeY) + LANDSCAPE_ROAD_REACH;
    const float fReachX = fReach / (m_oBoundMax.x - m_oBoundMin.x) * static_cast<float>(m_iNumCellsX);
    const float fReachY = fReach / (m_oBoundMax.y - m_oBoundMin.y) * static_cast<float>(m_iNumCellsY);
    const int iCount = static_cast<int>(vecPoints.size());
    // The gap between strips grows with the path: 10000 points give 400, raised to 500, while
    // 20000 points give 800.
    const int iStripEvery = std::max(500, iCount / 25);
    float fBandMin = 0.0f;
    float fBandMax = 0.0f;
    // Without the field climate both limits stay 0. No height is both above and below 0, so no
    // strip is ever marked.
    if (m_vclimats.size() > CLIMAT_FIELD2)
    {
        fBandMin = m_vclimats[CLIMAT_FIELD2].m_fAltitudeMin;
        fBandMax = m_vclimats[CLIMAT_FIELD2].m_fAltitudeMax;
    }
    const auto fnInBand = [&](int _iPoint) { return fBandMin < vecPoints[_iPoint].z && vecPoints[_iPoint].z < fBandMax; };

    // The look-ahead: W = a long enough stretch in the band lies ahead.
    int iAhead = 0;
    while (iAhead < iCount && iAhead < 18 && fnInBand(iAhead))
        ++iAhead;
    bool bWide = !(iAhead < iCount && iAhead < 18);
    int iCounted = iAhead;
    int iKept = 0;
    bool bMarking = false;
    // The marking state used for a point was decided at the point before it. Each pass stores the
    // point, moves the look-ahead on by one and then decides the state for the next point.
    for (int iPoint = 0; iPoint < iCount; ++iPoint)
    {
        const Scene_CPoint3& roPoint = vecPoints[iPoint];
        const Math_CPoint2D oLocal = GetGridCell(roPoint.x, roPoint.y);
        // Vertices run from 0 to the cell count inclusive. A point far outside the grid gives an
        // empty range and stores nothing, yet still advances the strip counters.
        const int iX0 = std::max(0, static_cast<int>(std::floor(oLocal.x - fReachX)));
        const int iX1 = std::min(m_iNumCellsX, static_cast<int>(std::ceil(oLocal.x + fReachX)));
        const int iY0 = std::max(0, static_cast<int>(std::floor(oLocal.y - fReachY)));
        const int iY1 = std::min(m_iNumCellsY, static_cast<int>(std::ceil(oLocal.y + fReachY)));
        bool bTown = false;
        for (int iX = iX0; iX <= iX1 && !bTown; ++iX)
            for (int iY = iY0; iY <= iY1 && !bTown; ++iY)
                bTown = GetVertexInfo(iX, iY).m_ui8BuiltUp != 0;
        // Cleared before the vertices are written, so a strip stops at the first point with a
        // built-up vertex in reach.
        if (bTown)
            bMarking = false;
        for (int iX = iX0; iX <= iX1; ++iX)
            for (int iY = iY0; iY <= iY1; ++iY)
            {
                LandscapeVertexInfo& roInfo = GetVertexInfo(iX, iY);
                // Points are appended without a check for duplicates, so a second call with the
                // same path would store them twice.
                roInfo.m_vecRoadPoints.push_back({roPoint.x, roPoint.y});
                if (bMarking)
                    roInfo.m_iClimateOverride = CLIMAT_FIELD2;
            }

        // Once the look-ahead has run off the path no strip can start or go on, which keeps strips
        // away from its end.
        if (iAhead >= iCount)
        {
            bWide = false;
            iKept = 0;
            bMarking = false;
            iCounted = 0;
        }
        else
        {
            if (fnInBand(iAhead))
            {
                // After a break, 19 points in a row must lie in the band before the stretch counts
                // as long enough. A single point outside the band resets this count.
                if (bWide)
                    iKept = 0;
                else if (++iKept > 18)
                {
                    bWide = true;
                    iKept = 0;
                }
            }
            else
            {
                bWide = false;
                iKept = 0;
            }
            ++iAhead;
            if (!bWide)
            {
                bMarking = false;
                iCounted = 0;
            }
        }
        if (bWide)
        {
            if (bTown)
            {
                bMarking = false;
                iCounted = 0;
            }
            else
            {
                ++iCounted;
                // A strip covers 19 points, because the point that takes the counter past 18 has
                // already been written. With a spacing of 500, the next strip starts after 501
                // unmarked points.
                if (!bMarking && iCounted > iStripEvery)
                {
                    bMarking = true;
                    iCounted = 0;
                }
                else if (bMarking && iCounted > 18)
                {
                    bMarking = false;
                    iCounted = 0;
                }
            }
        }
    }
}

void CLandscape::AddRoadPoints(const std::vector<CSplineSample>& _rvecSamples, int _iStep)
{
    // A step of 0 would never advance the loop, and a negative one would become a huge unsigned
    // number.
    if (_iStep <= 0)
        return;
    // The first sample is always taken: 120 samples with a step of 50 give samples 0, 50 and 100.
    for (std::size_t uiSample = 0; uiSample < _rvecSamples.size(); uiSample += static_cast<std::size_t>(_iStep))
        m_vecRoadPoints.push_back({_rvecSamples[uiSample].m_oLeft.x, _rvecSamples[uiSample].m_oLeft.y});
}

void CLandscape::SetReferencePoint(const std::vector<CSplineSample>& _rvecSamples, float _fFraction)
{
    // An empty race path has no finish to keep the forests from.
    if (_rvecSamples.empty())
        return;
    _fFraction = std::clamp(_fFraction, 0.0f, 1.0f);
    // The index is cut down, not rounded: a fraction of 0.5 on 10 samples gives 4.5 and so sample
    // 4.
    const std::size_t uiIndex = static_cast<std::size_t>(_fFraction * static_cast<float>(_rvecSamples.size() - 1));
    // A large count can round up when it becomes a float, so the index is held to the last sample
    // once more.
    const Scene_CPoint3& roPoint = _rvecSamples[std::min(uiIndex, _rvecSamples.size() - 1)].m_oLeft;
    m_oReferencePoint = {roPoint.x, roPoint.y};
}

// --- Forest zones and sea sources --------------------------------------------------------------

void CLandscape::AddForestZone(float _fX, float _fY, float /*_fZ*/, float _fRadius, int _iTreeType)
{
    if (_fRadius <= 0.0f)
        return;
    const float fWidth = m_oBoundMax.x - m_oBoundMin.x;
    const float fDepth = m_oBoundMax.y - m_oBoundMin.y;
    // The radius is converted separately for each axis, as cells need not be square.
    const float fReachX = _fRadius / fWidth * static_cast<float>(m_iNumCellsX);
    const float fReachY = _fRadius / fDepth * static_cast<float>(m_iNumCellsY);
    const Math_CPoint2D oCentre = WorldToLocal(_fX, _fY);
    const int iI0 = std::max(0, static_cast<int>(std::floor(oCentre.x - fReachX)));
    const int iI1 = std::min(m_iNumCellsX, static_cast<int>(std::ceil(oCentre.x + fReachX)));
    const int iJ0 = std::max(0, static_cast<int>(std::floor(oCentre.y - fReachY)));
    const int iJ1 = std::min(m_iNumCellsY, static_cast<int>(std::ceil(oCentre.y + fReachY)));
    for (int iI = iI0; iI <= iI1; ++iI)
        for (int iJ = iJ0; iJ <= iJ1; ++iJ)
        {
            // The offset goes back to world units, so the zone is a true circle on the ground even
            // where it covers different cell counts along x and y.
            const float fDX = (oCentre.x - static_cast<float>(iI)) * fWidth / static_cast<float>(m_iNumCellsX);
            const float fDY = (oCentre.y - static_cast<float>(iJ)) * fDepth / static_cast<float>(m_iNumCellsY);
            if (std::sqrt(fDX * fDX + fDY * fDY) < _fRadius)
            {
                // Seeds are grid indices, not world positions, and share their index with the tree
                // type list, so both must grow together. A vertex inside two zones is entered
                // twice.
                m_ForestSeeds.push_back({static_cast<float>(iI), static_cast<float>(iJ)});
                m_ForestTreeType.push_back(_iTreeType);
            }
        }
}

void CLandscape::AddForestZones(const CStageData& _roStage)
{
    for (int iConstraint = 0; iConstraint < _roStage.fnGetNumForestConstraints(); ++iConstraint)
    {
        const CForestConstraint* poConstraint = _roStage.fnGetForestConstraint(iConstraint);
        if (poConstraint == nullptr)
            continue;
        const Scene_CPoint3 oCentre = poConstraint->fnGetPosition();
        // Only the radius is scaled, so a constraint radius of 300 becomes a zone of 30.
        AddForestZone(oCentre.x, oCentre.y, oCentre.z, poConstraint->fnGetRadius() * 0.1f, poConstraint->fnGetTreeType());
    }
}

// Collects sea sources from the landscape constraints that carry a sea value and then from the
// first point of each river. Only the height is scaled, by 0.2 in both cases: 50 becomes 10.
void CLandscape::AddSeaSources(const CStageData& _roStage)
{
    for (int iConstraint = 0; iConstraint < _roStage.fnGetNumLandscapeConstraints(); ++iConstraint)
    {
        const CLandscapeConstraint* poConstraint = _roStage.fnGetLandscapeConstraint(iConstraint);
        if (poConstraint == nullptr || poConstraint->fnGetSea() == 0)
            continue;
        const Scene_CPoint3 oCentre = poConstraint->fnGetPosition();
        m_vecSeaSources.emplace_back(oCentre.x, oCentre.y, oCentre.z * 0.2f);
    }
    const CRiverNetwork* poRivers = _roStage.fnGetRiverNetwork();
    if (poRivers == nullptr)
        return;
    for (int iRiver = 0; iRiver < poRivers->fnGetNumRivers(); ++iRiver)
    {
        const CRiver* poRiver = poRivers->fnGetRiver(iRiver);
        float fX = 0.0f;
        float fY = 0.0f;
        // The checks run from left to right, so the point is asked for only on a river that has
        // one, and a refused point skips the river.
        if (poRiver == nullptr || poRiver->fnGetNumPoints() == 0 || !poRiver->fnGetPoint(0, fX, fY))
            continue;
        m_vecSeaSources.emplace_back(fX, fY, poRiver->fnGetAltitude() * 0.2f);
    }
}

// --- Removed quads -----------------------------------------------------------------------------

void CLandscape::RemoveQuadsAlongWorldSegment(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB)
{
    RemoveQuadsAlongSegment(_roA.x, _roA.y, _roB.x, _roB.y);
}

// Follows the segment from cell to cell and marks each cell it enters. The walk keeps its exact
// crossing point on the cell edges, so cells that are only clipped are marked as well.
void CLandscape::RemoveQuadsAlongSegment(float _fAX, float _fAY, float _fBX, float _fBY)
{
    // Values that are not finite are turned away here, because casting them to a cell index would
    // be undefined.
    if (!VZ_CHECK(std::isfinite(_fAX) && std::isfinite(_fAY) && std::isfinite(_fBX) && std::isfinite(_fBY), "error"))
        return;
    const Math_CPoint2D oA = GetGridCell(_fAX, _fAY);
    const Math_CPoint2D oB = GetGridCell(_fBX, _fBY);
    float fDX = oB.x - oA.x;
    float fDY = oB.y - oA.y;
    const float fLength = std::sqrt(fDX * fDX + fDY * fDY);
    // A segment without length keeps a zero direction. Both ends then share a cell, so the walk
    // below does not run.
    if (fLength > 0.0f)
    {
        fDX /= fLength;
        fDY /= fLength;
    }
    int iI = static_cast<int>(oA.x);
    int iJ = static_cast<int>(oA.y);
    const int iEndI = static_cast<int>(oB.x);
    const int iEndJ = static_cast<int>(oB.y);
    if (!m_fn_bIsVertex(iI, iJ) || !m_fn_bIsVertex(iEndI, iEndJ))
    {
        VZ_REPORT("0", "error");
        return;
    }
    // Both end cells are marked up front, so they stay marked even when the walk gives up halfway.
    MarkQuadRemovedInCells(iI, iJ);
    MarkQuadRemovedInCells(iEndI, iEndJ);

    Math_CPoint2D oPoint = oA;
    // Each step enters a new cell, so a segment crosses at most this many before its end.
    const int iMaxSteps = m_iNumCellsX + m_iNumCellsY + 2;
    for (int iStep = 0; m_fn_bIsVertex(iI, iJ) && (iI != iEndI || iJ != iEndJ); ++iStep)
    {
        if (iStep >= iMaxSteps)
        {
            VZ_REPORT("0", "Aucune solution \xe0 remove quad???");
            return;
        }
        // Where the ray leaves the cell through the edge across axis a (the other axis b): the
        // edge in the direction of d.a, accepted when b lies within the cell there.
        const auto fnCross = [](float _fPA, float _fDA, int _iCellA, float _fPB, float _fDB, int _iCellB, float& _rfA, float& _rfB) {
            if (_fDA == 0.0f)
                return false;
            // From (2.5, 3.25) with direction (0.6, 0.8) in cell (2, 3), the edge y = 4 is met at
            // x = 3.0625, outside the cell, and refused. The edge x = 3 is met at y = 3.917 and
            // accepted.
            const float fEdge = static_cast<float>(_fDA > 0.0f ? _iCellA + 1 : _iCellA);
            const float fT = (fEdge - _fPA) / _fDA;
            const float fB = _fPB + fT * _fDB;
            if (fT < 0.0f || fB < static_cast<float>(_iCellB) || fB > static_cast<float>(_iCellB + 1))
                return false;
            _rfA = fEdge;
            _rfB = fB;
            return true;
        };
        Math_CPoint2D oCrossing;
        // The y edge is tried first. A ray through a corner satisfies that test because the limits
        // are inclusive, and so steps diagonally.
        const bool bFound = fnCross(oPoint.y, fDY, iJ, oPoint.x, fDX, iI, oCrossing.y, oCrossing.x) ||
                            fnCross(oPoint.x, fDX, iI, oPoint.y, fDY, iJ, oCrossing.x, oCrossing.y);
        if (!bFound)
        {
            VZ_REPORT("0", "Aucune solution \xe0 remove quad???");
            return;
        }
        oPoint = oCrossing;
        // A crossing lies exactly on an edge, where floor alone names the upper cell. At x = 3 a
        // ray going up enters cell 3 and one going down enters cell 2.
        const auto fnCell = [](float _fValue, float _fDirection) {
            int iCell = static_cast<int>(std::floor(_fValue));
            if (_fDirection < 0.0f && _fValue == std::floor(_fValue))
                --iCell;
            return iCell;
        };
        iI = fnCell(oPoint.x, fDX);
        iJ = fnCell(oPoint.y, fDY);
        MarkQuadRemovedInCells(iI, iJ);
    }
}
