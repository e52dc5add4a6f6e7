// CRoadNetwork: the roads of a stage in file order (the race road and every other road), their
// `roads` element of the stage file, and the intersections the stage build records.
#pragma once

#include "scene/Node.h"
#include "scene/RefObject.h"
#include "stage/Intersection.h"
#include "stage/Movable.h"
#include "stage/Road.h"

#include <array>
#include <cstdint>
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

    // Every road's towns replaced by their city maps (CRoad::fnBuildCityMap), road by road in
    // network order; the side streets made are appended to the network in the order made.
    void fnBuildCityMaps(CStageData& _roStage);
    // A new road of the next free id, of the same type, with copies of the road's points under
    // fresh ids (old -> new recorded in _rmapPointIDs); not in the network yet.
    Scene_TPointer<CRoad> fnAddCityRoad(const CRoad& _roRoad, std::map<int, int>& _rmapPointIDs) const;
    // The number of the last city map placed (0 before the first).
    int fnGetCityMapCounter() const { return m_iCityMapCounter; }
    // The building group of a town section outside a city map: the group whose centre lies
    // nearest to the section's middle, when nearer than _fRadius; otherwise a new group taking
    // the next number of the city-map counter, centred there.
    int fnGetBuildingGroup(const Scene_CPoint3& _roMiddle, float _fRadius);

    // The intersections of the built network.
    std::vector<CIntersection>& fnGetIntersections() { return m_vecIntersections; }

    // The scene parts the network is built into (RoadNetworkSceneParts.cpp), made on first use and named
    // "road", "city", "village", "street", "city_village_street", "landscape_transition",
    // "border", "sprint", "monument". A part whose flag is set (taken from the cache of built
    // stage parts) answers none unless _bIncludeFlagged; an index outside 0 to 8 is reported
    // and answers none.
    static constexpr int s_iNumSceneParts = 9;
    enum EScenePart
    {
        eScenePart_Road = 0,
        eScenePart_City = 1,
        eScenePart_Village = 2,
        eScenePart_Street = 3,
        eScenePart_Towns = 4, // "city_village_street": holds the city, village, street and monument parts
        eScenePart_Transition = 5,
        eScenePart_Border = 6,
        eScenePart_Sprint = 7,
        eScenePart_Monument = 8,
    };
    Scene_TPointer<Scene_CNode> GetScenePart(int _iIndex, bool _bIncludeFlagged);
    void AttachToPart(int _iIndex, Scene_CObject* _poObject);
    void SetScenePartFlag(int _iIndex, bool _bFlag);
    bool GetScenePartFlag(int _iIndex) const;
    // Every part node dropped and every flag cleared (a new build).
    void ResetSceneParts();
    // The part taken whole from the cache of built stage parts: its node dropped, its flag set.
    void ReleaseScenePart(int _iIndex);

    // Whether a roundabout may join two road types: both Nationale (0) or Departementale (1).
    static bool IsRoundaboutPair(int _iRoadType1, int _iRoadType2);
    // A roundabout outline (pairs of points), drawn for roads 7 wide, scaled to the widths of
    // the crossing roads; kind 0 for a crossing within 45 degrees of straight, 1 or 2 else.
    using RoundaboutOutline = std::vector<std::array<Scene_CPoint3, 2>>;
    static void FitRoundaboutSpline(RoundaboutOutline& _rvecOutline, float _fWidth1, float _fWidth2, int _iKind);

private:
    std::array<Scene_TPointer<Scene_CNode>, s_iNumSceneParts> m_aspSceneParts;
    std::uint32_t m_uiScenePartFlags = 0;

    std::vector<Scene_TPointer<CRoad>> m_vecRoads;
    std::vector<CIntersection> m_vecIntersections;
    int m_iCityMapCounter = 0;
    std::vector<std::pair<int, Scene_CPoint3>> m_vecBuildingGroups;
};
