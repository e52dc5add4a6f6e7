// The text source of a mesh scene file: the file's chunks one block each, opened by the keyword
// of the section, item or field they hold, their names as UTF-8 strings, and every field's
// values written and read by the type the mesh library reads them as (whole numbers, floats,
// bytes, records of a list one a row, hex bytes for stores), so that a file can be read,
// reviewed and kept under version control, and built back byte for byte. README.md beside this
// file describes the format.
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

// Where a source holds something: its line and column (characters, as an editor counts them),
// both from 1; 0 for what was read from bytes.
struct SMshSourcePlace
{
    int m_iLine = 0;
    int m_iColumn = 0;
};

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
    // Read from a source: where the array, list or text opens, and where each value of the
    // payload or the list stands, in their order (a byte of a hex line is no value of its own).
    SMshSourcePlace m_oPlace;
    std::vector<SMshSourcePlace> m_aoPlaces;
};

struct SMshSourceChunk
{
    unsigned int m_uiId = 0;
    bool m_bHasName = false;
    std::string m_strName;
    std::vector<SMshSourcePiece> m_aoBody;
    // Read from bytes: the chunk's size in the file, framing included.
    std::size_t m_uiBytes = 0;
    // Read from a source: where its keyword and its "end" stand.
    SMshSourcePlace m_oPlace;
    SMshSourcePlace m_oEnd;
};

// The chunk tree of a plain chunk file's bytes; null, with the reason in *_pstrError, when the
// bytes are not one well-framed root chunk.
std::unique_ptr<SMshSourceChunk> Msh_fnParseChunkBytes(const std::vector<BYTE>& _acBytes, std::string* _pstrError);

// The chunk tree of the body of a chunk of id _uiId (the bytes between its header and its end
// tag); null, with the reason in *_pstrError, when they are not chunks, arrays and payload in the
// writer's form.
std::unique_ptr<SMshSourceChunk> Msh_fnParseChunkBody(unsigned int _uiId, const std::vector<BYTE>& _acBody,
                                                      std::string* _pstrError);

// The source text of a scene's chunk tree: every field written by the type the mesh library reads
// it as. A payload that does not fit its field is written as hex lines, which the reader refuses.
std::string Msh_fnWriteSource(const SMshSourceChunk& _roRoot);

// The chunks of the tree the mesh library skips (a chunk no keyword names where it stands), one
// line each: its path from the root, its id and its size in bytes.
std::vector<std::string> Msh_fnSkippedChunks(const SMshSourceChunk& _roRoot);

// The chunk tree of a source text; null at the first fault, with "<label>:<line>:<column>: why"
// in *_pstrError: a fault of the text (a keyword, a number, a value of the wrong type for its
// field) or of the scene it describes (a count that disagrees with what it counts, an index
// beyond what it names).
std::unique_ptr<SMshSourceChunk> Msh_fnReadSource(std::string_view _oText, const std::string& _strLabel,
                                                  std::string* _pstrError);

// Writes the tree through an open chunk writer.
void Msh_fnSaveChunks(const SMshSourceChunk& _roRoot, Chk_CSave& _roSave);
