// The GUI container: the sprite it shows, and how it places and colours it.
#include "gui/Container.h"

#include "core/basic/Assert.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuSprite.h"

Gui_CContainer::~Gui_CContainer()
{
    m_fn_vReleaseSprite();
}

void Gui_CContainer::m_fn_vReleaseSprite()
{
    Menu_CSprite* poSprite = m_poSprite;
    m_poSprite = nullptr;
    if (poSprite == nullptr)
        return;
    if (poSprite->m_fn_poGetContainer() == this)
        poSprite->m_fn_vSetContainer(nullptr);
    if (Menu_CEngine* poEngine = poSprite->m_fn_poGetEngine(); poEngine != nullptr)
        poEngine->m_fn_vReleaseSprite(poSprite);
}

void Gui_CContainer::m_fn_vAttachSprite(Menu_CSprite* _poSprite)
{
    // The sprite shown already stays: releasing it would give the engine a sprite still shown.
    if (_poSprite != m_poSprite)
        m_fn_vReleaseSprite();
    m_poSprite = _poSprite;
    if (m_poSprite == nullptr)
    {
        m_oDrawRecord = MultiAPI_CCommand{};
        return;
    }
    // A sprite shows in one container. The one that showed it before lets it go without giving
    // it back to the engine: both would give it back, the second time a sprite already reused.
    if (auto* poOther = dynamic_cast<Gui_CContainer*>(m_poSprite->m_fn_poGetContainer());
        poOther != nullptr && poOther != this && poOther->m_poSprite == m_poSprite)
    {
        poOther->m_poSprite = nullptr;
        poOther->m_oDrawRecord = MultiAPI_CCommand{};
    }
    m_poSprite->m_fn_vSetContainer(this);
    m_oDrawRecord.m_fn_vSet(m_fn_bIsHidden() ? MultiAPI_ECommand_None : MultiAPI_ECommand_Execute,
                            m_poSprite->m_fn_poGetDrawChain(), nullptr);
}

void Gui_CContainer::m_fn_vSetAlign(std::int32_t _iAlignX, std::int32_t _iAlignY)
{
    m_iAlignX = _iAlignX;
    m_iAlignY = _iAlignY;
}

void Gui_CContainer::m_fn_vSetOffset(float _fX, float _fY)
{
    m_fOffsetX = _fX;
    m_fOffsetY = _fY;
}

void Gui_CContainer::m_fn_vSetHotSpot(float _fX, float _fY)
{
    m_fHotSpotX = _fX;
    m_fHotSpotY = _fY;
}

void Gui_CContainer::m_fn_vSetModulateColor(std::uint32_t _uiColor)
{
    if (m_uiModulateColor != _uiColor)
        m_uiModulateColor = _uiColor;
}

void Gui_CContainer::m_fn_vSetParentModulateColor(std::uint32_t _uiColor)
{
    if (m_uiParentModulateColor != _uiColor)
        m_uiParentModulateColor = _uiColor;
}

void Gui_CContainer::m_fn_vUpdateDrawState()
{
    m_oDrawRecord.code = m_fn_bIsHidden() ? MultiAPI_ECommand_None : MultiAPI_ECommand_Execute;
}

Menu_SClipRect Gui_CContainer::m_fn_oGetClipRect() const
{
    // The rectangle is computed once and kept until something moves: the sprite reads it as
    // it draws, through this const view of the container.
    const Gui_SRect& roRect = const_cast<Gui_CContainer*>(this)->m_fn_poGetClipRect();
    return Menu_SClipRect{roRect.m_fLeft, roRect.m_fTop, roRect.m_fRight, roRect.m_fBottom};
}

void Gui_CContainer::m_fn_vReset()
{
    m_fn_vReleaseSprite();
    m_iAlignX = Menu_eAlign_Start;
    m_iAlignY = Menu_eAlign_Start;
    m_uiColor = 0xFFFFFFFFu;
    m_fOffsetX = 0.0f;
    m_fOffsetY = 0.0f;
    m_fHotSpotX = 0.0f;
    m_fHotSpotY = 0.0f;
    m_fScale = 1.0f;
    Gui_CComponent::m_fn_vReset();
}
