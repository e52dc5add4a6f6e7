// The interpreter, run on hand-assembled programs: calls and frames, natives, objects and
// references, every group of opcodes, and the faults that abandon a call.
#include "ProgramBuilder.h"

#include "core/value/StringPool.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

namespace {

// Builds "f" with _iLocals slots and no parameter, whose body _fnBody leaves one value on the
// stack that f returns; runs it and gives its result.
Net_CArgument fnEvaluate(const std::function<void(ProgramBuilder&)>& _fnBody, std::int32_t _iLocals = 0)
{
    // Each call assembles, loads and runs a machine of its own, so no slot, object or global
    // carries over from one body to the next. The return emitted after the body takes the value it
    // left, so a body that leaves nothing breaks the contract of this helper.
    ProgramBuilder oBuilder;
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 0, _iLocals);
    oBuilder.m_fn_vBegin(poFunction);
    _fnBody(oBuilder);
    oBuilder.m_fn_uiReturnValue(poFunction);
    oBuilder.m_fn_vExport(poFunction);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    Net_CArgument oResult;
    poMemory->CallFunction("f", 0, nullptr, &oResult);
    // Checked here on behalf of every test that uses the helper: the host call started from an
    // empty stack and must give back an empty one, however the body ended.
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
    return oResult;
}

// A native's view of what the machine handed it, for the tests to look at.
struct SNativeCall
{
    unsigned m_uiNumParam = 0;
    Net_CArgument* m_poFirst = nullptr;
    // Holds the first four arguments at most; entries past the number of arguments given stay 0.
    std::int32_t m_aiParams[4] = {};
    // True when GetParam(0) and the argument array lead to the same slot, not merely to equal
    // values.
    bool m_bParamMatchesArray = false;
};
// Overwritten as a whole by each run of fnRecordingNative, so a test has to read it after its own
// host call and before another one reaches the native.
SNativeCall g_oLastNative;

// Records its arguments through GetParam and gives their sum as result. With 11 and 31 it records
// both and returns 42, which lets a test check what went in and what came out in one run.
bool fnRecordingNative(void*, VM_CMemory* pMemory, unsigned uiNumParam, Net_CArgument* _doParams,
                       Net_CArgument* _poResult)
{
    g_oLastNative = SNativeCall();
    g_oLastNative.m_uiNumParam = uiNumParam;
    g_oLastNative.m_poFirst = _doParams;
    // The test on the count comes first so that GetParam(0) is not asked for when there is no
    // argument. Addresses are compared, so two separate copies of the arguments would be noticed.
    g_oLastNative.m_bParamMatchesArray = uiNumParam == 0 || pMemory->GetParam(0) == &_doParams[0];
    std::int32_t iSum = 0;
    // The limit of 4 is the length of m_aiParams. An argument past the fourth is neither recorded
    // nor added to the sum.
    for (unsigned i = 0; i < uiNumParam && i < 4; ++i)
    {
        g_oLastNative.m_aiParams[i] = pMemory->GetParam(i)->Get_i32Value();
        iSum += g_oLastNative.m_aiParams[i];
    }
    _poResult->Set_i32Value(iSum);
    return true;
}

// Reports success without touching its result slot, so whatever the machine had put there
// beforehand is what the script receives.
bool fnSilentNative(void*, VM_CMemory*, unsigned, Net_CArgument*, Net_CArgument*)
{
    return true;
}

// Gives a value of pointer type, to see that the machine reports it and still hands it to the
// script unchanged.
bool fnPointerNative(void*, VM_CMemory*, unsigned, Net_CArgument*, Net_CArgument* _poResult)
{
    _poResult->Set_pointerIndex(5, refHeap, 0);
    return true;
}

} // namespace

TEST(Interpreter, AHostCallLeavesTheStackAsItWasAndTheResultInItsSlot)
{
    ProgramBuilder oBuilder;
    // The last number is the size of the frame with the parameters included, so 2 and 2 means two
    // parameters and no other local. Parameters take the first slots: slot 0 is the first
    // argument.
    VM_CSymbol* poSub = oBuilder.m_fn_poFunction("sub", 2, 2);
    oBuilder.m_fn_vBegin(poSub);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiPushLocal(1);
    // Subtraction is used because the order of its operands matters: 10 and 3 give 7, while
    // swapped parameters would give -7.
    oBuilder.m_fn_uiOp(VM_EOPCODE_subInt);
    oBuilder.m_fn_uiReturnValue(poSub);
    oBuilder.m_fn_vExport(poSub);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();

    const Net_CArgument aoArgs[] = {Net_fnInt(10), Net_fnInt(3)};
    // The second round runs on the same machine, so a slot or frame index left behind by the first
    // would show in the result or in the two checks below.
    for (int iCall = 0; iCall < 2; ++iCall)
    {
        Net_CArgument oResult;
        poMemory->CallFunction("sub", 2, aoArgs, &oResult);
        EXPECT_EQ(oResult.GetType(), i32t);
        EXPECT_EQ(oResult.m_i32Value, 7) << "parameters in order, the same result every call";
        EXPECT_EQ(poMemory->GetStackPointer(), 0u);
        EXPECT_EQ(poMemory->GetFrameIndex(), 0u);
    }
    // A null result pointer is allowed. The function's value is then dropped, and the stack must
    // still come back to 0.
    poMemory->CallFunction("sub", 2, aoArgs, nullptr);
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
    EXPECT_EQ(aoArgs[0].m_i32Value, 10) << "the caller's values are copied, not used";
}

TEST(Interpreter, AFunctionWithoutValueGivesAnEmptyResult)
{
    ProgramBuilder oBuilder;
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 1, 1);
    oBuilder.m_fn_vBegin(poFunction);
    oBuilder.m_fn_uiReturn(poFunction);
    oBuilder.m_fn_vExport(poFunction);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    // Starts as 99 so that a result slot the machine forgot to write would be noticed; a function
    // without value must turn it into an empty one.
    Net_CArgument oResult = Net_fnInt(99);
    const Net_CArgument oArg = Net_fnText("dropped");
    poMemory->CallFunction("f", 1, &oArg, &oResult);
    EXPECT_EQ(oResult.GetType(), eNoType);
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
}

namespace {

// count(n) = n == 0 ? 0 : count(n - 1) + 1, with 10 slots a frame (one parameter, nine
// locals); a level takes 12 slots with the saved frame index and return address, and the
// deepest one 2 more for its test.
std::unique_ptr<VM_CMemory> fnRecursiveCount(std::uint32_t _uiStackSize)
{
    ProgramBuilder oBuilder;
    VM_CSymbol* poCount = oBuilder.m_fn_poFunction("count", 1, 10);
    oBuilder.m_fn_vBegin(poCount);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiPushInt(0);
    oBuilder.m_fn_uiOp(VM_EOPCODE_eqInt);
    // A non-zero n skips the next two instructions, which return 0 and end the recursion. The
    // address kept here is needed by m_fn_vLand to point the jump at the code that follows them.
    const std::uint32_t uiJump = oBuilder.m_fn_uiJump(VM_EOPCODE_jumpIfFalse);
    oBuilder.m_fn_uiPushInt(0);
    oBuilder.m_fn_uiReturnValue(poCount);
    oBuilder.m_fn_vLand(uiJump);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiPushInt(1);
    oBuilder.m_fn_uiOp(VM_EOPCODE_subInt);
    // The n - 1 just pushed becomes the parameter of the next frame, so it is already among that
    // frame's 10 slots. That is why a level costs 10 + 2 = 12 slots and not 13.
    oBuilder.m_fn_uiCall(poCount);
    oBuilder.m_fn_uiPushInt(1);
    oBuilder.m_fn_uiOp(VM_EOPCODE_addInt);
    oBuilder.m_fn_uiReturnValue(poCount);
    oBuilder.m_fn_vExport(poCount);
    return oBuilder.m_fn_poLoad(_uiStackSize);
}

// Runs count so that exactly _iLevels frames are open at the deepest point. count(n) goes from n
// down to 0, which is n + 1 levels, hence the argument _iLevels - 1; the result is the same
// number, so 200 levels give 199.
Net_CArgument fnCountLevels(VM_CMemory& _roMemory, std::int32_t _iLevels)
{
    const Net_CArgument oArg = Net_fnInt(_iLevels - 1);
    Net_CArgument oResult;
    _roMemory.CallFunction("count", 1, &oArg, &oResult);
    return oResult;
}

} // namespace

TEST(Interpreter, DeepRecursionRunsUntilTheStackIsFullThenIsAbandonedCleanly)
{
    LogCapture oLog;
    std::unique_ptr<VM_CMemory> poMemory = fnRecursiveCount(4096);
    EXPECT_EQ(fnCountLevels(*poMemory, 200).m_i32Value, 199);
    // 341 levels take 12 * 341 + 2 = 4094 slots; one more does not fit in 4096.
    EXPECT_EQ(fnCountLevels(*poMemory, 341).m_i32Value, 340);
    EXPECT_FALSE(oLog.m_fn_bContains("Hungry Heh"));

    // 342 levels would need 12 * 342 + 2 = 4106 slots, 10 more than there are. The whole host call
    // is given up: the result is empty rather than a partial count, and the stack and frame
    // indexes return to 0.
    const Net_CArgument oTooDeep = fnCountLevels(*poMemory, 342);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Hungry Heh ? (stack size=4096)"));
    EXPECT_EQ(oTooDeep.GetType(), eNoType);
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
    EXPECT_EQ(poMemory->GetFrameIndex(), 0u);
    EXPECT_EQ(fnCountLevels(*poMemory, 5).m_i32Value, 4) << "the machine runs on after an abandoned call";
}

TEST(Interpreter, TwoHundredLevelsFitIn2400SlotsAndTheTestAndOneLevelMoreDoesNot)
{
    LogCapture oLog;
    // The size is the exact need of 200 levels: 2400 slots for the frames and 2 for the operands
    // of the deepest test, 2402 in all. One level more would need 2414. A change to the frame
    // layout or to count has to be followed here.
    std::unique_ptr<VM_CMemory> poMemory = fnRecursiveCount(200 * 12 + 2);
    EXPECT_EQ(fnCountLevels(*poMemory, 200).m_i32Value, 199);
    EXPECT_FALSE(oLog.m_fn_bContains("Hungry Heh"));
    EXPECT_EQ(fnCountLevels(*poMemory, 201).GetType(), eNoType);
    EXPECT_TRUE(oLog.m_fn_bContains("Hungry Heh ? (stack size=2402)"));
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
}

TEST(Interpreter, ANativeGetsItsArgumentsAsParametersWhateverTheCallersLocals)
{
    ProgramBuilder oBuilder;
    const int iNative = oBuilder.m_fn_iExtern("Sum", 2);
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 1, 4);
    oBuilder.m_fn_vBegin(poFunction);
    oBuilder.m_fn_uiPushInt(11);
    // Slot 3 is the last of the four, so the frame holds two unused slots between the parameter
    // and the value that is passed on.
    oBuilder.m_fn_uiStoreLocal(3);
    // The arguments are pushed in an order that differs from the frame: 11 from slot 3 first, then
    // 31 from slot 0. If the native's parameter 0 were looked up in the frame of f, it would read
    // 31 instead of 11.
    oBuilder.m_fn_uiPushLocal(3);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiCallExtern(iNative, 2);
    oBuilder.m_fn_uiReturnValue(poFunction);
    oBuilder.m_fn_vExport(poFunction);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    // The native is found by the name it was declared with, and it is linked after loading and
    // before the first call.
    poMemory->LinkExternalFunction(nullptr, "Sum", fnRecordingNative);

    const Net_CArgument oArg = Net_fnInt(31);
    Net_CArgument oResult;
    poMemory->CallFunction("f", 1, &oArg, &oResult);
    EXPECT_EQ(g_oLastNative.m_uiNumParam, 2u);
    EXPECT_EQ(g_oLastNative.m_aiParams[0], 11);
    EXPECT_EQ(g_oLastNative.m_aiParams[1], 31);
    EXPECT_TRUE(g_oLastNative.m_bParamMatchesArray);
    EXPECT_EQ(oResult.m_i32Value, 42) << "the native's result replaces its arguments";
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
}

TEST(Interpreter, NativeResultsReachTheScriptAsTheyAre)
{
    // One row per way a native's result can be unusual: the callback to link, the type the script
    // must end up with, and whether the log must show a report.
    struct SCase
    {
        VM_NativeCallback m_pfnNative;
        Net_EArgumentType m_eExpected;
        bool m_bReported;
    };
    const SCase aoCases[] = {
        {fnSilentNative, eNoType, false},  // nothing written: an empty value
        {fnPointerNative, pointert, true}, // not a type a native may give: reported, passed on
        {nullptr, eNoType, true},          // never linked: reported, empty
    };
    for (const SCase& roCase : aoCases)
    {
        // A new capture for each case, so that a report from one row cannot satisfy or spoil the
        // check of the next.
        LogCapture oLog;
        ProgramBuilder oBuilder;
        const int iNative = oBuilder.m_fn_iExtern("Native");
        VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 0, 0);
        oBuilder.m_fn_vBegin(poFunction);
        oBuilder.m_fn_uiCallExtern(iNative, 0);
        oBuilder.m_fn_uiReturnValue(poFunction);
        oBuilder.m_fn_vExport(poFunction);
        std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
        // For the row without a callback the link is left out altogether, so the script calls a
        // native that is declared but has nothing behind it.
        if (roCase.m_pfnNative != nullptr)
            poMemory->LinkExternalFunction(nullptr, "Native", roCase.m_pfnNative);
        Net_CArgument oResult;
        poMemory->CallFunction("f", 0, nullptr, &oResult);
        EXPECT_EQ(oResult.GetType(), roCase.m_eExpected);
        EXPECT_EQ(oLog.m_fn_bContains("ASSERT !"), roCase.m_bReported) << oLog.m_fn_strText();
        if (roCase.m_pfnNative == nullptr)
        {
            EXPECT_TRUE(oLog.m_fn_bContains("pas de callback for function 'Native'"));
        }
        if (roCase.m_pfnNative == fnPointerNative)
        {
            EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! wrong type"));
        }
        EXPECT_EQ(poMemory->GetStackPointer(), 0u);
    }
}

TEST(Interpreter, ConditionalJumpsTestTheRaw32Bits)
{
    struct SCase
    {
        Net_CArgument m_oValue;
        bool m_bTrue;
    };
    // The value -0.0f equals zero as a number, yet its sign bit is set, so its 32 bits are
    // 0x80000000 and the jump takes it for true. This is the row that tells a test of the bits
    // from a test of the value.
    const SCase aoCases[] = {
        {Net_fnInt(0), false},      {Net_fnInt(1), true},       {Net_fnInt(-1), true},
        {Net_fnFloat(0.0f), false}, {Net_fnFloat(-0.0f), true}, {Net_fnFloat(0.5f), true},
    };
    for (const SCase& roCase : aoCases)
        for (VM_EOpcode eJump : {VM_EOPCODE_jumpIfFalse, VM_EOPCODE_jumpIfTrue})
        {
            // The program leaves 1 if the conditional jump was taken and 0 if it fell through,
            // which turns the path taken into a result that can be checked.
            const Net_CArgument oResult = fnEvaluate([&](ProgramBuilder& _roBuilder) {
                _roBuilder.m_fn_roCode().EmitArgument(VM_EOPCODE_pushConstant, roCase.m_oValue);
                const std::uint32_t uiJump = _roBuilder.m_fn_uiJump(eJump);
                _roBuilder.m_fn_uiPushInt(0);
                // Without this jump the path that fell through would run on into the push of 1,
                // and both paths would return 1.
                const std::uint32_t uiOver = _roBuilder.m_fn_uiJump(VM_EOPCODE_jump);
                _roBuilder.m_fn_vLand(uiJump);
                _roBuilder.m_fn_uiPushInt(1);
                _roBuilder.m_fn_vLand(uiOver);
            });
            const bool bJumped = oResult.m_i32Value == 1;
            // jumpIfTrue must jump when the value is true, and jumpIfFalse when it is not, so both
            // are covered by comparing two booleans. For jumpIfFalse on 0 both sides are false,
            // the comparison is true, and a jump is expected.
            EXPECT_EQ(bJumped, (eJump == VM_EOPCODE_jumpIfTrue) == roCase.m_bTrue)
                << roCase.m_oValue.m_i32Value << " opcode " << int(eJump);
        }
}

TEST(Interpreter, IntegerAndFloatOperators)
{
    struct SCase
    {
        VM_EOpcode m_eOpcode;
        Net_CArgument m_oLeft;
        Net_CArgument m_oRight;
        Net_CArgument m_oExpected;
    };
    // The left operand is pushed first. The float rows use values that binary fractions hold
    // exactly, such as 1.5 + 2.25 = 3.75, so results can be compared without a tolerance. Float
    // comparisons give an integer 0 or 1, which the expected type checks as well.
    const SCase aoCases[] = {
        {VM_EOPCODE_addInt, Net_fnInt(INT_MAX), Net_fnInt(1), Net_fnInt(INT_MIN)}, // 32-bit wrap-around
        {VM_EOPCODE_subInt, Net_fnInt(3), Net_fnInt(10), Net_fnInt(-7)},
        {VM_EOPCODE_mulInt, Net_fnInt(-6), Net_fnInt(7), Net_fnInt(-42)},
        {VM_EOPCODE_divInt, Net_fnInt(-7), Net_fnInt(2), Net_fnInt(-3)},      // toward zero
        {VM_EOPCODE_modInt, Net_fnInt(-7), Net_fnInt(2), Net_fnInt(-1)},      // the sign of the left
        {VM_EOPCODE_divInt, Net_fnInt(7), Net_fnInt(0), Net_fnInt(0)},        // reported
        {VM_EOPCODE_modInt, Net_fnInt(7), Net_fnInt(0), Net_fnInt(0)},        // reported
        {VM_EOPCODE_divInt, Net_fnInt(INT_MIN), Net_fnInt(-1), Net_fnInt(0)}, // reported
        {VM_EOPCODE_modInt, Net_fnInt(INT_MIN), Net_fnInt(-1), Net_fnInt(0)}, // reported
        {VM_EOPCODE_bitOr, Net_fnInt(0x0F), Net_fnInt(0xF0), Net_fnInt(0xFF)},
        {VM_EOPCODE_bitAnd, Net_fnInt(0x3C), Net_fnInt(0x0F), Net_fnInt(0x0C)},
        {VM_EOPCODE_bitXor, Net_fnInt(0xFF), Net_fnInt(0x0F), Net_fnInt(0xF0)},
        {VM_EOPCODE_xor, Net_fnInt(0xFF), Net_fnInt(0x0F), Net_fnInt(0xF0)},
        {VM_EOPCODE_logicalOr, Net_fnInt(0), Net_fnInt(5), Net_fnInt(1)},
        {VM_EOPCODE_logicalAnd, Net_fnInt(2), Net_fnInt(0), Net_fnInt(0)},
        {VM_EOPCODE_logicalAnd, Net_fnInt(2), Net_fnInt(-3), Net_fnInt(1)},
        {VM_EOPCODE_eqInt, Net_fnInt(4), Net_fnInt(4), Net_fnInt(1)},
        {VM_EOPCODE_neInt, Net_fnInt(4), Net_fnInt(4), Net_fnInt(0)},
        {VM_EOPCODE_gtInt, Net_fnInt(-1), Net_fnInt(0), Net_fnInt(0)}, // signed
        {VM_EOPCODE_ltInt, Net_fnInt(-1), Net_fnInt(0), Net_fnInt(1)},
        {VM_EOPCODE_geInt, Net_fnInt(3), Net_fnInt(3), Net_fnInt(1)},
        {VM_EOPCODE_leInt, Net_fnInt(4), Net_fnInt(3), Net_fnInt(0)},
        {VM_EOPCODE_addFloat, Net_fnFloat(1.5f), Net_fnFloat(2.25f), Net_fnFloat(3.75f)},
        {VM_EOPCODE_subFloat, Net_fnFloat(1.5f), Net_fnFloat(2.25f), Net_fnFloat(-0.75f)},
        {VM_EOPCODE_mulFloat, Net_fnFloat(1.5f), Net_fnFloat(-2.0f), Net_fnFloat(-3.0f)},
        {VM_EOPCODE_divFloat, Net_fnFloat(1.0f), Net_fnFloat(4.0f), Net_fnFloat(0.25f)},
        {VM_EOPCODE_eqFloat, Net_fnFloat(0.0f), Net_fnFloat(-0.0f), Net_fnInt(1)},
        {VM_EOPCODE_neFloat, Net_fnFloat(1.0f), Net_fnFloat(2.0f), Net_fnInt(1)},
        {VM_EOPCODE_gtFloat, Net_fnFloat(2.5f), Net_fnFloat(2.0f), Net_fnInt(1)},
        {VM_EOPCODE_ltFloat, Net_fnFloat(2.5f), Net_fnFloat(2.0f), Net_fnInt(0)},
        {VM_EOPCODE_geFloat, Net_fnFloat(2.0f), Net_fnFloat(2.0f), Net_fnInt(1)},
        {VM_EOPCODE_leFloat, Net_fnFloat(2.5f), Net_fnFloat(2.0f), Net_fnInt(0)},
    };
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        const Net_CArgument oResult = fnEvaluate([&](ProgramBuilder& _roBuilder) {
            _roBuilder.m_fn_roCode().EmitArgument(VM_EOPCODE_pushConstant, roCase.m_oLeft);
            _roBuilder.m_fn_roCode().EmitArgument(VM_EOPCODE_pushConstant, roCase.m_oRight);
            _roBuilder.m_fn_uiOp(roCase.m_eOpcode);
        });
        EXPECT_EQ(oResult.GetType(), roCase.m_oExpected.GetType()) << int(roCase.m_eOpcode);
        // The integer field is compared for float results too, so they have to match bit for bit;
        // an expected 0.0f would not accept -0.0f.
        EXPECT_EQ(oResult.m_i32Value, roCase.m_oExpected.m_i32Value)
            << int(roCase.m_eOpcode) << ": " << roCase.m_oLeft.m_i32Value << ", " << roCase.m_oRight.m_i32Value;
        // Looking at the right operand alone is enough for this table, because its rows that
        // divide by -1 all have INT_MIN on the left, whose quotient 2147483648 does not fit in 32
        // bits. A row such as 5 / -1 would need a narrower condition here.
        const bool bFault = (roCase.m_eOpcode == VM_EOPCODE_divInt || roCase.m_eOpcode == VM_EOPCODE_modInt) &&
                            (roCase.m_oRight.m_i32Value == 0 || roCase.m_oRight.m_i32Value == -1);
        EXPECT_EQ(oLog.m_fn_bContains("ASSERT ! integer division"), bFault) << int(roCase.m_eOpcode);
    }
}

TEST(Interpreter, UnaryOperatorsAndConversions)
{
    struct SCase
    {
        VM_EOpcode m_eOpcode;
        Net_CArgument m_oOperand;
        Net_CArgument m_oExpected;
    };
    // The edges to keep: negating INT_MIN gives INT_MIN again, as 2147483648 does not fit.
    // Conversion to integer drops the fraction, so -2.9 becomes -2, and a float too large is held
    // at INT_MAX. notFloat compares as a number, so -0.0f counts as zero there while notInt sees
    // its sign bit.
    const SCase aoCases[] = {
        {VM_EOPCODE_negInt, Net_fnInt(INT_MIN), Net_fnInt(INT_MIN)},
        {VM_EOPCODE_negInt, Net_fnInt(5), Net_fnInt(-5)},
        {VM_EOPCODE_negFloat, Net_fnFloat(1.5f), Net_fnFloat(-1.5f)},
        {VM_EOPCODE_bitNot, Net_fnInt(0), Net_fnInt(-1)},
        {VM_EOPCODE_notInt, Net_fnInt(0), Net_fnInt(1)},
        {VM_EOPCODE_notInt, Net_fnFloat(-0.0f), Net_fnInt(0)}, // the raw bits are not 0
        {VM_EOPCODE_notFloat, Net_fnFloat(-0.0f), Net_fnInt(1)},
        {VM_EOPCODE_toInt, Net_fnFloat(-2.9f), Net_fnInt(-2)},
        {VM_EOPCODE_toInt, Net_fnFloat(1e20f), Net_fnInt(INT_MAX)},
        {VM_EOPCODE_toInt, Net_fnText("12"), Net_fnInt(0)}, // the text is not read
        {VM_EOPCODE_toFloat, Net_fnInt(-3), Net_fnFloat(-3.0f)},
        {VM_EOPCODE_toFloat, Net_fnText("12"), Net_fnFloat(0.0f)},
    };
    for (const SCase& roCase : aoCases)
    {
        const Net_CArgument oResult = fnEvaluate([&](ProgramBuilder& _roBuilder) {
            // Text operands are emitted as string pushes, while numbers go in as constants. The
            // text is read from a copy, as the row itself is const.
            if (roCase.m_oOperand.GetType() == szt)
            {
                Net_CArgument oText(roCase.m_oOperand);
                _roBuilder.m_fn_uiPushString(oText.Get_szValue());
            }
            else
            {
                _roBuilder.m_fn_roCode().EmitArgument(VM_EOPCODE_pushConstant, roCase.m_oOperand);
            }
            _roBuilder.m_fn_uiOp(roCase.m_eOpcode);
        });
        EXPECT_EQ(oResult.GetType(), roCase.m_oExpected.GetType()) << int(roCase.m_eOpcode);
        EXPECT_EQ(oResult.m_i32Value, roCase.m_oExpected.m_i32Value) << int(roCase.m_eOpcode);
    }
}

TEST(Interpreter, StringsCompareByteByByteAndConcatenate)
{
    struct SCase
    {
        VM_EOpcode m_eOpcode;
        const char* m_szLeft;
        const char* m_szRight;
        std::int32_t m_iExpected;
    };
    // The pairs of empty strings fix the behaviour on equality: the strict comparisons give 0 and
    // the others 1. With \"x\" and \"X\" the case of a letter makes two strings different.
    const SCase aoCases[] = {
        {VM_EOPCODE_gtString, "abc", "abd", 0}, {VM_EOPCODE_ltString, "abc", "abd", 1},
        {VM_EOPCODE_gtString, "", "", 0},       {VM_EOPCODE_ltString, "", "", 0},
        {VM_EOPCODE_geString, "", "", 1},       {VM_EOPCODE_leString, "", "", 1},
        {VM_EOPCODE_eqString, "x", "x", 1},     {VM_EOPCODE_neString, "x", "X", 1},
        {VM_EOPCODE_gtString, "\xE9", "z", 1}, // unsigned bytes: 0xE9 sorts after 'z'
    };
    for (const SCase& roCase : aoCases)
    {
        const Net_CArgument oResult = fnEvaluate([&](ProgramBuilder& _roBuilder) {
            _roBuilder.m_fn_uiPushString(roCase.m_szLeft);
            _roBuilder.m_fn_uiPushString(roCase.m_szRight);
            _roBuilder.m_fn_uiOp(roCase.m_eOpcode);
        });
        EXPECT_EQ(oResult.GetType(), i32t);
        EXPECT_EQ(oResult.m_i32Value, roCase.m_iExpected) << int(roCase.m_eOpcode) << " " << roCase.m_szLeft;
    }

    Net_CArgument oJoined = fnEvaluate([](ProgramBuilder& _roBuilder) {
        _roBuilder.m_fn_uiPushString("Tour ");
        _roBuilder.m_fn_uiPushString("de France");
        _roBuilder.m_fn_uiOp(VM_EOPCODE_concat);
    });
    EXPECT_STREQ(oJoined.Get_szValue(), "Tour de France");
}

TEST(Interpreter, StringsGiveTheirPoolSlotsBack)
{
    ProgramBuilder oBuilder;
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 1, 3);
    oBuilder.m_fn_vBegin(poFunction);
    // The function fills both locals with strings: \"a\" in slot 1, then \"a\" joined with the
    // argument \"b\" in slot 2. The comparison at the end takes two strings and leaves an integer,
    // so no text leaves the function, and whatever the pool still holds afterwards was left behind
    // by the call.
    oBuilder.m_fn_uiPushString("a");
    oBuilder.m_fn_uiStoreLocal(1);
    oBuilder.m_fn_uiPushLocal(1);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiOp(VM_EOPCODE_concat);
    oBuilder.m_fn_uiStoreLocal(2);
    oBuilder.m_fn_uiPushLocal(2);
    oBuilder.m_fn_uiPushLocal(1);
    oBuilder.m_fn_uiOp(VM_EOPCODE_eqString);
    oBuilder.m_fn_uiReturnValue(poFunction);
    oBuilder.m_fn_vExport(poFunction);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();

    const Net_CArgument oArg = Net_fnText("b");
    Net_CStringPool& roPool = Net_CStringPool::s_fn_roGet();
    // Counted after the argument and the machine exist, so their own slots are part of the
    // starting figure. Used slots are total minus free, so a pool that merely grows during the
    // calls raises both numbers and does not disturb the comparison.
    const int iInUse = roPool.m_fn_iGetNumSlots() - roPool.m_fn_iGetNumFree();
    // Three calls on one machine, so that even a single slot kept per call would add up to a
    // difference.
    for (int i = 0; i < 3; ++i)
        poMemory->CallFunction("f", 1, &oArg, nullptr);
    EXPECT_EQ(roPool.m_fn_iGetNumSlots() - roPool.m_fn_iGetNumFree(), iInUse);
}

TEST(Interpreter, ArrayIndexesAreBoundToTheArraysSlots)
{
    struct SCase
    {
        std::int32_t m_iIndex;
        bool m_bInBound;
    };
    // Index 2 is the last slot of the array and 3 the first one past it; -1 checks that a negative
    // index is not taken as valid.
    const SCase aoCases[] = {{0, true}, {2, true}, {3, false}, {-1, false}, {1000, false}};
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        // a = new i32x[3]; a[i] = 99; return a[i];
        const Net_CArgument oResult = fnEvaluate(
            [&](ProgramBuilder& _roBuilder) {
                _roBuilder.m_fn_uiPushInt(3);
                _roBuilder.m_fn_uiOp(VM_EOPCODE_newArray);
                _roBuilder.m_fn_uiStoreLocal(0);
                // Each pass builds a reference to a[i] from scratch. The first is used by the
                // store of 99; the second stays on the stack for the loadThrough after the loop,
                // so an out of bound index is tried for writing as well as for reading.
                for (int iPass = 0; iPass < 2; ++iPass)
                {
                    _roBuilder.m_fn_uiFull(VM_EOPCODE_pushObject, 0, pointert, refLocal);
                    _roBuilder.m_fn_uiPushInt(roCase.m_iIndex);
                    _roBuilder.m_fn_uiOp(VM_EOPCODE_index);
                    if (iPass == 0)
                    {
                        _roBuilder.m_fn_uiPushInt(99);
                        _roBuilder.m_fn_uiOp(VM_EOPCODE_storeThrough);
                    }
                }
                _roBuilder.m_fn_uiOp(VM_EOPCODE_loadThrough);
            },
            1);
        EXPECT_EQ(oLog.m_fn_bContains("ASSERT ! out of bound"), !roCase.m_bInBound) << roCase.m_iIndex;
        EXPECT_EQ(oResult.GetType(), roCase.m_bInBound ? i32t : eNoType) << roCase.m_iIndex;
        EXPECT_EQ(oResult.m_i32Value, roCase.m_bInBound ? 99 : 0) << roCase.m_iIndex;
    }
}

TEST(Interpreter, ArraySizesOutsideOneTo1023AreRefused)
{
    // 0 and 1024 are the nearest sizes outside the range on each side, and -4 stands for the
    // negative ones.
    for (std::int32_t iSize : {0, -4, 1024})
    {
        LogCapture oLog;
        const Net_CArgument oResult = fnEvaluate([&](ProgramBuilder& _roBuilder) {
            _roBuilder.m_fn_uiPushInt(iSize);
            _roBuilder.m_fn_uiOp(VM_EOPCODE_newArray);
        });
        EXPECT_TRUE(oLog.m_fn_bContains(Basic_fnFormat("wrong array size %d", iSize))) << iSize;
        // The refused allocation still yields a value of the object type, with a null pointer in
        // it. That this value comes back also shows that the function ran on to its return.
        EXPECT_EQ(oResult.GetType(), dynamict);
        EXPECT_EQ(oResult.m_pValue, nullptr);
    }
}

TEST(Interpreter, ObjectsAreCheckedOnEveryAccess)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 0, 2);
    oBuilder.m_fn_vBegin(poFunction);
    // o = new (3 members); o.m1 = 5; keep = o.m1; delete o; o.m1 = 6; return keep;
    oBuilder.m_fn_uiOp(VM_EOPCODE_new, 3);
    // Slot 0 holds the object for the whole function and slot 1 keeps the value read from it, so
    // that the result does not depend on the object still existing at the end.
    oBuilder.m_fn_uiStoreLocal(0);
    oBuilder.m_fn_uiFull(VM_EOPCODE_pushObject, 0, pointert, refLocal);
    oBuilder.m_fn_uiPushInt(1);
    oBuilder.m_fn_uiOp(VM_EOPCODE_index);
    oBuilder.m_fn_uiPushInt(5);
    oBuilder.m_fn_uiOp(VM_EOPCODE_storeThrough);
    oBuilder.m_fn_uiFull(VM_EOPCODE_pushObject, 0, pointert, refLocal);
    oBuilder.m_fn_uiPushInt(1);
    oBuilder.m_fn_uiOp(VM_EOPCODE_index);
    oBuilder.m_fn_uiOp(VM_EOPCODE_loadThrough);
    oBuilder.m_fn_uiStoreLocal(1);
    // Deleting works on a pushed copy of the variable. Slot 0 keeps its old value, and that stale
    // value is what the following write and second delete present to the machine.
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiOp(VM_EOPCODE_delete);
    oBuilder.m_fn_uiFull(VM_EOPCODE_pushObject, 0, pointert, refLocal);
    oBuilder.m_fn_uiPushInt(1);
    oBuilder.m_fn_uiOp(VM_EOPCODE_index);
    oBuilder.m_fn_uiPushInt(6);
    oBuilder.m_fn_uiOp(VM_EOPCODE_storeThrough);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiOp(VM_EOPCODE_delete);
    // A null object: local 0 of a fresh frame.
    oBuilder.m_fn_uiPushInt(0);
    // Overwrites the stale object with 0, so the access below meets a null object instead of a
    // deleted one and gives a different report.
    oBuilder.m_fn_uiStoreLocal(0);
    oBuilder.m_fn_uiFull(VM_EOPCODE_pushObject, 0, pointert, refLocal);
    oBuilder.m_fn_uiPushInt(0);
    oBuilder.m_fn_uiOp(VM_EOPCODE_index);
    oBuilder.m_fn_uiOp(VM_EOPCODE_loadThrough);
    // Drops what the failed load left, so that the kept value is the one on top for the return.
    oBuilder.m_fn_uiOp(VM_EOPCODE_pop);
    oBuilder.m_fn_uiPushLocal(1);
    oBuilder.m_fn_uiReturnValue(poFunction);
    oBuilder.m_fn_vExport(poFunction);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();

    Net_CArgument oResult;
    poMemory->CallFunction("f", 0, nullptr, &oResult);
    // Getting 5 back proves two things: the value was read before the delete, and none of the
    // three faults in between abandoned the call.
    EXPECT_EQ(oResult.m_i32Value, 5);
    // An exact count, so the write after the delete may be reported only once although it takes an
    // index and a store.
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! object deleted or unknown"), 2u)
        << "the write after delete and the second delete";
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! null object"));
}

TEST(Interpreter, ANativeReachesAScriptArraysSlotsThroughTheMachine)
{
    ProgramBuilder oBuilder;
    const int iFill = oBuilder.m_fn_iExtern("Fill", 1);
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 0, 1);
    oBuilder.m_fn_vBegin(poFunction);
    oBuilder.m_fn_uiPushInt(4);
    oBuilder.m_fn_uiOp(VM_EOPCODE_newArray);
    oBuilder.m_fn_uiStoreLocal(0);
    // Pushes the array value itself, as the native needs the object and not a reference to one of
    // its slots.
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiCallExtern(iFill, 1);
    // The native writes no result, yet the call leaves a value on the stack in its place, which
    // has to be removed.
    oBuilder.m_fn_uiOp(VM_EOPCODE_pop);
    oBuilder.m_fn_uiFull(VM_EOPCODE_pushObject, 0, pointert, refLocal);
    oBuilder.m_fn_uiPushInt(3);
    oBuilder.m_fn_uiOp(VM_EOPCODE_index);
    oBuilder.m_fn_uiOp(VM_EOPCODE_loadThrough);
    oBuilder.m_fn_uiReturnValue(poFunction);
    oBuilder.m_fn_vExport(poFunction);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    poMemory->LinkExternalFunction(nullptr, "Fill",
                                   [](void*, VM_CMemory* pMemory, unsigned, Net_CArgument* _doParams, Net_CArgument*) {
                                       std::uint32_t uiCount = 0;
                                       // Gives the address of the first slot and the number of
                                       // slots, here 4. The loop then writes 0, 10, 20 and 30
                                       // straight into the script's array, and the script reads
                                       // slot 3 back as 30.
                                       Net_CArgument* poSlots = pMemory->GetObjectSlots(_doParams[0], &uiCount);
                                       for (std::uint32_t i = 0; i < uiCount; ++i)
                                           poSlots[i].Set_i32Value(static_cast<std::int32_t>(10 * i));
                                       return true;
                                   });
    Net_CArgument oResult;
    poMemory->CallFunction("f", 0, nullptr, &oResult);
    EXPECT_EQ(oResult.m_i32Value, 30);
    // Starts as 7 to show that a failed lookup sets the count to 0 itself; a caller looping up to
    // the count then does nothing with the null pointer.
    std::uint32_t uiCount = 7;
    EXPECT_EQ(poMemory->GetObjectSlots(Net_fnInt(12345), &uiCount), nullptr);
    EXPECT_EQ(uiCount, 0u);
}

TEST(Interpreter, AStructurePassedByAddressIsWrittenThroughItsReference)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    // set(ref s, i): s[i] = 77
    VM_CSymbol* poSet = oBuilder.m_fn_poFunction("set", 2, 2);
    VM_CSymbol* poMain = oBuilder.m_fn_poFunction("main", 1, 4);
    oBuilder.m_fn_vBegin(poSet);
    // Slot 0 already holds a reference, so it is pushed as a plain value before indexing. The
    // tests on objects use pushObject here, because their variable holds the object.
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiPushLocal(1);
    oBuilder.m_fn_uiOp(VM_EOPCODE_index);
    oBuilder.m_fn_uiPushInt(77);
    oBuilder.m_fn_uiOp(VM_EOPCODE_storeThrough);
    oBuilder.m_fn_uiReturn(poSet);
    // main(i): a structure of 3 slots in locals 1 to 3; set(&s, i); return s[2];
    oBuilder.m_fn_vBegin(poMain);
    // A pointer to slot 1 that also carries the structure's size of 3 slots. The size travels with
    // the reference, which is how set, knowing nothing of the structure, is still stopped at index
    // 3.
    oBuilder.m_fn_uiFull(VM_EOPCODE_pushConstant, 1, pointert, refStack, 3);
    // Turns slot 1 of main's frame into a position in the whole stack. Without it the reference
    // would not lead back to main's slots once set runs in a frame of its own.
    oBuilder.m_fn_uiOp(VM_EOPCODE_addFrameIndex);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiCall(poSet);
    // A function without value leaves an empty one for its caller, so the slot has to be popped
    // here as well.
    oBuilder.m_fn_uiOp(VM_EOPCODE_pop);
    // The structure begins at slot 1, so s[2] is slot 1 + 2 = 3.
    oBuilder.m_fn_uiPushLocal(3);
    oBuilder.m_fn_uiReturnValue(poMain);
    oBuilder.m_fn_vExport(poMain);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();

    Net_CArgument oResult;
    const Net_CArgument oTwo = Net_fnInt(2);
    poMemory->CallFunction("main", 1, &oTwo, &oResult);
    EXPECT_EQ(oResult.m_i32Value, 77);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));

    // Index 3 would land just past the structure, and therefore past main's four slots. The report
    // must name both the index and the size that came with the reference.
    const Net_CArgument oThree = Net_fnInt(3);
    poMemory->CallFunction("main", 1, &oThree, &oResult);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! out of bound (index 3, 3 slots)"));
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
}

TEST(Interpreter, FixedArraysInVariablesAreBoundByTheirSize)
{
    // The frame has 4 slots and the array takes 3 of them, so index 3 is a real slot of the frame.
    // Only the size given in the instruction can refuse it.
    for (std::int32_t iIndex : {0, 2, 3})
    {
        LogCapture oLog;
        // locals 0 to 2 are an array of 3: a[i] = 8; return a[i];
        const Net_CArgument oResult = fnEvaluate(
            [&](ProgramBuilder& _roBuilder) {
                // The index goes below the value on the stack; the store takes both, and the read
                // afterwards needs the index pushed again.
                _roBuilder.m_fn_uiPushInt(iIndex);
                _roBuilder.m_fn_uiPushInt(8);
                _roBuilder.m_fn_uiFull(VM_EOPCODE_storeIndexed, 0, pointert, refLocal, 3);
                _roBuilder.m_fn_uiPushInt(iIndex);
                _roBuilder.m_fn_uiFull(VM_EOPCODE_pushIndexed, 0, pointert, refLocal, 3);
            },
            4);
        const bool bInBound = iIndex < 3;
        EXPECT_EQ(oResult.m_i32Value, bInBound ? 8 : 0) << iIndex;
        EXPECT_EQ(oLog.m_fn_bContains("ASSERT ! out of bound"), !bInBound) << iIndex;
    }
}

TEST(Interpreter, AFunctionPointerIsCalledThroughItsVariable)
{
    ProgramBuilder oBuilder;
    VM_CSymbol* poTwice = oBuilder.m_fn_poFunction("twice", 1, 1);
    VM_CSymbol* poMain = oBuilder.m_fn_poFunction("main", 0, 1);
    oBuilder.m_fn_vBegin(poTwice);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiOp(VM_EOPCODE_addInt);
    oBuilder.m_fn_uiReturnValue(poTwice);
    oBuilder.m_fn_vBegin(poMain);
    // Puts the function itself in slot 0 as a value. The call below names that slot and not twice,
    // so the target is known only when the program runs.
    oBuilder.m_fn_roCode().EmitSymbol(VM_EOPCODE_pushFunction, poTwice);
    oBuilder.m_fn_uiStoreLocal(0);
    // The argument is pushed before the call, as for a direct one; twice adds it to itself, 21 +
    // 21 = 42.
    oBuilder.m_fn_uiPushInt(21);
    oBuilder.m_fn_uiFull(VM_EOPCODE_callPointer, 0, pointert, refLocal, 1);
    oBuilder.m_fn_uiReturnValue(poMain);
    oBuilder.m_fn_vExport(poMain);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    Net_CArgument oResult;
    poMemory->CallFunction("main", 0, nullptr, &oResult);
    EXPECT_EQ(oResult.m_i32Value, 42);
}

TEST(Interpreter, FatalFaultsAbandonTheCallAndTheMachineRunsOn)
{
    struct SCase
    {
        const char* m_szReport;
        // Emits the instructions that must fail. They run inside fault, whose frame has a text
        // parameter in slot 0 and an unset local in slot 1.
        std::function<void(ProgramBuilder&)> m_fnFault;
    };
    // Each row pairs a report with the code that causes it. The heap reports print the address in
    // hexadecimal, so 3e8 is 1000, and their size of 1 is the single global declared below. The
    // null function pointer comes from slot 1, which nothing has assigned.
    const SCase aoCases[] = {
        {"tried to read from heap at 3e8 whereas memory size is 1.",
         [](ProgramBuilder& _roBuilder) { _roBuilder.m_fn_uiPushGlobal(1000); }},
        {"tried to write to heap at 3e8 whereas memory size is 1.",
         [](ProgramBuilder& _roBuilder) {
             _roBuilder.m_fn_uiPushInt(1);
             _roBuilder.m_fn_uiStoreGlobal(1000);
         }},
        {"Wow! How did you do that? (stack size=4096)",
         [](ProgramBuilder& _roBuilder) { _roBuilder.m_fn_uiPushLocal(5000); }},
        {"writing to high in the stack ?",
         [](ProgramBuilder& _roBuilder) {
             // The value must be there for the store to take; slot 40 is then far above the top of
             // this small frame though well inside the 4096 slots, so it is the height of the
             // write that is refused and not the stack size.
             _roBuilder.m_fn_uiPushInt(1);
             _roBuilder.m_fn_uiStoreLocal(40);
         }},
        {"Can't get code pointer values (3)...",
         [](ProgramBuilder& _roBuilder) { _roBuilder.m_fn_uiFull(VM_EOPCODE_callPointer, 0, pointert, refCode, 0); }},
        {"call through a null function pointer",
         [](ProgramBuilder& _roBuilder) { _roBuilder.m_fn_uiFull(VM_EOPCODE_callPointer, 1, pointert, refLocal, 0); }},
        {"Wow! How did you do that? (stack size=4096)",
         [](ProgramBuilder& _roBuilder) {
             // The frame of fault takes four slots: two of its own, the saved frame index and the
             // return address. Six pops therefore go below the bottom of the stack.
             for (int i = 0; i < 6; ++i)
                 _roBuilder.m_fn_uiOp(VM_EOPCODE_pop);
         }},
    };
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        ProgramBuilder oBuilder;
        oBuilder.m_fn_iGlobalInt(4);
        VM_CSymbol* poFault = oBuilder.m_fn_poFunction("fault", 1, 2);
        oBuilder.m_fn_vBegin(poFault);
        roCase.m_fnFault(oBuilder);
        // Code that would return 1 if the machine carried on after the fault. The empty result
        // expected below shows that it is not reached.
        oBuilder.m_fn_uiPushInt(1);
        oBuilder.m_fn_uiReturnValue(poFault);
        oBuilder.m_fn_vExport(poFault);
        // A second function in the same program, called after the fault. It reads the global, so
        // its result of 4 shows that the heap and the code survived the abandoned call.
        VM_CSymbol* poFine = oBuilder.m_fn_poFunction("fine", 0, 0);
        oBuilder.m_fn_vBegin(poFine);
        oBuilder.m_fn_uiPushGlobal(0);
        oBuilder.m_fn_uiReturnValue(poFine);
        oBuilder.m_fn_vExport(poFine);
        std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();

        Net_CArgument oResult = Net_fnInt(-1);
        // A text argument, so the frame that is given up holds a string and not just numbers.
        const Net_CArgument oArg = Net_fnText("argument");
        poMemory->CallFunction("fault", 1, &oArg, &oResult);
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("ASSERT ! ") + roCase.m_szReport)) << roCase.m_szReport << "\n"
                                                                                       << oLog.m_fn_strText();
        EXPECT_EQ(oResult.GetType(), eNoType) << roCase.m_szReport;
        EXPECT_EQ(poMemory->GetStackPointer(), 0u);
        EXPECT_EQ(poMemory->GetFrameIndex(), 0u);
        poMemory->CallFunction("fine", 0, nullptr, &oResult);
        EXPECT_EQ(oResult.m_i32Value, 4) << roCase.m_szReport;
    }
}

// A damaged program whose return does not match the frame its enter made must not carry on
// from the host's return address with the caller's slots taken for a frame.
TEST(Interpreter, AReturnThatDoesNotMatchItsFrameAbandonsTheCall)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    const std::int32_t iCounter = oBuilder.m_fn_iGlobalInt(0);
    // At address 0, where every host call returns to: counts its runs.
    VM_CSymbol* poCount = oBuilder.m_fn_poFunction("count", 0, 0);
    // This body has to be begun before that of f, as its place at address 0 depends on being the
    // first code emitted.
    oBuilder.m_fn_vBegin(poCount);
    oBuilder.m_fn_uiPushGlobal(iCounter);
    oBuilder.m_fn_uiPushInt(1);
    oBuilder.m_fn_uiOp(VM_EOPCODE_addInt);
    oBuilder.m_fn_uiStoreGlobal(iCounter);
    oBuilder.m_fn_uiPushInt(0);
    oBuilder.m_fn_uiReturnValue(poCount);
    // f reserves one local but returns as if it had none.
    VM_CSymbol* poF = oBuilder.m_fn_poFunction("f", 0, 1);
    // Never given a body: it exists only so that a return can be emitted for a frame of 0 slots.
    VM_CSymbol* poNoLocal = oBuilder.m_fn_poFunction("noLocal", 0, 0);
    poNoLocal->SetInitialized(1);
    oBuilder.m_fn_vBegin(poF);
    oBuilder.m_fn_uiPushInt(5);
    // The enter of f made a frame with one slot, while this return is emitted for none, so the
    // saved frame index and return address are not where the return looks for them.
    oBuilder.m_fn_uiReturnValue(poNoLocal);
    oBuilder.m_fn_vExport(poF);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();

    Net_CArgument oResult;
    poMemory->CallFunction("f", 0, nullptr, &oResult);
    EXPECT_EQ(oResult.GetType(), eNoType);
    // A return that wrongly went on from address 0 would run count and raise the global to 1, so 0
    // shows that execution stopped at the damaged return.
    EXPECT_EQ(poMemory->GetHeapSlot(static_cast<std::uint32_t>(iCounter))->m_i32Value, 0) << "nothing else ran";
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
    // The machine keeps its own count of calls given up, which tells this ending apart from a
    // function that merely returned no value.
    EXPECT_EQ(poMemory->GetNumAbandonedCalls(), 1);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! call frame damaged"));
}

TEST(Interpreter, RunningOffTheEndOfTheCodeIsReportedAndAbandoned)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 0, 0);
    oBuilder.m_fn_vBegin(poFunction);
    // The body ends with this push and has no return, and no other function follows it, so
    // execution reaches the end of the code with the value 3 still on the stack.
    oBuilder.m_fn_uiPushInt(3);
    oBuilder.m_fn_vExport(poFunction);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    Net_CArgument oResult;
    poMemory->CallFunction("f", 0, nullptr, &oResult);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! pb with stack 0/3"));
    EXPECT_EQ(oResult.GetType(), eNoType);
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
}

TEST(Interpreter, ANativeMayCallBackIntoTheScripts)
{
    ProgramBuilder oBuilder;
    const int iNative = oBuilder.m_fn_iExtern("CallInner", 1);
    VM_CSymbol* poInner = oBuilder.m_fn_poFunction("inner", 1, 2);
    oBuilder.m_fn_vBegin(poInner);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiPushInt(100);
    oBuilder.m_fn_uiOp(VM_EOPCODE_mulInt);
    oBuilder.m_fn_uiReturnValue(poInner);
    oBuilder.m_fn_vExport(poInner);
    VM_CSymbol* poOuter = oBuilder.m_fn_poFunction("outer", 1, 3);
    oBuilder.m_fn_vBegin(poOuter);
    // Slot 2 is set before the native call and read after it. If the nested run of inner disturbed
    // the frame of outer, the final sum would no longer be 307.
    oBuilder.m_fn_uiPushInt(7);
    oBuilder.m_fn_uiStoreLocal(2);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiCallExtern(iNative, 1);
    oBuilder.m_fn_uiPushLocal(2);
    oBuilder.m_fn_uiOp(VM_EOPCODE_addInt);
    oBuilder.m_fn_uiReturnValue(poOuter);
    oBuilder.m_fn_vExport(poOuter);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    poMemory->LinkExternalFunction(
        nullptr, "CallInner",
        [](void*, VM_CMemory* pMemory, unsigned, Net_CArgument* _doParams, Net_CArgument* _poResult) {
            // The nested call must bring the stack back to where it was on entry, and not to 0,
            // since the frame of outer and the native's arguments still lie below.
            const std::uint32_t uiSP = pMemory->GetStackPointer();
            // Hands the native's own argument and result slots on to inner, so 3 * 100 = 300 lands
            // directly in the result that outer receives; outer then adds its 7.
            pMemory->CallFunction("inner", 1, _doParams, _poResult);
            EXPECT_EQ(pMemory->GetStackPointer(), uiSP);
            return true;
        });
    const Net_CArgument oArg = Net_fnInt(3);
    Net_CArgument oResult;
    poMemory->CallFunction("outer", 1, &oArg, &oResult);
    EXPECT_EQ(oResult.m_i32Value, 307);
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
}

TEST(Interpreter, PrintAndAssertWriteTheScriptsTextAsItStands)
{
    LogCapture oLog;
    const Net_CArgument oResult = fnEvaluate([](ProgramBuilder& _roBuilder) {
        // The percent sign and the letter after it check that a script's text is never used as a
        // format string, which would look for an argument that is not there.
        _roBuilder.m_fn_uiPushString("100%d done");
        _roBuilder.m_fn_uiOp(VM_EOPCODE_print);
        _roBuilder.m_fn_uiPushFloat(2.5f);
        _roBuilder.m_fn_uiOp(VM_EOPCODE_print);
        const std::int32_t iFile = _roBuilder.m_fn_roCode().AddSourceFile("/scripts/race.cn");
        _roBuilder.m_fn_uiPushString("speed > 0 %s");
        _roBuilder.m_fn_roCode().EmitSized(VM_EOPCODE_assert, 12, static_cast<std::uint32_t>(iFile));
        // fnEvaluate needs a value to return. Getting this 1 back also shows that the assert
        // reports and lets the script go on.
        _roBuilder.m_fn_uiPushInt(1);
    });
    EXPECT_EQ(oResult.m_i32Value, 1);
    EXPECT_TRUE(oLog.m_fn_bContains("Sortie: 100%d done\n"));
    EXPECT_TRUE(oLog.m_fn_bContains("Sortie: 2.500000\n"));
    EXPECT_TRUE(oLog.m_fn_bContains("/scripts/race.cn(0012):"));
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! speed > 0 %s (speed > 0 %s)"));
}

TEST(Interpreter, NativesCallingBackIntoScriptsNestOnlySoDeep)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    const int iAgain = oBuilder.m_fn_iExtern("Again");
    VM_CSymbol* poFunction = oBuilder.m_fn_poFunction("f", 0, 0);
    oBuilder.m_fn_vBegin(poFunction);
    oBuilder.m_fn_uiCallExtern(iAgain, 0);
    oBuilder.m_fn_uiReturnValue(poFunction);
    oBuilder.m_fn_vExport(poFunction);
    std::unique_ptr<VM_CMemory> poMemory = oBuilder.m_fn_poLoad();
    // A lambda passed as a plain callback cannot capture, and a static variable can be used in it
    // without a capture.
    static int s_iDepth = 0;
    // Set again at each run, because a static keeps its value when the test is repeated in one
    // process.
    s_iDepth = 0;
    poMemory->LinkExternalFunction(nullptr, "Again",
                                   [](void*, VM_CMemory* pMemory, unsigned, Net_CArgument*, Net_CArgument* _poResult) {
                                       ++s_iDepth;
                                       // Runs f again, which calls this native again, so host
                                       // calls and natives alternate until the machine refuses
                                       // one. Nothing in the scripts or the native ends the chain.
                                       pMemory->CallFunction("f", 0, nullptr, _poResult);
                                       return true;
                                   });
    poMemory->CallFunction("f", 0, nullptr, nullptr);
    // Each accepted call of f runs the native once, so the counter stops at the number of calls
    // accepted. The next call, made by the innermost native, is the one refused.
    EXPECT_EQ(s_iDepth, VM_EXECUTE_DEPTH_MAX);
    // One report only: the refusal concerns the innermost call, and the outer ones then return one
    // after another in the normal way.
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! scripts called from natives nest too deep"), 1u);
    EXPECT_EQ(poMemory->GetStackPointer(), 0u);
}
