// The row walks, names and dates the daily transfer steps share.
#include "manager/transfer/TransferRows.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "gamedata/Schema.h"
#include "manager/transfer/AffiliationStatus.h"
#include "manager/transfer/TeamOffer.h"

#include <algorithm>

// Reads the offer tables through column accessors and hands the daily steps plain vectors of row
// keys. Each vector is a copy taken at the time of the call, so rows added or redated later do not
// show in it. Most of the other helpers start from such a key and fetch single columns with it,
// sometimes through a second table.
std::vector<int> GM2_fnTransferGetKeys(int _iKeyColumn)
{
    DBS_CAccessor oKey(GM2_fnTransferDatabase(), _iKeyColumn);
    std::vector<int> aiKeys;
    for (int r = 0; r < oKey.GetNumRows(); ++r)
        aiKeys.push_back(oKey.iGet(EROW_Index, r));
    return aiKeys;
}

std::vector<int> GM2_fnTransferGetRowsDated(int _iKeyColumn, int _iDateColumn, int _iDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oKey(poDatabase, _iKeyColumn);
    DBS_CAccessor oDate(poDatabase, _iDateColumn);
    struct SRow
    {
        int m_iKey;
        int m_iDate;
    };
    std::vector<SRow> aoRows;
    // Key and date are read from the same row index, so each pair stays together through the sort.
    for (int r = 0; r < oKey.GetNumRows(); ++r)
        aoRows.push_back({oKey.iGet(EROW_Index, r), oDate.iGet(EROW_Index, r)});
    // The sort must be stable to keep table order among equal dates. Keys 1, 2, 3 dated 5, 3, 5
    // become 2, 1, 3; asked for date 5, the pass skips key 2 and returns 1, 3.
    std::stable_sort(aoRows.begin(), aoRows.end(),
                     [](const SRow& _roA, const SRow& _roB) { return _roA.m_iDate < _roB.m_iDate; });
    std::vector<int> aiKeys;
    for (const SRow& roRow : aoRows)
    {
        // Earlier dates are skipped; the first later one ends the pass.
        if (roRow.m_iDate > _iDate)
            break;
        if (roRow.m_iDate == _iDate)
            aiKeys.push_back(roRow.m_iKey);
    }
    return aiKeys;
}

std::vector<int> GM2_fnTransferGetOffersTo(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oKey(poDatabase, DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist);
    DBS_CAccessor oCyclist(poDatabase, DYN_transfer_team_to_cyclist_fkIDcyclist);
    std::vector<int> aiOffers;
    for (int r = 0; r < oKey.GetNumRows(); ++r)
        if (oCyclist.iGet(EROW_Index, r) == _iCyclist)
            aiOffers.push_back(oKey.iGet(EROW_Index, r));
    return aiOffers;
}

int GM2_fnTransferGetPendingDecision(int _iCyclist, int _iDate)
{
    // Also the start of the running minimum, so it has to be greater than the decision dates it is
    // compared with. For a date of 150, decisions on 100, 300 and 200 give 200; a decision on 150
    // itself would count as pending.
    int iPending = GM2_TRANSFER_NO_DATE;
    for (int iOffer : GM2_fnTransferGetOffersTo(_iCyclist))
    {
        const int iDecision = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer);
        if (iDecision >= _iDate)
            iPending = std::min(iPending, iDecision);
    }
    return iPending;
}

int GM2_fnTransferGetOfferTeam(int _iOffer)
{
    // Two lookups: the offer's row gives its search list, and the list's row gives the team.
    return GM2_fnTransferGetInt(DYN_search_list_fkIDteam,
                                GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, _iOffer));
}

std::string GM2_fnTransferCyclistName(int _iCyclist)
{
    return GM2_fnTransferGetText(DYN_cyclist_gene_sz_shortname, _iCyclist);
}

std::string GM2_fnTransferStatusName(int _iStatusId)
{
    return GM2_fnTransferGetText(STA_cyclist_statut_gene_sz_name, _iStatusId);
}

std::string GM2_fnTransferTeamName(int _iTeam)
{
    return GM2_fnTransferGetText(DYN_team_gene_sz_name_3, _iTeam);
}

std::string GM2_fnTransferSearchListText(int _iList)
{
    // A local offer is filled from the list's columns just to format the text, and is gone when
    // the method returns.
    CTeamOffer oOffer;
    oOffer.m_fn_vInit(GM2_fnTransferGetInt(DYN_search_list_fkIDteam, _iList),
                      GM2_fnTransferGetInt(DYN_search_list_gene_i_rider_type, _iList),
                      GM2_fnTransferGetInt(DYN_search_list_gene_i_affiliation, _iList),
                      GM2_fnTransferGetInt(DYN_search_list_fkIDstatut, _iList), true);
    return oOffer.m_fn_szGetText();
}

GM2_STransferDay GM2_fnTransferGetDay(int _iDate)
{
    SystemTime oDate;
    // Split in UTC, so the calendar day does not shift with the time zone of the machine.
    oDate.m_fn_vSetTimeUTC(_iDate);
    return {oDate.m_fn_iGetMDay(), oDate.m_fn_iGetMonth(), oDate.m_fn_iGetYear()};
}
