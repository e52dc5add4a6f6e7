// One scope of the compiler: its symbols, their hash and the chain to the enclosing scopes.
#include "script/table/SymbolTable.h"

#include "core/basic/Assert.h"
#include "script/table/Symbol.h"

namespace {

// Holds the symbols of one scope in order of addition and finds them by name through a hash that
// yields positions in that list. Find walks from this scope outwards along the parent pointers,
// and Add uses the same walk to refuse a name before it takes ownership.
constexpr std::uint32_t g_uiFirstCapacity = 10;

} // namespace

VM_CSymbolTable::VM_CSymbolTable(VM_CParser* _poOwner, VM_CSymbolTable* _poParent)
    : m_poOwner(_poOwner), m_poParent(_poParent)
{
}

VM_CSymbolTable::~VM_CSymbolTable() = default;

VM_CSymbol* VM_CSymbolTable::m_fn_poFindHere(const char* _szName) const
{
    // The hash works with positions, so the callback supplies the name of the symbol at each one.
    const std::int32_t iIndex = m_oHash.m_fn_iFind(_szName, [this](std::int32_t _iIndex) -> const char* {
        const VM_CSymbol* poSymbol = GetSymbol(static_cast<std::uint32_t>(_iIndex));
        return poSymbol ? poSymbol->GetName() : nullptr;
    });
    return iIndex >= 0 ? GetSymbol(static_cast<std::uint32_t>(iIndex)) : nullptr;
}

VM_CSymbol* VM_CSymbolTable::Find(const char* _szName, bool _bSearchParents) const
{
    if (_szName == nullptr)
        return nullptr;
    for (const VM_CSymbolTable* poScope = this; poScope != nullptr; poScope = poScope->m_poParent)
    {
        if (VM_CSymbol* poSymbol = poScope->m_fn_poFindHere(_szName))
            return poSymbol;
        if (!_bSearchParents)
            break;
    }
    return nullptr;
}

bool VM_CSymbolTable::Add(VM_CSymbol* _poSymbol)
{
    if (!VZ_CHECK(_poSymbol != nullptr, "no symbol to add"))
        return false;
    // Parents are searched too, so an inner scope cannot reuse a name already visible from an
    // enclosing one.
    if (Find(_poSymbol->GetName(), true) != nullptr)
        return false;
    if (m_uiCount >= GetCapacity())
        m_apoSymbols.resize(m_apoSymbols.empty() ? g_uiFirstCapacity : 2 * m_apoSymbols.size());
    // Ownership passes here, after both refusals; on false the caller still owns the symbol.
    m_apoSymbols[m_uiCount].reset(_poSymbol);
    m_oHash.m_fn_vInsert(_poSymbol->GetName(), static_cast<std::int32_t>(m_uiCount));
    ++m_uiCount;
    return true;
}

VM_CSymbol* VM_CSymbolTable::GetSymbol(std::uint32_t _uiIndex) const
{
    return _uiIndex < m_uiCount ? m_apoSymbols[_uiIndex].get() : nullptr;
}
