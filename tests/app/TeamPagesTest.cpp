// The team's pages on the null devices: the same steps as on the real ones, without their
// pixels.
#include "TeamPages.h"

TEST(TeamPages, TheSameStepsOnTheNullDevices)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnTeamSetup("team-null"), oDisplay);
    STeamRun oTeam;
    fnAddTeamPages(oRun, &oTeam);
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
