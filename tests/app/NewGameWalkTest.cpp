// New games walked from the main menu to their start on the null devices: a career, a season, a
// race game of the calendar, and a tour of the player's own made in the tour editor, saved,
// edited again and played.
#include "NewGameWalk.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The key of the race of that name in the game database, 0 for none.
int fnRaceNamed(AppTestkit_CProgramHarness& _roRun, const std::string& _strName)
{
    DBS_CDatabaseData* poDatabase = fnGameDatabase(_roRun);
    if (poDatabase == nullptr)
        return 0;
    DBS_CAccessor oName(poDatabase, STA_race_gene_sz_name);
    for (int i = 0; i < oName.GetNumRows(); ++i)
        if (_strName == oName.szGet(EROW_Index, i))
            return DBS_CAccessor(poDatabase, STA_race_IDrace).iGet(EROW_Index, i);
    return 0;
}

// Runs a walk; its failures, its status and the log's end. A game of one player shares its
// database with no one, so it never tries to send it.
void fnExpectWalked(AppTestkit_CProgramHarness& _roRun)
{
    const int iStatus = _roRun.m_fn_iRun();
    EXPECT_TRUE(_roRun.m_fn_rastrGetFailures().empty()) << _roRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    EXPECT_NE(_roRun.m_fn_strGetRunLog().find("log ends"), std::string::npos);
    EXPECT_EQ(_roRun.m_fn_strGetRunLog().find("can not send synchronization"), std::string::npos);
}

std::size_t fnCount(const std::string& _strText, const std::string& _strWhat)
{
    std::size_t uiCount = 0;
    for (std::size_t uiAt = _strText.find(_strWhat); uiAt != std::string::npos; uiAt = _strText.find(_strWhat, uiAt + 1))
        ++uiCount;
    return uiCount;
}

// The game's stage is one of the race named by its key.
AppTestkit_CProgramHarness::FCheck fnPlaysRace(std::function<int(AppTestkit_CProgramHarness&)> _fnRace)
{
    return [_fnRace](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iStage = fnGameInt(_roHarness, GAM_config_fkIDstage, 0);
        const int iRace = DBS_CAccessor(fnGameDatabase(_roHarness), STA_stage_fkIDrace).iGet(EROW_Key, iStage);
        const int iExpected = _fnRace(_roHarness);
        return iRace == iExpected ? "" : "the game's stage " + std::to_string(iStage) + " is of race " + std::to_string(iRace);
    };
}

// The game's scripts in a folder of the scratch folder, with a function that tells whether a
// button can be pressed.
AppTestkit_SHarnessSetup fnButtonsSetup(const std::filesystem::path& _oFolder, const char* _szRun)
{
    namespace fs = std::filesystem;
    AppTestkit_SHarnessSetup oSetup = fnWalkSetup(_szRun);
    const fs::path oScripts = _oFolder / "scripts";
    fs::copy(VZV_SCRIPTS_DIR, oScripts, fs::copy_options::recursive);
    std::ofstream(oScripts / "tq.cnd", std::ios::app) << "include \"buttons_test.cn\"\n";
    std::ofstream(oScripts / "buttons_test.cn") << "export func i32x UiTest_ButtonUsable(szx id)\n{\n"
                                                   "    return Button_IsUsable(Ui_SlotOfId(id));\n}\n"
                                                   // The race's preparation shown for another team (0: the player's).
                                                   "export func void UiTest_PrepForTeam(szx team)\n{\n"
                                                   "    gPrepTeam = atoi(team);\n"
                                                   "    if (gPrepTeam == 0)\n        gPrepTeam = Season_Team();\n"
                                                   "    Prep_ReadRoster();\n    Prep_ShowRoster();\n}\n";
    oSetup.m_strScriptsFolder = oScripts.string();
    oSetup.m_strRunFolder = (_oFolder / "run").string();
    return oSetup;
}

} // namespace

TEST(NewGameWalk, ACareerIsMadeUnderTheLoadingScreenItsTeamChosenAndStarted)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("career-null"), oDisplay);
    SNewGame oGame;
    fnAddCareerWalk(oRun, &oGame, true);
    fnExpectWalked(oRun);
    EXPECT_GE(oGame.m_iLoadingFrames, 4);
    // The manager's work before the team choice ran once, as the team choice was entered.
    EXPECT_EQ(fnCount(oRun.m_fn_strGetRunLog(), "start init before team selected..."), 1u);
    // The career starts on 1 January: every day from there to the one its calendar first shows
    // was turned, none jumped.
    const std::time_t iShown = oGame.m_iFirstHubDate;
    std::tm oDay{};
    gmtime_r(&iShown, &oDay);
    EXPECT_GT(oDay.tm_yday, 0) << "the first stage lies on the career's first day";
    EXPECT_EQ(fnDayTurnsLogged(oRun.m_fn_strGetRunLog()), oDay.tm_yday);
}

TEST(NewGameWalk, ASeasonShowsItsRacesThenItsTeamAndStartsTheCalendar)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("season-null"), oDisplay);
    SNewGame oGame;
    fnAddNewGame(oRun, "4");
    oRun.m_fn_vWaitForState("season-races", g_iStateSeasonRaces, g_iLoadingFrames);
    oRun.m_fn_vWaitForScreen("season-races-screen", "season_races");
    oRun.m_fn_vCheck("season-races-listed", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRows = _roHarness.m_fn_iCallScript("UiTest_TableRows", {"season.races"});
        return iRows > 10 ? "" : "the season lists " + std::to_string(iRows) + " races";
    });
    oRun.m_fn_vCheck("season-races-fit", fnNoOverflow());
    // Race 100 clicked: its three stages, the first one's profile.
    oRun.m_fn_vDo("season-race-100", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("UiTest_ChooseSeasonRace", {"100"}); });
    oRun.m_fn_vCheck("season-race-100-stages", fnTableRows("season.stages", [](AppTestkit_CProgramHarness&) { return 3; }));
    oRun.m_fn_vCheck("season-race-100-profile", fnShowsProfile("season.stages.profile"));
    oRun.m_fn_vClick("season-next", "season.next");
    fnAddTeamChoice(oRun, g_iStateSeasonTeam, &oGame);
    fnAddStart(oRun, g_iStateCalendar, 4);
    fnExpectWalked(oRun);
    EXPECT_EQ(fnCount(oRun.m_fn_strGetRunLog(), "start init before team selected..."), 1u);
}

TEST(NewGameWalk, ARaceGameShowsItsRacesStagesThenItsTeamAndGoesToTheRaceDay)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("race-null"), oDisplay);
    SNewGame oGame;
    // A tour file that is no tour lies in the tour folder: the races are listed without it.
    oRun.m_fn_vDo("broken-tour", [](AppTestkit_CProgramHarness&) {
        const std::filesystem::path oFolder(RessourceManager::m_fn_poGetSingleton()->m_fn_strGetFolderPath(g_iCustomTourFolder));
        std::filesystem::create_directories(oFolder);
        std::ofstream(oFolder / "Broken.xml") << "<CustomTour><race name=\"Broken\" numStages=";
    });
    fnAddRaceChoice(oRun);
    oRun.m_fn_vCheck("race-choice-fits", fnNoOverflow());
    // A race game with nothing chosen is refused with its reason.
    oRun.m_fn_vClick("choose-nothing", "race.choose");
    oRun.m_fn_vWaitForControl("nothing-refused", "race.refused.ok");
    oRun.m_fn_vClick("nothing-refused-ok", "race.refused.ok");
    oRun.m_fn_vWaitForControl("refusal-closed", "race.refused.ok", false);
    std::vector<std::vector<std::uint32_t>> aauiProfiles;
    fnAddRaceProfiles(oRun, &aauiProfiles);
    oRun.m_fn_vCheck("race-name-lit", fnHoldsText("race.name"));
    oRun.m_fn_vClick("race-choose", "race.choose");
    fnAddTeamChoice(oRun, g_iStateRaceTeam, &oGame);
    fnAddStart(oRun, g_iStateRaceDay, 2);
    oRun.m_fn_vCheck("race-100-played", fnPlaysRace([](AppTestkit_CProgramHarness&) { return 100; }));
    // The race day's preparation shows the stage's profile.
    oRun.m_fn_vWaitForScreen("race-prep", "race_prep");
    oRun.m_fn_vCheck("race-prep-profile", fnShowsProfile("prep.profile"));
    fnExpectWalked(oRun);
    EXPECT_NE(oRun.m_fn_strGetRunLog().find("Unable to load file"), std::string::npos);
}

TEST(NewGameWalk, ATourOfThreeStagesIsSavedListedEditedAgainAndPlayed)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("tour-null"), oDisplay);
    SNewGame oGame;
    fnAddRaceChoice(oRun);
    oRun.m_fn_vClick("editor", "race.editor");
    oRun.m_fn_vWaitForControl("editor-open", "tour.save");
    oRun.m_fn_vCheck("editor-fits", fnNoOverflow());
    // A name no file may take is refused, the editor kept.
    oRun.m_fn_vClick("tour-name", "tour.name");
    oRun.m_fn_vType("bad-tour-name", "../T1");
    oRun.m_fn_vClick("bad-save", "tour.save");
    oRun.m_fn_vWaitForControl("bad-refused", "tour.refused.ok");
    oRun.m_fn_vClick("bad-refused-ok", "tour.refused.ok");
    oRun.m_fn_vWaitForControl("bad-closed", "tour.refused.ok", false);
    oRun.m_fn_vClick("tour-name-again", "tour.name");
    for (int i = 0; i < 5; ++i)
        oRun.m_fn_vKey("erase", g_iKeyBack);
    oRun.m_fn_vType("tour-name-typed", "T1");
    oRun.m_fn_vClick("add-stage", "tour.add");
    oRun.m_fn_vCheck("three-stages", fnTableRows("tour.stages", [](AppTestkit_CProgramHarness&) { return 3; }));
    oRun.m_fn_vClick("save", "tour.save");
    oRun.m_fn_vWaitForControl("saved", "race.message.ok");
    oRun.m_fn_vCheck("file-written", [](AppTestkit_CProgramHarness&) -> std::string {
        const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
        const std::filesystem::path oFile = std::filesystem::path(poResources->m_fn_strGetFolderPath(g_iCustomTourFolder)) / "T1.xml";
        if (oFile.parent_path().filename() != "CustomTour")
            return "the tour folder is " + oFile.parent_path().string();
        return std::filesystem::exists(oFile) ? "" : oFile.string() + " was not written";
    });
    oRun.m_fn_vClick("saved-ok", "race.message.ok");
    oRun.m_fn_vWaitForControl("saved-closed", "race.message.ok", false);
    // Listed as a race of three stages; read back from its file into the editor.
    oRun.m_fn_vCheck("tour-listed", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRace = fnRaceNamed(_roHarness, "T1");
        if (iRace == 0)
            return "no race T1 in the game";
        return _roHarness.m_fn_iCallScript("UiTest_ChooseRace", {std::to_string(iRace)}) == 1 ? "" : "T1 is not listed";
    });
    oRun.m_fn_vCheck("tour-stages", fnTableRows("race.stages", [](AppTestkit_CProgramHarness&) { return 3; }));
    oRun.m_fn_vClick("edit-tour", "race.edit_tour");
    oRun.m_fn_vWaitForControl("editor-again", "tour.save");
    oRun.m_fn_vCheck("tour-read-back", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iStages = _roHarness.m_fn_iLocalInt("DYN_race_temp.gene_i_num_stages", 0);
        const std::string strName = _roHarness.m_fn_strLocalText("DYN_race_temp.gene_sz_name", 0);
        if (iStages != 3 || strName != "T1")
            return "the tour read back is \"" + strName + "\" of " + std::to_string(iStages) + " stages";
        return _roHarness.m_fn_strControlText("tour.name") == "T1" ? "" : "the editor names the tour \"" + _roHarness.m_fn_strControlText("tour.name") + "\"";
    });
    oRun.m_fn_vCheck("edited-stages", fnTableRows("tour.stages", [](AppTestkit_CProgramHarness&) { return 3; }));
    oRun.m_fn_vClick("close-editor", "tour.close");
    oRun.m_fn_vWaitForControl("editor-closed", "tour.save", false);
    oRun.m_fn_vDo("tour-chosen", [](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("UiTest_ChooseRace", {std::to_string(fnRaceNamed(_roHarness, "T1"))});
    });
    oRun.m_fn_vClick("race-choose", "race.choose");
    fnAddTeamChoice(oRun, g_iStateRaceTeam, &oGame);
    fnAddStart(oRun, g_iStateRaceDay, 2);
    oRun.m_fn_vCheck("tour-played", fnPlaysRace([](AppTestkit_CProgramHarness& _roHarness) { return fnRaceNamed(_roHarness, "T1"); }));
    fnExpectWalked(oRun);
}

TEST(NewGameWalk, ASingleStageShowsItsRacesThenItsTeamAndGoesToTheRaceDay)
{
    ScratchFolder oScratch("single-stage");
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnButtonsSetup(oScratch.m_fn_oGetPath(), "single-stage-null"), oDisplay);
    SNewGame oGame;
    fnAddNewGame(oRun, "5");
    oRun.m_fn_vWaitForState("race-choice", g_iStateRaceChoice, g_iLoadingFrames);
    oRun.m_fn_vWaitForScreen("race-choice-screen", "race_choice");
    oRun.m_fn_vCheck("race-choice-fits", fnNoOverflow());
    std::vector<std::vector<std::uint32_t>> aauiProfiles;
    fnAddRaceProfiles(oRun, &aauiProfiles);
    oRun.m_fn_vClick("race-choose", "race.choose");
    fnAddTeamChoice(oRun, g_iStateRaceTeam, &oGame);
    fnAddStart(oRun, g_iStateRaceDay, 5);
    oRun.m_fn_vCheck("race-100-played", fnPlaysRace([](AppTestkit_CProgramHarness&) { return 100; }));
    oRun.m_fn_vWaitForScreen("race-prep", "race_prep");
    oRun.m_fn_vCheck("race-prep-profile", fnShowsProfile("prep.profile"));
    // The team rides the stage: its race can be watched.
    oRun.m_fn_vCheck("watch-usable", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"prep.watch"})
                   ? ""
                   : "\"Watch in 3D\" cannot be pressed (roster " + _roRun.m_fn_strControlText("prep.roster.count") + ")";
    });
    // A team the race did not invite (a game made before teams were refused) is told why its race
    // cannot be watched; the player's own team again, nothing is said.
    auto piOutsider = std::make_shared<int>(0);
    oRun.m_fn_vDo("prep-outsider", [piOutsider](AppTestkit_CProgramHarness& _roRun) {
        for (const int iTeam : fnPlayableTeams(_roRun))
            if (!fnRidesRace(_roRun, iTeam, fnGameRace(_roRun)))
                *piOutsider = iTeam;
        _roRun.m_fn_iCallScript("UiTest_PrepForTeam", {std::to_string(*piOutsider)});
    });
    oRun.m_fn_vCheck("prep-outsider-told", [piOutsider](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (*piOutsider == 0)
            return "every team rides the race";
        if (_roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"prep.watch"}))
            return "\"Watch in 3D\" can be pressed for team " + std::to_string(*piOutsider);
        const std::string strSaid = _roRun.m_fn_strControlText("prep.short");
        return strSaid == "This race did not invite your team." ? "" : "the preparation says \"" + strSaid + "\"";
    });
    oRun.m_fn_vDo("prep-own-team", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_PrepForTeam", {"0"}); });
    oRun.m_fn_vCheck("prep-own-team-silent", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strSaid = _roRun.m_fn_strControlText("prep.short");
        return strSaid.empty() && _roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"prep.watch"}) ? "" : "the preparation says \"" + strSaid + "\"";
    });
    fnExpectWalked(oRun);
}
