#include "platform/AppData.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(FileSystem, BackslashesBecomeSlashes)
{
    EXPECT_EQ(Plat_fnNormalizeSeparators("Gameplay\\Log\\Roster"), "Gameplay/Log/Roster");
}

TEST(FileSystem, NamesMatchWithoutRegardToCase)
{
    fs::remove_all("cases");
    fs::create_directories("cases/Gameplay/Log");
    std::ofstream("cases/Gameplay/Log/Scout.log") << "x";

    EXPECT_EQ(Plat_fnResolvePath("cases/GamePlay/LOG/scout.log"), "cases/Gameplay/Log/Scout.log");
    EXPECT_EQ(Plat_fnResolvePath("cases\\GAMEPLAY\\Log\\New.log"), "cases/Gameplay/Log/New.log");
    // Past the first name that matches nothing, names are kept as written.
    EXPECT_EQ(Plat_fnResolvePath("cases/Missing/GamePlay"), "cases/Missing/GamePlay");

    // Both spellings of one folder lead to one folder.
    EXPECT_TRUE(Plat_fnCreateFolders("cases/GamePlay/Log/Sub"));
    EXPECT_TRUE(fs::is_directory("cases/Gameplay/Log/Sub"));
    EXPECT_FALSE(fs::exists("cases/GamePlay"));
}

TEST(FileSystem, AppDataFolderFollowsXdgAndEndsInSlash)
{
    const std::string strData = (fs::current_path() / "xdg-test").string();
    setenv("XDG_DATA_HOME", strData.c_str(), 1);
    EXPECT_EQ(Plat_fnGetAppDataFolder("Vazuvav"), strData + "/Vazuvav/");
    setenv("XDG_DATA_HOME", "relative", 1); // not absolute: ignored, as the XDG rules say
    setenv("HOME", "/home/rider", 1);
    EXPECT_EQ(Plat_fnGetAppDataFolder("Vazuvav"), "/home/rider/.local/share/Vazuvav/");
}

// A system error as the player reads it: its name and words, a full disk said as such.
TEST(FileSystem, ErrorTextsNameTheErrorAndAFullDisk)
{
    EXPECT_EQ(Plat_fnErrorText(ENOSPC), "the disk is full (ENOSPC: No space left on device)");
    EXPECT_EQ(Plat_fnErrorText(EDQUOT), "the disk is full (EDQUOT: Disk quota exceeded)");
    EXPECT_EQ(Plat_fnErrorText(EACCES), "EACCES: Permission denied");
    EXPECT_EQ(Plat_fnErrorText(0), "an error the system did not name");
}
