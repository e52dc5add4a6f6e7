// The route of a stage file built the way the stage's scene build builds it, with no scene node:
// what the headless game races on, and the first half of the whole stage build.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/RaceSpline.h"
#include "stage/Road.h"
#include "stage/RoadPoint.h"
#include "stage/StageBuilder.h"
#include "stage/Waypoint.h"
#include "stage/route/RaceRoute.h"
#include "stage/route/RoadBuild.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

bool fnIsScale(float _fFactor) { return std::isfinite(_fFactor) && _fFactor > 0.0f; }

// The profile's length over the top view's; 0 when either is missing.
float fnProfileOverTopView(const CStageData& _roStage)
{
    const float fTopView = _roStage.fnGetWaypointsLength();
    const float fProfile = _roStage.GetProfileLength();
    return fTopView > 0.0f && fProfile > 0.0f ? fProfile / fTopView : 0.0f;
}

// With `save_xml`: the description, in its own units, written below the data path.
void fnDump(CStageData& _roStage, float _fScale, const char* _szName)
{
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_SaveXml) == 0)
        return;
    if (fnIsScale(_fScale))
        _roStage.fnScale(1.0f / _fScale);
    const std::string strPath = StageBuilder_GetDataPath() + _szName;
    VZ_CHECK(_roStage.fnSaveXml(strPath.c_str()), Basic_fnFormat("unable to write %s", strPath.c_str()));
    if (fnIsScale(_fScale))
        _roStage.fnScale(_fScale);
}

// A road through every waypoint in order, one new point on each; its id.
int fnLayTemporaryRoad(CStageData& _roStage, CRoadNetwork& _roNetwork)
{
    CRoad* poRoad = _roNetwork.fnNewRoad();
    poRoad->fnTakeNextFreeID();
    for (const Scene_TPointer<CWaypoint>& rspWaypoint : _roStage.fnGetWaypoints())
    {
        const Scene_CPoint3 oAt = rspWaypoint->fnGetPosition();
        auto* poPoint = new CRoadPoint();
        poPoint->fnTakeNextFreeID();
        poPoint->fnSetPosition({oAt.x, oAt.y, 0.0f});
        poPoint->fnSetWaypointID(rspWaypoint->fnGetID());
        poRoad->fnAddPoint(poPoint);
    }
    return poRoad->fnGetID();
}

// The length the stored route should have: the profile (with its run-out) and the finish
// monument past the line; on a circuit every lap with the lead-in and run-out laid around them.
float fnExpectedRouteLength(const CStageData& _roStage)
{
    const float fProfile = _roStage.GetProfileLength();
    const float fFinish = _roStage.fnGetFinishMonument() != 0 ? _roStage.fnGetFinishMonumentLength() : 0.0f;
    if (!_roStage.fnIsCircuit())
        return fProfile + fFinish;
    // Without monuments the lead-in and the run-out are 200 each.
    return fProfile * static_cast<float>(std::max(1, _roStage.fnGetNumLaps())) + _roStage.fnGetStartMonumentLength() +
           _roStage.fnGetFinishMonumentLength();
}

} // namespace

void RaceRoute::fnLayOutStage(CStageData& _roStage, RaceRoute_SStageBuild& _roBuild)
{
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (poNetwork == nullptr)
        return;
    CRoadNetwork& roNetwork = *poNetwork;
    for (const Scene_TPointer<CRoad>& rspRoad : roNetwork.fnGetRoads())
        _roStage.fnLinkMonuments(*rspRoad);
    // Riders need road past the line to stop on; a circuit's route takes it from its next lap.
    if (!_roStage.fnIsCircuit() && _roStage.fnGetFinishMonument() == 0 && _roStage.GetProfileLength() > 0.0f)
    {
        _roStage.fnAppendRunOut(s_fRunOut);
        _roBuild.m_bRunOut = true;
    }
    if (roNetwork.fnGetNumRoads() == 0)
        _roBuild.m_iTemporaryRoad = fnLayTemporaryRoad(_roStage, roNetwork);

    // The city maps are placed on the top view scaled to the profile, and the road built on it
    // refitted: distances along the top view are then profile distances.
    _roStage.fnFitTopViewToProfile();
    _roBuild.m_fScale1 = fnProfileOverTopView(_roStage);
    _roStage.fnScale(_roBuild.m_fScale1);
    roNetwork.fnBuildCityMaps(_roStage);
    for (const Scene_TPointer<CRoad>& rspRoad : roNetwork.fnGetRoads())
        if (rspRoad->fnGetBuildRecord() == nullptr)
            RoadBuild_fnNewRoadTemp(*rspRoad);
    if (fnIsScale(_roBuild.m_fScale1))
        _roStage.fnScale(1.0f / _roBuild.m_fScale1);
    fnDump(_roStage, 0.0f, "AfterCity.xml");
    _roStage.fnFitTopViewToProfile();
    fnDump(_roStage, 0.0f, "AfterCityScale.xml");
    _roBuild.m_fScale2 = fnProfileOverTopView(_roStage);
    _roStage.fnScale(_roBuild.m_fScale2);
    roNetwork.fnInsertSpecialSections(_roStage, CRoad_eSpecialSection_Monument);
    fnDump(_roStage, _roBuild.m_fScale2, "AfterCityScaleMonument.xml");
    for (const Scene_TPointer<CRoad>& rspRoad : roNetwork.fnGetRoads())
        rspRoad->fnCollectBridgePoints(_roBuild.m_vecBridgePoints, _roStage);
    roNetwork.fnInsertSpecialSections(_roStage, CRoad_eSpecialSection_Bridge);
    fnDump(_roStage, _roBuild.m_fScale2, "AfterCityScaleMonumentBridgeAndTunnel.xml");
}

RaceRoute_SStageBuild RaceRoute::fnBeginStageBuild(CStageData& _roStage)
{
    RaceRoute_SStageBuild oBuild;
    // The options file is read again, as by every stage build, when the game names one.
    if (!StageBuilder_GetOptionsFile().empty())
        StageBuilder_ReadOptions();
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (poNetwork == nullptr || _roStage.fnGetWaypoints().size() < 2)
    {
        oBuild.m_vecFailures.emplace_back("the stage has no waypoints to build roads on");
        return oBuild;
    }
    poNetwork->fnPostProcessRoads();
    fnLayOutStage(_roStage, oBuild);

    const int iSprints = fnBuildRoads(_roStage);
    if (_roStage.fnGetSpline().size() < 4)
    {
        oBuild.m_vecFailures.emplace_back("the roads give no route");
        return oBuild;
    }
    if (iSprints != _roStage.fnGetNumProfileSprint())
        oBuild.m_vecFailures.push_back(
            Basic_fnFormat("%d of its %d sprints stand on the route (spring bug)", iSprints, _roStage.fnGetNumProfileSprint()));
    const float fExpected = fnExpectedRouteLength(_roStage);
    const float fLength = CRaceSpline(_roStage, false, RACESPLINE_MINI_RACE_LENGTH).fnGetLength();
    if (!(std::fabs(fLength - fExpected) <= s_fLengthTolerance * fExpected))
        oBuild.m_vecFailures.push_back(
            Basic_fnFormat("the route is %.0f long where the profile gives %.0f", fLength, fExpected));
    return oBuild;
}

void RaceRoute::fnEndStageBuild(CStageData& _roStage, const RaceRoute_SStageBuild& _roBuild)
{
    if (fnIsScale(_roBuild.m_fScale2))
        _roStage.fnScale(1.0f / _roBuild.m_fScale2);
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (_roBuild.m_iTemporaryRoad == 0 || poNetwork == nullptr)
        return;
    const CRoad* poTemporary = nullptr;
    for (const Scene_TPointer<CRoad>& rspRoad : poNetwork->fnGetRoads())
        if (rspRoad->fnGetID() == _roBuild.m_iTemporaryRoad)
            poTemporary = rspRoad.get();
    if (poTemporary != nullptr)
        poNetwork->fnRemoveRoad(poTemporary);
}

RaceRoute_SStageBuild RaceRoute::fnBuildStage(CStageData& _roStage)
{
    RaceRoute_SStageBuild oBuild = fnBeginStageBuild(_roStage);
    fnEndStageBuild(_roStage, oBuild);
    return oBuild;
}
