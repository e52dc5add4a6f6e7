// The built roads pressed into the landscape: the border points the terrain is sized from, and
// the cuts, edges and points the ground triangulation follows where monuments, covered pieces
// and intersections lie.
#include "world/roads/StageImprint.h"

#include "core/basic/Assert.h"
#include "stage/Intersection.h"
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"
#include "stage/route/RoadBuild.h"
#include "world/landscape/Landscape.h"
#include "world/landscape/TriangleWrapper.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The border pairs of a stage are many: room for this many points from the start.
constexpr std::size_t g_uiBorderPointsReserve = 1024;

const Scene_CPoint3 g_oUp(0.0f, 0.0f, 1.0f);

// Whether _roPoint lies inside the closed outline _rvecOutline (even-odd rule, x and y) and
// farther than _fMargin from each of its sides.
bool fnIsWellInside(const Scene_CPoint3& _roPoint, const std::vector<Scene_CPoint3>& _rvecOutline, float _fMargin)
{
    bool bInside = false;
    for (std::size_t i = 0, j = _rvecOutline.size() - 1; i < _rvecOutline.size(); j = i++)
    {
        const Scene_CPoint3& roA = _rvecOutline[j];
        const Scene_CPoint3& roB = _rvecOutline[i];
        if ((roA.y > _roPoint.y) != (roB.y > _roPoint.y) &&
            _roPoint.x < roA.x + (_roPoint.y - roA.y) * (roB.x - roA.x) / (roB.y - roA.y))
            bInside = !bInside;
        // The distance to the side AB.
        const float fDX = roB.x - roA.x;
        const float fDY = roB.y - roA.y;
        const float fLength2 = fDX * fDX + fDY * fDY;
        float fT = fLength2 > 0.0f ? ((_roPoint.x - roA.x) * fDX + (_roPoint.y - roA.y) * fDY) / fLength2 : 0.0f;
        fT = std::clamp(fT, 0.0f, 1.0f);
        if (std::hypot(roA.x + fT * fDX - _roPoint.x, roA.y + fT * fDY - _roPoint.y) <= _fMargin)
            return false;
    }
    return bInside;
}

// The point that leaves an area's ground open: the centroid of L0, R0 and L1, as long as it
// lies inside the area's outline (L0 .. Llast, Rlast .. R0). On a short section whose corner
// flares fold back (a side road's mouth) the first quad turns over and that centroid falls
// outside, where it would open the ground around the road for as far as the removed quads run;
// the centroid of Lk, Rk and Lk+1 of the first quad k that lies well inside is taken then. None
// when no quad's does: the ground stays whole under such an area.
std::optional<Scene_CPoint3> fnAreaPoint(const std::vector<Scene_CPoint3>& _rvecAreas)
{
    const std::size_t uiPairs = _rvecAreas.size() / 2;
    std::vector<Scene_CPoint3> vecOutline;
    vecOutline.reserve(2 * uiPairs);
    for (std::size_t k = 0; k < uiPairs; ++k)
        vecOutline.push_back(_rvecAreas[2 * k]);
    for (std::size_t k = uiPairs; k-- > 0;)
        vecOutline.push_back(_rvecAreas[2 * k + 1]);
    // Points that close are merged by the triangulation: the point keeps twice that from a side.
    const float fMargin = 2.0f * TriangleWrapper::s_fMergeDistance;
    for (std::size_t k = 0; k + 1 < uiPairs; ++k)
    {
        const Scene_CPoint3 oCentroid = (_rvecAreas[2 * k] + _rvecAreas[2 * k + 1] + _rvecAreas[2 * k + 2]) * (1.0f / 3.0f);
        if (fnIsWellInside(oCentroid, vecOutline, fMargin))
            return oCentroid;
    }
    return std::nullopt;
}

// The landscape's grid and its triangulation, as the imprint uses them.
class CImprint
{
public:
    CImprint(CLandscape& _roLandscape, TriangleWrapper& _roTriangles) : m_roLandscape(_roLandscape), m_roTriangles(_roTriangles) {}
    void Cut(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB) { m_roLandscape.RemoveQuadsAlongSegment(_roA.x, _roA.y, _roB.x, _roB.y); }
    void Edge(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB) { m_roTriangles.AddSegment(_roA, _roB, g_oUp, g_oUp); }
    void Point(const Scene_CPoint3& _roPoint) { m_roTriangles.AddHole(_roPoint); }

    // The ground areas of a section, pairs (left, right) in road order: each quad between pairs
    // k and k + 1 cut along its sides and diagonals, the long sides and both ends kept as edges,
    // a point inside the area (see fnAreaPoint).
    void Areas(const std::vector<Scene_CPoint3>& _rvecAreas)
    {
        const std::size_t uiPairs = _rvecAreas.size() / 2;
        if (uiPairs < 2)
            return;
        const auto fnLeft = [&](std::size_t k) -> const Scene_CPoint3& { return _rvecAreas[2 * k]; };
        const auto fnRight = [&](std::size_t k) -> const Scene_CPoint3& { return _rvecAreas[2 * k + 1]; };
        for (std::size_t k = 0; k + 1 < uiPairs; ++k)
        {
            Cut(fnLeft(k), fnLeft(k + 1));
            Cut(fnRight(k), fnRight(k + 1));
            Cut(fnLeft(k), fnRight(k));
            Cut(fnLeft(k + 1), fnRight(k + 1));
            Cut(fnLeft(k), fnRight(k + 1));
            Cut(fnRight(k), fnLeft(k + 1));
            Edge(fnLeft(k), fnLeft(k + 1));
            Edge(fnRight(k), fnRight(k + 1));
        }
        Edge(fnLeft(0), fnRight(0));
        Edge(fnLeft(uiPairs - 1), fnRight(uiPairs - 1));
        if (const std::optional<Scene_CPoint3> oPoint = fnAreaPoint(_rvecAreas))
            Point(*oPoint);
    }

    // The tops and bottoms of covered pieces, four corners each.
    void Strips(const std::vector<Scene_CPoint3>& _rvecPoints)
    {
        if (_rvecPoints.size() <= 3 || _rvecPoints.size() % 4 != 0)
            return;
        for (std::size_t uiGroup = 0; uiGroup < _rvecPoints.size(); uiGroup += 4)
        {
            const Scene_CPoint3* aoP = &_rvecPoints[uiGroup];
            for (int iSide = 0; iSide < 4; ++iSide)
            {
                Cut(aoP[iSide], aoP[(iSide + 1) % 4]);
                Edge(aoP[iSide], aoP[(iSide + 1) % 4]);
            }
            Point((aoP[0] + aoP[1] + aoP[2] + aoP[3]) * 0.25f);
            Cut(aoP[0], aoP[2]);
            Point((aoP[0] + aoP[2]) * 0.5f);
            Point(aoP[2] * 0.9f + aoP[0] * 0.1f);
            Point(aoP[2] * 0.1f + aoP[0] * 0.9f);
            Cut(aoP[1], aoP[3]);
            Point((aoP[1] + aoP[3]) * 0.5f);
            Point(aoP[3] * 0.9f + aoP[1] * 0.1f);
            Point(aoP[3] * 0.1f + aoP[1] * 0.9f);
            Point((aoP[0] * 0.01f + aoP[2] + aoP[3]) * (1.0f / 2.01f));
            Point((aoP[3] * 0.01f + aoP[0] + aoP[1]) * (1.0f / 2.01f));
        }
    }

    // One ground triangle of an intersection.
    void Triangle(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CPoint3& _roC)
    {
        Edge(_roA, _roB);
        Edge(_roB, _roC);
        Edge(_roC, _roA);
        Cut(_roA, _roB);
        Cut(_roB, _roC);
        Cut(_roC, _roA);
        Cut(_roA, (_roB + _roC) * 0.5f);
        Cut(_roB, (_roC + _roA) * 0.5f);
        Cut(_roC, (_roA + _roB) * 0.5f);
        Point((_roA + _roB + _roC) * (1.0f / 3.0f));
    }

private:
    CLandscape& m_roLandscape;
    TriangleWrapper& m_roTriangles;
};

Scene_CPoint3 fnUnit(Scene_CPoint3 _oVector)
{
    _oVector.Unitize();
    return _oVector;
}

// The terrain when its grid is laid out; null (reported) otherwise.
CLandscape* fnGetLandscapeGrid(CLandscape* _poLandscape)
{
    if (!VZ_CHECK(_poLandscape != nullptr && _poLandscape->GetTriangulator() != nullptr && _poLandscape->m_iNumCellsX > 0 &&
                      _poLandscape->m_iNumCellsY > 0,
                  "the roads are pressed into a landscape without grid"))
        return nullptr;
    return _poLandscape;
}

} // namespace

void World_fnCollectRoadBorderPoints(const CStageData& _roStage, std::vector<Scene_CPoint3>& _rvecPoints)
{
    _rvecPoints.clear();
    _rvecPoints.reserve(g_uiBorderPointsReserve);
    const CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (!VZ_CHECK(poNetwork != nullptr, "no road network"))
        return;
    for (const Scene_TPointer<CRoad>& rspRoad : poNetwork->fnGetRoads())
        if (const CRoadBuildRecord* poRecord = rspRoad != nullptr ? rspRoad->fnGetBuildRecord() : nullptr)
            for (const CRoadSegmentBuild& roSection : poRecord->m_vecSegments)
                _rvecPoints.insert(_rvecPoints.end(), roSection.m_vecImprint.begin(), roSection.m_vecImprint.end());
}

void World_fnBuildImprintConstraints(const CStageData& _roStage, CLandscape* _poLandscape, const std::vector<Scene_CPoint3>& _rvecPoints,
                                     const std::vector<Scene_CPoint3>& _rvecIntersectionTriangles, const Scene_CPoint3& _roMin,
                                     const Scene_CPoint3& _roMax, Scene_CObject* /*_poScene*/)
{
    const CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (_rvecPoints.empty() || poNetwork == nullptr)
        return;
    CLandscape* poLandscape = fnGetLandscapeGrid(_poLandscape);
    if (poLandscape == nullptr)
        return;
    CImprint oImprint(*poLandscape, *poLandscape->GetTriangulator());
    const std::vector<Scene_TPointer<CRoad>>& rvecRoads = poNetwork->fnGetRoads();

    for (const Scene_TPointer<CRoad>& rspRoad : rvecRoads)
        if (const CRoadBuildRecord* poRecord = rspRoad != nullptr ? rspRoad->fnGetBuildRecord() : nullptr)
            for (const CRoadSegmentBuild& roSection : poRecord->m_vecSegments)
            {
                oImprint.Areas(roSection.m_vecAreas);
                oImprint.Strips(roSection.m_vecStripPoints);
            }

    const std::vector<Scene_CPoint3>& rvecTriangles = _rvecIntersectionTriangles;
    for (std::size_t uiPoint = 0; uiPoint + 2 < rvecTriangles.size(); uiPoint += 3)
        oImprint.Triangle(rvecTriangles[uiPoint], rvecTriangles[uiPoint + 1], rvecTriangles[uiPoint + 2]);

    // The probes reach one grid cell (the smaller side) from the crossing.
    const float fCellX = std::fabs(_roMax.x - _roMin.x) / static_cast<float>(poLandscape->m_iNumCellsX);
    const float fCellY = std::fabs(_roMax.y - _roMin.y) / static_cast<float>(poLandscape->m_iNumCellsY);
    const float fCell = fCellY < fCellX ? fCellY : fCellX;
    for (const Scene_TPointer<CRoad>& rspRoad : rvecRoads)
    {
        const CRoadTemp* poTemp = rspRoad != nullptr ? CRoadTemp::s_fn_poGet(*rspRoad) : nullptr;
        if (poTemp == nullptr)
            continue;
        for (const auto& [roIntersection, iSection] : poTemp->m_vecIntersections)
        {
            (void)iSection;
            const int iType = roIntersection.fnGetType();
            const int iShape = roIntersection.fnGetShape();
            const bool bCross = iType == CStageConstant_EIntersection_X && (iShape == 1 || iShape == 5);
            if (!bCross && iType != CStageConstant_EIntersection_T_Major)
                continue;
            const Scene_CPoint3& roB = roIntersection.fnGetDirection();
            const Scene_CPoint3 oN = g_oUp.Cross(roB);
            Scene_CPoint3 oD;
            Scene_CPoint3 oG;
            switch (iShape)
            {
            case 0: oD = -roB; oG = oN - roB; break;
            case 1: oD = roB; oG = oN; break;
            case 2: oD = roB; oG = oN + roB; break;
            case 4: oD = roB; oG = roB - oN; break;
            case 5: oD = roB; oG = -oN; break;
            case 6: oD = -roB; oG = -oN - roB; break;
            default: continue; // N and unknown shapes have no corners
            }
            oD = fnUnit(oD);
            oG = fnUnit(oG);
            const Scene_CPoint3 oJ = fnUnit(oD + oG) * fCell;
            const Scene_CPoint3 oK = fnUnit(oG - oD) * fCell;
            const Scene_CPoint3 oL = fnUnit(oD - oG) * fCell;
            const Scene_CPoint3 oM = fnUnit(-(oD + oG)) * fCell;
            const Scene_CPoint3& roP = roIntersection.fnGetPosition();
            if (bCross)
                for (const Scene_CPoint3* poOffset : {&oJ, &oM, &oK, &oL})
                    World_fnAddIntersectionCornerPoint(poLandscape, roP, *poOffset);
            else
            {
                World_fnAddIntersectionCornerPoint(poLandscape, roP, oJ);
                World_fnAddIntersectionCornerPoint(poLandscape, roP, oK);
            }
        }
    }
}

void World_fnAddIntersectionCornerPoint(CLandscape* _poLandscape, const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roOffset)
{
    CLandscape* poLandscape = fnGetLandscapeGrid(_poLandscape);
    if (poLandscape == nullptr)
        return;
    for (int i = 1; i <= 3; ++i)
    {
        const Scene_CPoint3 oCandidate = _roPosition + _roOffset * static_cast<float>(i);
        if (!poLandscape->IsInGrid(oCandidate) || poLandscape->IsQuadRemoved(oCandidate))
            continue;
        if (!poLandscape->IsOnGridLine(oCandidate))
            poLandscape->GetTriangulator()->AddHole(oCandidate);
        return;
    }
}
