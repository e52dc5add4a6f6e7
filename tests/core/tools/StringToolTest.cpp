/*
 * Checks the argument splitter, path splitter and extension changer of CStringTool, together with
 * two free functions that find the directory part and skip the drive. A CStringTool holds the
 * arguments of its latest parse, read back by index, while the path and extension calls work
 * without a parse. Misuse is logged and still yields a bounded result, so those tests check both
 * the message and the outcome.
 */
#include "core/tools/FileName.h"
#include "core/tools/StringTool.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each argument into a std::string because oTool is destroyed on return and its argument
// pointers may not outlive it.
std::vector<std::string> fnParse(const char* _szText)
{
    CStringTool oTool;
    oTool.m_fn_vParse(_szText);
    std::vector<std::string> astrArgs;
    for (int i = 0; i < oTool.m_fn_iGetArgc(); ++i)
        astrArgs.emplace_back(oTool.m_fn_szGetArg(i));
    return astrArgs;
}

} // namespace

TEST(StringToolTest, ParseSplitsAtBlanksAndGroupsQuotedWords)
{
    struct SCase
    {
        const char* m_szText;
        std::vector<std::string> m_astrExpected;
    };
    // A quote groups words only at the start of an argument: "ab"cd loses its quotes and runs on
    // to abcd, while ab"cd" keeps them as ordinary characters. Only spaces separate, so a tab
    // stays inside its argument. Runs of spaces produce nothing, but an empty pair of quotes
    // produces an empty argument.
    const SCase aoCases[] = {
        {"-a \"my file\" b", {"-a", "my file", "b"}},
        {"  -x   -y  ", {"-x", "-y"}},
        {"\"ab\"cd", {"abcd"}},
        {"ab\"cd\" e", {"ab\"cd\"", "e"}},
        {"a\tb c", {"a\tb", "c"}},
        {"\"\" x", {"", "x"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"", {}},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(fnParse(roCase.m_szText), roCase.m_astrExpected) << "[" << roCase.m_szText << "]";
}

TEST(StringToolTest, EachParseReplacesTheLast)
{
    CStringTool oTool;
    oTool.m_fn_vParse("one two three");
    oTool.m_fn_vParse("alpha");
    EXPECT_EQ(oTool.m_fn_iGetArgc(), 1);
    EXPECT_STREQ(oTool.m_fn_szGetArg(0), "alpha");
    // Parsing null clears the earlier arguments instead of keeping them.
    oTool.m_fn_vParse(nullptr);
    EXPECT_EQ(oTool.m_fn_iGetArgc(), 0);
}

TEST(StringToolTest, ArgumentsBeyondTheCountAreReported)
{
    LogCapture oLog;
    CStringTool oTool;
    oTool.m_fn_vParse("a b");
    // With two arguments, index 2 is the first invalid one. Only its report is checked; the
    // message shows the index and then the count.
    oTool.m_fn_szGetArg(2);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! no such arg 2>2 (iIndex<m_iArgc)"));
    EXPECT_STREQ(oTool.m_fn_szGetArg(-1), "");
    EXPECT_STREQ(oTool.m_fn_szGetArg(1000), "");
}

TEST(StringToolTest, OverlongArgumentsAndTooManyArgumentsAreCut)
{
    LogCapture oLog;
    // The excess of an overlong argument is dropped up to the next space, so the 46 lost
    // characters do not become an argument and "y" is still the second.
    const std::string strLong(300, 'x');
    std::vector<std::string> astrArgs = fnParse((strLong + " y").c_str());
    ASSERT_EQ(astrArgs.size(), 2u);
    EXPECT_EQ(astrArgs[0], std::string(254, 'x'));
    EXPECT_EQ(astrArgs[1], "y");
    EXPECT_TRUE(oLog.m_fn_bContains("string too long ("));

    std::string strMany;
    for (int i = 0; i < 300; ++i)
        strMany += std::to_string(i) + " ";
    astrArgs = fnParse(strMany.c_str());
    // Arguments 0 to 254 are kept and the other 45 are dropped.
    ASSERT_EQ(astrArgs.size(), 255u);
    EXPECT_EQ(astrArgs[254], "254");
    EXPECT_TRUE(oLog.m_fn_bContains("too many args ("));
}

TEST(StringToolTest, SplitPath)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szDirectory;
        const char* m_szFile;
    };
    // The separator at the split becomes a backslash, as do the earlier ones in the first case,
    // but a leading slash stays: "/a/b" gives "/a\". A slash at position 0 does not count as a
    // split, so "/root.txt" is wholly a file name.
    const SCase aoCases[] = {
        {"c:/games/data/x.cdb", "c:\\games\\data\\", "x.cdb"},
        {"x.cdb", "", "x.cdb"},
        {"/root.txt", "", "/root.txt"},
        {"/a/b", "/a\\", "b"},
        {"dir\\", "dir\\", ""},
    };
    CStringTool oTool;
    for (const SCase& roCase : aoCases)
    {
        // The old contents prove that both outputs are overwritten, even when the result is empty.
        std::string strDirectory = "old", strFile = "old";
        oTool.m_fn_vSplitPath(roCase.m_szName, &strDirectory, &strFile);
        EXPECT_EQ(strDirectory, roCase.m_szDirectory) << roCase.m_szName;
        EXPECT_EQ(strFile, roCase.m_szFile) << roCase.m_szName;
    }
}

TEST(StringToolTest, SplitPathReportsAnEmptyName)
{
    LogCapture oLog;
    CStringTool oTool;
    std::string strDirectory, strFile;
    // An empty name is enough to trigger the message, although its text speaks of null.
    oTool.m_fn_vSplitPath("", &strDirectory, &strFile);
    EXPECT_TRUE(oLog.m_fn_bContains("Name is null."));
    EXPECT_EQ(strDirectory, "");
    EXPECT_EQ(strFile, "");
}

TEST(StringToolTest, ChangeExtension)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szExtension;
        const char* m_szExpected;
    };
    // A dot before the last separator of either kind belongs to a directory, so "data.dir/file"
    // gains an extension instead of losing "dir/file". A line break ends the name, dropping what
    // follows, and an empty extension leaves the dot in place.
    const SCase aoCases[] = {
        {"data/file.txt", "cdb", "data/file.cdb"},
        {"data.dir/file", "cdb", "data.dir/file.cdb"},
        {"data.dir\\file", "cdb", "data.dir\\file.cdb"},
        {"file.tar.gz", "x", "file.tar.x"},
        {"first line\nsecond.txt", "log", "first line.log"},
        {"file.txt", "", "file."},
    };
    CStringTool oTool;
    for (const SCase& roCase : aoCases)
    {
        char szOut[64] = {};
        const int iLength = oTool.m_fn_iChangeExtension(szOut, roCase.m_szName, roCase.m_szExtension);
        EXPECT_STREQ(szOut, roCase.m_szExpected) << roCase.m_szName;
        // The returned length excludes the terminator: "file." gives 5.
        EXPECT_EQ(iLength, static_cast<int>(std::string(roCase.m_szExpected).size()));
    }
}

TEST(StringToolTest, ChangeExtensionReportsItsMisuses)
{
    LogCapture oLog;
    CStringTool oTool;
    char szOut[64] = {};
    // The extension is reported and then cut to its first three letters.
    oTool.m_fn_iChangeExtension(szOut, "file.txt", "jpeg");
    EXPECT_STREQ(szOut, "file.jpe");
    EXPECT_TRUE(oLog.m_fn_bContains("An extension cannot exceed 3 letters. (strlen(_new_ext)<=3)"));

    char szInPlace[16] = "noext";
    // Source and destination are the same buffer. This is reported, yet the name must survive
    // being read and written in place.
    oTool.m_fn_iChangeExtension(szInPlace, szInPlace, "cdb");
    EXPECT_STREQ(szInPlace, "noext.cdb");
    EXPECT_TRUE(oLog.m_fn_bContains("attention je vais ecraser la memoire..."));

    char szSmall[8] = {};
    // The 8 bytes hold 7 characters and the terminator, so "longname.cdb" is cut before its
    // extension.
    oTool.m_fn_iChangeExtension(szSmall, "longname.txt", "cdb");
    EXPECT_STREQ(szSmall, "longnam");
}

TEST(FileNameTest, DirectoryPart)
{
    // The part runs through the last separator of either kind and is returned unchanged, unlike in
    // m_fn_vSplitPath, which converts slashes. Without a separator, or for null, it is an empty
    // string, not a null pointer.
    EXPECT_STREQ(File_fnGetDirectoryPart("a/b/c.txt"), "a/b/");
    EXPECT_STREQ(File_fnGetDirectoryPart("a\\b/c\\d.txt"), "a\\b/c\\");
    EXPECT_STREQ(File_fnGetDirectoryPart("c.txt"), "");
    EXPECT_STREQ(File_fnGetDirectoryPart(nullptr), "");
}

TEST(FileNameTest, SkipDrive)
{
    struct SCase
    {
        const char* m_szPath;
        const char* m_szExpected;
    };
    // For a network path the server is skipped and the share kept, provided the separator after
    // the server is the same kind as the leading pair; "//server\share" therefore comes back
    // whole. A drive is skipped together with its backslash, so "C:" alone is unchanged, and a
    // single leading slash is no drive.
    const SCase aoCases[] = {
        {"C:\\dir\\f", "dir\\f"},
        {"\\\\server\\share\\f", "share\\f"},
        {"//server/share/f", "share/f"},
        {"\\\\server", "\\\\server"},
        {"//server\\share", "//server\\share"},
        {"C:", "C:"},
        {"dir/f", "dir/f"},
        {"/dir/f", "/dir/f"},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_STREQ(File_fnSkipDrive(roCase.m_szPath), roCase.m_szExpected) << roCase.m_szPath;
}
