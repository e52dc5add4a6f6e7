// The textures of the geometry below.
#include "scene/TexturingProperty.h"

#include <algorithm>

// Keeps a fixed array of slot maps, with a flag per slot telling whether it is filled, beside a
// shader map list that grows on demand. Setters copy the map in; getters return pointers into this
// storage, or null.
SCENE_DEFINE_KIND(Scene_CTexturingProperty, "TexturingProperty", Scene_CProperty);

bool Scene_CTexturingProperty::operator==(const Scene_CTexturingProperty& _roOther) const
{
    // Empty slots are compared too, which works because RemoveMap puts their maps back to the
    // default.
    return m_eApply == _roOther.m_eApply && std::equal(m_abHasMap, m_abHasMap + eSlotCount, _roOther.m_abHasMap) &&
           std::equal(m_aoMaps, m_aoMaps + eSlotCount, _roOther.m_aoMaps) && m_vecShaderMaps == _roOther.m_vecShaderMaps;
}

const Scene_CTextureMap* Scene_CTexturingProperty::GetMap(int _iSlot) const
{
    if (_iSlot < 0 || _iSlot >= eSlotCount || !m_abHasMap[_iSlot])
        return nullptr;
    return &m_aoMaps[_iSlot];
}

void Scene_CTexturingProperty::SetMap(int _iSlot, const Scene_CTextureMap& _roMap)
{
    if (_iSlot < 0 || _iSlot >= eSlotCount)
        return;
    m_abHasMap[_iSlot] = true;
    m_aoMaps[_iSlot] = _roMap;
}

void Scene_CTexturingProperty::RemoveMap(int _iSlot)
{
    if (_iSlot < 0 || _iSlot >= eSlotCount)
        return;
    m_abHasMap[_iSlot] = false;
    m_aoMaps[_iSlot] = Scene_CTextureMap();
}

const Scene_CTextureMap* Scene_CTexturingProperty::GetShaderMap(int _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= GetShaderMapCount())
        return nullptr;
    // Points into the vector, so it holds only until SetShaderMap grows the list.
    return &m_vecShaderMaps[static_cast<std::size_t>(_iIndex)];
}

void Scene_CTexturingProperty::SetShaderMap(int _iIndex, const Scene_CTextureMap& _roMap)
{
    if (_iIndex < 0)
        return;
    // Setting index 3 in a list of one makes four entries; 1 and 2 become default maps, which
    // GetShaderMap returns as non-null.
    if (_iIndex >= GetShaderMapCount())
        m_vecShaderMaps.resize(static_cast<std::size_t>(_iIndex) + 1);
    m_vecShaderMaps[static_cast<std::size_t>(_iIndex)] = _roMap;
}
