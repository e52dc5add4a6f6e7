// The 2D GPU path's cost: a menu-like frame of 3,000 quads over 8 textures (each quad its own
// draw, as the menus send their sprites; the texture changes every 25 quads), on the real
// device over Mesa's software renderer (SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise; the frame is waited for with a fence) and on the recorder. Counters: frames per
// second, and per frame the draws asked and those issued to the GL after gathering.
#include "devices/gl/null/GpuRecorder.h"
#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int s_iBenchWidth = 800;
constexpr int s_iBenchHeight = 600;
constexpr int s_iBenchQuads = 3000;
constexpr int s_iBenchTextures = 8;
constexpr int s_iQuadsPerTexture = 25;

struct SBenchFrame
{
    std::vector<Plat_SGpuVertex> m_aoVertices; // four a quad
    std::array<std::uint16_t, 6> m_auwIndices = {0, 1, 2, 2, 1, 3};
    std::array<Plat_HGpuTexture, s_iBenchTextures> m_ahTextures{};
};

// The textures (64 x 64, each its own colour) and the quads, scattered over the frame.
SBenchFrame fnMakeFrame(Plat_CGpuDevice& _roDevice)
{
    SBenchFrame oFrame;
    for (int i = 0; i < s_iBenchTextures; ++i)
    {
        const std::vector<std::uint32_t> auiPixels(64 * 64, 0xFF000000u | static_cast<std::uint32_t>(i * 0x1F3D5B));
        oFrame.m_ahTextures[static_cast<std::size_t>(i)] = _roDevice.m_fn_hCreateTexture(64, 64, auiPixels.data());
    }
    for (int i = 0; i < s_iBenchQuads; ++i)
    {
        const float fX = static_cast<float>((i * 37) % (s_iBenchWidth - 48)) - 0.5f;
        const float fY = static_cast<float>((i * 53) % (s_iBenchHeight - 24)) - 0.5f;
        const std::uint32_t uiColor = 0xC0FFFFFFu;
        oFrame.m_aoVertices.push_back({fX, fY, 0.0f, 1.0f, uiColor, 0.0f, 0.0f});
        oFrame.m_aoVertices.push_back({fX + 48.0f, fY, 0.0f, 1.0f, uiColor, 1.0f, 0.0f});
        oFrame.m_aoVertices.push_back({fX, fY + 24.0f, 0.0f, 1.0f, uiColor, 0.0f, 1.0f});
        oFrame.m_aoVertices.push_back({fX + 48.0f, fY + 24.0f, 0.0f, 1.0f, uiColor, 1.0f, 1.0f});
    }
    return oFrame;
}

void fnDrawFrame(Plat_CGpuDevice& _roDevice, const SBenchFrame& _roFrame)
{
    _roDevice.m_fn_vClear(true, 0xFF202020, true, 1.0f);
    _roDevice.m_fn_vSetBlend(Plat_EGpuBlend::Alpha);
    _roDevice.m_fn_vSetStage(Plat_EGpuStageOp::Modulate, Plat_EGpuStageOp::Modulate);
    for (int i = 0; i < s_iBenchQuads; ++i)
    {
        _roDevice.m_fn_vSetTexture(_roFrame.m_ahTextures[static_cast<std::size_t>((i / s_iQuadsPerTexture) % s_iBenchTextures)]);
        _roDevice.m_fn_bDrawTriangles(&_roFrame.m_aoVertices[static_cast<std::size_t>(i) * 4], 4,
                                      _roFrame.m_auwIndices.data(), 0, 2);
    }
}

void fnReport(benchmark::State& _roState, const Plat_SGpuStatistics& _roBefore, const Plat_SGpuStatistics& _roAfter)
{
    const double dFrames = static_cast<double>(_roState.iterations());
    _roState.counters["fps"] = benchmark::Counter(dFrames, benchmark::Counter::kIsRate);
    _roState.counters["draws_asked"] = static_cast<double>(_roAfter.m_uiDrawsAsked - _roBefore.m_uiDrawsAsked) / dFrames;
    _roState.counters["draws_issued"] = static_cast<double>(_roAfter.m_uiDrawsIssued - _roBefore.m_uiDrawsIssued) / dFrames;
}

Plat_LResult fnBenchProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

void BM_MenuFrameOnTheGl(benchmark::State& _roState)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Plat_CSdlVideoDevice oVideo;
    Plat_fnRegisterWindowClass("GpuBench", 0, &fnBenchProc);
    const Plat_HWindow hWindow =
        Plat_fnCreateWindow("GpuBench", "GPU", Plat_eWS_Visible, 0, 0, s_iBenchWidth, s_iBenchHeight, nullptr);
    std::unique_ptr<Plat_CGlGpuDevice> poDevice =
        hWindow != nullptr ? Plat_CGlGpuDevice::m_fn_poCreate(oVideo.m_fn_poGetNativeWindow(hWindow)) : nullptr;
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    const SBenchFrame oFrame = fnMakeFrame(*poDevice);
    const Plat_SGpuStatistics oBefore = poDevice->m_fn_oGetStatistics();
    for (auto _ : _roState)
    {
        fnDrawFrame(*poDevice, oFrame);
        const Plat_HGpuFence hFence = poDevice->m_fn_hIssueFence();
        poDevice->m_fn_vSwap();
        while (!poDevice->m_fn_bIsFenceDone(hFence))
        {
        }
        poDevice->m_fn_vReleaseFence(hFence);
    }
    fnReport(_roState, oBefore, poDevice->m_fn_oGetStatistics());
    poDevice.reset();
    Plat_fnDestroyWindow(hWindow);
    Plat_fnUnregisterWindowClass("GpuBench");
}
BENCHMARK(BM_MenuFrameOnTheGl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MenuFrameOnTheRecorder(benchmark::State& _roState)
{
    Plat_CGpuRecorder oRecorder(s_iBenchWidth, s_iBenchHeight);
    const SBenchFrame oFrame = fnMakeFrame(oRecorder);
    const Plat_SGpuStatistics oBefore = oRecorder.m_fn_oGetStatistics();
    for (auto _ : _roState)
    {
        fnDrawFrame(oRecorder, oFrame);
        oRecorder.m_fn_vSwap();
        // The trace would grow without end: a frame's lines are what the recorder is for.
        oRecorder.m_fn_vClearTrace();
    }
    fnReport(_roState, oBefore, oRecorder.m_fn_oGetStatistics());
}
BENCHMARK(BM_MenuFrameOnTheRecorder)->Unit(benchmark::kMillisecond);

} // namespace
