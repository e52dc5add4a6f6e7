// The landscape section of the stage build on a 150 km stage of the season (description
// version 3): its race path laid as one road whose first and last 20 border pairs are monument
// grounds pressed into the terrain, every option on, good weather. The section's seconds, with
// the shares of the modeller (the modelling step with its own sub-steps), of the imprint (the
// step from the forest zones to the sea: zones and imprint) and of the vegetation (the last
// step: the terrain's shapes, the trees from the scene and the vegetation), each by the
// progress reports' times.
#include "support/ProgressStepTimes.h"
#include "render/GFContext.h"
#include "render/HardDriveCache.h"
#include "scene/Light.h"
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "world/landscape/Landscape.h"
#include "world/roads/StageLandscapeBuild.h"
#include "world/scenery/BuiltStage.h"
#include "world/testkit/StageLandscape.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The monument grounds at both ends of the road: its first and last 20 border pairs.
void fnAddMonumentGrounds(CStageData& _roStage)
{
    for (const Scene_TPointer<CRoad>& rspRoad : _roStage.fnGetRoadNetwork()->fnGetRoads())
        if (CRoadBuildRecord* poRecord = rspRoad->fnGetBuildRecord())
            for (CRoadSegmentBuild& roSection : poRecord->m_vecSegments)
            {
                const std::vector<Scene_CPoint3>& rvecPairs = roSection.m_vecImprint;
                const std::size_t uiPoints = std::min<std::size_t>(40, rvecPairs.size());
                roSection.m_vecAreas.assign(rvecPairs.begin(), rvecPairs.begin() + static_cast<std::ptrdiff_t>(uiPoints));
                roSection.m_vecAreas.insert(roSection.m_vecAreas.end(), rvecPairs.end() - static_cast<std::ptrdiff_t>(uiPoints), rvecPairs.end());
            }
}

void BM_StageLandscapeSection(benchmark::State& _roState)
{
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Landscape, 1);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 3);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 1);
    GFContext::GetInstance().m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_2_0");
    GFContext::GetInstance().m_ucGrass = 1;
    const std::string strGame = std::string(VZV_BENCH_GAME_DIR) + "/";
    const std::string strStage = strGame + "TQ_Stages/top_race135_stage_21.xml";
    StageBuilder_SetDataPath(strGame);
    StageBuilder_SetCurrentStageFile(strStage);
    const std::filesystem::path oCacheFolder = std::filesystem::temp_directory_path() / "vzv-bench-stage-landscape-section";
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        std::filesystem::remove_all(oCacheFolder);
        auto* poCache = new GFHardDriveCache(oCacheFolder.string(), oCacheFolder.string(), 256u << 20);
        poCache->Initialize();
        GFHardDriveCache_fnSet(poCache, &GFHardDriveCache::s_fn_vDelete);
        Scene_TPointer<CStageData> spStage;
        Scene_CPoint3 oMin;
        Scene_CPoint3 oMax;
        if (!WorldTestkit_fnLoadStageWithRoad(strStage, spStage, oMin, oMax))
        {
            _roState.SkipWithError("the stage cannot be read");
            break;
        }
        fnAddMonumentGrounds(*spStage);
        spStage->fnSetWeather("good");
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        Scene_TPointer<Scene_CLight> spSun = new Scene_CLight(Scene_CLight::eDirectional);
        spSun->SetName("Sun");
        spRoot->AttachChild(spSun.get());
        Scene_TPointer<Scene_CNode> spStageNode = new Scene_CNode();
        spStageNode->SetName("stage");
        spRoot->AttachChild(spStageNode.get());
        Scene_TPointer<Scene_CNode> spGround = new Scene_CNode();
        spGround->SetName("whole_ground");
        spStageNode->AttachChild(spGround.get());
        _roState.ResumeTiming();

        CProgressStepTimes oTimes;
        const Clock::time_point oStart = Clock::now();
        World_SBuiltStage oBuilt;
        StageLandscapeBuild_fnBuild(*spStage, oBuilt, spStageNode.get(), nullptr);
        oTimes.m_fn_vClose();
        const double dTotal = std::chrono::duration<double>(Clock::now() - oStart).count();

        _roState.PauseTiming();
        const double dModeller = oTimes.m_fn_dSeconds("Landscape::modelling") + oTimes.m_fn_dSeconds("Landscape::AlignTerrain") +
                                 oTimes.m_fn_dSeconds("Landscape::Deformation");
        _roState.counters["seconds"] = dTotal;
        _roState.counters["modeller_share"] = dTotal > 0.0 ? dModeller / dTotal : 0.0;
        _roState.counters["imprint_share"] = dTotal > 0.0 ? oTimes.m_fn_dSeconds("Landscape::forests") / dTotal : 0.0;
        _roState.counters["vegetation_share"] = dTotal > 0.0 ? oTimes.m_fn_dSeconds("Landscape::Geometry") / dTotal : 0.0;
        CLandscape::s_pForestsNode = nullptr;
        oBuilt = World_SBuiltStage();
        spStage = nullptr;
        GFHardDriveCache_fnDelete();
        std::filesystem::remove_all(oCacheFolder);
        _roState.ResumeTiming();
    }
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 0);
    GFContext::GetInstance().m_ucGrass = 0;
}
BENCHMARK(BM_StageLandscapeSection)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
