// What a symbol takes from a scope of the symbol table: its parameters (copies of the scope's
// symbols) and its local size (apart from Symbol.cpp so that the symbols stand below their table).
#include "script/table/Symbol.h"

#include "core/basic/Assert.h"
#include "script/table/SymbolTable.h"

#include <memory>

void VM_CSymbol::CopyParameters(const VM_CSymbolTable& _roTable)
{
    if (!m_apoChildren.empty())
        VZ_REPORT("m_apArray==NULL", "already has parameters");
    m_apoChildren.clear();
    m_uiParameterNumber = _roTable.GetCount();
    m_apoChildren.reserve(_roTable.GetCount());
    for (std::uint32_t i = 0; i < _roTable.GetCount(); ++i)
    {
        auto poChild = std::make_unique<VM_CSymbol>();
        poChild->CopyFrom(*_roTable.GetSymbol(i));
        m_apoChildren.push_back(std::move(poChild));
    }
}

void VM_CSymbol::SetLocalSizeFromTable(const VM_CSymbolTable& _roTable)
{
    m_iLocalSize = static_cast<std::int32_t>(_roTable.GetCount());
}
