// Benchmarks measured against a peer doing the same work in the same run: each iteration runs
// both, alternating which goes first. Both are timed in the thread's CPU time (user and system),
// which other programs on a busy machine do not inflate. The benchmark's time is the work's;
// the counters give the peer's mean time and the ratio of the two totals (work over peer:
// below 1.0 the work is the faster).
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

// Register the benchmark with ->UseManualTime().
template <class TWork, class TPeer>
void Bench_fnVersusPeer(benchmark::State& _roState, TWork&& _fnWork, TPeer&& _fnPeer)
{
    double dWork = 0.0;
    double dPeer = 0.0;
    bool bWorkFirst = true;
    for (auto _ : _roState)
    {
        const auto fnTime = [](auto&& _fnStep) {
            const auto fnNow = [] {
                timespec oTime{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &oTime);
                return static_cast<double>(oTime.tv_sec) + 1e-9 * static_cast<double>(oTime.tv_nsec);
            };
            const double dStart = fnNow();
            _fnStep();
            return fnNow() - dStart;
        };
        double dThisWork = 0.0;
        if (bWorkFirst)
        {
            dThisWork = fnTime(_fnWork);
            dPeer += fnTime(_fnPeer);
        }
        else
        {
            dPeer += fnTime(_fnPeer);
            dThisWork = fnTime(_fnWork);
        }
        bWorkFirst = !bWorkFirst;
        dWork += dThisWork;
        _roState.SetIterationTime(dThisWork);
    }
    if (_roState.iterations() == 0 || dPeer <= 0.0)
        return;
    _roState.counters["peer_ms"] = 1000.0 * dPeer / static_cast<double>(_roState.iterations());
    _roState.counters["ratio"] = dWork / dPeer;
}
