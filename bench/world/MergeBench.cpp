// The merge of static shapes on a town part of 2,000 roofs: a frame drawn before and after it
// (draws per frame and frame time, on the recording device: the renderer's own cost per draw),
// and the merge's own time.
#include "devices/gl/null/GpuRecorder.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "world/scenery/StageOptimize.h"
#include "world/testkit/TownPart.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int s_iNumShapes = 2000;
// 2000 shapes at 50 to a row make 40 rows.
constexpr int s_iPerRow = 50;

void BM_TownPartFrame(benchmark::State& _roState)
{
    Plat_CGpuRecorder oDevice(256, 256);
    Render_CRenderer oRenderer(oDevice);
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = 500.0f;
    spCamera->SetViewFrustum(oFrustum);
    // The camera stands about 124 units from the origin it looks at, well between the near plane
    // at 1 and the far plane at 500.
    spCamera->SetTranslate({0.0f, -30.0f, 120.0f});
    spCamera->Update();
    spCamera->LookAtWorldPoint({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    Scene_TPointer<Scene_CNode> spPart = WorldTestkit_fnTownPart(s_iNumShapes, s_iPerRow);
    // Argument 0 leaves the part as built and 1 merges it. The merge comes before the updates
    // below, so they run on the graph that is drawn, and outside the loop, so its cost stays out
    // of the frame time.
    if (_roState.range(0) != 0)
        StageBuilder_MergeStaticShapes(spPart.get(), false);
    spPart->Update();
    spPart->UpdateProperties();
    long lDraws = 0;
    for (auto _ : _roState)
    {
        oRenderer.BeginFrame();
        oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll);
        oRenderer.RenderScene(*spPart, *spCamera);
        lDraws += oRenderer.GetStatistics().m_iDraws;
        oRenderer.EndUsingRenderTarget();
        oRenderer.EndFrame();
    }
    // The sum over all frames is divided by the iterations: 300 draws over 3 frames show as 100.
    _roState.counters["draws/frame"] = benchmark::Counter(static_cast<double>(lDraws), benchmark::Counter::kAvgIterations);
    _roState.SetLabel(_roState.range(0) != 0 ? "merged" : "as built");
}
BENCHMARK(BM_TownPartFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MergeTownPart(benchmark::State& _roState)
{
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        // The merge changes the part in place, so each iteration needs a new one, built with the
        // clock stopped.
        Scene_TPointer<Scene_CNode> spPart = WorldTestkit_fnTownPart(s_iNumShapes, s_iPerRow);
        _roState.ResumeTiming();
        StageBuilder_MergeStaticShapes(spPart.get(), false);
        benchmark::DoNotOptimize(spPart->GetChildCount());
        _roState.PauseTiming();
        // Let go here while the clock is stopped; left to the end of the scope, the release would
        // fall after the clock resumes and count as merge time.
        spPart = nullptr;
        _roState.ResumeTiming();
    }
}
BENCHMARK(BM_MergeTownPart)->Unit(benchmark::kMillisecond);

} // namespace
