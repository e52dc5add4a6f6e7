// The race vehicle: its body, its forces, its motion step and what the packets read of it.
#include "race/server/vehicles/Vehicule.h"

#include "core/basic/Assert.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "stage/RaceSpline.h"

#include <algorithm>

namespace {

// Body extents (towards line 1, towards line 0, front, rear) of a car and of a motorbike.
struct SExtents
{
    float m_fLine1;
    float m_fLine0;
    float m_fFront;
    float m_fRear;
};
constexpr SExtents g_oCarExtents = {3.0f, 3.0f, 4.0f, 5.0f};
constexpr SExtents g_oMotorbikeExtents = {2.5f, 2.5f, 2.0f, 4.0f};

// Following: how far out of place the vehicle may be before it swings to the road side.
constexpr float g_fFollowRange = 8.0f;
constexpr float g_fFollowLateralRange = 2.0f;
constexpr float g_fSwingLateral = 10.0f;
constexpr float g_fFollowLongGain = 0.8f;
constexpr float g_fFollowLatGain = 0.3f;
// The pull towards the ideal line outside a band of 0.2 around it.
constexpr float g_fIdealLineBand = 0.2f;
constexpr float g_fIdealLineGain = 0.2f;

void fnCheckForce(float _fLong)
{
    VZ_ASSERT(_fLong > -10000.0f && _fLong < 10000.0f, "invalid force...");
}

} // namespace

IRS2_CVehicule::IRS2_CVehicule(int _eKind)
    : IRS2_CSplineActor(_eKind == eVehiculeKind_Car ? eVehiculeKind_Car : eVehiculeKind_Motorbike,
                        _eKind == eVehiculeKind_Car ? g_oCarExtents.m_fLine1 : g_oMotorbikeExtents.m_fLine1,
                        _eKind == eVehiculeKind_Car ? g_oCarExtents.m_fLine0 : g_oMotorbikeExtents.m_fLine0,
                        _eKind == eVehiculeKind_Car ? g_oCarExtents.m_fFront : g_oMotorbikeExtents.m_fFront,
                        _eKind == eVehiculeKind_Car ? g_oCarExtents.m_fRear : g_oMotorbikeExtents.m_fRear)
{
    VZ_CHECK(_eKind == eVehiculeKind_Car || _eKind == eVehiculeKind_Motorbike, "a vehicle is a car or a motorbike");
}

void IRS2_CVehicule::m_fn_vComputeForces(float* _pfLong, float* _pfLat, float _fDt)
{
    float fLong = 0.0f, fLat = 0.0f;
    for (int iKind = 0; iKind < IRS2_VEHICULE_NUM_FORCE_KINDS; ++iKind)
    {
        float fKindLong = 0.0f, fKindLat = 0.0f;
        m_fn_vComputeForce(iKind, &fKindLong, &fKindLat, _fDt);
        fLong += fKindLong;
        fLat += fKindLat;
    }
    fnCheckForce(fLong);
    *_pfLong = fLong;
    *_pfLat = fLat;
}

void IRS2_CVehicule::m_fn_vComputeForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt)
{
    *_pfLong = 0.0f;
    *_pfLat = 0.0f;
    switch (_iKind)
    {
    case 0:
        m_fn_vComputeAvoidanceForce(_pfLong, _pfLat, _fDt);
        *_pfLat *= 2.0f;
        break;
    case 1:
        if (m_fn_iGetWishMode() == eSplineActorWish_FollowTarget)
            m_fn_vComputeFollowForce(_pfLong, _pfLat);
        break;
    case 3:
        m_fn_vComputeOvertakeForce(_pfLong, _pfLat);
        *_pfLong *= 0.5f;
        break;
    case 4:
        *_pfLong = -m_fSpeed;
        break;
    case 5:
    {
        // The road's centre where there is no spline, as the spline answers without a stage's line.
        const float fIdealLine = s_poSpline ? s_poSpline->fnGetIdealLineAhead(m_fSplinePosition) : 0.5f;
        const float fLow = fIdealLine - g_fIdealLineBand, fHigh = fIdealLine + g_fIdealLineBand;
        const float fBestLineDelta = m_fLine < fLow ? fLow - m_fLine : (m_fLine > fHigh ? fHigh - m_fLine : 0.0f);
        if (m_fLine < fLow)
            VZ_ASSERT(fBestLineDelta >= 0.0f, "signe qui pue");
        else if (m_fLine > fHigh)
            VZ_ASSERT(fBestLineDelta <= 0.0f, "signe qui pue");
        *_pfLat = fBestLineDelta * g_fIdealLineGain;
        break;
    }
    default: // 2 and 6: none for a vehicle
        break;
    }
    fnCheckForce(*_pfLong);
}

float IRS2_CVehicule::s_fn_fGetTargetPropulsion(IRS2_CAbstractCyclist* _poCyclist)
{
    // The rider's own propulsion of the tick (computed once per tick, so asking is free when
    // the rider already knows it).
    float fLong = 0.0f, fLat = 0.0f, fLongCopy = 0.0f, fLatCopy = 0.0f;
    _poCyclist->m_fn_vComputeRollForce(&fLong, &fLat, &fLongCopy, &fLatCopy, 0.0f, 0);
    return fLong;
}

void IRS2_CVehicule::m_fn_vComputeFollowForce(float* _pfLong, float* _pfLat)
{
    IRS2_CAbstractCyclist* poTarget = m_fn_poGetWishTarget();
    if (!poTarget)
        return;
    const float fPropulsion = s_fn_fGetTargetPropulsion(poTarget);
    float fLong = 0.0f, fLat = 0.0f;
    m_fn_vGetRelativePosition(poTarget, &fLong, &fLat);
    float fE = s_fn_fApplyDeadZone(fLong - m_fn_fGetWishLongOffset(), m_fn_fGetWishLongDeadZone());
    float fF = s_fn_fApplyDeadZone(fLat - m_fn_fGetWishLatOffset(), m_fn_fGetWishLatDeadZone());
    // Far from its place the vehicle takes the nearer road side to pass the riders.
    if (fE < -g_fFollowRange || fE > g_fFollowRange)
        fF = m_fLine < 0.5f ? -g_fSwingLateral : g_fSwingLateral;
    fE = std::clamp(fE, -g_fFollowRange, g_fFollowRange);
    fF = std::clamp(fF, -g_fFollowLateralRange, g_fFollowLateralRange);
    *_pfLong = static_cast<float>(static_cast<double>(fE) * static_cast<double>(g_fFollowLongGain) + fPropulsion);
    *_pfLat = fF * g_fFollowLatGain;
    VZ_ASSERT(*_pfLong > -10000.0f && *_pfLong < 10000.0f, "invalid force...");
}

void IRS2_CVehicule::m_fn_vFollow(IRS2_CAbstractCyclist* _poCyclist, float _fDistance)
{
    m_fn_vSetFollowTarget(0.0f, _poCyclist, _fDistance, 0.0f, 1.0f, 3.0f);
}

void IRS2_CVehicule::m_fn_vPlace(float _fPosition, float _fLine)
{
    VZ_ASSERT(0.0f <= _fLine && _fLine <= 1.0f, "0.0f<=_fLine && _fLine<=1.0f");
    m_fn_vSetSplineActorPosition(_fPosition);
    m_fn_vSetSplineActorSpeed(0.0f);
    m_fn_vSetSplineActorAcceleration(0.0f);
    IRS2_CSplineActor::m_fn_vSetLine(_fLine);
}

int IRS2_CVehicule::m_fn_iGetFollowedCyclist() const
{
    const IRS2_CAbstractCyclist* poTarget = m_fn_poGetWishTarget();
    if (m_fn_iGetWishMode() != eSplineActorWish_FollowTarget || !poTarget || !m_poCyclistManager)
        return IRS2_VEHICULE_NO_CYCLIST;
    for (int i = 0; i < m_poCyclistManager->m_fn_iGetNumCyclists(); ++i)
        if (m_poCyclistManager->m_fn_poGetCyclist(i) == poTarget)
            return i;
    return IRS2_VEHICULE_NO_CYCLIST;
}

void IRS2_CVehicule::m_fn_vSetSplinePosition(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CVehicule::m_fn_vSetSplineSpeed(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CVehicule::m_fn_vSetAcceleration(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CVehicule::m_fn_vSetLine(float)
{
    VZ_REPORT("falsex", "not useful on server");
}
