// The menus' walk on the null devices: the same steps as on the real ones, without their pixels
// and sound.
#include "MenuWalk.h"

#include <gtest/gtest.h>

TEST(MenuWalk, TheSameStepsOnTheNullDevices)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("walk-null"), oDisplay);
    SClickSound oSound;
    fnAddWalk(oRun, &oSound);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_NE(strLog.find("log ends"), std::string::npos) << strLog;
}
