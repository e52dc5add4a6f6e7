// The sprite map's base.
#include "gui/menu/MenuSpriteMap.h"

#include "core/basic/Assert.h"

Menu_CSpriteMap::Menu_CSpriteMap(Menu_CEngine* _poEngine, Menu_CKit* _poKit, Menu_CSingleMaterial* _poSingle)
    : m_poEngine(_poEngine), m_poKit(_poKit), m_poSingle(_poSingle)
{
}

void Menu_CSpriteMap::m_fn_vAcquire()
{
    m_bUsed = 1;
    ++m_iAcquireCount;
}

void Menu_CSpriteMap::m_fn_vRelease()
{
    if (VZ_CHECK(m_iAcquireCount > 0, "Sprite map released more often than acquired"))
        --m_iAcquireCount;
}

Menu_CSpriteArea* Menu_CSpriteMap::m_fn_poGetArea(std::int32_t _iIndex)
{
    if (m_vecAreas.empty())
        return nullptr;
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < static_cast<std::int32_t>(m_vecAreas.size()), "Mauvais index de spritemap"))
        _iIndex = 0;
    return &m_vecAreas[static_cast<std::size_t>(_iIndex)];
}
