// The script compiler's speed on a generated 20,000-line project (lines per second), and the
// speed of compiled scripts against Lua 5.4 on the same small programs: a loop, recursion and
// string building. Lua runs as the lua5.4 process, timing its own work; the ratio counter says
// how many times longer our machine takes than Lua for one call.
#include "core/basic/Format.h"
#include "core/value/NetArgument.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

// A project of about _iLines lines: structures, classes, loops, calls and string work, with
// every function called from the one before it so that nothing is trivially dead.
std::string fnGenerateProject(int _iLines, int* _piLineCount)
{
    std::string strSource = "typedef struct Vec { f32x x; f32x y; i32x tags[4]; };\n"
                            "class Rider { var i32x id; var szx name; var f32x speed; var Rider next; };\n"
                            "var Vec g_origin;\n"
                            "func i32x f0(i32x a) { return a; }\n";
    int iLines = 4;
    for (int i = 1; iLines < _iLines; ++i)
    {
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
        iLines += 24;
    }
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
        VM_CMemory oProgram(&oOwner, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
        const VM_ECompileStatus eStatus = VM_CScriptCompiler::s_fn_eCompileText(&oOwner, oSettings, &oProgram, "generated.cnd", strSource);
        if (eStatus != VM_eCompile_Ok)
        {
            _roState.SkipWithError(VM_CScriptCompiler::s_fn_roGetLastError().m_fn_strFormat().c_str());
            break;
        }
        benchmark::DoNotOptimize(oProgram.GetTopOpcodePointer());
    }
    _roState.counters["lines"] = iLines;
    _roState.counters["lines/s"] = benchmark::Counter(static_cast<double>(iLines) * static_cast<double>(_roState.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileProject)->Unit(benchmark::kMillisecond);

// ---- Our machine against Lua 5.4 ----------------------------------------------------------

struct SProgram
{
    const char* m_szName;
    int m_iArgument;
    const char* m_szScript; // ours: an exported function of m_szName's name taking n
    const char* m_szLua;    // Lua: a local function of the same name
};

const SProgram g_aoPrograms[] = {
    {"loop", 50000,
     "export func i32x loop(i32x n) { var i32x i, s; i = 0; s = 0; while (i < n) { s = s + i; i = i + 1; } return s; }",
     "local function loop(n) local i, s = 0, 0 while i < n do s = s + i; i = i + 1 end return s end"},
    {"fib", 20,
     "export func i32x fib(i32x n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end"},
    {"build", 2000,
     "export func i32x build(i32x n) { var szx s; var i32x i; s = \"\"; i = 0; while (i < n) { s = s + \"x\"; i = i + 1; } return i; }",
     "local function build(n) local s, i = \"\", 0 while i < n do s = s .. \"x\"; i = i + 1 end return i end"},
};

// Seconds one call takes in Lua 5.4 (measured once per program), or 0 when lua5.4 is missing.
double fnLuaSecondsPerCall(const SProgram& _roProgram)
{
    static std::map<std::string, double> s_oMeasured;
    const auto oFound = s_oMeasured.find(_roProgram.m_szName);
    if (oFound != s_oMeasured.end())
        return oFound->second;
    const std::string strScript = Basic_fnFormatStd(
        "%s\nlocal calls = 0\nlocal start = os.clock()\nrepeat %s(%d); calls = calls + 1 until os.clock() - start > 0.5\n"
        "print(string.format('%%.12f', (os.clock() - start) / calls))\n",
        _roProgram.m_szLua, _roProgram.m_szName, _roProgram.m_iArgument);
    const std::string strPath = Basic_fnFormatStd("bench_%s.lua", _roProgram.m_szName);
    std::ofstream(strPath) << strScript;
    double dSeconds = 0.0;
    if (FILE* pPipe = popen(("lua5.4 " + strPath + " 2>/dev/null").c_str(), "r"))
    {
        if (std::fscanf(pPipe, "%lf", &dSeconds) != 1)
            dSeconds = 0.0;
        pclose(pPipe);
    }
    std::remove(strPath.c_str());
    s_oMeasured[_roProgram.m_szName] = dSeconds;
    return dSeconds;
}

void BM_ScriptAgainstLua(benchmark::State& _roState, const SProgram& _roProgram)
{
    VM_CParser oOwner;
    VM_SCompileSettings oSettings;
    oSettings.m_uiCodeSize = 0x1000;
    VM_CMemory oGenerated(&oOwner, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
    if (VM_CScriptCompiler::s_fn_eCompileText(&oOwner, oSettings, &oGenerated, "bench.cn", _roProgram.m_szScript) != VM_eCompile_Ok ||
        oGenerated.Save("bench.cxe", 0) != 0)
    {
        _roState.SkipWithError("the program does not compile");
        return;
    }
    VM_CParser oParser;
    oParser.Init({}, "bench.cn", "bench.cxe", oSettings.m_uiCodeSize, oSettings.m_uiHeapSize, 4096, 0, 0, 0, 0, 0, nullptr);
    Net_CArgument oArgument;
    oArgument.Set_i32Value(_roProgram.m_iArgument);
    Net_CArgument oResult;

    const auto oStart = std::chrono::steady_clock::now();
    for (auto _ : _roState)
    {
        oParser.CallFunction(_roProgram.m_szName, 1, &oArgument, &oResult);
        benchmark::DoNotOptimize(oResult.m_i32Value);
    }
    const double dOurs = std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count() /
                         static_cast<double>(std::max<benchmark::IterationCount>(_roState.iterations(), 1));
    const double dLua = fnLuaSecondsPerCall(_roProgram);
    _roState.counters["lua_us"] = dLua * 1e6;
    // How many times Lua's time one call takes here (0 when Lua could not be run).
    _roState.counters["x_lua"] = dLua > 0.0 ? dOurs / dLua : 0.0;
    std::remove("bench.cxe");
}

BENCHMARK_CAPTURE(BM_ScriptAgainstLua, loop, g_aoPrograms[0])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScriptAgainstLua, fib, g_aoPrograms[1])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScriptAgainstLua, build, g_aoPrograms[2])->Unit(benchmark::kMicrosecond);

} // namespace
