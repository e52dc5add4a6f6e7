// The script compiler on projects of many distinct string literals (the texts of menus and
// messages): the time must grow in proportion to their number. Google Benchmark fits the
// complexity over 5,000 to 80,000 literals; 40,000 are the goal's size (under a second).
#include "core/basic/Format.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A project of _iLiterals distinct literals, 100 to a function.
std::string fnProjectOfLiterals(int _iLiterals)
{
    std::string strSource = "var szx g_text;\n";
    for (int i = 0; i < _iLiterals; ++i)
    {
        if (i % 100 == 0)
            strSource += Basic_fnFormatStd("%sfunc void texts%d()\n{\n", i > 0 ? "}\n" : "", i / 100);
        strSource += Basic_fnFormatStd("    g_text = \"message number %d of the game\";\n", i);
    }
    strSource += "}\nexport func i32x main() { return 0; }\n";
    return strSource;
}

void BM_CompileDistinctStringLiterals(benchmark::State& _roState)
{
    const int iLiterals = static_cast<int>(_roState.range(0));
    const std::string strSource = fnProjectOfLiterals(iLiterals);
    VM_CParser oOwner;
    VM_SCompileSettings oSettings;
    for (auto _ : _roState)
    {
        VM_CMemory oProgram(&oOwner, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
        if (VM_CScriptCompiler::s_fn_eCompileText(&oOwner, oSettings, &oProgram, "literals.cnd", strSource) != VM_eCompile_Ok)
        {
            _roState.SkipWithError(VM_CScriptCompiler::s_fn_roGetLastError().m_fn_strFormat().c_str());
            break;
        }
    }
    _roState.SetComplexityN(iLiterals);
    _roState.counters["literals"] = iLiterals;
}
BENCHMARK(BM_CompileDistinctStringLiterals)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
