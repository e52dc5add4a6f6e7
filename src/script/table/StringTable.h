// VM_CStringTable: every text a compiled program needs at run time (string literals, source
// file paths, debug names), stored once and named by its index. The compiler adds texts; the
// compiled file keeps the table as two chunks; the interpreter and the natives only read it.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

class Chk_CLoad;
class Chk_CSave;
class VM_CParser;

// Chunk ids of the table inside the compiled file: the text bytes, then the offsets.
constexpr unsigned int VM_CHUNK_STRING_TEXT = 17;
constexpr unsigned int VM_CHUNK_STRING_OFFSETS = 18;

// Texts are stored one after another, each with its zero byte, and never move relative to the
// buffer's start; indices are handed out 0, 1, 2... and never change; no two texts are equal.
// A hash of every text finds an equal one in constant time, however many texts a program has.
class VM_CStringTable
{
public:
    explicit VM_CStringTable(VM_CParser* _poOwner = nullptr);

    // The index of an equal text when there is one, else of a new copy.
    std::int32_t AddString(const char* _szText);
    // The index of the first equal text, or -1.
    std::int32_t FindString(const char* _szText) const;
    // The text at _iIndex; an index out of range is reported and gives "". A text of 1024
    // characters or more is reported and returned all the same.
    const char* GetString(std::int32_t _iIndex) const;
    // Removes the last text (reported when the table is empty).
    void PopString();

    // Writes chunks 17 and 18 into the open chunk of _roSave.
    void Save(Chk_CSave& _roSave) const;
    // Reads chunks 17 and 18 from the open chunk of _roLoad, replacing the table. Damaged
    // chunks (offsets outside the texts, a text without its zero byte) are reported and leave
    // the table as it was; false then.
    bool Load(Chk_CLoad& _roLoad);

    VM_CParser* GetOwner() const { return m_poOwner; }
    std::int32_t GetNumStrings() const { return m_iNumStrings; }
    // Bytes of text in use, zero bytes included.
    std::int32_t GetUsedBytes() const { return m_iUsedBytes; }
    std::int32_t GetTextCapacity() const { return static_cast<std::int32_t>(m_acText.size()); }
    std::int32_t GetOffsetCapacity() const { return static_cast<std::int32_t>(m_aiOffsets.size()); }

private:
    // The text at an index in use, without checks.
    std::string_view m_fn_oText(std::int32_t _iIndex) const;

    VM_CParser* m_poOwner;
    std::int32_t m_iNumStrings = 0;
    // Sized to their capacities, zero beyond what is in use.
    std::vector<std::int32_t> m_aiOffsets;
    std::vector<char> m_acText;
    std::int32_t m_iUsedBytes = 0;
    // Text hash to the indices of the texts of that hash.
    std::unordered_multimap<std::size_t, std::int32_t> m_oIndex;
};
