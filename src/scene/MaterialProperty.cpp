// The lit colours of the geometry below.
#include "scene/MaterialProperty.h"

// Registers the material kind and compares two materials field by field; shininess and alpha must
// match exactly, with no tolerance.
SCENE_DEFINE_KIND(Scene_CMaterialProperty, "MaterialProperty", Scene_CProperty);

bool Scene_CMaterialProperty::operator==(const Scene_CMaterialProperty& _roOther) const
{
    return m_oAmbient == _roOther.m_oAmbient && m_oDiffuse == _roOther.m_oDiffuse && m_oSpecular == _roOther.m_oSpecular && m_oEmissive == _roOther.m_oEmissive && m_fShininess == _roOther.m_fShininess && m_fAlpha == _roOther.m_fAlpha;
}
