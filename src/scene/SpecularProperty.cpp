// Turns specular lighting of the geometry below on or off.
#include "scene/SpecularProperty.h"

SCENE_DEFINE_KIND(Scene_CSpecularProperty, "SpecularProperty", Scene_CProperty);

bool Scene_CSpecularProperty::operator==(const Scene_CSpecularProperty& _roOther) const
{
    return m_bSpecular == _roOther.m_bSpecular;
}
