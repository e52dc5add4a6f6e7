// The search-list places: which riders fit a team's wanted place and how the team scores
// them (its rank-based list and its young-rider list).
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Options.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TeamOffer.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferRows.h"

#include <algorithm>

namespace {

// The oldest age a young-rider list looks at.
constexpr int g_iYoungListMaxAge = 21;

// A rider is sent offers by at most this many search lists of one creation pass.
constexpr int g_iMaxOffersPerPass = 5;
// How many salary steps an offer may stray from the rider's wish, either way.
constexpr int g_iSalarySteps = 2;

// Any position the search gives, 0 included, counts as a hit; a negative result means the country
// is not in the team's list.
bool fnFavoursCountry(int _iTeam, int _iCountry)
{
    return DBS_CAccessor(GM2_fnTransferDatabase(), DYN_team_gene_li_favoured_countries)
               .FindInList(EROW_Key, _iTeam, _iCountry) >= 0;
}

// Adds a row to a table and gives its key (0 when none could be made, after a report).
int fnAddRow(int _iKeyColumn)
{
    // The accessor is opened on the key column itself, so the number AddRow gives back is the new
    // row's key. The check's result also chooses the return value: a failed add is reported once
    // here, and callers have only to test for 0.
    DBS_CAccessor oKey(GM2_fnTransferDatabase(), _iKeyColumn);
    const int iKey = oKey.AddRow(EROW_Key, 0);
    return VZ_CHECK(iKey > 0, "impossible d'ajouter une ligne aux offres de transfert") ? iKey : 0;
}

// The short name of the team of a rider's next-season record, "-" without one.
std::string fnNextTeamName(int _iCyclist)
{
    // A record key of 0 means the rider has no contract for next season, so the team is looked up
    // only behind that test.
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, _iCyclist);
    return iRecord != 0 ? GM2_fnTransferGetText(DYN_team_gene_sz_name_2, GM2_fnTransferGetInt(DYN_next_year_fkIDteam, iRecord))
                        : std::string("-");
}

std::string fnTeamShortName(int _iTeam)
{
    return GM2_fnTransferGetText(DYN_team_gene_sz_name_2, _iTeam);
}

} // namespace

// Filters a rider the pool shows, then keeps him with a score computed once. m_fn_vSolve later
// sorts on that stored score, so the random draw cannot change between two comparisons of the same
// rider.
void CSearchListTeamOffer::m_fn_vConsider(CCyclistOffer* _poCyclistOffer)
{
    CCyclistOffer& roRider = *_poCyclistOffer;
    // A team never chases its own riders, nor one it let go this year.
    if (roRider.m_iTeam == m_iTeam || !m_fn_bCanAfford(roRider) || roRider.m_fn_bIsFormerTeam(m_iTeam) ||
        !m_fn_bTestCyclist(roRider))
        return;
    // The rank is the one for the place's own rider type, the same that m_fn_bTestCyclist held
    // against the maximum rank.
    const int iRank = m_fn_iGetRiderRank(roRider.m_iCyclist, m_iRiderType);
    float fBonus = 0.0f;
    if (fnFavoursCountry(m_iTeam, GM2_fnTransferGetInt(DYN_cyclist_fkIDcountry, roRider.m_iCyclist)))
        fBonus = s_fn_fGetTeamOpinionOnNationalism(m_iTeamLevel, m_fn_eGetAffiliationStatus(m_iStatusId));
    // A draw of up to 5 either way lets riders whose ranks lie less than ten apart change order
    // from one list to the next.
    const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(-5.0f, 5.0f);
    // Low scores win, as low ranks do, so the country bonus and the draw are both subtracted: rank
    // 40 with a bonus of 3 and a draw of -2 scores 40 - 3 + 2 = 39.
    m_aoCandidates.push_back({_poCyclistOffer, static_cast<float>(iRank) - fBonus - fDraw});
}

// Scores by potential instead of rank. The place's salary, rank and status limits still apply
// through m_fn_bTestCyclist, but the purchase price and former teams play no part here.
void CYoungSearchListTeamOffer::m_fn_vConsider(CCyclistOffer* _poCyclistOffer)
{
    CCyclistOffer& roRider = *_poCyclistOffer;
    // The age bound is inclusive: a rider of 21 passes, one of 22 does not.
    if (roRider.m_iTeam == m_iTeam || !m_fn_bTestCyclist(roRider) || roRider.m_iAge > g_iYoungListMaxAge)
        return;
    const int iCyclist = roRider.m_iCyclist;
    // Potential, country and scouting add up, and the sum is negated on storing so that the shared
    // ascending sort puts the best first. Potential 6, the team's country (+2) and its own
    // scouting at level 3 (+5) make 13; a draw of 0.5 stores -13.5.
    float fProspect = static_cast<float>(GM2_fnTransferGetInt(DYN_cyclist_gene_i_potential, iCyclist));
    if (GM2_fnTransferGetInt(DYN_cyclist_fkIDcountry, iCyclist) == m_iCountry)
        fProspect += 2.0f;
    // The team's own scout knows him better.
    if (GM2_fnTransferGetInt(DYN_cyclist_fkIDteam_young_sponsor, iCyclist) == m_iTeam)
        fProspect += static_cast<float>(GM2_fnTransferGetInt(DYN_cyclist_gene_i_young_sponsor_level, iCyclist) + 2);
    // The draw is narrower than the rank list's because potentials are compared here: it can only
    // swap prospects less than two points apart.
    const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(-1.0f, 1.0f);
    // The best prospects get the lowest scores.
    m_aoCandidates.push_back({_poCyclistOffer, -(fProspect + fDraw)});
}

// Must run before the pool shows any rider, because m_fn_vConsider reads the limits m_fn_vInit
// computes. The false flag gives a player's team limits like any other.
void CSearchListTeamOffer::m_fn_vSetup(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iStatusId,
                                      int _iMaxCandidates, int _iActivationDate, int _iSecondDate)
{
    m_fn_vInit(_iTeam, _iRiderType, _iAffiliationIndex, _iStatusId, false);
    m_iMaxCandidates = _iMaxCandidates;
    m_iActivationDate = _iActivationDate;
    m_iSecondDate = _iSecondDate;
}

// Turns the kept candidates into database rows: one search list, then one offer for each of the
// best riders, up to the maximum. With no candidates the list row is still written, with a count
// of 0.
void CSearchListTeamOffer::m_fn_vSolve()
{
    const bool bDebug = Basic_fnIsDebug();
    if (bDebug)
        m_fn_vLog();
    // The list row comes first because each offer stores its key. The 0 marks the list as not
    // being a renewal; without a row nothing else is written.
    m_iSearchList = m_fn_iAddSearchListRow(m_iActivationDate, 0);
    if (m_iSearchList == 0)
        return;
    const int iList = m_iSearchList;
    if (bDebug)
    {
        const GM2_STransferDay oDay = GM2_fnTransferGetDay(m_iActivationDate);
        GM2_fnTransferLog("Date d'activation : %d/%d/%d", oDay.m_iDay, oDay.m_iMonth, oDay.m_iYear);
    }

    // The best first; equal scores keep the order in which the pool showed the riders.
    std::stable_sort(m_aoCandidates.begin(), m_aoCandidates.end(),
                     [](const SCandidate& _roA, const SCandidate& _roB) { return _roA.m_fScore < _roB.m_fScore; });
    // One counter serves three uses: the limit on offers, each offer's position starting at 0, and
    // the total stored in the list at the end.
    int iWritten = 0;
    for (const SCandidate& roCandidate : m_aoCandidates)
    {
        // Tested before the rider is touched, so candidates beyond the limit are neither marked as
        // taken nor counted.
        if (iWritten >= m_iMaxCandidates)
            break;
        CCyclistOffer& roRider = *roCandidate.m_poCyclistOffer;
        const int iCyclist = roRider.m_iCyclist;
        // When several lists pick the same rider, the last one solved is the one he points to. The
        // pointer is to this offer, which must outlive any use of it.
        roRider.m_poTakenBy = this;
        // The count is kept in the rider's row, not in this object, so it adds up over the lists
        // that pick him; nothing here resets it.
        const int iCount = GM2_fnTransferGetInt(DYN_cyclist_local_temp_sort, iCyclist) + 1;
        GM2_fnTransferSetInt(DYN_cyclist_local_temp_sort, iCyclist, iCount);
        if (bDebug)
        {
            GM2_fnTransferLog("%s", m_fn_szGetCandidateLine(iWritten, roRider, roCandidate.m_fScore).c_str());
            // Equality, not "at least", so the message appears once, at the pick that brings the
            // count to the maximum.
            if (iCount == g_iMaxOffersPerPass)
                GM2_fnTransferLog("       -> maximum de %d offres faites au cycliste", g_iMaxOffersPerPass);
        }
        const int iOffer = fnAddRow(DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist);
        // A failed row ends the list early; the offers already written stay, and iWritten does not
        // include this one.
        if (iOffer == 0)
            break;
        const float fWish = roRider.m_fSalaryWish;
        // The step size depends on the wish. With a wish of 5000 and a step of 100, two steps up
        // give 5200, cut to 5100 if that is the place's maximum. Candidates whose wish exceeds the
        // maximum were refused earlier, so the cap never pushes an offer below the wish; only a
        // negative draw does.
        const int iSteps = fn_poGetRandom()->m_fn_iGetIntRange(-g_iSalarySteps, g_iSalarySteps);
        const float fSalary = std::min(fWish + static_cast<float>(iSteps) * CCyclistOffer::m_fn_fGetSalaryStep(fWish),
                                       m_fMaxSalary);
        GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer, iList);
        GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_position, iOffer, iWritten);
        GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer, iCyclist);
        // A new offer has neither reached the rider nor been decided, so both dates start as "no
        // date"; the activation date belongs to the list.
        GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer, GM2_TRANSFER_NO_DATE);
        GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer, GM2_TRANSFER_NO_DATE);
        GM2_fnTransferSetFloat(DYN_transfer_team_to_cyclist_finan_f_salary, iOffer, fSalary);
        GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_length, iOffer, roRider.m_iContractLengthWish);
        GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_sprinter_place, iOffer, roRider.m_iSprinter);
        GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_gene_i_relegation_clause, iOffer, roRider.m_iRelegationClause);
        int iBuyOut = 0;
        // A rider under contract for next season is first bought from his team.
        if (GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist) != 0)
        {
            // The two rows refer to each other: the buy-out stores the offer's key here, and the
            // offer receives the buy-out's key after this block. The offer row must therefore
            // exist first.
            iBuyOut = fnAddRow(DYN_transfer_team_to_team_IDtransfer_team_to_team);
            if (iBuyOut != 0)
            {
                GM2_fnTransferSetFloat(DYN_transfer_team_to_team_finan_f_amount, iBuyOut, 0.0f);
                GM2_fnTransferSetInt(DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist, iBuyOut, iOffer);
                GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_temporary_answer_date, iBuyOut,
                                     GM2_TRANSFER_NO_DATE);
                GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_final_answer_date, iBuyOut, GM2_TRANSFER_NO_DATE);
                GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_send_date, iBuyOut, GM2_TRANSFER_NO_DATE);
                GM2_fnTransferSetFloat(DYN_transfer_team_to_team_finan_f_asked_price, iBuyOut, 0.0f);
                GM2_fnTransferSetInt(DYN_transfer_team_to_team_gene_i_accepted, iBuyOut, 0);
            }
        }
        // Written for riders without a next-season contract too, where the 0 says there is no team
        // to buy from.
        GM2_fnTransferSetInt(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, iOffer, iBuyOut);
        ++iWritten;
    }
    // Stored after the loop because only then is the real number known: candidates may run out, or
    // a row may fail, before the maximum.
    GM2_fnTransferSetInt(DYN_search_list_gene_i_riders_counted, iList, iWritten);
}

// Builds the debug line of a rank-based pick. The two coefficients are worked out for the log only
// and take no part in the score; both stay 0 for a rider without a next-season record.
std::string CSearchListTeamOffer::m_fn_szGetCandidateLine(int _iPosition, const CCyclistOffer& _roRider,
                                                          float _fScore) const
{
    const int iCyclist = _roRider.m_iCyclist;
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist);
    float fTeamCoeff = 0.0f, fCyclistCoeff = 0.0f;
    if (iRecord != 0)
    {
        const int iStatusId = GM2_fnTransferGetInt(DYN_next_year_fkIDstatut, iRecord);
        // A record without a status keeps a team coefficient of 0, while the rider's own is still
        // computed below.
        if (iStatusId != 0)
            fTeamCoeff = CCyclistOffer::s_fn_fTeam_GetValueCoeff(
                GM2_fnTransferGetInt(DYN_next_year_gene_i_affiliation, iRecord), GM2_fnGetAffiliationStatus(iStatusId));
        fCyclistCoeff = CCyclistOffer::m_fn_fGetPotentialFactor(
            GM2_fnTransferGetInt(DYN_cyclist_gene_i_potential, iCyclist), _roRider.m_iAge);
    }
    // The arguments must follow the format's order and types. The c_str() pointers come from
    // temporaries that live until the end of this full expression, so they must not be stored.
    return Basic_fnFormatStd(
        "- #%d : cycliste %s [%s][%s]    :    rang[%d],  score final=%.2f,  valeur=%.2f ([coeff team]%.2f + "
        "[coeff cyclist]%.2f)",
        _iPosition, GM2_fnTransferCyclistName(iCyclist).c_str(), fnTeamShortName(_roRider.m_iTeam).c_str(),
        fnNextTeamName(iCyclist).c_str(), m_fn_iGetRiderRank(iCyclist, m_iRiderType), _fScore,
        GM2_fnTransferGetFloat(DYN_cyclist_finan_f_transfer_value, iCyclist), fTeamCoeff, fCyclistCoeff);
}

std::string CYoungSearchListTeamOffer::m_fn_szGetCandidateLine(int _iPosition, const CCyclistOffer& _roRider,
                                                               float _fScore) const
{
    const int iCyclist = _roRider.m_iCyclist;
    // Uses the same ownership test as the scoring: another team's scouting shows as level 0. The
    // level is printed without the 2 points the score adds to it.
    const int iScoutLevel = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam_young_sponsor, iCyclist) == m_iTeam
                                ? GM2_fnTransferGetInt(DYN_cyclist_gene_i_young_sponsor_level, iCyclist)
                                : 0;
    // The score printed is the negated one, so the best prospect shows the most negative number.
    return Basic_fnFormatStd(
        "- #%d - cycliste %s [%s][%s]    :    potentiel[%d],  score final=%.2f,  scout lvl=%d,  same country=%d",
        _iPosition, GM2_fnTransferCyclistName(iCyclist).c_str(), fnTeamShortName(_roRider.m_iTeam).c_str(),
        fnNextTeamName(iCyclist).c_str(), GM2_fnTransferGetInt(DYN_cyclist_gene_i_potential, iCyclist), _fScore,
        iScoutLevel, GM2_fnTransferGetInt(DYN_cyclist_fkIDcountry, iCyclist) == m_iCountry ? 1 : 0);
}
