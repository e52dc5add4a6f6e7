// Fog on a scene: the stage's light preset puts its fog on the stage's root.
#pragma once

#include "scene/FogProperty.h"

class Scene_CNode;

// The fog parameters, as the light presets give them. Near and far are kept with the preset but
// the fog property does not use them.
struct Scene_SFogParams
{
    float m_afColor[3] = {0.5f, 0.5f, 0.5f};
    float m_fDepth = 1.0f;
    float m_fNear = 0.0f;
    float m_fFar = 0.0f;
    Scene_CFogProperty::EFunction m_eFunction = Scene_CFogProperty::eZLinear;
};

namespace GFFog {

// Sets the node's fog property to the parameters' colour, depth and function; a node without
// one gets a new property, switched on. 1; a null node is reported and changes nothing.
int Apply(Scene_CNode* _poScene, const Scene_SFogParams& _roParams);

} // namespace GFFog
