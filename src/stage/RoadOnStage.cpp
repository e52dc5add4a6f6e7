// CRoad's reads of the stage it lies on: where a section of it ends, and the altitude of the
// waypoint its intersections lead to.
#include "stage/Road.h"

#include "core/basic/Assert.h"
#include "stage/RoadPoint.h"
#include "stage/StageData.h"

#include <algorithm>
#include <deque>
#include <set>

// Walks roads point by point to answer two questions without changing the road or the stage. The
// section search scans forward from a point to the first one that closes the section; its answer
// lies beyond the start unless the start is the last point, so a caller can go on from it. The
// altitude search spreads from road to road through intersection links, and needs the linked
// points and their roads to be registered under their ids.
int CRoad::fnGetSectionEnd(const CStageData& _roStage, int _iBegin) const
{
    const int n = fnGetNumNodes();
    if (!VZ_CHECK(_iBegin >= 0 && _iBegin < n, "index too large"))
        return std::max(n - 1, 0);
    if (_iBegin + 1 >= n)
        return _iBegin;
    const CRoadPoint& roBegin = *m_vecPoints[static_cast<std::size_t>(_iBegin)];
    const CRoadPoint& roNext = *m_vecPoints[static_cast<std::size_t>(_iBegin) + 1];
    // A special piece is a section of its own.
    if (roBegin.fnGetMonument2() != 0 && roNext.fnGetMonument2() == roBegin.fnGetMonument2())
        return _iBegin + 1;
    if (roBegin.fnGetBridgeAndTunnel2() != 0 && roNext.fnGetBridgeAndTunnel2() == roBegin.fnGetBridgeAndTunnel2())
        return _iBegin + 1;

    // A section counts as town only when its first two points carry the same city value; otherwise
    // it is treated as open road, kind 0.
    const int iKind = roBegin.fnGetCity() == roNext.fnGetCity() ? roBegin.fnGetCity() : 0;
    for (int i = _iBegin + 1; i < n; ++i)
    {
        const CRoadPoint& roPoint = *m_vecPoints[static_cast<std::size_t>(i)];
        if (roPoint.fnGetMonument2() != 0 || roPoint.fnGetBridgeAndTunnel2() != 0)
            return i;
        // A town section ends at its last town point, an open one at the first town point: cities
        // 2, 2, 2, 0 from index 0 end at 2, and so do cities 0, 0, 1.
        if (roPoint.fnGetCity() != iKind)
            return iKind != 0 ? i - 1 : i;
        if (roPoint.fnGetIntersectionID() != 0)
            return i;
        if (_roStage.fnIsCircuit() && roPoint.fnGetWaypointID() != 0 && _roStage.fnGetIndexFromID(roPoint.fnGetWaypointID()) == 0)
            return i;
    }
    return n - 1;
}

float CRoad::fnGetBaseAltitude(const CStageData& _roStage) const
{
    // Breadth-first search, so roads fewer intersections away are examined first.
    std::deque<const CRoad*> queRoads{this};
    std::set<const CRoad*> setVisited{this};
    while (!queRoads.empty())
    {
        const CRoad* poRoad = queRoads.front();
        queRoads.pop_front();
        for (const Scene_TPointer<CRoadPoint>& rspPoint : poRoad->m_vecPoints)
        {
            if (rspPoint->fnGetIntersectionID() == 0)
                continue;
            if (rspPoint->fnGetWaypointID() != 0)
            {
                float fHorizontal = 0.0f;
                float fAltitude = 0.0f;
                _roStage.fnGetProfileAltitude(
                    _roStage.fnGetWaypointDistance(_roStage.fnGetIndexFromID(rspPoint->fnGetWaypointID())), fHorizontal, fAltitude);
                return fAltitude;
            }
            // An id with no point or no road behind it gives null, and the search goes no further
            // that way.
            const CRoadPoint* poOther = CRoadPoint::s_fn_poGetByID(rspPoint->fnGetIntersectionID());
            const CRoad* poOtherRoad = poOther != nullptr ? CRoad::s_fn_poGetByID(poOther->fnGetRoadID()) : nullptr;
            // The insertion fails for a road seen before, which keeps roads that form a loop from
            // being queued forever.
            if (poOtherRoad != nullptr && setVisited.insert(poOtherRoad).second)
                queRoads.push_back(poOtherRoad);
        }
    }
    VZ_REPORT("false", "altitude not found");
    return 0.0f;
}
