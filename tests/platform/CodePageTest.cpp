#include "platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, EveryByteSurvivesARoundTripThroughUtf8)
{
    std::string strAll;
    for (int i = 1; i < 256; ++i)
        strAll += static_cast<char>(i);
    EXPECT_EQ(Plat_fnUtf8ToCp1252(Plat_fnCp1252ToUtf8(strAll)), strAll);
}

TEST(CodePage, KnownCharacters)
{
    struct SCase { unsigned char m_ucByte; char32_t m_cCodePoint; };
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
    EXPECT_EQ(Plat_fnUtf8ToCp1252("\xE4\xB8\xAD"), "?");          // a CJK character
    EXPECT_EQ(Plat_fnUtf8ToCp1252("a\xC3"), "a?");                // cut sequence
    EXPECT_EQ(Plat_fnUtf8ToCp1252("\xC0\xAF"), "??");             // over-long '/'
    EXPECT_EQ(Plat_fnUtf8ToCp1252("\xED\xA0\x80"), "???");        // a surrogate
    EXPECT_EQ(Plat_fnUtf8ToCp1252("\xF0\x9F\x98\x80x"), "?x");    // outside the code page
}
