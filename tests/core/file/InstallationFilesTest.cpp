// The installation files a run could not load: which paths are the installation's, how a file
// noted twice under two spellings counts once, and the text the player is shown of them.
#include "core/file/InstallationFiles.h"

#include "core/file/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The test's folder is the installation, with a file, a folder of files and the profile below it.
class InstallationFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oInstall = fs::current_path() / "install";
        fs::create_directories(m_oInstall / "TQ_Gui" / "Fonts");
        fs::create_directories(m_oInstall / "UserHome" / "AppData" / "Cache");
        std::ofstream(m_oInstall / "TQ_Gui" / "skin.msh") << "kit";
        m_oCaller = fs::current_path();
        // As the program names it, with its separator.
        File_fnSetRootDir((m_oInstall.string() + "/").c_str());
        File_fnForgetUnloadedInstallationFiles();
    }
    void TearDown() override
    {
        File_fnForgetUnloadedInstallationFiles();
        File_fnSetRootDir(m_oCaller.string().c_str());
    }

    fs::path m_oInstall;
    fs::path m_oCaller;
};

} // namespace

TEST_F(InstallationFilesTest, OnlyFilesOfTheInstallationOutsideItsProfileAreItsOwn)
{
    struct SCase
    {
        std::string m_strPath;
        std::string m_strExpected; // "" when the file is no installation file
    };
    const fs::path oOutside = m_oCaller / "elsewhere.msh";
    const SCase aoCases[] = {
        {"TQ_Gui/skin.msh", "TQ_Gui/skin.msh"},
        {"./TQ_Gui/skin.msh", "TQ_Gui/skin.msh"},
        {".\\TQ_Gui\\skin.msh", "TQ_Gui/skin.msh"},
        // Spelled in another case, as the file layer finds it.
        {"tq_gui/SKIN.msh", "TQ_Gui/skin.msh"},
        // Missing files are named as asked for.
        {"TQ_Gui/Fonts/DejaVuSans16_A.NFF", "TQ_Gui/Fonts/DejaVuSans16_A.NFF"},
        {"Sound/Menu/click.ogg", "Sound/Menu/click.ogg"},
        {"Shaders/", "Shaders"},
        {(m_oInstall / "Sound" / "Menu" / "click.ogg").string(), "Sound/Menu/click.ogg"},
        // The player's files and the profile's caches.
        {"UserHome/AppData/Cache/scene.nif", ""},
        {"userhome/MyDoc/Replay/race.rpl", ""},
        {(m_oInstall / "UserHome" / "AppData" / "Local.cdb").string(), ""},
        {oOutside.string(), ""},
        {"../elsewhere.msh", ""},
        {"TQ_Gui/../../elsewhere.msh", ""},
        {"", ""},
        {".", ""},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(File_fnGetInstallationPath(roCase.m_strPath), roCase.m_strExpected) << roCase.m_strPath;
}

TEST_F(InstallationFilesTest, AFileNotedUnderTwoSpellingsCountsOnceAndThePlayersFilesAreNotNoted)
{
    EXPECT_TRUE(File_fnNoteIfInstallationFile("./TQ_Gui/skin.msh", "mesh"));
    EXPECT_TRUE(File_fnNoteIfInstallationFile((m_oInstall / "TQ_Gui" / "skin.msh").string(), "menu kit"));
    EXPECT_FALSE(File_fnNoteIfInstallationFile("UserHome/AppData/Cache/scene.nif", "scene"));
    EXPECT_FALSE(File_fnNoteIfInstallationFile((m_oCaller / "save.cdb").string(), "save"));
    const std::vector<File_SUnloadedFile> aoFiles = File_fnGetUnloadedInstallationFiles();
    ASSERT_EQ(aoFiles.size(), 1u);
    EXPECT_EQ(aoFiles[0].m_strPath, "TQ_Gui/skin.msh");
    // The first kind it was noted under stays.
    EXPECT_EQ(aoFiles[0].m_strKind, "mesh");
    EXPECT_EQ(aoFiles[0].m_iTimes, 2);
}

TEST_F(InstallationFilesTest, TheTextNamesTheFilesFromTheFirstNotToldUpToItsCapThenCountsTheOthers)
{
    EXPECT_EQ(File_fnDescribeUnloadedFiles(0, 3), "");
    for (int i = 0; i < 6; ++i)
        File_fnNoteUnloadedInstallationFile("Sound/s" + std::to_string(i) + ".ogg", "sound");
    EXPECT_EQ(File_fnDescribeUnloadedFiles(0, 3), "Sound/s0.ogg (sound)\nSound/s1.ogg (sound)\nSound/s2.ogg (sound)\nand 3 more\n");
    // The files already told are left out.
    EXPECT_EQ(File_fnDescribeUnloadedFiles(4, 3), "Sound/s4.ogg (sound)\nSound/s5.ogg (sound)\n");
    EXPECT_EQ(File_fnDescribeUnloadedFiles(6, 3), "");
}
