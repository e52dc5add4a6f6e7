// One road stage of 176 riders (22 teams of 8 of the profiles world) resolved by the full quick
// simulation, again and again: stages per second, and the share of each stage spent reading
// its five formula libraries, which the simulation reads anew for every stage.
#include "SimCalibration.h"

#include "race/quicksim/XmlFunctionLib.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

Vzsc_CCalibration& fnCalibration()
{
    static Vzsc_CCalibration s_oCalibration([] {
        Vzsc_SSettings oSettings;
        oSettings.m_strWorld = BENCH_QUICKSIM_WORLD;
        oSettings.m_strContent = BENCH_QUICKSIM_CONTENT;
        oSettings.m_strLibraries = BENCH_QUICKSIM_LIBRARIES;
        oSettings.m_strStages = BENCH_QUICKSIM_SEASON;
        oSettings.m_strWork = "bench_quicksim.work";
        return oSettings;
    }());
    return s_oCalibration;
}

// The five libraries of a relief, read as the simulation reads them (from the work folder).
void fnLoadLibraries(int _iRelief)
{
    for (const char* szLibrary : {"Main", "BreakAway", "Punchers", "Peloton", "Events"})
    {
        XmlFunctionLib oLib(1);
        const std::string strPath = std::string("GamePlay\\Simu\\") + g_aszCalibrationReliefs[_iRelief] + "_" + szLibrary + ".xml";
        benchmark::DoNotOptimize(oLib.m_fn_bLoadFile(strPath.c_str()));
    }
}

void BM_SimulatedStage(benchmark::State& _roState)
{
    Vzsc_CCalibration& roCalibration = fnCalibration();
    if (!roCalibration.m_fn_bIsReady())
    {
        _roState.SkipWithError(roCalibration.m_fn_strGetError().c_str());
        return;
    }
    const int iRelief = static_cast<int>(_roState.range(0));
    std::uint32_t uiSeed = 1;
    double dLoad = 0.0;
    double dStage = 0.0;
    for (auto _ : _roState)
    {
        const auto oStart = std::chrono::steady_clock::now();
        const Vzsc_SStage oStage = roCalibration.m_fn_oRunStage(iRelief, uiSeed++);
        benchmark::DoNotOptimize(oStage.m_iWinner);
        const auto oMiddle = std::chrono::steady_clock::now();
        // The loading alone, beside the stage, so that its share can be given.
        fnLoadLibraries(iRelief);
        const auto oEnd = std::chrono::steady_clock::now();
        dStage += std::chrono::duration<double>(oMiddle - oStart).count();
        dLoad += std::chrono::duration<double>(oEnd - oMiddle).count();
    }
    _roState.counters["stages_per_s"] = benchmark::Counter(static_cast<double>(_roState.iterations()) / (dStage > 0.0 ? dStage : 1.0));
    _roState.counters["load_share"] = dStage > 0.0 ? dLoad / dStage : 0.0;
    _roState.SetLabel(g_aszCalibrationReliefs[iRelief]);
}
BENCHMARK(BM_SimulatedStage)->DenseRange(0, Vzsc_eRelief_Count - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
