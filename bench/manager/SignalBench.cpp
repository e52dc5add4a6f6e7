// What a rule pays to ask for a rider's characteristic through the global signal
// GetCyclistCarac rather than calling the service that answers it, in the same run.
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "rules/ManagerSignals.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

constexpr int g_iNumCharacteristics = 12;
constexpr int g_iNumCyclists = 1024;

// An answer of the size of the real one: a characteristic read from a rider's row.
class CCharacteristics
{
public:
    CCharacteristics() : m_aoRows(g_iNumCyclists)
    {
        for (int c = 0; c < g_iNumCyclists; ++c)
            for (int i = 0; i < g_iNumCharacteristics; ++i)
                m_aoRows[c][i] = static_cast<float>((c * 7 + i * 13) % 100);
        m_oSlot.m_fn_vSetDelegate(this, &CCharacteristics::m_fn_fGetCyclistCarac);
        Reg_fnConnect(GetCyclistCarac(), &m_oSlot);
    }

    float m_fn_fGetCyclistCarac(int _iIndex, int _iCyclist)
    {
        if (_iIndex < 0 || _iIndex >= g_iNumCharacteristics || _iCyclist < 0 || _iCyclist >= g_iNumCyclists)
            return 0.0f;
        return m_aoRows[_iCyclist][_iIndex];
    }

private:
    std::vector<std::array<float, g_iNumCharacteristics>> m_aoRows;
    Reg_CSlot<float(int, int)> m_oSlot;
};

} // namespace

static void BM_GetCyclistCaracBySignal(benchmark::State& _roState)
{
    CCharacteristics oAnswer;
    int iCyclist = 0;
    for (auto _ : _roState)
    {
        iCyclist = (iCyclist + 1) & (g_iNumCyclists - 1);
        benchmark::DoNotOptimize(RegFire2(GetCyclistCarac(), iCyclist % g_iNumCharacteristics, iCyclist));
    }
}
BENCHMARK(BM_GetCyclistCaracBySignal);

static void BM_GetCyclistCaracByCall(benchmark::State& _roState)
{
    CCharacteristics oAnswer;
    // Through a pointer the compiler cannot see through, as a rule holding the service would.
    CCharacteristics* volatile poAnswer = &oAnswer;
    int iCyclist = 0;
    for (auto _ : _roState)
    {
        iCyclist = (iCyclist + 1) & (g_iNumCyclists - 1);
        benchmark::DoNotOptimize(poAnswer->m_fn_fGetCyclistCarac(iCyclist % g_iNumCharacteristics, iCyclist));
    }
}
BENCHMARK(BM_GetCyclistCaracByCall);
