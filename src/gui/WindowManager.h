// Gui_CWindowManager: the GUI manager of the game's window. The game's input hook hands it
// every window message; it keeps the mouse position in GUI pixels, swallows the moves the
// program causes itself, holds a locked cursor in place while still measuring its movement,
// and turns the rest into the GUI events it dispatches to the pop-ups or the root.
#pragma once

#include "gui/Manager.h"

class Gui_CWindowManager : public Gui_CManager
{
public:
    explicit Gui_CWindowManager(int _bEditionMode = 0) : Gui_CManager(_bEditionMode) {}

    void m_fn_vInit(Menu_CEngine* _poMenuEngine, Plat_HWindow _hWindow) override;
    int m_fn_iGetKeyState(int _iKey) override;
    void m_fn_vUpdate() override;
    // Moves the system cursor to a GUI position of the window; the move this causes is
    // swallowed.
    void m_fn_vSetCursorPos(int _iX, int _iY) override;
    // The system cursor in screen coordinates, kept as the stored mouse position until the
    // next mouse move.
    const Plat_SPoint* m_fn_poGetCursorPos() override;

    // 1 when the message was consumed (only the set-cursor message), else 0.
    int m_fn_iOnWindowMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam);

    void m_fn_vGetMousePos(int* _piX, int* _piY) const;
    // The movement of the last accepted mouse move, then (0, 0).
    void m_fn_vTakeMouseDelta(int* _piDX, int* _piDY);
    // The last wheel delta, then 0.
    int m_fn_iTakeWheelDelta();

private:
    void m_fn_vOnMouseMove(Plat_HWindow _hWindow);
    // MouseClick to the captured child of the root (of each pop-up while there are any) when the
    // release is over it.
    void m_fn_vClickTest(int _iButton);
    // The arrow keys move the focus to the focused leaf's neighbour.
    void m_fn_vOnNavigationKey(int _iKey);
    // Fills the number template of an event with integer values and dispatches it.
    int m_fn_iDispatchInts(Gui_EEvent _eEvent, std::initializer_list<std::int32_t> _aiValues);

    std::int32_t m_iLastWheelDelta = 0;
    Plat_SPoint m_oMousePos;
    Plat_SPoint m_oMouseDelta;
    // Set by the first mouse move: until then the position above is no place of the cursor's.
    bool m_bMousePosKnown = false;
};
