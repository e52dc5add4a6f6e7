// The menus' walk on the null devices: the same steps as on the real ones, without their pixels.
#include "MenuWalk.h"

#include <gtest/gtest.h>

TEST(MenuWalk, TheSameStepsOnTheNullDevices)
{
    NullHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnWalkSetup("walk-null"), oDisplay);
    fnAddWalk(oRun);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_NE(strLog.find("log ends"), std::string::npos) << strLog;
}
