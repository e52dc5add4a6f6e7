// CRoadPointIndex: the points of a road network by their exact place, each place's points in
// road order and point order, so that linking finds the first other point at a place without a
// walk over every point of the network.
#pragma once

#include "scene/RefObject.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class CRoad;
class CRoadPoint;
class Scene_CPoint3;

class CRoadPointIndex
{
public:
    struct SEntry
    {
        const CRoad* m_poRoad;
        CRoadPoint* m_poPoint;
    };

    // A road and its points.
    struct SRoadPoints
    {
        const CRoad* m_poRoad;
        const std::vector<Scene_TPointer<CRoadPoint>>* m_pvecPoints;
    };
    // Indexes the points of the roads, in the order given.
    explicit CRoadPointIndex(const std::vector<SRoadPoints>& _vecRoads);

    // The first point other than _poPoint at exactly its place, or null.
    const SEntry* fnFindOther(const CRoadPoint* _poPoint) const;
    // Forgets a point (taken out of its road).
    void fnRemove(const CRoadPoint* _poPoint);

private:
    using SKey = std::array<std::uint32_t, 3>;
    struct SKeyHash
    {
        std::size_t operator()(const SKey& _roKey) const;
    };
    // The bits of the coordinates, equal where the coordinates compare equal (-0 is 0); none
    // for a place that is not a number, which equals no place.
    static std::optional<SKey> s_fn_ooKey(const Scene_CPoint3& _roPosition);

    std::unordered_map<SKey, std::vector<SEntry>, SKeyHash> m_mapPlaces;
};
