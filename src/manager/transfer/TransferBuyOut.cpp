// The three buy-out steps of the day turn and the pricing of both sides.
#include "manager/transfer/TransferBuyOut.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Options.h"
#include "core/signal/Event.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/transfer/AffiliationStatus.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferDates.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferNews.h"
#include "manager/transfer/TransferRows.h"

#include <algorithm>

namespace {

// A range of days drawn by the days left in the year (rows from that many days left on).
struct SDaysByDaysLeft
{
    // Rows stand from the highest bound down, because the first one reached is used; the INT_MIN
    // row at the end catches the last days of the year.
    int m_iDaysLeftFrom;
    int m_iMin;
    int m_iMax;
};
// Until the final answer of a first price.
constexpr SDaysByDaysLeft g_aoFinalAnswerDays[] = {{21, 8, 11}, {16, 6, 9}, {9, 3, 5}, {INT_MIN, 2, 3}};
// Until a computer seller's temporary answer.
constexpr SDaysByDaysLeft g_aoTemporaryAnswerDays[] = {{21, 2, 4}, {16, 2, 3}, {9, 1, 3}, {INT_MIN, 1, 2}};
// The player is given 2 or 3 days to answer.
constexpr int g_iPlayerAnswerMinDays = 2;
constexpr int g_iPlayerAnswerMaxDays = 3;

// A computer buyer accepts an asked price up to this much above his last amount.
constexpr float g_fBuyerMargin = 1.15f;
// A computer seller refuses below this share of his desired price.
constexpr float g_fSellerFloor = 0.9f;

// The first price of a computer buyer to the player, by the status he offers the rider.
struct SPlayerPriceRange
{
    // Compared with the status of the buyer's search list, not with what the rider demands.
    int m_iStatusId;
    // The two bounds are factors of the rider's buy price: at a price of 100,000 a leader's place
    // draws between 100,000 and 120,000, before rounding and the limit of the buyer's money.
    float m_fMin;
    float m_fMax;
};
constexpr SPlayerPriceRange g_aoPlayerPriceRanges[] = {
    {GM2_STATUS_LEADER, 1.0f, 1.2f},
    {GM2_STATUS_PROTEGE, 0.95f, 1.1f},
    {GM2_STATUS_LUXE, 0.9f, 1.05f},
};
// Its status 0 is not compared with anything: the range is the starting choice, kept when no row
// of the table matches.
constexpr SPlayerPriceRange g_oOtherPlayerPriceRange = {0, 0.8f, 1.0f};

// The news of the negotiations.
constexpr GM2_STransferNewsText g_oNewsPlayerAsked = {941, 942, 6};
constexpr GM2_STransferNewsText g_oNewsPlayerRenegotiation = {979, 942, 6};
constexpr GM2_STransferNewsText g_oNewsAgreedToHumanBuyer = {943, 944, 8};
constexpr GM2_STransferNewsText g_oNewsRefusedToHumanBuyer = {945, 946, 1};
constexpr GM2_STransferNewsText g_oNewsRefusedToHumanSeller = {968, 969, 1};
constexpr GM2_STransferNewsText g_oNewsSaleToHumanBuyer = {982, 983, 1};
constexpr GM2_STransferNewsText g_oNewsSaleFollowed = {953, 954, 1};
constexpr GM2_STransferNewsText g_oNewsSellerRefuses = {951, 952, 2};
constexpr GM2_STransferNewsText g_oNewsSellerRenegotiates = {955, 956, 8};

// Takes the first row whose bound the days left reach, so the order of the rows matters. With 18
// days left the final answer table skips 21, stops at 16 and draws from 6 to 9 days. The return
// after the loop serves only a table whose last bound is not reached; both tables here end with
// INT_MIN.
int fnDrawDays(const SDaysByDaysLeft* _poRows, std::size_t _uiNumRows, int _iDate)
{
    const int iDaysLeft = fn_iGetTransferDaysLeft(_iDate);
    for (std::size_t i = 0; i < _uiNumRows; ++i)
        if (iDaysLeft >= _poRows[i].m_iDaysLeftFrom)
            return fn_poGetRandom()->m_fn_iGetIntRange(_poRows[i].m_iMin, _poRows[i].m_iMax);
    return _poRows[_uiNumRows - 1].m_iMin;
}

// The parties of a buy-out row: the rider of the attached offer, his team (the seller) and
// the team of the offer's search list (the buyer).
struct SBuyOut
{
    // Only ids are held. Amounts, dates and the accepted mark change while a row is handled, so
    // the functions below read them from the table when they need them.
    int m_iRow;
    int m_iOffer;
    int m_iCyclist;
    int m_iSeller;
    int m_iBuyer;
};

// Each read needs the id found by the one before it: row, offer, rider, then his present team. The
// buyer is not stored in the row itself but reached through the offer.
SBuyOut fnGetBuyOut(int _iRow)
{
    SBuyOut oBuyOut;
    oBuyOut.m_iRow = _iRow;
    oBuyOut.m_iOffer = GM2_fnTransferGetInt(DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist, _iRow);
    oBuyOut.m_iCyclist = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, oBuyOut.m_iOffer);
    oBuyOut.m_iSeller = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, oBuyOut.m_iCyclist);
    oBuyOut.m_iBuyer = GM2_fnTransferGetOfferTeam(oBuyOut.m_iOffer);
    return oBuyOut;
}

// What the buyer puts on the table: his first price, later replaced by the asked price if a
// computer buyer accepts it.
float fnGetAmount(int _iRow)
{
    return GM2_fnTransferGetFloat(DYN_transfer_team_to_team_finan_f_amount, _iRow);
}

// 0 means that the seller has not named a price yet. The send, the player's news and the computer
// seller's answer all use this to tell a first price from a renegotiation.
float fnGetAskedPrice(int _iRow)
{
    return GM2_fnTransferGetFloat(DYN_transfer_team_to_team_finan_f_asked_price, _iRow);
}

// Read twice in a negotiation: it limits the first price, and the final answer compares it again
// with the agreed amount.
float fnGetTransferMoney(int _iTeam)
{
    return GM2_fnTransferGetFloat(DYN_team_finan_f_to_buy_cyclists, _iTeam);
}

// What a team must pay the rider's team for him.
float fnGetBuyPrice(int _iCyclist)
{
    // A temporary rider offer is initialised just to read its price, so each call does that work
    // again; nothing is kept between calls.
    CCyclistOffer oRider;
    oRider.m_fn_vInit(_iCyclist, true);
    return oRider.m_fBuyPrice;
}

// The buy-out rows of the offers made to a rider, in table order of the offers.
std::vector<int> fnGetBuyOutsOf(int _iCyclist)
{
    std::vector<int> aiRows;
    for (int iOffer : GM2_fnTransferGetOffersTo(_iCyclist))
    {
        // A link of 0 means that the offer has no buy-out, as for a rider who needs none.
        const int iRow = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, iOffer);
        if (iRow != 0)
            aiRows.push_back(iRow);
    }
    return aiRows;
}

// Every buyer of a rider hears the final answer the same day: the earliest one already set.
int fnGetFinalAnswerDate(int _iCyclist, int _iDate)
{
    // The minimum starts from the "no date" value, which therefore has to sort after real dates.
    // Rows closed by fnFail carry that value again and so no longer influence the day shared by
    // the other buyers.
    int iFinal = GM2_TRANSFER_NO_DATE;
    for (int iRow : fnGetBuyOutsOf(_iCyclist))
        iFinal = std::min(iFinal, GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, iRow));
    // Only the first buyer gets here and draws the day: with 10 days left, 3 to 5 days from now.
    // Later buyers find his date and take it over, however near it is.
    if (iFinal == GM2_TRANSFER_NO_DATE)
        iFinal = _iDate + fnDrawDays(g_aoFinalAnswerDays, std::size(g_aoFinalAnswerDays), _iDate) * GM2_TRANSFER_DAY;
    return iFinal;
}

// Another team is negotiating for the rider: his other search lists go out tomorrow at the
// latest, so that their offers can meet his decision.
void fnHurryListsOf(int _iCyclist, int _iDate)
{
    for (int iOffer : GM2_fnTransferGetOffersTo(_iCyclist))
    {
        const int iList = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
        const int iActivation = GM2_fnTransferGetInt(DYN_search_list_gene_i_activation_date, iList);
        // A list without a date, or due within two days, keeps what it has. For a send on day 10,
        // a list due on day 12 stays there, while one due on day 13 is moved to day 11.
        if (iActivation == GM2_TRANSFER_NO_DATE || iActivation <= _iDate + 2 * GM2_TRANSFER_DAY)
            continue;
        const int iActivationNew = _iDate + GM2_TRANSFER_DAY;
        GM2_fnTransferSetInt(DYN_search_list_gene_i_activation_date, iList, iActivationNew);
        if (Basic_fnIsDebug())
        {
            GM2_fnTransferDebugLog(">> Activation en cascade a cause du cycliste %s",
                                   GM2_fnTransferCyclistName(_iCyclist).c_str());
            GM2_fnTransferDebugLog("%s", GM2_fnTransferSearchListText(iList).c_str());
            const GM2_STransferDay oOld = GM2_fnTransferGetDay(iActivation);
            const GM2_STransferDay oNew = GM2_fnTransferGetDay(iActivationNew);
            GM2_fnTransferDebugLog("   %d/%d  -> %d/%d", oOld.m_iDay, oOld.m_iMonth, oNew.m_iDay, oNew.m_iMonth);
        }
    }
}

// The buyer took the seller's asked price: the sale is agreed at that price.
void fnAccept(int _iRow, float _fPrice)
{
    GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_accepted, _iRow, 1);
    // The amount is overwritten because the final answer compares this field, not the asked price,
    // with the buyer's money.
    GM2_fnTransferSetFloat(DYN_transfer_team_to_team_finan_f_amount, _iRow, _fPrice);
}

// Closes the negotiation. Without its final date the row is no longer picked by the final answer
// step, nor counted when the shared date of the rider's buyers is looked up.
void fnFail(int _iRow)
{
    GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_accepted, _iRow, 0);
    GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, _iRow, GM2_TRANSFER_NO_DATE);
}

// A first price: the buy price times the draw, rounded, within the buyer's money.
void fnSetFirstPrice(int _iRow, int _iCyclist, int _iBuyer, float _fMin, float _fMax)
{
    // The limit is applied after the rounding, so an amount cut down to the buyer's money need not
    // be a round one. For a buy price of 100,000 and a draw of 1.05, a buyer with 90,000 offers
    // 90,000.
    const float fPrice = CCyclistOffer::m_fn_fRoundValue(fnGetBuyPrice(_iCyclist) *
                                                         fn_poGetRandom()->m_fn_fGetFloatRange(_fMin, _fMax));
    GM2_fnTransferSetFloat(DYN_transfer_team_to_team_finan_f_amount, _iRow,
                           std::min(fPrice, fnGetTransferMoney(_iBuyer)));
}

// The sale agreed at a temporary answer: the player buying hears it, and so does he of a
// rider he follows bought by another team.
void fnSaleNews(const SBuyOut& _roBuyOut)
{
    const GM2_STransferNewsText* poNews = nullptr;
    if (GM2_fnTransferIsHumanTeam(_roBuyOut.m_iBuyer))
        poNews = &g_oNewsSaleToHumanBuyer;
    else if (CTransferNewsEvents::m_fn_bIsFollowed(_roBuyOut.m_iCyclist))
        poNews = &g_oNewsSaleFollowed;
    // A sale between computer teams of a rider the player does not follow passes without news.
    if (poNews == nullptr)
        return;
    const int iNews =
        GM2_fnTransferCreateTeamNews(*poNews, _roBuyOut.m_iSeller, _roBuyOut.m_iSeller, _roBuyOut.m_iCyclist);
    // The buyer goes into field 6 by hand, since the call above names only the seller and the
    // rider.
    RegFire2(SetNewsField6(), iNews, _roBuyOut.m_iBuyer);
}

// Agrees to the buyer's own amount, which stays unchanged, unlike in fnAccept. With 110,000
// offered and 100,000 desired, the amount remains 110,000 and the asked price becomes 100,000,
// which GM2_fnTransferGetDesiredPrice then finds for the rider's other buyers.
void fnAgree(const SBuyOut& _roBuyOut, float _fDesired)
{
    GM2_fnTransferDebugLog("    => ACCEPTEE !");
    GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_accepted, _roBuyOut.m_iRow, 1);
    GM2_fnTransferSetFloat(DYN_transfer_team_to_team_finan_f_asked_price, _roBuyOut.m_iRow, _fDesired);
    fnSaleNews(_roBuyOut);
}

// Whether the send can go on: the rider must be under contract for next season and not yet
// signed for it.
bool fnCanBuy(int _iCyclist)
{
    // Both failures below are reported as errors, and fnSend then returns before it sets any price
    // or date.
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, _iCyclist);
    if (iRecord == 0)
    {
        VZ_REPORT("iNextYearId != 0",
                  "Une offre d'achat est faite pour un cycliste qui n'a pas d'\xe9quipe l'ann\xe9" "e prochaine");
        return false;
    }
    if (GM2_fnTransferGetInt(DYN_next_year_fkIDcontract_cyclist, iRecord) != 0)
    {
        VZ_REPORT("0 == iNewContractId",
                  Basic_fnFormatStd("Une proposition d'achat est en train d'etre faite sur %s qui a d\xe9j\xe0 sign\xe9 "
                                    "un contrat cette ann\xe9" "e, c'est trop tard.",
                                    GM2_fnTransferCyclistName(_iCyclist).c_str())
                      .c_str());
        return false;
    }
    return true;
}

// Handles a first price as well as a computer buyer's answer to an asked price. The order counts:
// pricing can change the amount or clear the final date, the temporary date is limited by the
// final one, and the news event needs the temporary date.
void fnSend(int _iRow, int _iDate, CTransferNewsEvents* _poNews)
{
    const SBuyOut oBuyOut = fnGetBuyOut(_iRow);
    if (!fnCanBuy(oBuyOut.m_iCyclist))
        return;
    const std::string strCyclist = GM2_fnTransferCyclistName(oBuyOut.m_iCyclist);
    const std::string strBuyer = GM2_fnTransferTeamName(oBuyOut.m_iBuyer);
    // A rider about to decide does not listen to his team's buyers: the row waits untouched.
    const int iPending = GM2_fnTransferGetPendingDecision(oBuyOut.m_iCyclist, _iDate);
    if (iPending != GM2_TRANSFER_NO_DATE)
    {
        const GM2_STransferDay oDay = GM2_fnTransferGetDay(iPending);
        GM2_fnTransferDebugLog("L'\xe9quipe %s se prend un vent sur l'achat de %s (date de d\xe9"
                               "cision du cycliste: %d/%d/%d)",
                               strBuyer.c_str(), strCyclist.c_str(), oDay.m_iDay, oDay.m_iMonth, oDay.m_iYear);
        return;
    }
    GM2_fnTransferDebugLog("%s", "");
    GM2_fnTransferDebugLog("-=> Une offre a \xe9t\xe9 envoy\xe9" "e par %s \xe0 %s pour racheter %s,", strBuyer.c_str(),
                           GM2_fnTransferTeamName(oBuyOut.m_iSeller).c_str(), strCyclist.c_str());
    const bool bHumanSeller = GM2_fnTransferIsHumanTeam(oBuyOut.m_iSeller);
    // The buyer is tested before the seller, so a price written by a player's menus is left alone
    // whoever owns the rider.
    if (GM2_fnTransferIsHumanTeam(oBuyOut.m_iBuyer))
    {
        // The player's price is the one his menus wrote.
        GM2_fnTransferDebugLog("-=> Player to IA");
        GM2_fnTransferDebugLog("   rien a faire");
    }
    else if (bHumanSeller)
        GM2_fnTransferPriceComputerToPlayer(_iRow, oBuyOut.m_iCyclist, oBuyOut.m_iBuyer);
    else
        GM2_fnTransferPriceComputerToComputer(_iRow, oBuyOut.m_iCyclist, oBuyOut.m_iBuyer);

    const float fAsked = fnGetAskedPrice(_iRow);
    // Only a first price is given a final answer date. A renegotiation keeps the one it has, or
    // none if the pricing just above closed the row with fnFail.
    if (fAsked == 0.0f)
        GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, _iRow,
                             fnGetFinalAnswerDate(oBuyOut.m_iCyclist, _iDate));
    // Read back after the pricing and the write above, because either may have changed it. When
    // fnFail has cleared it, the "no date" value loses the minimum below, so the row still gets a
    // temporary answer, at which the refusal is recorded.
    const int iFinal = GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, _iRow);
    // A human seller gets the same time to answer all year, while a computer seller's shrinks
    // towards the end of it: 2 to 4 days with 25 days left, 1 or 2 with 5.
    const int iDays = bHumanSeller ? fn_poGetRandom()->m_fn_iGetIntRange(g_iPlayerAnswerMinDays, g_iPlayerAnswerMaxDays)
                                   : fnDrawDays(g_aoTemporaryAnswerDays, std::size(g_aoTemporaryAnswerDays), _iDate);
    // The temporary answer may not fall after the final one. With a final answer due tomorrow,
    // because an earlier buyer fixed it, and a draw of 2 days, it comes tomorrow too.
    const int iTemporary = std::min(iFinal, _iDate + iDays * GM2_TRANSFER_DAY);
    GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_temporary_answer_date, _iRow, iTemporary);
    if (Basic_fnIsDebug())
    {
        const GM2_STransferDay oTemporary = GM2_fnTransferGetDay(iTemporary);
        const GM2_STransferDay oFinal = GM2_fnTransferGetDay(iFinal);
        GM2_fnTransferDebugLog("    > prix propos\xe9 : %f (valeur du cycliste : %.0f - reference : %.0f) --> l'\xe9quipe "
                               "considerera l'offre le %d/%d/%d [r\xe9ponse finale le %d/%d/%d]",
                               fnGetAmount(_iRow), fnGetBuyPrice(oBuyOut.m_iCyclist), fAsked, oTemporary.m_iDay,
                               oTemporary.m_iMonth, oTemporary.m_iYear, oFinal.m_iDay, oFinal.m_iMonth, oFinal.m_iYear);
    }
    // Reached only by rows that were really sent; a rider about to decide or no longer for sale
    // does not bring his lists forward.
    fnHurryListsOf(oBuyOut.m_iCyclist, _iDate);
    if (_poNews != nullptr)
        _poNews->m_fn_vBuyOutSent(oBuyOut.m_iBuyer, oBuyOut.m_iSeller, oBuyOut.m_iCyclist, iTemporary);
}

// Only tells the player: the row itself is not changed here. The news carries the row in field 25,
// which ties it to this negotiation.
void fnPlayerNews(const SBuyOut& _roBuyOut)
{
    GM2_fnTransferDebugLog("<=- IA veut acheter au joueur");
    const GM2_STransferNewsText* poNews = &g_oNewsPlayerAsked;
    if (fnGetAskedPrice(_roBuyOut.m_iRow) != 0.0f)
    {
        // The buyer answered the player's asked price: the player can only take it or leave it.
        GM2_fnTransferDebugLog("    news de ren\xe9gociation, on ne peut que refuser/accepter");
        poNews = &g_oNewsPlayerRenegotiation;
    }
    else
        GM2_fnTransferDebugLog("    news d'achat dans laquelle on pourra n\xe9gocier");
    const int iNews =
        GM2_fnTransferCreateTeamNews(*poNews, _roBuyOut.m_iBuyer, _roBuyOut.m_iBuyer, _roBuyOut.m_iCyclist);
    RegFire2(SetNewsField25(), iNews, _roBuyOut.m_iRow);
    // The cast drops the fraction: an amount of 45,000.75 is shown as 45,000, while the row keeps
    // the full value.
    RegFire2(SetNewsField27(), iNews, static_cast<int>(fnGetAmount(_roBuyOut.m_iRow)));
}

// A row can come here more than once. With no asked price the seller judges the amount: too low is
// refused, above his desired price is agreed, and in between a draw decides between agreeing and
// asking for more. Once a price has been asked, only the buyer's accepted mark counts.
void fnComputerSellerAnswer(const SBuyOut& _roBuyOut, int _iDate)
{
    const bool bHumanBuyer = GM2_fnTransferIsHumanTeam(_roBuyOut.m_iBuyer);
    GM2_fnTransferDebugLog(bHumanBuyer ? "<=- L'IA vend au joueur" : "<=- L'IA vend \xe0 l'IA");
    const int iRow = _roBuyOut.m_iRow;
    const float fAsked = fnGetAskedPrice(iRow);
    if (fAsked > 0.0f)
    {
        // The buyer has answered the price asked: the outcome is his.
        GM2_fnTransferDebugLog("    valeur d\xe9sir\xe9" "e pour la vente : %f, c'est donc une renegociation", fAsked);
        // For a computer buyer the mark was set by the pricing in the send step, where fnAccept
        // also raised the amount to the asked price; only the news is left to do.
        if (GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_accepted, iRow) == 1)
        {
            GM2_fnTransferDebugLog("    l'IA qui veut acheter avait accept\xe9");
            fnSaleNews(_roBuyOut);
        }
        else
        {
            GM2_fnTransferDebugLog("    l'IA qui veut acheter avait refus\xe9");
            // Takes the refused row out of the final answer step, which finds its rows by this
            // date.
            GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, iRow, GM2_TRANSFER_NO_DATE);
        }
        return;
    }
    const float fAmount = fnGetAmount(iRow);
    const float fDesired = GM2_fnTransferGetDesiredPrice(_roBuyOut.m_iCyclist);
    GM2_fnTransferDebugLog("    Prix propos\xe9 : %f vs %f", fAmount, fDesired);
    // With a desired price of 100,000 the floor is 90,000: an offer of 85,000 ends the negotiation
    // here, one of 95,000 goes on to the draw.
    if (fAmount < g_fSellerFloor * fDesired)
    {
        GM2_fnTransferDebugLog("    => REFUSEE !");
        fnFail(iRow);
        if (bHumanBuyer)
        {
            const int iNews = GM2_fnTransferCreateTeamNews(g_oNewsSellerRefuses, _roBuyOut.m_iBuyer,
                                                           _roBuyOut.m_iSeller, _roBuyOut.m_iCyclist);
            RegFire2(SetNewsField25(), iNews, iRow);
        }
        return;
    }
    // The comparison is strict: an offer equal to the desired price is not agreed here but goes on
    // to the draw.
    if (fAmount > fDesired)
    {
        fnAgree(_roBuyOut, fDesired);
        return;
    }
    // Between the floor and the desired price the seller is the likelier to accept the closer
    // the price; on the final answer date he can only ask for more.
    const float fRatio = Math_fnGetRatio(fAmount, g_fSellerFloor * fDesired, fDesired);
    const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f);
    const int iFinal = GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, iRow);
    // A ratio of 0.5 is agreed when the draw falls below 0.5. From the final answer date on the
    // draw no longer matters and the seller asks for his price.
    if (fRatio > fDraw && _iDate < iFinal)
    {
        fnAgree(_roBuyOut, fDesired);
        return;
    }
    GM2_fnTransferDebugLog("    => RENEGOCIEE \xe0 %f !", fDesired);
    GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_accepted, iRow, 0);
    // From here on the row counts as a renegotiation: the pricing answers this price instead of
    // making a new one, and fnSend leaves the final answer date alone.
    GM2_fnTransferSetFloat(DYN_transfer_team_to_team_finan_f_asked_price, iRow, fDesired);
    if (bHumanBuyer)
    {
        const int iNews =
            GM2_fnTransferCreateNews(g_oNewsSellerRenegotiates, GM2_NEWS_SENDER_TEAM, _roBuyOut.m_iBuyer);
        // This kind of news is created without a rider, so he is added in field 10. No send date
        // is set for a human buyer, whose answer does not come from the computer's pricing.
        RegFire2(SetNewsField10(), iNews, _roBuyOut.m_iCyclist);
        RegFire2(SetNewsField25(), iNews, iRow);
    }
    else
    {
        // The computer buyer answers tomorrow, through the send step.
        GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_send_date, iRow, _iDate + GM2_TRANSFER_DAY);
    }
}

// The two tests are independent: a refusal between two human teams creates both news items, one
// between computer teams none.
void fnRefusalNews(const SBuyOut& _roBuyOut)
{
    if (GM2_fnTransferIsHumanTeam(_roBuyOut.m_iBuyer))
        GM2_fnTransferCreateTeamNews(g_oNewsRefusedToHumanBuyer, _roBuyOut.m_iSeller, _roBuyOut.m_iSeller,
                                     _roBuyOut.m_iCyclist);
    if (GM2_fnTransferIsHumanTeam(_roBuyOut.m_iSeller))
        GM2_fnTransferCreateTeamNews(g_oNewsRefusedToHumanSeller, _roBuyOut.m_iSeller, _roBuyOut.m_iBuyer,
                                     _roBuyOut.m_iCyclist);
}

// Settles the row by its accepted mark first and the buyer's money second. If both hold, the offer
// moves on to the rider through its contact date. The money is only compared here, nothing is
// deducted.
void fnFinalAnswer(int _iRow, int _iDate)
{
    const SBuyOut oBuyOut = fnGetBuyOut(_iRow);
    const float fAmount = fnGetAmount(_iRow);
    const float fMoney = fnGetTransferMoney(oBuyOut.m_iBuyer);
    const std::string strCyclist = GM2_fnTransferCyclistName(oBuyOut.m_iCyclist);
    const std::string strBuyer = GM2_fnTransferTeamName(oBuyOut.m_iBuyer);
    GM2_fnTransferDebugLog("=== R\xe9ponse d'\xe9quipe %s pour %s. %s a propos\xe9 un rachat pour %f euros (valeur de "
                           "reference du cycliste:%f)",
                           GM2_fnTransferTeamName(oBuyOut.m_iSeller).c_str(), strCyclist.c_str(), strBuyer.c_str(),
                           fAmount, fnGetAskedPrice(_iRow));
    GM2_fnTransferDebugLog("    Il reste \xe0 l'\xe9quipe qui veut acheter %f euros", fMoney);
    if (GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_accepted, _iRow) == 0)
    {
        GM2_fnTransferDebugLog("      Offre refus\xe9" "e - Les ren\xe9gociations n'ont pas aboutit");
        // With this date cleared the temporary answer step does not pick the refused row again.
        GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_temporary_answer_date, _iRow, GM2_TRANSFER_NO_DATE);
        fnRefusalNews(oBuyOut);
        return;
    }
    // An amount equal to the money left passes. This matters because a first price may have been
    // cut down to exactly what the buyer had.
    if (fMoney < fAmount)
    {
        // The buyer spent his money meanwhile: the row stays as it is.
        GM2_fnTransferDebugLog("L'\xe9quipe %s n'a plus assez d'argent pour acheter le cycliste %s", strBuyer.c_str(),
                               strCyclist.c_str());
        return;
    }
    GM2_fnTransferDebugLog("      L'\xe9quipe passe en n\xe9gociation avec le cycliste");
    // The next write goes into the attached offer, so a row without one is reported and dropped
    // before any date or news is made.
    if (!VZ_CHECK(oBuyOut.m_iOffer > 0, "DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist invalide !"))
        return;
    // The rider hears the offer tomorrow, through the contact step.
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_contact_date, oBuyOut.m_iOffer, _iDate + GM2_TRANSFER_DAY);
    if (GM2_fnTransferIsHumanTeam(oBuyOut.m_iBuyer))
    {
        const int iNews =
            GM2_fnTransferCreateNews(g_oNewsAgreedToHumanBuyer, GM2_NEWS_SENDER_TEAM, oBuyOut.m_iSeller);
        RegFire2(SetNewsField10(), iNews, oBuyOut.m_iCyclist);
    }
}

} // namespace

// Leaves its result in the row. Answering an asked price sets the accepted mark to 1 or 0; a first
// price writes only the amount and leaves the mark as it was.
void GM2_fnTransferPriceComputerToComputer(int _iBuyOut, int _iCyclist, int _iBuyer)
{
    GM2_fnTransferDebugLog("-=> IA to IA");
    const float fPrevious = fnGetAmount(_iBuyOut);
    const float fAsked = fnGetAskedPrice(_iBuyOut);
    if (fAsked != 0.0f)
    {
        GM2_fnTransferDebugLog("   Ren\xe9gociation : money_ref == %f (pr\xe9\x63\xe9\x64\x65mment offert: %f)", fAsked,
                               fPrevious);
        // The margin is measured against the buyer's own last amount, not the rider's value. After
        // an offer of 100,000, an asked price of 110,000 is accepted and one of 120,000 closes the
        // row.
        if (fAsked > g_fBuyerMargin * fPrevious)
        {
            GM2_fnTransferDebugLog("   ECHOUEE ! (fMoneyRef > 1.15f * fPreviousMoneytoBuyCyclist)");
            fnFail(_iBuyOut);
        }
        else
        {
            // The asked price is taken whatever money is left: the final answer checks it.
            GM2_fnTransferDebugLog("   ACCEPTEE");
            fnAccept(_iBuyOut, fAsked);
        }
        return;
    }
    GM2_fnTransferDebugLog("    Premiere proposition (pas de somme fix\xe9" "e par l'\xe9quipe qui vend)");
    // A computer seller gets a price within 5% of the rider's buy price on either side, whatever
    // status the rider is offered.
    fnSetFirstPrice(_iBuyOut, _iCyclist, _iBuyer, 0.95f, 1.05f);
}

void GM2_fnTransferPriceComputerToPlayer(int _iBuyOut, int _iCyclist, int _iBuyer)
{
    GM2_fnTransferDebugLog("-=> IA to Player");
    const float fAsked = fnGetAskedPrice(_iBuyOut);
    if (fAsked != 0.0f)
    {
        // A refusal here clears only the mark and not the final date, unlike fnFail. The row
        // therefore still reaches the final answer, where the human seller is told of the refusal
        // if the mark is still 0.
        if (fAsked > g_fBuyerMargin * fnGetAmount(_iBuyOut))
            GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_accepted, _iBuyOut, 0);
        else
            fnAccept(_iBuyOut, fAsked);
        return;
    }
    // The status offered is not in the buy-out row; it is reached through the attached offer and
    // its search list.
    const int iOffer = GM2_fnTransferGetInt(DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist, _iBuyOut);
    const int iList = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
    const int iStatus = GM2_fnTransferGetInt(DYN_search_list_fkIDstatut, iList);
    const SPlayerPriceRange* poRange = &g_oOtherPlayerPriceRange;
    for (const SPlayerPriceRange& roRange : g_aoPlayerPriceRanges)
        if (roRange.m_iStatusId == iStatus)
            poRange = &roRange;
    fnSetFirstPrice(_iBuyOut, _iCyclist, _iBuyer, poRange->m_fMin, poRange->m_fMax);
}

// Gives the rider's buyers one common price: once a price has been asked from one of them, the
// others are measured against it, and only without one is it worked out from the buy price.
float GM2_fnTransferGetDesiredPrice(int _iCyclist)
{
    float fDesired = 0.0f;
    for (int iRow : fnGetBuyOutsOf(_iCyclist))
    {
        const float fAsked = fnGetAskedPrice(iRow);
        // Rows with no asked price are passed over and the last one found wins: asked prices of 0,
        // 100,000 and 0 give 100,000.
        if (fAsked > 0.0f)
            fDesired = fAsked;
    }
    if (fDesired > 0.0f)
        return fDesired;
    GM2_fnTransferDebugLog("    Aucune proposition n'a \xe9t\xe9 trouv\xe9" "e pr\xe9\x63\xe9\x64\x65mment");
    const float fBuyPrice = fnGetBuyPrice(_iCyclist);
    // Rounding can land below the buy price, and one value step then lifts it back. If 52,000 were
    // rounded to 50,000 with a step of 5,000, the seller would ask 55,000.
    fDesired = CCyclistOffer::m_fn_fRoundValue(fBuyPrice);
    // A seller never asks less than the rider's price.
    if (fBuyPrice > fDesired)
        fDesired += CCyclistOffer::m_fn_fGetValueStep(fBuyPrice);
    return fDesired;
}

// Serves new offers and also the renegotiations a computer seller dated for the next day. A null
// _poNews is allowed and just skips the event.
void GM2_fnTransferBuyOutSendStep(int _iDate, CTransferNewsEvents* _poNews)
{
    for (int iRow : GM2_fnTransferGetRowsDated(DYN_transfer_team_to_team_IDtransfer_team_to_team,
                                               DYN_transfer_team_to_team_gene_i_send_date, _iDate))
        fnSend(iRow, _iDate, _poNews);
}

// The seller decides the path: a human one only receives news, a computer one answers at once and
// may change the mark, the prices and the dates of the row.
void GM2_fnTransferBuyOutTemporaryAnswerStep(int _iDate)
{
    for (int iRow : GM2_fnTransferGetRowsDated(DYN_transfer_team_to_team_IDtransfer_team_to_team,
                                               DYN_transfer_team_to_team_gene_i_temporary_answer_date, _iDate))
    {
        const SBuyOut oBuyOut = fnGetBuyOut(iRow);
        GM2_fnTransferDebugLog("<=- R\xe9ponse temporaire d'\xe9quipe %s pour %s. %s a propos\xe9 un rachat pour %f euros",
                               GM2_fnTransferTeamName(oBuyOut.m_iSeller).c_str(),
                               GM2_fnTransferCyclistName(oBuyOut.m_iCyclist).c_str(),
                               GM2_fnTransferTeamName(oBuyOut.m_iBuyer).c_str(), fnGetAmount(iRow));
        if (GM2_fnTransferIsHumanTeam(oBuyOut.m_iSeller))
            fnPlayerNews(oBuyOut);
        else
            fnComputerSellerAnswer(oBuyOut, _iDate);
    }
}

// Both answers can fall on the same day, since the temporary one is limited by the final one. The
// temporary step then has to run first, because this one reads the accepted mark it sets.
void GM2_fnTransferBuyOutFinalAnswerStep(int _iDate)
{
    for (int iRow : GM2_fnTransferGetRowsDated(DYN_transfer_team_to_team_IDtransfer_team_to_team,
                                               DYN_transfer_team_to_team_gene_i_final_answer_date, _iDate))
        fnFinalAnswer(iRow, _iDate);
}
