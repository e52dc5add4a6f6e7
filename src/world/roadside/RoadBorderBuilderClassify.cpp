// The road border builder's description of its section (stretches of uniform turn, slope and
// surroundings) and the tests every placement asks of it: exclusion, acceptance by a stretch and
// the collisions with copies already decided.
#include "world/roadside/RoadBorderBuilder.h"

#include "core/signal/BuildSlice.h"
#include "stage/Spline.h"
#include "world/roadside/RoadBorderData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

constexpr float s_fPi = std::numbers::pi_v<float>;
constexpr float s_fSteepSlope = 0.10471976f; // 6 degrees
constexpr float s_fIsolatedDistance = 50.0f;
// A new entry at least this often, even where nothing changes.
constexpr float s_fLongestStretch = 10.0f;
// ClassifyRoadSections strides by the coarse step while nothing changes and by the fine one to
// locate a change.
constexpr float s_fCoarseStep = 4.0f;
constexpr float s_fFineStep = 1.0f;
// Shortest run that keeps its turn class, by class 1..4.
constexpr float s_afRunThresholds[] = {0.0f, 30.0f, 20.0f, 10.0f};

// Grades a turn from 1 (straight) to 4 (hardest) by its size alone, ignoring the direction. The
// limits are about 0.098, 0.033 and 0.012 radians, so both 0.05 and -0.05 give class 3.
int fnTurnClass(float _fAngle)
{
    const float fAngle = std::fabs(_fAngle);
    if (fAngle > s_fPi / 32.0f)
        return 4;
    if (fAngle > s_fPi / 96.0f)
        return 3;
    if (fAngle > s_fPi / 256.0f)
        return 2;
    return 1;
}

// Half of the size and spacing together: a size of 2 with a space of 1 keeps others 1.5 away.
float fnRadius(const RoadBorderObject& _roObject)
{
    return (_roObject.m_fSpace + _roObject.m_fSize) / 2.0f;
}

// The same-rank rule against one copy.
bool fnCollidesAlong(const RoadBorderObject& _roObject, float _fBegin, float _fEnd, const RoadBorderObject& _roOther, float _fPosition,
                     bool _bBefore)
{
    float fQBegin = 0.0f;
    float fQEnd = 0.0f;
    // A copy without an extent blocks nothing.
    if (!_roOther.GetExtent(_fPosition, _bBefore, fQBegin, fQEnd))
        return false;
    if (_fEnd >= fQBegin && _fBegin <= fQEnd)
        return true;
    // The gap between the two extents must be at least the sum of both radii. An object ending at
    // 10 with radius 1.5 collides with one beginning at 12 with radius 1, since 11 < 11.5; a gap
    // of exactly 2.5 would pass.
    if (_fEnd < fQBegin)
        return fQBegin - fnRadius(_roOther) < _fEnd + fnRadius(_roObject);
    return fQEnd + fnRadius(_roOther) > _fBegin - fnRadius(_roObject);
}

// The cross-rank rule against one copy standing _fDY aside.
bool fnCollidesAcross(const RoadBorderObject& _roObject, float _fBegin, float _fEnd, float _fDY, const RoadBorderObject& _roOther,
                      float _fPosition, bool _bBefore)
{
    float fQBegin = 0.0f;
    float fQEnd = 0.0f;
    if (!_roOther.GetExtent(_fPosition, _bBefore, fQBegin, fQEnd))
        return false;
    const float fReach = fnRadius(_roObject) + fnRadius(_roOther);
    // Where the extents overlap along the road, only the sideways distance can separate the two.
    if (_fEnd >= fQBegin && _fBegin <= fQEnd)
        return std::fabs(_fDY) < fReach;
    const float fGap = _fEnd < fQBegin ? fQBegin - _fEnd : _fBegin - fQEnd;
    // Otherwise the gap along the road and the sideways distance combine as a diagonal: a gap of
    // 1.5 and 2 aside make 2.5, which just clears a reach of 2.5.
    return std::sqrt(fGap * fGap + _fDY * _fDY) < fReach;
}

} // namespace

// --- Slope and turn ------------------------------------------------------------------------------

float RoadBorderBuilder::GetSlope(float _fPosition, bool& _rbRising) const
{
    const float L = m_fSplineLength;
    // Positions on side 2 count from the far end of the spline, so they are mirrored before
    // sampling.
    const float x = m_iSide == 2 ? L - _fPosition : _fPosition;
    // The slope is averaged over 50 units each way, cut off at the ends of the spline: at 20 the
    // window is 0 to 70, and the height difference is divided by 70.
    const float x0 = std::max(x - 50.0f, 0.0f);
    const float x1 = std::min(x + 50.0f, L);
    _rbRising = false;
    if (L <= 0.0f || x1 <= x0)
        return 0.0f;
    Scene_CPoint3 oNear;
    Scene_CPoint3 oFar;
    m_poHeightSpline->GetPointAtLength(x0 / L, oNear);
    m_poHeightSpline->GetPointAtLength(x1 / L, oFar);
    // Rising refers to the direction of the spline on both sides of the road; a level stretch
    // counts as not rising.
    _rbRising = oFar.z > oNear.z;
    return std::atan(std::fabs(oFar.z - oNear.z) / (x1 - x0));
}

// Measures the signed angle from the chord between the point 2 units back and the position to the
// chord between the same back point and the point 2 units ahead, seen from above. It is positive
// when the spline bends counterclockwise. Points (0,0), (2,0) and (4,0.4) give about 0.0997, which
// fnTurnClass puts in class 4.
float RoadBorderBuilder::GetTurn(float _fPosition) const
{
    const float L = m_fSplineLength;
    if (L <= 0.0f)
        return 0.0f;
    const float x = m_iSide == 2 ? L - _fPosition : _fPosition;
    Scene_CPoint3 aoPoints[3];
    m_poAxisSpline->GetPointAtLength(std::clamp(std::max(x - 2.0f, 0.0f) / L, 0.0f, 1.0f), aoPoints[0]);
    m_poAxisSpline->GetPointAtLength(std::clamp(x / L, 0.0f, 1.0f), aoPoints[1]);
    m_poAxisSpline->GetPointAtLength(std::clamp(std::min(x + 2.0f, L) / L, 0.0f, 1.0f), aoPoints[2]);
    Scene_CPoint3 u(aoPoints[1].x - aoPoints[0].x, aoPoints[1].y - aoPoints[0].y, 0.0f);
    Scene_CPoint3 v(aoPoints[2].x - aoPoints[0].x, aoPoints[2].y - aoPoints[0].y, 0.0f);
    // At the start of the spline the back point and the position coincide; a chord that short has
    // no usable direction, so the road counts as straight.
    if (u.Length() < 0.01f || v.Length() < 0.01f)
        return 0.0f;
    u.Unitize();
    v.Unitize();
    const float fCross = u.x * v.y - u.y * v.x;
    if (std::fabs(fCross) > 0.0001f)
    {
        // Rounding can push the cross product of two unit vectors past 1, where asin would return
        // NaN.
        if (std::fabs(fCross) >= 1.0f)
            return fCross > 0.0f ? s_fPi / 2.0f : -s_fPi / 2.0f;
        return std::asin(fCross);
    }
    // Nearly parallel chords have almost no cross product, so the dot product tells straight on
    // from a complete reversal.
    return u.x * v.x + u.y * v.y < 0.0f ? s_fPi : 0.0f;
}

// --- Classification ------------------------------------------------------------------------------

bool RoadBorderBuilder::ClassifyRoadSections(const std::vector<Scene_CPoint3>& _rvecIsolated)
{
    m_vecEntries.clear();
    RoadBorderSectionEntry oLast;
    const float L = m_fSplineLength;
    const float fEnd = m_fSectionStart + m_fSectionLength;
    float d = m_fSectionStart;
    bool bRefining = false;
    bool bCoarseStep = false;
    // Walks the section in coarse steps and goes back to locate a change. With an entry at 0 and a
    // change at 5, the samples are at 1 and 5, then 2, 3, 4 and 5 again, where the new entry is
    // made. On an unchanging road they are at 1, 5, 9 and 13, then 10 and 11, and the entry falls
    // at 11.
    while (d < fEnd)
    {
        // Sampling half a unit further on keeps a section that starts at 0 off the very end of the
        // spline, where GetTurn can have an empty chord and report no turn.
        const float fSample = d + 0.5f;
        bool bRising = false;
        const float fSlope = GetSlope(fSample, bRising);
        const float fTurn = GetTurn(fSample);
        std::uint32_t uiFlags = static_cast<std::uint32_t>(fnTurnClass(fTurn));
        uiFlags |= fSlope < s_fSteepSlope ? RoadBorderSectionEntry::s_uiGentleSlope : RoadBorderSectionEntry::s_uiSteepSlope;
        if (!_rvecIsolated.empty() && L > 0.0f)
        {
            const float fParameter = std::clamp(m_iSide == 2 ? (L - d + 0.5f) / L : fSample / L, 0.0f, 1.0f);
            const float fRoad = m_iSide == 2 ? (1.0f - fParameter) * L : fParameter * L;
            const Scene_CPoint3 oRoad = GetRoadPoint(fRoad, 0.0f);
            // One building closer than 50 is enough to mark the stretch.
            for (const Scene_CPoint3& roBuilding : _rvecIsolated)
                if ((roBuilding - oRoad).Length() < s_fIsolatedDistance)
                {
                    uiFlags |= RoadBorderSectionEntry::s_uiNearIsolated;
                    break;
                }
        }
        // Rising follows the spline, so a reversed section swaps the two flags. A level road
        // counts as descending, or as climbing when reversed.
        uiFlags |= bRising == m_bReversed ? RoadBorderSectionEntry::s_uiDescending : RoadBorderSectionEntry::s_uiClimbing;

        // The comparison is with the last entry rather than the last sample, so a slow drift adds
        // up until it earns an entry of its own.
        const bool bChange = uiFlags != oLast.m_uiFlags || std::fabs(fTurn - oLast.m_fTurnAngle) > 0.005f ||
                             std::fabs(fSlope - oLast.m_fSlopeAngle) > 0.002f || d > oLast.m_fDistance + s_fLongestStretch;
        if (!bChange)
        {
            // Only a coarse step without a change allows the walk to go back. Fine steps leave the
            // mark cleared, so the same stretch is not walked back over twice.
            d += bRefining ? s_fFineStep : s_fCoarseStep;
            bCoarseStep = !bRefining;
        }
        else if (bCoarseStep)
        {
            // The change lies somewhere in the last coarse step: walk it again unit by unit.
            d -= s_fCoarseStep - s_fFineStep;
            bRefining = true;
            bCoarseStep = false;
        }
        else
        {
            oLast = RoadBorderSectionEntry{d, fTurn, fSlope, uiFlags};
            m_vecEntries.push_back(oLast);
            bRefining = false;
            d += s_fFineStep;
        }
    }
    // Needs the finished list, because the length of a run is known only from the entry that
    // follows it.
    SmoothTurnClasses(m_vecEntries);
    return true;
}

// Gives a run of neighbouring turn entries (class 2 or more) one common class, so that short
// wobbles don't split a bend. A run closes at the first straight entry; its highest class is kept
// if the run is long enough, otherwise a lower one is tried.
void RoadBorderBuilder::SmoothTurnClasses(std::vector<RoadBorderSectionEntry>& _rvecEntries)
{
    const auto fnThreshold = [](int _iClass) { return s_afRunThresholds[std::clamp(_iClass, 1, 4) - 1]; };
    std::size_t uiRunStart = 0;
    int iRunClass = 0; // 0: no run open
    // Entries of a run too short for any class keep their classes until the next turn entry.
    std::size_t uiPendingStart = 0;
    std::size_t uiPendingEnd = 0;
    for (std::size_t i = 0; i < _rvecEntries.size(); ++i)
    {
        const int iClass = _rvecEntries[i].GetTurnClass();
        if (iClass >= 2)
        {
            // A further turn entry settles the earlier short run: it is flattened to straight. The
            // range is then emptied so that this happens only once.
            for (std::size_t k = uiPendingStart; k < uiPendingEnd; ++k)
                _rvecEntries[k].SetTurnClass(1);
            uiPendingStart = uiPendingEnd = 0;
            if (iRunClass == 0)
                uiRunStart = i;
            iRunClass = std::max(iRunClass, iClass);
            continue;
        }
        if (iRunClass == 0)
            continue;
        // Measured up to the straight entry that closes the run, so even a run of a single entry
        // has a length.
        const float l = _rvecEntries[i].m_fDistance - _rvecEntries[uiRunStart].m_fDistance;
        int iKept = 0;
        // Each lower class multiplies the length by one more. A run of highest class 3 and length
        // 16 fails 20 <= 16 but passes 30 <= 32, so it becomes class 2. With highest class 4, the
        // three tests all come down to a length of at least 10.
        for (int c = iRunClass, m = 1; c >= 2; --c, ++m)
            if (fnThreshold(c) <= static_cast<float>(m) * l)
            {
                iKept = c;
                break;
            }
        if (iKept != 0)
            for (std::size_t k = uiRunStart; k < i; ++k)
                _rvecEntries[k].SetTurnClass(iKept);
        else
        {
            uiPendingStart = uiRunStart;
            uiPendingEnd = i;
        }
        iRunClass = 0;
    }
    // A run still open at the end of the section has no closing entry to measure against, so it
    // takes its highest class whatever its length.
    if (iRunClass != 0)
        for (std::size_t k = uiRunStart; k < _rvecEntries.size(); ++k)
            _rvecEntries[k].SetTurnClass(iRunClass);
}

// --- Constraints ---------------------------------------------------------------------------------

bool RoadBorderBuilder::IsObjectExcluded(const RoadBorderObject& _roObject) const
{
    // Without border data the weather counts as good, which rules out the objects meant for bad
    // weather.
    const bool bGoodWeather = m_poBorderData == nullptr || m_poBorderData->m_bGoodWeather;
    if (_roObject.HasConstraint(bGoodWeather ? RoadBorderObject::eConstraint_WeatherBad : RoadBorderObject::eConstraint_WeatherGood))
        return true;
    if (_roObject.HasConstraint(RoadBorderObject::eConstraint_OneSide) && _roObject.m_iChosenSide != m_iSide)
        return true;
    if (_roObject.HasConstraint(RoadBorderObject::eConstraint_OnWay) && !m_bOnWay)
        return true;
    if (_roObject.HasConstraint(RoadBorderObject::eConstraint_FinishSection) && !m_bSprint)
        return true;
    return _roObject.HasConstraint(RoadBorderObject::eConstraint_NotOnFinishSection) && m_bSprint;
}

// Tests an object against one stretch: first terrain and turn, then the slope limits, then the
// ground under its rank, and last the cliff edge. The order matters, because a cliff edge found at
// the end can still overrule a failed turn test but none of the other refusals.
bool RoadBorderBuilder::IsEntryAccepted(const RoadBorderObject& _roObject, float _fPosition, const RoadBorderSectionEntry& _roEntry,
                                        int _iRank) const
{
    BuildSlice_fnYield();
    using O = RoadBorderObject;
    const std::uint32_t uiTerrain = _roEntry.GetTerrainClass();
    if (_roObject.HasConstraint(O::eConstraint_MountainOnly) && uiTerrain != RoadBorderSectionEntry::s_uiSteepSlope)
        return false;
    if (_roObject.HasConstraint(O::eConstraint_FieldOnly) && uiTerrain != RoadBorderSectionEntry::s_uiGentleSlope)
        return false;
    if (_roObject.HasConstraint(O::eConstraint_NoVillageIsolated) && (_roEntry.m_uiFlags & RoadBorderSectionEntry::s_uiNearIsolated) != 0)
        return false;

    // Set when a cliff-edge object fails a turn test; the refusal then waits for the drop
    // measurement at the end.
    bool bDeferred = false;
    const bool bCliff = _roObject.HasConstraint(O::eConstraint_CliffEdge);
    const int iClass = _roEntry.GetTurnClass();
    const float fTurn = _roEntry.m_fTurnAngle;
    // On side 1 a positive angle bends towards the border, on the other side a negative one. With
    // an angle of 0 the border is neither inner nor outer.
    const bool bInner = m_iSide == 1 ? fTurn > 0.0f : fTurn < 0.0f;
    const bool bOuter = m_iSide == 1 ? fTurn < 0.0f : fTurn > 0.0f;
    // A class 3 turn counts as hard only where the road is steep.
    if (_roObject.HasConstraint(O::eConstraint_HardTurn) && !(iClass == 4 || (iClass == 3 && _roEntry.IsSteep())))
    {
        if (!bCliff)
            return false;
        bDeferred = true;
    }
    if (_roObject.HasConstraint(O::eConstraint_StraightRoad) && iClass > 2)
        return false;
    // Only an inner bend sharper than 9 degrees is refused here.
    if (_roObject.HasConstraint(O::eConstraint_NoInternTurn) && iClass == 4 && std::fabs(fTurn) > s_fPi / 20.0f && bInner)
        return false;
    if (_roObject.HasConstraint(O::eConstraint_OutsideRoad) && (iClass == 3 || iClass == 4) && bOuter)
        return false;
    if (_roObject.HasConstraint(O::eConstraint_ExternTurn) && iClass != 1 && bInner)
    {
        if (!bCliff)
            return false;
        bDeferred = true;
    }
    if (_roEntry.m_fSlopeAngle < _roObject.m_fSlopeMin || _roEntry.m_fSlopeAngle > _roObject.m_fSlopeMax)
        return false;
    // The first rank is not checked against the ground. The range test also keeps the index into
    // the rank offsets valid.
    if (_iRank > 0 && _iRank < O::s_iNumRanks)
    {
        const Scene_CPoint3 oPoint = GetRoadPoint(_fPosition, m_fLateralOffset + s_afRankOffsets[_iRank]);
        const float h = GetTerrainHeight(oPoint);
        // FLT_MAX stands for no ground found, and the object is then not refused for its height.
        if (h != FLT_MAX)
        {
            const float dh = h - oPoint.z;
            // The ground may lie at most 0.05 below the point and at most the object's
            // incrustation above it. With an incrustation of 0.3, ground 0.2 higher passes and
            // ground 0.1 lower fails.
            if (dh > _roObject.m_fIncrustation || dh < -0.05f)
                return false;
        }
    }
    if (bCliff)
    {
        // Without ground beyond the border the drop cannot be measured: the test passes.
        const Scene_CPoint3 oPoint = GetRoadPoint(_fPosition, m_fLateralOffset + 1.0f);
        const float h = GetTerrainHeight(oPoint);
        // A drop of 0.4 or more, one unit outside the border, accepts the object even if a turn
        // test was deferred.
        if (h == FLT_MAX || h - oPoint.z <= -0.4f)
            return true;
        // Without a drop, an object that also asks for a hard turn may still pass on its turn
        // alone; one that asks only for the cliff is refused.
        if (!_roObject.HasConstraint(O::eConstraint_HardTurn))
            return false;
    }
    return !bDeferred;
}

// --- Collisions ----------------------------------------------------------------------------------

bool RoadBorderBuilder::CollidesOnRank(const RoadBorderObject& _roObject, float _fPosition, bool _bBefore,
                                       const RoadBorderRankContainer& _roRank, const RoadBorderFinishContainer& _roFinish) const
{
    float a = 0.0f;
    float b = 0.0f;
    // An object that yields no extent at this position collides with nothing.
    if (!_roObject.GetExtent(_fPosition, _bBefore, a, b))
        return false;
    for (const auto& [fPosition, oPlacement] : _roRank)
        if (oPlacement.m_spTemplate != nullptr && fnCollidesAlong(_roObject, a, b, *oPlacement.m_spTemplate, fPosition, oPlacement.m_bBefore))
            return true;
    // The finish copies live in a container of their own, so a rank that is free is not enough.
    return CollidesInFinishArea(_roObject, _fPosition, _bBefore, _roFinish);
}

// Uses the rule along the road only: the lateral offsets of the finish copies play no part here,
// unlike in CollidesAcrossRanks.
bool RoadBorderBuilder::CollidesInFinishArea(const RoadBorderObject& _roObject, float _fPosition, bool _bBefore,
                                             const RoadBorderFinishContainer& _roFinish) const
{
    float a = 0.0f;
    float b = 0.0f;
    if (!_roObject.GetExtent(_fPosition, _bBefore, a, b))
        return false;
    for (const auto& [fPosition, oPlacement] : _roFinish)
        if (oPlacement.m_spTemplate != nullptr && fnCollidesAlong(_roObject, a, b, *oPlacement.m_spTemplate, fPosition, oPlacement.m_bBefore))
            return true;
    return false;
}

// Checks one lateral offset against the copies of all ranks and of the finish. The object's own
// extent is taken as not placed before the position, while the others use their stored flag.
bool RoadBorderBuilder::CollidesAcrossRanks(const RoadBorderObject& _roObject, float _fPosition, float _fLateralOffset,
                                            const RoadBorderRankContainers& _roRanks, const RoadBorderFinishContainer& _roFinish) const
{
    float a = 0.0f;
    float b = 0.0f;
    if (!_roObject.GetExtent(_fPosition, false, a, b))
        return false;
    for (int r = 0; r < RoadBorderObject::s_iNumRanks; ++r)
    {
        // For a rank at the same offset this is 0, and the test then amounts to the rule along the
        // road.
        const float fDY = _fLateralOffset - s_afRankOffsets[r];
        for (const auto& [fPosition, oPlacement] : _roRanks[r])
            if (oPlacement.m_spTemplate != nullptr &&
                fnCollidesAcross(_roObject, a, b, fDY, *oPlacement.m_spTemplate, fPosition, oPlacement.m_bBefore))
                return true;
    }
    // Finish copies carry their own lateral offset instead of taking it from a rank.
    for (const auto& [fPosition, oPlacement] : _roFinish)
        if (oPlacement.m_spTemplate != nullptr &&
            fnCollidesAcross(_roObject, a, b, _fLateralOffset - oPlacement.m_fLateralOffset, *oPlacement.m_spTemplate, fPosition,
                             oPlacement.m_bBefore))
            return true;
    return false;
}
