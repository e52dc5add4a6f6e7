// A texture effect: a texture projected on the geometry of the nodes it reaches, an environment
// map (the sky reflected by a car's paint) or a projected light or shadow, with how its texture
// coordinates are made.
#pragma once

#include "scene/DynamicEffect.h"
#include "scene/Texture.h"

#include <cstdint>

class Scene_CTextureEffect : public Scene_CDynamicEffect
{
public:
    SCENE_DECLARE_KIND

    enum EType : std::uint8_t
    {
        eProjectedLight,
        eProjectedShadow,
        eEnvironmentMap,
        eFogMap,
    };
    enum ECoordinates : std::uint8_t
    {
        eWorldParallel,
        eWorldPerspective,
        eSphereMap,
        eSpecularCubeMap,
        eDiffuseCubeMap,
    };

    Scene_TPointer<Scene_CTexture> m_spTexture;
    EType m_eType = eEnvironmentMap;
    ECoordinates m_eCoordinates = eSphereMap;

protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CTextureEffect(*this); }
};
