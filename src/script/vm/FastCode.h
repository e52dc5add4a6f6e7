// VM_CFastCode: a loaded program's code decoded for the interpreter's fast form. Each
// instruction of the code, in order, becomes one operation with its operands unpacked and its
// jump or call target turned into the index of the operation there. Where a frequent sequence
// starts (push a local, push a constant, operate, store; compare and branch), the operation
// runs the whole sequence; the operations of the instructions inside it stay as they are, so a
// jump to any of them still finds its own.
//
// Whatever the decoder cannot take in advance (an operand outside the heap, a target that is
// no instruction, an instruction that reports or calls out) is decoded as the reference step,
// which runs the instruction from its bytes.
#pragma once

#include <cstdint>
#include <vector>

// The handlers of the fast loop (MemoryFastLoop.cpp), one per operation kind. First the single
// instructions, then the two-operand operations, which also run in fused forms.
#define VM_FAST_SINGLE_HANDLERS(X)                                                                                     \
    X(Step)                                                                                                            \
    X(End)                                                                                                             \
    X(Nop)                                                                                                             \
    X(Pop)                                                                                                             \
    X(PushLocal)                                                                                                       \
    X(PushHeap)                                                                                                        \
    X(PushConst)                                                                                                       \
    X(PushString)                                                                                                      \
    X(PushIndexedHeap)                                                                                                 \
    X(PushIndexedLocal)                                                                                                \
    X(PushObjectLocal)                                                                                                 \
    X(AddFrameIndex)                                                                                                   \
    X(Call)                                                                                                            \
    X(CallExternal)                                                                                                    \
    X(Enter)                                                                                                           \
    X(Return)                                                                                                          \
    X(ReturnValue)                                                                                                     \
    X(PushFunction)                                                                                                    \
    X(Jump)                                                                                                            \
    X(JumpIfFalse)                                                                                                     \
    X(JumpIfTrue)                                                                                                      \
    X(StoreLocal)                                                                                                      \
    X(StoreHeap)                                                                                                       \
    X(StoreIndexedHeap)                                                                                                \
    X(StoreIndexedLocal)                                                                                               \
    X(StoreThrough)                                                                                                    \
    X(LoadThrough)                                                                                                     \
    X(Index)                                                                                                           \
    X(Concat)                                                                                                          \
    X(ToInt)                                                                                                           \
    X(ToFloat)                                                                                                         \
    X(NotInt)                                                                                                          \
    X(NotFloat)                                                                                                        \
    X(BitNot)                                                                                                          \
    X(NegInt)                                                                                                          \
    X(NegFloat)                                                                                                        \
    X(LogicalOr)                                                                                                       \
    X(LogicalAnd)                                                                                                      \
    X(EqString)                                                                                                        \
    X(NeString)                                                                                                        \
    X(GtString)                                                                                                        \
    X(LtString)                                                                                                        \
    X(GeString)                                                                                                        \
    X(LeString)                                                                                                        \
    X(ConstStore)                                                                                                      \
    X(LocalStore)                                                                                                      \
    X(IndexLoad)                                                                                                       \
    X(IndexConstStore)                                                                                                 \
    X(ConstIndex)                                                                                                      \
    X(ConstIndexLoad)                                                                                                  \
    X(LocalIndexedHeap)                                                                                                \
    X(LoopStep)

// Two-operand operations whose result is a number: (name, opcode). Their fused forms end in a
// store to a local.
#define VM_FAST_ARITHMETIC(X)                                                                                          \
    X(AddInt, addInt)                                                                                                  \
    X(SubInt, subInt)                                                                                                  \
    X(MulInt, mulInt)                                                                                                  \
    X(DivInt, divInt)                                                                                                  \
    X(ModInt, modInt)                                                                                                  \
    X(BitOr, bitOr)                                                                                                    \
    X(BitAnd, bitAnd)                                                                                                  \
    X(BitXor, bitXor)                                                                                                  \
    X(AddFloat, addFloat)                                                                                              \
    X(SubFloat, subFloat)                                                                                              \
    X(MulFloat, mulFloat)                                                                                              \
    X(DivFloat, divFloat)

// Comparisons of numbers: their fused forms end in a jumpIfFalse.
#define VM_FAST_COMPARISONS(X)                                                                                         \
    X(EqInt, eqInt)                                                                                                    \
    X(NeInt, neInt)                                                                                                    \
    X(GtInt, gtInt)                                                                                                    \
    X(LtInt, ltInt)                                                                                                    \
    X(GeInt, geInt)                                                                                                    \
    X(LeInt, leInt)                                                                                                    \
    X(EqFloat, eqFloat)                                                                                                \
    X(NeFloat, neFloat)                                                                                                \
    X(GtFloat, gtFloat)                                                                                                \
    X(LtFloat, ltFloat)                                                                                                \
    X(GeFloat, geFloat)                                                                                                \
    X(LeFloat, leFloat)

// The handlers that have a trusted form: the same work without the stack checks, for the
// functions whose stack depths check out at load (see VM_CFastCode).
#define VM_FAST_TRUSTED_SINGLES(X)                                                                                     \
    X(PushLocal)                                                                                                       \
    X(PushConst)                                                                                                       \
    X(StoreLocal)                                                                                                      \
    X(JumpIfFalse)                                                                                                     \
    X(JumpIfTrue)                                                                                                      \
    X(ConstStore)                                                                                                      \
    X(LocalStore)                                                                                                      \
    X(LocalIndexedHeap)                                                                                                \
    X(LoopStep)

// The operand forms of a fused two-operand operation: where its left and right operands come
// from. LL: two locals pushed; LK: a local and a constant pushed; SL and SK: the left operand
// on the stack, a local or a constant pushed; SS: both on the stack (only with a sink).
#define VM_FAST_HANDLER_ID(name) VM_eFast_##name,
#define VM_FAST_TRUSTED_ID(name) VM_eFast_T_##name,
#define VM_FAST_BINARY_IDS(name, opcode)                                                                               \
    VM_eFast_##name, VM_eFast_LL_##name, VM_eFast_LK_##name, VM_eFast_SL_##name, VM_eFast_SK_##name,                   \
        VM_eFast_LL_##name##_Sink, VM_eFast_LK_##name##_Sink, VM_eFast_SL_##name##_Sink, VM_eFast_SK_##name##_Sink,    \
        VM_eFast_SS_##name##_Sink,
#define VM_FAST_TRUSTED_BINARY_IDS(name, opcode)                                                                       \
    VM_eFast_T_##name, VM_eFast_T_LL_##name, VM_eFast_T_LK_##name, VM_eFast_T_SL_##name, VM_eFast_T_SK_##name,         \
        VM_eFast_T_LL_##name##_Sink, VM_eFast_T_LK_##name##_Sink, VM_eFast_T_SL_##name##_Sink,                         \
        VM_eFast_T_SK_##name##_Sink, VM_eFast_T_SS_##name##_Sink,

// A sum of the two values on the stack, then a constant pushed and a two-operand operation,
// then its sink: (a + b) % k stored to a local, (a + b) < k branched on. One of each
// operation, and its trusted form.
#define VM_FAST_SUM_IDS(name, opcode) VM_eFast_AK_##name##_Sink,
#define VM_FAST_TRUSTED_SUM_IDS(name, opcode) VM_eFast_T_AK_##name##_Sink,

// Two locals and a constant pushed, an operation on the second local and the constant, then
// a second operation of the first local with that result: i ^ (h & 1023), a + b * 4. Named
// after the inner operation; the outer one is picked by its index among the arithmetic ones,
// which the outer operation's own operation holds as its word (it has no operand of its own).
#define VM_FAST_LOCAL_THEN_IDS(name, opcode) VM_eFast_LLK_##name##_Then,
#define VM_FAST_TRUSTED_LOCAL_THEN_IDS(name, opcode) VM_eFast_T_LLK_##name##_Then,
#define VM_FAST_ARITHMETIC_INDEX(name, opcode) VM_eArithmetic_##name,

enum VM_EFastArithmetic : std::uint32_t
{
    VM_FAST_ARITHMETIC(VM_FAST_ARITHMETIC_INDEX) VM_eArithmetic_Count
};

enum VM_EFastHandler : std::uint16_t
{
    VM_FAST_SINGLE_HANDLERS(VM_FAST_HANDLER_ID) VM_FAST_ARITHMETIC(VM_FAST_BINARY_IDS)
        VM_FAST_COMPARISONS(VM_FAST_BINARY_IDS) VM_FAST_TRUSTED_SINGLES(VM_FAST_TRUSTED_ID)
            VM_FAST_ARITHMETIC(VM_FAST_TRUSTED_BINARY_IDS) VM_FAST_COMPARISONS(VM_FAST_TRUSTED_BINARY_IDS)
                VM_FAST_ARITHMETIC(VM_FAST_SUM_IDS) VM_FAST_COMPARISONS(VM_FAST_SUM_IDS)
                    VM_FAST_ARITHMETIC(VM_FAST_TRUSTED_SUM_IDS) VM_FAST_COMPARISONS(VM_FAST_TRUSTED_SUM_IDS)
                        VM_FAST_ARITHMETIC(VM_FAST_LOCAL_THEN_IDS) VM_FAST_ARITHMETIC(VM_FAST_TRUSTED_LOCAL_THEN_IDS)
                            VM_eFast_Count
};

#undef VM_FAST_HANDLER_ID
#undef VM_FAST_TRUSTED_ID
#undef VM_FAST_BINARY_IDS
#undef VM_FAST_TRUSTED_BINARY_IDS
#undef VM_FAST_SUM_IDS
#undef VM_FAST_TRUSTED_SUM_IDS
#undef VM_FAST_LOCAL_THEN_IDS
#undef VM_FAST_TRUSTED_LOCAL_THEN_IDS
#undef VM_FAST_ARITHMETIC_INDEX

// One decoded operation. The handler is an id until the fast loop first runs the code, which
// turns every id into the address of its handler.
struct VM_SFastOp
{
    union
    {
        const void* m_pHandler;
        std::uintptr_t m_uiHandlerId;
    };
    // The instruction's value: a slot address, a constant's cell, a string index, the operation
    // index of a call's target, the distance in operations to a jump's, a frame size.
    std::uint32_t m_uiValue;
    // A constant's type word, an indexed variable's size, a call's argument count.
    std::uint32_t m_uiWord;
};

// The step at the end of a counting loop, as one operation: a local plus a constant or a
// local stored to a local (i = i + 1, j = j + i, k = k - 1), the jump back to the loop's
// head, and the head's comparison of a local with a local or a constant and its jumpIfFalse.
// The step reads its operands from the operations it runs through (push, push, addInt or
// subInt, store, jump, and the head's four): the addInt's or subInt's own operation, which
// has no operand of its own, holds what the loop step adds. Its value: the highest frame
// address the step and the head read or write; its word, these bits:
constexpr std::uint32_t VM_LOOP_STEP_OPERAND_LOCAL = 1u; // the step adds a local (else a constant)
constexpr std::uint32_t VM_LOOP_STEP_RIGHT_LOCAL = 2u;   // the head compares with a local (else a constant)
constexpr std::uint32_t VM_LOOP_STEP_SUBTRACT = 4u;      // the constant is subtracted
// Bits 8, 9, 10: whether the comparison holds when left < right, left == right, left > right.
constexpr int VM_LOOP_STEP_HOLDS_SHIFT = 8;

// The operations come twice, in two arrays of one block: the checked ones, which every call
// enters, and the trusted ones. A function whose stack depths check out at load (every path
// from its enter to its returns keeps one depth at each instruction, never takes more than
// it pushed, and returns with the depth its return expects) has trusted operations that skip
// the stack checks. The fast loop moves into them only where the state bears them out: the
// stack holds exactly the depth of that instruction above the frame, the frame lies above
// the execution's floor, and the stack has room for the function's deepest point. It checks
// that at the function's enter, on a return into it and after a native or reference step;
// within the function, the depths the load checked keep it true.
class VM_CFastCode
{
public:
    // Decodes _uiCodeSize bytes of checked code (every instruction whole, every opcode known)
    // for a heap of _uiHeapSize slots.
    VM_CFastCode(const std::uint8_t* _pucCode, std::uint32_t _uiCodeSize, std::uint32_t _uiHeapSize);

    // The operation index of the instruction at _uiOffset, or s_uiNoOp when no instruction of
    // the decoded order starts there. The code size itself is the index of the end operation.
    static constexpr std::uint32_t s_uiNoOp = 0xFFFFFFFFu;
    std::uint32_t m_fn_uiOpAt(std::uint32_t _uiOffset) const
    {
        return _uiOffset < m_auiOpAt.size() ? m_auiOpAt[_uiOffset] : s_uiNoOp;
    }
    // Code offset -> operation index (s_uiNoOp), for the code size + 1 offsets.
    const std::uint32_t* m_fn_puiGetOpAt() const { return m_auiOpAt.data(); }
    // Whether a fused operation that starts before it runs through this operation.
    bool m_fn_bIsInsideFusion(std::uint32_t _uiOp) const { return m_aucInsideFusion[_uiOp] != 0; }

    // The checked operations; the trusted ones follow them, m_fn_uiGetNumOps() further.
    VM_SFastOp* m_fn_poGetOps() { return m_aoOps.data(); }
    // For an operation of a checked function, 0; else the depth its trusted form expects
    // (stack pointer - frame, low 16 bits) and the room the function needs above its frame
    // (high 16 bits).
    const std::uint32_t* m_fn_puiGetTrustedEntries() const { return m_auiTrustedEntry.data(); }
    // Turns every handler id into its address in _apHandlers (the fast loop's, indexed by id);
    // the addresses stay in a table of their own, which marks on operations leave alone.
    void m_fn_vThread(const void* const* _apHandlers);
    bool m_fn_bIsThreaded() const { return !m_apHandlers.empty(); }
    const void* const* m_fn_ppGetHandlers() const { return m_apHandlers.data(); }
    const std::uint32_t* m_fn_puiGetOffsets() const { return m_auiOffset.data(); }
    std::uint32_t m_fn_uiGetNumOps() const { return m_uiNumOps; }
private:
    void m_fn_vDecode(const std::uint8_t* _pucCode, std::uint32_t _uiHeapSize);
    void m_fn_vFuse();
    // Takes the loop step that starts at operation _uiOp, when there is one.
    bool m_fn_bFuseLoopStep(std::uint32_t _uiOp);
    // Takes the sum, constant operation and sink that start at operation _uiOp, when they do.
    bool m_fn_bFuseSumThen(std::uint32_t _uiOp);
    // Takes the two locals, constant and two operations that start at operation _uiOp.
    bool m_fn_bFuseLocalThen(std::uint32_t _uiOp);
    // Checks the stack depths of the function whose enter is operation _uiEnter; on success
    // gives its operations their trusted forms.
    // _auiOwner and _aiDepth: by operation, the enter of the function that took it and its
    // depth there.
    void m_fn_vTrustFunction(std::uint32_t _uiEnter, std::vector<std::uint32_t>& _auiOwner,
                             std::vector<std::int32_t>& _aiDepth);

    std::uint32_t m_uiCodeSize;
    // One operation per instruction, then the end operation; then the same trusted.
    std::vector<VM_SFastOp> m_aoOps;
    std::uint32_t m_uiNumOps = 0;
    // By operation: the opcode, the single handler before fusion, the fused length.
    std::vector<std::uint8_t> m_aucOpcode;
    std::vector<std::uint16_t> m_ausSingle;
    std::vector<std::uint8_t> m_aucLength;
    std::vector<std::uint32_t> m_auiTrustedEntry;
    // The code offset of each operation, in both arrays.
    std::vector<std::uint32_t> m_auiOffset;
    std::vector<std::uint8_t> m_aucInsideFusion;
    // Each operation's handler address, once threaded.
    std::vector<const void*> m_apHandlers;
    // Code offset -> operation index, for the code size + 1 offsets.
    std::vector<std::uint32_t> m_auiOpAt;
};
