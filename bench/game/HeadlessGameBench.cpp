// What a day of a career costs: a career year on the installation's world databases with a
// fixed seed, every day turn timed on its own (the stages raced between them are not). The
// average and the worst day turn of the same run are held against their limits: 200 ms and
// 2 s. What a stage costs: a whole season's stages per second (the race's set-up, its
// simulation and the end of stage), with the end of stage's share of that time; the season's
// CPU and its last stages against its first. And what a career's years cost, one against
// another.
#include "GameInstallation.h"
#include "game/HeadlessGame.h"
#include "core/basic/Log.h"
#include "manager/base/GameManager_Abstract.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <string>
#include <vector>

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
        Session_CHeadlessGame oGame(Session_eGame_Career, &oInstallation.m_fn_roGetDatabase());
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
        Session_CHeadlessGame oGame(Session_eGame_Season, &oInstallation.m_fn_roGetDatabase());
        if (!oGame.m_fn_bStart())
        {
            _roState.SkipWithError("the season does not start");
            break;
        }
        while (oGame.m_fn_bStep())
        {
        }
        const Session_CStageRunner& roRunner = oGame.m_fn_roGetStageRunner();
        const double dStageSeconds = roRunner.m_fn_dGetRaceSeconds() + roRunner.m_fn_dGetEndStageSeconds();
        const int iStages = oGame.m_fn_roGetSummary().m_iStages;
        _roState.counters["stages"] = iStages;
        _roState.counters["stages_per_s"] = dStageSeconds > 0.0 ? iStages / dStageSeconds : 0.0;
        _roState.counters["end_of_stage_share"] = dStageSeconds > 0.0 ? roRunner.m_fn_dGetEndStageSeconds() / dStageSeconds : 0.0;
    }
    Log_fnEnd();
}
BENCHMARK(BM_SeasonStages)->Iterations(1)->Unit(benchmark::kSecond);

// The CPU time of the process, in seconds: the game runs on one thread.
double fnCpuSeconds()
{
    timespec oTime{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &oTime);
    return static_cast<double>(oTime.tv_sec) + static_cast<double>(oTime.tv_nsec) / 1.0e9;
}

// A whole season's CPU (its goal: under 10 s on one core), and what a stage costs at the end
// of the season against its start: the mean CPU of the last 20 stages (set-up, simulation and
// end of stage) against the first 20 (goal: within 1.5 times), while the classification tables
// fill up with the season's rows.
void BM_SeasonStageCost(benchmark::State& _roState)
{
    constexpr std::size_t uiCompared = 20;
    Log_fnStart("SeasonStageCostBench", Log_eMode_OpenPerWrite, 2);
    for (auto _ : _roState)
    {
        SGameInstallation oInstallation(VZV_BENCH_GAME_DIR, "bench_install", 7);
        if (!oInstallation.m_fn_bIsLoaded())
        {
            _roState.SkipWithError("the installation's world databases do not load");
            break;
        }
        const double dStart = fnCpuSeconds();
        Session_CHeadlessGame oGame(Session_eGame_Season, &oInstallation.m_fn_roGetDatabase());
        if (!oGame.m_fn_bStart())
        {
            _roState.SkipWithError("the season does not start");
            break;
        }
        std::vector<double> adStageSeconds;
        for (bool bGoesOn = true; bGoesOn;)
        {
            const bool bStageDay = oGame.m_fn_poGetManager()->m_fn_bIsStageDay() != 0;
            const double dBefore = fnCpuSeconds();
            bGoesOn = oGame.m_fn_bStep();
            if (bStageDay)
                adStageSeconds.push_back(fnCpuSeconds() - dBefore);
        }
        const double dSeason = fnCpuSeconds() - dStart;
        if (adStageSeconds.size() < 2 * uiCompared)
        {
            _roState.SkipWithError("the season has too few stages to compare");
            break;
        }
        const double dFirst =
            std::accumulate(adStageSeconds.begin(), adStageSeconds.begin() + uiCompared, 0.0) / uiCompared;
        const double dLast = std::accumulate(adStageSeconds.end() - uiCompared, adStageSeconds.end(), 0.0) / uiCompared;
        _roState.counters["stages"] = static_cast<double>(adStageSeconds.size());
        _roState.counters["season_cpu_s"] = dSeason;
        _roState.counters["season_within_10s"] = dSeason < 10.0 ? 1 : 0;
        _roState.counters["first20_ms"] = dFirst * 1000.0;
        _roState.counters["last20_ms"] = dLast * 1000.0;
        _roState.counters["last_over_first"] = dFirst > 0.0 ? dLast / dFirst : 0.0;
        _roState.counters["within_1_5"] = dFirst > 0.0 && dLast <= 1.5 * dFirst ? 1 : 0;
    }
    Log_fnEnd();
}
BENCHMARK(BM_SeasonStageCost)->Iterations(1)->Unit(benchmark::kSecond);

// A five-year career: the CPU of each year, the years per minute, and the worst year against
// the first (goal: every year within 1.2 times the first). Seed 7, or VZV_BENCH_SEED's.
void BM_CareerFiveYears(benchmark::State& _roState)
{
    constexpr int iYears = 5;
    std::uint32_t uiSeed = 7;
    if (const char* szSeed = std::getenv("VZV_BENCH_SEED"))
    {
        char* pcEnd = nullptr;
        const unsigned long ulSeed = std::strtoul(szSeed, &pcEnd, 10);
        if (pcEnd == szSeed || *pcEnd != '\0' || ulSeed > 0xffffffffUL)
        {
            _roState.SkipWithError("VZV_BENCH_SEED is not a seed (0 to 4294967295)");
            return;
        }
        uiSeed = static_cast<std::uint32_t>(ulSeed);
    }
    _roState.counters["seed"] = uiSeed;
    Log_fnStart("CareerFiveYearsBench", Log_eMode_OpenPerWrite, 2);
    for (auto _ : _roState)
    {
        SGameInstallation oInstallation(VZV_BENCH_GAME_DIR, "bench_install", uiSeed);
        if (!oInstallation.m_fn_bIsLoaded())
        {
            _roState.SkipWithError("the installation's world databases do not load");
            break;
        }
        Session_CHeadlessGame oGame(Session_eGame_Career, &oInstallation.m_fn_roGetDatabase());
        oGame.m_fn_vSetYears(iYears);
        double dYearStart = fnCpuSeconds();
        if (!oGame.m_fn_bStart())
        {
            _roState.SkipWithError("the career does not start");
            break;
        }
        std::vector<double> adYears;
        std::size_t uiYearsEnded = 0;
        while (oGame.m_fn_bStep())
            if (oGame.m_fn_roGetSummary().m_aoYears.size() != uiYearsEnded)
            {
                uiYearsEnded = oGame.m_fn_roGetSummary().m_aoYears.size();
                const double dNow = fnCpuSeconds();
                adYears.push_back(dNow - dYearStart);
                dYearStart = dNow;
            }
        if (oGame.m_fn_roGetSummary().m_aoYears.size() != uiYearsEnded)
            adYears.push_back(fnCpuSeconds() - dYearStart);
        if (adYears.empty())
        {
            _roState.SkipWithError("the career played no year");
            break;
        }
        double dWorst = 0.0;
        for (std::size_t i = 0; i < adYears.size(); ++i)
        {
            _roState.counters["year" + std::to_string(i + 1) + "_s"] = adYears[i];
            dWorst = std::max(dWorst, adYears[i] / adYears.front());
        }
        const double dTotal = std::accumulate(adYears.begin(), adYears.end(), 0.0);
        _roState.counters["years_per_minute"] = dTotal > 0.0 ? 60.0 * static_cast<double>(adYears.size()) / dTotal : 0.0;
        _roState.counters["worst_over_first"] = dWorst;
        _roState.counters["within_1_2"] = dWorst <= 1.2 ? 1 : 0;
    }
    Log_fnEnd();
}
BENCHMARK(BM_CareerFiveYears)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
