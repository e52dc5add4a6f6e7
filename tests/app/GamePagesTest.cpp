// The game section's pages inside a game on the null devices: options, saving and loading, then
// the main menu's loading screen; each section of the bar opened at its first page; the long
// lists scrolled to their last rows; a race still being raced listed without a winner; the lists
// of races offering their results on their races only; the journal as the rules wrote it; the
// programme's requests only where the rules can answer them.
#include "GamePagesWalk.h"

#include "app/GameVazuvav.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

TEST(GamePages, OptionsAreRestoredUnlessKeptAndTheSavePageSavesAndLoadsInTheGame)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnPagesSetup("game-pages-null"), oDisplay);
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
    AppTestkit_CProgramHarness oRun(fnPagesSetup("section-pages-null"), oDisplay);
    oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
    oRun.m_fn_vWaitForControl("hub-shown", "section.home");
    for (const SCase& roCase : aoCases)
    {
        const std::string strStep = roCase.m_szSection;
        oRun.m_fn_vClick(strStep, roCase.m_szSection);
        oRun.m_fn_vWaitForControl(strStep + "-first-page", roCase.m_szPageControl);
        oRun.m_fn_vCheck(strStep + "-in-place-of-the-hub", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            return _roRun.m_fn_iCallScript("UiTest_PageShown") == 1 ? "" : "no page shown";
        });
    }
    // The overview brings the hub's own content back.
    oRun.m_fn_vClick("overview", "section.home");
    oRun.m_fn_vWaitUntil("hub-again", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_PageShown") == 0 ? "" : "a page is still shown";
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// The standings and the inbox, longer than their boxes, scroll to their last rows as a player
// scrolls them: the wheel over the rows, the arrows, a click on the track and the thumb dragged
// to the track's end; the riders' ranks follow one another to the number of ranked riders of
// the player's division the game holds, and a news opened from the last rows is that row's.
TEST(GamePages, TheStandingsAndTheInboxScrollToTheirLastRows)
{
    constexpr int iRows = 18;
    constexpr int iNewsRows = 16;
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnPagesSetup("scrolled-lists-null"), oDisplay);
    oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
    oRun.m_fn_vWaitForControl("hub-shown", "section.home");
    oRun.m_fn_vClick("results", "section4");
    oRun.m_fn_vWaitForControl("standings", "stand.r0.a");

    // The ranked riders of the player's team's division, as the game holds them.
    auto piRanked = std::make_shared<int>(0);
    oRun.m_fn_vDo("ranked-riders", [piRanked](AppTestkit_CProgramHarness& _roRun) {
        DBS_CDatabaseData* poGame = _roRun.m_fn_roGetParts().m_poGame->m_fn_poGetServerDatabase();
        const int iTeam = poGame->GetIntData("GAM_user.fkIDteam", EROW_Index, 0);
        const int iDivision = poGame->GetIntData("DYN_team.fkIDdivision", EROW_Key, iTeam);
        for (int i = 0; i < poGame->GetNumRows("DYN_cyclist"); ++i)
        {
            const int iRiderTeam = poGame->GetIntData("DYN_cyclist.fkIDteam", EROW_Index, i);
            if (poGame->GetIntData("DYN_cyclist.rank_i_UCI", EROW_Index, i) > 0 && iRiderTeam > 0 &&
                poGame->GetIntData("DYN_team.fkIDdivision", EROW_Key, iRiderTeam) == iDivision)
                ++*piRanked;
        }
    });
    // The ranks shown from a first one, one after another, each a rider of his own, the points
    // never more than the row above's.
    auto fnRanksFrom = [](const std::function<int()>& _fnFirst) {
        return [_fnFirst](AppTestkit_CProgramHarness& _roRun) -> std::string {
            std::set<std::string> astrNames;
            int iAbove = -1;
            for (int i = 0; i < iRows; ++i)
            {
                const std::string strCells = "stand.r" + std::to_string(i);
                const std::string strRank = _roRun.m_fn_strControlText(strCells + ".a");
                if (strRank != std::to_string(_fnFirst() + i))
                    return "row " + std::to_string(i) + " shows rank \"" + strRank + "\", not " + std::to_string(_fnFirst() + i);
                const std::string strName = _roRun.m_fn_strControlText(strCells + ".b");
                if (strName.empty())
                    return "row " + std::to_string(i) + " names nobody";
                astrNames.insert(strName + " / " + _roRun.m_fn_strControlText(strCells + ".c"));
                const std::string strPoints = _roRun.m_fn_strControlText(strCells + ".d");
                if (strPoints.empty() || strPoints.find_first_not_of("0123456789") != std::string::npos)
                    return "row " + std::to_string(i) + " shows the points \"" + strPoints + "\"";
                if (iAbove >= 0 && std::stoi(strPoints) > iAbove)
                    return "row " + std::to_string(i) + " has more points than the row above";
                iAbove = std::stoi(strPoints);
            }
            if (astrNames.size() != static_cast<std::size_t>(iRows))
                return "the rows name " + std::to_string(astrNames.size()) + " riders";
            if (_fnFirst() == 1 && std::stoi(_roRun.m_fn_strControlText("stand.r0.d")) == 0)
                return "the first rider has no point";
            return "";
        };
    };
    auto fnFixed = [](int _iFirst) { return [_iFirst]() { return _iFirst; }; };
    oRun.m_fn_vCheck("listed-whole", [piRanked](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (*piRanked <= iRows)
            return "the division has " + std::to_string(*piRanked) + " ranked riders: the list fits its box";
        const std::string strRows = _roRun.m_fn_strCallScript("UiTest_StandingsRows");
        return strRows == std::to_string(*piRanked) + ":" + std::to_string(iRows) ? "" : "the page lists \"" + strRows + "\"";
    });
    oRun.m_fn_vCheck("first-rows", fnRanksFrom(fnFixed(1)));
    // Two notches towards the player: six rows down; the arrows a row each; the track below the
    // thumb a box's worth.
    oRun.m_fn_vWheel("wheel-down", "stand.r5.b", -2);
    oRun.m_fn_vWaitFrames("wheel-down-shown", 2);
    oRun.m_fn_vCheck("wheeled", fnRanksFrom(fnFixed(7)));
    oRun.m_fn_vClick("arrow-down", "stand.list.down");
    oRun.m_fn_vWaitFrames("arrow-down-shown", 2);
    oRun.m_fn_vCheck("a-row-down", fnRanksFrom(fnFixed(8)));
    oRun.m_fn_vClick("arrow-up", "stand.list.up");
    oRun.m_fn_vWaitFrames("arrow-up-shown", 2);
    oRun.m_fn_vCheck("a-row-up", fnRanksFrom(fnFixed(7)));
    oRun.m_fn_vClick("track", "stand.list.track");
    oRun.m_fn_vWaitFrames("track-shown", 2);
    oRun.m_fn_vCheck("a-box-down", fnRanksFrom(fnFixed(7 + iRows)));
    // The thumb dragged to the track's end: the last rows, the last one the last ranked rider.
    oRun.m_fn_vDrag("thumb-to-the-end", "stand.list.thumb", "stand.list.down");
    oRun.m_fn_vWaitFrames("thumb-shown", 2);
    oRun.m_fn_vCheck("last-rows", fnRanksFrom([piRanked]() { return *piRanked - iRows + 1; }));
    oRun.m_fn_vCheck("says-which", [piRanked](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strWanted =
            "Shown: " + std::to_string(*piRanked - iRows + 1) + "-" + std::to_string(*piRanked) + " / " + std::to_string(*piRanked);
        const std::string strShown = _roRun.m_fn_strControlText("stand.more");
        return strShown == strWanted ? "" : "under the rows: \"" + strShown + "\", not \"" + strWanted + "\"";
    });
    // The wheel away from the player, past the first row: the first rows again.
    oRun.m_fn_vWheel("wheel-up", "stand.r5.b", 200);
    oRun.m_fn_vWaitFrames("wheel-up-shown", 2);
    oRun.m_fn_vCheck("first-rows-again", fnRanksFrom(fnFixed(1)));

    // The inbox: its thumb dragged to the end shows its oldest news last, which opens as itself.
    oRun.m_fn_vClick("news", "section5");
    oRun.m_fn_vWaitForControl("inbox", "news.r0.open");
    auto pstrLast = std::make_shared<std::string>();
    oRun.m_fn_vCheck("inbox-longer", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strRows = _roRun.m_fn_strCallScript("UiTest_NewsRows");
        return std::stoi(strRows) > iNewsRows ? "" : "the inbox lists \"" + strRows + "\": it fits its box";
    });
    oRun.m_fn_vDrag("inbox-thumb", "news.list.thumb", "news.list.down");
    oRun.m_fn_vWaitFrames("inbox-thumb-shown", 2);
    oRun.m_fn_vCheck("inbox-last-rows", [pstrLast](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iAll = std::stoi(_roRun.m_fn_strCallScript("UiTest_NewsRows"));
        const std::string strMore = _roRun.m_fn_strControlText("news.more");
        const std::string strWanted = std::to_string(iAll - iNewsRows + 1) + "-" + std::to_string(iAll) + " / " + std::to_string(iAll);
        if (strMore.find(strWanted) == std::string::npos)
            return "under the rows: \"" + strMore + "\", not the rows " + strWanted;
        *pstrLast = _roRun.m_fn_strControlText("news.r" + std::to_string(iNewsRows - 1) + ".text");
        return pstrLast->empty() ? "the last row is empty" : "";
    });
    oRun.m_fn_vClick("open-last", "news.r" + std::to_string(iNewsRows - 1) + ".open");
    oRun.m_fn_vWaitForControl("last-opened", "news.item.back");
    oRun.m_fn_vCheck("the-last-news", [pstrLast](AppTestkit_CProgramHarness& _roRun) -> std::string {
        // The row's text, cut or not, begins as the news' first line.
        const std::string strLine = _roRun.m_fn_strControlText("news.item.l0");
        const std::string strStart = pstrLast->substr(0, std::min<std::size_t>(20, pstrLast->size()));
        return strLine.rfind(strStart, 0) == 0 ? "" : "the row \"" + *pstrLast + "\" opened \"" + strLine + "\"";
    });
    oRun.m_fn_vClick("back", "news.item.back");
    oRun.m_fn_vWaitForControl("inbox-again", "news.r0.open");
    oRun.m_fn_vCheck("at-the-same-rows", [pstrLast](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strText = _roRun.m_fn_strControlText("news.r" + std::to_string(iNewsRows - 1) + ".text");
        return strText == *pstrLast ? "" : "back in the inbox, the last row shows \"" + strText + "\"";
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// The last race of the races' winners opens on its results, as the results after a stage show
// them: its general classification first, whose first is the winner its row names; the stage's
// classification on its button; back, the races' list as it was. The first race, older than the
// three weeks the game keeps a race's classifications, says so.
TEST(GamePages, ARaceOfTheWinnersOpensOnItsResults)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnPagesSetup("race-results-null"), oDisplay);
    oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
    oRun.m_fn_vWaitForControl("hub-shown", "section.home");
    oRun.m_fn_vClick("results", "section4");
    oRun.m_fn_vWaitForControl("results-entries", "section.item1");
    oRun.m_fn_vClick("race-results", "section.item1");
    oRun.m_fn_vWaitForControl("races", "stand.r0.open");
    oRun.m_fn_vClick("open-first-race", "stand.r0.open");
    oRun.m_fn_vWaitForControl("first-race-shown", "stand.race.back");
    oRun.m_fn_vCheck("first-race-kept-or-gone", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const bool bRows = _roRun.m_fn_strControlText("results.r0.rank") == "1";
        const std::string strGone = _roRun.m_fn_strControlText("stand.race.gone");
        const bool bGone = !strGone.empty() && strGone.find('[') == std::string::npos;
        return bRows != bGone ? "" : "the first race shows neither its rows nor why it has none";
    });
    oRun.m_fn_vClick("back-from-first", "stand.race.back");
    oRun.m_fn_vWaitForControl("first-race-closed", "stand.race.back", false);
    // The last race: the thumb dragged to the track's end, the last row of the list.
    oRun.m_fn_vDrag("to-the-end", "stand.list.thumb", "stand.list.down");
    oRun.m_fn_vWaitFrames("end-shown", 2);
    auto pstrRace = std::make_shared<std::string>();
    auto pstrWinner = std::make_shared<std::string>();
    oRun.m_fn_vClickOn("open-race", [pstrRace, pstrWinner](AppTestkit_CProgramHarness& _roRun) -> std::string {
        int iLast = -1;
        for (int i = 0; _roRun.m_fn_poFindControl("stand.r" + std::to_string(i) + ".b") != nullptr; ++i)
            if (!_roRun.m_fn_strControlText("stand.r" + std::to_string(i) + ".b").empty())
                iLast = i;
        if (iLast < 0)
            return "";
        const std::string strCells = "stand.r" + std::to_string(iLast);
        *pstrRace = _roRun.m_fn_strControlText(strCells + ".b");
        *pstrWinner = _roRun.m_fn_strControlText(strCells + ".c");
        return strCells + ".open";
    });
    oRun.m_fn_vWaitForControl("race-shown", "stand.race.back");
    oRun.m_fn_vCheck("general-classification", [pstrRace, pstrWinner](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (pstrRace->empty() || pstrWinner->empty())
            return "the first row names no race or no winner";
        if (_roRun.m_fn_strControlText("stand.race.title") != *pstrRace)
            return "the view names \"" + _roRun.m_fn_strControlText("stand.race.title") + "\" for " + *pstrRace;
        if (_roRun.m_fn_strControlText("results.r0.rank") != "1" || _roRun.m_fn_strControlText("results.r0.rider") != *pstrWinner)
            return "the general's first row reads \"" + _roRun.m_fn_strControlText("results.r0.rank") + " " +
                   _roRun.m_fn_strControlText("results.r0.rider") + "\", the winner is " + *pstrWinner;
        return _roRun.m_fn_strControlText("results.r1.rank") == "2" ? "" : "no second row";
    });
    oRun.m_fn_vClick("stage", "results.kind0");
    oRun.m_fn_vWaitFrames("stage-shown", 2);
    oRun.m_fn_vCheck("stage-classification", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strControlText("results.r0.rank") == "1" && !_roRun.m_fn_strControlText("results.r0.rider").empty()
                   ? ""
                   : "the last stage's classification shows no first";
    });
    oRun.m_fn_vClick("back", "stand.race.back");
    oRun.m_fn_vWaitForControl("race-closed", "stand.race.back", false);
    oRun.m_fn_vCheck("races-again", [pstrRace](AppTestkit_CProgramHarness& _roRun) -> std::string {
        for (int i = 0; _roRun.m_fn_poFindControl("stand.r" + std::to_string(i) + ".b") != nullptr; ++i)
            if (_roRun.m_fn_strControlText("stand.r" + std::to_string(i) + ".b") == *pstrRace)
                return _roRun.m_fn_poFindControl("results.r0.rank") == nullptr ? "" : "the race's rows are still there";
        return "back, the list does not show " + *pstrRace + " where it was";
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}


// A race with a stage raced and a stage ahead, as the days turn, by the game's data: the first
// of the calendar's order, 0 while none is.
namespace {

constexpr int g_iRunningStatePreparation = 28;
constexpr int g_iRunningStateResults = 30;
constexpr int g_iRunningMostPresses = 20;

int fnRunningRace(AppTestkit_CProgramHarness& _roRun)
{
    DBS_CDatabaseData* poDatabase = _roRun.m_fn_roGetParts().m_poGame->m_fn_poGetServerDatabase();
    const int iToday = DBS_CAccessor(poDatabase, GAM_config_gene_i_current_date).iGet(EROW_Index, 0);
    DBS_CAccessor oRace(poDatabase, STA_race_IDrace);
    DBS_CAccessor oLeader(poDatabase, STA_race_fkIDcyclist_leader);
    DBS_CAccessor oLast(poDatabase, STA_race_fkIDlast_stage);
    DBS_CAccessor oDate(poDatabase, STA_stage_gene_i_computed_date);
    for (int iRow = 0; iRow < oRace.GetNumRows(); ++iRow)
        if (oLeader.iGet(EROW_Index, iRow) > 0 && oDate.iGet(EROW_Key, oLast.iGet(EROW_Index, iRow)) > iToday)
            return oRace.iGet(EROW_Index, iRow);
    return 0;
}

// The player's team's invitation state for a race (0: none).
int fnProgrammeState(AppTestkit_CProgramHarness& _roRun, int _iRace)
{
    DBS_CDatabaseData* poDatabase = _roRun.m_fn_roGetParts().m_poGame->m_fn_poGetServerDatabase();
    const int iTeam = DBS_CAccessor(poDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0);
    DBS_CAccessor oTeam(poDatabase, DYN_team_race_fkIDteam);
    DBS_CAccessor oRace(poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oState(poDatabase, DYN_team_race_fkIDinvitation_state);
    for (int iRow = 0; iRow < oTeam.GetNumRows(); ++iRow)
        if (oTeam.iGet(EROW_Index, iRow) == iTeam && oRace.iGet(EROW_Index, iRow) == _iRace)
            return oState.iGet(EROW_Index, iRow);
    return 0;
}

std::string fnRaceName(AppTestkit_CProgramHarness& _roRun, int _iRace)
{
    const char* szName = DBS_CAccessor(_roRun.m_fn_roGetParts().m_poGame->m_fn_poGetServerDatabase(), STA_race_gene_sz_name)
                             .szGet(EROW_Key, _iRace);
    return szName != nullptr ? szName : "";
}

} // namespace

// The days turned from the career save as a player turns them ("Continue" on the calendar, the
// team's own race simulated from its preparation) until a stage race has raced a stage and has
// one ahead: the races' winners list it as in progress, never with its leader as its winner, and
// every race before it with a winner; it opens on its classifications so far. Back on the
// calendar, the races the team never asked are not marked asked.
TEST(GamePages, ARaceStillBeingRacedIsListedInProgressWithoutAWinner)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnPagesSetup("running-race-null"), oDisplay);
    oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
    oRun.m_fn_vWaitForControl("hub-shown", "section.home");
    for (int i = 0; i < g_iRunningMostPresses; ++i)
    {
        const std::string strDay = std::to_string(i);
        oRun.m_fn_vClickOn("press-" + strDay, [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (fnRunningRace(_roRun) > 0)
                return "";
            switch (_roRun.m_fn_iGetState())
            {
            case g_iRunningStatePreparation: return "prep.simulate";
            case g_iRunningStateResults: return "results.continue";
            default: return "hub.continue";
            }
        });
        oRun.m_fn_vWaitFrames("turning-" + strDay, 3);
        oRun.m_fn_vWaitUntil("settled-" + strDay, [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const int iState = _roRun.m_fn_iGetState();
            const std::string strScreen = _roRun.m_fn_strCurrentScreen();
            if ((iState == g_iPagesStateCalendar && strScreen == "hub") ||
                (iState == g_iRunningStatePreparation && strScreen == "race_prep") ||
                (iState == g_iRunningStateResults && strScreen == "results"))
                return "";
            return "state " + std::to_string(iState) + " on the screen \"" + strScreen + "\"";
        }, 1200);
    }
    auto piRace = std::make_shared<int>(0);
    oRun.m_fn_vCheck("a-race-running", [piRace](AppTestkit_CProgramHarness& _roRun) -> std::string {
        *piRace = fnRunningRace(_roRun);
        return *piRace > 0 ? "" : "no race half raced after " + std::to_string(g_iRunningMostPresses) + " presses";
    });
    oRun.m_fn_vClick("results", "section4");
    oRun.m_fn_vWaitForControl("results-entries", "section.item1");
    oRun.m_fn_vClick("race-results", "section.item1");
    oRun.m_fn_vWaitForControl("races", "stand.r0.open");
    oRun.m_fn_vDrag("to-the-end", "stand.list.thumb", "stand.list.down");
    oRun.m_fn_vWaitFrames("end-shown", 2);
    oRun.m_fn_vCheck("running-race-row", [piRace](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strRace = fnRaceName(_roRun, *piRace);
        std::string strProblems;
        bool bFound = false;
        for (int i = 0; _roRun.m_fn_poFindControl("stand.r" + std::to_string(i) + ".b") != nullptr; ++i)
        {
            const std::string strCells = "stand.r" + std::to_string(i);
            const std::string strName = _roRun.m_fn_strControlText(strCells + ".b");
            const std::string strWinner = _roRun.m_fn_strControlText(strCells + ".c");
            if (strName.empty())
                continue;
            if (strName == strRace)
            {
                bFound = true;
                if (strWinner != "In progress")
                    strProblems += " " + strRace + ", still raced, reads \"" + strWinner + "\";";
            }
            else if (strWinner.empty() || strWinner == "In progress")
                strProblems += " " + strName + " reads \"" + strWinner + "\" for its winner;";
        }
        if (!bFound)
            strProblems += " " + strRace + ", still raced, is not listed;";
        return strProblems;
    });
    // Its results open as far as they are raced.
    oRun.m_fn_vClickOn("open-running-race", [piRace](AppTestkit_CProgramHarness& _roRun) -> std::string {
        for (int i = 0; _roRun.m_fn_poFindControl("stand.r" + std::to_string(i) + ".b") != nullptr; ++i)
            if (_roRun.m_fn_strControlText("stand.r" + std::to_string(i) + ".b") == fnRaceName(_roRun, *piRace))
                return "stand.r" + std::to_string(i) + ".open";
        return "";
    });
    oRun.m_fn_vWaitForControl("running-race-shown", "stand.race.back");
    oRun.m_fn_vCheck("standings-so-far", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strControlText("results.r0.rank") == "1" && !_roRun.m_fn_strControlText("results.r0.rider").empty()
                   ? ""
                   : "the race's general classification so far shows no first";
    });
    oRun.m_fn_vClick("back", "stand.race.back");
    oRun.m_fn_vWaitForControl("race-closed", "stand.race.back", false);
    // Back on the calendar, now in the month of races whose wildcards the team never asked: a
    // race is marked asked only where the team waits for an answer (a wildcard or a ride asked,
    // a place on a pre-selected list).
    oRun.m_fn_vClick("home", "section.home");
    oRun.m_fn_vWaitForControl("calendar", "hub.calendar");
    oRun.m_fn_vCheck("calendar-marks", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        DBS_CDatabaseData* poDatabase = _roRun.m_fn_roGetParts().m_poGame->m_fn_poGetServerDatabase();
        DBS_CAccessor oRace(poDatabase, STA_race_IDrace);
        std::string strProblems;
        int iUnasked = 0;
        for (int i = 0; _roRun.m_fn_poFindControl("hub.cal.r" + std::to_string(i) + ".race") != nullptr; ++i)
        {
            const std::string strCells = "hub.cal.r" + std::to_string(i);
            const std::string strName = _roRun.m_fn_strControlText(strCells + ".race");
            for (int iRow = 0; !strName.empty() && iRow < oRace.GetNumRows(); ++iRow)
            {
                const int iRace = oRace.iGet(EROW_Index, iRow);
                if (fnRaceName(_roRun, iRace) != strName)
                    continue;
                const int iState = fnProgrammeState(_roRun, iRace);
                const std::string strMark = _roRun.m_fn_strControlText(strCells + ".team");
                const bool bWaits = iState == 2 || iState == 7 || iState == 8;
                iUnasked += iState == 4 || iState == 5 || iState == 9 ? 1 : 0;
                if ((strMark == "Asked") != bWaits)
                    strProblems += " " + strName + " reads \"" + strMark + "\" in the invitation state " + std::to_string(iState) + ";";
                break;
            }
        }
        return iUnasked > 0 ? strProblems : "the calendar shows no race the team has not asked" + strProblems;
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}


namespace {

// The races the player's team has won, as the database holds them: races over whose winner
// rides for the team.
int fnTeamWins(AppTestkit_CProgramHarness& _roRun)
{
    DBS_CDatabaseData* poDatabase = _roRun.m_fn_roGetParts().m_poGame->m_fn_poGetServerDatabase();
    const int iToday = DBS_CAccessor(poDatabase, GAM_config_gene_i_current_date).iGet(EROW_Index, 0);
    const int iTeam = DBS_CAccessor(poDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0);
    DBS_CAccessor oLeader(poDatabase, STA_race_fkIDcyclist_leader);
    DBS_CAccessor oLast(poDatabase, STA_race_fkIDlast_stage);
    DBS_CAccessor oDate(poDatabase, STA_stage_gene_i_computed_date);
    DBS_CAccessor oRiderTeam(poDatabase, DYN_cyclist_fkIDteam);
    int iWins = 0;
    for (int iRow = 0; iRow < oLeader.GetNumRows(); ++iRow)
    {
        const int iWinner = oLeader.iGet(EROW_Index, iRow);
        iWins += iWinner > 0 && oDate.iGet(EROW_Key, oLast.iGet(EROW_Index, iRow)) <= iToday && oRiderTeam.iGet(EROW_Key, iWinner) == iTeam ? 1 : 0;
    }
    return iWins;
}

} // namespace

// The races' winners and the team's palmares offer a race's results on the rows that hold a race
// and nowhere else: a row past the list's end shows no button; the palmares lists the races the
// team has won, and a list with no race at all says so on its first row.
TEST(GamePages, TheListsOfRacesOfferResultsOnTheirRacesOnly)
{
    struct SCase
    {
        const char* m_szEntry;
        bool m_bPalmares;
    };
    const SCase aoCases[] = {{"section.item1", false}, {"section.item2", true}};
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnPagesSetup("race-lists-null"), oDisplay);
    oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
    oRun.m_fn_vWaitForControl("hub-shown", "section.home");
    oRun.m_fn_vClick("results", "section4");
    for (const SCase& roCase : aoCases)
    {
        const std::string strStep = roCase.m_szEntry;
        oRun.m_fn_vWaitForControl(strStep + "-entry", roCase.m_szEntry);
        oRun.m_fn_vClick(strStep, roCase.m_szEntry);
        oRun.m_fn_vWaitForControl(strStep + "-list", "stand.r0.open");
        oRun.m_fn_vWaitFrames(strStep + "-drawn", 2);
        oRun.m_fn_vCheck(strStep + "-buttons", [roCase](AppTestkit_CProgramHarness& _roRun) -> std::string {
            int iRaces = 0;
            std::string strProblems;
            for (int i = 0; _roRun.m_fn_poFindControl("stand.r" + std::to_string(i) + ".open") != nullptr; ++i)
            {
                const std::string strCells = "stand.r" + std::to_string(i);
                AppTestkit_SFrameRect oButton;
                const bool bShown = _roRun.m_fn_bControlRect(strCells + ".open", &oButton) && oButton.m_iX + oButton.m_iWidth > 0 &&
                                    oButton.m_iX < _roRun.m_fn_iGetWidth();
                const bool bRace = !_roRun.m_fn_strControlText(strCells + ".a").empty();
                iRaces += bRace ? 1 : 0;
                if (bShown != bRace)
                    strProblems += " row " + std::to_string(i) + (bRace ? " holds a race and no button" : " holds no race and a button");
            }
            if (roCase.m_bPalmares ? iRaces != fnTeamWins(_roRun) : iRaces == 0)
                strProblems += " " + std::to_string(iRaces) + " races listed" +
                               (roCase.m_bPalmares ? ", the team has won " + std::to_string(fnTeamWins(_roRun)) : std::string());
            const std::string strFirst = _roRun.m_fn_strControlText("stand.r0.b");
            if (iRaces == 0 && (strFirst.empty() || strFirst.find('[') != std::string::npos))
                strProblems += " the empty list says \"" + strFirst + "\"";
            return strProblems;
        });
    }
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// The journal shows what the rules wrote into its values on the career save: the day's headline,
// the transfer rumour or the second headline, the rider and the young rider of the month (his
// team, the races he won this month), the rider interviewed this week with one line for each
// answer he gave; no text key in brackets and no variable left in a sentence.
TEST(GamePages, TheJournalShowsTheValuesTheRulesWrote)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnPagesSetup("journal-null"), oDisplay);
    oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
    oRun.m_fn_vWaitForControl("hub-shown", "section.home");
    oRun.m_fn_vClick("news", "section5");
    oRun.m_fn_vWaitForControl("news-entries", "section.item1");
    oRun.m_fn_vClick("journal", "section.item1");
    oRun.m_fn_vWaitForControl("journal-shown", "journal.page");
    oRun.m_fn_vCheck("journal-values", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        DBS_CDatabaseData* poDatabase = poGame != nullptr ? poGame->m_fn_poGetServerDatabase() : nullptr;
        if (poDatabase == nullptr)
            return "no game database";
        DBS_CAccessor oValue(poDatabase, DYN_journal_value_gene_i_value);
        auto fnValue = [&oValue](int _iEntry) { return oValue.iGet(EROW_Key, _iEntry); };
        // A formatted text in English, from the texts' tables.
        auto fnText = [&_roRun](int _iKey) -> std::string {
            for (int iRow = 0; iRow < _roRun.m_fn_iLocalRows("STA_formated_string"); ++iRow)
                if (_roRun.m_fn_iLocalInt("STA_formated_string.IDformated_string", iRow) == _iKey)
                    return _roRun.m_fn_strLocalText("STA_formated_string.gene_sz_english", iRow);
            return "";
        };
        auto fnLastName = [poDatabase](int _iRider) -> std::string {
            const char* szName = DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_lastname).szGet(EROW_Key, _iRider);
            return szName != nullptr ? szName : "";
        };
        std::string strProblems;
        auto fnExpect = [&_roRun, &strProblems](const std::string& _strControl, const std::string& _strPart) {
            const std::string strShown = _roRun.m_fn_strControlText(_strControl);
            if (_strPart.empty() || strShown.find(_strPart) == std::string::npos)
                strProblems += " " + _strControl + " shows \"" + strShown + "\" for \"" + _strPart + "\";";
        };
        // The day's headline; the rumour's rider, or the second headline without a rumour.
        fnExpect("journal.headline", fnText(fnValue(16)));
        if (fnValue(20) != 0)
            fnExpect("journal.second", fnLastName(fnValue(20)));
        else
            fnExpect("journal.second", fnText(fnValue(22)));
        // The riders of the month (the career save is past its first month) and the interview.
        struct SRider
        {
            const char* m_szControl;
            int m_iEntry;
        };
        const SRider aoRiders[] = {{"journal.month.name", 1}, {"journal.young.name", 5}, {"journal.interview.name", 24}};
        for (const SRider& roRider : aoRiders)
            fnExpect(roRider.m_szControl, fnLastName(fnValue(roRider.m_iEntry)));
        if (fnValue(2) > 0)
        {
            const char* szRace = DBS_CAccessor(poDatabase, STA_race_gene_sz_name).szGet(EROW_Key, fnValue(37));
            fnExpect("journal.month.won", szRace != nullptr ? szRace : "");
        }
        int iAnswers = 0;
        for (int iEntry = 10; iEntry <= 15; ++iEntry)
            iAnswers += fnValue(iEntry) != 0 ? 1 : 0;
        if (iAnswers == 0)
            strProblems += " the career's interview holds no answer;";
        for (int i = 0; i < 6; ++i)
        {
            const std::string strLine = _roRun.m_fn_strControlText("journal.interview.a" + std::to_string(i));
            if ((i < iAnswers) != (strLine.size() > 2))
                strProblems += " answer line " + std::to_string(i) + " reads \"" + strLine + "\" of " + std::to_string(iAnswers) + ";";
        }
        // No key in brackets, no variable left anywhere on the page.
        for (const char* szControl : {"journal.headline", "journal.second", "journal.month.title", "journal.month.races",
                                      "journal.month.stages", "journal.young.title", "journal.interview.title",
                                      "journal.interview.name", "journal.interview.a0"})
        {
            const std::string strShown = _roRun.m_fn_strControlText(szControl);
            if (strShown.find('[') != std::string::npos || strShown.find('$') != std::string::npos)
                strProblems += std::string(" ") + szControl + " shows \"" + strShown + "\";";
        }
        return strProblems;
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// The programme's rows ask a race only what the rules can still answer: a race already begun is
// asked nothing, a race the team is invited to keeps its invitation when its wildcard button is
// pressed, a race whose entries are closed is asked nothing, and a race still open that offers
// the team a wildcard takes the request. Each case presses the
// button of the first row of the career save's programme whose race fits it, as a player does,
// and reads the team's invitation state in the game's data.
namespace {

constexpr int g_iProgrammeRows = 16;
constexpr int g_iStateInvited = 3;
constexpr int g_iStateWildcardOpen = 9;
constexpr int g_iStateWildcardAsked = 2;

int fnProgrammeRace(AppTestkit_CProgramHarness& _roRun, int _iRow)
{
    return DBS_CAccessor(_roRun.m_fn_roGetParts().m_poGame->m_fn_poGetServerDatabase(), STA_race_IDrace).iGet(EROW_Index, _iRow);
}

bool fnProgrammeBegun(AppTestkit_CProgramHarness& _roRun, int _iRace)
{
    DBS_CDatabaseData* poDatabase = _roRun.m_fn_roGetParts().m_poGame->m_fn_poGetServerDatabase();
    const int iFirst = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, _iRace);
    const int iDate = DBS_CAccessor(poDatabase, STA_stage_gene_i_computed_date).iGet(EROW_Key, iFirst);
    return iDate <= DBS_CAccessor(poDatabase, GAM_config_gene_i_current_date).iGet(EROW_Index, 0);
}

// Whether a race's entries are still open (its inscriptions not closed by the rules).
bool fnProgrammeOpen(AppTestkit_CProgramHarness& _roRun, int _iRace)
{
    return DBS_CAccessor(_roRun.m_fn_roGetParts().m_poGame->m_fn_poGetServerDatabase(), STA_race_gene_b_inscriptionsdone)
               .iGet(EROW_Key, _iRace) == 0;
}

} // namespace

TEST(GamePages, TheProgrammeAsksOnlyWhatTheRulesCanStillAnswer)
{
    struct SCase
    {
        const char* m_szName;
        std::function<bool(AppTestkit_CProgramHarness&, int)> m_fnFits;
        const char* m_szButton;
        // The state expected after the press, from the state before it.
        std::function<int(int)> m_fnAfter;
    };
    const SCase aoCases[] = {
        {"begun-ride", [](AppTestkit_CProgramHarness& _roRun, int _iRace) { return fnProgrammeBegun(_roRun, _iRace); }, ".ride",
         [](int _iBefore) { return _iBefore; }},
        {"begun-wildcard", [](AppTestkit_CProgramHarness& _roRun, int _iRace) { return fnProgrammeBegun(_roRun, _iRace); },
         ".wildcard", [](int _iBefore) { return _iBefore; }},
        {"invited-wildcard",
         [](AppTestkit_CProgramHarness& _roRun, int _iRace) {
             return !fnProgrammeBegun(_roRun, _iRace) && fnProgrammeState(_roRun, _iRace) == g_iStateInvited;
         },
         ".wildcard", [](int _iBefore) { return _iBefore; }},
        {"closed-wildcard",
         [](AppTestkit_CProgramHarness& _roRun, int _iRace) {
             return !fnProgrammeBegun(_roRun, _iRace) && !fnProgrammeOpen(_roRun, _iRace) &&
                    fnProgrammeState(_roRun, _iRace) == g_iStateWildcardOpen;
         },
         ".wildcard", [](int _iBefore) { return _iBefore; }},
        {"open-wildcard",
         [](AppTestkit_CProgramHarness& _roRun, int _iRace) {
             return !fnProgrammeBegun(_roRun, _iRace) && fnProgrammeOpen(_roRun, _iRace) &&
                    fnProgrammeState(_roRun, _iRace) == g_iStateWildcardOpen;
         },
         ".wildcard", [](int) { return g_iStateWildcardAsked; }},
    };
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnPagesSetup("programme-asks-null"), oDisplay);
    oRun.m_fn_vWaitForState("in-game", g_iPagesStateCalendar, 300);
    oRun.m_fn_vWaitForControl("hub-shown", "section.home");
    oRun.m_fn_vClick("calendar", "section1");
    oRun.m_fn_vWaitForControl("calendar-entries", "section.item1");
    oRun.m_fn_vClick("programme", "section.item1");
    oRun.m_fn_vWaitForControl("programme-shown", "prog.r0.ride");
    for (const SCase& roCase : aoCases)
    {
        auto piRace = std::make_shared<int>(0);
        auto piBefore = std::make_shared<int>(0);
        const std::string strStep = roCase.m_szName;
        oRun.m_fn_vClickOn(strStep, [&roCase, piRace, piBefore](AppTestkit_CProgramHarness& _roRun) -> std::string {
            for (int i = 0; i < g_iProgrammeRows; ++i)
            {
                const int iRace = fnProgrammeRace(_roRun, i);
                if (roCase.m_fnFits(_roRun, iRace))
                {
                    *piRace = iRace;
                    *piBefore = fnProgrammeState(_roRun, iRace);
                    return "prog.r" + std::to_string(i) + roCase.m_szButton;
                }
            }
            return "";
        });
        oRun.m_fn_vWaitFrames(strStep + "-pressed", 2);
        oRun.m_fn_vCheck(strStep + "-state", [&roCase, piRace, piBefore](AppTestkit_CProgramHarness& _roRun) -> std::string {
            if (*piRace <= 0)
                return "no race of the programme's rows fits the case";
            const int iAfter = fnProgrammeState(_roRun, *piRace);
            const int iExpected = roCase.m_fnAfter(*piBefore);
            return iAfter == iExpected ? "" : "race " + std::to_string(*piRace) + " went from state " + std::to_string(*piBefore) +
                                                  " to " + std::to_string(iAfter) + ", not " + std::to_string(iExpected);
        });
    }
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
