// The tutorial walked from the main menu on the null devices: a mission raced from its scenario
// file on the race screen, restarted, closed without leaving it, and left; a mission raced to its end marked done and kept in the profile; a
// scenario file that does not load leaves the riders on the grid, reported; a mission whose
// stage the game lacks is refused.
#include "TutorialWalk.h"

TEST(TutorialWalk, AMissionRacesFromItsFileRestartsAsItAndIsLeftWithoutAGame)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnTutorialSetup("tutorial-null");
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    fnAddMission(oRun, 2);
    oRun.m_fn_vCheck("mission-2", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        IRS2_CAbstractRace* poRace = fnRace(_roRun);
        IRS2_CTutorialMission* poMission = poRace != nullptr ? poRace->m_fn_poGetTutorialMission() : nullptr;
        if (poMission == nullptr)
            return "no tutorial mission runs";
        return poMission->m_fn_roGetName() == "Mission_2" ? "" : "the mission is " + poMission->m_fn_roGetName();
    });
    oRun.m_fn_vCheck("riders-placed", fnRidersAsTheFileSays("Mission_2"));
    // The race listens on the program's race port: this build tree's (VZV_RACE_PORT), else the
    // game's own.
    oRun.m_fn_vCheck("race-port", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const char* szPort = std::getenv("VZV_RACE_PORT");
        const int iPort = szPort != nullptr && *szPort != '\0' ? std::atoi(szPort) : 3033;
        IRS2_CAbstractRace* poRace = fnRace(_roRun);
        if (poRace == nullptr)
            return "no race";
        return poRace->m_fn_usGetServerPort() == iPort
                   ? ""
                   : "the race's port is " + std::to_string(poRace->m_fn_usGetServerPort()) + ", not " + std::to_string(iPort);
    });
    // 20 s of racing move the riders away from the file's places.
    oRun.m_fn_vDo("ride", [](AppTestkit_CProgramHarness& _roRun) {
        IRS2_CAbstractRace* poRace = fnRace(_roRun);
        if (poRace == nullptr)
            return;
        poRace->m_fn_vSetRaceSpeed(1.0f);
        for (int i = 0; i < g_iRaceSteps; ++i)
            poRace->m_fn_vOnFrame(g_fRaceStep);
        poRace->m_fn_vSetRaceSpeed(0.0f);
    });
    oRun.m_fn_vCheck("riders-moved", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnRidersAsTheFileSays("Mission_2")(_roRun).empty() ? "20 s of racing moved nobody" : "";
    });
    oRun.m_fn_vClick("restart", "tutorial.restart");
    oRun.m_fn_vWaitFrames("restarted", 2);
    oRun.m_fn_vCheck("riders-back", fnRidersAsTheFileSays("Mission_2"));
    oRun.m_fn_vWaitUntil("riders-shown-back", fnShownAsTheFileSays("Mission_2"), 10);
    // The mission's time is the race's as the view shows it: at ten times the race's speed it
    // runs ten times as fast; restarted, it starts again while the race's clock goes on.
    oRun.m_fn_vClick("speed-10", "race.speed.10");
    oRun.m_fn_vWaitUntil("mission-time-runs", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const float fSeconds = _roRun.m_fn_fCallScript("UiTest_TutorialSeconds");
        const int iFrames = _roRun.m_fn_iGetFrames();
        return fSeconds >= 10.0f ? "" : "the mission's time is " + std::to_string(fSeconds) + " s at frame " + std::to_string(iFrames);
    }, 90);
    oRun.m_fn_vClick("restart-again", "tutorial.restart");
    oRun.m_fn_vCheck("mission-time-restarted", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const float fSeconds = _roRun.m_fn_fCallScript("UiTest_TutorialSeconds");
        const int iClock = _roRun.m_fn_iCallScript("UiTest_RaceClock");
        if (iClock < 100)
            return "the race's clock reads " + std::to_string(iClock) + " tenths";
        return fSeconds < 2.0f ? "" : "the mission's time reads " + std::to_string(fSeconds) + " s after its restart";
    });
    // The window's close in a mission asks whether to abandon it: a mission keeps no game whose
    // stage could be simulated. Refused, the mission goes on.
    oRun.m_fn_vCloseWindow("close");
    oRun.m_fn_vWaitForControl("close-asks", "race.abandon_question.yes");
    oRun.m_fn_vCheck("close-abandons", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strAgree = _roRun.m_fn_strControlText("race.abandon_question.yes");
        return strAgree == "Yes" ? "" : "the close's question offers \"" + strAgree + "\"";
    });
    oRun.m_fn_vClick("close-refused", "race.abandon_question.no");
    oRun.m_fn_vWaitForControl("question-closed", "race.abandon_question.yes", false);
    oRun.m_fn_vCheck("still-racing", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iGetState() == g_iStateMissionRace && fnRace(_roRun) != nullptr ? "" : "the mission's race is gone";
    });
    oRun.m_fn_vClick("leave", "tutorial.leave");
    oRun.m_fn_vWaitForState("missions-again", g_iStateMissions);
    oRun.m_fn_vWaitForScreen("missions-screen-again", "tutorial");
    oRun.m_fn_vCheck("no-game", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        if (poGame->m_fn_bHasRaceServer())
            return "a race still runs";
        if (poGame->m_fn_poGetServerDatabase() != nullptr || poGame->m_fn_poGetClientDatabase() != nullptr)
            return "the game's databases are still held";
        return "";
    });
    // Left, the mission is not done, and the player's own entry is the current one again.
    oRun.m_fn_vCheck("not-done", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_strControlText("tutorial.status2") != "To play")
            return "mission 2 reads \"" + _roRun.m_fn_strControlText("tutorial.status2") + "\"";
        return _roRun.m_fn_iLocalInt("GAM_current_settings.fkIDslot", 0) == 1 ? "" : "the player's entry is not the current one";
    });
    oRun.m_fn_vClick("back", "tutorial.back");
    oRun.m_fn_vWaitForState("main-menu-again", g_iStateMainMenu);
    fnExpectWalked(oRun);
}

TEST(TutorialWalk, AMissionRacedToItsEndIsMarkedDoneInTheProfile)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnTutorialSetup("tutorial-done-null");
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    fnAddMission(oRun, 1);
    // The race's end as the race reports it: its running mode is Stopped.
    oRun.m_fn_vDo("finish", [](AppTestkit_CProgramHarness& _roRun) {
        if (IRS2_CAbstractRace* poRace = fnRace(_roRun))
            poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
    });
    oRun.m_fn_vWaitForState("missions-again", g_iStateMissions);
    oRun.m_fn_vWaitForScreen("missions-screen-again", "tutorial");
    oRun.m_fn_vCheck("done", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_strControlText("tutorial.status1") != "Done")
            return "mission 1 reads \"" + _roRun.m_fn_strControlText("tutorial.status1") + "\"";
        if (_roRun.m_fn_strControlText("tutorial.status2") != "To play")
            return "mission 2 reads \"" + _roRun.m_fn_strControlText("tutorial.status2") + "\"";
        if (_roRun.m_fn_roGetParts().m_poGame->m_fn_bHasRaceServer())
            return "a race still runs";
        return _roRun.m_fn_iLocalInt("GAM_current_settings.fkIDslot", 0) == 1 ? "" : "the player's entry is not the current one";
    });
    fnExpectWalked(oRun);
    EXPECT_NE(oRun.m_fn_strGetRunLog().find("[menus] tutorial mission done: 1"), std::string::npos);
}

TEST(TutorialWalk, AScenarioThatDoesNotLoadLeavesTheRidersOnTheGridReportedAndAMissionWithoutItsStageIsRefused)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnTutorialSetup("tutorial-bad-null");
    const std::filesystem::path oBad = std::filesystem::absolute("bad-mission-3.xml");
    std::ofstream(oBad) << "<Tutorial><ScenarioInfos><Cyclist ID=\"1\" Position=";
    oSetup.m_aoInstallFiles.push_back({oBad.string(), "Tutorial/Mission_3.xml"});
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    fnAddMission(oRun, 3);
    oRun.m_fn_vCheck("race-runs", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        IRS2_CAbstractRace* poRace = fnRace(_roRun);
        return poRace != nullptr && poRace->m_fn_poGetTutorialMission() != nullptr ? "" : "no mission runs";
    });
    oRun.m_fn_vClick("leave", "tutorial.leave");
    oRun.m_fn_vWaitForState("missions-again", g_iStateMissions);
    oRun.m_fn_vWaitForScreen("missions-screen-again", "tutorial");
    // A mission whose stage the game does not hold is refused, saying so, and leads back to the
    // main menu.
    oRun.m_fn_vDo("stage-gone", [](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_roGetParts().m_poLocalDatabase->SetIntData("GAM_tutorial.gene_i_stage", EROW_Key, 4, 999999);
    });
    oRun.m_fn_vClick("mission-4", "tutorial.mission4");
    oRun.m_fn_vWaitFrames("mission-4-chosen", 2);
    oRun.m_fn_vClick("play-4", "tutorial.play");
    oRun.m_fn_vWaitForControl("refused", "tutorial.refused.ok", true, g_iMissionFrames);
    oRun.m_fn_vCheck("refused-fits", fnNoOverflow());
    oRun.m_fn_vCheck("no-race", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_roGetParts().m_poGame->m_fn_bHasRaceServer() ? "a race runs" : "";
    });
    oRun.m_fn_vClick("refusal-read", "tutorial.refused.ok");
    oRun.m_fn_vWaitForState("main-menu-again", g_iStateMainMenu);
    fnExpectWalked(oRun);
    EXPECT_NE(oRun.m_fn_strGetRunLog().find("Failed to load tutorial xml file Mission_3"), std::string::npos);
}
