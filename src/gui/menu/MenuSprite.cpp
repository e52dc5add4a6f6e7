// The sprite base.
#include "gui/menu/MenuSprite.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"

// The pool flag follows from the kind alone. A null engine is reported but still stored, so later
// users must test it.
Menu_CSprite::Menu_CSprite(Menu_CEngine* _poEngine, Menu_ESpriteKind _eKind)
    : m_bInPool(_eKind == Menu_eSprite_2D ? 1 : 0), m_poEngine(_poEngine), m_eKind(_eKind)
{
    VZ_ASSERT(_poEngine != nullptr, "MenuEngine : Unvalid Menu_CEngine pointer !");
}

void Menu_CSprite::m_fn_vDump()
{
    Log_fnPrintf("no infos...\n");
}
