// The program-wide pool that holds the text of every string argument: numbered slots, and a
// stack of the slots whose argument was released, reused last released, first reused.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Slots are never removed and never move (a deque keeps its elements in place as it grows),
// so a text pointer stays valid until its own slot's text changes. Main thread only.
class Net_CStringPool
{
public:
    // The one pool of the program. It is never destroyed, so arguments that live in static
    // objects can still give their slots back while the program exits.
    static Net_CStringPool& s_fn_roGet()
    {
        // Deliberately never freed: static messages and arguments release their slots during
        // the program's exit, in an order no destructor of ours could come after.
        static Net_CStringPool* const s_poPool = new Net_CStringPool;
        return *s_poPool;
    }

    // A slot holding a copy of _szText: the slot released last, else a new one at the end.
    std::int32_t m_fn_iTake(const char* _szText);
    // Replaces the text of a slot in use (its buffer is kept when the text fits).
    void m_fn_vReplace(std::int32_t _iSlot, const char* _szText);
    // Appends to the text of a slot in use, in place: building a text piece by piece costs
    // the pieces, not the whole text again each time. _szText may be any slot's text.
    void m_fn_vAppend(std::int32_t _iSlot, const char* _szText);
    // Gives a slot back. A slot that is already free, or no slot at all, is reported and
    // left alone, so two arguments can never end up sharing a slot.
    void m_fn_vRelease(std::int32_t _iSlot);

    // Inline: every string of the script machine goes through them.
    const char* m_fn_szGetText(std::int32_t _iSlot) const
    {
        return m_fn_bIsSlot(_iSlot) ? m_aszStrings[static_cast<std::size_t>(_iSlot)].c_str() : m_fn_szNoSlot();
    }
    bool m_fn_bIsSlot(std::int32_t _iSlot) const { return _iSlot >= 0 && _iSlot < m_iNumSlots; }
    bool m_fn_bIsFree(std::int32_t _iSlot) const
    {
        return m_fn_bIsSlot(_iSlot) && m_aucFree[static_cast<std::size_t>(_iSlot)] != 0;
    }
    std::int32_t m_fn_iGetNumSlots() const { return m_iNumSlots; }
    std::int32_t m_fn_iGetNumFree() const;
    // The slot the next string will take from the free stack, or -1 when the stack is empty.
    std::int32_t m_fn_iGetNextFree() const;

private:
    Net_CStringPool() = default;

    // The text of no slot, reported.
    static const char* m_fn_szNoSlot();

    std::vector<std::int32_t> m_aiFreeIndexes;
    std::deque<std::string> m_aszStrings;
    // The deque's size, which a deque computes.
    std::int32_t m_iNumSlots = 0;
    // One flag per slot: set while the slot is on the free stack.
    std::vector<std::uint8_t> m_aucFree;
};
