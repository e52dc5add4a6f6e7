/*
 * Pins the string helpers for case, comparison, search, directories, replacement, trimming and
 * splitting. Case handling works on bytes and covers ASCII letters only. Helpers that edit in
 * place take a pointer to the text, and the replacing and removing ones return how many changes
 * they made; the others return a new value.
 */
#include "core/tools/StringFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(StringFunctionsTest, CaseChangesTouchOnlyAsciiLetters)
{
    // A hex escape runs on through every following hex digit. It ends here because z is not one; a
    // letter from a to f in its place would change the byte.
    char szText[] = "Ab\xC9z-9";
    Basic_fnStrUpper(szText);
    EXPECT_STREQ(szText, "AB\xC9Z-9");
    Basic_fnStrLower(szText);
    EXPECT_STREQ(szText, "ab\xC9z-9");
    // Null has no result to compare: the call passes by returning.
    Basic_fnStrLower(nullptr);

    std::string strText = "MiXeD \xC0";
    Basic_fnToLower(&strText);
    EXPECT_EQ(strText, "mixed \xC0");
    EXPECT_EQ(Basic_fnToUpperCopy(strText), "MIXED \xC0");
    EXPECT_EQ(Basic_fnToLowerCopy("ABC"), "abc");
    Basic_fnToLower(nullptr);
}

TEST(StringFunctionsTest, LessNoCaseSortsFileNames)
{
    std::vector<std::string> astrNames = {"beta.txt", "Alpha.txt", "\xE9t\xE9", "alpha2", "Zed"};
    // '.' sorts before '2', so Alpha.txt precedes alpha2 once case is ignored.
    std::sort(astrNames.begin(), astrNames.end(), Basic_fnLessNoCase);
    // Bytes above 127 compare unsigned, after every ASCII letter.
    EXPECT_EQ(astrNames, (std::vector<std::string>{"Alpha.txt", "alpha2", "beta.txt", "Zed", "\xE9t\xE9"}));
    // Texts that differ only in case are less in neither direction. std::sort needs this strict
    // ordering; answering true both ways would be undefined behaviour.
    EXPECT_FALSE(Basic_fnLessNoCase("ABC", "abc"));
    EXPECT_FALSE(Basic_fnLessNoCase("abc", "ABC"));
}

TEST(StringFunctionsTest, CharacterStringComparisons)
{
    EXPECT_TRUE(Basic_fnStrEqualNoCase("Report.LOG", "report.log"));
    EXPECT_FALSE(Basic_fnStrEqualNoCase("report", "reports"));
    EXPECT_FALSE(Basic_fnStrEqualNoCase(nullptr, "x"));
    // The text to find comes first, and its case counts, unlike in the equality above.
    EXPECT_TRUE(Basic_fnStrContains("ice", "Nice day"));
    EXPECT_FALSE(Basic_fnStrContains("ICE", "Nice day"));
    EXPECT_FALSE(Basic_fnStrContains(nullptr, "x"));
}

TEST(StringFunctionsTest, DirectoriesAreNormalisedAndJoined)
{
    // Slashes inside the path stay as they are; just the ending becomes a backslash. Trailing dots
    // and separators collapse into one backslash, a single letter gets none, and an empty name
    // stays empty.
    EXPECT_EQ(Basic_fnNormalizeDirectory("data/maps"), "DATA/MAPS\\");
    EXPECT_EQ(Basic_fnNormalizeDirectory("data\\./.\\"), "DATA\\");
    EXPECT_EQ(Basic_fnNormalizeDirectory("d"), "D");
    EXPECT_EQ(Basic_fnNormalizeDirectory(""), "");

    EXPECT_EQ(Basic_fnJoinDirectories("", "tracks"), "TRACKS\\");
    EXPECT_EQ(Basic_fnJoinDirectories("game", ""), "GAME\\");
    // ".." is kept, not resolved against the first directory. A second directory with a drive
    // replaces the first altogether.
    EXPECT_EQ(Basic_fnJoinDirectories("game", "..\\tracks"), "GAME\\..\\TRACKS\\");
    EXPECT_EQ(Basic_fnJoinDirectories("game", "c:\\tracks"), "C:\\TRACKS\\");
}

TEST(StringFunctionsTest, ReplaceAllInABufferStopsAtItsCapacity)
{
    char szText[16] = "a-b-c";
    EXPECT_EQ(Basic_fnStrReplaceAll(szText, sizeof szText, "-", "--"), 2);
    EXPECT_STREQ(szText, "a--b--c");

    char szTight[10] = "x.x.x.x";
    // Each replacement grows the text by two; it stops before reaching 9 characters.
    EXPECT_EQ(Basic_fnStrReplaceAll(szTight, sizeof szTight, ".", "..."), 0);
    EXPECT_STREQ(szTight, "x.x.x.x");
    // The new length must stay below the capacity minus one. With 12 bytes, growing from 7 to 9
    // passes as 9 < 11, but the next step to 11 is refused, so one replacement is made.
    char szRoom[12] = "x.x.x.x";
    EXPECT_EQ(Basic_fnStrReplaceAll(szRoom, sizeof szRoom, ".", "..."), 1);
    EXPECT_STREQ(szRoom, "x...x.x.x");
}

TEST(StringFunctionsTest, SearchesIgnoringCase)
{
    EXPECT_EQ(Basic_fnFindNoCase("Stage.XML", "xml"), 6u);
    // The search starts at index 1, so the match at 0 is skipped, yet the returned index still
    // counts from the start of the text.
    EXPECT_EQ(Basic_fnFindNoCase("abcABC", "ABC", 1), 3u);
    EXPECT_EQ(Basic_fnFindNoCase("abc", "d"), std::string::npos);
    EXPECT_EQ(Basic_fnFindNoCase("abcA", 'a', 1), 3u);
    EXPECT_TRUE(Basic_fnStartsWithNoCase("DYN_team", "dyn_"));
    EXPECT_FALSE(Basic_fnStartsWithNoCase("DY", "dyn_"));
    EXPECT_TRUE(Basic_fnEndsWithNoCase("local.CDB", ".cdb"));
    EXPECT_FALSE(Basic_fnEndsWithNoCase("db", ".cdb"));
}

TEST(StringFunctionsTest, ReplacingAndRemovingCount)
{
    std::string strText = "a/b/c";
    EXPECT_EQ(Basic_fnReplaceChar(&strText, '/', '\\'), 2);
    EXPECT_EQ(strText, "a\\b\\c");
    strText = "aaa";
    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end. An
    // empty search text, which would match everywhere, replaces nothing.
    EXPECT_EQ(Basic_fnReplaceAll(&strText, "a", "aa"), 3);
    EXPECT_EQ(strText, "aaaaaa");
    EXPECT_EQ(Basic_fnReplaceAll(&strText, "", "x"), 0);
    strText = "1,000,000";
    EXPECT_EQ(Basic_fnRemoveChar(&strText, ','), 2);
    EXPECT_EQ(strText, "1000000");
}

TEST(StringFunctionsTest, Trimming)
{
    std::string strText = "  \t x y \t ";
    // The single-character form stops at the tab, while the string form below treats its argument
    // as a set of characters to strip.
    Basic_fnTrimLeft(&strText, ' ');
    EXPECT_EQ(strText, "\t x y \t ");
    Basic_fnTrimLeft(&strText, " \t");
    Basic_fnTrimRight(&strText, " \t");
    EXPECT_EQ(strText, "x y");
    strText = "xxx";
    Basic_fnTrimRight(&strText, 'x');
    EXPECT_EQ(strText, "");
    Basic_fnTrimLeft(&strText, 'x');
    EXPECT_EQ(strText, "");
}

TEST(StringFunctionsTest, Extension)
{
    EXPECT_EQ(Basic_fnGetExtension("local.cdb"), "cdb");
    EXPECT_EQ(Basic_fnGetExtension("archive.tar.gz"), "gz");
    EXPECT_EQ(Basic_fnGetExtension("noext"), "");
    // A missing extension and a bare final dot both give an empty result, so callers cannot tell
    // them apart.
    EXPECT_EQ(Basic_fnGetExtension("."), "");
    EXPECT_EQ(Basic_fnGetExtension("name."), "");
}

TEST(StringFunctionsTest, SplitKeepsEmptyFields)
{
    using CFields = std::vector<std::string_view>;
    // The number of fields is the number of separators plus one, so an empty text still gives one
    // empty field. The fields are string_views and hold no copy of the characters.
    EXPECT_EQ(Basic_fnSplit("a\tb\t\tc", '\t'), (CFields{"a", "b", "", "c"}));
    EXPECT_EQ(Basic_fnSplit("", '\t'), (CFields{""}));
    EXPECT_EQ(Basic_fnSplit("line\n", '\n'), (CFields{"line", ""}));
}
