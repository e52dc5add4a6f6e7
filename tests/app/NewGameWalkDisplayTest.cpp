// A career made as a player makes it, in the whole program on the real devices: the frames of
// its loading drawn, the team list and the desk lit, each step's frame kept under the build's
// artefacts.
#include "NewGameWalk.h"

#include <gtest/gtest.h>

TEST(NewGameWalkDisplay, ACareerFromTheMainMenuToTheCalendar)
{
    RealHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnWalkSetup("career"), oDisplay);
    SNewGame oGame;
    fnAddCareerWalk(oRun, &oGame, false);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    // Each step of the loading draws a frame.
    EXPECT_GE(oGame.m_iLoadingFrames, 4);
}
