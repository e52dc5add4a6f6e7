// App_CGameWindow: the game's main window. It is the framework's window with the game's size,
// title and full-screen flag, registered under the framework's class name with the game's
// window procedure: each message goes to the game object's input hook, then to the framework,
// unless no game object exists or it is being destroyed, when the default procedure answers. A
// close goes to the game object alone (never to the default, which would destroy the window
// under the renderer): it is dropped while the game object is being destroyed.
// It answers the framework's GFGetContext with the graphic configuration the game read.
#pragma once

#include "core/signal/Slot.h"
#include "framework/Window.h"

class GFContext;

class App_CGameWindow : public GFWindow
{
public:
    App_CGameWindow();
    ~App_CGameWindow() override;

    // Registers the game's window class (again: a first registration stays); false when the
    // class was already registered.
    static bool s_fn_bRegisterClass();
    // The flags the renderer is created with: 36 in full screen, 32 in a window.
    unsigned m_fn_uiGetRendererFlags() const { return IsFullscreen() ? 36u : 32u; }

    // The game's window procedure.
    static Plat_LResult s_fn_lWindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                         Plat_LParam _lParam);

    // The graphic configuration GFGetContext answers (null until the game has read one; the
    // game keeps it).
    void m_fn_vSetContext(GFContext* _poContext) { m_poContext = _poContext; }
    GFContext* m_fn_poGetContext() { return m_poContext; }

private:
    GFContext* m_poContext = nullptr;
    Reg_CSlot<GFContext*()> m_oGetContextSlot;
};
