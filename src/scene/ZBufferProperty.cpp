// Depth testing and writing of the geometry below.
#include "scene/ZBufferProperty.h"

SCENE_DEFINE_KIND(Scene_CZBufferProperty, "ZBufferProperty", Scene_CProperty);

bool Scene_CZBufferProperty::operator==(const Scene_CZBufferProperty& _roOther) const
{
    return m_bTest == _roOther.m_bTest && m_bWrite == _roOther.m_bWrite && m_eFunction == _roOther.m_eFunction;
}
