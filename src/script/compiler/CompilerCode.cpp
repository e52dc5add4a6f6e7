// The compiler's helpers for types (kinds, bases, sizes) and for emitting code into the
// code-generation memory, with the checks that turn a full code memory into an error.
#include "script/compiler/Compiler.h"

#include "core/value/NetArgument.h"
#include "script/compiler/DeadSymbols.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"
#include "script/table/Type.h"
#include "script/table/TypeTable.h"
#include "script/vm/Memory.h"

#include <cstdlib>

// ---- Types --------------------------------------------------------------------------------

VM_CType* VM_CCompiler::m_fn_poType(std::int32_t _iType) const
{
    // std::abs of INT32_MIN overflows, so that value is turned away first. Dynamic arrays carry
    // the negated id of their element type, so -5 and 5 find the same entry. An id past the end or
    // never filled gives null.
    if (_iType == INT32_MIN)
        return nullptr;
    const auto uiId = static_cast<std::size_t>(std::abs(_iType));
    return uiId < m_apoTypeById.size() ? m_apoTypeById[uiId] : nullptr;
}

void VM_CCompiler::m_fn_vAddType(VM_CType* _poType, bool _bNewId)
{
    m_poTypes->Add(_poType, _bNewId);
    // The id is read after Add, because callers that pass true for _bNewId have not set one
    // themselves.
    const auto uiId = static_cast<std::size_t>(_poType->GetId());
    if (uiId >= m_apoTypeById.size())
        m_apoTypeById.resize(uiId + 1, nullptr);
    // The first type registered under an id keeps the slot. A typedef alias shares the id of its
    // original but gets no members, so replacing the entry would lose them for lookups by id.
    if (m_apoTypeById[uiId] == nullptr)
        m_apoTypeById[uiId] = _poType;
}

bool VM_CCompiler::m_fn_bIsPlain(std::int32_t _iType, std::int32_t _iBase) const
{
    // Without this test an array of i32x would pass as an i32x, since m_fn_poType ignores the
    // sign.
    if (_iType < 0)
        return false;
    const VM_CType* poType = m_fn_poType(_iType);
    return poType != nullptr && poType->GetKind() == VM_ETypeKind_Plain && poType->GetBase() == _iBase;
}

// Integer, float and string values are recognised by their base, so that boolx and f64x (and
// aliases) work wherever i32x and f32x do. An f64x is a 32-bit float, as the machine has no
// other.
bool VM_CCompiler::m_fn_bIsInteger(std::int32_t _iType) const
{
    return m_fn_bIsPlain(_iType, VM_TYPE_I32X);
}

bool VM_CCompiler::m_fn_bIsFloat(std::int32_t _iType) const
{
    return m_fn_bIsPlain(_iType, VM_TYPE_F32X);
}

bool VM_CCompiler::m_fn_bIsString(std::int32_t _iType) const
{
    return m_fn_bIsPlain(_iType, VM_TYPE_SZX);
}

bool VM_CCompiler::m_fn_bIsKind(std::int32_t _iType, std::uint32_t _uiKind) const
{
    if (_iType < 0)
        return false;
    const VM_CType* poType = m_fn_poType(_iType);
    return poType != nullptr && poType->GetKind() == _uiKind;
}

std::int32_t VM_CCompiler::m_fn_iBase(std::int32_t _iType) const
{
    // The sign is not tested here, so an array gives the base of its element type. For a function
    // type the base is the return type, which m_fn_vParseFunctionBody relies on.
    const VM_CType* poType = m_fn_poType(_iType);
    return poType != nullptr ? poType->GetBase() : -1;
}

std::int32_t VM_CCompiler::m_fn_iSize(std::int32_t _iType) const
{
    // A dynamic array is held by reference.
    if (_iType < 0)
        return 1;
    // An unknown id counts as one slot, so callers that multiply by the size never get zero from a
    // missing type.
    const VM_CType* poType = m_fn_poType(_iType);
    return poType != nullptr ? poType->GetSize(*m_poTypes) : 1;
}

std::int32_t VM_CCompiler::m_fn_iObjectSize(std::int32_t _iClassType) const
{
    const VM_CType* poClass = m_fn_poType(_iClassType);
    // A class that is only forward declared has no member table yet and measures 0.
    if (poClass == nullptr || poClass->GetMembers() == nullptr)
        return 0;
    std::int32_t iSize = 0;
    // ParseVariables has already multiplied array members by their length, so a plain sum is
    // enough: members of 1 and 4 slots give 5.
    for (std::uint32_t i = 0; i < poClass->GetMembers()->GetCount(); ++i)
        iSize += poClass->GetMember(i)->GetLocalSize();
    return iSize;
}

// ---- Code ---------------------------------------------------------------------------------

std::uint32_t VM_CCompiler::m_fn_uiHere() const
{
    return m_poProgram->GetTopOpcodePointer();
}

std::uint32_t VM_CCompiler::m_fn_uiEmitted(std::uint32_t _uiInstruction)
{
    // Having no instruction is an error only while code is being generated. During a suspended
    // stretch the value is passed on silently, and m_fn_vPatchJump knows how to ignore it.
    if (_uiInstruction == VM_NO_INSTRUCTION && m_poProgram->IsGeneratingCode())
        ReportError("The program does not fit in the code memory (%u bytes).", m_poProgram->GetCodeSize());
    return _uiInstruction;
}

std::uint32_t VM_CCompiler::m_fn_uiEmit(VM_EOpcode _eOpcode, std::uint32_t _uiValue)
{
    return m_fn_uiEmitted(m_poProgram->Emit(_eOpcode, _uiValue));
}

std::uint32_t VM_CCompiler::m_fn_uiEmitString(VM_EOpcode _eOpcode, const char* _szText)
{
    return m_fn_uiEmitted(m_poProgram->EmitString(_eOpcode, _szText));
}

std::uint32_t VM_CCompiler::m_fn_uiEmitSized(VM_EOpcode _eOpcode, std::uint32_t _uiValue, std::uint32_t _uiCount)
{
    return m_fn_uiEmitted(m_poProgram->EmitSized(_eOpcode, _uiValue, _uiCount));
}

std::uint32_t VM_CCompiler::m_fn_uiEmitConstant(const Net_CArgument& _roConstant)
{
    return m_fn_uiEmitted(m_poProgram->EmitArgument(VM_EOPCODE_pushConstant, _roConstant));
}

std::uint32_t VM_CCompiler::m_fn_uiEmitInteger(std::int32_t _iValue)
{
    Net_CArgument oConstant;
    oConstant.Set_i32Value(_iValue);
    return m_fn_uiEmitConstant(oConstant);
}

std::uint32_t VM_CCompiler::EmitWithSymbol(VM_EOpcode _eOpcode, VM_CSymbol* _poSymbol)
{
    const std::uint32_t uiInstruction = m_fn_uiEmitted(m_poProgram->EmitSymbol(_eOpcode, _poSymbol));
    // The edge runs from the function being compiled to the symbol it uses, and is recorded
    // whether or not an instruction came out.
    if (m_fn_bRecording())
        m_poDeadSymbols->AddDependency(m_poCurrentFunction, _poSymbol);
    return uiInstruction;
}

void VM_CCompiler::m_fn_vPatchJump(std::uint32_t _uiJump, std::uint32_t _uiTarget)
{
    if (_uiJump != VM_NO_INSTRUCTION)
        m_poProgram->SetOperand(_uiJump, _uiTarget);
}

bool VM_CCompiler::m_fn_bSuspendCode()
{
    // The former state goes back to the caller, who hands it to m_fn_vResumeCode. A nested
    // suspension gets false, so its resume does not switch generation on too early.
    const bool bWasGenerating = m_poProgram->IsGeneratingCode();
    if (bWasGenerating)
        m_poProgram->EndCodeGeneration();
    return bWasGenerating;
}

void VM_CCompiler::m_fn_vResumeCode(bool _bWasGenerating)
{
    if (_bWasGenerating && !m_poProgram->IsGeneratingCode())
        m_poProgram->BeginCodeGeneration();
}

bool VM_CCompiler::m_fn_bIsDead(const VM_CSymbol* _poSymbol) const
{
    // The lookup goes by name because each pass builds a new global table, so symbol pointers do
    // not carry over. Without an optimiser, or before the second pass, nothing counts as dead.
    return m_poDeadSymbols != nullptr && m_bSecondPass && _poSymbol != nullptr &&
           m_poDeadSymbols->IsDeadSymbol(_poSymbol->GetName());
}
