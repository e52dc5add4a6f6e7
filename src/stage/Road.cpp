// Roads: their points, the `road` element of the stage file, and what a reading does to them
// (id translation, linking to waypoints and to other roads).
#include "stage/Road.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/xml/XmlDocument.h"
#include "stage/StageLayout.h"
#include "stage/StageXml.h"
#include "stage/Waypoint.h"

#include <algorithm>

// Holds a road as an ordered list of points and ties them by id to waypoints and to points of
// other roads, 0 meaning no link. Reading and cloning give the points fresh ids and record old to
// new in a map, while the links still carry the old ids. fnRemapIDs translates them afterwards,
// once the maps hold the items of all roads concerned. fnLinkPoints then drops links that no
// longer fit the positions and sets those that do.
STAGE_IMPLEMENT_RTTI(CRoad)

CRoad* CRoad::s_fn_poGetByID(int _iID) { return CRoadItem_fnGetByID<CRoad>(CIDManager_eRoads, _iID); }

CRoadPoint* CRoad::fnGetNode(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < fnGetNumNodes(), Basic_fnFormat("point %d of a road of %d", _iIndex, fnGetNumNodes())))
        return nullptr;
    return m_vecPoints[static_cast<std::size_t>(_iIndex)].get();
}

void CRoad::fnAddPoint(CRoadPoint* _poPoint)
{
    // The road needs its id before points are added, because the value is copied into the point
    // here.
    _poPoint->fnSetRoadID(fnGetID());
    m_vecPoints.emplace_back(_poPoint);
}

int CRoad::fnGetPosition(int _iPointID) const
{
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i)
        if (m_vecPoints[i]->fnGetID() == _iPointID)
            return static_cast<int>(i);
    // 0 is also the index of the first point, so only the report marks a miss.
    VZ_REPORT("0", "can not find ID");
    return 0;
}

CRoadPoint* CRoad::fnGetPointAt(const Scene_CPoint3& _roPosition) const
{
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : m_vecPoints)
        if (rpoPoint->fnGetPosition() == _roPosition)
            return rpoPoint.get();
    return nullptr;
}

bool CRoad::fnIsFirstPoint(int _iPointID) const
{
    if (!VZ_CHECK(m_vecPoints.size()>0, "empty road"))
        return false;
    return m_vecPoints.front()->fnGetID() == _iPointID;
}

bool CRoad::fnIsLastPoint(int _iPointID) const
{
    if (!VZ_CHECK(m_vecPoints.size()>0, "empty road"))
        return false;
    return m_vecPoints.back()->fnGetID() == _iPointID;
}

void CRoad::fnRemovePoint(int _iPointID)
{
    const auto oPoint = std::find_if(m_vecPoints.begin(), m_vecPoints.end(),
                                     [_iPointID](const Scene_TPointer<CRoadPoint>& _rpoPoint) {
                                         return _rpoPoint->fnGetID() == _iPointID;
                                     });
    if (oPoint == m_vecPoints.end())
    {
        VZ_REPORT("0", Basic_fnFormat("point not found %d", _iPointID));
        return;
    }
    // A junction is stored on both points, so the partner is cleared before this one goes;
    // otherwise it would keep the id of a point that has left its road. The partner may no longer
    // be registered, hence the null test.
    if ((*oPoint)->fnGetIntersectionID() != 0)
        if (CRoadPoint* poLinked = CRoadPoint::s_fn_poGetByID((*oPoint)->fnGetIntersectionID()))
            poLinked->fnClearIntersectionID();
    m_vecPoints.erase(oPoint);
}

// Meant to run once per reading or cloning, as ids are replaced in place and nothing marks them as
// translated. With a map of 3 to 10 and 10 to 21, a link to 3 becomes 10, and a second run would
// turn it into 21. An id missing from its map stays as it is.
void CRoad::fnRemapIDs(const std::map<int, int>& _rmapPointIDs, const std::map<int, int>& _rmapWaypointIDs)
{
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : m_vecPoints)
    {
        if (rpoPoint->fnGetIntersectionID() != 0)
        {
            const auto oNew = _rmapPointIDs.find(rpoPoint->fnGetIntersectionID());
            if (oNew != _rmapPointIDs.end())
                rpoPoint->fnSetIntersectionID(oNew->second);
        }
        if (rpoPoint->fnGetWaypointID() != 0)
        {
            const auto oNew = _rmapWaypointIDs.find(rpoPoint->fnGetWaypointID());
            if (oNew != _rmapWaypointIDs.end())
                rpoPoint->fnSetWaypointID(oNew->second);
        }
    }
}

CRoadPointIndex CRoad::s_fn_oIndexPoints(const std::vector<CRoad*>& _vecRoads)
{
    std::vector<CRoadPointIndex::SRoadPoints> vecPoints;
    for (const CRoad* poRoad : _vecRoads)
        vecPoints.push_back({poRoad, &poRoad->m_vecPoints});
    return CRoadPointIndex(vecPoints);
}

void CRoad::fnLinkPoints(const IStageLayout& _roStage)
{
    std::vector<CRoad*> vecRoads = _roStage.fnGetRoads();
    // A road the stage does not list yet is added, so that its own points are in the index and two
    // of them at one place can be found.
    if (std::find(vecRoads.begin(), vecRoads.end(), this) == vecRoads.end())
        vecRoads.push_back(this);
    CRoadPointIndex oPlaces = s_fn_oIndexPoints(vecRoads);
    fnLinkPoints(_roStage, oPlaces);
}

void CRoad::fnLinkPoints(const IStageLayout& _roStage, CRoadPointIndex& _roPlaces)
{
    // Waypoints: a point keeps its waypoint only while it lies exactly on it, and one without
    // takes the first waypoint at its place.
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : m_vecPoints)
    {
        if (rpoPoint->fnGetWaypointID() != 0)
        {
            const CWaypoint* poWaypoint =
                CRoadItem_fnGetByID<CWaypoint>(CIDManager_eWaypoints, rpoPoint->fnGetWaypointID());
            // Positions are compared exactly, without tolerance. The continue below skips the
            // search, so a point that loses its waypoint here can take another only on a later
            // call.
            if (poWaypoint == nullptr || poWaypoint->fnGetPosition() != rpoPoint->fnGetPosition())
                rpoPoint->fnSetWaypointID(0);
            continue;
        }
        for (int i = 0; i < _roStage.fnGetNumWaypoints(); ++i)
        {
            const CWaypoint* poWaypoint = _roStage.fnGetWaypoint(i);
            if (poWaypoint != nullptr && poWaypoint->fnGetPosition() == rpoPoint->fnGetPosition())
            {
                rpoPoint->fnSetWaypointID(poWaypoint->fnGetID());
                break;
            }
        }
    }

    // Junctions: the first other point at exactly the same place, roads in network order.
    std::vector<int> vecTwins;
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : m_vecPoints)
    {
        // No match clears an old link. A match on another road links both points at once, and a
        // match on this road marks one of the two for removal.
        const CRoadPointIndex::SEntry* poMatch = _roPlaces.fnFindOther(rpoPoint.get());
        if (poMatch == nullptr)
        {
            rpoPoint->fnClearIntersectionID();
        }
        else if (poMatch->m_poRoad != this)
        {
            rpoPoint->fnSetIntersectionID(poMatch->m_poPoint->fnGetID());
            poMatch->m_poPoint->fnSetIntersectionID(rpoPoint->fnGetID());
        }
        else
        {
            CRoadPoint* poOther = poMatch->m_poPoint;
            // With ids 12 and 15 at one place, 12 is kept and iTwin is 15, whichever of the two
            // the loop is at.
            CRoadPoint* poKept = rpoPoint->fnGetID() < poOther->fnGetID() ? rpoPoint.get() : poOther;
            const int iTwin = poKept == poOther ? rpoPoint->fnGetID() : poOther->fnGetID();
            poKept->fnClearIntersectionID();
            // Both twins find each other: collect each twin once.
            if (std::find(vecTwins.begin(), vecTwins.end(), iTwin) == vecTwins.end())
                vecTwins.push_back(iTwin);
        }
    }
    // Removal waits until here because fnRemovePoint erases from m_vecPoints, which the loop above
    // was walking.
    for (const int iTwin : vecTwins)
    {
        const auto oTwin = std::find_if(m_vecPoints.begin(), m_vecPoints.end(),
                                        [iTwin](const Scene_TPointer<CRoadPoint>& _rpoPoint) { return _rpoPoint->fnGetID() == iTwin; });
        // The index entry goes first, while the road still holds the point; fnRemovePoint gives up
        // that hold.
        if (oTwin != m_vecPoints.end())
            _roPlaces.fnRemove(oTwin->get());
        fnRemovePoint(iTwin);
    }
}

// Works the other way round from fnLinkPoints, which drops the waypoint of a point lying off it:
// after a waypoint has moved, call this first to keep the reference. A point whose waypoint is not
// found keeps its place.
void CRoad::fnSnapPointsToWaypoints()
{
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : m_vecPoints)
    {
        if (rpoPoint->fnGetWaypointID() == 0)
            continue;
        const CWaypoint* poWaypoint = CRoadItem_fnGetByID<CWaypoint>(CIDManager_eWaypoints, rpoPoint->fnGetWaypointID());
        if (VZ_CHECK(poWaypoint != nullptr, Basic_fnFormat("waypoint %d not found", rpoPoint->fnGetWaypointID())))
            rpoPoint->fnSetPosition(poWaypoint->fnGetPosition());
    }
}

CRoad* CRoad::fnClone(std::map<int, int>& _rmapPointIDs)
{
    CRoad* poCopy = new CRoad();
    poCopy->m_iRoadType = m_iRoadType;
    // A road with id 0 gives a copy that takes no id either, and no road id is set on its points
    // below. The points themselves get new ids in both cases.
    if (fnGetID() != 0)
        poCopy->fnTakeNextFreeID();
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : m_vecPoints)
    {
        CRoadPoint* poPoint = rpoPoint->fnCloneWithNewID(_rmapPointIDs);
        poCopy->m_vecPoints.emplace_back(poPoint);
        if (fnGetID() != 0)
            poPoint->fnSetRoadID(poCopy->fnGetID());
    }
    m_pkRoadTemp.reset();
    return poCopy;
}

void CRoad::fnRoundPosition()
{
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : m_vecPoints)
        rpoPoint->fnRoundPosition();
}

void CRoad::fnReadXml(const TiXmlElement& _roElement, std::map<int, int>& _rmapPointIDs)
{
    fnTakeNextFreeID();
    int iType = 0;
    // Types are folded on reading: 3 is stored as 2, and fnWriteXml then writes 2, so the number
    // in the file is not kept.
    if (StageXml_fnReadInt(_roElement, "type", &iType, false))
        m_iRoadType = s_fn_iReadRoadType(iType);
    for (TiXmlElement oPoint = _roElement.FirstChildElement("point"); oPoint; oPoint = oPoint.NextSiblingElement("point"))
    {
        Scene_TPointer<CRoadPoint> poPoint = new CRoadPoint();
        int iFileID = 0;
        if (!poPoint->fnReadXml(oPoint, &iFileID))
            continue;
        poPoint->fnTakeNextFreeID();
        _rmapPointIDs[iFileID] = poPoint->fnGetID();
        fnAddPoint(poPoint.get());
    }
}

void CRoad::fnWriteXml(TiXmlElement& _roElement) const
{
    _roElement.SetAttribute("ID", fnGetID());
    _roElement.SetAttribute("type", m_iRoadType);
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : m_vecPoints)
    {
        TiXmlElement oPoint = _roElement.InsertNewChildElement("point");
        rpoPoint->fnWriteXml(oPoint);
    }
}

int CRoad::fnGetNumSegments() const
{
    return m_pkRoadTemp != nullptr ? static_cast<int>(m_pkRoadTemp->m_vecSegments.size()) : 0;
}

const std::vector<Scene_CPoint3>* CRoad::fnGetSegmentImprint(int _iSegment) const
{
    // Without a build record the count is 0, so every index fails here and the record is not
    // dereferenced.
    if (!VZ_CHECK(_iSegment >= 0 && _iSegment < fnGetNumSegments(),
                  Basic_fnFormat("segment %d of a road of %d built segments", _iSegment, fnGetNumSegments())))
        return nullptr;
    // Points into the build record, so it is valid only until that record is released or replaced.
    return &m_pkRoadTemp->m_vecSegments[static_cast<std::size_t>(_iSegment)].m_vecImprint;
}
