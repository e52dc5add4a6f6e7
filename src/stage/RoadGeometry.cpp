// Road geometry: the direction of a road at a point, the shift of its start and finish points
// into the road, its bridge points and the authoring checks of a road.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/Monument.h"
#include "stage/Road.h"
#include "stage/StageLayout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Indexed by kind, 0 for none.
const float g_afCitySize[] = {0.0f, 100.0f, 200.0f, 400.0f, 600.0f, 1000.0f};

// N is deduced from the array, so the bound follows the table when entries are added. A kind
// outside 0 to N-1 is reported and counts as 0, which the callers turn into no shift and no size.
template <std::size_t N>
float fnKindValue(const float (&_afTable)[N], int _iKind, const char* _szTable)
{
    if (!VZ_CHECK(_iKind >= 0 && static_cast<std::size_t>(_iKind) < N, Basic_fnFormat("unknown %s kind %d", _szTable, _iKind)))
        return 0.0f;
    return _afTable[_iKind];
}

// The authoring checks below ask this first, so their loops, some quadratic in the points, cost
// nothing while assertion reports are switched off.
bool fnReportsOn() { return Assert_aiMode[Assert_eType_Assert] != 0; }

} // namespace

float Road_fnGetCitySize(int _iCityKind) { return fnKindValue(g_afCitySize, _iCityKind, "city"); }

// A kind without a monument gives length 0, so fnGetCityPoint leaves such a point unshifted.
float Road_fnGetTopViewMonumentLength(int _iMonumentKind)
{
    const CMonument* poMonument = Stage_fnGetMonument(_iMonumentKind);
    return poMonument != nullptr ? poMonument->m_fTopViewLength : 0.0f;
}

float Road_fnGetBridgeAndTunnelLength(int _iKind) { return fnKindValue(g_afBridgeLengths, _iKind, "bridge and tunnel"); }

// Top-view units per unit of profile length; sizes and lengths from the tables are multiplied by
// it before they are used on the map. With waypoints spanning 500 and a profile of 10000 the
// factor is 0.05, so a shift of 200 becomes 10. The negated comparison below also catches a NaN
// length.
float Road_fnGetTopViewFactor(const IStageLayout& _roStage)
{
    const float fProfileLength = _roStage.GetProfileLength();
    // A stage without profile has no scale between the two views: nothing is shifted.
    if (!(fProfileLength > 0.0f))
        return 0.0f;
    return _roStage.fnGetWaypointsLength() / fProfileLength;
}

// Unit tangent in the order of the points, whichever way the race runs. An end point has just one
// leg to follow; an inner point takes the incoming leg, the outgoing leg or their bisector,
// depending on the cities and bridges around it. Bad input is reported and yields a default point,
// not a unit vector.
Scene_CPoint3 CRoad::fnGetPointDirection(int _iIndex) const
{
    if (!VZ_CHECK(m_vecPoints.size()>1, "road must have at least 2 points"))
        return {};
    if (!VZ_CHECK(_iIndex >= 0 && static_cast<std::size_t>(_iIndex)<m_vecPoints.size(), "index too large"))
        return {};
    const std::size_t i = static_cast<std::size_t>(_iIndex);
    auto P = [this](std::size_t k) -> const Scene_CPoint3& { return m_vecPoints[k]->fnGetPosition(); };
    auto B = [this](std::size_t k) { return m_vecPoints[k]->fnGetCity(); };
    auto S = [this](std::size_t k) { return m_vecPoints[k]->fnGetBridgeAndTunnel2(); };

    Scene_CPoint3 oTangent;
    if (i == 0)
        oTangent = P(1) - P(0);
    else if (i == m_vecPoints.size() - 1)
        oTangent = P(i) - P(i - 1);
    else if (B(i - 1) == B(i + 1))
    {
        // Outside towns, a bridge or tunnel value here and at the next point makes the tangent
        // follow the outgoing leg. If the values are at the previous point and here but not at the
        // next, the last branch takes the incoming leg. Both keep the tangent in line with the
        // piece between the two marked points.
        if (S(i) != 0 && S(i + 1) != 0 && B(i + 1) == 0)
            oTangent = P(i + 1) - P(i);
        else if (S(i - 1) == 0 || S(i) == 0 || B(i + 1) != 0)
        {
            // The bisector of the two legs.
            Scene_CPoint3 oTangent1 = P(i) - P(i - 1);
            Scene_CPoint3 oTangent2 = P(i + 1) - P(i);
            VZ_ASSERT(oTangent1.Length()>0.0f, "null vector");
            VZ_ASSERT(oTangent2.Length()>0.0f, "null vector");
            // Each leg is brought to length 1 first, so that the longer one does not dominate:
            // legs (100,0) and (0,10) give (1,1), a true 45 degrees, where the raw sum (100,10)
            // would nearly ignore the turn. Two exactly opposite legs cancel to a null vector.
            oTangent1.Unitize();
            oTangent2.Unitize();
            oTangent = oTangent1 + oTangent2;
        }
        else
            oTangent = P(i) - P(i - 1);
    }
    else
        oTangent = B(i - 1) != 0 ? P(i) - P(i - 1) : P(i + 1) - P(i);
    VZ_ASSERT(oTangent.Length()>0.0f, "null vector");
    oTangent.Unitize();
    return oTangent;
}

// Takes the shift in profile units and scales it to the top view. Just the points carrying the
// stage's first or last waypoint move, the first along the point order and the last against it;
// any other point keeps its position.
Scene_CPoint3 CRoad::m_fn_oShiftEndPoint(int _iIndex, const IStageLayout& _roStage, float _fShift) const
{
    const CRoadPoint* poPoint = fnGetNode(_iIndex);
    if (poPoint == nullptr)
        return {};
    if (poPoint->fnGetWaypointID() == 0)
        return poPoint->fnGetPosition();
    const int iWaypoint = _roStage.fnGetIndexFromID(poPoint->fnGetWaypointID());
    const float fShift = Road_fnGetTopViewFactor(_roStage) * _fShift;
    if (iWaypoint == 0)
        return poPoint->fnGetPosition() + fnGetPointDirection(_iIndex) * fShift;
    if (iWaypoint == _roStage.fnGetNumWaypoints() - 1)
        return poPoint->fnGetPosition() - fnGetPointDirection(_iIndex) * fShift;
    return poPoint->fnGetPosition();
}

// A monument takes precedence over a city and shifts by a quarter of its top-view length.
Scene_CPoint3 CRoad::fnGetCityPoint(int _iIndex, const IStageLayout& _roStage) const
{
    const CRoadPoint* poPoint = fnGetNode(_iIndex);
    if (poPoint == nullptr)
        return {};
    if (poPoint->fnGetMonument() != 0)
        return m_fn_oShiftEndPoint(_iIndex, _roStage, Road_fnGetTopViewMonumentLength(poPoint->fnGetMonument()) * 0.25f);
    // A town goes half its size into the road, but no further than a quarter of the stage: on
    // a short prologue the start and the finish towns would stand on each other.
    float fShift = Road_fnGetCitySize(poPoint->fnGetCity()) * 0.5f;
    // Waypoint length divided by the factor is the profile length again, so the cap is in the same
    // units as the city size. On a profile of 1000, a city of size 1000 wants 500 but gets 250. A
    // factor of 0 would divide by zero, and the shift then vanishes anyway.
    const float fFactor = Road_fnGetTopViewFactor(_roStage);
    if (fFactor > 0.0f)
        fShift = std::min(fShift, _roStage.fnGetWaypointsLength() / fFactor * 0.25f);
    return m_fn_oShiftEndPoint(_iIndex, _roStage, fShift);
}

Scene_CPoint3 CRoad::fnGetBridgePoint(int _iIndex, const IStageLayout& _roStage) const
{
    const CRoadPoint* poPoint = fnGetNode(_iIndex);
    if (poPoint == nullptr)
        return {};
    return m_fn_oShiftEndPoint(_iIndex, _roStage, Road_fnGetBridgeAndTunnelLength(poPoint->fnGetBridgeAndTunnel()) * 0.25f);
}

// Appends to the vector without clearing it, so several roads can share one list. The positions
// are top-view points, while the lengths stay unscaled.
void CRoad::fnCollectBridgePoints(std::vector<std::pair<Scene_CPoint3, float>>& _rvecPoints,
                                  const IStageLayout& _roStage) const
{
    for (int i = 0; i < fnGetNumNodes(); ++i)
    {
        const int iKind = m_vecPoints[static_cast<std::size_t>(i)]->fnGetBridgeAndTunnel();
        if (iKind != 0)
            _rvecPoints.emplace_back(fnGetBridgePoint(i, _roStage), Road_fnGetBridgeAndTunnelLength(iKind));
    }
}

void CRoad::fnCheckIdenticalPoints() const
{
    if (!fnReportsOn())
        return;
    for (std::size_t point = 0; point < m_vecPoints.size(); ++point)
        for (std::size_t point2 = point + 1; point2 < m_vecPoints.size(); ++point2)
            VZ_ASSERT(m_vecPoints[point]->fnGetPosition()!=m_vecPoints[point2]->fnGetPosition(),
                      Basic_fnFormat("node %d and node %d identical in road %d ", m_vecPoints[point]->fnGetID(),
                                     m_vecPoints[point2]->fnGetID(), fnGetID()));
}

// The legs around each inner point are compared: a zero z of the cross product means they are
// parallel in plan, and the dot product then tells straight on from back. (10,0) then (5,0) gives
// 50 and passes; (10,0) then (-5,0) gives -50 and is reported. A leg of length zero is reported
// too.
void CRoad::fnCheckHalfTurns() const
{
    if (!fnReportsOn())
        return;
    for (std::size_t i = 2; i < m_vecPoints.size(); ++i)
    {
        const Scene_CPoint3 kDir1 = m_vecPoints[i - 1]->fnGetPosition() - m_vecPoints[i - 2]->fnGetPosition();
        const Scene_CPoint3 kDir2 = m_vecPoints[i]->fnGetPosition() - m_vecPoints[i - 1]->fnGetPosition();
        VZ_ASSERT(kDir1.Cross(kDir2).z!=0.0f || kDir1.Dot(kDir2)>0.0f,
                  Basic_fnFormat("half turn in road %d at node %d", fnGetID(), m_vecPoints[i - 1]->fnGetID()));
    }
}

void CRoad::fnCheckCityDistance(const IStageLayout& _roStage,
                                const std::vector<std::pair<Scene_CPoint3, float>>& _vecCities) const
{
    if (!fnReportsOn())
        return;
    const float fFactor = Road_fnGetTopViewFactor(_roStage);
    for (int i = 0; i < fnGetNumNodes(); ++i)
    {
        const CRoadPoint& roPoint = *m_vecPoints[static_cast<std::size_t>(i)];
        if (roPoint.fnGetMonument() != 0 || roPoint.fnGetBuilding() != 0 || roPoint.fnGetCity() != 0)
            continue;
        if (roPoint.fnGetIntersectionID() != 0)
        {
            // At a junction the town or building may be entered on the other road's point, which
            // exempts this one as well.
            const CRoadPoint* poPartner = CRoadPoint::s_fn_poGetByID(roPoint.fnGetIntersectionID());
            if (poPartner != nullptr && (poPartner->fnGetCity() != 0 || poPartner->fnGetBuilding() != 0))
                continue;
        }
        // Points with a monument or a city were skipped above, so the shift is 0 here and this is
        // the point's own position.
        const Scene_CPoint3 oPosition = fnGetCityPoint(i, _roStage);
        for (const std::pair<Scene_CPoint3, float>& roCity : _vecCities)
        {
            const float fDx = oPosition.x - roCity.first.x;
            const float fDy = oPosition.y - roCity.first.y;
            const float fDist = std::sqrt(fDx * fDx + fDy * fDy);
            // The distance is measured in plan, without height. A city of 400 at factor 0.05
            // covers 20 on the map, so points must stay more than 14 away.
            VZ_ASSERT(fDist>roCity.second*fFactor*0.7f, Basic_fnFormat("point %d to close from a city", roPoint.fnGetID()));
        }
    }
}

// Looks at the two end points alone: a road that ends on another must meet it at an inner point.
void CRoad::fnCheckIntersections() const
{
    if (!fnReportsOn() || m_vecPoints.empty())
        return;
    for (const CRoadPoint* poPoint : {m_vecPoints.front().get(), m_vecPoints.back().get()})
    {
        const int intersectID = poPoint->fnGetIntersectionID();
        if (intersectID == 0)
            continue;
        const CRoadPoint* poPartner = CRoadPoint::s_fn_poGetByID(intersectID);
        const CRoad* pkRoad = poPartner != nullptr ? CRoad::s_fn_poGetByID(poPartner->fnGetRoadID()) : nullptr;
        // An unknown partner point and a partner without a road both arrive here as null; the road
        // is dereferenced below, so the point is skipped after the report.
        if (!VZ_CHECK(pkRoad != nullptr, Basic_fnFormat("road %d node %d meets a point %d of no road", fnGetID(),
                                                        poPoint->fnGetID(), intersectID)))
            continue;
        VZ_ASSERT(pkRoad->fnIsFirstPoint(intersectID)==false && pkRoad->fnIsLastPoint(intersectID)==false,
                  Basic_fnFormat("incomplete intersection in road %d at node %d with road %d node %d", fnGetID(),
                                 poPoint->fnGetID(), pkRoad->fnGetID(), intersectID));
        // The ending road's type number may not be below that of the road it meets: type 3 ending
        // on type 1 passes, type 1 on type 3 is reported.
        VZ_ASSERT(fnGetRoadType()>=pkRoad->fnGetRoadType(),
                  Basic_fnFormat("incorrect road type at intersection road %d node %d with road %d node %d", fnGetID(),
                                 poPoint->fnGetID(), pkRoad->fnGetID(), intersectID));
    }
}
