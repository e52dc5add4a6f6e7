// Windows and their messages, in the shape the game's window code was written for: window
// classes with a window procedure, top-level windows with child windows inside them, one
// message queue for the main thread, messages of (message, wparam, lparam) with the original's
// numbers, the keyboard and mouse state and the cursor.
//
// A top-level window is a native window of the installed video device (VideoDevice.h); its
// size is its client area (the frame belongs to the desktop). Child windows are rectangles of
// their parent's client area. Input comes from the device as messages (Plat_fnPostInputMessage)
// and the key state and cursor follow each of those messages as it is taken from the queue, so
// input read from a display and input injected by a test agree, and the program sees the state
// of the moment of the message it handles.
//
// Coordinates: a window's rectangle is in screen coordinates, the top-level window standing
// where it was created; client coordinates start at a window's top-left corner.
#pragma once

#include "devices/video/Messages.h"

#include <string>

// Classes. Registering a name twice keeps the first registration and answers false.
bool Plat_fnRegisterWindowClass(const char* _szClassName, unsigned _uiClassStyle, Plat_tdfnWindowProc _pfnProc);
bool Plat_fnUnregisterWindowClass(const char* _szClassName);

// Creates a window of a registered class: a top-level one (no parent) opens a native window of
// the video device; a child lies at (_iX, _iY) of its parent's client area. Sends the create
// message, then the size message. A missing class, a parent that is no window, no device, or
// a device that cannot open a window (it says why) answers null.
Plat_HWindow Plat_fnCreateWindow(const char* _szClassName, const char* _szTitle, unsigned _uiStyle, int _iX, int _iY,
                                 int _iWidth, int _iHeight, Plat_HWindow _hParent);
// Destroys a window and its children (children first), each receiving the destroy message.
bool Plat_fnDestroyWindow(Plat_HWindow _hWindow);
bool Plat_fnIsWindow(Plat_HWindow _hWindow);
Plat_HWindow Plat_fnGetParent(Plat_HWindow _hWindow);

bool Plat_fnSetWindowText(Plat_HWindow _hWindow, const char* _szText);
std::string Plat_fnGetWindowText(Plat_HWindow _hWindow);
bool Plat_fnShowWindow(Plat_HWindow _hWindow, int _iShowCommand);
bool Plat_fnIsWindowVisible(Plat_HWindow _hWindow);
// Sends the paint message when the window was invalidated since it was last painted.
bool Plat_fnUpdateWindow(Plat_HWindow _hWindow);
bool Plat_fnInvalidateWindow(Plat_HWindow _hWindow);
// What begin and end painting do: the window needs no paint until invalidated again.
bool Plat_fnValidateWindow(Plat_HWindow _hWindow);

// Moves a window (child: in its parent's client coordinates) and sends it the size message
// when its size changed.
bool Plat_fnMoveWindow(Plat_HWindow _hWindow, int _iX, int _iY, int _iWidth, int _iHeight, bool _bRepaint);
// Lets the player resize and maximise a top-level window, not below the least size; each new size
// comes as its size message. False for a window that is not top-level.
bool Plat_fnAllowWindowResize(Plat_HWindow _hWindow, int _iLeastWidth, int _iLeastHeight);
bool Plat_fnGetClientRect(Plat_HWindow _hWindow, Plat_SRect* _poRect);
bool Plat_fnGetWindowRect(Plat_HWindow _hWindow, Plat_SRect* _poRect);
// The outer rectangle of a window of that style for the client rectangle: the same, as
// native windows have their frame drawn outside by the desktop.
bool Plat_fnAdjustWindowRect(Plat_SRect* _poRect, unsigned _uiStyle);
bool Plat_fnScreenToClient(Plat_HWindow _hWindow, Plat_SPoint* _poPoint);
bool Plat_fnClientToScreen(Plat_HWindow _hWindow, Plat_SPoint* _poPoint);

// Messages: sent ones are handled before the call returns, posted ones wait in the queue.
Plat_LResult Plat_fnSendMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam);
bool Plat_fnPostMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam);
void Plat_fnPostQuitMessage(int _iExitCode);
// Takes the next message, after reading the device's pending input; false when none waits.
bool Plat_fnPeekMessage(Plat_SMessage* _poMessage);
// Hands a message to its window's procedure; a message for no (or a destroyed) window is dropped.
Plat_LResult Plat_fnDispatchMessage(const Plat_SMessage& _roMessage);
// What a window does with a message its procedure leaves: the close message destroys the
// window, a set-cursor message shows the arrow; 0 for everything else.
Plat_LResult Plat_fnDefWindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam);

// Input from the device (or a test): queues the message, which moves the key state and the
// cursor when it is taken. Mouse messages are addressed to the top-level window in its client coordinates and
// go to the child under the cursor; a move inside a window is preceded by its set-cursor
// message; a size message resizes a top-level window (the desktop resized it); a double click goes as a button-down to a window whose class does not ask for
// double clicks; the key flags of mouse messages are those of the moment they are taken. A
// message for no window is dropped.
void Plat_fnPostInputMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam);

// Key state by virtual key (mouse buttons 1, 2 and 4 included): 0x8000 while down.
short Plat_fnGetAsyncKeyState(int _iVirtualKey);
// Forgets every key and button held (a device that lost its input, a test's start).
void Plat_fnReleaseAllKeys();

// Pointer images. The arrow is the desktop's own; a colour cursor is made from 0xAARRGGBB
// pixels, top row first, with its hot spot.
struct Plat_SCursor;
using Plat_HCursor = Plat_SCursor*;
Plat_HCursor Plat_fnGetArrowCursor();
// Null for a size below 1 or beyond 256, missing pixels, or a hot spot outside.
Plat_HCursor Plat_fnCreateColorCursor(int _iWidth, int _iHeight, int _iHotX, int _iHotY, const std::uint32_t* _puiPixels);
void Plat_fnDestroyCursor(Plat_HCursor _hCursor);
// The pointer's image; null removes it (nothing is drawn). Answers the previous one.
Plat_HCursor Plat_fnSetCursor(Plat_HCursor _hCursor);
Plat_HCursor Plat_fnGetCursor();

// The cursor: the last position that input or a warp gave, in screen coordinates.
Plat_SPoint Plat_fnGetCursorPos();
// Moves the cursor (and the native pointer over a top-level window of the device).
void Plat_fnSetCursorPos(int _iX, int _iY);
// Shows or hides the pointer; answers whether it was shown before.
bool Plat_fnShowCursor(bool _bShow);
bool Plat_fnIsCursorShown();

// The windows that exist (a test's check that nothing is left).
int Plat_fnGetNumWindows();
