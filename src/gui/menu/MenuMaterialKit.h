// Menu_CMaterialKit: a mesh scene file whose material animations are the menus' sprite maps
// (pictures and picture fonts), with the pictures in a folder named like the file. The 3D
// drawing layer's animation buffer reads the scene and holds its textures and materials; the
// kit makes one sprite map per animation, sized by the picture in its folder, and runs the
// buffer's texture lists when the kit is acquired and released.
#pragma once

#include "gui/menu/MenuKit.h"

#include <cstdint>
#include <memory>

class Draw3D_CAnim;
class Draw3D_CAnimBuffer;

// The texture flags a kit clears on load, and the one that marks a texture for dithering.
constexpr std::int32_t MENU_KIT_CLEARED_TEXTURE_FLAGS = 0xC09;
constexpr std::int32_t MENU_KIT_DITHERING_FLAG = 0x2000000;

class Menu_CMaterialKit : public Menu_CKit
{
public:
    Menu_CMaterialKit(Menu_CEngine* _poEngine, std::int32_t _iId, std::int32_t _iLoadMode, std::int32_t _bOnDemand);
    // Maps never used are reported (when the warnings are on) with their texture's size; the
    // maps go, then the buffer.
    ~Menu_CMaterialKit() override;

    // Reads the kit file: the scene, its textures and materials, one sprite map per animation.
    // A missing name or a kit already read is reported and changes nothing; a file that cannot
    // be read gives the mesh library's report and a kit without maps.
    bool m_fn_bLoad(const char* _szFile) override;
    const char* m_fn_szGetSceneFileName() const override;
    // The scene's texture of an index; null, reported ("Bad parameter."), outside them.
    MultiAPI_CTexture* m_fn_poGetTextureRecord(std::int32_t _iIndex) override;

    // The map of a name, in any case; null after "Map %s not found !".
    Menu_CSpriteMap* m_fn_poFindMaterial(const char* _szName) const { return m_fn_poFindSpriteMap(_szName); }
    // Every material without depth (mode 8) or with depth test and write (mode 1).
    void m_fn_vDisableZBuffer() { m_fn_vSetDepthMode(8); }
    void m_fn_vEnableZBuffer() { m_fn_vSetDepthMode(1); }
    // Marks every texture for dithering, or removes the mark; nothing when already so.
    void m_fn_vActiveDithering();
    void m_fn_vRemoveDithering();
    bool m_fn_bIsDithered() const { return m_bDithering != 0; }
    Draw3D_CAnimBuffer* m_fn_poGetAnimBuffer() const { return m_poAnimBuffer.get(); }

private:
    // The map of an animation: its areas from the element's corner pairs, its material a copy
    // of the element's; an animation that is not a sprite map leaves the map empty (reported).
    void m_fn_vBuildMap(Menu_CSpriteMap& _roMap, Draw3D_CAnim& _roAnim);
    // The picture of the map in the kit's folder (".dds", then ".tga") gives its size.
    void m_fn_vSizeFromPicture(Menu_CSpriteMap& _roMap, const std::string& _strFolder);
    void m_fn_vSetDepthMode(std::int32_t _iMode);

    std::unique_ptr<Draw3D_CAnimBuffer> m_poAnimBuffer;
    std::int32_t m_bDithering = 0;
};
