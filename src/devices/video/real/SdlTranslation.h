// SDL events as window messages: a pure function, so what the game receives from a display
// can be checked without one.
#pragma once

#include "devices/video/Messages.h"

#include <SDL.h>

#include <vector>

// What the translation knows besides the event.
struct Plat_SSdlInputState
{
    Plat_HWindow m_hWindow = nullptr; // the top-level window of the event's native window
    Plat_SPoint m_oCursor;            // the cursor's last position in its client area
};

// Appends the messages of one event, addressed to the state's window (mouse positions in its
// client coordinates), in the order the window layer takes them (Plat_fnPostInputMessage):
// - keys: key down or up with the virtual key and the lparam of Plat_fnKeyLParam, the system
//   forms while Alt is held (and for Alt and F10); a key down of Enter, Backspace, Tab or
//   Escape is followed by its character (13, 8, 9, 27); keys the table lacks are ignored;
// - text: one character message per character, in Windows-1252; characters it lacks are dropped;
// - the mouse: a move; a button's down (double click for a second click) or up, after a move
//   when the cursor was not there yet; the wheel, 120 a notch, positive away from the user;
// - the native window: close, size, paint, and activation when it gains or loses the focus;
// - the desktop's request to end the program (SDL_QUIT): a close of the state's window.
// Events of other kinds give nothing.
void Plat_fnTranslateSdlEvent(const SDL_Event& _roEvent, const Plat_SSdlInputState& _roState,
                              std::vector<Plat_SMessage>* _paoMessages);
