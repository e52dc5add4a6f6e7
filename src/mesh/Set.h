// Msh_CSet: a named list of node names of a scene (duplicates kept).
#pragma once

#include "mesh/MeshText.h"

#include <string>
#include <vector>

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

class Msh_CSet
{
public:
    explicit Msh_CSet(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    // A null name is reported and leaves the name unset.
    void SetName(const char* _szName);
    // The name; a set without one is reported.
    const char* GetName() const;
    bool HasName() const { return m_oName.m_fn_bIsSet(); }

    int GetNumNodes() const { return static_cast<int>(m_vecNodes.size()); }
    int GetNodeCapacity() const { return m_iCapacity; }
    // Appends a node (a null name is kept as ""); its index.
    int AddNode(const char* _szName);
    void ReserveNodes(int _iNumNodes);
    // The node of an index below the count; "" after the report of another.
    const char* GetNode(int _iNodeIndex) const;
    // The other's name when this set has none, then every node of the other appended.
    void CopyFrom(const Msh_CSet& _roOther);

    // Payload of item 48 of the set section: an array of node chunks 49 described by their names.
    void Read(Chk_CLoad& _roLoad);
    void Write(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CSet& _roOther) const
    {
        return m_oName == _roOther.m_oName && m_vecNodes == _roOther.m_vecNodes;
    }

private:
    Msh_CText m_oName;
    Msh_Scene* m_poScene;
    std::vector<std::string> m_vecNodes;
    int m_iCapacity = 0;
};
