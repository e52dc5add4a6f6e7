// The menus walked as a player walks them, in the whole program on the real devices (SDL's
// offscreen driver, the sound output's loopback): the frames checked and kept under the build's
// artefacts.
#include "MenuWalk.h"

#include <gtest/gtest.h>

TEST(MenuWalkDisplay, TitleMainMenuAndQuitOnTheRealDevices)
{
    RealHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnWalkSetup("walk"), oDisplay);
    fnAddWalk(oRun);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_NE(strLog.find("log ends"), std::string::npos) << strLog;
}
