// The script machine against Lua 5.4 on the same six programs, run in this process: recursive
// calls, a sieve over arrays held in objects, an integer mixing loop, float arithmetic, text
// built and cut with the standard natives, and a heap sort in a global array. Each script has
// a Lua twin doing the same work as a Lua programmer would write it (numeric for loops); both
// must give the same answer. After the runs, the median time of each script is divided by its
// twin's: "ratio 0.80" means the script machine takes 80 % of Lua's time.
#include "core/basic/Assert.h"
#include "core/value/NetArgument.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/lib/StandardLibrary.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The name ties a row together: it is looked up as the script's exported function and as the Lua
// global, and it forms the benchmark names and the name of the compiled file. Renaming a row
// therefore means renaming the function in both of its texts.
struct SWorkload
{
    const char* m_szName;
    // Reaches both sides as one integer argument. Its meaning depends on the program: fib(24)
    // gives 46368, while 100 for the sieve means 100 blocks of 1000 flags, so the numbers below
    // 100000.
    int m_iArgument;
    const char* m_szScript; // exports a function of m_szName's name taking the argument
    const char* m_szLua;    // defines a global function of that name
};

// The benchmarks keep pointers to these rows, so the table must outlive the runs. The integer
// programs stay within 32 bits, which lets them agree with Lua's 64-bit integers: in mix, h is at
// most 1000002, so h * 31 is about 31 million. The heapsort argument may not exceed the 1000
// elements of g_data. Its twin counts from 1, so g_data[n / 2] and data[n // 2 + 1] are the same
// place in the sorted order.
const SWorkload g_aoWorkloads[] = {
    {"fib", 24, R"(
export func i32x fib(i32x n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
)",
     R"(
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
_G.fib = fib
)"},

    {"sieve", 100, R"(
class Block { var i32x flags[]; };
export func i32x sieve(i32x blocks)
{
    var Block b[];
    var i32x i, j, n, count;
    b = new Block[blocks];
    i = 0;
    while (i < blocks) { b[i] = new Block; b[i].flags = new i32x[1000]; i = i + 1; }
    n = blocks * 1000;
    i = 2;
    while (i * i < n)
    {
        if (b[i / 1000].flags[i % 1000] == 0)
        {
            j = i * i;
            while (j < n) { b[j / 1000].flags[j % 1000] = 1; j = j + i; }
        }
        i = i + 1;
    }
    count = 0;
    i = 2;
    while (i < n) { if (b[i / 1000].flags[i % 1000] == 0) count = count + 1; i = i + 1; }
    i = 0;
    while (i < blocks) { delete b[i].flags; delete b[i]; i = i + 1; }
    delete b;
    return count;
}
)",
     R"(
function sieve(blocks)
  local b = {}
  for i = 1, blocks do
    local flags = {}
    for k = 1, 1000 do flags[k] = false end
    b[i] = { flags = flags }
  end
  local n = blocks * 1000
  local i = 2
  while i * i < n do
    if not b[i // 1000 + 1].flags[i % 1000 + 1] then
      for j = i * i, n - 1, i do b[j // 1000 + 1].flags[j % 1000 + 1] = true end
    end
    i = i + 1
  end
  local count = 0
  for k = 2, n - 1 do
    if not b[k // 1000 + 1].flags[k % 1000 + 1] then count = count + 1 end
  end
  return count
end
)"},

    {"mix", 300000, R"(
export func i32x mix(i32x n)
{
    var i32x i, h;
    h = 17;
    i = 0;
    while (i < n) { h = (h * 31 + (i ^ (h & 1023))) % 1000003; i = i + 1; }
    return h;
}
)",
     R"(
function mix(n)
  local h = 17
  for i = 0, n - 1 do h = (h * 31 + (i ~ (h & 1023))) % 1000003 end
  return h
end
)"},

    {"float", 300000, R"(
export func f32x float(i32x n)
{
    var f32x x, s;
    var i32x i;
    x = 0.0;
    s = 0.0;
    i = 0;
    while (i < n) { s = s * 0.75 + (x * x * 0.5 + x * 1.25 - 3.0) / (1.0 + x); x = x * 0.9999 + 0.001; i = i + 1; }
    return s;
}
)",
     R"(
function float(n)
  local x, s = 0.0, 0.0
  for i = 1, n do
    s = s * 0.75 + (x * x * 0.5 + x * 1.25 - 3.0) / (1.0 + x)
    x = x * 0.9999 + 0.001
  end
  return s
end
)"},

    {"text", 2000, R"(
extern func i32x strlen(szx text);
extern func szx substring(szx text, i32x start, i32x count);
extern func szx itoa(i32x value);
export func i32x text(i32x n)
{
    var szx line, piece;
    var i32x i, j, length, total;
    total = 0;
    i = 0;
    while (i < n)
    {
        line = "rider " + itoa(i) + " of team " + itoa(i % 20) + ", time " + itoa(i * 37);
        length = strlen(line);
        j = 0;
        while (j < length) { piece = substring(line, j, 4); total = total + strlen(piece); j = j + 4; }
        i = i + 1;
    }
    return total;
}
)",
     R"(
function text(n)
  local total = 0
  for i = 0, n - 1 do
    local line = "rider " .. tostring(i) .. " of team " .. tostring(i % 20) .. ", time " .. tostring(i * 37)
    for j = 1, #line, 4 do
      local piece = string.sub(line, j, j + 3)
      total = total + #piece
    end
  end
  return total
end
)"},

    {"heapsort", 1000, R"(
var i32x g_data[1000];
func void siftDown(i32x start, i32x end)
{
    var i32x root, child, swap, t;
    root = start;
    while (root * 2 + 1 <= end)
    {
        child = root * 2 + 1;
        swap = root;
        if (g_data[swap] < g_data[child]) swap = child;
        if (child + 1 <= end) { if (g_data[swap] < g_data[child + 1]) swap = child + 1; }
        if (swap == root) return;
        t = g_data[root];
        g_data[root] = g_data[swap];
        g_data[swap] = t;
        root = swap;
    }
}
export func i32x heapsort(i32x n)
{
    var i32x i, seed, last, t, check;
    seed = 12345;
    i = 0;
    while (i < n) { seed = (seed * 75 + 74) % 65537; g_data[i] = seed; i = i + 1; }
    i = (n - 2) / 2;
    while (i >= 0) { siftDown(i, n - 1); i = i - 1; }
    last = n - 1;
    while (last > 0) { t = g_data[last]; g_data[last] = g_data[0]; g_data[0] = t; last = last - 1; siftDown(0, last); }
    check = 0;
    i = 1;
    while (i < n) { if (g_data[i - 1] > g_data[i]) check = check + 1; i = i + 1; }
    return check + g_data[n / 2];
}
)",
     R"(
local data = {}
local function siftDown(start, last)
  local root = start
  while root * 2 <= last do
    local child = root * 2
    local swap = root
    if data[swap] < data[child] then swap = child end
    if child + 1 <= last and data[swap] < data[child + 1] then swap = child + 1 end
    if swap == root then return end
    data[root], data[swap] = data[swap], data[root]
    root = swap
  end
end
function heapsort(n)
  local seed = 12345
  for i = 1, n do seed = (seed * 75 + 74) % 65537; data[i] = seed end
  for i = n // 2, 1, -1 do siftDown(i, n) end
  for last = n, 2, -1 do
    data[1], data[last] = data[last], data[1]
    siftDown(1, last - 1)
  end
  local check = 0
  for i = 2, n do if data[i - 1] > data[i] then check = check + 1 end end
  return check + data[n // 2 + 1]
end
)"},
};

// The answers, as numbers: both sides must agree.
double fnNumber(const Net_CArgument& _roValue)
{
    // The type tag decides which field is read; a result of another type than f32t goes through
    // the integer field.
    return _roValue.GetType() == f32t ? static_cast<double>(_roValue.m_f32Value) : static_cast<double>(_roValue.m_i32Value);
}

// The allowed gap grows with Lua's answer but never falls below 0.001: for an answer of 0.5 it is
// 0.001, for 2000 it is 2. A NaN on either side makes the comparison false and counts as a
// disagreement.
bool fnSameAnswer(double _dScript, double _dLua)
{
    // The scripts' floats have 32 bits, Lua's 64.
    return std::fabs(_dScript - _dLua) <= 1e-3 * std::max(1.0, std::fabs(_dLua));
}

// A script program compiled as the game compiles it, with the standard natives linked.
class CScriptProgram
{
public:
    // Compiles into a temporary memory, saves that to a file and loads the file into a fresh
    // parser, so the measured program has gone through saving and loading. On failure the
    // constructor returns early and m_poParser stays null, which callers detect through
    // m_fn_poGetMemory.
    explicit CScriptProgram(const SWorkload& _roWorkload)
    {
        // Serves the compilation only. It is declared before oGenerated, which is given its
        // address, and is therefore destroyed after it.
        VM_CParser oOwner;
        VM_SCompileSettings oSettings;
        // The same two sizes go to the compiler's memory and to Init below; change them here and
        // both sides follow.
        oSettings.m_uiCodeSize = 0x4000;
        oSettings.m_uiHeapSize = 0x1000;
        const std::string strFile = std::string("bench_") + _roWorkload.m_szName + ".cxe";
        VM_CMemory oGenerated(&oOwner, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
        // The order of the two tests matters: Save is reached only when the compilation succeeded,
        // so a failed compilation leaves no new file behind.
        if (VM_CScriptCompiler::s_fn_eCompileText(&oOwner, oSettings, &oGenerated, "bench.cn", _roWorkload.m_szScript) !=
                VM_eCompile_Ok ||
            oGenerated.Save(strFile.c_str(), 0) != 0)
        {
            m_strError = VM_CScriptCompiler::s_fn_roGetLastError().m_fn_strFormat();
            return;
        }
        // Created only after the file has been written, so a non-null parser also tells that
        // compiling and saving worked.
        m_poParser = std::make_unique<VM_CParser>();
        m_poParser->Init({}, "bench.cn", strFile.c_str(), oSettings.m_uiCodeSize, oSettings.m_uiHeapSize, 4096, 0, 0, 0, 0,
                         0, nullptr);
        // The file is only a bridge between compiler and parser and is deleted as soon as Init
        // returns. The Script and Reference runs of a program use the same file name one after the
        // other.
        std::remove(strFile.c_str());
        m_poLibrary = std::make_unique<VM_CStandardLibrary>(m_poParser.get());
    }

    const std::string& m_fn_strGetError() const { return m_strError; }
    // Null means that the program was not compiled or saved; test this before calling m_fn_dCall,
    // which uses the parser without a check.
    VM_CMemory* m_fn_poGetMemory() const { return m_poParser != nullptr ? m_poParser->GetMemory() : nullptr; }

    // The raw result stays in the caller's _roResult, which the caller must reset before using it
    // again; the number returned is only a reading of it.
    double m_fn_dCall(const SWorkload& _roWorkload, Net_CArgument& _roResult)
    {
        const Net_CArgument oArgument = Net_fnInt(_roWorkload.m_iArgument);
        m_poParser->CallFunction(_roWorkload.m_szName, 1, &oArgument, &_roResult);
        return fnNumber(_roResult);
    }

private:
    std::string m_strError;
    // Declared before the library, because members are destroyed in reverse order: the library,
    // which was given this parser's address, goes first.
    std::unique_ptr<VM_CParser> m_poParser;
    std::unique_ptr<VM_CStandardLibrary> m_poLibrary;
};

// Owns one Lua state from construction to destruction. Copying is deleted because two objects
// would otherwise close the same state.
class CLuaProgram
{
public:
    explicit CLuaProgram(const SWorkload& _roWorkload) : m_poState(luaL_newstate())
    {
        luaL_openlibs(m_poState);
        // Running the chunk once defines the global function; the work itself starts only with
        // m_fn_dCall.
        if (luaL_dostring(m_poState, _roWorkload.m_szLua) != LUA_OK)
        {
            // The message is copied into the string before the pop, since Lua guarantees the text
            // only while its value is on the stack.
            m_strError = lua_tostring(m_poState, -1);
            lua_pop(m_poState, 1);
        }
    }
    ~CLuaProgram() { lua_close(m_poState); }
    CLuaProgram(const CLuaProgram&) = delete;
    CLuaProgram& operator=(const CLuaProgram&) = delete;

    const std::string& m_fn_strGetError() const { return m_strError; }

    // Leaves the Lua stack as high as it found it, so repeated calls do not let it grow: function
    // and argument are pushed, lua_call replaces them by one result, and the last pop removes
    // that.
    double m_fn_dCall(const SWorkload& _roWorkload)
    {
        // The function is looked up by name on each call, inside the measured time, just as the
        // script side passes its name to CallFunction.
        lua_getglobal(m_poState, _roWorkload.m_szName);
        lua_pushinteger(m_poState, _roWorkload.m_iArgument);
        lua_call(m_poState, 1, 1);
        // Converts an integer result as well as a float one to double, so both kinds can be
        // compared by fnSameAnswer.
        const double dResult = lua_tonumber(m_poState, -1);
        lua_pop(m_poState, 1);
        return dResult;
    }

private:
    lua_State* m_poState;
    std::string m_strError;
};

// Serves both the Script and the Reference benchmarks, which differ only in _eMode. The Lua twin
// is built here just to supply the expected answer; its time is measured by BM_Lua.
void BM_Script(benchmark::State& _roState, const SWorkload* _poWorkload, VM_ERunMode _eMode)
{
    // Keeps assertion checks out of the measured time. The setting is global and is not restored
    // here, so it also holds for the benchmarks that run later.
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Off;
    CScriptProgram oProgram(*_poWorkload);
    CLuaProgram oLua(*_poWorkload);
    if (oProgram.m_fn_poGetMemory() == nullptr || !oLua.m_fn_strGetError().empty())
    {
        // Whichever side failed supplies the text; joining the two also covers the case where both
        // did.
        _roState.SkipWithError((oProgram.m_fn_strGetError() + oLua.m_fn_strGetError()).c_str());
        return;
    }
    // Set before the first call, so the answer is checked in the same mode that is then timed.
    oProgram.m_fn_poGetMemory()->SetRunMode(_eMode);
    Net_CArgument oResult;
    // Both sides run once before the timed loop, so the comparison costs no measured time and a
    // wrong program is never timed.
    const double dExpected = oLua.m_fn_dCall(*_poWorkload);
    if (!fnSameAnswer(oProgram.m_fn_dCall(*_poWorkload, oResult), dExpected))
    {
        _roState.SkipWithError("the script and its Lua twin disagree");
        return;
    }
    for (auto _ : _roState)
    {
        // Clears the previous result before the object is filled again; this small cost is part of
        // the measured time.
        oResult.Reset();
        benchmark::DoNotOptimize(oProgram.m_fn_dCall(*_poWorkload, oResult));
    }
}

// Does not compare answers, as BM_Script already does that for the same row; only a failure to
// load the Lua text stops it.
void BM_Lua(benchmark::State& _roState, const SWorkload* _poWorkload)
{
    CLuaProgram oLua(*_poWorkload);
    if (!oLua.m_fn_strGetError().empty())
    {
        _roState.SkipWithError(oLua.m_fn_strGetError().c_str());
        return;
    }
    for (auto _ : _roState)
        benchmark::DoNotOptimize(oLua.m_fn_dCall(*_poWorkload));
}

// Keeps the median of each benchmark for the ratios printed at the end.
class CMedianReporter : public benchmark::ConsoleReporter
{
public:
    // With repetitions the library also reports aggregates such as mean and median as runs of
    // their own. Only the median is kept here, and the runs are then passed on so that the console
    // output stays complete.
    void ReportRuns(const std::vector<Run>& _aoRuns) override
    {
        for (const Run& roRun : _aoRuns)
            if (roRun.run_type == Run::RT_Aggregate && roRun.aggregate_name == "median")
                m_oMedians[roRun.run_name.function_name] = roRun.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(_aoRuns);
    }

    // Keyed by the registered name, such as "Script/fib", without the repetition suffix that the
    // console shows. The times are in the unit of the benchmark, here microseconds.
    std::map<std::string, double> m_oMedians;
};

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    // With five repetitions the median is the third time in sorted order, so one unusually slow
    // run does not shift it to its own value.
    const int iRepetitions = 5;
    // The loop must go by reference: the address of the row is stored with the benchmark, and a
    // copy would be gone before the run starts.
    for (const SWorkload& roWorkload : g_aoWorkloads)
    {
        const std::string strName = roWorkload.m_szName;
        // The unit set here is also the unit of the stored medians, so it has to match the "(us)"
        // in the table heading.
        benchmark::RegisterBenchmark(("Script/" + strName).c_str(), BM_Script, &roWorkload, VM_eRun_Fast)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(iRepetitions);
        benchmark::RegisterBenchmark(("Lua/" + strName).c_str(), BM_Lua, &roWorkload)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(iRepetitions);
        benchmark::RegisterBenchmark(("Reference/" + strName).c_str(), BM_Script, &roWorkload, VM_eRun_Reference)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(iRepetitions);
    }
    // Handles the library's own command line options, among them the filter that can leave
    // benchmarks out of the run.
    benchmark::Initialize(&_iArgc, _aszArgv);
    CMedianReporter oReporter;
    benchmark::RunSpecifiedBenchmarks(&oReporter);
    benchmark::Shutdown();

    std::printf("\n%-10s %14s %14s %8s %16s\n", "program", "script (us)", "Lua 5.4 (us)", "ratio", "reference ratio");
    for (const SWorkload& roWorkload : g_aoWorkloads)
    {
        const std::string strName = roWorkload.m_szName;
        const auto oScript = oReporter.m_oMedians.find("Script/" + strName);
        const auto oLua = oReporter.m_oMedians.find("Lua/" + strName);
        const auto oReference = oReporter.m_oMedians.find("Reference/" + strName);
        // A benchmark that was filtered out or skipped with an error has no median, and its
        // program gets no row. The last test keeps the divisions below from dividing by zero.
        if (oScript == oReporter.m_oMedians.end() || oLua == oReporter.m_oMedians.end() || oLua->second <= 0.0)
            continue;
        // The reference mode is optional: without its median the row is still printed, with 0.00
        // in the last column. A reference time of 300 us against 100 us for Lua gives 3.00.
        const double dReference = oReference != oReporter.m_oMedians.end() ? oReference->second / oLua->second : 0.0;
        std::printf("%-10s %14.1f %14.1f %8.2f %16.2f\n", strName.c_str(), oScript->second, oLua->second,
                    oScript->second / oLua->second, dReference);
    }
    return 0;
}
