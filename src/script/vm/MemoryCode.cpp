// VM_CMemory's code: decoding instructions in place, the emitters the compiler writes a program
// with, and the link pass that turns function symbols into addresses and frame sizes.
#include "script/vm/Memory.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/Endian.h"
#include "script/table/StringTable.h"
#include "script/table/Symbol.h"
#include "script/vm/Interface.h"

namespace {

// Opcodes whose value a function symbol stands in for until Link.
bool fnIsLinkedOpcode(std::uint8_t _ucOpcode)
{
    return _ucOpcode == VM_EOPCODE_call || _ucOpcode == VM_EOPCODE_enter || _ucOpcode == VM_EOPCODE_return ||
           _ucOpcode == VM_EOPCODE_returnValue || _ucOpcode == VM_EOPCODE_pushFunction;
}

// Byte offsets of the type, kind and size fields by layout.
constexpr std::uint32_t g_auiTypeOffset[4] = {1, 5, 5, 5};
constexpr std::uint32_t g_auiKindOffset[4] = {1, 5, 5, 6};
constexpr std::uint32_t g_auiSizeOffset[4] = {1, 5, 5, 7};

} // namespace

// ---- Decoding ------------------------------------------------------------------------------

VM_EOpcode VM_CMemory::GetOpcode(std::uint32_t _uiInstruction) const
{
    const std::uint8_t ucOpcode =
        _uiInstruction < m_uiCodeSize ? m_aucCode[_uiInstruction] : std::uint8_t(VM_EOPCODE_nop);
    if (ucOpcode >= VM_EOPCODE_Count)
        VZ_REPORT("(VM_EOpcode)(*pInstruction) < VM_EOPCODE_Count", "Unexpected Opcode");
    return static_cast<VM_EOpcode>(ucOpcode);
}

std::uint32_t VM_CMemory::GetInstructionLength(std::uint32_t _uiInstruction) const
{
    return VM_fnGetInstructionLength(GetOpcode(_uiInstruction));
}

// The decoders read within the zero padding that follows the code, so an address below the
// code size is always safe; one beyond reads the padding's zeros.
std::uint8_t VM_CMemory::GetInstructionType(std::uint32_t _uiInstruction) const
{
    if (_uiInstruction >= m_uiCodeSize)
        return 0;
    return m_aucCode[_uiInstruction + g_auiTypeOffset[VM_fnGetLayout(m_aucCode[_uiInstruction])]];
}

std::uint8_t VM_CMemory::GetInstructionReference(std::uint32_t _uiInstruction) const
{
    if (_uiInstruction >= m_uiCodeSize)
        return 0;
    return m_aucCode[_uiInstruction + g_auiKindOffset[VM_fnGetLayout(m_aucCode[_uiInstruction])]];
}

std::uint16_t VM_CMemory::GetInstructionSize(std::uint32_t _uiInstruction) const
{
    if (_uiInstruction >= m_uiCodeSize)
        return 0;
    return Plat_fnReadU16(&m_aucCode[_uiInstruction + g_auiSizeOffset[VM_fnGetLayout(m_aucCode[_uiInstruction])]]);
}

std::uint32_t VM_CMemory::GetOperand(std::uint32_t _uiInstruction) const
{
    if (_uiInstruction >= m_uiCodeSize)
        return 0;
    return Plat_fnReadU32(&m_aucCode[_uiInstruction + 1]);
}

void VM_CMemory::DecodeOperand(std::uint32_t _uiInstruction, Net_CArgument* _poOut) const
{
    if (!VZ_CHECK(_poOut != nullptr, "Trying to use a NULL pointer as a result container."))
        return;
    _poOut->Reset();
    _poOut->m_i32Value = static_cast<std::int32_t>(GetOperand(_uiInstruction));
    _poOut->m_eType = static_cast<Net_EArgumentType>(GetInstructionType(_uiInstruction));
    _poOut->m_ucPointerKind = GetInstructionReference(_uiInstruction);
    _poOut->m_usPointerInfo = GetInstructionSize(_uiInstruction);
}

// ---- Field setters -------------------------------------------------------------------------

bool VM_CMemory::SetInstructionType(std::uint32_t _uiInstruction, std::uint8_t _ucType)
{
    if (!m_bGenerateCode || _uiInstruction >= m_uiCodeSize)
        return false;
    if (VM_fnGetLayout(m_aucCode[_uiInstruction]) != VM_eLayout_Full)
    {
        VZ_REPORT("0", "Cannot set type to an instruction not using it");
        return false;
    }
    m_aucCode[_uiInstruction + 5] = _ucType;
    return true;
}

bool VM_CMemory::SetInstructionReference(std::uint32_t _uiInstruction, std::uint8_t _ucKind)
{
    if (!m_bGenerateCode || _uiInstruction >= m_uiCodeSize)
        return false;
    if (VM_fnGetLayout(m_aucCode[_uiInstruction]) != VM_eLayout_Full)
    {
        VZ_REPORT("0", "Cannot set reference to an instruction not using it");
        return false;
    }
    m_aucCode[_uiInstruction + 6] = _ucKind;
    return true;
}

bool VM_CMemory::SetInstructionSize(std::uint32_t _uiInstruction, std::uint32_t _uiSize)
{
    if (!m_bGenerateCode || _uiInstruction >= m_uiCodeSize)
        return false;
    if (_uiSize > VM_INSTRUCTION_SIZE_MAX)
    {
        VZ_REPORT("_uiSize <= VM_INSTRUCTION_SIZE_MAX", "Size cannot be stored on 16 bits");
        return false;
    }
    switch (VM_fnGetLayout(m_aucCode[_uiInstruction]))
    {
    case VM_eLayout_Full:
        Plat_fnWriteU16(&m_aucCode[_uiInstruction + 7], static_cast<std::uint16_t>(_uiSize));
        return true;
    case VM_eLayout_ValueSize:
        Plat_fnWriteU16(&m_aucCode[_uiInstruction + 5], static_cast<std::uint16_t>(_uiSize));
        return true;
    default:
        VZ_REPORT("0", "Cannot set size to an instruction not using it");
        return false;
    }
}

bool VM_CMemory::SetOperand(std::uint32_t _uiInstruction, std::uint32_t _uiValue)
{
    if (!m_bGenerateCode || _uiInstruction >= m_uiCodeSize)
        return false;
    Plat_fnWriteU32(&m_aucCode[_uiInstruction + 1], _uiValue);
    return true;
}

// ---- Emitters ------------------------------------------------------------------------------

std::uint32_t VM_CMemory::EmitOpcode(VM_EOpcode _eOpcode)
{
    if (!m_bGenerateCode)
        return VM_NO_INSTRUCTION;
    const std::uint32_t uiLength = VM_fnGetInstructionLength(_eOpcode);
    if (std::uint64_t(m_uiTopOpcodePointer) + uiLength > m_uiCodeSize)
    {
        VZ_REPORT("m_uiTopOpcodePointer < (ui32x)m_uiCodeSize",
                  Basic_fnFormat("tried to write to code segment at %x whereas code memory size is %x.",
                                 m_uiTopOpcodePointer, m_uiCodeSize));
        return VM_NO_INSTRUCTION;
    }
    const std::uint32_t uiInstruction = m_uiTopOpcodePointer;
    m_uiLastOpcodePointer = uiInstruction;
    m_uiTopOpcodePointer += uiLength;
    m_aucCode[uiInstruction] = _eOpcode;
    return uiInstruction;
}

std::uint32_t VM_CMemory::Emit(VM_EOpcode _eOpcode, std::uint32_t _uiValue)
{
    const std::uint32_t uiInstruction = EmitOpcode(_eOpcode);
    if (uiInstruction == VM_NO_INSTRUCTION)
        return uiInstruction;
    switch (VM_fnGetLayout(_eOpcode))
    {
    case VM_eLayout_Bare:
        break;
    default:
        if (_eOpcode == VM_EOPCODE_new || _eOpcode == VM_EOPCODE_jump || _eOpcode == VM_EOPCODE_line)
            SetOperand(uiInstruction, _uiValue);
        else if (_eOpcode != VM_EOPCODE_jumpIfFalse && _eOpcode != VM_EOPCODE_jumpIfTrue)
            VZ_REPORT("0", "Wrong opcode");
        break;
    }
    return uiInstruction;
}

std::uint32_t VM_CMemory::EmitString(VM_EOpcode _eOpcode, const char* _szText)
{
    const std::uint32_t uiInstruction = EmitOpcode(_eOpcode);
    if (uiInstruction == VM_NO_INSTRUCTION)
        return uiInstruction;
    switch (_eOpcode)
    {
    case VM_EOPCODE_pushString:
    case VM_EOPCODE_enterFunction:
    case VM_EOPCODE_parameterName:
    case VM_EOPCODE_localName:
    case VM_EOPCODE_objectTypeName:
        if (VZ_CHECK(m_poStringTable != nullptr && _szText != nullptr, "no string table"))
            SetOperand(uiInstruction, static_cast<std::uint32_t>(m_poStringTable->AddString(_szText)));
        break;
    default:
        VZ_REPORT("0", "Wrong opcode");
        break;
    }
    return uiInstruction;
}

std::uint32_t VM_CMemory::EmitArgument(VM_EOpcode _eOpcode, const Net_CArgument& _roArgument)
{
    const std::uint32_t uiInstruction = EmitOpcode(_eOpcode);
    if (uiInstruction == VM_NO_INSTRUCTION)
        return uiInstruction;
    if (_eOpcode != VM_EOPCODE_pushConstant)
    {
        VZ_REPORT("0", "Wrong opcode");
        return uiInstruction;
    }
    SetOperand(uiInstruction, static_cast<std::uint32_t>(_roArgument.m_i32Value));
    SetInstructionType(uiInstruction, _roArgument.m_eType);
    SetInstructionReference(uiInstruction, _roArgument.m_ucPointerKind);
    SetInstructionSize(uiInstruction, _roArgument.m_usPointerInfo);
    return uiInstruction;
}

std::uint32_t VM_CMemory::EmitSized(VM_EOpcode _eOpcode, std::uint32_t _uiValue, std::uint32_t _uiCount)
{
    const std::uint32_t uiInstruction = EmitOpcode(_eOpcode);
    if (uiInstruction == VM_NO_INSTRUCTION)
        return uiInstruction;
    if (_eOpcode != VM_EOPCODE_callExternal && _eOpcode != VM_EOPCODE_assert && _eOpcode != VM_EOPCODE_functionLocation)
    {
        VZ_REPORT("0", "Wrong opcode");
        return uiInstruction;
    }
    SetOperand(uiInstruction, _uiValue);
    if (_uiCount >= VM_INSTRUCTION_SIZE_MAX)
        VZ_REPORT("uiNumParam < VM_INSTRUCTION_SIZE_MAX", "Invalid num param value which can not be stored on 16bits");
    else
        SetInstructionSize(uiInstruction, _uiCount);
    return uiInstruction;
}

std::uint32_t VM_CMemory::EmitSymbol(VM_EOpcode _eOpcode, VM_CSymbol* _poSymbol)
{
    const std::uint32_t uiInstruction = EmitOpcode(_eOpcode);
    if (uiInstruction == VM_NO_INSTRUCTION)
        return uiInstruction;
    if (!VZ_CHECK(_poSymbol != nullptr, "symbol null"))
        return uiInstruction;
    switch (_eOpcode)
    {
    case VM_EOPCODE_push:
    case VM_EOPCODE_pushIndexed:
    case VM_EOPCODE_pushObject:
    case VM_EOPCODE_store:
    case VM_EOPCODE_storeIndexed:
    case VM_EOPCODE_callPointer:
        SetOperand(uiInstruction, static_cast<std::uint32_t>(_poSymbol->GetAddress()));
        SetInstructionType(uiInstruction, pointert);
        SetInstructionReference(uiInstruction, static_cast<std::uint8_t>(_poSymbol->GetReference()));
        SetInstructionSize(uiInstruction, _eOpcode == VM_EOPCODE_callPointer
                                              ? _poSymbol->GetParameterNumber()
                                              : static_cast<std::uint32_t>(_poSymbol->GetLocalSize()));
        break;
    case VM_EOPCODE_call:
    case VM_EOPCODE_enter:
    case VM_EOPCODE_return:
    case VM_EOPCODE_returnValue:
    case VM_EOPCODE_pushFunction:
        // A 32-bit field cannot hold the symbol itself: it holds its place in the list + 1.
        m_apoLinkSymbols.push_back(_poSymbol);
        SetOperand(uiInstruction, static_cast<std::uint32_t>(m_apoLinkSymbols.size()));
        break;
    default:
        VZ_REPORT("0", "Wrong opcode");
        break;
    }
    return uiInstruction;
}

void VM_CMemory::PatchExternalIndex(std::uint32_t _uiIndex)
{
    if (!m_bGenerateCode || m_uiLastOpcodePointer >= m_uiTopOpcodePointer)
        return;
    if (!VZ_CHECK(m_aucCode[m_uiLastOpcodePointer] == VM_EOPCODE_callExternal, "compiler internal error"))
        return;
    SetOperand(m_uiLastOpcodePointer, _uiIndex);
}

void VM_CMemory::BeginCodeGeneration()
{
    VZ_ASSERT(m_bGenerateCode == false, "vm assert error");
    m_bGenerateCode = true;
}

void VM_CMemory::EndCodeGeneration()
{
    VZ_ASSERT(m_bGenerateCode == true, "vm assert error");
    m_bGenerateCode = false;
}

// ---- Link ----------------------------------------------------------------------------------

void VM_CMemory::Link()
{
    // Link patches whatever was generated, even while generation is off (a dead function's
    // body was skipped, its callers were not).
    const bool bWasGenerating = m_bGenerateCode;
    m_bGenerateCode = true;
    for (std::uint32_t uiPosition = 0; uiPosition < m_uiTopOpcodePointer;)
    {
        const std::uint8_t ucOpcode = GetOpcode(uiPosition);
        if (fnIsLinkedOpcode(ucOpcode))
        {
            const std::uint32_t uiSymbol = GetOperand(uiPosition);
            VM_CSymbol* poSymbol =
                uiSymbol >= 1 && uiSymbol <= m_apoLinkSymbols.size() ? m_apoLinkSymbols[uiSymbol - 1] : nullptr;
            if (poSymbol == nullptr)
            {
                VZ_REPORT("_poSymbol", "no function symbol to link");
            }
            else
            {
                if (!poSymbol->GetInitialized())
                    VZ_REPORT("_poSymbol->GetInitialized()",
                              Basic_fnFormat("function %s declared and not implemented", poSymbol->GetName()));
                // A function without body has no code: its calls name no code at all, which the
                // machine refuses, rather than whatever lies at the address its symbol holds.
                const std::uint32_t uiAddress = poSymbol->GetInitialized()
                                                    ? static_cast<std::uint32_t>(poSymbol->GetAddress())
                                                    : VM_NO_FUNCTION;
                const std::int32_t iLocalSize = poSymbol->GetLocalSize();
                const std::uint32_t uiNumParameters = poSymbol->GetParameterNumber();
                switch (ucOpcode)
                {
                case VM_EOPCODE_call:
                    SetInstructionSize(uiPosition, uiNumParameters);
                    SetOperand(uiPosition, uiAddress);
                    break;
                case VM_EOPCODE_enter:
                    if (iLocalSize < static_cast<std::int64_t>(uiNumParameters))
                    {
                        VZ_REPORT("_poSymbol->GetLocalSize()>=_poSymbol->GetParameterNumber()",
                                  Basic_fnFormat("local size %d too small %u", iLocalSize, uiNumParameters));
                        SetOperand(uiPosition, 0);
                    }
                    else
                    {
                        SetOperand(uiPosition, static_cast<std::uint32_t>(iLocalSize) - uiNumParameters);
                    }
                    break;
                case VM_EOPCODE_return:
                case VM_EOPCODE_returnValue:
                    SetOperand(uiPosition, static_cast<std::uint32_t>(iLocalSize));
                    break;
                default: // pushFunction
                    SetInstructionSize(uiPosition, static_cast<std::uint32_t>(iLocalSize));
                    SetOperand(uiPosition, uiAddress);
                    break;
                }
            }
        }
        uiPosition += VM_fnGetInstructionLength(ucOpcode);
    }
    m_bGenerateCode = bWasGenerating;
    for (const auto& poInterface : m_apoInterfaces)
        poInterface->ResolveFunctionAddresses();
}
