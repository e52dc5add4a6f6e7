// The road race's team work, staggered over the ticks: strategy upkeep and decisions, tactics,
// roles turned into actions and actions into steering, each step for a window of teams; and
// what every rider gets each tick: the order controllers, the roles of the end of the race,
// incidents and feeding, and the escape bookkeeping.
#include "race/server/kinds/NormalRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "race/common/SplineInfo.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/StrategicGroup.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns team decisions into riding through a chain in which each stage feeds the next: strategic
// groups, roles, actions, then a wished power or a rider to follow. m_fn_vTeamWork fixes the order
// of that chain and slips the work done for all riders and groups between its stages. The four
// staggered stages share a cursor, a window size and a set of team clocks, all indexed by the
// stage number 0 to 3. A clock is read as the time elapsed for its team and is reset only after
// the stage has run. End of race, incidents and feeding act by setting roles, so they join the
// same chain.
constexpr int GAME_MODE_TUTORIAL = 6;
// The strategic groups' lock time runs in periods of this many seconds.
constexpr float STRATEGY_PERIOD = 5.0f;
// Following distances of the roles that ride behind a target.
constexpr float FOLLOW_COUNTER_DISTANCE = 3.2f;
constexpr float FOLLOW_PILOTE_DISTANCE = 1.6f;
// A negative distance, unlike the two following distances above; it goes into the same first
// action parameter.
constexpr float PROTECT_DISTANCE = -1.0f;
constexpr float WARN_RATON_DISTANCE = -0.8f;
// Incident durations grow from 2 s near the finish to 8 s far from it.
constexpr float INCIDENT_NEAR = 300.0f;
constexpr float INCIDENT_FAR = 1000.0f;
constexpr float FLAT_TIRE_DURATION = 5.0f;
// The stretch past the finish over which riders are stopped is at most this long, and END_MARGIN
// is kept free before the end of the spline.
constexpr float END_RUN_OUT = 50.0f;
constexpr float END_MARGIN = 20.0f;
// Feeding: riders stop eating this close to the finish; a classic's riders eat up in the last
// flat or climbing kilometre when they run low.
constexpr float FEED_LAST_DISTANCE = 300.0f;
constexpr float FEED_CLASSIC_DISTANCE = 1000.0f;
constexpr float FEED_CLASSIC_FOOD = 100.0f;
constexpr float CANT_FOLLOW_FACTOR = 0.7f;

} // namespace

// --- The staggered steps ------------------------------------------------------------------------

int IRS2_CNormalRace::m_fn_iTakeWindow(int _iStep, int* _piTeams)
{
    const int iNumTeams = m_oTeamManager.m_fn_iGetNumValidTeam();
    if (iNumTeams <= 0)
        return 0;
    // The first tick treats all the teams, so that none waits for its turn before it has a
    // strategy, roles and actions.
    int iSize = iNumTeams;
    if (m_iTickCount == 0)
        m_aiStepCursor[_iStep] = 0;
    else
    {
        iSize = m_aiStepSize[_iStep];
        // A window larger than the number of teams would wrap round and treat a team twice in one
        // tick; an empty one would treat none.
        if (!VZ_CHECK(iSize >= 1 && iSize <= iNumTeams, "Bad number of teams to update"))
            iSize = std::clamp(iSize, 1, iNumTeams);
        // The cursor moves before it is used, since tick 0 began at team 0. With 20 teams and a
        // step size of 6, the following windows are 6 to 11, 12 to 17, then 18, 19 and 0 to 3.
        m_aiStepCursor[_iStep] = (m_aiStepCursor[_iStep] + m_aiStepSize[_iStep]) % iNumTeams;
    }
    for (int i = 0; i < iSize; ++i)
    {
        const int iTeam = (m_aiStepCursor[_iStep] + i) % iNumTeams;
        VZ_ASSERT(iTeam >= 0 && iTeam < iNumTeams, "bad teams treated");
        _piTeams[i] = iTeam;
        m_aaiHandled[_iStep][i] = iTeam;
    }
    m_aiNumHandled[_iStep] = iSize;
    return iSize;
}

// Call it after the step has run: the strategy, tactics and role steps read these clocks as
// elapsed time, and an earlier reset would hand them zero. The index is the one
// m_fn_poGetValidTeam takes, not a team's key.
void IRS2_CNormalRace::m_fn_vResetClocks(int _iStep, const int* _piTeams, int _iNumTeams)
{
    for (int i = 0; i < _iNumTeams; ++i)
        m_aafTeamClock[_iStep][_piTeams[i]] = 0.0f;
}

// The order matters. Tactics clear the role sets, so order controllers and end-of-race roles come
// after them; actions are read from roles, and steering from actions. The first and last of these
// stages work on different windows, so a team's new role may wait some ticks before it becomes an
// action.
void IRS2_CNormalRace::m_fn_vTeamWork(float _fScaledDt)
{
    int aiTeams[IRS2_CTeamManager::s_iMaxTeams];
    const bool bFirst = m_iTickCount == 0;

    int n = m_fn_iTakeWindow(0, aiTeams);
    m_fn_vStrategyStep(aiTeams, n, _fScaledDt);
    m_fn_vResetClocks(0, aiTeams, n);

    n = m_fn_iTakeWindow(1, aiTeams);
    m_fn_vTacticsStep(aiTeams, n);
    m_fn_vResetClocks(1, aiTeams, n);

    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        poCyclist->m_fn_roGetOrderControllers().m_fn_vUpdate(poCyclist, _fScaledDt);
    }
    m_fn_vEndOfRaceRoles();
    // On the first tick no role has yet been turned into an action here, so there is no relay to
    // count.
    if (!bFirst)
    {
        m_fn_vRelayAccounting(_fScaledDt);
        m_fn_vShareRelays(_fScaledDt);
        m_fn_vEscapeDistance(_fScaledDt);
    }
    m_fn_vUpdatePelotonRoles(_fScaledDt);

    n = m_fn_iTakeWindow(2, aiTeams);
    m_fn_vRoleToActionStep(aiTeams, n);
    m_fn_vResetClocks(2, aiTeams, n);

    // Runs between actions and steering because m_fn_vRoleToAction sets no action for a relaying
    // rider; the group logic has to do so before the steering step reads it.
    m_fn_vUpdateGroupRelays(_fScaledDt);

    n = m_fn_iTakeWindow(3, aiTeams);
    m_fn_vActionToSteeringStep(aiTeams, n);
    m_fn_vResetClocks(3, aiTeams, n);
}

void IRS2_CNormalRace::m_fn_vStrategyStep(const int* _piTeams, int _iNumTeams, float _fScaledDt)
{
    // The strategic groups' locks run down by five-second periods.
    int iPeriods = 0;
    // A loop, as a long scaled tick may span several periods: with 0.5 s left and a tick of 6 s,
    // the counter goes from -5.5 to -0.5 to 4.5 and two periods are counted.
    m_fFivePeriodCounter -= _fScaledDt;
    while (m_fFivePeriodCounter < 0.0f)
    {
        m_fFivePeriodCounter += STRATEGY_PERIOD;
        ++iPeriods;
    }
    // Locks run down for all valid teams, not just the window; otherwise a team would miss the
    // periods that end while it is not being treated.
    for (int t = 0; t < m_oTeamManager.m_fn_iGetNumValidTeam(); ++t)
    {
        IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(t);
        for (int g = 0; g < IRS2_CTeam::s_iNumStrategicGroups; ++g)
        {
            IRS2_CStrategicGroup* poGroup = poTeam->m_fn_poGetStrategicGroup(g);
            poGroup->m_fn_vDecreaseDuration(iPeriods);
            if (poGroup->m_fn_iGetNumTeammates() == 0)
                poGroup->m_fn_vReset();
        }
    }
    // Locked groups keep their content through the rebuild; the others are emptied first so that
    // riders from the last build do not linger.
    for (int i = 0; i < _iNumTeams; ++i)
    {
        IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(_piTeams[i]);
        for (int g = 0; g < IRS2_CTeam::s_iNumStrategicGroups; ++g)
        {
            IRS2_CStrategicGroup* poGroup = poTeam->m_fn_poGetStrategicGroup(g);
            if (!poGroup->m_fn_bIsLocked())
                poGroup->m_fn_vClear();
        }
        if (m_poStrategy)
            m_poStrategy->m_fn_vBuildStrategicGroups(*poTeam);
    }
    // Walks the team slots, which may be empty, rather than the valid teams. The mark is removed
    // everywhere before the first decision, so none left by an earlier tick is still there.
    for (int t = 0; t < IRS2_CTeamManager::s_iMaxTeams; ++t)
        if (IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetTeam(t))
            poTeam->m_fn_vSetProperty(ePropertyType_BorduringTeam, -1);
    if (!m_poStrategy)
        return;
    // A separate loop from the rebuild above: the groups of the whole window are up to date before
    // its first team decides.
    for (int i = 0; i < _iNumTeams; ++i)
        m_poStrategy->m_fn_vDecideTeam(*m_oTeamManager.m_fn_poGetValidTeam(_piTeams[i]), m_aafTeamClock[0][_piTeams[i]]);
}

// Clears the role sets of the whole window before any team gets new roles. In a single loop, a
// role given to a rider of a later team would be wiped when that team's turn came.
void IRS2_CNormalRace::m_fn_vTacticsStep(const int* _piTeams, int _iNumTeams)
{
    for (int i = 0; i < _iNumTeams; ++i)
    {
        IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(_piTeams[i]);
        for (int k = 0; k < poTeam->m_fn_iGetNumCyclists(); ++k)
            poTeam->m_fn_poGetMember(k)->m_fn_vClearRoleSet();
    }
    for (int i = 0; i < _iNumTeams; ++i)
    {
        IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(_piTeams[i]);
        const float fElapsed = m_aafTeamClock[1][_piTeams[i]];
        if (m_poStrategy)
        {
            m_poStrategy->m_fn_vUpdateTactics(*poTeam, fElapsed);
            poTeam->m_fn_vCheckLeaderLinks();
            m_poStrategy->m_fn_vApplyTeamEfforts(*poTeam, fElapsed);
            continue;
        }
        // Without tactics every rider follows at his normal effort.
        for (int k = 0; k < poTeam->m_fn_iGetNumCyclists(); ++k)
        {
            IRS2_CAbstractCyclist* poCyclist = poTeam->m_fn_poGetMember(k);
            poCyclist->m_fn_bSetRole(eAI_Role_Follower, nullptr, fn_fGetNormalPowerPercent(poCyclist, 1.0f), s_fNoLimit, 1.0f);
        }
    }
}

void IRS2_CNormalRace::m_fn_vRoleToActionStep(const int* _piTeams, int _iNumTeams)
{
    // Protectors are counted afresh on each call, as every ProtectCyclist role treated below adds
    // one to its target. Without the reset the counts would grow from tick to tick.
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
        m_oCyclistManager.m_fn_poGetManagedCyclist(i)->m_fn_vSetProtectorCount(0);
    for (int i = 0; i < _iNumTeams; ++i)
    {
        IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(_piTeams[i]);
        const float fClock = m_aafTeamClock[2][_piTeams[i]];
        for (int k = 0; k < poTeam->m_fn_iGetNumCyclists(); ++k)
            m_fn_vRoleToAction(poTeam->m_fn_poGetMember(k), fClock);
    }
}

// Roles that need a target check or a fallback are handled in the switch; the rest go through a
// table that gives one action per role. Power and duration come from the rider's effort in all
// cases, and a path that returns early leaves his previous action in place.
void IRS2_CNormalRace::m_fn_vRoleToAction(IRS2_CAbstractCyclist* _poCyclist, float _fDt)
{
    // The role in force rides with its own target: a request made this tick (a sprinter who
    // lost his lead-out and now sprints alone, a rider who has just crossed the line) takes
    // over only in the cyclist manager's update, later in the tick, and its missing target is
    // not the old role's.
    const int eRole = _poCyclist->m_fn_eGetRole();
    IRS2_CAbstractCyclist* poTarget = _poCyclist->m_fn_poGetCurrentRoleTarget();
    const float fPower = _poCyclist->m_fn_fGetEffortPower();
    const float fDuration = _poCyclist->m_fn_fGetEffortDuration();
    if (poTarget == _poCyclist)
    {
        VZ_REPORT("poTargetCyclist!=poCyclist", "target sucks!");
        return;
    }
    auto fnSet = [&](int _eAction, IRS2_CAbstractCyclist* _poTarget, float _fParam1) {
        _poCyclist->m_fn_vSetAction(_eAction, _poTarget, fPower, _fParam1, 0.0f, 0.0f, 0.0f, fDuration, _fDt);
    };
    // Indexed by role, so the entries must follow the order of the role enum. A negative entry
    // means no direct action: such a role must return from the switch, or it ends in the report
    // below without a new action.
    static const int s_aiAction[eAI_Role_Count] = {
        eAI_Action_Attack, -1, eAI_Action_Sprint, -2, -1, eAI_Action_AttackPosition, eAI_Action_DraftRaton,
        eAI_Action_SlowDown, eAI_Action_FollowCyclist, eAI_Action_FreeEffort, eAI_Action_Pilote, -1, -1, -1, -1, -2, -2,
        eAI_Action_EndOfRace, eAI_Action_EndingRace, eAI_Action_RaceNotStarted, eAI_Action_WaitingForStartRace,
        eAI_Action_Stopping, eAI_Action_CantFollow, eAI_Action_WFB, eAI_Action_TBB, eAI_Action_FRWFB, eAI_Action_FLWFB,
        eAI_Action_FlatTire, eAI_Action_FallRGood, eAI_Action_FallLGood, eAI_Action_FallRBad, eAI_Action_FallLBad,
        eAI_Action_FallRGoodUp, eAI_Action_FallLGoodUp};
    // Keeps a bad role from reading outside the table.
    if (!VZ_CHECK(eRole >= 0 && eRole < eAI_Role_Count, "uncoded role case"))
        return;
    switch (eRole)
    {
    case eAI_Role_RelayRelayer:
        // The relay logic of the road groups sets the action.
        return;
    case eAI_Role_AttackCounter:
        if (!poTarget)
            VZ_REPORT("poTargetCyclist!=NULL", "target sucks!");
        // Countering makes sense only while the target is attacking and not yet behind. Once
        // either fails, or with no target at all, the rider attacks on his own account.
        if (poTarget && poTarget->m_fn_bIsAttacking() && _poCyclist->m_fn_iGetQuadrant(poTarget) != eSplineActorQuadrant_Behind)
            fnSet(eAI_Action_AttackCounter, poTarget, FOLLOW_COUNTER_DISTANCE);
        else
            fnSet(eAI_Action_Attack, nullptr, 0.0f);
        return;
    case eAI_Role_FollowPilote:
        if (!poTarget)
            VZ_REPORT("poTargetCyclist!=NULL", "target sucks!");
        // Without a lead-out to follow, the rider falls back to placing himself for an attack
        // instead of keeping an action aimed at nobody.
        if (poTarget)
            fnSet(eAI_Action_FollowPilote, poTarget, FOLLOW_PILOTE_DISTANCE);
        else
            fnSet(eAI_Action_AttackPosition, nullptr, 0.0f);
        return;
    case eAI_Role_SprintAndFollow:
        if (!poTarget)
            VZ_REPORT("poTargetCyclist!=NULL", "target sucks!");
        if (poTarget)
            fnSet(eAI_Action_SprintAndFollow, poTarget, FOLLOW_PILOTE_DISTANCE);
        else
            fnSet(eAI_Action_Sprint, nullptr, 0.0f);
        return;
    case eAI_Role_ProtectCyclist:
    {
        // The role's own target comes first; the property serves when the role carries none.
        IRS2_CAbstractCyclist* poProtected = poTarget ? poTarget : _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_ProtectedCyclist);
        if (!poProtected)
        {
            VZ_REPORT("poTargetCyclist!=NULL", "Protection Property not initialized!");
            return;
        }
        // Read back in m_fn_vActionToSteering, where it spreads the protectors around the rider
        // they share.
        poProtected->m_fn_vSetProtectorCount(poProtected->m_fn_iGetProtectorCount() + 1);
        fnSet(eAI_Action_ProtectCyclist, poProtected, PROTECT_DISTANCE);
        return;
    }
    case eAI_Role_WarnRaton:
        if (!poTarget)
        {
            VZ_REPORT("poTargetCyclist!=NULL", "target sucks!");
            return;
        }
        poTarget->m_fn_vSetProperty(ePropertyType_RatonCounterAttack, 1);
        fnSet(eAI_Action_WarnRaton, poTarget, WARN_RATON_DISTANCE);
        return;
    default:
        break;
    }
    const int eAction = s_aiAction[eRole];
    if (eAction < 0)
    {
        VZ_REPORT("falsex", "uncoded role case");
        return;
    }
    fnSet(eAction, poTarget, 0.0f);
}

void IRS2_CNormalRace::m_fn_vActionToSteeringStep(const int* _piTeams, int _iNumTeams)
{
    for (int i = 0; i < _iNumTeams; ++i)
    {
        IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(_piTeams[i]);
        for (int k = 0; k < poTeam->m_fn_iGetNumCyclists(); ++k)
            m_fn_vActionToSteering(poTeam->m_fn_poGetMember(k));
    }
}

// Gives the rider either a wished power or a target to follow. A case that calls neither leaves
// his wish as it was before, which is also what happens to a following action whose target is
// missing or is the rider himself.
void IRS2_CNormalRace::m_fn_vActionToSteering(IRS2_CAbstractCyclist* _poCyclist)
{
    const float fValue = _poCyclist->m_fn_fGetActionValue();
    IRS2_CAbstractCyclist* poTarget = _poCyclist->m_fn_poGetActionTarget();
    const float p1 = _poCyclist->m_fn_fGetActionParam(0);
    const float p2 = _poCyclist->m_fn_fGetActionParam(1);
    const float p3 = _poCyclist->m_fn_fGetActionParam(2);
    const float p4 = _poCyclist->m_fn_fGetActionParam(3);
    const bool bTarget = poTarget && poTarget != _poCyclist;
    switch (_poCyclist->m_fn_eGetAction())
    {
    case eAI_Action_FollowCyclist:
    case eAI_Action_AttackPosition:
    case eAI_Action_RelayAttackPosition:
    case eAI_Action_DraftRaton:
        break;
    case eAI_Action_SlowDown:
    case eAI_Action_FreeEffort:
    case eAI_Action_Pilote:
    case eAI_Action_CantFollow:
    case eAI_Action_RelayTake:
    case eAI_Action_Attack:
    case eAI_Action_Sprint:
        _poCyclist->m_fn_vSetWishPower(fValue);
        break;
    case eAI_Action_FollowPilote:
    case eAI_Action_SprintAndFollow:
    case eAI_Action_WarnRaton:
    case eAI_Action_RelayExit:
        if (bTarget)
            _poCyclist->m_fn_vSetFollowWish(fValue, poTarget, p1, p2);
        break;
    case eAI_Action_ProtectCyclist:
        if (bTarget)
        {
            // The root makes the offsets grow more slowly than the number of protectors: one adds
            // 0.35 and 0.6, four add 0.7 and 1.2. The max keeps a negative count out of the square
            // root.
            const float fProtectors = std::sqrt(static_cast<float>(std::max(poTarget->m_fn_iGetProtectorCount(), 0)));
            _poCyclist->m_fn_vSetFollowTarget(fValue, poTarget, p1, p2, p3 + 0.35f * fProtectors, p4 + 0.6f * fProtectors);
        }
        break;
    case eAI_Action_RelayAscend:
    case eAI_Action_RelayDescend:
    case eAI_Action_RelayFollow:
        if (bTarget)
            _poCyclist->m_fn_vSetFollowTarget(fValue, poTarget, p1, p2, p3, p4);
        break;
    case eAI_Action_AttackCounter:
        // Follows only while the target is more than twice the following distance ahead: with p1
        // at 3.2, more than 6.4. Nearer than that, the wish is left untouched.
        if (bTarget && poTarget->m_fn_fGetSplinePosition() > _poCyclist->m_fn_fGetSplinePosition() + 2.0f * p1)
            _poCyclist->m_fn_vSetFollowWish(fValue, poTarget, p1, p2);
        break;
    case eAI_Action_EndingRace:
        _poCyclist->m_fn_vSetWishPower(0.0f);
        break;
    // This relies on the order of the action enum: a new action placed between Stopping and
    // EndOfRace stops the rider without a word, and one placed outside needs its own case.
    default:
        // Stopping, waiting, the bus, incidents and the end of race: the rider stops pedalling.
        if (_poCyclist->m_fn_eGetAction() >= eAI_Action_Stopping && _poCyclist->m_fn_eGetAction() <= eAI_Action_EndOfRace)
            _poCyclist->m_fn_vSetWishPower(IRS2_CAbstractCyclist_STOP_POWER);
        else
            VZ_REPORT("falsex", "uncoded action case");
        break;
    }
}

void IRS2_CNormalRace::m_fn_vUpdatePelotonRoles(float _fScaledDt)
{
    for (int g = 0; g < m_oCyclistManager.m_fn_iGetNumGroups(); ++g)
        m_oCyclistManager.m_fn_poGetGroup(g)->m_fn_vUpdateRoles(eAI_Role_RelayRelayer, _fScaledDt);
}

// Relays of small groups are opened before the followers are placed, for each group and on every
// tick, whatever the team windows.
void IRS2_CNormalRace::m_fn_vUpdateGroupRelays(float _fScaledDt)
{
    for (int g = 0; g < m_oCyclistManager.m_fn_iGetNumGroups(); ++g)
    {
        IRS2_CPeloton* poGroup = m_oCyclistManager.m_fn_poGetGroup(g);
        poGroup->m_fn_vOpenSmallGroupRelays();
        poGroup->m_fn_vPlaceFollowers(_fScaledDt);
    }
}

// --- Every rider ------------------------------------------------------------------------------------

void IRS2_CNormalRace::m_fn_vEndOfRaceRoles()
{
    const float fFinish = m_fn_fGetEndOfRace();
    const float fSplineEnd = IRS2_CSplineActor::s_poSpline ? IRS2_CSplineActor::s_poSpline->fnGetLength() : fFinish;
    const float fRunOut = std::min(fSplineEnd - fFinish - END_MARGIN, END_RUN_OUT);
    const float fRacing = static_cast<float>(m_oCyclistManager.m_fn_iGetNumActiveCyclists());
    // The fewer riders are active, the sooner they stop. With the finish at 10000 and the spline
    // ending at 10100, the run-out is 50: 200 riders stop past 10080, 100 riders past 10055.
    const float fEndLine = (fSplineEnd - END_MARGIN) - (1.0f - fRacing / 200.0f) * fRunOut;
    const bool bTutorial = m_fn_iGetGameMode() == GAME_MODE_TUTORIAL;
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        const float fPosition = poCyclist->m_fn_fGetSplinePosition();
        const float d = fFinish - fPosition;
        const float D = 2.0f + 6.0f * Math_fnGetRatio(d, INCIDENT_NEAR, INCIDENT_FAR);
        const bool bPastFinish = fPosition > fFinish;
        // From here the first matching test settles the rider's role for the tick, so the order of
        // the tests is their priority. Being behind the tail position outranks all the others.
        if (m_fTailPosition > fPosition)
        {
            poCyclist->m_fn_bSetRoleWithSlider(eAI_Role_TBB, nullptr, 0.0f, s_fNoLimit, 1.0f);
            continue;
        }
        // The requested role is tested as well, so a rider already asked to wait for the bus stays
        // with it even if the time limit is no longer negative.
        if ((m_fWideTimeLimit < 0.0f || poCyclist->m_fn_eGetRequestedRole() == eAI_Role_WFB) && !bPastFinish)
        {
            poCyclist->m_fn_bSetRoleWithSlider(eAI_Role_WFB, nullptr, 0.0f, s_fNoLimit, 1.0f);
            continue;
        }
        // Tested before the plain finish test: a rider beyond this line has passed the finish too,
        // and would otherwise stay in EndingRace.
        if (fPosition > fEndLine)
        {
            poCyclist->m_fn_bSetRoleWithSlider(eAI_Role_EndOfRace, nullptr, 0.0f, s_fNoLimit, 1.0f);
            VZ_ASSERT(bPastFinish, "RaceNormal update cyclist to EndOfRaceRole while he hasn't finish the race => bug de l'abandon??");
            continue;
        }
        if (bPastFinish)
        {
            poCyclist->m_fn_bSetRoleWithSlider(eAI_Role_EndingRace, nullptr, 0.0f, s_fNoLimit, 1.0f);
            continue;
        }
        const int eRole = poCyclist->m_fn_eGetRole();
        // A range of the role enum, from the bus roles to getting up after a fall. Riders in it
        // draw no new incident and do not feed.
        const bool bIncident = eRole >= eAI_Role_WFB && eRole <= eAI_Role_FallLGoodUp;
        if (!bTutorial && !bIncident)
        {
            // A fall takes precedence: when one occurs, the flat tire generator is not asked about
            // this rider in this tick.
            const int iFall = m_oFallGenerator.m_fn_iCheck(poCyclist);
            if (iFall >= IRS2_eIncident_Light)
            {
                m_fn_vApplyFall(poCyclist, iFall, D);
                continue;
            }
            if (m_oFlatTireGenerator.m_fn_iCheck(poCyclist) > 0)
            {
                poCyclist->m_fn_bSetRoleWithSlider(eAI_Role_FlatTire, nullptr, 0.0f, FLAT_TIRE_DURATION, 1.0f);
                continue;
            }
        }
        if (!bIncident)
            m_fn_vFeed(poCyclist, fFinish);
    }
}

// Outcomes are compared by rank, so the incident enum must run from light to out. Below Out the
// rider falls for the given duration and may be left with an injury row; at Out he gets a role
// that ends his race.
void IRS2_CNormalRace::m_fn_vApplyFall(IRS2_CAbstractCyclist* _poCyclist, int _iOutcome, float _fDuration)
{
    const bool bRight = (m_fn_poGetRandom()->m_fn_iGetIntRange(0, 32767) & 1) == 0;
    if (_iOutcome >= IRS2_eIncident_Out)
    {
        // His race is over: he waits for the broom wagon and the game learns of his injury.
        _poCyclist->m_fn_bSetRoleWithSlider(bRight ? eAI_Role_FRWFB : eAI_Role_FLWFB, nullptr, 0.0f, _fDuration, 1.0f);
        RegFire3(fn_poEvent_CreateRaceInjury(), _poCyclist->m_fn_iGetID(), m_fn_iGetRaceID(), m_fn_iGetStageID());
        return;
    }
    _poCyclist->m_fn_bSetRoleWithSlider(bRight ? eAI_Role_FallRGood : eAI_Role_FallLGood, nullptr, 0.0f, _fDuration, 1.0f);
    const int iLevel = _poCyclist->m_fn_iGetOverrideRow();
    // A rider whose override row is already one of the three drawn here gets no second draw.
    if (_iOutcome == IRS2_eIncident_Injury && iLevel != 1 && iLevel != 3 && iLevel != 8)
    {
        const float u = m_fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f);
        // The bounds are cumulative: 42% get row 1, 33% row 3 and 25% row 8. A draw of 0.5, for
        // instance, gives row 3.
        _poCyclist->m_fn_vApplyInjury(u < 0.42f ? 1 : (u < 0.75f ? 3 : 8));
    }
}

// Decides whether the rider eats now and shows it through his role. State 2 has the last word on
// every path, and is asked only when the other conditions hold.
void IRS2_CNormalRace::m_fn_vFeed(IRS2_CAbstractCyclist* _poCyclist, float _fFinish)
{
    AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
    if (!poPhysio)
        return;
    const bool bMustEat = poPhysio->m_fn_bGetState(0);
    bool bEats = false;
    // A rider who must eat skips the distance and action tests below, and this holds for
    // controllable riders too. Eating ahead of need is left to the others.
    if (bMustEat)
        bEats = poPhysio->m_fn_bGetState(2);
    else if (!_poCyclist->m_fn_bIsControllable() && _fFinish - _poCyclist->m_fn_fGetSplinePosition() > FEED_LAST_DISTANCE)
    {
        const int eAction = _poCyclist->m_fn_eGetAction();
        const bool bQuiet = eAction == eAI_Action_FollowCyclist || eAction == eAI_Action_SlowDown || eAction == eAI_Action_FreeEffort ||
                            eAction == eAI_Action_ProtectCyclist || eAction == eAI_Action_RelayDescend ||
                            eAction == eAI_Action_RelayFollow || eAction == eAI_Action_AttackPosition ||
                            eAction == eAI_Action_RelayAttackPosition || eAction == eAI_Action_DraftRaton;
        if (bQuiet && poPhysio->m_fn_bGetState(1))
            bEats = poPhysio->m_fn_bGetState(2);
        else if (bQuiet && m_fn_iGetRaceRuleType() == eAIRuleType_Race_Classic && m_fn_poGetZoneTable() &&
                 m_fn_poGetZoneTable()->m_fn_fGetRemainingZoneLength(_poCyclist->m_fn_fGetSplinePosition(),
                                                                      ZONE_MASK_FLAT | ZONE_MASK_CLIMB) < FEED_CLASSIC_DISTANCE &&
                 poPhysio->m_fn_fGetValue(4) < FEED_CLASSIC_FOOD)
            bEats = poPhysio->m_fn_bGetState(2);
    }
    if (!bEats)
        return;
    // A controllable rider caught sprinting goes back to following at normal power, whether or not
    // he had to eat; this test therefore comes first.
    if (_poCyclist->m_fn_bIsControllable() && _poCyclist->m_fn_bIsSprinting())
        _poCyclist->m_fn_bSetRole(eAI_Role_Follower, nullptr, fn_fGetNormalPowerPercent(_poCyclist, 1.0f), s_fNoLimit, 1.0f);
    else if (bMustEat)
        // A hungry rider sits up while he eats; one who eats ahead of his hunger rides on.
        _poCyclist->m_fn_bSetRole(eAI_Role_CantFollow, nullptr, CANT_FOLLOW_FACTOR * fn_fGetNormalPowerPercent(_poCyclist, 1.0f),
                                  s_fNoLimit, 1.0f);
}

// --- Escape bookkeeping -----------------------------------------------------------------------------

void IRS2_CNormalRace::m_fn_vRelayAccounting(float _fScaledDt)
{
    for (int g = 0; g < m_oCyclistManager.m_fn_iGetNumGroups(); ++g)
    {
        IRS2_CPeloton* poGroup = m_oCyclistManager.m_fn_poGetGroup(g);
        const int n = poGroup->m_fn_iGetNumCyclists();
        // Place 0 counts here, while m_fn_vEscapeDistance starts at 1. A lone rider has nobody to
        // relay, so he adds nothing.
        if (poGroup->m_iPlaceToPeloton < 0 || n <= 1)
            continue;
        for (int i = 0; i < n; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = poGroup->m_fn_poGetCyclist(i);
            // The time goes to the rider's team, and each of its riders taking a relay adds the
            // full tick: two at once for 0.5 s add 1 s.
            if (poCyclist->m_fn_eGetAction() == eAI_Action_RelayTake && poCyclist->m_fn_poGetTeam())
                poCyclist->m_fn_poGetTeam()->m_fRelayTime += _fScaledDt;
        }
    }
}

void IRS2_CNormalRace::m_fn_vEscapeDistance(float _fScaledDt)
{
    for (int g = 0; g < m_oCyclistManager.m_fn_iGetNumGroups(); ++g)
    {
        IRS2_CPeloton* poGroup = m_oCyclistManager.m_fn_poGetGroup(g);
        if (poGroup->m_iPlaceToPeloton < 1)
            continue;
        for (int i = 0; i < poGroup->m_fn_iGetNumCyclists(); ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = poGroup->m_fn_poGetCyclist(i);
            // Speed times time: 0.5 s at a speed of 12 adds 6. Lone riders ahead count here,
            // unlike in the relay time.
            poCyclist->m_fn_vAddEscapeDistance(_fScaledDt * poCyclist->m_fn_fGetSplineSpeed());
        }
    }
}
