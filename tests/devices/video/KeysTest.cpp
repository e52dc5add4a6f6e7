// The key table: virtual keys and scan codes of keyboard usages, both ways, and key names.
#include "devices/video/Keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

namespace {

// Checks the key table through its lookups by usage, by scan code and by virtual key, then the
// packed key-message value and the name lookup that reads a scan code back out of it. A scan code
// identifies a key only together with the extended flag, so the lookups and the uniqueness check
// use the two as a pair.
TEST(Keys, UsagesGiveTheOriginalVirtualKeysAndScanCodes)
{
    // Usages 40 and 88 share virtual key 13 and scan code 0x1C, so only the extended flag
    // separates them; the two Shifts differ by scan code instead.
    struct SCase { unsigned m_uiUsage; int m_iVirtualKey; unsigned m_uiScanCode; bool m_bExtended; };
    const SCase aoCases[] = {
        {80, 37, 0x4B, true},   // Left
        {82, 38, 0x48, true},   // Up
        {79, 39, 0x4D, true},   // Right
        {81, 40, 0x50, true},   // Down
        {44, 32, 0x39, false},  // Space
        {40, 13, 0x1C, false},  // Enter
        {88, 13, 0x1C, true},   // the keypad's Enter
        {4, 'A', 0x1E, false},
        {29, 'Z', 0x2C, false},
        {39, '0', 0x0B, false},
        {58, 0x70, 0x3B, false}, // F1
        {69, 0x7B, 0x58, false}, // F12
        {225, Plat_eVK_Shift, 0x2A, false},
        {229, Plat_eVK_Shift, 0x36, false},
        {228, Plat_eVK_Control, 0x1D, true},
        {98, Plat_eVK_Numpad0, 0x52, false},
    };
    for (const SCase& roCase : aoCases)
    {
        const Plat_SKey* poKey = Plat_fnFindKeyByUsage(roCase.m_uiUsage);
        // Stops the test on a missing entry, since the checks below dereference the pointer.
        ASSERT_NE(poKey, nullptr) << roCase.m_uiUsage;
        EXPECT_EQ(poKey->m_iVirtualKey, roCase.m_iVirtualKey) << roCase.m_uiUsage;
        EXPECT_EQ(poKey->m_uiScanCode, roCase.m_uiScanCode) << roCase.m_uiUsage;
        EXPECT_EQ(poKey->m_bExtended, roCase.m_bExtended) << roCase.m_uiUsage;
    }
    // Letters are consecutive from usage 4, so 4 + 25 = 29 must give 'Z'.
    for (unsigned uiLetter = 0; uiLetter < 26; ++uiLetter)
        EXPECT_EQ(Plat_fnFindKeyByUsage(4 + uiLetter)->m_iVirtualKey, int('A' + uiLetter));
    EXPECT_EQ(Plat_fnFindKeyByUsage(0), nullptr);
    EXPECT_EQ(Plat_fnFindKeyByUsage(300), nullptr);
}

TEST(Keys, EveryKeyHasItsOwnScanCodeAndAShortName)
{
    std::set<std::pair<unsigned, bool>> oCodes;
    for (unsigned uiUsage = 0; uiUsage < 256; ++uiUsage)
    {
        const Plat_SKey* poKey = Plat_fnFindKeyByUsage(uiUsage);
        if (poKey == nullptr)
            continue;
        // The insert reports false if an earlier usage already had this scan code and flag.
        EXPECT_TRUE(oCodes.emplace(poKey->m_uiScanCode, poKey->m_bExtended).second) << "usage " << uiUsage;
        EXPECT_EQ(Plat_fnFindKeyByScanCode(poKey->m_uiScanCode, poKey->m_bExtended), poKey) << "usage " << uiUsage;
        EXPECT_GT(std::strlen(poKey->m_szName), 0u);
        // 31 characters plus the terminator fill a 32-byte name buffer exactly.
        EXPECT_LE(std::strlen(poKey->m_szName), 31u) << poKey->m_szName;
    }
}

TEST(Keys, VirtualKeysAndScanCodesConvertBothWays)
{
    EXPECT_EQ(Plat_fnScanCodeFromVirtualKey(Plat_eVK_Escape), 0x01u);
    EXPECT_EQ(Plat_fnScanCodeFromVirtualKey(Plat_eVK_RShift), 0x36u);
    // The generic Shift resolves to the left key's scan code, 0x2A.
    EXPECT_EQ(Plat_fnScanCodeFromVirtualKey(Plat_eVK_Shift), 0x2Au);
    EXPECT_EQ(Plat_fnScanCodeFromVirtualKey(0xFF), 0u);
    EXPECT_EQ(Plat_fnVirtualKeyFromScanCode(0x4B, true), Plat_eVK_Left);
    // Without the flag, 0x4B is the keypad's 4 rather than Left.
    EXPECT_EQ(Plat_fnVirtualKeyFromScanCode(0x4B, false), Plat_eVK_Numpad0 + 4);
    EXPECT_EQ(Plat_fnVirtualKeyFromScanCode(0x7F, false), 0);
}

TEST(Keys, KeyMessagesCarryTheirBits)
{
    EXPECT_EQ(Plat_fnKeyLParam(1, 0x1C, false, false, false, false), 0x001C0001);
    // Repeat count 1 sits in the low word, 0x4B in bits 16 to 23, the extended flag in bit 24 and
    // the fifth argument in bit 30.
    EXPECT_EQ(Plat_fnKeyLParam(1, 0x4B, true, false, true, false), 0x414B0001);
    EXPECT_EQ(std::uint32_t(Plat_fnKeyLParam(1, 0x3E, false, true, true, true)), 0xE03E0001u);
}

TEST(Keys, NamesAreReadFromTheScanCodeAndFitTheBuffer)
{
    char szName[32];
    EXPECT_EQ(Plat_fnGetKeyNameText(Plat_fnKeyLParam(1, 0x1C, true, false, false, false), szName, sizeof szName), 9u);
    EXPECT_STREQ(szName, "Num Enter");
    char szShort[4];
    // Four bytes hold three characters and the terminator; the result counts only the characters.
    EXPECT_EQ(Plat_fnGetKeyNameText(Plat_fnKeyLParam(1, 0x39, false, false, false, false), szShort, sizeof szShort), 3u);
    EXPECT_STREQ(szShort, "Spa");
    EXPECT_EQ(Plat_fnGetKeyNameText(Plat_fnKeyLParam(1, 0x7F, false, false, false, false), szName, sizeof szName), 0u);
    EXPECT_STREQ(szName, "");
    EXPECT_EQ(Plat_fnGetKeyNameText(0, nullptr, 10), 0u);
}

} // namespace
