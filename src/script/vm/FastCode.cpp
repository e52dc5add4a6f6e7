// The decoder of the fast form: instructions into operations, targets into operation
// indexes, and the choice of the fused sequences.
#include "script/vm/FastCode.h"

#include "core/value/NetArgument.h"
#include "platform/Endian.h"
#include "script/table/Symbol.h"
#include "script/vm/Interface.h"
#include "script/vm/Opcodes.h"
#include "script/vm/SlotAccess.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

namespace {

// The single handler of each two-operand opcode, and whether it compares.
struct SBinary
{
    // Step doubles as the mark of an opcode that has no two-operand handler.
    VM_EFastHandler m_eHandler = VM_eFast_Step;
    bool m_bComparison = false;
};

constexpr auto g_aoBinaryOfOpcode = [] {
    std::array<SBinary, VM_EOPCODE_Count> aoTable{};
#define VM_ARITHMETIC_ENTRY(name, opcode) aoTable[VM_EOPCODE_##opcode] = {VM_eFast_##name, false};
#define VM_COMPARISON_ENTRY(name, opcode) aoTable[VM_EOPCODE_##opcode] = {VM_eFast_##name, true};
    VM_FAST_ARITHMETIC(VM_ARITHMETIC_ENTRY)
    VM_FAST_COMPARISONS(VM_COMPARISON_ENTRY)
#undef VM_ARITHMETIC_ENTRY
#undef VM_COMPARISON_ENTRY
    // xor is bitXor by another number.
    aoTable[VM_EOPCODE_xor] = {VM_eFast_BitXor, false};
    return aoTable;
}();

// Single handlers of the one-operand and string opcodes that have one.
constexpr auto g_aeSimpleOfOpcode = [] {
    std::array<VM_EFastHandler, VM_EOPCODE_Count> aeTable{};
    // Opcodes not listed below must read as Step, which the decoder takes to mean that the
    // instruction is left to the reference.
    aeTable.fill(VM_eFast_Step);
    aeTable[VM_EOPCODE_nop] = VM_eFast_Nop;
    aeTable[VM_EOPCODE_pop] = VM_eFast_Pop;
    aeTable[VM_EOPCODE_addFrameIndex] = VM_eFast_AddFrameIndex;
    aeTable[VM_EOPCODE_storeThrough] = VM_eFast_StoreThrough;
    aeTable[VM_EOPCODE_loadThrough] = VM_eFast_LoadThrough;
    aeTable[VM_EOPCODE_index] = VM_eFast_Index;
    aeTable[VM_EOPCODE_concat] = VM_eFast_Concat;
    aeTable[VM_EOPCODE_toInt] = VM_eFast_ToInt;
    aeTable[VM_EOPCODE_toFloat] = VM_eFast_ToFloat;
    aeTable[VM_EOPCODE_notInt] = VM_eFast_NotInt;
    aeTable[VM_EOPCODE_notFloat] = VM_eFast_NotFloat;
    aeTable[VM_EOPCODE_bitNot] = VM_eFast_BitNot;
    aeTable[VM_EOPCODE_negInt] = VM_eFast_NegInt;
    aeTable[VM_EOPCODE_negFloat] = VM_eFast_NegFloat;
    aeTable[VM_EOPCODE_logicalOr] = VM_eFast_LogicalOr;
    aeTable[VM_EOPCODE_logicalAnd] = VM_eFast_LogicalAnd;
    aeTable[VM_EOPCODE_eqString] = VM_eFast_EqString;
    aeTable[VM_EOPCODE_neString] = VM_eFast_NeString;
    aeTable[VM_EOPCODE_gtString] = VM_eFast_GtString;
    aeTable[VM_EOPCODE_ltString] = VM_eFast_LtString;
    aeTable[VM_EOPCODE_geString] = VM_eFast_GeString;
    aeTable[VM_EOPCODE_leString] = VM_eFast_LeString;
    return aeTable;
}();

// The fused forms of a two-operand handler, in the order of the enumeration: the single
// handler, LL, LK, SL, SK, then the same with the sink, then SS with the sink.
enum EForm
{
    // The letters name the left and right operands: L is a local, K a constant and S a value
    // already on the stack. Counting starts at 1 because the form is added to the id of the single
    // handler, so 0 is the single handler itself.
    eForm_LL = 1,
    eForm_LK,
    eForm_SL,
    eForm_SK,
    eForm_LL_Sink,
    eForm_LK_Sink,
    eForm_SL_Sink,
    eForm_SK_Sink,
    eForm_SS_Sink,
};

// The fusing code gets ids by arithmetic from AddInt, so nothing may be inserted between the two
// groups.
static_assert(VM_eFast_LoopStep + 1 == VM_eFast_AddInt, "the two-operand handlers follow the single ones");
// Ten ids for each operation, and the last block ends right where the trusted handlers begin. The
// range checks in m_fn_vFuse depend on both.
static_assert(int(VM_eFast_LeFloat) + int(eForm_SS_Sink) + 1 == int(VM_eFast_T_PushLocal),
              "every two-operand handler has nine fused forms");

// What an instruction does to the stack: the values it needs, the change it makes and the
// room it needs above its start.
struct SStackEffect
{
    std::int32_t m_iNeed;
    std::int32_t m_iChange;
    std::int32_t m_iRoom;
};

// _uiCount is the instruction's size word and matters to the calls alone, where it is the number
// of arguments. A call with 3 arguments needs 3 values, changes the depth by -2 and needs room for
// 2 more slots while it runs.
SStackEffect fnStackEffect(std::uint8_t _ucOpcode, std::uint32_t _uiCount)
{
    const auto iCount = static_cast<std::int32_t>(_uiCount);
    switch (_ucOpcode)
    {
    case VM_EOPCODE_push:
    case VM_EOPCODE_pushConstant:
    case VM_EOPCODE_pushString:
    case VM_EOPCODE_new:
    case VM_EOPCODE_pushObject:
    case VM_EOPCODE_pushFunction:
        return {0, 1, 1};
    case VM_EOPCODE_pop:
    case VM_EOPCODE_jumpIfFalse:
    case VM_EOPCODE_jumpIfTrue:
    case VM_EOPCODE_store:
    case VM_EOPCODE_delete:
    case VM_EOPCODE_assert:
    case VM_EOPCODE_print:
        return {1, -1, 0};
    case VM_EOPCODE_newArray:
    case VM_EOPCODE_pushIndexed:
    case VM_EOPCODE_addFrameIndex:
    case VM_EOPCODE_loadThrough:
    case VM_EOPCODE_toInt:
    case VM_EOPCODE_toFloat:
    case VM_EOPCODE_notInt:
    case VM_EOPCODE_notFloat:
    case VM_EOPCODE_bitNot:
    case VM_EOPCODE_negInt:
    case VM_EOPCODE_negFloat:
        return {1, 0, 0};
    case VM_EOPCODE_storeIndexed:
    // The value and the index, or the value and the reference, are both consumed and nothing is
    // pushed.
    case VM_EOPCODE_storeThrough:
        return {2, -2, 0};
    // The arguments give way to the result; a script call saves two slots above them.
    case VM_EOPCODE_call:
    case VM_EOPCODE_callPointer:
        return {iCount, 1 - iCount, 2};
    case VM_EOPCODE_callExternal:
        return {iCount, 1 - iCount, 1};
    case VM_EOPCODE_nop:
    case VM_EOPCODE_jump:
    case VM_EOPCODE_line:
    case VM_EOPCODE_functionLocation:
    case VM_EOPCODE_enterFunction:
    case VM_EOPCODE_parameterName:
    case VM_EOPCODE_localName:
    case VM_EOPCODE_leaveFunction:
    case VM_EOPCODE_checkpoint:
    case VM_EOPCODE_breakpoint:
    case VM_EOPCODE_traceOn:
    case VM_EOPCODE_traceOff:
    case VM_EOPCODE_stepOn:
    case VM_EOPCODE_stepOff:
    case VM_EOPCODE_objectTypeName:
        return {0, 0, 0};
    default:
        // The two-operand operations: concat, arithmetic, index, comparisons, logic.
        return {2, -1, 0};
    }
}

// The trusted form of a handler, or Step when it has none.
constexpr auto g_aeTrustedOf = [] {
    // Indexed by the checked handler, fused or single. The binary entries rely on the trusted
    // blocks having the same ten forms in the same order as the checked ones.
    std::array<VM_EFastHandler, VM_eFast_Count> aeTable{};
    aeTable.fill(VM_eFast_Step);
#define VM_TRUSTED_SINGLE_ENTRY(name) aeTable[VM_eFast_##name] = VM_eFast_T_##name;
#define VM_TRUSTED_BINARY_ENTRIES(name, opcode)                                                                        \
    for (int iForm = 0; iForm <= eForm_SS_Sink; ++iForm)                                                                \
        aeTable[VM_eFast_##name + iForm] = static_cast<VM_EFastHandler>(VM_eFast_T_##name + iForm);
#define VM_TRUSTED_SUM_ENTRY(name, opcode) aeTable[VM_eFast_AK_##name##_Sink] = VM_eFast_T_AK_##name##_Sink;
#define VM_TRUSTED_LOCAL_THEN_ENTRY(name, opcode) aeTable[VM_eFast_LLK_##name##_Then] = VM_eFast_T_LLK_##name##_Then;
    VM_FAST_TRUSTED_SINGLES(VM_TRUSTED_SINGLE_ENTRY)
    VM_FAST_ARITHMETIC(VM_TRUSTED_BINARY_ENTRIES)
    VM_FAST_COMPARISONS(VM_TRUSTED_BINARY_ENTRIES)
    VM_FAST_ARITHMETIC(VM_TRUSTED_SUM_ENTRY)
    VM_FAST_COMPARISONS(VM_TRUSTED_SUM_ENTRY)
    VM_FAST_ARITHMETIC(VM_TRUSTED_LOCAL_THEN_ENTRY)
#undef VM_TRUSTED_LOCAL_THEN_ENTRY
#undef VM_TRUSTED_SINGLE_ENTRY
#undef VM_TRUSTED_BINARY_ENTRIES
#undef VM_TRUSTED_SUM_ENTRY
    return aeTable;
}();

bool fnIsLocalSlot(std::uint32_t _uiAddress)
{
    // An address with its top bit set is negative as a frame offset and is left to the reference.
    return static_cast<std::int32_t>(_uiAddress) >= 0;
}

} // namespace

// Builds two arrays of operations in one vector: the checked forms first, then a copy in which
// proven functions get trusted handlers. Decoding has to come first, because fusion matches the
// single handlers it records. Fusion has to come before the copy, so that both halves hold the
// same sequences. Trusting comes last, because it looks up the trusted form of whatever handler
// fusion chose and writes it into the second half only.
VM_CFastCode::VM_CFastCode(const std::uint8_t* _pucCode, std::uint32_t _uiCodeSize, std::uint32_t _uiHeapSize)
    : m_uiCodeSize(_uiCodeSize), m_auiOpAt(static_cast<std::size_t>(_uiCodeSize) + 1, s_uiNoOp)
{
    m_fn_vDecode(_pucCode, _uiHeapSize);
    m_fn_vFuse();
    std::copy(m_aoOps.begin(), m_aoOps.begin() + m_uiNumOps, m_aoOps.begin() + m_uiNumOps);
    // The offsets serve both arrays.
    m_auiOffset.resize(m_aoOps.size());
    std::copy(m_auiOffset.begin(), m_auiOffset.begin() + m_uiNumOps, m_auiOffset.begin() + m_uiNumOps);
    // Operation -> the enter of the function that owns it; a second owner marks a conflict.
    std::vector<std::uint32_t> auiOwner(m_uiNumOps, s_uiNoOp);
    std::vector<std::int32_t> aiDepth(m_uiNumOps, 0);
    // The bound leaves out the end operation, which is no instruction.
    for (std::uint32_t uiOp = 0; uiOp + 1 < m_uiNumOps; ++uiOp)
        if (m_ausSingle[uiOp] == VM_eFast_Enter)
            m_fn_vTrustFunction(uiOp, auiOwner, aiDepth);
}

// Works in two passes, since a forward jump can be turned into an operation index only when the
// instructions after it have been counted. The second pass chooses a handler for each instruction.
// Whatever does not meet a handler's conditions keeps Step, so a new opcode or an odd operand
// falls back to the reference instead of running in a fast form.
void VM_CFastCode::m_fn_vDecode(const std::uint8_t* _pucCode, std::uint32_t _uiHeapSize)
{
    // First the order of the instructions, so that targets can be turned into indexes.
    for (std::uint32_t uiAt = 0; uiAt < m_uiCodeSize; uiAt += VM_fnGetInstructionLength(_pucCode[uiAt]))
    {
        // Offsets in the middle of an instruction keep s_uiNoOp, so a jump to one of them is
        // recognised as having no target here.
        m_auiOpAt[uiAt] = static_cast<std::uint32_t>(m_auiOffset.size());
        m_auiOffset.push_back(uiAt);
    }
    const auto uiNumInstructions = static_cast<std::uint32_t>(m_auiOffset.size());
    // A jump to the very end of the code is valid and lands on the end operation, which has the
    // index after the last instruction.
    m_auiOpAt[m_uiCodeSize] = uiNumInstructions;
    m_auiOffset.push_back(m_uiCodeSize);
    m_uiNumOps = uiNumInstructions + 1;
    // The second half is filled by the constructor once fusion is done.
    m_aoOps.resize(2 * static_cast<std::size_t>(m_uiNumOps));
    m_aucInsideFusion.assign(m_uiNumOps, 0);
    m_aucOpcode.assign(m_uiNumOps, VM_EOPCODE_nop);
    m_ausSingle.assign(m_uiNumOps, VM_eFast_End);
    m_aucLength.assign(m_uiNumOps, 1);
    // 0 means no trusted entry. It cannot be mistaken for a real one, whose low half is at least 2
    // for the saved slots.
    m_auiTrustedEntry.assign(m_uiNumOps, 0);

    // A target inside the code where an instruction of this order starts; the code size is
    // the end operation's.
    auto fnTarget = [&](std::uint32_t _uiOffset) { return m_fn_uiOpAt(_uiOffset); };
    // A heap variable of _uiSize slots from _uiAddress lies whole in the heap.
    auto fnInHeap = [&](std::uint32_t _uiAddress, std::uint32_t _uiSize) {
        // Added in 64 bits, because an address near the top of the range would wrap in 32 and
        // pass. With a heap of 100 slots, address 96 with size 4 passes and size 5 does not.
        return std::uint64_t(_uiAddress) + _uiSize <= _uiHeapSize;
    };
    // A frame variable of _uiSize slots: its addresses, index added, stay positive.
    auto fnInFrame = [&](std::uint32_t _uiAddress, std::uint32_t _uiSize) {
        return std::uint64_t(_uiAddress) + _uiSize <= std::uint64_t(INT32_MAX);
    };

    for (std::uint32_t uiOp = 0; uiOp < uiNumInstructions; ++uiOp)
    {
        const std::uint8_t* pInstruction = _pucCode + m_auiOffset[uiOp];
        const std::uint8_t ucOpcode = pInstruction[0];
        const VM_EInstructionLayout eLayout = VM_fnGetLayout(ucOpcode);
        // The value follows the opcode byte. A full instruction then has type, kind and size,
        // while the value-and-size layout has the size directly after the value. Fields that a
        // layout lacks read as 0.
        const std::uint32_t uiValue = eLayout == VM_eLayout_Bare ? 0 : Plat_fnReadU32(pInstruction + 1);
        const std::uint8_t ucType = eLayout == VM_eLayout_Full ? pInstruction[5] : 0;
        const std::uint8_t ucKind = eLayout == VM_eLayout_Full ? pInstruction[6] : 0;
        const std::uint16_t usSize = eLayout == VM_eLayout_Full        ? Plat_fnReadU16(pInstruction + 7)
                                     : eLayout == VM_eLayout_ValueSize ? Plat_fnReadU16(pInstruction + 5)
                                                                       : 0;
        const bool bVariable = ucType == pointert && ucKind <= refStack;
        // The default that stands unless one of the cases below proves its operands.
        VM_EFastHandler eHandler = VM_eFast_Step;
        std::uint32_t uiOperand = uiValue;
        std::uint32_t uiWord = usSize;

        switch (ucOpcode)
        {
        case VM_EOPCODE_push:
        case VM_EOPCODE_pushConstant:
            // Only push reads the variable behind a reference. A pushConstant with the same type
            // bytes goes on to the constant test, where the value is taken as it is.
            if (ucOpcode == VM_EOPCODE_push && bVariable)
            {
                if (ucKind == refLocal && fnIsLocalSlot(uiValue))
                    eHandler = VM_eFast_PushLocal;
                else if (ucKind == refHeap && uiValue < _uiHeapSize)
                    eHandler = VM_eFast_PushHeap;
            }
            else if (VM_fnIsConstantType(ucType, uiValue))
            {
                eHandler = VM_eFast_PushConst;
                // The operation's word carries the packed type here instead of the plain size.
                uiWord = VM_fnTypeWord(ucType, ucKind, usSize);
            }
            break;
        case VM_EOPCODE_pushString:
            eHandler = VM_eFast_PushString;
            break;
        case VM_EOPCODE_pushIndexed:
            // The size is the number of elements the index may choose from. With size 0 no index
            // fits, and the reference deals with it.
            if (bVariable && usSize != 0 && ucKind == refHeap && fnInHeap(uiValue, usSize))
                eHandler = VM_eFast_PushIndexedHeap;
            else if (bVariable && usSize != 0 && ucKind == refLocal && fnInFrame(uiValue, usSize))
                eHandler = VM_eFast_PushIndexedLocal;
            break;
        case VM_EOPCODE_pushObject:
            if (bVariable && ucKind == refLocal && fnIsLocalSlot(uiValue))
                eHandler = VM_eFast_PushObjectLocal;
            break;
        case VM_EOPCODE_call:
            // A call of no function, or of no instruction of this order, is the reference's.
            if (uiValue != VM_NO_FUNCTION && uiValue < m_uiCodeSize && fnTarget(uiValue) != s_uiNoOp)
            {
                eHandler = VM_eFast_Call;
                // An absolute index, unlike the relative one of a jump.
                uiOperand = fnTarget(uiValue);
            }
            break;
        case VM_EOPCODE_callExternal:
            eHandler = VM_eFast_CallExternal;
            break;
        case VM_EOPCODE_enter:
            // The frame sizes the machine takes without a report.
            if (uiValue < 256)
                eHandler = VM_eFast_Enter;
            break;
        case VM_EOPCODE_return:
        case VM_EOPCODE_returnValue:
            if (uiValue < 256)
                eHandler = ucOpcode == VM_EOPCODE_return ? VM_eFast_Return : VM_eFast_ReturnValue;
            break;
        case VM_EOPCODE_pushFunction:
            eHandler = VM_eFast_PushFunction;
            break;
        case VM_EOPCODE_jump:
        case VM_EOPCODE_jumpIfFalse:
        case VM_EOPCODE_jumpIfTrue:
            if (fnTarget(uiValue) != s_uiNoOp)
            {
                eHandler = ucOpcode == VM_EOPCODE_jump          ? VM_eFast_Jump
                           : ucOpcode == VM_EOPCODE_jumpIfFalse ? VM_eFast_JumpIfFalse
                                                                : VM_eFast_JumpIfTrue;
                // Relative, so that a jump stays in the array of operations it runs in.
                uiOperand = fnTarget(uiValue) - uiOp;
            }
            break;
        case VM_EOPCODE_store:
            // A store takes its kind whatever the type byte says.
            if (ucKind == refLocal && fnIsLocalSlot(uiValue))
                eHandler = VM_eFast_StoreLocal;
            else if (ucKind == refHeap && uiValue < _uiHeapSize)
                eHandler = VM_eFast_StoreHeap;
            break;
        case VM_EOPCODE_storeIndexed:
            if (usSize != 0 && ucKind == refHeap && fnInHeap(uiValue, usSize))
                eHandler = VM_eFast_StoreIndexedHeap;
            else if (usSize != 0 && ucKind == refLocal && fnInFrame(uiValue, usSize))
                eHandler = VM_eFast_StoreIndexedLocal;
            break;
        default:
            // The tables have VM_EOPCODE_Count entries, so a larger opcode byte must not index
            // them. The two-operand table is asked first, and an opcode found in neither table
            // ends up as Step.
            if (ucOpcode < VM_EOPCODE_Count)
                eHandler = g_aoBinaryOfOpcode[ucOpcode].m_eHandler != VM_eFast_Step
                               ? g_aoBinaryOfOpcode[ucOpcode].m_eHandler
                               : g_aeSimpleOfOpcode[ucOpcode];
            break;
        }
        m_aoOps[uiOp].m_uiHandlerId = eHandler;
        m_aoOps[uiOp].m_uiValue = uiOperand;
        m_aoOps[uiOp].m_uiWord = uiWord;
        m_aucOpcode[uiOp] = ucOpcode;
        // Kept apart from the handler id, which fusion overwrites. Fusion and the trust analysis
        // both need to know what each instruction is on its own.
        m_ausSingle[uiOp] = eHandler;
    }
    m_aoOps[uiNumInstructions].m_uiHandlerId = VM_eFast_End;
    m_aoOps[uiNumInstructions].m_uiValue = 0;
    m_aoOps[uiNumInstructions].m_uiWord = 0;
}

// Follows every path from the enter, carrying the number of values on the stack above the saved
// slots. The function is proven when each instruction is reached at one depth only, no instruction
// takes more values than the function has pushed, and all paths that end do so in returns of the
// same frame size. Only then are entries and trusted handlers written; otherwise the function
// keeps its checked forms. Ownership marks stay even after a failure, so a later function that
// runs into this code is refused too.
void VM_CFastCode::m_fn_vTrustFunction(std::uint32_t _uiEnter, std::vector<std::uint32_t>& _auiOwner,
                                       std::vector<std::int32_t>& _aiDepth)
{
    // The depths above the saved slots, from the instruction after the enter.
    std::vector<std::pair<std::uint32_t, std::int32_t>> aoPending{{_uiEnter + 1, 0}};
    std::vector<std::uint32_t> auiOwned;
    std::int32_t iDeepest = 0;
    // -1 until the first return is met.
    std::int64_t iFrameSize = -1;
    bool bSound = true;
    while (bSound && !aoPending.empty())
    {
        const auto [uiOp, iDepth] = aoPending.back();
        aoPending.pop_back();
        if (uiOp + 1 >= m_uiNumOps || m_ausSingle[uiOp] == VM_eFast_Enter)
        {
            // Off the end of the code, or into another function.
            bSound = false;
            break;
        }
        // Reached before, by a loop or a joining branch. The depth must agree, and the path is not
        // followed again, which is what ends the walk.
        if (_auiOwner[uiOp] == _uiEnter)
        {
            bSound = _aiDepth[uiOp] == iDepth;
            continue;
        }
        // Code shared with another function has no single frame it could be proven for.
        if (_auiOwner[uiOp] != s_uiNoOp)
        {
            bSound = false;
            break;
        }
        _auiOwner[uiOp] = _uiEnter;
        _aiDepth[uiOp] = iDepth;
        auiOwned.push_back(uiOp);

        const std::uint8_t ucOpcode = m_aucOpcode[uiOp];
        const VM_SFastOp& roOp = m_aoOps[uiOp];
        if (ucOpcode == VM_EOPCODE_return || ucOpcode == VM_EOPCODE_returnValue)
        {
            // Every return takes the same frame, from the depth it expects.
            const std::int64_t iSize = m_ausSingle[uiOp] == VM_eFast_Step ? -2 : roOp.m_uiValue;
            // A plain return expects depth 0 and a returnValue depth 1, the value itself. Anything
            // else on the stack would shift the saved slots away from where the return looks for
            // them.
            bSound = iSize >= 0 && (iFrameSize < 0 || iFrameSize == iSize) &&
                     iDepth == (ucOpcode == VM_EOPCODE_returnValue ? 1 : 0);
            iFrameSize = iSize;
            continue;
        }
        // Fusion has changed handler ids and the operands of some arithmetic operations, but not
        // the words of calls or the distances of jumps, so both can still be read here.
        const SStackEffect oEffect = fnStackEffect(ucOpcode, roOp.m_uiWord);
        // Taking more than is there would reach into the saved slots.
        if (iDepth < oEffect.m_iNeed)
        {
            bSound = false;
            break;
        }
        // A call with 3 arguments at depth 3 needs 3 + 2 = 5 although it leaves only 1 behind. A
        // push at depth 2 needs 3.
        iDeepest = std::max(iDeepest, iDepth + std::max(oEffect.m_iRoom, oEffect.m_iChange));
        const std::int32_t iNext = iDepth + oEffect.m_iChange;
        switch (m_ausSingle[uiOp])
        {
        case VM_eFast_Jump:
            aoPending.emplace_back(uiOp + roOp.m_uiValue, iNext);
            break;
        case VM_eFast_JumpIfFalse:
        case VM_eFast_JumpIfTrue:
            // Both ways are followed with the same depth, the condition having been popped in
            // either case.
            aoPending.emplace_back(uiOp + roOp.m_uiValue, iNext);
            aoPending.emplace_back(uiOp + 1, iNext);
            break;
        default:
            // A jump the decoder left to the reference goes where the analysis cannot see.
            bSound = ucOpcode != VM_EOPCODE_jump && ucOpcode != VM_EOPCODE_jumpIfFalse &&
                     ucOpcode != VM_EOPCODE_jumpIfTrue;
            aoPending.emplace_back(uiOp + 1, iNext);
            break;
        }
    }
    // Locals, two saved slots and the deepest use above them: a frame of 4 with a deepest use of 3
    // needs 9 slots.
    const std::int64_t iRoom = iFrameSize + 2 + iDeepest;
    // No frame size means that no return was ever reached, as in an endless loop. The frame the
    // returns take must be at least the one the enter asks for, and the room must fit the upper 16
    // bits of the entry.
    if (!bSound || iFrameSize < 0 || iFrameSize < m_aoOps[_uiEnter].m_uiValue || iRoom > 0xFFFF)
        return;

    const auto uiFrameSize = static_cast<std::uint32_t>(iFrameSize);
    for (const std::uint32_t uiOp : auiOwned)
    {
        // The low half is the height of the stack above the frame's start before this instruction,
        // the high half the room of the whole function. With frame 4, depth 1 and room 9 the entry
        // is 0x00090007.
        m_auiTrustedEntry[uiOp] = (uiFrameSize + 2 + static_cast<std::uint32_t>(_aiDepth[uiOp])) |
                                  (static_cast<std::uint32_t>(iRoom) << 16);
        // The trusted form reads and writes the function's own locals only: below the saved
        // slots, so below the stack pointer whatever the depth.
        const VM_EFastHandler eTrusted = g_aeTrustedOf[m_aoOps[uiOp].m_uiHandlerId];
        bool bOwnLocals = eTrusted != VM_eFast_Step;
        // A loop step reads and writes the head's locals too.
        if (m_aoOps[uiOp].m_uiHandlerId == VM_eFast_LoopStep)
            bOwnLocals = m_aoOps[uiOp + 2].m_uiValue < uiFrameSize;
        // Every instruction of the sequence is checked, and one foreign local is enough to keep
        // the checked form.
        for (std::uint32_t j = 0; bOwnLocals && j < m_aucLength[uiOp]; ++j)
        {
            const VM_EFastHandler eSingle = static_cast<VM_EFastHandler>(m_ausSingle[uiOp + j]);
            if (eSingle == VM_eFast_PushLocal || eSingle == VM_eFast_StoreLocal)
                bOwnLocals = m_aoOps[uiOp + j].m_uiValue < uiFrameSize;
        }
        if (bOwnLocals)
            m_aoOps[m_uiNumOps + uiOp].m_uiHandlerId = eTrusted;
    }
}

// Turns the handler ids of both halves into the addresses found in _apHandlers, which therefore
// has to be indexed by VM_EFastHandler and hold an entry for each id in use.
void VM_CFastCode::m_fn_vThread(const void* const* _apHandlers)
{
    m_apHandlers.resize(m_aoOps.size());
    for (std::size_t i = 0; i < m_aoOps.size(); ++i)
    {
        m_apHandlers[i] = _apHandlers[m_aoOps[i].m_uiHandlerId];
        m_aoOps[i].m_pHandler = m_apHandlers[i];
    }
}

// Tries a sequence at every instruction, including those already inside another one. Only the
// handler id of the first operation is replaced, so a jump into the middle finds a form that
// starts there. For push a, push b, add, store the four starts become LL with sink, SL with sink,
// SS with sink and the plain store.
void VM_CFastCode::m_fn_vFuse()
{
    const std::uint32_t uiNumInstructions = m_uiNumOps - 1;
    // The single handler of operation _uiOp, the end one past the code.
    auto fnSingle = [&](std::uint32_t _uiOp) {
        // Looking ahead past the last instruction gives End, which matches no pattern, so the
        // tests below need no bounds checks of their own.
        return _uiOp < uiNumInstructions ? static_cast<VM_EFastHandler>(m_ausSingle[_uiOp]) : VM_eFast_End;
    };
    // The two-operand handlers come in blocks of one single and nine fused forms.
    constexpr int iFirstBinary = VM_eFast_AddInt;
    constexpr int iFormsPerBinary = eForm_SS_Sink + 1;
    auto fnBinary = [&](std::uint32_t _uiOp) -> std::optional<SBinary> {
        const int iHandler = fnSingle(_uiOp);
        // Only the first id of a block of ten counts as a single handler: AddInt and AddInt + 10
        // pass, AddInt + 3 does not.
        if (iHandler < iFirstBinary || iHandler >= VM_eFast_T_PushLocal || (iHandler - iFirstBinary) % iFormsPerBinary != 0)
            return std::nullopt;
        // The blocks of the comparisons come after all those of the arithmetic, starting with
        // EqInt.
        return SBinary{static_cast<VM_EFastHandler>(iHandler), iHandler >= VM_eFast_EqInt};
    };

    for (std::uint32_t uiOp = 0; uiOp < uiNumInstructions; ++uiOp)
    {
        // The long sequences are tried first, because the general forms below would match a
        // shorter part of them and win.
        if (m_fn_bFuseLoopStep(uiOp) || m_fn_bFuseSumThen(uiOp) || m_fn_bFuseLocalThen(uiOp))
            continue;
        const VM_EFastHandler eFirst = fnSingle(uiOp);
        // Operands pushed before the operation: locals and constants.
        std::uint32_t uiPushed = 0;
        bool bLocalFirst = false;
        bool bLocalSecond = false;
        if (eFirst == VM_eFast_PushLocal || eFirst == VM_eFast_PushConst)
        {
            uiPushed = 1;
            bLocalFirst = eFirst == VM_eFast_PushLocal;
            const VM_EFastHandler eSecond = fnSingle(uiOp + 1);
            // There is no form with a constant on the left, so a second operand is looked for only
            // after a local. A constant followed by a local is left alone here, and the local then
            // starts an SL form itself.
            if (bLocalFirst && (eSecond == VM_eFast_PushLocal || eSecond == VM_eFast_PushConst))
            {
                uiPushed = 2;
                bLocalSecond = eSecond == VM_eFast_PushLocal;
            }
        }
        const std::uint32_t uiOperation = uiOp + uiPushed;
        const std::optional<SBinary> poBinary = fnBinary(uiOperation);
        std::uint32_t uiLength = 0;
        int iForm = 0;
        if (poBinary.has_value())
        {
            const VM_EFastHandler eSink = fnSingle(uiOperation + 1);
            // The sink is the instruction that uses up the result: a conditional jump for a
            // comparison, a store to a local for arithmetic.
            const bool bSink = poBinary->m_bComparison ? eSink == VM_eFast_JumpIfFalse : eSink == VM_eFast_StoreLocal;
            switch (uiPushed)
            {
            case 2:
                iForm = bLocalSecond ? eForm_LL : eForm_LK;
                break;
            case 1:
                iForm = bLocalFirst ? eForm_SL : eForm_SK;
                break;
            default:
                // With both operands on the stack and no sink there is nothing to join, and the
                // single handler stays.
                iForm = bSink ? eForm_SS_Sink : 0;
                break;
            }
            // Moves the four plain forms to their counterparts with a sink, four further on: LK is
            // 2 and becomes 6. SS already includes its sink and lies outside the range.
            if (bSink && iForm >= eForm_LL && iForm <= eForm_SK)
                iForm += eForm_LL_Sink - eForm_LL;
            // An LK form with a sink covers two pushes, the operation and the sink, so 4
            // instructions.
            uiLength = iForm == 0 ? 1 : uiPushed + 1 + (bSink ? 1 : 0);
            if (iForm != 0)
                m_aoOps[uiOp].m_uiHandlerId = static_cast<std::uintptr_t>(poBinary->m_eHandler) + iForm;
        }
        else if ((eFirst == VM_eFast_PushConst || eFirst == VM_eFast_PushLocal) &&
                 fnSingle(uiOp + 1) == VM_eFast_StoreLocal)
        {
            m_aoOps[uiOp].m_uiHandlerId = eFirst == VM_eFast_PushConst ? VM_eFast_ConstStore : VM_eFast_LocalStore;
            uiLength = 2;
        }
        else
        {
            // Paths through objects and global arrays.
            const VM_EFastHandler eSecond = fnSingle(uiOp + 1);
            const VM_EFastHandler eThird = fnSingle(uiOp + 2);
            if (eFirst == VM_eFast_Index && eSecond == VM_eFast_LoadThrough)
            {
                m_aoOps[uiOp].m_uiHandlerId = VM_eFast_IndexLoad;
                uiLength = 2;
            }
            else if (eFirst == VM_eFast_Index && eSecond == VM_eFast_PushConst && eThird == VM_eFast_StoreThrough)
            {
                m_aoOps[uiOp].m_uiHandlerId = VM_eFast_IndexConstStore;
                uiLength = 3;
            }
            else if (eFirst == VM_eFast_PushConst && eSecond == VM_eFast_Index)
            {
                // The longer sequence is preferred when the indexed reference is read straight
                // away.
                const bool bLoad = eThird == VM_eFast_LoadThrough;
                m_aoOps[uiOp].m_uiHandlerId = bLoad ? VM_eFast_ConstIndexLoad : VM_eFast_ConstIndex;
                uiLength = bLoad ? 3 : 2;
            }
            else if (eFirst == VM_eFast_PushLocal && eSecond == VM_eFast_PushIndexedHeap)
            {
                m_aoOps[uiOp].m_uiHandlerId = VM_eFast_LocalIndexedHeap;
                uiLength = 2;
            }
        }
        // Everything else keeps the length of 1 given by the decoder.
        if (uiLength > 1)
            m_aucLength[uiOp] = static_cast<std::uint8_t>(uiLength);
        // The first operation is not marked, since the sequence starts there.
        for (std::uint32_t i = 1; i < uiLength; ++i)
            m_aucInsideFusion[uiOp + i] = 1;
    }
}

// Matches the end of a counting loop together with the test it jumps back to. The step is push
// local, push operand, add or subtract, store local, jump; the head is push local, push operand,
// integer comparison, jumpIfFalse. One handler then updates the variable and decides about the
// next round. The head keeps its own operations, because the first entry into the loop still comes
// through them.
bool VM_CFastCode::m_fn_bFuseLoopStep(std::uint32_t _uiOp)
{
    const std::uint32_t uiNumInstructions = m_uiNumOps - 1;
    // Five instructions must fit, after which the direct reads of m_ausSingle up to _uiOp + 4 are
    // in range.
    if (std::uint64_t(_uiOp) + 5 > uiNumInstructions)
        return false;
    auto fnSingle = [&](std::uint32_t _uiAt) { return static_cast<VM_EFastHandler>(m_ausSingle[_uiAt]); };
    // A local, or a constant integer of the usual type word, pushed at _uiAt.
    auto fnIsOperand = [&](std::uint32_t _uiAt) {
        return fnSingle(_uiAt) == VM_eFast_PushLocal ||
               (fnSingle(_uiAt) == VM_eFast_PushConst && m_aoOps[_uiAt].m_uiWord == VM_TYPE_WORD_INT);
    };
    const bool bOperandLocal = fnSingle(_uiOp + 1) == VM_eFast_PushLocal;
    const VM_EFastHandler eStep = fnSingle(_uiOp + 2);
    // Subtraction is taken with a constant operand only, while addition also takes a second local.
    if (fnSingle(_uiOp) != VM_eFast_PushLocal || !fnIsOperand(_uiOp + 1) ||
        (eStep != VM_eFast_AddInt && !(eStep == VM_eFast_SubInt && !bOperandLocal)) ||
        fnSingle(_uiOp + 3) != VM_eFast_StoreLocal || fnSingle(_uiOp + 4) != VM_eFast_Jump)
        return false;

    // The head the jump goes to.
    const std::uint32_t uiHead = _uiOp + 4 + m_aoOps[_uiOp + 4].m_uiValue;
    if (std::uint64_t(uiHead) + 4 > uiNumInstructions || fnSingle(uiHead) != VM_eFast_PushLocal ||
        !fnIsOperand(uiHead + 1) || fnSingle(uiHead + 3) != VM_eFast_JumpIfFalse)
        return false;
    const bool bRightLocal = fnSingle(uiHead + 1) == VM_eFast_PushLocal;
    // One bit for each outcome of comparing left with right: bit 0 for less, bit 1 for equal, bit
    // 2 for greater. LeInt holds for less and equal, hence 0b011, and NeInt for less and greater,
    // hence 0b101.
    std::uint32_t uiHolds = 0;
    switch (fnSingle(uiHead + 2))
    {
    case VM_eFast_LtInt:
        uiHolds = 0b001;
        break;
    case VM_eFast_LeInt:
        uiHolds = 0b011;
        break;
    case VM_eFast_EqInt:
        uiHolds = 0b010;
        break;
    case VM_eFast_NeInt:
        uiHolds = 0b101;
        break;
    case VM_eFast_GeInt:
        uiHolds = 0b110;
        break;
    case VM_eFast_GtInt:
        uiHolds = 0b100;
        break;
    default:
        // Any other comparison, such as one of floats, has no loop step.
        return false;
    }
    VM_SFastOp& roStep = m_aoOps[_uiOp + 2];
    // The highest local slot touched, so that a single bound covers all of them. A constant
    // operand counts as 0 and cannot raise it. With the counter in slot 2 and the limit in slot 5
    // the value is 5.
    roStep.m_uiValue = std::max({m_aoOps[_uiOp].m_uiValue, m_aoOps[_uiOp + 3].m_uiValue, m_aoOps[uiHead].m_uiValue,
                                 bOperandLocal ? m_aoOps[_uiOp + 1].m_uiValue : 0u,
                                 bRightLocal ? m_aoOps[uiHead + 1].m_uiValue : 0u});
    // Tells the handler which operands are locals, whether to subtract, and which outcomes
    // continue the loop.
    roStep.m_uiWord = (bOperandLocal ? VM_LOOP_STEP_OPERAND_LOCAL : 0u) | (bRightLocal ? VM_LOOP_STEP_RIGHT_LOCAL : 0u) |
                      (eStep == VM_eFast_SubInt ? VM_LOOP_STEP_SUBTRACT : 0u) | (uiHolds << VM_LOOP_STEP_HOLDS_SHIFT);
    m_aoOps[_uiOp].m_uiHandlerId = VM_eFast_LoopStep;
    // Counts the step alone, as the head may lie anywhere in the code.
    m_aucLength[_uiOp] = 5;
    // An execution that would end inside the step or its head runs through the reference.
    for (std::uint32_t i = 1; i < 5; ++i)
        m_aucInsideFusion[_uiOp + i] = 1;
    for (std::uint32_t i = 0; i < 4; ++i)
        m_aucInsideFusion[uiHead + i] = 1;
    return true;
}

// Matches a sum whose operands are on the stack, followed by a constant, a second operation and
// its sink, as in storing (a + b) - 3 or branching on a + b < 3.
bool VM_CFastCode::m_fn_bFuseSumThen(std::uint32_t _uiOp)
{
    const std::uint32_t uiNumInstructions = m_uiNumOps - 1;
    if (std::uint64_t(_uiOp) + 4 > uiNumInstructions || m_ausSingle[_uiOp] != VM_eFast_AddInt ||
        m_ausSingle[_uiOp + 1] != VM_eFast_PushConst || m_aucOpcode[_uiOp + 2] >= VM_EOPCODE_Count)
        return false;
    const SBinary& roThen = g_aoBinaryOfOpcode[m_aucOpcode[_uiOp + 2]];
    // The instruction must also have been decoded to this handler, not just have an opcode that
    // could have it. The sink depends on the kind of operation, as in m_fn_vFuse.
    if (roThen.m_eHandler == VM_eFast_Step || m_ausSingle[_uiOp + 2] != roThen.m_eHandler ||
        m_ausSingle[_uiOp + 3] != (roThen.m_bComparison ? VM_eFast_JumpIfFalse : VM_eFast_StoreLocal))
        return false;
    constexpr int iFormsPerBinary = eForm_SS_Sink + 1;
    // Dividing by the block size of ten gives the operation's number: a handler at AddInt + 20 is
    // number 2 and selects the third of these sequences. Their order in the enumeration must
    // therefore follow that of the blocks.
    m_aoOps[_uiOp].m_uiHandlerId =
        VM_eFast_AK_AddInt_Sink + static_cast<std::uintptr_t>((roThen.m_eHandler - VM_eFast_AddInt) / iFormsPerBinary);
    m_aucLength[_uiOp] = 4;
    for (std::uint32_t i = 1; i < 4; ++i)
        m_aucInsideFusion[_uiOp + i] = 1;
    return true;
}

// Matches two locals and a constant followed by two arithmetic operations, which computes a outer
// (b inner k). With a = 10, b = 3, k = 2, an inner AddInt and an outer SubInt the result is 10 -
// (3 + 2) = 5. It stays on the stack, as no sink is part of the sequence.
bool VM_CFastCode::m_fn_bFuseLocalThen(std::uint32_t _uiOp)
{
    const std::uint32_t uiNumInstructions = m_uiNumOps - 1;
    if (std::uint64_t(_uiOp) + 5 > uiNumInstructions || m_ausSingle[_uiOp] != VM_eFast_PushLocal ||
        m_ausSingle[_uiOp + 1] != VM_eFast_PushLocal || m_ausSingle[_uiOp + 2] != VM_eFast_PushConst)
        return false;
    // The index among the arithmetic operations of the single handler at _uiAt, or none.
    constexpr int iFormsPerBinary = eForm_SS_Sink + 1;
    auto fnArithmetic = [&](std::uint32_t _uiAt) -> std::optional<std::uint32_t> {
        const int iHandler = m_ausSingle[_uiAt];
        // Comparisons start at EqInt and are left out: neither place in the sequence accepts one.
        if (iHandler < VM_eFast_AddInt || iHandler >= VM_eFast_EqInt || (iHandler - VM_eFast_AddInt) % iFormsPerBinary != 0)
            return std::nullopt;
        return static_cast<std::uint32_t>((iHandler - VM_eFast_AddInt) / iFormsPerBinary);
    };
    const std::optional<std::uint32_t> poInner = fnArithmetic(_uiOp + 3);
    const std::optional<std::uint32_t> poOuter = fnArithmetic(_uiOp + 4);
    if (!poInner.has_value() || !poOuter.has_value())
        return false;
    // The inner operation selects the handler, and the outer one is passed as a number in the word
    // of the fifth operation. This avoids a separate handler for each pair.
    m_aoOps[_uiOp].m_uiHandlerId = VM_eFast_LLK_AddInt_Then + static_cast<std::uintptr_t>(*poInner);
    m_aoOps[_uiOp + 4].m_uiWord = *poOuter;
    m_aucLength[_uiOp] = 5;
    for (std::uint32_t i = 1; i < 5; ++i)
        m_aucInsideFusion[_uiOp + i] = 1;
    return true;
}
