// The game's window class until the game object exists: a GFWindow whose class is registered
// with a window procedure that hands every message to the current window (the default window
// procedure while there is none).
#pragma once

#include "framework/Window.h"

class CTestGameWindow : public GFWindow
{
public:
    using GFWindow::GFWindow;

    static inline CTestGameWindow* s_poCurrent = nullptr;

    static Plat_LResult fnProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
    {
        if (s_poCurrent == nullptr)
            return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
        return s_poCurrent->WindowProc(_hWindow, _uiMessage, _wParam, _lParam);
    }
};
