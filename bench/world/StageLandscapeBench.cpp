// A mountain stage of the season (description version 3) built as the stage build builds its
// landscape, every option on, good weather, the card's second pixel profile with grass: the
// total seconds and each progress step's share, first with an empty disk cache of built scenes,
// then again with the junction it kept. The last step, "Landscape::Geometry", runs to the end of
// the build: its share holds the vegetation.
#include "render/GFContext.h"
#include "render/HardDriveCache.h"
#include "stage/StageBuilder.h"
#include "support/ProgressStepTimes.h"
#include "world/landscape/Landscape.h"
#include "world/testkit/StageLandscape.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void BM_StageLandscapeBuildColdAndWarmCache(benchmark::State& _roState)
{
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Landscape, 1);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 3);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 1);
    GFContext::GetInstance().m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_2_0");
    GFContext::GetInstance().m_ucGrass = 1;
    const std::string strGame = std::string(VZV_BENCH_GAME_DIR) + "/";
    const std::string strStage = strGame + "TQ_Stages/top_race135_stage_13.xml";
    const std::filesystem::path oCacheFolder = std::filesystem::temp_directory_path() / "vzv-bench-stage-landscape";
    for (auto _ : _roState)
    {
        std::filesystem::remove_all(oCacheFolder);
        auto* poCache = new GFHardDriveCache(oCacheFolder.string(), oCacheFolder.string(), 256u << 20);
        poCache->Initialize();
        GFHardDriveCache_fnSet(poCache, &GFHardDriveCache::s_fn_vDelete);
        for (const char* szRun : {"cold", "warm"})
        {
            CProgressStepTimes oTimes;
            const Clock::time_point oStart = Clock::now();
            WorldTestkit_SStageLandscape oBuilt;
            if (!WorldTestkit_fnBuildStageLandscape(strStage, strGame, oBuilt))
            {
                _roState.SkipWithError("the stage cannot be built");
                break;
            }
            oTimes.m_fn_vClose();
            const double dTotal = std::chrono::duration<double>(Clock::now() - oStart).count();
            _roState.counters[std::string(szRun) + "_seconds"] = dTotal;
            for (const auto& [rstrStep, dSeconds] : oTimes.m_mapSeconds)
                _roState.counters[std::string(szRun) + " " + rstrStep] = dTotal > 0.0 ? dSeconds / dTotal : 0.0;
            CLandscape::s_pForestsNode = nullptr;
        }
        GFHardDriveCache_fnDelete();
        std::filesystem::remove_all(oCacheFolder);
    }
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 0);
    GFContext::GetInstance().m_ucGrass = 0;
}
BENCHMARK(BM_StageLandscapeBuildColdAndWarmCache)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
