// The decoder of the fast form: instructions into operations, targets into operation
// indexes, and the choice of the fused sequences.
#include "script/vm/FastCode.h"

#include "core/value/NetArgument.h"
#include "platform/Endian.h"
#include "script/table/Symbol.h"
#include "script/vm/Interface.h"
#include "script/vm/Opcodes.h"
#include "script/vm/SlotAccess.h"

#include <array>
#include <climits>
#include <optional>

namespace {

// The single handler of each two-operand opcode, and whether it compares.
struct SBinary
{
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

static_assert(VM_eFast_LocalIndexedHeap + 1 == VM_eFast_AddInt, "the two-operand handlers follow the single ones");
static_assert(int(VM_eFast_LeFloat) + int(eForm_SS_Sink) + 1 == int(VM_eFast_Count), "every two-operand handler has nine fused forms");

bool fnIsLocalSlot(std::uint32_t _uiAddress)
{
    return static_cast<std::int32_t>(_uiAddress) >= 0;
}

} // namespace

VM_CFastCode::VM_CFastCode(const std::uint8_t* _pucCode, std::uint32_t _uiCodeSize, std::uint32_t _uiHeapSize)
    : m_uiCodeSize(_uiCodeSize), m_auiOpAt(static_cast<std::size_t>(_uiCodeSize) + 1, s_uiNoOp)
{
    m_fn_vDecode(_pucCode, _uiHeapSize);
    m_fn_vFuse();
}

void VM_CFastCode::m_fn_vDecode(const std::uint8_t* _pucCode, std::uint32_t _uiHeapSize)
{
    // First the order of the instructions, so that targets can be turned into indexes.
    for (std::uint32_t uiAt = 0; uiAt < m_uiCodeSize; uiAt += VM_fnGetInstructionLength(_pucCode[uiAt]))
    {
        m_auiOpAt[uiAt] = static_cast<std::uint32_t>(m_auiOffset.size());
        m_auiOffset.push_back(uiAt);
    }
    const auto uiNumInstructions = static_cast<std::uint32_t>(m_auiOffset.size());
    m_auiOpAt[m_uiCodeSize] = uiNumInstructions;
    m_auiOffset.push_back(m_uiCodeSize);
    m_aoOps.resize(static_cast<std::size_t>(uiNumInstructions) + 1);
    m_aucInsideFusion.assign(m_aoOps.size(), 0);

    // A target inside the code where an instruction of this order starts; the code size is
    // the end operation's.
    auto fnTarget = [&](std::uint32_t _uiOffset) { return m_fn_uiOpAt(_uiOffset); };
    // A heap variable of _uiSize slots from _uiAddress lies whole in the heap.
    auto fnInHeap = [&](std::uint32_t _uiAddress, std::uint32_t _uiSize) {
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
        const std::uint32_t uiValue = eLayout == VM_eLayout_Bare ? 0 : Plat_fnReadU32(pInstruction + 1);
        const std::uint8_t ucType = eLayout == VM_eLayout_Full ? pInstruction[5] : 0;
        const std::uint8_t ucKind = eLayout == VM_eLayout_Full ? pInstruction[6] : 0;
        const std::uint16_t usSize = eLayout == VM_eLayout_Full        ? Plat_fnReadU16(pInstruction + 7)
                                     : eLayout == VM_eLayout_ValueSize ? Plat_fnReadU16(pInstruction + 5)
                                                                       : 0;
        const bool bVariable = ucType == pointert && ucKind <= refStack;
        VM_EFastHandler eHandler = VM_eFast_Step;
        std::uint32_t uiOperand = uiValue;
        std::uint32_t uiWord = usSize;

        switch (ucOpcode)
        {
        case VM_EOPCODE_push:
        case VM_EOPCODE_pushConstant:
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
                uiWord = VM_fnTypeWord(ucType, ucKind, usSize);
            }
            break;
        case VM_EOPCODE_pushString:
            eHandler = VM_eFast_PushString;
            break;
        case VM_EOPCODE_pushIndexed:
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
                uiOperand = fnTarget(uiValue);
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
            if (ucOpcode < VM_EOPCODE_Count)
                eHandler = g_aoBinaryOfOpcode[ucOpcode].m_eHandler != VM_eFast_Step
                               ? g_aoBinaryOfOpcode[ucOpcode].m_eHandler
                               : g_aeSimpleOfOpcode[ucOpcode];
            break;
        }
        m_aoOps[uiOp].m_uiHandlerId = eHandler;
        m_aoOps[uiOp].m_uiValue = uiOperand;
        m_aoOps[uiOp].m_uiWord = uiWord;
    }
    m_aoOps[uiNumInstructions].m_uiHandlerId = VM_eFast_End;
    m_aoOps[uiNumInstructions].m_uiValue = 0;
    m_aoOps[uiNumInstructions].m_uiWord = 0;
}

void VM_CFastCode::m_fn_vThread(const void* const* _apHandlers)
{
    m_apHandlers.resize(m_aoOps.size());
    for (std::size_t i = 0; i < m_aoOps.size(); ++i)
    {
        m_apHandlers[i] = _apHandlers[m_aoOps[i].m_uiHandlerId];
        m_aoOps[i].m_pHandler = m_apHandlers[i];
    }
}

void VM_CFastCode::m_fn_vFuse()
{
    const auto uiNumInstructions = static_cast<std::uint32_t>(m_aoOps.size()) - 1;
    std::vector<VM_EFastHandler> aeSingle(m_aoOps.size());
    for (std::size_t i = 0; i < m_aoOps.size(); ++i)
        aeSingle[i] = static_cast<VM_EFastHandler>(m_aoOps[i].m_uiHandlerId);
    // The single handler of operation _uiOp, the end one past the code.
    auto fnSingle = [&](std::uint32_t _uiOp) { return _uiOp < uiNumInstructions ? aeSingle[_uiOp] : VM_eFast_End; };
    // The two-operand handlers come in blocks of one single and nine fused forms.
    constexpr int iFirstBinary = VM_eFast_AddInt;
    constexpr int iFormsPerBinary = eForm_SS_Sink + 1;
    auto fnBinary = [&](std::uint32_t _uiOp) -> std::optional<SBinary> {
        const int iHandler = fnSingle(_uiOp);
        if (iHandler < iFirstBinary || iHandler >= VM_eFast_Count || (iHandler - iFirstBinary) % iFormsPerBinary != 0)
            return std::nullopt;
        return SBinary{static_cast<VM_EFastHandler>(iHandler), iHandler >= VM_eFast_EqInt};
    };

    for (std::uint32_t uiOp = 0; uiOp < uiNumInstructions; ++uiOp)
    {
        const VM_EFastHandler eFirst = aeSingle[uiOp];
        // Operands pushed before the operation: locals and constants.
        std::uint32_t uiPushed = 0;
        bool bLocalFirst = false;
        bool bLocalSecond = false;
        if (eFirst == VM_eFast_PushLocal || eFirst == VM_eFast_PushConst)
        {
            uiPushed = 1;
            bLocalFirst = eFirst == VM_eFast_PushLocal;
            const VM_EFastHandler eSecond = fnSingle(uiOp + 1);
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
                iForm = bSink ? eForm_SS_Sink : 0;
                break;
            }
            if (bSink && iForm >= eForm_LL && iForm <= eForm_SK)
                iForm += eForm_LL_Sink - eForm_LL;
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
        for (std::uint32_t i = 1; i < uiLength; ++i)
            m_aucInsideFusion[uiOp + i] = 1;
    }
}
