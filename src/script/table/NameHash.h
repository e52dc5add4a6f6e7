// The 32-bit name hash of the compiler's symbol and type tables, and the 256-bucket index
// over it that both tables keep beside their arrays of entries.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The hash of a name's bytes up to its terminator. It lives only in memory; the optimiser
// counts two names of equal hash as one dead symbol.
std::uint32_t VM_fnHashName(const char* _szName);

// Maps names to entry indices. Entries keep no copy of the name: a candidate is confirmed by
// comparing against the name its owner holds at that index.
class VM_CNameHash
{
public:
    static constexpr int s_iNumBuckets = 256;

    void m_fn_vInsert(const char* _szName, std::int32_t _iIndex);
    // The index of the first entry inserted under _szName whose name, as _fnNameOf gives it for
    // an index (null when the index is not in use), equals _szName; -1 when there is none.
    template <class TNameOf>
    std::int32_t m_fn_iFind(const char* _szName, TNameOf&& _fnNameOf) const;
    std::int32_t m_fn_iGetCount() const { return m_iCount; }

private:
    struct SEntry
    {
        std::int32_t m_iIndex;
        std::uint16_t m_usHighHash;
    };

    static bool s_fn_bSameName(const char* _szA, const char* _szB);

    std::array<std::vector<SEntry>, s_iNumBuckets> m_aoBuckets;
    std::int32_t m_iCount = 0;
};

template <class TNameOf>
std::int32_t VM_CNameHash::m_fn_iFind(const char* _szName, TNameOf&& _fnNameOf) const
{
    const std::uint32_t uiHash = VM_fnHashName(_szName);
    const auto usHigh = static_cast<std::uint16_t>(uiHash >> 16);
    for (const SEntry& roEntry : m_aoBuckets[uiHash & 0xFF])
    {
        if (roEntry.m_usHighHash != usHigh)
            continue;
        const char* szCandidate = _fnNameOf(roEntry.m_iIndex);
        if (szCandidate != nullptr && s_fn_bSameName(szCandidate, _szName))
            return roEntry.m_iIndex;
    }
    return -1;
}
