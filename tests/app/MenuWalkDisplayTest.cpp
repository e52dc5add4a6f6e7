// The menus walked as a player walks them, in the whole program on the real devices (SDL's
// offscreen driver, the sound output's loopback): the frames checked and kept under the build's
// artefacts.
#include "MenuWalk.h"

#include <gtest/gtest.h>

TEST(MenuWalkDisplay, TitleMainMenuOptionsAndQuitAsAPlayerWalksThem)
{
    RealHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnWalkSetup("walk"), oDisplay);
    SClickSound oSound;
    fnAddWalk(oRun, &oSound);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
    // The button's click is heard within two frames.
    EXPECT_GT(oSound.m_iAfter, oSound.m_iBefore + 1000) << "before " << oSound.m_iBefore << ", after " << oSound.m_iAfter;
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_NE(strLog.find("log ends"), std::string::npos) << strLog;
}
