/*
 * Keeps one static set of capability values for the whole program, taken from a device or from a
 * ready description. The device form of Query has Describe turn the device's limits into a
 * description and passes it to the second form, which refines the version words, derives the flags
 * and logs as it goes. GFContext::RequestShaderVersions reads these values, so a query has to come
 * before it; until then, and after Reset, the versions are 0.
 */
#include "render/DeviceCaps.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "devices/gl/GpuDevice.h"

#include <string>

namespace {

// A version word as the logs show it: its major and minor numbers (the word's second and first
// bytes; its upper half says pixel or vertex; minors from 0x61 up are the lettered forms, 2_a,
// 2_b), then the word itself.
std::string fnShaderModelText(std::uint32_t _uiVersion)
{
    const unsigned uiMajor = (_uiVersion >> 8) & 0xFFu;
    const unsigned uiMinor = _uiVersion & 0xFFu;
    // 0x61 to 0x7A are the ASCII letters a to z: 0xFFFF0261 gives 2_a, while 0xFFFF0300 goes on to
    // give 3.0.
    if (uiMinor >= 0x61u && uiMinor <= 0x7Au)
        return Basic_fnFormat("%u_%c (0x%08X)", uiMajor, static_cast<char>('a' + (uiMinor - 0x61u)), _uiVersion);
    return Basic_fnFormat("%u.%u (0x%08X)", uiMajor, uiMinor, _uiVersion);
}

} // namespace

std::uint32_t Render_CDeviceCaps::ms_uiPixelShaderVersion = 0;
std::uint32_t Render_CDeviceCaps::ms_uiVertexShaderVersion = 0;
bool Render_CDeviceCaps::ms_bMultipleRenderTargets = false;
bool Render_CDeviceCaps::ms_bFirstShader20Card = false;
bool Render_CDeviceCaps::ms_bNonPowerOfTwo = false;

Render_SDeviceDescription Render_CDeviceCaps::Describe(const Plat_CGpuDevice& _roDevice)
{
    // OpenGL 3.3 programs do what shader model 3.0 does, both ways.
    const Plat_SGpuLimits oLimits = _roDevice.m_fn_oGetLimits();
    Render_SDeviceDescription oDescription;
    oDescription.m_uiPixelShaderVersion = 0xFFFF0300u;
    oDescription.m_uiVertexShaderVersion = 0xFFFE0300u;
    oDescription.m_strBestPixelProfile = "ps_3_0";
    oDescription.m_strBestVertexProfile = "vs_3_0";
    oDescription.m_iSimultaneousTargets = oLimits.m_iMaxTargets;
    oDescription.m_bPowerOfTwoOnly = !oLimits.m_bNonPowerOfTwo;
    oDescription.m_bConditionalNonPowerOfTwo = false;
    return oDescription;
}

bool Render_CDeviceCaps::Query(const Plat_CGpuDevice* _poDevice)
{
    Log_fnText("Getting render device...");
    // Without a device the values of an earlier query stay as they were.
    if (_poDevice == nullptr)
    {
        Log_fnText("Render device FAILED");
        return false;
    }
    Log_fnText("Render device OK");
    return Query(Describe(*_poDevice));
}

bool Render_CDeviceCaps::Query(const Render_SDeviceDescription& _roDescription)
{
    Log_fnText("Getting DeviceCaps...");
    Log_fnText("DeviceCaps OK");
    ms_uiPixelShaderVersion = _roDescription.m_uiPixelShaderVersion;
    // Only a plain 2.0 word is refined by the profile name: 0xFFFF0200 with ps_2_b becomes
    // 0xFFFF0262, and a 3.0 word stays.
    if (ms_uiPixelShaderVersion == s_uiPixel20)
    {
        if (_roDescription.m_strBestPixelProfile == "ps_2_a")
            ms_uiPixelShaderVersion = 0xFFFF0261u;
        else if (_roDescription.m_strBestPixelProfile == "ps_2_b")
            ms_uiPixelShaderVersion = 0xFFFF0262u;
    }
    Log_fnText("Pixel Shader Model = " + fnShaderModelText(ms_uiPixelShaderVersion));
    ms_uiVertexShaderVersion = _roDescription.m_uiVertexShaderVersion;
    if (ms_uiVertexShaderVersion == s_uiVertex20 && _roDescription.m_strBestVertexProfile == "vs_2_a")
        ms_uiVertexShaderVersion = 0xFFFE0261u;
    Log_fnText("Vertex Shader Model = " + fnShaderModelText(ms_uiVertexShaderVersion));
    ms_bMultipleRenderTargets = _roDescription.m_iSimultaneousTargets > 1;
    Log_fnText(Basic_fnFormat("NumSimultaneousRTs\t%d", _roDescription.m_iSimultaneousTargets));
    // Tested after the refinement above, so a 2_a or 2_b card does not count even with a single
    // target.
    ms_bFirstShader20Card = ms_uiPixelShaderVersion == s_uiPixel20 && !ms_bMultipleRenderTargets;
    Log_fnText(Basic_fnFormat("First shader 2.0 card\t%d", ms_bFirstShader20Card ? 1 : 0));
    // Only an unconditional power-of-two demand clears this; a card with conditional support
    // counts as able.
    ms_bNonPowerOfTwo = !(_roDescription.m_bPowerOfTwoOnly && !_roDescription.m_bConditionalNonPowerOfTwo);
    return true;
}

void Render_CDeviceCaps::Reset()
{
    ms_uiPixelShaderVersion = 0;
    ms_uiVertexShaderVersion = 0;
    ms_bMultipleRenderTargets = false;
    ms_bFirstShader20Card = false;
    ms_bNonPowerOfTwo = false;
}
