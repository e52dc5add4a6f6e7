// The chunk payloads of mesh scene items, field by field: little-endian integers, floats, counted
// arrays and texts, written through Chk_CSave and read through Chk_CLoad. A mesh file is
// untrusted: every count it holds is checked against the bytes left in its chunk before anything
// is allocated for it, and a count that cannot be true counts an error on the reader, so that
// the file is refused.
#pragma once

#include "core/chunk/ChunkFormat.h"
#include "core/chunk/ChunkLoad.h"

#include <cstdint>
#include <string>

class Chk_CSave;

// The bytes of the smallest chunk (header and end tag): an array of item chunks of n entries
// needs at least n times this.
constexpr unsigned int MSH_MIN_CHUNK_BYTES = CHK_HEADER_SIZE + 4;
// The most bytes a stored text takes, its terminating zero included.
constexpr int MSH_MAX_TEXT = 1023;

void Msh_fnWriteInt(Chk_CSave& _roSave, std::int32_t _iValue);
void Msh_fnWriteFloats(Chk_CSave& _roSave, const float* _afValues, int _iCount);
// A chunk holding one int32, or _iCount floats, or nothing (with a description or none).
void Msh_fnWriteIntChunk(Chk_CSave& _roSave, unsigned int _uiId, std::int32_t _iValue);
void Msh_fnWriteFloatsChunk(Chk_CSave& _roSave, unsigned int _uiId, const float* _afValues, int _iCount);
void Msh_fnWriteEmptyChunk(Chk_CSave& _roSave, unsigned int _uiId, const char* _szDescription = nullptr);
// An array of the text's bytes with its terminating zero.
void Msh_fnWriteText(Chk_CSave& _roSave, const char* _szText);

// Values of the open chunk; 0 for what lies beyond it (the reader reports and counts it).
std::int32_t Msh_fnReadInt(Chk_CLoad& _roLoad);
float Msh_fnReadFloat(Chk_CLoad& _roLoad);
void Msh_fnReadFloats(Chk_CLoad& _roLoad, float* _afValues, int _iCount);

// Opens an array whose _iCount entries take at least _uiEntryBytes each in the open chunk. False,
// reported with _szWhat and counted as an error of the reader, when the count cannot be true
// (negative, or more than the chunk holds); *_piCount is then 0 and the array left unread.
bool Msh_fnOpenCountedArray(Chk_CLoad& _roLoad, unsigned int _uiEntryBytes, int* _piCount, const char* _szWhat);
// Counts one more error of the reader, with its report: a count or an index of the file that
// cannot be true makes the whole file refused.
void Msh_fnRefuse(Chk_CLoad& _roLoad, const char* _szCondition, const char* _szMessage);

// Reads an array of text bytes (the text ends at its first zero, or with the bytes). A text
// longer than MSH_MAX_TEXT is reported ("buffer too small") and skipped: false. A count beyond
// the chunk is refused as above: false.
bool Msh_fnReadText(Chk_CLoad& _roLoad, std::string* _pstrText);

// Opens each child chunk of the open chunk in turn and hands its id to _fnChild, which reads what
// it knows of it; closing skips the rest, so unknown children are skipped. Stops at the reader's
// first error.
template <class F>
void Msh_fnReadChildren(Chk_CLoad& _roLoad, F&& _fnChild)
{
    while (!_roLoad.m_fn_bIsEnd() && _roLoad.miErrorCount == 0)
    {
        _roLoad.vOpenChunk();
        if (_roLoad.miErrorCount != 0)
            return;
        _fnChild(_roLoad.uiGetCurrentChunkID());
        if (_roLoad.miErrorCount == 0)
            _roLoad.vCloseChunk();
    }
}

// Reads an array of chunks: _fnPrepare (count) makes room once the count is checked against the
// open chunk's bytes, then _fnEntry (index) reads each entry chunk, opened. Stops at the reader's
// first error.
template <class P, class F>
void Msh_fnReadChunkArray(Chk_CLoad& _roLoad, const char* _szWhat, P&& _fnPrepare, F&& _fnEntry)
{
    int iCount = 0;
    if (!Msh_fnOpenCountedArray(_roLoad, MSH_MIN_CHUNK_BYTES, &iCount, _szWhat))
        return;
    _fnPrepare(iCount);
    for (int i = 0; i < iCount; ++i)
    {
        _roLoad.vOpenChunk();
        if (_roLoad.miErrorCount != 0)
            return;
        _fnEntry(i);
        if (_roLoad.miErrorCount != 0)
            return;
        _roLoad.vCloseChunk();
    }
    _roLoad.vCloseArray();
}
