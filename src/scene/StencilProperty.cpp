// Stencil testing of the geometry below, and which faces it draws.
#include "scene/StencilProperty.h"

SCENE_DEFINE_KIND(Scene_CStencilProperty, "StencilProperty", Scene_CProperty);

bool Scene_CStencilProperty::operator==(const Scene_CStencilProperty& _roOther) const
{
    return m_bEnabled == _roOther.m_bEnabled && m_eFunction == _roOther.m_eFunction && m_uiReference == _roOther.m_uiReference && m_uiMask == _roOther.m_uiMask && m_eFailAction == _roOther.m_eFailAction && m_eZFailAction == _roOther.m_eZFailAction && m_ePassAction == _roOther.m_ePassAction && m_eDrawMode == _roOther.m_eDrawMode;
}
