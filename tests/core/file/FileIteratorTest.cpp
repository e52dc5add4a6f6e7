// Folder listings by mask: kinds, order, masks and the search by digest.
#include "core/file/FileIterator.h"

#include "core/file/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tree is built with relative paths, so it lands in whatever folder the test process runs in.
// Existing folders are accepted and files are truncated, so leftovers of an earlier run do no
// harm.
class FileIteratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories("dir/Sub/Deeper");
        fs::create_directories("dir/Other");
        // b.txt is created before A.txt, and upper and lower case are mixed, so neither creation
        // order nor a plain byte comparison gives the expected lists.
        const char* aszFiles[][2] = {
            {"dir/b.txt", "same"}, {"dir/A.txt", "same"},  {"dir/c.dat", "c"},
            {"dir/noext", "n"},    {"dir/Sub/d.txt", "d"}, {"dir/Sub/Deeper/E.TXT", "e"},
        };
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // on disk before a listing or a digest reads them.
        for (const auto& aszFile : aszFiles)
            std::ofstream(aszFile[0], std::ios::binary) << aszFile[1];
    }

    // Copies the names into strings, so the list stays valid after the iterator is destroyed.
    static std::vector<std::string> s_fn_vecList(const char* _szPattern, int _iKind)
    {
        FileIterator oIterator(_szPattern, _iKind);
        std::vector<std::string> vecNames;
        for (int i = 0; i < oIterator.m_fn_iGetNumFile(); ++i)
            vecNames.push_back(oIterator.m_fn_szGetFile(i));
        return vecNames;
    }
};

} // namespace

TEST_F(FileIteratorTest, ListsByKindAndMaskSortedWithoutRegardToCase)
{
    struct SCase
    {
        const char* m_szPattern;
        int m_iKind;
        std::vector<std::string> m_vecNames;
    };
    // Names come without their folder, even in the deep listing, where d.txt and E.TXT from the
    // lower folders are sorted in with the others. The folder listing stays on one level, so
    // Deeper is absent. An unknown kind such as 7 gives an empty list.
    const SCase aoCases[] = {
        {"dir/*.txt", FileIterator_eKind_Files, {"A.txt", "b.txt"}},
        {"dir\\*.TXT", FileIterator_eKind_Files, {"A.txt", "b.txt"}},
        {"dir/*.*", FileIterator_eKind_Files, {"A.txt", "b.txt", "c.dat", "noext"}},
        {"dir/*", FileIterator_eKind_Directories, {"Other", "Sub"}},
        {"dir/*.txt", FileIterator_eKind_FilesDeep, {"A.txt", "b.txt", "d.txt", "E.TXT"}},
        {"dir/?.dat", FileIterator_eKind_Files, {"c.dat"}},
        {"missing/*.*", FileIterator_eKind_Files, {}},
        {"*.txt", FileIterator_eKind_Files, {}}, // no folder: nothing to list
        {"dir/*.*", 7, {}},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(s_fn_vecList(roCase.m_szPattern, roCase.m_iKind), roCase.m_vecNames)
            << roCase.m_szPattern << " " << roCase.m_iKind;
}

TEST_F(FileIteratorTest, FindsTheFirstFileWithADigest)
{
    // The sorted list is A.txt, b.txt, c.dat, noext, so the first of the two equal files has index
    // 0.
    FileIterator oIterator("dir/*.*", FileIterator_eKind_Files);
    EXPECT_EQ(oIterator.m_fn_iFindFileByMD5("00000000000000000000000000000000", C_File_eLocation_PLAIN), -1);
    // MD5 of "same", which A.txt and b.txt both hold.
    EXPECT_EQ(oIterator.m_fn_iFindFileByMD5("51037a4a37730f52c8732586d3aaa316", C_File_eLocation_PLAIN), 0);
    EXPECT_GT(oIterator.m_fn_llGetNewestWriteTime(), 0);
}

TEST_F(FileIteratorTest, IndexOutOfRangeGivesAnEmptyName)
{
    // Two files match, which makes 2 the first index past the end.
    FileIterator oIterator("dir/*.txt", FileIterator_eKind_Files);
    EXPECT_STREQ(oIterator.m_fn_szGetFile(2), "");
    EXPECT_STREQ(oIterator.m_fn_szGetFile(-1), "");
}

TEST(FileMask, MatchesAsWindowsDoes)
{
    struct SCase
    {
        const char* m_szMask;
        const char* m_szName;
        bool m_bMatch;
    };
    // The mask must cover the whole name, so *.txt refuses a.txt.bak. A question mark takes
    // exactly one character, while a star may take none, as the empty name shows. The mask *.*
    // also accepts a name without a dot.
    const SCase aoCases[] = {
        {"*.*", "noext", true}, {"*.txt", "a.TXT", true},   {"*.txt", "a.txt.bak", false},
        {"a?c", "abc", true},   {"a?c", "ac", false},       {"*b*", "abc", true},
        {"*", "", true},        {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYd", false},
        {"", "a", false},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(File_fnMatchMask(roCase.m_szMask, roCase.m_szName), roCase.m_bMatch)
            << roCase.m_szMask << " " << roCase.m_szName;
}
