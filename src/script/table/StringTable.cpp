// The compiled program's table of texts: growth, lookup and its two chunks in the compiled file.
#include "script/table/StringTable.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// Stores texts back to back in one zero-terminated byte buffer, with a vector of start offsets and
// a hash multimap from text to index. AddString looks for an equal text first and appends only
// when there is none, so both vectors grow on demand and the multimap has to follow each append
// and pop. Save writes just the parts in use. Load reads into local vectors, checks them, and only
// then replaces the table and rebuilds the multimap, which is not stored.
constexpr std::int32_t g_iMinTextCapacity = 512;
// The first text added to an empty table takes the offsets from 0 to 256 entries; after that they
// double to 512, 1024 and so on.
constexpr std::int32_t g_iMinOffsetCapacity = 256;
// A stored table beyond these sizes is no table the compiler could have written.
constexpr unsigned int g_uiMaxStoredBytes = 64u * 1024u * 1024u;

// Hash values stay in memory: Load computes them anew from the texts, so the compiled file does
// not depend on what std::hash yields in a given build.
std::size_t fnHash(std::string_view _oText) { return std::hash<std::string_view>()(_oText); }

} // namespace

// The view's length comes from the text's zero byte. It points into m_acText, so it must not be
// kept across a call that resizes or replaces the buffer.
std::string_view VM_CStringTable::m_fn_oText(std::int32_t _iIndex) const
{
    return &m_acText[static_cast<std::size_t>(m_aiOffsets[static_cast<std::size_t>(_iIndex)])];
}

VM_CStringTable::VM_CStringTable(VM_CParser* _poOwner) : m_poOwner(_poOwner)
{
}

std::int32_t VM_CStringTable::FindString(const char* _szText) const
{
    // A null text is looked up as the empty text, as AddString stores it.
    const std::string_view oText = _szText ? _szText : "";
    std::int32_t iFound = -1;
    const auto [itFirst, itEnd] = m_oIndex.equal_range(fnHash(oText));
    // Different texts can share a hash, so the characters are compared too. The multimap does not
    // order entries of one hash by index, hence the test for a lower index; it matters when a
    // loaded table holds equal texts, which Load does not rule out.
    for (auto it = itFirst; it != itEnd; ++it)
        if ((iFound < 0 || it->second < iFound) && oText == m_fn_oText(it->second))
            iFound = it->second;
    return iFound;
}

std::int32_t VM_CStringTable::AddString(const char* _szText)
{
    const char* szText = _szText ? _szText : "";
    const std::int32_t iFound = FindString(szText);
    if (iFound >= 0)
        return iFound;

    const auto iLength = static_cast<std::int32_t>(std::strlen(szText) + 1);
    const std::int32_t iTextCapacity = GetTextCapacity();
    // The zero byte is counted in iLength. With 510 of 512 bytes in use, adding "abc" needs 4: 514
    // >= 512, so the buffer grows to max(516, 1024, 512) = 1024. A freshly loaded table has no
    // spare room and grows on its first new text.
    if (m_iUsedBytes + iLength >= iTextCapacity)
    {
        // This only reports; the text is stored all the same.
        if (iLength > m_iUsedBytes && iLength > g_iMinTextCapacity)
        {
            Log_fnWriteLine("%s string is too long (%d)", szText, iLength);
            VZ_REPORT("0", "BUG BUG BUG !!!");
        }
        const std::int32_t iNewCapacity = std::max({iTextCapacity + iLength, 2 * iTextCapacity, g_iMinTextCapacity});
        m_acText.resize(static_cast<std::size_t>(iNewCapacity), 0);
    }
    if (m_iNumStrings >= GetOffsetCapacity())
        m_aiOffsets.resize(static_cast<std::size_t>(std::max(2 * GetOffsetCapacity(), g_iMinOffsetCapacity)), 0);

    std::memcpy(&m_acText[static_cast<std::size_t>(m_iUsedBytes)], szText, static_cast<std::size_t>(iLength));
    m_aiOffsets[static_cast<std::size_t>(m_iNumStrings)] = m_iUsedBytes;
    m_iUsedBytes += iLength;
    // The entry must carry the index before it is incremented, which is also the index returned.
    m_oIndex.emplace(fnHash(szText), m_iNumStrings);
    return m_iNumStrings++;
}

const char* VM_CStringTable::GetString(std::int32_t _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= m_iNumStrings)
    {
        VZ_REPORT("_iIndex<m_iNumStrings", Basic_fnFormat("string %d out of range %d", _iIndex, m_iNumStrings));
        return "";
    }
    // The caller gets a pointer into the buffer, not a copy; a later AddString that grows the
    // buffer can leave it dangling.
    const char* szString = &m_acText[static_cast<std::size_t>(m_aiOffsets[static_cast<std::size_t>(_iIndex)])];
    if (std::strlen(szString) >= 1024)
        VZ_REPORT("strlen(szString)<1024", "string too long ?");
    return szString;
}

void VM_CStringTable::PopString()
{
    if (!VZ_CHECK(m_iNumStrings>0, "cannot pop string"))
        return;
    // From here on m_iNumStrings is the index of the text being removed. Its multimap entry has to
    // go first, because finding it needs the hash of bytes that are zeroed below.
    --m_iNumStrings;
    const auto [itFirst, itEnd] = m_oIndex.equal_range(fnHash(m_fn_oText(m_iNumStrings)));
    for (auto it = itFirst; it != itEnd; ++it)
        if (it->second == m_iNumStrings)
        {
            // Matching by index spares other texts with the same hash. The erase invalidates the
            // iterator, so the loop must stop here.
            m_oIndex.erase(it);
            break;
        }
    const auto uiOffset = static_cast<std::size_t>(m_aiOffsets[static_cast<std::size_t>(m_iNumStrings)]);
    // For "a" and "bc" the offsets are 0 and 2 with 5 bytes in use; popping "bc" clears 3 bytes
    // from offset 2 and leaves 2 in use.
    const std::size_t uiLength = std::strlen(&m_acText[uiOffset]) + 1;
    // Bytes beyond the part in use stay zero.
    std::fill_n(m_acText.begin() + static_cast<std::ptrdiff_t>(uiOffset), uiLength, 0);
    m_aiOffsets[static_cast<std::size_t>(m_iNumStrings)] = 0;
    m_iUsedBytes -= static_cast<std::int32_t>(uiLength);
}

void VM_CStringTable::Save(Chk_CSave& _roSave) const
{
    _roSave.vOpenChunk(VM_CHUNK_STRING_TEXT);
    _roSave.vOpenArray(static_cast<unsigned int>(m_iUsedBytes));
    _roSave.vWrite(m_acText.data(), static_cast<unsigned int>(m_iUsedBytes));
    _roSave.vCloseArray();
    _roSave.vCloseChunk(VM_CHUNK_STRING_TEXT);

    std::vector<std::uint8_t> aucOffsets(static_cast<std::size_t>(m_iNumStrings) * 4);
    // Offsets go through Plat_fnWriteI32 at 4 bytes each rather than as raw memory; Load reads
    // them back with the matching Plat_fnReadI32.
    for (std::int32_t i = 0; i < m_iNumStrings; ++i)
        Plat_fnWriteI32(&aucOffsets[static_cast<std::size_t>(i) * 4], m_aiOffsets[static_cast<std::size_t>(i)]);
    _roSave.vOpenChunk(VM_CHUNK_STRING_OFFSETS);
    _roSave.vOpenArray(static_cast<unsigned int>(m_iNumStrings));
    _roSave.vWrite(aucOffsets.data(), static_cast<unsigned int>(aucOffsets.size()));
    _roSave.vCloseArray();
    _roSave.vCloseChunk(VM_CHUNK_STRING_OFFSETS);
}

bool VM_CStringTable::Load(Chk_CLoad& _roLoad)
{
    std::vector<char> acText;
    std::vector<std::int32_t> aiOffsets;
    bool bSizesOk = true;
    // Chunks are told apart by id, so their order does not matter, and other ids are closed
    // unread. If neither chunk turns up and no error occurs, the result is a valid empty table.
    while (!_roLoad.m_fn_bIsEnd() && _roLoad.miErrorCount == 0)
    {
        _roLoad.vOpenChunk();
        const unsigned int uiId = _roLoad.uiGetCurrentChunkID();
        if (uiId == VM_CHUNK_STRING_TEXT || uiId == VM_CHUNK_STRING_OFFSETS)
        {
            unsigned int uiCount = 0;
            _roLoad.vOpenArray(&uiCount);
            const unsigned int uiBytes = uiId == VM_CHUNK_STRING_TEXT ? uiCount : uiCount * 4u;
            // Both values are tested because the multiplication can wrap: a count of 1073741825
            // gives uiBytes = 4, which would pass alone. Nothing is allocated before this test.
            if (uiCount > g_uiMaxStoredBytes || uiBytes > g_uiMaxStoredBytes)
            {
                bSizesOk = false;
            }
            else if (uiId == VM_CHUNK_STRING_TEXT)
            {
                acText.assign(uiCount, 0);
                _roLoad.vRead(acText.data(), uiCount);
                _roLoad.vCloseArray();
            }
            else
            {
                std::vector<std::uint8_t> aucOffsets(uiBytes, 0);
                _roLoad.vRead(aucOffsets.data(), uiBytes);
                _roLoad.vCloseArray();
                aiOffsets.resize(uiCount);
                for (unsigned int i = 0; i < uiCount; ++i)
                    aiOffsets[i] = Plat_fnReadI32(&aucOffsets[static_cast<std::size_t>(i) * 4]);
            }
        }
        _roLoad.vCloseChunk();
    }

    // Every offset must start a text inside the bytes, and the last text must end there.
    bool bValid = bSizesOk && _roLoad.miErrorCount == 0 && (acText.empty() || acText.back() == 0);
    for (std::size_t i = 0; bValid && i < aiOffsets.size(); ++i)
    {
        const std::int32_t iOffset = aiOffsets[i];
        // With the bytes "ab", 0, "c", 0 the offsets 0 and 3 pass; 1 fails because 'a' precedes
        // it, and 5 lies outside. The sign is tested before the cast to an unsigned size.
        bValid = iOffset >= 0 && static_cast<std::size_t>(iOffset) < acText.size() &&
                 (iOffset == 0 || acText[static_cast<std::size_t>(iOffset) - 1] == 0);
    }
    if (!VZ_CHECK(bValid, "damaged string table: it is not loaded"))
        return false;

    // Both counts are taken before the moves, which empty the local vectors.
    m_iNumStrings = static_cast<std::int32_t>(aiOffsets.size());
    m_iUsedBytes = static_cast<std::int32_t>(acText.size());
    m_aiOffsets = std::move(aiOffsets);
    m_acText = std::move(acText);
    m_oIndex.clear();
    // m_fn_oText reads the members, so the index can be rebuilt only once the offsets and texts
    // are in place.
    for (std::int32_t i = 0; i < m_iNumStrings; ++i)
        m_oIndex.emplace(fnHash(m_fn_oText(i)), i);
    return true;
}
