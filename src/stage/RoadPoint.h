// CRoadPoint: one point of a road's polyline on the top view, with what the road carries there
// (city, buildings, monument, bridge or tunnel, roundabout) and its links: the waypoint it lies
// on and the point of another road it meets.
#pragma once

#include "scene/RefObject.h"
#include "stage/Movable.h"
#include "stage/RoadItem.h"

#include <cfloat>
#include <map>
#include <string>

class TiXmlElement;

enum CRoadPoint_ECitySide
{
    CRoadPoint_eCitySide_None = 0,
    CRoadPoint_eCitySide_Left = 1,
    CRoadPoint_eCitySide_Right = 2,
};

enum CRoadPoint_ECorner
{
    CRoadPoint_eCorner_Left0 = 0,
    CRoadPoint_eCorner_Right0,
    CRoadPoint_eCorner_Left1,
    CRoadPoint_eCorner_Right1,
    CRoadPoint_eNumCorners,
};

class CRoadPoint : public Scene_CRefObject, public CRoadItem, public IMovable
{
public:
    CRoadPoint() : CRoadItem(CIDManager_eRoadPoints) {}
    STAGE_DECLARE_RTTI

    // The point registered under an id, or null.
    static CRoadPoint* s_fn_poGetByID(int _iID);

    int fnGetRoadID() const { return m_iRoadID; }
    void fnSetRoadID(int _iRoadID) { m_iRoadID = _iRoadID; }
    int fnGetWaypointID() const { return m_iWaypointID; }
    void fnSetWaypointID(int _iWaypointID) { m_iWaypointID = _iWaypointID; }
    int fnGetIntersectionID() const { return m_iIntersectionID; }
    // Stores the link; a non-zero id that no road point holds is reported (and stored anyway).
    void fnSetIntersectionID(int _ID);
    // Stores the link without the check (unlinking).
    void fnClearIntersectionID() { m_iIntersectionID = 0; }
    float fnGetAltitude() const { return m_fAltitude; }
    void fnSetAltitude(float _fAltitude) { m_fAltitude = _fAltitude; }
    // The altitude the first road built through this intersection gave it; FLT_MAX until then.
    float fnGetComputedAltitude() const { return m_fComputedAltitude; }
    void fnSetComputedAltitude(float _fAltitude) { m_fComputedAltitude = _fAltitude; }
    float fnGetLimit() const { return m_fLimit; }
    void fnSetLimit(float _fLimit) { m_fLimit = _fLimit; }
    int fnGetRoundabout() const { return m_iRoundabout; }
    void fnSetRoundabout(int _iRoundabout) { m_iRoundabout = _iRoundabout; }
    // The town kind of the point: 0 none, 1 Locality, 2 Village, 3 Small, 4 Medium, 5 Large (the
    // city-map folders). Sections, directions, the top-view fit and the town dressing read it.
    int fnGetCity() const { return m_iCity; }
    void fnSetCity(int _iCity) { m_iCity = _iCity; }
    // The `building` attribute of the file, kept as read and written; the town kind is fnGetCity.
    int fnGetBuilding() const { return m_iBuilding; }
    void fnSetBuilding(int _iBuilding) { m_iBuilding = _iBuilding; }
    int fnGetCornerBuilding(CRoadPoint_ECorner _eCorner) const { return m_aiCornerBuilding[_eCorner]; }
    void fnSetCornerBuilding(CRoadPoint_ECorner _eCorner, int _iKind) { m_aiCornerBuilding[_eCorner] = _iKind; }
    const std::string& fnGetCityName() const { return m_strCityName; }
    void fnSetCityName(const std::string& _strName) { m_strCityName = _strName; }
    const std::string& fnGetCityMap() const { return m_strCityMap; }
    void fnSetCityMap(const std::string& _strFile) { m_strCityMap = _strFile; }
    int fnGetCitySide() const { return m_iCitySide; }
    void fnSetCitySide(int _iSide) { m_iCitySide = _iSide; }
    // The number of the city map the point comes from (CRoad::fnBuildCityMap); 0 for a point
    // of the stage file.
    int fnGetCityGroup() const { return m_iCityGroup; }
    void fnSetCityGroup(int _iGroup) { m_iCityGroup = _iGroup; }
    int fnGetMonument() const { return m_iMonument; }
    void fnSetMonument(int _iMonument) { m_iMonument = _iMonument; }
    // The monument kind the road build copies here when it splits a road.
    int fnGetMonument2() const { return m_iMonument2; }
    void fnSetMonument2(int _iMonument) { m_iMonument2 = _iMonument; }
    int fnGetBridgeAndTunnel() const { return m_iBridgeAndTunnel; }
    void fnSetBridgeAndTunnel(int _iKind) { m_iBridgeAndTunnel = _iKind; }
    // The bridge-and-tunnel kind the road build copies here when it splits a road.
    int fnGetBridgeAndTunnel2() const { return m_iBridgeAndTunnel2; }
    void fnSetBridgeAndTunnel2(int _iKind) { m_iBridgeAndTunnel2 = _iKind; }

    // A copy of every field (owner, position, waypoint and junction links, altitudes, roundabout,
    // city, buildings, corners, names, monument, bridge, city group and side); a point with an
    // id gives its copy a fresh one and records old -> new in _rmapIDs.
    CRoadPoint* fnCloneWithNewID(std::map<int, int>& _rmapIDs) const;

    // Reads a `point` element: position, file id (*_piFileID) and what the point carries.
    // False (reported) when the position or the id is missing or malformed.
    bool fnReadXml(const TiXmlElement& _roElement, int* _piFileID);
    void fnWriteXml(TiXmlElement& _roElement) const;

private:
    // The city map of a `city_xml` attribute, or a default one of the point's city kind.
    void m_fn_vReadCityMap(const char* _szCityXml);

    int m_iRoadID = 0;
    int m_iWaypointID = 0;
    int m_iIntersectionID = 0;
    float m_fAltitude = 0.0f;
    float m_fLimit = FLT_MAX;
    float m_fComputedAltitude = FLT_MAX;
    int m_iRoundabout = 0;
    int m_iCity = 0;
    int m_iBuilding = 0;
    int m_aiCornerBuilding[CRoadPoint_eNumCorners] = {};
    std::string m_strCityName;
    std::string m_strCityMap;
    int m_iCitySide = CRoadPoint_eCitySide_None;
    int m_iCityGroup = 0;
    int m_iMonument = 0;
    int m_iMonument2 = 0;
    int m_iBridgeAndTunnel = 0;
    int m_iBridgeAndTunnel2 = 0;
};
