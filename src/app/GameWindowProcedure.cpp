// The game window's procedure: the messages of the window the game draws in, answered by the game
// object that holds it.
#include "app/GameWindow.h"

#include "app/GameVazuvav.h"
#include "devices/video/Windows.h"

Plat_LResult App_CGameWindow::s_fn_lWindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                               Plat_LParam _lParam)
{
    // The program may have no game object yet, or one that is going: its members must not be
    // reached then.
    Game_Vazuvav* poGame = Game_Vazuvav::m_fn_poGetInstance();
    if (poGame == nullptr)
        return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
    // A close never destroys the window under the renderer drawing on it (the default would):
    // the game answers it, and a game object that is going closes its window itself.
    if (poGame->m_fn_bIsDestroying())
        return _uiMessage == Plat_eWM_Close ? 0 : Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
    App_CGameWindow& roWindow = poGame->m_fn_roGetWindow();
    poGame->m_fn_vOnInputMessage(roWindow.GetRenderHWnd(), _uiMessage, _wParam, _lParam);
    if (_uiMessage == Plat_eWM_Close)
        return 0;
    return roWindow.WindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}
