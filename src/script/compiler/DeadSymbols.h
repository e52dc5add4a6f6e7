// VM_CDeadSymbols: the optimise mode's bookkeeping. The first compile pass records which
// script functions and interface variables each function's code refers to; marking from the
// host's export names then finds the dead ones, which the second pass leaves out.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class VM_CSymbol;
class VM_CSymbolTable;

class VM_CDeadSymbols
{
public:
    void m_fn_vClear();

    // A script function or an interface variable becomes a node, not living (once).
    void AddGraphNode(const VM_CSymbol* _poSymbol);
    // _poFrom's code refers to _poTo. Only nodes have dependencies; externs and messages are
    // never targets.
    void AddDependency(const VM_CSymbol* _poFrom, const VM_CSymbol* _poTo);
    // The symbol's node and everything it reaches become living.
    void MarkLiving(const VM_CSymbol* _poSymbol);
    // Marks from each export name found in _roGlobals (a missing one is reported) and from
    // the functions named in _astrOtherRoots, then records the dead nodes.
    void MarkFromExports(const VM_CSymbolTable& _roGlobals, const std::vector<std::string>& _astrExportNames,
                         const std::vector<std::string>& _astrOtherRoots);
    // The run-log lists of the nodes found dead and living, with their counts.
    void LogDeadSymbols() const;
    void LogLivingSymbols() const;

    // True when a node of that name was found dead (second pass).
    bool IsDeadSymbol(const char* _szName) const;
    std::size_t GetNodeCount() const { return m_aoNodes.size(); }
    std::size_t GetDeadCount() const { return m_oDead.size(); }

private:
    struct SNode
    {
        std::string m_strName;
        std::vector<const VM_CSymbol*> m_apoDependencies;
        bool m_bLiving = false;
    };

    // Nodes in the order they were declared, so the logs follow the sources.
    std::vector<SNode> m_aoNodes;
    std::unordered_map<const VM_CSymbol*, std::size_t> m_oIndex;
    // Names, not name hashes: two names of one hash must not make a living function dead.
    std::unordered_set<std::string> m_oDead;
};
