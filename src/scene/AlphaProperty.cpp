// Blending and alpha testing.
#include "scene/AlphaProperty.h"

// Equality compares every setting, used or not: two properties with blending off still differ when
// their blend factors differ.
SCENE_DEFINE_KIND(Scene_CAlphaProperty, "AlphaProperty", Scene_CProperty);

bool Scene_CAlphaProperty::operator==(const Scene_CAlphaProperty& _roOther) const
{
    return m_bBlending == _roOther.m_bBlending && m_eSrcBlend == _roOther.m_eSrcBlend && m_eDestBlend == _roOther.m_eDestBlend &&
           m_bTesting == _roOther.m_bTesting && m_eTest == _roOther.m_eTest && m_ucReference == _roOther.m_ucReference &&
           m_bNoSorter == _roOther.m_bNoSorter;
}
