// The race route: sections in race order, their junctions and roundabouts, marks to route
// distances, and what the stage stores of it.
#include "stage/route/RaceRoute.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/xml/XmlDocument.h"
#include "stage/Road.h"
#include "stage/StageBuilder.h"
#include "stage/route/RoadBuild.h"
#include "stage/route/RoadBuilder.h"
#include "stage/route/RoadIntersections.h"
#include "stage/route/RoadSpecialPieces.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

// Stations are 2 distance units apart.
constexpr float g_fStation = 2.0f;

Scene_CPoint3 fnMiddle(const CSplineSample& _roPair) { return (_roPair.m_oLeft + _roPair.m_oRight) * 0.5f; }

// The horizontal normal of a direction on its left or right.
Scene_CPoint3 fnNormal(const Scene_CPoint3& _roDirection, bool _bLeft)
{
    // Left of (0, 1, 0) is (-1, 0, 0), right of it (1, 0, 0). The slope is dropped and the length
    // is not normalised again, so a sloping unit vector gives a normal shorter than 1.
    return _bLeft ? Scene_CPoint3(-_roDirection.y, _roDirection.x, 0.0f) : Scene_CPoint3(_roDirection.y, -_roDirection.x, 0.0f);
}

// The ends change places so that the range still runs from low to high: 0.2 to 0.5 becomes 0.5 to
// 0.8.
std::pair<float, float> fnMirror(const std::pair<float, float>& _roRange) { return {1.0f - _roRange.second, 1.0f - _roRange.first}; }

// Transition pairs between two ends that nearly line up.
void fnStraightJoin(RaceRoute_tdPath& _rvecRoute, const CSplineSample& _roEnd, const CSplineSample& _roStart)
{
    // The gaps of both edges are summed, so a quarter of the sum is the mean gap in stations of 2.
    // With both edges 6 apart the sum is 12 and k is 3, giving pairs at 1/3, 2/3 and 1. The last
    // one lies on the section's first pair, which fnAppend then leaves out. A sum below 2 adds no
    // pair.
    const float fGap = (_roEnd.m_oRight - _roStart.m_oRight).Length() + (_roEnd.m_oLeft - _roStart.m_oLeft).Length();
    const int k = static_cast<int>(fGap * 0.25f + 0.5f);
    for (int i = 1; i <= k; ++i)
    {
        const float f = static_cast<float>(i) / static_cast<float>(k);
        _rvecRoute.push_back({_roEnd.m_oLeft + (_roStart.m_oLeft - _roEnd.m_oLeft) * f, _roEnd.m_oRight + (_roStart.m_oRight - _roEnd.m_oRight) * f});
    }
}

// A bent transition from the route's end to the section's start (the route's last pair is
// replaced by it).
void fnBentJoin(RaceRoute_tdPath& _rvecRoute, const CSplineSample& _roStart, const CSplineSample& _roNext, float _fCross)
{
    // Copies, because the route is popped and grown further down. The route must hold at least two
    // pairs, which fnJoin has checked.
    const CSplineSample oBefore = _rvecRoute[_rvecRoute.size() - 2];
    const CSplineSample oEnd = _rvecRoute.back();
    const Scene_CPoint3 e = (oEnd.m_oLeft - oBefore.m_oLeft).UnitVector();
    const Scene_CPoint3 s = (_roNext.m_oLeft - _roStart.m_oLeft).UnitVector();
    Scene_CPoint3 oCornerLeft;
    Scene_CPoint3 oCornerRight;
    // Asks for the corner of each edge, where the line of the route's end meets the line of the
    // section's start.
    Road_fnSegmentsCross(oBefore.m_oLeft, e, _roNext.m_oLeft, s, oCornerLeft);
    Road_fnSegmentsCross(oBefore.m_oRight, e, _roNext.m_oRight, s, oCornerRight);

    // The inner side is the right edge on a right turn.
    const bool bInnerRight = _fCross <= 0.0f;
    // Measures how straight the join is: 1 straight on, 0.5 at a right angle, 0 when turning back.
    // The shifts below scale with 1 - r and so fade out on gentle turns: a road 7 wide at a right
    // angle gets gE = 7 / 1.4 * 0.5 = 2.5.
    const float r = std::clamp((e.Dot(s) + 1.0f) / 2.0f, 0.0f, 1.0f);
    const float gE = ((oEnd.m_oLeft - oEnd.m_oRight).Length() / 1.4f) * (1.0f - r);
    const float gS = ((_roStart.m_oLeft - _roStart.m_oRight).Length() / 1.4f) * (1.0f - r);
    const Scene_CPoint3& roInnerEnd = bInnerRight ? oEnd.m_oRight : oEnd.m_oLeft;
    const Scene_CPoint3& roInnerStart = bInnerRight ? _roStart.m_oRight : _roStart.m_oLeft;
    const Scene_CPoint3& roInnerCorner = bInnerRight ? oCornerRight : oCornerLeft;
    const Scene_CPoint3& roInnerBefore = bInnerRight ? oBefore.m_oRight : oBefore.m_oLeft;
    const Scene_CPoint3& roOuterEnd = bInnerRight ? oEnd.m_oLeft : oEnd.m_oRight;
    const Scene_CPoint3& roOuterStart = bInnerRight ? _roStart.m_oLeft : _roStart.m_oRight;
    const Scene_CPoint3& roOuterCorner = bInnerRight ? oCornerLeft : oCornerRight;
    // Measured along the edge, this puts the approach point 7 units short of the corner: with the
    // corner 20 away, tE is 13.
    const float tE = (roInnerEnd - roInnerCorner).Length() - 7.0f;
    const float tS = (roInnerStart - roInnerCorner).Length() - 7.0f;
    // Towards the outer side: left of a right turn.
    const Scene_CPoint3 nE = fnNormal(e, bInnerRight);
    const Scene_CPoint3 nS = fnNormal(s, bInnerRight);
    // This normal points to the inner side, opposite to nE and nS, so both corner points are drawn
    // into the turn. At a right angle the outer one moves 1.5 and the inner one 1.
    Scene_CPoint3 oBisector = fnNormal(e + s, !bInnerRight);
    oBisector.z = 0.0f;
    oBisector = oBisector.UnitVector();
    // The mean slope goes in after normalising, so that it does not shorten the horizontal part.
    oBisector.z = (e.z + s.z) * 0.5f;

    // Five control points for each edge, in the same order and number, because fnResampleEdges
    // pairs them by index.
    const std::vector<Scene_CPoint3> vecOuter = {roOuterEnd, roOuterEnd + e * tE, roOuterCorner + oBisector * (3.0f * (1.0f - r)),
                                                 roOuterStart - s * tS, roOuterStart};
    // The first inner point leans out as far as the corner's approach allows.
    const float fDivisor = std::max((roInnerCorner - roInnerBefore).Length() - 7.0f, 0.01f);
    // The lean is gE scaled by the last step's length over the approach: with a step of 2, a
    // divisor of 20 and gE of 2.5 it is 0.25. The second point then leans out by the full gE.
    const std::vector<Scene_CPoint3> vecInner = {roInnerEnd + nE * ((roInnerEnd - roInnerBefore).Length() * gE / fDivisor),
                                                 roInnerEnd + e * tE + nE * gE, roInnerCorner + oBisector * (2.0f * (1.0f - r)),
                                                 roInnerStart - s * tS + nS * gS, roInnerStart};
    // The new line begins at the route's end itself, so keeping the old last pair would double
    // that station.
    _rvecRoute.pop_back();
    RaceRoute::fnResampleEdges(bInnerRight ? vecOuter : vecInner, bInnerRight ? vecInner : vecOuter, _rvecRoute);
}

// The index of a waypoint id on the race; a circuit's closing segment counts the first
// waypoint as the last plus one.
void fnRouteIndices(const CStageData& _roStage, int _iStartID, int _iEndID, int& _ri1, int& _ri2)
{
    // With 10 waypoints, the closing segment from 9 to 0 becomes 9 to 10, so its lower index is 9
    // and it sorts last and runs forward. The segment from 0 to 1 stays as it is, since 1 is not
    // above half the count.
    _ri1 = _roStage.fnGetIndexFromID(_iStartID);
    _ri2 = _roStage.fnGetIndexFromID(_iEndID);
    if (!_roStage.fnIsCircuit())
        return;
    const int n = _roStage.fnGetNumWaypoints();
    if (_ri1 == 0 && _ri2 > n / 2)
        _ri1 = n;
    else if (_ri2 == 0 && _ri1 > n / 2)
        _ri2 = n;
}

// A circuit's loop is laid out round its waypoints, which are fitted to the lap's length; the
// route the road sections and their joins give is longer by the turns through the closing leg's
// two junctions (some 10 to 20 units a lap): raced lap after lap, the finish line would drift
// from where the riders finish. The loop's stations are laid again, evenly along the same path,
// as many as the lap takes, and every distance and station index the assembly placed on it is
// scaled alike.
void fnFitLoopToLap(CStageData& _roStage, RaceRoute_SState& _roState)
{
    RaceRoute_tdPath& rvecRoute = _roState.m_vecRoute;
    const int n = static_cast<int>(rvecRoute.size());
    const float fLap = _roStage.GetProfileLength();
    if (n < 3 || !(fLap > 0.0f))
        return;
    // One more station than steps: a lap of 1000 takes 500 steps and 501 stations.
    const int m = static_cast<int>(fLap / g_fStation + 0.5f) + 1;
    // A loop far from its lap is a failed build, which the length check reports as it is.
    if (m == n || std::abs(m - n) * 10 > n)
        return;
    // The ratio of new steps to old ones, applied alike to stations and distances: 511 stations
    // fitted to 501 give 500 / 510, about 0.98, and a mark at 510 moves to 500.
    const float f = static_cast<float>(m - 1) / static_cast<float>(n - 1);
    RaceRoute_tdPath vecLoop;
    vecLoop.reserve(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j)
    {
        // The place of new station j in the old numbering, its whole part choosing the pair and
        // its fraction blending towards the next. The last station maps to n - 1, so the index is
        // held at n - 2 to keep i + 1 inside the route.
        const float t = static_cast<float>(j) / f;
        const int i = std::min(static_cast<int>(t), n - 2);
        const float u = t - static_cast<float>(i);
        const CSplineSample& a = rvecRoute[static_cast<std::size_t>(i)];
        const CSplineSample& b = rvecRoute[static_cast<std::size_t>(i + 1)];
        vecLoop.push_back({a.m_oLeft + (b.m_oLeft - a.m_oLeft) * u, a.m_oRight + (b.m_oRight - a.m_oRight) * u});
    }
    // Set outright, so that rounding cannot move the end of the loop.
    vecLoop.back() = rvecRoute.back();
    rvecRoute = std::move(vecLoop);
    const auto fnScaleSections = [f](std::vector<CStageSection>& _rvecSections) {
        for (CStageSection& roSection : _rvecSections)
        {
            roSection.first *= f;
            roSection.second *= f;
        }
    };
    fnScaleSections(_roState.m_vecPavement);
    fnScaleSections(_roState.m_vecPlaces);
    fnScaleSections(_roState.m_vecCovered);
    for (float& rfCamera : _roState.m_vecCameras)
        rfCamera *= f;
    // These are station indices, not distances, so they are rounded back to whole stations.
    for (std::pair<int, int>& roRange : _roState.m_vecRoundaboutRanges)
        roRange = {static_cast<int>(std::lround(static_cast<float>(roRange.first) * f)), static_cast<int>(std::lround(static_cast<float>(roRange.second) * f))};
    const std::vector<Scene_TPointer<CStageSprint>>& vecSprints = _roStage.fnGetSprints();
    // The first m_iSprint sprints are those fnAppend has placed. The counter can run past the
    // list, hence the second bound.
    for (int i = 0; i < _roState.m_iSprint && static_cast<std::size_t>(i) < vecSprints.size(); ++i)
        vecSprints[static_cast<std::size_t>(i)]->fnSetSplineDistance(vecSprints[static_cast<std::size_t>(i)]->fnGetSplineDistance() * f);
    for (CStageSound* poSound : _roState.m_vecSounds)
        poSound->fnSetSplineDistance(poSound->fnGetSplineDistance() * f);
    // Zero or less is left alone: fnAppend sets this length for a positive start fraction.
    if (_roStage.fnGetStartLengthWithoutMonument() > 0.0f)
        _roStage.fnSetStartLengthWithoutMonument(_roStage.fnGetStartLengthWithoutMonument() * f);
}

} // namespace

// ---- Sections ------------------------------------------------------------------------------

RaceRoute_SSection RaceRoute_SSection::s_fnFrom(const RoadBuilder& _roBuilder, bool _bBackward)
{
    // Turns a builder's result into race direction, marks still as fractions of the section. The
    // builder itself is left unchanged; fnAppend later turns the fractions into route distances.
    RaceRoute_SSection oSection;
    oSection.m_bBackward = _bBackward;
    oSection.m_bCovered = _roBuilder.m_bCovered;
    // Seen from the other direction the left edge is the right one, so the pairs swap sides here;
    // their order is reversed further down.
    for (const RoadBuilder_tdPair& roPair : _roBuilder.m_vecImprintPairs)
        oSection.m_vecPairs.push_back(_bBackward ? CSplineSample{roPair.second, roPair.first} : CSplineSample{roPair.first, roPair.second});
    oSection.m_vecPavement = _roBuilder.m_vecPavementFractions;
    oSection.m_vecPlaces = _roBuilder.m_vecPlaceFractions;
    oSection.m_vecPlaceIndices = _roBuilder.m_vecPlaceIndices;
    oSection.m_vecCameras = _roBuilder.m_vecCameraFractions;
    // At this stage the builder's sprints carry their fraction along the section as profile
    // distance, and the sounds carry theirs as spline distance. Both are copied out, since
    // fnAppend overwrites the spline distance of the sounds.
    for (const Scene_TPointer<CStageSprint>& rspSprint : _roBuilder.m_vecSprints)
        oSection.m_vecSprints.emplace_back(rspSprint, rspSprint->fnGetProfileDistance());
    for (const Scene_TPointer<CStageSound>& rspSound : _roBuilder.m_vecSoundTriggers)
        oSection.m_vecSounds.emplace_back(rspSound, rspSound->fnGetSplineDistance());
    // A negative fraction becomes 0, which stands for no start mark in this section.
    oSection.m_fStartFraction = std::max(_roBuilder.m_fStartFraction, 0.0f);
    if (!_bBackward)
        return oSection;

    // Walked backwards: pairs in race order; the marks' lists already are (the profile's order).
    std::reverse(oSection.m_vecPairs.begin(), oSection.m_vecPairs.end());
    for (std::pair<float, float>& roRange : oSection.m_vecPavement)
        roRange = fnMirror(roRange);
    for (std::pair<float, float>& roRange : oSection.m_vecPlaces)
        roRange = fnMirror(roRange);
    // A single mark is mirrored as 1 - f: 0.3 along the road is 0.7 in the race.
    for (float& rfCamera : oSection.m_vecCameras)
        rfCamera = 1.0f - rfCamera;
    for (auto& roSprint : oSection.m_vecSprints)
        roSprint.second = 1.0f - roSprint.second;
    for (auto& roSound : oSection.m_vecSounds)
        roSound.second = 1.0f - roSound.second;
    // The 0 of a section without a start mark must stay 0; mirrored, it would become 1 and pass
    // for a mark at the section's end.
    if (oSection.m_fStartFraction > 0.0f)
        oSection.m_fStartFraction = 1.0f - oSection.m_fStartFraction;
    return oSection;
}

// ---- Edges and roundabouts -------------------------------------------------------------------

std::string RaceRoute::fnGetRoundaboutFile() { return "Blocs/Roads/XW_RondPoint.xml"; }

// Appends evenly spaced pairs along two edges given by control points. Both edges are read at the
// same parameters, chosen by length on the centre line, so that left and right stay abreast in a
// bend where one edge is longer than the other.
void RaceRoute::fnResampleEdges(const std::vector<Scene_CPoint3>& _vecLeft, const std::vector<Scene_CPoint3>& _vecRight,
                                RaceRoute_tdPath& _rvecRoute)
{
    // Edges that are empty or of unequal count add nothing to the route.
    if (_vecLeft.empty() || _vecLeft.size() != _vecRight.size())
        return;
    std::vector<Scene_CPoint3> vecCentre;
    for (std::size_t i = 0; i < _vecLeft.size(); ++i)
        vecCentre.push_back((_vecLeft[i] + _vecRight[i]) * 0.5f);
    const TQ_Spline oLeft(3, 0.0f, _vecLeft);
    const TQ_Spline oRight(3, 0.0f, _vecRight);
    const TQ_Spline oCentre(3, 0.0f, vecCentre);
    // Every station counts 2 along the route: the line gets as many steps as it holds, rounded,
    // so that the stations keep its length, and at least one, from its first pair to its last.
    const int iSteps = std::max(1, static_cast<int>(oCentre.GetLength(0.0f, 1.0f) / g_fStation + 0.5f));
    std::vector<float> vecParameters;
    oCentre.SampleByLength(0.0f, 1.0f, iSteps + 1, vecParameters);
    for (const float t : vecParameters)
        _rvecRoute.push_back({oLeft.GetPoint(t), oRight.GetPoint(t)});
}

// Kind 0 is straight on, 1 a left turn and 2 a right turn, as fnJoin numbers them. The pairs are
// appended after the whole file has been read and paired, so a failure leaves the output as it
// was.
bool RaceRoute::fnLoadRoundaboutSpline(const std::string& _strPath, CRoadNetwork::RoundaboutOutline& _rvecPairs, int _iKind)
{
    TiXmlDocument oDocument(_strPath.c_str());
    if (!oDocument.LoadFile())
        return false;
    if (_iKind < 0 || _iKind > 2)
    {
        VZ_REPORT("false", "Bad RoundAbout Direction");
        return false;
    }
    // Two outlines serve three kinds: a right turn reads the left one too and has its x negated
    // below.
    const std::string strWanted = _iKind == 0 ? "straight" : "left";
    std::vector<std::vector<Scene_CPoint3>> vecCurves;
    for (TiXmlElement oPath = oDocument.RootElement().FirstChildElement(); oPath; oPath = oPath.NextSiblingElement())
    {
        if (strWanted != oPath.Value())
            continue;
        for (TiXmlElement oCurve = oPath.FirstChildElement(); oCurve; oCurve = oCurve.NextSiblingElement())
        {
            if (std::string(oCurve.Value()) != "curve")
                continue;
            std::vector<Scene_CPoint3>& rvecPoints = vecCurves.emplace_back();
            if (!RoadSpecialPieces::fnReadCurvePoints(oCurve, rvecPoints))
            {
                VZ_REPORT("bResult", Basic_fnFormat("bad point in %s", _strPath.c_str()));
                return false;
            }
            // A right turn is the left turn's mirror.
            if (_iKind == 2)
                for (Scene_CPoint3& roPoint : rvecPoints)
                    roPoint.x = -roPoint.x;
        }
    }
    std::vector<RoadBuilder_tdPair> vecPairs;
    // The curves are gathered first because a pair takes its two edges from different curves.
    if (!RoadSpecialPieces::fnPairCurves(vecCurves, _strPath, vecPairs))
        return false;
    for (const RoadBuilder_tdPair& roPair : vecPairs)
        _rvecPairs.push_back({roPair.first, roPair.second});
    return true;
}

// Lays the template round the centre, turned to the direction in which the route arrives, and
// appends its pairs to the route. Going straight on, it also gives the path round the other side,
// which fnAppend completes.
void RaceRoute::fnPlaceRoundabout(const CRoadNetwork::RoundaboutOutline& _vecTemplate, RaceRoute_tdPath& _rvecRoute,
                                  RaceRoute_tdPath& _rvecAlternative, const Scene_CPoint3& _roCentre, int _iKind)
{
    if (_vecTemplate.empty())
        return;
    // The template's +y follows the route's last direction, its +x to the right of it.
    Scene_CPoint3 oAlong(0.0f, 1.0f, 0.0f);
    // A direction needs two pairs; with fewer the template keeps its own +y.
    if (_rvecRoute.size() > 1)
    {
        const Scene_CPoint3 d = fnMiddle(_rvecRoute.back()) - fnMiddle(_rvecRoute[_rvecRoute.size() - 2]);
        // The angle is taken from +y, hence x before y. For d = (2, 0) it is 90 degrees, so oAlong
        // is (1, 0) and oRight is (0, -1). Height plays no part, which keeps the roundabout level.
        const float a = std::atan2(d.x, d.y);
        oAlong = {std::sin(a), std::cos(a), 0.0f};
    }
    const Scene_CPoint3 oRight(oAlong.y, -oAlong.x, 0.0f);
    auto M = [&](const Scene_CPoint3& _roPoint) {
        return _roCentre + oRight * _roPoint.x + oAlong * _roPoint.y + Scene_CPoint3(0.0f, 0.0f, _roPoint.z);
    };
    std::vector<Scene_CPoint3> vecLeft, vecRight, vecCentre;
    for (const std::array<Scene_CPoint3, 2>& roPair : _vecTemplate)
    {
        vecLeft.push_back(roPair[0]);
        vecRight.push_back(roPair[1]);
        vecCentre.push_back((roPair[0] + roPair[1]) * 0.5f);
    }
    const TQ_Spline oLeft(3, 0.0f, vecLeft);
    const TQ_Spline oRight2(3, 0.0f, vecRight);
    const TQ_Spline oCentre(3, 0.0f, vecCentre);
    // About one pair for every 2 units of the centre line: 30 units give 15.
    const int n = static_cast<int>(oCentre.GetLength(0.0f, 1.0f) * 0.5f + 0.5f);
    std::vector<float> vecParameters;
    oCentre.SampleByLength(0.0f, 1.0f, n, vecParameters);
    if (_iKind == 0)
    {
        // The alternative starts on the last two pairs of the approach, so it overlaps the road it
        // leaves. They must be taken before the loop below appends to the route.
        if (VZ_CHECK(_rvecRoute.size() > 1, "First SplineSection Too Short"))
            _rvecAlternative.assign(_rvecRoute.end() - 2, _rvecRoute.end());
    }
    for (const float t : vecParameters)
    {
        const Scene_CPoint3 oL = oLeft.GetPoint(t);
        const Scene_CPoint3 oR = oRight2.GetPoint(t);
        _rvecRoute.push_back({M(oL), M(oR)});
        // Mirrored at the template's axis, the right edge comes to lie on the left, so the two
        // edges also change places.
        if (_iKind == 0)
            _rvecAlternative.push_back({M({-oR.x, oR.y, oR.z}), M({-oL.x, oL.y, oL.z})});
    }
}

// ---- Assembly --------------------------------------------------------------------------------

void RaceRoute::fnJoin(RaceRoute_SState& _roState, const RaceRoute_SSection& _roSection, CIntersection* _poRoundabout)
{
    // Bridges the route's end and the section's start before fnAppend adds the section. A
    // roundabout that cannot be placed falls through to the plain joins further down.
    RaceRoute_tdPath& rvecRoute = _roState.m_vecRoute;
    // Without two pairs on both sides there is no direction to join by.
    if (rvecRoute.size() < 2 || _roSection.m_vecPairs.size() < 2)
        return;
    // A reference into the route, good until the route grows. The end pair is copied instead,
    // since fnStraightJoin reads it while appending.
    const CSplineSample& roBefore = rvecRoute[rvecRoute.size() - 2];
    const CSplineSample oEnd = rvecRoute.back();
    const CSplineSample& roStart = _roSection.m_vecPairs[0];
    const CSplineSample& roNext = _roSection.m_vecPairs[1];
    const Scene_CPoint3 e = (oEnd.m_oLeft - roBefore.m_oLeft).UnitVector();
    const Scene_CPoint3 s = (roNext.m_oLeft - roStart.m_oLeft).UnitVector();
    // The sine of the turn for level directions, positive to the left: from (0, 1) to (-1, 0) it
    // is 0 * 0 - 1 * (-1) = 1.
    const float c = e.x * s.y - e.y * s.x;

    if (_poRoundabout != nullptr && _poRoundabout->m_iRoundabout != 0)
    {
        // A sine of up to about 0.707, a turn of up to 45 degrees, counts as straight on; beyond
        // it the sign chooses left (1) or right (2).
        const int iKind = std::fabs(c) <= std::numbers::sqrt2_v<float> / 2.0f ? 0 : (c > 0.0f ? 1 : 2);
        if (CRoadNetwork::IsRoundaboutPair(_poRoundabout->fnGetRoad(0), _poRoundabout->fnGetRoad(1)))
        {
            CRoadNetwork::RoundaboutOutline vecTemplate;
            const bool bResult = fnLoadRoundaboutSpline(StageBuilder_GetDataPath() + fnGetRoundaboutFile(), vecTemplate, iKind);
            if (bResult)
            {
                // The template is fitted to the road widths on arrival and departure, both
                // measured before the route changes.
                CRoadNetwork::FitRoundaboutSpline(vecTemplate, (roBefore.m_oLeft - roBefore.m_oRight).Length(),
                                                  (roStart.m_oLeft - roStart.m_oRight).Length(), iKind);
                const int iBefore = static_cast<int>(rvecRoute.size());
                fnPlaceRoundabout(vecTemplate, rvecRoute, _roState.m_vecAlternative, _poRoundabout->fnGetPosition(), iKind);
                // The range runs from the last station before the roundabout to one past its last
                // pair: 100 stations and 15 placed pairs give 99 to 115.
                if (iKind == 0)
                    _roState.m_vecRoundaboutRanges.emplace_back(iBefore - 1, static_cast<int>(rvecRoute.size()));
                return;
            }
            VZ_REPORT("bResult", "can't found Roundabout Spline xml");
        }
        else
            _poRoundabout->m_iRoundabout = 0;
    }

    // Ends that already meet need no transition.
    if ((oEnd.m_oLeft - roStart.m_oLeft).Length() < 0.1f && (oEnd.m_oRight - roStart.m_oRight).Length() < 0.1f)
        return;
    // A sine below 0.05 is a turn of less than 3 degrees, too little for a corner to be worked out
    // from the two lines.
    if (std::fabs(c) < 0.05f)
        fnStraightJoin(rvecRoute, oEnd, roStart);
    else
        fnBentJoin(rvecRoute, roStart, roNext, c);
}

// Turns the section's fractions into distances along the route and then adds its pairs. The marks
// come first because their base is the number of stations before the section.
void RaceRoute::fnAppend(CStageData& _roStage, RaceRoute_SState& _roState, const RaceRoute_SSection& _roSection)
{
    RaceRoute_tdPath& rvecRoute = _roState.m_vecRoute;
    const int R = static_cast<int>(rvecRoute.size());
    const float fBase = g_fStation * static_cast<float>(R);
    const int n = static_cast<int>(_roSection.m_vecPairs.size());
    // Points scale by the stations between the ends, ranges by the stations.
    const float fPoints = static_cast<float>(n - 1) * g_fStation;
    const float fRanges = static_cast<float>(n) * g_fStation;
    for (const float f : _roSection.m_vecCameras)
        _roState.m_vecCameras.push_back(fBase + f * fPoints);
    // Sprints are matched by their running number: the next placed one takes the next entry of the
    // stage's list, and the section supplies the fraction alone.
    const std::vector<Scene_TPointer<CStageSprint>>& vecSprints = _roStage.fnGetSprints();
    for (const auto& roSprint : _roSection.m_vecSprints)
    {
        if (static_cast<std::size_t>(_roState.m_iSprint) < vecSprints.size())
            vecSprints[static_cast<std::size_t>(_roState.m_iSprint)]->fnSetSplineDistance(fBase + roSprint.second * fPoints);
        // Counted even beyond the end of the list, so that the check in fnAssemble sees the
        // surplus.
        ++_roState.m_iSprint;
    }
    if (_roSection.m_fStartFraction > 0.0f)
        _roStage.fnSetStartLengthWithoutMonument(fBase + _roSection.m_fStartFraction * fPoints);
    for (const std::pair<float, float>& roRange : _roSection.m_vecPavement)
        _roState.m_vecPavement.emplace_back(fBase + roRange.first * fRanges, fBase + roRange.second * fRanges);
    // Places and indices run in parallel and are later compared by position; if their counts
    // differ, no place of the section is stored.
    if (VZ_CHECK(_roSection.m_vecPlaces.size() == _roSection.m_vecPlaceIndices.size(), "Bad place construction"))
        for (std::size_t i = 0; i < _roSection.m_vecPlaces.size(); ++i)
        {
            _roState.m_vecPlaces.emplace_back(fBase + _roSection.m_vecPlaces[i].first * fRanges,
                                              fBase + _roSection.m_vecPlaces[i].second * fRanges);
            _roState.m_vecPlaceIndices.push_back(_roSection.m_vecPlaceIndices[i]);
        }
    for (const auto& roSound : _roSection.m_vecSounds)
    {
        roSound.first->fnSetSplineDistance(fBase + roSound.second * fRanges);
        // Remembered so that fnFitLoopToLap can scale this distance again.
        _roState.m_vecSounds.push_back(roSound.first.get());
    }
    // The section's first pair shares the route's last station, so cover begins at R - 1. With R =
    // 100 and n = 50 it spans stations 99 to 148, distances 198 to 296.
    if (_roSection.m_bCovered)
        _roState.m_vecCovered.emplace_back(g_fStation * static_cast<float>(std::max(0, R - 1)),
                                           g_fStation * static_cast<float>(std::max(0, R + n - 2)));

    // An alternative path round a roundabout closes on the section's first pairs.
    if (!_roState.m_vecAlternative.empty())
    {
        // Pair 0 is left out as it is in the route. Forward sections lend pairs 1 to 3 and need
        // four pairs; backward ones lend pairs 1 and 2 and need three.
        if (!_roSection.m_bBackward && n > 3)
            _roState.m_vecAlternative.insert(_roState.m_vecAlternative.end(), _roSection.m_vecPairs.begin() + 1,
                                             _roSection.m_vecPairs.begin() + 4);
        else if (_roSection.m_bBackward && VZ_CHECK(n > 2, "SplineSection Too short"))
            _roState.m_vecAlternative.insert(_roState.m_vecAlternative.end(), _roSection.m_vecPairs.begin() + 1,
                                             _roSection.m_vecPairs.begin() + 3);
        // Clearing after the move gives a known empty vector, which tells the next section that no
        // alternative is open.
        _roState.m_vecSplineSections.push_back(std::move(_roState.m_vecAlternative));
        _roState.m_vecAlternative.clear();
    }

    // An empty section has no first pair to read.
    if (n == 0)
        return;
    // The very first section brings its first pair itself; for later ones the route's last pair
    // stands in for it.
    if (rvecRoute.empty())
        rvecRoute.push_back(_roSection.m_vecPairs.front());
    rvecRoute.insert(rvecRoute.end(), _roSection.m_vecPairs.begin() + 1, _roSection.m_vecPairs.end());
}

// Collects the sections that lie on the race, puts them in order, joins and appends them one by
// one, and hands the result to the stage. Roads must have been built before, since sections are
// read from their CRoadTemp. Returns the number of sprints met, 0 without a road network.
int RaceRoute::fnAssemble(CStageData& _roStage)
{
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (poNetwork == nullptr)
        return 0;
    struct SEntry
    {
        CRoad* m_poRoad;
        int m_iRoad;
        int m_iSection;
        bool m_bBackward;
    };
    // By the lower waypoint index: the last section of a key in road order is the route's.
    std::map<int, SEntry> mapSections;
    for (int iRoad = 0; iRoad < poNetwork->fnGetNumRoads(); ++iRoad)
    {
        CRoad* poRoad = poNetwork->fnGetRoad(iRoad);
        const CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(*poRoad);
        if (poTemp == nullptr)
            continue;
        // Bounded by the shortest of the three lists, so a section is read when it has a builder
        // and both waypoint ids.
        for (std::size_t s = 0; s < poTemp->m_vecBuilders.size() && s < poTemp->m_vecRouteStart.size() && s < poTemp->m_vecRouteEnd.size(); ++s)
        {
            // Id 0 at either end marks a section that is not on the race.
            if (poTemp->m_vecRouteStart[s] == 0 || poTemp->m_vecRouteEnd[s] == 0)
                continue;
            int i1 = 0;
            int i2 = 0;
            fnRouteIndices(_roStage, poTemp->m_vecRouteStart[s], poTemp->m_vecRouteEnd[s], i1, i2);
            // The map's order is the race order. A section whose road runs from waypoint 5 to 4
            // gets key 4 and is walked backwards.
            mapSections[std::min(i1, i2)] = {poRoad, iRoad, static_cast<int>(s), i2 < i1};
        }
    }

    RaceRoute_SState oState;
    for (const auto& [iKey, roEntry] : mapSections)
    {
        CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(*roEntry.m_poRoad);
        const RaceRoute_SSection oSection =
            RaceRoute_SSection::s_fnFrom(*poTemp->m_vecBuilders[static_cast<std::size_t>(roEntry.m_iSection)], roEntry.m_bBackward);
        // The intersection where the section begins in race direction.
        const int iBoundary = roEntry.m_iSection + (roEntry.m_bBackward ? 1 : 0);
        CIntersection* poRoundabout = nullptr;
        for (std::pair<CIntersection, int>& roRecord : poTemp->m_vecIntersections)
            if (roRecord.second == iBoundary)
            {
                CIntersection& roIntersection = roRecord.first;
                if (roIntersection.m_iRoundabout != 0)
                {
                    // Other crossings cannot carry a roundabout: the flag is cleared and the
                    // sections get a plain join.
                    if (roIntersection.fnGetType() == CStageConstant_EIntersection_X && roIntersection.fnGetShape() == 1)
                        poRoundabout = &roIntersection;
                    else
                    {
                        VZ_REPORT("iType==CStageConstant_EIntersection_X && iDir==CStageConstant_EDirection_W",
                                  Basic_fnFormat("Roundabout can't be  created on road %d", roEntry.m_iRoad));
                        roIntersection.m_iRoundabout = 0;
                    }
                }
                break;
            }
        // The join comes before the append because its pairs count towards the section's base
        // distance. The first section has nothing to join to.
        if (!oState.m_vecRoute.empty())
            fnJoin(oState, oSection, poRoundabout);
        fnAppend(_roStage, oState, oSection);
    }

    // Done while the distances are still gathered in the state, before they are merged and moved
    // to the stage.
    if (_roStage.fnIsCircuit())
        fnFitLoopToLap(_roStage, oState);

    // Places of one index in a row make one range.
    std::vector<CStageSection> vecPlaces;
    for (std::size_t i = 0; i < oState.m_vecPlaces.size(); ++i)
    {
        // The range grows to the new end and keeps its first start: indices 3, 3, 5 give two
        // ranges.
        if (i > 0 && oState.m_vecPlaceIndices[i] == oState.m_vecPlaceIndices[i - 1] && !vecPlaces.empty())
            vecPlaces.back().second = oState.m_vecPlaces[i].second;
        else
            vecPlaces.push_back(oState.m_vecPlaces[i]);
    }
    const int iStations = static_cast<int>(oState.m_vecRoute.size());
    // With a finish monument the last sprint is measured back from the route's end, replacing the
    // distance fnAppend gave it: 501 stations end at 1000, so a monument length of 20 puts it at
    // 980. This follows the lap fitting, or it would be scaled as well.
    if (_roStage.fnGetFinishMonument() != 0 && oState.m_iSprint > 0 &&
        static_cast<std::size_t>(oState.m_iSprint) <= _roStage.fnGetSprints().size())
        _roStage.fnGetSprints()[static_cast<std::size_t>(oState.m_iSprint - 1)]->fnSetSplineDistance(
            g_fStation * static_cast<float>(iStations - 1) - _roStage.fnGetFinishMonumentLength());
    VZ_CHECK(oState.m_iSprint == _roStage.fnGetNumProfileSprint(),
             Basic_fnFormat("spring bug %d:%d", oState.m_iSprint, _roStage.fnGetNumProfileSprint()));

    _roStage.fnSetPavementSections3D(std::move(oState.m_vecPavement));
    _roStage.fnSetPlaceSections3D(std::move(vecPlaces));
    _roStage.fnSetCameras3D(std::move(oState.m_vecCameras));
    _roStage.fnSetCoveredSections3D(std::move(oState.m_vecCovered));
    _roStage.fnSetRoundaboutRanges(oState.m_vecRoundaboutRanges, iStations);
    _roStage.fnShiftDistances(oState.m_vecRoute);
    _roStage.fnSetSplineSections(oState.m_vecSplineSections);
    return oState.m_iSprint;
}

void RaceRoute::fnBuildWithoutScene(CStageData& _roStage, bool _bFitTopView)
{
    if (_bFitTopView)
        fnBuildStage(_roStage);
    else
        fnBuildRoads(_roStage);
}

// Builds the roads, then the route, then the crossings, and marks the stage as built at the end.
// Returns the sprint count of fnAssemble.
int RaceRoute::fnBuildRoads(CStageData& _roStage)
{
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (poNetwork == nullptr)
        return 0;
    // Monuments are linked on the existing roads before the first road is built.
    for (const Scene_TPointer<CRoad>& rspRoad : poNetwork->fnGetRoads())
        _roStage.fnLinkMonuments(*rspRoad);
    RoadBuild_CPieceFiles oPieces;
    // The count is read again after each road: a build may add roads.
    for (int i = 0; i < poNetwork->fnGetNumRoads(); ++i)
    {
        CRoad* poRoad = poNetwork->fnGetRoad(i);
        const CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(*poRoad);
        // A road that already has builders keeps them, so a second run does not build it again.
        if (poTemp == nullptr || poTemp->m_vecBuilders.empty())
            RoadBuild::fnBuild(*poRoad, _roStage, oPieces);
    }
    // Needs the builders made in the loop above.
    const int iSprints = fnAssemble(_roStage);
    // Without a scene the crossings' ground triangles serve nothing.
    std::vector<Scene_CPoint3> vecTriangles;
    RoadIntersections::fnBuild(_roStage, nullptr, vecTriangles);
    _roStage.fnSetSceneBuilt(true);
    return iSprints;
}
