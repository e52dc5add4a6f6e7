// Msh_CCurve: a named curve of a scene: a kind (stored, not interpreted here), control vertices
// and attributes.
#pragma once

#include "mesh/AttributeList.h"
#include "mesh/MeshText.h"

#include <vector>

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

class Msh_CCurve
{
public:
    explicit Msh_CCurve(Msh_Scene* _poScene) : m_poScene(_poScene), m_oAttributes(_poScene) {}

    // The old name is dropped; null leaves none.
    void SetName(const char* _szName) { m_oName.m_fn_vSet(_szName); }
    const char* GetName() const { return m_oName.m_fn_szGet(); }
    int GetKind() const { return m_iKind; }
    void SetKind(int _iKind) { m_iKind = _iKind; }

    int GetNumControlVertices() const { return static_cast<int>(m_vecVertices.size() / 3); }
    // n points at the origin, the old ones dropped.
    void SetNumControlVertices(int _iNumVertices);
    // The three floats of a point; null after the report of an index out of the points.
    float* GetControlVertex(int _iIndex);

    // The attributes (AttributeList.h).
    Msh_CAttributeList& GetAttributes() { return m_oAttributes; }
    const Msh_CAttributeList& GetAttributes() const { return m_oAttributes; }
    int GetNumAttributes() const { return m_oAttributes.GetNumAttributes(); }
    Msh_CAttribute* AddAttribute(const char* _szName) { return m_oAttributes.AddAttribute(_szName); }
    const char* GetStringAttribute(const char* _szName) const { return m_oAttributes.GetStringAttribute(_szName); }
    std::int32_t GetIntAttribute(const char* _szName) const { return m_oAttributes.GetIntAttribute(_szName); }
    float GetFloatAttribute(const char* _szName) const { return m_oAttributes.GetFloatAttribute(_szName); }

    // The other's name when this curve has none, and a copy of each of its attributes; neither
    // the kind nor the points.
    void CopyFrom(const Msh_CCurve& _roOther);

    // Payload of item 64 of the curve section.
    void Read(Chk_CLoad& _roLoad);
    void Write(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CCurve& _roOther) const
    {
        return m_oName == _roOther.m_oName && m_iKind == _roOther.m_iKind && m_vecVertices == _roOther.m_vecVertices &&
               m_oAttributes == _roOther.m_oAttributes;
    }

private:
    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    int m_iKind = 0;
    std::vector<float> m_vecVertices;
    Msh_CAttributeList m_oAttributes;
};
