// The rider evaluation and its tables: salary and value by rank, the status a rider demands,
// the value coefficients of a team's plan, the potential factor, the contract length drawn,
// and the steps amounts are rounded to.
#include "manager/transfer/CyclistOffer.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferDates.h"
#include "manager/transfer/TransferPlayer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int g_iDay = 86400;

// The salary and value tables: from the rank of a row on, a rider asks that monthly salary
// and is worth that value; between two rows both are interpolated. The last bound stands for
// any rank.
struct SSalaryRow
{
    int m_iRank;
    float m_fSalary;
    float m_fValue;
};
constexpr int g_iNumSalaryRows = 7;
using tdSalaryTable = SSalaryRow[g_iNumSalaryRows];

constexpr tdSalaryTable g_aoLeaderTable = {
    {0, 120000, 6000000}, {5, 80000, 5000000}, {25, 20000, 2000000}, {100, 10000, 500000},
    {300, 2000, 100000},  {400, 1000, 10000},  {INT_MAX, 1000, 10000},
};
// The best of the rider types 5 and 6.
constexpr tdSalaryTable g_aoClimberTable = {
    {0, 100000, 5000000}, {5, 60000, 4000000}, {25, 20000, 1500000}, {100, 7500, 500000},
    {300, 2000, 100000},  {400, 1000, 10000},  {INT_MAX, 1000, 10000},
};
constexpr tdSalaryTable g_aoSprinterTable = {
    {0, 80000, 5000000}, {5, 50000, 4000000}, {25, 15000, 1500000}, {100, 7500, 500000},
    {300, 2000, 100000}, {400, 1000, 10000},  {INT_MAX, 1000, 10000},
};

// The status-demand table: by the rider's best rank (rows, up to the bound) and the team's
// transfer level (columns, up to the bound), the status id he demands; 0 = he refuses.
constexpr int g_aiDemandRankBounds[] = {10, 25, 50, 75, 100, 125, 150, 200, INT_MAX};
constexpr int g_aiDemandLevelBounds[] = {4, 8, 12, 18, 20, 22, 25, 30, 35, INT_MAX};
constexpr int g_aaiStatusDemand[std::size(g_aiDemandRankBounds)][std::size(g_aiDemandLevelBounds)] = {
    {1, 1, 1, 1, 0, 1, 0, 0, 0, 0}, {4, 4, 4, 1, 1, 1, 0, 0, 0, 0}, {5, 4, 4, 4, 1, 1, 1, 0, 0, 0},
    {5, 5, 5, 5, 4, 4, 4, 4, 1, 0}, {8, 8, 5, 5, 5, 5, 4, 4, 4, 4}, {8, 8, 8, 8, 5, 5, 5, 5, 4, 4},
    {8, 8, 8, 8, 8, 8, 5, 5, 5, 5}, {8, 8, 8, 8, 8, 8, 8, 8, 5, 5}, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
};
// Below this age an équipier's demand is a young rider's.
constexpr int g_iYoungAge = 22;

// The value coefficients by status (rows) and affiliation index (columns).
constexpr float g_aafValueCoeff[eAffiliationStatus_Count][eAffiliationIndex_Count] = {
    {2.0f, 1.75f, 1.65f, 1.65f}, {1.7f, 1.6f, 1.6f, 1.65f}, {1.5f, 1.25f, 1.25f, 1.2f},
    {1.15f, 1.1f, 1.1f, 1.05f},  {1.0f, 1.0f, 1.0f, 1.0f},
};

// The potential factor of the levels 1 to 8 at age 20 and below; 1.0 from age 25.
constexpr float g_afPotentialFactors[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f};

// The season-quality factor of this season's id 1 to 5, and what last season's adds.
constexpr float g_afSeasonQuality[] = {1.2f, 1.1f, 1.0f, 0.9f, 0.8f};
constexpr float g_afSeasonQualityLastYear[] = {0.1f, 0.05f, 0.0f, -0.05f, -0.1f};

// The amount of a table read for a rank: the salary or the value column.
float fnPartial(const tdSalaryTable& _raoTable, int _iRank, float SSalaryRow::*_pfColumn)
{
    // The last row among the first six whose bound is at most the rank: the search stops at
    // the first of rows 1 to 6 whose bound is above it.
    int iRow = -1;
    for (int k = 1; k < g_iNumSalaryRows; ++k)
        if (_raoTable[k].m_iRank > _iRank)
        {
            iRow = k - 1;
            break;
        }
    if (iRow < 0)
    {
        VZ_REPORT("iIndex<6*3", "Le rang n'a pas \xe9t\xe9 trouv\xe9 dans le tableau");
        iRow = 5;
    }
    const SSalaryRow& roFrom = _raoTable[iRow];
    const SSalaryRow& roTo = _raoTable[iRow + 1];
    const float fRatio = Math_fnGetRatioInt(_iRank, roFrom.m_iRank, roTo.m_iRank);
    return roFrom.*_pfColumn + (roTo.*_pfColumn - roFrom.*_pfColumn) * fRatio;
}

// The largest of the three partial amounts (type 1, the best of 5 and 6, type 4), at least 0.
float fnLargestPartial(int _iRank5, int _iRank6, int _iRank1, int _iRank4, float SSalaryRow::*_pfColumn)
{
    const float afPartial[] = {fnPartial(g_aoLeaderTable, _iRank1, _pfColumn),
                               fnPartial(g_aoClimberTable, std::min(_iRank5, _iRank6), _pfColumn),
                               fnPartial(g_aoSprinterTable, _iRank4, _pfColumn)};
    return std::max({0.0f, afPartial[0], afPartial[1], afPartial[2]});
}

// To the nearest step below or above; exactly half a step rounds down.
float fnRound(float _fAmount, float _fStep)
{
    const int iStep = static_cast<int>(_fStep);
    const float fRounded = _fStep * static_cast<float>(static_cast<int>(_fAmount) / iStep);
    return _fAmount - fRounded > _fStep / 2 ? fRounded + _fStep : fRounded;
}

} // namespace

void CCyclistOffer::m_fn_vInit(int _iCyclist, bool _bBuyPrice)
{
    m_iCyclist = _iCyclist;
    m_iTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist);
    m_iAge = GM2_fnTransferGetInt(DYN_cyclist_gene_i_age, _iCyclist);
    m_iRequestModifier = 0;
    m_poTakenBy = nullptr;
    VZ_ASSERT(GM2_fnTransferGetInt(DYN_cyclist_gene_i_retiring, _iCyclist) == 0,
              "Il ne faut pas cr\xe9\x65r de CyclistOffer pour un cycliste partant \xe0 la retraite");
    // The evaluation itself, whatever a subclass makes of its wishes later.
    CCyclistOffer::m_fn_vComputeWishes(0);
    m_fBuyPrice = 0.0f;
    if (!_bBuyPrice)
        return;
    m_fBuyPrice = GM2_fnTransferGetFloat(DYN_cyclist_finan_f_transfer_value, _iCyclist);
    const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, _iCyclist);
    const int iRecordStatus = iRecord != 0 ? GM2_fnTransferGetInt(DYN_next_year_fkIDstatut, iRecord) : 0;
    if (iRecordStatus != 0)
    {
        // A player's team asks the price of a secondary place, whatever its plan says.
        const int iIndex = GM2_fnTransferIsHumanTeam(m_iTeam)
                               ? int(eAffiliationIndex_Secondary)
                               : GM2_fnTransferGetInt(DYN_next_year_gene_i_affiliation, iRecord);
        m_fBuyPrice *= s_fn_fTeam_GetValueCoeff(iIndex, GM2_fnGetAffiliationStatus(iRecordStatus));
    }
    m_fBuyPrice *= m_fn_fGetPotentialFactor(GM2_fnTransferGetInt(DYN_cyclist_gene_i_potential, _iCyclist), m_iAge);
}

void CCyclistOffer::m_fn_vComputeWishes(int _iRequestModifier)
{
    m_iRequestModifier = _iRequestModifier;
    int aiRanks[] = {GM2_fnTransferGetInt(DYN_cyclist_gene_i_rank_type_5, m_iCyclist),
                     GM2_fnTransferGetInt(DYN_cyclist_gene_i_rank_type_6, m_iCyclist),
                     GM2_fnTransferGetInt(DYN_cyclist_gene_i_rank_type_1, m_iCyclist),
                     GM2_fnTransferGetInt(DYN_cyclist_gene_i_rank_type_4, m_iCyclist)};
    const int iRank5 = aiRanks[0], iRank6 = aiRanks[1], iRank1 = aiRanks[2], iRank4 = aiRanks[3];
    m_iContractLengthWish = GM2_fnTransferGetInt(DYN_cyclist_gene_i_contract_length_wish, m_iCyclist);
    const float fSprint = GM2_fnTransferGetFloat(DYN_cyclist_charac_f_sprint, m_iCyclist);

    // The ranks as they are decide the sprinter and the clause; the modified ones the demands.
    m_iSprinter = iRank4 <= 24 || (fSprint > 70.0f && iRank1 >= iRank4 && iRank6 >= iRank4 && iRank5 >= iRank4);
    m_iSprintRank = iRank4;
    m_iRelegationClause = 0;
    if (std::min({iRank5, iRank6, iRank1, iRank4}) < 25)
    {
        // During the day turn the current date is still the day before.
        const int iTomorrow = RegFire0(fn_poEvent_GetCurrentDate()) + g_iDay;
        m_iRelegationClause = RegFire1(fn_poEvent_IsAfterSeasonEnd(), iTomorrow) != 0 ? 0 : 1;
    }
    for (int& riRank : aiRanks)
        riRank = std::max(0, riRank + _iRequestModifier);
    m_iBestRank = std::min({aiRanks[0], aiRanks[1], aiRanks[2], aiRanks[3]});
    m_fSalaryWish = m_fn_fGetSalaryWish(aiRanks[0], aiRanks[1], aiRanks[2], aiRanks[3]);
}

void CCyclistOffer::m_fn_vConsider(CTeamOffer*) {}
void CCyclistOffer::m_fn_vBegin() {}
void CCyclistOffer::m_fn_vEnd() {}

bool CCyclistOffer::m_fn_bIsFormerTeam(int _iTeam)
{
    if (m_iTeam != DYN_team_LOOSER_TEAM)
        return false;
    if (m_iFormerTeam == 0)
        m_iFormerTeam = GM2_fnTransferTeamHistoryIndex().m_fn_iGetTeam(
            GM2_fnTransferDatabase(), m_iCyclist, RegFire0(fn_poEvent_GetCurrentYear()));
    return _iTeam == m_iFormerTeam;
}

CTeamHistoryIndex::CScope::CScope() { ++GM2_fnTransferTeamHistoryIndex().m_iNumScopes; }

CTeamHistoryIndex::CScope::~CScope()
{
    CTeamHistoryIndex& roIndex = GM2_fnTransferTeamHistoryIndex();
    if (--roIndex.m_iNumScopes == 0)
        roIndex.m_fn_vClear();
}

int CTeamHistoryIndex::m_fn_iGetTeam(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iYear)
{
    if (_poDatabase == nullptr)
        return -1;
    DBS_CAccessor oCyclist(_poDatabase, DYN_team_history_fkIDcyclist);
    DBS_CAccessor oYear(_poDatabase, DYN_team_history_gene_i_year);
    DBS_CAccessor oTeam(_poDatabase, DYN_team_history_fkIDteam);
    const int iNumRows = oCyclist.GetNumRows();
    if (m_iNumScopes == 0)
    {
        for (int i = 0; i < iNumRows; ++i)
            if (oCyclist.iGet(EROW_Index, i) == _iCyclist && oYear.iGet(EROW_Index, i) == _iYear)
                return oTeam.iGet(EROW_Index, i);
        return -1;
    }
    DBS_CTable* poTable = oCyclist.GetFirstTable();
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        if (_poDatabase != m_poDatabase || poTable != m_poTable || iNumRows < m_iNumIndexedRows)
        {
            m_fn_vClear();
            m_poDatabase = _poDatabase;
            m_poTable = poTable;
        }
        for (; m_iNumIndexedRows < iNumRows; ++m_iNumIndexedRows)
            m_oFirstRow.try_emplace(s_fn_iKey(oCyclist.iGet(EROW_Index, m_iNumIndexedRows),
                                              oYear.iGet(EROW_Index, m_iNumIndexedRows)),
                                    m_iNumIndexedRows);
        const auto oFound = m_oFirstRow.find(s_fn_iKey(_iCyclist, _iYear));
        if (oFound == m_oFirstRow.end())
            return -1;
        const int iRow = oFound->second;
        if (oCyclist.iGet(EROW_Index, iRow) == _iCyclist && oYear.iGet(EROW_Index, iRow) == _iYear)
            return oTeam.iGet(EROW_Index, iRow);
        // A row rewritten within the pass: index the history again from its first row.
        m_fn_vClear();
    }
    return -1;
}

void CTeamHistoryIndex::m_fn_vClear()
{
    m_poDatabase = nullptr;
    m_poTable = nullptr;
    m_iNumIndexedRows = 0;
    m_oFirstRow.clear();
}

CTeamHistoryIndex& GM2_fnTransferTeamHistoryIndex()
{
    static CTeamHistoryIndex s_oIndex;
    return s_oIndex;
}

int CCyclistOffer::m_fn_iGetTeamInterest(int _iTeamLevel) const
{
    return m_fn_iGetRequiredStatus(m_iBestRank, m_iAge, _iTeamLevel);
}

int CCyclistOffer::m_fn_iGetRequiredStatus(int _iBestRank, int _iAge, int _iTeamLevel)
{
    std::size_t uiRow = 0;
    while (g_aiDemandRankBounds[uiRow] < _iBestRank)
        ++uiRow;
    std::size_t uiColumn = 0;
    while (g_aiDemandLevelBounds[uiColumn] < _iTeamLevel)
        ++uiColumn;
    const int iStatus = g_aaiStatusDemand[uiRow][uiColumn];
    return iStatus == GM2_STATUS_EQUIPIER && _iAge < g_iYoungAge ? GM2_STATUS_YOUNG : iStatus;
}

float CCyclistOffer::m_fn_fGetSalaryWish(int _iRank5, int _iRank6, int _iRank1, int _iRank4)
{
    const float fSalaryMax =
        m_fn_fRoundSalary(fnLargestPartial(_iRank5, _iRank6, _iRank1, _iRank4, &SSalaryRow::m_fSalary));
    VZ_ASSERT(fSalaryMax > 0, "Erreur dans l'auto-evaluation du salaire du cycliste");
    return fSalaryMax;
}

float CCyclistOffer::m_fn_fGetCyclistValue(int _iAge, int _iRank5, int _iRank6, int _iRank1, int _iRank4,
                                           int _iSeasonQualityId, int _iSeasonQualityIdLastYear)
{
    const float fValueMax = fnLargestPartial(_iRank5, _iRank6, _iRank1, _iRank4, &SSalaryRow::m_fValue);
    VZ_ASSERT(fValueMax > 0, "Erreur dans l'auto-evaluation du salaire du cycliste");
    float fValue = fValueMax;
    // Past 30 a rider loses value, down to 30 % at 34 and almost nothing at 40.
    if (_iAge > 34)
        fValue *= Math_fnInterpolate(Math_fnGetRatioInt(_iAge, 34, 40), 0.3f, 0.01f);
    else if (_iAge > 30)
        fValue *= Math_fnInterpolate(Math_fnGetRatioInt(_iAge, 30, 34), 1.0f, 0.3f);
    if (VZ_CHECK(_iSeasonQualityId > 0 && _iSeasonQualityIdLastYear > 0, "Mauvais ids de qualit\xe9 de saisons"))
    {
        float fQuality = 1.0f;
        if (VZ_CHECK(_iSeasonQualityId <= 5, "fkIDseason_quality INVALIDE"))
            fQuality = g_afSeasonQuality[_iSeasonQualityId - 1];
        if (VZ_CHECK(_iSeasonQualityIdLastYear <= 5, "fkIDseason_quality INVALIDE"))
            fQuality += g_afSeasonQualityLastYear[_iSeasonQualityIdLastYear - 1];
        fValue *= fQuality;
    }
    return m_fn_fRoundValue(fValue);
}

float CCyclistOffer::m_fn_fGetPotentialFactor(int _iPotential, int _iAge)
{
    if (_iAge > 24)
        return 1.0f;
    if (!VZ_CHECK(_iPotential >= 1 && _iPotential <= 8, "Potentiel non valide plac\xe9 en parametre"))
        return 1.0f;
    const float fFactor = g_afPotentialFactors[_iPotential - 1];
    return fFactor + Math_fnGetRatioInt(_iAge, 20, 25) * (1.0f - fFactor);
}

int CCyclistOffer::m_fn_iDrawContractLength(int _iAge, int _iReferenceAge)
{
    if (_iAge >= _iReferenceAge)
        return 1;
    // The chance of one year, and of one or two years.
    float fProba1 = 0.9f, fProba12 = 0.9f;
    if (_iAge < 22)
        fProba1 = 0.0f, fProba12 = 0.2f;
    else if (_iAge <= 28)
        fProba1 = 0.1f, fProba12 = 0.9f;
    else if (_iAge <= 33)
        fProba1 = 0.4f, fProba12 = 0.85f;
    // The three chances are built to sum to 1; only a real error, not the rounding of
    // floats, is worth a report.
    const float fSum = fProba1 + (fProba12 - fProba1) + (1.0f - fProba12);
    if (std::fabs(fSum - 1.0f) > 1e-4f)
        VZ_REPORT("fProba3==1", "Somme des probabilit\xe9s diff\xe9rente de 1");
    const float fDraw = fn_poGetRandom()->m_fn_fGetFloat();
    if (fProba1 > fDraw)
        return 1;
    return fProba12 > fDraw ? 2 : 3;
}

float CCyclistOffer::m_fn_fGetSalaryStep(float _fSalary)
{
    if (_fSalary >= 50000)
        return 10000;
    if (_fSalary >= 25000)
        return 5000;
    if (_fSalary >= 10000)
        return 2500;
    if (_fSalary >= 5000)
        return 1000;
    if (_fSalary >= 2000)
        return 500;
    return 250;
}

float CCyclistOffer::m_fn_fGetValueStep(float _fValue)
{
    if (_fValue >= 5000000)
        return 500000;
    if (_fValue >= 1000000)
        return 100000;
    if (_fValue >= 500000)
        return 50000;
    if (_fValue >= 100000)
        return 10000;
    if (_fValue >= 50000)
        return 5000;
    return 1000;
}

float CCyclistOffer::m_fn_fRoundSalary(float _fCyclistSalary)
{
    if (_fCyclistSalary < 0)
        VZ_REPORT("_fCyclistSalary>=0", "L'arrondi sur les salaires de cyclistes ne fonctionnent pas en n\xe9gatif.");
    return fnRound(_fCyclistSalary, m_fn_fGetSalaryStep(_fCyclistSalary));
}

float CCyclistOffer::m_fn_fRoundValue(float _fCyclistValue)
{
    if (_fCyclistValue < 0)
        VZ_REPORT("_fCyclistValue>=0", "L'arrondi sur les valeurs de cyclistes ne fonctionnent pas en n\xe9gatif.");
    return fnRound(_fCyclistValue, m_fn_fGetValueStep(_fCyclistValue));
}

float CCyclistOffer::s_fn_fTeam_GetValueCoeff(int _iAffiliationIndex, int _iStatus)
{
    const int iIndex = GM2_fnCheckAffiliationIndex(_iAffiliationIndex);
    const int iStatus = GM2_fnCheckAffiliationStatus(_iStatus);
    VZ_ASSERT(iStatus != eAffiliationStatus_Leader || iIndex != eAffiliationIndex_NotAffiliated,
              "s_fn_fTeam_GetValueCoeff: Un leader ne peut pas \xeatre Non Affili\xe9 !");
    return g_aafValueCoeff[iStatus][iIndex];
}

GM2_SContractWishes GM2_fnGetCyclistContractWishes(int _iCyclist, int _iTeam)
{
    CCyclistOffer oOffer;
    oOffer.m_fn_vInit(_iCyclist, true);
    // A rider without a team lowers his demands as the year runs out.
    const int iModifier =
        oOffer.m_iTeam == DYN_team_LOOSER_TEAM ? fn_iGetEndOfSeasonUrgency(RegFire0(fn_poEvent_GetCurrentDate())) : 0;
    oOffer.m_fn_vComputeWishes(iModifier);
    GM2_SContractWishes oWishes;
    oWishes.m_iContractLength = oOffer.m_iContractLengthWish;
    oWishes.m_iTeamInterest =
        oOffer.m_fn_iGetTeamInterest(GM2_fnTransferGetInt(DYN_team_gene_i_transfer_level, _iTeam));
    oWishes.m_fSalary = oOffer.m_fSalaryWish;
    oWishes.m_iSprinter = oOffer.m_iSprinter;
    oWishes.m_iRelegationClause = oOffer.m_iRelegationClause;
    if (oOffer.m_iTeam > 0 && oOffer.m_iTeam != DYN_team_LOOSER_TEAM && oOffer.m_iTeam != DYN_team_YOUNG_FREE_RIDERS &&
        oOffer.m_iTeam != _iTeam)
        oWishes.m_fBuyPrice = oOffer.m_fBuyPrice;
    return oWishes;
}
