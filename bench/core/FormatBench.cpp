// The ring formatter against the growing formatter and a plain snprintf.
#include "core/basic/Format.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// Every benchmark here formats the same text from the same kinds of argument, so their times
// compare directly, and the rising integer makes the text differ from one pass to the next.
static void BM_FormatRing(benchmark::State& _roState)
{
    int i = 0;
    for (auto _ : _roState)
        benchmark::DoNotOptimize(Basic_fnFormat("rider %d of team %s at %.2f km", ++i, "Azur", 12.5));
}
BENCHMARK(BM_FormatRing);

static void BM_FormatGrowing(benchmark::State& _roState)
{
    int i = 0;
    // Kept outside the loop, so every pass writes to the same string.
    std::string strText;
    for (auto _ : _roState)
    {
        Basic_fnFormatToString(&strText, "rider %d of team %s at %.2f km", ++i, "Azur", 12.5);
        benchmark::DoNotOptimize(strText.data());
    }
}
BENCHMARK(BM_FormatGrowing);

static void BM_SnprintfBaseline(benchmark::State& _roState)
{
    int i = 0;
    char szText[256];
    for (auto _ : _roState)
    {
        std::snprintf(szText, sizeof szText, "rider %d of team %s at %.2f km", ++i, "Azur", 12.5);
        benchmark::DoNotOptimize(szText);
    }
}
BENCHMARK(BM_SnprintfBaseline);
