// The road network of a stage and its `roads` element.
#include "stage/RoadNetwork.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/xml/XmlDocument.h"

#include <algorithm>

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
    std::erase_if(m_vecRoads, [_poRoad](const Scene_TPointer<CRoad>& _rpoRoad) { return _rpoRoad.get() == _poRoad; });
}

void CRoadNetwork::fnReadRoads(const TiXmlElement& _roElement, std::map<int, int>& _rmapPointIDs)
{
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
