// Gui_CContainer: the leaf component that shows one menu sprite. The sprite is placed inside
// the container's rectangle by its alignments, hot spot and scale, clipped to the container's
// clip rectangle and tinted with its colours: the container is the sprite's container
// (Menu_ISpriteContainer), read by the sprite each time it draws.
#pragma once

#include "gui/Component.h"
#include "gui/menu/MenuSpriteContainer.h"

class Menu_CSprite;

class Gui_CContainer : public Gui_CComponent, public Menu_ISpriteContainer
{
public:
    explicit Gui_CContainer(Gui_CTreeContext* _poManager) : Gui_CComponent(_poManager) {}
    // Gives the sprite back to its engine.
    ~Gui_CContainer() override;

    bool m_fn_bIsObject() const override { return false; }
    bool m_fn_bIsContainer() const override { return true; }

    // Shows _poSprite (null: nothing). The sprite shown before goes back to its engine.
    void m_fn_vAttachSprite(Menu_CSprite* _poSprite);
    Menu_CSprite* m_fn_poGetSprite() const { return m_poSprite; }

    void m_fn_vSetAlign(std::int32_t _iAlignX, std::int32_t _iAlignY);
    void m_fn_vSetScale(float _fScale) { m_fScale = _fScale; }
    void m_fn_vSetOffset(float _fX, float _fY);
    void m_fn_vSetHotSpot(float _fX, float _fY);
    void m_fn_vSetHotSpotX(float _fX) { m_fHotSpotX = _fX; }
    void m_fn_vSetHotSpotY(float _fY) { m_fHotSpotY = _fY; }
    float m_fn_fGetOffsetX() const { return m_fOffsetX; }
    float m_fn_fGetOffsetY() const { return m_fOffsetY; }
    std::uint32_t m_fn_uiGetColor() const { return m_uiColor; }

    void m_fn_vSetColor(std::uint32_t _uiColor) override { m_uiColor = _uiColor; }
    void m_fn_vSetModulateColor(std::uint32_t _uiColor) override;
    void m_fn_vSetParentModulateColor(std::uint32_t _uiColor) override;
    void m_fn_vUpdateDrawState() override;
    void m_fn_vReset() override;

    // ---- What the sprite reads -----------------------------------------------------------------
    float m_fn_fGetAbsoluteX() const override { return m_fn_fGetX(); }
    float m_fn_fGetAbsoluteY() const override { return m_fn_fGetY(); }
    float m_fn_fGetWidth() const override { return Gui_CComponent::m_fn_fGetWidth(); }
    float m_fn_fGetHeight() const override { return Gui_CComponent::m_fn_fGetHeight(); }
    float m_fn_fGetHotSpotX() const override { return m_fHotSpotX; }
    float m_fn_fGetHotSpotY() const override { return m_fHotSpotY; }
    float m_fn_fGetScale() const override { return m_fScale; }
    std::int32_t m_fn_iGetAlignX() const override { return m_iAlignX; }
    std::int32_t m_fn_iGetAlignY() const override { return m_iAlignY; }
    // A container spaces neither letters nor lines.
    float m_fn_fGetLetterSpacing() const override { return 0.0f; }
    float m_fn_fGetLineSpacing() const override { return 0.0f; }
    // Only a container that is clipped, or lies in a clipped object, clips its sprite.
    bool m_fn_bClips() const override { return m_fn_bIsClippedInTree(); }
    Menu_SClipRect m_fn_oGetClipRect() const override;
    std::uint32_t m_fn_uiGetSpriteColor() const override { return m_uiColor; }
    std::uint32_t m_fn_uiGetComponentColor() const override { return m_fn_uiGetEffectiveModulateColor(); }

private:
    void m_fn_vReleaseSprite();

    Menu_CSprite* m_poSprite = nullptr;
    std::int32_t m_iAlignX = Menu_eAlign_Start;
    std::int32_t m_iAlignY = Menu_eAlign_Start;
    std::uint32_t m_uiColor = 0xFFFFFFFFu;
    float m_fScale = 1.0f;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    float m_fHotSpotX = 0.0f;
    float m_fHotSpotY = 0.0f;
};
