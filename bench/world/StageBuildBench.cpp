// The whole stage build of a season stage with villages, a finish town and a roundabout crossing
// (every part on, audience 3, good weather): built cold (the disk cache off) and warm (the cache
// filled by a build before the timing), seconds per build with the share of the main steps; then
// its frame at 1280 x 720 on Mesa's software renderer from 30 above the road 300 before the
// finish, milliseconds and draw calls, beside the same stage built without borders and audience.
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/StageBuilder.h"
#include "stage/StageServices.h"
#include "support/OffscreenGpu.h"
#include "support/SceneFrames.h"
#include "support/StageBuildRun.h"
#include "world/scenery/ShaderLib.h"
#include "world/stagebuild/StageBuild.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Arguments: 0 cold (cache off), 1 warm (cache on and filled).
void BM_StageBuild(benchmark::State& _roState)
{
    const bool bWarm = _roState.range(0) != 0;
    CStageBuildRun oRun(bWarm ? "warm" : "cold", bWarm, true);
    if (bWarm && !oRun.m_fn_bBuild())
    {
        _roState.SkipWithError("the stage file does not load");
        return;
    }
    std::map<int, double> mapSteps;
    double fTotal = 0.0;
    for (auto _ : _roState)
    {
        if (!oRun.m_fn_bBuild())
        {
            _roState.SkipWithError("the stage file does not load");
            break;
        }
        for (const StageBuild_SStepTime& roTime : StageBuild_fnGetLastTimes())
        {
            mapSteps[roTime.m_iStep] += roTime.m_fSeconds;
            fTotal += roTime.m_fSeconds;
        }
    }
    if (fTotal <= 0.0)
        return;
    _roState.counters["seconds"] = benchmark::Counter(fTotal, benchmark::Counter::kAvgIterations);
    // The main steps' shares: bloc libraries, road network, landscape, border objects, terrain
    // textures and the optimisation.
    for (const int iStep : {6, 18, 20, 22, 24, 27})
        _roState.counters["share_step_" + std::to_string(iStep)] = mapSteps[iStep] / fTotal;
}
BENCHMARK(BM_StageBuild)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(2);

// Arguments: 1 with borders and audience, 0 without.
void BM_StageBuildFrame(benchmark::State& _roState)
{
    Bench_COffscreenGpu oGpu("StageBuildBench", 1280, 720);
    Plat_CGlGpuDevice* poDevice = oGpu.m_fn_poGetDevice();
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    {
        Render_CRenderer oRenderer(*poDevice);
        TQ_ShaderLib_Init(std::string(VZV_BENCH_GAME_DIR) + "/");
        CStageBuildRun oRun(_roState.range(0) != 0 ? "frame-borders" : "frame-bare", true, _roState.range(0) != 0);
        Scene_TPointer<Scene_CCamera> spCamera(new Scene_CCamera());
        spCamera->SetViewFrustum({-0.5f, 0.5f, 0.28125f, -0.28125f, 1.0f, 20000.0f, false});
        if (!oRun.m_fn_bBuild(spCamera.get()) || !StageBuild_fnPlaceFinishCamera(*oRun.m_spStage, *spCamera))
            _roState.SkipWithError("the stage cannot be built");
        else
        {
            oRun.m_spRoot->Update(0.0f);
            Bench_fnTimeSceneFrames(_roState, oRenderer, oGpu, {oRun.m_spRoot.get()}, *spCamera);
        }
        CLandscape::s_pForestsNode = nullptr;
        oRun.m_spRoot = nullptr;
        oRun.m_spStage = nullptr;
        TQ_ShaderLib_Release();
    }
    StageBuilder_Release();
}
BENCHMARK(BM_StageBuildFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
