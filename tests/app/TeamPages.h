// The team's pages played in the whole program by the program harness, on the real devices and
// on the null ones, on the career save: the save's team is the player's, each page shown in the
// hub's area, days turned as the hub turns them (a stage day's stage simulated); then the
// roster, the names the pages give the game's codes, the equipment, the invitations, a rider's
// page, training, staff, scouts and camps, checked against the game's data and the rules'
// answers as a player would use them.
#pragma once

#include "CareerSave.h"
#include "HarnessDisplays.h"
#include "PageChecks.h"
#include "TeamTestScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The state waited for whenever the hub must be back before a script touches it: once the save has
// loaded, after each of the quiet-day steps and after the language change.
constexpr int g_iTeamStateCalendar = 29;
// Dates in the game's tables are whole seconds, so days are added and measured with this factor: a
// camp three days on starts at today + 259200, and a mission's length is its end less its start,
// divided by 86400.
constexpr int g_iSecondsPerDay = 86400;
// The row of GAM_option that holds the language. It is a key in that table, while the French code
// below is the value written into the row.
constexpr int g_iOptionLanguage = 27;
constexpr int g_iLanguageFrench = 22;
// The code does two jobs: it is compared with a rider's type in the table, and it is the item's
// number in the filter and plan lists ("roster.filter.i4"). The lists must therefore keep a type
// at the place of its code, with item 0 free for no restriction.
constexpr int g_iRiderTypeSprinter = 4;
// This state and the next make a rider unfit here: he is not picked for the training steps, and he
// may be absent from the camp without the check failing.
constexpr int g_iRiderStateInjured = 2;
constexpr int g_iRiderStateIll = 4;
constexpr int g_iRiderStateInCamp = 7;
constexpr int g_iStaffRoleScout = 6;
// The value news rows carry in gene_i_formated_text for a scouted team. The steps count the rows
// with it before and after the mission, because the save may already hold some.
constexpr int g_iNewsScoutTeam = 341;
// The pages of SYS_pages.
const char* const g_szPageRiders = "1";
// The page codes are kept as text because script arguments are strings. They are literals with
// static storage, so a step may hold the bare pointer until it runs.
const char* const g_szPageStaff = "2";
const char* const g_szPageTraining = "3";
const char* const g_szPageScouts = "10";
const char* const g_szPageCamps = "25";
const char* const g_szPageEquipment = "4";
const char* const g_szPageProgramme = "5";
const char* const g_szPageInvitations = "6";

// Builds the settings of one run. The run's name is both the run folder and the subfolder of the
// artefacts, so two runs given the same name would write to the same places.
AppTestkit_SHarnessSetup fnTeamSetup(const char* _szRun)
{
    AppTestkit_SHarnessSetup oSetup;
    oSetup.m_strInstallFolder = VZV_GAME_DIR;
    oSetup.m_strScriptsFolder = fnScriptsWithTestScripts("team-scripts", {VZV_TEAM_TEST_SCRIPT});
    oSetup.m_strRunFolder = _szRun;
    oSetup.m_strArtefactsFolder = std::string(VZV_ARTEFACTS_DIR) + "/" + _szRun;
    oSetup.m_astrArguments = {"-noassert"};
    oSetup.m_iMaxFrames = 8000;
    fnStartOnCareerSave(oSetup);
    return oSetup;
}

// What the steps learn as they go.
struct STeamRun
{
    // Zero in these keys means "not found yet": the choosing loops store a key while the field is
    // still 0, and several checks reject a value that is not positive. The steps hold the struct's
    // address and fill it as they run, so it must outlive the run and start fresh for each one.
    int m_iTeam = 0;
    int m_iInjured = 0;    // a rider of the team injured for his page
    int m_iFit = 0;        // a fit one
    int m_iTrained = 0;    // the rider whose plan is set
    int m_iTrainer = 0;    // the trainer he is given
    // The trained rider's form, read after his plan is written and before the day is turned. The
    // expected form of the next day is computed from it.
    float m_fTrainingForm = 0.0f;
    // Passed by address to fnDaysUntil when the steps are added, and given its value only when the
    // "-target" step runs. Each call of fnTurnDays writes it anew.
    int m_iDay = 0;        // the day the steps turn the calendar to
    int m_iHired = 0;      // the trainer hired from the market
    int m_iScout = 0;      // the scout hired, and the team he is sent to with its riders
    int m_iScouted = 0;
    // Counted when the scout is aimed. It decides how long the mission should last and how many
    // reports it should bring, one for each rider.
    int m_iScoutedRiders = 0;
    int m_iMissionDays = 0;
    int m_iNews = 0;       // the scouting news before the report
    // The camp's key, learnt by the check of its row and compared on the first day with the camp
    // written on each rider.
    int m_iCamp = 0;
    // Read from the offered list before the clicks, since the same list is rebuilt around the
    // set's own item once a set is fitted.
    int m_iHelmet = 0;        // the helmet fitted to the first equipment set
    int m_iTimeTrialSet = 0;  // the first time-trial set's row on the equipment page
    int m_iAskedRace = 0;     // the race asked to ride from the programme, and its state before
    // Kept so that the request can be undone: a positive value is written back to the race's row,
    // while 0 has the row deleted.
    int m_iAskedState = 0;
    int m_iStatusRider = 0;   // the rider shown with a status without a name, and his own status
    int m_iStatusBefore = 0;
    // The riders behind the first four rows of the camps page, in row order. A 0 stands for a row
    // without a rider and makes the check of the camp fail.
    std::vector<int> m_aiCampRiders;
    std::vector<int> m_aiOthers;   // the exercises of the riders a plan does not name
};

// The keys of a table's rows whose column holds a value.
std::vector<int> fnKeys(AppTestkit_CProgramHarness& _roRun, const std::string& _strTable, const std::string& _strColumn, int _iValue)
{
    std::vector<int> aiKeys;
    // The count is asked first, then each key by its position among the matching rows. The table
    // must not change between these calls, or the positions would shift and a key would be skipped
    // or read twice.
    const int iCount = fnInt(_roRun, "TeamTest_Count", {_strTable, _strColumn, std::to_string(_iValue)});
    for (int i = 0; i < iCount; ++i)
        aiKeys.push_back(fnInt(_roRun, "TeamTest_Key", {_strTable, _strColumn, std::to_string(_iValue), std::to_string(i)}));
    return aiKeys;
}

// The roster's riders in the table's order.
std::vector<int> fnRosterOrder(AppTestkit_CProgramHarness& _roRun)
{
    std::vector<int> aiRiders;
    // The riders come in the order the roster shows them, so the result follows the sort and the
    // filter in force. Callers that care only about who is listed sort it before comparing.
    const int iRows = fnInt(_roRun, "UiTest_RosterRows");
    for (int i = 0; i < iRows; ++i)
        aiRiders.push_back(fnInt(_roRun, "TeamTest_RosterRider", {std::to_string(i)}));
    return aiRiders;
}

// Shows a page and waits for a control of it.
void fnShowPage(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, const char* _szPage, const char* _szControl)
{
    // The lambda runs after this function has returned, so it copies the page's pointer and takes
    // nothing by reference. That works because the page codes are constants that last as long as
    // the program.
    _roRun.m_fn_vDo(_strStep, [_szPage](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {_szPage}); });
    // The wait stands between showing the page and measuring it, so that the overflow check reads
    // the new page's controls. The control named must belong to that page: one shared with the
    // page before would end the wait at once.
    _roRun.m_fn_vWaitForControl(_strStep + "-shown", _szControl);
    _roRun.m_fn_vCheck(_strStep + "-fits", fnTeamNoOverflow());
}

// Turns the calendar a number of days on from today, as the hub turns it.
void fnTurnDays(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, STeamRun* _poTeam, int _iDays)
{
    // The target is worked out inside a step because today's date is not known while the steps are
    // being added. Three days from a date T give T + 259200.
    _roRun.m_fn_vDo(_strStep + "-target", [_poTeam, _iDays](AppTestkit_CProgramHarness& _roHarness) {
        _poTeam->m_iDay = fnInt(_roHarness, "TeamTest_Today") + _iDays * g_iSecondsPerDay;
    });
    // The day's address is passed, not its value, which is still unset at this point. The last
    // argument leaves four more than the days asked: 7 for the camp's three days, 5 for a single
    // one.
    fnDaysUntil(_roRun, _strStep, &_poTeam->m_iDay, _iDays + 4);
}

// The training form's daily change of the rules' table for a training form and a percentage.
float fnTrainingFormChange(float _fForm, float _fPercentage)
{
    // Rows are the form in tens (the last takes 70 and above), columns the percentage in tens. A
    // form of 65 at 80 % reads row 6, column 8: +0.5 a day. The higher the form, the more training
    // it takes to hold it: at 40 % a form of 45 stays level, and one of 65 loses 0.8.
    static const float s_aafChange[8][11] = {
        {-0.4f, 0.2f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {-0.6f, -0.3f, 0.2f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {-1.0f, -0.5f, 0.0f, 0.5f, 0.7f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f},
        {-1.2f, -1.0f, -0.5f, 0.0f, 0.5f, 0.7f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f},
        {-1.5f, -1.2f, -0.8f, -0.3f, 0.0f, 0.3f, 0.6f, 0.8f, 0.8f, 0.8f, 0.8f},
        {-1.8f, -1.5f, -1.2f, -0.8f, -0.3f, 0.1f, 0.3f, 0.6f, 0.8f, 0.8f, 0.8f},
        {-2.2f, -1.8f, -1.5f, -1.2f, -0.8f, -0.3f, 0.1f, 0.3f, 0.5f, 0.7f, 0.7f},
        {-2.5f, -2.1f, -1.8f, -1.5f, -1.2f, -0.8f, -0.3f, 0.0f, 0.3f, 0.5f, 0.7f},
    };
    // The cast drops the fraction, so 69.9 is still row 6. Capping the form at 79 puts 79 and 100
    // alike in row 7, and the clamp keeps a negative form inside the table.
    const int iRow = std::clamp(static_cast<int>(std::min(_fForm, 79.0f)) / 10, 0, 7);
    // Column 10 is reached at 100 and above; 99.9 still reads column 9.
    const int iColumn = std::clamp(static_cast<int>(_fPercentage) / 10, 0, 10);
    return s_aafChange[iRow][iColumn];
}

// ---- The steps -----------------------------------------------------------------------------

// The save loaded: its team is the player's; the calendar turned to a day without a stage, so
// that the day the training steps turn is a plain one.
void fnAddCareer(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    // Nothing is asked of the career before the hub is up. The player's team read in the next step
    // is the key that nearly all later queries start from.
    _roRun.m_fn_vWaitForState("calendar", g_iTeamStateCalendar, 600);
    _roRun.m_fn_vDo("career", [_poTeam](AppTestkit_CProgramHarness& _roHarness) { _poTeam->m_iTeam = fnInt(_roHarness, "TeamTest_PlayersTeam"); });
    // Checks return an empty string when they pass and the fault's text when they do not. That is
    // why the helpers of this file also return strings, which a check can hand on as they are.
    _roRun.m_fn_vCheck("career-team", [_poTeam](AppTestkit_CProgramHarness&) -> std::string {
        return _poTeam->m_iTeam > 0 ? "" : "the save has no player's team";
    });
    // The steps are laid down before any of them runs, so the loop cannot stop at the first plain
    // day. Four tries are always added, and a try on a plain day turns nothing: with stages today
    // and tomorrow, tries 0 and 1 turn the calendar and tries 2 and 3 leave it.
    for (int i = 0; i < 4; ++i)
    {
        const std::string strStep = "quiet-day-" + std::to_string(i);
        _roRun.m_fn_vDo(strStep, [](AppTestkit_CProgramHarness& _roHarness) {
            if (fnInt(_roHarness, "TeamTest_IsStageDay") != 0)
                fnInt(_roHarness, "TeamTest_Step");
        });
        // A few frames pass before the state is looked at. The hub is also where the step begins,
        // so a wait started at once could be met by the calendar that has not been left yet.
        _roRun.m_fn_vWaitFrames(strStep + "-frames", 3);
        _roRun.m_fn_vWaitForState(strStep + "-hub", g_iTeamStateCalendar, 900);
    }
    // Four tries may not be enough in a long stage race. The run then says so here, because the
    // training check further on compares one day's change of form and needs a plain day.
    _roRun.m_fn_vCheck("quiet-day", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnInt(_roHarness, "TeamTest_IsStageDay") == 0 ? "" : "every day holds a stage";
    });
}

// Compares the roster with the database three ways: who is listed, in what order after a click on
// the age header, and who is left by a filter. The filter is taken off again at the end so that
// the next steps find the whole team.
void fnAddRoster(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    fnShowPage(_roRun, "roster", g_szPageRiders, "roster.table");
    _roRun.m_fn_vCheck("roster-rows", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        std::vector<int> aiShown = fnRosterOrder(_roHarness);
        std::vector<int> aiTeam = fnKeys(_roHarness, "DYN_cyclist", "fkIDteam", _poTeam->m_iTeam);
        // The page and the database may list the riders in different orders, so both lists are
        // sorted and compared whole. A rider missing, foreign to the team or shown twice makes
        // them differ.
        std::sort(aiShown.begin(), aiShown.end());
        std::sort(aiTeam.begin(), aiTeam.end());
        // Two empty lists would be equal, so a team without riders is refused before the
        // comparison.
        if (aiTeam.empty())
            return "the player's team has no riders";
        return aiShown == aiTeam ? "" : "the roster shows " + std::to_string(aiShown.size()) + " riders of " + std::to_string(aiTeam.size());
    });
    // Sorted by age: ascending, then descending, the cells shown following the order.
    for (const bool bAscending : {true, false})
    {
        const std::string strOrder = bAscending ? "ascending" : "descending";
        // Both passes click the same header: the first click must sort upwards and the second turn
        // the order round. A click on this column added before the loop would swap the two
        // expectations.
        _roRun.m_fn_vClick("roster-sort-age-" + strOrder, "roster.table.h1");
        _roRun.m_fn_vCheck("roster-ages-" + strOrder, [bAscending](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            std::vector<int> aiAges;
            for (const int iRider : fnRosterOrder(_roHarness))
                aiAges.push_back(fnCell(_roHarness, "DYN_cyclist.gene_i_age", iRider));
            // Read from the back, a descending list is an ascending one, so the reverse iterators
            // serve for the second pass. Equal ages are allowed: 31, 28, 28 counts as descending.
            const bool bSorted = bAscending ? std::is_sorted(aiAges.begin(), aiAges.end())
                                            : std::is_sorted(aiAges.rbegin(), aiAges.rend());
            // The empty list is caught here because is_sorted accepts it and front() below needs
            // an element.
            if (!bSorted || aiAges.empty())
                return "the ages are not in order";
            // The order above comes from a script's answer. Reading the first row's cell shows
            // that the text on the page moved with it, and the header and the name go into the
            // message to help tell which sort was in force.
            if (_roHarness.m_fn_strControlText("roster.table.r0.c1") != std::to_string(aiAges.front()))
                return "the first row shows the age \"" + _roHarness.m_fn_strControlText("roster.table.r0.c1") + "\" (" +
                       _roHarness.m_fn_strControlText("roster.table.h1") + ", " + _roHarness.m_fn_strControlText("roster.table.r0.c0") + ")";
            return "";
        });
    }
    // The filter "sprinter" keeps the team's riders of type 4, every one of them.
    _roRun.m_fn_vClick("filter-open", "roster.filter");
    _roRun.m_fn_vClick("filter-sprinters", "roster.filter.i" + std::to_string(g_iRiderTypeSprinter));
    _roRun.m_fn_vClick("filter-apply", "roster.apply_filter");
    _roRun.m_fn_vWaitForControl("filtered", "roster.table");
    _roRun.m_fn_vCheck("filter-sprinters-only", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        std::vector<int> aiShown = fnRosterOrder(_roHarness);
        std::vector<int> aiSprinters;
        for (const int iRider : fnKeys(_roHarness, "DYN_cyclist", "fkIDteam", _poTeam->m_iTeam))
            if (fnCell(_roHarness, "DYN_cyclist.fkIDtype_cyclist", iRider) == g_iRiderTypeSprinter)
                aiSprinters.push_back(iRider);
        // Only the shown list is sorted. The sprinters stay in the order fnKeys gave them, so the
        // comparison counts on the table's rows coming in ascending key order.
        std::sort(aiShown.begin(), aiShown.end());
        return aiShown == aiSprinters ? "" : "the filter keeps " + std::to_string(aiShown.size()) + " riders of " +
                                                 std::to_string(aiSprinters.size()) + " sprinters";
    });
    // Item 0 lifts the restriction. Left in place, the filter would hide riders from the names'
    // checks, which read the roster's rows next.
    _roRun.m_fn_vClick("filter-open-again", "roster.filter");
    _roRun.m_fn_vClick("filter-all", "roster.filter.i0");
    _roRun.m_fn_vClick("filter-apply-all", "roster.apply_filter");
    _roRun.m_fn_vWaitForControl("unfiltered", "roster.table");
}

// The lit length of a gauge's bar along its middle row, in pixels, and the length its value asks.
std::string fnCheckGauge(AppTestkit_CProgramHarness& _roRun, const std::string& _strGauge, float _fValue)
{
    // The text is checked on any device, the pixels only on a real one. The caller passes the raw
    // value from the table, and both the text and the bar are expected to be limited to 0 to 100.
    const std::string strText = _roRun.m_fn_strControlText(_strGauge);
    // lround rounds halves away from zero, so 67.5 must read "68%" and 67.4 "67%". A value of 103
    // must read "100%".
    const std::string strExpected = std::to_string(static_cast<int>(std::lround(std::clamp(_fValue, 0.0f, 100.0f)))) + "%";
    if (strText != strExpected)
        return _strGauge + " reads " + strText + " for " + strExpected;
    // The null devices draw nothing that could be read back, so there the right text is enough.
    if (!_roRun.m_fn_bIsReal())
        return "";
    AppTestkit_SFrameRect oRect;
    if (!_roRun.m_fn_bControlRect(_strGauge, &oRect))
        return "no gauge " + _strGauge;
    // The bar's room: the gauge (180 units) less its text (58, room for "100%") and the track's
    // border.
    const float fScale = static_cast<float>(oRect.m_iWidth) / 180.0f;
    // 120 units are left for the bar. On a gauge 360 pixels wide the scale is 2 and the room 240
    // pixels, so a value of 67 should light 160.8 of them.
    const float fRoom = (180.0f - 58.0f - 2.0f) * fScale;
    const float fExpected = fRoom * std::clamp(_fValue, 0.0f, 100.0f) / 100.0f;
    const int iY = oRect.m_iY + oRect.m_iHeight / 2;
    // The bar's colour is taken from the frame itself, two units in from the left and so past the
    // border, which spares the check from knowing the theme. The mask drops the top byte, leaving
    // the colour alone to be compared.
    const std::uint32_t uiFill = _roRun.m_fn_uiGetPixel(oRect.m_iX + static_cast<int>(fScale * 2.0f), iY) & 0xFFFFFFu;
    int iLit = 0;
    // When the bar should be shorter than two pixels, the point sampled may lie on the empty
    // track, and counting its colour would light the whole track. The count then stays at 0. The
    // scan runs two pixels past the room so that a bar slightly too long is counted as such.
    if (fExpected >= 2.0f)
        for (int x = oRect.m_iX; x < oRect.m_iX + static_cast<int>(fRoom) + 2; ++x)
            if ((_roRun.m_fn_uiGetPixel(x, iY) & 0xFFFFFFu) == uiFill)
                ++iLit;
    // A pixel and a half is allowed for rounding at the bar's ends: for 160.8 expected pixels,
    // 160, 161 and 162 pass and 159 fails.
    return std::fabs(static_cast<float>(iLit) - fExpected) <= 1.5f
               ? ""
               : _strGauge + " lights " + std::to_string(iLit) + " pixels for " + std::to_string(fExpected);
}

// Picks the two riders that several later steps use, then reads the unfit one's page in detail and
// the fit one's for the absence of an injury. Training works on m_iFit, the staff steps open the
// editor on m_iInjured, and the rider who disappears at the end is m_iFit again.
void fnAddRiderPage(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    _roRun.m_fn_vDo("choose-riders", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        for (const int iRider : fnKeys(_roHarness, "DYN_cyclist", "fkIDteam", _poTeam->m_iTeam))
        {
            const int iState = fnCell(_roHarness, "DYN_cyclist.fkIDcyclist_state", iRider);
            // The branches below go through the team once. For a fit rider A without a race, a fit
            // rider B and an ill rider C: A becomes m_iFit, B is injured by the script because no
            // unfit rider has been met yet, and C is passed over because m_iInjured is already
            // set.
            const bool bUnfit = iState == g_iRiderStateInjured || iState == g_iRiderStateIll;
            // The fit rider trained later races nothing: his day is a training day.
            if (bUnfit && _poTeam->m_iInjured == 0)
                _poTeam->m_iInjured = iRider;
            else if (!bUnfit && _poTeam->m_iFit == 0 && fnCell(_roHarness, "DYN_cyclist.fkIDrace", iRider) == 0)
                _poTeam->m_iFit = iRider;
            else if (!bUnfit && _poTeam->m_iInjured == 0)
            {
                // None is injured: the rules injure one in training (four times in ten a call).
                for (int iTry = 0; iTry < 40 && fnCell(_roHarness, "DYN_cyclist.fkIDcyclist_state", iRider) != g_iRiderStateInjured; ++iTry)
                    _roHarness.m_fn_iCallScript("TeamTest_Injure", {std::to_string(iRider)});
                // Stored once the tries are over, whatever state they left him in. With four
                // chances in ten a call, forty misses in a row are less likely than one in a
                // hundred million.
                _poTeam->m_iInjured = iRider;
            }
        }
        _roHarness.m_fn_iCallScript("TeamTest_OpenRider", {std::to_string(_poTeam->m_iInjured)});
    });
    _roRun.m_fn_vWaitForControl("rider-page", "rider.photo");
    _roRun.m_fn_vCheck("rider-fits", fnTeamNoOverflow());
    _roRun.m_fn_vCheck("rider-gauges", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // The place in this array is the number of the gauge on the page ("rider.carac.0" is the
        // plain). A column moved here without its gauge would compare one characteristic with
        // another's bar.
        static const char* const s_aszCharacs[12] = {
            "DYN_cyclist.charac_f_plain",        "DYN_cyclist.charac_f_mountain",   "DYN_cyclist.charac_f_downhilling",
            "DYN_cyclist.charac_f_cobble",       "DYN_cyclist.charac_f_timetrial",  "DYN_cyclist.charac_f_sprint",
            "DYN_cyclist.charac_f_acceleration", "DYN_cyclist.charac_f_baroudeur",  "DYN_cyclist.charac_f_endurance",
            "DYN_cyclist.charac_f_resistance",   "DYN_cyclist.charac_f_recuperation", "DYN_cyclist.charac_f_hill"};
        for (int j = 0; j < 12; ++j)
        {
            const float fValue = fnFloatCell(_roHarness, s_aszCharacs[j], _poTeam->m_iInjured);
            const std::string strProblem = fnCheckGauge(_roHarness, "rider.carac." + std::to_string(j), fValue);
            if (!strProblem.empty())
                return strProblem;
        }
        return "";
    });
    // Each rider type's score is the one its weights give his characteristics.
    _roRun.m_fn_vCheck("rider-type-scores", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (int iType = 1; iType <= 7; ++iType)
        {
            // The score is what follows the last ": " of the line, so a colon inside a type's name
            // does no harm. A line without one reads as -1, which lies outside the tolerance of
            // any score from 0 up.
            const std::string strShown = _roHarness.m_fn_strControlText("rider.types." + std::to_string(iType));
            const std::size_t uiColon = strShown.rfind(": ");
            // The script answers in tenths as a whole number, so the shown score is multiplied by
            // ten before the comparison: "7.3" becomes 73 and passes for 72 to 74, while 75 is too
            // far.
            const int iExpected = fnInt(_roHarness, "TeamTest_TypeScore10", {std::to_string(_poTeam->m_iInjured), std::to_string(iType)});
            const float fShown = uiColon == std::string::npos ? -1.0f : std::strtof(strShown.c_str() + uiColon + 2, nullptr);
            if (std::fabs(fShown * 10.0f - static_cast<float>(iExpected)) > 1.5f)
                return "type " + std::to_string(iType) + " shows \"" + strShown + "\" for " + std::to_string(iExpected / 10.0f);
        }
        return "";
    });
    // The first rider opened is the unfit one, so the line must be there. The same control is
    // required to be absent on the fit rider's page below, which shows that the line follows the
    // state.
    _roRun.m_fn_vCheck("rider-injury-shown", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_poFindControl("rider.injury") != nullptr ? "" : "an injured rider's page has no injury line";
    });
    _roRun.m_fn_vCheck("rider-photo", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        AppTestkit_SFrameRect oRect;
        if (!_roHarness.m_fn_bControlRect("rider.photo", &oRect))
            return "no photo";
        if (!_roHarness.m_fn_bIsReal())
            return "";
        // The rectangle alone would exist even if the picture had not loaded. More than 50 lit
        // pixels are asked for as a sign that something was drawn in it.
        return _roHarness.m_fn_iLitPixels(oRect) > 50 ? "" : "the photo is uniform";
    });
    // His country's flag: the flags' picture cut at his country's area, drawn.
    _roRun.m_fn_vCheck("rider-flag", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRow = fnInt(_roHarness, "TeamTest_CountryRow", {std::to_string(_poTeam->m_iInjured)});
        const int iArea = fnInt(_roHarness, "TeamTest_PictureArea", {"rider.flag"});
        // The flags' areas follow the order of the country table's rows, so the two numbers must
        // be the same. A negative row is refused on its own, since two failed look-ups could
        // otherwise agree with each other.
        if (iRow < 0 || iArea != iRow)
            return "the flag shows area " + std::to_string(iArea) + " for the country's row " + std::to_string(iRow);
        AppTestkit_SFrameRect oRect;
        if (!_roHarness.m_fn_bControlRect("rider.flag", &oRect))
            return "no flag";
        if (!_roHarness.m_fn_bIsReal())
            return "";
        // A flag drawn lights its frame at least (a tenth of its pixels) on the panel's paper.
        return _roHarness.m_fn_iLitPixels(oRect) * 10 >= oRect.m_iWidth * oRect.m_iHeight ? "" : "the flag is not drawn";
    });
    // The same page is opened again on another rider, so what the injured one's page showed must
    // be gone.
    _roRun.m_fn_vDo("open-fit-rider", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("TeamTest_OpenRider", {std::to_string(_poTeam->m_iFit)});
    });
    _roRun.m_fn_vWaitForControl("fit-rider-page", "rider.photo");
    _roRun.m_fn_vCheck("fit-rider-no-injury", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_poFindControl("rider.injury") == nullptr ? "" : "a fit rider's page shows an injury";
    });
    _roRun.m_fn_vClick("rider-next", "rider.next");
    // Only a change of rider is asked for. Which one comes next depends on the order the page
    // walks the team in, which this check leaves open.
    _roRun.m_fn_vCheck("rider-next-shown", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnInt(_roHarness, "UiTest_RiderShown") != _poTeam->m_iFit ? "" : "\"Next\" kept the rider";
    });
}

// Sets one rider's plan twice and then turns a day. The first time the percentage is out of range,
// to see what is written; the second time it is 80, and the form the next day must have moved by
// fnTrainingFormChange for 80. Needs m_iFit from the rider's page, and leaves the rider with the
// plan.
void fnAddTraining(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    fnShowPage(_roRun, "training", g_szPageTraining, "training.table");
    _roRun.m_fn_vDo("training-edit", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        // The fit rider was chosen among those not entered in a race, so training alone should
        // move his form when the day turns.
        _poTeam->m_iTrained = _poTeam->m_iFit;
        _roHarness.m_fn_iCallScript("TeamTest_TrainingEdit", {std::to_string(_poTeam->m_iTrained)});
    });
    _roRun.m_fn_vWaitForControl("training-editor", "training.apply");
    _roRun.m_fn_vCheck("training-editor-fits", fnTeamNoOverflow());
    // A trainer with room left (or the rider's own) is chosen by his button; one filled up to
    // his capacity has his button disabled.
    _roRun.m_fn_vDo("training-choose-trainer", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        for (int i = 0; i < 6; ++i)
        {
            // The first enabled button gives the trainer: the test on m_iTrainer makes the later
            // ones pass without effect. A button without a trainer answers 0 or less and is
            // skipped.
            const int iTrainer = fnInt(_roHarness, "TeamTest_TrainingTrainer", {std::to_string(i)});
            if (iTrainer > 0 && _poTeam->m_iTrainer == 0 &&
                fnInt(_roHarness, "TeamTest_ButtonEnabled", {"training.trainer." + std::to_string(i)}))
                _poTeam->m_iTrainer = iTrainer;
        }
    });
    // A step of its own between choosing and pressing, so that a team whose trainers are full is
    // reported as that and not as a plan that was not written.
    _roRun.m_fn_vCheck("training-has-trainer", [_poTeam](AppTestkit_CProgramHarness&) -> std::string {
        return _poTeam->m_iTrainer > 0 ? "" : "no trainer of the team can take the rider";
    });
    _roRun.m_fn_vDo("training-set", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        for (int i = 0; i < 6; ++i)
            if (fnInt(_roHarness, "TeamTest_TrainingTrainer", {std::to_string(i)}) == _poTeam->m_iTrainer)
                _roHarness.m_fn_iCallScript("TeamTest_Press", {"training.trainer." + std::to_string(i)});
        // Typed out of range, the percentage is brought back to what the rules accept.
        _roHarness.m_fn_iCallScript("TeamTest_TrainingChoose", {"3", "180", "0"});
    });
    _roRun.m_fn_vClick("training-apply-clamped", "training.apply");
    _roRun.m_fn_vCheck("training-clamped", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const float fPercentage = fnFloatCell(_roHarness, "DYN_cyclist.fitness_f_training_percentage", _poTeam->m_iTrained);
        // Exact comparison is sound here, because 100 and 80 are whole numbers that a float holds
        // without rounding.
        return fPercentage == 100.0f ? "" : "a percentage of 180 was written as " + std::to_string(fPercentage);
    });
    // The editor must be there again after the first plan is applied, since the second percentage
    // is entered into it.
    _roRun.m_fn_vWaitForControl("training-editor-again", "training.apply");
    _roRun.m_fn_vDo("training-set-80", [](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("TeamTest_TrainingChoose", {"3", "80", "0"});
    });
    _roRun.m_fn_vClick("training-apply", "training.apply");
    // Checks the four columns the plan touches, then notes the starting form for the check after
    // the day. The note is taken at the end, so it is stored only when the plan is as expected.
    _roRun.m_fn_vCheck("training-written", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRider = _poTeam->m_iTrained;
        if (fnCell(_roHarness, "DYN_cyclist.fkIDstaff_trainer", iRider) != _poTeam->m_iTrainer)
            return "the trainer is " + std::to_string(fnCell(_roHarness, "DYN_cyclist.fkIDstaff_trainer", iRider));
        if (fnCell(_roHarness, "DYN_cyclist.fkIDtraining_exercise", iRider) != 3)
            return "the exercise is " + std::to_string(fnCell(_roHarness, "DYN_cyclist.fkIDtraining_exercise", iRider));
        if (fnCell(_roHarness, "DYN_cyclist.fitness_b_forme_training_manual", iRider) != 1)
            return "the manual flag is not set";
        if (fnFloatCell(_roHarness, "DYN_cyclist.fitness_f_training_percentage", iRider) != 80.0f)
            return "the percentage is not 80";
        // Read at the last moment before the day turns. Taken earlier, it would miss a change made
        // by applying the plan.
        _poTeam->m_fTrainingForm = fnFloatCell(_roHarness, "DYN_cyclist.fitness_f_forme_training", iRider);
        _poTeam->m_iDay = fnInt(_roHarness, "TeamTest_Today");
        return "";
    });
    // One day and no more: the expected value below adds a single daily change.
    fnTurnDays(_roRun, "training-continue", _poTeam, 1);
    _roRun.m_fn_vCheck("training-form-moved", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRider = _poTeam->m_iTrained;
        const float fMaximum = fnFloatCell(_roHarness, "DYN_cyclist.fitness_f_forme_training_max", iRider);
        // A form of 65 at 80 % should become 65.5. If the rider's maximum is 65.2 it stops there,
        // and a fall never goes below 0. The maximum is read after the day has turned, when the
        // new form was held to it.
        const float fExpected = std::clamp(_poTeam->m_fTrainingForm + fnTrainingFormChange(_poTeam->m_fTrainingForm, 80.0f), 0.0f, fMaximum);
        const float fForm = fnFloatCell(_roHarness, "DYN_cyclist.fitness_f_forme_training", iRider);
        // The tolerance is a little over a hundredth, well below the table's smallest change other
        // than zero, which is 0.1. A change read from the wrong cell is therefore still noticed
        // unless the two cells hold the same value.
        return std::fabs(fForm - fExpected) <= 0.011f ? ""
                                                      : "the training form went from " + std::to_string(_poTeam->m_fTrainingForm) + " to " +
                                                            std::to_string(fForm) + ", not " + std::to_string(fExpected) + " from " +
                                                            std::to_string(_poTeam->m_iDay) + " to " + std::to_string(fnInt(_roHarness, "TeamTest_Today"));
    });
}

// The team's plan: exercise 2 at 70 % for the sprinters, by hand; the others keep theirs.
void fnAddTeamPlan(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    // The control waited for belongs to the team's plan, not to the riders' table, so the clicks
    // on the plan's lists below have something to act on.
    fnShowPage(_roRun, "plan", g_szPageTraining, "training.team.apply");
    _roRun.m_fn_vDo("plan-before", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        // The exercises are noted without their riders. That is enough because fnKeys lists the
        // team in the same order before and after, so the two lists can be compared place by
        // place.
        _poTeam->m_aiOthers.clear();
        for (const int iRider : fnKeys(_roHarness, "DYN_cyclist", "fkIDteam", _poTeam->m_iTeam))
            if (fnCell(_roHarness, "DYN_cyclist.fkIDtype_cyclist", iRider) != g_iRiderTypeSprinter)
                _poTeam->m_aiOthers.push_back(fnCell(_roHarness, "DYN_cyclist.fkIDtraining_exercise", iRider));
    });
    _roRun.m_fn_vClick("plan-type-open", "training.team.type");
    _roRun.m_fn_vClick("plan-sprinters", "training.team.type.i" + std::to_string(g_iRiderTypeSprinter));
    _roRun.m_fn_vClick("plan-exercise-open", "training.team.exercise");
    // The list counts from 0 and the exercises from 1, so exercise 2 is the item i1.
    _roRun.m_fn_vClick("plan-exercise-2", "training.team.exercise.i1");
    // No click has set a percentage, so the 70 asked for by the check below rests on the value the
    // page starts with. A new starting value on the page would need a new figure there.
    _roRun.m_fn_vClick("plan-apply", "training.team.apply");
    _roRun.m_fn_vWaitForControl("plan-applied", "training.team.apply");
    _roRun.m_fn_vCheck("plan-sprinters-only", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        std::vector<int> aiOthers;
        int iSprinters = 0;
        for (const int iRider : fnKeys(_roHarness, "DYN_cyclist", "fkIDteam", _poTeam->m_iTeam))
        {
            const int iExercise = fnCell(_roHarness, "DYN_cyclist.fkIDtraining_exercise", iRider);
            if (fnCell(_roHarness, "DYN_cyclist.fkIDtype_cyclist", iRider) != g_iRiderTypeSprinter)
            {
                aiOthers.push_back(iExercise);
                continue;
            }
            ++iSprinters;
            // The plan must leave the same marks as one rider's plan set by hand: the exercise,
            // the manual flag and the percentage, here 70.
            if (iExercise != 2 || fnCell(_roHarness, "DYN_cyclist.fitness_b_forme_training_manual", iRider) != 1 ||
                fnFloatCell(_roHarness, "DYN_cyclist.fitness_f_training_percentage", iRider) != 70.0f)
                return "sprinter " + std::to_string(iRider) + " did not take the plan";
        }
        // Without a sprinter the loop above would have compared nothing, so the step fails rather
        // than pass on an empty set.
        if (iSprinters == 0)
            return "the team has no sprinter";
        return aiOthers == _poTeam->m_aiOthers ? "" : "the plan changed the other riders' exercises";
    });
}

// Takes one trainer through hiring, a full list of riders and dismissal, so that the team ends
// with the staff it had. The order counts: the full trainer is tested while he is the team's, and
// the dismissal needs his row on the team's side of the page.
void fnAddStaff(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    fnShowPage(_roRun, "staff", g_szPageStaff, "staff.market");
    _roRun.m_fn_vDo("staff-first-trainer", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        // The first argument picks the list, 1 for the market and 0 for the team's own staff, and
        // the second is the row. The key is noted before the hiring, because afterwards the
        // market's first row may be somebody else.
        _poTeam->m_iHired = fnInt(_roHarness, "TeamTest_StaffMember", {"1", "0"});
    });
    _roRun.m_fn_vDo("staff-select", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("TeamTest_SelectStaff", {"1", "0"}); });
    _roRun.m_fn_vClick("staff-hire", "staff.hire");
    _roRun.m_fn_vWaitForControl("staff-hired", "staff.team");
    _roRun.m_fn_vCheck("staff-contract", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_poTeam->m_iHired <= 0)
            return "the market has no trainer";
        if (fnCell(_roHarness, "DYN_staff.fkIDteam", _poTeam->m_iHired) != _poTeam->m_iTeam)
            return "the hired trainer's team is " + std::to_string(fnCell(_roHarness, "DYN_staff.fkIDteam", _poTeam->m_iHired));
        const std::time_t iToday = fnInt(_roHarness, "TeamTest_Today");
        const std::time_t iEnd = fnCell(_roHarness, "DYN_staff.finan_i_period_date_end", _poTeam->m_iHired);
        std::tm oToday{};
        std::tm oEnd{};
        // Both dates are broken down in UTC, so the machine's time zone and summer time cannot
        // move the day or the month being compared.
        gmtime_r(&iToday, &oToday);
        gmtime_r(&iEnd, &oEnd);
        const long iDays = static_cast<long>(iEnd - iToday) / g_iSecondsPerDay;
        // The contract must end on the same day and month a year on. The length is 365 days, or
        // 366 when a 29 February lies between: from 1 March 2023 to 1 March 2024 there are 366.
        if (oEnd.tm_year != oToday.tm_year + 1 || oEnd.tm_mon != oToday.tm_mon || oEnd.tm_mday != oToday.tm_mday || iDays < 365 || iDays > 366)
            return "the contract ends " + std::to_string(iDays) + " days on";
        // The row in the table is not enough: he must also be listed among the team's staff. His
        // place there is not known, so the first 12 rows are searched for his key.
        for (int i = 0; i < 12; ++i)
            if (fnInt(_roHarness, "TeamTest_StaffMember", {"0", std::to_string(i)}) == _poTeam->m_iHired)
                return "";
        return "the hired trainer is not on the staff page";
    });
    // A trainer at his capacity takes nobody more: his button is disabled.
    _roRun.m_fn_vDo("staff-fill-trainer", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        const std::string strTrainer = std::to_string(_poTeam->m_iHired);
        // The capacity is brought down to the riders he already has, which fills him without
        // assigning anybody: with none assigned it becomes 0. It is done before the editor opens,
        // so that its buttons are made from the new figure.
        _roHarness.m_fn_iCallScript("TeamTest_SetInt", {"DYN_staff.gene_i_capacity", strTrainer,
                                                        std::to_string(fnCell(_roHarness, "DYN_staff.gene_i_riders_assigned", _poTeam->m_iHired))});
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageTraining});
        _roHarness.m_fn_iCallScript("TeamTest_TrainingEdit", {std::to_string(_poTeam->m_iInjured)});
    });
    _roRun.m_fn_vWaitForControl("training-full-editor", "training.apply");
    _roRun.m_fn_vCheck("trainer-full-disabled", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // Two faults are told apart: a button that is there and enabled, and no button for him at
        // all. Without the second, a trainer missing from the editor would look like one correctly
        // refused.
        for (int i = 0; i < 6; ++i)
            if (fnInt(_roHarness, "TeamTest_TrainingTrainer", {std::to_string(i)}) == _poTeam->m_iHired)
                return fnInt(_roHarness, "TeamTest_ButtonEnabled", {"training.trainer." + std::to_string(i)}) ? "a full trainer's button is enabled" : "";
        return "the hired trainer has no button";
    });
    // Dismissed after the question, he goes back to the market.
    fnShowPage(_roRun, "staff-again", g_szPageStaff, "staff.team");
    _roRun.m_fn_vDo("staff-select-hired", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        // His row is looked up again by his key, as the list's order may have put him anywhere
        // among the staff.
        for (int i = 0; i < 12; ++i)
            if (fnInt(_roHarness, "TeamTest_StaffMember", {"0", std::to_string(i)}) == _poTeam->m_iHired)
                _roHarness.m_fn_iCallScript("TeamTest_SelectStaff", {"0", std::to_string(i)});
    });
    // The dismissal goes through a question. Its "yes" button must first appear, then be pressed,
    // then be gone; the last wait is given false to wait for the control's absence. Reading the
    // contract before that could find it unchanged.
    _roRun.m_fn_vClick("staff-dismiss", "staff.dismiss");
    _roRun.m_fn_vWaitForControl("staff-dismiss-asked", "staff.confirm.yes");
    _roRun.m_fn_vCheck("staff-dismiss-fits", fnTeamNoOverflow());
    _roRun.m_fn_vClick("staff-dismiss-yes", "staff.confirm.yes");
    _roRun.m_fn_vWaitForControl("staff-dismissed", "staff.confirm.yes", false);
    _roRun.m_fn_vCheck("staff-back-on-market", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // 61 is the team number a dismissed member of the staff is given. The scouts' check below
        // accepts it on the market as well, beside 0.
        return fnCell(_roHarness, "DYN_staff.fkIDteam", _poTeam->m_iHired) == 61 ? "" : "the dismissed trainer is still the team's";
    });
}

// The number of riders a scout's mission to a team of n riders lasts.
int fnTeamMissionDays(int _iRiders)
{
    // The result is in days, and each limit belongs to the longer stay: 14 riders take 15 days, 15
    // and 17 take 20, 18 and 21 take 25, and 22 or more take 30.
    return _iRiders < 15 ? 15 : _iRiders < 18 ? 20 : _iRiders < 22 ? 25 : 30;
}

// Whether two controls' boxes on the frame overlap.
bool fnTeamBoxesOverlap(AppTestkit_CProgramHarness& _roRun, const std::string& _strFirst, const std::string& _strSecond)
{
    AppTestkit_SFrameRect oFirst;
    AppTestkit_SFrameRect oSecond;
    // A control that is not on the page overlaps nothing. This helper therefore never reports a
    // missing control; the caller has to look for that itself.
    if (!_roRun.m_fn_bControlRect(_strFirst, &oFirst) || !_roRun.m_fn_bControlRect(_strSecond, &oSecond))
        return false;
    // Boxes that only touch do not overlap: one from 0 to 100 and one starting at 100 are clear of
    // each other, because the right and bottom edges are not part of a box.
    return oFirst.m_iX < oSecond.m_iX + oSecond.m_iWidth && oSecond.m_iX < oFirst.m_iX + oFirst.m_iWidth &&
           oFirst.m_iY < oSecond.m_iY + oSecond.m_iHeight && oSecond.m_iY < oFirst.m_iY + oFirst.m_iHeight;
}

// The scouts' page as the player first sees it: a team without a scout is told where one is
// hired, its missions' buttons greyed; the team's and the rider's names keep clear of the
// controls beside them; the time a rider is watched is shown with its unit.
std::function<std::string(AppTestkit_CProgramHarness&)> fnTeamScoutsPageReads(STeamRun* _poTeam)
{
    // Returned as a function so that the same reading can be used before and after the hiring. It
    // looks the scouts up each time it runs, so it expects the message for a team with none and
    // its absence for a team with some.
    return [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        int iScouts = 0;
        // The scouts are counted from the staff table and not assumed to be none, so the check
        // stays right for a save whose team already has one.
        for (const int iStaff : fnKeys(_roHarness, "DYN_staff", "fkIDteam", _poTeam->m_iTeam))
            iScouts += fnCell(_roHarness, "DYN_staff.fkIDstaff_role", iStaff) == g_iStaffRoleScout ? 1 : 0;
        // The faults are gathered and returned together, so one run tells everything that is wrong
        // with the page. With nothing found the string stays empty, which is a pass.
        std::string strProblems;
        // A "[" in the text means that the key of a text is shown because the text itself was not
        // found, so it is refused like an empty one.
        const std::string strNone = _roHarness.m_fn_strControlText("scouts.no_scout");
        if (iScouts == 0 && (strNone.empty() || strNone.find('[') != std::string::npos))
            strProblems += " a team without a scout is told \"" + strNone + "\";";
        if (iScouts > 0 && _roHarness.m_fn_poFindControl("scouts.no_scout") != nullptr)
            strProblems += " a team with " + std::to_string(iScouts) + " scouts is told it has none;";
        for (const auto& roPair : {std::make_pair("scouts.team", "scouts.team.next"), std::make_pair("scouts.rider", "scouts.weeks")})
            if (fnTeamBoxesOverlap(_roHarness, roPair.first, roPair.second))
                strProblems += std::string(" ") + roPair.first + " runs under " + roPair.second + ";";
        const std::string strWeeks = _roHarness.m_fn_strControlText("scouts.weeks");
        // A text made of digits alone has no unit: "4" fails and "4 weeks" passes.
        if (strWeeks.empty() || strWeeks.find_first_not_of("0123456789") == std::string::npos)
            strProblems += " the rider's watch reads \"" + strWeeks + "\" without its unit;";
        return strProblems;
    };
}

// Follows one scout from the market to his report: the page without him, his hiring, a mission to
// another team, its length, its end and what it leaves behind. The hiring must come before the
// second reading of the page and the sending, and the news are counted before the mission so that
// only its own is looked for.
void fnAddScouts(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    fnShowPage(_roRun, "scouts-before", g_szPageScouts, "scouts.send_team");
    _roRun.m_fn_vCheck("scouts-before-reads", fnTeamScoutsPageReads(_poTeam));
    fnShowPage(_roRun, "scouts-market", g_szPageStaff, "staff.market");
    // The career's start takes every scout out of the game's pool (team 0); the market lists
    // them with the pool's members: the first is hired.
    _roRun.m_fn_vDo("scouts-role", [](AppTestkit_CProgramHarness& _roHarness) {
        // The market shows one role at a time, so it is switched to the scouts before its first
        // row is read. Without this, row 0 would be whatever role the page was left on.
        _roHarness.m_fn_iCallScript("TeamTest_StaffRole", {std::to_string(g_iStaffRoleScout)});
    });
    _roRun.m_fn_vWaitForControl("scouts-market-shown", "staff.market");
    _roRun.m_fn_vDo("scouts-select", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        // The key is noted and the row selected in one step, so the two cannot refer to different
        // members.
        _poTeam->m_iScout = fnInt(_roHarness, "TeamTest_StaffMember", {"1", "0"});
        _roHarness.m_fn_iCallScript("TeamTest_SelectStaff", {"1", "0"});
    });
    _roRun.m_fn_vCheck("scouts-on-market", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_poTeam->m_iScout <= 0)
            return "the market has no scout";
        // Two teams count as available: 0, the pool, and 61, where dismissed staff go. Any other
        // number would mean the page offers somebody under contract elsewhere.
        const int iTeam = fnCell(_roHarness, "DYN_staff.fkIDteam", _poTeam->m_iScout);
        if (fnCell(_roHarness, "DYN_staff.fkIDstaff_role", _poTeam->m_iScout) != g_iStaffRoleScout || (iTeam != 0 && iTeam != 61))
            return "the market lists staff member " + std::to_string(_poTeam->m_iScout) + " of team " + std::to_string(iTeam);
        return "";
    });
    _roRun.m_fn_vClick("scout-hire", "staff.hire");
    fnShowPage(_roRun, "scouts", g_szPageScouts, "scouts.send_team");
    _roRun.m_fn_vCheck("scouts-hired-reads", fnTeamScoutsPageReads(_poTeam));
    _roRun.m_fn_vDo("scouts-aim", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        // The first other team with riders.
        for (int iTeam = 1; iTeam < 60 && _poTeam->m_iScouted == 0; ++iTeam)
        {
            // The player's own team is passed over: the mission has to go to another.
            if (iTeam == _poTeam->m_iTeam)
                continue;
            const int iRiders = fnInt(_roHarness, "TeamTest_Count", {"DYN_cyclist", "fkIDteam", std::to_string(iTeam)});
            // The team must have riders and be in state 1. Its number of riders is stored with it,
            // because the mission's length and the reports are both measured against it. The
            // loop's condition ends the search once a team is stored.
            if (iRiders > 0 && fnInt(_roHarness, "TeamTest_Int", {"DYN_team.fkIDteam_state", std::to_string(iTeam)}) == 1)
            {
                _poTeam->m_iScouted = iTeam;
                _poTeam->m_iScoutedRiders = iRiders;
            }
        }
        _roHarness.m_fn_iCallScript("TeamTest_ScoutsAim", {std::to_string(_poTeam->m_iScouted)});
        // The count before the mission. The report's check asks for exactly one more, which works
        // however many such news the save holds.
        _poTeam->m_iNews = fnInt(_roHarness, "TeamTest_Count", {"DYN_news", "gene_i_formated_text", std::to_string(g_iNewsScoutTeam)});
    });
    _roRun.m_fn_vWaitForControl("scouts-aimed", "scouts.send_team");
    _roRun.m_fn_vClick("scouts-send", "scouts.send_team");
    _roRun.m_fn_vCheck("scouts-mission", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // The hiring is confirmed here as well, so that a failed hire is reported as its own fault
        // and not as a missing mission.
        if (_poTeam->m_iScout <= 0 || fnCell(_roHarness, "DYN_staff.fkIDteam", _poTeam->m_iScout) != _poTeam->m_iTeam)
            return "no scout was hired";
        const std::vector<int> aiMissions = fnKeys(_roHarness, "DYN_scout_mission", "fkIDstaff", _poTeam->m_iScout);
        // Exactly one is asked for: none means the button did nothing, and two that one click sent
        // him twice.
        if (aiMissions.size() != 1)
            return std::to_string(aiMissions.size()) + " missions for the scout";
        const int iMission = aiMissions.front();
        if (fnCell(_roHarness, "DYN_scout_mission.fkIDteam", iMission) != _poTeam->m_iScouted)
            return "the mission is not on the team aimed at";
        // Both dates are in seconds, so the difference is divided by a day's length. For a team of
        // 20 riders the result must be 25.
        const int iDays = (fnCell(_roHarness, "DYN_scout_mission.gene_i_date_end", iMission) -
                           fnCell(_roHarness, "DYN_scout_mission.gene_i_date_start", iMission)) / g_iSecondsPerDay;
        _poTeam->m_iMissionDays = fnTeamMissionDays(_poTeam->m_iScoutedRiders);
        return iDays == _poTeam->m_iMissionDays ? "" : "the mission lasts " + std::to_string(iDays) + " days, not " +
                                                           std::to_string(_poTeam->m_iMissionDays);
    });
    // The mission's end brought forward to the next day: its 15 to 30 days would each take a
    // step of the hub, their stages simulated.
    _roRun.m_fn_vDo("scouts-end", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        const std::vector<int> aiMissions = fnKeys(_roHarness, "DYN_scout_mission", "fkIDstaff", _poTeam->m_iScout);
        // front() needs an element. If the mission was not created, the check before this step has
        // already said so, and there is nothing to bring forward.
        if (aiMissions.empty())
            return;
        const int iMission = aiMissions.front();
        // The end is tomorrow's date, so the single day turned next reaches it and the mission is
        // due. The length was checked before this, since the change destroys it.
        _roHarness.m_fn_iCallScript("TeamTest_SetInt", {"DYN_scout_mission.gene_i_date_end", std::to_string(iMission),
                                                        std::to_string(fnInt(_roHarness, "TeamTest_Today") + g_iSecondsPerDay)});
    });
    fnTurnDays(_roRun, "scouts-days", _poTeam, 1);
    _roRun.m_fn_vCheck("scouts-reports", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // A finished mission leaves the table, so a row still there means that the day passed
        // without ending it.
        if (!fnKeys(_roHarness, "DYN_scout_mission", "fkIDstaff", _poTeam->m_iScout).empty())
            return "the mission is still running";
        const std::vector<int> aiReports = fnKeys(_roHarness, "DYN_scouting", "fkIDstaff", _poTeam->m_iScout);
        // One report for each rider counted when the team was aimed at. Reports are looked up by
        // the scout, so the check supposes that he had none before this mission.
        if (static_cast<int>(aiReports.size()) != _poTeam->m_iScoutedRiders)
            return std::to_string(aiReports.size()) + " reports for " + std::to_string(_poTeam->m_iScoutedRiders) + " riders";
        const int iNews = fnInt(_roHarness, "TeamTest_Count", {"DYN_news", "gene_i_formated_text", std::to_string(g_iNewsScoutTeam)});
        return iNews == _poTeam->m_iNews + 1 ? "" : "no news of the report";
    });
}

void fnAddCamps(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    fnShowPage(_roRun, "camps", g_szPageCamps, "camps.book");
    // Each camp type is told from the others by its name.
    _roRun.m_fn_vCheck("camps-types-named", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        std::vector<std::string> astrNames;
        // The types are numbered from 1 without a gap on the page, and the first missing control
        // ends the loop. A gap would hide the types after it from the check.
        for (int iType = 1; _roHarness.m_fn_poFindControl("camps.type." + std::to_string(iType)) != nullptr; ++iType)
        {
            const std::string strName = _roHarness.m_fn_strControlText("camps.type." + std::to_string(iType));
            // Each name is compared with those before it, so of two types with the same name the
            // second is reported. An empty name is a fault too.
            if (strName.empty() || std::find(astrNames.begin(), astrNames.end(), strName) != astrNames.end())
                return "camp type " + std::to_string(iType) + " is named \"" + strName + "\" as another";
            astrNames.push_back(strName);
        }
        return astrNames.size() > 1 ? "" : "the page offers no choice of camp type";
    });
    // The first four rows are ticked by clicks, as a player would. The riders behind them are
    // noted right after and before the booking, while the rows still show the same people.
    for (int i = 0; i < 4; ++i)
        _roRun.m_fn_vClick("camps-tick-" + std::to_string(i), "camps.rider." + std::to_string(i));
    _roRun.m_fn_vDo("camps-riders", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        for (int i = 0; i < 4; ++i)
            _poTeam->m_aiCampRiders.push_back(fnInt(_roHarness, "TeamTest_CampRider", {std::to_string(i)}));
    });
    _roRun.m_fn_vClick("camps-book", "camps.book");
    // Reads the booking back from the table: one camp, its start, length, end, type and riders. It
    // also notes the camp's key, which the check on the first day compares with the one written on
    // the riders.
    _roRun.m_fn_vCheck("camps-row", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::vector<int> aiCamps = fnKeys(_roHarness, "DYN_training_camp", "fkIDteam", _poTeam->m_iTeam);
        if (aiCamps.size() != 1)
            return std::to_string(aiCamps.size()) + " camps for the team";
        const int iCamp = aiCamps.front();
        _poTeam->m_iCamp = iCamp;
        const int iStart = fnCell(_roHarness, "DYN_training_camp.gene_i_date_start", iCamp);
        const int iLength = fnCell(_roHarness, "DYN_training_camp.gene_i_length", iCamp);
        // The page is used with the start it proposes, three days on. The same figure is given to
        // fnTurnDays below so that the calendar stops on the camp's first day; the two must change
        // together.
        if (iStart != fnInt(_roHarness, "TeamTest_Today") + 3 * g_iSecondsPerDay)
            return "the camp does not start 3 days on";
        if (iLength < 3 || iLength > 10)
            return "the camp lasts " + std::to_string(iLength) + " days";
        // The end is the last day of the camp and not the day after it: a camp of 5 days starting
        // on the 10th ends on the 14th, four days later.
        if (fnCell(_roHarness, "DYN_training_camp.gene_i_date_end", iCamp) != iStart + (iLength - 1) * g_iSecondsPerDay)
            return "the camp's end is not its last day";
        if (fnCell(_roHarness, "DYN_training_camp.fkIDtraining_camp_type", iCamp) <= 0)
            return "the camp has no type";
        // A row without a rider was noted as 0, so a single 0 means that fewer than four could be
        // ticked.
        if (std::count(_poTeam->m_aiCampRiders.begin(), _poTeam->m_aiCampRiders.end(), 0) != 0)
            return "fewer than 4 riders were offered";
        return "";
    });
    fnTurnDays(_roRun, "camps-days", _poTeam, 3);
    _roRun.m_fn_vCheck("camps-first-day", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        int iInCamp = 0;
        for (const int iRider : _poTeam->m_aiCampRiders)
        {
            // A rider hurt before the first day stays behind, as the rules say.
            const int iState = fnCell(_roHarness, "DYN_cyclist.fkIDcyclist_state", iRider);
            if (iState == g_iRiderStateInjured || iState == g_iRiderStateIll)
                continue;
            // Both marks are needed: the state says that he is in a camp, and the link says that
            // it is this one.
            if (iState != g_iRiderStateInCamp || fnCell(_roHarness, "DYN_cyclist.fkIDtraining_camp", iRider) != _poTeam->m_iCamp)
                return "rider " + std::to_string(iRider) + " is in state " + std::to_string(iState) + " on the camp's first day";
            ++iInCamp;
        }
        // Had all four been hurt, the loop would have skipped each of them and found no fault, so
        // at least one must really be there.
        return iInCamp > 0 ? "" : "nobody went to the camp";
    });
}

// A rider retiring under his open page: the page closes with a message, the roster back.
void fnAddRiderGone(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    // The roster is opened first, because it is what should be left once the rider's page has
    // closed itself.
    fnShowPage(_roRun, "gone-roster", g_szPageRiders, "roster.table");
    _roRun.m_fn_vDo("gone-open", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("TeamTest_OpenRider", {std::to_string(_poTeam->m_iFit)});
        // The rider is removed while his page is open, then the pages are told that a day has
        // turned without the calendar being moved. This comes after the steps that use m_iFit;
        // from here on the key names nobody.
        _roHarness.m_fn_iCallScript("TeamTest_Delete", {"DYN_cyclist", std::to_string(_poTeam->m_iFit)});
        _roHarness.m_fn_iCallScript("TeamPages_DayTurned");
    });
    _roRun.m_fn_vWaitForControl("gone-message", "team.message.ok");
    // The roster is looked for while the message is still up, so it must be back behind it and not
    // appear only after the "ok".
    _roRun.m_fn_vCheck("gone-roster-back", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_poFindControl("roster.table") != nullptr ? "" : "the roster is not shown again";
    });
    _roRun.m_fn_vClick("gone-ok", "team.message.ok");
    _roRun.m_fn_vWaitForControl("gone-closed", "team.message.ok", false);
}

// ---- Names, never codes ----------------------------------------------------------------------

// The English names the pages give the game's codes (a code without one: "").
const std::map<int, std::string> g_oDivisionNames = {{10, "First division"}, {11, "Second division"}};
// Keyed by the class code stored with a race. A code left out here, such as 16, gets an empty name
// from fnNameOf, and the check then fails and names the code.
const std::map<int, std::string> g_oClassNames = {
    {12, "World championship"}, {13, "World time trial"}, {14, "National championship"}, {15, "National time trial"},
    {20, "Major tour"}, {21, "Grand tour"}, {22, "Monument"}, {23, "Pro stage race"}, {24, "Pro classic"},
    {25, "Stage race HC"}, {26, "Stage race cat. 1"}, {27, "Stage race cat. 2"}, {28, "One-day race HC"},
    {29, "One-day cat. 1"}, {30, "One-day cat. 2"}};
// The states as a row of the team-race table holds them, with 0 used for a race the team has no
// row for. State 9 is the one whose reading also depends on the race: see fnInvitationName.
const std::map<int, std::string> g_oInvitationNames = {
    {0, "-"}, {2, "Wildcard asked"}, {3, "Invited"}, {4, "Refused"}, {5, "Left out"}, {6, "No riders"},
    {7, "Asked to ride"}, {8, "Pre-selected"}, {9, "Wildcard open"}, {10, "Automatic invitation"}};
const std::map<int, std::string> g_oSpecialityNames = {
    {0, "-"}, {1, "Rouleurs"}, {2, "Climbers"}, {3, "Sprinters"}, {4, "Puncheurs"}, {5, "Young riders"}};
// A country's name is the text numbered 5500 plus its key: country 12 is text 5512.
constexpr int g_iTextCountryFirst = 5500;
// A rider's type and his status in the team, in English and in French (as the menus hold texts:
// Windows-1252).
const std::map<int, std::string> g_oRiderTypeNames = {
    {1, "Stage-race leader"}, {2, "Climber"}, {3, "Time-triallist"}, {4, "Sprinter"}, {5, "Puncheur"}, {6, "Cobble rider"}, {7, "Baroudeur"}};
// The accents are written as hexadecimal escapes, one byte each. Such an escape swallows all the
// hexadecimal digits after it, so the "c" of the cobble rider's name is written \x63: a plain "c"
// after \xE9 would be read as part of the same number.
const std::map<int, std::string> g_oRiderTypeFrenchNames = {
    {1, "Leader par \xE9tapes"}, {2, "Grimpeur"}, {3, "Rouleur chrono"}, {4, "Sprinteur"}, {5, "Puncheur"},
    {6, "Sp\xE9\x63ialiste des pav\xE9s"}, {7, "Baroudeur"}};
// Codes 2, 3 and 7 are left out. A rider on the rows read who had one of them would fail the
// check, as no name is expected for it.
const std::map<int, std::string> g_oStatusNames = {
    {0, "-"}, {1, "Leader"}, {4, "Protected rider"}, {5, "Lieutenant"}, {6, "Young rider"}, {8, "Domestique"}};
// Keeps the same codes as the English table, so that one check serves both languages. "Lieutenant"
// and "Leader" are the same word in each.
const std::map<int, std::string> g_oStatusFrenchNames = {
    {0, "-"}, {1, "Leader"}, {4, "Coureur prot\xE9g\xE9"}, {5, "Lieutenant"}, {6, "Jeune coureur"}, {8, "\xC9quipier"}};
// A status the game's data do not name: the key of its text shows, in brackets.
constexpr int g_iStatusUnnamed = 7;

std::string fnNameOf(const std::map<int, std::string>& _roNames, int _iCode)
{
    // find is used because the maps are constant and [] would have to insert a missing code. An
    // unknown code gives an empty name, which fnShowsName treats as a fault.
    const auto it = _roNames.find(_iCode);
    return it != _roNames.end() ? it->second : "";
}

// A control shows the name a code should read as: "" when it does.
std::string fnShowsName(AppTestkit_CProgramHarness& _roRun, const std::string& _strControl, const std::string& _strName, int _iCode);

// The name of the team's invitation to a race: its state's, but a wildcard the team could have
// asked reads closed once the race takes no more entries (the rules closed them, or it began).
std::string fnInvitationName(AppTestkit_CProgramHarness& _roRun, int _iRace, int _iState)
{
    constexpr int iWildcardOpen = 9;
    // Only an open wildcard depends on the race; any other state reads the same whatever the date,
    // and the race is not looked up for it.
    if (_iState != iWildcardOpen)
        return fnNameOf(g_oInvitationNames, _iState);
    const int iStart = fnCell(_roRun, "STA_stage.gene_i_computed_date", fnCell(_roRun, "STA_race.fkIDfirst_stage", _iRace));
    // Open means that entries are not closed and that the first stage is still ahead. A race
    // starting today already reads "Entries closed", because the start must be later than today.
    const bool bOpen = fnCell(_roRun, "STA_race.gene_b_inscriptionsdone", _iRace) == 0 && iStart > fnInt(_roRun, "TeamTest_Today");
    return bOpen ? fnNameOf(g_oInvitationNames, _iState) : "Entries closed";
}

std::string fnShowsName(AppTestkit_CProgramHarness& _roRun, const std::string& _strControl, const std::string& _strName, int _iCode)
{
    const std::string strShown = _roRun.m_fn_strControlText(_strControl);
    // The empty name is refused before the texts are compared. Otherwise a code without a name
    // would match a control that is blank.
    if (_strName.empty())
        return "no name for the code " + std::to_string(_iCode) + " shown by " + _strControl;
    if (strShown == _strName)
        return "";
    return _strControl + " shows \"" + strShown + "\" for the code " + std::to_string(_iCode) + " (\"" + _strName + "\")";
}

std::string fnString(AppTestkit_CProgramHarness& _roRun, const std::string& _strPath, int _iKey)
{
    return _roRun.m_fn_strCallScript("TeamTest_String", {_strPath, std::to_string(_iKey)});
}

std::string fnCountryName(AppTestkit_CProgramHarness& _roRun, int _iCountry)
{
    return _roRun.m_fn_strCallScript("TeamTest_EnglishText", {std::to_string(g_iTextCountryFirst + _iCountry)});
}

// The roster's first rows show their riders' types and statuses by these names.
AppTestkit_CProgramHarness::FCheck fnTypesAndStatusesNamed(const std::map<int, std::string>& _roTypes,
                                                    const std::map<int, std::string>& _roStatuses)
{
    // The two maps are captured by reference and read when the check runs, so they must last until
    // then. The callers pass the constants above; a map built on the spot would be gone.
    return [&_roTypes, &_roStatuses](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // At most ten rows are read, the ones in sight on the page, since a row further down has
        // no cells to read. A smaller roster is read whole.
        const int iShown = std::min(10, fnInt(_roHarness, "UiTest_RosterRows"));
        if (iShown <= 0)
            return "the roster shows nobody";
        for (int i = 0; i < iShown; ++i)
        {
            const int iRider = fnInt(_roHarness, "TeamTest_RosterRider", {std::to_string(i)});
            const std::string strRow = "roster.table.r" + std::to_string(i);
            const int iType = fnCell(_roHarness, "DYN_cyclist.fkIDtype_cyclist", iRider);
            const int iStatus = fnCell(_roHarness, "DYN_cyclist.fkIDstatut", iRider);
            // Type in column 3, status in column 4. The status is looked at only when the type was
            // right, so the message names the first fault of the row.
            std::string strFault = fnShowsName(_roHarness, strRow + ".c3", fnNameOf(_roTypes, iType), iType);
            if (strFault.empty())
                strFault = fnShowsName(_roHarness, strRow + ".c4", fnNameOf(_roStatuses, iStatus), iStatus);
            if (!strFault.empty())
                return strFault;
        }
        return "";
    };
}

// The team's division, a rider's nationality, a race's class and invitation and a trainer's
// speciality read as names on the roster, the rider's page, the hub, the programme and the staff.
void fnAddNames(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    // Goes from page to page and compares each code in the tables with the name on the page. It
    // writes to the database once, for the status without a name, and puts the old value back in a
    // step of its own.
    fnShowPage(_roRun, "names-roster", g_szPageRiders, "roster.table");
    _roRun.m_fn_vCheck("names-division", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iDivision = fnCell(_roHarness, "DYN_team.fkIDdivision", _poTeam->m_iTeam);
        const std::string strName = fnNameOf(g_oDivisionNames, iDivision);
        std::string strFault = fnShowsName(_roHarness, "roster.division", strName, iDivision);
        // The division is shown twice, on the roster and in the hub's own frame, and both must
        // read the same. The hub is checked when the roster is right.
        return strFault.empty() ? fnShowsName(_roHarness, "hub.team.division", strName, iDivision) : strFault;
    });
    _roRun.m_fn_vCheck("names-nationalities", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iShown = std::min(10, fnInt(_roHarness, "UiTest_RosterRows"));
        if (iShown <= 0)
            return "the roster shows nobody";
        for (int i = 0; i < iShown; ++i)
        {
            const int iCountry = fnCell(_roHarness, "DYN_cyclist.fkIDcountry", fnInt(_roHarness, "TeamTest_RosterRider", {std::to_string(i)}));
            const std::string strFault = fnShowsName(_roHarness, "roster.table.r" + std::to_string(i) + ".c2",
                                                     fnCountryName(_roHarness, iCountry), iCountry);
            if (!strFault.empty())
                return strFault;
        }
        return "";
    });
    _roRun.m_fn_vCheck("names-types-and-statuses", fnTypesAndStatusesNamed(g_oRiderTypeNames, g_oStatusNames));
    _roRun.m_fn_vDo("names-rider", [](AppTestkit_CProgramHarness& _roHarness) {
        // The rider is taken from the roster's first row. The steps that follow ask for row 0
        // again instead of keeping his key, so the roster's order must stay as it is until they
        // are done.
        _roHarness.m_fn_iCallScript("TeamTest_OpenRider", {std::to_string(fnInt(_roHarness, "TeamTest_RosterRider", {"0"}))});
    });
    _roRun.m_fn_vWaitForControl("names-rider-shown", "rider.country");
    _roRun.m_fn_vCheck("names-rider-nationality", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iCountry = fnCell(_roHarness, "DYN_cyclist.fkIDcountry", fnInt(_roHarness, "TeamTest_RosterRider", {"0"}));
        const std::string strCode = fnString(_roHarness, "STA_country.gene_sz_jersey_code", iCountry);
        const std::string strFault = fnShowsName(_roHarness, "rider.country", fnCountryName(_roHarness, iCountry), iCountry);
        // The country's short code is added to the fault's text only, to help tell a code shown in
        // place of a name. With no fault, or no code, the result is passed on unchanged.
        return strFault.empty() || strCode.empty() ? strFault : strFault + " (code " + strCode + ")";
    });
    _roRun.m_fn_vCheck("names-rider-type-and-status", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRider = fnInt(_roHarness, "TeamTest_RosterRider", {"0"});
        const int iType = fnCell(_roHarness, "DYN_cyclist.fkIDtype_cyclist", iRider);
        const int iStatus = fnCell(_roHarness, "DYN_cyclist.fkIDstatut", iRider);
        const std::string strFault = fnShowsName(_roHarness, "rider.type", fnNameOf(g_oRiderTypeNames, iType), iType);
        return strFault.empty() ? fnShowsName(_roHarness, "rider.status", fnNameOf(g_oStatusNames, iStatus), iStatus) : strFault;
    });
    // A status without a name in the texts shows its text's key in brackets, never a blank.
    _roRun.m_fn_vDo("names-status-unnamed", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        const int iRider = fnInt(_roHarness, "TeamTest_RosterRider", {"0"});
        _poTeam->m_iStatusRider = iRider;
        // The status is noted before it is overwritten, and given back once the page has been
        // read.
        _poTeam->m_iStatusBefore = fnCell(_roHarness, "DYN_cyclist.fkIDstatut", iRider);
        _roHarness.m_fn_iCallScript("TeamTest_SetInt", {"DYN_cyclist.fkIDstatut", std::to_string(iRider), std::to_string(g_iStatusUnnamed)});
        // The hub's page and then the rider's are opened again after the write, so that what they
        // show is read from the table with the new status.
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageRiders});
        _roHarness.m_fn_iCallScript("TeamTest_OpenRider", {std::to_string(iRider)});
    });
    _roRun.m_fn_vWaitForControl("names-status-unnamed-shown", "rider.status");
    _roRun.m_fn_vCheck("names-status-key-shown", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strShown = _roHarness.m_fn_strControlText("rider.status");
        // The texts of the statuses are numbered from 5850, so status 7 has the key 5857 and the
        // page must show "[5857]".
        return strShown == "[585" + std::to_string(g_iStatusUnnamed) + "]" ? "" : "an unnamed status shows \"" + strShown + "\"";
    });
    // The save's own status comes back here, so the pages tested later, and the French reading of
    // the roster among them, do not meet a code without a name.
    _roRun.m_fn_vDo("names-status-back", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("TeamTest_SetInt", {"DYN_cyclist.fkIDstatut", std::to_string(_poTeam->m_iStatusRider),
                                                        std::to_string(_poTeam->m_iStatusBefore)});
    });

    fnShowPage(_roRun, "names-programme", g_szPageProgramme, "prog.r0.class");
    _roRun.m_fn_vCheck("names-classes-and-invitations", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (int i = 0; i < 16; ++i)
        {
            const int iRace = fnInt(_roHarness, "TeamTest_ProgrammeRace", {std::to_string(i)});
            // The rows are filled from the top, so the first one without a race ends the reading.
            if (iRace <= 0)
                break;
            const std::string strRow = "prog.r" + std::to_string(i);
            const int iClass = fnCell(_roHarness, "STA_race.fkIDnewUCI_class", iRace);
            std::string strFault = fnShowsName(_roHarness, strRow + ".class", fnNameOf(g_oClassNames, iClass), iClass);
            if (!strFault.empty())
                return strFault;
            // Stays 0, which reads "-", when the team has no row for the race. The rows found
            // belong to all the teams concerned by the race, hence the second test on the team.
            int iState = 0;
            for (const int iRow : fnKeys(_roHarness, "DYN_team_race", "fkIDrace", iRace))
                if (fnCell(_roHarness, "DYN_team_race.fkIDteam", iRow) == _poTeam->m_iTeam)
                    iState = fnCell(_roHarness, "DYN_team_race.fkIDinvitation_state", iRow);
            strFault = fnShowsName(_roHarness, strRow + ".state", fnInvitationName(_roHarness, iRace, iState), iState);
            if (!strFault.empty())
                return strFault;
        }
        return "";
    });

    fnShowPage(_roRun, "names-staff", g_szPageStaff, "staff.market");
    // Role 5 is the trainers'. It is chosen explicitly because the speciality column is read for
    // them.
    _roRun.m_fn_vDo("names-trainers", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("TeamTest_StaffRole", {"5"}); });
    _roRun.m_fn_vWaitForControl("names-trainers-shown", "staff.market");
    _roRun.m_fn_vCheck("names-specialities", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        int iNamed = 0;
        for (int i = 0; i < 7; ++i)
        {
            const int iMember = fnInt(_roHarness, "TeamTest_StaffMember", {"1", std::to_string(i)});
            if (iMember <= 0)
                break;
            const int iSpeciality = fnCell(_roHarness, "DYN_staff.gene_i_speciality", iMember);
            const std::string strFault = fnShowsName(_roHarness, "staff.market.r" + std::to_string(i) + ".c3",
                                                     fnNameOf(g_oSpecialityNames, iSpeciality), iSpeciality);
            if (!strFault.empty())
                return strFault;
            // Counted so that an empty market fails: the loop would otherwise end at once without
            // having compared anything.
            ++iNamed;
        }
        return iNamed > 0 ? "" : "the market lists no trainer";
    });
}

// Every page again in French: no label runs out of its control.
void fnAddFrench(AppTestkit_CProgramHarness& _roRun)
{
    // Comes after the other steps, because the language stays French for the rest of the run and
    // the checks before it expect English texts. There is little to see in the calls below, but
    // fnShowPage measures each page it opens, and that is the test.
    _roRun.m_fn_vDo("french", [](AppTestkit_CProgramHarness& _roHarness) {
        // The option's value column holds a float, so the language's code is converted. The script
        // called next tells the interface of the change.
        _roHarness.m_fn_vSetLocalFloat("GAM_option.gene_f_value", g_iOptionLanguage, static_cast<float>(g_iLanguageFrench));
        _roHarness.m_fn_iCallScript("UiTest_LanguageChanged");
    });
    _roRun.m_fn_vWaitForState("french-hub", g_iTeamStateCalendar);
    fnShowPage(_roRun, "french-roster", g_szPageRiders, "roster.table");
    _roRun.m_fn_vCheck("french-types-and-statuses", fnTypesAndStatusesNamed(g_oRiderTypeFrenchNames, g_oStatusFrenchNames));
    _roRun.m_fn_vDo("french-rider", [](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("TeamTest_OpenRider", {std::to_string(fnInt(_roHarness, "TeamTest_RosterRider", {"0"}))});
    });
    _roRun.m_fn_vWaitForControl("french-rider-shown", "rider.photo");
    _roRun.m_fn_vCheck("french-rider-fits", fnTeamNoOverflow());
    fnShowPage(_roRun, "french-staff", g_szPageStaff, "staff.market");
    fnShowPage(_roRun, "french-training", g_szPageTraining, "training.table");
    fnShowPage(_roRun, "french-scouts", g_szPageScouts, "scouts.send_team");
    fnShowPage(_roRun, "french-camps", g_szPageCamps, "camps.book");
    fnShowPage(_roRun, "french-equipment", g_szPageEquipment, "equipment.fit");
    fnShowPage(_roRun, "french-invitations", g_szPageInvitations, "invitations.title");
    fnShowPage(_roRun, "french-programme", g_szPageProgramme, "prog.r0.ride");
}

// ---- The equipment ---------------------------------------------------------------------------

const char* const g_aszEquipmentPlaces[] = {"fkIDequipment_frame", "fkIDequipment_front_wheel", "fkIDequipment_helmet",
                                            "fkIDequipment_rear_wheel"};

// A set of the team's lists as the page shows them: its key, whether it is a time-trial set and
// its index in its list.
struct SEquipmentSet
{
    // Filled in this order by fnEquipmentSets, with a braced list, so the fields must not be moved
    // around. A rider is linked to a set by m_iIndex in the list of its kind, not by the set's
    // key.
    int m_iSet = 0;
    bool m_bTimeTrial = false;
    int m_iIndex = 0;
};

// The result has the order of the page's rows: the road sets, then the time-trial ones, at most
// three of each. With three road sets and two for time trials, row 3 is the time-trial set of
// index 0.
std::vector<SEquipmentSet> fnEquipmentSets(AppTestkit_CProgramHarness& _roRun, int _iTeam)
{
    std::vector<SEquipmentSet> aoSets;
    for (const bool bTimeTrial : {false, true})
    {
        const char* szList = bTimeTrial ? "DYN_team.gene_li_equipment_tt" : "DYN_team.gene_li_equipment_road";
        const int iSize = std::min(3, fnInt(_roRun, "TeamTest_ListSize", {szList, std::to_string(_iTeam)}));
        for (int i = 0; i < iSize; ++i)
            aoSets.push_back({fnInt(_roRun, "TeamTest_ListInt", {szList, std::to_string(_iTeam), std::to_string(i)}), bTimeTrial, i});
    }
    return aoSets;
}

// The place is the number used by the page's controls too: 0 the frame, 1 the front wheel, 2 the
// helmet, 3 the rear wheel.
int fnEquipmentItem(AppTestkit_CProgramHarness& _roRun, int _iSet, int _iPlace)
{
    return fnCell(_roRun, std::string("DYN_equipment_set.") + g_aszEquipmentPlaces[_iPlace], _iSet);
}

// The bonuses shown for the set chosen are its items' of the catalogue.
AppTestkit_CProgramHarness::FCheck fnEquipmentBonuses(const STeamRun* _poTeam, int _iShown)
{
    return [_poTeam, _iShown](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // The sets are read when the check runs, so after a fitting it compares the page with the
        // new items and not with those present when the steps were added.
        const std::vector<SEquipmentSet> aoSets = fnEquipmentSets(_roHarness, _poTeam->m_iTeam);
        if (_iShown >= static_cast<int>(aoSets.size()))
            return "no set " + std::to_string(_iShown);
        const std::pair<const char*, const char*> aoBonuses[] = {
            {"flat", "STA_equipment.fkIDequipment_delta_charac_plain"},
            {"mountain", "STA_equipment.fkIDequipment_delta_charac_mountain"},
            {"time_trial", "STA_equipment.fkIDequipment_delta_charac_timetrial"}};
        for (int iPlace = 0; iPlace < 4; ++iPlace)
        {
            const int iItem = fnEquipmentItem(_roHarness, aoSets[_iShown].m_iSet, iPlace);
            for (const auto& [szShown, szLink] : aoBonuses)
            {
                // The bonus takes two look-ups: the item holds a link for each kind of terrain,
                // and the link leads to the row with the figure.
                const int iBonus = fnCell(_roHarness, szLink, iItem);
                const float fBonus = fnFloatCell(_roHarness, "STA_equipment_delta_charac.gene_f_bonus", iBonus);
                const std::string strControl = "equipment.b" + std::to_string(iPlace) + "." + szShown;
                const std::string strShown = _roHarness.m_fn_strControlText(strControl);
                // Shown with two decimals, read here in hundredths: each may be half a hundredth off.
                if (strShown.empty() || std::fabs(std::strtof(strShown.c_str(), nullptr) - fBonus) > 0.0101f)
                    return strControl + " shows \"" + strShown + "\" for item " + std::to_string(iItem) + "'s " +
                           std::to_string(fBonus);
            }
        }
        return "";
    };
}

// The items a list offers: the rules' kind for the place and the set.
std::string fnEquipmentOffers(AppTestkit_CProgramHarness& _roRun, int _iTeam, int _iPlace, bool _bTimeTrial)
{
    const int iFrameBrand = fnCell(_roRun, "DYN_team.fkIDequipment_marques_frame", _iTeam);
    const int iWheelBrand = fnCell(_roRun, "DYN_team.fkIDequipment_marques_wheel", _iTeam);
    int iOffered = 0;
    // Up to 12 entries are read, stopping at the first one without an item. The set's own item
    // counts as offered but is not held to the rules.
    for (int i = 0; i < 12; ++i)
    {
        const int iItem = fnInt(_roRun, "TeamTest_EquipmentItem", {std::to_string(_iPlace), std::to_string(i)});
        if (iItem <= 0)
            break;
        ++iOffered;
        // The set's own item heads the list whatever it is.
        if (i == 0)
            continue;
        const int iType = fnCell(_roRun, "STA_equipment.fkIDtype_equipment", iItem);
        const bool bTimeTrial = fnCell(_roRun, "STA_equipment.gene_b_is_time_trial", iItem) != 0;
        const bool bDisc = fnCell(_roRun, "STA_equipment.gene_b_is_lenticulaire", iItem) != 0;
        const int iBrand = fnCell(_roRun, "STA_equipment.fkIDequipment_marques", iItem);
        // The standard items of each place stand in for any brand.
        const bool bStandard = iBrand == 0;
        // Helmets (place 2) and frames (0) must match the kind of set, and frames the brand too.
        // Wheels differ: a road set takes road wheels of the team's brand or standard ones; a
        // time-trial set takes in front (1) any wheel of those brands that is not a disc, and
        // behind (3) a disc of any brand.
        bool bFits = false;
        if (_iPlace == 2)
            bFits = iType == 3 && bTimeTrial == _bTimeTrial;
        else if (_iPlace == 0)
            bFits = iType == 1 && bTimeTrial == _bTimeTrial && (bStandard || iBrand == iFrameBrand);
        else if (!_bTimeTrial)
            bFits = iType == 2 && !bTimeTrial && (bStandard || iBrand == iWheelBrand);
        else if (_iPlace == 1)
            bFits = iType == 2 && !bDisc && (bStandard || iBrand == iWheelBrand);
        else
            bFits = iType == 2 && bDisc;
        if (!bFits)
            return "place " + std::to_string(_iPlace) + " offers " + fnString(_roRun, "STA_equipment.gene_sz_name", iItem);
    }
    // The first entry is the set's own item, so two are needed for the player to have a choice.
    return iOffered >= 2 ? "" : "place " + std::to_string(_iPlace) + " offers " + std::to_string(iOffered) + " items";
}

// The sets' rows: each set's items and the count of the team's riders who ride it.
AppTestkit_CProgramHarness::FCheck fnEquipmentSetsShown(const STeamRun* _poTeam)
{
    return [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::vector<SEquipmentSet> aoSets = fnEquipmentSets(_roHarness, _poTeam->m_iTeam);
        // Without sets the loop would find nothing to compare, so this is a fault of its own.
        if (aoSets.empty())
            return "the team has no equipment sets";
        const std::vector<int> aiRiders = fnKeys(_roHarness, "DYN_cyclist", "fkIDteam", _poTeam->m_iTeam);
        for (std::size_t i = 0; i < aoSets.size(); ++i)
        {
            const std::string strRow = "equipment.s" + std::to_string(i);
            // The row must be the same set as in the team's lists. This comes first, since names
            // compared on the wrong row would only mislead.
            if (fnInt(_roHarness, "TeamTest_EquipmentSet", {std::to_string(i)}) != aoSets[i].m_iSet)
                return "row " + std::to_string(i) + " is not the set " + std::to_string(aoSets[i].m_iSet);
            for (int iPlace = 0; iPlace < 4; ++iPlace)
            {
                const int iItem = fnEquipmentItem(_roHarness, aoSets[i].m_iSet, iPlace);
                const std::string strName = fnString(_roHarness, "STA_equipment.gene_sz_name", iItem);
                const std::string strShown = _roHarness.m_fn_strControlText(strRow + ".i" + std::to_string(iPlace));
                if (strName.empty() || strShown != strName)
                    return strRow + " shows \"" + strShown + "\" for item " + std::to_string(iItem);
            }
            // A rider names his set by its index in the list of its kind, so the column depends on
            // the kind: index 0 is one set in the road column and another in the time-trial one.
            const char* szColumn = aoSets[i].m_bTimeTrial ? "DYN_cyclist.gene_i_equipment_tt" : "DYN_cyclist.gene_i_equipment_road";
            const auto iRiders = std::count_if(aiRiders.begin(), aiRiders.end(), [&](int _iRider) {
                return fnCell(_roHarness, szColumn, _iRider) == aoSets[i].m_iIndex;
            });
            if (_roHarness.m_fn_strControlText(strRow + ".riders") != std::to_string(iRiders))
                return strRow + " counts " + _roHarness.m_fn_strControlText(strRow + ".riders") + " riders of " + std::to_string(iRiders);
        }
        return "";
    };
}

// The name a rider's set of a kind reads as: the kind and its number in the team's list, "-" for
// an index that names none of the sets shown.
std::string fnRiderSetName(const std::vector<SEquipmentSet>& _raoSets, bool _bTimeTrial, int _iIndex)
{
    // The index counts from 0 and the name from 1: road index 0 reads "Road 1" and time-trial
    // index 1 reads "Time trial 2". The list passed has at most three sets of a kind, so an index
    // of 9 finds none and gives "-".
    for (const SEquipmentSet& roSet : _raoSets)
        if (roSet.m_bTimeTrial == _bTimeTrial && roSet.m_iIndex == _iIndex)
            return std::string(_bTimeTrial ? "Time trial " : "Road ") + std::to_string(_iIndex + 1);
    return "-";
}

// The index of the set of a kind after a rider's own (the first after the last or after none).
int fnNextRiderSet(const std::vector<SEquipmentSet>& _raoSets, bool _bTimeTrial, int _iIndex)
{
    std::vector<int> aiIndices;
    for (const SEquipmentSet& roSet : _raoSets)
        if (roSet.m_bTimeTrial == _bTimeTrial)
            aiIndices.push_back(roSet.m_iIndex);
    if (aiIndices.empty())
        return -1;
    // With road sets 0, 1 and 2, a rider on 1 gets 2, one on 2 goes back to 0, and one on 9 gets
    // 0. Passing -1 is a way to ask for the first set. With no set of the kind the answer is -1.
    const auto it = std::find(aiIndices.begin(), aiIndices.end(), _iIndex);
    return it == aiIndices.end() || it + 1 == aiIndices.end() ? aiIndices.front() : *(it + 1);
}

// The riders' view: every rider of the team with the names of his two sets; a click on a rider's
// set gives him the next of that kind, as the rules will read it, and the sets' rows count him
// there.
void fnAddRidersSets(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    // No page is opened here: the button belongs to the equipment page, so these steps must follow
    // fnAddEquipment directly. They finish on the view of the sets, where the counts of riders are
    // compared once more with the table.
    _roRun.m_fn_vClick("riders-sets-open", "equipment.give");
    _roRun.m_fn_vWaitForControl("riders-sets-shown", "equipment.r0.road");
    _roRun.m_fn_vCheck("riders-sets-fit", fnTeamNoOverflow());
    _roRun.m_fn_vCheck("riders-sets-listed", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::vector<SEquipmentSet> aoSets = fnEquipmentSets(_roHarness, _poTeam->m_iTeam);
        std::vector<int> aiTeam = fnKeys(_roHarness, "DYN_cyclist", "fkIDteam", _poTeam->m_iTeam);
        std::vector<int> aiShown;
        // Rows are walked until one has no road button, so the whole list is read whatever its
        // length. The riders found are then compared with the team, sorted, as on the roster.
        for (int iRow = 0; _roHarness.m_fn_poFindControl("equipment.r" + std::to_string(iRow) + ".road") != nullptr; ++iRow)
        {
            const int iRider = fnInt(_roHarness, "TeamTest_EquipmentRider", {std::to_string(iRow)});
            aiShown.push_back(iRider);
            const std::string strRow = "equipment.r" + std::to_string(iRow);
            for (const bool bTimeTrial : {false, true})
            {
                const std::string strButton = strRow + (bTimeTrial ? ".tt" : ".road");
                const int iIndex = fnCell(_roHarness, bTimeTrial ? "DYN_cyclist.gene_i_equipment_tt" : "DYN_cyclist.gene_i_equipment_road", iRider);
                const std::string strName = fnRiderSetName(aoSets, bTimeTrial, iIndex);
                if (_roHarness.m_fn_strControlText(strButton) != strName)
                    return strButton + " reads \"" + _roHarness.m_fn_strControlText(strButton) + "\" for \"" + strName + "\"";
            }
        }
        std::sort(aiShown.begin(), aiShown.end());
        std::sort(aiTeam.begin(), aiTeam.end());
        return aiShown == aiTeam ? "" : "the view lists " + std::to_string(aiShown.size()) + " riders of " + std::to_string(aiTeam.size());
    });
    // The first rider's road set, then his time-trial set, each given the next one of its kind.
    for (const bool bTimeTrial : {false, true})
    {
        const std::string strKind = bTimeTrial ? "tt" : "road";
        const char* szColumn = bTimeTrial ? "DYN_cyclist.gene_i_equipment_tt" : "DYN_cyclist.gene_i_equipment_road";
        // Carries the expected index from the step before the click to the check after it. Both
        // run when this function has returned, so a local variable would be gone; the shared
        // pointer, copied into the two lambdas, keeps the number alive.
        auto piExpected = std::make_shared<int>(-1);
        _roRun.m_fn_vDo("rider-set-" + strKind + "-before", [_poTeam, szColumn, bTimeTrial, piExpected](AppTestkit_CProgramHarness& _roHarness) {
            // The next set is worked out before the click, from the index the click is about to
            // change. Afterwards it would give the one after that.
            const int iRider = fnInt(_roHarness, "TeamTest_EquipmentRider", {"0"});
            *piExpected = fnNextRiderSet(fnEquipmentSets(_roHarness, _poTeam->m_iTeam), bTimeTrial, fnCell(_roHarness, szColumn, iRider));
        });
        _roRun.m_fn_vClick("rider-set-" + strKind, "equipment.r0." + strKind);
        _roRun.m_fn_vCheck("rider-set-" + strKind + "-given", [_poTeam, szColumn, bTimeTrial, strKind, piExpected](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            if (*piExpected < 0)
                return "the team has no " + strKind + " set";
            // The table must hold the index and the button must show its name. Either could change
            // without the other.
            const int iRider = fnInt(_roHarness, "TeamTest_EquipmentRider", {"0"});
            const int iIndex = fnCell(_roHarness, szColumn, iRider);
            if (iIndex != *piExpected)
                return "the rider rides the " + strKind + " set " + std::to_string(iIndex) + ", not " + std::to_string(*piExpected);
            const std::string strName = fnRiderSetName(fnEquipmentSets(_roHarness, _poTeam->m_iTeam), bTimeTrial, iIndex);
            const std::string strShown = _roHarness.m_fn_strControlText("equipment.r0." + strKind);
            return strShown == strName ? "" : "the button reads \"" + strShown + "\" for \"" + strName + "\"";
        });
    }
    // An index naming none of the team's sets reads "-", and the click gives the first set.
    _roRun.m_fn_vDo("rider-set-none", [](AppTestkit_CProgramHarness& _roHarness) {
        const int iRider = fnInt(_roHarness, "TeamTest_EquipmentRider", {"1"});
        // A team has at most three sets of a kind shown here, so 9 names none of them. The second
        // row's rider is used, leaving the first with the sets he was just given.
        _roHarness.m_fn_iCallScript("TeamTest_SetInt", {"DYN_cyclist.gene_i_equipment_road", std::to_string(iRider), "9"});
    });
    // The write went past the page, so the view is left and opened again to make it read the
    // rider's new index.
    _roRun.m_fn_vClick("rider-set-none-sets", "equipment.sets");
    _roRun.m_fn_vWaitForControl("rider-set-none-sets-shown", "equipment.fit");
    _roRun.m_fn_vClick("rider-set-none-riders", "equipment.give");
    _roRun.m_fn_vWaitForControl("rider-set-none-shown", "equipment.r1.road");
    _roRun.m_fn_vCheck("rider-set-none-read", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strShown = _roHarness.m_fn_strControlText("equipment.r1.road");
        return strShown == "-" ? "" : "a set the team lacks reads \"" + strShown + "\"";
    });
    _roRun.m_fn_vClick("rider-set-none-given", "equipment.r1.road");
    _roRun.m_fn_vCheck("rider-set-first", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRider = fnInt(_roHarness, "TeamTest_EquipmentRider", {"1"});
        // -1 is in no list, so this asks for the team's first road set. The rider's index was 9,
        // and the click must have led to the same set.
        const int iFirst = fnNextRiderSet(fnEquipmentSets(_roHarness, _poTeam->m_iTeam), false, -1);
        const int iIndex = fnCell(_roHarness, "DYN_cyclist.gene_i_equipment_road", iRider);
        return iIndex == iFirst && iFirst >= 0 ? "" : "the rider rides the road set " + std::to_string(iIndex) + ", not " + std::to_string(iFirst);
    });
    _roRun.m_fn_vClick("riders-sets-back", "equipment.sets");
    _roRun.m_fn_vWaitForControl("riders-sets-closed", "equipment.fit");
    // The same check as when the page was first opened. Two riders have changed sets since, so the
    // counts must have followed them.
    _roRun.m_fn_vCheck("riders-sets-counted", fnEquipmentSetsShown(_poTeam));
}

// The team's sets with their items and riders, the bonuses of the set chosen, the items the
// rules allow it, and another helmet fitted as a player fits it.
void fnAddEquipment(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    // Reads the page as it opens on the first set, fits another helmet to it, then turns to the
    // first time-trial set. The riders' view that comes next starts from the page as it is left
    // here.
    fnShowPage(_roRun, "equipment", g_szPageEquipment, "equipment.fit");
    _roRun.m_fn_vCheck("equipment-whole", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (const char* szPrefix : {"equipment.h", "equipment.set", "equipment.fit", "equipment.chosen", "equipment.title"})
        {
            // fnNoneCut returns a check, which is run at once on the harness. That lets one step
            // go through several prefixes and stop at the first text cut short.
            const std::string strFault = fnNoneCut(szPrefix)(_roHarness);
            if (!strFault.empty())
                return strFault;
        }
        return "";
    });
    _roRun.m_fn_vCheck("equipment-sets", fnEquipmentSetsShown(_poTeam));
    // Row 0 is the set the page opens with, without any click. It is a road set when the team has
    // one, which the offers checked next rely on by passing false.
    _roRun.m_fn_vCheck("equipment-bonuses", fnEquipmentBonuses(_poTeam, 0));
    _roRun.m_fn_vCheck("equipment-road-offers", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (int iPlace = 0; iPlace < 4; ++iPlace)
        {
            const std::string strFault = fnEquipmentOffers(_roHarness, _poTeam->m_iTeam, iPlace, false);
            if (!strFault.empty())
                return strFault;
        }
        return "";
    });

    // Another helmet (the list's second item: the first is the set's own) fitted to the first set.
    _roRun.m_fn_vDo("equipment-helmet-chosen", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        // Place 2 is the helmet and entry 1 the second of its list. The key is kept so that the
        // check can compare the table with what was offered at this moment.
        _poTeam->m_iHelmet = fnInt(_roHarness, "TeamTest_EquipmentItem", {"2", "1"});
    });
    _roRun.m_fn_vClick("equipment-helmets", "equipment.item2");
    _roRun.m_fn_vClick("equipment-helmet", "equipment.item2.i1");
    _roRun.m_fn_vClick("equipment-fit", "equipment.fit");
    // Waits for the page's own answer before the table is read. An error shown instead keeps the
    // wait going, and its text is what the fault reports.
    _roRun.m_fn_vWaitUntil("equipment-fitted", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strMessage = _roHarness.m_fn_strControlText("equipment.message");
        return strMessage == "The set is fitted." ? "" : "the page says \"" + strMessage + "\"";
    });
    _roRun.m_fn_vCheck("equipment-helmet-written", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // The new helmet is looked for in the set's row of the table and then, by name, on the
        // page. m_iHelmet is 0 or less when the list had no second item, which is reported as
        // nothing offered.
        const std::vector<SEquipmentSet> aoSets = fnEquipmentSets(_roHarness, _poTeam->m_iTeam);
        if (aoSets.empty() || _poTeam->m_iHelmet <= 0)
            return "no helmet was offered";
        const int iHelmet = fnEquipmentItem(_roHarness, aoSets[0].m_iSet, 2);
        if (iHelmet != _poTeam->m_iHelmet)
            return "the set's helmet is " + std::to_string(iHelmet) + ", not " + std::to_string(_poTeam->m_iHelmet);
        const std::string strShown = _roHarness.m_fn_strControlText("equipment.s0.i2");
        return strShown == fnString(_roHarness, "STA_equipment.gene_sz_name", iHelmet) ? "" : "the row shows \"" + strShown + "\"";
    });
    // The bonuses shown must have followed the new helmet. The check reads the set's items again,
    // so the same call covers the state before and after.
    _roRun.m_fn_vCheck("equipment-bonuses-fitted", fnEquipmentBonuses(_poTeam, 0));

    // The first time-trial set: time-trial items, a disc behind.
    _roRun.m_fn_vDo("equipment-time-trial", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        const std::vector<SEquipmentSet> aoSets = fnEquipmentSets(_roHarness, _poTeam->m_iTeam);
        // The rows are those of fnEquipmentSets, so the position found is also the number of the
        // button. Without a time-trial set nothing is pressed, and the wait below fails with the
        // set still shown.
        for (std::size_t i = 0; i < aoSets.size(); ++i)
            if (aoSets[i].m_bTimeTrial)
            {
                _poTeam->m_iTimeTrialSet = static_cast<int>(i);
                _roHarness.m_fn_iCallScript("TeamTest_Press", {"equipment.set" + std::to_string(i)});
                return;
            }
    });
    _roRun.m_fn_vWaitUntil("equipment-time-trial-shown", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strChosen = _roHarness.m_fn_strControlText("equipment.chosen");
        return strChosen.find("Time trial") != std::string::npos ? "" : "the page shows \"" + strChosen + "\"";
    });
    _roRun.m_fn_vCheck("equipment-time-trial-offers", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (int iPlace = 0; iPlace < 4; ++iPlace)
        {
            const std::string strFault = fnEquipmentOffers(_roHarness, _poTeam->m_iTeam, iPlace, true);
            if (!strFault.empty())
                return strFault;
        }
        return "";
    });
    _roRun.m_fn_vCheck("equipment-time-trial-bonuses", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // The inner check is built here, inside the step, because the row is found only while the
        // run goes on. Built when the steps are added, it would have taken the field's starting
        // value of 0, the first set.
        return fnEquipmentBonuses(_poTeam, _poTeam->m_iTimeTrialSet)(_roHarness);
    });
}

// ---- The invitations -------------------------------------------------------------------------

// The team's rows of the team-race table: race and state.
std::map<int, int> fnTeamInvitations(AppTestkit_CProgramHarness& _roRun, int _iTeam)
{
    // Holds one state for each race; if a race had two rows for the team, the later would count. A
    // race missing from the map is one the team has no row for, which callers treat as state 0.
    std::map<int, int> oStates;
    for (const int iRow : fnKeys(_roRun, "DYN_team_race", "fkIDteam", _iTeam))
        oStates[fnCell(_roRun, "DYN_team_race.fkIDrace", iRow)] = fnCell(_roRun, "DYN_team_race.fkIDinvitation_state", iRow);
    return oStates;
}

int fnRaceStart(AppTestkit_CProgramHarness& _roRun, int _iRace)
{
    // A race has no start of its own here: it is the computed date of its first stage.
    return fnCell(_roRun, "STA_stage.gene_i_computed_date", fnCell(_roRun, "STA_race.fkIDfirst_stage", _iRace));
}

// The invitations page lists the team's races by their start, each with its class, state and
// whether the team rides it.
AppTestkit_CProgramHarness::FCheck fnInvitationsShown(const STeamRun* _poTeam)
{
    return [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::map<int, int> oStates = fnTeamInvitations(_roHarness, _poTeam->m_iTeam);
        // A team without invitations must be told so by a control of its own. There is no table to
        // read in that case, so the check ends here either way.
        if (oStates.empty())
            return _roHarness.m_fn_poFindControl("invitations.none") != nullptr ? "" : "no invitation, and no word of it";
        const int iRows = fnInt(_roHarness, "UiTest_TableRows", {"invitations.table"});
        if (iRows != static_cast<int>(oStates.size()))
            return "the page lists " + std::to_string(iRows) + " races of " + std::to_string(oStates.size());
        int iPrevious = 0;
        int iRiding = 0;
        for (int i = 0; i < iRows; ++i)
        {
            const int iRace = fnInt(_roHarness, "TeamTest_InvitationRace", {std::to_string(i)});
            const auto it = oStates.find(iRace);
            if (it == oStates.end())
                return "row " + std::to_string(i) + " is the race " + std::to_string(iRace) + ", not the team's";
            const int iStart = fnRaceStart(_roHarness, iRace);
            // Each race must start no earlier than the one above it. Races starting on the same
            // day may come in either order.
            if (iStart < iPrevious)
                return "the race " + std::to_string(iRace) + " starts before the one above it";
            iPrevious = iStart;
            // Two things count as riding: the state says so, or the race is the one the team is in
            // now. The total at the end uses both, while the row's "Yes" or "No" below follows the
            // state alone.
            const bool bRides = fnCell(_roHarness, "STA_invitation_state.gene_b_dorace", it->second) != 0 ||
                                fnCell(_roHarness, "DYN_team.fkIDrace", _poTeam->m_iTeam) == iRace;
            iRiding += bRides ? 1 : 0;
            // The rows in sight (the table's first ones).
            if (i >= 10)
                continue;
            const std::string strRow = "invitations.table.r" + std::to_string(i);
            if (_roHarness.m_fn_strControlText(strRow + ".c1") != fnString(_roHarness, "STA_race.gene_sz_name", iRace))
                return strRow + " names \"" + _roHarness.m_fn_strControlText(strRow + ".c1") + "\"";
            const int iClass = fnCell(_roHarness, "STA_race.fkIDnewUCI_class", iRace);
            std::string strFault = fnShowsName(_roHarness, strRow + ".c2", fnNameOf(g_oClassNames, iClass), iClass);
            if (strFault.empty())
                strFault = fnShowsName(_roHarness, strRow + ".c3", fnInvitationName(_roHarness, iRace, it->second), it->second);
            if (strFault.empty() && _roHarness.m_fn_strControlText(strRow + ".c4") !=
                                        (fnCell(_roHarness, "STA_invitation_state.gene_b_dorace", it->second) != 0 ? "Yes" : "No"))
                strFault = strRow + " says \"" + _roHarness.m_fn_strControlText(strRow + ".c4") + "\" of riding in state " +
                           std::to_string(it->second);
            if (!strFault.empty())
                return strFault;
        }
        const std::string strRiding = _roHarness.m_fn_strControlText("invitations.riding");
        return strRiding == std::to_string(iRiding) ? "" : "the page counts " + strRiding + " races ridden of " + std::to_string(iRiding);
    };
}

// The invitations as the save holds them, then a race asked from the programme listed among them.
void fnAddInvitations(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    // Checks the page on the save's own invitations, adds a request from the programme and checks
    // it again with the new row in place. The request is then undone, so the camp and training
    // days turned later are not changed by it.
    fnShowPage(_roRun, "invitations", g_szPageInvitations, "invitations.title");
    _roRun.m_fn_vCheck("invitations-listed", fnInvitationsShown(_poTeam));
    _roRun.m_fn_vCheck("invitations-headers-whole", fnNoneCut("invitations.table.h"));
    fnShowPage(_roRun, "invitations-programme", g_szPageProgramme, "prog.r0.ride");
    // The first race of the programme's rows that the team does not ride nor has asked yet, whose
    // entries are still open and which begins after today.
    _roRun.m_fn_vDo("invitations-ask", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        const std::map<int, int> oStates = fnTeamInvitations(_roHarness, _poTeam->m_iTeam);
        for (int i = 0; i < 16; ++i)
        {
            const int iRace = fnInt(_roHarness, "TeamTest_ProgrammeRace", {std::to_string(i)});
            const auto it = oStates.find(iRace);
            const int iState = it != oStates.end() ? it->second : 0;
            // Left out are rows without a race, races already asked for (7), those with a wildcard
            // asked (2) and those whose state makes the team ride. A race in state 0 is not looked
            // up in the table of states.
            if (iRace <= 0 || iState == 7 || iState == 2 ||
                (iState > 0 && fnCell(_roHarness, "STA_invitation_state.gene_b_dorace", iState) != 0))
                continue;
            const int iFirstDate = fnCell(_roHarness, "STA_stage.gene_i_computed_date", fnCell(_roHarness, "STA_race.fkIDfirst_stage", iRace));
            // The programme may list races that are closed or under way, where the button could
            // not lead to a request. A race starting today is left out too.
            if (fnCell(_roHarness, "STA_race.gene_b_inscriptionsdone", iRace) != 0 || iFirstDate <= fnInt(_roHarness, "TeamTest_Today"))
                continue;
            // The race and its earlier state are noted before the button is pressed, since the
            // press overwrites the state.
            _poTeam->m_iAskedRace = iRace;
            _poTeam->m_iAskedState = iState;
            _roHarness.m_fn_iCallScript("TeamTest_Press", {"prog.r" + std::to_string(i) + ".ride"});
            return;
        }
    });
    _roRun.m_fn_vWaitUntil("invitations-request-written", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // When no race could be asked, the wait can never be met. The text then gives the reason
        // in place of a missing request.
        if (_poTeam->m_iAskedRace <= 0)
            return "the team rides, has asked or can no longer ask every race of the programme's first rows";
        const std::map<int, int> oStates = fnTeamInvitations(_roHarness, _poTeam->m_iTeam);
        const auto it = oStates.find(_poTeam->m_iAskedRace);
        // State 7 in the team's row for the race is the request itself. It is read from the table,
        // so the page opened next has the row to show.
        return it != oStates.end() && it->second == 7 ? "" : "the race asked holds no request to ride";
    });
    fnShowPage(_roRun, "invitations-again", g_szPageInvitations, "invitations.table");
    _roRun.m_fn_vCheck("invitations-asked", [_poTeam](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_poTeam->m_iAskedRace <= 0)
            return "the team rides or has asked every race of the programme's first rows";
        const std::map<int, int> oStates = fnTeamInvitations(_roHarness, _poTeam->m_iTeam);
        const auto it = oStates.find(_poTeam->m_iAskedRace);
        if (it == oStates.end() || it->second != 7)
            return "the race asked holds no request to ride";
        // The full check of the page is run again. It compares the number of rows with the table,
        // so a request that is not listed makes it fail when it has added a row.
        return fnInvitationsShown(_poTeam)(_roHarness);
    });
    // The request taken back (the race's state before it, or no row), so that the next steps'
    // days race nothing new.
    _roRun.m_fn_vDo("invitations-taken-back", [_poTeam](AppTestkit_CProgramHarness& _roHarness) {
        for (const int iRow : fnKeys(_roHarness, "DYN_team_race", "fkIDrace", _poTeam->m_iAskedRace))
            if (fnCell(_roHarness, "DYN_team_race.fkIDteam", iRow) == _poTeam->m_iTeam)
            {
                // A positive earlier state means that the row was there before and gets it back.
                // With 0 the request is taken as having created the row, so the row is deleted.
                if (_poTeam->m_iAskedState > 0)
                    _roHarness.m_fn_iCallScript("TeamTest_SetInt", {"DYN_team_race.fkIDinvitation_state", std::to_string(iRow),
                                                                    std::to_string(_poTeam->m_iAskedState)});
                else
                    _roHarness.m_fn_iCallScript("TeamTest_Delete", {"DYN_team_race", std::to_string(iRow)});
            }
    });
}

// The order is part of the test. fnAddCareer finds the team, fnAddRidersSets goes on from the page
// fnAddEquipment leaves, and fnAddRiderPage picks the riders that fnAddTraining and fnAddStaff
// use. fnAddRiderGone deletes one of them, so it comes after those. fnAddFrench is last because it
// changes the language; it takes no STeamRun and finds its rider on the roster.
void fnAddTeamPages(AppTestkit_CProgramHarness& _roRun, STeamRun* _poTeam)
{
    fnAddCareer(_roRun, _poTeam);
    fnAddRoster(_roRun, _poTeam);
    fnAddNames(_roRun, _poTeam);
    fnAddEquipment(_roRun, _poTeam);
    fnAddRidersSets(_roRun, _poTeam);
    fnAddInvitations(_roRun, _poTeam);
    fnAddRiderPage(_roRun, _poTeam);
    fnAddTraining(_roRun, _poTeam);
    fnAddTeamPlan(_roRun, _poTeam);
    fnAddStaff(_roRun, _poTeam);
    fnAddScouts(_roRun, _poTeam);
    fnAddCamps(_roRun, _poTeam);
    fnAddRiderGone(_roRun, _poTeam);
    fnAddFrench(_roRun);
}

} // namespace
