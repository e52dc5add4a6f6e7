// The spline actor's motion step: any actor (rider or vehicle) moved along the race spline by
// the forces it sums (AbstractCyclistForces.cpp for a rider's), its speed, line and cornering, and the
// room the best sprinters keep near a hill finish.
#include "race/server/cyclist/SplineActor.h"

#include "core/tools/MathTool.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// The highest speed of any actor, m/s.
constexpr float MOTION_MAX_SPEED = 30.0f;
// Cobbles narrow the road a rider can use.
constexpr float MOTION_COBBLE_WIDTH = 0.7f;
// Sprinters near a hill finish keep this far behind one another, and a metre apart beside.
constexpr float MOTION_CONTACT_GAP = 1.9f;

} // namespace

float IRS2_fnGetCorneringSpeed(float _fCornering, float _fSpeed)
{
    const float cc = std::clamp((_fCornering - 0.3f) / 2.2f, 0.0f, 1.0f);
    const float dv = std::clamp((_fSpeed - 6.9444447f) / 4.166667f, 0.0f, 1.0f);
    return 6.9444447f + (_fSpeed - 6.9444447f) * (1.0f - 0.9f * cc * dv);
}

float IRS2_fnGetLineOnWiderRoad(float _fLine, float _fWidthBefore, float _fWidthAfter)
{
    if (!(_fWidthBefore < _fWidthAfter))
        return _fLine;
    return _fWidthBefore * (_fLine - 0.5f) / _fWidthAfter + 0.5f;
}

void IRS2_CSplineActor::m_fn_vMove(IRS2_CSplineActor* _poActor, float _fDt)
{
    float ax = 0.0f;
    float ay = 0.0f;
    _poActor->m_fn_vComputeForce(&ax, &ay, _fDt);
    IRS2_CAbstractCyclist* poCyclist = _poActor->m_fn_poAsCyclist();

    float fSpeed = std::clamp(_poActor->m_fSpeed, 0.0f, MOTION_MAX_SPEED);
    float fLine = std::clamp(_poActor->m_fLine, 0.0f, 1.0f);
    float fPosition = _poActor->m_fSplinePosition;
    const float W0 = _poActor->m_fn_fGetRoadWidthAt(fPosition);
    const float fAcceleration = 0.5f * ax;
    fSpeed = std::clamp(fSpeed + 0.5f * ax * _fDt, 0.0f, MOTION_MAX_SPEED);

    float fCornering = 0.0f;
    if (poCyclist)
        fCornering = poCyclist->m_fn_fGetCornering();
    else if (s_poSpline)
        fCornering = s_poSpline->fnGetValueAhead(fPosition);
    fPosition += IRS2_fnGetCorneringSpeed(fCornering, fSpeed) * _fDt;

    // Where the road widens, keep the distance to its centre.
    float W1 = _poActor->m_fn_fGetRoadWidthAt(fPosition);
    if (s_poSpline && _poActor->m_fn_iGetSampleTagAt(fPosition) == 1)
        W1 *= MOTION_COBBLE_WIDTH;
    fLine = IRS2_fnGetLineOnWiderRoad(fLine, W0, W1);
    fLine = std::clamp(fLine + std::min(_fDt, 0.5f) * ay * fSpeed / MOTION_MAX_SPEED, 0.0f, 1.0f);
    _poActor->m_fAcceleration = fAcceleration;
    _poActor->m_fSpeed = fSpeed;
    _poActor->m_fSplinePosition = fPosition;
    _poActor->m_fn_vSetLine(fLine);
    if (!poCyclist)
        return;

    // Near a hill finish the best sprinters of a bunch keep apart.
    if (poCyclist->m_fn_iGetKind() == 0 && W1 > 0.0f)
    {
        const IRS2_CPeloton* poGroup = poCyclist->m_fn_poGetGroup();
        const float fGroupSize = poGroup ? static_cast<float>(poGroup->m_fn_iGetNumCyclists()) : 0.0f;
        const float u = Math_fnInterpolate(Math_fnGetRatio(fGroupSize, 20.0f, 80.0f), 45.0f, 75.0f);
        if (poCyclist->m_fn_roGetCharacs().m_fSprint > u && poCyclist->m_fn_bIsNearHillFinish())
        {
            for (int iSlot = 0; iSlot < eSplineActorQuadrant_NumSlots; ++iSlot)
            {
                IRS2_CSplineActor* poOther = _poActor->m_apoNeighbours[iSlot];
                IRS2_CAbstractCyclist* poOtherCyclist = poOther ? poOther->m_fn_poAsCyclist() : nullptr;
                if (!poOtherCyclist || !(poOtherCyclist->m_fn_roGetCharacs().m_fSprint > u))
                    continue;
                float dLong = 0.0f;
                float dLat = 0.0f;
                _poActor->m_fn_vComputeRelativePosition(poOther, &dLong, &dLat);
                if (!(std::fabs(dLat) < 1.0f && dLong > 0.0f && dLong < MOTION_CONTACT_GAP))
                    continue;
                float fNewPosition = _poActor->m_fSplinePosition;
                float fNewLine = _poActor->m_fLine;
                if (dLat == 0.0f)
                    fNewPosition += dLong - MOTION_CONTACT_GAP;
                else if (dLong / std::fabs(dLat) > MOTION_CONTACT_GAP)
                {
                    fNewPosition += dLong - MOTION_CONTACT_GAP;
                    fNewLine += dLat * (1.0f - MOTION_CONTACT_GAP / dLong) / W1;
                }
                else
                {
                    fNewPosition += dLong - dLong / std::fabs(dLat);
                    fNewLine += (dLat > 0.0f ? dLat - 1.0f : dLat + 1.0f) / W1;
                }
                _poActor->m_fn_vSetLine(std::clamp(fNewLine, 0.0f, 1.0f));
                _poActor->m_fSplinePosition = fNewPosition;
            }
        }
    }
    poCyclist->m_fn_vCheckCheckpointCrossing(_poActor->m_fSplinePosition);
    poCyclist->m_fn_vUpdateEnvironment(_poActor->m_fSplinePosition);
}
