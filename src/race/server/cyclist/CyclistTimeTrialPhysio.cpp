// The time-trial bodies.
#include "race/server/cyclist/CyclistTimeTrialPhysio.h"

#include "core/basic/Format.h"
#include "core/tools/MathTool.h"

namespace {

constexpr float PHYSIO_MIN_HEART_RATE = 110.0f;
constexpr float PHYSIO_MAX_HEART_RATE = 200.0f;
constexpr float PHYSIO_NO_LIMIT = 3.4028235e38f;

} // namespace

// Until the time trial sets its own.
float CyclistTimeTrialPhysio::s_fThreshold = 70.0f;
float CyclistTimeTrialPhysio::s_fConsumption = 0.006f;
float CyclistTimeTrialPhysio::s_fEndOfRaceFrom = 75.0f;
float CyclistTimeTrialPhysio::s_fEndOfRaceTo = 100.0f;

// --- Individual time trial ---------------------------------------------------------------

void CyclistTimeTrialPhysio::s_fn_vSetReserveTuning(float _fThreshold, float _fConsumption)
{
    // Static, so a change reaches every individual time-triallist at its next update, even those
    // already initialised.
    s_fThreshold = _fThreshold;
    s_fConsumption = _fConsumption;
}

void CyclistTimeTrialPhysio::s_fn_vSetEndOfRaceRange(float _fFrom, float _fTo)
{
    s_fEndOfRaceFrom = _fFrom;
    s_fEndOfRaceTo = _fTo;
}

void CyclistTimeTrialPhysio::m_fn_vInit(float, float _fResistance, float, float, float, float)
{
    // Starts full: a resistance of 80 gives 500 + 40 = 540. Calling this again refills the
    // reserve.
    m_fGreen = m_fGreenMax = 500.0f + 0.5f * _fResistance;
    m_fHeartRate = PHYSIO_MIN_HEART_RATE;
}

void CyclistTimeTrialPhysio::m_fn_vUpdate(float _fEffort, float _fDt, int, int, int, float, float, float, float, float)
{
    if (_fEffort < 0.0f)
        _fEffort = 0.0f;
    // An effort of 50 aims at 147.5, 100 at 185 and 120 at 200. The sum relies on each ratio
    // staying within 0..1, so that the second term adds nothing below 100.
    const float fTarget = Math_fnInterpolate(Math_fnGetRatio(_fEffort, 0.0f, 100.0f), PHYSIO_MIN_HEART_RATE, 185.0f) +
                          Math_fnInterpolate(Math_fnGetRatio(_fEffort, 100.0f, 120.0f), 0.0f, 15.0f);
    // A weighted mean of the old rate and the target, which cannot overshoot however long the
    // step: from 110 towards 185, a step of 1 gives 295 / 2 = 147.5.
    m_fHeartRate = (m_fHeartRate + _fDt * fTarget) / (1.0f + _fDt);
    Math_fnClamp(m_fHeartRate, PHYSIO_MIN_HEART_RATE, PHYSIO_MAX_HEART_RATE);

    // Above 100 every point of effort costs five.
    float fEffort = _fEffort > 100.0f ? 100.0f + 5.0f * (_fEffort - 100.0f) : _fEffort;
    // The reserve pays for the weighted effort while the heart rate followed the plain one: 110 is
    // charged as 150.
    CyclistPhysio_fnReserveStep(m_fGreen, {s_fThreshold, m_fGreenMax, s_fConsumption, 0.0f, 1.0f}, fEffort, _fDt);

    m_oLog.m_fn_vAdvance(_fDt);
    // A loop, since one step may span several log intervals; lines written in the same step show
    // the same reserve, as it stands after the step.
    while (m_oLog.m_fn_bLineDue())
        m_oLog.m_fn_vWrite(Basic_fnFormat("%f\t%f\t%f\t%f\n", static_cast<double>(m_fn_fGetGreenEnergyPercent()), 0.0, 0.0, 0.0));
}

bool CyclistTimeTrialPhysio::m_fn_bGetState(int _iKind)
{
    // There is no blue reserve here to run out, so this kind, which reports on blue for a team
    // rider, holds at all times.
    if (_iKind == 3)
        return true;
    if (_iKind == 4)
        return m_fGreen > 0.0f;
    return false;
}

float CyclistTimeTrialPhysio::m_fn_fGetValue(int _iKind) const
{
    switch (_iKind)
    {
    case 0:
        return PHYSIO_NO_LIMIT;
    case 1:
        return 50.0f;
    case 2:
        return 80.0f;
    case 3:
        return m_fHeartRate;
    case 5:
        return 100.0f - m_fn_fGetGreenEnergyPercent();
    case 6:
        // Stays at the lower end until 90 % of the green reserve is used; with the initial range,
        // 95 % used gives 87.5.
        return Math_fnInterpolate(Math_fnGetRatio(m_fn_fGetValue(5), 90.0f, 100.0f), s_fEndOfRaceFrom, s_fEndOfRaceTo);
    case 7:
        return 0.4f;
    default:
        return 0.0f;
    }
}

float CyclistTimeTrialPhysio::m_fn_fGetGreenEnergyPercent() const
{
    return CyclistPhysio_fnPercent(m_fGreen, m_fGreenMax);
}

void CyclistTimeTrialPhysio::m_fn_vOpenLog(const char* _szPath, float _fInterval)
{
    m_oLog.m_fn_vOpen(_szPath, _fInterval, false);
}

void CyclistTimeTrialPhysio::m_fn_vSetEnergy(float _fValue, int _iKind)
{
    // The value is a percentage of the maximum, so this must follow m_fn_vInit, which sets the
    // maximum and refills the reserve. It is not clamped; other kinds are ignored.
    if (_iKind == ePhysioEnergy_Green)
        m_fGreen = m_fGreenMax * _fValue / 100.0f;
}

// --- Team time trial ---------------------------------------------------------------------

void CyclistTeamTimeTrialPhysio::m_fn_vInit(float _fEndurance, float _fResistance, float, float, float, float)
{
    // Here endurance sizes the green reserve and resistance the blue one: 60 in both gives 2400
    // and 6000.
    m_fGreen = m_fGreenMax = 1500.0f + 15.0f * _fEndurance;
    m_fBlue = m_fBlueMax = 4500.0f + 25.0f * _fResistance;
    m_fBlueThreshold = 65.0f;
    m_fHeartRate = PHYSIO_MIN_HEART_RATE;
}

void CyclistTeamTimeTrialPhysio::m_fn_vUpdate(float _fEffort, float _fDt, int, int _bPlayer, int, float, float,
                                              float _fChargeFactor, float, float)
{
    if (_fEffort < 0.0f)
        _fEffort = 0.0f;
    const float fTarget = Math_fnInterpolate(Math_fnGetRatio(_fEffort, 0.0f, 150.0f), PHYSIO_MIN_HEART_RATE, PHYSIO_MAX_HEART_RATE);
    // Unlike the individual rider's formula, this is a weighted mean only for steps up to 1; a
    // step of 1 lands on the target.
    m_fHeartRate = (1.0f - _fDt) * m_fHeartRate + _fDt * fTarget;
    Math_fnClamp(m_fHeartRate, PHYSIO_MIN_HEART_RATE, PHYSIO_MAX_HEART_RATE);

    // An exhausted blue reserve makes the green one pay three times as much, five for a player.
    float fGreenRate = 1.0f;
    // The flag is the one left by the previous update, so the dearer rate starts one step after
    // blue is found exhausted.
    if (m_bBlueExhausted)
        fGreenRate = _bPlayer ? 5.0f : 3.0f;
    float fEffort = _fEffort;
    CyclistPhysio_fnReserveStep(m_fBlue, {m_fBlueThreshold, m_fBlueMax, 1.0f, 0.3f, 1.0f}, fEffort, _fDt);
    // With a charge factor of 1 the consumption is 0.02, rising to 0.06 or, for a player, 0.1 once
    // blue is exhausted.
    CyclistPhysio_fnReserveStep(m_fGreen, {0.0f, m_fGreenMax, 0.02f * _fChargeFactor * fGreenRate, 0.0f, 1.0f}, fEffort, _fDt);

    // Judged after both reserves have moved, so the states and values asked for between updates
    // match the latest energy.
    CyclistPhysio_fnUpdateExhaustion(m_bBlueExhausted, m_fn_fGetBlueEnergyPercent());
    CyclistPhysio_fnUpdateExhaustion(m_bGreenExhausted, m_fn_fGetGreenEnergyPercent());

    m_oLog.m_fn_vAdvance(_fDt);
    while (m_oLog.m_fn_bLineDue())
        m_oLog.m_fn_vWrite(Basic_fnFormat("%f\t%f\t%f\n", static_cast<double>(m_fn_fGetGreenEnergyPercent()),
                                          static_cast<double>(m_fn_fGetBlueEnergyPercent()), 0.0));
}

bool CyclistTeamTimeTrialPhysio::m_fn_bGetState(int _iKind)
{
    if (_iKind == 3)
        return !m_bBlueExhausted;
    if (_iKind == 4)
        return !m_bGreenExhausted;
    return false;
}

float CyclistTeamTimeTrialPhysio::m_fn_fGetValue(int _iKind) const
{
    switch (_iKind)
    {
    case 0:
        // No limit while blue lasts, nothing at all once it is exhausted.
        return m_bBlueExhausted ? 0.0f : m_fUnlimited;
    case 3:
        return m_fHeartRate;
    case 5:
    case 6:
        // Both kinds give the share of green used, 75 when a quarter is left; the individual
        // race's end-of-race range plays no part.
        return 100.0f * (1.0f - Math_fnGetRatio(m_fGreen, 0.0f, m_fGreenMax));
    case 7:
        return m_bGreenExhausted ? 0.2f : 1.0f;
    default:
        return 0.0f;
    }
}

float CyclistTeamTimeTrialPhysio::m_fn_fGetGreenEnergyPercent() const
{
    return CyclistPhysio_fnPercent(m_fGreen, m_fGreenMax);
}

float CyclistTeamTimeTrialPhysio::m_fn_fGetBlueEnergyPercent() const
{
    return CyclistPhysio_fnPercent(m_fBlue, m_fBlueMax);
}

void CyclistTeamTimeTrialPhysio::m_fn_vOpenLog(const char* _szPath, float _fInterval)
{
    m_oLog.m_fn_vOpen(_szPath, _fInterval, false);
}

void CyclistTeamTimeTrialPhysio::m_fn_vSetEnergy(float _fValue, int _iKind)
{
    if (_iKind == ePhysioEnergy_Green)
        m_fGreen = m_fGreenMax * _fValue / 100.0f;
    else if (_iKind == ePhysioEnergy_Blue)
        m_fBlue = m_fBlueMax * _fValue / 100.0f;
}
