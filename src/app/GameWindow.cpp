// The game's main window; its window procedure is the game object's (GameVazuvav.cpp).
#include "app/GameWindow.h"

#include "core/signal/Event.h"
#include "devices/video/Windows.h"
#include "signals/FrameworkSignals.h"

App_CGameWindow::App_CGameWindow()
{
    m_oGetContextSlot.m_fn_vSetDelegate(this, &App_CGameWindow::m_fn_poGetContext);
    Reg_fnConnect(GFGetContext(), &m_oGetContextSlot);
}

App_CGameWindow::~App_CGameWindow() { Reg_fnDisconnect(GFGetContext(), &m_oGetContextSlot); }

bool App_CGameWindow::s_fn_bRegisterClass()
{
    return Plat_fnRegisterWindowClass(GetClassName(), Plat_eCS_HRedraw | Plat_eCS_VRedraw, &App_CGameWindow::s_fn_lWindowProc);
}
