// The contact step and the cascade of search lists.
#include "manager/transfer/TransferNegotiation.h"

#include "core/basic/Options.h"
#include "manager/transfer/TransferDatabase.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "manager/transfer/AffiliationStatus.h"
#include "manager/transfer/TransferDates.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferNews.h"
#include "manager/transfer/TransferRows.h"

namespace {

// Days to decide on a first offer, by the days left in the year (rows from that many days on).
struct SDecisionDays
{
    // The lowest number of days left, itself included, for which the row holds; the row above
    // takes over from its own bound.
    int m_iDaysLeftFrom;
    int m_iMin;
    int m_iMax;
};
// The rows are searched from the top and the first match wins, so the bounds must go down. INT_MIN
// in the last row catches whatever is left. With 15 days left the rows 301 and 21 fail and 11
// matches, giving 4 to 9 days.
constexpr SDecisionDays g_aoDecisionDays[] = {
    {301, 3, 3}, {21, 7, 13}, {11, 4, 9}, {6, 3, 5}, {INT_MIN, 1, 2},
};
constexpr int g_iRenewalMinDays = 2;
constexpr int g_iRenewalMaxDays = 4;

// A list of more than this many riders hurries only for its first choices.
constexpr int g_iAlwaysHurryingListSize = 3;

// Whether a search list hurries for the rider at that position among its riders.
bool fnIsEntitledToCascade(int _iCount, int _iPosition)
{
    // Up to three riders, any position hurries the list; with four, positions 0 and 1 do; with
    // five or more, only position 0.
    if (_iCount <= g_iAlwaysHurryingListSize)
        return true;
    return _iCount == 4 ? _iPosition < 2 : _iPosition == 0;
}

} // namespace

int GM2_fnTransferDrawDecisionDays(int _iDate, bool _bRenewal)
{
    // A renewal ignores the time of year, so the table is not consulted for it.
    if (_bRenewal)
        return fn_poGetRandom()->m_fn_iGetIntRange(g_iRenewalMinDays, g_iRenewalMaxDays);
    const int iDaysLeft = fn_iGetTransferDaysLeft(_iDate);
    // A row whose two bounds are equal gives its value without using up a random number.
    for (const SDecisionDays& roRow : g_aoDecisionDays)
        if (iDaysLeft >= roRow.m_iDaysLeftFrom)
            return roRow.m_iMin == roRow.m_iMax ? roRow.m_iMin
                                                : fn_poGetRandom()->m_fn_iGetIntRange(roRow.m_iMin, roRow.m_iMax);
    // Not reached while the last row starts at INT_MIN; it only gives the function a value on
    // every path.
    return g_aoDecisionDays[std::size(g_aoDecisionDays) - 1].m_iMin;
}

// Works on the offers whose contact date equals the date exactly. An offer with no pending
// decision for its rider sets the date and hurries the rival lists; any other offer just copies
// the pending date.
void GM2_fnTransferContactStep(int _iDate, CTransferNewsEvents* _poNews)
{
    for (int iOffer : GM2_fnTransferGetRowsDated(DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist,
                                                 DYN_transfer_team_to_cyclist_gene_i_contact_date, _iDate))
    {
        // The offer row names only its search list and rider; the buying team and the renewal mark
        // are read from the list.
        const int iList = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
        const int iTeam = GM2_fnTransferGetInt(DYN_search_list_fkIDteam, iList);
        const bool bRenewal = GM2_fnTransferGetInt(DYN_search_list_gene_i_renewal, iList) != 0;
        const int iCyclist = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer);
        int iDecision = GM2_fnTransferGetPendingDecision(iCyclist, _iDate);
        if (iDecision == GM2_TRANSFER_NO_DATE)
        {
            // His first offer: he takes his time, less as the year runs out.
            iDecision = _iDate + GM2_fnTransferDrawDecisionDays(_iDate, bRenewal) * GM2_TRANSFER_DAY;
            // Stored on the offer before the next one is handled, since the other offers take
            // their date from the rider's pending decision. With 15 days left and a draw of 6, the
            // decision falls six days after the contact.
            GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer, iDecision);
            const GM2_STransferDay oDay = GM2_fnTransferGetDay(iDecision);
            GM2_fnTransferDebugLog("Sa premi\xe8re offre a \xe9t\xe9 envoy\xe9" "e au cycliste %s, prise de d\xe9"
                                   "cision de celui-ci le %d/%d/%d",
                                   GM2_fnTransferCyclistName(iCyclist).c_str(), oDay.m_iDay, oDay.m_iMonth,
                                   oDay.m_iYear);
            // Called only when a decision date is newly set: a later offer leaves that date as it
            // is, so the other lists have nothing new to catch up with.
            GM2_fnTransferCascade(iCyclist, iDecision, _iDate);
        }
        else
        {
            // Every offer that reaches him before his decision is decided that same day.
            GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer, iDecision);
        }
        if (_poNews != nullptr)
            _poNews->m_fn_vOfferReachesCyclist(iTeam, GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist), iCyclist,
                                               iDecision);
    }
}

void GM2_fnTransferCascade(int _iCyclist, int _iDecisionDate, int _iDate)
{
    // The eve of the decision is the latest day on which a rival list may go out.
    const int iEve = _iDecisionDate - GM2_TRANSFER_DAY;
    for (int iOffer : GM2_fnTransferGetOffersTo(_iCyclist))
    {
        const int iList = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
        const int iActivation = GM2_fnTransferGetInt(DYN_search_list_gene_i_activation_date, iList);
        // Left alone are lists without a date, lists that already go out by the eve, and lists due
        // today or earlier. What remains lies after the eve, so the new date below can only be
        // earlier than the old one.
        if (iActivation == GM2_TRANSFER_NO_DATE || iActivation <= iEve || iActivation <= _iDate)
            continue;
        const int iCount = GM2_fnTransferGetInt(DYN_search_list_gene_i_riders_counted, iList);
        const int iPosition = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_position, iOffer);
        const std::string strName = GM2_fnTransferCyclistName(_iCyclist);
        if (!fnIsEntitledToCascade(iCount, iPosition))
        {
            // The list keeps its count: it still waits for its own date and its first choices.
            if (Basic_fnIsDebug())
            {
                GM2_fnTransferDebugLog(">> Pas d'activation en cascade a cause du cycliste %s - rang=%d offercount=%d",
                                       strName.c_str(), iPosition, iCount);
                GM2_fnTransferLog("%s", GM2_fnTransferSearchListText(iList).c_str());
            }
            continue;
        }
        // The new date is drawn between the eve and the day after today. With a decision in 6 days
        // the eve is in 5, iDays is 5 and the draw of 0 to 4 gives a day from 5 down to 1 day
        // ahead. With a decision tomorrow the eve is today, and the minimum of 1 keeps the draw at
        // 0 instead of giving it a negative bound.
        const int iDays = std::max(1, (iEve - _iDate) / GM2_TRANSFER_DAY);
        const int iActivationNew = iEve - fn_poGetRandom()->m_fn_iGetIntRange(0, iDays - 1) * GM2_TRANSFER_DAY;
        GM2_fnTransferSetInt(DYN_search_list_gene_i_activation_date, iList, iActivationNew);
        // The test spares the day conversions and the list's text outside debug mode; it also
        // covers the plain log call below, which has no test of its own.
        if (Basic_fnIsDebug())
        {
            const GM2_STransferDay oOld = GM2_fnTransferGetDay(iActivation);
            const GM2_STransferDay oNew = GM2_fnTransferGetDay(iActivationNew);
            GM2_fnTransferDebugLog(">> Activation en cascade a cause du cycliste %s - rang=%d offercount=%d",
                                   strName.c_str(), iPosition, iCount);
            GM2_fnTransferDebugLog("%d/%d  -> %d/%d", oOld.m_iDay, oOld.m_iMonth, oNew.m_iDay, oNew.m_iMonth);
            GM2_fnTransferLog("%s", GM2_fnTransferSearchListText(iList).c_str());
        }
    }
}
