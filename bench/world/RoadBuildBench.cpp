// The whole build of a 20 km road (2,000 units) through two villages and a small town with the
// game's blocs: roads built per second, and the town step's share beside it (the same road
// built without the `city` option, which leaves the town dressing out).
#include "platform/TemporaryFolder.h"
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/RoadPoint.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/route/RoadBuilder.h"
#include "world/roads/RoadBlocLibrary.h"
#include "world/roads/RoadSceneBuild.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BuiltStage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

// Safe to call at the start of each run: the folder is created once, and the resources are set up
// only while CBlocManager has no texture palette yet.
void fnUseGameBlocs()
{
    // Static, so the folder outlives this call: its path is handed to InitResources below, and a
    // local object would be destroyed on return.
    static Plat_CTemporaryFolder s_oCache("vzv-bench-roadbuild");
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    if (!CBlocManager::GetTexturePalette())
        CBlocManager::InitResources(s_oCache.m_fn_strGetPath() + "/cache", s_oCache.m_fn_strGetPath());
}

// A 20 km stage along x, winding gently, its road one point every 50 units, villages around
// 500 and 1500, a small town around 1000.
Scene_TPointer<CStageData> fnStage()
{
    Scene_TPointer<CStageData> spStage = new CStageData();
    spStage->fnLoadXmlText("<stage><version name=\"2.0\"/><profile><section length=\"20\" slope=\"1\"/>"
                           "<sprint type=\"finish_classic\" name=\"F\"/></profile>"
                           "<top><point x=\"0\" y=\"0\"/><point x=\"2000\" y=\"0\"/></top></stage>",
                           "roadbuild.xml");
    CRoad* poRoad = spStage->fnGetRoadNetwork()->fnNewRoad();
    poRoad->fnTakeNextFreeID();
    poRoad->fnSetRoadType(0);
    for (int i = 0; i <= 40; ++i)
    {
        const float x = 50.0f * static_cast<float>(i);
        auto* poPoint = new CRoadPoint();
        poPoint->fnTakeNextFreeID();
        // The ends are pinned to y = 0 so that they lie on the two waypoints they are tied to
        // below. Without this the last point, x = 2000, would sit at 40 * sin(8), about 39.6 units
        // off its waypoint.
        poPoint->fnSetPosition({x, i == 0 || i == 40 ? 0.0f : 40.0f * std::sin(x * 0.004f), 0.0f});
        if (i == 0 || i == 40)
            poPoint->fnSetWaypointID(spStage->fnGetWaypoint(i == 0 ? 0 : 1)->fnGetID());
        // Points are 50 units apart, so indices 8 to 12 cover x = 400 to 600 and 28 to 32 cover
        // 1400 to 1600, both kind 2; 18 to 22 cover 900 to 1100, kind 3.
        const int iKind = (i >= 8 && i <= 12) || (i >= 28 && i <= 32) ? 2 : (i >= 18 && i <= 22 ? 3 : 0);
        poPoint->fnSetCity(iKind);
        if (iKind == 2)
            for (const CRoadPoint_ECorner eCorner : {CRoadPoint_eCorner_Left1, CRoadPoint_eCorner_Right1})
                poPoint->fnSetCornerBuilding(eCorner, 1);
        poRoad->fnAddPoint(poPoint);
    }
    return spStage;
}

// Returns the seconds of RoadSceneBuild::fnBuild alone: the option, stage, bloc library and random
// generator are prepared before the clock starts. Stage, library and root node are new on each
// call, so two calls share only the manager and global state.
double fnBuildOnce(CBlocManager& _roManager, bool _bCity)
{
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_City, _bCity ? 1 : 0);
    Scene_TPointer<CStageData> spStage = fnStage();
    RoadBlocLibrary_CManager oLibrary(_roManager);
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    RoadBuilder_InitRandom();
    const auto oStart = std::chrono::steady_clock::now();
    World_SBuiltStage oBuilt;
    RoadSceneBuild::fnBuild(*spStage->fnGetRoadNetwork()->fnGetRoad(0), *spStage, oBuilt, oLibrary, spRoot.get());
    const std::chrono::duration<double> oTime = std::chrono::steady_clock::now() - oStart;
    // Pairs with RoadBuilder_InitRandom above; it comes after the clock is read, so it adds
    // nothing to the result.
    RoadBuilder_fnDeleteRandom();
    return oTime.count();
}

void BM_RoadBuildThroughTowns(benchmark::State& _roState)
{
    fnUseGameBlocs();
    CBlocManager oManager(nullptr);
    double fWith = 0.0;
    double fWithout = 0.0;
    for (auto _ : _roState)
    {
        fWith += fnBuildOnce(oManager, true);
        // The build without towns runs while the timer is paused, so roads/s counts only the build
        // with towns, including its stage setup. The share uses the seconds returned by
        // fnBuildOnce instead.
        _roState.PauseTiming();
        fWithout += fnBuildOnce(oManager, false);
        _roState.ResumeTiming();
    }
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_City, 0);
    _roState.counters["roads/s"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
    // Noise can make the build without towns the slower one, hence the floor at 0. With 10 s
    // against 8 s, the share is (10 - 8) / 10 = 0.2.
    _roState.counters["town share"] = fWith > 0.0 ? std::max(0.0, fWith - fWithout) / fWith : 0.0;
}
BENCHMARK(BM_RoadBuildThroughTowns)->Unit(benchmark::kMillisecond);

} // namespace
