// The race path of a stage raced without the 3D world, and the pieces that lay a path.
#include "stage/StagePath.h"

#include "stage/RoadNetwork.h"

#include <algorithm>
#include <cmath>

// Lays a path in the top view and turns it into pairs of left and right border points with an
// altitude. StagePath_fnLayOnWaypoints drives the rest: it scales the waypoint line to the profile
// and gives StagePath_fnSample a callback that answers pose and altitude at a distance. Path
// distances count from the beginning of the run-in, profile distances from the start line, so
// sprints, sections and cameras are moved by the run-in.
void StagePath_fnLeftNormal(double _dHeading, double& _rdX, double& _rdY)
{
    _rdX = -std::sin(_dHeading);
    _rdY = std::cos(_dHeading);
}

// An arc turns about a centre one radius away on the turning side: the old normal gives the
// centre, the new normal the end point. From the origin at heading 0, a left arc of radius 10 and
// length 15.708 has its centre at (0, 10) and ends near (10, 10), a quarter turn on.
StagePath_SPose StagePath_fnAdvance(StagePath_SPose _oPose, double _dLength, double _dRadius, bool _bLeft)
{
    if (_dRadius <= 0.0)
    {
        _oPose.m_dX += std::cos(_oPose.m_dHeading) * _dLength;
        _oPose.m_dY += std::sin(_oPose.m_dHeading) * _dLength;
        return _oPose;
    }
    const double dSide = _bLeft ? 1.0 : -1.0;
    double dNx = 0.0, dNy = 0.0;
    StagePath_fnLeftNormal(_oPose.m_dHeading, dNx, dNy);
    const double dCx = _oPose.m_dX + dSide * _dRadius * dNx;
    const double dCy = _oPose.m_dY + dSide * _dRadius * dNy;
    _oPose.m_dHeading += dSide * _dLength / _dRadius;
    StagePath_fnLeftNormal(_oPose.m_dHeading, dNx, dNy);
    _oPose.m_dX = dCx - dSide * _dRadius * dNx;
    _oPose.m_dY = dCy - dSide * _dRadius * dNy;
    return _oPose;
}

std::vector<CSplineSample> StagePath_fnSample(float _fPathLength, float _fWidth,
                                        const std::function<void(double, StagePath_SPose&, double&)>& _fnAt)
{
    // Rounded to the nearest sample, so the end may be off by up to half a spacing: 100.6 gives 50
    // and ends at 100. A length of 0 or less still gives one sample.
    const int iLast = std::max(0, static_cast<int>(std::lround(_fPathLength / STAGEPATH_SAMPLE_SPACING)));
    std::vector<CSplineSample> vecPath;
    vecPath.reserve(static_cast<std::size_t>(iLast) + 3);
    for (int k = 0; k <= iLast; ++k)
    {
        StagePath_SPose oPose;
        double dZ = 0.0;
        _fnAt(static_cast<double>(k) * STAGEPATH_SAMPLE_SPACING, oPose, dZ);
        double dNx = 0.0, dNy = 0.0;
        StagePath_fnLeftNormal(oPose.m_dHeading, dNx, dNy);
        const double dHalf = _fWidth / 2.0;
        const CSplineSample oSample{
            {static_cast<float>(oPose.m_dX + dNx * dHalf), static_cast<float>(oPose.m_dY + dNy * dHalf), static_cast<float>(dZ)},
            {static_cast<float>(oPose.m_dX - dNx * dHalf), static_cast<float>(oPose.m_dY - dNy * dHalf), static_cast<float>(dZ)}};
        vecPath.push_back(oSample);
    }
    // From here the sample at distance 2k sits at index k + 1.
    vecPath.insert(vecPath.begin(), vecPath.front());
    vecPath.push_back(vecPath.back());
    return vecPath;
}

float StagePath_fnGetRunIn(const CStageData& _roStage)
{
    return _roStage.fnGetStartMonument() != 0 ? _roStage.fnGetStartMonumentLength() : _roStage.fnGetStartLengthWithoutMonument();
}

// Both ends move alike, so a section keeps its length: 100 to 150 shifted by 30 becomes 130 to
// 180.
std::vector<CStageSection> StagePath_fnShift(const std::vector<CStageSection>& _vecSections, float _fShift)
{
    std::vector<CStageSection> vecShifted;
    for (const CStageSection& roSection : _vecSections)
        vecShifted.emplace_back(roSection.first + _fShift, roSection.second + _fShift);
    return vecShifted;
}

void StagePath_fnLayOnWaypoints(CStageData& _roStage, float _fWidth, float _fRunOut)
{
    // Must come before the run-in is read, which depends on the stage having a start monument.
    for (const Scene_TPointer<CRoad>& rpoRoad : _roStage.fnGetRoadNetwork()->fnGetRoads())
        _roStage.fnLinkMonuments(*rpoRoad);
    const float fRunIn = StagePath_fnGetRunIn(_roStage);
    const float fLap = _roStage.GetProfileLength();
    const int iLaps = _roStage.fnIsCircuit() ? _roStage.fnGetNumLaps() : 1;

    // The waypoint polyline (closed for a circuit), scaled to one lap of the profile.
    std::vector<Scene_CPoint3> vecLine;
    for (const Scene_TPointer<CWaypoint>& rpoWaypoint : _roStage.fnGetWaypoints())
        vecLine.push_back(rpoWaypoint->fnGetPosition());
    if (_roStage.fnIsCircuit() && vecLine.size() > 1)
        vecLine.push_back(vecLine.front());
    const float fLineLength = _roStage.fnGetWaypointsLength();
    // A lap of 1000 over a line of 500 doubles each leg; if either length is 0 the line keeps its
    // size.
    const double dScale = fLineLength > 0.0f && fLap > 0.0f ? static_cast<double>(fLap) / fLineLength : 1.0;
    // Uses the distance up leg by leg: with scaled legs of 100 and 50, 130 leaves 30 on the
    // second. Points are relative to the first waypoint, which puts the start line at (0, 0). With
    // fewer than two points the path is a straight along +x.
    auto fnLinePose = [&](double _dDistance) {
        StagePath_SPose oPose;
        if (vecLine.size() < 2)
            return StagePath_fnAdvance(oPose, _dDistance, 0.0, true);
        const Scene_CPoint3& roOrigin = vecLine.front();
        double dLeft = _dDistance;
        for (std::size_t i = 1; i < vecLine.size(); ++i)
        {
            const Scene_CPoint3 oLeg = vecLine[i] - vecLine[i - 1];
            const double dLength = oLeg.Length() * dScale;
            oPose.m_dHeading = std::atan2(oLeg.y, oLeg.x);
            oPose.m_dX = (vecLine[i - 1].x - roOrigin.x) * dScale;
            oPose.m_dY = (vecLine[i - 1].y - roOrigin.y) * dScale;
            // Before the start (the run-in) the first leg goes back; after the end the last goes on.
            if (dLeft <= dLength || i + 1 == vecLine.size())
                return StagePath_fnAdvance(oPose, dLeft, 0.0, true);
            dLeft -= dLength;
        }
        return oPose;
    };
    const bool bProfile = _roStage.fnGetNumProfilePoints() >= 2;
    _roStage.fnSetSpline(StagePath_fnSample(fRunIn + fLap * static_cast<float>(iLaps) + _fRunOut, _fWidth, [&](double _dAt, StagePath_SPose& _roPose, double& _rdZ) {
        // Negative on the run-in: if that is 30 long, path distance 0 gives -30.
        const double dRoute = _dAt - fRunIn;
        // Each lap runs the same line again.
        const double dOnLap = fLap > 0.0f && dRoute > fLap ? std::fmod(dRoute, static_cast<double>(fLap)) : dRoute;
        _roPose = fnLinePose(dOnLap);
        // The altitude is looked up by the distance over all laps, and the clamp gives the run-in
        // the altitude of the start. With fewer than two profile points it stays 0.
        float fHorizontal = 0.0f;
        float fAltitude = 0.0f;
        // Past the finish the road keeps the finish's altitude.
        if (bProfile)
            _roStage.fnGetProfileAltitude(static_cast<float>(std::clamp(dRoute, 0.0, static_cast<double>(fLap) * iLaps)),
                                          fHorizontal, fAltitude);
        _rdZ = fAltitude;
    }));
    // Computed from the profile distance, so a sprint found in both lists is not moved twice.
    for (const Scene_TPointer<CStageSprint>& rpoSprint : _roStage.fnGetSprints())
        rpoSprint->fnSetSplineDistance(rpoSprint->fnGetProfileDistance() + fRunIn);
    for (const Scene_TPointer<CStageSprint>& rpoSprint : _roStage.fnGetProfileSprints())
        rpoSprint->fnSetSplineDistance(rpoSprint->fnGetProfileDistance() + fRunIn);
    _roStage.fnSetPavementSections3D(StagePath_fnShift(_roStage.fnGetPavementSections(), fRunIn));
    _roStage.fnSetPlaceSections3D(StagePath_fnShift(_roStage.fnGetPlaceSections(), fRunIn));
    std::vector<float> vecCameras;
    for (const float fCamera : _roStage.fnGetProfileCameras())
        vecCameras.push_back(fCamera + fRunIn);
    _roStage.fnSetCameras3D(std::move(vecCameras));
    _roStage.fnSetSceneBuilt(true);
}
