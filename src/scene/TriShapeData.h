// Vertex data with a list of triangles of 16-bit vertex indices, of which the first active
// count are drawn.
#pragma once

#include "scene/GeometryData.h"

#include <array>
#include <cstdint>
#include <vector>

class Scene_CTriShapeData : public Scene_CGeometryData
{
public:
    Scene_CTriShapeData() = default;

    int GetTriangleCount() const { return static_cast<int>(m_vecTriangles.size()); }
    int GetActiveTriangleCount() const;
    void SetActiveTriangleCount(int _iCount) { m_iActiveTriangles = _iCount; }
    // Sets the triangles; an index beyond the vertices makes the call refuse them (false).
    bool SetTriangles(std::vector<std::array<std::uint16_t, 3>> _vecTriangles);
    const std::vector<std::array<std::uint16_t, 3>>& GetTriangles() const { return m_vecTriangles; }

    int GetDrawnTriangleCount() const override { return GetActiveTriangleCount(); }
    bool GetDrawnTriangle(int _iIndex, std::array<std::uint16_t, 3>& _raTriangle) const override;
    Scene_CGeometryData* CreateClone() const override { return new Scene_CTriShapeData(*this); }
    bool operator==(const Scene_CTriShapeData& _roOther) const;

protected:
    Scene_CTriShapeData(const Scene_CTriShapeData&) = default;

private:
    std::vector<std::array<std::uint16_t, 3>> m_vecTriangles;
    int m_iActiveTriangles = -1; // every triangle
};
