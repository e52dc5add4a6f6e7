// The search lists of the computer teams: which riders a team may approach, the creation
// passes of the calendar, the daily activation of the lists, the re-resolution of the lists
// that found nobody, and the replacement of a rider bought away.
#include "manager/transfer/GameProcess_Transfer_IA.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Options.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "manager/transfer/AffiliationTable.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TransferDates.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferPool.h"
#include "manager/transfer/TransferTeams.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The mark column holds 0 for a rider who may not be approached, and one of these two values
// otherwise. No rider qualifies for both: the first needs an empty next-season link, the second a
// filled one. m_fn_vFillCandidates passes the difference on to the rider's offer.
constexpr int g_iMarkFree = 1;
constexpr int g_iMarkContracted = 2;
// A rider is sent offers by at most this many lists of one creation pass.
constexpr int g_iOfferLimit = 5;
constexpr int g_iRetiredState = 5;
constexpr int g_iCandidates = 5;
constexpr int g_iYoungCandidates = 4;
// The second date of a list created on a fixed date, in days after its activation.
constexpr int g_iListSpanDays = 7;

bool fnIsSet(int _iDate)
{
    return _iDate != GM2_TRANSFER_NO_DATE;
}

// Whether a team-to-cyclist offer still waits on something: a buy-out sent or answered, a
// contact or a decision, on or after the date (strictly after it with _bStrict).
bool fnIsOfferAlive(int _iOffer, int _iDate, bool _bStrict)
{
    // An unset date counts as not pending in both modes, hence the fnIsSet test before the
    // comparison. For a contact date equal to _iDate the plain mode answers true and the strict
    // one false.
    auto fnPending = [&](int _iWhen) { return fnIsSet(_iWhen) && (_bStrict ? _iWhen > _iDate : _iWhen >= _iDate); };
    // One pending date out of four is enough: two on the buy-out row, two on the offer itself. An
    // offer without buy-out holds key 0 and goes straight to its own two dates.
    const int iBuyOut = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, _iOffer);
    if (iBuyOut != 0 && (fnPending(GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_send_date, iBuyOut)) ||
                         fnPending(GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, iBuyOut))))
        return true;
    return fnPending(GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_contact_date, _iOffer)) ||
           fnPending(GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, _iOffer));
}

// The offers of a list, in table order.
std::vector<int> fnGetListOffers(int _iList)
{
    // Each call scans the whole offer table, so a loop over the lists costs lists times offers.
    // The result holds keys and not row numbers, because the callers read and write the offers by
    // key.
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oKey(poDatabase, DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist);
    DBS_CAccessor oList(poDatabase, DYN_transfer_team_to_cyclist_fkIDsearch_list);
    std::vector<int> aiOffers;
    for (int r = 0; r < oKey.GetNumRows(); ++r)
        if (oList.iGet(EROW_Index, r) == _iList)
            aiOffers.push_back(oKey.iGet(EROW_Index, r));
    return aiOffers;
}

// A new list offer of either kind, set up for a team's place.
std::unique_ptr<CSearchListTeamOffer> fnNewListOffer(bool _bYoung, int _iTeam, int _iRiderType, int _iIndex,
                                                     int _iStatusId, int _iCandidates, int _iActivation, int _iSecond)
{
    // The young kind is held through the base pointer, so both kinds go through the same setup
    // call and into the same pool. The caller owns the offer until it moves it into a pool.
    std::unique_ptr<CSearchListTeamOffer> poOffer =
        _bYoung ? std::make_unique<CYoungSearchListTeamOffer>() : std::make_unique<CSearchListTeamOffer>();
    poOffer->m_fn_vSetup(_iTeam, _iRiderType, _iIndex, _iStatusId, _iCandidates, _iActivation, _iSecond);
    return poOffer;
}

// The riders a team's new lists may approach: free riders, riders under contract for next
// season unless only free ones are asked, without those offered enough already (when a limit
// applies) and those the market still waits on.
std::unique_ptr<CTransferPool> fnNewTeamPool(int _iTeam, int _iDate, bool _bContracted, bool _bOfferLimit,
                                             int _iUrgency)
{
    // The order matters: the column is cleared, then the marks are set, then the exclusions take
    // some of them away again. An exclusion run before the marking would be overwritten by it. The
    // pool is filled last, from whatever marks remain.
    constexpr int iMark = DYN_cyclist_gene_i_candidate_mark;
    GM2_CGameProcess_Transfer_IA::m_fn_vClearCandidateMarks(iMark);
    GM2_CGameProcess_Transfer_IA::m_fn_vMarkFreeRiders(iMark);
    if (_bContracted)
        GM2_CGameProcess_Transfer_IA::m_fn_vMarkContractedRiders(iMark);
    // The counts are read here but not reset. m_fn_vCreateSearchLists zeroes them once before its
    // loop over the teams, so within that pass the limit runs across the teams and not per team.
    if (_bOfferLimit)
        GM2_CGameProcess_Transfer_IA::m_fn_vUnmarkOfferedRiders(iMark, DYN_cyclist_local_temp_sort, g_iOfferLimit);
    GM2_CGameProcess_Transfer_IA::m_fn_vUnmarkReservedRiders(iMark, _iDate, _iTeam);
    auto poPool = std::make_unique<CTransferPool>();
    GM2_CGameProcess_Transfer_IA::m_fn_vFillCandidates(iMark, *poPool, _iUrgency);
    return poPool;
}

// The lists of the missing places of a team's table: leaders, protégés, luxes and équipiers,
// orientation by orientation, no more than the table misses in all.
void fnAddTableLists(const CAffiliationTable& _roTable, CTransferPool& _roPool, int _iDate)
{
    // The counts are summed as the table gives them, over all its indices and not just the
    // orientations. If a place reported a surplus as a negative count, it would lower the total: 3
    // missing here and -1 there allow two lists.
    int iTotal = 0;
    for (int s = eAffiliationStatus_Leader; s <= eAffiliationStatus_Equipier; ++s)
        for (int i = 0; i < eAffiliationIndex_Count; ++i)
            iTotal += _roTable.m_fn_iGetMissingCount(i, s);
    if (Basic_fnIsDebug())
        GM2_fnTransferLog("Cr\xe9" "ation d'offres pour l'\xe9quipe : %s, NOMBRE DE CYCLISTES MANQUANTS: %d",
                          GM2_fnTransferTeamName(_roTable.m_iTeam).c_str(), iTotal);
    // Status is the outer loop, so the leaders of all orientations are served before the first
    // protégé. When the total is smaller than the sum of the gaps, it is the last statuses that go
    // without a list.
    for (int s = eAffiliationStatus_Leader; s <= eAffiliationStatus_Equipier && iTotal > 0; ++s)
        for (int i = 0; i < GM2_NUM_ORIENTATIONS && iTotal > 0; ++i)
        {
            const int iMissing = _roTable.m_fn_iGetMissingCount(i, s);
            if (iMissing <= 0)
                continue;
            const int iActivation = fn_iGetTransferDate(i, s, _iDate, true);
            // n and iTotal fall together. With 3 riders missing in this place and 2 left in the
            // total, n starts at 2, two lists are made, iTotal reaches 0 and both outer loops
            // stop. The lists of one place share the activation date read above.
            for (int n = std::min(iMissing, iTotal); n > 0; --n, --iTotal)
            {
                auto poOffer = fnNewListOffer(false, _roTable.m_iTeam, _roTable.m_fn_iGetPlaceRiderType(i, s), i,
                                              g_aiAffiliationStatusIds[s], g_iCandidates, iActivation,
                                              iActivation + g_iListSpanDays * GM2_TRANSFER_DAY);
                // The urgency is graded on the day the list will become active, not on the day it
                // is created, so a list planned for late in the year already carries the later
                // grade.
                poOffer->SetRequestModifier(fn_iGetEndOfYearUrgencyGrade(iActivation));
                _roPool.m_fn_vAddTeamOffer(std::move(poOffer));
            }
        }
}

// One young-rider list per young rider an orientation misses.
void fnAddYoungLists(const CAffiliationTable& _roTable, CTransferPool& _roPool, int _iDate)
{
    // No overall total limits these lists, unlike in fnAddTableLists: each orientation gets as
    // many as it misses. A count of zero or less simply runs no turn of the inner loop. The rider
    // type comes from the table's équipier types.
    for (int i = 0; i < GM2_NUM_ORIENTATIONS; ++i)
    {
        const int iMissing = _roTable.m_fn_iGetMissingCount(i, eAffiliationStatus_Jeune);
        const int iActivation = fn_iGetTransferDate(i, eAffiliationStatus_Jeune, _iDate, true);
        for (int n = 0; n < iMissing; ++n)
            _roPool.m_fn_vAddTeamOffer(fnNewListOffer(true, _roTable.m_iTeam, _roTable.m_aiEquipierTypes[i], i,
                                                      GM2_STATUS_YOUNG, g_iYoungCandidates, iActivation,
                                                      iActivation + g_iListSpanDays * GM2_TRANSFER_DAY));
    }
}

// The lists of the places the not-affiliated block misses, protégés first.
void fnAddNotAffiliatedLists(const CAffiliationTable& _roTable, CTransferPool& _roPool, int _iDate)
{
    // The balance is taken over all the statuses of the block before any list is made. If one
    // status misses a rider and another reports -1, the sum is 0 and the block gets no list at
    // all.
    int iTotal = 0;
    for (int s = 0; s < eAffiliationStatus_Count; ++s)
        iTotal += _roTable.m_fn_iGetMissingCount(eAffiliationIndex_NotAffiliated, s);
    if (iTotal < 1)
        return;
    for (int s = eAffiliationStatus_Protege; s < eAffiliationStatus_Count; ++s)
    {
        const int iMissing = _roTable.m_fn_iGetMissingCount(eAffiliationIndex_NotAffiliated, s);
        for (int n = 0; n < iMissing; ++n)
        {
            // The date is asked for inside the inner loop, once per list, whereas fnAddTableLists
            // asks once per place and gives its lists the same date.
            const int iActivation = fn_iGetTransferDate(eAffiliationIndex_NotAffiliated, s, _iDate, true);
            auto poOffer = fnNewListOffer(false, _roTable.m_iTeam, _roTable.m_iNotAffiliatedType,
                                          eAffiliationIndex_NotAffiliated, g_aiAffiliationStatusIds[s], g_iCandidates,
                                          iActivation, iActivation + g_iListSpanDays * GM2_TRANSFER_DAY);
            poOffer->SetRequestModifier(fn_iGetEndOfYearUrgencyGrade(iActivation));
            _roPool.m_fn_vAddTeamOffer(std::move(poOffer));
        }
    }
}

// The format has to take one %s followed by three %d, in the order name, day, month, year.
void fnDebugDate(const char* _szFormat, const std::string& _strName, int _iDate)
{
    const GM2_STransferDay oDay = GM2_fnTransferGetDay(_iDate);
    GM2_fnTransferLog(_szFormat, _strName.c_str(), oDay.m_iDay, oDay.m_iMonth, oDay.m_iYear);
}

// Sends one offer of a list activated today (the sending day S is the next day).
void fnActivateOffer(int _iOffer, bool _bRenewal, int _iSendDay, bool _bDebug)
{
    // An offer takes one of two paths. With a buy-out linked, the rider's team is addressed first:
    // only the buy-out's send date is set and the function returns, leaving the contact date
    // alone. Without one, the rider is contacted directly.
    const int iCyclist = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, _iOffer);
    const std::string strName = GM2_fnTransferCyclistName(iCyclist);
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist);
    const int iBuyOut = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, _iOffer);
    if (iBuyOut != 0)
    {
        // A buy-out needs a next-season record without a new contract, the same condition
        // m_fn_vMarkContractedRiders uses. The list may have been made days earlier, so the
        // condition is tested again here. When it fails, the case is reported and no send date is
        // written.
        if (iRecord == 0)
            VZ_REPORT("0", Basic_fnFormat("On fait une offre de rachat alors que %s n'a pas d'\xe9quipe ???",
                                          strName.c_str()));
        else if (GM2_fnTransferGetInt(DYN_next_year_fkIDcontract_cyclist, iRecord) != 0)
            VZ_REPORT("0", Basic_fnFormat(
                               "%s a d\xe9j\xe0 sign\xe9 un contrat, on ne peut pas faire d'offre de rachat\n"
                               "Si un cycliste signe son contrat le jour m\xeame o\xf9 le cycliste est mis dans la "
                               "liste,\nle lendemain, \xe0 l'activation de la liste, on obtient cet assert.",
                               strName.c_str()));
        else
        {
            const int iSend = _iSendDay + fn_poGetRandom()->m_fn_iGetIntRange(0, 3) * GM2_TRANSFER_DAY;
            GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_send_date, iBuyOut, iSend);
            if (_bDebug)
                fnDebugDate(" -> sera envoy\xe9" "e a l'\xe9quipe de %s le %d/%d/%d", strName, iSend);
        }
        return;
    }
    // A renewal may go out although the rider has a record, since he already counts in a plan for
    // next season. For the other lists any record stops the contact, whether or not a contract is
    // attached to it.
    if (!_bRenewal && iRecord != 0)
    {
        if (_bDebug)
            GM2_fnTransferLog(" -> pas d'envoi a %s qui a deja sign\xe9 un contrat pour l'ann\xe9" "e prochaine",
                              strName.c_str());
        return;
    }
    const int iDrawn = _iSendDay + fn_poGetRandom()->m_fn_iGetIntRange(0, 2) * GM2_TRANSFER_DAY;
    const int iAnswer = GM2_CGameProcess_Transfer_IA::fn_iGetFirstAnswerDate(iCyclist, _iSendDay);
    // The contact must not come after the rider's own answer date. If the draw gives the sending
    // day plus 2 and he answers on the sending day plus 1, the contact is brought forward to plus
    // 1. Of the two dates only the contact is stored; the answer date serves this comparison and
    // the log.
    const int iContact = std::min(iDrawn, iAnswer);
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_contact_date, _iOffer, iContact);
    if (_bDebug)
    {
        const GM2_STransferDay oContact = GM2_fnTransferGetDay(iContact);
        const GM2_STransferDay oAnswer = GM2_fnTransferGetDay(iAnswer);
        GM2_fnTransferLog(" -> sera envoy\xe9" "e a %s le %d/%d/%d  reponse de celui-ci le %d/%d/%d", strName.c_str(),
                          oContact.m_iDay, oContact.m_iMonth, oContact.m_iYear, oAnswer.m_iDay, oAnswer.m_iMonth,
                          oAnswer.m_iYear);
    }
}

// After mid-December a place still empty gets one last try before the year ends: the next
// day, among the free riders, with no rank limit (the salary cap of the place stays).
bool fnIsLastChance(int _iDate)
{
    const GM2_STransferDay oDay = GM2_fnTransferGetDay(_iDate);
    return oDay.m_iMonth == 12 && oDay.m_iDay > 15;
}

// Too late to look again as usual: early October, and after mid-December (the last try).
bool fnIsTooLateToReactivate(int _iDate)
{
    // The days from 1 to 13 October and from 16 December on answer true. Between 14 October and 15
    // December the lists are renewed normally.
    const GM2_STransferDay oDay = GM2_fnTransferGetDay(_iDate);
    return (oDay.m_iMonth == 10 && oDay.m_iDay < 14) || fnIsLastChance(_iDate);
}

// The reactivation marks: looked for again with halved waits, or the year's last try.
constexpr int g_iMarkReactivated = 1;
// m_fn_vResolveReactivatedSearchLists picks up any mark other than 0, then reads the value to
// choose the dates and the rank limit. A new mark value would therefore be processed as an
// ordinary reactivation unless it is handled there.
constexpr int g_iMarkLastChance = 2;

void fnDebugListHeader(const char* _szTitle, int _iList)
{
    GM2_fnTransferLog("%s", "");
    GM2_fnTransferLog("%s", _szTitle);
    GM2_fnTransferLog("%s", GM2_fnTransferSearchListText(_iList).c_str());
}

// The teams' pass of a re-resolution pool, then its end.
void fnResolveReactivationPool(std::unique_ptr<CTransferPool>& _rpoPool)
{
    if (Basic_fnIsDebug())
    {
        GM2_fnTransferLog("### R\xe9solution des offres r\xe9" "activ\xe9" "es");
        GM2_fnTransferLog("%s", "");
    }
    // Resetting through the reference destroys the pool and leaves the caller's pointer null. The
    // caller does this before it builds the next team's pool, because fnNewTeamPool rewrites the
    // shared mark column.
    _rpoPool->m_fn_vResolveTeams();
    _rpoPool.reset();
}

} // namespace

void GM2_CGameProcess_Transfer_IA::m_fn_vClearCandidateMarks(int _iColumn)
{
    DBS_CAccessor(GM2_fnTransferDatabase(), _iColumn).iSetAllRows(0);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vMarkFreeRiders(int _iColumn)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oMark(poDatabase, _iColumn);
    DBS_CAccessor oRecord(poDatabase, DYN_cyclist_fkIDnext_year);
    DBS_CAccessor oRetiring(poDatabase, DYN_cyclist_gene_i_retiring);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    bool bAny = false;
    // Free means free for next season: the test looks at the next-season link, the retiring flag
    // and the state, not at the present team. A rider still under a team's colours qualifies as
    // soon as no record plans him for next year.
    for (int r = 0; r < oMark.GetNumRows(); ++r)
        if (oRecord.iGet(EROW_Index, r) == 0 && oRetiring.iGet(EROW_Index, r) == 0 &&
            oState.iGet(EROW_Index, r) != g_iRetiredState)
        {
            oMark.iSet(EROW_Index, r, g_iMarkFree);
            bAny = true;
        }
    VZ_CHECK(bAny, "Attention, aucun cycliste libre");
}

void GM2_CGameProcess_Transfer_IA::m_fn_vMarkContractedRiders(int _iColumn)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oMark(poDatabase, _iColumn);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oRecord(poDatabase, DYN_cyclist_fkIDnext_year);
    for (int r = 0; r < oMark.GetNumRows(); ++r)
    {
        const int iTeam = oTeam.iGet(EROW_Index, r);
        const int iRecord = oRecord.iGet(EROW_Index, r);
        // These are the riders a team counts on but has not signed again: a record exists and its
        // new contract is 0. They can be had through a buy-out. Once the record holds a new
        // contract the rider is out of reach and keeps no mark.
        if (iTeam != DYN_team_LOOSER_TEAM && iTeam != DYN_team_YOUNG_FREE_RIDERS && iRecord != 0 &&
            GM2_fnTransferGetInt(DYN_next_year_fkIDcontract_cyclist, iRecord) == 0)
            oMark.iSet(EROW_Index, r, g_iMarkContracted);
    }
}

void GM2_CGameProcess_Transfer_IA::m_fn_vUnmarkOfferedRiders(int _iMarkColumn, int _iCountColumn, int _iLimit)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oMark(poDatabase, _iMarkColumn);
    DBS_CAccessor oCount(poDatabase, _iCountColumn);
    // Reaching the limit is enough to be taken out: with a limit of 5, a rider with 4 offers stays
    // and one with 5 goes.
    for (int r = 0; r < oMark.GetNumRows(); ++r)
        if (oCount.iGet(EROW_Index, r) >= _iLimit)
            oMark.iSet(EROW_Index, r, 0);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vUnmarkReservedRiders(int _iMarkColumn, int _iDate, int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oMark(poDatabase, _iMarkColumn);
    // The riders the team's own active lists wait on.
    for (int iList : GM2_fnTransferGetKeys(DYN_search_list_IDsearch_list))
    {
        const int iActivation = GM2_fnTransferGetInt(DYN_search_list_gene_i_activation_date, iList);
        if (GM2_fnTransferGetInt(DYN_search_list_fkIDteam, iList) != _iTeam ||
            GM2_fnTransferGetInt(DYN_search_list_fkIDcyclist_signed, iList) != 0 ||
            GM2_fnTransferGetInt(DYN_search_list_gene_i_renewal, iList) != 0 ||
            GM2_fnTransferGetInt(DYN_search_list_gene_i_affiliation, iList) == eAffiliationIndex_NotAffiliated ||
            !fnIsSet(iActivation))
            continue;
        // While a list waits for its activation day all its riders are reserved, whatever dates
        // their offers hold, because fnActivateOffer writes the sending dates later. Once the list
        // is active, a rider stays reserved only as long as his offer is alive. The pass below
        // would catch those live offers too, so what this one adds is the lists still to come.
        for (int iOffer : fnGetListOffers(iList))
            if (iActivation > _iDate || fnIsOfferAlive(iOffer, _iDate, false))
                oMark.iSet(EROW_Key, GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer), 0);
    }
    // And every rider with an offer still pending, whoever made it.
    for (int iOffer : GM2_fnTransferGetKeys(DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist))
    {
        const int iCyclist = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer);
        // The mark is tested first, which spares the date lookups for riders already excluded.
        if (oMark.iGet(EROW_Key, iCyclist) != 0 && fnIsOfferAlive(iOffer, _iDate, false))
            oMark.iSet(EROW_Key, iCyclist, 0);
    }
}

void GM2_CGameProcess_Transfer_IA::m_fn_vFillCandidates(int _iMarkColumn, CTransferPool& _roPool, int _iUrgency)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oKey(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oMark(poDatabase, _iMarkColumn);
    for (int r = 0; r < oKey.GetNumRows(); ++r)
    {
        const int iMark = oMark.iGet(EROW_Index, r);
        if (iMark == 0)
            continue;
        auto poRider = std::make_unique<CCyclistOffer>();
        poRider->m_fn_vInit(oKey.iGet(EROW_Index, r), iMark == g_iMarkContracted);
        // Only riders without team have their wishes computed again for the urgency, and only when
        // there is one. The test has to follow m_fn_vInit, as it reads the team from the offer
        // object.
        if (poRider->m_iTeam == DYN_team_LOOSER_TEAM && _iUrgency != 0)
            poRider->m_fn_vComputeWishes(_iUrgency);
        _roPool.m_fn_vAddCyclistOffer(std::move(poRider));
    }
}

void GM2_CGameProcess_Transfer_IA::m_fn_vCreateSearchLists(int _iDate, bool _bFreeRidersOnly, bool _bTableLists,
                                                          bool _bYoungLists)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    if (poDatabase == nullptr)
        return;
    // Richest first; equal budgets keep the order of the previous sort.
    DBS_CAccessor(poDatabase, DYN_team_finan_f_budget).Sort(-1);
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    // The sorted order is copied out before the loop, so the teams keep their turn even if the
    // table is sorted again while lists are being made.
    std::vector<int> aiTeams;
    for (int i = 0; i < oTeamKey.GetNumRows(); ++i)
        aiTeams.push_back(oTeamKey.iGet(EROW_SortedIndex, i));
    // Zeroed once for the whole pass. Doing it inside the loop would let each team start from
    // fresh counts and g_iOfferLimit would no longer hold across teams.
    DBS_CAccessor(poDatabase, DYN_cyclist_local_temp_sort).iSetAllRows(0);
    const int iUrgency = fn_iGetEndOfSeasonUrgency(_iDate);

    for (int iTeam : aiTeams)
    {
        if (!GM2_fnIsPlanningTeam(iTeam))
            continue;
        // Each team gets its own pool, since the reserved riders depend on the team, and the pool
        // is resolved before the next team's is built. The richest team thus takes its pick first.
        std::unique_ptr<CTransferPool> poPool = fnNewTeamPool(iTeam, _iDate, !_bFreeRidersOnly, true, iUrgency);
        const CAffiliationTable oTable(iTeam);
        oTable.m_fn_vDump();
        // The two modes exclude each other: either the orientations of the table or the
        // not-affiliated block. _bYoungLists has no effect without _bTableLists.
        if (_bTableLists)
        {
            fnAddTableLists(oTable, *poPool, _iDate);
            if (_bYoungLists)
                fnAddYoungLists(oTable, *poPool, _iDate);
        }
        else
            fnAddNotAffiliatedLists(oTable, *poPool, _iDate);
        poPool->m_fn_vResolveTeams();
    }
}

int GM2_CGameProcess_Transfer_IA::fn_iGetFirstAnswerDate(int _iCyclist, int _iDate)
{
    return GM2_fnTransferGetPendingDecision(_iCyclist, _iDate);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vActivateSearchLists(int _iDate)
{
    const bool bDebug = Basic_fnIsDebug();
    const int iSendDay = _iDate + GM2_TRANSFER_DAY;
    for (int iList :
         GM2_fnTransferGetRowsDated(DYN_search_list_IDsearch_list, DYN_search_list_gene_i_activation_date, _iDate))
    {
        if (bDebug)
            fnDebugListHeader("Activation d'une liste de recherche", iList);
        // The activation date stays on the list after this. m_fn_vReactivateSearchLists needs it
        // later to recognise a list that has started and come to nothing.
        const bool bRenewal = GM2_fnTransferGetInt(DYN_search_list_gene_i_renewal, iList) != 0;
        for (int iOffer : fnGetListOffers(iList))
            fnActivateOffer(iOffer, bRenewal, iSendDay, bDebug);
    }
}

void GM2_CGameProcess_Transfer_IA::m_fn_vReactivateSearchLists(int _iMarkColumn, int _iDate)
{
    DBS_CAccessor(GM2_fnTransferDatabase(), _iMarkColumn).iSetAllRows(0);
    // The player's own lists wait for him, unless the rules make his transfers.
    const int iPlayerTeam = GM2_fnTransferIsPlayerRunByRules() ? 0 : GM2_fnTransferGetPlayerTeam();
    const bool bTooLate = fnIsTooLateToReactivate(_iDate);
    const bool bLastChance = fnIsLastChance(_iDate);
    for (int iList : GM2_fnTransferGetKeys(DYN_search_list_IDsearch_list))
    {
        const int iActivation = GM2_fnTransferGetInt(DYN_search_list_gene_i_activation_date, iList);
        if (GM2_fnTransferGetInt(DYN_search_list_fkIDcyclist_signed, iList) != 0 ||
            GM2_fnTransferGetInt(DYN_search_list_fkIDteam, iList) == iPlayerTeam ||
            GM2_fnTransferGetInt(DYN_search_list_gene_i_renewal, iList) != 0 || !fnIsSet(iActivation) ||
            iActivation > _iDate)
            continue;
        const std::vector<int> aiOffers = fnGetListOffers(iList);
        // The strict test asks for something after today; an answer due today no longer keeps the
        // list open. A list without offers counts as dead too. Activation dates its sendings from
        // the next day, so it has to run before this call, or a list due today could be taken for
        // a failed one.
        if (std::any_of(aiOffers.begin(), aiOffers.end(),
                        [&](int _iOffer) { return fnIsOfferAlive(_iOffer, _iDate, true); }))
            continue;
        // Clearing the date closes the old list for good: later calls skip it, and
        // m_fn_vUnmarkReservedRiders no longer holds its riders back. The place is looked for
        // again through a new list, made from the mark set below. On 5 October the list is closed
        // without any mark, so no new one follows.
        GM2_fnTransferSetInt(DYN_search_list_gene_i_activation_date, iList, GM2_TRANSFER_NO_DATE);
        if (!bTooLate)
        {
            GM2_fnTransferSetInt(_iMarkColumn, iList, g_iMarkReactivated);
            continue;
        }
        if (Basic_fnIsDebug())
            fnDebugListHeader("### R\xe9" "activation d'une offre non r\xe9solue -> TROP TARD POUR LA RENOUVELER", iList);
        if (bLastChance)
            GM2_fnTransferSetInt(_iMarkColumn, iList, g_iMarkLastChance);
    }
}

void GM2_CGameProcess_Transfer_IA::m_fn_vResolveReactivatedSearchLists(int _iMarkColumn, int _iDate)
{
    struct SList
    {
        int m_iList;
        int m_iTeam;
        float m_fBudget;
    };
    std::vector<SList> aoLists;
    for (int iList : GM2_fnTransferGetKeys(DYN_search_list_IDsearch_list))
        if (GM2_fnTransferGetInt(_iMarkColumn, iList) != 0)
        {
            const int iTeam = GM2_fnTransferGetInt(DYN_search_list_fkIDteam, iList);
            aoLists.push_back({iList, iTeam, GM2_fnTransferGetFloat(DYN_team_finan_f_budget, iTeam)});
        }
    // The poorest teams first, equal budgets in descending team order.
    std::stable_sort(aoLists.begin(), aoLists.end(),
                     [](const SList& _roA, const SList& _roB) { return _roA.m_iTeam > _roB.m_iTeam; });
    // Sorting by the second key first and then stably by budget gives both orders at once. Teams 3
    // and 7 with 100 and team 5 with 50 become 7, 5, 3 and then 5, 7, 3. The tie rule also keeps a
    // team's lists side by side; the loop below relies on that to build one pool per team.
    std::stable_sort(aoLists.begin(), aoLists.end(),
                     [](const SList& _roA, const SList& _roB) { return _roA.m_fBudget < _roB.m_fBudget; });

    const int iUrgency = fn_iGetEndOfSeasonUrgency(_iDate);
    // The last try has no time for a buy-out: free riders only, however often offered.
    const bool bLastChance = fnIsLastChance(_iDate);
    // Buy-outs are considered only once the season-end event answers yes, and not during the last
    // try. In the other cases the new lists draw on free riders alone.
    const bool bContracted = !bLastChance && RegFire1(fn_poEvent_IsAfterSeasonEnd(), _iDate) != 0;
    std::unique_ptr<CTransferPool> poPool;
    int iPreviousTeam = -1;
    for (const SList& roList : aoLists)
    {
        if (roList.m_iTeam != iPreviousTeam)
        {
            if (poPool)
                fnResolveReactivationPool(poPool);
            poPool = fnNewTeamPool(roList.m_iTeam, _iDate, bContracted, !bLastChance, iUrgency);
            if (Basic_fnIsDebug())
            {
                GM2_fnTransferLog("%s", "");
                GM2_fnTransferLog("### R\xe9" "activation des offres non r\xe9solues");
            }
            iPreviousTeam = roList.m_iTeam;
        }
        const int iList = roList.m_iList;
        const int iStatusId = GM2_fnTransferGetInt(DYN_search_list_fkIDstatut, iList);
        const int iIndex = GM2_fnCheckAffiliationIndex(GM2_fnTransferGetInt(DYN_search_list_gene_i_affiliation, iList));
        const bool bLastTry = GM2_fnTransferGetInt(_iMarkColumn, iList) == g_iMarkLastChance;
        // A last try starts from today without asking for a transfer date: on 16 December the new
        // list is active on the 17th and its second date is the 18th. An ordinary list takes the
        // date for its place, with the last argument false where the creation passes give true.
        const int iDate = bLastTry ? _iDate : fn_iGetTransferDate(iIndex, GM2_fnGetAffiliationStatus(iStatusId), _iDate, false);
        auto poOffer = fnNewListOffer(iStatusId == GM2_STATUS_YOUNG, roList.m_iTeam,
                                      GM2_fnTransferGetInt(DYN_search_list_gene_i_rider_type, iList), iIndex, iStatusId,
                                      g_iCandidates, iDate + GM2_TRANSFER_DAY, iDate + 2 * GM2_TRANSFER_DAY);
        poOffer->SetRequestModifier(fn_iGetEndOfYearUrgencyGrade(iDate));
        if (bLastTry)
            poOffer->m_iMaxRank = GM2_TRANSFER_NO_RANK_LIMIT;
        poPool->m_fn_vAddTeamOffer(std::move(poOffer));
    }
    // The loop resolves a pool when the team changes, so the last team's is still open here. The
    // pointer is null when no list was marked.
    if (poPool)
        fnResolveReactivationPool(poPool);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vCreateReplacementSearchList(int _iTeam, int _iAffiliationIndex,
                                                                    int _iStatusId, int _iDate)
{
    const CAffiliationTable oTable(_iTeam);
    // An index outside the orientations, such as that of the not-affiliated block, borrows the
    // rider type of the nearest orientation. The clamp serves this lookup alone: the new list
    // keeps the index it was given.
    const int iOrientation = std::clamp(_iAffiliationIndex, 0, GM2_NUM_ORIENTATIONS - 1);
    int iRiderType = oTable.m_aiRiderTypes[iOrientation];
    // A sprinters' orientation looks for lead-out men among the type-5 riders.
    if (iRiderType == GM2_RIDER_TYPE_SPRINTER && (_iStatusId == GM2_STATUS_LUXE || _iStatusId == GM2_STATUS_EQUIPIER))
        iRiderType = 5;
    const int iActivation = _iDate + GM2_TRANSFER_DAY;
    auto poOffer = fnNewListOffer(false, _iTeam, iRiderType, _iAffiliationIndex, _iStatusId, g_iCandidates, iActivation,
                                  _iDate + 2 * GM2_TRANSFER_DAY);
    const int iUrgency = fn_iGetEndOfYearUrgencyGrade(iActivation);
    if (iUrgency != 0)
        poOffer->SetRequestModifier(iUrgency);
    // A young rider is replaced from the free riders only; for the other statuses a buy-out is
    // possible. The offer limit is off, as its counts belong to a creation pass and are not zeroed
    // here.
    std::unique_ptr<CTransferPool> poPool =
        fnNewTeamPool(_iTeam, _iDate, _iStatusId != GM2_STATUS_YOUNG, false, fn_iGetEndOfSeasonUrgency(_iDate));
    poPool->m_fn_vAddTeamOffer(std::move(poOffer));
    poPool->m_fn_vResolveTeams();
}
