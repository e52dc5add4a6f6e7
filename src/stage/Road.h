// CRoad: one road of the stage's top view, a polyline of road points with a type that decides
// which road gives way at a junction; its `road` element of the stage file, the linking of its
// points to waypoints and to other roads, and (in RoadGeometry.cpp) its directions, shifts and
// authoring checks.
#pragma once

#include "scene/RefObject.h"
#include "stage/Movable.h"
#include "stage/RoadBuildRecord.h"
#include "stage/RoadItem.h"
#include "stage/RoadPoint.h"
#include "stage/RoadPointIndex.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CRandomUnique;
class CStageData;
class IStageLayout;
class TiXmlElement;

// What CRoad::fnInsertSpecialSections replaces: monument points or bridge and tunnel points.
enum CRoad_ESpecialSection
{
    CRoad_eSpecialSection_Monument = 0,
    CRoad_eSpecialSection_Bridge = 1,
};

// Kind tables of the road geometry, indexed by kind (0: none); 0 for a kind outside the table.
// Clearance of a city around its centre, in profile units.
float Road_fnGetCitySize(int _iCityKind);
// Length of a monument on the top view, in profile units.
float Road_fnGetTopViewMonumentLength(int _iMonumentKind);
// Length of a bridge or tunnel, in profile units.
float Road_fnGetBridgeAndTunnelLength(int _iKind);
// Top-view units per profile unit: the waypoint polyline length over the profile length; 0 for
// a stage without profile.
float Road_fnGetTopViewFactor(const IStageLayout& _roStage);

// The road code's own random generator (corner buildings of the city maps), one per run:
// Road_InitRandom makes it; a second call reports and replaces it. Road_fnGetRandom makes it on
// first use when nobody did.
void Road_InitRandom();
// Deletes it (the end of a stage build).
void Road_ReleaseRandom();
CRandomUnique& Road_fnGetRandom();

class CRoad : public Scene_CRefObject, public CRoadItem, public IMovable
{
public:
    CRoad() : CRoadItem(CIDManager_eRoads) {}
    STAGE_DECLARE_RTTI

    // The road registered under an id, or null.
    static CRoad* s_fn_poGetByID(int _iID);

    int fnGetRoadType() const { return m_iRoadType; }
    void fnSetRoadType(int _iType) { m_iRoadType = _iType; }
    // The type a road of a stage file's type has once read: types 1 and 3 are read as the type
    // below them.
    static int s_fn_iReadRoadType(int _iFileType) { return _iFileType == 1 ? 0 : (_iFileType == 3 ? 2 : _iFileType); }

    int fnGetNumNodes() const { return static_cast<int>(m_vecPoints.size()); }
    // Point _iIndex; null (reported) outside the road.
    CRoadPoint* fnGetNode(int _iIndex) const;
    const std::vector<Scene_TPointer<CRoadPoint>>& fnGetPoints() const { return m_vecPoints; }
    // Appends a point; it takes the road's id as its road id.
    void fnAddPoint(CRoadPoint* _poPoint);
    using IMovable::fnGetPosition;
    // The index of the point with that id; 0 (reported) when the road has none.
    int fnGetPosition(int _iPointID) const;
    // The first point at exactly that position, or null.
    CRoadPoint* fnGetPointAt(const Scene_CPoint3& _roPosition) const;
    // Whether the id is that of the first (last) point; false (reported) on an empty road.
    bool fnIsFirstPoint(int _iPointID) const;
    bool fnIsLastPoint(int _iPointID) const;
    // Takes the point out of the road, unlinking the point of another road it met.
    void fnRemovePoint(int _iPointID);

    // Translates the file ids of intersections and waypoints through the maps of a reading.
    void fnRemapIDs(const std::map<int, int>& _rmapPointIDs, const std::map<int, int>& _rmapWaypointIDs);
    // Links points to the waypoints at their place and to the points of other roads at their
    // place; of two points of this road at one place, the one with the higher id goes.
    void fnLinkPoints(const IStageLayout& _roStage);
    // The same with the index of the network's points, which follows the points it removes
    // (the network links all its roads with one index).
    void fnLinkPoints(const IStageLayout& _roStage, CRoadPointIndex& _roPlaces);
    // The index of the points of these roads.
    static CRoadPointIndex s_fn_oIndexPoints(const std::vector<CRoad*>& _vecRoads);
    // Every point that refers to a waypoint takes its position.
    void fnSnapPointsToWaypoints();

    // Special sections (RoadSpecialSections.cpp). Every monument (or bridge and tunnel) point
    // off an intersection becomes two points half the piece's length before and after it, both
    // bounding the piece's section; a waypoint there becomes two waypoints likewise. New points
    // go in only once every old point was examined, so two pieces of a road never disturb
    // each other.
    void fnInsertSpecialSections(CStageData& _roStage, CRoad_ESpecialSection _eKind);
    void fnInsertBridgeSections(CStageData& _roStage) { fnInsertSpecialSections(_roStage, CRoad_eSpecialSection_Bridge); }
    // Whether the road runs against the race at the point's waypoint: the point carrying the
    // previous waypoint lies after it, or the one carrying the next lies before it. False for a
    // point without waypoint (or not on the road).
    bool fnIsReversedAtWaypoint(const CStageData& _roStage, int _iPointID) const;
    // The index of the point of this road that carries the waypoint, or -1.
    int fnFindWaypointPoint(int _iWaypointID) const;
    // Inserts the point before (or after) the point with the anchor id; anchor 0 appends, an
    // anchor not on the road is reported and the point appended. Answers the point's id.
    int fnInsertPoint(CRoadPoint* _poPoint, int _iAnchorID, bool _bAfter);

    // Sections of the road build (RoadOnStage.cpp). The last point of the section beginning at
    // point _iBegin: a section stops at a special piece, a change of town kind, an intersection
    // and, on a circuit, at the first waypoint. An index outside the road is reported.
    int fnGetSectionEnd(const CStageData& _roStage, int _iBegin) const;
    // The altitude a road without waypoint starts from: breadth-first over the roads met at
    // intersections, the profile altitude at the first intersection that carries a waypoint;
    // 0 (reported "altitude not found") when there is none.
    float fnGetBaseAltitude(const CStageData& _roStage) const;
    // City maps (RoadCityMaps.cpp). Replaces every town point of the road by the streets of its
    // city map (the files below "Blocs/CityMap/" of the stage builder's data folder): the map's
    // through road goes into this road, its crossing road into the crossing road, its side
    // streets become new roads (appended to _rvecNewRoads for the network to take), its
    // waypoints replace the point's. Every town point treated takes the next number of
    // _riCounter, which becomes the city group of the points it adds.
    void fnBuildCityMap(CStageData& _roStage, std::vector<Scene_TPointer<CRoad>>& _rvecNewRoads, int& _riCounter);
    // Sets the corner-building switches where a city map (a stage of one or two roads) meets
    // the stage's road at point _iPointIndex of this road. _bCrossingReversed: the crossing road
    // runs against the race; _bReversed: this road does.
    void fnSetCityCornerFlags(const CStageData& _roCityMap, int _iPointIndex, bool _bCrossingReversed, bool _bReversed) const;
    // Where the road crosses the unbounded line through _roP and _roQ: the crossing points and,
    // for each, the id of the point that starts the crossed piece. Pieces (nearly) parallel to
    // the line and crossings exactly at a point are left out.
    void fnIntersectPolyline(const Scene_CPoint3& _roP, const Scene_CPoint3& _roQ, std::vector<Scene_CPoint3>& _rvecCrossings,
                             std::vector<int>& _rvecPointIDs) const;
    // On which sides of the road the branches of the road crossing at point _iIndex lie: none
    // without a junction, both unless the other road starts or ends there (then the side it
    // leaves on).
    void fnGetIntersectionSide(int _iIndex, bool& _rbLeft, bool& _rbRight) const;

    // The road-marking name of the road (RoadNames.cpp): null for a river.
    const char* fnGetMarkingName(bool _bTown) const;
    // A deep copy: fresh ids for the road and for every point (old -> new point ids recorded in
    // _rmapPointIDs). The links still name the source's items; the caller remaps them.
    CRoad* fnClone(std::map<int, int>& _rmapPointIDs);
    // Snaps every point to the grid.
    void fnRoundPosition() override;

    // Reads a `road` element: a fresh road id, the type and the points (file id -> new id
    // recorded in _rmapPointIDs).
    void fnReadXml(const TiXmlElement& _roElement, std::map<int, int>& _rmapPointIDs);
    void fnWriteXml(TiXmlElement& _roElement) const;

    // The build record, held only during the stage build.
    CRoadBuildRecord* fnGetBuildRecord() const { return m_pkRoadTemp.get(); }
    void fnSetBuildRecord(std::unique_ptr<CRoadBuildRecord> _poRecord) { m_pkRoadTemp = std::move(_poRecord); }
    void fnReleaseBuildRecord() { m_pkRoadTemp.reset(); }
    // Built segments and the imprint of one; 0 and null (reported) without a record or outside it.
    int fnGetNumSegments() const;
    const std::vector<Scene_CPoint3>* fnGetSegmentImprint(int _iSegment) const;

    // Geometry (RoadGeometry.cpp). The unit direction of the road at point _iIndex; the zero
    // vector (reported) for a road of fewer than two points or an index outside it.
    Scene_CPoint3 fnGetPointDirection(int _iIndex) const;
    // The position of a start or finish point moved into the road by half its city (or a
    // quarter of its monument); other points keep theirs.
    Scene_CPoint3 fnGetCityPoint(int _iIndex, const IStageLayout& _roStage) const;
    // The same shift by a quarter of the point's bridge or tunnel.
    Scene_CPoint3 fnGetBridgePoint(int _iIndex, const IStageLayout& _roStage) const;
    // Appends (shifted position, length) for every point that carries a bridge or tunnel.
    void fnCollectBridgePoints(std::vector<std::pair<Scene_CPoint3, float>>& _rvecPoints,
                               const IStageLayout& _roStage) const;

    // Authoring checks: each reports what it finds and changes nothing; they run only while
    // assertion reports are on.
    void fnCheckIdenticalPoints() const;
    void fnCheckHalfTurns() const;
    // _vecCities: (position, clearance in profile units) of the cities and monuments.
    void fnCheckCityDistance(const IStageLayout& _roStage,
                             const std::vector<std::pair<Scene_CPoint3, float>>& _vecCities) const;
    void fnCheckIntersections() const;

private:
    // The shift of a start or finish point by _fLength top-view units per profile unit.
    Scene_CPoint3 m_fn_oShiftEndPoint(int _iIndex, const IStageLayout& _roStage, float _fShift) const;

    int m_iRoadType = 0;
    std::vector<Scene_TPointer<CRoadPoint>> m_vecPoints;
    std::unique_ptr<CRoadBuildRecord> m_pkRoadTemp;
};
