// The road network of a stage and its `roads` element.
#include "stage/RoadNetwork.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/xml/XmlDocument.h"

#include <algorithm>

// Keeps the roads of a stage in one ordered list and carries out network-wide work by handing it
// to the roads in that order. Reading appends roads, and linking comes after it because the index
// of places covers the points of the whole network. City-map building adds side streets to the end
// of the list. City maps and the building groups of other town sections take their numbers from
// one shared counter.
STAGE_IMPLEMENT_RTTI(CRoadNetwork)

CRoad* CRoadNetwork::fnGetRoad(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < fnGetNumRoads(), "index too large"))
        return nullptr;
    return m_vecRoads[static_cast<std::size_t>(_iIndex)].get();
}

CRoad* CRoadNetwork::fnNewRoad()
{
    CRoad* poRoad = new CRoad();
    m_vecRoads.emplace_back(poRoad);
    return poRoad;
}

void CRoadNetwork::fnAddRoad(CRoad* _poRoad) { m_vecRoads.emplace_back(_poRoad); }

void CRoadNetwork::fnRemoveRoad(const CRoad* _poRoad)
{
    // A road that is not in the list changes nothing; removing one moves the later roads down, so
    // indices held by a caller no longer fit.
    std::erase_if(m_vecRoads, [_poRoad](const Scene_TPointer<CRoad>& _rpoRoad) { return _rpoRoad.get() == _poRoad; });
}

void CRoadNetwork::fnReadRoads(const TiXmlElement& _roElement, std::map<int, int>& _rmapPointIDs)
{
    // Each road joins the network before its element is read. One id map serves the whole loop, so
    // it gathers the points of all the roads.
    for (TiXmlElement oRoad = _roElement.FirstChildElement("road"); oRoad; oRoad = oRoad.NextSiblingElement("road"))
        fnNewRoad()->fnReadXml(oRoad, _rmapPointIDs);
}

void CRoadNetwork::fnWriteRoads(TiXmlElement& _roParent) const
{
    TiXmlElement oRoads = _roParent.InsertNewChildElement("roads");
    for (const Scene_TPointer<CRoad>& rpoRoad : m_vecRoads)
    {
        TiXmlElement oRoad = oRoads.InsertNewChildElement("road");
        rpoRoad->fnWriteXml(oRoad);
    }
}

void CRoadNetwork::fnPostProcessRoads()
{
    // Erasing a road inside the loop would invalidate its iterators. The plain pointers stay valid
    // because the network holds each road until its own removal.
    std::vector<const CRoad*> vecLonePoints;
    for (const Scene_TPointer<CRoad>& rpoRoad : m_vecRoads)
        if (rpoRoad->fnGetNumNodes() == 1)
        {
            rpoRoad->fnRemovePoint(rpoRoad->fnGetNode(0)->fnGetID());
            vecLonePoints.push_back(rpoRoad.get());
        }
    // Taken out once every road was examined.
    for (const CRoad* poRoad : vecLonePoints)
        fnRemoveRoad(poRoad);
}

void CRoadNetwork::fnLinkPoints(const IStageLayout& _roStage)
{
    std::vector<CRoad*> vecRoads;
    for (const Scene_TPointer<CRoad>& rpoRoad : m_vecRoads)
        vecRoads.push_back(rpoRoad.get());
    // The index is built over all the roads before the first one is linked, and the same object is
    // passed to each road in turn.
    CRoadPointIndex oPlaces = CRoad::s_fn_oIndexPoints(vecRoads);
    for (CRoad* poRoad : vecRoads)
        poRoad->fnLinkPoints(_roStage, oPlaces);
}

void CRoadNetwork::fnRoundPosition()
{
    for (const Scene_TPointer<CRoad>& rpoRoad : m_vecRoads)
        rpoRoad->fnRoundPosition();
}

void CRoadNetwork::fnSnapPointsToWaypoints()
{
    for (const Scene_TPointer<CRoad>& rpoRoad : m_vecRoads)
        rpoRoad->fnSnapPointsToWaypoints();
}

Scene_TPointer<CRoad> CRoadNetwork::fnAddCityRoad(const CRoad& _roRoad, std::map<int, int>& _rmapPointIDs) const
{
    Scene_TPointer<CRoad> spRoad = new CRoad();
    spRoad->fnTakeNextFreeID();
    spRoad->fnSetRoadType(_roRoad.fnGetRoadType());
    // The copied points take fresh ids from the point registry; a point with id 0 is copied
    // without an id and leaves no entry in the map.
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : _roRoad.fnGetPoints())
        spRoad->fnAddPoint(rpoPoint->fnCloneWithNewID(_rmapPointIDs));
    return spRoad;
}

void CRoadNetwork::fnBuildCityMaps(CStageData& _roStage)
{
    // New side streets wait in a separate list until the loop ends, so this pass never builds city
    // maps for them.
    std::vector<Scene_TPointer<CRoad>> vecNewRoads;
    for (std::size_t i = 0; i < m_vecRoads.size(); ++i)
    {
        const Scene_TPointer<CRoad> spRoad = m_vecRoads[i];
        spRoad->fnBuildCityMap(_roStage, vecNewRoads, m_iCityMapCounter);
    }
    for (const Scene_TPointer<CRoad>& rpoRoad : vecNewRoads)
        m_vecRoads.push_back(rpoRoad);
}

int CRoadNetwork::fnGetBuildingGroup(const Scene_CPoint3& _roMiddle, float _fRadius)
{
    const std::pair<int, Scene_CPoint3>* poNearest = nullptr;
    float fNearest = _fRadius;
    for (const std::pair<int, Scene_CPoint3>& roGroup : m_vecBuildingGroups)
    {
        // Height is dropped, so the distance is measured on the map plane.
        Scene_CPoint3 oStep = roGroup.second - _roMiddle;
        oStep.z = 0.0f;
        const float fDistance = oStep.Length();
        // The limit shrinks with each match: with a radius of 100 and groups at 80 and 60, the
        // second wins. The comparison is strict, so a group at exactly 100 is not joined and the
        // earlier of two equal ones stays.
        if (fDistance < fNearest)
        {
            fNearest = fDistance;
            poNearest = &roGroup;
        }
    }
    if (poNearest != nullptr)
        return poNearest->first;
    // With the counter at 4 the new group is number 5. Its centre stays at this first middle,
    // however many sections join later.
    m_vecBuildingGroups.emplace_back(++m_iCityMapCounter, _roMiddle);
    return m_iCityMapCounter;
}

void CRoadNetwork::fnClearWaypointRefs(int _iWaypointID)
{
    for (const Scene_TPointer<CRoad>& rpoRoad : m_vecRoads)
        for (const Scene_TPointer<CRoadPoint>& rpoPoint : rpoRoad->fnGetPoints())
            if (rpoPoint->fnGetWaypointID() == _iWaypointID)
                rpoPoint->fnSetWaypointID(0);
}

void CRoadNetwork::fnInsertSpecialSections(CStageData& _roStage, CRoad_ESpecialSection _eKind)
{
    // The loop holds iterators into the road list, so the work done by a road here must not add
    // roads to the network or remove them.
    for (const Scene_TPointer<CRoad>& rpoRoad : m_vecRoads)
        rpoRoad->fnInsertSpecialSections(_roStage, _eKind);
}
