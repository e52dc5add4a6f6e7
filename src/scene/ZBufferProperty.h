// Depth testing and writing of the geometry below.
#pragma once

#include "scene/Property.h"
#include "scene/AlphaProperty.h"

#include <cstdint>

// Carries the depth test, write and comparison settings; the comparison borrows the alpha
// property's ETest, so changes to that enum apply here too.
class Scene_CZBufferProperty : public Scene_CProperty
{
public:
    SCENE_PROPERTY_BODY(Scene_CZBufferProperty, eZBuffer)

    bool operator==(const Scene_CZBufferProperty& _roOther) const;

    bool m_bTest = true;
    bool m_bWrite = true;
    Scene_CAlphaProperty::ETest m_eFunction = Scene_CAlphaProperty::eLessEqual;
};
