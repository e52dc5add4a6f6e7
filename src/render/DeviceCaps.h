// What the card offers the shaders, read once the renderer exists: the pixel and vertex shader
// versions (version words 0xFFFF.... pixel, 0xFFFE.... vertex, major and minor in the low
// bytes; 0x61 and 0x62 as minor mark the 2_a and 2_b forms), several render targets at once,
// whether it is one of the first shader-2.0 cards (exactly 2.0, one target), and textures of any side. Logged as they are read.
#pragma once

#include <cstdint>
#include <string>

class Plat_CGpuDevice;

// What a card says of itself: its shader versions, the best profiles of version 2.0, its
// simultaneous targets and what it demands of texture sides.
struct Render_SDeviceDescription
{
    std::uint32_t m_uiPixelShaderVersion = 0;
    std::uint32_t m_uiVertexShaderVersion = 0;
    std::string m_strBestPixelProfile;
    std::string m_strBestVertexProfile;
    int m_iSimultaneousTargets = 1;
    bool m_bPowerOfTwoOnly = false;
    bool m_bConditionalNonPowerOfTwo = false;
};

class Render_CDeviceCaps
{
public:
    static constexpr std::uint32_t s_uiPixel20 = 0xFFFF0200u;
    static constexpr std::uint32_t s_uiVertex20 = 0xFFFE0200u;

    // The description a GL 3.3 device gives: shader model 3.0 both ways, its targets and
    // texture sides from its limits.
    static Render_SDeviceDescription Describe(const Plat_CGpuDevice& _roDevice);
    // Reads the capabilities of the renderer's device (the current renderer's); false (logged)
    // without one.
    static bool Query(const Plat_CGpuDevice* _poDevice);
    // Reads them from a description (a card of the tests, or the device's).
    static bool Query(const Render_SDeviceDescription& _roDescription);
    // Forgets what was read.
    static void Reset();

    static std::uint32_t ms_uiPixelShaderVersion;
    static std::uint32_t ms_uiVertexShaderVersion;
    static bool ms_bMultipleRenderTargets;
    static bool ms_bFirstShader20Card;
    static bool ms_bNonPowerOfTwo;
};
