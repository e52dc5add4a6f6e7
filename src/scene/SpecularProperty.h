// Turns specular lighting of the geometry below on or off.
#pragma once

#include "scene/Property.h"

#include <cstdint>

class Scene_CSpecularProperty : public Scene_CProperty
{
public:
    SCENE_PROPERTY_BODY(Scene_CSpecularProperty, eSpecular)

    bool operator==(const Scene_CSpecularProperty& _roOther) const;

    bool m_bSpecular = false;
};
