// Menu_CSprite: the base of every menu sprite. The engine creates, pools and releases sprites
// (2D sprites are pooled and reused); a GUI container shows one by linking its draw chain. The
// kinds (2D, untransformed 2D, graph, 3D, viewport) derive from it.
#pragma once

#include "gui/draw/Command.h"
#include "gui/menu/MenuSpriteContainer.h"

#include <cstdint>

class Menu_CEngine;

enum Menu_ESpriteKind
{
    Menu_eSprite_2D = 0,
    Menu_eSprite_2DUT = 1,
    Menu_eSprite_Graph = 2,
    Menu_eSprite_3D = 3,
    Menu_eSprite_Viewport = 4,
};

constexpr int MENU_SPRITE_COMMANDS = 11;
// The draw chain always starts at this record; the creation chain at the first.
constexpr int MENU_SPRITE_DRAW_CHAIN = 6;
constexpr int MENU_SPRITE_CREATION_CHAIN = 0;
constexpr int MENU_SPRITE_DESTRUCTION_CHAIN = 1;

class Menu_CSprite : public MultiAPI_CCallback
{
public:
    // A missing engine is reported ("MenuEngine : Unvalid Menu_CEngine pointer !").
    Menu_CSprite(Menu_CEngine* _poEngine, Menu_ESpriteKind _eKind);

    // Slot order of the kinds: refresh, destructor, draw, rotate, reset, update, dump. The
    // draw is the callback of code 103 its chain ends with.
    virtual void m_fn_vRefresh() { m_fn_vUpdate(0.0f); }
    virtual ~Menu_CSprite() = default;
    void m_fn_vCallback() override { m_fn_vDraw(); }
    virtual void m_fn_vDraw() {}
    virtual void m_fn_vRotate(float, float, float) {}
    // What the engine calls when it takes the sprite back.
    virtual void m_fn_vReset() { m_poContainer = nullptr; }
    virtual void m_fn_vUpdate(float) {}
    // One line to the run log.
    virtual void m_fn_vDump();

    bool m_fn_bIsInPool() const { return m_bInPool != 0; }
    Menu_ESpriteKind m_fn_eGetKind() const { return m_eKind; }
    std::int32_t m_fn_iGetId() const { return m_iId; }
    void m_fn_vSetId(std::int32_t _iId) { m_iId = _iId; }
    Menu_CEngine* m_fn_poGetEngine() const { return m_poEngine; }
    Menu_ISpriteContainer* m_fn_poGetContainer() const { return m_poContainer; }
    void m_fn_vSetContainer(Menu_ISpriteContainer* _poContainer) { m_poContainer = _poContainer; }
    MultiAPI_CCommand* m_fn_poGetCommand(int _iIndex) { return &m_aoCommands[_iIndex]; }
    MultiAPI_CCommand* m_fn_poGetCreationChain() { return &m_aoCommands[MENU_SPRITE_CREATION_CHAIN]; }
    MultiAPI_CCommand* m_fn_poGetDrawChain() { return &m_aoCommands[MENU_SPRITE_DRAW_CHAIN]; }

protected:
    std::int32_t m_bInPool;
    std::int32_t m_iId = -1;
    Menu_CEngine* m_poEngine;
    Menu_ISpriteContainer* m_poContainer = nullptr;
    MultiAPI_CCommand m_aoCommands[MENU_SPRITE_COMMANDS];

private:
    Menu_ESpriteKind m_eKind;
};
