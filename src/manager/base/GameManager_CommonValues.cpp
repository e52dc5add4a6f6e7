// A rider's value and salary: the band tables of his rating, his fame, his contract, and the
// salary from his team's salary scale (which the manager answers).
#include "manager/base/GameManager_CommonValues.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/timer/SystemTime.h"
#include "core/tools/MathTool.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace {

// Money is counted in steps of 250.
constexpr float g_fMoneyStep = 250.0f;

// A band of the rating: its share of the amount grows from nothing at the low end to the
// whole amount at the high end.
struct SRatingBand
{
    float m_fLow;
    float m_fHigh;
    float m_fAmount;
};

// The base salary: 1500 plus the bands. None from 79 to 80: the salary stays flat there.
constexpr float g_fBaseSalary = 1500.0f;
// Bands add up, so a rating past a band's high end keeps that band's whole amount. From 100 up the
// bands give 118500, which makes the highest base salary 120000. Two bands that overlapped would
// both pay for the same stretch of rating.
constexpr SRatingBand g_aoSalaryBands[] = {
    {60.0f, 62.0f, 1000.0f}, {62.0f, 64.0f, 1500.0f},  {64.0f, 66.0f, 3000.0f},  {66.0f, 68.0f, 3000.0f},
    {68.0f, 70.0f, 5000.0f}, {70.0f, 72.0f, 10000.0f}, {72.0f, 74.0f, 10000.0f}, {74.0f, 75.0f, 5000.0f},
    {75.0f, 76.0f, 10000.0f}, {76.0f, 77.0f, 30000.0f}, {77.0f, 78.0f, 20000.0f}, {78.0f, 79.0f, 10000.0f},
    {80.0f, 100.0f, 10000.0f},
};
// The salary: the base, plus this much per fame point, and never below the minimum.
constexpr float g_fSalaryPerFamePoint = 15.0f;
constexpr float g_fMinimumSalary = 2000.0f;

// The salary band: the first whose rating bound the rating is below, else the last.
struct SSalaryBand
{
    float m_fBelowRating;
    float m_fBand;
};
// Bounds must stay in ascending order, since the lookup stops at the first one above the rating. A
// bound is exclusive: a rating of 66 is not below 66 and falls to the next row, 125.
constexpr SSalaryBand g_aoSalaryBandByRating[] = {
    {63.0f, 75.0f}, {66.0f, 100.0f}, {69.0f, 125.0f}, {72.0f, 140.0f}, {75.0f, 150.0f}, {78.0f, 170.0f},
};
constexpr float g_fTopSalaryBand = 200.0f;

// The value of the characteristics: 5000 plus the bands.
constexpr float g_fBaseCaracValue = 5000.0f;
// Unlike the salary bands, these leave no gap from 60 to 80 and end there: from 80 up the sum
// stays at 350000 with the base.
constexpr SRatingBand g_aoValueBands[] = {
    {60.0f, 62.0f, 5000.0f},  {62.0f, 64.0f, 10000.0f}, {64.0f, 66.0f, 10000.0f}, {66.0f, 68.0f, 10000.0f},
    {68.0f, 70.0f, 25000.0f}, {70.0f, 72.0f, 15000.0f}, {72.0f, 74.0f, 20000.0f}, {74.0f, 75.0f, 25000.0f},
    {75.0f, 76.0f, 50000.0f}, {76.0f, 77.0f, 75000.0f}, {77.0f, 78.0f, 50000.0f}, {78.0f, 79.0f, 25000.0f},
    {79.0f, 80.0f, 25000.0f},
};
constexpr float g_fValuePerFamePoint = 20.0f;

// A contract that ends before this much time from today ends soon: the rider is worth nothing
// to a buyer.
constexpr int g_iContractEndsSoonMonths = 2;
constexpr int g_iContractEndsSoonDays = 3;

// The negotiation state of a concluded negotiation.
constexpr int g_iConcludedNegociation = 11;

// The salary scale: the total characteristic each of its 22 salaries stands for.
constexpr float g_afSalaryScaleTotal[] = {
    300.0f, 310.0f, 320.0f, 330.0f, 335.0f, 340.0f, 345.0f, 350.0f, 355.0f, 360.0f, 365.0f,
    370.0f, 375.0f, 380.0f, 385.0f, 390.0f, 395.0f, 400.0f, 405.0f, 410.0f, 415.0f, 420.0f,
};
constexpr int g_iNumSalaryScaleEntries = static_cast<int>(std::size(g_afSalaryScaleTotal));

// The parameter is a copy that Math_fnRoundTo changes in place, so the caller's own amount stays
// as it was.
float fnRoundMoney(float _fAmount)
{
    Math_fnRoundTo(_fAmount, g_fMoneyStep);
    return _fAmount;
}

// Adds to the base each band's amount times the share of the band the rating has covered. With the
// salary table and a rating of 63, the 60 to 62 band gives its full 1000, the 62 to 64 band half
// of 1500, and the later ones nothing: 1500 + 1000 + 750 = 3250.
float fnSumBands(float _fBase, std::span<const SRatingBand> _aoBands, float _fRating)
{
    float fSum = _fBase;
    for (const SRatingBand& roBand : _aoBands)
        fSum += roBand.m_fAmount * Math_fnGetRatio(_fRating, roBand.m_fLow, roBand.m_fHigh);
    return fSum;
}

// Fame is the rider's UCI score, read by his key. Salary and fame value both take it from here,
// each with its own factor per point.
float fnGetFame(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    return DBS_CAccessor(_poDatabase, DYN_cyclist_score_f_UCI).fGet(EROW_Key, _iCyclist);
}

// These two teams are rows that hold riders without a real team. A rider in one has no buy value,
// and they are the destinations m_fn_iChangeCyclistTeam expects.
bool fnIsPseudoTeam(int _iTeam)
{
    return _iTeam == DYN_team_LOOSER_TEAM || _iTeam == DYN_team_YOUNG_FREE_RIDERS;
}

} // namespace

float GM2_fnGetCyclistRating(int _iCyclist)
{
    auto fnCarac = [_iCyclist](GM2_ECarac _eCarac) { return RegFire2(GetCyclistCarac(), static_cast<int>(_eCarac), _iCyclist); };
    const float fBest = std::max({fnCarac(eCarac_Mountain), fnCarac(eCarac_Sprint), fnCarac(eCarac_Hill), fnCarac(eCarac_Cobble)});
    // The weights add up to 4, so a rider with the same figure everywhere is rated at that figure.
    // Example: a best of 78, endurance 74, resistance 72, recuperation 70 and time trial 66 give
    // (78 + 74 + 72 + 35 + 33) / 4 = 73.
    return (fBest + fnCarac(eCarac_Endurance) + fnCarac(eCarac_Resistance) + 0.5f * fnCarac(eCarac_Recuperation) +
            0.5f * fnCarac(eCarac_TimeTrial)) /
           4.0f;
}

GM2_CGameManager_CommonValues::GM2_CGameManager_CommonValues()
{
    using C = GM2_CGameManager_CommonValues;
    // Each slot is a member bound to this object, so the object must stay where it was built while
    // the signals can fire. A slot's signature has to match both its signal and its method.
    GM2_fnConnectAnswer(fn_poEvent_IsCyclistHaveAlreadyConcludedNegociation(), m_oConcludedNegociationSlot, this,
                        &C::m_fn_bIsCyclistHaveAlreadyConcludedNegociation);
    GM2_fnConnectAnswer(fn_poEvent_GetCyclistBaseSalary(), m_oBaseSalarySlot, this, &C::m_fn_fGetCyclistBaseSalary);
    GM2_fnConnectAnswer(fn_poEvent_GetCyclistSalary(), m_oSalarySlot, this, &C::m_fn_fGetCyclistSalary);
    GM2_fnConnectAnswer(fn_poEvent_GetCyclistSalaryBand(), m_oSalaryBandSlot, this, &C::m_fn_fGetCyclistSalaryBand);
    GM2_fnConnectAnswer(fn_poEvent_GetCyclistBuyValue(), m_oBuyValueSlot, this, &C::m_fn_fGetCyclistBuyValue);
    GM2_fnConnectAnswer(fn_poEvent_GetCyclistFameValue(), m_oFameValueSlot, this, &C::m_fn_fGetCyclistFameValue);
    GM2_fnConnectAnswer(fn_poEvent_GetCyclistCaracValue(), m_oCaracValueSlot, this, &C::m_fn_fGetCyclistCaracValue);
    GM2_fnConnectAnswer(fn_poEvent_GetCyclistValue(), m_oValueSlot, this, &C::m_fn_fGetCyclistValue);
    GM2_fnConnectAnswer(fn_poEvent_GetNumCyclistsOfLeaderType(), m_oNumCyclistsOfLeaderTypeSlot, this,
                        &C::m_fn_iGetNumCyclistsOfLeaderType);
    GM2_fnConnectAnswer(fn_poEvent_DeleteLinkedRows44(), m_oDeleteLinkedRowsSlot, this, &C::m_fn_iDeleteLinkedRows44);
    GM2_fnConnectAnswer(fn_poEvent_ChangeCyclistTeam(), m_oChangeCyclistTeamSlot, this, &C::m_fn_iChangeCyclistTeam);
}

int GM2_CGameManager_CommonValues::m_fn_bIsCyclistHaveAlreadyConcludedNegociation(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oState(poDatabase, DYN_negociation_fkIDstate_negociation);
    DBS_CAccessor oCyclist(poDatabase, DYN_negociation_fkIDcyclist);
    int iConcluded = 0;
    const int iNumRows = oState.GetNumRows();
    // Both accessors read columns of the same table, so index i names the same negotiation in
    // each. The whole table is scanned, without stopping at a match, so that a second concluded
    // negotiation is noticed.
    for (int i = 0; i < iNumRows; ++i)
        if (oState.iGet(EROW_Index, i) == g_iConcludedNegociation && oCyclist.iGet(EROW_Index, i) == _iCyclist)
            ++iConcluded;
    VZ_ASSERT(iConcluded <= 1,
              Basic_fnFormat("Cyclist %s has already more than 1 negocitation concluded",
                             DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_lastname).szGet(EROW_Key, _iCyclist)));
    return iConcluded == 1 ? 1 : 0;
}

float GM2_CGameManager_CommonValues::m_fn_fGetCyclistBaseSalary(int _iCyclist)
{
    return fnRoundMoney(fnSumBands(g_fBaseSalary, g_aoSalaryBands, GM2_fnGetCyclistRating(_iCyclist)));
}

float GM2_CGameManager_CommonValues::m_fn_fGetCyclistSalary(int _iCyclist)
{
    const float fSalary =
        m_fn_fGetCyclistBaseSalary(_iCyclist) + g_fSalaryPerFamePoint * fnGetFame(GM2_fnGetDatabase(), _iCyclist);
    // The minimum is applied before the rounding, which is harmless because 2000 is itself a
    // multiple of 250. A base of 1500 with 20 fame points gives 1800 and is raised to 2000; a base
    // of 3250 with 100 points gives 4750.
    return fnRoundMoney(std::max(fSalary, g_fMinimumSalary));
}

float GM2_CGameManager_CommonValues::m_fn_fGetCyclistSalaryBand(int _iCyclist)
{
    const float fRating = GM2_fnGetCyclistRating(_iCyclist);
    for (const SSalaryBand& roBand : g_aoSalaryBandByRating)
        if (fRating < roBand.m_fBelowRating)
            return roBand.m_fBand;
    return g_fTopSalaryBand;
}

float GM2_CGameManager_CommonValues::m_fn_fGetCyclistBuyValue(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // The team is tested first, so the contract of a rider in a pseudo team is never looked at.
    if (fnIsPseudoTeam(DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist)))
        return 0.0f;
    SystemTime oSoon;
    oSoon.m_fn_vSetTime(RegFire0(fn_poEvent_GetCurrentDate()));
    oSoon.m_fn_vAddMonths(g_iContractEndsSoonMonths);
    oSoon.m_fn_vAddDays(g_iContractEndsSoonDays);
    const int iContractEnd =
        DBS_CAccessor(poDatabase, DYN_cyclist_fkIDcontract_cyclist, DYN_contract_cyclist_gene_i_date_end).iGet(EROW_Key, _iCyclist);
    // The comparison is strict: a contract that ends exactly at the computed time still has value.
    // With today at 1 June the limit is 4 August, so an end on 3 August gives 0.
    if (iContractEnd < oSoon.m_fn_iGetTime())
        return 0.0f;
    // The value is asked for through the signal, not by a direct call, so the buy value follows
    // whatever answers it; here that is m_fn_fGetCyclistValue.
    return RegFire1(fn_poEvent_GetCyclistValue(), _iCyclist);
}

float GM2_CGameManager_CommonValues::m_fn_fGetCyclistFameValue(int _iCyclist)
{
    // Not rounded here: m_fn_fGetCyclistValue rounds once it has added the characteristics' value.
    return fnGetFame(GM2_fnGetDatabase(), _iCyclist) * g_fValuePerFamePoint;
}

float GM2_CGameManager_CommonValues::m_fn_fGetCyclistCaracValue(int _iCyclist)
{
    return fnRoundMoney(fnSumBands(g_fBaseCaracValue, g_aoValueBands, GM2_fnGetCyclistRating(_iCyclist)));
}

float GM2_CGameManager_CommonValues::m_fn_fGetCyclistValue(int _iCyclist)
{
    // A rating of 63 gives 15000 for the characteristics and 33 fame points give 660. The sum of
    // 15660 is rounded down to 15500.
    return fnRoundMoney(RegFire1(fn_poEvent_GetCyclistCaracValue(), _iCyclist) +
                        RegFire1(fn_poEvent_GetCyclistFameValue(), _iCyclist));
}

int GM2_CGameManager_CommonValues::m_fn_iGetNumCyclistsOfLeaderType(int _iTeam, int _iLeaderType)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oLeaderType(poDatabase, DYN_cyclist_fkIDtype_leader);
    const int iNumRows = oTeam.GetNumRows();
    // The scan ends at the first rider who matches both the team and the leader type, so the
    // answer is 1 or 0, however many match.
    for (int i = 0; i < iNumRows; ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam && oLeaderType.iGet(EROW_Index, i) == _iLeaderType)
            return 1;
    return 0;
}

int GM2_CGameManager_CommonValues::m_fn_iDeleteLinkedRows44(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to delete scouting rows from"))
        return 0;
    DBS_CAccessor oCyclist(poDatabase, DYN_scouting_fkIDcyclist);
    DBS_CAccessor oTable(poDatabase, DYN_scouting);
    const int iNumRows = oCyclist.GetNumRows();
    // The loop keeps the row count taken before it and goes upward, so it relies on DeleteRow
    // leaving the other rows at their index until DeleteNow.
    for (int i = 0; i < iNumRows; ++i)
        if (oCyclist.iGet(EROW_Index, i) == _iCyclist)
            oTable.DeleteRow(i, EROW_Index);
    oTable.DeleteNow();
    // Sent after DeleteNow, so that the deletions are part of what goes out.
    poDatabase->SendHostChanges();
    return 0;
}

int GM2_CGameManager_CommonValues::m_fn_iChangeCyclistTeam(int _iCyclist, int _iTeam, int _iContract)
{
    VZ_ASSERT(fnIsPseudoTeam(_iTeam), Basic_fnFormat("GM: Unvalid Team Id : %d", _iTeam));
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    const int iOldTeam = oTeam.iGet(EROW_Key, _iCyclist);
    // A rider who stays in his team keeps his trainer and carer; only a real move clears both
    // links to 0. The old team is read beforehand because the national team test needs it as well.
    if (_iTeam != iOldTeam)
    {
        DBS_CAccessor(poDatabase, DYN_cyclist_fkIDstaff_trainer).iSet(EROW_Key, _iCyclist, 0);
        DBS_CAccessor(poDatabase, DYN_cyclist_fkIDstaff_carer).iSet(EROW_Key, _iCyclist, 0);
        VZ_ASSERT(!RegFire1(fn_poEvent_IsNationalTeam(), iOldTeam) && !RegFire1(fn_poEvent_IsNationalTeam(), _iTeam),
                  "Transfert into national team?");
        oTeam.iSet(EROW_Key, _iCyclist, _iTeam);
    }
    DBS_CAccessor(poDatabase, DYN_cyclist_fkIDcontract_cyclist).iSet(EROW_Key, _iCyclist, _iContract);
    return 0;
}

// The manager answers it; it belongs with the salaries.
float GM2_CGameManager_Common::m_fn_fGetCyclistSalaryFromBMSC(int _iCyclist, int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // The accessor follows the team's link to its salary scale, so the list is read with the
    // team's key.
    DBS_CAccessor oSalaries(poDatabase, DYN_team_fkIDsalary_scale, STA_salary_scale_finan_lf_salaries);
    const int iNumSalaries = oSalaries.GetListSize(EROW_Key, _iTeam);
    if (!VZ_CHECK(iNumSalaries >= g_iNumSalaryScaleEntries,
                  Basic_fnFormat("the salary scale of team %d holds %d salaries, not %d", _iTeam, iNumSalaries,
                                 g_iNumSalaryScaleEntries)))
        return 0.0f;
    const float fTotal = DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, _iCyclist);
    // Written as a negated comparison so that a NaN total also ends here with the first salary.
    // Otherwise it would pass both limits, and the search below would run off the end of the
    // table.
    if (!(fTotal > g_afSalaryScaleTotal[0]))
        return oSalaries.fListGet(EROW_Key, _iTeam, 0);
    if (fTotal >= g_afSalaryScaleTotal[g_iNumSalaryScaleEntries - 1])
        return oSalaries.fListGet(EROW_Key, _iTeam, g_iNumSalaryScaleEntries - 1);
    int k = 0;
    // The two returns above leave a total between 300 and 420, so the search ends before k + 1
    // passes the last entry. The steps are uneven, 10 up to 330 and 5 after, hence a search and
    // not a division.
    while (!(fTotal < g_afSalaryScaleTotal[k + 1]))
        ++k;
    const float fLow = oSalaries.fListGet(EROW_Key, _iTeam, k);
    const float fHigh = oSalaries.fListGet(EROW_Key, _iTeam, k + 1);
    // Straight line between the two neighbouring salaries, with no rounding to 250. A total of 332
    // lies between 330 and 335, 0.4 of the way; salaries of 10000 and 12000 would give 10800.
    return fLow + (fTotal - g_afSalaryScaleTotal[k]) / (g_afSalaryScaleTotal[k + 1] - g_afSalaryScaleTotal[k]) * (fHigh - fLow);
}
