// The path grammar, the name checks, the parts of a path, normalisation and comparison.
#include "core/fs/Path.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts occurrences of the text, not lines: two in one line would count twice. The search resumes
// one character after each hit.
int fnCountLines(const LogCapture& _roLog, const std::string& _strNeedle)
{
    const std::string strText = _roLog.m_fn_strText();
    int iCount = 0;
    for (std::size_t uiPos = strText.find(_strNeedle); uiPos != std::string::npos;
         uiPos = strText.find(_strNeedle, uiPos + 1))
        ++iCount;
    return iCount;
}

} // namespace

TEST(Path, GrammarGivesTheGenericForm)
{
    struct SCase
    {
        const char* m_szText;
        const char* m_szGeneric;
    };
    // Single dots and repeated slashes vanish, while a leading double slash stays because it names
    // a server. A ".." is kept after a name, as in "a/../b", since only normalising resolves it;
    // directly after the root it is dropped, because the root has no parent: "/../../a" gives
    // "/a".
    const SCase aoCases[] = {
        {"c:\\x", "c:/x"},
        {"c:x", "c:x"},
        {"a/./b", "a/b"},
        {"./a", "a"},
        {"a/b/", "a/b"},
        {"a/../b", "a/../b"},
        {"\\\\server\\share", "//server/share"},
        {"/", "/"},
        {"c:\\", "c:/"},
        {"c:/../a", "c:/a"},
        {"/../a", "/a"},
        {"/../../a", "/a"},
        {".", "."},
        {"", ""},
        {"..", ".."},
        {"a//b", "a/b"},
        {"dir\\*.?", "dir/*.?"},
        {"prn:", "prn:"},
    };
    LogCapture oLog;
    for (const SCase& roCase : aoCases)
    {
        EXPECT_EQ(FS_CPath(roCase.m_szText).m_fn_strGetString(), roCase.m_szGeneric) << roCase.m_szText;
        // As long as no name is refused, the tolerant text form must agree with the constructor.
        EXPECT_EQ(FS_fnCheckedPathString(roCase.m_szText), roCase.m_szGeneric) << roCase.m_szText;
    }
    EXPECT_EQ(fnCountLines(oLog, "boost error:"), 0);
}

TEST(Path, RefusedNamesGiveTheEmptyPathAndOneLogLine)
{
    struct SCase
    {
        const char* m_szText;
        const char* m_szChecked; // what the tolerant text form keeps
    };
    // The constructor gives up the whole path, while the tolerant form keeps the elements before
    // the first refused one and nothing after it: "x/a|b/c" leaves "x", not "x/c". If the first
    // element is refused, nothing remains. A trailing dot or space is refused like a forbidden
    // character.
    const SCase aoCases[] = {
        {"dir/a:b", "dir"}, {"dir/a./b", "dir"}, {"dir/a /b", "dir"}, {"a<b", ""}, {"x/a|b/c", "x"}, {"x/a\"b", "x"},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new capture for each case keeps the count to this path alone. It is taken before
        // FS_fnCheckedPathString runs, so a line from that call cannot disturb it.
        LogCapture oLog;
        EXPECT_TRUE(FS_CPath(roCase.m_szText).m_fn_bIsEmpty()) << roCase.m_szText;
        EXPECT_EQ(fnCountLines(oLog, "boost error:"), 1) << roCase.m_szText;
        EXPECT_EQ(FS_fnCheckedPathString(roCase.m_szText), roCase.m_szChecked) << roCase.m_szText;
    }
}

TEST(Path, OtherChecksTakeOnlySlashAndNoRoot)
{
    LogCapture oLog;
    EXPECT_EQ(FS_CPath("a/b-c.txt", FS_fnPortableName).m_fn_strGetString(), "a/b-c.txt");
    EXPECT_TRUE(FS_CPath("a\\b", FS_fnPortableName).m_fn_bIsEmpty()); // '\' is no separator here
    EXPECT_TRUE(FS_CPath("c:/a", FS_fnPortableName).m_fn_bIsEmpty()); // nor is there a drive
    // With FS_fnNoCheck even the second colon passes and the text stays as given, so the count
    // below comes from the two refusals alone.
    EXPECT_EQ(FS_CPath("c:/a:b", FS_fnNoCheck).m_fn_strGetString(), "c:/a:b");
    EXPECT_EQ(fnCountLines(oLog, "boost error:"), 2);
}

TEST(PathNameCheck, EachCheckAcceptsItsNames)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bPosix, m_bWindows, m_bPortable, m_bDirectory, m_bFile;
    };
    const SCase aoCases[] = {
        {"abc", true, true, true, true, true},         {"a.txt", true, true, true, false, true},
        {"a.text", true, true, true, false, false},    {"a.b.c", true, true, true, false, false},
        {".", true, true, true, true, true},           {"..", true, true, true, true, true},
        {"", false, false, true, true, true},          {".hidden", true, true, false, false, false},
        {"-dash", true, true, false, false, false},    {"a b", false, true, false, false, false},
        {"trail ", false, false, false, false, false}, {"trail.", true, false, false, false, false},
        {"a*?", false, true, false, false, false},     {"a:b", false, false, false, false, false},
        {"tab\t", false, false, false, false, false},
    };
    for (const SCase& roCase : aoCases)
    {
        const std::string strName = roCase.m_szName;
        EXPECT_EQ(FS_fnPortablePosixName(strName), roCase.m_bPosix) << '"' << strName << '"';
        EXPECT_EQ(FS_fnWindowsName(strName), roCase.m_bWindows) << '"' << strName << '"';
        // The native check shares the Windows column: it must follow the Windows rules whatever
        // system the test runs on.
        EXPECT_EQ(FS_fnNative(strName), roCase.m_bWindows) << '"' << strName << '"';
        EXPECT_EQ(FS_fnPortableName(strName), roCase.m_bPortable) << '"' << strName << '"';
        EXPECT_EQ(FS_fnPortableDirectoryName(strName), roCase.m_bDirectory) << '"' << strName << '"';
        EXPECT_EQ(FS_fnPortableFileName(strName), roCase.m_bFile) << '"' << strName << '"';
        EXPECT_TRUE(FS_fnNoCheck(strName));
    }
}

TEST(Path, PartsOfAPath)
{
    struct SCase
    {
        const char* m_szPath;
        const char* m_szLeaf;
        const char* m_szBranch;
        const char* m_szRootName;
        const char* m_szRootDirectory;
        const char* m_szRelative;
        bool m_bComplete;
    };
    // Without a root name a path is never complete, so "/a" is not. "c:x" is not either, because
    // it has a relative part but no root directory, while "c:" and "//server" alone are. The root
    // directory is an element of its own: the leaf of "c:/" is "/" and its branch is "c:". The
    // branch of "//server/share" keeps its slash, as that slash is the root directory and not a
    // separator.
    const SCase aoCases[] = {
        {"a/b/c", "c", "a/b", "", "", "a/b/c", false},
        {"a", "a", "", "", "", "a", false},
        {"/a", "a", "/", "", "/", "a", false},
        {"/", "/", "", "", "/", "", false},
        {"c:/a", "a", "c:/", "c:", "/", "a", true},
        {"c:/", "/", "c:", "c:", "/", "", true},
        {"c:", "c:", "", "c:", "", "", true},
        {"c:x", "x", "c:", "c:", "", "x", false},
        {"//server/share", "share", "//server/", "//server", "/", "share", true},
        {"//server", "//server", "", "//server", "", "", true},
    };
    for (const SCase& roCase : aoCases)
    {
        const FS_CPath oPath(roCase.m_szPath);
        // The rows must already be in generic form. Otherwise the parts below would be checked
        // against another text, so a mismatch ends the test here.
        ASSERT_EQ(oPath.m_fn_strGetString(), roCase.m_szPath);
        EXPECT_EQ(oPath.m_fn_strGetLeaf(), roCase.m_szLeaf) << roCase.m_szPath;
        EXPECT_EQ(oPath.m_fn_oGetBranchPath().m_fn_strGetString(), roCase.m_szBranch) << roCase.m_szPath;
        EXPECT_EQ(oPath.m_fn_strGetRootName(), roCase.m_szRootName) << roCase.m_szPath;
        EXPECT_EQ(oPath.m_fn_strGetRootDirectory(), roCase.m_szRootDirectory) << roCase.m_szPath;
        EXPECT_EQ(oPath.m_fn_oGetRelativePath().m_fn_strGetString(), roCase.m_szRelative) << roCase.m_szPath;
        // The root path is the two root parts put together without a separator: "//server" and "/"
        // give "//server/".
        EXPECT_EQ(oPath.m_fn_oGetRootPath().m_fn_strGetString(),
                  std::string(roCase.m_szRootName) + roCase.m_szRootDirectory);
        EXPECT_EQ(oPath.m_fn_bIsComplete(), roCase.m_bComplete) << roCase.m_szPath;
        // The five questions from here on need no columns of their own: a part exists exactly when
        // its expected text is not empty.
        EXPECT_EQ(oPath.m_fn_bHasBranchPath(), roCase.m_szBranch[0] != '\0') << roCase.m_szPath;
        EXPECT_EQ(oPath.m_fn_bHasRootName(), roCase.m_szRootName[0] != '\0') << roCase.m_szPath;
        EXPECT_EQ(oPath.m_fn_bHasRootDirectory(), roCase.m_szRootDirectory[0] != '\0') << roCase.m_szPath;
        EXPECT_EQ(oPath.m_fn_bHasRelativePath(), roCase.m_szRelative[0] != '\0') << roCase.m_szPath;
        EXPECT_TRUE(oPath.m_fn_bHasLeaf());
    }
    // The native forms use backslashes, in keeping with the Windows rules of the native check.
    EXPECT_EQ(FS_CPath("a/b").m_fn_strGetNativeFileString(), "a\\b");
    EXPECT_EQ(FS_CPath("a/b").m_fn_strGetNativeDirectoryString(), "a\\b");
}

TEST(Path, NormalizeRemovesNameDotDotPairs)
{
    struct SCase
    {
        const char* m_szPath;
        const char* m_szNormal;
    };
    // Each ".." cancels the name before it. In "a/b/../../.." the first two remove b and a, and
    // the third has nothing left to cancel and stays. At the root nothing is left over: "/a/.." is
    // "/". A relative path that cancels out completely becomes "." and not the empty path.
    const SCase aoCases[] = {
        {"a/b/../c", "a/c"}, {"../a", "../a"},       {"a/..", "."},         {"/a/..", "/"},
        {"a/b/..", "a"},     {"a/b/../../..", ".."}, {"c:/a/../b", "c:/b"}, {"a/../../b", "../b"},
    };
    for (const SCase& roCase : aoCases)
    {
        FS_CPath oPath(roCase.m_szPath);
        oPath.m_fn_vNormalize();
        EXPECT_EQ(oPath.m_fn_strGetString(), roCase.m_szNormal) << roCase.m_szPath;
    }
}

TEST(Path, ComparisonGoesElementByElement)
{
    // A path comes before the longer paths that begin with it.
    EXPECT_TRUE(FS_CPath("a/b") < FS_CPath("a/b/c"));
    EXPECT_FALSE(FS_CPath("a/b/c") < FS_CPath("a/b"));
    // Both spellings are parsed into the same elements, so the kind of separator does not matter.
    EXPECT_TRUE(FS_CPath("a/b") == FS_CPath("a\\b"));
    // Element texts compare whole: "a/b" comes before "a.b", whatever '/' and '.' are worth.
    EXPECT_TRUE(FS_CPath("a/b") < FS_CPath("a.b"));
    // Order depends on case: 'A' is 65 and 'a' is 97. Containers ordered by this operator keep the
    // two apart, although FS_fnCompareNoCase calls them equal.
    EXPECT_TRUE(FS_CPath("A") < FS_CPath("a"));
}

TEST(Path, ElementsJoinsAndRelations)
{
    const FS_CPath oPath("c:/a/b");
    std::vector<std::string> vecElements(oPath.begin(), oPath.end());
    // The root name and the root directory are two elements, so "c:/a/b" gives four.
    EXPECT_EQ(vecElements, (std::vector<std::string>{"c:", "/", "a", "b"}));
    // Stepping back from the end must reach the last element, so the iterator has to work in both
    // directions.
    FS_CPath::CIterator it = oPath.end();
    --it;
    EXPECT_EQ(*it, "b");

    struct SJoin
    {
        const char* m_szLeft;
        const char* m_szRight;
        const char* m_szJoined;
    };
    // A slash is added only where one is needed: none after "/" or "c:/", which end in one, and
    // none after a bare drive, where "c:/x" would mean another place than "c:x". An empty side
    // leaves the other unchanged.
    const SJoin aoJoins[] = {{"a", "b/c", "a/b/c"}, {"", "b", "b"},   {"a", "", "a"},
                             {"c:", "x", "c:x"},    {"/", "x", "/x"}, {"c:/", "x", "c:/x"}};
    for (const SJoin& roJoin : aoJoins)
        EXPECT_EQ((FS_CPath(roJoin.m_szLeft) / FS_CPath(roJoin.m_szRight)).m_fn_strGetString(), roJoin.m_szJoined);

    EXPECT_EQ(FS_CPath("a/b/c").m_fn_strGetFirstElement(), "a");
    EXPECT_EQ(FS_CPath("a/b/c").m_fn_oWithoutFirstElement().m_fn_strGetString(), "b/c");
    EXPECT_EQ(FS_CPath("/x/y").m_fn_strGetFirstElement(), "/");
    // Taking away the root directory turns an absolute path into a relative one.
    EXPECT_EQ(FS_CPath("/x/y").m_fn_oWithoutFirstElement().m_fn_strGetString(), "x/y");
    // The result leads from the object to the argument: from a/b one step up leaves b, then c/d
    // goes down. Equal paths give "." and not an empty path.
    EXPECT_EQ(FS_CPath("a/b").m_fn_oRelativeTo(FS_CPath("a/c/d")).m_fn_strGetString(), "../c/d");
    EXPECT_EQ(FS_CPath("a/b").m_fn_oRelativeTo(FS_CPath("a/b")).m_fn_strGetString(), ".");
}

TEST(Path, DefaultCheckCanBeSetAgain)
{
    // The default is shared by the whole process, so this holds only if no earlier test left
    // another one set, and this test has to put it back. The one-argument constructor does not go
    // by it: the grammar table accepts "dir\*.?", whose '*' and '?' the portable check refuses.
    EXPECT_EQ(FS_CPath::s_fn_pfnGetDefaultNameCheck(), &FS_fnPortableName);
    EXPECT_TRUE(FS_CPath::s_fn_bSetDefaultNameCheck(FS_fnNative));
    EXPECT_TRUE(FS_CPath::s_fn_bSetDefaultNameCheck(FS_fnPortableName));
    // A null check is refused and the one in force stays, as the next line confirms.
    EXPECT_FALSE(FS_CPath::s_fn_bSetDefaultNameCheck(nullptr));
    EXPECT_EQ(FS_CPath::s_fn_pfnGetDefaultNameCheck(), &FS_fnPortableName);
}

TEST(PathText, ComparisonsAndPieces)
{
    // Zero means equal here, as with strcmp, so the result must not be used directly as a truth
    // value.
    EXPECT_EQ(FS_fnPathEqualsNoCase(FS_CPath("Data/Config"), "data/CONFIG"), 0);
    EXPECT_NE(FS_fnPathEqualsNoCase(FS_CPath("Data/Config"), "data/other"), 0);
    EXPECT_EQ(FS_fnCompare(std::string("a"), std::string("b")), -1);
    // 0xE9 is 233 and 'z' is 122. Compared as signed characters, 0xE9 would be -23 and come first.
    EXPECT_EQ(FS_fnCompare(std::string("\xE9"), std::string("z")), 1); // unsigned bytes
    // A path takes part with its generic text, so it can stand on either side of a plain string.
    EXPECT_EQ(FS_fnCompare(FS_CPath("a/b"), std::string("a/b")), 0);
    EXPECT_EQ(FS_fnCompare(std::string("a/c"), FS_CPath("a/b")), 1);
    EXPECT_EQ(FS_fnCompareNoCase(FS_CPath("A/B"), FS_CPath("a/b")), 0);
    EXPECT_EQ(FS_fnLeft("abcdef", 2), "ab");
    EXPECT_EQ(FS_fnLeft("ab", 5), "ab");
    EXPECT_EQ(FS_fnRight("abcdef", 2), "ef");
    EXPECT_EQ(FS_fnRight("ab", 5), "ab");
    // The second argument is the start, counted from 0, and the third a length: positions 2 to 4
    // give "cde". A length beyond the end is cut to what is left.
    EXPECT_EQ(FS_fnMid("abcdef", 2, 3), "cde");
    EXPECT_EQ(FS_fnMid("abcdef", 4, 9), "ef");
    // std::string::substr throws when the start lies past the end, so this case must be caught
    // before any such call.
    EXPECT_EQ(FS_fnMid("abc", 9, 1), "");
}
