/*
 * Covers the formatting helpers: the shared ring of buffers behind Basic_fnFormat, the string
 * variants that do not cut, the tokenizer and the literal-text conversion. A pointer from the ring
 * stays good only until sixteen further calls have been made, which the first test pins down.
 */
#include "core/basic/Format.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(Format, RingOfSixteenBuffers)
{
    const char* szFirst = Basic_fnFormat("%d", 1);
    std::set<const char*> oSeen{szFirst};
    for (int i = 2; i <= 16; ++i)
        oSeen.insert(Basic_fnFormat("%d", i));
    EXPECT_EQ(oSeen.size(), 16u);
    EXPECT_STREQ(szFirst, "1"); // still valid 15 calls later
    // Call 17 takes the first buffer again, so szFirst now reads "17".
    EXPECT_EQ(Basic_fnFormat("%d", 17), szFirst);
}

TEST(Format, LongTextsAreCutAt8191)
{
    const std::string strLong(10000, 'a');
    const char* szText = Basic_fnFormat("%s", strLong.c_str());
    EXPECT_EQ(std::string(szText), strLong.substr(0, 8191));

    std::string strOut;
    Basic_fnFormatToString(&strOut, "%s!", strLong.c_str());
    // The string variant has no such limit: all 10001 characters arrive.
    EXPECT_EQ(strOut, strLong + "!");
    EXPECT_EQ(Basic_fnFormatStd("%s-%d", "x", 5), "x-5");
}

TEST(Format, ConcurrentCallersGetDistinctBuffers)
{
    // Up to 16 callers at once each get a buffer of their own.
    constexpr int iThreads = 8;
    std::vector<const char*> oResults(iThreads);
    std::vector<std::thread> oThreads;
    // Each thread writes only its own element, so the results need no lock.
    for (int t = 0; t < iThreads; ++t)
        oThreads.emplace_back([t, &oResults] { oResults[t] = Basic_fnFormat("%d", t); });
    for (std::thread& roThread : oThreads)
        roThread.join();
    EXPECT_EQ(std::set<const char*>(oResults.begin(), oResults.end()).size(), size_t(iThreads));
    for (int t = 0; t < iThreads; ++t)
        EXPECT_EQ(std::string(oResults[t]), std::to_string(t));
}

TEST(Format, Tokenize)
{
    struct SCase { const char* m_szText; int m_iMax; int m_iCount; const char* m_szRest; };
    const SCase aoCases[] = {
        {"a b\tc", 8, 3, nullptr},
        {"  a   b  ", 8, 2, nullptr},
        {"a b c", 2, 2, "c"},
        {"", 4, 0, nullptr},
        {" \t ", 4, 0, nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        std::string strText = roCase.m_szText;
        char* apTokens[8] = {};
        // The count goes in as the maximum and comes out as the number found: "a b c" with 2 gives
        // two tokens and leaves "c" as the rest.
        int iCount = roCase.m_iMax;
        const char* szRest = Basic_fnTokenize(strText.data(), &iCount, apTokens);
        EXPECT_EQ(iCount, roCase.m_iCount) << roCase.m_szText;
        EXPECT_STREQ(szRest, roCase.m_szRest) << roCase.m_szText;
    }
}

TEST(Format, LiteralTextInterpretsOnlyDoublePercent)
{
    EXPECT_EQ(Basic_fnLiteralText("100%%"), "100%");
    EXPECT_EQ(Basic_fnLiteralText("%s %d %"), "%s %d %");
    // The first two signs become one and the third stands alone, so two remain.
    EXPECT_EQ(Basic_fnLiteralText("%%%"), "%%");
    EXPECT_EQ(Basic_fnLiteralText(nullptr), "");
}
