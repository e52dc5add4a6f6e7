// The rider under a window point.
#include "raceclient/riders/CyclistPick.h"

#include "scene/Node.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// Below this the ray and the segment count as parallel.
constexpr float s_fParallel = 0.0001f;

} // namespace

// Minimises the length of w + s * direction - t * segment: first for two endless lines, then again
// for whichever limit was broken. The direction need not have unit length. A ray from the origin
// along x and a unit upright segment starting at (5, 0.5, -0.5) give s = 5, t = 0.5 and a result
// of 0.25.
float IRC2_fn_fRaySegmentSqrDistance(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection,
                                     const Scene_CPoint3& _roStart, const Scene_CPoint3& _roSegment)
{
    const Scene_CPoint3 w = _roOrigin - _roStart;
    const float a = _roDirection.Dot(_roDirection);
    const float b = _roDirection.Dot(_roSegment);
    const float c = _roSegment.Dot(_roSegment);
    const float d = _roDirection.Dot(w);
    const float e = _roSegment.Dot(w);
    // For unit vectors this is the squared sine of the angle between them, hence near 0 when
    // parallel.
    const float fDet = a * c - b * b;
    // Along the ray s >= 0, along the segment 0 <= t <= 1.
    float s = 0.0f;
    float t = 0.0f;
    if (fDet >= s_fParallel)
    {
        s = (b * e - c * d) / fDet;
        t = (a * e - b * d) / fDet;
    }
    // The nearest point is taken at the ray's origin, which is projected onto the segment; a
    // segment of no length keeps t = 0.
    if (fDet < s_fParallel || s < 0.0f)
    {
        s = 0.0f;
        t = c > 0.0f ? e / c : 0.0f;
    }
    // With t held at an end, s is solved again for that end point.
    if (t < 0.0f || t > 1.0f)
    {
        t = std::clamp(t, 0.0f, 1.0f);
        s = a > 0.0f ? std::max(0.0f, (t * b - d) / a) : 0.0f;
    }
    return (w + _roDirection * s - _roSegment * t).SqrLength();
}

int IRC2_fn_iPickCyclistOnRay(const Scene_CNode* _poRiders, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection)
{
    if (_poRiders == nullptr)
        return -1;
    std::vector<std::pair<float, int>> vecHits;
    for (int i = 0; i < _poRiders->GetChildCount(); ++i)
    {
        const Scene_CObject* poRider = _poRiders->GetAt(i);
        if (poRider == nullptr)
            continue;
        const Scene_CPoint3 oStart = poRider->GetWorldBound().GetCenter() - Scene_CPoint3(0.0f, 0.0f, 0.5f);
        vecHits.emplace_back(IRC2_fn_fRaySegmentSqrDistance(_roOrigin, _roDirection, oStart, Scene_CPoint3(0.0f, 0.0f, 1.0f)), i);
    }
    // Being stable, the sort leaves equal distances in child order.
    std::stable_sort(vecHits.begin(), vecHits.end(), [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; });
    if (vecHits.empty() || !(vecHits.front().first < 1.0f))
        return -1;
    return vecHits.front().second;
}
