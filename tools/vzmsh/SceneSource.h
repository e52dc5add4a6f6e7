// The text source of a mesh scene file: the file's chunks one block each, opened by the keyword
// of the section, item or field they hold, their names as UTF-8 strings, and the payload as lines
// of whole numbers, floats, index triples and hex bytes, so that a file can be read, reviewed and
// kept under version control, and built back byte for byte. README.md beside this file
// describes the format.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Chk_CSave;

// One chunk of a source: its id, its name (absent or a text of Windows-1252 bytes) and its body,
// a sequence of payload bytes, child chunks and arrays of chunks.
struct SMshSourceChunk;

struct SMshSourcePiece
{
    enum EKind
    {
        eKind_Bytes,
        eKind_Chunk,
        eKind_Array,
        // A counted list of values that are not chunks: its count and its bytes.
        eKind_List,
        // A text stored as a list of its characters and a closing zero.
        eKind_Text,
    };
    EKind m_eKind = eKind_Bytes;
    std::vector<BYTE> m_acBytes;                                // eKind_Bytes, eKind_List, eKind_Text (no zero)
    std::uint32_t m_uiCount = 0;                                // eKind_List
    std::vector<std::unique_ptr<SMshSourceChunk>> m_apoChunks; // one for eKind_Chunk, the array's
};

struct SMshSourceChunk
{
    unsigned int m_uiId = 0;
    bool m_bHasName = false;
    std::string m_strName;
    std::vector<SMshSourcePiece> m_aoBody;
};

// The chunk tree of a plain chunk file's bytes; null, with the reason in *_pstrError, when the
// bytes are not one well-framed root chunk.
std::unique_ptr<SMshSourceChunk> Msh_fnParseChunkBytes(const std::vector<BYTE>& _acBytes, std::string* _pstrError);

// The source text of a chunk tree.
std::string Msh_fnWriteSource(const SMshSourceChunk& _roRoot);

// The chunk tree of a source text; null at the first fault, with "<label>:<line>:<column>: why"
// in *_pstrError.
std::unique_ptr<SMshSourceChunk> Msh_fnReadSource(std::string_view _oText, const std::string& _strLabel,
                                                  std::string* _pstrError);

// Writes the tree through an open chunk writer.
void Msh_fnSaveChunks(const SMshSourceChunk& _roRoot, Chk_CSave& _roSave);
