// The window's close on SDL's offscreen driver, the desktop's request given as SDL gives it (its
// quit event): played by the program harness on the title, in the hub of a career ("Save and
// quit", then a close right after) and in a race (the abandon question), the questions drawn;
// and the program itself run as a player runs it, closed twice on its title, ending with status
// 0 and its run log closed.
#include "WindowCloseWalk.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

TEST(WindowCloseDisplay, OnTheTitleTheQuestionIsDrawnAndASecondCloseEndsTheRun)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("close-title-display"), oDisplay);
    SCloseWalk oWalk;
    fnAddTitleSecondClose(oRun, &oWalk);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_EQ(fnEndedCleanly(oRun, iStatus, oWalk), "");
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateTitle);
}

TEST(WindowCloseDisplay, InTheHubSaveAndQuitThenACloseKeepsTheSaveWhole)
{
    ScratchFolder oScratch("close-hub-display");
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnHubCloseSetup(oScratch.m_fn_oGetPath(), "close-hub-display"), oDisplay);
    SCloseWalk oWalk;
    fnAddToTheHub(oRun);
    fnAddSaveAndQuitThenClose(oRun, &oWalk, "Closed");
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_EQ(fnEndedCleanly(oRun, iStatus, oWalk), "");
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
    EXPECT_EQ(fnSaveLoads(oRun, "Closed", oWalk.m_iDateAtSave), "");
    EXPECT_EQ(fnClosedAfterTheSave(oRun, "Closed"), "");
}

TEST(WindowCloseDisplay, InARaceTheAbandonQuestionIsDrawnAndAgreedToEndsTheRun)
{
    ScratchFolder oScratch("close-race-display");
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnRaceSetup(oScratch.m_fn_oGetPath(), "close-race-display"), oDisplay);
    SCloseWalk oWalk;
    fnAddRaceAbandonOnClose(oRun, &oWalk);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_EQ(fnEndedCleanly(oRun, iStatus, oWalk), "");
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
}

namespace {

// The program started as a player starts it, on an installation and a home of the test's own,
// SDL's quit event pushed into it each time the test asks (tests/app/close/PushQuitPreload.cpp).
class CClosedProgram
{
public:
    CClosedProgram()
    {
        const fs::path oHere = fs::current_path();
        fs::copy(VZV_GAME_DIR, oHere / "install", fs::copy_options::recursive);
        fs::create_directories(oHere / "home");
        fs::create_directories(oHere / "xdg");
        m_oTrigger = oHere / "push-quit";
        m_oLog = oHere / "xdg/Vazuvav/Vazuvav.log";
        m_oOutput = oHere / "output.txt";
        // The sanitizers' runtime, linked first into the program, lets the preloaded library
        // come before it.
        const char* szAsan = std::getenv("ASAN_OPTIONS");
        const std::string strAsan = std::string(szAsan != nullptr ? szAsan : "") + ":verify_asan_link_order=0";
        m_astrEnvironment = {"VZV_INSTALL_DIR=" + (oHere / "install").string(), "HOME=" + (oHere / "home").string(),
                             "XDG_DATA_HOME=" + (oHere / "xdg").string(), "SDL_VIDEODRIVER=offscreen",
                             "LD_PRELOAD=" VZV_PUSH_QUIT_LIBRARY, "VZV_PUSH_QUIT_FILE=" + m_oTrigger.string(),
                             "ASAN_OPTIONS=" + strAsan};
        for (char** pszVariable = environ; *pszVariable != nullptr; ++pszVariable)
        {
            const std::string strVariable = *pszVariable;
            const std::string strName = strVariable.substr(0, strVariable.find('='));
            bool bSet = false;
            for (const std::string& rstrOwn : m_astrEnvironment)
                bSet = bSet || rstrOwn.compare(0, strName.size() + 1, strName + "=") == 0;
            if (!bSet && strName != "VZV_SCRIPTS_DIR")
                m_astrEnvironment.push_back(strVariable);
        }
    }
    ~CClosedProgram()
    {
        // A program that did not end is stopped: the test has failed already.
        if (m_iPid > 0 && !m_bEnded)
        {
            kill(m_iPid, SIGKILL);
            int iStatus = 0;
            waitpid(m_iPid, &iStatus, 0);
        }
    }

    bool m_fn_bStart()
    {
        std::vector<char*> apszArguments = {const_cast<char*>(VZV_PROGRAM), const_cast<char*>("-english"), nullptr};
        std::vector<char*> apszEnvironment;
        for (std::string& rstrVariable : m_astrEnvironment)
            apszEnvironment.push_back(rstrVariable.data());
        apszEnvironment.push_back(nullptr);
        posix_spawn_file_actions_t oActions;
        posix_spawn_file_actions_init(&oActions);
        posix_spawn_file_actions_addopen(&oActions, 1, m_oOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&oActions, 1, 2);
        const int iError = posix_spawn(&m_iPid, VZV_PROGRAM, &oActions, nullptr, apszArguments.data(), apszEnvironment.data());
        posix_spawn_file_actions_destroy(&oActions);
        return iError == 0;
    }

    // Waits until the run log holds the text (from where the last wait found its text on);
    // false when the program ended first or the time ran out.
    bool m_fn_bWaitForLog(const std::string& _strText)
    {
        for (int iTry = 0; iTry < s_iMaxTries; ++iTry)
        {
            const std::string strLog = fnReadCloseFile(m_oLog);
            const std::size_t uiFound = strLog.find(_strText, m_uiLogPosition);
            if (uiFound != std::string::npos)
            {
                m_uiLogPosition = uiFound + _strText.size();
                return true;
            }
            if (m_fn_bEnded())
                return false;
            std::this_thread::sleep_for(s_oPause);
        }
        return false;
    }

    // The desktop asks the program to end: SDL's quit event, at its next look at its events.
    void m_fn_vPushQuit() { std::ofstream(m_oTrigger) << "quit\n"; }

    // The program's exit status once it ended (-1 when it did not end in time or was killed).
    int m_fn_iWaitForExit()
    {
        for (int iTry = 0; iTry < s_iMaxTries && !m_fn_bEnded(); ++iTry)
            std::this_thread::sleep_for(s_oPause);
        if (!m_bEnded)
            return -1;
        return WIFEXITED(m_iStatus) ? WEXITSTATUS(m_iStatus) : 128 + WTERMSIG(m_iStatus);
    }

    std::string m_fn_strOutput() const { return fnReadCloseFile(m_oOutput); }
    std::string m_fn_strLog() const { return fnReadCloseFile(m_oLog); }

private:
    bool m_fn_bEnded()
    {
        if (!m_bEnded && m_iPid > 0 && waitpid(m_iPid, &m_iStatus, WNOHANG) == m_iPid)
            m_bEnded = true;
        return m_bEnded;
    }

    // Five minutes in all: the first start compiles the scripts, under the sanitizers too.
    static constexpr int s_iMaxTries = 3000;
    static constexpr std::chrono::milliseconds s_oPause{100};

    std::vector<std::string> m_astrEnvironment;
    fs::path m_oTrigger;
    fs::path m_oLog;
    fs::path m_oOutput;
    pid_t m_iPid = -1;
    int m_iStatus = 0;
    bool m_bEnded = false;
    std::size_t m_uiLogPosition = 0;
};

} // namespace

// The program itself: closed on its title, it asks; closed again, it ends with status 0 (not
// the abort of a renderer left without its window), its summary and its run log closed.
TEST(WindowCloseDisplay, TheProgramClosedTwiceOnItsTitleEndsWithStatusZero)
{
    CClosedProgram oProgram;
    ASSERT_TRUE(oProgram.m_fn_bStart());
    ASSERT_TRUE(oProgram.m_fn_bWaitForLog("[game] main loop")) << oProgram.m_fn_strOutput() << oProgram.m_fn_strLog();
    oProgram.m_fn_vPushQuit();
    ASSERT_TRUE(oProgram.m_fn_bWaitForLog("[game] window closed: the player is asked first"))
        << oProgram.m_fn_strOutput() << oProgram.m_fn_strLog();
    // The question stays open: the program goes on until the player answers.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(oProgram.m_fn_strLog().find("[game] main loop ended"), std::string::npos);
    oProgram.m_fn_vPushQuit();
    EXPECT_EQ(oProgram.m_fn_iWaitForExit(), 0) << oProgram.m_fn_strOutput() << oProgram.m_fn_strLog();
    EXPECT_NE(oProgram.m_fn_strOutput().find("ended by the window's close"), std::string::npos) << oProgram.m_fn_strOutput();
    const std::string strLog = oProgram.m_fn_strLog();
    std::size_t uiPosition = 0;
    for (const char* szStep : {"[menus] the window's close asks the player first", "[menus] the window closed again: the program ends",
                               "[game] the window's close ends the program", "[game] main loop ended", "log ends"})
    {
        uiPosition = strLog.find(szStep, uiPosition);
        ASSERT_NE(uiPosition, std::string::npos) << szStep << "\n" << strLog;
    }
}
