// The incident generators: flat tyres and falls.
#include "race/server/events/IncidentGenerator.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// No incident at the very start or (flat tyres) in the finale, nor a fall on the line.
constexpr float INCIDENT_FIRST_PERCENT = 5.0f;
constexpr float FLAT_TIRE_LAST_PERCENT = 97.0f;
constexpr float FALL_LAST_PERCENT = 99.9f;
// Riders climbing this steeply are too slow to fall.
constexpr float FALL_MAX_HALF_SLOPE = 0.02f;
// The actions of a rider lying on the road.
constexpr int ACTION_FIRST_ON_THE_ROAD = 30;
constexpr int ACTION_LAST_ON_THE_ROAD = 33;
// Above the highest rate of a fall any situation gives (a sharp bend downhill in the rain for
// a poor descender who attacks: 4 x 4 x 4.15e-5 x 1.1 x 13, about 0.0095).
constexpr float FALL_MAX_RATE = 0.01f;

float fnRain(const IRS2_CAbstractRace* _poRace)
{
    return Math_fnGetRatio(_poRace ? _poRace->m_fn_fGetRain() : 0.0f, 0.0f, 0.3f);
}

// Whether the rider rides a cobbled sample of a spline that has cobbles.
bool fnOnCobbles(const CRaceSpline* _poSpline, float _fPosition)
{
    return _poSpline && _poSpline->fnHasPavement() && _poSpline->fnGetSampleTag(_fPosition) == 1;
}

} // namespace

// --- The base -----------------------------------------------------------------------------------

void IRS2_CAbstractIncidentGenerator::m_fn_vUpdate(float _fDt)
{
    m_fClock += _fDt;
    m_fSecond += _fDt;
    if (m_fSecond > 1.0f)
    {
        m_fDraw = m_fn_fRandom();
        m_fSecond = 0.0f;
    }
}

float IRS2_CAbstractIncidentGenerator::m_fn_fGetCyclistDraw(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < s_iMaxCyclists ? m_afCyclistDraws[_iIndex] : 0.0f;
}

void IRS2_CAbstractIncidentGenerator::m_fn_vSetDraws(float _fDraw, float _fCyclistDraw)
{
    m_fDraw = _fDraw;
    std::fill(std::begin(m_afCyclistDraws), std::end(m_afCyclistDraws), _fCyclistDraw);
}

float IRS2_CAbstractIncidentGenerator::m_fn_fRandom() const
{
    CRandomUnique* poRandom = &IRS2_fnGetRaceRandom(m_poRace);
    // A draw of 1.0 is folded back into [0, 1).
    const float fDraw = poRandom->m_fn_fGetFloat();
    return fDraw < 1.0f ? fDraw : 0.0f;
}

void IRS2_CAbstractIncidentGenerator::m_fn_vDrawAll(IRS2_CAbstractRace* _poRace)
{
    m_poRace = _poRace;
    m_fDraw = m_fn_fRandom();
    for (float& rfDraw : m_afCyclistDraws)
        rfDraw = m_fn_fRandom();
}

bool IRS2_CAbstractIncidentGenerator::m_fn_bTriggers(const IRS2_CAbstractCyclist* _poCyclist, float _fRate) const
{
    return std::fabs(m_fn_fGetCyclistDraw(_poCyclist->m_fn_iGetRaceIndex()) - m_fDraw) < _fRate / 2.0f;
}

int IRS2_CAbstractIncidentGenerator::m_fn_iRecord(const IRS2_CAbstractCyclist* _poCyclist, int _iOutcome)
{
    const int iIndex = _poCyclist->m_fn_iGetRaceIndex();
    if (!VZ_CHECK(iIndex >= 0 && iIndex < s_iMaxCyclists, "an incident of a rider without a race index"))
        return IRS2_eIncident_None;
    if (m_fClock - m_afLastIncident[iIndex] < s_fMinInterval)
        return IRS2_eIncident_None;
    m_afLastIncident[iIndex] = m_fClock;
    return _iOutcome;
}

// --- Flat tyres -----------------------------------------------------------------------------------

float IRS2_CFlatTireGenerator::s_fn_fGetRate(float _fRain, bool _bCobbles)
{
    return _bCobbles ? (_fRain + 1.0f) * 0.0001f : (3.0f * _fRain + 1.0f) * 2.075e-6f;
}

int IRS2_CFlatTireGenerator::m_fn_iCheck(IRS2_CAbstractCyclist* _poCyclist)
{
    if (!_poCyclist || !IRS2_CSplineActor::s_poSpline)
        return IRS2_eIncident_None;
    // A draw farther from the current one than the highest rate (cobbles in the heaviest rain)
    // lets no tyre go flat: neither the rider's share of the race nor the road is read.
    if (!m_fn_bTriggers(_poCyclist, s_fn_fGetRate(1.0f, true)))
        return IRS2_eIncident_None;
    const float p = _poCyclist->m_fn_fGetRacePercentage();
    if (p < INCIDENT_FIRST_PERCENT || p >= FLAT_TIRE_LAST_PERCENT)
        return IRS2_eIncident_None;
    const float e = s_fn_fGetRate(fnRain(m_poRace), fnOnCobbles(IRS2_CSplineActor::s_poSpline, _poCyclist->m_fn_fGetSplinePosition()));
    return m_fn_bTriggers(_poCyclist, e) ? m_fn_iRecord(_poCyclist, IRS2_eIncident_Light) : IRS2_eIncident_None;
}

// --- Falls ----------------------------------------------------------------------------------------

int IRS2_CFallGenerator::m_fn_iDrawOutcome() const
{
    const float u = m_fn_fRandom();
    if (u < 0.05f)
        return IRS2_eIncident_Out;
    return u < 0.35f ? IRS2_eIncident_Injury : IRS2_eIncident_Light;
}

int IRS2_CFallGenerator::m_fn_iRecordFall(const IRS2_CAbstractCyclist* _poCyclist)
{
    // What the fall does to the rider, and what the game hears of it, is the race's to decide.
    return m_fn_iRecord(_poCyclist, m_fn_iDrawOutcome());
}

int IRS2_CFallGenerator::m_fn_iCheck(IRS2_CAbstractCyclist* _poCyclist)
{
    const CRaceSpline* poSpline = IRS2_CSplineActor::s_poSpline;
    if (!_poCyclist || !poSpline)
        return IRS2_eIncident_None;
    IRS2_CSplineActor* poAhead = _poCyclist->m_fn_poGetNeighbour(eSplineActorQuadrant_Ahead);
    const IRS2_CAbstractCyclist* F = poAhead ? poAhead->m_fn_poAsCyclist() : nullptr;
    const bool bLyingAhead = F && F->m_fn_eGetAction() >= ACTION_FIRST_ON_THE_ROAD && F->m_fn_eGetAction() <= ACTION_LAST_ON_THE_ROAD;
    const float v = _poCyclist->m_fn_fGetSplineSpeed();
    // Most ticks the rider's draw lies farther from the current one than the highest rate lets
    // him fall: he does not, unless a rider lying just ahead brings him down, and neither his
    // share of the race nor the slope is read. (A speed that is not a number takes the long way,
    // where the rate reports it.)
    if (!bLyingAhead && !std::isnan(v) && !m_fn_bTriggers(_poCyclist, FALL_MAX_RATE))
        return IRS2_eIncident_None;

    const float p = _poCyclist->m_fn_fGetRacePercentage();
    const float fHalfSlope = _poCyclist->m_fn_fGetHalfSlope();
    if (p < INCIDENT_FIRST_PERCENT || p > FALL_LAST_PERCENT || fHalfSlope > FALL_MAX_HALF_SLOPE)
        return IRS2_eIncident_None;

    const float fPosition = _poCyclist->m_fn_fGetSplinePosition();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const float g = poGroup ? static_cast<float>(poGroup->m_fn_iGetNumCyclists()) : 1.0f;
    const float w = fnRain(m_poRace);
    float fRight = 0.0f;
    float fLeft = 0.0f;
    poSpline->fnGetLeftRightCurvature(fPosition, &fRight, &fLeft, false);
    const float c = Math_fnGetRatio(std::fabs(fRight + fLeft) / 2.0f, 0.0f, 0.06f);
    const float d = _poCyclist->m_fn_fGetNeighbourDistance(eSplineActorQuadrant_Ahead);
    float m = 3.4028235e38f;
    for (int i = 0; i < eSplineActorQuadrant_NumSlots; ++i)
    {
        IRS2_CSplineActor* poNeighbour = _poCyclist->m_fn_poGetNeighbour(i);
        if (!poNeighbour || !poNeighbour->m_fn_poAsCyclist())
            continue;
        const bool bSide = i == eSplineActorQuadrant_Line0Side || i == eSplineActorQuadrant_Line1Side;
        const float fDistance = _poCyclist->m_fn_fGetNeighbourDistance(i);
        m = std::min(m, bSide ? fDistance / 2.0f : fDistance);
    }
    const int q = _poCyclist->m_fn_iGetDuelLevel();
    const bool bFinishSprint = _poCyclist->m_fn_bIsNearFinishSprint() && _poCyclist->m_fn_bIsNextCheckpointArrival();
    const bool bCobbles = fnOnCobbles(poSpline, fPosition);
    const bool bSharpBend = c >= 1.0f;

    // A rider lying on the road just ahead brings the rider down.
    if (bLyingAhead)
    {
        bool bDown = false;
        if (bFinishSprint)
            bDown = (q == 2 && d < 0.6f && m_fn_fRandom() < 0.8f) || (q == 1 && d < 0.2f && m_fn_fRandom() < 0.1f) ||
                    (q == 0 && d < 0.1f && m_fn_fRandom() < 0.01f);
        else if (bCobbles)
            bDown = d < 0.1f && v > 8.0f && m_fn_fRandom() < 0.7f;
        else if (!bSharpBend)
            bDown = d < 0.1f && v > 10.0f;
        else
            bDown = d < 0.05f && v > 8.0f;
        if (bDown)
            return m_fn_iRecordFall(_poCyclist);
    }

    float e = 0.0f;
    if (bFinishSprint)
    {
        const float b = q == 2 ? 6.0f : q == 1 ? 1.5f : 0.0f;
        if (!bSharpBend)
            e = (b + 1.0f) * (0.33f * w + 1.0f) * 2.5e-6f * Math_fnInterpolate(Math_fnGetRatio(g, 20.0f, 100.0f), 0.0f, 1.0f) *
                (1.0f - Math_fnGetRatio(m, 0.75f, 1.0f));
        else
            e = (b + 1.0f) * (w + 1.0f) * 0.00025f;
    }
    else if (bCobbles)
    {
        const float fCobble = _poCyclist->m_fn_roGetCharacs().m_fCobble;
        e = (2.0f * w + 1.0f) * 2.083e-5f * (1.0f + (1.0f - Math_fnGetRatio(fCobble, 60.0f, 75.0f))) *
            (2.0f * (1.0f - Math_fnGetRatio(fHalfSlope, -0.06f, 0.0f)) + 1.0f) * Math_fnInterpolate(Math_fnGetRatio(g, 20.0f, 100.0f), 0.8f, 1.2f);
    }
    else if (!bSharpBend)
        e = (2.0f * w + 1.0f) * 5.5e-7f * Math_fnInterpolate(Math_fnGetRatio(g, 20.0f, 100.0f), 0.0f, 1.0f) *
            Math_fnInterpolate(Math_fnGetRatio(v, 11.1f, 13.9f), 0.5f, 1.0f) * (1.0f - Math_fnGetRatio(m, 0.75f, 1.0f));
    else
    {
        const float fDownhill = _poCyclist->m_fn_roGetCharacs().m_fDownhill;
        const float t = (1.0f - Math_fnGetRatio(fHalfSlope, -0.06f, 0.0f)) * (1.0f - Math_fnGetRatio(fDownhill, 60.0f, 80.0f) + 2.0f);
        e = (t + 1.0f) * (3.0f * w + 1.0f) * 4.15e-5f * Math_fnInterpolate(Math_fnGetRatio(g, 1.0f, 10.0f), 0.9f, 1.1f);
        if (_poCyclist->m_fn_bIsControllable() && _poCyclist->m_fn_bIsAttacking())
            e *= 4.0f * t + 1.0f;
    }
    return m_fn_bTriggers(_poCyclist, e) ? m_fn_iRecordFall(_poCyclist) : IRS2_eIncident_None;
}
