// The installed video device.
#include "devices/video/VideoDevice.h"

#include "platform/MessageBox.h"

namespace {

// Holds the one installed device, which it does not own, and routes message boxes to it.
Plat_CVideoDevice* g_poDevice = nullptr;

int fnDeviceMessageBox(const char* _szTitle, const char* _szText, unsigned _uiStyle)
{
    return g_poDevice->m_fn_iMessageBox(_szTitle, _szText, _uiStyle);
}

} // namespace

Plat_CVideoDevice* Plat_fnSetVideoDevice(Plat_CVideoDevice* _poDevice)
{
    Plat_CVideoDevice* poOld = g_poDevice;
    g_poDevice = _poDevice;
    // The hook is set only with a device, so fnDeviceMessageBox uses g_poDevice without a null
    // test.
    Plat_fnSetDeviceMessageBox(_poDevice ? fnDeviceMessageBox : nullptr);
    return poOld;
}

Plat_CVideoDevice* Plat_fnGetVideoDevice()
{
    return g_poDevice;
}
