// Vertex data drawn as triangle strips: the lengths of the strips and their vertex indices one
// strip after the other. Each index after the second makes a triangle with the two before it,
// every other one turned so that all face one way; triangles with a repeated vertex (which join
// strips) are not drawn.
#pragma once

#include "scene/GeometryData.h"

#include <cstdint>
#include <vector>

class Scene_CTriStripsData : public Scene_CGeometryData
{
public:
    Scene_CTriStripsData() = default;

    // Sets the strips; refused (false, nothing changed) when the lengths do not add up to the
    // indices, a strip is shorter than three or an index lies beyond the vertices.
    bool SetStrips(std::vector<std::uint16_t> _vecLengths, std::vector<std::uint16_t> _vecIndices);
    const std::vector<std::uint16_t>& GetStripLengths() const { return m_vecLengths; }
    const std::vector<std::uint16_t>& GetStripIndices() const { return m_vecIndices; }

    int GetDrawnTriangleCount() const override { return static_cast<int>(m_vecTriangleStarts.size()); }
    bool GetDrawnTriangle(int _iIndex, std::array<std::uint16_t, 3>& _raTriangle) const override;
    Scene_CGeometryData* CreateClone() const override { return new Scene_CTriStripsData(*this); }
    bool operator==(const Scene_CTriStripsData& _roOther) const;

protected:
    Scene_CTriStripsData(const Scene_CTriStripsData&) = default;

private:
    std::vector<std::uint16_t> m_vecLengths;
    std::vector<std::uint16_t> m_vecIndices;
    // Per triangle of the strips: the position of its first index, and whether it is turned.
    std::vector<std::uint32_t> m_vecTriangleStarts;
};
