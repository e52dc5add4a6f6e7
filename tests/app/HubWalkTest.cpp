// The season's screens played by the program harness on the null devices, on a career the test's
// script starts: the calendar's days and the other races' stages, the team's race day from its
// preparation to its results, and "Next race".
#include "CareerSave.h"
#include "HubWalk.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// How many rows of the hub's news list the '$' check reads; the walk that looks at the top news
// addresses the same list from hub.news.r0.
constexpr int g_iNewsRows = 5;
// Ranks 1 to 5 are compared with rows results.r0 to results.r4, so the stage must have at least
// five classified riders or the results check fails on an empty name.
constexpr int g_iResultRowsChecked = 5;
// Index into GAM_option.gene_f_value at which the walk writes the language before it reports the
// change to the menus.
constexpr int g_iOptionLanguage = 27;
// The value stored at that index for French. The column is written as a float, hence the cast
// where it is used.
constexpr int g_iLanguageFrench = 22;

// What a walk keeps between its steps.
struct SSeason
{
    // The game's date before a press of "Continue". The news walk reuses this field for the
    // recruit's moral before the answer, so look at which walk is running before reading it as a
    // date.
    int m_iDate = 0;
    // Read before the press, because it decides which rule the check after the press applies: a
    // date moved by one day, or a stage with a classification.
    bool m_bStageDay = false;
    // The stage due on the day being left, or 0 when that day has none; it is meaningful only
    // together with m_bStageDay.
    int m_iStage = 0;
    // Stages passed by "Continue" in the order they were raced. The last one is compared with the
    // hub's latest result, and the whole list is tested for repeats once the run is over.
    std::vector<int> m_aiResolved;
    // Filled by the frame watcher, which has no return value to report a failure with; the test
    // looks at it after the run.
    std::vector<std::string> m_astrProblems;
    // The rider followed across steps: the one taken out of the roster in the race day walk, the
    // recruit in the news walk.
    int m_iRider = 0;
    // The stored roster's size before anything is changed. The later steps expect one less after a
    // rider goes out and the same number again after one comes in.
    int m_iRosterSize = 0;
    int m_iFrames = 0;
    // The date the watcher saw on the previous calendar frame; it needs a real starting value
    // before the watcher is set, or the first difference would be counted from 0.
    int m_iLastDate = 0;
    // The largest number of days the date advanced between two observed calendar frames; above 1
    // means that days were skipped over within a frame.
    int m_iMostDaysInAFrame = 0;
};

// The summary's counts of the team's riders, each of its state's riders (fit, riding a race, at a
// training camp, injured or ill), adding up to the team's riders but the retired.
AppTestkit_CProgramHarness::FCheck fnTeamCountsAddUp()
{
    // A check answers an empty string when it passes and the failure's text otherwise. This one
    // works in two stages: each control's text must equal the count the script gives for its
    // states, then the sum of those counts must equal the team's riders less the retired.
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        struct SCount
        {
            const char* m_szControl;
            // A list, because one control may stand for several states: "hub.team.unwell" adds
            // states 2 and 4 into a single number.
            std::vector<const char*> m_aszStates;
        };
        // The states listed here must be distinct and cover every one but the retired (5); a state
        // left out or named twice would make the final sum differ from the team's count even when
        // each control reads correctly.
        const SCount aoCounts[] = {
            {"hub.team.fit", {"3"}}, {"hub.team.racing", {"1"}}, {"hub.team.camp", {"7"}}, {"hub.team.unwell", {"2", "4"}}};
        int iShown = 0;
        for (const SCount& roCount : aoCounts)
        {
            int iWanted = 0;
            // With one rider in state 2 and two in state 4, iWanted becomes 3, and the control
            // must read exactly "3".
            for (const char* szState : roCount.m_aszStates)
                iWanted += _roRun.m_fn_iCallScript("UiTest_TeamRiders", {szState});
            const std::string strShown = _roRun.m_fn_strControlText(roCount.m_szControl);
            if (strShown != std::to_string(iWanted))
                return std::string(roCount.m_szControl) + " reads \"" + strShown + "\" for " + std::to_string(iWanted);
            // Adds the script's count, which at this point is known to equal the number on screen.
            iShown += iWanted;
        }
        // "0" asks for all the team's riders and "5" for the retired. With 30 riders of whom 2 are
        // retired, the four controls must add up to 28.
        const int iRiders = _roRun.m_fn_iCallScript("UiTest_TeamRiders", {"0"}) - _roRun.m_fn_iCallScript("UiTest_TeamRiders", {"5"});
        // The test for more than zero keeps a team without riders from passing, since 0 shown of 0
        // would otherwise match.
        return iShown == iRiders && iRiders > 0
                   ? ""
                   : "the summary counts " + std::to_string(iShown) + " riders of the team's " + std::to_string(iRiders);
    };
}

AppTestkit_CProgramHarness::FCheck fnNewsWithoutVariables()
{
    // A '$' left in a shown text means that a placeholder such as $CYCLIST was not replaced by its
    // value. The text found is put in the failure so the news can be recognised.
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        std::string strFound;
        return fnAnyHolds(_roRun, "hub.news.r", "", g_iNewsRows, '$', &strFound) ? "a news keeps a variable: " + strFound : "";
    };
}

} // namespace

// Ten presses of "Continue" from another race's stage day, on a team that rides nothing: each
// day without a stage moves the date one day, each stage day's stage is simulated once (its
// classification written) and the calendar comes back; the news read in English and in French
// keep no variable.
TEST(HubWalk, ContinueTurnsTheDaysAndSimulatesTheOtherRacesStages)
{
    // The scratch folder, display and season are locals that the harness or its steps refer to, so
    // they have to outlive m_fn_iRun at the end of the test.
    ScratchFolder oScratch("hub-days");
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnSeasonSetup(oScratch.m_fn_oGetPath(), "hub-days", false), oDisplay);
    SSeason oSeason;

    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vDo("start-career", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_StartCareer"); });
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    // This check also prepares the career: the script takes it to a stage day on which the
    // player's team has no race. Everything after it relies on that day and team, so it must stay
    // ahead of the hub's checks.
    oRun.m_fn_vCheck("a-team-that-rides-nothing", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ToStageDay", {"0"}) > 0 ? "" : "every team rides a race";
    });
    oRun.m_fn_vCheck("hub-fits", fnFits());
    oRun.m_fn_vCheck("riders-counted", fnTeamCountsAddUp());
    // While the month's stages lie ahead, a team entered in none is told so and led to the
    // programme, where it asks for races.
    oRun.m_fn_vCheck("entered-in-no-race", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // The wanted texts are fetched by their number from the game rather than spelled out here,
        // so the comparison follows the language in use.
        const std::string strRace = _roRun.m_fn_strControlText("hub.next.race");
        const std::string strStage = _roRun.m_fn_strControlText("hub.next.stage");
        if (strRace != _roRun.m_fn_strCallScript("UiTest_LocalizedText", {"5971"}))
            return "a team entered in no race reads \"" + strRace + "\" for its next race";
        return strStage == _roRun.m_fn_strCallScript("UiTest_LocalizedText", {"5972"}) ? "" : "no way to races: \"" + strStage + "\"";
    });
    // Nothing raced yet: the latest result says so, with no "Winner" caption left without a name.
    oRun.m_fn_vCheck("no-winner-before-a-race", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        AppTestkit_SFrameRect oRect;
        if (!_roRun.m_fn_bControlRect("hub.latest.winner.label", &oRect))
            return "no winner caption on the hub";
        // The caption always exists as a control; with no result it is expected wholly to the left
        // of the frame. At x -500 with width 200 its right edge is -300, which passes; at x -100
        // the edge is 100 and the caption would show.
        return oRect.m_iX + oRect.m_iWidth < 0 ? "" : "a winner caption with no race ridden, at x " + std::to_string(oRect.m_iX);
    });
    oRun.m_fn_vClick("ask-for-races", "hub.next.ask");
    oRun.m_fn_vWaitForControl("asked-on-the-programme", "prog.r0.wildcard");
    oRun.m_fn_vClick("back-home", "section.home");
    oRun.m_fn_vWaitForControl("hub-again", "hub.calendar");
    for (int i = 0; i < 10; ++i)
    {
        const std::string strDay = std::to_string(i);
        // The day's date and stage have to be noted before the click, because turning the day
        // changes what the script would answer.
        oRun.m_fn_vDo("before-" + strDay, [&oSeason](AppTestkit_CProgramHarness& _roRun) {
            oSeason.m_iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
            oSeason.m_bStageDay = _roRun.m_fn_iCallScript("UiTest_IsStageDay") != 0;
            oSeason.m_iStage = oSeason.m_bStageDay ? _roRun.m_fn_iCallScript("UiTest_CurrentStage") : 0;
        });
        oRun.m_fn_vClick("continue-" + strDay, "hub.continue");
        // The hub is also the screen the click starts from, so waiting for it alone could succeed
        // before the press has taken effect. The three frames give the day, and a stage if there
        // is one, time to begin.
        oRun.m_fn_vWaitFrames("turned-" + strDay, 3);
        oRun.m_fn_vWaitForScreen("hub-" + strDay, "hub");
        oRun.m_fn_vCheck("after-" + strDay, [&oSeason](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (_roRun.m_fn_iGetState() != g_iStateCalendar)
                return "not back on the calendar: state " + std::to_string(_roRun.m_fn_iGetState());
            const int iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
            // A day without a stage must advance the date by exactly one day's seconds. On a stage
            // day the date is not tested; the classification is what proves that the press did its
            // work.
            if (!oSeason.m_bStageDay)
                return iDate - oSeason.m_iDate == g_iSecondsPerDay ? "" : "the date moved by " + std::to_string(iDate - oSeason.m_iDate);
            // Recorded before the rows are counted, so the stage is in the list for the later
            // checks even when its classification turns out to be missing.
            oSeason.m_aiResolved.push_back(oSeason.m_iStage);
            const int iRows = _roRun.m_fn_iCallScript("UiTest_StageRows", {std::to_string(oSeason.m_iStage)});
            return iRows > 0 ? "" : "stage " + std::to_string(oSeason.m_iStage) + " has no classification";
        });
        // Run after each of the ten presses, so a game table's state that stays behind after a
        // simulated stage is reported with the day on which it happened.
        oRun.m_fn_vCheck("mirrored-" + strDay, fnStateMirrored());
    }
    oRun.m_fn_vCheck("news-in-english", fnNewsWithoutVariables());
    // The summary under the calendar names the stage raced last and its winner.
    oRun.m_fn_vCheck("latest-result", [&oSeason](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // With no stage raced there is no winner to compare, so this step passes; the expectation
        // after the run is what fails when the ten days held no stage.
        if (oSeason.m_aiResolved.empty())
            return "";
        const std::string strStage = std::to_string(oSeason.m_aiResolved.back());
        const std::string strWinner = _roRun.m_fn_strCallScript("UiTest_WinnerOf", {strStage});
        const std::string strShown = _roRun.m_fn_strControlText("hub.latest.winner");
        // The winner's name must not be empty, otherwise a stage without a winner and an empty
        // control would count as a match.
        return !strWinner.empty() && strShown == strWinner
                   ? ""
                   : "the latest result names \"" + strShown + "\" for \"" + strWinner + "\" (stage " + strStage + ")";
    });
    // A wildcard asked on the programme's first race: a race that offers the team one (state 9)
    // takes the request (state 2); any other keeps the state it had, which the rules alone change.
    oRun.m_fn_vClick("calendar-section", "section1");
    oRun.m_fn_vWaitForControl("calendar-entries", "section.item1");
    oRun.m_fn_vClick("programme", "section.item1");
    oRun.m_fn_vWaitForControl("programme-page", "prog.r0.wildcard");
    oRun.m_fn_vCheck("programme-fits", fnFits());
    // Both lambdas hold a copy of this pointer, so the second reads the very number the first one
    // wrote, and the number lives as long as either step does.
    auto piStateBefore = std::make_shared<int>(0);
    oRun.m_fn_vDo("wildcard-before", [piStateBefore](AppTestkit_CProgramHarness& _roRun) {
        // The race is looked up again in the check below instead of being kept. Both lookups must
        // name the race in the programme's row r0, the row whose wildcard button is pressed.
        const std::string strRace = std::to_string(_roRun.m_fn_iCallScript("UiTest_FirstRace"));
        *piStateBefore = _roRun.m_fn_iCallScript("UiTest_InvitationState", {strRace});
    });
    oRun.m_fn_vClick("wildcard", "prog.r0.wildcard");
    // Lets the press be handled before the invitation's state is read; without it the old state
    // could still be there, and state 9 would be reported as unchanged.
    oRun.m_fn_vWaitFrames("wildcard-asked", 2);
    oRun.m_fn_vCheck("wildcard-state", [piStateBefore](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strRace = std::to_string(_roRun.m_fn_iCallScript("UiTest_FirstRace"));
        const int iState = _roRun.m_fn_iCallScript("UiTest_InvitationState", {strRace});
        // For example, a state of 9 before the press must read 2 afterwards, while a state of 4
        // must still read 4.
        const int iExpected = *piStateBefore == 9 ? 2 : *piStateBefore;
        return iState == iExpected ? "" : "race " + strRace + " went from the invitation state " + std::to_string(*piStateBefore) +
                                              " to " + std::to_string(iState);
    });
    oRun.m_fn_vClick("news-section", "section5");
    oRun.m_fn_vWaitForControl("news-entries", "section.item1");
    oRun.m_fn_vClick("journal", "section.item1");
    oRun.m_fn_vWaitForControl("journal-page", "journal.title");
    oRun.m_fn_vCheck("journal-fits", fnFits());
    // The results' section: the standings, the races' winners, the palmares, the teams.
    oRun.m_fn_vClick("results-section", "section4");
    for (int i = 0; i < 4; ++i)
    {
        // The section's entries are addressed by position, and each is waited for before the click
        // because the page has just been changed by the previous turn of the loop.
        const std::string strItem = "section.item" + std::to_string(i);
        oRun.m_fn_vWaitForControl("results-entry-" + std::to_string(i), strItem);
        oRun.m_fn_vClick("standings-" + std::to_string(i), strItem);
        oRun.m_fn_vWaitForControl("standings-page-" + std::to_string(i), "stand.r0.a");
        oRun.m_fn_vCheck("standings-fit-" + std::to_string(i), fnFits());
    }
    // Reads the page opened last by the loop, that of section.item3, so it has to run before the
    // walk goes home.
    oRun.m_fn_vCheck("riders-ranked", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strControlText("stand.r0.b").empty() ? "the teams' ranking is empty" : "";
    });
    oRun.m_fn_vClick("home", "section.home");
    oRun.m_fn_vWaitFrames("home-again", 2);
    // The race asked for is named while the team waits for its answer.
    oRun.m_fn_vCheck("asked-race-named", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // If the team turns out to ride a race after all, the hub has a real next race to show and
        // the rule about the race asked for does not apply.
        if (_roRun.m_fn_iCallScript("UiTest_PlayersTeamRidesAny") != 0)
            return "";
        // A positive number is the race whose answer the team awaits. None here means that the
        // request made on the programme did not leave anything pending.
        const int iAsked = _roRun.m_fn_iCallScript("UiTest_PlayersAskedRace");
        if (iAsked <= 0)
            return "the wildcard asked waits for no race ahead";
        // The expected line is put together as the hub shows it: text 5973, one space, then the
        // race's name.
        const std::string strWanted = _roRun.m_fn_strCallScript("UiTest_LocalizedText", {"5973"}) + " " +
                                      _roRun.m_fn_strCallScript("UiTest_RaceName", {std::to_string(iAsked)});
        const std::string strShown = _roRun.m_fn_strControlText("hub.next.stage");
        return strShown == strWanted ? "" : "the hub reads \"" + strShown + "\" for \"" + strWanted + "\"";
    });
    oRun.m_fn_vDo("french", [](AppTestkit_CProgramHarness& _roRun) {
        // The option has to be written before the script announces the change, since the
        // announcement is what makes the menus take up the language stored there.
        _roRun.m_fn_vSetLocalFloat("GAM_option.gene_f_value", g_iOptionLanguage, static_cast<float>(g_iLanguageFrench));
        _roRun.m_fn_vCallScriptInts("UiTest_LanguageChanged", {});
    });
    oRun.m_fn_vWaitForScreen("hub-in-french", "hub");
    // The same news are read again in the other language, because each language has its own text
    // in which a variable could be left unreplaced.
    oRun.m_fn_vCheck("news-in-french", fnNewsWithoutVariables());
    oRun.m_fn_vCheck("hub-fits-in-french", fnFits());

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    // Guards the checks inside the loop: without a single stage day they would all have passed
    // while testing nothing but dates.
    EXPECT_FALSE(oSeason.m_aiResolved.empty()) << "ten days without another race's stage";
    // A set drops repeats, so the sizes agree only when each stage was met once. Stages 12, 15 and
    // 12 again would give 2 against 3.
    EXPECT_EQ(std::set<int>(oSeason.m_aiResolved.begin(), oSeason.m_aiResolved.end()).size(), oSeason.m_aiResolved.size())
        << "a stage was simulated twice";
}

// The team's race day: "Continue" leads to the preparation, whose roster is the stored one; a
// rider out and another in rewrite the roster and the race's status rows; below the minimum
// "Simulate" cannot be pressed; "Simulate" leads to the results through the simulated race, the
// game table's state following every frame; the results' first rows are the stage's by rank;
// "Continue" leads back to the calendar.
TEST(HubWalk, TheTeamsRaceDayFromItsPreparationToItsResults)
{
    ScratchFolder oScratch("hub-race");
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnSeasonSetup(oScratch.m_fn_oGetPath(), "hub-race"), oDisplay);
    SSeason oSeason;

    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vDo("start-career", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_StartCareer"); });
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    // Called with "1", the script looks for a stage day whose race a team rides, where the
    // previous walk asked with "0" for a team that rides nothing. Any result of 0 or less ends the
    // premise of this test.
    oRun.m_fn_vCheck("a-team-that-rides-today", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ToStageDay", {"1"}) > 0 ? "" : "no team rides the first stage day's race";
    });
    // Shared by two steps: filled on the calendar and compared on the preparation screen. It is
    // taken by reference, so it must stay in scope until the run is over.
    std::string strFunds;
    oRun.m_fn_vCheck("the-next-race-is-today", [&strFunds](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // Read here because the calendar's bar is gone once "Continue" has opened the preparation.
        strFunds = _roRun.m_fn_strControlText("hub.bar.funds");
        const std::string strRace = _roRun.m_fn_strCallScript("UiTest_TodaysRaceName");
        const std::string strShown = _roRun.m_fn_strControlText("hub.next.race");
        if (strShown != strRace)
            return "the team's next race reads \"" + strShown + "\" on the day of \"" + strRace + "\"";
        return _roRun.m_fn_strControlText("hub.next.days") == "0" ? "" : "the race is not today";
    });
    oRun.m_fn_vClick("continue", "hub.continue");
    oRun.m_fn_vWaitForState("preparation", g_iStateRacePreparation);
    oRun.m_fn_vWaitForScreen("preparation-screen", "race_prep");
    oRun.m_fn_vCheck("preparation-fits", fnFits());
    oRun.m_fn_vCheck("the-teams-funds", [&strFunds](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strShown = _roRun.m_fn_strControlText("prep.bar.funds");
        // Both bars show the same money only if the texts match; the test for an empty text keeps
        // two blank bars from passing.
        return strShown == strFunds && !strFunds.empty() ? "" : "the funds read \"" + strShown + "\", on the calendar \"" + strFunds + "\"";
    });
    // The sprints lie along the stage, in order, the last of them (the finish) at its end.
    oRun.m_fn_vCheck("sprints-along-the-stage", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iSprints = _roRun.m_fn_iCallScript("UiTest_PrepSprints");
        const int iLength = _roRun.m_fn_iCallScript("UiTest_PrepStageTenths");
        // Holds the previous sprint's position as the loop advances, and the last sprint's when it
        // ends. Starting from 0 also rejects a first sprint placed before the start.
        int iBefore = 0;
        for (int i = 0; i < iSprints; ++i)
        {
            const int iAt = _roRun.m_fn_iCallScript("UiTest_PrepSprintTenths", {std::to_string(i)});
            // Two sprints at the same position are accepted; what is refused is one that goes back
            // towards the start or lies past the stage's length.
            if (iAt < iBefore || iAt > iLength)
                return "sprint " + std::to_string(i) + " at " + std::to_string(iAt) + " tenths of km on a stage of " +
                       std::to_string(iLength);
            iBefore = iAt;
        }
        // Positions are in tenths of a kilometre, so the last sprint may lie up to 1 km short of
        // the end. On a stage of 1805, a sprint at 1798 leaves 7 and passes; one at 1790 leaves 15
        // and fails. A stage without sprints is accepted.
        if (iSprints > 0 && iLength - iBefore > 10)
            return "the last sprint lies at " + std::to_string(iBefore) + " tenths of km on a stage of " + std::to_string(iLength);
        return "";
    });
    oRun.m_fn_vCheck("stored-roster", [&oSeason](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // The size kept here is the baseline for the rider-out and rider-in steps, so this check
        // must run before the roster is touched.
        oSeason.m_iRosterSize = _roRun.m_fn_iCallScript("UiTest_RosterSize");
        if (oSeason.m_iRosterSize <= 0)
            return "the team has no roster";
        // Compares at most twelve rows, fewer when the roster is smaller. The rider's number comes
        // from the preparation, and his name from the game, so the row's text is checked against a
        // second source.
        for (int i = 0; i < oSeason.m_iRosterSize && i < 12; ++i)
        {
            const int iRider = _roRun.m_fn_iCallScript("UiTest_PrepRosterRider", {std::to_string(i)});
            const std::string strName = _roRun.m_fn_strCallScript("UiTest_RiderName", {std::to_string(iRider)});
            const std::string strShown = _roRun.m_fn_strControlText("prep.roster.r" + std::to_string(i));
            if (strShown != strName)
                return "row " + std::to_string(i) + " shows \"" + strShown + "\", the roster holds \"" + strName + "\"";
        }
        // Rows count from 0, so the index equal to the size is the first one past the roster: with
        // 8 riders, r0 to r7 are filled and r8 must be blank.
        return _roRun.m_fn_strControlText("prep.roster.r" + std::to_string(oSeason.m_iRosterSize)).empty() ? "" : "a row too many";
    });
    oRun.m_fn_vCheck("sprint-rows", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iShown = _roRun.m_fn_iCallScript("UiTest_PrepSprints");
        // Looks at no more than eight rows even if the stage has more sprints.
        for (int i = 0; i < iShown && i < 8; ++i)
            if (_roRun.m_fn_strControlText("prep.sprint.r" + std::to_string(i) + ".at").empty())
                return "sprint row " + std::to_string(i) + " is empty";
        return "";
    });
    // The first rider out: his place and his status row go.
    oRun.m_fn_vDo("first-rider", [&oSeason](AppTestkit_CProgramHarness& _roRun) { oSeason.m_iRider = _roRun.m_fn_iCallScript("UiTest_PrepRosterRider", {"0"}); });
    // His number was noted in the step before, because once he is out the first row belongs to
    // another rider and nothing on the screen would tell who left.
    oRun.m_fn_vClick("rider-out", "prep.roster.r0.out");
    oRun.m_fn_vWaitFrames("rider-out-taken", 2);
    oRun.m_fn_vCheck("roster-without-him", [&oSeason](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // The stored roster is asked, not the screen, so the click is proved to have been written
        // through to the game.
        if (_roRun.m_fn_iCallScript("UiTest_RosterSize") != oSeason.m_iRosterSize - 1)
            return "the roster holds " + std::to_string(_roRun.m_fn_iCallScript("UiTest_RosterSize")) + " riders";
        // The size alone would also be right if another rider had been removed, so each remaining
        // place is searched for him.
        for (int i = 0; i < oSeason.m_iRosterSize - 1; ++i)
            if (_roRun.m_fn_iCallScript("UiTest_PrepRosterRider", {std::to_string(i)}) == oSeason.m_iRider)
                return "the rider is still in the roster";
        // The race's status rows must follow the roster; a row left behind would keep him marked
        // as riding although his place is gone.
        return _roRun.m_fn_iCallScript("UiTest_StatusRows", {std::to_string(oSeason.m_iRider)}) == 0 ? "" : "his status row stays";
    });
    // A rider of the team in: the first of the team's list (the one just out, or another).
    oRun.m_fn_vClick("rider-in", "prep.pool.r0.in");
    // Gives the click time to be taken in before the roster is read again.
    oRun.m_fn_vWaitFrames("rider-in-taken", 2);
    oRun.m_fn_vCheck("roster-with-another", [&oSeason](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iCallScript("UiTest_RosterSize") != oSeason.m_iRosterSize)
            return "the roster holds " + std::to_string(_roRun.m_fn_iCallScript("UiTest_RosterSize")) + " riders";
        // The rider who came in is looked for in the last place, index size - 1. With a roster of
        // 8 he is read from place 7.
        const int iAdded = _roRun.m_fn_iCallScript("UiTest_PrepRosterRider", {std::to_string(oSeason.m_iRosterSize - 1)});
        // Exactly one row is wanted: none would mean he was added without a status, two that he
        // was entered twice.
        return _roRun.m_fn_iCallScript("UiTest_StatusRows", {std::to_string(iAdded)}) == 1 ? "" : "the rider in has no status row";
    });
    // Below the minimum the simulation cannot be asked.
    for (int i = 0; i < 12; ++i)
        oRun.m_fn_vDo("below-minimum-" + std::to_string(i), [](AppTestkit_CProgramHarness& _roRun) {
            // The condition is tested when the step runs, so the steps left over do nothing. With
            // 8 riders and a minimum of 5, four steps bring the roster to 4 and the other eight
            // leave it alone.
            if (_roRun.m_fn_iCallScript("UiTest_RosterSize") >= _roRun.m_fn_iCallScript("UiTest_RidersMinimum"))
                _roRun.m_fn_iCallScript("UiTest_PrepOut");
        });
    oRun.m_fn_vCheck("simulate-disabled", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // Confirms that twelve steps were enough to get below the minimum; otherwise the button's
        // state would be judged on a roster that may race.
        if (_roRun.m_fn_iCallScript("UiTest_RosterSize") >= _roRun.m_fn_iCallScript("UiTest_RidersMinimum"))
            return "the roster stays at the minimum";
        return _roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"prep.simulate"}) == 0 ? "" : "\"Simulate\" can be pressed";
    });
    // Beyond asking whether the button is usable, the walk really clicks it, then waits and checks
    // the state, so a press that slipped through would be seen as a departure from the
    // preparation.
    oRun.m_fn_vClick("simulate-refused", "prep.simulate");
    oRun.m_fn_vWaitFrames("simulate-refused-taken", 3);
    oRun.m_fn_vCheck("still-preparing", fnInState(g_iStateRacePreparation));
    for (int i = 0; i < 12; ++i)
        oRun.m_fn_vDo("enough-riders-" + std::to_string(i), [](AppTestkit_CProgramHarness& _roRun) {
            // The reverse of the steps above: riders come in one at a time until the count equals
            // the minimum. From 4 with a minimum of 5, the first step adds one and the rest do
            // nothing.
            if (_roRun.m_fn_iCallScript("UiTest_RosterSize") < _roRun.m_fn_iCallScript("UiTest_RidersMinimum"))
                _roRun.m_fn_iCallScript("UiTest_PrepIn");
        });
    oRun.m_fn_vCheck("simulate-usable", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"prep.simulate"}) != 0 ? "" : "\"Simulate\" cannot be pressed";
    });
    // The watcher is set from within a step so that it begins just before the simulation, the part
    // in which the state changes while the walk itself is waiting.
    oRun.m_fn_vDo("watch-the-state", [&oSeason](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_vSetFrameWatcher([&oSeason](AppTestkit_CProgramHarness& _roHarness) {
            // fnStateMirrored gives back a check, which is called at once on the harness the
            // watcher was handed. The text is collected because a watcher cannot fail a step by
            // itself.
            const std::string strProblem = fnStateMirrored()(_roHarness);
            if (!strProblem.empty())
                oSeason.m_astrProblems.push_back(strProblem);
        });
    });
    oRun.m_fn_vClick("simulate", "prep.simulate");
    // Seeing this control first proves that the preparation shows the simulation under way before
    // the results take over.
    oRun.m_fn_vWaitForControl("simulating", "prep.simulating");
    oRun.m_fn_vWaitForState("results", g_iStateResults);
    oRun.m_fn_vWaitForScreen("results-screen", "results");
    oRun.m_fn_vCheck("results-fit", fnFits());
    oRun.m_fn_vCheck("results-by-rank", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        for (int i = 0; i < g_iResultRowsChecked; ++i)
        {
            // Ranks start at 1 and rows at 0, so row r0 is compared with rank 1 and row r4 with
            // rank 5.
            const std::string strWanted = _roRun.m_fn_strCallScript("UiTest_StageRider", {std::to_string(i + 1)});
            const std::string strShown = _roRun.m_fn_strControlText("results.r" + std::to_string(i) + ".rider");
            // An empty wanted name fails as well, since a missing rank and a blank row would
            // otherwise look equal.
            if (strShown != strWanted || strWanted.empty())
                return "rank " + std::to_string(i + 1) + " shows \"" + strShown + "\" for \"" + strWanted + "\"";
        }
        return "";
    });
    oRun.m_fn_vCheck("feedback-without-variables", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        std::string strFound;
        // Six feedback controls are searched for a '$', the sign of a variable that was not filled
        // in.
        return fnAnyHolds(_roRun, "results.feedback", "", 6, '$', &strFound) ? "a feedback keeps a variable: " + strFound : "";
    });
    oRun.m_fn_vClick("results-continue", "results.continue");
    oRun.m_fn_vWaitForState("calendar-again", g_iStateCalendar);
    oRun.m_fn_vWaitForScreen("hub-again", "hub");

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    // front() is reached only when the list holds something, because GoogleTest evaluates the
    // streamed message on failure alone. The first problem is shown as the one closest to the
    // cause.
    EXPECT_TRUE(oSeason.m_astrProblems.empty()) << oSeason.m_astrProblems.front();
    // The log is the proof that the results were reached from the simulated race; the waits above
    // would also be satisfied by a jump straight from the preparation.
    EXPECT_NE(oRun.m_fn_strGetRunLog().find("switching from state SYS_game_state_SimulatedRace to state SYS_game_state_Results"),
              std::string::npos);
}

// What the game no longer has: a news naming a rider and a race that are not there shows its
// text with their names empty (logged); a stage whose file does not load is prepared without
// its sprints.
TEST(HubWalk, WhatTheGameNoLongerHasLeavesANameOrTheSprintsOut)
{
    ScratchFolder oScratch("hub-missing");
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnSeasonSetup(oScratch.m_fn_oGetPath(), "hub-missing"), oDisplay);

    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vDo("start-career", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_StartCareer"); });
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    // Text 229: "$CYCLIST has announced that he will retire ...".
    oRun.m_fn_vDo("news-of-nobody", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_NewsOfNobody", {"229"}); });
    oRun.m_fn_vCheck("name-left-out", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strText = _roRun.m_fn_strControlText("hub.news.r0");
        // rfind from position 0 tests whether the text begins with these words. With $CYCLIST
        // replaced by nothing, the leading space comes first, so any name or leftover variable in
        // front makes the check fail.
        if (strText.rfind(" has announced", 0) != 0)
            return "the news reads \"" + strText + "\"";
        // The player sees only a gap, so the log has to tell which rider was asked for; 999999 is
        // the number it must report.
        return _roRun.m_fn_strGetRunLog().find("[menus] no rider 999999") != std::string::npos ? "" : "the missing rider is not logged";
    });
    oRun.m_fn_vCheck("a-team-that-rides-today", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ToStageDay", {"1"}) > 0 ? "" : "no team rides the first stage day's race";
    });
    // Has to come before "Continue", because the preparation is opened by that click and must find
    // the file already gone.
    oRun.m_fn_vDo("lose-the-stage-file", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_LoseTodaysStageFile"); });
    oRun.m_fn_vClick("continue", "hub.continue");
    oRun.m_fn_vWaitForScreen("preparation", "race_prep");
    oRun.m_fn_vCheck("no-sprints", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // Both sides are checked: the preparation holds no sprint, and the first sprint row's name
        // is blank, so nothing stale is shown in its place.
        if (_roRun.m_fn_iCallScript("UiTest_PrepSprints") != 0)
            return std::to_string(_roRun.m_fn_iCallScript("UiTest_PrepSprints")) + " sprints of a stage without its file";
        return _roRun.m_fn_strControlText("prep.sprint.r0.name").empty() ? "" : "a sprint row is written";
    });
    // The stage's name must remain even though its file cannot be read, which shows that only the
    // sprints are left out.
    oRun.m_fn_vCheck("stage-named", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strControlText("prep.stage.name").empty() ? "the stage has no name" : "";
    });
    oRun.m_fn_vClick("back", "prep.back");
    // Coming back to the calendar shows that the game keeps running normally after a preparation
    // without its stage file.
    oRun.m_fn_vWaitForState("calendar-again", g_iStateCalendar);

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// "Next race" turns at most one day a frame and stops on the team's next race day, or before it
// on a news that waits for an answer.
TEST(HubWalk, NextRaceStopsOnTheTeamsRaceDay)
{
    ScratchFolder oScratch("hub-next");
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnSeasonSetup(oScratch.m_fn_oGetPath(), "hub-next"), oDisplay);
    SSeason oSeason;

    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vDo("start-career", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_StartCareer"); });
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    // Set before "Next race" is clicked, so the first day turned is measured too.
    oRun.m_fn_vDo("watch-the-days", [&oSeason](AppTestkit_CProgramHarness& _roRun) {
        // Without this starting value the first difference would be the whole date counted from 0,
        // and the largest number of days would be far above 1.
        oSeason.m_iLastDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
        _roRun.m_fn_vSetFrameWatcher([&oSeason](AppTestkit_CProgramHarness& _roHarness) {
            // Outside the calendar nothing is measured and the last date is kept, so days are
            // compared between calendar frames.
            if (_roHarness.m_fn_iGetState() != g_iStateCalendar)
                return;
            const int iDate = _roHarness.m_fn_iCallScript("UiTest_GameDate");
            // The difference in seconds is divided down to whole days and the largest is kept. A
            // date moved by two days between two frames leaves 2, which the test refuses at the
            // end.
            oSeason.m_iMostDaysInAFrame = std::max(oSeason.m_iMostDaysInAFrame, (iDate - oSeason.m_iLastDate) / g_iSecondsPerDay);
            oSeason.m_iLastDate = iDate;
        });
    });
    oRun.m_fn_vClick("next-race", "hub.next_race");
    oRun.m_fn_vWaitFrames("running", 2);
    // Two frames after the click the days must still be running. This catches a button that does
    // nothing, which the later check for a stop could not tell from a run that ended.
    oRun.m_fn_vCheck("running", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_HubRunning") != 0 ? "" : "\"Next race\" stopped at once";
    });
    // Forty waits of ten frames leave 400 frames for the run. At one day a frame at most, that is
    // the upper limit on the days it can turn before the check below expects it to have stopped.
    for (int i = 0; i < 40; ++i)
        oRun.m_fn_vWaitFrames("days-" + std::to_string(i), 10);
    oRun.m_fn_vCheck("stopped", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iCallScript("UiTest_HubRunning") != 0)
            return "still running";
        if (_roRun.m_fn_iGetState() != g_iStateCalendar)
            return "left the calendar: state " + std::to_string(_roRun.m_fn_iGetState());
        // A race day is a valid end by itself. If there is none today, the stop is accepted only
        // when a news waits for an answer.
        if (_roRun.m_fn_iCallScript("UiTest_TeamRacesToday") != 0)
            return "";
        return _roRun.m_fn_iCallScript("UiTest_NewsWaiting") != 0 ? "" : "stopped on a day the team does not race";
    });
    // Repeated after the days have passed, since riders may have moved between the states that the
    // summary counts.
    oRun.m_fn_vCheck("riders-counted", fnTeamCountsAddUp());

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    // A value of 0 also passes here; the "running" and "stopped" steps are what show that the
    // button did something.
    EXPECT_LE(oSeason.m_iMostDaysInAFrame, 1);
}

// On the career save, a press's announcement waiting for the player's answer: "Next race" stops
// at once and says so, naming the news; "Later" leaves it for later, and "Read and answer" opens
// it on the news page, where it is answered; then "Next race" turns the days again.
TEST(HubWalk, NextRaceStoppedByANewsSaysWhichAndLeadsToIt)
{
    ScratchFolder oScratch("hub-waiting");
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnSeasonSetup(oScratch.m_fn_oGetPath(), "hub-waiting");
    // The setup is changed to start on the save before the harness is built from it, which is why
    // it is a variable of its own here. The walk then waits for the calendar directly, with no
    // title screen or career script.
    fnStartOnCareerSave(oSetup);
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    int iNews = 0;
    int iDate = 0;

    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    // Moves the save to a day without a stage, so that "Next race" is held up by the news and not
    // by a race to be ridden.
    oRun.m_fn_vCheck("a-quiet-day", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ToQuietDay") != 0 ? "" : "no day without a stage";
    });
    // The order matters: the announcement is written first, then the script is asked which news
    // waits. That number is what both passes of the loop compare the dialog with.
    oRun.m_fn_vDo("announcement", [&iNews](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_iCallScript("UiTest_RecruitNews");
        iNews = _roRun.m_fn_iCallScript("UiTest_NewsWaiting");
    });
    // "Later" must come first: it leaves the news unanswered, so the second press of "Next race"
    // is stopped again. "Read" leaves the hub for the news page, where the walk goes on.
    for (const char* szLeave : {"hub.waiting.later", "hub.waiting.read"})
    {
        const std::string strLeave = szLeave;
        oRun.m_fn_vClick("next-race-" + strLeave, "hub.next_race");
        oRun.m_fn_vWaitForControl("told-" + strLeave, "hub.waiting.news");
        oRun.m_fn_vCheck("the-news-named-" + strLeave, [&iNews](AppTestkit_CProgramHarness& _roRun) -> std::string {
            // The number is tested inside the step because it is known only after the
            // announcement's step has run.
            if (iNews <= 0)
                return "no news waits for an answer";
            if (_roRun.m_fn_iCallScript("UiTest_HubRunning") != 0)
                return "the days still run";
            // The wanted text comes from the news itself, so the dialog has to name this very news
            // and not merely say that something waits.
            const std::string strText = _roRun.m_fn_strCallScript("UiTest_NewsText", {std::to_string(iNews)});
            const std::string strShown = _roRun.m_fn_strCallScript("UiTest_Text", {"hub.waiting.news"});
            return !strText.empty() && strShown == strText ? "" : "the dialog names \"" + strShown + "\" for \"" + strText + "\"";
        });
        oRun.m_fn_vCheck("told-fits-" + strLeave, fnFits());
        oRun.m_fn_vClick("leave-" + strLeave, strLeave);
        // With false the wait is for the control to be gone, so the next pass cannot find the
        // dialog of the previous one still open.
        oRun.m_fn_vWaitForControl("closed-" + strLeave, "hub.waiting.news", false);
    }
    oRun.m_fn_vWaitForControl("news-opened", "news.item.answer2");
    oRun.m_fn_vCheck("the-news-opened", [&iNews](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strText = _roRun.m_fn_strCallScript("UiTest_NewsText", {std::to_string(iNews)});
        // The page breaks the text into lines, so its first line has to be the beginning of the
        // whole text. The test for an empty line is needed because an empty string is the
        // beginning of any text.
        return _roRun.m_fn_strControlText("news.item.l0").empty() || strText.rfind(_roRun.m_fn_strControlText("news.item.l0"), 0) != 0
                   ? "the page shows \"" + _roRun.m_fn_strControlText("news.item.l0") + "\" for \"" + strText + "\""
                   : "";
    });
    oRun.m_fn_vClick("answer", "news.item.answer2");
    // The answer's button going away is the sign that the answer was taken; leaving earlier could
    // keep the news waiting and stop the days again.
    oRun.m_fn_vWaitForControl("answered", "news.item.answer2", false);
    oRun.m_fn_vClick("home", "section.home");
    oRun.m_fn_vWaitForControl("hub-again", "hub.calendar");
    // Noted just before the click, as the check below needs a date to compare with.
    oRun.m_fn_vDo("date", [&iDate](AppTestkit_CProgramHarness& _roRun) { iDate = _roRun.m_fn_iCallScript("UiTest_GameDate"); });
    oRun.m_fn_vClick("next-race-again", "hub.next_race");
    oRun.m_fn_vWaitFrames("turning", 3);
    oRun.m_fn_vCheck("days-turn", [&iDate](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_poFindControl("hub.waiting.news") != nullptr)
            return "the answered news still stops the days";
        // A later date proves that the days turn. If the team races on this very day, no day needs
        // to turn and an unchanged date is accepted.
        return _roRun.m_fn_iCallScript("UiTest_GameDate") > iDate || _roRun.m_fn_iCallScript("UiTest_TeamRacesToday") != 0
                   ? ""
                   : "\"Next race\" turned no day";
    });

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// On the career save, the player's own team: the top bar and the summary under the calendar
// name it and count its riders; the Team section shows its roster, all the rider's columns, and
// a click on a row opens the rider's page; a day turned by "Continue" builds the page again from
// the game.
TEST(HubWalk, TheCareerSavesTeamIsThePlayersFromTheHubToItsPages)
{
    ScratchFolder oScratch("hub-save");
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnSeasonSetup(oScratch.m_fn_oGetPath(), "hub-save");
    fnStartOnCareerSave(oSetup);
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    int iRider = 0;

    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    oRun.m_fn_vCheck("a-quiet-day", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ToQuietDay") != 0 ? "" : "no day without a stage";
    });
    oRun.m_fn_vCheck("the-players-team", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strTeam = _roRun.m_fn_strCallScript("UiTest_PlayersTeamName");
        // Tested first, as an empty name would match an empty top bar.
        if (strTeam.empty())
            return "the save has no player's team";
        if (_roRun.m_fn_strControlText("hub.bar.team") != strTeam)
            return "the top bar reads \"" + _roRun.m_fn_strControlText("hub.bar.team") + "\" for \"" + strTeam + "\"";
        return "";
    });
    oRun.m_fn_vCheck("riders-counted", fnTeamCountsAddUp());
    oRun.m_fn_vCheck("hub-fits", fnFits());
    oRun.m_fn_vClick("team-section", "section0");
    oRun.m_fn_vWaitForControl("team-entries", "section.item0");
    oRun.m_fn_vClick("riders", "section.item0");
    oRun.m_fn_vWaitForControl("roster", "roster.table");
    oRun.m_fn_vCheck("roster-fits", fnFits());
    oRun.m_fn_vCheck("roster-of-the-team", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // The table has one row for each of the team's riders, with "0" asking for all of them; a
        // team without riders fails instead of matching an empty table.
        const int iRiders = _roRun.m_fn_iCallScript("UiTest_TeamRiders", {"0"});
        if (iRiders <= 0 || _roRun.m_fn_iCallScript("UiTest_RosterRows") != iRiders)
            return "the roster shows " + std::to_string(_roRun.m_fn_iCallScript("UiTest_RosterRows")) + " riders of " +
                   std::to_string(iRiders);
        // Every column of the first row holds a value: the contract's end is a year.
        for (int i = 0; i < 12; ++i)
            if (_roRun.m_fn_strControlText("roster.table.r0.c" + std::to_string(i)).empty())
                return "column " + std::to_string(i) + " (" + _roRun.m_fn_strControlText("roster.table.h" + std::to_string(i)) +
                       ") is empty";
        // Column c9 must be four characters, all digits. "2009" passes, while "09", a dash or a
        // full date does not.
        const std::string strEnd = _roRun.m_fn_strControlText("roster.table.r0.c9");
        return strEnd.size() == 4 && strEnd.find_first_not_of("0123456789") == std::string::npos ? "" : "the contract ends in \"" + strEnd + "\"";
    });
    // Index 1 is the rider in row r1, the row clicked next. His number is read before the click
    // because the rider's page replaces the table.
    oRun.m_fn_vDo("second-rider", [&iRider](AppTestkit_CProgramHarness& _roRun) { iRider = _roRun.m_fn_iCallScript("UiTest_RosterRiderAt", {"1"}); });
    oRun.m_fn_vClick("row-click", "roster.table.r1.c0");
    oRun.m_fn_vWaitForControl("rider-page", "rider.back");
    oRun.m_fn_vCheck("his-page", [&iRider](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strName = _roRun.m_fn_strCallScript("UiTest_RiderName", {std::to_string(iRider)});
        return !strName.empty() && _roRun.m_fn_strControlText("rider.name") == strName
                   ? ""
                   : "the page shows \"" + _roRun.m_fn_strControlText("rider.name") + "\" for \"" + strName + "\"";
    });
    // The age is written straight into the game while his page is open. Such a value is easy to
    // recognise, so its appearance tells exactly when the page was built again.
    oRun.m_fn_vDo("his-age-written", [&iRider](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_iCallScript("UiTest_SetAge", {std::to_string(iRider), "77"});
    });
    // The old age must still be there at this point. If the page refreshed by itself, the later
    // check would prove nothing about the day turned by "Continue".
    oRun.m_fn_vCheck("not-shown-yet", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strControlText("rider.age") != "77" ? "" : "the page was built again before the day turned";
    });
    // Pressed while the rider's page is open, so the walk tests that the page is renewed in place
    // and not by leaving it and opening it again.
    oRun.m_fn_vClick("continue", "hub.continue");
    oRun.m_fn_vWaitFrames("turned", 3);
    oRun.m_fn_vCheck("built-again", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iGetState() != g_iStateCalendar)
            return "state " + std::to_string(_roRun.m_fn_iGetState());
        // Reading 77 shows two things at once: the rider's page stayed open through the day, and
        // its values were fetched again from the game.
        return _roRun.m_fn_strControlText("rider.age") == "77" ? "" : "the page shows the age " + _roRun.m_fn_strControlText("rider.age");
    });
    oRun.m_fn_vClick("home", "section.home");
    oRun.m_fn_vWaitForControl("calendar-again", "hub.calendar");

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// On the career save, the news page: a news opens on a view of its own with its whole text over
// as many lines as it needs, and back; the press's announcement about a recruit, opened from the
// question under the inbox, is answered there by the rider's own words (the talk kept, his moral
// moved by his social trait: 1, 2, 3 give +10, +5, +2), what came of it shown and no answer
// offered again; another team's offer for one of his riders leads to the negotiations' page,
// where it is answered; a transfer's news opened leads to the market's page.
TEST(HubWalk, ANewsOpensOnItsOwnAndIsAnsweredThere)
{
    ScratchFolder oScratch("hub-news");
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnSeasonSetup(oScratch.m_fn_oGetPath(), "hub-news");
    fnStartOnCareerSave(oSetup);
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    SSeason oSeason;
    int iLong = 0;

    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    // All the news are written before the page is opened. The recruit's moral is kept in m_iDate,
    // to be compared after the answer has changed it.
    oRun.m_fn_vDo("news-written", [&oSeason, &iLong](AppTestkit_CProgramHarness& _roRun) {
        iLong = _roRun.m_fn_iCallScript("UiTest_LongNews");
        oSeason.m_iRider = _roRun.m_fn_iCallScript("UiTest_RecruitNews");
        oSeason.m_iDate = _roRun.m_fn_iCallScript("UiTest_Moral", {std::to_string(oSeason.m_iRider)});
    });
    oRun.m_fn_vClick("news-section", "section5");
    oRun.m_fn_vWaitForControl("news-entries", "section.item0");
    oRun.m_fn_vClick("news", "section.item0");
    oRun.m_fn_vWaitForControl("news-question", "news.question.open");
    oRun.m_fn_vCheck("news-page-fits", fnFits());
    oRun.m_fn_vCheck("news-page-without-variables", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        std::string strFound;
        // The prefix and suffix surround the row's number, as in news.r0.text, and sixteen rows
        // are searched.
        return fnAnyHolds(_roRun, "news.r", ".text", 16, '$', &strFound) ? "a news keeps a variable: " + strFound : "";
    });
    // The long news opened from its row: every word of it, on whole lines.
    oRun.m_fn_vDo("long-news-open", [&iLong](AppTestkit_CProgramHarness& _roRun) {
        // The news' row depends on the others in the inbox, so it is looked up by number. If the
        // lookup gives a negative result, row 0 is pressed so the control's name stays valid, and
        // the text comparison that follows reports the wrong news.
        const int iRow = _roRun.m_fn_iCallScript("UiTest_NewsRow", {std::to_string(iLong)});
        _roRun.m_fn_iCallScript("UiTest_Press", {"news.r" + std::to_string(std::max(iRow, 0)) + ".open"});
    });
    oRun.m_fn_vWaitForControl("long-news-shown", "news.item.back");
    oRun.m_fn_vCheck("long-news-whole", [&iLong](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strText = _roRun.m_fn_strCallScript("UiTest_NewsText", {std::to_string(iLong)});
        std::string strShown;
        int iLines = 0;
        // Lines are numbered without gaps, so the first control not found ends the loop and iLines
        // is the number of lines.
        for (; _roRun.m_fn_poFindControl("news.item.l" + std::to_string(iLines)) != nullptr; ++iLines)
        {
            const std::string strLine = "news.item.l" + std::to_string(iLines);
            // A line too wide for its place would still hold its full text, so the joined text
            // below could be right although the player sees it cut; this asks about the drawing
            // itself.
            if (_roRun.m_fn_iCallScript("UiTest_IsCut", {strLine}) != 0)
                return strLine + " is cut: \"" + _roRun.m_fn_strControlText(strLine) + "\"";
            // A single space is put back wherever the text was broken: "he will" followed by
            // "retire" becomes "he will retire", which must equal the news' text exactly.
            strShown += (iLines > 0 ? " " : "") + _roRun.m_fn_strControlText(strLine);
        }
        // The news must have at least 200 characters, otherwise the test for several lines would
        // not be a fair one.
        if (strText.size() < 200 || strShown != strText)
            return "the news reads \"" + strShown + "\" for \"" + strText + "\"";
        return iLines > 1 ? "" : "a long news on one line";
    });
    oRun.m_fn_vCheck("long-news-fits", fnFits());
    oRun.m_fn_vCheck("long-news-asks-nothing", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_poFindControl("news.item.answer0") == nullptr ? "" : "a plain news offers answers";
    });
    oRun.m_fn_vClick("long-news-back", "news.item.back");
    oRun.m_fn_vWaitForControl("inbox-again", "news.question.open");
    // The recruit's announcement: opened, answered, and answered once.
    oRun.m_fn_vClick("question-open", "news.question.open");
    oRun.m_fn_vWaitForControl("question-shown", "news.item.answer2");
    oRun.m_fn_vCheck("question-whole", [&oSeason](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // Asked for again here because this walk kept the recruit's number, not the news'. The
        // announcement must still be unanswered for the script to find it.
        const int iNews = _roRun.m_fn_iCallScript("UiTest_NewsWaiting");
        const std::string strText = _roRun.m_fn_strCallScript("UiTest_NewsText", {std::to_string(iNews)});
        const std::string strName = _roRun.m_fn_strCallScript("UiTest_RiderName", {std::to_string(oSeason.m_iRider)});
        std::string strShown = _roRun.m_fn_strControlText("news.item.l0");
        for (int i = 1; _roRun.m_fn_poFindControl("news.item.l" + std::to_string(i)) != nullptr; ++i)
            strShown += " " + _roRun.m_fn_strControlText("news.item.l" + std::to_string(i));
        if (strShown != strText || strText.empty())
            return "the announcement reads \"" + strShown + "\" for \"" + strText + "\"";
        // The rider's name has to stand in the text, which shows that the variable was filled with
        // this recruit and not merely removed.
        return strName.empty() || strText.find(strName) == std::string::npos ? "the announcement does not name " + strName : "";
    });
    oRun.m_fn_vCheck("question-fits", fnFits());
    oRun.m_fn_vClick("answer", "news.item.answer2");
    oRun.m_fn_vWaitForControl("answered", "news.item.answer2", false);
    oRun.m_fn_vCheck("talk-kept", [&oSeason](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strRider = std::to_string(oSeason.m_iRider);
        // Exactly one talk must be kept for this rider: none means that the answer was lost, more
        // than one that it was taken twice.
        if (_roRun.m_fn_iCallScript("UiTest_Talks", {strRider, "751", "2"}) != 1)
            return "no talk about rider " + strRider;
        const int iSocial = _roRun.m_fn_iCallScript("UiTest_PressSocial", {strRider});
        // Any other trait leaves the moral as it was. With trait 2 and a moral of 60 the wanted
        // value is 65.
        const int iChange = iSocial == 1 ? 10 : iSocial == 2 ? 5 : iSocial == 3 ? 2 : 0;
        // Moral is capped at 100: from 95 with trait 1 the sum is 105, and 100 is expected.
        const int iWanted = std::min(100, oSeason.m_iDate + iChange);
        const int iMoral = _roRun.m_fn_iCallScript("UiTest_Moral", {strRider});
        return iMoral == iWanted ? "" : "moral " + std::to_string(iMoral) + " for " + std::to_string(iWanted);
    });
    oRun.m_fn_vCheck("outcome-shown", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_strControlText("news.item.outcome0").empty())
            return "the answer's outcome is not shown";
        // The answers must be gone from the view once one was given, or the moral could be raised
        // again by a second press.
        if (_roRun.m_fn_poFindControl("news.item.answer0") != nullptr)
            return "the announcement offers its answers again";
        return _roRun.m_fn_iCallScript("UiTest_NewsWaiting") == 0 ? "" : "the announcement still waits for an answer";
    });
    oRun.m_fn_vCheck("outcome-fits", fnFits());
    oRun.m_fn_vClick("answered-back", "news.item.back");
    oRun.m_fn_vWaitForControl("inbox-answered", "news.r0.open");
    // The inbox is checked separately from the news' own view, since its question is another
    // control that has to disappear too.
    oRun.m_fn_vCheck("no-question-left", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_poFindControl("news.question.open") == nullptr ? "" : "the inbox still asks an answer";
    });
    // Another team's offer for one of the team's riders is answered on the negotiations' page.
    oRun.m_fn_vDo("buyout-news", [](AppTestkit_CProgramHarness& _roRun) {
        const int iRow = _roRun.m_fn_iCallScript("UiTest_NewsRow", {std::to_string(_roRun.m_fn_iCallScript("UiTest_BuyoutNews"))});
        _roRun.m_fn_iCallScript("UiTest_Press", {"news.r" + std::to_string(std::max(iRow, 0)) + ".open"});
    });
    // This button stands where the recruit's news had its answers: it leads to the negotiations
    // instead of settling the offer on the spot.
    oRun.m_fn_vWaitForControl("buyout-shown", "news.item.reply");
    oRun.m_fn_vCheck("buyout-fits", fnFits());
    oRun.m_fn_vClick("buyout-reply", "news.item.reply");
    oRun.m_fn_vWaitForControl("negotiations-page", "nego.title");
    oRun.m_fn_vClick("news-after-buyout", "section.item0");
    oRun.m_fn_vWaitForControl("inbox-after-buyout", "news.r0.open");
    // A transfer's news opened leads to the market's page.
    oRun.m_fn_vDo("transfer-news", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_TransferNews"); });
    // The inbox is opened again after the transfer was written so that its list includes it. The
    // next step opens row r0, so the news just written has to be at the top.
    oRun.m_fn_vClick("news-again", "section.item0");
    oRun.m_fn_vWaitForControl("news-page-again", "news.r0.open");
    oRun.m_fn_vClick("transfer-open", "news.r0.open");
    oRun.m_fn_vWaitForControl("transfer-shown", "news.item.market");
    oRun.m_fn_vClick("open-market", "news.item.market");
    // Waits for the news' own view to close before the market's table is looked for.
    oRun.m_fn_vWaitForControl("market-page", "news.item.back", false);
    oRun.m_fn_vCheck("market-shown", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_poFindControl("market.table") != nullptr ? "" : "the transfer's news did not lead to the market";
    });

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// On the career save, a team with fewer riders able to race than its next race's minimum: the hub
// says so with the count against the minimum and offers the riders without a team and the young
// riders without a team, each a click away on the market, which then lists those riders alone;
// the race's preparation says so too. A team with enough riders is told nothing.
TEST(HubWalk, ATeamShortOfRidersIsToldAndOfferedTheRidersWithoutATeam)
{
    ScratchFolder oScratch("hub-short");
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnSeasonSetup(oScratch.m_fn_oGetPath(), "hub-short");
    fnStartOnCareerSave(oSetup);
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    int iMinimum = 0;

    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
    oRun.m_fn_vWaitForScreen("hub", "hub");
    oRun.m_fn_vCheck("a-team-that-rides-today", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ToStageDay", {"1"}) > 0 ? "" : "no team rides the first stage day's race";
    });
    // The state before the minimum is raised is checked first, so the warning seen later is known
    // to come from the shortage and not to be there for any team.
    oRun.m_fn_vCheck("enough-riders-nothing-said", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (!_roRun.m_fn_strControlText("hub.short").empty())
            return "the hub says \"" + _roRun.m_fn_strControlText("hub.short") + "\" of a team with enough riders";
        return _roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"hub.short.pool"}) == 0 ? "" : "the riders without a team are offered for nothing";
    });
    // The script's answer is the minimum now in force; the hub's and the preparation's counts are
    // compared with it from here on.
    oRun.m_fn_vDo("too-few-riders", [&iMinimum](AppTestkit_CProgramHarness& _roRun) { iMinimum = _roRun.m_fn_iCallScript("UiTest_RaiseMinimum"); });
    oRun.m_fn_vCheck("told-on-the-hub", [&iMinimum](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // A minimum of 1 or less could not make the team short of riders, so the walk reports its
        // own premise as failed rather than blaming the hub.
        if (iMinimum <= 1)
            return "today's race has no minimum to raise";
        if (_roRun.m_fn_strControlText("hub.short") != "Too few riders able to race for the next race:")
            return "the hub says \"" + _roRun.m_fn_strControlText("hub.short") + "\"";
        // Riders able to race are those in states 1, 3 and 7: riding a race, fit, or at a training
        // camp. The injured and the ill are left out. With 4, 18 and 2 of them and a minimum of
        // 25, the hub must read "24 / 25".
        const std::string strCount = std::to_string(_roRun.m_fn_iCallScript("UiTest_TeamRiders", {"1"}) +
                                                    _roRun.m_fn_iCallScript("UiTest_TeamRiders", {"3"}) +
                                                    _roRun.m_fn_iCallScript("UiTest_TeamRiders", {"7"})) +
                                     " / " + std::to_string(iMinimum);
        if (_roRun.m_fn_strControlText("hub.short.count") != strCount)
            return "the hub counts \"" + _roRun.m_fn_strControlText("hub.short.count") + "\" for \"" + strCount + "\"";
        for (const char* szButton : {"hub.short.pool", "hub.short.young"})
            if (_roRun.m_fn_iCallScript("UiTest_ButtonUsable", {szButton}) == 0)
                return std::string(szButton) + " is not offered";
        return "";
    });
    oRun.m_fn_vCheck("hub-short-fits", fnFits());
    // Each offer opens the market on its riders alone: team 61, then team 62; the calendar comes
    // back between them.
    const std::pair<const char*, int> aoOffers[] = {{"hub.short.pool", 61}, {"hub.short.young", 62}};
    for (const auto& [szButton, iTeam] : aoOffers)
    {
        const std::string strStep = std::string("offer-") + std::to_string(iTeam);
        // The first offer starts from the hub itself. The second has to leave the market first,
        // and its table must be gone, or the wait for the second market could be met by the first
        // one.
        if (iTeam == 62)
        {
            oRun.m_fn_vClick(strStep + "-home", "section.home");
            oRun.m_fn_vWaitForControl(strStep + "-calendar", "market.table", false);
        }
        oRun.m_fn_vClick(strStep, szButton);
        oRun.m_fn_vWaitForControl(strStep + "-market", "market.table");
        // Lets the market finish listing the riders of the offer before the rows are counted.
        oRun.m_fn_vWaitFrames(strStep + "-frames", 2);
        // The capture makes an ordinary variable out of iTeam, because C++17 does not let a lambda
        // capture a structured binding directly.
        oRun.m_fn_vCheck(strStep + "-riders", [iTeam = iTeam](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const int iRows = _roRun.m_fn_iCallScript("UiTest_MarketRowCount");
            // An empty list must fail here, since the loop below would have nothing to refuse.
            if (iRows <= 0)
                return "the market lists nobody of team " + std::to_string(iTeam);
            for (int i = 0; i < iRows; ++i)
            {
                // One rider of another team is enough to fail, which is how the list is shown to
                // hold the offered riders alone.
                const int iShown = _roRun.m_fn_iCallScript("UiTest_MarketTeamAt", {std::to_string(i)});
                if (iShown != iTeam)
                    return "row " + std::to_string(i) + " is a rider of team " + std::to_string(iShown) + ", not " + std::to_string(iTeam);
            }
            return "";
        });
    }
    // The race's preparation: the roster and the team's other riders cannot reach the minimum.
    oRun.m_fn_vClick("continue", "hub.continue");
    oRun.m_fn_vWaitForState("preparation", g_iStateRacePreparation);
    oRun.m_fn_vWaitForScreen("preparation-screen", "race_prep");
    oRun.m_fn_vCheck("told-in-the-preparation", [&iMinimum](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_strControlText("prep.short") != "Too few riders: the market has riders without a team.")
            return "the preparation says \"" + _roRun.m_fn_strControlText("prep.short") + "\"";
        const std::string strCount = _roRun.m_fn_strControlText("prep.short.count");
        // Here only the ending is compared, because the walk does not work out how many riders the
        // preparation counts. For a minimum of 25 the text must end in " / 25" with something in
        // front of it.
        const std::string strEnd = " / " + std::to_string(iMinimum);
        // The length is tested first: the position passed to compare is a difference of unsigned
        // sizes, which would wrap round on a shorter text. "9 / 25" has 6 characters against 5, so
        // comparison starts at 1.
        if (strCount.size() <= strEnd.size() || strCount.compare(strCount.size() - strEnd.size(), strEnd.size(), strEnd) != 0)
            return "the preparation counts \"" + strCount + "\" against " + std::to_string(iMinimum);
        // The warning must go with a locked button: the roster is below the raised minimum, so the
        // simulation may not be offered.
        return _roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"prep.simulate"}) == 0 ? "" : "a roster below the minimum may race";
    });
    oRun.m_fn_vCheck("preparation-short-fits", fnFits());

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
