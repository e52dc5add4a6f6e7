// The final-choice step and the rider's opinion of an offer.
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

// The status opinion by how many statuses the offer is above (positive) or below the demand.
float fnStatusGapOpinion(int _iGap)
{
    // Larger gaps are answered here because the table below stops at 2; three or more statuses
    // above the demand all give 8.
    if (_iGap > 2)
        return 8.0f;
    constexpr float s_afOpinions[] = {GM2_TRANSFER_INCOMPATIBLE, -5.0f, 0.0f, 2.0f, 5.0f}; // gap -2 .. 2
    // The gap is shifted by 2 to become an index, so -1 reads entry 1 and gives -5. The test
    // before it keeps the index from going negative, and a gap of -2 is already incompatible
    // through the table.
    return _iGap < -2 ? GM2_TRANSFER_INCOMPATIBLE : s_afOpinions[_iGap + 2];
}

// The salary opinion by steps of the wish's salary step above (or below) it.
struct SSalaryOpinion
{
    float m_fSteps; // the offer is at least this many steps above the wish
    float m_fOpinion;
};
// The rows must stay in descending order of steps, as the first one reached wins. With a wish of
// 1000 and a step of 100, an offer of 1150 is worth 1.5, while 950 misses the 0 row and costs 3:
// the smallest shortfall already counts as a full step.
constexpr SSalaryOpinion g_aoSalaryOpinions[] = {{3, 6}, {2, 3}, {1, 1.5f}, {0, 0}, {-1, -3}, {-2, -6}, {-3, -12}};

// The moral terms (staying, leaving) below each moral bound; from 90 on, the last.
struct SMoralTerms
{
    float m_fBelow;
    float m_fStay;
    float m_fLeave;
};
// Bounds ascend and are exclusive: a moral of exactly 45 falls in the row below 60. Low moral
// makes staying cost points and leaving earn them; from 90 on it is the reverse.
constexpr SMoralTerms g_aoMoralTerms[] = {{15, -6, 5},      {30, -4, 3},      {45, -2, 2},     {60, 0.5f, 0.5f},
                                          {75, 1.5f, 0.5f}, {90, 2.5f, 0.5f}, {FLT_MAX, 5, -5}};

// A non-sprinter's opinion of a sprinter place by his sprint rank (below each bound).
struct SSprintOpinion
{
    int m_iBelow;
    float m_fOpinion;
};
// The bounds are exclusive, so rank 75 gives -5. A rank of 100 or more matches no row, and the
// caller then treats the place as incompatible.
constexpr SSprintOpinion g_aoSprintOpinions[] = {{50, 0}, {75, -3}, {100, -5}};

constexpr float g_afNationalismOpinions[] = {0, 2, 4}; // nationalism 1 to 3

// The ambition opinion by team transfer level (rows up to the bound) and ambition 1 to 5.
constexpr int g_aiAmbitionLevelBounds[] = {4, 8, 12, 18, 20, 22, 25, 30, 35, INT_MAX};
// One row for each bound above, one column for each ambition. A bound added without its row would
// leave a row of zeros, that is, a neutral opinion. Ambition 1 swings the most, from 10 down to
// -30, while ambition 5 peaks at 4 for levels 9 to 18 and drops no lower than -10.
constexpr float g_aafAmbitionOpinions[std::size(g_aiAmbitionLevelBounds)][5] = {
    {10, 6, 4, 3, 2},  {7, 3, 3, 4, 3},      {4, 1, 2, 3, 4},        {2, 1, 1, 2, 4},         {-1, -1, 0, 1, 1},
    {-1, -1, 0, 1, 1}, {-5, -5, -3, -2, -1}, {-12, -10, -6, -5, -3}, {-20, -15, -10, -8, -6}, {-30, -20, -15, -13, -10},
};
constexpr int g_iDefaultAmbition = 3;

// A rider without a contract compares every offer with this.
constexpr float g_fNoContractOpinion = -20.0f;

// Half-width of the random term: two offers less than 4 points apart can change places by the
// draw.
constexpr float g_fRandomOpinion = 2.0f;

// Exact float comparison works here because the term functions return the constant itself, never a
// computed value. Each term must therefore be tested before it is added to the others.
bool fnIsIncompatible(float _fOpinion)
{
    return _fOpinion == GM2_TRANSFER_INCOMPATIBLE;
}

float fnDrawOpinion()
{
    return fn_poGetRandom()->m_fn_fGetFloatRange(-g_fRandomOpinion, g_fRandomOpinion);
}

} // namespace

// Loads only what does not depend on the wishes. The caller still has to run m_fn_vComputeWishes
// before the pool shows him offers, since the opinions compare against his best rank, salary wish
// and contract length wish.
CFinalChoiceCyclistOffer::CFinalChoiceCyclistOffer(int _iCyclist)
{
    m_fn_vInit(_iCyclist, true);
    m_iCountry = GM2_fnTransferGetInt(DYN_cyclist_fkIDcountry, _iCyclist);
    m_iNationalism = GM2_fnTransferGetInt(DYN_cyclist_gene_i_nationalism, _iCyclist);
    m_iAmbition = GM2_fnTransferGetInt(DYN_cyclist_gene_i_ambition, _iCyclist);
    m_iBadlyTaken = 0;
}

float CFinalChoiceCyclistOffer::s_fn_fGetStatusOpinion(int _iDemandedStatusId, int _iOfferedStatusId)
{
    // m_fn_iGetRequiredStatus returns 0 for a refused team, and both callers here stop on that
    // first. A demand that still arrives without a status is reported and counts as neutral.
    if (_iDemandedStatusId <= 0)
    {
        VZ_REPORT("_iCyclistStatus>0", "Le cycliste n'a pas de statut dans sa propre \xe9quipe");
        return 0.0f;
    }
    // Must come before the adjustment for young riders: without it, a young place offered to a
    // rider who demands one would slip from gap 0 to -1 and cost 5 points.
    if (_iDemandedStatusId == _iOfferedStatusId)
        return 0.0f;
    int iGap = GM2_fnGetAffiliationStatus(_iDemandedStatusId) - GM2_fnGetAffiliationStatus(_iOfferedStatusId);
    // A young rider's demand sits between luxe and équipier: an équipier place is just below it.
    if (_iDemandedStatusId == GM2_STATUS_YOUNG)
    {
        if (_iOfferedStatusId == GM2_STATUS_EQUIPIER)
            return -5.0f;
        // Shifts a young rider's demand one place up, so an offer one status above the raw demand
        // is merely neutral, and one at the same raw status gives -5.
        --iGap;
    }
    return fnStatusGapOpinion(iGap);
}

float CFinalChoiceCyclistOffer::s_fn_fGetSalaryOpinion(float _fWish, float _fOffered)
{
    // The step comes from the wish and not from the offer, so all offers to one rider are measured
    // on the same scale.
    const float fStep = m_fn_fGetSalaryStep(_fWish);
    const float fAbove = _fOffered - _fWish;
    for (const SSalaryOpinion& roRow : g_aoSalaryOpinions)
        if (fAbove >= roRow.m_fSteps * fStep)
            return roRow.m_fOpinion;
    // More than three steps below the wish: no other term can make up for it.
    return GM2_TRANSFER_INCOMPATIBLE;
}

// The gap counts the same whether the contract is too long or too short, and it never rules an
// offer out: a wish of 1 year against 3 offered costs 6 points.
float CFinalChoiceCyclistOffer::s_fn_fGetDurationOpinion(int _iWish, int _iOffered)
{
    const int iGap = std::abs(_iWish - _iOffered);
    return iGap == 0 ? 0.0f : iGap == 1 ? -2.0f : -6.0f;
}

void CFinalChoiceCyclistOffer::s_fn_vGetMoralTerms(float _fMoral, float& _rfStay, float& _rfLeave)
{
    // The last row is accepted by its address, whatever the moral, so both outputs are set even
    // for a value that is not below FLT_MAX.
    for (const SMoralTerms& roRow : g_aoMoralTerms)
        if (_fMoral < roRow.m_fBelow || &roRow == &g_aoMoralTerms[std::size(g_aoMoralTerms) - 1])
        {
            _rfStay = roRow.m_fStay;
            _rfLeave = roRow.m_fLeave;
            return;
        }
}

float CFinalChoiceCyclistOffer::s_fn_fGetSprintOpinion(int _iSprinter, int _iSprinterPlace, int _iSprintRank)
{
    // A sprinter wants a sprinter's place and nothing else.
    if (_iSprinter != 0)
        return _iSprinterPlace != 0 ? 0.0f : GM2_TRANSFER_INCOMPATIBLE;
    // An ordinary place is neutral for a non-sprinter; his sprint rank matters only when a
    // sprinter's place is offered.
    if (_iSprinterPlace == 0)
        return 0.0f;
    for (const SSprintOpinion& roRow : g_aoSprintOpinions)
        if (_iSprintRank < roRow.m_iBelow)
            return roRow.m_fOpinion;
    return GM2_TRANSFER_INCOMPATIBLE;
}

float CFinalChoiceCyclistOffer::s_fn_fGetNationalismOpinion(int _iNationalism)
{
    // Nationalism is 1-based while the table is 0-based. A value outside 1 to 3 is reported and
    // counts as neutral rather than reading past the table.
    if (_iNationalism < 1 || _iNationalism > static_cast<int>(std::size(g_afNationalismOpinions)))
    {
        VZ_REPORT("0", "Mauvaise valeur de nationalisme");
        return 0.0f;
    }
    return g_afNationalismOpinions[_iNationalism - 1];
}

float CFinalChoiceCyclistOffer::s_fn_fGetAmbitionOpinion(int _iTeamLevel, int _iAmbitionId)
{
    std::size_t uiRow = 0;
    // Bounds are inclusive, and the loop stops on the last row at the latest. Level 24 passes 22
    // but not 25, which selects row 6; with ambition 3 the opinion is -3.
    while (uiRow + 1 < std::size(g_aiAmbitionLevelBounds) && _iTeamLevel > g_aiAmbitionLevelBounds[uiRow])
        ++uiRow;
    int iAmbition = _iAmbitionId;
    if (iAmbition < 1 || iAmbition > 5)
    {
        VZ_REPORT("0", "Opinion suivant l'ambition: _iCyclistAmbitionId \xe9gal 0");
        // An ambition outside 1 to 5 is judged as the middle one, which also keeps the column
        // index within the row.
        iAmbition = g_iDefaultAmbition;
    }
    return g_aafAmbitionOpinions[uiRow][iAmbition - 1];
}

// A foreign team gives 0, not a penalty, so nationalism can only favour teams of his own country.
float CFinalChoiceCyclistOffer::m_fn_fGetNationalismTerm(int _iTeamCountry) const
{
    return _iTeamCountry == m_iCountry ? s_fn_fGetNationalismOpinion(m_iNationalism) : 0.0f;
}

// Sets the threshold in m_fBestOpinion that m_fn_vConsider must beat, and the moral terms it adds.
// It has to run before the first offer is considered.
void CFinalChoiceCyclistOffer::m_fn_vBegin()
{
    GM2_fnTransferDebugLog("~~~D\xe9termination de l'avis de base du cycliste");
    m_fMoralStay = 0.0f;
    m_fMoralLeave = 0.0f;
    if (m_iTeam == DYN_team_LOOSER_TEAM || m_iTeam == DYN_team_YOUNG_FREE_RIDERS)
    {
        // With no team to stay in, the threshold is a fixed low value and both moral terms remain
        // 0, so only offers judged worse than or equal to -20 are turned down.
        m_fBestOpinion = g_fNoContractOpinion;
        GM2_fnTransferDebugLog("  ~pas de contrat actuel : avis = -20");
        return;
    }
    const int iLevel = GM2_fnTransferGetInt(DYN_team_gene_i_transfer_level, m_iTeam);
    const int iStatus = GM2_fnTransferGetInt(DYN_cyclist_fkIDstatut, m_iCyclist);
    const float fSalary = GM2_fnTransferGetFloat(DYN_contract_cyclist_finan_f_salary,
                                                 GM2_fnTransferGetInt(DYN_cyclist_fkIDcontract_cyclist, m_iCyclist));
    // Read before the early returns below, because the offers still need the moral terms when
    // staying turns out to be incompatible.
    s_fn_vGetMoralTerms(GM2_fnTransferGetFloat(DYN_cyclist_gene_f_moral, m_iCyclist), m_fMoralStay, m_fMoralLeave);
    // The returns below leave this value in place: a rider whose present team, status or salary no
    // longer suits him treats staying as ruled out.
    m_fBestOpinion = GM2_TRANSFER_INCOMPATIBLE;
    const int iDemanded = m_fn_iGetRequiredStatus(m_iBestRank, m_iAge, iLevel);
    if (iDemanded == 0)
    {
        GM2_fnTransferDebugLog("  ~equipe incompatible");
        return;
    }
    const float fStatusTerm = s_fn_fGetStatusOpinion(iDemanded, iStatus);
    if (fnIsIncompatible(fStatusTerm))
    {
        GM2_fnTransferDebugLog("  ~Statut incompatible");
        return;
    }
    // His current salary is judged like an offer, against what he would ask today.
    const float fSalaryTerm = s_fn_fGetSalaryOpinion(m_fSalaryWish, fSalary);
    if (fnIsIncompatible(fSalaryTerm))
    {
        GM2_fnTransferDebugLog("  ~salaire incompatible");
        return;
    }
    const float fNationalismTerm = m_fn_fGetNationalismTerm(GM2_fnTransferGetInt(DYN_team_fkIDcountry, m_iTeam));
    const float fAmbitionTerm = s_fn_fGetAmbitionOpinion(iLevel, m_iAmbition);
    const float fRandom = fnDrawOpinion();
    // Staying carries no duration, moral or sprint term. m_fMoralStay enters only when his own
    // team makes him an offer, in m_fn_vConsider.
    m_fBestOpinion = fSalaryTerm + fStatusTerm + fNationalismTerm + fAmbitionTerm + fRandom;
    GM2_fnTransferDebugLog("  ~Avis: %f  (statut:%f + salaire(%f):%f + nationalisme(%d):%1.0f + ambition(%d):%1.0f + "
                           "random:%f)",
                           m_fBestOpinion, fStatusTerm, fSalary, fSalaryTerm, m_iNationalism, fNationalismTerm,
                           m_iAmbition, fAmbitionTerm, fRandom);
}

// Called when an offer fails on team level, status or salary. Only a player's team that already
// employs him can offend him, and the flag is set once however many such offers he sees, so
// m_fn_vEnd fires a single event.
void CFinalChoiceCyclistOffer::m_fn_vCheckBadlyTaken(int _iTeam)
{
    if (m_iBadlyTaken == 0 && _iTeam == m_iTeam && GM2_fnTransferIsHumanTeam(_iTeam))
        m_iBadlyTaken = 1;
}

void CFinalChoiceCyclistOffer::m_fn_vConsider(CTeamOffer* _poTeamOffer)
{
    // The pool works with the base type; an offer of another kind is ignored.
    CFinalChoiceTeamOffer* poOffer = dynamic_cast<CFinalChoiceTeamOffer*>(_poTeamOffer);
    if (poOffer == nullptr)
        return;
    poOffer->m_fn_vLog();
    const int iTeam = poOffer->m_iTeam;
    // Comes before every other test, so the team he lost this year cannot win him back, whatever
    // it offers.
    if (m_fn_bIsFormerTeam(iTeam))
    {
        GM2_fnTransferDebugLog("  - c'\xe9tait son \xe9quipe avant de passer sans \xe9quipe");
        return;
    }
    const int iDemanded = m_fn_iGetRequiredStatus(m_iBestRank, m_iAge, poOffer->m_iTeamLevel);
    if (iDemanded == 0)
    {
        GM2_fnTransferDebugLog("  - equipe incompatible");
        m_fn_vCheckBadlyTaken(iTeam);
        return;
    }
    const float fStatusTerm = s_fn_fGetStatusOpinion(iDemanded, poOffer->m_iStatusId);
    if (fnIsIncompatible(fStatusTerm))
    {
        GM2_fnTransferDebugLog("  - Statut incompatible");
        m_fn_vCheckBadlyTaken(iTeam);
        return;
    }
    // For this kind of offer m_fMaxSalary holds the salary actually proposed, read from the
    // offer's row by its constructor.
    const float fSalary = poOffer->m_fMaxSalary;
    const float fSalaryTerm = s_fn_fGetSalaryOpinion(m_fSalaryWish, fSalary);
    if (fnIsIncompatible(fSalaryTerm))
    {
        GM2_fnTransferDebugLog("  - salaire incompatible");
        m_fn_vCheckBadlyTaken(iTeam);
        return;
    }
    const float fDurationTerm = s_fn_fGetDurationOpinion(m_iContractLengthWish, poOffer->m_iContractLength);
    // An offer from his own team is a way of staying, so it takes the staying term; other teams
    // take the leaving one.
    const float fMoralTerm = iTeam == m_iTeam ? m_fMoralStay : m_fMoralLeave;
    const float fSprintTerm = s_fn_fGetSprintOpinion(m_iSprinter, poOffer->m_iSprinterPlace, m_iSprintRank);
    if (fnIsIncompatible(fSprintTerm))
    {
        GM2_fnTransferDebugLog("  - statut de sprinter incompatible");
        return;
    }
    const float fNationalismTerm = m_fn_fGetNationalismTerm(poOffer->m_iCountry);
    const float fAmbitionTerm = s_fn_fGetAmbitionOpinion(poOffer->m_iTeamLevel, m_iAmbition);
    const float fRandom = fnDrawOpinion();
    // For example, a salary one step above the wish (1.5), the demanded status (0), one year off
    // the wished length (-2), moral 50 on leaving (0.5), an ordinary place for a non-sprinter (0),
    // a foreign team (0), and level 10 with ambition 3 (2) add up to 2 before the random draw.
    const float fOpinion = fSalaryTerm + fStatusTerm + fDurationTerm + fMoralTerm + fSprintTerm + fNationalismTerm +
                           fAmbitionTerm + fRandom;
    GM2_fnTransferDebugLog("  - Avis: %2.2f  (statut:%2.2f + salaire(%d):%2.2f + duree(%d):%2.2f + moral:%2.2f + "
                           "sprint:%1.0f + nationalisme(%d):%1.0f + ambition(%d):%1.0f random:%2.2f)",
                           fOpinion, fStatusTerm, static_cast<int>(fSalary), fSalaryTerm, poOffer->m_iContractLength,
                           fDurationTerm, fMoralTerm, fSprintTerm, m_iNationalism, fNationalismTerm, m_iAmbition,
                           fAmbitionTerm, fRandom);
    // Ties keep the earlier offer, or staying.
    if (fOpinion > m_fBestOpinion)
    {
        // Opinion, offer and salary change together, so m_fChosenSalary belongs to the offer in
        // m_poTakenBy. Raising the threshold makes the next offer compete with this one instead of
        // with staying.
        m_fBestOpinion = fOpinion;
        m_poTakenBy = poOffer;
        m_fChosenSalary = fSalary;
    }
}

void CFinalChoiceCyclistOffer::m_fn_vEnd()
{
    // The link back to the rider is what m_fn_vSign looks for; an offer left without it signs
    // nobody.
    if (m_poTakenBy != nullptr)
        m_poTakenBy->m_pSolvedCyclistOffer = this;
    else
    {
        GM2_fnTransferDebugLog("Offre non r\xe9solue");
        RegFire1(TransferOfferUnsolved(), static_cast<CCyclistOffer*>(this));
    }
    // Told after the decision, whatever he decided.
    if (m_iBadlyTaken != 0)
        RegFire1(TransferOfferBadlyTaken(), m_iCyclist);
}

void GM2_fnTransferFinalChoiceStep(int _iDate)
{
    // The offers decided today, by rider in increasing id, each rider's in table order.
    std::map<int, std::vector<int>> aaiOffersByCyclist;
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor oKey(poDatabase, DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist);
    DBS_CAccessor oCyclist(poDatabase, DYN_transfer_team_to_cyclist_fkIDcyclist);
    DBS_CAccessor oDecision(poDatabase, DYN_transfer_team_to_cyclist_gene_i_decision_date);
    for (int r = 0; r < oKey.GetNumRows(); ++r)
        if (oDecision.iGet(EROW_Index, r) == _iDate)
            aaiOffersByCyclist[oCyclist.iGet(EROW_Index, r)].push_back(oKey.iGet(EROW_Index, r));

    // Key look-ups to check that the rider and the search list an offer names still exist before
    // their columns are read.
    DBS_CAccessor oCyclists(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oLists(poDatabase, DYN_search_list_IDsearch_list);
    for (const auto& [iCyclist, aiOffers] : aaiOffersByCyclist)
    {
        // Offers left behind by a deleted rider or list would sign nobody or for nobody.
        if (!oCyclists.IsKey(iCyclist))
        {
            VZ_REPORT("0", Basic_fnFormatStd("offres de transfert faites au cycliste inconnu %d", iCyclist).c_str());
            continue;
        }
        GM2_fnTransferDebugLog("%s", "");
        GM2_fnTransferDebugLog("*** Le cycliste %s va choisir la meilleure offre",
                               GM2_fnTransferCyclistName(iCyclist).c_str());
        // A new pool for each rider, resolved before the next rider is handled. The list and
        // budget tests below read the tables again each time, so they take account of what earlier
        // riders' signings have written there.
        CTransferPool oPool;
        for (int iOffer : aiOffers)
        {
            const int iList = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
            if (!oLists.IsKey(iList))
            {
                VZ_REPORT("0", Basic_fnFormatStd("offre de transfert %d d'une liste de recherche inconnue %d", iOffer,
                                                 iList)
                                   .c_str());
                continue;
            }
            // A list serves for one signing. A rider already recorded with today's date is a
            // normal case and the offer is dropped quietly; any other date is reported as well.
            if (GM2_fnTransferGetInt(DYN_search_list_fkIDcyclist_signed, iList) != 0)
            {
                // Another rider signed through the list, earlier today.
                if (GM2_fnTransferGetInt(DYN_search_list_gene_i_signature_date, iList) != _iDate)
                    VZ_REPORT("iDateSolved == iCurrentDate",
                              "Un cycliste est en train de tester une proposition d'une offre d\xe9j\xe0 r\xe9solue un "
                              "autre jour qu'aujourd'hui");
                continue;
            }
            // 0 means there is no deal with another team attached, hence no amount to check
            // against the budget.
            const int iBuyOut = GM2_fnTransferGetInt(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, iOffer);
            if (iBuyOut != 0)
            {
                const int iTeam = GM2_fnTransferGetInt(DYN_search_list_fkIDteam, iList);
                const float fMoney = GM2_fnTransferGetFloat(DYN_team_finan_f_to_buy_cyclists, iTeam);
                const float fAmount = GM2_fnTransferGetFloat(DYN_transfer_team_to_team_finan_f_amount, iBuyOut);
                // A budget exactly equal to the amount is enough. The test is made on the decision
                // day because the money may have been spent since the offer was made.
                if (fAmount > fMoney)
                {
                    GM2_fnTransferDebugLog("Il ne reste plus assez de sous pour l'\xe9quipe %s  (%f<%f)",
                                           GM2_fnTransferTeamName(iTeam).c_str(), fMoney, fAmount);
                    continue;
                }
            }
            oPool.m_fn_vAddTeamOffer(std::make_unique<CFinalChoiceTeamOffer>(iOffer));
        }
        // The rider joins the pool even when all his offers were skipped above.
        auto poRider = std::make_unique<CFinalChoiceCyclistOffer>(iCyclist);
        // A rider without a team grows less demanding as the year ends.
        const int iModifier = poRider->m_iTeam == DYN_team_LOOSER_TEAM ? fn_iGetEndOfSeasonUrgency(_iDate) : 0;
        // The qualified name calls the base version directly, without virtual dispatch. It must
        // happen before the move below, which leaves poRider empty.
        poRider->CCyclistOffer::m_fn_vComputeWishes(iModifier);
        oPool.m_fn_vAddCyclistOffer(std::move(poRider));
        // Riders first, teams second: the rider's m_fn_vEnd marks the chosen offer, and m_fn_vSign
        // does nothing on an offer that has not been marked.
        oPool.m_fn_vResolveCyclists();
        oPool.m_fn_vResolveTeams();
    }
}

// Second half of a signing by a player's team: m_fn_vSign only sent the news, and this fires the
// event that the other teams' signings fire at once. The offer is rebuilt from its row, so that
// row must still exist when the player confirms.
void GM2_fnTransferPlayerOfferSolved(int _iTeamToCyclist, int _iCyclist)
{
    const CFinalChoiceTeamOffer oOffer(_iTeamToCyclist);
    SSolvedOffer oSolved;
    oOffer.m_fn_vGetSolvedOfferInfos(oSolved, _iCyclist);
    RegFire1(TransferOfferSolved(), oSolved);
}
