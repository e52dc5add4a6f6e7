// Windows, the message queue, the key state and the cursor, over the installed video device.
// Everything runs on the main thread.
#include "devices/video/Windows.h"

#include "devices/video/Keys.h"
#include "devices/video/VideoDevice.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <vector>

// Keeps a tree of windows, one message queue, the held keys and the pointer in a single static
// SWindowSystem. Handles are the raw addresses of Plat_SWindow objects, and fnFind checks one
// against the list of live windows before it is used. Device input enters through
// Plat_fnPostInputMessage, which picks the target window and queues it; Plat_fnPeekMessage takes
// it out and fnTakeInput then updates keys and cursor. Plat_fnDispatchMessage and
// Plat_fnSendMessage both end in the window procedure, which may create or destroy windows, so
// pointers held across a send need care. Native work goes to the installed video device for
// top-level windows.
struct Plat_SWindow
{
    std::string m_strClassName;
    unsigned m_uiClassStyle = 0;
    Plat_tdfnWindowProc m_pfnProc = nullptr;
    std::string m_strTitle;
    unsigned m_uiStyle = 0;
    Plat_HWindow m_hParent = nullptr;
    std::vector<Plat_HWindow> m_ahChildren;
    // Top-level: screen position; child: position in the parent's client area.
    int m_iX = 0;
    int m_iY = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    bool m_bVisible = false;
    // True from the start, so the first Plat_fnUpdateWindow of a visible window paints it.
    bool m_bNeedsPaint = true;
    // Set for the whole of Plat_fnDestroyWindow, so a nested call for the same window is refused.
    bool m_bDestroying = false;
};

// Owns the pixels that the base's m_puiPixels points into, so the vector must not change size once
// that pointer is set.
struct Plat_SCursorImage : Plat_SCursor
{
    std::vector<std::uint32_t> m_auiPixels;
};

namespace {

// Copied into each window at creation, so unregistering a class leaves its existing windows with a
// working procedure.
struct SClass
{
    unsigned m_uiStyle;
    Plat_tdfnWindowProc m_pfnProc;
};

// Shared by all users and recognised by its address; Plat_fnDestroyCursor must not delete it, as
// it was not made with new.
Plat_SCursor g_oArrow{true, 0, 0, 0, 0, nullptr};

struct SWindowSystem
{
    std::map<std::string, SClass> m_oClasses;
    // Held by pointer because the address is the handle: it has to stay the same while the vector
    // grows or closes gaps.
    std::vector<std::unique_ptr<Plat_SWindow>> m_aoWindows;
    // Posted messages; input ones move the key state and the cursor when they are taken.
    std::deque<std::pair<Plat_SMessage, bool>> m_aoQueue;
    // Kept apart from the queue, so messages posted after the quit request are still delivered
    // before it.
    bool m_bQuitPosted = false;
    int m_iQuitCode = 0;
    // Indexed by virtual key. Key messages for Shift, Ctrl and Alt are stored under their left or
    // right key, not under the sideless one.
    std::array<bool, 256> m_abKeyDown{};
    Plat_SPoint m_oCursor;
    bool m_bCursorShown = true;
    // Null is a valid value and means no image; hiding is kept separately in m_bCursorShown, so
    // showing again restores this image.
    Plat_HCursor m_hCursor = &g_oArrow;
};

SWindowSystem& fnSystem()
{
    static SWindowSystem s_oSystem;
    return s_oSystem;
}

// Compares addresses without following the handle, so the handle of a destroyed window can be
// passed in and is simply not found.
Plat_SWindow* fnFind(Plat_HWindow _hWindow)
{
    if (_hWindow == nullptr)
        return nullptr;
    for (const std::unique_ptr<Plat_SWindow>& roWindow : fnSystem().m_aoWindows)
        if (roWindow.get() == _hWindow)
            return roWindow.get();
    return nullptr;
}

Plat_HWindow fnTopLevel(Plat_HWindow _hWindow)
{
    while (_hWindow->m_hParent != nullptr)
        _hWindow = _hWindow->m_hParent;
    return _hWindow;
}

// The screen position of a window's client origin.
Plat_SPoint fnOrigin(Plat_HWindow _hWindow)
{
    Plat_SPoint oOrigin;
    // Each position is relative to the parent, so the sum up to the top-level window gives the
    // screen: a child at (10, 20) in a window at (100, 50) starts at (110, 70).
    for (Plat_HWindow hWindow = _hWindow; hWindow != nullptr; hWindow = hWindow->m_hParent)
    {
        oOrigin.m_iX += hWindow->m_iX;
        oOrigin.m_iY += hWindow->m_iY;
    }
    return oOrigin;
}

// Whether a point (client coordinates) lies in the window's client area.
bool fnInClient(const Plat_SWindow* _poWindow, Plat_SPoint _oPoint)
{
    // The right and bottom edges are outside: with width 100, x = 99 is in and x = 100 is not. A
    // window of size zero contains no point.
    return _oPoint.m_iX >= 0 && _oPoint.m_iY >= 0 && _oPoint.m_iX < _poWindow->m_iWidth &&
           _oPoint.m_iY < _poWindow->m_iHeight;
}

void fnApplyPointer()
{
    SWindowSystem& roSystem = fnSystem();
    // A hidden pointer and a null cursor both reach the device as null. Without a device the state
    // is still kept, but nothing is applied.
    if (Plat_CVideoDevice* poDevice = Plat_fnGetVideoDevice())
        poDevice->m_fn_vSetPointer(roSystem.m_bCursorShown ? roSystem.m_hCursor : nullptr);
}

bool fnIsMouseMessage(unsigned _uiMessage)
{
    // Relies on the mouse messages being numbered without a gap, from the move up to the wheel.
    return _uiMessage >= Plat_eWM_MouseMove && _uiMessage <= Plat_eWM_MouseWheel;
}

// The deepest visible child of a window under a point of its client area, and the point in
// that child's client coordinates.
Plat_HWindow fnHitTest(Plat_HWindow _hWindow, Plat_SPoint* _poPoint)
{
    // Goes backwards, so of two overlapping siblings the one created later wins.
    for (auto itChild = _hWindow->m_ahChildren.rbegin(); itChild != _hWindow->m_ahChildren.rend(); ++itChild)
    {
        Plat_HWindow hChild = *itChild;
        // For a child at (30, 10), the parent's point (50, 40) becomes (20, 30). The caller's
        // point changes only on a hit, so on a miss it still fits the window returned.
        const Plat_SPoint oInChild{_poPoint->m_iX - hChild->m_iX, _poPoint->m_iY - hChild->m_iY};
        if (hChild->m_bVisible && fnInClient(hChild, oInChild))
        {
            *_poPoint = oInChild;
            return fnHitTest(hChild, _poPoint);
        }
    }
    return _hWindow;
}

// What a mouse message says of the buttons: the virtual key and whether it goes down.
bool fnButtonOfMessage(unsigned _uiMessage, int* _piVirtualKey, bool* _pbDown)
{
    switch (_uiMessage)
    {
    case Plat_eWM_LButtonDown: case Plat_eWM_LButtonDblClk: *_piVirtualKey = Plat_eVK_LButton; *_pbDown = true; return true;
    case Plat_eWM_RButtonDown: case Plat_eWM_RButtonDblClk: *_piVirtualKey = Plat_eVK_RButton; *_pbDown = true; return true;
    case Plat_eWM_MButtonDown: case Plat_eWM_MButtonDblClk: *_piVirtualKey = Plat_eVK_MButton; *_pbDown = true; return true;
    case Plat_eWM_LButtonUp: *_piVirtualKey = Plat_eVK_LButton; *_pbDown = false; return true;
    case Plat_eWM_RButtonUp: *_piVirtualKey = Plat_eVK_RButton; *_pbDown = false; return true;
    case Plat_eWM_MButtonUp: *_piVirtualKey = Plat_eVK_MButton; *_pbDown = false; return true;
    default: return false;
    }
}

// The key held down or released by a key message, with its side for Shift, Ctrl and Alt.
int fnSideKey(Plat_WParam _wParam, Plat_LParam _lParam)
{
    // Bits 16 to 23 hold the scan code and bit 24 the extended flag. Shift with 0x00360001 gives
    // scan code 0x36, the right key; Ctrl with 0x011D0001 has bit 24 set, also the right key.
    const unsigned uiScanCode = (std::uintptr_t(_lParam) >> 16) & 0xFF;
    const bool bExtended = ((std::uintptr_t(_lParam) >> 24) & 1) != 0;
    switch (int(_wParam))
    {
    case Plat_eVK_Shift: return uiScanCode == 0x36 ? Plat_eVK_RShift : Plat_eVK_LShift;
    case Plat_eVK_Control: return bExtended ? Plat_eVK_RControl : Plat_eVK_LControl;
    case Plat_eVK_Menu: return bExtended ? Plat_eVK_RMenu : Plat_eVK_LMenu;
    // The mask keeps the result within the 256 entries of m_abKeyDown.
    default: return int(_wParam & 0xFF);
    }
}

unsigned fnMouseKeyFlags()
{
    // Asks Plat_fnGetAsyncKeyState rather than the array, because Shift and Ctrl are stored by
    // side and only that call joins the two.
    unsigned uiFlags = 0;
    if (Plat_fnGetAsyncKeyState(Plat_eVK_LButton))
        uiFlags |= Plat_eMK_LButton;
    if (Plat_fnGetAsyncKeyState(Plat_eVK_RButton))
        uiFlags |= Plat_eMK_RButton;
    if (Plat_fnGetAsyncKeyState(Plat_eVK_MButton))
        uiFlags |= Plat_eMK_MButton;
    if (Plat_fnGetAsyncKeyState(Plat_eVK_Shift))
        uiFlags |= Plat_eMK_Shift;
    if (Plat_fnGetAsyncKeyState(Plat_eVK_Control))
        uiFlags |= Plat_eMK_Control;
    return uiFlags;
}

void fnSendSize(Plat_HWindow _hWindow)
{
    // Width goes in the low word and height in the high one: 640 by 480 is 0x01E00280.
    Plat_fnSendMessage(_hWindow, Plat_eWM_Size, 0, Plat_fnMakeLParam(_hWindow->m_iWidth, _hWindow->m_iHeight));
}

// An input message taken from the queue: the keys and the cursor become what it says, and a
// mouse message gets the key flags of that moment.
void fnTakeInput(Plat_SMessage* _poMessage)
{
    SWindowSystem& roSystem = fnSystem();
    const unsigned uiMessage = _poMessage->m_uiMessage;
    // System key messages count too, so keys pressed together with Alt are tracked like the
    // others.
    if (uiMessage == Plat_eWM_KeyDown || uiMessage == Plat_eWM_SysKeyDown || uiMessage == Plat_eWM_KeyUp ||
        uiMessage == Plat_eWM_SysKeyUp)
        roSystem.m_abKeyDown[std::size_t(fnSideKey(_poMessage->m_wParam, _poMessage->m_lParam))] =
            uiMessage == Plat_eWM_KeyDown || uiMessage == Plat_eWM_SysKeyDown;
    if (!fnIsMouseMessage(uiMessage))
        return;
    Plat_SPoint oPoint{Plat_fnSignedLowWord(std::uintptr_t(_poMessage->m_lParam)),
                       Plat_fnSignedHighWord(std::uintptr_t(_poMessage->m_lParam))};
    // The wheel message already carries a screen position; converting it would add the window's
    // origin a second time.
    if (uiMessage != Plat_eWM_MouseWheel)
        Plat_fnClientToScreen(_poMessage->m_hWindow, &oPoint);
    roSystem.m_oCursor = oPoint;
    int iButton = 0;
    bool bDown = false;
    if (fnButtonOfMessage(uiMessage, &iButton, &bDown))
        roSystem.m_abKeyDown[std::size_t(iButton)] = bDown;
    // Must follow the button update above: a button-down message then includes its own button's
    // flag, and a button-up message does not.
    _poMessage->m_wParam |= fnMouseKeyFlags();
}

} // namespace

bool Plat_fnRegisterWindowClass(const char* _szClassName, unsigned _uiClassStyle, Plat_tdfnWindowProc _pfnProc)
{
    if (_szClassName == nullptr || _pfnProc == nullptr)
        return false;
    // emplace leaves an existing entry alone and reports false in second.
    return fnSystem().m_oClasses.emplace(_szClassName, SClass{_uiClassStyle, _pfnProc}).second;
}

bool Plat_fnUnregisterWindowClass(const char* _szClassName)
{
    return _szClassName != nullptr && fnSystem().m_oClasses.erase(_szClassName) == 1;
}

Plat_HWindow Plat_fnCreateWindow(const char* _szClassName, const char* _szTitle, unsigned _uiStyle, int _iX, int _iY,
                                 int _iWidth, int _iHeight, Plat_HWindow _hParent)
{
    SWindowSystem& roSystem = fnSystem();
    // A null name takes the same way out as an unknown one; it must not reach find, which would
    // build a string from it.
    const auto itClass = _szClassName != nullptr ? roSystem.m_oClasses.find(_szClassName) : roSystem.m_oClasses.end();
    if (itClass == roSystem.m_oClasses.end())
        return nullptr;
    if (_hParent != nullptr && fnFind(_hParent) == nullptr)
        return nullptr;
    auto poWindow = std::make_unique<Plat_SWindow>();
    poWindow->m_strClassName = _szClassName;
    poWindow->m_uiClassStyle = itClass->second.m_uiStyle;
    poWindow->m_pfnProc = itClass->second.m_pfnProc;
    poWindow->m_strTitle = _szTitle != nullptr ? _szTitle : "";
    poWindow->m_uiStyle = _uiStyle;
    poWindow->m_hParent = _hParent;
    poWindow->m_iX = _iX;
    poWindow->m_iY = _iY;
    // Negative sizes become zero, so the later range checks and the device never meet one.
    poWindow->m_iWidth = std::max(_iWidth, 0);
    poWindow->m_iHeight = std::max(_iHeight, 0);
    poWindow->m_bVisible = (_uiStyle & Plat_eWS_Visible) != 0;
    Plat_HWindow hWindow = poWindow.get();
    if (_hParent == nullptr)
    {
        Plat_CVideoDevice* poDevice = Plat_fnGetVideoDevice();
        // The device opens its window before ours joins the list. If it refuses, the unique_ptr
        // frees the object and no trace remains.
        if (poDevice == nullptr ||
            !poDevice->m_fn_bOpenWindow(hWindow, poWindow->m_strTitle.c_str(), poWindow->m_iWidth, poWindow->m_iHeight))
            return nullptr;
        if (poWindow->m_bVisible)
            poDevice->m_fn_vShowWindow(hWindow, true);
    }
    else
        _hParent->m_ahChildren.push_back(hWindow);
    // Has to come before the create message, because Plat_fnSendMessage delivers only to windows
    // that fnFind can see.
    roSystem.m_aoWindows.push_back(std::move(poWindow));
    Plat_fnSendMessage(hWindow, Plat_eWM_Create, 0, 0);
    // The create handler may already have destroyed the window, and so may the size handler; hence
    // the check before the size message and again for the result.
    if (Plat_fnIsWindow(hWindow))
        fnSendSize(hWindow);
    return Plat_fnIsWindow(hWindow) ? hWindow : nullptr;
}

bool Plat_fnDestroyWindow(Plat_HWindow _hWindow)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr || poWindow->m_bDestroying)
        return false;
    poWindow->m_bDestroying = true;
    // Sent while the window and its children still exist, so the handler can still use them. The
    // children get their own message afterwards.
    Plat_fnSendMessage(_hWindow, Plat_eWM_Destroy, 0, 0);
    // A successful call removes the child from this list itself. A child already being destroyed
    // answers false and is dropped here, otherwise the loop would never end.
    while (!poWindow->m_ahChildren.empty())
    {
        Plat_HWindow hChild = poWindow->m_ahChildren.back();
        if (!Plat_fnDestroyWindow(hChild))
            poWindow->m_ahChildren.pop_back();
    }
    SWindowSystem& roSystem = fnSystem();
    if (poWindow->m_hParent != nullptr)
        std::erase(poWindow->m_hParent->m_ahChildren, _hWindow);
    else if (Plat_CVideoDevice* poDevice = Plat_fnGetVideoDevice())
        poDevice->m_fn_vCloseWindow(_hWindow);
    // Done after the handlers have run, so messages they posted to this window are removed as well
    // and none is left with a dead handle.
    std::erase_if(roSystem.m_aoQueue, [&](const auto& _roEntry) { return _roEntry.first.m_hWindow == _hWindow; });
    // Frees the object, so poWindow must not be used past this point.
    std::erase_if(roSystem.m_aoWindows,
                  [&](const std::unique_ptr<Plat_SWindow>& _roWindow) { return _roWindow.get() == _hWindow; });
    return true;
}

bool Plat_fnIsWindow(Plat_HWindow _hWindow)
{
    return fnFind(_hWindow) != nullptr;
}

Plat_HWindow Plat_fnGetParent(Plat_HWindow _hWindow)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    return poWindow != nullptr ? poWindow->m_hParent : nullptr;
}

bool Plat_fnSetWindowText(Plat_HWindow _hWindow, const char* _szText)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr)
        return false;
    poWindow->m_strTitle = _szText != nullptr ? _szText : "";
    // Only top-level windows have a native title; a child's text is just stored.
    if (poWindow->m_hParent == nullptr)
        if (Plat_CVideoDevice* poDevice = Plat_fnGetVideoDevice())
            poDevice->m_fn_vSetWindowTitle(_hWindow, poWindow->m_strTitle.c_str());
    return true;
}

std::string Plat_fnGetWindowText(Plat_HWindow _hWindow)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    return poWindow != nullptr ? poWindow->m_strTitle : std::string();
}

bool Plat_fnShowWindow(Plat_HWindow _hWindow, int _iShowCommand)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr)
        return false;
    const bool bWasVisible = poWindow->m_bVisible;
    poWindow->m_bVisible = _iShowCommand != Plat_eSW_Hide;
    // Showing asks for a paint even when the window was visible already, while the device hears
    // only of a real change.
    if (poWindow->m_bVisible)
        poWindow->m_bNeedsPaint = true;
    if (poWindow->m_hParent == nullptr && bWasVisible != poWindow->m_bVisible)
        if (Plat_CVideoDevice* poDevice = Plat_fnGetVideoDevice())
            poDevice->m_fn_vShowWindow(_hWindow, poWindow->m_bVisible);
    // The answer is the earlier visibility, not success: false also comes for a hidden window that
    // was just shown.
    return bWasVisible;
}

bool Plat_fnIsWindowVisible(Plat_HWindow _hWindow)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    return poWindow != nullptr && poWindow->m_bVisible;
}

bool Plat_fnUpdateWindow(Plat_HWindow _hWindow)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr)
        return false;
    // The flag is not cleared here. The procedure has to validate the window, as
    // Plat_fnDefWindowProc does, or the next update sends the paint message again.
    if (poWindow->m_bVisible && poWindow->m_bNeedsPaint)
        Plat_fnSendMessage(_hWindow, Plat_eWM_Paint, 0, 0);
    return true;
}

bool Plat_fnInvalidateWindow(Plat_HWindow _hWindow)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr)
        return false;
    poWindow->m_bNeedsPaint = true;
    return true;
}

bool Plat_fnValidateWindow(Plat_HWindow _hWindow)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr)
        return false;
    poWindow->m_bNeedsPaint = false;
    return true;
}

bool Plat_fnAllowWindowResize(Plat_HWindow _hWindow, int _iLeastWidth, int _iLeastHeight)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr || poWindow->m_hParent != nullptr)
        return false;
    // Without a device the call still answers true, but the permission is not remembered for a
    // later one.
    if (Plat_CVideoDevice* poDevice = Plat_fnGetVideoDevice())
        poDevice->m_fn_vAllowResize(_hWindow, _iLeastWidth, _iLeastHeight);
    return true;
}

bool Plat_fnMoveWindow(Plat_HWindow _hWindow, int _iX, int _iY, int _iWidth, int _iHeight, bool _bRepaint)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr)
        return false;
    const bool bResized = poWindow->m_iWidth != _iWidth || poWindow->m_iHeight != _iHeight;
    // The position is only recorded here; the device is told of a new size, not of a new place.
    poWindow->m_iX = _iX;
    poWindow->m_iY = _iY;
    poWindow->m_iWidth = std::max(_iWidth, 0);
    poWindow->m_iHeight = std::max(_iHeight, 0);
    if (poWindow->m_hParent == nullptr && bResized)
        if (Plat_CVideoDevice* poDevice = Plat_fnGetVideoDevice())
            poDevice->m_fn_vSetWindowSize(_hWindow, poWindow->m_iWidth, poWindow->m_iHeight);
    if (_bRepaint)
        poWindow->m_bNeedsPaint = true;
    // A size reported back unchanged sends nothing, which stops a resize from echoing between
    // device and window. The handler may destroy the window, so poWindow is not touched after
    // this.
    if (bResized)
        fnSendSize(_hWindow);
    return true;
}

bool Plat_fnGetClientRect(Plat_HWindow _hWindow, Plat_SRect* _poRect)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr || _poRect == nullptr)
        return false;
    *_poRect = Plat_SRect{0, 0, poWindow->m_iWidth, poWindow->m_iHeight};
    return true;
}

bool Plat_fnGetWindowRect(Plat_HWindow _hWindow, Plat_SRect* _poRect)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr || _poRect == nullptr)
        return false;
    // Right and bottom are exclusive: a 640 by 480 window at (100, 50) gives (100, 50, 740, 530).
    const Plat_SPoint oOrigin = fnOrigin(_hWindow);
    *_poRect = Plat_SRect{oOrigin.m_iX, oOrigin.m_iY, oOrigin.m_iX + poWindow->m_iWidth,
                          oOrigin.m_iY + poWindow->m_iHeight};
    return true;
}

bool Plat_fnAdjustWindowRect(Plat_SRect* _poRect, unsigned)
{
    return _poRect != nullptr;
}

bool Plat_fnScreenToClient(Plat_HWindow _hWindow, Plat_SPoint* _poPoint)
{
    if (fnFind(_hWindow) == nullptr || _poPoint == nullptr)
        return false;
    const Plat_SPoint oOrigin = fnOrigin(_hWindow);
    _poPoint->m_iX -= oOrigin.m_iX;
    _poPoint->m_iY -= oOrigin.m_iY;
    return true;
}

bool Plat_fnClientToScreen(Plat_HWindow _hWindow, Plat_SPoint* _poPoint)
{
    if (fnFind(_hWindow) == nullptr || _poPoint == nullptr)
        return false;
    const Plat_SPoint oOrigin = fnOrigin(_hWindow);
    _poPoint->m_iX += oOrigin.m_iX;
    _poPoint->m_iY += oOrigin.m_iY;
    return true;
}

Plat_LResult Plat_fnSendMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    // A null or destroyed window answers 0, which a caller cannot tell from a procedure that
    // returned 0.
    if (poWindow == nullptr)
        return 0;
    return poWindow->m_pfnProc(_hWindow, _uiMessage, _wParam, _lParam);
}

bool Plat_fnPostMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    if (fnFind(_hWindow) == nullptr)
        return false;
    // The false marks a message that is not input: a key message posted this way reaches the
    // window but leaves the key state alone.
    fnSystem().m_aoQueue.emplace_back(Plat_SMessage{_hWindow, _uiMessage, _wParam, _lParam}, false);
    return true;
}

void Plat_fnPostQuitMessage(int _iExitCode)
{
    // A second request before delivery replaces the exit code; only one quit message results.
    fnSystem().m_bQuitPosted = true;
    fnSystem().m_iQuitCode = _iExitCode;
}

bool Plat_fnPeekMessage(Plat_SMessage* _poMessage)
{
    // Reading the device first lets its new input join the queue behind what already waits, so the
    // order of arrival is kept.
    if (Plat_CVideoDevice* poDevice = Plat_fnGetVideoDevice())
        poDevice->m_fn_vPumpInput();
    SWindowSystem& roSystem = fnSystem();
    if (!roSystem.m_aoQueue.empty())
    {
        *_poMessage = roSystem.m_aoQueue.front().first;
        const bool bInput = roSystem.m_aoQueue.front().second;
        roSystem.m_aoQueue.pop_front();
        // Keys and cursor change here, not when the input was queued, so a handler sees the state
        // that belongs to its message.
        if (bInput)
            fnTakeInput(_poMessage);
        return true;
    }
    // The quit message comes once nothing else waits.
    if (roSystem.m_bQuitPosted)
    {
        // Cleared so that the quit message is delivered once for each request.
        roSystem.m_bQuitPosted = false;
        *_poMessage = Plat_SMessage{nullptr, Plat_eWM_Quit, Plat_WParam(roSystem.m_iQuitCode), 0};
        return true;
    }
    return false;
}

Plat_LResult Plat_fnDispatchMessage(const Plat_SMessage& _roMessage)
{
    return Plat_fnSendMessage(_roMessage.m_hWindow, _roMessage.m_uiMessage, _roMessage.m_wParam, _roMessage.m_lParam);
}

Plat_LResult Plat_fnDefWindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam, Plat_LParam)
{
    switch (_uiMessage)
    {
    case Plat_eWM_Close:
        Plat_fnDestroyWindow(_hWindow);
        return 0;
    case Plat_eWM_SetCursor:
        Plat_fnSetCursor(Plat_fnGetArrowCursor());
        return 1;
    case Plat_eWM_Paint:
        // Clears the need to paint; a window that leaves painting to this procedure would
        // otherwise be sent the message on each update.
        Plat_fnValidateWindow(_hWindow);
        return 0;
    default:
        return 0;
    }
}

void Plat_fnPostInputMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    Plat_SWindow* poWindow = fnFind(_hWindow);
    if (poWindow == nullptr)
        return;
    SWindowSystem& roSystem = fnSystem();
    // Not queued: the size message is sent from within this call, so the window procedure can run
    // while the device is still delivering input.
    if (_uiMessage == Plat_eWM_Size && poWindow->m_hParent == nullptr)
    {
        // The desktop resized the window.
        Plat_fnMoveWindow(_hWindow, poWindow->m_iX, poWindow->m_iY, Plat_fnLowWord(std::uintptr_t(_lParam)),
                          Plat_fnHighWord(std::uintptr_t(_lParam)), true);
        return;
    }
    // Other input, such as keys, stays with the window it was addressed to; there is no keyboard
    // focus here.
    if (!fnIsMouseMessage(_uiMessage))
    {
        roSystem.m_aoQueue.emplace_back(Plat_SMessage{_hWindow, _uiMessage, _wParam, _lParam}, true);
        return;
    }
    // Mouse input goes to the window under the point, in its client coordinates.
    Plat_SPoint oPoint{Plat_fnSignedLowWord(std::uintptr_t(_lParam)), Plat_fnSignedHighWord(std::uintptr_t(_lParam))};
    // Going through the screen lets the message name a child too. For a top-level window at (100,
    // 50) with a child at (30, 10), input at (50, 40) is (150, 90) on the screen and (20, 30) in
    // the child.
    Plat_fnClientToScreen(_hWindow, &oPoint);
    const Plat_SPoint oScreen = oPoint;
    Plat_HWindow hTop = fnTopLevel(_hWindow);
    Plat_fnScreenToClient(hTop, &oPoint);
    // Must be worked out before fnHitTest, which moves oPoint into the target's coordinates.
    const bool bInside = fnInClient(hTop, oPoint);
    Plat_HWindow hTarget = fnHitTest(hTop, &oPoint);
    const bool bDoubleClick = _uiMessage == Plat_eWM_LButtonDblClk || _uiMessage == Plat_eWM_RButtonDblClk ||
                              _uiMessage == Plat_eWM_MButtonDblClk;
    // One subtraction serves all three buttons, as each double click is taken to lie equally far
    // above its button-down. The target's own class decides, not the top-level window's.
    if (bDoubleClick && (hTarget->m_uiClassStyle & Plat_eCS_DblClks) == 0)
        _uiMessage -= Plat_eWM_LButtonDblClk - Plat_eWM_LButtonDown;
    // Queued ahead of the move and not as input, so the window chooses its pointer image first and
    // the cursor position waits for the move itself.
    if (_uiMessage == Plat_eWM_MouseMove && bInside)
        roSystem.m_aoQueue.emplace_back(
            Plat_SMessage{hTarget, Plat_eWM_SetCursor, Plat_WParam(hTarget),
                          Plat_fnMakeLParam(PLAT_HIT_CLIENT, Plat_eWM_MouseMove)},
            false);
    // The wheel's position is on the screen, the other messages' in the window.
    const Plat_SPoint oSaid = _uiMessage == Plat_eWM_MouseWheel ? oScreen : oPoint;
    // The low word is cleared because fnTakeInput adds the key flags there; the upper bits, which
    // the wheel uses, are kept.
    roSystem.m_aoQueue.emplace_back(
        Plat_SMessage{hTarget, _uiMessage, _wParam & ~Plat_WParam(0xFFFF), Plat_fnMakeLParam(oSaid.m_iX, oSaid.m_iY)},
        true);
}

short Plat_fnGetAsyncKeyState(int _iVirtualKey)
{
    if (_iVirtualKey <= 0 || _iVirtualKey > 0xFF)
        return 0;
    const std::array<bool, 256>& rabDown = fnSystem().m_abKeyDown;
    bool bDown = rabDown[std::size_t(_iVirtualKey)];
    // Shift, Ctrl and Alt without side: either of the two.
    if (_iVirtualKey == Plat_eVK_Shift)
        bDown = rabDown[Plat_eVK_LShift] || rabDown[Plat_eVK_RShift];
    else if (_iVirtualKey == Plat_eVK_Control)
        bDown = rabDown[Plat_eVK_LControl] || rabDown[Plat_eVK_RControl];
    else if (_iVirtualKey == Plat_eVK_Menu)
        bDown = rabDown[Plat_eVK_LMenu] || rabDown[Plat_eVK_RMenu];
    // As a short, 0x8000 is -32768, so test the result for non-zero or negative; comparing it with
    // 0x8000 as an int fails.
    return bDown ? short(0x8000) : short(0);
}

void Plat_fnReleaseAllKeys()
{
    // Input still in the queue is untouched, and a key-down taken later sets its key again.
    fnSystem().m_abKeyDown.fill(false);
}

Plat_HCursor Plat_fnGetArrowCursor()
{
    return &g_oArrow;
}

Plat_HCursor Plat_fnCreateColorCursor(int _iWidth, int _iHeight, int _iHotX, int _iHotY, const std::uint32_t* _puiPixels)
{
    // The hot spot must be a pixel of the image: for width 32 it may run from 0 to 31.
    if (_iWidth < 1 || _iHeight < 1 || _iWidth > 256 || _iHeight > 256 || _puiPixels == nullptr || _iHotX < 0 ||
        _iHotY < 0 || _iHotX >= _iWidth || _iHotY >= _iHeight)
        return nullptr;
    auto* poCursor = new Plat_SCursorImage;
    poCursor->m_iWidth = _iWidth;
    poCursor->m_iHeight = _iHeight;
    poCursor->m_iHotX = _iHotX;
    poCursor->m_iHotY = _iHotY;
    // The pixels are copied, so the caller may free its own. The cursor belongs to the caller
    // until Plat_fnDestroyCursor.
    poCursor->m_auiPixels.assign(_puiPixels, _puiPixels + std::size_t(_iWidth) * std::size_t(_iHeight));
    poCursor->m_puiPixels = poCursor->m_auiPixels.data();
    return poCursor;
}

void Plat_fnDestroyCursor(Plat_HCursor _hCursor)
{
    if (_hCursor == nullptr || _hCursor == &g_oArrow)
        return;
    // Switches to the arrow before deleting, so neither the stored cursor nor the device's pointer
    // is left on freed pixels.
    if (fnSystem().m_hCursor == _hCursor)
        Plat_fnSetCursor(&g_oArrow);
    // Deletes as the derived type so that the pixel vector is freed too; the handle must therefore
    // come from Plat_fnCreateColorCursor.
    delete static_cast<Plat_SCursorImage*>(_hCursor);
}

Plat_HCursor Plat_fnSetCursor(Plat_HCursor _hCursor)
{
    Plat_HCursor hOld = fnSystem().m_hCursor;
    fnSystem().m_hCursor = _hCursor;
    // Setting the same cursor again costs no device call, which matters as a set-cursor message
    // comes with each move.
    if (hOld != _hCursor)
        fnApplyPointer();
    return hOld;
}

Plat_HCursor Plat_fnGetCursor()
{
    return fnSystem().m_hCursor;
}

Plat_SPoint Plat_fnGetCursorPos()
{
    return fnSystem().m_oCursor;
}

void Plat_fnSetCursorPos(int _iX, int _iY)
{
    SWindowSystem& roSystem = fnSystem();
    // Takes effect at once, without a queued message and even with no device or no window at that
    // place.
    roSystem.m_oCursor = Plat_SPoint{_iX, _iY};
    Plat_CVideoDevice* poDevice = Plat_fnGetVideoDevice();
    if (poDevice == nullptr)
        return;
    // The device wants a position inside one of its windows, so the first top-level window in
    // creation order that contains the point is used, and its client coordinates are passed.
    for (const std::unique_ptr<Plat_SWindow>& roWindow : roSystem.m_aoWindows)
        if (roWindow->m_hParent == nullptr)
        {
            Plat_SPoint oPoint{_iX, _iY};
            Plat_fnScreenToClient(roWindow.get(), &oPoint);
            if (fnInClient(roWindow.get(), oPoint))
            {
                poDevice->m_fn_vWarpPointer(roWindow.get(), oPoint.m_iX, oPoint.m_iY);
                return;
            }
        }
}

bool Plat_fnShowCursor(bool _bShow)
{
    const bool bWasShown = fnSystem().m_bCursorShown;
    // Stored before fnApplyPointer, which reads the new value. This is a plain flag and not a
    // count, so one call to show undoes any number to hide.
    fnSystem().m_bCursorShown = _bShow;
    if (bWasShown != _bShow)
        fnApplyPointer();
    return bWasShown;
}

bool Plat_fnIsCursorShown()
{
    return fnSystem().m_bCursorShown;
}

int Plat_fnGetNumWindows()
{
    // Children count as well as top-level windows.
    return int(fnSystem().m_aoWindows.size());
}
