// The sections of a road, their race distances and profiles, and the start and finish marks;
// the start-line and finish marks of a section builder.
#include "stage/route/RoadSections.h"

#include "core/basic/Assert.h"
#include "stage/Road.h"
#include "stage/RoadPoint.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// How far before the finish line the last-kilometre mark stands.
constexpr float s_fLastKilometre = 100.0f;
// Scale of a given road-point altitude on the profile.
constexpr float s_fAltitudeScale = 0.2f;
// The shortest point step a bridge end is corrected over.
constexpr float s_fMinBridgeStep = 0.01f;

float fnProfileAltitude(const CStageData& _roStage, float _fDistance)
{
    float fHorizontal = 0.0f;
    float fAltitude = 0.0f;
    _roStage.fnGetProfileAltitude(_fDistance, fHorizontal, fAltitude);
    return fAltitude;
}

float fnWaypointAltitude(const CStageData& _roStage, int _iWaypointID)
{
    return fnProfileAltitude(_roStage, _roStage.fnGetWaypointDistance(_roStage.fnGetIndexFromID(_iWaypointID)));
}

// Whether a mark at distance _fMark falls in a section running from _fFrom to _fTo: a mark on
// a boundary belongs to the section beginning there (the last section keeps one at its end),
// whichever way the road runs against the race.
bool fnHoldsMark(float _fFrom, float _fTo, float _fMark, bool _bLastSection)
{
    const float fLow = std::min(_fFrom, _fTo);
    const float fHigh = std::max(_fFrom, _fTo);
    if (!(fHigh > fLow) || _fMark < fLow || _fMark > fHigh)
        return false;
    return !(_fMark == _fTo && !_bLastSection);
}

// One end of a bridge: moves the road point by its share of the bridge's slope lengthening and
// shifts the two profile ends that meet there. _fSign is +1 at the bridge's start (the point
// moves towards the bridge), -1 at its end.
void fnCorrectBridgeEnd(CRoadPoint& _roPoint, const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roTo, int _iKind,
                        const std::vector<Scene_CPoint3>& _vecBridge, Scene_CPoint3& _roRaise1, Scene_CPoint3& _roRaise2,
                        float _fSign)
{
    if (_vecBridge.size() < 2)
        return;
    Scene_CPoint3 oStep = _roTo - _roFrom;
    oStep.z = 0.0f;
    const float c = oStep.Length();
    if (c < s_fMinBridgeStep)
        return;
    const float L = Road_fnGetBridgeAndTunnelLength(_iKind);
    const float dz = _vecBridge.back().z - _vecBridge.front().z;
    const float a = std::atan(dz / c);
    const float D = (L / std::cos(a) - L) * 0.5f;
    const Scene_CPoint3 u = oStep * (1.0f / c);
    _roPoint.fnSetPosition(_roPoint.fnGetPosition() + u * (_fSign * D * std::cos(a)));
    _roRaise1.z += _fSign * D * std::sin(a);
    _roRaise2.z += _fSign * D * std::sin(a);
}

} // namespace

RoadSections RoadSections::fnBuild(CRoad& _roRoad, const CStageData& _roStage)
{
    RoadSections oSections;
    const std::vector<Scene_TPointer<CRoadPoint>>& vecPoints = _roRoad.fnGetPoints();
    const int n = static_cast<int>(vecPoints.size());
    if (n < 2)
        return oSections;
    for (int b = 0;;)
    {
        const int e = _roRoad.fnGetSectionEnd(_roStage, b);
        oSections.m_vecBegin.push_back(b);
        oSections.m_vecEnd.push_back(e);
        oSections.m_vecBuilders.emplace_back(new RoadBuilder());
        if (e <= b || e + 1 >= n)
            break;
        b = e;
    }
    const int iCount = oSections.fnGetCount();
    oSections.m_vecProfiles.resize(static_cast<std::size_t>(iCount));
    auto fnPoint = [&vecPoints](int _i) -> CRoadPoint& { return *vecPoints[static_cast<std::size_t>(_i)]; };

    // The altitude carried from section to section.
    float fBase = 0.0f;
    const auto oFirstWaypoint = std::find_if(vecPoints.begin(), vecPoints.end(), [](const Scene_TPointer<CRoadPoint>& _rspPoint) {
        return _rspPoint->fnGetWaypointID() != 0;
    });
    fBase = oFirstWaypoint != vecPoints.end() ? fnWaypointAltitude(_roStage, (*oFirstWaypoint)->fnGetWaypointID())
                                              : _roRoad.fnGetBaseAltitude(_roStage);

    const float fStart = _roStage.fnGetStartMonumentLength();
    const float fFinishMonument = _roStage.fnIsCircuit() ? 0.0f : _roStage.fnGetFinishMonumentLength();
    float fFinish = _roStage.fnGetWaypointsLength() - s_fLastKilometre - fFinishMonument;
    // Race distances of the on-route sections' begin and end points.
    std::vector<std::pair<float, float>> vecDistances(static_cast<std::size_t>(iCount), {0.0f, 0.0f});

    // The race distances of a section that follows the race; false for one off the route.
    auto fnRouteDistances = [&](int s, float& _rfFrom, float& _rfTo) {
        const int b = oSections.m_vecBegin[static_cast<std::size_t>(s)];
        const int e = oSections.m_vecEnd[static_cast<std::size_t>(s)];
        if (!_roStage.fnAreWaypointsAdjacent(fnPoint(b).fnGetWaypointID(), fnPoint(b + 1).fnGetWaypointID()))
            return false;
        VZ_ASSERT(fnPoint(e).fnGetWaypointID() != 0, "problem with waypoints");
        int iFirst = 0;
        int iLast = 0;
        _roStage.GetElementBounds(fnPoint(b).fnGetWaypointID(), fnPoint(e).fnGetWaypointID(), iFirst, iLast);
        _rfFrom = _roStage.fnGetWaypointDistance(iFirst);
        _rfTo = _roStage.fnGetWaypointDistance(iLast);
        return true;
    };

    // The altitude of a section end off the route, stored on an intersection the first time.
    auto fnEndAltitude = [&](CRoadPoint& _roPoint) {
        if (_roPoint.fnGetWaypointID() == 0 && _roPoint.fnGetIntersectionID() != 0)
            if (const CRoadPoint* poOther = CRoadPoint::s_fn_poGetByID(_roPoint.fnGetIntersectionID()))
                if (poOther->fnGetComputedAltitude() != FLT_MAX)
                    return poOther->fnGetComputedAltitude();
        const float fAltitude = _roPoint.fnGetWaypointID() != 0 || _roPoint.fnGetAltitude() == 0.0f
                                    ? fBase
                                    : _roPoint.fnGetAltitude() * s_fAltitudeScale + fBase;
        if (_roPoint.fnGetIntersectionID() != 0 && _roPoint.fnGetWaypointID() == 0)
            _roPoint.fnSetComputedAltitude(fAltitude);
        return fAltitude;
    };

    // Pass 1: distances, profiles, what lies on the route, the start mark.
    for (int s = 0; s < iCount; ++s)
    {
        const int b = oSections.m_vecBegin[static_cast<std::size_t>(s)];
        const int e = oSections.m_vecEnd[static_cast<std::size_t>(s)];
        RoadBuilder& roBuilder = *oSections.m_vecBuilders[static_cast<std::size_t>(s)];
        std::vector<Scene_CPoint3>& rvecProfile = oSections.m_vecProfiles[static_cast<std::size_t>(s)];
        float d1 = 0.0f;
        float d2 = 0.0f;
        const bool bOnRoute = fnRouteDistances(s, d1, d2);
        if (bOnRoute)
        {
            vecDistances[static_cast<std::size_t>(s)] = {d1, d2};
            _roStage.fnGetProfileSection(rvecProfile, d1, d2);
            roBuilder.m_fStartDistance = std::min(d1, d2);
            roBuilder.m_bReversed = d1 > d2;
            roBuilder.m_bOnRoute = true;
            _roStage.fnGetPavementFractions(d1, d2, roBuilder.m_vecPavementFractions);
            _roStage.fnGetPlaceFractions(d1, d2, roBuilder.m_vecPlaceFractions, roBuilder.m_vecPlaceIndices);
            _roStage.fnCollectSoundsInSection(d1, d2, roBuilder.m_vecSoundTriggers);
            _roStage.fnGetCameraFractions(d1, d2, roBuilder.m_vecCameraFractions);
            _roStage.fnCollectSprintsInSection(d1, d2, roBuilder.m_vecSprints);
            if (fnHoldsMark(d1, d2, fStart, s + 1 == iCount))
                roBuilder.fnAddMark(_roStage.fnIsIndividualTimeTrial() ? 1 : 0, (fStart - d1) / (d2 - d1), _roStage.fnIsCircuit());
            // A finish sprint on the section puts the last kilometre before it.
            for (const Scene_TPointer<CStageSprint>& rspSprint : roBuilder.m_vecSprints)
                if (StageSprint_fnBeginsWith(rspSprint->fnGetType(), "finish_"))
                {
                    fFinish = d1 + (d2 - d1) * rspSprint->fnGetProfileDistance() - s_fLastKilometre;
                    break;
                }
        }
        else
        {
            float fLength = 0.0f;
            rvecProfile.emplace_back(0.0f, 0.0f, fnEndAltitude(fnPoint(b)));
            for (int k = b; k < e; ++k)
            {
                VZ_ASSERT(fnPoint(k).fnGetIntersectionID() == 0 || k == b, "intersection in the middle of a section!");
                Scene_CPoint3 oStep = fnPoint(k + 1).fnGetPosition() - fnPoint(k).fnGetPosition();
                oStep.z = 0.0f;
                fLength += oStep.Length();
                const CRoadPoint& roNext = fnPoint(k + 1);
                if (roNext.fnGetWaypointID() != 0)
                {
                    fBase = fnWaypointAltitude(_roStage, roNext.fnGetWaypointID());
                    VZ_ASSERT(k + 1 == e, "Waypoint in a section without profile");
                }
                else if (k + 1 != e && roNext.fnGetAltitude() != 0.0f)
                    rvecProfile.emplace_back(0.0f, fLength, roNext.fnGetAltitude() * s_fAltitudeScale + fBase);
            }
            rvecProfile.emplace_back(0.0f, fLength, fnEndAltitude(fnPoint(e)));
        }
        // A bridge's own section is flat: the base altitude it ends on comes from its far side.
        if (!rvecProfile.empty() && !(fnPoint(e).fnGetBridgeAndTunnel2() != 0 && !bOnRoute))
            fBase = rvecProfile.back().z;
    }

    // Pass 2: the last-kilometre mark, unless a finish monument carries it.
    if (_roStage.fnGetFinishMonument() == 0)
        for (int s = 0; s < iCount; ++s)
        {
            float d1 = 0.0f;
            float d2 = 0.0f;
            if (!fnRouteDistances(s, d1, d2) || !fnHoldsMark(d1, d2, fFinish, s + 1 == iCount))
                continue;
            oSections.m_vecBuilders[static_cast<std::size_t>(s)]->fnAddMark(_roStage.fnIsMountainFinish() ? 3 : 2,
                                                                              (fFinish - d1) / (d2 - d1), false);
        }

    // Pass 3: a sloping bridge is longer than its plan: its two ends move apart.
    for (int s = 0; s < iCount; ++s)
    {
        const int b = oSections.m_vecBegin[static_cast<std::size_t>(s)];
        const int e = oSections.m_vecEnd[static_cast<std::size_t>(s)];
        std::vector<Scene_CPoint3>& rvecProfile = oSections.m_vecProfiles[static_cast<std::size_t>(s)];
        if (rvecProfile.empty())
            continue;
        const int iEndKind = fnPoint(e).fnGetBridgeAndTunnel2();
        if (iEndKind != 0 && (fnPoint(b).fnGetBridgeAndTunnel2() != iEndKind || e - b >= 2) && s + 1 < iCount && e + 1 < n)
        {
            std::vector<Scene_CPoint3>& rvecBridge = oSections.m_vecProfiles[static_cast<std::size_t>(s) + 1];
            if (!rvecBridge.empty())
                fnCorrectBridgeEnd(fnPoint(e), fnPoint(e).fnGetPosition(), fnPoint(e + 1).fnGetPosition(), iEndKind, rvecBridge,
                                   rvecProfile.back(), rvecBridge.front(), 1.0f);
        }
        const int iBeginKind = fnPoint(b).fnGetBridgeAndTunnel2();
        if (iBeginKind != 0 && (fnPoint(e).fnGetBridgeAndTunnel2() != iBeginKind || e - b >= 2) && b != 0 && s != 0)
        {
            std::vector<Scene_CPoint3>& rvecBridge = oSections.m_vecProfiles[static_cast<std::size_t>(s) - 1];
            if (!rvecBridge.empty())
                fnCorrectBridgeEnd(fnPoint(b), fnPoint(b - 1).fnGetPosition(), fnPoint(b).fnGetPosition(), iBeginKind, rvecBridge,
                                   rvecBridge.back(), rvecProfile.front(), -1.0f);
        }
    }
    return oSections;
}
