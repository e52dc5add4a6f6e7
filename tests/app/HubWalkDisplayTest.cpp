// The season's screens drawn for real on SDL's offscreen driver: on a career the test's script
// starts, the calendar's hub (its summary and the team's funds) and the race's preparation light
// their texts; each step's frame is kept under the build's artefacts.
#include "HubWalk.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

TEST(HubWalkDisplay, TheHubAndTheRacesPreparationAreDrawn)
{
    ScratchFolder oScratch("hub-display");
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnSeasonSetup(oScratch.m_fn_oGetPath(), "hub-display"), oDisplay);

    int iTeam = 0;
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vDo("start-career", [&iTeam](AppTestkit_CProgramHarness& _roRun) { iTeam = _roRun.m_fn_iCallScript("UiTest_StartCareerOnStageDay", {"1"}); });
    oRun.m_fn_vWaitForScreen("hub", "hub", 600);
    oRun.m_fn_vCheck("a-team-that-rides-today", [&iTeam](AppTestkit_CProgramHarness&) -> std::string {
        return iTeam > 0 ? "" : "no team rides the first stage day's race";
    });
    // The hub's first frame shows the stage day and the team that rides it.
    oRun.m_fn_vCheck("first-frame-bar", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strTeam = _roRun.m_fn_strCallScript("UiTest_PlayersTeamName");
        if (_roRun.m_fn_strControlText("hub.bar.team") != strTeam)
            return "the top bar reads \"" + _roRun.m_fn_strControlText("hub.bar.team") + "\" for \"" + strTeam + "\"";
        return _roRun.m_fn_strControlText("hub.bar.date").find("1970") == std::string::npos ? "" : "the top bar reads 1970";
    });
    for (const char* szControl : {"hub.continue", "hub.next_race", "hub.cal.r0.race", "hub.cal.r0.date", "section0", "hub.bar.date",
                                "hub.bar.funds", "hub.next.race", "hub.team.fit", "hub.latest.race"})
        oRun.m_fn_vCheck(std::string("lit-") + szControl, fnHoldsText(szControl));
    oRun.m_fn_vClick("continue", "hub.continue");
    oRun.m_fn_vWaitForScreen("preparation", "race_prep");
    oRun.m_fn_vWaitFrames("drawn", 2);
    for (const char* szControl : {"prep.race", "prep.stage.name", "prep.roster.r0", "prep.simulate", "prep.back", "prep.bar.funds"})
        oRun.m_fn_vCheck(std::string("lit-") + szControl, fnHoldsText(szControl));
    oRun.m_fn_vClick("back", "prep.back");
    oRun.m_fn_vWaitForScreen("hub-again", "hub");

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
