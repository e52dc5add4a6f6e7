// One drawable of the grass field's pool: a triangle shape over dynamic data of 32768 vertices
// (8192 blades of four corners), holding one block of one region's blades while it is in view,
// free (hidden, with an empty bound) otherwise.
#pragma once

#include "scene/TriShape.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct GrassMesh
{
    using Indices = std::vector<std::array<std::uint16_t, 3>>;
    static constexpr int s_iVertexCapacity = 32768;

    bool m_bSharedIndices = true;
    Scene_TPointer<Scene_CTriShapeData> m_spData;
    Scene_TPointer<Scene_CTriShape> m_spShape;
    // The region (its index in the grid) and block held: -1 and -1 while the mesh is free.
    int m_iRegion = -1;
    int m_iBlock = -1;
    int m_iQuadCapacity = s_iVertexCapacity / 4;
    int m_iBladeCount = 0;
    // The triangles of every quad, shared between the meshes of a pool when it shares them.
    std::shared_ptr<const Indices> m_spIndices;
};
