// The interpreter's fast form: runs the decoded code (FastCode.h) with the program counter,
// stack pointer and frame in locals, each operation threaded straight to the next.
//
// A handler does its instruction only when every check the reference step would make passes
// and nothing is to be reported; otherwise it hands the instruction to the reference step
// (L_Step), which runs it from its bytes, reports what it reports and abandons what it
// abandons. A fused handler whose check fails goes to the single handler of its first
// instruction. So the fast form writes what the reference form writes, slot for slot.
#include "script/vm/Memory.h"

#include "core/value/StringPool.h"
#include "script/table/Symbol.h"
#include "script/vm/FastCode.h"
#include "script/vm/SlotAccess.h"

#include <climits>
#include <cstddef>
#include <cstring>

namespace {

// A slot's value: its cell and its type word.
struct SWords
{
    // Integers and floats use the low 32 bits (fnInt, fnFloat); an object's address uses the whole
    // 64, which is why fnIdentity compares the full cell for dynamict.
    std::uint64_t m_uiCell;
    // The type sits in the low byte, where fnType reads it. For a pointer the kind lies above it
    // within the low 16 bits, so fnIsObjectReference can mask with 0xFFFF and still tell the kinds
    // apart.
    std::uint32_t m_uiWord;
};

// Selects the upper half of a cell, which an integer operation carries over from its left operand.
// With a left cell of 0x0000000100000005 and a right value of 3, an addition gives
// 0x0000000100000008.
constexpr std::uint64_t g_uiCellHigh = 0xFFFFFFFF00000000u;

// The type word of no result: its type byte is none a value has.
constexpr std::uint32_t g_uiNotTaken = 0xFFFFFFFFu;

// Drops the upper half before the value is read as signed, so a cell of 0x00000000FFFFFFFF gives
// -1, not 4294967295.
VM_ALWAYS_INLINE std::int32_t fnInt(std::uint64_t _uiCell)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(_uiCell));
}

// Reinterprets the low 32 bits and converts nothing: 0x3F800000 reads as 1.0f. An integer cell
// passed here is therefore read as a bit pattern, not as its number.
VM_ALWAYS_INLINE float fnFloat(std::uint64_t _uiCell)
{
    return VM_fnBitsFloat(static_cast<std::uint32_t>(_uiCell));
}

// The narrowing cast is what cuts off the pointer kind and the slot index above the type byte.
VM_ALWAYS_INLINE std::uint8_t fnType(std::uint32_t _uiWord)
{
    return static_cast<std::uint8_t>(_uiWord);
}


// Writes a plain value over a slot that may hold a string, which is released first. The
// release is a call out of line that takes the value with it: the usual path then keeps the
// value in a register, where a value that had to outlive a call in the same handler would go
// through the stack and its store and reload.
[[gnu::noinline, gnu::cold]] void fnPutOverText(Net_CArgument& _roSlot, std::uint64_t _uiCell, std::uint32_t _uiWord)
{
    // The slot's own words say which pool string it holds. Writing the new words first would lose
    // that, and the string could no longer be released.
    _roSlot.Reset();
    VM_fnPutWords(_roSlot, _uiCell, _uiWord);
}

// Stores a result or a constant over a slot in use, such as a local or an object's element. The
// value comes as two words read beforehand and is written as they are, so the caller must pass a
// plain value: a string's words would make two slots name one pool string.
VM_ALWAYS_INLINE void fnPutOver(Net_CArgument& _roSlot, std::uint64_t _uiCell, std::uint32_t _uiWord)
{
    if (_roSlot.m_eType == szt) [[unlikely]]
        fnPutOverText(_roSlot, _uiCell, _uiWord);
    else
        VM_fnPutWords(_roSlot, _uiCell, _uiWord);
}

// An operand of a loop step: the local at _uiValue, or the constant integer _uiValue.
VM_ALWAYS_INLINE SWords fnLoopOperand(const Net_CArgument* _poFrame, std::uint32_t _uiValue, bool _bLocal)
{
    // A local brings its own type word, which may be any type, so VM_LOOP_STEP still tests the
    // pair for two integers. A constant is labelled an integer here without a look at its decoded
    // type word.
    if (_bLocal)
        return {VM_fnCell(_poFrame[_uiValue]), VM_fnTypeWordOf(_poFrame[_uiValue])};
    return {VM_fnNumberCell(_uiValue), VM_TYPE_WORD_INT};
}

// A value the assignments copy as it is: no string to duplicate, no debug value to drop.
VM_ALWAYS_INLINE bool fnIsPlain(std::uint8_t _ucType)
{
    // Depends on the order of the type enumeration: whatever comes after dynamict is refused. A
    // new type placed at or before dynamict would be copied word for word by the fused stores, so
    // it must need no duplication or release.
    return _ucType <= dynamict && _ucType != szt;
}

// The type bytes of two values side by side, and the pairs that need no further look.
VM_ALWAYS_INLINE std::uint32_t fnTypePair(std::uint32_t _uiLeftWord, std::uint32_t _uiRightWord)
{
    // The left type lands in bits 0 to 7 and the right one in bits 8 to 15, so one comparison with
    // g_uiIntPair or g_uiFloatPair tests both operands at once. Swapping the arguments gives a
    // different pair when the types differ.
    return (_uiLeftWord & 0xFFu) | ((_uiRightWord & 0xFFu) << 8);
}
// Built with the same layout as fnTypePair, left in the low byte and right above it. The two must
// change together, or the usual case would no longer match.
constexpr std::uint32_t g_uiIntPair = i32t | (i32t << 8);
constexpr std::uint32_t g_uiFloatPair = f32t | (f32t << 8);

// _uiPair has to be fnTypePair of the same two words, since a match with _uiUsual skips the look
// at them. When the pair is not the usual one, each side is judged by itself, so an integer beside
// an empty value can still pass.
VM_ALWAYS_INLINE bool fnArePlain(std::uint32_t _uiPair, std::uint32_t _uiUsual, std::uint32_t _uiLeftWord,
                                 std::uint32_t _uiRightWord)
{
    return _uiPair == _uiUsual || (fnIsPlain(fnType(_uiLeftWord)) && fnIsPlain(fnType(_uiRightWord)));
}

// What == and != compare: objects by address, everything else by its 32 bits.
VM_ALWAYS_INLINE std::int64_t fnIdentity(std::uint64_t _uiCell, std::uint32_t _uiWord)
{
    // The 32-bit case is widened with its sign, so both kinds meet as 64-bit numbers and an object
    // can be compared with an integer. Types other than dynamict are not told apart: a float 1.0f
    // gives 1065353216, its bits, and so equals that integer.
    return fnType(_uiWord) == dynamict ? static_cast<std::int64_t>(_uiCell) : static_cast<std::int64_t>(fnInt(_uiCell));
}

// The two-operand operations on plain values (no string, whose slot the reference would
// release, no debug value), each operand given as its cell and type word. Apply gives the
// value the reference leaves in the left operand's slot, or nothing for anything else.
//
// An integer operation changes the left value's 32 bits and keeps the rest of it (an empty
// value becomes an integer); a float operation or a comparison writes a fresh float or integer.
#define VM_OPERANDS                                                                                                    \
    std::uint64_t _uiLeftCell, std::uint32_t _uiLeftWord, std::uint64_t _uiRightCell, std::uint32_t _uiRightWord

// Apply gives the result, or a type word no result has (g_uiNotTaken) where the fast form
// leaves the operation to the reference.
template <typename TOperation> struct SIntRaw
{
    // Read by VM_SINK and VM_SINK_CHECK: false makes the fused form end in a store to a local,
    // with the frame address checked for it; true makes it end in a conditional jump, which writes
    // no local.
    static constexpr bool s_bComparison = false;
    // Works in two stages: two integers take the short path, other plain pairs the longer one
    // below. The operands come by value and no slot is touched, so a caller that gets g_uiNotTaken
    // can still hand the untouched instruction to a single handler or the reference.
    [[gnu::always_inline]] static SWords Apply(VM_OPERANDS)
    {
        const std::uint32_t uiPair = fnTypePair(_uiLeftWord, _uiRightWord);
        const auto A = static_cast<std::uint32_t>(_uiLeftCell);
        const auto B = static_cast<std::uint32_t>(_uiRightCell);
        if (uiPair == g_uiIntPair) [[likely]]
        {
            // Asked before Compute, not after: for a division the machine may trap on the very
            // operands this refuses, such as 7 / 0.
            if (!TOperation::IsDefined(A, B)) [[unlikely]]
                return {0, g_uiNotTaken};
            // The low half of the left cell is masked out before the result is merged in, so no
            // old bits mix with it. The left type word goes back unchanged, here an integer's.
            return {(_uiLeftCell & g_uiCellHigh) | TOperation::Compute(A, B), _uiLeftWord};
        }
        // Reached when at least one operand is not an integer. A string or a type past dynamict
        // ends here, and so does an operand pair that Compute must not see.
        if (!fnArePlain(uiPair, g_uiIntPair, _uiLeftWord, _uiRightWord) || !TOperation::IsDefined(A, B))
            return {0, g_uiNotTaken};
        const std::uint32_t uiResult = TOperation::Compute(A, B);
        // An empty left value has no type to keep, so it gets a new integer cell and word: empty +
        // 5 leaves an integer whose low 32 bits are those of the empty cell plus 5.
        if (fnType(_uiLeftWord) == eNoType)
            return {VM_fnNumberCell(uiResult), VM_TYPE_WORD_INT};
        // The type stays that of the left operand even though the operation worked on bits. A
        // float on the left keeps its float type word with integer-added bits, as the reference
        // leaves it.
        return {(_uiLeftCell & g_uiCellHigh) | uiResult, _uiLeftWord};
    }
};

template <typename TOperation> struct SFloatArithmetic
{
    // Float results are values to store, so the fused forms end in a write to a local, as for
    // SIntRaw.
    static constexpr bool s_bComparison = false;
    [[gnu::always_inline]] static SWords Apply(VM_OPERANDS)
    {
        // The pair of two floats passes on the first test. Other plain pairs go on too, with their
        // 32 bits read as a float: an integer 1 enters the operation as about 1.4e-45, not as 1.0.
        if (fnTypePair(_uiLeftWord, _uiRightWord) != g_uiFloatPair &&
            !fnArePlain(fnTypePair(_uiLeftWord, _uiRightWord), g_uiFloatPair, _uiLeftWord, _uiRightWord)) [[unlikely]]
            return {0, g_uiNotTaken};
        // No operand pair is refused by value here, unlike SIntRaw: under IEEE arithmetic a
        // division by 0.0f yields an infinity or a NaN and execution goes on.
        const float fResult = TOperation::Compute(fnFloat(_uiLeftCell), fnFloat(_uiRightCell));
        // The cell is built anew from the result's bits. Nothing of the left operand's upper half
        // or type survives, in contrast to the integer operations.
        return {VM_fnNumberCell(VM_fnFloatBits(fResult)), VM_TYPE_WORD_FLOAT};
    }
};

// How a comparison reads its operands: == and != on integers compare objects by address.
enum EOperands
{
    // Signed 32-bit order, for the four integer orderings. Read as unsigned, -1 would come out
    // greater than 1.
    eOperands_Int,
    // Goes through fnIdentity, which matters once an operand is an object: two addresses that
    // share their low 32 bits must still compare as different.
    eOperands_Identity,
    // Compares as floats, so -0.0f equals 0.0f although their bits differ, and a NaN is unequal
    // even to itself.
    eOperands_Float,
};

template <typename TOperation, EOperands eOperands> struct SComparison
{
    // True makes VM_SINK read the result as a condition and branch on it instead of storing it in
    // a local.
    static constexpr bool s_bComparison = true;
    // Turns two operands into an integer 1 or 0. The operand kind is a template argument, so the
    // choices between the three readings are settled at compile time and the usual pair costs one
    // test and one comparison.
    [[gnu::always_inline]] static SWords Apply(VM_OPERANDS)
    {
        // Int and Identity share the integer pair: for two integers fnIdentity would give the same
        // 32 bits widened, so the short path can skip it.
        const std::uint32_t uiUsual = eOperands == eOperands_Float ? g_uiFloatPair : g_uiIntPair;
        const std::uint32_t uiPair = fnTypePair(_uiLeftWord, _uiRightWord);
        bool bTrue = false;
        if (uiPair == uiUsual) [[likely]]
        {
            // Two integers: their identity is their 32 bits.
            bTrue = eOperands == eOperands_Float ? TOperation::Compare(fnFloat(_uiLeftCell), fnFloat(_uiRightCell))
                                                 : TOperation::Compare(fnInt(_uiLeftCell), fnInt(_uiRightCell));
        }
        else
        {
            if (!fnArePlain(uiPair, uiUsual, _uiLeftWord, _uiRightWord))
                return {0, g_uiNotTaken};
            // Mixed plain operands, for example an object compared with an integer or an empty
            // value. Here the choice between Int and Identity changes the outcome, because an
            // object's address no longer fits in 32 bits.
            if (eOperands == eOperands_Int)
                bTrue = TOperation::Compare(fnInt(_uiLeftCell), fnInt(_uiRightCell));
            else if (eOperands == eOperands_Identity)
                bTrue = TOperation::Compare(fnIdentity(_uiLeftCell, _uiLeftWord), fnIdentity(_uiRightCell, _uiRightWord));
            else
                bTrue = TOperation::Compare(fnFloat(_uiLeftCell), fnFloat(_uiRightCell));
        }
        // The upper half of the cell is zero as well, which VM_SINK relies on: it tests the whole
        // cell against 0 to decide whether the jump is taken.
        return {bTrue ? 1u : 0u, VM_TYPE_WORD_INT};
    }
};

#undef VM_OPERANDS

// 32-bit wrap-around, as the machine's own arithmetic.
#define VM_RAW_OPERATION(name, expression)                                                                             \
    struct S##name##Compute                                                                                            \
    {                                                                                                                  \
        [[gnu::always_inline]] static bool IsDefined(std::uint32_t, std::uint32_t) { return true; }                    \
        [[gnu::always_inline]] static std::uint32_t Compute(std::uint32_t A, std::uint32_t B) { return (expression); } \
    };                                                                                                                 \
    using SOp_##name = SIntRaw<S##name##Compute>;
// The operands are unsigned, so overflow is defined in C++: 0x7FFFFFFF + 1 gives 0x80000000, which
// fnInt reads as -2147483648. The low 32 bits of a product are the same for signed and unsigned:
// 0xFFFFFFFE * 3 gives 0xFFFFFFFA, that is -2 * 3 = -6.
VM_RAW_OPERATION(AddInt, A + B)
VM_RAW_OPERATION(SubInt, A - B)
VM_RAW_OPERATION(MulInt, A * B)
VM_RAW_OPERATION(BitOr, A | B)
VM_RAW_OPERATION(BitAnd, A & B)
VM_RAW_OPERATION(BitXor, A ^ B)
#undef VM_RAW_OPERATION

// Division by zero and the one overflow are reported: the reference's.
struct SDivisionDefined
{
    // Shared by division and remainder. Where it says false, SIntRaw answers g_uiNotTaken before
    // Compute runs, and the instruction ends up in the reference step.
    [[gnu::always_inline]] static bool IsDefined(std::uint32_t A, std::uint32_t B)
    {
        // The second case is -2147483648 divided by -1: the quotient 2147483648 does not fit in 32
        // signed bits. C++ leaves the remainder undefined for it too, so the modulo needs the same
        // test.
        return B != 0 && !(A == 0x80000000u && B == 0xFFFFFFFFu);
    }
};
// The casts to signed decide the result: -7 / 2 gives -3, rounded toward zero, where dividing the
// same bits as unsigned would give 2147483644.
struct SDivIntCompute : SDivisionDefined
{
    [[gnu::always_inline]] static std::uint32_t Compute(std::uint32_t A, std::uint32_t B)
    {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(A) / static_cast<std::int32_t>(B));
    }
};
// The remainder takes the sign of the left operand: -7 % 2 gives -1, which fits the quotient of -3
// that SDivIntCompute gives.
struct SModIntCompute : SDivisionDefined
{
    [[gnu::always_inline]] static std::uint32_t Compute(std::uint32_t A, std::uint32_t B)
    {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(A) % static_cast<std::int32_t>(B));
    }
};
using SOp_DivInt = SIntRaw<SDivIntCompute>;
using SOp_ModInt = SIntRaw<SModIntCompute>;

// These types have no IsDefined, because SFloatArithmetic does not ask for one; they cannot be
// passed to SIntRaw as they are.
#define VM_FLOAT_OPERATION(name, expression)                                                                           \
    struct S##name##Compute                                                                                            \
    {                                                                                                                  \
        [[gnu::always_inline]] static float Compute(float A, float B) { return (expression); }                                                \
    };                                                                                                                 \
    using SOp_##name = SFloatArithmetic<S##name##Compute>;
VM_FLOAT_OPERATION(AddFloat, A + B)
VM_FLOAT_OPERATION(SubFloat, A - B)
VM_FLOAT_OPERATION(MulFloat, A * B)
VM_FLOAT_OPERATION(DivFloat, A / B)
#undef VM_FLOAT_OPERATION

#define VM_COMPARISON(name, type, expression)                                                                          \
    struct S##name##Compare                                                                                            \
    {                                                                                                                  \
        template <typename T> [[gnu::always_inline]] static bool Compare(T A, T B) { return (expression); }                                   \
    };                                                                                                                 \
    using SOp_##name = SComparison<S##name##Compare, type>;
VM_COMPARISON(EqInt, eOperands_Identity, A == B)
VM_COMPARISON(NeInt, eOperands_Identity, A != B)
VM_COMPARISON(GtInt, eOperands_Int, A > B)
VM_COMPARISON(LtInt, eOperands_Int, A < B)
VM_COMPARISON(GeInt, eOperands_Int, A >= B)
VM_COMPARISON(LeInt, eOperands_Int, A <= B)
VM_COMPARISON(EqFloat, eOperands_Float, A == B)
VM_COMPARISON(NeFloat, eOperands_Float, A != B)
VM_COMPARISON(GtFloat, eOperands_Float, A > B)
VM_COMPARISON(LtFloat, eOperands_Float, A < B)
VM_COMPARISON(GeFloat, eOperands_Float, A >= B)
VM_COMPARISON(LeFloat, eOperands_Float, A <= B)
#undef VM_COMPARISON

// The arithmetic operation of index _uiIndex (VM_EFastArithmetic), for the fused forms that
// pick their operation at run time.
[[gnu::always_inline]] inline SWords fnApplyArithmetic(std::uint32_t _uiIndex, std::uint64_t _uiLeftCell,
                                                       std::uint32_t _uiLeftWord, std::uint64_t _uiRightCell,
                                                       std::uint32_t _uiRightWord)
{
    // Serves the LLK forms, whose outer operation is stored as an index in the m_uiWord of the
    // sequence's fifth operation. The inner operation is fixed by the handler, so one switch here
    // stands in for a handler per pair of operations.
    switch (_uiIndex)
    {
// The opcode parameter goes unused; the macro takes it because the VM_FAST_ARITHMETIC list passes
// a name and an opcode to whatever it expands.
#define VM_ARITHMETIC_CASE(name, opcode)                                                                               \
    case VM_eArithmetic_##name:                                                                                        \
        return SOp_##name::Apply(_uiLeftCell, _uiLeftWord, _uiRightCell, _uiRightWord);
        // Generated from the same list as the handlers, so an operation added to the list gets its
        // case here without a second edit. It needs an SOp_ type of the same name, or this does
        // not compile.
        VM_FAST_ARITHMETIC(VM_ARITHMETIC_CASE)
#undef VM_ARITHMETIC_CASE
    default:
        // An index outside the list counts as not taken, so the caller falls back to running the
        // sequence one instruction at a time.
        return {0, g_uiNotTaken};
    }
}

// Built with slot index 0, so its upper bits are zero and it can be compared with a type word
// whose upper 16 bits are masked off.
constexpr std::uint32_t g_uiObjectReference = VM_fnTypeWord(pointert, VM_REFERENCE_OBJECT, 0);

VM_ALWAYS_INLINE bool fnIsObjectReference(const Net_CArgument& _roSlot)
{
    // The mask removes the slot index: a reference to slot 3 and one to slot 0 of an object both
    // match. The index itself is read separately from m_usPointerInfo.
    return (VM_fnTypeWordOf(_roSlot) & 0xFFFFu) == g_uiObjectReference;
}

// A slot of a live object: the object's first slot and the slot's index.
struct SElement
{
    // This is the start of the object and not the addressed slot, since a reference needs the
    // start and the index apart. The element itself is m_poObject[m_uiSlot].
    Net_CArgument* m_poObject;
    // Counted from the start of the object even when a reference into its middle was indexed:
    // index 3 applied to a reference to slot 2 gives 5. fnElement has checked it against the
    // object's size.
    std::uint32_t m_uiSlot;
};

// The mark on the operation at an execution's return address, taken off when the execution
// ends. Executions nest (natives run scripts), and so do their marks.
class SReturnMark
{
public:
    // Starts without a mark, so an execution whose return address names no decoded operation can
    // leave the object unused and the destructor does nothing.
    SReturnMark() = default;
    // A copy would restore the handler a second time, possibly after a later execution had set its
    // own mark on the same operation.
    SReturnMark(const SReturnMark&) = delete;
    SReturnMark& operator=(const SReturnMark&) = delete;
    ~SReturnMark()
    {
        // Runs on whichever way out m_fn_bRunFast takes, including failures. Inner executions end
        // before outer ones, so marks on one operation come off in reverse: the inner puts back
        // the outer's mark, then the outer puts back the real handler.
        if (m_poOp != nullptr)
            m_poOp->m_pHandler = m_pSaved;
    }
    // To be called once per object: a second call would overwrite m_poOp and leave the first
    // operation marked after the execution. The operations must already be threaded, because the
    // handler saved here is the one put back later.
    void m_fn_vMark(VM_SFastOp* _poOp, const void* _pMark)
    {
        m_poOp = _poOp;
        // May itself be a mark when an outer execution waits at the same return address. That is
        // why L_AtReturn takes the real handler from the separate table and not from this field.
        m_pSaved = _poOp->m_pHandler;
        _poOp->m_pHandler = _pMark;
    }

private:
    // Null means nothing was marked.
    VM_SFastOp* m_poOp = nullptr;
    const void* m_pSaved = nullptr;
};

// A string slot of the pool that an argument owns.
VM_ALWAYS_INLINE bool fnIsOwnedText(const Net_CStringPool& _roPool, const Net_CArgument& _roSlot)
{
    // The order matters: the number is first shown to be a slot of the pool, and then the pool is
    // asked whether that slot is free. A string value that fails either test goes to the reference
    // step.
    return _roSlot.m_eType == szt && _roPool.m_fn_bIsSlot(_roSlot.m_i32Value) && !_roPool.m_fn_bIsFree(_roSlot.m_i32Value);
}

} // namespace

// Returns true once the entry function has returned with its result alone above _uiEntrySP.
// Returns false when a step fails, a native sets m_bFatal or the program counter leaves the code.
// Between entry and exit, pc, sp and fp live in locals; the members are brought up to date before
// a reference step, a native call or an exit, and read back at L_Resume. A handler added here must
// keep that exchange.
bool VM_CMemory::m_fn_bRunFast(std::uint32_t _uiEntrySP, std::uint32_t _uiReturnAddress)
{
// These macros list the handlers in the order of the numbers the decoder gives them, so the order
// must agree with FastCode.h. An L_ handler makes its stack checks; a T_ handler has the same body
// with those checks expanded to nothing.
#define VM_FAST_LABEL(name) &&L_##name,
// Ten forms per operation. The letters say where the operands come from: L a local, K a constant,
// S the stack, left one first; no letters means the plain instruction. A Sink form also takes in
// the following store to a local or, for a comparison, the conditional jump.
#define VM_FAST_BINARY_LABELS(name, opcode)                                                                            \
    &&L_##name, &&L_LL_##name, &&L_LK_##name, &&L_SL_##name, &&L_SK_##name, &&L_LL_##name##_Sink,                      \
        &&L_LK_##name##_Sink, &&L_SL_##name##_Sink, &&L_SK_##name##_Sink, &&L_SS_##name##_Sink,
// For the single instructions that have a T_ body of their own.
#define VM_FAST_TRUSTED_LABEL(name) &&T_##name,
#define VM_FAST_TRUSTED_BINARY_LABELS(name, opcode)                                                                    \
    &&T_##name, &&T_LL_##name, &&T_LK_##name, &&T_SL_##name, &&T_SK_##name, &&T_LL_##name##_Sink,                      \
        &&T_LK_##name##_Sink, &&T_SL_##name##_Sink, &&T_SK_##name##_Sink, &&T_SS_##name##_Sink,
// Covers an addInt of two stack values, then the named operation with a constant on the right,
// then its sink. Four operations run as one, and the sum is not written to the stack.
#define VM_FAST_SUM_LABEL(name, opcode) &&L_AK_##name##_Sink,
#define VM_FAST_TRUSTED_SUM_LABEL(name, opcode) &&T_AK_##name##_Sink,
// Covers two pushed locals, a pushed constant and two operations, as in a + b * 2 with a, b and
// the 2 pushed in that order. Made for arithmetic alone, because the inner result must serve as an
// operand.
#define VM_FAST_LOCAL_THEN_LABEL(name, opcode) &&L_LLK_##name##_Then,
#define VM_FAST_TRUSTED_LOCAL_THEN_LABEL(name, opcode) &&T_LLK_##name##_Then,
    // Holds label addresses, a GNU extension. Such an address can be jumped to from within this
    // function only, so the table must stay here. Its size is fixed by VM_eFast_Count, so a list
    // that grows past that number does not compile.
    static const void* const s_apHandlers[VM_eFast_Count] = {
        VM_FAST_SINGLE_HANDLERS(VM_FAST_LABEL) VM_FAST_ARITHMETIC(VM_FAST_BINARY_LABELS)
            VM_FAST_COMPARISONS(VM_FAST_BINARY_LABELS) VM_FAST_TRUSTED_SINGLES(VM_FAST_TRUSTED_LABEL)
                VM_FAST_ARITHMETIC(VM_FAST_TRUSTED_BINARY_LABELS) VM_FAST_COMPARISONS(VM_FAST_TRUSTED_BINARY_LABELS)
                    VM_FAST_ARITHMETIC(VM_FAST_SUM_LABEL) VM_FAST_COMPARISONS(VM_FAST_SUM_LABEL)
                        VM_FAST_ARITHMETIC(VM_FAST_TRUSTED_SUM_LABEL) VM_FAST_COMPARISONS(VM_FAST_TRUSTED_SUM_LABEL)
                            VM_FAST_ARITHMETIC(VM_FAST_LOCAL_THEN_LABEL)
                                VM_FAST_ARITHMETIC(VM_FAST_TRUSTED_LOCAL_THEN_LABEL)};
#undef VM_FAST_LOCAL_THEN_LABEL
#undef VM_FAST_TRUSTED_LOCAL_THEN_LABEL
#undef VM_FAST_SUM_LABEL
#undef VM_FAST_TRUSTED_SUM_LABEL
#undef VM_FAST_LABEL
#undef VM_FAST_BINARY_LABELS
#undef VM_FAST_TRUSTED_LABEL
#undef VM_FAST_TRUSTED_BINARY_LABELS

    VM_CFastCode& roCode = *m_poFastCode;
    // The operations come in two runs of m_fn_uiGetNumOps each: the checked ones first, then their
    // twins without stack checks. Adding uiNumOps to pc moves to the twin of the same instruction.
    VM_SFastOp* const aoOps = roCode.m_fn_poGetOps();
    // Done at the first execution, which puts the handler addresses into the operations. It has to
    // come before the marks below: threading afterwards would write over them, and the marks would
    // have saved handlers that were not yet set.
    if (!roCode.m_fn_bIsThreaded())
        roCode.m_fn_vThread(s_apHandlers);

    // The end of this execution: its entry function has returned when the program counter is
    // back at the return address with the result alone above the entry stack pointer. The
    // operation there is marked for the time of the execution: its handler looks for the end
    // before it runs the operation (L_AtReturn). A return address that a fused operation runs
    // through would escape it: such an execution is the reference's.
    VM_SFastOp* pcReturn = nullptr;
    // Two marks, because the operation at the return address exists in both runs and the return
    // may land in either. Without the second, a return into the twin would run on past the end of
    // this execution.
    SReturnMark oMark;
    SReturnMark oTrustedMark;
    // A return address that names no decoded operation needs no mark. VM_RETURN finds no operation
    // for it either and goes to L_Resume, which compares the address itself.
    if (const std::uint32_t uiReturnOp = roCode.m_fn_uiOpAt(_uiReturnAddress); uiReturnOp != VM_CFastCode::s_uiNoOp)
    {
        // Asked before anything is marked or any state is taken into locals, so the reference form
        // starts from the untouched members.
        if (roCode.m_fn_bIsInsideFusion(uiReturnOp))
            return m_fn_bRunReference(_uiEntrySP, _uiReturnAddress);
        pcReturn = aoOps + uiReturnOp;
        oMark.m_fn_vMark(pcReturn, &&L_AtReturn);
        // The twin lies uiNumOps further on, and L_AtReturn accepts both positions as the end.
        oTrustedMark.m_fn_vMark(pcReturn + roCode.m_fn_uiGetNumOps(), &&L_AtReturn);
    }
    // The handlers without marks, in step with aoOps over both runs. Jumping through this table
    // and not through m_pHandler gets past a mark.
    const void* const* const apRealHandlers = roCode.m_fn_ppGetHandlers();

    // Indexed by the position in aoOps, twins included, and gives the byte offset in the code. The
    // reference step works with byte offsets, so each handover needs this translation.
    const std::uint32_t* const puiOffsets = roCode.m_fn_puiGetOffsets();
    // For a position, 0 if it has no entry into the twin run. Otherwise the low 16 bits are the
    // depth sp - fp the function was checked with at that point, and the upper 16 bits the
    // greatest depth it needs; VM_GO_ON_AT tests both.
    const std::uint32_t* const puiTrusted = roCode.m_fn_puiGetTrustedEntries();
    const std::uint32_t uiNumOps = roCode.m_fn_uiGetNumOps();
    // The way back from byte offsets to operations, needed when a return address comes off the
    // stack as a plain number.
    const std::uint32_t* const puiOpAt = roCode.m_fn_puiGetOpAt();
    // One more than the code size, so the offset just behind the last instruction can be looked up
    // too.
    const std::uint32_t uiOpAtSize = m_uiCodeSize + 1;
    Net_CArgument* const S = m_pStack.get();
    // One past the last slot. VM_ROOM compares distances from here, so a push is possible as long
    // as pEnd - sp is at least 1.
    Net_CArgument* const pEnd = S + m_uiStackSize;
    // The lowest slot this execution may pop. VM_NEED measures from here and not from S, so values
    // of an execution further out are left alone.
    Net_CArgument* const pFloor = S + m_uiStackFloor;
    // Where sp stands when the entry function has returned: with _uiEntrySP = 10 the result lies
    // in slot 10 and sp is S + 11.
    Net_CArgument* const spReturn = S + _uiEntrySP + 1;
    // The heap addresses in the operations are used without a check in the handlers; the indexed
    // forms compare the index with the element count in m_uiWord first.
    Net_CArgument* const H = m_pHeap.get();
    Net_CStringPool& roPool = Net_CStringPool::s_fn_roGet();
    // Declared with initial values ahead of the first goto, because C++ does not let a jump pass
    // an initialization. They get their real values at L_Resume.
    VM_SFastOp* pc = nullptr;
    Net_CArgument* sp = nullptr;
    Net_CArgument* fp = nullptr;
    // The slot that indexing an object, or a reference into one, names; false where the
    // reference's index would report (no live object, an index out of bound).
    const auto fnElement = [this](const Net_CArgument& _roTarget, std::uint32_t _uiIndex,
                                  SElement& _roElement) __attribute__((always_inline)) {
        // A whole object counts from slot 0, a reference from the slot it names. Targets of other
        // types are refused, so after a true result the caller knows the target slot holds no
        // string.
        std::uint32_t uiFirst = 0;
        if (fnIsObjectReference(_roTarget))
            uiFirst = _roTarget.m_usPointerInfo;
        else if (_roTarget.m_eType != dynamict)
            return false;
        // Added in 64 bits so that a large index cannot wrap back into the object: slot 2 with
        // index 0xFFFFFFFF, a script's -1, gives 4294967297 and fails the test below, where 32
        // bits would give slot 1.
        const std::uint64_t uiSlot = std::uint64_t(uiFirst) + _uiIndex;
        // An object size of 0 refuses every index, because the sum is then never below it.
        if (uiSlot >= m_fn_uiGetObjectSize(_roTarget.m_doArgs))
            return false;
        _roElement = {_roTarget.m_doArgs, static_cast<std::uint32_t>(uiSlot)};
        return true;
    };

// Each handler ends in its own indirect jump through the operation's handler pointer; there is no
// central loop. This is also what lets SReturnMark step in by changing one pointer.
#define VM_DISPATCH() goto* pc->m_pHandler
// Counts operations, not bytes. The parts of a fused sequence still stand behind its head as
// operations of their own, so a fused handler skips them with n, while a fallback to the single
// handler goes on with the next part by VM_NEXT(1).
#define VM_NEXT(n)                                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        pc += (n);                                                                                                     \
        VM_DISPATCH();                                                                                                 \
    } while (0)
// Goes on n1 operations further if the condition holds, else n2. Two dispatches, so that the
// condition is a branch the processor predicts: a program counter chosen by a conditional
// move would make every load of the operations that follow wait for the condition.
#define VM_BRANCH(bCondition, n1, n2)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (bCondition)                                                                                                \
        {                                                                                                              \
            pc += (n1);                                                                                                \
            VM_DISPATCH();                                                                                             \
        }                                                                                                              \
        pc += (n2);                                                                                                    \
        VM_DISPATCH();                                                                                                 \
    } while (0)
// The stack holds n values of this execution / has room for n more, or the reference steps.
#define VM_NEED(n, fallback)                                                                                           \
    if (sp - pFloor < static_cast<std::ptrdiff_t>(n))                                                                  \
    goto fallback
// Measured to pEnd in slots. Fused handlers ask for the room their sequence would have used even
// where they push less, so a stack that is too full is met at the same instruction as in the
// reference form.
#define VM_ROOM(n, fallback)                                                                                           \
    if (pEnd - sp < static_cast<std::ptrdiff_t>(n))                                                                    \
    goto fallback
// Frame slot _uiAddress below _pLimit, or the fallback.
#define VM_BELOW(address, limit, fallback)                                                                             \
    if (static_cast<std::ptrdiff_t>(address) >= (limit) - fp)                                                          \
    goto fallback

// The checks of a checked handler (L_) and of a trusted one (T_), which the depths checked at
// load make true.
#define VM_NEED_L(n, fallback) VM_NEED(n, fallback)
// The body macros take M as L or T and paste it onto these names, which gives both kinds of
// handler from one text.
#define VM_ROOM_L(n, fallback) VM_ROOM(n, fallback)
#define VM_BELOW_L(address, limit, fallback) VM_BELOW(address, limit, fallback)
// Expands to nothing. The depth was compared once in VM_GO_ON_AT, and along the function it
// follows the depths found at load. Tests of types, indices and values stay in the T_ handlers,
// since no depth can vouch for them.
#define VM_NEED_T(n, fallback)
#define VM_ROOM_T(n, fallback)
#define VM_BELOW_T(address, limit, fallback)

// The index of the current operation, whichever half it runs in.
#define VM_OP_INDEX() (static_cast<std::uint32_t>(pc - aoOps) - (pc - aoOps >= uiNumOps ? uiNumOps : 0))
// The code offset of the current operation and of the next.
#define VM_OFFSET(n) puiOffsets[pc - aoOps + (n)]
// Goes on at the checked operation poOp, or at its trusted twin where the state bears out the
// depths its function was checked with (see VM_CFastCode).
#define VM_GO_ON_AT(poOp)                                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        pc = (poOp);                                                                                                   \
        const std::uint32_t uiEntry = puiTrusted[pc - aoOps];                                                          \
        if (uiEntry != 0 && sp - fp == static_cast<std::ptrdiff_t>(uiEntry & 0xFFFFu) &&                               \
            pEnd - sp >= static_cast<std::ptrdiff_t>((uiEntry >> 16) - (uiEntry & 0xFFFFu)) && fp >= pFloor)           \
            pc += uiNumOps;                                                                                            \
        VM_DISPATCH();                                                                                                 \
    } while (0)
// The operation at a code offset, or s_uiNoOp.
#define VM_OP_AT(offset) ((offset) < uiOpAtSize ? puiOpAt[offset] : VM_CFastCode::s_uiNoOp)

    // An execution starts the same way as it goes on after a reference step: from the members.
    goto L_Resume;

L_Returned:
    // The locals go back to the members so that the caller finds the machine as the reference form
    // would leave it: at the return address, with the result on top.
    m_uiTopOpcodePointer = _uiReturnAddress;
    m_uiSP = static_cast<std::uint32_t>(sp - S);
    m_uiStackIndex = static_cast<std::uint32_t>(fp - S);
    return true;

L_Step:
    // Names the current instruction itself, so the reference step runs it again from its
    // beginning. A handler may therefore come here only before it has changed a slot, sp or fp;
    // otherwise the work would be done twice.
    m_uiTopOpcodePointer = VM_OFFSET(0);
    m_uiSP = static_cast<std::uint32_t>(sp - S);
    m_uiStackIndex = static_cast<std::uint32_t>(fp - S);
    // Works on the members just written and leaves its outcome there, so the locals are out of
    // date until L_Resume has read them back.
    if (!m_fn_bStep())
        return false;
    // Fall through.

L_Resume:
    // The machine's state is in the members: the reference steps until the program counter
    // names an operation of the decoded order and the frame lies in the stack.
    for (;;)
    {
        // Tested ahead of the rest, because the step just made may have been the final return. The
        // stack pointer counts as well: a recursive call can return to the same address with more
        // on the stack.
        if (m_uiTopOpcodePointer == _uiReturnAddress && m_uiSP == _uiEntrySP + 1)
            return true;
        if (m_uiTopOpcodePointer >= m_uiCodeSize)
            return false;
        // A jump made by the reference may land on an offset where no decoded operation starts.
        // The loop then steps on until the two meet again.
        const std::uint32_t uiOp = roCode.m_fn_uiOpAt(m_uiTopOpcodePointer);
        if (uiOp != VM_CFastCode::s_uiNoOp && m_uiStackIndex <= m_uiStackSize)
        {
            pc = aoOps + uiOp;
            break;
        }
        // Repeated until the decoded form can take over, so code that was not decoded still runs,
        // at the speed of the reference.
        if (!m_fn_bStep())
            return false;
    }
    sp = S + m_uiSP;
    fp = S + m_uiStackIndex;
    // Picks the run to go on in. With an entry of 0x00050002, the twin is taken if sp - fp is 2,
    // at least 5 - 2 = 3 slots are free and the frame is not below pFloor; otherwise the checked
    // operation runs.
    VM_GO_ON_AT(pc);

L_AtReturn:
    // Another execution's mark (this one runs inside a native it called) is no end here.
    if ((pc == pcReturn || pc == pcReturn + uiNumOps) && sp == spReturn)
        goto L_Returned;
    // The mark took the place of this operation's handler, so the real one is fetched from the
    // table. Jumping through m_pHandler would come straight back here.
    goto* apRealHandlers[pc - aoOps];

L_End:
    // The same outcome as running off the code at L_Resume: the program counter at the code's size
    // and false as the result.
    m_uiTopOpcodePointer = m_uiCodeSize;
    m_uiSP = static_cast<std::uint32_t>(sp - S);
    m_uiStackIndex = static_cast<std::uint32_t>(fp - S);
    return false;

L_Nop:
    VM_NEXT(1);

L_Pop:
    VM_NEED(1, L_Step);
    // Clears the slot as it is popped. The handlers count on slots at and above sp being empty:
    // pushes write their words there without releasing anything.
    VM_fnClear(*--sp);
    VM_NEXT(1);

// Also the fallback of the fused forms that begin with a pushed local. They come here with pc
// still on their first operation, so VM_NEXT(1) goes on with the second part of the sequence.
L_PushLocal:
{
    VM_ROOM(1, L_Step);
    const std::uint32_t uiAddress = pc->m_uiValue;
    // The limit is pEnd and not sp, so the checked form accepts a local address above the stack
    // pointer as long as it lies in the stack.
    VM_BELOW(uiAddress, pEnd, L_Step);
    // A local read at the stack pointer is the slot being pushed: it stays empty.
    if (fp + uiAddress != sp)
        VM_fnCopyInto(*sp, fp[uiAddress]);
    ++sp;
    VM_NEXT(1);
}

    // A local of the function, below the stack pointer.
T_PushLocal:
    // Needs no test for the slot being pushed, because the address is known to lie below sp.
    VM_fnCopyInto(*sp++, fp[pc->m_uiValue]);
    VM_NEXT(1);

L_PushHeap:
    VM_ROOM(1, L_Step);
    // Copied by VM_fnCopyInto and not as plain words, because a heap slot may hold a string.
    VM_fnCopyInto(*sp++, H[pc->m_uiValue]);
    VM_NEXT(1);

L_PushConst:
    VM_ROOM(1, L_Step);
    // Fall through.
T_PushConst:
    // The two words were prepared by the decoder. They are written without a release, which is
    // right because the slot at sp is empty.
    VM_fnPutWords(*sp++, pc->m_uiValue, pc->m_uiWord);
    VM_NEXT(1);

L_PushString:
    VM_ROOM(1, L_Step);
    // The operation carries the number of the text, so the value is made through Set_szValue at
    // run time and not written as two ready words like other constants.
    sp++->Set_szValue(GetString(static_cast<std::int32_t>(pc->m_uiValue)));
    VM_NEXT(1);

L_PushIndexedHeap:
{
    VM_NEED(1, L_Step);
    Net_CArgument& roTop = sp[-1];
    // Read as unsigned, so one comparison with the element count also refuses negative indices: -1
    // becomes 4294967295.
    const auto uiIndex = static_cast<std::uint32_t>(roTop.m_i32Value);
    if (uiIndex >= pc->m_uiWord)
        goto L_Step;
    // The index must have been read before this, since the element takes the index's own slot. The
    // stack depth does not change.
    VM_fnClear(roTop);
    VM_fnCopyInto(roTop, H[pc->m_uiValue + uiIndex]);
    VM_NEXT(1);
}

L_PushIndexedLocal:
{
    VM_NEED(1, L_Step);
    Net_CArgument& roTop = sp[-1];
    const auto uiIndex = static_cast<std::uint32_t>(roTop.m_i32Value);
    if (uiIndex >= pc->m_uiWord)
        goto L_Step;
    const std::uint32_t uiAddress = pc->m_uiValue + uiIndex;
    VM_BELOW(uiAddress, pEnd, L_Step);
    // The computed address can be the slot that holds the index. Clearing it first would destroy
    // the value to be copied, so that slot is left as it stands.
    if (fp + uiAddress != &roTop)
    {
        VM_fnClear(roTop);
        VM_fnCopyInto(roTop, fp[uiAddress]);
    }
    VM_NEXT(1);
}

L_PushObjectLocal:
{
    VM_ROOM(1, L_Step);
    const std::uint32_t uiAddress = pc->m_uiValue;
    VM_BELOW(uiAddress, pEnd, L_Step);
    // Three cases: a pointer is copied whole, a string gives an object with a zero cell, because
    // its pool number is no address, and other types have their cell relabelled as an object.
    const Net_CArgument& roSource = fp[uiAddress];
    // A structure passed by address: its reference serves as the object.
    if (roSource.m_eType == pointert)
        VM_fnCopyInto(*sp, roSource);
    else
        VM_fnPutWords(*sp, roSource.m_eType == szt ? 0 : VM_fnCell(roSource),
                      VM_fnTypeWord(dynamict, NET_POINTER_KIND_NONE, 0));
    ++sp;
    VM_NEXT(1);
}

L_AddFrameIndex:
    VM_NEED(1, L_Step);
    // Turns a frame-relative address into one counted from the stack's start: with the frame at
    // slot 40, 3 becomes 43.
    VM_fnSetRaw(sp[-1], VM_fnRaw(sp[-1]) + static_cast<std::uint32_t>(fp - S));
    VM_NEXT(1);

L_Call:
{
    // m_uiWord is the number of arguments, which must already be on the stack. The two slots of
    // room are for the saved frame index and return address.
    VM_NEED(pc->m_uiWord, L_Step);
    VM_ROOM(2, L_Step);
    // The caller's frame index and the return address, the instruction after the call.
    VM_fnPutWords(sp[0], VM_fnNumberCell(static_cast<std::uint32_t>(fp - S)), VM_fnTypeWord(pointert, refLocal, 0));
    VM_fnPutWords(sp[1], VM_fnNumberCell(VM_OFFSET(1)), VM_fnTypeWord(pointert, refCode, 0));
    // The frame begins at the first argument. With sp at slot 20 and two arguments, fp becomes 18,
    // the saved values lie in 20 and 21, and sp ends at 22.
    fp = sp - pc->m_uiWord;
    sp += 2;
    // The target is a position in the checked run. The change over to the twins comes later, when
    // L_Enter has set up the locals. The return address had to be taken before pc moves.
    pc = aoOps + pc->m_uiValue;
    // Past the saved slots the stack is too deep for this execution's end: a mark on the
    // called function is passed by.
    goto* apRealHandlers[pc - aoOps];
}

L_CallExternal:
{
    const std::uint32_t uiNumArgs = pc->m_uiWord;
    VM_NEED(uiNumArgs, L_Step);
    // A call without arguments needs one slot for its result; with arguments, the result finds
    // room where they were.
    VM_ROOM(uiNumArgs == 0 ? 1 : 0, L_Step);
    if (pc->m_uiValue >= m_apoExternalFunctions.size())
        goto L_Step;
    // The native sees the machine as the reference leaves it: it may read its arguments
    // through the frame, run scripts, or fail the execution.
    const std::uint32_t uiOp = VM_OP_INDEX();
    // Set to the instruction after the call, not the call itself.
    m_uiTopOpcodePointer = VM_OFFSET(1);
    m_uiSP = static_cast<std::uint32_t>(sp - S);
    m_uiStackIndex = static_cast<std::uint32_t>(fp - S);
    m_fn_vCallNative(*m_apoExternalFunctions[pc->m_uiValue], uiNumArgs);
    // Leaves at once with the members as the native left them; no local is written back over them.
    if (m_bFatal)
        return false;
    // The native has changed the depth, so sp is read again; pc and fp go on from the values held
    // here.
    sp = S + m_uiSP;
    VM_GO_ON_AT(aoOps + uiOp + 1);
}

L_Enter:
{
    const std::uint32_t uiLocals = pc->m_uiValue;
    VM_NEED(2, L_Step);
    // The two top slots must be what L_Call writes. An enter reached in another way is left to the
    // reference.
    if (!VM_fnIsSavedFrame(sp[-2], sp[-1]))
        goto L_Step;
    VM_ROOM(uiLocals, L_Step);
    if (uiLocals != 0)
    {
        // The saved frame index and return address move above the locals.
        Net_CArgument* const poTop = sp + uiLocals;
        // The upper slot moves first. With sp at 22 and one local, slot 21 goes to 22 and then 20
        // to 21; in the other order, 20 would overwrite 21 before it was saved. With three locals
        // they go to 24 and 23, and the locals take 20 to 22.
        VM_fnMoveInto(poTop[-1], sp[-1]);
        VM_fnMoveInto(poTop[-2], sp[-2]);
        sp = poTop;
    }
    // An enter runs in the checked array: no trusted operation leads to one.
    VM_GO_ON_AT(pc + 1);
}

// Undoes L_Call and L_Enter. m_uiValue counts the slots between the frame's start and the saved
// pair: with two arguments and three locals in 18 to 22 and the pair in 23 and 24, the result goes
// to 23 - 5 = 18 and sp ends at 19. Frame and return address are read before the result is moved,
// because with a count of 0 the result lands on the saved pair. The checks come first, so L_Step
// still finds the whole frame.
#define VM_RETURN(bWithValue)                                                                                          \
    {                                                                                                                  \
        const std::uint32_t uiLocalSize = pc->m_uiValue;                                                               \
        VM_NEED(std::uint64_t(uiLocalSize) + 2 + (bWithValue ? 1 : 0), L_Step);                                        \
        Net_CArgument* const poSaved = sp - (bWithValue ? 3 : 2);                                                      \
        if (!VM_fnIsSavedFrame(poSaved[0], poSaved[1]))                                                                \
            goto L_Step;                                                                                               \
        const std::uint32_t uiFrame = VM_fnRaw(poSaved[0]);                                                            \
        const std::uint32_t uiReturnTo = VM_fnRaw(poSaved[1]);                                                         \
        /* A frame index outside the stack is the reference's to carry. */                                             \
        if (uiFrame > m_uiStackSize)                                                                                   \
            goto L_Step;                                                                                               \
        Net_CArgument* const poResult = poSaved - uiLocalSize;                                                         \
        if (bWithValue)                                                                                                \
            VM_fnMoveInto(*poResult, sp[-1]);                                                                          \
        for (Net_CArgument* poSlot = poResult + 1; poSlot < sp; ++poSlot)                                              \
            VM_fnClear(*poSlot);                                                                                       \
        if (!bWithValue)                                                                                               \
            VM_fnClear(*poResult);                                                                                     \
        sp = poResult + 1;                                                                                             \
        fp = S + uiFrame;                                                                                              \
        const std::uint32_t uiOp = VM_OP_AT(uiReturnTo);                                                               \
        if (uiOp == VM_CFastCode::s_uiNoOp)                                                                            \
        {                                                                                                              \
            m_uiTopOpcodePointer = uiReturnTo;                                                                         \
            m_uiSP = static_cast<std::uint32_t>(sp - S);                                                               \
            m_uiStackIndex = uiFrame;                                                                                  \
            goto L_Resume;                                                                                             \
        }                                                                                                              \
        VM_GO_ON_AT(aoOps + uiOp);                                                                                     \
    }

L_Return:
    // Leaves one empty slot as the result, so the caller finds the same depth as after a return
    // with a value.
    VM_RETURN(false)

L_ReturnValue:
    // The value lies above the saved pair, hence 3 slots back to it instead of 2. It is moved down
    // before the slots between are cleared.
    VM_RETURN(true)

#undef VM_RETURN

L_PushFunction:
    VM_ROOM(1, L_Step);
    // Pushes a code reference: the function's position as the index, with the operation's m_uiWord
    // cut to 16 bits as its pointer info.
    VM_fnSetPointerIndex(*sp++, pc->m_uiValue, refCode, static_cast<std::uint16_t>(pc->m_uiWord));
    VM_NEXT(1);

L_Jump:
    // A signed distance in operations from this one: 0xFFFFFFFD goes back 3. Being relative, it
    // stays within whichever run the jump is in, so one handler serves both.
    pc += static_cast<std::int32_t>(pc->m_uiValue);
    VM_DISPATCH();

// The condition is read before its slot is cleared, and both ways of the branch find it popped.
// The parameter says which truth value jumps, M whether the depth is checked.
#define VM_CONDITIONAL_JUMP(M, bJumpIfZero)                                                                            \
    {                                                                                                                  \
        VM_NEED_##M(1, L_Step);                                                                                        \
        --sp;                                                                                                          \
        /* The raw 32 bits: a float -0.0 counts as true. */                                                            \
        const bool bJump = VM_fnIsZero(*sp) == (bJumpIfZero);                                                          \
        VM_fnClear(*sp);                                                                                               \
        VM_BRANCH(bJump, static_cast<std::int32_t>(pc->m_uiValue), 1);                                                 \
    }

L_JumpIfFalse:
    // Jumps when the 32 bits are zero, whatever the type.
    VM_CONDITIONAL_JUMP(L, true)

L_JumpIfTrue:
    VM_CONDITIONAL_JUMP(L, false)

T_JumpIfFalse:
    // Leaves out the depth check and nothing else.
    VM_CONDITIONAL_JUMP(T, true)

T_JumpIfTrue:
    VM_CONDITIONAL_JUMP(T, false)

#undef VM_CONDITIONAL_JUMP

#define VM_STORE_LOCAL(M)                                                                                              \
    {                                                                                                                  \
        VM_NEED_##M(1, L_Step);                                                                                        \
        /* The value is popped first: the frame slot lies below it. */                                                 \
        Net_CArgument* const poTop = sp - 1;                                                                           \
        VM_BELOW_##M(pc->m_uiValue, poTop, L_Step);                                                                    \
        VM_fnMoveInto(fp[pc->m_uiValue], *poTop);                                                                      \
        VM_fnClear(*poTop);                                                                                            \
        sp = poTop;                                                                                                    \
        VM_NEXT(1);                                                                                                    \
    }

L_StoreLocal:
    // The target must lie below the value being popped, or the reference step decides. Moving
    // before clearing keeps the value alive until it has reached its local.
    VM_STORE_LOCAL(L)

T_StoreLocal:
    // The same move with neither depth nor address tested: the target is a local of the checked
    // function.
    VM_STORE_LOCAL(T)

#undef VM_STORE_LOCAL

L_StoreHeap:
    VM_NEED(1, L_Step);
    --sp;
    // The value is moved to the heap slot, then the stack slot is cleared so that nothing stays
    // above sp.
    VM_fnMoveInto(H[pc->m_uiValue], *sp);
    VM_fnClear(*sp);
    VM_NEXT(1);

L_StoreIndexedHeap:
{
    VM_NEED(2, L_Step);
    // The index lies under the value. Its unsigned reading makes a negative index fail the
    // comparison with the element count.
    const auto uiIndex = static_cast<std::uint32_t>(sp[-2].m_i32Value);
    if (uiIndex >= pc->m_uiWord)
        goto L_Step;
    VM_fnMoveInto(H[pc->m_uiValue + uiIndex], sp[-1]);
    // Popped from the top down: first the value's slot, then the index's.
    VM_fnClear(*--sp);
    VM_fnClear(*--sp);
    VM_NEXT(1);
}

L_StoreIndexedLocal:
{
    VM_NEED(2, L_Step);
    const auto uiIndex = static_cast<std::uint32_t>(sp[-2].m_i32Value);
    if (uiIndex >= pc->m_uiWord)
        goto L_Step;
    const std::uint32_t uiAddress = pc->m_uiValue + uiIndex;
    // The limit is sp - 2, so the store cannot hit the index or the value it is about to pop.
    VM_BELOW(uiAddress, sp - 2, L_Step);
    VM_fnMoveInto(fp[uiAddress], sp[-1]);
    VM_fnClear(*--sp);
    VM_fnClear(*--sp);
    VM_NEXT(1);
}

L_StoreThrough:
{
    VM_NEED(2, L_Step);
    Net_CArgument& roReference = sp[-2];
    // The kind is tested first, since only an object reference has an object to ask the size of. A
    // target slot outside the object goes to the reference step.
    if (!fnIsObjectReference(roReference) ||
        roReference.m_usPointerInfo >= m_fn_uiGetObjectSize(roReference.m_doArgs))
        goto L_Step;
    VM_fnMoveInto(roReference.m_doArgs[roReference.m_usPointerInfo], sp[-1]);
    VM_fnClear(*--sp);
    VM_fnClear(*--sp);
    VM_NEXT(1);
}

L_LoadThrough:
{
    VM_NEED(1, L_Step);
    Net_CArgument& roTop = sp[-1];
    if (!fnIsObjectReference(roTop) || roTop.m_usPointerInfo >= m_fn_uiGetObjectSize(roTop.m_doArgs))
        goto L_Step;
    // Bound to the object's own slot before roTop is emptied; afterwards the address could no
    // longer be read from roTop.
    const Net_CArgument& roSource = roTop.m_doArgs[roTop.m_usPointerInfo];
    // Emptying is enough here, without a release: the slot was just shown to hold a reference and
    // no string.
    VM_fnPutEmpty(roTop);
    VM_fnCopyInto(roTop, roSource);
    VM_NEXT(1);
}

L_Index:
{
    VM_NEED(2, L_Step);
    SElement oElement;
    if (!fnElement(sp[-2], static_cast<std::uint32_t>(sp[-1].m_i32Value), oElement))
        goto L_Step;
    // The object or reference is overwritten in place with the new reference. Nothing needs
    // releasing, because fnElement accepts no string as a target.
    VM_fnPutWords(sp[-2], reinterpret_cast<std::uintptr_t>(oElement.m_poObject),
                  VM_fnTypeWord(pointert, VM_REFERENCE_OBJECT, static_cast<std::uint16_t>(oElement.m_uiSlot)));
    // The index can be of any type, so its slot is cleared in full and not just emptied.
    VM_fnClear(*--sp);
    VM_NEXT(1);
}

L_Concat:
{
    VM_NEED(2, L_Step);
    Net_CArgument& roLeft = sp[-2];
    Net_CArgument& roRight = sp[-1];
    if (!fnIsOwnedText(roPool, roLeft) || !fnIsOwnedText(roPool, roRight))
        goto L_Step;
    // The left text grows in place: what the reference's copy and replace give.
    roPool.m_fn_vAppend(roLeft.m_i32Value, roPool.m_fn_oGetText(roRight.m_i32Value));
    VM_fnClear(*--sp);
    VM_NEXT(1);
}

L_ToInt:
{
    VM_NEED(1, L_Step);
    Net_CArgument& roTop = sp[-1];
    // An integer is left untouched, a float is truncated by Net_fnTruncateToI32, and a value of
    // another type, a string included, becomes 0.
    if (roTop.m_eType == f32t)
        VM_fnSetInt(roTop, Net_fnTruncateToI32(roTop.m_f32Value));
    else if (roTop.m_eType != i32t)
        VM_fnSetInt(roTop, 0);
    VM_NEXT(1);
}

L_ToFloat:
{
    VM_NEED(1, L_Step);
    Net_CArgument& roTop = sp[-1];
    // An integer is converted by value, so large ones round to the nearest float: 16777217 becomes
    // 16777216.0f. Types other than integer and float become 0.0f.
    if (roTop.m_eType == i32t)
        VM_fnSetFloat(roTop, static_cast<float>(roTop.m_i32Value));
    else if (roTop.m_eType != f32t)
        VM_fnSetFloat(roTop, 0.0f);
    VM_NEXT(1);
}

L_NotInt:
    VM_NEED(1, L_Step);
    // Tests the 32 bits, so a float -0.0 counts as true here and gives 0.
    VM_fnSetInt(sp[-1], VM_fnIsZero(sp[-1]) ? 1 : 0);
    VM_NEXT(1);

L_NotFloat:
    VM_NEED(1, L_Step);
    // Compares as a float, so -0.0 counts as zero and gives 1, unlike L_NotInt. A NaN gives 0.
    VM_fnSetInt(sp[-1], sp[-1].m_f32Value == 0.0f ? 1 : 0);
    VM_NEXT(1);

L_BitNot:
    VM_NEED(1, L_Step);
    // Any other type is reported: the reference's.
    if (sp[-1].m_eType != i32t && sp[-1].m_eType != eNoType)
        goto L_Step;
    // For an integer 5 the result is -6.
    VM_fnSetInt(sp[-1], static_cast<std::int32_t>(~VM_fnRaw(sp[-1])));
    VM_NEXT(1);

L_NegInt:
    VM_NEED(1, L_Step);
    // Subtracting from 0 in unsigned arithmetic makes the wrap defined: -2147483648 has no
    // positive counterpart and stays as it is.
    VM_fnSetRaw(sp[-1], 0u - VM_fnRaw(sp[-1]));
    VM_NEXT(1);

L_NegFloat:
    VM_NEED(1, L_Step);
    // Flips the sign, so 0.0 becomes -0.0. A conditional jump right after it takes that as true,
    // because it looks at the bits.
    VM_fnSetFloat(sp[-1], -sp[-1].m_f32Value);
    VM_NEXT(1);

// Both operands have already been computed and are both popped; there is no short cut past the
// second. The truth values are taken before the left slot is overwritten with the result.
#define VM_LOGICAL(expression)                                                                                         \
    {                                                                                                                  \
        VM_NEED(2, L_Step);                                                                                            \
        const bool A = !VM_fnIsZero(sp[-2]);                                                                           \
        const bool B = !VM_fnIsZero(sp[-1]);                                                                           \
        VM_fnSetInt(sp[-2], (expression) ? 1 : 0);                                                                     \
        VM_fnClear(*--sp);                                                                                             \
        VM_NEXT(1);                                                                                                    \
    }

L_LogicalOr:
    // Gives exactly 1 or 0: 4 || 0 leaves 1, not 4.
    VM_LOGICAL(A || B)

L_LogicalAnd:
    VM_LOGICAL(A && B)

#undef VM_LOGICAL

#define VM_STRING_COMPARISON(name, expression)                                                                         \
    L_##name:                                                                                                          \
    {                                                                                                                  \
        VM_NEED(2, L_Step);                                                                                            \
        if (!fnIsOwnedText(roPool, sp[-2]) || !fnIsOwnedText(roPool, sp[-1]))                                          \
            goto L_Step;                                                                                               \
        /* Texts compare byte by byte as unsigned characters. */                                                       \
        const int C = std::strcmp(roPool.m_fn_szGetText(sp[-2].m_i32Value), roPool.m_fn_szGetText(sp[-1].m_i32Value)); \
        VM_fnSetInt(sp[-2], (expression) ? 1 : 0);                                                                     \
        VM_fnClear(*--sp);                                                                                             \
        VM_NEXT(1);                                                                                                    \
    }
    VM_STRING_COMPARISON(EqString, C == 0)
    VM_STRING_COMPARISON(NeString, C != 0)
    VM_STRING_COMPARISON(GtString, C > 0)
    VM_STRING_COMPARISON(LtString, C < 0)
    VM_STRING_COMPARISON(GeString, C >= 0)
    VM_STRING_COMPARISON(LeString, C <= 0)
#undef VM_STRING_COMPARISON

    // pushConstant k; store local x.
#define VM_CONST_STORE(M)                                                                                              \
    {                                                                                                                  \
        VM_ROOM_##M(1, L_PushConst);                                                                                   \
        const std::uint32_t uiTarget = pc[1].m_uiValue;                                                                \
        VM_BELOW_##M(uiTarget, sp, L_PushConst);                                                                       \
        fnPutOver(fp[uiTarget], pc->m_uiValue, pc->m_uiWord);                                                          \
        VM_NEXT(2);                                                                                                    \
    }

L_ConstStore:
    // The constant goes straight into the local without touching the stack. The room for one push
    // is still asked for, and if it is missing L_PushConst meets the shortage as the single
    // instruction would.
    VM_CONST_STORE(L)

T_ConstStore:
    // With the checks gone this is one store, plus the release of a string the local may have
    // held.
    VM_CONST_STORE(T)

#undef VM_CONST_STORE

    // push local a; store local x.
#define VM_LOCAL_STORE(M)                                                                                              \
    {                                                                                                                  \
        VM_ROOM_##M(1, L_PushLocal);                                                                                   \
        const std::uint32_t uiSource = pc->m_uiValue;                                                                  \
        const std::uint32_t uiTarget = pc[1].m_uiValue;                                                                \
        VM_BELOW_##M(uiSource, sp, L_PushLocal);                                                                       \
        VM_BELOW_##M(uiTarget, sp, L_PushLocal);                                                                       \
        const std::uint64_t uiCell = VM_fnCell(fp[uiSource]);                                                          \
        const std::uint32_t uiWord = VM_fnTypeWordOf(fp[uiSource]);                                                    \
        if (!fnIsPlain(fnType(uiWord)))                                                                                \
            goto L_PushLocal;                                                                                          \
        fnPutOver(fp[uiTarget], uiCell, uiWord);                                                                       \
        VM_NEXT(2);                                                                                                    \
    }

L_LocalStore:
    // A string or other value that is not plain goes to L_PushLocal, which copies it properly, and
    // the store then runs by itself. The source's words are read before the target is written, so
    // both may be the same local.
    VM_LOCAL_STORE(L)

T_LocalStore:
    // The test for a plain value remains, since a known depth says nothing about the types in the
    // locals.
    VM_LOCAL_STORE(T)

#undef VM_LOCAL_STORE

    // index; loadThrough: an element of an object or array, read.
L_IndexLoad:
{
    // On failure the plain index handler runs, which makes the same checks and passes the
    // instruction on to the reference step.
    VM_NEED(2, L_Index);
    SElement oElement;
    if (!fnElement(sp[-2], static_cast<std::uint32_t>(sp[-1].m_i32Value), oElement))
        goto L_Index;
    // oElement already holds the object's address, so the slot that named the object can be
    // emptied before the element is copied into it.
    VM_fnPutEmpty(sp[-2]);
    VM_fnCopyInto(sp[-2], oElement.m_poObject[oElement.m_uiSlot]);
    VM_fnClear(*--sp);
    VM_NEXT(2);
}

    // index; pushConstant v; storeThrough: a constant written into an element.
L_IndexConstStore:
{
    // No room is asked for: the index pops one value before the constant is pushed, so the
    // sequence does not grow the stack.
    VM_NEED(2, L_Index);
    SElement oElement;
    if (!fnElement(sp[-2], static_cast<std::uint32_t>(sp[-1].m_i32Value), oElement))
        goto L_Index;
    Net_CArgument& roTarget = oElement.m_poObject[oElement.m_uiSlot];
    // The constant belongs to the second operation of the sequence, hence pc[1]. The element may
    // hold a string, which fnPutOver releases.
    fnPutOver(roTarget, pc[1].m_uiValue, pc[1].m_uiWord);
    VM_fnClear(*--sp);
    // The object's slot is known to hold no string, so it is emptied without a release; the index
    // above it had to be cleared in full.
    VM_fnPutEmpty(*--sp);
    VM_NEXT(3);
}

    // pushConstant k; index: a reference to a member.
L_ConstIndex:
{
    VM_NEED(1, L_PushConst);
    // The constant is not pushed here, but the sequence would push it, so a full stack must still
    // reach L_PushConst.
    VM_ROOM(1, L_PushConst);
    SElement oElement;
    // The index is the constant's value itself. The object stays on top of the stack and is
    // replaced by the reference in place, so sp does not move.
    if (!fnElement(sp[-1], pc->m_uiValue, oElement))
        goto L_PushConst;
    VM_fnPutWords(sp[-1], reinterpret_cast<std::uintptr_t>(oElement.m_poObject),
                  VM_fnTypeWord(pointert, VM_REFERENCE_OBJECT, static_cast<std::uint16_t>(oElement.m_uiSlot)));
    VM_NEXT(2);
}

    // pushConstant k; index; loadThrough: a member, read.
L_ConstIndexLoad:
{
    VM_NEED(1, L_PushConst);
    VM_ROOM(1, L_PushConst);
    SElement oElement;
    if (!fnElement(sp[-1], pc->m_uiValue, oElement))
        goto L_PushConst;
    // As in L_IndexLoad, the element's place is already known, so the object's slot can be emptied
    // and then take the copy.
    VM_fnPutEmpty(sp[-1]);
    VM_fnCopyInto(sp[-1], oElement.m_poObject[oElement.m_uiSlot]);
    VM_NEXT(3);
}

    // push local i; pushIndexed g: an element of a global array, read.
#define VM_LOCAL_INDEXED_HEAP(M)                                                                                       \
    {                                                                                                                  \
        VM_ROOM_##M(1, L_PushLocal);                                                                                   \
        VM_BELOW_##M(pc->m_uiValue, sp, L_PushLocal);                                                                  \
        const Net_CArgument& roIndex = fp[pc->m_uiValue];                                                              \
        const auto uiIndex = static_cast<std::uint32_t>(roIndex.m_i32Value);                                           \
        if (!fnIsPlain(roIndex.m_eType) || uiIndex >= pc[1].m_uiWord)                                                  \
            goto L_PushLocal;                                                                                          \
        VM_fnCopyInto(*sp++, H[pc[1].m_uiValue + uiIndex]);                                                            \
        VM_NEXT(2);                                                                                                    \
    }

L_LocalIndexedHeap:
    // The index is read where the local lies and the element is pushed directly. It must be plain,
    // because a push would have to copy anything else, and below the count in pc[1]; otherwise
    // L_PushLocal starts the two instructions one by one.
    VM_LOCAL_INDEXED_HEAP(L)

T_LocalIndexedHeap:
    // The index is still compared with the element count: it is a run-time value that no depth
    // covers.
    VM_LOCAL_INDEXED_HEAP(T)

#undef VM_LOCAL_INDEXED_HEAP

    // The step at a counting loop's end, the jump back and the head's comparison and branch
    // (see VM_LOOP_STEP_OPERAND_LOCAL). The slots the reference would push and pop again stay
    // empty as they were. Where the step's operands are not two integers, its first
    // instruction runs alone; where the head's are not, the step is done and the head runs as
    // it is.
#define VM_LOOP_STEP(M)                                                                                                \
    {                                                                                                                  \
        const std::uint32_t uiBits = pc[2].m_uiWord;                                                                   \
        VM_ROOM_##M(2, L_PushLocal);                                                                                   \
        VM_BELOW_##M(pc[2].m_uiValue, sp, L_PushLocal);                                                                \
        const Net_CArgument& roSource = fp[pc[0].m_uiValue];                                                           \
        SWords oOperand = fnLoopOperand(fp, pc[1].m_uiValue, (uiBits & VM_LOOP_STEP_OPERAND_LOCAL) != 0);              \
        if ((uiBits & VM_LOOP_STEP_SUBTRACT) != 0)                                                                     \
            oOperand.m_uiCell = VM_fnNumberCell(0u - pc[1].m_uiValue);                                                 \
        if (fnTypePair(VM_fnTypeWordOf(roSource), oOperand.m_uiWord) != g_uiIntPair)                                   \
            goto L_PushLocal;                                                                                          \
        fnPutOver(fp[pc[3].m_uiValue],                                                                                 \
                  (VM_fnCell(roSource) & g_uiCellHigh) |                                                               \
                      (static_cast<std::uint32_t>(VM_fnCell(roSource)) + static_cast<std::uint32_t>(oOperand.m_uiCell)), \
                  VM_fnTypeWordOf(roSource));                                                                          \
        /* The jump back, and the head. */                                                                             \
        pc += 4 + static_cast<std::int32_t>(pc[4].m_uiValue);                                                          \
        const Net_CArgument& roLeft = fp[pc[0].m_uiValue];                                                             \
        const SWords oRight = fnLoopOperand(fp, pc[1].m_uiValue, (uiBits & VM_LOOP_STEP_RIGHT_LOCAL) != 0);            \
        if (fnTypePair(VM_fnTypeWordOf(roLeft), oRight.m_uiWord) != g_uiIntPair)                                       \
            VM_DISPATCH();                                                                                             \
        const std::int32_t iLeft = fnInt(VM_fnCell(roLeft));                                                           \
        const std::int32_t iRight = fnInt(oRight.m_uiCell);                                                            \
        const unsigned uiOrder = iLeft > iRight ? 2u : iLeft == iRight ? 1u : 0u;                                      \
        VM_BRANCH(((uiBits >> (VM_LOOP_STEP_HOLDS_SHIFT + uiOrder)) & 1u) != 0, 4,                                     \
                  3 + static_cast<std::int32_t>(pc[3].m_uiValue));                                                     \
    }

L_LoopStep:
    // With i = 8, a step of 1 and the head i < 10, the step stores 9, which is smaller, so order 0
    // is looked up among the holds bits, found set, and pc goes 4 on into the body. With i = 9 the
    // step stores 10, order 1 is not set, and the head's jump is followed out of the loop. A
    // subtraction adds the negated constant: 5 + 0xFFFFFFFF gives 4. The bits are read before pc
    // moves, because they belong to the step and not to the head.
    VM_LOOP_STEP(L)

T_LoopStep:
    // The jump back is relative, so the head, the body and the exit stay in the twin run. The type
    // tests remain: a local that stops being an integer sends the step or the head to its single
    // instructions.
    VM_LOOP_STEP(T)

#undef VM_LOOP_STEP

    // The two-operand operations: the single form on the stack, then the fused forms. A
    // fused form reads its local operands in place, below the stack pointer, and writes its
    // result where the sequence would leave it; the slots the sequence would push and pop
    // again stay empty as they were.
#define VM_SINK(name, uiSinkOp, poConsumed, iNumConsumed, oResult)                                                     \
    if (SOp_##name::s_bComparison)                                                                                     \
    {                                                                                                                  \
        for (int iConsumed = 0; iConsumed < (iNumConsumed); ++iConsumed)                                               \
            VM_fnPutEmpty((poConsumed)[iConsumed]);                                                                    \
        sp -= (iNumConsumed);                                                                                          \
        VM_BRANCH((oResult).m_uiCell == 0, (uiSinkOp) + static_cast<std::int32_t>(pc[uiSinkOp].m_uiValue),            \
                  (uiSinkOp) + 1);                                                                                     \
    }                                                                                                                  \
    else                                                                                                               \
    {                                                                                                                  \
        fnPutOver(fp[pc[uiSinkOp].m_uiValue], (oResult).m_uiCell, (oResult).m_uiWord);                                 \
        for (int iConsumed = 0; iConsumed < (iNumConsumed); ++iConsumed)                                               \
            VM_fnPutEmpty((poConsumed)[iConsumed]);                                                                    \
        sp -= (iNumConsumed);                                                                                          \
        VM_NEXT((uiSinkOp) + 1);                                                                                       \
    }

// The store of the sink writes a frame slot below the stack as the sequence leaves it.
#define VM_SINK_CHECK(name, uiSinkOp, poLimit, fallback)                                                               \
    if (!SOp_##name::s_bComparison)                                                                                    \
    VM_BELOW(pc[uiSinkOp].m_uiValue, poLimit, fallback)
#define VM_SINK_CHECK_L(name, uiSinkOp, poLimit, fallback) VM_SINK_CHECK(name, uiSinkOp, poLimit, fallback)
#define VM_SINK_CHECK_T(name, uiSinkOp, poLimit, fallback)

// A slot's cell and type word, as two operands.
#define VM_WORDS(slot) VM_fnCell(slot), VM_fnTypeWordOf(slot)

#define VM_BINARY_FORMS(M, name)                                                                                       \
    M##_##name:                                                                                                          \
    {                                                                                                                  \
        VM_NEED_##M(2, L_Step);                                                                                            \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(sp[-2]), VM_WORDS(sp[-1]));                                  \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_Step;                                                                                               \
        VM_fnPutWords(sp[-2], oResult.m_uiCell, oResult.m_uiWord);                                                     \
        VM_fnPutEmpty(*--sp);                                                                                          \
        VM_NEXT(1);                                                                                                    \
    }                                                                                                                  \
    M##_LL_##name:                                                                                                       \
    {                                                                                                                  \
        VM_ROOM_##M(2, L_PushLocal);                                                                                       \
        VM_BELOW_##M(pc[0].m_uiValue, sp, L_PushLocal);                                                                    \
        VM_BELOW_##M(pc[1].m_uiValue, sp, L_PushLocal);                                                                    \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(fp[pc[0].m_uiValue]), VM_WORDS(fp[pc[1].m_uiValue]));        \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_PushLocal;                                                                                          \
        VM_fnPutWords(*sp++, oResult.m_uiCell, oResult.m_uiWord);                                                      \
        VM_NEXT(3);                                                                                                    \
    }                                                                                                                  \
    M##_LK_##name:                                                                                                       \
    {                                                                                                                  \
        VM_ROOM_##M(2, L_PushLocal);                                                                                       \
        VM_BELOW_##M(pc[0].m_uiValue, sp, L_PushLocal);                                                                    \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(fp[pc[0].m_uiValue]), pc[1].m_uiValue, pc[1].m_uiWord);      \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_PushLocal;                                                                                          \
        VM_fnPutWords(*sp++, oResult.m_uiCell, oResult.m_uiWord);                                                      \
        VM_NEXT(3);                                                                                                    \
    }                                                                                                                  \
    M##_SL_##name:                                                                                                       \
    {                                                                                                                  \
        VM_NEED_##M(1, L_PushLocal);                                                                                       \
        VM_ROOM_##M(1, L_PushLocal);                                                                                       \
        VM_BELOW_##M(pc[0].m_uiValue, sp, L_PushLocal);                                                                    \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(sp[-1]), VM_WORDS(fp[pc[0].m_uiValue]));                     \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_PushLocal;                                                                                          \
        VM_fnPutWords(sp[-1], oResult.m_uiCell, oResult.m_uiWord);                                                     \
        VM_NEXT(2);                                                                                                    \
    }                                                                                                                  \
    M##_SK_##name:                                                                                                       \
    {                                                                                                                  \
        VM_NEED_##M(1, L_PushConst);                                                                                       \
        VM_ROOM_##M(1, L_PushConst);                                                                                       \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(sp[-1]), pc[0].m_uiValue, pc[0].m_uiWord);                   \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_PushConst;                                                                                          \
        VM_fnPutWords(sp[-1], oResult.m_uiCell, oResult.m_uiWord);                                                     \
        VM_NEXT(2);                                                                                                    \
    }                                                                                                                  \
    M##_LL_##name##_Sink:                                                                                                \
    {                                                                                                                  \
        VM_ROOM_##M(2, L_PushLocal);                                                                                       \
        VM_BELOW_##M(pc[0].m_uiValue, sp, L_PushLocal);                                                                    \
        VM_BELOW_##M(pc[1].m_uiValue, sp, L_PushLocal);                                                                    \
        VM_SINK_CHECK_##M(name, 3, sp, L_PushLocal);                                                                       \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(fp[pc[0].m_uiValue]), VM_WORDS(fp[pc[1].m_uiValue]));        \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_PushLocal;                                                                                          \
        VM_SINK(name, 3, sp, 0, oResult)                                                                               \
    }                                                                                                                  \
    M##_LK_##name##_Sink:                                                                                                \
    {                                                                                                                  \
        VM_ROOM_##M(2, L_PushLocal);                                                                                       \
        VM_BELOW_##M(pc[0].m_uiValue, sp, L_PushLocal);                                                                    \
        VM_SINK_CHECK_##M(name, 3, sp, L_PushLocal);                                                                       \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(fp[pc[0].m_uiValue]), pc[1].m_uiValue, pc[1].m_uiWord);      \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_PushLocal;                                                                                          \
        VM_SINK(name, 3, sp, 0, oResult)                                                                               \
    }                                                                                                                  \
    M##_SL_##name##_Sink:                                                                                                \
    {                                                                                                                  \
        VM_NEED_##M(1, L_PushLocal);                                                                                       \
        VM_ROOM_##M(1, L_PushLocal);                                                                                       \
        VM_BELOW_##M(pc[0].m_uiValue, sp, L_PushLocal);                                                                    \
        VM_SINK_CHECK_##M(name, 2, sp - 1, L_PushLocal);                                                                   \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(sp[-1]), VM_WORDS(fp[pc[0].m_uiValue]));                     \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_PushLocal;                                                                                          \
        VM_SINK(name, 2, sp - 1, 1, oResult)                                                                           \
    }                                                                                                                  \
    M##_SK_##name##_Sink:                                                                                                \
    {                                                                                                                  \
        VM_NEED_##M(1, L_PushConst);                                                                                       \
        VM_ROOM_##M(1, L_PushConst);                                                                                       \
        VM_SINK_CHECK_##M(name, 2, sp - 1, L_PushConst);                                                                   \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(sp[-1]), pc[0].m_uiValue, pc[0].m_uiWord);                   \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_PushConst;                                                                                          \
        VM_SINK(name, 2, sp - 1, 1, oResult)                                                                           \
    }                                                                                                                  \
    M##_SS_##name##_Sink:                                                                                                \
    {                                                                                                                  \
        VM_NEED_##M(2, L_##name);                                                                                          \
        VM_SINK_CHECK_##M(name, 1, sp - 2, L_##name);                                                                      \
        const SWords oResult = SOp_##name::Apply(VM_WORDS(sp[-2]), VM_WORDS(sp[-1]));                                  \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_##name;                                                                                             \
        VM_SINK(name, 1, sp - 2, 2, oResult)                                                                           \
    }

#define VM_BINARY_HANDLERS(name, opcode) VM_BINARY_FORMS(L, name)
#define VM_TRUSTED_BINARY_HANDLERS(name, opcode) VM_BINARY_FORMS(T, name)
    VM_FAST_ARITHMETIC(VM_BINARY_HANDLERS)
    VM_FAST_COMPARISONS(VM_BINARY_HANDLERS)
    VM_FAST_ARITHMETIC(VM_TRUSTED_BINARY_HANDLERS)
    VM_FAST_COMPARISONS(VM_TRUSTED_BINARY_HANDLERS)

    // addInt; pushConstant k; operation; sink. The sum stays in a register; where it or the
    // operation is not taken, the addInt runs alone.
#define VM_SUM_THEN(M, name)                                                                                           \
    M##_AK_##name##_Sink:                                                                                              \
    {                                                                                                                  \
        VM_NEED_##M(2, L_AddInt);                                                                                      \
        VM_SINK_CHECK_##M(name, 3, sp - 2, L_AddInt);                                                                  \
        const SWords oSum = SOp_AddInt::Apply(VM_WORDS(sp[-2]), VM_WORDS(sp[-1]));                                     \
        if (oSum.m_uiWord == g_uiNotTaken)                                                                             \
            goto L_AddInt;                                                                                             \
        const SWords oResult = SOp_##name::Apply(oSum.m_uiCell, oSum.m_uiWord, pc[1].m_uiValue, pc[1].m_uiWord);       \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_AddInt;                                                                                             \
        VM_SINK(name, 3, sp - 2, 2, oResult)                                                                           \
    }
#define VM_SUM_HANDLERS(name, opcode) VM_SUM_THEN(L, name)
#define VM_TRUSTED_SUM_HANDLERS(name, opcode) VM_SUM_THEN(T, name)
    VM_FAST_ARITHMETIC(VM_SUM_HANDLERS)
    VM_FAST_COMPARISONS(VM_SUM_HANDLERS)
    VM_FAST_ARITHMETIC(VM_TRUSTED_SUM_HANDLERS)
    VM_FAST_COMPARISONS(VM_TRUSTED_SUM_HANDLERS)
#undef VM_SUM_HANDLERS
#undef VM_TRUSTED_SUM_HANDLERS
#undef VM_SUM_THEN

    // pushLocal a; pushLocal b; pushConstant k; inner; outer: a outer (b inner k), pushed. The
    // inner result stays in a register; where either operation is not taken, the sequence
    // runs one instruction at a time.
#define VM_LOCAL_THEN(M, name)                                                                                         \
    M##_LLK_##name##_Then:                                                                                             \
    {                                                                                                                  \
        VM_ROOM_##M(3, L_PushLocal);                                                                                   \
        VM_BELOW_##M(pc[0].m_uiValue, sp, L_PushLocal);                                                                \
        VM_BELOW_##M(pc[1].m_uiValue, sp, L_PushLocal);                                                                \
        const SWords oInner = SOp_##name::Apply(VM_WORDS(fp[pc[1].m_uiValue]), pc[2].m_uiValue, pc[2].m_uiWord);       \
        if (oInner.m_uiWord == g_uiNotTaken)                                                                           \
            goto L_PushLocal;                                                                                          \
        const SWords oResult =                                                                                         \
            fnApplyArithmetic(pc[4].m_uiWord, VM_WORDS(fp[pc[0].m_uiValue]), oInner.m_uiCell, oInner.m_uiWord);       \
        if (oResult.m_uiWord == g_uiNotTaken)                                                                          \
            goto L_PushLocal;                                                                                          \
        VM_fnPutWords(*sp++, oResult.m_uiCell, oResult.m_uiWord);                                                      \
        VM_NEXT(5);                                                                                                    \
    }
#define VM_LOCAL_THEN_HANDLERS(name, opcode) VM_LOCAL_THEN(L, name)
#define VM_TRUSTED_LOCAL_THEN_HANDLERS(name, opcode) VM_LOCAL_THEN(T, name)
    VM_FAST_ARITHMETIC(VM_LOCAL_THEN_HANDLERS)
    VM_FAST_ARITHMETIC(VM_TRUSTED_LOCAL_THEN_HANDLERS)
#undef VM_LOCAL_THEN_HANDLERS
#undef VM_TRUSTED_LOCAL_THEN_HANDLERS
#undef VM_LOCAL_THEN

#undef VM_BINARY_HANDLERS
#undef VM_TRUSTED_BINARY_HANDLERS
#undef VM_BINARY_FORMS
#undef VM_WORDS
#undef VM_SINK
#undef VM_SINK_CHECK
#undef VM_SINK_CHECK_L
#undef VM_SINK_CHECK_T
#undef VM_DISPATCH
#undef VM_NEXT
#undef VM_BRANCH
#undef VM_NEED
#undef VM_ROOM
#undef VM_BELOW
#undef VM_NEED_L
#undef VM_ROOM_L
#undef VM_BELOW_L
#undef VM_NEED_T
#undef VM_ROOM_T
#undef VM_BELOW_T
#undef VM_OP_INDEX
#undef VM_OFFSET
#undef VM_GO_ON_AT
#undef VM_OP_AT
}
