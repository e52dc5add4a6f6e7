// The stand-in of the "Forme Race-Season" process: handlers that log their start and end.
#include "manager/results/Process_FormeRaceSeason.h"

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
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnEndStage(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_FormeRaceSeason::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
