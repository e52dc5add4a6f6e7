// The race spline's queries at random distances on a 200 km route, next to plain linear
// interpolation over the same samples; its construction next to a copy of the samples.
#include "stage/RaceSpline.h"
#include "stage/testkit/RacePath.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr float g_fRouteLength = 20000.0f; // 200 km
// Queries in one benchmark iteration; fnRun needs the same number to turn iterations into queries.
constexpr int g_iNumDistances = 4096;

// A winding, rolling route with cobbles, sprints and a few roundabouts.
const CStageData& fnStage()
{
    // Built on first use and then shared, so the benchmarks query one and the same route. The
    // static pointer keeps the stage alive until the program ends.
    static const Scene_TPointer<CStageData> s_spStage = [] {
        CTestRoute oRoute;
        oRoute.m_fLength = g_fRouteLength;
        // The second value is 0 at every third leg and otherwise lies between 150 and 350: i = 1
        // gives 200, i = 4 gives 350.
        for (int i = 0; i < 40; ++i)
            oRoute.m_vecLegs.push_back({300.0f, i % 3 == 0 ? 0.0f : 150.0f + 50.0f * static_cast<float>(i % 5), i % 2 == 0});
        oRoute.m_fStartAltitude = 120.0f;
        // 20 slopes of 1000 units cover the 20,000 of the route, rising by 4 % and falling by 3 %
        // in turn.
        for (int i = 0; i < 20; ++i)
            oRoute.m_vecSlopes.push_back({1000.0f, i % 2 == 0 ? 0.04f : -0.03f});
        for (int i = 1; i < 10; ++i)
            oRoute.m_vecCobbles.push_back({static_cast<float>(i) * 2000.0f, static_cast<float>(i) * 2000.0f + 150.0f});
        oRoute.m_vecSprints = {{"sprint_bonif", "", 8000.0f}, {"mountain_2", "", 14000.0f}, {"finish_classic", "", g_fRouteLength}};
        for (int i = 1; i < 20; ++i)
            oRoute.m_vecRoundabouts.push_back({i * 500, i * 500 + 10, 3.0f});
        return StageTestkit_fnBuildStage(oRoute);
    }();
    return *s_spStage;
}

// Calls fnStage while it is being built, so the stage is finished earlier and, as a static,
// destroyed later than the spline made from it.
const CRaceSpline& fnSpline()
{
    static const CRaceSpline s_oSpline(fnStage(), false, RACESPLINE_MINI_RACE_LENGTH);
    return s_oSpline;
}

const std::vector<float>& fnDistances()
{
    static const std::vector<float> s_vecDistances = [] {
        // The fixed seed gives the same distances in every run, and the queries share them, so
        // their times can be compared. Being unsorted, they do not let a query profit from lying
        // close to the one before.
        std::mt19937 oRandom(34u);
        std::uniform_real_distribution<float> oDistance(0.0f, g_fRouteLength);
        std::vector<float> vecDistances(g_iNumDistances);
        for (float& rfDistance : vecDistances)
            rfDistance = oDistance(oRandom);
        return vecDistances;
    }();
    return s_vecDistances;
}

// The query is a template parameter, so the compiler can inline the lambda and no indirect call is
// added to the measured time.
template <class F>
void fnRun(benchmark::State& _roState, F _fnQuery)
{
    // Fetched before the loop, so that drawing the distances on first use is not timed.
    const std::vector<float>& vecDistances = fnDistances();
    for (auto _ : _roState)
        for (const float fDistance : vecDistances)
            _fnQuery(fDistance);
    // Counts single queries, so items per second can be compared between the benchmarks whatever
    // their iteration counts.
    _roState.SetItemsProcessed(_roState.iterations() * g_iNumDistances);
}

void BM_RaceSplineGetBorders(benchmark::State& _roState)
{
    // Taken here so that the one-time building of stage and spline stays outside the timed loop.
    const CRaceSpline& roSpline = fnSpline();
    fnRun(_roState, [&](float _fDistance) {
        Scene_CPoint3 oRight, oLeft;
        roSpline.fnGetBorders(_fDistance, &oRight, &oLeft, true);
        // Both output points are marked as used; otherwise the compiler might drop work whose
        // result nobody reads.
        benchmark::DoNotOptimize(oRight);
        benchmark::DoNotOptimize(oLeft);
    });
}
BENCHMARK(BM_RaceSplineGetBorders);

void BM_RaceSplineGetRoadWidth(benchmark::State& _roState)
{
    const CRaceSpline& roSpline = fnSpline();
    fnRun(_roState, [&](float _fDistance) { benchmark::DoNotOptimize(roSpline.fnGetRoadWidth(_fDistance)); });
}
BENCHMARK(BM_RaceSplineGetRoadWidth);

void BM_RaceSplineGetLeftRightCurvature(benchmark::State& _roState)
{
    const CRaceSpline& roSpline = fnSpline();
    fnRun(_roState, [&](float _fDistance) {
        float fRight = 0.0f, fLeft = 0.0f;
        benchmark::DoNotOptimize(roSpline.fnGetLeftRightCurvature(_fDistance, &fRight, &fLeft, true));
        benchmark::DoNotOptimize(fRight);
    });
}
BENCHMARK(BM_RaceSplineGetLeftRightCurvature);

void BM_RaceSplineGetRowValue(benchmark::State& _roState)
{
    const CRaceSpline& roSpline = fnSpline();
    fnRun(_roState, [&](float _fDistance) { benchmark::DoNotOptimize(roSpline.fnGetRowValue(1, _fDistance)); });
}
BENCHMARK(BM_RaceSplineGetRowValue);

// The floor: the centre of the road by linear interpolation between the raw samples.
void BM_PlainLinearInterpolation(benchmark::State& _roState)
{
    const std::vector<CSplineSample>& vecPath = fnStage().fnGetSpline();
    fnRun(_roState, [&](float _fDistance) {
        // The samples lie 2 units apart, so half the distance is a position among them: 4001 gives
        // 2000.5, which is sample 2000 and a fraction of 0.5.
        const float h = _fDistance / 2.0f;
        const std::size_t i = static_cast<std::size_t>(h);
        const float f = h - static_cast<float>(i);
        const CSplineSample& roA = vecPath[i];
        // The next sample is read as well, so the path must reach at least one sample beyond the
        // index found.
        const CSplineSample& roB = vecPath[i + 1];
        // The centre is half of left plus right, hence the factor 0.5 in both weights. With f =
        // 0.25 the borders of roA count 0.375 each and those of roB 0.125 each, together 1.
        benchmark::DoNotOptimize((roA.m_oLeft + roA.m_oRight) * (0.5f * (1.0f - f)) + (roB.m_oLeft + roB.m_oRight) * (0.5f * f));
    });
}
BENCHMARK(BM_PlainLinearInterpolation);

void BM_RaceSplineConstruction(benchmark::State& _roState)
{
    const CStageData& roStage = fnStage();
    for (auto _ : _roState)
    {
        // Built anew in each iteration instead of taken from fnSpline; its destruction at the end
        // of the scope is timed too.
        const CRaceSpline oSpline(roStage, false, RACESPLINE_MINI_RACE_LENGTH);
        benchmark::DoNotOptimize(oSpline.fnGetLength());
    }
}
BENCHMARK(BM_RaceSplineConstruction)->Unit(benchmark::kMillisecond);

void BM_RaceSplineCopyOfTheSamples(benchmark::State& _roState)
{
    const CStageData& roStage = fnStage();
    for (auto _ : _roState)
    {
        // The lower bound for the construction: allocating, copying and freeing the samples
        // without computing anything from them.
        std::vector<CSplineSample> vecCopy = roStage.fnGetSpline();
        benchmark::DoNotOptimize(vecCopy.data());
    }
}
BENCHMARK(BM_RaceSplineCopyOfTheSamples)->Unit(benchmark::kMillisecond);

} // namespace
