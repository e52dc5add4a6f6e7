// The script compiler's speed on a generated 20,000-line project (lines per second). The
// compiled scripts' speed against Lua 5.4 is measured by LuaBench.cpp.
#include "core/basic/Format.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A project of about _iLines lines: structures, classes, loops, calls and string work, with
// every function called from the one before it so that nothing is trivially dead.
std::string fnGenerateProject(int _iLines, int* _piLineCount)
{
    // Shared declarations plus f0, which calls nothing and so ends the chain of calls: f1 calls
    // f0, f2 calls f1 and so on.
    std::string strSource = "typedef struct Vec { f32x x; f32x y; i32x tags[4]; };\n"
                            "class Rider { var i32x id; var szx name; var f32x speed; var Rider next; };\n"
                            "var Vec g_origin;\n"
                            "func i32x f0(i32x a) { return a; }\n";
    // The four lines just written. This count is kept by hand and has to change along with the
    // text.
    int iLines = 4;
    for (int i = 1; iLines < _iLines; ++i)
    {
        // The five numbers fill the comment, the function's name, the factor, the string literal
        // and the callee, in that order. The doubled percent sign comes out as the script's modulo
        // operator.
        strSource += Basic_fnFormatStd(
            "// Function %d: a little of everything the game's scripts do.\n"
            "func i32x f%d(i32x a)\n"
            "{\n"
            "    var i32x i, total;\n"
            "    var Vec v;\n"
            "    var Rider r;\n"
            "    var szx label;\n"
            "    r = new Rider;\n"
            "    r.id = a * %d;\n"
            "    r.name = \"rider \" + \"%d\";\n"
            "    v.x = 1.5 * a;\n"
            "    v.tags[2] = a %% 7;\n"
            "    i = 0;\n"
            "    total = 0;\n"
            "    while (i < a)\n"
            "    {\n"
            "        if ((i & 1) == 0 && i != 3) total = total + i * 2; else total = total - 1;\n"
            "        i = i + 1;\n"
            "    }\n"
            "    label = r.name;\n"
            "    if (label == \"none\") return 0;\n"
            "    delete r;\n"
            "    return total + f%d(a - 1) + v.tags[2];\n"
            "}\n",
            i, i, i, i, i - 1);
        // Has to equal the number of lines in the template above. Whole functions are added, so
        // the total overshoots: 834 of them bring it to 20,020, and main makes 20,021.
        iLines += 24;
    }
    // Calls none of the functions, since the text is only compiled here and not run.
    strSource += "export func i32x main() { return 0; }\n";
    *_piLineCount = iLines + 1;
    return strSource;
}

void BM_CompileProject(benchmark::State& _roState)
{
    int iLines = 0;
    const std::string strSource = fnGenerateProject(20000, &iLines);
    VM_CParser oOwner;
    VM_SCompileSettings oSettings;
    for (auto _ : _roState)
    {
        // New program memory for each compile, so none starts on top of an earlier result. Setting
        // it up and freeing it count towards the time.
        VM_CMemory oProgram(&oOwner, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
        const VM_ECompileStatus eStatus = VM_CScriptCompiler::s_fn_eCompileText(&oOwner, oSettings, &oProgram, "generated.cnd", strSource);
        if (eStatus != VM_eCompile_Ok)
        {
            // After an error is reported the loop has to be left at once, hence the break.
            _roState.SkipWithError(VM_CScriptCompiler::s_fn_roGetLastError().m_fn_strFormat().c_str());
            break;
        }
        benchmark::DoNotOptimize(oProgram.GetTopOpcodePointer());
    }
    _roState.counters["lines"] = iLines;
    // Total lines over all iterations, which the library divides by the elapsed time.
    _roState.counters["lines/s"] = benchmark::Counter(static_cast<double>(iLines) * static_cast<double>(_roState.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileProject)->Unit(benchmark::kMillisecond);

} // namespace
