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
    // One flag changed in place (nothing outside the list), and the first _iCount cleared.
    void SetConnection(int _iIndex, bool _bConnected)
    {
        if (_iIndex >= 0 && static_cast<std::size_t>(_iIndex) < m_vecFlags.size())
            m_vecFlags[static_cast<std::size_t>(_iIndex)] = _bConnected ? 1 : 0;
    }
    void ClearConnections(int _iCount)
    {
        for (std::size_t i = 0; i < m_vecFlags.size() && static_cast<int>(i) < _iCount; ++i)
            m_vecFlags[i] = 0;
    }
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
