// Basic_CIndexSet: hands out small non-negative ids from a bit array and takes them back.
// Id i is bit i % 32 of word i / 32; a set bit means taken. The set always holds at least
// id count + 1 ids, in whole words.
#pragma once

#include <cstdint>

class Mem_CBlock;

class Basic_CIndexSet
{
public:
    // The block is kept but the words come from the C heap. A missing block and a number of
    // ids below 1 are reported; the latter then counts as 0 (one word).
    Basic_CIndexSet(Mem_CBlock* _poMemblock, int _iNumIndex);
    virtual ~Basic_CIndexSet();
    Basic_CIndexSet(const Basic_CIndexSet&) = delete;
    Basic_CIndexSet& operator=(const Basic_CIndexSet&) = delete;

    // Makes room for the id; the added words are free and the id count becomes the id.
    // An id that already fits changes nothing.
    void m_fn_vGrow(int _iIndex);
    // The lowest free id, growing by one word when every id is taken; the id is not marked.
    // -1 only when the heap cannot supply the words.
    int m_fn_iGetFreeIndex();
    void m_fn_vTakeIndex(int _iIndex);
    void m_fn_vReleaseIndex(int _iIndex);
    bool m_fn_bIsTaken(int _iIndex) const;

    Mem_CBlock* m_fn_poGetMemblock() const { return m_poMemblock; }
    int m_fn_iGetIdCount() const { return m_iNumIndex; }
    int m_fn_iGetNumWords() const { return (m_iNumIndex >> 5) + 1; }

private:
    // Grows to the id; false for a negative id or when the heap fails (both reported).
    bool m_fn_bMakeRoom(int _iIndex);

    Mem_CBlock* m_poMemblock;
    int m_iNumIndex;
    std::uint32_t* m_puiWords = nullptr;
};
