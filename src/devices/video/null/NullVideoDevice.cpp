// The headless video device.
#include "devices/video/null/NullVideoDevice.h"

#include "devices/video/Keys.h"
#include "platform/MessageBox.h"
#include "devices/video/Windows.h"

// Acts as a video device without a display. It installs itself on construction and puts the
// previous device back on destruction. Injected messages wait in m_aoInput until
// Plat_fnPeekMessage pumps the device, and then take the same path as real input; windows are
// merely counted and pointer warps recorded.
Plat_CNullVideoDevice::Plat_CNullVideoDevice() : m_poPrevious(Plat_fnSetVideoDevice(this)) {}

Plat_CNullVideoDevice::~Plat_CNullVideoDevice()
{
    // If another device has been installed since, it stays in place.
    if (Plat_fnGetVideoDevice() == this)
        Plat_fnSetVideoDevice(m_poPrevious);
}

void Plat_CNullVideoDevice::m_fn_vInject(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                         Plat_LParam _lParam)
{
    m_aoInput.push_back(Plat_SMessage{_hWindow, _uiMessage, _wParam, _lParam});
}

void Plat_CNullVideoDevice::m_fn_vInjectKey(Plat_HWindow _hWindow, int _iVirtualKey, char _cCharacter)
{
    // A key missing from the table is still sent, with scan code 0.
    const Plat_SKey* poKey = Plat_fnFindKeyByVirtualKey(_iVirtualKey);
    const unsigned uiScanCode = poKey != nullptr ? poKey->m_uiScanCode : 0;
    const bool bExtended = poKey != nullptr && poKey->m_bExtended;
    m_fn_vInject(_hWindow, Plat_eWM_KeyDown, Plat_WParam(_iVirtualKey),
                 Plat_fnKeyLParam(1, uiScanCode, bExtended, false, false, false));
    if (_cCharacter != 0)
        m_fn_vInject(_hWindow, Plat_eWM_Char, Plat_WParam(static_cast<unsigned char>(_cCharacter)),
                     Plat_fnKeyLParam(1, uiScanCode, bExtended, false, false, false));
    m_fn_vInject(_hWindow, Plat_eWM_KeyUp, Plat_WParam(_iVirtualKey),
                 Plat_fnKeyLParam(1, uiScanCode, bExtended, false, true, true));
}

void Plat_CNullVideoDevice::m_fn_vInjectClick(Plat_HWindow _hWindow, int _iX, int _iY, int _iButton)
{
    const unsigned uiDown = _iButton == 2 ? Plat_eWM_RButtonDown : _iButton == 3 ? Plat_eWM_MButtonDown : Plat_eWM_LButtonDown;
    const Plat_LParam lPoint = Plat_fnMakeLParam(_iX, _iY);
    // The move comes first, so the cursor is in place before the press.
    m_fn_vInject(_hWindow, Plat_eWM_MouseMove, 0, lPoint);
    m_fn_vInject(_hWindow, uiDown, 0, lPoint);
    // Relies on each button-up being numbered one above its button-down.
    m_fn_vInject(_hWindow, uiDown + 1, 0, lPoint);
}

bool Plat_CNullVideoDevice::m_fn_bOpenWindow(Plat_HWindow, const char*, int, int)
{
    if (m_bRefuseWindows)
        return false;
    ++m_iNumOpenWindows;
    return true;
}

void Plat_CNullVideoDevice::m_fn_vCloseWindow(Plat_HWindow)
{
    --m_iNumOpenWindows;
}

void Plat_CNullVideoDevice::m_fn_vPumpInput()
{
    while (!m_aoInput.empty())
    {
        // Copied and removed before posting, since a size message runs the window procedure, which
        // may inject or pump again.
        const Plat_SMessage oMessage = m_aoInput.front();
        m_aoInput.pop_front();
        Plat_fnPostInputMessage(oMessage.m_hWindow, oMessage.m_uiMessage, oMessage.m_wParam, oMessage.m_lParam);
    }
}

void Plat_CNullVideoDevice::m_fn_vWarpPointer(Plat_HWindow, int _iX, int _iY)
{
    m_oLastWarp = Plat_SPoint{_iX, _iY};
}

int Plat_CNullVideoDevice::m_fn_iMessageBox(const char* _szTitle, const char* _szText, unsigned _uiStyle)
{
    return Plat_fnMessageBoxToStandardError(_szTitle, _szText, _uiStyle);
}
