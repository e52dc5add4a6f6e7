// Synthetic race paths laid into stage objects (the stage lays a loaded one: stage/StagePath.h).
#include "stage/testkit/RacePath.h"

#include "stage/RoadNetwork.h"
#include "stage/StagePath.h"
#include "stage/StageXml.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Race-path units per kilometre and per metre; altitude units per metre.
constexpr float g_fUnitsPerKilometre = 100.0f;
constexpr double g_dMetresPerUnit = 10.0;
constexpr float g_fAltitudeUnitsPerMetre = 0.2f;

// The route's centre line at a distance along the whole path.
StagePath_SPose fnRoutePose(const CTestRoute& _roRoute, double _dDistance)
{
    StagePath_SPose oPose;
    double dLeft = _dDistance;
    for (const CTestRouteLeg& roLeg : _roRoute.m_vecLegs)
    {
        const double dLength = std::min(dLeft, static_cast<double>(roLeg.m_fLength));
        oPose = StagePath_fnAdvance(oPose, dLength, roLeg.m_fRadius, roLeg.m_bLeft);
        dLeft -= dLength;
        if (dLeft <= 0.0)
            return oPose;
    }
    return StagePath_fnAdvance(oPose, dLeft, 0.0, true);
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
    // Two waypoints and a road whose end points carry the start and finish monuments.
    oText << "</profile><top><point x=\"0\" y=\"0\"/><point x=\"" << StageXml_fnFloatToText(_roRoute.m_fLength)
          << "\" y=\"0\"/></top><roads><road><point x=\"0\" y=\"0\" ID=\"1\" waypoint=\"1\" monument=\"" << _roRoute.m_iStartMonument
          << "\"/><point x=\"" << StageXml_fnFloatToText(_roRoute.m_fLength) << "\" y=\"0\" ID=\"2\" waypoint=\"2\" monument=\"" << _roRoute.m_iFinishMonument
          << "\"/></road></roads></stage>";
    return oText.str();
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

    const float fRunIn = StagePath_fnGetRunIn(*spStage);
    spStage->fnSetSpline(StagePath_fnSample(fRunIn + _roRoute.m_fLength, _roRoute.m_fWidth, [&](double _dAt, StagePath_SPose& _roPose, double& _rdZ) {
        _roPose = fnRoutePose(_roRoute, _dAt);
        _rdZ = fnRouteMetres(_roRoute, _dAt - fRunIn) * g_fAltitudeUnitsPerMetre;
    }));
    for (const Scene_TPointer<CStageSprint>& rpoSprint : spStage->fnGetSprints())
        rpoSprint->fnSetSplineDistance(rpoSprint->fnGetProfileDistance() + fRunIn);
    for (const Scene_TPointer<CStageSprint>& rpoSprint : spStage->fnGetProfileSprints())
        rpoSprint->fnSetSplineDistance(rpoSprint->fnGetProfileDistance() + fRunIn);
    spStage->fnSetPavementSections3D(StagePath_fnShift(_roRoute.m_vecCobbles, fRunIn));

    // Roundabouts: their ranges in race-path indices (the first pair is doubled), and their paths.
    const int iRunInSamples = static_cast<int>(std::lround(fRunIn / STAGEPATH_SAMPLE_SPACING));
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
