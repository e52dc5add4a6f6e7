// The offers a team makes to its own riders (placement, leader check, renewal) and what
// becomes of a rider none of them took.
#include "manager/transfer/RenewalOffers.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferRows.h"
#include "manager/transfer/TransferPool.h"
#include "manager/transfer/TransferTeams.h"

#include <algorithm>
#include <memory>

namespace {

// Seconds in a day. Dates here are counts of seconds, so a delay in days is multiplied by this
// before it is added.
constexpr int g_iDay = 86400;

// The renewal offer reaches the rider this many days after the current date, plus the delay
// of the place by status (leader, protégé, luxe, équipier) and affiliation index (primary,
// secondary, tertiary, not affiliated): the team talks to its leaders first.
constexpr int g_iRenewalBaseDelay = 4;
// The sixteen delays all differ, so two places of different status or index never share a contact
// day. With the base delay they run from 4 days (primary leader) to 19 days (équipier not
// affiliated, 4 + 15). There is no row for the young status, which must be handled before the
// table is indexed.
constexpr int g_aaiRenewalDelays[eAffiliationStatus_Jeune][eAffiliationIndex_Count] = {
    {0, 1, 2, 12},
    {3, 5, 7, 13},
    {4, 6, 8, 14},
    {9, 10, 11, 15},
};
// A young rider's renewal always waits this long.
constexpr int g_iYoungRenewalDelay = 5;

// The salary of the rider's current contract becomes his wish.
void fnSetContractSalary(int _iCyclist, float _fSalary)
{
    // A rider without a current contract has no row to hold the salary, so his wish is dropped
    // here.
    const int iContract = GM2_fnTransferGetInt(DYN_cyclist_fkIDcontract_cyclist, _iCyclist);
    if (iContract != 0)
        GM2_fnTransferSetFloat(DYN_contract_cyclist_finan_f_salary, iContract, _fSalary);
}

// Places a rider in his team's plan: his record's place and status, his status, his salary
// (his wish) and his sprinter flag.
void fnPlaceCyclist(const CCyclistOffer& _roCyclist, int _iAffiliationIndex, int _iStatusId)
{
    // The status is written twice, on the next-season record and on the rider himself, and the two
    // must agree. A rider without a record still gets his own status, contract salary and sprinter
    // flag; only the place in the plan is skipped.
    const int iCyclist = _roCyclist.m_iCyclist;
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist);
    if (iRecord != 0)
    {
        GM2_fnTransferSetInt(DYN_next_year_gene_i_affiliation, iRecord, _iAffiliationIndex);
        GM2_fnTransferSetInt(DYN_next_year_fkIDstatut, iRecord, _iStatusId);
    }
    GM2_fnTransferSetInt(DYN_cyclist_fkIDstatut, iCyclist, _iStatusId);
    fnSetContractSalary(iCyclist, _roCyclist.m_fSalaryWish);
    GM2_fnTransferSetInt(DYN_cyclist_gene_i_sprinter, iCyclist, _roCyclist.m_iSprinter);
}

// Adds a row to a table; 0 (after a report) when the table refuses it.
int fnAddRow(int _iTable)
{
    // Callers must test for 0 before they write any column, since there is then no row to fill.
    const int iKey = DBS_CAccessor(GM2_fnTransferDatabase(), _iTable).AddRow(EROW_Key, 0);
    return VZ_CHECK(iKey > 0, "impossible de cr\xe9" "er une offre de renouvellement") ? iKey : 0;
}

} // namespace

CReaffiliationTeamOffer::CReaffiliationTeamOffer(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iStatusId)
{
    m_fn_vInit(_iTeam, _iRiderType, _iAffiliationIndex, _iStatusId, false);
}

void CReaffiliationTeamOffer::m_fn_vBegin()
{
    m_iBestRank = GM2_TRANSFER_NO_RANK_LIMIT;
}

// Keeps the rider with the lowest rank among those who fit the place; nothing is written until
// m_fn_vSolve. Any place but a leader's first compares what the rider demands at this team's level
// with what it offers.
void CReaffiliationTeamOffer::m_fn_vConsider(CCyclistOffer* _poCyclistOffer)
{
    const int iRank = m_fn_iGetRiderRank(_poCyclistOffer->m_iCyclist, m_iRiderType);
    // A leader place takes the best-ranked rider whatever he demands.
    if (m_iStatusId != GM2_STATUS_LEADER)
    {
        const int iDemanded = CCyclistOffer::m_fn_iGetRequiredStatus(_poCyclistOffer->m_iBestRank,
                                                                     _poCyclistOffer->m_iAge, m_iTeamLevel);
        // A demand of 0 means that the rider refuses the team. The rank limit is inclusive: with a
        // limit of 20, rank 20 passes and rank 21 does not.
        if (iDemanded == 0 || iRank > m_iMaxRank)
            return;
        // A rider who would lead the team settles for a protégé's place.
        const int iAccepted = iDemanded == GM2_STATUS_LEADER ? GM2_STATUS_PROTEGE : iDemanded;
        // Only a negative gap turns the rider away; a gap of 0, where the place is just what he
        // accepts, passes.
        if (m_fn_iGetStatusGap(m_iStatusId, iAccepted) < 0)
            return;
    }
    // Ties keep the first rider shown.
    if (m_pSolvedCyclistOffer == nullptr || iRank < m_iBestRank)
    {
        m_pSolvedCyclistOffer = _poCyclistOffer;
        m_iBestRank = iRank;
    }
}

void CReaffiliationTeamOffer::m_fn_vSolve()
{
    if (m_pSolvedCyclistOffer == nullptr)
        return;
    // This mark makes CInitCyclistOffer::m_fn_vEnd leave the rider alone; without it he would be
    // placed again as not affiliated.
    m_pSolvedCyclistOffer->m_poTakenBy = this;
    fnPlaceCyclist(*m_pSolvedCyclistOffer, m_iAffiliationIndex, m_iStatusId);
}

// Sets only the team, the rider type and the orientation, since this check uses no rank limit,
// salary cap or place status.
CCheckLeaderTeamOffer::CCheckLeaderTeamOffer(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iLeaderId)
    : m_iLeaderId(_iLeaderId)
{
    m_iTeam = _iTeam;
    m_iRiderType = _iRiderType;
    m_iAffiliationIndex = _iAffiliationIndex;
}

void CCheckLeaderTeamOffer::m_fn_vBegin()
{
    if (m_iLeaderId == 0)
        GM2_fnTransferDebugLog("   =  Resolution de l'offre de leader pour l'orientation %d , equipe : %s",
                               m_iAffiliationIndex, GM2_fnTransferGetText(DYN_team_gene_sz_name, m_iTeam).c_str());
}

// Picks a new leader only when the orientation has none (m_iLeaderId is 0). Ranks must be strictly
// lower to win, so the first of two equal riders stays.
void CCheckLeaderTeamOffer::m_fn_vConsider(CCyclistOffer* _poCyclistOffer)
{
    if (m_iLeaderId != 0)
        return;
    const int iNextYearId = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, _poCyclistOffer->m_iCyclist);
    if (!VZ_CHECK(iNextYearId, "IDnext_year nul, ca ne devrait pas."))
        return;
    // A rider who already leads is passed over. As m_fn_vSolve writes the leader status to the
    // record, a rider named by one orientation cannot be picked by another that looks at him
    // afterwards.
    if (GM2_fnTransferGetInt(DYN_next_year_fkIDstatut, iNextYearId) == GM2_STATUS_LEADER)
        return;
    const int iRank = m_fn_iGetRiderRank(_poCyclistOffer->m_iCyclist, m_iRiderType);
    if (iRank < m_iBestRank)
    {
        m_iBestRank = iRank;
        m_pSolvedCyclistOffer = _poCyclistOffer;
    }
}

void CCheckLeaderTeamOffer::m_fn_vSolve()
{
    if (m_pSolvedCyclistOffer == nullptr || m_iLeaderId != 0)
    {
        VZ_REPORT("m_pSolvedCyclistOffer && !m_iLeaderId",
                  "L'offre pour retrouver un leader n'a pas \xe9t\xe9 r\xe9solue. L'\xe9quipe n'en aura pas 3 !!! ");
        if (m_pSolvedCyclistOffer == nullptr)
            return;
    }
    CCyclistOffer* poCyclist = m_pSolvedCyclistOffer;
    poCyclist->m_poTakenBy = this;
    // The record needs no test for 0, because m_fn_vConsider keeps only riders who have one.
    // Unlike fnPlaceCyclist, this changes neither the salary nor the sprinter flag.
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, poCyclist->m_iCyclist);
    GM2_fnTransferSetInt(DYN_next_year_fkIDstatut, iRecord, GM2_STATUS_LEADER);
    GM2_fnTransferSetInt(DYN_next_year_gene_i_affiliation, iRecord, m_iAffiliationIndex);
    GM2_fnTransferSetInt(DYN_cyclist_fkIDstatut, poCyclist->m_iCyclist, GM2_STATUS_LEADER);
    GM2_fnTransferLog("   => Cycliste Choisi %s", GM2_fnTransferCyclistName(poCyclist->m_iCyclist).c_str());
}

CRenewTeamOffer::CRenewTeamOffer(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iStatusId)
{
    m_fn_vInit(_iTeam, _iRiderType, _iAffiliationIndex, _iStatusId, true);
}

// Finds the leader this orientation should take back. He must be in the team's leader column, have
// a record with this same team and still be not affiliated, which is the state
// GM2_fnAddRecordToRenewal leaves him in. The index test also keeps the not affiliated place from
// reading past the leader columns.
void CRenewTeamOffer::m_fn_vBegin()
{
    m_iLeaderFound = 0;
    m_iLeaderToResign = 0;
    if (m_iStatusId == GM2_STATUS_LEADER && m_iAffiliationIndex >= 0 && m_iAffiliationIndex < GM2_NUM_ORIENTATIONS)
    {
        const int iLeader = GM2_fnTransferGetInt(g_aiTeamLeaderColumns[m_iAffiliationIndex], m_iTeam);
        const int iRecord = iLeader != 0 ? GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iLeader) : 0;
        if (iRecord != 0 && GM2_fnTransferGetInt(DYN_next_year_fkIDteam, iRecord) == m_iTeam &&
            GM2_fnTransferGetInt(DYN_next_year_gene_i_affiliation, iRecord) == eAffiliationIndex_NotAffiliated)
            m_iLeaderToResign = iLeader;
    }
    m_apoAccepted.clear();
    // m_iBestRank needs no reset here: m_fn_vConsider ignores it as long as no candidate is held.
    m_pSolvedCyclistOffer = nullptr;
}

// Sorts riders in two ways. An orientation's place keeps one candidate, the best by rank, while
// the not affiliated place collects every rider who passes and ranks nobody. Riders with a
// next-season record are matched by status; those without one must pass a test of their demands.
void CRenewTeamOffer::m_fn_vConsider(CCyclistOffer* _poCyclistOffer)
{
    if (m_iLeaderFound != 0)
        return;
    const int iCyclist = _poCyclistOffer->m_iCyclist;
    // The orientation takes its leader back before anyone else, without tests.
    if (m_iLeaderToResign != 0 && iCyclist == m_iLeaderToResign)
    {
        // This replaces a candidate kept earlier, even one with a better rank, and m_iLeaderFound
        // then closes the offer to the riders who follow.
        m_pSolvedCyclistOffer = _poCyclistOffer;
        m_iLeaderFound = 1;
        return;
    }
    const bool bNotAffiliated = m_iAffiliationIndex == eAffiliationIndex_NotAffiliated;
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist);
    if (iRecord != 0)
    {
        // A rider under contract for next season keeps his status: only a place of that
        // status may take him.
        const int iCyclistStatutId = GM2_fnTransferGetInt(DYN_next_year_fkIDstatut, iRecord);
        if (bNotAffiliated)
        {
            if (iCyclistStatutId == m_iStatusId)
            {
                VZ_ASSERT(iCyclistStatutId != GM2_STATUS_LEADER,
                          "Un leader absolu vient de repondre \xe0 une offre de non-affili\xe9, ce n'est pas normal");
                m_apoAccepted.push_back(_poCyclistOffer);
            }
            return;
        }
        // A rider whose record says leader never competes by rank; he can only come back through
        // m_iLeaderToResign above.
        if (iCyclistStatutId != m_iStatusId || iCyclistStatutId == GM2_STATUS_LEADER)
            return;
    }
    else
    {
        if (bNotAffiliated)
        {
            if (m_fn_bTestNotAffiliatedResign(*_poCyclistOffer))
                m_apoAccepted.push_back(_poCyclistOffer);
            return;
        }
        if (!m_fn_bTestCyclist(*_poCyclistOffer))
            return;
    }
    const int iRank = m_fn_iGetRiderRank(iCyclist, m_iRiderType);
    // Equal ranks keep the earlier rider, as the new one must be strictly lower. With a limit of
    // 10 and a candidate of rank 7, ranks 7 and 11 are both refused and rank 6 takes over.
    if (iRank > m_iMaxRank || (m_pSolvedCyclistOffer != nullptr && iRank >= m_iBestRank))
        return;
    m_iBestRank = iRank;
    m_pSolvedCyclistOffer = _poCyclistOffer;
}

// The not affiliated place renews its whole list; any other place renews one rider at most.
void CRenewTeamOffer::m_fn_vSolve()
{
    if (m_iAffiliationIndex == eAffiliationIndex_NotAffiliated)
    {
        for (CCyclistOffer* poCyclist : m_apoAccepted)
            m_fn_vRenew(poCyclist);
        return;
    }
    if (m_pSolvedCyclistOffer != nullptr)
        m_fn_vRenew(m_pSolvedCyclistOffer);
}

// Adds the delay of the place to the current date. A protégé in the secondary orientation waits 4
// + 5 = 9 days, which adds 777600 seconds. A young rider waits 5 days in all, without the base
// delay, whatever his orientation.
int CRenewTeamOffer::m_fn_iGetContactDate(int _iCurrentDate, int _iAffiliationIndex, int _iStatusId)
{
    const int iStatus = GM2_fnGetAffiliationStatus(_iStatusId);
    const int iDays =
        iStatus == eAffiliationStatus_Jeune
            ? g_iYoungRenewalDelay
            : g_iRenewalBaseDelay + g_aaiRenewalDelays[iStatus][GM2_fnCheckAffiliationIndex(_iAffiliationIndex)];
    return _iCurrentDate + iDays * g_iDay;
}

// Has two outcomes. A rider with a next-season record only changes place in the plan, while one
// without gets a search list of his own with a single offer in it.
void CRenewTeamOffer::m_fn_vRenew(CCyclistOffer* _poCyclistOffer)
{
    _poCyclistOffer->m_poTakenBy = this;
    const int iCyclist = _poCyclistOffer->m_iCyclist;
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist);
    if (iRecord != 0)
    {
        // The status is left as it is, since m_fn_vConsider matched it to the place or recognised
        // the leader to take back.
        GM2_fnTransferSetInt(DYN_next_year_gene_i_affiliation, iRecord, m_iAffiliationIndex);
        return;
    }

    // The list comes before the offer because the offer row stores its key.
    const int iList = m_fn_iAddSearchListRow(0, 1);
    if (iList == 0)
        return;
    // The list holds this one rider, whose offer takes position 0 below.
    GM2_fnTransferSetInt(DYN_search_list_gene_i_riders_counted, iList, 1);

    const int iContactDate =
        m_fn_iGetContactDate(RegFire0(fn_poEvent_GetCurrentDate()), m_iAffiliationIndex, m_iStatusId);
    const float fWish = _poCyclistOffer->m_fSalaryWish;
    // The salary is the wish plus the drawn number of steps, cut to the team's maximum. With a
    // wish of 3000, a step of 100 and a draw of 1, a maximum of 3050 gives 3050; a maximum of 2900
    // gives 2900, below the wish.
    const float fSalary =
        std::min(fWish + static_cast<float>(fn_poGetRandom()->m_fn_iGetIntRange(0, 1)) *
                             CCyclistOffer::m_fn_fGetSalaryStep(fWish),
                 m_fMaxSalary);
    const int iOffer = fnAddRow(DYN_transfer_team_to_cyclist);
    if (iOffer == 0)
        return;
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer, iList);
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_position, iOffer, 0);
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer, iCyclist);
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer, iContactDate);
    // Only the contact is dated at this point; the decision date is set to the no-date value.
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer, GM2_TRANSFER_NO_DATE);
    GM2_fnTransferSetFloat(DYN_transfer_team_to_cyclist_finan_f_salary, iOffer, fSalary);
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_length, iOffer, _poCyclistOffer->m_iContractLengthWish);
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_sprinter_place, iOffer, _poCyclistOffer->m_iSprinter);
    GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_relegation_clause, iOffer,
                         _poCyclistOffer->m_iRelegationClause);

    // The date is split into day and month for the debug line only; the offer row keeps the count
    // of seconds.
    SystemTime oContact;
    oContact.m_fn_vSetTimeUTC(iContactDate);
    GM2_fnTransferDebugLog("  Proposition pour %s en tant que %s (affil : %s) -> contact du cycliste le %d/%d",
                           GM2_fnTransferCyclistName(iCyclist).c_str(), GM2_fnTransferStatusName(m_iStatusId).c_str(),
                           GM2_fnGetAffiliationIndexName(m_iAffiliationIndex), oContact.m_fn_iGetMDay(),
                           oContact.m_fn_iGetMonth());
}

// Runs for the riders no place took. It works out the demanded status as CReaffiliationTeamOffer
// does, but reads the level from the team's row. The rider still gets his wish as salary, through
// fnPlaceCyclist.
void CInitCyclistOffer::m_fn_vEnd()
{
    if (m_poTakenBy != nullptr)
        return;
    int iDemanded = m_fn_iGetRequiredStatus(m_iBestRank, m_iAge,
                                            GM2_fnTransferGetInt(DYN_team_gene_i_transfer_level, m_iTeam));
    // A rider who refuses his team or would lead it waits outside its plan as a protégé.
    if (iDemanded == 0 || iDemanded == GM2_STATUS_LEADER)
        iDemanded = GM2_STATUS_PROTEGE;
    fnPlaceCyclist(*this, eAffiliationIndex_NotAffiliated, iDemanded);
}

// An untaken rider with a next-season record stays in the team as not affiliated. One without a
// record gets no offer, and his departure is only logged here.
void CRenewCyclistOffer::m_fn_vEnd()
{
    if (m_poTakenBy != nullptr)
        return;
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, m_iCyclist);
    if (iRecord != 0)
    {
        VZ_ASSERT(GM2_STATUS_LEADER != GM2_fnTransferGetInt(DYN_cyclist_fkIDstatut, m_iCyclist),
                  "Un leader passe en non affili\xe9. Ca ne devrait pas \xeatre possible");
        GM2_fnTransferSetInt(DYN_next_year_gene_i_affiliation, iRecord, eAffiliationIndex_NotAffiliated);
        return;
    }
    GM2_fnTransferDebugLog("  %s S'EN VA (pas de place ou exigence incompatible dans les 3 orientations - exigence "
                           "incompatible pour non affil\xe9)",
                           GM2_fnTransferCyclistName(m_iCyclist).c_str());
}

// The pool receives ownership of the offer, so it is initialised before the move; the local
// pointer is empty afterwards.
void GM2_fnAddRenewalCyclist(CTransferPool& _roPool, int _iCyclist)
{
    auto poCyclistOffer = std::make_unique<CRenewCyclistOffer>();
    poCyclistOffer->m_fn_vInit(_iCyclist, false);
    _roPool.m_fn_vAddCyclistOffer(std::move(poCyclistOffer));
}

// Puts a rider under contract back into play for the renewal. The order matters: the old
// orientation is read to register the leader before it is overwritten with not affiliated.
// CRenewTeamOffer::m_fn_vBegin looks for both changes, so this must run before the team's offers
// begin, or a leader would not be recognised.
void GM2_fnAddRecordToRenewal(CTransferPool& _roPool, int _iTeam, int _iCyclist, int _iRecord)
{
    if (GM2_fnTransferGetInt(DYN_next_year_fkIDstatut, _iRecord) == GM2_STATUS_LEADER)
        GM2_fnSetTeamLeader(_iTeam, GM2_fnTransferGetInt(DYN_next_year_gene_i_affiliation, _iRecord), _iCyclist);
    GM2_fnTransferSetInt(DYN_next_year_gene_i_affiliation, _iRecord, eAffiliationIndex_NotAffiliated);
    GM2_fnAddRenewalCyclist(_roPool, _iCyclist);
}
