// Small helpers the one-day rules share: answering a decision, the rider's energy and place in
// the race, locking his strategic group or his own decision. Internal to the rule files.
#pragma once

#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/StrategicGroup.h"

class IRS2_CNormalStrategy;
class IRS2_CPeloton;

namespace classic_rules {

constexpr int DECLINE = eAI_Tactic_NotInitialized;
// Sensation masks: normal or on fire, on fire only, any.
constexpr int SENSATIONS_NOT_COLLAPSED = 3;
constexpr int SENSATIONS_ON_FIRE = 2;
constexpr int SENSATIONS_ANY = -1;
constexpr float NO_SLOPE_LIMIT = 3.4028235e38f;
constexpr float NO_DISTANCE_LIMIT = 3.4028235e38f;
// Every leader type of either race kind.
constexpr int ANY_LEADER_TYPE = (1 << 18) - 1;
// The attackers a rule looks at ahead of the rider in his group.
constexpr int MAX_ATTACKERS_AHEAD = 10;

inline int fnDecide(float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, float _fEffort, IRS2_CAbstractCyclist* _poTarget,
                    int _eTactic)
{
    *_pfEffortFactor = _fEffort;
    *_ppoTarget = _poTarget;
    return _eTactic;
}

inline float fnEnergy(const IRS2_CAbstractCyclist* _poCyclist)
{
    const AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
    return poPhysio ? poPhysio->m_fn_fGetBlueEnergyPercent() : 0.0f;
}

// The half slope at the rider, flat without a race spline.
inline float fnSlope(const IRS2_CAbstractCyclist* _poCyclist)
{
    return IRS2_CSplineActor::s_poSpline ? _poCyclist->m_fn_fGetHalfSlope() : 0.0f;
}

inline float fnRemainingDistance(const IRS2_CAbstractCyclist* _poCyclist)
{
    return IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - _poCyclist->m_fn_fGetSplinePosition();
}

// Locks the rider's strategic group for a number of 5-second steps unless it is locked already.
inline void fnActivate(IRS2_CAbstractCyclist* _poCyclist, int _iSteps)
{
    IRS2_CStrategicGroup* poGroup = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    if (poGroup && !poGroup->m_fn_bIsLocked())
        poGroup->m_fn_vActivate(_iSteps, 0);
}

// The rider's own decision locks on a tactic for a while unless it is locked already.
inline void fnOwnLock(IRS2_CAbstractCyclist* _poCyclist, int _eTactic, float _fSeconds)
{
    if (_poCyclist->m_fn_iGetDecisionLocked())
        return;
    _poCyclist->m_fn_vSetDecisionLocked(1);
    _poCyclist->m_fn_vSetDecisionLockTime(_fSeconds);
    _poCyclist->m_fn_vSetTactic(_eTactic);
}

// The teammates of the rider's strategic group, 0 without one.
inline int fnNumTeammates(IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_CStrategicGroup* poGroup = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    return poGroup ? poGroup->m_fn_iGetNumTeammates() : 0;
}

// The rider's first leader type (the lowest bit of his mask among the 18), 0 without any.
inline int fnPrimaryLeaderType(const IRS2_CAbstractCyclist* _poCyclist)
{
    const int iMask = _poCyclist->m_fn_iGetLeaderTypeMask();
    for (int t = 0; t < 18; ++t)
        if (iMask & (1 << t))
            return t;
    return 0;
}

// Whether the rules steer a rider: every rider in a race nobody watches, else the riders the
// player does not control.
inline bool fnIsRunByComputer(IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractRace* poRace = _poCyclist->m_fn_poGetRace();
    return (poRace && poRace->m_fn_iIsSimulationOnly()) || _poCyclist->m_fn_roGetOrderControllers().m_fn_bIsComputerControlled();
}

// The multi-player test of the escape rules: a player's rider rides in a group ahead of the
// rider's and another in the rider's own group, in a race whose control the computer teams
// share.
bool fnPlayersUpTheRoad(IRS2_CNormalStrategy* _poStrategy, const IRS2_CPeloton* _poGroup);

} // namespace classic_rules
