// The instruction set: layouts and lengths, decoding, the emitters and the link pass.
#include "ProgramBuilder.h"

#include "platform/Endian.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

TEST(InstructionSet, EveryOpcodeHasTheLengthOfItsLayout)
{
    // Opcodes are listed by number, so renumbering one or changing its layout has to be mirrored
    // here. The lengths add up from the fields: 1 byte of opcode and 4 of value make 5, a 16-bit
    // size makes 7, and the type, reference and info in place of the size make 9.
    const std::set<int> oFull = {2, 3, 7, 8, 13, 20, 21};
    const std::set<int> oValueSize = {10, 12, 16, 67, 69};
    const std::set<int> oValue = {4, 5, 11, 14, 15, 17, 18, 19, 68, 70, 71, 72, 80};
    for (int iOpcode = 0; iOpcode < 256; ++iOpcode)
    {
        // Holds for whatever is in none of the sets, including the byte values beyond the last
        // opcode.
        std::uint32_t uiExpected = 1;
        if (oFull.count(iOpcode))
            uiExpected = 9;
        else if (oValueSize.count(iOpcode))
            uiExpected = 7;
        else if (oValue.count(iOpcode))
            uiExpected = 5;
        EXPECT_EQ(VM_fnGetInstructionLength(static_cast<std::uint8_t>(iOpcode)), uiExpected) << iOpcode;
    }
}

TEST(InstructionSet, AByteBeyondTheOpcodesDecodesAsOneByteAndIsReported)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    // The first byte of the jump's value, read as an instruction, is byte 82.
    const std::uint32_t uiJump = roCode.Emit(VM_EOPCODE_jump, VM_EOPCODE_Count);
    EXPECT_EQ(roCode.GetInstructionLength(uiJump), 5u);
    EXPECT_FALSE(oLog.m_fn_bContains("Unexpected Opcode"));
    // One byte into the jump lies the low byte of its value, 82, because values are little-endian.
    // It is no opcode, so the length falls back to 1, which still lets a reader move on.
    EXPECT_EQ(roCode.GetInstructionLength(uiJump + 1), 1u);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Unexpected Opcode"));
}

TEST(InstructionSet, FieldsAreReadWhereEachLayoutKeepsThem)
{
    ProgramBuilder oBuilder;
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    // Each field gets a different value, and a negative one for the operand, so a field read from
    // a wrong offset or without its sign would not match by chance.
    const std::uint32_t uiFull = oBuilder.m_fn_uiFull(VM_EOPCODE_push, -7, pointert, refLocal, 0xBEEF);
    const std::uint32_t uiSized = roCode.EmitSized(VM_EOPCODE_callExternal, 0x01020304, 0x0506);
    const std::uint32_t uiValue = roCode.Emit(VM_EOPCODE_jump, 0xA0B0C0D0);

    Net_CArgument oOperand;
    roCode.DecodeOperand(uiFull, &oOperand);
    EXPECT_EQ(oOperand.m_i32Value, -7);
    EXPECT_EQ(oOperand.m_eType, pointert);
    EXPECT_EQ(oOperand.m_ucPointerKind, refLocal);
    EXPECT_EQ(oOperand.m_usPointerInfo, 0xBEEF);

    EXPECT_EQ(roCode.GetOperand(uiSized), 0x01020304u);
    EXPECT_EQ(roCode.GetInstructionSize(uiSized), 0x0506);
    EXPECT_EQ(roCode.GetOperand(uiValue), 0xA0B0C0D0u);

    // Little-endian and unaligned, as the file keeps them.
    const std::uint8_t* pucCode = roCode.GetCode();
    EXPECT_EQ(pucCode[uiSized], VM_EOPCODE_callExternal);
    // The value starts right behind the opcode and the size right behind the value, at offsets 1
    // and 5.
    EXPECT_EQ(Plat_fnReadU32(pucCode + uiSized + 1), 0x01020304u);
    EXPECT_EQ(Plat_fnReadU16(pucCode + uiSized + 5), 0x0506);
    // The full instruction takes bytes 0 to 8, so the sized one starts at 9 and, being 7 long,
    // puts the jump at 16. No padding is added.
    EXPECT_EQ(uiSized, 9u);
    EXPECT_EQ(uiValue, 16u);
}

TEST(InstructionSet, SettersRefuseFieldsTheLayoutLacks)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    const std::uint32_t uiJump = roCode.Emit(VM_EOPCODE_jump, 5);
    // Starts at byte 5, directly behind the jump. A size written at offset 5 of the jump would
    // land on this instruction, which the operand check below would notice.
    const std::uint32_t uiCall = roCode.EmitSized(VM_EOPCODE_callExternal, 0, 1);

    EXPECT_FALSE(roCode.SetInstructionType(uiCall, i32t));
    EXPECT_TRUE(oLog.m_fn_bContains("Cannot set type to an instruction not using it"));
    EXPECT_FALSE(roCode.SetInstructionReference(uiJump, refHeap));
    EXPECT_TRUE(oLog.m_fn_bContains("Cannot set reference to an instruction not using it"));
    EXPECT_FALSE(roCode.SetInstructionSize(uiJump, 3));
    EXPECT_TRUE(oLog.m_fn_bContains("Cannot set size to an instruction not using it"));
    EXPECT_EQ(roCode.GetOperand(uiCall), 0u) << "the jump's neighbour is untouched";

    // 65535 is the largest value 16 bits can hold; 65536 would wrap to 0, so it is refused
    // instead.
    EXPECT_TRUE(roCode.SetInstructionSize(uiCall, 65535));
    EXPECT_EQ(roCode.GetInstructionSize(uiCall), 65535);
    EXPECT_FALSE(roCode.SetInstructionSize(uiCall, 65536));
    EXPECT_TRUE(oLog.m_fn_bContains("Size cannot be stored on 16 bits"));
}

TEST(InstructionSet, ACountOf65535IsTooLargeForACall)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    // The value would fit into 16 bits and SetInstructionSize accepts it, but EmitSized reports it
    // for a call, so the two have different limits.
    oBuilder.m_fn_roCode().EmitSized(VM_EOPCODE_callExternal, 0, 65535);
    EXPECT_TRUE(oLog.m_fn_bContains("Invalid num param value which can not be stored on 16bits"));
}

TEST(InstructionSet, NothingIsEmittedWhileGenerationIsOff)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    roCode.Emit(VM_EOPCODE_nop);
    roCode.EndCodeGeneration();
    EXPECT_EQ(roCode.Emit(VM_EOPCODE_pop), VM_NO_INSTRUCTION);
    EXPECT_EQ(oBuilder.m_fn_uiPushInt(3), VM_NO_INSTRUCTION);
    // Turning generation off also blocks changes to code already emitted, not just new
    // instructions.
    EXPECT_FALSE(roCode.SetOperand(0, 1));
    // Still just behind the single nop: the refused emits did not move the top.
    EXPECT_EQ(roCode.GetTopOpcodePointer(), 1u);
    // Ending a generation that is already off is reported; Begin and End are meant to come in
    // pairs.
    roCode.EndCodeGeneration();
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! vm assert error"));
    roCode.BeginCodeGeneration();
    // Generation resumes where it stopped, at byte 1, instead of starting over.
    EXPECT_EQ(roCode.Emit(VM_EOPCODE_pop), 1u);
}

TEST(InstructionSet, ACodeBufferThatIsFullTakesNoMoreInstructions)
{
    LogCapture oLog;
    ProgramBuilder oBuilder(1); // room for one instruction of 9 bytes
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    EXPECT_EQ(roCode.Emit(VM_EOPCODE_jump, 1), 0u);
    // A second jump would need bytes 5 to 9, one more than the buffer has. It is refused as a
    // whole and the top stays at 5, so the nop below can still use that place.
    EXPECT_EQ(roCode.Emit(VM_EOPCODE_jump, 2), VM_NO_INSTRUCTION);
    EXPECT_TRUE(oLog.m_fn_bContains("tried to write to code segment at 5 whereas code memory size is 9."));
    EXPECT_EQ(roCode.Emit(VM_EOPCODE_nop), 5u) << "a shorter instruction still fits";
}

TEST(InstructionSet, AnEmitterGivenAnotherOpcodeReservesItsBytesAndReports)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    // Emit writes the 5-byte layout, while call has the 7-byte one with a size. The top still
    // advances by 7 so that later instructions stay aligned with the decoder, but the 99 is not
    // stored.
    const std::uint32_t uiAt = roCode.Emit(VM_EOPCODE_call, 99);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Wrong opcode"));
    EXPECT_EQ(roCode.GetTopOpcodePointer(), uiAt + 7);
    EXPECT_EQ(roCode.GetOperand(uiAt), 0u);
}

TEST(InstructionSet, EmitStringStoresEachTextOnce)
{
    ProgramBuilder oBuilder;
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    const std::uint32_t uiFirst = roCode.EmitString(VM_EOPCODE_pushString, "hello");
    const std::uint32_t uiSecond = roCode.EmitString(VM_EOPCODE_localName, "hello");
    // The operand is the string's index or place, not the text, so equal operands from two
    // different opcodes mean one shared entry.
    EXPECT_EQ(roCode.GetOperand(uiFirst), roCode.GetOperand(uiSecond));
    EXPECT_STREQ(roCode.GetString(static_cast<std::int32_t>(roCode.GetOperand(uiFirst))), "hello");
}

TEST(InstructionSet, PatchExternalIndexOnlyTouchesACallExternal)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    const std::uint32_t uiCall = roCode.EmitSized(VM_EOPCODE_callExternal, 0, 4);
    // Works on the instruction emitted last. That is the callExternal here, but the jump at the
    // second call, which is left alone and reported.
    roCode.PatchExternalIndex(3);
    EXPECT_EQ(roCode.GetOperand(uiCall), 3u);
    const std::uint32_t uiJump = roCode.Emit(VM_EOPCODE_jump, 8);
    roCode.PatchExternalIndex(5);
    EXPECT_EQ(roCode.GetOperand(uiJump), 8u);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! compiler internal error"));
}

TEST(InstructionSet, LinkTurnsFunctionSymbolsIntoAddressesCountsAndFrameSizes)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    // Two parameters in a frame of five slots. Keeping the two numbers different lets the checks
    // below tell which one each instruction received.
    VM_CSymbol* poCallee = oBuilder.m_fn_poFunction("callee", 2, 5);
    VM_CSymbol* poCaller = oBuilder.m_fn_poFunction("caller", 0, 0);
    oBuilder.m_fn_vBegin(poCaller);
    // Emitted before the callee has a body, so its address is not known yet and has to be filled
    // in by Link.
    const std::uint32_t uiCall = oBuilder.m_fn_uiCall(poCallee);
    const std::uint32_t uiPointer = roCode.EmitSymbol(VM_EOPCODE_pushFunction, poCallee);
    oBuilder.m_fn_uiReturn(poCaller);
    oBuilder.m_fn_vBegin(poCallee);
    // The function's address is that of its first instruction, the one that makes room for the
    // locals.
    const std::uint32_t uiEnter = poCallee->GetAddress();
    const std::uint32_t uiReturn = oBuilder.m_fn_uiReturnValue(poCallee);
    VM_CInterface* poInterface = oBuilder.m_fn_poInterface("Events");
    poInterface->AddMessage(poCallee, "OnCall");

    roCode.Link();
    EXPECT_EQ(roCode.GetOperand(uiCall), static_cast<std::uint32_t>(poCallee->GetAddress()));
    EXPECT_EQ(roCode.GetInstructionSize(uiCall), 2);
    // The caller has already pushed the 2 parameters, so entering adds only 5 - 2 = 3 slots, while
    // the return has to remove all 5.
    EXPECT_EQ(roCode.GetOperand(uiEnter), 3u) << "locals beyond the parameters";
    EXPECT_EQ(roCode.GetOperand(uiReturn), 5u) << "the whole frame is popped";
    EXPECT_EQ(roCode.GetOperand(uiPointer), static_cast<std::uint32_t>(poCallee->GetAddress()));
    // For a pushed function the size field carries the whole frame, 5, whereas the direct call
    // above carries the parameter count, 2.
    EXPECT_EQ(roCode.GetInstructionSize(uiPointer), 5);
    // The message was bound before linking and holds the address only afterwards.
    EXPECT_EQ(poInterface->GetMessage("OnCall")->GetFunctionAddress(),
              static_cast<std::uint32_t>(poCallee->GetAddress()));
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));
}

TEST(InstructionSet, LinkReportsFunctionsWithoutBodyAndFramesTooSmall)
{
    LogCapture oLog;
    ProgramBuilder oBuilder;
    // Never given to m_fn_vBegin, so it has no body whose address the call below could take.
    VM_CSymbol* poMissing = oBuilder.m_fn_poFunction("missing", 0, 0);
    // Three parameters cannot fit in a frame of one slot, which Link reports with both numbers.
    VM_CSymbol* poNarrow = oBuilder.m_fn_poFunction("narrow", 3, 1);
    oBuilder.m_fn_vBegin(poNarrow);
    oBuilder.m_fn_uiCall(poMissing);
    oBuilder.m_fn_roCode().Link();
    EXPECT_TRUE(oLog.m_fn_bContains("function missing declared and not implemented"));
    EXPECT_TRUE(oLog.m_fn_bContains("local size 1 too small 3"));
}
