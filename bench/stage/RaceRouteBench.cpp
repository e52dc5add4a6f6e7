// A 200 km stage (20,000 units) raced without the 3D world: its race road and the three roads
// that cross it built without scene, the race route assembled and stored, the crossings
// treated; stages per second, and the share of the route assembly beside the road build.
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/RoadPoint.h"
#include "stage/StageData.h"
#include "stage/route/RaceRoute.h"
#include "stage/route/RoadBuild.h"
#include "stage/route/RoadBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <sstream>

namespace {

// Adds a point at height 0 to the end of the road. The ID is taken at once, because callers use it
// to link points with each other; the returned pointer serves to set waypoint and intersection
// IDs.
CRoadPoint* fnPoint(CRoad& _roRoad, float _fX, float _fY)
{
    auto* poPoint = new CRoadPoint();
    poPoint->fnTakeNextFreeID();
    poPoint->fnSetPosition({_fX, _fY, 0.0f});
    _roRoad.fnAddPoint(poPoint);
    return poPoint;
}

// Waypoints every 1,000 units along a gently winding line; a Departementale crosses the race
// road at 5,000, 10,000 and 15,000.
Scene_TPointer<CStageData> fnStage()
{
    std::ostringstream oText;
    oText << "<stage><profile><section length=\"100\" slope=\"1\"/><sprint type=\"sprint_bonif\" name=\"B\"/>"
             "<section length=\"100\" slope=\"-1\"/><sprint type=\"finish_classic\" name=\"F\"/></profile><top>";
    // Waypoints, race road and crossing roads share this curve, so points with the same x
    // coincide. It swings 300 units to either side and repeats about every 9,000 units.
    auto fnY = [](float _fX) { return 300.0f * std::sin(_fX * 0.0007f); };
    for (int i = 0; i <= 20; ++i)
        oText << "<point x=\"" << 1000 * i << "\" y=\"" << fnY(1000.0f * static_cast<float>(i)) << "\"/>";
    oText << "</top></stage>";
    Scene_TPointer<CStageData> spStage = new CStageData();
    // Loaded before the roads are made, since the race road's points take over the IDs of the
    // waypoints read here.
    spStage->fnLoadXmlText(oText.str().c_str(), "route-bench.xml");
    CRoad* poRace = spStage->fnGetRoadNetwork()->fnNewRoad();
    poRace->fnTakeNextFreeID();
    // 401 points at 50 units reach from 0 to 20,000, both ends included.
    for (int i = 0; i <= 400; ++i)
    {
        const float x = 50.0f * static_cast<float>(i);
        CRoadPoint* poPoint = fnPoint(*poRace, x, fnY(x));
        // 20 points of 50 units make 1,000, the distance between waypoints: point 40 lies at 2,000
        // and gets waypoint 2.
        if (i % 20 == 0)
            poPoint->fnSetWaypointID(spStage->fnGetWaypoint(i / 20)->fnGetID());
    }
    // These are point numbers on the race road, not distances: 100 times 50 is 5,000.
    for (const int iAt : {100, 200, 300})
    {
        CRoad* poCross = spStage->fnGetRoadNetwork()->fnNewRoad();
        poCross->fnTakeNextFreeID();
        poCross->fnSetRoadType(1);
        const float x = 50.0f * static_cast<float>(iAt);
        fnPoint(*poCross, x, fnY(x) - 400.0f);
        CRoadPoint* poMiddle = fnPoint(*poCross, x, fnY(x));
        fnPoint(*poCross, x, fnY(x) + 400.0f);
        CRoadPoint* poOn = poRace->fnGetNode(iAt);
        // The link is set in both directions, each point holding the other's ID.
        poOn->fnSetIntersectionID(poMiddle->fnGetID());
        poMiddle->fnSetIntersectionID(poOn->fnGetID());
    }
    return spStage;
}

void BM_StageRaceRouteWithoutScene(benchmark::State& _roState)
{
    // Sums over all iterations, kept beside the benchmark's own timer because that gives only the
    // total and not the two parts.
    double fRoads = 0.0;
    double fRoute = 0.0;
    for (auto _ : _roState)
    {
        // Making the stage is not part of the measurement. Building changes the stage, so a fresh
        // one is needed for each iteration.
        _roState.PauseTiming();
        Scene_TPointer<CStageData> spStage = fnStage();
        // Must come before the roads are built, and is matched by RoadBuilder_fnDeleteRandom at
        // the end of the iteration.
        RoadBuilder_InitRandom();
        _roState.ResumeTiming();
        const auto oStart = std::chrono::steady_clock::now();
        RoadBuild_CPieceFiles oPieces;
        // Builds the race road and the three crossing roads; the route is assembled from them only
        // afterwards.
        for (int i = 0; i < spStage->fnGetRoadNetwork()->fnGetNumRoads(); ++i)
            RoadBuild::fnBuild(*spStage->fnGetRoadNetwork()->fnGetRoad(i), *spStage, oPieces);
        const auto oBuilt = std::chrono::steady_clock::now();
        RaceRoute::fnBuildWithoutScene(*spStage);
        const auto oEnd = std::chrono::steady_clock::now();
        fRoads += std::chrono::duration<double>(oBuilt - oStart).count();
        fRoute += std::chrono::duration<double>(oEnd - oBuilt).count();
        benchmark::DoNotOptimize(spStage->fnGetSpline().size());
        _roState.PauseTiming();
        RoadBuilder_fnDeleteRandom();
        // Released while the timer is paused, so that taking the stage down does not count.
        spStage = nullptr;
        _roState.ResumeTiming();
    }
    _roState.counters["stages/s"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
    // 30 ms for the roads and 10 ms for the route give 0.25. The test avoids a division by zero
    // when no iteration ran.
    _roState.counters["route share"] = fRoads + fRoute > 0.0 ? fRoute / (fRoads + fRoute) : 0.0;
}
BENCHMARK(BM_StageRaceRouteWithoutScene)->Unit(benchmark::kMillisecond);

} // namespace
