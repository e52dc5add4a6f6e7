// The cubic spline by length next to the spline by parameter: 10,000 queries each on a curve
// of 500 points (the length table is built by the first length query, outside the timing).
#include "stage/Spline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

TQ_Spline fnWindingRoad()
{
    std::vector<Scene_CPoint3> vecPoints;
    for (int i = 0; i < 500; ++i)
    {
        const float t = static_cast<float>(i);
        vecPoints.push_back({t * 20.0f, 300.0f * std::sin(t * 0.05f), 50.0f * std::sin(t * 0.01f)});
    }
    return TQ_Spline(3, 0.5f, vecPoints);
}

constexpr int g_iNumQueries = 10000;

void BM_SplineGetPointAtLength(benchmark::State& _roState)
{
    const TQ_Spline oSpline = fnWindingRoad();
    Scene_CPoint3 oPoint;
    oSpline.GetPointAtLength(0.5f, oPoint);
    for (auto _ : _roState)
        for (int i = 0; i < g_iNumQueries; ++i)
        {
            oSpline.GetPointAtLength(static_cast<float>(i) / g_iNumQueries, oPoint);
            benchmark::DoNotOptimize(oPoint);
        }
    _roState.SetItemsProcessed(_roState.iterations() * g_iNumQueries);
}
BENCHMARK(BM_SplineGetPointAtLength)->Unit(benchmark::kMillisecond);

void BM_SplineGetPoint(benchmark::State& _roState)
{
    const TQ_Spline oSpline = fnWindingRoad();
    for (auto _ : _roState)
        for (int i = 0; i < g_iNumQueries; ++i)
            benchmark::DoNotOptimize(oSpline.GetPoint(static_cast<float>(i) / g_iNumQueries));
    _roState.SetItemsProcessed(_roState.iterations() * g_iNumQueries);
}
BENCHMARK(BM_SplineGetPoint)->Unit(benchmark::kMillisecond);

} // namespace
