// The compiler's named entries and their parameter lists.
#include "script/table/Symbol.h"


// Keeps a symbol's name non-null, marks types as dynamic arrays by sign, and copies symbols
// together with their whole tree of children, each parent owning its own.
VM_CSymbol::VM_CSymbol() : m_strName("NoName")
{
}

VM_CSymbol::VM_CSymbol(const char* _szName) : m_strName(_szName ? _szName : "NoName")
{
}

VM_CSymbol::~VM_CSymbol() = default;

void VM_CSymbol::SetName(const char* _szName)
{
    m_strName = _szName ? _szName : "NoName";
}

void VM_CSymbol::MakeDynamicArray()
{
    // Type 3 becomes -3, and a second call leaves it there; type 0 has no negative form and stays
    // 0.
    if (m_iType > 0)
        m_iType = -m_iType;
}

VM_CSymbol* VM_CSymbol::GetParameter(std::uint32_t _uiIndex) const
{
    return _uiIndex < m_apoChildren.size() ? m_apoChildren[_uiIndex].get() : nullptr;
}

void VM_CSymbol::CopyFrom(const VM_CSymbol& _roSource)
{
    if (&_roSource == this)
        return;
    m_strName = _roSource.m_strName;
    m_iAddress = _roSource.m_iAddress;
    m_iType = _roSource.m_iType;
    m_iReference = _roSource.m_iReference;
    m_iLocalSize = _roSource.m_iLocalSize;
    m_uiParameterNumber = _roSource.m_uiParameterNumber;
    // The copies are gathered apart and swapped in last, so the old children, one of which may be
    // the source, live until then.
    std::vector<std::unique_ptr<VM_CSymbol>> apoChildren;
    apoChildren.reserve(_roSource.m_apoChildren.size());
    for (const auto& poSourceChild : _roSource.m_apoChildren)
    {
        auto poChild = std::make_unique<VM_CSymbol>();
        poChild->CopyFrom(*poSourceChild);
        apoChildren.push_back(std::move(poChild));
    }
    m_apoChildren = std::move(apoChildren);
}
