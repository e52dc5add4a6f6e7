// Firing a signal with one and with ten connected slots. Firing must allocate nothing: every
// allocation of this program is counted, and a firing that allocates fails the benchmark.
#include "core/signal/Event.h"
#include "core/signal/Slot.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<long> g_lAllocations{0};

struct SAnswer
{
    int m_iValue = 1;
    int m_fn_iAnswer(int _iDay) { return m_iValue + _iDay; }
};

} // namespace

// Kept out of line: inlined, the compiler would take these frees for a mismatch with new.
__attribute__((noinline)) void* operator new(std::size_t _uiSize)
{
    ++g_lAllocations;
    void* p_vData = std::malloc(_uiSize != 0 ? _uiSize : 1);
    if (p_vData == nullptr)
        std::abort();
    return p_vData;
}

__attribute__((noinline)) void operator delete(void* _p_vData) noexcept
{
    std::free(_p_vData);
}

__attribute__((noinline)) void operator delete(void* _p_vData, std::size_t) noexcept
{
    std::free(_p_vData);
}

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
