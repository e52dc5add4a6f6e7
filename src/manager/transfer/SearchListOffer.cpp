// The search-list places: which riders fit a team's wanted place and how the team scores
// them (its rank-based list and its young-rider list).
#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TeamOffer.h"
#include "manager/transfer/TransferDatabase.h"

namespace {

// The bonus of a favoured country by team transfer level (rows up to the bound) and status
// (leader, protégé, luxe, équipier, young).
constexpr int g_aiNationalismLevelBounds[] = {17, 19, 21, INT_MAX};
constexpr float g_aafNationalismBonus[std::size(g_aiNationalismLevelBounds)][eAffiliationStatus_Count] = {
    {0.5f, 1.0f, 2.0f, 3.0f, 5.0f},
    {1.0f, 1.5f, 4.0f, 5.0f, 7.0f},
    {1.0f, 1.5f, 4.0f, 5.0f, 7.0f},
    {2.0f, 3.0f, 5.0f, 7.0f, 10.0f},
};

// The oldest age a young-rider list looks at.
constexpr int g_iYoungListMaxAge = 21;

bool fnFavoursCountry(int _iTeam, int _iCountry)
{
    return DBS_CAccessor(GM2_fnTransferDatabase(), DYN_team_gene_li_favoured_countries)
               .FindInList(EROW_Key, _iTeam, _iCountry) >= 0;
}

} // namespace

float CTeamOffer::s_fn_fGetTeamOpinionOnNationalism(int _iTeamLevel, int _iStatus)
{
    std::size_t uiRow = 0;
    while (uiRow + 1 < std::size(g_aiNationalismLevelBounds) && _iTeamLevel > g_aiNationalismLevelBounds[uiRow])
        ++uiRow;
    if (_iStatus < 0 || _iStatus >= eAffiliationStatus_Count)
    {
        VZ_REPORT("iIndex<20", "Erreur d'index dans s_fn_fGetTeamOpinionOnNationalism");
        return 0.0f;
    }
    return g_aafNationalismBonus[uiRow][_iStatus];
}

void CSearchListTeamOffer::m_fn_vConsider(CCyclistOffer* _poCyclistOffer)
{
    CCyclistOffer& roRider = *_poCyclistOffer;
    // A team never chases its own riders, nor one it let go this year.
    if (roRider.m_iTeam == m_iTeam || !m_fn_bCanAfford(roRider) || roRider.m_fn_bIsFormerTeam(m_iTeam) ||
        !m_fn_bTestCyclist(roRider))
        return;
    const int iRank = m_fn_iGetRiderRank(roRider.m_iCyclist, m_iRiderType);
    float fBonus = 0.0f;
    if (fnFavoursCountry(m_iTeam, GM2_fnTransferGetInt(DYN_cyclist_fkIDcountry, roRider.m_iCyclist)))
        fBonus = s_fn_fGetTeamOpinionOnNationalism(m_iTeamLevel, m_fn_eGetAffiliationStatus(m_iStatusId));
    const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(-5.0f, 5.0f);
    m_aoCandidates.push_back({_poCyclistOffer, static_cast<float>(iRank) - fBonus - fDraw});
}

void CYoungSearchListTeamOffer::m_fn_vConsider(CCyclistOffer* _poCyclistOffer)
{
    CCyclistOffer& roRider = *_poCyclistOffer;
    if (roRider.m_iTeam == m_iTeam || !m_fn_bTestCyclist(roRider) || roRider.m_iAge > g_iYoungListMaxAge)
        return;
    const int iCyclist = roRider.m_iCyclist;
    float fProspect = static_cast<float>(GM2_fnTransferGetInt(DYN_cyclist_gene_i_potential, iCyclist));
    if (GM2_fnTransferGetInt(DYN_cyclist_fkIDcountry, iCyclist) == m_iCountry)
        fProspect += 2.0f;
    // The team's own scout knows him better.
    if (GM2_fnTransferGetInt(DYN_cyclist_fkIDteam_young_sponsor, iCyclist) == m_iTeam)
        fProspect += static_cast<float>(GM2_fnTransferGetInt(DYN_cyclist_gene_i_young_sponsor_level, iCyclist) + 2);
    const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(-1.0f, 1.0f);
    // The best prospects get the lowest scores.
    m_aoCandidates.push_back({_poCyclistOffer, -(fProspect + fDraw)});
}
