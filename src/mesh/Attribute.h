// Msh_CAttribute: a named, typed value (an int, a float or a text) of a scene, an animation or
// a curve, with an optional note that is kept and written back.
#pragma once

#include "mesh/MeshText.h"

#include <cstdint>
#include <string>

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

enum Msh_EAttributeType : std::int32_t
{
    Msh_EAttributeType_NULL = 0,
    Msh_EAttributeType_INT = 1,
    Msh_EAttributeType_FLOAT = 2,
    Msh_EAttributeType_STRING = 3,
};

// Item ids of attributes: the nested form, and the flat forms whose payload is the value.
constexpr unsigned int MSH_ATTRIBUTE_CHUNK = 228;
constexpr unsigned int MSH_ATTRIBUTE_STRING_CHUNK = 224;
constexpr unsigned int MSH_ATTRIBUTE_INT_CHUNK = 225;
constexpr unsigned int MSH_ATTRIBUTE_FLOAT_CHUNK = 226;
constexpr unsigned int MSH_ATTRIBUTE_NOTE_CHUNK = 227;

class Msh_CAttribute
{
public:
    explicit Msh_CAttribute(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    // Names an attribute that has no name yet; a null name or a second one is reported.
    void SetName(const char* _szName);
    const char* GetName() const { return m_oName.m_fn_szGet(); }
    Msh_EAttributeType GetType() const { return m_eAttributeType; }

    // Gives the attribute its one value and type; a second value is reported and dropped.
    void SetString(const char* _szValue);
    void SetInt(std::int32_t _iValue);
    void SetFloat(float _fValue);
    // The value of the type asked; reported, and "", 0 or 0.0, for another type.
    const char* GetString() const;
    std::int32_t GetInt() const;
    float GetFloat() const;

    // A null note changes nothing.
    void SetNote(const char* _szNote);
    const char* GetNote() const { return m_oNote.m_fn_szGet(); }

    // The other's name when this has none, and its value when this has none.
    void CopyFrom(const Msh_CAttribute& _roOther);

    // Reads the open item chunk: the nested form (228), or a flat form (224 to 226) when
    // _bFlatForms is set (readers that let the attribute name itself from the description).
    void Read(Chk_CLoad& _roLoad, bool _bFlatForms);
    // The payload of the nested form: the value's child, then the note.
    void Write(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CAttribute& _roOther) const;

private:
    // False, reported, when the attribute has a value already.
    bool m_fn_bCanSetValue();
    void m_fn_vReadNested(Chk_CLoad& _roLoad);

    Msh_CText m_oName;
    Msh_EAttributeType m_eAttributeType = Msh_EAttributeType_NULL;
    Msh_Scene* m_poScene;
    Msh_CText m_oNote;
    std::int32_t m_iValue = 0;
    float m_fValue = 0.0f;
    std::string m_strValue;
};
