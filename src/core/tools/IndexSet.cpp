// The index set's bit words and its free-id search.
#include "core/tools/IndexSet.h"

#include "core/basic/Assert.h"

#include <cstdlib>
#include <cstring>

// Tracks taken ids in a heap array of 32-bit words that grows on demand. The word count is not
// stored but derived from the id count, so the two must change together with the array. Finding a
// free id does not reserve it: the caller must take it before asking again, or it gets the same
// id.
Basic_CIndexSet::Basic_CIndexSet(Mem_CBlock* _poMemblock, int _iNumIndex)
    : m_poMemblock(_poMemblock), m_iNumIndex(_iNumIndex)
{
    VZ_ASSERT(_poMemblock, "Bad parameters");
    VZ_ASSERT(_iNumIndex>0, "Bad parameters");
    // A negative count would make the word count (count >> 5) + 1 zero or negative.
    if (m_iNumIndex < 0)
        m_iNumIndex = 0;
    const std::size_t uiBytes = static_cast<std::size_t>(m_fn_iGetNumWords()) * sizeof(std::uint32_t);
    m_puiWords = static_cast<std::uint32_t*>(std::malloc(uiBytes));
    if (VZ_CHECK(m_puiWords != nullptr, "Out of memory for the index set"))
        std::memset(m_puiWords, 0, uiBytes);
    else
        m_iNumIndex = -32; // a count whose word count is 0: the next growth tries the heap again
}

Basic_CIndexSet::~Basic_CIndexSet()
{
    std::free(m_puiWords);
}

void Basic_CIndexSet::m_fn_vGrow(int _iIndex)
{
    m_fn_bMakeRoom(_iIndex);
}

bool Basic_CIndexSet::m_fn_bMakeRoom(int _iIndex)
{
    // Taken as unsigned, a negative id would ask for half a gigabyte of words.
    if (!VZ_CHECK(_iIndex >= 0, "Bad index for the index set"))
        return false;
    const int iCurrentWords = m_fn_iGetNumWords();
    const int iNeededWords = _iIndex / 32 + 1;
    if (iNeededWords <= iCurrentWords)
        return true;
    // The result goes into a separate pointer, so a failed growth leaves the old words and count
    // valid.
    auto* puiWords = static_cast<std::uint32_t*>(
        std::realloc(m_puiWords, static_cast<std::size_t>(iNeededWords) * sizeof(std::uint32_t)));
    if (!VZ_CHECK(puiWords != nullptr, "Out of memory for the index set"))
        return false;
    // The heap does not clear added memory, and stray set bits would read as taken ids.
    std::memset(puiWords + iCurrentWords, 0, static_cast<std::size_t>(iNeededWords - iCurrentWords) * sizeof(std::uint32_t));
    m_puiWords = puiWords;
    m_iNumIndex = _iIndex;
    return true;
}

int Basic_CIndexSet::m_fn_iGetFreeIndex()
{
    const int iNumWords = m_fn_iGetNumWords();
    for (int iWord = 0; iWord < iNumWords; ++iWord)
    {
        const std::uint32_t uiWord = m_puiWords[iWord];
        if (uiWord == 0xFFFFFFFFu)
            continue;
        int iBit = 0;
        // Ends within the word, since a full word was skipped above; 0x7 gives bit 3.
        while (uiWord & (1u << iBit))
            ++iBit;
        return iWord * 32 + iBit;
    }
    // Adding 32 to the count adds exactly one word: a count of 40 has 2 words, 72 has 3, and the
    // id returned is 64. From a count of -32 it yields one word and id 0.
    if (!m_fn_bMakeRoom(m_iNumIndex + 32))
        return -1;
    return iNumWords * 32;
}

void Basic_CIndexSet::m_fn_vTakeIndex(int _iIndex)
{
    // Taking an id twice sets the same bit, so a single release frees it.
    if (m_fn_bMakeRoom(_iIndex))
        m_puiWords[_iIndex / 32] |= 1u << (_iIndex % 32);
}

void Basic_CIndexSet::m_fn_vReleaseIndex(int _iIndex)
{
    if (m_fn_bMakeRoom(_iIndex))
        m_puiWords[_iIndex / 32] &= ~(1u << (_iIndex % 32));
}

bool Basic_CIndexSet::m_fn_bIsTaken(int _iIndex) const
{
    // Asking never grows the set; an id outside it counts as not taken.
    if (_iIndex < 0 || _iIndex / 32 >= m_fn_iGetNumWords())
        return false;
    return (m_puiWords[_iIndex / 32] >> (_iIndex % 32)) & 1u;
}
