// The game section's pages inside a game on the null devices: options, saving and loading, then
// the main menu's loading screen; each section of the bar opened at its first page.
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

// A section of the bar opens at the page of its first entry, in place of the hub's own content:
// the team at its riders, the finances at their budget, the results at their standings, the
// news at the inbox, the game at its save page.
TEST(GamePages, EachSectionOpensAtItsFirstPage)
{
    struct SCase
    {
        const char* m_szSection;
        const char* m_szPageControl;
    };
    const SCase aoCases[] = {{"section0", "roster.table"},
                             {"section3", "finances.account.0.label"},
                             {"section4", "stand.page"},
                             {"section5", "news.page"},
                             {"section6", "gamesave.panel"}};
    NullHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnPagesSetup("section-pages-null"), oDisplay);
    oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
    oRun.m_fn_vWaitForControl("hub-shown", "section.home");
    for (const SCase& roCase : aoCases)
    {
        const std::string strStep = roCase.m_szSection;
        oRun.m_fn_vClick(strStep, roCase.m_szSection);
        oRun.m_fn_vWaitForControl(strStep + "-first-page", roCase.m_szPageControl);
        oRun.m_fn_vCheck(strStep + "-in-place-of-the-hub", [](App_CProgramHarness& _roRun) -> std::string {
            return _roRun.m_fn_iCallScript("UiTest_PageShown") == 1 ? "" : "no page shown";
        });
    }
    // The overview brings the hub's own content back.
    oRun.m_fn_vClick("overview", "section.home");
    oRun.m_fn_vWaitUntil("hub-again", [](App_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_PageShown") == 0 ? "" : "a page is still shown";
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
