// The program with its window on a real display (SDL's offscreen driver): it opens the window
// the graphic configuration asks for, starts the menus, reaches the state of the first action
// and ends when a script asks to quit; on a driver without OpenGL 3.3 it tells the player why
// it ends.
#include "support/CommandRun.h"
#include "RecordingProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// An installation of the test's own: the sample one, with the run folder's pointer and shaders
// that the window's start reads. Local data keeps the profile inside it.
void fnMakeInstallation()
{
    fs::copy(VZV_GAME_DIR, "install", fs::copy_options::recursive);
    for (const char* szFolder : {"TQ_Gui/mouse", "Shaders"})
    {
        fs::create_directories(fs::path("install") / szFolder);
        fs::copy(fs::path(VZV_RUN_FOLDER) / szFolder, fs::path("install") / szFolder, fs::copy_options::recursive);
    }
}

} // namespace

TEST(ProgramDisplay, TheWindowOpensTheFirstActionIsTakenAndAQuitEndsTheRunCleanly)
{
    fnMakeInstallation();
    fnWriteRecordingProject("project", VZV_SCRIPTS_DIR "/natives.cn");
    const SCommandRun oRun = fnRunCommand("VZV_INSTALL_DIR='" + (fs::current_path() / "install").string() +
                                          "' VZV_SCRIPTS_DIR='" + (fs::current_path() / "project").string() +
                                          "' timeout 300 '" VZV_PROGRAM "' -localdata");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("with its window"), std::string::npos) << oRun.m_strOutput;
    EXPECT_EQ(oRun.m_strOutput.find("fallback"), std::string::npos) << oRun.m_strOutput;
    // The terminal says where the run log is as the window opens.
    EXPECT_NE(oRun.m_strOutput.find("Vazuvav: the run log is " + (fs::current_path() / "install/UserHome/AppData/Vazuvav.log").string() + "\n"),
              std::string::npos)
        << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  | enter 4\n"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  | timer: quit\n"), std::string::npos) << oRun.m_strOutput;
    // The summary counts the frames the window showed.
    EXPECT_EQ(oRun.m_strOutput.find("main loop  0 frames"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  main loop  "), std::string::npos) << oRun.m_strOutput;

    std::ifstream oFile("install/UserHome/AppData/Vazuvav.log");
    std::stringstream oText;
    oText << oFile.rdbuf();
    const std::string strLog = oText.str();
    std::size_t uiPosition = 0;
    // The sample installation has no graphic configuration: the context's own 640 x 480.
    for (const char* szStep : {"[game] window 640x480 open", "Menus on a 640x480 frame", "[game] main loop",
                               "[game] exit requested", "[game] main loop ended", "log ends"})
    {
        uiPosition = strLog.find(szStep, uiPosition);
        ASSERT_NE(uiPosition, std::string::npos) << szStep << "\n" << strLog;
    }
}

TEST(ProgramDisplay, ADriverWithoutOpenGl33IsToldInABoxOnTheTerminalAndInTheLogAndEndsTheRun)
{
    fnMakeInstallation();
    fnWriteRecordingProject("project", VZV_SCRIPTS_DIR "/natives.cn");
    // Mesa told to offer OpenGL 3.0 at most.
    const SCommandRun oRun = fnRunCommand("MESA_GL_VERSION_OVERRIDE=3.0 VZV_INSTALL_DIR='" + (fs::current_path() / "install").string() +
                                          "' VZV_SCRIPTS_DIR='" + (fs::current_path() / "project").string() +
                                          "' timeout 300 '" VZV_PROGRAM "' -localdata");
    EXPECT_EQ(oRun.m_iExitCode, 255) << oRun.m_strOutput;
    // The box, written out on the display nobody sees, and the terminal's line.
    EXPECT_NE(oRun.m_strOutput.find("[Vazuvav]\nFailed to initialize the 3D engine."), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("Vazuvav: Failed to initialize the 3D engine."), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("the graphics driver offers OpenGL 3.0"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("Vazuvav: the run log is "), std::string::npos) << oRun.m_strOutput;
    std::ifstream oFile("install/UserHome/AppData/Vazuvav.log");
    std::stringstream oText;
    oText << oFile.rdbuf();
    EXPECT_NE(oText.str().find("the game needs OpenGL 3.3"), std::string::npos) << oText.str();
    // The next start works the settings out again.
    std::ifstream oOptions("install/UserHome/AppData/Config/Options.xml");
    std::stringstream oOptionsText;
    oOptionsText << oOptions.rdbuf();
    EXPECT_NE(oOptionsText.str().find("autodetect=\"1\""), std::string::npos) << oOptionsText.str();
}
