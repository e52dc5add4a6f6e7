// The hot tools: packing an in-race record, the free-id search of a busy pool, and drawing.
#include "core/tools/BitData.h"
#include "core/tools/IndexSet.h"
#include "core/tools/Random.h"

#include <benchmark/benchmark.h>

// The tools run without a memory block here (their report of it goes to a log not started).

// One record per rider of a 200-rider peloton: position, speed, a state and a flag.
static void BM_BitDataRecordRoundTrip(benchmark::State& _roState)
{
    CBitData oData(nullptr, 4, 4096);
    oData.m_fn_vSetDataType(0, 1, 17, 6, 0);
    oData.m_fn_vSetDataType(1, 0, 7, 4, 0);
    oData.m_fn_vSetDataType(2, 0, 5, 0, 0);
    oData.m_fn_vSetDataType(3, 0, 1, 0, 0);
    for (auto _ : _roState)
    {
        oData.m_fn_vClear();
        for (int i = 0; i < 200; ++i)
        {
            oData.m_fn_vWriteFloat(1234.5f + i, 0);
            oData.m_fn_vWriteFloat(12.75f, 1);
            oData.m_fn_vWriteInt(i & 31, 2);
            oData.m_fn_vWriteInt(i & 1, 3);
        }
        oData.m_fn_vResetCounter();
        float fSum = 0.0f;
        for (int i = 0; i < 200; ++i)
        {
            fSum += oData.m_fn_fReadFloat(0) + oData.m_fn_fReadFloat(1);
            fSum += static_cast<float>(oData.m_fn_iReadInt(2) + oData.m_fn_iReadInt(3));
        }
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_BitDataRecordRoundTrip);

// A pool of 512 sprites, all taken but the last id, which is released and taken again.
static void BM_IndexSetFreeIdInABusyPool(benchmark::State& _roState)
{
    Basic_CIndexSet oSet(nullptr, 511);
    for (int i = 0; i < 511; ++i)
        oSet.m_fn_vTakeIndex(i);
    for (auto _ : _roState)
    {
        const int iId = oSet.m_fn_iGetFreeIndex();
        oSet.m_fn_vTakeIndex(iId);
        oSet.m_fn_vReleaseIndex(iId);
        benchmark::DoNotOptimize(iId);
    }
}
BENCHMARK(BM_IndexSetFreeIdInABusyPool);

static void BM_RandomUniqueIntRange(benchmark::State& _roState)
{
    CRandomUnique oRandom(1);
    for (auto _ : _roState)
        benchmark::DoNotOptimize(oRandom.m_fn_iGetIntRange(0, 100));
}
BENCHMARK(BM_RandomUniqueIntRange);
