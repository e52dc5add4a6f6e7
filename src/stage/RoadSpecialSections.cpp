// Special sections: a monument, bridge or tunnel given on one road point becomes a section of
// its own, bounded by two points half the piece's length before and after that point, so that
// the road build hands exactly that stretch to the monument or bridge builders. A waypoint on
// the point is split the same way, so that race distances run over the piece.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/Monument.h"
#include "stage/Road.h"
#include "stage/RoadNames.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

#include <algorithm>

namespace {

// The length of the piece of that kind, or a negative value (reported) for a kind unknown.
float fnGetPieceLength(CRoad_ESpecialSection _eKind, int _iKind)
{
    if (_eKind == CRoad_eSpecialSection_Monument)
    {
        const CMonument* poMonument = Stage_fnGetMonument(_iKind);
        return poMonument != nullptr ? poMonument->m_fTopViewLength : -1.0f;
    }
    if (!VZ_CHECK(_iKind > 0 && _iKind < STAGE_NUM_BRIDGE_KINDS, Basic_fnFormat("unknown bridge or tunnel %d", _iKind)))
        return -1.0f;
    return g_afBridgeLengths[_iKind];
}

// A new waypoint at a place, with the next free id.
CWaypoint* fnNewWaypoint(const Scene_CPoint3& _roPosition)
{
    CWaypoint* poWaypoint = new CWaypoint();
    poWaypoint->fnTakeNextFreeID();
    poWaypoint->fnSetPosition(_roPosition);
    return poWaypoint;
}

} // namespace

int CRoad::fnFindWaypointPoint(int _iWaypointID) const
{
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i)
        if (m_vecPoints[i]->fnGetWaypointID() == _iWaypointID)
            return static_cast<int>(i);
    return -1;
}

bool CRoad::fnIsReversedAtWaypoint(const CStageData& _roStage, int _iPointID) const
{
    const auto oPoint = std::find_if(m_vecPoints.begin(), m_vecPoints.end(),
                                     [_iPointID](const Scene_TPointer<CRoadPoint>& _rpoPoint) { return _rpoPoint->fnGetID() == _iPointID; });
    if (oPoint == m_vecPoints.end() || (*oPoint)->fnGetWaypointID() == 0)
        return false;
    const int iPoint = static_cast<int>(oPoint - m_vecPoints.begin());
    const int iWaypoint = _roStage.fnGetIndexFromID((*oPoint)->fnGetWaypointID());
    if (iWaypoint > 0)
    {
        const int iPrevious = fnFindWaypointPoint(_roStage.fnGetWaypoint(iWaypoint - 1)->fnGetID());
        if (iPrevious > iPoint)
            return true;
    }
    if (iWaypoint + 1 < _roStage.fnGetNumWaypoints())
    {
        const int iNext = fnFindWaypointPoint(_roStage.fnGetWaypoint(iWaypoint + 1)->fnGetID());
        if (iNext >= 0 && iNext < iPoint)
            return true;
    }
    return false;
}

int CRoad::fnInsertPoint(CRoadPoint* _poPoint, int _iAnchorID, bool _bAfter)
{
    _poPoint->fnSetRoadID(fnGetID());
    auto oWhere = m_vecPoints.end();
    if (_iAnchorID != 0)
    {
        const auto oAnchor = std::find_if(m_vecPoints.begin(), m_vecPoints.end(),
                                          [_iAnchorID](const Scene_TPointer<CRoadPoint>& _rpoPoint) { return _rpoPoint->fnGetID() == _iAnchorID; });
        const bool bFound = oAnchor != m_vecPoints.end();
        if (VZ_CHECK(bFound, Basic_fnFormat("road node %d not found", _iAnchorID)))
            oWhere = _bAfter ? oAnchor + 1 : oAnchor;
    }
    m_vecPoints.emplace(oWhere, _poPoint);
    return _poPoint->fnGetID();
}

void CRoad::fnInsertSpecialSections(CStageData& _roStage, CRoad_ESpecialSection _eKind)
{
    const bool bMonuments = _eKind == CRoad_eSpecialSection_Monument;
    // (new point, the old point it goes before), in creation order, and the old points.
    std::vector<std::pair<Scene_TPointer<CRoadPoint>, int>> vecNewPoints;
    std::vector<int> vecOldPoints;
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i)
    {
        const CRoadPoint& roOld = *m_vecPoints[i];
        const int k = bMonuments ? roOld.fnGetMonument() : roOld.fnGetBridgeAndTunnel();
        // At an intersection the piece keeps its attribute and gets no section.
        if (k == 0 || roOld.fnGetIntersectionID() != 0)
            continue;
        const float L = fnGetPieceLength(_eKind, k);
        if (L < 0.0f)
            continue;
        if (bMonuments)
        {
            // The road of a Departementale monument reads as a Nationale from its stage file, as
            // every Departementale does: the type asked for is compared as read.
            const int monumentRoad = Stage_fnGetMonument(k)->m_iRoadType;
            VZ_ASSERT(fnGetRoadType() == s_fn_iReadRoadType(monumentRoad) || fnGetRoadType() == monumentRoad,
                      Basic_fnFormat("expecting %s for monument %s", g_RoadTypeDisplayNames[monumentRoad], g_MonumentNames[k]));
        }

        const Scene_CPoint3 p = roOld.fnGetPosition();
        const Scene_CPoint3 u = fnGetPointDirection(static_cast<int>(i));
        Scene_CPoint3 oBefore = p - u * (L / 2.0f);
        Scene_CPoint3 oAfter = p + u * (L / 2.0f);
        int iBeforeWaypoint = 0;
        int iAfterWaypoint = 0;
        const int iOldWaypoint = roOld.fnGetWaypointID();
        if (iOldWaypoint != 0)
        {
            const bool bReversed = fnIsReversedAtWaypoint(_roStage, roOld.fnGetID());
            CWaypoint* poA = fnNewWaypoint(oBefore);
            CWaypoint* poB = fnNewWaypoint(oAfter);
            // In race order: against the race the road meets B first.
            _roStage.fnInsertWaypoint(bReversed ? poB : poA, iOldWaypoint, false);
            _roStage.fnInsertWaypoint(bReversed ? poA : poB, iOldWaypoint, false);
            iBeforeWaypoint = poA->fnGetID();
            iAfterWaypoint = poB->fnGetID();
            oBefore = poA->fnGetPosition();
            oAfter = poB->fnGetPosition();
            _roStage.fnRemoveWaypoint(iOldWaypoint);
        }

        auto fnNewPoint = [&](const Scene_CPoint3& _roPosition, int _iWaypointID, const CRoadPoint* _poNeighbour) {
            CRoadPoint* poPoint = new CRoadPoint();
            poPoint->fnTakeNextFreeID();
            poPoint->fnSetRoadID(fnGetID());
            if (bMonuments)
                poPoint->fnSetMonument2(k);
            else
                poPoint->fnSetBridgeAndTunnel2(k);
            poPoint->fnSetAltitude(roOld.fnGetAltitude());
            poPoint->fnSetWaypointID(_iWaypointID);
            poPoint->fnSetPosition(_roPosition);
            if (_poNeighbour != nullptr)
                poPoint->fnSetCity(_poNeighbour->fnGetCity());
            vecNewPoints.emplace_back(poPoint, roOld.fnGetID());
        };
        fnNewPoint(oBefore, iBeforeWaypoint, i > 0 ? m_vecPoints[i - 1].get() : nullptr);
        fnNewPoint(oAfter, iAfterWaypoint, i + 1 < m_vecPoints.size() ? m_vecPoints[i + 1].get() : nullptr);
        vecOldPoints.push_back(roOld.fnGetID());
    }
    // Before its old point, in creation order: P then Q stand where the old point stood.
    for (const auto& [rpoPoint, iOldID] : vecNewPoints)
        fnInsertPoint(rpoPoint.get(), iOldID, false);
    for (const int iOldID : vecOldPoints)
        fnRemovePoint(iOldID);
}
