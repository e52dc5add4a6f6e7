// The game section's pages inside a game on the null devices: options, saving and loading, then
// the main menu's loading screen.
#include "GamePagesWalk.h"

#include <gtest/gtest.h>

TEST(GamePages, OptionsAreRestoredUnlessKeptAndTheSavePageSavesAndLoadsInTheGame)
{
    NullHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnPagesSetup("game-pages-null"), oDisplay);
    SGamePages oState;
    fnAddGamePagesWalk(oRun, &oState);
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_TRUE(std::filesystem::is_regular_file("game-pages-null/UserHome/MyDoc/Database/Solo/D1.cdb"));
    EXPECT_NE(strLog.find("[menus] save loaded: career7"), std::string::npos);
}
