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
    static Net_CStringPool& s_fn_roGet();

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

    const char* m_fn_szGetText(std::int32_t _iSlot) const;
    bool m_fn_bIsSlot(std::int32_t _iSlot) const;
    bool m_fn_bIsFree(std::int32_t _iSlot) const;
    std::int32_t m_fn_iGetNumSlots() const;
    std::int32_t m_fn_iGetNumFree() const;
    // The slot the next string will take from the free stack, or -1 when the stack is empty.
    std::int32_t m_fn_iGetNextFree() const;

private:
    Net_CStringPool() = default;

    std::vector<std::int32_t> m_aiFreeIndexes;
    std::deque<std::string> m_aszStrings;
    // One flag per slot: set while the slot is on the free stack.
    std::vector<bool> m_abFree;
};
