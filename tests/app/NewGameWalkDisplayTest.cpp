// New games made as a player makes them, in the whole program on the real devices: a career,
// the frames of its loading drawn, the team list and the desk lit; a race game's stages, each
// with its height profile. Each step's frame is kept under the build's artefacts.
#include "NewGameWalk.h"

#include <gtest/gtest.h>

TEST(NewGameWalkDisplay, ACareerFromTheMainMenuToTheCalendar)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("career"), oDisplay);
    SNewGame oGame;
    fnAddCareerWalk(oRun, &oGame, false);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    // Each step of the loading draws a frame.
    EXPECT_GE(oGame.m_iLoadingFrames, 4);
}

TEST(NewGameWalkDisplay, ARaceGameShowsTheHeightProfileOfEachStageItsRowClicked)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("race-profiles"), oDisplay);
    fnAddRaceChoice(oRun);
    std::vector<std::vector<std::uint32_t>> aauiProfiles;
    fnAddRaceProfiles(oRun, &aauiProfiles);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    ASSERT_EQ(aauiProfiles.size(), 3u);
    for (std::size_t i = 1; i < aauiProfiles.size(); ++i)
        EXPECT_NE(aauiProfiles[i], aauiProfiles[i - 1]) << "stage " << i + 1 << " shows the picture of the stage before";
}

// "Single stage" leads to its set-up as a player sees it: the manager's name, the races and their
// stages, the team, the desk, then the race day's preparation with the stage's profile drawn.
TEST(NewGameWalkDisplay, ASingleStageFromTheMainMenuToItsRaceDay)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("single-stage"), oDisplay);
    SNewGame oGame;
    fnAddNewGame(oRun, "5");
    oRun.m_fn_vWaitForState("race-choice", g_iStateRaceChoice, g_iLoadingFrames);
    oRun.m_fn_vWaitForScreen("race-choice-screen", "race_choice");
    std::vector<std::vector<std::uint32_t>> aauiProfiles;
    fnAddRaceProfiles(oRun, &aauiProfiles);
    oRun.m_fn_vClick("race-choose", "race.choose");
    fnAddTeamChoice(oRun, g_iStateRaceTeam, &oGame);
    fnAddStart(oRun, g_iStateRaceDay, 5);
    oRun.m_fn_vWaitForScreen("race-prep", "race_prep");
    oRun.m_fn_vCheck("race-prep-profile", fnShowsProfile("prep.profile"));
    // The sprints' columns are headed, and each sprint shows the first rider's bonus of the
    // classification it counts for (a climb's mountain points, not a time bonus it has none of).
    for (const char* szHead : {"prep.sprints.head.name", "prep.sprints.head.kind", "prep.sprints.head.at", "prep.sprints.head.bonus"})
        oRun.m_fn_vCheck(std::string("headed-") + szHead, fnHoldsText(szHead));
    oRun.m_fn_vCheck("race-prep-fits", fnNoOverflow());
    oRun.m_fn_vCheck("sprint-bonuses", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iSprints = _roRun.m_fn_iCallScript("UiTest_PrepSprints");
        if (iSprints <= 1)
            return "the stage shows " + std::to_string(iSprints) + " sprints";
        for (int i = 0; i < iSprints; ++i)
        {
            const std::string strRow = "prep.sprint.r" + std::to_string(i);
            const std::string strBonus = _roRun.m_fn_strControlText(strRow + ".bonus");
            if (strBonus.empty() || strBonus == "0")
                return _roRun.m_fn_strControlText(strRow + ".kind") + " " + _roRun.m_fn_strControlText(strRow + ".name") + " shows the bonus \"" +
                       strBonus + "\"";
        }
        return "";
    });
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
}
