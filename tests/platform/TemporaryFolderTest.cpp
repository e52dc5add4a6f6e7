// Folders of a run's own under TMPDIR, the test's scratch folder over them, and the test main
// that runs every test in one.
#include "platform/TemporaryFolder.h"
#include "support/CommandRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Points TMPDIR at a folder for the test's length.
class STmpdirGuard
{
public:
    // The former value is copied, since setenv may invalidate the text that getenv returned.
    explicit STmpdirGuard(const fs::path& _oRoot)
    {
        if (const char* szFormer = std::getenv("TMPDIR"))
            m_ostrFormer = szFormer;
        setenv("TMPDIR", _oRoot.c_str(), 1);
    }
    // An unset TMPDIR is kept apart from an empty one: without a former value the variable is
    // removed, not set to "".
    ~STmpdirGuard()
    {
        if (m_ostrFormer)
            setenv("TMPDIR", m_ostrFormer->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // A copy would put the former value back a second time, perhaps while another guard is in
    // force.
    STmpdirGuard(const STmpdirGuard&) = delete;
    STmpdirGuard& operator=(const STmpdirGuard&) = delete;

private:
    std::optional<std::string> m_ostrFormer;
};

// Counts direct entries only, hidden ones included; what lies in subfolders is not counted.
int fnCountEntries(const fs::path& _oFolder)
{
    int iCount = 0;
    for ([[maybe_unused]] const auto& roEntry : fs::directory_iterator(_oFolder))
        ++iCount;
    return iCount;
}

} // namespace

TEST(TemporaryFolder, EachIsANewEmptyFolderOfItsOwnUnderTmpdir)
{
    const fs::path oRoot = fs::current_path() / "root";
    fs::create_directories(oRoot);
    // The two trailing slashes must not show in the root that is reported. The guard is declared
    // before the folders so that TMPDIR goes back only after they are removed.
    STmpdirGuard oGuard(oRoot.string() + "//");
    EXPECT_EQ(Plat_fnGetTemporaryRoot(), oRoot.string());

    // Both folders live at once under the same label, so only the ending added to the name can
    // keep them apart.
    Plat_CTemporaryFolder oFirst("same");
    Plat_CTemporaryFolder oSecond("same");
    ASSERT_TRUE(oFirst.m_fn_bIsMade()) << oFirst.m_fn_strGetError();
    ASSERT_TRUE(oSecond.m_fn_bIsMade()) << oSecond.m_fn_strGetError();
    EXPECT_NE(oFirst.m_fn_strGetPath(), oSecond.m_fn_strGetPath());
    for (const Plat_CTemporaryFolder* poFolder : {&oFirst, &oSecond})
    {
        const fs::path oPath = poFolder->m_fn_strGetPath();
        EXPECT_EQ(oPath.parent_path(), oRoot);
        EXPECT_TRUE(fs::is_directory(oPath));
        EXPECT_EQ(fnCountEntries(oPath), 0);
        // Only the owner has rights, so other users can neither list the folder nor put files in
        // it.
        EXPECT_EQ(fs::status(oPath).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}

TEST(TemporaryFolder, ALabelBecomesOnePlainNameInTheRoot)
{
    const fs::path oRoot = fs::current_path() / "root";
    fs::create_directories(oRoot);
    STmpdirGuard oGuard(oRoot);
    struct SCase
    {
        std::string m_strLabel;
        std::string m_strName; // before "-XXXXXX"
    };
    // The separators, the space, ':' and '*' each become '_', an empty label is replaced by
    // "scratch", ".." gets that word in front so that it cannot mean the parent folder, and 200
    // letters are cut to 96.
    const SCase aoCases[] = {
        // A parameterised test's name: its '/' would make a folder below one nobody made.
        {"vzv-EachStage/StageRaceLive.Races/FrameworkStep", "vzv-EachStage_StageRaceLive.Races_FrameworkStep"},
        {"a b\\c:d*e", "a_b_c_d_e"},
        {"", "scratch"},
        {"..", "scratch.."},
        {std::string(200, 'x'), std::string(96, 'x')},
    };
    for (const SCase& roCase : aoCases)
    {
        Plat_CTemporaryFolder oFolder(roCase.m_strLabel);
        ASSERT_TRUE(oFolder.m_fn_bIsMade()) << roCase.m_strLabel << ": " << oFolder.m_fn_strGetError();
        const fs::path oPath = oFolder.m_fn_strGetPath();
        EXPECT_EQ(oPath.parent_path(), oRoot) << roCase.m_strLabel;
        const std::string strName = oPath.filename().string();
        // The ending is 7 characters, a '-' and six more that differ from run to run, so it is cut
        // off before the comparison.
        EXPECT_EQ(strName.substr(0, strName.size() - 7), roCase.m_strName) << roCase.m_strLabel;
        EXPECT_EQ(strName[strName.size() - 7], '-') << roCase.m_strLabel;
    }
}

TEST(TemporaryFolder, GoesWithAllItHoldsUnlessKept)
{
    STmpdirGuard oGuard(fs::current_path());
    for (const bool bKeep : {false, true})
    {
        // Declared outside the inner block because the path is still needed once the folder object
        // is gone.
        std::string strPath;
        {
            Plat_CTemporaryFolder oFolder("kept-or-not");
            ASSERT_TRUE(oFolder.m_fn_bIsMade()) << oFolder.m_fn_strGetError();
            strPath = oFolder.m_fn_strGetPath();
            // The content is made before the rights are taken, as nothing can be created in a
            // folder without write permission.
            fs::create_directories(strPath + "/sub/locked");
            std::ofstream(strPath + "/sub/locked/file.txt") << "x";
            // A folder the test under way took its rights from is removed all the same.
            fs::permissions(strPath + "/sub/locked", fs::perms::owner_read | fs::perms::owner_exec);
            // An ordinary user cannot delete entries from a folder without write permission, so
            // the removal has to give the right back first. Execute stays on, which lets the check
            // below reach the file when it is kept.
            fs::permissions(strPath + "/sub", fs::perms::owner_read | fs::perms::owner_exec);
            if (bKeep)
                oFolder.m_fn_vKeep();
        }
        EXPECT_EQ(fs::exists(strPath + "/sub/locked/file.txt"), bKeep) << bKeep;
    }
}

TEST(TemporaryFolder, ARootThatCannotTakeItIsToldWithThePathAndNothingIsMadeElsewhere)
{
    const fs::path oMissing = fs::current_path() / "missing";
    std::ofstream("plain-file") << "x";
    const fs::path oFile = fs::current_path() / "plain-file";
    struct SCase
    {
        fs::path m_oRoot;
        const char* m_szReason;
    };
    // The two roots fail for different reasons, one because nothing is there and the other because
    // a file stands where a folder is needed.
    const SCase aoCases[] = {{oMissing, "No such file or directory"}, {oFile, "Not a directory"}};
    for (const SCase& roCase : aoCases)
    {
        STmpdirGuard oGuard(roCase.m_oRoot);
        Plat_CTemporaryFolder oFolder("nowhere");
        EXPECT_FALSE(oFolder.m_fn_bIsMade());
        EXPECT_EQ(oFolder.m_fn_strGetPath(), "");
        // The name is told with its XXXXXX still in place, since no folder was made that could
        // have filled it in.
        EXPECT_EQ(oFolder.m_fn_strGetError(),
                  "cannot make the folder " + roCase.m_oRoot.string() + "/nowhere-XXXXXX: " + roCase.m_szReason);
        // The test's own scratch folder stops the test the same way.
        try
        {
            // The constructor throws when its folder cannot be made, so the next line is reached
            // only if one was made after all.
            ScratchFolder oScratch("nowhere");
            ADD_FAILURE() << "a scratch folder was made in " << oScratch.m_fn_strGetPath();
        }
        catch (const std::runtime_error& roError)
        {
            EXPECT_NE(std::string(roError.what()).find(roCase.m_oRoot.string() + "/vzv-nowhere-XXXXXX: " + roCase.m_szReason),
                      std::string::npos)
                << roError.what();
        }
    }
    // Neither attempt may create the missing root on its way.
    EXPECT_FALSE(fs::exists(oMissing));
}

// The test main: a test runs in a scratch folder of its own, and one whose folder cannot be made
// does not run at all.
TEST(TestMain, EachTestRunsInAFolderOfItsOwnUnderTmpdir)
{
    const fs::path oHere = fs::current_path();
    EXPECT_EQ(oHere.parent_path(), fs::path(Plat_fnGetTemporaryRoot()));
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // the text.
    EXPECT_EQ(oHere.filename().string().rfind("vzv-TestMain.EachTestRunsInAFolderOfItsOwnUnderTmpdir-", 0), 0u)
        << oHere;
    // The folder is still empty, so the "xdg" folder named by XDG_DATA_HOME below has not been
    // created yet.
    EXPECT_EQ(fnCountEntries(oHere), 0);
    // Stops the test here, because a path cannot be built from a null pointer.
    ASSERT_NE(std::getenv("XDG_DATA_HOME"), nullptr);
    EXPECT_EQ(fs::path(std::getenv("XDG_DATA_HOME")), oHere / "xdg");
}

TEST(TestMain, ATestWhoseFolderCannotBeMadeStopsBeforeItRunsAndSaysWhy)
{
    const fs::path oMissing = fs::current_path() / "missing";
    // Starts this same program again with the test above as its only one. The process number is
    // written out because /proc/self would mean the shell that runs the command.
    const SCommandRun oRun = fnRunCommand("TMPDIR='" + oMissing.string() +
                                          "' /proc/" + std::to_string(getpid()) +
                                          "/exe --gtest_filter=TestMain.EachTestRunsInAFolderOfItsOwnUnderTmpdir");
    EXPECT_NE(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("no scratch folder: cannot make the folder " + oMissing.string() +
                                    "/vzv-TestMain.EachTestRunsInAFolderOfItsOwnUnderTmpdir-XXXXXX: No such file or directory"),
              std::string::npos)
        << oRun.m_strOutput;
    // A failing exit code alone could come from elsewhere; the absence of an OK line shows that
    // the chosen test did not pass.
    EXPECT_EQ(oRun.m_strOutput.find("[       OK ]"), std::string::npos) << oRun.m_strOutput;
    EXPECT_FALSE(fs::exists(oMissing));
}
