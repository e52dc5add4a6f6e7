// Test support for the tests that draw for real: the window procedure of their test window and
// the comparison of a read-back pixel with the one wanted.
#pragma once

#include "platform/video/Windows.h"

#include <cstdint>
#include <cstdlib>

// The test window answers every message the default way.
inline Plat_LResult fnPlainWindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// Each colour channel (not alpha) of two 0xAARRGGBB pixels within one step.
inline bool fnNearColor(std::uint32_t _uiA, std::uint32_t _uiB)
{
    for (int iShift = 0; iShift < 24; iShift += 8)
        if (std::abs(static_cast<int>((_uiA >> iShift) & 0xFF) - static_cast<int>((_uiB >> iShift) & 0xFF)) > 1)
            return false;
    return true;
}
