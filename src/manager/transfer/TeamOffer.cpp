// The team offer: its limits, its text and the tools the offer rules share.
#include "manager/transfer/TeamOffer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "gamedata/Schema.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferPlayer.h"

namespace {

// The maximum-rank table: the first row whose level bound is at least the team's transfer
// level applies; leader, protégé and luxe of the primary orientation, then of the others.
struct SMaxRankRow
{
    // The bound is inclusive: level 4 still uses the first row and level 5 moves to the second.
    int m_iLevelBound;
    // Indexed directly by affiliation status, so the columns must keep the enum's order. Équipier
    // and young have no column and must never reach these arrays.
    int m_aiPrimary[3];
    int m_aiOther[3];
};

// The bounds must stay in ascending order because the first match wins, and the INT_MAX row must
// stay last to catch every higher level. Limits loosen as the level number grows.
constexpr SMaxRankRow g_aoMaxRanks[] = {
    {4, {10, 50, 100}, {35, 70, 140}},     {8, {15, 55, 110}, {40, 75, 150}},
    {12, {20, 60, 120}, {45, 80, 160}},    {18, {25, 65, 130}, {50, 85, 170}},
    {20, {30, 70, 140}, {55, 90, 180}},    {22, {50, 120, 180}, {80, 140, 220}},
    {25, {80, 180, 250}, {150, 220, 300}}, {30, {130, 250, 320}, {220, 300, 400}},
    {35, {200, 320, 400}, {300, 400, 550}}, {INT_MAX, {300, 400, 500}, {400, 550, 700}},
};

// The salary-maximum tables: below level 21 and from 21 on, one row per budget id 2 to 6;
// five monthly salaries for the primary orientation then five for the other places, each
// five in the status order leader, protégé, luxe, équipier, young.
constexpr int g_iFirstDivisionLevel = 21;
// The id of the first row, subtracted from a budget id to get its index: 2 gives row 0 and 6 gives
// row 4.
constexpr int g_iFirstBudget = 2;
constexpr int g_iNumBudgets = 5;
constexpr int g_iFallbackBudget = 6;

// The status count sets both the width of a row and where its second half starts. A new status
// would shift the places outside the primary orientation, so every row would have to be refilled
// with it.
constexpr float g_aafMaxSalaries[2][g_iNumBudgets][2 * eAffiliationStatus_Count] = {
    {
        {120000, 70000, 15000, 5000, 10000, 100000, 50000, 10000, 3500, 10000},
        {100000, 60000, 10000, 4000, 8000, 80000, 40000, 8500, 3000, 7000},
        // The leader of the other places is 65500 here, not 65000.
        {80000, 50000, 5000, 3000, 7000, 65500, 30000, 5000, 2500, 5000},
        {65000, 35000, 4000, 2000, 5000, 50000, 25000, 3000, 2000, 3000},
        {50000, 20000, 3000, 1500, 3000, 30000, 20000, 3000, 1500, 1500},
    },
    {
        {40000, 25000, 10000, 3500, 8000, 30000, 15000, 8500, 3000, 5000},
        {35000, 20000, 8500, 3000, 6000, 25000, 12500, 7000, 2500, 4000},
        {30000, 15000, 5000, 2500, 5000, 20000, 10000, 5000, 2000, 3000},
        {20000, 10000, 3000, 2000, 3000, 15000, 7500, 3000, 1500, 2000},
        {10000, 5000, 3000, 1500, 1500, 10000, 5000, 2000, 1000, 1000},
    },
};

// The rank columns of the rider types the market ranks.
struct SRankColumn
{
    int m_iRiderType;
    int m_iColumn;
};
// A rider type absent from this table is reported and ranked by the type 1 column, so a newly
// ranked type needs its entry here.
constexpr SRankColumn g_aoRankColumns[] = {
    {1, DYN_cyclist_gene_i_rank_type_1},
    {4, DYN_cyclist_gene_i_rank_type_4},
    {5, DYN_cyclist_gene_i_rank_type_5},
    {6, DYN_cyclist_gene_i_rank_type_6},
};

// An amount as the log prints it: cut to an integer, an unlimited amount as the largest one.
int fnAmountToInt(float _fAmount)
{
    // Converting a float outside the int range is undefined in C++, hence the tests before the
    // cast. The upper one includes 2147483648, one more than INT_MAX; the lower one is strict
    // because -2147483648 itself fits.
    if (_fAmount >= 2147483648.0f)
        return INT_MAX;
    if (_fAmount < -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(_fAmount);
}

} // namespace

// Loads the place and the team's figures. The status, index and level must be stored before the
// limits are computed, since m_fn_vComputeLimits reads them from the members.
void CTeamOffer::m_fn_vInit(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iStatusId, bool _bHumanFlag)
{
    m_iTeam = _iTeam;
    m_iRiderType = _iRiderType;
    m_iAffiliationIndex = _iAffiliationIndex;
    m_iStatusId = _iStatusId;
    m_iTeamLevel = GM2_fnTransferGetInt(DYN_team_gene_i_transfer_level, _iTeam);
    m_iCountry = GM2_fnTransferGetInt(DYN_team_fkIDcountry, _iTeam);
    m_fTransferMoney = GM2_fnTransferGetFloat(DYN_team_finan_f_to_buy_cyclists, _iTeam);
    // Cleared so that an offer set up again starts from the team's own level.
    m_iRequestModifier = 0;
    // A player's team escapes the limits only when the caller asks for it; with the flag false it
    // is treated like any other.
    if (_bHumanFlag && GM2_fnTransferIsHumanTeam(_iTeam))
    {
        m_fMaxSalary = GM2_TRANSFER_NO_AMOUNT_LIMIT;
        m_iMaxRank = GM2_TRANSFER_NO_RANK_LIMIT;
        return;
    }
    m_fn_vComputeLimits(m_iTeamLevel);
}

// Only the maximum rank follows the level passed in; the salary always uses the team's real level.
// For a primary leader place at level 20, passing 25 moves the rank limit from 30 to 80 and leaves
// the salary unchanged.
void CTeamOffer::m_fn_vComputeLimits(int _iRankLevel)
{
    // The tables are indexed by affiliation status, not by the database's status id, so the id is
    // converted first.
    const int iStatus = m_fn_eGetAffiliationStatus(m_iStatusId);
    m_iMaxRank = m_fn_iGetMaxRank(_iRankLevel, m_iAffiliationIndex, iStatus);
    m_fMaxSalary = m_fn_fGetMaxSalary(GM2_fnTransferGetInt(DYN_team_fkIDsalary_scale, m_iTeam), m_iTeamLevel,
                                      m_iAffiliationIndex, iStatus);
}

// The modifier is counted from the team's stored level, so a second call replaces the first
// instead of adding to it.
void CTeamOffer::SetRequestModifier(int _iModifier)
{
    m_iRequestModifier = _iModifier;
    // Keeps the unlimited places of a player's team unlimited. Équipier and young places also stop
    // here, having no rank limit; they lose nothing, as the salary does not depend on the
    // modifier.
    if (m_iMaxRank == GM2_TRANSFER_NO_RANK_LIMIT || m_fMaxSalary == GM2_TRANSFER_NO_AMOUNT_LIMIT)
        return;
    m_fn_vComputeLimits(m_iTeamLevel + _iModifier);
}

// The base versions do nothing, so a derived offer overrides only the steps it needs.
void CTeamOffer::m_fn_vConsider(CCyclistOffer*) {}
void CTeamOffer::m_fn_vBegin() {}
void CTeamOffer::m_fn_vSolve() {}

// Describes the place for the log. A place with a rider type shows the team's amounts of money;
// one with type 0 has no type to name and shows the budget's name instead.
std::string CTeamOffer::m_fn_szGetText() const
{
    const std::string strTeam = GM2_fnTransferGetText(DYN_team_gene_sz_name_3, m_iTeam);
    const std::string strStatus = GM2_fnTransferGetText(STA_cyclist_statut_gene_sz_name, m_iStatusId);
    const char* szIndex = GM2_fnGetAffiliationIndexName(m_iAffiliationIndex);
    if (m_iRiderType != 0)
        return Basic_fnFormatStd(
            "OFFRE de %s : %s %s %s (salaire max: %d, rank max %d) (total:%d dont transferts:%d, BMSC max:%d "
            "-utilisee XXX-)",
            strTeam.c_str(), szIndex, GM2_fnTransferGetText(STA_type_cyclist_gene_sz_name, m_iRiderType).c_str(),
            strStatus.c_str(), fnAmountToInt(m_fMaxSalary), m_iMaxRank,
            fnAmountToInt(GM2_fnTransferGetFloat(DYN_team_finan_f_budget, m_iTeam)),
            fnAmountToInt(GM2_fnTransferGetFloat(DYN_team_finan_f_to_buy_cyclists, m_iTeam)),
            fnAmountToInt(GM2_fnTransferGetFloat(DYN_team_finan_f_salary_mass, m_iTeam)));
    const int iBudget = GM2_fnTransferGetInt(DYN_team_fkIDsalary_scale, m_iTeam);
    return Basic_fnFormatStd("OFFRE de %s : %s %s (salaire max: %d, rank max %d) (budget %s)", strTeam.c_str(), szIndex,
                             strStatus.c_str(), fnAmountToInt(m_fMaxSalary), m_iMaxRank,
                             GM2_fnTransferGetText(STA_salary_scale_gene_sz_name, iBudget).c_str());
}

// Creates the list row with nobody signed. A result of 0 means the add failed and was reported,
// and the caller must then write no offers.
int CTeamOffer::m_fn_iAddSearchListRow(int _iActivationDate, int _iRenewal) const
{
    const int iList = DBS_CAccessor(GM2_fnTransferDatabase(), DYN_search_list).AddRow(EROW_Key, 0);
    // The message is split after \xe9 because a hexadecimal escape takes every hex digit that
    // follows: joined up, the "e" of "er" would become part of the escape.
    if (!VZ_CHECK(iList > 0, "impossible de cr\xe9" "er une liste de recherche"))
        return 0;
    GM2_fnTransferSetInt(DYN_search_list_fkIDteam, iList, m_iTeam);
    GM2_fnTransferSetInt(DYN_search_list_fkIDstatut, iList, m_iStatusId);
    GM2_fnTransferSetInt(DYN_search_list_gene_i_rider_type, iList, m_iRiderType);
    GM2_fnTransferSetInt(DYN_search_list_gene_i_affiliation, iList, m_iAffiliationIndex);
    GM2_fnTransferSetInt(DYN_search_list_gene_i_activation_date, iList, _iActivationDate);
    GM2_fnTransferSetInt(DYN_search_list_fkIDcyclist_signed, iList, 0);
    // Nobody has signed through the list yet.
    GM2_fnTransferSetInt(DYN_search_list_gene_i_signature_date, iList, GM2_TRANSFER_NO_DATE);
    GM2_fnTransferSetInt(DYN_search_list_gene_i_renewal, iList, _iRenewal);
    return iList;
}

void CTeamOffer::m_fn_vLog() const
{
    GM2_fnTransferLog("%s", m_fn_szGetText().c_str());
}

// A rider with no price passes even if the team's transfer money is negative; otherwise a price
// equal to the money still passes.
bool CTeamOffer::m_fn_bCanAfford(const CCyclistOffer& _roCyclistOffer) const
{
    return _roCyclistOffer.m_fBuyPrice == 0.0f || _roCyclistOffer.m_fBuyPrice <= m_fTransferMoney;
}

// A wish equal to the maximum salary is accepted. Rank and status are tested apart so that they
// can also be checked without the salary.
bool CTeamOffer::m_fn_bTestCyclist(const CCyclistOffer& _roCyclistOffer) const
{
    if (_roCyclistOffer.m_fSalaryWish > m_fMaxSalary)
        return false;
    return m_fn_bTestRankAndStatus(_roCyclistOffer);
}

bool CTeamOffer::m_fn_bTestRankAndStatus(const CCyclistOffer& _roCyclistOffer) const
{
    // A lower rank is better, so only a number above the limit is refused; a rank equal to it
    // passes.
    if (m_fn_iGetRiderRank(_roCyclistOffer.m_iCyclist, m_iRiderType) > m_iMaxRank)
        return false;
    // The rider judges the team by its real level, not by one shifted with SetRequestModifier. The
    // answer is a status id, and 0 means he refuses the team.
    const int iDemanded = _roCyclistOffer.m_fn_iGetTeamInterest(m_iTeamLevel);
    // A gap of 0 or more means the place is at least as good as the demand: a leader place
    // satisfies a luxe demand (2 - 0 = 2), while a luxe place fails a leader demand (0 - 2 = -2).
    return iDemanded != 0 && m_fn_iGetStatusGap(m_iStatusId, iDemanded) >= 0;
}

int CTeamOffer::m_fn_iGetMaxRank(int _iLevel, int _iAffiliationIndex, int _iStatus)
{
    const int iStatus = GM2_fnCheckAffiliationStatus(_iStatus);
    const int iIndex = GM2_fnCheckAffiliationIndex(_iAffiliationIndex);
    // These two statuses must return here, since the rank arrays below hold only three columns.
    if (iStatus == eAffiliationStatus_Equipier || iStatus == eAffiliationStatus_Jeune)
        return GM2_TRANSFER_NO_RANK_LIMIT;
    // Starts on the last row, though its INT_MAX bound means the loop always finds one. Level 19
    // stops at bound 20, giving 30 for a primary leader and 180 for a luxe place elsewhere.
    const SMaxRankRow* poRow = &g_aoMaxRanks[std::size(g_aoMaxRanks) - 1];
    for (const SMaxRankRow& roRow : g_aoMaxRanks)
        if (roRow.m_iLevelBound >= _iLevel)
        {
            poRow = &roRow;
            break;
        }
    return iIndex == eAffiliationIndex_Primary ? poRow->m_aiPrimary[iStatus] : poRow->m_aiOther[iStatus];
}

// Picks a table by level, a row by budget and a column by place. Budget 4 at level 10 for a leader
// outside the primary orientation reads the first table, row 2, column 5: 65500. At level 21 the
// same place gets 20000.
float CTeamOffer::m_fn_fGetMaxSalary(int _iBudget, int _iLevel, int _iAffiliationIndex, int _iStatus)
{
    const int iStatus = GM2_fnCheckAffiliationStatus(_iStatus);
    const int iIndex = GM2_fnCheckAffiliationIndex(_iAffiliationIndex);
    // The richest budget id, 1, pays as 2.
    int iRow = (_iBudget == 1 ? g_iFirstBudget : _iBudget) - g_iFirstBudget;
    // An id outside 1 to 6 is reported, then uses the row of budget 6, where no salary is higher
    // than in the other rows of its table.
    if (!VZ_CHECK(iRow >= 0 && iRow < g_iNumBudgets, "Le budget n'a pas \xe9t\xe9 trouv\xe9 dans le tableau"))
        iRow = g_iFallbackBudget - g_iFirstBudget;
    const float* pfRow = g_aafMaxSalaries[_iLevel >= g_iFirstDivisionLevel ? 1 : 0][iRow];
    // The second half of the row serves every index other than the primary one.
    return pfRow[(iIndex == eAffiliationIndex_Primary ? 0 : eAffiliationStatus_Count) + iStatus];
}

eAffiliationStatus CTeamOffer::m_fn_eGetAffiliationStatus(int _iStatusId)
{
    return GM2_fnGetAffiliationStatus(_iStatusId);
}

// Gives how far the offered status stands above the demanded one: 0 when they match, negative when
// the place falls short. Both arguments are status ids.
int CTeamOffer::m_fn_iGetStatusGap(int _iOfferedStatusId, int _iDemandedStatusId)
{
    // Must come before the young rule: a young place offered to a young demand would otherwise
    // give 4 - 4 - 1 = -1 and be refused.
    if (_iOfferedStatusId == _iDemandedStatusId)
        return 0;
    const int iOffered = m_fn_eGetAffiliationStatus(_iOfferedStatusId);
    const int iDemanded = m_fn_eGetAffiliationStatus(_iDemandedStatusId);
    // A young rider's demand sits between luxe and équipier: an équipier place never meets it.
    if (_iDemandedStatusId == GM2_STATUS_YOUNG)
        return _iOfferedStatusId == GM2_STATUS_EQUIPIER ? -1 : iDemanded - iOffered - 1;
    // A lower status value is the better one, so demanded minus offered is positive for a generous
    // place: protégé (1) offered for équipier (3) gives 2.
    return iDemanded - iOffered;
}

int CTeamOffer::m_fn_iGetRankColumn(int _iRiderType)
{
    for (const SRankColumn& roColumn : g_aoRankColumns)
        if (roColumn.m_iRiderType == _iRiderType)
            return roColumn.m_iColumn;
    // Reached only when no entry matched. After the report the type 1 column is returned, so
    // callers always get a column they can read.
    VZ_REPORT("0", "Il n'y a pas de colonne tri\xe9 correspondant au type_rider");
    return DYN_cyclist_gene_i_rank_type_1;
}

int CTeamOffer::m_fn_iGetRiderRank(int _iCyclist, int _iRiderType)
{
    return GM2_fnTransferGetInt(m_fn_iGetRankColumn(_iRiderType), _iCyclist);
}
