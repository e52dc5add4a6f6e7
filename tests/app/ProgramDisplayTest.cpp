// The program with its window on a real display (SDL's offscreen driver): it opens the window
// the graphic configuration asks for, starts the menus, reaches the state of the first action
// and ends when a script asks to quit.
#include "support/CommandRun.h"
#include "RecordingProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(ProgramDisplay, TheWindowOpensTheFirstActionIsTakenAndAQuitEndsTheRunCleanly)
{
    // An installation of the test's own: local data keeps the profile inside it.
    fs::copy(VZV_GAME_DIR, "install", fs::copy_options::recursive);
    fnWriteRecordingProject("project", VZV_SCRIPTS_DIR "/natives.cn");
    const SCommandRun oRun = fnRunCommand("VZV_INSTALL_DIR='" + (fs::current_path() / "install").string() +
                                          "' VZV_SCRIPTS_DIR='" + (fs::current_path() / "project").string() +
                                          "' timeout 300 '" VZV_PROGRAM "' -localdata");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("with its window"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  | enter 4\n"), std::string::npos) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("  | timer: quit\n"), std::string::npos) << oRun.m_strOutput;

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
