// How the interpreter reads and writes the slots of stack, heap and objects: the assignments
// of the tagged value without their calls for plain values, the raw operations' rules, and the
// whole-word access of the fast form. Both forms of the interpreter include it, so that they
// write the same bits.
//
// Slots at and above the stack pointer are always empty: every pop clears its slot.
#pragma once

#include "core/value/NetArgument.h"
#include "platform/Endian.h"
#include "script/table/Symbol.h"

#include <cstdint>
#include <cstring>

// The interpreter's helpers are inlined whatever the optimisation: a sanitized build would
// otherwise give each call's operands a slot of the fast loop's frame, which nested
// executions multiply.
#define VM_ALWAYS_INLINE [[gnu::always_inline]] inline

// ---- Whole words ---------------------------------------------------------------------------
// A slot is a 64-bit cell and a 32-bit type word: type byte, reference kind, 16-bit info. The
// interpreter reads and writes them as two words, never a field after another.

constexpr std::uint32_t VM_fnTypeWord(std::uint8_t _ucType, std::uint8_t _ucKind, std::uint16_t _usInfo)
{
    return std::uint32_t(_ucType) | (std::uint32_t(_ucKind) << 8) | (std::uint32_t(_usInfo) << 16);
}

// The type word of an empty slot and of a fresh integer or float.
constexpr std::uint32_t VM_TYPE_WORD_EMPTY = VM_fnTypeWord(eNoType, NET_POINTER_KIND_NONE, 0);
constexpr std::uint32_t VM_TYPE_WORD_INT = VM_fnTypeWord(i32t, NET_POINTER_KIND_NONE, 0);
constexpr std::uint32_t VM_TYPE_WORD_FLOAT = VM_fnTypeWord(f32t, NET_POINTER_KIND_NONE, 0);

VM_ALWAYS_INLINE std::uint64_t VM_fnCell(const Net_CArgument& _roSlot)
{
    std::uint64_t uiCell;
    std::memcpy(&uiCell, static_cast<const void*>(&_roSlot), sizeof uiCell);
    return uiCell;
}

VM_ALWAYS_INLINE std::uint32_t VM_fnTypeWordOf(const Net_CArgument& _roSlot)
{
    std::uint32_t uiWord;
    std::memcpy(&uiWord, reinterpret_cast<const unsigned char*>(static_cast<const void*>(&_roSlot)) + 8, sizeof uiWord);
    return uiWord;
}

// Writes the cell and the type word; a string the slot held must have been released before.
VM_ALWAYS_INLINE void VM_fnPutWords(Net_CArgument& _roSlot, std::uint64_t _uiCell, std::uint32_t _uiTypeWord)
{
    unsigned char* pBytes = reinterpret_cast<unsigned char*>(static_cast<void*>(&_roSlot));
    std::memcpy(pBytes, &_uiCell, sizeof _uiCell);
    std::memcpy(pBytes + 8, &_uiTypeWord, sizeof _uiTypeWord);
}

VM_ALWAYS_INLINE void VM_fnPutEmpty(Net_CArgument& _roSlot)
{
    VM_fnPutWords(_roSlot, 0, VM_TYPE_WORD_EMPTY);
}

// A cell holding a 32-bit number: the upper half is zero, as a fresh number's is.
VM_ALWAYS_INLINE std::uint64_t VM_fnNumberCell(std::uint32_t _uiBits)
{
    return _uiBits;
}

// Through a union, as GCC defines it: no operand's address is taken.
VM_ALWAYS_INLINE std::uint32_t VM_fnFloatBits(float _fValue)
{
    union
    {
        float m_fValue;
        std::uint32_t m_uiBits;
    } oValue;
    oValue.m_fValue = _fValue;
    return oValue.m_uiBits;
}

VM_ALWAYS_INLINE float VM_fnBitsFloat(std::uint32_t _uiBits)
{
    union
    {
        std::uint32_t m_uiBits;
        float m_fValue;
    } oValue;
    oValue.m_uiBits = _uiBits;
    return oValue.m_fValue;
}

// ---- Assignments -------------------------------------------------------------------------

VM_ALWAYS_INLINE void VM_fnClear(Net_CArgument& _roSlot)
{
    if (_roSlot.m_eType == szt)
    {
        _roSlot.Reset();
        return;
    }
    VM_fnPutEmpty(_roSlot);
}

// Assignment as Net_CArgument::operator= does it, without the call for plain values.
VM_ALWAYS_INLINE void VM_fnCopyInto(Net_CArgument& _roTarget, const Net_CArgument& _roSource)
{
    if (_roSource.m_eType == szt || _roSource.m_eType > dynamict || _roTarget.m_eType == szt)
    {
        _roTarget = _roSource;
        return;
    }
    VM_fnPutWords(_roTarget, VM_fnCell(_roSource), VM_fnTypeWordOf(_roSource));
}

// Moves the value (a string keeps its pool slot) and leaves the source empty.
VM_ALWAYS_INLINE void VM_fnMoveInto(Net_CArgument& _roTarget, Net_CArgument& _roSource)
{
    if (&_roTarget == &_roSource)
        return;
    if (_roTarget.m_eType == szt)
        _roTarget.Reset();
    if (_roSource.m_eType > dynamict)
    {
        // As in an assignment, a debug value stays with its object.
        VM_fnClear(_roTarget);
    }
    else
    {
        VM_fnPutWords(_roTarget, VM_fnCell(_roSource), VM_fnTypeWordOf(_roSource));
    }
    VM_fnPutEmpty(_roSource);
}

VM_ALWAYS_INLINE void VM_fnSetInt(Net_CArgument& _roSlot, std::int32_t _iValue)
{
    if (_roSlot.m_eType == szt)
        _roSlot.Reset();
    VM_fnPutWords(_roSlot, VM_fnNumberCell(static_cast<std::uint32_t>(_iValue)), VM_TYPE_WORD_INT);
}

VM_ALWAYS_INLINE void VM_fnSetFloat(Net_CArgument& _roSlot, float _fValue)
{
    if (_roSlot.m_eType == szt)
        _roSlot.Reset();
    VM_fnPutWords(_roSlot, VM_fnNumberCell(VM_fnFloatBits(_fValue)), VM_TYPE_WORD_FLOAT);
}

// A raw operation's result: the 32-bit value changes and the type stays (so that arithmetic on
// an address keeps it an address), except that an empty or string slot becomes an integer.
VM_ALWAYS_INLINE void VM_fnSetRaw(Net_CArgument& _roSlot, std::uint32_t _uiValue)
{
    if (_roSlot.m_eType == eNoType || _roSlot.m_eType == szt)
        VM_fnSetInt(_roSlot, static_cast<std::int32_t>(_uiValue));
    else
        _roSlot.m_i32Value = static_cast<std::int32_t>(_uiValue);
}

VM_ALWAYS_INLINE std::uint32_t VM_fnRaw(const Net_CArgument& _roSlot)
{
    return static_cast<std::uint32_t>(_roSlot.m_i32Value);
}

VM_ALWAYS_INLINE void VM_fnSetPointerIndex(Net_CArgument& _roSlot, std::uint32_t _uiValue, std::uint8_t _ucKind,
                                 std::uint16_t _usInfo)
{
    if (_roSlot.m_eType == szt)
        _roSlot.Reset();
    VM_fnPutWords(_roSlot, VM_fnNumberCell(_uiValue), VM_fnTypeWord(pointert, _ucKind, _usInfo));
}

// The two slots a call saves above a frame: the caller's frame index and the return address.
// A damaged program (an enter and a return that disagree on the frame's size) would otherwise
// take a script value for them and carry on somewhere else.
VM_ALWAYS_INLINE bool VM_fnIsSavedFrame(const Net_CArgument& _roFrameIndex, const Net_CArgument& _roReturnAddress)
{
    return (VM_fnTypeWordOf(_roFrameIndex) & 0xFFFFu) == VM_fnTypeWord(pointert, refLocal, 0) &&
           (VM_fnTypeWordOf(_roReturnAddress) & 0xFFFFu) == VM_fnTypeWord(pointert, refCode, 0);
}

// The raw truth test: the 32 bits, or the whole address of an object (whose low 32 bits may
// all be zero).
VM_ALWAYS_INLINE bool VM_fnIsZero(const Net_CArgument& _roSlot)
{
    return _roSlot.m_eType == dynamict ? _roSlot.m_pValue == nullptr : _roSlot.m_i32Value == 0;
}

// What == and != compare: objects by address, everything else by its 32 bits.
VM_ALWAYS_INLINE std::int64_t VM_fnIdentity(const Net_CArgument& _roSlot)
{
    return _roSlot.m_eType == dynamict ? static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(_roSlot.m_pValue))
                                       : static_cast<std::int64_t>(_roSlot.m_i32Value);
}

// Whether an immediate constant (value and type byte of the full layout) is one the machine
// takes: only the types a compiler writes, since a string or debug value would name a pool
// slot or object that no slot owns.
VM_ALWAYS_INLINE bool VM_fnIsConstantType(std::uint8_t _ucType, std::uint32_t _uiValue)
{
    return !(_ucType == szt || _ucType > dynamict || (_ucType == dynamict && _uiValue != 0));
}
