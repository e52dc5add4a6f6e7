// What the transfer process settles: a signing into a contract, a next-season contract made
// current (with its relegation clause), the inter-season's move of every rider with the cap of
// the player's team, a badly taken proposal, a sacking, the 10 October check, the answers to
// the player's precontacts and the withdrawal of the offers a signing made obsolete.
#include "manager/transfer/GameProcess_Transfer_IA.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Options.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/base/SolvedOffer.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferNews.h"
#include "manager/transfer/TransferTeams.h"

#include <algorithm>
#include <map>

namespace {

// The most riders a player's team may count for next season.
constexpr int g_iMaxPlayerRiders = 30;
// A contract with a relegation clause holds only for a team of this division next season.
constexpr int g_iFirstDivision = 10;
// On a change of team the first morale value is set to 80 and the second to 100, whatever they
// were before. The 100 is also the ceiling of the renewal bonus.
constexpr float g_fChangeMoral = 80.0f;
constexpr float g_fMaxMoral = 100.0f;
// The precontact answers: news type, texts (interested, not interested), object, flag.
constexpr GM2_STransferNewsText g_oPrecontactYes = {973, 972, 1};
constexpr GM2_STransferNewsText g_oPrecontactNo = {974, 972, 1};

bool fnIsSet(int _iDate)
{
    return _iDate != GM2_TRANSFER_NO_DATE;
}

bool fnIsKey(int _iKeyColumn, int _iKey)
{
    // Zero and negative keys are refused before the table is asked, so an empty link can be passed
    // in directly.
    return _iKey > 0 && DBS_CAccessor(GM2_fnTransferDatabase(), _iKeyColumn).IsKey(_iKey);
}

// Marks a row for deletion; with _bNow the deletion is committed at once.
void fnDeleteRow(int _iTable, int _iKey, bool _bNow)
{
    // Without _bNow the row is only marked, which suits a caller that is walking through many
    // riders and need not commit after each one.
    DBS_CAccessor oRows(GM2_fnTransferDatabase(), _iTable);
    oRows.DeleteRow(_iKey, EROW_Key);
    if (_bNow)
        oRows.DeleteNow();
}

void fnDeleteContract(int _iContract)
{
    // A key of 0 or of a row already gone is ignored without a report. Callers rely on this and
    // pass the result of fnGetNewContract straight in.
    if (fnIsKey(DYN_contract_cyclist_IDcontract_cyclist, _iContract))
        fnDeleteRow(DYN_contract_cyclist, _iContract, true);
}

void fnDeleteRecord(int _iRecord)
{
    if (fnIsKey(DYN_next_year_IDnext_year, _iRecord))
        fnDeleteRow(DYN_next_year, _iRecord, true);
}

// The rider's next-season record, 0 when he has none or it names a deleted row (reported).
int fnGetRecord(int _iCyclist)
{
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, _iCyclist);
    if (iRecord == 0)
        return 0;
    if (!VZ_CHECK(fnIsKey(DYN_next_year_IDnext_year, iRecord),
                  Basic_fnFormat("l'affiliation %d du cycliste %d n'existe pas", iRecord, _iCyclist)))
    {
        // This getter repairs what it finds: the dead link is set to 0, so the next call sees a
        // rider without record and the report is not repeated for him.
        GM2_fnTransferSetInt(DYN_cyclist_fkIDnext_year, _iCyclist, 0);
        return 0;
    }
    return iRecord;
}

// The new contract of a record, 0 when none or it names a deleted row (reported).
int fnGetNewContract(int _iRecord)
{
    // Unlike fnGetRecord, this leaves a dead key in the record and just answers 0, so the same key
    // is reported again on the next call.
    const int iContract = GM2_fnTransferGetInt(DYN_next_year_fkIDcontract_cyclist, _iRecord);
    if (iContract == 0)
        return 0;
    return VZ_CHECK(fnIsKey(DYN_contract_cyclist_IDcontract_cyclist, iContract),
                    Basic_fnFormat("le nouveau contrat %d n'existe pas", iContract))
               ? iContract
               : 0;
}

int fnGetToday()
{
    return RegFire0(fn_poEvent_GetCurrentDate());
}

// The team a rider's record names for next season, 0 without record.
int fnGetNextTeam(int _iCyclist)
{
    const int iRecord = fnGetRecord(_iCyclist);
    return iRecord != 0 ? GM2_fnTransferGetInt(DYN_next_year_fkIDteam, iRecord) : 0;
}

void fnDebugBudget(int _iTeam, const char* _szSign, float _fAmount)
{
    if (Basic_fnIsDebug())
        GM2_fnTransferLog("$$$ Budget %s : %f (%s%f)", GM2_fnTransferGetText(DYN_team_gene_sz_name, _iTeam).c_str(),
                          static_cast<double>(GM2_fnTransferGetFloat(DYN_team_finan_f_to_buy_cyclists, _iTeam)),
                          _szSign, static_cast<double>(_fAmount));
}

} // namespace

void GM2_CGameProcess_Transfer_IA::m_fn_vApplyNextSeasonContract(int _iCyclist)
{
    // The loop runs twice at most. A contract voided by relegation clears the rider's record and
    // starts over; the second turn finds no record and ends in one of the two returns for that
    // case.
    for (;;)
    {
        const int iRecord = fnGetRecord(_iCyclist);
        const int iOldTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist);
        const int iOldContract = GM2_fnTransferGetInt(DYN_cyclist_fkIDcontract_cyclist, _iCyclist);
        if (iRecord == 0 && iOldTeam == DYN_team_YOUNG_FREE_RIDERS && iOldContract == 0)
        {
            // A young rider no team signed stays in the young riders' pool, which the year
            // turn leaves at 22: sent among the riders without team he would never leave the
            // world, and the pool would be refilled in full every year.
            return;
        }
        if (iRecord == 0)
        {
            // No place next season: he joins the riders without team.
            GM2_fnTransferSetInt(DYN_cyclist_fkIDteam, _iCyclist, DYN_team_LOOSER_TEAM);
            GM2_fnTransferSetInt(DYN_cyclist_fkIDstatut, _iCyclist, 0);
            if (iOldContract != 0)
            {
                // The link is cleared before the row is deleted, so the rider does not point to a
                // contract that no longer exists.
                GM2_fnTransferSetInt(DYN_cyclist_fkIDcontract_cyclist, _iCyclist, 0);
                fnDeleteContract(iOldContract);
            }
            RegFire2(SetMoralHistoryValue(), _iCyclist, DYN_team_LOOSER_TEAM);
            return;
        }
        const int iNewContract = fnGetNewContract(iRecord);
        const int iStatus = GM2_fnTransferGetInt(DYN_next_year_fkIDstatut, iRecord);
        const int iNewTeam = GM2_fnTransferGetInt(DYN_next_year_fkIDteam, iRecord);
        if (iNewContract != 0)
        {
            // The clause counts only when set, and it is judged on the division the new team has
            // at the moment of the call. The rider's present contract is left alone here; the next
            // turn of the loop ends it when it sends him among the riders without team.
            if (GM2_fnTransferGetInt(DYN_contract_cyclist_gene_i_relegation_clause, iNewContract) != 0 &&
                GM2_fnTransferGetInt(DYN_team_fkIDdivision, iNewTeam) != g_iFirstDivision)
            {
                // The team was relegated: the contract is void, and the rider starts again
                // without a record.
                m_poNews->m_fn_vRelegation(iNewTeam, _iCyclist);
                fnDeleteContract(iNewContract);
                GM2_fnTransferSetInt(DYN_cyclist_fkIDnext_year, _iCyclist, 0);
                fnDeleteRecord(iRecord);
                continue;
            }
            // The old contract is marked for deletion without an immediate commit, and the rider
            // is then linked to the new one. When the record holds no new contract this block is
            // skipped: he keeps his present contract and takes just the status and team of the
            // record.
            if (iOldContract != 0 && fnIsKey(DYN_contract_cyclist_IDcontract_cyclist, iOldContract))
                fnDeleteRow(DYN_contract_cyclist, iOldContract, false);
            GM2_fnTransferSetInt(DYN_cyclist_fkIDcontract_cyclist, _iCyclist, iNewContract);
        }
        GM2_fnTransferSetInt(DYN_cyclist_fkIDstatut, _iCyclist, iStatus);
        GM2_fnTransferSetInt(DYN_cyclist_fkIDteam, _iCyclist, iNewTeam);
        // Staying in the same team leaves both morale values as they are; the reset belongs to a
        // real move.
        if (iOldTeam != iNewTeam)
        {
            GM2_fnTransferSetFloat(DYN_cyclist_gene_f_moral, _iCyclist, g_fChangeMoral);
            GM2_fnTransferSetFloat(DYN_cyclist_gene_f_moral_2, _iCyclist, g_fMaxMoral);
            GM2_fnTransferSetInt(DYN_cyclist_gene_i_unnamed_15, _iCyclist, 0);
            RegFire2(SetMoralHistoryValue(), _iCyclist, iNewTeam);
        }
        // This runs for riders who stay as well, with the same team given twice. The next-season
        // record is still in place afterwards, so a caller that has used it up must deal with it,
        // as the winter branch of m_fn_vTransferOfferSolved does.
        m_poNews->m_fn_iInterSeasonMove(_iCyclist, iOldTeam, iNewTeam);
        return;
    }
}

void GM2_CGameProcess_Transfer_IA::m_fn_vOnInterSeason()
{
    m_fn_vLogStart();
    if (!m_fn_bHasMarket())
    {
        // Both ways out close the log opened above.
        m_fn_vLogEnd();
        return;
    }
    m_poNews->m_fn_vBegin();
    const CTeamHistoryIndex::CScope oHistoryIndex;
    const int iPlayerTeam = GM2_fnTransferGetPlayerTeam();
    // The candidate mark column is borrowed as a flag for riders already moved.
    // m_fn_vCreateSearchLists clears and rewrites that column for its pools, so the flags have to
    // be finished with before it is called at the end.
    DBS_CAccessor oDone(GM2_fnTransferDatabase(), DYN_cyclist_gene_i_candidate_mark);
    oDone.iSetAllRows(0);

    // Everyone but the riders who join the player's team from elsewhere moves now.
    const std::vector<int> aiCyclists = GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist);
    int iStaying = 0;
    for (int iCyclist : aiCyclists)
    {
        // The next team is read before m_fn_vApplyNextSeasonContract changes the rider. Those
        // joining the player from elsewhere must wait, because the places left for them depend on
        // how many of his own riders stay, a number known only after this loop. Without a player
        // team nobody waits.
        const bool bToPlayer = iPlayerTeam != 0 && fnGetNextTeam(iCyclist) == iPlayerTeam;
        const bool bFromPlayer = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist) == iPlayerTeam;
        if (bToPlayer && !bFromPlayer)
            continue;
        iStaying += bToPlayer && bFromPlayer;
        m_fn_vApplyNextSeasonContract(iCyclist);
        oDone.iSet(EROW_Key, iCyclist, 1);
    }

    // The incoming riders, most recent signing first; one no search list names (signed by an
    // older game) counts as the oldest.
    std::map<int, int> aiSignatures; // cyclist -> signature date
    // INT_MIN places these riders behind any dated signing. If several lists name the same rider,
    // the latest date wins through the max below.
    for (int iCyclist : aiCyclists)
        if (oDone.iGet(EROW_Key, iCyclist) == 0)
            aiSignatures[iCyclist] = INT_MIN;
    for (int iList : GM2_fnTransferGetKeys(DYN_search_list_IDsearch_list))
    {
        const int iSigned = GM2_fnTransferGetInt(DYN_search_list_fkIDcyclist_signed, iList);
        const auto itSignature = aiSignatures.find(iSigned);
        if (iSigned != 0 && itSignature != aiSignatures.end())
            itSignature->second =
                std::max(itSignature->second, GM2_fnTransferGetInt(DYN_search_list_gene_i_signature_date, iList));
    }
    // The map delivers the riders in ascending key order and the sort is stable, so equal dates
    // are served from the lowest key up.
    std::vector<std::pair<int, int>> aoIncoming(aiSignatures.begin(), aiSignatures.end());
    std::stable_sort(aoIncoming.begin(), aoIncoming.end(),
                     [](const std::pair<int, int>& _roA, const std::pair<int, int>& _roB) {
                         return _roA.second > _roB.second;
                     });
    if (Basic_fnIsDebug())
        GM2_fnTransferLog("INERSAISON : Le joueur va essayer de signer %d cyclistes. il en a %d.",
                          static_cast<int>(aoIncoming.size()), iStaying);
    // With 27 riders staying and 5 coming in there are 3 places: the three latest signings join
    // and the other two are refused. With 32 staying the result is held at 0; the limit turns away
    // newcomers and does not remove riders who stay.
    int iPlaces = std::max(0, g_iMaxPlayerRiders - iStaying);
    for (const auto& [iCyclist, iDate] : aoIncoming)
    {
        if (iPlaces > 0)
            --iPlaces;
        else
        {
            // No place left: the signing is cancelled and he starts the season without team.
            CTransferNewsEvents::m_fn_vSigningRefused(iCyclist);
            const int iRecord = fnGetRecord(iCyclist);
            if (iRecord != 0)
            {
                // The contract goes first, while the record still leads to it. Then the link is
                // cleared and the record deleted, so the call below finds no record and sends the
                // rider among those without team.
                fnDeleteContract(fnGetNewContract(iRecord));
                GM2_fnTransferSetInt(DYN_cyclist_fkIDnext_year, iCyclist, 0);
                fnDeleteRecord(iRecord);
            }
        }
        m_fn_vApplyNextSeasonContract(iCyclist);
        oDone.iSet(EROW_Key, iCyclist, 1);
    }

    // From here on the order counts: the evaluation and the reaffiliation work on the final teams,
    // and the lists are created after both. This pass may also approach riders under contract and
    // leaves out the young-rider lists.
    m_fn_vComputeCyclistRanks();
    m_fn_vEvaluateAllCyclists();
    const int iTomorrow = fnGetToday() + GM2_TRANSFER_DAY;
    m_fn_vReaffiliate();
    m_fn_vCreateSearchLists(iTomorrow, false, true, false);
    m_poNews->m_fn_vPublish();
    m_fn_vLogEnd();
}

void GM2_CGameProcess_Transfer_IA::m_fn_vTransferOfferSolved(const SSolvedOffer& _roOffer)
{
    if (!m_fn_bHasMarket())
        return;
    const int iCyclist = _roOffer.iCyclist;
    if (!VZ_CHECK(fnIsKey(DYN_cyclist_IDcyclist, iCyclist), Basic_fnFormat("offre r\xe9solue pour un cycliste inconnu (%d)", iCyclist)))
        return;
    float fMoneyToBuy = _roOffer.fMoneyToBuy;
    // A negative price is reported and counted as 0, and the signing still goes through. The extra
    // amount is taken as it is.
    if (!VZ_CHECK(fMoneyToBuy >= 0.0f, "Offre r\xe9solue, mais le montant de l'achat est n\xe9gatif"))
        fMoneyToBuy = 0.0f;

    // The signature takes effect tomorrow: the day turn still runs on today's date.
    const int iDate = fnGetToday() + GM2_TRANSFER_DAY;
    // The news is made before anything changes, while the rider still has his old team and record.
    m_poNews->m_fn_vSigning(iDate, _roOffer.iSearchList, iCyclist);
    // A signing may come without a search list, in which case there is nothing to mark. The two
    // fields serve later steps: m_fn_vWithdrawObsoleteOffers looks for the signature date, and
    // m_fn_vOnInterSeason orders the player's newcomers by it.
    if (fnIsKey(DYN_search_list_IDsearch_list, _roOffer.iSearchList))
    {
        GM2_fnTransferSetInt(DYN_search_list_fkIDcyclist_signed, _roOffer.iSearchList, iCyclist);
        GM2_fnTransferSetInt(DYN_search_list_gene_i_signature_date, _roOffer.iSearchList, iDate);
    }

    // The old team is kept in a local because m_fn_vApplyNextSeasonContract may overwrite it
    // further down, and the tests after that still compare the two teams.
    const int iOldTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist);
    const int iNewTeam = _roOffer.iTeam;
    const std::string strName = GM2_fnTransferCyclistName(iCyclist);
    if ((iNewTeam == DYN_team_LOOSER_TEAM || iNewTeam == DYN_team_YOUNG_FREE_RIDERS) && fMoneyToBuy > 0.0f)
        VZ_REPORT("0", Basic_fnFormat("Un coureur libre (%s) a \xe9t\xe9 achet\xe9 pour %f", strName.c_str(),
                                      static_cast<double>(fMoneyToBuy)));
    // The two sides get different figures: for a price of 100 and an extra amount of 20, the event
    // carries 100 for the old team and 120 for the new one.
    RegFire4(FinanceAddTransfer(), iOldTeam, iNewTeam, fMoneyToBuy, fMoneyToBuy + _roOffer.fExtraAmount);
    if (iOldTeam != 0 && iOldTeam != DYN_team_LOOSER_TEAM)
        fnDebugBudget(iOldTeam, "+", fMoneyToBuy);
    if (iNewTeam != 0 && iNewTeam != DYN_team_LOOSER_TEAM)
    {
        fnDebugBudget(iNewTeam, "-", fMoneyToBuy + _roOffer.fExtraAmount);
        // A negative budget is reported, but the signing goes on.
        if (GM2_fnTransferGetFloat(DYN_team_finan_f_to_buy_cyclists, iNewTeam) < 0.0f)
            VZ_REPORT("0", Basic_fnFormat("L'\xe9quipe %s a un budget de transfert n\xe9gatif",
                                          GM2_fnTransferGetText(DYN_team_gene_sz_name, iNewTeam).c_str()));
    }

    int iRecord = fnGetRecord(iCyclist);
    if (iRecord != 0)
    {
        // The new contract replaces the one the record held.
        const int iOldNewContract = GM2_fnTransferGetInt(DYN_next_year_fkIDcontract_cyclist, iRecord);
        if (!VZ_CHECK(iOldNewContract == 0,
                      "Oulala on est en train de signer un cycliste qui a dej\xe0 sign\xe9 un nouveau contrat"))
            fnDeleteContract(iOldNewContract);
        // The team that loses a rider it counted on looks for another one, while there is time.
        const int iOldIndex = GM2_fnTransferGetInt(DYN_next_year_gene_i_affiliation, iRecord);
        const int iOldStatus = GM2_fnTransferGetInt(DYN_next_year_fkIDstatut, iRecord);
        const GM2_STransferDay oDay = GM2_fnTransferGetDay(iDate);
        // The test uses tomorrow's date, so a signing made on 25 December already counts as the
        // 26th and brings no replacement.
        const bool bTooLate = oDay.m_iMonth == 12 && oDay.m_iDay >= 26;
        // A replacement is looked for only when the rider really leaves, his old team is one that
        // plans, and the record gave him a status there.
        if (iNewTeam != iOldTeam && GM2_fnIsPlanningTeam(iOldTeam) && iOldStatus != 0)
        {
            const std::string strTeam = GM2_fnTransferGetText(DYN_team_gene_sz_name, iOldTeam);
            if (!bTooLate)
            {
                if (Basic_fnIsDebug())
                    GM2_fnTransferLog("  Cr\xe9" "ation d'une searchlist pour l'\xe9quipe %s qui vient de se faire racheter %s",
                                      strTeam.c_str(), strName.c_str());
                m_fn_vCreateReplacementSearchList(iOldTeam, iOldIndex, iOldStatus, iDate);
            }
            else if (Basic_fnIsDebug())
                GM2_fnTransferLog("  L'\xe9quipe %s qui vient de se faire racheter %s - Trop tard pour racheter qq'un d'autre",
                                  strTeam.c_str(), strName.c_str());
        }
    }
    else
    {
        iRecord = DBS_CAccessor(GM2_fnTransferDatabase(), DYN_next_year).AddRow(EROW_Key, 0);
        if (!VZ_CHECK(iRecord > 0, "impossible de cr\xe9" "er l'affiliation du cycliste"))
            return;
        // The record and the rider are linked in both directions; fnGetRecord follows the link on
        // the rider's side.
        GM2_fnTransferSetInt(DYN_next_year_fkIDcyclist, iRecord, iCyclist);
        GM2_fnTransferSetInt(DYN_cyclist_fkIDnext_year, iCyclist, iRecord);
    }

    // The contract, and the record that holds it for next season.
    GM2_fnTransferSetInt(DYN_next_year_fkIDteam, iRecord, iNewTeam);
    GM2_fnTransferSetInt(DYN_next_year_fkIDstatut, iRecord, _roOffer.iStatus);
    GM2_fnTransferSetInt(DYN_next_year_gene_i_affiliation, iRecord, _roOffer.iAffiliationIndex);
    const int iContract = DBS_CAccessor(GM2_fnTransferDatabase(), DYN_contract_cyclist).AddRow(EROW_Key, 0);
    if (!VZ_CHECK(iContract > 0, "impossible de cr\xe9" "er le contrat du cycliste"))
        return;
    // The end year counts from next season: a contract of length 2 taking effect during 2024 ends
    // in 2026. The winter branch below shortens this by a year, because there the present season
    // is the first one.
    const int iEndDate = SystemTime::s_fn_iMakeTime(GM2_fnTransferGetDay(iDate).m_iYear + _roOffer.iContractLength, 11, 1);
    GM2_fnTransferSetInt(DYN_contract_cyclist_fkIDcyclist, iContract, iCyclist);
    GM2_fnTransferSetInt(DYN_contract_cyclist_fkIDteam, iContract, iNewTeam);
    GM2_fnTransferSetInt(DYN_contract_cyclist_gene_i_flag, iContract, 1);
    GM2_fnTransferSetInt(DYN_contract_cyclist_gene_i_date_end, iContract, iEndDate);
    GM2_fnTransferSetFloat(DYN_contract_cyclist_finan_f_salary, iContract, _roOffer.fSalary);
    GM2_fnTransferSetInt(DYN_contract_cyclist_gene_i_relegation_clause, iContract, _roOffer.iRelegationClause);
    // The record receives the contract once its fields are filled, since
    // m_fn_vApplyNextSeasonContract may read the relegation clause through this link right away.
    GM2_fnTransferSetInt(DYN_next_year_fkIDcontract_cyclist, iRecord, iContract);

    const GM2_STransferDay oDay = GM2_fnTransferGetDay(iDate);
    if (RegFire1(fn_poEvent_IsAfterSeasonEnd(), iDate) != 0)
    {
        // The season is over: the rider moves at once.
        m_fn_vApplyNextSeasonContract(iCyclist);
        m_fn_vEvaluateCyclist(iCyclist);
    }
    else if (iNewTeam != iOldTeam && oDay.m_iMonth == 1 && oDay.m_iDay != 1)
    {
        // The winter window: he changes team now, on a contract that counts this season.
        m_fn_vApplyNextSeasonContract(iCyclist);
        m_fn_vEvaluateCyclist(iCyclist);
        // The contract is now the current one, so the record must not present it as a new contract
        // for next season too. With 0 here the record keeps him in the team's plan, and he can be
        // bought out like other planned riders.
        GM2_fnTransferSetInt(DYN_next_year_fkIDcontract_cyclist, iRecord, 0);
        GM2_fnTransferSetInt(DYN_contract_cyclist_gene_i_date_end, iContract,
                             SystemTime::s_fn_iMakeTime(oDay.m_iYear + _roOffer.iContractLength - 1, 11, 1));
        // A length of 1 covers just the season under way: signed in January 2025, it ends in 2025.
        // The rider then has no place for next season, and without a record m_fn_vMarkFreeRiders
        // can count him as free again.
        if (_roOffer.iContractLength == 1)
        {
            fnDeleteRecord(iRecord);
            GM2_fnTransferSetInt(DYN_cyclist_fkIDnext_year, iCyclist, 0);
        }
    }

    RegFire1(StoreWeeklyMoral(), iCyclist);
    if (iNewTeam != iOldTeam && GM2_fnTransferIsHumanTeam(iNewTeam))
    {
        RegFire1(MediaStarTransfer(), iCyclist);
        RegFire1(AddManagerXPForSignedCyclist(), iCyclist);
    }
    // A renewal lifts morale by a draw between 15 and 40, cut at 100: from 75, a bonus of 30 gives
    // 100 and not 105.
    if (iNewTeam == iOldTeam)
    {
        const float fBonus = fn_poGetRandom()->m_fn_fGetFloatRange(15.0f, 40.0f);
        GM2_fnTransferSetFloat(DYN_cyclist_gene_f_moral, iCyclist,
                               std::min(g_fMaxMoral, GM2_fnTransferGetFloat(DYN_cyclist_gene_f_moral, iCyclist) + fBonus));
        if (Basic_fnIsDebug())
            GM2_fnTransferLog(" Augmentation du moral sur renouvellement %s : +%.2f", strName.c_str(),
                              static_cast<double>(fBonus));
    }
}

void GM2_CGameProcess_Transfer_IA::m_fn_vTransferOfferBadlyTaken(int _iCyclist)
{
    if (!m_fn_bHasMarket())
        return;
    CTransferNewsEvents::m_fn_vBadlyTaken(_iCyclist);
    const float fDrop = fn_poGetRandom()->m_fn_fGetFloatRange(5.0f, 20.0f);
    if (Basic_fnIsDebug())
        GM2_fnTransferLog("Proposition de contrat mal prise par %s, chute de moral de %.2f",
                          GM2_fnTransferCyclistName(_iCyclist).c_str(), static_cast<double>(fDrop));
    // Morale stops at 0: with 12 left and a drop of 18 the result is 0. The log above shows the
    // full drop, not the part that was applied.
    const float fMoral = GM2_fnTransferGetFloat(DYN_cyclist_gene_f_moral, _iCyclist);
    GM2_fnTransferSetFloat(DYN_cyclist_gene_f_moral, _iCyclist, fDrop > fMoral ? 0.0f : fMoral - fDrop);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vTransferFireCyclist(int _iCyclist, float _fAmount)
{
    if (!m_fn_bHasMarket() ||
        !VZ_CHECK(fnIsKey(DYN_cyclist_IDcyclist, _iCyclist), Basic_fnFormat("licenciement d'un cycliste inconnu (%d)", _iCyclist)))
        return;
    // Read before the rider is moved, because the amount at the end is booked on the team that
    // sacked him.
    const int iTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist);
    const int iRecord = fnGetRecord(_iCyclist);
    int iKept = 0;
    if (iRecord != 0)
    {
        const int iNewContract = fnGetNewContract(iRecord);
        // The record is set aside, not deleted: its key waits in iKept while the rider's link is
        // emptied for the sacking.
        if (iNewContract != 0 && GM2_fnTransferGetInt(DYN_next_year_fkIDteam, iRecord) != iTeam)
            iKept = iRecord; // signed elsewhere for next season: that stays
        else
        {
            // Any place in the sacking team's plan goes with him.
            VZ_CHECK(iNewContract == 0, "On ne peut pas virer un cycliste qu'on a d\xe9j\xe0 sign\xe9 pour l'ann\xe9" "e prochaine");
            fnDeleteContract(iNewContract);
            fnDeleteRecord(iRecord);
        }
    }
    // The empty link makes m_fn_vApplyNextSeasonContract take its branch for riders without
    // record, which ends his contract and leaves him without team. With the link still set he
    // would move to his next team at once.
    GM2_fnTransferSetInt(DYN_cyclist_fkIDnext_year, _iCyclist, 0);
    m_fn_vApplyNextSeasonContract(_iCyclist);
    m_fn_vEvaluateCyclist(_iCyclist);
    // A contract signed elsewhere comes back into force for next season. In the other cases iKept
    // is 0 and the link stays empty.
    GM2_fnTransferSetInt(DYN_cyclist_fkIDnext_year, _iCyclist, iKept);
    if (Basic_fnIsDebug())
        GM2_fnTransferLog(" Licenciement de %s pour %f", GM2_fnTransferCyclistName(_iCyclist).c_str(),
                          static_cast<double>(_fAmount));
    // The amount is subtracted from the month's purchases, so a positive one lowers that figure. A
    // rider whose team key does not exist changes no team's accounts.
    if (fnIsKey(DYN_team_IDteam, iTeam))
        GM2_fnTransferSetFloat(DYN_team_finan_f_transfer_purchases_month, iTeam,
                               GM2_fnTransferGetFloat(DYN_team_finan_f_transfer_purchases_month, iTeam) - _fAmount);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vCheckPlayerTeamSize()
{
    const int iPlayerTeam = GM2_fnTransferGetPlayerTeam();
    if (iPlayerTeam == 0)
        return;
    int iCount = 0;
    // The count takes the riders whose record names the player's team, both those staying and
    // those arriving.
    for (int iCyclist : GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist))
        iCount += fnGetNextTeam(iCyclist) == iPlayerTeam;
    if (Basic_fnIsDebug())
        GM2_fnTransferLog("    Avertissement au 10 octobre : Nombre de coureurs dans l'\xe9quipe : %d", iCount);
    // With 33 riders the news carries an excess of 3. Nothing is cancelled here; it is
    // m_fn_vOnInterSeason that refuses the newcomers beyond the limit.
    if (iCount > g_iMaxPlayerRiders)
        CTransferNewsEvents::m_fn_vTooManyRiders(iPlayerTeam, iCount - g_iMaxPlayerRiders);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vAnswerPrecontacts(int _iDate)
{
    DBS_CAccessor oRows(GM2_fnTransferDatabase(), DYN_precontact);
    const int iPlayerTeam = GM2_fnTransferGetPlayerTeam();
    bool bDeleted = false;
    for (int iPrecontact : GM2_fnTransferGetKeys(DYN_precontact_IDprecontact))
    {
        const int iAnswerDate = GM2_fnTransferGetInt(DYN_precontact_gene_i_answer_date, iPrecontact);
        const int iCyclist = GM2_fnTransferGetInt(DYN_precontact_fkIDcyclist, iPrecontact);
        // An answer day that has passed, or a rider who no longer exists, removes the precontact
        // without any answer. An answer is given only when this runs on its exact day; later dates
        // are left for a later call.
        if (iAnswerDate < _iDate || !fnIsKey(DYN_cyclist_IDcyclist, iCyclist))
        {
            VZ_REPORT("0", "On a une date de pr\xe9" "contact dans la base inf\xe9rieure a la date courante");
            oRows.DeleteRow(iPrecontact, EROW_Key);
            bDeleted = true;
            continue;
        }
        if (iAnswerDate != _iDate)
            continue;
        const int iGrade = GM2_fnGetCyclistContractWishes(iCyclist, iPlayerTeam).m_iTeamInterest;
        // A grade of 1 or more brings the interested answer, 0 or less the refusal. The grade
        // itself travels with the news in both cases.
        const int iNews =
            GM2_fnTransferCreateNews(iGrade < 1 ? g_oPrecontactNo : g_oPrecontactYes, GM2_NEWS_SENDER_CYCLIST, iCyclist);
        RegFire2(SetNewsField10(), iNews, iCyclist);
        RegFire2(SetNewsField25(), iNews, iGrade);
        oRows.DeleteRow(iPrecontact, EROW_Key);
        bDeleted = true;
    }
    // The rows are only marked during the loop and removed here in one go, and not at all when
    // none was marked.
    if (bDeleted)
        oRows.DeleteNow();
}

void GM2_CGameProcess_Transfer_IA::m_fn_vWithdrawObsoleteOffers(int _iDate)
{
    // The offer keys are read once for all lists. That holds because the loops below change dates
    // and add or delete no offer.
    const std::vector<int> aiOffers = GM2_fnTransferGetKeys(DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist);
    DBS_CAccessor oPrecontacts(GM2_fnTransferDatabase(), DYN_precontact);
    bool bDeleted = false;
    for (int iList : GM2_fnTransferGetKeys(DYN_search_list_IDsearch_list))
    {
        // m_fn_vTransferOfferSolved stamps a signing with the day after it was made, so _iDate has
        // to be that stamped day for the signing to be found.
        if (GM2_fnTransferGetInt(DYN_search_list_gene_i_signature_date, iList) != _iDate)
            continue;
        const int iSigned = GM2_fnTransferGetInt(DYN_search_list_fkIDcyclist_signed, iList);
        for (int iOffer : aiOffers)
        {
            const int iOfferList = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
            const int iCyclist = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer);
            // Exactly one of the two must be true. Say list 4 signed rider 12: its offer to rider
            // 9 and the offer of list 7 to rider 12 are withdrawn. The offer of list 4 to rider 12
            // is the one that succeeded, and that of list 7 to rider 9 is unrelated, so both are
            // left.
            if ((iOfferList == iList) == (iCyclist == iSigned))
                continue;
            // The team that withdraws is the one that made the offer.
            const int iTeam = GM2_fnTransferGetInt(DYN_search_list_fkIDteam, iOfferList);
            const int iCurrentTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist);
            // No fnIsSet test is needed, since writing the unset value over itself changes
            // nothing. A contact dated today or earlier stays.
            if (GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer) > _iDate)
                GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer, GM2_TRANSFER_NO_DATE);
            const int iDecision = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer);
            // Here an unset date must be told apart, because a withdrawal is announced along with
            // the change. News goes out only if an answer was still to come.
            if (fnIsSet(iDecision) && iDecision > _iDate)
            {
                GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer, GM2_TRANSFER_NO_DATE);
                CTransferNewsEvents::m_fn_vOfferWithdrawn(iTeam, iCurrentTeam, iCyclist);
            }
            const int iBuyOut = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, iOffer);
            // The remaining steps concern the buy-out, so a direct offer ends here.
            if (iBuyOut == 0 || !fnIsKey(DYN_transfer_team_to_team_IDtransfer_team_to_team, iBuyOut))
                continue;
            // A buy-out not yet sent is dropped without news, in the same way as the contact date
            // above.
            if (GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_send_date, iBuyOut) > _iDate)
                GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_send_date, iBuyOut, GM2_TRANSFER_NO_DATE);
            const int iFinal = GM2_fnTransferGetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, iBuyOut);
            if (fnIsSet(iFinal) && iFinal > _iDate)
            {
                GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, iBuyOut, GM2_TRANSFER_NO_DATE);
                // The temporary answer is cleared together with the final one, so no half-finished
                // negotiation remains on the row.
                GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_temporary_answer_date, iBuyOut, GM2_TRANSFER_NO_DATE);
                CTransferNewsEvents::m_fn_vOfferWithdrawn(iTeam, iCurrentTeam, iCyclist);
            }
        }
        // The signed rider's precontacts are dropped unanswered. m_fn_vAnswerPrecontacts will no
        // longer find them once the deletion is committed after the loop.
        for (int iPrecontact : GM2_fnTransferGetKeys(DYN_precontact_IDprecontact))
            if (GM2_fnTransferGetInt(DYN_precontact_fkIDcyclist, iPrecontact) == iSigned)
            {
                oPrecontacts.DeleteRow(iPrecontact, EROW_Key);
                bDeleted = true;
            }
    }
    if (bDeleted)
        oPrecontacts.DeleteNow();
}
