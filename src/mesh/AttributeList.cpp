// Attribute lists of animations and curves.
#include "mesh/AttributeList.h"

#include "mesh/Attribute.h"
#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"

#include <cstring>
#include <memory>

Msh_CAttributeList::Msh_CAttributeList(Msh_Scene* _poScene) : m_poScene(_poScene) {}

// Defaulted here, where Msh_CAttribute is complete, as deleting the owned attributes requires.
Msh_CAttributeList::~Msh_CAttributeList() = default;

// Reports a bad index, unlike FindAttribute, which returns null silently for a missing name.
Msh_CAttribute* Msh_CAttributeList::GetAttribute(int _iIndex) const
{
    if (_iIndex < 0)
    {
        VZ_REPORT("_iIndex>=0", "wrong index");
        return nullptr;
    }
    if (_iIndex >= GetNumAttributes())
    {
        VZ_REPORT("_iIndex<m_iNumAttributes", Basic_fnFormat("wrong index %d:%d", _iIndex, GetNumAttributes()));
        return nullptr;
    }
    return m_aoAttributes.m_fn_poGet(_iIndex);
}

// Replaces the whole list with new attributes that have neither name nor value, so pointers handed
// out earlier become invalid. A count of zero or less leaves the list as it is; use Clear to empty
// it.
void Msh_CAttributeList::SetNumAttributes(int _iNumAttributes)
{
    if (_iNumAttributes <= 0)
        return;
    m_aoAttributes.m_fn_vClear();
    m_aoAttributes.m_fn_vResize(_iNumAttributes, [this] { return std::make_unique<Msh_CAttribute>(m_poScene); });
}

// With a null name SetName reports, yet the attribute is still added and returned without a name.
// An existing attribute of the same name is not looked for. The list keeps ownership of the
// result.
Msh_CAttribute* Msh_CAttributeList::AddAttribute(const char* _szName)
{
    auto poAttribute = std::make_unique<Msh_CAttribute>(m_poScene);
    poAttribute->SetName(_szName);
    return m_aoAttributes.m_fn_poGet(m_aoAttributes.m_fn_iAdd(std::move(poAttribute)));
}

// The attribute is new and has no type yet, so the value is accepted without a report; the int and
// float versions rely on the same.
Msh_CAttribute* Msh_CAttributeList::AddStringAttribute(const char* _szName, const char* _szValue)
{
    Msh_CAttribute* poAttribute = AddAttribute(_szName);
    poAttribute->SetString(_szValue);
    return poAttribute;
}

Msh_CAttribute* Msh_CAttributeList::AddIntAttribute(const char* _szName, std::int32_t _iValue)
{
    Msh_CAttribute* poAttribute = AddAttribute(_szName);
    poAttribute->SetInt(_iValue);
    return poAttribute;
}

Msh_CAttribute* Msh_CAttributeList::AddFloatAttribute(const char* _szName, float _fValue)
{
    Msh_CAttribute* poAttribute = AddAttribute(_szName);
    poAttribute->SetFloat(_fValue);
    return poAttribute;
}

// The first match wins, so a later attribute of the same name is reachable only by index. Unnamed
// attributes are passed over.
Msh_CAttribute* Msh_CAttributeList::FindAttribute(const char* _szName) const
{
    if (_szName == nullptr)
        return nullptr;
    for (const auto& poAttribute : m_aoAttributes)
        if (poAttribute->GetName() != nullptr && std::strcmp(poAttribute->GetName(), _szName) == 0)
            return poAttribute.get();
    return nullptr;
}

// A missing attribute gives the empty text silently, one of another type gives it with a report.
// Callers who must tell a missing attribute from an empty value need FindAttribute.
const char* Msh_CAttributeList::GetStringAttribute(const char* _szName) const
{
    const Msh_CAttribute* poAttribute = FindAttribute(_szName);
    return poAttribute != nullptr ? poAttribute->GetString() : "";
}

std::int32_t Msh_CAttributeList::GetIntAttribute(const char* _szName) const
{
    const Msh_CAttribute* poAttribute = FindAttribute(_szName);
    return poAttribute != nullptr ? poAttribute->GetInt() : 0;
}

float Msh_CAttributeList::GetFloatAttribute(const char* _szName) const
{
    const Msh_CAttribute* poAttribute = FindAttribute(_szName);
    return poAttribute != nullptr ? poAttribute->GetFloat() : 0.0f;
}

void Msh_CAttributeList::Clear()
{
    m_aoAttributes.m_fn_vClear();
}

// Appends without clearing and without merging names: copying a list of 2 into a list of 3 gives
// 5. Each copy starts empty and belongs to this list's scene, so name, value and note all carry
// over.
void Msh_CAttributeList::CopyFrom(const Msh_CAttributeList& _roOther)
{
    for (const auto& poOther : _roOther.m_aoAttributes)
    {
        auto poAttribute = std::make_unique<Msh_CAttribute>(m_poScene);
        poAttribute->CopyFrom(*poOther);
        m_aoAttributes.m_fn_iAdd(std::move(poAttribute));
    }
}

void Msh_CAttributeList::Read(Chk_CLoad& _roLoad, bool _bFlatForms)
{
    // Needed because SetNumAttributes ignores a count of zero: without this, reading an empty
    // array would leave the old attributes in place.
    Clear();
    // The first callback creates all the attributes from the announced count, and the second fills
    // them in place by index.
    Msh_fnReadChunkArray(
        _roLoad, "attributes", [&](int _iCount) { SetNumAttributes(_iCount); },
        [&](int i) {
            Msh_CAttribute* poAttribute = m_aoAttributes.m_fn_poGet(i);
            // The name is set before the value is read, so that reports from Read can show it. The
            // test for null keeps an unnamed chunk from being reported by SetName.
            if (_roLoad.szGetCurrentChunkDesc() != nullptr)
                poAttribute->SetName(_roLoad.szGetCurrentChunkDesc());
            poAttribute->Read(_roLoad, _bFlatForms);
        });
}

// Opens only the array, not a chunk around it. Items go out in the nested form alone, so what is
// written can be read back with or without _bFlatForms.
void Msh_CAttributeList::Write(Chk_CSave& _roSave) const
{
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumAttributes()));
    for (const auto& poAttribute : m_aoAttributes)
    {
        _roSave.vOpenChunk(MSH_ATTRIBUTE_CHUNK, poAttribute->GetName());
        poAttribute->Write(_roSave);
        _roSave.vCloseChunk(MSH_ATTRIBUTE_CHUNK);
    }
    _roSave.vCloseArray();
}

// Order matters: the same attributes in another order make the lists unequal.
bool Msh_CAttributeList::operator==(const Msh_CAttributeList& _roOther) const
{
    if (GetNumAttributes() != _roOther.GetNumAttributes())
        return false;
    for (int i = 0; i < GetNumAttributes(); ++i)
        if (!(*m_aoAttributes.m_fn_poGet(i) == *_roOther.m_aoAttributes.m_fn_poGet(i)))
            return false;
    return true;
}
