// The lit colours of the geometry below.
#pragma once

#include "scene/Property.h"
#include "scene/Point3.h"

#include <cstdint>

// Holds a material's colours, shininess and alpha as public fields, white without emission by
// default. Values are written straight to them, with no clamping or notice of a change.
class Scene_CMaterialProperty : public Scene_CProperty
{
public:
    SCENE_PROPERTY_BODY(Scene_CMaterialProperty, eMaterial)

    bool operator==(const Scene_CMaterialProperty& _roOther) const;

    Scene_CPoint3 m_oAmbient{1.0f, 1.0f, 1.0f};
    Scene_CPoint3 m_oDiffuse{1.0f, 1.0f, 1.0f};
    Scene_CPoint3 m_oSpecular{1.0f, 1.0f, 1.0f};
    Scene_CPoint3 m_oEmissive{0.0f, 0.0f, 0.0f};
    float m_fShininess = 4.0f;
    float m_fAlpha = 1.0f;
};
