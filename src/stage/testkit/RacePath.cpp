// Synthetic race paths laid into stage objects.
#include "stage/testkit/RacePath.h"

#include "stage/RoadNetwork.h"
#include "stage/StageXml.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Samples of a race path lie this far apart.
constexpr float g_fSampleSpacing = 2.0f;
// Race-path units per kilometre and per metre; altitude units per metre.
constexpr float g_fUnitsPerKilometre = 100.0f;
constexpr double g_dMetresPerUnit = 10.0;
constexpr float g_fAltitudeUnitsPerMetre = 0.2f;

struct SPose
{
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dHeading = 0.0;
};

// The left normal of a heading.
void fnLeftNormal(double _dHeading, double& _rdX, double& _rdY)
{
    _rdX = -std::sin(_dHeading);
    _rdY = std::cos(_dHeading);
}

SPose fnAdvance(SPose _oPose, double _dLength, double _dRadius, bool _bLeft)
{
    if (_dRadius <= 0.0)
    {
        _oPose.m_dX += std::cos(_oPose.m_dHeading) * _dLength;
        _oPose.m_dY += std::sin(_oPose.m_dHeading) * _dLength;
        return _oPose;
    }
    const double dSide = _bLeft ? 1.0 : -1.0;
    double dNx = 0.0, dNy = 0.0;
    fnLeftNormal(_oPose.m_dHeading, dNx, dNy);
    const double dCx = _oPose.m_dX + dSide * _dRadius * dNx;
    const double dCy = _oPose.m_dY + dSide * _dRadius * dNy;
    _oPose.m_dHeading += dSide * _dLength / _dRadius;
    fnLeftNormal(_oPose.m_dHeading, dNx, dNy);
    _oPose.m_dX = dCx - dSide * _dRadius * dNx;
    _oPose.m_dY = dCy - dSide * _dRadius * dNy;
    return _oPose;
}

// The route's centre line at a distance along the whole path.
SPose fnRoutePose(const CTestRoute& _roRoute, double _dDistance)
{
    SPose oPose;
    double dLeft = _dDistance;
    for (const CTestRouteLeg& roLeg : _roRoute.m_vecLegs)
    {
        const double dLength = std::min(dLeft, static_cast<double>(roLeg.m_fLength));
        oPose = fnAdvance(oPose, dLength, roLeg.m_fRadius, roLeg.m_bLeft);
        dLeft -= dLength;
        if (dLeft <= 0.0)
            return oPose;
    }
    return fnAdvance(oPose, dLeft, 0.0, true);
}

// The route's altitude in metres at a route distance (the start altitude before the start).
double fnRouteMetres(const CTestRoute& _roRoute, double _dDistance)
{
    double dMetres = _roRoute.m_fStartAltitude;
    double dLeft = std::max(_dDistance, 0.0);
    for (const CTestRouteSlope& roSlope : _roRoute.m_vecSlopes)
    {
        const double dLength = std::min(dLeft, static_cast<double>(roSlope.m_fLength));
        dMetres += dLength * g_dMetresPerUnit * roSlope.m_fGradient;
        dLeft -= dLength;
        if (dLeft <= 0.0)
            break;
    }
    return dMetres;
}

// The pairs of a path of that length, 2 units apart, the first and the last twice.
std::vector<CSplineSample> fnSamplePath(float _fPathLength, float _fWidth,
                                        const std::function<void(double, SPose&, double&)>& _fnAt)
{
    const int iLast = std::max(0, static_cast<int>(std::lround(_fPathLength / g_fSampleSpacing)));
    std::vector<CSplineSample> vecPath;
    vecPath.reserve(static_cast<std::size_t>(iLast) + 3);
    for (int k = 0; k <= iLast; ++k)
    {
        SPose oPose;
        double dZ = 0.0;
        _fnAt(static_cast<double>(k) * g_fSampleSpacing, oPose, dZ);
        double dNx = 0.0, dNy = 0.0;
        fnLeftNormal(oPose.m_dHeading, dNx, dNy);
        const double dHalf = _fWidth / 2.0;
        const CSplineSample oSample{
            {static_cast<float>(oPose.m_dX + dNx * dHalf), static_cast<float>(oPose.m_dY + dNy * dHalf), static_cast<float>(dZ)},
            {static_cast<float>(oPose.m_dX - dNx * dHalf), static_cast<float>(oPose.m_dY - dNy * dHalf), static_cast<float>(dZ)}};
        vecPath.push_back(oSample);
    }
    vecPath.insert(vecPath.begin(), vecPath.front());
    vecPath.push_back(vecPath.back());
    return vecPath;
}

// The profile, marks and start monument of a route as a stage description.
std::string fnRouteDescription(const CTestRoute& _roRoute)
{
    // Every place where the profile changes: the ends of the slopes and the marks.
    std::set<float> setBreaks = {0.0f, _roRoute.m_fLength};
    float fSlopeEnd = 0.0f;
    for (const CTestRouteSlope& roSlope : _roRoute.m_vecSlopes)
        setBreaks.insert(std::min(fSlopeEnd += roSlope.m_fLength, _roRoute.m_fLength));
    for (const CStageSection& roCobbles : _roRoute.m_vecCobbles)
        setBreaks.insert({roCobbles.first, roCobbles.second});
    for (const CTestRouteMark& roMark : _roRoute.m_vecSprints)
        setBreaks.insert(roMark.m_fDistance);
    for (const CTestRouteMark& roMark : _roRoute.m_vecSounds)
        setBreaks.insert(roMark.m_fDistance);

    std::ostringstream oText;
    oText << "<stage><profile><start altitude=\"" << StageXml_fnFloatToText(_roRoute.m_fStartAltitude) << "\" itt=\""
          << (_roRoute.m_bIndividualTimeTrial ? 1 : 0) << "\"/>";
    float fPrevious = 0.0f;
    for (const float fBreak : setBreaks)
    {
        if (fBreak > fPrevious && fBreak <= _roRoute.m_fLength)
        {
            // Sections begin and end at every change of gradient: the rise over the section gives it.
            const double dRise = fnRouteMetres(_roRoute, fBreak) - fnRouteMetres(_roRoute, fPrevious);
            const double dGradient = dRise / ((fBreak - fPrevious) * g_dMetresPerUnit);
            oText << "<section length=\"" << StageXml_fnFloatToText((fBreak - fPrevious) / g_fUnitsPerKilometre) << "\" slope=\""
                  << StageXml_fnFloatToText(static_cast<float>(dGradient * 100.0)) << "\"/>";
            fPrevious = fBreak;
        }
        for (const CStageSection& roCobbles : _roRoute.m_vecCobbles)
            if (roCobbles.second == fBreak)
                oText << "<pavement_end/>";
        for (const CTestRouteMark& roSprint : _roRoute.m_vecSprints)
            if (roSprint.m_fDistance == fBreak)
                oText << "<sprint type=\"" << roSprint.m_strType << "\" name=\"" << roSprint.m_strName << "\"/>";
        for (const CTestRouteMark& roSound : _roRoute.m_vecSounds)
            if (roSound.m_fDistance == fBreak)
                oText << "<sound type=\"" << roSound.m_strType << "\" file=\"" << roSound.m_strName << "\"/>";
        for (const CStageSection& roCobbles : _roRoute.m_vecCobbles)
            if (roCobbles.first == fBreak)
                oText << "<pavement_begin/>";
    }
    // Two waypoints and a road whose first point carries the start monument.
    oText << "</profile><top><point x=\"0\" y=\"0\"/><point x=\"" << StageXml_fnFloatToText(_roRoute.m_fLength)
          << "\" y=\"0\"/></top><roads><road><point x=\"0\" y=\"0\" ID=\"1\" waypoint=\"1\" monument=\"" << _roRoute.m_iStartMonument
          << "\"/><point x=\"" << StageXml_fnFloatToText(_roRoute.m_fLength) << "\" y=\"0\" ID=\"2\" waypoint=\"2\"/></road></roads></stage>";
    return oText.str();
}

// Where the race path starts before the start line: the start monument's run-in.
float fnRunIn(const CStageData& _roStage)
{
    return _roStage.fnGetStartMonument() != 0 ? _roStage.fnGetStartMonumentLength() : _roStage.fnGetStartLengthWithoutMonument();
}

std::vector<CStageSection> fnShifted(const std::vector<CStageSection>& _vecSections, float _fShift)
{
    std::vector<CStageSection> vecShifted;
    for (const CStageSection& roSection : _vecSections)
        vecShifted.emplace_back(roSection.first + _fShift, roSection.second + _fShift);
    return vecShifted;
}

} // namespace

Scene_TPointer<CStageData> StageTestkit_fnBuildStage(const CTestRoute& _roRoute)
{
    Scene_TPointer<CStageData> spStage = new CStageData();
    spStage->fnLoadXmlText(fnRouteDescription(_roRoute).c_str(), "synthetic route");
    for (const Scene_TPointer<CRoad>& rpoRoad : spStage->fnGetRoadNetwork()->fnGetRoads())
        spStage->fnLinkMonuments(*rpoRoad);
    // A route without sprint makes a stage without sprint, not one with the finish a file gets.
    if (_roRoute.m_vecSprints.empty())
        spStage->fnSetSprints({}, {});

    const float fRunIn = fnRunIn(*spStage);
    spStage->fnSetSpline(fnSamplePath(fRunIn + _roRoute.m_fLength, _roRoute.m_fWidth, [&](double _dAt, SPose& _roPose, double& _rdZ) {
        _roPose = fnRoutePose(_roRoute, _dAt);
        _rdZ = fnRouteMetres(_roRoute, _dAt - fRunIn) * g_fAltitudeUnitsPerMetre;
    }));
    for (const Scene_TPointer<CStageSprint>& rpoSprint : spStage->fnGetSprints())
        rpoSprint->fnSetSplineDistance(rpoSprint->fnGetProfileDistance() + fRunIn);
    for (const Scene_TPointer<CStageSprint>& rpoSprint : spStage->fnGetProfileSprints())
        rpoSprint->fnSetSplineDistance(rpoSprint->fnGetProfileDistance() + fRunIn);
    spStage->fnSetPavementSections3D(fnShifted(_roRoute.m_vecCobbles, fRunIn));

    // Roundabouts: their ranges in race-path indices (the first pair is doubled), and their paths.
    const int iRunInSamples = static_cast<int>(std::lround(fRunIn / g_fSampleSpacing));
    std::vector<std::vector<CSplineSample>> vecRoundabouts;
    std::vector<std::pair<int, int>> vecRanges;
    for (const CTestRouteRoundabout& roRoundabout : _roRoute.m_vecRoundabouts)
    {
        const int iFirst = roRoundabout.m_iFirst + iRunInSamples + 1;
        const int iLast = roRoundabout.m_iLast + iRunInSamples + 1;
        vecRanges.emplace_back(iFirst, iLast);
        std::vector<CSplineSample> vecPath;
        for (int i = iFirst; i <= iLast && static_cast<std::size_t>(i) < spStage->fnGetSpline().size(); ++i)
        {
            CSplineSample oSample = spStage->fnGetSpline()[static_cast<std::size_t>(i)];
            const Scene_CPoint3 oRightward = (oSample.m_oRight - oSample.m_oLeft).UnitVector() * roRoundabout.m_fOffset;
            oSample.m_oLeft += oRightward;
            oSample.m_oRight += oRightward;
            vecPath.push_back(oSample);
        }
        if (!vecPath.empty())
        {
            vecPath.insert(vecPath.begin(), vecPath.front());
            vecPath.push_back(vecPath.back());
        }
        vecRoundabouts.push_back(std::move(vecPath));
    }
    spStage->fnSetRoundaboutSplines(std::move(vecRoundabouts));
    spStage->fnSetRoundaboutRanges(std::move(vecRanges));
    spStage->fnSetSceneBuilt(true);
    return spStage;
}

void StageTestkit_fnLayRacePath(CStageData& _roStage, float _fWidth)
{
    for (const Scene_TPointer<CRoad>& rpoRoad : _roStage.fnGetRoadNetwork()->fnGetRoads())
        _roStage.fnLinkMonuments(*rpoRoad);
    const float fRunIn = fnRunIn(_roStage);
    const float fLap = _roStage.GetProfileLength();
    const int iLaps = _roStage.fnIsCircuit() ? _roStage.fnGetNumLaps() : 1;

    // The waypoint polyline (closed for a circuit), scaled to one lap of the profile.
    std::vector<Scene_CPoint3> vecLine;
    for (const Scene_TPointer<CWaypoint>& rpoWaypoint : _roStage.fnGetWaypoints())
        vecLine.push_back(rpoWaypoint->fnGetPosition());
    if (_roStage.fnIsCircuit() && vecLine.size() > 1)
        vecLine.push_back(vecLine.front());
    const float fLineLength = _roStage.fnGetWaypointsLength();
    const double dScale = fLineLength > 0.0f && fLap > 0.0f ? static_cast<double>(fLap) / fLineLength : 1.0;
    auto fnLinePose = [&](double _dDistance) {
        SPose oPose;
        if (vecLine.size() < 2)
            return fnAdvance(oPose, _dDistance, 0.0, true);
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
                return fnAdvance(oPose, dLeft, 0.0, true);
            dLeft -= dLength;
        }
        return oPose;
    };
    const bool bProfile = _roStage.fnGetNumProfilePoints() >= 2;
    _roStage.fnSetSpline(fnSamplePath(fRunIn + fLap * static_cast<float>(iLaps), _fWidth, [&](double _dAt, SPose& _roPose, double& _rdZ) {
        const double dRoute = _dAt - fRunIn;
        // Each lap runs the same line again.
        const double dOnLap = fLap > 0.0f && dRoute > fLap ? std::fmod(dRoute, static_cast<double>(fLap)) : dRoute;
        _roPose = fnLinePose(dOnLap);
        float fHorizontal = 0.0f;
        float fAltitude = 0.0f;
        if (bProfile)
            _roStage.fnGetProfileAltitude(static_cast<float>(std::max(dRoute, 0.0)), fHorizontal, fAltitude);
        _rdZ = fAltitude;
    }));
    for (const Scene_TPointer<CStageSprint>& rpoSprint : _roStage.fnGetSprints())
        rpoSprint->fnSetSplineDistance(rpoSprint->fnGetProfileDistance() + fRunIn);
    for (const Scene_TPointer<CStageSprint>& rpoSprint : _roStage.fnGetProfileSprints())
        rpoSprint->fnSetSplineDistance(rpoSprint->fnGetProfileDistance() + fRunIn);
    _roStage.fnSetPavementSections3D(fnShifted(_roStage.fnGetPavementSections(), fRunIn));
    _roStage.fnSetPlaceSections3D(fnShifted(_roStage.fnGetPlaceSections(), fRunIn));
    std::vector<float> vecCameras;
    for (const float fCamera : _roStage.fnGetProfileCameras())
        vecCameras.push_back(fCamera + fRunIn);
    _roStage.fnSetCameras3D(std::move(vecCameras));
    _roStage.fnSetSceneBuilt(true);
}
