// Vertex data shared by geometries: positions, normals, binormals and tangents, colours and UV
// sets, with the active vertex count, how often it changes (consistency), what the renderer may
// drop or pack once it holds a copy (keep and compress flags), what changed since the last
// upload (changed marks) and the bound of the positions.
#pragma once

#include "scene/Bound.h"
#include "scene/Color.h"
#include "scene/RefObject.h"

#include <array>
#include <cstdint>
#include <vector>

class Scene_CTexCoord
{
public:
    bool operator==(const Scene_CTexCoord&) const = default;
    float u = 0.0f;
    float v = 0.0f;
};

class Scene_CGeometryData : public Scene_CRefObject
{
public:
    enum EConsistency : std::uint8_t
    {
        eMutable,
        eStatic,
        eVolatile,
    };
    // Changed marks and keep / compress flags, one bit per array.
    enum EArray : std::uint32_t
    {
        ePositions = 1u << 0,
        eNormals = 1u << 1,
        eColors = 1u << 2,
        eTexCoords = 1u << 3,
        eTriangles = 1u << 4,
        eBinormalsTangents = 1u << 5,
    };

    Scene_CGeometryData() = default;
    ~Scene_CGeometryData() override = default;

    int GetVertexCount() const { return static_cast<int>(m_vecPositions.size()); }
    // The vertices drawn: the first GetActiveVertexCount of them (clamped to the count).
    int GetActiveVertexCount() const;
    void SetActiveVertexCount(int _iCount) { m_iActiveVertices = _iCount; }

    // Sets the vertex arrays; arrays given empty stay absent. The bound is recomputed and every
    // array is marked changed.
    void SetVertices(std::vector<Scene_CPoint3> _vecPositions, std::vector<Scene_CPoint3> _vecNormals = {},
                     std::vector<Scene_CColor> _vecColors = {}, std::vector<std::vector<Scene_CTexCoord>> _vecUVSets = {});
    // Recomputes the bound from the positions.
    void UpdateBound() { m_oBound.ComputeFromPoints(m_vecPositions.data(), GetVertexCount()); }
    const Scene_CBound& GetBound() const { return m_oBound; }

    // The triangles drawn, for picking: their count and the vertex indices of one (false for
    // an index outside, or a triangle a strip leaves out). Data of points or lines has none.
    virtual int GetDrawnTriangleCount() const { return 0; }
    virtual bool GetDrawnTriangle(int /*_iIndex*/, std::array<std::uint16_t, 3>& /*_raTriangle*/) const { return false; }

    // A copy that shares nothing with this one.
    virtual Scene_CGeometryData* CreateClone() const { return new Scene_CGeometryData(*this); }
    bool operator==(const Scene_CGeometryData& _roOther) const;

    // Marks arrays changed (bits of EArray); the renderer clears the marks once it copied them.
    void MarkAsChanged(std::uint32_t _uiArrays) { m_uiChanged |= _uiArrays; }
    void ClearRevision() { m_uiChanged = 0; }
    std::uint32_t GetChanged() const { return m_uiChanged; }

    std::vector<Scene_CPoint3> m_vecPositions;
    std::vector<Scene_CPoint3> m_vecNormals;
    std::vector<Scene_CPoint3> m_vecBinormals;
    std::vector<Scene_CPoint3> m_vecTangents;
    std::vector<Scene_CColor> m_vecColors;
    std::vector<std::vector<Scene_CTexCoord>> m_vecUVSets;
    EConsistency m_eConsistency = eMutable;
    std::uint32_t m_uiKeepFlags = 0;
    std::uint32_t m_uiCompressFlags = 0;

protected:
    Scene_CGeometryData(const Scene_CGeometryData&) = default;

private:
    int m_iActiveVertices = -1; // every vertex
    std::uint32_t m_uiChanged = 0;
    Scene_CBound m_oBound;
};
