/*
 * Conversions between Windows-1252 bytes and UTF-8 are run in both directions, by whole strings
 * and by single characters. The lenient conversion replaces what it cannot hold with question
 * marks, while the exact one refuses and gives an offset, which then feeds the column count and
 * the text that explains the refusal.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(CodePage, EveryByteSurvivesARoundTripThroughUtf8)
{
    std::string strAll;
    // Starts at 1 because a zero byte is a case apart: the exact conversion below refuses U+0000.
    for (int i = 1; i < 256; ++i)
        strAll += static_cast<char>(i);
    EXPECT_EQ(Plat_fnUtf8ToCp1252(Plat_fnCp1252ToUtf8(strAll)), strAll);
}

TEST(CodePage, KnownCharacters)
{
    struct SCase { unsigned char m_ucByte; char32_t m_cCodePoint; };
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in Windows-1252. They map to the code
    // point of the same number, without which the round trip above would lose them.
    const SCase aoCases[] = {
        {'A', U'A'}, {0x80, 0x20AC}, {0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x8F}, {0x90, 0x90},
        {0x9D, 0x9D}, {0x9F, 0x178}, {0xE9, 0xE9}, {0xFF, 0xFF},
    };
    for (const SCase& roCase : aoCases)
    {
        EXPECT_EQ(Plat_fnCp1252ToUnicode(roCase.m_ucByte), roCase.m_cCodePoint) << int(roCase.m_ucByte);
        char cByte = 0;
        EXPECT_TRUE(Plat_fnUnicodeToCp1252(roCase.m_cCodePoint, &cByte));
        EXPECT_EQ(static_cast<unsigned char>(cByte), roCase.m_ucByte);
    }
    EXPECT_EQ(Plat_fnCp1252ToUtf8("\xE9t\xE9 \x80"), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
}

TEST(CodePage, UnmappableAndMalformedBecomeQuestionMarks)
{
    // A well-formed character costs one question mark whatever its length, so these three bytes
    // give one. Malformed input costs one for each byte, so the surrogate's three bytes give
    // three.
    EXPECT_EQ(Plat_fnUtf8ToCp1252("\xE4\xB8\xAD"), "?");          // a CJK character
    EXPECT_EQ(Plat_fnUtf8ToCp1252("a\xC3"), "a?");                // cut sequence
    EXPECT_EQ(Plat_fnUtf8ToCp1252("\xC0\xAF"), "??");             // over-long '/'
    EXPECT_EQ(Plat_fnUtf8ToCp1252("\xED\xA0\x80"), "???");        // a surrogate
    EXPECT_EQ(Plat_fnUtf8ToCp1252("\xF0\x9F\x98\x80x"), "?x");    // outside the code page
}

TEST(CodePage, ExactConversionRefusesWhatItCannotHoldAndSaysWhere)
{
    using namespace std::string_view_literals;
    struct SCase
    {
        std::string_view m_oText;
        bool m_bConverts;
        std::string_view m_oBytes; // when it converts
        // The offset counts bytes from 0 and the column counts characters from 1. Before the
        // refused character in "été 日" stand 6 bytes but 4 characters, hence offset 6 and column
        // 5.
        std::size_t m_uiOffset;    // when it does not
        std::size_t m_uiColumn;
    };
    const SCase aoCases[] = {
        {"\xC3\x8Ele-de-France"sv, true, "\xCEle-de-France"sv, 0, 0},
        {"\xC5\xBD"sv, true, "\x8E"sv, 0, 0}, // Z with caron
        {"\xE2\x82\xAC 5"sv, true, "\x80 5"sv, 0, 0},
        {""sv, true, ""sv, 0, 0},
        {"ab \xCE\xA9"sv, false, {}, 3, 4},                  // omega
        {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5"sv, false, {}, 6, 5}, // a CJK character after two accents
        {"x\xC3"sv, false, {}, 1, 2},                        // cut sequence
        {"\xEF\xBF\xBD"sv, false, {}, 0, 1},                 // U+FFFD itself
        {"a\0b"sv, false, {}, 1, 2},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_oText);
        std::string strOut;
        // No case expects 99, so a refusal that leaves the offset unwritten fails the check.
        std::size_t uiOffset = 99;
        EXPECT_EQ(Plat_fnUtf8ToCp1252Exact(roCase.m_oText, &strOut, &uiOffset), roCase.m_bConverts);
        if (roCase.m_bConverts)
        {
            EXPECT_EQ(strOut, roCase.m_oBytes);
        }
        else
        {
            EXPECT_EQ(uiOffset, roCase.m_uiOffset);
            EXPECT_EQ(Plat_fnUtf8Column(roCase.m_oText, uiOffset), roCase.m_uiColumn);
        }
    }
}

TEST(CodePage, ARefusalNamesTheCharacter)
{
    EXPECT_EQ(Plat_fnWhyNotCp1252("ab \xCE\xA9", 3), "'\xCE\xA9' (U+03A9) is not a Windows-1252 character");
    EXPECT_EQ(Plat_fnWhyNotCp1252("\xF0\x9F\x98\x80", 0), "'\xF0\x9F\x98\x80' (U+01F600) is not a Windows-1252 character");
    EXPECT_EQ(Plat_fnWhyNotCp1252("x\xC3", 1), "byte 0xC3 is not UTF-8");
    // The length is given because a view made from the bare literal would end at the zero byte and
    // be empty.
    EXPECT_EQ(Plat_fnWhyNotCp1252(std::string_view("\0", 1), 0), "U+0000 cannot be held in a text");
}
