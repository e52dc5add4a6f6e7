// The road-race body: reserves, heart rate, eating, exhaustion, the collapse gauge and the
// sprint reserve.
#include "race/server/cyclist/CyclistNormalPhysio.h"

#include "core/basic/Format.h"
#include "core/tools/MathTool.h"
#include "race/common/AITypes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The target heart rate and the blended one both stay within these two bounds; an effort of 0 aims
// at the lower one, so a rider at rest never reads less than 110.
constexpr float PHYSIO_MIN_HEART_RATE = 110.0f;
constexpr float PHYSIO_MAX_HEART_RATE = 200.0f;
constexpr float PHYSIO_SPRINT_RESERVE = 150.0f;
constexpr float PHYSIO_COLLAPSE_DURATION = 25.0f;
// The gauge and its floor after a collapse.
constexpr float PHYSIO_GAUGE_RESTART = 50.0f;
// How far the gauge may fall back below its highest level.
constexpr float PHYSIO_GAUGE_FLOOR_STEP = 25.0f;

// A heart-rate band of the collapse gauge: within it the rate of change goes linearly from
// m_fFrom at m_fLow to m_fTo at m_fHigh.
struct SGaugeBand
{
    float m_fLow;
    float m_fHigh;
    float m_fFrom;
    float m_fTo;
};
// Above 166 bpm the gauge rises (times the rise factor), from the band whose low bound the
// heart rate exceeds.
const SGaugeBand g_aoRisingBands[] = {
    {190.0f, 200.0f, 1.3f, 1.3f}, {185.0f, 190.0f, 1.1f, 1.3f}, {180.0f, 185.0f, 0.8f, 1.1f},
    {175.0f, 180.0f, 0.4f, 0.8f}, {170.0f, 175.0f, 0.15f, 0.4f}, {166.0f, 170.0f, 0.0f, 0.15f},
};
// Below 164 bpm it falls (times the fall factor), from the band whose low bound the heart
// rate reaches; between them it stays.
constexpr float PHYSIO_GAUGE_STILL_LOW = 164.0f;
// The order matters, since the search stops at the first band whose low bound the heart rate
// reaches. The last band catches everything below 150, and its equal ends give -2.4 wherever the
// rate lies in it.
const SGaugeBand g_aoFallingBands[] = {
    {160.0f, 164.0f, -0.4f, 0.0f}, {155.0f, 160.0f, -1.2f, -0.4f}, {150.0f, 155.0f, -2.4f, -1.2f},
    {-FLT_MAX, 150.0f, -2.4f, -2.4f},
};

// At 182.5 bpm the band from 180 to 185 gives a ratio of 0.5, so a rate halfway between 0.8 and
// 1.1: 0.95.
float fnBandRate(const SGaugeBand& _roBand, float _fHeartRate)
{
    return Math_fnInterpolate(Math_fnGetRatio(_fHeartRate, _roBand.m_fLow, _roBand.m_fHigh), _roBand.m_fFrom, _roBand.m_fTo);
}

// One average of the heart rate moved toward the target over its span (seconds), its rises
// doubled and its falls damped.
float fnAverage(float _fAverage, float _fTarget, float _fDt, float _fSpan)
{
    // From 110 toward 200 with a step of 1 s and a span of 15 s, the plain average gives 116; the
    // rise of 6 is doubled, so 122 is returned. From 200 toward 110 the fall of 6 shrinks to 2.4,
    // giving 197.6. Because rises are doubled, a step longer than half the span would overshoot
    // the target.
    const float fNew = (_fAverage * (_fSpan - _fDt) + _fDt * _fTarget) / _fSpan;
    const float fChange = fNew - _fAverage;
    return _fAverage + fChange * (fChange >= 0.0f ? 2.0f : 0.4f);
}

} // namespace

// Only resistance and sprint shape the body: a resistance of 75 gives a blue reserve of 7500, a
// sprint of 70 a peak reserve of 6500. The supplies come separately through m_fn_vSetNumSupplies;
// the two may be called in either order, as both end by working out the tiredness again.
void CyclistNormalPhysio::m_fn_vInit(float, float _fResistance, float _fSprint, float, float, float)
{
    m_fGreen = m_fGreenMax = PHYSIO_SUPPLY_GREEN;
    m_fBlue = m_fBlueMax = 4500.0f + 40.0f * _fResistance;
    m_fPeak = m_fPeakMax = 3000.0f + 50.0f * _fSprint;
    m_fHeartRate = m_fSlowHeartRate = m_fFastHeartRate = PHYSIO_MIN_HEART_RATE;
    m_fSprintReserve = PHYSIO_SPRINT_RESERVE;
    m_fGreenThreshold = 50.0f;
    m_fBlueThreshold = 80.0f;
    m_fPeakThreshold = 100.0f;
    m_fMaxEffort = 200.0f;
    m_fEatingTime = 0.0f;
    m_fCollapseGauge = 0.0f;
    m_fGaugeFloor = 0.0f;
    m_fCollapseTime = 0.0f;
    m_fn_vKeepTiredness();
}

void CyclistNormalPhysio::m_fn_vSetNumSupplies(int _iNumSupplies)
{
    // Both counts start equal because their difference is read as the number of supplies eaten,
    // which speeds up the collapse gauge.
    m_iSuppliesAtStart = m_iSuppliesLeft = _iNumSupplies;
    m_fn_vKeepTiredness();
}

void CyclistNormalPhysio::m_fn_vUpdateHeartRate(float _fEffort, float _fDt)
{
    // An effort of 67.5 aims at 155 bpm; from 135 on the target is the maximum.
    const float fTarget = Math_fnInterpolate(Math_fnGetRatio(_fEffort, 0.0f, 135.0f), PHYSIO_MIN_HEART_RATE, PHYSIO_MAX_HEART_RATE);
    m_fSlowHeartRate = fnAverage(m_fSlowHeartRate, fTarget, _fDt, 15.0f);
    m_fFastHeartRate = fnAverage(m_fFastHeartRate, fTarget, _fDt, 6.0f);
    // The weights add up to 1. One second at full effort from 110 bpm moves the slow average to
    // 122 and the fast one to 140, so the heart rate becomes 61 + 10 + 63 = 134.
    m_fHeartRate = 0.5f * m_fSlowHeartRate + 0.05f * fTarget + 0.45f * m_fFastHeartRate;
    Math_fnClamp(m_fHeartRate, PHYSIO_MIN_HEART_RATE, PHYSIO_MAX_HEART_RATE);
    m_fTargetHeartRate = fTarget;
}

// The order of the steps counts: the heart rate comes first because the collapse gauge reads it,
// and eating follows the spending so that the exhaustion flags see the reserves as this step
// leaves them.
void CyclistNormalPhysio::m_fn_vUpdate(float _fEffort, float _fDt, int _iAction, int _bPlayer, int _iSensation,
                                       float _fEffortShare, float _fSprintFactor, float _fChargeFactor, float _fRecoveryShare,
                                       float _fCapacity)
{
    // On fire, the rider recovers three times faster and spends a third.
    if (_iSensation == eSensationType_OnFire)
    {
        _fRecoveryShare *= 3.0f;
        _fEffortShare *= 0.33333334f;
    }
    if (_fEffort < 0.0f)
        _fEffort = 0.0f;
    // The heart follows the effort really ridden; the hunger charge worked out below weighs on the
    // reserves only.
    m_fn_vUpdateHeartRate(_fEffort, _fDt);

    // A hungry rider pays at least as for an effort of 100, whatever he rides.
    const float g = m_fn_fGetGreenEnergyPercent() / 100.0f;
    const float fFull = Math_fnInterpolate(Math_fnGetRatio(g, 0.0f, 0.05f), 0.0f, 0.7f) +
                        Math_fnInterpolate(Math_fnGetRatio(g, 0.05f, 0.1f), 0.0f, 0.2f) +
                        Math_fnInterpolate(Math_fnGetRatio(g, 0.1f, 1.0f), 0.0f, 0.1f);
    // With 5% of green left fFull is 0.7, so an effort of 50 is charged as 65; with none left it
    // is charged as 100. The maximum keeps an effort above 100 from being made cheaper by hunger.
    float fEffort = std::max(_fEffort, Math_fnInterpolate(fFull, 100.0f, _fEffort));

    // All three reserves are charged with the same raised effort, so a rider with no green left is
    // above the blue threshold of 80 even when he rides easily.
    CyclistPhysio_fnReserveStep(m_fPeak, {m_fPeakThreshold, m_fPeakMax, _fSprintFactor * 6.0f, 0.15f, 1.0f}, fEffort, _fDt);
    CyclistPhysio_fnReserveStep(m_fBlue, {m_fBlueThreshold, m_fBlueMax, _fEffortShare * 1.5f, _fRecoveryShare * 0.2f, 0.0f},
                                fEffort, _fDt);
    // The recovery rate is 0 here: rest does not bring green back, eating does.
    CyclistPhysio_fnReserveStep(m_fGreen, {m_fGreenThreshold, m_fGreenMax, _fChargeFactor * 15.0f, 0.0f, 1.0f}, fEffort, _fDt);

    if (m_fEatingTime > 0.0f)
    {
        // Only the eating time that remains is counted, so a supply yields the same total energy
        // whatever the step length.
        const float fEaten = std::min(_fDt, m_fEatingTime);
        m_fEatingTime -= fEaten;
        m_fGreen += fEaten * PHYSIO_SUPPLY_GREEN / PHYSIO_EAT_DURATION;
        // What the stomach cannot hold goes, a little of it, to the blue reserve.
        if (m_fGreen > m_fGreenMax)
        {
            // The surplus is read before green is cut back to its maximum; 100 units too many give
            // 2 units of blue.
            m_fBlue = std::min(m_fBlue + (m_fGreen - m_fGreenMax) * 0.3f / 15.0f, m_fBlueMax);
            m_fGreen = m_fGreenMax;
        }
    }

    CyclistPhysio_fnUpdateExhaustion(m_bBlueExhausted, m_fn_fGetBlueEnergyPercent());
    CyclistPhysio_fnUpdateExhaustion(m_bGreenExhausted, m_fn_fGetGreenEnergyPercent());

    // While a collapse lasts the gauge is not updated. When its time runs out, gauge and floor
    // restart together at 50, and normal updates resume with the next step.
    if (m_fCollapseTime != 0.0f)
    {
        m_fCollapseTime = std::max(0.0f, m_fCollapseTime - _fDt);
        if (m_fCollapseTime == 0.0f)
            m_fCollapseGauge = m_fGaugeFloor = PHYSIO_GAUGE_RESTART;
    }
    else
        m_fn_vUpdateCollapseGauge(_fDt, _iAction, _bPlayer, _fCapacity);

    m_oLog.m_fn_vAdvance(_fDt);
    // A long step can make several lines due; they then all carry the values of this step.
    while (m_oLog.m_fn_bLineDue())
        m_oLog.m_fn_vWrite(Basic_fnFormat("%f\t%f\t%f\n", static_cast<double>(m_fn_fGetGreenEnergyPercent()),
                                          static_cast<double>(m_fn_fGetBlueEnergyPercent()),
                                          static_cast<double>(m_fCollapseGauge)));
    m_fn_vKeepTiredness();
}

void CyclistNormalPhysio::m_fn_vUpdateCollapseGauge(float _fDt, int _iAction, int _bPlayer, float _fCapacity)
{
    const float fCapacity = Math_fnGetRatio(_fCapacity, 50.0f, 100.0f);
    // With a capacity of 75, one supply eaten and blue at 50%, the factor is 0.9 * 0.45 * 1 =
    // 0.405; at 182.5 bpm the gauge then gains about 0.38 a second. A full blue reserve halves it.
    const float fRise = Math_fnInterpolate(fCapacity, 1.0f, 0.8f) *
                        (0.1f + 0.35f * static_cast<float>(m_iSuppliesAtStart - m_iSuppliesLeft)) *
                        Math_fnInterpolate(Math_fnGetRatio(m_fn_fGetBlueEnergyPercent(), 50.0f, 100.0f), 1.0f, 0.5f) *
                        (_iAction == eAI_Action_FreeEffort && _bPlayer ? 2.5f : 1.0f);
    // Supplies still carried speed up the fall: with a capacity of 75 and two left, the factor is
    // 0.9 * 0.8 = 0.72.
    const float fFall = Math_fnInterpolate(fCapacity, 0.8f, 1.0f) * (0.1f + 0.35f * static_cast<float>(m_iSuppliesLeft));

    float fChange = 0.0f;
    if (m_fHeartRate > g_aoRisingBands[std::size(g_aoRisingBands) - 1].m_fLow)
    {
        // The bands run from the highest down, so the first low bound exceeded belongs to the
        // right band; another order would pick a wrong rate.
        for (const SGaugeBand& roBand : g_aoRisingBands)
            if (m_fHeartRate > roBand.m_fLow)
            {
                fChange = fnBandRate(roBand, m_fHeartRate) * fRise * _fDt;
                break;
            }
    }
    else if (m_fHeartRate < PHYSIO_GAUGE_STILL_LOW)
    {
        for (const SGaugeBand& roBand : g_aoFallingBands)
            if (m_fHeartRate >= roBand.m_fLow)
            {
                fChange = fnBandRate(roBand, m_fHeartRate) * fFall * _fDt;
                break;
            }
    }
    else
        return;

    m_fCollapseGauge += fChange;
    // Passing 100 starts the collapse. Otherwise the floor climbs in steps of 25 behind the gauge:
    // at 26 with a floor of 0 the floor becomes 25, and the gauge can no longer fall below that.
    // An update raises the floor by one step at most.
    if (m_fCollapseGauge > 100.0f)
    {
        m_fCollapseGauge = 100.0f;
        m_fGaugeFloor = 100.0f;
        m_fCollapseTime = PHYSIO_COLLAPSE_DURATION;
    }
    else if (m_fCollapseGauge < m_fGaugeFloor)
        m_fCollapseGauge = m_fGaugeFloor;
    else if (m_fCollapseGauge > m_fGaugeFloor + PHYSIO_GAUGE_FLOOR_STEP)
        m_fGaugeFloor += PHYSIO_GAUGE_FLOOR_STEP;
}

// This method only drains the reserve. A sprint at full rate without wind costs 18 a second, so
// the 150 units last a little over 8 seconds.
void CyclistNormalPhysio::m_fn_vUpdateSprintReserve(int _iAction, int _bNear, float _fWind, float _fDt, float _fEffort)
{
    float fRate = 0.0f;
    switch (_iAction)
    {
    case eAI_Action_FollowPilote:
        fRate = _bNear ? 2.0f : 5.0f;
        break;
    case eAI_Action_SprintAndFollow:
        fRate = _bNear ? 5.0f : 10.0f;
        break;
    case eAI_Action_Sprint:
        // A negative wind adds to the cost: -30 makes it 24 a second instead of 18.
        fRate = _fWind > 0.0f ? 18.0f : 18.0f - _fWind / 5.0f;
        break;
    default:
        fRate = _fWind > 0.0f ? 10.0f : 10.0f - _fWind / 10.0f;
        break;
    }
    // An effort of 50 or less costs nothing, 65 costs half the rate, and 80 or more the whole of
    // it.
    fRate = Math_fnInterpolate(Math_fnGetRatio(_fEffort, 50.0f, 80.0f), 0.0f, fRate);
    m_fSprintReserve = std::max(0.0f, m_fSprintReserve - fRate * _fDt);
}

// Kind 2 is an order, not a question: it uses up a supply, so it must not be asked just to look.
bool CyclistNormalPhysio::m_fn_bGetState(int _iKind)
{
    const bool bEating = m_fEatingTime > 0.0f;
    switch (_iKind)
    {
    case 0: // must eat
        return !bEating && Math_fnGetRatio(m_fGreen, 0.0f, m_fGreenMax) < 0.05f;
    case 1: // can eat without waste
        return !bEating && m_fGreenMax > m_fGreen + PHYSIO_SUPPLY_GREEN;
    case 2: // eat
        if (bEating || m_iSuppliesLeft <= 0)
            return false;
        // The supply leaves the count at once and lives on as eating time, which the food left
        // still includes.
        --m_iSuppliesLeft;
        m_fEatingTime = PHYSIO_EAT_DURATION;
        m_fn_vKeepTiredness();
        return true;
    case 3:
        return !m_bBlueExhausted;
    case 4:
        return !m_bGreenExhausted;
    case 5:
        return bEating;
    default:
        return false;
    }
}

float CyclistNormalPhysio::m_fn_fGetValue(int _iKind) const
{
    // The food still to eat, with what is being eaten, and the food of the whole race: worked
    // out only for the kinds that read them (the speed range asks for kind 5 many times a tick).
    auto fnFoodLeft = [this] {
        // Starting to eat does not change this sum: with three supplies, one moves into the eating
        // time and counts there in full until it is digested.
        float fFoodLeft = static_cast<float>(m_iSuppliesLeft) * PHYSIO_SUPPLY_GREEN + m_fGreen;
        if (m_fEatingTime > 0.0f)
            fFoodLeft += m_fEatingTime * PHYSIO_SUPPLY_GREEN / PHYSIO_EAT_DURATION;
        return fFoodLeft;
    };
    auto fnFoodTotal = [this] { return static_cast<float>(m_iSuppliesAtStart) * PHYSIO_SUPPLY_GREEN + m_fGreenMax; };
    switch (_iKind)
    {
    case 0:
        // The reserves are tested by rising threshold, so the lowest limit wins: 50 without green,
        // 80 without blue, 100 without peak, otherwise 200.
        if (m_fGreen <= 0.0f)
            return m_fGreenThreshold;
        if (m_fBlue <= 0.0f)
            return m_fBlueThreshold;
        if (m_fPeak <= 0.0f)
            return m_fPeakThreshold;
        return m_fMaxEffort;
    case 1:
        return m_fGreenThreshold;
    case 2:
        return m_fBlueThreshold;
    case 3:
        return m_fHeartRate;
    case 4:
    {
        // Kind 4 foresees the blue percentage if a supply were eaten now, using the same
        // conversion of the surplus as the update.
        const float fExcess = m_fGreen + PHYSIO_SUPPLY_GREEN - m_fGreenMax;
        if (fExcess < 0.0f)
            return 0.0f;
        return (m_fBlue + fExcess * 0.3f / 15.0f) * 100.0f / m_fBlueMax;
    }
    case 5:
        // The share of the food used: with three supplies at the start, one left and green half
        // full, 1.5 of 4 portions remain, which gives 62.5.
        return 100.0f * (1.0f - Math_fnGetRatio(fnFoodLeft(), 0.0f, fnFoodTotal()));
    case 6:
    {
        // Against a budget of four supplies, whatever the stage gave.
        const float fSpare = static_cast<float>(4 - m_iSuppliesAtStart) * PHYSIO_SUPPLY_GREEN;
        // Supplies the stage did not give count as uneaten. After a start with two and one portion
        // used, 4 of 5 remain and the result is 20, where kind 5 gives 33.
        return 100.0f * (1.0f - Math_fnGetRatio(fnFoodLeft() + fSpare, 0.0f, m_fGreenMax + 4.0f * PHYSIO_SUPPLY_GREEN));
    }
    case 7:
        return 0.4f;
    case 9:
        // Unlike kind 5, this leaves out the supply being eaten.
        return static_cast<float>(m_iSuppliesLeft) * PHYSIO_SUPPLY_GREEN + m_fGreen;
    case 10:
        return fnFoodTotal();
    // Kind 8 ends here with 0, because the number of supplies left is read through m_fn_iGetValue.
    default:
        return 0.0f;
    }
}

void CyclistNormalPhysio::m_fn_vKeepTiredness()
{
    // The food of the whole race below 0 is a bad bound of the ratio (reported when read).
    const float fFoodTotal = static_cast<float>(m_iSuppliesAtStart) * PHYSIO_SUPPLY_GREEN + m_fGreenMax;
    // The flag is cleared first so that either early return leaves the old tiredness marked as not
    // valid. Whatever changes green, the supplies or the eating time has to call this method
    // afterwards.
    m_bTirednessKept = false;
    // Written as a negation so that a total that is not a number is turned away too.
    if (!(0.0f <= fFoodTotal))
        return;
    // The class name in the call bypasses virtual dispatch, so an override in a derived class does
    // not change the kept value.
    const float fTiredness = CyclistNormalPhysio::m_fn_fGetValue(5);
    if (std::isnan(fTiredness))
        return;
    m_fTiredness = fTiredness;
    m_bTirednessKept = true;
}

int CyclistNormalPhysio::m_fn_iGetValue(int _iKind) const
{
    return _iKind == 8 ? m_iSuppliesLeft : 0;
}

float CyclistNormalPhysio::m_fn_fGetGreenEnergyPercent() const
{
    return CyclistPhysio_fnPercent(m_fGreen, m_fGreenMax);
}

float CyclistNormalPhysio::m_fn_fGetBlueEnergyPercent() const
{
    return CyclistPhysio_fnPercent(m_fBlue, m_fBlueMax);
}

float CyclistNormalPhysio::m_fn_fGetSprintPercent() const
{
    return CyclistPhysio_fnPercent(m_fSprintReserve, PHYSIO_SPRINT_RESERVE);
}

void CyclistNormalPhysio::m_fn_vOpenLog(const char* _szPath, float _fInterval)
{
    m_oLog.m_fn_vOpen(_szPath, _fInterval, true);
}

void CyclistNormalPhysio::m_fn_vCloseLog()
{
    m_oLog.m_fn_vClose();
}

float CyclistNormalPhysio::m_fn_fGetHeartRateValue(int _iKind) const
{
    switch (_iKind)
    {
    case 0:
        return m_fTargetHeartRate;
    case 2:
        return m_fSlowHeartRate;
    case 3:
        return m_fFastHeartRate;
    default:
        return m_fHeartRate;
    }
}

// Green and blue are given in percent of their maximum, supplies as a count. The count at the
// start stays as it was, so setting fewer supplies has the same effect on the collapse gauge as
// having eaten them.
void CyclistNormalPhysio::m_fn_vSetEnergy(float _fValue, int _iKind)
{
    switch (_iKind)
    {
    case ePhysioEnergy_Green:
        m_fGreen = m_fGreenMax * _fValue / 100.0f;
        break;
    case ePhysioEnergy_Supplies:
        m_iSuppliesLeft = CyclistPhysio_fnTruncate(_fValue);
        break;
    case ePhysioEnergy_Blue:
        m_fBlue = m_fBlueMax * _fValue / 100.0f;
        break;
    default:
        break;
    }
    m_fn_vKeepTiredness();
}

// These are absolute amounts, not percentages as in m_fn_vSetEnergy, and they are stored without
// being limited to the maxima.
void CyclistNormalPhysio::m_fn_vSetReserves(float _fGreen, float _fBlue, float _fPeak)
{
    m_fGreen = _fGreen;
    m_fBlue = _fBlue;
    m_fPeak = _fPeak;
    m_fn_vKeepTiredness();
}

void CyclistNormalPhysio::m_fn_vSetHeartRate(float _fHeartRate)
{
    // Both averages are set as well; otherwise the next update would blend the old ones and pull
    // the heart rate back.
    m_fHeartRate = m_fSlowHeartRate = m_fFastHeartRate = _fHeartRate;
}

void CyclistNormalPhysio::m_fn_vSetCollapseGauge(float _fGauge, float _fFloor)
{
    // The floor is set with the gauge because the next change of the gauge lifts it to the floor
    // if it lies below.
    m_fCollapseGauge = _fGauge;
    m_fGaugeFloor = _fFloor;
}
