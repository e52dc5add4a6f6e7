// The optimise mode's dependency graph, its marking from the exports and the logs of dead and
// living symbols.
#include "script/compiler/DeadSymbols.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "script/table/Symbol.h"
#include "script/table/SymbolTable.h"

void VM_CDeadSymbols::m_fn_vClear()
{
    m_aoNodes.clear();
    m_oIndex.clear();
    m_oDead.clear();
}

// Externals and messages get no node, so they are never logged or reported as dead. Adding a
// symbol twice keeps its first node and its dependencies.
void VM_CDeadSymbols::AddGraphNode(const VM_CSymbol* _poSymbol)
{
    if (_poSymbol == nullptr || _poSymbol->GetReference() == refExternal || _poSymbol->GetReference() == refMessage)
        return;
    if (m_oIndex.contains(_poSymbol))
        return;
    // The size before the push is the new node's position: the third symbol gets 2. Nodes are
    // never removed one by one, so positions stay valid until m_fn_vClear.
    m_oIndex.emplace(_poSymbol, m_aoNodes.size());
    m_aoNodes.push_back(SNode{_poSymbol->GetName(), {}, false});
}

void VM_CDeadSymbols::AddDependency(const VM_CSymbol* _poFrom, const VM_CSymbol* _poTo)
{
    if (_poFrom == nullptr || _poTo == nullptr || _poFrom == _poTo)
        return;
    if (_poTo->GetReference() == refExternal || _poTo->GetReference() == refMessage)
        return;
    // _poFrom must have been added already, or the edge is dropped. _poTo may be added later,
    // because edges hold symbols and are resolved only in MarkLiving.
    const auto oFound = m_oIndex.find(_poFrom);
    if (oFound == m_oIndex.end())
        return;
    m_aoNodes[oFound->second].m_apoDependencies.push_back(_poTo);
}

void VM_CDeadSymbols::MarkLiving(const VM_CSymbol* _poSymbol)
{
    if (!VZ_CHECK(_poSymbol != nullptr, "Invalid symbol checked."))
        return;
    // A work list, not recursion: a long chain of calls must not exhaust the stack.
    std::vector<const VM_CSymbol*> apoPending{_poSymbol};
    while (!apoPending.empty())
    {
        const VM_CSymbol* poSymbol = apoPending.back();
        apoPending.pop_back();
        const auto oFound = m_oIndex.find(poSymbol);
        // Skipping living nodes ends cycles such as two functions calling each other, and makes
        // repeated edges harmless.
        if (oFound == m_oIndex.end() || m_aoNodes[oFound->second].m_bLiving)
            continue;
        SNode& roNode = m_aoNodes[oFound->second];
        roNode.m_bLiving = true;
        apoPending.insert(apoPending.end(), roNode.m_apoDependencies.begin(), roNode.m_apoDependencies.end());
    }
}

// Needs the complete graph: symbols reached by no root become the dead set. A missing export is
// reported, while a missing name among the other roots is passed over.
void VM_CDeadSymbols::MarkFromExports(const VM_CSymbolTable& _roGlobals, const std::vector<std::string>& _astrExportNames,
                                      const std::vector<std::string>& _astrOtherRoots)
{
    for (const std::string& rstrName : _astrExportNames)
    {
        const VM_CSymbol* poSymbol = _roGlobals.Find(rstrName.c_str(), false);
        if (poSymbol == nullptr)
        {
            VZ_REPORT("pSymbol", rstrName.c_str());
            continue;
        }
        MarkLiving(poSymbol);
    }
    for (const std::string& rstrName : _astrOtherRoots)
        if (const VM_CSymbol* poSymbol = _roGlobals.Find(rstrName.c_str(), false))
            MarkLiving(poSymbol);

    // Rebuilt from the flags on each call. The flags themselves are reset only by m_fn_vClear, so
    // marks from earlier calls still count.
    m_oDead.clear();
    for (const SNode& roNode : m_aoNodes)
        if (!roNode.m_bLiving)
            m_oDead.insert(roNode.m_strName);
}

// Call it after MarkFromExports: the list comes from the flags, but the count comes from the set
// built there.
void VM_CDeadSymbols::LogDeadSymbols() const
{
    Log_fnRaw("- Logging dead symbols\n");
    for (const SNode& roNode : m_aoNodes)
        if (!roNode.m_bLiving)
            Log_fnRaw(roNode.m_strName + "\n");
    Log_fnRaw(Basic_fnFormatStd("- Dead symbols count: %d / %d\n", static_cast<int>(m_oDead.size()),
                                static_cast<int>(m_aoNodes.size())));
}

void VM_CDeadSymbols::LogLivingSymbols() const
{
    Log_fnRaw("- Logging living symbols\n");
    int iLiving = 0;
    for (const SNode& roNode : m_aoNodes)
    {
        if (!roNode.m_bLiving)
            continue;
        Log_fnRaw(roNode.m_strName + "\n");
        ++iLiving;
    }
    Log_fnRaw(Basic_fnFormatStd("- Living symbols count: %d / %d\n", iLiving, static_cast<int>(m_aoNodes.size())));
}

// False for null, for unknown names and for everything until MarkFromExports has run.
bool VM_CDeadSymbols::IsDeadSymbol(const char* _szName) const
{
    return _szName != nullptr && m_oDead.contains(_szName);
}
