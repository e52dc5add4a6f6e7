// The transfer news: the collector's lists and their publishing, the riders worth a news item,
// the signings told to the player, and the news told at once; on the transfer_day fixture.
#include "manager/transfer/TransferNews.h"

#include "manager/transfer/TransferDayTestSupport.h"

namespace {

class TransferNewsTest : public TransferDayTest
{
protected:
    TransferNewsTest() { m_fn_vClearOffers(); }

    std::vector<int> m_fn_aiList(int _iColumn, int _iRow)
    {
        DBS_CAccessor oColumn(m_poDatabase.get(), _iColumn);
        std::vector<int> aiValues;
        for (int i = 0; i < oColumn.GetListSize(EROW_Key, _iRow); ++i)
            aiValues.push_back(oColumn.iListGet(EROW_Key, _iRow, i));
        return aiValues;
    }
    int m_fn_iNumNewsRows() { return DBS_CAccessor(m_poDatabase.get(), DYN_transfer_news_IDtransfer_news).GetNumRows(); }
    // How often in 400 draws the rider is newsworthy.
    int m_fn_iNewsworthyCount(int _iCyclist)
    {
        int iCount = 0;
        for (int i = 0; i < 400; ++i)
            iCount += CTransferNewsEvents::m_fn_bIsNewsworthy(_iCyclist) ? 1 : 0;
        return iCount;
    }
    // The news told of a signing: none for text 0, else the text and the next one, from the
    // fixed sender, about the rider, naming the team (0: none).
    void m_fn_vExpectSigningNews(int _iCyclist, int _iText, int _iTeam)
    {
        if (_iText == 0)
        {
            EXPECT_TRUE(m_aoNews.empty()) << _iCyclist;
            return;
        }
        ASSERT_EQ(m_aoNews.size(), 1u) << _iCyclist;
        EXPECT_EQ(m_aoNews[0].m_iText, _iText) << _iCyclist;
        EXPECT_EQ(m_aoNews[0].m_iObject, _iText + 1) << _iCyclist;
        EXPECT_EQ(m_aoNews[0].m_iSenderType, 6) << _iCyclist;
        EXPECT_EQ(m_aoNews[0].m_iTeam, _iTeam) << _iCyclist;
        EXPECT_EQ(m_aoNews[0].m_aiFields, (std::map<int, int>{{10, _iCyclist}})) << _iCyclist;
    }
    // A list of a team that a rider signed through on a date.
    int m_fn_iSignedList(int _iTeam, int _iCyclist, int _iDate)
    {
        const int iList = m_fn_iAddList(_iTeam, 8, 0, 1);
        m_fn_vSet(DYN_search_list_fkIDcyclist_signed, iList, _iCyclist);
        m_fn_vSet(DYN_search_list_gene_i_signature_date, iList, _iDate);
        return iList;
    }
};

TEST_F(TransferNewsTest, ADayWithoutEventsPublishesNothing)
{
    CTransferNewsEvents oNews;
    oNews.m_fn_vBegin();
    oNews.m_fn_vPublish();
    EXPECT_EQ(m_fn_iNumNewsRows(), 0);
    EXPECT_TRUE(m_aoNews.empty());
}

TEST_F(TransferNewsTest, TheDaysListsArePublishedInOneRowWithASummaryNews)
{
    // Rider 8 is followed: his team's renewal proposal; riders 7 (always newsworthy) and 4
    // (followed) free, offered by teams 1 and 4; the player's own offer is never collected.
    m_fn_vSet(DYN_cyclist_gene_i_followed, 4, 1);
    CTransferNewsEvents oNews;
    oNews.m_fn_vBegin();
    oNews.m_fn_vOfferReachesCyclist(3, 3, 8, m_iTurn);
    oNews.m_fn_vOfferReachesCyclist(g_iPlayerTeam, 3, 8, m_iTurn);
    oNews.m_fn_vOfferReachesCyclist(1, 2, 7, m_iTurn);
    oNews.m_fn_vOfferReachesCyclist(4, 62, 4, m_iTurn);
    oNews.m_fn_vPublish();
    ASSERT_EQ(m_fn_iNumNewsRows(), 1);
    const int iRow = DBS_CAccessor(m_poDatabase.get(), DYN_transfer_news_IDtransfer_news).iGet(EROW_Index, 0);
    EXPECT_EQ(m_fn_aiList(DYN_transfer_news_gene_li_renewal_proposals, iRow), std::vector<int>{8});
    // The offers to free riders are sorted by rider.
    EXPECT_EQ(m_fn_aiList(DYN_transfer_news_gene_li_free_offer_cyclists, iRow), (std::vector<int>{4, 7}));
    EXPECT_EQ(m_fn_aiList(DYN_transfer_news_gene_li_free_offer_teams, iRow), (std::vector<int>{4, 1}));
    EXPECT_TRUE(m_fn_aiList(DYN_transfer_news_gene_li_renewals_signed, iRow).empty());
    EXPECT_TRUE(m_fn_aiList(DYN_transfer_news_gene_li_contracted_offer_cyclists, iRow).empty());
    ASSERT_EQ(m_aoNews.size(), 1u);
    EXPECT_EQ(m_aoNews[0].m_iType, 9);
    EXPECT_EQ(m_aoNews[0].m_iText, 1037);
    EXPECT_EQ(m_aoNews[0].m_iObject, 1038);
    EXPECT_EQ(m_aoNews[0].m_iFlag, 1);
    EXPECT_EQ(m_aoNews[0].m_iSenderType, 6);
    // The fixed sender keeps no id, but the news service refuses an id of 0.
    EXPECT_NE(m_aoNews[0].m_iSender, 0);
    EXPECT_EQ(m_aoNews[0].m_aiFields, (std::map<int, int>{{42, iRow}}));

    // Publishing keeps the lists; the next day's begin empties them.
    EXPECT_EQ(oNews.m_aiRenewalProposals, std::vector<int>{8});
    oNews.m_fn_vBegin();
    oNews.m_fn_vPublish();
    EXPECT_EQ(m_fn_iNumNewsRows(), 1);
}

TEST_F(TransferNewsTest, ANewsworthyRiderIsDrawnByHisTotalOrHisPotential)
{
    struct SCase
    {
        int m_iAge, m_iTeam, m_iPotential;
        float m_fTotal;
        int m_iMin, m_iMax; // of 400 draws
    };
    const SCase aoCases[] = {
        {23, 4, 8, 370, 150, 250}, {23, 4, 8, 376, 400, 400}, {23, 4, 8, 364, 0, 0},   {30, 4, 1, 365, 150, 250},
        {21, 4, 8, 300, 400, 400}, {21, 4, 7, 300, 400, 400}, {22, 4, 5, 400, 40, 130}, {21, 4, 4, 400, 0, 0},
        // A young rider without a team is judged on what he is.
        {19, 62, 8, 300, 0, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        m_fn_vSet(DYN_cyclist_gene_i_age, 10, roCase.m_iAge);
        m_fn_vSet(DYN_cyclist_fkIDteam, 10, roCase.m_iTeam);
        m_fn_vSet(DYN_cyclist_gene_i_potential, 10, roCase.m_iPotential);
        m_fn_vSetFloat(DYN_cyclist_gene_f_total_carac, 10, roCase.m_fTotal);
        const int iCount = m_fn_iNewsworthyCount(10);
        EXPECT_GE(iCount, roCase.m_iMin) << roCase.m_iAge << " " << roCase.m_iPotential << " " << roCase.m_fTotal;
        EXPECT_LE(iCount, roCase.m_iMax) << roCase.m_iAge << " " << roCase.m_iPotential << " " << roCase.m_fTotal;
    }
    EXPECT_TRUE(CTransferNewsEvents::m_fn_bIsStar(8));
    m_fn_vSetFloat(DYN_cyclist_gene_f_total_carac, 8, 380.0f);
    EXPECT_FALSE(CTransferNewsEvents::m_fn_bIsStar(8));
    EXPECT_TRUE(CTransferNewsEvents::m_fn_bIsFollowed(8));
    EXPECT_FALSE(CTransferNewsEvents::m_fn_bIsFollowed(7));
}

TEST_F(TransferNewsTest, ThePlayersOwnSigningsAreToldAtOnce)
{
    struct SCase
    {
        int m_iCyclist, m_iMonth;
        int m_iText; // 0: no news
    };
    // Rider 5 is the player's own (a renewal), rider 1 is under contract elsewhere, rider 2
    // free; a free rider joining in January is no news.
    const SCase aoCases[] = {{5, 7, 947}, {1, 7, 993}, {2, 7, 991}, {2, 1, 0}, {5, 1, 947}};
    for (const SCase& roCase : aoCases)
    {
        m_aoNews.clear();
        CTransferNewsEvents oNews;
        const int iDate = m_fn_iDate(roCase.m_iMonth, 10);
        oNews.m_fn_vSigning(iDate, m_fn_iSignedList(g_iPlayerTeam, roCase.m_iCyclist, iDate), roCase.m_iCyclist);
        EXPECT_TRUE(oNews.m_aiRenewalsSigned.empty());
        EXPECT_TRUE(oNews.m_aoSignedElsewhere.empty());
        m_fn_vExpectSigningNews(roCase.m_iCyclist, roCase.m_iText, 0);
    }
}

TEST_F(TransferNewsTest, TheOtherSigningsAreToldOrListedByWhoTheRiderIs)
{
    struct SCase
    {
        int m_iCyclist, m_iTeam;
        int m_iText; // 0: none told at once
        bool m_bRenewalListed, m_bMoveListed;
    };
    const SCase aoCases[] = {
        // A star re-signed by his team: told, and listed.
        {8, 3, 960, true, false},
        // A rider with whom the player holds a precontact, free: told, and listed.
        {9, 1, 999, false, true},
        // A newsworthy rider: listed only.
        {7, 1, 0, false, true},
        // A followed rider under contract, bought.
        {1, 4, 1001, false, true},
        // A rider of no interest.
        {2, 1, 0, false, false},
    };
    m_fn_vSet(DYN_cyclist_gene_i_followed, 8, 0);
    m_fn_vSet(DYN_cyclist_gene_i_followed, 1, 1);
    for (const SCase& roCase : aoCases)
    {
        m_aoNews.clear();
        CTransferNewsEvents oNews;
        oNews.m_fn_vSigning(m_iTurn, m_fn_iSignedList(roCase.m_iTeam, roCase.m_iCyclist, m_iTurn), roCase.m_iCyclist);
        EXPECT_EQ(oNews.m_aiRenewalsSigned.size(), roCase.m_bRenewalListed ? 1u : 0u) << roCase.m_iCyclist;
        EXPECT_EQ(oNews.m_aoSignedElsewhere.size(), roCase.m_bMoveListed ? 1u : 0u) << roCase.m_iCyclist;
        if (roCase.m_bMoveListed)
        {
            EXPECT_EQ(oNews.m_aoSignedElsewhere[0], std::make_pair(roCase.m_iCyclist, roCase.m_iTeam));
        }
        m_fn_vExpectSigningNews(roCase.m_iCyclist, roCase.m_iText, roCase.m_iTeam);
    }

    // The player wanted rider 2 too: he hears he lost him.
    m_aoNews.clear();
    m_fn_iAddOffer(m_fn_iAddList(g_iPlayerTeam, 8, 0, 1), 0, 2, m_iTurn - 5 * g_iOneDay, m_iTurn);
    CTransferNewsEvents oNews;
    oNews.m_fn_vSigning(m_iTurn, m_fn_iSignedList(1, 2, m_iTurn), 2);
    ASSERT_EQ(m_aoNews.size(), 1u);
    EXPECT_EQ(m_aoNews[0].m_iText, 949);
    EXPECT_EQ(m_aoNews[0].m_iObject, 950);
    EXPECT_EQ(m_aoNews[0].m_iSenderType, 2);
    EXPECT_EQ(m_aoNews[0].m_iSender, 2);
    EXPECT_EQ(m_aoNews[0].m_iTeam, 1);
    EXPECT_TRUE(oNews.m_aoSignedElsewhere.empty());
}

TEST_F(TransferNewsTest, AnInterSeasonMoveIsListedWhenAHumanTeamOrAWorthyRiderIsConcerned)
{
    CTransferNewsEvents oNews;
    EXPECT_EQ(oNews.m_fn_iInterSeasonMove(8, 3, 3), 3);
    EXPECT_EQ(oNews.m_fn_iInterSeasonMove(8, 3, DYN_team_LOOSER_TEAM), DYN_team_LOOSER_TEAM);
    EXPECT_TRUE(oNews.m_aoLeavers.empty());
    EXPECT_EQ(oNews.m_fn_iInterSeasonMove(2, 3, 1), 0);
    EXPECT_EQ(oNews.m_fn_iInterSeasonMove(2, 3, g_iPlayerTeam), g_iPlayerTeam);
    EXPECT_EQ(oNews.m_fn_iInterSeasonMove(8, 3, 1), 1);
    const std::vector<CTransferNewsEvents::tdPair> aoExpected = {{2, 3}, {8, 3}};
    EXPECT_EQ(oNews.m_aoLeavers, aoExpected);
}

TEST_F(TransferNewsTest, AnUndecidedRiderIsNewsWhenThePlayerCares)
{
    // The current date is the day before the decision.
    CTransferNewsEvents::m_fn_vTransferOfferUnsolved(2);
    EXPECT_TRUE(m_aoNews.empty());
    m_fn_iAddOffer(m_fn_iAddList(g_iPlayerTeam, 8, 0, 1), 0, 2, m_iTurn - 5 * g_iOneDay, m_iTurn);
    CTransferNewsEvents::m_fn_vTransferOfferUnsolved(2);
    // The player's own rider.
    CTransferNewsEvents::m_fn_vTransferOfferUnsolved(5);
    ASSERT_EQ(m_aoNews.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(m_aoNews[i].m_iText, 962);
        EXPECT_EQ(m_aoNews[i].m_iObject, 950);
        EXPECT_EQ(m_aoNews[i].m_iSenderType, 2);
    }
    EXPECT_EQ(m_aoNews[0].m_aiFields, (std::map<int, int>{{10, 2}}));
    EXPECT_EQ(m_aoNews[1].m_iSender, 5);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    // Two offers of the player to one rider are reported.
    m_fn_iAddOffer(m_fn_iAddList(g_iPlayerTeam, 8, 0, 1), 0, 2, m_iTurn - 5 * g_iOneDay, m_iTurn);
    CTransferNewsEvents::m_fn_vTransferOfferUnsolved(2);
    EXPECT_TRUE(m_fn_bReported("Le joueur humain a fait plusieurs proposition au meme cycliste"));
}

TEST_F(TransferNewsTest, TheNewsToldAtOnce)
{
    m_fn_vSet(DYN_cyclist_gene_i_followed, 2, 1);
    CTransferNewsEvents::m_fn_vBadlyTaken(5);
    CTransferNewsEvents::m_fn_vNotReSigned(2, 3);
    CTransferNewsEvents::m_fn_vNotReSigned(9, 4); // neither followed nor newsworthy
    CTransferNewsEvents::m_fn_vOfferWithdrawn(1, g_iPlayerTeam, 5);
    CTransferNewsEvents::m_fn_vOfferWithdrawn(1, 3, 2); // not the player's rider
    CTransferNewsEvents::m_fn_vRelegation(4, 9);
    EXPECT_TRUE(m_fn_bReported("CAS DE RELEGATION !!! Youpi !"));
    CTransferNewsEvents::m_fn_vSigningRefused(7);
    struct SExpected
    {
        int m_iText, m_iObject, m_iFlag, m_iSenderType, m_iSender, m_iTeam, m_iCyclist;
    };
    const SExpected aoExpected[] = {
        {1005, 950, 1, 2, 5, 0, 5}, {989, 990, 1, 1, 3, 3, 2}, {970, 971, 1, 1, 1, 1, 5},
        {977, 978, 1, 1, 4, 4, 9},  {1136, 1137, 18, 6, 7, 0, 7},
    };
    ASSERT_EQ(m_aoNews.size(), std::size(aoExpected));
    for (std::size_t i = 0; i < std::size(aoExpected); ++i)
    {
        const SRecordedNews& roNews = m_aoNews[i];
        EXPECT_EQ(roNews.m_iType, 9) << i;
        EXPECT_EQ(roNews.m_iText, aoExpected[i].m_iText) << i;
        EXPECT_EQ(roNews.m_iObject, aoExpected[i].m_iObject) << i;
        EXPECT_EQ(roNews.m_iFlag, aoExpected[i].m_iFlag) << i;
        EXPECT_EQ(roNews.m_iSenderType, aoExpected[i].m_iSenderType) << i;
        if (aoExpected[i].m_iSenderType != 6)
        {
            EXPECT_EQ(roNews.m_iSender, aoExpected[i].m_iSender) << i;
        }
        EXPECT_EQ(roNews.m_iTeam, aoExpected[i].m_iTeam) << i;
        EXPECT_EQ(roNews.m_aiFields, (std::map<int, int>{{10, aoExpected[i].m_iCyclist}})) << i;
    }
}

TEST_F(TransferNewsTest, TooManyRidersOn10OctoberNamesTheLeastRecentSignings)
{
    CTransferNewsEvents::m_fn_vTooManyRiders(g_iPlayerTeam, 1);
    EXPECT_TRUE(m_aoNews.empty());
    m_fn_iSignedList(g_iPlayerTeam, 2, m_fn_iDate(8, 5));
    m_fn_iSignedList(g_iPlayerTeam, 7, m_fn_iDate(8, 1));
    m_fn_iSignedList(1, 1, m_fn_iDate(7, 1)); // another team's
    m_fn_iSignedList(g_iPlayerTeam, 9, m_fn_iDate(8, 20));
    // 31 riders: the least recent signing.
    CTransferNewsEvents::m_fn_vTooManyRiders(g_iPlayerTeam, 1);
    // 35: all three.
    CTransferNewsEvents::m_fn_vTooManyRiders(g_iPlayerTeam, 5);
    ASSERT_EQ(m_aoNews.size(), 2u);
    EXPECT_EQ(m_aoNews[0].m_iText, 1140);
    EXPECT_EQ(m_aoNews[0].m_iObject, 1141);
    EXPECT_EQ(m_aoNews[0].m_iFlag, 18);
    EXPECT_EQ(m_aoNews[0].m_iSenderType, 6);
    EXPECT_EQ(m_aoNews[0].m_aiCyclists, std::vector<int>{7});
    EXPECT_EQ(m_aoNews[1].m_aiCyclists, (std::vector<int>{9, 2, 7}));
}

} // namespace
