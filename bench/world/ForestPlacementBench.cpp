// Forest placement on a stage of the season (from Augsburg, 256 x 256 cells): both passes with the
// crops of the hedged fields, then the grass under the trees near the road; seconds, with the
// trees, culture blades and tufts they make.
#include "render/GFContext.h"
#include "stage/StageBuilder.h"
#include "world/testkit/ForestKit.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_ForestPlacementCulturesAndGrassOnAStage(benchmark::State& _roState)
{
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 3);
    GFContext::GetInstance().m_ucGrass = 1;
    GFContext::GetInstance().m_iPixelShaderProfile = 2;
    WorldTestkit_SAuthoredForests oStage;
    const std::string strGame = std::string(VZV_BENCH_GAME_DIR) + "/";
    if (!WorldTestkit_fnPrepareAuthoredForests(strGame + "TQ_Stages/top_race106_stage_2.xml", strGame, oStage))
    {
        _roState.SkipWithError("the stage cannot be prepared");
        return;
    }
    CLandscape& roLandscape = *oStage.m_poLandscape;
    std::size_t uiTrees = 0;
    std::size_t uiBlades = 0;
    std::size_t uiTufts = 0;
    for (auto _ : _roState)
    {
        roLandscape.m_vecFieldGrassBlades.clear();
        roLandscape.BeginForestPlacement(oStage.m_oKit, *oStage.m_poModels);
        roLandscape.RunForestPasses();
        roLandscape.EndForestPlacement();
        // A fresh copy has no grass yet.
        std::unique_ptr<CLandscape> poGrass = roLandscape.m_fn_vCopy();
        poGrass->m_vecStaticTrees = roLandscape.m_vecStaticTrees;
        poGrass->m_vecGrassTrees = roLandscape.m_vecGrassTrees;
        poGrass->m_vecGrassTreeDistances = roLandscape.m_vecGrassTreeDistances;
        poGrass->BuildGrass();
        uiTrees = 0;
        for (const auto* pvecLists : {&roLandscape.m_vecStaticTrees, &roLandscape.m_vecLiveTrees})
            for (const auto& rvecList : *pvecLists)
                uiTrees += rvecList.size();
        uiBlades = roLandscape.m_vecFieldGrassBlades.size();
        uiTufts = poGrass->GetLastGrassBlades().size();
    }
    _roState.counters["trees"] = static_cast<double>(uiTrees);
    _roState.counters["culture_blades"] = static_cast<double>(uiBlades);
    _roState.counters["grass_tufts"] = static_cast<double>(uiTufts);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
    GFContext::GetInstance().m_ucGrass = 0;
}
BENCHMARK(BM_ForestPlacementCulturesAndGrassOnAStage)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
