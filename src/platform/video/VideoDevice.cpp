// The installed video device.
#include "platform/video/VideoDevice.h"

namespace {
// Holds the one global device pointer; setting it returns the previous one, so a caller can
// restore it, and nothing here deletes either.
Plat_CVideoDevice* g_poDevice = nullptr;
}

Plat_CVideoDevice* Plat_fnSetVideoDevice(Plat_CVideoDevice* _poDevice)
{
    Plat_CVideoDevice* poOld = g_poDevice;
    g_poDevice = _poDevice;
    return poOld;
}

Plat_CVideoDevice* Plat_fnGetVideoDevice()
{
    return g_poDevice;
}
