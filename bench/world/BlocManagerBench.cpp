// The bloc library built on the game's libraries (loading, material passes, flattening and
// indexing of the six files), beside loading the same files with the scene stream alone; a
// scenery kit's town libraries prepared (corner variants, slope limits, weights) beside their
// stream load, and the town builders' draws.
#include "platform/TemporaryFolder.h"
#include "scene/Stream.h"
#include "stage/StageBuilder.h"
#include "world/scenery/BlocManager.h"

#include <benchmark/benchmark.h>

#include <memory>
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

const char* const g_aszKitLibraries[] = {
    "Blocs/Villages/alpine/bloc_village_alpine.nif", "Blocs/Cities/alpine/bloc_buildings1_alpine.nif",
    "Blocs/Cities/alpine/bloc_buildings2_alpine.nif", "Blocs/Cities/alpine/bloc_buildings3_alpine.nif"};

void BM_TownLibrariesOfAKit(benchmark::State& _roState)
{
    fnUseGameFolder();
    for (auto _ : _roState)
    {
        // The manager's own libraries are not counted.
        _roState.PauseTiming();
        auto poTowns = std::make_unique<CBlocManager>(nullptr);
        _roState.ResumeTiming();
        poTowns->LoadTownLibraries("alpine");
        benchmark::DoNotOptimize(poTowns->m_vecVillageWeights.size());
        _roState.PauseTiming();
        poTowns.reset();
        _roState.ResumeTiming();
    }
}
BENCHMARK(BM_TownLibrariesOfAKit)->Unit(benchmark::kMillisecond);

void BM_StreamLoadOfTheKitFiles(benchmark::State& _roState)
{
    fnUseGameFolder();
    for (auto _ : _roState)
        for (const char* szLibrary : g_aszKitLibraries)
        {
            Scene_CStream oStream;
            oStream.SetTexturePalette(CBlocManager::GetTexturePalette().get());
            oStream.SetSearchPath(StageBuilder_GetDataPath());
            benchmark::DoNotOptimize(oStream.Load((StageBuilder_GetDataPath() + szLibrary).c_str()));
        }
}
BENCHMARK(BM_StreamLoadOfTheKitFiles)->Unit(benchmark::kMillisecond);

// A town's worth of draws: 1,000 buildings and 100 corners for each city size.
void BM_TownDraws(benchmark::State& _roState)
{
    fnUseGameFolder();
    CBlocManager oManager(nullptr);
    oManager.LoadTownLibraries("alpine");
    for (auto _ : _roState)
        for (int iCitySize = 0; iCitySize <= 5; ++iCitySize)
        {
            for (int iDraw = 0; iDraw < 1000; ++iDraw)
                benchmark::DoNotOptimize(oManager.ChooseBuilding(nullptr, iCitySize, 8, 0.05f));
            for (int iDraw = 0; iDraw < 100; ++iDraw)
                benchmark::DoNotOptimize(oManager.ChooseCornerBloc(iCitySize < 3 ? "corner90N_primaire" : "corner90N", iCitySize));
        }
}
BENCHMARK(BM_TownDraws)->Unit(benchmark::kMillisecond);

} // namespace
