// Window messages in the shape the game's window code was written for: (window, message,
// wparam, lparam) with the original's numbers, the styles of windows and classes, and the
// words packed into wparam and lparam.
#pragma once

#include <cstdint>

struct Plat_SWindow;
using Plat_HWindow = Plat_SWindow*;
using Plat_WParam = std::uintptr_t;
using Plat_LParam = std::intptr_t;
using Plat_LResult = std::intptr_t;
using Plat_tdfnWindowProc = Plat_LResult (*)(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                             Plat_LParam _lParam);

struct Plat_SPoint
{
    int m_iX = 0;
    int m_iY = 0;
};

struct Plat_SRect
{
    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iRight = 0;
    int m_iBottom = 0;
    int m_fn_iWidth() const { return m_iRight - m_iLeft; }
    int m_fn_iHeight() const { return m_iBottom - m_iTop; }
};

struct Plat_SMessage
{
    Plat_HWindow m_hWindow = nullptr;
    unsigned m_uiMessage = 0;
    Plat_WParam m_wParam = 0;
    Plat_LParam m_lParam = 0;
};

// Messages.
enum Plat_EWindowMessage : unsigned
{
    Plat_eWM_Create = 0x0001,
    Plat_eWM_Destroy = 0x0002,
    Plat_eWM_Size = 0x0005,          // wparam: size type; lparam: client width | height << 16
    Plat_eWM_SetText = 0x000C,
    Plat_eWM_Paint = 0x000F,
    Plat_eWM_Close = 0x0010,         // the default destroys the window
    Plat_eWM_Quit = 0x0012,          // wparam: exit code; never dispatched
    Plat_eWM_ActivateApp = 0x001C,   // wparam: 1 active, 0 inactive
    Plat_eWM_SetCursor = 0x0020,     // wparam: window; lparam: hit area | mouse message << 16
    Plat_eWM_KeyDown = 0x0100,       // wparam: virtual key; lparam: Plat_fnKeyLParam
    Plat_eWM_KeyUp = 0x0101,
    Plat_eWM_Char = 0x0102,          // wparam: Windows-1252 character
    Plat_eWM_SysKeyDown = 0x0104,    // with Alt held, F10, or Alt itself
    Plat_eWM_SysKeyUp = 0x0105,
    Plat_eWM_MouseMove = 0x0200,     // wparam: Plat_eMK_ flags; lparam: client x | y << 16 (signed)
    Plat_eWM_LButtonDown = 0x0201,
    Plat_eWM_LButtonUp = 0x0202,
    Plat_eWM_LButtonDblClk = 0x0203, // only to windows whose class asks for double clicks
    Plat_eWM_RButtonDown = 0x0204,
    Plat_eWM_RButtonUp = 0x0205,
    Plat_eWM_RButtonDblClk = 0x0206,
    Plat_eWM_MButtonDown = 0x0207,
    Plat_eWM_MButtonUp = 0x0208,
    Plat_eWM_MButtonDblClk = 0x0209,
    Plat_eWM_MouseWheel = 0x020A,    // wparam: Plat_eMK_ flags | signed delta << 16 (120 a notch);
                                     // lparam: screen x | y << 16
    Plat_eWM_User = 0x0400,
};

// Mouse-message key flags (low word of wparam).
enum Plat_EMouseKeys : unsigned
{
    Plat_eMK_LButton = 0x0001,
    Plat_eMK_RButton = 0x0002,
    Plat_eMK_Shift = 0x0004,
    Plat_eMK_Control = 0x0008,
    Plat_eMK_MButton = 0x0010,
};

constexpr int PLAT_WHEEL_DELTA = 120;
constexpr unsigned PLAT_HIT_CLIENT = 1; // the low word of a set-cursor message's lparam

// Window styles.
enum Plat_EWindowStyle : unsigned
{
    Plat_eWS_Popup = 0x80000000u,
    Plat_eWS_Child = 0x40000000u,
    Plat_eWS_Visible = 0x10000000u,
    Plat_eWS_Caption = 0x00C00000u,
    Plat_eWS_SysMenu = 0x00080000u,
    Plat_eWS_MinimizeBox = 0x00020000u,
};

// Window-class styles.
enum Plat_EClassStyle : unsigned
{
    Plat_eCS_VRedraw = 0x0001,
    Plat_eCS_HRedraw = 0x0002,
    Plat_eCS_DblClks = 0x0008,
};

// Show commands.
enum Plat_EShowCommand : int
{
    Plat_eSW_Hide = 0,
    Plat_eSW_ShowNormal = 1,
    Plat_eSW_Show = 5,
};

// The words of an lparam or wparam.
constexpr unsigned Plat_fnLowWord(std::uintptr_t _uValue) { return unsigned(_uValue & 0xFFFF); }
constexpr unsigned Plat_fnHighWord(std::uintptr_t _uValue) { return unsigned((_uValue >> 16) & 0xFFFF); }
constexpr int Plat_fnSignedLowWord(std::uintptr_t _uValue) { return int(std::int16_t(_uValue & 0xFFFF)); }
constexpr int Plat_fnSignedHighWord(std::uintptr_t _uValue) { return int(std::int16_t((_uValue >> 16) & 0xFFFF)); }
constexpr Plat_LParam Plat_fnMakeLParam(int _iLow, int _iHigh)
{
    return Plat_LParam(std::uint32_t((unsigned(_iLow) & 0xFFFF) | ((unsigned(_iHigh) & 0xFFFF) << 16)));
}
