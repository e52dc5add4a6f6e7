// Speed of the script interpreter on a hand-assembled loop of integer arithmetic, script calls
// and a native call, in instructions per second.
#include "core/basic/Assert.h"
#include "core/value/NetArgument.h"
#include "platform/TemporaryFolder.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "script/vm/ExternalFunction.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Instructions one turn of the loop below executes: the test (4), the arithmetic (6), the
// call of inc with its body (7), the native call (3) and the jump back (1).
constexpr std::int64_t g_iInstructionsPerTurn = 21;

// Makes the symbol of a function by hand, as no compiler is involved. _iLocalSize counts the
// parameters too: inc has one slot for x, while loop has three, with n in slot 0, i in slot 1 and
// acc in slot 2.
std::unique_ptr<VM_CSymbol> fnFunction(const char* _szName, std::uint32_t _uiNumParams, std::int32_t _iLocalSize)
{
    auto poFunction = std::make_unique<VM_CSymbol>(_szName);
    poFunction->SetReference(refCode);
    poFunction->SetLocalSize(_iLocalSize);
    VM_CSymbolTable oParameters(nullptr, nullptr);
    // The parameters are named "0", "1" and so on; the instructions below reach them by slot and
    // not by name.
    for (std::uint32_t i = 0; i < _uiNumParams; ++i)
    {
        auto poParameter = new VM_CSymbol(std::to_string(i).c_str());
        poParameter->SetType(2);
        oParameters.Add(poParameter);
    }
    poFunction->CopyParameters(oParameters);
    return poFunction;
}

// Emits one push or store of a local slot. The opcode goes in first because its returned address
// is needed to fill in the operand, type, reference and size of that same instruction.
void fnVariable(VM_CMemory& _roCode, VM_EOpcode _eOpcode, std::int32_t _iSlot)
{
    const std::uint32_t uiAt = _roCode.EmitOpcode(_eOpcode);
    _roCode.SetOperand(uiAt, static_cast<std::uint32_t>(_iSlot));
    _roCode.SetInstructionType(uiAt, pointert);
    _roCode.SetInstructionReference(uiAt, refLocal);
    _roCode.SetInstructionSize(uiAt, 1);
}

void fnConstant(VM_CMemory& _roCode, std::int32_t _iValue)
{
    Net_CArgument oValue;
    oValue.Set_i32Value(_iValue);
    _roCode.EmitArgument(VM_EOPCODE_pushConstant, oValue);
}

// The address must be taken before enter is emitted: at that moment the top is where enter will
// stand, so calls begin there and not behind it.
void fnBegin(VM_CMemory& _roCode, VM_CSymbol* _poFunction)
{
    _poFunction->SetAddress(static_cast<std::int32_t>(_roCode.GetTopOpcodePointer()));
    _poFunction->SetInitialized(1);
    _roCode.EmitSymbol(VM_EOPCODE_enter, _poFunction);
}

// loop(n) { i = 0; acc = 0; while (i < n) { acc = acc + i * 3; i = inc(i); acc = Mix(acc); }
// return acc; } with inc(x) { return x + 1; } and the native Mix(v) = v xor 1.
std::unique_ptr<VM_CMemory> fnLoadLoop(const std::string& _strFile)
{
    // Used only to assemble and save the program; the memory that runs it is a second one, filled
    // from the file.
    VM_CMemory oCode(nullptr, 256, 4);
    std::unique_ptr<VM_CSymbol> poInc = fnFunction("inc", 1, 1);
    std::unique_ptr<VM_CSymbol> poLoop = fnFunction("loop", 1, 3);
    auto poMix = new VM_CExternalFunction(&oCode);
    poMix->SetName("Mix");
    // The index is kept because the callExternal instruction below names the native by it.
    const int iMix = oCode.AddExternalFunction(poMix);

    // inc comes first, so its address is already set when loop emits the call to it.
    fnBegin(oCode, poInc.get());
    fnVariable(oCode, VM_EOPCODE_push, 0);
    fnConstant(oCode, 1);
    oCode.Emit(VM_EOPCODE_addInt);
    oCode.EmitSymbol(VM_EOPCODE_returnValue, poInc.get());

    fnBegin(oCode, poLoop.get());
    fnConstant(oCode, 0);
    fnVariable(oCode, VM_EOPCODE_store, 1);
    fnConstant(oCode, 0);
    fnVariable(oCode, VM_EOPCODE_store, 2);
    // Remembers where the test begins, so the jump at the end of the body can return to it.
    const std::uint32_t uiTest = oCode.GetTopOpcodePointer();
    fnVariable(oCode, VM_EOPCODE_push, 1);
    fnVariable(oCode, VM_EOPCODE_push, 0);
    oCode.Emit(VM_EOPCODE_ltInt);
    // The exit lies further on and its address is not known yet; the operand is filled in once the
    // body has been emitted.
    const std::uint32_t uiExit = oCode.Emit(VM_EOPCODE_jumpIfFalse);
    // acc is pushed before i and 3, so the multiplication takes the upper two values and the
    // addition finds acc beneath the product.
    fnVariable(oCode, VM_EOPCODE_push, 2);
    fnVariable(oCode, VM_EOPCODE_push, 1);
    fnConstant(oCode, 3);
    oCode.Emit(VM_EOPCODE_mulInt);
    oCode.Emit(VM_EOPCODE_addInt);
    fnVariable(oCode, VM_EOPCODE_store, 2);
    fnVariable(oCode, VM_EOPCODE_push, 1);
    oCode.EmitSymbol(VM_EOPCODE_call, poInc.get());
    fnVariable(oCode, VM_EOPCODE_store, 1);
    fnVariable(oCode, VM_EOPCODE_push, 2);
    oCode.EmitSized(VM_EOPCODE_callExternal, static_cast<std::uint32_t>(iMix), 1);
    fnVariable(oCode, VM_EOPCODE_store, 2);
    oCode.Emit(VM_EOPCODE_jump, uiTest);
    // The body is complete, so the top is now the first instruction after the loop, where acc is
    // pushed and returned.
    oCode.SetOperand(uiExit, oCode.GetTopOpcodePointer());
    fnVariable(oCode, VM_EOPCODE_push, 2);
    oCode.EmitSymbol(VM_EOPCODE_returnValue, poLoop.get());
    // Exported so that CallFunction can find the function by the name "loop"; this, like the
    // linking, has to happen before the program is saved.
    oCode.ExportFunction(poLoop.get());
    oCode.Link();
    oCode.Save(_strFile.c_str(), 0);

    auto poMemory = std::make_unique<VM_CMemory>(nullptr, 4096);
    poMemory->Load(_strFile.c_str());
    // The callback is bound by name in the loaded memory, since the saved program carries no C++
    // function.
    poMemory->LinkExternalFunction(
        nullptr, "Mix", [](void*, VM_CMemory*, unsigned, Net_CArgument* _doParams, Net_CArgument* _poResult) {
            _poResult->Set_i32Value(_doParams[0].m_i32Value ^ 1);
            return true;
        });
    return poMemory;
}

void BM_InterpreterLoop(benchmark::State& _roState)
{
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Off;
    // Declared outside the block so that the loaded program outlives the folder, which is needed
    // only while the file is written and read.
    std::unique_ptr<VM_CMemory> poMemory;
    {
        const Plat_CTemporaryFolder oFolder("vzv-vm-bench");
        if (!oFolder.m_fn_bIsMade())
        {
            _roState.SkipWithError(oFolder.m_fn_strGetError().c_str());
            return;
        }
        poMemory = fnLoadLoop(oFolder.m_fn_strGetPath() + "/loop.cxe");
    }

    const std::int32_t iTurns = static_cast<std::int32_t>(_roState.range(0));
    // Repeats the loop in C++ to know the answer beforehand: after three turns it goes 1, 5, 10.
    // Unsigned arithmetic makes an overflow at larger turn counts wrap around in a defined way.
    std::uint32_t uiExpected = 0;
    for (std::int32_t i = 0; i < iTurns; ++i)
        uiExpected = (uiExpected + static_cast<std::uint32_t>(i) * 3u) ^ 1u;
    Net_CArgument oTurns;
    oTurns.Set_i32Value(iTurns);
    Net_CArgument oResult;
    for (auto _ : _roState)
    {
        poMemory->CallFunction("loop", 1, &oTurns, &oResult);
        // Checked after each call, within the measured time; one comparison weighs little beside
        // thousands of turns. After SkipWithError the loop must be left.
        if (static_cast<std::uint32_t>(oResult.m_i32Value) != uiExpected)
        {
            _roState.SkipWithError("the loop gave a wrong result");
            break;
        }
        oResult.Reset();
    }
    // The constant has 64 bits, so the whole product is computed in 64 bits. kIsRate divides it by
    // the elapsed time, and the few instructions before and after the loop are not counted.
    _roState.counters["instructions"] = benchmark::Counter(
        static_cast<double>(g_iInstructionsPerTurn * iTurns * static_cast<std::int64_t>(_roState.iterations())),
        benchmark::Counter::kIsRate);
}

} // namespace

// The argument arrives as range(0) and is the number of turns in one call.
BENCHMARK(BM_InterpreterLoop)->Arg(10000);
