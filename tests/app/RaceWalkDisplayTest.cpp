// The race watched in 3D drawn for real on SDL's offscreen driver: the race screen reached from
// the race's preparation lights its clock, the player's rider rows, its orders and its speeds,
// and a row clicked selects its rider; then the finish's screens come in their order before the
// results. Each step's frame is kept under the build's artefacts.
#include "RaceWalk.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

TEST(RaceWalkDisplay, TheRaceScreenIsDrawnOverTheRace)
{
    ScratchFolder oScratch("race-display");
    RealHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnRaceSetup(oScratch.m_fn_oGetPath(), "race-display"), oDisplay);

    fnToTheRace(oRun);
    oRun.m_fn_vWaitFrames("race-drawn", 10);
    oRun.m_fn_vCheck("rider-rows", fnRiderRows());
    // The camera shows the player's riders at the start: their names stand over them.
    oRun.m_fn_vWaitUntil("names-over-riders", [](App_CProgramHarness& _roRun) -> std::string {
        const int iRiders = _roRun.m_fn_iCallScript("UiTest_RaceRiders");
        std::string strShown;
        for (int i = 0; i < iRiders; ++i)
        {
            App_SFrameRect oName;
            if (_roRun.m_fn_bControlRect("race.rider.r" + std::to_string(i) + ".over", &oName) && oName.m_iX >= 0 &&
                !_roRun.m_fn_strControlText("race.rider.r" + std::to_string(i) + ".over").empty())
                return "";
        }
        return "no name over any of the player's " + std::to_string(iRiders) + " riders";
    }, 200);
    for (const char* szControl : {"race.time", "race.done", "race.left", "race.rider.r0", "race.order.attack", "race.speed.10"})
        oRun.m_fn_vCheck(std::string("lit-") + szControl, fnHoldsText(szControl));
    oRun.m_fn_vClick("row-0", "race.rider.r0");
    oRun.m_fn_vWaitFrames("row-0-read", 2);
    oRun.m_fn_vCheck("row-0-selected", [](App_CProgramHarness& _roRun) -> std::string {
        const int iSelection = _roRun.m_fn_iCallScript("UiTest_RaceSelection");
        return iSelection == 1 ? "" : "the selection is " + std::to_string(iSelection) + " after a click on row 0";
    });

    // The finish's screens drawn in their order, each frame kept: the sprints, the podium, the
    // best moments, the replay.
    oRun.m_fn_vClick("speed-10", "race.speed.10");
    oRun.m_fn_vWaitUntil("finished", fnRacePhase(g_iRacePhaseSprints), 15000);
    oRun.m_fn_vCheck("lit-sprints", fnHoldsText("race.sprints.title"));
    oRun.m_fn_vClick("sprints-next", "race.sprints.next");
    oRun.m_fn_vWaitFrames("podium-drawn", 5);
    oRun.m_fn_vCheck("lit-podium", fnHoldsText("race.podium.honoured"));
    // The ceremony's view carries no name over the riders of the race standing about it.
    oRun.m_fn_vCheck("podium-without-names", [](App_CProgramHarness& _roRun) -> std::string {
        const int iRiders = _roRun.m_fn_iCallScript("UiTest_RaceRiders");
        for (int i = 0; i < iRiders; ++i)
        {
            // A name not shown is parked left of the frame.
            const std::string strOver = "race.rider.r" + std::to_string(i) + ".over";
            App_SFrameRect oName;
            if (_roRun.m_fn_bControlRect(strOver, &oName) && oName.m_iX >= 0)
                return strOver + " shows \"" + _roRun.m_fn_strControlText(strOver) + "\" over the podium";
        }
        return "";
    });
    for (const char* szStep : {"podium-second", "podium-third", "podium-done"})
        oRun.m_fn_vClick(szStep, "race.podium.next");
    oRun.m_fn_vCheck("moments", fnRacePhase(g_iRacePhaseMoments));
    oRun.m_fn_vWaitFrames("moments-drawn", 30);
    oRun.m_fn_vClick("moments-next", "race.moments.next");
    oRun.m_fn_vCheck("replay", fnRacePhase(g_iRacePhaseReplay));
    oRun.m_fn_vWaitFrames("replay-drawn", 30);
    oRun.m_fn_vCheck("lit-replay-save", fnHoldsText("race.replay.save"));
    oRun.m_fn_vClick("replay-done", "race.replay.next");
    oRun.m_fn_vWaitForScreen("results", "results");

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
