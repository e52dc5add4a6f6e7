// Which material colour the vertex colours stand for, and how lighting uses them.
#include "scene/VertexColorProperty.h"

SCENE_DEFINE_KIND(Scene_CVertexColorProperty, "VertexColorProperty", Scene_CProperty);

bool Scene_CVertexColorProperty::operator==(const Scene_CVertexColorProperty& _roOther) const
{
    return m_eSource == _roOther.m_eSource && m_eLighting == _roOther.m_eLighting;
}
