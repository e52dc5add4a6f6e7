// The team manager's money and team states: the weekly forecast of the player's next-season
// budget from his sponsor's confidence, the transport charge of a team for a race and its
// payment before the race, and the ranks and states of the teams.
#include "manager/team/GameProcess_TeamManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/timer/SystemTime.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "rules/ServiceSupport.h"
#include "manager/team/TeamManagerRows.h"

using namespace GM2_TeamManager;

namespace {

// The forecast starts on 26 July.
constexpr int g_iForecastMonth = 7;
constexpr int g_iForecastDay = 26;
// The forecast's monthly figure never passes this; the season figure is twelve of them plus
// a fifth.
constexpr float g_fForecastCap = 625000.0f;
constexpr float g_fMonthsPerSeason = 12.0f;
constexpr float g_fSeasonMargin = 1.2f;

// How the sponsor's confidence changes next season's budget: below each bound, the rate runs
// from the first rate at the first confidence to the second at the second (clamped).
struct SForecastRate
{
    float m_fBelow;
    float m_fFrom;
    float m_fTo;
    float m_fRateFrom;
    float m_fRateTo;
};
constexpr SForecastRate g_aoForecastRates[] = {
    {45.0f, 30.0f, 45.0f, -0.2f, -0.1f},
    {60.0f, 45.0f, 60.0f, -0.1f, 0.0f},
    {70.0f, 60.0f, 70.0f, 0.0f, 0.0f},
    {80.0f, 70.0f, 80.0f, 0.0f, 0.04f},
    {90.0f, 80.0f, 90.0f, 0.04f, 0.08f},
    {100.0f, 90.0f, 100.0f, 0.08f, 0.15f},
};
// From a confidence of 100 on.
constexpr SForecastRate g_oTopForecastRate = {0.0f, 100.0f, 120.0f, 0.15f, 0.25f};

float fnForecastRate(float _fConfidence)
{
    const SForecastRate* poRate = &g_oTopForecastRate;
    for (const SForecastRate& roRate : g_aoForecastRates)
        if (_fConfidence < roRate.m_fBelow)
        {
            poRate = &roRate;
            break;
        }
    return Math_fnInterpolate(Math_fnGetRatio(_fConfidence, poRate->m_fFrom, poRate->m_fTo), poRate->m_fRateFrom,
                              poRate->m_fRateTo);
}

// The team states a computer team may be drawn into: 3 % a call each way.
constexpr int g_iTeamStateNormal = 1;
constexpr int g_iTeamStateLow = 2;
constexpr int g_iTeamStateHigh = 3;
constexpr float g_fTeamStateChance = 3.0f;

} // namespace

void GM2_CGameProcess_TeamManager::m_fn_vOnWeekTurn(const SystemTime& _roNewDate)
{
    const int iDate = _roNewDate.m_fn_iGetTime();
    // The new date's own year: on the first day of a year the game's current year is still
    // the one that ends.
    const int iStart = RegFire3(fn_poEvent_MakeDate(), g_iForecastDay, g_iForecastMonth, _roNewDate.m_fn_iGetYear());
    if (RegFire1(fn_poEvent_IsAfterSeasonEnd(), iDate) != 0 || iDate < iStart)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    const int iTeam = fnGetPlayerTeam(poDatabase);
    if (iTeam <= 0)
        return;
    const float fConfidence = DBS_CAccessor(poDatabase, DYN_manager_gene_f_sponsor_confidence).fGet(EROW_Index, g_iPlayerRow);
    const float fBudget = DBS_CAccessor(poDatabase, DYN_team_finan_f_sponsor_budget).fGet(EROW_Key, iTeam);
    float fForecast = fBudget + fBudget * fnForecastRate(fConfidence);
    if (fForecast > g_fForecastCap)
        fForecast = g_fForecastCap;
    DBS_CAccessor(poDatabase, DYN_team_finan_f_budget_forecast_next_season).fSet(EROW_Key, iTeam, fForecast);
    DBS_CAccessor(poDatabase, DYN_team_finan_f_forecast_next_season)
        .fSet(EROW_Key, iTeam, fForecast * g_fMonthsPerSeason * g_fSeasonMargin);
}

int GM2_CGameProcess_TeamManager::m_fn_iGetTransportCharges(int _iTeamID, int _iRaceID)
{
    VZ_ASSERT(_iTeamID > 0, Basic_fnFormat("Invalid Team ID : %d", _iTeamID));
    VZ_ASSERT(_iRaceID > 0, Basic_fnFormat("Invalid Race ID : %d", _iRaceID));
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return 0;
    // A team or race that names no row travels for nothing.
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, DYN_team_IDteam).IsKey(_iTeamID) &&
                      DBS_CAccessor(poDatabase, STA_race_IDrace).IsKey(_iRaceID),
                  Basic_fnFormat("GetTransportCharges: team %d or race %d names no row", _iTeamID, _iRaceID)))
        return 0;
    const int iTeamCountry = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry).iGet(EROW_Key, _iTeamID);
    const int iRaceCountry = DBS_CAccessor(poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, _iRaceID);
    const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRaceID);

    DBS_CAccessor oTeamCountry(poDatabase, STA_transport_charges_fkIDcountry_team);
    DBS_CAccessor oRaceCountry(poDatabase, STA_transport_charges_fkIDcountry_race);
    DBS_CAccessor oClass(poDatabase, STA_transport_charges_fkIDUCI_class);
    DBS_CAccessor oCharge(poDatabase, STA_transport_charges_finan_i_charge);
    int iNumCosts = 0;
    int iCharge = 0;
    const int iNumRows = oCharge.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        if (oTeamCountry.iGet(EROW_Index, i) != iTeamCountry || oRaceCountry.iGet(EROW_Index, i) != iRaceCountry ||
            oClass.iGet(EROW_Index, i) != iClass)
            continue;
        if (iNumCosts == 0)
            iCharge = oCharge.iGet(EROW_Index, i);
        ++iNumCosts;
    }
    VZ_WARNING(iNumCosts <= 1, Basic_fnFormat("Warning ! Two costs for Race ID %d with Team ID %d", _iRaceID, _iTeamID));
    VZ_WARNING(iNumCosts != 0, Basic_fnFormat("Warning ! No costs for Race ID %d with Team ID %d", _iRaceID, _iTeamID));
    return iCharge;
}

void GM2_CGameProcess_TeamManager::m_fn_vOnPreRace(int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    DBS_CAccessor oKeys(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oRace(poDatabase, DYN_team_fkIDrace);
    const int iNumTeams = oKeys.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        if (oRace.iGet(EROW_Index, i) != _iRace)
            continue;
        // The charge of a stage, times the race's stages.
        const int iCost = m_fn_iGetTransportCharges(oKeys.iGet(EROW_Index, i), _iRace) *
                          DBS_CAccessor(poDatabase, STA_race_gene_i_num_stages).iGet(EROW_Key, _iRace);
        DBS_CAccessor(poDatabase, DYN_team_finan_f_transport_month).fAdd(EROW_Index, i, -static_cast<float>(iCost));
        DBS_CAccessor(poDatabase, DYN_team_finan_f_transport_season).fAdd(EROW_Index, i, -static_cast<float>(iCost));
    }
}

void GM2_CGameProcess_TeamManager::m_fn_vComputeTeamUCIRanks()
{
    RegFire2(fn_poEvent_ComputeTeamRanksByDivision(), "score_i_UCI", "rank_i_UCI");
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    DBS_CAccessor oKeys(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oState(poDatabase, DYN_team_gene_i_team_state);
    const int iNumTeams = oKeys.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oKeys.iGet(EROW_Index, i);
        if (fnIsPseudoTeam(iTeam) || RegFire1(fn_poEvent_IsNationalTeam(), iTeam) != 0 ||
            RegFire1(fn_poEvent_IsHumanTeam(), iTeam) != 0)
            continue;
        const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 100.0f);
        const int iState = oState.iGet(EROW_Index, i);
        int iNewState = iState;
        if (iState == g_iTeamStateNormal)
        {
            if (fDraw < g_fTeamStateChance)
                iNewState = g_iTeamStateHigh;
            else if (fDraw < 2.0f * g_fTeamStateChance)
                iNewState = g_iTeamStateLow;
        }
        else if (fDraw < g_fTeamStateChance)
            iNewState = iState == g_iTeamStateLow ? g_iTeamStateHigh : g_iTeamStateLow;
        oState.iSet(EROW_Index, i, iNewState);
    }
}
