// Fog over the geometry below; the nearest fog on the path wins.
#include "scene/FogProperty.h"

SCENE_DEFINE_KIND(Scene_CFogProperty, "FogProperty", Scene_CProperty);

bool Scene_CFogProperty::operator==(const Scene_CFogProperty& _roOther) const
{
    return m_bFog == _roOther.m_bFog && m_eFunction == _roOther.m_eFunction && m_fDepth == _roOther.m_fDepth && m_oColor == _roOther.m_oColor;
}
