// The team's pages in the whole program on the real devices (SDL's offscreen driver): a career's
// roster, a rider's page, training, staff, scouts and camps used as a player uses them, their
// pixels checked and every step's frame kept under the build's artefacts.
#include "TeamPages.h"

TEST(TeamPagesDisplay, RosterRiderTrainingStaffScoutsAndCampsAsAPlayerUsesThem)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnTeamSetup("team"), oDisplay);
    STeamRun oTeam;
    fnAddTeamPages(oRun, &oTeam);
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
