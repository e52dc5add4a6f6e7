// The search lists of the computer teams on a generated league: the creation passes, the
// candidate marks, the daily activation, the reactivation and re-resolution of the lists that
// found nobody, and the replacement list.
#include "manager/transfer/AffiliationTable.h"
#include "manager/transfer/GameProcess_Transfer_IA.h"
#include "manager/transfer/TransferDayTestSupport.h"
#include "manager/transfer/TransferLeague.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace {

using Transfer = GM2_CGameProcess_Transfer_IA;

// Fixture for the tests below: it builds a generated league, and its helpers read the tables back
// after a pass. They copy what they read into containers, so a result shows the tables at the
// moment of the call and must be fetched again once a pass has written more rows.
class SearchListTest : public TransferDayTest
{
protected:
    // The default argument gives the standard league; a derived fixture passes its own figures
    // when a test needs another market.
    explicit SearchListTest(const STransferLeague& _roLeague = {})
        : TransferDayTest(fnNewTransferLeague("league", _roLeague))
    {
    }

    // One offer joined with its search list: the team comes from the list's row, looked up through
    // the offer's list key.
    struct SOffer
    {
        int m_iOffer;
        int m_iList;
        int m_iTeam;
        int m_iCyclist;
    };
    // Every team-to-cyclist offer with its list's team, in table order.
    std::vector<SOffer> m_fn_aoGetOffers()
    {
        std::vector<SOffer> aoOffers;
        DBS_CAccessor oKey(m_poDatabase.get(), DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist);
        for (int r = 0; r < oKey.GetNumRows(); ++r)
        {
            const int iOffer = oKey.iGet(EROW_Index, r);
            const int iList = m_fn_iGet(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
            aoOffers.push_back({iOffer, iList, m_fn_iGet(DYN_search_list_fkIDteam, iList),
                                m_fn_iGet(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer)});
        }
        return aoOffers;
    }
    // Reads the key column row by row, in table order. Tests take back() of the result as the list
    // created last, which relies on new rows being added at the end of the table.
    std::vector<int> m_fn_aiGetKeys(int _iKeyColumn)
    {
        std::vector<int> aiKeys;
        DBS_CAccessor oKey(m_poDatabase.get(), _iKeyColumn);
        for (int r = 0; r < oKey.GetNumRows(); ++r)
            aiKeys.push_back(oKey.iGet(EROW_Index, r));
        return aiKeys;
    }
    // The teams of the search lists, in table order.
    std::vector<int> m_fn_aiGetListTeams()
    {
        // A team appears once per list, so the same key can repeat; counting a key gives the
        // number of lists of that team.
        std::vector<int> aiTeams;
        for (int iList : m_fn_aiGetKeys(DYN_search_list_IDsearch_list))
            aiTeams.push_back(m_fn_iGet(DYN_search_list_fkIDteam, iList));
        return aiTeams;
    }
    // The riders without a next-season record.
    std::set<int> m_fn_aiGetFreeRiders()
    {
        // A set keeps the keys ascending, which makes the choice of test riders repeatable, and
        // gives quick membership checks against the offers.
        std::set<int> aiFree;
        for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
            if (m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist) == 0)
                aiFree.insert(iCyclist);
        return aiFree;
    }
    // A record for a rider: next-season team, status, affiliation, new contract.
    int m_fn_iAddRecord(int _iCyclist, int _iTeam, int _iStatus, int _iIndex, int _iContract = 0)
    {
        // The link is written on both sides: the record names the rider and the rider names the
        // record. Once linked, the rider no longer counts as free for m_fn_aiGetFreeRiders.
        const int iRecord = m_fn_iAddRow(DYN_next_year_IDnext_year);
        m_fn_vSet(DYN_next_year_fkIDcyclist, iRecord, _iCyclist);
        m_fn_vSet(DYN_next_year_fkIDteam, iRecord, _iTeam);
        m_fn_vSet(DYN_next_year_fkIDstatut, iRecord, _iStatus);
        m_fn_vSet(DYN_next_year_gene_i_affiliation, iRecord, _iIndex);
        m_fn_vSet(DYN_next_year_fkIDcontract_cyclist, iRecord, _iContract);
        // Rider 0 stands for nobody: the record then fills a place in the team's next season
        // without touching a rider's row.
        if (_iCyclist != 0)
            m_fn_vSet(DYN_cyclist_fkIDnext_year, _iCyclist, iRecord);
        return iRecord;
    }
    // The first riders (in key order) of a team without a record.
    std::vector<int> m_fn_aiGetFreeRidersOf(int _iTeam, std::size_t _uiCount)
    {
        // Returns fewer riders than asked when the team has too few, so callers check the size or
        // use at(0) before relying on an entry.
        std::vector<int> aiRiders;
        for (int iCyclist : m_fn_aiGetFreeRiders())
            if (m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist) == _iTeam && aiRiders.size() < _uiCount)
                aiRiders.push_back(iCyclist);
        return aiRiders;
    }

    Transfer m_oProcess;
};

// An offered salary strays at most two salary steps from the wish (a list's cap may cut it
// between two steps).
bool fnIsWithinSalarySteps(float _fSalary, float _fWish)
{
    // The step is derived from the wish, not from the offered salary, and both ends are included.
    // Were the step 100 for a wish of 2000, salaries from 1800 to 2200 would pass.
    const float fStep = CCyclistOffer::m_fn_fGetSalaryStep(_fWish);
    return _fSalary >= _fWish - 2 * fStep && _fSalary <= _fWish + 2 * fStep;
}

TEST_F(SearchListTest, TheFirstJulyPassOffersFreeRidersOncePerTeamAndWritesEveryListWhole)
{
    // Taken before the pass, so the offers are judged against the market as the pass found it.
    const std::set<int> aiFree = m_fn_aiGetFreeRiders();
    const int iDate = m_fn_iDate(7, 1);
    Transfer::m_fn_vCreateSearchLists(iDate, true, true, true);

    const std::vector<int> aiTeams = m_fn_aiGetListTeams();
    ASSERT_FALSE(aiTeams.empty());
    // Richest team first: the league's budgets fall with the team key.
    EXPECT_TRUE(std::is_sorted(aiTeams.begin(), aiTeams.end()));
    // The player's team and teams 61 and 62 must stay without lists. Team 61 does have riders:
    // other tests draw their free riders from it.
    for (int iTeam : aiTeams)
        EXPECT_TRUE(iTeam != g_iPlayerTeam && iTeam != 61 && iTeam != 62) << iTeam;

    ASSERT_FALSE(m_fn_aoGetOffers().empty());
    // insert() reports false for a pair seen before, so a rider repeated in two different lists of
    // one team is caught too. Rider 7 in lists of teams 2 and 3 passes; twice in lists of team 2
    // fails.
    std::set<std::pair<int, int>> aoTeamRiders;
    std::map<int, int> aiOffersPerRider;
    // Positions are gathered per list in table order, so that the loop over the lists can check
    // their sequence as well as their number.
    std::map<int, std::vector<int>> aaiPositions;
    for (const SOffer& roOffer : m_fn_aoGetOffers())
    {
        EXPECT_TRUE(aiFree.count(roOffer.m_iCyclist)) << "rider " << roOffer.m_iCyclist << " is under contract";
        EXPECT_TRUE(aoTeamRiders.insert({roOffer.m_iTeam, roOffer.m_iCyclist}).second)
            << "rider " << roOffer.m_iCyclist << " twice in the lists of team " << roOffer.m_iTeam;
        ++aiOffersPerRider[roOffer.m_iCyclist];
        aaiPositions[roOffer.m_iList].push_back(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_position, roOffer.m_iOffer));
        // A free rider needs no buy-out from his team, and the contact date stays empty because
        // creating a list sends nothing; the activation fills it in.
        EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, roOffer.m_iOffer), 0);
        EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date, roOffer.m_iOffer), g_iNoDate);
        CCyclistOffer oRider;
        // The wish is worked out afresh from the rider, independently of the salary that the pass
        // wrote into the offer.
        oRider.m_fn_vInit(roOffer.m_iCyclist, false);
        EXPECT_TRUE(fnIsWithinSalarySteps(m_fn_fGet(DYN_transfer_team_to_cyclist_finan_f_salary, roOffer.m_iOffer),
                                          oRider.m_fSalaryWish))
            << "offer " << roOffer.m_iOffer;
    }
    for (const auto& [iCyclist, iCount] : aiOffersPerRider)
    {
        // Five offers per rider is the ceiling over all teams. The pass leaves its running count
        // in local_temp_sort, the column that m_fn_vUnmarkOfferedRiders is later given to compare
        // with the limit.
        EXPECT_LE(iCount, 5) << iCyclist;
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_local_temp_sort, iCyclist), iCount) << iCyclist;
    }
    for (int iList : m_fn_aiGetKeys(DYN_search_list_IDsearch_list))
    {
        // Lists of status 6 have a smaller ceiling: four riders instead of five.
        const bool bYoung = m_fn_iGet(DYN_search_list_fkIDstatut, iList) == 6;
        // For a list without offers, operator[] creates an empty vector, so such a list is still
        // checked and must have a rider count of 0.
        const std::vector<int>& raiPositions = aaiPositions[iList];
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_riders_counted, iList), static_cast<int>(raiPositions.size()));
        EXPECT_LE(raiPositions.size(), bYoung ? 4u : 5u);
        // Positions must run from 0 without gap or repeat, in the order the rows were written:
        // three offers give 0, 1, 2.
        for (std::size_t i = 0; i < raiPositions.size(); ++i)
            EXPECT_EQ(raiPositions[i], static_cast<int>(i));
        // A new list waits at least until after its creation day, and neither a signature nor the
        // renewal flag may be set on it yet.
        EXPECT_GT(m_fn_iGet(DYN_search_list_gene_i_activation_date, iList), iDate);
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_signature_date, iList), g_iNoDate);
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_renewal, iList), 0);
    }
}

// Uses a league in which some riders do reach the ceiling of five offers; the test asserts this
// itself, since the limit would otherwise go untested.
class CrowdedLeagueTest : public SearchListTest
{
protected:
    CrowdedLeagueTest() : SearchListTest({20, 80, 7}) {}
};

TEST_F(CrowdedLeagueTest, ARiderOfferedFiveTimesIsNoCandidateOfTheTeamsThatComeAfter)
{
    // Unlike the 1 July pass above, this November pass also offers places to riders who are
    // already under contract for next season.
    Transfer::m_fn_vCreateSearchLists(m_fn_iDate(11, 10), false, false, false);

    std::map<int, std::vector<int>> aaiTeamsPerRider;
    bool bBuyOut = false;
    for (const SOffer& roOffer : m_fn_aoGetOffers())
    {
        aaiTeamsPerRider[roOffer.m_iCyclist].push_back(roOffer.m_iTeam);
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_affiliation, roOffer.m_iList), 3);
        const int iBuyOut = m_fn_iGet(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, roOffer.m_iOffer);
        // A rider under contract for next season is bought from his team first.
        EXPECT_EQ(iBuyOut != 0, m_fn_iGet(DYN_cyclist_fkIDnext_year, roOffer.m_iCyclist) != 0) << roOffer.m_iCyclist;
        // Offer and buy-out row point at each other, and both directions must agree. The buy-out
        // has no send date until its list is activated.
        if (iBuyOut != 0)
        {
            bBuyOut = true;
            EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist, iBuyOut), roOffer.m_iOffer);
            EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_team_gene_i_send_date, iBuyOut), g_iNoDate);
        }
    }
    // Without at least one buy-out, the equivalence checked in the loop would have been tried on
    // free riders alone.
    EXPECT_TRUE(bBuyOut);
    int iAtLimit = 0;
    for (const auto& [iCyclist, raiTeams] : aaiTeamsPerRider)
    {
        EXPECT_LE(raiTeams.size(), 5u) << iCyclist;
        // The comparison adds 1 for a rider with exactly five teams and 0 otherwise. At least one
        // such rider is required, or the upper bound would hold without the limit ever having been
        // met.
        iAtLimit += raiTeams.size() == 5u;
    }
    EXPECT_GT(iAtLimit, 0);
}

TEST_F(SearchListTest, ATeamMissingNoPlaceCreatesNoTableListOnFirstJulyButItsYoungLists)
{
    // Team 1 holds far more équipiers than it wants outside its orientations: nothing is
    // missing in all, and its young places stay open.
    for (int i = 0; i < 40; ++i)
        m_fn_iAddRecord(0, 1, GM2_STATUS_EQUIPIER, eAffiliationIndex_NotAffiliated);
    // Built after the forty records are added, so that its counts include them.
    const CAffiliationTable oTable(1);
    int iYoungMissing = 0;
    // Clamping at 0 keeps a surplus in one orientation from hiding a gap in another: missing
    // counts of 2, -3 and 1 add up to 3 open places, not 0.
    for (int i = 0; i < GM2_NUM_ORIENTATIONS; ++i)
        iYoungMissing += std::max(0, oTable.m_fn_iGetMissingCount(i, eAffiliationStatus_Jeune));
    // With no young place open, the comparison at the end would be 0 against 0 and prove nothing.
    ASSERT_GT(iYoungMissing, 0);

    Transfer::m_fn_vCreateSearchLists(m_fn_iDate(7, 1), true, true, true);
    int iYoungLists = 0;
    for (int iList : m_fn_aiGetKeys(DYN_search_list_IDsearch_list))
    {
        if (m_fn_iGet(DYN_search_list_fkIDteam, iList) != 1)
            continue;
        EXPECT_EQ(m_fn_iGet(DYN_search_list_fkIDstatut, iList), GM2_STATUS_YOUNG) << iList;
        ++iYoungLists;
    }
    // One list is created for each open young place, not one list for all of them together.
    EXPECT_EQ(iYoungLists, iYoungMissing);
    const std::vector<int> aiTeams = m_fn_aiGetListTeams();
    // Team 2 does get lists, so what team 1 lacks comes from its own full table and not from a
    // pass that did nothing.
    EXPECT_GT(std::count(aiTeams.begin(), aiTeams.end(), 2), 0);
}

TEST_F(SearchListTest, TheActivationSendsOffersToFreeRidersAndBuyOutsForContractedOnes)
{
    m_fn_vSetTurn(8, 1);
    const int iDate = m_iTurn;
    // Nothing leaves on the activation day itself: the next day is the earliest sending date, and
    // the windows checked below start there.
    const int iSend = iDate + g_iOneDay;
    const std::vector<int> aiFree = m_fn_aiGetFreeRidersOf(61, 3);
    ASSERT_EQ(aiFree.size(), 3u);
    const int iSignedElsewhere = aiFree[1];
    // This rider was free when the test chose him and now has a signed contract with team 3, as
    // happens when another team wins him while the list is waiting.
    m_fn_iAddRecord(iSignedElsewhere, 3, GM2_STATUS_EQUIPIER, 3, 99);
    // The third rider's first decision falls the day after the sending day.
    const int iOther = m_fn_iAddList(3, GM2_STATUS_LUXE, iDate - 5 * g_iOneDay, 1);
    m_fn_iAddOffer(iOther, 0, aiFree[2], iDate - 2 * g_iOneDay, iSend + g_iOneDay);

    // The one list due today holds all five situations: a free rider, one signed elsewhere, one
    // about to decide, and two under contract for next season.
    const int iList = m_fn_iAddList(2, GM2_STATUS_EQUIPIER, iDate, 5);
    const int iFreeOffer = m_fn_iAddOffer(iList, 0, aiFree[0], g_iNoDate, g_iNoDate);
    const int iElsewhereOffer = m_fn_iAddOffer(iList, 1, iSignedElsewhere, g_iNoDate, g_iNoDate);
    const int iHurriedOffer = m_fn_iAddOffer(iList, 2, aiFree[2], g_iNoDate, g_iNoDate);
    // A rider under contract for next season, and one who signed his new contract already.
    int aiContracted[2] = {};
    // The rider given a record above now also has a next-season key, so he is excluded by name;
    // otherwise he could be picked as one of the two contracted riders.
    int iFound = 0;
    for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
        if (iFound < 2 && m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist) != 0 && iCyclist != iSignedElsewhere)
            aiContracted[iFound++] = iCyclist;
    m_fn_vSet(DYN_next_year_fkIDcontract_cyclist, m_fn_iGet(DYN_cyclist_fkIDnext_year, aiContracted[1]), 77);
    int aiBuyOuts[2] = {};
    for (int i = 0; i < 2; ++i)
        aiBuyOuts[i] = m_fn_iAddBuyOut(m_fn_iAddOffer(iList, 3 + i, aiContracted[i], g_iNoDate, g_iNoDate), 0, 0, 0,
                                       g_iNoDate, g_iNoDate, g_iNoDate);
    // A list of tomorrow is left alone.
    const int iTomorrow = m_fn_iAddList(2, GM2_STATUS_EQUIPIER, iDate + g_iOneDay, 1);
    // The same free rider stands in both lists, so the checks show that the list's date decides
    // whether an offer goes out, not the rider.
    const int iTomorrowOffer = m_fn_iAddOffer(iTomorrow, 0, aiFree[0], g_iNoDate, g_iNoDate);
    // Drops the reports gathered during the set-up, so that the check below concerns what the
    // activation reports.
    m_fn_astrTakeReports();

    Transfer::m_fn_vActivateSearchLists(iDate);
    const int iContact = m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date, iFreeOffer);
    // A free rider is contacted between zero and two days after the earliest sending date; the
    // exact day is not fixed, hence a range.
    EXPECT_GE(iContact, iSend);
    EXPECT_LE(iContact, iSend + 2 * g_iOneDay);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date, iElsewhereOffer), g_iNoDate);
    const int iHurried = m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date, iHurriedOffer);
    EXPECT_GE(iHurried, iSend);
    // The window is one day shorter here: this rider answers another team on iSend plus one day,
    // and a later contact would come after his decision.
    EXPECT_LE(iHurried, iSend + g_iOneDay);
    const int iBuyOutSend = m_fn_iGet(DYN_transfer_team_to_team_gene_i_send_date, aiBuyOuts[0]);
    EXPECT_GE(iBuyOutSend, iSend);
    EXPECT_LE(iBuyOutSend, iSend + 3 * g_iOneDay);
    // A signed new contract rules out the buy-out: the row keeps its empty date and the refusal is
    // reported.
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_team_gene_i_send_date, aiBuyOuts[1]), g_iNoDate);
    EXPECT_TRUE(m_fn_bReportedOnce("on ne peut pas faire d'offre de rachat"));
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date, iTomorrowOffer), g_iNoDate);
}

TEST_F(SearchListTest, AConsiderDateFallsOnTheEarliestPendingAnswerWhenThatComesFirst)
{
    m_fn_vSetTurn(8, 1);
    const int iSend = m_iTurn + g_iOneDay;
    const int iRider = m_fn_aiGetFreeRidersOf(61, 1).at(0);
    const int iOther = m_fn_iAddList(3, GM2_STATUS_LUXE, m_iTurn - 5 * g_iOneDay, 1);
    // The pending answer falls on the earliest sending date itself, which shrinks the contact
    // window to a single day and allows an exact comparison at the end.
    m_fn_iAddOffer(iOther, 0, iRider, m_iTurn - 2 * g_iOneDay, iSend);
    const int iList = m_fn_iAddList(2, GM2_STATUS_EQUIPIER, m_iTurn, 1);
    const int iOffer = m_fn_iAddOffer(iList, 0, iRider, g_iNoDate, g_iNoDate);
    // The starting date is included in the search: the answer on iSend is found from iSend, but
    // not from one unit later, where no pending answer remains.
    EXPECT_EQ(Transfer::fn_iGetFirstAnswerDate(iRider, iSend), iSend);
    EXPECT_EQ(Transfer::fn_iGetFirstAnswerDate(iRider, iSend + 1), g_iNoDate);

    Transfer::m_fn_vActivateSearchLists(m_iTurn);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer), iSend);
}

// The mark a dead list gets: 0 too late, 1 looked for again, 2 the year's last try.
struct SReactivationCase
{
    int m_iMonth, m_iDay;
    int m_iMark;
};

// Joins the league fixture with GoogleTest's parameter interface; each date runs as a test of its
// own on a newly built league.
class ReactivationTest : public SearchListTest, public ::testing::WithParamInterface<SReactivationCase>
{
};

TEST_P(ReactivationTest, ADeadListIsClosedAndMarkedUnlessItIsTooLate)
{
    const SReactivationCase& roCase = GetParam();
    m_fn_vSetTurn(roCase.m_iMonth, roCase.m_iDay);
    const int iDate = m_iTurn;
    const int iRider = m_fn_aiGetFreeRidersOf(61, 1).at(0);
    const int iDead = m_fn_iAddList(2, GM2_STATUS_LUXE, iDate - 20 * g_iOneDay, 1);
    // The last answer is due on the very day of the pass, which already counts as dead; the list
    // below, due one day later, marks the other side of that boundary.
    m_fn_iAddOffer(iDead, 0, iRider, iDate - 18 * g_iOneDay, iDate);
    // Its answer is due tomorrow: still alive.
    const int iAlive = m_fn_iAddList(3, GM2_STATUS_LUXE, iDate - 20 * g_iOneDay, 1);
    m_fn_iAddOffer(iAlive, 0, iRider, iDate - 18 * g_iOneDay, iDate + g_iOneDay);
    // The player's lists and the renewal rows are his own business.
    const int iPlayer = m_fn_iAddList(g_iPlayerTeam, GM2_STATUS_LUXE, iDate - 20 * g_iOneDay, 0);
    const int iRenewal = m_fn_iAddList(2, GM2_STATUS_LUXE, iDate - 20 * g_iOneDay, 0, 1);

    // This has to run before the resolving pass: it closes dead lists and writes the marks into
    // the given column, and the second call reads the same column to know which places to look for
    // again.
    Transfer::m_fn_vReactivateSearchLists(DYN_search_list_gene_i_reactivation_mark, iDate);
    // Closing a list empties its activation date; the row itself stays in the table, so the new
    // list is an additional one.
    EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, iDead), g_iNoDate);
    EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_reactivation_mark, iDead), roCase.m_iMark);
    for (int iList : {iAlive, iPlayer, iRenewal})
    {
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, iList), iDate - 20 * g_iOneDay) << iList;
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_reactivation_mark, iList), 0) << iList;
    }

    // Counted between the two passes, so that the difference measures the lists added by the
    // resolving pass alone.
    const std::size_t uiLists = m_fn_aiGetKeys(DYN_search_list_IDsearch_list).size();
    Transfer::m_fn_vResolveReactivatedSearchLists(DYN_search_list_gene_i_reactivation_mark, iDate);
    const std::vector<int> aiLists = m_fn_aiGetKeys(DYN_search_list_IDsearch_list);
    ASSERT_EQ(aiLists.size(), uiLists + (roCase.m_iMark != 0 ? 1 : 0));
    if (roCase.m_iMark == 0)
        return;
    const int iNew = aiLists.back();
    EXPECT_EQ(m_fn_iGet(DYN_search_list_fkIDteam, iNew), 2);
    EXPECT_EQ(m_fn_iGet(DYN_search_list_fkIDstatut, iNew), GM2_STATUS_LUXE);
    // The last try goes out the next day; the others wait their halved delay.
    if (roCase.m_iMark == 2)
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, iNew), iDate + g_iOneDay);
    else
        EXPECT_GT(m_fn_iGet(DYN_search_list_gene_i_activation_date, iNew), iDate + g_iOneDay);
}

// The mark does not simply follow the calendar: 10 October is too late, yet 10 November gives a
// new search again. Both sides of that gap are covered, as is the last try in December.
INSTANTIATE_TEST_SUITE_P(FixedDates, ReactivationTest,
                         ::testing::Values(SReactivationCase{8, 10, 1}, SReactivationCase{9, 10, 1},
                                           SReactivationCase{10, 10, 0}, SReactivationCase{11, 10, 1},
                                           SReactivationCase{12, 5, 1}, SReactivationCase{12, 18, 2}),
                         [](const ::testing::TestParamInfo<SReactivationCase>& _roInfo) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores, so month and day are spelled out, for example
                             // Month8Day10.
                             return "Month" + std::to_string(_roInfo.param.m_iMonth) + "Day" +
                                    std::to_string(_roInfo.param.m_iDay);
                         });

// A luxe place no free rider's rank fits: looked for again on 5 December it finds nobody; its
// last try of 18 December offers it to free riders whatever their rank, and to no rider under
// contract (no time is left for a buy-out).
TEST_F(SearchListTest, APlaceStillEmptyAfterMidDecemberTakesFreeRidersBeyondItsRankLimit)
{
    // The set is kept for the whole test, so both turns compare their offers with the same riders.
    const std::set<int> setiFree = m_fn_aiGetFreeRiders();
    for (int iCyclist : setiFree)
        m_fn_vSet(DYN_cyclist_gene_i_rank_type_1, iCyclist, 5000);
    // Both dates run on the same tables, so the second turn also finds the lists left by the
    // first.
    for (const auto& [iMonth, iDay, bOffered] : {std::tuple{12, 5, false}, std::tuple{12, 18, true}})
    {
        SCOPED_TRACE(iDay);
        m_fn_vSetTurn(iMonth, iDay);
        const int iDead = m_fn_iAddList(2, GM2_STATUS_LUXE, m_iTurn - 20 * g_iOneDay, 1);
        // The only answer was due the day before, so the list is dead on either date and its place
        // is looked for again.
        m_fn_iAddOffer(iDead, 0, *setiFree.begin(), m_iTurn - 18 * g_iOneDay, m_iTurn - g_iOneDay);
        Transfer::m_fn_vReactivateSearchLists(DYN_search_list_gene_i_reactivation_mark, m_iTurn);
        Transfer::m_fn_vResolveReactivatedSearchLists(DYN_search_list_gene_i_reactivation_mark, m_iTurn);
        const int iNew = m_fn_aiGetKeys(DYN_search_list_IDsearch_list).back();
        ASSERT_NE(iNew, iDead);
        int iOffers = 0;
        int iFreeOffers = 0;
        for (const SOffer& roOffer : m_fn_aoGetOffers())
            if (roOffer.m_iList == iNew)
            {
                ++iOffers;
                iFreeOffers += static_cast<int>(setiFree.count(roOffer.m_iCyclist));
            }
        // On 5 December only the number of free riders is checked, since the new list may still
        // hold riders under contract. On 18 December the two counts must be equal as well.
        EXPECT_EQ(iFreeOffers > 0, bOffered) << iFreeOffers << " offers to free riders";
        if (bOffered)
        {
            EXPECT_EQ(iFreeOffers, iOffers) << "offers to riders under contract";
        }
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_riders_counted, iNew), iOffers);
    }
}

TEST_F(SearchListTest, TheReResolutionGoesByBudgetThenByDescendingTeam)
{
    m_fn_vSetTurn(9, 10);
    // Teams 1 and 2 share the richest budget, team 3 is poorer.
    for (int iTeam : {1, 2, 3})
    {
        // The mark is set by hand, without the reactivation pass, so that the three places differ
        // only by team.
        const int iList = m_fn_iAddList(iTeam, GM2_STATUS_EQUIPIER, m_iTurn - 10 * g_iOneDay, 0);
        m_fn_vSet(DYN_search_list_gene_i_reactivation_mark, iList, 1);
    }
    Transfer::m_fn_vResolveReactivatedSearchLists(DYN_search_list_gene_i_reactivation_mark, m_iTurn);
    const std::vector<int> aiTeams = m_fn_aiGetListTeams();
    ASSERT_EQ(aiTeams.size(), 6u);
    // The first three rows are the old lists; the new ones follow in the order they were resolved.
    // The poorer team 3 comes first, then 2 before 1 on equal budgets, whereas the 1 July creation
    // pass starts with the richest team.
    EXPECT_EQ(std::vector<int>(aiTeams.begin() + 3, aiTeams.end()), (std::vector<int>{3, 2, 1}));
}

TEST_F(SearchListTest, AReplacementListLooksAtOnceAndSprintersLookForLeadOutMen)
{
    // Team 2's primary orientation ranks by type 1, team 1's by the sprinters' type.
    ASSERT_EQ(m_fn_iGet(DYN_team_gene_i_orientation_type_1, 2), 1);
    ASSERT_EQ(m_fn_iGet(DYN_team_gene_i_orientation_type_1, 1), GM2_RIDER_TYPE_SPRINTER);
    const int iDate = m_fn_iDate(12, 20);
    m_iToday = iDate - g_iOneDay;
    Transfer::m_fn_vCreateReplacementSearchList(2, 0, GM2_STATUS_LEADER, iDate);
    Transfer::m_fn_vCreateReplacementSearchList(1, 0, GM2_STATUS_LUXE, iDate);
    Transfer::m_fn_vCreateReplacementSearchList(1, 0, GM2_STATUS_LEADER, iDate);
    const std::vector<int> aiLists = m_fn_aiGetKeys(DYN_search_list_IDsearch_list);
    ASSERT_EQ(aiLists.size(), 3u);
    // The lists stand in the order of the three calls. The leader places take the type of the
    // team's primary orientation, 1 and the sprinters' type, while the luxe place of the
    // sprinters' team asks for type 5 instead.
    EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_rider_type, aiLists[0]), 1);
    EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_rider_type, aiLists[1]), 5);
    EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_rider_type, aiLists[2]), GM2_RIDER_TYPE_SPRINTER);
    for (int iList : aiLists)
    {
        // A replacement has no waiting period: it goes out the day after the given date.
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, iList), iDate + g_iOneDay);
        EXPECT_LE(m_fn_iGet(DYN_search_list_gene_i_riders_counted, iList), 5);
    }
    // A team must not be offered its own riders as replacements.
    for (const SOffer& roOffer : m_fn_aoGetOffers())
        EXPECT_NE(m_fn_iGet(DYN_cyclist_fkIDteam, roOffer.m_iCyclist), roOffer.m_iTeam);
}

TEST_F(SearchListTest, TheMarksLeaveOutRetiredRidersAndTheRidersAListStillWaitsOn)
{
    constexpr int iMark = DYN_cyclist_gene_i_candidate_mark;
    const std::vector<int> aiFree = m_fn_aiGetFreeRidersOf(61, 4);
    ASSERT_EQ(aiFree.size(), 4u);
    // Two separate reasons to be left out: a state of 5 on the first rider and the retiring flag
    // on the second. Both still lack a next-season record, so that alone does not make a rider a
    // candidate.
    m_fn_vSet(DYN_cyclist_fkIDcyclist_state, aiFree[0], 5);
    m_fn_vSet(DYN_cyclist_gene_i_retiring, aiFree[1], 1);
    m_fn_vSetTurn(9, 1);
    // Team 2's list goes out later: its candidate is kept for it.
    const int iLater = m_fn_iAddList(2, GM2_STATUS_LUXE, m_iTurn + 3 * g_iOneDay, 1);
    m_fn_iAddOffer(iLater, 0, aiFree[2], g_iNoDate, g_iNoDate);
    // Another team's offer answered today still holds the rider.
    const int iOther = m_fn_iAddList(3, GM2_STATUS_LUXE, m_iTurn - 3 * g_iOneDay, 1);
    // An answer due on the day itself still reserves the rider here, although a list whose last
    // answer falls on that day is already dead for the reactivation.
    m_fn_iAddOffer(iOther, 0, aiFree[3], m_iTurn - g_iOneDay, m_iTurn);

    // The order matters: clearing removes old marks, the two marking passes write 1 for free
    // riders and 2 for contracted ones, and only then can the reserved riders be taken out again.
    Transfer::m_fn_vClearCandidateMarks(iMark);
    Transfer::m_fn_vMarkFreeRiders(iMark);
    Transfer::m_fn_vMarkContractedRiders(iMark);
    EXPECT_EQ(m_fn_iGet(iMark, aiFree[0]), 0);
    EXPECT_EQ(m_fn_iGet(iMark, aiFree[1]), 0);
    EXPECT_EQ(m_fn_iGet(iMark, aiFree[2]), 1);
    for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
    {
        if (m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist) != 0)
        {
            EXPECT_EQ(m_fn_iGet(iMark, iCyclist), 2) << iCyclist;
        }
    }
    // Called for team 2, this removes both the rider kept for that team's own later list and the
    // rider still waiting to answer team 3.
    Transfer::m_fn_vUnmarkReservedRiders(iMark, m_iTurn, 2);
    EXPECT_EQ(m_fn_iGet(iMark, aiFree[2]), 0);
    EXPECT_EQ(m_fn_iGet(iMark, aiFree[3]), 0);

    // A count equal to the limit is enough to exclude him. The free riders are marked again first,
    // so the final 0 comes from the offer limit and not from the reservation removed above.
    m_fn_vSet(DYN_cyclist_local_temp_sort, aiFree[2], 5);
    Transfer::m_fn_vMarkFreeRiders(iMark);
    Transfer::m_fn_vUnmarkOfferedRiders(iMark, DYN_cyclist_local_temp_sort, 5);
    EXPECT_EQ(m_fn_iGet(iMark, aiFree[2]), 0);
}

TEST_F(SearchListTest, AMarketWithoutFreeRiderIsReported)
{
    // Flagging all riders as retiring leaves no free candidate, whatever their contracts.
    for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
        m_fn_vSet(DYN_cyclist_gene_i_retiring, iCyclist, 1);
    m_fn_astrTakeReports();
    Transfer::m_fn_vMarkFreeRiders(DYN_cyclist_gene_i_candidate_mark);
    EXPECT_TRUE(m_fn_bReportedOnce("Attention, aucun cycliste libre"));
}

} // namespace

namespace {

TEST_F(SearchListTest, InDebugModeThePassesWriteTheirListsAndCandidatesToTheTransferLog)
{
    // The lines searched for below belong to the detailed trace of the passes, so debug mode is
    // turned on before the first one runs.
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    const int iDate = m_fn_iDate(7, 1);
    Transfer::m_fn_vCreateSearchLists(iDate, true, true, true);
    // Each list is activated on its own date, because a pass handles the lists of the day it is
    // given.
    for (int iList : m_fn_aiGetKeys(DYN_search_list_IDsearch_list))
        Transfer::m_fn_vActivateSearchLists(m_fn_iGet(DYN_search_list_gene_i_activation_date, iList));
    Transfer::m_fn_vReactivateSearchLists(DYN_search_list_gene_i_reactivation_mark, m_fn_iDate(12, 18));
    const std::string strLog = m_fn_strTransferLog();
    // The accented letters are single Latin-1 bytes. Where a letter from a to f follows, the
    // literal is split, because a hexadecimal escape takes in all the hex digits after it: without
    // the split, the a of "ation" would become part of the escape.
    for (const char* szLine : {"Cr\xe9" "ation d'offres pour l'\xe9quipe : EQ1, NOMBRE DE CYCLISTES MANQUANTS: ",
                               "Date d'activation : ", "- #0 : cycliste R.", "- #0 - cycliste R.",
                               "Activation d'une liste de recherche", " -> sera envoy\xe9" "e a R.",
                               "TROP TARD POUR LA RENOUVELER"})
        EXPECT_NE(strLog.find(szLine), std::string::npos) << szLine;
}

} // namespace
