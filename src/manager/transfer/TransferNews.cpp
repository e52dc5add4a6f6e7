// The transfer news collector and the rules that pick the riders worth a news item.
#include "manager/transfer/TransferNews.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferRows.h"

#include <algorithm>

namespace {

// Every transfer news item has this type.
constexpr int g_iTransferNewsType = 9;

// The id given with the fixed sender: the news keeps none, but the news service refuses 0.
constexpr int g_iFixedSenderId = 1;

// The age above which a rider is judged on what he is, not on what he may become.
constexpr int g_iYoungNewsAge = 22;

// The news told at once.
constexpr GM2_STransferNewsText g_oNewsDaySummary = {1037, 1038, 1};
// The object text 950 is shared with the badly taken and signed elsewhere news, so a change to
// that text shows in all three.
constexpr GM2_STransferNewsText g_oNewsUndecided = {962, 950, 1};
constexpr GM2_STransferNewsText g_oNewsBadlyTaken = {1005, 950, 1};
constexpr GM2_STransferNewsText g_oNewsNotReSigned = {989, 990, 1};
constexpr GM2_STransferNewsText g_oNewsWithdrawn = {970, 971, 1};
constexpr GM2_STransferNewsText g_oNewsRelegation = {977, 978, 1};
// This news and the next carry flag 18, where the other items here carry 1.
constexpr GM2_STransferNewsText g_oNewsSigningRefused = {1136, 1137, 18};
constexpr GM2_STransferNewsText g_oNewsTooManyRiders = {1140, 1141, 18};
// The player lost a rider he wanted to another team.
constexpr GM2_STransferNewsText g_oNewsSignedElsewhere = {949, 950, 1};
// The player's signings: a renewal, a rider bought from his team, a free rider (the second
// text of each is the next id).
constexpr int g_iNewsPlayerRenewal = 947;
// The signing code uses this id and the next as text and object, here 993 and 994, so the ids must
// stay in pairs.
constexpr int g_iNewsPlayerBought = 993;
constexpr int g_iNewsPlayerFree = 991;
// The signings told to the player, by renewal, free rider or rider bought.
constexpr int g_iNewsRenewal = 960;
// Paired in the same way: 999 with 1000, and 1001 with 1002 for a rider bought.
constexpr int g_iNewsFreeRider = 999;
constexpr int g_iNewsBoughtRider = 1001;

// A news item about a rider, sent by the rider himself.
void fnRiderNews(const GM2_STransferNewsText& _roNews, int _iCyclist)
{
    // The rider is given twice, as the sender and in field 10, which holds the rider the news is
    // about.
    const int iNews = GM2_fnTransferCreateNews(_roNews, GM2_NEWS_SENDER_CYCLIST, _iCyclist);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
}

// The search list of the player's offer to the rider decided on the date, 0 when he made
// none; he is expected to have made one at most.
int fnGetPlayerOffer(int _iCyclist, int _iDecisionDate)
{
    // Goes through the offers to the rider and keeps those that are both the player's and decided
    // on exactly this date. The callers only test the result against 0.
    const int iPlayer = GM2_fnTransferGetPlayerTeam();
    int iList = 0;
    for (int iOffer : GM2_fnTransferGetOffersTo(_iCyclist))
    {
        if (GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer) != _iDecisionDate ||
            GM2_fnTransferGetOfferTeam(iOffer) != iPlayer)
            continue;
        // A second match is reported but does not stop the search, so the last list found is the
        // one returned.
        if (iList != 0)
            VZ_REPORT("bIsTeamIn == falsex", "Le joueur humain a fait plusieurs proposition au meme cycliste");
        iList = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
    }
    return iList;
}

bool fnHasPrecontact(int _iCyclist)
{
    // The table is searched row by row by index, because the rider is not its key.
    DBS_CAccessor oCyclist(GM2_fnTransferDatabase(), DYN_precontact_fkIDcyclist);
    for (int r = 0; r < oCyclist.GetNumRows(); ++r)
        if (oCyclist.iGet(EROW_Index, r) == _iCyclist)
            return true;
    return false;
}

bool fnIsInJanuary(int _iDate)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(_iDate);
    return oDate.m_fn_iGetMonth() == 1;
}

// Writes a list of integers into a cell of the transfer-news table.
void fnWriteList(int _iColumn, int _iRow, const std::vector<int>& _raiValues)
{
    DBS_CAccessor oColumn(GM2_fnTransferDatabase(), _iColumn);
    // The size is set before the values so that each position written exists; an empty vector
    // leaves a list of size 0.
    oColumn.SetListSize(EROW_Key, _iRow, static_cast<int>(_raiValues.size()));
    for (std::size_t i = 0; i < _raiValues.size(); ++i)
        oColumn.iListSet(EROW_Key, _iRow, static_cast<int>(i), _raiValues[i]);
}

// Writes a list of pairs into the two paired columns.
void fnWritePairs(int _iCyclistColumn, int _iTeamColumn, int _iRow,
                  const std::vector<CTransferNewsEvents::tdPair>& _raoPairs)
{
    // The pairs are split into two lists of equal length and order: the rider at one position
    // belongs to the team at the same position of the other column, so neither list may be sorted
    // or filtered alone.
    std::vector<int> aiCyclists, aiTeams;
    for (const CTransferNewsEvents::tdPair& roPair : _raoPairs)
    {
        aiCyclists.push_back(roPair.first);
        aiTeams.push_back(roPair.second);
    }
    fnWriteList(_iCyclistColumn, _iRow, aiCyclists);
    fnWriteList(_iTeamColumn, _iRow, aiTeams);
}

// A draw in [0, 1] below the probability.
bool fnDraw(float _fProbability)
{
    // A probability of 0 never succeeds, since the draw is not negative and the comparison is
    // strict.
    return fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f) < _fProbability;
}

} // namespace

int GM2_fnTransferCreateNews(const GM2_STransferNewsText& _roNews, int _iSenderType, int _iSender)
{
    // Type, texts and flag are fixed at creation, while the sender needs the key and is set after
    // it. Callers add the rider, the team or other fields through the returned key.
    const int iNews = RegFire4(CreateNews(), g_iTransferNewsType, _roNews.m_iText, _roNews.m_iObject, _roNews.m_iFlag);
    RegFire3(SetNewsSender(), iNews, _iSenderType, _iSender);
    return iNews;
}

// Adds the named team and the rider to a news sent by a team. The sender and the named team are
// separate arguments, though the calls in this file pass the same team for both.
int GM2_fnTransferCreateTeamNews(const GM2_STransferNewsText& _roNews, int _iSender, int _iTeam, int _iCyclist)
{
    const int iNews = GM2_fnTransferCreateNews(_roNews, GM2_NEWS_SENDER_TEAM, _iSender);
    RegFire2(SetNewsTeam(), iNews, _iTeam);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
    return iNews;
}

// Publishing does not empty the lists, so without this call at the start of a turn the previous
// events would be published again.
void CTransferNewsEvents::m_fn_vBegin()
{
    m_aiRenewalProposals.clear();
    m_aiRenewalsSigned.clear();
    m_aoOffersToFreeCyclists.clear();
    m_aoOffersToContractedCyclists.clear();
    m_aoLeavers.clear();
    m_aoSignedElsewhere.clear();
}

void CTransferNewsEvents::m_fn_vOfferReachesCyclist(int _iTeam, int _iCurrentTeam, int _iCyclist, int)
{
    // Being followed is tested first, so the random draw is made only for riders the player does
    // not follow. The draw is made anew at each call: one offer to a rider may be collected and
    // another to the same rider dropped.
    if (GM2_fnTransferIsHumanTeam(_iTeam) || !(m_fn_bIsFollowed(_iCyclist) || m_fn_bIsNewsworthy(_iCyclist)))
        return;
    // The order of the tests matters: an offer from his own team is a renewal whatever his
    // next-season record says, and only offers from other teams are split by that record.
    if (_iTeam == _iCurrentTeam)
        m_aiRenewalProposals.push_back(_iCyclist);
    else if (GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, _iCyclist) != 0)
        m_aoOffersToContractedCyclists.emplace_back(_iCyclist, _iTeam);
    else
        m_aoOffersToFreeCyclists.emplace_back(_iCyclist, _iTeam);
}

// A buy-out concerns a rider under contract, so it joins that list directly, without looking at
// his next-season record. The pair keeps the buyer, not the seller.
void CTransferNewsEvents::m_fn_vBuyOutSent(int _iBuyer, int, int _iCyclist, int)
{
    if (m_fn_bIsFollowed(_iCyclist) || m_fn_bIsNewsworthy(_iCyclist))
        m_aoOffersToContractedCyclists.emplace_back(_iCyclist, _iBuyer);
}

bool CTransferNewsEvents::m_fn_bIsNewsworthy(int _iCyclist)
{
    float fProbability = 0.0f;
    // Riders over 22, and those of the young free riders' team at any age, are judged on their
    // total. A total of 370 gives one chance in two, as do exactly 365 and 375; more than 375
    // gives probability 1 and less than 365 gives 0.
    if (GM2_fnTransferGetInt(DYN_cyclist_gene_i_age, _iCyclist) > g_iYoungNewsAge ||
        GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist) == DYN_team_YOUNG_FREE_RIDERS)
    {
        const float fTotal = GM2_fnTransferGetFloat(DYN_cyclist_gene_f_total_carac, _iCyclist);
        fProbability = fTotal > 375.0f ? 1.0f : fTotal >= 365.0f ? 0.5f : 0.0f;
    }
    else
    {
        // For the other riders, a potential of 7 or more gives probability 1, 5 or 6 gives 0.2 and
        // a lower one 0.
        const int iPotential = GM2_fnTransferGetInt(DYN_cyclist_gene_i_potential, _iCyclist);
        fProbability = iPotential > 6 ? 1.0f : iPotential >= 5 ? 0.2f : 0.0f;
    }
    return fnDraw(fProbability);
}

bool CTransferNewsEvents::m_fn_bIsStar(int _iCyclist)
{
    // The probability is 1 or 0 according to the total, so no middle chance exists here; a total
    // of exactly 380 is not enough.
    return fnDraw(GM2_fnTransferGetFloat(DYN_cyclist_gene_f_total_carac, _iCyclist) > 380.0f ? 1.0f : 0.0f);
}

bool CTransferNewsEvents::m_fn_bIsFollowed(int _iCyclist)
{
    // Without a database the answer is a quiet false, where the shared read below would assert.
    if (GM2_fnGetDatabase() == nullptr)
        return false;
    return GM2_fnTransferGetInt(DYN_cyclist_gene_i_followed, _iCyclist) != 0;
}

void CTransferNewsEvents::m_fn_vPublish()
{
    if (m_aiRenewalProposals.empty() && m_aiRenewalsSigned.empty() && m_aoOffersToFreeCyclists.empty() &&
        m_aoOffersToContractedCyclists.empty() && m_aoLeavers.empty() && m_aoSignedElsewhere.empty())
        return;
    // Brings the offers made to the same rider next to each other; the stable sort keeps those of
    // one rider in the order they arrived. The other lists stay in order of arrival.
    std::stable_sort(m_aoOffersToFreeCyclists.begin(), m_aoOffersToFreeCyclists.end(),
                     [](const tdPair& _roA, const tdPair& _roB) { return _roA.first < _roB.first; });
    DBS_CAccessor oKey(GM2_fnTransferDatabase(), DYN_transfer_news_IDtransfer_news);
    const int iIndex = oKey.AddRow(EROW_Index, 0);
    // Without a row there is nothing for the summary to point to, so no news is created either.
    if (!VZ_CHECK(iIndex >= 0, "impossible d'ajouter une ligne de nouvelles de transferts"))
        return;
    // The new row is known by its index, but the lists are written by key, so the key is read back
    // first.
    const int iRow = oKey.iGet(EROW_Index, iIndex);
    fnWriteList(DYN_transfer_news_gene_li_renewal_proposals, iRow, m_aiRenewalProposals);
    fnWriteList(DYN_transfer_news_gene_li_renewals_signed, iRow, m_aiRenewalsSigned);
    fnWritePairs(DYN_transfer_news_gene_li_free_offer_cyclists, DYN_transfer_news_gene_li_free_offer_teams, iRow,
                 m_aoOffersToFreeCyclists);
    fnWritePairs(DYN_transfer_news_gene_li_contracted_offer_cyclists, DYN_transfer_news_gene_li_contracted_offer_teams,
                 iRow, m_aoOffersToContractedCyclists);
    fnWritePairs(DYN_transfer_news_gene_li_signed_elsewhere_cyclists, DYN_transfer_news_gene_li_signed_elsewhere_teams,
                 iRow, m_aoSignedElsewhere);
    fnWritePairs(DYN_transfer_news_gene_li_leaver_cyclists, DYN_transfer_news_gene_li_leaver_teams, iRow, m_aoLeavers);
    const int iNews = GM2_fnTransferCreateNews(g_oNewsDaySummary, GM2_NEWS_SENDER_FIXED, g_iFixedSenderId);
    // Field 42 ties the summary to the row just filled. It is set last, once the lists are in
    // place.
    RegFire2(SetNewsField42(), iNews, iRow);
}

// Takes the cases in order of concern to the player: his own signing, a rider he had made an offer
// to, then the rest. The first two create at most one news and return, so they never reach the
// day's lists.
void CTransferNewsEvents::m_fn_vSigning(int _iDate, int _iSearchList, int _iCyclist)
{
    const int iNewTeam = GM2_fnTransferGetInt(DYN_search_list_fkIDteam, _iSearchList);
    const int iPlayer = GM2_fnTransferGetPlayerTeam();
    // Like the current team on the next line, this must be read before the signing is applied,
    // because the two together tell a renewal, a bought rider and a free rider apart.
    const bool bUnderContract = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, _iCyclist) != 0;
    const int iTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist);
    if (iNewTeam == iPlayer)
    {
        int iText = g_iNewsPlayerRenewal;
        if (iTeam != iPlayer)
        {
            // A free rider joining in January is no news.
            if (!bUnderContract && fnIsInJanuary(_iDate))
                return;
            iText = bUnderContract ? g_iNewsPlayerBought : g_iNewsPlayerFree;
        }
        // The object is the text id plus one: a free rider signed outside January gives 991 and
        // 992, a renewal 947 and 948.
        const int iNews = GM2_fnTransferCreateNews({iText, iText + 1, 1}, GM2_NEWS_SENDER_FIXED, _iCyclist);
        RegFire2(SetNewsField10(), iNews, _iCyclist);
        return;
    }
    // The signing date serves as the decision date here, so only a player's offer decided on this
    // same day counts as a lost rider.
    if (fnGetPlayerOffer(_iCyclist, _iDate) != 0)
    {
        const int iNews = GM2_fnTransferCreateNews(g_oNewsSignedElsewhere, GM2_NEWS_SENDER_CYCLIST, _iCyclist);
        RegFire2(SetNewsField10(), iNews, _iCyclist);
        RegFire2(SetNewsTeam(), iNews, iNewTeam);
        return;
    }
    // The tests stop at the first that holds: a rider leaving or renewing with the player's team,
    // one he follows, one with a precontact, or a star.
    const bool bAtOnce =
        iTeam == iPlayer || m_fn_bIsFollowed(_iCyclist) || fnHasPrecontact(_iCyclist) || m_fn_bIsStar(_iCyclist);
    // The draw is made only for riders not told at once; a failed draw leaves the signing out of
    // the lists too.
    if (!bAtOnce && !m_fn_bIsNewsworthy(_iCyclist))
        return;
    int iText = g_iNewsRenewal;
    // Riders told at once also join the day's lists here, so they appear both in their own news
    // and in the row the summary points to.
    if (iNewTeam == iTeam)
        m_aiRenewalsSigned.push_back(_iCyclist);
    else
    {
        m_aoSignedElsewhere.emplace_back(_iCyclist, iNewTeam);
        iText = bUnderContract ? g_iNewsBoughtRider : g_iNewsFreeRider;
    }
    // The rest stop here, with their place in the lists and no news of their own.
    if (!bAtOnce)
        return;
    const int iNews = GM2_fnTransferCreateNews({iText, iText + 1, 1}, GM2_NEWS_SENDER_FIXED, _iCyclist);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
    // The new team is named in this news, while the news of the player's own signing leaves it
    // out.
    RegFire2(SetNewsTeam(), iNews, iNewTeam);
}

int CTransferNewsEvents::m_fn_iInterSeasonMove(int _iCyclist, int _iTeamLeft, int _iNewTeam)
{
    // A rider who stays, or who goes to DYN_team_LOOSER_TEAM, is no leaver: the team is handed
    // back and nothing is collected.
    if (_iTeamLeft == _iNewTeam || _iNewTeam == DYN_team_LOOSER_TEAM)
        return _iNewTeam;
    // A move is dropped only if neither team is human, the rider is not followed and the draw
    // fails. The draw comes last, so it is not made for moves that qualify anyway.
    if (!GM2_fnTransferIsHumanTeam(_iTeamLeft) && !GM2_fnTransferIsHumanTeam(_iNewTeam) &&
        !m_fn_bIsFollowed(_iCyclist) && !m_fn_bIsNewsworthy(_iCyclist))
        return 0;
    // The pair keeps the team he left, unlike the signed elsewhere list, which keeps the new one.
    m_aoLeavers.emplace_back(_iCyclist, _iTeamLeft);
    return _iNewTeam;
}

void CTransferNewsEvents::m_fn_vTransferOfferUnsolved(int _iCyclist)
{
    // The decision was today's: the day after the current date of the day turn.
    const int iDecisionDate = RegFire0(fn_poEvent_GetCurrentDate()) + GM2_TRANSFER_DAY;
    const int iPlayer = GM2_fnTransferGetPlayerTeam();
    // Looked up before the condition, so the player's offers are searched even when the rider is
    // in his own team.
    const bool bPlayerOffered = fnGetPlayerOffer(_iCyclist, iDecisionDate) != 0;
    // One reason is enough: the rider is the player's, had an offer from him, is followed, or
    // passes the draw.
    if (GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist) == iPlayer || bPlayerOffered ||
        m_fn_bIsFollowed(_iCyclist) || m_fn_bIsNewsworthy(_iCyclist))
        fnRiderNews(g_oNewsUndecided, _iCyclist);
}

void CTransferNewsEvents::m_fn_vBadlyTaken(int _iCyclist)
{
    // No filter applies, so each call gives a news.
    fnRiderNews(g_oNewsBadlyTaken, _iCyclist);
}

void CTransferNewsEvents::m_fn_vNotReSigned(int _iCyclist, int _iTeam)
{
    // The team that lets him go is both the sender and the team named.
    if (m_fn_bIsFollowed(_iCyclist) || m_fn_bIsNewsworthy(_iCyclist))
        GM2_fnTransferCreateTeamNews(g_oNewsNotReSigned, _iTeam, _iTeam, _iCyclist);
}

void CTransferNewsEvents::m_fn_vOfferWithdrawn(int _iTeam, int _iCurrentTeam, int _iCyclist)
{
    // The test is on the rider's current team, not on the one whose offer is withdrawn: the news
    // goes out only when a human team has the rider, and the withdrawing team sends it.
    if (GM2_fnTransferIsHumanTeam(_iCurrentTeam))
        GM2_fnTransferCreateTeamNews(g_oNewsWithdrawn, _iTeam, _iTeam, _iCyclist);
}

void CTransferNewsEvents::m_fn_vRelegation(int _iTeam, int _iCyclist)
{
    VZ_REPORT("0", "CAS DE RELEGATION !!! Youpi !");
    GM2_fnTransferCreateTeamNews(g_oNewsRelegation, _iTeam, _iTeam, _iCyclist);
}

void CTransferNewsEvents::m_fn_vSigningRefused(int _iCyclist)
{
    // The sender type is fixed, with the rider's id as sender id; field 10 names him as the
    // subject.
    const int iNews = GM2_fnTransferCreateNews(g_oNewsSigningRefused, GM2_NEWS_SENDER_FIXED, _iCyclist);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
}

void CTransferNewsEvents::m_fn_vTooManyRiders(int _iPlayerTeam, int _iExcess)
{
    // The player's signings with their dates, most recent first as the inter-season takes
    // them: the last ones are those it would refuse.
    std::vector<tdPair> aoSignings; // cyclist, signature date
    for (int iList : GM2_fnTransferGetKeys(DYN_search_list_IDsearch_list))
    {
        // A list with no signed rider is still open or ended without one, and counts for nothing
        // here.
        const int iSigned = GM2_fnTransferGetInt(DYN_search_list_fkIDcyclist_signed, iList);
        if (iSigned != 0 && GM2_fnTransferGetInt(DYN_search_list_fkIDteam, iList) == _iPlayerTeam)
            aoSignings.emplace_back(iSigned, GM2_fnTransferGetInt(DYN_search_list_gene_i_signature_date, iList));
    }
    // The news names signings only, so without any it is not created, whatever the excess.
    if (aoSignings.empty())
        return;
    // Signings of the same date keep the order in which their lists were read.
    std::stable_sort(aoSignings.begin(), aoSignings.end(),
                     [](const tdPair& _roA, const tdPair& _roB) { return _roA.second > _roB.second; });
    // The excess is held between 0 and the number of signings, which keeps the start of the loop
    // below inside the vector. A negative excess names nobody, though the news is still created.
    const std::size_t uiNamed = std::min(aoSignings.size(), static_cast<std::size_t>(std::max(_iExcess, 0)));
    const int iNews = GM2_fnTransferCreateNews(g_oNewsTooManyRiders, GM2_NEWS_SENDER_FIXED, g_iFixedSenderId);
    // Takes the tail of the sorted signings: with 5 signings and an excess of 2, positions 3 and
    // 4, the two oldest, are named.
    for (std::size_t i = aoSignings.size() - uiNamed; i < aoSignings.size(); ++i)
        RegFire2(AddNewsCyclist(), iNews, aoSignings[i].first);
}
