// Attributes and their two stored forms.
#include "mesh/Attribute.h"

#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"

#include <cstring>
#include <vector>

namespace {

// Gives the report texts an empty string for an unnamed attribute, so that no null reaches a %s.
const char* fnNameOf(const char* _szName)
{
    return _szName != nullptr ? _szName : "";
}

} // namespace

// A name is final: a second call keeps the first name, and that check comes before the one for
// null.
void Msh_CAttribute::SetName(const char* _szName)
{
    if (m_oName.m_fn_bIsSet())
    {
        VZ_REPORT("m_szName==NULL", Basic_fnFormat("attribute %s has already a name", m_oName.m_fn_szGet()));
        return;
    }
    if (_szName == nullptr)
    {
        VZ_REPORT("_szName!=NULL", "attribute name is null");
        return;
    }
    m_oName.m_fn_vSet(_szName);
}

// Every setter passes through here before it touches type or value, which makes the value
// write-once: SetInt(5) followed by SetFloat(2) leaves an INT of 5 and a report.
bool Msh_CAttribute::m_fn_bCanSetValue()
{
    if (m_eAttributeType == Msh_EAttributeType_NULL)
        return true;
    VZ_REPORT("m_eAttributeType==Msh_EAttributeType_NULL",
              Basic_fnFormat("attribute %s has already a type", fnNameOf(GetName())));
    return false;
}

// A null text is stored as an empty one and still makes the type STRING, so no other value can
// follow it.
void Msh_CAttribute::SetString(const char* _szValue)
{
    if (!m_fn_bCanSetValue())
        return;
    m_eAttributeType = Msh_EAttributeType_STRING;
    m_strValue = _szValue != nullptr ? _szValue : "";
}

void Msh_CAttribute::SetInt(std::int32_t _iValue)
{
    if (!m_fn_bCanSetValue())
        return;
    m_eAttributeType = Msh_EAttributeType_INT;
    m_iValue = _iValue;
}

void Msh_CAttribute::SetFloat(float _fValue)
{
    if (!m_fn_bCanSetValue())
        return;
    m_eAttributeType = Msh_EAttributeType_FLOAT;
    m_fValue = _fValue;
}

// The returned text belongs to the attribute, so copy it if it must outlive the attribute.
const char* Msh_CAttribute::GetString() const
{
    if (m_eAttributeType != Msh_EAttributeType_STRING)
    {
        VZ_REPORT("m_eAttributeType==Msh_EAttributeType_STRING",
                  Basic_fnFormat("attribute %s is not a string", fnNameOf(GetName())));
        return "";
    }
    return m_strValue.c_str();
}

// Nothing is converted between types: asking a FLOAT of 2.0 for its int gives 0 and a report. An
// attribute without a value is answered the same way.
std::int32_t Msh_CAttribute::GetInt() const
{
    if (m_eAttributeType != Msh_EAttributeType_INT)
    {
        VZ_REPORT("m_eAttributeType==Msh_EAttributeType_INT",
                  Basic_fnFormat("attribute %s is not an int", fnNameOf(GetName())));
        return 0;
    }
    return m_iValue;
}

float Msh_CAttribute::GetFloat() const
{
    if (m_eAttributeType != Msh_EAttributeType_FLOAT)
    {
        VZ_REPORT("m_eAttributeType==Msh_EAttributeType_FLOAT",
                  Basic_fnFormat("attribute %s is not a float", fnNameOf(GetName())));
        return 0.0f;
    }
    return m_fValue;
}

void Msh_CAttribute::SetNote(const char* _szNote)
{
    if (_szNote != nullptr)
        m_oNote.m_fn_vSet(_szNote);
}

// An existing name is kept silently, but an existing value is not tested here: the setter reports
// the second value and drops it. A source without a value leaves this one open for a later setter.
void Msh_CAttribute::CopyFrom(const Msh_CAttribute& _roOther)
{
    if (!m_oName.m_fn_bIsSet() && _roOther.GetName() != nullptr)
        SetName(_roOther.GetName());
    switch (_roOther.m_eAttributeType)
    {
    case Msh_EAttributeType_INT: SetInt(_roOther.m_iValue); break;
    case Msh_EAttributeType_FLOAT: SetFloat(_roOther.m_fValue); break;
    case Msh_EAttributeType_STRING: SetString(_roOther.m_strValue.c_str()); break;
    default: break;
    }
    // Passed on even when this attribute already has a note; a source without one changes nothing.
    SetNote(_roOther.GetNote());
}

// The attribute's name is not read here; the caller takes it from the chunk's description. A flat
// chunk met without _bFlatForms leaves the attribute without a value.
void Msh_CAttribute::Read(Chk_CLoad& _roLoad, bool _bFlatForms)
{
    const unsigned int uiId = _roLoad.uiGetCurrentChunkID();
    if (uiId == MSH_ATTRIBUTE_CHUNK)
    {
        m_fn_vReadNested(_roLoad);
        return;
    }
    if (!_bFlatForms)
        return;
    switch (uiId)
    {
    case MSH_ATTRIBUTE_STRING_CHUNK:
    {
        // The payload is a length followed by that many bytes. The sign is tested before the cast,
        // which would turn a negative length into a huge one. A length of 5 with 3 bytes left in
        // the chunk is refused.
        const std::int32_t iBuffer = Msh_fnReadInt(_roLoad);
        if (iBuffer < 0 || static_cast<unsigned int>(iBuffer) > _roLoad.m_fn_uiChunkLeft())
        {
            Msh_fnRefuse(_roLoad, "iBuffer<=uiChunkLeft",
                         Basic_fnFormat("attribute %s : string of %d bytes beyond its chunk", fnNameOf(GetName()),
                                        iBuffer));
            return;
        }
        // A text that is too long is only reported, not refused like a bad length, and the
        // attribute stays without a value. A length of exactly MSH_MAX_TEXT is still accepted.
        if (iBuffer > MSH_MAX_TEXT)
        {
            VZ_REPORT("iBuffer<1024", Basic_fnFormat("attribute %s : string value too long", fnNameOf(GetName())));
            return;
        }
        // No terminating zero is required: the text ends at the bytes' end or at a zero.
        std::vector<char> vecText(static_cast<std::size_t>(iBuffer) + 1, '\0');
        _roLoad.vRead(vecText.data(), static_cast<unsigned int>(iBuffer));
        SetString(vecText.data());
        break;
    }
    case MSH_ATTRIBUTE_INT_CHUNK: SetInt(Msh_fnReadInt(_roLoad)); break;
    case MSH_ATTRIBUTE_FLOAT_CHUNK: SetFloat(Msh_fnReadFloat(_roLoad)); break;
    default: break;
    }
}

// In this form the text and the note are the descriptions of their chunks, while int and float are
// payloads. If several value children are present, the first one accepted counts and the setters
// report the others.
void Msh_CAttribute::m_fn_vReadNested(Chk_CLoad& _roLoad)
{
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        const char* szDescription = _roLoad.szGetCurrentChunkDesc();
        switch (_uiId)
        {
        case MSH_ATTRIBUTE_STRING_CHUNK:
            // The null test guards strlen; a chunk without description goes on to SetString and
            // becomes an empty text.
            if (szDescription != nullptr && std::strlen(szDescription) > MSH_MAX_TEXT)
                VZ_REPORT("iBuffer<1024", Basic_fnFormat("attribute %s : string value too long", fnNameOf(GetName())));
            else
                SetString(szDescription);
            break;
        case MSH_ATTRIBUTE_INT_CHUNK: SetInt(Msh_fnReadInt(_roLoad)); break;
        case MSH_ATTRIBUTE_FLOAT_CHUNK: SetFloat(Msh_fnReadFloat(_roLoad)); break;
        case MSH_ATTRIBUTE_NOTE_CHUNK: SetNote(szDescription); break;
        default: break;
        }
    });
}

// Writes what m_fn_vReadNested reads, so text and note go into descriptions of empty chunks. An
// attribute without a value gets no value child and reads back as NULL type. The name is left to
// the caller, which puts it on the enclosing chunk.
void Msh_CAttribute::Write(Chk_CSave& _roSave) const
{
    switch (m_eAttributeType)
    {
    case Msh_EAttributeType_STRING: Msh_fnWriteEmptyChunk(_roSave, MSH_ATTRIBUTE_STRING_CHUNK, m_strValue.c_str()); break;
    case Msh_EAttributeType_INT: Msh_fnWriteIntChunk(_roSave, MSH_ATTRIBUTE_INT_CHUNK, m_iValue); break;
    case Msh_EAttributeType_FLOAT: Msh_fnWriteFloatsChunk(_roSave, MSH_ATTRIBUTE_FLOAT_CHUNK, &m_fValue, 1); break;
    default: break;
    }
    if (m_oNote.m_fn_bIsSet())
        Msh_fnWriteEmptyChunk(_roSave, MSH_ATTRIBUTE_NOTE_CHUNK, m_oNote.m_fn_szGet());
}

// All three value fields can be compared whatever the type, because the setters fill only the
// field of the chosen type and the others keep their defaults. The note counts too; the scene does
// not.
bool Msh_CAttribute::operator==(const Msh_CAttribute& _roOther) const
{
    return m_oName == _roOther.m_oName && m_eAttributeType == _roOther.m_eAttributeType && m_oNote == _roOther.m_oNote &&
           m_iValue == _roOther.m_iValue && m_fValue == _roOther.m_fValue && m_strValue == _roOther.m_strValue;
}
