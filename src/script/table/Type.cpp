// The compiler's types: members and equality (their size in slots: TypeSize.cpp).
#include "script/table/Type.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"

// Builds a type's member or parameter list in a symbol table created on first use, answers queries
// on it, and decides whether two types match. Member lookups go through that table and give null
// or 0 when it is missing. Equality rests on ids first, then on kind and base.
VM_CType::VM_CType(VM_CParser* _poOwner) : m_poOwner(_poOwner)
{
}

VM_CType::~VM_CType() = default;

void VM_CType::SetName(const char* _szName)
{
    m_strName = _szName ? _szName : "";
}

VM_CSymbol* VM_CType::AddMember(const char* _szName, std::int32_t _iTypeId)
{
    if (!m_poMembers)
        m_poMembers = std::make_unique<VM_CSymbolTable>(m_poOwner, nullptr);
    auto poMember = std::make_unique<VM_CSymbol>(_szName);
    poMember->SetType(_iTypeId);
    // The table and poMember both hold the pointer between a successful Add and the release below,
    // so nothing may return in between. On refusal poMember deletes the symbol.
    if (!m_poMembers->Add(poMember.get()))
        return nullptr;
    ++m_uiMemberCount;
    return poMember.release();
}

VM_CSymbol* VM_CType::AddParameter(std::int32_t _iTypeId)
{
    if (!m_poMembers)
        m_poMembers = std::make_unique<VM_CSymbolTable>(m_poOwner, nullptr);
    // Names run arg0, arg1 and so on; the counter advances even if Add then refuses the name.
    auto poParameter = std::make_unique<VM_CSymbol>(Basic_fnFormat("arg%d", m_iParameterCounter++));
    poParameter->SetType(_iTypeId);
    if (!m_poMembers->Add(poParameter.get()))
        return nullptr;
    return poParameter.release();
}

void VM_CType::SetMembers(VM_CSymbolTable* _poMembers)
{
    // Resetting to the pointer already held would delete the table and keep a dangling pointer.
    if (_poMembers == m_poMembers.get())
        return;
    m_poMembers.reset(_poMembers);
    m_uiMemberCount = _poMembers ? _poMembers->GetCount() : 0;
}

VM_CSymbol* VM_CType::GetMember(std::uint32_t _uiIndex) const
{
    return m_poMembers ? m_poMembers->GetSymbol(_uiIndex) : nullptr;
}

std::int32_t VM_CType::GetMemberType(std::uint32_t _uiIndex) const
{
    const VM_CSymbol* poMember = GetMember(_uiIndex);
    return poMember ? poMember->GetType() : 0;
}

const char* VM_CType::GetMemberName(std::uint32_t _uiIndex) const
{
    const VM_CSymbol* poMember = GetMember(_uiIndex);
    return poMember ? poMember->GetName() : nullptr;
}

VM_CSymbol* VM_CType::FindMember(const char* _szName) const
{
    return m_poMembers ? m_poMembers->Find(_szName, false) : nullptr;
}

// The result depends on which side is asked: the built-in Interface equals i32x, but i32x does not
// equal Interface, since their kinds differ. Plain types match by base, so boolx equals i32x.
bool VM_CType::Equals(const VM_CType& _roOther) const
{
    if (m_iId == _roOther.m_iId)
        return true;
    // The built-in Interface takes any integer-based value (a null object is the integer 0).
    if (IsDynamic())
        return _roOther.m_iBase == VM_TYPE_I32X;
    if (m_uiKind != _roOther.m_uiKind)
        return false;
    // Structures and classes fall to the default: only the id test above can make them equal.
    switch (m_uiKind)
    {
    case VM_ETypeKind_Plain:
        return m_iBase == _roOther.m_iBase;
    case VM_ETypeKind_Function:
    case VM_ETypeKind_Message:
        // Parameter lists are compared where a prototype meets its definition.
        return m_iBase == _roOther.m_iBase;
    case VM_ETypeKind_Interface:
        return true;
    default:
        return false;
    }
}

void VM_CType::Clear()
{
    m_poMembers.reset();
    m_uiKind = VM_ETypeKind_Plain;
    m_iId = 0;
    m_iBase = 0;
    m_uiMemberCount = 1;
    m_strName = "!!!";
}
