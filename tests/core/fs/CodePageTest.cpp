// Code-page conversions between Windows-1252 or UTF-8 and wide texts.
#include "core/fs/CodePage.h"

#include <gtest/gtest.h>

#include <string>

// Each row runs in both directions, once through the string-object calls and once through the
// null-terminated ones, so a row must survive the round trip without loss.
TEST(FsCodePage, ConvertsBothWaysThroughEachCodePage)
{
    struct SCase
    {
        int m_iCodePage;
        std::string m_strNarrow;
        std::wstring m_strWide;
    };
    // In Windows-1252 the euro sign is the single byte 0x80, while UTF-8 spends three bytes on it.
    // The 300-character row would show a result cut at a fixed length.
    const SCase aoCases[] = {
        {FS_CODEPAGE_ANSI, "\xE9t\xE9 \x80", L"\u00E9t\u00E9 \u20AC"},
        {FS_CODEPAGE_1252, "caf\xE9", L"caf\u00E9"},
        {FS_CODEPAGE_UTF8, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", L"\u00E9t\u00E9 \u20AC"},
        {FS_CODEPAGE_UTF8, "\xF0\x9F\x9A\xB2", L"\U0001F6B2"}, // beyond 16 bits: one wide character
        {FS_CODEPAGE_UTF8, std::string(300, 'x'), std::wstring(300, L'x')},
        {FS_CODEPAGE_UTF8, "", L""},
    };
    for (const SCase& roCase : aoCases)
    {
        const FS_CCodePage oCodePage(roCase.m_iCodePage);
        std::wstring strWide;
        oCodePage.m_fn_vToWideString(roCase.m_strNarrow, strWide);
        EXPECT_EQ(strWide, roCase.m_strWide) << roCase.m_iCodePage;
        std::string strNarrow;
        oCodePage.m_fn_vToNarrowString(roCase.m_strWide, strNarrow);
        EXPECT_EQ(strNarrow, roCase.m_strNarrow) << roCase.m_iCodePage;
        // strWide still holds the same text from the call before, so a call that appended instead
        // of replacing would fail here.
        oCodePage.m_fn_vToWide(roCase.m_strNarrow.c_str(), strWide);
        EXPECT_EQ(strWide, roCase.m_strWide);
        oCodePage.m_fn_vToNarrow(roCase.m_strWide.c_str(), strNarrow);
        EXPECT_EQ(strNarrow, roCase.m_strNarrow);
    }
}

TEST(FsCodePage, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    std::string strNarrow;
    FS_CCodePage(FS_CODEPAGE_ANSI).m_fn_vToNarrowString(L"a\u4E2Db", strNarrow);
    EXPECT_EQ(strNarrow, "a?b");
    std::wstring strWide;
    // The literal is split because a hex escape swallows all the hex digits after it: "\xFFb"
    // would be one escape. The byte 0xFF never occurs in UTF-8, and the 'b' after it must survive.
    FS_CCodePage(FS_CODEPAGE_UTF8)
        .m_fn_vToWideString("a\xFF"
                            "b",
                            strWide);
    EXPECT_EQ(strWide, L"a\uFFFDb");
}

TEST(FsCodePage, UnknownCodePagePrintsOneLineAndGivesNothing)
{
    const FS_CCodePage oCodePage(437);
    ::testing::internal::CaptureStdout();
    // Both outputs start filled, so finding them empty proves that the failed conversion cleared
    // them.
    std::wstring strWide = L"old";
    oCodePage.m_fn_vToWideString("abc", strWide);
    std::string strNarrow = "old";
    oCodePage.m_fn_vToNarrowString(L"abc", strNarrow);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Translation incorrect : ERROR_INVALID_PARAMETER\nTranslation incorrect : ERROR_INVALID_PARAMETER\n");
    EXPECT_TRUE(strWide.empty());
    EXPECT_TRUE(strNarrow.empty());
}
