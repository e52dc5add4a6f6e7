// What a day of a career costs: a career year on the installation's world databases with a
// fixed seed, every day turn timed on its own (the stages raced between them are not). The
// average and the worst day turn of the same run are held against their limits: 200 ms and
// 2 s. And what a stage costs: a whole season's stages per second (the race's set-up, its
// simulation and the end of stage), with the end of stage's share of that time.
#include "GameInstallation.h"
#include "game/HeadlessGame.h"
#include "core/basic/Log.h"
#include "manager/base/GameManager_Abstract.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr double g_dAverageLimitMs = 200.0;
constexpr double g_dWorstLimitMs = 2000.0;

void BM_CareerYearDayTurns(benchmark::State& _roState)
{
    Log_fnStart("HeadlessGameBench", Log_eMode_OpenPerWrite, 2);
    for (auto _ : _roState)
    {
        SGameInstallation oInstallation(VZV_BENCH_GAME_DIR, "bench_install", 7);
        if (!oInstallation.m_fn_bIsLoaded())
        {
            _roState.SkipWithError("the installation's world databases do not load");
            break;
        }
        App_CHeadlessGame oGame(App_eGame_Career, &oInstallation.m_fn_roGetDatabase());
        if (!oGame.m_fn_bStart())
        {
            _roState.SkipWithError("the career does not start");
            break;
        }
        double dTotalMs = 0.0;
        double dWorstMs = 0.0;
        int iDayTurns = 0;
        for (bool bGoesOn = true; bGoesOn;)
        {
            const bool bDayTurn = oGame.m_fn_poGetManager()->m_fn_bIsStageDay() == 0;
            const auto oStart = std::chrono::steady_clock::now();
            bGoesOn = oGame.m_fn_bStep();
            const double dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - oStart).count();
            if (!bDayTurn)
                continue;
            ++iDayTurns;
            dTotalMs += dMs;
            dWorstMs = std::max(dWorstMs, dMs);
        }
        const double dAverageMs = iDayTurns > 0 ? dTotalMs / iDayTurns : 0.0;
        _roState.counters["day_turns"] = iDayTurns;
        _roState.counters["average_ms"] = dAverageMs;
        _roState.counters["worst_ms"] = dWorstMs;
        _roState.counters["average_within_200ms"] = dAverageMs <= g_dAverageLimitMs ? 1 : 0;
        _roState.counters["worst_within_2s"] = dWorstMs <= g_dWorstLimitMs ? 1 : 0;
    }
    Log_fnEnd();
}
BENCHMARK(BM_CareerYearDayTurns)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SeasonStages(benchmark::State& _roState)
{
    Log_fnStart("SeasonStagesBench", Log_eMode_OpenPerWrite, 2);
    for (auto _ : _roState)
    {
        SGameInstallation oInstallation(VZV_BENCH_GAME_DIR, "bench_install", 7);
        if (!oInstallation.m_fn_bIsLoaded())
        {
            _roState.SkipWithError("the installation's world databases do not load");
            break;
        }
        App_CHeadlessGame oGame(App_eGame_Season, &oInstallation.m_fn_roGetDatabase());
        if (!oGame.m_fn_bStart())
        {
            _roState.SkipWithError("the season does not start");
            break;
        }
        while (oGame.m_fn_bStep())
        {
        }
        const App_CStageRunner& roRunner = oGame.m_fn_roGetStageRunner();
        const double dStageSeconds = roRunner.m_fn_dGetRaceSeconds() + roRunner.m_fn_dGetEndStageSeconds();
        const int iStages = oGame.m_fn_roGetSummary().m_iStages;
        _roState.counters["stages"] = iStages;
        _roState.counters["stages_per_s"] = dStageSeconds > 0.0 ? iStages / dStageSeconds : 0.0;
        _roState.counters["end_of_stage_share"] = dStageSeconds > 0.0 ? roRunner.m_fn_dGetEndStageSeconds() / dStageSeconds : 0.0;
    }
    Log_fnEnd();
}
BENCHMARK(BM_SeasonStages)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
