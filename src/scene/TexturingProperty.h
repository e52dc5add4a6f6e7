// The textures of the geometry below: one map per slot (base, dark, detail, gloss, glow, bump,
// decal) and any number of shader maps, each with its texture, UV set, clamping, filtering and
// texture-coordinate transform.
#pragma once

#include "scene/Property.h"
#include "scene/Texture.h"

#include <cstdint>
#include <vector>

class Scene_CTextureMap
{
public:
    enum EClamp : std::uint8_t
    {
        eClampST,
        eClampSWrapT,
        eWrapSClampT,
        eWrapST,
    };
    enum EFilter : std::uint8_t
    {
        eNearest,
        eBilinear,
        eTrilinear,
        eNearestMipNearest,
        eNearestMipLinear,
        eBilinearMipNearest,
    };

    bool operator==(const Scene_CTextureMap&) const = default;

    Scene_TPointer<Scene_CTexture> m_spTexture;
    std::uint32_t m_uiUVSet = 0;
    EClamp m_eClamp = eWrapST;
    EFilter m_eFilter = eTrilinear;
    // Texture coordinates are scaled, turned (radians) and then moved.
    bool m_bHasTransform = false;
    float m_fOffsetU = 0.0f;
    float m_fOffsetV = 0.0f;
    float m_fScaleU = 1.0f;
    float m_fScaleV = 1.0f;
    float m_fRotation = 0.0f;
};

class Scene_CTexturingProperty : public Scene_CProperty
{
public:
    SCENE_PROPERTY_BODY(Scene_CTexturingProperty, eTexturing)

    enum ESlot
    {
        eBase,
        eDark,
        eDetail,
        eGloss,
        eGlow,
        eBump,
        eDecal,
        eSlotCount,
    };
    enum EApply : std::uint8_t
    {
        eReplace,
        eDecalApply,
        eModulate,
    };

    bool operator==(const Scene_CTexturingProperty&) const;

    // The map of a slot; null when the slot is empty or out of range.
    const Scene_CTextureMap* GetMap(int _iSlot) const;
    void SetMap(int _iSlot, const Scene_CTextureMap& _roMap);
    void RemoveMap(int _iSlot);
    // Shader map _iIndex; null outside the list. Setting past the end grows the list.
    const Scene_CTextureMap* GetShaderMap(int _iIndex) const;
    void SetShaderMap(int _iIndex, const Scene_CTextureMap& _roMap);
    int GetShaderMapCount() const { return static_cast<int>(m_vecShaderMaps.size()); }

    EApply m_eApply = eModulate;

private:
    bool m_abHasMap[eSlotCount] = {};
    Scene_CTextureMap m_aoMaps[eSlotCount];
    std::vector<Scene_CTextureMap> m_vecShaderMaps;
};
