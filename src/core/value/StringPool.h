// The program-wide pool that holds the text of every string argument: numbered slots, and a
// stack of the slots whose argument was released, reused last released, first reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// Slots are never removed and never move (they are made in blocks that stay where they are),
// so a text pointer stays valid until its own slot's text changes. Main thread only.
//
// A slot's text never holds a zero byte, so its C text and its length always agree: the texts
// handed to the pool hold none (Net_CArgument cuts a text at its first zero byte).
//
// A slot keeps its buffer when it is released: the texts of a script come and go by the
// thousand, and a slot taken again for a text that fits only has the bytes copied into it.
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

    // A slot holding a copy of _oText: the slot released last, else a new one at the end.
    // _oText may be any slot's text or part of it.
    std::int32_t m_fn_iTake(std::string_view _oText)
    {
        if (m_aiFreeIndexes.empty())
            return m_fn_iTakeNew(_oText);
        const std::int32_t iSlot = m_aiFreeIndexes.back();
        m_aiFreeIndexes.pop_back();
        m_aucFree[static_cast<std::size_t>(iSlot)] = 0;
        s_fn_vAssign(m_fn_roSlot(iSlot), _oText);
        return iSlot;
    }
    // Replaces the text of a slot in use (its buffer is kept when the text fits). _oText may
    // be any slot's text or part of it, the slot's own included.
    void m_fn_vReplace(std::int32_t _iSlot, std::string_view _oText);
    // Appends to the text of a slot in use, in place: building a text piece by piece costs
    // the pieces, not the whole text again each time. _oText may be any slot's text.
    void m_fn_vAppend(std::int32_t _iSlot, std::string_view _oText);
    // Gives a slot back. A slot that is already free, or no slot at all, is reported and
    // left alone, so two arguments can never end up sharing a slot.
    void m_fn_vRelease(std::int32_t _iSlot)
    {
        if (m_fn_bIsSlot(_iSlot) && m_aucFree[static_cast<std::size_t>(_iSlot)] == 0)
        {
            m_aucFree[static_cast<std::size_t>(_iSlot)] = 1;
            m_aiFreeIndexes.push_back(_iSlot);
            return;
        }
        m_fn_vRefuseRelease(_iSlot);
    }

    // Inline: every string of the script machine goes through them.
    const char* m_fn_szGetText(std::int32_t _iSlot) const
    {
        return m_fn_bIsSlot(_iSlot) ? m_fn_roSlot(_iSlot).m_pcText : m_fn_szNoSlot();
    }
    // The same text with its length, which the pool knows: no scan for its end.
    std::string_view m_fn_oGetText(std::int32_t _iSlot) const
    {
        if (!m_fn_bIsSlot(_iSlot))
            return m_fn_szNoSlot();
        const SSlot& roSlot = m_fn_roSlot(_iSlot);
        return std::string_view(roSlot.m_pcText, roSlot.m_uiSize);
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
    // The text of a slot, ending with a zero byte: in the slot itself while it is short, else
    // in a buffer of its own that only ever grows.
    struct SSlot
    {
        SSlot() : m_pcText(m_acShort) {}
        ~SSlot();
        SSlot(const SSlot&) = delete;
        SSlot& operator=(const SSlot&) = delete;

        char* m_pcText;
        std::size_t m_uiSize = 0;
        // The longest text the buffer holds, its zero byte not counted.
        std::size_t m_uiCapacity = sizeof m_acShort - 1;
        char m_acShort[16] = {};
    };

    // Slots are made SLOTS_PER_BLOCK at a time.
    static constexpr int SLOT_BLOCK_BITS = 8;
    static constexpr std::int32_t SLOTS_PER_BLOCK = 1 << SLOT_BLOCK_BITS;

    Net_CStringPool() = default;

    SSlot& m_fn_roSlot(std::int32_t _iSlot) const
    {
        return m_apoBlocks[static_cast<std::size_t>(_iSlot >> SLOT_BLOCK_BITS)][_iSlot & (SLOTS_PER_BLOCK - 1)];
    }

    // Sets the text of a slot; it may lie in the slot's own text.
    static void s_fn_vAssign(SSlot& _roSlot, std::string_view _oText)
    {
        if (_oText.size() > _roSlot.m_uiCapacity)
        {
            s_fn_vAssignGrown(_roSlot, _oText);
            return;
        }
        // A part of the slot's own text may overlap it.
        if (!_oText.empty())
            std::memmove(_roSlot.m_pcText, _oText.data(), _oText.size());
        _roSlot.m_uiSize = _oText.size();
        _roSlot.m_pcText[_oText.size()] = '\0';
    }
    // s_fn_vAssign of a text longer than the slot's buffer.
    static void s_fn_vAssignGrown(SSlot& _roSlot, std::string_view _oText);
    // m_fn_iTake without a free slot: a new one at the end.
    std::int32_t m_fn_iTakeNew(std::string_view _oText);
    // The text of no slot, reported.
    static const char* m_fn_szNoSlot();
    // Reports a release of no slot or of a free one.
    void m_fn_vRefuseRelease(std::int32_t _iSlot) const;

    std::vector<std::int32_t> m_aiFreeIndexes;
    std::vector<std::unique_ptr<SSlot[]>> m_apoBlocks;
    // The slots in use or free; those after them in the last block are not yet handed out.
    std::int32_t m_iNumSlots = 0;
    // One flag per slot: set while the slot is on the free stack.
    std::vector<std::uint8_t> m_aucFree;
};
