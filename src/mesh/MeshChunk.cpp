// Field-by-field chunk payloads of mesh scene items.
#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "platform/Endian.h"

#include <cstring>
#include <vector>

// Turns integers, floats and texts into the bytes of an open chunk and back. Values pass through a
// byte buffer and the Plat_ helpers instead of being copied from memory as they lie. The chunk
// writers open a chunk, write one payload and close it under the same id. Readers count trouble in
// miErrorCount, which callers look at after a step. Msh_fnOpenCountedArray checks a count before
// memory is taken for it, and Msh_fnReadText relies on that.
void Msh_fnWriteInt(Chk_CSave& _roSave, std::int32_t _iValue)
{
    std::uint8_t acBytes[4];
    Plat_fnWriteI32(acBytes, _iValue);
    _roSave.vWrite(acBytes, 4);
}

void Msh_fnWriteFloats(Chk_CSave& _roSave, const float* _afValues, int _iCount)
{
    std::vector<std::uint8_t> vecBytes(static_cast<std::size_t>(_iCount) * 4);
    for (int i = 0; i < _iCount; ++i)
        Plat_fnWriteF32(&vecBytes[static_cast<std::size_t>(i) * 4], _afValues[i]);
    _roSave.vWrite(vecBytes.data(), static_cast<unsigned int>(vecBytes.size()));
}

void Msh_fnWriteIntChunk(Chk_CSave& _roSave, unsigned int _uiId, std::int32_t _iValue)
{
    _roSave.vOpenChunk(_uiId);
    Msh_fnWriteInt(_roSave, _iValue);
    _roSave.vCloseChunk(_uiId);
}

void Msh_fnWriteFloatsChunk(Chk_CSave& _roSave, unsigned int _uiId, const float* _afValues, int _iCount)
{
    _roSave.vOpenChunk(_uiId);
    Msh_fnWriteFloats(_roSave, _afValues, _iCount);
    _roSave.vCloseChunk(_uiId);
}

void Msh_fnWriteEmptyChunk(Chk_CSave& _roSave, unsigned int _uiId, const char* _szDescription)
{
    _roSave.vOpenChunk(_uiId, _szDescription);
    _roSave.vCloseChunk(_uiId);
}

void Msh_fnWriteText(Chk_CSave& _roSave, const char* _szText)
{
    // The terminating zero counts: "ab" is stored as 3 bytes, an empty text as 1.
    const unsigned int uiSize = static_cast<unsigned int>(std::strlen(_szText)) + 1;
    _roSave.vOpenArray(uiSize);
    _roSave.vWrite(_szText, uiSize);
    _roSave.vCloseArray();
}

std::int32_t Msh_fnReadInt(Chk_CLoad& _roLoad)
{
    std::uint8_t acBytes[4] = {};
    _roLoad.vRead(acBytes, 4);
    return Plat_fnReadI32(acBytes);
}

float Msh_fnReadFloat(Chk_CLoad& _roLoad)
{
    std::uint8_t acBytes[4] = {};
    _roLoad.vRead(acBytes, 4);
    return Plat_fnReadF32(acBytes);
}

void Msh_fnReadFloats(Chk_CLoad& _roLoad, float* _afValues, int _iCount)
{
    for (int i = 0; i < _iCount; ++i)
        _afValues[i] = Msh_fnReadFloat(_roLoad);
}

void Msh_fnRefuse(Chk_CLoad& _roLoad, const char* _szCondition, const char* _szMessage)
{
    VZ_REPORT(_szCondition, _szMessage);
    ++_roLoad.miErrorCount;
}

bool Msh_fnOpenCountedArray(Chk_CLoad& _roLoad, unsigned int _uiEntryBytes, int* _piCount, const char* _szWhat)
{
    *_piCount = 0;
    unsigned int uiCount = 0;
    // Compared with the value before the call, so an error counted earlier is not taken for a
    // failure of this array.
    const int iErrors = _roLoad.miErrorCount;
    _roLoad.vOpenArray(&uiCount);
    if (_roLoad.miErrorCount != iErrors)
        return false;
    // The entries and the array's end tag must lie in what is left of the chunk.
    const unsigned long long ullNeeded = static_cast<unsigned long long>(uiCount) * _uiEntryBytes + 4;
    // The product is made in 64 bits, as a 32-bit one could wrap to a small number. Ten entries of
    // 6 bytes need 64 bytes with the end tag. The first test keeps the count within an int.
    if (uiCount > 0x7FFFFFFFu || ullNeeded > _roLoad.m_fn_uiChunkLeft())
    {
        Msh_fnRefuse(_roLoad, "iCount*iEntrySize<=uiChunkLeft",
                     Basic_fnFormat("%s: %u entries of %u bytes do not fit the %u bytes left", _szWhat, uiCount,
                                    _uiEntryBytes, _roLoad.m_fn_uiChunkLeft()));
        return false;
    }
    *_piCount = static_cast<int>(uiCount);
    return true;
}

bool Msh_fnReadText(Chk_CLoad& _roLoad, std::string* _pstrText)
{
    int iLength = 0;
    if (!Msh_fnOpenCountedArray(_roLoad, 1, &iLength, "text"))
        return false;
    // No error is counted here, so reading of the file can go on; the array stays open, and
    // *_pstrText is unchanged.
    if (iLength > MSH_MAX_TEXT)
    {
        VZ_REPORT("iStringLength<1024", "buffer too small");
        return false;
    }
    // The extra zero ends the text even when the stored bytes hold none, so assign stops inside
    // the buffer.
    std::vector<char> vecText(static_cast<std::size_t>(iLength) + 1, '\0');
    _roLoad.vRead(vecText.data(), static_cast<unsigned int>(iLength));
    _roLoad.vCloseArray();
    _pstrText->assign(vecText.data());
    return true;
}
