// Speed of a native call as the machine makes it: the callback found in its library's table,
// its arguments read through the one argument reader, its result written.
#include "core/value/NetArgument.h"
#include "script/lib/NativeSupport.h"
#include "script/lib/StandardLibrary.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Calls the standard native _szName with _aoArgs as often as the benchmark asks.
void fnCallNative(benchmark::State& _roState, const char* _szName, std::vector<Net_CArgument> _aoArgs)
{
    VM_CStandardLibrary oLibrary(nullptr);
    const VM_SNative& roNative = *VM_fnFindNative(VM_CStandardLibrary::s_fn_aoGetNatives(), _szName);
    Net_CArgument oResult;
    for (auto _ : _roState)
    {
        VM_fnCallNative(roNative, &oLibrary, nullptr, static_cast<unsigned>(_aoArgs.size()), _aoArgs.data(), &oResult);
        benchmark::DoNotOptimize(oResult.m_i32Value);
    }
    _roState.SetItemsProcessed(_roState.iterations());
}

// Two integers read, an integer written.
void BM_NativeIntegers(benchmark::State& _roState)
{
    fnCallNative(_roState, "imax", {Net_fnInt(3), Net_fnInt(5)});
}
BENCHMARK(BM_NativeIntegers);

// Two texts read, an integer written.
void BM_NativeTexts(benchmark::State& _roState)
{
    fnCallNative(_roState, "strcmp", {Net_fnText("Merckx"), Net_fnText("Hinault")});
}
BENCHMARK(BM_NativeTexts);

} // namespace
