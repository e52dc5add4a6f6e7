// The options screen's walk on the real devices, its frames kept: the controls are drawn, and
// the same checks as on the null devices hold.
#include "OptionsWalk.h"

#include <gtest/gtest.h>

TEST(OptionsDisplay, ModesVolumesCancelOkAndTheLanguageAsAPlayerSetsThem)
{
    RealHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnWalkSetup("options-display", false), oDisplay);
    SOptionsWalk oWalk;
    fnAddOptionsWalk(oRun, "options-display", &oWalk);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
}
