// A 10 km Nationale section (1,000 units, a unit for 10 m) winding over its top view: its four
// splines and imprint pairs, then the same with its 25 road modules cloned from test blocs and
// bent along it, the clone-and-deform share of the whole beside it. And the race road of a
// 200 km stage cut into its sections, with their distances, profiles, sprints and marks.
#include "world/roads/RoadsTestSupport.h"

#include "world/roads/RoadBuilderScene.h"

#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/RoadPoint.h"
#include "stage/StageData.h"
#include "stage/route/RoadSections.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

std::vector<Scene_CPoint3> fnWinding()
{
    std::vector<Scene_CPoint3> vecPoints;
    for (int i = 0; i <= 40; ++i)
    {
        const float x = 22.5f * static_cast<float>(i);
        vecPoints.push_back({x, 60.0f * std::sin(x * 0.01f), 0.0f});
    }
    return vecPoints;
}

void BM_SectionSplines(benchmark::State& _roState)
{
    const std::vector<Scene_CPoint3> vecControls = fnWinding();
    const std::vector<Scene_CPoint3> vecProfile = fnProfile(1000.0f, 0.03f);
    std::size_t uiPairs = 0;
    for (auto _ : _roState)
    {
        Scene_TPointer<RoadBuilder> spSection = fnSection(0, vecControls, vecProfile);
        uiPairs = spSection->m_vecImprintPairs.size();
        benchmark::DoNotOptimize(uiPairs);
    }
    _roState.counters["sections/s"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
    _roState.counters["pairs"] = static_cast<double>(uiPairs);
}
BENCHMARK(BM_SectionSplines)->Unit(benchmark::kMillisecond);

void BM_SectionWithModules(benchmark::State& _roState)
{
    const std::vector<Scene_CPoint3> vecControls = fnWinding();
    const std::vector<Scene_CPoint3> vecProfile = fnProfile(1000.0f, 0.03f);
    TestBlocLibrary oLibrary;
    oLibrary.m_mapRoads[0] = fnRoadBloc("Nationale", 9.0f, false);
    double fModules = 0.0;
    double fTotal = 0.0;
    for (auto _ : _roState)
    {
        const auto oStart = std::chrono::steady_clock::now();
        Scene_TPointer<RoadBuilder> spSection = fnSection(0, vecControls, vecProfile);
        const auto oSplines = std::chrono::steady_clock::now();
        Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode();
        RoadBuilderScene::fnBuildModules(*spSection, spRoad.get(), nullptr, oLibrary, 0, false, false, 0);
        const auto oEnd = std::chrono::steady_clock::now();
        fModules += std::chrono::duration<double>(oEnd - oSplines).count();
        fTotal += std::chrono::duration<double>(oEnd - oStart).count();
        benchmark::DoNotOptimize(spRoad->GetChildCount());
    }
    _roState.counters["sections/s"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
    _roState.counters["clone_deform_share"] = fTotal > 0.0 ? fModules / fTotal : 0.0;
}
BENCHMARK(BM_SectionWithModules)->Unit(benchmark::kMillisecond);

// A 200 km stage (20,000 units) with 400 waypoints along a wave, a climb every 20 km, cobbles
// and cameras, and its one race road through every waypoint with a side road every 20th.
void BM_RoadSectionsOfA200KmRoad(benchmark::State& _roState)
{
    std::string strText = "<stage><profile>";
    for (int i = 0; i < 10; ++i)
        strText += R"(<section length="15" slope="1"/><camera/><pavement_begin/><section length="5" slope="6"/><pavement_end/>)"
                   R"(<sprint type="mountain_2" name="Col"/>)";
    strText += R"(<sprint type="finish_classic" name="Finish"/></profile><top>)";
    // Waypoints 50 apart along the polyline (the wave is shallow enough to stay close).
    for (int i = 0; i < 400; ++i)
        strText += "<point x=\"" + std::to_string(50.0f * static_cast<float>(i)) + "\" y=\"" +
                   std::to_string(5.0f * std::sin(0.05f * static_cast<float>(i))) + "\"/>";
    strText += "</top></stage>";
    Scene_TPointer<CStageData> spStage = new CStageData();
    spStage->fnLoadXmlText(strText.c_str(), "bench.xml");
    CRoad* poRoad = spStage->fnGetRoadNetwork()->fnNewRoad();
    poRoad->fnTakeNextFreeID();
    for (int i = 0; i < spStage->fnGetNumWaypoints(); ++i)
    {
        auto* poPoint = new CRoadPoint();
        poPoint->fnTakeNextFreeID();
        poPoint->fnSetPosition(spStage->fnGetWaypoint(i)->fnGetPosition());
        poPoint->fnSetWaypointID(spStage->fnGetWaypoint(i)->fnGetID());
        poRoad->fnAddPoint(poPoint);
        if (i % 20 == 10)
        {
            CRoad* poSide = spStage->fnGetRoadNetwork()->fnNewRoad();
            poSide->fnTakeNextFreeID();
            auto* poJunction = new CRoadPoint();
            poJunction->fnTakeNextFreeID();
            poJunction->fnSetPosition(poPoint->fnGetPosition());
            poSide->fnAddPoint(poJunction);
            poPoint->fnSetIntersectionID(poJunction->fnGetID());
            poJunction->fnSetIntersectionID(poPoint->fnGetID());
        }
    }
    int iSections = 0;
    for (auto _ : _roState)
    {
        const RoadSections oSections = RoadSections::fnBuild(*poRoad, *spStage);
        iSections = oSections.fnGetCount();
        benchmark::DoNotOptimize(iSections);
    }
    _roState.counters["roads/s"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
    _roState.counters["sections"] = static_cast<double>(iSections);
}
BENCHMARK(BM_RoadSectionsOfA200KmRoad)->Unit(benchmark::kMillisecond);

} // namespace
