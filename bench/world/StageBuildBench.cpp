// The whole stage build of three stages of the season (every part on, audience 3, good weather):
// a stage with villages, a finish town and a roundabout crossing, a summit finish and a circuit.
// Each is built cold (the disk cache off), for the first time (the cache on and empty, so the
// build also writes its entries) and warm (the cache filled by a build before the timing);
// seconds per build with the share of the main steps, and the loading screen's frames during it:
// a frame of the offscreen GPU (Mesa's software renderer, 1024 x 768, cleared, shown and waited
// for) offered at every step and report of progress, at most one each 0.2 s as the game draws
// them, and the longest time from one frame shown to the next; beside it, the window's longest
// frame with the device's held frames (the last frame shown again while the build shows none). Then a new stage whose description
// another stage of the season shares, built after that other's build filled the cache. Last, the
// frame at 1280 x 720 on Mesa's software renderer from 30 above the road 300 before the finish,
// milliseconds and draw calls, beside the same stage built without borders and audience.
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/StageBuilder.h"
#include "stage/StageServices.h"
#include "support/OffscreenGpu.h"
#include "support/SceneFrames.h"
#include "support/StageBuildRun.h"
#include "world/landscape/Landscape.h"
#include "world/scenery/ShaderLib.h"
#include "world/stagebuild/StageBuild.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The game's period of held frames (Game_Vazuvav::s_dHeldFramePeriod).
constexpr double s_dHeldFramePeriod = 0.25;

// Two stages of the season with one description under two names.
constexpr const char* g_szTwinFirst = "top_race13_stage_1.xml";
constexpr const char* g_szTwinSecond = "ladder_top_race13_stage_1.xml";

// The stages built: the bench's season stage, a summit finish and a circuit of laps.
constexpr const char* g_aszStages[] = {g_szBenchSeasonStage, "top_race135_stage_13.xml", "top_worlds_10_road.xml"};

enum EKind
{
    eKind_Cold,
    eKind_Warm,
    eKind_Twin,
    eKind_First,
    eKind_Other,
};

// Arguments: the kind (0 cold: cache off; 1 warm: cache on and filled; 2 the second twin with the
// cache filled by the first, every build of it the first under its own name; 3 first: the cache
// on and emptied before each build; 4 the same after the build of the next stage in g_aszStages,
// untimed, filled the emptied cache) and the stage (index in g_aszStages; the twin ignores it).
void BM_StageBuild(benchmark::State& _roState)
{
    const int iKind = static_cast<int>(_roState.range(0));
    Bench_COffscreenGpu oGpu("StageBuildBench", 1024, 768);
    Plat_CGlGpuDevice* poDevice = oGpu.m_fn_poGetDevice();
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    const auto fnPresent = [&oGpu, poDevice] {
        poDevice->m_fn_vClear(true, 0xFF202020u, true, 1.0f);
        poDevice->m_fn_vSwap();
        oGpu.m_fn_vFinish();
    };
    const char* szStage = iKind == eKind_Twin ? g_szTwinSecond : g_aszStages[_roState.range(1)];
    static constexpr const char* s_aszLabels[] = {"cold", "warm", "twin", "first", "other"};
    auto poRun = std::make_unique<CStageBuildRun>(s_aszLabels[iKind], iKind != eKind_Cold, true);
    if ((iKind == eKind_Warm || iKind == eKind_Twin) && !poRun->m_fn_bBuild(nullptr, iKind == eKind_Twin ? g_szTwinFirst : szStage))
    {
        _roState.SkipWithError("the stage file does not load");
        return;
    }
    std::map<int, double> mapSteps;
    double fTotal = 0.0;
    double fLongestFrame = 0.0;
    double fLongestSlice = 0.0;
    std::string strLongestFrame;
    std::string strLongestSlice;
    int iFrames = 0;
    double fWindowLongest = 0.0;
    int iHeldFrames = 0;
    // The longest slice of each label over the builds.
    std::map<std::string, double> mapSlices;
    for (auto _ : _roState)
    {
        if (iKind == eKind_First || iKind == eKind_Other)
        {
            _roState.PauseTiming();
            poRun.reset();
            poRun = std::make_unique<CStageBuildRun>(s_aszLabels[iKind], true, true);
            if (iKind == eKind_Other)
                poRun->m_fn_bBuild(nullptr, g_aszStages[(_roState.range(1) + 1) % std::size(g_aszStages)]);
            _roState.ResumeTiming();
        }
        bool bBuilt = false;
        {
            // The device shows the last frame again whenever the build shows none for the
            // game's period, as the game holds them.
            poDevice->m_fn_vHoldFrames(s_dHeldFramePeriod);
            StageBuild_CFrameRun oFrames(fnPresent);
            bBuilt = poRun->m_fn_bBuild(nullptr, szStage);
        }
        const Plat_SGpuHeldFrames oWindow = poDevice->m_fn_oReleaseFrames();
        fWindowLongest = std::max(fWindowLongest, oWindow.m_fLongestGap);
        iHeldFrames += oWindow.m_iHeldFrames;
        if (!bBuilt)
        {
            _roState.SkipWithError("the stage file does not load");
            break;
        }
        for (const StageBuild_SStepTime& roTime : StageBuild_fnGetLastTimes())
        {
            mapSteps[roTime.m_iStep] += roTime.m_fSeconds;
            fTotal += roTime.m_fSeconds;
        }
        const StageBuild_SFrameTimes& roFrames = StageBuild_fnGetLastFrameTimes();
        iFrames += roFrames.m_iFrames;
        for (const auto& [strLabel, oSlices] : roFrames.m_mapSlices)
            mapSlices[strLabel] = std::max(mapSlices[strLabel], oSlices.m_fLongest);
        if (roFrames.m_fLongestFrame > fLongestFrame)
        {
            fLongestFrame = roFrames.m_fLongestFrame;
            strLongestFrame = roFrames.m_strLongestFrame;
        }
        if (roFrames.m_fLongestSlice > fLongestSlice)
        {
            fLongestSlice = roFrames.m_fLongestSlice;
            strLongestSlice = roFrames.m_strLongestSlice;
        }
    }
    if (fTotal <= 0.0)
        return;
    _roState.counters["seconds"] = benchmark::Counter(fTotal, benchmark::Counter::kAvgIterations);
    _roState.counters["frames"] = benchmark::Counter(iFrames, benchmark::Counter::kAvgIterations);
    _roState.counters["longest_frame_s"] = fLongestFrame;
    _roState.counters["longest_slice_s"] = fLongestSlice;
    _roState.counters["held_frames"] = benchmark::Counter(iHeldFrames, benchmark::Counter::kAvgIterations);
    _roState.counters["window_longest_frame_s"] = fWindowLongest;
    // The four labels of the longest slices, with their longest in milliseconds.
    std::vector<std::pair<double, std::string>> vecSlices;
    for (const auto& [strLabel, fLongest] : mapSlices)
        vecSlices.emplace_back(fLongest, strLabel);
    std::sort(vecSlices.rbegin(), vecSlices.rend());
    std::string strSlices;
    for (std::size_t i = 0; i < std::min<std::size_t>(4, vecSlices.size()); ++i)
        strSlices += (i == 0 ? "" : ", ") + vecSlices[i].second + " " + std::to_string(std::lround(vecSlices[i].first * 1000.0)) + " ms";
    _roState.SetLabel(std::string(szStage) + ": longest frame in \"" + strLongestFrame + "\"; longest slices: " + strSlices);
    // The main steps' shares: bloc libraries, road network, landscape, border objects, terrain
    // textures and the optimisation.
    for (const int iStep : {6, 18, 20, 22, 24, 27})
        _roState.counters["share_step_" + std::to_string(iStep)] = mapSteps[iStep] / fTotal;
}
BENCHMARK(BM_StageBuild)
    ->ArgNames({"kind", "stage"})
    ->ArgsProduct({{eKind_Cold, eKind_First, eKind_Warm, eKind_Other}, {0, 1, 2}})
    ->Args({eKind_Twin, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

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
