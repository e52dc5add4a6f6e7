// What the display and its driver say of themselves before the game's window is made: the
// desktop's size and the drawing context the driver gives, with its video memory. The real
// probe makes a hidden window with a context of its own and lets both go; without a display
// nothing is known.
#pragma once

#include <cstdint>
#include <string>

struct Plat_SDisplayProbe
{
    // Whether a display answered at all.
    bool m_bProbed = false;
    // The desktop of the first display, and the part of it windows may use (without the panels
    // of the desktop); 0 when unknown.
    int m_iDesktopWidth = 0;
    int m_iDesktopHeight = 0;
    int m_iUsableWidth = 0;
    int m_iUsableHeight = 0;
    // The OpenGL version of the core context the driver made, as major * 10 + minor (33 for
    // 3.3); 0 when it made none of 3.3 or later.
    int m_iGlVersion = 0;
    // What the driver called itself ("llvmpipe (LLVM 15.0.6, 256 bits)").
    std::string m_strRenderer;
    // The driver's answer on the video memory, in bytes; 0 when it gives none.
    std::uint64_t m_uiVideoMemoryBytes = 0;
};
