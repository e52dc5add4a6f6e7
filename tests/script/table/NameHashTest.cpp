#include "script/table/NameHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr std::uint32_t g_uiStartR = 0xDEADC0DEu;
constexpr std::uint32_t g_uiStartH = 0x7FED7FEDu;

} // namespace

TEST(NameHashTest, OneByteNamesUseTheFixedTableEntries)
{
    // A one-byte name c hashes to (r + h) xor T[c]: the table's first entries show through.
    EXPECT_EQ(VM_fnHashName("\x01"), (g_uiStartR + g_uiStartH) ^ 0x6045Cu);
    EXPECT_EQ(VM_fnHashName("\x02"), (g_uiStartR + g_uiStartH) ^ 0xAB4E2u);
    EXPECT_EQ(VM_fnHashName("\x03"), (g_uiStartR + g_uiStartH) ^ 0x409E4u);
    EXPECT_EQ(VM_fnHashName(""), g_uiStartR);
}

TEST(NameHashTest, HighBytesIndexUnsignedButAddSigned)
{
    // T[0x80] and T['a'] read from one-byte names, then the second step computed by hand.
    const std::uint32_t uiFirst = VM_fnHashName("\x80");
    const std::uint32_t uiT80 = uiFirst ^ (g_uiStartR + g_uiStartH);
    const std::uint32_t uiTa = VM_fnHashName("a") ^ (g_uiStartR + g_uiStartH);
    EXPECT_LT(uiT80, 1u << 20);

    const std::uint32_t uiR1 = (g_uiStartR + g_uiStartH) ^ uiT80;
    const std::uint32_t uiH1 = static_cast<std::uint32_t>(-128) + uiR1 + 33u * g_uiStartH + 3u;
    EXPECT_EQ(VM_fnHashName("\x80" "a"), (uiR1 + uiH1) ^ uiTa);
}

TEST(NameHashTest, IdentifiersSpreadOverTheBuckets)
{
    std::array<int, VM_CNameHash::s_iNumBuckets> aiBuckets{};
    constexpr int iNumNames = 25600;
    for (int i = 0; i < iNumNames; ++i)
        ++aiBuckets[VM_fnHashName(("m_iValue" + std::to_string(i)).c_str()) & 0xFF];
    const auto [itMin, itMax] = std::minmax_element(aiBuckets.begin(), aiBuckets.end());
    // 100 names per bucket on average.
    EXPECT_GT(*itMin, 50);
    EXPECT_LT(*itMax, 160);
}
