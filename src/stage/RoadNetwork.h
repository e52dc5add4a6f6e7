// CRoadNetwork: the roads of a stage in file order (the race road and every other road), their
// `roads` element of the stage file, and the intersections the stage build records.
#pragma once

#include "scene/RefObject.h"
#include "stage/Intersection.h"
#include "stage/Movable.h"
#include "stage/Road.h"

#include <map>
#include <vector>

class IStageLayout;
class TiXmlElement;

class CRoadNetwork : public IMovable
{
public:
    STAGE_DECLARE_RTTI

    int fnGetNumRoads() const { return static_cast<int>(m_vecRoads.size()); }
    // Road _iIndex; null (reported) outside the network.
    CRoad* fnGetRoad(int _iIndex) const;
    const std::vector<Scene_TPointer<CRoad>>& fnGetRoads() const { return m_vecRoads; }
    // A new empty road (id 0, type 0) appended to the network.
    CRoad* fnNewRoad();
    void fnAddRoad(CRoad* _poRoad);
    // Takes a road out of the network.
    void fnRemoveRoad(const CRoad* _poRoad);

    // Reads the `road` children of a `roads` element (file point id -> new id in _rmapPointIDs).
    void fnReadRoads(const TiXmlElement& _roElement, std::map<int, int>& _rmapPointIDs);
    // Appends a `roads` element to _roParent.
    void fnWriteRoads(TiXmlElement& _roParent) const;
    // Removes the roads of one point, and that point.
    void fnPostProcessRoads();
    // Links the points of every road, in network order (CRoad::fnLinkPoints).
    void fnLinkPoints(const IStageLayout& _roStage);
    // Snaps the points of every road to the grid.
    void fnRoundPosition() override;
    void fnSnapPointsToWaypoints();
    // Every road point that refers to the waypoint forgets it.
    void fnClearWaypointRefs(int _iWaypointID);
    // The special sections of every road, road by road in network order.
    void fnInsertSpecialSections(CStageData& _roStage, CRoad_ESpecialSection _eKind);

    // The intersections of the built network.
    std::vector<CIntersection>& fnGetIntersections() { return m_vecIntersections; }

private:
    std::vector<Scene_TPointer<CRoad>> m_vecRoads;
    std::vector<CIntersection> m_vecIntersections;
};
