// Draws the geometry below as its edges.
#pragma once

#include "scene/Property.h"

#include <cstdint>

class Scene_CWireframeProperty : public Scene_CProperty
{
public:
    SCENE_PROPERTY_BODY(Scene_CWireframeProperty, eWireframe)

    bool operator==(const Scene_CWireframeProperty& _roOther) const;

    bool m_bWireframe = false;
};
