// VM_CSymbolTable: one scope of the compiler, a hashed list of the symbols it owns, chained to
// its enclosing scope so that lookups see through every scope around it.
#pragma once

#include "script/table/NameHash.h"

#include <cstdint>
#include <memory>
#include <vector>

class VM_CParser;
class VM_CSymbol;

class VM_CSymbolTable
{
public:
    // _poParent is the enclosing scope, null for the global table (and for structure, class
    // and message bodies, which see nothing around them).
    VM_CSymbolTable(VM_CParser* _poOwner, VM_CSymbolTable* _poParent);
    ~VM_CSymbolTable();

    VM_CSymbolTable(const VM_CSymbolTable&) = delete;
    VM_CSymbolTable& operator=(const VM_CSymbolTable&) = delete;

    // The symbol of that name here, else (with _bSearchParents) in the enclosing scopes,
    // nearest first; null when none.
    VM_CSymbol* Find(const char* _szName, bool _bSearchParents) const;
    // Takes ownership of _poSymbol and returns true, unless its name is visible from here
    // (in this scope or any enclosing one): then false, and the caller keeps the symbol.
    bool Add(VM_CSymbol* _poSymbol);

    // The symbol added in position _uiIndex, null past the count.
    VM_CSymbol* GetSymbol(std::uint32_t _uiIndex) const;
    std::uint32_t GetCount() const { return m_uiCount; }
    // Entries allocated: 0, then 10, then doubled whenever the count reaches it.
    std::uint32_t GetCapacity() const { return static_cast<std::uint32_t>(m_apoSymbols.size()); }
    VM_CSymbolTable* GetParent() const { return m_poParent; }
    VM_CParser* GetOwner() const { return m_poOwner; }

private:
    VM_CSymbol* m_fn_poFindHere(const char* _szName) const;

    VM_CNameHash m_oHash;
    VM_CParser* m_poOwner;
    // Sized to the capacity; entries past the count are null.
    std::vector<std::unique_ptr<VM_CSymbol>> m_apoSymbols;
    std::uint32_t m_uiCount = 0;
    VM_CSymbolTable* m_poParent;
};
