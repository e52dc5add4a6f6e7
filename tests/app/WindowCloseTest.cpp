// The window's close played by the program harness on the null devices: on the title, the
// question before quitting answered or closed over; in the hub of a career, "Save and quit" then
// a close while the program ends, and a close over the save's name that ends the program
// without a half-written save; in a race, the race's abandon question refused, then agreed to.
// Each run ends by itself with status 0.
#include "WindowCloseWalk.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(WindowClose, OnTheTitleTheQuestionIsAskedAndASecondCloseEndsTheRun)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("close-title"), oDisplay);
    SCloseWalk oWalk;
    fnAddTitleSecondClose(oRun, &oWalk);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_EQ(fnEndedCleanly(oRun, iStatus, oWalk), "");
    // The close ended it, on the title, not the scripts' leaving.
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateTitle);
    EXPECT_NE(oRun.m_fn_strGetRunLog().find("[game] the window's close ends the program"), std::string::npos);
}

TEST(WindowClose, TheQuestionAgreedToEndsTheRun)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("close-agreed"), oDisplay);
    SCloseWalk oWalk;
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vCloseWindow("close");
    oRun.m_fn_vWaitForControl("quit-asked", "quit.ok");
    fnMarkLastStep(oRun, &oWalk);
    oRun.m_fn_vClick("leave", "quit.ok");
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_EQ(fnEndedCleanly(oRun, iStatus, oWalk), "");
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
}

TEST(WindowClose, InTheHubSaveAndQuitKeepsTheSaveWholeWhenTheWindowClosesRightAfter)
{
    ScratchFolder oScratch("close-hub");
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnHubCloseSetup(oScratch.m_fn_oGetPath(), "close-hub"), oDisplay);
    SCloseWalk oWalk;
    fnAddToTheHub(oRun);
    fnAddSaveAndQuitThenClose(oRun, &oWalk, "Closed");
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_EQ(fnEndedCleanly(oRun, iStatus, oWalk), "");
    // The answer ended the run: the game left by its scripts, the save made first.
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
    EXPECT_EQ(fnSaveLoads(oRun, "Closed", oWalk.m_iDateAtSave), "");
    EXPECT_EQ(fnClosedAfterTheSave(oRun, "Closed"), "");
    // The save the run started on is untouched.
    EXPECT_EQ(fnReadCloseFile(fs::path(oRun.m_fn_strGetInstallFolder()) / g_szCloseSaves / "career7.cdb"),
              fnReadCloseFile(g_szCareerSave));
}

// The question answered with "Save and quit", the save's name asked, then the window closed
// again: the program ends without saving, and leaves no file in the saves but the one it had.
TEST(WindowClose, ASecondCloseOverTheSavesNameEndsTheRunWithTheSavesAsTheyWere)
{
    ScratchFolder oScratch("close-over-save");
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnHubCloseSetup(oScratch.m_fn_oGetPath(), "close-over-save"), oDisplay);
    SCloseWalk oWalk;
    fnAddToTheHub(oRun);
    oRun.m_fn_vCloseWindow("close");
    oRun.m_fn_vWaitForControl("quit-asked", "quit.save");
    oRun.m_fn_vClick("save-and-quit", "quit.save");
    oRun.m_fn_vWaitForControl("save-asked", "save.name");
    oRun.m_fn_vClick("name-field", "save.name");
    oRun.m_fn_vType("name", "Unsaved");
    fnMarkLastStep(oRun, &oWalk);
    oRun.m_fn_vCloseWindow("second-close");
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_EQ(fnEndedCleanly(oRun, iStatus, oWalk), "");
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateCalendar);
    const fs::path oSaves = fs::path(oRun.m_fn_strGetInstallFolder()) / g_szCloseSaves;
    std::vector<std::string> astrFiles;
    for (const fs::directory_entry& roEntry : fs::directory_iterator(oSaves))
        if (roEntry.is_regular_file())
            astrFiles.push_back(roEntry.path().filename().string());
    EXPECT_EQ(astrFiles, std::vector<std::string>{"career7.cdb"});
    EXPECT_EQ(fnReadCloseFile(oSaves / "career7.cdb"), fnReadCloseFile(g_szCareerSave));
}

TEST(WindowClose, InARaceTheAbandonQuestionIsAskedAndAgreedToEndsTheRun)
{
    ScratchFolder oScratch("close-race");
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnRaceSetup(oScratch.m_fn_oGetPath(), "close-race"), oDisplay);
    SCloseWalk oWalk;
    fnAddRaceAbandonOnClose(oRun, &oWalk);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_EQ(fnEndedCleanly(oRun, iStatus, oWalk), "");
    // The race left for the simulation of its stage, its results, then the program left.
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_EQ(strLog.find("to state SYS_game_state_RaceLeft"), std::string::npos) << "the game was ended with the race";
    const std::size_t uiLeft = strLog.find("from state SYS_game_state_Race3D to state SYS_game_state_SimulatedRace");
    EXPECT_NE(uiLeft, std::string::npos) << "the race was not left for the simulation of its stage";
    EXPECT_NE(strLog.find("[game] exit requested", uiLeft == std::string::npos ? 0 : uiLeft), std::string::npos);
}
