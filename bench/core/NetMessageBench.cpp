// Tagged values and messages on their hot paths: copies between slots (numbers never touch the
// string pool, strings reuse released slots) and the wire form written and read in place.
#include "core/value/NetMessage.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_ArgumentCopyInteger(benchmark::State& _roState)
{
    Net_CArgument oSource;
    oSource.Set_i32Value(42);
    Net_CArgument oTarget;
    for (auto _ : _roState)
    {
        oTarget = oSource;
        benchmark::DoNotOptimize(oTarget.m_i32Value);
    }
}
BENCHMARK(BM_ArgumentCopyInteger);

static void BM_ArgumentCopyString(benchmark::State& _roState)
{
    Net_CArgument oSource;
    oSource.Set_szValue("Tour de Vazuvav, stage 12");
    Net_CArgument oTarget;
    for (auto _ : _roState)
    {
        // The target gives its slot back and takes it again: no allocation once warm.
        oTarget = oSource;
        benchmark::DoNotOptimize(oTarget.m_i32Value);
    }
}
BENCHMARK(BM_ArgumentCopyString);

static void fnFillMessage(Net_CMessage& _roMessage)
{
    _roMessage.m_fn_vAddString("Database_Delta");
    for (int i = 0; i < 10; ++i)
    {
        _roMessage.m_fn_vAddInt(i * 1000);
        _roMessage.m_fn_vAddFloat(static_cast<float>(i) * 0.5f);
        _roMessage.m_fn_vAddString("DYN_cyclist.gene_i_stamina");
    }
}

static void BM_MessageWrite(benchmark::State& _roState)
{
    Net_CMessage oMessage;
    fnFillMessage(oMessage);
    std::vector<std::uint8_t> aucBuffer(NET_MSGSIZEMAX);
    for (auto _ : _roState)
        benchmark::DoNotOptimize(oMessage.m_fn_iWrite(aucBuffer.data(), NET_MSGSIZEMAX));
}
BENCHMARK(BM_MessageWrite);

static void BM_MessageRead(benchmark::State& _roState)
{
    Net_CMessage oMessage;
    fnFillMessage(oMessage);
    std::vector<std::uint8_t> aucBuffer(NET_MSGSIZEMAX);
    const int iLength = oMessage.m_fn_iWrite(aucBuffer.data(), NET_MSGSIZEMAX);
    Net_CMessage oRead;
    for (auto _ : _roState)
        benchmark::DoNotOptimize(oRead.m_fn_bRead(aucBuffer.data(), static_cast<unsigned>(iLength)));
}
BENCHMARK(BM_MessageRead);
