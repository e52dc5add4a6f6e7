// Textures: a 1024 x 1024 picture with its 11 mip levels compressed to DXT1 and to DXT5 by the
// converter, each beside a plain copy of the same levels (the converter's 32-bit conversion);
// and the same picture uploaded to the GPU device on Mesa's software renderer as DXT1 blocks and
// as RGBA8 texels (each upload waited for with a fence), in uploads per second.
#include "render/ConfigurableImageConverter.h"
#include "render/SourceTexture.h"

#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Generates one picture in memory and feeds it to two kinds of measurement. The compression pair
// hands the same mip chain to the converter twice with different target formats, and the harness
// compares the two. The upload pair converts the chain once up front, then creates a texture,
// uploads it and waits on a fence in each iteration. The upload path also needs a window, because
// the GL device is made from its native handle, and it takes the two down in reverse order.
constexpr std::uint32_t s_uiSide = 1024;

// A picture of soft rings and gradients with its box-filtered chain.
Render_PPixelData fnMakeChain()
{
    auto poTop = std::make_shared<Render_CPixelData>(s_uiSide, s_uiSide, Render_SPixelFormat::m_fn_oRGBA32());
    std::uint8_t* pui8 = poTop->m_fn_pui8GetPixels();
    for (std::uint32_t y = 0; y < s_uiSide; ++y)
        for (std::uint32_t x = 0; x < s_uiSide; ++x)
        {
            const double fX = static_cast<double>(x) / s_uiSide - 0.5;
            const double fY = static_cast<double>(y) / s_uiSide - 0.5;
            // Four bytes per pixel, rows packed without gaps: x = 2, y = 1 starts at byte 4 *
            // (1024 + 2) = 4104.
            std::uint8_t* pui8Pixel = pui8 + 4 * (static_cast<std::size_t>(y) * s_uiSide + x);
            // The waves swing between 0 and 255 and the gradients stop at 254 (255 * 1023 / 1024,
            // cut down), so each cast to a byte stays in range. The last channel varies from row
            // to row, which keeps the fourth channel from being constant in the formats that store
            // it.
            pui8Pixel[0] = static_cast<std::uint8_t>(127.5 + 127.5 * std::cos(9.0 * fY));
            pui8Pixel[1] = static_cast<std::uint8_t>(255.0 * (fX + 0.5));
            pui8Pixel[2] = static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(20.0 * std::sqrt(fX * fX + fY * fY)));
            pui8Pixel[3] = static_cast<std::uint8_t>(255.0 * (fY + 0.5));
        }
    return Render_fnBuildMipChain(*poTop);
}

// The chain and the converter are made before timing starts. Both sides then differ only in the
// target format they ask for, and DoNotOptimize keeps the discarded results from being dropped as
// unused work.
void fnCompressVersusCopy(benchmark::State& _roState, const Render_SPixelFormat& _roFormat)
{
    const std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
    const Render_PPixelData poChain = fnMakeChain();
    Bench_fnVersusPeer(
        _roState,
        [&] { benchmark::DoNotOptimize(poConverter->m_fn_poConvertPixelData(*poChain, _roFormat, nullptr, true)); },
        [&] { benchmark::DoNotOptimize(poConverter->m_fn_poConvertPixelData(*poChain, Render_SPixelFormat::m_fn_oRGB24(), nullptr, true)); });
}

void BM_CompressDxt1VersusCopy(benchmark::State& _roState)
{
    fnCompressVersusCopy(_roState, Render_SPixelFormat::m_fn_oDXT1());
}
BENCHMARK(BM_CompressDxt1VersusCopy)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CompressDxt5VersusCopy(benchmark::State& _roState)
{
    fnCompressVersusCopy(_roState, Render_SPixelFormat::m_fn_oDXT5());
}
BENCHMARK(BM_CompressDxt5VersusCopy)->Unit(benchmark::kMillisecond)->UseManualTime();

Plat_LResult fnBenchProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

void fnUpload(benchmark::State& _roState, const Render_SPixelFormat& _roFormat)
{
    // Has to come before the video device is constructed to have an effect on it. The final 0
    // leaves a value already set in the environment alone, so a run can still choose another
    // driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Plat_CSdlVideoDevice oVideo;
    Plat_fnRegisterWindowClass("TextureBench", 0, &fnBenchProc);
    const Plat_HWindow hWindow = Plat_fnCreateWindow("TextureBench", "GPU", Plat_eWS_Visible, 0, 0, 64, 64, nullptr);
    // A missing window also yields a null device, so the one check below covers both failures.
    std::unique_ptr<Plat_CGlGpuDevice> poDevice =
        hWindow != nullptr ? Plat_CGlGpuDevice::m_fn_poCreate(oVideo.m_fn_poGetNativeWindow(hWindow)) : nullptr;
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    const std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
    // Converted once, outside the loop, so the upload figures contain no compression time.
    const Render_PPixelData poData = poConverter->m_fn_poConvertPixelData(*fnMakeChain(), _roFormat, nullptr, true);
    for (auto _ : _roState)
    {
        std::unique_ptr<Render_CSourceTexture> poTexture = Render_CSourceTexture::m_fn_poCreateFromPixelData(poData);
        poTexture->m_fn_bUpload(*poDevice);
        const Plat_HGpuFence hFence = poDevice->m_fn_hIssueFence();
        // Polls until the GPU has finished this upload. Without the wait an iteration could end
        // with work still queued, and the time would cover little more than handing it over. The
        // texture lives until the end of the iteration, past this point.
        while (!poDevice->m_fn_bIsFenceDone(hFence))
        {
        }
        poDevice->m_fn_vReleaseFence(hFence);
    }
    _roState.counters["uploads"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
    // Size of one upload, not a rate. For RGBA8 the 11 levels hold 1,398,101 texels, which at 4
    // bytes each is 5,592,404 bytes when tightly packed.
    _roState.counters["bytes"] = static_cast<double>(poData->m_fn_uiGetTotalSizeInBytes());
    // The device was created on this window, so it goes first, then the window, then the window's
    // class.
    poDevice.reset();
    Plat_fnDestroyWindow(hWindow);
    Plat_fnUnregisterWindowClass("TextureBench");
}

void BM_UploadDxt1(benchmark::State& _roState)
{
    fnUpload(_roState, Render_SPixelFormat::m_fn_oDXT1());
}
BENCHMARK(BM_UploadDxt1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UploadRgba8(benchmark::State& _roState)
{
    fnUpload(_roState, Render_SPixelFormat::m_fn_oRGBA32());
}
BENCHMARK(BM_UploadRgba8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
