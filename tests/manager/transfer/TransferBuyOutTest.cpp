// The buy-outs: the buyer's send and pricing, the seller's temporary answer, the final answer
// and their news; on the transfer_day fixture.
#include "manager/transfer/TransferBuyOut.h"

#include "manager/transfer/TransferDayTestSupport.h"
#include "manager/transfer/TransferNews.h"

namespace {

// The tests place buy-out rows in a chosen state, run one daily step for a given date and read the
// row back. A row moves through three dates: send (the buyer prices or answers), temporary answer
// (the seller responds) and final answer (the rider is contacted or the deal ends).
class TransferBuyOutTest : public TransferDayTest
{
protected:
    TransferBuyOutTest()
    {
        // Offers already in the fixture are removed first, because a step goes through the
        // buy-outs due that day and would mix their results and news with those of the test.
        m_fn_vClearOffers();
        // Rider 1 (team 2, a secondary protégé next season) is worth 625000: his team asks
        // 1.6 times that, 1000000.
        m_fn_vSetFloat(DYN_cyclist_finan_f_transfer_value, 1, 625000.0f);
    }

    // A buy-out of the rider by a team for a place of that status, with its row's state.
    int m_fn_iBuy(int _iBuyer, int _iCyclist, float _fAmount, float _fAsked, int _iAccepted, int _iSend,
                  int _iTemporary, int _iFinal, int _iStatus = 4)
    {
        // A buy-out hangs from a chain of rows, built from the top: the buyer's search list, the
        // offer to the rider, then the buy-out itself. The offer has no dates yet, since the rider
        // is contacted only once the teams have agreed.
        const int iOffer = m_fn_iAddOffer(m_fn_iAddList(_iBuyer, _iStatus, 0, 1), 0, _iCyclist, g_iNoDate, g_iNoDate);
        return m_fn_iAddBuyOut(iOffer, _fAmount, _fAsked, _iAccepted, _iSend, _iTemporary, _iFinal);
    }
    int m_fn_iRowInt(int _iColumn, int _iRow) { return m_fn_iGet(_iColumn, _iRow); }
    int m_fn_iAccepted(int _iRow) { return m_fn_iGet(DYN_transfer_team_to_team_gene_i_accepted, _iRow); }
    int m_fn_iFinal(int _iRow) { return m_fn_iGet(DYN_transfer_team_to_team_gene_i_final_answer_date, _iRow); }
    int m_fn_iTemporary(int _iRow) { return m_fn_iGet(DYN_transfer_team_to_team_gene_i_temporary_answer_date, _iRow); }
    int m_fn_iSend(int _iRow) { return m_fn_iGet(DYN_transfer_team_to_team_gene_i_send_date, _iRow); }
    float m_fn_fAmount(int _iRow) { return m_fn_fGet(DYN_transfer_team_to_team_finan_f_amount, _iRow); }
    float m_fn_fAsked(int _iRow) { return m_fn_fGet(DYN_transfer_team_to_team_finan_f_asked_price, _iRow); }
    // Dates count in units smaller than a day, so the difference is divided by g_iOneDay. The
    // division drops any part of a day.
    int m_fn_iDays(int _iDate) { return (_iDate - m_iTurn) / g_iOneDay; }
};

// The seller's floor is 90 % of his desired price, here 900000 out of 1000000. 890000 falls below
// it and 1000001 is above the price itself, so neither case depends on a random draw.
TEST_F(TransferBuyOutTest, TheSellerRefusesBelow90PercentAndAcceptsAboveItsDesiredPrice)
{
    EXPECT_EQ(GM2_fnTransferGetDesiredPrice(1), 1000000.0f);
    const int iFinal = m_iTurn + 5 * g_iOneDay;
    const int iRefused = m_fn_iBuy(1, 1, 890000, 0, 0, g_iNoDate, m_iTurn, iFinal);
    GM2_fnTransferBuyOutTemporaryAnswerStep(m_iTurn);
    EXPECT_EQ(m_fn_iAccepted(iRefused), 0);
    // A refusal clears the final answer date, which ends the negotiation, and leaves the asked
    // price at 0 because the seller names no price for an offer that low.
    EXPECT_EQ(m_fn_iFinal(iRefused), g_iNoDate);
    EXPECT_EQ(m_fn_fAsked(iRefused), 0.0f);

    m_fn_vClearOffers();
    const int iAccepted = m_fn_iBuy(1, 1, 1000001, 0, 0, g_iNoDate, m_iTurn, iFinal);
    GM2_fnTransferBuyOutTemporaryAnswerStep(m_iTurn);
    EXPECT_EQ(m_fn_iAccepted(iAccepted), 1);
    EXPECT_EQ(m_fn_fAsked(iAccepted), 1000000.0f);
    // The seller's price is recorded beside the offer but does not replace it: the buyer still
    // pays the 1000001 he offered.
    EXPECT_EQ(m_fn_fAmount(iAccepted), 1000001.0f);
    EXPECT_EQ(m_fn_iFinal(iAccepted), iFinal);
    // Neither buyer is the player, nor is rider 1 followed: no news.
    EXPECT_TRUE(m_aoNews.empty());
}

TEST_F(TransferBuyOutTest, BetweenTheTwoTheSellerAcceptsByTheRatioBeforeTheFinalDateAndAsksForMoreOnIt)
{
    int iAccepted = 0;
    // 950000 is halfway between the floor of 900000 and the price of 1000000, so the chance is
    // (950000 - 900000) / 100000 = 0.5, or about 100 acceptances in 200. The bounds of 70 and 130
    // leave roughly four standard deviations on either side.
    for (int iSeed = 1; iSeed <= 200; ++iSeed)
    {
        m_fn_vClearOffers();
        // A fixed seed for each round makes the count the same on every run. It has to be set
        // before the step, which makes the draw.
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        const int iRow = m_fn_iBuy(1, 1, 950000, 0, 0, g_iNoDate, m_iTurn, m_iTurn + 3 * g_iOneDay);
        GM2_fnTransferBuyOutTemporaryAnswerStep(m_iTurn);
        iAccepted += m_fn_iAccepted(iRow);
        // Either way the seller states his price.
        EXPECT_EQ(m_fn_fAsked(iRow), 1000000.0f);
        // An accepted offer needs no further move by the buyer. Otherwise the row goes back to him
        // with a send date of tomorrow, and the asked price is what he will answer.
        EXPECT_EQ(m_fn_iSend(iRow), m_fn_iAccepted(iRow) == 1 ? g_iNoDate : m_iTurn + g_iOneDay);
    }
    EXPECT_GT(iAccepted, 70);
    EXPECT_LT(iAccepted, 130);

    // On the final answer date the seller only renegotiates; the computer buyer answers
    // tomorrow through the send step.
    for (int iSeed = 1; iSeed <= 20; ++iSeed)
    {
        m_fn_vClearOffers();
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        // The temporary and final dates are both today, which is what rules out an acceptance. If
        // the 0.5 draw were still made, twenty refusals in a row would have a chance of about one
        // in a million.
        const int iRow = m_fn_iBuy(1, 1, 950000, 0, 0, g_iNoDate, m_iTurn, m_iTurn);
        GM2_fnTransferBuyOutTemporaryAnswerStep(m_iTurn);
        EXPECT_EQ(m_fn_iAccepted(iRow), 0);
        EXPECT_EQ(m_fn_fAsked(iRow), 1000000.0f);
        EXPECT_EQ(m_fn_iSend(iRow), m_iTurn + g_iOneDay);
    }
}

TEST_F(TransferBuyOutTest, AComputerBuyerTakesAnAskedPriceWithin15Percent)
{
    struct SCase
    {
        float m_fAsked;
        int m_iAccepted;
        float m_fAmount;
    };
    // The limit for an offer of 1000000 is 1150000, and it is included. Accepting raises the
    // amount to the asked price, while refusing 1160000 leaves the amount at 1000000.
    const SCase aoCases[] = {{1150000, 1, 1150000}, {1160000, 0, 1000000}, {1000000, 1, 1000000}};
    for (const SCase& roCase : aoCases)
    {
        m_fn_vClearOffers();
        const int iFinal = m_iTurn + 4 * g_iOneDay;
        // An asked price above 0 together with a send date of today is what makes this an answer
        // to the seller rather than a first offer, which would have its price worked out.
        const int iRow = m_fn_iBuy(1, 1, 1000000, roCase.m_fAsked, 0, m_iTurn, g_iNoDate, iFinal);
        GM2_fnTransferBuyOutSendStep(m_iTurn, nullptr);
        EXPECT_EQ(m_fn_iAccepted(iRow), roCase.m_iAccepted) << roCase.m_fAsked;
        EXPECT_EQ(m_fn_fAmount(iRow), roCase.m_fAmount) << roCase.m_fAsked;
        // A refusal withdraws the final answer; the seller's next answer records the outcome.
        EXPECT_EQ(m_fn_iFinal(iRow), roCase.m_iAccepted == 1 ? iFinal : g_iNoDate) << roCase.m_fAsked;
        // Even after a refusal the seller gets a temporary answer date, 2 to 4 days away, so that
        // his step can still close the row.
        const int iDays = m_fn_iDays(m_fn_iTemporary(iRow));
        EXPECT_GE(iDays, 2);
        // The answer may not come after the final date. On a refused row the final date is
        // g_iNoDate, and the minimum then gives the four-day bound because that value compares
        // later than real dates.
        EXPECT_LE(m_fn_iTemporary(iRow), std::min(m_fn_iFinal(iRow), m_iTurn + 4 * g_iOneDay));
    }
}

TEST_F(TransferBuyOutTest, AFirstPriceIsAroundTheBuyPriceWithinTheBuyersMoneyAndBuyersShareTheFinalDate)
{
    // An amount of 0 asks the send step to find a price. It draws one around the rider's 1000000,
    // within 10 % either way, and sets both answer dates as well.
    const int iFirst = m_fn_iBuy(1, 1, 0, 0, 0, m_iTurn, g_iNoDate, g_iNoDate);
    GM2_fnTransferBuyOutSendStep(m_iTurn, nullptr);
    EXPECT_GE(m_fn_fAmount(iFirst), 900000.0f);
    EXPECT_LE(m_fn_fAmount(iFirst), 1100000.0f);
    const int iFinal = m_fn_iFinal(iFirst);
    EXPECT_GE(m_fn_iDays(iFinal), 8);
    EXPECT_LE(m_fn_iDays(iFinal), 11);
    EXPECT_GE(m_fn_iDays(m_fn_iTemporary(iFirst)), 2);
    EXPECT_LE(m_fn_iDays(m_fn_iTemporary(iFirst)), 4);

    // A second buyer, short of money, the next day: he offers what he has and hears the
    // final answer with the first.
    m_fn_vSetFloat(DYN_team_finan_f_to_buy_cyclists, 4, 700000.0f);
    // The second row is sent one day later, so a final date of its own could differ from the
    // first. Sharing it lets the offers for one rider be settled on the same day.
    const int iSecond = m_fn_iBuy(4, 1, 0, 0, 0, m_iTurn + g_iOneDay, g_iNoDate, g_iNoDate);
    GM2_fnTransferBuyOutSendStep(m_iTurn + g_iOneDay, nullptr);
    // His 700000 is below the lowest price the draw can give, 900000, so the limit applies
    // whatever the draw. The result is also under the seller's floor: the cap does not check
    // whether the offer has a chance.
    EXPECT_EQ(m_fn_fAmount(iSecond), 700000.0f);
    EXPECT_EQ(m_fn_iFinal(iSecond), iFinal);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferBuyOutTest, ThePlayersPriceIsHisAndAComputerBuyerPricesThePlayersRiderByTheStatusOffered)
{
    // The player has already entered his amount, so the step must leave 777000 alone and fill in
    // the dates only.
    const int iHuman = m_fn_iBuy(g_iPlayerTeam, 1, 777000, 0, 0, m_iTurn, g_iNoDate, g_iNoDate);
    // Rider 5 is the player's: team 1 wants him as a leader.
    const int iFromPlayer = m_fn_iBuy(1, 5, 0, 0, 0, m_iTurn, g_iNoDate, g_iNoDate, 1);
    GM2_fnTransferBuyOutSendStep(m_iTurn, nullptr);
    EXPECT_EQ(m_fn_fAmount(iHuman), 777000.0f);
    EXPECT_NE(m_fn_iFinal(iHuman), g_iNoDate);
    // Rider 5 is worth 800000, times 1.6 as the player's team asks the price of a secondary
    // protégé: a leader's price is 1.0 to 1.2 times that.
    EXPECT_GE(m_fn_fAmount(iFromPlayer), 1280000.0f);
    // 800000 x 1.6 = 1280000 is the lowest price and 1280000 x 1.2 = 1536000 the highest; the
    // bound is rounded up a little.
    EXPECT_LE(m_fn_fAmount(iFromPlayer), 1540000.0f);
    // The player is given 2 or 3 days.
    EXPECT_GE(m_fn_iDays(m_fn_iTemporary(iFromPlayer)), 2);
    EXPECT_LE(m_fn_iDays(m_fn_iTemporary(iFromPlayer)), 3);

    // The player's answer: the buyer accepts within 15 %, else refuses and keeps his dates.
    m_fn_vClearOffers();
    const int iTaken = m_fn_iBuy(1, 5, 1000000, 1100000, 0, m_iTurn, g_iNoDate, m_iTurn + 5 * g_iOneDay);
    // This row starts as accepted, to show that the buyer's refusal sets the flag back to 0.
    // 1200000 is above the limit of 1150000 for an offer of 1000000.
    const int iLeft = m_fn_iBuy(4, 5, 1000000, 1200000, 1, m_iTurn, g_iNoDate, m_iTurn + 5 * g_iOneDay);
    GM2_fnTransferBuyOutSendStep(m_iTurn, nullptr);
    EXPECT_EQ(m_fn_iAccepted(iTaken), 1);
    EXPECT_EQ(m_fn_fAmount(iTaken), 1100000.0f);
    EXPECT_EQ(m_fn_iAccepted(iLeft), 0);
    EXPECT_EQ(m_fn_fAmount(iLeft), 1000000.0f);
    // This is where a sale by the player differs from one by a computer team: there a refusal by
    // the buyer clears the final answer date, here the date stays.
    EXPECT_EQ(m_fn_iFinal(iLeft), m_iTurn + 5 * g_iOneDay);
}

TEST_F(TransferBuyOutTest, ARiderAboutToDecideSnubsTheBuyerAndTheRowStaysUntouched)
{
    // Team 3 has already contacted the rider, who decides in 3 days. A buy-out gets its final
    // answer after 8 days at the earliest in the pricing test, so it would come after his
    // decision.
    m_fn_iAddOffer(m_fn_iAddList(3, 4, 0, 1), 0, 1, m_iTurn - g_iOneDay, m_iTurn + 3 * g_iOneDay);
    const int iRow = m_fn_iBuy(1, 1, 0, 0, 0, m_iTurn, g_iNoDate, g_iNoDate);
    // Debug output is switched on before the step because the line checked at the end is written
    // while the step runs.
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    GM2_fnTransferBuyOutSendStep(m_iTurn, nullptr);
    EXPECT_EQ(m_fn_fAmount(iRow), 0.0f);
    // The send date stays on today although nothing was sent: the step neither clears the row nor
    // gives it a new date.
    EXPECT_EQ(m_fn_iSend(iRow), m_iTurn);
    EXPECT_EQ(m_fn_iTemporary(iRow), g_iNoDate);
    EXPECT_EQ(m_fn_iFinal(iRow), g_iNoDate);
    // The decision date in the line is the offer's, three days after the turn. The literal is cut
    // after \xe9 because the c that follows is a hex digit and would become part of the escape.
    EXPECT_NE(m_fn_strTransferLog().find("L'\xe9quipe UNE se prend un vent sur l'achat de A.Aubert (date de d\xe9"
                                         "cision du cycliste: 13/7/2007)"),
              std::string::npos);
}

TEST_F(TransferBuyOutTest, ASendHurriesTheRidersOtherListsAndGoesToTheNewsCollector)
{
    // Both lists hold an offer for rider 1 and differ in their activation date. The one 10 days
    // away is brought forward to tomorrow, so that its team can still compete; the one 2 days away
    // is soon enough and keeps its date.
    const int iLate = m_fn_iAddList(4, 4, m_iTurn + 10 * g_iOneDay, 5);
    m_fn_iAddOffer(iLate, 4, 1, g_iNoDate, g_iNoDate);
    const int iSoon = m_fn_iAddList(3, 4, m_iTurn + 2 * g_iOneDay, 5);
    m_fn_iAddOffer(iSoon, 4, 1, g_iNoDate, g_iNoDate);
    m_fn_iBuy(1, 1, 0, 0, 0, m_iTurn, g_iNoDate, g_iNoDate);
    // The rider is marked as followed before the step runs. The event is then collected in oNews
    // as a pair; the other tests pass nullptr, so a collector is optional.
    m_fn_vSet(DYN_cyclist_gene_i_followed, 1, 1);
    CTransferNewsEvents oNews;
    GM2_fnTransferBuyOutSendStep(m_iTurn, &oNews);
    EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, iLate), m_iTurn + g_iOneDay);
    EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, iSoon), m_iTurn + 2 * g_iOneDay);
    const std::vector<CTransferNewsEvents::tdPair> aoExpected = {{1, 1}};
    EXPECT_EQ(oNews.m_aoOffersToContractedCyclists, aoExpected);
}

TEST_F(TransferBuyOutTest, ARiderWithoutRecordOrAlreadySignedIsReportedAndSkipped)
{
    // Three rows that cannot be priced share one step: a rider without a team next year, one who
    // has already signed and a broken link. One bad row must not stop the others from being
    // examined.
    const int iFree = m_fn_iBuy(1, 2, 0, 0, 0, m_iTurn, g_iNoDate, g_iNoDate);
    m_fn_vSet(DYN_next_year_fkIDcontract_cyclist, 1, 9);
    const int iSigned = m_fn_iBuy(1, 1, 0, 0, 0, m_iTurn, g_iNoDate, g_iNoDate);
    // A row naming an offer that no longer exists.
    const int iBroken =
        m_fn_iAddBuyOut(m_fn_iAddOffer(1, 0, 1, g_iNoDate, g_iNoDate), 0, 0, 0, m_iTurn, g_iNoDate, g_iNoDate);
    // The link is broken after the row has been built, as the helper needs a real offer to create
    // it.
    m_fn_vSet(DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist, iBroken, 999);
    GM2_fnTransferBuyOutSendStep(m_iTurn, nullptr);
    for (int iRow : {iFree, iSigned, iBroken})
    {
        EXPECT_EQ(m_fn_fAmount(iRow), 0.0f) << iRow;
        EXPECT_EQ(m_fn_iFinal(iRow), g_iNoDate) << iRow;
    }
    // The reports are taken once and searched twice, because taking them empties the list and
    // several rows add to it.
    const std::vector<std::string> astrReports = m_fn_astrTakeReports();
    EXPECT_TRUE(m_fn_bReportedIn(astrReports,
                                 "Une offre d'achat est faite pour un cycliste qui n'a pas d'\xe9quipe l'ann\xe9"
                                 "e prochaine"));
    EXPECT_TRUE(m_fn_bReportedIn(
        astrReports, "Une proposition d'achat est en train d'etre faite sur A.Aubert qui a d\xe9j\xe0 sign\xe9 un "
                     "contrat cette ann\xe9"
                     "e, c'est trop tard."));
}

TEST_F(TransferBuyOutTest, TheTemporaryAnswerNewsOfThePlayer)
{
    // The player sells rider 5: he is asked, then answered after his asked price.
    const int iAsked = m_fn_iBuy(1, 5, 1234567.8f, 0, 0, g_iNoDate, m_iTurn, m_iTurn + 5 * g_iOneDay);
    // This row is already accepted with an asked price, so the player gets the news of an answer
    // to his price rather than a new request.
    const int iAnswered = m_fn_iBuy(4, 5, 1300000, 1400000, 1, g_iNoDate, m_iTurn, m_iTurn + 5 * g_iOneDay);
    // The player buys rider 1 too low, then rider 8 (whose team asks 4000000 x 2.0) between
    // the floor and the price on the final answer date.
    const int iRefused = m_fn_iBuy(g_iPlayerTeam, 1, 800000, 0, 0, g_iNoDate, m_iTurn, m_iTurn + 5 * g_iOneDay);
    // Rider 8's team wants 8000000 and its floor is 7200000, so 7500000 falls between them. With
    // the final date today the seller has to renegotiate and no draw decides the result.
    const int iRenegotiated = m_fn_iBuy(g_iPlayerTeam, 8, 7500000, 0, 0, m_iTurn, m_iTurn, m_iTurn);
    GM2_fnTransferBuyOutTemporaryAnswerStep(m_iTurn);
    // ASSERT stops the test here if the number is wrong; the loop below would otherwise read past
    // the end of the news.
    ASSERT_EQ(m_aoNews.size(), 4u);
    struct SExpected
    {
        int m_iText, m_iObject, m_iFlag, m_iSender, m_iTeam;
        std::map<int, int> m_aiFields;
    };
    // The news come in the order of the rows. Field 10 holds the rider and 25 the buy-out row; 27
    // holds the amount offered, not the asked price, and drops the decimals: 1234567.8 becomes
    // 1234567.
    const SExpected aoExpected[] = {
        {941, 942, 6, 1, 1, {{10, 5}, {25, iAsked}, {27, 1234567}}},
        {979, 942, 6, 4, 4, {{10, 5}, {25, iAnswered}, {27, 1300000}}},
        {951, 952, 2, g_iPlayerTeam, 2, {{10, 1}, {25, iRefused}}},
        {955, 956, 8, g_iPlayerTeam, 0, {{10, 8}, {25, iRenegotiated}}},
    };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m_aoNews[i].m_iType, 9) << i;
        EXPECT_EQ(m_aoNews[i].m_iText, aoExpected[i].m_iText) << i;
        EXPECT_EQ(m_aoNews[i].m_iObject, aoExpected[i].m_iObject) << i;
        EXPECT_EQ(m_aoNews[i].m_iFlag, aoExpected[i].m_iFlag) << i;
        EXPECT_EQ(m_aoNews[i].m_iSenderType, 1) << i;
        EXPECT_EQ(m_aoNews[i].m_iSender, aoExpected[i].m_iSender) << i;
        EXPECT_EQ(m_aoNews[i].m_iTeam, aoExpected[i].m_iTeam) << i;
        EXPECT_EQ(m_aoNews[i].m_aiFields, aoExpected[i].m_aiFields) << i;
    }
    // The player answers a renegotiation through his menus: the send date is left alone.
    EXPECT_EQ(m_fn_fAsked(iRenegotiated), 8000000.0f);
    EXPECT_EQ(m_fn_iSend(iRenegotiated), m_iTurn);
    EXPECT_EQ(m_fn_iFinal(iRefused), g_iNoDate);
}

TEST_F(TransferBuyOutTest, AnAgreedSaleIsNewsToThePlayerBuyingAndForAFollowedRider)
{
    // The sale was agreed earlier, at the asked price, so the seller's step keeps the acceptance
    // and just announces it.
    const int iPlayer = m_fn_iBuy(g_iPlayerTeam, 1, 1000000, 1000000, 1, g_iNoDate, m_iTurn, m_iTurn + 3 * g_iOneDay);
    m_fn_vSet(DYN_cyclist_gene_i_followed, 8, 1);
    // 9000000 is above the 8000000 that rider 8's team wants, so acceptance is certain. Neither
    // team is the player's: this news exists because the rider is followed.
    m_fn_iBuy(1, 8, 9000000, 0, 0, g_iNoDate, m_iTurn, m_iTurn + 3 * g_iOneDay);
    GM2_fnTransferBuyOutTemporaryAnswerStep(m_iTurn);
    EXPECT_EQ(m_fn_iAccepted(iPlayer), 1);
    ASSERT_EQ(m_aoNews.size(), 2u);
    EXPECT_EQ(m_aoNews[0].m_iText, 982);
    EXPECT_EQ(m_aoNews[0].m_iSender, 2);
    EXPECT_EQ(m_aoNews[0].m_iTeam, 2);
    // Field 6 holds the buying team and field 10 the rider. The sender is the selling team.
    EXPECT_EQ(m_aoNews[0].m_aiFields, (std::map<int, int>{{6, g_iPlayerTeam}, {10, 1}}));
    EXPECT_EQ(m_aoNews[1].m_iText, 953);
    EXPECT_EQ(m_aoNews[1].m_iObject, 954);
    EXPECT_EQ(m_aoNews[1].m_iTeam, 3);
    EXPECT_EQ(m_aoNews[1].m_aiFields, (std::map<int, int>{{6, 1}, {10, 8}}));
}

TEST_F(TransferBuyOutTest, TheFinalAnswerSendsAnAgreedOfferToTheRiderOrEndsAFailedOne)
{
    // The four rows reach their final date together and differ in the accepted flag, in who sells
    // and in the buyer's money, so one step covers each outcome.
    const int iAgreed = m_fn_iBuy(g_iPlayerTeam, 1, 1000000, 0, 1, g_iNoDate, m_iTurn - g_iOneDay, m_iTurn);
    const int iFailed = m_fn_iBuy(g_iPlayerTeam, 8, 1000000, 0, 0, g_iNoDate, m_iTurn - g_iOneDay, m_iTurn);
    const int iFromPlayer = m_fn_iBuy(1, 5, 1000000, 0, 0, g_iNoDate, m_iTurn - g_iOneDay, m_iTurn);
    // The money is checked again on the final date, even for an accepted offer: 600000 is more
    // than the 500000 team 4 has left.
    m_fn_vSetFloat(DYN_team_finan_f_to_buy_cyclists, 4, 500000.0f);
    const int iPoor = m_fn_iBuy(4, 1, 600000, 0, 1, g_iNoDate, m_iTurn - g_iOneDay, m_iTurn);
    GM2_fnTransferBuyOutFinalAnswerStep(m_iTurn);
    // The result of an agreed sale is not in the buy-out row but in the offer it points to, whose
    // contact date becomes tomorrow. From then on the rider himself has to decide.
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date,
                        m_fn_iGet(DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist, iAgreed)),
              m_iTurn + g_iOneDay);
    // For a failed deal the step clears the temporary answer date, whether the seller is a
    // computer team or the player.
    EXPECT_EQ(m_fn_iTemporary(iFailed), g_iNoDate);
    EXPECT_EQ(m_fn_iTemporary(iFromPlayer), g_iNoDate);
    // The buyer short of money: nothing changes, and nothing retries it.
    EXPECT_EQ(m_fn_iTemporary(iPoor), m_iTurn - g_iOneDay);
    EXPECT_EQ(m_fn_iFinal(iPoor), m_iTurn);
    EXPECT_EQ(m_fn_iAccepted(iPoor), 1);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date,
                        m_fn_iGet(DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist, iPoor)),
              g_iNoDate);
    // Four rows give three news: the buyer short of money produces none. The order again follows
    // the rows.
    ASSERT_EQ(m_aoNews.size(), 3u);
    EXPECT_EQ(m_aoNews[0].m_iText, 943);
    EXPECT_EQ(m_aoNews[0].m_iFlag, 8);
    EXPECT_EQ(m_aoNews[0].m_iSender, 2);
    EXPECT_EQ(m_aoNews[0].m_aiFields, (std::map<int, int>{{10, 1}}));
    EXPECT_EQ(m_aoNews[1].m_iText, 945);
    EXPECT_EQ(m_aoNews[1].m_iTeam, 3);
    EXPECT_EQ(m_aoNews[2].m_iText, 968);
    EXPECT_EQ(m_aoNews[2].m_iSender, g_iPlayerTeam);
    EXPECT_EQ(m_aoNews[2].m_iTeam, 1);

    // A row without its offer is reported and changes nothing.
    m_fn_vClearOffers();
    const int iBroken =
        m_fn_iAddBuyOut(m_fn_iAddOffer(1, 0, 1, g_iNoDate, g_iNoDate), 0, 0, 1, g_iNoDate, g_iNoDate, m_iTurn);
    m_fn_vSet(DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist, iBroken, 0);
    // Reports left from the first part are thrown away, so that those read below come from the
    // next step.
    m_fn_astrTakeReports();
    GM2_fnTransferBuyOutFinalAnswerStep(m_iTurn);
    const std::vector<std::string> astrReports = m_fn_astrTakeReports();
    // Calling back() on an empty vector is undefined behaviour, so the test has to stop here if
    // nothing was reported.
    ASSERT_FALSE(astrReports.empty());
    EXPECT_NE(astrReports.back().find("DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist invalide !"),
              std::string::npos);
}

} // namespace
