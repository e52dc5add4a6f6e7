// The road build without its scene: sections, route ids, special pieces, end lengths, town
// flags, intersections, control points and splines.
#include "stage/route/RoadBuild.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/Road.h"
#include "stage/RoadPoint.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/route/RoadSections.h"
#include "stage/route/RoadTables.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

namespace {

// What a section's end keeps clear for the crossing road.
constexpr float s_fIntersectionClearance = 20.0f;
// The longest flat transition at a section's end.
constexpr float s_fLongestTransition = 20.0f;

// Dropping the height makes lengths, dot and cross products plan measures. The result is not
// normalized again, so a sloping unit vector comes out shorter than 1.
Scene_CPoint3 fnFlat(Scene_CPoint3 _oPoint)
{
    _oPoint.z = 0.0f;
    return _oPoint;
}

// _roVector turned in the horizontal plane by _fAngle (counter-clockwise: to the left).
Scene_CPoint3 fnTurn(const Scene_CPoint3& _roVector, float _fAngle)
{
    // A quarter turn takes (1, 0) to (0, 1). The height is dropped too, whatever the vector had.
    const float c = std::cos(_fAngle);
    const float s = std::sin(_fAngle);
    return {_roVector.x * c - _roVector.y * s, _roVector.x * s + _roVector.y * c, 0.0f};
}

// A river on either side of a crossing forces corner type 2 in fnGetCornerType, whatever the real
// angle.
bool fnIsRiver(int _iRoadType) { return _iRoadType >= 4 && _iRoadType <= 6; }

// The name is appended to the data path as it stands, with no separator added. The error_code
// overload turns a failed lookup into false instead of an exception, and a directory also answers
// false.
bool fnFileExists(const std::string& _strFile)
{
    std::error_code oError;
    return std::filesystem::is_regular_file(StageBuilder_GetDataPath() + _strFile, oError);
}

// An index off either end gives 0, the same answer as a point without waypoint, so callers may ask
// for the neighbours of a road's first and last points without testing.
int fnWaypointOf(const CRoad& _roRoad, int _iIndex)
{
    const CRoadPoint* poPoint = _iIndex >= 0 && _iIndex < _roRoad.fnGetNumNodes() ? _roRoad.fnGetPoints()[static_cast<std::size_t>(_iIndex)].get() : nullptr;
    return poPoint != nullptr ? poPoint->fnGetWaypointID() : 0;
}

} // namespace

// ---- The temporary record ---------------------------------------------------------------

void CRoadTemp::fnFillRecord()
{
    // Cleared before the resize so that the segments start empty: the loops below append, and a
    // second call would otherwise double the points.
    m_vecSegments.clear();
    m_vecSegments.resize(m_vecBuilders.size());
    for (std::size_t s = 0; s < m_vecBuilders.size(); ++s)
    {
        const RoadBuilder& roBuilder = *m_vecBuilders[s];
        CRoadSegmentBuild& roSegment = m_vecSegments[s];
        // Pairs are flattened with their two edges alternating: pair i lands at 2i and 2i + 1, so
        // three pairs give six points.
        for (const RoadBuilder_tdPair& roPair : roBuilder.m_vecImprintPairs)
        {
            roSegment.m_vecImprint.push_back(roPair.first);
            roSegment.m_vecImprint.push_back(roPair.second);
        }
        for (const RoadBuilder_tdPair& roPair : roBuilder.m_vecAreas)
        {
            roSegment.m_vecAreas.push_back(roPair.first);
            roSegment.m_vecAreas.push_back(roPair.second);
        }
        roSegment.m_vecStripPoints = roBuilder.m_vecStripPoints;
    }
}

// Null when the road has no record, and also when its record is of another type. The road keeps
// the ownership.
CRoadTemp* CRoadTemp::s_fn_poGet(const CRoad& _roRoad)
{
    return dynamic_cast<CRoadTemp*>(_roRoad.fnGetBuildRecord());
}

CRoadTemp& RoadBuild_fnNewRoadTemp(CRoad& _roRoad)
{
    VZ_CHECK(_roRoad.fnGetBuildRecord() == nullptr, "memory leak");
    auto poTemp = std::make_unique<CRoadTemp>();
    // The reference is taken before the move, which empties the pointer. The record itself stays
    // where it is, so the reference holds as long as the road keeps that record.
    CRoadTemp& roTemp = *poTemp;
    _roRoad.fnSetBuildRecord(std::move(poTemp));
    return roTemp;
}

// ---- Pieces of the headless game ---------------------------------------------------------

bool RoadBuild_CPieceFiles::fnPlaceMonument(CStageData&, const CRoad&, const RoadBuild_SSection& _roSection)
{
    // With no scene to place a bloc in, the presence of its file is the answer. True makes fnBuild
    // take the piece's own pairs in place of a road's.
    return fnFileExists(RoadSpecialPieces::fnGetMonumentFile(_roSection.m_iPieceKind));
}

bool RoadBuild_CPieceFiles::fnPlaceBridge(CStageData&, const CRoad& _roRoad, const RoadBuild_SSection& _roSection)
{
    return fnFileExists(RoadSpecialPieces::fnGetBridgeFile(_roSection.m_iPieceKind, _roRoad.fnGetRoadType()));
}

// ---- Intersections -----------------------------------------------------------------------

const CRoad* RoadBuild::fnGetOtherRoad(const CRoad& _roRoad, int _iIndex, const CRoadPoint** _ppoMatch)
{
    // The link goes through two ids: the point's intersection id names the matching point on the
    // crossing road, and that point's road id names the road.
    const CRoadPoint* poPoint = _iIndex >= 0 && _iIndex < _roRoad.fnGetNumNodes() ? _roRoad.fnGetPoints()[static_cast<std::size_t>(_iIndex)].get() : nullptr;
    const CRoadPoint* poMatch = poPoint != nullptr && poPoint->fnGetIntersectionID() != 0
                                    ? CRoadPoint::s_fn_poGetByID(poPoint->fnGetIntersectionID())
                                    : nullptr;
    // Written on failure too, so the caller's pointer ends up null and not stale. The match can be
    // found while its road is not, which is why callers test the returned road.
    if (_ppoMatch != nullptr)
        *_ppoMatch = poMatch;
    return poMatch != nullptr ? CRoad::s_fn_poGetByID(poMatch->fnGetRoadID()) : nullptr;
}

int RoadBuild::fnGetIntersectionKind(const CRoad& _roRoad, int _iIndex)
{
    const CRoadPoint* poMatch = nullptr;
    const CRoad* poOther = fnGetOtherRoad(_roRoad, _iIndex, &poMatch);
    if (poOther == nullptr)
        return CStageConstant_EIntersection_None;
    // This road ends on the crossing. The test comes first, so where two roads meet end to end,
    // each is T_Minor seen from itself.
    if (_iIndex == 0 || _iIndex == _roRoad.fnGetNumNodes() - 1)
        return CStageConstant_EIntersection_T_Minor;
    // This road runs through; if the match is the first or last point of the other road, it is the
    // other one that ends here.
    const int iMatch = poOther->fnGetPosition(poMatch->fnGetID());
    if (iMatch == 0 || iMatch == poOther->fnGetNumNodes() - 1)
        return CStageConstant_EIntersection_T_Major;
    return CStageConstant_EIntersection_X;
}

void RoadBuild::fnGetCornerType(const CRoad& _roRoad, const CRoad& _roOther, const Scene_CPoint3& _roDirection,
                                const Scene_CPoint3& _roOtherDirection, int& _riType, int& _riMirrored)
{
    const Scene_CPoint3 d = fnFlat(_roDirection);
    Scene_CPoint3 o = fnFlat(_roOtherDirection);
    // The other road is reversed when needed so that it points to the left of this one. The angle
    // between them then lies between 0 and 180 degrees, whichever way the other road was drawn.
    if (d.Cross(o).z < 0.0f)
        o = -o;
    const float fDot = d.Dot(o);
    // For unit directions the dot product is the cosine, so 0.35 counts roughly 70 to 110 degrees
    // as square. At 60 degrees it is 0.5 and gives type 1; at 120 degrees it is -0.5 and gives
    // type 3.
    if (fnIsRiver(_roRoad.fnGetRoadType()) || fnIsRiver(_roOther.fnGetRoadType()) || std::fabs(fDot) < 0.35f)
        _riType = 2;
    else
        _riType = fDot > 0.0f ? 1 : 3;
    _riMirrored = CStageConstant::fnGetMirroredCornerType(_riType);
}

float RoadBuild::fnGetCornerAngle(int _iType)
{
    // Types 1, 2 and 3 stand for 45, 90 and 135 degrees.
    constexpr float s_fQuarter = std::numbers::pi_v<float> / 4.0f;
    return _iType >= 1 && _iType <= 3 ? s_fQuarter * static_cast<float>(_iType) : 0.0f;
}

// Real crossings seldom meet at exactly 45, 90 or 135 degrees, so the error is shared between both
// roads. With this road at 0 degrees, the other at 100 and a corner of 90, the ideal is 90 and the
// bisector 95: the final left is 95 and the road direction 95 - 90 = 5.
void RoadBuild::fnGetCornerDirections(float _fAngle, const Scene_CPoint3& _roDirection, const Scene_CPoint3& _roOtherDirection,
                                      Scene_CPoint3& _roRoadDirection, Scene_CPoint3& _roFinalLeft, Scene_CPoint3& _roFinalRight)
{
    // Both inputs are copied before an output is written, because fnGetEnd passes the same
    // m_oDirection as input and as output.
    const Scene_CPoint3 d = fnFlat(_roDirection);
    Scene_CPoint3 o = fnFlat(_roOtherDirection);
    if (d.Cross(o).z < 0.0f)
        o = -o;
    const Scene_CPoint3 c = fnTurn(d, _fAngle);
    const Scene_CPoint3 oSum = o + c;
    // Two opposite unit vectors add up to zero and have no bisector; the road then keeps its own
    // direction and the crossing takes the ideal angle.
    if (!VZ_CHECK(oSum.Length() > CStageConstant::m_fEpsilon, "what ?"))
    {
        _roRoadDirection = d;
        _roFinalLeft = c;
        _roFinalRight = -c;
        return;
    }
    _roFinalLeft = oSum.UnitVector();
    _roFinalRight = -_roFinalLeft;
    _roRoadDirection = fnTurn(_roFinalLeft, -_fAngle);
}

RoadBuild_SEnd RoadBuild::fnGetEnd(const CRoad& _roRoad, int _iIndex)
{
    RoadBuild_SEnd oEnd;
    oEnd.m_oDirection = fnFlat(_roRoad.fnGetPointDirection(_iIndex));
    const CRoadPoint* poMatch = nullptr;
    const CRoad* poOther = fnGetOtherRoad(_roRoad, _iIndex, &poMatch);
    // Without a crossing only the direction is filled in; the other fields keep their defaults.
    if (poOther == nullptr)
        return oEnd;
    oEnd.m_iKind = fnGetIntersectionKind(_roRoad, _iIndex);
    oEnd.m_poOther = poOther;
    oEnd.m_iOtherPointID = poMatch->fnGetID();
    oEnd.m_iOtherRoadType = poOther->fnGetRoadType();
    // A road of a single point has no direction of its own, so it is taken as square to this one:
    // the direction turned a quarter to the left.
    const Scene_CPoint3 oOther = poOther->fnGetNumNodes() > 1
                                     ? poOther->fnGetPointDirection(poOther->fnGetPosition(poMatch->fnGetID()))
                                     : Scene_CPoint3(-oEnd.m_oDirection.y, oEnd.m_oDirection.x, 0.0f);
    fnGetCornerType(_roRoad, *poOther, oEnd.m_oDirection, oOther, oEnd.m_iCorner, oEnd.m_iMirrored);
    oEnd.m_fAngle = fnGetCornerAngle(oEnd.m_iCorner);
    // fnGetCornerType gives 1, 2 or 3, so the sine is about 0.707 or 1 and the division cannot
    // meet zero.
    oEnd.m_fInvSin = 1.0f / std::sin(oEnd.m_fAngle);
    // Replaces the measured direction by the corrected one, so it has to follow fnGetCornerType,
    // which chooses the corner from the measured one.
    fnGetCornerDirections(oEnd.m_fAngle, oEnd.m_oDirection, oOther, oEnd.m_oDirection, oEnd.m_oFinalLeft, oEnd.m_oFinalRight);
    _roRoad.fnGetIntersectionSide(_iIndex, oEnd.m_bLeft, oEnd.m_bRight);
    return oEnd;
}

void RoadBuild::fnSetIntersectionRouteFlags(const CStageData& _roStage, const CRoad& _roRoad, CIntersection& _roIntersection,
                                            int _iIndex)
{
    const int w = fnWaypointOf(_roRoad, _iIndex);
    // Without a waypoint here the race cannot be followed, and the branch flags stay as they were.
    if (w == 0)
        return;
    auto fnAdjacent = [&](int _iWaypoint) { return _roStage.fnAreWaypointsAdjacent(w, _iWaypoint); };
    const bool bForward = fnAdjacent(fnWaypointOf(_roRoad, _iIndex + 1));
    const bool bBackward = fnAdjacent(fnWaypointOf(_roRoad, _iIndex - 1));
    _roIntersection.fnSetBranchFlag(CIntersection::eBranch_Forward, bForward ? 1 : 0);
    _roIntersection.fnSetBranchFlag(CIntersection::eBranch_Backward, bBackward ? 1 : 0);
    // The race runs straight through along this road, so the crossing branches are left untouched.
    if (bForward && bBackward)
        return;
    auto fnSetCrossing = [&](bool _bLeft, bool _bRight) {
        _roIntersection.fnSetBranchFlag(CIntersection::eBranch_CrossingLeft, _bLeft ? 1 : 0);
        _roIntersection.fnSetBranchFlag(CIntersection::eBranch_CrossingRight, _bRight ? 1 : 0);
    };
    if (_roIntersection.fnGetType() != CStageConstant_EIntersection_X)
    {
        // In fnBuild the shapes 0 to 2 are given to a crossing road on the left and 4 to 6 to one
        // on the right. A T has a single side branch, so the race must take that one.
        const bool bLeft = _roIntersection.fnGetShape() <= 2;
        fnSetCrossing(bLeft, !bLeft);
        return;
    }
    const CRoadPoint* poMatch = nullptr;
    const CRoad* poOther = fnGetOtherRoad(_roRoad, _iIndex, &poMatch);
    if (poOther == nullptr)
        return;
    const int iMatch = poOther->fnGetPosition(poMatch->fnGetID());
    const int iBefore = fnWaypointOf(*poOther, iMatch - 1);
    const int iAfter = fnWaypointOf(*poOther, iMatch + 1);
    // The race stays on the crossing road on both sides of the point.
    if (fnAdjacent(iBefore) && fnAdjacent(iAfter))
    {
        fnSetCrossing(true, true);
        return;
    }
    const Scene_CPoint3& P = _roIntersection.fnGetPosition();
    const CRoadPoint* poAfter = poOther->fnGetNode(std::min(iMatch + 1, poOther->fnGetNumNodes() - 1));
    const CRoadPoint* poNext = _roRoad.fnGetNode(std::min(_iIndex + 1, _roRoad.fnGetNumNodes() - 1));
    const Scene_CPoint3 a = fnFlat(P - (poAfter != nullptr ? poAfter->fnGetPosition() : P));
    const Scene_CPoint3 c = fnFlat(P - (poNext != nullptr ? poNext->fnGetPosition() : P));
    // Picks the neighbour lying on the left. Both vectors point backward, which leaves the sign of
    // their cross product unchanged. With this road heading +y and the other +x, a is along (-1,
    // 0) and c along (0, -1): the product is positive and the left neighbour is the one before,
    // toward -x.
    const int iTaken = a.Cross(c).z > 0.0f ? iBefore : iAfter;
    const bool bLeft = fnAdjacent(iTaken);
    fnSetCrossing(bLeft, !bLeft);
}

// ---- The build ---------------------------------------------------------------------------

std::vector<RoadBuild_SSection> RoadBuild::fnBuild(CRoad& _roRoad, CStageData& _roStage, RoadBuild_IPieces& _roPieces)
{
    CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(_roRoad);
    // The record may already be there, as fnLayOutStage makes one for each road that lacks it
    // after the city maps; otherwise it is made here.
    if (poTemp == nullptr)
        poTemp = &RoadBuild_fnNewRoadTemp(_roRoad);
    VZ_CHECK(poTemp->m_vecBuilders.empty(), "road already built");
    poTemp->m_vecBuilders.clear();
    poTemp->m_vecRouteStart.clear();
    poTemp->m_vecRouteEnd.clear();
    poTemp->m_vecIntersections.clear();

    RoadSections oSections = RoadSections::fnBuild(_roRoad, _roStage);
    // The record and the section list share the same builders, so what the loop writes through B
    // reaches the record without another copy.
    poTemp->m_vecBuilders = oSections.m_vecBuilders;
    std::vector<RoadBuild_SSection> vecSections(static_cast<std::size_t>(oSections.fnGetCount()));
    const std::vector<Scene_TPointer<CRoadPoint>>& vecPoints = _roRoad.fnGetPoints();
    auto P = [&vecPoints](int _i) -> const CRoadPoint& { return *vecPoints[static_cast<std::size_t>(_i)]; };

    for (int s = 0; s < oSections.fnGetCount(); ++s)
    {
        RoadBuild_SSection& roSection = vecSections[static_cast<std::size_t>(s)];
        RoadBuilder& B = *oSections.m_vecBuilders[static_cast<std::size_t>(s)];
        const int b = oSections.m_vecBegin[static_cast<std::size_t>(s)];
        const int e = oSections.m_vecEnd[static_cast<std::size_t>(s)];
        roSection.m_iBegin = b;
        roSection.m_iEnd = e;
        roSection.m_vecProfile = oSections.m_vecProfiles[static_cast<std::size_t>(s)];

        // Route ids: the first run of race-adjacent waypoints inside the section.
        int iRouteStart = 0;
        int iRouteEnd = 0;
        // Stops at the first run found. With waypoints 11, 12, 13 and 0 on the points, and 11-12
        // and 12-13 adjacent in the race, the ids are 11 and 13; both stay 0 when the race does
        // not use the section.
        for (int k = b; k < e && iRouteStart == 0; ++k)
        {
            if (!_roStage.fnAreWaypointsAdjacent(P(k).fnGetWaypointID(), P(k + 1).fnGetWaypointID()))
                continue;
            iRouteStart = P(k).fnGetWaypointID();
            int j = k + 1;
            while (j < e && _roStage.fnAreWaypointsAdjacent(P(j).fnGetWaypointID(), P(j + 1).fnGetWaypointID()))
                ++j;
            iRouteEnd = P(j).fnGetWaypointID();
        }
        // Pushed before the special pieces can leave the loop early, so both lists keep one entry
        // per section, at the builder's index.
        poTemp->m_vecRouteStart.push_back(iRouteStart);
        poTemp->m_vecRouteEnd.push_back(iRouteEnd);

        // Special pieces: the piece replaces the road when its bloc is there.
        roSection.m_oFrame = RoadSpecialPieces::fnGetFrame(P(b).fnGetPosition(), P(e).fnGetPosition(), roSection.m_vecProfile);
        const int iMonument = P(b).fnGetMonument2();
        // Both ends must carry the same monument; a section with only one end marked is plain
        // road.
        if (iMonument != 0 && P(e).fnGetMonument2() == iMonument)
        {
            // Kind and piece are set before the call because fnPlaceMonument reads the piece kind
            // from the section.
            roSection.m_eKind = RoadBuild_SSection::eKind_Monument;
            roSection.m_iPieceKind = iMonument;
            if (_roPieces.fnPlaceMonument(_roStage, _roRoad, roSection))
            {
                const std::string strCurves = RoadSpecialPieces::fnGetMonumentCurveFile(iMonument);
                RoadSpecialPieces::fnGetMonumentPairs(iMonument, _roRoad.fnGetRoadType(), roSection.m_oFrame,
                                                      fnFileExists(strCurves) ? StageBuilder_GetDataPath() + strCurves : "",
                                                      B.m_vecImprintPairs, B.m_vecAreas);
                // A placed piece brings its own pairs, so the end lengths, town flags, control
                // points, splines and intersection record below are skipped and those fields keep
                // their defaults.
                continue;
            }
            // Back to plain road, and the bridge test still follows. m_iPieceKind keeps its value,
            // so m_eKind has to be read first.
            roSection.m_eKind = RoadBuild_SSection::eKind_Road;
        }
        const int iBridge = P(b).fnGetBridgeAndTunnel2();
        if (iBridge != 0 && P(e).fnGetBridgeAndTunnel2() == iBridge)
        {
            roSection.m_eKind = RoadBuild_SSection::eKind_Bridge;
            roSection.m_iPieceKind = iBridge;
            if (_roPieces.fnPlaceBridge(_roStage, _roRoad, roSection))
            {
                std::vector<RoadBuilder_tdPair> vecCover;
                RoadSpecialPieces::fnGetBridgePairs(iBridge, _roRoad.fnGetRoadType(), roSection.m_oFrame, B.m_vecImprintPairs,
                                                    B.m_vecAreas, vecCover);
                for (std::size_t i = 0; i < vecCover.size(); ++i)
                {
                    // Odd pairs are exchanged so that the strip winds from side to side: second 0,
                    // first 0, first 1, second 1, second 2, first 2. Consecutive pairs are thus
                    // joined along one edge, not across the cover.
                    const bool bOdd = i % 2 == 1;
                    B.m_vecStripPoints.push_back(bOdd ? vecCover[i].first : vecCover[i].second);
                    B.m_vecStripPoints.push_back(bOdd ? vecCover[i].second : vecCover[i].first);
                }
                B.m_bCovered = RoadSpecialPieces::fnIsCovered(iBridge);
                continue;
            }
            roSection.m_eKind = RoadBuild_SSection::eKind_Road;
        }

        // End lengths and transitions.
        const bool bStartCross = P(b).fnGetIntersectionID() != 0;
        const bool bEndCross = P(e).fnGetIntersectionID() != 0;
        // Clamped to the section. With only two points, the second is the end and the one before
        // last is the start, so both lengths measure the same span.
        const int iSecond = std::min(b + 1, e);
        const int iBeforeLast = std::max(e - 1, b);
        const float afLength[2] = {fnFlat(P(iSecond).fnGetPosition() - P(b).fnGetPosition()).Length(),
                                   fnFlat(P(e).fnGetPosition() - P(iBeforeLast).fnGetPosition()).Length()};
        const bool abCross[2][2] = {{bStartCross, P(iSecond).fnGetIntersectionID() != 0},
                                    {P(iBeforeLast).fnGetIntersectionID() != 0, bEndCross}};
        for (int k = 0; k < 2; ++k)
        {
            float fTemp = afLength[k];
            // Each crossing at either end of the span takes 20 off it. A span of 100 between two
            // crossings leaves 60 and a transition of 15; one of 130 with a single crossing leaves
            // 110, whose quarter, 27.5, is cut to 20.
            for (const bool bCross : abCross[k])
                fTemp -= bCross ? s_fIntersectionClearance : 0.0f;
            VZ_CHECK(fTemp > CStageConstant::m_fEpsilon, "problem with road length");
            roSection.m_afEndLength[k] = std::max(fTemp, 0.0f);
            roSection.m_afTransition[k] = std::min(roSection.m_afEndLength[k] / 4.0f, s_fLongestTransition);
        }

        // Town flags: a section is a town's when all its points are of one town (the road from one
        // town's map to the next runs through the country between them).
        roSection.m_bTown = true;
        for (int k = b; k <= e; ++k)
            roSection.m_bTown = roSection.m_bTown && P(k).fnGetCity() != 0 && P(k).fnGetCityGroup() == P(b).fnGetCityGroup();
        const int K = roSection.m_bTown ? P(b).fnGetCity() : 0;
        roSection.m_iTownKind = K;
        // Town kinds from 3 up close both sides outright. Below that, one corner building on the
        // side is enough: corner 1 of the start point or corner 0 of the end point.
        roSection.m_bLeftClosed = roSection.m_bTown && (K >= 3 || P(b).fnGetCornerBuilding(CRoadPoint_eCorner_Left1) != 0 ||
                                                        P(e).fnGetCornerBuilding(CRoadPoint_eCorner_Left0) != 0);
        roSection.m_bRightClosed = roSection.m_bTown && (K >= 3 || P(b).fnGetCornerBuilding(CRoadPoint_eCorner_Right1) != 0 ||
                                                         P(e).fnGetCornerBuilding(CRoadPoint_eCorner_Right0) != 0);

        // Ends, control points and the intersection at the section's start.
        RoadBuild_SEnd& roStart = roSection.m_aoEnds[0];
        RoadBuild_SEnd& roEnd = roSection.m_aoEnds[1];
        roStart = fnGetEnd(_roRoad, b);
        roEnd = fnGetEnd(_roRoad, e);
        const float T0 = roSection.m_afTransition[0];
        const float T1 = roSection.m_afTransition[1];
        const Scene_CPoint3 p0 = fnFlat(P(b).fnGetPosition());
        const Scene_CPoint3 pn = fnFlat(P(e).fnGetPosition());
        std::vector<Scene_CPoint3> vecControl;
        if (roStart.fnIsIntersection())
        {
            // The spline starts 20 from the crossing's centre, not on it, and two points along the
            // corrected direction make it leave straight. With a transition of 15 they lie at 20
            // and 35.
            vecControl.push_back(p0 + roStart.m_oDirection * s_fIntersectionClearance);
            vecControl.push_back(p0 + roStart.m_oDirection * (T0 + s_fIntersectionClearance));
        }
        else
        {
            vecControl.push_back(p0);
            vecControl.push_back(p0 + roStart.m_oDirection * T0);
        }
        for (int k = b + 1; k < e; ++k)
            vecControl.push_back(fnFlat(P(k).fnGetPosition()));
        if (roEnd.fnIsIntersection())
        {
            // The farther point goes first here, since the list runs from start to end.
            vecControl.push_back(pn - roEnd.m_oDirection * (T1 + s_fIntersectionClearance));
            vecControl.push_back(pn - roEnd.m_oDirection * s_fIntersectionClearance);
        }
        else
        {
            vecControl.push_back(pn - roEnd.m_oDirection * T1);
            vecControl.push_back(pn);
        }

        // A crossing is recorded by the section that starts on it, so the section ending there
        // does not add it twice. One on the road's very first point is not recorded by this road.
        if (roStart.fnIsIntersection() && s > 0)
        {
            CIntersection oIntersection;
            // Corner types 3, 2 and 1 give shapes 0, 1 and 2 on the left and 4, 5 and 6 on the
            // right; a road crossing on both sides takes the left numbers.
            // fnSetIntersectionRouteFlags relies on this split.
            int iShape = roStart.m_bLeft ? 0 : 4;
            if (roStart.m_iCorner == 2)
                iShape = roStart.m_bLeft ? 1 : 5;
            else if (roStart.m_iCorner == 1)
                iShape = roStart.m_bLeft ? 2 : 6;
            oIntersection.fnSet(roStart.m_iKind, P(b).fnGetID(), roStart.m_iOtherPointID, iShape);
            oIntersection.fnSetRoad(0, _roRoad.fnGetRoadType());
            oIntersection.fnSetRoad(1, roStart.m_iOtherRoadType);
            oIntersection.fnSetDirection(roStart.m_oDirection);
            // p0 was flattened, so the height comes from the first profile point.
            oIntersection.fnSetPosition({p0.x, p0.y, roSection.m_vecProfile.empty() ? 0.0f : roSection.m_vecProfile.front().z});
            for (int c = 0; c < CRoadPoint_eNumCorners; ++c)
                oIntersection.m_aucBuildings[static_cast<std::size_t>(c)] =
                    K >= 3 ? 1 : static_cast<unsigned char>(P(b).fnGetCornerBuilding(static_cast<CRoadPoint_ECorner>(c)));
            oIntersection.m_iRoundabout = P(b).fnGetRoundabout();
            oIntersection.m_iTownKind = K;
            if (P(b).fnGetWaypointID() != 0)
                oIntersection.m_fRaceDistance = _roStage.fnGetWaypointDistance(_roStage.fnGetIndexFromID(P(b).fnGetWaypointID()));
            // Called once type, shape and position are set, because the flags are worked out from
            // them.
            fnSetIntersectionRouteFlags(_roStage, _roRoad, oIntersection, b);
            poTemp->m_vecIntersections.emplace_back(std::move(oIntersection), s);
        }

        // The section's geometry.
        B.m_iRoadType = _roRoad.fnGetRoadType();
        B.fnSetControlPoints(vecControl);
        // The corner type and its mirror change places from one side to the other and from one end
        // to the other, as the same crossing is seen from opposite sides. A side without a
        // crossing road gets 0.
        B.fnSetProfile(roSection.m_vecProfile, bStartCross, bEndCross, roStart.m_bLeft ? roStart.m_iCorner : 0,
                       roEnd.m_bLeft ? roEnd.m_iMirrored : 0, roStart.m_bRight ? roStart.m_iMirrored : 0,
                       roEnd.m_bRight ? roEnd.m_iCorner : 0, K);
        // Comes after the control points and the profile, which it builds on.
        B.fnBuildSplines();
        const char* szMarking = _roRoad.fnGetMarkingName(roSection.m_bTown);
        // A std::string must not be built from a null pointer, so a road without marking gets an
        // empty name.
        B.m_strMarkingName = szMarking != nullptr ? szMarking : "";
    }
    // Copies points out of the builders, so it waits until the last section is done; later changes
    // to a builder would not show in the record.
    poTemp->fnFillRecord();
    return vecSections;
}
