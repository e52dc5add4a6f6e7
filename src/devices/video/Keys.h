// Keys: the virtual-key codes key messages carry (the original's numbers), the keyboard's
// Set-1 scan codes, key names, and the keyboard's usage codes (the USB HID usage of a key,
// which is also SDL's scancode number) they are read from. One table holds all of them.
#pragma once

#include "devices/video/Messages.h"

#include <cstddef>

enum Plat_EVirtualKey : int
{
    Plat_eVK_LButton = 0x01,
    Plat_eVK_RButton = 0x02,
    Plat_eVK_MButton = 0x04,
    Plat_eVK_Back = 0x08,
    Plat_eVK_Tab = 0x09,
    Plat_eVK_Return = 0x0D,
    Plat_eVK_Shift = 0x10,
    Plat_eVK_Control = 0x11,
    Plat_eVK_Menu = 0x12, // Alt
    Plat_eVK_Pause = 0x13,
    Plat_eVK_Capital = 0x14,
    Plat_eVK_Escape = 0x1B,
    Plat_eVK_Space = 0x20,
    Plat_eVK_Prior = 0x21,
    Plat_eVK_Next = 0x22,
    Plat_eVK_End = 0x23,
    Plat_eVK_Home = 0x24,
    Plat_eVK_Left = 0x25,
    Plat_eVK_Up = 0x26,
    Plat_eVK_Right = 0x27,
    Plat_eVK_Down = 0x28,
    Plat_eVK_Snapshot = 0x2C,
    Plat_eVK_Insert = 0x2D,
    Plat_eVK_Delete = 0x2E,
    Plat_eVK_0 = 0x30, // '0' to '9', then 'A' (0x41) to 'Z'
    Plat_eVK_A = 0x41,
    Plat_eVK_LWin = 0x5B,
    Plat_eVK_RWin = 0x5C,
    Plat_eVK_Apps = 0x5D,
    Plat_eVK_Numpad0 = 0x60, // to Plat_eVK_Numpad0 + 9
    Plat_eVK_Multiply = 0x6A,
    Plat_eVK_Add = 0x6B,
    Plat_eVK_Subtract = 0x6D,
    Plat_eVK_Decimal = 0x6E,
    Plat_eVK_Divide = 0x6F,
    Plat_eVK_F1 = 0x70, // to Plat_eVK_F1 + 11
    Plat_eVK_F10 = 0x79,
    Plat_eVK_NumLock = 0x90,
    Plat_eVK_Scroll = 0x91,
    Plat_eVK_LShift = 0xA0,
    Plat_eVK_RShift = 0xA1,
    Plat_eVK_LControl = 0xA2,
    Plat_eVK_RControl = 0xA3,
    Plat_eVK_LMenu = 0xA4,
    Plat_eVK_RMenu = 0xA5,
    Plat_eVK_Oem1 = 0xBA,      // ;
    Plat_eVK_OemPlus = 0xBB,   // =
    Plat_eVK_OemComma = 0xBC,
    Plat_eVK_OemMinus = 0xBD,
    Plat_eVK_OemPeriod = 0xBE,
    Plat_eVK_Oem2 = 0xBF,      // /
    Plat_eVK_Oem3 = 0xC0,      // `
    Plat_eVK_Oem4 = 0xDB,      // [
    Plat_eVK_Oem5 = 0xDC,      // backslash
    Plat_eVK_Oem6 = 0xDD,      // ]
    Plat_eVK_Oem7 = 0xDE,      // '
    Plat_eVK_Oem102 = 0xE2,    // the key beside the left Shift of European keyboards
};

// One key of the table.
struct Plat_SKey
{
    unsigned m_uiUsage;      // keyboard usage (SDL scancode)
    int m_iVirtualKey;       // what its key messages carry (Shift, Ctrl and Alt without side)
    int m_iSideVirtualKey;   // the key with its side (the left or right Shift...), else the same
    unsigned m_uiScanCode;   // Set-1 scan code
    bool m_bExtended;        // its scan code is preceded by 0xE0
    const char* m_szName;
};

// The key of a keyboard usage; null for a key the game does not know.
const Plat_SKey* Plat_fnFindKeyByUsage(unsigned _uiUsage);
// The key of a scan code (and the extended flag); null when none.
const Plat_SKey* Plat_fnFindKeyByScanCode(unsigned _uiScanCode, bool _bExtended);
// The key of a virtual key, with or without its side; null when none.
const Plat_SKey* Plat_fnFindKeyByVirtualKey(int _iVirtualKey);

// Virtual key to scan code and back (0 when unknown).
unsigned Plat_fnScanCodeFromVirtualKey(int _iVirtualKey);
int Plat_fnVirtualKeyFromScanCode(unsigned _uiScanCode, bool _bExtended);

// The lparam of a key message: repeat count (bits 0-15), scan code (16-23), extended (24),
// Alt held (29), key down before (30), key going up (31).
Plat_LParam Plat_fnKeyLParam(unsigned _uiRepeat, unsigned _uiScanCode, bool _bExtended, bool _bAlt,
                             bool _bWasDown, bool _bGoingUp);

// The name of the key of a key message's lparam (scan code and extended bit), at most
// _uiSize - 1 characters and never more than 31; answers the length written (0 when the key
// has no name or the buffer no room).
std::size_t Plat_fnGetKeyNameText(Plat_LParam _lParam, char* _szName, std::size_t _uiSize);
