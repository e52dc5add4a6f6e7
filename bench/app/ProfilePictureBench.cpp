// A stage profile drawn into a 1024 x 256 menu texture, beside a plain fill of the same texture:
// the profile's own work is the difference (a sampler per column, a colour per texel).
#include "app/GameWorld.h"
#include "gui/device/GameDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int g_iWidth = 1024;
constexpr int g_iHeight = 256;
constexpr float g_fLength = 1800.0f; // race-path units of a long stage

Gui_SDeviceTexture fnTexture()
{
    Gui_SDeviceTexture oTexture;
    oTexture.m_iWidth = g_iWidth;
    oTexture.m_iHeight = g_iHeight;
    oTexture.m_vecPixels.assign(static_cast<std::size_t>(g_iWidth) * g_iHeight, 0);
    return oTexture;
}

void BM_StageProfile(benchmark::State& _roState)
{
    Gui_SDeviceTexture oTexture = fnTexture();
    // Hills and cobbles, as a stage of the north gives them.
    const App_tdfnProfileSample fnSample = [](int _iColumn, float _fDistance, float& _rfAltitude, bool& _rbMarked) {
        _rfAltitude = 600.0f + 500.0f * std::sin(_fDistance * 0.01f) + 200.0f * std::sin(_fDistance * 0.07f);
        _rbMarked = (_iColumn / 64) % 4 == 1;
    };
    for (auto _ : _roState)
    {
        App_fnDrawProfile(oTexture, g_fLength, fnSample, 0.5f);
        benchmark::DoNotOptimize(oTexture.m_vecPixels.data());
        benchmark::ClobberMemory();
    }
    _roState.SetItemsProcessed(_roState.iterations() * g_iWidth * g_iHeight);
}
BENCHMARK(BM_StageProfile);

void BM_PlainFill(benchmark::State& _roState)
{
    Gui_SDeviceTexture oTexture = fnTexture();
    std::uint32_t uiColor = 0xFF000000u;
    for (auto _ : _roState)
    {
        std::fill(oTexture.m_vecPixels.begin(), oTexture.m_vecPixels.end(), ++uiColor);
        benchmark::DoNotOptimize(oTexture.m_vecPixels.data());
        benchmark::ClobberMemory();
    }
    _roState.SetItemsProcessed(_roState.iterations() * g_iWidth * g_iHeight);
}
BENCHMARK(BM_PlainFill);

} // namespace
