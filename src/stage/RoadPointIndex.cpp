// The points of a road network by their place.
#include "stage/RoadPointIndex.h"

#include "stage/RoadPoint.h"

#include <algorithm>
#include <bit>
#include <cmath>

// Groups road points by the bits of their three coordinates, so that points stacked at one place
// share one list. The constructor fills the lists; lookup and removal build the same key from the
// point's present position, so a point has to be removed before it is moved. The entries hold bare
// pointers that keep no road or point alive, so both must outlive the entries naming them.
CRoadPointIndex::CRoadPointIndex(const std::vector<SRoadPoints>& _vecRoads)
{
    for (const SRoadPoints& roRoad : _vecRoads)
        for (const Scene_TPointer<CRoadPoint>& rpoPoint : *roRoad.m_pvecPoints)
            if (const std::optional<SKey> ooKey = s_fn_ooKey(rpoPoint->fnGetPosition()))
                m_mapPlaces[*ooKey].push_back({roRoad.m_poRoad, rpoPoint.get()});
}

const CRoadPointIndex::SEntry* CRoadPointIndex::fnFindOther(const CRoadPoint* _poPoint) const
{
    const std::optional<SKey> ooKey = s_fn_ooKey(_poPoint->fnGetPosition());
    if (!ooKey)
        return nullptr;
    const auto oPlace = m_mapPlaces.find(*ooKey);
    if (oPlace == m_mapPlaces.end())
        return nullptr;
    for (const SEntry& roEntry : oPlace->second)
        if (roEntry.m_poPoint != _poPoint)
            return &roEntry;
    return nullptr;
}

void CRoadPointIndex::fnRemove(const CRoadPoint* _poPoint)
{
    const std::optional<SKey> ooKey = s_fn_ooKey(_poPoint->fnGetPosition());
    if (!ooKey)
        return;
    const auto oPlace = m_mapPlaces.find(*ooKey);
    if (oPlace != m_mapPlaces.end())
        std::erase_if(oPlace->second, [_poPoint](const SEntry& _roEntry) { return _roEntry.m_poPoint == _poPoint; });
}

std::size_t CRoadPointIndex::SKeyHash::operator()(const SKey& _roKey) const
{
    // A 64-bit mix of the three words: float bits differ mostly in their high bits.
    std::uint64_t uiHash = 0x9E3779B97F4A7C15ull;
    for (const std::uint32_t uiWord : _roKey)
    {
        uiHash ^= uiWord;
        uiHash *= 0xBF58476D1CE4E5B9ull;
        // Multiplying only carries bits upward, so this shift folds the high bits back down before
        // the next word is mixed in.
        uiHash ^= uiHash >> 31;
    }
    return static_cast<std::size_t>(uiHash);
}

std::optional<CRoadPointIndex::SKey> CRoadPointIndex::s_fn_ooKey(const Scene_CPoint3& _roPosition)
{
    SKey oKey{};
    const float afCoordinates[3] = {_roPosition.x, _roPosition.y, _roPosition.z};
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (std::isnan(afCoordinates[i]))
            return std::nullopt;
        // Adding +0 turns -0 (0x80000000) into +0 (0x00000000), so coordinates that compare equal
        // also have equal bits.
        oKey[i] = std::bit_cast<std::uint32_t>(afCoordinates[i] + 0.0f);
    }
    return oKey;
}
