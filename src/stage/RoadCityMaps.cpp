// City maps: a town of the stage file is one road point with a city kind and the name of a city
// map, a small stage file of its own whose road 0 is the through road, road 1 (at a crossing)
// the crossing road and every further road a side street. Before the roads are built each such
// point is replaced by the map's streets, turned and mirrored to fit the road, and the race's
// waypoint there by the map's waypoints. Also the road code's random generator, the corner
// switches a map sets where it meets the road, and the crossings of a road with a line.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "stage/CityMaps.h"
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

std::unique_ptr<CRandomUnique>& fnRandomSlot()
{
    static std::unique_ptr<CRandomUnique> s_poRandom;
    return s_poRandom;
}

float fnCrossZ(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB) { return _roA.x * _roB.y - _roA.y * _roB.x; }

// Every position of a city map (waypoints and road points) mirrored across x = _fValue (or
// y = _fValue).
void fnMirrorCityMap(const CStageData& _roMap, bool _bAcrossX, float _fValue)
{
    auto fnMirror = [&](IMovable& _roItem) {
        Scene_CPoint3 oPosition = _roItem.fnGetPosition();
        float& rfCoordinate = _bAcrossX ? oPosition.x : oPosition.y;
        rfCoordinate = 2.0f * _fValue - rfCoordinate;
        _roItem.fnSetPosition(oPosition);
    };
    for (const Scene_TPointer<CWaypoint>& rpoWaypoint : _roMap.fnGetWaypoints())
        fnMirror(*rpoWaypoint);
    for (const Scene_TPointer<CRoad>& rpoRoad : _roMap.fnGetRoadNetwork()->fnGetRoads())
        for (const Scene_TPointer<CRoadPoint>& rpoPoint : rpoRoad->fnGetPoints())
            fnMirror(*rpoPoint);
}

// The first point of road 1 that meets a point of road 0, or null.
const CRoadPoint* fnFindCrossingPoint(const CRoad& _roRoad0, const CRoad& _roRoad1)
{
    for (const Scene_TPointer<CRoadPoint>& rpoPoint : _roRoad1.fnGetPoints())
    {
        if (rpoPoint->fnGetIntersectionID() == 0)
            continue;
        const CRoadPoint* poMatch = CRoadPoint::s_fn_poGetByID(rpoPoint->fnGetIntersectionID());
        if (poMatch != nullptr && poMatch->fnGetRoadID() == _roRoad0.fnGetID())
            return rpoPoint.get();
    }
    return nullptr;
}

// The links of a point copied from a city map, renumbered to the copies; a link to an item
// that was not copied is dropped.
void fnRenumberLinks(CRoadPoint& _roPoint, const std::map<int, int>& _rmapPointIDs, const std::map<int, int>& _rmapWaypointIDs)
{
    if (_roPoint.fnGetIntersectionID() != 0)
    {
        const auto oNew = _rmapPointIDs.find(_roPoint.fnGetIntersectionID());
        if (oNew != _rmapPointIDs.end())
            _roPoint.fnSetIntersectionID(oNew->second);
        else
            _roPoint.fnClearIntersectionID();
    }
    if (_roPoint.fnGetWaypointID() != 0)
    {
        const auto oNew = _rmapWaypointIDs.find(_roPoint.fnGetWaypointID());
        _roPoint.fnSetWaypointID(oNew != _rmapWaypointIDs.end() ? oNew->second : 0);
    }
}

// A copy of a city-map point waiting to go into a road before the point it replaces.
struct SHeldPoint
{
    Scene_TPointer<CRoadPoint> m_spPoint;
    CRoad* m_poRoad;
    int m_iAnchorID;
};

} // namespace

void Road_InitRandom()
{
    std::unique_ptr<CRandomUnique>& rpoRandom = fnRandomSlot();
    if (rpoRandom != nullptr)
    {
        rpoRandom.reset();
        VZ_REPORT("m_poRandom==NULL", "unique random error");
    }
    rpoRandom = std::make_unique<CRandomUnique>();
}

void Road_ReleaseRandom() { fnRandomSlot().reset(); }

CRandomUnique& Road_fnGetRandom()
{
    std::unique_ptr<CRandomUnique>& rpoRandom = fnRandomSlot();
    if (rpoRandom == nullptr)
        rpoRandom = std::make_unique<CRandomUnique>();
    return *rpoRandom;
}

void CRoad::fnGetIntersectionSide(int _iIndex, bool& _rbLeft, bool& _rbRight) const
{
    _rbLeft = false;
    _rbRight = false;
    const CRoadPoint* poPoint = fnGetNode(_iIndex);
    if (poPoint == nullptr || poPoint->fnGetIntersectionID() == 0)
        return;
    const CRoadPoint* poMatch = CRoadPoint::s_fn_poGetByID(poPoint->fnGetIntersectionID());
    const CRoad* poOther = poMatch != nullptr ? CRoad::s_fn_poGetByID(poMatch->fnGetRoadID()) : nullptr;
    const bool bEndHere = _iIndex == 0 || _iIndex == fnGetNumNodes() - 1;
    const bool bOtherFirst = poOther != nullptr && poOther->fnGetNumNodes() > 1 && poOther->fnIsFirstPoint(poMatch->fnGetID());
    const bool bOtherLast = poOther != nullptr && poOther->fnGetNumNodes() > 1 && poOther->fnIsLastPoint(poMatch->fnGetID());
    // A crossing, or this road ending at the other: branches on both sides.
    if (bEndHere || !(bOtherFirst || bOtherLast))
    {
        _rbLeft = true;
        _rbRight = true;
        return;
    }
    const Scene_CPoint3 d = fnGetPointDirection(_iIndex);
    const Scene_CPoint3 e = poOther->fnGetPointDirection(poOther->fnGetPosition(poMatch->fnGetID()));
    const float fCross = fnCrossZ(d, e);
    _rbLeft = (bOtherFirst && fCross > 0.0f) || (bOtherLast && fCross <= 0.0f);
    _rbRight = !_rbLeft;
}

void CRoad::fnSetCityCornerFlags(const CStageData& _roCityMap, int _iPointIndex, bool _bCrossingReversed, bool _bReversed) const
{
    const CRoadNetwork& roNetwork = *_roCityMap.fnGetRoadNetwork();
    if (roNetwork.fnGetNumRoads() == 1)
    {
        const CRoad& roRoad = *roNetwork.fnGetRoad(0);
        const CRoadPoint* poPoint = fnGetNode(_iPointIndex);
        if (roRoad.fnGetNumNodes() == 0 || poPoint == nullptr)
            return;
        const int s = poPoint->fnGetCitySide();
        CRoadPoint& roFirst = *roRoad.fnGetNode(0);
        if (s != CRoadPoint_eCitySide_Right)
            roFirst.fnSetCornerBuilding(CRoadPoint_eCorner_Left1, 1);
        if (s != CRoadPoint_eCitySide_Left)
            roFirst.fnSetCornerBuilding(CRoadPoint_eCorner_Right1, 1);
        return;
    }
    if (roNetwork.fnGetNumRoads() != 2)
        return;

    const CRoad& roA = *roNetwork.fnGetRoad(0);
    const CRoad& roB = *roNetwork.fnGetRoad(1);
    int iA = -1;
    CRoadPoint* poIntersectRoadNode = nullptr;
    for (int i = 0; i < roA.fnGetNumNodes() && poIntersectRoadNode == nullptr; ++i)
        if (roA.fnGetNode(i)->fnGetIntersectionID() != 0)
        {
            CRoadPoint* poMatch = CRoadPoint::s_fn_poGetByID(roA.fnGetNode(i)->fnGetIntersectionID());
            if (poMatch != nullptr && poMatch->fnGetRoadID() == roB.fnGetID())
            {
                iA = i;
                poIntersectRoadNode = poMatch;
            }
        }
    if (poIntersectRoadNode == nullptr)
    {
        VZ_REPORT("poIntersectRoadNode!=NULL", "intersection village not found");
        return;
    }

    CRoadPoint& a = *roA.fnGetNode(iA);
    CRoadPoint& b = *poIntersectRoadNode;
    a.fnSetCornerBuilding(_bReversed ? CRoadPoint_eCorner_Left1 : CRoadPoint_eCorner_Left0, 1);
    bool bLeft = false;
    bool bRight = false;
    roA.fnGetIntersectionSide(iA, bLeft, bRight);
    CRandomUnique& roRandom = Road_fnGetRandom();
    if (!bLeft && roRandom.m_fn_uiNext() % 2 == 0)
    {
        a.fnSetCornerBuilding(CRoadPoint_eCorner_Left0, 1);
        a.fnSetCornerBuilding(CRoadPoint_eCorner_Left1, 1);
    }
    if (!bRight && roRandom.m_fn_uiNext() % 2 == 0)
    {
        a.fnSetCornerBuilding(CRoadPoint_eCorner_Right0, 1);
        a.fnSetCornerBuilding(CRoadPoint_eCorner_Right1, 1);
    }
    const Scene_CPoint3 oDirectionA = roA.fnGetPointDirection(iA);
    const Scene_CPoint3 oDirectionB = roB.fnGetPointDirection(roB.fnGetPosition(b.fnGetID()));
    bool c = fnCrossZ(oDirectionA, oDirectionB) < 0.0f;
    if (_bCrossingReversed)
        c = !c;
    if (c)
        b.fnSetCornerBuilding(_bReversed ? CRoadPoint_eCorner_Left0 : CRoadPoint_eCorner_Right0, 1);
    else
        b.fnSetCornerBuilding(_bReversed ? CRoadPoint_eCorner_Right1 : CRoadPoint_eCorner_Left1, 1);
}

void CRoad::fnIntersectPolyline(const Scene_CPoint3& _roP, const Scene_CPoint3& _roQ, std::vector<Scene_CPoint3>& _rvecCrossings,
                                std::vector<int>& _rvecPointIDs) const
{
    if (m_vecPoints.size() < 2)
        return;
    Scene_CPoint3 D = _roQ - _roP;
    if (!(D.Length() > 0.0f))
        return;
    D.Unitize();
    const Scene_CPoint3 PQ = _roQ - _roP;
    for (std::size_t i = 0; i + 1 < m_vecPoints.size(); ++i)
    {
        const Scene_CPoint3& a = m_vecPoints[i]->fnGetPosition();
        const Scene_CPoint3& b = m_vecPoints[i + 1]->fnGetPosition();
        Scene_CPoint3 oPiece = b - a;
        if (!(oPiece.Length() > 0.0f))
            continue;
        oPiece.Unitize();
        if (!(std::fabs(fnCrossZ(oPiece, D)) > 0.01f))
            continue;
        const float t = fnCrossZ(_roP - a, PQ) / fnCrossZ(b - a, PQ);
        if (t > 0.0f && t < 1.0f)
        {
            _rvecCrossings.push_back(a + (b - a) * t);
            _rvecPointIDs.push_back(m_vecPoints[i]->fnGetID());
        }
    }
}

void CRoad::fnBuildCityMap(CStageData& _roStage, std::vector<Scene_TPointer<CRoad>>& _rvecNewRoads, int& _riCounter)
{
    std::map<int, int> mapPointIDs;
    std::map<int, int> mapWaypointIDs;
    std::vector<SHeldPoint> vecHeld;
    std::vector<Scene_TPointer<CRoad>> vecMadeRoads;
    // (road, point) taken out once every point was examined.
    std::vector<std::pair<CRoad*, int>> vecRemoved;

    // Whether the road carries the waypoint, counting the points of the towns placed so far
    // in this pass, which go in only at its end (the town just before a crossing town has
    // taken the waypoint the race arrives by).
    auto fnCarriesWaypoint = [&](int _iWaypointID) {
        if (fnFindWaypointPoint(_iWaypointID) >= 0)
            return true;
        for (const SHeldPoint& roHeld : vecHeld)
        {
            const auto itNew = mapWaypointIDs.find(roHeld.m_spPoint->fnGetWaypointID());
            if (roHeld.m_poRoad == this && itNew != mapWaypointIDs.end() && itNew->second == _iWaypointID)
                return true;
        }
        return false;
    };

    for (std::size_t iPoint = 0; iPoint < m_vecPoints.size(); ++iPoint)
    {
        const Scene_TPointer<CRoadPoint> spPoint = m_vecPoints[iPoint];
        const CRoadPoint& P = *spPoint;
        // A point a city map brought is a street of its town already.
        if (P.fnGetCityGroup() != 0)
            continue;

        // 1. The town: the point's own, or at a junction the matching point's.
        int k = P.fnGetCity();
        std::string f = P.fnGetCityMap();
        const CRoadPoint* poMatch = P.fnGetIntersectionID() != 0 ? CRoadPoint::s_fn_poGetByID(P.fnGetIntersectionID()) : nullptr;
        if (k == 0)
        {
            if (poMatch == nullptr || poMatch->fnGetCityGroup() != 0 || poMatch->fnGetCity() == 0)
                continue;
            k = poMatch->fnGetCity();
            f = poMatch->fnGetCityMap();
        }
        const char* szKind = Stage_fnGetCityKindName(k);
        if (!VZ_CHECK(szKind != nullptr, Basic_fnFormat("unknown city kind %d at road point %d", k, P.fnGetID())))
            continue;

        // 2. Where the race is.
        const int iWaypointID = P.fnGetWaypointID();
        const int iLast = _roStage.fnGetNumWaypoints() - 1;
        int d = -1;
        bool rev = false;
        int iPreviousID = 0;
        int iNextID = 0;
        if (iWaypointID != 0)
        {
            d = _roStage.fnGetIndexFromID(iWaypointID);
            rev = fnIsReversedAtWaypoint(_roStage, P.fnGetID());
            if (d > 0)
                iPreviousID = _roStage.fnGetWaypoint(d - 1)->fnGetID();
            if (d < iLast)
                iNextID = _roStage.fnGetWaypoint(d + 1)->fnGetID();
        }

        // 3. The frame: the map's x axis goes along the road, its y axis to the road's left.
        const int i = static_cast<int>(iPoint);
        const Scene_CPoint3 C = fnGetCityPoint(i, _roStage);
        const Scene_CPoint3 u = fnGetPointDirection(i);

        // 4. A town at a crossing is treated from the road the race arrives on.
        const bool bIntersection = P.fnGetIntersectionID() != 0;
        CRoad* X = nullptr;
        bool revX = false;
        bool bTurn = false;
        bool bTurnRight = false;
        if (bIntersection)
        {
            X = poMatch != nullptr ? CRoad::s_fn_poGetByID(poMatch->fnGetRoadID()) : nullptr;
            if (!VZ_CHECK(X != nullptr && X != this, Basic_fnFormat("crossing road of point %d not found", P.fnGetID())))
                continue;
            if (iWaypointID != 0)
            {
                const int iArrivalID = iPreviousID != 0 ? iPreviousID : iNextID;
                if (iArrivalID == 0 || !fnCarriesWaypoint(iArrivalID))
                    continue;
                revX = X->fnIsReversedAtWaypoint(_roStage, poMatch->fnGetID());
                if (d != 0 && d != iLast && fnFindWaypointPoint(iNextID) < 0)
                {
                    bTurn = true;
                    const Scene_CPoint3& w0 = _roStage.fnGetWaypoint(d - 1)->fnGetPosition();
                    const Scene_CPoint3& w1 = _roStage.fnGetWaypoint(d)->fnGetPosition();
                    const Scene_CPoint3& w2 = _roStage.fnGetWaypoint(d + 1)->fnGetPosition();
                    bTurnRight = fnCrossZ(w1 - w0, w2 - w1) < 0.0f;
                }
            }
        }

        // 5. Every town treated takes a number, whether its map then loads or not.
        ++_riCounter;

        // 6 and 7. The folder, and the map.
        const std::string strRoot = StageBuilder_GetDataPath() + "Blocs/CityMap/";
        // Making a stage object resets the cache key of the stage being built.
        const std::string strCacheKey = StageBuilder_GetCacheKey();
        Scene_TPointer<CStageData> spMap = new CStageData();
        bool bFailed = true;
        if (bIntersection)
            bFailed = spMap->fnLoadXml((strRoot + "CityMap_Intersect_" + (bTurn ? "W" : "N") + "/" + szKind + "/" + f).c_str());
        else
        {
            if (iWaypointID != 0 && d == iLast && _roStage.fnGetVersion() >= 2.0f && k > 1)
            {
                bFailed = spMap->fnLoadXml((strRoot + "Finish_City/" + szKind + "/" + f).c_str());
                if (bFailed)
                {
                    VZ_REPORT("falsex", "Finish city map not found: there might be holes in the streets");
                    spMap = new CStageData();
                }
            }
            if (bFailed)
                bFailed = spMap->fnLoadXml((strRoot + szKind + "/" + f).c_str());
        }
        StageBuilder_SetCacheKey(strCacheKey);
        if (bFailed)
            continue;
        const CRoadNetwork& roMapRoads = *spMap->fnGetRoadNetwork();
        const int iNumMapRoads = roMapRoads.fnGetNumRoads();
        if (!VZ_CHECK(iNumMapRoads >= (bIntersection ? 2 : 1) && spMap->fnGetNumWaypoints() >= 2,
                      Basic_fnFormat("too few roads (%d) or waypoints (%d) in city map %s", iNumMapRoads,
                                     spMap->fnGetNumWaypoints(), f.c_str())))
            continue;
        const CRoad& roMapRoad0 = *roMapRoads.fnGetRoad(0);

        // 8. Scaled to the map's profile, centred, turned towards the race.
        const std::vector<float>& vecProfile = spMap->fnGetProfileLengths();
        const float fMapProfile = vecProfile.empty() ? 0.0f : vecProfile.back();
        const float fFactor = fMapProfile / spMap->fnGetWaypointsLength();
        // A factor that is no finite number above 0 is reported, and the map stays as drawn.
        spMap->fnScale(fFactor);
        Scene_CPoint3 O = (spMap->fnGetWaypoint(0)->fnGetPosition() + spMap->fnGetWaypoint(spMap->fnGetNumWaypoints() - 1)->fnGetPosition()) * 0.5f;
        if (bIntersection)
        {
            const CRoadPoint* poCrossing = fnFindCrossingPoint(roMapRoad0, *roMapRoads.fnGetRoad(1));
            // Such a map is no crossing: the point is left as it is.
            if (poCrossing == nullptr)
            {
                VZ_REPORT("iCityIntersectID", "intersection city not found");
                continue;
            }
            O = poCrossing->fnGetPosition();
            const Scene_CPoint3 oDirectionX = X->fnGetPointDirection(X->fnGetPosition(poMatch->fnGetID()));
            if (bTurnRight != rev || (!bTurn && fnCrossZ(u, oDirectionX) < 0.0f))
                fnMirrorCityMap(*spMap, false, O.y);
        }

        // 9. The corner buildings of villages.
        if (k == 1 || k == 2)
            fnSetCityCornerFlags(*spMap, i, revX, rev);

        // 10. Against the road the map is passed the other way.
        if (rev)
            fnMirrorCityMap(*spMap, true, O.x);

        // 11. Map to stage.
        const Scene_CPoint3 oLeft(-u.y, u.x, 0.0f);
        auto fnPlace = [&](const Scene_CPoint3& _roPosition) {
            const Scene_CPoint3 v = _roPosition - O;
            return C + u * v.x + oLeft * v.y + Scene_CPoint3(0.0f, 0.0f, v.z);
        };

        // 12. The map's waypoints in place of the point's.
        if (iWaypointID != 0)
        {
            const CWaypoint* poOld = _roStage.fnGetWaypoint(d);
            const bool bCheckpoint = poOld->fnIsCheckpoint();
            for (int w = 0; w < spMap->fnGetNumWaypoints(); ++w)
            {
                CWaypoint* poCopy = spMap->fnGetWaypoint(w)->fnClone(mapWaypointIDs);
                poCopy->fnSetPosition(fnPlace(poCopy->fnGetPosition()));
                if (bCheckpoint && w == spMap->fnGetNumWaypoints() - 1)
                    poCopy->fnSetCheckpoint(true);
                _roStage.fnInsertWaypoint(poCopy, iWaypointID, false);
            }
            _roStage.fnRemoveWaypoint(iWaypointID);
        }

        // 13 to 15. The through road into this road, the crossing road into the crossing road.
        vecRemoved.emplace_back(this, P.fnGetID());
        if (bIntersection)
            vecRemoved.emplace_back(X, poMatch->fnGetID());
        auto fnTownPoint = [&](CRoadPoint& _roPoint, int _iRoadID) {
            _roPoint.fnSetPosition(fnPlace(_roPoint.fnGetPosition()));
            _roPoint.fnSetCity(k);
            _roPoint.fnSetCityGroup(_riCounter);
            _roPoint.fnSetRoadID(_iRoadID);
            if (iWaypointID == 0)
                _roPoint.fnSetWaypointID(0);
        };
        auto fnHoldRoad = [&](const CRoad& _roMapRoad, bool _bReverse, CRoad* _poInto, int _iAnchorID) {
            const int n = _roMapRoad.fnGetNumNodes();
            for (int j = 0; j < n; ++j)
            {
                const CRoadPoint& roSource = *_roMapRoad.fnGetNode(_bReverse ? n - 1 - j : j);
                Scene_TPointer<CRoadPoint> spCopy = roSource.fnCloneWithNewID(mapPointIDs);
                fnTownPoint(*spCopy, _poInto->fnGetID());
                vecHeld.push_back({spCopy, _poInto, _iAnchorID});
            }
        };
        fnHoldRoad(roMapRoad0, rev, this, P.fnGetID());
        if (bIntersection)
            fnHoldRoad(*roMapRoads.fnGetRoad(1), revX, X, poMatch->fnGetID());

        // 16. The side streets, new roads of the network.
        for (int r = bIntersection ? 2 : 1; r < iNumMapRoads; ++r)
        {
            const CRoad& roStreet = *roMapRoads.fnGetRoad(r);
            Scene_TPointer<CRoad> spStreet = _roStage.fnGetRoadNetwork()->fnAddCityRoad(roStreet, mapPointIDs);
            int iType = std::max(roStreet.fnGetRoadType(), fnGetRoadType());
            if (bIntersection)
                iType = std::max(iType, X->fnGetRoadType());
            spStreet->fnSetRoadType(iType);
            for (const Scene_TPointer<CRoadPoint>& rpoStreetPoint : spStreet->fnGetPoints())
                fnTownPoint(*rpoStreetPoint, spStreet->fnGetID());
            vecMadeRoads.push_back(spStreet);
            _rvecNewRoads.push_back(spStreet);
        }
    }

    // 17 and 18. The links of the copies now name the copies; the held points go in.
    for (const Scene_TPointer<CRoad>& rpoStreet : vecMadeRoads)
        for (const Scene_TPointer<CRoadPoint>& rpoStreetPoint : rpoStreet->fnGetPoints())
            fnRenumberLinks(*rpoStreetPoint, mapPointIDs, mapWaypointIDs);
    for (const SHeldPoint& roHeld : vecHeld)
    {
        fnRenumberLinks(*roHeld.m_spPoint, mapPointIDs, mapWaypointIDs);
        roHeld.m_poRoad->fnInsertPoint(roHeld.m_spPoint.get(), roHeld.m_iAnchorID, false);
    }
    // 19. The town points go.
    for (const auto& [poRoad, iPointID] : vecRemoved)
        poRoad->fnRemovePoint(iPointID);
}
