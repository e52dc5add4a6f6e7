// Speed of a game-library native called from a script ("GetCurrentStageID", through the
// machine's call, the dispatch and the signal it fires) beside the same signal fired directly.
#include "natives/manager/GameLibrary.h"
#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/value/NetArgument.h"
#include "platform/TemporaryFolder.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/vm/Parser.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// The stage the game is on, as the game manager answers it.
class CStageAnswer
{
public:
    CStageAnswer()
    {
        // The delegate is set before the slot is connected, so the event never reaches a slot
        // without a target. Both keep to this object's address, so it must stay in place while
        // connected.
        m_oSlot.m_fn_vSetDelegate(this, &CStageAnswer::m_fn_iAnswer);
        Reg_fnConnect(fn_poEvent_GetCurrentStageID(), &m_oSlot);
    }

private:
    int m_fn_iAnswer() { return 1234; }
    Reg_CSlot<int()> m_oSlot;
};

void BM_StageFromScript(benchmark::State& _roState)
{
    Basic_fnSetAssertMode(Assert_eMode_Off);
    CStageAnswer oAnswer;
    Plat_CTemporaryFolder oFolder("vzv-bench-gamelibrary");
    const std::string strFolder = oFolder.m_fn_strGetPath() + "/";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the parser opens it.
    std::ofstream(strFolder + "bench.cnd") << "extern func i32x GetCurrentStageID();\n"
                                              "export func i32x Stage() { return GetCurrentStageID(); }\n";
    VM_CScriptCompiler::s_fn_vInstall();
    VM_CParser oParser;
    if (oParser.InitWithDirectory(strFolder.c_str(), "bench.cnd", (strFolder + "bench.cxe").c_str(), 0x10000, 256, 256, 1, 0, 0) != 1)
    {
        _roState.SkipWithError("the script does not compile");
        return;
    }
    // The script only declares GetCurrentStageID, so the library is tied to the parser before the
    // first call and stays alive through the loop.
    GameManager_Library oLibrary(&oParser);
    Net_CArgument oResult;
    for (auto _ : _roState)
    {
        // Clears the previous call's result; this small cost is part of the measured time.
        oResult.Reset();
        oParser.CallFunction("Stage", 0, nullptr, &oResult);
        benchmark::DoNotOptimize(oResult.m_i32Value);
    }
    // One call per iteration, so the items rate reads as calls per second.
    _roState.SetItemsProcessed(_roState.iterations());
}
BENCHMARK(BM_StageFromScript);

// The same answer is connected but no parser is involved, so the gap to BM_StageFromScript is the
// cost of the script call and dispatch.
void BM_StageFromSignal(benchmark::State& _roState)
{
    CStageAnswer oAnswer;
    for (auto _ : _roState)
        benchmark::DoNotOptimize(RegFire0(fn_poEvent_GetCurrentStageID()));
    _roState.SetItemsProcessed(_roState.iterations());
}
BENCHMARK(BM_StageFromSignal);

} // namespace
