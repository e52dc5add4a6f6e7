// The rider's power and speed: the speed range of a place (terrain, cobbles, wind, echelons,
// capacity and fatigue), the conversions between power and speed, the power an effort or an
// order slider asks for, the capacity at a position, the values sampled after each move, the
// five cost factors, the time trialists' pacing, and the effort percentages of the tactics.
#include "race/server/cyclist/AbstractCyclist.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/MathTool.h"
#include "gamedata/Schema.h"
#include "race/common/SplineInfo.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/cyclist/CyclistNormalPhysio.h"
#include "race/server/field/Peloton.h"
#include "race/server/vehicles/Weather.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The speed table (m/s) of a race type: flat, descent and climb, minimum and maximum each.
struct SSpeedSet
{
    float m_fFlatMin;
    float m_fFlatMax;
    float m_fDescentMin;
    float m_fDescentMax;
    float m_fClimbMin;
    float m_fClimbMax;
};

// By cyclist kind (road race, time trial, team time trial): the normal set, then the set of
// cobbled samples. A time-triallist at half effort on the flat (the bottom of his range) rides
// as fast as a team in its time trial, 40 km/h, not at a bunch rider's freewheel of 32.
const SSpeedSet g_aaoSpeedSets[3][2] = {
    {{8.888889f, 17.222223f, 19.444445f, 25.0f, 2.0833335f, 5.277778f},
     {7.1111116f, 13.777779f, 15.555556f, 20.0f, 1.8750001f, 4.75f}},
    {{11.111112f, 17.222223f, 23.333334f, 23.611113f, 2.777778f, 6.25f},
     {11.111112f, 17.222223f, 23.333334f, 23.611113f, 2.777778f, 6.25f}},
    {{11.111112f, 16.666668f, 23.333334f, 23.611113f, 3.3333335f, 5.0f},
     {11.111112f, 16.666668f, 23.333334f, 23.611113f, 3.3333335f, 5.0f}},
};

// The relief of a stage that rides as a plain, one with climbs, and the mountain one.
constexpr int RELIEF_FLAT = 1;
constexpr int RELIEF_HILL = 2;

float fnRatio(float _fValue, float _fMin, float _fMax)
{
    return Math_fnGetRatio(_fValue, _fMin, _fMax);
}

float fnLerp(float _fBetween, float _fFrom, float _fTo)
{
    return Math_fnInterpolate(_fBetween, _fFrom, _fTo);
}

float fnCube(float _fValue)
{
    return _fValue * _fValue * _fValue;
}

// The climbing curve of a time trialist and the cobble curve: the same steps.
float fnSteepCurve(float _fValue)
{
    return fnLerp(fnRatio(_fValue, 50.0f, 55.0f), 30.0f, 32.0f) + fnLerp(fnRatio(_fValue, 55.0f, 60.0f), 0.0f, 3.0f) +
           fnLerp(fnRatio(_fValue, 60.0f, 65.0f), 0.0f, 6.0f) + fnLerp(fnRatio(_fValue, 65.0f, 70.0f), 0.0f, 8.0f) +
           fnLerp(fnRatio(_fValue, 70.0f, 75.0f), 0.0f, 9.0f) + fnLerp(fnRatio(_fValue, 75.0f, 100.0f), 0.0f, 40.0f);
}

// The share of the air (the calm air's loss and the wind's push) a time-triallist feels of
// what a bunch rider at the same exposure feels: tucked on his time-trial bike he keeps 0.973
// of his range on a calm flat road, and a wind of 10 m/s along the course moves his speed by
// under 2.5 %, where it would move a bunch rider's by 7.5 %.
constexpr float TIME_TRIAL_AIR_SHARE = 0.3f;

// The capacity left to a rider of endurance 50 at 175, 200, 225 and 250 km of a road race.
constexpr float LONG_RACE_FLOOR_175 = 0.95f;
constexpr float LONG_RACE_FLOOR_200 = 0.9f;
constexpr float LONG_RACE_FLOOR_225 = 0.85f;
constexpr float LONG_RACE_FLOOR_250 = 0.8f;

// An endurance step of the long-race loss: 1 from endurance n down to v at endurance 50.
float fnEndurance(float _fEndurance, float _fTop, float _fValue)
{
    return fnLerp(fnRatio(_fEndurance, 50.0f, _fTop), _fValue, 1.0f);
}

float fnLength(float _fX, float _fY)
{
    return std::sqrt(_fX * _fX + _fY * _fY);
}

// Whether a memo's key holds this very value: a number, with its sign (a zero's too), so that
// the memo answers exactly what the computation would, and a value that is not a number is
// computed (and reported) each time.
bool fnSameValue(float _fKept, float _fAsked)
{
    return _fKept == _fAsked && std::signbit(_fKept) == std::signbit(_fAsked);
}

// A curve of one characteristic, kept for the value last asked about.
template <class TCurve>
float fnCurve(IRS2_SCurveMemo& _roMemo, float _fValue, TCurve _fnCurve)
{
    if (!fnSameValue(_roMemo.m_fKey, _fValue))
        _roMemo = {_fValue, _fnCurve(_fValue)};
    return _roMemo.m_fCurve;
}

} // namespace

// --- The speed range and the conversions -------------------------------------------------------

void IRS2_fnGetTerrainSpeedRange(int _iKind, int _iSampleTag, float _fSlope, float* _pfMinSpeed, float* _pfMaxSpeed)
{
    const SSpeedSet& roSet = g_aaoSpeedSets[std::clamp(_iKind, 0, 2)][_iSampleTag == 1 ? 1 : 0];
    if (_fSlope < 0.0f)
    {
        const float h = 1.0f - fnRatio(_fSlope, -0.1f, 0.0f);
        *_pfMinSpeed = fnLerp(h, roSet.m_fFlatMin, roSet.m_fDescentMin);
        *_pfMaxSpeed = fnLerp(h, roSet.m_fFlatMax, roSet.m_fDescentMax);
    }
    else
    {
        const float h = fnRatio(_fSlope, 0.0f, 0.1f);
        *_pfMinSpeed = fnLerp(h, roSet.m_fFlatMin, roSet.m_fClimbMin);
        *_pfMaxSpeed = fnLerp(h, roSet.m_fFlatMax, roSet.m_fClimbMax);
    }
}

float IRS2_CAbstractCyclist::m_fn_fGetEchelonLoss(float) const
{
    const float fEchelon = m_poGroup ? m_poGroup->m_fEchelonIntensity : 0.0f;
    if (fEchelon <= 0.0f)
        return 1.0f;
    // Riders taking their turn, near the finish sprint or placing for a relay attack ride on.
    if ((m_eRole == eAI_Role_RelayRelayer && m_eAction != eAI_Action_RelayFollow) || m_fn_bIsNearFinishSprint() ||
        m_eAction == eAI_Action_RelayAttackPosition)
        return 1.0f;
    int iSide = 0;
    float fAngle = 0.0f;
    float fWindSpeed = 0.0f;
    m_fn_vGetWindAngle(m_fSplinePosition, &iSide, &fAngle, &fWindSpeed);
    if (std::fabs(fAngle) <= 0.5f)
        return 1.0f;
    // The neighbour on the windward side shelters the rider.
    IRS2_CSplineActor* poBeside =
        m_fn_poGetNeighbour(iSide ? eSplineActorQuadrant_Line0Side : eSplineActorQuadrant_Line1Side);
    if (poBeside && poBeside->m_fn_poAsCyclist())
        return 1.0f;
    const float k = fnCube(fnRatio(fEchelon, 0.5f, 0.9f));
    IRS2_CSplineActor* poAhead = m_fn_poGetNeighbour(eSplineActorQuadrant_Ahead);
    if (poAhead && poAhead->m_fn_poAsCyclist())
    {
        float fLong = 0.0f;
        float fLat = 0.0f;
        const_cast<IRS2_CAbstractCyclist*>(this)->m_fn_vGetRelativePosition(poAhead, &fLong, &fLat);
        const float fOffset = std::fabs(fLat);
        if (fLong > 1.92f || fOffset > 0.225f || fOffset < 0.12f)
            return fnLerp(k, 1.0f, 0.9f);
        return 1.0f;
    }
    return fnLerp(k, 1.0f, 0.6f);
}

void IRS2_CAbstractCyclist::m_fn_vGetSpeedRange(float* _pfMinSpeed, float* _pfMaxSpeed, float _fSlope, float _fCapacity,
                                               float _fWindAction, float _fWindExposure, int _iSampleTag) const
{
    const float fEchelonLoss = m_fn_fGetEchelonLoss(_fSlope);
    const float F = m_poPhysio ? m_poPhysio->m_fn_fGetTiredness() : 0.0f;
    // The same inputs, bit for bit, give the same range: the force model asks for the rider's
    // range at his place several times a tick, and his followers ask again, here and at their
    // own places.
    const SSpeedRangeKey oKey = {_fSlope,      _fCapacity, _fWindAction, _fWindExposure,
                                 fEchelonLoss, F,          _iSampleTag,  m_iStageRelief};
    for (int iSlot = 0; iSlot < 2; ++iSlot)
    {
        const SSpeedRangeMemo& roMemo = m_aoSpeedRangeMemo[iSlot];
        if (roMemo.m_bKnown && std::memcmp(&roMemo.m_oKey, &oKey, sizeof(oKey)) == 0)
        {
            m_iLastSpeedRangeSlot = iSlot;
            *_pfMinSpeed = roMemo.m_fMinSpeed;
            *_pfMaxSpeed = roMemo.m_fMaxSpeed;
            return;
        }
    }

    // A full headwind of 20 m/s brings the range to 0.6, a tailwind to 1.1. A time-triallist
    // feels three tenths of it: a bunch rider's whole calm-air loss would leave the durations the time
    // trial's energy is tuned for (its best riders at about 50 to 54 km/h) out of anyone's
    // reach, and the whole wind would carry a tailwind course of a tour's long time trial
    // (ridden in one direction) at 58 km/h and more.
    const float fWindShare = m_iKind == 1 ? TIME_TRIAL_AIR_SHARE : 1.0f;
    float p = 1.0f + fWindShare * _fWindExposure * (fnLerp(fnRatio(_fWindAction, -20.0f, 20.0f), 0.6f, 1.1f) - 1.0f);
    p *= fEchelonLoss;

    // The terrain's range of the slope and surface last asked about (the rider's kind never
    // changes): the rest of the range moves every tick, the slope only from sample to sample.
    STerrainMemo& roTerrain = m_oTerrainMemo;
    if (!(roTerrain.m_bKnown && fnSameValue(roTerrain.m_fSlope, _fSlope) && roTerrain.m_iSampleTag == _iSampleTag))
    {
        float fTerrainMin = 0.0f;
        float fTerrainMax = 0.0f;
        IRS2_fnGetTerrainSpeedRange(m_iKind, _iSampleTag, _fSlope, &fTerrainMin, &fTerrainMax);
        roTerrain = {true, _fSlope, _iSampleTag, fTerrainMin, fTerrainMax};
    }
    const float fMin = roTerrain.m_fMinSpeed;
    const float fMax = roTerrain.m_fMaxSpeed;

    const float s = m_iStageRelief == RELIEF_FLAT ? 0.5f : 0.7f;
    float k = 0.0f;
    float C = 1.0f;
    if (m_iKind == 1)
    {
        k = fnLerp(fnRatio(_fCapacity, 50.0f, 70.0f), 0.6f, 0.75f) + fnLerp(fnRatio(_fCapacity, 70.0f, 80.0f), 0.0f, 0.1f) +
            fnLerp(fnRatio(_fCapacity, 80.0f, 90.0f), 0.0f, 0.15f);
        if (F < 80.0f)
            C = 1.0f;
        else if (F < 90.0f)
            C = fnLerp(fnRatio(F, 80.0f, 90.0f), 1.0f, 0.85f);
        else if (F < 100.0f)
            C = fnLerp(fnRatio(F, 90.0f, 100.0f), 0.85f, 0.5f);
        else
            C = 0.2f;
    }
    else
    {
        k = fnLerp(fnRatio(_fCapacity, 30.0f, 100.0f), 0.15f, 1.0f);
        C = 1.0f + (fnLerp(fnRatio(F, 0.0f, 50.0f), 0.0f, 0.3f) + fnLerp(fnRatio(F, 50.0f, 100.0f), 0.0f, 0.7f)) * (s - 1.0f);
    }
    *_pfMinSpeed = p * fMin;
    *_pfMaxSpeed = p * (fMin + (fMax - fMin) * C * k);
    // The answer takes the place of the one used least recently. A range that is not a number
    // is never kept, so that the inputs that make one are reported each time they are asked.
    if (!std::isnan(*_pfMinSpeed) && !std::isnan(*_pfMaxSpeed))
    {
        m_iLastSpeedRangeSlot ^= 1;
        m_aoSpeedRangeMemo[m_iLastSpeedRangeSlot] = {true, oKey, *_pfMinSpeed, *_pfMaxSpeed};
    }
}

float IRS2_CAbstractCyclist::m_fn_fGetSpeedForPower(float _fPower, float _fSlope, float _fCapacity, float _fWindAction,
                                                   float _fWindExposure, int _iSampleTag) const
{
    float fLow = 0.0f;
    float fHigh = 0.0f;
    m_fn_vGetSpeedRange(&fLow, &fHigh, _fSlope, _fCapacity, _fWindAction, _fWindExposure, _iSampleTag);
    float fLowPower = IRS2_CAbstractCyclist_MIN_POWER;
    float fHighPower = IRS2_CAbstractCyclist_MAX_POWER;
    float fLowSpeed = fLow;
    float fHighSpeed = fHigh;
    if (_fPower < 0.0f)
    {
        fLowPower = IRS2_CAbstractCyclist_STOP_POWER;
        fHighPower = IRS2_CAbstractCyclist_MIN_POWER;
        fLowSpeed = IRS2_CAbstractCyclist_STOP_SPEED;
        fHighSpeed = fLow;
    }
    float fResult = fLowSpeed + (_fPower - fLowPower) * (fHighSpeed - fLowSpeed) / (fHighPower - fLowPower);
    if (m_iKind == 1)
    {
        // A time trialist rides his range's bottom up to half power, then gains less and less.
        if (_fPower >= 50.0f)
            fResult = fLow + std::log2((_fPower - 50.0f) / 50.0f + 1.0f) * (fHigh - fLow);
        else if (_fPower >= 0.0f)
            fResult = fLow;
        else if (_fPower > IRS2_CAbstractCyclist_STOP_POWER)
            fResult = IRS2_CAbstractCyclist_STOP_SPEED;
    }
    VZ_ASSERT(fResult>-1000.0f && fResult<1000.0f, Basic_fnFormat("invalid power %f gives speed %f", _fPower, fResult));
    return fResult;
}

float IRS2_CAbstractCyclist::m_fn_fGetPowerForSpeed(float* _pfSpeed, float _fMinSpeed, float _fMaxSpeed, int _bCap) const
{
    VZ_ASSERT(_fMinSpeed<_fMaxSpeed, Basic_fnFormat("invalid speed range %f..%f", _fMinSpeed, _fMaxSpeed));
    const float v = *_pfSpeed;
    float fPower = 0.0f;
    if (v >= _fMinSpeed)
    {
        const float fRange = _fMaxSpeed - _fMinSpeed;
        // An empty range (reported above) rides at the top of it.
        const float fShare = fRange != 0.0f ? (v - _fMinSpeed) / fRange : 1.0f;
        fPower = m_iKind == 1 ? 50.0f + 50.0f * (std::exp2(fShare) - 1.0f) : 100.0f * fShare;
    }
    else
    {
        // Below the range, every kind runs linearly from the stop power at -5 m/s to 0 at the
        // bottom, so that the time trialist's mapping stays monotonic too.
        const float fSpan = _fMinSpeed - IRS2_CAbstractCyclist_STOP_SPEED;
        fPower = fSpan > 0.0f ? IRS2_CAbstractCyclist_STOP_POWER +
                                    (v - IRS2_CAbstractCyclist_STOP_SPEED) * -IRS2_CAbstractCyclist_STOP_POWER / fSpan
                              : IRS2_CAbstractCyclist_STOP_POWER;
    }
    if (_bCap && fPower > IRS2_CAbstractCyclist_MAX_POWER_FROM_SPEED)
    {
        fPower = IRS2_CAbstractCyclist_MAX_POWER_FROM_SPEED;
        *_pfSpeed = m_fn_fGetSpeedForPowerHere(IRS2_CAbstractCyclist_MAX_POWER_FROM_SPEED);
    }
    VZ_ASSERT(fPower>-1000.0f && fPower<1000.0f, Basic_fnFormat("invalid power %f for speed %f", fPower, v));
    return fPower;
}

const IRS2_CAbstractCyclist::SPlaceMemo* IRS2_CAbstractCyclist::m_fn_poGetPlaceHere() const
{
    if (!s_poSpline)
        return nullptr;
    // A place that is not a number never matches, and is read each time.
    if (m_oPlaceMemo.m_poSpline != s_poSpline || m_oPlaceMemo.m_fPosition != m_fSplinePosition)
        m_oPlaceMemo = {s_poSpline, m_fSplinePosition, s_poSpline->fnGetAverageSlopeBehind(m_fSplinePosition),
                        m_fn_iGetSampleTagAt(m_fSplinePosition)};
    return &m_oPlaceMemo;
}

float IRS2_CAbstractCyclist::m_fn_fGetSlopeBehindHere() const
{
    const SPlaceMemo* poPlace = m_fn_poGetPlaceHere();
    return poPlace ? poPlace->m_fSlopeBehind : 0.0f;
}

int IRS2_CAbstractCyclist::m_fn_iGetSampleTagHere() const
{
    const SPlaceMemo* poPlace = m_fn_poGetPlaceHere();
    return poPlace ? poPlace->m_iSampleTag : 0;
}

float IRS2_CAbstractCyclist::m_fn_fGetSpeedForPowerHere(float _fPower) const
{
    const SPlaceMemo* poPlace = m_fn_poGetPlaceHere();
    return m_fn_fGetSpeedForPower(_fPower, poPlace ? poPlace->m_fSlopeBehind : 0.0f, m_fCapacity, m_fWindAction,
                                  m_fWindExposure, poPlace ? poPlace->m_iSampleTag : 0);
}

float IRS2_CAbstractCyclist::m_fn_fGetPowerForSpeedHere(float* _pfSpeed, int _bCap) const
{
    VZ_ASSERT(*_pfSpeed>-1000.0f && *_pfSpeed<1000.0f, Basic_fnFormat("invalid force %f", *_pfSpeed));
    float fMin = 0.0f;
    float fMax = 0.0f;
    const SPlaceMemo* poPlace = m_fn_poGetPlaceHere();
    m_fn_vGetSpeedRange(&fMin, &fMax, poPlace ? poPlace->m_fSlopeBehind : 0.0f, m_fCapacity, m_fWindAction,
                        m_fWindExposure, poPlace ? poPlace->m_iSampleTag : 0);
    return m_fn_fGetPowerForSpeed(_pfSpeed, fMin, fMax, _bCap);
}

float IRS2_CAbstractCyclist::m_fn_fTransportSpeed(const IRS2_CAbstractCyclist* _poOther, float _fSpeed) const
{
    float fSpeed = _fSpeed;
    const float fPower = _poOther->m_fn_fGetPowerForSpeedHere(&fSpeed, 1);
    // The other's power here: this place's slope and surface and wind, the other's capacity.
    const SPlaceMemo* poPlace = m_fn_poGetPlaceHere();
    return _poOther->m_fn_fGetSpeedForPower(fPower, poPlace ? poPlace->m_fSlopeBehind : 0.0f,
                                            _poOther->m_fn_fGetCapacityOnRoadOf(m_fSplinePosition, this),
                                            m_fWindAction, m_fWindExposure, poPlace ? poPlace->m_iSampleTag : 0);
}

// --- Effort and slider --------------------------------------------------------------------------

float IRS2_CAbstractCyclist::m_fn_fGetPowerForEffort(float _fPower)
{
    if (m_iKind != 0)
        return _fPower;
    const float e = m_fAttackPower;
    float f = e;
    float gg = 1.0f;
    if (m_fn_bIsAttacking())
    {
        const float w = fnRatio(m_fn_fGetEndOfRacePosition() - m_fSplinePosition, 500.0f, 1000.0f);
        const float A = fnRatio(m_fn_fGetHalfSlope(), 0.0f, 0.05f);
        gg = A + w * (1.0f - A);
        if (m_iStageRelief == RELIEF_FLAT)
            f = 0.2f * e + 80.0f;
        else if (m_iStageRelief == RELIEF_HILL)
            f = 0.8f * e + 20.0f;
    }
    float P = 0.0f;
    if (m_eAction == eAI_Action_Sprint || m_eAction == eAI_Action_SprintAndFollow)
    {
        const CyclistNormalPhysio* poNormal = dynamic_cast<const CyclistNormalPhysio*>(m_poPhysio);
        const float fReserve = poNormal ? poNormal->m_fn_fGetSprintReserve()
                                        : (m_poPhysio ? m_poPhysio->m_fn_fGetSprintPercent() * 1.5f : 150.0f);
        P = fReserve / 5.0f + 115.0f;
    }
    else if (m_eAction == eAI_Action_Attack || m_eAction == eAI_Action_AttackCounter)
        P = fnLerp(gg, f, e);
    else
        P = std::min(_fPower, IRS2_CAbstractCyclist_MAX_POWER);
    // The emptier the blue reserve, the less of the effort is left: 90 % with none.
    const float y = m_poPhysio ? m_poPhysio->m_fn_fGetBlueEnergyPercent() : 100.0f;
    const float z = fnLerp(fnRatio(y, 0.0f, 1.0f), 0.0f, 0.7f) + fnLerp(fnRatio(y, 1.0f, 10.0f), 0.0f, 0.2f) +
                    fnLerp(fnRatio(y, 10.0f, 100.0f), 0.0f, 0.1f);
    return std::min(P, fnLerp(z, 0.9f, 1.0f) * std::max(P, 100.0f));
}

float IRS2_CAbstractCyclist::m_fn_fGetPowerForSlider(float _fSlider)
{
    const float r1 = m_poPhysio ? m_poPhysio->m_fn_fGetValue(1) : 0.0f;
    const float r2 = m_poPhysio ? m_poPhysio->m_fn_fGetValue(2) : 0.0f;
    const float x = _fSlider;
    float fPower = 0.0f;
    if (x <= 30.0f)
        fPower = fnLerp(fnRatio(x, 0.0f, 30.0f), IRS2_CAbstractCyclist_STOP_POWER, 0.0f);
    else if (x <= 50.0f)
        fPower = fnLerp(fnRatio(x, 30.0f, 50.0f), 0.0f, r1);
    else if (x <= 70.0f)
        fPower = fnLerp(fnRatio(x, 50.0f, 70.0f), r1, r2);
    else
        fPower = fnLerp(fnRatio(x, 70.0f, 100.0f), r2, IRS2_CAbstractCyclist_MAX_POWER);
    return m_fn_fGetPowerForEffort(fPower);
}

// --- Capacity -----------------------------------------------------------------------------------

float IRS2_CAbstractCyclist::m_fn_fGetAdjustedMountain(float _fGradient) const
{
    const float m = m_oCharacs.m_fMountain;
    if (m_iStageRelief != STA_relief_MOUNTAIN)
        return m;
    // Climbers who accelerate well gain on the steepest ramps, rouleurs on the gentler ones.
    const float u = fnRatio(m, 60.0f, 75.0f) *
                    fnLerp(fnRatio(m_oCharacs.m_fTimeTrial - m_oCharacs.m_fAcceleration, -25.0f, 25.0f), -2.0f, 2.0f);
    if (_fGradient > 0.12f)
        return m - u;
    if (_fGradient >= 0.07f)
        return m - u * fnRatio(_fGradient, 0.07f, 0.12f);
    if (_fGradient >= 0.04f)
        return m + u * (1.0f - fnRatio(_fGradient, 0.04f, 0.07f));
    return m + u;
}

float IRS2_CAbstractCyclist::m_fn_fGetNormalCapacityBase(float _fGradient) const
{
    // Each curve is worked out only where the gradient reads it.
    auto fnClimb = [&] {
        return fnCurve(m_oClimbCurve, m_fn_fGetAdjustedMountain(_fGradient), [](float m) {
            return fnLerp(fnRatio(m, 50.0f, 55.0f), 40.0f, 44.0f) + fnLerp(fnRatio(m, 55.0f, 60.0f), 0.0f, 5.0f) +
                   fnLerp(fnRatio(m, 60.0f, 65.0f), 0.0f, 6.0f) + fnLerp(fnRatio(m, 65.0f, 80.0f), 0.0f, 21.0f) +
                   fnLerp(fnRatio(m, 80.0f, 95.0f), 0.0f, 24.0f);
        });
    };
    auto fnFlat = [&] {
        return fnCurve(m_oFlatCurve, m_oCharacs.m_fPlain,
                       [](float _fPlain) { return fnLerp(fnRatio(_fPlain, 50.0f, 85.0f), 75.0f, 87.0f); });
    };
    const float fDownhill = m_oCharacs.m_fDownhill;
    if (_fGradient > 0.05f)
        return fnClimb();
    if (_fGradient < -0.06f)
        return fDownhill;
    if (_fGradient >= 0.0f)
        return fnLerp(fnRatio(_fGradient, 0.0f, 0.05f), fnFlat(), fnClimb());
    return fnLerp(fnRatio(_fGradient, -0.06f, 0.0f), fDownhill, fnFlat());
}

float IRS2_CAbstractCyclist::m_fn_fGetTimeTrialCapacityBase(float _fGradient, float _fTimeTrial) const
{
    const float fClimb = fnSteepCurve(m_fn_fGetAdjustedMountain(_fGradient));
    const float fDownhill = m_oCharacs.m_fDownhill;
    if (_fGradient > 0.05f)
        return fClimb;
    if (_fGradient < -0.06f)
        return fDownhill;
    if (std::fabs(_fGradient) <= 0.025f)
        return _fTimeTrial;
    if (_fGradient > 0.0f)
        return fnLerp(fnRatio(_fGradient, 0.025f, 0.05f), _fTimeTrial, fClimb);
    return fnLerp(fnRatio(_fGradient, -0.06f, -0.025f), fDownhill, _fTimeTrial);
}

float IRS2_CAbstractCyclist::m_fn_fGetCapacity(float _fPosition) const
{
    return m_fn_fGetCapacityOnRoadOf(_fPosition, this);
}

float IRS2_CAbstractCyclist::m_fn_fGetCapacityOnRoadOf(float _fPosition, const IRS2_CSplineActor* _poRoad) const
{
    const float g = _poRoad->m_fn_fGetGradientAt(_fPosition);
    float fCapacity = 0.0f;
    if (m_iKind == 1)
        fCapacity = m_fn_fGetTimeTrialCapacityBase(g, m_oCharacs.m_fTimeTrial);
    else if (m_iKind == 2)
        fCapacity = m_fn_fGetTimeTrialCapacityBase(
            g, 0.67f * m_oCharacs.m_fTimeTrial + 0.33f * std::max(m_oCharacs.m_fTimeTrial, m_oCharacs.m_fMountain));
    else
    {
        fCapacity = m_fn_fGetNormalCapacityBase(g);
        // The long race wears down those without endurance: beyond 150 km the capacity of a
        // rider of endurance 50 falls by 5 % at 175 km, 10 % at 200 km, 15 % at 225 km and 20 %
        // at 250 km; each step spares the riders whose endurance reaches 60, 70, 80 and 90.
        // (Twice these losses made a few points of endurance worth minutes on every long
        // mountain stage: over a three-week tour the field's most enduring climber won nearly
        // every tour, by margins beyond the sport's.)
        const float d = _fPosition - m_fn_fGetStartOfRacePosition();
        const float E = m_oCharacs.m_fEndurance;
        if (d > 15000.0f)
        {
            const float f175 = fnEndurance(E, 60.0f, LONG_RACE_FLOOR_175);
            const float f200 = fnEndurance(E, 70.0f, LONG_RACE_FLOOR_200);
            const float f225 = fnEndurance(E, 80.0f, LONG_RACE_FLOOR_225);
            float fFactor = 1.0f;
            if (d <= 17500.0f)
                fFactor = fnLerp(fnRatio(d, 15000.0f, 17500.0f), 1.0f, f175);
            else if (d <= 20000.0f)
                fFactor = fnLerp(fnRatio(d, 17500.0f, 20000.0f), f175, f200);
            else if (d <= 22500.0f)
                fFactor = fnLerp(fnRatio(d, 20000.0f, 22500.0f), f200, f225);
            else
                fFactor = fnLerp(fnRatio(d, 22500.0f, 25000.0f), f225, fnEndurance(E, 90.0f, LONG_RACE_FLOOR_250));
            fCapacity *= fFactor;
        }
    }

    // Cobbles: the cobble specialists' curve weighs in, most on the cobbled samples.
    if (s_poSpline && s_poSpline->fnHasPavement())
    {
        float fWeight = 0.0f;
        if (_poRoad->m_fn_iGetSampleTagAt(_fPosition) == 1)
            fWeight = m_iStageRelief == RELIEF_HILL ? fnLerp(fnRatio(g, 0.0f, 0.05f), 0.85f, 0.65f) : 0.85f;
        else
            fWeight = m_iStageRelief == RELIEF_HILL ? 0.1f : 0.35f;
        fCapacity = fnLerp(fWeight, fCapacity, fnSteepCurve(m_oCharacs.m_fCobble));
    }

    // Sprint zone: the sprinters' curve weighs in towards the line.
    if (m_iKind == 0 && !m_fn_bIsFlatFinishNext())
    {
        if (const IRS2_CSprint* poNext = m_fn_poGetNextCheckpoint())
        {
            float fFar = 0.0f;
            float fNear = 0.0f;
            float fWeight = 0.0f;
            poNext->m_fn_vGetSprintZone(&fFar, &fNear, &fWeight);
            const float wz = fWeight * (1.0f - fnRatio(poNext->m_fn_fGetPosition() - _fPosition, fNear, fFar));
            const float S = fnCurve(m_oSprintCurve, m_oCharacs.m_fSprint, [](float sp) {
                return fnLerp(fnRatio(sp, 40.0f, 60.0f), 20.0f, 45.0f) + fnLerp(fnRatio(sp, 60.0f, 75.0f), 0.0f, 25.0f) +
                       fnLerp(fnRatio(sp, 75.0f, 85.0f), 0.0f, 20.0f) + fnLerp(fnRatio(sp, 85.0f, 90.0f), 0.0f, 10.0f);
            });
            fCapacity = (wz * S + fCapacity) / (wz + 1.0f);
        }
    }

    if (m_poRace && (m_poRace->m_fn_iIsSimulationOnly() || m_poOrderControllers->m_fn_bIsComputerControlled()))
        fCapacity *= m_poRace->m_fn_fGetOptionFloat();

    if (m_iKind == 0 && m_poPhysio)
    {
        const float D = m_poPhysio->m_fn_fGetCollapseTime() / 25.0f;
        VZ_WARNING(D>=0.0f && D<=1.0f, Basic_fnFormat("collapse time %f out of range", D * 25.0f));
        if (D > 0.2f)
            fCapacity *= (1.0f - D) * 0.1875f + 0.15f;
        else if (D > 0.0f)
            fCapacity *= (0.2f - D) * 3.5f + 0.3f;
    }
    return fCapacity;
}

// --- Environment ------------------------------------------------------------------------------

void IRS2_CAbstractCyclist::m_fn_vGetWindAngle(float _fPosition, int* _piSide, float* _pfAngle, float* _pfWindSpeed) const
{
    *_piSide = 0;
    *_pfAngle = 0.0f;
    *_pfWindSpeed = 0.0f;
    const IRS2_CWind* poWind = m_poRace ? m_poRace->m_fn_poGetWind() : nullptr;
    if (!poWind || !s_poSpline)
        return;
    const InRacePacket_SVector3 oWind = poWind->m_fn_oGetWind();
    SWindMemo& roMemo = m_oWindMemo;
    if (roMemo.m_poSpline != s_poSpline || roMemo.m_fPosition != _fPosition || roMemo.m_fWindX != oWind.x ||
        roMemo.m_fWindY != oWind.y)
    {
        const SRoadDirection& roDirection = m_fn_roGetRoadDirectionAt(_fPosition);
        const float fCross = roDirection.m_fX * oWind.y - roDirection.m_fY * oWind.x;
        roMemo = {s_poSpline, _fPosition, oWind.x, oWind.y, fCross > 0.0f ? 1 : 0, 0.0f, fnLength(oWind.x, oWind.y)};
        const float fNorm = roMemo.m_fWindSpeed * fnLength(roDirection.m_fX, roDirection.m_fY);
        // Without wind there is no crosswind.
        if (fNorm > 0.0f)
            roMemo.m_fAngle = std::asin(std::clamp(fCross / fNorm, -1.0f, 1.0f));
    }
    *_piSide = roMemo.m_iSide;
    *_pfAngle = roMemo.m_fAngle;
    *_pfWindSpeed = roMemo.m_fWindSpeed;
    VZ_ASSERT(*_pfAngle>-10.0f && *_pfAngle<10.0f, "Bad wind angle");
}

const IRS2_CAbstractCyclist::SRoadDirection& IRS2_CAbstractCyclist::m_fn_roGetRoadDirectionAt(float _fPosition) const
{
    // A place that is not a number never matches, and is read each time.
    SRoadDirection& roMemo = m_oRoadDirection;
    if (roMemo.m_poSpline != s_poSpline || roMemo.m_fPosition != _fPosition)
    {
        Scene_CPoint3 oDirection;
        if (s_poSpline)
            s_poSpline->fnGetBorderDirections(_fPosition, &oDirection, nullptr, false);
        roMemo = {s_poSpline, _fPosition, oDirection.x, oDirection.y};
    }
    return roMemo;
}

float IRS2_CAbstractCyclist::m_fn_fGetWindSpeed() const
{
    const IRS2_CWind* poWind = m_poRace ? m_poRace->m_fn_poGetWind() : nullptr;
    if (!poWind || !s_poSpline)
        return 0.0f;
    const InRacePacket_SVector3 oWind = poWind->m_fn_oGetWind();
    return fnLength(oWind.x, oWind.y);
}

float IRS2_CAbstractCyclist::m_fn_fGetBordureFactor() const
{
    int iSide = 0;
    float fAngle = 0.0f;
    float fWindSpeed = 0.0f;
    m_fn_vGetWindAngle(m_fSplinePosition, &iSide, &fAngle, &fWindSpeed);
    const float g = m_fn_fGetGradientAt(m_fSplinePosition);
    if (fWindSpeed > 7.0f && std::fabs(fAngle) > 0.35f && std::fabs(2.0f * g) < 0.1f)
        return iSide ? -0.8f : 0.8f;
    return 0.0f;
}

void IRS2_CAbstractCyclist::m_fn_vUpdateEnvironment(float _fPosition)
{
    const float g = m_fn_fGetGradientAt(_fPosition);
    m_fWindAction = 0.0f;
    if (const IRS2_CWind* poWind = m_poRace ? m_poRace->m_fn_poGetWind() : nullptr; poWind && s_poSpline)
    {
        const SRoadDirection& roDirection = m_fn_roGetRoadDirectionAt(_fPosition);
        const InRacePacket_SVector3 oWind = poWind->m_fn_oGetWind();
        m_fWindAction = oWind.x * roDirection.m_fX + oWind.y * roDirection.m_fY;
    }
    m_fWindExposure = fnLerp(fnRatio(g, -0.1f, 0.1f), 1.0f, 0.2f);

    const float fAbs = std::fabs(g);
    float fExposure = 0.1f;
    if (fAbs < 0.02f)
        fExposure = 1.0f;
    else if (fAbs < 0.05f)
        fExposure = fnLerp(fnRatio(fAbs, 0.02f, 0.05f), 1.0f, 0.4f);
    else if (fAbs < 0.09f)
        fExposure = fnLerp(fnRatio(fAbs, 0.05f, 0.09f), 0.4f, 0.1f);
    m_fAeroExposure = g < 0.0f ? 1.0f - 0.5f * fExposure : 0.5f * fExposure;
    if (m_fn_iGetSampleTagAt(_fPosition) == 1)
        m_fAeroExposure *= 0.25f;

    if (g > 0.0f)
        m_fAttackPower = fnLerp(fnRatio(g, 0.0f, 0.1f), 120.0f, 135.0f);
    else if (g < 0.0f)
        m_fAttackPower = fnLerp(1.0f - fnRatio(g, -0.1f, 0.0f), 120.0f, 114.0f);
    else
        m_fAttackPower = 120.0f;
    m_fCapacity = m_fn_fGetCapacity(_fPosition);
}

// --- Cost factors ---------------------------------------------------------------------------------

float IRS2_CAbstractCyclist::m_fn_fGetCostFactorOf(int _ePowerCoeffType) const
{
    return _ePowerCoeffType >= 0 && _ePowerCoeffType < ePowerCoeffType_Count ? m_afCostFactors[_ePowerCoeffType] : 1.0f;
}

void IRS2_CAbstractCyclist::m_fn_vUpdatePlaceInGroupFactor()
{
    m_fPlaceInGroupFactor = 1.0f;
    if (!m_poGroup || m_poGroup->m_fn_iGetNumCyclists() <= 24 || !m_poRace || m_poRace->m_fn_iIsSimulationOnly() ||
        !m_fn_bIsControllable())
        return;
    const IRS2_CAbstractCyclist* poLineEnd = m_poGroup->m_poLineEnd;
    const IRS2_CAbstractCyclist* poHead = m_poGroup->m_fn_poGetHead();
    const IRS2_CAbstractCyclist* poLast = m_poGroup->m_fn_poGetLast();
    if (!poHead || !poLast)
        return;
    const int h0 = (poLineEnd && poLineEnd->m_eRole == eAI_Role_RelayRelayer) ? poLineEnd->m_iPlace : poHead->m_iPlace - 1;
    const int iDiff = m_iPlace - h0;
    const float c = static_cast<float>(poLast->m_iPlace - h0) * 0.25f;
    if (iDiff > 0 && c >= 1.0f)
        m_fPlaceInGroupFactor =
            1.0f + fnRatio(static_cast<float>(m_poGroup->m_fn_iGetNumCyclists()), 25.0f, 45.0f) *
                       (fnRatio(static_cast<float>(iDiff), 1.0f, c) - 1.0f);
}

void IRS2_CAbstractCyclist::m_fn_vUpdateCostFactor(float)
{
    const float a = m_fAeroExposure;
    float fWind = 1.0f;
    if ((m_iKind == 0 || m_iKind == 2) && a > 0.0f)
    {
        // 1 fully sheltered, the drafting gain at full exposure.
        const float d = m_fn_fGetDraftFactor() * 1.0f;
        const float gw = fnLerp(d, 1.15f, m_iKind == 2 ? 0.2f : 0.25f);
        const float h = (gw + 2.0f) / 3.0f;
        fWind = fnLerp(fnRatio(a, 0.0f, 0.5f), 1.0f, h) - fnRatio(a, 0.5f, 1.0f) * (1.0f - gw) * 2.0f / 3.0f;
    }
    m_afCostFactors[ePowerCoeffType_Wind] = fWind;
    m_afCostFactors[ePowerCoeffType_Action] = 1.0f;
    m_afCostFactors[ePowerCoeffType_Slope] = fnLerp(fnRatio(m_fn_fGetGradientAt(m_fSplinePosition), -0.1f, 0.0f), 0.8f, 1.0f);
    m_afCostFactors[ePowerCoeffType_RefCarac] = 1.0f;

    float fRub = 1.0f;
    if (m_iKind == 0)
    {
        m_fn_vUpdatePlaceInGroupFactor();
        const float m = fnRatio(m_fn_fGetWindSpeed(), 10.0f, 15.0f);
        if (a > 0.0f && m > 0.0f)
            fRub = 1.0f + 0.1f * m * a * (1.0f - m_fPlaceInGroupFactor);
    }
    m_afCostFactors[ePowerCoeffType_CaFrotte] = fRub;

    m_fCostFactor = 1.0f;
    for (float fFactor : m_afCostFactors)
        m_fCostFactor *= fFactor;
}

// --- Pacing and effort percentages ------------------------------------------------------------

float IRS2_fnGetPacingPower(const IRS2_CAbstractCyclist* _poCyclist)
{
    const AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
    const float r = std::clamp(_poCyclist->m_fn_fGetRacePercentage() / 100.0f, 0.0f, 1.0f);
    const float fTired = poPhysio ? poPhysio->m_fn_fGetValue(5) : 0.0f;
    const float q = std::clamp(fTired / 100.0f * _poCyclist->m_fn_fGetPacingCoefficient(), 0.0f, 1.0f);
    const float c = (q + 1.0f) / (r + 1.0f);
    const float I = (1.0f / c - c + 1.5f) / 3.0f;
    if (I < 0.5f)
        return fnLerp(fnRatio(I, 0.48f, 0.5f), 0.0f, 100.0f);
    return fnLerp(fnRatio(I, 0.5f, 0.51f), IRS2_CAbstractCyclist_MAX_POWER, IRS2_PACING_MAX_POWER);
}

bool IRS2_fnIsPacingPower(float _fPower)
{
    // A NaN fails both comparisons.
    return _fPower >= IRS2_CAbstractCyclist_MIN_POWER && _fPower <= IRS2_PACING_MAX_POWER;
}

float fn_fGetNormalPowerPercent(const IRS2_CAbstractCyclist* _poCyclist, float _fX)
{
    const AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
    const float fBlue = poPhysio ? poPhysio->m_fn_fGetValue(2) : 0.0f;
    const float fNormalPower = 0.9f * fBlue / std::max(1.0f, _poCyclist->m_fn_fGetCostFactor());
    VZ_ASSERT(fNormalPower>0.0f, "invalid power");
    return std::min(fNormalPower * _fX, 100.0f);
}

float fn_fGetWeatherAdjustedPower(const IRS2_CAbstractCyclist* _poCyclist, float _fX)
{
    const float a = fn_fGetNormalPowerPercent(_poCyclist, 1.0f);
    const float v = _poCyclist->m_fn_fGetCurrentCapacity();
    // A rider without a group is alone in his: his capacity is both extremes.
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const float fLowest = poGroup ? poGroup->m_fMinCapacity : v;
    const float fHighest = poGroup ? poGroup->m_fMaxCapacity : v;
    const float f = fnLerp(fnRatio(v, fLowest, fHighest), 0.8f, 1.2f);
    return std::min(a * _fX * f, 100.0f);
}

float fn_fClampPercent(const IRS2_CAbstractCyclist*, float _fX)
{
    return std::min(100.0f * _fX, 100.0f);
}

float IRS2_CAbstractCyclist::m_fn_fGetClimbEffort() const
{
    const float s = m_fn_fGetHalfSlope();
    if (s < -0.04f)
        return 1.0f;
    const float g = m_poPhysio ? m_poPhysio->m_fn_fGetCollapseGauge() : 0.0f;
    if (g == 0.0f)
        return 1.0f;
    float A = 0.0f;
    if (const SplineInfo* poZones = m_poRace ? m_poRace->m_fn_poGetZoneTable() : nullptr)
    {
        const int iMask = ZONE_MASK_FLAT | ZONE_MASK_CLIMB;
        const float fAtFinish = poZones->m_fn_fGetRemainingZoneLength(m_fn_fGetEndOfRacePosition(), iMask);
        const float fAtStart = poZones->m_fn_fGetRemainingZoneLength(m_fn_fGetStartOfRacePosition(), iMask);
        const float fHere = poZones->m_fn_fGetRemainingZoneLength(m_fSplinePosition, iMask);
        // A course without flat or climbing road has nothing of it ridden.
        if (fAtStart > fAtFinish)
            A = 1.0f - (fHere - fAtFinish) / (fAtStart - fAtFinish);
    }
    const float B = std::clamp(fnRatio(A, 0.8f, 1.01f), 0.0f, 1.0f);
    const float C = std::clamp(fnRatio(g / 100.0f, 0.0f, 0.8f), 0.0f, 1.0f);
    const float F = (1.5f * ((B + 1.0f) / (C + 1.0f) - 0.5f) - 1.5f * ((C + 1.0f) / (B + 1.0f) - 2.0f)) / 4.5f;
    if (F >= 0.5f)
        return 1.0f;
    const float J = fnLerp(fnRatio(F, 0.48f, 0.5f), 0.7f, 1.0f);
    return fnLerp(fnRatio(s, -0.04f, -0.01f), 1.0f, J);
}
