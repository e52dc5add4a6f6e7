// Vertex data drawn as lines: vertex i is joined to vertex i + 1 when its connection flag is
// set (a flag per vertex; the last one's is never drawn).
#pragma once

#include "scene/GeometryData.h"

#include <cstdint>
#include <vector>

class Scene_CLinesData : public Scene_CGeometryData
{
public:
    Scene_CLinesData() = default;

    // One flag per vertex; refused (false) for another count.
    bool SetConnections(std::vector<std::uint8_t> _vecFlags);
    const std::vector<std::uint8_t>& GetConnections() const { return m_vecFlags; }
    // The number of segments drawn.
    int GetSegmentCount() const;

    Scene_CGeometryData* CreateClone() const override { return new Scene_CLinesData(*this); }
    bool operator==(const Scene_CLinesData& _roOther) const
    {
        return Scene_CGeometryData::operator==(_roOther) && m_vecFlags == _roOther.m_vecFlags;
    }

protected:
    Scene_CLinesData(const Scene_CLinesData&) = default;

private:
    std::vector<std::uint8_t> m_vecFlags;
};
