// The game section's pages inside a game on the real devices: the options page, the save page
// and its dialog, and the main menu's loading screen drawn; each step's frame kept under the
// build's artefacts.
#include "GamePagesWalk.h"

#include <gtest/gtest.h>

TEST(GamePagesDisplay, OptionsAreRestoredUnlessKeptAndTheSavePageSavesAndLoadsInTheGame)
{
    RealHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnPagesSetup("game-pages"), oDisplay);
    SGamePages oState;
    fnAddGamePagesWalk(oRun, &oState);
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
