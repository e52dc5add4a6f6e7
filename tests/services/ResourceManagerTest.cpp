/*
 * Runs the resource manager against a small installation and a data home that are both made in the
 * working folder, then reads the files back from disk. The fixture writes the shipped files, a
 * test creates the singleton and calls m_fn_vInit, which builds or updates the user's profile, and
 * problems come back as a text that is empty on success. Calling m_fn_vInit again on the same
 * object stands for another start of the program. The singleton is shared by the whole process, so
 * it is destroyed after each test, or the next creation would be refused. The fixture clears no
 * profile, so the expectations of a first run need a working folder without one.
 */
#include "services/ResourceManager.h"
#include "platform/FileSystem.h"
#include "core/chunk/ChunkSave.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives its tests a shipped database and a shipped options file to start from. Tests that need
// more shipped files write them before they call m_fn_vInit, because that is when the profile is
// compared with the installation.
class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is made absolute because the XDG rules ignore relative ones. The last argument
        // replaces a value that is already set, which keeps the tests out of the real data folder
        // of whoever runs them.
        setenv("XDG_DATA_HOME", (fs::current_path() / "xdg").c_str(), 1);
        fs::create_directories("install/UserHome/AppData/Config");
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the next line runs. The tests below rely on the same habit whenever they
        // change a file.
        std::ofstream("install/UserHome/AppData/Local.cdb") << "shipped";
        std::ofstream("install/UserHome/AppData/Config/Options.xml") << "<options/>";
    }
    // Runs after a failed assertion too, and also after the test that never creates an instance,
    // so destroying has to work when there is none.
    void TearDown() override { RessourceManager::m_fn_vDestroy(); }

    // Reads the whole file as it is. A file that cannot be opened gives an empty text, so a
    // missing file and an empty one look the same here; where that matters the tests ask
    // fs::exists.
    static std::string fnRead(const std::string& _strPath)
    {
        std::ifstream oFile(_strPath);
        return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    }
};

} // namespace

TEST_F(ResourceManagerTest, AProfileIsMadeOnceAndTheUsersFilesAreKept)
{
    // With false as the second argument the profile lies under the data home. With true, as in the
    // path tests below, the data folders lie inside the installation.
    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    poResources->m_fn_vInit();
    EXPECT_EQ(poResources->m_fn_strGetProblem(), "");
    const std::string strAppData = poResources->m_fn_strGetAppDataFolder();
    EXPECT_EQ(strAppData, (fs::current_path() / "xdg/Vazuvav/").string());
    EXPECT_TRUE(fs::is_directory(poResources->m_fn_strGetDocumentsFolder() + "Database/Solo/OfficialRelease"));
    EXPECT_TRUE(fs::is_directory(strAppData + "Config"));
    EXPECT_EQ(fnRead(strAppData + "Local.cdb"), "shipped");
    // This second copy records which shipped bytes the profile was made from. Later starts compare
    // the installation with it and not with Local.cdb, which changes as soon as the user plays.
    EXPECT_EQ(fnRead(strAppData + "OriginalLocal.cdb"), "shipped");
    EXPECT_EQ(fnRead(strAppData + "Config/Options.xml"), "<options/>");
    // Init also makes the profile folder the temporary folder of the chunk writer.
    EXPECT_STREQ(Chk_CSave::s_fn_szGetTempDirectory(), strAppData.c_str());

    // The user's database and options stay while the shipped content is the same, however
    // new its file is (a re-install copies the same bytes again).
    std::ofstream(strAppData + "Local.cdb") << "played";
    std::ofstream(strAppData + "Config/Options.xml") << "<mine/>";
    // The shipped file is made a day newer than the recorded copy while its bytes stay the same.
    // An update decided by file times would throw away "played" at the next call.
    fs::last_write_time("install/UserHome/AppData/Local.cdb",
                        fs::last_write_time(strAppData + "OriginalLocal.cdb") + std::chrono::hours(24));
    poResources->m_fn_vInit();
    EXPECT_EQ(fnRead(strAppData + "Local.cdb"), "played");
    EXPECT_FALSE(fs::exists(strAppData + "Local.cdb.old"));

    // Other shipped content replaces it, the player's kept beside; the options never are.
    std::ofstream("install/UserHome/AppData/Local.cdb") << "patched";
    // Now the shipped bytes "patched" differ from the recorded "shipped". The played database
    // moves to Local.cdb.old, and both Local.cdb and the record take the new content.
    poResources->m_fn_vInit();
    EXPECT_EQ(fnRead(strAppData + "Local.cdb"), "patched");
    EXPECT_EQ(fnRead(strAppData + "Local.cdb.old"), "played");
    EXPECT_EQ(fnRead(strAppData + "OriginalLocal.cdb"), "patched");
    EXPECT_EQ(fnRead(strAppData + "Config/Options.xml"), "<mine/>");
    // at() throws when there are no notes, so a missing note fails the test instead of reading
    // beyond the list.
    EXPECT_NE(poResources->m_fn_roGetNotes().at(0).find("the player's kept as Local.cdb.old"), std::string::npos);
}

TEST_F(ResourceManagerTest, AnInterruptedFirstCopyIsMadeAgainAndNeverLeavesAPart)
{
    // A first run that ended before "OriginalLocal.cdb" was written: the next one copies again.
    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    const std::string strAppData = (fs::current_path() / "xdg/Vazuvav/").string();
    fs::create_directories(strAppData);
    // The profile holds five of the seven bytes and no OriginalLocal.cdb. The missing record is
    // what tells an unfinished first copy from a database the user has changed.
    std::ofstream(strAppData + "Local.cdb") << "shipp";
    poResources->m_fn_vInit();
    EXPECT_EQ(fnRead(strAppData + "Local.cdb"), "shipped");
    EXPECT_EQ(fnRead(strAppData + "OriginalLocal.cdb"), "shipped");

    // A copy that cannot be made leaves the player's file and no part of the copy, and is the
    // profile's problem: nothing runs.
    fs::remove(strAppData + "OriginalLocal.cdb");
    fs::remove(strAppData + "Local.cdb");
    // A folder that is not empty stands where the file should go, so neither a rename nor a plain
    // remove can clear the place. The file of that name has to be removed first, or the folder
    // could not be made.
    fs::create_directories(strAppData + "Local.cdb/in the way");
    poResources->m_fn_vInit();
    EXPECT_TRUE(fs::is_directory(strAppData + "Local.cdb/in the way"));
    // The record must not be written when the database itself could not be. Otherwise the next
    // start would find a record equal to the shipped bytes and take the profile for complete.
    EXPECT_FALSE(fs::exists(strAppData + "OriginalLocal.cdb"));
    // The whole profile folder is searched because a copy that was given up may leave a temporary
    // file under another name than the database.
    for (const fs::directory_entry& roEntry : fs::directory_iterator(strAppData))
        EXPECT_NE(roEntry.path().extension(), ".tmp") << roEntry.path();
    EXPECT_NE(poResources->m_fn_strGetProblem().find("could not copy the shipped local database"), std::string::npos);
}

TEST_F(ResourceManagerTest, AProfileWhoseOriginalCannotBeWrittenNeverResetsThePlayersGame)
{
    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    poResources->m_fn_vInit();
    const std::string strAppData = poResources->m_fn_strGetAppDataFolder();
    std::ofstream(strAppData + "Local.cdb") << "played";
    // A new shipped database, and an "OriginalLocal.cdb" that cannot be replaced (a folder
    // stands in its place: permissions do not hold for every user).
    std::ofstream("install/UserHome/AppData/Local.cdb") << "patched";
    // The record is a plain file at this point and has to go before a folder can take its name.
    fs::remove(strAppData + "OriginalLocal.cdb");
    fs::create_directories(strAppData + "OriginalLocal.cdb/in the way");
    // Three starts show that the failure does not build up. If the first one replaced Local.cdb
    // before it found the record blocked, the second would keep the shipped bytes as the ".old"
    // file and the player's game would be lost.
    for (int iStart = 0; iStart < 3; ++iStart)
    {
        poResources->m_fn_vInit();
        EXPECT_NE(poResources->m_fn_strGetProblem().find("could not copy the shipped local database"), std::string::npos);
        // The player is told which file is in the way.
        EXPECT_NE(poResources->m_fn_strGetProblem().find(strAppData + "OriginalLocal.cdb is a folder"), std::string::npos)
            << poResources->m_fn_strGetProblem();
        EXPECT_EQ(fnRead(strAppData + "Local.cdb"), "played") << iStart;
        EXPECT_FALSE(fs::exists(strAppData + "Local.cdb.old")) << iStart;
    }

    // Once it can be written, the update comes and the player's game is kept beside; a later
    // reset copy of the same shipped bytes never replaces that ".old".
    fs::remove_all(strAppData + "OriginalLocal.cdb");
    poResources->m_fn_vInit();
    EXPECT_EQ(poResources->m_fn_strGetProblem(), "");
    EXPECT_EQ(fnRead(strAppData + "Local.cdb"), "patched");
    EXPECT_EQ(fnRead(strAppData + "Local.cdb.old"), "played");
    // The record is lost while Local.cdb already equals the shipped "patched". Init has to copy
    // again, but if it also kept the present database beside, "patched" would overwrite the
    // "played" that the ".old" file still holds.
    fs::remove(strAppData + "OriginalLocal.cdb");
    poResources->m_fn_vInit();
    EXPECT_EQ(fnRead(strAppData + "Local.cdb.old"), "played");
}

// The profile is guarded by a lock on a file inside it, taken by Init and given back by Destroy.
// The test goes through both directions: first the manager holds the lock and the other side is
// refused, then the other way round.
TEST_F(ResourceManagerTest, OneProgramAtATimeHoldsAProfile)
{
    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    RessourceManager::m_fn_poGetSingleton()->m_fn_vInit();
    ASSERT_EQ(RessourceManager::m_fn_poGetSingleton()->m_fn_strGetProblem(), "");
    const std::string strLock = (fs::current_path() / "xdg/Vazuvav/Vazuvav.lock").string();
    // Another open of the lock file stands for another program.
    const int iOther = open(strLock.c_str(), O_RDWR);
    ASSERT_GE(iOther, 0);
    // LOCK_NB makes the call fail at once. Without it the test would wait for ever on a lock that
    // its own process holds.
    EXPECT_NE(flock(iOther, LOCK_EX | LOCK_NB), 0);
    RessourceManager::m_fn_vDestroy();
    // Success shows that Destroy let go of the lock. It also leaves the lock with iOther, which is
    // what the second Init runs into below.
    EXPECT_EQ(flock(iOther, LOCK_EX | LOCK_NB), 0);

    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    RessourceManager::m_fn_poGetSingleton()->m_fn_vInit();
    EXPECT_NE(RessourceManager::m_fn_poGetSingleton()->m_fn_strGetProblem().find("is in use by another program"),
              std::string::npos);
    close(iOther);
}

TEST_F(ResourceManagerTest, AProfileThatCannotBeMadeIsSaidAndTheInstallationIsLeftAlone)
{
    // A plain file stands where the data home should be, so no folder can be made below it.
    std::ofstream("not a folder") << "x";
    setenv("XDG_DATA_HOME", (fs::current_path() / "not a folder").c_str(), 1);
    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    RessourceManager::m_fn_poGetSingleton()->m_fn_vInit();
    EXPECT_NE(RessourceManager::m_fn_poGetSingleton()->m_fn_strGetProblem().find("cannot be made"), std::string::npos);
    // Neither this file nor the MyDoc folder is among the things the fixture ships. If one of them
    // existed now, the failed Init would have fallen back to writing into the installation.
    EXPECT_FALSE(fs::exists("install/UserHome/AppData/Config/StageBuilder.xml"));
    EXPECT_FALSE(fs::exists("install/UserHome/MyDoc"));
}

TEST_F(ResourceManagerTest, DatabasePaths)
{
    RessourceManager::m_fn_vCreate("Vazuvav", true, "install/");
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    struct SCase { const char* m_szName; const char* m_szPath; };
    // The official database and the local one are recognised in any letter case, and the path
    // keeps the case that was asked for. The name with the tilde is matched exactly: "Local.cdb~"
    // lies beside the local database, while "local.cdb~" is treated like a user's save and goes
    // under the documents, as does a name with a subfolder.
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

// Asking for the singleton before it exists is allowed and answers null without a report, so
// callers can use it to find out whether there is one.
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
    // Both the pointer and the folders are compared. A second creation that kept the object but
    // took over its arguments would answer with "elsewhere/" in the next check.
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
    // Kind 11 is the one path here without a closing slash, so a caller must add one before
    // appending a file name. The kinds 17 and -1 lie outside the range and give an empty path.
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
    // One report for each of the two invalid kinds, and none for the valid ones.
    EXPECT_EQ(fnCountOccurrences(oLog.m_fn_strText(), "ASSERT ! Invalid type ((0))"), 2u);
}

TEST_F(ResourceManagerTest, ConfigurationFilesByKindAndTheShippedCopiesTheUserLacks)
{
    std::ofstream("install/UserHome/AppData/Config/batch.xml") << "<batch/>";
    std::ofstream("install/UserHome/AppData/Config/GraphicConfig.xml") << "<shipped/>";
    std::ofstream("install/UserHome/AppData/Config/StageBuilder.xml") << "<shipped/>";
    // The user's graphic configuration, in his own letter case: it is his, nothing is copied beside it.
    fs::create_directories("xdg/Vazuvav/Config");
    // The file has to be there before Init runs, since Init decides then which shipped files the
    // user lacks. The name differs from the shipped "GraphicConfig.xml" in case alone.
    std::ofstream("xdg/Vazuvav/Config/graphicconfig.XML") << "<mine/>";

    LogCapture oLog;
    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    poResources->m_fn_vInit();
    const std::string strAppData = poResources->m_fn_strGetAppDataFolder();
    struct SCase { int m_iKind; const char* m_szPath; const char* m_szContent; };
    // The content tells whose file was found: "mine" is the user's own, the others were copied
    // from the installation. Kinds without a path are the invalid ones.
    const SCase aoCases[] = {
        {0, "Config/GraphicConfig.xml", "<mine/>"},
        {1, "Config/Options.xml", "<options/>"},
        // "Batch.xml" is the shipped "batch.xml": one file, however its name is cased.
        {2, "Config/Batch.xml", "<batch/>"},
        {3, "Config/StageBuilder.xml", "<shipped/>"},
        {4, nullptr, nullptr},
        {-1, nullptr, nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        const std::string strPath = poResources->m_fn_szGetConfigPath(roCase.m_iKind);
        if (roCase.m_szPath == nullptr)
        {
            EXPECT_EQ(strPath, "") << roCase.m_iKind;
            continue;
        }
        EXPECT_EQ(strPath, strAppData + roCase.m_szPath);
        // The path is spelled in the manager's own way, while the file on disk may be cased
        // differently. Resolving it first is what lets "GraphicConfig.xml" open the user's
        // "graphicconfig.XML" on a file system that tells cases apart.
        EXPECT_EQ(fnRead(Plat_fnResolvePath(strPath)), roCase.m_szContent) << strPath;
    }
    // Two files whose names differ in case alone would leave it open which one is read, so the
    // shipped copy must not appear beside the user's.
    EXPECT_FALSE(fs::exists(strAppData + "Config/GraphicConfig.xml"));
    EXPECT_EQ(fnCountOccurrences(oLog.m_fn_strText(), "ASSERT ! Invalid type ((0))"), 2u);
}
