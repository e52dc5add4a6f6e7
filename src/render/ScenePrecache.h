// Precaching a scene for the renderer: each geometry's data is told how often it changes and
// what the renderer may pack or drop, then handed to the renderer ahead of its first frame.
#pragma once

#include "scene/Geometry.h"

#include <cstdint>

// What precaching asks of the renderer.
class Render_CPrecacheRenderer
{
public:
    // The renderer's flag that lets it keep static geometry on the card.
    static constexpr std::uint32_t s_uiStaticGeometryFlag = 0x200;

    virtual ~Render_CPrecacheRenderer() = default;
    virtual std::uint32_t GetFlags() const = 0;
    // Uploads the geometry's data (and the textures of the texturing property that reaches it).
    virtual void PrecacheGeometry(Scene_CGeometry& _roGeometry) = 0;
};

namespace GFScene {

// The compress flags every precached geometry's data gets: every array may be packed.
inline constexpr std::uint32_t s_uiPrecacheCompressFlags = 31;

// Walks the tree, skipping application-culled objects with their subtrees. Each geometry's data
// becomes mutable when the geometry is a particle system, a controller morphs it or the
// renderer cannot keep static geometry, static otherwise; it gets the compress flags and the
// keep flags, and is handed to the renderer.
void PrecacheScene(Scene_CObject* _poObject, std::uint32_t _uiKeepFlags, Render_CPrecacheRenderer& _roRenderer);

} // namespace GFScene
