// The GPU objects of the scene's textures: source textures read from their file (through the
// program's image converter, with the configured texture quality for DDS files), textures of
// pixels, and textures drawn into with their target. Each is made at its first use and kept
// until the texture goes or the manager is purged.
#pragma once

#include "render/SourceTexture.h"

#include "devices/gl/GpuDevice.h"
#include "scene/RefObject.h"
#include "scene/Texture.h"

#include <map>
#include <memory>

class Render_CRenderedTexture;

class Render_CTextureManager
{
public:
    explicit Render_CTextureManager(Plat_CGpuDevice& _roDevice) : m_roDevice(_roDevice) {}
    ~Render_CTextureManager();
    Render_CTextureManager(const Render_CTextureManager&) = delete;
    Render_CTextureManager& operator=(const Render_CTextureManager&) = delete;

    // The device's texture of a scene texture (0 when it cannot be made: reported once).
    Plat_HGpuTexture m_fn_hGetTexture(Scene_CTexture& _roTexture);
    // The target of a texture drawn into (0 when it cannot be made).
    Plat_HGpuTarget m_fn_hGetTarget(Render_CRenderedTexture& _roTexture);
    // Frees the GPU objects of textures no one else holds any more.
    void m_fn_vPurgeUnused();
    int m_fn_iGetNumTextures() const { return static_cast<int>(m_mapEntries.size()); }

private:
    struct SEntry
    {
        Scene_TPointer<Scene_CTexture> m_spTexture; // held while its GPU objects live
        std::unique_ptr<Render_CSourceTexture> m_poSource;
        Plat_HGpuTexture m_hTexture = 0;
        Plat_HGpuTexture m_hDepth = 0;
        Plat_HGpuTarget m_hTarget = 0;
        std::uint32_t m_uiRevision = 0;
        bool m_bFailed = false;
    };
    SEntry& m_fn_roMake(Scene_CTexture& _roTexture);
    void m_fn_vRelease(SEntry& _roEntry);

    Plat_CGpuDevice& m_roDevice;
    std::map<const Scene_CTexture*, SEntry> m_mapEntries;
};
