// What the race, the quick simulation, the game and the scripts ask of a stage: its profile,
// waypoints, sprints, places, cameras, cobbles, the frame of its race path, weather and lights.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/RoadItem.h"
#include "stage/RoadPoint.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <clocale>
#include <string>

namespace {

// The weather that follows each one when the race client steps through them.
const std::pair<const char*, const char*> g_aoNextWeather[] = {
    {"verygood", "good"}, {"good", "bad"}, {"bad", "verybad"}, {"verybad", "snow"}, {"snow", "fog"}, {"fog", "verygood"},
};
// Any name missing from this list counts as good weather in fnIsGoodWeather, so a new bad weather
// has to be added here as well as to the table of steps above.
const char* const g_aszBadWeather[] = {"bad", "verybad", "snow", "fog"};


} // namespace

// The entries are running distances from the start, so the last one is the whole length. Callers
// here multiply it by the laps or subtract it lap by lap: it covers one lap of a circuit.
float CStageData::GetProfileLength() const { return m_vecProfileLength.empty() ? 0.0f : m_vecProfileLength.back(); }

float CStageData::fnGetProfileLengthWithMonument() const
{
    // A monument end of exactly 0 means none was set. The fallback is the drawn profile times the
    // laps, so a lap of 1000 ridden 3 times gives 3000.
    return m_fLastSectionMonumentEnd != 0.0f ? m_fLastSectionMonumentEnd : GetProfileLength() * static_cast<float>(m_iNumLaps);
}

// The distance is first brought back into a single lap, then the section that holds it is searched
// and its two end points are blended. _pfSlope may be null when the caller needs no slope.
void CStageData::fnGetProfileAltitude(float _fDistance, float& _rfHorizontal, float& _rfAltitude, float* _pfSlope) const
{
    if (!VZ_CHECK(m_vecProfileLength.size()>=2, "problem with profile"))
    {
        _rfHorizontal = 0.0f;
        _rfAltitude = 0.0f;
        if (_pfSlope != nullptr)
            *_pfSlope = 0.0f;
        return;
    }
    const float fLap = GetProfileLength();
    float x = _fDistance;
    // At most m_iNumLaps - 1 laps are taken off, so a distance past the race stays past the
    // profile's end. With laps of 1000 and 3 of them, 2500 becomes 1500, then 500. The 0.01
    // tolerance keeps a distance of exactly one lap at the lap's end instead of turning it into 0.
    if (m_bCircuit)
        for (int iLap = 1; iLap < m_iNumLaps && !(fLap > x - 0.01f); ++iLap)
            x -= fLap;
    VZ_ASSERT(fLap > x - 0.1f, Basic_fnFormat("problem with profile %f:%f", x, fLap));

    // The search starts at 1 so that i - 1 is valid, and stops at the last point even if x lies
    // beyond it. An x before the first point stays in the first section, whose line is then
    // extended backwards.
    std::size_t i = 1;
    while (i < m_vecProfileLength.size() - 1 && x > m_vecProfileLength[i])
        ++i;
    const Scene_CPoint3& roFrom = m_vecProfilePoint[i - 1];
    const Scene_CPoint3& roTo = m_vecProfilePoint[i];
    const float dl = m_vecProfileLength[i] - m_vecProfileLength[i - 1];
    const float dz = roTo.z - roFrom.z;
    // The search leaves x above entry i only when i is the last point, so this is true just for a
    // distance past the end.
    if (x > m_vecProfileLength[i])
    {
        // Beyond the profile: its end.
        _rfHorizontal = roTo.y;
        _rfAltitude = roTo.z;
    }
    else
    {
        // A section of no length is its end point.
        const float t = dl != 0.0f ? (x - m_vecProfileLength[i - 1]) / dl : 1.0f;
        _rfHorizontal = t * roTo.y + (1.0f - t) * roFrom.y;
        _rfAltitude = t * roTo.z + (1.0f - t) * roFrom.z;
    }
    // The section's length is treated as measured along the road, the hypotenuse, so the
    // horizontal run comes from Pythagoras. A section 5 long that climbs 3 has a run of 4 and a
    // slope of 0.75. Past the end, the slope is still that of the last section.
    if (_pfSlope != nullptr)
    {
        // A drawn section steeper than its length (only a circuit's closing section can be)
        // has no finite slope.
        const float fRun = dl * dl - dz * dz;
        *_pfSlope = fRun > 0.0f ? dz / std::sqrt(fRun) : 0.0f;
    }
}

// On a bad index the outputs keep what the caller had in them, unlike fnGetWaypointPosition, which
// zeroes them first.
bool CStageData::fnGetProfilePoint(int _iIndex, float& _rfHorizontal, float& _rfAltitude) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < fnGetNumProfilePoints(), "index too large"))
        return false;
    _rfHorizontal = m_vecProfilePoint[static_cast<std::size_t>(_iIndex)].y;
    _rfAltitude = m_vecProfilePoint[static_cast<std::size_t>(_iIndex)].z;
    return true;
}

bool CStageData::fnGetWaypointPosition(int i, float& _rfX, float& _rfY) const
{
    // Zeroed before the check, so that a bad index still gives defined coordinates.
    _rfX = 0.0f;
    _rfY = 0.0f;
    if (!VZ_CHECK(i >= 0 && static_cast<std::size_t>(i)<m_vecWaypoints.size(), "index too large"))
        return false;
    _rfX = m_vecWaypoints[static_cast<std::size_t>(i)]->fnGetPosition().x;
    _rfY = m_vecWaypoints[static_cast<std::size_t>(i)]->fnGetPosition().y;
    return true;
}

void CStageData::fnSetWaypointPosition(int i, float _fX, float _fY)
{
    // The waypoint's height is reset to 0 with each move; a bad index changes nothing.
    if (VZ_CHECK(i >= 0 && static_cast<std::size_t>(i)<m_vecWaypoints.size(), "index too large"))
        m_vecWaypoints[static_cast<std::size_t>(i)]->fnSetPosition({_fX, _fY, 0.0f});
}

float CStageData::fnGetWaypointsLength() const
{
    float fLength = 0.0f;
    for (std::size_t i = 1; i < m_vecWaypoints.size(); ++i)
        fLength += (m_vecWaypoints[i]->fnGetPosition() - m_vecWaypoints[i - 1]->fnGetPosition()).Length();
    // A circuit also counts the way from the last waypoint back to the first. With a single
    // waypoint there is no such way, and the length stays 0.
    if (m_bCircuit && m_vecWaypoints.size() > 1)
        fLength += (m_vecWaypoints.front()->fnGetPosition() - m_vecWaypoints.back()->fnGetPosition()).Length();
    return fLength;
}

int CStageData::fnGetIndexFromID(int _iWaypointID) const
{
    for (std::size_t i = 0; i < m_vecWaypoints.size(); ++i)
        if (m_vecWaypoints[i]->fnGetID() == _iWaypointID)
            return static_cast<int>(i);
    // An unknown ID is reported but yields 0, which is also the index of the first waypoint, so
    // the result alone does not tell a caller that the search failed.
    VZ_REPORT("0", Basic_fnFormat("can not find ID:%d", _iWaypointID));
    return 0;
}

// Positions are appended in waypoint order; what the vector already holds is kept.
void CStageData::fnGetCheckpointPositions(std::vector<Scene_CPoint3>& _rvecPositions) const
{
    for (const Scene_TPointer<CWaypoint>& rpoWaypoint : m_vecWaypoints)
        if (rpoWaypoint->fnIsCheckpoint())
            _rvecPositions.push_back(rpoWaypoint->fnGetPosition());
}

CRoadPoint* CStageData::fnFindRoadPointOfWaypoint(int _iWaypointID) const
{
    // The search runs over the program-wide registry of road points rather than this stage's road
    // network, and the first match in the map's order wins. Empty entries are skipped.
    for (const auto& [iID, poItem] : CIDManager_fnGetRegistry(CIDManager_eRoadPoints).fnGetMap())
    {
        CRoadPoint* poPoint = static_cast<CRoadPoint*>(poItem);
        if (poPoint != nullptr && poPoint->fnGetWaypointID() == _iWaypointID)
            return poPoint;
    }
    return nullptr;
}

bool CStageData::fnGetPlace(int _iIndex, std::string& _rstrName, float& _rfBegin, float& _rfLength, float& _rfSlope) const
{
    const std::size_t i = static_cast<std::size_t>(_iIndex);
    // Names, sections and slopes are parallel lists, so the index has to fit all three. On a
    // circuit fnShiftDistances repeats them together for each lap, and the index then counts
    // places over all laps. Outputs are untouched on failure.
    if (!VZ_CHECK(_iIndex >= 0 && i < m_vecPlaceName.size() && i < m_vecPlaceSection3D.size() && i < m_vecPlaceSlope.size(),
                  "place index not valid"))
        return false;
    _rstrName = m_vecPlaceName[i];
    _rfBegin = m_vecPlaceSection3D[i].first;
    _rfLength = m_vecPlaceSection3D[i].second - m_vecPlaceSection3D[i].first;
    _rfSlope = m_vecPlaceSlope[i];
    return true;
}

bool CStageData::fnGetPlaceNameAt(float _fDistance, std::string& _rstrName) const
{
    // Both ends belong to a place, so where two places share an end the earlier entry gives the
    // name. Outside all places the name is cleared, so no old one remains.
    for (std::size_t i = 0; i < m_vecPlaceSection3D.size() && i < m_vecPlaceName.size(); ++i)
        if (m_vecPlaceSection3D[i].first <= _fDistance && _fDistance <= m_vecPlaceSection3D[i].second)
        {
            _rstrName = m_vecPlaceName[i];
            return true;
        }
    _rstrName.clear();
    return false;
}

const std::vector<CStageSection>& CStageData::fnGetPlaceSections3D() const
{
    // Sections entered along the profile but none along the race path mean that the path has not
    // been worked out yet.
    VZ_ASSERT(m_vecPlaceSection.size()==0 || m_vecPlaceSection3D.size()!=0, "stage not computed ?");
    return m_vecPlaceSection3D;
}

float CStageData::fnGetProfileCamera(int _iIndex) const
{
    // The 0 returned for a bad index is also a possible camera distance, so callers should stay
    // below fnGetNumProfileCameras.
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < fnGetNumProfileCameras(), "index too large"))
        return 0.0f;
    return m_vecProfileCamera[static_cast<std::size_t>(_iIndex)];
}

float CStageData::fnGetCamera3D(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && static_cast<std::size_t>(_iIndex) < m_vecCamera3D.size(), "index too large"))
        return 0.0f;
    return m_vecCamera3D[static_cast<std::size_t>(_iIndex)];
}

const std::vector<float>& CStageData::fnGetCameras3D() const
{
    VZ_ASSERT(m_vecProfileCamera.size()==0 || m_vecCamera3D.size()!=0, "stage not computed ?");
    return m_vecCamera3D;
}

const std::vector<CStageSection>& CStageData::fnGetPavementSections3D() const
{
    VZ_ASSERT(m_vecPavementSection.size()==0 || m_vecPavementSection3D.size()!=0, "stage not computed ?");
    return m_vecPavementSection3D;
}

bool CStageData::fnIsInCoveredSection(float _fDistance) const
{
    // Both ends of a span count as covered, and overlapping spans do no harm since the first hit
    // decides.
    for (const CStageSection& roSpan : m_vecCoveredSection3D)
        if (roSpan.first <= _fDistance && _fDistance <= roSpan.second)
            return true;
    return false;
}

namespace
{

// 0 inside one of the spans, else the distance to the nearest span end; the largest float
// without spans.
float fnGetDistanceToSpans(const std::vector<CStageSection>& _roSpans, float _fDistance)
{
    float fNearest = FLT_MAX;
    for (const CStageSection& roSpan : _roSpans)
    {
        // The strict comparison leaves the ends to the line below, which gives 0 there as well.
        // For a span from 100 to 200, a distance of 150 gives 0 and 250 gives 50.
        if (roSpan.first < _fDistance && _fDistance < roSpan.second)
            return 0.0f;
        fNearest = std::min({fNearest, std::fabs(_fDistance - roSpan.first), std::fabs(_fDistance - roSpan.second)});
    }
    return fNearest;
}

} // namespace

float CStageData::fnGetDistanceToCoveredSection(float _fDistance) const
{
    return fnGetDistanceToSpans(m_vecCoveredSection3D, _fDistance);
}

float CStageData::fnGetDistanceToPavement(float _fDistance) const
{
    return fnGetDistanceToSpans(m_vecPavementSection3D, _fDistance);
}

// The spline getters that read a sample go through this check first and return a fixed fallback
// when it fails, so a bad index is reported and never read.
bool CStageData::m_fn_bCheckSplineIndex(int _iSplineIndex) const
{
    return VZ_CHECK(_iSplineIndex>=0&&_iSplineIndex<static_cast<int>(m_vecSpline.size()), "Bad index in spline");
}

Scene_CPoint3 CStageData::fnGetSplineBorderPoint(int _iSplineIndex) const
{
    if (!m_fn_bCheckSplineIndex(_iSplineIndex))
        return {};
    // The left edge is the origin of the sample's frame in fnWorldToSpline and fnSplineToWorld.
    return m_vecSpline[static_cast<std::size_t>(_iSplineIndex)].m_oLeft;
}

Scene_CPoint3 CStageData::fnGetSplineAcross(int _iSplineIndex) const
{
    if (!m_fn_bCheckSplineIndex(_iSplineIndex))
        return {0.0f, 1.0f, 0.0f};
    const CSplineSample& roSample = m_vecSpline[static_cast<std::size_t>(_iSplineIndex)];
    // Points from the right edge to the left one, at length 1. The fallback for a bad index is the
    // y axis, which keeps the axes built from it usable.
    return (roSample.m_oLeft - roSample.m_oRight).UnitVector();
}

// Up is vertical at every sample, so the frame does not lean with a tilted road.
Scene_CPoint3 CStageData::fnGetSplineUp(int /*_iSplineIndex*/) const { return {0.0f, 0.0f, 1.0f}; }

Scene_CPoint3 CStageData::fnGetSplineAlong(int _iSplineIndex) const
{
    // Across times up gives the direction of travel: with across along +y and up along +z it is
    // +x. A tilted across vector makes the product shorter than 1, hence the second normalisation.
    return fnGetSplineAcross(_iSplineIndex).Cross(fnGetSplineUp(_iSplineIndex)).UnitVector();
}

// This is the height part of a unit vector, the sine of the angle and not rise over run: a left
// edge that rises 3 over 4 horizontally gives 0.6, where fnGetProfileAltitude would give 0.75. The
// last sample has no successor and gives 0.
float CStageData::fnGetSplineSlope(int _iSplineIndex) const
{
    if (!m_fn_bCheckSplineIndex(_iSplineIndex) || static_cast<std::size_t>(_iSplineIndex) + 1 >= m_vecSpline.size())
        return 0.0f;
    const std::size_t i = static_cast<std::size_t>(_iSplineIndex);
    return (m_vecSpline[i + 1].m_oLeft - m_vecSpline[i].m_oLeft).UnitVector().z;
}

Scene_CPoint3 CStageData::fnWorldToSpline(int _iSplineIndex, const Scene_CPoint3& _roWorld) const
{
    if (!m_fn_bCheckSplineIndex(_iSplineIndex))
        return {};
    const Scene_CPoint3 oOffset = _roWorld - fnGetSplineBorderPoint(_iSplineIndex);
    // The result holds the offset across in x, along in y and up in z. Each is a projection on an
    // axis of length 1, so fnSplineToWorld is the exact inverse as long as both edges of the
    // sample are equally high.
    return {oOffset.Dot(fnGetSplineAcross(_iSplineIndex)), oOffset.Dot(fnGetSplineAlong(_iSplineIndex)),
            oOffset.Dot(fnGetSplineUp(_iSplineIndex))};
}

Scene_CPoint3 CStageData::fnSplineToWorld(int _iSplineIndex, const Scene_CPoint3& _roSpline) const
{
    if (!m_fn_bCheckSplineIndex(_iSplineIndex))
        return {};
    // The components must be in the order fnWorldToSpline writes them: across, along, up.
    return fnGetSplineBorderPoint(_iSplineIndex) + fnGetSplineAcross(_iSplineIndex) * _roSpline.x +
           fnGetSplineAlong(_iSplineIndex) * _roSpline.y + fnGetSplineUp(_iSplineIndex) * _roSpline.z;
}

Scene_CPoint3 CStageData::fnGetSplineOffsetPoint(int _iSplineIndex, const Scene_CPoint3& _roOffset) const
{
    if (!m_fn_bCheckSplineIndex(_iSplineIndex))
        return {};
    const CSplineSample& roSample = m_vecSpline[static_cast<std::size_t>(_iSplineIndex)];
    // Starts from the middle between the two edges, whereas fnSplineToWorld starts from the left
    // edge.
    return (roSample.m_oLeft + roSample.m_oRight) * 0.5f + fnGetSplineAlong(_iSplineIndex) * _roOffset.y +
           fnGetSplineUp(_iSplineIndex) * _roOffset.z;
}

namespace {

// The coefficients of every segment of a path of samples; the path's length.
void fnCoefficients(const std::vector<CSplineSample>& _vecPath, std::vector<CSplineSample>& _rvecC0,
                    std::vector<CSplineSample>& _rvecC1, std::vector<CSplineSample>& _rvecC2, float& _rfLength)
{
    const std::size_t uiNumPairs = _vecPath.size();
    // The length counts 2 units for each gap between the samples as they were before fnDoubleEnds
    // copied both ends. A route of 5 samples is stored as 7, which gives 5 segments and a length
    // of 8. Fewer than 3 samples give no segment and the length 0; the test also keeps the
    // unsigned subtraction from wrapping.
    _rfLength = uiNumPairs >= 3 ? 2.0f * static_cast<float>(uiNumPairs - 3) : 0.0f;
    for (std::size_t k = 0; k + 2 < uiNumPairs; ++k)
    {
        const CSplineSample& roP0 = _vecPath[k];
        const CSplineSample& roP1 = _vecPath[k + 1];
        const CSplineSample& roP2 = _vecPath[k + 2];
        // Each three samples in a row make one quadratic B-spline segment, c0 + c1 t + c2 t² for t
        // from 0 to 1. It runs from the middle of the first two samples to the middle of the last
        // two, so neighbouring segments meet without a kink. The curve passes near the samples
        // rather than through them.
        _rvecC0.push_back({(roP0.m_oLeft + roP1.m_oLeft) * 0.5f, (roP0.m_oRight + roP1.m_oRight) * 0.5f});
        _rvecC1.push_back({roP1.m_oLeft - roP0.m_oLeft, roP1.m_oRight - roP0.m_oRight});
        _rvecC2.push_back({(roP0.m_oLeft - roP1.m_oLeft * 2.0f + roP2.m_oLeft) * 0.5f,
                           (roP0.m_oRight - roP1.m_oRight * 2.0f + roP2.m_oRight) * 0.5f});
    }
}

} // namespace

// The coefficients are appended, so the caller should pass empty vectors if segment k is to be
// entry k.
void CStageData::fnGetSplineCoefficients(std::vector<CSplineSample>& _rvecC0, std::vector<CSplineSample>& _rvecC1,
                                         std::vector<CSplineSample>& _rvecC2, float& _rfLength) const
{
    fnCoefficients(m_vecSpline, _rvecC0, _rvecC1, _rvecC2, _rfLength);
}

void CStageData::fnGetRoundaboutSplineCoefficients(int _iIndex, std::vector<CSplineSample>& _rvecC0,
                                                   std::vector<CSplineSample>& _rvecC1, std::vector<CSplineSample>& _rvecC2,
                                                   float& _rfLength) const
{
    if (_iIndex < 0 || static_cast<std::size_t>(_iIndex) >= m_vecRoundaboutSpline.size())
    {
        // A length of -1 tells the caller that there is no such roundabout; a real path has 0 or
        // more. The vectors are left alone and nothing is reported.
        _rfLength = -1.0f;
        return;
    }
    fnCoefficients(m_vecRoundaboutSpline[static_cast<std::size_t>(_iIndex)], _rvecC0, _rvecC1, _rvecC2, _rfLength);
}

Scene_CPoint3 CStageData::fnGetSplineCenter(float _fDistance) const
{
    const int iNumPairs = static_cast<int>(m_vecSpline.size());
    if (!VZ_CHECK(iNumPairs > 0, "race path without sample"))
        return {};
    // Samples stand 2 units apart, so half the distance is a sample index with a fraction. A
    // distance of 7 gives 3.5, the middle between samples 3 and 4.
    const float h = _fDistance / 2.0f;
    int i = 0;
    float f = 0.0f;
    // Written as a negation so that a NaN distance also ends here, and is answered with the first
    // sample instead of being cast to an index.
    if (!(h >= 0.0f))
        VZ_REPORT("_fDistance>=0", Basic_fnFormat("distance %f before the race path", _fDistance));
    else if (!(h < static_cast<float>(iNumPairs)))
    {
        VZ_REPORT("_fDistance<length", Basic_fnFormat("distance %f beyond the race path", _fDistance));
        // With f left at 0, the step below turns this into the last segment at f = 1, so a
        // distance beyond the path is held at its last sample.
        i = iNumPairs - 1;
    }
    else
    {
        i = static_cast<int>(h);
        f = h - static_cast<float>(i);
    }
    int j = i + 1;
    if (j == iNumPairs)
    {
        // Past the last sample: the last segment goes on.
        j = i;
        // f now lies between 1 and 2 and extends the last segment. With 10 samples, a distance of
        // 19 gives index 9 and 0.5, which becomes the segment from 8 to 9 at 1.5, half a segment
        // past the last sample.
        f += 1.0f;
    }
    // j is 0 only for a path of one sample: its only sample, then.
    const CSplineSample& roFrom = m_vecSpline[static_cast<std::size_t>(j > 0 ? j - 1 : 0)];
    const CSplineSample& roTo = m_vecSpline[static_cast<std::size_t>(j)];
    return (roFrom.m_oLeft * (1.0f - f) + roTo.m_oLeft * f + roFrom.m_oRight * (1.0f - f) + roTo.m_oRight * f) * 0.5f;
}

void CStageData::fnNextWeather()
{
    for (const auto& [szWeather, szNext] : g_aoNextWeather)
        if (m_strWeather == szWeather)
        {
            // The return right after this is needed: the next row starts with the new name, so
            // going on from verygood would step through every weather and end at verygood again. A
            // name that is not in the table stays as it is.
            m_strWeather = szNext;
            return;
        }
}

bool CStageData::fnIsGoodWeather() const
{
    for (const char* szWeather : g_aszBadWeather)
        if (m_strWeather == szWeather)
            return false;
    return true;
}

// Null as long as no preset is selected, for instance when fnSelectLightPreset found none for the
// weather.
DomeLight* CStageData::fnGetDomeLight() const { return m_poLightPreset != nullptr ? m_poLightPreset->GetDomeLight() : nullptr; }

void CStageData::fnLoadLights()
{
    // The file writes its numbers with a point, whatever the program's locale says.
    const char* szPrevious = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the string that the pointer refers to.
    // The locale belongs to the whole process, so it has to be put back after reading.
    const std::string strPrevious = szPrevious != nullptr ? szPrevious : "C";
    std::setlocale(LC_NUMERIC, "C");
    m_oLightSet.ReadXml(true);
    std::setlocale(LC_NUMERIC, strPrevious.c_str());
}

LightSettings* CStageData::fnSelectLightPreset()
{
    m_oLightSet.LoadXml();
    // The preset follows the weather only when this is called: fnNextWeather changes the name but
    // leaves the selected preset alone.
    m_poLightPreset = m_oLightSet.Find(m_strWeather);
    return m_poLightPreset;
}

// Gives the profile between two distances as points with the distance from _fBegin in y and the
// altitude in z. It is built from the low end to the high end and turned round at the end if
// _fBegin is the higher one.
void CStageData::fnGetProfileSection(std::vector<Scene_CPoint3>& _rvecPoints, float _fBegin, float _fEnd) const
{
    // Profile points closer than this to the last one taken add nothing to a section.
    constexpr float fMinSpacing = 8.0f;
    float fDistBegin = _fBegin;
    float fDistEnd = _fEnd;
    VZ_ASSERT(fDistBegin!=fDistEnd, "null length section");
    _rvecPoints.clear();
    if (!VZ_CHECK(m_vecProfileLength.size() >= 2, "incorrect profile"))
        return;
    const float fLast = m_vecProfileLength.back();
    // The section is held inside the drawn profile. If both ends lie past it they fall together,
    // which the last branch below handles.
    fDistBegin = std::clamp(fDistBegin, 0.0f, fLast);
    fDistEnd = std::clamp(fDistEnd, 0.0f, fLast);
    const bool bReversed = fDistBegin > fDistEnd;
    const float fLow = std::min(fDistBegin, fDistEnd);
    const float fHigh = std::max(fDistBegin, fDistEnd);

    // The profile point at a distance, between the two points whose distances enclose it.
    auto fnAt = [this](float _fDistance) {
        std::size_t i = 1;
        while (i + 1 < m_vecProfileLength.size() && _fDistance > m_vecProfileLength[i])
            ++i;
        const float fSpan = m_vecProfileLength[i] - m_vecProfileLength[i - 1];
        const float t = fSpan > 0.0f ? (_fDistance - m_vecProfileLength[i - 1]) / fSpan : 0.0f;
        Scene_CPoint3 oPoint = m_vecProfilePoint[i - 1] + (m_vecProfilePoint[i] - m_vecProfilePoint[i - 1]) * t;
        oPoint.x = 0.0f;
        return oPoint;
    };

    std::vector<Scene_CPoint3> vecResult{fnAt(fLow)};
    // The strict bounds leave the two ends to fnAt, so a profile point lying right on an end is
    // not taken twice.
    for (std::size_t i = 0; i < m_vecProfileLength.size(); ++i)
        if (m_vecProfileLength[i] > fLow && m_vecProfileLength[i] < fHigh &&
            (m_vecProfilePoint[i] - vecResult.back()).Length() > fMinSpacing)
            vecResult.push_back(m_vecProfilePoint[i]);
    const Scene_CPoint3 oEnd = fnAt(fHigh);
    if ((oEnd - vecResult.back()).Length() > fMinSpacing)
        vecResult.push_back(oEnd);
    else if (vecResult.size() >= 2)
    {
        // The last point taken is moved onto the end instead of adding a close neighbour. In a
        // flat section from 0 to 100 with a profile point at 95, that point ends up at 100.
        vecResult.back().y = oEnd.y;
        vecResult.back().z = oEnd.z;
    }
    else
    {
        // A section shorter than the spacing, or one past the profile's end (a finish monument's
        // section when the waypoints run a little longer than the profile): its two ends, level
        // with the profile there, over the section's own length.
        const float fRawLow = std::min(_fBegin, _fEnd);
        const float fRawHigh = std::max(_fBegin, _fEnd);
        // The unclamped distances keep the section's length. On a profile of 1000, a section from
        // 1003 to 1006 becomes two points at the altitude of 1000, which the rebasing below puts
        // at 0 and 3.
        vecResult = {Scene_CPoint3(0.0f, fRawLow, vecResult.front().z), Scene_CPoint3(0.0f, fRawHigh, oEnd.z)};
    }

    if (bReversed)
        std::reverse(vecResult.begin(), vecResult.end());
    // Distances are counted from the first point, after any turning round. A section from 300 back
    // to 100 therefore also runs upwards, from 0 to 200.
    const float fFirst = vecResult.front().y;
    for (Scene_CPoint3& roPoint : vecResult)
        roPoint.y = std::fabs(roPoint.y - fFirst);
    _rvecPoints = std::move(vecResult);
}
