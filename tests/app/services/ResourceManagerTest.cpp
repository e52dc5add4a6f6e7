/*
 * Tests the resource manager: the profile it lays out on disk, the paths it builds for databases
 * and folder kinds, and how its singleton behaves when absent or created twice. The fixture writes
 * a small install tree below the current folder, and the tests that need an instance create it
 * themselves. The creation's second argument decides where user data goes: false puts it under
 * XDG_DATA_HOME, true keeps it in the install's own UserHome tree. The instance is static, so the
 * tear-down has to destroy it before the next test runs.
 */
#include "app/services/ResourceManager.h"
#include "core/chunk/ChunkSave.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The final 1 overwrites a value already in the environment, so the profile lands below
        // the test's folder and not in the real user's.
        setenv("XDG_DATA_HOME", (fs::current_path() / "xdg").c_str(), 1);
        fs::create_directories("install/UserHome/AppData/Config");
        // Opening truncates, so a "patched" left here by an earlier run becomes "shipped" again.
        // The unnamed stream closes at the end of the statement, with the text on disk.
        std::ofstream("install/UserHome/AppData/Local.cdb") << "shipped";
        std::ofstream("install/UserHome/AppData/Config/Options.xml") << "<options/>";
    }
    // Runs even when an ASSERT leaves the test body early, and also after the test that made no
    // instance.
    void TearDown() override { RessourceManager::m_fn_vDestroy(); }

    static std::string fnRead(const std::string& _strPath)
    {
        std::ifstream oFile(_strPath);
        return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    }
};

} // namespace

TEST_F(ResourceManagerTest, AProfileIsMadeOnceAndTheUsersFilesAreKept)
{
    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    poResources->m_fn_vInit();
    const std::string strAppData = poResources->m_fn_strGetAppDataFolder();
    EXPECT_EQ(strAppData, (fs::current_path() / "xdg/Vazuvav/").string());
    EXPECT_TRUE(fs::is_directory(poResources->m_fn_strGetDocumentsFolder() + "Database/Solo/OfficialRelease"));
    EXPECT_TRUE(fs::is_directory(strAppData + "Config"));
    EXPECT_EQ(fnRead(strAppData + "Local.cdb"), "shipped");
    EXPECT_EQ(fnRead(strAppData + "Config/Options.xml"), "<options/>");
    EXPECT_STREQ(Chk_CSave::s_fn_szGetTempDirectory(), strAppData.c_str());

    // The user's database and options stay while the shipped ones are not newer.
    std::ofstream(strAppData + "Local.cdb") << "played";
    std::ofstream(strAppData + "Config/Options.xml") << "<mine/>";
    // Both user files now differ from the shipped ones, so a copy made by this second init would
    // show in their text.
    poResources->m_fn_vInit();
    EXPECT_EQ(fnRead(strAppData + "Local.cdb"), "played");

    // A newer shipped database replaces it; the options never are.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream("install/UserHome/AppData/Local.cdb") << "patched";
    // An explicit time 10 s past the profile's OriginalLocal.cdb keeps the test independent of the
    // file system's clock resolution. Reading that time throws if the first init left no such
    // file.
    fs::last_write_time("install/UserHome/AppData/Local.cdb",
                        fs::last_write_time(strAppData + "OriginalLocal.cdb") + std::chrono::seconds(10));
    poResources->m_fn_vInit();
    EXPECT_EQ(fnRead(strAppData + "Local.cdb"), "patched");
    EXPECT_EQ(fnRead(strAppData + "Config/Options.xml"), "<mine/>");
}

TEST_F(ResourceManagerTest, DatabasePaths)
{
    RessourceManager::m_fn_vCreate("Vazuvav", true, "install/");
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    struct SCase { const char* m_szName; const char* m_szPath; };
    // The official and local names match in either case and keep the caller's spelling in the
    // path. With the trailing ~ case does count: "Local.cdb~" goes to AppData, "local.cdb~" to the
    // documents' Database folder.
    const SCase aoCases[] = {
        {"OfficialRelease.cdb", "install/Database/OfficialRelease.cdb"},
        {"officialrelease.CDB", "install/Database/officialrelease.CDB"},
        {"local.cdb", "install/UserHome/AppData/local.cdb"},
        {"Local.cdb~", "install/UserHome/AppData/Local.cdb~"},
        {"local.cdb~", "install/UserHome/MyDoc/Database/local.cdb~"},
        {"Solo/save.cdb", "install/UserHome/MyDoc/Database/Solo/save.cdb"},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(poResources->m_fn_strGetDatabasePath(roCase.m_szName), roCase.m_szPath) << roCase.m_szName;
}

TEST_F(ResourceManagerTest, WithoutAnInstanceTheSingletonIsNullAndNothingIsReported)
{
    LogCapture oLog;
    EXPECT_EQ(RessourceManager::m_fn_poGetSingleton(), nullptr);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
}

TEST_F(ResourceManagerTest, ASecondCreationIsReportedAndKeepsTheFirst)
{
    LogCapture oLog;
    RessourceManager::m_fn_vCreate("Vazuvav", true, "install/");
    const RessourceManager* poFirst = RessourceManager::m_fn_poGetSingleton();
    RessourceManager::m_fn_vCreate("Other", true, "elsewhere/");
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! singleton already allocated (ms_pkSingleton==NULL)"));
    // Stops the test on a mismatch, as poFirst could then point to a destroyed instance.
    ASSERT_EQ(RessourceManager::m_fn_poGetSingleton(), poFirst);
    EXPECT_EQ(poFirst->m_fn_strGetAppDataFolder(), "install/UserHome/AppData/");
}

TEST_F(ResourceManagerTest, FoldersByKind)
{
    LogCapture oLog;
    RessourceManager::m_fn_vCreate("Vazuvav", true, "install/");
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    EXPECT_TRUE(poResources->m_fn_bIsLocalData());
    struct SCase { int m_iKind; const char* m_szPath; };
    // Kind 11 is the one folder here without a closing slash. The last two kinds are unknown and
    // give an empty path.
    const SCase aoCases[] = {
        {0, "install/UserHome/AppData/"},          {1, "install/UserHome/MyDoc/"},
        {3, "install/UserHome/MyDoc/Database/Solo/"}, {7, "install/UserHome/AppData/Cache/"},
        {8, "install/Tutorial/"},                  {9, "install/UserHome/MyDoc/Export/"},
        {10, "install/UserHome/MyDoc/Export/StartLists/"}, {11, "install/UserHome/MyDoc/Export/Events"},
        {12, "install/UserHome/MyDoc/Import/"},    {16, "install/UserHome/AppData/RAD/"},
        {17, ""},                                  {-1, ""},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(poResources->m_fn_strGetFolderPath(roCase.m_iKind), roCase.m_szPath) << roCase.m_iKind;
    // One report each for 17 and -1, and none for the known kinds.
    EXPECT_EQ(fnCountOccurrences(oLog.m_fn_strText(), "ASSERT ! unknown folder kind"), 2u);
}
