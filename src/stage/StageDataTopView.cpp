// The stage's top view made to agree with its profile: scaling every top-view position,
// bending the waypoint polyline piece by piece between checkpoints to the profile's lengths,
// the distances and indices of waypoints, and the insertion and removal of waypoints.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The polyline fit gives up after this many rounds, and is done once within this of its target.
constexpr int g_iMaxFitIterations = 32;
// Measured in the units of the points passed in. fnFitTopViewToProfile scales these to the
// profile's units, so a piece is done within 1 unit of its profile length.
constexpr float g_fFitTolerance = 1.0f;

// x and y times the factor, z kept: what a constraint's disc is scaled by.
Scene_CPoint3 fnScaledFlat(const Scene_CPoint3& _roPoint, float _fFactor)
{
    return {_roPoint.x * _fFactor, _roPoint.y * _fFactor, _roPoint.z};
}

} // namespace

// Scales about the origin of the top view. Waypoints, roads, rivers, ridges and constraints all
// take the same factor in one call; leaving one kind out would shift it against the others.
void CStageData::fnScale(float _fFactor)
{
    // A stage without profile (or without waypoints) gives no factor: nothing to scale by.
    if (!VZ_CHECK(std::isfinite(_fFactor) && _fFactor > 0.0f, Basic_fnFormat("scale factor %f not applied", _fFactor)))
        return;
    for (const Scene_TPointer<CWaypoint>& rpoWaypoint : m_vecWaypoints)
        rpoWaypoint->fnSetPosition(rpoWaypoint->fnGetPosition() * _fFactor);
    for (const Scene_TPointer<CRoad>& rpoRoad : m_poRoadNetwork->fnGetRoads())
        for (const Scene_TPointer<CRoadPoint>& rpoPoint : rpoRoad->fnGetPoints())
            rpoPoint->fnSetPosition(rpoPoint->fnGetPosition() * _fFactor);
    for (int r = 0; r < m_poRiverNetwork->fnGetNumRivers(); ++r)
    {
        const CRiver* poRiver = m_poRiverNetwork->fnGetRiver(r);
        for (int p = 0; p < poRiver->fnGetNumPoints(); ++p)
        {
            CRiverItem* poPoint = poRiver->fnGetPointItem(p);
            poPoint->fnSetPosition(poPoint->fnGetPosition() * _fFactor);
        }
    }
    for (int r = 0; r < m_poMountainRidgeNetwork->fnGetNumMountainRidges(); ++r)
    {
        const CMountainRidge* poRidge = m_poMountainRidgeNetwork->fnGetMountainRidge(r);
        for (int t = 0; t < poRidge->fnGetNumPoints(); ++t)
            poRidge->fnGetPoint(t)->fnScale(_fFactor);
    }
    // Constraints keep their height, while the points above are multiplied in all three
    // coordinates.
    for (const std::unique_ptr<CLandscapeConstraint>& rpoConstraint : m_vecLandscapeConstraints)
        rpoConstraint->fnSetPosition(fnScaledFlat(rpoConstraint->fnGetPosition(), _fFactor));
    for (const std::unique_ptr<CForestConstraint>& rpoConstraint : m_vecForestConstraints)
        rpoConstraint->fnSetPosition(fnScaledFlat(rpoConstraint->fnGetPosition(), _fFactor));
}

// Adds a level stretch after the last profile point. As it does not climb, its length along the
// road and its horizontal length are the same, and one value serves both lists. GetProfileLength
// grows by it.
void CStageData::fnAppendRunOut(float _fLength)
{
    if (m_vecProfileLength.empty() || m_vecProfilePoint.empty())
        return;
    const Scene_CPoint3 oLast = m_vecProfilePoint.back();
    m_vecProfileLength.push_back(m_vecProfileLength.back() + _fLength);
    m_vecProfilePoint.emplace_back(0.0f, oLast.y + _fLength, oLast.z);
}

// Brings a polyline to a wanted length without moving its ends, by sliding the points between them
// towards the straight line or away from it. The points are changed in place.
bool CStageData::fnFitPolylineLength(std::vector<Scene_CPoint3>& _rvecPoints, float _fTarget, const std::vector<bool>& _vecFixed)
{
    std::vector<Scene_CPoint3>& vecPoint = _rvecPoints;
    // With just two points there is nothing between the fixed ends that could be moved.
    if (!VZ_CHECK(vecPoint.size()>2, "scale : we need vertices between 2 checkpoints"))
        return false;
    const std::size_t n = vecPoint.size();
    bool bResult = true;
    // The straight line between the ends is the shortest the polyline can get. A shorter target is
    // replaced by it, and the result is then false although the points are still laid out.
    const float fMinLength = (vecPoint.front() - vecPoint.back()).Length();
    float fFinalLength = _fTarget;
    if (!VZ_CHECK(fFinalLength>=fMinLength, Basic_fnFormat("scale : waypoints in top view are to far away %f", fMinLength)))
    {
        bResult = false;
        fFinalLength = fMinLength;
    }

    std::vector<float> vecLength(n);
    for (int iIteration = 0; iIteration < g_iMaxFitIterations; ++iIteration)
    {
        vecLength[0] = 0.0f;
        for (std::size_t i = 1; i < n; ++i)
            vecLength[i] = vecLength[i - 1] + (vecPoint[i] - vecPoint[i - 1]).Length();
        const float S = vecLength[n - 1];
        if (std::fabs(fFinalLength - S) < g_fFitTolerance)
            break;
        // Every point in one place: there is no polyline to bend.
        if (!VZ_CHECK(S > 0.0f, "scale : polyline of no length"))
            return false;
        const std::vector<Scene_CPoint3> vecOld = vecPoint;
        // k = 1 keeps the polyline, k = 0 lays it on the chord; k > 1 bends it further out.
        const float k = S != fMinLength ? (fFinalLength - fMinLength) / (S - fMinLength) : 0.0f;
        // With a length of 120, a chord of 100 and a target of 110, k is 0.5 and each free point
        // goes halfway to its place on the chord. The length does not follow k in a straight line,
        // and fixed points take no part, so the loop measures again and repeats.
        for (std::size_t i = 1; i + 1 < n; ++i)
        {
            if (i < _vecFixed.size() && _vecFixed[i])
                continue;
            // The place on the chord follows the point's share of the current length, so the
            // points keep their order and relative spacing.
            const float t = vecLength[i] / S;
            const Scene_CPoint3 oOnChord = vecOld.front() * (1.0f - t) + vecOld.back() * t;
            vecPoint[i] = vecOld[i] * k + oOnChord * (1.0f - k);
        }
    }
    // True says that the target was no shorter than the chord and the polyline had some length.
    // Running out of rounds does not change it.
    return bResult;
}

// Cuts the top view and the profile at their checkpoints and bends each piece of the waypoint
// polyline until its length has the same share as in the profile. Checkpoints themselves stay in
// place, except a circuit's last waypoint, which the closing piece may move.
bool CStageData::fnFitTopViewToProfile()
{
    const std::size_t n = m_vecWaypoints.size();
    const float W = fnGetWaypointsLength();
    auto P = [this](std::size_t i) -> const Scene_CPoint3& { return m_vecWaypoints[i]->fnGetPosition(); };

    // Checkpoint distances along the top view, and along the profile, both closed by the end.
    std::vector<float> vecTopView;
    float fSum = 0.0f;
    // Counting starts at the second waypoint, so a checkpoint on the first one, at distance 0,
    // makes no piece.
    for (std::size_t i = 1; i < n; ++i)
    {
        fSum += (P(i) - P(i - 1)).Length();
        if (m_vecWaypoints[i]->fnIsCheckpoint())
            vecTopView.push_back(fSum);
    }
    // W also contains a circuit's closing section, so the last piece reaches back to the first
    // waypoint there.
    if (!vecTopView.empty() && !m_vecWaypoints.back()->fnIsCheckpoint())
        vecTopView.push_back(W);
    std::vector<float> vecProfile = m_vecCheckpoint;
    if (!vecProfile.empty() && !m_vecProfileLength.empty() && vecProfile.back() != m_vecProfileLength.back())
        vecProfile.push_back(m_vecProfileLength.back());

    // The two lists are matched by position, so unequal counts would pair the wrong pieces.
    // Nothing has been moved yet at this point.
    if (!VZ_CHECK(vecTopView.size() == vecProfile.size(),
                  Basic_fnFormat("top view of %d checkpoints, profile of %d", static_cast<int>(vecTopView.size()),
                                 static_cast<int>(vecProfile.size()))))
        return false;
    if (vecTopView.empty())
        return true;
    // Profile units per top-view unit: a top view of 50 against a profile of 100000 gives 2000. A
    // top view of no length gives infinity or NaN, which the check below turns away.
    const float v = vecProfile.back() / W;
    if (!VZ_CHECK(std::isfinite(v) && v > 0.0f, Basic_fnFormat("top view of length %f against a profile of %f", W, vecProfile.back())))
        return false;

    // Waypoints under a town, a monument or a bridge stay where they are within their piece.
    std::set<int> setFixed;
    for (const Scene_TPointer<CRoad>& rpoRoad : m_poRoadNetwork->fnGetRoads())
        for (const Scene_TPointer<CRoadPoint>& rpoPoint : rpoRoad->fnGetPoints())
            if (rpoPoint->fnGetWaypointID() != 0 &&
                (rpoPoint->fnGetCity() != 0 || rpoPoint->fnGetMonument2() != 0 || rpoPoint->fnGetBridgeAndTunnel2() != 0))
                setFixed.insert(rpoPoint->fnGetWaypointID());
    auto fnIsFixed = [&](std::size_t i) { return setFixed.count(m_vecWaypoints[i]->fnGetID()) != 0; };

    bool bResult = true;
    // The pieces are fitted in profile units, so that targets and tolerance apply as they are; the
    // results are divided by v again when they are stored.
    std::vector<Scene_CPoint3> vecPoints{P(0) * v};
    std::vector<bool> vecFixed{fnIsFixed(0)};
    // The first target is a distance from the start, the later ones are differences. A profile
    // with 300, 700 and 1000 gives pieces of 300, 400 and 300.
    float fTarget = vecProfile[0];
    std::size_t uiProfile = 0;
    std::size_t uiPieceStart = 0;
    for (std::size_t e = 1; e < n; ++e)
    {
        vecPoints.push_back(P(e) * v);
        vecFixed.push_back(fnIsFixed(e));
        const bool bLast = e == n - 1;
        if (!m_vecWaypoints[e]->fnIsCheckpoint() && !bLast)
            continue;
        if (m_bCircuit && bLast)
        {
            // The closing piece ends at the first waypoint, which turns the last waypoint into an
            // inner point that may move.
            vecPoints.push_back(P(0) * v);
            vecFixed.push_back(fnIsFixed(0));
        }
        // Once a piece failed, the later ones are left as they are.
        const bool bFitted = bResult && fnFitPolylineLength(vecPoints, fTarget, vecFixed);
        if (!bFitted)
            bResult = false;
        if (!bLast && uiProfile + 1 < vecProfile.size())
        {
            fTarget = vecProfile[uiProfile + 1] - vecProfile[uiProfile];
            ++uiProfile;
        }
        // The ends of the list never move: every point between them is a waypoint of the piece
        // that takes its new place (on a circuit's last piece, the last waypoint too).
        if (bFitted)
            for (std::size_t j = 1; j + 1 < vecPoints.size(); ++j)
                m_vecWaypoints[uiPieceStart + j]->fnSetPosition(vecPoints[j] / v);
        // The end of this piece is the start of the next and has not moved, so neighbouring pieces
        // stay joined. The flags restart with the points because both lists are read with the same
        // index.
        vecPoints.assign(1, P(e) * v);
        vecFixed.assign(1, fnIsFixed(e));
        uiPieceStart = e;
    }
    // Done after a failed piece too, since the pieces before it have already moved their
    // waypoints.
    m_poRoadNetwork->fnSnapPointsToWaypoints();
    return bResult;
}

float CStageData::fnGetWaypointDistance(int _iIndex) const
{
    const std::size_t uiSize = m_vecWaypoints.size();
    // On a circuit the index just past the last waypoint is allowed and means the first waypoint
    // again, one lap on. GetElementBounds hands out this index.
    const bool bInside = _iIndex >= 0 && (static_cast<std::size_t>(_iIndex) < uiSize ||
                                          (fnIsCircuit() && static_cast<std::size_t>(_iIndex) <= uiSize));
    if (!VZ_CHECK(bInside, Basic_fnFormat("index too large %d of %d waypoints", _iIndex, static_cast<int>(uiSize))))
        return _iIndex < 0 ? 0.0f : fnGetWaypointsLength();
    if (static_cast<std::size_t>(_iIndex) == uiSize)
        return fnGetWaypointsLength();
    float fDistance = 0.0f;
    for (std::size_t j = 0; j < static_cast<std::size_t>(_iIndex); ++j)
        fDistance += (m_vecWaypoints[j]->fnGetPosition() - m_vecWaypoints[j + 1]->fnGetPosition()).Length();
    return fDistance;
}

void CStageData::GetElementBounds(int _iFirstID, int _iLastID, int& _riFirst, int& _riLast) const
{
    _riFirst = fnGetIndexFromID(_iFirstID);
    _riLast = fnGetIndexFromID(_iLastID);
    if (!fnIsCircuit())
        return;
    const int n = fnGetNumWaypoints();
    const int iHalf = n / 2;
    // The first waypoint counts as index n when its partner lies in the second half of the lap.
    // With 10 waypoints, the pair 8 and 0 becomes 8 and 10, so the element crosses the closing
    // section instead of running back over nearly the whole lap.
    if (_riLast != 0 && _riFirst == 0 && _riLast > iHalf)
        _riFirst = n;
    else if (_riLast == 0 && _riFirst > iHalf)
        _riLast = n;
}

// With an anchor ID of 0 the waypoint goes to the end of the list and _bAfter has no effect.
int CStageData::fnInsertWaypoint(CWaypoint* _poWaypoint, int _iAnchorID, bool _bAfter)
{
    auto oWhere = m_vecWaypoints.end();
    if (_iAnchorID != 0)
    {
        const auto oAnchor = std::find_if(m_vecWaypoints.begin(), m_vecWaypoints.end(),
                                          [_iAnchorID](const Scene_TPointer<CWaypoint>& _rpoWaypoint) {
                                              return _rpoWaypoint->fnGetID() == _iAnchorID;
                                          });
        // An unknown anchor is reported, and the waypoint is still inserted, at the end.
        if (VZ_CHECK(oAnchor != m_vecWaypoints.end(), Basic_fnFormat("waypoint %d not found", _iAnchorID)))
            oWhere = _bAfter ? oAnchor + 1 : oAnchor;
    }
    m_vecWaypoints.emplace(oWhere, _poWaypoint);
    return _poWaypoint->fnGetID();
}

void CStageData::fnRemoveWaypoint(int _iWaypointID)
{
    // The road network is told first, while the waypoint still exists, and also when the list
    // turns out not to hold this ID.
    m_poRoadNetwork->fnClearWaypointRefs(_iWaypointID);
    const auto oWaypoint = std::find_if(m_vecWaypoints.begin(), m_vecWaypoints.end(),
                                        [_iWaypointID](const Scene_TPointer<CWaypoint>& _rpoWaypoint) {
                                            return _rpoWaypoint->fnGetID() == _iWaypointID;
                                        });
    if (VZ_CHECK(oWaypoint != m_vecWaypoints.end(), Basic_fnFormat("waypoint %d not found", _iWaypointID)))
        m_vecWaypoints.erase(oWaypoint);
}
