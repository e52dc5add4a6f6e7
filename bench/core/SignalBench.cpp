// Firing a signal with one and with ten connected slots. Firing must allocate nothing: every
// allocation of this program is counted, and a firing that allocates fails the benchmark.
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "support/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct SAnswer
{
    int m_iValue = 1;
    int m_fn_iAnswer(int _iDay) { return m_iValue + _iDay; }
};

} // namespace

static void BM_FireSignal(benchmark::State& _roState)
{
    const int iNumSlots = static_cast<int>(_roState.range(0));
    Reg_CEvent<int(int)> oSignal;
    auto aoAnswers = std::make_unique<SAnswer[]>(iNumSlots);
    auto aoSlots = std::make_unique<Reg_CSlot<int(int)>[]>(iNumSlots);
    for (int i = 0; i < iNumSlots; ++i)
    {
        aoSlots[i].m_fn_vSetDelegate(&aoAnswers[i], &SAnswer::m_fn_iAnswer);
        Reg_fnConnect(&oSignal, &aoSlots[i]);
    }

    const long lBefore = g_lAllocations.load();
    int iDay = 0;
    for (auto _ : _roState)
        benchmark::DoNotOptimize(RegFire1(&oSignal, ++iDay));
    const long lDuring = g_lAllocations.load() - lBefore;
    _roState.counters["allocations"] = static_cast<double>(lDuring);
    if (lDuring != 0)
        _roState.SkipWithError("firing allocated memory");
}
BENCHMARK(BM_FireSignal)->Arg(1)->Arg(10);
