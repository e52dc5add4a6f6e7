// The "Transfer_IA" process: the market's steps over all teams (next-season records,
// reaffiliation, leader check) and its debug texts.
#include "manager/transfer/GameProcess_Transfer_IA.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Options.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "gamedata/Schema.h"
#include "manager/transfer/AffiliationTable.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/RenewalOffers.h"
#include "manager/transfer/TeamOffer.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferPool.h"
#include "manager/transfer/TransferTeams.h"
#include "manager/transfer/TransferRows.h"

#include <memory>
#include <vector>

namespace {

// Writes 0 in each leader column of the team. 0 means no leader there, and
// m_fn_vBuildAffiliationRecords tests for it before it follows the id to a rider.
void fnClearLeaders(int _iTeam)
{
    for (int iColumn : g_aiTeamLeaderColumns)
        GM2_fnTransferSetInt(iColumn, _iTeam, 0);
}

// The tables keep dates as plain integers. This hands one to SystemTime as a UTC time so that its
// day, month and year can be read; callers test for GM2_TRANSFER_NO_DATE first where a date may be
// missing.
SystemTime fnDate(int _iDate)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(_iDate);
    return oDate;
}

// "day/month" of a date.
std::string fnDayMonth(int _iDate)
{
    // The year is dropped: 3 August of any year gives "3/8", with no zero padding.
    const SystemTime oDate = fnDate(_iDate);
    return Basic_fnFormatStd("%d/%d", oDate.m_fn_iGetMDay(), oDate.m_fn_iGetMonth());
}

// The buy-out part of an offer's line, when the buying team sent its offer: the opening text
// takes the send date.
std::string fnBuyOutText(int _iOffer, const char* _szOpening, const char* _szClosing)
{
    // 0 means the offer has no team-to-team offer linked to it, so there is no buy-out to describe
    // and the line gets nothing.
    const int iBuyOut = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, _iOffer);
    if (iBuyOut == 0)
        return "";
    // A buy-out row can exist before it is sent. Until it has a send date the text stays empty, as
    // if there were no buy-out.
    const int iSendDate = GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_send_date, iBuyOut);
    if (iSendDate == GM2_TRANSFER_NO_DATE)
        return "";
    // With the opening "(Envoi equipe le ", a send date of 3 August, an answer on 5 August and the
    // accepted flag set, the result is "(Envoi equipe le 3/8 reponse 5/8 accepted=oui" followed by
    // the closing text.
    std::string strText = _szOpening + fnDayMonth(iSendDate);
    const int iAnswerDate = GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, iBuyOut);
    if (iAnswerDate != GM2_TRANSFER_NO_DATE)
        strText += " reponse " + fnDayMonth(iAnswerDate);
    // The flag is printed even when there is no answer date, so "accepted=non" without a "reponse"
    // part does not mean that the team refused.
    const bool bAccepted = GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_accepted, iBuyOut) != 0;
    return strText + " accepted=" + (bAccepted ? "oui" : "non") + _szClosing;
}

// Kind 1: every search list of the team, with the offers made through it.
std::string fnDumpTeamLists(int _iTeam)
{
    // The offer keys are read once, before the loop over the lists, because each unsigned list of
    // the team scans them all again for its own offers.
    const std::vector<int> aiOffers = GM2_fnTransferGetKeys(DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist);
    const int iToday = RegFire0(fn_poEvent_GetCurrentDate());
    std::string strText;
    for (int iList : GM2_fnTransferGetKeys(DYN_search_list_IDsearch_list))
    {
        if (GM2_fnTransferGetInt(DYN_search_list_fkIDteam, iList) != _iTeam)
            continue;
        strText += GM2_fnTransferSearchListText(iList);
        const bool bRenewal = GM2_fnTransferGetInt(DYN_search_list_gene_i_renewal, iList) != 0;
        // No activation date marks a list that was closed or failed. Otherwise the + binds tighter
        // than the ?:, so the date belongs to the "activation le" branch only and a renewal shows
        // no date.
        const int iActivation = GM2_fnTransferGetInt(DYN_search_list_gene_i_activation_date, iList);
        if (iActivation == GM2_TRANSFER_NO_DATE)
            strText += bRenewal ? "\n  + renouvellement echoue.\n" : "\n  + desactivee/echouee.\n";
        else
            strText += bRenewal ? "\n  + renouvellement\n" : "\n  + activation le " + fnDayMonth(iActivation) + "\n";
        // A list with a signed rider prints only his name and the signature date. Its offers are
        // listed only while nobody has signed, and the failure mark further down relies on that.
        const int iSigned = GM2_fnTransferGetInt(DYN_search_list_fkIDcyclist_signed, iList);
        if (iSigned != 0)
            strText += Basic_fnFormatStd(
                "  : remport\xe9" "e par %s le %s", GM2_fnTransferCyclistName(iSigned).c_str(),
                fnDayMonth(GM2_fnTransferGetInt(DYN_search_list_gene_i_signature_date, iList)).c_str());
        else
            for (int iOffer : aiOffers)
            {
                if (GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer) != iList)
                    continue;
                const int iCyclist = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer);
                // A rider without a next-season record has link 0. The team name is then shown as
                // "-" instead of following the link.
                const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist);
                const std::string strNextTeam =
                    iRecord != 0 ? GM2_fnTransferGetText(DYN_team_gene_sz_name_2,
                                                         GM2_fnTransferGetInt(DYN_next_year_fkIDteam, iRecord))
                                 : "-";
                // The two brackets hold the rider's current team, then his team for next season.
                // The salary is rounded to a whole number and padded to six characters.
                strText += Basic_fnFormatStd(
                    "  : %s [%s][%s] (%6.0f/mois) (%d ans)", GM2_fnTransferCyclistName(iCyclist).c_str(),
                    GM2_fnTransferGetText(DYN_team_gene_sz_name_2, GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist))
                        .c_str(),
                    strNextTeam.c_str(), GM2_fnTransferGetFloat(DYN_transfer_team_to_cyclist_finan_f_salary, iOffer),
                    GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_length, iOffer));
                strText += fnBuyOutText(iOffer, "\n      (offre a l'equipe ", ")\n      ");
                const int iContact = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer);
                if (iContact != GM2_TRANSFER_NO_DATE)
                    strText += ", contact le " + fnDayMonth(iContact);
                // Only unsigned lists get here, so a decision date already reached means that the
                // offer failed. The day itself counts: a decision due on 12/8 shows "[ECHEC]" from
                // 12/8 on.
                const int iDecision = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer);
                if (iDecision != GM2_TRANSFER_NO_DATE)
                    strText += ", reponse le " + fnDayMonth(iDecision) + (iToday >= iDecision ? " [ECHEC]" : "");
                strText += "\n";
            }
        strText += "\n--\n";
    }
    return strText;
}

// Kind 2: the list the rider signed through, then every offer made to him.
std::string fnDumpCyclistOffers(int _iCyclist)
{
    std::string strText;
    // The search stops at the first list that names the rider as signed, so at most one signed
    // offer is printed even if several lists name him.
    for (int iList : GM2_fnTransferGetKeys(DYN_search_list_IDsearch_list))
        if (GM2_fnTransferGetInt(DYN_search_list_fkIDcyclist_signed, iList) == _iCyclist)
        {
            strText += "Offre SIGNEE par le cycliste:\n===================\n" + GM2_fnTransferSearchListText(iList) + "\nle " +
                       fnDayMonth(GM2_fnTransferGetInt(DYN_search_list_gene_i_signature_date, iList)) + "\n\n";
            break;
        }
    strText += "Offres faites au cycliste:\n================\n";
    for (int iOffer : GM2_fnTransferGetKeys(DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist))
    {
        if (GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer) != _iCyclist)
            continue;
        // The offer itself does not hold the activation date or the signed rider. Both are read
        // from its search list in the cases below.
        const int iList = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
        strText += GM2_fnTransferSearchListText(iList) + "\n";
        strText += fnBuyOutText(iOffer, "      (Envoi equipe le ", ")\n    ");
        const int iContact = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer);
        const int iDecision = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer);
        const float fSalary = GM2_fnTransferGetFloat(DYN_transfer_team_to_cyclist_finan_f_salary, iOffer);
        // The contact and decision dates give three cases: never sent to the rider, sent but not
        // considered, and considered. The contact date is tested first because the other two texts
        // print it.
        if (iContact == GM2_TRANSFER_NO_DATE)
        {
            const SystemTime oActivation = fnDate(GM2_fnTransferGetInt(DYN_search_list_gene_i_activation_date, iList));
            strText += Basic_fnFormatStd(
                "  activation de l'offre le %d/%d/%d - Pas encore ou bien jamais envoyee au cycliste\n--\n",
                oActivation.m_fn_iGetMDay(), oActivation.m_fn_iGetMonth(), oActivation.m_fn_iGetYear());
        }
        else if (iDecision == GM2_TRANSFER_NO_DATE)
        {
            strText += Basic_fnFormatStd("  Envoyee le %s (salaire %6.0f) non consideree", fnDayMonth(iContact).c_str(),
                                         fSalary);
            // For an offer sent but never considered, a rider signed through the same list
            // explains why. Without one the text can only suppose that the offer came too late,
            // hence its question mark.
            const int iSigned = GM2_fnTransferGetInt(DYN_search_list_fkIDcyclist_signed, iList);
            if (iSigned != 0)
                strText += Basic_fnFormatStd(
                    " car remportee par %s le %s", GM2_fnTransferCyclistName(iSigned).c_str(),
                    fnDayMonth(GM2_fnTransferGetInt(DYN_search_list_gene_i_signature_date, iList)).c_str());
            else
                strText += " (car arrivee trop tard ?)";
            strText += "\n--\n";
        }
        else
            strText += Basic_fnFormatStd("  Envoyee le %s (%6.0f/mois) (%d ans) Consideree le %s\n--\n",
                                         fnDayMonth(iContact).c_str(), fSalary,
                                         GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_length, iOffer),
                                         fnDayMonth(iDecision).c_str());
    }
    return strText;
}

} // namespace

// Works in four passes whose order matters: save the computer teams' leaders in the team columns,
// delete the old records, create the new ones, then give the leaders their orientation back from
// the columns.
void GM2_CGameProcess_Transfer_IA::m_fn_vBuildAffiliationRecords(int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    if (poDatabase == nullptr)
        return;
    const std::vector<int> aiTeams = GM2_fnTransferGetKeys(DYN_team_IDteam);
    const std::vector<int> aiCyclists = GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist);

    // The leaders the records name are kept in their teams' columns across the rebuild.
    for (int iTeam : aiTeams)
        fnClearLeaders(iTeam);
    for (int iCyclist : aiCyclists)
    {
        // This pass must come before the deletion below, since a leader's team and orientation are
        // read from his old record.
        const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist);
        if (iRecord == 0 || GM2_fnTransferGetInt(DYN_next_year_fkIDstatut, iRecord) != GM2_STATUS_LEADER)
            continue;
        const int iTeam = GM2_fnTransferGetInt(DYN_next_year_fkIDteam, iRecord);
        // The human team's leaders are not saved. Its columns were cleared above and stay at 0
        // here.
        if (GM2_fnTransferIsHumanTeam(iTeam))
            continue;
        // The orientation is used as an index into g_aiTeamLeaderColumns, so it must lie between 0
        // and GM2_NUM_ORIENTATIONS - 1. A leader outside that range is reported and not saved. If
        // two leaders of a team share an orientation, the later one replaces the earlier.
        const int iIndex = GM2_fnTransferGetInt(DYN_next_year_gene_i_affiliation, iRecord);
        if (iIndex >= 0 && iIndex < GM2_NUM_ORIENTATIONS)
            GM2_fnTransferSetInt(g_aiTeamLeaderColumns[iIndex], iTeam, iCyclist);
        else
            VZ_REPORT("0", "Encore un leader non affili\xe9...");
    }

    DBS_CAccessor oRecords(poDatabase, DYN_next_year);
    oRecords.DeleteAllRows();
    oRecords.DeleteNow();
    // The riders still hold the keys of the deleted records. Resetting them all to 0 leaves those
    // skipped below with "no record" instead of a dead key.
    DBS_CAccessor(poDatabase, DYN_cyclist_fkIDnext_year).iSetAllRows(0);

    for (int iCyclist : aiCyclists)
    {
        const int iTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist);
        const int iContract = GM2_fnTransferGetInt(DYN_cyclist_fkIDcontract_cyclist, iCyclist);
        // Riders of the two pseudo teams and riders without a contract get no record, so their
        // link stays 0.
        if (iTeam == DYN_team_LOOSER_TEAM || iTeam == DYN_team_YOUNG_FREE_RIDERS || iContract == 0)
            continue;
        // The contract must end after the given year: with 2010, one that ends in December 2010 is
        // skipped and one that ends in 2011 gets a record.
        if (fnDate(GM2_fnTransferGetInt(DYN_contract_cyclist_gene_i_date_end, iContract)).m_fn_iGetYear() <= _iYear)
            continue;
        // When the row cannot be created, the failure is reported and the rider keeps link 0, like
        // a rider without a contract for next season.
        const int iRecord = oRecords.AddRow(EROW_Key, 0);
        if (!VZ_CHECK(iRecord > 0, "impossible de cr\xe9" "er l'affiliation de l'an prochain"))
            continue;
        GM2_fnTransferSetInt(DYN_next_year_fkIDcyclist, iRecord, iCyclist);
        // Everyone starts as not affiliated, leaders included. The last pass overwrites this for
        // the saved leaders only.
        GM2_fnTransferSetInt(DYN_next_year_gene_i_affiliation, iRecord, eAffiliationIndex_NotAffiliated);
        // The record comes from the contract already running, so no new contract is linked. Team
        // and status are copied from the rider's current ones.
        GM2_fnTransferSetInt(DYN_next_year_fkIDcontract_cyclist, iRecord, 0);
        GM2_fnTransferSetInt(DYN_next_year_fkIDteam, iRecord, iTeam);
        GM2_fnTransferSetInt(DYN_next_year_fkIDstatut, iRecord, GM2_fnTransferGetInt(DYN_cyclist_fkIDstatut, iCyclist));
        // Record and rider point at each other. The other methods start from the rider, so without
        // this link the record would not be found.
        GM2_fnTransferSetInt(DYN_cyclist_fkIDnext_year, iCyclist, iRecord);
    }

    for (int iTeam : aiTeams)
    {
        if (!GM2_fnIsPlanningTeam(iTeam))
            continue;
        for (int i = 0; i < GM2_NUM_ORIENTATIONS; ++i)
        {
            // A saved leader whose contract ends by the given year received no record above. His
            // link is 0 and he is passed over.
            const int iLeader = GM2_fnTransferGetInt(g_aiTeamLeaderColumns[i], iTeam);
            const int iRecord = iLeader != 0 ? GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iLeader) : 0;
            if (iRecord != 0)
                GM2_fnTransferSetInt(DYN_next_year_gene_i_affiliation, iRecord, i);
        }
    }
}

// For each planning team, fills a fresh pool with the renewal offers of its table on one side and
// its riders for next season on the other, then resolves it. One pool per team keeps the teams'
// offers apart.
void GM2_CGameProcess_Transfer_IA::m_fn_vReaffiliate()
{
    const std::vector<int> aiCyclists = GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist);
    for (int iTeam : GM2_fnTransferGetKeys(DYN_team_IDteam))
    {
        if (!GM2_fnIsPlanningTeam(iTeam))
            continue;
        GM2_fnTransferDebugLog("::: PROCESSUS DE REAFFILIATION POUR L'Equipe : %s - rank=%d",
                               GM2_fnTransferGetText(DYN_team_gene_sz_name, iTeam).c_str(),
                               GM2_fnTransferGetInt(DYN_team_gene_i_transfer_level, iTeam));
        // The leader columns are emptied before the affiliation table is built, so the former
        // leaders do not remain in them when the places are handed out again.
        fnClearLeaders(iTeam);
        auto poPool = std::make_unique<CTransferPool>();
        CAffiliationTable(iTeam).m_fn_vAddRenewOffers(*poPool);
        for (int iCyclist : aiCyclists)
        {
            // Membership is judged by the team in the next-season record, not by the rider's
            // current team. Riders without a record take no part.
            const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist);
            if (iRecord == 0 || GM2_fnTransferGetInt(DYN_next_year_fkIDteam, iRecord) != iTeam)
                continue;
            GM2_fnAddRecordToRenewal(*poPool, iTeam, iCyclist, iRecord);
        }
        // Both sides must be in the pool before it is resolved.
        poPool->m_fn_vResolve();
        poPool.reset();
        // The dump builds a new table instead of reusing the one above, so that it reads the team
        // as it stands after the resolution.
        if (Basic_fnIsDebug())
            CAffiliationTable(iTeam).m_fn_vDump();
    }
}

// Has the same shape as m_fn_vReaffiliate, with the table's leader offers on the team side. The
// leader columns are not cleared here, since leaders already in place must stay.
void GM2_CGameProcess_Transfer_IA::m_fn_vCheckLeaders()
{
    const std::vector<int> aiCyclists = GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist);
    for (int iTeam : GM2_fnTransferGetKeys(DYN_team_IDteam))
    {
        if (!GM2_fnIsPlanningTeam(iTeam))
            continue;
        auto poPool = std::make_unique<CTransferPool>();
        CAffiliationTable(iTeam).m_fn_vAddCheckLeaderOffers(*poPool);
        for (int iCyclist : aiCyclists)
        {
            // Here the rider's current team counts, unlike in m_fn_vReaffiliate, so a rider
            // without a next-season record can be a candidate too.
            if (GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist) != iTeam)
                continue;
            auto poCyclistOffer = std::make_unique<CCyclistOffer>();
            poCyclistOffer->m_fn_vInit(iCyclist, true);
            // The pool takes ownership of the offer, so poCyclistOffer is empty afterwards and
            // must not be used again.
            poPool->m_fn_vAddCyclistOffer(std::move(poCyclistOffer));
        }
        poPool->m_fn_vResolve();
    }
}

float GM2_CGameProcess_Transfer_IA::m_fn_fGetTeamSalaryMass(int _iTeam)
{
    return GM2_fnGetTeamSalaryMass(_iTeam);
}

// The id is a team for kinds 0 and 1 and a rider for kind 2. Another kind returns a fixed text
// instead of an empty one, so a wrong number shows up in the output.
std::string GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(int _iKind, int _iId)
{
    switch (_iKind)
    {
    case 0:
        return CAffiliationTable(_iId).m_fn_szGetText();
    case 1:
        return fnDumpTeamLists(_iId);
    case 2:
        return fnDumpCyclistOffers(_iId);
    default:
        return "UNKNOW DEBUG STRING ID";
    }
}

void GM2_CGameProcess_Transfer_IA::m_fn_vTransferGetCyclistWishes(int _iCyclist, int _iTeam, int& _riLength,
                                                                  int& _riStatus, float& _rfSalary)
{
    // A temporary offer works out the wishes and is dropped on return. It must be initialised
    // before its fields are read.
    CCyclistOffer oOffer;
    oOffer.m_fn_vInit(_iCyclist, true);
    _riLength = oOffer.m_iContractLengthWish;
    // Only the status depends on the team, through its transfer level. The length and the salary
    // are the same whichever team asks.
    _riStatus = oOffer.m_fn_iGetTeamInterest(GM2_fnTransferGetInt(DYN_team_gene_i_transfer_level, _iTeam));
    _rfSalary = oOffer.m_fSalaryWish;
}
