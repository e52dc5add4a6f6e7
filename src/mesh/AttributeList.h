// Msh_CAttributeList: the named attributes an animation or a curve carries, found by name, with
// the values of missing ones read as "", 0 and 0.0.
#pragma once

#include "mesh/MeshArray.h"

#include <cstdint>

class Chk_CLoad;
class Chk_CSave;
class Msh_CAttribute;
class Msh_Scene;

class Msh_CAttributeList
{
public:
    explicit Msh_CAttributeList(Msh_Scene* _poScene);
    ~Msh_CAttributeList();

    int GetNumAttributes() const { return m_aoAttributes.m_fn_iGetCount(); }
    // The attribute of an index below the count; null after the report of another.
    Msh_CAttribute* GetAttribute(int _iIndex) const;
    // n = 0 does nothing; otherwise the list becomes n attributes without name nor value.
    void SetNumAttributes(int _iNumAttributes);
    // Appends an attribute of that name; the attribute.
    Msh_CAttribute* AddAttribute(const char* _szName);
    Msh_CAttribute* AddStringAttribute(const char* _szName, const char* _szValue);
    Msh_CAttribute* AddIntAttribute(const char* _szName, std::int32_t _iValue);
    Msh_CAttribute* AddFloatAttribute(const char* _szName, float _fValue);
    // The first attribute of that exact name (attributes without one are passed over), or null.
    Msh_CAttribute* FindAttribute(const char* _szName) const;
    // The value of the attribute of that name; "", 0 and 0.0 when there is none.
    const char* GetStringAttribute(const char* _szName) const;
    std::int32_t GetIntAttribute(const char* _szName) const;
    float GetFloatAttribute(const char* _szName) const;

    // Frees every attribute.
    void Clear();
    // As many attributes as the other holds, each with its name and value.
    void CopyFrom(const Msh_CAttributeList& _roOther);
    // An array of attribute item chunks, each named by its description; _bFlatForms accepts the
    // flat forms too. The list ends with exactly the attributes read, in order.
    void Read(Chk_CLoad& _roLoad, bool _bFlatForms);
    // The array of nested items (228), described by the attributes' names.
    void Write(Chk_CSave& _roSave) const;

    bool operator==(const Msh_CAttributeList& _roOther) const;

private:
    Msh_Scene* m_poScene;
    Msh_TItemArray<Msh_CAttribute> m_aoAttributes;
};
