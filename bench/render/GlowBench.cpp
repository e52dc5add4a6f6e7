// The glow of a 1280 x 720 frame on Mesa's software renderer: a frame of 64 white squares on
// black with the glow (copy, bright pass, four blur steps at a quarter of the sides, the
// composition) beside the same frame without it. Each frame is waited for with a fence.
#include "render/GlowPass.h"
#include "render/RenderingProcess.h"
#include "render/Renderer.h"

#include "scene/ScreenSpaceCamera.h"
#include "support/OffscreenGpu.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int s_iWidth = 1280;
constexpr int s_iHeight = 720;

void BM_GlowVersusTheFrameWithoutIt(benchmark::State& _roState)
{
    Bench_COffscreenGpu oGpu("GlowBench", s_iWidth, s_iHeight);
    Plat_CGlGpuDevice* poDevice = oGpu.m_fn_poGetDevice();
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    Render_CRenderer oRenderer(*poDevice);
    oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
    Scene_TPointer<Scene_CScreenSpaceCamera> spCamera = new Scene_CScreenSpaceCamera();
    Scene_TPointer<Scene_CScreenGeometry> spSquares = new Scene_CScreenGeometry();
    for (int i = 0; i < 64; ++i)
    {
        Scene_CScreenRect oRect;
        oRect.m_iLeft = 40 + (i % 8) * 150;
        oRect.m_iTop = 30 + (i / 8) * 85;
        oRect.m_iWidth = oRect.m_iHeight = 16;
        oRect.m_oColor = {1.0f, 1.0f, 1.0f, 1.0f};
        spSquares->m_vecRects.push_back(oRect);
    }
    spCamera->AddScreenGeometry(spSquares.get());
    GFRenderingProcess::SetGlareParams(0.5f, 1.0f);
    GFWGlowPass oGlow(&oRenderer);
    if (!oGlow.Init(0, 3))
    {
        _roState.SkipWithError("the glow could not be made");
        return;
    }
    auto fnFrame = [&](bool _bGlow) {
        oRenderer.BeginFrame();
        oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll);
        oRenderer.RenderScreenSpace(*spCamera);
        if (_bGlow)
            oGlow.Render();
        oRenderer.EndUsingRenderTarget();
        oRenderer.EndFrame();
        oGpu.m_fn_vFinish();
    };
    fnFrame(true);
    Bench_fnVersusPeer(_roState, [&] { fnFrame(true); }, [&] { fnFrame(false); }, Bench_eClock_Wall);
    _roState.counters["fps"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlowVersusTheFrameWithoutIt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
