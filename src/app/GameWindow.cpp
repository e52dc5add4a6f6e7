// The game's main window; its window procedure is the game object's (GameVazuvav.cpp).
#include "app/GameWindow.h"

#include "platform/video/Windows.h"

App_CGameWindow::App_CGameWindow() = default;

App_CGameWindow::~App_CGameWindow() = default;

bool App_CGameWindow::s_fn_bRegisterClass()
{
    return Plat_fnRegisterWindowClass(GetClassName(), Plat_eCS_HRedraw | Plat_eCS_VRedraw, &App_CGameWindow::s_fn_lWindowProc);
}
