// The instruction set of the script machine: the opcode numbers, the four instruction layouts
// and the length of every instruction. Compiled scripts store these bytes, so every number
// here is part of the compiled file's format.
#pragma once

#include <cstdint>

enum VM_EOpcode : std::uint8_t
{
    // Stack and object basics.
    VM_EOPCODE_nop = 0,
    VM_EOPCODE_pop = 1,
    VM_EOPCODE_push = 2,
    VM_EOPCODE_pushConstant = 3,
    VM_EOPCODE_pushString = 4,
    VM_EOPCODE_new = 5,
    VM_EOPCODE_newArray = 6,
    VM_EOPCODE_pushIndexed = 7,
    VM_EOPCODE_pushObject = 8,
    VM_EOPCODE_addFrameIndex = 9,
    // Calls and returns.
    VM_EOPCODE_call = 10,
    VM_EOPCODE_enter = 11,
    VM_EOPCODE_callExternal = 12,
    VM_EOPCODE_callPointer = 13,
    VM_EOPCODE_return = 14,
    VM_EOPCODE_returnValue = 15,
    VM_EOPCODE_pushFunction = 16,
    // Jumps.
    VM_EOPCODE_jump = 17,
    VM_EOPCODE_jumpIfFalse = 18,
    VM_EOPCODE_jumpIfTrue = 19,
    // Stores, delete and load through a reference.
    VM_EOPCODE_store = 20,
    VM_EOPCODE_storeIndexed = 21,
    VM_EOPCODE_storeThrough = 22,
    VM_EOPCODE_delete = 23,
    VM_EOPCODE_loadThrough = 24,
    // Arithmetic, concatenation and indexing.
    VM_EOPCODE_concat = 25,
    VM_EOPCODE_addInt = 26,
    VM_EOPCODE_addFloat = 27,
    VM_EOPCODE_subInt = 28,
    VM_EOPCODE_subFloat = 29,
    VM_EOPCODE_mulInt = 30,
    VM_EOPCODE_mulFloat = 31,
    VM_EOPCODE_divInt = 32,
    VM_EOPCODE_divFloat = 33,
    VM_EOPCODE_modInt = 34,
    VM_EOPCODE_index = 35,
    // Conversions.
    VM_EOPCODE_toInt = 36,
    VM_EOPCODE_toFloat = 37,
    // Comparisons.
    VM_EOPCODE_eqInt = 38,
    VM_EOPCODE_eqString = 39,
    VM_EOPCODE_eqFloat = 40,
    VM_EOPCODE_neInt = 41,
    VM_EOPCODE_neString = 42,
    VM_EOPCODE_neFloat = 43,
    VM_EOPCODE_gtInt = 44,
    VM_EOPCODE_gtFloat = 45,
    VM_EOPCODE_gtString = 46,
    VM_EOPCODE_ltInt = 47,
    VM_EOPCODE_ltFloat = 48,
    VM_EOPCODE_ltString = 49,
    VM_EOPCODE_geInt = 50,
    VM_EOPCODE_geFloat = 51,
    VM_EOPCODE_geString = 52,
    VM_EOPCODE_leInt = 53,
    VM_EOPCODE_leFloat = 54,
    VM_EOPCODE_leString = 55,
    // Negations, sign change, bitwise and logical operators.
    VM_EOPCODE_notInt = 56,
    VM_EOPCODE_notFloat = 57,
    VM_EOPCODE_bitNot = 58,
    VM_EOPCODE_negInt = 59,
    VM_EOPCODE_negFloat = 60,
    VM_EOPCODE_bitOr = 61,
    VM_EOPCODE_bitAnd = 62,
    VM_EOPCODE_bitXor = 63,
    VM_EOPCODE_logicalOr = 64,
    VM_EOPCODE_logicalAnd = 65,
    VM_EOPCODE_xor = 66,
    // Assertion, debugger and print.
    VM_EOPCODE_assert = 67,
    VM_EOPCODE_line = 68,
    VM_EOPCODE_functionLocation = 69,
    VM_EOPCODE_enterFunction = 70,
    VM_EOPCODE_parameterName = 71,
    VM_EOPCODE_localName = 72,
    VM_EOPCODE_leaveFunction = 73,
    VM_EOPCODE_checkpoint = 74,
    VM_EOPCODE_breakpoint = 75,
    VM_EOPCODE_traceOn = 76,
    VM_EOPCODE_traceOff = 77,
    VM_EOPCODE_stepOn = 78,
    VM_EOPCODE_stepOff = 79,
    VM_EOPCODE_objectTypeName = 80,
    VM_EOPCODE_print = 81,

    VM_EOPCODE_Count = 82,
};

// The byte layouts. Every multi-byte field is little-endian and unaligned.
enum VM_EInstructionLayout : std::uint8_t
{
    VM_eLayout_Bare,      // 0 opcode
    VM_eLayout_Value,     // 0 opcode; 1-4 value
    VM_eLayout_ValueSize, // 0 opcode; 1-4 value; 5-6 size
    VM_eLayout_Full,      // 0 opcode; 1-4 value; 5 type; 6 reference kind; 7-8 size
};

// The largest number the 16-bit size field holds.
constexpr std::uint32_t VM_INSTRUCTION_SIZE_MAX = 0xFFFF;
// The longest instruction (the full layout).
constexpr std::uint32_t VM_INSTRUCTION_LENGTH_MAX = 9;

// The layout of each opcode, in opcode order.
inline constexpr VM_EInstructionLayout VM_aeOpcodeLayout[VM_EOPCODE_Count] = {
    VM_eLayout_Bare,      //  0 nop
    VM_eLayout_Bare,      //  1 pop
    VM_eLayout_Full,      //  2 push
    VM_eLayout_Full,      //  3 pushConstant
    VM_eLayout_Value,     //  4 pushString
    VM_eLayout_Value,     //  5 new
    VM_eLayout_Bare,      //  6 newArray
    VM_eLayout_Full,      //  7 pushIndexed
    VM_eLayout_Full,      //  8 pushObject
    VM_eLayout_Bare,      //  9 addFrameIndex
    VM_eLayout_ValueSize, // 10 call
    VM_eLayout_Value,     // 11 enter
    VM_eLayout_ValueSize, // 12 callExternal
    VM_eLayout_Full,      // 13 callPointer
    VM_eLayout_Value,     // 14 return
    VM_eLayout_Value,     // 15 returnValue
    VM_eLayout_ValueSize, // 16 pushFunction
    VM_eLayout_Value,     // 17 jump
    VM_eLayout_Value,     // 18 jumpIfFalse
    VM_eLayout_Value,     // 19 jumpIfTrue
    VM_eLayout_Full,      // 20 store
    VM_eLayout_Full,      // 21 storeIndexed
    VM_eLayout_Bare,      // 22 storeThrough
    VM_eLayout_Bare,      // 23 delete
    VM_eLayout_Bare,      // 24 loadThrough
    VM_eLayout_Bare,      // 25 concat
    VM_eLayout_Bare,      // 26 addInt
    VM_eLayout_Bare,      // 27 addFloat
    VM_eLayout_Bare,      // 28 subInt
    VM_eLayout_Bare,      // 29 subFloat
    VM_eLayout_Bare,      // 30 mulInt
    VM_eLayout_Bare,      // 31 mulFloat
    VM_eLayout_Bare,      // 32 divInt
    VM_eLayout_Bare,      // 33 divFloat
    VM_eLayout_Bare,      // 34 modInt
    VM_eLayout_Bare,      // 35 index
    VM_eLayout_Bare,      // 36 toInt
    VM_eLayout_Bare,      // 37 toFloat
    VM_eLayout_Bare,      // 38 eqInt
    VM_eLayout_Bare,      // 39 eqString
    VM_eLayout_Bare,      // 40 eqFloat
    VM_eLayout_Bare,      // 41 neInt
    VM_eLayout_Bare,      // 42 neString
    VM_eLayout_Bare,      // 43 neFloat
    VM_eLayout_Bare,      // 44 gtInt
    VM_eLayout_Bare,      // 45 gtFloat
    VM_eLayout_Bare,      // 46 gtString
    VM_eLayout_Bare,      // 47 ltInt
    VM_eLayout_Bare,      // 48 ltFloat
    VM_eLayout_Bare,      // 49 ltString
    VM_eLayout_Bare,      // 50 geInt
    VM_eLayout_Bare,      // 51 geFloat
    VM_eLayout_Bare,      // 52 geString
    VM_eLayout_Bare,      // 53 leInt
    VM_eLayout_Bare,      // 54 leFloat
    VM_eLayout_Bare,      // 55 leString
    VM_eLayout_Bare,      // 56 notInt
    VM_eLayout_Bare,      // 57 notFloat
    VM_eLayout_Bare,      // 58 bitNot
    VM_eLayout_Bare,      // 59 negInt
    VM_eLayout_Bare,      // 60 negFloat
    VM_eLayout_Bare,      // 61 bitOr
    VM_eLayout_Bare,      // 62 bitAnd
    VM_eLayout_Bare,      // 63 bitXor
    VM_eLayout_Bare,      // 64 logicalOr
    VM_eLayout_Bare,      // 65 logicalAnd
    VM_eLayout_Bare,      // 66 xor
    VM_eLayout_ValueSize, // 67 assert
    VM_eLayout_Value,     // 68 line
    VM_eLayout_ValueSize, // 69 functionLocation
    VM_eLayout_Value,     // 70 enterFunction
    VM_eLayout_Value,     // 71 parameterName
    VM_eLayout_Value,     // 72 localName
    VM_eLayout_Bare,      // 73 leaveFunction
    VM_eLayout_Bare,      // 74 checkpoint
    VM_eLayout_Bare,      // 75 breakpoint
    VM_eLayout_Bare,      // 76 traceOn
    VM_eLayout_Bare,      // 77 traceOff
    VM_eLayout_Bare,      // 78 stepOn
    VM_eLayout_Bare,      // 79 stepOff
    VM_eLayout_Value,     // 80 objectTypeName
    VM_eLayout_Bare,      // 81 print
};

// Operand bytes after the opcode, by layout.
inline constexpr std::uint8_t VM_aucLayoutOperandLength[4] = {0, 4, 6, 8};

// The operand-length table: bytes after the opcode, by opcode. A byte that is no opcode
// counts as a one-byte instruction.
inline constexpr int VM_fnGetOperandLength(std::uint8_t _ucOpcode)
{
    return _ucOpcode < VM_EOPCODE_Count ? VM_aucLayoutOperandLength[VM_aeOpcodeLayout[_ucOpcode]] : 0;
}

// The whole instruction's length: the opcode byte and its operand.
inline constexpr std::uint32_t VM_fnGetInstructionLength(std::uint8_t _ucOpcode)
{
    return 1u + static_cast<std::uint32_t>(VM_fnGetOperandLength(_ucOpcode));
}

inline constexpr VM_EInstructionLayout VM_fnGetLayout(std::uint8_t _ucOpcode)
{
    return _ucOpcode < VM_EOPCODE_Count ? VM_aeOpcodeLayout[_ucOpcode] : VM_eLayout_Bare;
}
