// Sets of node names and their payload.
#include "mesh/Set.h"

#include "mesh/MeshArray.h"
#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"

namespace {

constexpr unsigned int g_uiNodeChunk = 49;

} // namespace

void Msh_CSet::SetName(const char* _szName)
{
    if (!VZ_CHECK(_szName != nullptr, "name null"))
        return;
    // Reached only with a real name, which replaces an earlier one; a refused null leaves the
    // earlier name standing.
    m_oName.m_fn_vSet(_szName);
}

const char* Msh_CSet::GetName() const
{
    // The report does not stop the call: the text is returned as it is. Callers that accept
    // nameless sets ask HasName first.
    if (!m_oName.m_fn_bIsSet())
        VZ_REPORT("m_szName!=NULL", "name null");
    return m_oName.m_fn_szGet();
}

int Msh_CSet::AddNode(const char* _szName)
{
    // m_iCapacity is the set's own figure, grown by the rule of the item arrays; the vector may
    // hold more than it.
    if (GetNumNodes() == m_iCapacity)
        ReserveNodes(Msh_TItemArray<Msh_CSet>::s_fn_iGrownCapacity(m_iCapacity));
    m_vecNodes.emplace_back(_szName != nullptr ? _szName : "");
    return GetNumNodes() - 1;
}

void Msh_CSet::ReserveNodes(int _iNumNodes)
{
    // The capacity only grows; a smaller request drops nothing.
    if (_iNumNodes <= m_iCapacity)
        return;
    m_iCapacity = _iNumNodes;
    m_vecNodes.reserve(static_cast<std::size_t>(_iNumNodes));
}

const char* Msh_CSet::GetNode(int _iNodeIndex) const
{
    if (_iNodeIndex < 0 || _iNodeIndex >= GetNumNodes())
    {
        VZ_REPORT("iNodeIndex<m_iNumNodes", Basic_fnFormat("node index %d out of range %d", _iNodeIndex, GetNumNodes()));
        return "";
    }
    return m_vecNodes[_iNodeIndex].c_str();
}

void Msh_CSet::CopyFrom(const Msh_CSet& _roOther)
{
    if (!m_oName.m_fn_bIsSet())
        m_oName = _roOther.m_oName;
    // Reserved once for the sum, so 3 nodes and 5 more ask for 8 and AddNode need not grow on the
    // way.
    ReserveNodes(GetNumNodes() + _roOther.GetNumNodes());
    for (const std::string& strNode : _roOther.m_vecNodes)
        AddNode(strNode.c_str());
}

void Msh_CSet::Read(Chk_CLoad& _roLoad)
{
    // Nodes are appended to those already held, so a second read adds to the first.
    Msh_fnReadChunkArray(
        _roLoad, "set nodes", [&](int _iCount) { ReserveNodes(GetNumNodes() + _iCount); },
        [&](int) { AddNode(_roLoad.szGetCurrentChunkDesc()); });
}

void Msh_CSet::Write(Chk_CSave& _roSave) const
{
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumNodes()));
    for (const std::string& strNode : m_vecNodes)
        Msh_fnWriteEmptyChunk(_roSave, g_uiNodeChunk, strNode.c_str());
    _roSave.vCloseArray();
}
