// Test support of the landscape's display tests: the window's size and clear colour, and the
// frame read back as 0xRRGGBB pixels, the top row first.
#pragma once

#include "devices/gl/real/GlGpuDevice.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "support/SceneFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace landscape_display {

constexpr int s_iWidth = 1024;
constexpr int s_iHeight = 768;
constexpr std::uint32_t s_uiClear = 0xFF00FFu;

// A pixel of the window, counted from its top left.
struct SScreen
{
    int m_iX;
    int m_iY;
};

inline std::uint32_t fnPixel(const std::vector<std::uint32_t>& _rvecFrame, SScreen _oAt)
{
    return _rvecFrame[static_cast<std::size_t>(_oAt.m_iY * s_iWidth + _oAt.m_iX)];
}

// One frame of the scenes (updated by the caller), in their order, seen from the camera, its
// rows from the top and without alpha; its screenshot kept in the build's folder under the name
// given.
inline std::vector<std::uint32_t> fnDrawFrame(Render_CRenderer& _roRenderer, Plat_CGlGpuDevice& _roDevice,
                                              const std::vector<Scene_CNode*>& _rvecScenes, const Scene_CCamera& _roCamera, const char* _szShot)
{
    const std::vector<std::uint32_t> vecBottomUp =
        fnDrawScenesFrame(_roRenderer, _roDevice, _rvecScenes, _roCamera, s_iWidth, s_iHeight, VZV_SCREENSHOT_DIR, _szShot);
    std::vector<std::uint32_t> vecFrame(vecBottomUp.size());
    for (int iY = 0; iY < s_iHeight; ++iY)
        for (int iX = 0; iX < s_iWidth; ++iX)
            vecFrame[static_cast<std::size_t>(iY * s_iWidth + iX)] = vecBottomUp[static_cast<std::size_t>((s_iHeight - 1 - iY) * s_iWidth + iX)] & 0xFFFFFFu;
    return vecFrame;
}

} // namespace landscape_display
