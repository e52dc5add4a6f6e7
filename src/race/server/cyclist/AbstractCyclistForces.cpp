// The riders' forces and motion. Every tick a rider sums seven force kinds into a longitudinal
// and a lateral value: the longitudinal terms are speeds and differences of speeds, so that
// the sum is the speed error he closes, and the lateral terms move his line. How strongly he
// avoids, follows, keeps the ideal line or forms echelons depends on the action he rides (the
// factor table below). The motion step that integrates them lies in SplineActorMove.cpp.
#include "race/server/cyclist/AbstractCyclist.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/MathTool.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Per force kind: the longitudinal and lateral weights, and whether its longitudinal term is
// propulsion (the speed the power is derived from).
const float g_afLongWeight[eForceType_Count] = {0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
const float g_afLatWeight[eForceType_Count] = {0.9f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
const int g_aiPropulsive[eForceType_Count] = {1, 1, 0, 0, 0, 0, 0};

// How each action rides: repulsion, ideal line, echelon, follow strength (fresh, blue reserve
// exhausted, green reserve exhausted in follow mode 0), and how strongly a follower takes the
// speed of a rider riding it.
struct SActionForces
{
    float m_fRep;
    float m_fTraj;
    float m_fBord;
    float m_fFolA;
    float m_fFolB;
    float m_fFolC;
    float m_fTgt;
};

const SActionForces g_aoActionForces[eAI_Action_Count] = {
    {0.6f, 0.5f, 1.0f, 0.9f, 0.27f, 0.27f, 1.0f},  // FollowCyclist
    {0.6f, 0.7f, 1.0f, 0.7f, 0.21f, 0.21f, 1.0f},  // SlowDown
    {0.6f, 0.7f, 1.0f, 0.2f, 0.06f, 0.06f, 1.0f},  // FreeEffort
    {0.4f, 0.0f, 1.0f, 0.2f, 0.06f, 0.06f, 1.0f},  // Pilote
    {0.6f, 0.0f, 1.0f, 1.0f, 0.3f, 0.3f, 1.0f},    // FollowPilote
    {0.3f, 0.7f, 1.0f, 1.0f, 0.3f, 0.3f, 0.8f},    // SprintAndFollow
    {0.6f, 0.7f, 1.0f, 0.7f, 0.21f, 0.21f, 1.0f},  // CantFollow
    {0.9f, 0.7f, 1.0f, 1.0f, 0.3f, 0.3f, 1.0f},    // ProtectCyclist
    {0.3f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},    // WarnRaton
    {0.3f, 0.2f, 0.0f, 1.0f, 1.0f, 0.3f, 1.0f},    // RelayAscend
    {0.5f, 0.2f, 0.0f, 1.0f, 1.0f, 0.3f, 1.0f},    // RelayDescend
    {0.3f, 1.0f, -1.0f, 0.1f, 0.03f, 0.03f, 1.0f}, // RelayTake
    {0.3f, 0.2f, -0.5f, 1.0f, 1.0f, 0.3f, 1.0f},   // RelayExit
    {1.0f, 0.7f, 1.0f, 1.0f, 0.3f, 0.3f, 1.0f},    // RelayFollow
    {0.2f, 0.2f, 1.0f, 0.0f, 0.0f, 0.0f, 0.1f},    // Attack
    {0.2f, 0.1f, 1.0f, 0.9f, 0.27f, 0.27f, 0.7f},  // AttackCounter
    {1.0f, 0.7f, 1.0f, 0.9f, 0.27f, 0.27f, 1.0f},  // AttackPosition
    {0.3f, 0.2f, 0.0f, 0.9f, 0.27f, 0.27f, 1.0f},  // RelayAttackPosition
    {0.3f, 0.2f, 0.0f, 0.9f, 0.27f, 0.27f, 1.0f},  // DraftRaton
    {0.1f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.6f},    // Sprint
    {0.6f, 0.7f, 1.0f, 0.7f, 0.21f, 0.21f, 1.0f},  // SprintCounter
    {0.6f, 0.7f, 1.0f, 0.7f, 0.21f, 0.21f, 1.0f},  // TimeTrial
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // Stopping
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // RaceNotStarted
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // WaitingForStartRace
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // WFB
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // FRWFB
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // FLWFB
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // TBB
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // FlatTire
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // FallRGood
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // FallRBad
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // FallLGood
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // FallLBad
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // FallRGoodUp
    {0.6f, 0.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // FallLGoodUp
    {1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // EndOfRace
    {1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // EndingRace
};

const SActionForces& fnActionForces(int _eAction)
{
    static const SActionForces s_oNone = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (!VZ_CHECK(_eAction >= 0 && _eAction < eAI_Action_Count, Basic_fnFormat("action %d has no forces", _eAction)))
        return s_oNone;
    return g_aoActionForces[_eAction];
}

float fnRatio(float _fValue, float _fMin, float _fMax)
{
    return Math_fnGetRatio(_fValue, _fMin, _fMax);
}

} // namespace

// --- Forces -----------------------------------------------------------------------------------------

void IRS2_CAbstractCyclist::m_fn_vComputeForce(float* _pfLong, float* _pfLat, float)
{
    *_pfLong = m_fForceX;
    *_pfLat = m_fForceY;
}

bool IRS2_CAbstractCyclist::m_fn_bGroupHasRelayLine() const
{
    return m_poGroup && m_poGroup->m_poLineEnd && m_poGroup->m_poLineEnd->m_eRole == eAI_Role_RelayRelayer;
}

inline void IRS2_CAbstractCyclist::m_fn_vComputeOwnForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt)
{
    *_pfLong = 0.0f;
    *_pfLat = 0.0f;
    const SActionForces& roAction = fnActionForces(m_eAction);
    switch (_iKind)
    {
    case eForceType_Repulsion:
        m_fn_vComputeAvoidanceForce(_pfLong, _pfLat, _fDt);
        *_pfLong *= roAction.m_fRep;
        *_pfLat *= roAction.m_fRep;
        break;
    case eForceType_Roll:
    {
        float fLongCopy = 0.0f;
        float fLatCopy = 0.0f;
        m_fn_vComputeRollForce(_pfLong, _pfLat, &fLongCopy, &fLatCopy, _fDt, 0);
        break;
    }
    case eForceType_Slope:
        break;
    case eForceType_OverTake:
        m_fn_vComputeOvertakeForce(_pfLong, _pfLat);
        break;
    case eForceType_Resistance:
        *_pfLong = -m_fSpeed;
        break;
    case eForceType_TrajIdeale:
        if (m_fn_bGroupHasRelayLine())
        {
            // The pull fades out over the last 500 m and is gone in the last 100 m.
            const float fGap = m_fn_fGetGapToGroupHead();
            float L = m_poGroup->m_fLineFactor;
            if (m_poGroup->m_fLineDepth > 0.0f)
                L = 1.0f + fnRatio(fGap, 0.0f, m_poGroup->m_fLineDepth) * (m_poGroup->m_fLineFactor - 1.0f);
            const float t = fnRatio(m_fn_fGetEndOfRacePosition() - m_fSplinePosition, 100.0f, 500.0f) * L;
            if (t > 0.0f && s_poSpline)
                *_pfLat = (s_poSpline->fnGetIdealLineAhead(m_fSplinePosition) - m_fLine) * t * 1.5f;
        }
        *_pfLat *= roAction.m_fTraj;
        break;
    case eForceType_Bordure:
        if (m_fn_bGroupHasRelayLine() && m_poGroup->m_fEchelonIntensity > 0.0f)
        {
            int iSide = 0;
            float fAngle = 0.0f;
            float fWindSpeed = 0.0f;
            m_fn_vGetWindAngle(m_fSplinePosition, &iSide, &fAngle, &fWindSpeed);
            const float fRatio = fnRatio(m_poGroup->m_fEchelonIntensity, 0.5f, 0.9f);
            const float k = fRatio * fRatio * fRatio;
            *_pfLat = k * (static_cast<float>(iSide) - m_fLine);
            // Relay riders slide onto the line of the group ahead when it is 5 to 15 m away.
            IRS2_CAbstractCyclistManager* poManager = m_poRace ? m_poRace->m_fn_poGetCyclistManager() : nullptr;
            IRS2_CPeloton* poAhead = (poManager && m_poGroup->m_iIndex > 0 && m_poGroup->m_iIndex <= poManager->m_fn_iGetNumGroups())
                                         ? poManager->m_fn_poGetGroup(m_poGroup->m_iIndex - 1)
                                         : nullptr;
            const IRS2_CAbstractCyclist* poLast = poAhead ? poAhead->m_fn_poGetLast() : nullptr;
            if (poLast && roAction.m_fBord < 0.0f)
            {
                const float w = 1.0f - fnRatio(poLast->m_fSplinePosition - m_fSplinePosition, 5.0f, 15.0f);
                *_pfLat = Math_fnInterpolate(w, roAction.m_fBord * *_pfLat, k * (poLast->m_fLine - m_fLine));
            }
            else
                *_pfLat *= roAction.m_fBord;
        }
        break;
    default:
        VZ_REPORT("falsex", Basic_fnFormat("unknown force kind %d", _iKind));
        break;
    }
    const float* _pfDx = _pfLong;
    const float* _pfDy = _pfLat;
    VZ_ASSERT(*_pfDy>-10000.0f && *_pfDy<10000.0f, "invalid force...");
    VZ_ASSERT(*_pfDx>-10000.0f && *_pfDx<10000.0f, "invalid force...");
}

void IRS2_CAbstractCyclist::m_fn_vComputeForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt)
{
    m_fn_vComputeOwnForce(_iKind, _pfLong, _pfLat, _fDt);
}

void IRS2_CAbstractCyclist::m_fn_vUpdateForces(float _fDt)
{
    float fForceX = 0.0f;
    float fForceY = 0.0f;
    float fPropulsion = 0.0f;
    // The kinds in their order. A subclass may replace the propulsion's and the ideal line's
    // kinds only, so the others are this class's own, called directly (each folds to its case).
    auto fnAddKind = [&](int _iKind) {
        float fx = 0.0f;
        float fy = 0.0f;
        if (_iKind == eForceType_Roll || _iKind == eForceType_TrajIdeale)
            m_fn_vComputeForce(_iKind, &fx, &fy, _fDt);
        else
            m_fn_vComputeOwnForce(_iKind, &fx, &fy, _fDt);
        fx *= g_afLongWeight[_iKind];
        fy *= g_afLatWeight[_iKind];
        if (g_aiPropulsive[_iKind])
            fPropulsion += fx;
        fForceX += fx;
        fForceY += fy;
    };
    static_assert(eForceType_Count == 7, "every force kind is summed below");
    fnAddKind(eForceType_Repulsion);
    fnAddKind(eForceType_Roll);
    fnAddKind(eForceType_Slope);
    fnAddKind(eForceType_OverTake);
    fnAddKind(eForceType_Resistance);
    fnAddKind(eForceType_TrajIdeale);
    fnAddKind(eForceType_Bordure);
    m_fForceX = fForceX;
    m_fForceY = fForceY;
    m_fn_vUpdateCostFactor(_fDt);
    m_fCurrentPower = m_fn_fGetPowerForSpeedHere(&fPropulsion, 1);
    VZ_ASSERT(m_fCurrentPower>-500.0f && m_fCurrentPower<500.0f, Basic_fnFormat("invalid power %f", m_fCurrentPower));
    VZ_ASSERT(m_fForceX>-10000.0f && m_fForceX<10000.0f, Basic_fnFormat("invalid force %f", m_fForceX));
    VZ_ASSERT(m_fForceY>-10000.0f && m_fForceY<10000.0f, Basic_fnFormat("invalid force %f", m_fForceY));
}

void IRS2_CAbstractCyclist::m_fn_vComputeRollForce(float* _pfLong, float* _pfLat, float* _pfLongCopy, float* _pfLatCopy,
                                                   float _fDt, int _iDepth)
{
    if (m_bRollComputed)
    {
        *_pfLong = *_pfLongCopy = m_fRollLong;
        *_pfLat = *_pfLatCopy = m_fRollLat;
        return;
    }
    const float A = m_fn_fGetSpeedForPowerHere(m_fn_fGetWishPower());
    const SActionForces& roAction = fnActionForces(m_eAction);
    const int iMode = m_fn_iGetWishMode();
    float s = roAction.m_fFolA;
    if (m_poPhysio && !m_poPhysio->m_fn_bGetState(3))
        s = roAction.m_fFolB;
    if (iMode == eSplineActorWish_Follow && m_poPhysio && !m_poPhysio->m_fn_bGetState(4))
        s = roAction.m_fFolC;

    // A rider asked while he computes his own answers with his free speed, and keeps that
    // answer out of his cache: his own computation stores the real one.
    const bool bNested = m_bLockWish != 0;
    float fLong = 0.0f;
    float fLat = 0.0f;
    // The Roll force of another rider, brought to this rider's place.
    auto fnAskOther = [&](IRS2_CAbstractCyclist* _poOther) {
        float fOtherLong = 0.0f;
        float fOtherLat = 0.0f;
        float fCopyLong = 0.0f;
        float fCopyLat = 0.0f;
        m_bLockWish = 1;
        _poOther->m_fn_vComputeRollForce(&fOtherLong, &fOtherLat, &fCopyLong, &fCopyLat, _fDt, _iDepth + 1);
        m_bLockWish = 0;
        return m_fn_fTransportSpeed(_poOther, fOtherLong);
    };
    IRS2_CAbstractCyclist* poTarget = m_fn_poGetWishTarget();
    const bool bFollows = (iMode == eSplineActorWish_Follow || iMode == eSplineActorWish_FollowTarget) && poTarget &&
                          poTarget != this && !bNested;
    // Following: the target's speed here, where it rides from here, and how strongly it leads.
    float T = 0.0f;
    float dLong = 0.0f;
    float dLat = 0.0f;
    float k = 0.0f;
    if (bFollows)
    {
        T = fnAskOther(poTarget);
        m_fn_vGetRelativePosition(poTarget, &dLong, &dLat);
        k = s * fnActionForces(poTarget->m_eAction).m_fTgt;
    }
    switch (iMode)
    {
    case eSplineActorWish_Follow:
        fLong = A;
        if (bFollows)
        {
            const float eL = std::clamp(m_fn_fGetWishLongOffset() - dLong, -2.0f, 2.0f);
            const float eT = std::clamp(m_fn_fGetWishLatOffset() - dLat, -2.0f, 2.0f);
            fLong = (T - 0.5f * eL) * k + (1.0f - k) * A;
            fLat = -0.5f * eT;
        }
        break;
    case eSplineActorWish_Power:
    {
        fLong = A;
        IRS2_CSplineActor* poFrontActor = m_fn_poGetNeighbour(eSplineActorQuadrant_Ahead);
        IRS2_CAbstractCyclist* poFront = poFrontActor ? poFrontActor->m_fn_poAsCyclist() : nullptr;
        if (poFront && !m_bLockWish && poFront->m_fn_poGetCyclistProperty(ePropertyType_ProtectedCyclist) != this)
        {
            VZ_ASSERT(!m_bLockWish, "cycle in get force from wish...");
            const float fFront = fnAskOther(poFront);
            const float kFront = (poFront->m_eAction == eAI_Action_Attack && m_eAction == eAI_Action_AttackCounter)
                                     ? s * 0.8f
                                     : s * fnActionForces(poFront->m_eAction).m_fTgt;
            fLong = (1.0f - kFront) * A + kFront * fFront;
        }
        break;
    }
    case eSplineActorWish_FollowTarget:
        fLong = A;
        if (bFollows)
        {
            float o = s_fn_fApplyDeadZone(dLong - m_fn_fGetWishLongOffset(), m_fn_fGetWishLongDeadZone());
            float p = s_fn_fApplyDeadZone(dLat - m_fn_fGetWishLatOffset(), m_fn_fGetWishLatDeadZone());
            // Closing up may be faster downhill.
            const float u = 2.0f * Math_fnInterpolate(fnRatio(m_fn_fGetHalfSlope(), -0.05f, 0.0f), 2.0f, 1.0f);
            o = std::clamp(o, -4.0f, u);
            p = std::clamp(p, -2.0f, 2.0f);
            fLong = (0.5f * o + T) * k + (1.0f - k) * A;
            fLat = 0.5f * p;
        }
        break;
    default:
        break;
    }
    const float* _pfDx = &fLong;
    VZ_ASSERT(*_pfDx>-10000.0f && *_pfDx<10000.0f, "invalid force...");
    *_pfLong = *_pfLongCopy = fLong;
    *_pfLat = *_pfLatCopy = fLat;
    if (!bNested)
    {
        m_bRollComputed = 1;
        m_fRollLong = fLong;
        m_fRollLat = fLat;
    }
}
