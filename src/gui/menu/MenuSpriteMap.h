// Menu_CSpriteMap: one texture of the menus and the areas cut out of it, owned by a kit or by a
// single material. What the engine uses of it: its material, its areas, its owner, and the
// acquisition that loads its texture on first use (the kits bring the loading).
#pragma once

#include "gui/draw/Records.h"

#include <cstdint>
#include <vector>

class Menu_CEngine;
class Menu_CKit;
class Menu_CSingleMaterial;

// An area in texture coordinates and its size in screen pixels.
struct Menu_CSpriteArea
{
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 1.0f;
    float m_fBottom = 1.0f;
    float m_fDu = 1.0f;
    float m_fDv = 1.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
};

class Menu_CSpriteMap
{
public:
    Menu_CSpriteMap(Menu_CEngine* _poEngine, Menu_CKit* _poKit, Menu_CSingleMaterial* _poSingle);
    virtual ~Menu_CSpriteMap() = default;

    // Takes the map for a sprite or the cursor (marks it used); its texture loads on the first
    // acquisition. Release gives it back.
    virtual void m_fn_vAcquire();
    virtual void m_fn_vRelease();

    MultiAPI_CMaterial* m_fn_poGetMaterial() { return &m_oMaterial; }
    Menu_CKit* m_fn_poGetKit() const { return m_poKit; }
    Menu_CSingleMaterial* m_fn_poGetSingle() const { return m_poSingle; }
    bool m_fn_bIsUsed() const { return m_bUsed != 0; }
    int m_fn_iGetAcquireCount() const { return m_iAcquireCount; }
    std::uint32_t m_fn_uiGetNumAreas() const { return static_cast<std::uint32_t>(m_vecAreas.size()); }
    // An area; an index outside the areas is reported ("Mauvais index de spritemap") and gives
    // the first, or null when there is none.
    Menu_CSpriteArea* m_fn_poGetArea(std::int32_t _iIndex);
    std::vector<Menu_CSpriteArea>& m_fn_rvecGetAreas() { return m_vecAreas; }

protected:
    Menu_CEngine* m_poEngine;
    Menu_CKit* m_poKit;
    Menu_CSingleMaterial* m_poSingle;
    std::int32_t m_bUsed = 0;
    int m_iAcquireCount = 0;
    MultiAPI_CMaterial m_oMaterial;
    std::vector<Menu_CSpriteArea> m_vecAreas;
};
