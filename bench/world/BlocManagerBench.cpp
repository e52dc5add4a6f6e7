// The bloc library built on the game's libraries (loading, material passes, flattening and
// indexing of the six files), beside loading the same files with the scene stream alone.
#include "platform/TemporaryFolder.h"
#include "scene/Stream.h"
#include "stage/StageBuilder.h"
#include "world/scenery/BlocManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const g_aszLibraries[] = {
    "Blocs/Roads/bloc_roads.nif",   "Blocs/Borders/bloc_borders.nif",         "Blocs/Borders/Finish_Line.nif",
    "Blocs/Sprints/bloc_sprints.nif", "Blocs/Roads/bloc_streets.nif", "Blocs/Roads/bloc_streets_villages.nif",
};

// The game's run folder as the data folder; the disk cache the resources make goes to a
// temporary folder of its own.
void fnUseGameFolder()
{
    static Plat_CTemporaryFolder s_oCache("vzv-bench-world");
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    if (!CBlocManager::GetTexturePalette())
        CBlocManager::InitResources(s_oCache.m_fn_strGetPath() + "/cache", s_oCache.m_fn_strGetPath());
}

void BM_BlocManagerOnGameLibraries(benchmark::State& _roState)
{
    fnUseGameFolder();
    for (auto _ : _roState)
    {
        CBlocManager oManager(nullptr);
        benchmark::DoNotOptimize(oManager.GetRoadIndex().size());
    }
}
BENCHMARK(BM_BlocManagerOnGameLibraries)->Unit(benchmark::kMillisecond);

void BM_StreamLoadOfTheSameFiles(benchmark::State& _roState)
{
    fnUseGameFolder();
    for (auto _ : _roState)
        for (const char* szLibrary : g_aszLibraries)
        {
            Scene_CStream oStream;
            oStream.SetTexturePalette(CBlocManager::GetTexturePalette().get());
            oStream.SetSearchPath(StageBuilder_GetDataPath());
            benchmark::DoNotOptimize(oStream.Load((StageBuilder_GetDataPath() + szLibrary).c_str()));
        }
}
BENCHMARK(BM_StreamLoadOfTheSameFiles)->Unit(benchmark::kMillisecond);

} // namespace
