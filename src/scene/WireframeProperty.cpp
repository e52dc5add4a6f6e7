// Draws the geometry below as its edges.
#include "scene/WireframeProperty.h"

SCENE_DEFINE_KIND(Scene_CWireframeProperty, "WireframeProperty", Scene_CProperty);

bool Scene_CWireframeProperty::operator==(const Scene_CWireframeProperty& _roOther) const
{
    return m_bWireframe == _roOther.m_bWireframe;
}
