// The market's and the office's pages played in the whole program by the program harness, on
// the real devices and on the null ones, on the career save: the first active club team of the
// first division made the player's, each page shown in the hub's area, days turned as the hub
// turns them; then the search, offers to a free rider and to a rider under contract followed
// through the rules' days, a rider fired, the accounts, a secondary sponsor, and every page in
// French, checked against the game's data and the rules' answers.
#pragma once

#include "CareerSave.h"
#include "HarnessDisplays.h"
#include "TeamTestScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int g_iMarketStateCalendar = 29;
// The game's dates are counts of seconds, so a day is added to a date by adding this number;
// "tomorrow" in the checks is today's date plus 86400.
constexpr int g_iMarketSecondsPerDay = 86400;
// The greatest 32-bit signed integer, written where a date is not set yet. It compares as later
// than any real date, so a check for a future date has to rule it out first.
constexpr int g_iMarketNoDate = 2147483647;
// The team key that free riders carry: the free riders' search expects it on its rows, and a fired
// rider moves to it. The young riders' step looks for key 62 instead.
constexpr int g_iMarketFreeTeam = 61;
// The highest monthly salary a rider asks, the best ranked (the rules' salary table).
constexpr float g_fMarketHighestMonthlyWish = 120000.0f;
constexpr int g_iMarketSprinter = 4;
constexpr int g_iMarketOptionLanguage = 27;
constexpr int g_iMarketLanguageFrench = 22;
// The pages of SYS_pages.
const char* const g_szPageMarket = "7";
// The page numbers are texts because script calls take their arguments as texts, and they are
// literals because fnMarketPage keeps just the pointer until its step runs.
const char* const g_szPageNegotiations = "8";
const char* const g_szPageContracts = "9";
const char* const g_szPageFinances = "11";
const char* const g_szPageSponsors = "12";
const char* const g_szPageObjectives = "13";
const char* const g_szPageManager = "26";

// _szRun serves twice, as the run folder and as the name of the folder under the artefacts, so two
// tests that use different names do not share either. The two test scripts must be among the
// scripts, since the steps call their TeamTest_ and MarketTest_ functions by name.
AppTestkit_SHarnessSetup fnMarketSetup(const char* _szRun)
{
    AppTestkit_SHarnessSetup oSetup;
    oSetup.m_strInstallFolder = VZV_GAME_DIR;
    oSetup.m_strScriptsFolder = fnScriptsWithTestScripts("market-scripts", {VZV_TEAM_TEST_SCRIPT, VZV_MARKET_TEST_SCRIPT});
    oSetup.m_strRunFolder = _szRun;
    oSetup.m_strArtefactsFolder = std::string(VZV_ARTEFACTS_DIR) + "/" + _szRun;
    oSetup.m_astrArguments = {"-noassert"};
    oSetup.m_iMaxFrames = 8000;
    fnStartOnCareerSave(oSetup);
    return oSetup;
}

// What the steps learn as they go.
struct SMarketRun
{
    // The steps are queued first and played later by the harness, so they hold a pointer to this
    // record: it has to outlive the run. Zero in a key means that it was not found yet; several
    // steps test for that.
    int m_iTeam = 0;
    int m_iFree = 0;          // the free sprinter offered a contract
    int m_iFreeOffer = 0;     // his offer (table 63)
    float m_fSalary = 0.0f;
    int m_iLength = 0;
    int m_iBought = 0;        // the rider under contract bought out, his offer and buy-out row
    int m_iBoughtOffer = 0;
    int m_iBuyOut = 0;
    int m_iFinal = 0;         // the final answer day of the buy-out
    int m_iFired = 0;
    float m_fPurchases = 0.0f;
    int m_iSponsor = 0;
};

// Writes one integer cell in the running game: the path is "table.column" and the key picks the
// row. It is to be called from inside a step, when the save is loaded and the script can run.
void fnMSet(AppTestkit_CProgramHarness& _roRun, const std::string& _strPath, int _iKey, int _iValue)
{
    _roRun.m_fn_iCallScript("TeamTest_SetInt", {_strPath, std::to_string(_iKey), std::to_string(_iValue)});
}

// Queues three steps under names made from _strStep: the page is shown in the hub, its control
// _szControl is waited for as the sign that it was built, and its texts are checked to fit. The
// wait must come before the check, which could otherwise look at the page shown before.
void fnMarketPage(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, const char* _szPage, const char* _szControl)
{
    _roRun.m_fn_vDo(_strStep, [_szPage](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {_szPage}); });
    _roRun.m_fn_vWaitForControl(_strStep + "-shown", _szControl);
    _roRun.m_fn_vCheck(_strStep + "-fits", fnTeamNoOverflow());
}

// ---- The steps -----------------------------------------------------------------------------

void fnAddMarketStart(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    _roRun.m_fn_vWaitForState("calendar", g_iMarketStateCalendar, 600);
    // The team is picked inside a step because the career's tables are there to read once the
    // calendar is reached. Later steps read m_iTeam through the pointer; copying it at queueing
    // time would give them 0.
    _roRun.m_fn_vDo("team", [_poRun](AppTestkit_CProgramHarness& _roHarness) { _poRun->m_iTeam = fnInt(_roHarness, "MarketTest_PickTeam"); });
    _roRun.m_fn_vCheck("team-chosen", [_poRun](AppTestkit_CProgramHarness&) -> std::string { return _poRun->m_iTeam > 0 ? "" : "no team"; });
}

// Free sprinters under 27: the rows are the same query's, "Follow" marks the rider, and the
// wishes shown are the rules' five.
void fnAddMarketSearch(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    fnMarketPage(_roRun, "market", g_szPageMarket, "market.table");
    _roRun.m_fn_vDo("search-free-sprinters", [](AppTestkit_CProgramHarness& _roHarness) {
        // The arguments are the rider type, the age limit and the contract filter: 1 asks for free
        // riders and 2 for riders under contract. The later searches pass 0 for a criterion they
        // leave out.
        _roHarness.m_fn_iCallScript("MarketTest_Search", {std::to_string(g_iMarketSprinter), "27", "1"});
    });
    _roRun.m_fn_vWaitForControl("searched", "market.table");
    _roRun.m_fn_vCheck("search-rows", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRows = fnInt(_roHarness, "MarketTest_Rows");
        // The table stops at 200 rows, so 350 matching riders are expected as 200 and 90 as 90.
        // The count comes from a query of its own, apart from the table.
        const int iExpected = std::min(200, fnInt(_roHarness, "MarketTest_FreeCount", {std::to_string(g_iMarketSprinter), "27"}));
        // With nothing found, 0 rows would equal 0 expected and the loop below would check
        // nothing, so an empty result is a failure.
        if (iExpected == 0)
            return "the save has no free sprinter under 27";
        if (iRows != iExpected)
            return "the search shows " + std::to_string(iRows) + " rows for " + std::to_string(iExpected);
        // Starts far above a rider's value so that row 0 passes; from then on a value may exceed
        // the one before by 0.01 at most, which leaves room for float rounding. Equal values are
        // in order.
        float fPrevious = 1e9f;
        for (int i = 0; i < iRows; ++i)
        {
            const int iRider = fnInt(_roHarness, "MarketTest_Rider", {std::to_string(i)});
            // Equal counts could hide wrong riders, so the three criteria are read back from the
            // rider's own row. The age limit is exclusive: 26 passes and 27 does not.
            if (fnCell(_roHarness, "DYN_cyclist.fkIDteam", iRider) != g_iMarketFreeTeam ||
                fnCell(_roHarness, "DYN_cyclist.fkIDtype_cyclist", iRider) != g_iMarketSprinter ||
                fnCell(_roHarness, "DYN_cyclist.gene_i_age", iRider) >= 27)
                return "row " + std::to_string(i) + " is rider " + std::to_string(iRider) + ", outside the search";
            const float fValue = fnFloatCell(_roHarness, "DYN_cyclist.gene_f_total_carac", iRider);
            if (fValue > fPrevious + 0.01f)
                return "the rows are not sorted by value";
            fPrevious = fValue;
        }
        // Row 0, the highest value found, becomes the rider that the wishes, the precontact and
        // the later offer are about.
        _poRun->m_iFree = fnInt(_roHarness, "MarketTest_Rider", {"0"});
        return "";
    });
    // The follow and wishes buttons work on the selected row; index 0 is the rider stored in
    // m_iFree above, which the checks then look up.
    _roRun.m_fn_vDo("select-first", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("MarketTest_Select", {"0"}); });
    _roRun.m_fn_vClick("follow", "market.follow");
    _roRun.m_fn_vCheck("followed", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnCell(_roHarness, "DYN_cyclist.gene_i_followed", _poRun->m_iFree) != 0 ? "" : "column 187 is not set";
    });
    _roRun.m_fn_vClick("wishes", "market.wishes");
    _roRun.m_fn_vCheck("wishes-shown", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strRider = std::to_string(_poRun->m_iFree);
        // Member numbers of a rider's wishes: 0 length, 1 status, 2 salary, 3 sprinter, 4 clause.
        // The buy-out steps further down also use 5, the price his team asks.
        auto fnWish = [&](int _iMember) { return fnInt(_roHarness, "MarketTest_Wish", {strRider, std::to_string(_iMember)}); };
        const std::string strYes = _roHarness.m_fn_strControlText("market.wish.sprinter");
        const std::vector<std::pair<std::string, std::string>> aoExpected = {
            {"market.wish.length", std::to_string(fnWish(0))},
            {"market.wish.status", _roHarness.m_fn_strCallScript("MarketTest_StatusName", {std::to_string(fnWish(1))})},
            {"market.wish.salary", _roHarness.m_fn_strCallScript("MarketTest_Money", {std::to_string(fnWish(2))})},
            {"market.wish.sprinter", fnWish(3) != 0 ? "Yes" : "No"},
            {"market.wish.clause", fnWish(4) != 0 ? "Yes" : "No"}};
        // Status and salary are turned into words by the scripts' own functions, so the comparison
        // covers the formatting as well. "Yes" and "No" are English, which is why these checks
        // need to run before the language is changed.
        for (const auto& [strControl, strText] : aoExpected)
            if (_roHarness.m_fn_strControlText(strControl) != strText)
                return strControl + " reads \"" + _roHarness.m_fn_strControlText(strControl) + "\" for \"" + strText + "\"";
        return "";
    });
    _roRun.m_fn_vClick("ask-interest", "market.ask");
    _roRun.m_fn_vCheck("precontact", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iCount = fnInt(_roHarness, "TeamTest_Count", {"DYN_precontact", "fkIDcyclist", std::to_string(_poRun->m_iFree)});
        if (iCount != 1)
            return std::to_string(iCount) + " precontacts for the rider";
        // TeamTest_Key takes a table, a column, a value and an index among the matching rows, and
        // gives that row's key; index 0 is the first match.
        const int iRow = fnInt(_roHarness, "TeamTest_Key", {"DYN_precontact", "fkIDcyclist", std::to_string(_poRun->m_iFree), "0"});
        return fnCell(_roHarness, "DYN_precontact.gene_i_answer_date", iRow) == fnInt(_roHarness, "TeamTest_Today") + g_iMarketSecondsPerDay
                   ? ""
                   : "the precontact is not answered tomorrow";
    });
}

// The search's further criteria used as a player uses them: a salary typed and a country picked
// by its name, the rows then the same query's; a scouted potential chosen, the rows then exactly
// the riders the team's scouts rated so high.
void fnAddMarketFilters(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    // Static because the steps run after this function has returned, when its locals are gone; the
    // lambdas use them without capturing.
    static int s_iSalary = 0;
    static std::vector<int> s_aiScouted;
    _roRun.m_fn_vDo("filter-contracts", [](AppTestkit_CProgramHarness& _roHarness) {
        s_iSalary = fnInt(_roHarness, "MarketTest_MeanSalary");
        _roHarness.m_fn_iCallScript("MarketTest_Search", {"0", "0", "2"});
    });
    _roRun.m_fn_vWaitForControl("filter-shown", "market.salary");
    _roRun.m_fn_vDo("filter-salary", [](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("MarketTest_TypeSalary", {std::to_string(s_iSalary)});
    });
    // Two presses take the picker from its opening entry to Italy, country 2 in the tables. The
    // check after them catches a list whose order changed before the rows are compared.
    _roRun.m_fn_vClick("filter-country-1", "market.country.next");
    _roRun.m_fn_vClick("filter-country-2", "market.country.next");
    _roRun.m_fn_vCheck("filter-country-named", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_strControlText("market.country") == "Italy" ? "" : "the picker reads " + _roHarness.m_fn_strControlText("market.country");
    });
    _roRun.m_fn_vClick("filter-search", "market.search");
    _roRun.m_fn_vWaitForControl("filter-searched", "market.table");
    _roRun.m_fn_vCheck("filter-fits", fnTeamNoOverflow());
    _roRun.m_fn_vCheck("filter-rows", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strSalary = std::to_string(s_iSalary);
        const int iRows = fnInt(_roHarness, "MarketTest_Rows");
        const int iExpected = std::min(200, fnInt(_roHarness, "MarketTest_ContractCount", {"2", strSalary}));
        if (iExpected == 0 || iRows != iExpected)
            return "the search shows " + std::to_string(iRows) + " rows for " + std::to_string(iExpected);
        for (int i = 0; i < iRows; ++i)
        {
            const int iRider = fnInt(_roHarness, "MarketTest_Rider", {std::to_string(i)});
            // A rider passes when his country is 2, his team is not the free riders' and his pay
            // is within the typed salary, the last judged by the script.
            const int iTeam = fnCell(_roHarness, "DYN_cyclist.fkIDteam", iRider);
            if (fnCell(_roHarness, "DYN_cyclist.fkIDcountry", iRider) != 2 || iTeam == g_iMarketFreeTeam ||
                fnInt(_roHarness, "MarketTest_PaidAtMost", {std::to_string(iRider), strSalary}) == 0)
                return "row " + std::to_string(i) + " is rider " + std::to_string(iRider) + ", outside the search";
        }
        return "";
    });
    // Reports of the team's scout on three riders (to watch, promising, excellent) and one of
    // another team's scout (excellent): "promising" keeps the team's two best.
    _roRun.m_fn_vDo("scouted-reports", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        // A search without criteria fills the table, so that rows 0 to 3 can give four different
        // riders for the reports.
        _roHarness.m_fn_iCallScript("MarketTest_Search", {"0", "0", "0"});
        // The first staff member of role 6 serves as scout and is moved into the player's team, so
        // the case does not depend on the save having one there.
        const int iScout = fnInt(_roHarness, "TeamTest_Key", {"DYN_staff", "fkIDstaff_role", "6", "0"});
        fnMSet(_roHarness, "DYN_staff.fkIDteam", iScout, _poRun->m_iTeam);
        const int iOther = fnInt(_roHarness, "TeamTest_Key", {"DYN_staff", "fkIDteam", _poRun->m_iTeam == 1 ? "2" : "1", "0"});
        s_aiScouted.clear();
        // Row 0 gets the first verdict, row 1 the second and row 2 the third. The second and third
        // satisfy the "promising" filter, hence i > 0 collects rows 1 and 2 as the expected
        // riders.
        const char* const aszVerdict[] = {"5494", "5495", "5496"};
        for (int i = 0; i < 3; ++i)
        {
            const std::string strRider = std::to_string(fnInt(_roHarness, "MarketTest_Rider", {std::to_string(i)}));
            _roHarness.m_fn_iCallScript("MarketTest_Scouting", {strRider, std::to_string(iScout), aszVerdict[i]});
            if (i > 0)
                s_aiScouted.push_back(std::stoi(strRider));
        }
        // Row 3 gets the best verdict from the other team's scout. He must stay out of the result,
        // which shows that the filter looks at whose scout reported.
        _roHarness.m_fn_iCallScript("MarketTest_Scouting", {std::to_string(fnInt(_roHarness, "MarketTest_Rider", {"3"})),
                                                             std::to_string(iOther), "5496"});
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageMarket});
    });
    _roRun.m_fn_vWaitForControl("scouted-shown", "market.scouted");
    _roRun.m_fn_vClick("scouted-open", "market.scouted");
    _roRun.m_fn_vClick("scouted-promising", "market.scouted.i3");
    _roRun.m_fn_vClick("scouted-search", "market.search");
    _roRun.m_fn_vWaitForControl("scouted-searched", "market.table");
    _roRun.m_fn_vCheck("scouted-rows", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        std::vector<int> aiShown;
        for (int i = 0; i < fnInt(_roHarness, "MarketTest_Rows"); ++i)
            aiShown.push_back(fnInt(_roHarness, "MarketTest_Rider", {std::to_string(i)}));
        // The table's order need not be the order in which the reports were written, so both lists
        // are sorted before they are compared. The size of 2 also rejects a case where both came
        // out equally short.
        std::sort(aiShown.begin(), aiShown.end());
        std::vector<int> aiExpected = s_aiScouted;
        std::sort(aiExpected.begin(), aiExpected.end());
        return aiShown == aiExpected && aiShown.size() == 2 ? "" : "the scouted search shows " + std::to_string(aiShown.size()) + " riders";
    });
}

// The number of rows of a table.
int fnMRows(AppTestkit_CProgramHarness& _roRun, const char* _szTable)
{
    return fnInt(_roRun, "TeamTest_Rows", {_szTable});
}

// An offer to the free rider: refused above the team's means, then sent; followed to his
// decision, the signing news and the confirmed contract.
void fnAddFreeOffer(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    // Kept between steps, which run after this function returned: the number of search lists
    // before the offer, and the day that fnDaysUntil walks to.
    static int s_iLists = 0;
    static int s_iDay = 0;
    _roRun.m_fn_vDo("offer-open", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        // Counted before the form opens, so a refused offer can be shown to have added no row.
        s_iLists = fnMRows(_roHarness, "DYN_search_list");
        _roHarness.m_fn_iCallScript("MarketTest_OpenOffer", {std::to_string(_poRun->m_iFree)});
    });
    _roRun.m_fn_vWaitForControl("offer-form", "offer.send");
    _roRun.m_fn_vCheck("offer-fits", fnTeamNoOverflow());
    // Above the salary mass: refused with the reason, nothing written.
    _roRun.m_fn_vDo("offer-too-much", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        // The form's fields are given as salary, length, status and buy-out price. With means of
        // 50000.4 the salary becomes 50000 + 1000 = 51000; the added thousand keeps it above the
        // limit after the fraction is cut.
        const float fMeans = fnFloatCell(_roHarness, "DYN_team.finan_f_salary_mass", _poRun->m_iTeam);
        _roHarness.m_fn_iCallScript("MarketTest_OfferFill", {std::to_string(static_cast<long>(fMeans) + 1000), "2", "8", "0"});
    });
    _roRun.m_fn_vClick("offer-send-too-much", "offer.send");
    _roRun.m_fn_vCheck("offer-refused", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // The table is checked before the message: the refusal must come ahead of any write, and
        // the right words over a written row would still be wrong.
        if (fnMRows(_roHarness, "DYN_search_list") != s_iLists)
            return "a refused offer wrote a search list";
        return _roHarness.m_fn_strControlText("offer.message") == "The salary is above the team's means."
                   ? ""
                   : "the form says \"" + _roHarness.m_fn_strControlText("offer.message") + "\"";
    });
    _roRun.m_fn_vDo("offer-fill", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        const std::string strRider = std::to_string(_poRun->m_iFree);
        const int iWish = fnInt(_roHarness, "MarketTest_Wish", {strRider, "2"});
        const float fMeans = fnFloatCell(_roHarness, "DYN_team.finan_f_salary_mass", _poRun->m_iTeam);
        // Twice what he wishes, but at least 1000 and at most the team's means, since more would
        // be refused: a wish of 3000 gives 6000, one of 300 gives 1000, and with means of 5000 the
        // first becomes 5000.
        _poRun->m_fSalary = std::min(fMeans, std::max(1000.0f, static_cast<float>(iWish) * 2.0f));
        _poRun->m_iLength = std::clamp(fnInt(_roHarness, "MarketTest_Wish", {strRider, "0"}), 1, 3);
        int iStatus = fnInt(_roHarness, "MarketTest_Wish", {strRider, "1"});
        if (iStatus <= 0)
            iStatus = 8;
        _roHarness.m_fn_iCallScript("MarketTest_OfferFill", {std::to_string(static_cast<long>(_poRun->m_fSalary)),
                                                             std::to_string(_poRun->m_iLength), std::to_string(iStatus), "0"});
    });
    _roRun.m_fn_vClick("offer-send", "offer.send");
    _roRun.m_fn_vWaitForControl("offer-sent", "market.table");
    _roRun.m_fn_vCheck("offer-rows", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // Sending writes two rows: the offer, which has the newest key of its table, and the
        // search list it points to. The offer's key is kept for the steps of the following days.
        const int iOffer = fnInt(_roHarness, "MarketTest_LastKey", {"DYN_transfer_team_to_cyclist"});
        const int iList = fnCell(_roHarness, "DYN_transfer_team_to_cyclist.fkIDsearch_list", iOffer);
        const int iToday = fnInt(_roHarness, "TeamTest_Today");
        _poRun->m_iFreeOffer = iOffer;
        struct SCell { const char* m_szPath; int m_iKey; int m_iValue; };
        // The state of an offer just sent to a free rider: the list is active today and unsigned,
        // he is contacted tomorrow, his decision has no date, and no buy-out row is linked (0), as
        // he has no team to pay.
        const std::vector<SCell> aoCells = {
            {"DYN_search_list.fkIDteam", iList, _poRun->m_iTeam},
            {"DYN_search_list.gene_i_rider_type", iList, g_iMarketSprinter},
            {"DYN_search_list.gene_i_affiliation", iList, 3},
            {"DYN_search_list.gene_i_activation_date", iList, iToday},
            {"DYN_search_list.gene_i_signature_date", iList, g_iMarketNoDate},
            {"DYN_search_list.gene_i_renewal", iList, 0},
            {"DYN_search_list.fkIDcyclist_signed", iList, 0},
            {"DYN_search_list.gene_i_riders_counted", iList, 1},
            {"DYN_transfer_team_to_cyclist.gene_i_position", iOffer, 0},
            {"DYN_transfer_team_to_cyclist.fkIDcyclist", iOffer, _poRun->m_iFree},
            {"DYN_transfer_team_to_cyclist.gene_i_contact_date", iOffer, iToday + g_iMarketSecondsPerDay},
            {"DYN_transfer_team_to_cyclist.gene_i_decision_date", iOffer, g_iMarketNoDate},
            {"DYN_transfer_team_to_cyclist.fkIDtransfer_team_to_team", iOffer, 0},
            {"DYN_transfer_team_to_cyclist.gene_i_length", iOffer, _poRun->m_iLength}};
        for (const SCell& roCell : aoCells)
            if (fnCell(_roHarness, roCell.m_szPath, roCell.m_iKey) != roCell.m_iValue)
                return std::string(roCell.m_szPath) + " holds " + std::to_string(fnCell(_roHarness, roCell.m_szPath, roCell.m_iKey)) +
                       ", not " + std::to_string(roCell.m_iValue);
        const float fSalary = fnFloatCell(_roHarness, "DYN_transfer_team_to_cyclist.finan_f_salary", iOffer);
        return std::fabs(fSalary - _poRun->m_fSalary) < 0.5f ? "" : "the offer's salary is " + std::to_string(fSalary);
    });
    // The next day the offer reaches him: his decision day is set.
    _roRun.m_fn_vDo("contact-day", [](AppTestkit_CProgramHarness& _roHarness) { s_iDay = fnInt(_roHarness, "TeamTest_Today") + g_iMarketSecondsPerDay; });
    // The address of s_iDay is passed rather than its value: at queueing time it is still 0, and
    // the step just above sets it before the days are turned.
    fnDaysUntil(_roRun, "to-contact", &s_iDay, 3);
    _roRun.m_fn_vCheck("decision-date", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // The no-date value would pass as a late date, so it is ruled out first. The bound is a
        // day before today, hence a decision set for today itself is accepted.
        const int iDecision = fnCell(_roHarness, "DYN_transfer_team_to_cyclist.gene_i_decision_date", _poRun->m_iFreeOffer);
        return iDecision != g_iMarketNoDate && iDecision > fnInt(_roHarness, "TeamTest_Today") - g_iMarketSecondsPerDay
                   ? ""
                   : "no decision date after the contact";
    });
    // His decision brought forward to tomorrow: the days between hold other races' stages.
    _roRun.m_fn_vDo("decision-tomorrow", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        s_iDay = fnInt(_roHarness, "TeamTest_Today") + g_iMarketSecondsPerDay;
        // The same number is written as his decision day and used as the day to walk to, so the
        // walk ends when the decision falls due.
        fnMSet(_roHarness, "DYN_transfer_team_to_cyclist.gene_i_decision_date", _poRun->m_iFreeOffer, s_iDay);
    });
    fnDaysUntil(_roRun, "to-decision", &s_iDay, 3);
    _roRun.m_fn_vCheck("signing-news", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strOffer = std::to_string(_poRun->m_iFreeOffer);
        // Either of two news kinds counts as the signing, as long as it carries this offer's key.
        return fnInt(_roHarness, "MarketTest_NewsFor", {"987", strOffer}) > 0 || fnInt(_roHarness, "MarketTest_NewsFor", {"1133", strOffer}) > 0
                   ? ""
                   : "no signing news for the offer";
    });
    fnMarketPage(_roRun, "negotiations", g_szPageNegotiations, "nego.confirm.0");
    _roRun.m_fn_vClick("confirm", "nego.confirm.0");
    _roRun.m_fn_vCheck("contract", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strRider = std::to_string(_poRun->m_iFree);
        const int iContract = fnInt(_roHarness, "MarketTest_Contract", {strRider, std::to_string(_poRun->m_iTeam)});
        if (iContract <= 0)
            return "no contract with the team";
        const float fSalary = fnFloatCell(_roHarness, "DYN_contract_cyclist.finan_f_salary", iContract);
        if (std::fabs(fSalary - _poRun->m_fSalary) > 0.5f)
            return "the contract's salary is " + std::to_string(fSalary);
        const std::time_t iEnd = fnCell(_roHarness, "DYN_contract_cyclist.gene_i_date_end", iContract);
        const std::time_t iToday = fnInt(_roHarness, "TeamTest_Today");
        std::tm oEnd{};
        std::tm oToday{};
        // Both dates are split in UTC, so the machine's time zone cannot move the end to the day
        // before.
        gmtime_r(&iEnd, &oEnd);
        gmtime_r(&iToday, &oToday);
        // Months count from 0 in tm, so 10 is November: the contract has to end on 1 November, the
        // offered number of years after the current year. A length of 2 agreed in year Y gives 1
        // November of Y + 2. Both tm_year values count from 1900, so they compare directly.
        if (oEnd.tm_mon != 10 || oEnd.tm_mday != 1 || oEnd.tm_year != oToday.tm_year + _poRun->m_iLength)
            return "the contract ends " + std::to_string(oEnd.tm_mday) + "/" + std::to_string(oEnd.tm_mon + 1) + "/" +
                   std::to_string(oEnd.tm_year + 1900);
        const int iNext = fnInt(_roHarness, "TeamTest_Key", {"DYN_next_year", "fkIDcyclist", strRider, "0"});
        return fnCell(_roHarness, "DYN_next_year.fkIDteam", iNext) == _poRun->m_iTeam ? "" : "his next season's record names another team";
    });
}

// A rider who signs elsewhere while the form is open: sending closes the form with a message,
// nothing written.
void fnAddSignedElsewhere(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    static int s_iRider = 0;
    static int s_iLists = 0;
    fnMarketPage(_roRun, "elsewhere-market", g_szPageMarket, "market.table");
    _roRun.m_fn_vDo("elsewhere-open", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("MarketTest_Search", {"0", "0", "1"});
        s_iRider = fnInt(_roHarness, "MarketTest_Rider", {"0"});
        s_iLists = fnMRows(_roHarness, "DYN_search_list");
        // The order matters: the form is opened while he is still free and his team changes
        // afterwards, so the form has to notice the change when the offer is sent.
        _roHarness.m_fn_iCallScript("MarketTest_OpenOffer", {std::to_string(s_iRider)});
        // Another team signs him meanwhile.
        const int iOther = _poRun->m_iTeam == 1 ? 2 : 1;
        fnMSet(_roHarness, "DYN_cyclist.fkIDteam", s_iRider, iOther);
        _roHarness.m_fn_iCallScript("MarketTest_OfferFill", {"1000", "1", "8", "0"});
    });
    _roRun.m_fn_vClick("elsewhere-send", "offer.send");
    _roRun.m_fn_vWaitForControl("elsewhere-message", "team.message.ok");
    _roRun.m_fn_vCheck("elsewhere-nothing-written", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_roHarness.m_fn_poFindControl("offer.send") != nullptr)
            return "the form is still open";
        return fnMRows(_roHarness, "DYN_search_list") == s_iLists ? "" : "an offer was written for a rider who signed elsewhere";
    });
    _roRun.m_fn_vClick("elsewhere-ok", "team.message.ok");
    // The last argument, false, turns the wait round: it ends when the control is no longer there.
    _roRun.m_fn_vWaitForControl("elsewhere-closed", "team.message.ok", false);
}

// An offer to a rider under contract as the form opens: the buy-out field holds the price his
// team asks, which the form shows beside it; a price within the transfer budget and a salary
// within the team's means are sent as the form stands, the buy-out row carrying that price.
void fnAddBuyOutAsShown(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    static int s_iRider = 0;
    static int s_iPrice = 0;
    fnMarketPage(_roRun, "market-priced", g_szPageMarket, "market.table");
    _roRun.m_fn_vDo("search-priced", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("MarketTest_Search", {"0", "0", "2"});
        const float fTransfer = fnFloatCell(_roHarness, "DYN_team.finan_f_to_buy_cyclists", _poRun->m_iTeam);
        const float fMeans = fnFloatCell(_roHarness, "DYN_team.finan_f_salary_mass", _poRun->m_iTeam);
        const int iRows = fnInt(_roHarness, "MarketTest_Rows");
        for (int i = 0; i < iRows && s_iRider == 0; ++i)
        {
            const std::string strRider = std::to_string(fnInt(_roHarness, "MarketTest_Rider", {std::to_string(i)}));
            const int iPrice = fnInt(_roHarness, "MarketTest_Wish", {strRider, "5"});
            const int iSalary = fnInt(_roHarness, "MarketTest_Wish", {strRider, "2"});
            // Price and salary must both be above 0 and fit the team's limits with 1 to spare, as
            // the form's figure may differ from the rule's by that much: a price of 50000 needs a
            // budget of 50001. Riders whose transfer is already concluded are passed over.
            if (iPrice > 0 && static_cast<float>(iPrice + 1) <= fTransfer && iSalary > 0 && static_cast<float>(iSalary + 1) <= fMeans &&
                fnInt(_roHarness, "MarketTest_Concluded", {strRider}) == 0)
            {
                s_iRider = std::stoi(strRider);
                s_iPrice = iPrice;
            }
        }
        _roHarness.m_fn_iCallScript("MarketTest_OpenOffer", {std::to_string(s_iRider)});
    });
    _roRun.m_fn_vWaitForControl("priced-form", "offer.send");
    _roRun.m_fn_vCheck("priced-shown", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (s_iRider <= 0)
            return "no rider under contract asks a buy-out within the team's transfer budget";
        const std::string strField = _roHarness.m_fn_strControlText("offer.buy_out");
        // The field must be digits alone before it is read as a number: std::stol would throw on
        // an empty or lettered text. The order of the tests in this condition protects the call.
        if (strField.empty() || strField.find_first_not_of("0123456789") != std::string::npos ||
            std::abs(std::stol(strField) - s_iPrice) > 1)
            return "the buy-out field shows \"" + strField + "\" for a price of " + std::to_string(s_iPrice);
        // The price beside the field is compared with the field's own number put into words by the
        // scripts, so both must show the same amount, even where it is 1 off the rule's price.
        const std::string strShown = _roHarness.m_fn_strControlText("offer.buy_out.asked");
        return strShown == _roHarness.m_fn_strCallScript("MarketTest_Money", {strField}) ? ""
                                                                                         : "the price asked reads \"" + strShown + "\"";
    });
    // The salary the form starts at is a month's pay, of the size of what his contract pays him a
    // month (the rules pay the contracts' salaries every month), never a year's.
    _roRun.m_fn_vCheck("priced-monthly-salary", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strField = _roHarness.m_fn_strControlText("offer.salary");
        if (strField.empty() || strField.find_first_not_of("0123456789") != std::string::npos)
            return "the salary field shows \"" + strField + "\"";
        const float fOffered = std::stof(strField);
        const int iContract = fnCell(_roHarness, "DYN_cyclist.fkIDcontract_cyclist", s_iRider);
        const float fMonthly = fnFloatCell(_roHarness, "DYN_contract_cyclist.finan_f_salary", iContract);
        if (fMonthly <= 0.0f)
            return "the rider's contract pays nothing";
        // Half to twice his present pay is accepted: for 10000 a month the form may start between
        // 5000 and 20000, so twelve months' pay, 120000, falls outside. The fixed upper limit
        // applies on top of that.
        return fOffered >= fMonthly / 2.0f && fOffered <= fMonthly * 2.0f && fOffered <= g_fMarketHighestMonthlyWish
                   ? ""
                   : "the form starts at " + strField + " a month for a rider paid " + std::to_string(fMonthly) + " a month";
    });
    _roRun.m_fn_vClick("priced-send", "offer.send");
    _roRun.m_fn_vCheck("priced-sent", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iOffer = fnInt(_roHarness, "MarketTest_LastKey", {"DYN_transfer_team_to_cyclist"});
        // The newest offer could be one from an earlier step if this one was not written, so its
        // rider is checked. The form's message then helps to tell why.
        if (iOffer <= 0 || fnCell(_roHarness, "DYN_transfer_team_to_cyclist.fkIDcyclist", iOffer) != s_iRider)
            return "the offer was not sent: \"" + _roHarness.m_fn_strControlText("offer.message") + "\"";
        // The buy-out is a row of its own, linked from the offer. Its key must be above 0, since 0
        // stands for no buy-out, as in the free rider's offer.
        const int iBuy = fnCell(_roHarness, "DYN_transfer_team_to_cyclist.fkIDtransfer_team_to_team", iOffer);
        const float fAmount = fnFloatCell(_roHarness, "DYN_transfer_team_to_team.finan_f_amount", iBuy);
        return iBuy > 0 && std::fabs(fAmount - static_cast<float>(s_iPrice)) <= 1.0f
                   ? ""
                   : "the buy-out row holds " + std::to_string(fAmount) + " for a price of " + std::to_string(s_iPrice);
    });
}

// An offer to a rider under contract: the buy-out row with its amount; the seller's price asked
// back and accepted ends with the rider's contact the day after the final answer.
void fnAddBuyOut(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    static int s_iDay = 0;
    fnMarketPage(_roRun, "market-contract", g_szPageMarket, "market.table");
    _roRun.m_fn_vDo("search-contract", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("MarketTest_Search", {"0", "0", "2"});
        // The first rider of another team with a record for next season.
        const int iRows = fnInt(_roHarness, "MarketTest_Rows");
        // Walks the rows from the bottom, unlike the priced offer above, which starts at the top.
        // The loop stops as soon as m_iBought is set; if no rider fits, it stays 0.
        for (int i = iRows - 1; i >= 0 && _poRun->m_iBought == 0; --i)
        {
            const int iRider = fnInt(_roHarness, "MarketTest_Rider", {std::to_string(i)});
            // He needs one single record for next season and no transfer already concluded, so
            // that nothing else has settled where he rides next.
            if (fnInt(_roHarness, "TeamTest_Count", {"DYN_next_year", "fkIDcyclist", std::to_string(iRider)}) == 1 &&
                fnInt(_roHarness, "MarketTest_Concluded", {std::to_string(iRider)}) == 0)
                _poRun->m_iBought = iRider;
        }
        _roHarness.m_fn_iCallScript("MarketTest_OpenOffer", {std::to_string(_poRun->m_iBought)});
    });
    _roRun.m_fn_vWaitForControl("buy-form", "offer.buy_out");
    _roRun.m_fn_vDo("buy-fill", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        const std::string strRider = std::to_string(_poRun->m_iBought);
        const float fMeans = fnFloatCell(_roHarness, "DYN_team.finan_f_salary_mass", _poRun->m_iTeam);
        const float fTransfer = fnFloatCell(_roHarness, "DYN_team.finan_f_to_buy_cyclists", _poRun->m_iTeam);
        // Half of the salary mass and a quarter of the transfer budget, so neither amount goes
        // beyond the team's limits. The casts drop the fractions, as the fields are given whole
        // numbers.
        _roHarness.m_fn_iCallScript("MarketTest_OfferFill", {std::to_string(static_cast<long>(fMeans / 2.0f)), "2", "8",
                                                             std::to_string(static_cast<long>(fTransfer / 4.0f))});
    });
    _roRun.m_fn_vClick("buy-send", "offer.send");
    _roRun.m_fn_vCheck("buy-row", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iOffer = fnInt(_roHarness, "MarketTest_LastKey", {"DYN_transfer_team_to_cyclist"});
        const int iBuy = fnCell(_roHarness, "DYN_transfer_team_to_cyclist.fkIDtransfer_team_to_team", iOffer);
        _poRun->m_iBoughtOffer = iOffer;
        _poRun->m_iBuyOut = iBuy;
        if (fnCell(_roHarness, "DYN_transfer_team_to_cyclist.fkIDcyclist", iOffer) != _poRun->m_iBought || iBuy <= 0)
            return "no buy-out row for the rider";
        const float fTransfer = fnFloatCell(_roHarness, "DYN_team.finan_f_to_buy_cyclists", _poRun->m_iTeam);
        // The amount is worked out again from the budget with the same cut, so the check relies on
        // the budget being untouched by the sending: a budget of 1000002 is typed as 250000.
        if (std::fabs(fnFloatCell(_roHarness, "DYN_transfer_team_to_team.finan_f_amount", iBuy) - static_cast<float>(static_cast<long>(fTransfer / 4.0f))) > 1.0f)
            return "the buy-out's amount is not the one typed";
        const int iToday = fnInt(_roHarness, "TeamTest_Today");
        // The seller is asked first: his row goes out tomorrow and points back to the offer, while
        // the rider's contact has no date yet. For a free rider the contact date was tomorrow at
        // once.
        if (fnCell(_roHarness, "DYN_transfer_team_to_team.gene_i_send_date", iBuy) != iToday + g_iMarketSecondsPerDay ||
            fnCell(_roHarness, "DYN_transfer_team_to_team.fkIDtransfer_team_to_cyclist", iBuy) != iOffer ||
            fnCell(_roHarness, "DYN_transfer_team_to_cyclist.gene_i_contact_date", iOffer) != g_iMarketNoDate)
            return "the buy-out's dates are not as activated";
        return "";
    });
    _roRun.m_fn_vDo("send-day", [](AppTestkit_CProgramHarness& _roHarness) { s_iDay = fnInt(_roHarness, "TeamTest_Today") + g_iMarketSecondsPerDay; });
    fnDaysUntil(_roRun, "to-send", &s_iDay, 3);
    _roRun.m_fn_vCheck("temporary-date", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iTemporary = fnCell(_roHarness, "DYN_transfer_team_to_team.gene_i_temporary_answer_date", _poRun->m_iBuyOut);
        // After the send day the seller's first answer needs a real date still to come; the
        // no-date value is ruled out first because it is also greater than today.
        return iTemporary != g_iMarketNoDate && iTemporary > fnInt(_roHarness, "TeamTest_Today") ? "" : "the seller gives no answer date";
    });
    // The seller asks a price back (as his temporary answer writes it), the final answer in two
    // days; the player accepts it on the negotiations' page.
    _roRun.m_fn_vDo("price-asked", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        const std::string strBuy = std::to_string(_poRun->m_iBuyOut);
        const float fAmount = fnFloatCell(_roHarness, "DYN_transfer_team_to_team.finan_f_amount", _poRun->m_iBuyOut);
        // A price one tenth above the offered one, cut to a whole number: 40000 becomes 44000.
        _roHarness.m_fn_iCallScript("MarketTest_SetFloat", {"DYN_transfer_team_to_team.finan_f_asked_price", strBuy,
                                                            std::to_string(static_cast<long>(fAmount * 1.1f))});
        // Both answer dates are set to the same day and the send date is cleared, so these three
        // cells hold one pending day, two days from now. m_iFinal keeps it as the reference for
        // the rider's contact.
        _poRun->m_iFinal = fnInt(_roHarness, "TeamTest_Today") + 2 * g_iMarketSecondsPerDay;
        fnMSet(_roHarness, "DYN_transfer_team_to_team.gene_i_final_answer_date", _poRun->m_iBuyOut, _poRun->m_iFinal);
        fnMSet(_roHarness, "DYN_transfer_team_to_team.gene_i_temporary_answer_date", _poRun->m_iBuyOut, _poRun->m_iFinal);
        fnMSet(_roHarness, "DYN_transfer_team_to_team.gene_i_send_date", _poRun->m_iBuyOut, g_iMarketNoDate);
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageNegotiations});
    });
    _roRun.m_fn_vWaitForControl("price-shown", "nego.accept.0");
    _roRun.m_fn_vCheck("price-fits", fnTeamNoOverflow());
    _roRun.m_fn_vClick("price-accept", "nego.accept.0");
    _roRun.m_fn_vCheck("price-accepted", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnCell(_roHarness, "DYN_transfer_team_to_team.gene_i_accepted", _poRun->m_iBuyOut) == 1 ? "" : "the answer is not written";
    });
    _roRun.m_fn_vDo("final-day", [_poRun](AppTestkit_CProgramHarness&) { s_iDay = _poRun->m_iFinal; });
    fnDaysUntil(_roRun, "to-final", &s_iDay, 5);
    _roRun.m_fn_vCheck("contact-after-final", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iContact = fnCell(_roHarness, "DYN_transfer_team_to_cyclist.gene_i_contact_date", _poRun->m_iBoughtOffer);
        // The message turns the seconds into days: a contact 172800 seconds after the final answer
        // reads as 2 days, where 1 is right.
        return iContact == _poRun->m_iFinal + g_iMarketSecondsPerDay
                   ? ""
                   : "the rider's contact is " + std::to_string((iContact - _poRun->m_iFinal) / g_iMarketSecondsPerDay) + " days after the final answer";
    });
}

// Another team's buy-out offer for one of the player's riders (as the rules' send step leaves
// it, awaiting his answer): a price asked back is written into its row for the buyer's next
// day. Two riders' requests: one refused, the other answered "no new contract" (which marks
// him); each answer is the rider's word in a news and takes his request off the list.
void fnAddSellerAndRequest(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    static int s_iBuy = 0;
    static int s_iRider = 0;
    static int s_iRefused = 0;
    _roRun.m_fn_vDo("seller-offer", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        // Indexes 1 and 2 give the second and third rider found in the team; index 0 is what
        // fnAddFire asks for later, so the marks left here are meant for other riders.
        s_iRider = fnInt(_roHarness, "TeamTest_Key", {"DYN_cyclist", "fkIDteam", std::to_string(_poRun->m_iTeam), "1"});
        // Stands for the buyer's side: rider, buying team and amount are given, and the key of the
        // buy-out row comes back for the checks.
        s_iBuy = fnInt(_roHarness, "MarketTest_BuyerOffer", {std::to_string(s_iRider), std::to_string(_poRun->m_iTeam == 1 ? 2 : 1), "500000"});
        s_iRefused = fnInt(_roHarness, "TeamTest_Key", {"DYN_cyclist", "fkIDteam", std::to_string(_poRun->m_iTeam), "2"});
        fnInt(_roHarness, "MarketTest_Request", {std::to_string(s_iRefused)});
        fnInt(_roHarness, "MarketTest_Request", {std::to_string(s_iRider)});
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageNegotiations});
    });
    _roRun.m_fn_vWaitForControl("seller-shown", "nego.sell.ask.0");
    _roRun.m_fn_vCheck("seller-fits", fnTeamNoOverflow());
    _roRun.m_fn_vClick("seller-price-field", "nego.price");
    _roRun.m_fn_vType("seller-price", "700000");
    _roRun.m_fn_vClick("seller-ask", "nego.sell.ask.0");
    _roRun.m_fn_vCheck("seller-asked", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // Asking a price must not count as selling: the price is stored, the accepted mark stays 0
        // and the row goes back to the buyer tomorrow.
        if (std::fabs(fnFloatCell(_roHarness, "DYN_transfer_team_to_team.finan_f_asked_price", s_iBuy) - 700000.0f) > 1.0f)
            return "the price asked back is " + std::to_string(fnFloatCell(_roHarness, "DYN_transfer_team_to_team.finan_f_asked_price", s_iBuy));
        if (fnCell(_roHarness, "DYN_transfer_team_to_team.gene_i_accepted", s_iBuy) != 0)
            return "the sale is marked agreed";
        return fnCell(_roHarness, "DYN_transfer_team_to_team.gene_i_send_date", s_iBuy) == fnInt(_roHarness, "TeamTest_Today") + g_iMarketSecondsPerDay
                   ? ""
                   : "the buyer does not answer tomorrow";
    });
    fnMarketPage(_roRun, "requests", g_szPageContracts, "contracts.no_new.0");
    _roRun.m_fn_vCheck("requests-listed", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnInt(_roHarness, "MarketTest_RequestRider", {"0"}) == s_iRefused &&
                       fnInt(_roHarness, "MarketTest_RequestRider", {"1"}) == s_iRider
                   ? ""
                   : "the requests list riders " + std::to_string(fnInt(_roHarness, "MarketTest_RequestRider", {"0"})) + " and " +
                         std::to_string(fnInt(_roHarness, "MarketTest_RequestRider", {"1"})) + ", not " + std::to_string(s_iRefused) +
                         " and " + std::to_string(s_iRider);
    });
    _roRun.m_fn_vClick("request-refuse", "contracts.refuse.0");
    _roRun.m_fn_vCheck("request-refused", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strRider = std::to_string(s_iRefused);
        // His word may be one of two news kinds, so the counts are added: 1 + 0 and 0 + 1 pass,
        // while no news or two news fail.
        if (fnInt(_roHarness, "MarketTest_NewsAbout", {"984", strRider}) + fnInt(_roHarness, "MarketTest_NewsAbout", {"985", strRider}) != 1)
            return "the refused rider's word is not in one news";
        if (fnInt(_roHarness, "MarketTest_RequestRider", {"0"}) != s_iRider || fnInt(_roHarness, "MarketTest_RequestRider", {"1"}) != 0)
            return "the refused request is still listed";
        return fnCell(_roHarness, "DYN_cyclist.gene_i_no_new_contract", s_iRefused) == 0 ? "" : "a refusal marked the rider";
    });
    _roRun.m_fn_vClick("request-no-new", "contracts.no_new.0");
    _roRun.m_fn_vCheck("request-answered", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (fnCell(_roHarness, "DYN_cyclist.gene_i_no_new_contract", s_iRider) != 1)
            return "the rider is not marked for no new contract";
        if (fnInt(_roHarness, "MarketTest_NewsAbout", {"986", std::to_string(s_iRider)}) != 1)
            return "no news tells the rider's word";
        return _roHarness.m_fn_poFindControl("contracts.requests.none") != nullptr ? "" : "an answered request is still listed";
    });
    // Asked again 25 days later, the rider's request is listed again.
    _roRun.m_fn_vDo("request-again", [](AppTestkit_CProgramHarness& _roHarness) {
        const int iRow = fnInt(_roHarness, "TeamTest_Key", {"DYN_contract_request", "fkIDcyclist", std::to_string(s_iRefused), "0"});
        // The answered request's row is dated 25 days ahead instead of a second row being added,
        // which spares the walk those days. The page is expected to tell from that date that the
        // request is a new one.
        fnMSet(_roHarness, "DYN_contract_request.gene_i_last_request_date", iRow, fnInt(_roHarness, "TeamTest_Today") + 25 * g_iMarketSecondsPerDay);
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageContracts});
    });
    _roRun.m_fn_vWaitForControl("request-again-shown", "contracts.refuse.0");
    _roRun.m_fn_vCheck("request-again-listed", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnInt(_roHarness, "MarketTest_RequestRider", {"0"}) == s_iRefused ? "" : "a new request is not listed";
    });
}

// A rider fired with a compensation: he goes to the free riders, his contract goes, the team
// pays.
void fnAddFire(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    fnMarketPage(_roRun, "contracts", g_szPageContracts, "contracts.table");
    _roRun.m_fn_vDo("fire-choose", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        _poRun->m_iFired = fnInt(_roHarness, "TeamTest_Key", {"DYN_cyclist", "fkIDteam", std::to_string(_poRun->m_iTeam), "0"});
        _poRun->m_fPurchases = fnFloatCell(_roHarness, "DYN_team.finan_f_transfer_purchases_month", _poRun->m_iTeam);
        _roHarness.m_fn_iCallScript("MarketTest_ContractsSelect", {std::to_string(_poRun->m_iFired)});
        // A negative compensation would pay the team for firing a rider; the form has to stop it
        // before its question is asked.
        _roHarness.m_fn_iCallScript("MarketTest_Compensation", {"-5"});
    });
    _roRun.m_fn_vClick("fire-negative", "contracts.fire");
    _roRun.m_fn_vCheck("fire-refused", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_roHarness.m_fn_poFindControl("contracts.confirm.yes") != nullptr)
            return "a negative compensation is asked to be confirmed";
        return fnCell(_roHarness, "DYN_cyclist.fkIDteam", _poRun->m_iFired) == _poRun->m_iTeam ? "" : "the rider left";
    });
    _roRun.m_fn_vDo("fire-amount", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_iCallScript("MarketTest_Compensation", {"25000"}); });
    _roRun.m_fn_vClick("fire", "contracts.fire");
    _roRun.m_fn_vWaitForControl("fire-asked", "contracts.confirm.yes");
    _roRun.m_fn_vCheck("fire-asked-fits", fnTeamNoOverflow());
    _roRun.m_fn_vClick("fire-yes", "contracts.confirm.yes");
    _roRun.m_fn_vCheck("fired", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // Firing changes three places, checked one after the other: the rider's team, his contract
        // with the old team and the team's account.
        if (fnCell(_roHarness, "DYN_cyclist.fkIDteam", _poRun->m_iFired) != g_iMarketFreeTeam)
            return "the fired rider is in team " + std::to_string(fnCell(_roHarness, "DYN_cyclist.fkIDteam", _poRun->m_iFired));
        if (fnInt(_roHarness, "MarketTest_Contract", {std::to_string(_poRun->m_iFired), std::to_string(_poRun->m_iTeam)}) != 0)
            return "his contract is still there";
        const float fPurchases = fnFloatCell(_roHarness, "DYN_team.finan_f_transfer_purchases_month", _poRun->m_iTeam);
        // Payments lower the column, so the old value minus the new one gives what was paid: from
        // -10000 to -35000 is 25000.
        return std::fabs(_poRun->m_fPurchases - fPurchases - 25000.0f) < 1.0f
                   ? ""
                   : "column 58 moved by " + std::to_string(_poRun->m_fPurchases - fPurchases);
    });
}

// The accounts: the funds shown are the team's.
void fnAddFinances(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    fnMarketPage(_roRun, "finances", g_szPageFinances, "finances.chart");
    _roRun.m_fn_vCheck("funds", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strTeam = std::to_string(_poRun->m_iTeam);
        const std::vector<std::pair<std::string, std::string>> aoExpected = {
            {"finances.funds.month.month", "DYN_team.finan_f_funds_month_start"},
            {"finances.funds.season.season", "DYN_team.finan_f_funds_season_start"}};
        for (const auto& [strControl, strPath] : aoExpected)
        {
            const std::string strText = _roHarness.m_fn_strCallScript("MarketTest_MoneyOf", {strPath, strTeam});
            if (_roHarness.m_fn_strControlText(strControl) != strText)
                return strControl + " reads " + _roHarness.m_fn_strControlText(strControl) + " for " + strText;
        }
        return "";
    });
}

// A secondary sponsor asked: after the next day he agreed (2) or refused (3); an agreed one
// signed takes one of the team's sponsor places.
void fnAddSponsor(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    static int s_iDay = 0;
    fnMarketPage(_roRun, "sponsors", g_szPageSponsors, "sponsors.next");
    // The career's teams may have taken every sponsor: the first is made free again.
    _roRun.m_fn_vDo("sponsor-free", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        // Freeing the sponsor changes the table behind a page that is already open, so the page is
        // shown again before its lines are read.
        _poRun->m_iSponsor = fnInt(_roHarness, "MarketTest_FreeSponsor");
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageSponsors});
    });
    _roRun.m_fn_vWaitForControl("sponsor-listed", "sponsors.ask.0");
    _roRun.m_fn_vCheck("sponsor-listed-fits", fnTeamNoOverflow());
    _roRun.m_fn_vDo("sponsor-ask", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        // The freed sponsor may stand on any of the eight lines, so the lines are searched for his
        // key and the button with the same number is pressed. If none matches, nothing is pressed
        // and the next check finds no request row.
        for (int i = 0; i < 8; ++i)
            if (fnInt(_roHarness, "MarketTest_SponsorLine", {std::to_string(i)}) == _poRun->m_iSponsor)
                _roHarness.m_fn_iCallScript("MarketTest_Press", {"sponsors.ask." + std::to_string(i)});
    });
    _roRun.m_fn_vCheck("sponsor-queued", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_poRun->m_iSponsor <= 0)
            return "no free sponsor to ask";
        return fnInt(_roHarness, "TeamTest_Count", {"DYN_secondary_sponsor_negociation", "fkIDsecondary_sponsor", std::to_string(_poRun->m_iSponsor)}) == 1
                   ? ""
                   : "no request row";
    });
    _roRun.m_fn_vDo("sponsor-day", [](AppTestkit_CProgramHarness& _roHarness) { s_iDay = fnInt(_roHarness, "TeamTest_Today") + g_iMarketSecondsPerDay; });
    fnDaysUntil(_roRun, "to-sponsor", &s_iDay, 3);
    _roRun.m_fn_vCheck("sponsor-answered", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // Agreed: state 2 for the team. Refused: state 3 and the team on his refused list (a
        // computer team may sign him the same day, its turn coming after the requests').
        const int iState = fnCell(_roHarness, "DYN_secondary_sponsor.fkIDsecondary_sponsor_state", _poRun->m_iSponsor);
        const int iHolder = fnCell(_roHarness, "DYN_secondary_sponsor.fkIDteam", _poRun->m_iSponsor);
        const bool bRefused = fnInt(_roHarness, "MarketTest_Refused", {std::to_string(_poRun->m_iSponsor), std::to_string(_poRun->m_iTeam)}) != 0;
        // The answer is the rules' to give, so either passes, but the tables have to agree with
        // it: state 2 needs the player's team as holder and no refusal on record; otherwise the
        // refusal must be recorded, with state 3, or state 5 under another team.
        if (iState == 2)
            return iHolder == _poRun->m_iTeam && !bRefused ? "" : "an agreed sponsor holds another team";
        if (!bRefused)
            return "the sponsor's state is " + std::to_string(iState) + " and he did not refuse the team";
        return iState == 3 || (iState == 5 && iHolder != _poRun->m_iTeam) ? "" : "a refusing sponsor is in state " + std::to_string(iState);
    });
    // Signing an agreed one (the first agreed line, when the sponsor agreed).
    fnMarketPage(_roRun, "sponsors-again", g_szPageSponsors, "sponsors.next");
    _roRun.m_fn_vDo("sponsor-sign", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        // Signs just when he agreed and the page offers the button, so a refusal leaves this step
        // without effect.
        if (fnCell(_roHarness, "DYN_secondary_sponsor.fkIDsecondary_sponsor_state", _poRun->m_iSponsor) == 2 &&
            _roHarness.m_fn_poFindControl("sponsors.sign.0") != nullptr)
            _roHarness.m_fn_iCallScript("MarketTest_Press", {"sponsors.sign.0"});
    });
    _roRun.m_fn_vCheck("sponsor-signed", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (fnInt(_roHarness, "MarketTest_Refused", {std::to_string(_poRun->m_iSponsor), std::to_string(_poRun->m_iTeam)}) != 0)
            return "";
        const int iState = fnCell(_roHarness, "DYN_secondary_sponsor.fkIDsecondary_sponsor_state", _poRun->m_iSponsor);
        // He may have taken whichever of the three places was open, so one match is enough; the
        // state in the message helps when there is none.
        for (const char* szSlot : {"DYN_team.fkIDsecondary_sponsor_1", "DYN_team.fkIDsecondary_sponsor_2", "DYN_team.fkIDsecondary_sponsor_3"})
            if (fnCell(_roHarness, szSlot, _poRun->m_iTeam) == _poRun->m_iSponsor)
                return "";
        return "the signed sponsor is in none of the team's places (state " + std::to_string(iState) + ")";
    });
}

// The main sponsor's next objectives at the level he proposes: the list of that level and the
// team's division (the one naming the team when one does) replaces the objectives, all open,
// the confidence back to 67 and its points forgotten.
void fnAddSponsorObjectives(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    _roRun.m_fn_vDo("objectives-level", [](AppTestkit_CProgramHarness& _roHarness) {
        // The level is written before the page is shown, so the button on it installs objectives
        // of level 2, the level the check asks about.
        _roHarness.m_fn_iCallScript("MarketTest_SetManagerInt", {"gene_i_proposed_objective_level", "2"});
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageSponsors});
    });
    _roRun.m_fn_vWaitForControl("objectives-shown", "sponsors.next");
    _roRun.m_fn_vClick("objectives-next", "sponsors.next");
    _roRun.m_fn_vCheck("objectives-installed", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strDivision = std::to_string(fnCell(_roHarness, "DYN_team.fkIDdivision", _poRun->m_iTeam));
        const int iList = fnInt(_roHarness, "MarketTest_InstalledList", {"2", strDivision, std::to_string(_poRun->m_iTeam)});
        // The answer has three meanings: above 0 the installed objectives match a list, 0 they
        // match none of this level and division, below 0 a list made for this team was passed
        // over.
        if (iList == 0)
            return "the objectives are no list of level 2 and division " + strDivision;
        if (iList < 0)
            return "a list names the team, and another was installed";
        // The script gives the float times 100 as an integer, so 67 arrives as 6700 and can be
        // compared exactly.
        if (fnInt(_roHarness, "MarketTest_ManagerFloat100", {"gene_f_sponsor_confidence"}) != 6700)
            return "the confidence is not 67";
        return fnMRows(_roHarness, "DYN_sponsor_points") == 0 ? "" : "the confidence's points are kept";
    });
    // The objectives' page lists them, each in words with its race, and is no copy of the
    // sponsors' page.
    fnMarketPage(_roRun, "objectives-page", g_szPageObjectives, "objectives.title");
    _roRun.m_fn_vCheck("objectives-listed", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_roHarness.m_fn_poFindControl("sponsors.next") != nullptr)
            return "the objectives' page shows the sponsors' page";
        const int iRows = fnMRows(_roHarness, "DYN_sponsor_objective");
        if (iRows == 0)
            return "the new list holds no objective";
        for (int i = 0; i < std::min(iRows, 8); ++i)
        {
            const std::string strLine = _roHarness.m_fn_strControlText("objectives.line." + std::to_string(i));
            const std::string strRace = _roHarness.m_fn_strCallScript("MarketTest_ObjectiveRace", {std::to_string(i)});
            // What follows the last ": " must be the race's name, or "-" when the objective has
            // none; searching from the end lets the objective's own words hold a colon. A "[" in
            // the line is refused. The test for a missing separator stands before substr, which
            // needs a found position.
            if (strLine.empty() || strLine.find('[') != std::string::npos || strLine.rfind(": ") == std::string::npos ||
                strLine.substr(strLine.rfind(": ") + 2) != (strRace.empty() ? "-" : strRace) ||
                _roHarness.m_fn_strControlText("objectives.state." + std::to_string(i)).empty())
                return "objective " + std::to_string(i) + " reads \"" + strLine + "\" for the race \"" + strRace + "\"";
        }
        return "";
    });
    // Goes back to the sponsors' page, because fnAddYoungPack begins by clicking a button on it.
    fnMarketPage(_roRun, "sponsors-after-objectives", g_szPageSponsors, "sponsors.young");
}

// A pack of level 2 offered to the first young rider without a team: he signs (the team pays
// 15,000 in its riders' accounts) or turns it down (a news of the rules says so), and the page
// says which.
void fnAddYoungPack(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    static int s_iRider = 0;
    static float s_fMonth = 0.0f;
    static float s_fSeason = 0.0f;
    _roRun.m_fn_vClick("young-open", "sponsors.young");
    _roRun.m_fn_vWaitForControl("young-shown", "sponsors.young.table");
    _roRun.m_fn_vCheck("young-fits", fnTeamNoOverflow());
    _roRun.m_fn_vDo("young-select", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        s_iRider = fnInt(_roHarness, "MarketTest_YoungSelect", {"0"});
        s_fMonth = fnFloatCell(_roHarness, "DYN_team.finan_f_rider_wages_month", _poRun->m_iTeam);
        s_fSeason = fnFloatCell(_roHarness, "DYN_team.finan_f_rider_wages_season", _poRun->m_iTeam);
    });
    _roRun.m_fn_vClick("young-pack-open", "sponsors.pack");
    // Entries of the list count from 0, so i1 is the pack of level 2 that the check expects.
    _roRun.m_fn_vClick("young-pack-2", "sponsors.pack.i1");
    _roRun.m_fn_vClick("young-offer", "sponsors.offer_pack");
    _roRun.m_fn_vCheck("young-answered", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // Team 62 is where young riders without a team are kept. He is expected there after either
        // answer, as signing is recorded in the young sponsor's column and leaves his team alone.
        if (s_iRider <= 0 || fnCell(_roHarness, "DYN_cyclist.fkIDteam", s_iRider) != 62)
            return "no young rider without a team was listed";
        const std::string strRider = std::to_string(s_iRider);
        const std::string strMessage = _roHarness.m_fn_strControlText("sponsors.young.message");
        if (fnCell(_roHarness, "DYN_cyclist.fkIDteam_young_sponsor", s_iRider) == _poRun->m_iTeam)
        {
            if (fnCell(_roHarness, "DYN_cyclist.gene_i_young_sponsor_level", s_iRider) != 2)
                return "the pack signed is not of level 2";
            const float fMonth = fnFloatCell(_roHarness, "DYN_team.finan_f_rider_wages_month", _poRun->m_iTeam);
            const float fSeason = fnFloatCell(_roHarness, "DYN_team.finan_f_rider_wages_season", _poRun->m_iTeam);
            // Costs lower both accounts, so old minus new must be 15000 in the month's and in the
            // season's: from -2000 to -17000, for instance. The tolerance of 1 allows for float
            // rounding.
            if (std::fabs(s_fMonth - fMonth - 15000.0f) > 1.0f || std::fabs(s_fSeason - fSeason - 15000.0f) > 1.0f)
                return "the team paid " + std::to_string(s_fMonth - fMonth) + " for the pack";
            return strMessage.find("He accepts the pack.") != std::string::npos ? "" : "the page says \"" + strMessage + "\"";
        }
        // Neither the player's team nor 0 means that a third team holds him, which no answer to
        // this offer can explain.
        if (fnCell(_roHarness, "DYN_cyclist.fkIDteam_young_sponsor", s_iRider) != 0)
            return "the young rider is another team's";
        // A refusal has three possible news; their counts are added, and the sum must be 1.
        if (fnInt(_roHarness, "MarketTest_NewsAbout", {"553", strRider}) + fnInt(_roHarness, "MarketTest_NewsAbout", {"554", strRider}) +
                fnInt(_roHarness, "MarketTest_NewsAbout", {"555", strRider}) != 1)
            return "no news of his refusal";
        return strMessage.find("He turns the pack down.") != std::string::npos ? "" : "the page says \"" + strMessage + "\"";
    });
    _roRun.m_fn_vClick("young-back", "sponsors.young.back");
    _roRun.m_fn_vWaitForControl("young-left", "sponsors.next");
}

// "Join this team": refused for a team looking for a manager that did not accept him; an
// application sent (its row), the team's acceptance as the rules write it, then joined: the
// team is the player's, its contract his manager's, the applications gone.
void fnAddJoinTeam(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    static int s_iLooking = 0;
    // -1 rather than 0 for "not found", since 0 is a valid line.
    static int s_iLine = -1;
    _roRun.m_fn_vDo("join-looking", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        s_iLooking = _poRun->m_iTeam == 1 ? 2 : 1;
        // The mark is set before the page is shown, so that the page can list the team as one
        // looking for a manager. The first of the six lines that names it is kept for the buttons.
        fnMSet(_roHarness, "DYN_team.gene_b_looking_for_manager", s_iLooking, 1);
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageManager});
        for (int i = 0; i < 6; ++i)
            if (fnInt(_roHarness, "MarketTest_ManagerLine", {std::to_string(i)}) == s_iLooking && s_iLine < 0)
                s_iLine = i;
    });
    _roRun.m_fn_vCheck("join-not-yet", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (s_iLine < 0)
            return "the team looking for a manager is not listed";
        return fnInt(_roHarness, "TeamTest_ButtonEnabled", {"manager.join." + std::to_string(s_iLine)}) == 0
                   ? ""
                   : "a team that did not accept him can be joined";
    });
    _roRun.m_fn_vDo("join-apply", [](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("MarketTest_Press", {"manager.apply." + std::to_string(s_iLine)});
    });
    _roRun.m_fn_vCheck("join-applied", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iRow = fnInt(_roHarness, "TeamTest_Key", {"DYN_manager_application", "fkIDteam", std::to_string(s_iLooking), "0"});
        if (iRow <= 0 || fnInt(_roHarness, "TeamTest_Count", {"DYN_manager_application", "fkIDteam", std::to_string(s_iLooking)}) != 1)
            return "no application row for the team";
        return fnCell(_roHarness, "DYN_manager_application.gene_i_date", iRow) == fnInt(_roHarness, "TeamTest_Today") ? ""
                                                                                                                  : "the application is not dated today";
    });
    _roRun.m_fn_vDo("join-accepted", [](AppTestkit_CProgramHarness& _roHarness) {
        // Answers for the team: the second argument, 1, accepts. The page is shown again so that
        // its join button follows the new answer.
        _roHarness.m_fn_iCallScript("MarketTest_AnswerApplication", {std::to_string(s_iLooking), "1"});
        _roHarness.m_fn_iCallScript("TeamTest_ShowInHub", {g_szPageManager});
    });
    _roRun.m_fn_vWaitForControl("join-shown", "manager.join." + std::to_string(0));
    _roRun.m_fn_vDo("join-press", [](AppTestkit_CProgramHarness& _roHarness) {
        _roHarness.m_fn_iCallScript("MarketTest_Press", {"manager.join." + std::to_string(s_iLine)});
    });
    _roRun.m_fn_vCheck("joined", [_poRun](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        // Joining has to change four things together: the player's team, the old team's user, the
        // applications, whose whole table is emptied, and the manager's contract. A failure names
        // the first that is wrong.
        if (fnInt(_roHarness, "TeamTest_PlayersTeam") != s_iLooking)
            return "the player's team is " + std::to_string(fnInt(_roHarness, "TeamTest_PlayersTeam"));
        if (fnCell(_roHarness, "DYN_team.fkIDuser", _poRun->m_iTeam) != 0)
            return "the old team keeps its user";
        if (fnMRows(_roHarness, "DYN_manager_application") != 0)
            return "applications are left";
        return fnInt(_roHarness, "TeamTest_Count", {"DYN_contract_manager", "fkIDteam", std::to_string(s_iLooking)}) > 0
                   ? ""
                   : "no manager's contract with the new team";
    });
}

// Every page again in French: no label runs out of its control.
void fnAddMarketFrench(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    fnMarketPage(_roRun, "manager", g_szPageManager, "manager.level");
    _roRun.m_fn_vDo("french", [](AppTestkit_CProgramHarness& _roHarness) {
        // The language is stored as a float in an option's row. The script call after it announces
        // the change, and the hub is waited for again before a page is asked for.
        _roHarness.m_fn_vSetLocalFloat("GAM_option.gene_f_value", g_iMarketOptionLanguage, static_cast<float>(g_iMarketLanguageFrench));
        _roHarness.m_fn_iCallScript("UiTest_LanguageChanged");
    });
    _roRun.m_fn_vWaitForState("french-hub", g_iMarketStateCalendar);
    fnMarketPage(_roRun, "french-market", g_szPageMarket, "market.table");
    _roRun.m_fn_vDo("french-offer", [_poRun](AppTestkit_CProgramHarness& _roHarness) {
        // A rider under contract is preferred because his form also has the buy-out field, which
        // gives more labels to check; the free rider serves if none was bought.
        _roHarness.m_fn_iCallScript("MarketTest_OpenOffer", {std::to_string(_poRun->m_iBought > 0 ? _poRun->m_iBought : _poRun->m_iFree)});
    });
    _roRun.m_fn_vWaitForControl("french-offer-shown", "offer.send");
    _roRun.m_fn_vCheck("french-offer-fits", fnTeamNoOverflow());
    fnMarketPage(_roRun, "french-negotiations", g_szPageNegotiations, "nego.price");
    fnMarketPage(_roRun, "french-contracts", g_szPageContracts, "contracts.table");
    fnMarketPage(_roRun, "french-finances", g_szPageFinances, "finances.chart");
    fnMarketPage(_roRun, "french-sponsors", g_szPageSponsors, "sponsors.next");
    // The young riders are a view inside the sponsors' page, without a page number of their own
    // here, so they are opened by its button and get their own check for fitting.
    _roRun.m_fn_vClick("french-young", "sponsors.young");
    _roRun.m_fn_vWaitForControl("french-young-shown", "sponsors.young.table");
    _roRun.m_fn_vCheck("french-young-fits", fnTeamNoOverflow());
    fnMarketPage(_roRun, "french-manager", g_szPageManager, "manager.level");
}

// Steps are played in the order queued here, and the order counts: the team comes first, the
// search finds the rider that the free offer uses, the objectives end on the page where the young
// riders' button is, and the French pages reuse the riders found. Joining another team comes last,
// because the player's team is then no longer m_iTeam.
[[maybe_unused]] void fnAddMarketPages(AppTestkit_CProgramHarness& _roRun, SMarketRun* _poRun)
{
    fnAddMarketStart(_roRun, _poRun);
    fnAddMarketSearch(_roRun, _poRun);
    fnAddMarketFilters(_roRun, _poRun);
    fnAddFreeOffer(_roRun, _poRun);
    fnAddSignedElsewhere(_roRun, _poRun);
    fnAddBuyOutAsShown(_roRun, _poRun);
    fnAddBuyOut(_roRun, _poRun);
    fnAddSellerAndRequest(_roRun, _poRun);
    fnAddFire(_roRun, _poRun);
    fnAddFinances(_roRun, _poRun);
    fnAddSponsor(_roRun, _poRun);
    fnAddSponsorObjectives(_roRun, _poRun);
    fnAddYoungPack(_roRun, _poRun);
    fnAddMarketFrench(_roRun, _poRun);
    fnAddJoinTeam(_roRun, _poRun);
}

} // namespace
