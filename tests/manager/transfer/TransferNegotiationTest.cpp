// The riders a search-list place accepts and how it scores them, the contact step (decision
// dates) and the cascade of the search lists; on the transfer_day fixture.
#include "manager/transfer/TransferNegotiation.h"

#include "manager/transfer/TeamOffer.h"
#include "manager/transfer/TransferDayTestSupport.h"
#include "manager/transfer/TransferNews.h"
#include "manager/transfer/TransferPool.h"

#include <memory>

namespace {

TEST_F(TransferDayTest, APlaceTestsTheSalaryThenTheRankThenTheStatusDemanded)
{
    struct SCase
    {
        int m_iCyclist, m_iLevel, m_iStatus, m_iMaxRank;
        float m_fMaxSalary;
        bool m_bFits;
    };
    // Rider 1 asks 20000 a month, is ranked 30 for type 1 and demands a protégé place (4)
    // from teams up to level 8; rider 8, ranked 3, refuses a team of level 20.
    const SCase aoCases[] = {
        {1, 5, 4, 55, 70000, true},  {1, 5, 4, 55, 20000, true},   {1, 5, 4, 55, 19999, false},
        {1, 5, 4, 29, 70000, false}, {1, 5, 4, 30, 70000, true},   {1, 5, 5, 55, 70000, false},
        {1, 5, 1, 55, 70000, true},  {8, 20, 1, 500, 1e9f, false}, {8, 21, 1, 500, 1e9f, true},
    };
    for (const SCase& roCase : aoCases)
    {
        CCyclistOffer oRider;
        oRider.m_fn_vInit(roCase.m_iCyclist, false);
        CTeamOffer oPlace;
        oPlace.m_fn_vInit(1, 1, 0, roCase.m_iStatus, false);
        oPlace.m_iTeamLevel = roCase.m_iLevel;
        oPlace.m_iMaxRank = roCase.m_iMaxRank;
        oPlace.m_fMaxSalary = roCase.m_fMaxSalary;
        EXPECT_EQ(oPlace.m_fn_bTestCyclist(oRider), roCase.m_bFits)
            << "rider " << roCase.m_iCyclist << " level " << roCase.m_iLevel << " status " << roCase.m_iStatus
            << " rank max " << roCase.m_iMaxRank << " salary max " << roCase.m_fMaxSalary;
    }
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferDayTest, TheTeamsOpinionOnNationalismByLevelAndStatus)
{
    struct SCase
    {
        int m_iLevel, m_iStatus;
        float m_fBonus;
    };
    const SCase aoCases[] = {{1, 0, 0.5f},  {17, 4, 5.0f}, {18, 0, 1.0f},  {19, 2, 4.0f}, {20, 1, 1.5f},
                             {21, 3, 5.0f}, {22, 0, 2.0f}, {40, 4, 10.0f}, {30, 2, 5.0f}};
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(CTeamOffer::s_fn_fGetTeamOpinionOnNationalism(roCase.m_iLevel, roCase.m_iStatus), roCase.m_fBonus)
            << roCase.m_iLevel << " " << roCase.m_iStatus;
    EXPECT_EQ(CTeamOffer::s_fn_fGetTeamOpinionOnNationalism(22, 5), 0.0f);
    const std::vector<std::string> astrReports = m_fn_astrTakeReports();
    ASSERT_EQ(astrReports.size(), 1u);
    EXPECT_NE(astrReports[0].find("Erreur d'index dans s_fn_fGetTeamOpinionOnNationalism"), std::string::npos);
}

// Shows every rider of the fixture to one offer, in key order; gives the candidates' riders.
template <typename TOffer>
std::vector<int> fnScore(TOffer& _roOffer, std::vector<std::unique_ptr<CCyclistOffer>>& _raoRiders)
{
    for (int iCyclist = 1; iCyclist <= 10; ++iCyclist)
    {
        _raoRiders.push_back(std::make_unique<CCyclistOffer>());
        _raoRiders.back()->m_fn_vInit(iCyclist, true);
        _roOffer.m_fn_vConsider(_raoRiders.back().get());
    }
    std::vector<int> aiCyclists;
    for (const CSearchListTeamOffer::SCandidate& roCandidate : _roOffer.m_aoCandidates)
        aiCyclists.push_back(roCandidate.m_poCyclistOffer->m_iCyclist);
    return aiCyclists;
}

TEST_F(TransferDayTest, ASearchListScoresItsCandidatesByRankLessTheFavouredCountryAndADraw)
{
    // Team 1 (level 5, favouring the countries 1 and 2) looks for a secondary luxe of type 1.
    // Rider 6 is its own; rider 3 lost his place there this year; rider 8 costs more than its
    // money; riders 1 and 5 demand a protégé place from such a team.
    m_fn_vSetFloat(DYN_team_finan_f_to_buy_cyclists, 1, 1500000.0f);
    CSearchListTeamOffer oOffer;
    oOffer.m_fn_vInit(1, 1, 1, 5, false);
    oOffer.m_iMaxRank = 1000;
    oOffer.m_fMaxSalary = 1e9f;
    std::vector<std::unique_ptr<CCyclistOffer>> aoRiders;
    fn_poGetRandom()->m_fn_vSetSeed(7);
    const std::vector<int> aiCandidates = fnScore(oOffer, aoRiders);
    // Riders 2, 4 (country 1) and 7 (country 2) get the luxe bonus 2 of a level-5 team;
    // riders 9 and 10 (country 4) none. A luxe place meets the young riders' demand.
    const std::vector<int> aiExpected = {2, 4, 7, 9, 10};
    ASSERT_EQ(aiCandidates, aiExpected);
    fn_poGetRandom()->m_fn_vSetSeed(7);
    for (const CSearchListTeamOffer::SCandidate& roCandidate : oOffer.m_aoCandidates)
    {
        const int iCyclist = roCandidate.m_poCyclistOffer->m_iCyclist;
        const float fBonus = iCyclist >= 9 ? 0.0f : 2.0f;
        const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(-5.0f, 5.0f);
        EXPECT_EQ(roCandidate.m_fScore,
                  static_cast<float>(m_fn_iGet(DYN_cyclist_gene_i_rank_type_1, iCyclist)) - fBonus - fDraw)
            << iCyclist;
    }

    // The rider the team let go is a candidate of any other team.
    CSearchListTeamOffer oOther;
    oOther.m_fn_vInit(2, 1, 1, 5, false);
    oOther.m_iMaxRank = 1000;
    oOther.m_fMaxSalary = 1e9f;
    std::vector<std::unique_ptr<CCyclistOffer>> aoOthers;
    const std::vector<int> aiOthers = fnScore(oOther, aoOthers);
    EXPECT_NE(std::find(aiOthers.begin(), aiOthers.end(), 3), aiOthers.end());
}

TEST_F(TransferDayTest, AYoungRiderListScoresProspectsAndNeverTakesARiderOf22)
{
    // Team 1 (country 1) looks for a young rider; its scout reports on rider 4 (level 2).
    CYoungSearchListTeamOffer oOffer;
    oOffer.m_fn_vInit(1, 1, 1, 6, false);
    std::vector<std::unique_ptr<CCyclistOffer>> aoRiders;
    fn_poGetRandom()->m_fn_vSetSeed(3);
    // Rider 7 is 22, rider 10 21; the others are older or ask for more than a young place.
    const std::vector<int> aiExpected = {4, 10};
    ASSERT_EQ(fnScore(oOffer, aoRiders), aiExpected);
    fn_poGetRandom()->m_fn_vSetSeed(3);
    // Rider 4: potential 8, the team's country (+2), its scout's report of level 2 (+4).
    const float afProspects[] = {14.0f, 5.0f};
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(oOffer.m_aoCandidates[i].m_fScore,
                  -(afProspects[i] + fn_poGetRandom()->m_fn_fGetFloatRange(-1.0f, 1.0f)));

    // Rider 10 is a rider of team 4: never a candidate of its own list.
    CYoungSearchListTeamOffer oOwn;
    oOwn.m_fn_vInit(4, 1, 1, 6, false);
    std::vector<std::unique_ptr<CCyclistOffer>> aoOwn;
    const std::vector<int> aiOwn = fnScore(oOwn, aoOwn);
    EXPECT_EQ(std::find(aiOwn.begin(), aiOwn.end(), 10), aiOwn.end());
    EXPECT_NE(std::find(aiOwn.begin(), aiOwn.end(), 4), aiOwn.end());
}

TEST_F(TransferDayTest, TheDaysToDecideFollowTheDaysLeftInTheYear)
{
    struct SCase
    {
        int m_iMonth, m_iDay;
        bool m_bRenewal;
        int m_iMin, m_iMax;
    };
    const SCase aoCases[] = {
        // 7 March leaves 301 days, 12 December 21, 22 December 11, 27 December 6.
        {1, 1, false, 3, 3},   {3, 7, false, 3, 3},   {3, 8, false, 7, 13},  {12, 12, false, 7, 13},
        {12, 13, false, 4, 9}, {12, 22, false, 4, 9}, {12, 23, false, 3, 5}, {12, 27, false, 3, 5},
        {12, 28, false, 1, 2}, {12, 31, false, 1, 2}, {12, 31, true, 2, 4},  {7, 10, true, 2, 4},
    };
    for (const SCase& roCase : aoCases)
    {
        int iMin = INT_MAX, iMax = INT_MIN;
        for (int i = 0; i < 200; ++i)
        {
            const int iDays =
                GM2_fnTransferDrawDecisionDays(m_fn_iDate(roCase.m_iMonth, roCase.m_iDay), roCase.m_bRenewal);
            iMin = std::min(iMin, iDays);
            iMax = std::max(iMax, iDays);
        }
        EXPECT_EQ(iMin, roCase.m_iMin) << roCase.m_iDay << "/" << roCase.m_iMonth << " renewal " << roCase.m_bRenewal;
        EXPECT_EQ(iMax, roCase.m_iMax) << roCase.m_iDay << "/" << roCase.m_iMonth << " renewal " << roCase.m_bRenewal;
    }
}

TEST_F(TransferDayTest, TwoOffersReachingARiderTheSameDayShareTheFirstOnesDate)
{
    // The fixture's first offer to rider 2 goes out today; a second one reaches him too.
    const int iSecond = m_fn_iAddOffer(m_fn_iAddList(3, 8, 0, 1), 0, 2, m_iTurn, g_iNoDate);
    GM2_fnTransferContactStep(m_iTurn, nullptr);
    const int iDecision = m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, 1);
    EXPECT_GE(iDecision, m_iTurn + 7 * g_iOneDay);
    EXPECT_LE(iDecision, m_iTurn + 13 * g_iOneDay);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, iSecond), iDecision);
    // The offers not sent yet keep no date.
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, 2), g_iNoDate);

    // A day with no contact changes nothing.
    GM2_fnTransferContactStep(m_iTurn + g_iOneDay, nullptr);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, 1), iDecision);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferDayTest, AnOfferAfterAnExpiredDecisionDrawsANewDateAndARenewalOneOf2To4Days)
{
    const int iOld = m_fn_iAddOffer(m_fn_iAddList(3, 8, 0, 1), 0, 2, m_iTurn - 5 * g_iOneDay, m_iTurn - g_iOneDay);
    GM2_fnTransferContactStep(m_iTurn, nullptr);
    EXPECT_GE(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, 1), m_iTurn + 7 * g_iOneDay);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOld), m_iTurn - g_iOneDay);

    // Rider 7's own team proposes a renewal.
    const int iRenewal = m_fn_iAddOffer(m_fn_iAddList(2, 8, 0, 1, 1), 0, 7, m_iTurn, g_iNoDate);
    GM2_fnTransferContactStep(m_iTurn, nullptr);
    const int iDecision = m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, iRenewal);
    EXPECT_GE(iDecision, m_iTurn + 2 * g_iOneDay);
    EXPECT_LE(iDecision, m_iTurn + 4 * g_iOneDay);
}

TEST_F(TransferDayTest, TheCascadePullsForwardTheListsThatWouldComeTooLate)
{
    // Rider 2's first offer (list 1) goes out today; lists 2 (4 riders, him second) and 3 (5
    // riders, him first) would go out on 30 July and 4 August.
    GM2_fnTransferContactStep(m_iTurn, nullptr);
    const int iDecision = m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, 1);
    for (int iList : {2, 3})
    {
        const int iActivation = m_fn_iGet(DYN_search_list_gene_i_activation_date, iList);
        EXPECT_GE(iActivation, m_iTurn + g_iOneDay) << iList;
        EXPECT_LE(iActivation, iDecision - g_iOneDay) << iList;
    }
    EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, 1), m_iTurn);
}

TEST_F(TransferDayTest, OnlyTheFirstChoicesOfALongListHurry)
{
    struct SCase
    {
        int m_iCount, m_iPosition;
        bool m_bHurries;
    };
    const SCase aoCases[] = {{4, 0, true}, {4, 1, true},  {4, 2, false}, {3, 2, true}, {1, 0, true},
                             {5, 0, true}, {5, 1, false}, {9, 3, false}, {2, 1, true}};
    m_fn_vClearOffers();
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    const int iLate = m_fn_iDate(8, 20);
    for (const SCase& roCase : aoCases)
    {
        const int iList = m_fn_iAddList(4, 5, iLate, roCase.m_iCount);
        m_fn_iAddOffer(iList, roCase.m_iPosition, 9, g_iNoDate, g_iNoDate);
    }
    // A decision tomorrow: the lists that hurry go out today, later the same day turn.
    GM2_fnTransferCascade(9, m_iTurn + g_iOneDay, m_iTurn);
    int iList = 0;
    for (const SCase& roCase : aoCases)
    {
        ++iList;
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, iList), roCase.m_bHurries ? m_iTurn : iLate)
            << roCase.m_iCount << " riders, position " << roCase.m_iPosition;
        // A list that does not hurry keeps its count, in debug mode too.
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_riders_counted, iList), roCase.m_iCount);
    }
    const std::string strLog = m_fn_strTransferLog();
    EXPECT_NE(strLog.find(">> Activation en cascade a cause du cycliste I.Imbert - rang=1 offercount=4"),
              std::string::npos);
    EXPECT_NE(strLog.find(">> Pas d'activation en cascade a cause du cycliste I.Imbert - rang=2 offercount=4"),
              std::string::npos);
    EXPECT_NE(strLog.find("20/8  -> 10/7"), std::string::npos);
}

TEST_F(TransferDayTest, TheCascadeLeavesInactiveAndEarlyEnoughListsAlone)
{
    m_fn_vClearOffers();
    const int iDecision = m_iTurn + 10 * g_iOneDay;
    const int aiActivations[] = {g_iNoDate, iDecision - g_iOneDay, m_iTurn, m_iTurn - g_iOneDay};
    for (int iActivation : aiActivations)
        m_fn_iAddOffer(m_fn_iAddList(4, 5, iActivation, 1), 0, 9, g_iNoDate, g_iNoDate);
    GM2_fnTransferCascade(9, iDecision, m_iTurn);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, i + 1), aiActivations[i]) << i;
}

TEST_F(TransferDayTest, TheOffersThatReachRidersGoToTheNewsCollector)
{
    m_fn_vClearOffers();
    // Rider 8 is followed: his team's renewal proposal and another team's offer are collected;
    // rider 7 (22, potential 7) is always newsworthy, rider 9 (24, total 350) never; the
    // player's own offer to rider 8 is never collected.
    m_fn_iAddOffer(m_fn_iAddList(3, 1, 0, 1, 1), 0, 8, m_iTurn, g_iNoDate);
    m_fn_iAddOffer(m_fn_iAddList(1, 1, m_iTurn, 1), 0, 8, m_iTurn, g_iNoDate);
    m_fn_iAddOffer(m_fn_iAddList(g_iPlayerTeam, 1, m_iTurn, 1), 0, 8, m_iTurn, g_iNoDate);
    m_fn_iAddOffer(m_fn_iAddList(1, 8, m_iTurn, 1), 0, 7, m_iTurn, g_iNoDate);
    m_fn_iAddOffer(m_fn_iAddList(1, 8, m_iTurn, 1), 0, 9, m_iTurn, g_iNoDate);
    CTransferNewsEvents oNews;
    GM2_fnTransferContactStep(m_iTurn, &oNews);
    EXPECT_EQ(oNews.m_aiRenewalProposals, std::vector<int>{8});
    // Rider 8 has a next-season record: an offer to a rider under contract; rider 7 is free.
    const std::vector<CTransferNewsEvents::tdPair> aoContracted = {{8, 1}};
    const std::vector<CTransferNewsEvents::tdPair> aoFree = {{7, 1}};
    EXPECT_EQ(oNews.m_aoOffersToContractedCyclists, aoContracted);
    EXPECT_EQ(oNews.m_aoOffersToFreeCyclists, aoFree);
}

TEST_F(TransferDayTest, AnOfferNamingDeletedRowsReadsEmptyAndTheStepGoesOn)
{
    const int iBroken = m_fn_iAddOffer(999, 0, 998, m_iTurn, g_iNoDate);
    GM2_fnTransferContactStep(m_iTurn, nullptr);
    EXPECT_FALSE(m_fn_astrTakeReports().empty());
    // The fixture's own offer was still handled.
    EXPECT_NE(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, 1), g_iNoDate);
    EXPECT_NE(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, iBroken), g_iNoDate);
}

} // namespace
