// The "Forme Race-Season" process: the form and season reserve of the games without training.
#include "manager/results/evolution/GameProcess_FormeRaceSeason.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>

namespace {

constexpr float g_fMaxForm = 100.0f;

// A stage's effort counts from 20 and fully at 100; the loss goes from the low to the high
// value (the span is kept as the single-precision difference the rule has always used).
constexpr float g_fEffortFloor = 20.0f;
constexpr float g_fEffortSpan = 80.0f;
constexpr float g_fLowLoss = 2.2f;
constexpr float g_fLossSpan = 1.9999998f;

// Recovery: a reserve of 40 or more recovers fully, an empty one at the base share; the form
// slows the recovery from 15 up to 100, where it keeps 30 %.
constexpr float g_fBaseRecovery = 0.2f;
constexpr float g_fFullReserve = 40.0f;
constexpr float g_fSlowFormFloor = 15.0f;
constexpr float g_fSlowFormSpan = 85.0f;
constexpr float g_fSlowdown = 0.7f;

// The form a single race or a classic starts at, and the form and season reserve a season
// starts (and every year restarts) at.
constexpr float g_fSingleRaceForm = 89.9f;
constexpr float g_fSeasonForm = 75.0f;
constexpr float g_fSeasonReserve = 50.0f;

constexpr int g_iSecondsPerDay = 24 * 60 * 60;

void fnResetForm(float _fForm, bool _bResetReserve)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to set the form in"))
        return;
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme).fSetAllRows(_fForm);
    if (_bResetReserve)
        DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_season_reserve).fSetAllRows(g_fSeasonReserve);
    GM2_fnSynchronize(poDatabase);
}

} // namespace

float GM2_fnFormAfterStage(float _fForm, float _fEffort)
{
    if (_fEffort <= 0.0f)
        return _fForm;
    const float fT = std::clamp((std::min(_fEffort, 100.0f) - g_fEffortFloor) / g_fEffortSpan, 0.0f, 1.0f);
    return std::clamp(_fForm - (g_fLowLoss + fT * g_fLossSpan), 0.0f, g_fMaxForm);
}

float GM2_fnFormAfterDays(float _fForm, float _fReserve, int _iDays)
{
    const float fK = g_fBaseRecovery + (1.0f - g_fBaseRecovery) * std::clamp(_fReserve / g_fFullReserve, 0.0f, 1.0f);
    const float fQ = std::clamp((_fForm - g_fSlowFormFloor) / g_fSlowFormSpan, 0.0f, 1.0f);
    return std::clamp(_fForm + (1.0f - g_fSlowdown * fQ) * fK * static_cast<float>(_iDays), 0.0f, g_fMaxForm);
}

GM2_CGameProcess_FormeRaceSeason::GM2_CGameProcess_FormeRaceSeason()
{
    m_fn_vSetName("Forme Race-Season");
    GM2_BIND_HANDLER(m_oInitOrInterSeasonSlot, m_fn_vOnInitOrInterSeason);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnInitOrInterSeason()
{
    m_fn_vLogStart();
    fnResetForm(g_fSingleRaceForm, false);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnInit()
{
    m_fn_vLogStart();
    fnResetForm(g_fSeasonForm, true);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnEndStage(int _iStage)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (VZ_CHECK(poDatabase != nullptr, "no game database to wear the form in"))
    {
        const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
        const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, iRace);
        const float fWear = DBS_CAccessor(poDatabase, STA_UCI_class_gene_f_reserve_wear).fGet(EROW_Key, iClass);
        DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
        DBS_CAccessor oEffort(poDatabase, DYN_cyclist_fitness_f_effort_last_stage);
        DBS_CAccessor oForm(poDatabase, DYN_cyclist_fitness_f_forme);
        DBS_CAccessor oReserve(poDatabase, DYN_cyclist_fitness_f_season_reserve);
        const int iNumCyclists = oKeys.GetNumRows();
        for (int i = 0; i < iNumCyclists; ++i)
        {
            const float fEffort = oEffort.fGet(EROW_Index, i);
            if (fEffort <= 0.0f)
                continue;
            const float fForm = RegFire1(GetForme(), oKeys.iGet(EROW_Index, i));
            oForm.fSet(EROW_Index, i, GM2_fnFormAfterStage(fForm, fEffort));
            oReserve.fAdd(EROW_Index, i, -fWear);
        }
    }
    m_fn_vLogEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (VZ_CHECK(poDatabase != nullptr, "no game database to restore the form in"))
    {
        // A date turned back gives no days of rest rather than a year of them.
        const int iDays =
            std::max(0, (_roNewDate.m_fn_iGetTime() - RegFire0(fn_poEvent_GetCurrentDate())) / g_iSecondsPerDay);
        DBS_CAccessor oForm(poDatabase, DYN_cyclist_fitness_f_forme);
        DBS_CAccessor oReserve(poDatabase, DYN_cyclist_fitness_f_season_reserve);
        const int iNumCyclists = oForm.GetNumRows();
        for (int i = 0; i < iNumCyclists; ++i)
            oForm.fSet(EROW_Index, i, GM2_fnFormAfterDays(oForm.fGet(EROW_Index, i), oReserve.fGet(EROW_Index, i), iDays));
    }
    m_fn_vLogEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStart();
    fnResetForm(g_fSeasonForm, true);
    m_fn_vLogEnd();
}
