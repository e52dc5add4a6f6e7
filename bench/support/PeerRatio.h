// Benchmarks measured against a peer doing the same work in the same run: each iteration runs
// both, alternating which goes first. Single-threaded work is timed in the thread's CPU time
// (user and system), which other programs on a busy machine do not inflate; work that hands
// part of itself to other threads is timed on the wall clock, the time its caller waits, since
// the thread's CPU time would leave the other threads' part out. The benchmark's time is the
// work's; the counters give the peer's mean time, the ratio of the two totals (work over peer:
// below 1.0 the work is the faster) and, as cpu_ratio, the same ratio in the CPU time of all
// the process's threads: what the work costs the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

enum Bench_EClock
{
    Bench_eClock_ThreadCpu,
    Bench_eClock_Wall,
};

// Register the benchmark with ->UseManualTime().
template <class TWork, class TPeer>
void Bench_fnVersusPeer(benchmark::State& _roState, TWork&& _fnWork, TPeer&& _fnPeer,
                        Bench_EClock _eClock = Bench_eClock_ThreadCpu)
{
    const clockid_t iClock = _eClock == Bench_eClock_Wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID;
    const auto fnNow = [](clockid_t _iClock) {
        timespec oTime{};
        clock_gettime(_iClock, &oTime);
        return static_cast<double>(oTime.tv_sec) + 1e-9 * static_cast<double>(oTime.tv_nsec);
    };
    double dWork = 0.0;
    double dPeer = 0.0;
    double dWorkCpu = 0.0;
    double dPeerCpu = 0.0;
    bool bWorkFirst = true;
    for (auto _ : _roState)
    {
        // The step's time on the chosen clock; its process CPU time is added to _rdCpu.
        const auto fnTime = [&](auto&& _fnStep, double& _rdCpu) {
            const double dCpuStart = fnNow(CLOCK_PROCESS_CPUTIME_ID);
            const double dStart = fnNow(iClock);
            _fnStep();
            const double dTime = fnNow(iClock) - dStart;
            _rdCpu += fnNow(CLOCK_PROCESS_CPUTIME_ID) - dCpuStart;
            return dTime;
        };
        double dThisWork = 0.0;
        if (bWorkFirst)
        {
            dThisWork = fnTime(_fnWork, dWorkCpu);
            dPeer += fnTime(_fnPeer, dPeerCpu);
        }
        else
        {
            dPeer += fnTime(_fnPeer, dPeerCpu);
            dThisWork = fnTime(_fnWork, dWorkCpu);
        }
        bWorkFirst = !bWorkFirst;
        dWork += dThisWork;
        _roState.SetIterationTime(dThisWork);
    }
    if (_roState.iterations() == 0 || dPeer <= 0.0 || dPeerCpu <= 0.0)
        return;
    _roState.counters["peer_ms"] = 1000.0 * dPeer / static_cast<double>(_roState.iterations());
    _roState.counters["ratio"] = dWork / dPeer;
    _roState.counters["cpu_ratio"] = dWorkCpu / dPeerCpu;
}
