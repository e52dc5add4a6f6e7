// A team's offer at the final choice: read from its row, told as a solved offer, and signed.
#include "manager/transfer/FinalChoice.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/base/SolvedOffer.h"
#include "manager/transfer/TeamOffer.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferDates.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferNews.h"
#include "manager/transfer/TransferPool.h"
#include "manager/transfer/TransferRows.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

// The signing news of a player's team: a January signing from another team, or one after the
// end of the season, has its own text.
constexpr int g_iSigningText = 987;
// Chosen in place of the usual text when m_fn_vSign finds the signing late.
constexpr int g_iLateSigningText = 1133;
constexpr int g_iSigningObject = 988;
constexpr int g_iSigningFlag = 6;

} // namespace

// Gathers the offer from two rows: the search list gives the team, rider type, affiliation and
// status, while the offer's own row gives the terms proposed to this rider.
CFinalChoiceTeamOffer::CFinalChoiceTeamOffer(int _iTeamToCyclist)
{
    const int iList = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, _iTeamToCyclist);
    m_fn_vInit(GM2_fnTransferGetInt(DYN_search_list_fkIDteam, iList),
               GM2_fnTransferGetInt(DYN_search_list_gene_i_rider_type, iList),
               GM2_fnTransferGetInt(DYN_search_list_gene_i_affiliation, iList),
               GM2_fnTransferGetInt(DYN_search_list_fkIDstatut, iList), true);
    // Overwrites the salary limit with the exact salary offered, which the rider judges and the
    // contract then uses.
    m_fMaxSalary = GM2_fnTransferGetFloat(DYN_transfer_team_to_cyclist_finan_f_salary, _iTeamToCyclist);
    m_iContractLength = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_length, _iTeamToCyclist);
    m_iSprinterPlace = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_sprinter_place, _iTeamToCyclist);
    // Key of the deal with the rider's team; 0 means none, and the amount is then 0 without
    // reading any row.
    const int iBuyOut = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, _iTeamToCyclist);
    m_fMoneyToBuy = iBuyOut != 0 ? GM2_fnTransferGetFloat(DYN_transfer_team_to_team_finan_f_amount, iBuyOut) : 0.0f;
    m_iSearchList = iList;
    m_iRelegationClause = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_gene_i_relegation_clause, _iTeamToCyclist);
    // Kept so that the news can carry the key, from which GM2_fnTransferPlayerOfferSolved builds
    // this offer again.
    m_iTeamToCyclist = _iTeamToCyclist;
    m_fExtraAmount = GM2_fnTransferGetFloat(DYN_transfer_team_to_cyclist_finan_f_extra_amount, _iTeamToCyclist);
}

// The rider is a parameter because an offer rebuilt for the player's confirmation has no
// m_pSolvedCyclistOffer to take him from.
void CFinalChoiceTeamOffer::m_fn_vGetSolvedOfferInfos(SSolvedOffer& _roOffer, int _iCyclist) const
{
    _roOffer.iSearchList = m_iSearchList;
    _roOffer.iCyclist = _iCyclist;
    _roOffer.iTeam = m_iTeam;
    _roOffer.iStatus = m_iStatusId;
    _roOffer.fSalary = m_fMaxSalary;
    _roOffer.fMoneyToBuy = m_fMoneyToBuy;
    _roOffer.iContractLength = m_iContractLength;
    _roOffer.iAffiliationIndex = m_iAffiliationIndex;
    _roOffer.iRelegationClause = m_iRelegationClause;
    _roOffer.fExtraAmount = m_fExtraAmount;
}

void CFinalChoiceTeamOffer::m_fn_vSign()
{
    // No rider chose this offer, so there is nothing to sign.
    if (m_pSolvedCyclistOffer == nullptr)
        return;
    const int iCyclist = m_pSolvedCyclistOffer->m_iCyclist;
    GM2_fnTransferDebugLog("CFinalChoiceTeamOffer : L'Equipe %s signe le cycliste %s pour %f  -> Some vers\xe9"
                           "e \xe0 "
                           "l'\xe9quipe : %f",
                           GM2_fnTransferTeamName(m_iTeam).c_str(), GM2_fnTransferCyclistName(iCyclist).c_str(),
                           m_fMaxSalary, m_fMoneyToBuy);
    if (GM2_fnTransferIsHumanTeam(m_iTeam))
    {
        // The deal stays open until the player confirms it in his menus.
        const int iToday = RegFire0(fn_poEvent_GetCurrentDate());
        // A January signing counts as late only if the rider is in another team's squad; keeping
        // one's own rider in January uses the usual text unless the season has ended.
        const bool bFromAnotherTeamInJanuary = RegFire0(fn_poEvent_GetCurrentMonth()) == 1 &&
                                               GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist) != m_iTeam;
        const bool bLate = bFromAnotherTeamInJanuary || RegFire1(fn_poEvent_IsAfterSeasonEnd(), iToday) != 0;
        const int iNews = GM2_fnTransferCreateNews({bLate ? g_iLateSigningText : g_iSigningText, g_iSigningObject,
                                                    g_iSigningFlag},
                                                   GM2_NEWS_SENDER_FIXED, iCyclist);
        // The two fields hold the rider and the offer's key, the same pair that
        // GM2_fnTransferPlayerOfferSolved takes as arguments.
        RegFire2(SetNewsField10(), iNews, iCyclist);
        RegFire2(SetNewsField25(), iNews, m_iTeamToCyclist);
        // Leaving here keeps TransferOfferSolved from firing before the player has agreed; going
        // on would settle the deal now and again at his confirmation.
        return;
    }
    // A team not run by a player needs no confirmation, so its deal is settled at once.
    SSolvedOffer oSolved;
    m_fn_vGetSolvedOfferInfos(oSolved, iCyclist);
    RegFire1(TransferOfferSolved(), oSolved);
}

// The offer's terms are already fixed in its row at this stage, so the modifier is ignored and the
// call is only reported.
void CFinalChoiceTeamOffer::SetRequestModifier(int)
{
    VZ_REPORT("0", "SetRequestModifier n'est pas utilisable avec CFinalChoiceTeamOffer");
}
